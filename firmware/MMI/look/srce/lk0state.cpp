// State queries of the script machine. The script machine is not built yet:
// these answer as a handset with a menu possibly open and no alarm display.
#include "lk0state.h"

u8 gv_Xylophone = 0;

bool CheckIdleMenu() { return false; }
bool lk_IsAlarmOrTimeoutState() { return false; }
