// The data service manager's process: opening and closing a call for call control, the choice
// of the service, the RLP start with its XID negotiation and connection, the user's RLP
// parameters, RR's channel checks, and the transparent start driven by 20 ms blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsm_rig.h"
#include "dsp_block.h"
#include "dspif.h"

namespace {

using namespace dsm_rig;

// Bearer capabilities (length octet, octets 3 to 6c; GSM 04.08 10.5.4.5).
V Bc(u8 itc, u8 rate, u8 ce) {
  return {7,    static_cast<u8>(0xA0 | itc),  0x88, 0x81,
          0x21, static_cast<u8>(0x10 | rate), 0x63, static_cast<u8>(0x80 | (ce << 5))};
}
const V kTransparent9600 = Bc(1, 5, 0), kNt9600 = Bc(1, 5, 1);

std::vector<u16> Ops(const std::vector<Sent>& s) {
  std::vector<u16> o;
  for (const Sent& m : s) o.push_back(m.op);
  return o;
}

TEST(DsmOpen, ServicesThatCannotRunAreRefused) {
  struct Row {
    const char* what;
    V bc;
    bool record;  // a record stays until the close
  };
  const Row rows[] = {
      {"the element ends before octet 6c", {6, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63}, false},
      {"non-transparent 4800", Bc(1, 4, 1), true},
      {"fax non-transparent", Bc(3, 5, 1), true},
      {"fax 300", Bc(3, 1, 0), true},
      {"fax 1200", Bc(3, 2, 0), true},
      {"speech", Bc(0, 5, 0), true},
      {"transparent, user rate 12 kbit/s", Bc(1, 6, 0), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RunDsm([&] {
      Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(2, r.bc));
      auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].op, DSM_OPEN_CNF);
      EXPECT_EQ(sent[0].to, PROCESS_CMR);
      EXPECT_EQ(sent[0].body, (V{2, DSM_RESULT_ERROR}));
      EXPECT_EQ(State(), s_dsm_ClosePending);
      EXPECT_EQ(p_dsm != nullptr, r.record);
      Send(PROCESS_CMR, DSM_CLOSE_REQ, {2, DSM_CLOSE_ALL});
      sent = TakeSent();  // the protocol's close first, when one was chosen
      ASSERT_GE(sent.size(), 1u);
      EXPECT_EQ(sent.back().op, DSM_CLOSE_CNF);
      EXPECT_EQ(sent.back().body, (V{2, DSM_RESULT_OK}));
      EXPECT_EQ(State(), s_dsm_Close);
      EXPECT_EQ(p_dsm, nullptr);
    });
  }
}

TEST(DsmOpen, AMalformedRequestIsRefusedAndReported) {
  RunDsm([] {
    // The bearer capability's length reaches past the message.
    Send(PROCESS_CMR, DSM_OPEN_REQ, {1, 9, 1, 7, 0xA1, 0x88});
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{1, DSM_RESULT_ERROR}));
    EXPECT_TRUE(Reported(0x77010E02));
    EXPECT_EQ(p_dsm, nullptr);
    // A second open while one is under way is refused with the stored identifier.
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(4, kTransparent9600));
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{1, DSM_RESULT_ERROR}));
  });
}

TEST(DsmOpen, AnUnexpectedMessageIsReportedAndDropped) {
  RunDsm([] {
    Send(PROCESS_RLP, RLP_CONNECT_CNF, {1});
    EXPECT_TRUE(Reported(0x77011202));
    EXPECT_EQ(State(), s_dsm_Close);
    EXPECT_TRUE(TakeSent().empty());
  });
}

// ---- RLP start --------------------------------------------------------------------------------

const V kDefaults = {DSM_XID_CMD, 0, 61, 61, 48, 6, 8, 0};

// Opens a non-transparent call up to the XID exchange (or the connection with a test card).
void OpenNt() {
  Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(3, kNt9600));
  EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_OPEN_REQ}));
  EXPECT_EQ(v_dsp_Data_Config, 0x525);
  Send(PROCESS_RLP, RLP_OPEN_CNF);
}
void ToXid() {
  OpenNt();
  EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_ACTIVATE_REQ}));
  EXPECT_EQ(State(), s_dsm_Delay);
  Wait(8);
  EXPECT_TRUE(TakeSent().empty()) << "the XID exchange waits 9 ticks";
  Wait(1);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].op, RLP_XID_REQ);
  EXPECT_EQ(sent[0].body, kDefaults);
  EXPECT_EQ(State(), s_dsm_Xid);
}

TEST(DsmRlp, ATestCardConnectsWithoutXid) {
  RunDsm([] {
    v_dsm_TestSimCard = true;
    OpenNt();
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_ACTIVATE_REQ, RLP_CONNECT_REQ}));
    EXPECT_EQ(State(), s_dsm_Conn);
    // UA: connected; the open is confirmed 11 ticks later.
    Send(PROCESS_RLP, RLP_CONNECT_CNF, {1});
    EXPECT_EQ(State(), s_dsm_Connect);
    EXPECT_EQ((V{p_dsm->p_UpStatusIn->v_SA, p_dsm->p_UpStatusIn->v_SB, p_dsm->p_UpStatusIn->v_X}), (V{0, 0, 0}));
    Wait(10);
    EXPECT_TRUE(TakeSent().empty());
    Wait(1);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, DSM_OPEN_CNF);
    EXPECT_EQ(sent[0].body, (V{3, DSM_RESULT_OK}));
    EXPECT_EQ(p_dsm->v_Connect, DSM_CARRIER);
  });
}

TEST(DsmRlp, ANetworkCommandIsAdoptedWithinLimits) {
  RunDsm([] {
    ToXid();
    Send(PROCESS_RLP, RLP_XID_IND, {DSM_XID_CMD, 1, 100, 100, 20, 1, 3, 0});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_CONNECT_REQ}));
    EXPECT_EQ(State(), s_dsm_Conn);
    const t_dsm_XidParameters& x = *p_dsm->p_Xid;
    EXPECT_EQ((V{x.v_Version, x.v_IWFToMS, x.v_MSToIWF, x.v_T1, x.v_N2, x.v_T2}), (V{0, 61, 61, 38, 1, 4}));
    // A connection from the network is answered and accepted.
    Send(PROCESS_RLP, RLP_CONNECT_IND);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, RLP_CONNECT_RSP);
    EXPECT_EQ(sent[0].body, (V{1}));
    EXPECT_EQ(State(), s_dsm_Connect);
    Wait(11);
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{DSM_OPEN_CNF}));
  });
}

TEST(DsmRlp, AResponseWithAShorterT1IsRefusedAndRetriedUntilTheStartsAreUsedUp) {
  RunDsm([] {
    ToXid();
    const V shorter = {DSM_XID_RSP, 0, 61, 61, 40, 6, 8, 0};
    // The retry time: floor(floor(48 × 1,000 / 4,615) / 2) + 1 = 6 ticks; N2 = 6 starts.
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      Send(PROCESS_RLP, RLP_XID_IND, shorter);
      EXPECT_TRUE(TakeSent().empty());
      Wait(5);
      EXPECT_TRUE(TakeSent().empty());
      Wait(1);
      const auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].op, RLP_XID_REQ);
      EXPECT_EQ(sent[0].body, kDefaults);
    }
    Send(PROCESS_RLP, RLP_XID_IND, shorter);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, DSM_OPEN_CNF);
    EXPECT_EQ(sent[0].body, (V{3, DSM_RESULT_ERROR}));
    EXPECT_EQ(State(), s_dsm_ClosePending);
  });
}

TEST(DsmRlp, AnAcceptableResponseConnectsAndAContentionChangesNothing) {
  RunDsm([] {
    ToXid();
    Send(PROCESS_RLP, RLP_XID_IND, {DSM_XID_CONTENTION});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_dsm_Xid);
    Send(PROCESS_RLP, RLP_XID_IND, {DSM_XID_RSP, 0, 30, 40, 50, 7, 9, 0});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_CONNECT_REQ}));
    EXPECT_EQ(p_dsm->p_Xid->v_IWFToMS, 30);
    EXPECT_EQ(p_dsm->p_Xid->v_T1, 50);
    // DM: the connection is asked again after the retry time.
    Send(PROCESS_RLP, RLP_CONNECT_CNF, {2});
    EXPECT_TRUE(TakeSent().empty());
    Wait(6);  // T1 50: floor(floor(50,000 / 4,615) / 2) + 1 = 6
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_CONNECT_REQ}));
    Send(PROCESS_RLP, RLP_DISCONNECT_IND);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{3, DSM_RESULT_ERROR}));
  });
}

TEST(DsmRlp, ProtocolCloseWaitsForTheLinkOrTheCloseTimer) {
  for (bool link_answers : {true, false}) {
    SCOPED_TRACE(link_answers);
    RunDsm([&] {
      v_dsm_TestSimCard = true;
      OpenNt();
      TakeSent();
      Send(PROCESS_RLP, RLP_CONNECT_CNF, {1});
      Wait(11);
      TakeSent();
      Send(PROCESS_CMR, DSM_CLOSE_REQ, {3, DSM_CLOSE_PROTOCOL});
      EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_DISCONNECT_REQ}));
      EXPECT_EQ(State(), s_dsm_CloseProtocol);
      if (link_answers) {
        Wait(50);
        EXPECT_TRUE(TakeSent().empty());
        Send(PROCESS_RLP, RLP_DISCONNECT_CNF);
      } else {
        Wait(108);
        EXPECT_TRUE(TakeSent().empty());
        Wait(1);
      }
      auto sent = TakeSent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].op, DSM_CLOSE_CNF);
      EXPECT_EQ(sent[0].body, (V{3, DSM_RESULT_OK}));
      EXPECT_EQ(State(), s_dsm_ClosePending);
      EXPECT_NE(p_dsm, nullptr);
      Send(PROCESS_CMR, DSM_CLOSE_REQ, {3, DSM_CLOSE_ALL});
      EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_CLOSE_REQ, DSM_CLOSE_CNF}));
      EXPECT_EQ(p_dsm, nullptr);
      EXPECT_EQ(State(), s_dsm_Close);
    });
  }
}

// An RLP call connected (the XID exchange first unless the card is a test card), the connection
// timer run out: data flows.
void ToConnect(bool test_card) {
  v_dsm_TestSimCard = test_card;
  if (test_card) {
    OpenNt();
  } else {
    ToXid();
    Send(PROCESS_RLP, RLP_XID_IND, {DSM_XID_RSP, 0, 61, 61, 48, 6, 8, 0});
  }
  TakeSent();
  Send(PROCESS_RLP, RLP_CONNECT_CNF, {1});
  Wait(11);
  TakeSent();
}

// The link's loss told through the router (to the AT side, and the data call manager).
void ExpectDisconnectInd(const std::vector<Sent>& sent) {
  ASSERT_GE(sent.size(), 1u);
  for (const Sent& s : sent) {
    EXPECT_EQ(s.op, DSM_DISCONNECT_IND);
    ASSERT_FALSE(s.body.empty());
    EXPECT_EQ(s.body.back(), RLP_DISCONNECT) << "the cause: the link, not the fax adaptor";
    EXPECT_TRUE(s.to == PROCESS_ATPCTM || s.to == PROCESS_DCM) << int(s.to);
  }
}

TEST(DsmRlp, ALinkErrorResetsAndASecondOneIsReportedToTheAtSide) {
  RunDsm([] {
    ToConnect(false);
    Send(PROCESS_RLP, RLP_ERROR_IND);
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_RESET_REQ}));
    EXPECT_TRUE(v_dsm_RlpInReset);
    EXPECT_EQ(State(), s_dsm_Error);
    Send(PROCESS_RLP, RLP_ERROR_IND);
    ExpectDisconnectInd(TakeSent());
    EXPECT_FALSE(v_dsm_RlpInReset);
    // A reset indication is not answered in Error; the reset's end returns to Connect.
    Send(PROCESS_RLP, RLP_RESET_IND);
    EXPECT_TRUE(Reported(0x77011202));
    Send(PROCESS_RLP, RLP_RESET_CNF);
    EXPECT_EQ(State(), s_dsm_Connect);
    Send(PROCESS_RLP, RLP_RESET_IND);
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_RESET_RSP}));
  });
}

TEST(DsmRlp, TheLinksEndWhileDataFlowIsReportedToTheAtSide) {
  for (bool test_card : {false, true}) {
    SCOPED_TRACE(test_card);
    RunDsm([&] {
      ToConnect(test_card);
      ASSERT_EQ(State(), s_dsm_Connect);
      // The network's DISC: the link is gone under a call that stays up until call control clears it.
      Send(PROCESS_RLP, RLP_DISCONNECT_IND);
      ExpectDisconnectInd(TakeSent());
      EXPECT_FALSE(Reported(0x77011202));
      EXPECT_EQ(State(), s_dsm_Connect);
      Send(PROCESS_CMR, DSM_CLOSE_REQ, {3, DSM_CLOSE_ALL});
      EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{RLP_CLOSE_REQ, DSM_CLOSE_CNF}));
      EXPECT_EQ(State(), s_dsm_Close);
    });
  }
}

TEST(DsmStatus, OnlyValuesInRangeBecomeTheUsersParameters) {
  RunDsm([] {
    auto status = [](V xid) {
      xid.push_back(DSM_STATUS_CRLP);
      Send(PROCESS_MMI, DSM_STATUS_REQ, xid);
    };
    status({0, 1, 255, 255, 255, 255, 255, 0});   // version 1
    status({0, 255, 70, 70, 255, 255, 255, 0});   // windows 70
    status({0, 255, 255, 255, 30, 255, 255, 0});  // T1 30
    status({0, 255, 255, 255, 255, 1, 255, 0});   // N2 1
    ASSERT_NE(p_dsm_Xid, nullptr);
    const u8* x = reinterpret_cast<const u8*>(p_dsm_Xid);
    EXPECT_EQ(V(x + 1, x + 7), (V{255, 255, 255, 255, 255, 255}));
    status({0, 0, 40, 41, 60, 3, 20, 0});
    EXPECT_EQ(V(x + 1, x + 7), (V{0, 40, 41, 60, 3, 255})) << "T2 is never the user's";
    // They take effect at the next open: T1 60 and N2 3 in the XID request.
    OpenNt();
    TakeSent();
    Wait(9);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{0, 0, 40, 41, 60, 3, 8, 0}));
  });
}

// ---- RR's channel check -------------------------------------------------------------------------

TEST(DsmModify, ANewChannelMustSuitTheCallsRate) {
  RunDsm([] {
    const u8 tch_f = 1 << 3, sdcch = 4 << 3;
    EXPECT_TRUE(dsm1_05ModifyReq(sdcch, 19)) << "no call: anything";
    v_dsm_TestSimCard = true;
    EXPECT_FALSE(dsm1_05ModifyReq(tch_f, 19));
    EXPECT_FALSE(dsm1_05ModifyReq(tch_f, 11));
    EXPECT_TRUE(dsm1_05ModifyReq(tch_f, 3));
    v_dsm_TestSimCard = false;
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(1, kTransparent9600));
    EXPECT_FALSE(dsm1_05ModifyReq(sdcch, 3));
    EXPECT_TRUE(dsm1_05ModifyReq(tch_f, 255));
    EXPECT_TRUE(dsm1_05ModifyReq(tch_f, 3));
    EXPECT_FALSE(dsm1_05ModifyReq(tch_f, 19)) << "data keeps its rate";
    EXPECT_FALSE(dsm1_05ModifyReq(tch_f, 8));
    EXPECT_TRUE(Reported(0x7701FFFF));
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {1, DSM_CLOSE_ALL});
    TakeSent();
    // A fax call follows the adaptor's answer (no adaptor opened here: it takes the three radio rates).
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(1, Bc(3, 5, 0)));
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{FAX_OPEN_REQ}));
    EXPECT_TRUE(dsm1_05ModifyReq(tch_f, 19));
    EXPECT_EQ(p_dsm->p_Service->v_UserRate, DSM_UR_2400_BPS);
    EXPECT_TRUE(dsm1_05ModifyReq(tch_f, 19)) << "now matching";
  });
}

// ---- Transparent start through the frame hooks --------------------------------------------------

// The network's side of the blocks: synchronisation first, then RA0 blocks with the lines on.
struct Net {
  bool sync = true, lines_on = false;
  std::vector<std::vector<u8>> up;  // RA0 blocks the handset sent
};
Net g_net;

dsp_block::Channel NetChannel() {
  dsp_block::Channel c;
  c.network_sends = [](dsp_block::Area& rx) {
    if (!g_net.lines_on) {
      rx[0] = g_net.sync ? 0x80 : 0;
      return;
    }
    rx[0] = 1;  // a block with no character, SA, SB and X on
    rx[1] = 0;
  };
  c.network_receives = [](const dsp_block::Area& tx) { g_net.up.emplace_back(tx.begin(), tx.begin() + 4); };
  return c;
}

TEST(DsmTransparent, TheOpenIsConfirmedAfterSynchronisationAndTheConnectionReported) {
  RunDsm([] {
    g_net = Net{};
    dsp_block::start(NetChannel());
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(5, kTransparent9600));
    EXPECT_EQ(State(), s_dsm_Open);
    EXPECT_TRUE(v_dsm_Initialised);
    // 1,200 ms from the first synchronised block; the bit may go away meanwhile.
    Wait(40);
    g_net.sync = false;
    EXPECT_TRUE(TakeSent().empty());
    Wait(110);
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, DSM_OPEN_CNF);
    EXPECT_EQ(sent[0].body, (V{5, DSM_RESULT_OK}));
    EXPECT_EQ(p_dsm->v_Connect, DSM_CARRIER);
    EXPECT_GE(dsp_block::blocks(), 61u) << "1,200 ms after the first synchronised block";
    // Before the open's end the handset sent the synchronisation frame.
    ASSERT_FALSE(g_net.up.empty());
    EXPECT_EQ(std::vector<u8>(g_net.up.front().begin(), g_net.up.front().begin() + 2), (std::vector<u8>{0x80, 0}));
    // The network's SB and X on: SB's filter falls after 10 blocks, X's after 50.
    g_net.lines_on = true;
    Wait(100);  // about 46 blocks
    EXPECT_TRUE(TakeSent().empty());
    Wait(30);
    sent = TakeSent();
    ASSERT_GE(sent.size(), 1u);
    for (const Sent& s : sent) {
      EXPECT_EQ(s.op, DSM_CONNECT_IND);
      EXPECT_TRUE(s.to == PROCESS_ATPCTM || s.to == PROCESS_DCM) << int(s.to);
    }
    EXPECT_EQ(p_dsm->v_Connect, DSM_CONNECT);
    dsp_block::stop();
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {5, DSM_CLOSE_ALL});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{DSM_CLOSE_CNF}));
    EXPECT_FALSE(v_dsm_Initialised);
  });
}

}  // namespace

namespace {

std::vector<Sent> Only(const std::vector<Sent>& s, u16 op) {
  std::vector<Sent> o;
  for (const Sent& m : s)
    if (m.op == op) o.push_back(m);
  return o;
}

TEST(DsmFax, ACalledHandsetsFaxCallStartsTheAdaptorAndPassesItsIndicationsOn) {
  RunDsm([] {
    g_net = Net{};
    dsp_block::start(NetChannel());
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(0x08, Bc(3, 5, 0)));
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].op, FAX_OPEN_REQ);
    EXPECT_EQ(sent[0].to, PROCESS_FAX);
    EXPECT_EQ(sent[0].body, (V{DSM_UR_9600_BPS, 0, DSM_ITC_FAX, 0, 0, 1, DSM_NO_PARITY, DSM_MTC}));
    EXPECT_EQ(p_dsm->p_BufferUp->v_ClusterCount, 1);
    EXPECT_EQ(p_dsm->p_BufferDn->v_ClusterCount, 25);
    EXPECT_FALSE(v_dsm_Initialised) << "until the adaptor confirms";
    Send(PROCESS_FAX, FAX_OPEN_CNF, {1});
    EXPECT_TRUE(v_dsm_Initialised);
    // The adaptor's event every 100 ms of blocks; the open confirmed 1,200 ms after synchronisation.
    Wait(150);
    sent = TakeSent();
    const auto events = Only(sent, FAX_EVENT_REQ);
    EXPECT_GE(events.size(), 12u);
    EXPECT_LE(events.size(), 14u);
    const auto cnf = Only(sent, DSM_OPEN_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(cnf[0].body, (V{0x08, DSM_RESULT_OK}));
    EXPECT_EQ(State(), s_dsm_Connect);
    Send(PROCESS_FAX, FAX_MODIFY_IND, {DSM_CHANNEL_MODE_4800});
    Send(PROCESS_FAX, FAX_DISCONNECT_IND);
    dsp_block::stop();
    sent = TakeSent();
    const auto modify = Only(sent, DSM_MODIFY_IND);
    ASSERT_EQ(modify.size(), 1u);
    EXPECT_EQ(modify[0].to, PROCESS_MMI);
    EXPECT_EQ(modify[0].body.back(), DSM_CHANNEL_MODE_4800);
    const auto disc = Only(sent, DSM_DISCONNECT_IND);
    ASSERT_GE(disc.size(), 1u);
    EXPECT_EQ(disc[0].body.back(), FAX_DISCONNECT);
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {0x08, DSM_CLOSE_ALL});
    sent = TakeSent();
    EXPECT_EQ(Only(sent, FAX_CLOSE_REQ).size(), 1u);
    ASSERT_EQ(Only(sent, DSM_CLOSE_CNF).size(), 1u);
    EXPECT_EQ(p_dsm, nullptr);
  });
}

TEST(DsmClose, ACloseWithoutACallOrOfTheProtocolOnlyIsConfirmedAtOnce) {
  RunDsm([] {
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {6, DSM_CLOSE_ALL});
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{6, DSM_RESULT_OK}));
    EXPECT_EQ(State(), s_dsm_Close);
    // A transparent call: the protocol close confirms and keeps the record for the final close.
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(7, kTransparent9600));
    Send(PROCESS_MIS, DSM_REGISTER_REQ, {100, 0, DSM_REGISTER_EVENT, PROCESS_MIS, 4});
    ASSERT_NE(p_dsm->p_Register, nullptr);
    EXPECT_EQ(p_dsm->p_Register->v_TimeOut, 100);
    EXPECT_EQ(p_dsm->p_Register->v_EventNumber, 4);
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {7, DSM_CLOSE_PROTOCOL});
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (V{7, DSM_RESULT_OK}));
    EXPECT_EQ(State(), s_dsm_CloseProtocol);
    EXPECT_NE(p_dsm, nullptr);
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {7, DSM_CLOSE_ALL});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{DSM_CLOSE_CNF}));
    EXPECT_EQ(p_dsm, nullptr);
    // A registration without a call is dropped.
    Send(PROCESS_MIS, DSM_REGISTER_REQ, {100, 0, DSM_REGISTER_EVENT, PROCESS_MIS, 4});
    EXPECT_TRUE(Reported(0x77011202));
  });
}

}  // namespace
