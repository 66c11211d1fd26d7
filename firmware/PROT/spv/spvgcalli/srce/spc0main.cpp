// Call supervisor (process 45): the process frame, the call slots, the start-up
// reading of the emergency codes and the meters, outgoing calls and the emergency
// numbers, incoming calls, call release, the audio path, the services report and
// the release of calls at switch-off. In-call services and charging are in
// spc1serv.cpp.
#include <cstring>
#include <initializer_list>

#include "accessi.h"
#include "din3def.h"
#include "hauif.h"
#include "hau.h"
#include "heci.h"
#include "henif.h"
#include "hmel.h"
#include "l23cmr.h"
#include "rap.h"
#include "rrm99ftm.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spc_priv.h"
#include "upvsap.h"

// Runs the call supervisor as one kernel process driven by state tables: a received message
// selects a handler, which changes the calls and may name the table for the next state. Each call
// is a heap record in a slot, and its v_CallState decides which messages apply and how its release
// is reported. An outgoing set-up also keeps a copy of its request until call control confirms or
// refuses it, because the restriction check in between is asynchronous. After changing a state,
// handlers publish the status list that other tasks read. The two start-init requests must be
// served before ordinary calls, and their wait states hold the process until the card reads are
// answered.
extern const t_OperationDescriptor a_spc_WaitEndOfEccInit[], a_spc_WaitEndOfAocInit[];

// A null entry is a free slot. The record belongs to its slot from spc3_43CreateInstance to
// spc3_49KillInstance, and a pointer to it must not be used after the kill. The slot number is
// internal: applications know a call by its call id and call control knows it by v_Ti, both set
// later than the slot.
t_spc_Call* p_spc_Call[SPC_NB_CALLS] = {};
// The initial values are positional and are written a second time in spc0_0Init, so a field added
// to or moved in the structure has to be followed in both lists.
t_spc_Indicators s_spc_Indicators = {false, false, 0, false, false, false, true, false, 0, false, SPC_NONE};
// v_spc_CallInstance is the slot of the outgoing set-up still waiting for its restriction check or
// for call control's confirmation, and SPC_NONE when there is none. It is valid together with
// p_spc_MoCallSetupParamSave, and ClearKeptSetup resets both.
u8 v_spc_CallInstance = SPC_NONE, v_spc_CallOperationInstance = SPC_NONE, v_spc_CallHoldReqInstance = SPC_NONE;
// SPC_UNKNOWN is kept apart from zero because the two act differently: with advice of charge
// available an unknown meter refuses ordinary outgoing calls, while a maximum of 0 means that no
// limit applies.
u32 v_spc_SimAcm = SPC_UNKNOWN, v_spc_SimAcmMax = SPC_UNKNOWN, v_spc_CCM = 0, v_spc_PrevRoundCCM = 0,
    v_spc_CurrentAcmIncrement = 0;
u8 v_spc_CdurTimers = 0, v_spc_SimErrorCause = 0;
// Each row is a number in BCD, low half-octet first and ended by F: 0x11, 0xF2 reads 1, 1, 2, end.
// Row 0 holds 112 permanently, and rows 1 to 5 take the card's codes and are blanked at each ECC
// start-init.
u8 a_spc_EmergencyNumber[6][3] = {{0x11, 0xF2, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
                                  {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
// The published copy, indexed by call id minus 1. Tasks of other priorities read it, so
// spc0_UpdateStatusList writes it and spc2_93SetCallIdListStatus reads it inside a kernel region.
u8 a_spc_CallIdListStatus[SPC_NB_CALLS] = {};
u8 v_spc_CallsToRelease = 0;  // spc2_94CallsToRelease's bits, kept with the list
// Non-zero while the access process still waits for SPV_CALL_DISCONNECT_RSP. The value is the
// release reason, which also tells spc3_60SetFlagAccDisconnectCause whether emergency calls may
// outlive the answer.
u8 v_spc_AccDisconnectCause = 0;

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_CardNone = ACC_CARD_NONE;
constexpr u8 k_AmplifierIdentity = 2;  // the identity the amplifier's bus transfers carry from this task
constexpr u32 k_ErrNoSlotMt = 0x65011E00u, k_ErrNoSlotMo = 0x65021400u, k_ErrCug = 0x65010102u,
              k_ErrAnswerState = 0x65021E00u, k_ErrAnswerType = 0x65021F00u;

t_upv_RcvObject s_spc_TransmitProcessInfo = {}, s_spc_SaveProcessInfo = {};
// v_spc_SimElement names the file of the read under way. One handler takes the read errors of all
// three files and has nothing else to tell them apart, so the element must be set before each
// request.
u8 v_spc_EndOfInitAck = 0, v_spc_SimElement = 0, v_spc_SimCardType = ACC_CARD_PRESENT;
// The set-up request outlives its message here: the restriction answer may replace its number,
// DTMF digits and bearers before it goes to call control. The block is owned by this pointer and
// released in ClearKeptSetup.
t_spc_AppiMoSetupReq* p_spc_MoCallSetupParamSave = nullptr;
// The bearers the network offered and those an application answered with. They are compared when
// the call is accepted, so that call control receives a list just when it differs from the offer.
t_upv_BcList s_spc_BcListSetupInd = {}, s_spc_BcListSetupRsp = {};
bool v_spc_BcListRspKept = false;
// v_spc_BCResponseExpected starts as the number the router returned for the set-up indication and
// falls by one with each accept or reject. The offered call is decided when it reaches zero.
u8 v_spc_BCResponseExpected = 0, v_spc_BcRjtCauseSelect = 0, v_spc_BcRjtCause = 0;
bool v_spc_BcAck = false;
bool v_spc_DisconnectReqFromMmi = false;
// Room for the causes of two application releases in progress. An entry is free when its instance
// is SPC_NONE. The toolkit's notification takes the cause from here, since the confirmation from
// call control does not tell who asked for the release.
t_spc_CallDiscDesc a_spc_DiscCause[2] = {{SPC_NONE, 0, 0}, {SPC_NONE, 0, 0}};
// The deflection result to put into the next disconnect confirmation. It is set when the
// application asks for the release and corrected if the call ends in another way than by the
// deflection's confirmation.
u8 v_spc_CallDeflectionCauseSelect = 0, v_spc_CallDeflectionCause = 0;
// The attempt number comes with each set-up request, whereas the limit is remembered from one
// attempt to the next, because a later failure may shorten the series that the first one allowed.
u8 v_spc_CurrentCallAttempt = 0, v_spc_MaxRepeatAttempts = 0;
// The slot whose audio path is opened when the delay timer expires. It has a meaning only while
// v_spc_DelayOnOpenAudio2 is set.
u8 v_spc_Instance2 = SPC_NONE;
bool v_spc_DelayOnOpenAudio2 = false;
// Guards the closing side of spc3_02SwitchAudioReq: without an earlier opening, a close or mute
// request does nothing and no application is notified.
bool vl_AudioOpened = false;
bool v_spc_ToneFlags = false;  // a connection tone has been started for the present calls

// Repeat-call tables: causes allowing 10 attempts, 1 attempt; the waiting times of the 10.
const u8 a_spc_RepeatCallAttempt[14][2] = {{17, 10}, {18, 10}, {19, 10}, {27, 10}, {34, 10}, {41, 10}, {42, 10},
                                           {44, 10}, {47, 10}, {1, 1},   {3, 1},   {22, 1},  {28, 1},  {38, 1}};
// Indexed by the current attempt number, starting from 0: a first failure waits 5, attempts 1 to 3
// wait 60, and attempts 4 to 9 wait 180.
const u8 a_spc_RepeatCallPattern[10] = {5, 60, 60, 60, 180, 180, 180, 180, 180, 180};

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// The body of an APPI request into a zeroed record (a short request leaves zeros).
template <class T>
T Req(const t_MsgHeader* m) {
  T r{};
  const u16 n = upv_BodyLen(m);
  // The smaller of the two sizes is copied, so a body longer than T loses its tail and a short one
  // is not read past its end.
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  return r;
}

void Error(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// Turns a slot number into its record and gives null for a free slot and for SPC_NONE, which lies
// outside the array. Handlers can therefore pass a lookup's result straight in and test the
// pointer once.
t_spc_Call* Call(u8 vp_Slot) { return vp_Slot < SPC_NB_CALLS ? p_spc_Call[vp_Slot] : nullptr; }

// For processes that take the plain kernel header, such as call control, audio and the environment
// process. Applications go through spc0_SendAppi with its longer header. When no memory is left
// the message is dropped without a sign to the caller.
void SendKernel(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(spc0_Self(), Rtk_Identity(0, vp_To), vp_Op, m);
}

// ---- Digits -----------------------------------------------------------------------------------
// Three BCD octets (0xF filler) to digits; empty for an unused row.
void BcdRowToDigits(const u8* pp_Row, char* pp_Out, u8 vp_Size) {
  // Digits are taken low half first until a half-octet above 9 or a full buffer: 0x11, 0xF2, 0xFF
  // gives "112". A full row holds six digits, so the buffer needs seven characters to take them
  // all.
  u8 n = 0;
  for (u8 i = 0; i < 3; ++i)
    for (u8 h = 0; h < 2; ++h) {
      const u8 d = h == 0 ? (pp_Row[i] & 0x0F) : (pp_Row[i] >> 4);
      // Testing n + 1 rather than n keeps one place for the terminating zero.
      if (d > 9 || n + 1 >= vp_Size) {
        pp_Out[n] = 0;
        return;
      }
      pp_Out[n++] = static_cast<char>('0' + d);
    }
  pp_Out[n] = 0;
}

bool Equals(const char* pp_A, const char* pp_B) { return std::strcmp(pp_A, pp_B) == 0; }

// The digit string of a number record, always ended.
void DigitsOf(const t_upv_PhoneNumber& vp_Number, char* pp_Out) {
  // The record's field may be filled to its last character without a terminator, hence the output
  // must have UPV_PHONE_NUMBER_SIZE + 1 characters.
  std::memcpy(pp_Out, vp_Number.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
  pp_Out[UPV_PHONE_NUMBER_SIZE] = 0;
}

// ---- Process data ----------------------------------------------------------------------------
void ClearKeptSetup() {
  // Forgets the kept request and the slot it belonged to, but leaves the call record alone. A
  // caller that still needs the slot must have copied v_spc_CallInstance before, and must kill the
  // slot itself if the call is to end.
  if (p_spc_MoCallSetupParamSave != nullptr) {
    RtkReleaseMemory(p_spc_MoCallSetupParamSave);
    p_spc_MoCallSetupParamSave = nullptr;
  }
  v_spc_CallInstance = SPC_NONE;
}

void InitInstance(t_spc_Call* c) {
  std::memset(c, 0, sizeof *c);
  c->s_SetupOwner.v_ProcessName = 255;
  // Zero cannot stand for a missing transaction, so SPC_NONE does. The switch-off and the release
  // code test for it to recognise calls that call control has not yet given a transaction.
  c->v_Ti = SPC_NONE;
  // A call counts as speech until its bearer capabilities show otherwise, so a set-up without
  // bearers gets the audio path.
  c->v_SpeechCall = true;
}

// The status octet of one call.
u8 StatusOf(const t_spc_Call& c) {
  u8 s = 0;
  if (c.v_CallState == SPC_ST_USER_ALERT || c.v_CallState == SPC_ST_ANSWERED) {
    s = 1;
  } else if (c.v_CallState == SPC_ST_ACTIVE) {
    if (c.v_HoldState == 0) s = 2;
    if (c.v_HoldState == 2) s = 4;
    // Membership of a multiparty hides a pending hold or retrieve: a member with hold state 1
    // reports 8 and not 16.
    if (c.v_MptyState >= 2)
      s = static_cast<u8>(s | 8);
    else if (c.v_HoldState == 1 || c.v_HoldState == 3)
      s = static_cast<u8>(s | 16);
  } else if (c.v_CallState >= SPC_ST_RELEASE_REQ) {
    // Relies on the order of the states: those from SPC_ST_RELEASE_REQ upwards are the ones in
    // which a release is under way, whatever its reason.
    s = 16;
  }
  if (c.v_LineId) s = static_cast<u8>(s | 0x80);
  return s;
}

// ---- Start-up ---------------------------------------------------------------------------------
t_MsgHeader* s_spc_InitRequest = nullptr;  // the start-init being served (kept until answered)

// The request must be copied because its answer goes out after one or two card reads, in later
// messages. A request still kept from before is released and replaced, so at most one start-init
// waits for its answer.
void KeepInitRequest(const t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spc_SaveProcessInfo);
  if (s_spc_InitRequest != nullptr) RtkReleaseMemory(s_spc_InitRequest);
  s_spc_InitRequest = static_cast<t_MsgHeader*>(RtkGetMemory(m->v_Length));
  if (s_spc_InitRequest != nullptr) std::memcpy(s_spc_InitRequest, m, m->v_Length);
  v_spc_EndOfInitAck = upv_BodyLen(m) >= 2 ? upv_Body(m)[1] : 0;
}

// The answer to the kept start-init: CNF (only when asked, accessi decides) or ERR.
void spc1_98EndOfInitResponse(bool vp_Ok, u8 vp_Cause) {
  // With nothing kept there is nothing to answer. As the pointer is cleared at the end, a second
  // call for the same start-init sends no second answer.
  if (s_spc_InitRequest == nullptr) return;
  if (vp_Ok)
    acc3_130EndOfSpvInit(PROCESS_SPC, s_spc_InitRequest);
  else
    acc3_131IncorrectInitPhase(PROCESS_SPC, s_spc_InitRequest, SPC_SELECT_SIM, vp_Cause);
  // The copy is freed here after either answer, so the access functions are lent it for the
  // duration of the call.
  RtkReleaseMemory(s_spc_InitRequest);
  s_spc_InitRequest = nullptr;
}

// The four access conditions stand in the order ACM read, ACM write, maximum read, maximum write.
// They stay 0 until v_CallServicesInit is set, so an application asking during the start-up sees
// no access yet.
void SendServices(u8 vp_To, u8 vp_Inst, t_OperationType vp_Op) {
  t_spc_AppiServicesCnf s = {};
  s.v_ServiceBloc = 2;
  // Two things must agree: the service is activated with value 2, and the last start-up reading
  // found the card's meters usable.
  s.v_AocAvailableInSim = upv1_GetActivation(UPV_SVC_AOC) == 2 && s_spc_Indicators.v_AocAvailableInSim ? 1 : 0;
  if (s_spc_Indicators.v_CallServicesInit) {
    const auto allowed = [](u8 v) { return (v & 0x0F) == 2; };
    s.a_AccConditions[0] = upv1_13TestAllAccessFiles(UPV_EF_ACM);
    // A file the card allows to be read but whose reading failed is reported as 1, since an
    // allowed condition would promise a meter that is not known.
    if (allowed(s.a_AccConditions[0]) && s_spc_Indicators.v_SimReadAcmErrorStatus) s.a_AccConditions[0] = 1;
    s.a_AccConditions[1] = upv1_13TestAllAccessFiles(UPV_EF_ACM | UPV_FOR_WRITING);
    s.a_AccConditions[2] = upv1_13TestAllAccessFiles(UPV_EF_ACMMAX);
    if (allowed(s.a_AccConditions[2]) && s_spc_Indicators.v_SimReadAcmMaxErrorStatus) s.a_AccConditions[2] = 1;
    s.a_AccConditions[3] = upv1_13TestAllAccessFiles(UPV_EF_ACMMAX | UPV_FOR_WRITING);
  }
  spc0_SendAppi(vp_To, vp_Inst, vp_Op, &s, sizeof s);
}

// v_CallServicesInit has to be set before the report, or the access conditions would go out as 0.
// The read-error flags are cleared after it, and the start-init is answered last, when the
// applications have been told and the listen request is sent.
void spc1_90EndOfAocInit(bool vp_Ok, u8 vp_Cause) {
  s_spc_Indicators.v_CallServicesInit = true;
  SendServices(PROCESS_MMI, 0, APPI_CALL_SERVICES_IND);
  s_spc_Indicators.v_SimReadAcmErrorStatus = s_spc_Indicators.v_SimReadAcmMaxErrorStatus = false;
  spc1_09SendCallListenReq();
  spc1_98EndOfInitResponse(vp_Ok, vp_Cause);
}

// Rows 1 to 5 are blanked before the read is tried, so codes of an earlier card do not survive a
// refused or failed read. If the card does not allow the file, the start-init succeeds at once
// with 112 in row 0 and the process goes to idle.
t_RtkState spc1_70StartInitEccReq(t_RtkObject* o) {
  KeepInitRequest(o);
  for (u8 r = 1; r < 6; ++r) std::memset(a_spc_EmergencyNumber[r], 0xFF, 3);
  v_spc_SimElement = UPV_EF_ECC;
  if (upv1_15SimAllowedBinaryReadReq(PROCESS_SPC, UPV_EF_ECC)) return a_spc_WaitEndOfEccInit;
  spc1_98EndOfInitResponse(true, 0);
  return a_spc_Idle;
}

// Begins a chain of two reads, ACM record 1 and then the maximum, both served in
// a_spc_WaitEndOfAocInit. Clearing v_CallServicesInit makes ordinary outgoing calls fail as busy
// until the chain ends, while emergency calls skip that test.
t_RtkState spc1_71StartInitAocReq(t_RtkObject* o) {
  KeepInitRequest(o);
  v_spc_SimElement = UPV_EF_ACM;
  s_spc_Indicators.v_CallServicesInit = false;
  s_spc_Indicators.v_SimReadAcmErrorStatus = s_spc_Indicators.v_SimReadAcmMaxErrorStatus = false;
  if (upv1_17SimAllowedRecordReadReq(PROCESS_SPC, UPV_EF_ACM, 1)) return a_spc_WaitEndOfAocInit;
  // Without an allowed ACM read the meters stay unknown, but the service is marked unavailable as
  // well. The set-up checks then skip the meters, and calls are not refused for want of them.
  v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN;
  s_spc_Indicators.v_AocAvailableInSim = false;
  spc1_90EndOfAocInit(true, 0);
  return a_spc_Idle;
}

// The data of a SIM read confirmation (record: index, record, length; binary: index,
// length u16), bounded by what the answer carries.
const u8* ReadData(const t_MsgHeader* m, bool vp_Record, u16* pp_Len) {
  // The SIM access process and the memory manager answer with the kernel header.
  *pp_Len = 0;
  // The length is worked out from the message and not from the claim inside it. Fewer than three
  // octets cannot hold the prefix and give null with a length of 0.
  const u16 n = m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
  if (n < 3) return nullptr;
  const u8* b = reinterpret_cast<const u8*>(m) + k_Header;
  // A binary answer has a 16-bit length, high octet first: 0x00, 0x0F is 15. A record answer has a
  // single length octet in the third place.
  u16 len = vp_Record ? b[2] : static_cast<u16>((b[1] << 8) | b[2]);
  // A claimed length beyond the message is cut to what is there: a claim of 20 with 15 octets
  // after the prefix gives 15.
  if (len > n - 3) len = static_cast<u16>(n - 3);
  *pp_Len = len;
  return b + 3;
}
// Three octets, high one first: 00 01 F4 is 500. Shorter data gives SPC_UNKNOWN, and since
// ReadData pairs a null pointer with a length of 0, null is not read.
u32 Meter(const u8* p, u16 n) { return n >= 3 ? static_cast<u32>(p[0] << 16 | p[1] << 8 | p[2]) : SPC_UNKNOWN; }

// Collects the card's codes into the rows after 112 without gaps, as blank and duplicate entries
// do not advance the row. At most five entries are taken from row 1 on, so row 5 is the last one
// written.
t_RtkState spc1_86SimReadCnfForEcc(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), false, &n);
  u8 row = 1;
  // An entry counts only when its three octets are all there: 14 octets give four entries, because
  // the fifth would need 15.
  for (u16 e = 0; e < 5 && (e + 1u) * 3 <= n; ++e) {
    const u8* entry = d + e * 3;
    if (entry[0] == 0x11 && entry[1] == 0xF2) continue;  // 112 is row 0 already
    if (entry[0] == 0xFF) continue;
    std::memcpy(a_spc_EmergencyNumber[row++], entry, 3);
  }
  spc1_98EndOfInitResponse(true, 0);
  return a_spc_Idle;
}

// Stores the first meter and asks for the second. Returning null keeps the process in the same
// wait state, where the binary confirmation is handled by spc1_82SimReadCnfForAcmMax.
t_RtkState spc1_81SimReadCnfForAcm(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), true, &n);
  v_spc_SimAcm = Meter(d, n);
  // Changed before the request, so that a failure of the second read is charged to the maximum and
  // leaves the ACM just stored untouched.
  v_spc_SimElement = UPV_EF_ACMMAX;
  if (upv1_15SimAllowedBinaryReadReq(PROCESS_SPC, UPV_EF_ACMMAX)) return nullptr;
  v_spc_SimAcmMax = SPC_UNKNOWN;
  // An ACM without a readable maximum is not enough to apply the limit, so the service counts as
  // unavailable and the start-up still ends successfully.
  s_spc_Indicators.v_AocAvailableInSim = false;
  spc1_90EndOfAocInit(true, 0);
  return a_spc_Idle;
}

t_RtkState spc1_82SimReadCnfForAcmMax(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), false, &n);
  v_spc_SimAcmMax = Meter(d, n);
  // The service becomes available even if the answer was too short for a meter. The maximum is
  // then SPC_UNKNOWN and ordinary outgoing calls are refused for an unknown meter.
  s_spc_Indicators.v_AocAvailableInSim = true;
  spc1_90EndOfAocInit(true, 0);
  return a_spc_Idle;
}

u8 SimCause(const t_MsgHeader* m) {
  t_sap_MobiErr e = {};
  // The decoder expects a complete error message, so a shorter one is copied into a zeroed record
  // instead of being read in place.
  std::memcpy(&e, m, m->v_Length < sizeof e ? m->v_Length : sizeof e);
  return upv0_90DecodeSimErrorCause(&e);
}

// Ends whichever start-up read failed. A failed ECC read just answers the access process, as the
// calls do not depend on it. A failed meter read also releases the calls being charged, reports
// the services and starts listening for calls, so that the supervisor still works without the
// meters.
t_RtkState spc1_87SimReadError(t_RtkObject* o) {
  const u8 cause = SimCause(Msg(o));
  if (v_spc_SimElement == UPV_EF_ECC) {
    spc1_98EndOfInitResponse(false, cause);  // also tells the access process
    return a_spc_Idle;
  }
  if (v_spc_SimElement == UPV_EF_ACM) {
    // The maximum is read after the ACM, so when the ACM fails the maximum has not been read
    // either and both are marked.
    s_spc_Indicators.v_SimReadAcmErrorStatus = s_spc_Indicators.v_SimReadAcmMaxErrorStatus = true;
    v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN;
  } else {
    s_spc_Indicators.v_SimReadAcmMaxErrorStatus = true;
    v_spc_SimAcmMax = SPC_UNKNOWN;
  }
  // Available with unknown meters is deliberate in its effect: the set-up checks then refuse
  // ordinary calls with SPC_CAUSE_ACM_UNKNOWN instead of letting them run uncounted.
  s_spc_Indicators.v_AocAvailableInSim = true;
  // Kept before the calls are released, because spc1_60CallDisconnect reports this cause later,
  // when call control has ended each of them.
  v_spc_SimErrorCause = cause;
  spc3_35DisconnectCalls(SPC_ST_REL_SIM_ERROR);
  s_spc_Indicators.v_CallServicesInit = true;
  SendServices(PROCESS_MMI, 0, APPI_CALL_SERVICES_IND);
  spc1_09SendCallListenReq();
  spc1_98EndOfInitResponse(false, cause);
  return a_spc_Idle;
}

// ---- Services and status ----------------------------------------------------------------------
t_RtkState spc2_70AppiCallServicesReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spc_TransmitProcessInfo);
  SendServices(s_spc_TransmitProcessInfo.v_ProcessName, s_spc_TransmitProcessInfo.v_ProcessInst,
               APPI_CALL_SERVICES_CNF);
  return nullptr;
}
t_RtkState spc1_75NewStatusInd(t_RtkObject*) {
  SendServices(PROCESS_MMI, 0, APPI_CALL_SERVICES_IND);
  return nullptr;
}
t_RtkState spc2_55AppiCallStatusReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spc_TransmitProcessInfo);
  t_spc_AppiStatusCnf s = {};
  spc2_93SetCallIdListStatus(s.a_CallIdListStatus);
  spc0_Reply(&s_spc_TransmitProcessInfo, APPI_CALL_STATUS_CNF, &s, sizeof s);
  return nullptr;
}
t_RtkState SimCardInInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // An indication without a body leaves the card type known so far. The type matters to the
  // emergency check, which accepts more numbers when there is no card.
  if (upv_BodyLen(m) >= 1) v_spc_SimCardType = upv_Body(m)[0];
  return nullptr;
}

// ---- Switch-off -------------------------------------------------------------------------------
void spc3_60SetFlagAccDisconnectCause() {
  // Called after each release and at the end of the switch-off handling, it answers the access
  // process once the last call concerned is gone. With the card out, emergency calls are passed
  // over and do not delay the answer; at switch-off any occupied slot does.
  if (v_spc_AccDisconnectCause == 0) return;
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    const t_spc_Call* c = p_spc_Call[s];
    if (c == nullptr) continue;
    if (v_spc_AccDisconnectCause == SPC_ST_REL_CARD_OUT && c->v_EmergencyCall) continue;
    return;
  }
  // Cleared before the answer is sent, so that calls ending later do not produce another.
  v_spc_AccDisconnectCause = 0;
  upv_SendSpv(PROCESS_SPC, PROCESS_ACC, SPV_CALL_DISCONNECT_RSP, nullptr, 0);
}

// Starts the release and usually leaves its end to later messages: call control's confirmations
// come back through spc1_60CallDisconnect, which tries the answer again. With no call to end, the
// answer goes out at once from the last line.
t_RtkState spc1_50CallSwitchOffInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // Units counted but not yet written to the card are flushed while the calls still exist.
  spc1_99FlushAcmIncrement(true);
  // A first octet below 255 ends every call, and 255 or an empty body means the card is gone,
  // which spares emergency calls.
  const bool all = upv_BodyLen(m) >= 1 && upv_Body(m)[0] < 255;
  v_spc_AccDisconnectCause = all ? SPC_ST_REL_SWITCH_OFF : SPC_ST_REL_CARD_OUT;
  spc3_35DisconnectCalls(v_spc_AccDisconnectCause);
  // Calls still in their restriction check have no call-control instance: they end here
  // (the check's answer then finds no set-up and is dropped).
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    t_spc_Call* c = p_spc_Call[s];
    if (c == nullptr || (c->v_CallState != SPC_ST_REL_SWITCH_OFF && c->v_CallState != SPC_ST_REL_CARD_OUT)) continue;
    // A call with a transaction is waiting for call control and must keep its slot. Set-ups
    // already sent without a transaction were put in SPC_ST_CANCELLED by spc3_35DisconnectCalls
    // and did not pass the state test above.
    if (c->v_Ti != SPC_NONE) continue;
    t_spc_AppiMoSetupErr e = {};
    e.v_CauseSelect = SPC_SELECT_SPV, e.v_Cause = SPC_CAUSE_SWITCH_OFF;
    spc0_Reply(&c->s_TransmitProcessInfo, APPI_CALL_MO_SETUP_ERR, &e, sizeof e);
    // The kept request goes before the slot, or v_spc_CallInstance would go on naming a slot that
    // is free or taken by another call.
    if (s == v_spc_CallInstance) ClearKeptSetup();
    spc3_49KillInstance(s);
  }
  spc3_60SetFlagAccDisconnectCause();
  return nullptr;
}

// ---- Outgoing calls ---------------------------------------------------------------------------
void SendMoSetupErr(const t_upv_RcvObject* pp_To, u8 vp_Select, u8 vp_Cause, u8 vp_CallId, u8 vp_CallType) {
  t_spc_AppiMoSetupErr e = {};
  e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause, e.v_CallId = vp_CallId, e.v_CallType = vp_CallType;
  spc0_Reply(pp_To, APPI_CALL_MO_SETUP_ERR, &e, sizeof e);
}

// The repeat rules for an outgoing call released with this cause.
u8 spc3_10GetMaxNumOfRepeatAttempts(u8 vp_Select, u8 vp_Cause) {
  // Causes from other sources than call control find no row and allow no repeat. In the table,
  // cause 17 allows ten attempts and cause 1 allows one.
  u8 found = 0;
  if (vp_Select == SPC_SELECT_CC)
    for (const auto& row : a_spc_RepeatCallAttempt)
      if (row[0] == vp_Cause) found = row[1];
  // Attempt 0 is the user's own call and opens a new series, so its cause alone sets the limit.
  if (v_spc_CurrentCallAttempt == 0) {
    v_spc_MaxRepeatAttempts = found;
    return found;
  }
  // An attempt beyond the tenth allows none either.
  if (v_spc_MaxRepeatAttempts == 1 || v_spc_CurrentCallAttempt >= 10 || v_spc_MaxRepeatAttempts == 0) return 0;
  // A later failure can shorten the series but not lengthen it. With a limit of 10, cause 1 at
  // attempt 3 returns 1 and lowers the limit to 1, so the next failure returns 0. A cause outside
  // the table ends the series at once.
  if (found < v_spc_MaxRepeatAttempts) v_spc_MaxRepeatAttempts = found == 0 ? 0 : 1;
  return found;
}
// A series of ten takes its wait from the pattern, so attempt 3 waits 60 and attempt 4 waits 180.
// A single repeat waits 5. The bound on the attempt number keeps the index inside the ten entries.
u8 spc3_11GetRepeatAttemptWaitTime(u8 vp_Attempts) {
  if (vp_Attempts == 10) return v_spc_CurrentCallAttempt < 10 ? a_spc_RepeatCallPattern[v_spc_CurrentCallAttempt] : 0;
  if (vp_Attempts == 1) return 5;
  return 0;
}

// The number of octets of a closed user group index: 127 fits in one and 128 needs two.
u16 CugLen(u16 vp_Index) { return vp_Index < 128 ? 1 : 2; }

// A bearer-capability (or compatibility) list as its CAPI parameter: count, then one
// {length, contents}, or the repeat indicator and two of them.
u16 SetList(u8 vp_Repeat, u8 vp_Len1, const u8* pp_C1, u8 vp_Len2, const u8* pp_C2, u8 vp_Max, u8* pp_Out) {
  // An empty first element means no parameter, even if a second is given. One element of 4 octets
  // becomes {1, 4, contents}, 6 octets; two of 3 and 2 octets become {2, repeat, 3, contents, 2,
  // contents}, 9 octets. The output must have room for 2 + 2 * (1 + vp_Max).
  if (vp_Len1 == 0) return 0;
  if (vp_Len1 > vp_Max) vp_Len1 = vp_Max;
  if (vp_Len2 > vp_Max) vp_Len2 = vp_Max;
  u16 n = 0;
  if (vp_Len2 == 0) {
    pp_Out[n++] = 1;
    pp_Out[n++] = vp_Len1;
    std::memcpy(pp_Out + n, pp_C1, vp_Len1);
    return static_cast<u16>(n + vp_Len1);
  }
  pp_Out[n++] = 2;
  pp_Out[n++] = vp_Repeat;
  pp_Out[n++] = vp_Len1;
  std::memcpy(pp_Out + n, pp_C1, vp_Len1);
  n = static_cast<u16>(n + vp_Len1);
  pp_Out[n++] = vp_Len2;
  std::memcpy(pp_Out + n, pp_C2, vp_Len2);
  return static_cast<u16>(n + vp_Len2);
}

// Sends the kept request for the slot and settles the call's kind on the way: type 1 makes it a
// data call, which gets no audio path, and type 2 puts it on the second line. The flags are needed
// later for the status list and the audio.
void spc1_01SendCallSetupReq(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  const t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  if (c == nullptr || r == nullptr) return;
  const u8 type = spc3_04GetLineAndBcListType(&r->s_BcList, r->v_ALSLineId);
  if (type == 1) c->v_SpeechCall = false;
  if (type == 2) c->v_LineId = true;
  u8 buf[k_Header + 160];
  const u16 len = spc1_01BuildCallSetupReq(r, type, buf, sizeof buf);
  // The builder returns 0 when the message does not fit, and a bare header carries no parameters.
  // Neither is sent.
  if (len <= k_Header) return;
  // The builder writes a header in front, but SendKernel makes its own, so just the part behind it
  // is handed over.
  SendKernel(PROCESS_CMR, CAPI_CALL_SETUP_REQ, buf + k_Header, static_cast<u16>(len - k_Header));
}

// The restriction-check request of an outgoing call: type 0 (call), the command, the number
// with "P" and the DTMF digits, then the bearer capabilities.
constexpr u8 k_RestrictionData = 168;
// SIM control's decision in a restriction error (GSM 11.14 9): cause select 71, cause 12
// allowed with modifications.
constexpr u8 k_CauseSelectSim = 71, k_SimModified = 12;
void SendCheckRestriction(const t_spc_AppiMoSetupReq& r, u8 vp_From) {
  // The message has a fixed size: octet 0 is the type, octet 1 the command, octets 2 and 3 stay 0,
  // and the data start at octet 4. The zeroed buffer fills whatever the number and bearers leave
  // unused.
  u8 b[4 + k_RestrictionData] = {};
  b[0] = 0;
  // The toolkit's own calls are not checked against fixed dialling; no one else's.
  b[1] = static_cast<u8>((r.v_RestrictionCmd & ~ACC_RESTRICTION_TOOLKIT) |
                         (vp_From == PROCESS_STK ? ACC_RESTRICTION_TOOLKIT : 0));
  t_upv_PhoneNumberAndDtmf nd = {};
  nd.v_TonNpi = r.s_CalledNumber.v_TonNpi;
  nd.v_Config = r.s_CalledNumber.v_Config;
  char digits[UPV_PHONE_NUMBER_SIZE + 1];
  DigitsOf(r.s_CalledNumber, digits);
  std::size_t n = std::strlen(digits);
  // One character is given up so that the zeroed record still ends the string.
  if (n > sizeof nd.a_PhoneNumAndDtmf - 1) n = sizeof nd.a_PhoneNumAndDtmf - 1;
  std::memcpy(nd.a_PhoneNumAndDtmf, digits, n);
  char dtmf[SPC_DTMF_SIZE + 1] = {};
  std::memcpy(dtmf, r.a_DtmfBuffer, SPC_DTMF_SIZE);
  // Number "123" with DTMF digits "45" is checked as "123P45". Digits that come with a toolkit
  // call are left out of the check, and digits that do not fit are cut.
  if (dtmf[0] != 0 && vp_From != PROCESS_STK && n + 1 < sizeof nd.a_PhoneNumAndDtmf) {
    nd.a_PhoneNumAndDtmf[n++] = 'P';
    for (std::size_t i = 0; dtmf[i] != 0 && n + 1 < sizeof nd.a_PhoneNumAndDtmf; ++i)
      nd.a_PhoneNumAndDtmf[n++] = dtmf[i];
  }
  // The bearers follow the number record directly. spc1_20CheckRestrictionCnf reads the answer at
  // the same offsets, so the two places must change together.
  std::memcpy(b + 4, &nd, sizeof nd);
  std::memcpy(b + 4 + sizeof nd, &r.s_BcList, sizeof r.s_BcList);
  upv_SendSpv(PROCESS_SPC, PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ, b, sizeof b);
}

// Tells the environment process and the user interface when the first communication begins, not
// for further calls. A second occupied slot is tolerated while an outgoing set-up is still kept.
// The caller's own slot must exist already, as it is counted.
void spc1_101CommunicationStarted() {
  if (spc3_55NumberOfCallConnected() != 0) return;
  const u8 used = spc3_48NumberOfInstanceCreated();
  if (!(used == 1 || (used == 2 && v_spc_CallInstance != SPC_NONE))) return;
  const u8 source = 0;
  SendKernel(PROCESS_ENV, MOBI_ENV_COM_START_REQ, &source, 1);
  spc0_SendAppi(PROCESS_MMI, 0, APPI_CALL_COM_START_IND, nullptr, 0);
}
// The counterpart of spc1_101CommunicationStarted. It has to run before the slot is killed: the
// ending call is still counted, so a count of 1 means that it is the last one.
void spc1_102CommunicationEnded(u8 vp_Select, u8 vp_Cause) {
  const u8 used = spc3_48NumberOfInstanceCreated();
  if (!(used == 1 || (used == 2 && v_spc_CallInstance != SPC_NONE))) return;
  SendKernel(PROCESS_ENV, MOBI_ENV_COM_END_REQ, nullptr, 0);
  const u8 b[2] = {vp_Select, vp_Cause};
  spc0_SendAppi(PROCESS_MMI, 0, APPI_CALL_COM_END_IND, b, sizeof b);
}

// Takes the slot first and then runs the checks, so each refusal has to give the slot back. An
// accepted ordinary call goes to the access process for its restriction check, whereas an
// emergency call goes straight to call control. The outcome comes later through
// spc1_20CheckRestrictionCnf, spc1_21CheckRestrictionErr or spc1_25CallSetupCnf.
t_RtkState spc2_20AppiCallMoSetupReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spc_TransmitProcessInfo);
  const auto r = Req<t_spc_AppiMoSetupReq>(m);
  const t_upv_RcvObject from = s_spc_TransmitProcessInfo;
  char digits[UPV_PHONE_NUMBER_SIZE + 1];
  DigitsOf(r.s_CalledNumber, digits);
  // The new record has state 0, below SPC_ST_RESTRICTION, and so does not count as a set-up in
  // progress in the test further down.
  const u8 slot = spc3_43CreateInstance();
  const bool emergency = spc3_09CheckEmergencyNumber(from.v_ProcessName, digits, r.v_RestrictionCmd);
  u8 cause = 0;
  if (slot == SPC_NONE) {
    Error(k_ErrNoSlotMo);
    cause = SPC_CAUSE_NO_SLOT;
  } else if (std::strlen(digits) < 2 && digits[0] != '0') {
    // An empty string and a single digit are refused, with one exception: "0" alone may be
    // dialled.
    cause = SPC_CAUSE_STATE;
  } else if (spc3_46CallSetupInProgress()) {
    // This stands before the emergency branch and so holds for emergency numbers too. Since the
    // test covers incoming calls up to their answer, a call being offered also blocks an outgoing
    // one.
    cause = SPC_CAUSE_BUSY;
  } else if (!emergency) {
    // The meters are looked at only when the service is available. With a maximum of 500 an ACM of
    // 500 is refused and 499 passes; with a maximum of 0 every known ACM passes.
    const bool aoc = s_spc_Indicators.v_AocAvailableInSim;
    if (!s_spc_Indicators.v_CallServicesInit)
      cause = SPC_CAUSE_BUSY;
    else if (aoc && (v_spc_SimAcm == SPC_UNKNOWN || v_spc_SimAcmMax == SPC_UNKNOWN))
      cause = SPC_CAUSE_ACM_UNKNOWN;
    else if (aoc && v_spc_SimAcmMax != 0 && v_spc_SimAcm >= v_spc_SimAcmMax)
      cause = SPC_CAUSE_ACM_MAX;
    else if (r.v_CugIndex >= 0x8000 && r.v_CugIndex != 0xFFFF) {
      Error(k_ErrCug);  // no such closed user group index: refused
      cause = SPC_CAUSE_STATE;
    }
  }
  if (cause != 0) {
    SendMoSetupErr(&from, SPC_SELECT_SPV, cause, 0, r.v_CallType);
    if (slot != SPC_NONE) spc3_49KillInstance(slot);
    return nullptr;
  }
  t_spc_Call* c = p_spc_Call[slot];
  // From here the request lives in this copy, since the local one ends with the handler and the
  // answers arrive in later messages.
  p_spc_MoCallSetupParamSave = static_cast<t_spc_AppiMoSetupReq*>(RtkGetMemory(sizeof r));
  if (p_spc_MoCallSetupParamSave == nullptr) {
    spc3_49KillInstance(slot);
    return nullptr;
  }
  std::memcpy(p_spc_MoCallSetupParamSave, &r, sizeof r);
  v_spc_CallInstance = slot;
  v_spc_CurrentCallAttempt = r.v_RepeatCallAttemptNumber;
  // Two addresses are kept from the start: s_TransmitProcessInfo gets the answer to the current
  // request, and s_SetupOwner gets the cancellation's confirmation. Both are the caller now, and a
  // cancelling process later replaces the second alone.
  c->s_TransmitProcessInfo = from;
  c->s_SetupOwner = from;
  if (!emergency) {
    c->v_EmergencyCall = false;
    SendCheckRestriction(r, from.v_ProcessName);
    c->v_CallState = SPC_ST_RESTRICTION;
    spc0_UpdateStatusList();
    return nullptr;
  }
  // An emergency call needs a non-zero registration state but no restriction check. Its message
  // carries no parameters, so neither the number nor the bearers of the request are sent.
  if (v_acc_RegistrationState != 0) {
    c->v_EmergencyCall = true;
    SendKernel(PROCESS_CMR, CAPI_CALL_SETUP_EMERGENCY_REQ, nullptr, 0);
    c->v_CallState = SPC_ST_SETUP_SENT;
    spc0_UpdateStatusList();
    return nullptr;
  }
  // Here the error goes to the user interface, whichever process asked for the call.
  const t_upv_RcvObject ui = {0, PROCESS_MMI, 0, 0, nullptr};
  SendMoSetupErr(&ui, SPC_SELECT_SPV, SPC_CAUSE_NO_NETWORK, 0, r.v_CallType);
  ClearKeptSetup();
  spc3_49KillInstance(slot);
  return nullptr;
}

// Finishes a cancellation once no answer is due any more. The confirmation goes to s_SetupOwner,
// which the disconnect request changed to the process that cancelled. The request is cleared and
// the slot killed here, so the caller must not repeat either.
void spc1_100AbortOfMoSetup(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  t_spc_AppiCallDisconnectCnf d = {};
  spc2_93SetCallIdListStatus(d.a_CallIdListStatus);
  spc0_Reply(&c->s_SetupOwner, APPI_CALL_DISCONNECT_CNF, &d, sizeof d);
  ClearKeptSetup();
  spc3_49KillInstance(vp_Slot);
}

// The check passed, so the set-up goes on to call control, unless it was cancelled meanwhile and
// is ended instead. An answer that finds no kept set-up, or a call in another state, is dropped;
// this happens after a switch-off has ended the call.
t_RtkState spc1_20CheckRestrictionCnf(t_RtkObject* o) {
  t_spc_Call* c = Call(v_spc_CallInstance);
  if (c == nullptr || p_spc_MoCallSetupParamSave == nullptr) return nullptr;
  if (c->v_CallState == SPC_ST_CANCELLED) {
    spc1_100AbortOfMoSetup(v_spc_CallInstance);
    return nullptr;
  }
  if (c->v_CallState != SPC_ST_RESTRICTION) return nullptr;
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  t_upv_PhoneNumberAndDtmf nd = {};
  // The kept bearers stay in force when the answer is long enough for the number but not for a
  // bearer list.
  t_upv_BcList bc = p_spc_MoCallSetupParamSave->s_BcList;
  // The access process may return a changed number, so its version replaces the kept one. A
  // shorter answer leaves the request as it was.
  if (n >= 4 + sizeof nd) {
    std::memcpy(&nd, b + 4, sizeof nd);
    nd.a_PhoneNumAndDtmf[sizeof nd.a_PhoneNumAndDtmf - 1] = 0;
    if (n >= 4 + sizeof nd + sizeof bc) std::memcpy(&bc, b + 4 + sizeof nd, sizeof bc);
    u8 clir = 0;
    char dtmf[UPV_DTMF_SIZE + 1] = {};
    t_upv_PhoneNumber number = {};
    // Takes the combined string apart again into number and DTMF digits, the reverse of the
    // joining with 'P' in SendCheckRestriction.
    upv0_63PhoneNumAndDtmfStringToDecodedFormat(&nd, &clir, &number, dtmf);
    p_spc_MoCallSetupParamSave->s_CalledNumber = number;
    // The buffer is cleared first and at most SPC_DTMF_SIZE - 1 characters are copied, which
    // leaves a terminating zero.
    std::memset(p_spc_MoCallSetupParamSave->a_DtmfBuffer, 0, SPC_DTMF_SIZE);
    std::memcpy(p_spc_MoCallSetupParamSave->a_DtmfBuffer, dtmf,
                std::strlen(dtmf) < SPC_DTMF_SIZE - 1 ? std::strlen(dtmf) : SPC_DTMF_SIZE - 1);
    p_spc_MoCallSetupParamSave->s_BcList = bc;
  }
  spc1_01SendCallSetupReq(v_spc_CallInstance);
  // The status list needs no update here: both states give the same SPC_PRESENT_MO_SETUP bit, and
  // the call has no id under which it could be listed.
  c->v_CallState = SPC_ST_SETUP_SENT;
  return nullptr;
}

// The check failed, so the requester gets the cause with the call's data and the set-up ends. If
// it had been cancelled as well, two answers go out: this error to the requester and the
// disconnect confirmation to the process that cancelled.
t_RtkState spc1_21CheckRestrictionErr(t_RtkObject* o) {
  const u8 slot = v_spc_CallInstance;
  t_spc_Call* c = Call(slot);
  if (c == nullptr || p_spc_MoCallSetupParamSave == nullptr) return nullptr;
  if (c->v_CallState != SPC_ST_RESTRICTION && c->v_CallState != SPC_ST_CANCELLED) return nullptr;
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  t_spc_AppiMoSetupErr e = {};
  e.v_CauseSelect = n >= 1 ? b[0] : SPC_SELECT_SPV;
  e.v_Cause = n >= 2 ? b[1] : 0;
  e.v_CallId = c->v_CallId;
  e.v_CallType = p_spc_MoCallSetupParamSave->v_CallType;
  e.v_RestrictionType = n >= 3 ? b[2] : 0;
  // The call as it was requested is the default content. It is overwritten below only when the
  // answer carries the card's changed version in full length.
  e.u_RestrictionData.s_CalledNumber = p_spc_MoCallSetupParamSave->s_CalledNumber;
  e.u_RestrictionData.v_ClirSelect = p_spc_MoCallSetupParamSave->v_ClirSelect;
  std::memcpy(e.u_RestrictionData.a_DtmfBuffer, p_spc_MoCallSetupParamSave->a_DtmfBuffer, SPC_DTMF_SIZE);
  e.u_RestrictionData.s_BcList = p_spc_MoCallSetupParamSave->s_BcList;
  // A call the SIM changed (GSM 11.14 9.1): its number, DTMF digits and bearers.
  if (e.v_CauseSelect == k_CauseSelectSim && e.v_Cause == k_SimModified && e.v_RestrictionType == 0 &&
      n >= 3u + sizeof(t_upv_PhoneNumberAndDtmf) + sizeof(t_upv_BcList)) {
    t_upv_PhoneNumberAndDtmf nd;
    std::memcpy(&nd, b + 3, sizeof nd);
    nd.a_PhoneNumAndDtmf[sizeof nd.a_PhoneNumAndDtmf - 1] = 0;
    u8 clir = 0;
    char dtmf[UPV_DTMF_SIZE + 1] = {};
    t_upv_PhoneNumber number = {};
    upv0_63PhoneNumAndDtmfStringToDecodedFormat(&nd, &clir, &number, dtmf);
    e.u_RestrictionData.s_CalledNumber = number;
    std::memset(e.u_RestrictionData.a_DtmfBuffer, 0, SPC_DTMF_SIZE);
    std::memcpy(e.u_RestrictionData.a_DtmfBuffer, dtmf,
                std::strlen(dtmf) < SPC_DTMF_SIZE - 1 ? std::strlen(dtmf) : SPC_DTMF_SIZE - 1);
    std::memcpy(&e.u_RestrictionData.s_BcList, b + 3 + sizeof nd, sizeof e.u_RestrictionData.s_BcList);
  }
  // The alpha identifier after the data: presence, alphabet, the NUL-ended text.
  constexpr u16 k_AlphaAt = 3 + k_RestrictionData;
  // The text follows the fixed data: with 3 + 168 = 171, octet 171 is the presence, 172 the
  // alphabet and the text starts at 173. At most the size of the field minus one is copied into
  // the zeroed record, so the text stays ended.
  if (n >= k_AlphaAt + 2u) {
    e.s_AlphaId.v_Alphabet = b[k_AlphaAt + 1];
    if (b[k_AlphaAt] != 0) {
      const u16 a = static_cast<u16>(n - k_AlphaAt - 2);
      std::memcpy(e.s_AlphaId.a_Text, b + k_AlphaAt + 2,
                  a < sizeof e.s_AlphaId.a_Text - 1 ? a : sizeof e.s_AlphaId.a_Text - 1);
    }
  }
  spc0_Reply(&c->s_TransmitProcessInfo, APPI_CALL_MO_SETUP_ERR, &e, sizeof e);
  // spc1_100AbortOfMoSetup clears the kept request and kills the slot itself, hence the return
  // before the same steps below.
  if (c->v_CallState == SPC_ST_CANCELLED) {
    spc1_100AbortOfMoSetup(slot);
    return nullptr;
  }
  ClearKeptSetup();
  spc3_49KillInstance(slot);
  return nullptr;
}

// Call control's verdict on the outgoing set-up. A refusal ends the call; an acceptance gives it
// its transaction and call id. A call cancelled in the meantime is still confirmed to its
// requester first and then released, because only now is there a transaction to release.
t_RtkState spc1_25CallSetupCnf(t_RtkObject* o) {
  const u8 slot = v_spc_CallInstance;
  t_spc_Call* c = Call(slot);
  if (c == nullptr || (c->v_CallState != SPC_ST_SETUP_SENT && c->v_CallState != SPC_ST_CANCELLED)) return nullptr;
  T_capi_decode_table t;
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return nullptr;
  const u8 ti = spc0_Octet(&t, 0, SPC_NONE), select = spc0_Octet(&t, 1), cause = spc0_Octet(&t, 2);
  const t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  const u8 type = r != nullptr ? r->v_CallType : 0;
  // A missing transaction decodes to SPC_NONE and counts as a refusal, just as a non-zero cause
  // select does.
  if (ti == SPC_NONE || select != 0) {
    SendMoSetupErr(&c->s_TransmitProcessInfo, select, cause, 0, type);
    // The process that cancelled also waits for an answer, and no later event would bring it one.
    if (c->v_CallState == SPC_ST_CANCELLED) {
      t_spc_AppiCallDisconnectCnf d = {};
      spc0_Reply(&c->s_SetupOwner, APPI_CALL_DISCONNECT_CNF, &d, sizeof d);
    }
    ClearKeptSetup();
    spc3_49KillInstance(slot);
    return nullptr;
  }
  // From now on spc3_44TiCheck can lead call control's indications to this slot.
  c->v_Ti = ti;
  c->v_CallId = spc3_41AssignCallId();
  t_spc_AppiMoSetupCnf cnf = {};
  cnf.v_CallId = c->v_CallId;
  cnf.v_CallType = type;
  cnf.v_EmergencyStatus = c->v_EmergencyCall ? 1 : 0;
  if (r != nullptr) {
    std::memcpy(cnf.a_DtmfBuffer, r->a_DtmfBuffer, SPC_DTMF_SIZE);
    cnf.s_CalledNumber = r->s_CalledNumber;
    cnf.s_BcList = r->s_BcList;
    cnf.v_ALSLineId = r->v_ALSLineId;
  }
  // Remembered before the state is overwritten below.
  const bool cancelled = c->v_CallState == SPC_ST_CANCELLED;
  spc0_Reply(&c->s_TransmitProcessInfo, APPI_CALL_MO_SETUP_CNF, &cnf, sizeof cnf);
  // Must come before ClearKeptSetup: with a second slot occupied, the start is reported only while
  // v_spc_CallInstance still names a set-up.
  spc1_101CommunicationStarted();
  ClearKeptSetup();
  if (cancelled) {
    // The requester has had its confirmation, so the address is turned to the process that
    // cancelled. The release confirmation in spc1_60CallDisconnect is sent to it.
    c->s_TransmitProcessInfo = c->s_SetupOwner;
    spc1_04SendCallDisconnectReq(slot, 16);
    c->v_CallState = SPC_ST_RELEASE_REQ;
  } else {
    c->v_CallState = SPC_ST_CONFIRMED;
  }
  spc0_UpdateStatusList();
  return nullptr;
}

// ---- Incoming calls ---------------------------------------------------------------------------
// A bearer-capability list parameter (count, [repeat], length, contents...) into the record;
// a single speech bearer sets the call's line instead.
void spc1_92SetBcList(t_spc_Call* c, const u8* p, u16 n, t_upv_BcList* pp_List) {
  std::memset(pp_List, 0, sizeof *pp_List);
  if (p == nullptr || n < 2) return;
  if (p[0] == 1) {
    // The stated length is cut to the octets really present, and below to the size of the field.
    const u8 len = p[1] <= n - 2 ? p[1] : static_cast<u8>(n - 2);
    // The low three bits of the first octet give the kind: 0 is speech and leaves the record
    // empty, 6 is the second line and keeps the contents, and other values make a data call.
    const u8 itc = len != 0 ? (p[2] & 0x07) : 0;
    if (len != 0 && (itc == 0 || itc == 6)) {
      if (itc == 6 && c != nullptr) {
        c->v_LineId = true;
        pp_List->s_BcList1.v_Length = len < UPV_BC_SIZE ? len : UPV_BC_SIZE;
        std::memcpy(pp_List->s_BcList1.a_Contents, p + 2, pp_List->s_BcList1.v_Length);
      }
      return;
    }
    if (c != nullptr) c->v_SpeechCall = false;
    pp_List->s_BcList1.v_Length = len < UPV_BC_SIZE ? len : UPV_BC_SIZE;
    std::memcpy(pp_List->s_BcList1.a_Contents, p + 2, pp_List->s_BcList1.v_Length);
    return;
  }
  // More than one bearer means that the call is not plain speech, whatever the two lists contain.
  if (c != nullptr) c->v_SpeechCall = false;
  if (n < 3) return;
  pp_List->v_RepeatIndicator = p[1];
  u16 at = 2;
  for (t_upv_Bc* bc : {&pp_List->s_BcList1, &pp_List->s_BcList2}) {
    if (at >= n) break;
    const u8 len = p[at] <= n - at - 1 ? p[at] : static_cast<u8>(n - at - 1);
    bc->v_Length = len < UPV_BC_SIZE ? len : UPV_BC_SIZE;
    std::memcpy(bc->a_Contents, p + at + 1, bc->v_Length);
    // The position moves by the full length even when fewer octets were stored, otherwise the
    // second list would be read from the middle of the first.
    at = static_cast<u16>(at + 1 + len);
  }
}

// A number parameter (the IE's length octet, type octet, [octet 3a], BCD digits) with its
// presentation, read within both lengths.
void spc1_96SetPhoneNumber(const u8* p, u16 n, t_spc_PresentationPhoneNumber* pp_Out) {
  // 255 stands for a number that came without presentation information, and it remains for a
  // missing or empty parameter.
  pp_Out->v_PresentationIndicator = 255;
  upv3_70ResetPhoneNumber(&pp_Out->s_PhoneNumber);
  if (p == nullptr || n < 2) return;
  u16 len = p[0] < n - 1 ? p[0] : static_cast<u16>(n - 1);
  const u8* d = p + 1;
  if (len == 0) return;
  u8 bcd[1 + 22] = {};
  // A clear top bit in the type octet announces octet 3a. Its presentation bits are taken out and
  // the octet is dropped. The contents 21 A0 21 43 give presentation 0x20 and the plain form 3,
  // A1, 21, 43, with digits 1234. Setting the top bit tells the converter that digits follow
  // directly.
  if ((d[0] & 0x80) == 0 && len >= 2) {
    pp_Out->v_PresentationIndicator = d[1] & 0x60;
    bcd[1] = static_cast<u8>(d[0] | 0x80);
    len = static_cast<u16>(len - 1);
    // The limit fits the local buffer: one length octet and 22 octets of contents.
    if (len > 22) len = 22;
    std::memcpy(bcd + 2, d + 2, len - 1);
  } else {
    if (len > 22) len = 22;
    std::memcpy(bcd + 1, d, len);
  }
  bcd[0] = static_cast<u8>(len);
  upv3_20BcdToPhoneNum(bcd, &pp_Out->s_PhoneNumber, sizeof bcd);
}

// Reads a compatibility list in the form SetList writes. With a count of 2, octet 1 is the repeat
// indicator and the elements start at octet 2; otherwise a single element starts at octet 1. {2,
// r, 2, a, b, 1, c} gives lengths 2 and 1. Missing elements keep length 0.
void CompatList(const u8* p, u16 n, u8* pp_Repeat, u8* pp_L1, u8* pp_C1, u8* pp_L2, u8* pp_C2, u8 vp_Max) {
  *pp_Repeat = *pp_L1 = *pp_L2 = 0;
  if (p == nullptr || n < 2) return;
  u16 at = 1;
  if (p[0] == 2) {
    *pp_Repeat = p[1];
    at = 2;
  }
  u8* lens[2] = {pp_L1, pp_L2};
  u8* conts[2] = {pp_C1, pp_C2};
  for (u8 k = 0; k < (p[0] == 2 ? 2 : 1) && at < n; ++k) {
    const u8 len = p[at] <= n - at - 1 ? p[at] : static_cast<u8>(n - at - 1);
    *lens[k] = len < vp_Max ? len : vp_Max;
    std::memcpy(conts[k], p + at + 1, *lens[k]);
    // Advances by the length received and not by the length stored, so a cut first element does
    // not shift the second.
    at = static_cast<u16>(at + 1 + len);
  }
}

// Opens a slot for a call offered by the network, translates its parameters for the applications
// and offers it to them. It then waits for their accepts and rejects, which spc1_02BcAcknowledged
// or spc1_03BcRejected turns into one answer to call control. The message is decoded first, so one
// that cannot be read takes no slot.
t_RtkState spc1_30CallSetupInd(t_RtkObject* o) {
  T_capi_decode_table t;
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return nullptr;
  const u8 slot = spc3_43CreateInstance();
  if (slot == SPC_NONE) {
    Error(k_ErrNoSlotMt);
    return nullptr;
  }
  t_spc_Call* c = p_spc_Call[slot];
  u16 n = 0;
  // True when parameter 2 is absent. Such a call, once accepted, may have to wait for its traffic
  // channel before it can alert.
  c->v_AssignmentType = spc0_Value(&t, 2, &n) == nullptr;
  c->v_Ti = spc0_Octet(&t, 0, SPC_NONE);
  c->v_CallId = spc3_41AssignCallId();
  // The indication is built in kernel memory and released again after sending, as
  // spc3_01SendMsgAppiInd copies the body into its own message.
  auto* ind = static_cast<t_spc_AppiSetupInd*>(RtkGetMemory(sizeof(t_spc_AppiSetupInd)));
  if (ind == nullptr) {
    spc3_49KillInstance(slot);
    return nullptr;
  }
  std::memset(ind, 0, sizeof *ind);
  ind->v_CallId = c->v_CallId;
  ind->v_CallType = 1;
  const u8* p = spc0_Value(&t, 1, &n);
  spc1_92SetBcList(c, p, n, &ind->s_BcList);
  // This field uses 0 for speech, 1 for data and 2 for the second line. It depends on
  // spc1_92SetBcList, which has just set the call's two flags.
  ind->v_LineId = c->v_LineId ? 2 : (c->v_SpeechCall ? 0 : 1);
  p = spc0_Value(&t, 3, &n);
  spc1_96SetPhoneNumber(p, n, &ind->s_CallingNumber);
  t_spc_PresentationPhoneNumber other = {};
  p = spc0_Value(&t, 5, &n);
  spc1_96SetPhoneNumber(p, n, &other);
  ind->s_CalledNumber = other.s_PhoneNumber;
  p = spc0_Value(&t, 7, &n);
  spc1_96SetPhoneNumber(p, n, &other);
  ind->s_RedirectingNumber = other.s_PhoneNumber;
  p = spc0_Value(&t, 9, &n);
  CompatList(p, n, &ind->s_LlcList.v_RepeatIndicator, &ind->s_LlcList.v_Llc1Length, ind->s_LlcList.a_Llc1Contents,
             &ind->s_LlcList.v_Llc2Length, ind->s_LlcList.a_Llc2Contents, 13);
  p = spc0_Value(&t, 10, &n);
  CompatList(p, n, &ind->s_HlcList.v_RepeatIndicator, &ind->s_HlcList.v_Hlc1Length, ind->s_HlcList.a_Hlc1Contents,
             &ind->s_HlcList.v_Hlc2Length, ind->s_HlcList.a_Hlc2Contents, 3);
  ind->v_ALSLineId = c->v_LineId ? 1 : 0;
  // The offer is kept for spc1_02BcAcknowledged, which needs it after the message is gone.
  s_spc_BcListSetupInd = ind->s_BcList;
  v_spc_BcListRspKept = false;
  t_spc_AppiMtSetupNotificationInd note = {};
  note.v_TransactionId = c->v_Ti;
  note.s_CallingNumber = ind->s_CallingNumber;
  c->v_CallState = SPC_ST_OFFERED;
  // Votes and causes of the previous offer are wiped before the indication goes out, since the
  // first answer of this round decides which cause or list is kept.
  v_spc_BcAck = false;
  v_spc_BcRjtCauseSelect = v_spc_BcRjtCause = 0;
  spc0_UpdateStatusList();
  // The router's return value is used as the number of answers to wait for.
  v_spc_BCResponseExpected = spc3_01SendMsgAppiInd(slot, APPI_CALL_SETUP_IND, ind, sizeof *ind);
  RtkReleaseMemory(ind);
  upv_SendSpv(PROCESS_SPC, PROCESS_STK, APPI_CALL_MT_SETUP_NOTIFICATION_IND, &note, sizeof note);
  spc1_101CommunicationStarted();
  return nullptr;
}

// Reached either as soon as the bearers are accepted or, for a call waiting for its channel, when
// the assignment is reported. From this state on the call can be answered.
void spc1_95UserAlerting(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}};
  spc0_SendCapi(CAPI_CALL_ALERT_REQ, v, 1);
  const t_spc_AppiUserAlertInd a = {c->v_CallId, 1};
  c->v_CallState = SPC_ST_USER_ALERT;
  spc0_UpdateStatusList();
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_USER_ALERT_IND, &a, sizeof a);
}

// Contents are compared over the length of the first operand alone. The lengths have been found
// equal before, and octets behind them have no meaning.
bool SameBcList(const t_upv_BcList& a, const t_upv_BcList& b) {
  return a.v_RepeatIndicator == b.v_RepeatIndicator && a.s_BcList1.v_Length == b.s_BcList1.v_Length &&
         a.s_BcList2.v_Length == b.s_BcList2.v_Length &&
         std::memcmp(a.s_BcList1.a_Contents, b.s_BcList1.a_Contents, a.s_BcList1.v_Length) == 0 &&
         std::memcmp(a.s_BcList2.a_Contents, b.s_BcList2.a_Contents, a.s_BcList2.v_Length) == 0;
}

// Accepts the offered call: the applications learn the agreed bearers, call control gets its
// positive answer, and the call either alerts or waits for its channel.
void spc1_02BcAcknowledged(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  // If no application's list was kept, what the network offered counts as accepted.
  const t_upv_BcList& accepted = v_spc_BcListRspKept ? s_spc_BcListSetupRsp : s_spc_BcListSetupInd;
  t_spc_AppiBcAcceptInd a = {};
  a.v_CallId = c->v_CallId;
  a.v_CallType = 1;
  a.s_BcList.v_RepeatIndicator = accepted.v_RepeatIndicator;
  upv3_42BearerCapability(&accepted.s_BcList1, &a.s_BcList.s_BcList1);
  upv3_42BearerCapability(&accepted.s_BcList2, &a.s_BcList.s_BcList2);
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_BC_ACCEPT_IND, &a, sizeof a);
  u8 list[2 + 2 * (1 + UPV_BC_SIZE)];
  // A length of 0 leaves the bearer parameter out, which happens when the accepted list equals the
  // offer.
  const u16 len = SameBcList(accepted, s_spc_BcListSetupInd)
                      ? 0
                      : SetList(accepted.v_RepeatIndicator, accepted.s_BcList1.v_Length, accepted.s_BcList1.a_Contents,
                                accepted.s_BcList2.v_Length, accepted.s_BcList2.a_Contents, UPV_BC_SIZE, list);
  // The line as call control reads it: one octet, the second line for a speech call on it.
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0},
                               {0, nullptr, 0},
                               {0, nullptr, 0},
                               {0, len != 0 ? list : nullptr, len},
                               {c->v_SpeechCall && c->v_LineId ? 1u : 0u, nullptr, 0}};
  spc0_SendCapi(CAPI_CALL_SETUP_RSP, v, 5);
  v_spc_BcListRspKept = false;
  // Alerting waits when the channel is still to be assigned and no other call is connected.
  // spc1_10CallInfoInd resumes with spc1_95UserAlerting when type 128 arrives.
  if (c->v_AssignmentType && !c->v_ChannelAssigned && spc3_55NumberOfCallConnected() == 0) {
    c->v_CallState = SPC_ST_WAIT_CHAN;
    spc0_UpdateStatusList();
    return;
  }
  spc1_95UserAlerting(vp_Slot);
}

// Refuses the offered call after the last answer was in and none accepted. The end of the
// communication is reported while the slot still exists, because spc1_102CommunicationEnded counts
// it.
void spc1_03BcRejected(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  const u8 r[4] = {v_spc_BcRjtCauseSelect, v_spc_BcRjtCause, c->v_CallId, 1};
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_BC_REJECT_IND, r, sizeof r);
  // Cause 88 is sent for an application cause of 26 under SIM configuration 128, and in all other
  // cases the network is told 17.
  const u8 cause = v_spc_BcRjtCause == 26 && upv1_21GetSimConfig() == 128 ? 88 : 17;
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {cause, nullptr, 0}, {}, {}};
  spc0_SendCapi(CAPI_CALL_SETUP_RSP, v, 5);
  if (spc3_48NumberOfInstanceCreated() == 1) spc3_02SwitchAudioReq(vp_Slot, 17, 1);
  spc1_102CommunicationEnded(v_spc_BcRjtCauseSelect, v_spc_BcRjtCause);
  spc3_49KillInstance(vp_Slot);
}

// An application's answer to the offered call: the slot, or 255 with the error reported.
u8 OfferedCall(const t_MsgHeader* m, u8 vp_CallId, u8 vp_CallType) {
  const u8 slot = spc3_47ReturnInstance(vp_CallId);
  const t_spc_Call* c = Call(slot);
  // An answer fits only a call still being offered. Late or repeated answers end here, and the
  // reported error carries the call id in its low octet.
  if (c == nullptr || c->v_CallState != SPC_ST_OFFERED) {
    Error(k_ErrAnswerState | vp_CallId);
    return SPC_NONE;
  }
  if (vp_CallType != 1) {
    Error(k_ErrAnswerType | vp_CallId);
    return SPC_NONE;
  }
  (void)m;
  return slot;
}

// Counts one acceptance and lets the last expected answer decide. A single acceptance is enough,
// so the call is accepted here without looking at earlier rejections.
t_RtkState spc2_30AppiCallSetupRsp(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &from);
  const auto r = Req<t_spc_AppiSetupRsp>(m);
  const u8 slot = OfferedCall(m, r.v_CallId, r.v_CallType);
  if (slot == SPC_NONE) return nullptr;
  // The test keeps the unsigned counter from wrapping when more answers come than were expected.
  if (v_spc_BCResponseExpected != 0) --v_spc_BCResponseExpected;
  // The first accepting application sets the bearers, except that PROCESS_ATPCTM replaces whatever
  // was kept. It also turns the call into a data call, so no audio path is opened.
  if (!v_spc_BcListRspKept || from.v_ProcessName == PROCESS_ATPCTM) {
    s_spc_BcListSetupRsp = r.s_BcList;
    v_spc_BcListRspKept = true;
  }
  if (from.v_ProcessName == PROCESS_ATPCTM) p_spc_Call[slot]->v_SpeechCall = false;
  v_spc_BcAck = true;
  if (v_spc_BCResponseExpected != 0) return nullptr;
  spc1_02BcAcknowledged(slot);
  return nullptr;
}

// Counts one rejection and closes the round if it was the last answer. With three answers
// expected, reject, accept, reject ends in acceptance, because v_spc_BcAck remembers the one in
// the middle.
t_RtkState spc2_31AppiCallSetupReject(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &from);
  const auto r = Req<t_spc_AppiSetupRjt>(m);
  const u8 slot = OfferedCall(m, r.v_CallId, r.v_CallType);
  if (slot == SPC_NONE) return nullptr;
  // The first non-zero cause is kept for the network and the applications, and PROCESS_ATPCTM
  // overrides it.
  if (v_spc_BcRjtCause == 0 || from.v_ProcessName == PROCESS_ATPCTM) {
    v_spc_BcRjtCauseSelect = r.v_CauseSelect;
    v_spc_BcRjtCause = r.v_Cause;
  }
  if (v_spc_BCResponseExpected != 0) --v_spc_BCResponseExpected;
  if (v_spc_BCResponseExpected != 0) return nullptr;
  if (v_spc_BcAck)
    spc1_02BcAcknowledged(slot);
  else
    spc1_03BcRejected(slot);
  return nullptr;
}

void SendCallErr(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, u8 vp_Cause, u8 vp_CallId) {
  t_spc_AppiCallErr e = {};
  e.v_CauseSelect = SPC_SELECT_SPV, e.v_Cause = vp_Cause, e.v_CallId = vp_CallId;
  spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
  spc0_Reply(pp_To, vp_Op, &e, sizeof e);
}

// Only an alerting call can be answered. The answer is passed to call control here, and the
// application's confirmation waits for spc1_35CallConnectActiveInd.
t_RtkState spc2_32AppiCallAnswerReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &from);
  const auto r = Req<t_spc_AppiAnswerReq>(m);
  const u8 slot = spc3_47ReturnInstance(r.v_CallId);
  t_spc_Call* c = Call(slot);
  if (c == nullptr) {
    SendCallErr(&from, APPI_CALL_ANSWER_ERR, SPC_CAUSE_UNKNOWN_ID, r.v_CallId);
    return nullptr;
  }
  if (c->v_CallState != SPC_ST_USER_ALERT) {
    SendCallErr(&from, APPI_CALL_ANSWER_ERR, SPC_CAUSE_STATE, r.v_CallId);
    return nullptr;
  }
  // The answering process becomes the owner of the call in both addresses: it receives the
  // confirmation and counts as the process that set the call up.
  c->s_TransmitProcessInfo = c->s_SetupOwner = from;
  // With the channel already there the audio opens now. Otherwise it opens when the channel is
  // assigned or, at the latest, when the connection is reported.
  if (c->v_SpeechCall && c->v_ChannelAssigned) spc3_02SwitchAudioReq(slot, 16, 0);
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {}};
  spc0_SendCapi(CAPI_CALL_CONNECT_RSP, v, 2);
  c->v_CallState = SPC_ST_ANSWERED;
  spc0_UpdateStatusList();
  return nullptr;
}

// Makes a call active, along two paths: an outgoing call between confirmation and alerting is
// announced to the applications, and an answered incoming call brings the waiting answer
// confirmation. A call in any other state is left unchanged.
t_RtkState spc1_35CallConnectActiveInd(t_RtkObject* o) {
  T_capi_decode_table t;
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return nullptr;
  const u8 ti = spc0_Octet(&t, 0, SPC_NONE);
  const u8 slot = spc3_44TiCheck(ti);
  t_spc_Call* c = Call(slot);
  if (c == nullptr) return nullptr;
  const u8 st = c->v_CallState;
  if (st >= SPC_ST_CONFIRMED && st <= SPC_ST_ALERTING) {
    c->v_CallConnected = true;
    c->v_CallState = SPC_ST_ACTIVE;
    // The list is published before it is copied into the indication, so the applications see this
    // call as active, value 2.
    spc0_UpdateStatusList();
    if (c->v_SpeechCall) spc3_02SwitchAudioReq(slot, 16, 0);
    t_spc_AppiMoConnectInd ind = {};
    ind.v_CallId = c->v_CallId;
    spc2_93SetCallIdListStatus(ind.a_CallIdListStatus);
    u16 n = 0;
    const u8* p = spc0_Value(&t, 1, &n);
    spc1_96SetPhoneNumber(p, n, &ind.s_ConnectedNumber);
    spc3_01SendMsgAppiInd(slot, APPI_CALL_MO_CONNECT_IND, &ind, sizeof ind);
  } else if (st == SPC_ST_ANSWERED) {
    // Tells whether the audio was already opened, at the answer or at the channel assignment.
    // Opening it again would send a second request and a second notification.
    const bool was_assigned = c->v_ChannelAssigned;
    c->v_CallConnected = true;
    c->v_CallState = SPC_ST_ACTIVE;
    spc0_UpdateStatusList();
    if (c->v_SpeechCall && !was_assigned) spc3_02SwitchAudioReq(slot, 16, 0);
    t_spc_AppiCallCnf cnf = {};
    spc2_93SetCallIdListStatus(cnf.a_CallIdListStatus);
    cnf.v_CallId = c->v_CallId;
    spc0_Reply(&c->s_TransmitProcessInfo, APPI_CALL_ANSWER_CNF, &cnf, sizeof cnf);
  } else {
    return nullptr;
  }
  const u8 tid = c->v_Ti;
  upv_SendSpv(PROCESS_SPC, PROCESS_STK, APPI_CALL_CONNECT_NOTIFICATION_IND, &tid, 1);
  // A call with charge data gets its first cost report at the connection.
  if (c->p_Aoc != nullptr) spc2_07SendAppiCallCostInd(slot);
  return nullptr;
}

// ---- Call information -------------------------------------------------------------------------
void ConnectionTone() {
  // One tone serves all the calls present. The flag is reset when the last slot has been freed in
  // spc1_60CallDisconnect, so the next call sounds again.
  if (v_spc_ToneFlags) return;
  v_spc_ToneFlags = true;
  hmel1_20SendStartMessageExt(131, 1, 4, 0, 0, 1, nullptr);
}

// One indication can carry two things, handled one after the other: the type drives the call
// forward (proceeding, alerting, channel assigned, notification), and the kind says what the
// accompanying data are, progress description or facility.
t_RtkState spc1_10CallInfoInd(t_RtkObject* o) {
  T_capi_decode_table t;
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return nullptr;
  const u8 slot = spc3_44TiCheck(spc0_Octet(&t, 0, SPC_NONE));
  t_spc_Call* c = Call(slot);
  if (c == nullptr) return nullptr;
  const u8 kind = spc0_Octet(&t, 1), type = spc0_Octet(&t, 2);
  u16 n = 0;
  const u8* d = spc0_Value(&t, 3, &n);
  // The state as it was on arrival. The later tests use this value, so a transition made by the
  // type does not change how the same message's progress part is treated.
  const u8 st = c->v_CallState;
  const bool setup = st >= SPC_ST_RESTRICTION && st <= SPC_ST_ANSWERED;
  // Each step demands the exact state before it, so a repeated or out-of-order message does not
  // send its indication twice.
  if (type == 64 && st == SPC_ST_CONFIRMED) {
    c->v_CallState = SPC_ST_PROCEEDING;
    t_spc_AppiMoProceedInd p = {};
    p.v_CallId = c->v_CallId;
    spc3_01SendMsgAppiInd(slot, APPI_CALL_MO_PROCEED_IND, &p, sizeof p);
  } else if (type == 32 && st == SPC_ST_PROCEEDING) {
    c->v_CallState = SPC_ST_ALERTING;
    ConnectionTone();
    const u8 id = c->v_CallId;
    spc3_01SendMsgAppiInd(slot, APPI_CALL_MO_ALERT_IND, &id, 1);
  } else if (type == 128) {
    c->v_ChannelAssigned = true;
    // The channel was the missing condition for alerting after the bearers were accepted.
    if (st == SPC_ST_WAIT_CHAN) spc1_95UserAlerting(slot);
    // The user answered before the channel was there, so the audio is opened now. The flag set
    // above keeps the connection indication from opening it again.
    if (st == SPC_ST_ANSWERED && c->v_SpeechCall) spc3_02SwitchAudioReq(slot, 16, 0);
  } else if (type == 1 && d != nullptr && n >= 2 && d[1] < 3) {
    // The value 0, 1 or 2 becomes the character '0', '1' or '2', so 2 is sent as 0x32.
    spc2_03SendAppiCallNotification(slot, static_cast<u8>('0' + d[1]));
  }
  if (kind == 16 && d != nullptr && n >= 2) {
    const u8 desc = d[1];
    // The descriptors after which the audio path is wanted while the call is still being set up.
    const bool tone = (desc >= 1 && desc <= 3) || (desc >= 6 && desc <= 20) || desc == 136;
    if (setup && tone) {
      if (desc == 136) spc3_30DeleteCdurTimer(slot);
      // Read before ConnectionTone can set the flag. If a tone had already been started for the
      // present calls, the audio path is not requested again.
      const bool played = v_spc_ToneFlags;
      if (st <= SPC_ST_ALERTING) ConnectionTone();
      if (!played) {
        // An incoming call that has not alerted yet opens its audio after a delay, provided no
        // call is connected; other calls open it at once. Mode 2, used beside a connected call,
        // leaves the register bits in spc3_02SwitchAudioReq as they are.
        if (spc3_55NumberOfCallConnected() == 0 && (st == SPC_ST_OFFERED || st == SPC_ST_WAIT_CHAN)) {
          v_spc_Instance2 = slot;
          v_spc_DelayOnOpenAudio2 = true;
          RtkStartTimer(Rtk_TimerId(spc0_Self(), SPC_TIMER_AUDIO), Rtk06_3DetermineTaskNumber(PROCESS_SPC),
                        SPC_AUDIO_DELAY_TICKS, RTK_TIMER_ONE_SHOT, 0);
        } else {
          spc3_02SwitchAudioReq(slot, 18, spc3_55NumberOfCallConnected() == 0 ? 0 : 2);
        }
      }
    }
    if (st >= SPC_ST_RESTRICTION && st <= SPC_ST_ALERTING)
      spc0_SendAppi(PROCESS_MMI, 0, APPI_CALL_MO_PROGRESS_IND, nullptr, 0);
  }
  if (kind == 32 && d != nullptr) spc1_17DecodeFacility(slot, d, n);
  spc0_UpdateStatusList();
  return nullptr;
}

t_RtkState AudioDelayExpiry(t_RtkObject*) {
  // The flag is the real authority: spc3_49KillInstance clears it when the slot goes, so an expiry
  // already on its way finds nothing to open.
  if (v_spc_DelayOnOpenAudio2) {
    v_spc_DelayOnOpenAudio2 = false;
    if (Call(v_spc_Instance2) != nullptr) spc3_02SwitchAudioReq(v_spc_Instance2, 18, 0);
  }
  return nullptr;
}

// ---- Release ----------------------------------------------------------------------------------
u8 spc2_98GetIndexFromDiscCause(u8 vp_Slot) {
  for (u8 i = 0; i < 2; ++i)
    if (a_spc_DiscCause[i].v_Instance == vp_Slot) return i;
  // Entry 1 is also the answer when no entry matches, so the caller has to compare the entry's
  // instance before using it.
  return 1;
}

// Starts a release asked for by an application. Depending on the call, it marks a set-up as
// cancelled, sends an ordinary release, or asks for deflection to another number. The confirmation
// is sent later, when call control has ended the call.
t_RtkState spc2_60AppiCallDisconnectReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &from);
  const auto r = Req<t_spc_AppiDisconnectReq>(m);
  // Call id 0 addresses the outgoing set-up that has no id yet. It cannot be stopped at once,
  // since an answer from the access process or call control is still due; the state makes that
  // answer's handler finish the job.
  if (r.v_CallId == 0) {
    t_spc_Call* c = Call(v_spc_CallInstance);
    if (c != nullptr && (c->v_CallState == SPC_ST_RESTRICTION || c->v_CallState == SPC_ST_SETUP_SENT)) {
      c->s_SetupOwner = from;
      c->v_CallState = SPC_ST_CANCELLED;
      spc0_UpdateStatusList();
      return nullptr;
    }
    SendCallErr(&from, APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_STATE, 0);
    return nullptr;
  }
  const u8 slot = spc3_47ReturnInstance(r.v_CallId);
  t_spc_Call* c = Call(slot);
  if (c == nullptr) {
    SendCallErr(&from, APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_UNKNOWN_ID, r.v_CallId);
    return nullptr;
  }
  const u8 st = c->v_CallState;
  // A call being offered is ended with a set-up reject and not with this request, and a set-up
  // without an id is cancelled with id 0.
  if (st <= SPC_ST_CANCELLED || st == SPC_ST_OFFERED || st == SPC_ST_WAIT_CHAN) {
    SendCallErr(&from, APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_STATE, r.v_CallId);
    return nullptr;
  }
  c->s_TransmitProcessInfo = from;
  if (st == SPC_ST_USER_ALERT) c->s_SetupOwner = from;
  spc3_30DeleteCdurTimer(slot);
  if (spc3_48NumberOfInstanceCreated() == 1) spc3_02SwitchAudioReq(slot, 17, 1);
  bool deflect = false;
  // Beyond SPC_ST_ACTIVE a release is already under way, so no second one is sent. The state still
  // changes below, which turns the end of the call into a confirmation for this application.
  if (st >= SPC_ST_CONFIRMED && st <= SPC_ST_ACTIVE) {
    // An incoming call refused while ringing ends with 17, any other call with 16.
    const u8 cause = st == SPC_ST_USER_ALERT ? 17 : 16;
    v_spc_DisconnectReqFromMmi = true;
    // The first free entry is taken. If both are in use the cause is not recorded, and the toolkit
    // is told the cause from call control instead.
    for (auto& e : a_spc_DiscCause)
      if (e.v_Instance == SPC_NONE) {
        e = {slot, 18, cause};
        break;
      }
    if (r.s_DeflectedToNumber.a_PhoneNumber[0] == 0) {
      v_spc_CallDeflectionCauseSelect = v_spc_CallDeflectionCause = 0;
      spc1_04SendCallDisconnectReq(slot, cause);
    } else if (st != SPC_ST_USER_ALERT) {
      // Only a ringing call can be deflected. Any other call is released normally, and the
      // confirmation carries this pair as the result of the deflection.
      v_spc_CallDeflectionCauseSelect = SPC_SELECT_CC, v_spc_CallDeflectionCause = 16;
      spc1_04SendCallDisconnectReq(slot, cause);
    } else {
      // The result to report if the deflection is confirmed. spc1_60CallDisconnect replaces it
      // when the call ends by an indication instead.
      v_spc_CallDeflectionCauseSelect = 161, v_spc_CallDeflectionCause = 117;
      u8 bcd[23] = {};
      // The converter puts a length octet in front. The parameter starts behind it, at the type of
      // number, hence bcd + 1 and one octet less.
      const u8 len = upv3_21PhoneNumToBcd(&r.s_DeflectedToNumber, bcd, sizeof bcd);
      const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0},
                                   {CMR_CLASS_FACILITY, nullptr, 0},
                                   {CMR_OP_CALL_DEFLECTION, nullptr, 0},
                                   {1, nullptr, 0},
                                   {0, len > 1 ? bcd + 1 : nullptr, static_cast<u16>(len > 1 ? len - 1 : 0)},
                                   {}};
      spc0_SendCapi(CAPI_CALL_DISCONNECT_REQ, v, 6);
      deflect = true;
    }
  }
  c->v_CallState = deflect ? SPC_ST_DEFLECT_REQ : SPC_ST_RELEASE_REQ;
  spc0_UpdateStatusList();
  return nullptr;
}

// The cause the SIM toolkit is told for a supervisor or local cause.
u8 spc2_97GetCapiSimCause(u8 vp_Cause) {
  static const u8 k_Map[10][2] = {{22, 16},  {21, 68}, {23, 16}, {24, 16}, {15, 16},
                                  {26, 119}, {17, 16}, {27, 16}, {20, 20}, {0, 20}};
  // A cause of 26 gives 119, and a cause without a row, such as 99, gives 2.
  for (const auto& row : k_Map)
    if (row[0] == vp_Cause) return row[1];
  return 2;
}

// The common end of a call, whoever started it. It works out the cause for the applications,
// answers the process that asked or informs all of them, notifies the toolkit and frees the slot.
// The order matters: everything that addresses or counts the call runs before the kill, and
// everything that asks what remains runs after it.
t_RtkState spc1_60CallDisconnect(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const bool cnf = m->v_OperationType == CAPI_CALL_DISCONNECT_CNF;
  // The decoder chooses its layout by operation type, so whatever is not a confirmation is read as
  // an indication.
  if (!cnf) m->v_OperationType = CAPI_CALL_DISCONNECT_IND;
  T_capi_decode_table t;
  if (!spc0_Decode(m, &t)) return nullptr;
  const u8 slot = spc3_44TiCheck(spc0_Octet(&t, 0, SPC_NONE));
  t_spc_Call* c = Call(slot);
  if (c == nullptr) return nullptr;
  // The received pair is kept apart from sel and cause, which the switch below may replace: the
  // applications get the supervisor's reason, while the toolkit's notification is worked out from
  // the original.
  const u8 msel = spc0_Octet(&t, 1), mcause = spc0_Octet(&t, 2);
  spc3_30DeleteCdurTimer(slot);
  u8 sel = msel, cause = mcause;
  const u8 st = c->v_CallState;
  // The state still holds the reason for which the supervisor started the release, and that reason
  // takes precedence over what call control reports. A release the application asked for gives 0
  // and 0.
  switch (st) {
    case SPC_ST_REL_ACM_UNKNOWN:
      sel = SPC_SELECT_SPV, cause = SPC_CAUSE_ACM_UNKNOWN;
      break;
    case SPC_ST_REL_ACM_MAX:
      sel = SPC_SELECT_SPV, cause = SPC_CAUSE_ACM_MAX;
      break;
    case SPC_ST_REL_NO_COUNT:
      sel = SPC_SELECT_SPV, cause = SPC_CAUSE_SIM_COUNT;
      break;
    case SPC_ST_REL_SIM_ERROR:
      sel = SPC_SELECT_SIM, cause = v_spc_SimErrorCause;
      break;
    case SPC_ST_REL_SWITCH_OFF:
      sel = SPC_SELECT_SPV, cause = SPC_CAUSE_SWITCH_OFF;
      break;
    case SPC_ST_REL_CARD_OUT:
      sel = SPC_SELECT_SIM, cause = 15;
      break;
    case SPC_ST_RELEASE_REQ:
      sel = cause = 0;
      break;
    case SPC_ST_DEFLECT_REQ:
      sel = cause = 0;
      // The call ended on its own before the deflection was confirmed, so the preset success is
      // replaced.
      if (!cnf) v_spc_CallDeflectionCauseSelect = SPC_SELECT_CC, v_spc_CallDeflectionCause = 16;
      break;
    default:
      // No release was in progress: a cause recorded earlier in the call wins over the received
      // one.
      if (c->v_DisconnectCause != 0) sel = SPC_SELECT_SPV, cause = c->v_DisconnectCause;
      break;
  }
  u8 attempts = 0, wait = 0;
  // Repeat attempts are offered just for outgoing calls that failed before connecting. Cause 17 at
  // attempt 0 gives ten attempts and a wait of 5.
  if (st >= SPC_ST_CONFIRMED && st <= SPC_ST_ALERTING) {
    attempts = spc3_10GetMaxNumOfRepeatAttempts(sel, cause);
    wait = spc3_11GetRepeatAttemptWaitTime(attempts);
  }
  // Idle before the lists are built, so the ended call shows 0 there and not 16. The slot stays
  // occupied until the kill, which the counts below rely on.
  c->v_CallState = SPC_ST_IDLE;
  if (spc3_48NumberOfInstanceCreated() == 1) spc3_02SwitchAudioReq(slot, 17, 1);
  if (s_spc_Indicators.v_SwapIndicator) spc1_98SwapCallReleased(slot);
  spc0_UpdateStatusList();
  // A release somebody asked for is confirmed to that process alone. Any other end is announced as
  // an indication, with the repeat advice.
  if (st == SPC_ST_RELEASE_REQ || st == SPC_ST_DEFLECT_REQ) {
    t_spc_AppiCallDisconnectCnf d = {};
    spc2_93SetCallIdListStatus(d.a_CallIdListStatus);
    d.v_CallId = c->v_CallId;
    d.v_CallDeflectionCauseSelect = v_spc_CallDeflectionCauseSelect;
    d.v_CallDeflectionCause = v_spc_CallDeflectionCause;
    spc0_Reply(&c->s_TransmitProcessInfo, APPI_CALL_DISCONNECT_CNF, &d, sizeof d);
  } else {
    t_spc_AppiAsyncDisconnectInd d = {};
    d.v_CauseSelect = sel, d.v_Cause = cause;
    spc2_93SetCallIdListStatus(d.a_CallIdListStatus);
    d.v_CallId = c->v_CallId;
    d.v_MaxNumberOfCallRepeatAttempts = attempts;
    d.v_RepeatCallAttemptWaitingTime = wait;
    spc3_01SendMsgAppiInd(slot, APPI_CALL_ASYNC_DISCONNECT_IND, &d, sizeof d);
  }
  t_spc_AppiDisconnectNotificationInd note = {};
  note.v_TransactionId = c->v_Ti;
  note.v_DisconnectionSource = cnf ? 0 : 1;
  const u8 k = spc2_98GetIndexFromDiscCause(slot);
  // The recorded cause is used only for a confirmed release and when the entry really belongs to
  // this slot. The entry is then freed, and the flag stays set while the other entry is in use.
  if (cnf && v_spc_DisconnectReqFromMmi && a_spc_DiscCause[k].v_Instance == slot) {
    note.v_CauseSelect = a_spc_DiscCause[k].v_CauseSelect, note.v_Cause = a_spc_DiscCause[k].v_Cause;
    a_spc_DiscCause[k].v_Instance = SPC_NONE;
    v_spc_DisconnectReqFromMmi = a_spc_DiscCause[1 - k].v_Instance != SPC_NONE;
  } else if (msel == CMR_CLASS_CC) {
    note.v_CauseSelect = CMR_CLASS_CC, note.v_Cause = mcause;
  } else if (msel == 65 && mcause == 38) {
    note.v_CauseSelect = 24, note.v_Cause = 2;
  } else {
    note.v_CauseSelect = msel, note.v_Cause = spc2_97GetCapiSimCause(mcause);
  }
  upv_SendSpv(PROCESS_SPC, PROCESS_STK, APPI_CALL_DISCONNECT_NOTIFICATION_IND, &note, sizeof note);
  // While the slot is still occupied, a count of 1 identifies the last call.
  spc1_102CommunicationEnded(sel, cause);
  spc3_49KillInstance(slot);
  if (spc3_48NumberOfInstanceCreated() == 0) v_spc_ToneFlags = false;
  // After the kill, so that this call no longer holds back the answer the access process may be
  // waiting for.
  spc3_60SetFlagAccDisconnectCause();
  return nullptr;
}

// ---- Emergency requests -----------------------------------------------------------------------
t_RtkState spc2_25AppiCallCheckEmergencyReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &from);
  const auto r = Req<t_spc_AppiCheckEmergencyReq>(m);
  char digits[UPV_PHONE_NUMBER_SIZE + 1];
  DigitsOf(r.s_CalledNumber, digits);
  t_spc_AppiCheckEmergencyCnf cnf = {};
  cnf.s_CalledNumber = r.s_CalledNumber;
  // The result depends on the asking process and its command as well as on the digits, so the same
  // number can be an emergency number for one requester and not for another.
  cnf.v_EmergencyStatus = spc3_09CheckEmergencyNumber(from.v_ProcessName, digits, r.v_RestrictionCmd) ? 1 : 0;
  spc0_Reply(&from, APPI_CALL_CHECK_EMERGENCY_CNF, &cnf, sizeof cnf);
  return nullptr;
}

t_RtkState spc2_26AppiCallEmergencyNumbersReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  upv0_30StoreRcvMsg(o, &from);
  t_spc_AppiEmergencyNumbersCnf cnf = {};
  // Filled from the front without gaps. With all six rows in use and no 999 among them, the list
  // is full and 999 is not added.
  u8 k = 0;
  bool has999 = false;
  for (const auto& row : a_spc_EmergencyNumber) {
    char d[7];
    BcdRowToDigits(row, d, sizeof d);
    if (d[0] == 0) continue;
    std::memcpy(cnf.a_EmergencyNumbersList[k++].a_Number, d, sizeof d);
    has999 = has999 || Equals(d, "999");
  }
  // 999 closes the list when the card did not give it; the list carries no other built-in number.
  if (!has999 && k < 6) std::memcpy(cnf.a_EmergencyNumbersList[k].a_Number, "999", 4);
  spc0_Reply(&from, APPI_CALL_EMERGENCY_NUMBERS_CNF, &cnf, sizeof cnf);
  return nullptr;
}

t_RtkState spc1_00UnexpectedEvent(t_RtkObject* o);

}  // namespace

// Called from spc0_0Init when the process starts. The pointers are set to null without a release,
// because the memory they named belonged to the previous start of the kernel; calling this while
// blocks are held would lose them.
void spc0_ResetLocal() {
  s_spc_TransmitProcessInfo = s_spc_SaveProcessInfo = {};
  v_spc_EndOfInitAck = v_spc_SimElement = 0;
  v_spc_SimCardType = ACC_CARD_PRESENT;
  p_spc_MoCallSetupParamSave = nullptr;
  s_spc_InitRequest = nullptr;
  v_spc_BcListRspKept = v_spc_BcAck = v_spc_DisconnectReqFromMmi = false;
  v_spc_BCResponseExpected = v_spc_BcRjtCauseSelect = v_spc_BcRjtCause = 0;
  for (auto& e : a_spc_DiscCause) e = {SPC_NONE, 0, 0};
  v_spc_CallDeflectionCauseSelect = v_spc_CallDeflectionCause = 0;
  v_spc_CurrentCallAttempt = v_spc_MaxRepeatAttempts = 0;
  v_spc_Instance2 = SPC_NONE;
  v_spc_DelayOnOpenAudio2 = vl_AudioOpened = v_spc_ToneFlags = false;
  spc1_ResetServices();
}

// ---- Shared routines --------------------------------------------------------------------------
t_ProcessIdentity spc0_Self() { return Rtk_Identity(0, PROCESS_SPC); }

// Builds a call control message from values in parameter order and sends it. The position in the
// array decides the meaning, so callers fill unused places with empty entries. A false return
// means that nothing was sent.
bool spc0_SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb) {
  u8 buf[k_Header + 160];
  const u16 len = guf3_5CapiBuildMsg(vp_Op, buf, sizeof buf, pp_Values, vp_Nb);
  if (len < k_Header) {  // SPC's own values: a layout that refuses them is SPC's fault
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x65010000u | vp_Op);
    return false;
  }
  SendKernel(PROCESS_CMR, vp_Op, buf + k_Header, static_cast<u16>(len - k_Header));
  return true;
}

void spc0_SendAppi(u8 vp_To, u8 vp_Instance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPC, vp_To, vp_Instance, vp_Op, pp_Body, vp_Len);
}

namespace {
// The data call manager's copy of an indication of a call it set up goes to its transaction
// instance alone: through the router an indication it broadcasts would reach its registered
// applications instead, and the manager would never learn that its call connected or ended.
void SendToDcm(u8 vp_Instance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  // The memory holds the full application header even though the kernel sends the message
  // directly, because the receiver expects the body behind that header.
  const u16 total = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return;
  std::memset(m, 0, total);
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + UPV_APPI_HEADER_SIZE, pp_Body, vp_Len);
  m->v_Length = total;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPC), Rtk_Identity(vp_Instance, PROCESS_DCM), vp_Op, m);
}
}  // namespace

// Sends an indication by way of the router and returns how many copies it sent, which the offered
// call uses as the number of answers to expect; 0 also stands for a lack of memory. The slot must
// still exist, since its owner decides whether the data call manager gets a copy.
u8 spc3_01SendMsgAppiInd(u8 vp_Slot, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const u16 total = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Len);
  auto* m = static_cast<t_upv_AppiMsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return 0;
  std::memset(m, 0, total);
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + UPV_APPI_HEADER_SIZE, pp_Body, vp_Len);
  m->s_FsmHeader.v_Length = total;
  const u8 sent = rap1_1SendAppiMessage(PROCESS_SPC, 0, PROCESS_MMI, 0, vp_Op, &m->s_FsmHeader);
  const t_spc_Call* c = Call(vp_Slot);
  // The manager gets its own copy of just the two indications named here, and only for a call it
  // set up itself.
  if (c != nullptr && c->s_SetupOwner.v_ProcessName == PROCESS_DCM &&
      (vp_Op == APPI_CALL_ASYNC_DISCONNECT_IND || vp_Op == APPI_CALL_MO_CONNECT_IND))
    SendToDcm(c->s_SetupOwner.v_ProcessInst, vp_Op, pp_Body, vp_Len);
  return sent;
}

void spc0_Reply(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  spc0_SendAppi(pp_To->v_ProcessName, pp_To->v_ProcessInst, vp_Op, pp_Body, vp_Len);
}

bool spc0_Decode(t_MsgHeader* pp_Msg, T_capi_decode_table* pp_Table) {
  // Cleared before anything can fail, so a caller does not find entries of an earlier message.
  std::memset(pp_Table, 0, sizeof *pp_Table);
  if (pp_Msg == nullptr) return false;
  return guf3_1CapiDecodeMsg(pp_Msg->v_OperationType, reinterpret_cast<u8*>(pp_Msg), pp_Table) != 0;
}
// An absent parameter gives vp_Default. Callers pass SPC_NONE for the transaction, which
// spc3_44TiCheck matches to no call.
u8 spc0_Octet(const T_capi_decode_table* pp_Table, u8 vp_Id, u8 vp_Default) {
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Table);
  return p == nullptr ? vp_Default : p[0];
}
const u8* spc0_Value(const T_capi_decode_table* pp_Table, u8 vp_Id, u16* pp_Len) {
  *pp_Len = 0;
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Table);
  const u16 n = guf3_4CapiGetParameterLen(vp_Id, pp_Table);
  if (p == nullptr || n == 0) return nullptr;
  // A variable parameter begins with its length: one octet, or three when the first is 255. With n
  // = 5 and a first octet of 4, the result is 4 octets from p + 1. A parameter with nothing behind
  // the prefix counts as absent.
  const u16 skip = p[0] == 255 ? 3 : 1;
  if (n <= skip) return nullptr;
  *pp_Len = static_cast<u16>(n - skip);
  return p + skip;
}

// Has to follow each change of a call's state, line, hold or multiparty data that other tasks
// should see. Both results are built in local variables and copied together, which keeps the
// region short and the pair consistent.
void spc0_UpdateStatusList() {
  u8 list[SPC_NB_CALLS] = {};
  u8 release = 0;
  for (const t_spc_Call* c : p_spc_Call) {
    if (c == nullptr) continue;
    const u8 st = c->v_CallState;
    // Counted before the id test, because a set-up in these two states has no call id yet and
    // would be skipped by it.
    if (st == SPC_ST_RESTRICTION || st == SPC_ST_SETUP_SENT) release = static_cast<u8>(release | SPC_PRESENT_MO_SETUP);
    if (c->v_CallId < 1 || c->v_CallId > SPC_NB_CALLS) continue;
    list[c->v_CallId - 1] = StatusOf(*c);
    // Call id 3 sets bit 2, value 4. Calls still offered or waiting for a channel get no bit, in
    // step with the refusal in spc2_60AppiCallDisconnectReq.
    if (st != SPC_ST_OFFERED && st != SPC_ST_WAIT_CHAN) release = static_cast<u8>(release | 1u << (c->v_CallId - 1));
  }
  RtkEnterRegion();
  std::memcpy(a_spc_CallIdListStatus, list, sizeof list);
  v_spc_CallsToRelease = release;
  RtkLeaveRegion();
}

u8 spc2_94CallsToRelease() {
  RtkEnterRegion();
  const u8 v = v_spc_CallsToRelease;
  RtkLeaveRegion();
  return v;
}

void spc2_93SetCallIdListStatus(u8* pp_List) {
  RtkEnterRegion();
  std::memcpy(pp_List, a_spc_CallIdListStatus, SPC_NB_CALLS);
  RtkLeaveRegion();
}

// Takes the lowest free slot and leaves the record without call id, transaction and owner.
// SPC_NONE means that all slots are occupied or no memory is left. On success the caller must
// either carry the call on or kill the slot again.
u8 spc3_43CreateInstance() {
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    if (p_spc_Call[s] != nullptr) continue;
    auto* c = static_cast<t_spc_Call*>(RtkGetMemory(sizeof(t_spc_Call)));
    if (c == nullptr) return SPC_NONE;
    InitInstance(c);
    p_spc_Call[s] = c;
    return s;
  }
  return SPC_NONE;
}

// Frees a call with what depends on it: the duration timer of a charged call and a delayed audio
// opening would otherwise act on a slot that is gone. It is harmless for a free slot. The record's
// memory ends here, so pointers to it must not be used afterwards.
void spc3_49KillInstance(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  if (c->p_Aoc != nullptr) spc3_30DeleteCdurTimer(vp_Slot);
  if (v_spc_Instance2 == vp_Slot) v_spc_DelayOnOpenAudio2 = false;
  RtkReleaseMemory(c);
  p_spc_Call[vp_Slot] = nullptr;
  // The slot is emptied before the count. Swap, transfer and multiparty operations involve calls,
  // so when none is left their flags are reset for the next one.
  if (spc3_48NumberOfInstanceCreated() == 0) {
    s_spc_Indicators.v_SwapIndicator = false;
    s_spc_Indicators.v_SwapStatus = 0;
    s_spc_Indicators.v_EctIndicator = false;
    s_spc_Indicators.v_MptyIndicator = SPC_NONE;
  }
  spc0_UpdateStatusList();
}

// Gives the lowest id not in use, so ids are reused: with 1 and 2 taken the next is 3, and after
// call 1 ends it is 1 again. 0 means that none is free.
u8 spc3_41AssignCallId() {
  for (u8 id = 1; id <= SPC_NB_CALLS; ++id)
    if (spc3_47ReturnInstance(id) == SPC_NONE) return id;
  return 0;
}
// SPC_NONE is excluded from the match. Calls without a transaction hold that value, and a message
// lacking the parameter would otherwise reach one of them.
u8 spc3_44TiCheck(u8 vp_Ti) {
  for (u8 s = 0; s < SPC_NB_CALLS; ++s)
    if (p_spc_Call[s] != nullptr && p_spc_Call[s]->v_Ti == vp_Ti && vp_Ti != SPC_NONE) return s;
  return SPC_NONE;
}
// Id 0 matches no call for the same reason: it is what a record holds before its id is assigned.
u8 spc3_47ReturnInstance(u8 vp_CallId) {
  for (u8 s = 0; s < SPC_NB_CALLS; ++s)
    if (p_spc_Call[s] != nullptr && p_spc_Call[s]->v_CallId == vp_CallId && vp_CallId != 0) return s;
  return SPC_NONE;
}
// The range follows the order of the states and runs over outgoing set-ups, cancelled ones
// included, and over incoming calls until they are active.
bool spc3_46CallSetupInProgress() {
  for (const t_spc_Call* c : p_spc_Call)
    if (c != nullptr && c->v_CallState >= SPC_ST_RESTRICTION && c->v_CallState <= SPC_ST_ANSWERED) return true;
  return false;
}
// Counts occupied slots in any state, including a call that is just ending and has not been killed
// yet.
u8 spc3_48NumberOfInstanceCreated() {
  u8 n = 0;
  for (const t_spc_Call* c : p_spc_Call) n = static_cast<u8>(n + (c != nullptr));
  return n;
}
u8 spc3_55NumberOfCallConnected() {
  u8 n = 0;
  for (const t_spc_Call* c : p_spc_Call) n = static_cast<u8>(n + (c != nullptr && c->v_CallConnected));
  return n;
}

// Needs a transaction from call control, so callers keep calls without one away from it. The
// call's state is left for the caller to set.
void spc1_04SendCallDisconnectReq(u8 vp_Slot, u8 vp_Cause) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {vp_Cause, nullptr, 0}, {}, {}, {}};
  spc0_SendCapi(CAPI_CALL_DISCONNECT_REQ, v, 6);
}

// Releases the calls that vp_Reason concerns and stores the reason as their state, from which
// spc1_60CallDisconnect later derives the reported cause. Calls already being released are
// skipped, so their first reason stands.
void spc3_35DisconnectCalls(u8 vp_Reason) {
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    t_spc_Call* c = p_spc_Call[s];
    if (c == nullptr || c->v_CallState < SPC_ST_RESTRICTION || c->v_CallState > SPC_ST_ACTIVE) continue;
    bool release = false;
    // Switch-off takes all calls and card removal spares emergency calls. The two charging reasons
    // go by v_AocState: 3 for a missing count, 2 or 3 for a card error. A reason without its own
    // case releases nothing.
    switch (vp_Reason) {
      case SPC_ST_REL_SWITCH_OFF:
        release = true;
        break;
      case SPC_ST_REL_CARD_OUT:
        release = !c->v_EmergencyCall;
        break;
      case SPC_ST_REL_NO_COUNT:
        release = c->v_AocState == 3;
        break;
      case SPC_ST_REL_SIM_ERROR:
        release = c->v_AocState == 2 || c->v_AocState == 3;
        break;
      default:
        break;
    }
    if (!release) continue;
    if (c->v_Ti == SPC_NONE && (c->v_CallState == SPC_ST_SETUP_SENT || c->v_CallState == SPC_ST_CANCELLED)) {
      // Call control has the set-up but no transaction yet: released at its confirmation.
      if (c->v_CallState == SPC_ST_SETUP_SENT) c->s_SetupOwner = c->s_TransmitProcessInfo;
      c->v_CallState = SPC_ST_CANCELLED;
      continue;
    }
    spc3_30DeleteCdurTimer(s);
    // A call still in its restriction check has no transaction and is merely marked.
    // spc1_50CallSwitchOffInd then looks for such calls and ends them itself.
    if (c->v_Ti != SPC_NONE) spc1_04SendCallDisconnectReq(s, 16);
    c->v_CallState = vp_Reason;
  }
  spc0_UpdateStatusList();
}

void spc2_03SendAppiCallNotification(u8 vp_Slot, u8 vp_Id) {
  const t_spc_Call* c = Call(vp_Slot);
  const t_spc_AppiNotification n = {c != nullptr ? c->v_CallId : SPC_NONE, vp_Id};
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_NOTIFICATION_IND, &n, sizeof n);
}

// Opens (16, 18), closes (17) or mutes (19) the audio path and then tells the applications the
// same code. A request that has no effect, for a data call or with the path already closed,
// returns before the notification.
void spc3_02SwitchAudioReq(u8 vp_Slot, u8 vp_Code, u8 vp_Mode) {
  const t_spc_Call* c = Call(vp_Slot);
  // Mode 0 sets the register bits, mode 1 clears them, and other modes leave them alone. This
  // comes before the checks below and so happens even when the rest of the request is ignored.
  if (vp_Mode == 0) heci1_9ModifyBitRegister(51, PROCESS_HAU, 3, 4, 1);
  if (vp_Mode == 1) heci1_9ModifyBitRegister(51, PROCESS_HAU, 3, 4, 0);
  if (vp_Code == 16 || vp_Code == 18) {
    if (c == nullptr || !c->v_SpeechCall) return;
    vl_AudioOpened = true;
    v_hau_Call_Active = 1;
    t_hau_Mobi_OpenReq open = {};
    hau4_1InitOpenConfig(0, &open.st_AudioConfig);
    open.st_AudioConfig.u_Config.st_CommConfig.v_OpenMicroStatus = vp_Mode;
    // The request structure includes the kernel header, which SendKernel supplies itself, so the
    // body is taken from behind it.
    SendKernel(PROCESS_HAU, MOBI_HAU_OPEN_REQ, reinterpret_cast<const u8*>(&open) + k_Header, sizeof open - k_Header);
    hau3_20CallAmplifierOn(k_AmplifierIdentity);
  } else if (vp_Code == 17 || vp_Code == 19) {
    if (!vl_AudioOpened) return;
    if (vp_Code == 17) {
      vl_AudioOpened = false;
      v_hau_Call_Active = 0;
      hau3_21CallAmplifierOff(k_AmplifierIdentity);
      const u8 type = 0;
      SendKernel(PROCESS_HAU, MOBI_HAU_CLOSE_REQ, &type, 1);
      hau3_22CallVoiceClarityOff();
    } else {
      const u8 suspend = 0;
      SendKernel(PROCESS_HAU, MOBI_HAU_AUDIO_MUTE_REQ, &suspend, 1);
    }
  } else {
    return;
  }
  spc2_03SendAppiCallNotification(vp_Slot, vp_Code);
}

// ---- Emergency numbers and the set-up format --------------------------------------------------
bool spc3_09CheckEmergencyNumber(u8 vp_Sender, const char* pp_Digits, u8 vp_RestrictionCmd) {
  // The tests run from the most general to the most restricted: numbers valid for everyone, 911
  // for all but the toolkit, further numbers without a card, a number tied to the serving country,
  // and last the card's codes.
  const char* d = pp_Digits;
  if (Equals(d, "112") || Equals(d, "999")) return true;
  if (Equals(d, "911")) return vp_Sender != PROCESS_STK;
  if (v_spc_SimCardType == k_CardNone)
    for (const char* e : {"000", "08", "110", "118", "119"})
      if (Equals(d, e)) return true;
  if (Equals(d, "000") && (rrm99_00ReturnUnsignedValue(52, 0) & 0xFFF) == 0x505) return true;
  // The card's codes do not count for the toolkit or for restriction commands 4 and 8. The
  // built-in numbers above have been tried by then and are not affected.
  if (vp_Sender == PROCESS_STK || vp_RestrictionCmd == 4 || vp_RestrictionCmd == 8) return false;
  // A low half of 2 means that access is allowed. Without it the stored rows are not consulted.
  if ((upv1_13TestAllAccessFiles(UPV_EF_ECC) & 0x0F) != 2) return false;
  for (u8 r = 1; r < 6; ++r) {
    char e[8];
    BcdRowToDigits(a_spc_EmergencyNumber[r], e, sizeof e);
    // Unused rows decode to an empty string, which must not match an empty dialled number.
    if (e[0] != 0 && Equals(d, e)) return true;
  }
  return false;
}

// Gives 0 for speech, 1 for data and 2 for the second line. A repeat indicator means data whatever
// the lists hold, and an empty list means speech.
u8 spc3_04GetLineAndBcListType(const t_upv_BcList* pp_List, u8 vp_AlsLine) {
  u8 type = 0;
  if (pp_List->v_RepeatIndicator != 0) {
    type = 1;
  } else if (pp_List->s_BcList1.v_Length != 0) {
    const u8 itc = pp_List->s_BcList1.a_Contents[0] & 0x07;
    type = itc == 0 ? 0 : (itc == 6 ? 2 : 1);
  }
  if (vp_AlsLine == 1) type = 2;
  return type;
}

u16 spc1_01BuildCallSetupReq(const t_spc_AppiMoSetupReq* r, u8 vp_LineType, u8* pp_Msg, u16 vp_Size) {
  u8 bc[2 + 2 * (1 + UPV_BC_SIZE)], llc[2 + 2 * 14], hlc[2 + 2 * 4], cug[3], called[1 + 22], clir = r->v_ClirSelect,
                                                                                             line = 1;
  const u16 bc_len =
      SetList(r->s_BcList.v_RepeatIndicator, r->s_BcList.s_BcList1.v_Length, r->s_BcList.s_BcList1.a_Contents,
              r->s_BcList.s_BcList2.v_Length, r->s_BcList.s_BcList2.a_Contents, UPV_BC_SIZE, bc);
  u16 cug_len = 0;
  // The group parameter is sent if there is an index or the suppression is asked for; in the
  // second case alone the index goes as 0. Index 300 is 0x012C and gives three octets:
  // suppression, 01, 2C. Index 5 gives two.
  if (r->v_CugIndex != 0xFFFF || r->v_CugSuppressIndication != 0) {
    cug[0] = r->v_CugSuppressIndication;
    const u16 index = r->v_CugIndex == 0xFFFF ? 0 : r->v_CugIndex;
    if (CugLen(index) == 1) {
      cug[1] = static_cast<u8>(index);
      cug_len = 2;
    } else {
      cug[1] = static_cast<u8>(index >> 8), cug[2] = static_cast<u8>(index);
      cug_len = 3;
    }
  }
  // The called party BCD number IE as call control reads it: its length octet, then the
  // type of number and the digits (at most 22 octets of contents).
  const u8 n = upv3_21PhoneNumToBcd(&r->s_CalledNumber, called, sizeof called);
  // A result of one octet or none has no digits, and the called number is then left out.
  const u16 called_len = n > 1 ? n : 0;
  const u16 llc_len = SetList(r->s_LlcList.v_RepeatIndicator, r->s_LlcList.v_Llc1Length, r->s_LlcList.a_Llc1Contents,
                              r->s_LlcList.v_Llc2Length, r->s_LlcList.a_Llc2Contents, 13, llc);
  const u16 hlc_len = SetList(r->s_HlcList.v_RepeatIndicator, r->s_HlcList.v_Hlc1Length, r->s_HlcList.a_Hlc1Contents,
                              r->s_HlcList.v_Hlc2Length, r->s_HlcList.a_Hlc2Contents, 3, hlc);
  // The called party subaddress IE as call control reads it: its length octet, then the contents
  // from octet 3 (at most 21 octets, 3GPP TS 24.008 10.5.4.8); a longer one is left out.
  u8 sub[1 + SPC_SUBADDRESS_SIZE];
  const u8 sub_n = r->s_CalledSubAddress.v_Length;
  const u16 sub_len = sub_n >= 1 && sub_n <= SPC_SUBADDRESS_SIZE ? static_cast<u16>(1 + sub_n) : 0;
  if (sub_len != 0) {
    sub[0] = sub_n;
    std::memcpy(sub + 1, r->s_CalledSubAddress.a_Contents, sub_n);
  }
  line = vp_LineType == 2 ? 1 : 0;
  // A length of 0 becomes a null pointer, which is how the builder is told that an optional
  // parameter is absent.
  const auto lp = [](const u8* p, u16 len) { return t_guf_CapiValue{0, len != 0 ? p : nullptr, len}; };
  // The order is the parameter order of the set-up request, and the empty entries hold the places
  // of parameters not sent from here. Leaving one out would shift all that follow.
  const t_guf_CapiValue v[11] = {lp(bc, bc_len),
                                 lp(cug, cug_len),
                                 {},
                                 lp(called, called_len),
                                 lp(sub, sub_len),
                                 lp(llc, llc_len),
                                 lp(hlc, hlc_len),
                                 {},
                                 {},
                                 lp(&clir, clir != 0 ? 1 : 0),
                                 lp(&line, vp_LineType == 2 ? 1 : 0)};
  return guf3_5CapiBuildMsg(CAPI_CALL_SETUP_REQ, pp_Msg, vp_Size, v, 11);
}

// Works in half ticks, rounds down and adds one, so the time is not cut short: 1 tenth gives 21 /
// 2 + 1 = 11 ticks, about 101.5 ms, and 10 tenths give 109. Up to 42949 tenths the product stays
// within 32 bits.
u32 spc3_TicksOf(u32 vp_Tenths) { return (vp_Tenths * 100000u / 4615u) / 2u + 1u; }

// ---- State tables -----------------------------------------------------------------------------
namespace {
t_RtkState spc1_00UnexpectedEvent(t_RtkObject* o);
}

#define SPC_ROW(op, handler, next) RTK_ROW(op, handler, next)
// Marks the rows whose handler names the next state, such as the start-inits, which go to a wait
// state or to idle depending on whether a read was started.
#define SPC_NEXT RTK_NEXT_FROM_HANDLER

// Messages served alike before and after the start-up. The initial and the idle tables continue
// into it, while the wait tables do not: there even a new start-init has to wait until the read
// under way is finished.
extern const t_OperationDescriptor a_spc_Common[] = {
    SPC_ROW(APPI_CALL_CHECK_EMERGENCY_REQ, spc2_25AppiCallCheckEmergencyReq, nullptr),
    SPC_ROW(APPI_CALL_EMERGENCY_NUMBERS_REQ, spc2_26AppiCallEmergencyNumbersReq, nullptr),
    SPC_ROW(APPI_CALL_STATUS_REQ, spc2_55AppiCallStatusReq, nullptr),
    SPC_ROW(APPI_CALL_SERVICES_REQ, spc2_70AppiCallServicesReq, nullptr),
    SPC_ROW(APPI_CALL_READ_REQ, spc2_80AppiCallReadReq, nullptr),
    SPC_ROW(APPI_CALL_SAVE_REQ, spc2_81AppiCallSaveReq, SPC_NEXT),
    SPC_ROW(SPV_CALL_DISCONNECT_IND, spc1_50CallSwitchOffInd, nullptr),
    SPC_ROW(APPI_ACC_SIM_CARD_IN_IND, SimCardInInd, nullptr),
    SPC_ROW(SPV_CALL_START_INIT_ECC_REQ, spc1_70StartInitEccReq, SPC_NEXT),
    SPC_ROW(SPV_CALL_START_INIT_AOC_REQ, spc1_71StartInitAocReq, SPC_NEXT),
    SPC_ROW(SPV_NEW_STATUS_IND, spc1_75NewStatusInd, nullptr),
    SPC_ROW(MOBI_SAP_RECORD_INCREASE_REQ + MOBI_SAP_CNF, spc1_85SimIncreaseCnfForAcm, nullptr),
    SPC_ROW(MOBI_SAP_RECORD_INCREASE_REQ + MOBI_SAP_ERR, spc1_89SimIncreaseError, nullptr),
    RTK_DEFAULT_ROW(spc1_00UnexpectedEvent, nullptr),
};

// The switch-off and the answers to the emergency codes' read (from the card or the memory manager).
#define SPC_ECC_ROWS                                                        \
  SPC_ROW(SPV_CALL_DISCONNECT_IND, spc1_50CallSwitchOffInd, nullptr),       \
      SPC_ROW(MOBI_SAP_BINARY_READ_CNF, spc1_86SimReadCnfForEcc, SPC_NEXT), \
      SPC_ROW(MOBI_SMM_BINARY_READ_CNF, spc1_86SimReadCnfForEcc, SPC_NEXT), \
      SPC_ROW(MOBI_SAP_BINARY_READ_ERR, spc1_87SimReadError, SPC_NEXT),     \
      SPC_ROW(MOBI_SMM_BINARY_READ_ERR, spc1_87SimReadError, SPC_NEXT)

// The state after creation. It has no rows for calls, so call traffic is unexpected until a
// start-init has brought the process to idle.
extern const t_OperationDescriptor a_spc_Init[] = {
    SPC_ECC_ROWS,
    RTK_CONTINUE_ROW(a_spc_Common),
};

// Waits for the ECC read. Besides its answers only the switch-off is served at once, and the save
// row keeps other messages for later, so calls are not lost during the read.
extern const t_OperationDescriptor a_spc_WaitEndOfEccInit[] = {
    SPC_ECC_ROWS,
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(spc1_00UnexpectedEvent, nullptr),
};

// Serves both meter reads. The record answer belongs to the ACM and the binary one to its maximum,
// and the state is left after the first only if no second read could be started.
extern const t_OperationDescriptor a_spc_WaitEndOfAocInit[] = {
    SPC_ROW(SPV_CALL_DISCONNECT_IND, spc1_50CallSwitchOffInd, nullptr),
    SPC_ROW(MOBI_SAP_RECORD_READ_REQ + MOBI_SAP_CNF, spc1_81SimReadCnfForAcm, SPC_NEXT),
    SPC_ROW(MOBI_SMM_RECORD_READ_CNF, spc1_81SimReadCnfForAcm, SPC_NEXT),
    SPC_ROW(MOBI_SAP_BINARY_READ_CNF, spc1_82SimReadCnfForAcmMax, SPC_NEXT),
    SPC_ROW(MOBI_SMM_BINARY_READ_CNF, spc1_82SimReadCnfForAcmMax, SPC_NEXT),
    SPC_ROW(MOBI_SMM_BINARY_READ_ERR, spc1_87SimReadError, SPC_NEXT),
    SPC_ROW(MOBI_SAP_RECORD_READ_REQ + MOBI_SAP_ERR, spc1_87SimReadError, SPC_NEXT),
    SPC_ROW(MOBI_SAP_BINARY_READ_ERR, spc1_87SimReadError, SPC_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(spc1_00UnexpectedEvent, nullptr),
};

// Waits for a meter update. Confirmations and errors of an increase are also handled here without
// leaving the state, since an increase may have been sent before the update began.
extern const t_OperationDescriptor a_spc_WaitEndOfSimUpdate[] = {
    SPC_ROW(SPV_CALL_DISCONNECT_IND, spc1_50CallSwitchOffInd, nullptr),
    SPC_ROW(MOBI_SAP_RECORD_UPDATE_REQ + MOBI_SAP_CNF, spc1_83SimUpdateCnf, SPC_NEXT),
    SPC_ROW(MOBI_SAP_BINARY_UPDATE_CNF, spc1_83SimUpdateCnf, SPC_NEXT),
    SPC_ROW(MOBI_SMM_RECORD_UPDATE_CNF, spc1_83SimUpdateCnf, SPC_NEXT),
    SPC_ROW(MOBI_SMM_BINARY_UPDATE_CNF, spc1_83SimUpdateCnf, SPC_NEXT),
    SPC_ROW(MOBI_SMM_BINARY_UPDATE_ERR, spc1_88SimUpdateError, SPC_NEXT),
    SPC_ROW(MOBI_SAP_RECORD_INCREASE_REQ + MOBI_SAP_CNF, spc1_85SimIncreaseCnfForAcm, nullptr),
    SPC_ROW(MOBI_SAP_RECORD_UPDATE_REQ + MOBI_SAP_ERR, spc1_88SimUpdateError, SPC_NEXT),
    SPC_ROW(MOBI_SAP_BINARY_UPDATE_ERR, spc1_88SimUpdateError, SPC_NEXT),
    SPC_ROW(MOBI_SAP_RECORD_INCREASE_REQ + MOBI_SAP_ERR, spc1_89SimIncreaseError, nullptr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(spc1_00UnexpectedEvent, nullptr),
};

// The working state and the only table with call set-up, in-call services and call control's
// indications. The duration timers have one row per slot, 8 apart, so a larger SPC_NB_CALLS needs
// further rows here or their expiries would be unexpected.
extern const t_OperationDescriptor a_spc_Idle[] = {
    SPC_ROW(APPI_CALL_MO_SETUP_REQ, spc2_20AppiCallMoSetupReq, nullptr),
    SPC_ROW(APPI_CALL_SETUP_RSP, spc2_30AppiCallSetupRsp, nullptr),
    SPC_ROW(APPI_CALL_SETUP_RJT, spc2_31AppiCallSetupReject, nullptr),
    SPC_ROW(APPI_CALL_ANSWER_REQ, spc2_32AppiCallAnswerReq, nullptr),
    SPC_ROW(APPI_CALL_HOLD_REQ, spc2_40AppiCallHoldReq, nullptr),
    SPC_ROW(APPI_CALL_RETRIEVE_REQ, spc2_41AppiCallRetrieveReq, nullptr),
    SPC_ROW(APPI_CALL_SWAP_REQ, spc2_42AppiCallSwapReq, nullptr),
    SPC_ROW(APPI_CALL_MPTY_REQ, spc2_43AppiCallMptyReq, nullptr),
    SPC_ROW(APPI_CALL_ECT_REQ, spc2_44AppiCallEctReq, nullptr),
    SPC_ROW(APPI_CALL_DTMF_REQ, spc2_50AppiCallDtmfReq, nullptr),
    SPC_ROW(APPI_CALL_DTMF_SEND_REQ, spc2_51AppiCallDtmfSendReq, nullptr),
    SPC_ROW(APPI_CALL_DISCONNECT_REQ, spc2_60AppiCallDisconnectReq, nullptr),
    SPC_ROW(CAPI_CALL_INFO_IND, spc1_10CallInfoInd, nullptr),
    SPC_ROW(CAPI_CALL_SETUP_CNF, spc1_25CallSetupCnf, nullptr),
    SPC_ROW(CAPI_CALL_SETUP_IND, spc1_30CallSetupInd, nullptr),
    SPC_ROW(CAPI_CALL_CONNECT_ACTIVE_IND, spc1_35CallConnectActiveInd, nullptr),
    SPC_ROW(CAPI_CALL_HOLD_CNF, spc1_40CallHoldCnf, nullptr),
    SPC_ROW(CAPI_CALL_RETRIEVE_CNF, spc1_41CallRetrieveCnf, nullptr),
    SPC_ROW(CAPI_CALL_CDUR_SUSPEND_IND, spc1_57CallCdurSuspendInd, nullptr),
    SPC_ROW(CAPI_CALL_CDUR_RESUME_IND, spc1_58CallCdurResumeInd, nullptr),
    SPC_ROW(CAPI_CALL_DISCONNECT_IND, spc1_60CallDisconnect, nullptr),
    SPC_ROW(CAPI_CALL_DISCONNECT_CNF, spc1_60CallDisconnect, nullptr),
    SPC_ROW(CAPI_CALL_DTMF_FINISH_IND, spc1_103DtmfSendFinishInd, nullptr),
    SPC_ROW(SPV_CHECK_RESTRICTION_CNF, spc1_20CheckRestrictionCnf, nullptr),
    SPC_ROW(SPV_CHECK_RESTRICTION_ERR, spc1_21CheckRestrictionErr, nullptr),
    SPC_ROW(SPC_TIMER_PACING, spc1_55SimIncreaseTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_AUDIO, AudioDelayExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 0 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 1 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 2 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 3 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 4 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 5 * 8, spc1_56CdurTimerExpiry, nullptr),
    SPC_ROW(SPC_TIMER_CDUR + 6 * 8, spc1_56CdurTimerExpiry, nullptr),
    RTK_CONTINUE_ROW(a_spc_Common),
};

namespace {
// The list handed over when an unexpected message is reported. A new state table has to be added
// before the closing null.
const t_upv_FsmTable ar_spc_FsmTable[] = {
    {a_spc_Init}, {a_spc_WaitEndOfAocInit}, {a_spc_WaitEndOfEccInit}, {a_spc_WaitEndOfSimUpdate}, {a_spc_Idle},
    {nullptr}};
t_RtkState spc1_00UnexpectedEvent(t_RtkObject* o) {
  // Reports the message and returns null, so the state and the calls stay as they are.
  upv0_70UnexpectedEvent(SPC_MODULE, PROCESS_SPC, ar_spc_FsmTable, o);
  return nullptr;
}
}  // namespace

// The process data as a start leaves it (a restart of the kernel creates the process again).
void spc0_0Init() {
  for (auto& c : p_spc_Call) c = nullptr;  // the pools of the previous start are gone
  // The same values as in the definition above, needed again because a restart does not run the
  // static initialisation a second time.
  s_spc_Indicators = {false, false, 0, false, false, false, true, false, 0, false, SPC_NONE};
  v_spc_CallInstance = v_spc_CallOperationInstance = v_spc_CallHoldReqInstance = SPC_NONE;
  v_spc_SimAcm = v_spc_SimAcmMax = SPC_UNKNOWN;
  v_spc_CCM = v_spc_PrevRoundCCM = v_spc_CurrentAcmIncrement = 0;
  v_spc_CdurTimers = v_spc_SimErrorCause = v_spc_AccDisconnectCause = 0;
  // All rows are blanked first and 112 is then written over the start of row 0, whose third octet
  // keeps the filler.
  for (u8 r = 0; r < 6; ++r) std::memset(a_spc_EmergencyNumber[r], 0xFF, 3);
  a_spc_EmergencyNumber[0][0] = 0x11, a_spc_EmergencyNumber[0][1] = 0xF2;
  std::memset(a_spc_CallIdListStatus, 0, sizeof a_spc_CallIdListStatus);
  v_spc_CallsToRelease = 0;
  // All data must be in order before the instance is created below, because from then on the
  // process can receive messages.
  spc0_ResetLocal();
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SPC, &id);
}
