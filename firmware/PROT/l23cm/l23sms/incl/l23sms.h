// Short message service: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_sms_idle[];   // initial state
void sms_InitTask();                               // creates the process instance
extern const t_OperationDescriptor s_gsms_Idle[];  // initial state
void gsms0_00Init();                               // creates the process instance
