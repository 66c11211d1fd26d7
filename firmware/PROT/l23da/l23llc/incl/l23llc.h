// Logical link control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_ll_TLLIUnassigned[];   // initial state
void ll00_01InitProcess();                                  // creates the process instance
extern const t_OperationDescriptor s_llm_TLLIUnassigned[];  // initial state
void llm00_01InitProcess();                                 // creates the process instance
