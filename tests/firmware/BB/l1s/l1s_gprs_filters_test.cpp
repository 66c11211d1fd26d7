// GPRS filters and auxiliaries of the frame part: the C filter (GSM 05.08
// running average), C_VALUE and I_LEVEL (GSM 05.08 / 04.60), the channel
// quality report in a PACKET DOWNLINK ACK/NACK read back by tshark's RLC/MAC
// dissector, the timing-offset loop and the PTCCH bookkeeping of transfer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
}

#include "board/board.h"
#include "din3def.h"
#include "error_probe.h"
#include "l1_frame.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "tshark.h"

namespace {

// Fixture that gives each test zeroed layer 1 state in packet idle, with ARFCN 10 as the BCCH
// carrier. Tests overwrite just the fields they depend on, so a field a test does not mention
// counts as zero unless SetUp sets it.
class GprsFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
    std::memset(&s_l1s_ToiTrace, 0, sizeof s_l1s_ToiTrace);
    // Has to follow the memsets: a clear after this call would wipe whatever queue state it puts
    // into these structures.
    l1s6_19InitExpectQueues();
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    s_l1s_Gl.c0_arfcn = 10;
    s_l1s_Gprs.global_power_control_param = {0, 255, 0, 0, 0, 2};
  }
  // Adds one block of four bursts at `level` (half dB) on the BCCH carrier.
  static void Block(std::int16_t level, int bursts = 4) {
    // ARFCN 10 equals the c0_arfcn of SetUp, so no PBCCH power correction enters the sum. The
    // default of four bursts makes a complete block; a smaller count stands for a block with
    // missed bursts.
    for (int k = 0; k < bursts; ++k) l1s16_1AddPowerLevelForCFilter(level, 10);
  }
  // The filter's fixed-point form: the offset of 220 makes the lowest level, -220 half dB, zero,
  // and the factor 10000 keeps fractions through the divisions. -100 half dB becomes 1,200,000.
  static std::uint32_t Scaled(std::int32_t level) { return static_cast<std::uint32_t>(10000 * (level + 220)); }
  // Collects the errors the firmware raises; tests ask it for a particular blocking code or check
  // that nothing was reported.
  ErrorProbe probe_;
};

// ---- C filter -----------------------------------------------------------------------------------------
TEST_F(GprsFilters, CFilterSeedsWithTheFirstBlockSkipsTheSecondThenAveragesOverThree) {
  s_l1s_Lo.idle.paging_action = 0;
  s_l1s_Lo.idle.split_pg_cycle = 64;
  l1s16_0InitCFilter(10);
  // The filter has already been initialised for ARFCN 10, so the remembered carrier is cleared to
  // make the second call see 10 as new and take the restart path.
  s_l1s_Gprs.c0_arfcn_filter = 0;  // a new carrier restarts the filter
  l1s16_0InitCFilter(10);
  EXPECT_EQ(s_l1s_Gprs.c_algo.iteration_index, 1);
  // T_AVG_W absent: W = 2; split paging on a cycle of 64: N = max(5, 64 x 2 / 64).
  EXPECT_EQ(s_l1s_Gprs.c_algo.inv_forget_factor, 5u);
  Block(-100);
  l1s16_2ComputeCFilter();
  // Four bursts of 1,200,000 sum to 4,800,000 and average to 1,200,000, which is stored directly
  // because there is no earlier value to filter with. cn is the same value without the factor
  // 10000: 120.
  EXPECT_EQ(s_l1s_Gprs.c_algo.c_value, Scaled(-100));
  EXPECT_EQ(s_l1s_Gprs.c_algo.cn, 120u);
  Block(-80);
  l1s16_2ComputeCFilter();
  EXPECT_EQ(s_l1s_Gprs.c_algo.c_value, Scaled(-100)) << "the second block does not step";
  Block(-80);
  l1s16_2ComputeCFilter();
  // C(n) = C(n-1) + (X - C(n-1)) / 3, rounded.
  EXPECT_EQ(s_l1s_Gprs.c_algo.c_value, Scaled(-100) + (Scaled(-80) - Scaled(-100) + 1) / 3);
  // The step is 200,001 / 3 = 66,667, so c_value is 1,266,667, and cn drops the fraction: 126. The
  // divisor is 3 although N is 5, because the filter has not settled yet.
  EXPECT_EQ(s_l1s_Gprs.c_algo.cn, 126u);
  // The sum must be empty after the computation, otherwise the bursts of this block would count
  // again in the next one.
  EXPECT_EQ(s_l1s_Gprs.c_algo.level_sum, 0u);
}

TEST_F(GprsFilters, CFilterSettledStepIsOneNthAndMissedBurstAveragesOverThree) {
  s_l1s_Lo.idle.paging_action = 0;
  s_l1s_Lo.idle.split_pg_cycle = 64;
  l1s16_0InitCFilter(10);
  // With the index at N = 5 the step is the settled 1/5 instead of the larger steps used while the
  // filter starts.
  s_l1s_Gprs.c_algo.iteration_index = 5;  // settled
  s_l1s_Gprs.c_algo.c_value = Scaled(-100);
  // Marks the block as one burst short, so the sum is divided by three. Three bursts of 1,700,000
  // then average to 1,700,000; a division by four would give 1,275,000. The flag holds for one
  // block and is cleared by the computation.
  s_l1s_Gprs.c_algo.cn_calculation_preempt = 1;
  Block(-50, 3);
  l1s16_2ComputeCFilter();
  EXPECT_EQ(s_l1s_Gprs.c_algo.c_value, Scaled(-100) + (Scaled(-50) - Scaled(-100) + 2) / 5);
  EXPECT_EQ(s_l1s_Gprs.c_algo.cn_calculation_preempt, 0u);
  // Levels beyond -220..100 are clamped; a falling level moves the filter down.
  s_l1s_Gprs.c_algo.c_value = Scaled(100);
  // -400 is taken as -220, which scales to 0. Without the clamp the scaled level would be negative
  // and wrap in unsigned arithmetic.
  Block(-400);
  l1s16_2ComputeCFilter();
  // Written as a subtraction because Scaled() is unsigned and a negative difference would wrap. In
  // numbers: 3,200,000 - 640,000 = 2,560,000.
  EXPECT_EQ(s_l1s_Gprs.c_algo.c_value, Scaled(100) - (Scaled(100) - Scaled(-220) + 2) / 5);
}

TEST_F(GprsFilters, CFilterAveragingLengthFollowsThePagingScheme) {
  // For an even t_avg_w below 255, W is 2^(t_avg_w / 2) / 6, rounded by the added 3: 14 gives 131
  // / 6 = 21. N is then W scaled by the share of blocks listened to, and that division truncates:
  // 32 x 21 / 64 = 10.5 becomes 10.
  struct Case {
    std::uint8_t mode, paging_action, cycle, bs_pa_mfrms, t_avg_w;
    std::uint32_t n;
  } cases[] = {
      {L1S_MODE_PACK_IDLE_51, 0, 64, 0, 255, 5},  // W 2 -> 2, at least 5
      {L1S_MODE_PACK_IDLE_51, 0, 64, 0, 14, 21},  // W (128 + 3) / 6 = 21, R 64
      {L1S_MODE_PACK_IDLE_51, 0, 32, 0, 14, 10},  // 32 x 21 / 64
      {L1S_MODE_PACK_IDLE_51, 1, 0, 2, 16, 21},   // GSM paging group: (256 + 3) / 6 / 2
      {L1S_MODE_PACK_IDLE_52, 0, 16, 0, 16, 10},  // 16 x 43 / 64
      {L1S_MODE_PACK_PCCCH, 0, 0, 0, 12, 132},    // all PCCCH blocks: R 768, W 11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.t_avg_w});
    s_l1s_Gl.mode = c.mode;
    s_l1s_Lo.idle.paging_action = c.paging_action;
    // The cycle goes into both idle structures because the mode decides which of them is read.
    s_l1s_Lo.idle.split_pg_cycle = c.cycle;
    s_l1s_Lo.pack_idle_52.split_pg_cycle = c.cycle;
    s_l1s_Gl.paging_param.bs_pa_frms = c.bs_pa_mfrms;
    s_l1s_Gprs.global_power_control_param.t_avg_w = c.t_avg_w;
    // The carrier is 10 in all cases, so N has to be recomputed even when the call brings no
    // change of carrier.
    l1s16_0InitCFilter(10);
    EXPECT_EQ(s_l1s_Gprs.c_algo.inv_forget_factor, c.n);
    EXPECT_EQ(s_l1s_Gprs.c_algo.settling_iterations, c.n);
  }
}

TEST_F(GprsFilters, PbchPowerReductionIsAddedBackOffTheBcchCarrier) {
  // The parameter counts in steps of 2 dB, so 4 means 8 dB, which is 16 in the half dB units of
  // the levels.
  s_l1s_Gprs.global_power_control_param.pb = 4;
  l1s16_0InitCFilter(10);
  EXPECT_EQ(s_l1s_Gprs.c_algo.pb_value, 16);
  l1s16_1AddPowerLevelForCFilter(-100, 10);
  EXPECT_EQ(s_l1s_Gprs.c_algo.level_sumpb, 0);
  // ARFCN 77 is not the BCCH carrier, so its burst adds the 16. The correction gathers in
  // level_sumpb, apart from the measured levels in level_sum.
  l1s16_1AddPowerLevelForCFilter(-100, 77);
  EXPECT_EQ(s_l1s_Gprs.c_algo.level_sumpb, 16);
  s_l1s_Gl.mode = L1S_MODE_IDLE;  // GSM modes add nothing
  l1s16_1AddPowerLevelForCFilter(-100, 10);
  // Three bursts were offered but the one in GSM idle mode was dropped, so the sum holds two.
  EXPECT_EQ(s_l1s_Gprs.c_algo.level_sum, 2 * Scaled(-100));
}

// ---- C_VALUE and I_LEVEL ---------------------------------------------------------------------------
TEST_F(GprsFilters, CValueFromTheFilteredLevel) {
  // cn is the level + 220 in half dB: c = (cn - 220) / 2 dBm, C_VALUE 0 at -110 dBm, 63 at -47 dBm.
  struct Case {
    // Halves round up: 1 gives (1 + 1) / 2 = 1. 320 is the top of the clamped level range and
    // would give 160, which is limited to 63, the largest value of the six-bit field.
    std::uint32_t cn;
    std::uint8_t c_value;
  } cases[] = {{1, 1}, {0, 0}, {2 * -47 + 220, 63}, {2 * -48 + 220, 62}, {320, 63}, {2 * -80 + 220, 30}};
  for (const Case& c : cases) EXPECT_EQ(l1s16_CValue(c.cn), c.c_value) << c.cn;
}

TEST_F(GprsFilters, ILevelFromInterferenceBelowTheCarrier) {
  const std::int16_t c = -120;                // half dB
  EXPECT_EQ(l1s18_3CalcILevel(c - 8, c), 2);  // 4 dB below
  EXPECT_EQ(l1s18_3CalcILevel(c + 2, c), 0);  // above the carrier
  // One I_LEVEL step is 2 dB, or 4 half dB, so a difference of 64 would give 16. The field has
  // four bits and the result stops at 15.
  EXPECT_EQ(l1s18_3CalcILevel(c - 64, c), 15);
  EXPECT_EQ(l1s18_3CalcILevel(c - 200, c), 15);
  EXPECT_EQ(l1s18_3CalcILevel(c, c), 0);
}

// ---- Signal variance ---------------------------------------------------------------------------------
TEST_F(GprsFilters, SignalVarianceRoundsAndSaturates) {
  s_l1s_Gprs.sv.block_count = 2;
  // One unit of SIGN_VAR is 2048 per block. The sum is 40,448, or 20,224 a block, which is 9.875
  // units: rounding gives 10 where truncation would give 9.
  s_l1s_Gprs.sv.block_var_sum = 2 * 10 * 2048 - 512;
  l1s16_10CalculateSignVar();
  EXPECT_EQ(s_l1s_Gprs.sv.sign_var, 10);
  EXPECT_EQ(s_l1s_Gprs.sv.block_count, 0);
  // The previous call reset block_count, so this one runs with no blocks; it must give 0 and not
  // divide by the count.
  l1s16_10CalculateSignVar();
  EXPECT_EQ(s_l1s_Gprs.sv.sign_var, 0) << "no block";
  s_l1s_Gprs.sv.block_count = 1;
  // One block of 64 units, one more than the six-bit field can hold, so 63 is expected.
  s_l1s_Gprs.sv.block_var_sum = 64 * 2048;
  l1s16_10CalculateSignVar();
  EXPECT_EQ(s_l1s_Gprs.sv.sign_var, 63);
}

// ---- Channel quality report ---------------------------------------------------------------------------
// The downlink on timeslots 2 and 3: C_VALUE 60 (-50 dBm), RXQUAL 0, SIGN_VAR 10,
// interference 20 and 32 half dB below the carrier (I_LEVEL 5 and 8).
class QualityReport : public GprsFilters {
 protected:
  void SetUp() override {
    // Must come first, since it zeroes the structures that the lines below fill.
    GprsFilters::SetUp();
    s_l1s_Gl.mode = L1S_MODE_TRANSFER;
    s_l1s_Gprs.dl_ts_alloc[2] = 1;
    s_l1s_Gprs.dl_ts_alloc[3] = 1;
    // Derives the width of the I_LEVEL field and the position of each timeslot from dl_ts_alloc,
    // so the allocation has to be set before the call and the call repeated after a change.
    l1s16_11InitQualityReport();
    s_l1s_Gprs.c_algo.cn = 120;  // -100 half dB
    s_l1s_Gprs.sv.block_count = 2;
    s_l1s_Gprs.sv.block_var_sum = 2 * 10 * 2048 - 512;
    // One RXQUAL sample whose value is 0 from the cleared state, so the reported average is 0.
    s_l1s_Gprs.nr_rxqual = 1;
    s_l1s_Gprs.int_meas.n_avg_i = 4;
    s_l1s_Gprs.int_meas_index = 255;  // the PDTCH record
    t_interf_info& r = s_l1s_Gprs.int_meas.intf[0];
    // Equal to n_avg_i, which makes the interference filter count as settled; with 3 the levels
    // are left out of the report.
    r.iteration_index = 4;
    // gamma uses the same offset of 220 as cn, so the two subtract directly: 120 - 100 = 20 half
    // dB, and 20 / 4 = 5. For timeslot 3, 32 / 4 = 8.
    r.gamma[2] = 120 - 20;  // 20 half dB below: I_LEVEL 5
    r.gamma[3] = 120 - 32;  // I_LEVEL 8
  }
  // A PACKET DOWNLINK ACK/NACK (GSM 04.60 11.2.6) as the MAC lays it out: MAC header
  // (payload type 01), message type 2, DOWNLINK_TFI 7, ack/nack description (final ack
  // 0, SSN 5, bitmap of ones), no channel request description; the report goes after it.
  static t_PACCH_NB Pdan() {
    t_PACCH_NB b{};
    b.type = 2;
    b.i_level_insert = 1;
    std::vector<int> bits;
    // Appends the low n bits of v, most significant first, the order in which RLC/MAC fields are
    // sent.
    auto put = [&bits](std::uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
    };
    put(0x40, 8);                            // MAC header
    put(2, 6);                               // MESSAGE_TYPE
    put(7, 5);                               // DOWNLINK_TFI
    put(0, 1);                               // FINAL_ACK_INDICATION
    put(5, 7);                               // STARTING_SEQUENCE_NUMBER
    for (int i = 0; i < 64; ++i) put(1, 1);  // RECEIVED_BLOCK_BITMAP
    put(0, 1);                               // no Channel Request Description
    // The fields add up to 8 + 6 + 5 + 1 + 7 + 64 + 1 = 92 bits, so the report starts at byte 11,
    // bit 4. The start inside a byte makes the formatter merge with bits already there.
    b.byte_offset = static_cast<std::uint8_t>(bits.size() / 8);
    b.bit_offset = static_cast<std::uint8_t>(bits.size() % 8);
    std::memset(b.data, 0, sizeof b.data);
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) b.data[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return b;
  }
};

TEST_F(QualityReport, ILevelFieldIsSixteenBitsForTwoTimeslots) {
  const t_quality_rep& q = s_l1s_Gprs.quality_rep;
  // Eight presence bits plus four level bits for each of the two allocated timeslots.
  EXPECT_EQ(q.i_word_length, 16);
  const std::uint8_t none = 255;
  EXPECT_EQ(q.bit_shift[0], none);
  EXPECT_EQ(q.bit_shift[1], none);
  EXPECT_NE(q.bit_shift[2], none);
  // The shift counts from the right end of the field, so an earlier timeslot has the larger one.
  // The difference of 5 is the presence bit and the four level bits of timeslot 3.
  EXPECT_EQ(q.bit_shift[3], q.bit_shift[2] - 5);
  for (int ts = 4; ts < 8; ++ts) EXPECT_EQ(q.bit_shift[ts], none);
  // Eight timeslots fit the field: 8 presence bits and 32 level bits.
  for (auto& a : s_l1s_Gprs.dl_ts_alloc) a = 1;
  l1s16_11InitQualityReport();
  EXPECT_EQ(s_l1s_Gprs.quality_rep.i_word_length, 40);
  EXPECT_EQ(s_l1s_Gprs.quality_rep.bit_shift[7], 0);
}

TEST_F(QualityReport, ReportBitsInThePacketDownlinkAckNack) {
  t_PACCH_NB b = Pdan();
  const std::uint8_t before = b.data[b.byte_offset];
  l1s16_12FormatQualityReport(L1S_QREP_DL_ACK, &b);
  // Bits before the position are kept.
  const std::uint8_t keep = static_cast<std::uint8_t>(0xFF00 >> b.bit_offset);
  EXPECT_EQ(b.data[b.byte_offset] & keep, before & keep);
  // The 32 bits read back: C_VALUE 60, RXQUAL 0, SIGN_VAR 10, 0 0 1 0101 1 1000 0 0 0 0, final 0.
  std::uint64_t got = 0;
  const std::uint32_t start = 8u * b.byte_offset + b.bit_offset;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint32_t p = start + i;
    got = (got << 1) | ((b.data[p / 8] >> (7 - p % 8)) & 1u);
  }
  // Fields are placed from the top of the 32 bits: 6 + 3 + 6 + 16 + 1. Each shift is the number of
  // bits that follow the field, for example 23 + 3 = 26 for C_VALUE.
  const std::uint64_t want = (60ull << 26) | (0ull << 23) | (10ull << 17) | (0b0010101110000000ull << 1);
  EXPECT_EQ(got, want);
  EXPECT_EQ(s_l1s_Gprs.rxqual, 0);
  // The report uses up the collected RXQUAL samples, so the next one averages new samples only.
  EXPECT_EQ(s_l1s_Gprs.nr_rxqual, 0);
}

TEST_F(QualityReport, TsharkReadsTheReportFields) {
  // Without tshark on the host the test passes without checking anything.
  if (!tshark::present()) return;
  t_PACCH_NB b = Pdan();
  l1s16_12FormatQualityReport(L1S_QREP_DL_ACK, &b);
  // Rest of the block: the spare padding of GSM 04.60 after the report's final 0.
  const std::uint32_t end = 8u * b.byte_offset + b.bit_offset + 32;
  // The report ends at bit 124, so filling starts at byte 16. Rounding up protects byte 15, whose
  // upper half still holds report bits.
  for (std::uint32_t byte = (end + 7) / 8; byte < sizeof b.data; ++byte) b.data[byte] = 0x2B;
  const std::vector<std::uint8_t> pdu(b.data, b.data + sizeof b.data);
  const std::string t = tshark::dissect(pdu, "gsm_rlcmac_ul");
  // Returns all values found under the name, so comparing with a one-element vector also checks
  // that the field occurs exactly once.
  auto field = [&t](const std::string& name) { return tshark::field_values(t, name); };
  EXPECT_NE(t.find("PACKET_DOWNLINK_ACK_NACK"), std::string::npos) << t;
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_EQ(field("DL TFI"), (std::vector<std::uint64_t>{7})) << t;
  EXPECT_EQ(field("C_VALUE"), (std::vector<std::uint64_t>{60})) << t;
  EXPECT_EQ(field("RXQUAL"), (std::vector<std::uint64_t>{0})) << t;
  EXPECT_EQ(field("SIGN_VAR"), (std::vector<std::uint64_t>{10})) << t;
  for (int ts = 0; ts < 8; ++ts) {
    const std::string slot = "Slot[" + std::to_string(ts) + "].I_LEVEL_TN";
    const bool present = ts == 2 || ts == 3;
    EXPECT_EQ(field(slot + " Exist"), (std::vector<std::uint64_t>{present ? 1u : 0u})) << slot;
    if (present) {
      EXPECT_EQ(field(slot), (std::vector<std::uint64_t>{ts == 2 ? 5u : 8u})) << t;
    }
  }
  // The report's final 0: no release-99 additions.
  EXPECT_EQ(field("Exist_AdditionsR99"), (std::vector<std::uint64_t>{0})) << t;
}

TEST_F(QualityReport, NoILevelBeforeTheInterferenceFilterSettled) {
  s_l1s_Gprs.int_meas.intf[0].iteration_index = 3;
  t_PACCH_NB b = Pdan();
  l1s16_12FormatQualityReport(L1S_QREP_DL_ACK, &b);
  std::uint32_t got = 0;
  // Skips C_VALUE, RXQUAL and SIGN_VAR (6 + 3 + 6 bits) to reach the first presence bit.
  const std::uint32_t start = 8u * b.byte_offset + b.bit_offset + 15;
  for (std::uint32_t i = 0; i < 9; ++i) {
    const std::uint32_t p = start + i;
    got = (got << 1) | ((b.data[p / 8] >> (7 - p % 8)) & 1u);
  }
  EXPECT_EQ(got, 0u) << "eight absent timeslots and the final 0";
}

TEST_F(QualityReport, NoPositionLeavesTheBlockAlone) {
  t_PACCH_NB b{};
  // The offsets are zero, meaning no place for a report. The pattern has both ones and zeros in
  // each byte, so a stray write of all zeros or all ones would show.
  std::memset(b.data, 0x55, sizeof b.data);
  l1s16_12FormatQualityReport(L1S_QREP_DL_ACK, &b);
  for (std::uint8_t v : b.data) EXPECT_EQ(v, 0x55);
}

TEST_F(QualityReport, StoredReportIsSentAgainUnchanged) {
  t_PACCH_NB first = Pdan();
  first.type = 1;
  first.sign_var_insert = 1;
  l1s16_12FormatQualityReport(L1S_QREP_STORED, &first);
  EXPECT_EQ(s_l1s_Gprs.quality_rep.q_bits, 13 + 16 + 1);
  // Other values now; the kind-5 request on a block of type 2 repeats the stored report.
  s_l1s_Gprs.c_algo.cn = 200;
  t_PACCH_NB again = Pdan();
  l1s16_12FormatQualityReport(L1S_QREP_STORED, &again);
  EXPECT_EQ(std::memcmp(first.data, again.data, sizeof first.data), 0);
}

// ---- Timing offset and PTCCH ------------------------------------------------------------------------
TEST_F(GprsFilters, TimeOffsetStepsAtTwiceTheCount) {
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  s_l1s_Gprs.dl_ts_alloc[0] = 1;
  struct Case {
    // With a count of 4 the threshold is 2 x 4 = 8: a sum of 8 or -8 moves the timing by one step,
    // while 7 or -7 leaves it alone.
    std::int16_t sum;
    std::int8_t corr;
  } cases[] = {{8, 1}, {7, 0}, {-8, -1}, {-7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    // Starts each case afresh, so a correction made for one sum cannot influence the next.
    l1s16_15InitToi(10);
    s_l1s_Gprs.toi_ms_count[0] = 4;
    s_l1s_Gprs.toi_ms_sum[0] = c.sum;
    l1s16_16ToiHandling();
    EXPECT_EQ(s_l1s_ToiTrace.ToiCorrection, c.corr);
    // The count is cleared even when no correction was made, so each decision rests on its own set
    // of measurements.
    EXPECT_EQ(s_l1s_Gprs.toi_ms_count[0], 0);
  }
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(GprsFilters, TimeOffsetChoosesTheGroupedHypothesis) {
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  l1s16_15InitToi(10);
  // Timeslots 1 and 2 allocated and received at the same offset: grouped spacing (0, 4, 4, ...).
  s_l1s_Gprs.dl_ts_alloc[1] = s_l1s_Gprs.dl_ts_alloc[2] = 1;
  s_l1s_Gl.first_slot = 1;
  s_l1s_Gprs.toi_ms_count[1] = s_l1s_Gprs.toi_ms_count[2] = 2;
  s_l1s_Gprs.toi_ms_sum[1] = s_l1s_Gprs.toi_ms_sum[2] = 0;
  l1s16_16ToiHandling();
  EXPECT_EQ(s_l1s_Gprs.toi_ms_mode, 2);
  EXPECT_EQ(s_l1s_ToiTrace.ToiCorrection, 0);
}

TEST_F(GprsFilters, TimeOffsetInitialisationOutsideTransferIsADefence) {
  // SetUp leaves layer 1 in packet idle, which this call answers with a blocking error.
  l1s16_15InitToi(10);
  EXPECT_TRUE(probe_.Blocking(0x13100F00));
}

TEST_F(GprsFilters, PtcchBlockAndBurstStartFromTheTimingAdvanceIndex) {
  s_l1s_Gprs.tbf_mode = {1, 0};  // downlink TBF, uplink in use
  // The block is 4 x (tai / 4 + 1) modulo 16: 5 gives 8, 12 gives 0. ta_ts is ts minus first, and
  // 255 when the slot lies before the first one or no index is given. The start is (ta_ts + 3) x
  // 625 quarter bits modulo the 5000 of a frame: slot 2 gives 3125, slot 5 wraps to 0.
  struct Case {
    std::uint8_t tai, ts, first;
    std::uint8_t block, ta_ts;
    std::uint16_t start;
  } cases[] = {{5, 2, 0, 8, 2, 3125}, {12, 1, 1, 0, 0, 1875},     {0, 4, 0, 4, 4, 4375},
               {3, 5, 0, 4, 5, 0},    {255, 255, 0, 255, 255, 0}, {6, 1, 3, 8, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.tai});
    s_l1s_Gprs.packet_ta.ul_ta_index = c.tai;
    s_l1s_Gprs.packet_ta.ul_ta_tn = c.ts;
    s_l1s_Gl.first_slot = c.first;
    l1s16_8UpdateTaParameters();
    EXPECT_EQ(s_l1s_Gprs.dl_ptcch_blk, c.block);
    EXPECT_EQ(s_l1s_Gprs.ta_ts, c.ta_ts);
    EXPECT_EQ(s_l1s_Gprs.ptcch_start_qb, c.start);
    EXPECT_EQ(s_l1s_Gprs.ptcch_burst_number, 255);
  }
  // Without a downlink TBF the downlink's index is used.
  s_l1s_Gprs.tbf_mode = {0, 1};
  s_l1s_Gprs.packet_ta.dl_ta_index = 9;
  s_l1s_Gprs.packet_ta.dl_ta_tn = 0;
  s_l1s_Gl.first_slot = 0;
  l1s16_8UpdateTaParameters();
  EXPECT_EQ(s_l1s_Gprs.dl_ptcch_blk, 12);
}

TEST_F(GprsFilters, TimingAdvanceValues) {
  l1s16_21TaHandling(40);
  EXPECT_EQ(s_l1s_Gprs.current_ta, 40);
  l1s16_21TaHandling(127);
  EXPECT_EQ(s_l1s_Gprs.current_ta, 40) << "127 changes nothing";
  // The timing advance ends at 63, so 100 is limited to it, unlike 127, which is ignored.
  l1s16_21TaHandling(100);
  EXPECT_EQ(s_l1s_Gprs.current_ta, 63);
  // 255 passes through without the limit, so code reading current_ta must be ready for a value
  // outside 0 to 63.
  l1s16_21TaHandling(255);
  EXPECT_EQ(s_l1s_Gprs.current_ta, 255);
}

// ---- Interference filter -----------------------------------------------------------------------------
TEST_F(GprsFilters, GammaFilterKeepsTheSmallerOfAPairAndAveragesOverN) {
  // The parameter is an exponent in halves: N = 2^(4 / 2) = 4, and 6 would give 8.
  l1s16_35Update_N_AVG_I(4);  // N = 4, forgetting 1/4
  EXPECT_EQ(s_l1s_Gprs.int_meas.n_avg_i, 4u);
  EXPECT_EQ(s_l1s_Gprs.int_meas.inv_forgetting_factor, 8u);
  s_l1s_Gprs.int_meas.TS_Inter = 1;
  t_interf_info& r = s_l1s_Gprs.int_meas.intf[1];
  r.iteration_index = 1;
  // Feeds two readings with the flag at 1 for the first and 0 for the second. The filter steps
  // once per pair, so the iteration index counts pairs and not readings.
  auto pair = [&](std::int16_t a, std::int16_t b) {
    r.first_meas_done = 1;
    l1s16_5AddPowerLevelForGammaFilter(a, 0, 1);
    r.first_meas_done = 0;
    l1s16_5AddPowerLevelForGammaFilter(b, 0, 1);
  };
  pair(-100, -120);  // 100 and 120 above -220: the smaller, 100, starts the filter
  EXPECT_EQ(r.gamma[0], 100u);
  EXPECT_EQ(r.iteration_index, 2);
  pair(-80, -80);  // 140: step 1/2
  EXPECT_EQ(r.gamma[0], 120u);
  pair(-80, -80);  // step 1/3
  // Truncated, unlike the C filter: 200,000 / 3 is 66,666, giving 1,266,666.
  EXPECT_EQ(r.g_CH[0], 1200000u + 200000u / 3);
  pair(-80, -80);  // settled at 4: 1/4 of the difference
  const std::uint32_t g = 1200000u + 200000u / 3;
  EXPECT_EQ(r.g_CH[0], g + (1400000u - g) / 4);
  // The index stops at N, which keeps the step at 1/4 from here on.
  EXPECT_EQ(r.iteration_index, 4);
}

// ---- Mobile allocations and hopping ------------------------------------------------------------------
class GprsHopping : public GprsFilters {
 protected:
  void SetUp() override {
    GprsFilters::SetUp();
    InitKernelPoolsForTest();
  }
  // An allocation whose ARFCNs are 0 .. n-1, so the frequency is the MAI itself.
  static void Install(std::uint8_t index, std::uint8_t mode, std::uint16_t n) {
    // The list carries its length in element 0. It is gone when this function returns, so what
    // tests later read through ma_list has to be layer 1's own copy.
    std::vector<std::uint16_t> list(1 + n);
    list[0] = n;
    for (std::uint16_t i = 0; i < n; ++i) list[1 + i] = i;
    l1s16_18HoppingInit(index, mode, list.data());
  }
  static void SetFn(std::uint32_t fn) {
    l1_rig::set_frame_number(fn);
    // The hopping calculation takes no frame number but reads the counters derived from it, so
    // they must be refreshed after each change of fn.
    l1s6_14SetT123();
  }
};

TEST_F(GprsHopping, HoppingFrequencyMatchesGsm0502) {
  // Pairs on both sides of the wraps at 51, 1326 and 42432 frames, and 2715647, the last frame of
  // the hyperframe.
  const std::uint32_t fns[] = {0, 1, 50, 51, 1325, 1326, 42431, 42432, 1000003, 2715647};
  for (std::uint16_t n : {1, 2, 3, 7, 16, 17, 64}) {
    Install(33, 1, n);
    const t_ma_list* ma = s_l1s_Gprs.ma_list[33];
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(ma->nb_freq, n);
    // HSN 0 selects cyclic hopping, which follows a different rule from the pseudo-random
    // sequences of the other values.
    for (std::uint8_t hsn : {0, 1, 45, 63}) {
      for (std::uint8_t maio = 0; maio < n; maio = static_cast<std::uint8_t>(maio + 3)) {
        for (std::uint32_t fn : fns) {
          SetFn(fn);
          gsm_time t{};
          gsm_fn2gsmtime(&t, fn);
          // Without a frequency list libosmocom returns the MAI, which Install() makes equal to
          // the ARFCN, so the results compare directly.
          const std::uint16_t want = gsm0502_hop_seq_gen(&t, hsn, maio, n, nullptr);
          ASSERT_EQ(l1s66_19CalcArfcn(ma, maio, hsn), want) << "n " << n << " hsn " << int{hsn} << " fn " << fn;
        }
      }
    }
  }
}

TEST_F(GprsHopping, NextFrameFrequencyAndTheFrameRestored) {
  Install(34, 2, 5);
  const t_ma_list* ma = s_l1s_Gprs.ma_list[34];
  for (std::uint32_t fn : {100u, 2715647u}) {
    SetFn(fn);
    const std::uint16_t next = l1s16_29CalcArfcnNextFrame(ma, 2, 17);
    // The function looks one frame ahead, yet the current frame number has to read the same
    // afterwards, since other code depends on it.
    EXPECT_EQ(s_l1s_Gl.fn, static_cast<std::int32_t>(fn));
    // From the last frame, 2715647, the next one is 0.
    const std::uint32_t n1 = (fn + 1) % 2715648;
    gsm_time t{};
    gsm_fn2gsmtime(&t, n1);
    EXPECT_EQ(next, gsm0502_hop_seq_gen(&t, 17, 2, 5, nullptr)) << fn;
  }
}

TEST_F(GprsHopping, SameAllocationKeepsItsBlockUnlessAlwaysReinstalled) {
  Install(5, 0, 4);
  const t_ma_list* first = s_l1s_Gprs.ma_list[5];
  // The mask covers the bits needed to write the number of frequencies: 4 needs three bits, giving
  // 7, and 3 needs two, giving 3.
  EXPECT_EQ(first->twoNbinLessOne, 7);
  Install(5, 1, 4);
  // The same frequencies again keep the same block, so pointers to the list stay valid; the
  // different list below does replace the contents.
  EXPECT_EQ(s_l1s_Gprs.ma_list[5], first);
  Install(5, 0, 3);
  ASSERT_NE(s_l1s_Gprs.ma_list[5], nullptr);
  EXPECT_EQ(s_l1s_Gprs.ma_list[5]->nb_freq, 3);
  EXPECT_EQ(s_l1s_Gprs.ma_list[5]->twoNbinLessOne, 3);
  // No allocation on the packet channel: no frequency.
  EXPECT_EQ(l1s8_20GprsTxFreq(), 0xFFFF);
  Install(33, 1, 1);
  // Allocation 33 is the one read here. Its single frequency is ARFCN 0, a valid result that
  // differs from the 0xFFFF for no allocation.
  EXPECT_EQ(l1s8_20GprsTxFreq(), 0);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(GprsHopping, InterferenceOrdersTakeFreeAllocationsAndNeverThePbcchList) {
  Install(32, 2, 3);  // the PBCCH's allocation
  const t_ma_list* pbcch = s_l1s_Gprs.ma_list[32];
  t_pack_int_meas_req r{};
  r.mode = 2;
  r.n_avg_i = 4;
  // 254 asks for any free allocation; the search hands out 16 first and ends at 31, so it cannot
  // reach the PBCCH's list at 32.
  r.int_meas_index = 254;
  r.freq_alloc.nb_freq = 2;
  r.freq_alloc.ma[0] = 40;
  r.freq_alloc.ma[1] = 50;
  r.freq_alloc.maio = 1;
  ASSERT_TRUE(l1s16_3HandleIntMeasReq(&r));
  EXPECT_EQ(s_l1s_Gprs.int_meas.nr_of_ncell_int, 1);
  // Neighbour carriers begin at record 3, the first three records being used for other
  // measurements.
  EXPECT_EQ(s_l1s_Gprs.int_meas.intf[3].int_meas_idx, 16);
  EXPECT_EQ(s_l1s_Gprs.int_meas.intf[3].maio, 1);
  EXPECT_EQ(s_l1s_Gprs.int_meas.n_avg_i, 4u);
  ASSERT_NE(s_l1s_Gprs.ma_list[16], nullptr);
  EXPECT_EQ(s_l1s_Gprs.ma_list[16]->arfcn[1], 50);
  // Added carriers fill 17 to 31; then an order for any free allocation is refused.
  r.mode = 1;
  for (int k = 17; k <= 31; ++k) ASSERT_TRUE(l1s16_3HandleIntMeasReq(&r)) << k;
  EXPECT_EQ(s_l1s_Gprs.int_meas.nr_of_ncell_int, 16);
  EXPECT_FALSE(l1s16_3HandleIntMeasReq(&r));
  EXPECT_EQ(din3ErrorCode, 0x13100302u) << "reported, not blocking";
  EXPECT_EQ(s_l1s_Gprs.ma_list[32], pbcch) << "the PBCCH's list is untouched";
  // A refused order must leave the count alone, or the carrier selection would step to a record
  // that was never filled.
  EXPECT_EQ(s_l1s_Gprs.int_meas.nr_of_ncell_int, 16);
  // A named allocation already in use, or beyond the list, is an inconsistency of the order.
  r.int_meas_index = 20;
  EXPECT_FALSE(l1s16_3HandleIntMeasReq(&r));
  EXPECT_TRUE(probe_.Blocking(0x13100300));
  r.int_meas_index = 40;
  EXPECT_FALSE(l1s16_3HandleIntMeasReq(&r));
  EXPECT_TRUE(probe_.Blocking(0x13100301));
  // A new set forgets the neighbours and their allocations; mode 0 sets the constants only.
  r.mode = 0;
  r.n_avg_i = 6;
  ASSERT_TRUE(l1s16_3HandleIntMeasReq(&r));
  EXPECT_EQ(s_l1s_Gprs.int_meas.nr_of_ncell_int, 0);
  EXPECT_EQ(s_l1s_Gprs.ma_list[16], nullptr);
  EXPECT_EQ(s_l1s_Gprs.ma_list[32], pbcch);
  EXPECT_EQ(s_l1s_Gprs.int_meas.n_avg_i, 8u);
  (void)probe_.Reported();
}

TEST_F(GprsFilters, NextInterferenceCarrierInPacketIdle) {
  struct Case {
    // A round over the usable indices: 1 needs nc_mode, 2 needs an extended ARFCN, and 3 up to 2 +
    // neighbours need int_mode 0. After the last it wraps, so 4 with two neighbours goes to 1, or
    // to 2 without nc_mode, or to 3 with neither.
    std::uint8_t from, neighbours, int_mode;
    bool nc, ext;
    std::uint8_t next;
  } cases[] = {
      {1, 0, 0, true, true, 2}, {1, 0, 0, true, false, 1}, {1, 2, 0, true, false, 3},  {1, 2, 1, true, false, 1},
      {2, 0, 0, true, true, 1}, {2, 0, 0, false, true, 2}, {2, 2, 0, false, true, 3},  {3, 2, 0, true, false, 4},
      {4, 2, 0, true, true, 1}, {4, 2, 0, false, true, 2}, {4, 2, 0, false, false, 3}, {3, 2, 1, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.from} << " " << int{c.neighbours} << " " << c.nc << c.ext);
    s_l1s_Gprs.int_meas.idle_index = c.from;
    s_l1s_Gprs.int_meas.nr_of_ncell_int = c.neighbours;
    s_l1s_Gprs.int_meas.int_mode = c.int_mode;
    s_l1s_Gprs.nc_mode = c.nc ? 1 : 0;
    s_l1s_Gprs.ext_int_arfcn = c.ext ? 77 : 0xFFFF;
    l1s16_40SelectNextInterfCarrier();
    EXPECT_EQ(s_l1s_Gprs.int_meas.idle_index, c.next);
  }
}

TEST_F(GprsFilters, InterferenceStopsWhenNothingIsLeftToMeasure) {
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  s_l1s_Lo.pack_idle_52.Sleep[7] = 13;
  s_l1s_Gprs.ext_int_arfcn = 0xFFFF;
  s_l1s_Gprs.int_meas.idle_index = 2;
  // Queues a result that is still outstanding. Stopping marks it as ignored and leaves it in its
  // place, since the result may still arrive.
  l1s56_16ExpectOnQueue(178, 0, 0);
  l1s16_39CheckStopInterfIdle52(2);
  EXPECT_EQ(s_l1s_Gl.ret[0], 178 + L1S_EXPECT_IGNORED) << "the pending result of the extended carrier";
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[7], L1S_NEVER);
  EXPECT_EQ(s_l1s_Gprs.int_meas.idle_index, 1);
  // With a neighbour carrier left the next one is taken and starts a fresh pair.
  s_l1s_Lo.pack_idle_52.Sleep[7] = 13;
  s_l1s_Gprs.int_meas.nr_of_ncell_int = 1;
  s_l1s_Gprs.int_meas.idle_index = 2;
  // A leftover of a half-finished pair. It must be cleared, or the next reading would be combined
  // with an old one.
  s_l1s_Gprs.int_meas.intf[3].first_meas_done = 1;
  l1s16_39CheckStopInterfIdle52(2);
  EXPECT_EQ(s_l1s_Gprs.int_meas.idle_index, 3);
  EXPECT_EQ(s_l1s_Gprs.int_meas.intf[3].first_meas_done, 0);
  // The wake-up stays as it was because there is still a carrier to measure.
  EXPECT_EQ(s_l1s_Lo.pack_idle_52.Sleep[7], 13);
}
}  // namespace
