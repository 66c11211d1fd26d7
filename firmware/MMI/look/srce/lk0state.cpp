// State queries of the script machine that the menus and the alarm screens
// answer once they are built: until then they answer as a handset with a menu
// possibly open and no alarm display.
#include "lk0state.h"

u8 gv_Xylophone = 0;
u32 v_lk_LookFlags = 0;
u8 FolderCloseId = 1;  // the folder counts as open until the keypad reports it closed

u32 GetLookFlag() { return v_lk_LookFlags; }

bool CheckIdleMenu() { return false; }
bool lk_IsAlarmOrTimeoutState() { return false; }
