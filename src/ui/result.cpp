// Stand-in until this screen lands.
#include "ui/result.h"

void ShowResult(std::string_view, std::string_view) {}
