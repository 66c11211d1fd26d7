// The predictive-text host's resources (languages and their databases, the user
// dictionary, key maps, the engine's timers, field set-up), the browser's
// predictive text field, and the bidirectional classes of UCS-2 characters. All
// run in the editor process's task.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"
#include "t9eng.h"

// ---- Languages ---------------------------------------------------------------------------------
typedef struct LangIdx_s {
  u16 LangName[54];  // zero-terminated UCS-2
  u16 ShortName[4];
  u32 LangCode;   // primary language number in the low byte, secondary in bits 8-15
  u32 DataSize;   // octets of the language database
  u32 TotalSize;  // DataSize + 132
  const u8* data;
} LangIdx_s;

inline constexpr u8 T9RES_MAX_LANGS = 32;
inline constexpr u32 T9RES_ENGLISH = 0x109;
extern const LangIdx_s* const T9Lan[];  // the languages after English, null-terminated
extern LangIdx_s LangFile[T9RES_MAX_LANGS];
extern u8 T9Res_NbLangs;
extern u32 T9Res_CurrLang;
extern u32 T9Res_CurrIndex;

void T9ResInit();
void T9ResExit();
u8 T9Res_GetNbLangs();
u32 T9Res_GetCurrIndex();
void T9Res_SetCurrIndex(u32 index);
// The UCS-2 name (null beyond the list); with pStr also as zero-terminated UTF-8 (room for 3 octets
// a character and the zero).
const u16* T9Res_GetLangName(u32 index, u8* pStr);
const u16* T9Res_GetShortName(u32 index, u8* pStr);
u32 T9Res_GetLangCode(u32 index);
u32 T9Res_GetFileIndex(u32 langcode);
u32 T9Res_GetT9DefaultLanguage();
u32 T9Res_ReadData(u32 langcode, u32 offset, u32 size, u8* target);

// ---- User dictionary (flash parameter block 0x1972) --------------------------------------------
inline constexpr u16 T9RES_UDB_BLOCK = 0x1972;
extern T9UdbInfo HostUdb;
u8 T9Res_ReadUdbData(T9UdbInfo* pUdb);
u8 T9Res_WriteUdbData(const T9UdbInfo* pUdb);

// ---- Key maps ----------------------------------------------------------------------------------
typedef struct Phone2T9Map_s {
  int iPhoneKey;
  u16 sT9Key;
} Phone2T9Map_s;
typedef struct Target2T9Map_s {
  u8 vTarget;
  int iPhoneKey;
} Target2T9Map_s;
extern const Phone2T9Map_s Phone2T9Map[];
extern const Phone2T9Map_s Phone2T9MultiTapMap[];
extern const Target2T9Map_s Target2T9Map_digit[];
extern const Target2T9Map_s Target2T9Map_control[];
u8 PhoneKey2T9Key(int iPhoneKey, u16* psT9Key);
u8 PhoneKey2T9MultiTapKey(int iPhoneKey, u16* psT9Key);
u8 TargetToT9Key(u8 KeyInfo, u8 DigitKey, int* iT9Key);

// ---- Timers of the engine ----------------------------------------------------------------------
typedef u16 (*T9TimeoutHandler)(u32 vp_User);
typedef struct T9Timer_s {
  t_TimerID identity;
  T9TimeoutHandler handler;
  u8 repeat;
  u32 user;
  struct T9Timer_s* next;
} T9Timer_s;
extern T9Timer_s* gpTimer;
// The kernel timer identity the engine's timers run under (the editor process, type 0x37FF).
extern t_TimerID v_edp_T9TimerID;
inline constexpr u32 Edp_T9Ticks(u32 vp_Ms) { return ((vp_Ms * 1000u) / 4615u) / 2u + 1u; }
t_TimerID RequestTimer(u8 fRepeated, u32 iTime, T9TimeoutHandler HandleTimeout, u32 iUnk);
u8 RemoveTimer(T9Timer_s* pOldTimer);
u16 ActivateTimer(t_TimerID iTimerID);
T9Timer_s* FindTimer(T9TimeoutHandler HandleTimeout);
t_TimerID FindTimerID(T9TimeoutHandler HandleTimeout);

// ---- Field set-up ------------------------------------------------------------------------------
// The field the host works on.
extern T9FieldInfo* CurFieldInfo;
u8 T9PutInitText(const u8* src);
void T9BufferInit();
u8 IsMyWordMode();
void SetMyWordMode(u8 vp_On);

// ---- The browser's predictive text field --------------------------------------------------------
inline constexpr u16 T9_WORD_MAX = 32;
enum : u16 { T9W_DONE = 0, T9W_NOT_READY = 1, T9W_NO_WORD = 2, T9W_WARNING = 4, T9W_NOTHING = 8, T9W_REFUSED = 16 };
extern T9FieldInfo T9_gsFieldInfo;
extern u8 T9_gCharOutMode;
u8 T9Init(u16 nDefaultLdb, T9UdbInfo* pMemUdb, u16 wSize);
u8 T9SetDatabase(u16 nDatabase);
u8 T9CharOutMode(u8 nCharOutputMode);
u16 T9AddKey(u16 sKey);
u16 T9GetFirstWord(u8* pDest);
u16 T9GetNextWord(u8* pDest);
u16 T9GetAmbigKey(u16 sChar);
u8 T9AddWords(const u8* psBuffer, u16 nLength);
u8 T9Terminate();
void T9FlushWord();
u16 T9PresetWord(const u16* psBuffer, u16 nLength);
u16 ConvertUCS2toUTF8(const u16* sourceStart, u16 len, u8* targetStart);
u16 ConvertUTF8toUCS2(const u8* sourceStart, u16 len, u16* targetStart);
// One character of UTF-8 from at most avail octets into out; the octets it took ('?' and 1 for a
// malformed sequence).
u16 Utf8CharToUcs2(const u8* s, u16 avail, u16* out);

// ---- Bidirectional classes ---------------------------------------------------------------------
typedef u8 BidiCharType;
enum : u8 {
  BIDI_CT_ON = 0,
  BIDI_CT_N = 0,
  BIDI_CT_L = 1,
  BIDI_CT_R = 2,
  BIDI_CT_AN = 3,
  BIDI_CT_EN = 4,
  BIDI_CT_AL = 5,
  BIDI_CT_NSM = 6,
  BIDI_CT_CS = 7,
  BIDI_CT_ES = 8,
  BIDI_CT_ET = 9,
  BIDI_CT_BN = 10,
  BIDI_CT_S = 11,
  BIDI_CT_WS = 12,
  BIDI_CT_B = 13,
  BIDI_CT_RLO = 14,
  BIDI_CT_RLE = 15,
  BIDI_CT_LRO = 16,
  BIDI_CT_LRE = 17,
  // 18 is also this table's private class of the Vietnamese tone marks and the Thai marks (it only
  // matters in the count of right-to-left characters); it is not the explicit pop formatting there.
  BIDI_CT_PDF = 18,
  BIDI_CT_MARK = 18,
  BIDI_CT_RLM = 19,
  BIDI_CT_LRM = 20,
};
typedef u8 LineBreakCharType;
inline constexpr LineBreakCharType LBRK_CT_AL = 11;
extern const u8* const TypesFromChar;  // 128 test classes
BidiCharType GetBidiCharType(u16 c, u8 fUseTestingValues);
BidiCharType StrongestBidiType(BidiCharType first_choice_type, BidiCharType fallback_type);
BidiCharType GetBidiBuffType(const u16* pTxtBuf, u16 nBufLen, u8 fUseTestingValues, BidiCharType nDefaultType);
void BuffToBidiTypes(BidiCharType* pBidiTypes, const u16* pTxtBuf, u16 nBufLen, u8 fUseTestingValues);
LineBreakCharType GetLineBreakCharType(u16 c);
