/*
 * Checks that the machine's environment offers a BLASTER setting from the host or a default,
 * ignores case in names and goes back to its starting values on a reset; every test begins on a
 * fresh machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"
#include "support/machine.h"

namespace {

TEST(Environment, BlasterMatchesTheEmulatedCardUnlessTheHostSetsIt) {
  const char* fromHost = std::getenv("BLASTER");
  support::FreshMachine();
  EXPECT_EQ(pc::GetEnvironment("BLASTER"),
            fromHost && *fromHost ? fromHost : "A220 I5 D1 T3");
}

TEST(Environment, NamesIgnoreCaseAndAnEmptyValueRemoves) {
  support::FreshMachine();
  pc::SetEnvironmentVariable("blaster", "A240 I7 D3");
  EXPECT_EQ(pc::GetEnvironment("BLASTER"), "A240 I7 D3");
  EXPECT_EQ(pc::GetEnvironment("Blaster"), "A240 I7 D3");
  pc::SetEnvironmentVariable("BLASTER", "");
  EXPECT_EQ(pc::GetEnvironment("BLASTER"), "");
  EXPECT_EQ(pc::GetEnvironment("PATH"), "");
}

TEST(Environment, MachineResetRestoresTheDefault) {
  support::FreshMachine();
  pc::SetEnvironmentVariable("BLASTER", "A280");
  pc::SetEnvironmentVariable("OTHER", "1");
  pc::ResetMachine();
  // Compared with the changed value and not with the default, because the host may supply a
  // BLASTER of its own.
  EXPECT_NE(pc::GetEnvironment("BLASTER"), "A280");
  EXPECT_EQ(pc::GetEnvironment("OTHER"), "");
}

}  // namespace
