// SIM toolkit process STK (process 54): terminal profile, proactive commands and their
// terminal responses, envelopes (GSM 11.14).
//
// A proactive command arrives from the SIM access process (MOBI_SAP_SIM_TOOLKIT_IND), is
// scanned (stk4scan.cpp), checked against the profile and either answered at once or handed
// to the user interface; every command gets exactly one TERMINAL RESPONSE. Envelopes (menu
// selection, SMS-PP data download, call control and MO short-message control) go to the SIM
// one at a time; event envelopes refused with 93 00 (toolkit busy) wait for the card-available
// indication.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hcl.h"
#include "hfd2pro.h"
#include "mma_data.h"
#include "rap.h"
#include "rtkconf.h"
#include "spvcbi.h"
#include "spvcomi.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvpapi.h"
#include "spvssi.h"
#include "stk_priv.h"
#include "upv0fct.h"
#include "upv3bcd.h"
#include "upv5ucs2.h"
#include "upvsap.h"

const u8 a_stk_DefaultProfile[STK_PROFILE_SIZE] = {0xDF, 0xFF, 0xFF, 0xFF, 0x3F, 0x03, 0x00, 0xCC,
                                                   0x7E, 0x00, 0x02, 0x00, 0x00, 0x08, 0x09, 0x26};
const u8 a_stk_TestProfile[STK_PROFILE_SIZE] = {0xDF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x1F, 0xCC, 0x50};
const t_stk_ItemObjects* p_stk_ItemObjects = nullptr;

extern const t_OperationDescriptor ar_stk_Idle[], ar_stk_MMIWait[], ar_stk_SIMWait[], ar_stk_SPVWait[], ar_stk_Common[];

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u16 SPV_DIR_START_INIT_EXT3_REQ = 0x5E60;
constexpr u16 MOBI_SAP_TERMINAL_RESPONSE_CNF = MOBI_SAP_TERMINAL_RESPONSE_REQ | MOBI_SAP_CNF,
              MOBI_SAP_TERMINAL_RESPONSE_ERR = MOBI_SAP_TERMINAL_RESPONSE_REQ | MOBI_SAP_ERR,
              MOBI_SAP_ENVELOPE_CNF = MOBI_SAP_ENVELOPE_REQ | MOBI_SAP_CNF,
              MOBI_SAP_ENVELOPE_ERR = MOBI_SAP_ENVELOPE_REQ | MOBI_SAP_ERR,
              MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF = MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ | MOBI_SAP_CNF;
constexpr u16 APPI_NET_LOCAL_INFO_IND = 0x2C53;
// Device identities (GSM 11.14 12.7).
constexpr u8 DEV_KEYPAD = 0x01, DEV_SIM = 0x81, DEV_TERMINAL = 0x82, DEV_NETWORK = 0x83;

// The command being carried out: its copy, its scan and its general result.
u8 a_stk_CmdData[256];
u16 v_stk_CmdLen = 0;
t_stk_Command s_stk_Cmd{};
u8 v_stk_Result = 0;
u8 v_TypeOfCommand = 0;  // 0: none in progress
// A SET UP CALL that the SIM's call control turned into an SS or USSD request (GSM 11.14
// 6.4.13): the card's decision and its raw answer, kept until the call supervisor refuses the
// call with "modified"; then the new request goes and its response says how the command was
// changed (v_stk_CmdModif).
t_stk_ControlErr s_stk_CtrlChange{};
bool v_stk_CtrlChangeKept = false, v_stk_CmdModif = false;
u8 a_stk_CtrlAnswer[255];
u8 v_stk_CtrlAnswerLen = 0;
bool v_stk_CrBit = false;
// A text string of the coding scheme alone is sent as such (block 0x0700), else with length 0.
bool v_stk_EmptyWithDcs = false;
// A REFRESH is being carried out by the access process (its confirmation is awaited).
bool v_stk_OngoingRefresh = false;
u8 v_stk_RefreshType = 0;
// POLL INTERVAL / POLLING OFF: the period goes to the SIM access process once the response is
// confirmed.
bool v_stk_ProactivePolling = false;
u32 v_stk_PollTicks = 0;
u8 a_stk_Duration[2] = {};
// The location kept for PROVIDE LOCAL INFORMATION (APPI_NET_LOCAL_INFO_IND).
struct {
  u16 v_Mcc = 0xFFFF, v_Mnc = 0xFFFF, v_Lac = 0xFFFF, v_CellId = 0xFFFF;
  u8 v_RegState = 0;
} s_stk_LocalInformation;

// The menu's or the selection's items (valid until the next menu command).
t_stk_ItemObjects a_stk_Items[STK_MAX_ITEMS];
u8 a_stk_ItemText[STK_MAX_ITEMS][250];

// Envelopes: the one at the SIM and those waiting (event and timer envelopes behind others, or
// refused with 93 00). The waiting ones are blocks of kernel memory linked in arrival order, so
// that none is dropped while the card is busy.
struct t_stk_Envelope {
  u8 v_Group;       // 2: sent at once; 0: waits behind the queued ones
  u8 v_TimerId;     // a timer expiration (0xD7): its timer (1-8), its value re-stamped when sent
  u32 v_StartTime;  // that timer's start on the time base
  u8 a_Data[264];   // length, then the BER-TLV
};
struct t_stk_QueuedEnvelope {
  t_stk_QueuedEnvelope* p_Next;
  t_stk_Envelope s_Envelope;
};
t_stk_Envelope s_stk_EnvSent{};
bool v_stk_EnvAtSim = false;
t_stk_QueuedEnvelope* p_stk_EnvelopesToSend = nullptr;
u16 v_stk_NbEnvelopesToSend = 0;
// Appends an envelope (at the head: one the card refused, to go first again).
void QueueEnvelope(const t_stk_Envelope& e, bool vp_First = false) {
  auto* q = static_cast<t_stk_QueuedEnvelope*>(RtkGetMemory(static_cast<u16>(sizeof(t_stk_QueuedEnvelope))));
  if (q == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x6C1E0300u);  // no memory left: this one is lost
    return;
  }
  q->s_Envelope = e;
  q->p_Next = nullptr;
  if (vp_First || p_stk_EnvelopesToSend == nullptr) {
    q->p_Next = p_stk_EnvelopesToSend;
    p_stk_EnvelopesToSend = q;
  } else {
    t_stk_QueuedEnvelope* t = p_stk_EnvelopesToSend;
    while (t->p_Next != nullptr) t = t->p_Next;
    t->p_Next = q;
  }
  ++v_stk_NbEnvelopesToSend;
}
// Takes the first waiting envelope off the queue.
t_stk_Envelope PopEnvelope() {
  t_stk_QueuedEnvelope* q = p_stk_EnvelopesToSend;
  const t_stk_Envelope e = q->s_Envelope;
  p_stk_EnvelopesToSend = q->p_Next;
  --v_stk_NbEnvelopesToSend;
  RtkReleaseMemory(q);
  return e;
}
void ReleaseEnvelopes() {
  while (p_stk_EnvelopesToSend != nullptr) PopEnvelope();
  v_stk_NbEnvelopesToSend = 0;
}
t_upv_RcvObject s_stk_RcvObject{};  // the requester of the envelope at the SIM
// The events the SIM asked for with SET UP EVENT LIST (GSM 11.14 6.4.16), by event code.
bool a_stk2_ListOfEvents[11] = {};
// The language in use as the language selection event knows it (a language index; 254 unknown).
constexpr u8 k_LanguageUnknown = 254;
u8 v_stk_UserLanguage = k_LanguageUnknown;
bool v_stk_LocalInfoAsked = false;  // PROVIDE LOCAL INFORMATION waits for the phone-parameters supervisor
// Call control and MO short-message control: the request at the SIM, the first attempt of a
// call kept for its redials, and the state to go back to once the SIM has decided.
t_stk_ControlReq s_stk_SimControl{}, s_stk_SimControlRedial{};
bool v_stk_RedialKept = false;
t_RtkState v_stk_CtrlBack = nullptr;
bool v_stk_Started = false;  // the start-init has come
// SEND SHORT MESSAGE: the request for the SMS supervisor, an empty alpha identifier (nothing
// shown to the user), the supervisor's error kept for the report.
t_spm_AppiSendMsgPduReq s_stk_SmsReq{};
bool v_stk_flag_NullAlphaId = false;
u8 v_stk_CauseSelect = 0, v_stk_Cause = 0;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

void SendSap(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_STK), Rtk_Identity(0, PROCESS_SAP), vp_Op, m);
}
void SendUi(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_STK, PROCESS_MMI, 0, vp_Op, pp_Body, vp_Len);
}
bool ProfileBit(u8 vp_Octet, u8 vp_Bit) { return (a_upv_TerminalProfile[vp_Octet - 1] >> vp_Bit) & 1; }

const u8* Block(u16 vp_Name) {
  if (!hee_InRamImage(static_cast<u8>(vp_Name >> 8)) || hee_Block(vp_Name) == nullptr) return nullptr;
  return hfd2_30ReadBlockNameInRamImage(vp_Name);
}
void ChooseProfile() {
  const u8* b = Block(0x0F07);
  const bool test = b != nullptr && (b[0] & 1) != 0;
  std::memcpy(a_upv_TerminalProfile, test ? a_stk_TestProfile : a_stk_DefaultProfile, STK_PROFILE_SIZE);
}

// ---- Terminal responses (GSM 11.14 6.8) ------------------------------------------------------
struct t_stk_Buffer {
  u8 a_Data[264];
  u16 v_Len = 1;  // octet 0: the length
  void Put(u8 v) {
    if (v_Len < sizeof a_Data) a_Data[v_Len++] = v;
  }
  void Tlv(u8 vp_Tag, const u8* pp_Value, u16 vp_Len) {
    if (v_Len + 3u + vp_Len > sizeof a_Data) return;
    Put(static_cast<u8>(vp_Tag | (v_stk_CrBit ? 0x80 : 0)));
    if (vp_Len > 127) Put(0x81);
    Put(static_cast<u8>(vp_Len));
    for (u16 i = 0; i < vp_Len; ++i) Put(pp_Value[i]);
  }
};

// The bound of a command's wait for the user interface or a supervisor: timer 0x3606, 300 s
// (32,500 ticks of 120/13 ms), started when the command starts to wait and stopped by its
// terminal response; its expiry answers the command (terminal or network currently unable).
constexpr t_OperationType STK_GUARD_TIMER = 0x3606;
constexpr u32 k_GuardTicks = 32500;
t_TimerID GuardTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_STK), STK_GUARD_TIMER); }

void SendTerminalResponse(u8 vp_Result, const u8* pp_Add, u8 vp_AddLen, const t_stk_Buffer* pp_Extra) {
  RtkStopTimer(GuardTimer());
  t_stk_Buffer r;
  const t_stk_Object& d = s_stk_Cmd.s_Details;
  static const u8 k_Zero[3] = {0, 0, 0};
  // The command's own details when they were well formed, else three zero octets.
  if (d.v_Present && d.v_Length >= 3 && s_stk_Cmd.v_Number >= 1 && s_stk_Cmd.v_Number <= 254)
    r.Tlv(0x01, a_stk_CmdData + d.v_Offset, d.v_Length);
  else
    r.Tlv(0x01, k_Zero, 3);
  const u8 dev[2] = {DEV_TERMINAL, DEV_SIM};
  r.Tlv(0x02, dev, 2);
  if (v_stk_CmdModif) {
    // Changed by call control: "performed, modified" (0x05), or for a failure 0x25 (temporary)
    // or 0x39 (permanent) with "the type of request has changed"; the card's answer as the
    // requested action; then the new request's own result.
    v_stk_CmdModif = false;
    u8 first[2] = {0x05, 2};
    const bool failed = (vp_Result & 0xF0) != 0;
    if (failed) first[0] = ((vp_Result >> 4) & 3) < 3 ? 0x25 : 0x39;
    r.Tlv(0x03, first, failed ? 2 : 1);
    r.Tlv(0x27, a_stk_CtrlAnswer, v_stk_CtrlAnswerLen);
  }
  u8 res[1 + 241] = {vp_Result};
  if (vp_AddLen > 241) vp_AddLen = 241;
  if (vp_AddLen != 0) std::memcpy(res + 1, pp_Add, vp_AddLen);
  r.Tlv(0x03, res, static_cast<u16>(1 + vp_AddLen));
  if (pp_Extra != nullptr)
    for (u16 i = 1; i < pp_Extra->v_Len; ++i) r.Put(pp_Extra->a_Data[i]);
  r.a_Data[0] = static_cast<u8>(r.v_Len - 1);
  SendSap(MOBI_SAP_TERMINAL_RESPONSE_REQ, r.a_Data, r.v_Len);
  v_TypeOfCommand = 0;
}
// The minimal response: result and, for the results that need it, one additional octet.
t_RtkState Refuse(u8 vp_Result, u8 vp_Add = 0) {
  v_stk_Result = vp_Result;
  const bool add = vp_Result == 0x20 || vp_Result == 0x21 || vp_Result == 0x34 || vp_Result == 0x35;
  SendTerminalResponse(vp_Result, &vp_Add, add ? 1 : 0, nullptr);
  return ar_stk_SIMWait;
}
t_RtkState Answer(u8 vp_Result, const t_stk_Buffer* pp_Extra = nullptr) {
  SendTerminalResponse(vp_Result, nullptr, 0, pp_Extra);
  return ar_stk_SIMWait;
}
// A supervisor's or the user's error as the response: the result and, for the results that
// carry one, the additional information.
t_RtkState AnswerCause(u8 vp_CauseSelect, u8 vp_Cause) {
  u8 r = 0, a = 0;
  stk20_9FillResultAndAdditional(v_TypeOfCommand, vp_CauseSelect, vp_Cause, &r, &a);
  v_stk_Result = r;
  const bool add = r == 0x20 || r == 0x21 || r == 0x25 || r == 0x26 || r == 0x34 || r == 0x35 || r == 0x37 || r == 0x39;
  SendTerminalResponse(r, &a, add ? 1 : 0, nullptr);
  return ar_stk_SIMWait;
}

// ---- Decoded objects into the user interface's records ---------------------------------------
const u8* Value(const t_stk_Object& o) { return a_stk_CmdData + o.v_Offset; }
// A text string (GSM 11.14 12.15) as the user interface's text: the default alphabet (packed or
// 8-bit) in the handset's characters (its '@' 0x80, the extension characters resolved), UCS-2 in
// the applications' UCS-2 form {0x80, character count, the characters} up to a first 0000 or
// FFFF character.
void UiText(const u8* v, u16 n, t_stk_Text* pp_Out, u16 vp_Max) {
  stk4_7CodingStructuredString(v, n, pp_Out, vp_Max);
  t_stk_Text& t = *pp_Out;
  if (t.v_Length == 0) return;
  u8 raw[STK_TEXT_SIZE + 1];
  const u16 len = t.v_Length;
  std::memcpy(raw, t.a_Text, len);
  if (t.v_Alphabet == 2) {
    upv5_3Ucs2RecStrToUcs2AppiStr(t.a_Text, raw, STK_TEXT_SIZE, len, UPV_UCS2_80);
    t.v_Length = static_cast<u16>(2 + 2 * t.a_Text[1]);
  } else {
    t.v_Length = upv0_12AllGsmFormatsToPCCFormat(raw, len, t.a_Text, STK_TEXT_SIZE, UPV_DCS_OCTET);
    while (t.v_Length > 0 && t.a_Text[t.v_Length - 1] == 0) --t.v_Length;
  }
  t.a_Text[t.v_Length] = 0;
}
void FillText(const t_stk_Object& o, t_stk_Text* pp_Out) {
  UiText(Value(o), o.v_Present ? o.v_Length : 0, pp_Out, ProfileBit(2, 7) ? 275 : 161);
}
// The user interface's UCS-2 text (the applications' form, see UiText) as the card's UCS-2
// characters; returns their octets.
u16 CardUcs2(const u8* pp_Appi, u16 vp_Len, u8* pp_Out, u16 vp_Max) {
  if (vp_Len < 2) return 0;
  u8 rec[1 + STK_TEXT_SIZE];
  upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(rec, pp_Appi, sizeof rec, vp_Len);
  u16 n = static_cast<u16>(2 * rec[0]);
  if (n > vp_Max) n = static_cast<u16>(vp_Max & ~1u);
  std::memcpy(pp_Out, rec + 1, n);
  return n;
}
// An object's value behind its length octet (at most vp_Max octets in all); returns the octets.
u8 LengthPrefixed(const t_stk_Object& o, u8* pp_Out, u8 vp_Max) {
  const u8 n = o.v_Length < vp_Max - 1 ? static_cast<u8>(o.v_Length) : static_cast<u8>(vp_Max - 1);
  pp_Out[0] = n;
  std::memcpy(pp_Out + 1, Value(o), n);
  return static_cast<u8>(1 + n);
}
void FillIcon(const t_stk_Object& o, t_stk_IconId* pp_Out) {
  *pp_Out = {};
  if (o.v_Present && o.v_Length == 2) pp_Out->v_IconQualifier = Value(o)[0], pp_Out->v_IconId = Value(o)[1];
}
// An alpha identifier (GSM 11.11 annex B) as the user interface's text: 0x80, 0x81, 0x82 start
// UCS-2 forms, given in the applications' UCS-2 form (0x80: {0x80, character count, the
// characters}; 0x81, 0x82 as they are); the default alphabet in the handset's characters, without
// its 0xFF padding and trailing spaces.
// The octets of an alpha identifier's value (vp_Len) into pp_Out (vp_Max octets, NUL-ended):
// returns the alphabet (2 UCS-2, 1 default, 255 empty) and sets *pp_OutLen.
u8 AlphaText(const u8* v, u8 n, u8* pp_Out, u16 vp_Max, u8* pp_OutLen) {
  *pp_OutLen = 0;
  pp_Out[0] = 0;
  while (n > 0 && v[n - 1] == 0xFF) --n;
  if (n == 0) return 255;
  if (v[0] == 0x80 || v[0] == 0x81 || v[0] == 0x82) {
    upv5_3Ucs2RecStrToUcs2AppiStr(pp_Out, v + 1, static_cast<u16>(vp_Max - 1), static_cast<u16>(n - 1), v[0]);
    u16 k = v[0] == 0x80 ? static_cast<u16>(2 + 2 * pp_Out[1]) : n;
    if (k > vp_Max - 1) k = static_cast<u16>(vp_Max - 1);
    pp_Out[k] = 0;
    *pp_OutLen = static_cast<u8>(k);
    return 2;
  }
  u16 k = upv0_12AllGsmFormatsToPCCFormat(v, n, pp_Out, vp_Max, UPV_DCS_OCTET);
  while (k > 0 && pp_Out[k - 1] == ' ') pp_Out[--k] = 0;
  *pp_OutLen = static_cast<u8>(k);
  return 1;
}
void FillAlpha(const t_stk_Object& o, t_stk_AlphaId* pp_Out) {
  t_stk_AlphaId& a = *pp_Out;
  std::memset(&a, 0, sizeof a);
  a.v_Presence = o.v_Present;
  u8 n = o.v_Present ? o.v_Length : 0;
  if (n > 241) n = 241;
  a.v_Alphabet = AlphaText(Value(o), n, a.a_AlphaId, sizeof a.a_AlphaId, &a.v_Length);
}

void ReleaseItems() {
  p_stk_ItemObjects = nullptr;
  std::memset(a_stk_Items, 0, sizeof a_stk_Items);
}

// SET UP MENU and SELECT ITEM: the items into the shared list.
t_RtkState MenuOrSelect() {
  const t_stk_Command& c = s_stk_Cmd;
  ReleaseItems();
  // An empty first item removes the menu (GSM 11.14 6.4.8).
  if (c.v_Type == STK_CMD_SETUP_MENU && c.v_NumberOfItem >= 1 && c.a_Items[0].v_Length == 0) {
    const t_stk_AppiRemoveMenuInd ind{c.v_Number};
    SendUi(APPI_STK_REMOVE_MENU_IND, &ind, sizeof ind);
    return ar_stk_MMIWait;
  }
  const u8* next = c.s_NextAction.v_Present ? Value(c.s_NextAction) : nullptr;
  const u8* icons = c.s_ItemIcons.v_Present ? Value(c.s_ItemIcons) : nullptr;
  for (u8 i = 0; i < c.v_NumberOfItem; ++i) {
    const t_stk_Object& o = c.a_Items[i];
    t_stk_ItemObjects& it = a_stk_Items[i];
    if (o.v_Length == 0 || Value(o)[0] == 0) {
      ReleaseItems();
      return Refuse(STK_RES_DATA);
    }
    it.v_ItemIdentifier = Value(o)[0];
    // The item's text is coded as an alpha identifier (GSM 11.14 12.9): the user interface's text.
    const u8 alphabet = AlphaText(Value(o) + 1, static_cast<u8>(o.v_Length - 1), a_stk_ItemText[i],
                                  sizeof a_stk_ItemText[i], &it.v_TextLength);
    it.p_Text = a_stk_ItemText[i];
    it.v_Alphabet = alphabet == 255 ? 4 : alphabet;
    it.v_NextAction = next != nullptr && i < c.s_NextAction.v_Length ? next[i] : 0;
    if (icons != nullptr && i + 1u < c.s_ItemIcons.v_Length) it.s_IconId = {icons[i + 1], icons[0]};
    it.p_Next = i + 1 < c.v_NumberOfItem ? &a_stk_Items[i + 1] : nullptr;
  }
  p_stk_ItemObjects = c.v_NumberOfItem ? &a_stk_Items[0] : nullptr;
  t_stk_AppiSelectItemInd ind{};
  FillAlpha(c.s_Alpha, &ind.s_Title);
  FillIcon(c.s_Icon, &ind.s_IconId);
  ind.v_CommandNumber = c.v_Number;
  ind.v_DefaultItemId = c.s_ItemId.v_Present ? Value(c.s_ItemId)[0] : 0;
  ind.v_HelpInfo = (c.v_Qualifier >> 7) & 1;
  ind.v_NumberOfItem = c.v_NumberOfItem;
  SendUi(c.v_Type == STK_CMD_SETUP_MENU ? APPI_STK_SETUP_MENU_IND : APPI_STK_SELECT_ITEM_IND, &ind, sizeof ind);
  return ar_stk_MMIWait;
}

// SET UP EVENT LIST: every event must be one the profile offers (else 0x30, a code above 10
// 0x32), and then the list replaces the registrations.
t_RtkState SetUpEventList() {
  const t_stk_Command& c = s_stk_Cmd;
  static constexpr u8 k_Bit[11][2] = {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6},
                                      {5, 7}, {6, 0}, {6, 1}, {6, 2}, {6, 3}};
  const u8* e = Value(c.s_Events);
  for (u8 i = 0; i < c.s_Events.v_Length; ++i) {
    if (e[i] > 10) return Refuse(STK_RES_DATA);
    if (!ProfileBit(k_Bit[e[i]][0], k_Bit[e[i]][1])) return Refuse(STK_RES_BEYOND);
  }
  std::memset(a_stk2_ListOfEvents, 0, sizeof a_stk2_ListOfEvents);
  for (u8 i = 0; i < c.s_Events.v_Length; ++i) a_stk2_ListOfEvents[e[i]] = true;
  // Language selection (7): the language in use is asked once when not known; without the
  // event it is forgotten and the phone-parameters supervisor's indications are not followed.
  if (a_stk2_ListOfEvents[7] && v_stk_UserLanguage == k_LanguageUnknown) {
    rap1_10SendAppiBody(PROCESS_STK, PROCESS_SPP, 0, APPI_PAP_READ_LANGUAGE_REQ, nullptr, 0);
  } else if (!a_stk2_ListOfEvents[7]) {
    v_stk_UserLanguage = k_LanguageUnknown;
    rap1_3RegisterForMsg(PROCESS_STK, APPI_PAP_READ_LANGUAGE_IND, nullptr, 0, RAP_MODE_UNREGISTER);
    rap1_3RegisterForMsg(PROCESS_STK, APPI_PAP_SAVE_LANGUAGE_IND, nullptr, 0, RAP_MODE_UNREGISTER);
  }
  return Answer(v_stk_Result);
}

// GET INKEY (GSM 11.14 6.4.2): qualifier bit 0 characters, bit 1 UCS-2, bit 2 yes/no, bit 7 help.
t_RtkState GetInkey() {
  const t_stk_Command& c = s_stk_Cmd;
  const bool ucs2 = (c.v_Qualifier >> 1) & 1, yesno = (c.v_Qualifier >> 2) & 1;
  if ((ucs2 && !ProfileBit(2, 5)) || (yesno && !ProfileBit(8, 3))) return Refuse(STK_RES_BEYOND);
  t_stk_AppiGetInkeyInd ind{};
  ind.v_CommandNumber = c.v_Number;
  ind.v_ResponseFormat = yesno ? 2 : c.v_Qualifier & 1;
  ind.v_ResponseAlphabet = yesno ? 255 : ucs2 ? 2 : 4;
  ind.v_HelpInfo = (c.v_Qualifier >> 7) & 1;
  UiText(Value(c.s_Text), c.s_Text.v_Length, &ind.s_RequestText, 161);
  FillIcon(c.s_Icon, &ind.s_IconId);
  SendUi(APPI_STK_GET_INKEY_IND, &ind, sizeof ind);
  return ar_stk_MMIWait;
}

// GET INPUT (GSM 11.14 6.4.3): bit 0 characters, bit 1 UCS-2, bit 2 hidden, bit 3 packed, bit 7
// help; the response length {minimum, maximum}.
t_RtkState GetInput() {
  const t_stk_Command& c = s_stk_Cmd;
  const bool ucs2 = (c.v_Qualifier >> 1) & 1, hidden = (c.v_Qualifier >> 2) & 1, chars = c.v_Qualifier & 1;
  const u8 mn = Value(c.s_ResponseLength)[0], mx = Value(c.s_ResponseLength)[1];
  t_stk_AppiGetInputInd ind{};
  UiText(Value(c.s_DefaultText), c.s_DefaultText.v_Present ? c.s_DefaultText.v_Length : 0, &ind.s_DefaultText, 161);
  const bool dflt = ind.s_DefaultText.v_Length != 0;
  if ((ucs2 && !ProfileBit(2, 5)) || mx < mn || (hidden && chars) ||
      (dflt && (ind.s_DefaultText.v_Alphabet == 2) != ucs2))
    return Refuse(STK_RES_BEYOND);
  if (mn == 0 && mx == 0) return Refuse(STK_RES_UNABLE, 0);
  ind.v_CommandNumber = c.v_Number;
  ind.v_ResponseFormat = chars;
  ind.v_ResponseAlphabet = ucs2 ? 2 : 4;
  ind.v_HideEntry = hidden;
  UiText(Value(c.s_Text), c.s_Text.v_Length, &ind.s_RequestText, 161);
  FillIcon(c.s_Icon, &ind.s_IconId);
  ind.v_MinLength = mn, ind.v_MaxLength = mx;
  ind.v_HelpInfo = (c.v_Qualifier >> 7) & 1;
  SendUi(APPI_STK_GET_INPUT_IND, &ind, sizeof ind);
  return ar_stk_MMIWait;
}

// A text string object (GSM 11.14 12.15) of the user's text: UCS-2 (coding 08), 8-bit (04) or
// packed in the default alphabet (00, GSM 03.38 6.1.2.1.1; 7 spare bits at the end hold CR).
// vp_Handset: the text is in the handset's characters, given to the card in its default alphabet
// (the handset's 0x80 is '@' 0x00, its extension characters escaped).
void TextObject(u8 vp_Alphabet, bool vp_Packed, const u8* pp_Text, u16 vp_Len, t_stk_Buffer* pp_Out,
                bool vp_Handset = false) {
  u8 v[1 + 240] = {};
  u16 n = 1;
  u8 gsm[STK_TEXT_SIZE + 1];
  if (vp_Handset && vp_Alphabet != 2) {
    u8 pcc[STK_TEXT_SIZE + 1];
    if (vp_Len > STK_TEXT_SIZE) vp_Len = STK_TEXT_SIZE;
    std::memcpy(pcc, pp_Text, vp_Len);
    pcc[vp_Len] = 0;
    vp_Len = upv0_13PCCFormattoAllGsmFormats(pcc, gsm, STK_TEXT_SIZE, UPV_DCS_OCTET);
    pp_Text = gsm;
  }
  if (vp_Alphabet == 2) {
    v[0] = 0x08;
    if (vp_Len > 238) vp_Len = 238;
    std::memcpy(v + 1, pp_Text, vp_Len);
    n = static_cast<u16>(1 + vp_Len);
  } else if (vp_Packed) {
    v[0] = 0x00;
    if (vp_Len > 274) vp_Len = 274;
    u32 bit = 0;
    for (u16 i = 0; i < vp_Len; ++i, bit += 7) {
      const u8 ch = pp_Text[i] & 0x7F;
      v[1 + bit / 8] = static_cast<u8>(v[1 + bit / 8] | ch << (bit % 8));
      if (bit % 8 > 1) v[2 + bit / 8] = static_cast<u8>(ch >> (8 - bit % 8));
    }
    n = static_cast<u16>(1 + (bit + 7) / 8);
    if (bit % 8 == 1) v[n - 1] = static_cast<u8>(v[n - 1] | (0x0D << 1));  // CR in the 7 spare bits
  } else {
    v[0] = 0x04;
    if (vp_Len > 240) vp_Len = 240;
    std::memcpy(v + 1, pp_Text, vp_Len);
    n = static_cast<u16>(1 + vp_Len);
  }
  // No characters: an empty text string (GSM 11.14 12.15), unless the configuration wants the
  // coding scheme kept.
  if (n == 1 && !v_stk_EmptyWithDcs) n = 0;
  pp_Out->Tlv(0x0D, v, n);
}

// The location information object's value (GSM 11.14 12.19): MCC and MNC (0xFF when unknown),
// LAC, cell identity.
void LocationObject(u8* pp_Out) {
  u8 n = 3;
  if (s_stk_LocalInformation.v_Mcc == 0xFFFF)
    pp_Out[0] = pp_Out[1] = pp_Out[2] = 0xFF;
  else
    upv3_51SavePlmnElements(s_stk_LocalInformation.v_Mcc, s_stk_LocalInformation.v_Mnc, &n, pp_Out);
  pp_Out[3] = static_cast<u8>(s_stk_LocalInformation.v_Lac >> 8);
  pp_Out[4] = static_cast<u8>(s_stk_LocalInformation.v_Lac);
  pp_Out[5] = static_cast<u8>(s_stk_LocalInformation.v_CellId >> 8);
  pp_Out[6] = static_cast<u8>(s_stk_LocalInformation.v_CellId);
}

// PROVIDE LOCAL INFORMATION (GSM 11.14 6.4.15): location and IMEI answered here.
t_RtkState LocalInformation() {
  const t_stk_Command& c = s_stk_Cmd;
  t_stk_Buffer x;
  if (c.v_Qualifier == 0) {
    if (!ProfileBit(4, 6)) return Refuse(STK_RES_BEYOND);
    const u8 st = s_stk_LocalInformation.v_RegState;
    if (st != 1 && st != 2 && st != 3) return Refuse(STK_RES_UNABLE, 4);  // no service
    u8 li[7];
    LocationObject(li);
    x.Tlv(0x13, li, 7);
    return Answer(st == 1 ? STK_RES_LIMITED : STK_RES_OK, &x);
  }
  if (c.v_Qualifier == 1) {
    if (!ProfileBit(4, 6)) return Refuse(STK_RES_BEYOND);
    // The IMEI of block 0x0100 (TAC, FAC, SNR in BCD from octet 8, the first digit in the high
    // half of each octet, then the check digit) as the 8 octets of TS 24.008 10.5.1.4.
    const u8* b = Block(0x0100);
    u8 imei[8] = {0x0A, 0, 0, 0, 0, 0, 0, 0};
    if (b != nullptr) {
      for (u8 i = 0; i < 15; ++i) {
        const u8 d = static_cast<u8>(i % 2 == 0 ? b[8 + i / 2] >> 4 : b[8 + i / 2] & 0x0F);
        const u8 pos = static_cast<u8>(i + 1);  // nibble 0 is the type
        imei[pos / 2] = static_cast<u8>(pos % 2 ? (imei[pos / 2] | d << 4) : (imei[pos / 2] | d));
      }
      imei[7] = static_cast<u8>(imei[7] & 0x0F);  // the check digit is sent as 0 (GSM 11.14 12.20)
    }
    x.Tlv(0x14, imei, 8);
    return Answer(STK_RES_OK, &x);
  }
  // Measurements, language and timing advance: the phone-parameters supervisor asks RR or
  // reads the languages, and its answer is the response.
  static constexpr struct {
    u8 v_Qualifier, v_Octet, v_Bit, v_Octet2, v_Bit2;
    t_OperationType v_Req;
  } k_FromSpp[] = {{2, 4, 7, 9, 2, APPI_PAP_NET_MEASURE_INF_REQ},
                   {4, 9, 3, 9, 3, APPI_PAP_READ_LANGUAGE_REQ},
                   {5, 9, 4, 9, 4, APPI_PAP_TIMING_ADVANCE_REQ}};
  for (const auto& r : k_FromSpp)
    if (r.v_Qualifier == c.v_Qualifier) {
      if (!ProfileBit(r.v_Octet, r.v_Bit) || !ProfileBit(r.v_Octet2, r.v_Bit2)) return Refuse(STK_RES_BEYOND);
      v_stk_LocalInfoAsked = true;
      rap1_10SendAppiBody(PROCESS_STK, PROCESS_SPP, 0, r.v_Req, nullptr, 0);
      return ar_stk_SPVWait;
    }
  // Date, time and time zone: the clock process answers.
  if (c.v_Qualifier == 3) {
    if (!ProfileBit(8, 2)) return Refuse(STK_RES_BEYOND);
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader))));
    if (m == nullptr) return Refuse(STK_RES_UNABLE, 0);
    m->v_Length = static_cast<u16>(sizeof(t_MsgHeader));
    v_stk_LocalInfoAsked = true;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_STK), Rtk_Identity(0, PROCESS_CLK), MOBI_CLK_TIME_DATE_REQ, m);
    return ar_stk_SPVWait;
  }
  return Refuse(c.v_Qualifier <= 5 ? STK_RES_BEYOND : STK_RES_TYPE);
}

t_RtkState LanguageCnf(t_RtkObject* o);

// The phone-parameters supervisor's answers to PROVIDE LOCAL INFORMATION (read within their
// own lengths).
t_RtkState LocalInfoCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (!v_stk_LocalInfoAsked) return m->v_OperationType == APPI_PAP_READ_LANGUAGE_CNF ? LanguageCnf(o) : nullptr;
  v_stk_LocalInfoAsked = false;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  t_stk_Buffer x;
  if (m->v_OperationType == APPI_PAP_NET_MEASURE_INF_CNF) {
    t_spp_NetworkMeasurementInfosCnf r{};
    std::memcpy(&r, b, n < sizeof r ? n : sizeof r);
    const u8 st = s_stk_LocalInformation.v_RegState;
    const u8 nmr = r.s_NetworkMeasurementResult.v_Length, bcch = r.s_BcchChannelList.v_Length;
    if (nmr == 0 || bcch == 0 || nmr > sizeof r.s_NetworkMeasurementResult.a_Contents ||
        bcch > sizeof r.s_BcchChannelList.a_Contents)
      return Refuse(STK_RES_UNABLE, st == 1 || st == 2 || st == 3 ? 0 : 4);
    x.Tlv(0x16, r.s_NetworkMeasurementResult.a_Contents, nmr);
    x.Tlv(0x1D, r.s_BcchChannelList.a_Contents, bcch);
    return Answer(st == 1 ? STK_RES_LIMITED : STK_RES_OK, &x);
  }
  if (m->v_OperationType == MOBI_CLK_TIME_DATE_CNF) {
    // The clock's answer carries the kernel header. Date-time and time zone (GSM 11.14 12.39):
    // year modulo 100, month, day, hour, minute, second as the semi-octets of the SMS service
    // centre time stamp (GSM 03.40 9.2.3.11: the first digit in the low nibble), time zone
    // unknown (0xFF).
    t_clk_TimeDateCnf r{};
    const u16 len = m->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(m->v_Length - sizeof(t_MsgHeader)) : 0;
    if (len < sizeof r.s_DateTime) return Refuse(STK_RES_UNABLE, 0);
    std::memcpy(&r, m + 1, len < sizeof r ? len : sizeof r);
    const t_gda_DateBitField& d = r.s_DateTime;
    const u8 v[6] = {static_cast<u8>(d.v_YearBitField % 100), static_cast<u8>(d.v_MonthBitField),
                     static_cast<u8>(d.v_DayBitField),        static_cast<u8>(d.v_HourBitField),
                     static_cast<u8>(d.v_MinutesBitField),    0};
    u8 dt[7];
    for (u8 i = 0; i < 6; ++i) dt[i] = static_cast<u8>((v[i] % 10) << 4 | v[i] / 10);
    dt[6] = 0xFF;
    x.Tlv(0x26, dt, 7);
    return Answer(STK_RES_OK, &x);
  }
  if (m->v_OperationType == APPI_PAP_TIMING_ADVANCE_CNF) {
    t_spp_TimingAdvanceCnf r{};
    std::memcpy(&r, b, n < sizeof r ? n : sizeof r);
    // A timing advance RR does not know (none since power-on: 0xFFFF) is no value to give.
    if (r.v_TimingAdvance > 63 || r.v_MeStatus > 1) return Refuse(STK_RES_UNABLE, 0);
    const u8 ta[2] = {r.v_MeStatus, static_cast<u8>(r.v_TimingAdvance)};
    x.Tlv(0x2E, ta, 2);
    return Answer(STK_RES_OK, &x);
  }
  // The language in use: the first of the preferred languages, as its two letters (ISO 639).
  t_spp_ReadLanguageCnf r{};
  std::memcpy(&r, b, n < sizeof r ? n : sizeof r);
  u8 index = r.v_NumberOfLanguages != 0 ? r.a_ListOfPreferedLanguages[0] : 1;
  u16 code = 0;
  upv0_91DecodLanguage(&code, &index, UPV_LANG_NUMBER_TO_CODE);
  if (code == 0 || code == 0xFFFF) return Refuse(STK_RES_UNABLE, 0);
  const u8 letters[2] = {static_cast<u8>(code >> 8), static_cast<u8>(code)};
  x.Tlv(0x2D, letters, 2);
  return Answer(STK_RES_OK, &x);
}

// LAUNCH BROWSER (GSM 11.14 6.4.26): the browser gets the URL (8-bit characters), the bearers,
// the gateway's name, the alpha identifier and icon; its answer is the response.
t_RtkState LaunchBrowser() {
  const t_stk_Command& c = s_stk_Cmd;
  t_stk_AppiLaunchBrowserInd ind{};
  FillAlpha(c.s_Alpha, &ind.s_AlphaId);
  FillIcon(c.s_Icon, &ind.s_IconId);
  ind.v_CommandNumber = c.v_Number;
  ind.v_LaunchCondition = c.v_Qualifier;
  std::memset(ind.p_Bearer, 0xFF, sizeof ind.p_Bearer);
  if (c.s_Bearer.v_Present)
    std::memcpy(ind.p_Bearer, Value(c.s_Bearer), c.s_Bearer.v_Length < 4 ? c.s_Bearer.v_Length : 4);
  ind.s_URL.v_Alphabet = 4;
  // An object's value (at most 255 octets) always fits the text.
  static_assert(sizeof ind.s_URL.a_Text > 255);
  ind.s_URL.v_Length = c.s_Url.v_Length;
  std::memcpy(ind.s_URL.a_Text, Value(c.s_Url), ind.s_URL.v_Length);
  if (c.s_Text.v_Present)
    FillText(c.s_Text, &ind.s_GatewayIdentity);
  else
    ind.s_GatewayIdentity.v_Alphabet = 255;
  SendUi(APPI_STK_LAUNCH_BROWSER_IND, &ind, sizeof ind);
  return ar_stk_MMIWait;
}

// A file list (GSM 11.14 12.18): the number of files, then each file's path from the MF (3F00,
// then DFs 7Fxx / 5Fxx, ending with the EF). True when the paths fill the object exactly and
// are as many as announced.
bool FileListHolds(const u8* pp_List, u8 vp_Len) {
  if (vp_Len < 1) return false;
  u8 files = 0;
  for (u8 k = 1; k < vp_Len;) {
    if (k + 1 >= vp_Len || pp_List[k] != 0x3F || pp_List[k + 1] != 0x00) return false;
    k = static_cast<u8>(k + 2);
    while (k + 1 < vp_Len && (pp_List[k] == 0x7F || pp_List[k] == 0x5F)) k = static_cast<u8>(k + 2);
    if (k + 1 >= vp_Len || pp_List[k] == 0x3F || pp_List[k] == 0x7F || pp_List[k] == 0x5F) return false;
    k = static_cast<u8>(k + 2);
    ++files;
  }
  return files == pp_List[0];
}

t_RtkState Refresh() {
  const t_stk_Command& c = s_stk_Cmd;
  const t_stk_AppiRefreshInd ind{c.v_Number, c.v_Qualifier};
  if (c.v_Qualifier > 4) return Refuse(STK_RES_TYPE);
  if ((c.v_Qualifier == 1 || c.v_Qualifier == 2) && !c.s_FileList.v_Present) return Refuse(STK_RES_REQUIRED);
  if ((c.v_Qualifier == 1 || c.v_Qualifier == 2) && !FileListHolds(Value(c.s_FileList), c.s_FileList.v_Length))
    return Refuse(STK_RES_DATA);
  if (c.v_Qualifier == 4) {
    // A SIM reset would end the calls: busy on a call (GSM 11.14 6.4.7).
    u8 calls[7] = {};
    spc2_93SetCallIdListStatus(calls);
    for (u8 st : calls)
      if (st != 0) return Refuse(STK_RES_UNABLE, 2);
  }
  SendUi(APPI_STK_REFRESH_IND, &ind, sizeof ind);
  v_stk_OngoingRefresh = true;
  if (c.v_Qualifier == 4) {
    const u8 start[2 + 61] = {4, 0};
    SendUi(APPI_STK_REFRESH_START_IND, start, sizeof start);
    upv_SendSpv(PROCESS_STK, PROCESS_ACC, APPI_ACC_RESET_REQ, nullptr, 0);
    return ar_stk_SPVWait;
  }
  // The access process reads the listed files again: {type, count, file indexes}; each path
  // (GSM 11.14 12.18) names its file by the last identifier.
  u8 req[2 + 61] = {c.v_Qualifier, 0};
  if (c.s_FileList.v_Present && c.s_FileList.v_Length >= 1) {
    const u8* f = Value(c.s_FileList);
    const u8 len = c.s_FileList.v_Length;
    for (u8 k = 1; k + 1 < len && req[1] < 61;) {
      u8 e = k;  // the path ends at the first EF (neither 3F, 7F nor 5F)
      while (e + 1 < len && (f[e] == 0x3F || f[e] == 0x7F || f[e] == 0x5F)) e = static_cast<u8>(e + 2);
      if (e + 1 >= len) break;
      const u16 fid = static_cast<u16>(f[e] << 8 | f[e + 1]);
      for (u8 i = 8; i < 70; ++i)
        if (a_upv_StatusOfFile[i].v_FileId == fid) {
          req[2 + req[1]++] = i;
          break;
        }
      k = static_cast<u8>(e + 2);
    }
  }
  // The user interface learns what is read again before the access process starts.
  SendUi(APPI_STK_REFRESH_START_IND, req, sizeof req);
  // While the card's files change (types 0, 1, 2) mobility management writes none of them.
  if (c.v_Qualifier <= 2) v_mma_ChkStkRefreshStart = 1;
  v_stk_RefreshType = c.v_Qualifier;
  upv_SendSpv(PROCESS_STK, PROCESS_ACC, APPI_ACC_REFRESH_REQ, req, static_cast<u16>(2 + req[1]));
  return ar_stk_SPVWait;
}

// The access process's answers, one per REFRESH: a second is no answer to anything.
// The confirmation's octet: the files read besides the list (a file change that needs the
// start-up files again): "performed with additional EFs read" (0x03) for a file change.
t_RtkState RefreshCnf(t_RtkObject* o) {
  if (!v_stk_OngoingRefresh) return nullptr;
  v_stk_OngoingRefresh = false;
  v_mma_ChkStkRefreshStart = 0;
  const t_MsgHeader* m = Msg(o);
  const bool extra = upv_BodyLen(m) >= 1 && upv_Body(m)[0] != 0;
  const u8 rfu = 0;
  SendUi(APPI_STK_REFRESH_CNF, &rfu, 1);
  if (extra && v_stk_RefreshType == 1 && (v_stk_Result == STK_RES_OK)) return Answer(0x03);
  return Answer(v_stk_Result);
}
// The access process could not: its cause (cause select, cause) as the result.
t_RtkState RefreshErr(t_RtkObject* o) {
  if (!v_stk_OngoingRefresh) return nullptr;
  v_stk_OngoingRefresh = false;
  v_mma_ChkStkRefreshStart = 0;
  const t_MsgHeader* m = Msg(o);
  const u8 rfu = 0;
  SendUi(APPI_STK_REFRESH_CNF, &rfu, 1);
  const u16 n = upv_BodyLen(m);
  return AnswerCause(n >= 1 ? upv_Body(m)[0] : 16, n >= 2 ? upv_Body(m)[1] : 0);
}
t_RtkState ResetCnf(t_RtkObject*) {
  if (!v_stk_OngoingRefresh) return nullptr;
  v_stk_OngoingRefresh = false;
  const u8 rfu = 0;
  SendUi(APPI_STK_REFRESH_CNF, &rfu, 1);
  ReleaseEnvelopes();
  v_stk_Started = false;
  v_stk_RedialKept = false;
  return a_stk_Init;
}

// The profile bit that offers a command (GSM 11.14 5.2); false: beyond the terminal.
bool Supported(u8 vp_Type) {
  switch (vp_Type) {
    case STK_CMD_DISPLAY_TEXT:
      return ProfileBit(3, 0);
    case STK_CMD_GET_INKEY:
      return ProfileBit(3, 1);
    case STK_CMD_GET_INPUT:
      return ProfileBit(3, 2);
    case STK_CMD_MORE_TIME:
      return ProfileBit(3, 3);
    case STK_CMD_PLAY_TONE:
      return ProfileBit(3, 4);
    case STK_CMD_POLL_INTERVAL:
      return ProfileBit(3, 5);
    case STK_CMD_POLLING_OFF:
      return ProfileBit(3, 6);
    case STK_CMD_REFRESH:
      return ProfileBit(3, 7);
    case STK_CMD_SELECT_ITEM:
      return ProfileBit(4, 0);
    case STK_CMD_SEND_SMS:
      return ProfileBit(4, 1);
    case STK_CMD_SEND_SS:
      return ProfileBit(4, 2);
    case STK_CMD_SEND_USSD:
      return ProfileBit(4, 3);
    case STK_CMD_SETUP_CALL:
      return ProfileBit(4, 4);
    case STK_CMD_SETUP_MENU:
      return ProfileBit(4, 5);
    case STK_CMD_EVENT_LIST:
      return ProfileBit(5, 0);
    case STK_CMD_TIMER:
      return ProfileBit(8, 0) && ProfileBit(8, 1);
    case STK_CMD_IDLE_TEXT:
      return ProfileBit(8, 4);
    case STK_CMD_SEND_DTMF:
      return ProfileBit(9, 1);
    case STK_CMD_LANGUAGE:
      return ProfileBit(9, 5);
    case STK_CMD_LAUNCH_BROWSER:
      return ProfileBit(9, 6);
    default:
      return true;
  }
}

// ---- SIM timers (TIMER MANAGEMENT, GSM 11.14 6.4.21) ------------------------------------------
// Eight timers 0x3616 + 8 (id - 1) and a time base 0x3656 that only counts down: a timer's
// start is the time base's reading then, the time elapsed its reading now less that.
constexpr t_OperationType STK_TIMER_FIRST = 0x3616, STK_TIME_BASE = 0x3656;
constexpr u8 k_StkTask = 15;
constexpr u32 k_TimeBaseCount = 0xFFFFFFF0u;
struct {
  bool v_Running;
  u32 v_StartTime;
} a_stk_ListTimerId[8];
bool v_stk_TimeCountState = false;
u8 v_stk_TimerIdOfEnvSent = 0;

t_TimerID TimerOf(u8 vp_Id) {
  return Rtk_TimerId(Rtk_Identity(0, PROCESS_STK), static_cast<t_OperationType>(STK_TIMER_FIRST + 8 * (vp_Id - 1)));
}
t_TimerID TimeBase() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_STK), STK_TIME_BASE); }
u32 TimeNow() { return v_stk_TimeCountState ? RtkTimerExtractValue(TimeBase()) : k_TimeBaseCount; }
void StopAllTimers() {
  for (u8 i = 1; i <= 8; ++i) {
    RtkStopTimer(TimerOf(i));
    a_stk_ListTimerId[i - 1].v_Running = false;
  }
  RtkStopTimer(TimeBase());
  v_stk_TimeCountState = false;
}

// Ticks of 120/13 ms as hours, minutes and seconds, each in swapped-nibble BCD.
void TicksToValue(u64 vp_Ticks, u8* pp_Out) {
  const u64 hours = vp_Ticks / 390032u, secs = (vp_Ticks % 390032u) * 9230u / 1000000u;
  const u8 v[3] = {static_cast<u8>(hours > 99 ? 99 : hours), static_cast<u8>(secs / 60), static_cast<u8>(secs % 60)};
  for (u8 i = 0; i < 3; ++i) pp_Out[i] = static_cast<u8>((v[i] % 10) << 4 | v[i] / 10);
}
// A swapped-nibble BCD octet (GSM 11.14 12.38); 255 for a nibble that is no digit.
u8 BcdValue(u8 vp_Octet) {
  const u8 lo = vp_Octet & 0x0F, hi = vp_Octet >> 4;
  return lo > 9 || hi > 9 ? 255 : static_cast<u8>(lo * 10 + hi);
}

t_RtkState TimerManagement() {
  const t_stk_Command& c = s_stk_Cmd;
  const u8 id = Value(c.s_TimerId)[0];
  if (id < 1 || id > 8) return Refuse(STK_RES_DATA);
  if (c.v_Qualifier > 2) return Refuse(STK_RES_TYPE);
  auto& t = a_stk_ListTimerId[id - 1];
  t_stk_Buffer x;
  x.Tlv(0x24, &id, 1);
  if (c.v_Qualifier == 0) {
    if (!c.s_TimerValue.v_Present) return Refuse(STK_RES_REQUIRED);
    const u8* v = Value(c.s_TimerValue);
    const u8 h = BcdValue(v[0]), m = BcdValue(v[1]), s = BcdValue(v[2]);
    if (h == 255 || m >= 60 || s >= 60 || h > 24 || (h == 24 && (m | s) != 0) || (h | m | s) == 0)
      return Refuse(STK_RES_DATA);
    const u64 ticks = (m * 60u + s) * 1000000ull / 4615u / 2u + h * 390032ull + 1u;
    if (!v_stk_TimeCountState) {
      RtkStartTimer(TimeBase(), k_StkTask, k_TimeBaseCount, RTK_TIMER_ONE_SHOT, 0);
      v_stk_TimeCountState = true;
    }
    RtkStopTimer(TimerOf(id));
    t.v_StartTime = TimeNow();
    t.v_Running = true;
    RtkStartTimer(TimerOf(id), k_StkTask, static_cast<u32>(ticks), RTK_TIMER_ONE_SHOT, 0);
    return Answer(v_stk_Result, &x);
  }
  // Deactivate or get value: the time left.
  if (!t.v_Running) return Refuse(0x24);
  u8 value[3];
  TicksToValue(RtkTimerExtractValue(TimerOf(id)), value);
  if (c.v_Qualifier == 1) {
    RtkStopTimer(TimerOf(id));
    t.v_Running = false;
    bool any = false;
    for (const auto& k : a_stk_ListTimerId) any = any || k.v_Running;
    if (!any) {
      RtkStopTimer(TimeBase());
      v_stk_TimeCountState = false;
    }
  }
  x.Tlv(0x25, value, 3);
  return Answer(v_stk_Result, &x);
}

// ---- Toolkit services through the supervisors (GSM 11.14 6.4.10) ----------------------------
void NotifyUser(u8 vp_Type) {
  const t_stk_Command& c = s_stk_Cmd;
  t_stk_AppiNotificationInd ind{};
  ind.v_CommandNumber = c.v_Number;
  ind.v_TypeOfCommand = vp_Type;
  FillAlpha(c.s_Alpha, &ind.s_AlphaId);
  FillIcon(c.s_Icon, &ind.s_IconId);
  SendUi(APPI_STK_NOTIFICATION_IND, &ind, sizeof ind);
}

t_RtkState SendSmsNow() {
  upv_SendSpv(PROCESS_STK, PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, &s_stk_SmsReq, sizeof s_stk_SmsReq);
  return ar_stk_SPVWait;
}

// SEND SHORT MESSAGE: the SMS supervisor sends the TPDU (packed when asked) to the given
// centre or its default one; the SIM's MO short-message control applies (restriction
// command 1). An alpha identifier given empty: the user is not told.
t_RtkState SendShortMessage() {
  const t_stk_Command& c = s_stk_Cmd;
  std::memset(&s_stk_SmsReq, 0xFF, sizeof s_stk_SmsReq);
  s_stk_SmsReq.v_RestrictionCmd = 1;
  s_stk_SmsReq.v_BearerType = 0;
  u8* p = s_stk_SmsReq.a_LengthAndMessagePdu;
  u16 k = 1;
  if (c.s_Address.v_Present) {
    // The centre's field (GSM 04.11 8.2.5.1): at most 11 octets of type and digits.
    if (c.s_Address.v_Length > 11) return Refuse(STK_RES_DATA);
    p[k++] = c.s_Address.v_Length;
    std::memcpy(p + k, Value(c.s_Address), c.s_Address.v_Length);
    k = static_cast<u16>(k + c.s_Address.v_Length);
  } else {
    p[k++] = 0;
  }
  const bool pack = (c.v_Qualifier & 1) != 0;
  const u16 room = static_cast<u16>(SPM_PDU_SIZE - k);
  u16 t = 0;
  if (pack) {
    t = stk22_47PackSubmit(Value(c.s_Tpdu), c.s_Tpdu.v_Length, p + k, room);
  } else if (c.s_Tpdu.v_Length <= room) {
    t = c.s_Tpdu.v_Length;
    std::memcpy(p + k, Value(c.s_Tpdu), t);
  }
  if (t == 0) return Refuse(STK_RES_DATA);
  k = static_cast<u16>(k + t);
  p[0] = static_cast<u8>(k - 1);
  v_stk_flag_NullAlphaId = c.s_Alpha.v_Present && c.s_Alpha.v_Length == 0;
  if (v_stk_flag_NullAlphaId) return SendSmsNow();
  NotifyUser(STK_CMD_SEND_SMS);
  return ar_stk_MMIWait;
}

// SEND DTMF in progress: registered for the end of the digits and for a hold of the call.
bool v_stk_OngoingDtmf = false;
void DtmfRegistrations(u8 vp_Mode) {
  v_stk_OngoingDtmf = vp_Mode == RAP_MODE_REGISTER;
  rap1_3RegisterForMsg(PROCESS_STK, APPI_CALL_DTMF_SEND_FINISH_IND, nullptr, 0, vp_Mode);
  rap1_3RegisterForMsg(PROCESS_STK, APPI_CALL_HOLD_IND, nullptr, 0, vp_Mode);
}

// SEND DTMF (GSM 11.14 6.4.24): the digits (BCD, 0xC a pause) go on the active call; without one
// the terminal is not in a speech call (0x20/7).
t_spc_AppiDtmfSendReq s_stk_DtmfReq{};
t_RtkState SendDtmf() {
  const t_stk_Command& c = s_stk_Cmd;
  if (c.s_Dtmf.v_Length == 0) return Answer(v_stk_Result);
  u8 calls[7] = {};
  spc2_93SetCallIdListStatus(calls);
  bool active = false;
  for (u8 st : calls) active = active || (st & 0x17) == 2;
  if (!active) return Refuse(STK_RES_UNABLE, 7);
  s_stk_DtmfReq = {};
  upv3_4BcdToStrWithDtmf(Value(c.s_Dtmf), c.s_Dtmf.v_Length, s_stk_DtmfReq.a_DtmfBuffer, 44, 1);
  NotifyUser(STK_CMD_SEND_DTMF);
  // The call put on hold while the digits go ends the command as the end of its call would.
  DtmfRegistrations(RAP_MODE_REGISTER);
  return ar_stk_MMIWait;
}
// APPI_CALL_DTMF_SEND_FINISH_IND {transaction, cause select, cause}; APPI_CALL_HOLD_IND during
// SEND DTMF: the terminal is no longer in a speech call (0x20/7).
t_RtkState DtmfFinished(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SEND_DTMF || !v_stk_OngoingDtmf) return nullptr;
  DtmfRegistrations(RAP_MODE_UNREGISTER);
  if (m->v_OperationType == APPI_CALL_HOLD_IND) return Refuse(STK_RES_UNABLE, 7);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const u8 sel = n >= 2 ? b[1] : 0, cause = n >= 3 ? b[2] : 0;
  if (sel == 0) return Answer(v_stk_Result);
  return Refuse(STK_RES_UNABLE, sel == 65 && cause == 7 ? 7 : 0);
}

// SEND SS (GSM 11.14 6.4.11) and SEND USSD (6.4.12): the SS supervisor carries the string out
// (restriction command 1: the SIM's call control applies, fixed dialling does not). The SS
// answer is kept for the response's additional information; the network's USSD answer goes
// back as a text string.
t_upv_AppiSsRestriction s_stk_SsReq{};
t_upv_AppiUnstructuredSendReq s_stk_UssdReq{};
t_sps_AppiAsn1NotifyInd s_stk_SsRsp{};

// The SS operations SEND SS carries out: the parser's operation, the request, its record's size.
struct t_stk_SsOperation {
  u8 v_Operation;
  u16 v_Request, v_Size;
};
constexpr t_stk_SsOperation k_SsOperations[] = {
    {SPS_OP_REGISTRATION, APPI_SS_REGISTRATION_REQ, sizeof(t_upv_AppiRegistrationReq)},
    {SPS_OP_ERASURE, APPI_SS_ERASURE_REQ, sizeof(t_upv_AppiErasureReq)},
    {SPS_OP_ACTIVATION, APPI_SS_ACTIVATION_REQ, sizeof(t_upv_AppiActivationReq)},
    {SPS_OP_DEACTIVATION, APPI_SS_DEACTIVATION_REQ, sizeof(t_upv_AppiDeactivationReq)},
    {SPS_OP_INTERROGATION, APPI_SS_INTERROGATION_REQ, sizeof(t_upv_AppiInterrogationReq)},
    {SPS_OP_REGISTER_PASSWORD, APPI_SS_REGISTER_PASSWORD_REQ, sizeof(t_upv_AppiRegisterPasswordReq)},
};
const t_stk_SsOperation* SsOperation(u8 vp_Operation) {
  for (const auto& k : k_SsOperations)
    if (k.v_Operation == vp_Operation) return &k;
  return nullptr;
}

t_RtkState SendSs() {
  const t_stk_Command& c = s_stk_Cmd;
  // The string object's value (type of number, BCD digits with '*' 0xA and '#' 0xB) as text.
  u8 bcd[1 + 81];
  t_upv_SsString ss{};
  upv3_28BcdToSsString(bcd, &ss, LengthPrefixed(c.s_SsString, bcd, sizeof bcd));
  ss.a_SsString[UPV_SS_STRING_SIZE - 1] = '\0';
  s_stk_SsReq = {};
  const u8 r = sps3_1CheckGsmString(ss.a_SsString, &s_stk_SsReq);
  if (r != SPS_VALID || SsOperation(s_stk_SsReq.v_OperationType) == nullptr) return Refuse(STK_RES_DATA);
  // An icon that is not self-explanatory needs its text.
  if (c.s_Icon.v_Present && c.s_Icon.v_Length == 2 && Value(c.s_Icon)[0] == 1 &&
      (!c.s_Alpha.v_Present || c.s_Alpha.v_Length == 0))
    return Refuse(STK_RES_DATA);
  NotifyUser(STK_CMD_SEND_SS);
  return ar_stk_MMIWait;
}

t_RtkState SendUssd() {
  const t_stk_Command& c = s_stk_Cmd;
  t_stk_Text t{};
  stk4_7CodingStructuredString(Value(c.s_UssdString), c.s_UssdString.v_Length, &t, STK_TEXT_SIZE, 0x0A);
  auto& q = s_stk_UssdReq;
  std::memset(&q, 0, sizeof q);
  q.v_RestrictionCmd = 1;
  q.v_UssdType = 1;
  q.s_UssdString.v_InitialDCS = c.s_UssdString.v_Length != 0 ? Value(c.s_UssdString)[0] : 0x0F;
  char* out = q.s_UssdString.a_UssdString;
  if (t.v_Alphabet == 2) {
    // The UCS-2 record: coding octet, character count, the characters two octets each.
    const u16 chars =
        static_cast<u16>(t.v_Length / 2 > (SPS_USSD_SIZE - 2) / 2 ? (SPS_USSD_SIZE - 2) / 2 : t.v_Length / 2);
    q.s_UssdString.v_Alphabet = 2;
    out[0] = static_cast<char>(0x80);
    out[1] = static_cast<char>(chars);
    std::memcpy(out + 2, t.a_Text, chars * 2u);
  } else {
    // The default alphabet unpacked (1) or 8-bit data (4); a text ends at its first NUL.
    const u16 n = t.v_Length < SPS_USSD_SIZE - 1 ? t.v_Length : static_cast<u16>(SPS_USSD_SIZE - 1);
    if (t.v_Alphabet != 1 && t.v_Alphabet != 4) return Refuse(STK_RES_DATA);
    q.s_UssdString.v_Alphabet = t.v_Alphabet == 1 ? 0 : 1;
    std::memcpy(out, t.a_Text, n);
    out[n] = '\0';
  }
  if (out[0] == '\0') return Refuse(STK_RES_DATA);
  NotifyUser(STK_CMD_SEND_USSD);
  return ar_stk_MMIWait;
}

// The parsed SS string to the SS supervisor as the request of its operation.
t_RtkState SendSsNow(u8 vp_RestrictionCmd = 1) {
  const t_stk_SsOperation* k = SsOperation(s_stk_SsReq.v_OperationType);
  if (k == nullptr) return Refuse(STK_RES_DATA);
  // Every request's first field is its restriction command.
  t_upv_AppiCommands& u = s_stk_SsReq.u_AppiCommands;
  u.s_Registration.v_RestrictionCmd = vp_RestrictionCmd;
  s_stk_SsRsp = {};
  upv_SendSpv(PROCESS_STK, PROCESS_SPS, k->v_Request, &u, k->v_Size);
  return ar_stk_SPVWait;
}

// APPI_SS_ASN1_NOTIFY_IND: the SS answer, kept for the response; the user is told.
t_RtkState SsResult(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SEND_SS) return nullptr;
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  s_stk_SsRsp = {};
  if (n >= 1) {
    u16 k = b[0];
    if (k > n - 1) k = static_cast<u16>(n - 1);
    if (k > sizeof s_stk_SsRsp.a_Asn1Data) k = sizeof s_stk_SsRsp.a_Asn1Data;
    s_stk_SsRsp.v_LengthAsn1 = static_cast<u8>(k);
    std::memcpy(s_stk_SsRsp.a_Asn1Data, b + 1, k);
  }
  SendUi(APPI_STK_SEND_SS_CNF, nullptr, 0);
  return ar_stk_MMIWait;
}
// APPI_SS_UNSTRUCTURED_SEND_CNF: the network's text (t_sps_UssdString) as the response's text
// string: 8-bit characters (the default alphabet unpacked, or 8-bit data); UCS-2 as UCS-2.
t_RtkState UssdResult(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SEND_USSD) return nullptr;
  t_sps_UssdString u{};
  const u16 n = upv_BodyLen(m);
  std::memcpy(&u, upv_Body(m), n < sizeof u ? n : sizeof u);
  u.a_UssdString[sizeof u.a_UssdString - 1] = '\0';
  const u8* text = reinterpret_cast<const u8*>(u.a_UssdString);
  u16 len = static_cast<u16>(strnlen(u.a_UssdString, sizeof u.a_UssdString));
  u8 ucs2[2 * SPS_USSD_SIZE];
  const bool wide = u.v_Alphabet == 2;
  if (wide) {
    // The text was delivered as UTF-8: back to UCS-2 (characters beyond 16 bits as '?').
    u16 k = 0;
    for (u16 i = 0; i < len && k + 2u <= sizeof ucs2;) {
      u32 ch = text[i];
      u16 more = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
      if (i + more >= len) more = static_cast<u16>(len - 1 - i);
      ch &= more == 0 ? 0x7F : 0x3F >> more;
      for (u16 j = 1; j <= more; ++j) ch = ch << 6 | (text[i + j] & 0x3F);
      if (ch > 0xFFFF) ch = '?';
      ucs2[k++] = static_cast<u8>(ch >> 8);
      ucs2[k++] = static_cast<u8>(ch);
      i = static_cast<u16>(i + 1 + more);
    }
    text = ucs2;
    len = k;
  }
  if (len > 2 * SPS_USSD_SIZE) len = 2 * SPS_USSD_SIZE;
  t_stk_Buffer x;
  TextObject(wide ? 2 : 4, false, text, len, &x);
  return Answer(v_stk_Result, &x);
}
// The SS supervisor's error (t_sps_SsCommandErr: cause select, cause ...): kept, the user is
// told, and the report's answer gives the response.
t_RtkState SsError(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SEND_SS && v_TypeOfCommand != STK_CMD_SEND_USSD) return nullptr;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  v_stk_CauseSelect = n >= 1 ? b[0] : 16;
  v_stk_Cause = n >= 2 ? b[1] : 0;
  SendUi(APPI_STK_SEND_SS_ERR, nullptr, 0);
  return ar_stk_MMIWait;
}

// SET UP CALL (GSM 11.14 6.4.13): the user confirms, then the call supervisor sets the call up
// (restriction command 1: the SIM's call control applies, fixed dialling does not) and its
// connection answers. Qualifiers 0 and 1 only without another call; putting calls on hold or
// releasing them (2-5) and redials are not carried out: with other calls 0x20/2.
u8 v_stk_CurrentCallId = 0;
// Redials (qualifiers 1, 3, 5): the attempt count and the time left of the command's duration
// in tenths of a second (0: no limit); timer 0x360E waits between the attempts.
constexpr t_OperationType STK_REDIAL_TIMER = 0x360E;
u8 v_stk_AttemptNumber = 0;
u32 v_stk_MaximumDuration = 0;
t_TimerID RedialTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_STK), STK_REDIAL_TIMER); }
// The SIM's call control changed the toolkit's call into another call (GSM 11.14 9.1): the
// card's number, DTMF digits, CLIR and bearers from the call supervisor's refusal; the call goes
// with them without asking the card again, and its response says "modified" (0x05).
bool v_stk_ControlBySimModified = false;
t_spc_AppiMoSetupErr s_stk_NewCall{};

// The capability configuration parameters (GSM 11.14 12.4: the bearer capability of GSM 04.08
// 10.5.4.5 after its length octet) as the call's first bearer capability; none: a speech call.
void CallBearers(t_upv_BcList* pp_Out) {
  const t_stk_Object& o = s_stk_Cmd.s_Ccp;
  *pp_Out = {};
  if (!o.v_Present || o.v_Length < 2) return;
  u8 n = Value(o)[0];
  if (n > o.v_Length - 1) n = static_cast<u8>(o.v_Length - 1);
  if (n > UPV_BC_SIZE) n = UPV_BC_SIZE;
  pp_Out->s_BcList1.v_Length = n;
  std::memcpy(pp_Out->s_BcList1.a_Contents, Value(o) + 1, n);
}

t_RtkState SetUpCall() {
  const t_stk_Command& c = s_stk_Cmd;
  t_stk_AppiSetupCallInd ind{};
  ind.v_CommandNumber = c.v_Number;
  ind.v_TypeOfCommand = STK_CMD_SETUP_CALL;
  ind.v_Confirmation = 1;
  ind.v_SetupCallType = c.v_Qualifier;
  FillAlpha(c.s_Alpha, &ind.s_AlphaId1);
  FillIcon(c.s_Icon, &ind.s_IconId1);
  FillAlpha(c.s_Alpha2, &ind.s_AlphaId2);
  FillIcon(c.s_Icon2, &ind.s_IconId2);
  CallBearers(&ind.s_BcList);
  v_stk_CurrentCallId = 0;
  v_stk_AttemptNumber = 0;
  v_stk_MaximumDuration = 0;
  if (c.s_Duration.v_Present) {
    // Unit 0 minutes, 1 seconds, 2 tenths (GSM 11.14 12.8).
    const u8 unit = Value(c.s_Duration)[0], n = Value(c.s_Duration)[1];
    v_stk_MaximumDuration = unit == 0 ? n * 600u : unit == 1 ? n * 10u : n;
  }
  SendUi(APPI_STK_SETUP_CALL_IND, &ind, sizeof ind);
  return ar_stk_MMIWait;
}
// The call goes on the second line when the card's service profile offers the alternate line
// (CPHS customer service profile, group 6, bit 0x80) and the user's active line (bits 12-10 of
// the settings block 0x0F05) is line 2.
bool SecondLineChosen() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(0x0F05);
  if (p == nullptr) return false;
  const u32 w = (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  return ((w >> 10) & 7) == 2 && pap1_1GetCspTable(6, 0x80);
}
// The toolkit's call to the call supervisor (restriction command 1: the SIM's call control
// applies, fixed dialling does not).
t_RtkState SendSetupReq(u8 vp_RestrictionCmd = 1) {
  const t_stk_Command& c = s_stk_Cmd;
  // The address (type, BCD digits with 0xC pauses) as the number and its DTMF digits.
  u8 bcd[1 + 44];
  t_upv_PhoneNumberAndDtmf nd{};
  upv3_25BcdToPhoneNumAndDtmf(bcd, &nd, LengthPrefixed(c.s_Address, bcd, sizeof bcd));
  t_spc_AppiMoSetupReq r{};
  r.v_RestrictionCmd = vp_RestrictionCmd;
  r.v_RepeatCallAttemptNumber = v_stk_AttemptNumber;
  r.v_CallType = 0;
  u8 clir = 0;
  char dtmf[UPV_DTMF_SIZE + 1] = {};
  upv0_63PhoneNumAndDtmfStringToDecodedFormat(&nd, &clir, &r.s_CalledNumber, dtmf);
  std::memcpy(r.a_DtmfBuffer, dtmf, strnlen(dtmf, SPC_DTMF_SIZE - 1));
  r.v_ClirSelect = clir;
  CallBearers(&r.s_BcList);
  if (v_stk_ControlBySimModified) {
    // The card's call (restriction command 4: decided, not asked again).
    const auto& d = s_stk_NewCall.u_RestrictionData;
    r.s_CalledNumber = d.s_CalledNumber;
    r.v_ClirSelect = d.v_ClirSelect;
    std::memcpy(r.a_DtmfBuffer, d.a_DtmfBuffer, SPC_DTMF_SIZE);
    r.a_DtmfBuffer[SPC_DTMF_SIZE - 1] = 0;
    r.s_BcList = d.s_BcList;
  }
  // The command's subaddress (GSM 11.14 12.3: the called party subaddress of GSM 04.08 10.5.4.8
  // from octet 3), as the card gave it; the scan has kept it to 21 octets.
  const t_stk_Object& sub = c.s_Subaddress;
  if (sub.v_Present && sub.v_Length >= 1 && sub.v_Length <= SPC_SUBADDRESS_SIZE) {
    r.s_CalledSubAddress.v_Length = sub.v_Length;
    std::memcpy(r.s_CalledSubAddress.a_Contents, Value(sub), sub.v_Length);
  }
  r.v_CugIndex = 0xFFFF;
  r.v_ALSLineId = SecondLineChosen() ? 1 : 255;
  upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
  return ar_stk_SPVWait;
}

// A call put on hold for the toolkit's call is taken back (a multiparty call as a whole).
u8 v_stk_callIdToBeRetreived = 0;  // call id, bit 3 for a multiparty call; 0 none
u8 v_stk_CallResponseNumber = 0;   // holds or releases still awaited
bool v_stk_DisconnectHoldErr = false, v_stk_WaitAllDisconnected = false;
void RetrieveCall() {
  const u8 id = v_stk_callIdToBeRetreived;
  v_stk_callIdToBeRetreived = 0;
  if (id == 0) return;
  if (id & 0x08) {
    const t_spc_AppiMptyReq r{0, SPC_MPTY_RETRIEVE};
    upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_MPTY_REQ, &r, sizeof r);
  } else {
    const t_spc_AppiCallIdReq r{id};
    upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_RETRIEVE_REQ, &r, sizeof r);
  }
}
void EndCallInd(u8 vp_Reason) {
  const u8 e[4] = {s_stk_Cmd.v_Number, STK_CMD_SETUP_CALL, vp_Reason, v_stk_CurrentCallId};
  SendUi(APPI_STK_END_CALL_IND, e, sizeof e);
}

// The user accepted: qualifiers 0 and 1 only without another call (else busy on a call,
// 0x20/2); 2 and 3 put the active call (or the active multiparty call) on hold first; 4 and 5
// release every other call first and wait for the user interface's APPI_STK_ALL_DISCONNECTED_REQ.
t_RtkState SetupCallRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 2 && upv_Body(m)[1] == 2) v_stk_Result = STK_RES_ICON;
  if (v_stk_ControlBySimModified) return SendSetupReq(4);
  const u8 q = s_stk_Cmd.v_Qualifier;
  u8 calls[SPC_NB_CALLS] = {};
  spc2_93SetCallIdListStatus(calls);
  v_stk_CallResponseNumber = 0;
  v_stk_callIdToBeRetreived = 0;
  v_stk_DisconnectHoldErr = false;
  v_stk_WaitAllDisconnected = false;
  if (q <= 1) {
    for (u8 st : calls)
      if (st != 0) return Refuse(STK_RES_UNABLE, 2);
    return SendSetupReq();
  }
  if (q <= 3) {
    for (u8 i = 0; i < SPC_NB_CALLS && v_stk_CallResponseNumber == 0; ++i)
      if ((calls[i] & 0x1F) == 10) {
        const t_spc_AppiMptyReq r{0, SPC_MPTY_HOLD};
        upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_MPTY_REQ, &r, sizeof r);
        v_stk_callIdToBeRetreived = static_cast<u8>((i + 1) | 0x08);
        v_stk_CallResponseNumber = 1;
      }
    for (u8 i = 0; i < SPC_NB_CALLS && v_stk_CallResponseNumber == 0; ++i)
      if ((calls[i] & 0x1F) == 2) {
        const t_spc_AppiHoldReq r{static_cast<u8>(i + 1)};
        upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_HOLD_REQ, &r, sizeof r);
        v_stk_callIdToBeRetreived = static_cast<u8>(i + 1);
        v_stk_CallResponseNumber = 1;
      }
  } else if (q <= 5) {
    for (u8 i = 0; i < SPC_NB_CALLS; ++i)
      if (calls[i] != 0 && calls[i] != 1) {
        t_spc_AppiDisconnectReq r{};
        r.v_CallId = static_cast<u8>(i + 1);
        r.v_DisconnectType = 16;
        upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
        ++v_stk_CallResponseNumber;
      }
  } else {
    return Refuse(STK_RES_DATA);
  }
  if (v_stk_CallResponseNumber == 0) return SendSetupReq();
  return ar_stk_SPVWait;
}
// The call supervisor's answers to the holds and releases: when the last has come the set-up
// goes (after releases once the user interface says all are gone); a failure ends the command.
t_RtkState PrepareAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SETUP_CALL || v_stk_CallResponseNumber == 0) return nullptr;
  const t_OperationType op = m->v_OperationType;
  const bool err = (op & 7) == 2;
  if ((op & 0xFFF8) == APPI_CALL_MPTY_REQ) {
    const u16 n = upv_BodyLen(m);
    const u8 at = err ? 9 : 7;
    if (n <= at || upv_Body(m)[at] != SPC_MPTY_HOLD) return nullptr;
  }
  --v_stk_CallResponseNumber;
  if (err) v_stk_DisconnectHoldErr = true;
  if (v_stk_CallResponseNumber != 0) return nullptr;
  const bool held = s_stk_Cmd.v_Qualifier <= 3;
  if (v_stk_DisconnectHoldErr) {
    v_stk_callIdToBeRetreived = 0;
    EndCallInd(2);
    return held ? Refuse(0x21, 0) : Refuse(STK_RES_BEYOND);
  }
  if (held) return SendSetupReq();
  v_stk_WaitAllDisconnected = true;
  return nullptr;
}
t_RtkState RedialExpiry(t_RtkObject*) {
  if (v_TypeOfCommand != STK_CMD_SETUP_CALL) return nullptr;
  ++v_stk_AttemptNumber;
  return SendSetupReq(8);
}
t_RtkState AllDisconnectedReq(t_RtkObject*) {
  if (v_TypeOfCommand != STK_CMD_SETUP_CALL || !v_stk_WaitAllDisconnected) return nullptr;
  v_stk_WaitAllDisconnected = false;
  return SendSetupReq();
}
// The call supervisor's answers for the toolkit's call.
// The card's alpha identifier of a controlled request, for the user (16 call, 17 SS, 18 USSD, 19
// short message); nothing when the card gave none or an empty one.
void ShowControlAlpha(const t_stk_ControlErr& e) {
  if (e.s_AlphaId.v_Presence == 0 || e.s_AlphaId.a_Text[0] == 0) return;
  t_stk_AppiControlBySimInd ind{};
  ind.v_TypeOfCommand = static_cast<u8>(16 + e.v_RestrictionType);
  ind.s_AlphaId.v_Presence = 1;
  ind.s_AlphaId.v_Alphabet = e.s_AlphaId.v_Alphabet;
  ind.s_AlphaId.v_Length = static_cast<u8>(strnlen(reinterpret_cast<const char*>(e.s_AlphaId.a_Text), 241));
  std::memcpy(ind.s_AlphaId.a_AlphaId, e.s_AlphaId.a_Text, ind.s_AlphaId.v_Length);
  SendUi(APPI_STK_CONTROL_BY_SIM_IND, &ind, sizeof ind);
}

// The SIM's call control made the toolkit's call an SS or USSD request: the card's alpha
// identifier is shown and the request goes to the SS supervisor (restriction command 4: the
// card has decided), when the profile offers the new command; its outcome answers the SET UP
// CALL with the change.
t_RtkState NewAttempt() {
  v_stk_CtrlChangeKept = false;
  const t_stk_ControlErr& e = s_stk_CtrlChange;
  const bool ss = e.v_RestrictionType == STK_CTRL_SS;
  if (!ProfileBit(4, ss ? 2 : 3)) {
    RetrieveCall();
    return AnswerCause(STK_CAUSE_SELECT_SIM, STK_CAUSE_MODIFIED);
  }
  ShowControlAlpha(e);
  v_stk_CmdModif = true;
  if (ss) {
    t_upv_SsString str{};
    std::memcpy(&str, e.a_Data, sizeof str < sizeof e.a_Data ? sizeof str : sizeof e.a_Data);
    str.a_SsString[sizeof str.a_SsString - 1] = '\0';
    s_stk_SsReq = {};
    v_TypeOfCommand = STK_CMD_SEND_SS;
    if (sps3_1CheckGsmString(str.a_SsString, &s_stk_SsReq) != SPS_VALID) return Refuse(STK_RES_DATA);
    return SendSsNow(4);
  }
  // The USSD data: type, alphabet, coding scheme, the NUL-ended text.
  auto& q = s_stk_UssdReq;
  std::memset(&q, 0, sizeof q);
  q.v_RestrictionCmd = 4;
  q.v_UssdType = e.a_Data[0];
  q.s_UssdString.v_Alphabet = e.a_Data[1];
  q.s_UssdString.v_InitialDCS = e.a_Data[2];
  constexpr std::size_t k_Max = STK_CTRL_USSD_SIZE < SPS_USSD_SIZE - 1 ? STK_CTRL_USSD_SIZE : SPS_USSD_SIZE - 1;
  const std::size_t k = strnlen(reinterpret_cast<const char*>(e.a_Data + 3), k_Max);
  std::memcpy(q.s_UssdString.a_UssdString, e.a_Data + 3, k);
  v_TypeOfCommand = STK_CMD_SEND_USSD;
  upv_SendSpv(PROCESS_STK, PROCESS_SPS, APPI_SS_UNSTRUCTURED_SEND_REQ, &q, sizeof q);
  return ar_stk_SPVWait;
}

t_RtkState CallAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SETUP_CALL) return nullptr;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  switch (m->v_OperationType) {
    case APPI_CALL_MO_SETUP_CNF:
      v_stk_CurrentCallId = n >= 1 ? b[0] : 0;
      return nullptr;
    case APPI_CALL_MO_CONNECT_IND:
      if (n < 1 || b[0] != v_stk_CurrentCallId) return nullptr;
      if (v_stk_ControlBySimModified) {
        v_stk_ControlBySimModified = false;
        if ((v_stk_Result & 0xF0) == 0) v_stk_Result = 0x05;  // performed, modified by call control
      }
      return Answer(v_stk_Result);
    case APPI_CALL_MO_SETUP_ERR:
      if (n >= 2 && b[0] == STK_CAUSE_SELECT_SIM && b[1] == STK_CAUSE_MODIFIED && v_stk_CtrlChangeKept)
        return NewAttempt();
      if (n >= 5 && b[0] == STK_CAUSE_SELECT_SIM && b[1] == STK_CAUSE_MODIFIED && b[4] == STK_CTRL_CALL &&
          !v_stk_ControlBySimModified) {
        // Another call: the user is told of it (no confirmation asked), then it goes.
        std::memset(&s_stk_NewCall, 0, sizeof s_stk_NewCall);
        std::memcpy(&s_stk_NewCall, b, n < sizeof s_stk_NewCall ? n : sizeof s_stk_NewCall);
        v_stk_ControlBySimModified = true;
        v_stk_CurrentCallId = 0;
        t_stk_AppiSetupCallInd ind{};
        ind.v_CommandNumber = s_stk_Cmd.v_Number;
        ind.v_TypeOfCommand = STK_CMD_SETUP_CALL;
        ind.v_Confirmation = 0;
        ind.v_SetupCallType = s_stk_Cmd.v_Qualifier;
        const t_spc_AlphaId& a = s_stk_NewCall.s_AlphaId;
        const u8 len = static_cast<u8>(strnlen(reinterpret_cast<const char*>(a.a_Text), 241));
        ind.s_AlphaId1.v_Presence = len != 0;
        ind.s_AlphaId1.v_Alphabet = len != 0 ? a.v_Alphabet : 255;
        ind.s_AlphaId1.v_Length = len;
        std::memcpy(ind.s_AlphaId1.a_AlphaId, a.a_Text, len);
        ind.s_AlphaId2.v_Alphabet = 255;
        SendUi(APPI_STK_SETUP_CALL_IND, &ind, sizeof ind);
        return ar_stk_MMIWait;
      }
      v_stk_ControlBySimModified = false;
      RetrieveCall();
      return AnswerCause(n >= 1 ? b[0] : 16, n >= 2 ? b[1] : 0);
    default: {
      // Released before it was connected: the release's cause, no redial.
      t_spc_AppiAsyncDisconnectInd d{};
      std::memcpy(&d, b, n < sizeof d ? n : sizeof d);
      if (d.v_CallId != v_stk_CurrentCallId) return nullptr;
      // A redial qualifier with the network's waiting time w and attempts left: timer for
      // w seconds, taken from the duration when the command gives one.
      const bool redial = (s_stk_Cmd.v_Qualifier & 1) != 0;
      const u32 w = d.v_RepeatCallAttemptWaitingTime;
      u8 reason = 64;
      if (redial) {
        reason = v_stk_AttemptNumber == 0 ? 62 : 63;
        if (w != 0 && d.v_MaxNumberOfCallRepeatAttempts >= v_stk_AttemptNumber + 1u) {
          reason = 0;
          if (v_stk_MaximumDuration != 0) {
            if (v_stk_MaximumDuration <= w * 10u) {
              reason = 61;  // the redial time is used up
              v_stk_MaximumDuration = 0;
            } else {
              v_stk_MaximumDuration -= w * 10u;
            }
          }
        }
      }
      if (reason == 0) {
        const u64 ticks = w * 1000000ull / 4615u / 2u + 1u;
        RtkStartTimer(RedialTimer(), k_StkTask, static_cast<u32>(ticks), RTK_TIMER_ONE_SHOT, 0);
        v_stk_CurrentCallId = 0;
        return nullptr;
      }
      // No redial: the user interface is told (61 time used up, 62 none on a first attempt, 63
      // no further attempt, 64 the command allows none) and a call held for this one is taken back.
      EndCallInd(reason);
      RetrieveCall();
      return AnswerCause(d.v_CauseSelect, d.v_Cause);
    }
  }
}

// The user has seen the notification: the supervisor's request goes.
t_RtkState NotificationRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 2 && upv_Body(m)[1] == 2) v_stk_Result = STK_RES_ICON;
  if (v_TypeOfCommand == STK_CMD_SEND_SMS) return SendSmsNow();
  if (v_TypeOfCommand == STK_CMD_SEND_DTMF) {
    upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_DTMF_SEND_REQ, &s_stk_DtmfReq, sizeof s_stk_DtmfReq);
    return ar_stk_SPVWait;
  }
  if (v_TypeOfCommand == STK_CMD_SEND_SS) return SendSsNow();
  if (v_TypeOfCommand == STK_CMD_SEND_USSD) {
    upv_SendSpv(PROCESS_STK, PROCESS_SPS, APPI_SS_UNSTRUCTURED_SEND_REQ, &s_stk_UssdReq, sizeof s_stk_UssdReq);
    return ar_stk_SPVWait;
  }
  return Refuse(STK_RES_BEYOND);
}

// The SMS supervisor's answer ({cause select, cause, bearer} for an error).
t_RtkState SmsSent(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_TypeOfCommand != STK_CMD_SEND_SMS) return nullptr;
  const bool ok = m->v_OperationType == APPI_SMS_SEND_MSG_PDU_CNF;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  v_stk_CauseSelect = ok ? 0 : n >= 1 ? b[0] : 16;
  v_stk_Cause = ok ? 0 : n >= 2 ? b[1] : 0;
  if (v_stk_flag_NullAlphaId) {
    v_stk_flag_NullAlphaId = false;
    return ok ? Answer(v_stk_Result) : AnswerCause(v_stk_CauseSelect, v_stk_Cause);
  }
  if (ok) {
    SendUi(APPI_STK_SEND_SM_CNF, nullptr, 0);
  } else {
    const t_stk_AppiSendSMErr e{v_stk_Cause};
    SendUi(APPI_STK_SEND_SM_ERR, &e, sizeof e);
  }
  return ar_stk_MMIWait;
}

// APPI_STK_REPORT_RSP: 1 success, 2 failure (the kept cause), 3 success with the SS answer as
// the additional information.
t_RtkState ReportRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 r = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 2;
  if (r == 2) return AnswerCause(v_stk_CauseSelect, v_stk_Cause);
  if (r == 3 && v_TypeOfCommand == STK_CMD_SEND_SS) {
    SendTerminalResponse(v_stk_Result, s_stk_SsRsp.a_Asn1Data, s_stk_SsRsp.v_LengthAsn1, nullptr);
    return ar_stk_SIMWait;
  }
  return Answer(v_stk_Result);
}

// ---- Handlers ----------------------------------------------------------------------------------
t_RtkState StartInitReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  ChooseProfile();
  const u8* conf = Block(0x0700);
  u32 w = 0;
  if (conf != nullptr) std::memcpy(&w, conf + 12, 4);
  v_stk_CrBit = (w >> 22) & 1;
  v_stk_EmptyWithDcs = (w >> 23) & 1;
  v_stk_Started = true;
  // Default polling: block 0x0F54's interval (units of about 10 s) when the card offers the
  // proactive SIM (file-table entry 71).
  const u8* poll = Block(0x0F54);
  if (poll != nullptr && poll[0] != 0 && upv1_GetActivation(71) == 2) {
    const u32 ticks = static_cast<u32>(poll[0] * 10000000ull / 9230u + 1u);
    u8 t[4];
    std::memcpy(t, &ticks, 4);
    SendSap(MOBI_SAP_PROACTIVE_POLLING_REQ, t, 4);
  }
  acc3_130EndOfSpvInit(PROCESS_STK, m);
  return ar_stk_Idle;
}

// The card goes: queued envelopes are dropped; a command still waiting for the user gets its
// terminal response now (terminal currently unable), while the card still listens.
t_RtkState SwitchOff(t_RtkObject*) {
  StopAllTimers();
  RtkStopTimer(RedialTimer());
  RtkStopTimer(GuardTimer());
  ReleaseEnvelopes();
  v_stk_EnvAtSim = false;
  std::memset(a_stk2_ListOfEvents, 0, sizeof a_stk2_ListOfEvents);
  v_stk_UserLanguage = k_LanguageUnknown;
  v_stk_LocalInfoAsked = false;
  if (v_stk_OngoingRefresh) v_mma_ChkStkRefreshStart = 0;
  v_stk_OngoingRefresh = false;
  t_RtkState next = nullptr;
  if (v_TypeOfCommand != 0) next = Refuse(STK_RES_UNABLE, 0);
  ReleaseItems();
  upv_SendSpv(PROCESS_STK, PROCESS_ACC, APPI_ACC_DEACTIVATE_CARD_RSP, nullptr, 0);
  return next;
}

t_RtkState SendEvent(u8 vp_Event, u8 vp_Source, const t_stk_Buffer* pp_Objects);

t_RtkState LocalInfoInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) < 9) return nullptr;
  const u8* b = upv_Body(m);
  auto u16at = [b](u8 i) {
    u16 v;
    std::memcpy(&v, b + i, 2);
    return v;
  };
  auto& li = s_stk_LocalInformation;
  const u8 st = b[8];
  const bool normal = st == 2 || st == 3;
  const bool due =
      a_stk2_ListOfEvents[3] &&
      (st != li.v_RegState || st == 1 ||
       (normal && (u16at(0) != li.v_Mcc || u16at(2) != li.v_Mnc || u16at(4) != li.v_Lac || u16at(6) != li.v_CellId)));
  li.v_Mcc = u16at(0), li.v_Mnc = u16at(2);
  li.v_Lac = u16at(4), li.v_CellId = u16at(6);
  li.v_RegState = st;
  if (!due) return nullptr;
  // Location status (3): 0 normal service with the location, 1 limited, 2 none.
  t_stk_Buffer x;
  const u8 status = normal ? 0 : st == 1 ? 1 : 2;
  x.Tlv(0x1B, &status, 1);
  if (normal) {
    u8 loc[7];
    LocationObject(loc);
    x.Tlv(0x13, loc, 7);
  }
  return SendEvent(3, DEV_TERMINAL, &x);
}

t_RtkState SimToolkitCommand(t_RtkObject* o);
// A proactive command: carried out, and its wait for the user interface or a supervisor bounded.
t_RtkState SimToolkitInd(t_RtkObject* o) {
  const t_RtkState next = SimToolkitCommand(o);
  if (next == ar_stk_MMIWait || next == ar_stk_SPVWait)
    RtkStartTimer(GuardTimer(), k_StkTask, k_GuardTicks, RTK_TIMER_ONE_SHOT, 0);
  return next;
}
t_RtkState SimToolkitCommand(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  u16 len = n >= 2 ? static_cast<u16>(b[0] << 8 | b[1]) : 0;
  if (len > n - 2 || n < 2) len = n >= 2 ? static_cast<u16>(n - 2) : 0;
  if (len > sizeof a_stk_CmdData) len = sizeof a_stk_CmdData;
  std::memset(a_stk_CmdData, 0, sizeof a_stk_CmdData);
  if (len) std::memcpy(a_stk_CmdData, b + 2, len);
  v_stk_CmdLen = len;
  v_stk_CmdModif = v_stk_CtrlChangeKept = v_stk_ControlBySimModified = false;
  v_stk_Result = stk4_1ScanSimCommand(a_stk_CmdData, len, &s_stk_Cmd);
  const t_stk_Command& c = s_stk_Cmd;
  v_TypeOfCommand = c.v_Type;
  if (v_stk_Result >= 0x30) return Refuse(v_stk_Result);
  if (c.v_Number == 0 || c.v_Number == 255) return Refuse(STK_RES_NUMBER);
  if (!Supported(c.v_Type)) return Refuse(STK_RES_BEYOND);
  switch (c.v_Type) {
    case STK_CMD_DISPLAY_TEXT: {
      // Without sustained display text in the profile an immediate response cannot be kept.
      if (c.s_Immediate.v_Present && !ProfileBit(9, 0)) return Refuse(STK_RES_DATA);
      t_stk_AppiDisplayTextInd ind{};
      ind.v_CommandNumber = c.v_Number;
      ind.v_Priority = c.v_Qualifier & 1;
      ind.v_Clear = (c.v_Qualifier >> 7) & 1;
      ind.v_ImmediateResponse = c.s_Immediate.v_Present;
      FillText(c.s_Text, &ind.s_Text);
      FillIcon(c.s_Icon, &ind.s_IconId);
      if (c.s_Icon.v_Present && ind.s_Text.v_Length == 0) return Refuse(STK_RES_DATA);
      SendUi(APPI_STK_DISPLAY_TEXT_IND, &ind, sizeof ind);
      return ar_stk_MMIWait;
    }
    case STK_CMD_SETUP_MENU:
    case STK_CMD_SELECT_ITEM:
      return MenuOrSelect();
    case STK_CMD_GET_INKEY:
      return GetInkey();
    case STK_CMD_EVENT_LIST:
      return SetUpEventList();
    case STK_CMD_LANGUAGE: {
      // LANGUAGE NOTIFICATION (GSM 11.14 6.4.25): qualifier bit 0 a specific language, given by
      // two characters of the default alphabet (ISO 639).
      t_stk_AppiLanguageNotificationInd ind{c.v_Number, static_cast<u8>(c.v_Qualifier & 1), 238};
      if (ind.v_SpecificLanguage && c.s_Language.v_Present) {
        u16 code = static_cast<u16>(Value(c.s_Language)[0] << 8 | Value(c.s_Language)[1]);
        upv0_91DecodLanguage(&code, &ind.v_SimLanguage, UPV_LANG_CODE_TO_NUMBER);
      }
      if (ind.v_SpecificLanguage && ind.v_SimLanguage == 238) return Refuse(STK_RES_REQUIRED);
      if (ind.v_SimLanguage < 255) SendUi(APPI_STK_LANGUAGE_NOTIFICATION_IND, &ind, sizeof ind);
      return Answer(v_stk_Result);
    }
    case STK_CMD_PLAY_TONE: {
      t_stk_AppiPlayToneInd ind{};
      FillAlpha(c.s_Alpha, &ind.s_AlphaId);
      FillIcon(c.s_Icon, &ind.s_IconId);
      ind.v_CommandNumber = c.v_Number;
      ind.v_Tone = c.s_Tone.v_Present ? Value(c.s_Tone)[0] : 16;
      if (c.s_Duration.v_Present) {
        // Tenths: unit 0 minutes, 1 seconds, 2 tenths (GSM 11.14 12.8).
        const u8 unit = Value(c.s_Duration)[0], n = Value(c.s_Duration)[1];
        ind.v_Duration = unit == 0 ? n * 600u : unit == 1 ? n * 10u : n;
      }
      SendUi(APPI_STK_PLAY_TONE_IND, &ind, sizeof ind);
      return ar_stk_MMIWait;
    }
    case STK_CMD_IDLE_TEXT: {
      t_stk_AppiSetUpIdleModeTextInd ind{};
      ind.v_CommandNumber = c.v_Number;
      FillText(c.s_Text, &ind.s_Text);
      FillIcon(c.s_Icon, &ind.s_IconId);
      // An icon that is not self-explanatory needs its text.
      if (c.s_Icon.v_Present && ind.s_IconId.v_IconQualifier == 1 && ind.s_Text.v_Length == 0)
        return Refuse(STK_RES_DATA);
      SendUi(APPI_STK_SET_UP_IDLE_MODE_TEXT_IND, &ind, sizeof ind);
      return Answer(c.s_Icon.v_Present ? STK_RES_ICON : v_stk_Result);
    }
    case STK_CMD_GET_INPUT:
      return GetInput();
    case STK_CMD_MORE_TIME:
      return Answer(v_stk_Result);
    case STK_CMD_POLL_INTERVAL: {
      const u8* d = Value(c.s_Duration);
      if (d[0] > 2 || d[1] == 0) return Refuse(STK_RES_DATA);
      stk4_11DurationToTicks(d[0], d[1], &v_stk_PollTicks, &a_stk_Duration[0], &a_stk_Duration[1]);
      v_stk_ProactivePolling = true;
      t_stk_Buffer x;
      x.Tlv(0x04, a_stk_Duration, 2);
      return Answer(v_stk_Result, &x);
    }
    case STK_CMD_POLLING_OFF:
      v_stk_PollTicks = 0;
      v_stk_ProactivePolling = true;
      return Answer(v_stk_Result);
    case STK_CMD_LOCAL_INFO:
      return LocalInformation();
    case STK_CMD_REFRESH:
      return Refresh();
    case STK_CMD_SEND_SMS:
      return SendShortMessage();
    case STK_CMD_TIMER:
      return TimerManagement();
    case STK_CMD_SEND_DTMF:
      return SendDtmf();
    case STK_CMD_SETUP_CALL:
      return SetUpCall();
    case STK_CMD_SEND_SS:
      return SendSs();
    case STK_CMD_SEND_USSD:
      return SendUssd();
    case STK_CMD_LAUNCH_BROWSER:
      return LaunchBrowser();
    default:
      // Not carried out by this handset yet.
      return Refuse(STK_RES_BEYOND);
  }
}

// The user interface's answers.
u8 IconResult(u8 vp_IconDisplay) { return vp_IconDisplay == 2 ? STK_RES_ICON : v_stk_Result; }

t_RtkState CommandRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const u8 icon = n >= 2 ? b[1] : 0;
  // The answer to an earlier command (one already answered at its bound) answers nothing.
  if (n >= 1 && b[0] != s_stk_Cmd.v_Number) return nullptr;
  if (m->v_OperationType == APPI_STK_REMOVE_MENU_RSP) ReleaseItems();
  return Answer(IconResult(icon));
}

t_RtkState SelectItemRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (n >= 4 && b[3] == 1) return Answer(STK_RES_HELP);
  t_stk_Buffer x;
  const u8 item = n >= 2 ? b[1] : 0;
  x.Tlv(0x10, &item, 1);
  return Answer(IconResult(n >= 3 ? b[2] : 0), &x);
}

t_RtkState GetInkeyRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_stk_AppiGetInkeyRsp r{};
  std::memcpy(&r, upv_Body(m), upv_BodyLen(m) < sizeof r ? upv_BodyLen(m) : sizeof r);
  if (r.v_HelpRequest == 1) return Answer(STK_RES_HELP);
  t_stk_Buffer x;
  if (r.v_Alphabet == 255) {
    const u8 yn = r.a_Char[0] == 1 ? 1 : 0;
    TextObject(4, false, &yn, 1, &x);
  } else {
    TextObject(r.v_Alphabet, false, r.a_Char, r.v_Alphabet == 2 ? 2 : 1, &x, true);
  }
  return Answer(IconResult(r.v_IconDisplay), &x);
}

t_RtkState GetInputRsp(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_stk_AppiGetInputRsp r{};
  std::memcpy(&r, upv_Body(m), upv_BodyLen(m) < sizeof r ? upv_BodyLen(m) : sizeof r);
  if (r.v_HelpRequest == 1) return Answer(STK_RES_HELP);
  u16 n = r.s_Text.v_Length;
  if (n > STK_TEXT_SIZE) n = STK_TEXT_SIZE;
  t_stk_Buffer x;
  if (r.s_Text.v_Alphabet == 2) {
    u8 ucs2[STK_TEXT_SIZE];
    n = CardUcs2(r.s_Text.a_Text, n, ucs2, sizeof ucs2);
    TextObject(2, false, ucs2, n, &x);
  } else {
    TextObject(r.s_Text.v_Alphabet, (s_stk_Cmd.v_Qualifier >> 3) & 1, r.s_Text.a_Text, n, &x, true);
  }
  return Answer(IconResult(r.v_IconDisplay), &x);
}

// APPI_STK_COMMAND_RJT {command number, cause select, cause}: the user's causes (18).
// During SET UP CALL a cause other than 1, 2, 3, 16, 26, 32, 34, 35 also releases the toolkit's
// call the call supervisor is setting up.
t_RtkState CommandRjt(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const u8 sel = n >= 2 ? b[1] : 0, cause = n >= 3 ? b[2] : 0;
  if (v_TypeOfCommand == STK_CMD_SETUP_CALL) {
    static constexpr u8 k_Kept[] = {1, 2, 3, 16, 26, 32, 34, 35};
    bool keep = false;
    for (u8 k : k_Kept) keep = keep || k == cause;
    if (!keep && v_stk_CurrentCallId != 0 && !v_stk_ControlBySimModified) {
      t_spc_AppiDisconnectReq r{};
      r.v_CallId = v_stk_CurrentCallId;
      r.v_DisconnectType = 16;
      upv_SendSpv(PROCESS_STK, PROCESS_SPC, APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
    }
    v_stk_ControlBySimModified = false;
    RtkStopTimer(RedialTimer());
  }
  return AnswerCause(sel, cause);
}

t_RtkState SendEnvelope(const t_stk_Envelope& e);
// An event that came while the card had a terminal response goes now.
t_RtkState SendQueued() {
  if (v_stk_NbEnvelopesToSend == 0 || v_stk_EnvAtSim) return ar_stk_Idle;
  v_stk_CtrlBack = ar_stk_Idle;
  return SendEnvelope(PopEnvelope());
}

t_RtkState TerminalResponseCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_stk_ProactivePolling) {
    u8 t[4];
    std::memcpy(t, &v_stk_PollTicks, 4);
    SendSap(MOBI_SAP_PROACTIVE_POLLING_REQ, t, 4);
    v_stk_ProactivePolling = false;
  }
  // 90 00: the SIM has no further proactive command; the session ends.
  if (upv_BodyLen(m) >= 1 && upv_Body(m)[0] == 0x90) SendUi(APPI_STK_END_SESSION_IND, nullptr, 0);
  return SendQueued();
}
t_RtkState TerminalResponseErr(t_RtkObject*) {
  v_stk_ProactivePolling = false;
  SendUi(APPI_STK_END_SESSION_IND, nullptr, 0);
  return ar_stk_Idle;
}

// ---- Envelopes (GSM 11.14 7, 8) ------------------------------------------------------------
struct t_stk_EnvBuilder {
  t_stk_Buffer s_Objects;
  void Devices(u8 vp_Src, u8 vp_Dst) {
    const u8 d[2] = {vp_Src, vp_Dst};
    s_Objects.Tlv(0x02, d, 2);
  }
  // The BER-TLV of the given tag around the objects.
  void Close(u8 vp_Tag, u8 vp_Group, t_stk_Envelope* pp_Out) const {
    const u16 n = static_cast<u16>(s_Objects.v_Len - 1);
    u8* d = pp_Out->a_Data;
    u16 k = 1;
    d[k++] = vp_Tag;
    if (n > 127) d[k++] = 0x81;
    d[k++] = static_cast<u8>(n);
    std::memcpy(d + k, s_Objects.a_Data + 1, n);
    k = static_cast<u16>(k + n);
    d[0] = static_cast<u8>(k - 1);
    pp_Out->v_Group = vp_Group;
  }
};

t_RtkState SendEnvelope(const t_stk_Envelope& e) {
  // The state to go back to once the card has answered (kept while queued ones follow).
  t_RtkState now = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_STK, &now);
  if (now != ar_stk_SIMWait && now != nullptr) v_stk_CtrlBack = now;
  s_stk_EnvSent = e;
  if (e.v_TimerId != 0 && e.a_Data[1] == 0xD7 && v_stk_TimeCountState) {
    // A timer expiration that waited: the time elapsed up to now (the value object's last three
    // octets).
    u8 value[3];
    TicksToValue(static_cast<u64>(e.v_StartTime) - TimeNow(), value);
    std::memcpy(s_stk_EnvSent.a_Data + e.a_Data[0] - 2, value, 3);
  }
  v_stk_EnvAtSim = true;
  SendSap(MOBI_SAP_ENVELOPE_REQ, s_stk_EnvSent.a_Data, static_cast<u16>(s_stk_EnvSent.a_Data[0] + 1));
  return ar_stk_SIMWait;
}

t_RtkState MenuSelectionReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  upv0_30StoreRcvMsg(o, &s_stk_RcvObject);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  // The card must offer menu selection (its service table, GSM 11.11 10.3.7 service 27: file-table
  // entry 73) and the profile must offer it.
  if (n < 1 || upv1_GetActivation(73) != 2 || !ProfileBit(1, 3)) {
    rap1_10SendAppiBody(PROCESS_STK, s_stk_RcvObject.v_ProcessName, s_stk_RcvObject.v_ProcessInst,
                        APPI_STK_MENU_SELECTION_ERR, nullptr, 0);
    return nullptr;
  }
  t_stk_EnvBuilder env;
  env.Devices(DEV_KEYPAD, DEV_SIM);
  env.s_Objects.Tlv(0x10, b, 1);
  if (n >= 2 && b[1] == 1) env.s_Objects.Tlv(0x15, nullptr, 0);
  t_stk_Envelope e{};
  env.Close(0xD3, 2, &e);
  return SendEnvelope(e);
}

// APPI_SMS_PP_DATA_DOWNLOAD_IND {address length, service-centre address, TPDU length, TPDU}.
t_RtkState SmsPpDownload(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  upv0_30StoreRcvMsg(o, &s_stk_RcvObject);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  u8 al = n >= 1 ? b[0] : 0;
  if (al > 12 || 1u + al + 1 > n) {
    const u8 rjt[2] = {71, 13};
    rap1_10SendAppiBody(PROCESS_STK, s_stk_RcvObject.v_ProcessName, 0, APPI_SMS_PP_DATA_DOWNLOAD_RJT, rjt, 2);
    return nullptr;
  }
  u16 tl = b[1 + al];
  if (tl > n - 2 - al) tl = static_cast<u16>(n - 2 - al);
  if (tl > 176) tl = 176;
  t_stk_EnvBuilder env;
  env.Devices(DEV_NETWORK, DEV_SIM);
  env.s_Objects.Tlv(0x06, b + 1, al);
  env.s_Objects.Tlv(0x0B, b + 2 + al, tl);
  t_stk_Envelope e{};
  env.Close(0xD1, 2, &e);
  return SendEnvelope(e);
}

// APPI_CB_DOWNLOAD_IND {page length, the page}: the cell broadcast page (GSM 03.41 9.3, 88
// octets) for the SIM (GSM 11.14 7.1.2), network to SIM; a page longer than its body is cut.
t_RtkState CbDownload(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  upv0_30StoreRcvMsg(o, &s_stk_RcvObject);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  u16 pl = n >= 1 ? b[0] : 0;
  if (pl > n - 1) pl = static_cast<u16>(n - 1);
  if (pl > SPB_PAGE) pl = SPB_PAGE;
  if (pl == 0) return nullptr;
  t_stk_EnvBuilder env;
  env.Devices(DEV_NETWORK, DEV_SIM);
  env.s_Objects.Tlv(0x0C, b + 1, static_cast<u8>(pl));
  t_stk_Envelope e{};
  env.Close(0xD2, 2, &e);
  return SendEnvelope(e);
}

t_RtkState ControlAnswer(const t_MsgHeader* pp_Msg, bool vp_Ok);
t_RtkState CtrlBack();
t_RtkState EnvBack() { return v_stk_CtrlBack != nullptr ? v_stk_CtrlBack : CtrlBack(); }

// Once the card has answered an envelope: the next waiting one goes (the card is free), else
// back to the state the first was sent from.
t_RtkState AfterEnvelope(t_RtkState vp_Back) {
  if (v_stk_NbEnvelopesToSend != 0 && !v_stk_EnvAtSim) return SendEnvelope(PopEnvelope());
  return vp_Back;
}
// A command in progress that waits for the user interface or a supervisor.
bool CommandWaits(t_RtkState vp_State) { return vp_State == ar_stk_MMIWait || vp_State == ar_stk_SPVWait; }

t_RtkState EnvelopeAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const bool ok = (m->v_OperationType & 7) == MOBI_SAP_CNF;
  if (!v_stk_EnvAtSim) return nullptr;
  v_stk_EnvAtSim = false;
  const u8 tag = s_stk_EnvSent.a_Data[1];
  const u8 to = s_stk_RcvObject.v_ProcessName, inst = s_stk_RcvObject.v_ProcessInst;
  if (tag == 0xD4 || tag == 0xD5) return AfterEnvelope(ControlAnswer(m, ok));
  const bool busy = !ok && n >= 3 && b[2] == 0x93;
  if (busy && s_stk_EnvSent.v_Group == 0) {
    // Toolkit busy (93 00): an event or timer envelope waits, first, for the card to be free. A
    // command that waits for the user or a supervisor carries on meanwhile: its terminal
    // response goes, and the queue follows it.
    QueueEnvelope(s_stk_EnvSent, true);
    const u8 one = 1;
    SendSap(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ, &one, 1);
    return CommandWaits(EnvBack()) ? EnvBack() : nullptr;
  }
  if (tag == 0xD7) {
    v_stk_TimerIdOfEnvSent = 0;
    return AfterEnvelope(EnvBack());
  }
  if (!ok) {
    if (tag == 0xD3) rap1_10SendAppiBody(PROCESS_STK, to, inst, APPI_STK_MENU_SELECTION_ERR, nullptr, 0);
    if (tag == 0xD1) {
      // The card's status word 1 and the decoded cause; 71, 13 when the error says nothing.
      u8 rjt[2] = {71, 13};
      if (n >= 4) {
        rjt[0] = b[2];
        rjt[1] = upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m));
      }
      rap1_10SendAppiBody(PROCESS_STK, to, inst, APPI_SMS_PP_DATA_DOWNLOAD_RJT, rjt, 2);
    }
    return AfterEnvelope(EnvBack());
  }
  u8 sw1 = 0x90;
  const u8* data = nullptr;
  u16 dl = 0;
  stk30_20EnvelopeAnswer(b, n, &sw1, &data, &dl);
  if (tag == 0xD3) {
    const t_stk_AppiMenuSelectionCnf cnf{static_cast<u8>(sw1 == 0x91 ? 1 : 0)};
    rap1_10SendAppiBody(PROCESS_STK, to, inst, APPI_STK_MENU_SELECTION_CNF, &cnf, sizeof cnf);
  } else if (tag == 0xD1) {
    u8 a[3 + 255];
    const bool rjt = sw1 == 0x9E;
    u8 k = 0;
    if (rjt) a[k++] = 71, a[k++] = 17;  // SIM data download error
    a[k++] = static_cast<u8>(dl);
    if (dl) std::memcpy(a + k, data, dl);
    rap1_10SendAppiBody(PROCESS_STK, to, inst, rjt ? APPI_SMS_PP_DATA_DOWNLOAD_RJT : APPI_SMS_PP_DATA_DOWNLOAD_RSP, a,
                        static_cast<u16>(k + dl));
  }
  return AfterEnvelope(EnvBack());
}

t_RtkState CtrlBack() { return v_TypeOfCommand != 0 ? ar_stk_SPVWait : v_stk_Started ? ar_stk_Idle : a_stk_Init; }

// The decision to the access process: allowed ({type, 0, 0, 0, data}) or the error record.
void SendCtrl(const t_stk_ControlErr* pp_Err, bool vp_Allowed) {
  if (vp_Allowed) {
    t_stk_ControlReq r{};
    r.v_Type = s_stk_SimControl.v_Type;
    std::memcpy(r.a_Data, pp_Err != nullptr ? pp_Err->a_Data : s_stk_SimControl.a_Data, sizeof r.a_Data);
    upv_SendSpv(PROCESS_STK, PROCESS_ACC, APPI_ACC_CTRL_BY_SIM_RSP, &r, sizeof r);
    return;
  }
  upv_SendSpv(PROCESS_STK, PROCESS_ACC, APPI_ACC_CTRL_BY_SIM_RJT, pp_Err, sizeof *pp_Err);
}
void SendCtrlErr(u8 vp_Cause) {
  t_stk_ControlErr e{};
  e.v_CauseSelect = STK_CAUSE_SELECT_SIM;
  e.v_Cause = vp_Cause;
  e.v_RestrictionType = s_stk_SimControl.v_Type;
  std::memcpy(e.a_Data, s_stk_SimControl.a_Data, sizeof e.a_Data);
  e.s_AlphaId.v_Alphabet = 255;
  SendCtrl(&e, false);
}

// APPI_ACC_CTRL_BY_SIM_IND: a call, string or short message the card controls (GSM 11.14 9).
t_RtkState SimControl(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_stk_ControlReq& r = s_stk_SimControl;
  std::memset(&r, 0, sizeof r);
  const u16 n = upv_BodyLen(m);
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  if (r.v_Type > STK_CTRL_SMS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x6C200300u);
    SendCtrlErr(STK_CAUSE_UNUSABLE);
    return nullptr;
  }
  const bool redial = (r.v_Cmd & 8) != 0;
  if (r.v_Type == STK_CTRL_CALL) {
    // With call control on redials in the profile the card decides each redial of the first
    // attempt again; without it a redial goes as the first attempt went.
    if (!ProfileBit(1, 7)) {
      if (redial) {
        SendCtrl(nullptr, true);
        return nullptr;
      }
    } else if (redial && v_stk_RedialKept) {
      std::memcpy(r.a_Data, s_stk_SimControlRedial.a_Data, sizeof r.a_Data);
    } else {
      s_stk_SimControlRedial = r;
      v_stk_RedialKept = true;
    }
  }
  // USSD as a USSD string object: the profile's octet 1 bit 6 and the card's service 76.
  const bool ussd = ProfileBit(1, 6) && upv1_GetActivation(76) == 2;
  bool ask = r.v_Type == STK_CTRL_SMS ? ProfileBit(2, 3) : ProfileBit(2, 1);
  if (r.v_Type == STK_CTRL_USSD && r.a_Data[0] == 1 && !ussd) ask = false;
  if (!ask) {
    SendCtrl(nullptr, true);
    return nullptr;
  }
  u8 loc[7];
  const bool cell = ProfileBit(2, 2);
  if (cell) LocationObject(loc);
  t_stk_Envelope e{};
  const u16 len = stk32_2FillSimControl(&r, cell ? loc : nullptr, ussd, v_stk_CrBit, e.a_Data + 1,
                                        static_cast<u16>(sizeof e.a_Data - 1));
  if (len == 0 || len > 255) {
    // Nothing the card could be asked about: the request does not go uncontrolled.
    SendCtrlErr(STK_CAUSE_UNUSABLE);
    return nullptr;
  }
  e.a_Data[0] = static_cast<u8>(len);
  e.v_Group = 2;
  v_stk_CtrlBack = CtrlBack();
  return SendEnvelope(e);
}

// The card's decision (or its error) on the control envelope.
t_RtkState ControlAnswer(const t_MsgHeader* pp_Msg, bool vp_Ok) {
  const u8* b = upv_Body(pp_Msg);
  const u16 n = upv_BodyLen(pp_Msg);
  const t_RtkState back = v_stk_CtrlBack != nullptr ? v_stk_CtrlBack : CtrlBack();
  if (!vp_Ok) {
    // Status words that say nothing about the request let it go as it is; any other refuses it.
    const u8 sw1 = n >= 3 ? b[2] : 0;
    if (sw1 == 0x6F || sw1 == 0x92 || sw1 == 0x9F || sw1 == 0x67 || sw1 == 0x6B || sw1 == 0x6E) {
      SendCtrl(nullptr, true);
    } else {
      const u8 cause = n >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(pp_Msg)) : 0;
      SendCtrlErr(cause);
    }
    return back;
  }
  u8 sw1 = 0x90;
  const u8* data = nullptr;
  u16 dl = 0;
  stk30_20EnvelopeAnswer(b, n, &sw1, &data, &dl);
  t_stk_ControlErr e;
  bool changed = false;
  const u8 result = stk30_6SimControlReaction(data, dl, &s_stk_SimControl, &e, &changed);
  // The card's alpha identifier is the user's information where the requester goes on as the
  // card said: an allowed request, a short message sent to the card's addresses.
  const bool shown = result == 0 || (result == 2 && e.v_RestrictionType == STK_CTRL_SMS);
  if (shown) ShowControlAlpha(e);
  // The toolkit's own call turned into an SS or USSD request: kept for the new attempt.
  if (v_TypeOfCommand == STK_CMD_SETUP_CALL && result == 2 && changed &&
      (e.v_RestrictionType == STK_CTRL_SS || e.v_RestrictionType == STK_CTRL_USSD)) {
    s_stk_CtrlChange = e;
    v_stk_CtrlChangeKept = true;
    v_stk_CtrlAnswerLen = static_cast<u8>(dl < sizeof a_stk_CtrlAnswer ? dl : sizeof a_stk_CtrlAnswer);
    if (v_stk_CtrlAnswerLen != 0) std::memcpy(a_stk_CtrlAnswer, data, v_stk_CtrlAnswerLen);
  }
  SendCtrl(&e, result == 0);
  return back;
}

// A SIM timer ran out: the timer expiration envelope (0xD7) with the time elapsed, when the
// profile offers it (octet 1 bit 5); it waits behind queued envelopes.
t_RtkState TimerExpiration(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_TIMER) return nullptr;
  const t_OperationType op = static_cast<t_OperationType>(o->u_ReceivedObj.v_TimerID & 0xFFFF);
  const u8 id = static_cast<u8>((op - STK_TIMER_FIRST) / 8 + 1);
  if (id < 1 || id > 8) return nullptr;
  auto& t = a_stk_ListTimerId[id - 1];
  if (!t.v_Running || !ProfileBit(1, 5)) return nullptr;
  t.v_Running = false;
  v_stk_TimerIdOfEnvSent = id;
  u8 value[3];
  TicksToValue(static_cast<u64>(t.v_StartTime) - TimeNow(), value);
  t_stk_EnvBuilder env;
  env.Devices(DEV_TERMINAL, DEV_SIM);
  env.s_Objects.Tlv(0x24, &id, 1);
  env.s_Objects.Tlv(0x25, value, 3);
  t_stk_Envelope e{};
  env.Close(0xD7, 0, &e);
  e.v_TimerId = id;
  e.v_StartTime = t.v_StartTime;
  if (v_stk_NbEnvelopesToSend != 0 || v_stk_EnvAtSim) {
    QueueEnvelope(e);
    return nullptr;
  }
  v_stk_CtrlBack = CtrlBack();
  return SendEnvelope(e);
}

t_RtkState CardAvailableInd(t_RtkObject*) {
  if (v_stk_EnvAtSim) return nullptr;  // the queue goes on behind the envelope at the card
  if (v_stk_NbEnvelopesToSend == 0) {
    const u8 zero = 0;
    SendSap(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ, &zero, 1);
    return ar_stk_SIMWait;
  }
  return SendEnvelope(PopEnvelope());
}
t_RtkState CardAvailableCnf(t_RtkObject*) {
  return v_stk_NbEnvelopesToSend == 0 && !v_stk_EnvAtSim ? EnvBack() : nullptr;
}

// An event the user interface reports: the one-shot user-activity envelope (event 4), when the
// SIM asked for it.
// An event download envelope (GSM 11.14 11): the event, then the devices and the objects; it
// waits behind queued envelopes.
t_RtkState SendEvent(u8 vp_Event, u8 vp_Source, const t_stk_Buffer* pp_Objects) {
  t_stk_EnvBuilder env;
  env.s_Objects.Tlv(0x19, &vp_Event, 1);
  env.Devices(vp_Source, DEV_SIM);
  if (pp_Objects != nullptr)
    for (u16 i = 1; i < pp_Objects->v_Len; ++i) env.s_Objects.Put(pp_Objects->a_Data[i]);
  t_stk_Envelope e{};
  env.Close(0xD6, 0, &e);
  // Behind the envelopes queued, the one at the card, or a terminal response the card has.
  t_RtkState now = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_STK, &now);
  if (v_stk_NbEnvelopesToSend != 0 || v_stk_EnvAtSim || now == ar_stk_SIMWait) {
    QueueEnvelope(e);
    return nullptr;
  }
  return SendEnvelope(e);
}

// User activity (4) and idle screen available (5): once per registration.
t_RtkState UserActivity(t_RtkObject* o) {
  const bool idle = Msg(o)->v_OperationType == APPI_STK_IDLE_SCREEN_AVAILABLE_IND;
  const u8 ev = idle ? 5 : 4;
  if (!a_stk2_ListOfEvents[ev]) return nullptr;
  a_stk2_ListOfEvents[ev] = false;
  return SendEvent(ev, idle ? 0x02 : DEV_TERMINAL, nullptr);
}

// Browser termination (8): the browser's cause (0 by the user, 1 an error), when the SIM asked.
t_RtkState BrowserTermination(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (!a_stk2_ListOfEvents[8]) return nullptr;
  const u8 cause = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0;
  t_stk_Buffer x;
  x.Tlv(0x34, &cause, 1);
  return SendEvent(8, DEV_TERMINAL, &x);
}

// The first language of a language record {count, languages...} (read within its length);
// 255 when it names none.
u8 FirstLanguage(const t_MsgHeader* pp_Msg) {
  const u8* b = upv_Body(pp_Msg);
  return upv_BodyLen(pp_Msg) >= 2 && b[0] >= 1 ? b[1] : 255;
}
// The language selection event (7): the language's two letters (ISO 639), terminal -> SIM.
t_RtkState LanguageEvent(u8 vp_Language) {
  u16 code = 0xFFFF;
  upv0_91DecodLanguage(&code, &vp_Language, UPV_LANG_NUMBER_TO_CODE);
  if (code == 0xFFFF) return nullptr;
  const u8 letters[2] = {static_cast<u8>(code >> 8), static_cast<u8>(code)};
  t_stk_Buffer x;
  x.Tlv(0x2D, letters, 2);
  return SendEvent(7, DEV_TERMINAL, &x);
}
// APPI_PAP_READ_LANGUAGE_CNF outside PROVIDE LOCAL INFORMATION: the language in use for the
// event; the supervisor's later reports of it are followed from now on.
t_RtkState LanguageCnf(t_RtkObject* o) {
  if (!a_stk2_ListOfEvents[7]) return nullptr;
  v_stk_UserLanguage = FirstLanguage(Msg(o));
  rap1_3RegisterForMsg(PROCESS_STK, APPI_PAP_READ_LANGUAGE_IND, nullptr, 0, RAP_MODE_REGISTER);
  rap1_3RegisterForMsg(PROCESS_STK, APPI_PAP_SAVE_LANGUAGE_IND, nullptr, 0, RAP_MODE_REGISTER);
  return nullptr;
}
// APPI_PAP_READ_LANGUAGE_IND / _SAVE_LANGUAGE_IND: another language in use is the event.
t_RtkState LanguageInd(t_RtkObject* o) {
  const u8 l = FirstLanguage(Msg(o));
  if (!a_stk2_ListOfEvents[7] || l == 255 || l == v_stk_UserLanguage) return nullptr;
  v_stk_UserLanguage = l;
  return LanguageEvent(l);
}

// The call supervisor's notifications: MT call (0), call connected (1), call disconnected (2).
t_RtkState CallEvent(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (n < 1) return nullptr;
  const u8 ti = b[0] & 0x0F;
  const bool mt = ti >= 8 && ti <= 14;  // the network's transaction: an incoming call
  t_stk_Buffer x;
  if (m->v_OperationType == APPI_CALL_MT_SETUP_NOTIFICATION_IND) {
    if (!a_stk2_ListOfEvents[0]) return nullptr;
    const u8 t = static_cast<u8>((ti << 4) ^ 0x80);
    x.Tlv(0x1C, &t, 1);
    t_spc_AppiMtSetupNotificationInd note{};
    std::memcpy(&note, b, n < sizeof note ? n : sizeof note);
    note.s_CallingNumber.s_PhoneNumber.a_PhoneNumber[UPV_PHONE_NUMBER_SIZE - 1] = 0;
    u8 bcd[1 + 13];
    const u8 k = upv3_21PhoneNumToBcd(&note.s_CallingNumber.s_PhoneNumber, bcd, sizeof bcd);
    if (k >= 2 && note.s_CallingNumber.s_PhoneNumber.a_PhoneNumber[0] != 0)
      x.Tlv(0x06, bcd + 1, static_cast<u8>(k - 1));
    return SendEvent(0, DEV_NETWORK, &x);
  }
  if (m->v_OperationType == APPI_CALL_CONNECT_NOTIFICATION_IND) {
    if (!a_stk2_ListOfEvents[1]) return nullptr;
    const u8 t = static_cast<u8>(mt ? ti << 4 : (ti << 4) ^ 0x80);
    x.Tlv(0x1C, &t, 1);
    return SendEvent(1, mt ? DEV_TERMINAL : DEV_NETWORK, &x);
  }
  if (!a_stk2_ListOfEvents[2]) return nullptr;
  t_spc_AppiDisconnectNotificationInd d{};
  std::memcpy(&d, b, n < sizeof d ? n : sizeof d);
  u8 t = static_cast<u8>(ti << 4);
  if (d.v_CauseSelect != 65) {
    const u8 src = d.v_DisconnectionSource & 1;
    t = static_cast<u8>((t & 0x7F) | ((mt ? src ^ 1 : src) << 7));
  }
  x.Tlv(0x1C, &t, 1);
  return SendEvent(2, d.v_CauseSelect == 67 ? DEV_NETWORK : DEV_TERMINAL, &x);
}

// The wait of a command ended unanswered: terminal currently unable (0x20) for the user interface
// or a supervisor of the handset, network currently unable (0x21) for a request to the network;
// a SET UP CALL between its redials waits on.
t_RtkState GuardExpiry(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_TIMER || v_TypeOfCommand == 0) return nullptr;
  if (v_TypeOfCommand == STK_CMD_SETUP_CALL && RtkTimerExtractValue(RedialTimer()) != 0) {
    RtkStartTimer(GuardTimer(), k_StkTask, k_GuardTicks, RTK_TIMER_ONE_SHOT, 0);
    return nullptr;
  }
  t_RtkState now = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_STK, &now);
  const u8 t = v_TypeOfCommand;
  const bool network = t == STK_CMD_SETUP_CALL || t == STK_CMD_SEND_SS || t == STK_CMD_SEND_USSD ||
                       t == STK_CMD_SEND_SMS || t == STK_CMD_SEND_DTMF;
  if (v_stk_OngoingDtmf) DtmfRegistrations(RAP_MODE_UNREGISTER);
  v_stk_LocalInfoAsked = false;
  if (v_stk_OngoingRefresh) v_mma_ChkStkRefreshStart = 0;
  v_stk_OngoingRefresh = false;
  v_stk_ControlBySimModified = false;
  RtkStopTimer(RedialTimer());
  return Refuse(now == ar_stk_SPVWait && network ? 0x21 : STK_RES_UNABLE, 0);
}

// APPI_STK_SETUP_CALL_TERMINATED_REQ: the user interface is done with the toolkit's call; the
// first attempt kept for the card's control of its redials goes.
t_RtkState SetUpCallTerminatedReq(t_RtkObject*) {
  v_stk_RedialKept = false;
  return nullptr;
}

t_RtkState Default(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x6CFF0000u + Msg(o)->v_OperationType);
  return nullptr;
}

const t_OperationType ar_stk_Saved[] = {MOBI_SAP_SIM_TOOLKIT_IND,
                                        APPI_STK_MENU_SELECTION_REQ,
                                        APPI_SMS_PP_DATA_DOWNLOAD_IND,
                                        APPI_CB_DOWNLOAD_IND,
                                        APPI_STK_USER_ACTIVITY_IND,
                                        APPI_STK_IDLE_SCREEN_AVAILABLE_IND,
                                        APPI_STK_WAP_BROWSER_DEACTIVATED_IND,
                                        APPI_CALL_MT_SETUP_NOTIFICATION_IND,
                                        APPI_CALL_CONNECT_NOTIFICATION_IND,
                                        APPI_CALL_DISCONNECT_NOTIFICATION_IND,
                                        SPV_DIR_START_INIT_EXT3_REQ,
                                        MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND,
                                        APPI_ACC_CTRL_BY_SIM_IND,
                                        0x3616,
                                        0x361E,
                                        0x3626,
                                        0x362E,
                                        0x3636,
                                        0x363E,
                                        0x3646,
                                        0x364E,
                                        RTK_SAVE_LIST_END};

}  // namespace

#define STK_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define STK_STAY(op, handler) RTK_ROW(op, handler, nullptr)
// The call supervisor's notifications for the events.
#define STK_CALL_EVENT_ROWS                                                                                        \
  STK_ROW(APPI_CALL_MT_SETUP_NOTIFICATION_IND, CallEvent), STK_ROW(APPI_CALL_CONNECT_NOTIFICATION_IND, CallEvent), \
      STK_ROW(APPI_CALL_DISCONNECT_NOTIFICATION_IND, CallEvent)
// The phone-parameters supervisor's language: the language in use and its changes.
#define STK_LANGUAGE_ROWS                                                                              \
  STK_STAY(APPI_PAP_READ_LANGUAGE_CNF, LanguageCnf), STK_ROW(APPI_PAP_READ_LANGUAGE_IND, LanguageInd), \
      STK_ROW(APPI_PAP_SAVE_LANGUAGE_IND, LanguageInd)
// The SS supervisor's answers (confirmation or error) to the six SS requests.
#define STK_SS_ANSWER_ROWS(row, answer, handler)                                                      \
  row(APPI_SS_REGISTRATION_REQ + answer, handler), row(APPI_SS_ERASURE_REQ + answer, handler),        \
      row(APPI_SS_ACTIVATION_REQ + answer, handler), row(APPI_SS_DEACTIVATION_REQ + answer, handler), \
      row(APPI_SS_INTERROGATION_REQ + answer, handler), row(APPI_SS_REGISTER_PASSWORD_REQ + answer, handler)
// The eight SIM timers' expiries.
#define STK_TIMER_ROWS                                                                                      \
  STK_ROW(0x3616, TimerExpiration), STK_ROW(0x361E, TimerExpiration), STK_ROW(0x3626, TimerExpiration),     \
      STK_ROW(0x362E, TimerExpiration), STK_ROW(0x3636, TimerExpiration), STK_ROW(0x363E, TimerExpiration), \
      STK_ROW(0x3646, TimerExpiration), STK_ROW(0x364E, TimerExpiration)

extern const t_OperationDescriptor ar_stk_Common[] = {
    STK_ROW(SPV_NEW_STATUS_IND, SwitchOff),
    STK_STAY(STK_GUARD_TIMER, nullptr),
    STK_STAY(APPI_STK_SETUP_CALL_TERMINATED_REQ, SetUpCallTerminatedReq),
    STK_ROW(APPI_NET_LOCAL_INFO_IND, LocalInfoInd),
    // The router's call indications that do not concern a command in progress.
    STK_STAY(APPI_CALL_DISCONNECT_IND, nullptr),
    STK_STAY(APPI_CALL_MO_CONNECT_IND, nullptr),
    STK_STAY(APPI_CALL_ASYNC_DISCONNECT_IND, nullptr),
    // The answers to the holds, releases and retrievals made for a toolkit call.
    STK_STAY(APPI_CALL_HOLD_CNF, nullptr),
    STK_STAY(APPI_CALL_HOLD_ERR, nullptr),
    STK_STAY(APPI_CALL_MPTY_CNF, nullptr),
    STK_STAY(APPI_CALL_MPTY_ERR, nullptr),
    STK_STAY(APPI_CALL_DISCONNECT_CNF, nullptr),
    STK_STAY(APPI_CALL_DISCONNECT_ERR, nullptr),
    STK_STAY(APPI_CALL_RETRIEVE_CNF, nullptr),
    STK_STAY(APPI_CALL_RETRIEVE_ERR, nullptr),
    // The card's acknowledgement of a request made while a command went on.
    STK_STAY(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF, nullptr),
    RTK_SAVE_ROW(ar_stk_Saved),
    RTK_DEFAULT_ROW(Default, nullptr),
};
extern const t_OperationDescriptor a_stk_Init[] = {
    STK_ROW(SPV_DIR_START_INIT_EXT3_REQ, StartInitReq),
    STK_ROW(APPI_ACC_CTRL_BY_SIM_IND, SimControl),
    RTK_CONTINUE_ROW(ar_stk_Common),
};
extern const t_OperationDescriptor ar_stk_Idle[] = {
    STK_TIMER_ROWS,
    STK_ROW(MOBI_SAP_SIM_TOOLKIT_IND, SimToolkitInd),
    STK_ROW(APPI_STK_MENU_SELECTION_REQ, MenuSelectionReq),
    STK_ROW(APPI_SMS_PP_DATA_DOWNLOAD_IND, SmsPpDownload),
    STK_ROW(APPI_CB_DOWNLOAD_IND, CbDownload),
    STK_ROW(APPI_STK_USER_ACTIVITY_IND, UserActivity),
    STK_ROW(APPI_STK_IDLE_SCREEN_AVAILABLE_IND, UserActivity),
    STK_ROW(APPI_STK_WAP_BROWSER_DEACTIVATED_IND, BrowserTermination),
    STK_LANGUAGE_ROWS,
    STK_CALL_EVENT_ROWS,
    STK_ROW(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND, CardAvailableInd),
    STK_STAY(SPV_DIR_START_INIT_EXT3_REQ, StartInitReq),
    STK_ROW(APPI_ACC_CTRL_BY_SIM_IND, SimControl),
    RTK_CONTINUE_ROW(ar_stk_Common),
};
extern const t_OperationDescriptor ar_stk_MMIWait[] = {
    // The access process runs the start-up again during a REFRESH: the state is kept.
    STK_STAY(SPV_DIR_START_INIT_EXT3_REQ, StartInitReq),
    STK_ROW(APPI_STK_USER_ACTIVITY_IND, UserActivity),
    STK_ROW(APPI_STK_IDLE_SCREEN_AVAILABLE_IND, UserActivity),
    STK_ROW(APPI_STK_WAP_BROWSER_DEACTIVATED_IND, BrowserTermination),
    STK_CALL_EVENT_ROWS,
    STK_LANGUAGE_ROWS,
    STK_TIMER_ROWS,
    STK_ROW(APPI_STK_DISPLAY_TEXT_RSP, CommandRsp),
    STK_ROW(APPI_STK_SETUP_MENU_RSP, CommandRsp),
    STK_ROW(APPI_STK_REMOVE_MENU_RSP, CommandRsp),
    STK_ROW(APPI_STK_PLAY_TONE_RSP, CommandRsp),
    STK_ROW(APPI_STK_LAUNCH_BROWSER_RSP, CommandRsp),
    STK_ROW(APPI_STK_SELECT_ITEM_RSP, SelectItemRsp),
    STK_ROW(APPI_STK_GET_INKEY_RSP, GetInkeyRsp),
    STK_ROW(APPI_STK_GET_INPUT_RSP, GetInputRsp),
    STK_ROW(APPI_STK_COMMAND_RJT, CommandRjt),
    STK_ROW(APPI_STK_NOTIFICATION_RSP, NotificationRsp),
    STK_ROW(APPI_STK_SETUP_CALL_RSP, SetupCallRsp),
    STK_ROW(APPI_STK_REPORT_RSP, ReportRsp),
    STK_ROW(STK_GUARD_TIMER, GuardExpiry),
    RTK_CONTINUE_ROW(ar_stk_Common),
};
extern const t_OperationDescriptor ar_stk_SIMWait[] = {
    STK_ROW(MOBI_SAP_TERMINAL_RESPONSE_CNF, TerminalResponseCnf),
    STK_ROW(MOBI_SAP_TERMINAL_RESPONSE_ERR, TerminalResponseErr),
    STK_ROW(MOBI_SAP_ENVELOPE_CNF, EnvelopeAnswer),
    STK_ROW(MOBI_SAP_ENVELOPE_ERR, EnvelopeAnswer),
    STK_ROW(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_CNF, CardAvailableCnf),
    STK_ROW(MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND, CardAvailableInd),
    STK_STAY(APPI_PAP_READ_LANGUAGE_CNF, LanguageCnf),
    STK_STAY(SPV_DIR_START_INIT_EXT3_REQ, StartInitReq),
    STK_ROW(SPV_NEW_STATUS_IND, SwitchOff),
    STK_ROW(APPI_NET_LOCAL_INFO_IND, LocalInfoInd),
    STK_STAY(APPI_STK_SETUP_CALL_TERMINATED_REQ, SetUpCallTerminatedReq),
    // Everything else waits for the card's answer: the answers of the user interface and of the
    // supervisors to a command that goes on behind an envelope are served once it is back.
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Default, nullptr),
};
extern const t_OperationDescriptor ar_stk_SPVWait[] = {
    STK_STAY(SPV_DIR_START_INIT_EXT3_REQ, StartInitReq),
    STK_ROW(APPI_STK_USER_ACTIVITY_IND, UserActivity),
    STK_ROW(APPI_STK_IDLE_SCREEN_AVAILABLE_IND, UserActivity),
    STK_ROW(APPI_STK_WAP_BROWSER_DEACTIVATED_IND, BrowserTermination),
    STK_ROW(APPI_CALL_MO_SETUP_CNF, CallAnswer),
    STK_ROW(APPI_CALL_MO_SETUP_ERR, CallAnswer),
    STK_ROW(APPI_CALL_MO_CONNECT_IND, CallAnswer),
    STK_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, CallAnswer),
    STK_ROW(APPI_CALL_DTMF_SEND_FINISH_IND, DtmfFinished),
    STK_ROW(APPI_CALL_HOLD_IND, DtmfFinished),
    STK_ROW(APPI_CALL_HOLD_CNF, PrepareAnswer),
    STK_ROW(APPI_CALL_HOLD_ERR, PrepareAnswer),
    STK_ROW(APPI_CALL_MPTY_CNF, PrepareAnswer),
    STK_ROW(APPI_CALL_MPTY_ERR, PrepareAnswer),
    STK_ROW(APPI_CALL_DISCONNECT_CNF, PrepareAnswer),
    STK_ROW(APPI_CALL_DISCONNECT_ERR, PrepareAnswer),
    STK_ROW(APPI_STK_ALL_DISCONNECTED_REQ, AllDisconnectedReq),
    STK_ROW(STK_REDIAL_TIMER, RedialExpiry),
    STK_CALL_EVENT_ROWS,
    STK_TIMER_ROWS,
    STK_ROW(APPI_ACC_REFRESH_CNF, RefreshCnf),
    STK_ROW(APPI_ACC_REFRESH_ERR, RefreshErr),
    STK_ROW(APPI_ACC_RESET_CNF, ResetCnf),
    STK_ROW(APPI_ACC_RESET_ERR, RefreshErr),
    STK_ROW(APPI_ACC_CTRL_BY_SIM_IND, SimControl),
    // The SS supervisor: its confirmation is followed by the SS answer for the toolkit.
    STK_SS_ANSWER_ROWS(STK_STAY, APPI_SS_CNF, nullptr),
    STK_ROW(APPI_SS_ASN1_NOTIFY_IND, SsResult),
    STK_ROW(APPI_SS_UNSTRUCTURED_SEND_CNF, UssdResult),
    STK_SS_ANSWER_ROWS(STK_ROW, APPI_SS_ERR, SsError),
    STK_ROW(APPI_SS_UNSTRUCTURED_SEND_ERR, SsError),
    STK_ROW(APPI_SMS_SEND_MSG_PDU_CNF, SmsSent),
    STK_ROW(APPI_SMS_SEND_MSG_PDU_ERR, SmsSent),
    STK_ROW(APPI_STK_COMMAND_RJT, CommandRjt),
    STK_ROW(APPI_PAP_NET_MEASURE_INF_CNF, LocalInfoCnf),
    STK_ROW(APPI_PAP_TIMING_ADVANCE_CNF, LocalInfoCnf),
    STK_ROW(APPI_PAP_READ_LANGUAGE_CNF, LocalInfoCnf),
    STK_ROW(MOBI_CLK_TIME_DATE_CNF, LocalInfoCnf),
    STK_ROW(APPI_PAP_READ_LANGUAGE_IND, LanguageInd),
    STK_ROW(APPI_PAP_SAVE_LANGUAGE_IND, LanguageInd),
    STK_ROW(STK_GUARD_TIMER, GuardExpiry),
    RTK_CONTINUE_ROW(ar_stk_Common),
};

// Confirmation: {index, SW1, length (two octets), data}.
void stk30_20EnvelopeAnswer(const u8* pp_Body, u16 vp_Len, u8* pp_Sw1, const u8** pp_Data, u16* pp_DataLen) {
  *pp_Sw1 = vp_Len >= 2 ? pp_Body[1] : 0x90;
  *pp_Data = nullptr;
  *pp_DataLen = 0;
  if (vp_Len < 4) return;
  u16 dl = static_cast<u16>(pp_Body[2] << 8 | pp_Body[3]);
  if (dl > vp_Len - 4) dl = static_cast<u16>(vp_Len - 4);
  if (dl > 255) dl = 255;
  *pp_Data = pp_Body + 4;
  *pp_DataLen = dl;
}

void stk0_0InitProcess() {
  ChooseProfile();
  v_stk_OngoingDtmf = false;
  ReleaseItems();
  v_TypeOfCommand = 0;
  p_stk_EnvelopesToSend = nullptr;  // a new process: nothing of a former one is kept
  v_stk_NbEnvelopesToSend = 0;
  v_stk_EnvAtSim = false;
  v_stk_OngoingRefresh = false;
  std::memset(a_stk2_ListOfEvents, 0, sizeof a_stk2_ListOfEvents);
  std::memset(a_stk_ListTimerId, 0, sizeof a_stk_ListTimerId);
  v_stk_TimeCountState = false;
  v_stk_TimerIdOfEnvSent = 0;
  v_stk_CtrlBack = nullptr;
  v_stk_RedialKept = false;
  v_stk_Started = false;
  v_stk_flag_NullAlphaId = false;
  v_stk_ProactivePolling = false;
  v_stk_LocalInfoAsked = false;
  v_stk_CmdModif = v_stk_CtrlChangeKept = false;
  v_stk_UserLanguage = k_LanguageUnknown;
  s_stk_LocalInformation = {};
  upv0_4CreateInstance(PROCESS_STK);
}
