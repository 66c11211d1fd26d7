// Accessory and charger detection: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_hacd_NotInitialised[];  // initial state
void hacd1_00Init();                                         // creates the process instance
void hacd0_23EarJackInterruptDetect();
bool hacd0_13ChargerState();
bool hacd0_20HeadSetState();  // true while a headset is plugged
