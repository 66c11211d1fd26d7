// State queries of the script machine: the ringing-alarm wait; the menus answer
// theirs once they are built (until then as a handset with a menu possibly open).
// handset --stubs: look: the idle-menu query (CheckIdleMenu) answers false until the menus answer it
#include "lk0state.h"

#include "edplook.h"
#include "hkbd.h"
#include "hmel.h"
#include "lk0look.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk9util.h"
#include "tfs.h"

u32 v_lk_LookFlags = 0;
u8 FolderCloseId = 1;  // 1 while the folder is closed; the keypad's folder report moves it

u32 GetLookFlag() { return v_lk_LookFlags; }

bool CheckIdleMenu() { return false; }
bool lk_IsAlarmOrTimeoutState() { return gs_look.s_me.v_State == MCC_DISP_ALARM_OUT_S; }
bool lk_IsKeyLockedOperational() {
  return (gs_look.v_flag & FL_KEYLOCK) != 0 && gs_look.v_State == MMI_STATE_OPERATIONAL;
}

namespace {
bool lk0_FolderClosed() { return FolderCloseId != 0; }
constexpr t_hkb_LookQueries k_lk0_KeypadQueries = {CheckIdleMenu, lk_IsAlarmOrTimeoutState};
constexpr t_hmel_LookQueries k_lk0_MelodyQueries = {lk0_FolderClosed, GetLookFlag};

// What the editor process's engines read of the look.
bool lk0_InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
bool lk0_LongKeys() { return gv_accept_long_key != 0; }
u8 lk0_DateFormat() { return DateFormat; }
u8 lk0_TimeFormat() { return TimeFormat; }
void lk0_KeyTone(u8 vp_Tone) { generate_key_tone(vp_Tone); }
bool lk0_PhonebookSearch() { return gs_Editor.p_EditorSpec != nullptr && gs_Editor.v_Editor == ED_PBSEARCH; }
u8 lk0_InputFormat() { return lk_GetInpuFormat(); }
bool lk0_SearchByInitials(s32 vp_Check) { return lk_Check_Search_by_initial_On(vp_Check) != 0; }
void lk0_TakeEditorCalls(t_lk_EditorCursor vp_Cursor, t_lk_EditorSymbols vp_Symbols, s32 (*pp_T9Module)(),
                         u8 (*pp_Calculator)(u8)) {
  lk2_SetEditorCursorCalls(vp_Cursor);
  lk2_SetEditorSymbolCalls(vp_Symbols);
  lk2_SetEditorModuleCall(pp_T9Module);
  lk2_SetEditorCalculatorCall(pp_Calculator);
}
constexpr t_edp_LookQueries k_lk0_EditorQueries = {lk0_InCall,      lk0_LongKeys,         lk0_DateFormat,
                                                   lk0_TimeFormat,  lk0_KeyTone,          lk0_PhonebookSearch,
                                                   lk0_InputFormat, lk0_SearchByInitials, lk0_TakeEditorCalls};
}  // namespace

void lk0_RegisterDriverQueries() {
  hkb_SetLookQueries(&k_lk0_KeypadQueries);
  hmel_SetLookQueries(&k_lk0_MelodyQueries);
  p_gc_IdleMenu = CheckIdleMenu;
  edp_SetLookQueries(&k_lk0_EditorQueries);
}
