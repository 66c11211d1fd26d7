// Session management as processes (3GPP TS 24.008 6.1.3): the router and its entities
// against GMM, SNDCP and the GPRS-context supervisor played by the test, in simulated time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "l23lint.h"
#include "sm_proc_steps.h"

using namespace sm_proc;
using namespace sm_steps;

// Follows one activation from end to end: GMM connection, request on the air, network accept,
// SNDCP, then the supervisor's confirmation. TakeSent hands over what the processes have sent
// since the last call and empties it, so each check sees just the effect of the steps before it;
// output that is not taken would show up in the next check.
TEST(SmProcess, HandsetActivationWaitsForGmmThenReachesSndcpAndTheSupervisor) {
  RunSm([] {
    ActReq(5, "abc.de", t_Qos{0, 0, 0, 0, 0});
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_EST_REQ}));
    EXPECT_EQ(s[0].to, PROCESS_GMM);
    // A second request while the first waits for GMM.
    ActReq(6, "x", t_Qos{});
    s = TakeSent();
    // While GMM sets up the connection the first request is parked. The second is refused at once
    // and does not displace it, as the confirmation below sends the first.
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ}));
    EXPECT_EQ(s[0].to, PROCESS_SPG);
    // Cause gives the NSAPI, the cause class and the cause value, in that order.
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{6, SM_CLASS_LOCAL, 32}));
    EXPECT_TRUE(Reported(0xD7010800));

    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    // TI 0 of the handset, NSAPI 5, SAPI 3 (subscribed delay class), subscribed QoS,
    // IPv4 without address, APN abc.de.
    EXPECT_EQ(HexOf(Air(s)[0]), "0a4105030300000002012128070361626302" + HexOf(V{'d', 'e'}));
    EXPECT_EQ(State(0), s_sm_ActPen);

    DataCnf(s);
    // 0x8A is TI 0 with the flag set, because the handset chose the identifier and the network
    // answers on it. Then come SAPI 9, the QoS (delay 3, reliability 3, peak 5, precedence 2, mean
    // 9), radio priority 2 and the address 192.0.2.7.
    Net({0x8A, 0x42, 9, 3, (3 << 3) | 3, (5 << 4) | 2, 9, 0x02, 0x2B, 6, 0x01, 0x21, 192, 0, 2, 7});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{SNSM_ACT_IND}));
    EXPECT_EQ(s[0].to, PROCESS_SN);
    const auto ind = As<t_snsm_ActInd>(s[0]);
    EXPECT_EQ(ind.v_Nsapi, 5);
    EXPECT_EQ(ind.v_LlcSapi, 9);
    EXPECT_EQ(ind.v_Rp, 2);
    EXPECT_EQ(ind.s_Qos.v_DelayClass, 3);
    EXPECT_EQ(ind.s_Qos.v_PeakThroughput, 5);

    SendRecord(PROCESS_SN, SNSM_ACT_RSP, t_snsm_ActRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_CNF}));
    const auto cnf = As<t_sm_CapiSmPdpActCnf>(s[0]);
    EXPECT_EQ(cnf.v_Nsapi, 5);
    EXPECT_EQ(cnf.s_PdpAddress.v_Length, 6);
    EXPECT_EQ(V(cnf.s_PdpAddress.a_AddressInfo, cnf.s_PdpAddress.a_AddressInfo + 4), (V{192, 0, 2, 7}));
    EXPECT_EQ(cnf.s_Qos.v_MeanThroughput, 9);
    EXPECT_EQ(State(0), s_sm_Act);
    EXPECT_TRUE(smr2_11IsPdpCtxActive());
    // Nothing more, however long: T3380 was stopped by the accept.
    Wait(SM_T3380_TICKS + 10);
    EXPECT_TRUE(TakeSent().empty());
  });
}

TEST(SmProcess, GmmRefusingTheConnectionRefusesTheRequest) {
  // A GMM cause maps differently here than in a release: 6 gives 35 here but 32 in
  // GmmReleaseEndsEveryContext, and 3 gives 32 here but 48 there.
  struct Case {
    u8 gmm_cause, want;
  } cases[] = {{6, 35}, {3, 32}, {0, 32}};
  for (const Case& c : cases) {
    RunSm([c] {
      ActReq(7, "", t_Qos{});
      ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{MMSM_EST_REQ}));
      SendBody(PROCESS_GMM, MMSM_EST_REJ, {c.gmm_cause});
      const auto s = TakeSent();
      ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ}));
      EXPECT_EQ(Cause(s[0]), (std::vector<u8>{7, SM_CLASS_LOCAL, c.want}));
    });
  }
}

TEST(SmProcess, EighthContextIsRefusedWithoutAnythingSent) {
  RunSm([] {
    // A connection confirmed before any request lets each ActReq below go straight to the air
    // instead of waiting for GMM.
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    for (u8 n = 5; n < 12; ++n) {
      ActReq(n, "", t_Qos{});
      const auto s = TakeSent();
      ASSERT_EQ(Air(s).size(), 1u) << int(n);
      // The flag bit is 0 for the handset's own transactions, so the upper half of the octet is
      // the TI itself: NSAPI 5 gets 0 and NSAPI 11 gets 6.
      EXPECT_EQ(Air(s)[0][0] >> 4, n - 5);  // TI 0 to 6
      EXPECT_EQ(Air(s)[0][2], n);
    }
    EXPECT_EQ(v_smr_NbNsapiActive, 7);
    // NSAPI 12 itself is unused; it is refused because seven contexts are already held, hence
    // cause 2 and not 32.
    ActReq(12, "", t_Qos{});
    const auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ}));
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{12, SM_CLASS_LOCAL, 2}));
    // An NSAPI that already has a request of the handset's.
    ActReq(5, "", t_Qos{});
    // Cause 32 rather than 2 shows that a repeated NSAPI is recognised even while seven contexts
    // are held. at(0) throws if nothing was sent, where a plain index would read past the end.
    EXPECT_EQ(Cause(TakeSent().at(0)), (std::vector<u8>{5, SM_CLASS_LOCAL, 32}));
  });
}

// Sends one request, then lets T3380 run out five times: the first four expiries repeat the same
// octets, the fifth gives up with a local refusal.
TEST(SmProcess, FifthT3380ExpiryEndsTheActivation) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "internet", t_Qos{4, 3, 0, 0, 0});
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    const V first = Air(s)[0];
    EXPECT_EQ(first[3], 11);  // delay class 4: SAPI 11
    u32 repeats = 0;
    for (int expiry = 1; expiry <= 5; ++expiry) {
      DataCnf(s);
      // Stopping 5 ticks short and then waiting 10 brackets the expiry: nothing may come before
      // it, and the repeat has to be there 5 ticks after it.
      Wait(SM_T3380_TICKS - 5);
      EXPECT_TRUE(TakeSent().empty()) << "before expiry " << expiry;
      Wait(10);
      s = TakeSent();
      if (expiry < 5) {
        ASSERT_EQ(Air(s).size(), 1u) << expiry;
        EXPECT_EQ(Air(s)[0], first);
        ++repeats;
      }
    }
    EXPECT_EQ(repeats, 4u);
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{5, SM_CLASS_LOCAL, 38}));
    EXPECT_EQ(s[1].to, PROCESS_SPN);
    EXPECT_EQ(State(0), s_sm_Idle);
    EXPECT_FALSE(smr2_11IsPdpCtxActive());
  });
}

// 24.008 6.1.3.1.1 and 6.1.3.1.5: T3380 starts as the request is sent. A request GMM never
// reports transmitted (it did not reach the air) still runs out T3380 30 s after it went to
// GMM: sent again four times, then the supervisor's activation error (cause 38, local), as
// when each one is transmitted and the network stays silent.
TEST(SmProcess, ActivationRequestsNeverReportedSentStillRunOutT3380) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "internet", t_Qos{4, 3, 0, 0, 0});
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    Wait(SM_T3380_TICKS - 5);
    EXPECT_TRUE(TakeSent().empty()) << "not before 30 s";
    Wait(10);
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u) << "the first expiry";
    for (int expiry = 2; expiry <= 4; ++expiry) {
      // Each wait runs over by 10 ticks. With the 5 from the first bracket the surplus reaches 45
      // by the fifth expiry, and it must stay below one period for each wait to hold a single
      // expiry.
      Wait(SM_T3380_TICKS + 10);
      s = TakeSent();
      ASSERT_EQ(Air(s).size(), 1u) << expiry;
    }
    Wait(SM_T3380_TICKS + 10);
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{5, SM_CLASS_LOCAL, 38}));
    EXPECT_EQ(State(0), s_sm_Idle);
  });
}

TEST(SmProcess, CrossingDeactivationsEndWithAcceptAndConfirmation) {
  RunSm([] {
    const V ti = ActivateContext(5);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_REQ, t_sm_CapiSmPdpDeactReq{{}, 5, SM_CLASS_NETWORK, 36});
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x46, 36}));
    DataCnf(s);
    // The network's own request crosses ours: accepted at once.
    Net({0x8A, 0x46, 37});
    s = TakeSent();
    // The supervisor is not asked, since it requested the deactivation itself; SNDCP is told at
    // once.
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, SNSM_DEACT_IND}));
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x47}));
    // Then the network's accept of ours: nothing new.
    Net({0x8A, 0x47});
    // The context is already waiting for SNDCP, so the late accept triggers neither a second
    // SNSM_DEACT_IND nor a status.
    EXPECT_TRUE(TakeSent().empty());
    SendRecord(PROCESS_SN, SNSM_DEACT_RSP, t_snsm_DeactRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_DEACT_CNF, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(As<t_sm_CapiSmPdpDeactCnf>(s[0]).v_Nsapi, 5);
    EXPECT_EQ(State(0), s_sm_Idle);
    Wait(SM_T3390_TICKS + 10);
    EXPECT_TRUE(TakeSent().empty());
  });
}

TEST(SmProcess, NetworkDeactivationDuringTheSndcpActivationIsAnsweredAfterIt) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "", t_Qos{});
    DataCnf(TakeSent());
    Net(Accept(0x8A));
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{SNSM_ACT_IND}));
    // SNDCP has not answered yet, so the request is held: no accept goes to the network and no
    // indication to the supervisor until the activation is complete.
    Net({0x8A, 0x46, 36});
    EXPECT_TRUE(TakeSent().empty());
    SendRecord(PROCESS_SN, SNSM_ACT_RSP, t_snsm_ActRsp{{}, 5});
    auto s = TakeSent();
    // The order matters to the supervisor: it learns that the context is active before it learns
    // that the context is to end.
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_CNF, CAPI_SM_PDP_DEACT_IND}));
    EXPECT_EQ(Cause(s[1]), (std::vector<u8>{5, SM_CLASS_NETWORK, 36}));
    EXPECT_EQ(State(0), s_sm_DeactPen);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_RSP, t_sm_CapiSmPdpDeactRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, SNSM_DEACT_IND}));
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x47}));
    SendRecord(PROCESS_SN, SNSM_DEACT_RSP, t_snsm_DeactRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_DEACT_COMPLETE_IND, CAPI_SM_LAST_PDP_DEACT_IND}));
  });
}

// Delay classes get worse as they rise, so the granted class 3 fails a minimum of 2. The handset
// then ends the context itself, and SNDCP is not asked to activate or release anything.
TEST(SmProcess, QosBelowTheMinimumDeactivatesWithCause37) {
  RunSm([] {
    a_NsapiList[5 - SPG_FIRST_NSAPI].s_QosMin = t_Qos{2, 0, 0, 0, 0};  // delay class 2 at worst
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "", t_Qos{2, 0, 0, 0, 0});
    DataCnf(TakeSent());
    Net(Accept(0x8A));  // delay class 3
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x46, 37}));
    DataCnf(s);
    Net({0x8A, 0x47});
    s = TakeSent();
    // The supervisor is still waiting for the answer to its activation request, so it gets a
    // refusal and not a deactivation message. The refusal carries the same cause as the request
    // sent to the network.
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_REJ, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{5, SM_CLASS_NETWORK, 37}));
  });
}

// Covers an SNDCP that never answers: the indication goes out once at the accept and four more
// times on timer expiry, and the next expiry ends the context.
TEST(SmProcess, SndcpIsAskedFiveTimesThenTheContextFails) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "", t_Qos{});
    DataCnf(TakeSent());
    Net(Accept(0x8A));
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{SNSM_ACT_IND}));
    for (int ask = 2; ask <= 5; ++ask) {
      Wait(SM_TSNDCP_TICKS + 2);
      EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{SNSM_ACT_IND})) << ask;
    }
    Wait(SM_TSNDCP_TICKS + 2);
    const auto s = TakeSent();
    // The context goes idle without waiting for the network's accept. The network is told 25, the
    // supervisor the local cause 38.
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, CAPI_SM_PDP_ACT_REJ, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x46, 25}));
    EXPECT_EQ(Cause(s[1]), (std::vector<u8>{5, SM_CLASS_LOCAL, 38}));
    EXPECT_EQ(State(0), s_sm_Idle);
  });
}

TEST(SmProcess, NetworkRequestedActivationTakesTheNetworksTransactionAndAddress) {
  RunSm([] {
    // REQUEST PDP CONTEXT ACTIVATION on the network's TI 2: 192.0.2.5, APN abc.de.
    Net({0x2A, 0x44, 6, 0x01, 0x21, 192, 0, 2, 5, 0x28, 7, 3, 'a', 'b', 'c', 2, 'd', 'e'});
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_IND}));
    const auto ind = As<t_sm_CapiSmPdpActInd>(s[0]);
    EXPECT_EQ(ind.v_Nsapi, 5);  // the first of the supervisor's pool
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ind.s_Apn.a_ApnValue), ind.s_Apn.v_Length), "abc.de");
    EXPECT_EQ(V(ind.s_PdpAddress.a_AddressInfo, ind.s_PdpAddress.a_AddressInfo + 4), (V{192, 0, 2, 5}));
    // Repeated by the network: ignored.
    Net({0x2A, 0x44, 6, 0x01, 0x21, 192, 0, 2, 5});
    EXPECT_TRUE(TakeSent().empty());
    // The supervisor accepts with an address of its own: the network's wins.
    t_PdpAddress other{6, 1, 0x21, {10, 0, 0, 1}};
    ActReq(5, "abc.de", t_Qos{}, &other);
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    // The flag turns the network's 0x2A into 0xAA. The first 30 digits are 15 octets and end with
    // c0000205, which is 192.0.2.5. No MMSM_EST_CNF was given in this test; the network's own
    // request is enough for the answer to go out.
    EXPECT_EQ(HexOf(Air(s)[0]).substr(0, 30),
              "aa4105030300000006012"
              "1c0000205");
  });
}

TEST(SmProcess, NetworkRequestRefusedByTheSupervisorIsRejectedWithItsCause) {
  RunSm([] {
    Net({0x3A, 0x44, 2, 0x01, 0x21});
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_ACT_IND}));
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_ACT_ERR, t_sm_CapiSmPdpActErr{{}, 5, SM_CLASS_NETWORK, 31});
    const auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, CAPI_SM_LAST_PDP_DEACT_IND}));
    // 0xBA is the network's TI 3 with the flag set, 0x45 the rejection, and 31 the value from the
    // supervisor's record.
    EXPECT_EQ(Air(s)[0], (V{0xBA, 0x45, 31}));
  });
}

// SM asks the supervisor through the record it registered: a scratch record sees the network's
// request and its answer becomes the context's NSAPI.
TEST(SmProcess, NetworkRequestTakesTheNsapiOfTheRegisteredRecord) {
  // Static storage lets the lambda in the record count here without a capture.
  static int allocations = 0;
  static const t_sm_ContextSupervisor scratch = {[](u8* pp_Nsapi) {
                                                   ++allocations;
                                                   *pp_Nsapi = 9;
                                                 },
                                                 [](const t_Qos*, u8) { return true; }};
  RunSm([] {
    sm5_20SetContextSupervisor(&scratch);
    Net({0x3A, 0x44, 2, 0x01, 0x21});
    const auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_ACT_IND}));
    EXPECT_EQ(As<t_sm_CapiSmPdpActInd>(s[0]).v_Nsapi, 9);
    EXPECT_EQ(allocations, 1);
  });
}

// With no supervisor registered no NSAPI is free: the network's request is refused with
// insufficient resources (26), and nothing goes to a supervisor.
TEST(SmProcess, NetworkRequestWithNoSupervisorRegisteredIsRejectedWithCause26) {
  RunSm([] {
    sm5_20SetContextSupervisor(nullptr);
    Net({0x3A, 0x44, 2, 0x01, 0x21});
    const auto s = TakeSent();
    // Unlike a refusal by the supervisor, this one brings no last-context indication, as no NSAPI
    // was ever taken.
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ}));
    EXPECT_EQ(Air(s)[0], (V{0xBA, 0x45, 26}));
  });
}

TEST(SmProcess, MessagesTheHandsetCannotTakeAreAnsweredAsTheStandardSays) {
  // The answer carries the message's TI with the flag inverted: 0x9A is answered with 0x1A, 0x2A
  // with 0xAA. The oversize cases exceed a limit by one: 21 against 2 + 18 address octets, and 102
  // against 100 APN characters plus a label length.
  struct Case {
    V msg;
    bool test_sim;
    V answer;  // empty: none
  } cases[] = {
      {{0x9A, 0x46, 36}, false, {0x1A, 0x47}},     // deactivation of an unknown transaction: accepted
      {{0x9A, 0x46, 36}, true, {0x1A, 0x55, 81}},  // on a test SIM: invalid TI
      {{0x9A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02}, false, {0x1A, 0x55, 81}},
      {{0x0A, 0x4F}, false, {0x8A, 0x55, 97}},  // unknown type
      {{0x08, 0x46, 36}, false, {}},            // another discriminator
      {{0x9A, 0x47}, false, {}},                // accept for nothing
      {{0x9A, 0x55, 95}, false, {}},            // status for nothing
      // Oversize elements: invalid mandatory information.
      {{0x2A, 0x44, 21, 0x01, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {0xAA, 0x45, 96}},
      {{0x2A, 0x44, 2, 0x01, 0x21, 0x28, 102}, false, {0xAA, 0x45, 96}},
  };
  for (const Case& c : cases) {
    RunSm([&c] {
      // The mode has to be set before the message arrives, since it decides between accepting an
      // unknown deactivation and answering with status 81.
      if (c.test_sim) lint04_01SetSimMode(128);
      Net(c.msg);
      const auto s = TakeSent();
      if (c.answer.empty()) {
        EXPECT_TRUE(s.empty()) << HexOf(c.msg);
      } else {
        ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ})) << HexOf(c.msg);
        EXPECT_EQ(Air(s)[0], c.answer) << HexOf(c.msg);
      }
      // Back to 1, so that the following cases do not run as on a test SIM.
      lint04_01SetSimMode(1);
    });
  }
}

TEST(SmProcess, OversizeElementsOfAnAcceptGetStatus96) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "", t_Qos{});
    DataCnf(TakeSent());
    V accept = {0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02, 0x27, 252};
    // All 252 announced octets are present, so the message breaks the limit of 251 and is not
    // merely cut short.
    accept.resize(accept.size() + 252, 0x80);
    Net(accept);
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    // An oversize element in the answer to our own request gets SM STATUS; in a request from the
    // network it gets a reject.
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x55, 96}));
    V pdp = {0x8A, 0x42, 3, 3, 0x23, 0x71, 0x1F, 0x02, 0x2B, 21, 0x01, 0x57};
    pdp.resize(pdp.size() + 19, 1);
    Net(pdp);
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x55, 96}));
    // The context still waits for a valid answer.
    EXPECT_EQ(State(0), s_sm_ActPen);
  });
}

TEST(SmProcess, NpduNumbersTravelBetweenGmmAndSndcp) {
  RunSm([] {
    V seq(sizeof(t_mmsm_SeqInd), 0);
    // After the length 5 come pairs of a 4-bit NSAPI and an 8-bit number, packed without gaps: 5
    // and 0x12, 6 and 0x34, 7 and 0x56. Three pairs take 36 bits, so the last half octet is filled
    // with 0.
    const V list = {5, 0x51, 0x26, 0x34, 0x75, 0x60};
    std::copy(list.begin(), list.end(), seq.begin());
    SendBody(PROCESS_GMM, MMSM_SEQ_IND, seq);
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{SNSM_SEQ_IND}));
    const auto ind = As<t_snsm_SeqInd>(s[0]);
    EXPECT_EQ(ind.v_NbOfNsapi, 3);
    EXPECT_EQ(V(ind.a_NpduList, ind.a_NpduList + 6), (V{5, 0x12, 6, 0x34, 7, 0x56}));
    // The indication record is sent back unchanged, so packing it again must give the original
    // octets, filler included.
    SendRecord(PROCESS_SN, SNSM_SEQ_RSP, ind);
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_SEQ_RSP}));
    EXPECT_EQ(V(s[0].body.begin(), s[0].body.begin() + 6), list);
  });
}

TEST(SmProcess, GmmReleaseEndsEveryContext) {
  struct Case {
    u8 gmm_cause, want;
  } cases[] = {{3, 48}, {6, 32}};
  for (const Case& c : cases) {
    RunSm([c] {
      // One active context and one still waiting for its accept, so the release is checked in both
      // states.
      ActivateContext(5);
      ActReq(6, "", t_Qos{});
      DataCnf(TakeSent());
      SendBody(PROCESS_GMM, MMSM_REL_IND, {c.gmm_cause});
      const auto s = TakeSent();
      ASSERT_EQ(Ops(s), (std::vector<u16>{SNSM_REL_IND, CAPI_SM_REL_IND, CAPI_SM_LAST_PDP_DEACT_IND}));
      EXPECT_EQ(As<t_sm_CapiSmRelInd>(s[1]).v_Cause, c.want);
      EXPECT_EQ(State(0), s_sm_Idle);
      EXPECT_EQ(State(1), s_sm_Idle);
      // T3380 of the second was stopped; a new request needs a new connection.
      Wait(SM_T3380_TICKS + 10);
      EXPECT_TRUE(TakeSent().empty());
      ActReq(7, "", t_Qos{});
      EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{MMSM_EST_REQ}));
    });
  }
}

TEST(SmProcess, NetworkModificationGoesThroughTheSupervisorAndSndcp) {
  RunSm([] {
    ActivateContext(5);
    // In this message radio priority 1 and SAPI 5 come before the QoS, whereas the accept has the
    // SAPI first and the radio priority after the QoS.
    Net({0x8A, 0x48, 0x01, 5, 3, (2 << 3) | 3, (4 << 4) | 1, 8});
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_MOD_IND}));
    EXPECT_EQ(As<t_sm_CapiSmPdpModInd>(s[0]).s_Qos.v_DelayClass, 2);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_MOD_RSP, t_sm_CapiSmPdpModRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, SNSM_MOD_IND}));
    // The network's accept and the indication to SNDCP leave together, once the supervisor has
    // agreed.
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x49}));
    const auto mod = As<t_snsm_ModInd>(s[1]);
    EXPECT_EQ(mod.v_LlcSapi, 5);
    EXPECT_EQ(mod.v_Rp, 1);
    SendRecord(PROCESS_SN, SNSM_MOD_RSP, t_snsm_ModRsp{{}, 5});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_MOD_COMPLETE_IND}));
    EXPECT_EQ(State(0), s_sm_Act);
  });
}

TEST(SmProcess, SupervisorMessagesForNoContextAreRefused) {
  RunSm([] {
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_REQ, t_sm_CapiSmPdpDeactReq{{}, 9, SM_CLASS_NETWORK, 36});
    auto s = TakeSent();
    // A context that does not exist counts as deactivated, so the supervisor is not left waiting
    // for a confirmation.
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_DEACT_CNF}));
    EXPECT_EQ(As<t_sm_CapiSmPdpDeactCnf>(s[0]).v_Nsapi, 9);
    // NSAPI 3 lies below the first one in the pool, while 9 merely has no context. Both answers
    // are dropped and reported, with a code that differs by sender.
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_MOD_RSP, t_sm_CapiSmPdpModRsp{{}, 3});
    SendRecord(PROCESS_SN, SNSM_ACT_RSP, t_snsm_ActRsp{{}, 9});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Reported(0xD7010701));
    EXPECT_TRUE(Reported(0xD7010700));
    // A deactivation whose cause is no session-management cause.
    ActivateContext(5);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_REQ, t_sm_CapiSmPdpDeactReq{{}, 5, SM_CLASS_LOCAL, 36});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Reported(0xD6040301));
    EXPECT_EQ(State(0), s_sm_Act);
  });
}

TEST(SmProcess, NetworkMessagesThatDoNotFitTheStateGetStatus98) {
  RunSm([] {
    SendBody(PROCESS_GMM, MMSM_EST_CNF, {});
    ActReq(5, "", t_Qos{});
    DataCnf(TakeSent());
    // Waiting for the accept: a modification, or an accept of a deactivation never sent.
    Net({0x8A, 0x48, 0x01, 5, 3, 0x23, 0x71, 0x1F});
    Net({0x8A, 0x47});
    // Both misfits are answered without disturbing the pending activation, which the valid accept
    // below still completes.
    auto s = TakeSent();
    ASSERT_EQ(Air(s).size(), 2u);
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x55, 98}));
    EXPECT_EQ(Air(s)[1], (V{0x0A, 0x55, 98}));
    // The network's SM STATUS is reported with its cause.
    Net({0x8A, 0x55, 95});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Reported(0xD6020700u | 95));
    Net(Accept(0x8A));
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{SNSM_ACT_IND}));
    SendRecord(PROCESS_SN, SNSM_ACT_RSP, t_snsm_ActRsp{{}, 5});
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_ACT_CNF}));
    // Active: another accept or a reject does not fit.
    Net(Accept(0x8A));
    Net({0x8A, 0x43, 31});
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 2u);
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x55, 98}));
    EXPECT_EQ(Air(s)[1], (V{0x0A, 0x55, 98}));
    EXPECT_EQ(State(0), s_sm_Act);
  });
}

TEST(SmProcess, UnansweredDeactivationEndsLocallyAfterFiveRequests) {
  RunSm([] {
    ActivateContext(5);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_REQ, t_sm_CapiSmPdpDeactReq{{}, 5, SM_CLASS_NETWORK, 36});
    auto s = TakeSent();
    int sent = static_cast<int>(Air(s).size());
    // The request counted above and four repeats make five; the fifth expiry sends nothing on the
    // air and turns to SNDCP instead.
    for (int expiry = 1; expiry <= 5; ++expiry) {
      DataCnf(s);
      Wait(SM_T3390_TICKS + 3);
      s = TakeSent();
      sent += static_cast<int>(Air(s).size());
    }
    EXPECT_EQ(sent, 5);
    ASSERT_EQ(Ops(s), (std::vector<u16>{SNSM_DEACT_IND}));
    SendRecord(PROCESS_SN, SNSM_DEACT_RSP, t_snsm_DeactRsp{{}, 5});
    // The supervisor gets the same confirmation as when the network had accepted.
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_DEACT_CNF, CAPI_SM_LAST_PDP_DEACT_IND}));
  });
}

TEST(SmProcess, SndcpFailureOfAnActiveContextIsReportedAndDeactivatedOnTheSupervisorsWord) {
  RunSm([] {
    ActivateContext(5);
    // The NSAPIs are given as a bit mask: bit 5 stands for NSAPI 5.
    SendRecord(PROCESS_SN, SNSM_STATUS_REQ, t_snsm_StatusReq{{}, 1u << 5, 1, 2});
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{CAPI_SM_PDP_DEACT_IND}));
    EXPECT_EQ(Cause(s[0]), (std::vector<u8>{5, SM_CLASS_NETWORK, 25}));
    // The indication alone changes nothing: the context stays active until the supervisor
    // responds.
    EXPECT_EQ(State(0), s_sm_Act);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_RSP, t_sm_CapiSmPdpDeactRsp{{}, 5});
    s = TakeSent();
    ASSERT_EQ(Air(s).size(), 1u);
    // Cause 25 was kept from the SNDCP failure, as the supervisor's response names just the NSAPI.
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x46, 25}));
    DataCnf(s);
    Net({0x8A, 0x47});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{SNSM_DEACT_IND}));
    SendRecord(PROCESS_SN, SNSM_DEACT_RSP, t_snsm_DeactRsp{{}, 5});
    // A completion indication instead of a confirmation, because the supervisor did not request
    // this deactivation.
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_DEACT_COMPLETE_IND, CAPI_SM_LAST_PDP_DEACT_IND}));
  });
}

TEST(SmProcess, NetworkDeactivationAfterAnSndcpFailureIsAnsweredOnTheSupervisorsResponse) {
  RunSm([] {
    ActivateContext(5);
    SendRecord(PROCESS_SN, SNSM_STATUS_REQ, t_snsm_StatusReq{{}, 1u << 5, 1, 2});
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_DEACT_IND}));
    // The network deactivates before the supervisor answered: no second indication.
    Net({0x8A, 0x46, 36});
    EXPECT_TRUE(TakeSent().empty());
    // The state moves on without a message, and this decides what the response below triggers: an
    // accept for the network instead of a deactivation request with cause 25.
    EXPECT_EQ(State(0), s_sm_DeactPen);
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_DEACT_RSP, t_sm_CapiSmPdpDeactRsp{{}, 5});
    auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{MMSM_UNITDATA_REQ, SNSM_DEACT_IND}));
    EXPECT_EQ(Air(s)[0], (V{0x0A, 0x47}));
    SendRecord(PROCESS_SN, SNSM_DEACT_RSP, t_snsm_DeactRsp{{}, 5});
    EXPECT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_DEACT_COMPLETE_IND, CAPI_SM_LAST_PDP_DEACT_IND}));
  });
}

TEST(SmProcess, GmmReleaseWhileTheSupervisorConsidersANetworkRequest) {
  RunSm([] {
    Net({0x2A, 0x44, 2, 0x01, 0x21});
    ASSERT_EQ(Ops(TakeSent()), (std::vector<u16>{CAPI_SM_PDP_ACT_IND}));
    SendBody(PROCESS_GMM, MMSM_REL_IND, {0});
    const auto s = TakeSent();
    ASSERT_EQ(Ops(s), (std::vector<u16>{SNSM_REL_IND, CAPI_SM_REL_IND, CAPI_SM_LAST_PDP_DEACT_IND}));
    EXPECT_EQ(As<t_sm_CapiSmRelInd>(s[1]).v_Cause, 32);
    // The release itself must report no error; the check comes before the late answer, which does
    // report one.
    EXPECT_TRUE(g_nonBlocking.empty());
    // The supervisor's late answer finds no context.
    SendRecord(PROCESS_SPG, CAPI_SM_PDP_ACT_ERR, t_sm_CapiSmPdpActErr{{}, 5, SM_CLASS_NETWORK, 31});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Reported(0xD7010701));
  });
}
