// Extended measurement results of packet idle, on the real kernel in simulated
// time: the samples of the 51-multiframe (111, 112) and of the 52-multiframe
// modes (145, 146) kept inside the gain window, the report to L1A once every
// carrier has five samples and the measurement period is over, the paging
// decision that waited for the monitoring, and the results that no sequencer of
// the mode can have announced. A driver task runs the result handler; a
// higher-priority task stands in for L1A and records what it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "dsp.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "task_rig.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1_frame.h"

namespace {

using Msg = task_rig::Received;
// What the stand-in for L1A received in the run.
std::vector<Msg>& g_Msgs = task_rig::received();

void RunInTask(std::function<void()> body) { task_rig::run_in_task({.recorded = {PROCESS_L1A}}, std::move(body)); }

std::vector<t_pack_ext_meas_ind> Reports() {
  std::vector<t_pack_ext_meas_ind> v;
  for (const Msg& m : g_Msgs) {
    if (m.op != MP_pack_ext_meas_ind) continue;
    t_pack_ext_meas_ind r{};
    std::memcpy(&r, m.bytes.data(), std::min(sizeof r, m.bytes.size()));
    v.push_back(r);
  }
  return v;
}

class ExtMeas : public ::testing::Test {
 protected:
  void SetUp() override {
    l1_rig::fresh_start();
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
    l1s6_19InitExpectQueues();
    s_l1s_Gl.QueueType = 0;
    s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
    for (s16& s : s_l1s_Lo.idle.Sleep) s = L1S_NEVER;  // the measurement period is over
    s_l1s_Lo.idle.AwakeCounter = 1;                    // no sleep programmed here
    s_l1s_Gprs.ext_int_arfcn = 0xFFFF;
    List(2);
    v_l1s_Nb_MonitoringLeft = 0;
    v_l1s_Nb_Ext_MonitoringLeft = 0;
    v_l1s_pagdec_monitleft = 0;
  }
  // An extended list of n carriers as a new list starts it: gain -180, no samples.
  static void List(u8 n) {
    s_l1s_Gprs.nb_ext_meas = n;
    for (u8 k = 0; k < n; ++k) {
      s_l1s_Gprs.ext_meas_list[k] = static_cast<u16>(10 + k);
      s_l1s_Gprs.ext_agc[k] = -180;
      s_l1s_Gprs.ext_rxlev[k] = 0;
      s_l1s_Gprs.nr_ext_rxlev[k] = 0;
    }
    s_l1s_Gprs.ext_index = s_l1s_Gprs.dsp_read_ext_index = 0;
  }
  // One result: the DSP's level in quarter dB.
  static void Sample(u16 code, s16 quarter_db) {
    a_Dsp_JobResult[0].power.PowerValue = quarter_db;
    l1s17_0HandleResults(code);
  }
  ErrorProbe probe_;
};

// Two carriers at -180 and -195 half dB, five samples each: the report goes up with the tenth
// result only, carries the averages, and empties the list; the paging block's monitoring is then
// over, and the block decoded early (its PagingAction 2: an own block, comparing variant) ends with
// step 26.
TEST_F(ExtMeas, ListMeasuredToCompletionIn51ReportsAndTakesTheDeferredPagingDecision) {
  v_l1s_pagdec_monitleft = 1;
  v_l1s_Nb_Ext_MonitoringLeft = 1;
  s_l1s_Lo.idle.PagingAction = 2;
  s_l1s_Lo.idle.Action = 20;
  std::size_t before_last = 0;
  RunInTask([&] {
    for (int k = 0; k < 9; ++k) Sample(k % 2 == 0 ? 111 : 112, k % 2 == 0 ? -720 : -780);
    before_last = g_Msgs.size();
    EXPECT_EQ(s_l1s_Lo.idle.Action, 20) << "monitoring is left until the list is reported";
    Sample(112, -780);
  });
  EXPECT_EQ(before_last, 0u) << "carrier 1 had four samples only";
  const auto r = Reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ext_meas.nr_neighbour_cells_rxlev, 2);
  EXPECT_EQ(r[0].ext_meas.rxlev[0], -180);
  EXPECT_EQ(r[0].ext_meas.rxlev[1], -195);
  EXPECT_EQ(r[0].ext_meas.rxlev[2], static_cast<s16>(0xFFFF)) << "not in the list";
  for (u16 v : r[0].ext_meas.int_meas) EXPECT_EQ(v, 32767) << "no interference on the 51-multiframe";
  EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 0);
  EXPECT_EQ(v_l1s_Nb_Ext_MonitoringLeft, 0);
  EXPECT_EQ(s_l1s_Lo.idle.Action, 26);
  EXPECT_EQ(s_l1s_Dbg.MeasuredPower, -195);
  EXPECT_FALSE(probe_.Reported());
}

// The deferred paging decision by PagingAction, and where it is not taken.
TEST_F(ExtMeas, DeferredPagingDecision) {
  struct Case {
    const char* name;
    u8 mode, paging_action, monitoring_left, decoded_early, action;
  };
  const Case cases[] = {
      {"NoOwnBlockYetEndsWith8", L1S_MODE_PACK_IDLE_51, 0, 0, 1, 8},
      {"ComparingVariantOfAnEmptyBlockEndsWith8", L1S_MODE_PACK_IDLE_51, 1, 0, 1, 8},
      {"OwnEmptyBlockEndsWith26", L1S_MODE_PACK_IDLE_51, 3, 0, 1, 26},
      {"BaMonitoringStillLeft", L1S_MODE_PACK_IDLE_51, 0, 2, 1, 5},
      {"BlockNotDecodedEarly", L1S_MODE_PACK_IDLE_51, 0, 0, 0, 5},
      {"PacketAccessOnCcch", L1S_MODE_PACK_CCCH, 0, 0, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    s_l1s_Gl.mode = c.mode;
    List(1);
    s_l1s_Gprs.nr_ext_rxlev[0] = 4;
    s_l1s_Gprs.ext_rxlev[0] = -4 * 180;
    s_l1s_Lo.idle.PagingAction = c.paging_action;
    s_l1s_Lo.idle.Action = 5;
    v_l1s_Nb_MonitoringLeft = c.monitoring_left;
    v_l1s_Nb_Ext_MonitoringLeft = 1;
    v_l1s_pagdec_monitleft = c.decoded_early;
    RunInTask([] { Sample(112, -720); });
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(v_l1s_Nb_Ext_MonitoringLeft, 0);
    EXPECT_EQ(s_l1s_Lo.idle.Action, c.action);
  }
  EXPECT_FALSE(probe_.Reported());
}

// A sample outside +-56 half dB of the carrier's gain is dropped and the gain moves 50 toward it;
// the next one, now inside the window, counts. Nothing is measured without a list.
TEST_F(ExtMeas, SampleOutsideTheGainWindowOnlyMovesTheGain) {
  List(1);
  RunInTask([] {
    Sample(111, -400);  // -100 half dB, 80 above the gain of -180
    EXPECT_EQ(s_l1s_Gprs.nr_ext_rxlev[0], 0);
    EXPECT_EQ(s_l1s_Gprs.ext_agc[0], -130);
    Sample(111, -400);  // 30 above -130
    EXPECT_EQ(s_l1s_Gprs.nr_ext_rxlev[0], 1);
    EXPECT_EQ(s_l1s_Gprs.ext_rxlev[0], -100);
    List(0);
    s_l1s_Dbg.MeasuredPower = 0;
    Sample(111, -400);
    EXPECT_EQ(s_l1s_Dbg.MeasuredPower, 0) << "no list: nothing read";
  });
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(probe_.Reported());
}

// The report waits for the end of the measurement period and, on the 52-multiframe, for the
// extended interference estimate's N_AVG_I iterations when one was asked for.
TEST_F(ExtMeas, CompletionConditions) {
  struct Case {
    const char* name;
    u8 mode;
    u16 code;
    bool period_over;
    u16 int_arfcn;
    u32 iterations;
    bool report;
  };
  const Case cases[] = {
      {"I51PeriodRunning", L1S_MODE_PACK_IDLE_51, 111, false, 0xFFFF, 0, false},
      {"I51PeriodOver", L1S_MODE_PACK_IDLE_51, 112, true, 0xFFFF, 0, true},
      {"PacketAccessOnCcch", L1S_MODE_PACK_CCCH, 111, true, 0xFFFF, 0, true},
      {"I52PeriodRunning", L1S_MODE_PACK_IDLE_52, 145, false, 0xFFFF, 0, false},
      {"I52NoInterferenceAsked", L1S_MODE_PACK_IDLE_52, 146, true, 0xFFFF, 0, true},
      {"I52InterferenceShort", L1S_MODE_PACK_IDLE_52, 145, true, 80, 3, false},
      {"I52InterferenceDone", L1S_MODE_PACK_IDLE_52, 145, true, 80, 4, true},
      {"PacketAccessOnPccch", L1S_MODE_PACK_PCCCH, 146, true, 0xFFFF, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    s_l1s_Gl.mode = c.mode;
    for (s16& s : s_l1s_Lo.pack_idle_52.Sleep) s = L1S_NEVER;
    s_l1s_Lo.pack_idle_52.AwakeCounter = 1;
    const s16 sleep6 = c.period_over ? L1S_NEVER : 20;
    if (c.mode == L1S_MODE_PACK_IDLE_52 || c.mode == L1S_MODE_PACK_PCCCH)
      s_l1s_Lo.pack_idle_52.Sleep[6] = sleep6;
    else
      s_l1s_Lo.idle.Sleep[6] = sleep6;
    s_l1s_Gprs.ext_int_arfcn = c.int_arfcn;
    s_l1s_Gprs.int_meas.n_avg_i = 4;
    s_l1s_Gprs.int_meas.intf[2].iteration_index = c.iterations;
    List(1);
    s_l1s_Gprs.nr_ext_rxlev[0] = 4;
    s_l1s_Gprs.ext_rxlev[0] = -4 * 150;
    RunInTask([&] { Sample(c.code, -600); });
    EXPECT_EQ(Reports().size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(Reports()[0].ext_meas.rxlev[0], -150);
      EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 0);
    } else {
      EXPECT_EQ(s_l1s_Gprs.nr_ext_rxlev[0], 5) << "the sample is kept for the report";
      EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 1);
    }
  }
  EXPECT_FALSE(probe_.Reported());
}

// Results that no sequencer of the mode announces stop layer 1: an extended window in transfer
// (0x13110000 + 19 and + 41, nothing measured), code 147 in any mode (+ 45), and a code of the
// handler's range without a row (0x13110002).
TEST_F(ExtMeas, ResultsNoSequencerAnnouncesAreBlockingErrors) {
  struct Case {
    const char* name;
    u8 mode;
    u16 code;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"Ext51InTransfer", L1S_MODE_TRANSFER, 111, 0x13110013},
      {"LastExt51InTransfer", L1S_MODE_TRANSFER, 112, 0x13110013},
      {"Ext52InTransfer", L1S_MODE_TRANSFER, 145, 0x13110029},
      {"LastExt52InTransfer", L1S_MODE_TRANSFER, 146, 0x13110029},
      {"Code147InI51", L1S_MODE_PACK_IDLE_51, 147, 0x1311002D},
      {"Code147InI52", L1S_MODE_PACK_IDLE_52, 147, 0x1311002D},
      {"Code121WithoutRow", L1S_MODE_PACK_IDLE_51, 121, 0x13110002},
      {"Code180WithoutRow", L1S_MODE_PACK_IDLE_52, 180, 0x13110002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorProbe probe;
    SetUp();
    s_l1s_Gl.mode = c.mode;
    List(1);
    Sample(c.code, -600);
    EXPECT_TRUE(probe.Blocking(c.error));
    EXPECT_EQ(s_l1s_Gprs.nr_ext_rxlev[0], 0);
    EXPECT_EQ(s_l1s_Gprs.nb_ext_meas, 1);
  }
}

}  // namespace
