// Predictive-text resources of the editor process: the languages built in with
// their databases, the user dictionary in flash block 0x1972, the key maps from
// the editor's keys to the engine's, the engine's timers on the kernel, and the
// set-up of a field's text.
#include <cstring>

#include "edp.h"
#include "edpt9.h"
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "hkbd.h"
#include "rtkconf.h"

// ---- Languages ---------------------------------------------------------------------------------
namespace {

// The constant language records carry zero sizes and a null data pointer; WithData joins them to
// their database before they are used.
constexpr LangIdx_s k_English = {{'E', 'n', 'g', 'l', 'i', 's', 'h'}, {'E', 'n', 'g'}, 0x109, 0, 0, nullptr};
constexpr LangIdx_s k_Indonesian = {
    {'I', 'n', 'd', 'o', 'n', 'e', 's', 'i', 'a', 'n'}, {'I', 'n', 'd'}, 0x121, 0, 0, nullptr};
// "ภาษาไทย"
constexpr LangIdx_s k_Thai = {
    {0x0E20, 0x0E32, 0x0E29, 0x0E32, 0x0E44, 0x0E17, 0x0E22}, {'T', 'h', 'a'}, 0x11E, 0, 0, nullptr};

// The database of a record (the constant records name their data here: the engine's arrays).
LangIdx_s WithData(const LangIdx_s& r, const u8* d, u32 n) {
  // Works on a copy, so the constant record stays as it is. TotalSize is always 132 above
  // DataSize: 1,000 octets of data give 1,132.
  LangIdx_s x = r;
  x.data = d;
  x.DataSize = n;
  x.TotalSize = n + 132;
  return x;
}

const LangIdx_s k_IndonesianRec = WithData(k_Indonesian, a_t9_LdbIndonesian, v_t9_LdbIndonesianSize);
const LangIdx_s k_ThaiRec = WithData(k_Thai, a_t9_LdbThai, v_t9_LdbThaiSize);

// Zero-terminated UTF-8 of a zero-terminated UCS-2 name.
void ToUtf8(const u16* s, u8* out) {
  // The caller's buffer must hold the whole converted name and its closing zero, as no size is
  // passed to check against.
  u16 n = 0;
  while (s[n] != 0) ++n;
  out[ConvertUCS2toUTF8(s, n, out)] = 0;
}

}  // namespace

// The order here fixes the language indexes: English takes 0 in T9ResInit, then Indonesian is 1
// and Thai 2. The null ends the list.
const LangIdx_s* const T9Lan[] = {&k_IndonesianRec, &k_ThaiRec, nullptr};
LangIdx_s LangFile[T9RES_MAX_LANGS];
u8 T9Res_NbLangs = 0;
// The current code and index describe the same LangFile entry and must change together, since
// T9Res_ReadData compares the code but reads through the index.
u32 T9Res_CurrLang = T9RES_ENGLISH;
u32 T9Res_CurrIndex = 0;
T9UdbInfo HostUdb;

// Until this has run the language count is 0, so the name lookups return null and T9Res_ReadData
// returns 0. English must stay at index 0, because the lookups below fall back to that entry.
void T9ResInit() {
  T9Res_ReadUdbData(&HostUdb);
  std::memset(LangFile, 0, sizeof LangFile);
  LangFile[0] = WithData(k_English, a_t9_LdbEnglish, v_t9_LdbEnglishSize);
  T9Res_NbLangs = 1;
  for (const LangIdx_s* const* p = T9Lan; *p != nullptr && T9Res_NbLangs < T9RES_MAX_LANGS; ++p)
    LangFile[T9Res_NbLangs++] = **p;
  T9Res_CurrLang = T9RES_ENGLISH;
  T9Res_CurrIndex = 0;
}

void T9ResExit() {}
u8 T9Res_GetNbLangs() { return T9Res_NbLangs; }
u32 T9Res_GetCurrIndex() { return T9Res_CurrIndex; }

void T9Res_SetCurrIndex(u32 index) {
  if (index >= T9Res_NbLangs) return;
  T9Res_CurrIndex = index;
  T9Res_CurrLang = LangFile[index].LangCode;
}

// The returned name stays inside LangFile and is not the caller's to free; pStr may be null when
// no UTF-8 copy is wanted.
const u16* T9Res_GetLangName(u32 index, u8* pStr) {
  if (index >= T9Res_NbLangs) return nullptr;
  if (pStr != nullptr) ToUtf8(LangFile[index].LangName, pStr);
  return LangFile[index].LangName;
}

const u16* T9Res_GetShortName(u32 index, u8* pStr) {
  if (index >= T9Res_NbLangs) return nullptr;
  if (pStr != nullptr) ToUtf8(LangFile[index].ShortName, pStr);
  return LangFile[index].ShortName;
}

u32 T9Res_GetLangCode(u32 index) { return index < T9Res_NbLangs ? LangFile[index].LangCode : 0; }

// Compares the low octet only, so 0x09 and 0x109 both find English. An unknown code also gives 0,
// which the caller cannot tell from a match on English.
u32 T9Res_GetFileIndex(u32 langcode) {
  for (u32 i = 0; i < T9Res_NbLangs; ++i)
    if ((LangFile[i].LangCode & 0xFF) == (langcode & 0xFF)) return i;
  return 0;
}

// The settings octet holds an index, not a language code: 2 gives Thai (0x11E) with three
// languages loaded, while 7, or settings not available, gives English (0x109).
u32 T9Res_GetT9DefaultLanguage() {
  const u8* s = hee_SettingParam::s_hee_PhoneSettings::ram();
  const u32 index = s != nullptr ? s[68] : 0;
  return T9Res_GetLangCode(index < T9Res_NbLangs ? index : 0);
}

// Returns the number of octets copied, 0 at or past the end of the data. Reading another language
// also makes it the current one. The full code is compared here, unlike in T9Res_GetFileIndex.
u32 T9Res_ReadData(u32 langcode, u32 offset, u32 size, u8* target) {
  if (T9Res_NbLangs == 0) return 0;
  if (langcode != T9Res_CurrLang) {
    u32 i = 0;
    while (i < T9Res_NbLangs && LangFile[i].LangCode != langcode) ++i;
    if (i == T9Res_NbLangs) i = 0;  // a language not in the list reads English
    T9Res_CurrIndex = i;
    T9Res_CurrLang = LangFile[i].LangCode;
  }
  const LangIdx_s& l = LangFile[T9Res_CurrIndex];
  if (l.data == nullptr || offset >= l.DataSize || target == nullptr) return 0;
  // The offset is already known to be below DataSize, so the subtraction cannot wrap. Asking for
  // 100 octets at offset 950 of 1,000 copies 50.
  const u32 n = size < l.DataSize - offset ? size : l.DataSize - offset;
  std::memcpy(target, l.data + offset, n);
  return n;
}

// ---- User dictionary ---------------------------------------------------------------------------
// The stored block is outside data: a header other than {1,024 octets, Unicode} gives an empty
// dictionary (the engine also reinitialises one whose records overrun the block when it attaches it).
u8 T9Res_ReadUdbData(T9UdbInfo* pUdb) {
  const u8* b = hee_OrganizerAlarmEtcParam::a_hee_t9user_database::ram();
  if (b != nullptr)
    std::memcpy(pUdb, b, sizeof *pUdb);
  else
    std::memset(pUdb, 0, sizeof *pUdb);
  if (pUdb->wDataSize != T9UDB_SIZE || pUdb->wSymbolClass != T9SYMCLASS_UNICODE) {
    // Clearing removes the header as well, so both fields are set again; without them a saved copy
    // would be rejected at the next read.
    std::memset(pUdb, 0, sizeof *pUdb);
    pUdb->wDataSize = T9UDB_SIZE;
    pUdb->wSymbolClass = T9SYMCLASS_UNICODE;
  }
  return 0;
}

u8 T9Res_WriteUdbData(const T9UdbInfo* pUdb) {
  hee_OrganizerAlarmEtcParam::a_hee_t9user_database::save(reinterpret_cast<const u8*>(pUdb));
  return 1;
}

// ---- Key maps ----------------------------------------------------------------------------------
const Phone2T9Map_s Phone2T9Map[] = {{5, 1},   {7, 2},   {11, 3},  {13, 4},  {17, 5},  {19, 6},
                                     {23, 7},  {29, 8},  {31, 9},  {37, 10}, {41, 19}, {43, 16},
                                     {47, 21}, {53, 22}, {61, 17}, {59, 18}, {2, 20},  {0, 0}};
// Differs from the map above in three keys: 5 gives 19 instead of 1, 41 gives 12 instead of 19,
// and 43 gives 11 instead of 16.
const Phone2T9Map_s Phone2T9MultiTapMap[] = {{5, 19},  {7, 2},   {11, 3},  {13, 4},  {17, 5},  {19, 6},
                                             {23, 7},  {29, 8},  {31, 9},  {37, 10}, {43, 11}, {41, 12},
                                             {47, 21}, {53, 22}, {61, 17}, {59, 18}, {2, 20},  {0, 0}};
// First of two steps from a pressed key to the engine: digit 2 becomes 7 here, and Phone2T9Map
// turns 7 into 2. Zero ends the table, so a DigitKey of 0 finds nothing, while 10 gives 37.
const Target2T9Map_s Target2T9Map_digit[] = {{1, 5},  {2, 7},  {3, 11}, {4, 13},  {5, 17}, {6, 19},
                                             {7, 23}, {8, 29}, {9, 31}, {10, 37}, {0, 0}};
// Clear and cancel share key 2. The values 65 and 83 have no row in either phone map, so
// PhoneKey2T9Key and PhoneKey2T9MultiTapKey return 0 for them.
const Target2T9Map_s Target2T9Map_control[] = {
    {KBD_HASH, 41}, {KBD_STAR, 43}, {KBD_CLEAR, 2}, {KBD_CANCEL, 2},    {KBD_RIGHT, 53},
    {KBD_LEFT, 47}, {KBD_UP, 59},   {KBD_DOWN, 61}, {KBD_SOFTKEY2, 65}, {KBD_SOFTKEY1, 83},
    {KBD_SEND, 83}, {KBD_INT, 83},  {0, 0}};

namespace {
// On a miss the output keeps its old value, so callers must test the result before using it.
u8 LookUp(const Phone2T9Map_s* m, int key, u16* out) {
  for (; m->sT9Key != 0; ++m)
    if (m->iPhoneKey == key) {
      if (out != nullptr) *out = m->sT9Key;
      return 1;
    }
  return 0;
}
}  // namespace

u8 PhoneKey2T9Key(int iPhoneKey, u16* psT9Key) { return LookUp(Phone2T9Map, iPhoneKey, psT9Key); }
u8 PhoneKey2T9MultiTapKey(int iPhoneKey, u16* psT9Key) { return LookUp(Phone2T9MultiTapMap, iPhoneKey, psT9Key); }

u8 TargetToT9Key(u8 KeyInfo, u8 DigitKey, int* iT9Key) {
  const Target2T9Map_s* m = KeyInfo == KBD_DIGIT ? Target2T9Map_digit : Target2T9Map_control;
  const u8 want = KeyInfo == KBD_DIGIT ? DigitKey : KeyInfo;
  for (; m->vTarget != 0; ++m)
    if (m->vTarget == want) {
      if (iT9Key != nullptr) *iT9Key = m->iPhoneKey;
      return 1;
    }
  return 0;
}

// ---- Timers ------------------------------------------------------------------------------------
T9Timer_s* gpTimer = nullptr;
// RequestTimer gives this identity to its records and takes the process back out of the bits from
// 16 up.
t_TimerID v_edp_T9TimerID = Rtk_TimerId(Rtk_Identity(0, PROCESS_EDP), EDP_ALPHANUM_TIMEOUT);

// The new record goes to the head of the list, which owns it until RemoveTimer. iUnk is kept and
// handed to the handler at expiry. Returns 0 when no memory is available.
t_TimerID RequestTimer(u8 fRepeated, u32 iTime, T9TimeoutHandler HandleTimeout, u32 iUnk) {
  auto* t = static_cast<T9Timer_s*>(RtkGetMemory(sizeof(T9Timer_s)));
  if (t == nullptr) return 0;
  *t = {v_edp_T9TimerID, HandleTimeout, fRepeated, iUnk, gpTimer};
  gpTimer = t;
  const u8 process = static_cast<u8>(v_edp_T9TimerID >> 16);
  RtkStartTimer(t->identity, Rtk06_3DetermineTaskNumber(process), Edp_T9Ticks(iTime),
                fRepeated ? RTK_TIMER_PERIODIC : RTK_TIMER_ONE_SHOT, 0);
  return t->identity;
}

// Walking the links rather than the records lets the head be unlinked like any other. A pointer
// not in the list is neither stopped nor released, and gives 0.
u8 RemoveTimer(T9Timer_s* pOldTimer) {
  for (T9Timer_s** p = &gpTimer; *p != nullptr; p = &(*p)->next)
    if (*p == pOldTimer) {
      *p = pOldTimer->next;
      RtkStopTimer(pOldTimer->identity);
      RtkReleaseMemory(pOldTimer);
      return 1;
    }
  return 0;
}

u16 ActivateTimer(t_TimerID iTimerID) {
  for (T9Timer_s* t = gpTimer; t != nullptr; t = t->next)
    if (t->identity == iTimerID) {
      // Handler and argument are copied first because RemoveTimer releases a one-shot record.
      // Removing it before the call also lets the handler request a new timer without losing it
      // afterwards.
      const T9TimeoutHandler h = t->handler;
      const u32 user = t->user;
      if (!t->repeat) RemoveTimer(t);
      return h != nullptr ? h(user) : 0;
    }
  return 0;
}

// The search starts at the newest record, so that one wins if a handler was requested twice.
T9Timer_s* FindTimer(T9TimeoutHandler HandleTimeout) {
  for (T9Timer_s* t = gpTimer; t != nullptr; t = t->next)
    if (t->handler == HandleTimeout) return t;
  return nullptr;
}

t_TimerID FindTimerID(T9TimeoutHandler HandleTimeout) {
  const T9Timer_s* t = FindTimer(HandleTimeout);
  return t != nullptr ? t->identity : 0;
}

// ---- Field set-up ------------------------------------------------------------------------------
T9FieldInfo* CurFieldInfo = nullptr;
namespace {
u8 v_MyWordMode = 0;
// Needs a current field; T9BufferInit checks for one before sending.
T9STATUS Send(T9Event e) { return T9HandleEvent(CurFieldInfo, &e); }
}  // namespace

u8 IsMyWordMode() { return v_MyWordMode; }
void SetMyWordMode(u8 vp_On) { v_MyWordMode = vp_On; }

// Returns 1 when text was placed. Null or empty text clears the field instead and returns 0.
u8 T9PutInitText(const u8* src) {
  T9FieldInfo* f = CurFieldInfo;
  if (src == nullptr || *src == 0 || f == nullptr || f->psTxtBuf == nullptr) {
    T9BufferInit();
    return 0;
  }
  // Character by character, stopping at the field's maximum.
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(src));
  u16 len = 0;
  // i counts octets and len characters: a one-octet letter followed by a three-octet Thai one
  // moves i to 1, then 4, and leaves len at 2. The cap keeps the converter within the remaining
  // text.
  for (std::size_t i = 0; i < n && len < f->nBufLenMax; ++len)
    i += Utf8CharToUcs2(src + i, static_cast<u16>(n - i < 3 ? n - i : 3), &f->psTxtBuf[len]);
  // The buffers hold the maximum length and 5 more characters: a space and a zero follow the text.
  f->psTxtBuf[len] = ' ';
  f->psTxtBuf[len + 1] = 0;
  // The cursor stands after the last character; the added space is not counted in the length.
  f->nBufLen = f->nCursor = len;
  f->nWordLen = 0;
  return 1;
}

// Empties the field through the engine's own events. The order matters: the cursor is placed
// first, then moved right by the text length, so that the clear key finds the text before it.
void T9BufferInit() {
  T9FieldInfo* f = CurFieldInfo;
  if (f == nullptr) return;
  T9Event e{};
  if (f->nCursor != 0) {
    e.mType = T9EVTCTRL;
    e.data.ctrl.mCtrlID = T9CTRLCURSORPLACE;
    Send(e);
  }
  e = {};
  e.mType = T9EVTCURSOR;
  e.data.cursor = {f->nBufLen, T9CURRIGHT};
  Send(e);
  // A status other than T9STATNONE also ends the loop, so a key the engine refuses is not repeated
  // endlessly.
  while (f->nBufLen != 0 && HandleKeyEvent(f, T9KEYCLEAR) == T9STATNONE) {
  }
  for (T9Timer_s* t = gpTimer; t != nullptr;) {
    // The next link is read first, as RemoveTimer may release this record.
    T9Timer_s* next = t->next;
    if (t->identity == v_edp_T9TimerID) RemoveTimer(t);
    t = next;
  }
}
