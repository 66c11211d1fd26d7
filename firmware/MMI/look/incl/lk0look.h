// The look process (the user-interface engine's main process).
#pragma once

#include "rtkgener.h"

extern const t_OperationDescriptor a_lk_StandbyLook[];  // initial state
void lk0_0InitLook();                                   // creates the process instance
