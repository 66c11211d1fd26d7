// Editor process (process 55): key routing from the key handler to the look,
// the four editor slots and their requests, keypad configurations, the
// multi-tap time-out and the forwarding of every other message to the look.
//
// Every request names its slot from outside the process: a slot out of range
// or free is answered with nothing (or the family's error) and a non-blocking
// report, never a restart. Editor texts are traced by their length only.
#include <cstring>

#include "din3def.h"
#include "edp1look.h"
#include "edp_priv.h"
#include "edpt9.h"
#include "edpt9h.h"
#include "hkbd.h"
#include "mg4.h"
#include "rap.h"
#include "rtkconf.h"
#include "upv0fct.h"
#include "upv2tra.h"

t_edp_InstanceUserData* gp_edp_Data = nullptr;

namespace {

t_edp_EditorDef* ptr_CurrentEditor = nullptr;  // the slot opened last; null after any editor stops
u8 v_edp_PrcDest = PROCESS_MMI;                // where the last answer went
s8 v_edp_PreviousEditorInd = -1;               // the current slot before the last change of it

constexpr u16 k_TextField = 492;  // the text of the echo and the confirmations
constexpr u16 k_EchoBody = 522 - UPV_APPI_HEADER_SIZE, k_InitCnfBody = 518 - UPV_APPI_HEADER_SIZE,
              k_StateCnfBody = 520 - UPV_APPI_HEADER_SIZE;
constexpr u8 k_CursorBar = 1;  // EDP_CURSORSTYLE_BAR
constexpr u8 k_FromTestTool = PROCESS_MAT;
constexpr u8 k_ToneRejected = 86;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
bool IsMsg(const t_RtkObject* o) { return o->v_TypeOfObj == RTK_OBJ_MESSAGE; }
// The body octet i of the received message, 0 beyond it.
u8 At(const t_RtkObject* o, u16 i) {
  const t_MsgHeader* m = Msg(o);
  return i < upv_BodyLen(m) ? upv_Body(m)[i] : 0;
}
u16 At16(const t_RtkObject* o, u16 i) {
  u16 v = 0;
  u8 b[2] = {At(o, i), At(o, static_cast<u16>(i + 1))};
  std::memcpy(&v, b, sizeof v);
  return v;
}

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// The sending rule: the answer goes to the transmitter with its instance, except that what
// the key handler's messages cause goes to the look.
void Answer(const t_RtkObject* o, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  u8 to = PROCESS_MMI, inst = 0;
  if (o != nullptr && IsMsg(o)) {
    const t_ProcessIdentity tx = Msg(o)->s_Transmitter;
    if (Rtk_IdentityProcess(tx) != PROCESS_HKBD) {
      to = Rtk_IdentityProcess(tx);
      inst = Rtk_IdentityInstance(tx);
    }
  }
  v_edp_PrcDest = to;
  rap1_10SendAppiBody(PROCESS_EDP, to, inst, vp_Op, pp_Body, vp_Len);
}
void ToLook(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  v_edp_PrcDest = PROCESS_MMI;
  rap1_10SendAppiBody(PROCESS_EDP, PROCESS_MMI, 0, vp_Op, pp_Body, vp_Len);
}

t_edp_InstanceUserData& Data() { return *gp_edp_Data; }
t_edp_EditorDef* Slot(s8 vp_Index) {
  return vp_Index >= 0 && vp_Index < EDP_NB_EDITORS ? &Data().s_edp_Editor[vp_Index] : nullptr;
}
t_edp_EditorDef* Current() { return Slot(Data().v_CurrentEditorInd); }
bool Used(const t_edp_EditorDef* e) { return e != nullptr && e->v_EditorType < EDP_NOT_EDIT; }
// The slot named by a request, null (and a report) when it is out of range or free.
t_edp_EditorDef* NamedSlot(u8 vp_Id, u32 vp_Error) {
  t_edp_EditorDef* e = vp_Id < EDP_NB_EDITORS ? Slot(static_cast<s8>(vp_Id)) : nullptr;
  if (!Used(e)) {
    Report(vp_Error | vp_Id);
    return nullptr;
  }
  return e;
}
void MakeCurrent(s8 vp_Index) {
  if (Data().v_CurrentEditorInd != vp_Index) v_edp_PreviousEditorInd = Data().v_CurrentEditorInd;
  Data().v_CurrentEditorInd = vp_Index;
}
s8 HighestUsed() {
  for (s8 i = EDP_NB_EDITORS - 1; i >= 0; --i)
    if (Used(Slot(i))) return i;
  return -1;
}
const t_edp_AllowedKeys& Row(const t_edp_EditorDef* e) { return ar_edp_EditorSpecif[e->v_EditorType]; }
bool IsT9(u8 vp_Type) { return vp_Type >= EDP_T9_MODE_START && vp_Type <= EDP_T9_MODE_END; }
bool IsPhone(u8 vp_Type) {
  return (vp_Type >= EDP_DIAL_PREP_EDIT && vp_Type <= EDP_SCRATCH_PAD_EDIT) || vp_Type == EDP_DIAL_STK_EDIT;
}
bool IsMultiTap(u8 vp_Type) { return vp_Type == EDP_ALPHANUMERIC_EDIT || vp_Type == EDP_APN_EDIT; }
u16 TextLength(const t_edp_EditorDef* e) {
  return e->p_EditResult == nullptr ? 0 : static_cast<u16>(strnlen(e->p_EditResult, e->v_TextSize));
}
// The text the requester sees: the phone editors' echo text when their engine keeps one.
const char* EchoText(const t_edp_EditorDef* e) {
  return IsPhone(e->v_EditorType) && e->p_EchoStr != nullptr ? e->p_EchoStr : e->p_EditResult;
}
void CopyText(u8* pp_Out, const t_edp_EditorDef* e) {
  const char* t = EchoText(e);
  if (t == nullptr) return;
  const std::size_t n = strnlen(t, e->v_TextSize);
  std::memcpy(pp_Out, t, n < k_TextField - 1u ? n : k_TextField - 1u);
}
void Put16(u8* pp_Out, u16 vp_Value) { std::memcpy(pp_Out, &vp_Value, sizeof vp_Value); }
// s_edp_State: mode, shift, predictive state, characters left (predictive text). The look shows the
// mode and shift in its band and keeps the symbol choice only while the mode is the symbols.
void PutState(u8* pp_Out, const t_edp_EditorDef* e) {
  t_edp_State st{};
  edp4_GetT9State(e, &st);  // mode and shift 0 outside the predictive-text editors
  pp_Out[0] = st.v_Mode;
  pp_Out[1] = st.v_Shift;
  Put16(pp_Out + 2, e->t9State);
  Put16(pp_Out + 4, static_cast<u16>(e->nbRemain));
}
u8 Status(const t_edp_EditorDef* e) {
  if (e->v_EditorType == EDP_FREQ_EDIT && e->v_MaxLength >= 3) {
    if (e->v_CursorPosition == 0) return EDP_EMPTY;
    if (e->v_CursorPosition < e->v_MaxLength - 3) return EDP_NORMAL;
    if (e->v_CursorPosition == e->v_MaxLength - 3) return EDP_FULL;
  }
  return edp1_102SearchStatus(e);
}
void TraceText(const char* pp_What, const t_edp_EditorDef* e) {
  upv2_1SpvTrace2(PROCESS_EDP, "EDP - %s editor %d type %u length %u", pp_What, Data().v_CurrentEditorInd,
                  e->v_EditorType, TextLength(e));
}

// The editor part of the confirmations: cursor, cursor type, word length, input length,
// status, slot (u8 each), then from vp_Tail the characters left, the state and the text.
void PutEditor(u8* b, t_edp_EditorDef* e, u8 vp_Slot, u16 vp_Tail) {
  b[0] = static_cast<u8>(e->v_CursorPosition);
  b[1] = k_CursorBar;
  b[2] = e->v_WordLength;
  const u16 len = IsT9(e->v_EditorType) ? e->v_LengthOfInputString : TextLength(e);
  if (!IsT9(e->v_EditorType)) e->v_LengthOfInputString = static_cast<u8>(len > 255 ? 255 : len);
  b[3] = static_cast<u8>(len > 255 ? 255 : len);
  b[4] = Status(e);
  b[5] = vp_Slot;
  Put16(b + vp_Tail, static_cast<u16>(e->nbRemain));
  PutState(b + vp_Tail + 2, e);
  CopyText(b + vp_Tail + 8, e);
}

// A message in the echo layout about the current slot, cursor 0xFFFF without the cursor.
void Indicate(const t_RtkObject* o, t_OperationType vp_Op, bool vp_WithCursor, bool vp_ToLook) {
  t_edp_EditorDef* e = Current();
  if (e == nullptr) return;
  u8 b[k_EchoBody] = {};
  // The restricted phone editors clear only beyond the length last reported.
  if (!IsT9(e->v_EditorType)) e->v_LengthOfInputString = static_cast<u8>(TextLength(e) > 255 ? 255 : TextLength(e));
  Put16(b + 0, vp_WithCursor ? e->v_CursorPosition : 0xFFFF);
  b[2] = k_CursorBar;
  b[3] = e->v_WordLength;
  b[4] = Status(e);
  b[5] = static_cast<u8>(Data().v_CurrentEditorInd);
  b[6] = e->v_TypeOfPress;
  Put16(b + 8, IsT9(e->v_EditorType) ? e->v_LengthOfInputString : TextLength(e));
  Put16(b + 10, static_cast<u16>(e->nbRemain));
  PutState(b + 12, e);
  CopyText(b + 18, e);
  TraceText("echo", e);
  if (vp_ToLook)
    ToLook(vp_Op, b, sizeof b);
  else
    Answer(o, vp_Op, b, sizeof b);
}
void Echo(const t_RtkObject* o) {
  const t_edp_EditorDef* e = Current();
  if (e != nullptr) Indicate(o, APPI_EDP_EDITOR_ECHO_IND, e->v_AlphaNumTimeout == 0, false);
}

// Star and hash reach the look as digits 11 and 12.
void Convert(u8& vp_Key, u8& vp_Digit) {
  if (vp_Key == KBD_STAR || vp_Key == KBD_HASH) {
    vp_Digit = vp_Key == KBD_STAR ? EDP_DIGIT_STAR : EDP_DIGIT_HASH;
    vp_Key = KBD_DIGIT;
  }
}
void ForwardKeyInfo(const t_RtkObject* o, u8 vp_Key, u8 vp_Press, u8 vp_Digit, u8 vp_Impact) {
  Convert(vp_Key, vp_Digit);
  const u8 b[4] = {vp_Key, vp_Press, vp_Digit, vp_Impact};
  Answer(o, APPI_EDP_KEY_INFO_IND, b, sizeof b);
}
// What an engine's operation did: an echo, or the key back to the look as refused.
void AfterOp(const t_RtkObject* o, u8 vp_Result, u8 vp_Key, u8 vp_Press, u8 vp_Digit) {
  if (vp_Result == EDP_OP_CHANGED)
    Echo(o);
  else if (vp_Result == EDP_OP_REFUSED)
    ForwardKeyInfo(o, vp_Key, vp_Press, vp_Digit, EDP_NOT_PROCESSED);
  else if (vp_Result == EDP_OP_NOT_EDITOR)
    ForwardKeyInfo(o, vp_Key, vp_Press, vp_Digit, EDP_NOT_EDITOR_KEY);
}

// ---- Keypad configurations -------------------------------------------------------------------
void SendKbdConfig(const t_edp_EditorDef* e) {
  if (e == nullptr || e->v_EditorType == EDP_SCRATCH_PAD_EDIT) return;
  const bool plain = e->v_LeftEvt == 0;
  const u8 body[8] = {HKBD_MODE_SHORT_LONG,
                      6,
                      plain ? static_cast<u8>(KBD_LEFT) : e->v_LeftEvt,
                      plain ? static_cast<u8>(KBD_RIGHT) : e->v_RightEvt,
                      KBD_DIGIT,
                      KBD_STAR,
                      KBD_HASH,
                      KBD_CLEAR};
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof body));
  std::memcpy(m + 1, body, sizeof body);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_EDP), Rtk_Identity(0, PROCESS_HKBD), MOBI_HKBD_CONFIG_REQ, m);
}

// ---- Slots -----------------------------------------------------------------------------------
void ReleaseBuffer(void** pp_Buffer, std::size_t vp_Size, bool vp_Secret) {
  if (*pp_Buffer == nullptr) return;
  if (vp_Secret) edp_Wipe(*pp_Buffer, vp_Size);
  RtkReleaseMemory(*pp_Buffer);
  *pp_Buffer = nullptr;
}
void ResetMultiTap(t_edp_EditorDef* e) {
  e->v_KeyLineInd = 0;
  e->v_CharInd = 0;
  e->v_AlphaNumTimeout = 0;
  RtkStopTimer(edp_AlphaNumTimer(nullptr));
}
void FreeBuffers(t_edp_EditorDef* e) {
  const bool secret = edp_IsPassword(e);
  ReleaseBuffer(reinterpret_cast<void**>(&e->p_EditResult), e->v_TextSize, secret);
  ReleaseBuffer(reinterpret_cast<void**>(&e->p_EchoStr), e->v_TextSize, secret);
  ReleaseBuffer(reinterpret_cast<void**>(&e->p_CnfChar), e->v_TextSize, secret);
  ReleaseBuffer(reinterpret_cast<void**>(&e->p_BackupStr), 2u * e->v_TextSize, secret);
}
void StopEditor(t_edp_EditorDef* e) {
  if (IsT9(e->v_EditorType)) T9Destroy(e);
  SendKbdConfig(e);
  ResetMultiTap(e);
  FreeBuffers(e);
  *e = t_edp_EditorDef{};
  e->v_EditorType = EDP_NOT_EDIT;
  MakeCurrent(HighestUsed());
  ptr_CurrentEditor = nullptr;
}

// ---- Keys ------------------------------------------------------------------------------------
t_RtkState KeyPressed(t_RtkObject* o) {
  u8 key = At(o, 0), digit = At(o, 1);
  t_edp_EditorDef* e = Current();
  if (e != nullptr && e->v_EditorState == EDP_EDITOR_ACTIF && key == KBD_CLEAR) {
    const t_edp_AllowedKeys& r = Row(e);
    if (r.p_PtrClearFunc != nullptr && (r.v_Flags & EDP_CLEAR_ACTION) == 0) {
      if (Status(e) != EDP_EMPTY)
        AfterOp(o, r.p_PtrClearFunc(o, e, EDP_CLEAR_ONE), key, EDP_SHORT_PRESS, digit);
      else
        ForwardKeyInfo(o, key, EDP_SHORT_PRESS, digit, EDP_NOT_PROCESSED);
    }
  }
  Convert(key, digit);
  const u8 b[2] = {key, digit};
  Answer(o, APPI_EDP_KEY_PRESSED_IND, b, sizeof b);
  return nullptr;
}

t_RtkState KeyReleased(t_RtkObject* o) {
  u8 key = At(o, 0), digit = At(o, 1);
  Convert(key, digit);
  const u8 b[2] = {key, digit};
  Answer(o, APPI_EDP_KEY_RELEASED_IND, b, sizeof b);
  return nullptr;
}

void KeyToEditor(t_RtkObject* o, t_edp_EditorDef* e, u8 key, u8 press, u8 digit) {
  const t_edp_AllowedKeys& r = Row(e);
  auto move = [&](t_edp_MoveFunc f) {
    if (f != nullptr) AfterOp(o, f(o, e, press), key, press, digit);
  };
  auto add = [&](u8 vp_Digit) {
    if (r.p_PtrAddDigitFunc != nullptr)
      AfterOp(o, r.p_PtrAddDigitFunc(o, e, vp_Digit, press), key, press, digit);
    else
      ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
  };
  if (e->v_LeftEvt != 0 && key == e->v_LeftEvt) return move(r.p_PtrMoveLeft);
  if (e->v_RightEvt != 0 && key == e->v_RightEvt) return move(r.p_PtrMoveRight);
  if (e->v_UpperCaseEvt != 0 && key == e->v_UpperCaseEvt)
    return AfterOp(o, edp1_111ChangeUpperLowercase(o, e, 0x00), key, press, digit);
  if (e->v_LowerCaseEvt != 0 && key == e->v_LowerCaseEvt)
    return AfterOp(o, edp1_111ChangeUpperLowercase(o, e, 0x80), key, press, digit);
  switch (key) {
    case KBD_CANCEL:
      if (r.p_PtrClearFunc == nullptr) return ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
      if (Status(e) == EDP_EMPTY) return ForwardKeyInfo(o, key, press, digit, EDP_NOT_PROCESSED);
      return AfterOp(o, r.p_PtrClearFunc(o, e, EDP_CLEAR_ALL), key, press, digit);
    case KBD_CLEAR:
      if (r.p_PtrClearFunc == nullptr) return ForwardKeyInfo(o, KBD_CANCEL, EDP_LONG_PRESS, 0, EDP_NOT_EDITOR_KEY);
      if ((r.v_Flags & EDP_CLEAR_ACTION) == 0) return;
      if (Status(e) == EDP_EMPTY) return ForwardKeyInfo(o, KBD_CANCEL, EDP_LONG_PRESS, 0, EDP_NOT_PROCESSED);
      if ((e->v_EditorType == EDP_DIAL_PREP_EDIT || e->v_EditorType == EDP_SCRATCH_PAD_EDIT) &&
          e->v_CursorPosition == 0)
        return ForwardKeyInfo(o, key, press, digit, EDP_NOT_PROCESSED);
      return AfterOp(o, r.p_PtrClearFunc(o, e, EDP_CLEAR_ONE), key, press, digit);
    case KBD_DIGIT:
      return add(digit);
    case KBD_LEFT:
      return move(r.p_PtrMoveLeft);
    case KBD_RIGHT:
      return move(r.p_PtrMoveRight);
    case KBD_STAR:
      if (r.v_Flags & EDP_STAR_ALLOWED) return add(EDP_DIGIT_STAR);
      return ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
    case KBD_HASH:
      if (r.v_Flags & EDP_HASH_ALLOWED) return add(EDP_DIGIT_HASH);
      return ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
    default:
      return ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
  }
}

// The look's phone-book search by initials keeps its two boxes: with two initials typed the
// cursor does not move back into the first box (LEFT, or RIGHT when the look writes right to
// left), and while the search by initials is on a long STAR does not change the input mode.
bool InitialsGuard(u8 vp_Key, u8 vp_Press) {
  const bool back = vp_Key == KBD_LEFT || (vp_Key == KBD_RIGHT && edp_LookRightToLeft());
  if (back && edp_LookSearchByInitials(2)) return true;
  return vp_Key == KBD_STAR && vp_Press == EDP_LONG_PRESS && edp_LookSearchByInitials(3);
}

t_RtkState KeyInfo(t_RtkObject* o) {
  const u8 key = At(o, 0), press = At(o, 1), digit = At(o, 2);
  if (InitialsGuard(key, press)) {
    edp_LookKeyTone(k_ToneRejected);
    return nullptr;
  }
  t_edp_EditorDef* e = Current();
  if (e == nullptr || e->v_EditorState != EDP_EDITOR_ACTIF) {
    ForwardKeyInfo(o, key, press, digit, EDP_NOT_EDITOR_KEY);
    return nullptr;
  }
  e->v_TypeOfPress = press;
  if (IsT9(e->v_EditorType)) {
    // The letter editors: the input module's result; clear in an empty editor leaves it.
    const int r = e->v_EditorType == EDP_T9_MAGIC4 ? edp4_T9Magic4Parser(o, e, key, press, digit)
                                                   : edp4_T9KeyInfoParser(o, e, key, press, digit);
    if (r < 0)
      ForwardKeyInfo(o, KBD_CANCEL, EDP_LONG_PRESS, 0, EDP_NOT_PROCESSED);
    else if (r == 0)
      ForwardKeyInfo(o, key, press, digit, EDP_NOT_PROCESSED);
    else if (r != T9R_QUIET)
      Echo(o);
    return nullptr;
  }
  KeyToEditor(o, e, key, press, digit);
  return nullptr;
}

// ---- Editor requests -------------------------------------------------------------------------
t_RtkState InitEditor(t_RtkObject* o) {
  s8 slot = -1;
  for (s8 i = 0; i < EDP_NB_EDITORS && slot < 0; ++i)
    if (!Used(Slot(i))) slot = i;
  const u8 type = At(o, 0);
  const u16 max = At16(o, 2);
  // 3 x max + 9 octets of text (80 more for a password), a backup of twice that: the octets
  // the kernel can give, or the request is refused.
  const u32 size = 3u * max + 9u + (type == EDP_PASSWORD_EDIT ? 80u : 0u);
  if (slot < 0 || type >= EDP_NOT_EDIT || 2u * size > 0xFFFFu) {
    upv2_1SpvTrace2(PROCESS_EDP, "EDP - init editor refused: type %u, max %u, free slot %d", type, max, slot);
    Answer(o, APPI_EDP_INIT_EDITOR_ERR, nullptr, 0);
    return nullptr;
  }
  t_edp_EditorDef* e = Slot(slot);
  *e = t_edp_EditorDef{};
  e->v_EditorType = type;
  e->v_MaskType = At(o, 1);
  e->v_MaxLength = max;
  e->v_MinLength = At16(o, 4);
  e->v_LeftEvt = At(o, 6);
  e->v_RightEvt = At(o, 7);
  e->v_LowerCaseEvt = At(o, 8);
  e->v_UpperCaseEvt = At(o, 9);
  e->v_PinID = At(o, 10);
  e->v_ConvType = At(o, 11);
  e->v_TextSize = static_cast<u16>(size);
  e->p_EditResult = static_cast<char*>(RtkGetFittingMemoryNoTrap(e->v_TextSize));
  e->p_BackupStr = static_cast<u16*>(RtkGetFittingMemoryNoTrap(static_cast<u16>(2u * size)));
  if (e->p_EditResult == nullptr || e->p_BackupStr == nullptr) {
    FreeBuffers(e);
    *e = t_edp_EditorDef{};
    e->v_EditorType = EDP_NOT_EDIT;
    Answer(o, APPI_EDP_INIT_EDITOR_ERR, nullptr, 0);
    return nullptr;
  }
  std::memset(e->p_EditResult, 0, e->v_TextSize);
  std::memset(e->p_BackupStr, 0, 2u * size);
  // The initial text: at most 3 x max characters of the request's field.
  const u16 body = upv_BodyLen(Msg(o));
  const u8* text = upv_Body(Msg(o)) + 12;
  u16 n = 0;
  while (12u + n < body && n < k_TextField && n < 3u * max && text[n] != 0) ++n;
  std::memcpy(e->p_EditResult, text, n);
  e->v_CursorPosition = n;
  e->v_EditorState = EDP_EDITOR_ACTIF;
  MakeCurrent(slot);
  ptr_CurrentEditor = e;
  if (slot != 0) SendKbdConfig(e);
  if (Row(e).p_PtrInitFunc != nullptr) Row(e).p_PtrInitFunc(o, e);
  TraceText("init", e);

  u8 b[k_InitCnfBody] = {};
  PutEditor(b, e, static_cast<u8>(slot), 6);
  Answer(o, APPI_EDP_INIT_EDITOR_CNF, b, sizeof b);
  return nullptr;
}

t_RtkState EndEditor(t_RtkObject* o) {
  const u8 id = At(o, 0);
  if (id == EDP_END_ALL) {
    for (s8 i = EDP_NB_EDITORS - 1; i >= 0; --i)
      if (Used(Slot(i))) StopEditor(Slot(i));
    Data().v_CurrentEditorInd = -1;
    Answer(o, APPI_EDP_END_EDITOR_CNF, nullptr, 0);
    return nullptr;
  }
  const s8 current = Data().v_CurrentEditorInd;
  const u8 named = id == EDP_END_CURRENT ? static_cast<u8>(current) : id;
  t_edp_EditorDef* e = NamedSlot(named, EDP_ERR_END_SLOT);
  if (e == nullptr) return nullptr;
  // Another slot than the current one: the current one stays current.
  const bool other = named != static_cast<u8>(current);
  StopEditor(e);
  if (other) Data().v_CurrentEditorInd = current;
  Answer(o, APPI_EDP_END_EDITOR_CNF, nullptr, 0);
  SendKbdConfig(Current());
  return nullptr;
}

t_RtkState ChangeStateEditor(t_RtkObject* o) {
  const u8 id = At(o, 0), value = At(o, 1);
  t_edp_EditorDef* e = Current() == nullptr ? nullptr : NamedSlot(id, EDP_ERR_STATE_SLOT);
  if (e == nullptr) {
    upv2_1SpvTrace2(PROCESS_EDP, "\nEDP - ***CHANGE STATE ERROR***");
    Answer(o, APPI_EDP_CHANGE_EDITOR_STATE_ERR, nullptr, 0);
    return nullptr;
  }
  const s8 before = Data().v_CurrentEditorInd, earlier = v_edp_PreviousEditorInd;
  MakeCurrent(static_cast<s8>(id));
  e->v_EditorState =
      (value == EDP_EDITOR_ACTIF || value == EDP_EDITOR_ACTIF_NOCNF) ? EDP_EDITOR_ACTIF : EDP_EDITOR_SUSPENDED;
  if (e->v_EditorState == EDP_EDITOR_SUSPENDED) {
    // Back to the editor that was current before: before this request, or before the
    // suspended one became current.
    const s8 back = before != static_cast<s8>(id) ? before : earlier;
    if (back != static_cast<s8>(id) && Used(Slot(back))) MakeCurrent(back);
  }
  if (!IsT9(e->v_EditorType)) SendKbdConfig(e);
  if (IsT9(e->v_EditorType)) EditT9StateChange(e->v_EditorState == EDP_EDITOR_ACTIF ? 1 : 0, e);
  if (value != EDP_EDITOR_ACTIF) return nullptr;
  t_edp_EditorDef* c = Current();
  u8 b[k_StateCnfBody] = {};
  b[0] = c->v_EditorState;
  PutEditor(b + 1, c, static_cast<u8>(Data().v_CurrentEditorInd), 7);
  Answer(o, APPI_EDP_CHANGE_EDITOR_STATE_CNF, b, sizeof b);
  return nullptr;
}

t_RtkState ChangePriorityEditor(t_RtkObject* o) {
  const u8 id = At(o, 0);
  t_edp_EditorDef* e = NamedSlot(id, EDP_ERR_PRIORITY_SLOT);
  if (e == nullptr) return nullptr;
  MakeCurrent(static_cast<s8>(id));
  SendKbdConfig(e);
  Answer(o, APPI_EDP_CHANGE_EDITOR_PRIORITY_CNF, &id, 1);
  return nullptr;
}

t_RtkState ResetEditor(t_RtkObject* o) {
  const u8 id = At(o, 0);
  t_edp_EditorDef* e = NamedSlot(id, EDP_ERR_RESET_SLOT);
  if (e == nullptr) return nullptr;
  MakeCurrent(static_cast<s8>(id));
  if (Row(e).p_PtrClearFunc != nullptr) Row(e).p_PtrClearFunc(o, e, EDP_CLEAR_RESET);
  Indicate(o, APPI_EDP_RESET_EDITOR_CNF, true, false);
  return nullptr;
}

t_RtkState ChangeCapsMode(t_RtkObject* o) {
  t_edp_EditorDef* e = Current();
  if (e == nullptr || !IsMultiTap(e->v_EditorType)) {
    Answer(o, APPI_EDP_CHANGE_CAPS_MODE_ERR, nullptr, 0);
    return nullptr;
  }
  e->v_MaskType = At(o, 0);
  Answer(o, APPI_EDP_CHANGE_CAPS_MODE_CNF, nullptr, 0);
  return nullptr;
}

// The end of the multi-tap time-out (expiry or request): the pending character is taken.
void EndAlphaNumTimeout(t_OperationType vp_Op) {
  t_edp_EditorDef* e = Current();
  if (e == nullptr) return;
  if (IsMultiTap(e->v_EditorType)) {
    if (e->v_AlphaNumTimeout != 0 && e->v_CursorPosition < TextLength(e)) ++e->v_CursorPosition;
    ResetMultiTap(e);
    Indicate(nullptr, vp_Op, true, true);
  } else if (IsT9(e->v_EditorType)) {
    Indicate(nullptr, vp_Op, true, true);
  }
}
t_RtkState StopAlphaNumTimeout(t_RtkObject*) {
  EndAlphaNumTimeout(APPI_EDP_STOP_ALPHANUM_TIMEOUT_CNF);
  return nullptr;
}
t_RtkState AlphaNumTimeoutExpiry(t_RtkObject*) {
  // The predictive-text engine's timer runs under the same identity.
  if (gpTimer != nullptr) {
    ActivateTimer(v_edp_T9TimerID);
    t_edp_EditorDef* e = Current();
    if (e != nullptr && IsT9(e->v_EditorType)) {
      edp4_Mg4EngineTimer(e);
      ConvertT9Info(e);
      Indicate(nullptr, APPI_EDP_EDITOR_ECHO_IND, true, true);
    }
    return nullptr;
  }
  EndAlphaNumTimeout(APPI_EDP_EDITOR_ECHO_IND);
  return nullptr;
}
t_RtkState Mg4PackedTimer(t_RtkObject*) {
  edp4_Mg4PackedTimer(Current());
  return nullptr;
}
t_RtkState T9MenuRsp(t_RtkObject* o) {
  t_edp_EditorDef* e = Current();
  if (e == nullptr || !IsT9(e->v_EditorType)) {
    upv2_1SpvTrace2(PROCESS_EDP, "EDP - predictive-text menu answer: no predictive-text editor");
    return nullptr;
  }
  edp_SetT9Mode(o, e, At(o, 0), At(o, 1));
  Indicate(nullptr, APPI_EDP_EDITOR_ECHO_IND, true, true);
  return nullptr;
}

// ---- Keypad configurations, diffusion, access level, the rest ------------------------------------
// A configuration of the look or the WAP controller goes on to the key handler as it is.
t_RtkState ChangeKbdConfig(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_EDP), Rtk_Identity(0, PROCESS_HKBD), MOBI_HKBD_CONFIG_REQ, m);
  return nullptr;
}

t_RtkState DiffuseKbdEvents(t_RtkObject* o) {
  const u8 bit = Rtk_IdentityProcess(Msg(o)->s_Transmitter) == PROCESS_MMI ? 0x01 : 0x02;
  if (At(o, 0) != 0)
    Data().v_edp_DiffRequired |= bit;
  else
    Data().v_edp_DiffRequired &= static_cast<u8>(~bit);
  Answer(o, APPI_EDP_DIFF_KBD_EVENT_CNF, nullptr, 0);
  return nullptr;
}

// Only the manual test tool sets the level that opens its test codes.
t_RtkState ChangeAccessLevel(t_RtkObject* o) {
  const u8 from = Rtk_IdentityProcess(Msg(o)->s_Transmitter);
  if (from != k_FromTestTool) {
    Report(EDP_ERR_ACCESS_LEVEL | from);
    return nullptr;
  }
  Data().v_access_level = At(o, 0);
  return nullptr;
}

// Every other message goes on to the look unchanged, with the transmitter's instance.
t_RtkState DefaultMsg(t_RtkObject* o) {
  if (!IsMsg(o)) return nullptr;
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_EDP),
                          Rtk_Identity(Rtk_IdentityInstance(m->s_Transmitter), PROCESS_MMI), m->v_OperationType, m);
  return nullptr;
}

#define EDP_ROW(op, handler) RTK_ROW(op, handler, nullptr)

// The input language's short name for the look's soft-key band.
void LanguageShortName(u8* pp_Out) {
  pp_Out[0] = 0;
  T9Res_GetShortName(T9Res_GetCurrIndex(), pp_Out);
}
}  // namespace

extern const t_OperationDescriptor a_edp_StandbyEd[] = {
    EDP_ROW(MOBI_HKBD_KEY_PRESSED_IND, KeyPressed),
    EDP_ROW(MOBI_HKBD_KEY_RELEASED_IND, KeyReleased),
    EDP_ROW(MOBI_HKBD_KEY_INFO_IND, KeyInfo),
    EDP_ROW(APPI_EDP_CHANGE_KBD_CONFIG_REQ, ChangeKbdConfig),
    EDP_ROW(APPI_EDP_DIFF_KBD_EVENT_REQ, DiffuseKbdEvents),
    EDP_ROW(APPI_EDP_CHANGE_EDITOR_STATE_REQ, ChangeStateEditor),
    EDP_ROW(APPI_EDP_INIT_EDITOR_REQ, InitEditor),
    EDP_ROW(APPI_EDP_END_EDITOR_REQ, EndEditor),
    EDP_ROW(APPI_EDP_CHANGE_EDITOR_PRIORITY_REQ, ChangePriorityEditor),
    EDP_ROW(APPI_EDP_CHANGE_CAPS_MODE_REQ, ChangeCapsMode),
    EDP_ROW(APPI_EDP_RESET_EDITOR_REQ, ResetEditor),
    EDP_ROW(APPI_EDP_STOP_ALPHANUM_TIMEOUT_REQ, StopAlphaNumTimeout),
    EDP_ROW(APPI_EDP_T9_ENTERMENU_RSP, T9MenuRsp),
    RTK_ROW(APPI_EDP_ACTIVATION_EXT_IND, edp2_1StartActivationExterne, RTK_NEXT_FROM_HANDLER),
    EDP_ROW(TATMAN_ACCESS_LEVEL_IND, ChangeAccessLevel),
    EDP_ROW(EDP_ALPHANUM_TIMEOUT, AlphaNumTimeoutExpiry),
    EDP_ROW(MG4_PACKED_TIMER, Mg4PackedTimer),
    RTK_DEFAULT_ROW(DefaultMsg, nullptr),
};

void edp0_0Init() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_EDP, &id);
  if (id >= 2) {
    upv2_1SpvTrace2(PROCESS_EDP, "\nEDP - Execute edp0_0Init   ERROR Instance ID !!!!!!!!!");
    return;
  }
  auto* d = static_cast<t_edp_InstanceUserData*>(RtkGetMemory(sizeof(t_edp_InstanceUserData)));
  std::memset(d, 0, sizeof *d);
  for (t_edp_EditorDef& e : d->s_edp_Editor) e.v_EditorType = EDP_NOT_EDIT;
  d->v_CurrentEditorInd = -1;
  d->v_access_level = 2;
  gp_edp_Data = d;
  ptr_CurrentEditor = nullptr;
  v_edp_PreviousEditorInd = -1;
  gv_PinMismatch = false;
  edp_LookTakeEditorCalls(
      {edp0_GetCursorPos, edp0_SetCursorPos}, {GetSym, GetIndex, GetSymCurPage, GetSymTotalPage, LanguageShortName},
      []() -> s32 { return GetCurT9Module(); }, edp1_GetCurCalculatorState);
  mg4_SetFieldCall(edp4_CurrentField);
  Rtk05_6SetProcessInstanceUserData(PROCESS_EDP, id, reinterpret_cast<t_RtkWord>(d));
  T9ResInit();
}

void edp1_104SendEchoIndication(const t_RtkObject* o) { Echo(o); }
void edp_Answer(const t_RtkObject* o, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  Answer(o, vp_Op, pp_Body, vp_Len);
}
u16 edp_TextLength(const t_edp_EditorDef* e) { return TextLength(e); }
void edp_ResetMultiTap(t_edp_EditorDef* e) { ResetMultiTap(e); }
t_TimerID edp_AlphaNumTimer(const t_RtkObject*) {
  return Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), EDP_ALPHANUM_TIMEOUT);
}

u16 edp0_GetCursorPos() { return ptr_CurrentEditor != nullptr ? ptr_CurrentEditor->v_CursorPosition : 0; }
void edp0_SetCursorPos(u16 vp_Pos, u16) {
  if (ptr_CurrentEditor != nullptr) ptr_CurrentEditor->v_CursorPosition = vp_Pos;
}
const char* edp1_200GetEditedResult() {
  const t_edp_EditorDef* e = gp_edp_Data != nullptr ? Current() : nullptr;
  return e != nullptr ? e->p_EditResult : nullptr;
}

void edp_Wipe(void* pp_Area, std::size_t vp_Size) {
  volatile u8* p = static_cast<volatile u8*>(pp_Area);
  while (vp_Size-- != 0) *p++ = 0;
}
bool edp_IsPassword(const t_edp_EditorDef* e) {
  return e->v_EditorType == EDP_PASSWORD_EDIT || e->v_EditorType == EDP_PASSWORD_STK_EDIT;
}
