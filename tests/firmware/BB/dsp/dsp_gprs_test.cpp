// GPRS commands of the DSP driver: the allocation records of a block period
// word for word (full PCCCH, transmissions only, receive and transmit
// timeslots, access bursts), the allocation read-back, the per-timeslot receive
// records and their job ids, the packet signalling receive, the packet
// transmit, the burst information reads; and the LLC frame job: its pool and
// start messages, the length limits, and the DSP model computing the FCS
// (checked by tshark's llcgprs) and GEA3 (checked by libosmogsm's GPRS cipher).
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/crypt/gprs_cipher.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "hfd2bb.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1a.h"
#include "l1a_task.h"
#include "pa.h"
#include "rtkgener.h"
#include "tshark.h"
#include "hw_dspjob.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Reports arrive here through p_din3_ReportHook as pairs of type and code. reported accepts a code
// only with the non-blocking type, so a blocking error of the same code does not satisfy it.
std::vector<std::pair<std::uint8_t, std::uint32_t>> g_reports;
void record_report(std::uint8_t t, std::uint32_t c) { g_reports.emplace_back(t, c); }
bool reported(std::uint32_t c) {
  return std::any_of(g_reports.begin(), g_reports.end(),
                     [c](const auto& r) { return r.first == DIN_NON_BLOCKING_ERROR && r.second == c; });
}
void ignore_results(std::uint8_t) {}

// A DSP address travels as two words, high then low; n is the block's length in bytes. Each helper
// binds the block anew, so a pair fits together only if binding the same block again gives the
// same address.
std::uint16_t hi(const void* p, std::size_t n) { return static_cast<std::uint16_t>(hw_dsp_bind(p, n) >> 16); }
std::uint16_t lo(const void* p, std::size_t n) { return static_cast<std::uint16_t>(hw_dsp_bind(p, n)); }

// Brings the DSP to the state after its first flush and result treatment, so the start's words are
// out of the way. DspLlc::boot passes false because it has just run kh::init and wants no board
// reset on top of it.
void start_dsp(bool reset = true) {
  if (reset) board::the_board().reset();
  v_l1a_Mode = 0;
  p_din_AddressDspResultInt = ignore_results;
  DSP7_0InitAll(0);
  DSP0_3Send();
  board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
}

class DspGprs : public ::testing::Test {
 protected:
  void SetUp() override {
    start_dsp();
    ASSERT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    // The job counter sits in the high byte and steps by 0x100 with each record. A fixed start
    // makes the ids predictable, which k() relies on.
    v_dsp_CtrlxCounter = 0x1200;  // K = 0x1300 for the first record
    v_dsp_PdchDes = {0, 0, 0};
    v_dsp_Full_PCCCH_Download = false;
    v_dsp_Power1 = 1;
    v_dsp_CondRach = 0;
    v_dsp_NbTx = 0;
    v_dsp_FirstAllocatedTS = 0;
    v_dsp_Always_ADC1A_in_Tx = 0;
    g_reports.clear();
    p_din3_ReportHook = record_report;
    // Records that a test builds begin here; whatever lies before belongs to the start.
    mark_ = p_dsp_TxBuffPtr;
  }
  void TearDown() override {
    p_din3_ReportHook = nullptr;
    v_dsp_PdchDes = {0, 0, 0};
  }
  // Cuts the transmit buffer into records from mark_ up to the driver's write pointer. The low
  // byte of a record's first word is its length in words, header included: 0x3107 has 7. A zero
  // length would never advance, so it ends the walk. Moving mark_ makes each call return only what
  // is new, and some tests call it just to discard records.
  std::vector<Words> records() {
    std::vector<Words> out;
    const std::uint16_t* p = mark_;
    while (p < p_dsp_TxBuffPtr) {
      const std::size_t n = *p & 0xFF;
      if (n == 0) break;
      out.emplace_back(p, p + n);
      p += n;
    }
    mark_ = p_dsp_TxBuffPtr;
    return out;
  }
  // The id word of the n-th record since SetUp: k(1, 0x05) is 0x1305 and k(3, 0xA7) is 0x15A7. It
  // holds only while each record before it has been counted, so an added record shifts the numbers
  // that follow.
  static std::uint16_t k(unsigned n, std::uint16_t low) {
    return static_cast<std::uint16_t>((0x1200 + 0x100 * n) | low);
  }
  std::uint16_t* mark_ = nullptr;
  ErrorProbe probe_;
};

// ---- Allocation ----------------------------------------------------------------------------------
TEST_F(DspGprs, FullPccchAllocationSendsTheDummyBlockOnTheAccessBurstRamp) {
  // With mode 0x10 the caller's timeslot fields have no effect: the receive entry set below leaves
  // both receive allocations at 0, and the block address sent is that of a_dsp_DummyBlock.
  v_dsp_PdchDes = {0x10, 1, 1};
  t_dsp_UpdateAllocation a{};
  a.Tsc = 5;
  a.BitField_Rx[0] = 1;  // ignored in this mode
  DSP13_1CtrlUpdateTSAllocation(&a);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0],
            (Words{0x3107, k(1, 0x05), HW_DSPJOB_PACKET_UPLINK, 0x0001, 0x0B01,
                   hi(a_dsp_DummyBlock, sizeof a_dsp_DummyBlock), lo(a_dsp_DummyBlock, sizeof a_dsp_DummyBlock)}));
  EXPECT_EQ(r[1], (Words{0x3106, k(2, 0x07), 0x8004, hi(a_pa_PowerRamp_Control_AB, 2 * PA_RAMP_AB_WORDS),
                         lo(a_pa_PowerRamp_Control_AB, 2 * PA_RAMP_AB_WORDS), 0x0000}));
  EXPECT_EQ(r[2], (Words{0x3104, k(3, 0xA7), 0x8008, 0xF8BA}));
  EXPECT_EQ(v_dsp_USF_Mand_RxAlloc, 0);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 0);
  EXPECT_EQ(v_dsp_CondRach, 2);
  EXPECT_EQ(v_dsp_LastTxMode, 3);
  EXPECT_EQ(v_dsp_NewGprsFrame, 4);
  // The command writes the job and queue back into the caller's structure. Queue 5 is also the low
  // byte of the first record's id, and the slot from which the read-back test takes its answer.
  EXPECT_EQ(a.ProcId, HW_DSPJOB_PACKET_UPLINK);
  EXPECT_EQ(a.QueueType, 5);
}

TEST_F(DspGprs, FirstAllocationAfterTheFullPccchStartClosesWithItsOwnRecord) {
  v_dsp_PdchDes = {0x10, 1, 1};
  // The flag works once. The first allocation closes with a three-word record and clears it; the
  // second, with the same input, closes with the usual four-word one.
  v_dsp_Full_PCCCH_Download = true;
  t_dsp_UpdateAllocation a{};
  DSP13_1CtrlUpdateTSAllocation(&a);
  auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2], (Words{0x3103, k(3, 0xA7), 0x8014}));
  EXPECT_FALSE(v_dsp_Full_PCCCH_Download);
  DSP13_1CtrlUpdateTSAllocation(&a);
  r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2][0], 0x3104);
}

TEST_F(DspGprs, TransmitOnlyBlockPeriodReceivesNothingAndInsertsTheDummyPattern) {
  v_dsp_PdchDes = {0x02, 1, 1};
  t_dsp_UpdateAllocation a{};
  // Receive entries on timeslots 1 and 2 are given on purpose: the period must still end with no
  // received block.
  a.BitField_Rx[1] = 3;
  a.BitField_Rx[2] = 1;
  a.BitField_Tx[2] = 0x0002;
  a.BlkAdr[2] = 0x00123456;
  DSP13_1CtrlUpdateTSAllocation(&a);
  const auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (Words{0x3107, k(1, 0x05), HW_DSPJOB_PACKET_UPLINK, 0x0001, 0x0006, 0x0012, 0x3456}));
  // A fourth record, which the other allocations do not have, carries the dummy pattern.
  EXPECT_EQ(r[3], (Words{0x1105, k(4, 0xA7), 0x80C8, 1014, 0x0002}));
  EXPECT_EQ(v_dsp_USF_Mand_RxAlloc, 0);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 0);
  EXPECT_EQ(v_dsp_TxAlloc, 0x0004);
}

TEST_F(DspGprs, ReceiveOnTwoTimeslotsAndTransmitOnOneGiveTheMaskWord) {
  t_dsp_UpdateAllocation a{};
  a.Tsc = 3;
  // Timeslot numbers turn into bit positions: timeslot 1 gives 0x0002, timeslot 2 gives 0x0004,
  // and the union expected in v_dsp_USF_Mand_RxAlloc is 0x0006.
  a.BitField_Rx[1] = 1;
  a.BitField_Rx[2] = 2;
  // The unwanted bits are set to show that they are masked: 0x1003 leaves 0x0002, and the address
  // 0xE0001000 below leaves the words 0x0000 and 0x1000.
  a.BitField_Tx[1] = 0x1003;  // bits 12 and 0 are not passed
  a.BlkAdr[1] = 0xE0001000;   // bits 31..29 are not passed
  DSP13_1CtrlUpdateTSAllocation(&a);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (Words{0x3107, k(1, 0x05), HW_DSPJOB_PACKET_UPLINK, 0x0201, 0x0002 | 0x0002, 0x0000, 0x1000}));
  EXPECT_EQ(a_dsp_RxAlloc[0], 0x0002);
  EXPECT_EQ(a_dsp_RxAlloc[1], 0x0004);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 2);
  EXPECT_EQ(v_dsp_USF_Mand_RxAlloc, 0x0006);
  EXPECT_EQ(v_dsp_Tsc, 3);
  EXPECT_EQ(v_dsp_NbTx_GPRSBlock, 1);
  // The packet ramp built last, and the packet ramp mark of the flush.
  EXPECT_EQ(r[1], (Words{0x3106, k(2, 0x07), 0x8004, hi(a_pa_PowerRamp_Control, 2 * PA_RAMP_WORDS),
                         lo(a_pa_PowerRamp_Control, 2 * PA_RAMP_WORDS), 0x0200}));
  EXPECT_EQ(v_dsp_CurrentPowerArray, 1);
  EXPECT_EQ(v_dsp_CondRach, 0);
  // v_dsp_Power1 selects the ramp table: 1 gave a_pa_PowerRamp_Control and array 1 above, 0 gives
  // a_pa_PowerRamp_Control2 and array 0. The flush test expects the same pairing.
  v_dsp_Power1 = 0;
  DSP13_1CtrlUpdateTSAllocation(&a);
  EXPECT_EQ(records()[1][3], hi(a_pa_PowerRamp_Control2, 2 * PA_RAMP_WORDS));
  EXPECT_EQ(v_dsp_CurrentPowerArray, 0);
}

TEST_F(DspGprs, AccessBurstEntryPointsAtTheRachBlock) {
  struct Row {
    std::uint16_t field;
    std::uint32_t info;
    std::uint16_t last;
  };
  // 0xC000 keeps 11 information bits and 0x8000 keeps 8: from 0x1234 these leave 0x234 and 0x34.
  // The row with 0xFFFF shows the full 11-bit width, 0x7FF.
  const Row rows[] = {{0xC000, 0x1234, 0x0234}, {0x8000, 0x1234, 0x0034}, {0xC000, 0xFFFF, 0x07FF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    t_dsp_UpdateAllocation a{};
    a.Bsic = 0x2C;  // NCC 5, BCC 4
    a.BitField_Tx[3] = row.field;
    a.BlkAdr[3] = row.info;
    DSP13_1CtrlUpdateTSAllocation(&a);
    const auto r = records();
    ASSERT_EQ(r.size(), 3u);
    // The id word is compared with itself, so it is not checked here; the counter runs on from row
    // to row.
    EXPECT_EQ(r[0], (Words{0x3107, r[0][1], HW_DSPJOB_PACKET_UPLINK, 0x0001, 0x0008,
                           hi(a_dsp_RachBlock, sizeof a_dsp_RachBlock), lo(a_dsp_RachBlock, sizeof a_dsp_RachBlock)}));
    // 0xFFFF, the burst type bits, the BSIC's three-bit halves each reversed (BCC 4 -> 1, NCC 5 -> 5), the bits.
    EXPECT_EQ(a_dsp_RachBlock[0], 0xFFFF);
    EXPECT_EQ(a_dsp_RachBlock[1], row.field & 0xC000);
    // The colour codes also change places: the reversed BCC, 001, goes above the reversed NCC,
    // 101, which gives binary 001101, or 13.
    EXPECT_EQ(a_dsp_RachBlock[2], (1 << 3) + 5);
    EXPECT_EQ(a_dsp_RachBlock[3], row.last);
  }
}

TEST_F(DspGprs, MoreThanFourReceivedTimeslotsIsRefusedBeforeAnyRecord) {
  t_dsp_UpdateAllocation a{};
  // Five timeslots are one over the limit. The error has to come before anything is written, so
  // that no half-built allocation stays in the buffer. Clearing the fifth entry then shows that
  // four are accepted.
  for (int ts = 0; ts < 5; ++ts) a.BitField_Rx[ts] = 1;
  DSP13_1CtrlUpdateTSAllocation(&a);
  EXPECT_TRUE(probe_.Blocking(0x190D0102));
  EXPECT_TRUE(records().empty());
  a.BitField_Rx[4] = 0;
  DSP13_1CtrlUpdateTSAllocation(&a);
  EXPECT_EQ(records().size(), 3u);
  EXPECT_EQ(v_dsp_NbRx_GPRSBlock, 4);
}

TEST_F(DspGprs, AllocationReadBackSetsTheTransmitCountAndLowestTimeslot) {
  // The answer is placed by hand in the slot that v_dsp_QueueId names. Its high byte holds the
  // receive timeslots and its low byte the transmit ones: 0x05 is timeslots 0 and 2, 0x06 is
  // timeslots 1 and 2.
  a_Dsp_JobResult[5].words[0] = 0x0506;
  v_dsp_QueueId = 5;
  // Starts at 7 so that the drop to 1, the lowest transmit timeslot in 0x06, can be seen.
  v_dsp_FirstAllocatedTS = 7;
  t_dsp_ReadAllocation r{};
  DSP13_2ReadTSAllocation(&r);
  EXPECT_EQ(std::vector<std::uint8_t>(r.RetTxBitField, r.RetTxBitField + 8),
            (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(r.RetRxBitField, r.RetRxBitField + 8),
            (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(v_dsp_NbTx, 2);
  EXPECT_EQ(v_dsp_FirstAllocatedTS, 1);
  // No transmit timeslot: the lowest one stays.
  a_Dsp_JobResult[5].words[0] = 0x0100;
  DSP13_2ReadTSAllocation(&r);
  EXPECT_EQ(v_dsp_NbTx, 0);
  EXPECT_EQ(v_dsp_FirstAllocatedTS, 1);
}

// ---- Receive ---------------------------------------------------------------------------------------
TEST_F(DspGprs, ReceiveWithoutTimeslotsWritesOnlyTheFirstRecord) {
  v_dsp_NbRx_GPRSBlock = 0;
  t_dsp_RxGPRSParam p{};
  // Marker values: ProcId and QueueType are filled in by the per-timeslot records, so with no
  // timeslot they must come back as they went in.
  p.ProcId = 0x1111;
  p.QueueType = 0x2222;
  p.Freq = 62;
  p.BurstNumber = 3;
  DSP13_3CtrlRxGPRSNormalBurst(&p);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].size(), 18u);
  EXPECT_EQ(r[0][0], 0x1112);
  EXPECT_EQ(r[0][1], k(1, 0xA7));
  EXPECT_EQ(r[0][2], HW_DSPJOB_PACKET_RX);
  EXPECT_EQ(r[0][3], 0x8000);
  // The first record is checked only in part: its header words, this group and the band-dependent
  // tail.
  EXPECT_EQ((Words{r[0][12], r[0][13], r[0][14], r[0][15]}), (Words{0x04E0, 0x0000, 0x04E0, 0x0000}));
  EXPECT_EQ((Words{r[0][16], r[0][17]}), (Words{0x0002, 0x0000}));  // GSM 900 tail
  EXPECT_EQ(p.ProcId, 0x1111);
  EXPECT_EQ(p.QueueType, 0x2222);
}

TEST_F(DspGprs, PerTimeslotReceiveRecordsCountFrom19To0AndCarryTheBlockAddressOnBurst3) {
  v_dsp_PdchDes = {0x02, 1, 1};
  t_dsp_UpdateAllocation a{};
  a.Tsc = 6;
  a.BitField_Rx[2] = 1;
  a.BitField_Rx[3] = 1;
  DSP13_1CtrlUpdateTSAllocation(&a);
  // Discards the allocation's records; the call was needed only for its training sequence and
  // receive timeslots.
  records();
  // One below the top of the counter, so that the two timeslots show both 19 and the wrap to 0.
  // The id carries the counter in its high byte: 19 is 0x13, hence 0x1310, and after it 0x0010.
  v_dsp_CtrlxCter_GprsRx = 18;
  t_dsp_RxGPRSParam p{};
  p.Freq = 700;  // DCS 1800
  p.BurstNumber = 3;
  p.BLK_adr[0] = 0x0ABCDEF0;
  p.BLK_adr[1] = 0x00010002;
  DSP13_3CtrlRxGPRSNormalBurst(&p);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].size(), 19u);
  EXPECT_EQ(r[0][0], 0x1113);
  EXPECT_EQ(r[0][2], 0x9054);
  // Bits 2 and 3 make 0x0C, moved up by eight. The records that follow name one timeslot each,
  // 0x0400 and then 0x0800, in the same layout.
  EXPECT_EQ(r[0][3], 0x0C00);                                       // timeslots 2 and 3 in the high byte
  EXPECT_EQ((Words{r[0][17], r[0][18]}), (Words{0x0000, 0x0000}));  // DCS tail
  ASSERT_EQ(r[1].size(), 14u);
  EXPECT_EQ(r[1][0], 0x010E);
  EXPECT_EQ(r[1][1], 0x1310);  // counter 19
  EXPECT_EQ(r[1][2], HW_DSPJOB_PACKET_RESULT);
  EXPECT_EQ(r[1][3], 0x0400);
  EXPECT_EQ(r[1][4], 6);
  EXPECT_EQ((Words{r[1][8], r[1][9], r[1][10]}), (Words{0x9E94, 0x012A, 3}));
  // Bit 27 of the block address is not passed on, so its upper half 0x0ABC arrives as 0x02BC. The
  // last word is the timeslot's bit, 0x0004 for timeslot 2.
  EXPECT_EQ((Words{r[1][11], r[1][12], r[1][13]}), (Words{0x02BC, 0xDEF0, 0x0004}));
  EXPECT_EQ(r[2][1], 0x0010);  // 19 -> 0
  EXPECT_EQ((Words{r[2][11], r[2][12], r[2][13]}), (Words{0x0001, 0x0002, 0x0008}));
  EXPECT_EQ(v_dsp_JobId, 0x0010);
  EXPECT_EQ(p.ProcId, HW_DSPJOB_PACKET_RESULT);
  EXPECT_EQ(p.QueueType, 0x0430);
  // Other bursts: the short record, no block address.
  p.BurstNumber = 1;
  DSP13_3CtrlRxGPRSNormalBurst(&p);
  const auto s = records();
  ASSERT_EQ(s.size(), 3u);
  // The counter runs on from 0 to 1 across the two calls, and the id's low byte is now 0x00
  // instead of 0x10. The record is 11 words long, three fewer than on burst 3. Words 5 to 7 are
  // compared with themselves and so left unchecked.
  EXPECT_EQ(s[1],
            (Words{0x010B, 0x0100, HW_DSPJOB_PACKET_RESULT, 0x0400, 6, s[1][5], s[1][6], s[1][7], 0x9E94, 0x012A, 1}));
}

TEST_F(DspGprs, SignallingReceiveTakesItsBufferPair) {
  struct Row {
    std::uint8_t buff;
    std::uint16_t base;
  };
  // Buffers 2 and 3 have a pair of their own, while 1 and 0 share one. The record names base + 58
  // first and the base after it.
  for (const Row& row : {Row{2, 0xAE8D}, Row{3, 0xA6B1}, Row{1, 0xA725}, Row{0, 0xA725}}) {
    SCOPED_TRACE(row.buff);
    t_dsp_RxParam p{};
    p.Freq = 62;
    p.CmiBuffId = row.buff;
    p.BurstNumber = 2;
    p.Tsc = 4;
    // Bit 14 is set to show that it is dropped: the record carries 0x0123.
    p.Start = static_cast<s16>(0x4123);
    p.CCH_decoder = true;
    DSP13_6CtrlRxSignaling(&p);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].size(), 25u);
    EXPECT_EQ(r[0][0], 0x1119);
    EXPECT_EQ(r[0][1] & 0xFF, 0x00);
    EXPECT_EQ((Words{r[0][2], r[0][3], r[0][4], r[0][5], r[0][6]}),
              (Words{HW_DSPJOB_RX_CMI, static_cast<std::uint16_t>(row.base + 58), row.base, 0x0000, 4}));
    // CM: read/write, toggle, burst 2, decoder.
    EXPECT_EQ(r[0][10], 0x0001 | 0x0002 | (2 << 3) | (1 << 5));
    EXPECT_EQ((Words{r[0][11], r[0][12], r[0][13], r[0][14]}), (Words{0x9E94, 0x012A, 0x0123, 0x0004}));
    EXPECT_EQ(p.ProcId, HW_DSPJOB_RX_CMI);
    EXPECT_EQ(p.QueueType, 0);
  }
}

// ---- Transmit ----------------------------------------------------------------------------------------
TEST_F(DspGprs, TransmitRecordCarriesTimingAdvanceAndRadioDelay) {
  const s16 d = s_hee_EepromBaseBand.s_Generic.v_dsp_RadioDelay_GSM.get();
  // Builds the expected timing word: the negated radio delay in bits 6 to 13, the timing advance
  // in bits 0 to 5, and the top two bits set. A delay of 1 with advance 0 gives 0xFFC0. The
  // conversion to unsigned comes before the shift so that no negative value is shifted.
  const auto ta_word = [d](unsigned ta) {
    return static_cast<std::uint16_t>(0xC000 | ((static_cast<unsigned>(-d) << 6) & 0x3FC0) | ta);
  };
  t_dsp_UpdateAllocation a{};
  a.Tsc = 2;
  a.BitField_Tx[1] = 0x0002;
  a.BitField_Tx[2] = 0x0002;
  // The allocation must come first: it sets the training sequence and the transmit timeslots used
  // below. Its three records are dropped but still counted, so the transmit record is the fourth.
  DSP13_1CtrlUpdateTSAllocation(&a);
  records();
  t_dsp_TxGPRSParam p{};
  p.Freq = 62;
  p.BurstNumber = 0;
  // 63 is the largest value six bits hold, so it would show a neighbouring field being
  // overwritten.
  p.TimingAdvance = 63;
  DSP13_7CtrlTxGPRSNormalBurst(&p);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 25u);
  EXPECT_EQ((Words{r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], r[0][5], r[0][6]}),
            (Words{0x1119, k(4, 0x01), HW_DSPJOB_TX_PACKET, 2, 0x2000, 0, ta_word(63)}));
  EXPECT_EQ((Words{r[0][13], r[0][14], r[0][15], r[0][16]}), (Words{0x04E0, 0x0000, 0x00A3, 0x01C9}));
  EXPECT_EQ(p.ProcId, HW_DSPJOB_TX_PACKET);
  EXPECT_EQ(p.QueueType, 1);
  EXPECT_EQ(v_dsp_LastTxMode, 0);
  // Uplink state flag mode: the transmit timeslots follow the procedure; later bursts on queue 7.
  v_dsp_PdchDes = {0x02, 1, 1};
  p.BurstNumber = 2;
  p.TimingAdvance = 0;
  DSP13_7CtrlTxGPRSNormalBurst(&p);
  r = records();
  ASSERT_EQ(r[0].size(), 26u);
  // The transmit timeslots 1 and 2, as 0x0006, are put in after the job word. The record grows
  // from 25 to 26 words and the timing word moves from index 6 to index 7.
  EXPECT_EQ((Words{r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], r[0][7]}),
            (Words{0x111A, k(5, 0x07), 0x7078, 0x0006, 2, ta_word(0)}));
  EXPECT_EQ(p.QueueType, 7);
}

TEST_F(DspGprs, TransmitOfTheLastBurstCarriesTheAdcConversionWhenAsked) {
  // Two transmit timeslots starting at 1 make timeslot 2 the last one. The 17 is placed in that
  // entry of a_pa_OldRamp and has to come back as the power noted for the conversion.
  v_dsp_NbTx = 2;
  v_dsp_FirstAllocatedTS = 1;
  a_pa_OldRamp[2] = 17;
  v_bai_ADC_In_Burst_Asked = 1;
  v_dsp_Forbid_All_ADC = 0;
  v_bai_ADC_nb2read = 0;
  v_bai_ADC_fifo2read = 0;
  t_dsp_TxGPRSParam p{};
  p.Freq = 62;
  p.BurstNumber = 3;
  DSP13_7CtrlTxGPRSNormalBurst(&p);
  const auto r = records();
  ASSERT_EQ(r.size(), 1u);
  // The nine timing bits lie in bits 8 to 16, so the highest one crosses into the upper word: a
  // timing of 0x100 would give 0x04A1 and 0x0049.
  const std::uint32_t first = ((s_hee_EepromBaseBand.s_Generic.v_dsp_ADC1A_timing.get() & 0x1FFu) << 8) | 0x04A00049u;
  EXPECT_EQ((Words{r[0][13], r[0][14]}),
            (Words{static_cast<std::uint16_t>(first >> 16), static_cast<std::uint16_t>(first)}));
  EXPECT_EQ((Words{r[0][19], r[0][20], r[0][21], r[0][22]}), (Words{0x04A0, 0x5009, 0x06A0, 0x0009}));
  EXPECT_EQ(v_bai_ADC_nb2read, 1);
  EXPECT_EQ(v_bai_ADC_fifo2read & 7u, 4u);
  // While this conversion is outstanding the flag keeps other ADC readings out; it is cleared by
  // hand below, as no result is read in this test.
  EXPECT_EQ(v_dsp_Forbid_Other_ADC_Reading, 1);
  EXPECT_EQ(s_bai_Drop_ADC_Current.Arfcn, 62);
  EXPECT_EQ(s_bai_Drop_ADC_Current.TxPower, 17);
  // These are globals that the fixture does not reset, so the test clears them itself.
  v_bai_ADC_In_Burst_Asked = 0;
  v_dsp_Forbid_Other_ADC_Reading = 0;
  v_bai_ADC_nb2read = 0;
  v_bai_ADC_fifo2read = 0;
}

// ---- Reads --------------------------------------------------------------------------------------------
TEST_F(DspGprs, BurstInformationReadRoundsTheLevelDownAndTakesTheToiOffset) {
  struct Row {
    s16 power, toi, re, im;
    s16 power_out, toi_out, foi;
  };
  // The level is divided by 4 and rounded down, also below zero: -805 gives -202, not -201. 12 is
  // taken off the time offset. The frequency offset is 869 * im / re, cut toward zero: 869 * 5 /
  // -2 is -2172.5 and gives -2172. In the first row re is 0 and counts as 1, so 869 * 3 gives
  // 2607. The product 869 * -100 in the second row no longer fits 16 bits.
  const Row rows[] = {
      {-805, 20, 0, 3, -202, 8, 2607}, {-804, 12, 869, -100, -201, 0, -100}, {7, -3, -2, 5, 1, -15, -2172}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.power);
    t_dsp_Rx_NB_Info_GPRS r{row.power, 99, row.toi, row.re, row.im, 0x0005, 0};
    DSP13_4ReadRx_NB_InfoGPRS(&r);
    EXPECT_EQ(r.PowerMeasure, row.power_out);
    EXPECT_EQ(r.Toi, row.toi_out);
    EXPECT_EQ(r.Foi, row.foi);
    EXPECT_EQ(r.USF_ret, 0x0005);
  }
}

TEST_F(DspGprs, QualityReadCopiesTheAnswerAndZeroesTheRest) {
  for (int i = 0; i < 8; ++i) a_Dsp_JobResult[2].words[i] = static_cast<std::uint16_t>(0x1000 + i);
  v_dsp_QueueId = 2;
  // The answer is two words shorter than the eight compared. Filling the structure with 0xEE first
  // shows that the last two are really set to zero and not just left alone.
  v_dsp_MsgLen = 6;
  t_dsp_Rx_NB_InfoBis_GPRS r;
  std::memset(&r, 0xEE, sizeof r);
  DSP13_4bisReadRx_NB_InfoGPRS(&r);
  std::uint16_t w[8];
  std::memcpy(w, &r, sizeof w);
  EXPECT_EQ(Words(w, w + 8), (Words{0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0, 0}));
  EXPECT_EQ(r.RxQual1, 0x1000);
  // The second word, 0x1001, is split into two bytes, the upper one in Bfi1 and the lower one in
  // UnUsed1.
  EXPECT_EQ(r.Bfi1, 0x10);
  EXPECT_EQ(r.UnUsed1, 0x01);
  // A length beyond the eight words prepared. The seventh word, zero after the shorter answer, now
  // has to be copied.
  v_dsp_MsgLen = 20;
  DSP13_4bisReadRx_NB_InfoGPRS(&r);
  EXPECT_EQ(r.RxQual4, 0x1006);
}

TEST_F(DspGprs, AllocationRecordsRunOnTheModelWithoutAFault) {
  t_dsp_UpdateAllocation a{};
  a.BitField_Rx[1] = 1;
  // An access burst beside a received timeslot, so that the model has both kinds of entry to
  // process. Nothing is compared word for word; the DSP only has to be running still after three
  // frames.
  a.BitField_Tx[1] = 0x8000;
  a.BlkAdr[1] = 0x33;
  DSP13_1CtrlUpdateTSAllocation(&a);
  t_dsp_RxGPRSParam p{};
  p.Freq = 62;
  p.BurstNumber = 0;
  DSP13_3CtrlRxGPRSNormalBurst(&p);
  DSP0_3Send();
  board::the_board().events.run_until(board::the_board().events.now() + 3 * board::kCyclesPerFrame);
  EXPECT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
}

// ---- LLC frame job ---------------------------------------------------------------------------------
// The LLC task of these tests: runs one job and notes when it returned.
constexpr std::uint8_t kLlcTask = 20;
// The task body takes no arguments, so the job and its outcome pass through these globals.
t_dsp_LLCParam g_job{};
bool g_done = false;
// The request returns to its task only when the job has ended or was refused. g_done therefore
// stays false for a job that hangs, which the watchdog test depends on.
void LlcBody() {
  DSP13_10CtrlLLCFrameRequest(&g_job);
  g_done = true;
  kh::note("done");
  kh::finish();
}

// Here the request runs in a kernel task that can wait, while the frame hook does the flushing and
// takes the results. A test fills g_job, calls kh::run for a span of time and then looks at
// g_done, the frame and the DSP model.
class DspLlc : public ::testing::Test {
 protected:
  void SetUp() override {
    boot();
    v_dsp_PdchDes = {0, 0, 0};
    v_dsp_LlcTiming = 0;
    v_l1a_CsCallPending = 0;
    v_dpw_SleepBitField = 0;
    g_done = false;
    g_job = {};
    g_reports.clear();
    p_din3_ReportHook = record_report;
  }
  // A fresh kernel with the LLC task, the DSP started; the frame interrupt
  // flushes, and the result interrupt is served when the DSP has words.
  static void boot() {
    // The order matters: the kernel comes first, then the DSP start, then the semaphores and last
    // the frame hook, which must not flush before the DSP has been started.
    kh::init({{kLlcTask, 100, LlcBody}});
    start_dsp(false);
    // Both semaphores begin without a token, so a job cannot pass its wait on one left by an
    // earlier run. Several tests call boot again between two jobs, which is also why g_done is
    // cleared here.
    RtkInitSem(DSP_SEM_LLC_DONE, 0, 1);
    RtkInitSem(DSP_SEM_LLC_CS, 0, 1);
    g_done = false;
    kh::on_frame([] {
      DSP0_3Send();
      // Results are treated only when the model has words waiting; otherwise the frame ends with
      // the flush.
      if (board::dsp_board().pending_words() != 0) DSP0_4ResultTreatment();
    });
  }
  void TearDown() override {
    // The hook goes first. One test installs a hook that refers to a local counter, which no
    // longer exists at this point.
    kh::on_frame(nullptr);
    p_din3_ReportHook = nullptr;
    v_dsp_PdchDes = {0, 0, 0};
    v_l1a_CsCallPending = 0;
    v_dsp_LlcTiming = 0;
  }
  // The DSP works on the vector's own memory, so the vector must neither grow nor go away before
  // the job ends. fcs_bytes counts the bytes the FCS covers; the callers that want a real FCS pass
  // the size less the three bytes it occupies.
  void job(std::vector<std::uint8_t>& frame, std::uint16_t fcs_bytes, bool downlink) {
    g_job.v_LLCFrameAdr = hw_dsp_bind(frame.data(), static_cast<std::uint32_t>(frame.size()));
    g_job.v_NbFrameBytes = static_cast<std::uint16_t>(frame.size());
    g_job.v_NbFCSBytes = fcs_bytes;
    g_job.v_Direction = downlink ? 1 : 0;
  }
  // The words the handset wrote to the host port from index `from`.
  static Words port_words(std::size_t from) {
    const auto& w = board::dsp_board().received();
    return Words(w.begin() + static_cast<std::ptrdiff_t>(from), w.end());
  }
};

// An LLC UI frame of SAPI 1 (GMM), N(U) 0, unciphered, protected mode: header and information.
std::vector<std::uint8_t> ui_frame() {
  // 20 bytes: 17 of header and information, then three zeros that keep the place of the FCS.
  return {0x01, 0xC0, 0x01, 0x08, 0x01, 0x02, 0xF5, 0xE0, 0x21, 0x08,
          0x02, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78, 0,    0,    0};
}

TEST_F(DspLlc, UplinkFrameGetsItsFcsWithThePoolAndStartMessages) {
  auto frame = ui_frame();
  job(frame, static_cast<std::uint16_t>(frame.size() - 3), false);
  // The counter's value before the job is expected as the first pool word, 7, and the counter
  // itself moves on to 8.
  v_dsp_LLCCounter = 7;
  const std::size_t before = board::dsp_board().received().size();
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  const Words w = port_words(before);
  // Pool address, then the start; each a length word and a class-0x41 record.
  ASSERT_GE(w.size(), 17u);
  u16 ph = 0, pl = 0;
  ph = hi(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter);
  pl = lo(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter);
  // The length word counts itself: 10 is one plus the nine words of record 0x4109, and 7 is one
  // plus the six words of 0x4106. Both messages together give the 17 words compared below.
  const std::uint16_t lead[2] = {0x000A, 0x4109};
  const auto at = std::search(w.begin(), w.end(), lead, lead + 2);
  // Also fails when the pair is not found, since the search then returns the end, and so keeps the
  // copy below within the received words.
  ASSERT_LE(at + 17, w.end());
  const Words head(at, at + 17);
  EXPECT_EQ(head[0], 0x000A);
  EXPECT_EQ(head[1], 0x4109);
  // Only the low byte is fixed, as the upper one is a running counter. The second record's id,
  // head[12], is left out altogether.
  EXPECT_EQ(head[2] & 0xFF, 0xA7);
  EXPECT_EQ((Words{head[3], head[4], head[5], head[6], head[7], head[8], head[9]}),
            (Words{0xB445, 0x0040, ph, pl, 0x0000, 0x0000, 0x0032}));
  EXPECT_EQ((Words{head[10], head[11], head[13], head[14], head[15], head[16]}),
            (Words{0x0007, 0x4106, 0xB445, 0x0020, 0x0001, 0x0000}));
  EXPECT_EQ(a_dsp_PoolParameter[0], 7);
  EXPECT_EQ(v_dsp_LLCCounter, 8);
  // The job ended: watchdog, feature bit and sleep bit cleared.
  EXPECT_EQ(v_dsp_LlcTiming, 0);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & 0x20000u, 0u);
  EXPECT_EQ(v_dpw_SleepBitField & 0x800000u, 0u);
  ASSERT_EQ(board::dsp_board().llc_jobs().size(), 1u);
  // tshark finds the FCS the DSP wrote correct.
  if (!tshark::present()) return;
  // An independent check that is made only where tshark is installed; elsewhere the test ends
  // before it with the message checks alone.
  const std::string out = tshark::dissect(frame, "llcgprs");
  EXPECT_NE(out.find("(correct)"), std::string::npos) << out;
}

TEST_F(DspLlc, DownlinkFrameIsCheckedAndAWrongFcsSeen) {
  auto good = ui_frame();
  // This uplink job is preparation: it writes a valid FCS into good, which both passes below then
  // receive.
  job(good, static_cast<std::uint16_t>(good.size() - 3), false);
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  // The same frame received: last byte 0; with one bit changed: not 0.
  for (bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt);
    // A fresh copy for each pass, because the downlink job writes its verdict over the last FCS
    // byte and the frame could not be used again.
    auto f = good;
    // Byte 5 is among the 17 covered bytes, so one flipped bit must make the check fail.
    if (corrupt) f[5] ^= 0x10;
    boot();
    job(f, static_cast<std::uint16_t>(f.size() - 3), true);
    kh::run(board::from_ms(200));
    ASSERT_TRUE(g_done);
    EXPECT_EQ(f.back() == 0, !corrupt);
  }
}

TEST_F(DspLlc, GeaThreeMatchesLibosmogsmBothWays) {
  const std::uint8_t kc[8] = {0x2B, 0xD6, 0x45, 0x9F, 0x82, 0xC5, 0xB3, 0x00};
  const std::uint32_t input = 0x8E9421A3;
  auto plain = ui_frame();
  // Each byte goes in just before the last three, so the room for the FCS stays at the end. The
  // frame grows to 60 bytes, long enough to need more than a few bytes of keystream.
  for (int i = 0; i < 40; ++i) plain.insert(plain.end() - 3, static_cast<std::uint8_t>(i * 7));
  // The first three bytes stay readable; ciphering covers everything after them, the FCS included.
  const std::uint16_t offset = 3;
  auto f = plain;
  job(f, static_cast<std::uint16_t>(f.size() - 3), false);
  g_job.v_CipherAlgo = 1;
  g_job.v_CipherStartOffset = offset;
  g_job.v_Input = input;
  // The key goes in as four words, the first byte of each pair in the upper half.
  for (int i = 0; i < 4; ++i) g_job.a_Kc[i] = static_cast<std::uint16_t>(kc[2 * i] << 8 | kc[2 * i + 1]);
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  // Independently: FCS on the plain frame, then the keystream of libosmogsm over the rest.
  std::vector<std::uint8_t> ks(f.size() - offset);
  std::uint8_t key[8];
  std::memcpy(key, kc, 8);
  ASSERT_EQ(
      gprs_cipher_run(ks.data(), static_cast<std::uint16_t>(ks.size()), GPRS_ALGO_GEA3, key, input, GPRS_CIPH_MS2SGSN),
      0);
  std::vector<std::uint8_t> clear = f;
  // Applying the same keystream again removes it. The result also holds the deciphered FCS, which
  // is why the comparison below stops three bytes before the end: plain has only zeros there.
  for (std::size_t i = 0; i < ks.size(); ++i) clear[offset + i] ^= ks[i];
  EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 3, clear.begin()));
  // Guards against a job that ciphered nothing.
  EXPECT_NE(std::vector<std::uint8_t>(f.begin() + offset, f.end() - 3),
            std::vector<std::uint8_t>(plain.begin() + offset, plain.end() - 3));
  // Deciphered on the downlink with the other direction: the network's frame comes back clear and checked.
  std::vector<std::uint8_t> ks_dl(ks.size());
  ASSERT_EQ(gprs_cipher_run(ks_dl.data(), static_cast<std::uint16_t>(ks_dl.size()), GPRS_ALGO_GEA3, key, input,
                            GPRS_CIPH_SGSN2MS),
            0);
  // clear already carries a correct FCS from the uplink job, so ciphering it with the downlink
  // keystream gives a frame as the network would send it.
  std::vector<std::uint8_t> dl = clear;
  for (std::size_t i = 0; i < ks_dl.size(); ++i) dl[offset + i] ^= ks_dl[i];
  // boot and job leave the cipher fields of g_job alone, so algorithm, offset, key and input still
  // hold from the first half.
  boot();
  job(dl, static_cast<std::uint16_t>(dl.size() - 3), true);
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 3, dl.begin()));
  EXPECT_EQ(dl.back(), 0);
}

TEST_F(DspLlc, KeyAndInputAreLeftOutOfTheExchangeLog) {
  auto frame = ui_frame();
  job(frame, static_cast<std::uint16_t>(frame.size() - 3), false);
  g_job.v_CipherAlgo = 1;
  g_job.v_Input = 0xA1B2C3D4;
  // The first and last key words are made non-zero so that zeros in the log can only mean they
  // were left out.
  g_job.a_Kc[0] = 0x1111;
  g_job.a_Kc[3] = 0x4444;
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  // Find the 0xA70F record in the log.
  const std::uint16_t* log = RAM_HWL_Base;
  const std::uint16_t* found = nullptr;
  // The bound keeps the words read below inside the log. The search does not stop at a match, so
  // the last one counts; comparing the length word as well helps to tell the record from chance
  // data.
  for (std::size_t i = 0; i + 15 < DSP_LOG_WORDS; ++i)
    if (log[i] == 0xA70F && log[i + 4] == g_job.v_NbFrameBytes) found = log + i;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found[7], 0x0002);  // uplink, ciphered
  // Six words: two of input and four of key. In the pool they are words 7 to 12, with the low half
  // of the input first.
  for (int i = 8; i <= 13; ++i) EXPECT_EQ(found[i], 0) << i;
  // The DSP's own copy keeps them.
  EXPECT_EQ(a_dsp_PoolParameter[7], 0xC3D4);
  EXPECT_EQ(a_dsp_PoolParameter[8], 0xA1B2);
  EXPECT_EQ(a_dsp_PoolParameter[9], 0x1111);
  EXPECT_EQ(a_dsp_PoolParameter[12], 0x4444);
}

TEST_F(DspLlc, DuringAPacketChannelOnlyTheStartMessageIsSent) {
  v_dsp_PdchDes = {0x02, 1, 1};
  auto frame = ui_frame();
  job(frame, static_cast<std::uint16_t>(frame.size() - 3), false);
  // The packet channel's start queued the pool record.
  const u16 pool[9] = {0x4109,
                       0x0003,
                       0xB445,
                       0x0040,
                       hi(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter),
                       lo(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter),
                       0,
                       0,
                       0x0032};
  // The pool record is put in by hand and sent before the job runs, standing for what the
  // channel's start does.
  DSP0_0AppendCommand(pool, 9);
  DSP0_3Send();
  board::the_board().events.run_until(board::the_board().events.now() + 2 * board::kCyclesPerFrame);
  // Taken only after the queued pool record has gone out; an earlier index would count that record
  // as the job's.
  const std::size_t before = board::dsp_board().received().size();
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  const Words w = port_words(before);
  EXPECT_EQ(std::count(w.begin(), w.end(), 0x4109), 0);
  EXPECT_EQ(std::count(w.begin(), w.end(), 0x4106), 1);
  EXPECT_EQ(board::dsp_board().llc_jobs().size(), 1u);
}

TEST_F(DspLlc, FrameLengthLimits) {
  // 4,096 bytes run.
  std::vector<std::uint8_t> big(4096, 0x5A);
  // The largest accepted frame: 4,093 covered bytes and three of FCS.
  job(big, 4093, false);
  kh::run(board::from_ms(200));
  ASSERT_TRUE(g_done);
  ASSERT_EQ(board::dsp_board().llc_jobs().size(), 1u);
  EXPECT_TRUE(board::dsp_board().llc_jobs()[0].fcs_ok);
  // 4,097 bytes on the uplink: an internal fault, blocking; nothing goes to the DSP.
  std::vector<std::uint8_t> over(4097, 0x5A);
  boot();
  job(over, 4094, false);
  {
    ErrorProbe probe;
    const std::size_t before = board::dsp_board().received().size();
    kh::run(board::from_ms(50));
    // A refused job still returns to its task, which must not be left waiting for an answer that
    // will not come.
    EXPECT_TRUE(g_done);
    EXPECT_TRUE(probe.Blocking(0x190D0A01));
    EXPECT_EQ(board::dsp_board().received().size(), before);
    EXPECT_EQ(v_dsp_LlcTiming, 0);
  }
  // On the downlink the length came from the network: answered at once as bad, reported, no restart.
  over.back() = 0;
  // Only 100 bytes are to be covered by the FCS, yet the job is refused: the limit applies to the
  // whole frame.
  job(over, 100, true);
  const std::size_t before = board::dsp_board().received().size();
  // Called directly and not from the LLC task, which works because the refusal returns without
  // waiting for the DSP.
  DSP13_10CtrlLLCFrameRequest(&g_job);
  EXPECT_TRUE(reported(0x190D0A01));
  EXPECT_NE(over.back(), 0);
  EXPECT_EQ(board::dsp_board().received().size(), before);
  EXPECT_TRUE(board::dsp_board().llc_jobs().empty());
}

TEST_F(DspLlc, PendingCircuitCallSetUpHoldsTheJobUntilLayerOneReleasesIt) {
  v_l1a_CsCallPending = 1;
  auto frame = ui_frame();
  job(frame, static_cast<std::uint16_t>(frame.size() - 3), false);
  int frames = 0;
  // Replaces the hook set by boot, so it has to do the same flush and result treatment itself or
  // the job could not finish after its release.
  kh::on_frame([&frames] {
    DSP0_3Send();
    if (board::dsp_board().pending_words() != 0) DSP0_4ResultTreatment();
    if (++frames == 10) {
      kh::note("released");
      // The flag is cleared before the token is given, so the task finds no call pending when it
      // wakes.
      v_l1a_CsCallPending = 0;
      RtkSemProduce(DSP_SEM_LLC_CS);
    }
  });
  kh::run(board::from_ms(300));
  ASSERT_TRUE(g_done);
  // The order proves the wait: a job that ignored the pending call would have noted its end before
  // the tenth frame.
  EXPECT_EQ(kh::log(), (std::vector<std::string>{"released", "done"}));
  EXPECT_EQ(board::dsp_board().llc_jobs().size(), 1u);
}

TEST_F(DspLlc, ADspThatNeverEndsTheJobIsCaughtByTheWatchdog) {
  // Makes the model withhold the end of the job. Frames and flushes go on, so the blocking error
  // can come only from the driver's own time limit, while the task stays inside the request.
  board::dsp_board().llc_silent = true;
  auto frame = ui_frame();
  job(frame, static_cast<std::uint16_t>(frame.size() - 3), false);
  ErrorProbe probe;
  kh::run(board::from_ms(150));
  EXPECT_FALSE(g_done);
  EXPECT_TRUE(probe.Blocking(0x19000309));
}

}  // namespace
