// The look process (the user-interface engine's main process, 51 in task 15).
#pragma once

#include "rtkgener.h"

extern const t_OperationDescriptor a_lk_StandbyLook[];  // the only state: every event to lk1_0dispatch
// Starts the engine (display, instance, machines, application modules, timers).
void lk0_0InitLook();
// A handset started by the charger is switched on.
void lk0_1PowerOnLook();
