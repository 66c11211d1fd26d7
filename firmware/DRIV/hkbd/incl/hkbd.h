// Key handler: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_hkbd_Idle[];  // initial state
void hkbd0_1Initialization();                      // creates the process instance
void hkbd1_15SendAutoAnswer();
void hkbd1_16EarSW_Interrupt();
