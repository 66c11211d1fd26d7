// LCD controller model: commands and their timing checks, the window with its
// offset, pixels filling it row by row, PNG snapshots.
#include "board/lcd.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "board/board.h"

namespace {

using board::LcdController;

// The members are public because the breach cases below are lambdas that reach the fixture through
// a plain Lcd reference. The event queue is declared before the controller, which is constructed
// with it.
class Lcd : public ::testing::Test {
 public:
  board::EventQueue events;
  LcdController lcd{events};
  // Commands and their parameters all go one byte at a time to offset 0; pixels go to offset 2.
  void cmd(std::initializer_list<int> bytes) {
    for (int b : bytes) lcd.write(0, static_cast<std::uint32_t>(b), 2);
  }
  // Advances simulated time only, so the waits cost no real time.
  void wait_ms(std::uint64_t ms) { events.run_until(events.now() + board::from_ms(ms)); }
  // The start of the panel with the waits a panel of this kind needs.
  void power_up() {
    cmd({0x2C});
    wait_ms(15);
    // The last pair is already booster step 0x01; the loop goes on with 0x09, 0x0B and 0x0F, each
    // 15 ms after the step before. Display on (0x51) follows 50 ms after the last step.
    cmd({0x02, 0x01, 0x20, 0x01, 0x26, 0x01});
    for (int step : {0x09, 0x0B, 0x0F}) {
      wait_ms(15);
      cmd({0x26, step});
    }
    wait_ms(50);
    cmd({0x51});
  }
};

TEST_F(Lcd, StartSequenceWithItsWaitsIsAcceptedAndTurnsTheDisplayOn) {
  power_up();
  EXPECT_TRUE(lcd.display_on());
  EXPECT_EQ(lcd.booster(), 0x0F);
  EXPECT_TRUE(lcd.protocol_errors().empty()) << lcd.protocol_errors().front();
}

// Each case runs on a freshly reset controller and has to leave at least one error; which error it
// is goes unchecked.
TEST_F(Lcd, TimingAndOrderBreachesAreProtocolErrors) {
  struct Case {
    const char* what;
    std::function<void(Lcd&)> run;
  } cases[] = {
      {"set-up before the oscillator",
       [](Lcd& t) {
         t.cmd({0x02, 0x01});
       }},
      {"set-up right after the oscillator",
       [](Lcd& t) {
         t.cmd({0x2C, 0x02, 0x01});
       }},
      {"booster step skipped",
       [](Lcd& t) {
         t.cmd({0x2C});
         t.wait_ms(15);
         t.cmd({0x26, 0x01});
         t.wait_ms(15);
         // The 15 ms wait is kept, so only the order is wrong: 0x0B comes where 0x09 is due.
         t.cmd({0x26, 0x0B});
       }},
      {"booster steps too close",
       [](Lcd& t) {
         t.cmd({0x2C});
         t.wait_ms(15);
         // Here the order is right, but no time passes between the two steps.
         t.cmd({0x26, 0x01, 0x26, 0x09});
       }},
      {"display on without the booster", [](Lcd& t) { t.cmd({0x51}); }},
      {"unknown command", [](Lcd& t) { t.cmd({0x99}); }},
      {"window off the panel",
       [](Lcd& t) {
         // Start 0x00 less the offset of 2 is column -2; end 0x81 is 129 - 2 = 127, still on the
         // panel.
         t.cmd({0x43, 0x00, 0x81});
       }},
  };
  for (auto& c : cases) {
    lcd.reset();
    c.run(*this);
    EXPECT_FALSE(lcd.protocol_errors().empty()) << c.what;
  }
}

TEST_F(Lcd, WindowTakesPanelCoordinatesPlusTwoAndPixelsFillItRowByRow) {
  power_up();
  cmd({0x43, 10 + 2, 12 + 2, 0x42, 20 + 2, 21 + 2});          // columns 10..12, rows 20..21
  // The window holds 3 x 2 = 6 pixels, so value 7 lands on (10, 20) and replaces the 1 written
  // there first.
  for (std::uint16_t v = 1; v <= 7; ++v) lcd.write(2, v, 2);  // the seventh wraps to the start
  EXPECT_EQ(lcd.pixel(10, 20), 7);
  EXPECT_EQ(lcd.pixel(11, 20), 2);
  EXPECT_EQ(lcd.pixel(12, 20), 3);
  EXPECT_EQ(lcd.pixel(10, 21), 4);
  EXPECT_EQ(lcd.pixel(12, 21), 6);
  EXPECT_EQ(lcd.pixel(13, 20), 0);
  EXPECT_EQ(lcd.pixels_written(), 7u);
  EXPECT_TRUE(lcd.protocol_errors().empty());
}

TEST_F(Lcd, ContrastStandbyAndWake) {
  power_up();
  cmd({0x2A, 0x45});
  EXPECT_EQ(lcd.contrast(), 0x45);
  // Display off, oscillator off, then booster to 0. Waking therefore takes the whole start
  // sequence again, with its waits.
  cmd({0x50, 0x2D, 0x26, 0x00});
  EXPECT_FALSE(lcd.display_on());
  EXPECT_FALSE(lcd.oscillator_on());
  power_up();
  EXPECT_TRUE(lcd.display_on());
  EXPECT_TRUE(lcd.protocol_errors().empty()) << lcd.protocol_errors().front();
}

TEST_F(Lcd, SnapshotIsWhatThePanelShowsAndBlackWhileOff) {
  power_up();
  // 2 to 129 with the offset taken off is 0 to 127, the whole panel. The left 64 columns get
  // 0xF800 and the rest 0x001F, so pixels 0 and 127 of the first row tell the halves apart.
  cmd({0x43, 2, 129, 0x42, 2, 129});
  for (int i = 0; i < 128 * 128; ++i) lcd.write(2, (i % 128) < 64 ? 0xF800 : 0x001F, 2);
  // The process id keeps test processes running side by side from writing the same file.
  const auto path =
      std::filesystem::temp_directory_path() / ("lcd_test_snapshot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(lcd.save_png(path.string()));
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(board::read_png_rgb565(path.string(), &w, &h, &px));
  ASSERT_EQ(w, 128);
  ASSERT_EQ(h, 128);
  EXPECT_EQ(px[0], 0xF800);
  EXPECT_EQ(px[127], 0x001F);
  cmd({0x50});
  ASSERT_TRUE(lcd.save_png(path.string()));
  ASSERT_TRUE(board::read_png_rgb565(path.string(), &w, &h, &px));
  EXPECT_EQ(px[0], 0);
  std::filesystem::remove(path);
}

}  // namespace
