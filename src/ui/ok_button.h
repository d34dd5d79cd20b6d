#pragma once

// The OK buttons of the title page and the dialogs: a wait for a left click
// strictly inside the button, and the button's press.

// Returns once the left button alone is down strictly inside the rectangle.
void WaitForClickInside(float x1, float y1, float x2, float y2);

// The click sound, then the button drawn pressed with its "OK" label at
// (labelX, labelY), the pointer hidden, and the half-second pause. The
// button stays pressed.
void PressOkButton(float x1, float y1, float x2, float y2, float labelX,
                   float labelY);
