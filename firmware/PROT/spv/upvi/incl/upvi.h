// Supervisor utility library: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void upv5_11InitUCSHashTable();
// When the pointer at pp_Pointer is not null, gives its block back to the
// kernel and sets the pointer to null.
void upv0_22FreeBuffer(void** pp_Pointer);
