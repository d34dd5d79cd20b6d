#pragma once

#include <string_view>

// The parts that the help screen and the high-score screen share: a page
// over the whole screen with a shadowed title and an OK button at the
// bottom right.
void DrawPageTitle(std::string_view title);
void DrawPageOkButton();
// Shows the pointer, waits for a left click on OK, shows the press and
// returns once the button is released, with the pointer hidden.
void WaitPageOk();
