// The chip's register map against the board: the board installs every window of
// the map and no other, and every named register reaches a register of the
// device model its window names. The check itself is shown to report a map that
// differs from the board in one entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "regmap_check.h"

namespace {

using namespace board;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(ChipMap, TheBoardMapsEveryWindowAndNamedRegisterOfTheChipMap) {
  const Bus& bus = the_board().bus;
  ASSERT_FALSE(bus.windows().empty());
  std::vector<std::string> diff = check_register_map(bus, hw_chip_windows, hw_chip_registers);
  EXPECT_TRUE(diff.empty()) << joined(diff);
}

// The names the firmware and the board look up resolve to the chip's own
// numbers (the datasheet addresses of a few registers the start-up drives).
TEST(ChipMap, LookupsGiveTheChipsAddresses) {
  static_assert(hw_chip_address("intc", "imr") == 0xFFFF8117);
  static_assert(hw_chip_address("intc", "level3") == 0xFFFF8112);
  static_assert(hw_chip_address("reset-power", "watchdog") == 0xFFFF940A);
  static_assert(hw_chip_address("timer1", "cnt") == 0xFFFF970A);  // through the timers' layout
  static_assert(hw_chip_offset("uart", "usbuf") == 0x13);
  static_assert(hw_chip_base("uart1") == 0xFFFFA040);
  static_assert(hw_chip_size("sim") == 0x18);
  SUCCEED();
}

// Every window and register name is given once in the map.
TEST(ChipMap, NamesAreUnique) {
  std::vector<std::string> names;
  for (const hw_chip_window& w : hw_chip_windows) names.push_back(std::string("window ") + w.name);
  for (const hw_chip_register& r : hw_chip_registers) names.push_back(std::string(r.block) + "." + r.name);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  auto dup = std::adjacent_find(sorted.begin(), sorted.end());
  EXPECT_EQ(dup, sorted.end()) << *dup;
}

// A map that is the chip's map with one entry planted wrong: the check reports
// exactly that entry.
struct Planted {
  const char* what;
  std::function<void(std::vector<hw_chip_window>&, std::vector<hw_chip_register>&)> plant;
  const char* expected;  // the report names this
};

void replace_window(std::vector<hw_chip_window>& ws, hw_chip_window w) {
  for (hw_chip_window& x : ws) {
    if (std::string_view(x.name) == w.name) x = w;
  }
}

void replace_register(std::vector<hw_chip_register>& rs, hw_chip_register r) {
  for (hw_chip_register& x : rs) {
    if (std::string_view(x.block) == r.block && std::string_view(x.name) == r.name) x = r;
  }
}

TEST(ChipMap, TheCheckReportsAMapDifferingInOneEntry) {
  const std::vector<Planted> cases = {
      {"a window moved",
       [](auto& w, auto&) {
         replace_window(w, {"intc", 0xFFFF8200, 0x28, ""});
       },
       "window intc: the map has 0xFFFF8200 (40 bytes), the board 0xFFFF8100 (40 bytes)"},
      {"a window of the wrong size",
       [](auto& w, auto&) {
         replace_window(w, {"sim", 0xFFFF8C00, 0x20, ""});
       },
       "window sim: the map has 0xFFFF8C00 (32 bytes), the board 0xFFFF8C00 (24 bytes)"},
      {"a window the board does not install",
       [](auto& w, auto&) {
         w.push_back({"nand", 0x04000000, 0x10, ""});
       },
       "window nand at 0x04000000: not mapped by the board"},
      {"a board window missing from the map",
       [](auto& w, auto&) {
         std::erase_if(w, [](const hw_chip_window& x) { return std::string_view(x.name) == "cgu"; });
       },
       "board window 'cgu' at 0xFFFFA200 (2 bytes): not in the map"},
      {"a register where its device has none",
       [](auto&, auto& r) {
         replace_register(r, {"keypad", "status", 0x0C, 1});
       },
       "register keypad.status at 0xFFFF860C: the device 'keypad' has no register there for a 1-byte access"},
      {"a register of the wrong width",
       [](auto&, auto& r) {
         replace_register(r, {"keypad", "code", 0x07, 2});
       },
       "register keypad.code at 0xFFFF8607: the device 'keypad' has no register there for a 2-byte "
       "access"},
      {"a register of a layout, wrong in one of its windows",
       [](auto&, auto& r) {
         replace_register(r, {"timer", "event", 0x1E, 1});
       },
       "register timer0.event at 0xFFFF891E: the device 'timer0' has no register there for a 1-byte access"},
      {"a register past the end of its window",
       [](auto&, auto& r) {
         replace_register(r, {"clock", "ctrl", 0x03, 2});
       },
       "register clock.ctrl at 0xFFFF9103: lies outside its window (4 bytes)"},
      {"a register of an unknown block",
       [](auto&, auto& r) {
         r.push_back({"lcd-panel", "index", 0x00, 2});
       },
       "register lcd-panel.index: no window or layout named lcd-panel"},
      {"a register whose window the board maps elsewhere",
       [](auto& w, auto&) {
         replace_window(w, {"i2c", 0xFFFF8400, 0x10, ""});
       },
       "register i2c.control at 0xFFFF8403: reaches the board's window 'gpio', not 'i2c'"},
  };
  const Bus& bus = the_board().bus;
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<hw_chip_window> windows(std::begin(hw_chip_windows), std::end(hw_chip_windows));
    std::vector<hw_chip_register> registers(std::begin(hw_chip_registers), std::end(hw_chip_registers));
    c.plant(windows, registers);
    std::vector<std::string> diff = check_register_map(bus, windows, registers);
    ASSERT_FALSE(diff.empty());
    EXPECT_NE(std::find(diff.begin(), diff.end(), c.expected), diff.end()) << joined(diff);
  }
}

// A register planted wrong is the only report: the check does not drown one
// difference in others.
TEST(ChipMap, AOneEntryDifferenceIsReportedOnce) {
  std::vector<hw_chip_window> windows(std::begin(hw_chip_windows), std::end(hw_chip_windows));
  std::vector<hw_chip_register> registers(std::begin(hw_chip_registers), std::end(hw_chip_registers));
  replace_register(registers, {"pads", "int", 0x04, 1});
  std::vector<std::string> diff = check_register_map(the_board().bus, windows, registers);
  ASSERT_EQ(diff.size(), 1u) << joined(diff);
  EXPECT_EQ(diff[0], "register pads.int at 0xFFFF9004: the device 'pads' has no register there for a 1-byte access");
}

}  // namespace
