// The letter editors (types 18-24): the field's life with its editor, the key
// parser that turns a classified key into an input-module call, the input-mode
// cycle and menu answers, and the conversion of the field into the editor's
// edited string and remaining room.
#include <cstring>

#include "edp_priv.h"
#include "edp1look.h"
#include "edpt9h.h"
#include "hfd2blk.h"
#include "hkbd.h"
#include "mg4.h"
#include "rap.h"
#include "rtkconf.h"
#include "Unicode.h"
#include "upv0fct.h"

namespace {

void MakeCurrent(t_edp_EditorDef* e) {
  SetT9FieldInfo(e->t9FieldInfo);
  SetT9InputState(e->t9PhoneState);
}
// The editor process to itself: a menu answer.
void SelfMenuRsp(u8 vp_Menu, u8 vp_Select) {
  const u8 b[2] = {vp_Menu, vp_Select};
  rap1_10SendAppiBody(PROCESS_EDP, PROCESS_EDP, 0, APPI_EDP_T9_ENTERMENU_RSP, b, sizeof b);
}
void ToLook(t_OperationType op, const void* b, u16 n) { rap1_10SendAppiBody(PROCESS_EDP, PROCESS_MMI, 0, op, b, n); }
void EnterMenuInd(u8 vp_Menu) {
  const u8 b[2] = {vp_Menu, 0};
  ToLook(APPI_EDP_T9_ENTERMENU_IND, b, sizeof b);
}
void StoreInputMode(u8 v) {
  const u8* s = hee_SettingParam::s_hee_PhoneSettings::ram();
  if (s == nullptr) return;
  u8 b[hee_SettingParam::s_hee_PhoneSettings::length];
  std::memcpy(b, s, sizeof b);
  b[EDP_T9_INPUTMODE_OCTET] = v;
  hee_SettingParam::s_hee_PhoneSettings::save(b);
}
int ModuleOfItem(u8 item) {
  switch (item) {
    case EDP_T9_MENU_ABC:
      return ENGLISH_SP_MODULE;
    case EDP_T9_MENU_QUICK:
      return GetCurT9Module();
    case EDP_T9_MENU_SYMBOLIC:
      return SYMBOLS_MODULE;
    default:
      return NUMBER_MODULE;
  }
}
void SaveText(t_edp_EditorDef* e) {
  const T9FieldInfo* f = e->t9FieldInfo;
  if (f == nullptr || e->p_BackupStr == nullptr) return;
  const u16 n = f->nBufLen < e->v_TextSize ? f->nBufLen : e->v_TextSize;
  std::memcpy(e->p_BackupStr, f->psTxtBuf, n * sizeof(u16));
  e->v_BackupLength = n;
  e->v_BackupCurPos = f->nCursor < n ? f->nCursor : n;
}
void RestoreText(t_edp_EditorDef* e) {
  T9FieldInfo* f = e->t9FieldInfo;
  if (f == nullptr || e->p_BackupStr == nullptr) return;
  const u16 n = e->v_BackupLength <= f->nBufLenMax ? e->v_BackupLength : f->nBufLenMax;
  std::memcpy(f->psTxtBuf, e->p_BackupStr, n * sizeof(u16));
  f->nBufLen = n;
  f->nCursor = e->v_BackupCurPos <= n ? e->v_BackupCurPos : n;
  f->nWordLen = 0;
  f->psTxtBuf[n] = ' ';
  f->psTxtBuf[n + 1] = 0;
}
u16 Utf8Of(const u16* s, u16 n, u8* out, u16 room) {
  u16 o = 0;
  for (u16 i = 0; i < n; ++i) {
    u8 tmp[4];
    const u16 k = ConvertUCS2toUTF8(&s[i], 1, tmp);
    if (out != nullptr) {
      if (o + k >= room) break;
      std::memcpy(out + o, tmp, k);
    }
    o = static_cast<u16>(o + k);
  }
  return o;
}
bool Predictive(int m) { return m >= T9_MODULE_START && m < NB_MODULE; }

// The add-word dialogue starts: the asking editor and its field are kept for the answer.
void StartAddWord(t_edp_EditorDef* e) {
  e->t9InputState = EDP_T9_ADDWORD_STATE;
  TempEditor = e;
  TempFieldInfo = e->t9FieldInfo;
  TempPhoneState = e->t9PhoneState;
  SetMyWordMode(1);
}

// The messaging editor's packed-size timer.
t_TimerID PackedTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), MG4_PACKED_TIMER); }
void StartPacked() {
  RtkStopTimer(PackedTimer());
  RtkStartTimer(PackedTimer(), Rtk06_3DetermineTaskNumber(PROCESS_EDP), EDP_ALPHANUM_TICKS, RTK_TIMER_ONE_SHOT, 0);
}
void StopPacked() { RtkStopTimer(PackedTimer()); }
// The messaging editor's word at the time a menu or the add-word dialogue opens.
u16 BackupWord[33];
void SaveWord() {
  const T9FieldInfo* f = CurFieldInfo;
  std::memset(BackupWord, 0, sizeof BackupWord);
  if (f == nullptr || f->psTxtBuf == nullptr) return;
  const u16 w = f->nWordLen <= f->nCursor ? f->nWordLen : f->nCursor;
  const u16 n = w < 32 ? w : 32;
  std::memcpy(BackupWord, f->psTxtBuf + f->nCursor - w, n * sizeof(u16));
}
u16 FirstChar() { return CurFieldInfo != nullptr && CurFieldInfo->psTxtBuf != nullptr ? CurFieldInfo->psTxtBuf[0] : 0; }
bool LetterOrNumber(int m) { return m == ENGLISH_SP_MODULE || m == ONLY_ABC_MODULE || m == NUMBER_MODULE; }

}  // namespace

t_edp_EditorDef* TempEditor = nullptr;
T9FieldInfo* TempFieldInfo = nullptr;
GeneralPhoneState* TempPhoneState = nullptr;

// ---- Conversion of the field into the editor -----------------------------------------------------
void ConvertT9Info(t_edp_EditorDef* e) {
  if (e == nullptr || e->t9FieldInfo == nullptr) return;
  MakeCurrent(e);
  T9FieldInfo* f = e->t9FieldInfo;
  const int m = GetCurModule();
  if (e->v_EditorType == EDP_T9_MAGIC4 && m != SYMBOLS_MODULE) {
    e->v_CursorPosition = e->v_WordLength = e->v_LengthOfInputString = 0;
    e->nbRemain = 0;
    if (e->p_EditResult != nullptr) e->p_EditResult[0] = 0;
    return;
  }
  const u16 len = f->nBufLen;
  const u16 octets = Utf8Of(f->psTxtBuf, len, reinterpret_cast<u8*>(e->p_EditResult), e->v_TextSize);
  if (e->p_EditResult != nullptr) e->p_EditResult[octets < e->v_TextSize ? octets : e->v_TextSize - 1] = 0;
  const u16 cur = f->nCursor <= len ? f->nCursor : len;
  e->v_CursorPosition = Utf8Of(f->psTxtBuf, cur, nullptr, 0);
  const u16 w = f->nWordLen <= cur ? f->nWordLen : cur;
  e->v_WordLength = static_cast<u8>(Utf8Of(f->psTxtBuf + cur - w, w, nullptr, 0));
  s32 remain = 0;
  // The codings' counts take a length of 0 as "up to the end mark": an empty text is counted as the
  // empty string, not as what the field's buffer still holds behind its length.
  static const UCS2 kNoText[1] = {0};
  const UCS2* text = len != 0 ? f->psTxtBuf : kNoText;
  switch (e->v_ConvType) {
    case 1: {
      remain = static_cast<s32>(e->v_MaxLength) - octets;
      const bool thai = (f->nLdbNum & 0xFF) == T9L_THAI;
      if (thai && (m >= ABC_MODULE_START || m == DIGIT_MODULE || m == PHONENUM_MODULE)) remain /= 3;
      gv_AddWordLen = e->v_CursorPosition;
      e->v_LengthOfInputString = static_cast<u8>(octets > 255 ? 255 : octets);
      break;
    }
    case 2:
      remain = UI_GetRemainCharDalcor(text, len, e->v_MaxLength, UI_REMAIN_ALPHA_ID);
      e->v_LengthOfInputString = static_cast<u8>(len > 255 ? 255 : len);
      break;
    case 3:
      remain = UI_GetRemainChar(text, len, e->v_MaxLength, UI_REMAIN_SMS_7BIT);
      e->v_LengthOfInputString = static_cast<u8>(len > 255 ? 255 : len);
      break;
    case 4:
      remain = UI_GetRemainChar(text, len, e->v_MaxLength, UI_REMAIN_GSM_ALPHABET);
      e->v_LengthOfInputString = static_cast<u8>(len > 255 ? 255 : len);
      break;
    default:
      remain = static_cast<s32>(f->nBufLenMax) - len;
      e->v_LengthOfInputString = static_cast<u8>(len > 255 ? 255 : len);
      break;
  }
  if (remain < 0) remain = 0;
  e->nbRemain = static_cast<s16>(remain);
  // The engine may not pass the editor's limit in the editor's coding (nor the field's buffers).
  T9SetBufferLengthMax(static_cast<u16>(len + remain));
}

void edp4_GetT9State(const t_edp_EditorDef* e, t_edp_State* st) {
  std::memset(st, 0, sizeof *st);
  if (e == nullptr || e->v_EditorType < EDP_T9_MODE_START || e->v_EditorType > EDP_T9_MODE_END ||
      e->t9PhoneState == nullptr)
    return;
  const int m = e->t9PhoneState->iCurModule;
  st->v_Mode = m == SYMBOLS_MODULE      ? EDP_T9_SYMBOL
               : m == NUMBER_MODULE     ? EDP_T9_NUMBER
               : m == ENGLISH_SP_MODULE ? EDP_T9_ABC
               : m == ONLY_ABC_MODULE   ? EDP_T9_ONLYABC
               : m <= PHONENUM_MODULE   ? EDP_T9_EXT
                                        : EDP_T9_QUICK;
  const u32 b = e->t9FieldInfo != nullptr ? e->t9FieldInfo->dwStateBits : 0;
  st->v_Shift = (b & T9STATECAPS) ? 2 : (b & T9STATESHIFT) ? 1 : 0;
  st->v_T9State = e->t9State;
  st->v_nbRemain = static_cast<u16>(e->nbRemain);
}

namespace {
void SendModeInd(const t_edp_EditorDef* e, u8 type) {
  u8 b[8] = {type, 0};
  t_edp_State st;
  edp4_GetT9State(e, &st);
  b[2] = st.v_Mode;
  b[3] = st.v_Shift;
  std::memcpy(b + 4, &st.v_T9State, 2);
  std::memcpy(b + 6, &st.v_nbRemain, 2);
  ToLook(APPI_EDP_T9_MODECHANGE_IND, b, sizeof b);
}
}  // namespace

u8 edp4_GetCursorType(const t_edp_EditorDef* e) {
  if (e == nullptr || e->v_EditorType < EDP_T9_MODE_START || e->v_EditorType > EDP_T9_MODE_END) return 255;
  if (e->t9PhoneState == nullptr || e->t9FieldInfo == nullptr) return 1;
  const int m = e->t9PhoneState->iCurModule;
  if (Predictive(m)) return e->t9FieldInfo->nWordLen != 0 ? 3 : 1;
  if (m == ENGLISH_SP_MODULE || m == ONLY_ABC_MODULE) return CurFieldInfo == e->t9FieldInfo && GetT9KeyState() ? 2 : 1;
  return 1;
}

// ---- Life of the field -------------------------------------------------------------------------
void edp4_InitT9(t_RtkObject*, t_edp_EditorDef* e) {
  const T9STATUS st = T9Initialize(e, reinterpret_cast<const u8*>(e->p_EditResult));
  e->t9InputState = EDP_T9_INPUT_STATE;
  if (st == T9STATNONE || st == T9STAT_LDB_FALLBACK) ConvertT9Info(e);
  if (e->v_EditorType == EDP_T9_MAGIC4) {
    Mg4_ContextActive();
    if (mg4_CalculateMsgSize(&gv_Mg4BlockInput, &gv_isLastTpdu, 1)) StartPacked();
  }
}

void T9Destroy(t_edp_EditorDef* e) {
  if (e == nullptr) return;
  if (e->t9FieldInfo != nullptr) {
    MakeCurrent(e);
    RemoveT9Timer();
    DestroyPhone();
  }
  if (e->v_EditorType == EDP_T9_MAGIC4) {
    StopPacked();
    Mg4_ContextDestroy();
  }
  if (e->t9PhoneState != nullptr) {
    if (e->t9PhoneState->pAuxState != nullptr) RtkReleaseMemory(e->t9PhoneState->pAuxState);
    RtkReleaseMemory(e->t9PhoneState);
  }
  if (e->t9FieldInfo != nullptr) RtkReleaseMemory(e->t9FieldInfo);
  if (CurFieldInfo == e->t9FieldInfo) SetT9FieldInfo(nullptr);
  if (CurPhoneState == e->t9PhoneState) SetT9InputState(nullptr);
  e->t9FieldInfo = nullptr;
  e->t9PhoneState = nullptr;
  e->LastKey = 0;
  // An add-word dialogue in progress ends with either of its editors.
  if (TempEditor == e || IsMyWordMode()) {
    if (TempPhoneState != nullptr && TempPhoneState != e->t9PhoneState) TempPhoneState->fStateChange = 0;
    SetMyWordMode(0);
    TempEditor = nullptr;
    TempFieldInfo = nullptr;
    TempPhoneState = nullptr;
  }
  // A messaging editor that ended without releasing the shared character must not block later ones.
  tempT9buf = 0;
}

void EditT9StateChange(u8 mode, t_edp_EditorDef* e) {
  if (e == nullptr || e->t9FieldInfo == nullptr) return;
  MakeCurrent(e);
  if (e->v_EditorType == EDP_T9_MAGIC4 && GetCurModule() != SYMBOLS_MODULE) {
    if (mode == 1) {
      Mg4_ContextActive();
      StartPacked();
      if (e->t9InputState == EDP_T9_ADDWORD_STATE) {
        if (Mg4InputParser(6, 0, EDP_SHORT_PRESS, 0) != 0) {
          EnterMenuInd(EDP_T9_TOO_LONG_ERR);
          StopPacked();
        }
        e->t9InputState = EDP_T9_INPUT_STATE;
      }
    } else {
      Mg4_ContextDeactive();
      StopPacked();
    }
  }
  if (mode != 1) return;
  const int m = GetCurModule();
  T9SetKey(m == DIGIT_MODULE ? 0 : m == PHONENUM_MODULE ? 1 : m == SYMBOLS_MODULE ? 2 : m == NUMBER_MODULE ? 3 : 8);
}

// ---- Keys ------------------------------------------------------------------------------------------
namespace {
// Soft key 2 short: letters → predictive → symbols → numbers → letters, through the menu answer.
void StepInputMode() {
  gv_LastT9Mode = gv_CurT9Mode;
  gv_CurT9Mode = static_cast<u8>((gv_CurT9Mode + 1) % 4);
  SelfMenuRsp(1, gv_CurT9Mode);
}
// Cancel of the symbol choice: the text saved on entry comes back, the cycle goes on from the symbols
// to the numbers.
int CancelSymbols(t_edp_EditorDef* e) {
  RestoreText(e);
  SelfMenuRsp(1, gv_CurT9Mode == EDP_T9_MENU_SYMBOLIC ? u8{EDP_T9_MENU_NUMBER} : gv_CurT9Mode);
  return T9R_CANCELLED;
}
// The start of a key: the editor's field becomes current; a key while the messaging kit blocks input
// (quietly) or one without a phone key (not handled) ends here with *pr.
bool StartKey(t_edp_EditorDef* e, u8 vp_Key, u8 vp_Digit, int* pk, int* pr) {
  *pr = 0;
  if (e == nullptr || e->t9FieldInfo == nullptr) return false;
  MakeCurrent(e);
  if (tempT9buf == 0xFFFF) {
    *pr = T9R_QUIET;
    return false;
  }
  if (!TargetToT9Key(vp_Key, vp_Digit, pk)) return false;
  T9KeyTone = 255;
  return true;
}
// The end of a key: the field converted into the editor, the key tone, the result kept.
int Finish(t_edp_EditorDef* e, int r, u8 vp_Key, u8 vp_Digit) {
  if ((r >= 1 && r <= 14) || r == T9R_CANCELLED) {
    ConvertT9Info(e);
    if (r != T9R_NO_CAND) ResetStateChange();
  }
  if (T9KeyTone == 255 && r != 0)
    edp_LookKeyTone(static_cast<u8>(vp_Key == KBD_DIGIT && vp_Digit <= 10 ? 91 + vp_Digit : 62));
  else if (T9KeyTone < 255)
    edp_LookKeyTone(T9KeyTone);
  e->t9State = static_cast<u16>(r < 0 ? 0 : r);
  return r;
}
}  // namespace
int edp4_T9KeyInfoParser(t_RtkObject*, t_edp_EditorDef* e, u8 vp_Key, u8 vp_Press, u8 vp_Digit) {
  int k = 0, early = 0;
  if (!StartKey(e, vp_Key, vp_Digit, &k, &early)) return early;
  const int m = GetCurModule();
  const bool empty = T9GetBufferLength() == 0;
  const bool cancel = m == SYMBOLS_MODULE && (k == T9PK_SOFT2 || (k == T9PK_CLEAR && empty));
  const u8 t = e->v_EditorType;
  int r = 0;
  if (cancel) {
    r = CancelSymbols(e);
  } else if (k == T9PK_SOFT2 && (t == EDP_T9_MODE || t == EDP_T9_ABC_MODE || t == EDP_T9_MMS_NUM_MODE)) {
    if (vp_Press == EDP_LONG_PRESS) {
      if (m != ONLY_ABC_MODULE) {
        gv_LastT9Mode = gv_CurT9Mode;
        EnterMenuInd(1);
      }
    } else {
      StepInputMode();
    }
    r = T9R_QUIET;
  } else if (k == T9PK_OK) {
    if (GetStateChange() == 2) {
      StartAddWord(e);
      EnterMenuInd(EDP_T9_ADDWORD_STATE);
      r = T9R_QUIET;
    } else {
      return 0;
    }
  } else if (k == T9PK_CLEAR && empty && T9GetCursorPos() == 0 && vp_Press == EDP_SHORT_PRESS) {
    return -1;  // leaves the editor (a long CANCEL to the user interface)
  } else {
    e->t9PhoneState->TimerID = Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), EDP_ALPHANUM_TIMEOUT);
    const MODULE* mod = e->t9PhoneState->Module;
    if (vp_Press == EDP_LONG_PRESS) {
      if (k == T9PK_STAR) gv_LastT9Mode = gv_CurT9Mode;
      r = mod->HandlePressHoldButton(k);
    } else {
      r = mod->HandleButtonUp(k);
    }
    if (r == 0 && (k == T9PK_LEFT || k == T9PK_RIGHT)) r = T9R_CURSOR;
    if (r == 0 && (k == T9PK_UP || k == T9PK_DOWN)) {
      if (Predictive(m))
        r = T9R_CURSOR;
      else
        RemoveT9Timer();
    }
    if (r == T9R_MODE && GetCurModule() == SYMBOLS_MODULE && m != SYMBOLS_MODULE) SaveText(e);
  }
  return Finish(e, r, vp_Key, vp_Digit);
}

// ---- Menu answers ------------------------------------------------------------------------------
void edp_SetT9Mode(t_RtkObject*, t_edp_EditorDef* e, u8 MenuType, u8 select) {
  if (e == nullptr || e->t9FieldInfo == nullptr) return;
  MakeCurrent(e);
  switch (MenuType) {
    case 0:
      e->t9InputState = EDP_T9_INPUT_STATE;
      break;
    case 1:
      if (select <= EDP_T9_MENU_NUMBER) {
        const int before = GetCurModule();
        gv_CurT9Mode = select;
        if (ChangeT9Mode(ModuleOfItem(select)) || GetCurModule() == ModuleOfItem(select)) {
          if (e->v_EditorType == EDP_T9_MODE || e->v_EditorType == EDP_T9_MAGIC4)
            StoreInputMode(select == EDP_T9_MENU_ABC ? 0 : 1);
          if (GetCurModule() == SYMBOLS_MODULE && before != SYMBOLS_MODULE) SaveText(e);
          ConvertT9Info(e);
          SendModeInd(e, 0);
        }
      } else if (select == EDP_T9_MENU_ADDWORD) {
        SetStateChange(2);
        T9SetWordLen(0);
        StartAddWord(e);
      } else if (select == EDP_T9_MENU_LANSEL) {
        e->t9InputState = EDP_T9_LANSELMENU_STATE;
      }
      break;
    case 2: {
      if (select >= T9Res_GetNbLangs()) break;
      gv_SaveT9Mode = select;
      const u8* s = hee_SettingParam::s_hee_PhoneSettings::ram();
      if (s != nullptr) {
        u8 b[hee_SettingParam::s_hee_PhoneSettings::length];
        std::memcpy(b, s, sizeof b);
        b[EDP_T9_LANG_OCTET] = select;
        hee_SettingParam::s_hee_PhoneSettings::save(b);
      }
      T9Res_SetCurrIndex(select);
      const int t9 = GetT9ModeIndex(static_cast<int>(T9Res_GetLangCode(select) & 0xFF));
      if (t9 < NB_MODULE) ChangeT9Language(t9);
      ConvertT9Info(e);
      e->t9InputState = EDP_T9_INPUT_STATE;
      break;
    }
    case 3:
      gv_CurT9Mode = select;
      e->t9InputState = EDP_T9_INPUT_STATE;
      if (!edp4_addword_save(e->v_ConvType, e)) EnterMenuInd(EDP_T9_TOO_LONG_ERR);
      break;
    default:
      break;
  }
  if (e->t9InputState == EDP_T9_INPUT_STATE) ResetStateChange();
}

// ---- Adding a word -----------------------------------------------------------------------------
u8 edp4_addword_save(u8 ConvType, t_edp_EditorDef* pp_WordEditor) {
  t_edp_EditorDef* asking = TempEditor;
  if (pp_WordEditor == nullptr || pp_WordEditor->t9FieldInfo == nullptr || asking == nullptr ||
      asking->t9FieldInfo != TempFieldInfo || asking->t9FieldInfo == nullptr) {
    SetMyWordMode(0);
    TempEditor = nullptr;
    return 0;
  }
  MakeCurrent(pp_WordEditor);
  // The word: the add-word field's text (at most 32 characters, the dictionary's longest).
  u16 word[33];
  const u16 n = T9GetBufferLength() < 32 ? T9GetBufferLength() : 32;
  std::memcpy(word, T9GetBuffer(), n * sizeof(u16));
  T9Event ev{};
  ev.mType = T9EVTUDB;
  ev.data.ctrl.mCtrlID = T9CTRLADDWORD;
  if (n != 0 && T9HandleEvent(T9GetFieldInfo(), &ev) == T9STATNONE) T9Res_WriteUdbData(&HostUdb);
  SetMyWordMode(0);
  TempEditor = nullptr;
  const bool magic4 = asking->v_EditorType == EDP_T9_MAGIC4;
  // The messaging editor stays in the add-word state until it is active again: its activation hands
  // the new word to the kit.
  if (!magic4) asking->t9InputState = EDP_T9_INPUT_STATE;

  ConvertT9Info(asking);  // the asking field is current from here
  u8 ok = 1;
  if (!magic4 && T9GetWordLen() == 0 && asking->nbRemain <= 0 && n != 0) ok = 0;
  if (ok && ConvType == 4 && UI_IsGsmString(word, n) == 0xFFFF) ok = 0;
  if (ok && magic4) {
    // The messaging editor's field holds only the word being typed: the new word replaces it in one
    // piece, and the kit takes it into the message when the editor is active again.
    T9PutText(word, n);
    ConvertT9Info(asking);
  } else if (ok) {
    // The word replaces the word being composed, character by character while room remains.
    T9FieldInfo* f = T9GetFieldInfo();
    const u16 w = f->nWordLen <= f->nCursor ? f->nWordLen : f->nCursor;
    std::memmove(f->psTxtBuf + f->nCursor - w, f->psTxtBuf + f->nCursor, (f->nBufLen - f->nCursor) * sizeof(u16));
    f->nCursor = static_cast<u16>(f->nCursor - w);
    f->nBufLen = static_cast<u16>(f->nBufLen - w);
    f->nWordLen = 0;
    f->psTxtBuf[f->nBufLen] = ' ';
    f->psTxtBuf[f->nBufLen + 1] = 0;
    ConvertT9Info(asking);
    u16 put = 0;
    while (put < n && asking->nbRemain > 0 && T9InsertText(&word[put], 1) == 1) {
      ++put;
      ConvertT9Info(asking);
    }
    ok = put == n ? 1 : 0;
  }
  T9SetWordLen(0);
  MakeCurrent(pp_WordEditor);
  return ok;
}

// ---- The messaging editor ------------------------------------------------------------------------
T9FieldInfo* edp4_CurrentField() { return CurFieldInfo; }

int edp4_T9Magic4Parser(t_RtkObject*, t_edp_EditorDef* e, u8 vp_Key, u8 vp_Press, u8 vp_Digit) {
  int k = 0, early = 0;
  if (!StartKey(e, vp_Key, vp_Digit, &k, &early)) return early;
  const int m = GetCurModule();
  const bool empty = T9GetBufferLength() == 0;
  int r = 0;
  if (m == SYMBOLS_MODULE && (k == T9PK_SOFT2 || (k == T9PK_CLEAR && empty))) {
    r = CancelSymbols(e);
  } else if (k == T9PK_SOFT2) {
    if (vp_Press == EDP_LONG_PRESS) {
      if (m != ONLY_ABC_MODULE) {
        StopPacked();
        SaveWord();
        gv_LastT9Mode = gv_CurT9Mode;
        EnterMenuInd(1);
      }
    } else {
      StepInputMode();
    }
    return T9R_QUIET;
  } else if (k == T9PK_OK) {
    if (m == ENGLISH_SP_MODULE && GetT9KeyState()) {
      ActivateTimer(v_edp_T9TimerID);
      Mg4InputParser(8, static_cast<u16>(k), vp_Press, FirstChar());
      return T9R_QUIET;
    }
    if (GetStateChange() == 2) {
      SaveWord();
      StopPacked();
      StartAddWord(e);
      EnterMenuInd(EDP_T9_ADDWORD_STATE);
      return T9R_QUIET;
    }
    return 0;
  } else if (k == T9PK_CLEAR && empty && vp_Press == EDP_SHORT_PRESS &&
             !mg4_CalculateMsgSize(&gv_Mg4BlockInput, &gv_isLastTpdu, 1)) {
    return -1;  // nothing left of the message: leaves the editor
  } else {
    e->t9PhoneState->TimerID = Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), EDP_ALPHANUM_TIMEOUT);
    const bool same = static_cast<int>(e->LastKey) == k;
    const bool pending = GetT9KeyState() != 0;
    if (Predictive(m)) {
      SaveWord();
    } else if (LetterOrNumber(m) && k != T9PK_CLEAR && !same) {
      // Another key: the word so far goes into the message (a pending letter is taken first).
      if (pending) ActivateTimer(v_edp_T9TimerID);
      ClientT9BuffInit();
    }
    if (LetterOrNumber(m) && (k == T9PK_LEFT || k == T9PK_RIGHT || k == T9PK_UP || k == T9PK_DOWN)) {
      r = T9R_CURSOR;
    } else {
      const MODULE* mod = e->t9PhoneState->Module;
      if (vp_Press == EDP_LONG_PRESS) {
        if (k == T9PK_STAR) gv_LastT9Mode = gv_CurT9Mode;
        r = mod->HandlePressHoldButton(k);
        if (k == T9PK_CLEAR) r = 9;
      } else {
        r = mod->HandleButtonUp(k);
        if (k == T9PK_CLEAR && r == 0) r = T9R_CLEAR;  // the letter before the field, in the message
      }
      if (r == T9R_TEXT && same && pending && m == ENGLISH_SP_MODULE) r = 11;
    }
    e->LastKey = static_cast<u16>(k);
    if (r == T9R_MODE && GetCurModule() == SYMBOLS_MODULE && m != SYMBOLS_MODULE) SaveText(e);
  }
  const int now = GetCurModule();
  if (r == T9R_MODE || r == T9R_CASE) {
    if (now == SYMBOLS_MODULE)
      StopPacked();
    else
      StartPacked();
  }
  if (r != 0 && r != T9R_QUIET && (now != SYMBOLS_MODULE || r == T9R_MODE)) {
    const u16 tone = Mg4InputParser(static_cast<u16>(r), static_cast<u16>(k), vp_Press, FirstChar());
    if (tone != 0) SetKeyTon(static_cast<u8>(tone));
    if (gv_Mg4BlockInput && (r == T9R_TEXT || r == 11)) {
      EnterMenuInd(EDP_T9_TOO_LONG_ERR);
      StopPacked();
    }
    if (gv_isLastTpdu) StartPacked();
  }
  return Finish(e, r, vp_Key, vp_Digit);
}

void edp4_Mg4PackedTimer(t_edp_EditorDef* e) {
  if (e == nullptr || e->v_EditorType != EDP_T9_MAGIC4 || e->t9FieldInfo == nullptr) return;
  MakeCurrent(e);
  const u8 shown = mg4_CalculateMsgSize(&gv_Mg4BlockInput, &gv_isLastTpdu, 1);
  const u8 b[2] = {shown, static_cast<u8>(gv_isLastTpdu ? 1 : 0)};
  ToLook(APPI_EDP_MG4_DISPLAY_PACKEDSIZE_IND, b, sizeof b);
  if (shown) StartPacked();
}

void edp4_Mg4EngineTimer(t_edp_EditorDef* e) {
  if (e == nullptr || e->v_EditorType != EDP_T9_MAGIC4 || e->t9FieldInfo == nullptr) return;
  MakeCurrent(e);
  e->t9State = 8;
  Mg4InputParser(8, 0, EDP_SHORT_PRESS, FirstChar());
}
