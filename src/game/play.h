#pragma once

// The input loop of one game.
void PlayGame();
