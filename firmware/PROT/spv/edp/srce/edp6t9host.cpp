// The predictive-text host of the letter editors: creates and destroys an
// editor's field on the engine, turns phone keys into engine events, serves the
// engine's requests, switches input modules and languages, and offers the text
// operations the modules use. Every write into the field's text is bounded by
// the buffers allocated for it (the field's maximum never grows past them).
#include <cstring>

#include "edp1look.h"
#include "edpt9h.h"
#include "hfd2blk.h"
#include "rtkgener.h"
#include "Unicode.h"

// Runs the predictive field of whichever editor is current, through two globals, CurFieldInfo and
// CurPhoneState, that nearly every function here works on. T9Initialize allocates the blocks,
// picks an input module and sets both globals before InitializePhone allocates the buffers and
// starts the engine. Keys then pass from HandlePhoneKey through ProcessT9Key into the engine,
// which calls back into T9HandleRequest, T9ReadLdbData and T9ConvertChar. The text operations edit
// the buffer directly and put its end mark back with Terminate. State changes are reported through
// fStateChange, which HandlePhoneKey clears before each key it maps.
GeneralPhoneState* CurPhoneState = nullptr;
// Set by AllocateT9 and cleared by DeallocateT9. T9Initialize reads it to tell a failed allocation
// from an engine that started with an error status.
u8 ValidFieldInfo = 0;
// Raised just before the new module's HandleInit when the mode or language changes.
u8 _gfSetNewLanguage = 0;
u8 gv_CurT9Mode = 0;  // shown by the look's input box, which resets it at its start
// gv_ModeNoChange works once: T9Initialize then keeps gv_CurT9Mode instead of reading the phone
// setting, and clears the flag at its end.
u8 gv_LastT9Mode = 0, gv_SaveT9Mode = 0, gv_ModeNoChange = 0;
u8 T9KeyTone = 255;
u16 tempT9buf = 0;
u8 mms_num_check = EDP_NOT_EDIT;
u16 gv_AddWordLen = 0;
// Raised by T9Timeout for a right-to-left letter in front of the cursor while the language is
// Arabic or Hebrew.
s16 gnBidiCharCount = 0;
// While this is null, the engine's symbol requests are answered with T9STATERROR.
T9STATUS (*SymbolReqHook)(T9FieldInfo*, T9Request*) = nullptr;

namespace {

constexpr u16 k_OemId = 30030;
constexpr u32 k_T9TimerMs = 1000;
u8 v_UdbCheck = 1;  // the word check of request 11

// Reads the global on each call, because SetT9FieldInfo can switch to another editor's field at
// any time.
T9FieldInfo* F() { return CurFieldInfo; }
GeneralPhoneState* S() { return CurPhoneState; }

T9STATUS Event(T9Event e) { return F() != nullptr ? T9HandleEvent(F(), &e) : T9STATERROR; }
T9STATUS Ctrl(u16 id) {
  T9Event e{};
  e.mType = T9EVTCTRL;
  e.data.ctrl.mCtrlID = id;
  return Event(e);
}
// A space and a zero behind the text (the buffers hold the maximum and five more characters).
void Terminate() {
  T9FieldInfo* f = F();
  if (f == nullptr || f->psTxtBuf == nullptr) return;
  // With a maximum of 160 the buffer holds 165 characters, so a full text has its space at 160 and
  // its zero at 161. nBufLen does not count them.
  f->psTxtBuf[f->nBufLen] = ' ';
  f->psTxtBuf[f->nBufLen + 1] = 0;
}
u16 BufOctets(u16 max) { return static_cast<u16>(max * 2u + 10u); }
// Beeps for the results the host accepts with a warning (2-7) and refuses (1, 8-16).
int Accept(T9STATUS st) {
  if (st == T9STATNONE) return 1;
  if (st >= 2 && st <= 7) {
    BeepError();
    return 1;
  }
  if (st >= 17) return 0;
  BeepError();
  return 0;
}
// Its address identifies the host's timer: RemoveT9Timer, GetT9KeyState and the module switches
// find the timer by this handler.
u16 HostTimeout(u32 user) { return T9Timeout(user); }

}  // namespace

u8 GetStateChange() { return S() != nullptr ? S()->fStateChange : 0; }
// 1 reports a changed state or module, 2 that a predictive module found no word for the keys, 0
// nothing new.
void SetStateChange(u8 v) {
  if (S() != nullptr) S()->fStateChange = v;
}
void ResetStateChange() { SetStateChange(0); }

void SetT9FieldInfo(T9FieldInfo* f) { CurFieldInfo = f; }
void SetT9InputState(GeneralPhoneState* s) { CurPhoneState = s; }
GeneralPhoneState* GetT9InputState() { return CurPhoneState; }

void BeepError() { SetKeyTon(86); }
void SetKeyTon(u8 tone) { T9KeyTone = tone; }

// ---- Allocation --------------------------------------------------------------------------------
u8 AllocateT9(u16 nBufLenMax) {
  T9FieldInfo* f = F();
  if (f == nullptr || nBufLenMax == 0) return 0;
  const u16 n = BufOctets(nBufLenMax);
  f->psTxtBuf = static_cast<u16*>(RtkGetFittingMemoryNoTrap(n));
  f->psAuxBuf = static_cast<u16*>(RtkGetFittingMemoryNoTrap(n));
  f->pT9Private = RtkGetFittingMemoryNoTrap(T9PRIVATE_SIZE);
  if (f->psTxtBuf == nullptr || f->psAuxBuf == nullptr || f->pT9Private == nullptr) {
    // One failed block gives back the others, and the pointers are cleared so that a later
    // DeallocateT9 does not release them twice.
    for (void* p : {static_cast<void*>(f->psTxtBuf), static_cast<void*>(f->psAuxBuf), f->pT9Private})
      if (p != nullptr) RtkReleaseMemory(p);
    f->psTxtBuf = f->psAuxBuf = nullptr;
    f->pT9Private = nullptr;
    return 0;
  }
  std::memset(f->psTxtBuf, 0, n);
  std::memset(f->psAuxBuf, 0, n);
  std::memset(f->pT9Private, 0, T9PRIVATE_SIZE);
  f->nBufLenMax = nBufLenMax;
  f->nBufLen = f->nWordLen = f->nObjNum = f->nCursor = 0;
  f->nUdbFence = 1;
  f->dwStateBits = T9STATEPREDICT;
  f->wSymbolClass = T9SYMCLASS_UNICODE;
  f->MdbInfo = nullptr;
  f->T9HandleRequest = T9HandleRequest;
  f->T9ReadLdbData = T9ReadLdbData;
  f->T9ConvertChar = T9ConvertChar;
  // Remembers the allocated size, which T9SetBufferLengthMax uses as its ceiling even after the
  // maximum has been lowered.
  if (S() != nullptr) S()->nAllocMax = nBufLenMax;
  ValidFieldInfo = 1;
  return 1;
}

u8 AllocateT9UDB() {
  if (!ValidFieldInfo || F() == nullptr) return 0;
  // Fields share the one HostUdb. Its data is read in before InitializePhone sends the attach
  // event, and DeallocateT9 only drops the pointer to it.
  T9Res_ReadUdbData(&HostUdb);
  F()->pUdbInfo = &HostUdb;
  return 1;
}

u8 DeallocateT9() {
  T9FieldInfo* f = F();
  // A field with uLangData still set is refused and keeps its buffers, which is why DestroyPhone
  // sends the terminate event first.
  if (f == nullptr || f->uLangData != nullptr) return 0;
  for (void* p : {static_cast<void*>(f->psTxtBuf), static_cast<void*>(f->psAuxBuf), f->pT9Private})
    if (p != nullptr) RtkReleaseMemory(p);
  f->psTxtBuf = f->psAuxBuf = nullptr;
  f->pT9Private = nullptr;
  f->T9HandleRequest = nullptr;
  f->T9ReadLdbData = nullptr;
  f->T9ConvertChar = nullptr;
  f->pUdbInfo = nullptr;
  ValidFieldInfo = 0;
  return 1;
}

T9STATUS InitializeT9(u16 nLdbNum) {
  T9FieldInfo* f = F();
  if (f == nullptr || f->psTxtBuf == nullptr) return T9STATERROR;
  // Set ahead of the init event because T9ReadLdbData takes the database number from the field
  // whenever the engine asks for data.
  f->nLdbNum = nLdbNum;
  T9Event e{};
  e.mType = T9EVTINIT;
  const T9STATUS st = Event(e);
  // Stays inside the allocation: for a maximum of 160 this clears 326 of the 330 octets. It
  // follows the init event, so text left by that event is wiped too.
  const u16 n = static_cast<u16>(f->nBufLenMax * 2u + 6u);
  std::memset(f->psTxtBuf, 0, n);
  std::memset(f->psAuxBuf, 0, n);
  // A fallback database also beeps here, though the status is passed on for the caller to judge.
  if (st != T9STATNONE) BeepError();
  return st;
}

void TerminateT9() {
  T9Event e{};
  e.mType = T9EVTTERMINATE;
  if (Event(e) != T9STATNONE) BeepError();
}

void DestroyPhone() {
  if (F() == nullptr) return;
  TerminateT9();
  DeallocateT9();
}

T9STATUS InitializePhone(GeneralPhoneState* ps, int iModule, u16 nbMaxChar) {
  if (ps == nullptr || iModule < 0 || iModule >= NB_MODULE) return T9STATERROR;
  // AllocateT9 works on the current field and records the size in the current phone state, so both
  // globals must already be set.
  if (!AllocateT9(nbMaxChar)) return T9STATERROR;
  AllocateT9UDB();
  ps->wOEMID = k_OemId;
  int prim = GetT9PrimaryInputLanguage(iModule);
  if (prim == 0) prim = T9L_ENGLISH;
  ps->iPrimaryConfiguredLanguage = ps->iPrimaryInputLanguage = prim;
  ps->iSecondaryConfiguredLanguage = GetT9SecondaryInputLanguage(iModule);
  ps->iLastModule = ps->iCurModule = iModule;
  ps->iSaveModule = NB_MODULE;  // none saved yet
  const MODULE* m = iT9Module[iModule].Module;
  // Only the auxiliary state gets the Latin module for Thai and Vietnamese; ps->Module keeps the
  // one from the table.
  if (prim == T9L_THAI || prim == T9L_VIETNAMESE) m = &LatinT9Module;
  ps->Module = iT9Module[iModule].Module;
  ps->pAuxState->pLastActiveInputModule = ps->pAuxState->pPrimaryInputModule = m;
  ps->iSecondaryInputLanguage = 0;
  // The low octet is the language, so language 9 becomes 0x109. Code that compares languages masks
  // with 0xFF first.
  const T9STATUS st = InitializeT9(static_cast<u16>(0x100 | (prim & 0xFF)));
  T9Event e{};
  e.mType = T9EVTUDB;
  e.data.ctrl.mCtrlID = T9CTRLUDBATTACH;
  Event(e);
  SetStateChange(1);
  // Runs after the engine is initialised and the dictionary attached, so the module finds a
  // working field.
  ps->Module->HandleInit(nullptr);
  // The first letter of a new field starts in upper case; T9Initialize takes this back for mask 3.
  Ctrl(T9CTRLSHIFTON);
  F()->psTxtBuf[0] = ' ';
  return st;
}

// ---- Life of a field ---------------------------------------------------------------------------
T9STATUS T9Initialize(t_edp_EditorDef* pData, const u8* pInitStr) {
  // An editor that takes no letters is not an error: nothing is created and the status is
  // T9STATNONE.
  if (pData == nullptr || pData->v_EditorType >= EDP_NOT_EDIT) return T9STATNONE;
  if (pData->t9FieldInfo != nullptr || pData->t9PhoneState != nullptr) T9Destroy(pData);
  auto* f = static_cast<T9FieldInfo*>(RtkGetFittingMemoryNoTrap(sizeof(T9FieldInfo)));
  auto* ps = static_cast<GeneralPhoneState*>(RtkGetFittingMemoryNoTrap(sizeof(GeneralPhoneState)));
  auto* aux = static_cast<AuxState*>(RtkGetFittingMemoryNoTrap(sizeof(AuxState)));
  if (f == nullptr || ps == nullptr || aux == nullptr) {
    for (void* p : {static_cast<void*>(f), static_cast<void*>(ps), static_cast<void*>(aux)})
      if (p != nullptr) RtkReleaseMemory(p);
    return T9STATERROR;
  }
  std::memset(f, 0, sizeof *f);
  std::memset(ps, 0, sizeof *ps);
  std::memset(aux, 0, sizeof *aux);
  ps->pAuxState = aux;
  // The editor holds the blocks from here on, so they stay reachable even if InitializePhone fails
  // below.
  pData->t9FieldInfo = f;
  pData->t9PhoneState = ps;
  mms_num_check = pData->v_EditorType;

  // The default language's predictive module (stored language index: 0 English, 1 Indonesian, 2 Thai).
  const int lang = static_cast<int>(T9Res_GetT9DefaultLanguage() & 0xFF);
  int t9mod = GetT9ModeIndex(lang);
  // GetT9ModeIndex answers NB_MODULE when no row fits, which is one past the table and must not be
  // used as an index.
  if (t9mod >= NB_MODULE) t9mod = ENGLISH_T9_MODULE;
  int module = t9mod;
  const bool pb_search = edp_LookPhonebookSearch();
  switch (pData->v_EditorType) {
    case EDP_T9_ABC_MODE:
      // The phone-book search types English letters whatever the predictive language.
      if (pb_search) ps->iPrimaryInputLanguage = T9L_ENGLISH;
      module = ENGLISH_SP_MODULE;
      gv_CurT9Mode = 0;
      break;
    case EDP_T9_ONLYABC_MODE:
      module = ONLY_ABC_MODULE;
      gv_CurT9Mode = 0;
      break;
    case EDP_T9_PHONENUM_MODE:
      module = PHONENUM_MODULE;
      gv_CurT9Mode = 0;
      break;
    case EDP_T9_MMS_NUM_MODE:
      module = NUMBER_MODULE;
      gv_CurT9Mode = 3;
      break;
    case EDP_T9_DIGIT_MODE:
      module = DIGIT_MODULE;
      gv_CurT9Mode = 0;
      break;
    default: {  // EDP_T9_MODE, EDP_T9_MAGIC4
      if (!gv_ModeNoChange) {
        const u8* s = hee_SettingParam::s_hee_PhoneSettings::ram();
        // Only a stored 0 selects letter input; missing settings count as predictive.
        gv_CurT9Mode = (s != nullptr && s[EDP_T9_INPUTMODE_OCTET] == 0) ? 0 : 1;
      }
      // Any mode other than 0 and 3 keeps the predictive module chosen above.
      if (gv_CurT9Mode == 0) module = ENGLISH_SP_MODULE;
      if (gv_CurT9Mode == 3) module = NUMBER_MODULE;
      break;
    }
  }
  SetT9FieldInfo(f);
  SetT9InputState(ps);
  ps->iCurT9Module = t9mod;
  // AllocateT9 refuses a maximum of 0, so an editor without a length gets one character.
  const u16 max = pData->v_MaxLength != 0 ? pData->v_MaxLength : 1;
  const T9STATUS st = InitializePhone(ps, module, max);
  if (!ValidFieldInfo) return st;
  u8 mask = pData->v_MaskType;
  if (lang == T9L_THAI || edp_LookInputFormat() == 10) mask = 3;
  // 2 forces capitals and 3 small letters. Other masks keep the shift that InitializePhone left
  // on.
  if (mask == 2) {
    Ctrl(T9CTRLSHIFTON);
    Ctrl(T9CTRLCAPSON);
  } else if (mask == 3) {
    Ctrl(T9CTRLCAPSOFF);
    Ctrl(T9CTRLSHIFTOFF);
  }
  // The word being added is typed in the language of the field that asked for it.
  if (pData->v_EditorType == EDP_T9_ONLYABC_MODE && IsMyWordMode() && TempFieldInfo != nullptr &&
      pData->v_MaskType != 10 && (TempFieldInfo->nLdbNum & 0xFF) != (f->nLdbNum & 0xFF)) {
    ps->iPrimaryConfiguredLanguage = ps->iPrimaryInputLanguage = TempFieldInfo->nLdbNum & 0xFF;
    // The module was first initialised with the field's own language, so it has to run again with
    // the new one.
    ps->Module->HandleInit(nullptr);
  }
  if (pInitStr != nullptr && *pInitStr != 0) T9PutInitText(pInitStr);
  gv_ModeNoChange = 0;
  return st;
}

// ---- Keys --------------------------------------------------------------------------------------
T9STATUS ProcessT9Key(u16 sKeyID) {
  T9FieldInfo* f = F();
  if (f == nullptr) return T9STATERROR;
  T9Event e{};
  e.mType = T9EVTKEY;
  e.data.key.mKey = sKeyID;
  const T9STATUS st = Event(e);
  // A space behind the end of a sentence: the next word starts in upper case.
  if (sKeyID == T9KEYSPACE && st == T9STATNONE && f->nCursor >= 2 &&
      (f->dwStateBits & (T9STATECAPS | T9STATESHIFT)) == 0) {
    // The cursor already stands behind the space: after "Hi. " it is 4, and index 2 holds the full
    // stop.
    const u16 c = f->psTxtBuf[f->nCursor - 2];
    if (c == '.' || c == '?' || c == '!') HandleKeyEvent(f, T9KEYSHIFT);
  }
  return st;
}
T9STATUS ProcessT9MultiTapKey(u16 sKeyID) { return ProcessT9Key(sKeyID); }

int HandlePhoneKey(int iPhoneKey) {
  u16 k = 0;
  if (F() == nullptr || !PhoneKey2T9Key(iPhoneKey, &k)) return 0;
  // Cleared first, so that after the call the flag speaks for this key alone.
  ResetStateChange();
  const u32 before = F()->dwStateBits;
  const T9STATUS st = ProcessT9Key(k);
  Terminate();
  // Compared after the engine has run, so a shift or mode change is reported whichever key caused
  // it. The no-word case below may replace this 1 with 2.
  if (F()->dwStateBits != before) SetStateChange(1);
  if (st == T9STATNONE || st >= 17) return 1;
  if (st == T9STAT_NO_WORD) {
    if (S() != nullptr && S()->iCurModule >= T9_MODULE_START && (F()->nLdbNum & 1) != 0) SetStateChange(2);
    return 1;
  }
  return 0;
}

int HandleT9Key(u16 sKeyID) {
  const T9STATUS st = ProcessT9Key(sKeyID);
  if (st == T9STATNONE) return 1;
  if (st >= 2 && st <= 6) {
    BeepError();
    return 1;
  }
  // Result 7 on the next key returns 0 without a beep; on other keys it beeps like a refusal.
  if ((st == 7 && sKeyID == T9KEYNEXT) || st >= 17) return 0;
  BeepError();
  return 0;
}

int HandleNextKey(int iPhoneKey) {
  if (F() == nullptr) return 0;
  const u16 old = F()->nObjNum;
  const int r = HandlePhoneKey(iPhoneKey);
  // Success means the candidate number grew. A step from 1 to 2 returns the key's result, while a
  // wrap from 3 to 1 returns 0 although the engine has already moved.
  if (F()->nObjNum == old || F()->nObjNum < old) return 0;
  return r;
}
int HandlePrevKey(int iPhoneKey) {
  if (F() == nullptr) return 0;
  const u16 old = F()->nObjNum;
  const int r = HandlePhoneKey(iPhoneKey);
  // The mirror case: 3 to 2 is a step back, but 1 to 3 is a wrap and returns 0 while a word is
  // active. With no candidate selected before, the key's own result stands.
  if ((F()->nObjNum == old && old != 0) || (old != 0 && F()->nObjNum > old && F()->nWordLen != 0)) return 0;
  return r;
}

int T9ControlEvent(u16 mCtrlID) {
  const T9STATUS st = Ctrl(mCtrlID);
  if (st == T9STATNONE) return 1;
  BeepError();
  return st >= 2 && st <= 7 ? 1 : 0;
}

int ExplicitT9Symbol(u16 sExplSym) {
  T9Event e{};
  e.mType = T9EVTSYMBOL;
  e.data.symbol.sSymbol = sExplSym;
  const T9STATUS st = Event(e);
  Terminate();
  return Accept(st);
}

T9STATUS AdjustT9Cursor(u16 nCount, u16 mType) {
  T9Event e{};
  e.mType = T9EVTCURSOR;
  e.data.cursor = {nCount, mType};
  return Event(e);
}

T9STATUS SetT9Language(u16 nLdbNum) {
  if (F() == nullptr) return T9STATERROR;
  // Written before the event, since the engine's reads during the switch go through T9ReadLdbData,
  // which uses this number.
  F()->nLdbNum = nLdbNum;
  T9Event e{};
  e.mType = T9EVTLANGUAGE;
  e.data.language.nLdbNum = nLdbNum;
  const T9STATUS st = Event(e);
  const int l = nLdbNum & 0xFF;
  // Hebrew and Thai have no letter case, so caps and shift are turned off.
  if ((st == T9STATNONE || st == T9STAT_LDB_FALLBACK) && (l == T9L_HEBREW || l == T9L_THAI)) {
    Ctrl(T9CTRLCAPSOFF);
    Ctrl(T9CTRLSHIFTOFF);
  }
  return st;
}

// ---- Timers ------------------------------------------------------------------------------------
void RemoveT9Timer() {
  for (T9Timer_s* t = gpTimer; t != nullptr;) {
    // Read before RemoveTimer, because t may no longer be linked or valid afterwards.
    T9Timer_s* next = t->next;
    if (t->handler == HostTimeout) RemoveTimer(t);
    t = next;
  }
}
u8 GetT9KeyState() { return FindTimer(HostTimeout) != nullptr ? 1 : 0; }

T9STATUS T9Timeout(u32 iTimerID) {
  T9FieldInfo* f = F();
  if (f == nullptr) return 0;
  T9Event e{};
  e.mType = T9EVTTIMEOUT;
  e.data.timeout.nTimerID = static_cast<u16>(iTimerID);
  const T9STATUS st = Event(e);
  Terminate();
  const int l = f->nLdbNum & 0xFF;
  if ((l == T9L_ARABIC || l == T9L_HEBREW) && f->nCursor > 0) {
    // The character in front of the cursor is the one examined; only classes R and AL count as
    // right-to-left letters.
    const BidiCharType t = GetBidiCharType(f->psTxtBuf[f->nCursor - 1], 0);
    if (t == BIDI_CT_R || t == BIDI_CT_AL) ++gnBidiCharCount;
  }
  if (st == T9STATNONE || (st >= 2 && st <= 7)) {
    if (st != T9STATNONE) BeepError();
    SetStateChange(1);
    // The timer gets 1 for handled and 0 for refused here, not an engine status.
    return 1;
  }
  if (st < 17) BeepError();
  return 0;
}

// ---- Callbacks ---------------------------------------------------------------------------------
T9STATUS T9HandleRequest(T9FieldInfo* f, T9Request* r) {
  if (r == nullptr) return T9STATERROR;
  switch (r->mType) {
    case T9REQTIMER:
      // Only one engine timer exists: a new request replaces the running one.
      RemoveT9Timer();
      // Type 1 starts a timer; other types only stop the running one. The engine's timer number
      // returns to it through T9Timeout.
      if (r->data.timer.mTimerType == 1) {
        if (S() != nullptr && S()->TimerID != 0) v_edp_T9TimerID = S()->TimerID;
        RequestTimer(0, k_T9TimerMs, HostTimeout, r->data.timer.sTimerID);
      }
      return T9STATNONE;
    case T9REQSYMBOL:
      return SymbolReqHook != nullptr ? SymbolReqHook(f, r) : T9STATERROR;
    case T9REQWORDCHECK: {
      if (!v_UdbCheck || f == nullptr || f->psTxtBuf == nullptr) {
        r->data.check.nAnswer = 0;
        return T9STATERROR;
      }
      // The guard keeps the subtraction from wrapping when the word length exceeds the cursor; the
      // check then begins at 0.
      const u16 from = f->nWordLen <= f->nCursor ? static_cast<u16>(f->nCursor - f->nWordLen) : 0;
      for (u16 i = from; i < f->nCursor; ++i) {
        const u16 c = f->psTxtBuf[i];
        // Words with Hangul (1100-11FF, AC00-D7AF) or Thai (0E00-0E7F) characters are kept out of
        // the user dictionary.
        if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x0E00 && c <= 0x0E7F)) {
          r->data.check.nAnswer = 0;
          return T9STATERROR;
        }
      }
      r->data.check.nAnswer = 1;
      return T9STATNONE;
    }
    case T9REQ8:
      return T9STATNONE;
    default:
      return T9STATERROR;
  }
}

u32 T9ReadLdbData(T9FieldInfo* f, u32 dwOffset, u8* pbDst, u32 nSize) {
  if (f == nullptr) return 0;
  return T9Res_ReadData(f->nLdbNum, dwOffset, nSize, pbDst);
}

namespace {
struct GsmRow {
  u16 sUnicode, sGsm;
};
constexpr GsmRow UnicodeGSMTable[] = {
#include "edp6t9gsm.inc"
};
}  // namespace

u16 UnicodeToGSM(u16 sUnicode) {
  // A character that UI_IsGsmChar knows comes back unchanged; the table serves the others and 0.
  if (sUnicode != 0 && UI_IsGsmChar(sUnicode) != UI_NO_GSM_CODE) return sUnicode;
  // Finds the first row not below the character, so the table must stay in ascending order of
  // sUnicode.
  u32 lo = 0, hi = sizeof UnicodeGSMTable / sizeof UnicodeGSMTable[0];
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2;
    if (UnicodeGSMTable[mid].sUnicode < sUnicode)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo equals the row count when the character lies above the last row, so it is tested before the
  // row is read. 0xFFFF means no counterpart.
  return lo < sizeof UnicodeGSMTable / sizeof UnicodeGSMTable[0] && UnicodeGSMTable[lo].sUnicode == sUnicode
             ? UnicodeGSMTable[lo].sGsm
             : 0xFFFF;
}

T9STATUS T9ConvertChar(T9FieldInfo* f, u16* c) {
  if (f == nullptr || c == nullptr) return T9STATERROR;
  if (f->wSymbolClass == T9SYMCLASS_GSM) return T9STATNONE;
  if (f->wSymbolClass == T9SYMCLASS_LATIN1 || f->wSymbolClass == T9SYMCLASS_UNICODE) {
    const u16 g = UnicodeToGSM(*c);
    // The caller's character is left untouched in this case.
    if (g == 0xFFFF) return T9STAT_NO_CHAR;
    *c = g;
    return T9STATNONE;
  }
  return T9STATERROR;
}

// ---- Text operations ---------------------------------------------------------------------------
u8 PutT9Char(u16 ch) {
  T9FieldInfo* f = F();
  if (f == nullptr || f->psTxtBuf == nullptr || f->nCursor >= f->nBufLenMax) return 0;
  // Overwrites at the cursor instead of inserting: 'x' at position 1 of "abc" gives "axc". The
  // length grows only when the cursor passes the end.
  f->psTxtBuf[f->nCursor++] = ch;
  if (f->nCursor > f->nBufLen) f->nBufLen = f->nCursor;
  Terminate();
  return 1;
}

u16 T9InsertText(const u16* Text, u16 nbLen) {
  T9FieldInfo* f = F();
  if (f == nullptr || f->psTxtBuf == nullptr || Text == nullptr) return 0;
  // A length of 0 means that Text ends with a zero, which must then be present.
  if (nbLen == 0)
    while (Text[nbLen] != 0 && nbLen < 0xFFFF) ++nbLen;
  // The length can exceed a maximum that was lowered later; room is then 0 instead of wrapping to
  // a huge number.
  const u16 room = f->nBufLen < f->nBufLenMax ? static_cast<u16>(f->nBufLenMax - f->nBufLen) : 0;
  // Text that does not fit is cut: 5 characters into a field with 8 of 10 used insert 2, and 2 is
  // returned.
  const u16 n = nbLen < room ? nbLen : room;
  // Without this the count of characters to move up would be negative when the cursor lies past
  // the end.
  if (f->nCursor > f->nBufLen) f->nCursor = f->nBufLen;
  std::memmove(f->psTxtBuf + f->nCursor + n, f->psTxtBuf + f->nCursor, (f->nBufLen - f->nCursor) * sizeof(u16));
  std::memcpy(f->psTxtBuf + f->nCursor, Text, n * sizeof(u16));
  f->nBufLen = static_cast<u16>(f->nBufLen + n);
  f->nCursor = static_cast<u16>(f->nCursor + n);
  // Inserted text counts as finished, so no word is under composition afterwards.
  f->nWordLen = 0;
  Terminate();
  return n;
}

u16 T9PutText(const u16* Text, u16 len) {
  T9FieldInfo* f = F();
  if (f == nullptr || f->psTxtBuf == nullptr || Text == nullptr) return 0;
  if (f->nComplLen != 0) HandleKeyEvent(f, T9KEYCLEAR);  // the completion shown behind the word
  // Word length and cursor are saved before the control below, which may change both. The cursor
  // is then put back so the clears hit the old word.
  const u16 word = f->nWordLen <= f->nCursor ? f->nWordLen : f->nCursor;
  const u16 at = f->nCursor;
  if (f->nCursor != 0) Ctrl(T9CTRLCURSORPLACE);
  AdjustT9Cursor(at, T9CURSET);
  // The word goes character by character; a clear the engine refuses ends it early.
  for (u16 i = 0; i < word && f->nCursor != 0; ++i)
    if (HandleKeyEvent(f, T9KEYCLEAR) != T9STATNONE) break;
  const u16 n = T9InsertText(Text, len);
  if (f->nWordLen != 0) HandleKeyEvent(f, T9KEYRIGHT);
  Terminate();
  return n;
}

u16* T9GetBuffer() { return F() != nullptr ? F()->psTxtBuf : nullptr; }
u16 T9GetBufferLength() { return F() != nullptr ? F()->nBufLen : 0; }
u8 T9SetBufferLength(u16 n) {
  if (F() == nullptr) return 0;
  F()->nBufLen = n <= F()->nBufLenMax ? n : F()->nBufLenMax;
  Terminate();
  return 1;
}
u16 T9GetBufferLengthMax() { return F() != nullptr ? F()->nBufLenMax : 0; }
// With 160 allocated, a request for 200 gives 160. A field lowered to 50 can go back to 160, and
// text already longer is not cut.
u8 T9SetBufferLengthMax(u16 n) {
  if (F() == nullptr) return 0;
  // Never beyond what the buffers were allocated for.
  const u16 cap = S() != nullptr && S()->nAllocMax != 0 ? S()->nAllocMax : F()->nBufLenMax;
  F()->nBufLenMax = n <= cap ? n : cap;
  return 1;
}
u16 T9GetCursorPos() { return F() != nullptr ? F()->nCursor : 0; }
u8 T9SetCursorPos(u16 n) {
  if (F() == nullptr) return 0;
  F()->nCursor = n <= F()->nBufLen ? n : F()->nBufLen;
  return 1;
}
u16 T9GetWordLen() { return F() != nullptr ? F()->nWordLen : 0; }
u8 T9SetWordLen(u16 n) {
  if (F() == nullptr) return 0;
  // The word ends at the cursor, so it cannot be longer than the text in front of it.
  F()->nWordLen = n <= F()->nCursor ? n : F()->nCursor;
  return 1;
}
u16 T9GetLanguage() { return F() != nullptr ? F()->nLdbNum : 0; }
u32 T9GetMode() { return F() != nullptr ? F()->dwStateBits : 0; }
u16 T9GetTotalObjects() { return F() != nullptr ? F()->nTotObjCnt : 0; }
u16 T9GetObjNum() { return F() != nullptr ? F()->nObjNum : 0; }
T9FieldInfo* T9GetFieldInfo() { return F(); }
// Without a field both cursor tests answer 1, so a caller sees nowhere to move.
u8 IsCursorAtBegin() { return F() == nullptr || F()->nCursor == 0; }
u8 IsCursorAtEnd() { return F() == nullptr || F()->nCursor >= F()->nBufLen; }

// ---- Modules and languages ---------------------------------------------------------------------
int GetT9ModeIndex(int LanNum) {
  for (int i = T9_MODULE_START; i < NB_MODULE; ++i) {
    const T9MODULE_LIST& r = iT9Module[i];
    if (r.iPrimaryInputLanguage == (LanNum & 0xFF) &&
        (r.iSecondaryInputLanguage == ((LanNum >> 8) & 0xFF) || r.iSecondaryInputLanguage == 0))
      return i;
  }
  return NB_MODULE;
}
int GetT9PrimaryInputLanguage(int iModule) {
  if (iModule < 0 || iModule >= NB_MODULE) return 0;
  const int l = iT9Module[iModule].iPrimaryInputLanguage;
  // 0xFFFF marks a module that follows the current language: the phone state is asked first, then
  // the stored default.
  if (l != 0xFFFF) return l;
  if (S() != nullptr && S()->iPrimaryInputLanguage != 0) return S()->iPrimaryInputLanguage;
  return static_cast<int>(T9Res_GetT9DefaultLanguage() & 0xFF);
}
int GetT9SecondaryInputLanguage(int iModule) {
  return iModule >= 0 && iModule < NB_MODULE ? iT9Module[iModule].iSecondaryInputLanguage : 0;
}
u8 SetCurT9Module(int iModule) {
  if (iModule < 0 || iModule >= NB_MODULE || S() == nullptr) return 0;
  S()->iCurT9Module = iModule;
  return 1;
}
// Without a phone state the module queries give NB_MODULE, which is not a valid table index.
int GetCurModule() { return S() != nullptr ? S()->iCurModule : NB_MODULE; }
int GetLastModule() { return S() != nullptr ? S()->iLastModule : NB_MODULE; }
int GetSaveModule() { return S() != nullptr ? S()->iSaveModule : NB_MODULE; }
int GetCurT9Module() { return S() != nullptr ? S()->iCurT9Module : NB_MODULE; }

int ChangeT9Mode(int iModule) {
  GeneralPhoneState* s = S();
  if (s == nullptr || iModule < 0 || iModule >= NB_MODULE || iModule == s->iCurModule) return 0;
  // A pending timeout belongs to the old module, so it is dealt with before that module
  // terminates.
  if (GetT9KeyState()) ActivateTimer(FindTimerID(HostTimeout));
  s->Module->HandleTerminate();
  s->iLastModule = s->iCurModule;
  // Symbols and numbers are passing modes and are not saved. Going from letters to symbols to
  // numbers leaves the letters module saved, while iLastModule says symbols.
  if (s->iCurModule != SYMBOLS_MODULE && s->iCurModule != NUMBER_MODULE) s->iSaveModule = s->iCurModule;
  const T9MODULE_LIST& r = iT9Module[iModule];
  s->iPrimaryInputLanguage =
      r.iPrimaryInputLanguage == 0xFFFF ? s->iPrimaryConfiguredLanguage : r.iPrimaryInputLanguage;
  // A row without a secondary language leaves the earlier one in place.
  if (r.iSecondaryInputLanguage != 0) s->iSecondaryInputLanguage = r.iSecondaryInputLanguage;
  s->iCurModule = iModule;
  s->Module = r.Module;
  s->pAuxState->pPrimaryInputModule = r.Module;
  _gfSetNewLanguage = 1;
  // The number module is told which module it was entered from; the others get no argument.
  s->Module->HandleInit(iModule == NUMBER_MODULE ? &s->iLastModule : nullptr);
  SetStateChange(1);
  return 1;
}

int ChangeT9Language(int iModule) {
  GeneralPhoneState* s = S();
  if (s == nullptr || iModule < T9_MODULE_START || iModule >= NB_MODULE) return 0;
  if (GetT9KeyState()) ActivateTimer(FindTimerID(HostTimeout));
  s->Module->HandleTerminate();
  const T9MODULE_LIST& r = iT9Module[iModule];
  if (r.iPrimaryInputLanguage == 0) return 0;
  if (r.iPrimaryInputLanguage != 0xFFFF)
    s->iPrimaryConfiguredLanguage = s->iPrimaryInputLanguage = r.iPrimaryInputLanguage;
  s->iSecondaryConfiguredLanguage = s->iSecondaryInputLanguage = r.iSecondaryInputLanguage;
  // In a letter, symbol or number module only the languages and iCurT9Module change. The current
  // module stays and is initialised again below with the new language.
  if (s->iCurModule >= T9_MODULE_START) {
    s->iCurModule = iModule;
    s->Module = r.Module;
    s->pAuxState->pPrimaryInputModule = r.Module;
  }
  s->iCurT9Module = iModule;
  _gfSetNewLanguage = 1;
  s->Module->HandleInit(nullptr);
  SetStateChange(1);
  return 1;
}

void setTempT9Buf(u16 val) { tempT9buf = val; }
u16 getTempT9Buf() { return tempT9buf; }
