// User-interface engine: state queries other modules make.
#pragma once

#include "basictypes.h"

// True while no menu is open.
bool CheckIdleMenu();
// True while the script machine waits in the alarm display state.
bool lk_IsAlarmOrTimeoutState();
// True while the key lock is on in the operational state (the idle state's shorter display light).
bool lk_IsKeyLockedOperational();
// The user-interface engine's flag word; bit 0x04: the predefined EMS melodies are not played.
u32 GetLookFlag();
extern u32 v_lk_LookFlags;
// 1 while the folder is closed (as the engine knows it; the folder detector has its own mark).
extern u8 FolderCloseId;
