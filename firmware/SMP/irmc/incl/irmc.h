// Infrared synchronisation: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_imc_Init[];  // initial state
void imc1_10CreateInstance();                     // creates the process instance

// The exchange's report that the peer or the link ended the running operation
// (t_imc_AbortOperationInd: the peer's address at 8, the medium at 14).
inline constexpr t_OperationType MAPI_IRMC_ABORT_OPERATION_IND = 0x4F3B;
