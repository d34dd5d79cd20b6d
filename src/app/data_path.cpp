// Stand-in until this screen lands.
#include "app/data_path.h"

void DetectDataPath() {}
