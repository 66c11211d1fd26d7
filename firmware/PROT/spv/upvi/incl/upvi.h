// Supervisor utility library: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void upv5_11InitUCSHashTable();
// Gives the block *pp_Pointer points to back to the kernel (when not null) and clears the pointer.
void upv0_22FreeBuffer(void** pp_Pointer);
