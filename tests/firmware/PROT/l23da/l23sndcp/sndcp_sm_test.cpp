// SNDCP's session-management interface and its LLC link events (3GPP TS 44.065 5.1, 6.8):
// activation through LLC by reliability class, deactivation and the link's release, the
// sequence check after an inter-SGSN routing area update, modification, the XID blocks the
// handset answers and what a link's release or reset does to the NSAPIs.
#include <gtest/gtest.h>

#include "hfd2blk.h"
#include "sndcp_rig.h"

namespace {

using namespace sndcp_rig;
using Types = std::vector<std::uint16_t>;

std::uint8_t Nsapi(const power_rig::Received& r) { return r.full.at(0); }
// SNSM_STATUS_REQ's fields.
struct Status {
  std::uint16_t list;
  std::uint8_t select, cause;
};
Status StatusOf(const power_rig::Received& r) {
  Status s{};
  std::memcpy(&s.list, r.full.data(), 2);
  s.select = r.full.at(2);
  s.cause = r.full.at(3);
  return s;
}

TEST(SndcpSm, ActivationWithoutARegisteredUserDoesNothing) {
  Rig rig;
  rig.act(SNSM_ACT_IND, 5, 3, 2);
  const Rig::Out o = rig.out();
  EXPECT_TRUE(o.to_sm.empty());
  EXPECT_TRUE(o.to_ll.empty());
  // After SM's release the user must register again.
  rig.active(5, 3, 3);
  rig.send(kSm, kSn, SNSM_REL_IND, {});
  rig.settle();
  rig.out();
  rig.act(SNSM_ACT_IND, 5, 3, 3);
  EXPECT_TRUE(rig.out().to_ll.empty());
}

TEST(SndcpSm, AcknowledgedActivationEstablishesTheLinkOnceAndReleasesItWithTheLast) {
  Rig rig;
  rig.reg(5);
  rig.reg(6);
  rig.act(SNSM_ACT_IND, 5, 3, 1);
  Rig::Out o = rig.out();
  ASSERT_EQ(o.to_ll.size(), 1u);
  EXPECT_EQ(o.to_ll[0].type, LL_ESTABLISH_REQ);
  EXPECT_EQ(o.to_ll[0].full.at(0), 0);  // no compression proposed: an empty block
  EXPECT_TRUE(o.to_sm.empty());
  rig.ll_params(LL_ESTABLISH_CNF, 3, 500, 1503);
  o = rig.out();
  ASSERT_EQ(rig.sm_types(o), Types{SNSM_ACT_RSP});
  EXPECT_EQ(Nsapi(o.to_sm[0]), 5);
  // The second acknowledged NSAPI on the SAPI in ABM: answered at once, nothing to LLC.
  rig.act(SNSM_ACT_IND, 6, 3, 2);
  o = rig.out();
  ASSERT_EQ(rig.sm_types(o), Types{SNSM_ACT_RSP});
  EXPECT_EQ(Nsapi(o.to_sm[0]), 6);
  EXPECT_TRUE(o.to_ll.empty());
  // Deactivating one of the two keeps the link; the last releases it.
  rig.deact(5);
  o = rig.out();
  EXPECT_EQ(rig.sm_types(o), Types{SNSM_DEACT_RSP});
  EXPECT_TRUE(o.to_ll.empty());
  rig.deact(6);
  o = rig.out();
  EXPECT_EQ(rig.sm_types(o), Types{SNSM_DEACT_RSP});
  ASSERT_EQ(o.to_ll.size(), 1u);
  EXPECT_EQ(o.to_ll[0].type, LL_RELEASE_REQ);
}

TEST(SndcpSm, UnacknowledgedActivationIsAnsweredAfterTheXidConfirmation) {
  Rig rig;
  rig.reg(7);
  rig.act(SNSM_ACT_IND, 7, 9, 3);
  Rig::Out o = rig.out();
  ASSERT_EQ(o.to_ll.size(), 1u);
  EXPECT_EQ(o.to_ll[0].type, LL_XID_REQ);
  EXPECT_EQ(o.to_ll[0].full.at(0), 0);
  EXPECT_TRUE(o.to_sm.empty());
  rig.ll_params(LL_XID_CNF, 9, 500, 0, {}, LL_NO_L3_XID);
  o = rig.out();
  ASSERT_EQ(rig.sm_types(o), Types{SNSM_ACT_RSP});
  EXPECT_EQ(Nsapi(o.to_sm[0]), 7);
}

TEST(SndcpSm, SequenceOutsideTheUnconfirmedRangeIsReported) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.active(6, 3, 2);
  rig.npdu(5, 10);  // N-PDU 0 of NSAPI 5, unconfirmed; send number 1
  rig.out();
  // NSAPI 5: R 0 lies in [0, 1]; NSAPI 6 has sent nothing: R 9 is no number it sent.
  t_snsm_SeqInd q{};
  q.v_NbOfNsapi = 2;
  q.a_NpduList[0] = 5;
  q.a_NpduList[1] = 0;
  q.a_NpduList[2] = 6;
  q.a_NpduList[3] = 9;
  rig.send(kSm, kSn, SNSM_SEQ_IND, BodyOf(q));
  rig.settle();
  const Rig::Out o = rig.out();
  ASSERT_EQ(rig.sm_types(o), (Types{SNSM_SEQ_RSP, SNSM_STATUS_REQ}));
  EXPECT_EQ(o.to_sm[0].full.at(0), 1);  // one pair: NSAPI 5 with its own receive number
  EXPECT_EQ(o.to_sm[0].full.at(1), 5);
  EXPECT_EQ(o.to_sm[0].full.at(2), 0);
  const Status s = StatusOf(o.to_sm[1]);
  EXPECT_EQ(s.list, 1u << 6);
  EXPECT_EQ(s.select, 0xFE);
  EXPECT_EQ(s.cause, 0xFB);
  // NSAPI 5 sends its unconfirmed N-PDU again.
  ASSERT_EQ(o.segments.size(), 1u);
  EXPECT_EQ(o.segments[0].pdu[2], 0);
}

struct ModCase {
  const char* name;
  std::uint8_t from, to;  // reliability classes
  std::uint8_t to_sapi;
  Types sm;                         // at once
  std::vector<std::uint8_t> waits;  // the link events on SAPIs 3 / 5 that end the wait
};

TEST(SndcpSm, ModificationFollowsTheModeChangeTable) {
  const ModCase cases[] = {
      {"unack to unack, same SAPI", 3, 3, 3, {SNSM_MOD_RSP}, {}},
      {"unack to unack, new SAPI", 3, 4, 5, {SNSM_MOD_RSP}, {}},
      {"ack to ack, same SAPI", 2, 1, 3, {SNSM_MOD_RSP}, {}},
      {"unack to ack, SAPI in ADM: waits for the establishment", 3, 2, 3, {}, {'E'}},
      {"ack to unack, the last: waits for the release", 2, 3, 3, {}, {'R'}},
      {"ack to ack, new SAPI in ADM: waits for both", 2, 2, 5, {}, {'R', 'E'}},
  };
  for (const ModCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.active(5, 3, c.from);
    rig.act(SNSM_MOD_IND, 5, c.to_sapi, c.to);
    const Rig::Out o = rig.out();
    EXPECT_EQ(rig.sm_types(o), c.sm);
    EXPECT_TRUE(o.to_ll.empty());
    // The wait ends with the last link event it waited for.
    for (std::size_t k = 0; k < c.waits.size(); ++k) {
      EXPECT_TRUE(rig.out().to_sm.empty());
      if (c.waits[k] == 'R')
        rig.release_ind(3, LL_NORMAL_RELEASE);
      else
        rig.ll_params(LL_ESTABLISH_IND, c.to_sapi, 500, 500);
    }
    if (!c.waits.empty()) {
      EXPECT_EQ(rig.sm_types(rig.out()), Types{SNSM_MOD_RSP});
    }
  }
}

struct XidCase {
  const char* name;
  Bytes block;
  std::uint8_t lgth;  // of the answer
  Bytes answer;
};

TEST(SndcpXid, NetworkBlocksAreAnswered) {
  const XidCase cases[] = {
      {"empty", {}, 0, {}},
      {"Version 1", {0x00, 0x01, 0x01}, 3, {0x00, 0x01, 0x00}},
      {"RFC 1144 entity 0 for NSAPI 5",
       {0x02, 0x07, 0x80, 0x00, 0x04, 0x10, 0x00, 0x20, 0x0F},
       6,
       {0x02, 0x04, 0x00, 0x02, 0x00, 0x00}},
      {"V.42 bis entity 1 and an unknown type skipped",
       {0x07, 0x01, 0x00, 0x01, 0x0A, 0x81, 0x00, 0x07, 0x10, 0x00, 0x20, 0x03, 0x02, 0x00, 0x14},
       6,
       {0x01, 0x04, 0x01, 0x02, 0x00, 0x00}},
      {"Version of length 2", {0x00, 0x02, 0x00, 0x00}, 255, {}},
      {"an entity running past its parameter", {0x02, 0x03, 0x80, 0x00, 0x04}, 255, {}},
      {"a parameter running past the block", {0x00, 0x05, 0x00}, 255, {}},
  };
  for (const XidCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.active(5, 3, 3);
    rig.ll_params(LL_XID_IND, 3, 500, 0, c.block);
    const Rig::Out o = rig.out();
    ASSERT_EQ(o.to_ll.size(), 1u);
    EXPECT_EQ(o.to_ll[0].type, LL_XID_RSP);
    ASSERT_EQ(o.to_ll[0].full.at(0), c.lgth);
    if (c.lgth != 255) {
      EXPECT_EQ(Bytes(o.to_ll[0].full.begin() + 3, o.to_ll[0].full.begin() + 3 + c.lgth), c.answer);
      EXPECT_TRUE(o.to_sm.empty());
    } else {
      ASSERT_EQ(rig.sm_types(o), Types{SNSM_STATUS_REQ});
      const Status s = StatusOf(o.to_sm[0]);
      EXPECT_EQ(s.list, 1u << 5);
      EXPECT_EQ(s.select, 0xFE);
      EXPECT_EQ(s.cause, 0xFC);
    }
  }
}

TEST(SndcpEvents, ADmReleaseReportsOnlyTheAcknowledgedNsapis) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.active(6, 3, 3);
  rig.release_ind(3, LL_DM_RCV);
  const Rig::Out o = rig.out();
  ASSERT_EQ(rig.sm_types(o), Types{SNSM_STATUS_REQ});
  const Status s = StatusOf(o.to_sm[0]);
  EXPECT_EQ(s.list, 1u << 5);
  EXPECT_EQ(s.select, 0xFF);
  EXPECT_EQ(s.cause, 0xFD);
}

TEST(SndcpEvents, ResetRestoresTheDefaultN201AndRestartsTheNumbers) {
  Rig rig;
  rig.active(6, 3, 3, 300);
  rig.npdu(6, 10);
  rig.out();
  rig.send(kLl, kSn, LL_RESET_IND, {0, 0, 0, 0, 3, 0, 0, 0});
  rig.settle();
  rig.npdu(6, 1000);
  const Rig::Out o = rig.out();
  // N201-U 500 again, and N-PDU number 0 again.
  ASSERT_EQ(o.segments.size(), 3u);
  EXPECT_EQ(o.segments[0].pdu.size(), 500u);
  EXPECT_EQ(o.segments[0].pdu[3], 0);
}

// Confirmations and statuses LLC cannot give in the SAPI's state are races: reported, dropped.
TEST(SndcpEvents, EventsInAnImpossibleSapiStateAreDroppedWithAReport) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.ll_params(LL_ESTABLISH_CNF, 3, 500, 500);
  rig.send(kLl, kSn, LL_STATUS_IND, {3, LL_NO_PEER_RSP, 0, 0});
  rig.settle();
  EXPECT_EQ(rig.count_report(0xD8020001), 2u);
  EXPECT_EQ(rig.blocking, 0u);
  EXPECT_TRUE(rig.out().to_sm.empty());
}

}  // namespace

namespace {

using namespace sndcp_rig;

// The octet counters of an NSAPI, and the flash data-volume counters the data call manager adds
// them to (recent ones zeroed by every activation).
TEST(SndcpVolume, CountersFollowTheUsersOctets) {
  using namespace hee_SettingParam;
  Rig rig;
  // Saved from the data call manager's task, as it saves them.
  rig.call_in(kUser, [] {
    v_hee_RecentSentVolume::set(7);
    v_hee_TotalSentVolume::set(100);
    v_hee_RecentReceivedVolume::set(9);
    v_hee_TotalReceivedVolume::set(200);
  });
  rig.settle();
  rig.active(5, 3, 3);
  EXPECT_EQ(v_hee_RecentSentVolume::get(), 0u);
  EXPECT_EQ(v_hee_RecentReceivedVolume::get(), 0u);
  EXPECT_EQ(v_hee_TotalSentVolume::get(), 100u);
  rig.npdu(5, 10);
  rig.npdu(5, 20);
  rig.pdu_in(LL_UNITDATA_IND, 3, {0x65, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03});
  rig.out();
  u32 rx = 0, tx = 0;
  sn3_03GetNbBytes(5, &rx, &tx);
  EXPECT_EQ(rx, 3u);
  EXPECT_EQ(tx, 30u);
  sn3_03GetNbBytes(9, &rx, &tx);
  EXPECT_EQ(rx, 0xFFFFFFFFu);
  EXPECT_EQ(tx, 0xFFFFFFFFu);
  rig.call_in(kUser, [] {
    sn5_62SaveDataVolume(5, 1, 30);
    sn5_62SaveDataVolume(5, 0, 3);
  });
  rig.settle();
  EXPECT_EQ(v_hee_RecentSentVolume::get(), 30u);
  EXPECT_EQ(v_hee_TotalSentVolume::get(), 130u);
  EXPECT_EQ(v_hee_RecentReceivedVolume::get(), 3u);
  EXPECT_EQ(v_hee_TotalReceivedVolume::get(), 203u);
}

}  // namespace

namespace {

using namespace sndcp_rig;

// While the handset's own establishment runs, a network establishment (a collision LLC resolves
// in favour of the handset's SABM) is not answered; N-PDUs of an unacknowledged NSAPI of the SAPI
// wait and go, counted, once the link is up.
TEST(SndcpEvents, OwnEstablishmentHoldsTheSapi) {
  Rig rig;
  rig.active(5, 3, 3);
  rig.reg(6);
  rig.act(SNSM_ACT_IND, 6, 3, 2);
  rig.npdu(5, 10);
  rig.ll_params(LL_ESTABLISH_IND, 3, 500, 500);
  Rig::Out o = rig.out();
  ASSERT_EQ(o.to_ll.size(), 1u);
  EXPECT_EQ(o.to_ll[0].type, LL_ESTABLISH_REQ);
  EXPECT_TRUE(o.segments.empty());
  rig.ll_params(LL_ESTABLISH_CNF, 3, 500, 500);
  o = rig.out();
  EXPECT_EQ(rig.sm_types(o), std::vector<std::uint16_t>{SNSM_ACT_RSP});
  EXPECT_TRUE(o.to_ll.empty());
  ASSERT_EQ(o.segments.size(), 1u);
  EXPECT_EQ(o.segments[0].type, LL_UNITDATA_REQ);
  u32 rx = 0, tx = 0;
  sn3_03GetNbBytes(5, &rx, &tx);
  EXPECT_EQ(tx, 10u);
}

}  // namespace

namespace {

using namespace sndcp_rig;

// NSAPIs or SAPIs out of range from SM or a user are refused with a report, never a restart.
TEST(SndcpSm, OutOfRangeNsapisAndSapisAreRefusedWithAReport) {
  Rig rig;
  rig.reg(5);
  rig.act(SNSM_ACT_IND, 3, 3, 2);   // NSAPI 3
  rig.act(SNSM_ACT_IND, 5, 4, 2);   // SAPI 4
  rig.act(SNSM_MOD_IND, 16, 3, 2);  // NSAPI 16
  rig.deact(20);
  rig.reg(16);
  rig.npdu(2, 10);
  const Rig::Out o = rig.out();
  EXPECT_TRUE(o.to_sm.empty());
  EXPECT_TRUE(o.to_ll.empty());
  EXPECT_TRUE(o.segments.empty());
  for (std::uint32_t code : {0xD8010101u, 0xD8010301u, 0xD8010201u, 0xD8030101u, 0xD8030201u})
    EXPECT_TRUE(rig.has_report(code)) << std::hex << code;
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
