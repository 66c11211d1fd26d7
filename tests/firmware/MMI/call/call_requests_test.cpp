// The call application's conversation with the call supervisor (process 45), the look rig in
// the supervisor's place: the set-up request's octets per case, the rules of the other requests,
// and the table, texts and missed-call record that the supervisor's answers and indications leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cal0if.h"
#include "call.h"
#include "call_rig.h"
#include "hfd2pro.h"
#include "lk1chain.h"
#include "lk1look.h"
#include "lk2key.h"
#include "look_rig.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "spvgcalli.h"
#include "spvgcallif.h"

namespace {

using Bytes = std::vector<u8>;
constexpr std::size_t kRest = 12 - sizeof(t_MsgHeader);  // the APPI header's octets in the body

// Copies the payload that follows the header octets into a zeroed T. A shorter message fills just
// the front and leaves the rest 0, and a body of kRest octets or fewer gives an all-zero T; a
// field read as 0 therefore does not prove that it was sent. T must be trivially copyable.
template <typename T>
T Body(const look_rig::Sent& m) {
  T r = {};
  if (m.body.size() > kRest)
    std::memcpy(&r, m.body.data() + kRest, m.body.size() - kRest < sizeof r ? m.body.size() - kRest : sizeof r);
  return r;
}

// The settings the set-up reads, written in the parameter store's RAM image: the caller-identity
// mode (block 0x0F06 bits 28-27), the CLIR subscription (0x0F07 bit 1), the active line (0x0F05
// bits 12-10) and the stored country code (0x0F3C, 3GPP TS 24.008 10.5.1.3 digit order).
struct Settings {
  // The defaults are what Apply({}) writes back after a case.
  u8 clir = 0, subscription = 0, line = 0;
  u16 mcc_word = 0xFFFF;
};
void SetBits(u16 block, int shift, u32 mask, u32 value) {
  u8* p = hfd2_30ReadBlockNameInRamImage(block);
  u32 w = (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  w = (w & ~(mask << shift)) | ((value & mask) << shift);
  p[0] = static_cast<u8>(w >> 24), p[1] = static_cast<u8>(w >> 16), p[2] = static_cast<u8>(w >> 8),
  p[3] = static_cast<u8>(w);
}
// Writes all four settings each time, so a case cannot inherit one from the case before it.
void Apply(const Settings& s) {
  SetBits(0x0F06, 27, 3, s.clir);
  SetBits(0x0F07, 1, 1, s.subscription);
  SetBits(0x0F05, 10, 7, s.line);
  u8* m = hfd2_30ReadBlockNameInRamImage(0x0F3C);
  // High octet first: 0x32F4 is stored as 0x32, 0xF4.
  m[0] = static_cast<u8>(s.mcc_word >> 8), m[1] = static_cast<u8>(s.mcc_word);
}

// The user's show-caller-information setting.
void ShowCallerInfo(bool on) { gv_ShowCallerInfo = on ? 1 : 0; }

// Runs a single request step through cal0_1bs without a chain around it, so a test sees what that
// step alone sends. a3 carries the step's parameter, such as CAL_SETUP_NEW or SPC_MPTY_BUILD.
void Request(u16 bsrp_case, u16 a3 = 0) {
  const t_mcc step = {MCC_BSRP, SG_CALL, bsrp_case, a3, 0, nullptr, 0};
  cal0_1bs(&step);
}

// Takes all the call requests waiting in the rig and returns those of one operation, in the order
// sent. The others are dropped, so asking for a second operation straight afterwards finds
// nothing.
std::vector<look_rig::Sent> Requests(u16 op) {
  std::vector<look_rig::Sent> out;
  for (look_rig::Sent& m : look_rig::TakeCallRequests())
    if (m.op == op) out.push_back(std::move(m));
  return out;
}

// Each case gets a rig run of its own: the settings are written, the dial string goes through
// cal4_8MoCheckSetup, and the set-up step turns the result into one request whose fields are
// compared with the row.
TEST(CallRequests, TheSetUpRequestOfEachCase) {
  // MCC 234 as the store keeps it: digit 2 (3) in bits 15-12, digit 1 (2) in bits 11-8, digit 3 (4)
  // in bits 3-0.
  constexpr u16 kMcc234 = 0x32F4, kMcc262 = 0x62F2;
  // Octets 1 to 6 are compared with this table; octet 0 depends on the case and comes from
  // bc_octet3.
  const u8 kDataBc[7] = {0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};
  const struct {
    const char* what;
    const char* dial;
    Settings settings;
    u8 data, isdn;
    // 145 (0x91) goes with a number that starts with '+', 129 (0x81) with the others; the '+' also
    // stays in the number's text.
    u8 ton_npi;
    const char* number;
    const char* dtmf;
    // 161 shows the number, 162 hides it and 0 leaves the choice to the network. A *31# or #31#
    // prefix wins over the stored setting and is cut from the number, whereas 1470 stays in it.
    u8 clir;
    u8 bc_length, bc_octet3, als, line;
  } cases[] = {
      {"a national number, the number shown", "0123", {}, 0, 0, 129, "0123", "", 161, 0, 0, 255, 0},
      {"an international number", "+44123", {}, 0, 0, 145, "+44123", "", 161, 0, 0, 255, 0},
      {"#31# hides the number", "#31#0123", {}, 0, 0, 129, "0123", "", 162, 0, 0, 255, 0},
      {"*31# shows it against the setting", "*31#0123", {.clir = 1}, 0, 0, 129, "0123", "", 161, 0, 0, 255, 0},
      {"the setting hides it", "0123", {.clir = 1}, 0, 0, 129, "0123", "", 162, 0, 0, 255, 0},
      {"the network's default", "0123", {.clir = 2}, 0, 0, 129, "0123", "", 0, 0, 0, 255, 0},
      {"1470 in the United Kingdom shows it",
       "1470123",
       {.clir = 1, .subscription = 1, .mcc_word = kMcc234},
       0,
       0,
       129,
       "1470123",
       "",
       161,
       0,
       0,
       255,
       0},
      {"1470 elsewhere does not",
       "1470123",
       {.clir = 1, .subscription = 1, .mcc_word = kMcc262},
       0,
       0,
       129,
       "1470123",
       "",
       162,
       0,
       0,
       255,
       0},
      {"1470 without the subscription does not",
       "1470123",
       {.clir = 1, .mcc_word = kMcc234},
       0,
       0,
       129,
       "1470123",
       "",
       162,
       0,
       0,
       255,
       0},
      {"DTMF digits behind the pause", "0123P45/6", {}, 0, 0, 129, "0123", "456", 161, 0, 0, 255, 0},
      {"line 1 active", "0123", {.line = 1}, 0, 0, 129, "0123", "", 161, 0, 0, 0, 1},
      {"line 2 active: auxiliary speech", "0123", {.line = 2}, 0, 0, 129, "0123", "", 161, 0, 6, 1, 2},
      {"a data call, unrestricted digital", "0123", {}, 1, 1, 129, "0123", "", 161, 7, 0xA1, 255, 0},
      {"a data call, 3.1 kHz audio", "0123", {}, 1, 0, 129, "0123", "", 161, 7, 0xA2, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c, &kDataBc] {
      Apply(c.settings);
      ASSERT_EQ(cal4_8MoCheckSetup(c.dial), 1);
      gv_Data = c.data, gv_Isdn = c.isdn;
      // Empties the rig's list first, so that the count of one below belongs to this step.
      look_rig::TakeCallRequests();
      Request(BSRP_CAL_MO_SETUP, CAL_SETUP_NEW);
      const std::vector<look_rig::Sent> sent = Requests(APPI_CALL_MO_SETUP_REQ);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].to, PROCESS_SPC);
      // The exact size is checked here because Body would hide a request cut short behind zeros.
      EXPECT_EQ(sent[0].body.size(), kRest + sizeof(t_spc_AppiMoSetupReq));
      const auto r = Body<t_spc_AppiMoSetupReq>(sent[0]);
      EXPECT_EQ(r.v_RepeatCallAttemptNumber, 0);
      EXPECT_EQ(r.v_RestrictionCmd, 3);
      EXPECT_EQ(r.v_CallType, 0);
      EXPECT_EQ(r.v_ClirSelect, c.clir);
      EXPECT_STREQ(r.a_DtmfBuffer, c.dtmf);
      EXPECT_EQ(r.s_CalledNumber.v_TonNpi, c.ton_npi);
      EXPECT_EQ(r.s_CalledNumber.v_Config, 0);
      EXPECT_STREQ(r.s_CalledNumber.a_PhoneNumber, c.number);
      EXPECT_EQ(r.s_BcList.v_RepeatIndicator, 0);
      EXPECT_EQ(r.s_BcList.s_BcList1.v_Length, c.bc_length);
      EXPECT_EQ(r.s_BcList.s_BcList1.a_Contents[0], c.bc_octet3);
      if (c.bc_length == 7) {
        EXPECT_EQ(std::memcmp(r.s_BcList.s_BcList1.a_Contents + 1, kDataBc + 1, 6), 0);
      }
      EXPECT_EQ(r.s_BcList.s_BcList2.v_Length, 0);
      EXPECT_EQ(r.s_LlcList.v_Llc1Length, 0);
      EXPECT_EQ(r.s_HlcList.v_Hlc1Length, 0);
      EXPECT_EQ(r.v_CugIndex, 0xFFFF);
      EXPECT_EQ(r.v_CugSuppressIndication, 0);
      EXPECT_EQ(r.v_ALSLineId, c.als);
      // Until the supervisor confirms the call and names its id, the call lives in record 0.
      EXPECT_EQ(ga_CallTrack[0].v_LineId, c.line);
      EXPECT_EQ(ga_CallTrack[0].v_State, CALL_MO_SETUP_STATE);
      EXPECT_EQ(look_rig::EditTexts(1)[0], c.number) << "the called number for the screen";
      // Puts the settings and both globals back. A failed ASSERT leaves the lambda before this
      // point, but the next case writes them all again before its request.
      Apply({});
      gv_Data = gv_Isdn = 0;
    });
  }
}

// The SIM's call control changed the call: the error is kept, and the changed call is sent with
// restriction command 4 and the SIM's number, CLIR and bearer list; the kept error is then let go.
TEST(CallRequests, ACallTheSimChangedIsSentAgainAsChanged) {
  // Dials 0123, answers the request with an error that carries a different number, CLIR value and
  // DTMF string, then asks for the set-up again and expects the error's values in it.
  look_rig::Run([] {
    cal4_8MoCheckSetup("0123");
    Request(BSRP_CAL_MO_SETUP, CAL_SETUP_NEW);
    look_rig::TakeCallRequests();
    // Counted before the error arrives, so that the equal count at the end shows that nothing of
    // it stays allocated.
    const int held = look_rig::HeldBlocks();
    t_spc_AppiMoSetupErr e = {};
    e.v_CauseSelect = 71, e.v_Cause = 12, e.v_RestrictionType = 0, e.v_CallType = 0;
    std::strcpy(e.u_RestrictionData.s_CalledNumber.a_PhoneNumber, "+33987");
    e.u_RestrictionData.s_CalledNumber.v_TonNpi = 145;
    e.u_RestrictionData.v_ClirSelect = 162;
    std::strcpy(e.u_RestrictionData.a_DtmfBuffer, "77");
    // Zero octets fill the header part that t_MsgHeader does not cover, so the payload starts
    // where its reader looks for it.
    proc_rig::V body(kRest, 0);
    const auto* b = reinterpret_cast<const u8*>(&e);
    body.insert(body.end(), b, b + sizeof e);
    t_MsgHeader* m = proc_rig::NewMessage(PROCESS_SPC, PROCESS_MMI, APPI_CALL_MO_SETUP_ERR, body);
    const t_mcc step = {MCC_BSRP, SG_CALL, BSRP_CAL_MO_SETUP, 0, 0, nullptr, 0};
    // The 2 goes with an ERR answer; confirmations in this file are passed with 1.
    cal0_2rp(m, 2, &step);
    // Comes before the second request on purpose: what gs_AppiMoSetupErr points to must outlive
    // this release, since that request still reads it.
    RtkReleaseMemory(m);  // the look's own release of the answer
    EXPECT_EQ(gv_StkModified, 1);
    EXPECT_EQ(ga_CallTrack[0].v_InitiatedBy, CALL_BY_SIM_MODIFIED);
    ASSERT_NE(gs_AppiMoSetupErr, nullptr);
    // CAL_SETUP_MODIFIED takes its values from the kept error and not from the dialled 0123, and
    // leaves the pointer null.
    Request(BSRP_CAL_MO_SETUP, CAL_SETUP_MODIFIED);
    const std::vector<look_rig::Sent> sent = Requests(APPI_CALL_MO_SETUP_REQ);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = Body<t_spc_AppiMoSetupReq>(sent[0]);
    EXPECT_EQ(r.v_RestrictionCmd, 4);
    EXPECT_EQ(r.v_RepeatCallAttemptNumber, 0);
    EXPECT_STREQ(r.s_CalledNumber.a_PhoneNumber, "+33987");
    EXPECT_EQ(r.s_CalledNumber.v_TonNpi, 145);
    EXPECT_EQ(r.v_ClirSelect, 162);
    EXPECT_STREQ(r.a_DtmfBuffer, "77");
    EXPECT_EQ(r.v_CugIndex, 0xFFFF);
    EXPECT_EQ(gs_AppiMoSetupErr, nullptr);
    EXPECT_EQ(look_rig::HeldBlocks(), held) << "the kept error was let go";
  });
}

// Follows one call from ringing to active and tries each request in both states. A request that
// does not fit the state must send nothing at all, so those checks look at the whole list and not
// at one operation.
TEST(CallRequests, AnswerHoldRetrieveAndReleaseGoOnlyWhereTheyApply) {
  look_rig::Run([] {
    call_rig::Clear();
    look_rig::TakeCallRequests();
    // No operated call: nothing is sent.
    for (u16 r : {BSRP_CAL_ANSWER, BSRP_CAL_HOLD, BSRP_CAL_RETRIEVE}) Request(r);
    EXPECT_TRUE(look_rig::TakeCallRequests().empty());
    // The offer and its alerting make call 3 the operated call, which the requests below act on
    // without being given an id.
    call_rig::Offer(3, "5551234");
    call_rig::Alert(3);
    EXPECT_EQ(gv_OperCallId, 3);
    Request(BSRP_CAL_HOLD);  // a ringing call is not held
    Request(BSRP_CAL_RETRIEVE);
    EXPECT_TRUE(look_rig::TakeCallRequests().empty());
    // Sending the request does not change the record: the call counts as ringing until the
    // confirmation arrives, which is why the release that follows still goes out as busy.
    Request(BSRP_CAL_ANSWER);
    std::vector<look_rig::Sent> s = Requests(APPI_CALL_ANSWER_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiAnswerReq>(s[0]).v_CallId, 3);
    // A ringing call is released as busy (17), any other with normal clearing (16).
    Request(BSRP_CAL_DISCONNECT);
    s = Requests(APPI_CALL_DISCONNECT_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiDisconnectReq>(s[0]).v_CallId, 3);
    EXPECT_EQ(Body<t_spc_AppiDisconnectReq>(s[0]).v_DisconnectType, 17);
    // The confirmation makes the call active although a release was asked for in between; that
    // request left the record alone too.
    call_rig::AnswerCnf();
    EXPECT_EQ(ga_CallTrack[3].v_State, CALL_ACTIVE_STATE);
    Request(BSRP_CAL_RETRIEVE);  // an active call is not retrieved
    EXPECT_TRUE(look_rig::TakeCallRequests().empty());
    // With no confirmation for the hold, the call stays active, and the release after it carries
    // 16.
    Request(BSRP_CAL_HOLD);
    s = Requests(APPI_CALL_HOLD_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiHoldReq>(s[0]).v_CallId, 3);
    Request(BSRP_CAL_DISCONNECT);
    s = Requests(APPI_CALL_DISCONNECT_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiDisconnectReq>(s[0]).v_DisconnectType, 16);
    // DTMF: a start of '#' and a stop of '0'; an operation past the table sends nothing.
    const t_mcc dtmf[] = {{MCC_BS, SG_CALL, BS_CAL_SEND_DTMF_DIGIT, 11, 0, nullptr, 0},
                          {MCC_BS, SG_CALL, BS_CAL_SEND_DTMF_DIGIT, 12, 0, nullptr, 0},
                          {MCC_BS, SG_CALL, BS_CAL_SEND_DTMF_DIGIT, 24, 0, nullptr, 0}};
    for (const t_mcc& d : dtmf) cal0_1bs(&d);
    s = Requests(APPI_CALL_DTMF_REQ);
    // Three steps, two requests: code 24 added none.
    ASSERT_EQ(s.size(), 2u);
    // 1 starts the tone and 0 stops it.
    EXPECT_EQ(Body<t_spc_AppiDtmfReq>(s[0]).v_TransmitType, 1);
    EXPECT_EQ(Body<t_spc_AppiDtmfReq>(s[0]).v_Digit, '#');
    EXPECT_EQ(Body<t_spc_AppiDtmfReq>(s[1]).v_TransmitType, 0);
    EXPECT_EQ(Body<t_spc_AppiDtmfReq>(s[1]).v_Digit, '0');
  });
}

// Carries one call through confirmation, proceeding, alerting and connection, and checks after
// each message what changed in the table and what had to stay.
TEST(CallIndications, AnOutgoingCallFromSetUpToConnection) {
  look_rig::Run([] {
    call_rig::Clear();
    // The digit behind the P is a DTMF digit and does not become part of the number.
    cal4_8MoCheckSetup("5551234P9");
    Request(BSRP_CAL_MO_SETUP, CAL_SETUP_NEW);
    look_rig::TakeCallRequests();
    // The id in the confirmation picks the record: the call moves from record 0 to record 4 and
    // becomes the operated call.
    call_rig::MoSetupCnf(4, "5551234");
    EXPECT_EQ(ga_CallTrack[0].v_State, CALL_IDLE_STATE) << "record 0 moved to the supervisor's id";
    // A reference, so the checks further down see the record as each later message leaves it.
    const t_CallTrackElement& c = ga_CallTrack[4];
    EXPECT_EQ(c.v_State, CALL_MO_SETUP_STATE);
    EXPECT_EQ(c.v_CallInfo, CALL_INFO_SPEECH);
    EXPECT_EQ(c.v_InitiatedBy, CALL_BY_USER);
    EXPECT_STREQ(c.a_PhoneNumber, "5551234");
    EXPECT_FALSE(c.v_EmergStatus);
    EXPECT_EQ(gv_OperCallId, 4);
    t_spc_AppiMoProceedInd p = {};
    p.v_CallId = 4;
    // Proceeding is no change of state; the call stays in set-up until it is connected.
    call_rig::Indicate(IP_CAL_MO_PROCEED, call_rig::Message(APPI_CALL_MO_PROCEED_IND, p));
    EXPECT_EQ(c.v_State, CALL_MO_SETUP_STATE);
    const u8 id = 4;
    // Alerting sets a flag in the record and nothing more is expected of the state; the payload is
    // the call id alone.
    call_rig::Indicate(IP_CAL_MO_ALERT, call_rig::Message(APPI_CALL_MO_ALERT_IND, &id, 1));
    EXPECT_TRUE(c.v_MoAlertIndRx);
    t_spc_AppiMoConnectInd k = {};
    k.v_CallId = 4;
    k.s_ConnectedNumber.v_PresentationIndicator = 0;
    // Differs from the dialled number in its last digit, so the checks below prove that the
    // connected number replaces the dialled one in the table and on the screen.
    std::strcpy(k.s_ConnectedNumber.s_PhoneNumber.a_PhoneNumber, "5551235");
    call_rig::Indicate(IP_CAL_MO_CONNECT, call_rig::Message(APPI_CALL_MO_CONNECT_IND, k));
    EXPECT_EQ(c.v_State, CALL_ACTIVE_STATE);
    EXPECT_STREQ(c.a_PhoneNumber, "5551235");
    EXPECT_EQ(look_rig::EditTexts(1)[0], "5551235");
    EXPECT_EQ(gs_LastMsg.v_MsgType, APPI_CALL_MO_CONNECT_IND);
    EXPECT_EQ(gs_LastMsg.v_CallIdLastMsg, 4);
    // An indication for an unknown call and one naming no valid id change nothing.
    const u8 bad[] = {0, 9};
    for (u8 b : bad) call_rig::Indicate(IP_CAL_MO_ALERT, call_rig::Message(APPI_CALL_MO_ALERT_IND, &b, 1));
    EXPECT_EQ(c.v_State, CALL_ACTIVE_STATE);
  });
}

// Sends the same release twice to one call: the first is absorbed for a repeat, the second ends
// the call.
TEST(CallIndications, AReleaseForATemporaryFailureIsRetriedOnce) {
  look_rig::Run([] {
    call_rig::Clear();
    call_rig::MoSetupCnf(2, "5551234");
    // The record stays in set-up and v_Retry goes from 0 to 1, which marks the one repeat as used.
    call_rig::Release(2, 65, 43);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MO_SETUP_STATE) << "kept for one repeat";
    EXPECT_EQ(ga_CallTrack[2].v_Retry, 1);
    EXPECT_EQ(gv_CallHistMax, 0) << "no history entry yet";
    // With v_Retry already 1 the same release is final: the record goes idle and one history entry
    // keeps the cause pair 65 and 43.
    call_rig::Release(2, 65, 43);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
    EXPECT_EQ(gv_CallHistMax, 1);
    EXPECT_EQ(ga_CallHist[0].v_CauseSelect, 65);
    EXPECT_EQ(ga_CallHist[0].v_Cause, 43);
    // Any other release ends the call at once, with the cause's tone.
    call_rig::MoSetupCnf(2, "5551234");
    // This cause pair gets no repeat, so a single release is enough to clear the record.
    call_rig::Release(2, 67, 17);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
    EXPECT_EQ(gv_DisconnectTone, 1);
    EXPECT_EQ(look_rig::EditTexts(2)[1], "5551234") << "the number under the release's text";
  });
}

TEST(CallIndications, NineNineNineIsAnEmergencyCall) {
  look_rig::Run([] {
    call_rig::Clear();
    call_rig::MoSetupCnf(1, "999");
    EXPECT_TRUE(ga_CallTrack[1].v_EmergStatus);
    EXPECT_STREQ(ga_CallTrack[1].a_CallerName, "Emergency call");
    // Names the call to be judged, as the check takes no id and looks at the operated call.
    gv_OperCallId = 1;
    EXPECT_TRUE(cal4_7IsCurrentCallEmerg());
    // One digit away from 999, so matching the first two digits would not be enough to pass.
    call_rig::MoSetupCnf(2, "998");
    EXPECT_FALSE(ga_CallTrack[2].v_EmergStatus);
  });
}

// Each row sends one notification to an active call. It either moves the audio path, shows a text
// or does nothing, and the columns that must not move are checked as well.
TEST(CallIndications, NotificationsChangeTheAudioOrShowTheirText) {
  const struct {
    u8 id;
    // The result depends on the path before it: 0x10 turns 2 into 1 but 3 into 4, and 0x11 takes 1
    // back to 2.
    u8 audio_before, audio_after;
    u8 shown;
    const char* text;
  } cases[] = {
      {0x10, 2, 1, 0, ""},
      {0x10, 3, 4, 0, ""},
      {0x12, 2, 1, 0, ""},
      {0x11, 1, 2, 0, ""},
      {0x90, 2, 2, 0, ""},
      {0x94, 2, 2, 0, ""},
      {0x05, 2, 2, 1, "Call is waiting"},
      {0x9B, 2, 2, 1, "Incoming bar when roaming"},
      {0x77, 2, 2, 0, ""},
  };
  look_rig::Run([&cases] {
    for (const auto& c : cases) {
      SCOPED_TRACE(int(c.id));
      call_rig::Clear();
      // The argument is a set of state bits; a single active call lands in record 1, the id used
      // in the notification below.
      call_rig::PutCalls(1u << CALL_ACTIVE_STATE);
      ga_CallTrack[1].v_AudioPathStatus = c.audio_before;
      // Emptied first, so that a text left by an earlier row cannot pass for this row's result.
      ga_NotificationString[0] = '\0';
      const t_spc_AppiNotification n = {1, c.id};
      call_rig::Indicate(IP_CAL_NOTIFICATION, call_rig::Message(APPI_CALL_NOTIFICATION_IND, n));
      EXPECT_EQ(ga_CallTrack[1].v_AudioPathStatus, c.audio_after);
      EXPECT_EQ(gv_NotificationUserDisplay, c.shown);
      EXPECT_STREQ(ga_NotificationString, c.text);
    }
  });
}

// A caller's number is shown when its presentation is 0 or 255 and it holds at least one digit;
// otherwise the record says "Unknown".
TEST(CallIndications, TheCallersNumberOrUnknown) {
  const struct {
    const char* what;
    // 0 is presented, 255 not said, 0x20 restricted and 0x40 not available. Restriction wins even
    // when the network sends the number along.
    u8 presentation;
    const char* number;
    const char* shown;
  } cases[] = {
      {"presented", 0, "5551234", "5551234"},
      {"not said", 255, "5551234", "5551234"},
      {"restricted: the caller's privacy", 0x20, "5551234", "Unknown"},
      {"not available", 0x40, "5551234", "Unknown"},
      {"restricted without a number", 0x20, "", "Unknown"},
      {"no number", 0, "", "Unknown"},
      {"a lone '+'", 0, "+", "Unknown"},
      {"the international prefix 000", 0, "000441234", "+441234"},
  };
  look_rig::Run([&cases] {
    // On for the whole table; with it off each row would end as "Unknown" and the presentation
    // would no longer matter.
    ShowCallerInfo(true);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      call_rig::Clear();
      call_rig::Offer(2, c.number, c.presentation);
      // The number is already settled at the offer. The alerting then moves the state on and
      // brings the same text to the screen.
      EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MT_SETUP_STATE);
      EXPECT_STREQ(ga_CallTrack[2].a_PhoneNumber, c.shown);
      call_rig::Alert(2);
      EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MT_ALERT_STATE);
      EXPECT_EQ(look_rig::EditTexts(1)[0], c.shown);
    }
    // The connected number withheld is "Unknown" as well, and the name goes with it.
    call_rig::Clear();
    call_rig::MoSetupCnf(1, "5551234");
    // Written in by hand, so that the empty name below must come from the connection and not from
    // a record that never had one.
    std::strcpy(ga_CallTrack[1].a_CallerName, "Ann");
    t_spc_AppiMoConnectInd k = {};
    k.v_CallId = 1;
    k.s_ConnectedNumber.v_PresentationIndicator = 0x20;
    std::strcpy(k.s_ConnectedNumber.s_PhoneNumber.a_PhoneNumber, "5551234");
    call_rig::Indicate(IP_CAL_MO_CONNECT, call_rig::Message(APPI_CALL_MO_CONNECT_IND, k));
    EXPECT_STREQ(ga_CallTrack[1].a_PhoneNumber, "Unknown");
    EXPECT_STREQ(ga_CallTrack[1].a_CallerName, "");
    // With the setting off every caller is "Unknown".
    ShowCallerInfo(false);
    // The same number that was shown in the first row, so the setting alone makes the difference.
    call_rig::Offer(3, "5551234");
    EXPECT_STREQ(ga_CallTrack[3].a_PhoneNumber, "Unknown");
    ShowCallerInfo(true);
  });
}

// Covers three endings: an offer refused because its record is in use, a waiting call missed with
// its number, and a ringing call missed without one.
TEST(CallIndications, ASecondCallWaitsAndARingingCallReleasedIsMissed) {
  look_rig::Run([] {
    ShowCallerInfo(true);
    call_rig::Clear();
    call_rig::PutCalls(1u << CALL_ACTIVE_STATE);
    call_rig::Offer(2, "5550002");
    // Beside the active call in record 1 the offer takes the waiting states: CALL_MT_WAITING_STATE
    // first, then CALL_WAITING_STATE once it alerts. With no other call these would be the MT
    // set-up and alert states.
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MT_WAITING_STATE);
    call_rig::Alert(2);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_WAITING_STATE);
    // The call-present code for an active call with one waiting; the multiparty test below meets 6
    // and 9.
    EXPECT_EQ(cal4_12SetCallPresentCondition(), 3);
    EXPECT_EQ(cal4_19SetLEDState(), 2);
    // An offer on a record in use is refused (reported), the record kept.
    call_rig::Offer(2, "5550009");
    EXPECT_STREQ(ga_CallTrack[2].a_PhoneNumber, "5550002");
    // The waiting call released by the caller is a missed call with its number.
    call_rig::Release(2, 67, 16);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_IDLE_STATE);
    EXPECT_EQ(gv_IsMissedCall, 1);
    EXPECT_STREQ(ga_MissedCallNumber, "5550002");
    const std::vector<std::string> t = look_rig::EditTexts(2);
    EXPECT_EQ(t[0], "Call missed");
    EXPECT_EQ(t[1], "5550002");
    // A withheld caller's missed call leaves no number.
    call_rig::Release(1);
    call_rig::Offer(3, "5550003", 0x20);
    call_rig::Alert(3);
    call_rig::Release(3);
    // Empty and not "Unknown": the placeholder in the call's record must not be kept as a number
    // to call back.
    EXPECT_STREQ(ga_MissedCallNumber, "");
    // The LED state was 2 while a call waited and is 1 now that missed calls are all that is left.
    EXPECT_EQ(cal4_19SetLEDState(), 1);
  });
}

// Builds a multiparty call from an active and a held call, splits it, swaps the two sides and at
// the end has a build refused. Each step starts from the states that the step before it left, so
// their order matters.
TEST(CallIndications, TheMultipartyOperationsConfirmed) {
  look_rig::Run([] {
    call_rig::Clear();
    call_rig::PutCalls(1u << CALL_ACTIVE_STATE | 1u << CALL_ONHOLD_STATE);
    ASSERT_EQ(ga_CallTrack[1].v_State, CALL_ACTIVE_STATE);
    ASSERT_EQ(ga_CallTrack[2].v_State, CALL_ONHOLD_STATE);
    // Makes a confirmation for an operation with a status for each call. The list starts at call
    // 1, so {8, 2} gives call 1 status 8 and call 2 status 2; calls not listed get 0.
    const auto cnf = [](u8 op, std::initializer_list<u8> status) {
      t_spc_AppiMptyCnf c = {};
      u8 i = 0;
      for (u8 s : status) c.a_CallIdListStatus[i++] = s;
      c.v_MptyOperation = op;
      call_rig::Answer(BSRP_CAL_MPTY, 1, call_rig::Message(APPI_CALL_MPTY_CNF, c));
    };
    look_rig::TakeCallRequests();
    gv_OperCallId = 1;
    Request(BSRP_CAL_MPTY, SPC_MPTY_BUILD);
    const std::vector<look_rig::Sent> s = Requests(APPI_CALL_MPTY_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiMptyReq>(s[0]).v_MptyOperation, SPC_MPTY_BUILD);
    // A build needs no statuses: the active and the held call both become members of the active
    // multiparty call.
    cnf(SPC_MPTY_BUILD, {});
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MPTYACTIVE_STATE);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_MPTYACTIVE_STATE);
    EXPECT_EQ(gv_NewMptyBuilt, 1);
    EXPECT_EQ(cal4_12SetCallPresentCondition(), 6);
    // A confirmation of another operation than the one asked changes nothing.
    cnf(SPC_MPTY_HOLD, {});
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MPTYACTIVE_STATE);
    // Split: the member the supervisor names active alone (2) is the private call.
    gv_MptyOp = SPC_MPTY_SPLIT;
    // A confirmation counts when its operation matches gv_MptyOp, which is set by hand here in
    // place of a request. Call 2 becomes the single active call and call 1, the remaining member,
    // goes on hold.
    cnf(SPC_MPTY_SPLIT, {8, 2});
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MPTYONHOLD_STATE);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_ACTIVE_STATE);
    EXPECT_EQ(cal4_12SetCallPresentCondition(), 9);
    // Swap: the multiparty call and the single call change places.
    call_rig::Answer(BSRP_CAL_SWAP, 1, call_rig::Message(APPI_CALL_SWAP_CNF, t_spc_AppiCallCnf{}));
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MPTYACTIVE_STATE);
    EXPECT_EQ(ga_CallTrack[2].v_State, CALL_ONHOLD_STATE);
    // A refused operation's texts.
    t_spc_AppiMptyErr e = {};
    // The operation gives the first line of text and the cause pair the second.
    e.v_CauseSelect = 163, e.v_Cause = 126, e.v_MptyOperation = SPC_MPTY_BUILD;
    call_rig::Answer(BSRP_CAL_MPTY, 2, call_rig::Message(APPI_CALL_MPTY_ERR, e));
    EXPECT_EQ(look_rig::EditTexts(2), (std::vector<std::string>{"Build multiparty", "Too many users"}));
  });
}

}  // namespace

namespace {

// Today's call screens on the table: the set-up chain sends the request and waits for its answer;
// the confirmation shows the outgoing call, whose END releases it with normal clearing.
TEST(CallScreens, TheSetUpWaitsForItsAnswerAndEndReleasesTheCall) {
  // Unlike the tests above, this one drives the chain through posted events and keys, so the
  // waiting states of the look are checked along with the requests.
  look_rig::Run([] {
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    ASSERT_EQ(cal4_8MoCheckSetup("1234567"), 1);
    look_rig::Arm(mcc_call_mo_setup);
    look_rig::Post(0x2B43);  // another flow's event runs the chain's first step
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    // The rig reports each dial as its type-of-number octet and its number; 129 fits a number
    // without '+'.
    ASSERT_EQ(look_rig::TakeDials(), (std::vector<std::pair<int, std::string>>{{129, "1234567"}}));
    t_spc_AppiMoSetupCnf c = {};
    c.v_CallId = 1;
    std::strcpy(c.s_CalledNumber.a_PhoneNumber, "1234567");
    // Filled up with zeros as in the SIM test above, since Post takes the body without the
    // t_MsgHeader part.
    proc_rig::V body(kRest, 0);
    const auto* b = reinterpret_cast<const u8*>(&c);
    body.insert(body.end(), b, b + sizeof c);
    look_rig::Post(APPI_CALL_MO_SETUP_CNF, body, PROCESS_SPC);
    EXPECT_EQ(ga_CallTrack[1].v_State, CALL_MO_SETUP_STATE);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    // Clears what the set-up sent, so that the release counted below is the one END caused.
    look_rig::TakeSent();
    // END names no call; the id 1 in the request comes from the confirmation.
    look_rig::PostKey(KBD_KEY_END);
    const std::vector<look_rig::Sent> s = Requests(APPI_CALL_DISCONNECT_REQ);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Body<t_spc_AppiDisconnectReq>(s[0]).v_CallId, 1);
    EXPECT_EQ(Body<t_spc_AppiDisconnectReq>(s[0]).v_DisconnectType, 16);
  });
}

}  // namespace

namespace {

// The set-up request as the real call supervisor reads it: the CAPI set-up it builds for call
// control from the request's octets (length-prefixed parameters in order: bearer list, closed user
// group, calling subaddress, called number as GSM 04.08 10.5.4.7 contents, called subaddress, LLC,
// HLC, two unread, CLIR element, line).
TEST(CallRequests, TheSupervisorBuildsCallControlsSetUpFromTheRequest) {
  // The called number carries two lengths, the parameter's and the element's own: {4, 3, 0x81,
  // 0x10, 0x32} is 4 octets, the first of which says that 3 follow. Digits are packed with the
  // earlier one in the low half, so 0123 becomes 0x10, 0x32, and an odd count is filled with F:
  // 44123 ends in 0xF3. The '+' is not a digit here and appears as 0x91.
  const struct {
    const char* what;
    const char* dial;
    Settings settings;
    Bytes called, clir, line;
  } cases[] = {
      {"#31# hides the number", "#31#0123", {}, {4, 3, 0x81, 0x10, 0x32}, {1, 0xA2}, {0}},
      {"an international number shown", "+44123", {}, {5, 4, 0x91, 0x44, 0x21, 0xF3}, {1, 0xA1}, {0}},
      {"on line 2", "0123", {.line = 2}, {4, 3, 0x81, 0x10, 0x32}, {1, 0xA1}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Apply(c.settings);
      ASSERT_EQ(cal4_8MoCheckSetup(c.dial), 1);
      look_rig::TakeCallRequests();
      Request(BSRP_CAL_MO_SETUP, CAL_SETUP_NEW);
      const std::vector<look_rig::Sent> sent = Requests(APPI_CALL_MO_SETUP_REQ);
      ASSERT_EQ(sent.size(), 1u);
      // Passes the octets the application really sent to the supervisor's own builder, so a
      // disagreement between the two sides about the layout shows up here.
      const auto r = Body<t_spc_AppiMoSetupReq>(sent[0]);
      u8 buf[200] = {};
      const u8 type = spc3_04GetLineAndBcListType(&r.s_BcList, r.v_ALSLineId);
      const u16 n = spc1_01BuildCallSetupReq(&r, type, buf, sizeof buf);
      // The parameters start at octet 8. This also guards the comparison below, where a smaller n
      // would make the range run backwards.
      ASSERT_GT(n, 8);
      Bytes want = {0, 0, 0};  // no bearer list (speech), no closed user group, no calling subaddress
      want.insert(want.end(), c.called.begin(), c.called.end());
      // The five empty parameters between the called number and the CLIR element: called
      // subaddress, LLC, HLC and the two unread ones.
      want.insert(want.end(), {0, 0, 0, 0, 0});
      want.insert(want.end(), c.clir.begin(), c.clir.end());
      want.insert(want.end(), c.line.begin(), c.line.end());
      EXPECT_EQ(Bytes(buf + 8, buf + n), want);
      Apply({});
    });
  }
}

}  // namespace
