// Serial data link and SL3 link: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void dua1Init_0PowerOnState();                    // the UART driver's power-on state, before the link drivers start
extern const t_OperationDescriptor s_dsl_Idle[];  // initial state
void dsl1_0Init();                                // creates the process instance
extern const t_OperationDescriptor s_sl3_IDLE[];  // initial state
void sl300_00InitSl3Process();                    // creates the process instance
// Environment manager, normal start: watches DTR from the PC (external interrupt 1).
void dsl0_9ActivatedDriver();
