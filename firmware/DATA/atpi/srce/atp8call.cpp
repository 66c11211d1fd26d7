// AT parser: call control and the circuit-switched data settings: D (its
// checks, the GPRS dial, the voice and emergency calls handed to the user
// interface), A, H and +CHUP, O, +CBST, +CRLP, +CMOD, +CSTA, +CR, +CRC and
// +CEER.
//
// A data call is set up with the bearer of +CBST, an offered one answered by A
// or S0 (atp12data).
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "atpctm.h"
#include "atppriv.h"
#include "rtkconf.h"
#include "spvgcalli.h"
#include "spvssi.h"

namespace {

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }
bool NameIs(const char* pp_Name) { return !std::strcmp(Cmd().a_Command, pp_Name); }

// The calls a hang-up releases (bit n-1: call id n; SPC_PRESENT_MO_SETUP: an outgoing set-up
// without a call id yet, which the supervisor cancels as call id 0).
u8 CallsPresent() {
  u8 v_Bits = spc2_94CallsToRelease();
  // The PC's own data call.
  const u8 v_Own = atp12_CurrentCall();
  if (v_Own >= 1 && v_Own <= SPC_NB_CALLS) v_Bits = static_cast<u8>(v_Bits | 1u << (v_Own - 1));
  return v_Bits;
}

constexpr u8 k_MaxDial = 42;

// A voice or emergency call goes to the user interface, which places it; the PC's link is
// released meanwhile (the parser waits Blocked until the user interface gives it back).
u8 HandToUserInterface(const char* pp_Number) {
  atp8_SpeechToHandset(pp_Number);
  atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
  v_atp_ReturnState = ATP_RETURN_BLOCKED;
  return ATP_NOTHING_TO_PRINT;
}

}  // namespace

// On a network of MCC 505 (Australia) autobauding (the information transfer 5 of +CBST=0)
// is not offered: the bearer in force is then 9600 bit/s, 3.1 kHz audio, asynchronous,
// non-transparent. Only in RAM: the user's setting stays stored for other networks.
t_atp_Bearer atp8_ReadBearer() {
  const t_atp_Bearer b{atp_Field(ATP_BLK_BITFIELDS, 22, 4), atp_Field(ATP_BLK_BITFIELDS, 18, 1),
                       atp_Field(ATP_BLK_BITFIELDS, 17, 1), atp_Field(ATP_BLK_BITFIELDS, 16, 3),
                       atp_Field(ATP_BLK_BITFIELDS, 13, 2)};
  if (v_atp_VisitedMcc == 0x05F5 && b.v_InfoTrans == 5) return {5, 1, 0, 2, 1};
  return b;
}

void atp8_SpeechToHandset(const char* pp_Number) {
  u8 b[k_MaxDial + 1] = {};
  std::memcpy(b, pp_Number, std::strlen(pp_Number) < k_MaxDial ? std::strlen(pp_Number) : k_MaxDial);
  b[k_MaxDial] = v_atp_ManTransactionId;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND, b, sizeof b);
  atp1_124MapiDisconnectInd();
}

// ---- D ------------------------------------------------------------------------------------------
u8 atp5_1DCommand() {
  if (NameIs("D*98")) return atp11_GprsDial(ATP_GPRS_DIAL_D98, atp_Param(0));  // D*98*<cid>#
  if (NameIs("D*99")) {
    // D*99*<called address>*<layer 2 protocol>*<cid>#: only PPP (or its 27.007 number 1)
    // without a called address.
    if (atp_Given(0)) return atp5_117ReturnCMEError(4);
    const char* l2p = atp_Param(1);
    if (atp_Given(1) && std::strcmp(l2p, "\"PPP\"") != 0 && std::strcmp(l2p, "PPP") != 0 && std::strcmp(l2p, "1") != 0)
      return atp5_117ReturnCMEError(4);
    return atp11_GprsDial(ATP_GPRS_DIAL_D99, atp_Param(2));
  }
  if (!atp_Given(0)) {
    // The dial characters this parser takes (V.250 D with nothing to dial).
    char* w = atp3_215AddCRLF(a_atp_Result);
    w = atp_AddText(w, "1 2 3 4 5 6 7 8 9 0 * # + A B C D P T W , ");
    atp_SendUpTo(atp3_215AddCRLF(w));
    return ATP_OK;
  }
  return atp8_DialString(atp_Param(0));
}

u8 atp8_DialString(const char* pp_Dial) {
  char a_Dial[UPV_SS_STRING_SIZE] = {};
  std::strncpy(a_Dial, pp_Dial, sizeof a_Dial - 1);
  std::size_t n = std::strlen(a_Dial);
  const bool v_Voice = n > 0 && a_Dial[n - 1] == ';';
  if (v_Voice) a_Dial[--n] = 0;
  if (n == 0 || n > k_MaxDial) return ATP_ERROR;
  // Supplementary-service strings and USSD are not dialled.
  char a_Copy[UPV_SS_STRING_SIZE] = {};
  std::memcpy(a_Copy, a_Dial, n);
  t_upv_AppiSsRestriction s_Ss{};
  sps3_1CheckGsmString(a_Copy, &s_Ss);
  switch (s_Ss.v_OperationType) {
    case SPS_OP_REGISTRATION:
    case SPS_OP_ERASURE:
    case SPS_OP_ACTIVATION:
    case SPS_OP_DEACTIVATION:
    case SPS_OP_INTERROGATION:
    case SPS_OP_REGISTER_PASSWORD:
    case SPS_OP_USSD:
      return ATP_ERROR;
    default:
      break;
  }
  // The number without what follows a pause (DTMF digits).
  char a_Number[k_MaxDial + 1] = {};
  for (std::size_t i = 0; i < n && a_Dial[i] != 'P' && a_Dial[i] != 'p' && a_Dial[i] != ','; ++i)
    a_Number[i] = a_Dial[i];
  if (v_Voice || spc3_09CheckEmergencyNumber(PROCESS_ATPCTM, a_Number, 3)) return HandToUserInterface(a_Number);
  // A data call: the PC has one call at a time.
  if (atp12_CurrentCall() != 0xFF || atp11_OpenSession() != 0) return ATP_ERROR;
  // The digits after the first pause go as DTMF once the call is connected.
  const char* v_Pause = std::strpbrk(a_Dial, "Pp");
  return atp12_DialData(a_Number, v_Pause != nullptr ? v_Pause + 1 : "");
}

// ---- A, H, +CHUP, O -------------------------------------------------------------------------------
// Answering needs a call offered to the PC (atp12data).
u8 atp5_2ACommand() { return atp12_ACommand(); }

namespace {
u8 v_atp_ReleaseAsked = 0;          // the calls the hang-up in progress has asked to release
bool v_atp_ReleaseRefused = false;  // the supervisor kept one of them (its state allows no release)
}  // namespace

void atp5_138ReleaseRefused() { v_atp_ReleaseRefused = true; }

u8 atp5_5HCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v != 0) return ATP_ERROR;
  v_atp_ReleaseAsked = 0;
  v_atp_ReleaseRefused = false;
  // H ends a PPP session the line left by the escape first.
  if (NameIs("H") && atp11_OpenSession() != 0) return atp11_HangUpSession();
  return atp5_137DisconnectNextCSCall();
}

u8 atp5_137DisconnectNextCSCall() {
  const u8 v_Calls = CallsPresent();
  for (u8 i = 0; i < 8; ++i) {
    const u8 v_Bit = static_cast<u8>(1u << i);
    // Each call is asked once: one the supervisor cannot release is not asked again.
    if ((v_Calls & v_Bit) == 0 || (v_atp_ReleaseAsked & v_Bit) != 0) continue;
    v_atp_ReleaseAsked = static_cast<u8>(v_atp_ReleaseAsked | v_Bit);
    t_spc_AppiDisconnectReq r{};
    // A set-up still waiting for its call id is cancelled (24.008 5.4.3: the mobile clears a
    // call in any state).
    r.v_CallId = v_Bit == SPC_PRESENT_MO_SETUP ? 0 : static_cast<u8>(i + 1);
    r.v_DisconnectType = 16;  // normal clearing
    return atp6_AskSpv(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
  }
  // A call left going is no success (27.007 +CHUP, V.250 H).
  return v_atp_ReleaseRefused ? ATP_ERROR : ATP_OK;
}

u8 atp5_13OCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v != 0) return ATP_ERROR;
  // Back to the PPP session or the data call the escape left, else nothing to return to.
  if (atp11_OpenSession() == 0) return atp12_OnlineAgain();
  atp1_102SendResult(ATP_CONNECT, ATP_RSP_PLAIN);
  atp12_SetPath(ATP_PATH_PPP);
  return ATP_CONNECTED;
}

// ---- +CBST ----------------------------------------------------------------------------------------
u8 atp5_10SetCBSTParameter() {
  t_atp_Bearer b = atp8_ReadBearer();
  u32 v_Speed, v_Name, v_Ce;
  if (!atp_ParamNumber(0, 0, &v_Speed) || !atp_ParamNumber(1, 0, &v_Name) || !atp_ParamNumber(2, 1, &v_Ce))
    return ATP_ERROR;
  if (atp_Given(0)) {
    if (v_Speed == 0) {
      if (v_atp_VisitedMcc == 0x05F5) return ATP_ERROR;
      b.v_Rate = 5;
    } else if (v_Speed == 4 || v_Speed == 68) {
      b.v_Rate = 3;
    } else if (v_Speed == 7 || v_Speed == 71) {
      b.v_Rate = 5;
    } else {
      return ATP_ERROR;
    }
    b.v_InfoTrans = v_Speed >= 66 ? 1 : (v_Speed != 0 ? 2 : 5);
  }
  if (atp_Given(1)) {
    if (v_Name != 0) return ATP_ERROR;
    b.v_SyncAsync = 1;
    b.v_TransferMode = 0;
  }
  if (atp_Given(2)) {
    if (v_Ce > 3) return ATP_ERROR;
    if (v_Ce != 1) return atp5_117ReturnCMEError(4);
    b.v_ConnElm = v_Ce;
  }
  // A non-transparent connection needs 9600 bit/s.
  if (b.v_ConnElm == 1 && b.v_Rate != 5) return atp5_117ReturnCMEError(4);
  atp_SetField(ATP_BLK_BITFIELDS, 22, 4, b.v_Rate);
  atp_SetField(ATP_BLK_BITFIELDS, 18, 1, b.v_SyncAsync);
  atp_SetField(ATP_BLK_BITFIELDS, 17, 1, b.v_TransferMode);
  atp_SetField(ATP_BLK_BITFIELDS, 16, 3, b.v_InfoTrans);
  atp_SetField(ATP_BLK_BITFIELDS, 13, 2, b.v_ConnElm);
  return ATP_OK;
}
u8 atp3_10CBSTTestCmd() {
  return atp_ExtendedAnswer(v_atp_VisitedMcc == 0x05F5 ? "(7,71),(0),(1)" : "(0,7,71),(0),(1)");
}
u8 atp3_11CBSTReadCmd() {
  const t_atp_Bearer b = atp8_ReadBearer();
  u32 v_Speed;
  const bool v_Audio = b.v_InfoTrans == 2 || b.v_InfoTrans == 5;
  if (b.v_Rate == 3)
    v_Speed = v_Audio ? 4 : 68;
  else if (b.v_Rate == 5)
    v_Speed = v_Audio ? (b.v_InfoTrans == 5 ? 0 : 7) : 71;
  else
    return ATP_ERROR;
  char t[24];
  std::snprintf(t, sizeof t, "%u,%u,%u", static_cast<unsigned>(v_Speed),
                static_cast<unsigned>(b.v_TransferMode * 2 + (1 - b.v_SyncAsync)), static_cast<unsigned>(b.v_ConnElm));
  return atp_ExtendedAnswer(t);
}

// ---- +CRLP ----------------------------------------------------------------------------------------
namespace {
constexpr u16 k_RlpBlocks[4] = {0x1106, 0x1107, 0x1108, 0x1109};  // iws, mws, T1, N2
constexpr u16 k_RlpVersionBlock = 0x1104;
constexpr u16 k_DsmRlpParameters = 0x1D28;  // to the data service manager
}  // namespace

u8 atp5_4SetCRLPParameter() {
  const u32 k_Min[4] = {0, 0, 44, 1}, k_Max[4] = {61, 61, 255, 255};
  u32 v[5];
  // Every value is checked before any is stored.
  for (u8 i = 0; i < 4; ++i)
    if (!atp_ParamNumber(i, 0xFF, &v[i]) || (atp_Given(i) && (v[i] < k_Min[i] || v[i] > k_Max[i]))) return ATP_ERROR;
  if (!atp_ParamNumber(4, 0, &v[4]) || v[4] != 0) return ATP_ERROR;
  u8 a_Record[12];
  std::memset(a_Record, 0xFF, sizeof a_Record);
  for (u8 i = 0; i < 4; ++i) {
    if (!atp_Given(i)) continue;
    atp_Set8(k_RlpBlocks[i], static_cast<u8>(v[i]));
    a_Record[i] = static_cast<u8>(v[i]);
  }
  atp_SendAppi(PROCESS_DSM, k_DsmRlpParameters, a_Record, sizeof a_Record);
  return ATP_OK;
}
u8 atp3_1CRLPTestCmd() { return atp_ExtendedAnswer("(0-61),(0-61),(44-255),(1-255),(0)"); }
u8 atp3_2CRLPReadCmd() {
  char t[32];
  std::snprintf(t, sizeof t, "%u,%u,%u,%u,%u", atp_Get8(k_RlpBlocks[0]), atp_Get8(k_RlpBlocks[1]),
                atp_Get8(k_RlpBlocks[2]), atp_Get8(k_RlpBlocks[3]), atp_Get8(k_RlpVersionBlock));
  return atp_ExtendedAnswer(t);
}

// ---- +CMOD, +CSTA, +CR, +CRC, +CEER ----------------------------------------------------------------
namespace {
// A setting of block 0x1101 that takes only the values listed.
u8 SetChoice(u8 vp_High, u8 vp_Width, std::initializer_list<u32> vp_Allowed) {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v)) return ATP_ERROR;
  for (const u32 a : vp_Allowed) {
    if (a != v) continue;
    atp_SetField(ATP_BLK_BITFIELDS, vp_High, vp_Width, v);
    return ATP_OK;
  }
  return ATP_ERROR;
}
u8 ReadField(u8 vp_High, u8 vp_Width) {
  char t[12];
  std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(atp_Field(ATP_BLK_BITFIELDS, vp_High, vp_Width)));
  return atp_ExtendedAnswer(t);
}
}  // namespace

u8 atp5_20SetCMODParameter() { return SetChoice(10, 2, {0}); }
u8 atp3_14CMODTestCmd() { return atp_ExtendedAnswer("(0)"); }
u8 atp3_13CMODReadCmd() { return ReadField(10, 2); }
u8 atp5_8SetCSTAParameter() { return SetChoice(30, 8, {129, 145}); }
u8 atp3_18CSTATestCmd() { return atp_ExtendedAnswer("(129,145)"); }
u8 atp3_19CSTAReadCmd() { return ReadField(30, 8); }
u8 atp5_23SetCRParameter() { return SetChoice(31, 1, {0, 1}); }
u8 atp3_17CRReadCmd() { return ReadField(31, 1); }
u8 atp5_22SetCRCParameter() { return SetChoice(11, 1, {0, 1}); }
u8 atp3_16CRCReadCmd() { return ReadField(11, 1); }
u8 atp3_15BooleanTestCmd() { return atp_ExtendedAnswer("(0,1)"); }

u8 atp5_42CEERCommand() {
  char t[48];
  std::snprintf(t, sizeof t, "\"Cause Select:%u Cause:%u\"", atp_Get8(0x110A), atp_Get8(0x110B));
  return atp_ExtendedAnswer(t);
}
