// What the editor process (process 55) and the look share of an editor: the
// editor types, the editor process's cursor, which the look moves a line up or
// down in the input box, and what the look shows of the editor process's
// predictive text: the symbol page of the symbol choice and the short name of
// the input language (the editor process installs these calls at its start;
// until then the look moves only its own cursor and shows no symbols or name).
#pragma once

#include "basictypes.h"

// Editor types (t_edp_EditorType).
enum : u8 {
  EDP_NUMERIC_EDIT = 0,
  EDP_DIAL_PREP_EDIT = 1,
  EDP_DIAL_PREP_RESTRICTED_EDIT = 2,
  EDP_PHONE_NUMBER_EDIT = 3,
  EDP_PHONE_NUMBER_RESTRICTED_EDIT = 4,
  EDP_SCRATCH_PAD_EDIT = 5,
  EDP_ALPHANUMERIC_EDIT = 6,
  EDP_PASSWORD_EDIT = 7,
  EDP_DATE_EDIT = 8,
  EDP_TIME_EDIT = 9,
  EDP_TIME_AUTO_INC_DEC_EDIT = 10,
  EDP_CALCULATOR = 11,
  EDP_CONVERSION = 12,
  EDP_PUCT_EDIT = 13,
  EDP_DIAL_STK_EDIT = 14,
  EDP_PASSWORD_STK_EDIT = 15,
  EDP_IP_ADDRESS_EDIT = 16,
  EDP_APN_EDIT = 17,
  EDP_T9_MODE_START = 18,
  EDP_T9_MODE = 18,
  EDP_T9_ABC_MODE = 19,
  EDP_T9_ONLYABC_MODE = 20,
  EDP_T9_MAGIC4 = 21,
  EDP_T9_PHONENUM_MODE = 22,
  EDP_T9_MMS_NUM_MODE = 23,
  EDP_T9_DIGIT_MODE = 24,
  EDP_T9_MODE_END = 24,
  EDP_FREQ_EDIT = 25,
  EDP_NOT_EDIT = 26,  // a free slot
  EDP_MAX_EDITOR_TYPE = 27,
};
// Editor states and the state values of APPI_EDP_CHANGE_EDITOR_STATE_REQ.
inline constexpr u8 EDP_EDITOR_SUSPENDED = 0, EDP_EDITOR_ACTIF = 1, EDP_EDITOR_ACTIF_NOCNF = 2;
// v_EditorID of APPI_EDP_END_EDITOR_REQ beyond the slots.
inline constexpr u8 EDP_NB_EDITORS = 4, EDP_END_ALL = 4, EDP_END_CURRENT = 5;

// The editor process's cursor: the position in the current editor, and setting it (the position
// in bytes and the characters before it).
typedef struct st_lk_EditorCursor {
  u16 (*p_Get)();
  void (*p_Set)(u16 vp_Pos, u16 vp_Chars);
} t_lk_EditorCursor;
void lk2_SetEditorCursorCalls(t_lk_EditorCursor vp_Calls);

// The symbol choice of the letter editors: symbol vp_Index (0..8) of the current page (its UCS-2
// value; as zero-terminated UTF-8 into pp_Out, 4 octets at least, when pp_Out is not null; 0 past
// the page), the selected one (255: none), the current page (from 0) and the number of pages.
// And the input language's short name as zero-terminated UTF-8 (room for 16 octets).
typedef struct st_lk_EditorSymbols {
  u16 (*p_GetSym)(u8 vp_Index, u8* pp_Out);
  u8 (*p_GetIndex)();
  u8 (*p_GetCurPage)();
  u8 (*p_GetTotalPage)();
  void (*p_LanguageShortName)(u8* pp_Out);
} t_lk_EditorSymbols;
void lk2_SetEditorSymbolCalls(t_lk_EditorSymbols vp_Calls);
// The editor process's current predictive-text module (THAI_T9_MODULE 32 for Thai text): the
// phone-book search by initials does not apply with it.
inline constexpr s32 LK_THAI_T9_MODULE = 32;
void lk2_SetEditorModuleCall(s32 (*pp_T9Module)());
// The calculator editor's state for its screen: 0 right after an operator, 1 the operator last
// typed (0-6), 2 right after a decimal point (LK_CALC_STATE_*).
inline constexpr u8 LK_CALC_STATE_FOPERATOR = 0, LK_CALC_STATE_CUROP = 1, LK_CALC_STATE_FPOINT = 2;
void lk2_SetEditorCalculatorCall(u8 (*pp_State)(u8 vp_Kind));
