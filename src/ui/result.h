/*
 * Declares the result dialog, which also turns gameClock into elapsed seconds.
 */
#pragma once

#include <string_view>

void ShowResult(std::string_view title, std::string_view message);
