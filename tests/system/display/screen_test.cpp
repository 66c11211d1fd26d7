// What a person sees after switching the handset on, through the `handset`
// program: the first picture for the power-on cause saved with --screenshot,
// and a sequence of snapshots with --screenshot-every. The expected pictures
// are the team's PNG sources.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/lcd.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(HANDSET_SOURCE_DIR) / "firmware/DRIV/dscr/pictures";

struct Outcome {
  int status;
  std::string out;
};

Outcome Handset(const std::string& args) {
  const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset " + args + " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  r.status = pclose(p);
  return r;
}

std::vector<std::uint16_t> Png(const fs::path& path, int rows) {
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  std::string err;
  EXPECT_TRUE(board::read_png_rgb565(path.string(), &w, &h, &px, &err)) << err;
  EXPECT_EQ(w, 128);
  px.resize(static_cast<std::size_t>(128) * rows);
  return px;
}

class Screen : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // One directory per process: runs of the same test from other builds at the
    // same time must not share (and remove) each other's files.
    dir = fs::temp_directory_path() /
          ("handset_screen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Screen, FirstPictureFollowsThePowerOnCause) {
  struct Case {
    const char* options;
    const char* picture;  // null: the panel stays cleared
  } cases[] = {{"--power-on onkey", "start.png"},
               {"--power-on charger", "charging.png"},
               {"--start-mode tat", "test.png"},
               {"--power-on wakeup", nullptr}};
  for (const auto& c : cases) {
    const fs::path shot = dir / "shot.png";
    // 700 ms: the start picture is still up (the idle screen follows the card's start, about 0.8 s in).
    Outcome r = Handset(std::string("--for 700ms --flash ") + (dir / "flash.img").string() + " " + c.options +
                        " --screenshot " + shot.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("screen saved to"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("protocol errors"), std::string::npos) << r.out;
    const auto seen = Png(shot, 128);
    const auto want = c.picture ? Png(kPictures / c.picture, 128) : std::vector<std::uint16_t>(128 * 128, 0);
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(seen[i], want[i]) << c.options << ": pixel (" << i % 128 << ", " << i / 128 << ")";
  }
}

TEST_F(Screen, SnapshotsEveryIntervalForAPersonToFlipThrough) {
  const fs::path seq = dir / "seq";
  Outcome r = Handset("--for 1s --flash " + (dir / "flash.img").string() + " --screenshot-every 250ms " + seq.string());
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(seq)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 4u);  // at 250, 500, 750 and 1000 ms
  EXPECT_NE(files[0].filename().string().find("0000000250ms"), std::string::npos) << files[0];
  // The start picture is among them (it gives way to the idle screen once the card has started).
  const auto start = Png(kPictures / "start.png", 128);
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return Png(f, 128) == start; }));
}

TEST_F(Screen, BadOptionsAreRefused) {
  EXPECT_NE(Handset("--screenshot").status, 0);
  EXPECT_NE(Handset("--screenshot-every 0ms " + dir.string()).status, 0);
  EXPECT_NE(Handset("--screenshot-every 1s").status, 0);
}

}  // namespace
