// Real-time clock and alarms: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_clk_INIT_CLK[];  // initial state
void hcl_31SendRtccAlarmInterruptInd();
void hcl_32RTCMinuteInterrupt();
