/*
 * Declares the help page, which stays up until OK is clicked.
 */
#pragma once

void ShowHelp();
