// GMM as a process on the kernel: birth, the states' catalogue, unexpected
// events, save lists and parked requests, and the timers with their ticks.
#include "gmm_process_rig.h"

using namespace gmm_proc;

TEST(GmmProcess, BirthStartsInNullWithItsValues) {
  RunGmm([] {
    EXPECT_EQ(State(), s_gmm_Null);
    EXPECT_EQ(gmm03_18GetGMMCurrentStateByInt(), 1);
    EXPECT_STREQ(gmm03_20StateCode(gmm03_18GetGMMCurrentStateByInt()), "Null");
    EXPECT_EQ(v_gmm_T3314Timeout, 22);
    EXPECT_EQ(v_gmm_GmmState, 255);
    EXPECT_EQ(v_gmm_LastRandom, 0xBABEB1B0u);
    EXPECT_EQ(v_gmm_GprsUpdateStatus, 1);
    EXPECT_EQ(v_gmm_Resumption, 1);
    EXPECT_EQ(s_gmm_PtmsiUnsignificant.a_Value[0], 0xF4);
    EXPECT_EQ(s_gmm_PtmsiUnsignificant.a_Value[4], 0xFF);
    for (const t_PlmnElmt& e : a_gmm_ForbiddenPlmnList) EXPECT_EQ(e.v_Present, 0);
    gmm45_01ContextInit();
    EXPECT_EQ(v_gmm_T3312Timeout, 0x49);
    EXPECT_EQ(v_gmm_CellIdentity, 0xFFFF);
    EXPECT_EQ(v_gmm_CiphKeySeqGprs, 7);
    EXPECT_EQ(v_gmm_SentGmmOpe, 255);
    EXPECT_EQ(v_gmm_RegState, 7);
    EXPECT_EQ(s_gmm_Rai.v_Rac, 0xFF);
    EXPECT_EQ(s_gmm_Rai.a_Lai[3], 0xFF);
    EXPECT_EQ(s_gmm_Rai.a_Lai[4], 0xFE);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(GmmProcess, StateCatalogue) {
  const struct {
    t_RtkState state;
    u8 number, error;
    const char* code;
  } rows[] = {
      {s_gmm_Null, 1, 1, "Null"},
      {s_gmm_DeregInitiated, 9, 9, "Dini"},
      {s_gmm_RegAttachInitiated, 10, 11, "Rini"},
      {s_gmm_RegNormalService, 11, 12, "Rnml"},
      {s_gmm_RoutingAreaUpdatingInitiated, 19, 20, "Raui"},
      {nullptr, 0, 0, "----"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(gmm03_19StateNumber(r.state), r.number);
    EXPECT_EQ(gmm03_21StateErrorNumber(r.state), r.error);
    EXPECT_STREQ(gmm03_20StateCode(r.number), r.code);
  }
  EXPECT_STREQ(gmm03_20StateCode(20), "----");
}

// An event the state's table does not list: one non-blocking report with the state's
// error-report number and the operation type; the state stays.
TEST(GmmProcess, UnexpectedEventsAreReportedAndTheStateStays) {
  RunGmm([] {
    SetState(s_gmm_RegNormalService);
    Send(PROCESS_SM, MMSM_SEQ_RSP, V(18, 0));
    EXPECT_EQ(State(), s_gmm_RegNormalService);
    SetState(s_gmm_DeregNoImsi);
    Send(PROCESS_RR, RR_PACKET_PAGING_IND, {1});
    EXPECT_EQ(State(), s_gmm_DeregNoImsi);
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD38C111C, 0xD38572BB}));
}

// A fixed next state in the table; the saved paging indication of RegLimitedService comes
// back at the state change and the new state handles it.
TEST(GmmProcess, SavedEventsComeBackAtTheNextStateChange) {
  RunGmm([] {
    SetState(s_gmm_RegLimitedService);
    const u32 from = v_plh_LogCount;
    Send(PROCESS_RR, RR_PACKET_PAGING_IND, {4});
    EXPECT_TRUE(Recorded(from).empty());  // saved
    EXPECT_EQ(State(), s_gmm_RegLimitedService);
    SetState(s_gmm_DeregAttemptingToAttach);
    Send(PROCESS_MM, MMGM_NO_CELL_IND);  // Data -> Dnoc by the table
    EXPECT_EQ(State(), s_gmm_DeregNoCellAvailable);
    EXPECT_TRUE(Recorded(from).empty());  // both states' handlers are GMM's own
    // Dnoc does not list the paging indication: it reaches the default row now.
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD38472BB}));
}

// A location-update request of MM during an attach is parked as GMM's own request,
// once; an establishment request of SM every time. Both come back with the next state,
// which answers them: DeregNoCellAvailable refuses the location update (1, 0) and each SM
// request (cause 9).
TEST(GmmProcess, RequestsParkedDuringAnAttachComeBackAfterIt) {
  RunGmm([] {
    SetState(s_gmm_RegAttachInitiated);
    Send(PROCESS_MM, MMGM_LAU_REQ);
    Send(PROCESS_MM, MMGM_LAU_REQ);
    Send(PROCESS_SM, MMSM_EST_REQ, {0x5A});
    Send(PROCESS_SM, MMSM_EST_REQ, {0x5B});
    EXPECT_EQ(v_gmm_MmLauPendingReq, 1);
    EXPECT_EQ(v_gmm_SmEstPendingReq, 2);
    EXPECT_TRUE(Drain().empty());
    Send(PROCESS_MM, MMGM_NO_CELL_IND);  // Rini -> Dnoc
    EXPECT_EQ(State(), s_gmm_DeregNoCellAvailable);
    const std::vector<Out> out = Drain();
    std::vector<Out> answers;
    for (const Out& o : out)
      if (o.op == MMGM_LAU_REJ || o.op == MMSM_EST_REJ) answers.push_back(o);
    ASSERT_EQ(Ops(answers), (std::vector<u16>{MMGM_LAU_REJ, MMSM_EST_REJ, MMSM_EST_REJ}));
    EXPECT_EQ(answers[0].body, (V{1, 0}));
    EXPECT_EQ(answers[1].body, (V{9}));
    EXPECT_EQ(answers[1].to, PROCESS_SMR);
    EXPECT_EQ(v_gmm_MmLauPendingReq, 0);
    EXPECT_EQ(v_gmm_SmEstPendingReq, 0);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(GmmProcess, TimerTicksAndFlags) {
  RunGmm([] {
    gmm45_01ContextInit();
    EXPECT_EQ(gmm41_09TimerTicks(GMM_T3310), 1626u);
    EXPECT_EQ(gmm41_09TimerTicks(GMM_T3312), 349921u);  // 0x49: 54 min
    EXPECT_EQ(gmm41_09TimerTicks(GMM_T3302), 77761u);   // none given: 12 min
    v_gmm_T3302Timeout = 1;
    EXPECT_EQ(gmm41_09TimerTicks(GMM_T3302), 38881u);
    v_gmm_T3302RemainingTime = 500;
    EXPECT_EQ(gmm41_09TimerTicks(GMM_T3302), 500u);
    v_gmm_T3302RemainingTime = 0;
    // READY timer: value 0 in unit 2 s starts nothing and leaves the flag; unit 7 sets it.
    v_gmm_T3314Timeout = 0x00;
    gmm41_01StartTimer(GMM_T3314);
    EXPECT_EQ(v_gmm_T3314Running, 0);
    v_gmm_T3314Timeout = 0xE0;
    gmm41_01StartTimer(GMM_T3314);
    EXPECT_EQ(v_gmm_T3314Running, 1);
    gmm41_03StopTimer(GMM_T3314);
    EXPECT_EQ(v_gmm_T3314Running, 0);
    // Stopping T3312 keeps what was left of it.
    gmm41_01StartTimer(GMM_T3312);
    Wait(1000);
    gmm41_03StopTimer(GMM_T3312);
    EXPECT_NEAR(static_cast<double>(v_gmm_StoredT3312Timeout), 349921.0 - 1000.0, 30.0);
    EXPECT_EQ(v_gmm_T3312Running, 0);
    gmm41_01StartTimer(GMM_T3312);
    EXPECT_EQ(v_gmm_StoredT3312Timeout, 0u);
    gmm41_03StopTimer(GMM_T3312);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

// T3310 runs 1626 ticks on the kernel: in RegAttachInitiated its row takes the expiry;
// in Null it is unexpected.
TEST(GmmProcess, T3310ExpiresAfterFifteenSeconds) {
  RunGmm([] {
    SetState(s_gmm_RegAttachInitiated);
    const u32 from = v_plh_LogCount;
    gmm41_01StartTimer(GMM_T3310);
    EXPECT_EQ(v_gmm_T3310Running, 1);
    Wait(1626 - 30);
    EXPECT_EQ(v_gmm_T3310ExpiredCounter, 0);
    Wait(40);
    EXPECT_EQ(v_gmm_T3310ExpiredCounter, 1);  // the row's handler took the expiry
    EXPECT_TRUE(Recorded(from).empty());
    SetState(s_gmm_Null);
    gmm41_01StartTimer(GMM_T3310);
    Wait(1700);
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD381119E}));
}
