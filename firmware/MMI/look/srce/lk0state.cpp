// State queries of the script machine: the ringing-alarm wait; the menus answer
// theirs once they are built (until then as a handset with a menu possibly open).
#include "lk0state.h"

#include "hkbd.h"
#include "hmel.h"
#include "lk0look.h"
#include "lk1look.h"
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
}  // namespace

void lk0_RegisterDriverQueries() {
  hkb_SetLookQueries(&k_lk0_KeypadQueries);
  hmel_SetLookQueries(&k_lk0_MelodyQueries);
  p_gc_IdleMenu = CheckIdleMenu;
}
