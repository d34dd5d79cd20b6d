/*
 * Declares the score page, which returns after a click on OK.
 */
#pragma once

void ShowHighScores();
