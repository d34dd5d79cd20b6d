#pragma once

// The title page and its dissolve into the menu.
void TitleScreen();
