// The predictive-text host of the letter editors: the input modules (digits,
// phone numbers, symbols, numbers, multi-tap letters, predictive letters), the
// field and phone state of an editor on the engine, the key path from a phone key
// to the engine, and the letter editors' key parser and input-mode menu. All of it
// runs in the editor process's task; one field is current at a time.
#pragma once

#include "basictypes.h"
#include "edp.h"
#include "edplook.h"
#include "edpt9.h"
#include "t9eng.h"

// ---- Phone keys (prime numbers, so that no two can be confused) ---------------------------------
enum : int {
  T9PK_CLEAR = 2,
  T9PK_1 = 5,
  T9PK_2 = 7,
  T9PK_3 = 11,
  T9PK_4 = 13,
  T9PK_5 = 17,
  T9PK_6 = 19,
  T9PK_7 = 23,
  T9PK_8 = 29,
  T9PK_9 = 31,
  T9PK_0 = 37,
  T9PK_HASH = 41,
  T9PK_STAR = 43,
  T9PK_LEFT = 47,
  T9PK_RIGHT = 53,
  T9PK_UP = 59,
  T9PK_DOWN = 61,
  T9PK_SOFT2 = 65,
  T9PK_OK = 83,
};
// The digit of a digit phone key (1-9, 10 for the key 0); 0 for other keys.
u8 T9PhoneKeyDigit(int iKey);

// ---- Input modules ---------------------------------------------------------------------------
typedef struct MODULE_s {
  int (*HandleInit)(void* pUnk);
  int (*HandleButtonUp)(int iKey);
  int (*HandleButtonDown)(int iKey);
  int (*HandlePressHoldButton)(int iKey);
  int (*HandleTerminate)();
} MODULE;
typedef struct T9MODULE_LIST_s {
  int iPrimaryInputLanguage;  // 0xFFFF: the configured language
  int iSecondaryInputLanguage;
  const MODULE* Module;
} T9MODULE_LIST;
enum : int {
  DIGIT_MODULE = 0,
  PHONENUM_MODULE = 1,
  SYMBOLS_MODULE = 2,
  NUMBER_MODULE = 3,
  ENGLISH_SP_MODULE = 4,
  ABC_MODULE_START = 4,
  ONLY_ABC_MODULE = 5,
  T9_MODULE_START = 6,
  ENGLISH_T9_MODULE = 8,
  ARABIC_T9_MODULE = 18,
  HEBREW_T9_MODULE = 22,
  INDONESIAN_T9_MODULE = 24,
  THAI_T9_MODULE = 32,
  VIETNAMESE_T9_MODULE = 33,
  NB_MODULE = 36,
};
extern const T9MODULE_LIST iT9Module[NB_MODULE];
extern const MODULE DigitModule, PhonenumModule, SymbolModule, NumberModule, EnglishSpModule, LatinT9Module,
    PhonalT9Module;

// Language numbers (primary identifiers).
enum : int {
  T9L_ARABIC = 0x01,
  T9L_CHINESE = 0x04,
  T9L_GREEK = 0x08,
  T9L_ENGLISH = 0x09,
  T9L_HEBREW = 0x0D,
  T9L_KOREAN = 0x12,
  T9L_THAI = 0x1E,
  T9L_INDONESIAN = 0x21,
  T9L_VIETNAMESE = 0x2A,
};

// Result codes of a key (the editor's t9State).
enum : int {
  T9R_NONE = 0,
  T9R_TEXT = 1,
  T9R_MODE = 2,
  T9R_CLEAR = 3,
  T9R_CURSOR = 4,
  T9R_CASE = 5,
  T9R_SELECT = 12,
  T9R_NO_CAND = 13,
  T9R_CANCELLED = 17,
  T9R_QUIET = 0xFF00,  // handled, nothing to redraw
};
int T9ReturnFlag(int fHandled, int iKey);
int T9ReturnLongFlag(int fHandled, int iKey);
int HandlePressHoldButtonCommon(int iKey);
// Sends the keypad handler the key configuration of a module (0 digits, 1 phone numbers, else letters).
void T9SetKey(int Module);

// Symbol tables (five pages of nine symbols, one per digit key).
inline constexpr u8 T9SYM_PAGES = 5, T9SYM_PER_PAGE = 9;
inline constexpr u16 T9SYM_LINEFEED = 0xE818;  // shown for the line feed
extern const u16 BasicLatin[T9SYM_PAGES][T9SYM_PER_PAGE];
extern const u16 BasicLatin_ForGSMAlphabet[T9SYM_PAGES][T9SYM_PER_PAGE];
extern u8 gv_SymbolTableOldIndex;
u8 GetSymCurTable();
u16 GetSymTitleIndex();
u8 GetSymCurPage();
u8 GetSymTotalPage();
u8 GetSymTotalTable();
u16 GetSym(u8 index, u8* pOutStr);
u8 GetIndex();

// Multi-tap maps: keys 1-9 then 0, 15 UCS-2 letters each (the first repeated after the last).
inline constexpr u8 T9MAP_LEN = 15;
extern const u16 KeyAlphaLowerMapForGSM[10][T9MAP_LEN];
extern const u16 KeyAlphaUpperMapForGSM[10][T9MAP_LEN];
extern const u16 KeyAlphaLowerMapForGSM_English_V5_2[10][T9MAP_LEN];
extern const u16 KeyAlphaUpperMapForGSM_English_V5_2[10][T9MAP_LEN];
T9STATUS GetNextSymOnKey(T9FieldInfo* pFieldInfo, T9Request* pRequest);

// Composition of combined characters (Thai by WTT 2.0 classes, Latin tone marks).
int phonal_IsCompositeChar(u16 nCurrentChar, u16 nLeadingChar);
int phonal_IsLegalInputChar(u16 nCurrentChar, u16 nLeadingChar);
int phonal_IsDeadChar(u16 c);
// The cursor one display cell left or right (never between a base and what combines with it).
int tonal_MoveLeft();
int tonal_MoveRight();

// ---- The phone state of an editor -------------------------------------------------------------
typedef struct AuxState_s {
  const MODULE* pLastActiveInputModule;
  const MODULE* pPrimaryInputModule;
  u8 fCUdbAcronymEdit, fCUdbPhraseEdit, fCUdbPhraseCreate;
  int gSavePrimaryLanguage;
} AuxState;
typedef struct GeneralPhoneState_s {
  const MODULE* Module;
  AuxState* pAuxState;
  int iPrimaryInputLanguage, iSecondaryInputLanguage;
  int iPrimaryConfiguredLanguage, iSecondaryConfiguredLanguage;
  u16 wOEMID;
  int iLastModule, iCurModule, iCurT9Module, iSaveModule;
  u8 fStateChange;
  t_TimerID TimerID;
  u16 nAllocMax;  // characters the field's buffers were allocated for
} GeneralPhoneState;

extern GeneralPhoneState* CurPhoneState;
extern u8 ValidFieldInfo;
extern u8 _gfSetNewLanguage;
extern u8 gv_LastT9Mode, gv_SaveT9Mode, gv_ModeNoChange;  // gv_CurT9Mode: edplook.h
extern u8 T9KeyTone;
extern u16 tempT9buf;
extern u8 mms_num_check;
extern u16 gv_AddWordLen;
extern s16 gnBidiCharCount;
extern int gnPrevMode;

// State change: 0 none, 1 module/case/language changed, 2 no (further) candidate.
u8 GetStateChange();
void SetStateChange(u8 v);
void ResetStateChange();

// Life of a field.
T9STATUS T9Initialize(t_edp_EditorDef* pData, const u8* pInitStr);
void T9Destroy(t_edp_EditorDef* pp_Editor);
T9STATUS InitializePhone(GeneralPhoneState* PhoneState, int iModule, u16 nbMaxChar);
T9STATUS InitializeT9(u16 nLdbNum);
void TerminateT9();
void DestroyPhone();
u8 AllocateT9(u16 nBufLenMax);
u8 AllocateT9UDB();
u8 DeallocateT9();
void SetT9FieldInfo(T9FieldInfo* f);
void SetT9InputState(GeneralPhoneState* s);
GeneralPhoneState* GetT9InputState();

// Keys.
int HandlePhoneKey(int iPhoneKey);
T9STATUS ProcessT9Key(u16 sKeyID);
T9STATUS ProcessT9MultiTapKey(u16 sKeyID);
int HandleT9Key(u16 sKeyID);
int HandleNextKey(int iPhoneKey);
int HandlePrevKey(int iPhoneKey);
int T9ControlEvent(u16 mCtrlID);
int ExplicitT9Symbol(u16 sExplSym);
T9STATUS AdjustT9Cursor(u16 nCount, u16 mType);
T9STATUS SetT9Language(u16 nLdbNum);
void BeepError();
void SetKeyTon(u8 tone);
// The engine's running timer: removed without firing; the state of the multi-tap key (1 pending).
void RemoveT9Timer();
u8 GetT9KeyState();
T9STATUS T9Timeout(u32 iTimerID);

// Text operations on the current field (a space and a zero stay behind the text).
u8 PutT9Char(u16 ch);
u16 T9InsertText(const u16* Text, u16 nbLen);
// Replaces the word being composed by len characters of Text (through the engine's clear key, then
// inserted as far as the field has room); returns the number inserted.
u16 T9PutText(const u16* Text, u16 len);
u16* T9GetBuffer();
u16 T9GetBufferLength();
u8 T9SetBufferLength(u16 n);
u16 T9GetBufferLengthMax();
u8 T9SetBufferLengthMax(u16 n);
u16 T9GetCursorPos();
u8 T9SetCursorPos(u16 n);
u16 T9GetWordLen();
u8 T9SetWordLen(u16 n);
u16 T9GetLanguage();
u32 T9GetMode();
u16 T9GetTotalObjects();
u16 T9GetObjNum();
T9FieldInfo* T9GetFieldInfo();
u8 IsCursorAtBegin();
u8 IsCursorAtEnd();

// Modules and languages.
int ChangeT9Mode(int iModule);
int ChangeT9Language(int iModule);
int GetT9ModeIndex(int LanNum);
int GetT9PrimaryInputLanguage(int iModule);
int GetT9SecondaryInputLanguage(int iModule);
u8 SetCurT9Module(int iModule);
int GetCurModule();
int GetLastModule();
int GetSaveModule();
int GetCurT9Module();

// Callbacks served to the engine.
T9STATUS T9HandleRequest(T9FieldInfo* pFieldInfo, T9Request* pRequest);
u32 T9ReadLdbData(T9FieldInfo* pFieldInfo, u32 dwOffset, u8* pbDst, u32 nSize);
T9STATUS T9ConvertChar(T9FieldInfo* pFieldInfo, u16* psConvertChar);
// The character itself when it is in the GSM default alphabet, else its nearest character there
// (accents dropped, small Greek letters as capitals); 0xFFFF when there is none.
u16 UnicodeToGSM(u16 sUnicode);
extern T9STATUS (*SymbolReqHook)(T9FieldInfo*, T9Request*);

// ---- Letter editors (types 18-24) -------------------------------------------------------------
inline constexpr t_OperationType APPI_EDP_T9_ENTERMENU_IND = 0x3793, APPI_EDP_T9_MODECHANGE_IND = 0x379B,
                                 APPI_EDP_MG4_DISPLAY_PACKEDSIZE_IND = 0x37A3;
enum : u8 {
  EDP_T9_MENU_ABC = 0,
  EDP_T9_MENU_QUICK = 1,
  EDP_T9_MENU_SYMBOLIC = 2,
  EDP_T9_MENU_NUMBER = 3,
  EDP_T9_MENU_ADDWORD = 4,
  EDP_T9_MENU_LANSEL = 5
};
enum : u8 {
  EDP_T9_INPUT_STATE = 0,
  EDP_T9_MAINMENU_STATE = 1,
  EDP_T9_LANSELMENU_STATE = 2,
  EDP_T9_ADDWORD_STATE = 3,
  EDP_T9_TOO_LONG_ERR = 4
};
enum : u8 {
  EDP_T9_ABC = 0,
  EDP_T9_ONLYABC = 1,
  EDP_T9_QUICK = 2,
  EDP_T9_NUMBER = 3,
  EDP_T9_SYMBOL = 4,
  EDP_T9_EXT = 5
};
typedef struct t_edp_State_s {
  u8 v_Mode;
  u8 v_Shift;
  u16 v_T9State;
  u16 v_nbRemain;
} t_edp_State;
// Offsets of the stored predictive-text language and input mode in settings block 0x0F09.
inline constexpr u16 EDP_T9_LANG_OCTET = 68, EDP_T9_INPUTMODE_OCTET = 71;

void edp4_InitT9(t_RtkObject* pp_ReceivedMsg, t_edp_EditorDef* pp_Editor);
int edp4_T9KeyInfoParser(t_RtkObject* pp_ReceivedMsg, t_edp_EditorDef* pp_Editor, u8 vp_Key, u8 vp_Press, u8 vp_Digit);
// The messaging editor (type 21): every edit goes on to the messaging kit (Mg4InputParser); the
// field holds the word being typed. Its packed-size timer (0x37FE) and the engine's timer.
int edp4_T9Magic4Parser(t_RtkObject* pp_ReceivedMsg, t_edp_EditorDef* pp_Editor, u8 vp_Key, u8 vp_Press, u8 vp_Digit);
void edp4_Mg4PackedTimer(t_edp_EditorDef* pp_Editor);
void edp4_Mg4EngineTimer(t_edp_EditorDef* pp_Editor);
T9FieldInfo* edp4_CurrentField();
void edp_SetT9Mode(t_RtkObject* pp_ReceivedMsg, t_edp_EditorDef* pp_Editor, u8 MenuType, u8 select);
void ConvertT9Info(t_edp_EditorDef* pp_Editor);
// The cursor of a letter editor: 3 a word under composition, 2 a pending multi-tap letter, 1 the bar;
// 255 for other types.
u8 edp4_GetCursorType(const t_edp_EditorDef* pp_Editor);
void edp4_GetT9State(const t_edp_EditorDef* pp_Editor, t_edp_State* edp_State);
void EditT9StateChange(u8 mode, t_edp_EditorDef* pp_Editor);
// The add-word dialogue: the asking editor and its field, kept while the word is typed; the answer
// (menu response 3) adds the word editor's text to the user dictionary, saves it and puts it into
// the asking editor where room remains (0: not all of it fitted, or the editor takes no such word).
extern t_edp_EditorDef* TempEditor;
extern T9FieldInfo* TempFieldInfo;
extern GeneralPhoneState* TempPhoneState;
u8 edp4_addword_save(u8 ConvType, t_edp_EditorDef* pp_WordEditor);
void setTempT9Buf(u16 val);
u16 getTempT9Buf();
