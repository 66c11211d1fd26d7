// GMM's common procedures on the process rig (3GPP TS 24.008 4.7.7 to 4.7.9, 4.7.1):
// authentication and ciphering with the SIM, identification, P-TMSI reallocation, the
// reception errors answered with GMM STATUS, the READY timer, the GPRS forbidden PLMNs
// and the answers every state gives to the CM router and SM.
#include <algorithm>
#include <string>
#include <utility>

#include "gmm_scene.h"
#include "gsm_auth_peer.h"
#include "tshark.h"
#include "tra.h"

using namespace gmm_scene;
using proc_rig::HexOf;

namespace {

// Registered in normal service on kRaiA with a P-TMSI and its local TLLI, ciphering GEA/3.
void Registered() {
  SetMm();
  gmm45_01ContextInit();
  std::memcpy(s_gmm_Rai.a_Lai, kRaiA.data(), 5);
  s_gmm_Rai.v_Rac = kRaiA[5];
  std::memcpy(s_gmm_Ptmsi.a_Value, kPtmsi.data(), 5);
  v_gmm_Tlli = 0xD2345678;
  v_gmm_CellIdentity = 0x0042;
  v_gmm_GprsUpdateStatus = GMM_GU1;
  v_gmm_CiphKeySeqGprs = 2;
  v_gmm_CipherAlgo = 1;
  SetState(s_gmm_RegNormalService);
}

// AUTHENTICATION AND CIPHERING REQUEST: algorithm, reference, RAND (0x21), CKSN (type 8).
V AuthReq(u8 algo, u8 ref, bool rand, u8 cksn) {
  V m{GMM_PD, GMM_AUTH_CIPH_REQUEST, algo, static_cast<u8>(ref << 4)};
  if (rand) {
    m.push_back(0x21);
    for (u8 i = 0; i < 16; ++i) m.push_back(static_cast<u8>(0xA0 + i));
  }
  m.push_back(static_cast<u8>(0x80 | cksn));
  return m;
}

// MOBI_SAP_RUN_GSM_ALGO_CNF: index, SRES, Kc, reference, CKSN.
V AlgoCnf(u8 ref, u8 cksn, u8 sresFirst) {
  V b{3, sresFirst, 0x22, 0x33, 0x44, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, ref, cksn};
  return b;
}

// In each state, the one request GMM parked (pending at 1) comes back by op: answer
// checks what GMM sent, the parked count is back to 0 and nothing is reported.
template <size_t N>
void ParkedAnswered(const t_RtkState (&states)[N], u8& pending, u16 op,
                    const std::function<void(const std::vector<Out>&, t_RtkState)>& answer) {
  for (t_RtkState s : states) {
    RunGmm([&, s] {
      SetMm();
      gmm45_01ContextInit();
      SetState(s);
      pending = 1;
      Send(PROCESS_GMM, op);
      answer(Drain(), s);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(pending, 0);
    });
    EXPECT_EQ(g_nonBlocking, std::vector<u32>{}) << int(gmm03_19StateNumber(s));
  }
}

}  // namespace

// With RAND the SIM runs the algorithm; a second request before its answer makes the first
// answer stale (dropped); the matching one is answered with SRES, the new Kc goes to LLC
// with GEA/3 (LLC's algorithm 1) and to Kc-GPRS on the SIM.
TEST(GmmAuth, SimAnswerMatchingTheLastRequestIsSent) {
  RunGmm([] {
    Registered();
    Net(AuthReq(3, 4, true, 5));
    std::vector<Out> out = Drain();
    const Out* run = Find(out, MOBI_SAP_RUN_GSM_ALGO_REQ);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->to, PROCESS_SAP);
    EXPECT_EQ(run->body[0], 3);
    EXPECT_EQ(run->body[1], 0xA0);
    EXPECT_EQ(run->body[16], 0xAF);
    EXPECT_EQ(run->body[17], 4);
    EXPECT_EQ(run->body[18], 5);
    Net(AuthReq(3, 6, true, 5));
    Drain();
    Send(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_CNF, AlgoCnf(4, 5, 0x11));  // the first: stale
    EXPECT_TRUE(Drain().empty());
    Send(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_CNF, AlgoCnf(6, 5, 0x99));
    out = Drain();
    const V* resp = FrameOfType(out, GMM_AUTH_CIPH_RESPONSE);
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(*resp, (V{0x08, 0x13, 0x06, 0x22, 0x99, 0x22, 0x33, 0x44}));
    const Out* assign = Find(out, LLM_ASSIGN_REQ);
    ASSERT_NE(assign, nullptr);
    t_llm_AssignReq a;
    std::memcpy(&a, assign->body.data(), sizeof a);
    EXPECT_EQ(V(a.a_Kc, a.a_Kc + 8), (V{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}));
    EXPECT_EQ(a.v_CipheringAlgo, 1);
    EXPECT_EQ(a.v_TLLI, 0xD2345678u);
    bool kcWritten = false;
    for (const Out& o : out)
      if (o.to == PROCESS_SMM && o.body.size() == 12 && o.body[0] == GMM_FILE_KC_GPRS) {
        EXPECT_EQ(V(o.body.begin() + 1, o.body.end()), (V{0, 9, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 5}));
        kcWritten = true;
      }
    EXPECT_TRUE(kcWritten);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// The SIM access answered by the board's card model (COMP128 v1, the default card's Ki
// 000102...0f) for the network's RAND: the response carries the SRES osmo-auc-gen computes
// for that Ki and RAND, and the Kc GMM gives LLC and writes to Kc-GPRS (file 35) is
// osmo-auc-gen's. The key stays out of GMM's trace record (octets 73-80 zero), and the
// system trace finds it in both messages where it masks it.
TEST(GmmAuth, CardsSresAndKcAreThoseOfOsmoAucGen) {
  const std::string ki = "000102030405060708090a0b0c0d0e0f", rand = "00112233445566778899aabbccddeeff";
  const std::string peer = auth_peer::OsmoSresKc(ki, rand);
  ASSERT_EQ(peer.size(), 24u) << "osmo-auc-gen (libosmocore-utils) gives SRES and Kc";
  const std::string sres = peer.substr(0, 8), kc = peer.substr(8);
  board::SimFiles card;
  ASSERT_TRUE(card.load_text(board::SimFiles::default_profile(), nullptr));
  card.reset();
  // VERIFY CHV1 "1234" (GSM 11.11 9.2.9), as the PIN was entered at start.
  ASSERT_EQ(card.execute({0xA0, 0x20, 0x00, 0x01, 0x08, {'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF}}).sw1, 0x90);
  // Where the system trace finds the key in a message GMM sent: (offset in the body, length).
  const auto keySpan = [](const Out& o) {
    std::vector<u8> m(kHeader + o.body.size());
    auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
    h->v_Length = static_cast<u16>(m.size());
    h->v_OperationType = o.op;
    std::copy(o.body.begin(), o.body.end(), m.begin() + kHeader);
    u16 offset = 0;
    const u16 length = tra0_16CipherKeySpan(h, &offset);
    return std::make_pair(offset, length);
  };
  RunGmm([&] {
    Registered();
    V req{GMM_PD, GMM_AUTH_CIPH_REQUEST, 3, 4 << 4, 0x21};  // GEA/3, reference 4, RAND
    for (size_t i = 0; i < rand.size(); i += 2)
      req.push_back(static_cast<u8>(std::stoul(rand.substr(i, 2), nullptr, 16)));
    req.push_back(0x80 | 5);  // CKSN 5
    Net(req);
    std::vector<Out> out = Drain();
    const Out* run = Find(out, MOBI_SAP_RUN_GSM_ALGO_REQ);
    ASSERT_NE(run, nullptr);
    ASSERT_GE(run->body.size(), 19u);  // index, RAND, reference, CKSN
    EXPECT_EQ(HexOf(V(run->body.begin() + 1, run->body.begin() + 17)), rand);
    // The SIM access process's confirmation: index, the card's SRES and Kc, then the
    // request's reference and CKSN.
    V cnf{run->body[0]};
    const V sresKc = auth_peer::CardSresKc(card, V(run->body.begin() + 1, run->body.begin() + 17));
    cnf.insert(cnf.end(), sresKc.begin(), sresKc.end());
    cnf.insert(cnf.end(), run->body.begin() + 17, run->body.begin() + 19);
    Send(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_CNF, cnf);
    out = Drain();

    // AUTHENTICATION AND CIPHERING RESPONSE (24.008 9.4.10): reference 4, SRES (IEI 0x22).
    const V* resp = FrameOfType(out, GMM_AUTH_CIPH_RESPONSE);
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(HexOf(*resp), "08130422" + sres);
    if (tshark::present()) {
      const std::string t = tshark::dissect(*resp, "gsm_a_dtap");
      EXPECT_NE(t.find("Authentication and Ciphering Resp"), std::string::npos) << t;
      EXPECT_EQ(tshark::field_values(t, "A&C reference number"), std::vector<std::uint64_t>{4});
      EXPECT_NE(t.find("SRES value: " + sres), std::string::npos) << t;
    }
    // The key to LLC with GEA/3 (LLC's algorithm 1).
    const Out* assign = Find(out, LLM_ASSIGN_REQ);
    ASSERT_NE(assign, nullptr);
    t_llm_AssignReq a;
    ASSERT_GE(assign->body.size(), sizeof a);
    std::memcpy(&a, assign->body.data(), sizeof a);
    EXPECT_EQ(HexOf(V(a.a_Kc, a.a_Kc + 8)), kc);
    EXPECT_EQ(a.v_CipheringAlgo, 1);
    EXPECT_EQ(keySpan(*assign), std::make_pair(u16{0}, u16{8}));
    // Kc-GPRS (51.011 10.3.32: Kc, then CKSN) through the SIM mirror.
    const auto file = std::find_if(out.begin(), out.end(), [](const Out& o) {
      return o.to == PROCESS_SMM && !o.body.empty() && o.body[0] == GMM_FILE_KC_GPRS;
    });
    ASSERT_NE(file, out.end());
    ASSERT_EQ(file->body.size(), 12u);
    EXPECT_EQ(HexOf(file->body), "230009" + kc + "05");
    EXPECT_EQ(keySpan(*file), std::make_pair(u16{3}, u16{8}));
    // GMM's trace record holds the key's place empty.
    gmm03_19SendGmmAppliModeMsg();
    const u8* r = reinterpret_cast<const u8*>(&v_mma_t_tra_gmm_appli);
    EXPECT_EQ(V(r + 73, r + 81), V(8, 0));
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// Ciphering algorithms: 0 switches ciphering off; the response without RAND carries no SRES.
// An algorithm the handset does not offer (GEA/2) is invalid: GMM STATUS 96, the cipher
// state kept, no response.
TEST(GmmAuth, AlgorithmsOtherThanGea3OrNoneAreRefusedWithStatus96) {
  RunGmm([] {
    Registered();
    Net(AuthReq(2, 1, false, 2));
    std::vector<Out> out = Drain();
    const V* status = FrameOfType(out, GMM_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(*status, (V{0x08, 0x20, 96}));
    EXPECT_EQ(FrameOfType(out, GMM_AUTH_CIPH_RESPONSE), nullptr);
    EXPECT_EQ(v_gmm_CipherAlgo, 1);
    Net(AuthReq(0, 7, false, 2));
    out = Drain();
    const V* resp = FrameOfType(out, GMM_AUTH_CIPH_RESPONSE);
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(*resp, (V{0x08, 0x13, 0x07}));
    const Out* assign = Find(out, LLM_ASSIGN_REQ);
    ASSERT_NE(assign, nullptr);
    t_llm_AssignReq a;
    std::memcpy(&a, assign->body.data(), sizeof a);
    EXPECT_EQ(a.v_CipheringAlgo, 0);
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD3226352, 0xD30C0D05}));
}

// AUTHENTICATION AND CIPHERING REJECT (24.008 4.7.7.5): GU3 with P-TMSI and Kc deleted, the
// SIM written, SM released (1), deregistered without IMSI.
TEST(GmmAuth, RejectDeregistersWithoutImsi) {
  RunGmm([] {
    Registered();
    Net({GMM_PD, GMM_AUTH_CIPH_REJECT});
    EXPECT_EQ(State(), s_gmm_DeregNoImsi);
    const std::vector<Out> out = Drain();
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU3);
    EXPECT_FALSE(gmm44_36PtmsiValid());
    EXPECT_EQ(v_gmm_CiphKeySeqGprs, 7);
    EXPECT_EQ(v_gmm_Tlli, 0u);
    EXPECT_EQ(v_mma_AuthRejectSide, 2);
    const Out* rel = Find(out, MMSM_REL_IND);
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(rel->body, (V{1}));
    const Out* ind = Find(out, MMGM_DETACH_IND);
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->body, (V{1, 1, 1}));
  });
  EXPECT_EQ(g_nonBlocking, (std::vector<u32>{0xD30C0D88}));
}

// IDENTITY REQUEST: IMSI (type 1) or P-TMSI (type 4), in clear.
TEST(GmmIdentity, ResponseCarriesTheRequestedIdentity) {
  RunGmm([] {
    Registered();
    Net({GMM_PD, GMM_IDENTITY_REQUEST, 0x01});
    std::vector<Out> out = Drain();
    const Out* o = Find(out, LLM_UNITDATA_REQ);
    ASSERT_NE(o, nullptr);
    V expected{0x08, 0x16, 0x08};
    expected.insert(expected.end(), kImsi.begin(), kImsi.end());
    EXPECT_EQ(o->l3, expected);
    EXPECT_EQ(o->ciphering, 1);  // clear
    Net({GMM_PD, GMM_IDENTITY_REQUEST, 0x04});
    out = Drain();
    const V* r = FrameOfType(out, GMM_IDENTITY_RESPONSE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, (V{0x08, 0x16, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78}));
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// P-TMSI REALLOCATION COMMAND (24.008 9.4.7): for this routing area the new P-TMSI gives a
// local TLLI and is completed; for another area it is ignored without an answer.
TEST(GmmPtmsi, ReallocationOnlyForTheCurrentArea) {
  RunGmm([] {
    Registered();
    V cmd{GMM_PD, GMM_PTMSI_REALLOC_COMMAND, 0x05, 0xF4, 0xE1, 0x02, 0x03, 0x04};
    V other = cmd;
    other.insert(other.end(), kRaiB.begin(), kRaiB.end());
    other.push_back(0x00);
    Net(other);
    EXPECT_TRUE(Drain().empty());
    cmd.insert(cmd.end(), kRaiA.begin(), kRaiA.end());
    cmd.push_back(0x00);
    Net(cmd);
    const std::vector<Out> out = Drain();
    const V* c = FrameOfType(out, GMM_PTMSI_REALLOC_COMPLETE);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, (V{0x08, 0x11}));
    EXPECT_EQ(v_gmm_Tlli, 0xE1020304u);
    EXPECT_FALSE(gmm44_37SignatureValid());
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// Reception errors (24.008 8): GMM STATUS with the cause of the decoder's result, the
// state's error reported; an SM message goes to SM with the frame.
TEST(GmmReception, ErrorsAreAnsweredWithGmmStatus) {
  struct Row {
    V l3;
    u8 cause;
    u32 report;
  };
  const Row rows[] = {
      {{0x08}, 96, 0xD30C0D02},                          // too short
      {{0x08, 0x30}, 97, 0xD30C0D04},                    // type not handled
      {{0x08, 0x15, 0x01, 0x05, 0x00}, 99, 0xD30C0D05},  // IE 0x05: comprehension required
      {{0x03, 0x01}, 101, 0xD30C0D03},                   // call control in a GMM frame
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      Registered();
      Net(r.l3);
      const std::vector<Out> out = Drain();
      const V* status = FrameOfType(out, GMM_STATUS);
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(*status, (V{0x08, 0x20, r.cause}));
      EXPECT_EQ(State(), s_gmm_RegNormalService);
    });
    ASSERT_FALSE(g_nonBlocking.empty());
    EXPECT_EQ(g_nonBlocking.back(), r.report);
  }
  RunGmm([] {
    Registered();
    Net({0x0A, 0x42, 0x01});
    const std::vector<Out> out = Drain();
    ASSERT_EQ(Ops(out), (std::vector<u16>{MMSM_UNITDATA_IND}));
    EXPECT_EQ(out[0].to, PROCESS_SMR);
  });
}

// READY timer: LLC's activity in standby starts T3314 and tells RR "ready"; its expiry in
// normal service goes back to standby (2) with T3312. A deactivated READY timer (unit 7)
// keeps the handset ready.
TEST(GmmReady, LlcActivityAndT3314Expiry) {
  RunGmm([] {
    Registered();
    v_gmm_T3314Timeout = 0x05;  // 10 s
    gmm35_01SendRrGprsStateReq(2);
    gmm41_01StartTimer(GMM_T3312);
    Drain();
    gmm41_05ReStartT3314IfRunning();
    std::vector<Out> out = Drain();
    ASSERT_EQ(Ops(out), (std::vector<u16>{RR_GPRS_STATE_REQ}));
    EXPECT_EQ(out[0].body, (V{4}));
    EXPECT_EQ(v_gmm_T3314Running, 1);
    EXPECT_EQ(v_gmm_T3312Running, 0);
    Wait(gmm41_02CalcTimerInTick(0x05) + 1);
    out = Drain();
    const Out* st = Find(out, RR_GPRS_STATE_REQ);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->body, (V{2}));
    EXPECT_EQ(v_gmm_T3312Running, 1);
  });
  RunGmm([] {
    Registered();
    v_gmm_T3314Timeout = 0xE0;  // deactivated
    gmm44_38ReadyAfterRegistration();
    EXPECT_EQ(v_gmm_GmmState, 4);
    EXPECT_EQ(v_gmm_T3314Running, 1);
    Drain();
    gmm41_05ReStartT3314IfRunning();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(v_gmm_GmmState, 4);
  });
}

// The GPRS forbidden PLMNs: eight entries, the oldest dropped for a ninth; the home PLMN and
// a PLMN already listed are not stored.
TEST(GmmForbiddenPlmn, EightEntriesOldestDroppedHomeNeverStored) {
  RunGmm([] {
    SetMm();
    gmm44_17StorePlmnForbidden(kHome.data());
    EXPECT_FALSE(gmm44_18TestPlmnForbidden(kHome.data()));
    u8 plmn[3] = {0x62, 0xF2, 0x10};
    for (u8 i = 0; i < 9; ++i) {
      plmn[2] = static_cast<u8>(0x10 + i);
      gmm44_17StorePlmnForbidden(plmn);
      gmm44_17StorePlmnForbidden(plmn);
    }
    const u8 first[3] = {0x62, 0xF2, 0x10}, second[3] = {0x62, 0xF2, 0x11}, ninth[3] = {0x62, 0xF2, 0x18};
    EXPECT_FALSE(gmm44_18TestPlmnForbidden(first));
    EXPECT_TRUE(gmm44_18TestPlmnForbidden(second));
    EXPECT_TRUE(gmm44_18TestPlmnForbidden(ninth));
    EXPECT_EQ(V(a_gmm_ForbiddenPlmnList[0].a_Plmn, a_gmm_ForbiddenPlmnList[0].a_Plmn + 3), V(second, second + 3));
    EXPECT_EQ(V(a_gmm_ForbiddenPlmnList[7].a_Plmn, a_gmm_ForbiddenPlmnList[7].a_Plmn + 3), V(ninth, ninth + 3));
  });
}

// Every state answers the CM router's question (update status and attached flag) and SM's
// establishment request (confirmed, parked, or refused with the state's cause).
TEST(GmmAnswers, RegistrationStateAndSmEstablishmentInEveryState) {
  struct Row {
    t_RtkState state;
    u8 attached;
    u16 estAnswer;  // 0: parked
    u8 estCause;
  };
  const Row rows[] = {
      {s_gmm_Null, 0, MMSM_EST_REJ, 1},
      {s_gmm_DeregLimitedService, 0, MMSM_EST_REJ, 13},
      {s_gmm_DeregNoCellAvailable, 0, MMSM_EST_REJ, 9},
      {s_gmm_DeregNoImsi, 0, MMSM_EST_REJ, 1},
      {s_gmm_DeregAttachNeeded, 0, MMSM_EST_REJ, 9},
      {s_gmm_DeregSuspended, 0, MMSM_EST_REJ, 6},
      {s_gmm_DeregInitiated, 0, MMSM_EST_REJ, 7},
      {s_gmm_RegAttachInitiated, 0, 0, 0},
      {s_gmm_RegNormalService, 1, MMSM_EST_CNF, 0},
      {s_gmm_RegImsiDetachInitiated, 1, MMSM_EST_CNF, 0},
      {s_gmm_RegAttemptingToUpdateMm, 1, MMSM_EST_CNF, 0},
      {s_gmm_RegNoCellAvailable, 2, MMSM_EST_REJ, 9},
      {s_gmm_RegLimitedService, 2, MMSM_EST_REJ, 5},
      {s_gmm_RegUpdateNeeded, 2, MMSM_EST_REJ, 9},
      {s_gmm_RegSuspended, 2, MMSM_EST_REJ, 6},
      {s_gmm_RoutingAreaUpdatingInitiated, 1, 0, 0},
  };
  for (const Row& r : rows) {
    RunGmm([&r] {
      SetMm();
      gmm45_01ContextInit();
      v_gmm_GprsUpdateStatus = GMM_GU2;
      SetState(r.state);
      Send(PROCESS_CMR, MMCM_REG_STATE_REQ, {0x39});
      std::vector<Out> out = Drain();
      ASSERT_EQ(Ops(out), (std::vector<u16>{CMR_MMCM_REG_STATE_CNF})) << int(gmm03_19StateNumber(r.state));
      EXPECT_EQ(out[0].body, (V{0x39, 1, r.attached})) << int(gmm03_19StateNumber(r.state));
      Send(PROCESS_SMR, MMSM_EST_REQ);
      out = Drain();
      if (r.estAnswer == 0) {
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(v_gmm_SmEstPendingReq, 1);
      } else {
        ASSERT_EQ(Ops(out), (std::vector<u16>{r.estAnswer})) << int(gmm03_19StateNumber(r.state));
        if (r.estAnswer == MMSM_EST_REJ) {
          EXPECT_EQ(out[0].body, (V{r.estCause}));
        }
      }
    });
  }
}

// Paging for GPRS in normal service (24.008 4.7.9.1): with the P-TMSI a page response through
// LLC and READY; with the IMSI (4.7.9.1.2) the P-TMSI is deleted (GU2) and GMM attaches again
// with the IMSI.
TEST(GmmPaging, PtmsiAnsweredThroughLlcImsiStartsANewAttach) {
  RunGmm([] {
    Registered();
    v_gmm_T3314Timeout = 0x05;
    gmm35_01SendRrGprsStateReq(2);
    gmm41_01StartTimer(GMM_T3312);
    Drain();
    Send(PROCESS_RR, RR_PACKET_PAGING_IND, {4});
    std::vector<Out> out = Drain();
    ASSERT_EQ(Ops(out), (std::vector<u16>{RR_GPRS_STATE_REQ, LLM_TRIGGER_REQ}));
    EXPECT_EQ(out[0].body, (V{4}));
    EXPECT_EQ(out[1].body, (V{1}));
    EXPECT_EQ(v_gmm_T3314Running, 1);
    EXPECT_EQ(v_gmm_T3312Running, 0);
    Send(PROCESS_RR, RR_PCCCH_PACKET_PAGING_IND, {1});
    EXPECT_EQ(State(), s_gmm_RegAttachInitiated);
    out = Drain();
    EXPECT_EQ(v_gmm_GprsUpdateStatus, GMM_GU2);
    EXPECT_FALSE(gmm44_36PtmsiValid());
    EXPECT_EQ(v_gmm_Tlli >> 27, 0x0Fu);  // a random TLLI
    const Out* rel = Find(out, MMSM_REL_IND);
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(rel->body, (V{3}));
    const V* req = FrameOfType(out, GMM_ATTACH_REQUEST);
    ASSERT_NE(req, nullptr);
    // Mobile identity: length 8, the IMSI.
    V imsi{0x08};
    imsi.insert(imsi.end(), kImsi.begin(), kImsi.end());
    EXPECT_NE(std::search(req->begin(), req->end(), imsi.begin(), imsi.end()), req->end());
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{});
}

// Every request is answered: a parked SM request coming back in any state that can meet it
// gets one answer (confirmation or refusal); a parked location-update request of MM coming
// back in the null and deregistered states is refused with a cause.
TEST(GmmAnswers, ParkedRequestsAreAnsweredInEveryState) {
  const t_RtkState smStates[] = {s_gmm_Null,
                                 s_gmm_DeregLimitedService,
                                 s_gmm_DeregNoCellAvailable,
                                 s_gmm_DeregNoImsi,
                                 s_gmm_DeregAttemptingToAttach,
                                 s_gmm_DeregAttachNeeded,
                                 s_gmm_DeregSuspended,
                                 s_gmm_DeregInitiated,
                                 s_gmm_RegNormalService,
                                 s_gmm_RegImsiDetachInitiated,
                                 s_gmm_RegAttemptingToUpdateMm,
                                 s_gmm_RegNoCellAvailable,
                                 s_gmm_RegLimitedService,
                                 s_gmm_RegAttemptingToUpdate,
                                 s_gmm_RegUpdateNeeded,
                                 s_gmm_RegSuspended};
  ParkedAnswered(smStates, v_gmm_SmEstPendingReq, GMGM_SM_EST_PENDING_REQ,
                 [](const std::vector<Out>& out, t_RtkState s) {
                   ASSERT_EQ(out.size(), 1u) << int(gmm03_19StateNumber(s));
                   EXPECT_TRUE(out[0].op == MMSM_EST_CNF || out[0].op == MMSM_EST_REJ) << int(gmm03_19StateNumber(s));
                   EXPECT_EQ(State(), s);
                 });
  const t_RtkState lauStates[] = {s_gmm_Null,           s_gmm_DeregLimitedService,     s_gmm_DeregNoCellAvailable,
                                  s_gmm_DeregNoImsi,    s_gmm_DeregAttemptingToAttach, s_gmm_DeregAttachNeeded,
                                  s_gmm_DeregSuspended, s_gmm_DeregInitiated};
  ParkedAnswered(lauStates, v_gmm_MmLauPendingReq, GMGM_MM_LAU_PENDING_REQ,
                 [](const std::vector<Out>& out, t_RtkState s) {
                   ASSERT_EQ(Ops(out), (std::vector<u16>{MMGM_LAU_REJ})) << int(gmm03_19StateNumber(s));
                 });
}
