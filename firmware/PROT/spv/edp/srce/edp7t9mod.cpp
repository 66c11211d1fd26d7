// The input modules of the letter editors: a module is five handlers (init, short
// press, key down, long press, terminate) that turn one phone key into an edit of
// the current field, through the host's text operations or the engine, and answer
// the result code the editor redraws by.
#include <cstring>

#include "edpt9h.h"
#include "hkbd.h"
#include "mg4.h"
#include "rtkconf.h"
#include "upv0fct.h"

u8 gv_SymbolTableOldIndex = 255;
int gnPrevMode = NB_MODULE;

namespace {

u8 v_SymPage = 0, v_SymIndex = 255;

T9FieldInfo* F() { return CurFieldInfo; }
GeneralPhoneState* S() { return CurPhoneState; }
int Lang() { return F() != nullptr ? (F()->nLdbNum & 0xFF) : 0; }
int Cur() { return GetCurModule(); }
void MarkLast(const MODULE* m) {
  if (S() != nullptr) S()->pAuxState->pLastActiveInputModule = m;
}
bool IsDigitKey(int k) { return T9PhoneKeyDigit(k) != 0; }
u16 DigitChar(int k) {
  const u8 d = T9PhoneKeyDigit(k);
  return static_cast<u16>(d == 10 ? '0' : '0' + d);
}
bool IsRtl(u16 c) {
  const BidiCharType t = GetBidiCharType(c, 0);
  return t == BIDI_CT_R || t == BIDI_CT_AL;
}
u16 CharBeforeCursor() { return F() != nullptr && F()->nCursor > 0 ? F()->psTxtBuf[F()->nCursor - 1] : 0; }
// A clear through the engine that removed a right-to-left character lowers the count.
int ClearToEngine() {
  const u16 before = CharBeforeCursor();
  const int r = HandlePhoneKey(T9PK_CLEAR);
  if (r && IsRtl(before) && gnBidiCharCount > 0) --gnBidiCharCount;
  return r;
}
int CursorBy(int k) {
  if (F() == nullptr) return 0;
  if (k == T9PK_LEFT) return F()->nCursor > 0 ? (T9SetCursorPos(static_cast<u16>(F()->nCursor - 1)), 1) : 0;
  return F()->nCursor < F()->nBufLen ? (T9SetCursorPos(static_cast<u16>(F()->nCursor + 1)), 1) : 0;
}
// At the end of the text the character is put, inside it is inserted through the engine.
int PutOrInsert(u16 c) { return IsCursorAtEnd() ? PutT9Char(c) : ExplicitT9Symbol(c); }
int KeyDown(int) { return 1; }
int NoTerminate() { return 1; }
int EngineMultiTap(u16 k) {
  const T9STATUS st = ProcessT9MultiTapKey(k);
  return st == T9STATNONE ? 1 : 0;
}
// Case cycle: none → shift → caps lock → lower case.
void CaseCycle() {
  const u32 b = T9GetMode();
  if (b & T9STATECAPS) {
    T9ControlEvent(T9CTRLSHIFTOFF);
    T9ControlEvent(T9CTRLCAPSOFF);
  } else if (b & T9STATESHIFT) {
    T9ControlEvent(T9CTRLSHIFTOFF);
    T9ControlEvent(T9CTRLCAPSON);
  } else {
    T9ControlEvent(T9CTRLSHIFTON);
  }
  SetStateChange(1);
}
// The messaging editor limited to the GSM default alphabet.
bool GsmOnly() { return mms_num_check == EDP_T9_MAGIC4 && gv_SmsMmsCharacterSupportIndex == 0; }
void HostLetters() {
  if (Lang() == T9L_ENGLISH || (GsmOnly() && Lang() != T9L_GREEK)) {
    SymbolReqHook = GetNextSymOnKey;
    T9ControlEvent(T9CTRLHOSTLETTERS);
  } else {
    SymbolReqHook = nullptr;
    T9ControlEvent(T9CTRLENGINELETTERS);
  }
}

// ---- Digit module --------------------------------------------------------------------------------
int DigitInit(void*) {
  T9ControlEvent(6);
  T9SetKey(0);
  return 1;
}
int DigitUp(int k) {
  if (IsDigitKey(k)) return T9ReturnFlag(PutT9Char(DigitChar(k)), k);
  if (k == T9PK_CLEAR) return T9ReturnFlag(HandlePhoneKey(k), k);
  if (k == T9PK_LEFT || k == T9PK_RIGHT) return T9ReturnFlag(CursorBy(k), k);
  return 0;
}
int DigitHold(int k) {
  if (k == T9PK_CLEAR || k == T9PK_LEFT || k == T9PK_RIGHT) return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
  return T9ReturnLongFlag(255, k);
}

// ---- Phone-number module -------------------------------------------------------------------------
int PhoneInit(void*) {
  T9SetKey(1);
  return 1;
}
int PhoneUp(int k) {
  if (IsDigitKey(k)) return T9ReturnFlag(PutOrInsert(DigitChar(k)), k);
  if (k == T9PK_HASH) return T9ReturnFlag(PutOrInsert('#'), k);
  if (k == T9PK_STAR) return T9ReturnFlag(PutOrInsert('*'), k);
  return DigitUp(k);
}
int PhoneHold(int k) {
  if (IsDigitKey(k) && k != T9PK_0) return T9ReturnLongFlag(255, k);
  if (k == T9PK_0 || k == T9PK_HASH || k == T9PK_STAR) {
    const u16 c = k == T9PK_0 ? '+' : k == T9PK_HASH ? '/' : 'P';
    if (F() == nullptr || F()->nCursor == 0) return T9ReturnLongFlag(0, k);
    HandleKeyEvent(F(), T9KEYCLEAR);
    return T9ReturnLongFlag(ExplicitT9Symbol(c), k);
  }
  return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
}

// ---- Number module -------------------------------------------------------------------------------
int NumberInit(void* pUnk) {
  if (pUnk != nullptr) gnPrevMode = *static_cast<int*>(pUnk);
  T9ControlEvent(33);
  T9SetKey(3);
  return 1;
}
int NumberTerminate() {
  MarkLast(&NumberModule);
  T9ControlEvent(6);
  return 1;
}
int NumberUp(int k) {
  if (IsDigitKey(k)) {
    const u16 c = DigitChar(k);
    const u16 n = T9InsertText(&c, 1);
    if (n != 0) T9SetWordLen(1);
    return T9ReturnFlag(n != 0, k);
  }
  if ((k == T9PK_HASH || k == T9PK_STAR) && mms_num_check == EDP_T9_MMS_NUM_MODE)
    return T9ReturnFlag(PutOrInsert(k == T9PK_HASH ? '#' : '*'), k);
  if (k == T9PK_LEFT || k == T9PK_RIGHT) return T9ReturnFlag(CursorBy(k), k);
  if (k == T9PK_UP || k == T9PK_DOWN) return 0;
  if (k == T9PK_CLEAR) return T9GetBufferLength() == 0 ? 0 : T9ReturnFlag(ClearToEngine(), k);
  return T9ReturnFlag(HandlePhoneKey(k), k);
}
int NumberHold(int k) {
  if ((IsDigitKey(k) && k != T9PK_0) || k == T9PK_SOFT2) return 0;
  if (k == T9PK_0) {
    const u16 c = '+';
    return T9ReturnLongFlag(T9InsertText(&c, 1) != 0, k);
  }
  return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
}

// ---- Letter module (multi-tap) -------------------------------------------------------------------
int LetterInit(void*) {
  GeneralPhoneState* s = S();
  if (s == nullptr) return 0;
  if (Lang() != (s->iPrimaryConfiguredLanguage & 0xFF))
    SetT9Language(static_cast<u16>(0x100 | (s->iPrimaryConfiguredLanguage & 0xFF)));
  if (Lang() != T9L_CHINESE && Lang() != T9L_KOREAN) T9ControlEvent(T9CTRLMULTITAP);
  const int t9 = GetT9ModeIndex(Lang());
  if (t9 < NB_MODULE) SetCurT9Module(t9);
  T9SetKey(Cur() == ONLY_ABC_MODULE ? 5 : 4);
  HostLetters();
  return 1;
}
int LetterTerminate() {
  MarkLast(&EnglishSpModule);
  return 1;
}
int LetterUp(int k) {
  MarkLast(&EnglishSpModule);
  const int l = Lang();
  if (IsDigitKey(k)) {
    const u8 pending = GetT9KeyState();
    RemoveT9Timer();
    const u16 len = T9GetBufferLength(), cur = T9GetCursorPos();
    const int r = HandlePhoneKey(k);
    const bool changed = T9GetBufferLength() != len || T9GetCursorPos() != cur;
    return T9ReturnFlag(r || (pending && !changed), k);
  }
  switch (k) {
    case T9PK_CLEAR: {
      const int r = ClearToEngine();
      if (GetT9KeyState()) ActivateTimer(v_edp_T9TimerID);
      return T9ReturnFlag(r, k);
    }
    case T9PK_HASH:
      if (IsMyWordMode() && l != T9L_THAI) {
        BeepError();
        return T9ReturnFlag(255, k);
      }
      RemoveT9Timer();
      if (l == T9L_THAI) return T9ReturnFlag(EngineMultiTap(T9KEYAMBIG12), k);
      return T9ReturnFlag(HandlePhoneKey(k), k);
    case T9PK_STAR:
      if (l == T9L_HEBREW || l == T9L_ARABIC) {
        BeepError();
        return T9ReturnFlag(255, k);
      }
      if (l == T9L_THAI) return T9ReturnFlag(EngineMultiTap(11), k);
      CaseCycle();
      return T9ReturnFlag(1, k);
    case T9PK_UP:
    case T9PK_DOWN:
      return 0;
    case T9PK_LEFT:
      RemoveT9Timer();
      return T9ReturnFlag(tonal_MoveLeft(), k);
    case T9PK_RIGHT:
      RemoveT9Timer();
      return T9ReturnFlag(tonal_MoveRight(), k);
    default:
      RemoveT9Timer();
      return T9ReturnFlag(HandlePhoneKey(k), k);
  }
}
int LetterHold(int k) {
  if (k == T9PK_SOFT2 && Cur() != ONLY_ABC_MODULE) return T9ReturnLongFlag(ChangeT9Mode(GetCurT9Module()), k);
  return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
}

// ---- Predictive modules ----------------------------------------------------------------------------
int PredictInit(void*) {
  GeneralPhoneState* s = S();
  if (s == nullptr) return 0;
  if (_gfSetNewLanguage) {
    SetT9Language(static_cast<u16>(0x100 | (s->iPrimaryConfiguredLanguage & 0xFF)));
    _gfSetNewLanguage = 0;
  }
  if ((T9GetMode() & T9STATEPREDICT) == 0) T9ControlEvent(T9CTRLPREDICTIVE);
  if (T9GetBufferLength() == 0) gnBidiCharCount = 0;
  T9SetKey(8);
  return 1;
}
int PredictTerminate() {
  MarkLast(&LatinT9Module);
  return 1;
}
int NextCandidate(int k, bool vp_Next) {
  const int r = vp_Next ? HandleNextKey(k) : HandlePrevKey(k);
  if (!r || T9GetTotalObjects() == 0) {
    SetStateChange(2);
    return T9R_NO_CAND;
  }
  return T9ReturnFlag(1, k);
}
int PredictUp(int k) {
  MarkLast(&LatinT9Module);
  const int l = Lang();
  int r = 0;
  if (k == T9PK_CLEAR) {
    if (S() != nullptr && S()->pAuxState->fCUdbPhraseEdit && T9GetBufferLength() == 0) return 0;
    r = T9ReturnFlag(ClearToEngine(), k);
  } else if (k == T9PK_1 || k == T9PK_HASH) {
    r = T9ReturnFlag(l == T9L_THAI && k == T9PK_HASH ? EngineMultiTap(T9KEYAMBIG12) : HandlePhoneKey(k), k);
  } else if (IsDigitKey(k) && k != T9PK_0) {
    const bool rtl = l == T9L_ARABIC || l == T9L_HEBREW;
    if (rtl) ++gnBidiCharCount;
    const int h = HandlePhoneKey(k);
    if (rtl && !h) --gnBidiCharCount;
    r = T9ReturnFlag(h, k);
  } else if (k == T9PK_0) {
    r = l == T9L_THAI ? T9ReturnFlag(HandlePhoneKey(k), k) : NextCandidate(T9PK_DOWN, true);
  } else if (k == T9PK_STAR) {
    if (l == T9L_HEBREW || l == T9L_ARABIC) {
      BeepError();
      return T9R_CASE;
    }
    r = T9ReturnFlag(HandlePhoneKey(k), k);
  } else if (k == T9PK_UP) {
    r = NextCandidate(k, false);
  } else if (k == T9PK_DOWN) {
    r = NextCandidate(k, true);
  } else {
    r = T9ReturnFlag(HandlePhoneKey(k), k);
  }
  if (k == T9PK_1 && Cur() == THAI_T9_MODULE && r == T9R_TEXT) T9SetWordLen(0);
  return r;
}
int PredictHold(int k) {
  if (k == T9PK_SOFT2) return T9ReturnLongFlag(ChangeT9Mode(ENGLISH_SP_MODULE), k);
  return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
}
int PhonalUp(int k) {
  MarkLast(&PhonalT9Module);
  if (k == T9PK_CLEAR) return T9ReturnFlag(HandlePhoneKey(k), k);
  if (k == T9PK_UP) return HandlePrevKey(k) ? T9ReturnFlag(1, k) : 0;
  if (k == T9PK_DOWN) {
    if (T9GetTotalObjects() == 0) {
      SetStateChange(2);
      return T9R_MODE;
    }
    if (!HandleNextKey(k)) SetStateChange(2);
    return T9R_TEXT;
  }
  u16 mk = 0;
  if (Lang() == T9L_THAI && PhoneKey2T9MultiTapKey(k, &mk) && mk >= 11 && mk <= 12)
    return EngineMultiTap(mk) ? T9R_TEXT : 0;
  const int r = T9ReturnFlag(HandlePhoneKey(k), k);
  if (k == T9PK_1 && Lang() == T9L_THAI && r == T9R_TEXT) T9SetWordLen(0);
  return r;
}

// ---- Symbol module -----------------------------------------------------------------------------------
const u16 (*SymTable())[T9SYM_PER_PAGE] { return GsmOnly() ? BasicLatin_ForGSMAlphabet : BasicLatin; }
int SymbolInit(void*) {
  v_SymPage = 0;
  v_SymIndex = 255;
  gv_SymbolTableOldIndex = 255;
  T9SetKey(2);
  return 1;
}
int SymbolTerminate() {
  MarkLast(&SymbolModule);
  T9ControlEvent(4);
  return 1;
}
// The octets of a character in UTF-8.
u16 Utf8Len(u16 c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }
int SymbolUp(int k) {
  const u8 d = T9PhoneKeyDigit(k);
  if (d >= 1 && d <= 9) {
    const u16 c = SymTable()[v_SymPage][d - 1];
    if (c == 0 || c == ' ') {
      v_SymIndex = 255;
      return 0;
    }
    v_SymIndex = static_cast<u8>(d - 1);
    int done = 0;
    if (c == T9SYM_LINEFEED) {
      done = ExplicitT9Symbol('\n');
      T9SetWordLen(0);
    } else if (T9GetBufferLength() + Utf8Len(c) <= T9GetBufferLengthMax()) {
      done = T9InsertText(&c, 1) != 0;
      if (done) T9SetWordLen(1);
    }
    if (done) gv_SymbolTableOldIndex = v_SymIndex;
    return T9ReturnFlag(done, k);
  }
  if (k == T9PK_0) return 0;
  if (k == T9PK_LEFT || k == T9PK_RIGHT) return T9ReturnFlag(CursorBy(k), k);
  if (k == T9PK_UP || k == T9PK_DOWN) {
    v_SymPage =
        static_cast<u8>(k == T9PK_UP ? (v_SymPage + T9SYM_PAGES - 1) % T9SYM_PAGES : (v_SymPage + 1) % T9SYM_PAGES);
    v_SymIndex = 255;
    gv_SymbolTableOldIndex = 255;
    return T9ReturnFlag(1, k);
  }
  return T9ReturnFlag(HandlePhoneKey(k), k);
}
int SymbolHold(int k) {
  if (k == T9PK_CLEAR || k == T9PK_STAR) return T9ReturnLongFlag(HandlePressHoldButtonCommon(k), k);
  return 0;
}

// Thai: TIS-620 code of a character of the Thai block; the dead (non-spacing) ones.
bool IsThai(u16 c) { return c >= 0x0E00 && c <= 0x0E7F; }
u16 Tis(u16 c) { return static_cast<u16>(c - 0x0E00 + 0xA0); }
bool ThaiDead(u16 c) {
  const u16 t = Tis(c);
  return t == 0xD1 || (t >= 0xD4 && t <= 0xDA) || (t >= 0xE7 && t <= 0xEE);
}
// WTT 2.0 character classes of TIS-620 0xA0-0xFF (CTRL 0, NON 1, CONS 2, LV 3, FV1 4, FV2 5, FV3 6,
// BV1 7, BV2 8, BD 9, TONE 10, AD1 11, AD2 12, AD3 13, AV1 14, AV2 15, AV3 16).
constexpr u8 k_WttClass[96] = {
    1, 2,  2, 2, 2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  // A0-AF
    2, 2,  2, 2, 2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  // B0-BF
    2, 2,  2, 2, 6,  2,  6,  2,  2,  2,  2,  2,  2,  2,  2,  1,  // C0-CF
    4, 14, 4, 4, 15, 16, 16, 16, 7,  8,  9,  0,  0,  0,  0,  1,  // D0-DF
    3, 3,  3, 3, 3,  5,  1,  11, 10, 10, 10, 10, 12, 13, 12, 1,  // E0-EF
    1, 1,  1, 1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0,  // F0-FF
};
u8 WttClass(u16 c) { return IsThai(c) ? k_WttClass[Tis(c) - 0xA0] : 1; }
// WTT 2.0 display table: does (leading class, following class) compose into one cell?
bool WttCompose(u8 lead, u8 cur) {
  if (lead == 2) return cur >= 7;  // consonant: vowels below/above, tones, diacritics
  if (lead == 14 || lead == 15 || lead == 16 || lead == 7 || lead == 8) return cur == 10 || cur == 11 || cur == 12;
  return false;
}
// Latin classes: 2 plain vowel, 3 consonant, 4-6 vowels with marks, 8 tone marks.
u8 LatinClass(u16 c) {
  if (c == 0x0340) c = 0x0300;
  if (c == 0x0341) c = 0x0301;
  if (c >= 0x0300 && c <= 0x036F) return ((c <= 0x034F) || (c >= 0x0360 && c <= 0x0362)) ? 8 : 1;
  if (c < 0x20) return 0;
  const u16 l = static_cast<u16>(c | 0x20);
  if (c < 0x80 && l >= 'a' && l <= 'z')
    return (l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u' || l == 'y') ? 2 : 3;
  if (c >= 0xC0 && c <= 0x22F && c != 0xD7 && c != 0xF7) return 4;
  return 1;
}

}  // namespace

// ---- Shared parts ------------------------------------------------------------------------------------
u8 T9PhoneKeyDigit(int k) {
  static constexpr int keys[10] = {T9PK_1, T9PK_2, T9PK_3, T9PK_4, T9PK_5, T9PK_6, T9PK_7, T9PK_8, T9PK_9, T9PK_0};
  for (u8 i = 0; i < 10; ++i)
    if (keys[i] == k) return static_cast<u8>(i + 1);
  return 0;
}

namespace {
int Flag(int fHandled, int k, bool vp_Long) {
  if (fHandled == 0) return 0;
  if (fHandled == 255) return T9R_QUIET;
  const int m = Cur();
  switch (k) {
    case T9PK_CLEAR:
      return T9R_CLEAR;
    case T9PK_HASH:
      return vp_Long ? (m == DIGIT_MODULE || m == PHONENUM_MODULE ? T9R_TEXT : T9R_MODE) : T9R_TEXT;
    case T9PK_STAR:
      if (vp_Long) return m == DIGIT_MODULE || m == PHONENUM_MODULE ? T9R_TEXT : T9R_MODE;
      if (m >= ABC_MODULE_START) return T9R_CASE;
      return m == NUMBER_MODULE ? 0 : T9R_TEXT;
    case T9PK_LEFT:
    case T9PK_RIGHT:
      return T9R_CURSOR;
    case T9PK_UP:
    case T9PK_DOWN:
      if (m == SYMBOLS_MODULE) return T9R_CURSOR;
      return (T9GetLanguage() & 0xFF) == T9L_CHINESE ? T9R_SELECT : T9R_TEXT;
    case T9PK_SOFT2:
      return vp_Long ? T9R_MODE : T9R_CASE;
    default:
      return !vp_Long && GetStateChange() == 2 ? T9R_NO_CAND : T9R_TEXT;
  }
}
}  // namespace

int T9ReturnFlag(int fHandled, int iKey) { return Flag(fHandled, iKey, false); }
int T9ReturnLongFlag(int fHandled, int iKey) { return Flag(fHandled, iKey, true); }

int HandlePressHoldButtonCommon(int k) {
  T9FieldInfo* f = F();
  if (f == nullptr) return 0;
  const int m = Cur();
  if (k == T9PK_CLEAR) {
    if (f->nBufLen == 0) return 0;
    RemoveT9Timer();
    T9Event e{};
    e.mType = T9EVTCTRL;
    e.data.ctrl.mCtrlID = T9CTRLCLEARTEXT;
    T9HandleEvent(f, &e);
    f->nBufLen = f->nCursor = f->nWordLen = 0;
    f->psTxtBuf[0] = ' ';
    f->psTxtBuf[1] = 0;
    return 1;
  }
  if (IsDigitKey(k)) {
    const u8 d = T9PhoneKeyDigit(k);
    const u16 v = d == 10 ? 0 : d;
    return ExplicitT9Symbol(static_cast<u16>(Lang() == T9L_THAI ? 0x0E50 + v : '0' + v));
  }
  if (k == T9PK_HASH) {
    if (m == ONLY_ABC_MODULE) return 0;
    if (m == NUMBER_MODULE) {
      const int saved = GetSaveModule();
      if (saved >= T9_MODULE_START && saved < NB_MODULE) return ChangeT9Mode(GetCurT9Module());
      return ChangeT9Mode(saved != NUMBER_MODULE && saved != SYMBOLS_MODULE && saved < NB_MODULE && saved != m
                              ? saved
                              : ENGLISH_SP_MODULE);
    }
    return ChangeT9Mode(NUMBER_MODULE);
  }
  if (k == T9PK_STAR) {
    if (m == ONLY_ABC_MODULE) return 0;
    if (m == SYMBOLS_MODULE) return ChangeT9Mode(GetLastModule());
    return ChangeT9Mode(SYMBOLS_MODULE);
  }
  if (k == T9PK_LEFT) return T9SetCursorPos(0);
  if (k == T9PK_RIGHT) return T9SetCursorPos(f->nBufLen);
  return 0;
}

void T9SetKey(int Module) {
  auto send = [](u8 mode, std::initializer_list<u8> keys) {
    const u16 n = static_cast<u16>(2 + keys.size());
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + n)));
    u8* b = reinterpret_cast<u8*>(m + 1);
    b[0] = mode;
    b[1] = static_cast<u8>(keys.size());
    u8 i = 2;
    for (u8 k : keys) b[i++] = k;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_EDP), Rtk_Identity(0, PROCESS_HKBD), MOBI_HKBD_CONFIG_REQ, m);
  };
  if (Module == 0)
    send(HKBD_MODE_SHORT_LONG, {KBD_DIGIT, KBD_SOFTKEY2, KBD_STAR, KBD_HASH});
  else if (Module == 1)
    send(HKBD_MODE_SHORT_LONG, {KBD_DIGIT, KBD_STAR, KBD_HASH});
  else
    send(HKBD_MODE_AT_RELEASE, {KBD_DIGIT, KBD_SOFTKEY2, KBD_STAR, KBD_HASH});
  send(HKBD_MODE_SHORT_LONG, {KBD_LEFT, KBD_RIGHT, KBD_CLEAR});
}

// ---- Composition ---------------------------------------------------------------------------------
int phonal_IsCompositeChar(u16 cur, u16 lead) {
  if (IsThai(cur)) return IsThai(lead) && ThaiDead(cur) && WttCompose(WttClass(lead), WttClass(cur));
  const u8 cl = LatinClass(lead);
  return LatinClass(cur) == 8 && cl >= 2 && cl <= 5;
}
int phonal_IsLegalInputChar(u16, u16) { return 1; }
int phonal_IsDeadChar(u16 c) { return IsThai(c) ? ThaiDead(c) : LatinClass(c) == 8; }

int tonal_MoveLeft() {
  T9FieldInfo* f = F();
  if (f == nullptr || f->nCursor == 0) return 0;
  u16 c = static_cast<u16>(f->nCursor - 1);
  while (c > 0 && phonal_IsCompositeChar(f->psTxtBuf[c], f->psTxtBuf[c - 1])) --c;
  AdjustT9Cursor(c, T9CURSET);
  return 1;
}
int tonal_MoveRight() {
  T9FieldInfo* f = F();
  if (f == nullptr || f->nCursor >= f->nBufLen) return 0;
  u16 c = static_cast<u16>(f->nCursor + 1);
  while (c < f->nBufLen && phonal_IsCompositeChar(f->psTxtBuf[c], f->psTxtBuf[c - 1])) ++c;
  AdjustT9Cursor(c, T9CURSET);
  return 1;
}

// ---- Multi-tap maps and the symbol answer ----------------------------------------------------------
#define K1 \
  { '.', ',', '-', '?', '!', '@', ':', '(', ')', '/', '1', '.' }
#define K0 \
  { '+', '=', '<', '>', 0x20AC, 0xA3, '$', '%', '&', 0xA5, 0xA4, '0', '+' }
const u16 KeyAlphaLowerMapForGSM[10][T9MAP_LEN] = {K1,
                                                   {'a', 'b', 'c', 0xE4, 0xE0, 0xE5, 0xE6, 0xE7, 0x393, '2', 'a'},
                                                   {'d', 'e', 'f', 0xE8, 0xE9, 0x3A6, '3', 'd'},
                                                   {'g', 'h', 'i', 0xEC, 0x3A8, '4', 'g'},
                                                   {'j', 'k', 'l', 0x39B, '5', 'j'},
                                                   {'m', 'n', 'o', 0xF1, 0xF6, 0xF2, 0xF8, '6', 'm'},
                                                   {'p', 'q', 'r', 's', 0xDF, 0x3A3, 0x39E, '7', 'p'},
                                                   {'t', 'u', 'v', 0xFC, 0xF9, '8', 't'},
                                                   {'w', 'x', 'y', 'z', 0x3A9, '9', 'w'},
                                                   K0};
const u16 KeyAlphaUpperMapForGSM[10][T9MAP_LEN] = {K1,
                                                   {'A', 'B', 'C', 0xC4, 0xC5, 0xC6, 0xC7, 0x393, '2', 'A'},
                                                   {'D', 'E', 'F', 0xC9, 0x394, 0x3A6, '3', 'D'},
                                                   {'G', 'H', 'I', 0x398, 0x3A8, '4', 'G'},
                                                   {'J', 'K', 'L', 0x39B, '5', 'J'},
                                                   {'M', 'N', 'O', 0xD1, 0xD6, 0xD8, '6', 'M'},
                                                   {'P', 'Q', 'R', 'S', 0x3A0, 0x3A3, 0x39E, '7', 'P'},
                                                   {'T', 'U', 'V', 0xDC, '8', 'T'},
                                                   {'W', 'X', 'Y', 'Z', 0x3A9, '9', 'W'},
                                                   K0};
const u16 KeyAlphaLowerMapForGSM_English_V5_2[10][T9MAP_LEN] = {K1,
                                                                {'a', 'b', 'c', '2', 'a'},
                                                                {'d', 'e', 'f', '3', 'd'},
                                                                {'g', 'h', 'i', '4', 'g'},
                                                                {'j', 'k', 'l', '5', 'j'},
                                                                {'m', 'n', 'o', '6', 'm'},
                                                                {'p', 'q', 'r', 's', '7', 'p'},
                                                                {'t', 'u', 'v', '8', 't'},
                                                                {'w', 'x', 'y', 'z', '9', 'w'},
                                                                K0};
const u16 KeyAlphaUpperMapForGSM_English_V5_2[10][T9MAP_LEN] = {K1,
                                                                {'A', 'B', 'C', '2', 'A'},
                                                                {'D', 'E', 'F', '3', 'D'},
                                                                {'G', 'H', 'I', '4', 'G'},
                                                                {'J', 'K', 'L', '5', 'J'},
                                                                {'M', 'N', 'O', '6', 'M'},
                                                                {'P', 'Q', 'R', 'S', '7', 'P'},
                                                                {'T', 'U', 'V', '8', 'T'},
                                                                {'W', 'X', 'Y', 'Z', '9', 'W'},
                                                                K0};
#undef K1
#undef K0

T9STATUS GetNextSymOnKey(T9FieldInfo* f, T9Request* r) {
  if (f == nullptr || r == nullptr) return T9STATERROR;
  const u16 k = r->data.symbol.sKeyId;
  if (k < 1 || k > 10) return T9STATERROR;
  const bool upper = (f->dwStateBits & (T9STATESHIFT | T9STATECAPS)) != 0;
  const bool english = (f->nLdbNum & 0xFF) == T9L_ENGLISH;
  const u16* lists[2] = {
      english ? (upper ? KeyAlphaUpperMapForGSM_English_V5_2 : KeyAlphaLowerMapForGSM_English_V5_2)[k - 1]
              : (upper ? KeyAlphaUpperMapForGSM : KeyAlphaLowerMapForGSM)[k - 1],
      english ? (upper ? KeyAlphaLowerMapForGSM_English_V5_2 : KeyAlphaUpperMapForGSM_English_V5_2)[k - 1]
              : (upper ? KeyAlphaLowerMapForGSM : KeyAlphaUpperMapForGSM)[k - 1]};
  const u16 now = r->data.symbol.sSymbol;
  u16 next = lists[0][0];
  // The letter shown may be in the other case (a shift the engine used up on the word's first
  // letter): the cycle goes on from it in its own case.
  bool found = false;
  for (const u16* list : lists)
    for (u8 i = 0; !found && now != 0 && now != 27 && i + 1 < T9MAP_LEN && list[i] != 0; ++i)
      if (list[i] == now) {
        next = list[i + 1] != 0 ? list[i + 1] : list[0];
        found = true;
      }
  r->data.symbol.sSymbol = next;
  return T9STATNONE;
}

// ---- Symbol tables ------------------------------------------------------------------------------------
const u16 BasicLatin[T9SYM_PAGES][T9SYM_PER_PAGE] = {{'.', ',', '-', '!', '?', '@', '~', '_', T9SYM_LINEFEED},
                                                     {'\\', '/', '&', '"', '\'', ';', '^', '|', ':'},
                                                     {'(', ')', '<', '{', '}', '>', '[', ']', '='},
                                                     {0x20AC, '$', 0xA3, 0xA7, '%', 0xA5, '*', '+', '#'},
                                                     {0xBF, 0xA1, 0xA4, 0xA2, 0xAB, 0xBB, 0xAE, 0xA9, 0xB0}};
const u16 BasicLatin_ForGSMAlphabet[T9SYM_PAGES][T9SYM_PER_PAGE] = {
    {'.', ',', '-', '!', '?', '@', '~', '_', T9SYM_LINEFEED},
    {'\\', '/', '&', '"', '\'', ';', '^', '|', ':'},
    {'(', ')', '<', '{', '}', '>', '[', ']', '='},
    {0x20AC, '$', 0xA3, 0xA7, '%', 0xA5, '*', '+', '#'},
    {0xBF, 0xA1, 0xA4, ' ', ' ', ' ', ' ', ' ', ' '}};
u8 GetSymCurTable() { return 0; }
u16 GetSymTitleIndex() { return 0; }
u8 GetSymCurPage() { return v_SymPage; }
u8 GetSymTotalPage() { return T9SYM_PAGES; }
u8 GetSymTotalTable() { return 1; }
u16 GetSym(u8 index, u8* pOutStr) {
  if (index >= T9SYM_PER_PAGE) return 0;
  const u16 c = SymTable()[v_SymPage][index];
  if (pOutStr != nullptr) pOutStr[ConvertUCS2toUTF8(&c, 1, pOutStr)] = 0;
  return c;
}
u8 GetIndex() { return gv_SymbolTableOldIndex; }

// ---- The module table --------------------------------------------------------------------------------
const MODULE DigitModule = {DigitInit, DigitUp, KeyDown, DigitHold, NoTerminate};
const MODULE PhonenumModule = {PhoneInit, PhoneUp, KeyDown, PhoneHold, NoTerminate};
const MODULE SymbolModule = {SymbolInit, SymbolUp, KeyDown, SymbolHold, SymbolTerminate};
const MODULE NumberModule = {NumberInit, NumberUp, KeyDown, NumberHold, NumberTerminate};
const MODULE EnglishSpModule = {LetterInit, LetterUp, KeyDown, LetterHold, LetterTerminate};
const MODULE LatinT9Module = {PredictInit, PredictUp, KeyDown, PredictHold, PredictTerminate};
const MODULE PhonalT9Module = {PredictInit, PhonalUp, KeyDown, PredictHold, PredictTerminate};

const T9MODULE_LIST iT9Module[NB_MODULE] = {
    {0x09, 0, &DigitModule},    {0x09, 0, &PhonenumModule},    {0xFFFF, 0, &SymbolModule},
    {0xFFFF, 0, &NumberModule}, {0xFFFF, 0, &EnglishSpModule}, {0xFFFF, 0, &EnglishSpModule},
    {0x06, 0, &LatinT9Module},  {0x13, 0, &LatinT9Module},     {0x09, 0, &LatinT9Module},
    {0x0B, 0, &LatinT9Module},  {0x0C, 0, &LatinT9Module},     {0x07, 0, &LatinT9Module},
    {0x10, 0, &LatinT9Module},  {0x14, 0, &LatinT9Module},     {0x16, 0, &LatinT9Module},
    {0x0A, 0, &LatinT9Module},  {0x1D, 0, &LatinT9Module},     {0x1F, 0, &LatinT9Module},
    {0x01, 0, &LatinT9Module},  {0x02, 0, &LatinT9Module},     {0x05, 0, &LatinT9Module},
    {0x08, 0, &LatinT9Module},  {0x0D, 0, &LatinT9Module},     {0x0E, 0, &LatinT9Module},
    {0x21, 0, &LatinT9Module},  {0x3E, 0, &LatinT9Module},     {0x15, 0, &LatinT9Module},
    {0x18, 0, &LatinT9Module},  {0x19, 0, &LatinT9Module},     {0x1A, 0, &LatinT9Module},
    {0x1B, 0, &LatinT9Module},  {0x24, 0, &LatinT9Module},     {0x1E, 0, &LatinT9Module},
    {0x2A, 0, &PhonalT9Module}, {0x22, 0, &LatinT9Module},     {0x0F, 0, &LatinT9Module},
};
