/*
 * Declares the menu's drawing, its click loop and its hover frames.
 */
#pragma once

void DrawMenu();
void MenuLoop();
void UpdateMenuHover(float x, float y);
