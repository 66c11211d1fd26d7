// State queries of the script machine. The script machine is not built yet:
// these answer as a handset with a menu possibly open and no alarm display.
#include "lk0state.h"

u8 gv_Xylophone = 0;
u32 v_lk_LookFlags = 0;
u8 FolderCloseId = 1;  // the folder counts as open until the keypad reports it closed

u32 GetLookFlag() { return v_lk_LookFlags; }

bool CheckIdleMenu() { return false; }
bool lk_IsAlarmOrTimeoutState() { return false; }
