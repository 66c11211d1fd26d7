// The board's DSP on its own: the boot ROM's checks of the images, the
// fetches from ARM RAM by bound address, the timing of jobs and results, and
// the frame phase of the time base. The port is driven word by word as the
// driver does; the expected words are those of the host-port protocol.
#include "board/dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/memory_map.h"
#include "dsp_port.h"
#include "hw.h"
#include "hw_dspjob.h"

namespace {

using dsp_port::kStatus;
using dsp_port::put;
using dsp_port::take;
using dsp_port::Words;

class DspModel : public ::testing::Test {
 protected:
  void SetUp() override { board::the_board().reset(); }
  board::Dsp& d() { return board::dsp_board(); }
  // A block of `n` words with identity `id` whose sum is 0 (or off by one when `bad`).
  static Words block(std::uint16_t id, std::size_t n, bool bad = false) {
    Words b(n, 0x1234);
    b[0] = id;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) sum = static_cast<std::uint16_t>(sum + b[i]);
    b[n - 1] = static_cast<std::uint16_t>(0x10000u - sum + (bad ? 1 : 0));
    return b;
  }
  // Hands one command buffer over (it runs in the next frame) and runs until its
  // results are out; returns them.
  Words run_jobs(const Words& recs) {
    static std::uint16_t buf[64];
    std::copy(recs.begin(), recs.end(), buf);
    const std::uint32_t a = hw_dsp_bind(buf, sizeof buf);
    put({0x0005, 0x0006, static_cast<std::uint16_t>(recs.size() << 3), static_cast<std::uint16_t>(a >> 16),
         static_cast<std::uint16_t>(a)});
    auto& ev = board::the_board().events;
    ev.run_until((ev.now() / board::kCyclesPerFrame + 3) * board::kCyclesPerFrame);
    return take();
  }
  // A normal-burst receive of burst `b` (decoder on for the last) on ARFCN 62 with the
  // AFC word `afc` in register 0x22, as the driver builds it.
  static Words rx(unsigned b, std::uint16_t start, std::uint16_t afc = 0x0E10) {
    constexpr std::uint32_t r21 = 62u << 6 | 0x600021u;
    const std::uint32_t r22 = static_cast<std::uint32_t>(afc & 0x1FFF) << 6 | 0x600022u;
    return {0x1118,
            0x0100,
            HW_DSPJOB_RX_NORMAL,
            static_cast<std::uint16_t>(0xAA86 + 29 * b),
            static_cast<std::uint16_t>(0xB0E6 + 3 * b),
            5,
            0,
            0,
            0,
            static_cast<std::uint16_t>(0x0003 | b << 3 | 0x0020),
            0x9E94,
            0x012A,
            start,
            0x0004,
            0x0060,
            0x0005,
            static_cast<std::uint16_t>(r21 >> 16),
            static_cast<std::uint16_t>(r21),
            static_cast<std::uint16_t>(r22 >> 16),
            static_cast<std::uint16_t>(r22),
            0x0060,
            0x0020,
            0x0002,
            0x0000,
            0x2101};
  }
  // The driver's Foi (Hz) of a burst result: Foi_Im x 869 / Foi_Re; and its Toi word.
  static int foi_hz(const Words& m) {
    return static_cast<std::int16_t>(m.at(7)) * 869 / static_cast<std::int16_t>(m.at(6));
  }
  static int toi(const Words& m) { return static_cast<std::int16_t>(m.at(5)); }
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

// A record keeps its newest entries, in order, and never holds more than twice its bound: its
// vector stops growing there, however long the run.
TEST(DspRecords, KeepTheNewestEntriesWithinTwiceTheBound) {
  for (const std::size_t bound : {std::size_t{4}, std::size_t{2048}}) {
    SCOPED_TRACE(bound);
    std::vector<std::size_t> r;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < 5 * bound + 3; ++i) {
      r.push_back(i);
      board::Dsp::keep_recent(r, bound);
      ASSERT_LT(r.size(), 2 * bound);
      ASSERT_EQ(r.back(), i);
      widest = std::max(widest, r.capacity());
    }
    EXPECT_LE(widest, 2 * bound);
    ASSERT_GE(r.size(), bound);
    for (std::size_t k = 1; k < r.size(); ++k) EXPECT_EQ(r[k], r[k - 1] + 1);
  }
}

// The words written to a held port are recorded as any others, within the record's bound.
TEST_F(DspModel, WordsWrittenInALongRunStayWithinTheRecordsBound) {
  d().set_reset_line(false);
  constexpr std::size_t kWritten = 5 * board::Dsp::kKeepWords;
  for (std::size_t i = 0; i < kWritten; ++i) hw_write16(dsp_port::kTo, static_cast<std::uint16_t>(i));
  ASSERT_GE(d().received().size(), board::Dsp::kKeepWords);
  EXPECT_LT(d().received().size(), 2 * board::Dsp::kKeepWords);
  EXPECT_LE(d().received().capacity(), 2 * board::Dsp::kKeepWords);
  EXPECT_EQ(d().received().back(), static_cast<std::uint16_t>(kWritten - 1));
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

// The frequency a burst shows is the cell's offset less the handset's own: the
// handset's AFC word pulls it (305.4 ppb a step from 0x0E10, at 947.4 MHz on
// ARFCN 62: 289.3 Hz a step) and the crystal follows its curve with the
// temperature (0.1 d^3 - 80 d ppb, d degrees from 25: -800 ppb at 45 degrees).
TEST_F(DspModel, BurstFrequencyFollowsAfcWordAndCrystalTemperature) {
  boot_to_running();
  board::Air& air = board::air_board();
  air.clear();
  ASSERT_TRUE(air.add_cell(board::AirCell{62, 7, 0, -70, 2000, 5}));
  const double step_hz = 65536.0 / 232 / 925 * 947.4;
  struct Row {
    std::uint16_t afc;
    std::int32_t mdeg;
    double hz;
  };
  for (const Row& row : {Row{0x0E10, 25'000, 2000.0}, Row{0x0E10 + 5, 25'000, 2000.0 - 5 * step_hz},
                         Row{0x0E10 - 7, 25'000, 2000.0 + 7 * step_hz}, Row{0x0E10, 45'000, 2000.0 + 0.8 * 947.4},
                         Row{0x0E10, 5'000, 2000.0 - 0.8 * 947.4}}) {
    SCOPED_TRACE(row.afc);
    board::the_board().i2c.pmu.battery().set_temperature_mdeg(row.mdeg);
    const Words m = run_jobs(rx(0, 0, row.afc));
    // Burst 0 with the decoder on: the record of a block not decoded (information words first).
    ASSERT_EQ(m.size(), 23u);
    EXPECT_EQ(d().afc_word(), row.afc);
    EXPECT_NEAR(foi_hz(m), row.hz, 2.0);
  }
  board::the_board().i2c.pmu.battery().set_temperature_mdeg(25'000);
  air.clear();
}

// The timing a burst shows is 12 plus the cell's offset against the frame boundary;
// the TOI adjustment moves the boundary onto the cell, and a drifting cell moves off again.
TEST_F(DspModel, BurstTimingFollowsTheCellAndTheFrameBoundaryMoves) {
  boot_to_running();
  board::Air& air = board::air_board();
  air.clear();
  board::AirCell c{62, 7, 30, -70, 0, 5};
  c.timing_drift_mqb_per_s = 1000;  // a quarter bit a second
  ASSERT_TRUE(air.add_cell(c));
  EXPECT_EQ(toi(run_jobs(rx(0, 0))), 12 + 30);
  EXPECT_EQ(toi(run_jobs(rx(0, 1250))), 12 + 30);  // timeslot 2: the same offset
  put({0x0006, 0x3105, 0x00A7, 0x800C, 0x0001, 30});
  EXPECT_EQ(d().toi_shift_qb(), 30);
  EXPECT_EQ(toi(run_jobs(rx(0, 0))), 12);
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + 13'000'000 * 5);  // five seconds: five quarter bits
  EXPECT_EQ(toi(run_jobs(rx(0, 0))), 12 + 5);
  air.clear();
}

// A timing-offset move comes by direct exchange during the frame interrupt, before that frame's
// command buffer is handed over. It moves the start of the coming frame (the current one grows or
// shrinks): the buffer still runs in the coming frame, never in a boundary the move would put
// earlier in the current frame. A transmit job at quarter bit 1875 of the coming frame.
TEST_F(DspModel, CommandsHandedAfterATimingMoveRunInTheComingFrame) {
  boot_to_running();
  board::Air& air = board::air_board();
  air.clear();
  ASSERT_TRUE(air.add_cell(board::AirCell{62, 7, 0, -70, 0, 5}));
  constexpr std::uint32_t r21 = 62u << 6 | 0x600021u;
  const Words tx{0x110C,
                 0x0100,
                 HW_DSPJOB_TX_NORMAL,
                 0xAAFD,
                 5,
                 0,
                 0x2000,
                 0,
                 1875,
                 0x0024,
                 static_cast<std::uint16_t>(r21 >> 16),
                 static_cast<std::uint16_t>(r21),
                 0x2101};
  constexpr std::int64_t kQb = static_cast<std::int64_t>(board::kCyclesPerFrame) / 5000;
  auto& ev = board::the_board().events;
  for (const std::int16_t delta : {std::int16_t{1250}, std::int16_t{-1250}, std::int16_t{1}, std::int16_t{0}}) {
    SCOPED_TRACE(delta);
    // 100 quarter bits into a frame, as the frame interrupt's work.
    const std::int64_t boundary = static_cast<std::int64_t>(ev.now() / board::kCyclesPerFrame + 1) *
                                      static_cast<std::int64_t>(board::kCyclesPerFrame) +
                                  d().toi_shift_qb() * kQb;
    ev.run_until(static_cast<board::Cycles>(boundary + 100 * kQb));
    if (delta != 0) put({0x0006, 0x3105, 0x00A7, 0x800C, 0x0001, static_cast<std::uint16_t>(delta)});
    const std::size_t before = d().tx_bursts().size();
    run_jobs(tx);
    ASSERT_EQ(d().tx_bursts().size(), before + 1);
    // The burst's time: 1875 quarter bits after the coming frame's start, moved by delta.
    const std::int64_t expected = boundary + static_cast<std::int64_t>(board::kCyclesPerFrame) + (1875 + delta) * kQb;
    EXPECT_EQ(
        d().tx_bursts().back().fn,
        board::Air::frame_number(
            *air.cell(62), static_cast<std::uint64_t>(expected / static_cast<std::int64_t>(board::kCyclesPerFrame))));
  }
  air.clear();
}

// An SCH receive whose window opens 34 quarter bits before the burst: for a burst at the start of
// the frame the window start is negative, a 14-bit two's complement value (the driver writes
// (Start - 34) & 0x3FFF), and the window then opens in the frame before. The cell's SCH frames are
// 1, 11, 21, 31 and 41 of its 51-multiframe (GSM 05.02 clause 7 table 3).
TEST_F(DspModel, SchWindowOpeningInTheFrameBeforeFindsTheBurst) {
  boot_to_running();
  board::Air& air = board::air_board();
  air.clear();
  // The jobs of a buffer handed over now run in the next frame: there the cell sends its SCH.
  const std::uint32_t next = d().frame() + 1;
  board::AirCell c{62, 7, 0, -70, 0, 5};
  c.fn_base = (51u * 1000u + 1u - next % 51u) % (51u * 1000u);
  ASSERT_TRUE(air.add_cell(c));
  constexpr std::uint32_t r21 = 62u << 6 | 0x600021u;
  const std::uint16_t win = (0 - 34) & 0x3FFF;  // Start 0: the burst at the frame's start
  const Words m = run_jobs({0x1113, 0x0100, HW_DSPJOB_SCH_RECEIVE, 0, 0, 0x9E94, 0x014E, win, 0x0006, 0x0060, 0x0005,
                            static_cast<std::uint16_t>(r21 >> 16), static_cast<std::uint16_t>(r21), 0x0060, 0x0020,
                            0x0002, 0x0000, 0x0000, 0x2101});
  ASSERT_GE(m.size(), 9u);
  EXPECT_EQ(m[0], 0x8110);
  EXPECT_EQ(m[8], 0) << "decoded";
  EXPECT_EQ(static_cast<std::int16_t>(m[5]), 46) << "on time: the DSP's offset 46";
  air.clear();
}

// A decoding receive asks the environment for the block of the cell's timeslot and
// frame in which the window opens, whatever the cell's timing against the handset's.
TEST_F(DspModel, BlockIsAskedInTheCellsOwnSlotAndFrame) {
  boot_to_running();
  board::Air& air = board::air_board();
  std::vector<std::tuple<std::uint8_t, std::uint32_t>> asked;
  struct Row {
    std::int32_t offset;
    std::uint16_t start;
    std::uint8_t ts;
    int frame_delta;  // the cell frame against the handset frame the job runs in
  };
  for (const Row& row :
       {Row{0, 0, 0, 0}, Row{0, 1250, 2, 0}, Row{2000, 2000, 0, 0}, Row{-2000, 3000, 0, 1}, Row{2000, 3250, 2, 0}}) {
    SCOPED_TRACE(row.offset);
    air.clear();
    ASSERT_TRUE(air.add_cell(board::AirCell{62, 7, row.offset, -70, 0, 5}));
    air.set_downlink([&](std::uint16_t, std::uint8_t ts, std::uint32_t fn, board::AirChannel&) {
      asked.emplace_back(ts, fn);
      return std::nullopt;
    });
    asked.clear();
    auto& ev = board::the_board().events;
    ev.run_until(ev.now() + 100 * board::kCyclesPerFrame);  // clear of frame 0
    const std::uint32_t runs_in = static_cast<std::uint32_t>(ev.now() / board::kCyclesPerFrame) + 1;
    run_jobs(rx(3, row.start));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(std::get<0>(asked[0]), row.ts);
    EXPECT_EQ(std::get<1>(asked[0]), runs_in + row.frame_delta - 3);  // the block's first frame
  }
  air.clear();
}

}  // namespace
