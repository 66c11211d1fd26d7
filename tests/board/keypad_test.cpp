// Keypad controller model: reports in order, acknowledge by writing 0, taps
// folded into one report, the interrupt line as a level, key names.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/keypad.h"
#include "board/memory_map.h"
#include "board/sysdev.h"

namespace {

using board::Keypad;

// Status and code as the two registers show them; the defaulted comparison lets a whole report be
// checked at once.
struct Report {
  std::uint32_t status, code;
  bool operator==(const Report&) const = default;
};

// Works on the board's own keypad, which outlives each test, so SetUp resets it to drop keys and
// reports left by the test before.
class KeypadModel : public ::testing::Test {
 protected:
  board::Bus& bus = board::the_board().bus;
  Keypad& kp = board::sys().keypad;
  void SetUp() override { kp.reset(); }
  // Reads the shown report and acknowledges it, as the interrupt handler does.
  Report take() {
    // Braced initialisers run left to right, so status is read before code. Both reads must come
    // before the write of 0, which brings up the next report.
    Report r{bus.read(board::map::kKeypadBase + Keypad::kRegStatus, 1),
             bus.read(board::map::kKeypadBase + Keypad::kRegCode, 1)};
    bus.write(board::map::kKeypadBase + Keypad::kRegStatus, 0, 1);
    return r;
  }
};

TEST_F(KeypadModel, ReportsWaitInOrderUntilAcknowledged) {
  kp.press(5);
  kp.press(11);
  kp.release(5);  // behind the press of another key: its own report
  kp.release(11);
  EXPECT_EQ(kp.pending(), 4u);
  EXPECT_EQ(board::sys().intc.pir() & (1u << board::src::kKeypad), 1u << board::src::kKeypad);
  EXPECT_EQ(take(), (Report{1, 5}));
  EXPECT_EQ(take(), (Report{1, 11}));
  EXPECT_EQ(take(), (Report{2, 5}));
  EXPECT_EQ(take(), (Report{2, 11}));
  EXPECT_EQ(kp.pending(), 0u);
  EXPECT_EQ(board::sys().intc.pir() & (1u << board::src::kKeypad), 0u) << "line low once all are taken";
  // With nothing waiting, both registers read 0.
  EXPECT_EQ(take(), (Report{0, 0}));
}

TEST_F(KeypadModel, TapWithinOneReportIsPressAndRelease) {
  kp.press(16);
  kp.release(16);
  EXPECT_EQ(kp.pending(), 1u);
  // Status 3 is press (1) and release (2) together. Folding needs the press to be still untaken:
  // below, the press is taken first, so the release gets a report of its own.
  EXPECT_EQ(take(), (Report{3, 16}));
  kp.press(16);
  EXPECT_EQ(take(), (Report{1, 16}));
  kp.release(16);
  EXPECT_EQ(take(), (Report{2, 16}));
}

// The second press of held key 3, the release of key 9 that was not down and the press of code 28
// add no reports, leaving one.
TEST_F(KeypadModel, RepeatedInputsAndUnknownCodesChangeNothing) {
  kp.press(3);
  kp.press(3);
  kp.release(9);
  kp.press(28);
  EXPECT_EQ(kp.pending(), 1u);
  EXPECT_TRUE(kp.down(3));
}

TEST_F(KeypadModel, ConfigurationReadsBack) {
  bus.write(board::map::kKeypadBase + Keypad::kRegConfig, 0x1C, 1);
  EXPECT_EQ(kp.config(), 0x1C);
  EXPECT_EQ(bus.read(board::map::kKeypadBase + Keypad::kRegConfig, 1), 0x1Cu);
}

TEST(KeyNames, EveryMatrixKeyHasItsOwnCodeAndEndIsTheOnKey) {
  std::set<std::uint8_t> codes;
  for (const auto& k : board::key_names()) {
    // END is listed without a code, so it must be skipped before the code is dereferenced.
    if (!k.code) {
      EXPECT_EQ(k.name, "END");
      continue;
    }
    EXPECT_LT(*k.code, Keypad::kNbCodes);
    EXPECT_TRUE(codes.insert(*k.code).second) << k.name;
  }
  EXPECT_EQ(board::find_key("#")->code, std::optional<std::uint8_t>(7));
  EXPECT_EQ(board::find_key("send")->code, std::optional<std::uint8_t>(25));
  // A known key without a code differs from an unknown name: here the lookup succeeds and only the
  // code is empty, while the next lookup finds nothing.
  EXPECT_FALSE(board::find_key("end")->code.has_value());
  EXPECT_FALSE(board::find_key("nosuchkey").has_value());
}

}  // namespace
