// The README's pictures come from the game itself: docs/screenshots/
// tour.script replayed headless, each snapshot at the picture's shown 4:3
// shape. They must equal the committed PNGs; with MORLEX_UPDATE_SCREENSHOTS=1
// (make screenshots) the PNGs are written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/present/picture_scaler.h"
#include "support/picture.h"
#include "support/png.h"
#include "support/replay.h"

namespace {

constexpr int kShownWidth = 640, kShownHeight = 480;
// Names are appended directly, so the closing slash is needed.
const std::string kDirectory = MORLEX_SOURCE_DIR "/docs/screenshots/";

pc::Frame Shown(const pc::Frame& frame) {
  host::present::PictureScaler scaler;
  scaler.Configure(frame.width, frame.height, kShownWidth, kShownHeight);
  // The pixels are allocated in full beforehand because Scale receives only a bare pointer and
  // cannot grow the vector.
  pc::Frame shown{kShownWidth, kShownHeight,
                  std::vector<std::uint32_t>(kShownWidth * kShownHeight)};
  scaler.Scale(frame.pixels.data(), shown.pixels.data(), scaler.WholeArea());
  return shown;
}

// Comparing the sizes first keeps the index valid for both pictures. The mask ignores the top
// byte, so 0xFF123456 and 0x00123456 count as the same colour.
bool SamePicture(const pc::Frame& a, const pc::Frame& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    if ((a.pixels[i] ^ b.pixels[i]) & 0xFFFFFF) return false;
  return true;
}

TEST(Screenshots, TheReadmePicturesAreUpToDate) {
  const char* update = std::getenv("MORLEX_UPDATE_SCREENSHOTS");
  support::ProgramRun run;
  ASSERT_EQ(run.Run(support::ParsedScript(
                support::ReadTextFile(kDirectory + "tour.script"))),
            support::RunEnd::ScriptEnded);
  for (const char* name : {"title", "menu", "game"}) {
    const pc::Frame shown = Shown(host::headless::SnapshotNamed(name).frame);
    const std::string path = kDirectory + name + ".png";
    // The variable is null when unset, so that is tested before a string is made from it. Only the
    // exact value 1 writes the pictures; the comparison is then skipped.
    if (update && std::string(update) == "1") {
      EXPECT_TRUE(support::WritePng(path, shown)) << path;
      continue;
    }
    pc::Frame committed;
    ASSERT_TRUE(support::ReadPng(path, committed))
        << path << " is missing: make screenshots writes it";
    if (!SamePicture(shown, committed)) {
      // The picture just drawn is saved outside the committed ones for comparison by eye. The
      // failure does not end the test, so the remaining pictures are still checked, whereas a
      // missing file stops it at once.
      const std::string actual = support::FailurePngPath();
      support::WritePng(actual, shown);
      ADD_FAILURE() << path << " is out of date (the game now draws " << actual
                    << "): make screenshots writes it again";
    }
  }
}

}  // namespace
