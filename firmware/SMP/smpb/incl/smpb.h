// Phonebook store: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_smb_Init[];  // initial state
void smb0_0InitInstance();                         // creates the process instance
