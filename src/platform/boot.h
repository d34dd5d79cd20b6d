// Starts the machine: the host first (window or headless), then the devices.
#pragma once

namespace pc {
void BootMachine(int argc, char** argv);
}
