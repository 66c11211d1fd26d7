// L1A's dedicated-channel handlers: the execution time of a new channel
// (first frame outside the own SDCCH and SACCH blocks' first frames, a TCH on
// its block boundary, the timeslot's quarter bit), the handover's timing
// advance from the mobile time difference, the SACCH results (layer-1 header
// as GSM 04.04 codes it, measurement report with at most six near carriers)
// and the refusal of A5/2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "l1_cells.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;
using l1_rig::kArfcn;
using l1_rig::kLapdm;
using l1_rig::kRr;
using l1_rig::mp_body;
using l1_rig::Rig;

// ---- Execution time of a new channel ------------------------------------------------------------

struct Timing {
  t_exec_time exec{};
  t_gsm_time gsm{};
};

Timing timing(u8 chan_type, u8 timeslot, u16 ref, u16 delay, u16 cell_offset = 0, s16 cell_qb = 0, u16 div = 0) {
  t_l1a_CtxNear near{};
  near.Time.fn_mod42432 = cell_offset;
  near.Time.Qb = cell_qb;
  near.Time.fn_div42432 = div;
  t_l1a_CtxCell cell{};
  cell.BcchFreq = kArfcn;
  cell.Near = &near;
  t_l1a_CtxMain c{};
  c.ChanType = chan_type;
  c.TimeSlotNumber = timeslot;
  c.StartTime = L1_NONE_U16;
  p_l1a_MainCtx = nullptr;
  v_l1a_Mode = 3;
  v_l1a_RefTime = ref;
  Timing t;
  EXPECT_TRUE(l1a1_ModeTchTiming(&c, &cell, delay, &t.exec, &t.gsm));
  return t;
}

// SDCCH/8 sub-channel 0 (GSM 05.02: SDCCH frames 0-3, SACCH frames 32-35 of
// the even multiframe, uplink 15 frames later): at g = 100 the channel would
// start at x = 0, the own block's first frame; it moves 4 frames.
TEST(DedicatedTiming, Sdcch8Sub0AtFrame100MovesFourFrames) {
  const Timing t = timing(8, 0, 95, 5);
  EXPECT_EQ(t.exec.tdma_frame, 104);
  EXPECT_EQ(t.gsm.fn_mod42432, 104);
  EXPECT_EQ(t.exec.qb, 0);
}

TEST(DedicatedTiming, Sdcch4Sub2) {
  // SDCCH/4 sub-channel 2 (SDCCH shift 19, SACCH shift 9): at g = 100, x = 0,
  // p = 19, q = 9 lie outside the first frames: taken as it is.
  EXPECT_EQ(timing(4 + 2, 0, 95, 5).exec.tdma_frame, 100);
  // At g = 108, x = 8: q = 17 lies in the SACCH's first uplink frames: 2 frames on (q = 19).
  EXPECT_EQ(timing(4 + 2, 0, 103, 5).exec.tdma_frame, 110);
}

// TCH/F: the order goes to the next frame of position 0, 4 or 8 modulo 13
// (the block boundaries of a 26-multiframe's traffic frames, GSM 05.02).
TEST(DedicatedTiming, TchFullRateMovesToTheBlockBoundary) {
  struct Row {
    u16 g;
    u16 expected;
  } rows[] = {{13 * 10 + 9, 13 * 10 + 13},
              {13 * 10, 13 * 10},
              {13 * 10 + 1, 13 * 10 + 4},
              {13 * 10 + 5, 13 * 10 + 8},
              {13 * 10 + 12, 13 * 11}};
  for (const Row& r : rows) {
    const Timing t = timing(1, 0, static_cast<u16>(r.g - 5), 5);
    EXPECT_EQ(t.exec.tdma_frame, r.expected) << "g = " << r.g;
  }
}

TEST(DedicatedTiming, TchHalfRateTable) {
  // r = g mod 26 -> frames added: to 4, 13, 21 or 30 (the next 0 + 4).
  struct Row {
    u16 r, add;
  } rows[] = {{0, 4}, {4, 0}, {5, 8}, {13, 0}, {14, 7}, {21, 0}, {22, 8}, {25, 5}};
  for (const Row& x : rows) {
    const u16 g = static_cast<u16>(26 * 20 + x.r);
    const Timing t = timing(2, 0, static_cast<u16>(g - 5), 5);
    EXPECT_EQ(t.exec.tdma_frame, g + x.add) << "r = " << x.r;
  }
}

// The timeslot's quarter bit: 625 per timeslot on top of the cell's; past a
// frame the execution moves one frame (the GSM time does not).
TEST(DedicatedTiming, TimeslotQuarterBitWrapsIntoTheNextFrame) {
  const Timing a = timing(1, 2, 1000 - 5, 5, 0, 100);
  EXPECT_EQ(a.exec.qb, 1350);
  const Timing b = timing(1, 7, 1000 - 5, 5, 0, 900);
  EXPECT_EQ(b.exec.qb, 900 + 7 * 625 - 5000);
  EXPECT_EQ(b.exec.tdma_frame, a.exec.tdma_frame + 1);
  EXPECT_EQ(b.gsm.fn_mod42432, a.gsm.fn_mod42432);
}

// The cell's frames are the serving reference plus its offset; past 42,432
// the GSM time's wrap count goes up, 63 wrapping to 0.
TEST(DedicatedTiming, GsmTimeWrapCounter) {
  const Timing a = timing(1, 0, 42420, 5, 20, 0, 5);  // g = 42445 -> 13, div 6
  EXPECT_EQ(a.gsm.fn_mod42432, 13);
  EXPECT_EQ(a.gsm.fn_div42432, 6);
  const Timing b = timing(1, 0, 42420, 5, 20, 0, 63);
  EXPECT_EQ(b.gsm.fn_div42432, 0);
}

// ---- Through the task ------------------------------------------------------------------------

// A synchronised neighbour with its timing against the serving cell.
void neighbour(Rig& rig, u16 arfcn, u16 offset, s16 qb) {
  rig.at_interrupt([arfcn, offset, qb] {
    t_l1a_CtxCell* c = l1_rig::hold_synchronised_cell(arfcn);
    ASSERT_NE(c, nullptr);
    c->Near->OrderList.activity = L1A_ACT_NOTHING;
    c->Near->BSIC = 12;
    c->Near->Time.fn_mod42432 = offset;
    c->Near->Time.Qb = qb;
  });
  rig.frames(1);
}

// L1A on a dedicated channel of the serving cell (its mode 4, timing advance 10).
void dedicated(Rig& rig) {
  rig.synchronise();
  rig.at_interrupt([] {
    v_l1a_Mode = 4;
    p_l1a_MainCtx->ChanType = 4;
    p_l1a_MainCtx->TimingAdvance = 10;
    p_l1a_MainCell->Near->Time.Qb = 1000;
  });
  rig.frames(1);
}

struct HoCase {
  const char* name;
  s16 target_qb;  // against the serving cell's 1000
  u8 act_mode;
  u8 tim_adv;
  int crt;  // -1: an order is posted
  int ta;   // its timing advance
};

class Handover : public ::testing::TestWithParam<HoCase> {};

// Mobile time difference = 10 + (target Qb - serving Qb) / 2; synchronised:
// its remainder by 2500; a negative value gives 0, above 63 either the answer
// Crt 3 (bit 3 of ActMode) or 63. Pre-synchronised without a value: 1.
TEST_P(Handover, TimingAdvanceFromTheMobileTimeDifference) {
  const HoCase& c = GetParam();
  Rig rig;
  dedicated(rig);
  neighbour(rig, 70, 0, static_cast<s16>(1000 + c.target_qb));
  Ph_DedicatedReq_t r{};
  r.Arfcn = 70;
  r.StartTime = L1_NONE_U16;
  r.MapConf = 0x00;  // SDCCH/8
  r.ActMode = c.act_mode;
  r.TimAdv = c.tim_adv;
  r.TxPower = 5;
  r.FreqBand = 2;
  r.NbFreq = 1;
  r.Ma[0] = 70;
  r.MaioBefore = L1_NONE_U8;
  rig.primitive(kRr, PH_DEDICATED_REQ, body_of(r));
  rig.frames(1);
  if (c.crt >= 0) {
    const auto to_rr = rig.take(kRr);
    ASSERT_EQ(to_rr.size(), 1u);
    EXPECT_EQ(to_rr[0].type, PH_DEDICATED_CNF);
    EXPECT_EQ(body_from<Ph_DedicatedCnf_t>(to_rr[0]).Crt, c.crt);
    return;
  }
  const auto* o = reinterpret_cast<const t_mode_SDCCH_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->s_MsgHeader.s_FsmHeader.v_OperationType, MP_mode_SDCCH_req);
  EXPECT_EQ(o->ta_power.ta, c.ta);
  EXPECT_EQ(o->c0_arfcn, 70);
  EXPECT_EQ(o->access_bursts.bsic, 12);
  // The channel is not on the air: stop it before it starts, for the rig.
  rig.at_interrupt([] { s_l1s_Gl.queue_idx[0] = 0; });
  rig.frames(1);
  (void)rig.take(kRr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Handover,
    ::testing::Values(HoCase{"Later200qbRefused", 200, 0x01 | 0x08, 255, 3, 0},
                      HoCase{"Later200qbLimited", 200, 0x01, 255, -1, 63},
                      HoCase{"Earlier100qbRefused", -100, 0x01 | 0x08, 255, -1, 0},
                      HoCase{"Earlier60qb", -60, 0x01, 255, -1, 0}, HoCase{"Later40qb", 40, 0x01, 255, -1, 30},
                      HoCase{"PresyncNoValue", 0, 0x02, 255, -1, 1}, HoCase{"PresyncValue", 0, 0x02, 20, -1, 20},
                      HoCase{"NonSync", 200, 0x00, 255, -1, 0}, HoCase{"OtherTypeTakesOrdered", 0, 0x04, 17, -1, 17},
                      HoCase{"OtherTypeNoValue", 0, 0x04, 255, -1, 0}),
    [](const ::testing::TestParamInfo<HoCase>& i) { return std::string(i.param.name); });

TEST(DedicatedReq, UnknownTargetIsAnsweredCrt2) {
  Rig rig;
  dedicated(rig);
  Ph_DedicatedReq_t r{};
  r.Arfcn = 99;
  r.StartTime = L1_NONE_U16;
  r.ActMode = 1;
  r.FreqBand = 2;
  r.NbFreq = 1;
  r.Ma[0] = 99;
  r.MaioBefore = L1_NONE_U8;
  rig.primitive(kRr, PH_DEDICATED_REQ, body_of(r));
  rig.frames(1);
  const auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 1u);
  EXPECT_EQ(to_rr[0].type, PH_DEDICATED_CNF);
  EXPECT_EQ(body_from<Ph_DedicatedCnf_t>(to_rr[0]).Crt, 2);
}

// ---- SACCH results -------------------------------------------------------------------------------

t_SACCH_ind sacch(std::uint8_t power, std::uint8_t ta) {
  t_SACCH_ind m{};
  m.bfi = 0;
  std::uint8_t block[22] = {power, ta, 0x03, 0x03, 0x49, 0x06, 0x1D};
  std::memcpy(m.data, block, sizeof block);
  m.data23 = 0x2B;
  return m;
}

TEST(SacchResult, HeaderIsDecodedAsGsm0404) {
  Rig rig;
  dedicated(rig);
  struct Row {
    std::uint8_t power, ta;
    std::uint8_t want_power, want_ta;
  } rows[] = {{0x07, 0x0A, 7, 10}, {0xE7, 0x8A, 7, 10}, {0x05, 0x7F, 5, 10}, {0x05, 0xFF, 5, 10}, {0x13, 0x50, 19, 63}};
  for (const Row& r : rows) {
    rig.from_l1s(MP_rx_SACCH_ind, mp_body(sacch(r.power, r.ta)));
    rig.frames(1);
    const auto to_l2 = rig.take(kLapdm);
    ASSERT_EQ(to_l2.size(), 1u);
    const auto d = body_from<Ph_DataInd_t>(to_l2[0]);
    EXPECT_EQ(d.DataChanType, 1);
    EXPECT_EQ(d.Data[0], r.power) << "the block goes whole to LAPDm";
    EXPECT_EQ(d.Data[22], 0x2B);
    EXPECT_EQ(p_l1a_MainCtx->TxPower, r.want_power);
    EXPECT_EQ(p_l1a_MainCtx->TimingAdvance, r.want_ta) << "TA octet " << int(r.ta);
  }
}

// Levels: half dBm halved downward, then GSM 05.08's scale (-219 -> -110 -> 0;
// -93 -> -47 -> 63); neighbours as in idle (toward zero). Six near carriers at
// most: the strongest synchronised ones.
TEST(SacchResult, MeasurementReportNearAndFar) {
  Rig rig;
  dedicated(rig);
  for (u16 f = 70; f < 78; ++f) neighbour(rig, f, 0, 0);
  t_SACCH_ind m{};
  m.bfi = 1;
  m.meas.meas_valid = 1;
  m.meas.rxlev_full = -219;
  m.meas.rxlev_sub = -93;
  m.meas.rxqual_full = 3;
  m.meas.rxqual_sub = 2;
  // 8 synchronised carriers (70..77) with levels rising, one unknown carrier (90), the serving one (62).
  const u16 freqs[] = {70, 71, 72, 73, 74, 75, 76, 77, 90, kArfcn};
  for (int i = 0; i < 10; ++i) {
    m.meas.freq_neighb[i] = freqs[i];
    m.meas.rxlev_neighb[i] = static_cast<s16>(-200 + 10 * i);
  }
  m.meas.length = 2 * 10 + 5;
  rig.from_l1s(MP_rx_SACCH_ind, mp_body(m));
  rig.frames(1);
  EXPECT_TRUE(rig.take(kLapdm).empty()) << "no block: nothing for LAPDm";
  const auto to_rr = rig.take(kRr);
  ASSERT_EQ(to_rr.size(), 1u);
  ASSERT_EQ(to_rr[0].type, PH_DEDI_MEASURE_IND);
  const auto d = body_from<Ph_DediMeasInd_t>(to_rr[0]);
  EXPECT_EQ(d.Arfcn, kArfcn);
  EXPECT_EQ(d.RxLevFull, 0);
  EXPECT_EQ(d.RxLevSub, 63);
  EXPECT_EQ(d.RxQualFull, 3);
  ASSERT_EQ(d.NbMeasNear, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.MeasNear[i].Arfcn, 72 + i) << "the six strongest, in report order";
  ASSERT_EQ(d.NbMeasFar, 4);
  EXPECT_EQ(d.MeasFar[0].Arfcn, 70);
  EXPECT_EQ(d.MeasFar[1].Arfcn, 71);
  EXPECT_EQ(d.MeasFar[2].Arfcn, 90);
  EXPECT_EQ(d.MeasFar[3].Arfcn, kArfcn);
  EXPECT_EQ(d.MeasFar[0].RxLev, 10) << "-200 half dBm: -100 dBm";
}

TEST(SacchResult, InvalidMeasurementsAreNotReported) {
  Rig rig;
  dedicated(rig);
  t_SACCH_ind m = sacch(5, 3);
  m.meas.meas_valid = 0;
  rig.from_l1s(MP_rx_SACCH_ind, mp_body(m));
  rig.frames(1);
  EXPECT_EQ(rig.take(kLapdm).size(), 1u);
  EXPECT_TRUE(rig.take(kRr).empty());
}

// ---- Ciphering ---------------------------------------------------------------------------------------

TEST(Ciphering, A51StartsA52IsRefusedAndNothingChanges) {
  Rig rig;
  dedicated(rig);
  rig.enter_dedicated(8, 0);  // L1S on an SDCCH/8 takes the ciphering order
  Ph_CipheringReq_t c{};
  c.CiphMode = 1;
  c.CiphAlgo = 0;
  for (int i = 0; i < 8; ++i) c.CiphKey[i] = static_cast<std::uint8_t>(0x10 + i);
  rig.primitive(kRr, PH_CIPHERING_REQ, body_of(c));
  rig.frames(1);
  EXPECT_EQ(p_l1a_MainCtx->CipheringFlag, 1) << "A5/1: ciphermode 1";
  const auto* o = reinterpret_cast<const t_ciphering_req*>(a_l1s_BufMode);
  EXPECT_EQ(o->s_MsgHeader.s_FsmHeader.v_OperationType, MP_ciphering_req);
  EXPECT_EQ(o->ciphering.ciphermode, 1);
  rig.frames(3);
  c.CiphAlgo = 1;  // A5/2
  c.CiphKey[0] = 0x99;
  rig.primitive(kRr, PH_CIPHERING_REQ, body_of(c));
  rig.frames(2);
  EXPECT_TRUE(rig.has_report(0x1B010D00)) << "reported, not a restart";
  EXPECT_EQ(p_l1a_MainCtx->CipheringFlag, 1);
  EXPECT_EQ(p_l1a_MainCtx->CipherKey[0], 0x10) << "the running key stays";
  (void)rig.take(kRr);
  (void)rig.take(kLapdm);
  rig.take_temperature_requests();
}

}  // namespace
