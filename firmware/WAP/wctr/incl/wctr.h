// Browser controller: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_wcr_Terminated[];  // initial state
void wcr3_4FctCreateAndInitWCTR();                      // creates the process instance
bool wcr3_CheckDownloadState(std::uint8_t vp_Arg);
