#pragma once

// Finds the data directory and sets dataPath.
void DetectDataPath();
