// The handset's LAPDm against libosmogsm's LAPDm entity in network mode on an SDCCH:
// the network side acknowledges the establishment with the SABM's information in its
// UA and reassembles a 45-octet message sent in three I frames.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/core/msgb.h>
#include <osmocom/gsm/lapdm.h>
#include <osmocom/gsm/protocol/gsm_08_58.h>
#include <osmocom/gsm/rsl.h>
}

#include <algorithm>
#include <vector>

#include "lapdm_rig.h"

using namespace lapdm_rig;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Carries frames by hand between the handset rig and a libosmogsm channel, so both run in one
// thread without a radio. Uplink frames enter through Up; the layer 3 content they yield reaches
// FromLapdm and collects in g_Rsl. Answers come back through Down, either pushed by ToL1 into
// g_Down or polled from the entity. Both lists are globals shared with the callbacks, so the test
// empties them before it sets up the channel.
struct Rsl {
  std::uint8_t type;
  Bytes l3;
};
std::vector<Rsl> g_Rsl;

int FromLapdm(struct msgb* msg, struct lapdm_entity*, void*) {
  const std::uint8_t* d = msgb_data(msg);
  const std::size_t n = msgb_length(msg);
  // A message shorter than two octets is recorded as type 0 instead of being read past its end.
  Rsl r{n >= 2 ? d[1] : std::uint8_t{0}, {}};
  // RLL header (6 octets), then the layer-3 information IE (0x0B, 2-octet length).
  for (std::size_t i = 6; i + 3 <= n; ++i) {
    if (d[i] == RSL_IE_L3_INFO) {
      // The length is big-endian: 0x00 0x2D gives 45. If it runs past the message, l3 stays empty
      // and the comparison in the test fails.
      const std::size_t len = static_cast<std::size_t>(d[i + 1] << 8 | d[i + 2]);
      if (i + 3 + len <= n) r.l3.assign(d + i + 3, d + i + 3 + len);
      break;
    }
  }
  g_Rsl.push_back(r);
  // The callback owns the message; r already holds copies of the octets.
  msgb_free(msg);
  return 0;
}

// Frames the network side hands its layer 1 (PH-DATA.req).
std::vector<Bytes> g_Down;
int ToL1(struct osmo_prim_hdr* oph, void*) {
  if (oph->msg == nullptr) return 0;
  if (oph->primitive == PRIM_PH_DATA && oph->operation == PRIM_OP_REQUEST) {
    const auto* l2 = static_cast<const std::uint8_t*>(msgb_l2(oph->msg));
    g_Down.emplace_back(l2, l2 + msgb_l2len(oph->msg));
  }
  // Primitives other than a data request are dropped, but their buffer is still freed here.
  msgb_free(oph->msg);
  return 0;
}

void Up(struct lapdm_channel* lc, const std::vector<std::uint8_t>& frame) {
  struct msgb* msg = msgb_alloc_headroom(256, 64, "ul");
  msg->l2h = msgb_put(msg, frame.size());
  std::memcpy(msg->l2h, frame.data(), frame.size());
  struct osmo_phsap_prim pp {};
  osmo_prim_init(&pp.oph, SAP_GSM_PH, PRIM_PH_DATA, PRIM_OP_INDICATION, msg);
  pp.u.data.chan_nr = RSL_CHAN_SDCCH4_ACCH;
  pp.u.data.link_id = 0x00;
  lapdm_phsap_up(&pp.oph, &lc->lapdm_dcch);
}

// Pushed frames go first, then the entity is polled. False means neither source has a frame, and
// out is then unchanged.
bool Down(struct lapdm_channel* lc, Bytes* out) {
  if (!g_Down.empty()) {
    *out = g_Down.front();
    g_Down.erase(g_Down.begin());
    return true;
  }
  struct osmo_phsap_prim pp {};
  if (lapdm_phsap_dequeue_prim(&lc->lapdm_dcch, &pp) < 0) return false;
  const auto* l2 = static_cast<const std::uint8_t*>(msgb_l2(pp.oph.msg));
  out->assign(l2, l2 + msgb_l2len(pp.oph.msg));
  msgb_free(pp.oph.msg);
  return true;
}

}  // namespace

TEST(LapdmOsmoPeer, EstablishmentAndSegmentedMessage) {
  g_Rsl.clear();
  g_Down.clear();
  struct lapdm_channel lc {};
  const int t200[] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
  lapdm_channel_init3(&lc, LAPDM_MODE_BTS, t200, t200, GSM_LCHAN_SDCCH, "peer");
  lapdm_channel_set_l3(&lc, FromLapdm, nullptr);
  lapdm_channel_set_l1(&lc, ToL1, nullptr);

  Rig rig;
  const Bytes lu = {0x05, 0x08, 0x70, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x33, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78};
  Bytes est(2 + lu.size());
  est[0] = L2M_SDCCH << 4;
  est[1] = static_cast<std::uint8_t>(lu.size());
  std::copy(lu.begin(), lu.end(), est.begin() + 2);
  rig.Send(0, DL_CONNECT_REQ);
  rig.Send(0, DL_ESTABLISH_REQ, est);
  Up(&lc, rig.TakeOne(0).f);
  ASSERT_EQ(g_Rsl.size(), 1u);
  EXPECT_EQ(g_Rsl[0].type, RSL_MT_EST_IND);
  EXPECT_EQ(g_Rsl[0].l3, lu);
  Bytes ua;
  ASSERT_TRUE(Down(&lc, &ua));
  rig.Receive(L2M_SDCCH, ua);
  const auto cnf = rig.ToRr();
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].op, DL_ESTABLISH_CNF);

  Bytes msg(45);
  // Neighbouring octets differ (0x41 up to 0x6C), so a lost, repeated or swapped segment shows in
  // the final comparison.
  for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(0x40 + i);
  msg[0] = 0x05;
  Bytes req(2 + msg.size());
  req[1] = 45;
  std::copy(msg.begin(), msg.end(), req.begin() + 2);
  rig.Send(0, DL_DATA_REQ, req);
  UpFrame f{};
  int frames = 0;
  while (rig.Take(0, &f)) {
    ++frames;
    Up(&lc, f.f);
    Bytes ack;
    while (Down(&lc, &ack)) rig.Receive(L2M_SDCCH, ack);
    ASSERT_LT(frames, 10);
  }
  EXPECT_EQ(frames, 3);
  ASSERT_EQ(g_Rsl.size(), 2u);
  EXPECT_EQ(g_Rsl[1].type, RSL_MT_DATA_IND);
  EXPECT_EQ(g_Rsl[1].l3, msg);
  lapdm_channel_exit(&lc);
}
