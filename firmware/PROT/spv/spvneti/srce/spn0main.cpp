// Network supervisor (process 44): the process frame, registration with MM, the
// PLMN selector and forbidden lists, the network search, GPRS class changes with
// the delayed detach, radio on/off and restart.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "henif.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23sm.h"
#include "l23smr.h"
#include "rap.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spn_priv.h"
#include "upvsap.h"

// Flags shared by the handlers below. InitGlobalDatas clears the whole structure and then restores
// the PLMN mode and the radio-off flag from the network settings block, so any other field added
// here starts at zero after an initialisation.
t_spn_Status s_spn_Status = {};
// Several start values are markers. v_spn_LengthPlmnSel counts three-octet entries, not octets,
// and 255 means that the file has not been read. v_spn_CurrGprsState starts at 7 because the tests
// below take 4 as attached. A band of 255 stands for none.
u8 v_spn_CurrRegState = 0, v_spn_CurrGprsState = 7, v_spn_AccessPreviousRegState = 0, v_spn_SimConfiguration = 0,
   v_spn_SimPhase = 0, v_spn_BandIndication = 255, v_spn_LengthPlmnSel = 255, Attach_Cause = 0;
u16 v_spn_VisitedMcc = SPN_NONE, v_spn_VisitedMnc = SPN_NONE, v_spn_LacIdentity = SPN_NO_LAC, v_spn_CellIdentity = 0;
u16 spn1_141GetVisitedMcc() { return v_spn_VisitedMcc; }
// ACC's mode (0 off, 1 limited, 2 GSM, 3, 4, 5 GPRS) to MM's requested registration.
const u8 a_spn_RegStateTransform[6] = {2, 0, 1, 3, 4, 5};
// Each object keeps the requester of one kind of request, so that an answer can be sent when MM,
// the SIM or the radio has replied. A new request of the same kind overwrites it. s_spn_CurrCtxt
// serves both the initialisations and the PLMN list requests; the wait states hold such requests
// back, which keeps the stored requester valid until it is answered.
t_upv_RcvObject s_spn_CurrCtxt = {}, s_spn_Registration = {}, s_spn_AccRegistration = {}, s_spn_GprsRegistration = {},
                s_spn_AvailPlmn = {}, s_spn_RadioMode = {}, s_spn_RestartRequest = {};
u8 v_spn_InitId = 0, v_spn_InitFlag = 0;
// The mode to register with once MM confirms its reset (0: none).
u8 v_spn_RegisterAfterReset = 0;

namespace {

// Messages have two body offsets: kernel messages carry their data right after this header, while
// APPI messages carry it after UPV_APPI_HEADER_SIZE. Reading with the wrong helper shifts every
// field.
constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u16 k_NetSettingsBlock = 0x0F05, k_ManualMccBlock = 0x0F3C, k_ManualMncBlock = 0x0F3D,
              k_ImsiLengthBlock = 0x0F4B, k_ImsiBlock = 0x0F4C, k_DetachDelayBlock = 0x1505;
constexpr u8 k_ImsiMax = 8, k_MaxClassRequesters = 6;
constexpr u8 k_MmFlagHplmnPeriod = 1, k_MmFlagCsp = 4;
constexpr u8 k_PlmnSelEntry = 3;

// Requests that arrive while a class change is pending. They are answered with the same message as
// the first one, whatever class they asked for.
t_upv_RcvObject a_spn_SwitchClassReqList[k_MaxClassRequesters] = {};
u8 v_spn_SwitchClassReqCount = 0;
u8 v_spn_StartupCause = 0;
u8 v_spn_RequestedClass = 0;
// Static because the list is filled from the first SIM read and sent only after the second one,
// when the forbidden networks have been marked in it.
t_spn_AppiGetPlmnListCnf s_spn_PlmnList = {};
t_spn_AppiSavePlmnListReq s_spn_SaveList = {};
// Number of entries really packed into the save image, which can be lower than the number
// requested; SavePlmnCnf sends just these to MM.
u8 v_spn_SaveCount = 0;

t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SPN); }

// An octet beyond the received body gives the default, so short requests are accepted. A null
// message has length 0 and also gives the default without being read.
u8 At(const t_MsgHeader* m, u16 i, u8 vp_Default = 0) { return i < spn0_BodyLen(m) ? spn0_Body(m)[i] : vp_Default; }

// Builds a kernel message whose v_Length counts the header as well as the body. When no memory is
// available nothing is sent and the caller is not told. The message is not touched again once it
// has been handed to the kernel.
void SendKernel(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(Self(), Rtk_Identity(0, vp_To), vp_Op, m);
}

// A CAPI request of the registration family to MM.
void SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb) {
  // The message is built on the stack with a header of its own, and len includes that header.
  // SendKernel then copies just the part behind it into allocated memory and sets the length
  // again.
  u8 buf[k_Header + 300];
  const u16 len = guf3_5CapiBuildMsg(vp_Op, buf, sizeof buf, pp_Values, vp_Nb);
  if (len < k_Header) {  // SPN's own values: a layout that does not take them is SPN's fault
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x6A010000u | vp_Op);
    return;
  }
  SendKernel(PROCESS_MM, vp_Op, buf + k_Header, static_cast<u16>(len - k_Header));
}

const u8* Block(u16 vp_Name) { return hfd2_30ReadBlockNameInRamImage(vp_Name); }
// Block words are stored high octet first: octets 0x00 and 0xD0 give 208. A block that cannot be
// found gives SPN_NONE, the same value as no network.
u16 BlockWord(u16 vp_Name) {
  const u8* p = Block(vp_Name);
  return p == nullptr ? SPN_NONE : static_cast<u16>((p[0] << 8) | p[1]);
}
void SaveWord(u16 vp_Name, u16 vp_Value) {
  const u8 b[2] = {static_cast<u8>(vp_Value >> 8), static_cast<u8>(vp_Value)};
  hfd2_31SaveBlockNameInRamImage(vp_Name, b);
}

// Network settings word (block 0x0F05, first 32 bits): bits 25-24 PLMN mode, bit 19 radio off.
u32 NetSettings() {
  // A missing block reads as 0, which means automatic PLMN selection with the radio on.
  const u8* p = Block(k_NetSettingsBlock);
  return p == nullptr ? 0 : static_cast<u32>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}
void SaveNetSettings() {
  const u8* p = Block(k_NetSettingsBlock);
  if (p == nullptr) return;
  u8 b[12];
  // The whole block is read, changed and written back so that the other settings in it survive.
  // Bits 25-24 of the word are bits 1-0 of the first octet, and bit 19 is bit 3 of the second. For
  // example, a first octet of 0x40 becomes 0x41 when manual mode is saved.
  std::memcpy(b, p, sizeof b);
  b[0] = static_cast<u8>((b[0] & ~0x03) | (s_spn_Status.v_PlmnMode & 0x03));
  b[1] = static_cast<u8>((b[1] & ~0x08) | (s_spn_Status.v_RegMode ? 0x08 : 0));
  hfd2_31SaveBlockNameInRamImage(k_NetSettingsBlock, b);
}

bool CardPresent() { return s_upv_SimAccessRights.v_SimAccess != 0; }

// With both codes at SPN_NONE, spn0_IsHomePlmn answers true, so a phone without a network is not
// counted as roaming.
void ClearVisited() {
  v_spn_VisitedMcc = v_spn_VisitedMnc = SPN_NONE;
  v_spn_CellIdentity = 0;
  v_spn_LacIdentity = SPN_NO_LAC;
}

// v_DetachTimerStatus is 1 while the timer runs, 2 once it has run out and 0 otherwise. The kernel
// timer is stopped only in the first case, and the status returns to 0 in all of them.
void StopDetachTimer() {
  if (s_spn_Status.v_DetachTimerStatus == 1) RtkStopTimer(Rtk_TimerId(Self(), SPN_TIMER_DETACH));
  s_spn_Status.v_DetachTimerStatus = 0;
}

// The manually selected PLMN (blocks 0x0F3C/0x0F3D) as its three SIM octets; its length (0 none).
u8 ManualPlmn(u8* pp_Plmn) {
  u8 len = 0;
  upv3_51SavePlmnElements(BlockWord(k_ManualMccBlock), BlockWord(k_ManualMncBlock), &len, pp_Plmn);
  return len;
}

// The registration request to MM for an ACC mode: 0x1010 the first time after a plain
// request, 0x1048 afterwards.
void SendRegistrationReq(u8 vp_Mode) {
  // The table reorders the low modes: 0 becomes 2, 1 becomes 0 and 2 becomes 1, while 3 to 5 stay
  // as they are. A mode above 5 is handled as 2, which also keeps the index inside the table.
  const u8 code = a_spn_RegStateTransform[vp_Mode <= 5 ? vp_Mode : 2];
  u8 imsi[k_ImsiMax] = {};
  u16 imsi_len = 0;
  // The IMSI goes along only for modes 2 and above. If either block is missing the parameter stays
  // empty and the request is still sent.
  if (vp_Mode >= 2) {
    const u8* l = Block(k_ImsiLengthBlock);
    const u8* p = Block(k_ImsiBlock);
    if (l != nullptr && p != nullptr) {
      imsi_len = l[0] <= k_ImsiMax ? l[0] : k_ImsiMax;  // the block holds eight octets
      std::memcpy(imsi, p, imsi_len);
    }
  }
  u8 plmn[3] = {};
  const u8 plmn_len = s_spn_Status.v_PlmnMode == 1 ? ManualPlmn(plmn) : 0;
  // The position of each value is its parameter number in the CAPI layout, so the order must not
  // change. An empty IMSI or PLMN is passed as a null pointer with length 0. The startup cause is
  // reduced to one bit: 0x80 and above give 1.
  const t_guf_CapiValue v[] = {{code, nullptr, 0},
                               {s_spn_Status.v_PlmnMode, nullptr, 0},
                               {v_spn_SimPhase, nullptr, 0},
                               {v_spn_SimConfiguration, nullptr, 0},
                               {v_spn_StartupCause >= 0x80 ? 1u : 0u, nullptr, 0},
                               {0, imsi_len != 0 ? imsi : nullptr, imsi_len},
                               {0, plmn_len != 0 ? plmn : nullptr, plmn_len}};
  // The flag is read before it is set, so the first request after a clear goes out as a plain
  // registration and the following ones as a SIM refresh. Callers that need a plain request, such
  // as the class change and the end of the detach delay, clear v_StkRefresh just before calling.
  const t_OperationType op = s_spn_Status.v_StkRefresh ? CAPI_REG_SIM_REFRESH_REQ : CAPI_REG_REGISTRATION_REQ;
  s_spn_Status.v_StkRefresh = 1;
  SendCapi(op, v, 7);
}

// Sends the request and changes no state variable, which suits the radio-off, restart and reset
// paths: the access mode is kept for the registration that follows. Mode 0 goes out as 2.
void SendDeregistration(u8 vp_Mode) {
  const t_guf_CapiValue v[] = {{a_spn_RegStateTransform[vp_Mode <= 5 ? vp_Mode : 0], nullptr, 0},
                               {CardPresent() ? 1u : 0u, nullptr, 0}};
  SendCapi(CAPI_REG_DEREGISTRATION_REQ, v, 2);
}

// spn1_101Deregistration: to MM when the mode is below the previous one.
bool Deregister(u8 vp_Mode) {
  // The comparison needs the old access mode, so the caller must update
  // v_spn_AccessPreviousRegState after this call. Setting it first would make the two equal and
  // nothing would be sent to MM.
  if (vp_Mode >= v_spn_AccessPreviousRegState) return false;
  v_spn_CurrRegState = vp_Mode;
  v_acc_RegistrationState = vp_Mode;
  v_spn_CellIdentity = 0;
  v_spn_LacIdentity = SPN_NO_LAC;
  s_spn_Status.v_RoamingValue = 0;
  if (vp_Mode == 0) v_spn_BandIndication = 255;
  SendDeregistration(vp_Mode);
  return true;
}

void SendToAcc(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  upv_SendSpv(PROCESS_SPN, PROCESS_ACC, vp_Op, pp_Body, vp_Len);
}

// Answers the requester held in s_spn_AccRegistration and clears v_AccRegStart, so that a later
// state indication from MM does not confirm the same request twice.
void AccRegistrationCnf(u8 vp_Select, u8 vp_Cause, u8 vp_State) {
  const u8 b[3] = {vp_Select, vp_Cause, vp_State};
  spn0_Answer(&s_spn_AccRegistration, SPV_NET_REGISTRATION_CNF, b, sizeof b);
  s_spn_Status.v_AccRegStart = 0;
}

// APPI_NET_REGISTRATION_START_IND with the network to be tried.
void SendRegistrationStartInd() {
  t_spn_AppiRegistrationStartInd ind = {};
  if (s_spn_Status.v_PlmnMode == 1) {
    ind.v_MccValue = BlockWord(k_ManualMccBlock);
    ind.v_MncValue = BlockWord(k_ManualMncBlock);
  } else {
    spn0_DefaultPlmn(&ind.v_MccValue, &ind.v_MncValue);
  }
  // Radio off takes priority over the mode. Otherwise modes above 2 are reported as 2: an access
  // mode of 5 is shown as 2, and a mode of 1 stays 1.
  ind.v_RegState = s_spn_Status.v_RegMode ? SPN_STATE_RADIO_OFF
                                          : (v_spn_AccessPreviousRegState < 2 ? v_spn_AccessPreviousRegState : 2);
  spn1_FillNames(ind.a_SpName, &ind.v_AlphabetSpName, ind.a_OperatorName, &ind.v_AlphabetOperatorName);
  spn0_SendAppi(PROCESS_ATPCTM, 0, APPI_NET_REGISTRATION_START_IND, &ind, sizeof ind);
  spn0_SendAppi(PROCESS_MMI, 0, APPI_NET_REGISTRATION_START_IND, &ind, sizeof ind);
}

// Without a PLMN the message carries the "none" values, but the stored network, area and cell are
// left unchanged.
void SendLocalInfo(bool vp_WithPlmn) {
  t_spn_LocalInfo li = {};
  li.v_MccValue = vp_WithPlmn ? v_spn_VisitedMcc : SPN_NONE;
  li.v_MncValue = vp_WithPlmn ? v_spn_VisitedMnc : SPN_NONE;
  li.v_LacIdentity = vp_WithPlmn ? v_spn_LacIdentity : SPN_NO_LAC;
  li.v_CellIdentity = vp_WithPlmn ? v_spn_CellIdentity : 0;
  li.v_RegState = v_spn_CurrRegState;
  li.v_NotGprs = v_spn_CurrRegState < 4 ? 1 : 0;
  spn0_SendAppi(PROCESS_STK, 0, APPI_NET_LOCAL_INFO_IND, &li, sizeof li);
  SendToAcc(SPV_NET_LOCAL_INFO_IND, &li, sizeof li);
}

// spn1_103SendRegErrorMessage.
void SendRegError(u8 vp_Select, u8 vp_Cause, u8 vp_State) {
  // A waiting registration request from the user gets its own error answer first; the indication
  // to the user interface is sent in either case. Clearing v_MmiRegStart keeps the next failure
  // from answering the same request again.
  const u8 b[3] = {vp_Select, vp_Cause, vp_State};
  if (s_spn_Status.v_MmiRegStart) {
    spn0_Answer(&s_spn_Registration, APPI_NET_REGISTRATION_ERR, b, sizeof b);
    s_spn_Status.v_MmiRegStart = 0;
  }
  spn0_SendAppi(PROCESS_MMI, 0, APPI_NET_NO_REGISTRATION_IND, b, sizeof b);
}

void StopClassTimer() {
  if (s_spn_Status.v_ClassTimerRunning) RtkStopTimer(Rtk_TimerId(Self(), SPN_TIMER_CLASS));
  s_spn_Status.v_ClassTimerRunning = 0;
}

// The pending class change and every requester queued behind it answered with one message;
// nothing is pending afterwards.
void AnswerClassRequesters(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  spn0_Answer(&s_spn_GprsRegistration, vp_Op, pp_Body, vp_Len);
  for (u8 i = 0; i < v_spn_SwitchClassReqCount; ++i) spn0_Answer(&a_spn_SwitchClassReqList[i], vp_Op, pp_Body, vp_Len);
  v_spn_SwitchClassReqCount = 0;
  s_spn_Status.v_GprsSwClassReq = 0;
  StopClassTimer();
}

// A class change refused at once (the requester is not kept).
void RefuseClassChange(t_RtkObject* o, u8 vp_Cause) {
  // The request is stored in a local object so that s_spn_GprsRegistration, which may hold the
  // requester of a pending change, is not overwritten.
  t_upv_RcvObject req = {};
  upv0_30StoreRcvMsg(o, &req);
  const u8 b[2] = {SPN_CAUSE_SELECT_SPV, vp_Cause};
  spn0_Answer(&req, APPI_NET_GPRS_SWITCH_CLASS_ERR, b, sizeof b);
}

// spn1_140SendGprsAvailability.
void SendGprsAvailability() {
  // Availability is 2 when the packet state is attached, 1 when the cell offers GPRS without an
  // attach, and 0 when the cell has none.
  const u8 avail = v_spn_CurrGprsState == 4 ? 2 : (s_spn_Status.v_IsCellNmoOne != 0 ? 1 : 0);
  // This is where a pending class change normally ends: any call made while one is pending
  // confirms it to all its requesters with the present availability. Callers use this to answer at
  // once, by storing the request, setting v_GprsSwClassReq and calling here.
  if (s_spn_Status.v_GprsSwClassReq) AnswerClassRequesters(APPI_NET_GPRS_SWITCH_CLASS_CNF, &avail, 1);
  // Through the router to its applications (WNET, ATPCTM, DCM), and to the user interface directly.
  // Behind the availability the location area and cell the packet domain is registered on (high
  // octet first; SPN_NO_LAC none): the AT side's +CGREG, also without circuit-switched service.
  const u16 lac = v_spn_CurrGprsState == 4 ? v_spn_LacIdentity : SPN_NO_LAC;
  // For example, attached in area 0x1234 on cell 0x0056 gives the octets 2, 0x12, 0x34, 0x00,
  // 0x56.
  const u8 where[5] = {avail, static_cast<u8>(lac >> 8), static_cast<u8>(lac), static_cast<u8>(v_spn_CellIdentity >> 8),
                       static_cast<u8>(v_spn_CellIdentity)};
  spn0_SendAppi(PROCESS_WNET, 0, APPI_NET_GPRS_AVAILABILITY_IND, where, sizeof where);
  // SendKernel adds the kernel header alone, so the rest of the APPI header is filled with zeros
  // here. That places the availability octet at UPV_APPI_HEADER_SIZE, where an APPI receiver looks
  // for the body.
  u8 b[UPV_APPI_HEADER_SIZE - k_Header + 1] = {};
  b[sizeof b - 1] = avail;
  SendKernel(PROCESS_MMI, APPI_NET_GPRS_AVAILABILITY_IND, b, sizeof b);
}

// ---- Initialisation ----------------------------------------------------------------------

t_RtkState InitGlobalDatas(t_RtkObject* o) {
  // The request has to be stored first, because spn0_EndOfInit uses its flag octet to decide
  // whether ACC is answered.
  spn0_StoreInit(o);
  const u32 w = NetSettings();
  // The timer must be stopped before the status is cleared: StopClassTimer looks at
  // v_ClassTimerRunning, and with that at zero a running timer would be left to expire.
  StopClassTimer();
  s_spn_Status = {};
  // Only the value 1 in bits 25-24 selects manual mode; 0, 2 and 3 all give automatic. A settings
  // word of 0x01080000 therefore starts in manual mode with the radio off.
  s_spn_Status.v_PlmnMode = ((w >> 24) & 0x03) == 1 ? 1 : 0;
  s_spn_Status.v_RegMode = (w >> 19) & 0x01;
  v_spn_CurrRegState = 0;
  v_acc_RegistrationState = 0;
  v_spn_CurrGprsState = 7;
  v_spn_AccessPreviousRegState = 0;
  v_spn_BandIndication = 255;
  v_spn_LengthPlmnSel = 255;
  v_spn_SwitchClassReqCount = 0;
  ClearVisited();
  spn1_0ResetNames();
  spn2_0ResetZones();
  spn0_EndOfInit(SPN_INIT_DATA);
  return a_spn_Idle;
}

// ---- Registration ------------------------------------------------------------------------

// spn1_21AccessRegistrationReq.
t_RtkState AccessRegistrationReq(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  s_spn_Status.v_NetworkError = 1;
  s_spn_Status.v_RoamingNotAllowedInLA = 0;
  s_spn_Status.v_Error4133 = 0;
  StopDetachTimer();
  // The body holds mode, SIM configuration, SIM phase, startup cause and refresh flags, one octet
  // each. A request without the last octet has flags 0 and is handled as a full registration.
  const u8 mode = At(m, 0), flags = At(m, 4);
  // A second request is turned away as busy while a registration of mode 2 or above is unanswered.
  // It is stored locally so that the first requester keeps its place. A pending limited
  // registration does not block, so a full one can follow it once the PIN has been entered.
  if (v_spn_AccessPreviousRegState >= 2 && (s_spn_Status.v_AccRegStart || s_spn_Status.v_MmiRegStart)) {
    t_upv_RcvObject req = {};
    upv0_30StoreRcvMsg(o, &req);
    const u8 b[3] = {SPN_CAUSE_SELECT_SPV, SPN_CAUSE_BUSY, v_spn_AccessPreviousRegState};
    spn0_Answer(&req, SPV_NET_REGISTRATION_CNF, b, sizeof b);
    return nullptr;
  }
  upv0_30StoreRcvMsg(o, &s_spn_AccRegistration);
  s_spn_Status.v_AccRegStart = 1;
  v_spn_SimConfiguration = At(m, 1);
  v_spn_SimPhase = At(m, 2);
  v_spn_StartupCause = At(m, 3);
  const u8 asked = mode <= 5 ? mode : 2;
  // A lower mode, or any mode while the radio is off, is recorded and confirmed without a request
  // to MM. With the radio off the recorded mode is what MobiEnvRadioOnCnf registers with later.
  // For example, mode 2 after mode 5 is confirmed at once with state 2.
  if (asked < v_spn_AccessPreviousRegState || s_spn_Status.v_RegMode) {
    v_spn_AccessPreviousRegState = asked;
    SendRegistrationStartInd();
    AccRegistrationCnf(0, 0, asked);
    return nullptr;
  }
  if ((flags == 0 || (flags & 0x81) != 0) && v_spn_AccessPreviousRegState == 1 && asked >= 2) {
    // MM registered for emergency calls only (the card waited for its PIN) and serves no other
    // registration from there: it is reset by a deregistration (requested registration 2), and
    // the registration follows its confirmation.
    v_spn_AccessPreviousRegState = asked;
    // DeregistrationCnf picks this mode up and sends the registration. v_AccRegStart stays set
    // meanwhile, so ACC gets its confirmation from the state MM reports afterwards and not from
    // the reset.
    v_spn_RegisterAfterReset = asked;
    SendDeregistration(0);
  } else if (flags == 0 || (flags & 0x81) != 0) {
    v_spn_AccessPreviousRegState = asked;
    SendRegistrationReq(asked);
  } else if ((flags & 0x06) != 0 && (flags & ~0x06) == 0) {
    // Flags 0x02 and 0x04, alone or together, ask for a partial refresh. Together, as 0x06, they
    // become the MM flags 4 and 1, so 5 is sent. Any other bit beside them, as in 0x0A, leads to
    // the report below unless it is 0x01 or 0x80, which were taken above as a full registration.
    v_spn_AccessPreviousRegState = asked;
    u8 plmn[3] = {};
    const u8 mm_flags =
        static_cast<u8>(((flags & 0x04) ? k_MmFlagHplmnPeriod : 0) | ((flags & 0x02) ? k_MmFlagCsp : 0));
    if (flags & 0x02) s_spn_Status.v_PlmnMode = 0;  // a changed service profile forces automatic selection
    const u8 len = s_spn_Status.v_PlmnMode == 1 ? ManualPlmn(plmn) : 0;
    const t_guf_CapiValue v[] = {
        {mm_flags, nullptr, 0}, {s_spn_Status.v_PlmnMode, nullptr, 0}, {0, len ? plmn : nullptr, len}};
    SendCapi(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, v, 3);
  } else {
    // Nothing is sent to MM for unknown flags. ACC is still confirmed, with the unchanged previous
    // mode, so that it does not wait.
    spn0_Report(SPN_ERR_REFRESH_FLAGS);
    AccRegistrationCnf(SPN_CAUSE_SELECT_SPV, 0, v_spn_AccessPreviousRegState);
    return nullptr;
  }
  // For modes 0 and 1 the indication is sent from here. For the higher modes it follows when MM
  // reports the start of the registration.
  if (asked < 2) SendRegistrationStartInd();
  if (asked == 1) {
    // This flag holds back the confirmation to ACC in RegStateInd until MM has reported the start,
    // which clears it. Clearing v_StkRefresh makes the next registration go out as a plain
    // request.
    s_spn_Status.v_EmergencyRegRequested = 1;
    s_spn_Status.v_StkRefresh = 0;
  }
  return nullptr;
}

// spn1_19StartRegistration: MM's registration start.
t_RtkState StartRegistration(t_RtkObject* o) {
  T_capi_decode_table t;
  auto* m = const_cast<t_MsgHeader*>(spn0_Msg(o));
  if (m == nullptr || !guf3_1CapiDecodeMsg(CAPI_REG_START_REGISTRATION_IND, reinterpret_cast<u8*>(m), &t))
    return nullptr;
  const u8* ps = guf3_3CapiGetParameter(0, &t);
  const u8* pc = guf3_3CapiGetParameter(1, &t);
  const u8 select = ps ? *ps : 0, cause = pc ? *pc : 0;
  if (select != 0) {
    // Only causes 41 and 42 finish ACC's request here. With any other cause ACC keeps waiting for
    // the state indication.
    if ((cause == 41 || cause == 42) && s_spn_Status.v_AccRegStart)
      AccRegistrationCnf(select, cause, v_spn_AccessPreviousRegState);
  } else {
    // ACC is told that the registration has begun, but v_AccRegStart stays set because the
    // confirmation itself comes with the state.
    if (s_spn_Status.v_AccRegStart && v_spn_AccessPreviousRegState >= 2)
      spn0_Answer(&s_spn_AccRegistration, SPV_NET_REGISTRATION_START_IND, nullptr, 0);
    SendRegistrationStartInd();
  }
  s_spn_Status.v_EmergencyRegRequested = 0;
  return nullptr;
}

// spn1_24RegStateInd: MM's (or GMM's) registration state.
t_RtkState RegStateInd(t_RtkObject* o) {
  T_capi_decode_table t;
  auto* m = const_cast<t_MsgHeader*>(spn0_Msg(o));
  // The network-selection answer comes in the same layout as the state indication.
  if (m == nullptr || !guf3_1CapiDecodeMsg(CAPI_REG_STATE_IND, reinterpret_cast<u8*>(m), &t)) return nullptr;
  // A parameter that MM left out takes the given default. A missing state therefore counts as a
  // failure and a missing select as no error.
  auto one = [&](u8 id, u8 def) {
    const u8* p = guf3_3CapiGetParameter(id, &t);
    return p != nullptr ? *p : def;
  };
  u8 select = one(0, 0), cause = one(1, 0), state = one(2, SPN_STATE_FAILURE);
  const u8 band = one(3, 255);
  const u8* cell = guf3_3CapiGetParameter(4, &t);
  // MM reports "no change" as state 255 without a cause: the state it had.
  const bool unchanged = state == SPN_STATE_FAILURE && select == 0 && guf3_3CapiGetParameter(5, &t) != nullptr &&
                         guf3_4CapiGetParameterLen(5, &t) >= 7;
  if (unchanged) state = v_spn_CurrRegState;
  // States 4 and above belong to the packet side, lower ones to the circuit side, and each updates
  // only its own variable. For example, state 4 sets v_spn_CurrGprsState and leaves
  // v_spn_CurrRegState at 2. A failure changes neither.
  const bool gprs = state >= 4 && state != SPN_STATE_FAILURE;
  if (gprs) {
    v_spn_CurrGprsState = state;
    Attach_Cause = cause;
  } else if (state != SPN_STATE_FAILURE) {
    v_spn_CurrRegState = state;
  }
  v_acc_RegistrationState = v_spn_CurrRegState;  // what the access process's checks read
  // ACC's request is answered by a circuit state or a failure, not by a packet state, and not
  // while an emergency registration still waits for its start.
  if (s_spn_Status.v_AccRegStart && !gprs && !s_spn_Status.v_EmergencyRegRequested)
    AccRegistrationCnf(select, cause, state);
  const bool gsm_reg = v_spn_CurrRegState == 2 || v_spn_CurrRegState == 3;
  v_acc_RegistrationState = v_spn_CurrRegState;  // the access process's restriction checks read it
  const bool gprs_reg = v_spn_CurrGprsState == 4;
  v_spn_BandIndication = gsm_reg || gprs_reg ? band : 255;
  if (cell != nullptr) v_spn_CellIdentity = static_cast<u16>((cell[0] << 8) | cell[1]);
  const u8* loc = guf3_3CapiGetParameter(5, &t);
  const u16 loc_len = guf3_4CapiGetParameterLen(5, &t);
  // The location parameter: length, flag, PLMN (3), LAC (2); within what MM sent.
  if (loc != nullptr && loc_len >= 5 && loc[0] != 255 && loc[0] >= 4) {
    // A length octet of 6 covers the flag, the PLMN and the area: with 0x12 and 0x34 as the last
    // two octets the area is 0x1234. A length of 4 brings a PLMN without an area, so the area
    // becomes SPN_NO_LAC. When no usable location comes, the old one is kept as long as either
    // side is registered.
    upv3_50GetPlmnElements(3, loc + 2, &v_spn_VisitedMcc, &v_spn_VisitedMnc);
    v_spn_LacIdentity = loc[0] >= 6 && loc_len >= 7 ? static_cast<u16>((loc[5] << 8) | loc[6]) : SPN_NO_LAC;
  } else if (!gsm_reg && !gprs_reg) {
    ClearVisited();
  }
  // State 3 without an error updates the stored values above but sends no indication from here.
  if (select == 0 && state != 3) {
    SendLocalInfo(true);
    // Must follow the location update above, because it compares the network just stored. The zone
    // indicators are reset next and set again only on the zone's own home network, with full
    // service and active zones.
    s_spn_Status.v_RoamingValue = spn0_IsHomePlmn(v_spn_VisitedMcc, v_spn_VisitedMnc) ? 0 : 1;
    v_spn_Line1ZonalIndicator = v_spn_Line2ZonalIndicator = 255;
    u16 mcc = 0, mnc = 0;
    spn0_DefaultPlmn(&mcc, &mnc);
    if (!s_spn_Status.v_RoamingValue && state == SPN_STATE_FULL_SERVICE && mcc == v_spn_ZonePlmnMcc &&
        mnc == v_spn_ZonePlmnMnc && spn2_ZonesActive()) {
      v_spn_Line1ZonalIndicator = spn2_121GetLine1ZonalIndicator();
      if (!gprs) spn2_AskHomeZoneBroadcast();
    }
    if (gprs) {
      SendGprsAvailability();
    } else if (state == SPN_STATE_FAILURE) {
      SendRegError(select, cause, state);
    } else {
      spn1_108SendRegistrationInd();
    }
  } else if (select != 0) {
    // These marks outlive the indication. GprsRegistrationReq reads v_RoamingNotAllowedInLA and
    // v_GsmOnlycard and then answers with the present availability instead of asking MM for an
    // attach. A new access registration clears the first of them.
    if (select == MMA_CAUSE_SELECT_NETWORK && cause == 13 && v_spn_SimConfiguration == 128)
      s_spn_Status.v_RoamingNotAllowedInLA = 1;
    if (select == MMA_CAUSE_SELECT_INTERNAL && cause == 0x33) s_spn_Status.v_Error4133 = 1;
    if (select == MMA_CAUSE_SELECT_NETWORK) s_spn_Status.v_NetworkError = 1;
    if (select == MMA_CAUSE_SELECT_NETWORK && cause == 7) s_spn_Status.v_GsmOnlycard = 1;
    // With neither side registered, the toolkit and ACC are told that there is no network. If one
    // side is still registered, their last local information stands.
    if (!gsm_reg && !gprs_reg) SendLocalInfo(false);
    if (gprs)
      SendGprsAvailability();
    else
      SendRegError(select, cause, state);
  }
  return nullptr;
}

// spn1_20MmiRegistrationReq: body MCC u16, MNC u16, mode (bits 1-0 automatic 0 / manual 1;
// bit 7 save the mode).
t_RtkState MmiRegistrationReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spn_Registration);
  if (m == nullptr) return nullptr;
  // Has to be set before the checks below, because SendRegError answers the requester only while
  // this flag is set.
  s_spn_Status.v_MmiRegStart = 1;
  u16 mcc = SPN_NONE, mnc = SPN_NONE;
  if (spn0_BodyLen(m) >= 4) {
    std::memcpy(&mcc, spn0_Body(m), 2);
    std::memcpy(&mnc, spn0_Body(m) + 2, 2);
  }
  const u8 mode = At(m, 4);
  // Without a card, with the radio off or with an access mode below 2 there is nothing to select,
  // so the stored network is cleared and the request is refused at once.
  if (!CardPresent() || s_spn_Status.v_RegMode || v_spn_AccessPreviousRegState < 2) {
    ClearVisited();
    SendRegError(SPN_CAUSE_SELECT_SPV, SPN_CAUSE_NOT_REGISTRABLE, v_spn_CurrRegState);
    return nullptr;
  }
  StopDetachTimer();
  s_spn_Status.v_PlmnMode = (mode & 0x03) == 1 ? 1 : 0;
  // Bit 7 decides whether the mode is written to the settings block: 0x81 selects manual mode and
  // saves it, 0x01 selects it in the status alone. The manual PLMN blocks below are written in
  // both cases, since later registrations read the network from there.
  if (mode & 0x80) SaveNetSettings();
  u8 plmn[3] = {};
  u8 len = 0;
  if (s_spn_Status.v_PlmnMode == 1) {
    upv3_51SavePlmnElements(mcc, mnc, &len, plmn);
    SaveWord(k_ManualMccBlock, mcc);
    SaveWord(k_ManualMncBlock, mnc);
  }
  const t_guf_CapiValue v[] = {{s_spn_Status.v_PlmnMode, nullptr, 0}, {0, len ? plmn : nullptr, len}};
  SendCapi(CAPI_REG_SET_PLMN_MODE_REQ, v, 2);
  return nullptr;
}

// spn1_22AccessDeregistrationReq: body mode, card type.
t_RtkState AccessDeregistrationReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spn_AccRegistration);
  if (m == nullptr) return nullptr;
  const u8 mode = At(m, 0);
  v_spn_SimConfiguration = At(m, 1);
  s_spn_Status.v_IsCellNmoOne = 0;
  s_spn_Status.v_StkRefresh = 0;
  s_spn_Status.v_NetworkError = 1;
  StopDetachTimer();
  const u8 prev = v_spn_AccessPreviousRegState;
  // MM is involved only when the mode goes down and the radio is on. v_AccDeregStart then leaves
  // the answer to DeregistrationCnf, and the access mode is lowered after Deregister has compared
  // it.
  if (!s_spn_Status.v_RegMode && mode < prev) {
    s_spn_Status.v_AccDeregStart = 1;
    Deregister(mode);
    v_spn_AccessPreviousRegState = mode;
  } else {
    // With the radio off the lower mode is just recorded, so that switching the radio on does not
    // register with the old one. ACC is confirmed straight away.
    if (mode < prev) v_spn_AccessPreviousRegState = mode;
    spn0_Answer(&s_spn_AccRegistration, SPV_NET_DEREGISTRATION_CNF, nullptr, 0);
  }
  return nullptr;
}

// spn1_23DeregistrationCnf.
t_RtkState DeregistrationCnf(t_RtkObject*) {
  ClearVisited();
  // This confirmation belongs to the reset started by AccessRegistrationReq. The mode is cleared
  // before use so that the next deregistration is handled normally, and the early return keeps ACC
  // and the user interface from hearing of the reset.
  if (v_spn_RegisterAfterReset != 0) {
    const u8 mode = v_spn_RegisterAfterReset;
    v_spn_RegisterAfterReset = 0;
    SendRegistrationReq(mode);
    return nullptr;
  }
  if (s_spn_Status.v_AccDeregStart) {
    s_spn_Status.v_AccDeregStart = 0;
    spn0_Answer(&s_spn_AccRegistration, SPV_NET_DEREGISTRATION_CNF, nullptr, 0);
  }
  const u8 b[3] = {SPN_CAUSE_SELECT_MM_OWN, 2, v_spn_CurrRegState};
  spn0_SendAppi(PROCESS_MMI, 0, APPI_NET_NO_REGISTRATION_IND, b, sizeof b);
  return nullptr;
}

// MM's SIM error (0x1043): to ACC.
t_RtkState RegSimError(t_RtkObject* o) {
  T_capi_decode_table t;
  auto* m = const_cast<t_MsgHeader*>(spn0_Msg(o));
  if (m == nullptr || !guf3_1CapiDecodeMsg(CAPI_REG_SIM_ERROR_IND, reinterpret_cast<u8*>(m), &t)) return nullptr;
  u8 b[4];
  for (u8 i = 0; i < 4; ++i) {
    const u8* p = guf3_3CapiGetParameter(i, &t);
    b[i] = p != nullptr ? *p : 0;
  }
  SendToAcc(SPV_SIM_ERROR_IND, b, sizeof b);
  return nullptr;
}

// A manual selection is not carried over to a new card. The settings are written only when the
// mode really changes, and the manual PLMN blocks keep their content.
t_RtkState NewSimCardInd(t_RtkObject*) {
  if (s_spn_Status.v_PlmnMode == 1) {
    s_spn_Status.v_PlmnMode = 0;
    SaveNetSettings();
  }
  return nullptr;
}

// ---- PLMN selector and forbidden list ----------------------------------------------------

void SendPlmnSelToMm(const u8* pp_Data, u16 vp_Len) {
  // Only whole entries are sent: 10 octets are cut to 9, which is three entries. An empty list is
  // still sent, as a parameter of length 0.
  u16 n = static_cast<u16>((vp_Len / k_PlmnSelEntry) * k_PlmnSelEntry);
  if (n > SPN_MAX_PLMNSEL * k_PlmnSelEntry) n = SPN_MAX_PLMNSEL * k_PlmnSelEntry;
  const t_guf_CapiValue v[] = {{0, n != 0 ? pp_Data : nullptr, n}};
  SendCapi(CAPI_REG_UPD_SEL_PLMN_REQ, v, 1);
}

// Callers compare the low four bits with 2, which means access is granted. A file known to have no
// entries gives 1 without a check of the access conditions.
u8 PlmnSelVerdict(bool vp_Write) {
  if (v_spn_LengthPlmnSel == 255)
    return upv1_13TestAllAccessFiles(vp_Write ? (UPV_FOR_WRITING | UPV_EF_PLMNSEL) : UPV_EF_PLMNSEL);
  if (v_spn_LengthPlmnSel == 0) return 1;
  return upv1_13TestAllAccessFiles(vp_Write ? (UPV_FOR_WRITING | UPV_EF_PLMNSEL) : UPV_EF_PLMNSEL);
}

t_RtkState StartInitPlmnListReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  if (spn0_Readable(UPV_EF_PLMNSEL) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, UPV_EF_PLMNSEL))
    return a_spn_WaitInitReadPlmn;
  // A file that cannot be read does not stop the initialisation: it ends normally and the services
  // are announced without the list.
  spn0_EndOfInit(SPN_INIT_PLMNLIST);
  spn0_SendServicesInd();
  return nullptr;
}

t_RtkState InitReadPlmnCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  // This is the capacity of the file, unused entries included: 24 octets give 8. It stops at 254
  // because 255 is the mark for a file not yet read.
  v_spn_LengthPlmnSel = static_cast<u8>(len / k_PlmnSelEntry > 254 ? 254 : len / k_PlmnSelEntry);
  SendPlmnSelToMm(d, len);
  spn0_EndOfInit(SPN_INIT_PLMNLIST);
  spn0_SendServicesInd();
  return a_spn_Idle;
}

// The length is not set here. After a data initialisation it is still 255, so later requests to
// get or save the list are refused.
t_RtkState InitReadPlmnErr(t_RtkObject* o) {
  spn0_InitSimError(SPN_INIT_PLMNLIST, spn0_Msg(o));
  spn0_SendServicesInd();
  return a_spn_Idle;
}

// spn1_25GetPlmnListReq.
t_RtkState GetPlmnListReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spn_CurrCtxt);
  const u8 verdict = v_spn_LengthPlmnSel == 0 ? 1 : PlmnSelVerdict(false);
  // The read request comes last in the condition, so it is made only when access is granted and
  // the capacity is known. If it is refused as well, the error still carries the verdict as its
  // cause.
  if ((verdict & 0x0F) != 2 || v_spn_LengthPlmnSel == 255 ||
      !upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, UPV_EF_PLMNSEL)) {
    const u8 b[2] = {SPN_CAUSE_SELECT_SPV, verdict};
    spn0_Answer(&s_spn_CurrCtxt, APPI_NET_GET_PLMN_LIST_ERR, b, sizeof b);
    return nullptr;
  }
  return a_spn_WaitReadPlmn;
}

t_RtkState ReadPlmnCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  s_spn_PlmnList = {};
  const u8 max = v_spn_LengthPlmnSel < SPN_MAX_PLMNSEL ? v_spn_LengthPlmnSel : SPN_MAX_PLMNSEL;
  s_spn_PlmnList.v_MaxNbPlmn = max;
  s_spn_PlmnList.v_NbPlmn = spn1_135DecodePlmnSel(d, len, s_spn_PlmnList.a_Plmn, max);
  // The forbidden list is an addition. If its read cannot be started, the networks already decoded
  // are returned without the marks.
  if (upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, UPV_EF_FPLMN)) return a_spn_WaitReadFplmn;
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_GET_PLMN_LIST_CNF, &s_spn_PlmnList, sizeof s_spn_PlmnList);
  return a_spn_Idle;
}

t_RtkState ReadPlmnErr(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  spn0_ForwardSimError(m);
  const u8 b[2] = {SPN_CAUSE_SELECT_SIM, upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m))};
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_GET_PLMN_LIST_ERR, b, sizeof b);
  return a_spn_Idle;
}

t_RtkState ReadFplmnCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  spn1_136MarkForbidden(d, len, s_spn_PlmnList.a_Plmn, s_spn_PlmnList.v_NbPlmn);
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_GET_PLMN_LIST_CNF, &s_spn_PlmnList, sizeof s_spn_PlmnList);
  return a_spn_Idle;
}

// The SIM error goes to ACC, but the requester still gets a confirmation, with the list as the
// first read left it.
t_RtkState ReadFplmnErr(t_RtkObject* o) {
  spn0_ForwardSimError(spn0_Msg(o));
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_GET_PLMN_LIST_CNF, &s_spn_PlmnList, sizeof s_spn_PlmnList);
  return a_spn_Idle;
}

// Kept outside the handler because SavePlmnCnf needs the same octets after the SIM has answered,
// to pass them on to MM.
u8 a_spn_SaveImage[SPN_MAX_PLMNSEL * k_PlmnSelEntry];
u16 v_spn_SaveImageLen = 0;

// spn1_27SavePlmnListReq.
t_RtkState SavePlmnListReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spn_CurrCtxt);
  if (m == nullptr) return nullptr;
  const u8 verdict = v_spn_LengthPlmnSel == 0 ? 1 : PlmnSelVerdict(true);
  const u8 cap = v_spn_LengthPlmnSel < SPN_MAX_PLMNSEL ? v_spn_LengthPlmnSel : SPN_MAX_PLMNSEL;
  s_spn_SaveList = {};
  // The copy is limited by both the message and the structure. The structure was cleared before,
  // so a message too short to hold the count is taken as an empty list.
  std::memcpy(&s_spn_SaveList, spn0_Body(m),
              spn0_BodyLen(m) < sizeof s_spn_SaveList ? spn0_BodyLen(m) : sizeof s_spn_SaveList);
  u8 b[2] = {SPN_CAUSE_SELECT_SPV, verdict};
  if ((verdict & 0x0F) != 2 || v_spn_LengthPlmnSel == 255 || (PlmnSelVerdict(false) & 0x0F) != 2) {
    spn0_Answer(&s_spn_CurrCtxt, APPI_NET_SAVE_PLMN_LIST_ERR, b, sizeof b);
    return nullptr;
  }
  // The limit is the smaller of the file's capacity and SPN_MAX_PLMNSEL, so the loop below stays
  // inside the image. For example, ten entries for a file of eight are refused as a whole.
  if (s_spn_SaveList.v_NbPlmn > cap) {
    b[1] = SPN_CAUSE_TOO_MANY;
    spn0_Answer(&s_spn_CurrCtxt, APPI_NET_SAVE_PLMN_LIST_ERR, b, sizeof b);
    return nullptr;
  }
  // The entries first, the rest of the file 0xFF, written with the file's whole length.
  v_spn_SaveImageLen = static_cast<u16>(v_spn_LengthPlmnSel * k_PlmnSelEntry);
  if (v_spn_SaveImageLen > sizeof a_spn_SaveImage) v_spn_SaveImageLen = sizeof a_spn_SaveImage;
  std::memset(a_spn_SaveImage, 0xFF, sizeof a_spn_SaveImage);
  u16 at = 0;
  for (u8 i = 0; i < s_spn_SaveList.v_NbPlmn; ++i) {
    // Entries without an MNC are skipped and the following ones move up, since the position
    // advances only after a PLMN has been encoded in three octets. For example, a network, an
    // empty entry and another network give six used octets, a count of 2 and 0xFF behind them.
    if (s_spn_SaveList.a_Plmn[i].v_Mnc == SPN_NONE) continue;
    u8 len = 0;
    upv3_51SavePlmnElements(s_spn_SaveList.a_Plmn[i].v_Mcc, s_spn_SaveList.a_Plmn[i].v_Mnc, &len, a_spn_SaveImage + at);
    if (len == 3) at = static_cast<u16>(at + 3);
  }
  v_spn_SaveCount = static_cast<u8>(at / k_PlmnSelEntry);
  if (!upv1_16SimAllowedBinaryUpdReq(PROCESS_SPN, UPV_EF_PLMNSEL, v_spn_SaveImageLen, a_spn_SaveImage,
                                     v_spn_SaveImageLen)) {
    spn0_Answer(&s_spn_CurrCtxt, APPI_NET_SAVE_PLMN_LIST_ERR, b, sizeof b);
    return nullptr;
  }
  return a_spn_WaitSavePlmn;
}

// MM gets the new list only after the SIM has confirmed the write. When the write fails, MM keeps
// the list it had.
t_RtkState SavePlmnCnf(t_RtkObject*) {
  SendPlmnSelToMm(a_spn_SaveImage, static_cast<u16>(v_spn_SaveCount * k_PlmnSelEntry));
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_SAVE_PLMN_LIST_CNF, nullptr, 0);
  return a_spn_Idle;
}

t_RtkState SavePlmnErr(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  const u8 b[2] = {SPN_CAUSE_SELECT_SIM, upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m))};
  spn0_Answer(&s_spn_CurrCtxt, APPI_NET_SAVE_PLMN_LIST_ERR, b, sizeof b);
  return a_spn_Idle;
}

// ---- Network search ----------------------------------------------------------------------

t_RtkState GetAvailablePlmnListReq(t_RtkObject* o) {
  // The process stays in the idle state during the search, so cancelling and all other requests
  // are still served. The answer goes to the requester stored last.
  upv0_30StoreRcvMsg(o, &s_spn_AvailPlmn);
  SendCapi(CAPI_REG_AVAIL_PLMN_REQ, nullptr, 0);
  return nullptr;
}

t_RtkState GetAvailablePlmnCnf(t_RtkObject* o) {
  T_capi_decode_table t;
  auto* m = const_cast<t_MsgHeader*>(spn0_Msg(o));
  if (m == nullptr || !guf3_1CapiDecodeMsg(CAPI_REG_AVAIL_PLMN_CNF, reinterpret_cast<u8*>(m), &t)) return nullptr;
  const u8* ps = guf3_3CapiGetParameter(0, &t);
  const u8* pc = guf3_3CapiGetParameter(1, &t);
  const u8 select = ps ? *ps : 0, cause = pc ? *pc : 0;
  // Cause 17 does not count as a failed search: the networks that came with it are still
  // delivered.
  if (select != 0 && cause != 17) {
    const u8 b[2] = {select, cause};
    spn0_Answer(&s_spn_AvailPlmn, APPI_NET_AVAILABLE_PLMN_ERR, b, sizeof b);
    return nullptr;
  }
  t_spn_AppiAvailablePlmnCnf cnf = {};
  const u8* p = guf3_3CapiGetParameter(2, &t);
  const u16 plen = guf3_4CapiGetParameterLen(2, &t);
  if (p != nullptr && plen >= 1) {
    // Length octet (or 255 and two octets), then 6-octet entries: status, PLMN, LAC.
    const u16 hdr = p[0] == 255 ? 3 : 1;
    u16 n = p[0] == 255 ? (plen >= 3 ? static_cast<u16>((p[1] << 8) | p[2]) : 0) : p[0];
    if (n > plen - hdr) n = static_cast<u16>(plen - hdr);
    const u8* e = p + hdr;
    for (u16 i = 0; i + 6 <= n && cnf.v_NbPlmn < SPN_MAX_AVAILABLE_PLMN; i = static_cast<u16>(i + 6)) {
      t_spn_AvailPlmn& a = cnf.a_Plmn[cnf.v_NbPlmn++];
      // Of the status octet only bit 0 is passed on. For example, an entry that begins with 0x03
      // is reported with status 1.
      a.v_Status = e[i] & 0x01;
      upv3_50GetPlmnElements(3, e + i + 1, &a.v_Mcc, &a.v_Mnc);
      a.v_Lac = static_cast<u16>((e[i + 4] << 8) | e[i + 5]);
    }
  }
  spn0_Answer(&s_spn_AvailPlmn, APPI_NET_AVAILABLE_PLMN_CNF, &cnf, sizeof cnf);
  return nullptr;
}

t_RtkState CancelManualSearchReq(t_RtkObject*) {
  SendCapi(CAPI_REG_GET_PLMN_ABORT_REQ, nullptr, 0);
  return nullptr;
}
t_RtkState CancelManualRegisterReq(t_RtkObject*) {
  SendCapi(CAPI_REG_GO_BACK_LAST_PLMN_REQ, nullptr, 0);
  return nullptr;
}

// ---- GPRS class and the delayed detach ---------------------------------------------------

// spn1_56GprsRegistrationReq: class octet, a second octet.
t_RtkState GprsRegistrationReq(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  if (m == nullptr) return nullptr;
  u8 cls = At(m, 0);
  const u8 second = At(m, 1);
  // Class 64 stands for the class in use: access mode 5 gives 2, modes 3 and 4 give 1 and anything
  // lower gives 0. Values 129 and 130 are then taken as 1 and 2, while 128 stays and leads to a
  // detach like 0.
  if (cls == 64) cls = v_spn_AccessPreviousRegState > 2 ? (v_spn_AccessPreviousRegState == 5 ? 2 : 1) : 0;
  if (cls == 129 || cls == 130) cls = static_cast<u8>(cls - 128);
  if (cls > 2 && cls != 128) {
    spn0_Report(SPN_ERR_CLASS);
    return nullptr;
  }
  if (s_spn_Status.v_GprsSwClassReq) {
    if (v_spn_SwitchClassReqCount >= k_MaxClassRequesters) {
      // No room to keep it: refused now rather than never answered.
      spn0_Report(SPN_ERR_CLASS | 1);
      RefuseClassChange(o, SPN_CAUSE_BUSY);
      return nullptr;
    }
    upv0_30StoreRcvMsg(o, &a_spn_SwitchClassReqList[v_spn_SwitchClassReqCount++]);
    return nullptr;
  }
  // No change is possible in these cases. The request is stored and marked pending only so that
  // SendGprsAvailability answers it and clears the mark again.
  if (!CardPresent() || s_spn_Status.v_RegMode || v_spn_AccessPreviousRegState < 2) {
    upv0_30StoreRcvMsg(o, &s_spn_GprsRegistration);
    s_spn_Status.v_GprsSwClassReq = 1;
    SendGprsAvailability();
    return nullptr;
  }
  const bool registered = v_spn_CurrRegState == 2 || v_spn_CurrRegState == 3 || v_spn_CurrGprsState == 4;
  if (!registered) {
    if (Rtk_IdentityProcess(m->s_Transmitter) == PROCESS_ATPCTM) {
      RefuseClassChange(o, SPN_CAUSE_NOT_REGISTRABLE);
      return nullptr;
    }
  }
  // The second octet chooses between the two attached modes: class 1 or 2 gives 5 when it is 1,
  // otherwise 4. Classes 0 and 128 give mode 2, which is GSM alone.
  const u8 target = cls == 1 || cls == 2 ? (second == 1 ? 5 : 4) : 2;
  if (target >= 4 && v_spn_CurrGprsState != 4 && s_spn_Status.v_IsCellNmoOne == 0) {
    // Registered on a cell without GPRS (RR gave it no network mode of operation, or 255: the
    // availability SPN reports is 0): no attach can be made here, so the request is refused now;
    // kept, it would wait for a GPRS state that never comes.
    RefuseClassChange(o, SPN_CAUSE_NOT_REGISTRABLE);
    return nullptr;
  }
  upv0_30StoreRcvMsg(o, &s_spn_GprsRegistration);
  s_spn_Status.v_GprsSwClassReq = 1;
  v_spn_RequestedClass = cls;
  // Both attached modes count as reached when the packet state is 4. A request for mode 5 while
  // attached with mode 4 is therefore confirmed without asking MM.
  const bool in_target = target >= 4 ? v_spn_CurrGprsState == 4 : v_spn_CurrGprsState != 4;
  if (in_target || s_spn_Status.v_RoamingNotAllowedInLA || (target >= 4 && s_spn_Status.v_GsmOnlycard)) {
    SendGprsAvailability();
    return nullptr;
  }
  if (target == 2 && smr2_11IsPdpCtxActive()) {  // a detach while a context is active: not now
    SendGprsAvailability();
    return nullptr;
  }
  StopDetachTimer();
  // The new mode is recorded so that later registrations, after a radio switch or a restart, keep
  // the chosen class.
  v_spn_AccessPreviousRegState = target;
  s_spn_Status.v_StkRefresh = 0;
  SendRegistrationReq(target);
  // MM's GPRS state answers the change; the limit answers it when none comes.
  StopClassTimer();
  RtkStartTimer(Rtk_TimerId(Self(), SPN_TIMER_CLASS), Rtk06_3DetermineTaskNumber(PROCESS_SPN), SPN_CLASS_CHANGE_TICKS,
                RTK_TIMER_ONE_SHOT, 0);
  s_spn_Status.v_ClassTimerRunning = 1;
  return nullptr;
}

// The class change sent to MM had no GPRS state in its time: its requesters get the error.
t_RtkState ClassChangeTimeout(t_RtkObject*) {
  // The flag is cleared first because the timer has already expired and must not be stopped again.
  // An expiry that was held back in a wait state can arrive after the change was answered, hence
  // the check for a pending request.
  s_spn_Status.v_ClassTimerRunning = 0;
  if (!s_spn_Status.v_GprsSwClassReq) return nullptr;
  const u8 b[2] = {SPN_CAUSE_SELECT_SPV, SPN_CAUSE_NO_ANSWER};
  AnswerClassRequesters(APPI_NET_GPRS_SWITCH_CLASS_ERR, b, sizeof b);
  return nullptr;
}

// spn1_58NmoInd: RR's network mode of operation.
t_RtkState NmoInd(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  if (m == nullptr || spn0_KernelBodyLen(m) < 1) return nullptr;
  const u8 nmo = spn0_KernelBody(m)[0];
  const u8 before = s_spn_Status.v_IsCellNmoOne;
  // Stored as 0 for a cell without GPRS and non-zero otherwise: 0, 1 and 2 become 1, 2 and 3, 254
  // becomes 4 and 255 becomes 0. Only the step between zero and non-zero is announced, so going
  // from 1 to 2 sends nothing.
  s_spn_Status.v_IsCellNmoOne = nmo == 255 ? 0 : (nmo == 254 ? 4 : static_cast<u8>((nmo + 1) & 0x07));
  if ((before == 0) != (s_spn_Status.v_IsCellNmoOne == 0)) SendGprsAvailability();
  return nullptr;
}

// spn1_57LastPdpDeactivated.
t_RtkState LastPdpDeactivated(t_RtkObject*) {
  const u8* p = Block(k_DetachDelayBlock);
  const u32 d = p == nullptr ? 0 : static_cast<u32>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
  // A delay of 0xFFFFFFFF means that the attach is kept for good. A missing block counts as 0,
  // which is no delay.
  if (d == 0xFFFFFFFF) return nullptr;
  // The delay applies when the access mode is below 3, so that the attach was made for the context
  // alone. Otherwise the registration for the recorded mode is sent at once, unless ACC's
  // deregistration is still running.
  if (v_spn_AccessPreviousRegState < 3 && d != 0) {
    StopDetachTimer();
    RtkStartTimer(Rtk_TimerId(Self(), SPN_TIMER_DETACH), Rtk06_3DetermineTaskNumber(PROCESS_SPN),
                  spn1_139DetachTicks(d), RTK_TIMER_ONE_SHOT, 0);
    s_spn_Status.v_DetachTimerStatus = 1;
  } else if (!s_spn_Status.v_AccDeregStart) {
    s_spn_Status.v_StkRefresh = 0;
    SendRegistrationReq(v_spn_AccessPreviousRegState);
  }
  return nullptr;
}

// spn1_59AttachPreviousState: the detach delay ran out.
t_RtkState AttachPreviousState(t_RtkObject*) {
  s_spn_Status.v_DetachTimerStatus = 2;
  // A context opened during the delay keeps the attach. The deactivation of the last context then
  // starts the delay again.
  if (smr2_11IsPdpCtxActive()) return nullptr;
  s_spn_Status.v_StkRefresh = 0;
  SendRegistrationReq(v_spn_AccessPreviousRegState);
  return nullptr;
}

// ---- Radio mode and restart ---------------------------------------------------------------

// spn1_34SetRadioOffModeReq: bit 0 radio off, bit 7 save.
t_RtkState SetRadioOffModeReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spn_RadioMode);
  if (m == nullptr) return nullptr;
  const u8 req = At(m, 0);
  const u8 off = req & 0x01;
  // A request for the mode already in force is confirmed directly, and nothing is written even if
  // bit 7 is set.
  if (off == s_spn_Status.v_RegMode) {
    spn0_Answer(&s_spn_RadioMode, APPI_NET_SET_RADIO_MODE_CNF, &off, 1);
    return nullptr;
  }
  s_spn_Status.v_RegMode = off;
  if (req & 0x80) SaveNetSettings();
  // The order differs by direction. For radio off, MM deregisters first, while the radio can still
  // reach the network, and the radio is switched off on its confirmation. For radio on, the radio
  // comes first and the registration follows. For example, 0x81 switches it off and saves that,
  // 0x80 switches it on and saves that.
  if (off) {
    s_spn_Status.v_StkRefresh = 0;
    StopDetachTimer();
    SendDeregistration(0);
    return a_spn_WaitMMDereg;
  }
  SendKernel(PROCESS_ENV, MOBI_ENV_RADIO_ON_REQ, nullptr, 0);
  return a_spn_WaitEnvRadio;
}

t_RtkState RadioDeregistrationCnf(t_RtkObject*) {
  ClearVisited();
  SendKernel(PROCESS_ENV, MOBI_ENV_RADIO_OFF_REQ, nullptr, 0);
  return a_spn_WaitEnvRadio;
}

t_RtkState MobiEnvRadioOnCnf(t_RtkObject*) {
  const u8 off = s_spn_Status.v_RegMode;
  spn0_Answer(&s_spn_RadioMode, APPI_NET_SET_RADIO_MODE_CNF, &off, 1);
  // The access mode was kept, or updated by ACC, while the radio was off, so the phone registers
  // with the latest one. Mode 0 means that nothing was asked for.
  if (v_spn_AccessPreviousRegState != 0) SendRegistrationReq(v_spn_AccessPreviousRegState);
  return a_spn_Idle;
}

t_RtkState MobiEnvRadioOffCnf(t_RtkObject*) {
  const u8 off = s_spn_Status.v_RegMode;
  spn0_Answer(&s_spn_RadioMode, APPI_NET_SET_RADIO_MODE_CNF, &off, 1);
  return a_spn_Idle;
}

// The access mode is left as it is, so that CapiDeregistrationCnf can register again with the same
// one after MM has confirmed.
t_RtkState MmiRestartReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spn_RestartRequest);
  SendDeregistration(0);
  return a_spn_WaitMMDeregForRestart;
}

t_RtkState CapiDeregistrationCnf(t_RtkObject*) {
  ClearVisited();
  spn0_Answer(&s_spn_RestartRequest, APPI_NET_RESTART_CNF, nullptr, 0);
  if (v_spn_AccessPreviousRegState != 0) SendRegistrationReq(v_spn_AccessPreviousRegState);
  return a_spn_Idle;
}

t_RtkState ListInfoInd(t_RtkObject* o) {
  spn1_41ListInfoInd(spn0_Msg(o));
  return nullptr;
}

// List of the state tables handed to upv0_70UnexpectedEvent. The null entry ends it, so a new
// state has to be added before that.
const t_upv_FsmTable a_spn_Tables[] = {{a_spn_Init},
                                       {a_spn_Idle},
                                       {a_spn_WaitInitReadPlmn},
                                       {a_spn_WaitReadPlmn},
                                       {a_spn_WaitReadFplmn},
                                       {a_spn_WaitSavePlmn},
                                       {a_spn_WaitMMDereg},
                                       {a_spn_WaitMMDeregForRestart},
                                       {a_spn_WaitEnvRadio},
                                       {a_spn_InitSpn},
                                       {a_spn_WaitReadOpName},
                                       {a_spn_WaitReadOpNameShort},
                                       {a_spn_ActingHplmnInitSimWait},
                                       {a_spn_OplInitSimWait},
                                       {a_spn_PnnInitSimWait},
                                       {a_spn_HzInitSimWait},
                                       {a_spn_UpdateCacheSimFile},
                                       {nullptr}};

t_RtkState UnexpectedEvent(t_RtkObject* o) {
  upv0_70UnexpectedEvent(SPN_MODULE, PROCESS_SPN, a_spn_Tables, o);
  return nullptr;
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------------

const t_MsgHeader* spn0_Msg(const t_RtkObject* pp_Obj) {
  // Gives null for anything other than a message, such as a timer expiry. Handlers must check the
  // result before reading from it, or use helpers that accept null.
  return pp_Obj != nullptr && pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}
const u8* spn0_Body(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + UPV_APPI_HEADER_SIZE; }
u16 spn0_BodyLen(const t_MsgHeader* pp_Msg) {
  // The comparison comes first because the lengths are unsigned: a message shorter than its header
  // would otherwise give a very large body length.
  return pp_Msg != nullptr && pp_Msg->v_Length > UPV_APPI_HEADER_SIZE
             ? static_cast<u16>(pp_Msg->v_Length - UPV_APPI_HEADER_SIZE)
             : 0;
}
const u8* spn0_KernelBody(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + k_Header; }
u16 spn0_KernelBodyLen(const t_MsgHeader* pp_Msg) {
  return pp_Msg != nullptr && pp_Msg->v_Length > k_Header ? static_cast<u16>(pp_Msg->v_Length - k_Header) : 0;
}
void spn0_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

void spn0_SendAppi(u8 vp_To, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPN, vp_To, vp_Inst, vp_Op, pp_Body, vp_Len);
}

// The stored requester is not cleared by an answer. Flags such as v_AccRegStart and v_MmiRegStart
// are what prevent a second one.
void spn0_Answer(const t_upv_RcvObject* pp_Req, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  spn0_SendAppi(pp_Req->v_ProcessName, pp_Req->v_ProcessInst, vp_Op, pp_Body, vp_Len);
}

void spn0_StoreInit(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(pp_Obj, &s_spn_CurrCtxt);
  v_spn_InitId = m != nullptr ? At(m, 0) : 0;
  v_spn_InitFlag = m != nullptr ? At(m, 1) : 0;
}

void spn0_EndOfInit(u8 vp_InitId) {
  // ACC is answered only if the start request asked for it; otherwise the initialisation ends
  // without a message.
  if (v_spn_InitFlag != SPN_INIT_FLAG_ANSWER) return;
  const u8 b[2] = {vp_InitId, 255};
  SendToAcc(SPV_START_INIT_CNF, b, sizeof b);
}

void spn0_ForwardSimError(const t_MsgHeader* pp_Err) {
  u8 b[4] = {};
  if (pp_Err != nullptr) {
    const u16 n = spn0_KernelBodyLen(pp_Err);
    // A short error is filled up with zeros, so ACC receives four octets in every case, also when
    // there is no message.
    std::memcpy(b, spn0_KernelBody(pp_Err), n < sizeof b ? n : sizeof b);
  }
  SendToAcc(SPV_SIM_ERROR_IND, b, sizeof b);
}

void spn0_InitSimError(u8 vp_InitId, const t_MsgHeader* pp_Err) {
  spn0_ForwardSimError(pp_Err);
  if (v_spn_InitFlag != SPN_INIT_FLAG_ANSWER) return;
  u8 cause = 0;
  // The cause is decoded only when at least four octets have arrived; otherwise it stays 0.
  if (pp_Err != nullptr && spn0_KernelBodyLen(pp_Err) >= 4)
    cause = upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(pp_Err));
  const u8 b[4] = {SPN_CAUSE_SELECT_SIM, cause, vp_InitId, 255};
  SendToAcc(SPV_START_INIT_ERR, b, sizeof b);
}

// The data starts at the fourth octet. Its length is the third octet for a record, or the second
// and third, high octet first, for a binary read: 0x00 and 0x18 give 24. An empty or too short
// answer gives null with length 0, so callers must go by the length.
const u8* spn0_ReadData(const t_MsgHeader* pp_Msg, bool vp_Record, u16* pp_Len) {
  *pp_Len = 0;
  const u16 n = spn0_KernelBodyLen(pp_Msg);
  if (n < 3) return nullptr;
  const u8* b = spn0_KernelBody(pp_Msg);
  u16 len = vp_Record ? b[2] : static_cast<u16>((b[1] << 8) | b[2]);
  if (len > n - 3) len = static_cast<u16>(n - 3);  // only what the answer carries
  *pp_Len = len;
  return len != 0 ? b + 3 : nullptr;
}

bool spn0_Readable(u8 vp_Index) { return (upv1_13TestAllAccessFiles(vp_Index) & 0x0F) == 2; }

// The acting home network read from the SIM takes priority; without it the network is derived from
// the IMSI block. spn0_IsHomePlmn follows the same priority, and the two should stay in step.
void spn0_DefaultPlmn(u16* pp_Mcc, u16* pp_Mnc) {
  if (v_spn_ActingHplmnReadOk) {
    *pp_Mcc = v_spn_ActingHplmnMccValue;
    *pp_Mnc = v_spn_ActingHplmnMncValue;
    return;
  }
  spn1_138HomePlmnOfImsi(Block(k_ImsiBlock), pp_Mcc, pp_Mnc);
}

// spn1_191IsTruePlmn: no visited network counts as home.
bool spn0_IsHomePlmn(u16 vp_Mcc, u16 vp_Mnc) {
  // SPN_NONE in either code means that no network is known, and this must not show as roaming.
  if (vp_Mcc == SPN_NONE || vp_Mnc == SPN_NONE) return true;
  if (v_spn_ActingHplmnReadOk) return vp_Mcc == v_spn_ActingHplmnMccValue && vp_Mnc == v_spn_ActingHplmnMncValue;
  return upv3_52IsHomePlmn(vp_Mcc, vp_Mnc);
}

void spn0_SendServicesInd() {
  t_spn_AppiServicesCnf s = {};
  s.v_ServiceBloc = 7;
  s.a_AccConditions[0] = v_spn_LengthPlmnSel == 0 ? 1 : PlmnSelVerdict(false);
  spn1_FillNames(s.a_SpName, &s.v_AlphabetSpName, s.a_OperatorName, &s.v_AlphabetOperatorName);
  spn0_SendAppi(PROCESS_MMI, 0, APPI_NET_SERVICES_IND, &s, sizeof s);
}

void spn0_0Init() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SPN, &id);
}

// ---- State tables --------------------------------------------------------------------------

#define SPN_ROW(op, handler, next) RTK_ROW(op, handler, next)
// Rows with this mark take the next state from the handler's return value. A handler that goes to
// a wait state needs it in its row.
#define SPN_NEXT RTK_NEXT_FROM_HANDLER

// Until the data initialisation has run, every other message is saved. The handler then moves to
// the idle state, where the saved messages are served with the variables set up.
extern const t_OperationDescriptor a_spn_Init[] = {
    SPN_ROW(SPV_NET_START_INIT_DATA_REQ, InitGlobalDatas, SPN_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(UnexpectedEvent, nullptr),
};

// Every state after the first: the rows served in any state, then the unexpected event.
extern const t_OperationDescriptor a_spn_Common[] = {
    SPN_ROW(APPI_NET_SERVICES_REQ, spn1_50ServicesReq, nullptr),
    SPN_ROW(SPV_NEW_STATUS_IND, spn1_9NewStatusInd, nullptr),
    SPN_ROW(CAPI_REG_START_REGISTRATION_IND, StartRegistration, nullptr),
    SPN_ROW(CAPI_REG_SIM_ERROR_IND, RegSimError, nullptr),
    RTK_DEFAULT_ROW(UnexpectedEvent, nullptr),
};

// The wait states: the rows served in any state, then everything else waits for the idle
// state (requests, MM's states, start-inits, pages and timers alike, so that none is lost).
extern const t_OperationDescriptor a_spn_WaitCommon[] = {
    SPN_ROW(APPI_NET_SERVICES_REQ, spn1_50ServicesReq, nullptr),
    SPN_ROW(SPV_NEW_STATUS_IND, spn1_9NewStatusInd, nullptr),
    SPN_ROW(CAPI_REG_START_REGISTRATION_IND, StartRegistration, nullptr),
    SPN_ROW(CAPI_REG_SIM_ERROR_IND, RegSimError, nullptr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(UnexpectedEvent, nullptr),
};

// The only state that accepts new work. The timers and MM's states are also handled here, and a
// deregistration confirmation that arrives here belongs to ACC's request or to the reset before a
// registration.
extern const t_OperationDescriptor a_spn_Idle[] = {
    SPN_ROW(SPV_NET_START_INIT_PLMNLIST_REQ, StartInitPlmnListReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_DATA_REQ, InitGlobalDatas, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_SPN_REQ, spn1_12StartInitSpnReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_ONSF_REQ, spn1_2StartInitOnsfReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_APLMN_REQ, spn1_74StartInitActingHplmnReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_OPL_REQ, spn1_77StartInitOplReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_PNN_REQ, spn1_80StartInitPnnReq, SPN_NEXT),
    SPN_ROW(SPV_NET_START_INIT_ZONAL_REQ, spn2_38StartInitZonalReq, SPN_NEXT),
    SPN_ROW(APPI_NET_GET_PNN_LIST_REQ, spn1_83GetPnnListReq, SPN_NEXT),
    SPN_ROW(SPV_LIST_INFO_IND, ListInfoInd, nullptr),
    SPN_ROW(SPV_NET_SMSCB_DATA_IND, spn2_42SpvNetSmscbDataInd, SPN_NEXT),
    SPN_ROW(SPV_NET_REGISTRATION_REQ, AccessRegistrationReq, nullptr),
    SPN_ROW(APPI_NET_REGISTRATION_REQ, MmiRegistrationReq, nullptr),
    SPN_ROW(APPI_NET_RESTART_REQ, MmiRestartReq, SPN_NEXT),
    SPN_ROW(APPI_NET_GPRS_SWITCH_CLASS_REQ, GprsRegistrationReq, nullptr),
    SPN_ROW(SPN_RR_NMO_IND, NmoInd, nullptr),
    SPN_ROW(CAPI_SM_LAST_PDP_DEACT_IND, LastPdpDeactivated, nullptr),
    SPN_ROW(SPN_TIMER_DETACH, AttachPreviousState, nullptr),
    SPN_ROW(SPN_TIMER_CLASS, ClassChangeTimeout, nullptr),
    SPN_ROW(SPV_NET_DEREGISTRATION_REQ, AccessDeregistrationReq, nullptr),
    SPN_ROW(CAPI_REG_DEREGISTRATION_CNF, DeregistrationCnf, nullptr),
    SPN_ROW(CAPI_REG_STATE_IND, RegStateInd, nullptr),
    SPN_ROW(CAPI_REG_SET_PLMN_MODE_CNF, RegStateInd, nullptr),
    SPN_ROW(APPI_NET_GET_PLMN_LIST_REQ, GetPlmnListReq, SPN_NEXT),
    SPN_ROW(APPI_NET_SAVE_PLMN_LIST_REQ, SavePlmnListReq, SPN_NEXT),
    SPN_ROW(APPI_NET_CANCEL_MANUAL_SEARCH_REQ, CancelManualSearchReq, nullptr),
    SPN_ROW(APPI_NET_CANCEL_MANUAL_REGISTER_REQ, CancelManualRegisterReq, nullptr),
    SPN_ROW(APPI_NET_AVAILABLE_PLMN_REQ, GetAvailablePlmnListReq, nullptr),
    SPN_ROW(CAPI_REG_AVAIL_PLMN_CNF, GetAvailablePlmnCnf, nullptr),
    SPN_ROW(APPI_NET_SET_RADIO_MODE_REQ, SetRadioOffModeReq, SPN_NEXT),
    SPN_ROW(SPV_NEW_SIM_CARD_IN_IND, NewSimCardInd, nullptr),
    RTK_CONTINUE_ROW(a_spn_Common),
};

// The state's own answers come before the common rows, which save everything else. In the other
// order the SIM answer itself would be saved and the state would never be left.
extern const t_OperationDescriptor a_spn_WaitInitReadPlmn[] = {
    SPN_ROW(MOBI_SAP_BINARY_READ_CNF, InitReadPlmnCnf, SPN_NEXT),
    SPN_ROW(MOBI_SAP_BINARY_READ_ERR, InitReadPlmnErr, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_WaitReadPlmn[] = {
    SPN_ROW(MOBI_SAP_BINARY_READ_CNF, ReadPlmnCnf, SPN_NEXT),
    SPN_ROW(MOBI_SAP_BINARY_READ_ERR, ReadPlmnErr, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
// The answers to both list reads carry the same operation codes, so this separate state is what
// tells the forbidden list from the selector list.
extern const t_OperationDescriptor a_spn_WaitReadFplmn[] = {
    SPN_ROW(MOBI_SAP_BINARY_READ_CNF, ReadFplmnCnf, SPN_NEXT),
    SPN_ROW(MOBI_SAP_BINARY_READ_ERR, ReadFplmnErr, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_WaitSavePlmn[] = {
    SPN_ROW(MOBI_SAP_BINARY_UPDATE_CNF, SavePlmnCnf, SPN_NEXT),
    SPN_ROW(MOBI_SAP_BINARY_UPDATE_ERR, SavePlmnErr, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
// This state and the next wait for the same confirmation from MM but go on differently: here the
// radio is switched off, there the phone registers again.
extern const t_OperationDescriptor a_spn_WaitMMDereg[] = {
    SPN_ROW(CAPI_REG_DEREGISTRATION_CNF, RadioDeregistrationCnf, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_WaitMMDeregForRestart[] = {
    SPN_ROW(CAPI_REG_DEREGISTRATION_CNF, CapiDeregistrationCnf, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
// Both radio answers return to the idle state; only the one for radio on is followed by a
// registration.
extern const t_OperationDescriptor a_spn_WaitEnvRadio[] = {
    SPN_ROW(MOBI_ENV_RADIO_ON_CNF, MobiEnvRadioOnCnf, SPN_NEXT),
    SPN_ROW(MOBI_ENV_RADIO_OFF_CNF, MobiEnvRadioOffCnf, SPN_NEXT),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
