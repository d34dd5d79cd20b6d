// What F12 saves and where.
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "platform/present/screenshot.h"

namespace {

// Random colours from a fixed seed make neighbouring pixels differ almost everywhere, so a picture
// scaled by the wrong factor or shifted by a pixel does not pass by chance.
TEST(ScreenshotPicture, ShowsThePictureAtItsShownShape) {
  pc::Frame page;
  page.width = 320;
  page.height = 200;
  std::mt19937 random(7);
  for (int i = 0; i < 320 * 200; ++i)
    page.pixels.push_back(0xFF000000u | (random() & 0xFFFFFFu));

  // 4:3: each pixel exactly 5 wide and 6 high.
  const pc::Frame classic = host::present::ScreenshotPicture(
      page, host::present::PixelAspect::Classic);
  ASSERT_EQ(classic.width, 1600);
  ASSERT_EQ(classic.height, 1200);
  // Steps of 7 and 3 share no factor with the 6 by 5 blocks, so every position inside a block gets
  // sampled without comparing all 1.92 million pixels. At x = 1599 the source column is 1599 / 5 =
  // 319, the last one.
  for (int y = 0; y < 1200; y += 7)
    for (int x = 0; x < 1600; x += 3)
      ASSERT_EQ(classic.pixels[y * 1600 + x], page.pixels[y / 6 * 320 + x / 5])
          << x << "," << y;

  const pc::Frame square = host::present::ScreenshotPicture(
      page, host::present::PixelAspect::Square);
  ASSERT_EQ(square.width, 1600);
  ASSERT_EQ(square.height, 1000);
  EXPECT_EQ(square.pixels[999 * 1600 + 1599], page.pixels.back());

  // 1600 / 720 is not a whole number, so source pixels cannot all have equal width. One flat
  // colour lets the centre be checked without depending on how they are spread.
  pc::Frame text;
  text.width = 720;
  text.height = 400;
  text.pixels.assign(720 * 400, 0xFF0000AA);
  const pc::Frame shot = host::present::ScreenshotPicture(
      text, host::present::PixelAspect::Classic);
  EXPECT_EQ(shot.width, 1600);
  EXPECT_EQ(shot.height, 1200);
  EXPECT_EQ(shot.pixels[600 * 1600 + 800], 0xFF0000AAu);

  EXPECT_TRUE(host::present::ScreenshotPicture(
                  pc::Frame{}, host::present::PixelAspect::Classic)
                  .pixels.empty());
}

TEST(ScreenshotDirectories, TriesThePicturesDirectoryThenHome) {
  struct Case {
    const char* variable;
    const char* userDirs;
    const char* home;
    std::vector<std::string> directories;
  };
  // The expected order is the variable, the entry from the user directories file, then home.
  // Relative or unterminated entries are dropped, and an entry with $HOME is dropped when home is
  // empty.
  const Case cases[] = {
      {"/p", "", "/home/a", {"/p", "/home/a"}},
      {"",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/a",
       {"/home/a/Bilder", "/home/a"}},
      {"",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"/srv/pictures\"\n",
       "/home/a",
       {"/srv/pictures", "/home/a"}},
      {"/p",
       "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/a",
       {"/p", "/home/a/Pictures", "/home/a"}},
      {"", "XDG_PICTURES_DIR=\"relative\"\n", "/home/a", {"/home/a"}},
      {"", "XDG_PICTURES_DIR=\"$HOME/unterminated\n", "/home/a", {"/home/a"}},
      {"", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "", {}},
      {"", "", "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        host::present::ScreenshotDirectories(c.variable, c.userDirs, c.home),
        c.directories)
        << c.variable << " | " << c.userDirs << " | " << c.home;
}

TEST(ScreenshotFileName, NamesTheDateAndTime) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 10 stand for November 2026. The number
  // 1 adds no suffix, while 2 adds "-2".
  when.tm_year = 126;
  when.tm_mon = 10;
  when.tm_mday = 1;
  when.tm_hour = 14;
  when.tm_min = 3;
  when.tm_sec = 5;
  EXPECT_EQ(host::present::ScreenshotFileName(when, 1),
            "morlex-2026-11-01-140305.png");
  EXPECT_EQ(host::present::ScreenshotFileName(when, 2),
            "morlex-2026-11-01-140305-2.png");
}

}  // namespace
