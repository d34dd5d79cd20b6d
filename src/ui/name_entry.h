#pragma once

#include <string>

// The name keyboard drawn over the screen: the name the player confirms
// with OK, "Nameless Person" when it is empty.
std::string EnterName();
