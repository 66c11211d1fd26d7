// The power campaign on the booted handset, with a test-side L1S that answers
// every MP_power_req of the neighbour queue with the levels of its radio
// scene: the chunks per pass, the gain search, the averaging into RXLEV
// (GSM 05.08) and one PH_POWER_IND per band group.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"

namespace {

using l1_rig::body_of;
using l1_rig::mp_body;

using l1_rig::kRr;
using l1_rig::Rig;
using B = std::vector<std::uint8_t>;

struct Campaign {
  std::vector<int> chunks;                // NbFreq of every MP_power_req
  std::vector<std::vector<s16>> gains;    // the gains each order carried
  std::vector<power_rig::Received> inds;  // PH_POWER_IND to RR
};

// Runs the campaign: each new power order is answered with level(arfcn).
Campaign RunCampaign(Rig& rig, const std::function<s16(std::uint16_t)>& level, unsigned max_orders = 200) {
  Campaign c;
  int last_id = -1;
  for (unsigned i = 0; i < max_orders * 4 && c.chunks.size() < max_orders; ++i) {
    rig.frames(1);
    for (auto& m : rig.take(kRr)) c.inds.push_back(m);
    if (p_l1a_PowCamp == nullptr && !c.chunks.empty()) break;
    const auto* r = reinterpret_cast<const t_power_req*>(a_l1s_BufNcell);
    if (r->s_MsgHeader.s_FsmHeader.v_OperationType != MP_power_req || r->s_MsgHeader.v_message_id == last_id) continue;
    last_id = r->s_MsgHeader.v_message_id;
    c.chunks.push_back(r->NbFreq);
    std::vector<s16> g;
    t_power_cnf cnf{};
    cnf.s_MsgHeader.v_queue_id = L1_QUEUE_NCELL;
    cnf.s_MsgHeader.v_message_id = r->s_MsgHeader.v_message_id;
    cnf.exec_time.tdma_frame = r->exec_time.tdma_frame;
    for (int k = 0; k < r->NbFreq; ++k) {
      g.push_back(r->agc_arfcn[k].agc);
      cnf.rxlev[k] = level(r->agc_arfcn[k].arfcn);
    }
    c.gains.push_back(g);
    rig.from_l1s(MP_power_cnf, mp_body(cnf));
  }
  rig.frames(2);
  for (auto& m : rig.take(kRr)) c.inds.push_back(m);
  return c;
}

Ph_PowerInd_t Ind(const power_rig::Received& m) {
  Ph_PowerInd_t p{};
  std::memcpy(&p, m.full.data(), std::min(sizeof p, m.full.size()));
  return p;
}

void Request(Rig& rig, std::uint8_t bands, std::uint8_t keep = 0) {
  Ph_PowerReq_t r{};
  r.KeepSynchro = keep;
  r.FreqBand = bands;
  rig.primitive(kRr, PH_POWER_REQ, body_of(r));
}

TEST(L1aPower, EgsmAndDcsMeasure548CarriersInThreeChunksPerPass) {
  Rig rig;
  Request(rig, L1_BAND_EGSM900 | L1_BAND_DCS1800);
  Campaign c = RunCampaign(rig, [](std::uint16_t) -> s16 { return -150; });
  // Gain search: each chunk is found on its second look (gain -192, then -150 + 28).
  const std::vector<int> expect = {185, 185, 185, 185, 178, 178, 185, 185, 178, 185, 185,
                                   178, 185, 185, 178, 185, 185, 178, 185, 185, 178};
  EXPECT_EQ(c.chunks, expect);
  ASSERT_EQ(c.inds.size(), 1u);
  EXPECT_EQ(c.inds[0].type, PH_POWER_IND);
  Ph_PowerInd_t p = Ind(c.inds[0]);
  // -150 half-dBm six times: (-900 - 6) / 12 = -75 dBm -> RXLEV 35; no terminator at 548.
  struct Row {
    int i;
    std::uint16_t arfcn;
  } rows[] = {{0, 0}, {124, 124}, {125, 975}, {173, 1023}, {174, 512}, {547, 885}};
  for (const Row& row : rows) {
    EXPECT_EQ(p.Meas[row.i].Arfcn, row.arfcn) << row.i;
    EXPECT_EQ(p.Meas[row.i].RxLev, 35) << row.i;
  }
  EXPECT_EQ(p_l1a_PowCamp, nullptr);
}

TEST(L1aPower, Gsm900Reports124CarriersAndATerminator) {
  Rig rig;
  Request(rig, L1_BAND_GSM900);
  Campaign c = RunCampaign(rig, [](std::uint16_t a) -> s16 { return a == 10 ? -100 : -150; });
  ASSERT_EQ(c.inds.size(), 1u);
  Ph_PowerInd_t p = Ind(c.inds[0]);
  EXPECT_EQ(p.Meas[0].Arfcn, 1);
  EXPECT_EQ(p.Meas[123].Arfcn, 124);
  EXPECT_EQ(p.Meas[124].Arfcn, 65535);
  // -100 half-dBm six times: (-600 - 6) / 12 = -50 dBm -> RXLEV 60.
  EXPECT_EQ(p.Meas[9].RxLev, 60);
  EXPECT_EQ(p.Meas[0].RxLev, 35);
}

TEST(L1aPower, KeepSynchroTwoAveragesTheGainSearchAndOnePass) {
  Rig rig;
  Request(rig, L1_BAND_GSM900, 2);
  std::vector<int> looks(1024, 0);
  Campaign c = RunCampaign(rig, [&looks](std::uint16_t a) -> s16 { return ++looks[a] <= 2 ? -150 : -110; });
  ASSERT_EQ(c.inds.size(), 1u);
  // Found at -150 on the second look, then one pass at -110: (-260 - 2) / 4 = -65 dBm -> RXLEV 45.
  EXPECT_EQ(Ind(c.inds[0]).Meas[0].RxLev, 45);
  EXPECT_EQ(looks[1], 3);
}

TEST(L1aPower, VeryLowLevelCountsAsTheFloorAndSetsTheFloorGain) {
  Rig rig;
  Request(rig, L1_BAND_GSM900);
  Campaign c = RunCampaign(rig, [](std::uint16_t) -> s16 { return -300; });
  ASSERT_GE(c.gains.size(), 2u);
  // The second order carries the gain of a carrier measured at -300: -220.
  EXPECT_EQ(c.gains[0][0], -192);
  EXPECT_EQ(c.gains[1][0], -220);
  ASSERT_EQ(c.inds.size(), 1u);
  // Never inside a gain window, the search leaves its sum at 0; five passes
  // add -220 each: (-1100 - 6) / 12 = -92 dBm -> RXLEV 18.
  EXPECT_EQ(Ind(c.inds[0]).Meas[0].RxLev, 18);
}

TEST(L1aPower, LockedCellShowsOnlyThatCarrier) {
  Rig rig;
  v_l1a_LockedCell = 30;
  Request(rig, L1_BAND_GSM900);
  Campaign c = RunCampaign(rig, [](std::uint16_t) -> s16 { return -150; });
  v_l1a_LockedCell = 0;
  ASSERT_EQ(c.inds.size(), 1u);
  Ph_PowerInd_t p = Ind(c.inds[0]);
  EXPECT_EQ(p.Meas[0].Arfcn, 30);
  EXPECT_EQ(p.Meas[0].RxLev, 60);
  EXPECT_EQ(p.Meas[1].Arfcn, 1);
  EXPECT_EQ(p.Meas[1].RxLev, 0);
  EXPECT_EQ(p.Meas[30].Arfcn, 0);
  EXPECT_EQ(p.Meas[124].Arfcn, 65535);
}

TEST(L1aPower, BothBandGroupsGiveOneIndicationEach) {
  Rig rig;
  Request(rig, L1_BAND_GSM850 | L1_BAND_EGSM900 | L1_BAND_DCS1800);
  Campaign c = RunCampaign(
      rig, [](std::uint16_t) -> s16 { return -150; }, 400);
  ASSERT_EQ(c.inds.size(), 2u);
  Ph_PowerInd_t first = Ind(c.inds[0]), second = Ind(c.inds[1]);
  EXPECT_EQ(first.Meas[0].Arfcn, 128);
  EXPECT_EQ(first.Meas[123].Arfcn, 251);
  EXPECT_EQ(first.Meas[124].Arfcn, 65535);
  EXPECT_EQ(second.Meas[0].Arfcn, 0);
  EXPECT_EQ(second.Meas[547].Arfcn, 885);
  EXPECT_EQ(second.Meas[547].RxLev, 35);
}

}  // namespace
