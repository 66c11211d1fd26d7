// L1S traffic channel: the frame counters against GSM 05.02's SACCH and idle
// frames, the SID and TAF positions of GSM 05.08, the speech codec per channel
// mode, the running mode chosen at the entry, handover access bursts, the
// traffic-decode accounting (stale channel, FACCH, adaptive multi-rate frame
// types) and the channel on the booted handset against the DSP model
// (traffic decodes, uplink FACCH, cipher start).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_frames.h"
#include "l1_frame.h"
#include "hw_dspjob.h"

namespace {

using l1_rig::Rig;

using l1s_frames::set_frame;

// GSM 05.02 table 1 (clause 7): the first SACCH frame of a traffic channel in
// the 104-frame multiframe (its four bursts 26 frames apart), and the idle frame
// modulo 26.
struct Channel {
  const char* name;
  std::uint8_t type, ts;
  std::uint32_t sacch;  // FN mod 104 of the SACCH block's first burst
};
const Channel kChannels[] = {
    {"TCH/F TS0", 1, 0, 12},      {"TCH/F TS1", 1, 1, 25},       {"TCH/F TS2", 1, 2, 38},
    {"TCH/F TS3", 1, 3, 51},      {"TCH/F TS4", 1, 4, 64},       {"TCH/F TS5", 1, 5, 77},
    {"TCH/F TS6", 1, 6, 90},      {"TCH/F TS7", 1, 7, 103},      {"TCH/H TS0 sub0", 2, 0, 12},
    {"TCH/H TS1 sub1", 3, 1, 25}, {"TCH/H TS2 sub0", 2, 2, 38},  {"TCH/H TS3 sub1", 3, 3, 51},
    {"TCH/H TS6 sub0", 2, 6, 90}, {"TCH/H TS7 sub1", 3, 7, 103},
};

void no_results(std::uint8_t) {}

class TchUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The DSP started (its command buffers in use), no result handler.
    l1_rig::fresh_start();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = no_results;
    DSP7_0InitAll(0);
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    l1s6_19InitExpectQueues();
  }
  void TearDown() override {
    std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
    std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
    l1s6_19InitExpectQueues();
  }
  static void channel(std::uint8_t type, std::uint8_t ts, std::uint8_t mode = 1) {
    s_l1s_Gl.chan_desc.channel_type = type;
    s_l1s_Gl.chan_desc.timeslot = ts;
    s_l1s_Gl.chan_desc.mode = mode;
  }
  static void position(std::uint8_t d, std::uint8_t p, std::uint8_t t2 = 0) {
    s_l1s_Lo.ded.fn_div13_mod8 = d;
    s_l1s_Lo.ded.fn_sh_mod26 = p;
    s_l1s_Gl.t2 = t2;
  }
};

// ---- Frame counters ---------------------------------------------------------------------------------
TEST_F(TchUnit, CountersMatchTheSacchAndIdleFramesOfGsm0502) {
  for (const Channel& ch : kChannels) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      SCOPED_TRACE(ch.name);
      SCOPED_TRACE(c);
      channel(ch.type, ch.ts);
      // The channel's SACCH burst c (position 12 of cycle c) ...
      std::uint32_t fn = 104 * 37 + (ch.sacch + 26 * c) % 104;
      set_frame(fn);
      l1s4_24SetTchCounters();
      EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 12);
      EXPECT_EQ(s_l1s_Lo.ded.fn_sh_div26_mod4, c);
      EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, (fn / 13) % 8);
      // ... and 13 frames later position 25 (the idle frame of a full-rate channel).
      fn += 13;
      set_frame(fn);
      l1s4_24SetTchCounters();
      EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 25);
      EXPECT_EQ(s_l1s_Lo.ded.fn_sh_div26_mod4, c);
    }
  }
}

TEST_F(TchUnit, Timeslot2AtFrame1000IsSacchPositionOfCycle1) {
  channel(1, 2);
  set_frame(1000);
  l1s4_24SetTchCounters();
  // (1000 - 26) mod 26 = 12 and (974 div 26) mod 4 = 1; 1000 div 13 = 76, 76 mod 8 = 4.
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 12);
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_div26_mod4, 1);
  EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, 4);
  // The advance of the initialisation: position 13, (fn div 13) mod 8 counted at 12.
  l1s4_4TchIncFrameNr();
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 13);
  EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, 5);
}

TEST_F(TchUnit, CounterAdvanceWrapsTheCycleAndTheHoppingIndex) {
  s_l1s_Gl.ma_length = 3;
  s_l1s_Gl.cyc_hop_idx = 2;
  s_l1s_Lo.ded.fn_sh_mod26 = 25;
  s_l1s_Lo.ded.fn_sh_div26_mod4 = 3;
  s_l1s_Lo.ded.fn_div13_mod8 = 7;
  l1s4_4TchIncFrameNr();
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 0);
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_div26_mod4, 0);
  EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, 0);
  EXPECT_EQ(s_l1s_Gl.cyc_hop_idx, 0);
  l1s4_4TchIncFrameNr();
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 1);
  EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, 0);
}

// ---- SID and TAF positions ----------------------------------------------------------------------------
// GSM 05.08 8.3: on TCH/F the SID frames are FN mod 104 = 52..59 (d = 4, t2 0..7);
// on TCH/H speech subchannel 0 FN mod 104 = 0, 2, 4, 6 and 52, 54, 56, 58 (subchannel 1 one frame later);
// on TCH/H data subchannel 0 FN mod 104 = 56..74 with its first burst at 52, subchannel 1 at 70..
TEST_F(TchUnit, SidAndTafPositions) {
  struct Row {
    const char* what;
    std::uint8_t type, mode, d, p, t2;
    bool first_tx, rx_sid, last_rx;
  };
  const Row rows[] = {
      {"F speech d4 t2 0", 1, 1, 4, 0, 0, true, true, false},
      {"F speech d4 t2 7", 1, 1, 4, 7, 7, false, true, true},
      {"F speech d4 t2 8", 1, 1, 4, 8, 8, false, false, false},
      {"F speech d5 t2 0", 1, 1, 5, 0, 0, false, false, false},
      {"F AMR d4 t2 3", 1, 3, 4, 3, 3, false, false, false},
      {"H speech sub0 d0 p0", 2, 1, 0, 0, 0, true, true, false},
      {"H speech sub0 d4 p6", 2, 1, 4, 6, 0, false, true, true},
      {"H speech sub0 d4 p8", 2, 1, 4, 8, 0, false, false, false},
      {"H speech sub1 d1 p1", 3, 1, 1, 1, 0, true, true, false},
      {"H speech sub1 d5 p7", 3, 1, 5, 7, 0, false, true, true},
      {"H speech sub1 d0 p1", 3, 1, 0, 1, 0, false, false, false},
      {"H signalling sub0 d0 p0", 2, 0, 0, 0, 0, true, false, false},
      {"H data sub0 d4 p0", 2, 4, 4, 0, 0, true, true, false},
      {"H data sub0 d5 p23", 2, 4, 5, 23, 0, false, false, true},
      {"H data sub0 d5 p20", 2, 4, 5, 20, 0, false, false, false},
      {"H data sub1 d5 p5", 3, 4, 5, 5, 0, true, true, false},
      {"H data sub1 d6 p20", 3, 4, 6, 20, 0, false, false, true},
      {"H data sub1 d4 p4", 3, 4, 4, 4, 0, false, true, false},
      {"H data sub1 d4 p3", 3, 4, 4, 3, 0, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    channel(r.type, 0, r.mode);
    position(r.d, r.p, r.t2);
    EXPECT_EQ(l1s4_16FirstBurstTxSIDFrame(), r.first_tx);
    EXPECT_EQ(l1s4_20RxSIDFrame(), r.rx_sid);
    EXPECT_EQ(l1s4_17LastBurstRxSIDFrame(), r.last_rx);
  }
}

// ---- Speech codec --------------------------------------------------------------------------------------
TEST_F(TchUnit, SpeechCodecPerChannelMode) {
  struct Row {
    std::uint8_t type, mode, codec;
  };
  const Row rows[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 2}, {1, 3, 3}, {1, 4, 3}, {1, 5, 2}, {1, 6, 1},
                      {2, 1, 4}, {2, 3, 4}, {2, 4, 5}, {2, 5, 4}, {3, 0, 4}, {3, 1, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type) * 10 + r.mode);
    channel(r.type, 0, r.mode);
    s_l1s_InitTch = {};
    l1s4_23SetDspSpeechCodec();
    EXPECT_EQ(s_l1s_InitTch.Speech_codec, r.codec);
  }
  // Half-rate signalling: the DSP's fixed AMR set-up.
  channel(2, 0, 0);
  v_l1s_load_amr_config = 1;
  l1s4_23SetDspSpeechCodec();
  EXPECT_EQ(s_l1s_InitTch.ConfigType, 1);
  EXPECT_EQ(s_l1s_InitTch.AMRConfigParams[0], 10241);
  EXPECT_EQ(s_l1s_InitTch.AMRConfigParams[2], 65535);
  // AMR takes the ordered configuration.
  channel(1, 0, 3);
  const std::uint16_t amr[3] = {0x1234, 0x5678, 0x9ABC};
  std::memcpy(a_l1s_amr_config, amr, sizeof amr);
  v_l1s_load_amr_config = 0;
  l1s4_23SetDspSpeechCodec();
  EXPECT_EQ(s_l1s_InitTch.ConfigType, 0);
  EXPECT_EQ(s_l1s_InitTch.AMRConfigParams[1], 0x5678);
  v_l1s_load_amr_config = 0;
}

// ---- Test-loop end --------------------------------------------------------------------------------------
TEST_F(TchUnit, TestLoopEndStopsTheLoopKindInTheDsp) {
  struct Row {
    std::uint8_t test_mode, stop_type;
  };
  const Row rows[] = {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.test_mode));
    s_l1s_Gl.TestMode = r.test_mode;
    v_l1s_save_amr_config = 1;
    s_l1s_StopTch = {};
    l1s4_19TestModeEnd();
    EXPECT_EQ(s_l1s_Gl.TestMode, 0);
    EXPECT_EQ(s_l1s_StopTch.TchType, r.stop_type);
    EXPECT_EQ(s_l1s_StopTch.SaveConfig, 1);
  }
  v_l1s_save_amr_config = 0;
  {
    ErrorProbe probe;
    s_l1s_Gl.TestMode = 10;
    l1s4_19TestModeEnd();
    EXPECT_TRUE(probe.Blocking(0x13041301));
  }
  {
    // Without a loop: reported, the handset goes on.
    ErrorProbe probe;
    s_l1s_Gl.TestMode = 0;
    s_l1s_StopTch = {};
    l1s4_19TestModeEnd();
    EXPECT_EQ(s_l1s_StopTch.TchType, 0);
    EXPECT_FALSE(probe.Blocking(0x13041300));
  }
}

TEST_F(TchUnit, FacchCarriesTheFillFrameOnlyOnASignallingChannel) {
  l1_MainSapi0Queue = nullptr;  // no LAPDm frame waiting
  for (std::uint8_t mode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(mode));
    channel(1, 2, mode);
    const std::uint16_t* mark = p_dsp_TxBuffPtr;
    l1s4_13EncodeFacch();
    EXPECT_EQ(s_l1s_Lo.ded.facch_data, nullptr);
    if (mode == 1) {
      EXPECT_EQ(p_dsp_TxBuffPtr, mark) << "speech goes on";
      continue;
    }
    ASSERT_EQ(p_dsp_TxBuffPtr - mark, 19);
    EXPECT_EQ(mark[0], 0x0113);
    EXPECT_EQ(mark[3], 0xB0CF);
    // GSM 04.06 fill frame 01 03 01 then 0x2B, two octets a word, the first low.
    EXPECT_EQ(mark[7], 0x0301);
    EXPECT_EQ(mark[8], 0x2B01);
    EXPECT_EQ(mark[18], 0x2B2B);
  }
}

TEST_F(TchUnit, HandoverAccessBurstCarriesTheReferenceAndCountsUnlessType3) {
  channel(1, 2, 1);
  s_l1s_Gl.FreqBand = 2;
  s_l1s_Out.Freq = 62;
  s_l1s_Out.BurstNumber = 1;
  s_l1s_Lo.ded.access_bursts = {0x2A, 0x15, 2};
  l1s4_0TxRach();
  EXPECT_EQ(s_l1s_Ra.RachData, 0x2A);
  EXPECT_EQ(s_l1s_Ra.Bsic, 0x15);
  EXPECT_EQ(s_l1s_Ra.Freq, 62);
  EXPECT_EQ(s_l1s_Ra.Start, 1875);
  EXPECT_EQ(s_l1s_Ra.AccessType, 0);
  EXPECT_EQ(s_l1s_Lo.ded.access_bursts_sent, 1);
  s_l1s_Lo.ded.access_bursts.type = 3;
  l1s4_0TxRach();
  EXPECT_EQ(s_l1s_Lo.ded.access_bursts_sent, 1);
}

// ---- Half-rate sequencer ----------------------------------------------------------------------------------
// The frames of the 26-frame cycle in which the half-rate sequencer transmits a
// normal burst (GSM 05.02: subchannel 0 in the even frames before the SACCH
// frame and the odd ones after it, subchannel 1 in the others; 12 the SACCH
// frame, sent by both through the SACCH step, and 25 the idle frame).
std::vector<unsigned> hr_transmit_positions(std::uint8_t type) {
  s_l1s_Gl.chan_desc.channel_type = type;
  s_l1s_Gl.chan_desc.timeslot = 0;
  s_l1s_Gl.chan_desc.mode = 1;
  s_l1s_Gl.FreqBand = 2;
  s_l1s_Gl.c0_arfcn = 62;
  s_l1s_Gl.ma[0] = 62;
  s_l1s_Gl.ma_length = 1;
  s_l1s_Gl.calc_freq = l1s6_8CalcNormal;
  s_l1s_Lo.ded.fn_sh_mod26 = 0;
  s_l1s_Lo.ded.fn_sh_div26_mod4 = 1;  // no timing-advance or temperature work
  s_l1s_Lo.ded.foi_toi_counter = 6;
  v_dsp_tch_control.TCH_mode = 0;
  v_dsp_tch_control.Speech_codec = 4;  // half-rate speech
  std::vector<unsigned> out;
  for (unsigned p = 0; p < 26; ++p) {
    l1s6_19InitExpectQueues();  // the results are not run here
    const std::uint16_t* mark = p_dsp_TxBuffPtr;
    l1s4_14HrSeq();
    for (const std::uint16_t* w = mark; w < p_dsp_TxBuffPtr && (*w & 0xFF) != 0; w += *w & 0xFF)
      if (w[0] >> 8 == 0x11 && w[2] == HW_DSPJOB_TX_NORMAL && p != 12) out.push_back(p);
    DSP0_3Send();
  }
  v_dsp_tch_control = {};
  return out;
}

TEST_F(TchUnit, HalfRateSubchannelsTransmitInTheirOwnFrames) {
  EXPECT_EQ(hr_transmit_positions(2), (std::vector<unsigned>{0, 2, 4, 6, 8, 10, 13, 15, 17, 19, 21, 23}));
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  EXPECT_EQ(hr_transmit_positions(3), (std::vector<unsigned>{1, 3, 5, 7, 9, 11, 14, 16, 18, 20, 22, 24}));
  // A whole cycle: back at position 0 in the next cycle, (fn div 13) mod 8 counted twice.
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_mod26, 0);
  EXPECT_EQ(s_l1s_Lo.ded.fn_sh_div26_mod4, 2);
  EXPECT_EQ(s_l1s_Lo.ded.fn_div13_mod8, 2);
}

// ---- The whole channel on the booted handset --------------------------------------------------------------
// A TCH order like the rig's, with the given channel type, mode and access bursts.
void post_tch(std::uint8_t type, std::uint8_t mode, std::uint8_t access, std::uint8_t ciphermode = 0) {
  const board::AirCell* cell = board::air_board().cell(l1_rig::kArfcn);
  ASSERT_NE(cell, nullptr);
  auto* r = static_cast<t_mode_TCH_req*>(l1a2_17FifoAlloc(MP_mode_TCH_req));
  ASSERT_NE(r, nullptr);
  const std::uint32_t fn = static_cast<std::uint32_t>(s_l1s_Gl.fn) + 1;
  r->exec_time = {static_cast<std::uint16_t>(fn % 42432), 0};
  r->gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
  r->gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
  r->chan_desc.channel_type = type;
  r->chan_desc.timeslot = 2;
  r->chan_desc.mode = mode;
  r->chan_desc.tsc = cell->bsic & 7;
  r->access_bursts = {0x2A, 0x15, access};
  r->ciphering.ciphermode = ciphermode;
  const std::uint8_t key[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  std::memcpy(r->ciphering.cipherkey, key, sizeof key);
  r->ta_power.ta = 3;
  r->ta_power.power = 5;
  r->ma.length = 1;
  r->ma.ma[0] = l1_rig::kArfcn;
  r->c0_arfcn = l1_rig::kArfcn;
  r->agc = static_cast<s16>(2 * cell->level_dbm);
  r->rlc = 16;
  r->FreqBand = 2;
  r->config_action = 0;
  l1a2_16FifoSend(r);
}

// L1S awake and current (an idle handset sleeps between its blocks).
void wake(Rig& rig) {
  rig.at_interrupt(l1_rig::layer1_every_frame);
  rig.frames(1);
}

TEST(L1sTchRig, EntryChoosesTheRunningMode) {
  struct Row {
    const char* what;
    std::uint8_t type, access, loop;
    std::uint8_t first, after;
  };
  const Row rows[] = {
      {"TCH/F", 1, 0, 0, L1S_MODE_TCH_FR, L1S_MODE_TCH_FR},
      {"TCH/H", 2, 0, 0, L1S_MODE_TCH_HR, L1S_MODE_TCH_HR},
      {"TCH/F handover", 1, 2, 0, L1S_MODE_HO_FR, L1S_MODE_HO_FR},
      {"TCH/H handover", 3, 2, 0, L1S_MODE_HO_HR, L1S_MODE_HO_HR},
      // A test loop pending: 7 frames of wait (modes 20 to 23), then the running mode.
      {"TCH/H handover, loop", 2, 2, 4, L1S_MODE_WAIT_HO_HR, L1S_MODE_HO_HR},
      {"TCH/H, loop", 2, 0, 4, L1S_MODE_WAIT_TCH_HR, L1S_MODE_TCH_HR},
      {"TCH/F, loop", 1, 0, 4, L1S_MODE_WAIT_TCH_FR, L1S_MODE_TCH_FR},
      {"TCH/F handover, loop", 1, 2, 4, L1S_MODE_WAIT_HO_FR, L1S_MODE_HO_FR},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    v_l1s_current_test_mode = 0;
    Rig rig;
    rig.enter_idle();
    wake(rig);
    static Row row;
    row = r;
    rig.at_interrupt([] {
      l1_rig::layer1_every_frame();
      v_l1a_Mode = 3;
      s_l1s_Gl.TestMode = row.loop;  // a loop running when the order comes goes on after the entry
      post_tch(row.type, 1, row.access);
    });
    rig.frames(1);  // the order executes (12) and the mode's work moves on to the entry (13)
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_ENTRY);
    rig.frames(1);
    EXPECT_EQ(s_l1s_Gl.mode, r.first);
    rig.frames(7);
    EXPECT_EQ(s_l1s_Gl.mode, r.after);
    if (r.loop != 0) {
      EXPECT_EQ(s_l1s_Gl.TestMode, r.loop);
    }
    rig.take(l1_rig::kRr);
    rig.take(l1_rig::kLapdm);
    rig.take_temperature_requests();
  }
}

TEST(L1sTchRig, SignallingChannelSendsFillFramesOnTheFacchSpeechDoesNot) {
  for (std::uint8_t mode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Rig rig;
    rig.enter_idle();
    wake(rig);
    static std::uint8_t m;
    m = mode;
    rig.at_interrupt([] {
      l1_rig::layer1_every_frame();
      v_l1a_Mode = 3;
      post_tch(1, m, 0);
    });
    const std::size_t before = board::dsp_board().facch_sent().size();
    rig.frames(30);
    EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_FR);
    const auto& sent = board::dsp_board().facch_sent();
    if (mode == 1) {
      EXPECT_EQ(sent.size(), before);
    } else {
      ASSERT_GT(sent.size(), before);
      std::vector<std::uint8_t> fill(23, 0x2B);
      fill[0] = 0x01;
      fill[1] = 0x03;
      fill[2] = 0x01;
      for (std::size_t i = before; i < sent.size(); ++i) EXPECT_EQ(sent[i], fill);
    }
    rig.take(l1_rig::kRr);
    rig.take(l1_rig::kLapdm);
    rig.take_temperature_requests();
  }
}

TEST(L1sTchRig, HandoverType1SendsFourAccessBurstsThenNormalBursts) {
  Rig rig;
  rig.enter_idle();
  wake(rig);
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 3;
    post_tch(1, 1, 1);
  });
  const std::size_t tx_before = board::dsp_board().tx_bursts().size();
  rig.frames(40);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_FR);
  EXPECT_EQ(s_l1s_Lo.ded.access_bursts_sent, 4);
  std::vector<bool> kinds;
  const auto& tx = board::dsp_board().tx_bursts();
  for (std::size_t i = tx_before; i < tx.size(); ++i) {
    kinds.push_back(tx[i].access);
  }
  ASSERT_GE(kinds.size(), 10u);
  // The first four bursts on the new channel are access bursts carrying the handover reference, then normal bursts.
  EXPECT_EQ(std::vector<bool>(kinds.begin(), kinds.begin() + 5), (std::vector<bool>{true, true, true, true, false}));
  for (std::size_t i = 4; i < kinds.size(); ++i) EXPECT_FALSE(kinds[i]) << i;
  rig.take(l1_rig::kRr);
  rig.take(l1_rig::kLapdm);
  rig.take_temperature_requests();
}

TEST(L1sTchRig, TrafficDecodesOfTheChannelAreCountedAndTheCipherStartsAtTheOrderedFrame) {
  Rig rig;
  rig.enter_idle();
  wake(rig);
  static std::uint32_t order_fn;
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 3;
    order_fn = static_cast<std::uint32_t>(s_l1s_Gl.fn) + 1;
    post_tch(1, 1, 0, 1);
  });
  const std::size_t inits_before = board::dsp_board().cipher_inits().size();
  rig.frames(60);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_FR);
  const auto& inits = board::dsp_board().cipher_inits();
  ASSERT_GT(inits.size(), inits_before);
  // The cipher initialisation of the channel: mode word 1 (A5/1) with T1, T2, T3 of the ordered frame (GSM 05.02).
  const board::Dsp::CipherInit& c = inits[inits_before];
  EXPECT_EQ(c.mode, 1);
  EXPECT_EQ(c.t1, order_fn / 1326);
  EXPECT_EQ(c.t2, order_fn % 26);
  EXPECT_EQ(c.t3, order_fn % 51);
  const board::Dsp::Traffic& t = board::dsp_board().traffic();
  EXPECT_TRUE(t.active);
  EXPECT_EQ(t.cipher[0], 1);
  // One decode per four frames of the channel; each is the current channel's (counted as decoded frames).
  EXPECT_GE(t.decodes, 10u);
  EXPECT_GE(s_l1s_Dbg.Tch_OK, 10u);
  EXPECT_EQ(s_l1s_Lo.ded.DecodeTchId, v_dsp_LastStartTchJobId & 0xF800);
  rig.take(l1_rig::kRr);
  rig.take(l1_rig::kLapdm);
  rig.take_temperature_requests();
}

// A neighbour SCH order whose execution time has passed by the TCH's idle
// frame is dropped there (and answered with MP_error_ind 10), never received;
// one whose time lies ahead waits for it.
TEST(L1sTchRig, SchOrderWhoseTimeHasPassedIsDroppedAtTheIdleFrame) {
  Rig rig;
  rig.enter_idle();
  wake(rig);
  rig.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 3;
    post_tch(1, 1, 0);
  });
  rig.frames(30);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_TCH_FR);
  struct Case {
    const char* what;
    std::int32_t due;  // frames from now
    bool pending_after;
  };
  const Case cases[] = {{"passed 100 frames ago", -100, false}, {"due in 300 frames", 300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static std::int32_t due;
    due = c.due;
    rig.at_interrupt([] {
      l1_rig::layer1_every_frame();
      auto* r = static_cast<t_rx_SCH_req*>(l1a2_17FifoAlloc(MP_rx_SCH_req));
      ASSERT_NE(r, nullptr);
      const std::int64_t fn = (static_cast<std::int64_t>(s_l1s_Gl.fn_mod42432) + due + 42432) % 42432;
      r->exec_time = {static_cast<std::uint16_t>(fn), 100};
      r->agc_arfcn = {64, -100};
      r->repetitions = 1;
      l1a2_16FifoSend(r);
    });
    bool received = false;
    for (int i = 0; i < 30; ++i) {  // a whole 26-multiframe with its idle frame
      rig.frames(1);
      received = received || s_l1s_Gl.ncell_SCH_active != 0;
    }
    EXPECT_FALSE(received);
    EXPECT_EQ(s_l1s_Gl.queue_idx[1] != 0, c.pending_after);
    rig.take(l1_rig::kRr);
    rig.take(l1_rig::kLapdm);
    rig.take_temperature_requests();
  }
}

// ---- Traffic-decode accounting -------------------------------------------------------------------------------
class TchDecode : public TchUnit {
 protected:
  void SetUp() override {
    TchUnit::SetUp();
    s_l1s_Gl.mode = L1S_MODE_TCH_FR;
    s_l1s_Lo.ded.DecodeTchId = 0x2800;
    s_l1s_Lo.ded.pwr_meas_end_rep_period = 0;
    s_l1s_Gl.QueueType = 3;
    std::memset(&s_l1s_Dbg, 0, sizeof s_l1s_Dbg);
    v_l1s_tmp_rxlev_undefined = 0;
    v_l1s_tmp_nb_rxlev_undefined = 0;
  }
  // A decode result as the DSP delivers it (short layout without FACCH).
  static void deliver(std::uint16_t rxqual, std::uint8_t rx_flag, std::uint8_t frame_type,
                      std::uint16_t msg_id = 0x2803, std::uint16_t ratscch = 0) {
    t_dsp_DecodeWithoutFA w{};
    w.RxQual = rxqual;
    w.RX_Flag = rx_flag;
    w.FrameType = frame_type;
    w.RATSCCH_ReqType = ratscch;
    std::memset(&a_Dsp_JobResult[3], 0, sizeof a_Dsp_JobResult[3]);
    std::memcpy(&a_Dsp_JobResult[3], &w, sizeof w);
    v_dsp_MsgId = msg_id;
  }
};

TEST_F(TchDecode, StaleChannelDecodeIsDropped) {
  channel(1, 0, 1);
  deliver(100, 0, 0, 0x1803);  // the id of an earlier channel
  l1s10_13RxTchDecode();
  EXPECT_EQ(s_l1s_Lo.ded.nr_rxqual, 0);
  EXPECT_EQ(s_l1s_Lo.ded.nr_rxqual_sub, 0);
  EXPECT_EQ(s_l1s_Dbg.Tch_KO + s_l1s_Dbg.Tch_OK, 0u);
  deliver(100, 0, 0, 0x2803);
  l1s10_13RxTchDecode();
  EXPECT_EQ(s_l1s_Lo.ded.nr_rxqual, 1);
  EXPECT_EQ(s_l1s_Lo.ded.rxqual_serv, 100);
  EXPECT_EQ(s_l1s_Dbg.Tch_KO, 1u);
}

TEST_F(TchDecode, SpeechAndDataRulesForFullAndSub) {
  struct Row {
    const char* what;
    std::uint8_t type, mode;
    bool taf;
    bool sub;
  };
  const Row rows[] = {
      {"TCH/F speech, TAF", 1, 1, true, true},    {"TCH/F speech, no TAF", 1, 1, false, false},
      {"TCH/F data 9.6, TAF", 1, 5, true, false}, {"TCH/H speech, TAF", 2, 1, true, true},
      {"TCH/H data, TAF", 2, 4, true, false},     {"TCH/F EFR, TAF", 1, 2, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::memset(&s_l1s_Lo.ded, 0, sizeof s_l1s_Lo.ded);
    s_l1s_Lo.ded.DecodeTchId = 0x2800;
    channel(r.type, 0, r.mode);
    deliver(static_cast<std::uint16_t>((r.taf ? 0x8000 : 0) | 900), 0, 0);
    l1s10_13RxTchDecode();
    // RxQual above 655 counts as 655.
    EXPECT_EQ(s_l1s_Lo.ded.nr_rxqual_sub, r.sub ? 1 : 0);
    EXPECT_EQ(s_l1s_Lo.ded.nr_rxqual, r.sub ? 0 : 1);
    EXPECT_EQ(r.sub ? s_l1s_Lo.ded.rxqual_sub : s_l1s_Lo.ded.rxqual_serv, 655);
  }
}

TEST_F(TchDecode, AmrAccountingByRxFlagAndFrameType) {
  struct Row {
    std::uint8_t rx_flag, frame_type;
    std::uint16_t ratscch;
    std::uint16_t serv;         // rxqual_serv added
    std::uint8_t nr_rxqual;     // FULL closed
    std::uint8_t nr_sub;        // rxqual_sub counted
    std::uint8_t nr_no_dtx;     // rxqual_sub_no_dtx_dl counted
    std::uint8_t nr_rxlev;      // pending level moved to FULL (count)
    std::uint8_t nr_rxlev_sub;  // pending level moved to SUB (count)
  };
  const Row rows[] = {
      {0, 0, 0, 655, 1, 0, 0, 2, 0},                                 // nothing received
      {1, 0, 0, 40, 1, 0, 1, 2, 0},                                  // speech good
      {1, 1, 0, 40, 1, 0, 1, 2, 0},                                  // speech degraded
      {1, 3, 0, 40, 1, 0, 1, 2, 0},  {1, 2, 0, 0, 0, 0, 0, 0, 0},    // onset: nothing, level held
      {1, 4, 0, 0, 0, 0, 0, 0, 0},   {1, 5, 0, 0, 0, 1, 1, 0, 2},    // SID: SUB and no-DTX sets
      {1, 6, 0, 0, 0, 1, 1, 0, 2},   {1, 7, 0, 655, 1, 0, 0, 2, 0},  // no data, no RATSCCH: bad frame
      {1, 7, 1, 0, 1, 0, 0, 2, 0},                                   // RATSCCH
      {1, 9, 0, 0, 1, 0, 0, 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.rx_flag) * 100 + r.frame_type * 10 + r.ratscch);
    std::memset(&s_l1s_Lo.ded, 0, sizeof s_l1s_Lo.ded);
    s_l1s_Lo.ded.DecodeTchId = 0x2800;
    channel(1, 0, 3);
    v_l1s_tmp_rxlev_undefined = -150;  // two samples pending
    v_l1s_tmp_nb_rxlev_undefined = 2;
    deliver(40, r.rx_flag, r.frame_type, 0x2803, r.ratscch);
    l1s10_13RxTchDecode();
    const t_ded_local& d = s_l1s_Lo.ded;
    EXPECT_EQ(d.rxqual_serv, r.serv);
    EXPECT_EQ(d.nr_rxqual, r.nr_rxqual);
    EXPECT_EQ(d.nr_rxqual_sub, r.nr_sub);
    EXPECT_EQ(d.nr_rxqual_sub_no_dtx_dl, r.nr_no_dtx);
    EXPECT_EQ(d.nr_rxlev, r.nr_rxlev);
    EXPECT_EQ(d.rxlev_serv, r.nr_rxlev ? -150 : 0);
    EXPECT_EQ(d.nr_rxlev_sub, r.nr_rxlev_sub);
    EXPECT_EQ(d.rxlev_sub, r.nr_rxlev_sub ? -150 : 0);
    // The pending level is cleared in every case.
    EXPECT_EQ(v_l1s_tmp_nb_rxlev_undefined, 0);
    EXPECT_EQ(v_l1s_tmp_rxlev_undefined, 0);
  }
}

}  // namespace
