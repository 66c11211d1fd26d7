// Editing engines of the editor process and the editor-type table that
// points to them: numeric (with price per unit and IP address), phone number,
// multi-tap letters and access-point names, password, date, time, time
// stepping, calculator, unit conversion and FM frequency.
//
// Every engine keeps its text inside the slot's buffer (3 x max + 9 octets):
// each insertion checks the room left, so no key sequence writes beyond it.
#include <cstdio>
#include <cstring>

#include "edp1look.h"
#include "edp_priv.h"
#include "edpt9h.h"
#include "org.h"
#include "rtkconf.h"

u8 gv_GsmStringError = 0, gv_tat_debug_screen = 0, gv_Pin1Status = 0;
char input_pwd[9] = {};

namespace {

// ---- Tones -------------------------------------------------------------------------------------
constexpr u8 k_ToneAccepted = 62, k_ToneRejected = 86, k_ToneDigit = 90;
void Tone(u8 vp_Id) { edp_LookKeyTone(vp_Id); }
u8 Rejected() {
  Tone(k_ToneRejected);
  return EDP_OP_DONE;
}

// ---- Character tables ----------------------------------------------------------------------------
// The character of a digit value: 0 space, 1-9, 10 the key 0, 11 STAR, 12 HASH; then in phone
// numbers 13 W, 14 P, 15 '/', 16 '+', 17 '?'.
constexpr char ar_edp_ASCIINum[] = " 1234567890*#";
constexpr char k_PhoneChars[] = " 1234567890*#WP/+?";
constexpr u8 k_DigitPause = 14, k_DigitSlash = 15, k_DigitInternational = 16;

// Multi-tap tables in the GSM default alphabet (GSM 03.38): [case][key 1-9, 0, STAR][14], a key's
// characters ending at 0xFF or after 14.
constexpr u8 X = 0xFF;
#define EDP_KEY1 \
  { 0x20, '1', 0x80, 0x11, '#', '=', '<', '>', '(', ')', '&', 0x01, 0x02, 0x03 }
#define EDP_KEY0 \
  { '.', '0', '"', '\'', '?', '!', ',', ':', ';', 0x40, 0x60, X, X, X }
#define EDP_KEYSTAR \
  { '*', '+', '-', '/', '%', X, X, X, X, X, X, X, X, X }
const u8 ar_edp_ASCIIChar[2][11][14] = {
    {EDP_KEY1,
     {'A', 'B', 'C', '2', 'A', 0x5B, 0x0E, 0x1C, 0x09, X, X, X, X, X},
     {'D', 'E', 'F', '3', 0x1F, 'E', 0x10, 0x12, X, X, X, X, X, X},
     {'G', 'H', 'I', '4', 0x13, 'I', X, X, X, X, X, X, X, X},
     {'J', 'K', 'L', '5', 0x14, X, X, X, X, X, X, X, X, X},
     {'M', 'N', 'O', '6', 0x5D, 0x08, 0x5C, 0x0B, X, X, X, X, X, X},
     {'P', 'Q', 'R', 'S', '7', 0x1E, 0x16, 0x19, 0x18, X, X, X, X, X},
     {'T', 'U', 'V', '8', 0x5E, 0x06, X, X, X, X, X, X, X, X},
     {'W', 'X', 'Y', 'Z', '9', 0x15, 0x1A, 0x17, X, X, X, X, X, X},
     EDP_KEY0,
     EDP_KEYSTAR},
    {EDP_KEY1,
     {'a', 'b', 'c', '2', 0x7F, 0x7B, 0x0F, 0x1D, 0x09, X, X, X, X, X},
     {'d', 'e', 'f', '3', 0x05, 0x04, 0x10, 0x12, X, X, X, X, X, X},
     {'g', 'h', 'i', '4', 0x13, 0x07, X, X, X, X, X, X, X, X},
     {'j', 'k', 'l', '5', 0x14, X, X, X, X, X, X, X, X, X},
     {'m', 'n', 'o', '6', 0x7D, 0x08, 0x7C, 0x0C, X, X, X, X, X, X},
     {'p', 'q', 'r', 's', '7', 0x1E, 0x16, 0x19, 0x18, X, X, X, X, X},
     {'t', 'u', 'v', '8', 0x7E, 0x06, X, X, X, X, X, X, X, X},
     {'w', 'x', 'y', 'z', '9', 0x15, 0x1A, 0x17, X, X, X, X, X, X},
     EDP_KEY0,
     EDP_KEYSTAR},
};
const u8 ar_edp_APNChar[2][11][14] = {
    {{'1', X, X, X, X, X, X, X, X, X, X, X, X, X},
     {'A', 'B', 'C', '2', X, X, X, X, X, X, X, X, X, X},
     {'D', 'E', 'F', '3', X, X, X, X, X, X, X, X, X, X},
     {'G', 'H', 'I', '4', X, X, X, X, X, X, X, X, X, X},
     {'J', 'K', 'L', '5', X, X, X, X, X, X, X, X, X, X},
     {'M', 'N', 'O', '6', X, X, X, X, X, X, X, X, X, X},
     {'P', 'Q', 'R', 'S', '7', X, X, X, X, X, X, X, X, X},
     {'T', 'U', 'V', '8', X, X, X, X, X, X, X, X, X, X},
     {'W', 'X', 'Y', 'Z', '9', X, X, X, X, X, X, X, X, X},
     {'.', '0', '-', X, X, X, X, X, X, X, X, X, X, X},
     {X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
    {{'1', X, X, X, X, X, X, X, X, X, X, X, X, X},
     {'a', 'b', 'c', '2', X, X, X, X, X, X, X, X, X, X},
     {'d', 'e', 'f', '3', X, X, X, X, X, X, X, X, X, X},
     {'g', 'h', 'i', '4', X, X, X, X, X, X, X, X, X, X},
     {'j', 'k', 'l', '5', X, X, X, X, X, X, X, X, X, X},
     {'m', 'n', 'o', '6', X, X, X, X, X, X, X, X, X, X},
     {'p', 'q', 'r', 's', '7', X, X, X, X, X, X, X, X, X},
     {'t', 'u', 'v', '8', X, X, X, X, X, X, X, X, X, X},
     {'w', 'x', 'y', 'z', '9', X, X, X, X, X, X, X, X, X},
     {'.', '0', '-', X, X, X, X, X, X, X, X, X, X, X},
     {X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
};
#undef EDP_KEY1
#undef EDP_KEY0
#undef EDP_KEYSTAR

constexpr u8 k_Upper = 0, k_Lower = 0x80;
const u8 (*CharTable(const t_edp_EditorDef* e))[11][14] {
  return e->v_EditorType == EDP_APN_EDIT ? ar_edp_APNChar : ar_edp_ASCIIChar;
}
// The row of a key: digit values 1-9, 10 the key 0, 11 STAR; -1 for others.
int KeyRow(u8 vp_Digit) { return vp_Digit >= 1 && vp_Digit <= 11 ? vp_Digit - 1 : -1; }
u8 KeyCount(const u8* pp_Row) {
  u8 n = 0;
  while (n < 14 && pp_Row[n] != X) ++n;
  return n;
}

// ---- Common text operations ------------------------------------------------------------------------
char* Text(t_edp_EditorDef* e) { return e->p_EditResult; }
u16 Len(const t_edp_EditorDef* e) { return edp_TextLength(e); }
u32 Flags(const t_edp_EditorDef* e) { return ar_edp_EditorSpecif[e->v_EditorType].v_Flags; }
bool IsMultiTap(const t_edp_EditorDef* e) {
  return e->v_EditorType == EDP_ALPHANUMERIC_EDIT || e->v_EditorType == EDP_APN_EDIT;
}
bool IsPhone(const t_edp_EditorDef* e) {
  return (e->v_EditorType >= EDP_DIAL_PREP_EDIT && e->v_EditorType <= EDP_SCRATCH_PAD_EDIT) ||
         e->v_EditorType == EDP_DIAL_STK_EDIT;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a digit key in a field (the key 0 counts 0).
u8 Value(u8 vp_Digit) { return vp_Digit == 10 ? 0 : vp_Digit; }
u8 DigitTone(u8 vp_Digit) { return static_cast<u8>(k_ToneDigit + vp_Digit); }

// Room for one more character and the terminator.
bool Room(const t_edp_EditorDef* e) { return e->p_EditResult != nullptr && Len(e) + 2u <= e->v_TextSize; }
// Inserts c at the cursor (the multi-tap marks follow); false when the buffer is full.
bool InsertAt(t_edp_EditorDef* e, char c, u8 vp_Cnf = 0) {
  const u16 n = Len(e), at = e->v_CursorPosition;
  if (!Room(e) || at > n) return false;
  std::memmove(e->p_EditResult + at + 1, e->p_EditResult + at, n - at + 1u);
  e->p_EditResult[at] = c;
  if (IsMultiTap(e) && e->p_CnfChar != nullptr) {
    std::memmove(e->p_CnfChar + at + 1, e->p_CnfChar + at, n - at);
    e->p_CnfChar[at] = vp_Cnf;
  }
  return true;
}
void RemoveAt(t_edp_EditorDef* e, u16 vp_At) {
  const u16 n = Len(e);
  if (vp_At >= n) return;
  std::memmove(e->p_EditResult + vp_At, e->p_EditResult + vp_At + 1, n - vp_At);
  if (IsMultiTap(e) && e->p_CnfChar != nullptr)
    std::memmove(e->p_CnfChar + vp_At, e->p_CnfChar + vp_At + 1, n - vp_At - 1u);
}
void SetText(t_edp_EditorDef* e, const char* pp_Text) {
  if (e->p_EditResult == nullptr || e->v_TextSize == 0) return;
  std::strncpy(e->p_EditResult, pp_Text, e->v_TextSize - 1u);
  e->p_EditResult[e->v_TextSize - 1u] = 0;
}
// The phone editors echo a copy of their text.
void CopyToEcho(t_edp_EditorDef* e) {
  if (e->p_EchoStr == nullptr || e->p_EditResult == nullptr) return;
  std::memcpy(e->p_EchoStr, e->p_EditResult, e->v_TextSize);
}

// Removal of one character (edp1_107RemoveDigitInEditedString).
void Remove107(t_edp_EditorDef* e) {
  const u16 n = Len(e);
  u16& c = e->v_CursorPosition;
  if (n == 0) {
    c = 0;
  } else if (c > 0 && c < n) {
    RemoveAt(e, --c);
  } else if (c >= n) {
    RemoveAt(e, static_cast<u16>(n - 1));
    c = static_cast<u16>(n - 1);
  } else {
    RemoveAt(e, 0);
  }
  if (IsPhone(e)) edp1_114InitPhoneEditData(e);
}
// Clearing everything (edp1_108ClearEditedString).
void Clear108(t_edp_EditorDef* e) {
  if (e->p_EditResult == nullptr) return;
  if (e->v_EditorType == EDP_IP_ADDRESS_EDIT && e->v_TextSize > 7)
    SetText(e, "0.0.0.0");
  else if (e->v_EditorType == EDP_CALCULATOR)
    std::memset(e->p_EditResult, 0, e->v_TextSize);
  else
    e->p_EditResult[0] = 0;
  e->v_CursorPosition = 0;
  if (IsPhone(e)) edp1_114InitPhoneEditData(e);
}
// A single-character editor: a new key replaces the character there.
void SingleChar(t_edp_EditorDef* e) {
  if (e->v_MaxLength == 1 && Len(e) >= 1) {
    Clear108(e);
    e->v_KeyLineInd = 0;
  }
}

// ---- Multi-tap case --------------------------------------------------------------------------------
bool SentenceEnd(u8 c) { return c == 0x2E || c == 0x21 || c == 0x3F || c == 0x40 || c == 0x60; }
// The case for the cursor's position (edp1_113ReinitIndexTable); for a message (not the time-out)
// the pending character ends too.
void ResetCase(t_edp_EditorDef* e, bool vp_ForMessage) {
  if (!IsMultiTap(e)) return;
  if (vp_ForMessage) edp_ResetMultiTap(e);
  const char* t = Text(e);
  const u16 c = e->v_CursorPosition;
  const u8 mask = e->v_MaskType;
  bool upper = (c == 0 && mask != 3) || mask == 2 || (mask == 0 && c > 0 && t[c - 1] == ' ');
  if (mask == 1 && c > 0) {
    int i = c - 1;
    while (i >= 0 && t[i] == ' ') --i;
    if ((i >= 0 && SentenceEnd(static_cast<u8>(t[i]))) || (c == 1 && t[0] == ' ')) upper = true;
  }
  e->v_LowerOrUpperInd = upper ? k_Upper : k_Lower;
  e->v_KeyLineInd = 0;
  e->v_CharInd = 0;
}

// ---- Generic moves ---------------------------------------------------------------------------------
u8 Move(t_edp_EditorDef* e, u8 vp_Press, bool vp_Right) {
  const u16 n = Len(e);
  u16& c = e->v_CursorPosition;
  if (vp_Right && c >= n && IsMultiTap(e)) {
    // At the end of a letter text a space is appended (not after a space, nor in an empty text).
    if (n == 0 || edp1_102SearchStatus(e) == EDP_FULL || Text(e)[n - 1] == ' ') return EDP_OP_REFUSED;
    ResetCase(e, true);
    if (!InsertAt(e, ' ', 255)) return EDP_OP_REFUSED;
    ++c;
    ResetCase(e, true);
    return EDP_OP_CHANGED;
  }
  if ((vp_Right ? c >= n : c == 0) || e->v_WildAllowed) return EDP_OP_REFUSED;
  if ((Flags(e) & EDP_SPEED_MOVE_ALLOWED) && vp_Press == EDP_LONG_PRESS)
    c = vp_Right ? n : 0;
  else
    c = static_cast<u16>(vp_Right ? c + 1 : c - 1);
  Tone(k_ToneAccepted);
  ResetCase(e, true);
  return EDP_OP_CHANGED;
}
u8 edp1_150MoveLeft(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return Move(e, p, false); }
u8 edp1_151MoveRight(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return Move(e, p, true); }

// ---- Numeric engine (numeric, price per unit, toolkit password, IP address) --------------------------
void edp1_50InitNumericEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = Len(e);
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
}
void edp1_59InitIPAddressEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  if (Len(e) == 0 && e->v_TextSize > 7) SetText(e, "0.0.0.0");
  e->v_CursorPosition = 0;
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
}
bool IpStepAllowed(const char* t, u16 c) { return c >= 3 && t[c - 1] != '.' && t[c - 2] != '.' && t[c - 3] != '.'; }
u8 edp1_106AddDigitInEditedString(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8) {
  const bool full = edp1_102SearchStatus(e) == EDP_FULL;
  if (d == 0 || d > EDP_DIGIT_HASH) return EDP_OP_REFUSED;
  if ((d == EDP_DIGIT_STAR && !(Flags(e) & EDP_STAR_ALLOWED)) ||
      (d == EDP_DIGIT_HASH && !(Flags(e) & EDP_HASH_ALLOWED)))
    return EDP_OP_NOT_EDITOR;
  if (full && e->v_MaxLength != 1) return EDP_OP_REFUSED;
  Tone(DigitTone(d));
  SingleChar(e);
  const char ch = ar_edp_ASCIINum[d];
  char* t = Text(e);
  u16& c = e->v_CursorPosition;
  if (e->v_EditorType == EDP_IP_ADDRESS_EDIT && c < Len(e) && t[c] != '.') {
    t[c] = ch;
  } else if (!InsertAt(e, ch)) {
    return EDP_OP_REFUSED;
  }
  ++c;
  if (e->v_EditorType == EDP_IP_ADDRESS_EDIT && c < Len(e) && t[c] == '.' && IpStepAllowed(t, c)) ++c;
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
  return EDP_OP_CHANGED;
}
u8 edp1_147AddDigitInPuct(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8 p) {
  const bool full = edp1_102SearchStatus(e) == EDP_FULL;
  if (p != EDP_SHORT_PRESS || (d == EDP_DIGIT_HASH && full)) return Rejected();
  if (d != EDP_DIGIT_HASH) return edp1_106AddDigitInEditedString(o, e, d, p);
  if (std::strchr(Text(e), '.') != nullptr && (Flags(e) & EDP_ONLY_ONE_POINT)) return Rejected();
  if (!InsertAt(e, '.')) return Rejected();
  ++e->v_CursorPosition;
  Tone(DigitTone(10));
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
  return EDP_OP_CHANGED;
}
u8 edp1_148AddDigitInIP(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return Rejected();
  return edp1_106AddDigitInEditedString(o, e, d, p);
}
// Removal in an IP address keeps its four fields (edp1_167RemoveDigitInIPEditedString).
void Remove167(t_edp_EditorDef* e) {
  char* t = Text(e);
  const u16 n = Len(e);
  u16& c = e->v_CursorPosition;
  if (c == 0 || c > n) return;
  if (c == 1 && n > 1 && t[1] == '.') {
    t[0] = '0';
    c = 0;
  } else if (c >= 2 && t[c - 2] == '.' && (c == n || t[c] == '.')) {
    t[c - 1] = '0';
    --c;
  } else if (c >= 3 && t[c - 1] == '.' && t[c - 3] != '.') {
    RemoveAt(e, static_cast<u16>(c - 2));
    c = static_cast<u16>(c - 2);
  } else if (c >= 3 && t[c - 1] == '.' && t[c - 3] == '.') {
    t[c - 2] = '0';
    c = static_cast<u16>(c - 2);
  } else if (c == 2 && t[1] == '.') {
    t[0] = '0';
    c = 0;
  } else {
    RemoveAt(e, --c);
  }
}
u8 edp1_126ClearNumericDigit(t_RtkObject*, t_edp_EditorDef* e, u8 mode) {
  if (mode == EDP_CLEAR_ONE)
    e->v_EditorType == EDP_IP_ADDRESS_EDIT ? Remove167(e) : Remove107(e);
  else
    Clear108(e);
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
  if (mode == EDP_CLEAR_RESET) return EDP_OP_DONE;
  Tone(k_ToneAccepted);
  return EDP_OP_CHANGED;
}

// ---- Phone-number engine ---------------------------------------------------------------------------
void edp1_53InitPhoneEditorData(t_RtkObject* o, t_edp_EditorDef* e) {
  e->v_CursorPosition = Len(e);
  e->p_EchoStr = static_cast<char*>(RtkGetFittingMemoryNoTrap(e->v_TextSize));
  if (e->p_EchoStr != nullptr) CopyToEcho(e);
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
  if (edp1_116SearchPassword(o, e, EDP_PWD_INIT) == 0 && (Flags(e) & EDP_CHECK_GSM_STRING))
    edp1_117SearchDirectAccessPhonebook(o, e);
  edp1_114InitPhoneEditData(e);
}
u8 edp1_109AddPhoneDigitInEditedString(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8 p) {
  if (d == 0 || d > EDP_DIGIT_HASH) return EDP_OP_REFUSED;
  const u16 n = Len(e);
  const bool full = edp1_102SearchStatus(e) == EDP_FULL;
  const bool lookTakesLong = p == EDP_LONG_PRESS && d != 10 && d != EDP_DIGIT_STAR && n == 1 && edp_LookLongKeys();
  if (!full && !lookTakesLong) Tone(DigitTone(d));
  u8 idx = d;
  if (p == EDP_LONG_PRESS) {
    if (d == 10 && e->v_IntAllowed) idx = k_DigitInternational;
    if (d == EDP_DIGIT_STAR && (Flags(e) & EDP_WAIT_PAUSE)) idx = k_DigitPause;
    if (d == EDP_DIGIT_HASH && edp_LookLongKeys() && e->v_CursorPosition == 1 && n == 1) {
      if ((e->v_MaskType & 0x10) && !edp_LookInCall())
        idx = k_DigitSlash;
      else
        Tone(DigitTone(EDP_DIGIT_HASH));
    }
  }
  char* t = Text(e);
  u16& c = e->v_CursorPosition;
  const char under = c < n ? t[c] : 0;
  if (full && e->v_MaxLength != 1 && under != '?' && !(p == EDP_LONG_PRESS && e->v_EditorType == EDP_DIAL_STK_EDIT))
    return EDP_OP_REFUSED;
  const char ch = k_PhoneChars[idx];
  if (under == '?') {
    t[c] = ch;
    c = n;
  } else {
    SingleChar(e);
    e->v_TypeOfPress = p;
    if (p == EDP_LONG_PRESS && c > 0) {
      t[c - 1] = ch;
    } else {
      if (!InsertAt(e, ch)) return EDP_OP_REFUSED;
      ++c;
    }
  }
  CopyToEcho(e);
  edp1_123SearchGSMIdentifier(o, e);
  return EDP_OP_DONE;
}
u8 edp1_127ClearPhoneDigit(t_RtkObject* o, t_edp_EditorDef* e, u8 mode) {
  if (mode != EDP_CLEAR_RESET && e->v_WildAllowed) return EDP_OP_REFUSED;
  if (mode != EDP_CLEAR_RESET) Tone(k_ToneAccepted);
  mode == EDP_CLEAR_ONE ? Remove107(e) : Clear108(e);
  CopyToEcho(e);
  if (mode == EDP_CLEAR_RESET) return EDP_OP_DONE;
  edp1_123SearchGSMIdentifier(o, e);
  return EDP_OP_DONE;
}
// The restricted types clear and move left only beyond the length last reported.
u8 edp1_132ClearPhoneRestrictedDigit(t_RtkObject* o, t_edp_EditorDef* e, u8 mode) {
  if (mode != EDP_CLEAR_RESET && e->v_CursorPosition <= e->v_LengthOfInputString) return EDP_OP_REFUSED;
  return edp1_127ClearPhoneDigit(o, e, mode);
}
u8 edp1_152MoveLeftForRestrictedPhoneEditor(t_RtkObject*, t_edp_EditorDef* e, u8 p) {
  if (e->v_CursorPosition <= e->v_LengthOfInputString) return EDP_OP_REFUSED;
  return Move(e, p, false);
}

// ---- Multi-tap engine (letters, access-point names) --------------------------------------------------
u8 CnfOf(u8 vp_Case, u8 vp_Index, u8 vp_Digit) {
  if (vp_Digit == 1 || vp_Digit == 10) return 255;
  return static_cast<u8>(vp_Case + 8 * vp_Index + vp_Digit - 2);
}
void edp1_52InitAlphanumericEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = Len(e);
  e->p_CnfChar = static_cast<u8*>(RtkGetFittingMemoryNoTrap(e->v_TextSize));
  if (e->p_CnfChar != nullptr) std::memset(e->p_CnfChar, 0, e->v_TextSize);
  e->v_LowerOrUpperInd = k_Upper;
  e->v_KeyLineInd = e->v_CharInd = 0;
  e->v_AlphaNumTimeout = 0;
  const u8(*table)[11][14] = CharTable(e);
  char* t = Text(e);
  for (u16 i = 0; i < Len(e); ++i) {
    bool found = false;
    for (u8 cs = 0; cs < 2 && !found; ++cs)
      for (u8 k = 0; k < 11 && !found; ++k)
        for (u8 j = 0; j < KeyCount(table[cs][k]) && !found; ++j)
          if (table[cs][k][j] == static_cast<u8>(t[i])) {
            found = true;
            if (e->p_CnfChar != nullptr)
              e->p_CnfChar[i] = CnfOf(cs == 0 ? k_Upper : k_Lower, j, static_cast<u8>(k + 1));
          }
    if (!found) {
      t[i] = ' ';
      if (e->p_CnfChar != nullptr) e->p_CnfChar[i] = 0;
    }
  }
  ResetCase(e, false);
}
u8 AddMultiTap(t_RtkObject* o, t_edp_EditorDef* e, u8 d) {
  if (d == EDP_DIGIT_HASH) return EDP_OP_NOT_EDITOR;
  const int row = KeyRow(d);
  if (row < 0) return EDP_OP_REFUSED;
  RtkStopTimer(edp_AlphaNumTimer(o));
  const bool other = d != e->v_KeyLineInd;
  if (other && edp1_102SearchStatus(e) == EDP_FULL && e->v_MaxLength != 1) return EDP_OP_REFUSED;
  if (other) {
    const u8 count = KeyCount(CharTable(e)[0][row]);
    if (count == 0 || !Room(e)) return EDP_OP_REFUSED;
    SingleChar(e);
    if (e->v_KeyLineInd != 0 && e->v_CursorPosition < Len(e)) ++e->v_CursorPosition;
    InsertAt(e, ' ');
    ResetCase(e, false);
  }
  e->v_KeyLineInd = d;
  const u8 cs = e->v_LowerOrUpperInd == k_Lower ? 1 : 0;
  const u8* keys = CharTable(e)[cs][row];
  const u8 count = KeyCount(keys);
  if (e->v_CharInd >= count) e->v_CharInd = 0;
  Text(e)[e->v_CursorPosition] = static_cast<char>(keys[e->v_CharInd]);
  if (e->p_CnfChar != nullptr) e->p_CnfChar[e->v_CursorPosition] = CnfOf(e->v_LowerOrUpperInd, e->v_CharInd, d);
  e->v_CharInd = static_cast<u8>((e->v_CharInd + 1) % count);
  RtkStartTimer(edp_AlphaNumTimer(o), Rtk06_3DetermineTaskNumber(PROCESS_EDP), EDP_ALPHANUM_TICKS, RTK_TIMER_ONE_SHOT,
                0);
  e->v_AlphaNumTimeout = 1;
  return EDP_OP_CHANGED;
}
u8 edp1_110AddCharInEditedString(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8) { return AddMultiTap(o, e, d); }
u8 edp1_148AddCharInApn(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8) { return AddMultiTap(o, e, d); }
u8 edp1_128ClearChar(t_RtkObject*, t_edp_EditorDef* e, u8 mode) {
  if (mode == EDP_CLEAR_ONE) {
    if (e->v_AlphaNumTimeout != 0 && e->v_CursorPosition < Len(e)) ++e->v_CursorPosition;
    e->v_AlphaNumTimeout = 0;
    if (e->v_CursorPosition > 0 && e->v_CursorPosition <= Len(e)) RemoveAt(e, --e->v_CursorPosition);
  } else {
    Clear108(e);
  }
  ResetCase(e, true);
  return mode == EDP_CLEAR_RESET ? EDP_OP_DONE : EDP_OP_CHANGED;
}

// ---- Password engine -------------------------------------------------------------------------------
bool IsPuk(const t_edp_EditorDef* e) { return e->v_PinID == 17 || e->v_PinID == 18; }
void CopyToInputPwd(const t_edp_EditorDef* e) {
  edp_Wipe(input_pwd, sizeof input_pwd);
  std::strncpy(input_pwd, e->p_EditResult, sizeof input_pwd - 1);
}
void edp1_51InitPasswordEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = Len(e);
  e->p_EchoStr = static_cast<char*>(RtkGetFittingMemoryNoTrap(e->v_TextSize));
  if (e->p_EchoStr != nullptr) std::memset(e->p_EchoStr, 0, e->v_TextSize);
}
u8 edp1_125PasswordDigitInEditedString(t_RtkObject* o, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS || d == 0 || d > EDP_DIGIT_HASH) return Rejected();
  char* t = Text(e);
  if (IsPuk(e) && Len(e) == 0 && d == EDP_DIGIT_STAR) {
    SetText(e, "*");
    e->v_CursorPosition = 1;
    e->v_IncLengthWhenInt = 40;
    Tone(k_ToneAccepted);
    return EDP_OP_CHANGED;
  }
  const u8 status = edp1_102SearchStatus(e);
  if (t[0] != '*') {
    if (d == EDP_DIGIT_HASH && (status == EDP_START_OF_VALIDATION || status == EDP_FULL)) {
      Tone(k_ToneAccepted);
      const u8 action = EDP_AUTO_PASSWORD_VALID;
      edp_Answer(o, APPI_EDP_ACTIVATION_INT_IND, &action, 1);
      return EDP_OP_DONE;
    }
    if (d > 10 || status == EDP_FULL || !InsertAt(e, ar_edp_ASCIINum[d])) return EDP_OP_REFUSED;
    ++e->v_CursorPosition;
    Tone(k_ToneAccepted);
    CopyToInputPwd(e);
    return EDP_OP_CHANGED;
  }
  if (IsPuk(e)) e->v_IncLengthWhenInt = 40;
  if (edp1_102SearchStatus(e) == EDP_FULL || !InsertAt(e, ar_edp_ASCIINum[d])) return EDP_OP_REFUSED;
  ++e->v_CursorPosition;
  Tone(k_ToneAccepted);
  if (e->p_EchoStr != nullptr) std::memcpy(e->p_EchoStr, t, e->v_TextSize);
  return edp1_116SearchPassword(o, e, EDP_PWD_EDITOR) != 0 ? EDP_OP_DONE : EDP_OP_CHANGED;
}
u8 edp1_129ClearPasswordDigit(t_RtkObject* o, t_edp_EditorDef* e, u8 mode) {
  Tone(k_ToneAccepted);
  mode == EDP_CLEAR_ONE ? Remove107(e) : Clear108(e);
  char* t = Text(e);
  if (t[0] == 0) e->v_IncLengthWhenInt = 0;
  CopyToInputPwd(e);
  if (t[0] != '*') return mode == EDP_CLEAR_RESET ? EDP_OP_DONE : EDP_OP_CHANGED;
  if (e->p_EchoStr != nullptr) std::memcpy(e->p_EchoStr, t, e->v_TextSize);
  if (edp1_116SearchPassword(o, e, EDP_PWD_EDITOR) != 0) return EDP_OP_DONE;
  if (std::strncmp(t, "**05*", 5) == 0 || std::strncmp(t, "**052*", 6) == 0) e->v_IncLengthWhenInt = 40;
  return EDP_OP_CHANGED;
}

// ---- Fields with separators: date, time, frequency -----------------------------------------------------
struct Layout {
  u8 sep[2];  // separator positions (0xFF: none)
};
bool IsSep(const Layout& l, u16 c) { return c == l.sep[0] || c == l.sep[1]; }
u16 Last(const t_edp_EditorDef* e) { return e->v_MaxLength > 0 ? static_cast<u16>(e->v_MaxLength - 1) : 0; }
u8 FieldLeft(t_edp_EditorDef* e, u8 p, const Layout& l) {
  u16& c = e->v_CursorPosition;
  if (c == 0) return EDP_OP_REFUSED;
  if (p == EDP_LONG_PRESS) {
    c = 0;
  } else if (c > Last(e)) {
    c = Last(e);
  } else {
    --c;
    if (IsSep(l, c) && c > 0) --c;
  }
  Tone(k_ToneAccepted);
  return EDP_OP_CHANGED;
}
u8 FieldRight(t_edp_EditorDef* e, u8 p, const Layout& l) {
  u16& c = e->v_CursorPosition;
  if (c >= Last(e)) {
    c = Last(e);
    return EDP_OP_REFUSED;
  }
  if (p == EDP_LONG_PRESS) {
    c = Last(e);
  } else {
    ++c;
    if (IsSep(l, c)) ++c;
  }
  Tone(k_ToneAccepted);
  return EDP_OP_CHANGED;
}
// Writes an accepted digit and moves on (back to 0 after the last position).
u8 FieldWrite(t_edp_EditorDef* e, u8 d, const Layout& l) {
  u16& c = e->v_CursorPosition;
  if (c + 1u >= e->v_TextSize) return EDP_OP_REFUSED;
  if (c >= Len(e)) Text(e)[c + 1] = 0;
  Text(e)[c] = static_cast<char>('0' + Value(d));
  ++c;
  if (IsSep(l, c)) ++c;
  if (c > Last(e)) c = 0;
  Tone(DigitTone(d));
  return EDP_OP_CHANGED;
}
u8 Num(const char* t, u16 i) { return IsDigit(t[i]) ? static_cast<u8>(t[i] - '0') : 0; }
u8 Num2(const char* t, u16 i) { return static_cast<u8>(10 * Num(t, i) + Num(t, static_cast<u16>(i + 1))); }

// ---- Date engine -----------------------------------------------------------------------------------------
const char* const ar_edp_DateFormat[4] = {"  /  /    ", "--/--/----", "  /  /    ", "--/--/----"};
const char* const ar_edp_DateFormatYMD[4] = {"    /  /  ", "----/--/--", "    /  /  ", "----/--/--"};
const u8 vr_edp_DateDayDef[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Year limits by mask 0-6: 1910..2098 (masks 0, 1, 4), 1990..2098 (2, 3, 5), 1999..2098 (6).
const u8 vrl_DateTenWhen9YearDef[7] = {0, 0, 8, 8, 0, 8, 8};
const u8 vrl_DateTenWhen0YearDef[7] = {9, 9, 9, 9, 9, 9, 9};
const u8 vrl_DateUnitWhen9YearDef[7] = {0, 0, 0, 0, 0, 0, 9};
const u8 vrl_DateUnitWhen0YearDef[7] = {8, 8, 8, 8, 8, 8, 8};
bool DayFirst() { return edp_LookDateFormat() == 0; }
Layout DateLayout() { return DayFirst() ? Layout{{2, 5}} : Layout{{4, 7}}; }
bool Leap(u16 y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

void edp1_55InitDateEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = 0;
  if (e->v_TextSize < 11) return;
  const char* const* tpl = DayFirst() ? ar_edp_DateFormat : ar_edp_DateFormatYMD;
  char* t = Text(e);
  if (Len(e) == 0) {
    if (e->v_MaskType < 4) SetText(e, tpl[e->v_MaskType]);
    return;
  }
  // A given text: its three parts right-aligned with leading zeros in the template's fields.
  const u8 m = e->v_MaskType >> 1 < 4 ? static_cast<u8>(e->v_MaskType >> 1) : 3;
  const u8 w[3] = {static_cast<u8>(DayFirst() ? 2 : 4), 2, static_cast<u8>(DayFirst() ? 4 : 2)};
  char part[3][8] = {};
  const char* s = t;
  for (int i = 0; i < 3; ++i) {
    const char* end = i < 2 ? std::strchr(s, '/') : nullptr;
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - s) : std::strlen(s);
    std::memcpy(part[i], s, n < w[i] ? n : w[i]);
    if (end == nullptr) {
      for (int j = i + 1; j < 3; ++j) part[j][0] = 0;
      break;
    }
    s = end + 1;
  }
  char out[11];
  std::memcpy(out, tpl[m], sizeof out);
  u8 at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t n = std::strlen(part[i]);
    for (u8 j = 0; j < w[i]; ++j) out[at + j] = j + n < w[i] ? '0' : part[i][j + n - w[i]];
    if (i == 2 && n > 0) {
      // The last field takes the characters behind the second separator.
      for (u8 j = 0; j < w[i]; ++j) out[at + j] = j < n ? part[i][j] : '0';
    }
    at = static_cast<u8>(at + w[i] + 1);
  }
  SetText(e, out);
}
// Whether digit v is acceptable at position c of a date text t.
bool DateDigitOk(const char* t, u16 c, u8 v, u8 mask) {
  const bool df = DayFirst();
  const u16 y0 = df ? 6 : 0, m0 = df ? 3 : 5, d0 = df ? 0 : 8;
  mask = mask > 6 ? 6 : mask;
  const u8 day = Num2(t, d0), month = Num2(t, m0);
  if (c == d0) return v < 4;
  if (c == d0 + 1) {
    const u8 dd = static_cast<u8>(10 * Num(t, d0) + v);
    if (dd < 1 || dd > 31) return false;
    // Year first the day comes last: it must also fit the month (and February's year).
    if (!df && month >= 1 && month <= 12) {
      if (dd > vr_edp_DateDayDef[month - 1]) return false;
      const u16 y = static_cast<u16>(100 * Num2(t, 0) + Num2(t, 2));
      if (month == 2 && dd >= 29 && !Leap(y)) return false;
    }
    return true;
  }
  if (c == m0) return v < 2;
  if (c == m0 + 1) {
    const u8 mm = static_cast<u8>(10 * Num(t, m0) + v);
    return mm >= 1 && mm <= 12 && vr_edp_DateDayDef[mm - 1] >= day;
  }
  const u8 hi = Num(t, y0), lo = Num(t, y0 + 1u);
  const bool after19 = hi == 1 && lo == 9, after20 = hi == 2 && lo == 0;
  if (c == y0) return v == 1 || v == 2;
  if (c == y0 + 1) return (hi == 1 && v == 9) || (hi == 2 && v == 0);
  if (c == y0 + 2) {
    if (after19) return v > vrl_DateTenWhen9YearDef[mask];
    if (after20) return v <= vrl_DateTenWhen0YearDef[mask];
    return false;
  }
  if (c == y0 + 3) {
    const u8 tens = Num(t, y0 + 2u);
    bool ok = false;
    if (after20) ok = tens == 9 ? v <= vrl_DateUnitWhen0YearDef[mask] : true;
    if (after19) ok = v >= vrl_DateUnitWhen9YearDef[mask];
    const u16 y = static_cast<u16>(1000 * hi + 100 * lo + 10 * tens + v);
    if (ok && month == 2 && day >= 29 && !Leap(y)) ok = false;
    return ok;
  }
  return false;
}
u8 edp1_101AddDateDigitInEditedString(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return EDP_OP_DONE;
  if (d == 0 || d > 10 || edp1_102SearchStatus(e) == EDP_FULL || Len(e) < 10) return EDP_OP_REFUSED;
  if (!DateDigitOk(Text(e), e->v_CursorPosition, Value(d), e->v_MaskType)) return EDP_OP_REFUSED;
  return FieldWrite(e, d, DateLayout());
}
u8 edp1_MoveLeftDate(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldLeft(e, p, DateLayout()); }
u8 edp1_MoveRightDate(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldRight(e, p, DateLayout()); }

// ---- Time engines ------------------------------------------------------------------------------------------
const char* const ar_edp_TimeFormat[2] = {"  :  ", "--:--"};
struct TimeDef {
  u8 hi[5], lo[5], maxHour, minHour;
};
const TimeDef ar_edp_TimeDef[3] = {
    {{2, 3, 0, 5, 9}, {0, 0, 0, 0, 0}, 23, 0},  // 24 hours
    {{1, 2, 0, 5, 9}, {0, 1, 0, 0, 0}, 12, 1},  // 12 hours
    {{9, 9, 0, 5, 9}, {0, 0, 0, 0, 0}, 99, 0},  // duration
};
const TimeDef& TimeRow(u8 vp_Mask) { return ar_edp_TimeDef[(vp_Mask & 3) > 2 ? 0 : (vp_Mask & 3)]; }
constexpr Layout k_TimeLayout{{2, 0xFF}};

void edp1_54InitTimeEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  if (edp_LookTimeFormat() == 1 && e->v_MaskType != 2) e->v_MaskType = 1;
  e->v_CursorPosition = 0;
  if (e->v_TextSize < 6) return;
  char* t = Text(e);
  if (Len(e) <= 1) {
    SetText(e, ar_edp_TimeFormat[(e->v_MaskType >> 1) & 1]);
    return;
  }
  const char* colon = std::strchr(t, ':');
  const std::size_t hn = colon != nullptr ? static_cast<std::size_t>(colon - t) : std::strlen(t);
  const char* mins = colon != nullptr ? colon + 1 : "";
  const std::size_t mn = std::strlen(mins);
  char out[6] = "00:00";
  if (hn >= 2) {
    out[0] = t[hn - 2];
    out[1] = t[hn - 1];
  } else if (hn == 1) {
    out[1] = t[0];
  }
  if (mn >= 2) {
    out[3] = mins[0];
    out[4] = mins[1];
  } else if (mn == 1) {
    out[4] = mins[0];
  }
  SetText(e, out);
}
u8 edp1_100AddTimeDigitInEditedString(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return EDP_OP_DONE;
  const u16 c = e->v_CursorPosition;
  if (d == 0 || d > 10 || edp1_102SearchStatus(e) == EDP_FULL || Len(e) < 5 || c > 4 || c == 2) return EDP_OP_REFUSED;
  const TimeDef& r = TimeRow(e->v_MaskType);
  const u8 v = Value(d), first = Num(Text(e), 0);
  bool ok = v <= r.hi[c] && v >= r.lo[c];
  if (v > r.hi[c] && c == 1 && first < r.hi[0]) ok = v >= r.lo[c];
  if (v < r.lo[c] && c == 1 && first > r.lo[0]) ok = true;
  if (!ok) return EDP_OP_REFUSED;
  return FieldWrite(e, d, k_TimeLayout);
}
u8 edp1_MoveLeftTime(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldLeft(e, p, k_TimeLayout); }
u8 edp1_MoveRightTime(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldRight(e, p, k_TimeLayout); }

void edp1_56InitTimeAutoIncDecEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  if (Len(e) == 0 && e->v_TextSize >= 6) SetText(e, "00:00");
  e->v_CursorPosition = 5;
}
u8 edp1_140AddTimeDigitInAutoIncDec(t_RtkObject*, t_edp_EditorDef*, u8, u8) { return EDP_OP_NOT_EDITOR; }
u8 StepTime(t_edp_EditorDef* e, bool vp_Up) {
  if (e->v_TextSize < 6 || Len(e) < 5) return EDP_OP_REFUSED;
  const TimeDef& r = ar_edp_TimeDef[e->v_MaskType & 1];
  int h = Num2(Text(e), 0), m = Num2(Text(e), 3);
  if (vp_Up) {
    if (++m > 59) {
      m = 0;
      h = h >= r.maxHour ? r.minHour : h + 1;
    }
  } else if (--m < 0) {
    m = 59;
    h = h <= r.minHour ? r.maxHour : h - 1;
  }
  char out[8];
  std::snprintf(out, sizeof out, "%02d:%02d", h % 100, m % 60);
  SetText(e, out);
  return EDP_OP_CHANGED;
}
u8 edp1_156MoveLeftTimeInAutoIncDec(t_RtkObject*, t_edp_EditorDef* e, u8) { return StepTime(e, false); }
u8 edp1_157MoveRightTimeInAutoIncDec(t_RtkObject*, t_edp_EditorDef* e, u8) { return StepTime(e, true); }

// ---- Calculator engine --------------------------------------------------------------------------------------
constexpr char k_Operators[] = "+-*/%()";
constexpr u8 k_NbOperators = 7, k_CalcMax = 50;
struct t_edp_calculator {
  char InputStr[k_CalcMax + 1];
  u8 CurOperator, fOperator, fPoint;
};
t_edp_calculator s_edp_calculator{};

void ClearResult() {
  fCalculatorResult = 0;
  std::memset(CalculatorResultString, 0, sizeof CalculatorResultString);
}
void FormatCalculator(t_edp_EditorDef* e) {
  std::memset(s_edp_calculator.InputStr, 0, sizeof s_edp_calculator.InputStr);
  std::strncpy(s_edp_calculator.InputStr, Text(e), k_CalcMax);
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
}
// The expression starts again from the result shown.
void RestartFromResult(t_edp_EditorDef* e) {
  char r[k_CalcMax + 1] = {};
  std::strncpy(r, CalculatorResultString,
               sizeof CalculatorResultString < k_CalcMax ? sizeof CalculatorResultString : k_CalcMax);
  Clear108(e);
  SetText(e, r);
  e->v_CursorPosition = Len(e);
  s_edp_calculator.fOperator = 0;
  ClearResult();
}
void edp1_InitCalculatorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = 0;
  e->p_EchoStr = nullptr;
  s_edp_calculator = t_edp_calculator{};
  fCalculatorResult = 0;
}
u8 edp1_AddDigitInCalculator(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return EDP_OP_DONE;
  t_edp_calculator& s = s_edp_calculator;
  if (std::strlen(s.InputStr) >= k_CalcMax || d == 0 || d > EDP_DIGIT_HASH || !Room(e)) return Rejected();
  char* t = Text(e);
  u16& c = e->v_CursorPosition;
  if (d <= 10) {
    if (fCalculatorResult == 1) Clear108(e);
    ClearResult();
    InsertAt(e, ar_edp_ASCIINum[d]);
    ++c;
    s.CurOperator = s.fOperator = s.fPoint = 0;
    Tone(DigitTone(d));
  } else if (d == EDP_DIGIT_HASH) {
    if (fCalculatorResult == 1) RestartFromResult(e);
    ClearResult();
    if (s.fOperator == 1 && c > 0) {
      t[c - 1] = k_Operators[s.CurOperator];
    } else {
      InsertAt(e, k_Operators[s.CurOperator]);
      ++c;
    }
    s.fOperator = 1;
    s.fPoint = 0;
    s.CurOperator = static_cast<u8>((s.CurOperator + 1) % k_NbOperators);
    Tone(DigitTone(EDP_DIGIT_HASH));
  } else {
    if (fCalculatorResult == 1) {
      RestartFromResult(e);
      s.CurOperator = s.fPoint = 0;
    }
    // The number around the cursor holds a point already.
    u16 b = c, f = c;
    const u16 n = Len(e);
    while (b > 0 && (IsDigit(t[b - 1]) || t[b - 1] == '.')) --b;
    while (f < n && (IsDigit(t[f]) || t[f] == '.')) ++f;
    for (u16 i = b; i < f; ++i)
      if (t[i] == '.') return Rejected();
    InsertAt(e, '.');
    ++c;
    s.fOperator = s.CurOperator = 0;
    s.fPoint = 1;
    Tone(DigitTone(EDP_DIGIT_STAR));
  }
  FormatCalculator(e);
  return EDP_OP_CHANGED;
}
void CalculatorFlagsOff() {
  s_edp_calculator.CurOperator = s_edp_calculator.fOperator = s_edp_calculator.fPoint = 0;
  ClearResult();
}
u8 edp1_ClearCalculator(t_RtkObject*, t_edp_EditorDef* e, u8 mode) {
  mode == EDP_CLEAR_ONE ? Remove107(e) : Clear108(e);
  CalculatorFlagsOff();
  FormatCalculator(e);
  if (mode == EDP_CLEAR_RESET) return EDP_OP_DONE;
  Tone(k_ToneAccepted);
  return EDP_OP_CHANGED;
}
u8 edp1_CalculatorMoveLeft(t_RtkObject*, t_edp_EditorDef* e, u8 p) {
  CalculatorFlagsOff();
  return Move(e, p, false);
}
u8 edp1_CalculatorMoveRight(t_RtkObject*, t_edp_EditorDef* e, u8 p) {
  CalculatorFlagsOff();
  return Move(e, p, true);
}

// ---- Conversion engine ------------------------------------------------------------------------------------------
constexpr u8 k_ConvMax = 15;
struct t_edp_conversion {
  char InputStr[k_ConvMax + 1];
  u8 ConversionType, ConversionCurFocus, fPoint, fMinus;
};
t_edp_conversion s_edp_conversion{};
void FormatConversion(t_edp_EditorDef* e) {
  std::memset(s_edp_conversion.InputStr, 0, sizeof s_edp_conversion.InputStr);
  std::strncpy(s_edp_conversion.InputStr, Text(e), k_ConvMax);
  e->v_LengthOfInputString = static_cast<u8>(Len(e));
}
void edp1_InitConversionData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = 0;
  std::memset(s_edp_conversion.InputStr, 0, sizeof s_edp_conversion.InputStr);
  s_edp_conversion.fPoint = s_edp_conversion.fMinus = 0;
}
u8 edp1_AddDigitInConversion(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return EDP_OP_DONE;
  t_edp_conversion& s = s_edp_conversion;
  const bool room = std::strlen(s.InputStr) < k_ConvMax && Room(e);
  if (s.ConversionCurFocus != EDP_CONVERSION_FOCUS_EDITOR || d == 0 || d > EDP_DIGIT_HASH) return Rejected();
  u16& c = e->v_CursorPosition;
  if (d == EDP_DIGIT_STAR) {
    if (s.fPoint || !room) return Rejected();
    InsertAt(e, '.');
    ++c;
    s.fPoint = 1;
    Tone(DigitTone(EDP_DIGIT_STAR));
  } else if (d == EDP_DIGIT_HASH) {
    if (s.ConversionType != EDP_TEMPERATURE) return Rejected();
    if (Text(e)[0] == '-') {
      RemoveAt(e, 0);
      if (c > 0) --c;
      s.fMinus = 0;
    } else {
      if (!room) return Rejected();
      const u16 keep = c;
      c = 0;
      InsertAt(e, '-');
      c = static_cast<u16>(keep + 1);
      s.fMinus = 1;
    }
    Tone(DigitTone(EDP_DIGIT_HASH));
  } else {
    if (!room) return Rejected();
    InsertAt(e, ar_edp_ASCIINum[d]);
    ++c;
    Tone(DigitTone(d));
  }
  FormatConversion(e);
  return EDP_OP_CHANGED;
}
u8 edp1_ClearConversion(t_RtkObject*, t_edp_EditorDef* e, u8 mode) {
  t_edp_conversion& s = s_edp_conversion;
  if (s.ConversionCurFocus != EDP_CONVERSION_FOCUS_EDITOR && mode != EDP_CLEAR_RESET) return EDP_OP_REFUSED;
  if (mode == EDP_CLEAR_ONE) {
    Remove107(e);
    s.fMinus = Text(e)[0] == '-';
    s.fPoint = std::strchr(Text(e), '.') != nullptr;
  } else {
    Clear108(e);
    s.fMinus = s.fPoint = 0;
  }
  FormatConversion(e);
  if (mode == EDP_CLEAR_RESET) return EDP_OP_DONE;
  Tone(k_ToneAccepted);
  return EDP_OP_CHANGED;
}
u8 edp1_ConversionMoveLeft(t_RtkObject*, t_edp_EditorDef* e, u8 p) {
  const t_edp_conversion& s = s_edp_conversion;
  if (s.ConversionCurFocus != EDP_CONVERSION_FOCUS_EDITOR) return EDP_OP_REFUSED;
  if (s.ConversionType == EDP_TEMPERATURE && s.fMinus && e->v_CursorPosition < 2) return Rejected();
  return Move(e, p, false);
}
u8 edp1_ConversionMoveRight(t_RtkObject*, t_edp_EditorDef* e, u8 p) {
  if (s_edp_conversion.ConversionCurFocus != EDP_CONVERSION_FOCUS_EDITOR) return EDP_OP_REFUSED;
  if (e->v_CursorPosition >= e->v_MaxLength) return Rejected();
  return Move(e, p, true);
}

// ---- FM frequency engine ("ddd.dd", 87.50 to 108.00 MHz) ------------------------------------------------------------
constexpr Layout k_FreqLayout{{3, 0xFF}};
void edp1_InitFreqEditorData(t_RtkObject*, t_edp_EditorDef* e) {
  e->v_CursorPosition = 0;
  if (e->v_TextSize > 9) Text(e)[9] = 0;
}
bool FreqDigitOk(const char* t, u16 c, u8 v) {
  const u8 a = Num(t, 0), b = Num(t, 1), d2 = Num(t, 2);
  switch (c) {
    case 0:
      return v <= 1;
    case 1:
      return a == 0 ? (v == 8 || v == 9) : v == 0;
    case 2:
      if (a == 0 && b == 8) return v >= 7;
      if (a == 0 && b == 9) return true;
      return v <= 8;
    case 4:
      if (a == 1 && b == 0 && d2 == 8) return v == 0;
      if (a == 0 && b == 8 && d2 == 7) return v >= 5;
      return true;
    case 5:
      return !(a == 1 && b == 0 && d2 == 8) || v == 0;
    default:
      return false;
  }
}
u8 edp1_AddFreqDigitInEditedString(t_RtkObject*, t_edp_EditorDef* e, u8 d, u8 p) {
  if (p == EDP_LONG_PRESS) return EDP_OP_DONE;
  u16& c = e->v_CursorPosition;
  if (d == 0 || d > 10 || c >= e->v_MaxLength || e->v_TextSize < 8) return EDP_OP_REFUSED;
  char* t = Text(e);
  if (!FreqDigitOk(t, c, Value(d))) return EDP_OP_REFUSED;
  // The text keeps its form: digits before the cursor, the point at 3.
  for (u16 i = Len(e); i < c; ++i) t[i] = i == 3 ? '.' : '0';
  if (c >= Len(e)) t[c + 1] = 0;
  t[c] = static_cast<char>('0' + Value(d));
  if (c >= 3 && t[3] != '.') t[3] = '.';
  if (c < 5) ++c;
  if (c == 3) c = 4;
  Tone(DigitTone(d));
  return EDP_OP_CHANGED;
}
u8 edp1_MoveLeftFreq(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldLeft(e, p, k_FreqLayout); }
u8 edp1_MoveRightFreq(t_RtkObject*, t_edp_EditorDef* e, u8 p) { return FieldRight(e, p, k_FreqLayout); }

// ---- Predictive-text types: their keys go to the predictive-text parsers, not built here -------------
constexpr u32 k_NumFlags = EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION;
constexpr u32 k_DialFlags = EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION |
                            EDP_CHECK_GSM_STRING | EDP_WAIT_PAUSE;
constexpr u32 k_PhoneFlags =
    EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION | EDP_WAIT_PAUSE;
constexpr u32 k_ScratchFlags = EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION |
                               EDP_CHECK_GSM_DEBUG_STRING | EDP_KEY_RELEASE | EDP_WAIT_PAUSE;
constexpr u32 k_AlphaFlags =
    EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION | EDP_DIGIT_AUTO_REPEAT;
constexpr u32 k_StarHash = EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_CLEAR_ACTION;
constexpr u32 k_FieldFlags = EDP_CLEAR_ACTION | EDP_STATUS_CALC;
// The letter editors take their keys through the predictive-text key parser (edp8t9edit.cpp).
constexpr t_edp_AllowedKeys k_T9Row = {k_AlphaFlags, edp4_InitT9, nullptr, nullptr, nullptr, nullptr};

}  // namespace

extern const t_edp_AllowedKeys ar_edp_EditorSpecif[EDP_NOT_EDIT] = {
    // 0 numeric
    {k_NumFlags, edp1_50InitNumericEditorData, edp1_106AddDigitInEditedString, edp1_126ClearNumericDigit,
     edp1_150MoveLeft, edp1_151MoveRight},
    // 1 dial preparation, 2 restricted
    {k_DialFlags, edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_127ClearPhoneDigit,
     edp1_150MoveLeft, edp1_151MoveRight},
    {k_DialFlags, edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_132ClearPhoneRestrictedDigit,
     edp1_152MoveLeftForRestrictedPhoneEditor, edp1_151MoveRight},
    // 3 phone number, 4 restricted
    {k_PhoneFlags, edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_127ClearPhoneDigit,
     edp1_150MoveLeft, edp1_151MoveRight},
    {k_PhoneFlags, edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_132ClearPhoneRestrictedDigit,
     edp1_152MoveLeftForRestrictedPhoneEditor, edp1_151MoveRight},
    // 5 scratch pad
    {k_ScratchFlags, edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_127ClearPhoneDigit,
     edp1_150MoveLeft, edp1_151MoveRight},
    // 6 letters
    {k_AlphaFlags, edp1_52InitAlphanumericEditorData, edp1_110AddCharInEditedString, edp1_128ClearChar,
     edp1_150MoveLeft, edp1_151MoveRight},
    // 7 password
    {k_StarHash, edp1_51InitPasswordEditorData, edp1_125PasswordDigitInEditedString, edp1_129ClearPasswordDigit,
     edp1_150MoveLeft, edp1_151MoveRight},
    // 8 date, 9 time, 10 time stepping
    {k_FieldFlags, edp1_55InitDateEditorData, edp1_101AddDateDigitInEditedString, nullptr, edp1_MoveLeftDate,
     edp1_MoveRightDate},
    {k_FieldFlags, edp1_54InitTimeEditorData, edp1_100AddTimeDigitInEditedString, nullptr, edp1_MoveLeftTime,
     edp1_MoveRightTime},
    {k_FieldFlags, edp1_56InitTimeAutoIncDecEditorData, edp1_140AddTimeDigitInAutoIncDec, nullptr,
     edp1_156MoveLeftTimeInAutoIncDec, edp1_157MoveRightTimeInAutoIncDec},
    // 11 calculator, 12 conversion
    {k_StarHash, edp1_InitCalculatorData, edp1_AddDigitInCalculator, edp1_ClearCalculator, edp1_CalculatorMoveLeft,
     edp1_CalculatorMoveRight},
    {k_StarHash, edp1_InitConversionData, edp1_AddDigitInConversion, edp1_ClearConversion, edp1_ConversionMoveLeft,
     edp1_ConversionMoveRight},
    // 13 price per unit
    {EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION | EDP_ONLY_ONE_POINT, edp1_50InitNumericEditorData,
     edp1_147AddDigitInPuct, edp1_126ClearNumericDigit, edp1_150MoveLeft, edp1_151MoveRight},
    // 14 toolkit dial
    {EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION | EDP_INTERNATIONAL_IN_STR,
     edp1_53InitPhoneEditorData, edp1_109AddPhoneDigitInEditedString, edp1_127ClearPhoneDigit, edp1_150MoveLeft,
     edp1_151MoveRight},
    // 15 toolkit password
    {EDP_STAR_ALLOWED | EDP_HASH_ALLOWED | EDP_SPEED_MOVE_ALLOWED | EDP_CLEAR_ACTION, edp1_50InitNumericEditorData,
     edp1_106AddDigitInEditedString, edp1_126ClearNumericDigit, edp1_150MoveLeft, edp1_151MoveRight},
    // 16 IP address
    {k_NumFlags, edp1_59InitIPAddressEditorData, edp1_148AddDigitInIP, edp1_126ClearNumericDigit, edp1_150MoveLeft,
     edp1_151MoveRight},
    // 17 access-point name
    {k_NumFlags, edp1_52InitAlphanumericEditorData, edp1_148AddCharInApn, edp1_128ClearChar, edp1_150MoveLeft,
     edp1_151MoveRight},
    // 18 to 24 predictive text (23 also counts a leading '+')
    k_T9Row,
    k_T9Row,
    k_T9Row,
    k_T9Row,
    k_T9Row,
    {k_AlphaFlags | EDP_INTERNATIONAL_IN_STR, nullptr, nullptr, nullptr, nullptr, nullptr},
    k_T9Row,
    // 25 FM frequency
    {k_FieldFlags, edp1_InitFreqEditorData, edp1_AddFreqDigitInEditedString, nullptr, edp1_MoveLeftFreq,
     edp1_MoveRightFreq},
};

u8 edp1_102SearchStatus(const t_edp_EditorDef* e) {
  const u16 n = edp_TextLength(e), c = e->v_CursorPosition;
  const char* t = e->p_EditResult;
  if (ar_edp_EditorSpecif[e->v_EditorType].v_Flags & EDP_STATUS_CALC) {
    if (c == 0) return EDP_EMPTY;
    return c == n ? EDP_FULL : EDP_NORMAL;
  }
  if (e->v_EditorType == EDP_IP_ADDRESS_EDIT && t != nullptr) {
    if (c == 0 && std::strcmp(t, "0.0.0.0") == 0) return EDP_EMPTY;
    if (c >= 3 && c <= n && (c == n || t[c] == '.') && IpStepAllowed(t, c)) return EDP_FULL;
    return EDP_NORMAL;
  }
  if (n == 0) return EDP_EMPTY;
  if (n >= e->v_MaxLength + e->v_IncLengthWhenInt) return EDP_FULL;
  if (e->v_MinLength != 0xFFFF) return n >= e->v_MinLength ? EDP_START_OF_VALIDATION : EDP_END_OF_VALIDATION;
  return EDP_NORMAL;
}

void edp1_114InitPhoneEditData(t_edp_EditorDef* e) {
  e->v_WildAllowed = 0;
  e->v_IncLengthWhenInt = 0;
  if (!IsPhone(e) || e->p_EditResult == nullptr) return;
  e->v_WaitAllowed = e->v_Subaddress = e->v_IntAllowed = 1;
  char* t = e->p_EditResult;
  const u16 n = edp_TextLength(e);
  for (u16 i = 0; i < n; ++i) {
    if (t[i] == 'W' || t[i] == 'P') {
      t[i] = 'P';
      e->v_WaitAllowed = 0;
    } else if (t[i] == '+' && e->v_EditorType != EDP_DIAL_STK_EDIT) {
      e->v_IntAllowed = 0;
      if (i == 0 && !(Flags(e) & EDP_INTERNATIONAL_IN_STR)) e->v_IncLengthWhenInt = 1;
    } else if (t[i] == '?' && !e->v_WildAllowed) {
      e->v_WildAllowed = 1;
      e->v_CursorPosition = i;
    }
  }
}

u8 edp1_111ChangeUpperLowercase(t_RtkObject* o, t_edp_EditorDef* e, u8 vp_Case) {
  if (!IsMultiTap(e) || e->v_CursorPosition == 0 || e->p_CnfChar == nullptr) return EDP_OP_REFUSED;
  if (e->v_AlphaNumTimeout != 0) {
    RtkStopTimer(edp_AlphaNumTimer(o));
    e->v_AlphaNumTimeout = 0;
  } else {
    --e->v_CursorPosition;
  }
  const u16 c = e->v_CursorPosition;
  if (c >= Len(e)) return EDP_OP_REFUSED;
  const u8 cnf = e->p_CnfChar[c];
  const u8 was = cnf & 0x80, index = (cnf >> 3) & 0x0F, digit = static_cast<u8>((cnf & 7) + 2);
  e->v_KeyLineInd = digit;
  e->v_CharInd = index;
  e->v_LowerOrUpperInd = was;
  auto pend = [&]() {
    RtkStartTimer(edp_AlphaNumTimer(o), Rtk06_3DetermineTaskNumber(PROCESS_EDP), EDP_ALPHANUM_TICKS, RTK_TIMER_ONE_SHOT,
                  0);
    e->v_AlphaNumTimeout = 1;
  };
  const int row = KeyRow(digit);
  if (was != vp_Case && cnf < 255 && row >= 0) {
    const u8* keys = CharTable(e)[vp_Case == k_Lower ? 1 : 0][row];
    const u8 count = KeyCount(keys);
    if (index < count) {
      Text(e)[c] = static_cast<char>(keys[index]);
      e->p_CnfChar[c] = CnfOf(vp_Case, index, digit);
      e->v_LowerOrUpperInd = vp_Case;
      e->v_CharInd = static_cast<u8>((index + 1) % count);
      pend();
      return EDP_OP_CHANGED;
    }
  }
  pend();
  return EDP_OP_REFUSED;
}

u8 edp1_GetCurCalculatorState(u8 vp_Kind) {
  switch (vp_Kind) {
    case EDP_CALCULATOR_FOPERATOR:
      return s_edp_calculator.fOperator;
    case EDP_CALCULATOR_CUROPERATOR:
      return s_edp_calculator.CurOperator == 0 ? 6 : static_cast<u8>(s_edp_calculator.CurOperator - 1);
    case EDP_CALCULATOR_FPOINT:
      return s_edp_calculator.fPoint;
    default:
      return vp_Kind;
  }
}
void edp1_SetCurConversionType(u8 vp_Type) { s_edp_conversion.ConversionType = vp_Type; }
void edp1_SetCurConversionFocus(u8 vp_Focus) { s_edp_conversion.ConversionCurFocus = vp_Focus; }
