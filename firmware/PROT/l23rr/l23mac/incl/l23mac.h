// GPRS medium access control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mac_WaitingInfos[];  // initial state
void mac00_00Init();                                      // creates the process instance
