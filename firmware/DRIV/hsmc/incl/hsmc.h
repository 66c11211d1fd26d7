// SIM card handler and SIM interface driver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_hsmc_Off[];  // initial state
void hsmc0_00Init();                              // creates the process instance
void dsmc0_0SIMStatInterrupt();
void dsmc0_1DMAStatInterrupt();
void dsmc0_2TimerInterrupt();
void dsmc1_14InitTaskNumber();
void dsmc1_15ExternalSimDeactivation();
void hsmc2_20InterfaceMuteError();
void hsmc2_21InterfaceEarlyError();
void hsmc2_22InterfaceExtractError();
void hsmc2_23InterfaceInsertError();
void hsmc2_24InterfaceVccerrError();
void hsmc2_25InterfaceSimReadyInd();
