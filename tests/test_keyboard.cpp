/*
 * Checks that keys are read in the order they were pushed, and that a read from an empty buffer
 * waits for input once and then gives an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/devices.h"
#include "platform/machine.h"
#include "support/machine.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

TEST_F(Keyboard, KeysComeOutInTheOrderPushed) {
  pc::PushKey("1");
  pc::PushKey("\r");
  // The explicit length keeps the leading zero byte, which would otherwise end the string.
  pc::PushKey(std::string("\0;", 2));
  EXPECT_EQ(pc::ReadKey(), "1");
  EXPECT_EQ(pc::ReadKey(), "\r");
  EXPECT_EQ(pc::ReadKey(), std::string("\0;", 2));
}

TEST_F(Keyboard, AnEmptyBufferGivesNothingAndWaitsOnce) {
  host::headless::LoadScript("key 2\n");
  EXPECT_EQ(pc::ReadKey(), "");  // the key arrives during this read's wait
  EXPECT_EQ(pc::ReadKey(), "2");
  EXPECT_EQ(host::headless::CountedWaits().input, 1);
  EXPECT_THROW(pc::ReadKey(), host::headless::ScriptEnded);
}

}  // namespace
