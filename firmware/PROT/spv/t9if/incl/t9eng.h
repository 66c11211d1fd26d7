// The predictive-text engine's interface: the field record the engine edits, its
// single event entry `T9HandleEvent`, the host callbacks it calls back through, and
// the language databases built into the handset.
//
// The engine is a platform component. The one linked here is the team's stand-in
// (platform/ptengine, its README tells how it predicts): the results, field
// updates and callbacks below are what the host relies on; the stand-in's word
// lists are small and its databases and user-dictionary layout are its own.
#pragma once

#include "basictypes.h"

// ---- Results -----------------------------------------------------------------------------------
typedef u16 T9STATUS;
inline constexpr T9STATUS T9STATNONE = 0;            // success
inline constexpr T9STATUS T9STATERROR = 1;           // error (not served, bad field)
inline constexpr T9STATUS T9STAT_NO_ROOM = 2;        // warning: the text is full
inline constexpr T9STATUS T9STAT_NOTHING = 3;        // warning: nothing to clear / move
inline constexpr T9STATUS T9STAT_NO_CAND = 6;        // warning: no further candidate
inline constexpr T9STATUS T9STAT_NO_WORD = 7;        // warning: the key sequence matches no word
inline constexpr T9STATUS T9STAT_BAD_KEY = 8;        // error: a key the engine does not know
inline constexpr T9STATUS T9STAT_NO_LDB = 9;         // error: no valid language database
inline constexpr T9STATUS T9STAT_NO_UDB = 10;        // error: no user dictionary
inline constexpr T9STATUS T9STAT_UDB_FULL = 11;      // error: no room in the user dictionary
inline constexpr T9STATUS T9STAT_NOT_READY = 12;     // error: the field was not initialised
inline constexpr T9STATUS T9STAT_LDB_FALLBACK = 42;  // success, another language's database was given
inline constexpr T9STATUS T9STAT_MDB_WORD = 43;      // a manufacturer-dictionary word was found
inline constexpr T9STATUS T9STAT_NO_CHAR = 46;       // no character

// ---- Events ------------------------------------------------------------------------------------
enum : u16 {
  T9EVTINIT = 1,
  T9EVTTERMINATE = 2,
  T9EVTKEY = 3,
  T9EVTSYMBOL = 4,
  T9EVTCTRL = 5,
  T9EVTTIMEOUT = 6,
  T9EVTKEYFORSYM = 8,
  T9EVTCHANGESEQ = 9,
  T9EVTLANGUAGE = 10,
  T9EVTCURSOR = 11,
  T9EVTUDB = 16,
  T9EVTLDB = 18,
  T9EVTMDB = 19,
  T9EVTCHECKMDB = 20,
  T9EVTKEYSEQFORSYM = 64,
};

// Control codes (event 5; 28 and 34 also with event 16, 40 with event 18).
enum : u16 {
  T9CTRLPREDICTIVE = 1,
  T9CTRLMULTITAP = 2,
  T9CTRLSHIFTON = 7,
  T9CTRLSHIFTOFF = 8,
  T9CTRLCAPSON = 9,
  T9CTRLCAPSOFF = 10,
  T9CTRLCURSORPLACE = 11,
  T9CTRLCLEARTEXT = 12,
  T9CTRLDELETEWORD = 15,
  T9CTRLHOSTLETTERS = 20,
  T9CTRLENGINELETTERS = 21,
  T9CTRLCODEVERSION = 22,
  T9CTRLDBVERSION = 23,
  T9CTRLADDWORD = 28,
  T9CTRLUDBATTACH = 34,
  T9CTRLKEYLETTERS = 40,
  T9CTRLMDBREGISTER = 41,
  T9CTRLMDBUNREGISTER = 42,
  T9CTRLCLEARKEYS = 64,
};

// Engine keys: 1-9 the digit keys 1-9, 10 the key 0, 11 and 12 the extra letter keys of Thai.
enum : u16 {
  T9KEYAMBIG1 = 1,
  T9KEYAMBIG10 = 10,
  T9KEYAMBIG12 = 12,
  T9KEYSHIFT = 16,
  T9KEYNEXT = 17,
  T9KEYPREV = 18,
  T9KEYSPACE = 19,
  T9KEYCLEAR = 20,
  T9KEYLEFT = 21,
  T9KEYRIGHT = 22,
};

// Cursor event types: move left, move right by the count; set to the count.
enum : u16 { T9CURLEFT = 0, T9CURRIGHT = 1, T9CURSET = 2 };

// State bits of the field.
inline constexpr u32 T9STATESHIFT = 1u << 0;
inline constexpr u32 T9STATECAPS = 1u << 1;
inline constexpr u32 T9STATEPREDICT = 1u << 2;

// Symbol classes of a field.
enum : u16 { T9SYMCLASS_LATIN1 = 1, T9SYMCLASS_UNICODE = 15, T9SYMCLASS_GSM = 37 };

// ---- User dictionary: 1,024 octets, kept by the host, laid out by the engine --------------------
inline constexpr u16 T9UDB_SIZE = 1024;
inline constexpr u16 T9UDB_HEADER = 10;
typedef struct T9UdbInfo_s {
  u16 wDataSize;       // 1,024
  u16 wDataCheck;      // sum of the data area's used octets
  u16 wUpdateCounter;  // one more per word added
  u16 wSymbolClass;    // 15
  u16 wWordCount;
  u8 aData[T9UDB_SIZE - T9UDB_HEADER];
} T9UdbInfo;
static_assert(sizeof(T9UdbInfo) == T9UDB_SIZE);

// ---- Requests to the host ----------------------------------------------------------------------
enum : u16 { T9REQTIMER = 1, T9REQSYMBOL = 2, T9REQ8 = 8, T9REQWORDCHECK = 11 };
typedef struct T9Request_s {
  u16 mType;
  union {
    struct {
      u16 mTimerType;  // 1 start the timer, 0 stop it
      u16 sTimerID;
    } timer;
    struct {
      u16 sKeyId;
      u16 sSymbol;  // in: the letter shown (0 none), out: the next one
    } symbol;
    struct {
      u16 nAnswer;  // out: 1 the word may be added
    } check;
  } data;
} T9Request;

struct T9FieldInfo_s;
typedef T9STATUS (*T9HandleRequest_f)(struct T9FieldInfo_s* pFieldInfo, T9Request* pRequest);
typedef u32 (*T9ReadLdbData_f)(struct T9FieldInfo_s* pFieldInfo, u32 dwOffset, u8* pbDst, u32 nSize);
typedef T9STATUS (*T9ConvertChar_f)(struct T9FieldInfo_s* pFieldInfo, u16* psConvertChar);

// ---- The field record --------------------------------------------------------------------------
// The engine edits psTxtBuf, nBufLen, nCursor, nWordLen, nObjNum, nTotObjCnt and dwStateBits. The
// word being composed is the nWordLen characters before the cursor; nObjNum is its candidate (1 the
// first, 0 while the key sequence matches no word).
typedef struct T9FieldInfo_s {
  u16* psTxtBuf;
  u16* psAuxBuf;
  u16 nBufLenMax;
  u16 nBufLen;
  u16 nCursor;
  u16 nWordLen;
  u16 nComplLen;
  u16 nObjNum;
  u16 nLdbNum;
  u16 wSymbolClass;
  u16 nUdbFence;
  u16 nTotObjCnt;
  T9UdbInfo* pUdbInfo;
  void* MdbInfo;
  u32 dwStateBits;
  u32 dwAutoHelpTypes;
  void* uLangData;
  void* pT9Private;  // T9PRIVATE_SIZE octets, the engine's state
  void* pOEMPrivate;
  u32 dwReserved;
  T9HandleRequest_f T9HandleRequest;
  T9ReadLdbData_f T9ReadLdbData;
  T9ConvertChar_f T9ConvertChar;
} T9FieldInfo;

inline constexpr u16 T9PRIVATE_SIZE = 480;

// ---- The event record --------------------------------------------------------------------------
typedef struct T9Event_s {
  u16 mType;
  union {
    struct {
      u16 mKey;
    } key;
    struct {
      u16 sSymbol;
    } symbol;
    struct {
      u16 mCtrlID;
      u16 nValue;
    } ctrl;  // events 5, 16, 19
    struct {
      u16 nTimerID;
    } timeout;
    struct {
      u16 sSymbol;
      u16 sKey;  // out
    } keyForSym;
    struct {
      u16 nLdbNum;
    } language;
    struct {
      u16 nCount;
      u16 mType;
    } cursor;
    struct {
      u16 mCtrlID;
      u16 sKey;
      u16* psBuf;   // out: the letters of the key
      u16 nBufLen;  // in: room, out: letters written
    } ldb;
  } data;
} T9Event;

// The single entry of the engine.
T9STATUS T9HandleEvent(T9FieldInfo* pFieldInfo, T9Event* pEvent);
// Feeds one engine key (a key event).
T9STATUS HandleKeyEvent(T9FieldInfo* pFieldInfo, u16 sKey);

// ---- Language databases of the engine (constant data) ------------------------------------------
extern const u8 a_t9_LdbEnglish[];
extern const u32 v_t9_LdbEnglishSize;
extern const u8 a_t9_LdbIndonesian[];
extern const u32 v_t9_LdbIndonesianSize;
extern const u8 a_t9_LdbThai[];
extern const u32 v_t9_LdbThaiSize;
