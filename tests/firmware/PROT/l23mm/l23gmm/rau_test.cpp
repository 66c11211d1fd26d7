// Routing-area updating and the registered states on GMM's process rig (3GPP TS 24.008
// 4.7.5): the ROUTING AREA UPDATE REQUEST of each type read by tshark inside an LLC UI
// frame, the accept with its N-PDU numbers for SM, the reject causes, the combined update
// accepted for GPRS only, READY and STANDBY with T3314 and T3312, the suspension around a
// circuit connection, the requests MM and SM parked, and the pauses GMM takes inside a
// procedure on the simulated clock.
#include <string>

#include "board/net_sgsn.h"
#include "gmm_scene.h"
#include "tshark.h"

using namespace gmm_scene;

namespace {

// Registered on kRaiA (LOCI-GPRS holds it too) with a P-TMSI and its local TLLI.
void Registered(t_RtkState s = s_gmm_RegNormalService, u8 nmo = 1) {
  SetMm();
  gmm45_01ContextInit();
  std::memcpy(s_gmm_Rai.a_Lai, kRaiA.data(), 5);
  s_gmm_Rai.v_Rac = kRaiA[5];
  std::memcpy(s_gmm_SapGloci.a_Rai, kRaiA.data(), 6);
  std::memcpy(s_gmm_Ptmsi.a_Value, kPtmsi.data(), 5);
  v_gmm_Tlli = 0xD2345678;
  v_gmm_CellIdentity = 0x0042;
  v_gmm_Nmo = v_gmm_StoredNmo = nmo;
  v_gmm_GprsUpdateStatus = GMM_GU1;
  v_gmm_CiphKeySeqGprs = 2;
  v_gmm_ReqService = v_gmm_AttachType = 0;  // GPRS only
  v_gmm_T3302RemainingTime = 0;             // set only by MM's attach request in the null state
  SetState(s);
}

// Registered for GPRS and the circuit part (combined) in network operation mode I.
void RegisteredCombined() {
  Registered(s_gmm_RegNormalService, 0);
  v_gmm_ReqService = 2;
  v_gmm_AttachType = 2;
}

// ROUTING AREA UPDATE ACCEPT (24.008 9.4.15): update result and force to standby, periodic
// RA update timer (0x49: 54 min), the routing area, then optional IEs.
V RauAccept(u8 result, const V& rai, const V& optional = {}, u8 t3312 = 0x49) {
  V m{GMM_PD, GMM_RAU_ACCEPT, static_cast<u8>(result << 4), t3312};
  m.insert(m.end(), rai.begin(), rai.end());
  m.insert(m.end(), optional.begin(), optional.end());
  return m;
}

// A new routing area (kRaiB) in normal service: GMM updates; returns what it sent.
std::vector<Out> ToUpdate(u8 nmo = 1) {
  Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043, 1, nmo));
  std::vector<Out> out = Drain();
  Transmitted(GMM_RAU_REQUEST);
  return out;
}

u8 UpdateType(const V& req) { return static_cast<u8>(req[2] & 0x07); }

std::string Dissected(const V& l3) { return tshark::dissect(board::llc::build_ui(1, false, 0, true, l3), "llcgprs"); }

// 24.008 10.5.7.3 timer values in ticks of two TDMA frames: 1 minute is 12960 frames
// (6480 ticks and the tick in progress), 2 s is 433 ticks and the tick in progress.
constexpr u32 kOneMinute = 6481, kFourSeconds = 434;

}  // namespace

// The three kinds of update: a new routing area (type 0, GPRS only), the same in network
// operation mode I registered for both services (type 1, combined), and T3312 running out
// (type 3, periodic). tshark reads each inside an LLC UI frame with a correct FCS.
TEST(GmmRau, RequestOfEachTypeIsReadByTshark) {
  struct Row {
    const char* name;
    bool combined;
    bool periodic;
    u8 type;
    const char* text;
  };
  const Row rows[] = {
      {"normal", false, false, 0, "RA updating"},
      {"combined", true, false, 1, "combined RA/LA updating"},
      {"periodic", false, true, 3, "Periodic updating"},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      if (r.combined)
        RegisteredCombined();
      else
        Registered();
      std::vector<Out> out;
      if (r.periodic) {
        v_gmm_T3312Timeout = 0x21;  // 1 minute
        gmm41_01StartTimer(GMM_T3312);
        Wait(kOneMinute - 1);
        EXPECT_EQ(State(), s_gmm_RegNormalService);
        Wait(1);
        out = Drain();
      } else {
        out = ToUpdate(r.combined ? 0 : 1);
      }
      EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated) << r.name;
      const V* req = FrameOfType(out, GMM_RAU_REQUEST);
      ASSERT_NE(req, nullptr) << r.name;
      EXPECT_EQ(UpdateType(*req), r.type) << r.name;
      EXPECT_NE(Find(out, LLM_SUSPEND_REQ), nullptr) << r.name;
      EXPECT_NE(Find(out, RR_ATTACH_BEGIN_REQ), nullptr) << r.name;
      EXPECT_EQ(Find(out, MMGM_COMBINED_PROC_IND) != nullptr, r.combined) << r.name;
      if (tshark::present()) {
        const std::string t = Dissected(*req);
        EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
        EXPECT_NE(t.find("(correct)"), std::string::npos) << t;
        EXPECT_NE(t.find("Routing Area Update Request"), std::string::npos) << t;
        EXPECT_NE(t.find(r.text), std::string::npos) << t;
        EXPECT_EQ(tshark::field_values(t, "Update type"), std::vector<std::uint64_t>{r.type}) << t;
        // The old routing area is the one of LOCI-GPRS: 262-01, LAC 0x0101, RAC 5.
        EXPECT_NE(t.find("Routing area identification: 262-1-257-5"), std::string::npos) << t;
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << r.name;
  }
}

// The accept with a new P-TMSI: local TLLI, ROUTING AREA UPDATE COMPLETE, GU1 and LOCI-GPRS
// written, LLC resumed, READY (T3314) and normal service. The READY timer then runs out:
// STANDBY (state 3... 2 to RR) with T3312, whose expiry starts the periodic update.
TEST(GmmRau, AcceptThenReadyStandbyAndPeriodicUpdate) {
  RunGmm([] {
    Registered();
    ToUpdate();
    EXPECT_EQ(v_gmm_T3330Running, 1);
    Net(RauAccept(0, kRaiB, {0x17, 0x02, 0x18, 0x05, 0xF4, 0xC1, 0x02, 0x03, 0x04}, 0x21));
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    std::vector<Out> out = Drain();
    EXPECT_EQ(v_gmm_Tlli, 0xC1020304u);
    EXPECT_EQ(v_gmm_T3330Running, 0);
    const V* cmpl = FrameOfType(out, GMM_RAU_COMPLETE);
    ASSERT_NE(cmpl, nullptr);
    EXPECT_EQ(*cmpl, (V{0x08, 0x0A}));
    EXPECT_NE(Find(out, LLM_RESUME_REQ), nullptr);
    EXPECT_NE(Find(out, RR_ATTACH_END_REQ), nullptr);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU1);
    EXPECT_EQ(V(s_gmm_SapGloci.a_Rai, s_gmm_SapGloci.a_Rai + 6), kRaiB);
    EXPECT_EQ(V(s_gmm_SapGloci.a_Ptmsi, s_gmm_SapGloci.a_Ptmsi + 4), (V{0xC1, 0x02, 0x03, 0x04}));
    EXPECT_EQ(v_gmm_RegState, 4);
    EXPECT_EQ(v_gmm_T3314Running, 1);  // READY: 4 s
    EXPECT_EQ(v_gmm_T3312Running, 0);
    Wait(kFourSeconds);
    out = Drain();
    const Out* standby = Find(out, RR_GPRS_STATE_REQ);
    ASSERT_NE(standby, nullptr);
    EXPECT_EQ(standby->body, (V{2}));
    EXPECT_EQ(v_gmm_T3312Running, 1);
    Wait(kOneMinute);
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    out = Drain();
    const V* req = FrameOfType(out, GMM_RAU_REQUEST);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(UpdateType(*req), 3);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.5.1.4: the reject causes. Those that end the registration come after a pause
// of 12 to 13 ticks (about 0.12 s) in which GMM handles nothing else.
TEST(GmmRau, RejectCauses) {
  struct Row {
    u8 cause;
    t_RtkState next;
    u8 relCause;  // 0: no MMSM_REL_IND
    u8 status;
    bool ptmsiKept;
  };
  const Row rows[] = {
      {3, s_gmm_DeregNoImsi, 1, GMM_GU3, false},           {6, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {7, s_gmm_DeregNoImsi, 1, GMM_GU3, false},           {8, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {9, s_gmm_RegAttachInitiated, 2, GMM_GU2, false},    {10, s_gmm_RegAttachInitiated, 7, GMM_GU1, true},
      {11, s_gmm_DeregNoCellAvailable, 4, GMM_GU3, false}, {12, s_gmm_DeregLimitedService, 5, GMM_GU3, false},
      {13, s_gmm_DeregLimitedService, 5, GMM_GU3, false},  {14, s_gmm_DeregLimitedService, 4, GMM_GU3, false},
      {17, s_gmm_RegAttemptingToUpdate, 0, GMM_GU2, true},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      Registered();
      ToUpdate();
      Net({GMM_PD, GMM_RAU_REJECT, r.cause, 0x00});
      if (r.relCause != 0) {
        EXPECT_EQ(State(), s_gmm_ContinuationWait) << int(r.cause);
        Wait(11);
        EXPECT_EQ(State(), s_gmm_ContinuationWait) << int(r.cause);
        EXPECT_EQ(Find(g_out, MMGM_LAU_REJ), nullptr) << int(r.cause);
        Wait(2);
      }
      EXPECT_EQ(State(), r.next) << int(r.cause);
      const std::vector<Out> out = Drain();
      if (r.relCause == 0) {
        EXPECT_EQ(Find(out, MMSM_REL_IND), nullptr);
        EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, 1);
        EXPECT_EQ(v_gmm_T3311Running, 1);
        const Out* capi = Find(out, GMM_CAPI_REG_STATE_IND);
        ASSERT_NE(capi, nullptr);
      } else {
        ExpectRegistrationEnded(out, r.cause, r.relCause);
      }
      EXPECT_EQ(v_gmm_GprsUpdateStatus, r.status) << int(r.cause);
      EXPECT_EQ(gmm44_36PtmsiValid(), r.ptmsiKept) << int(r.cause);
      EXPECT_EQ(gmm44_18TestPlmnForbidden(kRaiB.data()), r.cause == 14) << int(r.cause);
      EXPECT_EQ(v_gmm_T3330Running, 0);
      if (r.next == s_gmm_RegAttachInitiated) {
        EXPECT_NE(FrameOfType(out, GMM_ATTACH_REQUEST), nullptr);
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(r.cause);
  }
}

// 24.008 4.7.5.2.3.2: a combined update accepted for GPRS only with cause 16 in mode I: after
// a pause of about 0.3 s (32 to 33 ticks) MM gets MMGM_LAU_REJ (2, 16); attempt counter 1,
// T3311. At the fifth such attempt T3302 runs instead and the remaining T3302 time is its
// full value, so the next retry asks for a normal update (type 0).
TEST(GmmRau, CombinedUpdateAcceptedForGprsOnlyWithCause16) {
  for (u8 attempts : {0, 4}) {
    RunGmm([attempts] {
      RegisteredCombined();
      Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043, 1, 0));
      const std::vector<Out> sent = Drain();
      const V* req = FrameOfType(sent, GMM_RAU_REQUEST);
      ASSERT_NE(req, nullptr);
      EXPECT_EQ(UpdateType(*req), 1);
      Transmitted(GMM_RAU_REQUEST);
      v_gmm_GprsRAUpdateAttemptCounter = attempts;  // earlier attempts in this area
      Net(RauAccept(0, kRaiB, {0x25, 16}));
      EXPECT_EQ(State(), s_gmm_ContinuationWait);
      Wait(31);
      EXPECT_EQ(Find(g_out, MMGM_LAU_REJ), nullptr);
      Wait(2);
      EXPECT_EQ(State(), s_gmm_RegAttemptingToUpdateMm);
      const std::vector<Out> out = Drain();
      const Out* lau = Find(out, MMGM_LAU_REJ);
      ASSERT_NE(lau, nullptr);
      EXPECT_EQ(lau->body, (V{2, 16}));
      EXPECT_EQ(v_gmm_AttachType, 0);
      if (attempts == 0) {
        EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, 1);
        EXPECT_EQ(v_gmm_T3311Running, 1);
        EXPECT_EQ(v_gmm_T3302RemainingTime, 0u);
      } else {
        EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, 0);
        EXPECT_EQ(v_gmm_T3302Running, 1);
        EXPECT_EQ(v_gmm_T3302RemainingTime, 2u * 77760u / 2u + 1u);  // T3302 default: 12 min
        EXPECT_EQ(gmm46_11RetriedType(1), 0);
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(attempts);
  }
}

// The receive N-PDU number list of the accept goes to SM (MMSM_SEQ_IND); GMM waits for SM's
// list (MMSM_SEQ_RSP, ignored while T3330 runs) and completes the update with it. An empty
// list completes the update at once.
TEST(GmmRau, NpduNumbersGoThroughSm) {
  RunGmm([] {
    Registered();
    ToUpdate();
    Net(RauAccept(0, kRaiB, {0x26, 0x02, 0x51, 0x26}));
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    std::vector<Out> out = Drain();
    EXPECT_EQ(FrameOfType(out, GMM_RAU_COMPLETE), nullptr);
    const Out* seq = Find(out, MMSM_SEQ_IND);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(V(seq->body.begin(), seq->body.begin() + 3), (V{0x02, 0x51, 0x26}));
    gmm41_01StartTimer(GMM_T3330);
    Send(PROCESS_SMR, MMSM_SEQ_RSP, {0x02, 0x51, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    EXPECT_TRUE(Drain().empty());
    gmm41_03StopTimer(GMM_T3330);
    Send(PROCESS_SMR, MMSM_SEQ_RSP, {0x02, 0x51, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    out = Drain();
    const V* cmpl = FrameOfType(out, GMM_RAU_COMPLETE);
    ASSERT_NE(cmpl, nullptr);
    EXPECT_EQ(*cmpl, (V{0x08, 0x0A, 0x26, 0x02, 0x51, 0x27}));
    EXPECT_NE(Find(out, LLM_RESUME_REQ), nullptr);
    if (tshark::present()) {
      const std::string t = Dissected(*cmpl);
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_NE(t.find("Routing Area Update Complete"), std::string::npos) << t;
      EXPECT_NE(t.find("Receive N-PDU Number"), std::string::npos) << t;
    }
  });
  RunGmm([] {
    Registered();
    ToUpdate();
    Net(RauAccept(0, kRaiB, {0x26, 0x00, 0x23, 0x05, 0xF4, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    const std::vector<Out> out = Drain();
    EXPECT_EQ(Find(out, MMSM_SEQ_IND), nullptr);
    EXPECT_NE(FrameOfType(out, GMM_RAU_COMPLETE), nullptr);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// A circuit connection suspends GMM. Resumed in the same routing area (resumption 1): no
// update, LLC resumed, back to normal service; a new cell of that area meanwhile gives the
// cell update (LLC trigger 0) while READY. Resumed in another routing area, or not
// resumed by the network (value 0): an update.
TEST(GmmSuspension, ResumptionInTheSameAndInAnotherRoutingArea) {
  struct Row {
    const char* name;
    V rai;
    u16 cell;
    u8 resumption;
    bool update;
    bool cellUpdate;
  };
  const Row rows[] = {
      {"same cell", kRaiA, 0x0042, 1, false, false},
      {"other cell, same area", kRaiA, 0x0044, 1, false, true},
      {"other area", kRaiB, 0x0044, 1, true, false},
      {"same cell, not resumed", kRaiA, 0x0042, 0, true, false},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      Registered();
      v_gmm_T3314Timeout = 0x21;
      gmm44_38ReadyAfterRegistration();  // READY: T3314 runs
      Send(PROCESS_MM, MMGM_SUSPEND_REQ);
      EXPECT_EQ(State(), s_gmm_RegSuspended);
      EXPECT_NE(Find(Drain(), LLM_SUSPEND_REQ), nullptr);
      if (r.cell != 0x0042) {
        Send(PROCESS_MM, MMGM_CELL_IND, Cell(r.rai, r.cell, 1));
        EXPECT_NE(Find(Drain(), RR_ACT_RSP), nullptr) << r.name;
      }
      Send(PROCESS_MM, MMGM_RESUME_REQ, {r.resumption, 0});
      const std::vector<Out> out = Drain();
      EXPECT_EQ(FrameOfType(out, GMM_RAU_REQUEST) != nullptr, r.update) << r.name;
      if (r.update) {
        EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated) << r.name;
        return;
      }
      EXPECT_EQ(State(), s_gmm_RegNormalService) << r.name;
      EXPECT_NE(Find(out, LLM_RESUME_REQ), nullptr) << r.name;
      const Out* trig = Find(out, LLM_TRIGGER_REQ);
      EXPECT_EQ(trig != nullptr, r.cellUpdate) << r.name;
      if (trig != nullptr) {
        EXPECT_EQ(trig->body, (V{0}));
      }
      EXPECT_EQ(v_gmm_CellChange, 0);
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << r.name;
  }
}

// Every request is answered in the registered states: a location update MM asked for
// while GMM was busy (parked) comes back in each state and gets one answer; in the
// suspended state it waits for the resumption and is answered by the state resumed.
TEST(GmmAnswers, ParkedLocationUpdatesAreAnsweredInTheRegisteredStates) {
  const t_RtkState states[] = {
      s_gmm_RegNormalService,  s_gmm_RegImsiDetachInitiated, s_gmm_RegAttemptingToUpdateMm, s_gmm_RegNoCellAvailable,
      s_gmm_RegLimitedService, s_gmm_RegAttemptingToUpdate,  s_gmm_RegUpdateNeeded,         s_gmm_RegSuspended};
  for (t_RtkState s : states) {
    RunGmm([s] {
      Registered(s);
      v_gmm_StoredFsmState = gmm03_19StateNumber(s_gmm_RegNormalService);
      v_gmm_MmLauPendingReq = 1;
      Send(PROCESS_GMM, GMGM_MM_LAU_PENDING_REQ);
      std::vector<Out> out = Drain();
      if (s == s_gmm_RegSuspended) {
        EXPECT_TRUE(out.empty());
        Send(PROCESS_MM, MMGM_RESUME_REQ, {1, 0});
        out = Drain();
        EXPECT_EQ(State(), s_gmm_RegNormalService);
      }
      size_t answers = 0;
      for (const Out& o : out) answers += (o.op == MMGM_LAU_REJ || o.op == MMGM_LAU_CNF) ? 1 : 0;
      EXPECT_EQ(answers, 1u) << int(gmm03_19StateNumber(s));
      EXPECT_EQ(v_gmm_MmLauPendingReq, 0) << int(gmm03_19StateNumber(s));
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(gmm03_19StateNumber(s));
  }
  // Suspended, then detached by MM instead of resumed: the null state answers it.
  RunGmm([] {
    Registered(s_gmm_RegSuspended);
    v_gmm_MmLauPendingReq = 1;
    Send(PROCESS_GMM, GMGM_MM_LAU_PENDING_REQ);
    EXPECT_TRUE(Drain().empty());
    Send(PROCESS_MM, MMGM_DETACH_REQ, {1, 0, 0});
    EXPECT_EQ(State(), s_gmm_Null);
    EXPECT_EQ(Find(Drain(), MMGM_LAU_REJ) != nullptr, true);
    EXPECT_EQ(v_gmm_MmLauPendingReq, 0);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// A network IMSI detach that arrives during an update is answered (DETACH ACCEPT) once the
// update is accepted, not before.
TEST(GmmRau, NetworkImsiDetachDuringTheUpdateIsAcceptedAfterIt) {
  RunGmm([] {
    Registered();
    ToUpdate();
    Net({GMM_PD, GMM_DETACH_REQUEST, 0x03});  // IMSI detach
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    EXPECT_EQ(FrameOfType(Drain(), GMM_DETACH_ACCEPT), nullptr);
    Net(RauAccept(0, kRaiB));
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    const std::vector<Out> frames = Drain();
    EXPECT_EQ(CountFrames(frames, GMM_DETACH_ACCEPT), 1u);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// The pause inside a handler: GMM saves what arrives meanwhile and handles it after the rest
// of the handler, in its order; nothing is handled before the pause's 12th tick.
TEST(GmmContinuation, MessagesArrivingDuringThePauseAreHandledAfterIt) {
  RunGmm([] {
    Registered();
    ToUpdate();
    Net({GMM_PD, GMM_RAU_REJECT, 3, 0x00});
    ASSERT_EQ(State(), s_gmm_ContinuationWait);
    Send(PROCESS_CMR, MMCM_REG_STATE_REQ, {0x39});
    Send(PROCESS_MM, MMGM_LAU_REQ);
    Wait(11);
    EXPECT_EQ(State(), s_gmm_ContinuationWait);
    EXPECT_EQ(Find(g_out, CMR_MMCM_REG_STATE_CNF), nullptr);
    Wait(2);
    EXPECT_EQ(State(), s_gmm_DeregNoImsi);
    const std::vector<Out> out = Drain();
    std::vector<u16> order;
    for (const Out& o : out)
      if (o.op == MMGM_LAU_REJ || o.op == CMR_MMCM_REG_STATE_CNF || o.op == MMSM_REL_IND) order.push_back(o.op);
    // The reject's answers, then the saved question and request in their order.
    EXPECT_EQ(order, (std::vector<u16>{MMGM_LAU_REJ, MMSM_REL_IND, CMR_MMCM_REG_STATE_CNF, MMGM_LAU_REJ}));
    const Out* cnf = Find(out, CMR_MMCM_REG_STATE_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body[2], 0);  // answered by the state after the reject: not attached
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.5.1.5: T3330 runs out five times -> one failed update (MM told (1, 2) in mode I
// with a combined registration, T3311 between attempts); the fifth failed update starts
// T3302, sets GU2 and releases SM's contexts (MMSM_REL_IND 1).
TEST(GmmRau, FiveT3330ExpiriesAreOneAttemptAndFiveAttemptsStartT3302) {
  RunGmm([] {
    RegisteredCombined();
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043, 1, 0));
    std::vector<Out> out = Drain();
    size_t requests = CountFrames(out, GMM_RAU_REQUEST), lauRejects = 0;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      for (int expiry = 1; expiry <= 5; ++expiry) {
        ASSERT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated) << attempt << "/" << expiry;
        Transmitted(GMM_RAU_REQUEST);
        Wait(1627);  // T3330: 15 s
        out = Drain();
        requests += CountFrames(out, GMM_RAU_REQUEST);
        for (const Out& o : out) {
          if (o.op != MMGM_LAU_REJ) continue;
          ++lauRejects;
          EXPECT_EQ(o.body, (V{1, 2}));
        }
      }
      ASSERT_EQ(State(), s_gmm_RegAttemptingToUpdate) << attempt;
      if (attempt < 5) {
        EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, attempt);
        EXPECT_EQ(v_gmm_T3311Running, 1);
        Wait(1627);  // T3311: the next attempt
        requests += CountFrames(Drain(), GMM_RAU_REQUEST);
      } else {
        const Out* rel = Find(out, MMSM_REL_IND);
        ASSERT_NE(rel, nullptr);
        EXPECT_EQ(rel->body, (V{1}));
      }
    }
    EXPECT_EQ(requests, 25u);
    EXPECT_EQ(lauRejects, 5u);
    EXPECT_EQ(v_gmm_T3302Running, 1);
    EXPECT_EQ(v_gmm_T3311Running, 0);
    EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, 0);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU2);
    EXPECT_EQ(v_gmm_Tlli, 0u);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.5.1.5 and 4.7.4.1.4: T3330 and T3321 start as their requests are sent; without
// LLC's report of the transmission they still run out, and the request goes again.
TEST(GmmRau, UpdateAndDetachRequestsNeverReportedSentStillRunOutTheirTimers) {
  RunGmm([] {
    RegisteredCombined();
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043, 1, 0));
    ASSERT_EQ(CountFrames(Drain(), GMM_RAU_REQUEST), 1u);
    EXPECT_EQ(v_gmm_T3330Running, 1);
    Wait(1627);
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    EXPECT_EQ(CountFrames(Drain(), GMM_RAU_REQUEST), 1u);
    EXPECT_EQ(v_gmm_T3330ExpiredCounter, 1);
  });
  RunGmm([] {
    RegisteredCombined();
    Send(PROCESS_MM, MMGM_DETACH_REQ, {2, 0, 0});
    EXPECT_EQ(State(), s_gmm_RegImsiDetachInitiated);
    ASSERT_EQ(CountFrames(Drain(), GMM_DETACH_REQUEST), 1u);
    EXPECT_EQ(v_gmm_T3321Running, 1);
    Wait(1627);
    EXPECT_EQ(State(), s_gmm_RegImsiDetachInitiated);
    EXPECT_EQ(CountFrames(Drain(), GMM_DETACH_REQUEST), 1u);
    EXPECT_EQ(v_gmm_GprsDetachAttemptCounter, 1);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// AUTHENTICATION AND CIPHERING REJECT during an update: the deregistration (no IMSI) comes
// after the pause of about 0.12 s.
TEST(GmmRau, AuthenticationRejectDuringTheUpdatePausesBeforeDeregistering) {
  RunGmm([] {
    Registered();
    ToUpdate();
    Net({GMM_PD, GMM_AUTH_CIPH_REJECT});
    EXPECT_EQ(State(), s_gmm_ContinuationWait);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU3);
    Wait(11);
    EXPECT_EQ(Find(g_out, MMGM_DETACH_IND), nullptr);
    Wait(2);
    EXPECT_EQ(State(), s_gmm_DeregNoImsi);
    const std::vector<Out> out = Drain();
    const Out* ind = Find(out, MMGM_DETACH_IND);
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->body, (V{1, 1, 1}));
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD3140F88}));
}

// A GPRS detach MM asks for during an update waits for its end: after the accept the
// DETACH REQUEST goes out and GMM is in DeregInitiated.
TEST(GmmRau, DetachAskedDuringTheUpdateIsSentAfterTheAccept) {
  RunGmm([] {
    Registered();
    ToUpdate();
    Send(PROCESS_MM, MMGM_DETACH_REQ, {1, 0, 0});
    EXPECT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    std::vector<Out> out = Drain();
    EXPECT_EQ(FrameOfType(out, GMM_DETACH_REQUEST), nullptr);
    Net(RauAccept(0, kRaiB));
    EXPECT_EQ(State(), s_gmm_DeregInitiated);
    out = Drain();
    const V* det = FrameOfType(out, GMM_DETACH_REQUEST);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(*det, (V{0x08, 0x05, 0x01}));
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// A periodic update under way (not yet transmitted) and a new routing area: LLC's buffer is
// flushed before the new update goes. A forbidden cell in limited service changes nothing
// but the new-cell flag.
TEST(GmmRau, CellChangesDuringAPeriodicUpdateAndInLimitedService) {
  RunGmm([] {
    Registered();
    v_gmm_T3312Timeout = 0x21;
    gmm41_01StartTimer(GMM_T3312);
    Wait(kOneMinute);
    Drain();
    ASSERT_EQ(State(), s_gmm_RoutingAreaUpdatingInitiated);
    EXPECT_EQ(v_gmm_Periodic, 1);
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043));
    const std::vector<Out> out = Drain();
    size_t flush = out.size(), request = out.size();
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i].op == LLM_FLUSH_BUFFER_REQ && flush == out.size()) flush = i;
      if (out[i].op == LLM_UNITDATA_REQ && out[i].l3.size() > 2 && out[i].l3[1] == GMM_RAU_REQUEST) request = i;
    }
    ASSERT_LT(request, out.size());
    EXPECT_LT(flush, request);
    EXPECT_EQ(UpdateType(out[request].l3), 0);
  });
  RunGmm([] {
    Registered(s_gmm_RegLimitedService);
    v_gmm_NewCampedCell = 1;
    std::memcpy(a_mma_LaiNotAllowed[0], kRaiB.data(), GMM_MM_LAI_LEN);
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0043, 1));
    EXPECT_EQ(State(), s_gmm_RegLimitedService);
    EXPECT_EQ(Ops(Drain()), (std::vector<u16>{RR_ACT_RSP}));
    EXPECT_EQ(v_gmm_NewCampedCell, 0);
    EXPECT_EQ(v_gmm_CellIdentity, 0x0042);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// No cell, then a cell of the same routing area (24.008 4.7.5.1, 4.7.2.2): while T3312 still
// runs GMM is back in normal service without an update; when T3312 ran out meanwhile the
// periodic update goes at once. A cell of another area starts a normal update.
TEST(GmmNoCell, BackOnACellAfterTheLoss) {
  struct Row {
    const char* name;
    V rai;
    u32 wait;
    t_RtkState next;
    int type;  // -1: no update
  };
  const Row rows[] = {
      {"same area, T3312 running", kRaiA, 10, s_gmm_RegNormalService, -1},
      {"same area, T3312 expired", kRaiA, kOneMinute, s_gmm_RoutingAreaUpdatingInitiated, 3},
      {"other area", kRaiB, 10, s_gmm_RoutingAreaUpdatingInitiated, 0},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      Registered();
      v_gmm_Resumption = 1;
      v_gmm_T3312Timeout = 0x21;
      gmm41_01StartTimer(GMM_T3312);
      Send(PROCESS_MM, MMGM_NO_CELL_IND);
      EXPECT_EQ(State(), s_gmm_RegNoCellAvailable) << r.name;
      Wait(r.wait);
      EXPECT_EQ(v_gmm_T3312WhileNoCellInd, r.wait == kOneMinute ? 1 : 0) << r.name;
      Drain();
      Send(PROCESS_MM, MMGM_CELL_IND, Cell(r.rai, 0x0042, 1));
      EXPECT_EQ(State(), r.next) << r.name;
      const std::vector<Out> out = Drain();
      EXPECT_NE(Find(out, RR_ACT_RSP), nullptr) << r.name;
      const V* req = FrameOfType(out, GMM_RAU_REQUEST);
      if (r.type < 0) {
        EXPECT_EQ(req, nullptr) << r.name;
        EXPECT_EQ(v_gmm_T3312Running, 1) << r.name;
      } else {
        ASSERT_NE(req, nullptr) << r.name;
        EXPECT_EQ(UpdateType(*req), r.type) << r.name;
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << r.name;
  }
}

// LLC reports a failure during the update: uplink access refused (status 1) -> update
// needed; transfer failed (status 0) -> a failed attempt (T3311); other statuses ignored.
TEST(GmmRau, LowerLayerFailuresDuringTheUpdate) {
  struct Row {
    u8 status;
    t_RtkState next;
  };
  const Row rows[] = {
      {1, s_gmm_RegUpdateNeeded},
      {0, s_gmm_RegAttemptingToUpdate},
      {2, s_gmm_RoutingAreaUpdatingInitiated},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      Registered();
      ToUpdate();
      Send(PROCESS_LLM, LLM_STATUS_IND, {r.status});
      EXPECT_EQ(State(), r.next) << int(r.status);
      const std::vector<Out> out = Drain();
      EXPECT_EQ(Find(out, LLM_FLUSH_BUFFER_REQ) != nullptr, r.status <= 1) << int(r.status);
      EXPECT_EQ(v_gmm_T3330Running, r.status <= 1 ? 0 : 1) << int(r.status);
      EXPECT_EQ(v_gmm_T3311Running, r.status == 0 ? 1 : 0) << int(r.status);
      if (r.status <= 1) {
        EXPECT_EQ(v_gmm_Cause, 3) << int(r.status);
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(r.status);
  }
}

// MM's IMSI detach in normal service with a combined registration (mode I): DETACH REQUEST
// type 2 (IMSI detach), then the network's DETACH ACCEPT: MM confirmed, TMSI removed, normal
// service. The network's detaches there: IMSI detach answered and an update combined with
// IMSI attach started; re-attach required -> DETACH ACCEPT and a new attach; re-attach not
// required -> DETACH ACCEPT and Null.
TEST(GmmDetach, DetachesInNormalService) {
  RunGmm([] {
    RegisteredCombined();
    v_gmm_TmsiLen = 5;
    Send(PROCESS_MM, MMGM_DETACH_REQ, {2, 0, 0});
    EXPECT_EQ(State(), s_gmm_RegImsiDetachInitiated);
    std::vector<Out> out = Drain();
    const V* det = FrameOfType(out, GMM_DETACH_REQUEST);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(*det, (V{0x08, 0x05, 0x02}));
    Transmitted(GMM_DETACH_REQUEST);
    EXPECT_EQ(v_gmm_T3321Running, 1);
    Net({GMM_PD, GMM_DETACH_ACCEPT, 0x00});
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    out = Drain();
    const Out* cnf = Find(out, MMGM_DETACH_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{2}));
    EXPECT_EQ(v_gmm_TmsiLen, 0);
    EXPECT_EQ(v_gmm_T3321Running, 0);
  });
  struct Row {
    u8 airType;  // 24.008 10.5.5.5, network to MS
    t_RtkState next;
    u8 relCause;  // 0: none
  };
  const Row rows[] = {
      {3, s_gmm_RoutingAreaUpdatingInitiated, 0},  // IMSI detach
      {1, s_gmm_RegAttachInitiated, 3},            // re-attach required
      {2, s_gmm_Null, 7},                          // re-attach not required
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      RegisteredCombined();
      Net({GMM_PD, GMM_DETACH_REQUEST, r.airType});
      EXPECT_EQ(State(), r.next) << int(r.airType);
      const std::vector<Out> out = Drain();
      EXPECT_EQ(CountFrames(out, GMM_DETACH_ACCEPT), 1u) << int(r.airType);
      const Out* rel = Find(out, MMSM_REL_IND);
      if (r.relCause == 0) {
        EXPECT_EQ(rel, nullptr);
        const V* req = FrameOfType(out, GMM_RAU_REQUEST);
        ASSERT_NE(req, nullptr);
        EXPECT_EQ(UpdateType(*req), 2);  // combined with IMSI attach
        const Out* ind = Find(out, MMGM_DETACH_IND);
        ASSERT_NE(ind, nullptr);
        EXPECT_EQ(ind->body, (V{2, 2, 0}));
      } else {
        ASSERT_NE(rel, nullptr) << int(r.airType);
        EXPECT_EQ(rel->body, (V{r.relCause})) << int(r.airType);
      }
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(r.airType);
  }
}
