// The SDCCH through the booted layer 1: random access, then RR's
// PH_DEDICATED_REQ for SDCCH/4 sub-channel 2 of the serving cell's combined
// CCCH; L1S reads and sends the own SDCCH and SACCH blocks at their GSM 05.02
// places (clause 7 table 5, combination V: downlink SDCCH/4(2) frames 32-35,
// SACCH/C4(2) frames 42-45 of the odd 51-multiframe, the uplink 15 frames
// later), takes LAPDm's uplink frames from its queues (the fill frame
// otherwise), hands the downlink blocks to LAPDm and the period's
// measurements to RR, and counts the radio link down on lost SACCH blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "l1_cells.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "rtkgener.h"
#include "upvi.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;
using l1_rig::kArfcn;
using l1_rig::kLapdm;
using l1_rig::kRr;
using l1_rig::Rig;
using Block = std::array<std::uint8_t, 23>;

constexpr Block kFill = {0x01, 0x03, 0x01, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                         0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};

bool sdcch_downlink(std::uint32_t fn) { return fn % 51 == 32; }
bool sacch_downlink(std::uint32_t fn) { return fn % 51 == 42 && (fn / 51) % 2 == 1; }
bool sdcch_uplink(std::uint32_t fn) { return fn % 51 == 47; }
bool sacch_uplink(std::uint32_t fn) { return fn % 51 == 6 && (fn / 51) % 2 == 0; }

// The network side of the test: downlink blocks by frame, uplink blocks kept.
struct Net {
  std::optional<Block> sdcch;  // sent in every own SDCCH block
  std::optional<Block> sacch;  // in every own SACCH block (with its layer-1 header)
  std::vector<std::uint32_t> asked;
  std::map<std::uint32_t, Block> up;  // uplink blocks by the frame of their first burst
  std::vector<std::uint8_t> access;   // access bursts
  std::vector<std::uint16_t> access_arfcn;
  std::map<std::uint32_t, std::uint16_t> up_arfcn;  // carrier of each uplink block
  void install() {
    board::air_board().set_downlink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                           board::AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
      if (arfcn != kArfcn || ts != 0) return std::nullopt;
      if (sdcch_downlink(fn) || sacch_downlink(fn)) asked.push_back(fn);
      const std::optional<Block>& b = sdcch_downlink(fn) ? sdcch : sacch_downlink(fn) ? sacch : std::nullopt;
      if (!b) return std::nullopt;
      kind = board::AirChannel::kSdcch4;
      return std::vector<std::uint8_t>(b->begin(), b->end());
    });
    board::air_board().set_uplink([this](std::uint16_t arfcn, std::uint8_t, std::uint32_t fn, board::AirChannel kind,
                                         const std::vector<std::uint8_t>& d) {
      if (kind == board::AirChannel::kRach) {
        access.push_back(d.empty() ? 0 : d[0]);
        access_arfcn.push_back(arfcn);
        return;
      }
      up_arfcn[fn] = arfcn;
      Block b{};
      std::memcpy(b.data(), d.data(), std::min(d.size(), b.size()));
      up[fn] = b;
    });
  }
};

// Camped on the rig's cell with a combined CCCH, one access burst sent; then
// the SDCCH/4 order of the IMMEDIATE ASSIGNMENT (sub-channel 2, timeslot 0).
Ph_DedicatedReq_t sdcch4_request(std::uint8_t rlt_code = 3) {
  Ph_DedicatedReq_t d{};
  d.Arfcn = kArfcn;
  d.StartTime = L1_NONE_U16;
  d.TimeSlot = 0;
  d.MapConf = 0x02;  // SDCCH/4 (combined CCCH)
  d.Scn = 2;
  d.ActMode = 4;  // immediate assignment
  d.TimAdv = 3;
  d.TxPower = 5;
  d.Rlt = rlt_code;  // RADIO-LINK-TIMEOUT (code + 1) x 4 SACCH blocks
  d.Tsc = 7;
  d.FreqBand = 2;
  d.NbFreq = 1;
  d.Ma[0] = kArfcn;
  d.MaioBefore = L1_NONE_U8;
  d.AMRConf[1] = d.AMRConf[2] = 0xFFFF;
  return d;
}

// The cell numbers its frames as L1S will: L1S's frame number names the frame
// after its interrupt (the one its jobs run in).
void align_cell(Rig& rig) {
  rig.at_interrupt(l1_rig::layer1_every_frame);
  rig.frames(1);
  const std::int64_t off =
      static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
  const std::int64_t h = board::Air::kHyperframe;
  ASSERT_TRUE(board::air_board().set_fn_base(kArfcn, static_cast<std::uint32_t>(((off - 1) % h + h) % h)));
}

void to_sdcch(Rig& rig, Net& net, std::uint8_t rlt_code = 3) {
  net.install();
  align_cell(rig);
  rig.synchronise();
  Ph_IdleReq_t r{};
  r.Arfcn = kArfcn;
  r.NoMulti51Pch = 1;
  r.IdxBlocPch = 0;
  r.BsAgBlkRes = 1;
  r.CchCnfGrp = 0x20;  // combined CCCH
  r.BsPaMfrms = 2;
  r.SysinfoToDecode = 0x9F;
  rig.primitive(kRr, PH_IDLE_REQ, body_of(r));
  rig.frames(4);
  EXPECT_EQ(rig.take_temperature_requests(), 1u);
  rig.at_interrupt([] { p_l1a_MainCell->Near->Time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / L1_FN_MOD); });
  Ph_FullCcchReq_t a{};
  a.CchCnfGrp = 0x20;
  a.RachPw = 5;
  a.RachParam = 0;  // M = 1, T = 3
  a.EstabCause = 0xE0;
  a.RandSize = 5;
  a.SendRach = 1;
  rig.primitive(kRr, PH_FULL_CCCH_REQ, body_of(a));
  bool aloha = false;
  for (int i = 0; i < 60 && !aloha; ++i) {
    rig.frames(1);
    for (const auto& m : rig.take(kRr)) aloha = aloha || m.type == PH_ALOHA_IND;
  }
  ASSERT_TRUE(aloha);
  rig.primitive(kRr, PH_DEDICATED_REQ, body_of(sdcch4_request(rlt_code)));
  bool cnf = false;
  for (int i = 0; i < 60 && !(cnf && s_l1s_Gl.mode == L1S_MODE_SDCCH); ++i) {
    rig.frames(1);
    for (const auto& m : rig.take(kRr)) {
      if (m.type != PH_DEDICATED_CNF) continue;
      cnf = true;
      EXPECT_EQ(body_from<Ph_DedicatedCnf_t>(m).Crt, L1_CRT_DONE);
    }
  }
  ASSERT_TRUE(cnf);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_SDCCH);
  EXPECT_EQ(v_l1a_Mode, 4);
  EXPECT_EQ(s_l1s_Gl.chan_desc.channel_type, 4 + 2);
  rig.frames(2);
  rig.take_temperature_requests();
}

// What L1A sent RR and LAPDm, drained into lists.
struct Seen {
  std::vector<Ph_DataInd_t> data;
  std::vector<Ph_DediMeasInd_t> meas;
  std::vector<std::uint8_t> errors;
};
void drain(Rig& rig, Seen& s) {
  rig.take_temperature_requests();
  for (const auto& m : rig.take(kLapdm))
    if (m.type == PH_DATA_IND) s.data.push_back(body_from<Ph_DataInd_t>(m));
  for (const auto& m : rig.take(kRr)) {
    if (m.type == PH_DEDI_MEASURE_IND) s.meas.push_back(body_from<Ph_DediMeasInd_t>(m));
    if (m.type == PH_ERROR_IND) s.errors.push_back(body_from<Ph_ErrorInd_t>(m).ErrorType);
  }
}

// ---- A fake LAPDm: its queues and hooks -------------------------------------------------------

t_RtkQueueEnv g_Main{}, g_Sapi3{};
std::vector<std::uint8_t> g_T200;  // first data octet of each frame handed out
unsigned g_T200FromInterrupt = 0;
constexpr u16 kT200Timer = 200;

void start_t200(Ph_DataReq_t* r) {
  g_T200.push_back(r->Data[0]);
  // T200 runs from the frame interrupt: the kernel's timer start masks the
  // interrupts itself, so it may be called there.
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, kLapdm), kT200Timer), Rtk06_3DetermineTaskNumber(kLapdm), 20, 0, 0);
  ++g_T200FromInterrupt;
}
u8 instance_of(Ph_DataInd_t*) { return 0; }

Msg_t* frame(std::uint8_t first, std::uint8_t fill = 0x2B) {
  auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataReq_t>));
  std::memset(&m->Body.Ph_DataReq, 0, sizeof(Ph_DataReq_t));
  std::memset(m->Body.Ph_DataReq.Data, fill, sizeof m->Body.Ph_DataReq.Data);
  m->Body.Ph_DataReq.Data[0] = first;
  m->Body.Ph_DataReq.Data[1] = 0x3F;
  m->Body.Ph_DataReq.Data[2] = 0x01;
  return m;
}

void install_lapdm(Rig& rig) {
  g_T200.clear();
  g_T200FromInterrupt = 0;
  rig.at_interrupt([] {
    RtkInitQueueEnv(&g_Main);
    RtkInitQueueEnv(&g_Sapi3);
    l1_MainSapi0Queue = &g_Main;
    l1_Sapi3Queue = &g_Sapi3;
    p_l1s_StartTimer = start_t200;
    p_l1s_CalcInstance = instance_of;
  });
  rig.frames(1);
}
void remove_lapdm(Rig& rig) {
  rig.at_interrupt([] {
    l1_MainSapi0Queue = nullptr;
    l1_Sapi3Queue = nullptr;
    p_l1s_StartTimer = nullptr;
    p_l1s_CalcInstance = nullptr;
  });
  rig.frames(1);
}

// ---- Tests --------------------------------------------------------------------------------------

TEST(Sdcch, OwnBlocksAreReadAtTheirPlaces) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  net.asked.clear();
  rig.frames(3 * 102);
  Seen s;
  drain(rig, s);
  unsigned sd = 0, sa = 0;
  for (std::uint32_t fn : net.asked) {
    sd += sdcch_downlink(fn);
    sa += sacch_downlink(fn);
  }
  EXPECT_EQ(sd, 6u) << "one SDCCH block per 51-multiframe";
  EXPECT_EQ(sa, 3u) << "one SACCH block per 102 frames";
}

TEST(Sdcch, EmptyQueuesSendTheFillFrameAndTheSacchHeader) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  net.up.clear();
  rig.frames(2 * 102 + 20);
  Seen s;
  drain(rig, s);
  unsigned n_sdcch = 0, n_sacch = 0;
  for (const auto& [fn, b] : net.up) {
    if (sdcch_uplink(fn)) {
      ++n_sdcch;
      EXPECT_EQ(b, kFill) << "frame " << fn;
    } else if (sacch_uplink(fn)) {
      ++n_sacch;
      // GSM 04.04 layer-1 header: MS power level 5 in force, timing advance 3.
      EXPECT_EQ(b[0], 5);
      EXPECT_EQ(b[1], 3);
      // Until LAPDm gives a report: a MEASUREMENT REPORT UI frame with MEAS-VALID = 1 (not valid).
      const std::uint8_t report[] = {0x01, 0x03, 0x49, 0x06, 0x15, 0x00, 0x40};
      EXPECT_EQ(std::memcmp(b.data() + 2, report, sizeof report), 0);
    } else {
      ADD_FAILURE() << "uplink block at t3 " << fn % 51;
    }
  }
  EXPECT_GE(n_sdcch, 4u);
  EXPECT_GE(n_sacch, 2u);
}

// The uplink bursts' jobs (queue 1 for a block's first burst, queue 7 for the others) deliver
// no result on a signalling channel: layer 1 expects none, so no expectation outlives the
// channel and holds off the idle sleep afterwards.
TEST(Sdcch, UplinkBurstsLeaveNothingExpected) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  net.up.clear();
  for (int k = 0; k < 2 * 102; ++k) {
    rig.frames(1);
    for (int q : {1, 7}) ASSERT_EQ(s_l1s_Gl.rret[q], s_l1s_Gl.wret[q]) << "queue " << q << " after frame " << k;
  }
  Seen s;
  drain(rig, s);
  EXPECT_GE(net.up.size(), 6u) << "SDCCH and SACCH blocks went up";
}

TEST(Sdcch, Sapi3WaitsForSapi0AndEachFrameStartsT200) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  install_lapdm(rig);
  rig.at_interrupt([] {
    RtkQueueEnv(&g_Sapi3, frame(0x0D));  // SAPI 3
    RtkQueueEnv(&g_Main, frame(0x01));   // SAPI 0
  });
  net.up.clear();
  rig.frames(3 * 51 + 20);
  Seen s;
  drain(rig, s);
  std::vector<std::uint8_t> firsts;
  for (const auto& [fn, b] : net.up)
    if (sdcch_uplink(fn)) firsts.push_back(b[0]);
  ASSERT_GE(firsts.size(), 3u);
  EXPECT_EQ(firsts[0], 0x01) << "SAPI 0 first";
  EXPECT_EQ(firsts[1], 0x0D) << "then SAPI 3";
  EXPECT_EQ(firsts[2], 0x01) << "then the fill frame";
  EXPECT_EQ(g_T200, (std::vector<std::uint8_t>{0x01, 0x0D}));
  EXPECT_EQ(g_T200FromInterrupt, 2u);
  remove_lapdm(rig);
  (void)rig.take(kLapdm);
}

TEST(Sdcch, OnlyTheLatestSacchFrameIsSent) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  install_lapdm(rig);
  // LAPDm replaces a SACCH frame that still waits (and frees it).
  rig.at_interrupt([] {
    l1_AssocSapi0Buffer = frame(0x01, 0x11);
    void* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = frame(0x01, 0x22);
    upv0_22FreeBuffer(&old);
  });
  net.up.clear();
  rig.frames(2 * 102 + 20);
  Seen s;
  drain(rig, s);
  std::vector<Block> sacch;
  for (const auto& [fn, b] : net.up)
    if (sacch_uplink(fn)) sacch.push_back(b);
  ASSERT_GE(sacch.size(), 2u);
  EXPECT_EQ(sacch[0][5], 0x22) << "the second frame";
  EXPECT_EQ(sacch[0][0], 5) << "the header is layer 1's";
  EXPECT_EQ(sacch[1][5], 0x22) << "the block is repeated while LAPDm gives nothing new";
  remove_lapdm(rig);
}

TEST(Sdcch, DownlinkBlocksReachLapdmAndReportsReachRr) {
  Rig rig;
  Net net;
  // UA on the SDCCH; SYSTEM INFORMATION TYPE 5 on the SACCH with the header
  // ordering power level 7 and timing advance 10.
  net.sdcch = Block{0x01, 0x73, 0x01, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};
  net.sacch = Block{0x07, 0x0A, 0x03, 0x03, 0x49, 0x06, 0x1D};
  to_sdcch(rig, net);
  rig.frames(4 * 102);
  Seen s;
  drain(rig, s);
  unsigned n_sdcch = 0, n_sacch = 0;
  for (const auto& d : s.data) {
    if (d.DataChanType == 2) {
      ++n_sdcch;
      EXPECT_EQ(std::memcmp(d.Data, net.sdcch->data(), 23), 0);
    } else if (d.DataChanType == 1) {
      ++n_sacch;
      EXPECT_EQ(std::memcmp(d.Data, net.sacch->data(), 23), 0);
    }
  }
  EXPECT_GE(n_sdcch, 7u);
  EXPECT_GE(n_sacch, 3u);
  ASSERT_GE(s.meas.size(), 2u) << "a report each period once a whole one has run";
  EXPECT_EQ(s.meas.back().Arfcn, kArfcn);
  EXPECT_EQ(p_l1a_MainCtx->TimingAdvance, 10) << "from the SACCH header";
  EXPECT_EQ(p_l1a_MainCtx->TxPower, 7);
  // The uplink follows the ordered timing advance at the period boundary.
  net.up.clear();
  rig.frames(2 * 102 + 20);
  drain(rig, s);
  bool ta10 = false;
  for (const auto& [fn, b] : net.up)
    if (sacch_uplink(fn) && b[1] == 10) ta10 = true;
  EXPECT_TRUE(ta10);
  EXPECT_EQ(s_l1s_Lo.ded.ta_act, 10);
}

TEST(Sdcch, LostSacchBlocksEndInRadioLinkFailure) {
  Rig rig;
  Net net;
  net.sacch = Block{0x05, 0x03, 0x03, 0x03, 0x49, 0x06, 0x1D};
  to_sdcch(rig, net, 0);  // RADIO-LINK-TIMEOUT 4
  rig.frames(3 * 102);
  Seen s;
  drain(rig, s);
  EXPECT_TRUE(s.errors.empty());
  net.sacch.reset();  // the SACCH is lost from now on
  auto lost = [&net] {
    unsigned n = 0;
    for (std::uint32_t fn : net.asked) n += sacch_downlink(fn);
    return n;
  };
  net.asked.clear();
  for (int i = 0; i < 6 * 102 && s.errors.empty(); ++i) {
    rig.frames(1);
    drain(rig, s);
  }
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0], 16);
  EXPECT_EQ(lost(), 4u) << "the fourth lost block empties a counter of 4";
  for (int i = 0; i < 2 * 102 && s.errors.size() < 2; ++i) {
    rig.frames(1);
    drain(rig, s);
  }
  EXPECT_EQ(s.errors.size(), 2u) << "repeated while the counter stays at 0";
  EXPECT_EQ(lost(), 5u);
}

// A synchronised handover with access bursts (bit 5 of the activation type):
// type 1, four access bursts with the handover reference on the new channel's
// uplink, then normal bursts (GSM 04.08 3.4.4.2).
TEST(Sdcch, SynchronisedHandoverSendsFourAccessBurstsThenBlocks) {
  Rig rig;
  Net net;
  to_sdcch(rig, net);
  board::AirCell target;
  target.arfcn = 70;
  target.bsic = 12;
  target.level_dbm = -75;
  target.fn_base = board::air_board().cell(kArfcn)->fn_base;
  ASSERT_TRUE(board::air_board().add_cell(target));
  rig.at_interrupt([] {
    t_l1a_CtxCell* c = l1_rig::hold_synchronised_cell(70);
    ASSERT_NE(c, nullptr);
    c->Near->OrderList.activity = L1A_ACT_NOTHING;
    c->Near->BSIC = 12;
    c->Near->Time.fn_div42432 = p_l1a_MainCell->Near->Time.fn_div42432;
  });
  rig.frames(1);
  Ph_DedicatedReq_t d = sdcch4_request();
  d.Arfcn = 70;
  d.Ma[0] = 70;
  d.ActMode = 0x01 | 0x20;  // synchronised, access bursts
  d.HandoRef = 0x5A;
  net.access.clear();
  net.access_arfcn.clear();
  rig.primitive(kRr, PH_DEDICATED_REQ, body_of(d));
  Seen s;
  for (int i = 0; i < 4 * 51 && !(s_l1s_Gl.c0_arfcn == 70 && net.access.size() >= 4); ++i) {
    rig.frames(1);
    drain(rig, s);
  }
  net.up.clear();
  rig.frames(2 * 102);
  drain(rig, s);
  EXPECT_EQ(net.access, (std::vector<std::uint8_t>{0x5A, 0x5A, 0x5A, 0x5A})) << "four access bursts, then no more";
  for (std::uint16_t a : net.access_arfcn) EXPECT_EQ(a, 70);
  unsigned blocks = 0;
  for (const auto& [fn, b] : net.up)
    if (net.up_arfcn[fn] == 70) ++blocks;
  EXPECT_GE(blocks, 3u) << "normal bursts after the access bursts";
  EXPECT_EQ(s_l1s_Lo.ded.access_bursts.type, 0);
  EXPECT_EQ(s_l1s_Dbg.SHO, 1u);
  (void)rig.take(kRr);
}

}  // namespace
