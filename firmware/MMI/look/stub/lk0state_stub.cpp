// Stand-in while the user-interface engine's script machine is not built: the
// neutral values (a menu may be open; no alarm display).
#include "lk0state.h"

bool CheckIdleMenu() { return false; }
bool lk_IsAlarmOrTimeoutState() { return false; }
