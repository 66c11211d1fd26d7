// Data services manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_dsm_Close[];  // initial state
void dsm0_01Init();                                // creates the process instance
// Per-frame hooks of the active data mode, called from the DSP result reading:
// the next uplink frame is supplied, the received downlink frame taken.
void dsm4_01UplinkData();
void dsm4_02DownlinkData();
