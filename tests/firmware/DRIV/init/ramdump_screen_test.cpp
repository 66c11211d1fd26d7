// The RAM-dump mode's screen: after a blocking error with the dump asked for,
// the panel turns white, then shows the error code's eight hexadecimal digits
// in yellow (no key pressed) from column 36, then turns white again, while the
// handset waits for the PC. Presses of the hash key (matrix code 7) turn the
// digits green, then red; the third gives the dump up and the watchdog resets.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "board/lcd.h"
#include "board/sysdev.h"
#include "din3def.h"
#include "din_harness.h"
#include "dinhw.h"
#include "lcd.h"

namespace {

constexpr std::uint16_t kWhite = 0xFFFF, kYellow = 0xFFE0, kGreen = 0x07E0, kRed = 0xF800;

// The panel shows `code` as the dump screen does: digit i in columns
// 36 + 8i .. 43 + 8i, rows 56 .. 71, the glyph's set bits in `colour`.
bool ShowsCode(std::uint32_t code, std::uint16_t colour) {
  const auto& lcd = board::lcd();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      std::uint16_t want = kWhite;
      if (x >= 36 && x < 100 && y >= 56 && y < 72) {
        const int i = (x - 36) / 8, c = (x - 36) % 8, r = y - 56;
        const std::uint8_t* g = dinFont[(code >> (28 - 4 * i)) & 0xF];
        if (g[(r / 8) * 8 + c] >> (r % 8) & 1) want = colour;
      }
      if (lcd.pixel(x, y) != want) return false;
    }
  return true;
}

bool AllWhite() {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (board::lcd().pixel(x, y) != kWhite) return false;
  return true;
}

TEST(RamDumpScreen, DigitsOfTheCodeBlinkOnWhite) {
  auto dir = din_test::fresh_dir("dumpscreen");
  auto result = dir / "result";
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              v_din_RamDumpOn = 1;
              static std::filesystem::path path = result;
              static std::string seen;
              // Every 2 ms: what the panel shows (W white, Y the code in yellow with the
              // backlight on, D white with the backlight off), each change noted once.
              static std::function<void()> look = [] {
                const bool light = hw_read16(DIN_PORT_OUT) & DIN_PORT_BACKLIGHT;
                char now = 0;
                if (ShowsCode(DIN_CODE_FORCE_DUMP, kYellow)) now = light ? 'Y' : 'y';
                if (AllWhite()) now = light ? 'W' : 'D';
                if (now && (seen.empty() || seen.back() != now)) seen += now;
                const bool done = seen.find("YD") != std::string::npos;
                if (done || board::the_board().events.now() > board::from_s(30)) {
                  std::ofstream(path) << seen;
                  std::_Exit(din_test::kExitWatchdog);
                }
                board::the_board().events.after(board::from_ms(2), look);
              };
              board::the_board().events.after(board::from_ms(2), look);
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_FORCE_DUMP);
            }),
            din_test::kExitWatchdog);
  std::string seen;
  std::ifstream(result) >> seen;
  // White first (the light as the start left it), then the code with the light on, then white and dark.
  ASSERT_GE(seen.size(), 3u) << seen;
  EXPECT_EQ(seen.substr(seen.size() - 2), "YD") << seen;
  EXPECT_TRUE(seen[seen.size() - 3] == 'W' || seen[seen.size() - 3] == 'D') << seen;
}

TEST(RamDumpScreen, ColourFollowsTheKeyCount) {
  auto dir = din_test::fresh_dir("dumpcolours");
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              lcd_MainInit();
              struct Case {
                std::uint8_t keys;
                std::uint16_t colour;
              } cases[] = {{0, kYellow}, {1, kGreen}, {2, kRed}, {3, kRed}};
              for (const auto& c : cases) {
                din3_13ClearScreen();
                din3_12ShowCode(0x3C010B00, c.keys);
                if (!ShowsCode(0x3C010B00, c.colour)) std::_Exit(1);
              }
              if (!board::lcd().protocol_errors().empty()) std::_Exit(2);
              std::_Exit(din_test::kExitWatchdog);
            }),
            din_test::kExitWatchdog);
}

TEST(RamDumpScreen, DumpKeyPressesChangeTheColourAndTheThirdGivesUp) {
  auto dir = din_test::fresh_dir("dumpkeys");
  auto result = dir / "result";
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              v_din_RamDumpOn = 1;
              static std::filesystem::path path = result;
              static std::string seen;
              static int presses = 0;
              static board::Cycles last_press = 0;
              // A press made before the dump mode (the hash key held with the on-key
              // that asked for the dump) is not one of the dump screen's presses.
              board::sys().keypad.press(7);
              // Every 2 ms: the colour of the code on the panel (Y, G, R; W white),
              // each change noted (and written out, as the watchdog ends the process).
              static std::function<void()> look = [] {
                auto& events = board::the_board().events;
                char now = 0;
                if (ShowsCode(DIN_CODE_FORCE_DUMP, kYellow)) now = 'Y';
                if (ShowsCode(DIN_CODE_FORCE_DUMP, kGreen)) now = 'G';
                if (ShowsCode(DIN_CODE_FORCE_DUMP, kRed)) now = 'R';
                if (AllWhite()) now = 'W';
                if (now && (seen.empty() || seen.back() != now)) {
                  seen += now;
                  std::ofstream(path) << seen;
                }
                // Once the code is shown: a press of another key (ignored), then of
                // the dump key, one per shown colour.
                const char want = presses == 0 ? 'Y' : presses == 1 ? 'G' : 'R';
                if (presses < 3 && now == want && events.now() - last_press > board::from_ms(40)) {
                  board::sys().keypad.release(7);
                  board::sys().keypad.press(5);
                  board::sys().keypad.release(5);
                  board::sys().keypad.press(7);
                  last_press = events.now();
                  ++presses;
                }
                if (presses == 3 && events.now() - last_press > board::from_s(2)) {
                  std::ofstream(path) << seen << "-late";
                  std::_Exit(1);
                }
                if (events.now() > board::from_s(30)) std::_Exit(2);
                events.after(board::from_ms(2), look);
              };
              board::the_board().events.after(board::from_ms(2), look);
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_FORCE_DUMP);
            }),
            din_test::kExitWatchdog);
  std::string seen;
  std::ifstream(result) >> seen;
  // Each press shows the next colour at once (a press seen on yellow turns the
  // digits green without a white screen between), the blinking keeps the new
  // colour, and the third press ends the dump mode: the watchdog resets the handset.
  EXPECT_NE(seen.find("YG"), std::string::npos) << seen;
  EXPECT_NE(seen.find("GR"), std::string::npos) << seen;
  std::string colours;
  for (char c : seen)
    if (c != 'W' && (colours.empty() || colours.back() != c)) colours += c;
  EXPECT_EQ(colours, "YGR") << seen;
}

}  // namespace
