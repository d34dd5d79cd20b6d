// Any bytes as the help file: the help page draws it and returns at the
// OK button, whatever the lines hold.
#include <cstdint>
#include <cstdlib>

#include "fuzz_machine.h"
#include "ui/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshMachine();
  fuzz::LetPausesPassAtOnce();
  fuzz::StartScreens();
  fuzz::WriteDriveFile("MORLEX.DSC", data, size);
  bool returned = false;
  fuzz::RunScripted(
      "wait 0\nmove 280 168\nwait 0\npress left\nwait 0\nrelease\n",
      [&returned] {
        ShowHelp();
        returned = true;
      });
  if (!returned || pc::OpenFileCount() != 0) std::abort();
  if (!fuzz::PageHoldsOnlyColours()) std::abort();
  return 0;
}
