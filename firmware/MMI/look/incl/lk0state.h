// User-interface engine: state queries other modules make.
#pragma once

// True while no menu is open.
bool CheckIdleMenu();
// True while the script machine waits in the alarm display state.
bool lk_IsAlarmOrTimeoutState();
