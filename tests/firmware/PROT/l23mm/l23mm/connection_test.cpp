// MM connections and MM's coordination with GMM, MM run by the kernel in
// task 7. A test task plays the peers: RR (a recording stand-in that the test
// answers), the CM entities of call control, supplementary services and short
// messages (processes 22 to 24, sending MMCM_* requests; MM answers through
// the CM router, process 21), GMM (process 17: it sends MMGM_* primitives and
// the test answers every MMGM_LAU_REQ) and the network supervisor.
// Expected values follow GSM 04.08 (4.5 MM connections, 10.5.3 causes) and
// the uplink messages are read back by tshark's DTAP dissector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accessi.h"
#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "mm_process_rig.h"
#include "l23gmm.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mma_proc.h"
#include "rtkconf.h"
#include "tshark.h"

namespace {

using namespace mm_proc;
constexpr u8 kCc = 22, kSs = 23, kSms = 24;

// MM with the CM entities of call control, supplementary services and short messages played by
// the peers' task.
void RunMmWithCm(std::function<void()> scenario) { RunMm(std::move(scenario), {kCc, kSs, kSms}); }

// Builds the body of an RR_DATA_IND: the SAPI, the number of octets, then the message. {0x05,
// 0x21} becomes {0, 2, 0x05, 0x21}. The count is a single octet, so a message may have 255 octets
// at most.
V DataInd(const V& dtap, u8 sapi = 0) {
  V b(2 + dtap.size());
  b[0] = sapi;
  b[1] = static_cast<u8>(dtap.size());
  for (std::size_t i = 0; i < dtap.size(); ++i) b[2 + i] = dtap[i];
  return b;
}
// Takes the layer-3 message out of a request to RR. RR_ESTABLISH_REQ has a layout of its own, and
// every other operation is read as T_l3_message, so the caller must have checked the operation
// first: a primitive without such a body would be misread.
V Dtap(const Sent& s) {
  if (s.op == RR_ESTABLISH_REQ) {
    const auto* e = reinterpret_cast<const T_rr_establish_req*>(s.body.data());
    return V(e->msg, e->msg + e->length);
  }
  const auto* d = reinterpret_cast<const T_l3_message*>(s.body.data());
  return V(d->msg, d->msg + d->length);
}

// MMCM_REL_IND / MMCM_ERR_IND of a transaction with its cause.
struct Rel {
  u16 op;
  u8 tipd, cause;
  // Comparing whole vectors of this type checks the number and the order of the releases together
  // with their causes.
  bool operator==(const Rel&) const = default;
};
// Keeps the order of sending and passes over a body shorter than three octets. The transaction is
// octet 0 and the cause octet 2; octet 1 isn't looked at.
std::vector<Rel> Releases(const std::vector<Sent>& sent) {
  std::vector<Rel> r;
  for (const Sent& s : sent)
    if ((s.op == MMCM_REL_IND || s.op == MMCM_ERR_IND) && s.body.size() >= 3) r.push_back({s.op, s.body[0], s.body[2]});
  return r;
}
// GoogleTest calls this when a comparison fails, so a release is printed as REL(3,11) and not as
// raw bytes.
void PrintTo(const Rel& r, std::ostream* os) {
  *os << (r.op == MMCM_REL_IND ? "REL" : "ERR") << "(" << int(r.tipd) << "," << int(r.cause) << ")";
}
// The not-registered / registered indications: their cause select and cause.
std::vector<std::pair<u8, u8>> StateInds(const std::vector<Sent>& sent) {
  std::vector<std::pair<u8, u8>> r;
  for (const Sent& s : sent)
    if (s.op == CAPI_REG_STATE_IND && s.body.size() >= 2) r.emplace_back(s.body[0], s.body[1]);
  return r;
}

// The first octet's high half is the first digit, 0; the other octets hold two digits each, low
// half first. That gives 0, 01, 01, eight zeros and 01, so the IMSI is 001010000000001.
const V kImsi = {0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
const V kTmsi = {0xAA, 0xBB, 0xCC, 0xDD};

// Registered in the cell's location area with a TMSI, idle; circuit-switched
// service (class-B fields set by the tests that need them).
void Registered() {
  // A request kept by an earlier run belongs to a kernel that is gone.
  p_mma_SavedEstMsgPtr = nullptr;
  // The lines below overwrite what the initialisation leaves, and a test's own values must in turn
  // be set after Registered, or they would be lost.
  mma3_04InternalInit();
  v_mma_ImsiLen = static_cast<u8>(kImsi.size());
  std::memcpy(a_mma_Imsi, kImsi.data(), kImsi.size());
  // The first three octets of an LAI are its PLMN, so the cell lies in the home PLMN. A test for a
  // visited network moves a_mma_Lai and s_mma_Plmn and leaves the home PLMN as it is.
  std::memcpy(&s_mma_HomePlmn, kCellLai.data(), 3);
  std::memcpy(&s_mma_Plmn, kCellLai.data(), 3);
  std::memcpy(a_mma_Lai, kCellLai.data(), 5);
  std::memcpy(a_mma_OldLai, kCellLai.data(), 5);
  std::memcpy(a_mma_LaiLastLuAccepted, kCellLai.data(), 5);
  std::memcpy(a_mma_Tmsi, kTmsi.data(), 4);
  v_mma_TmsiLen = 4;
  const u8 kc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(a_mma_CiphKey, kc, 8);
  v_mma_CiphKeySeq = 1;
  v_mma_UpdateStatus = MMA_UPDATED;
  v_mma_RegMode = 0;
  v_mma_RegistrationType = 0;
  v_mma_RegAllowedState = 1;
  v_mma_CurrentService = 3;
  v_mma_Nmo = 1;
  v_mma_ChkAtt = 1;
  v_mma_ChkEcCellPresent = 1;
  v_mma_ChkSimPresent = 0;
  v_mma_ChkSpecProc = 0;
  v_mma_ChkRegSent = 0;
  mma6_33ResetCellInfo();
  // The table has a row for the protocol discriminator and a column for the transaction number:
  // 0x03 is entry [3][0] and 0x99 is entry [9][1], the top bit being left out.
  for (auto& row : a_mma_Ctable)
    for (u8& e : row) e = MMA_CT_FREE;
  // The state is set by hand and not reached through a registration, so it must agree with the
  // variables above.
  SetState(s_mm_IdleUpdated);
}

// A call set up and in use: CC transaction 0 (TI/PD 0x03) active on the RR connection.
void InCall() {
  Registered();
  // The entry is written straight into the table, without a request and an accept. It has the
  // value a connection has once a CM message was sent on it, not MMA_CT_ACTIVE_MO as right after
  // the accept.
  a_mma_Ctable[3][0] = MMA_CT_ACTIVE;
  SetState(s_mm_MmConActive);
}

const V kSetup = Hex("0305040360020081");  // SETUP, bearer capability speech (TI 0)

}  // namespace

// ---- CM requests in the idle states -----------------------------------------------------------------

TEST(MmConnection, RequestsByStateAreStartedSavedOrRefusedWithTheStatesCause) {
  struct Case {
    const char* name;
    t_RtkState state;
    u8 status;
    u16 op;     // MMCM_EST_REQ or MMCM_EST_EM_REQ
    bool cell;  // a cell for emergency calls is known
    // What MM does: a refusal cause (0 none), the message sent to RR or GMM, the next state.
    u8 cause;
    u16 sent;
    t_RtkState next;
  };
  // The order of the rows matters. Those that end in s_mm_WaitRrConMmCon add their message to
  // requests, and the checks at the end expect the first of these to be the ordinary call and the
  // second an emergency call.
  const Case cases[] = {
      {"updated: the call starts", s_mm_IdleUpdated, 0, MMCM_EST_REQ, true, 0, RR_ESTABLISH_REQ, s_mm_WaitRrConMmCon},
      {"not updated: saved, update first", s_mm_IdleNotUpdated, 1, MMCM_EST_REQ, true, 0, RR_ESTABLISH_REQ,
       s_mm_WaitRrConLocUpd},
      {"no cell yet", s_mm_WaitRrActiv, 5, MMCM_EST_REQ, true, 11, 0, s_mm_WaitRrActiv},
      {"RR searching", s_mm_WaitRrActiveReg, 1, MMCM_EST_REQ, true, 2, 0, s_mm_WaitRrActiveReg},
      {"registration or emergency only", s_mm_RegOrEmCall, 5, MMCM_EST_REQ, true, 10, 0, s_mm_RegOrEmCall},
      {"no IMSI", s_mm_IdleNoImsi, 4, MMCM_EST_REQ, true, 4, 0, s_mm_IdleNoImsi},
      {"LA not allowed", s_mm_IdleLaNotAllow, 3, MMCM_EST_REQ, true, 13, 0, s_mm_IdleLaNotAllow},
      {"PLMN not allowed", s_mm_IdlePlmnNotAllow, 2, MMCM_EST_REQ, true, 1, 0, s_mm_IdlePlmnNotAllow},
      {"GPRS only", s_mm_IdleNoService, 0, MMCM_EST_REQ, true, 10, 0, s_mm_IdleNoService},
      {"reading the SIM", s_mm_UpdinfReading, 1, MMCM_EST_REQ, true, 2, 0, s_mm_UpdinfReading},
      {"GMM registers, not updated", s_mm_LocUpdPending, 1, MMCM_EST_REQ, true, 10, MMGM_LAU_REQ, s_mm_LocUpdPending},
      {"GMM registers, updated: saved", s_mm_LocUpdPending, 0, MMCM_EST_REQ, true, 0, MMGM_LAU_REQ, s_mm_LocUpdPending},
      {"emergency without IMSI", s_mm_IdleNoImsi, 4, MMCM_EST_EM_REQ, true, 0, RR_ESTABLISH_REQ, s_mm_WaitRrConMmCon},
      {"emergency, LA not allowed", s_mm_IdleLaNotAllow, 3, MMCM_EST_EM_REQ, true, 0, RR_ESTABLISH_REQ,
       s_mm_WaitRrConMmCon},
      {"emergency without any cell", s_mm_IdleNoImsi, 4, MMCM_EST_EM_REQ, false, 10, 0, s_mm_IdleNoImsi},
      {"emergency while RR searches", s_mm_WaitRrActiveReg, 0, MMCM_EST_EM_REQ, true, 0, RR_ESTABLISH_REQ,
       s_mm_WaitRrConMmCon},
      {"emergency with GPRS only: RR again", s_mm_IdleNoService, 0, MMCM_EST_EM_REQ, true, 0, RR_ACT_REQ,
       s_mm_WaitRrActiveReg},
      {"emergency before any cell: saved", s_mm_WaitRrActiv, 5, MMCM_EST_EM_REQ, true, 0, 0, s_mm_WaitRrActiv},
      {"emergency while reading the SIM", s_mm_UpdinfReading, 1, MMCM_EST_EM_REQ, true, 2, 0, s_mm_UpdinfReading},
  };
  std::vector<V> requests;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMmWithCm([&] {
      Registered();
      // Status and state decide together: in s_mm_LocUpdPending the same call is refused with
      // cause 10 while the status is 1 and saved when it is 0.
      v_mma_UpdateStatus = c.status;
      v_mma_ChkEcCellPresent = c.cell ? 1 : 0;
      v_mma_GmmActivated = c.state == s_mm_LocUpdPending ? 1 : 0;
      SetState(c.state);
      Send(kCc, c.op, {0x03, 0});
      const auto sent = TakeSent();
      if (c.cause != 0) {
        // The list must hold exactly this one release, so a second answer to the same request
        // would fail as well.
        EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_REL_IND, 0x03, c.cause}}));
      } else {
        EXPECT_TRUE(Releases(sent).empty());
      }
      if (c.sent != 0) {
        const Sent* s = Find(sent, c.sent);
        ASSERT_NE(s, nullptr);
        if (c.sent == RR_ESTABLISH_REQ) {
          const V dtap = Dtap(*s);
          // Octets 1 and 2 are read below, so a shorter message must end the case here.
          ASSERT_GE(dtap.size(), 3u);
          // CM SERVICE REQUEST with the service type (1 call, 2 emergency), or the
          // LOCATION UPDATING REQUEST that goes first.
          if (c.next == s_mm_WaitRrConMmCon) {
            EXPECT_EQ(dtap[1], 0x24);
            // The low half of the octet is the service type, the high half the key sequence 1 from
            // Registered: 0x11 for a call, 0x12 for an emergency call.
            EXPECT_EQ(dtap[2] & 0x0F, c.op == MMCM_EST_EM_REQ ? 2 : 1);
            requests.push_back(dtap);
            EXPECT_EQ(v_mma_ChkT3230Running, 1);
          } else {
            // The update goes first, so the message on the new connection is the LOCATION UPDATING
            // REQUEST and the call has to wait.
            EXPECT_EQ(dtap[1], 0x08);
          }
        }
      } else {
        EXPECT_EQ(Find(sent, RR_ESTABLISH_REQ), nullptr);
      }
      EXPECT_EQ(State(), c.next);
      // Saved requests wait for the procedure: nothing for them yet.
      if (c.cause == 0 && c.next != s_mm_WaitRrConMmCon) {
        // The entity has had neither a refusal nor a confirmation, so MM must still hold its
        // request to be able to serve or answer it later.
        EXPECT_NE(p_mma_SavedEstMsgPtr, nullptr);
      }
      // Called inside the run because a kept request belongs to this run's kernel.
      mma1_08RelSavedEstMes();
    });
  }
  EXPECT_TRUE(g_nonBlocking.empty());
  // The checks of the octets have run by now; without tshark just the decoded text goes unchecked.
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(requests, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), requests.size());
  for (const auto& t : texts) {
    EXPECT_NE(t.find("CM Service Request"), std::string::npos) << t;
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  }
  EXPECT_NE(texts[0].find("TMSI/P-TMSI (0xaabbccdd)"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Mobile originating call establishment"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("Emergency call establishment"), std::string::npos) << texts[1];
}

// ---- The call's MM connection ----------------------------------------------------------------------

TEST(MmConnection, AcceptConfirmsTheCallAndCmMessagesTravelBothWays) {
  RunMmWithCm([] {
    Registered();
    Send(kCc, MMCM_EST_REQ, {0x03, 0});
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_ESTABLISH_REQ});
    // RR's confirmation means no more than that the radio connection exists. Call control hears
    // nothing yet: the next messages taken hold a single MMCM_EST_CNF, sent after the accept.
    Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    EXPECT_EQ(State(), s_mm_WaitNetCmd);
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x21}));  // CM SERVICE ACCEPT
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_EST_CNF});
    EXPECT_EQ(sent[0].to, PROCESS_CMR);
    EXPECT_EQ(sent[0].body, (V{0x03, 255}));
    EXPECT_EQ(State(), s_mm_MmConActive);
    EXPECT_EQ(v_mma_ChkT3230Running, 0);
    // This value marks a connection opened by the mobile on which no CM message has gone out yet.
    // The SETUP below turns it into MMA_CT_ACTIVE, and the difference decides whether a release
    // aborts the RR connection at once.
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_ACTIVE_MO);
    // The SETUP goes to RR unchanged; the network's CALL PROCEEDING (TI flag set) comes up.
    Send(kCc, MMCM_DATA_REQ, kSetup);
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_DATA_REQ});
    EXPECT_EQ(Dtap(sent[0]), kSetup);
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_ACTIVE);
    // 0x83 is 0x03 with the top bit set. It belongs to the entry opened by 0x03, so the message
    // goes up as data with its octets unchanged.
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x83, 0x02}));
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_DATA_IND});
    EXPECT_EQ(sent[0].body, (V{0x83, 0x02}));
    // A second transaction opened by the network on the same connection.
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x99, 0x01, 0x00}));
    // 0x99 is discriminator 9 with transaction 1, for which the table has no entry yet. The first
    // message opens the connection and so arrives as MMCM_EST_IND and not as MMCM_DATA_IND.
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_EST_IND});
    EXPECT_EQ(a_mma_Ctable[9][1], MMA_CT_ACTIVE);
    // Both released by their entities: T3240 waits for the network's release.
    Send(kSms, MMCM_REL_REQ, {0x19, 0});
    EXPECT_EQ(State(), s_mm_MmConActive);
    Send(kCc, MMCM_REL_REQ, {0x03, 0});
    // The call's connection has carried messages, so MM sends no abort here; it leaves the release
    // to the network and watches over it with T3240.
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
    EXPECT_EQ(v_mma_ChkT3240Running, 1);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(MmConnection, CipheringBeforeTheAcceptConfirmsAndTheLateAcceptIsIgnored) {
  RunMmWithCm([] {
    Registered();
    Send(kCc, MMCM_EST_REQ, {0x03, 0});
    Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    TakeSent();
    // The start of ciphering counts as the accept: the confirmation goes out although no CM
    // SERVICE ACCEPT has come.
    Send(PROCESS_RR, RR_CIPH_IND, {});
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_EST_CNF});
    EXPECT_EQ(State(), s_mm_MmConActive);
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x21}));
    // The call is already confirmed, so a second MMCM_EST_CNF would be wrong for call control.
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_MmConActive);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(MmConnection, ServiceRejectCausesTakeEffectForTheRequestAndAtTheRelease) {
  struct Case {
    u8 cause;
    bool class_b;  // network mode I, both services, GMM active
    u8 to_requester;
    u8 status;
    bool tmsi_kept;
    std::vector<u16> after_release;  // sent when RR is idle again
    t_RtkState next;
  };
  // The status and the TMSI change as soon as the reject arrives; the messages in after_release
  // are looked for once RR has a cell again. Cause 4 deletes the TMSI and leads to a new update, 6
  // makes the IMSI invalid, and 33 and 22 leave the registration as it was.
  const Case cases[] = {
      // IMSI unknown in VLR: a new normal location update after the release.
      {4, false, 6, MMA_NOT_UPDATED, false, {CAPI_REG_STATE_IND, RR_ESTABLISH_REQ}, s_mm_WaitRrConLocUpd},
      // ... in mode I with class B, through GMM's combined update.
      {4,
       true,
       6,
       MMA_NOT_UPDATED,
       false,
       {CAPI_REG_STATE_IND, MMGM_ATTACH_REQ, MMGM_RESUME_REQ, MMGM_LAU_REQ},
       s_mm_LocUpdPending},
      // Illegal ME: IMSI invalid, limited service.
      {6, false, 6, MMA_IMSI_INVALID, false, {}, s_mm_IdleNoImsi},
      // Requested service option not subscribed, congestion: the call only.
      {33, false, 6, MMA_UPDATED, true, {CAPI_REG_STATE_IND}, s_mm_IdleUpdated},
      {22, false, 6, MMA_UPDATED, true, {CAPI_REG_STATE_IND}, s_mm_IdleUpdated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cause " + std::to_string(c.cause) + (c.class_b ? " class B" : ""));
    RunMmWithCm([&] {
      Registered();
      if (c.class_b) {
        // The same four values that ClassB sets further down.
        v_mma_Nmo = 0;
        v_mma_RegAllowedState = 4;
        v_mma_CurrentService = 4;
        v_mma_GmmActivated = 1;
      }
      Send(kCc, MMCM_EST_REQ, {0x03, 0});
      Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
      TakeSent();
      Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x22, c.cause}));
      auto sent = TakeSent();
      // Each row expects cause 6 for the requester, whatever cause the network gave. The network's
      // cause shows in MM's own status.
      EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_REL_IND, 0x03, c.to_requester}}));
      EXPECT_EQ(State(), s_mm_WaitNetRelease);
      EXPECT_EQ(v_mma_ChkT3240Running, 1);
      EXPECT_EQ(v_mma_UpdateStatus, c.status);
      EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), c.tmsi_kept ? "aabbccdd" : "ffffffff");
      // RR gets back to idle in two steps, the release on SAPI 0 and then the indication of a
      // cell. What MM sends after the first step is taken out and not compared.
      Send(PROCESS_RR, RR_RELEASE_IND, {0, 0, 255});
      TakeSent();
      // The last argument is the cell's network mode, 0 for the class-B row and 1 for the others,
      // in line with v_mma_Nmo.
      Send(PROCESS_RR, RR_ACT_IND, ActCnf(true, 0, c.class_b ? 0 : 1));
      sent = TakeSent();
      std::vector<u16> ops = Ops(sent);
      // RR_NEW_LA_PARAM_REQ is taken out of the list, so the comparison covers the order of the
      // other messages and doesn't depend on when or whether this one is sent.
      std::erase(ops, RR_NEW_LA_PARAM_REQ);
      EXPECT_EQ(ops, c.after_release);
      if (c.cause == 4) {
        EXPECT_EQ(StateInds(sent).at(0), (std::pair<u8, u8>{MMA_CAUSE_SELECT_NETWORK, 4}));
      }
      EXPECT_EQ(State(), c.next);
    });
  }
}

TEST(MmConnection, AbortWithIllegalMeInvalidatesTheImsiAndDeletesTheRegistration) {
  RunMmWithCm([] {
    InCall();
    // An ABORT (0x29) with cause 6. Two parties hear of it with different causes: the owner of the
    // connection gets 15, the supervisor the network's own 6.
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x29, 0x06}));
    const auto sent = TakeSent();
    EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_REL_IND, 0x03, 15}}));
    EXPECT_EQ(StateInds(sent), (std::vector<std::pair<u8, u8>>{{MMA_CAUSE_SELECT_NETWORK, 6}}));
    EXPECT_EQ(v_mma_UpdateStatus, MMA_IMSI_INVALID);
    // The TMSI and the key are overwritten with 0xFF and the key sequence is set to none, so
    // nothing of the old registration is left for a later request to use.
    EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), "ffffffff");
    EXPECT_EQ(HexOf(V(a_mma_CiphKey, a_mma_CiphKey + 8)), "ffffffffffffffff");
    EXPECT_EQ(v_mma_CiphKeySeq, MMA_CKSN_NONE);
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
    EXPECT_EQ(v_mma_ChkT3240Running, 1);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
  // Another cause: the connections end the same way, the cause is reported.
  RunMmWithCm([] {
    InCall();
    // 0x22 is cause 34. The connection still ends with 15, but the update status stays as it was,
    // so the cause decides about the registration and not about the connection.
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x29, 0x22}));
    EXPECT_EQ(Releases(TakeSent()), (std::vector<Rel>{{MMCM_REL_IND, 0x03, 15}}));
    EXPECT_EQ(v_mma_UpdateStatus, MMA_UPDATED);
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D0B0822});
}

TEST(MmConnection, RadioLinkFailureInterruptsTheCallAndReestablishesIt) {
  // Declared outside the run so that the message can be dissected after the run has ended.
  V reest;
  RunMmWithCm([&] {
    InCall();
    a_mma_Ctable[9][0] = MMA_CT_ACTIVE;  // and a short message
    Send(PROCESS_RR, RR_ABORT_IND, {1});
    auto sent = TakeSent();
    // Both entities get MMCM_ERR_IND and not MMCM_REL_IND, since each may still choose between
    // releasing its connection and asking for re-establishment. Call control's row 3 comes before
    // row 9 of short messages.
    EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_ERR_IND, 0x03, 17}, {MMCM_ERR_IND, 0x09, 17}}));
    EXPECT_EQ(State(), s_mm_WaitForReest);
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_INTERRUPTED);
    // The short-message entity gives up; call control asks for re-establishment.
    Send(kSms, MMCM_REL_REQ, {0x09, 0});
    // The interrupted call still has to decide, so one entity's release doesn't end the wait.
    EXPECT_EQ(State(), s_mm_WaitForReest);
    Send(kCc, MMCM_REEST_REQ, {0x03, 0});
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_ESTABLISH_REQ});
    reest = Dtap(sent[0]);
    EXPECT_EQ(HexOf(reest).substr(0, 4), "0528");
    EXPECT_EQ(State(), s_mm_WaitRrConMmCon);
    Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x21}));
    sent = TakeSent();
    // The network's answer is the same CM SERVICE ACCEPT as for a new call, but for an interrupted
    // connection it is passed on as MMCM_REEST_CNF. The entry goes back to MMA_CT_ACTIVE, not to
    // MMA_CT_ACTIVE_MO.
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_REEST_CNF});
    EXPECT_EQ(sent[0].body.at(0), 0x03);
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_ACTIVE);
    EXPECT_EQ(State(), s_mm_MmConActive);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
  if (!tshark::present()) return;
  const std::string t = tshark::dissect(reest, "gsm_a_dtap");
  EXPECT_NE(t.find("CM Re-establishment Request"), std::string::npos) << t;
  EXPECT_NE(t.find("TMSI/P-TMSI (0xaabbccdd)"), std::string::npos) << t;
  EXPECT_NE(t.find("Location Area Identification"), std::string::npos) << t;
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
}

TEST(MmConnection, FurtherRequestsOnTheConnectionAndTheEmergencyCallThatOvertakes) {
  RunMmWithCm([] {
    InCall();
    // A short message on the call's connection: CM SERVICE REQUEST in RR_DATA_REQ.
    Send(kSms, MMCM_EST_REQ, {0x09, 0});
    auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_DATA_REQ});
    // 0x05 0x24 is the CM SERVICE REQUEST; 0x14 is key sequence 1 with service type 4, a short
    // message. It travels in RR_DATA_REQ because the RR connection is already there.
    EXPECT_EQ(HexOf(Dtap(sent[0])).substr(0, 6), "052414");
    // A second request while it is outstanding: refused, cause 10.
    Send(kSs, MMCM_EST_REQ, {0x0B, 0});
    EXPECT_EQ(Releases(TakeSent()), (std::vector<Rel>{{MMCM_REL_IND, 0x0B, 10}}));
    // An emergency call overtakes: the outstanding request is released (8), the call asked for.
    Send(kCc, MMCM_EST_EM_REQ, {0x13, 0});
    // 0x13 is transaction 1 of call control, so the emergency call is a new connection beside the
    // call in use on 0x03.
    sent = TakeSent();
    EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_REL_IND, 0x09, 8}}));
    ASSERT_NE(Find(sent, RR_DATA_REQ), nullptr);
    // The service type is now 2, emergency call; the key sequence is still 1.
    EXPECT_EQ(HexOf(Dtap(*Find(sent, RR_DATA_REQ))).substr(0, 6), "052412");
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x21}));
    sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{MMCM_EST_CNF});
    // The accept must go to the emergency call, not to the short message released before it.
    EXPECT_EQ(sent[0].body.at(0), 0x13);
    EXPECT_EQ(State(), s_mm_MmConActive);
  });
  EXPECT_TRUE(g_nonBlocking.empty());
}

TEST(MmConnection, LossOfSapi3ReleasesOnlyShortMessages) {
  RunMmWithCm([] {
    InCall();
    a_mma_Ctable[9][0] = MMA_CT_ACTIVE;
    // The first octet is the SAPI. Short messages use SAPI 3, while the call and the RR connection
    // itself depend on SAPI 0.
    Send(PROCESS_RR, RR_RELEASE_IND, {3, 0, 255});
    EXPECT_EQ(Releases(TakeSent()), (std::vector<Rel>{{MMCM_REL_IND, 0x09, 14}}));
    EXPECT_EQ(State(), s_mm_MmConActive);
    EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_ACTIVE);
  });
  RunMmWithCm([] {
    Registered();
    // The short message is now the sole connection, so its loss leaves the table empty and MM has
    // to wait for the network's release.
    a_mma_Ctable[9][0] = MMA_CT_ACTIVE;
    SetState(s_mm_MmConActive);
    Send(PROCESS_RR, RR_RELEASE_IND, {3, 0, 255});
    EXPECT_EQ(Releases(TakeSent()), (std::vector<Rel>{{MMCM_REL_IND, 0x09, 14}}));
    EXPECT_EQ(State(), s_mm_WaitNetRelease) << "nothing left: T3240";
    EXPECT_EQ(v_mma_ChkT3240Running, 1);
  });
}

TEST(MmConnection, AnUnusedOnlyConnectionReleasedAbortsAtOnceAndUnknownDiscriminatorsAreIgnored) {
  RunMmWithCm([] {
    Registered();
    Send(kCc, MMCM_EST_REQ, {0x03, 0});
    Send(PROCESS_RR, RR_ESTABLISH_CNF, {0});
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x05, 0x21}));
    TakeSent();
    // MM drops the message without disturbing the connection and notes one non-blocking error,
    // which the check after the run expects.
    Send(PROCESS_RR, RR_DATA_IND, DataInd({0x0E, 0x01}));  // discriminator 14: ignored
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_MmConActive);
    // Call control has sent no message, so the entry is still MMA_CT_ACTIVE_MO. In that case MM
    // asks RR for an abort, whereas after a SETUP it sends nothing and waits.
    Send(kCc, MMCM_REL_REQ, {0x03, 0});
    const auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), std::vector<u16>{RR_ABORT_REQ});
    EXPECT_EQ(State(), s_mm_WaitNetRelease);
  });
  EXPECT_EQ(g_nonBlocking, std::vector<u32>{0x0D0F0103});
}

TEST(MmConnection, T3230ExpiryAnswersTheRequesterWithCause7) {
  RunMmWithCm([] {
    Registered();
    Send(kCc, MMCM_EST_REQ, {0x03, 0});
    TakeSent();
    // RR hasn't confirmed the connection yet. T3230 was started with the request, so the requester
    // gets an answer even if RR stays silent.
    Expire(MMA_T3230);
    const auto sent = TakeSent();
    EXPECT_EQ(Releases(sent), (std::vector<Rel>{{MMCM_REL_IND, 0x03, 7}}));
    EXPECT_EQ(State(), s_mm_IdleUpdated);
  });
}

// ---- Coordination with GMM ----------------------------------------------------------------------------

namespace {

// Class B in network mode I: both services, GMM active.
void ClassB() {
  // Must come first: it sets circuit-switched service in mode II, which the four lines after it
  // replace.
  Registered();
  v_mma_Nmo = 0;
  v_mma_RegAllowedState = 4;
  v_mma_CurrentService = 4;
  v_mma_GmmActivated = 1;
}

// Compares all five octets of the current area with every slot of the table. The answer follows
// a_mma_Lai, so it has to be asked while that still holds the area in question.
bool LaiForbidden() {
  for (const auto& lai : a_mma_LaiNotAllowed)
    if (std::memcmp(lai, a_mma_Lai, 5) == 0) return true;
  return false;
}
bool PlmnForbidden() {
  // v_mma_ForbPlmnNb tells how many entries are in use; what lies behind them must not be taken
  // for a forbidden PLMN. The three octets compared are the PLMN part of the current area.
  for (u8 i = 0; i < v_mma_ForbPlmnNb; ++i)
    if (std::memcmp(&a_mma_ForbPlmn[i], a_mma_Lai, 3) == 0) return true;
  return false;
}

// A visited PLMN: 262 01, LAC 0x0002.
const V kVisitedLai = {0x62, 0xF2, 0x10, 0x00, 0x02};

// Rows are filled by position. In the first detach row {1, 2, 2} is the body, false the home
// network and 4 the service before. Then 4, 1, 1 are the status, the service and GMM active
// afterwards, false and false mean nothing forbidden, 2 is the cause indicated and true means that
// RR_ACT_REQ was sent.
struct GmmCase {
  const char* name;
  t_RtkState state;
  u16 op;  // MMGM_DETACH_IND (type 1 unless set) or MMGM_LAU_REJ
  V body;
  bool visited;
  u8 service_in;
  // Expected: update status, service, GMM active, forbidden LAI / PLMN,
  // not-registered cause (0 none), RR_ACT_REQ sent, next state.
  u8 status, service, gmm;
  bool forb_lai, forb_plmn;
  u8 nreg;
  bool act;
  t_RtkState next;
};

void RunGmmCase(const GmmCase& c) {
  SCOPED_TRACE(c.name);
  RunMmWithCm([&] {
    ClassB();
    // Replaces the value from ClassB, so a row can start with GPRS alone (1) as well as with both
    // services (4).
    v_mma_CurrentService = c.service_in;
    if (c.state == s_mm_IdleNoService) v_mma_RegAllowedState = 3;  // GPRS only requested
    if (c.visited) {
      // The current area and the selected PLMN move while the home PLMN stays, which is what makes
      // the network a visited one.
      std::memcpy(a_mma_Lai, kVisitedLai.data(), 5);
      std::memcpy(&s_mma_Plmn, kVisitedLai.data(), 3);
    }
    SetState(c.state);
    Send(PROCESS_GMM, c.op, c.body);
    const auto sent = TakeSent();
    EXPECT_EQ(v_mma_UpdateStatus, c.status);
    EXPECT_EQ(v_mma_CurrentService, c.service);
    EXPECT_EQ(v_mma_GmmActivated, c.gmm);
    EXPECT_EQ(LaiForbidden(), c.forb_lai);
    EXPECT_EQ(PlmnForbidden(), c.forb_plmn);
    const auto inds = StateInds(sent);
    if (c.nreg == 0) {
      // An expected cause of 0 doesn't rule out an indication. One may be sent as long as its
      // cause select says that there is no cause.
      for (const auto& i : inds) EXPECT_EQ(i.first, MMA_CAUSE_SELECT_NONE);
    } else {
      ASSERT_FALSE(inds.empty());
      // The first indication is the one compared; any later one is left alone.
      EXPECT_EQ(inds[0].second, c.nreg);
    }
    // Compared in both directions: a row with false fails if RR is asked to activate again.
    EXPECT_EQ(Find(sent, RR_ACT_REQ) != nullptr, c.act);
    EXPECT_EQ(State(), c.next);
    // The cause is the last octet of either body, the third in MMGM_DETACH_IND and the second in
    // MMGM_LAU_REJ. It is stored even by the reject with cause select 0, which changes nothing
    // else checked here.
    EXPECT_EQ(v_mma_GprsRejCause, c.body.back());
  });
}

}  // namespace

TEST(MmGmm, NetworkDetachCausesByState) {
  // The outcome depends on the state as well as on the cause. Cause 12 in s_mm_IdleNotUpdated ends
  // in s_mm_IdleLaNotAllow without a request to RR, but in s_mm_LocUpdPending it makes MM activate
  // RR again. Cause 11 puts a visited PLMN on the forbidden list, but not the home PLMN.
  const GmmCase cases[] = {
      {"IU (1,2,2): GPRS only, IMSI invalid, RR again",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 2},
       false,
       4,
       4,
       1,
       1,
       false,
       false,
       2,
       true,
       s_mm_WaitRrActiveReg},
      {"IU (1,2,3)",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 3},
       false,
       4,
       4,
       0,
       0,
       false,
       false,
       3,
       true,
       s_mm_IdleNoImsi},
      {"IU (1,2,7): circuit-switched only, status kept",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 7},
       false,
       4,
       0,
       3,
       0,
       false,
       false,
       0,
       true,
       s_mm_WaitRrActiveReg},
      {"LA (1,2,7): status 1",
       s_mm_IdleLaNotAllow,
       MMGM_DETACH_IND,
       {1, 2, 7},
       false,
       4,
       1,
       3,
       0,
       false,
       false,
       0,
       true,
       s_mm_WaitRrActiveReg},
      {"RF (1,2,11) home, automatic",
       s_mm_RandAccFailled,
       MMGM_DETACH_IND,
       {1, 2, 11},
       false,
       4,
       2,
       2,
       0,
       false,
       false,
       11,
       false,
       s_mm_IdlePlmnNotAllow},
      {"IU (1,2,11) visited, automatic: next PLMN",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 11},
       true,
       4,
       2,
       2,
       0,
       false,
       true,
       11,
       true,
       s_mm_WaitRrActiveReg},
      {"IN (1,2,12): LA forbidden",
       s_mm_IdleNotUpdated,
       MMGM_DETACH_IND,
       {1, 2, 12},
       false,
       4,
       3,
       2,
       0,
       true,
       false,
       12,
       false,
       s_mm_IdleLaNotAllow},
      {"LP (1,2,12): RR again",
       s_mm_LocUpdPending,
       MMGM_DETACH_IND,
       {1, 2, 12},
       false,
       4,
       3,
       3,
       0,
       true,
       false,
       12,
       true,
       s_mm_WaitRrActiveReg},
      {"IU (1,2,13) automatic: home PLMN",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 13},
       false,
       4,
       3,
       2,
       0,
       false,
       false,
       13,
       true,
       s_mm_WaitRrActiveReg},
      {"IU (1,2,99): circuit-switched only",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 2, 99},
       false,
       4,
       0,
       2,
       0,
       false,
       false,
       0,
       true,
       s_mm_WaitRrActiveReg},
      {"IU (1,1,x): SIM invalid, no IMSI",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {1, 1, 1},
       false,
       4,
       4,
       0,
       0,
       false,
       false,
       1,
       true,
       s_mm_IdleNoImsi},
      // Indication 254: "not registered, searching" (internal cause 49).
      {"IU (2,...) mode I: GMM registers again",
       s_mm_IdleUpdated,
       MMGM_DETACH_IND,
       {2, 2, 0},
       false,
       4,
       0,
       4,
       1,
       false,
       false,
       49,
       false,
       s_mm_LocUpdPending},
      // GMM inactive: the detach entry is the local detach (limited service, status 5, RR without IMSI).
      {"NS (1,2,3) GPRS only requested: detach entry",
       s_mm_IdleNoService,
       MMGM_DETACH_IND,
       {1, 2, 3},
       false,
       1,
       5,
       0,
       0,
       false,
       false,
       0,
       true,
       s_mm_WaitRrActiv},
  };
  // Each row has its own run and starts from ClassB again, so an area or PLMN forbidden by one row
  // doesn't count in the next.
  for (const GmmCase& c : cases) RunGmmCase(c);
}

TEST(MmGmm, CombinedUpdateRejectCausesByState) {
  // These bodies have two octets, the cause select and the cause. GMM stays active in every row,
  // unlike in most rows of the detach table. {1, 1} and {2, 3} both invalidate the IMSI in
  // s_mm_IdleUpdated, but the second also sends RR_ACT_REQ.
  const GmmCase cases[] = {
      {"any state (1,1): no IMSI, RR not asked",
       s_mm_LocUpdPending,
       MMGM_LAU_REJ,
       {1, 1},
       false,
       4,
       4,
       0,
       1,
       false,
       false,
       1,
       false,
       s_mm_IdleNoImsi},
      {"IU (1,1)", s_mm_IdleUpdated, MMGM_LAU_REJ, {1, 1}, false, 4, 4, 0, 1, false, false, 1, false, s_mm_IdleNoImsi},
      {"IU (2,3): no IMSI",
       s_mm_IdleUpdated,
       MMGM_LAU_REJ,
       {2, 3},
       false,
       4,
       4,
       0,
       1,
       false,
       false,
       3,
       true,
       s_mm_IdleNoImsi},
      {"IU (2,12)",
       s_mm_IdleUpdated,
       MMGM_LAU_REJ,
       {2, 12},
       false,
       4,
       3,
       4,
       1,
       true,
       false,
       12,
       false,
       s_mm_IdleLaNotAllow},
      {"LP (2,11) visited, no other candidate: home PLMN",
       s_mm_LocUpdPending,
       MMGM_LAU_REJ,
       {2, 11},
       true,
       4,
       2,
       4,
       1,
       false,
       true,
       11,
       true,
       s_mm_WaitRrActiveReg},
      {"LP (2,11) home",
       s_mm_LocUpdPending,
       MMGM_LAU_REJ,
       {2, 11},
       false,
       4,
       2,
       4,
       1,
       false,
       false,
       11,
       false,
       s_mm_IdlePlmnNotAllow},
      {"LP (2,13) automatic: home PLMN",
       s_mm_LocUpdPending,
       MMGM_LAU_REJ,
       {2, 13},
       false,
       4,
       3,
       4,
       1,
       false,
       false,
       13,
       true,
       s_mm_WaitRrActiveReg},
      {"LP (2,7): circuit-switched only",
       s_mm_LocUpdPending,
       MMGM_LAU_REJ,
       {2, 7},
       false,
       4,
       0,
       3,
       1,
       false,
       false,
       0,
       true,
       s_mm_WaitRrActiveReg},
      {"ID (2,12)",
       s_mm_ImsiDetachPending,
       MMGM_LAU_REJ,
       {2, 12},
       false,
       4,
       3,
       4,
       1,
       true,
       false,
       12,
       false,
       s_mm_IdleLaNotAllow},
      {"LA (2,17): indication only",
       s_mm_IdleLaNotAllow,
       MMGM_LAU_REJ,
       {2, 17},
       false,
       4,
       0,
       4,
       1,
       false,
       false,
       17,
       false,
       s_mm_IdleLaNotAllow},
      {"cause select 0: nothing",
       s_mm_IdleUpdated,
       MMGM_LAU_REJ,
       {0, 12},
       false,
       4,
       0,
       4,
       1,
       false,
       false,
       0,
       false,
       s_mm_IdleUpdated},
  };
  for (const GmmCase& c : cases) RunGmmCase(c);
}

TEST(MmGmm, GmmsFourthFailureHandsTheUpdateBackToMm) {
  struct Case {
    const char* name;
    V body;
    u8 counter;
    u8 sim_config;
    u16 sent;
    t_RtkState next;
  };
  const Case cases[] = {
      {"(2,16) third attempt: GMM goes on", {2, 16}, 3, 0, 0, s_mm_LocUpdPending},
      {"(2,16) fourth: MM's own update", {2, 16}, 4, 0, RR_ESTABLISH_REQ, s_mm_WaitRrConLocUpd},
      {"(2,111) fourth: MM's own update", {2, 111}, 4, 0, RR_ESTABLISH_REQ, s_mm_WaitRrConLocUpd},
      {"(2,111) fourth, test SIM: waits", {2, 111}, 4, 4, 0, s_mm_LocUpdPending},
      {"(2,9): asked again", {2, 9}, 1, 0, MMGM_LAU_REQ, s_mm_LocUpdPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMmWithCm([&] {
      ClassB();
      SetState(s_mm_LocUpdPending);
      v_mma_SimConfig = c.sim_config;
      // The reject doesn't say which attempt failed. MM takes the number from this indication, so
      // it must be sent first: after 3 a cause 16 leaves the update with GMM, after 4 MM starts
      // its own.
      Send(PROCESS_GMM, MMGM_COMBINED_PROC_IND, {c.counter});
      Send(PROCESS_GMM, MMGM_LAU_REJ, c.body);
      const auto sent = TakeSent();
      if (c.sent != 0) {
        EXPECT_NE(Find(sent, c.sent), nullptr);
      } else {
        // Rows without a message rule out an update by MM itself, the step that would come too
        // early after the third attempt or with the test SIM.
        EXPECT_EQ(Find(sent, RR_ESTABLISH_REQ), nullptr);
      }
      if (c.sent == RR_ESTABLISH_REQ) {
        EXPECT_EQ(Dtap(*Find(sent, RR_ESTABLISH_REQ)).at(1), 0x08) << "LOCATION UPDATING REQUEST";
        EXPECT_EQ(v_mma_ChkNMO1LUfirst, 1);
      }
      EXPECT_EQ(State(), c.next);
    });
  }
  // (2,10): indication 10 first, then the request again.
  RunMmWithCm([] {
    ClassB();
    SetState(s_mm_LocUpdPending);
    Send(PROCESS_GMM, MMGM_LAU_REJ, {2, 10});
    const auto sent = TakeSent();
    ASSERT_EQ(Ops(sent), (std::vector<u16>{CAPI_REG_STATE_IND, MMGM_LAU_REQ}));
    EXPECT_EQ(StateInds(sent).at(0).second, 10);
    EXPECT_EQ(State(), s_mm_LocUpdPending);
  });
}

TEST(MmGmm, CombinedRegistrationAcceptedWithATmsi) {
  // MMGM_LAU_IND: LAI, then the identity (length 5, TMSI 0x11223344).
  V ind = kCellLai;
  // 0x05 is the length of the identity, 0xF4 has the type 4, TMSI, in its low three bits, and the
  // other four octets are the TMSI.
  for (u8 b : {0x05, 0xF4, 0x11, 0x22, 0x33, 0x44}) ind.push_back(b);
  // The variants differ in the starting state and in whether a call is waiting. Storing the TMSI
  // and the area is checked alike for the three; the switch checks what MM does next.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant == 0 ? "idle after" : variant == 1 ? "a saved call" : "during a detach");
    RunMmWithCm([&] {
      ClassB();
      // Changed from what Registered set, so the updated status seen later must come from the
      // indication. Variant 1 sets it back below.
      v_mma_UpdateStatus = MMA_NOT_UPDATED;
      v_mma_TmsiLen = 0;
      SetState(variant == 2 ? s_mm_ImsiDetachPending : s_mm_LocUpdPending);
      if (variant == 1) {
        // The call must find MM updated. In s_mm_LocUpdPending a request is refused with cause 10
        // while the status is not updated; otherwise it is saved and GMM is asked for the update
        // again.
        v_mma_UpdateStatus = MMA_UPDATED;
        Send(kCc, MMCM_EST_REQ, {0x03, 0});
        EXPECT_EQ(Ops(TakeSent()), std::vector<u16>{MMGM_LAU_REQ});
      }
      Send(PROCESS_GMM, MMGM_LAU_IND, ind);
      const auto sent = TakeSent();
      EXPECT_EQ(v_mma_UpdateStatus, MMA_UPDATED);
      EXPECT_EQ(HexOf(V(a_mma_Tmsi, a_mma_Tmsi + 4)), "11223344");
      const Sent* para = Find(sent, RR_NEW_LA_PARAM_REQ);
      ASSERT_NE(para, nullptr);
      EXPECT_TRUE(reinterpret_cast<const T_rr_new_la_param_req*>(para->body.data())->tmsi_valid);
      EXPECT_EQ(HexOf(V(a_mma_LaiLastLuAccepted, a_mma_LaiLastLuAccepted + 5)), HexOf(kCellLai));
      EXPECT_EQ(Find(sent, RR_DATA_REQ), nullptr) << "no TMSI REALLOCATION COMPLETE";
      switch (variant) {
        case 0:
          EXPECT_NE(Find(sent, CAPI_REG_STATE_IND), nullptr);
          EXPECT_EQ(State(), s_mm_IdleUpdated);
          break;
        case 1: {
          const Sent* est = Find(sent, RR_ESTABLISH_REQ);
          ASSERT_NE(est, nullptr);
          // The saved call goes out by itself once the registration is accepted, without a second
          // request from call control.
          EXPECT_EQ(Dtap(*est).at(1), 0x24) << "CM SERVICE REQUEST";
          EXPECT_EQ(State(), s_mm_WaitRrConMmCon);
          break;
        }
        default:
          // The accepted registration is stored, but the detach goes on: the supervisor isn't told
          // of a registration and the state stays.
          EXPECT_EQ(Find(sent, CAPI_REG_STATE_IND), nullptr);
          EXPECT_EQ(State(), s_mm_ImsiDetachPending);
          break;
      }
    });
  }
}

TEST(MmGmm, CombinedRequestSentMovesTheIdleStatesToTheHandOver) {
  struct Case {
    t_RtkState state, next;
  };
  const Case cases[] = {{s_mm_IdleUpdated, s_mm_LocUpdPending},
                        {s_mm_IdleNotUpdated, s_mm_LocUpdPending},
                        {s_mm_RandAccFailled, s_mm_LocUpdPending},
                        {s_mm_LocUpdPending, s_mm_LocUpdPending},
                        {s_mm_ImsiDetachPending, s_mm_ImsiDetachPending}};
  for (const Case& c : cases) {
    RunMmWithCm([&] {
      ClassB();
      SetState(c.state);
      // MM's periodic timer runs when GMM takes the update over. From s_mm_IdleUpdated the
      // hand-over must stop it.
      mma2_05StartTimer(MMA_T3212);
      Send(PROCESS_GMM, MMGM_COMBINED_PROC_IND, {2});
      // The indication's octet is stored as it comes. It is the attempt number that decides about
      // MM's own update when a reject follows.
      EXPECT_EQ(v_mma_GprsAttCounter, 2);
      EXPECT_EQ(State(), c.next);
      if (c.state == s_mm_IdleUpdated) {
        EXPECT_EQ(v_mma_ChkT3212Running, 0);
      }
    });
  }
}

TEST(MmGmm, DeregistrationInModeIGoesThroughGmmAndGprsOnlyIgnoresPaging) {
  RunMmWithCm([] {
    ClassB();
    SetState(s_mm_LocUpdPending);
    SendCapi(CAPI_REG_DEREGISTRATION_REQ, {{0, nullptr, 0}, {1, nullptr, 0}});
    const auto sent = TakeSent();
    const Sent* req = Find(sent, MMGM_DETACH_REQ);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->body.at(0), 4) << "IMSI detach through GMM";
    EXPECT_EQ(State(), s_mm_ImsiDetachPending);
  });
  RunMmWithCm([] {
    ClassB();
    v_mma_CurrentService = 1;
    SetState(s_mm_IdleNoService);
    // RR reports a connection set up after paging. With GPRS service alone MM must neither answer
    // it nor leave its state.
    Send(PROCESS_RR, RR_ESTABLISH_IND, {0, 1});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(State(), s_mm_IdleNoService);
  });
}

TEST(MmGmm, EdgeCasesOfTheDetachAndTheInternalReject) {
  // (1,2,7) in s_mm_IdleUpdated: circuit-switched only, attempt counter 0, T3212 running, status kept.
  RunMmWithCm([] {
    ClassB();
    // The value counts units of six minutes, so 10 gives 60 minutes. A value of 0 would mean no
    // periodic updating, and T3212 could not be expected to run.
    v_mma_LocupdTime = 10;  // periodic updating every hour
    // Not 0, so the expectation below shows that the counter was reset.
    v_mma_AttemptCounter = 2;
    Send(PROCESS_GMM, MMGM_DETACH_IND, {1, 2, 7});
    EXPECT_EQ(v_mma_CurrentService, 3);
    EXPECT_EQ(v_mma_AttemptCounter, 0);
    EXPECT_EQ(v_mma_ChkT3212Running, 1);
    EXPECT_EQ(v_mma_UpdateStatus, MMA_UPDATED);
    EXPECT_NE(Find(TakeSent(), RR_ACT_REQ), nullptr);
    EXPECT_EQ(State(), s_mm_WaitRrActiveReg);
  });
  // (2,...) in mode I with both services: RR told the TMSI is not valid.
  RunMmWithCm([] {
    ClassB();
    Send(PROCESS_GMM, MMGM_DETACH_IND, {2, 2, 0});
    const auto sent = TakeSent();
    const Sent* para = Find(sent, RR_NEW_LA_PARAM_REQ);
    ASSERT_NE(para, nullptr);
    // A TMSI is stored by Registered, yet the request must mark it as not valid while GMM
    // registers again.
    EXPECT_FALSE(reinterpret_cast<const T_rr_new_la_param_req*>(para->body.data())->tmsi_valid);
  });
  // (1,1) in every state that takes GMM's reject: no IMSI, status 4, RR not asked.
  for (t_RtkState s :
       {s_mm_IdleUpdated, s_mm_IdleNotUpdated, s_mm_IdleLaNotAllow, s_mm_IdlePlmnNotAllow, s_mm_RandAccFailled,
        s_mm_WaitForReest, s_mm_LocUpdPending, s_mm_ImsiDetachPending, s_mm_IdleNoService}) {
    RunMmWithCm([&] {
      ClassB();
      SetState(s);
      Send(PROCESS_GMM, MMGM_LAU_REJ, {1, 1});
      const auto sent = TakeSent();
      EXPECT_EQ(Find(sent, RR_ACT_REQ), nullptr);
      EXPECT_TRUE(Releases(sent).empty()) << "no connection released";
      // The whole list is compared, so each state must give exactly one indication.
      EXPECT_EQ(StateInds(sent), (std::vector<std::pair<u8, u8>>{{MMA_CAUSE_SELECT_NETWORK, 1}}));
      EXPECT_EQ(v_mma_UpdateStatus, MMA_IMSI_INVALID);
      EXPECT_EQ(State(), s_mm_IdleNoImsi);
    });
  }
}

TEST(MmGmm, ClassBLooksAtTheCellAfterAFailedUpdate) {
  struct Case {
    const char* name;
    u8 nmo;
    u8 gmm;
    std::vector<u16> to_gmm;  // MMGM_* sent, in order
    u8 service;
    t_RtkState next;
  };
  const Case cases[] = {
      {"mode I, GMM not attached: attach, RR again", 0, 0, {MMGM_ATTACH_REQ}, 4, s_mm_WaitRrActiveReg},
      {"mode II, GMM attached: the cell, then the failure",
       1,
       1,
       {MMGM_CELL_IND, MMGM_RESUME_REQ},
       4,
       s_mm_IdleNotUpdated},
      {"mode III: GPRS detached, circuit-switched kept",
       2,
       1,
       {MMGM_CELL_IND, MMGM_RESUME_REQ, MMGM_DETACH_REQ},
       2,
       s_mm_IdleNotUpdated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMmWithCm([&] {
      ClassB();
      v_mma_GmmActivated = c.gmm;
      // GMM is suspended in the rows where it is active. There MM sends the cell and
      // MMGM_RESUME_REQ; where it isn't active, MM sends MMGM_ATTACH_REQ instead.
      v_mma_GmmSuspended = c.gmm;
      v_mma_UpdateStatus = MMA_NOT_UPDATED;
      v_mma_LuRejCause = 17;  // network failure: a failed attempt
      SetState(s_mm_LocUpdRejected);
      Send(PROCESS_RR, RR_ACT_IND, ActCnf(true, 0, c.nmo));
      std::vector<u16> to_gmm;
      for (const Sent& s : TakeSent())
        if (s.to == PROCESS_GMM) to_gmm.push_back(s.op);
      EXPECT_EQ(to_gmm, c.to_gmm);
      EXPECT_EQ(v_mma_CurrentService, c.service);
      EXPECT_EQ(State(), c.next);
    });
  }
}

TEST(MmGmm, ARegistrationChangeWhileGmmRegistersServesOrAnswersTheSavedCall) {
  struct Case {
    const char* name;
    u8 requested;  // 1 circuit-switched only, 3 GPRS only
    std::vector<Rel> answered;
    bool call_started;
  };
  const Case cases[] = {
      {"circuit-switched only: the call goes ahead", 1, {}, true},
      {"GPRS only: the call is answered", 3, {{MMCM_REL_IND, 0x03, 10}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunMmWithCm([&] {
      ClassB();
      SetState(s_mm_LocUpdPending);
      // ClassB leaves MM updated, so the call is saved here and not refused, and the registration
      // change then has to deal with it.
      Send(kCc, MMCM_EST_REQ, {0x03, 0});
      TakeSent();
      const V manual = {0, 0, 0};
      // The first item is the registration asked for. 1 gives up GPRS, so the saved call no longer
      // has to wait for GMM; 3 gives up the circuit-switched side, so the call can't be served and
      // gets cause 10.
      SendCapi(CAPI_REG_REGISTRATION_REQ, {{c.requested, nullptr, 0},
                                           {0, nullptr, 0},
                                           {2, nullptr, 0},
                                           {0, nullptr, 0},
                                           {0, nullptr, 0},
                                           {0, kImsi.data(), static_cast<u16>(kImsi.size())},
                                           {0, manual.data(), 3}});
      const auto sent = TakeSent();
      EXPECT_EQ(Releases(sent), c.answered);
      std::vector<V> detach;
      for (const Sent& s : sent)
        if (s.op == MMGM_DETACH_REQ) detach.push_back(s.body);
      ASSERT_FALSE(detach.empty());
      if (c.call_started) {
        // The change of registration may send a detach of its own first, so the last
        // MMGM_DETACH_REQ is the one compared.
        EXPECT_EQ(detach.back(), (V{5, 1, 0})) << "GMM detached locally for the call";
        const Sent* est = Find(sent, RR_ESTABLISH_REQ);
        ASSERT_NE(est, nullptr);
        EXPECT_EQ(Dtap(*est).at(1), 0x24);
        EXPECT_EQ(State(), s_mm_WaitRrConMmCon);
      } else {
        EXPECT_EQ(Find(sent, RR_ESTABLISH_REQ), nullptr);
        EXPECT_EQ(State(), s_mm_IdleNoService);
      }
    });
  }
}
