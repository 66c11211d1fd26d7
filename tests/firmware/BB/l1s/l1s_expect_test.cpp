// DSP-result expectations: the ten queues of expected codes (append, the
// frame's wrap-around check, taking codes back in order, cancelling and
// ignoring) and the dispatch of each result by its code. Blocking reports are
// recorded by the error probe and return, so each case sees its code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din3def.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1_frame.h"
#include "l1s.h"
#include "l1t.h"
#include "hw_dspjob.h"

namespace {

void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

class Expectations : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    std::memset(&s_l1s_Dbg, 0, sizeof s_l1s_Dbg);
    s_l1s_Gl.mode = 2;
    l1s6_19InitExpectQueues();
    std::memset(a_Dsp_ProcId, 0, sizeof a_Dsp_ProcId);
  }
  // A DSP started and answering (the queue-0 check may reset it).
  void boot_dsp() {
    DSP7_0InitAll(0);
    ASSERT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
    ASSERT_FALSE(v_dsp_First_Time);
  }
  static std::size_t windex(int q) { return static_cast<std::size_t>(s_l1s_Gl.wret[q] - &s_l1s_Gl.ret[25 * q]); }
  static std::size_t rindex(int q) { return static_cast<std::size_t>(s_l1s_Gl.rret[q] - &s_l1s_Gl.ret[25 * q]); }
  ErrorProbe probe_;
};

TEST_F(Expectations, InitialQueuesAreEmptyWithoutEndMarkers) {
  for (int q = 0; q < 10; ++q) {
    EXPECT_EQ(windex(q), 0u);
    EXPECT_EQ(rindex(q), 0u);
    EXPECT_EQ(s_l1s_Gl.wdebug[q], &s_l1s_Gl.debug[25 * q]);
  }
  for (std::uint16_t c : s_l1s_Gl.ret) ASSERT_EQ(c, 0xFFFF);
  EXPECT_TRUE(l1s6_18CheckExpectedCodeArray());
}

TEST_F(Expectations, SixAppendsAfterIndex18WrapAtTheFrameCheck) {
  const int q = 2;
  for (int i = 0; i < 18; ++i) l1s56_16ExpectOnQueue(19, q, HW_DSPJOB_POWER_MEASURE);
  l1s58_10CheckWraparound();
  EXPECT_EQ(windex(q), 18u) << "18 does not wrap yet";
  // The results of those jobs arrive before the next frame's jobs.
  s_l1s_Gl.QueueType = q;
  for (int i = 0; i < 18; ++i) ASSERT_EQ(l1s60_1GetExpectCode(), 19);
  for (int i = 0; i < 6; ++i) l1s56_16ExpectOnQueue(static_cast<std::uint32_t>(60 + i), q, HW_DSPJOB_POWER_MEASURE);
  l1s58_10CheckWraparound();
  EXPECT_FALSE(probe_.Reported());
  EXPECT_EQ(s_l1s_Gl.ret[25 * q + 24], 0) << "end marker in the last slot";
  EXPECT_EQ(windex(q), 0u);
  EXPECT_EQ(s_l1s_Gl.wdebug[q], &s_l1s_Gl.debug[25 * q]);
  // The codes come back in order, and the reader wraps at the marker.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l1s60_1GetExpectCode(), 60 + i);
  EXPECT_EQ(rindex(q), 0u);
  EXPECT_TRUE(l1s6_18CheckExpectedCodeArray());
}

TEST_F(Expectations, QueueDrainedWhenItWrapsGoesOnAtTheRegionStart) {
  // Every result of the first 19 jobs arrived before the frame check wrapped the
  // queue: the reader stands on the end marker and must not take it for a code.
  const int q = 0;
  s_l1s_Gl.QueueType = q;
  for (int i = 0; i < 19; ++i) {
    l1s56_16ExpectOnQueue(13, q, HW_DSPJOB_RX_CMI);
    a_Dsp_ProcId[0] = HW_DSPJOB_RX_CMI;
    l1s60_0HandleResults(q);
  }
  l1s58_10CheckWraparound();
  EXPECT_EQ(s_l1s_Gl.ret[19], 0);
  EXPECT_TRUE(l1s6_18CheckExpectedCodeArray());
  const std::uint32_t blocks = s_l1s_Dbg.Smscb_OK + s_l1s_Dbg.Smscb_KO;
  l1s56_16ExpectOnQueue(17, q, HW_DSPJOB_RX_CMI);
  EXPECT_FALSE(l1s6_18CheckExpectedCodeArray());
  l1s60_0HandleResults(q);
  EXPECT_EQ(s_l1s_Dbg.Smscb_OK + s_l1s_Dbg.Smscb_KO - blocks, 1u) << "handled by its row (a cell-broadcast block)";
  EXPECT_EQ(rindex(q), 1u);
  EXPECT_FALSE(probe_.Reported());
  // With nothing new expected, a result finds the queue empty.
  l1s58_10CheckWraparound();
  l1s60_0HandleResults(q);
  EXPECT_TRUE(probe_.Blocking(0x133C0101));
}

TEST_F(Expectations, SeventhAppendAfterIndex18IsRefusedBeforeTheNextQueue) {
  const int q = 4;
  for (int i = 0; i < 18; ++i) l1s56_16ExpectOnQueue(19, q, HW_DSPJOB_POWER_MEASURE);
  l1s58_10CheckWraparound();
  for (int i = 0; i < 6; ++i) l1s56_16ExpectOnQueue(20, q, HW_DSPJOB_POWER_MEASURE);
  EXPECT_FALSE(probe_.Reported());
  l1s56_16ExpectOnQueue(21, q, HW_DSPJOB_POWER_MEASURE);
  EXPECT_TRUE(probe_.Blocking(0x133A0A01));
  EXPECT_EQ(windex(q), 24u);
  EXPECT_EQ(s_l1s_Gl.ret[25 * q + 24], 0xFFFF) << "the slot kept for the marker is not written";
  EXPECT_EQ(s_l1s_Gl.ret[25 * (q + 1)], 0xFFFF) << "nothing in the next queue";
  EXPECT_EQ(s_l1s_Gl.debug[25 * (q + 1)], 0);
  // The defence left its record in the playback trace.
  bool found = false;
  for (std::size_t i = 0; i + 5 <= L1T_PLAYBACK_SIZE; ++i)
    if (std::memcmp(L1C_PLAYBACK_Base + i, "\x06\x13\x3A\x0A\x01", 5) == 0) found = true;
  EXPECT_TRUE(found);
}

TEST_F(Expectations, DescriptorsGiveQueueAndProcedure) {
  t_dsp_RxParam job{};
  job.ProcId = HW_DSPJOB_SCH_RECEIVE;
  job.QueueType = 0x0070;  // high bits are not the queue
  l1s56_17L1sExpect(80, &job);
  l1s56_17L1sExpect(81, &job);
  EXPECT_EQ(windex(0), 2u);
  EXPECT_EQ(s_l1s_Gl.ret[0], 80);
  EXPECT_EQ(s_l1s_Gl.ret[1], 81);
  EXPECT_EQ(s_l1s_Gl.debug[1], HW_DSPJOB_SCH_RECEIVE);
  // One queue per burst: the n-th group of four bits.
  t_dsp_RxParam multi{};
  multi.ProcId = HW_DSPJOB_RX_IDLE52;
  multi.QueueType = 0x9572;
  for (std::uint32_t n = 0; n < 4; ++n) l1s66_14L1sExpect_N(150 + n, &multi, n);
  EXPECT_EQ(s_l1s_Gl.ret[25 * 2], 150);
  EXPECT_EQ(s_l1s_Gl.ret[25 * 7], 151);
  EXPECT_EQ(s_l1s_Gl.ret[25 * 5], 152);
  EXPECT_EQ(s_l1s_Gl.ret[25 * 9], 153);
  EXPECT_EQ(s_l1s_Gl.debug[25 * 9], HW_DSPJOB_RX_IDLE52);
  EXPECT_FALSE(probe_.Reported());
  // A queue number beyond the ten queues is an inconsistency: nothing is written.
  multi.QueueType = 0x000C;
  l1s66_14L1sExpect_N(150, &multi, 0);
  EXPECT_TRUE(probe_.Blocking(0x133A0A01));
  EXPECT_EQ(s_l1s_Gl.ret[25 * 2 + 1], 0xFFFF);
}

TEST_F(Expectations, CancelledOnlyQueueCountsEmptyButAResultForItIsAnError) {
  l1s56_16ExpectOnQueue(2, 0, HW_DSPJOB_RX_CMI);
  l1s56_16ExpectOnQueue(3, 0, HW_DSPJOB_RX_CMI);
  EXPECT_FALSE(l1s6_18CheckExpectedCodeArray());
  s_l1s_Gl.QueueType = 0;
  l1s10_3CancelDspRead(2, 3);
  EXPECT_TRUE(l1s6_18CheckExpectedCodeArray());
  a_Dsp_ProcId[0] = HW_DSPJOB_RX_CMI;
  l1s60_0HandleResults(0);
  EXPECT_TRUE(probe_.Blocking(0x133C0101));
}

TEST_F(Expectations, TrafficAndReportQueuesNeedNoExpectation) {
  // Queue 3 empty: the traffic-channel decode (28); queue 6: the traced report (40).
  // 28 is the result decoding's traffic decode (dropped outside a TCH).
  l1s60_0HandleResults(3);
  EXPECT_EQ(rindex(3), 0u);
  EXPECT_EQ(windex(3), 0u);
  l1s56_16ExpectOnQueue(23, 6, 0x1003);
  l1s60_0HandleResults(6);  // 40: only traced
  EXPECT_EQ(rindex(6), 0u) << "queue 6 untouched";
  EXPECT_EQ(windex(6), 1u);
  // Queue 3 with an expectation takes it.
  s_l1s_Gl.mode = 9;
  std::memset(&a_Dsp_JobResult[3], 0, sizeof a_Dsp_JobResult[3]);
  s_l1s_Lo.ded.DecodeTchId = static_cast<std::uint16_t>(v_dsp_MsgId & 0xF800);
  s_l1s_Dbg.Tch_OK = 0;
  l1s56_16ExpectOnQueue(28, 3, 0x1003);
  l1s60_0HandleResults(3);
  EXPECT_EQ(rindex(3), 1u);
  EXPECT_EQ(s_l1s_Dbg.Tch_OK, 1u) << "a frame of the channel, decoded";
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Expectations, QueueZeroProcedureMismatchResetsTheDspAndIgnoresTheResult) {
  boot_dsp();
  struct Case {
    std::uint16_t recorded, reported;
    bool reset;
  };
  s_l1s_Gl.mode = 2;
  for (Case c :
       {Case{HW_DSPJOB_FB_SEARCH, HW_DSPJOB_FB_SEARCH_GO_ON, false},
        Case{HW_DSPJOB_FB_SEARCH, HW_DSPJOB_FB_SEARCH_STOP, false},
        Case{HW_DSPJOB_FB_SEARCH, HW_DSPJOB_FB_SEARCH, false}, Case{HW_DSPJOB_FB_SEARCH, HW_DSPJOB_FREQ_MEASURE, true},
        Case{HW_DSPJOB_FB_SEARCH_GO_ON, HW_DSPJOB_FB_SEARCH, true},
        Case{HW_DSPJOB_RX_CMI, HW_DSPJOB_POWER_MEASURE, true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.recorded << " " << c.reported);
    unsigned before = board::dsp_board().resets();
    const std::uint32_t blocks = s_l1s_Dbg.Smscb_OK + s_l1s_Dbg.Smscb_KO;
    l1s56_16ExpectOnQueue(17, 0, c.recorded);
    a_Dsp_ProcId[0] = c.reported;
    l1s60_0HandleResults(0);
    EXPECT_EQ(board::dsp_board().resets() - before, c.reset ? 1u : 0u);
    // A mismatched result reaches only the ignore branch: a cell-broadcast
    // block (17) as its ignored form (17 + 183), which has no work of its own.
    EXPECT_EQ(s_l1s_Dbg.Smscb_OK + s_l1s_Dbg.Smscb_KO - blocks, c.reset ? 0u : 1u);
  }
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Expectations, ResultsGoToTheirHandlersByCode) {
  // Each packet handler shows that it took a code by a check only it makes: the idle and
  // access handler (89 to 149, 178 to 182) its mode checks (0x1311xxxx, 89 and 182 outside
  // their modes, 147 planned by no sequencer), the transfer handler (150 to 177) its BA index
  // check on the period's last sample, the handler of the codes from 272 its range check.
  struct Case {
    std::uint16_t code;
    std::uint32_t defence;  // 0: none (a GSM row, the ignore branch or nothing to do)
  };
  s_l1s_Gl.mode = 2;
  const Case cases[] = {
      {89, 0x1311000C},  {147, 0x1311002D}, {182, 0x13110026}, {L1S_RES_BA_MEAS_LAST, L1S_ERR_TRAN_BA_INDEX},
      {366, 0x13110302}, {184, 0},          {271, 0},          {264, 0},
      {262, 0},          {88, 0},           {29, 0},           {39, 0},
      {15, 0},  // cell broadcast: decoded by the result handling itself
      {87, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ErrorProbe probe;
    s_l1s_Lo.idle.dsp_read_ba_index = 34;  // beyond the list: the transfer handler's check fails
    l1s56_16ExpectOnQueue(c.code, 7, 0x2000);
    l1s60_0HandleResults(7);
    if (c.defence != 0) {
      EXPECT_TRUE(probe.Blocking(c.defence));
    } else {
      EXPECT_FALSE(probe.Reported());
    }
  }
}

TEST_F(Expectations, RowOutsideItsModesIsReportedAndStillHandled) {
  struct Case {
    std::uint16_t code;
    std::uint8_t mode;
    std::uint32_t defence;  // 0: accepted
    std::uint32_t decode;   // the CCCH decode's own mode check (0: none raised)
  };
  const Case cases[] = {
      {2, 1, 0x133C0002, 0x130A0200},
      {2, 2, 0, 0},
      {11, 2, 0x133C0008, 0},
      {11, 4, 0, 0},
      {23, 6, 0x133C001B, 0},
      {24, 6, 0, 0},
      {75, 9, 0x133C001E, 0},
      {33, 9, 0, 0},
      {86, 3, 0x133C0023, 0},
      {86, 1, 0, 0},
      {50, 5, 0, 0},  // a dedicated neighbour sample after the release: dropped (below)
      {50, 6, 0, 0},
      {20, 1, 0x133C000E, 0},
      {74, 30, 0, 0},
      {8, 1, 0, 0x130A0200},
      {15, 1, 0x133C000C, 0},
      {15, 2, 0, 0},
      {87, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " in mode " << int(c.mode));
    ErrorProbe probe;
    s_l1s_Gl.mode = c.mode;
    l1s56_16ExpectOnQueue(c.code, 7, 0x2000);
    l1s60_0HandleResults(7);
    if (c.defence != 0) {
      EXPECT_TRUE(probe.Blocking(c.defence));
    }
    if (c.decode != 0) {
      EXPECT_TRUE(probe.Blocking(c.decode));
    }
    if (c.defence == 0 && c.decode == 0) {
      EXPECT_FALSE(probe.Reported());
    }
  }
}

TEST_F(Expectations, IgnoredEarlyDecodeCancelsTheRestOfItsBlockWhenDecoded) {
  struct Case {
    std::uint16_t code;
    std::uint8_t bfi;
    std::uint16_t next;        // the expectation behind it
    std::uint16_t next_after;  // that slot after the handling
  };
  const Case cases[] = {
      {185, 0, 186, 183}, {187, 0, 192, 183}, {191, 1, 192, 192}, {189, 0, 193, 193},
      {198, 0, 201, 183}, {199, 1, 200, 200}, {198, 0, 202, 202}, {184, 0, 186, 186},
  };
  s_l1s_Gl.QueueType = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(c.code, 7, HW_DSPJOB_RX_CMI);
    l1s56_16ExpectOnQueue(c.next, 7, HW_DSPJOB_RX_CMI);
    a_Dsp_JobResult[7].rxnbdecode.Bfi = c.bfi;
    l1s60_0HandleResults(7);
    EXPECT_EQ(s_l1s_Gl.ret[25 * 7 + 1], c.next_after);
  }
  EXPECT_FALSE(probe_.Reported());
}

// Cell-broadcast blocks: an early decode that succeeds ends the block (the
// rest of its expectations cancelled, and with the DSP in DRX the sequencer
// jumps to the block end unless the block's second burst is the next one); one
// that fails changes nothing; the final decode counts a good or a bad block.
TEST_F(Expectations, CellBroadcastEarlyDecodeEndsTheBlockAndTheFinalOneCounts) {
  struct Case {
    std::uint16_t code;
    std::uint8_t bfi;
    std::uint8_t drx_mode, burst;
    std::uint16_t next_after;  // the slot behind it (17) after the handling
    std::uint32_t ok, ko;
    std::uint8_t action;  // the sequencer's next step (33 unchanged)
  };
  const Case cases[] = {
      {15, 0, 1, 2, 183, 1, 0, 36}, {16, 0, 1, 3, 183, 1, 0, 36}, {15, 0, 1, 1, 183, 1, 0, 33},
      {15, 0, 0, 2, 183, 1, 0, 33}, {15, 1, 1, 2, 17, 0, 0, 33},  {17, 0, 0, 0, 17, 1, 0, 33},
      {18, 1, 0, 0, 17, 0, 1, 33},
  };
  s_l1s_Gl.mode = 2;
  s_l1s_Gl.QueueType = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " bfi " << int(c.bfi));
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(c.code, 7, HW_DSPJOB_RX_CMI);
    l1s56_16ExpectOnQueue(17, 7, HW_DSPJOB_RX_CMI);
    std::memset(&s_l1s_Dbg, 0, sizeof s_l1s_Dbg);
    s_l1s_AllowDRX.DRX_Mode = c.drx_mode;
    s_l1s_Lo.idle.Burst = c.burst;
    s_l1s_Lo.idle.Action = 33;
    a_Dsp_JobResult[7].rxnbdecode = t_dsp_Rx_NB_Decode{};
    a_Dsp_JobResult[7].rxnbdecode.Bfi = c.bfi;
    l1s60_0HandleResults(7);
    EXPECT_EQ(s_l1s_Gl.ret[25 * 7 + 1], c.next_after);
    EXPECT_EQ(s_l1s_Dbg.Smscb_OK, c.ok);
    EXPECT_EQ(s_l1s_Dbg.Smscb_KO, c.ko);
    EXPECT_EQ(s_l1s_Lo.idle.Action, c.action);
  }
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Expectations, IgnoredFrequencyBurstSearchConsumesItsDecodeWhenTooLate) {
  // The search's raw position is in symbols: four quarter bits each; FcbToiMax in quarter bits.
  struct Case {
    bool found;
    std::uint16_t toi;
    bool consumed;
  };
  s_l1s_Gl.FcbToiMax = 5124;
  for (Case c : {Case{false, 0, true}, Case{true, 1281, false}, Case{true, 1282, true}, Case{true, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.found << " " << c.toi);
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(77 + 183, 0, HW_DSPJOB_FB_SEARCH);
    l1s56_16ExpectOnQueue(79 + 183, 0, HW_DSPJOB_FB_SEARCH);
    a_Dsp_ProcId[0] = HW_DSPJOB_FB_SEARCH;
    a_Dsp_JobResult[0].fch.fb_found = c.found;
    a_Dsp_JobResult[0].fch.fb_TDMA_toi = c.toi;
    l1s60_0HandleResults(0);
    EXPECT_EQ(rindex(0), c.consumed ? 2u : 1u);
  }
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Expectations, CodeZeroIsAlwaysAnError) {
  l1s56_16ExpectOnQueue(0xFFFF0000u, 1, 0);  // only the low 16 bits are a code: 0
  // 0 in a slot is also the end marker: the reader reaches it as a code only
  // through an append of 0, which the frame check would take for a marker.
  s_l1s_Gl.QueueType = 1;
  l1s60_0HandleResults(1);
  EXPECT_TRUE(probe_.Blocking(0x133C0000));
}

TEST_F(Expectations, CancelAndIgnoreEditEverySlotOfTheQueueOnly) {
  s_l1s_Gl.ret[25 * 5 + 20] = 4;  // outside the live part
  s_l1s_Gl.ret[25 * 6] = 4;       // another queue
  for (std::uint32_t c : {2u, 3u, 4u, 5u, 81u}) l1s56_16ExpectOnQueue(c, 5, HW_DSPJOB_RX_CMI);
  s_l1s_Gl.QueueType = 5;
  l1s10_3CancelDspRead(3, 4);
  l1s10_4IgnoreDspRead(81);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 0], 2);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 1], 183);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 2], 183);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 3], 5);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 4], 264);
  EXPECT_EQ(s_l1s_Gl.ret[125 + 20], 183);
  EXPECT_EQ(s_l1s_Gl.ret[150], 4);
  // Taking the codes skips the cancelled ones.
  EXPECT_EQ(l1s60_1GetExpectCode(), 2);
  EXPECT_EQ(l1s60_1GetExpectCode(), 5);
  EXPECT_EQ(l1s60_1GetExpectCode(), 264);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(Expectations, ResultEntryIsTracedAndItsHandlingTimed) {
  p_l1t_playback = L1C_PLAYBACK_Base + 17;
  l1s56_16ExpectOnQueue(29, 7, HW_DSPJOB_RX_CMI);  // a row with no handling: no read traced
  l1s60_0HandleResults(7);
  EXPECT_EQ(std::memcmp(L1C_PLAYBACK_Base + 17, "\x04\x07\x00", 3), 0);
  // No simulated time passes in the handling: entry and exit read the same step.
  EXPECT_EQ(s_l1s_Dbg.DSP_Result_L1_Entry, s_l1s_Dbg.DSP_Result_L1_Exit);
  EXPECT_EQ(s_l1s_Dbg.DSP_Result_L1_Length, 0);
  // Without the class bit there is no record.
  v_l1t_SetupTrace = static_cast<std::uint16_t>(~L1T_CLASS_RESULT_ENTRY);
  l1s56_16ExpectOnQueue(29, 7, HW_DSPJOB_RX_CMI);  // a row with no handling: no read traced
  l1s60_0HandleResults(7);
  EXPECT_EQ(p_l1t_playback, L1C_PLAYBACK_Base + 19);
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace

namespace {

// Frequency-burst searches: the read turns the DSP's position (symbols) into
// quarter bits; a found burst gives the neighbour's timing, a burst found too
// late for the planned synchronisation decode (77) consumes that decode.
// Frequency estimation: two measurements a frame apart, one of which lies on
// the frequency burst; the estimate holds when exactly one heard it.
TEST_F(Expectations, FrequencyEstimateHoldsWhenExactlyOneMeasurementHeardTheBurst) {
  struct Meas {
    std::uint16_t qual;
    std::int16_t foi;
  };
  struct Case {
    Meas first, second;
    bool ok;
    std::int16_t foi;
  };
  const Case cases[] = {
      {{0x400, 300}, {0, 0}, true, 300},
      {{0, 0}, {0x400, -450}, true, -450},
      {{0x400, 300}, {0x400, 310}, false, 0},
      {{0, 0}, {0, 0}, false, 0},
  };
  s_l1s_Gl.mode = 1;
  s_l1s_Gl.FreqBand = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first.qual << " " << c.second.qual);
    s_l1s_Foi = {};
    s_l1s_Lo.idle.nb_freq_estim_ok = 0;
    const std::uint32_t ko = s_l1s_Dbg.Freq_KO;
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(82, 5, HW_DSPJOB_FREQ_MEASURE);
    l1s56_16ExpectOnQueue(83, 5, HW_DSPJOB_FREQ_MEASURE);
    a_Dsp_JobResult[5].freq = {c.first.qual, c.first.foi};
    l1s60_0HandleResults(5);
    a_Dsp_JobResult[5].freq = {c.second.qual, c.second.foi};
    l1s60_0HandleResults(5);
    EXPECT_EQ(s_l1s_Lo.idle.nb_freq_estim_ok, c.ok ? 1 : 0);
    EXPECT_EQ(s_l1s_Dbg.Freq_KO - ko, c.ok ? 0u : 1u);
    EXPECT_EQ(s_l1s_Foi.Foi, c.foi) << "the DSP's frequency corrected by the estimate";
    if (c.ok) {
      EXPECT_EQ(s_l1s_Foi.FreqBand, 2);
    }
  }
  EXPECT_FALSE(probe_.Reported());
}

class FchResults : public Expectations {
 protected:
  void result(std::uint16_t code, bool found, std::uint16_t raw_toi) {
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(code, 0, HW_DSPJOB_FB_SEARCH);
    if (code == 77) l1s56_16ExpectOnQueue(79, 0, HW_DSPJOB_FB_SEARCH);
    a_Dsp_ProcId[0] = HW_DSPJOB_FB_SEARCH;
    a_Dsp_JobResult[0].fch.Flag = 0x80;  // valid
    a_Dsp_JobResult[0].fch.fb_found = found;
    a_Dsp_JobResult[0].fch.fb_TDMA_toi = raw_toi;
    l1s60_0HandleResults(0);
  }
};

TEST_F(FchResults, FoundBurstGivesTheNeighbourTiming) {
  s_l1s_Gl.mode = 1;
  s_l1s_Lo.idle.Sleep[3] = L1S_NEVER;
  struct Case {
    std::uint16_t raw_toi;  // symbols
    std::uint16_t fn_step, qb;
  };
  // x = 4 x raw + 1875 quarter bits: frames x div 5000, quarter bit x mod 5000.
  for (Case c : {Case{0, 0, 1875}, Case{781, 0, 4999}, Case{782, 1, 3}, Case{2000, 1, 4875}}) {
    SCOPED_TRACE(c.raw_toi);
    s_l1s_Gl.neigh_fn = 100;
    result(76, true, c.raw_toi);
    EXPECT_EQ(s_l1s_Gl.neigh_fn, 100 + c.fn_step);
    EXPECT_EQ(s_l1s_Gl.neigh_qb, c.qb);
  }
  EXPECT_EQ(s_l1s_Dbg.Fch_OK, 4u);
  EXPECT_EQ(s_l1s_Lo.idle.Action, 0) << "no neighbour BCCH scheduled";
  s_l1s_Lo.idle.Sleep[3] = 12;
  result(76, true, 10);
  EXPECT_EQ(s_l1s_Lo.idle.Action, 52);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(FchResults, BurstFoundTooLateConsumesTheDecodeBehindIt) {
  s_l1s_Gl.mode = 2;
  s_l1s_Gl.FcbToiMax = 5124;
  struct Case {
    bool found;
    std::uint16_t raw_toi;
    bool consumed;
  };
  // The position compared is the read's, in quarter bits: 4 x 1281 = 5124 is in time.
  for (Case c : {Case{true, 1281, false}, Case{true, 1282, true}, Case{false, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.found << " " << c.raw_toi);
    result(77, c.found, c.raw_toi);
    EXPECT_EQ(rindex(0), c.consumed ? 2u : 1u);
  }
  EXPECT_EQ(s_l1s_Dbg.Fch_OK, 2u);
  EXPECT_EQ(s_l1s_Dbg.Fch_KO, 1u);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(FchResults, TchSearchPlacesTheBurstInTheNextFrameWhenLate) {
  s_l1s_Gl.mode = 9;
  struct Case {
    std::uint16_t raw_toi;
    std::uint16_t fn_step, qb;
  };
  // x = 4 x raw + 3437: below 5000 the quarter bit; else 4 x raw - 1563 in the next frame.
  for (Case c : {Case{390, 0, 4997}, Case{391, 1, 1}, Case{1000, 1, 2437}}) {
    SCOPED_TRACE(c.raw_toi);
    s_l1s_Gl.neigh_fn = 7;
    result(78, true, c.raw_toi);
    EXPECT_EQ(s_l1s_Gl.neigh_fn, 7 + c.fn_step);
    EXPECT_EQ(s_l1s_Gl.neigh_qb, c.qb);
  }
  result(78, false, 0);
  EXPECT_EQ(s_l1s_Dbg.Fch_KO, 1u);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(FchResults, MissedBurstLetsTheHandsetSleepAgain) {
  s_l1s_Gl.mode = 2;
  s_l1s_Lo.idle.AwakeCounter = 1;
  result(76, false, 0);
  EXPECT_EQ(s_l1s_Lo.idle.AwakeCounter, 0);
  s_l1s_Lo.idle.AwakeCounter = 3;
  result(76, false, 0);
  EXPECT_EQ(s_l1s_Lo.idle.AwakeCounter, 3);
  EXPECT_EQ(s_l1s_Dbg.Fch_KO, 2u);
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace

namespace {

// Synchronisation bursts of a neighbour: two tries (80, 81); a good first try
// makes the second one only consumed (264).
class SchResults : public Expectations {
 protected:
  void sch(std::uint8_t bfi, std::uint16_t snr) {
    a_Dsp_ProcId[0] = HW_DSPJOB_SCH_RECEIVE;
    t_dsp_RxSch& r = a_Dsp_JobResult[0].sch;
    r = t_dsp_RxSch{};
    r.Bfi = bfi;
    r.Snr = snr;
    r.Toi = 50;
    l1s60_0HandleResults(0);
  }
  void expect_two_tries() {
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(80, 0, HW_DSPJOB_SCH_RECEIVE);
    l1s56_16ExpectOnQueue(81, 0, HW_DSPJOB_SCH_RECEIVE);
  }
};

TEST_F(SchResults, GoodFirstTryLeavesTheSecondOnlyConsumed) {
  s_l1s_Gl.mode = 2;
  s_l1s_Gl.ncell_SCH_active = 1;
  expect_two_tries();
  sch(0, 3);
  EXPECT_EQ(s_l1s_Gl.ncell_SCH_active, 0);
  EXPECT_EQ(s_l1s_Gl.ret[1], 81 + 183);
  EXPECT_EQ(s_l1s_Dbg.Sch_OK, 1u);
  sch(0, 3);  // the second result arrives anyway
  EXPECT_EQ(s_l1s_Dbg.Sch_OK, 1u) << "only consumed";
  EXPECT_EQ(rindex(0), 2u);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SchResults, BadTriesMoveOnAFrameAndTheSecondFailureIsCounted) {
  struct Case {
    std::uint8_t bfi;
    std::uint16_t snr;
  };
  // Not decoded, or decoded with a signal-to-noise ratio of 2 or less.
  for (Case c : {Case{1, 10}, Case{0, 2}}) {
    SCOPED_TRACE(testing::Message() << int(c.bfi) << " " << c.snr);
    s_l1s_Gl.mode = 2;
    s_l1s_Gl.neigh_fn = 40;
    s_l1s_Dbg.Sch_KO = 0;
    expect_two_tries();
    sch(c.bfi, c.snr);
    EXPECT_EQ(s_l1s_Gl.neigh_fn, 41) << "the second try is a frame later";
    EXPECT_EQ(s_l1s_Gl.ret[1], 81);
    sch(c.bfi, c.snr);
    EXPECT_EQ(s_l1s_Dbg.Sch_KO, 1u);
    EXPECT_EQ(s_l1s_Dbg.Sch_OK, 0u);
  }
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SchResults, FirstSynchronisationFailingTwiceInNullModeRestartsTheFrequencyControl) {
  s_l1s_Gl.mode = 1;
  s_l1s_Lo.idle.AwakeCounter = 0;
  expect_two_tries();
  sch(1, 0);
  EXPECT_EQ(s_l1s_Gl.InitialSynchroFlag, 1);
  sch(1, 0);
  EXPECT_EQ(s_l1s_Lo.idle.AwakeCounter, 3);
  EXPECT_EQ(s_l1s_Gl.InitialSynchroFlag, 0);
  // Outside null mode a double failure keeps the frequency control as it is.
  s_l1s_Gl.mode = 2;
  s_l1s_Lo.idle.AwakeCounter = 0;
  expect_two_tries();
  sch(1, 0);
  sch(1, 0);
  EXPECT_EQ(s_l1s_Lo.idle.AwakeCounter, 0);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(SchResults, ImmediateDecodeAfterAFrequencyBurst) {
  s_l1s_Gl.mode = 1;
  struct Case {
    std::uint8_t bfi;
    std::uint16_t snr;
    bool good;
  };
  for (Case c : {Case{0, 3, true}, Case{0, 2, false}, Case{1, 9, false}}) {
    SCOPED_TRACE(testing::Message() << int(c.bfi) << " " << c.snr);
    s_l1s_Gl.neigh_fn = 10;
    std::memset(&s_l1s_Dbg, 0, sizeof s_l1s_Dbg);
    l1s6_19InitExpectQueues();
    l1s56_16ExpectOnQueue(79, 0, HW_DSPJOB_FB_SEARCH);
    a_Dsp_ProcId[0] = HW_DSPJOB_FB_SEARCH;
    t_dsp_RxSchImmediate& r = a_Dsp_JobResult[0].schImm;
    r = t_dsp_RxSchImmediate{};
    r.Bfi = c.bfi;
    r.Snr = c.snr;
    l1s60_0HandleResults(0);
    EXPECT_EQ(s_l1s_Gl.neigh_fn, c.good ? 11 : 10);
    EXPECT_EQ(s_l1s_Dbg.Sch_OK, c.good ? 1u : 0u);
    EXPECT_EQ(s_l1s_Dbg.Sch_KO, c.good ? 0u : 1u);
  }
  EXPECT_FALSE(probe_.Reported());
}

}  // namespace
