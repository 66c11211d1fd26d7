// Browser controller: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_wcr_Terminated[];  // initial state
void wcr3_4FctCreateAndInitWCTR();                      // creates the process instance
bool wcr3_CheckDownloadState(u8 vp_Arg);
// The browser interface state (low four bits 2: the browser is activated).
u16 wpi_GetState();
