// GPRS attach and detach on GMM's process rig: the SIM records, the ATTACH REQUEST and
// its TLLI, the attempt counters of 3GPP TS 24.008 4.7.3.1.5 (T3310, T3311, T3302), the
// reject causes, the combined attach, and the detaches (by MM, before anything was sent,
// at switch-off on the simulated clock).
#include <string>

#include "gmm_scene.h"
#include "tshark.h"

using namespace gmm_scene;

namespace {
u8 Tlli31To30() { return static_cast<u8>(v_gmm_Tlli >> 30); }
}  // namespace

// 24.008 4.7.1.4: local TLLI 11 + P-TMSI bits 29-0, foreign 10 + P-TMSI bits 29-0,
// random 01111 + 27 random bits.
TEST(GmmTlli, Forms) {
  t_Ptmsi p;
  std::memcpy(p.a_Value, kPtmsi.data(), 5);
  EXPECT_EQ(gmm44_30LocalTlli(&p), 0xD2345678u);
  EXPECT_EQ(gmm44_31ForeignTlli(&p), 0x92345678u);
  const u8 all[] = {0xF4, 0xFF, 0xFF, 0xFF, 0xFE};
  std::memcpy(p.a_Value, all, 5);
  EXPECT_EQ(gmm44_30LocalTlli(&p), 0xFFFFFFFEu);
  EXPECT_EQ(gmm44_31ForeignTlli(&p), 0xBFFFFFFEu);
  for (int i = 0; i < 200; ++i) {
    const u32 r = gmm44_11Random();
    EXPECT_NE(r & 0x3FFFFFFFu, 0u);
    EXPECT_NE(r & 0x3FFFFFFFu, 0x3FFFFFFFu);
  }
}

// A SIM with a P-TMSI of this network: a foreign TLLI and the P-TMSI in the request; a
// fresh SIM (no P-TMSI, no area): a random TLLI, the IMSI, and the home PLMN with LAC 0 and
// RAC FF as old area (decoded by tshark).
TEST(GmmAttach, RequestCarriesTheIdentityAndTlliOfTheSimRecords) {
  RunGmm([] {
    std::vector<Out> out = ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    EXPECT_EQ(State(), s_gmm_RegAttachInitiated);
    EXPECT_EQ(v_gmm_Tlli, 0x92345678u);
    const V* req = FrameOfType(out, GMM_ATTACH_REQUEST);
    ASSERT_NE(req, nullptr);
    const Out* nw = Find(out, RR_NEW_GPRS_PARAM_REQ);
    ASSERT_NE(nw, nullptr);
    EXPECT_EQ(V(nw->body.begin() + 6, nw->body.end()), (V{1, 0x92, 0x34, 0x56, 0x78, 1, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_NE(Find(out, RR_ATTACH_BEGIN_REQ), nullptr);
    EXPECT_EQ(Find(out, MMGM_COMBINED_PROC_IND), nullptr);  // GPRS only
    if (tshark::present()) {
      const std::string t = tshark::dissect(*req, "gsm_a_dtap");
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_NE(t.find("Attach Request"), std::string::npos) << t;
      EXPECT_NE(t.find("TMSI/P-TMSI"), std::string::npos) << t;
      EXPECT_EQ(tshark::field_values(t, "Type of attach"), std::vector<std::uint64_t>{1});
      EXPECT_EQ(tshark::field_values(t, "key sequence"), std::vector<std::uint64_t>{2});
    }
  });
  RunGmm([] {
    std::vector<Out> out = ToAttach(0, Loci({0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF}, 1));
    EXPECT_EQ(v_gmm_Tlli >> 27, 0x0Fu);  // random
    const V* req = FrameOfType(out, GMM_ATTACH_REQUEST);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(V(s_gmm_SapGloci.a_Rai, s_gmm_SapGloci.a_Rai + 6), (V{0x13, 0x00, 0x51, 0x00, 0x00, 0xFF}));
    if (tshark::present()) {
      const std::string t = tshark::dissect(*req, "gsm_a_dtap");
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_NE(t.find("IMSI (310150123456789)"), std::string::npos) << t;
      EXPECT_NE(t.find("Routing area identification: 310-150-0-255"), std::string::npos) << t;
      EXPECT_NE(t.find("Location Area Code (LAC): 0x0000"), std::string::npos) << t;
      EXPECT_NE(t.find("Routing Area Code (RAC): 0xff"), std::string::npos) << t;
    }
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// The accept with a new P-TMSI: local TLLI from it, ATTACH COMPLETE (ciphering asked),
// registered state to the supervisor, GU1 written to LOCI-GPRS, READY (state 4, T3314).
TEST(GmmAttach, AcceptWithANewPtmsiIsCompletedWithALocalTlli) {
  RunGmm([] {
    ToAttach(0, {});
    Transmitted(GMM_ATTACH_REQUEST);
    EXPECT_EQ(v_gmm_T3310Running, 1);
    EXPECT_EQ(v_mma_GprsServiceStarted, 1);
    Net(Accept(1, kRaiA, {0x18, 0x05, 0xF4, 0xC1, 0x02, 0x03, 0x04, 0x19, 0x11, 0x22, 0x33}));
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    const std::vector<Out> out = Drain();
    EXPECT_EQ(v_gmm_Tlli, 0xC1020304u);
    EXPECT_EQ(Tlli31To30(), 3);
    EXPECT_EQ(v_gmm_T3310Running, 0);
    const V* cmpl = FrameOfType(out, GMM_ATTACH_COMPLETE);
    ASSERT_NE(cmpl, nullptr);
    EXPECT_EQ(*cmpl, (V{0x08, 0x03}));
    const Out* state = Find(out, RR_GPRS_STATE_REQ);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->body, (V{4}));
    EXPECT_EQ(v_gmm_T3314Running, 1);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU1);
    EXPECT_EQ(V(s_gmm_SapGloci.a_Ptmsi, s_gmm_SapGloci.a_Ptmsi + 4), (V{0xC1, 0x02, 0x03, 0x04}));
    EXPECT_EQ(V(s_gmm_SapGloci.a_PtmsiSignature, s_gmm_SapGloci.a_PtmsiSignature + 3), (V{0x11, 0x22, 0x33}));
    EXPECT_EQ(v_gmm_RegState, 4);
    // A repeated accept in normal service with a P-TMSI is completed again.
    Net(Accept(1, kRaiA, {0x18, 0x05, 0xF4, 0xC1, 0x02, 0x03, 0x04}));
    EXPECT_EQ(CountFrames(Drain(), GMM_ATTACH_COMPLETE), 1u);
    // Without P-TMSI, MS identity or READY timer it causes no message.
    Net(Accept(1, kRaiA));
    EXPECT_EQ(CountFrames(Drain(), GMM_ATTACH_COMPLETE), 0u);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.3.1.5: T3310 runs out five times -> one failed attempt; the fifth failed
// attempt (25 transmissions) starts T3302 instead of T3311, with GU2 and the P-TMSI deleted.
TEST(GmmAttach, FiveT3310ExpiriesAreOneAttemptAndFiveAttemptsStartT3302) {
  RunGmm([] {
    ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    size_t requests = 1;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      for (int expiry = 1; expiry <= 5; ++expiry) {
        ASSERT_EQ(State(), s_gmm_RegAttachInitiated) << attempt << "/" << expiry;
        Transmitted(GMM_ATTACH_REQUEST);
        Wait(1627);
        requests += CountFrames(Drain(), GMM_ATTACH_REQUEST);
      }
      ASSERT_EQ(State(), s_gmm_DeregAttemptingToAttach) << attempt;
      if (attempt < 5) {
        EXPECT_EQ(v_gmm_GprsAttachAttemptCounter, attempt);
        EXPECT_EQ(v_gmm_T3311Running, 1);
        EXPECT_EQ(v_gmm_T3302Running, 0);
        EXPECT_EQ(v_gmm_Tlli, 0x92345678u);  // the same TLLI throughout
        Wait(1627);                          // T3311: a new attempt
        requests += CountFrames(Drain(), GMM_ATTACH_REQUEST);
      }
    }
    EXPECT_EQ(requests, 25u);
    EXPECT_EQ(v_gmm_T3302Running, 1);
    EXPECT_EQ(v_gmm_T3311Running, 0);
    EXPECT_EQ(v_gmm_GprsAttachAttemptCounter, 0);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU2);
    EXPECT_FALSE(gmm44_36PtmsiValid());
    EXPECT_EQ(v_gmm_Tlli, 0u);
    EXPECT_EQ(v_gmm_RegState, 6);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.3.1.1 and 4.7.3.1.5: T3310 starts as the ATTACH REQUEST is sent. When LLC never
// reports the frame transmitted (the uplink does not get through and the layers below say
// nothing), T3310 still runs out 15 s after the hand-over: the request goes again, the
// supervisor hears the attempt (state 5) at the first expiry, and
// the fifth expiry makes the failed attempt with T3311, as when the frames do go out.
TEST(GmmAttach, AnAttachRequestNeverReportedSentStillRunsOutT3310) {
  RunGmm([] {
    std::vector<Out> out = ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    ASSERT_EQ(CountFrames(out, GMM_ATTACH_REQUEST), 1u);
    EXPECT_EQ(v_gmm_T3310Running, 1);
    EXPECT_EQ(v_mma_GprsServiceStarted, 0);  // nothing has left the handset
    Wait(1620);                              // not yet: 15 s are 1626 ticks
    EXPECT_EQ(CountFrames(Drain(), GMM_ATTACH_REQUEST), 0u);
    Wait(7);
    out = Drain();
    EXPECT_EQ(CountFrames(out, GMM_ATTACH_REQUEST), 1u);
    ASSERT_NE(Find(out, GMM_CAPI_REG_STATE_IND), nullptr);
    EXPECT_EQ(v_gmm_RegState, 5);  // attempting to attach
    for (int expiry = 2; expiry <= 5; ++expiry) {
      ASSERT_EQ(State(), s_gmm_RegAttachInitiated) << expiry;
      Wait(1627);
      out = Drain();
      EXPECT_EQ(CountFrames(out, GMM_ATTACH_REQUEST), expiry < 5 ? 1u : 0u) << expiry;
    }
    EXPECT_EQ(State(), s_gmm_DeregAttemptingToAttach);
    EXPECT_EQ(v_gmm_GprsAttachAttemptCounter, 1);
    EXPECT_EQ(v_gmm_T3310Running, 0);
    EXPECT_EQ(v_gmm_T3311Running, 1);
    EXPECT_EQ(v_gmm_RegState, 5);
  });
  // Abandoned before anything was transmitted (MM's detach): T3310 stops with the attach, and
  // nothing runs out in Null afterwards.
  RunGmm([] {
    ToAttach(0, {});
    EXPECT_EQ(v_gmm_T3310Running, 1);
    Send(PROCESS_MM, MMGM_DETACH_REQ, {1, 0, 0});
    EXPECT_EQ(State(), s_gmm_Null);
    EXPECT_EQ(v_gmm_T3310Running, 0);
    Drain();
    Wait(2 * 1627);
    EXPECT_EQ(State(), s_gmm_Null);
    EXPECT_TRUE(Drain().empty());
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// 24.008 4.7.3.1.4 reject causes.
TEST(GmmAttach, RejectCauses) {
  struct Row {
    u8 cause;
    t_RtkState next;
    u8 relCause;  // 0: no MMSM_REL_IND
    u8 status;
    bool forbiddenPlmn;
  };
  const Row rows[] = {
      {3, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {6, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {7, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {8, s_gmm_DeregNoImsi, 1, GMM_GU3, false},
      {11, s_gmm_DeregNoCellAvailable, 4, GMM_GU3, false},
      {12, s_gmm_DeregLimitedService, 5, GMM_GU3, false},
      {13, s_gmm_DeregLimitedService, 5, GMM_GU3, false},
      {14, s_gmm_DeregLimitedService, 4, GMM_GU3, true},
      {17, s_gmm_DeregAttemptingToAttach, 0, GMM_GU1, false},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
      Net({GMM_PD, GMM_ATTACH_REJECT, r.cause});
      if (r.relCause != 0) {
        // The causes that end the registration come after a pause of about 0.12 s.
        EXPECT_EQ(State(), s_gmm_ContinuationWait) << int(r.cause);
        Wait(13);
      }
      EXPECT_EQ(State(), r.next) << int(r.cause);
      const std::vector<Out> out = Drain();
      if (r.relCause == 0) {
        EXPECT_EQ(Find(out, MMSM_REL_IND), nullptr);
        EXPECT_EQ(v_gmm_GprsAttachAttemptCounter, 1);
        EXPECT_EQ(v_gmm_T3311Running, 1);
      } else {
        ExpectRegistrationEnded(out, r.cause, r.relCause);
        EXPECT_FALSE(gmm44_36PtmsiValid());
      }
      EXPECT_EQ(v_gmm_GprsUpdateStatus, r.status) << int(r.cause);
      EXPECT_EQ(gmm44_18TestPlmnForbidden(kRaiA.data()), r.forbiddenPlmn) << int(r.cause);
      EXPECT_EQ(v_gmm_T3310Running, 0);
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(r.cause);
  }
}

// 24.008 4.7.3.2.3.2: a combined attach answered "GPRS only" with cause 16: MM is told
// (MMGM_LAU_REJ 2, 16) in network operation mode I, RAU attempt counter 1, T3311 runs.
TEST(GmmAttach, CombinedAttachAcceptedForGprsOnlyWithCause16) {
  RunGmm([] {
    const std::vector<Out> before = ToAttach(2, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0), 0);
    const V* req = FrameOfType(before, GMM_ATTACH_REQUEST);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(v_gmm_AttachType, 2);
    const Out* comb = Find(before, MMGM_COMBINED_PROC_IND);
    ASSERT_NE(comb, nullptr);
    EXPECT_EQ(comb->body, (V{0}));
    Net(Accept(1, kRaiA, {0x25, 16}));
    EXPECT_EQ(State(), s_gmm_RegAttemptingToUpdateMm);
    const std::vector<Out> out = Drain();
    const Out* lau = Find(out, MMGM_LAU_REJ);
    ASSERT_NE(lau, nullptr);
    EXPECT_EQ(lau->body, (V{2, 16}));
    EXPECT_EQ(v_gmm_GprsRAUpdateAttemptCounter, 1);
    EXPECT_EQ(v_gmm_T3311Running, 1);
    EXPECT_EQ(v_gmm_AttachType, 0);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// An accept for another routing area is ignored: T3310 keeps running, nothing is sent.
TEST(GmmAttach, AcceptForAnotherAreaIsIgnored) {
  RunGmm([] {
    ToAttach(0, {});
    Transmitted(GMM_ATTACH_REQUEST);
    Net(Accept(1, kRaiB, {0x18, 0x05, 0xF4, 0xC1, 0x02, 0x03, 0x04}));
    EXPECT_EQ(State(), s_gmm_RegAttachInitiated);
    EXPECT_EQ(v_gmm_T3310Running, 1);
    EXPECT_TRUE(Drain().empty());
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// A detach of MM before the first ATTACH REQUEST was transmitted: nothing to the network,
// MM's confirmation, GMM in Null. After the transmission a DETACH REQUEST goes; the
// network's DETACH ACCEPT ends it when the extinction timer (100 ms) runs out.
TEST(GmmDetach, BeforeAndAfterTheFirstTransmission) {
  RunGmm([] {
    ToAttach(0, {});
    Send(PROCESS_MM, MMGM_DETACH_REQ, {1, 0, 0});
    EXPECT_EQ(State(), s_gmm_Null);
    const std::vector<Out> out = Drain();
    EXPECT_EQ(FrameOfType(out, GMM_DETACH_REQUEST), nullptr);
    const Out* cnf = Find(out, MMGM_DETACH_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{1}));
  });
  RunGmm([] {
    ToAttach(0, {});
    Transmitted(GMM_ATTACH_REQUEST);
    Send(PROCESS_MM, MMGM_DETACH_REQ, {1, 0, 0});
    EXPECT_EQ(State(), s_gmm_DeregInitiated);
    std::vector<Out> out = Drain();
    const V* det = FrameOfType(out, GMM_DETACH_REQUEST);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(*det, (V{0x08, 0x05, 0x01}));
    Transmitted(GMM_DETACH_REQUEST);
    EXPECT_EQ(v_gmm_T3321Running, 1);
    Net({GMM_PD, GMM_DETACH_ACCEPT, 0x00});
    EXPECT_EQ(State(), s_gmm_Null);
    EXPECT_EQ(v_gmm_T3321Running, 0);
    out = Drain();
    EXPECT_EQ(Find(out, MMGM_DETACH_CNF), nullptr);  // at the extinction timer's expiry
    Wait(gmm41_08ExtinctionInTick(100) + 1);
    out = Drain();
    const Out* cnf = Find(out, MMGM_DETACH_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{1}));
    EXPECT_EQ(v_gmm_Tlli, 0u);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// Switch-off: DETACH REQUEST with the power-off bit, GMM in Null at once; the end of the
// deregistration waits for the extinction timer on the simulated clock: 3 s, or 300 ms
// once LLC confirmed the transmission. No busy wait: GMM answers other messages meanwhile.
TEST(GmmDetach, SwitchOffEndsOnTheExtinctionTimer) {
  RunGmm([] {
    ToAttach(0, {});
    Transmitted(GMM_ATTACH_REQUEST);
    Send(PROCESS_MM, MMGM_DETACH_REQ, {4, 0, 0});
    EXPECT_EQ(State(), s_gmm_Null);
    std::vector<Out> out = Drain();
    const V* det = FrameOfType(out, GMM_DETACH_REQUEST);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(*det, (V{0x08, 0x05, 0x09}));
    EXPECT_EQ(v_gmm_TExtinctionRunning, 1);
    Send(PROCESS_CMR, MMCM_REG_STATE_REQ, {0x39});
    out = Drain();
    ASSERT_EQ(Ops(out), (std::vector<u16>{CMR_MMCM_REG_STATE_CNF}));
    Transmitted(GMM_DETACH_REQUEST);
    const u32 ticks = gmm41_08ExtinctionInTick(300);
    Wait(ticks - 3);
    EXPECT_EQ(Find(Drain(), MMGM_DETACH_CNF), nullptr);
    Wait(5);
    out = Drain();
    const Out* cnf = Find(out, MMGM_DETACH_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{4}));
    EXPECT_NE(Find(out, LLM_FLUSH_BUFFER_REQ), nullptr);
    EXPECT_EQ(v_gmm_TExtinctionRunning, 0);
  });
  // Without LLC's confirmation and no cell: the next no-cell indication ends it at once.
  RunGmm([] {
    ToAttach(0, {});
    Transmitted(GMM_ATTACH_REQUEST);
    Send(PROCESS_MM, MMGM_DETACH_REQ, {4, 0, 0});
    Drain();
    gmm41_03StopTimer(GMM_TEXTINCTION);  // as if it had not been started
    Send(PROCESS_MM, MMGM_NO_CELL_IND);
    const auto sent = Drain();  // Find points into it
    const Out* cnf = Find(sent, MMGM_DETACH_CNF);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->body, (V{4}));
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// Cell indications while waiting to attach again (T3311 runs after a counted reject): the
// same cell brings nothing new; another cell of the same area keeps the wait; another area
// attaches afresh; a forbidden location area goes to limited service without a TLLI.
TEST(GmmAttach, CellIndicationsWhileAttemptingToAttach) {
  RunGmm([] {
    ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    Net({GMM_PD, GMM_ATTACH_REJECT, 17});
    ASSERT_EQ(State(), s_gmm_DeregAttemptingToAttach);
    Drain();
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiA, 0x0042, 0));
    std::vector<Out> out = Drain();
    ASSERT_EQ(Ops(out), (std::vector<u16>{RR_ACT_RSP}));
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiA, 0x0043, 1));
    out = Drain();
    EXPECT_EQ(State(), s_gmm_DeregAttemptingToAttach);
    EXPECT_EQ(v_gmm_T3311Running, 1);
    EXPECT_EQ(FrameOfType(out, GMM_ATTACH_REQUEST), nullptr);
    EXPECT_NE(Find(out, GMM_CAPI_REG_STATE_IND), nullptr);
    EXPECT_EQ(v_gmm_RegState, 5);
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0044, 1));
    out = Drain();
    EXPECT_EQ(State(), s_gmm_RegAttachInitiated);
    EXPECT_EQ(v_gmm_T3311Running, 0);
    EXPECT_EQ(v_gmm_GprsAttachAttemptCounter, 0);
    ASSERT_NE(FrameOfType(out, GMM_ATTACH_REQUEST), nullptr);
    EXPECT_EQ(s_gmm_Rai.v_Rac, 6);
  });
  RunGmm([] {
    ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    Net({GMM_PD, GMM_ATTACH_REJECT, 17});
    Drain();
    std::memcpy(a_mma_LaiNotAllowed[3], kRaiB.data(), 5);  // LAI 262-01 0x0101
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0044, 1));
    EXPECT_EQ(State(), s_gmm_DeregLimitedService);
    EXPECT_EQ(v_gmm_Tlli, 0u);
    EXPECT_EQ(v_gmm_LaiForbidden, 1);
    EXPECT_EQ(v_gmm_Cause, 12);
    EXPECT_EQ(v_gmm_RegState, 7);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// A circuit connection suspends the attach; a cell change meanwhile is remembered, and the
// resumption attaches again in the new area.
TEST(GmmAttach, SuspendedAttachResumesInTheNewArea) {
  RunGmm([] {
    ToAttach(0, Loci({0x12, 0x34, 0x56, 0x78}, kRaiA, 0));
    Send(PROCESS_MM, MMGM_SUSPEND_REQ);
    EXPECT_EQ(State(), s_gmm_DeregSuspended);
    std::vector<Out> out = Drain();
    EXPECT_NE(Find(out, LLM_SUSPEND_REQ), nullptr);
    EXPECT_NE(Find(out, RR_ATTACH_END_REQ), nullptr);
    Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiB, 0x0050, 1));
    EXPECT_EQ(v_gmm_CellChange, 1);
    EXPECT_EQ(v_gmm_RAChange, 1);
    Drain();
    Send(PROCESS_MM, MMGM_RESUME_REQ, {1, 0});
    EXPECT_EQ(State(), s_gmm_RegAttachInitiated);
    out = Drain();
    EXPECT_NE(Find(out, LLM_RESUME_REQ), nullptr);
    ASSERT_NE(FrameOfType(out, GMM_ATTACH_REQUEST), nullptr);
    EXPECT_EQ(s_gmm_Rai.v_Rac, 6);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}
