/*
 * Checks that entering graphics mode clears the page memory, while setting it again keeps the
 * contents.
 */
#include <gtest/gtest.h>

#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"

TEST(Machine, SwitchingToGraphicsClearsEveryPage) {
  pc::ResetMachine();
  pc::PagePixels(2)[5] = 7;
  pc::SetGraphicsMode();
  EXPECT_EQ(pc::PagePixels(2)[5], 0);
  pc::PagePixels(2)[5] = 7;
  pc::SetGraphicsMode();
  EXPECT_EQ(pc::PagePixels(2)[5], 7);
}
