// The board's DSP on its own: the boot ROM's checks of the images, the
// fetches from ARM RAM by bound address, the timing of jobs and results, and
// the frame phase of the time base. The port is driven word by word as the
// driver does; the expected words are those of the host-port protocol.
#include "board/dsp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/memory_map.h"
#include "hw.h"

namespace {

using Words = std::vector<std::uint16_t>;
constexpr std::uint32_t kTo = board::map::kDspPortBase + board::Dsp::kToDsp;
constexpr std::uint32_t kFrom = board::map::kDspPortBase + board::Dsp::kFromDsp;
constexpr std::uint32_t kStatus = board::map::kDspPortBase + board::Dsp::kStatus;

class DspModel : public ::testing::Test {
 protected:
  void SetUp() override { board::the_board().reset(); }
  board::Dsp& d() { return board::dsp_board(); }
  void put(const Words& w) {
    for (std::uint16_t x : w) hw_write16(kTo, x);
  }
  Words take() {
    Words out;
    while (hw_read8(kStatus) & 2) out.push_back(hw_read16(kFrom));
    return out;
  }
  // A block of `n` words with identity `id` whose sum is 0 (or off by one when `bad`).
  static Words block(std::uint16_t id, std::size_t n, bool bad = false) {
    Words b(n, 0x1234);
    b[0] = id;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) sum = static_cast<std::uint16_t>(sum + b[i]);
    b[n - 1] = static_cast<std::uint16_t>(0x10000u - sum + (bad ? 1 : 0));
    return b;
  }
  void load_loader(bool bad) {
    Words l = block(board::Dsp::kIdLoader, 77, bad);
    put({0x0001, 0xDC00, 77});
    put(l);
  }
  void boot_to_running() {
    load_loader(false);
    put({0x0003, 0xDC00});
    put({0x00FA, 2});
    put(block(board::Dsp::kIdFirmware, 4));
    put({0x0001, 0x0100, 8});
    put(block(board::Dsp::kIdBootStream, 8));
    put({0x0003, 0x0000});
    take();
    ASSERT_EQ(d().phase(), board::Dsp::Phase::kRunning);
  }
};

TEST_F(DspModel, BootAnswersInTheOrderTheRomAndLoaderGiveThem) {
  put({0x000B});
  EXPECT_EQ(take(), Words{0x0026});
  load_loader(false);
  put({0x000B, 0x0003, 0xDC00});
  EXPECT_EQ(take(), (Words{0x0026, 0x0000, 0xFFFF}));
  put({0x00FA, 2});
  put(block(board::Dsp::kIdFirmware, 4));
  EXPECT_EQ(take(), (Words{0x0000, 0xFFFF}));
  put({0x0001, 0x0100, 8});
  put(block(board::Dsp::kIdBootStream, 8));
  put({0x000B, 0x0003, 0x0000});
  EXPECT_EQ(take(), (Words{0x0026, 0xFF03, 0x0000, 0x0001}));
}

TEST_F(DspModel, LoaderWithABadChecksumDoesNotStart) {
  load_loader(true);
  put({0x0003, 0xDC00});
  EXPECT_EQ(take(), (Words{0x0001, 0x0001}));
  EXPECT_EQ(d().phase(), board::Dsp::Phase::kRom);
}

TEST_F(DspModel, ResetLineHoldsThePort) {
  d().set_reset_line(false);
  EXPECT_EQ(hw_read8(kStatus) & 1, 0);
  d().set_reset_line(true);
  EXPECT_EQ(hw_read8(kStatus) & 1, 1);
}

TEST_F(DspModel, BufferIsFetchedByItsBoundAddressAndItsJobsAnswerInTheNextFrameInOrder) {
  boot_to_running();
  static std::uint16_t buf[20];
  const Words recs{0x0106, 0x0107, 0x00A8, 0xEFA0, 0, 1, 0x0106, 0x0207, 0x00A8, 0x1000, 0, 1, 0x2101};
  std::copy(recs.begin(), recs.end(), buf);
  std::uint32_t a = hw_dsp_bind(buf, sizeof buf);
  ASSERT_NE(a, 0u);
  ASSERT_LT(a, 0x20000000u);
  put({0x0005, 0x0006, static_cast<std::uint16_t>(recs.size() << 3), static_cast<std::uint16_t>(a >> 16),
       static_cast<std::uint16_t>(a)});
  EXPECT_EQ(d().handed_over().back().words, recs);
  EXPECT_TRUE(take().empty());  // nothing before the next frame
  auto& ev = board::the_board().events;
  ev.run_until((ev.now() / board::kCyclesPerFrame + 1) * board::kCyclesPerFrame);
  EXPECT_EQ(take(), (Words{0x8104, 0x01A7, 0x00A8, 0x0C05, 0x8104, 0x02A7, 0x00A8, d().memory(0x1000)}));
}

TEST_F(DspModel, AddressOutsideEveryBindingIsAFatalReport) {
  boot_to_running();
  static std::uint16_t buf[4];
  std::uint32_t a = hw_dsp_bind(buf, sizeof buf);
  // Past the end of the binding by one word.
  put({0x0005, 0x0006, 5 << 3, static_cast<std::uint16_t>(a >> 16), static_cast<std::uint16_t>(a)});
  EXPECT_EQ(take(), (Words{0xFF03, 0x0000, board::Dsp::kFatalBadAddress}));
  put({0x0005, 0x0006, 1 << 3, 0x1FFF, 0xFFF0});
  EXPECT_EQ(take(), (Words{0xFF03, 0x0000, board::Dsp::kFatalBadAddress}));
  put({0x0005, 0x0006, 236 << 3, static_cast<std::uint16_t>(a >> 16), static_cast<std::uint16_t>(a)});
  EXPECT_EQ(take(), (Words{0xFF03, 0x0000, board::Dsp::kFatalOversize}));
}

TEST_F(DspModel, FramePhaseCountsThreeCyclesAStep) {
  auto& ev = board::the_board().events;
  ev.run_until((ev.now() / board::kCyclesPerFrame + 1) * board::kCyclesPerFrame);
  EXPECT_EQ(hw_read16(board::map::kTimeBaseBase + 2), 0);
  ev.run_until(ev.now() + 3 * 2400 + 2);
  EXPECT_EQ(hw_read16(board::map::kTimeBaseBase + 2), 2400);
  ev.run_until(ev.now() + board::kCyclesPerFrame - 3 * 2400 - 3);
  EXPECT_EQ(hw_read16(board::map::kTimeBaseBase + 2), 19999);
}

// A receiver tuned to a carrier measures the cell on it over the receiver's noise:
// 8 x 10 log10(10^(cell/10) + 10^(noise/10)) in 1/8 dB.
TEST_F(DspModel, MeasuredLevelIsTheCellOverTheNoiseFloor) {
  board::Air& air = board::air_board();
  air.clear();
  EXPECT_EQ(d().measured_level(62), -880);
  ASSERT_TRUE(air.add_cell(board::AirCell{62, 1, 0, -110, 0, 5}));
  EXPECT_EQ(d().measured_level(62), -856);  // two equal powers: 3 dB up
  ASSERT_TRUE(air.add_cell(board::AirCell{62, 1, 0, -47, 0, 5}));
  EXPECT_EQ(d().measured_level(62), -376);
  EXPECT_EQ(d().measured_level(63), -880);  // another carrier hears only the noise
  d().noise_floor_dbm = -100;
  EXPECT_EQ(d().measured_level(63), -800);
  board::the_board().reset();
  EXPECT_EQ(d().noise_floor_dbm, -110);
  EXPECT_EQ(d().sensitivity_dbm, -102);
  air.clear();
}

}  // namespace
