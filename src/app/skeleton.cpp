// Returns a constant 0 and touches no state of the game.
int SkeletonPlaceholder() { return 0; }
