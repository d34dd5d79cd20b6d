#include "app/startup.h"
#include "platform/boot.h"

int main(int argc, char** argv) {
  pc::BootMachine(argc, argv);
  RunMorlex();
  return 0;
}
