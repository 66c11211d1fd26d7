// Test-tool commands of the DSP driver: the slot walk of a frame's radio
// programming, packet frame set-up, transmit data, the fixed-data burst, power
// pairs, audio loop, audio time slot, tones, register writes and reads, the
// version read, the fatal-report request, and every input from the PC the
// driver refuses (non-blocking, nothing written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din3def.h"
#include "dsp.h"
#include "error_probe.h"
#include "hw.h"
#include "din1exce.h"
#include "kernel_harness.h"
#include "l1a.h"
#include "l1s.h"
#include "pa.h"
#include "hw_dspjob.h"

namespace {

using Words = std::vector<std::uint16_t>;

// One announcement of an expected result, copied out of the driver's structure so that whole
// entries can be compared with ==.
struct Expect {
  std::uint16_t proc;
  std::uint8_t queue;
  std::uint16_t code;
  bool operator==(const Expect&) const = default;
};
std::vector<Expect> g_expect;
void expect_hook(t_dsp_TatL1SExpect e) { g_expect.push_back({e.ProcId, e.QueueType, e.Expected_Code}); }
std::vector<std::pair<std::uint8_t, std::uint32_t>> g_reports;
void record_report(std::uint8_t t, std::uint32_t c) { g_reports.emplace_back(t, c); }
void ignore_results(std::uint8_t) {}

// Runs each command against a started DSP and looks at what the driver left in its two output
// buffers before any flush, while the hooks collect announcements and error reports in the global
// lists. The tests compare complete records, so counter, job identifier and transmit history all
// start from fixed values.
class DspTat : public ::testing::Test {
 protected:
  void SetUp() override {
    kh::init({});  // kernel objects: the melody driver's tone hook starts a timer
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = ignore_results;
    DSP7_0InitAll(0);
    // A fatal failure in SetUp skips the test body, so no command runs on a DSP that did not
    // start.
    ASSERT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
    // Set after the start-up exchange, so the record numbering does not depend on how many numbers
    // start-up used. The first numbered record then carries 0x13A7, which is k(1).
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_JobId = 0x11A7;
    v_dsp_tatrandom = 0;
    v_dsp_LastTxMode = 0;
    v_dsp_TxRamping = false;
    v_dsp_GprsTxRamping = 0;
    v_dsp_ToneCounter = 0;
    g_expect.clear();
    g_reports.clear();
    p_dsp_McTatExpect = expect_hook;
    p_din3_ReportHook = record_report;
    // The marks come last: whatever start-up wrote lies before them and is not taken for a test's
    // output.
    mark_ = p_dsp_TxBuffPtr;
    sci_ = p_dsp_SciBuffPtr;
    prog_ = t_dsp_TatRadioProgramming{};
  }
  // The hooks are global pointers and would otherwise stay installed for tests outside this
  // fixture.
  void TearDown() override {
    p_dsp_McTatExpect = nullptr;
    p_din3_ReportHook = nullptr;
    v_dsp_ToneCounter = 0;
  }
  // Cuts a stretch of buffer into records. The low byte of a record's first word is its length in
  // words, that word included: 0x3104 takes four words and the next record starts right behind. A
  // length of zero ends the cut, since the pointer would never move on.
  static std::vector<Words> split(const std::uint16_t* p, const std::uint16_t* end) {
    std::vector<Words> out;
    while (p < end) {
      const std::size_t n = *p & 0xFF;
      if (n == 0) break;
      out.emplace_back(p, p + n);
      p += n;
    }
    return out;
  }
  // Returns what was written since the last call and moves the mark, so a second call straight
  // after gives an empty list; some tests call it just to discard output. Mark and write pointer
  // must lie in the same buffer, so no flush may move the pointer in between.
  std::vector<Words> records() {
    auto out = split(mark_, p_dsp_TxBuffPtr);
    mark_ = p_dsp_TxBuffPtr;
    return out;
  }
  // The same for the serial buffer, which has its own mark: register accesses show up here and not
  // in records().
  std::vector<Words> serial() {
    auto out = split(sci_, p_dsp_SciBuffPtr);
    sci_ = p_dsp_SciBuffPtr;
    return out;
  }
  // Sets only the type and the return identifier. The parameters in the union keep their values,
  // so a second call for the same slot adds to the first, and slots stay filled until prog_ is
  // assigned afresh.
  t_dsp_TatTypeRadioResource& slot(unsigned i, std::uint16_t type, std::uint16_t return_id = 0) {
    t_dsp_TatTypeRadioResource& s = prog_.a_dsp_TatTypeRadioResource[i];
    s.type_resource = type;
    s.return_id = return_id;
    return s;
  }
  // Header word of the n-th numbered record after SetUp: the high byte counts up from 0x12 and the
  // low byte is that of the job identifier, so k(1) is 0x13A7 and k(4) is 0x16A7.
  static std::uint16_t k(unsigned n, std::uint16_t low = 0xA7) {
    return static_cast<std::uint16_t>((0x1200 + 0x100 * n) | low);
  }
  t_dsp_TatRadioProgramming prog_{};
  std::uint16_t* mark_ = nullptr;
  std::uint16_t* sci_ = nullptr;
  ErrorProbe probe_;
};

TEST_F(DspTat, AnEmptyFrameProgramsNothingAndAPacketFrameOnlyItsAllocation) {
  DSP8_11TATRadioResource(&prog_);
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(g_expect.empty());
  prog_.GPRSMode = true;
  DSP8_11TATRadioResource(&prog_);
  // The allocation record carries the job identifier itself, the second one the next counter
  // value. That this is k(1) also shows that the empty frame before used up no number.
  const std::vector<Words> want = {{0x3104, 0x11A7, 0x801C, 0x0000}, {0x3103, k(1), 0x8014}};
  EXPECT_EQ(records(), want);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 0);
  EXPECT_EQ(v_dsp_NewGprsFrame, 0);
  EXPECT_TRUE(g_reports.empty());
}

// Slot 0 holds a complete measurement throughout, so its absence from the output comes from the
// start or stop flag and not from an empty frame.
TEST_F(DspTat, PacketStartAndStopFramesRunNoSlot) {
  slot(0, 2, 0x0010).u.power.Freq = 62;
  slot(0, 2, 0x0010).u.power.FreqBand = 2;
  for (bool start : {true, false}) {
    SCOPED_TRACE(start);
    prog_.StartGPRSMode = start;
    prog_.StopGPRSMode = !start;
    DSP8_11TATRadioResource(&prog_);
    EXPECT_TRUE(g_expect.empty());
    for (const Words& r : records()) EXPECT_NE(r[0], 0x1119) << "no measurement";
  }
}

TEST_F(DspTat, SlotWalkTable) {
  // Interference on slots 2..5, a power measurement on 6 after it.
  for (unsigned s = 2; s <= 5; ++s) slot(s, 9, 0x0AB0).u.interf.Freq = 62;
  // Slot 2 gets a return identifier with its low bits set, to show that they are replaced and not
  // merely combined: 7 | 2 would stay 7, while the expected code ends in 2.
  slot(2, 9, 0x0AB7).u.interf.FreqBand = 2;
  auto& p6 = slot(6, 2, 0x0123);
  p6.u.power.Freq = 70;
  p6.u.power.FreqBand = 2;
  DSP8_11TATRadioResource(&prog_);
  // Six slots are not six results: the four interference slots in a row are announced once,
  // through the first of them, and the power measurement separately.
  ASSERT_EQ(g_expect.size(), 2u);
  // 0x4AB2: the run length 4 in the top nibble, the first slot's return identifier in the middle,
  // the slot number 2 at the bottom.
  EXPECT_EQ(g_expect[0].code, 2 | 0x0AB0 | 0x4000);
  EXPECT_EQ(prog_.a_dsp_TatTypeRadioResource[2].u.interf.TS_Inter, 4);
  // The driver writes the process back into the slot, and the announcement must name the same one,
  // or the result could not be matched to it.
  EXPECT_EQ(g_expect[0].proc, prog_.a_dsp_TatTypeRadioResource[2].u.interf.ProcId);
  EXPECT_EQ(g_expect[1].code, 0x0123);
  EXPECT_EQ(g_expect[1].proc, p6.u.power.ProcId);
  // A run that reaches slot 7 ends the walk.
  prog_ = t_dsp_TatRadioProgramming{};
  g_expect.clear();
  slot(6, 9, 0x0050);
  slot(7, 9, 0x0060);
  DSP8_11TATRadioResource(&prog_);
  ASSERT_EQ(g_expect.size(), 1u);
  // 0x2056: two slots starting at slot 6, with the identifier of slot 6; the 0x0060 of slot 7 is
  // not used.
  EXPECT_EQ(g_expect[0].code, 6 | 0x0050 | 0x2000);
  records();
}

TEST_F(DspTat, SingleReceiveAnnouncesItsJob) {
  auto& s = slot(1, 4, 0x0777);
  s.u.rx.Freq = 62;
  s.u.rx.FreqBand = 2;
  s.u.rx.Tsc = 5;
  s.u.rx.Start = 625;
  DSP8_11TATRadioResource(&prog_);
  ASSERT_EQ(g_expect.size(), 1u);
  // Unlike an interference run, a single receive passes its return identifier on unchanged.
  EXPECT_EQ(g_expect[0], (Expect{s.u.rx.ProcId, static_cast<std::uint8_t>(s.u.rx.QueueType), 0x0777}));
  // The slot began zeroed, so this rules out a match between two values that nobody set.
  EXPECT_NE(s.u.rx.ProcId, 0);
  EXPECT_FALSE(records().empty());
}

TEST_F(DspTat, PacketReceiveAndTransmitSlotsGiveTheirAllocation) {
  prog_.GPRSMode = true;
  slot(0, 5, 0x0100);
  slot(1, 5, 0x0110);
  slot(3, 6, 0).u.tx.Type_data = 0;
  DSP8_11TATRadioResource(&prog_);
  // Receive slots 0 and 1 are bits 0 and 1 of the high byte, giving 0x03; the transmit slot is the
  // low byte, where slot 3 is bit 0. The same word goes out in the allocation record checked
  // below.
  EXPECT_EQ(v_dsp_tat_Rx_TX_alloc, 0x0301);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 2);
  EXPECT_EQ(a_dsp_RxAlloc[0], 0x0001);
  EXPECT_EQ(a_dsp_RxAlloc[1], 0x0002);
  EXPECT_EQ(v_dsp_TxAlloc, 0x0001);
  const auto r = records();
  ASSERT_GE(r.size(), 1u);
  EXPECT_EQ(r[0], (Words{0x3104, 0x11A7, 0x801C, 0x0301}));
  // One packet receive job announces both multislot slots with queue 0.
  ASSERT_EQ(g_expect.size(), 2u);
  EXPECT_EQ(g_expect[0].code, 0x0100);
  EXPECT_EQ(g_expect[1].code, 0x0110);
  EXPECT_EQ(g_expect[0].queue, 0);
  // The packet receive job (one record per received timeslot behind it) and the packet transmit job.
  EXPECT_EQ(g_expect[0].proc, HW_DSPJOB_PACKET_RESULT);
  std::vector<std::uint16_t> heads;
  for (const Words& w : r) heads.push_back(w[0]);
  // Counting heads leaves the order of the records open: one packet receive record, two timeslot
  // records for the two slots, one transmit record.
  EXPECT_EQ(std::count(heads.begin(), heads.end(), 0x1112), 1);
  EXPECT_EQ(std::count(heads.begin(), heads.end(), 0x010B), 2);
  EXPECT_EQ(std::count(heads.begin(), heads.end(), 0x1119), 1);
  EXPECT_TRUE(g_reports.empty());
}

// Neither the receive in slot 0 nor the measurement in slot 3 is announced. Slot 7 still is, so
// its identifier 0x0700 has to be the single entry.
TEST_F(DspTat, PacketSingleReceiveWithoutAMultislotSlotEndsTheWalkAtSlotSeven) {
  prog_.GPRSMode = true;
  slot(0, 4, 0x0100);
  slot(3, 2, 0x0300).u.power.Freq = 62;
  slot(7, 2, 0x0700).u.power.Freq = 62;
  DSP8_11TATRadioResource(&prog_);
  ASSERT_EQ(g_expect.size(), 1u);
  EXPECT_EQ(g_expect[0].code, 0x0700);
  records();
}

TEST_F(DspTat, TransmitDataOffsetsAndWords) {
  struct Row {
    bool gprs, nb;
    std::uint8_t type, pos;
    std::uint16_t a, o;
    Words d;
  };
  // The offset is 32 for each position after the first, plus 16 for a normal burst: position 2
  // gives 48, or 32 for an access burst. A normal burst has 114 data bits, seven words and two
  // bits, so its last word is the pattern cut to two bits: 0xAAAA becomes 0x0002. An access burst
  // has 36, so its third word keeps four bits: 0xAAAA becomes 0x000A and 0x9012 becomes 0x0002.
  // Its eighth word is 0x0020 and not data.
  const Row rows[] = {
      {false, true, 0, 1, 0xB579, 16, {0, 0, 0, 0, 0, 0, 0, 0}},
      {false, true, 1, 2, 0xB579, 48, {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0x0002}},
      {true, true, 2, 1, 0xA631, 16, {0x1234, 0x5678, 0x9012, 0x3456, 0x7890, 0x1234, 0x5678, 0x0002}},
      {true, false, 0, 1, 0xA631, 0, {0, 0, 0, 0, 0, 0, 0, 0x0020}},
      {true, false, 1, 2, 0xA631, 32, {0xAAAA, 0xAAAA, 0x000A, 0, 0, 0, 0, 0x0020}},
      {true, false, 2, 2, 0xA631, 32, {0x1234, 0x5678, 0x0002, 0, 0, 0, 0, 0x0020}},
  };
  for (const Row& row : rows) {
    // Names the row in one number: 112 is a packet frame, normal burst, type 2.
    SCOPED_TRACE(static_cast<int>(row.type) + 10 * row.nb + 100 * row.gprs);
    const t_dsp_TatWriteDataTx w = {row.gprs, row.nb, row.type, row.pos};
    DSP8_14TATWriteDSPTxBuffer(&w);
    // 0x010E announces 14 words: these six and the eight data words. The header is the job
    // identifier, so the record takes no number from the counter.
    Words want = {0x010E, v_dsp_JobId, 0x60BC, row.a, row.o, 0x0008};
    want.insert(want.end(), row.d.begin(), row.d.end());
    EXPECT_EQ(records(), (std::vector<Words>{want}));
  }
  // An access burst outside a packet frame carries its own bits: nothing.
  const t_dsp_TatWriteDataTx ab = {false, false, 3, 1};
  DSP8_14TATWriteDSPTxBuffer(&ab);
  EXPECT_TRUE(records().empty());
}

// Type 3 builds its pattern from one byte and its complement, swapped in every other word: 0x12
// gives 0xED12, 0x12ED, 0xED12 and so on, and 255 gives 0x00FF, 0xFF00. The byte goes up by one
// after each use, so consecutive bursts differ.
TEST_F(DspTat, RandomDataUse255AndTheByteWrapsToZero) {
  v_dsp_tatrandom = 255;
  const t_dsp_TatWriteDataTx nb = {false, true, 3, 1};
  DSP8_14TATWriteDSPTxBuffer(&nb);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  // The eighth word would be 0xFF00, and its two lowest bits are 0.
  EXPECT_EQ(Words(r[0].begin() + 6, r[0].end()), (Words{0x00FF, 0xFF00, 0x00FF, 0xFF00, 0x00FF, 0xFF00, 0x00FF, 0}));
  EXPECT_EQ(v_dsp_tatrandom, 0);
  v_dsp_tatrandom = 0x12;
  const t_dsp_TatWriteDataTx ab = {true, false, 3, 1};
  DSP8_14TATWriteDSPTxBuffer(&ab);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  // The third word is 0xED12 cut to its lowest four bits, 2.
  EXPECT_EQ(Words(r[0].begin() + 6, r[0].end()), (Words{0xED12, 0x12ED, 0x0002, 0, 0, 0, 0, 0x0020}));
  EXPECT_EQ(v_dsp_tatrandom, 0x13);
  // An access burst outside packet mode takes the byte as its information bits.
  v_dsp_tatrandom = 255;
  auto& s = slot(4, 8);
  s.u.rach.Freq = 62;
  s.u.rach.FreqBand = 2;
  s.u.rach.Start = 2500;
  DSP8_11TATRadioResource(&prog_);
  EXPECT_EQ(v_dsp_tatrandom, 0);
  EXPECT_FALSE(records().empty());
}

// Runs the same burst after an access burst (last mode 3) and after a normal one (0). The first
// differs in the process word, 0x806C against 0x8060, in bit 2 of word 9 and in the ramp count
// left behind.
TEST_F(DspTat, FixedDataBurstIsBurstTwoWithItsRampAfterAnAccessBurst) {
  for (std::uint8_t last : {std::uint8_t{3}, std::uint8_t{0}}) {
    SCOPED_TRACE(last);
    v_dsp_LastTxMode = last;
    prog_ = t_dsp_TatRadioProgramming{};
    auto& s = slot(2, 7);
    s.u.tx_fill.Freq = 62;
    s.u.tx_fill.FreqBand = 2;
    s.u.tx_fill.Type_data = 1;
    DSP8_11TATRadioResource(&prog_);
    const auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0], 0x1120);
    EXPECT_EQ(r[0][1] & 0xFF, 0x07);
    EXPECT_EQ(r[0][2], last == 3 ? 0x806C : 0x8060);
    EXPECT_EQ(r[0][9], last == 3 ? 0x0024 : 0x0020);
    EXPECT_EQ(s.u.tx_fill.QueueType, 7);
    EXPECT_EQ(s.u.tx_fill.ProcId, r[0][2]);
    // The data and the ramp record repeat the header of the first one, which ties all three to one
    // job.
    EXPECT_EQ(Words(r[1].begin(), r[1].begin() + 7), (Words{0x0111, r[0][1], 0x60BC, 0, 0, 0x000B, 0x0014}));
    EXPECT_EQ(r[1][7], 0xAAAA);
    EXPECT_EQ(r[2], (Words{0x0106, r[0][1], 0x60A4, 0xF1C4, 0x0000, 0x0000}));
    EXPECT_EQ(v_dsp_NewRampSent, last == 3 ? 6 : 0);
    // The last mode is back at 0, so the access burst's influence ends with this burst.
    EXPECT_EQ(v_dsp_LastTxMode, 0);
  }
}

// Each transmit slot fills two neighbouring entries of PwrInd with its level, and TS_nb counts the
// pairs. Outside a packet frame an access burst puts the marker 8 there instead of a count.
TEST_F(DspTat, PowerPairsAndTheAccessBurstMarker) {
  auto& a = slot(5, 8);
  a.u.rach.PwrLevel = 9;
  a.u.rach.FreqBand = 4;
  slot(6, 6).u.tx.PwrLevel = 3;
  t_dsp_CtrlSetPower p{};
  DSP8_16TATGetTxParam(&prog_, &p);
  // The access burst in slot 5 decides the whole order: its level 9 comes first and its band is
  // taken, while slot 6 does not count.
  EXPECT_EQ(p.TS_nb, 8);
  EXPECT_EQ(p.PwrInd[0], 9);
  EXPECT_EQ(p.PwrInd[1], 2);
  EXPECT_EQ(p.FreqBand, 4);
  prog_.GPRSMode = true;
  DSP8_16TATGetTxParam(&prog_, &p);
  // The same programming as a packet frame: slots 5 and 6 are now two ordinary pairs, and slot 6
  // with level 3 fills entries 2 and 3.
  EXPECT_EQ(p.TS_nb, 2);
  EXPECT_EQ(p.PwrInd[2], 3);
  EXPECT_EQ(p.PwrInd[3], 3);
  // More transmit slots than the order's four pairs: the first four.
  for (unsigned s = 3; s < 8; ++s) slot(s, 6).u.tx.PwrLevel = static_cast<u8>(s);
  DSP8_16TATGetTxParam(&prog_, &p);
  EXPECT_EQ(p.TS_nb, 4);
  EXPECT_EQ(p.PwrInd[6], 6);
}

TEST_F(DspTat, AudioTimeslotTakesTwoNibbles) {
  DSP8_6AudioChangeTimeSlot(0x32, 1);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  // The low nibble 2 goes out as 1 << 2 = 0x0004 and then the high nibble 3 as 1 << 3 = 0x0008: a
  // bit per timeslot, not its number.
  EXPECT_EQ(r[0], (Words{0x0108, k(1), 0x00BC, 0xB44B, 0x0019, 0x0002, 0x0004, 0x0008}));
}

// The order of the calls matters: volume 1 sets the amplitude 0x2000 that volume 4 must then leave
// alone, while the frequency coefficients still change with the tone index.
TEST_F(DspTat, ToneVolumeFourOrMoreKeepsTheAmplitude) {
  DSP8_10TATGenerateTone(1, 3);
  EXPECT_EQ(s_dsp_tone.ampl_1, 0x2000);
  EXPECT_EQ(s_dsp_tone.cos_omega_1, 0x78EF);
  EXPECT_EQ(s_dsp_tone.sin_omega_1, 0x29F0);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][5], 1);  // one descriptor
  // The DSP is given the address of the tone descriptor and not a copy, high half first. The
  // address differs from run to run, so it is asked for here and not written as a constant.
  const std::uint32_t a = hw_dsp_bind(&s_dsp_tone, sizeof s_dsp_tone);
  EXPECT_EQ(r[1][6], static_cast<std::uint16_t>(a >> 16));
  EXPECT_EQ(r[1][7], static_cast<std::uint16_t>(a));
  // Puts the counter back so that the next call again starts with no tone counted.
  v_dsp_ToneCounter = 0;
  DSP8_10TATGenerateTone(4, 9);
  EXPECT_EQ(s_dsp_tone.ampl_1, 0x2000);
  EXPECT_EQ(s_dsp_tone.cos_omega_1, static_cast<s16>(0xA57E));
  v_dsp_ToneCounter = 0;
  // This variant takes amplitude and coefficients directly instead of looking them up by volume
  // and index.
  DSP8_24TATGenerateTone2(0x1234, {0x1111, 0x2222});
  EXPECT_EQ(s_dsp_tone.ampl_1, 0x1234);
  EXPECT_EQ(s_dsp_tone.sin_omega_1, 0x2222);
  EXPECT_EQ(s_dsp_tone.tone_lenght, 0x0400);
  records();
}

TEST_F(DspTat, AudioLoopRecordsAreTheSameEitherWay) {
  DSP8_0CtrlStartAudioLoop(true);
  const auto on = records();
  DSP8_0CtrlStartAudioLoop(false);
  const auto off = records();
  ASSERT_EQ(on.size(), 2u);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(on[0], (Words{0x4105, k(1), 0xB43F, 0x0010, 0xFFF6}));
  // k(3) and not k(2), because starting with true wrote two records and each took a number. Apart
  // from the header the two loop records agree.
  EXPECT_EQ(off[0], (Words{0x4105, k(3), 0xB43F, 0x0010, 0xFFF6}));
  EXPECT_EQ(on[1][6], 0x8000) << "only the side-tone loop mutes the receive direction";
  DSP8_1CtrlStopAudioLoop();
  EXPECT_EQ(records(), (std::vector<Words>{{0x4104, k(4), 0xB43F, 0x0004}}));
}

TEST_F(DspTat, SpeechEncoderRecords) {
  // Set to something other than 0 first, so that the zeros checked after the call are the
  // command's work.
  v_dsp_tch_control.TCH_mode = 1;
  v_dsp_tch_control.Speech_codec = 3;
  DSP8_7WorkSpeechEncoder();
  EXPECT_EQ(v_dsp_tch_control.TCH_mode, 0);
  EXPECT_EQ(v_dsp_tch_control.Speech_codec, 0);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].size(), 17u);
  EXPECT_EQ(Words(r[0].begin(), r[0].begin() + 5), (Words{0x0111, k(1), 0x00A4, 0xF2CF, 0x9EBF}));
  EXPECT_EQ(r[1], (Words{0x0107, k(2), 0x00A0, 0x055A, 0x0000, 0x0000, 0x00A0}));
  EXPECT_EQ(Words(r[2].begin(), r[2].begin() + 6), (Words{0x0108, k(3), 0x00A4, 0xF2D2, 0x055A, 0xB140}));
  // Two words of the last record must repeat words of the first. They are compared with each
  // other, so the test ties the records together without fixing the values.
  EXPECT_EQ(r[2][6], r[0][5]);
  EXPECT_EQ(r[2][7], r[0][6]);
}

TEST_F(DspTat, RegisterWritesAndTheInterfaceRead) {
  DSP8_3WriteICRegisters(1, 0x1234, 0x21);
  DSP8_3WriteICRegisters(2, 0x56, 0x3);
  DSP8_25ReadBBIRegister(0x1A, 0x25);
  // For type 1 the value sits above a six-bit register number: 0x1234 << 6 | 0x21 with the fixed
  // bits is 0x0C648D21, sent as 0x0C64 and 0x8D21. For type 2 the value starts at bit 8 and the
  // register at bit 4, giving 0x0CA05639. Both kinds take their numbers from the same counter as
  // the other records.
  const std::uint32_t f1 = (0x1234u << 6) | 0x21 | 0x0C600000u, f2 = (0x56u << 8) | (3u << 4) | 0x0CA00009u;
  const std::vector<Words> want = {
      {0x0206, k(1), 0x0003, 0x0001, static_cast<std::uint16_t>(f1 >> 16), static_cast<std::uint16_t>(f1)},
      {0x0206, k(2), 0x0003, 0x0001, static_cast<std::uint16_t>(f2 >> 16), static_cast<std::uint16_t>(f2)},
      {0x0208, k(3), 0x0006, 0x8002, 0x0CA0, 0xA509, 0x0EA0, 0x0009},
  };
  EXPECT_EQ(serial(), want);
}

TEST_F(DspTat, VersionReadByDirectExchange) {
  const std::uint16_t counter = v_dsp_CtrlxCounter;
  const std::size_t before = board::dsp_board().received().size();
  EXPECT_EQ(DSP8_2ReadDSPVersion(), board::Dsp::kFirmwareVersion);
  const auto& rx = board::dsp_board().received();
  // The exchange bypasses the buffers: a leading 9 counts all words including itself, then comes a
  // record of eight. Its identifier is the fixed 0xEFA0, which is why the record counter must come
  // out unchanged.
  ASSERT_EQ(rx.size(), before + 9);
  EXPECT_EQ(Words(rx.end() - 9, rx.end()),
            (Words{0x0009, 0x4108, 0xEFA0, 0xB443, 0x0002, 0xF158, 0xEFA0, 0x0000, 0x0001}));
  EXPECT_EQ(v_dsp_CtrlxCounter, counter);
  EXPECT_EQ(board::dsp_board().pending_words(), 0u);
}

// In the second row the length and the identifier 0xEFA0 are right, so the third word alone
// decides. The row that kills the DSP stands last, because nothing in the loop starts it again.
TEST_F(DspTat, VersionReadChecksItsAnswer) {
  const struct {
    const char* what;
    std::vector<std::uint16_t> before;  // words already waiting at the port
    bool dead;
    std::uint32_t code;
  } rows[] = {
      {"another message first", {0xFF03, 0x0000, 0x0055}, false, 0x19080201},
      {"wrong third word", {0xC005, 0xEFA0, 0x1234, 0x0000, 0x0000}, false, 0x19080202},
      {"a DSP that takes nothing", {}, true, 0x19080230},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears what the previous row's refused answer may have left at the port, which would
    // otherwise be read as this row's answer.
    board::dsp_board().drop_pending();
    if (!row.before.empty()) board::dsp_board().send(row.before, false);
    if (row.dead) board::dsp_board().kill();
    EXPECT_EQ(DSP8_2ReadDSPVersion(), 0);
    EXPECT_TRUE(probe_.Blocking(row.code));
  }
}

// With 0 the request is an ordinary numbered record waiting for the flush. With 1 it reaches the
// DSP within the call, leaves the buffer alone and takes no number.
TEST_F(DspTat, FatalReportRequestQueuedOrAtOnce) {
  DSP8_23MpFatal(0, 0x9A);
  EXPECT_EQ(records(), (std::vector<Words>{{0x0104, k(1), 0x00C4, 0x009A}}));
  const std::uint16_t counter = v_dsp_CtrlxCounter;
  DSP8_23MpFatal(1, 0x9B);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(v_dsp_CtrlxCounter, counter);
  EXPECT_EQ(board::dsp_board().fatal_requests(), 1u);
  const auto& rx = board::dsp_board().received();
  // The leading 4 counts every word including itself; the low byte of the next word counts the
  // three from there on.
  EXPECT_EQ(Words(rx.end() - 4, rx.end()), (Words{0x0004, 0x0003, 0x05BB, 0x009B}));
}

TEST_F(DspTat, EveryRefusedPcInputIsANonBlockingReportWithoutARecord) {
  struct Row {
    const char* what;
    std::uint32_t code;
    // A plain function pointer, so the lambdas cannot capture the fixture and get the programming
    // as an argument.
    void (*apply)(t_dsp_TatRadioProgramming&);
  };
  const Row rows[] = {
      {"tone index 12", 0x19080A01, [](t_dsp_TatRadioProgramming&) { DSP8_10TATGenerateTone(1, 12); }},
      {"register type 3", 0x19080301, [](t_dsp_TatRadioProgramming&) { DSP8_3WriteICRegisters(3, 1, 1); }},
      {"register type 0", 0x19080301, [](t_dsp_TatRadioProgramming&) { DSP8_3WriteICRegisters(0, 1, 1); }},
      {"data type 4", 0x19080E01,
       [](t_dsp_TatRadioProgramming&) {
         const t_dsp_TatWriteDataTx w = {true, true, 4, 1};
         DSP8_14TATWriteDSPTxBuffer(&w);
       }},
      {"normal burst data type 7", 0x19080E01,
       [](t_dsp_TatRadioProgramming& p) {
         p.a_dsp_TatTypeRadioResource[4].type_resource = 6;
         p.a_dsp_TatTypeRadioResource[4].u.tx.Type_data = 7;
         DSP8_11TATRadioResource(&p);
       }},
      {"fixed data type 2", 0x19080401,
       [](t_dsp_TatRadioProgramming& p) {
         // Slot 0 holds a valid measurement ahead of the bad slot. With no record and no
         // announcement allowed, the driver has to refuse the frame before it writes anything for
         // the slots in front.
         p.a_dsp_TatTypeRadioResource[0].type_resource = 2;
         p.a_dsp_TatTypeRadioResource[4].type_resource = 7;
         p.a_dsp_TatTypeRadioResource[4].u.tx_fill.Type_data = 2;
         DSP8_11TATRadioResource(&p);
       }},
      {"slot type 10", 0x19080B01,
       [](t_dsp_TatRadioProgramming& p) {
         p.a_dsp_TatTypeRadioResource[0].type_resource = 2;
         p.a_dsp_TatTypeRadioResource[5].type_resource = 10;
         DSP8_11TATRadioResource(&p);
       }},
      {"packet normal burst in slot 2", 0x19080F01,
       [](t_dsp_TatRadioProgramming& p) {
         p.GPRSMode = true;
         p.a_dsp_TatTypeRadioResource[2].type_resource = 6;
         DSP8_11TATRadioResource(&p);
       }},
      {"packet access burst in slot 0", 0x19080F02,
       [](t_dsp_TatRadioProgramming& p) {
         p.GPRSMode = true;
         p.a_dsp_TatTypeRadioResource[0].type_resource = 8;
         DSP8_11TATRadioResource(&p);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    prog_ = t_dsp_TatRadioProgramming{};
    g_reports.clear();
    g_expect.clear();
    v_dsp_ToneCounter = 0;
    row.apply(prog_);
    // Exactly one report: a refused input must not set off further errors, and the entry is read
    // right below.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], (std::pair<std::uint8_t, std::uint32_t>{DIN_NON_BLOCKING_ERROR, row.code}));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(serial().empty());
    EXPECT_TRUE(g_expect.empty());
    // A refused tone must not be counted, as no end message would come to count it down again.
    EXPECT_EQ(v_dsp_ToneCounter, 0);
  }
}

// ---- The factory test tool driving the radio ---------------------------------------------------
// A stand-in of the tool's radio test mode: it takes the radio over (its own
// result handler and the expectation routine), programs one power measurement
// per frame and flushes the buffers itself, then gives the radio back.
struct FakeTestTool {
  struct Result {
    std::uint8_t queue;
    std::uint16_t proc;
  };
  // The hooks are plain function pointers without an object, so the lists are static. They keep
  // their contents between uses, which is why take_radio() clears them.
  static inline std::vector<Result> results;
  static inline std::vector<Expect> expected;
  // Records the announcement and passes it on to layer 1's expectation queues. The argument order
  // there is code, queue, process, unlike the order in Expect.
  static void tatf1_07L1SExpectedReturn(t_dsp_TatL1SExpect e) {
    expected.push_back({e.ProcId, e.QueueType, e.Expected_Code});
    l1s56_16ExpectOnQueue(e.Expected_Code, e.QueueType, e.ProcId);
  }
  // The handler is told only the queue; the process is looked up under that queue at the time of
  // the call, so it has to be noted here and not after the loop.
  static void result_handler(std::uint8_t q) { results.push_back({q, a_Dsp_ProcId[q]}); }
  t_din_ResultHandler saved = nullptr;
  // The old handler is saved before it is replaced, and the queues are emptied before the hook
  // that fills them goes in. Each call needs its give_back(), or the tool's handler stays
  // installed.
  void take_radio() {
    results.clear();
    expected.clear();
    l1s6_19InitExpectQueues();
    saved = p_din_AddressDspResultInt;
    p_din_AddressDspResultInt = result_handler;
    p_dsp_McTatExpect = tatf1_07L1SExpectedReturn;
  }
  void frame(std::uint16_t arfcn) {
    t_dsp_TatRadioProgramming r{};
    t_dsp_TatTypeRadioResource& s = r.a_dsp_TatTypeRadioResource[2];
    s.type_resource = 2;
    s.return_id = 0x0042;
    s.u.power.Freq = arfcn;
    s.u.power.FreqBand = 2;
    // Start grows by 625 per slot, so slot 2 begins at 1250.
    s.u.power.Start = 1250;
    s.u.power.Agc = -120;
    DSP8_11TATRadioResource(&r);
    // The tool flushes for itself; no frame interrupt does it in this test.
    DSP0_3Send();
  }
  void give_back() {
    p_dsp_McTatExpect = nullptr;
    p_din_AddressDspResultInt = saved;
  }
};

TEST_F(DspTat, TheTestToolsMeasurementsRunAsTheJobsTheyAre) {
  FakeTestTool tool;
  tool.take_radio();
  // Each round programs a measurement, lets one frame pass and reads what has come back by then.
  for (int f = 0; f < 3; ++f) {
    tool.frame(62);
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
  }
  // Two more frames and another read bring in results still outstanding when the loop ends.
  board::the_board().events.run_until(board::the_board().events.now() + 2 * board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
  tool.give_back();
  EXPECT_EQ(p_dsp_McTatExpect, nullptr);
  ASSERT_EQ(FakeTestTool::expected.size(), 3u);
  ASSERT_EQ(FakeTestTool::results.size(), 3u);
  // All three announcements carry the same code 0x0042, so results are paired by their order, and
  // queue and process have to agree for each pair.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(FakeTestTool::expected[i].code, 0x0042);
    EXPECT_EQ(FakeTestTool::results[i].queue, FakeTestTool::expected[i].queue);
    EXPECT_EQ(FakeTestTool::results[i].proc, FakeTestTool::expected[i].proc);
  }
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
