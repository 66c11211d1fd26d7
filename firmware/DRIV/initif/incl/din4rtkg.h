// The kernel's error hook and the semaphores created at start.
#pragma once

#include "basictypes.h"

// Hands a kernel error (type 1 blocking, status word of the kernel) to the
// system error handler with module byte 0x22.
void din4_1RtkException(u8 vp_ErrorType, u32 vp_RtkErrorStatus);
// Creates the semaphores of the start configuration.
void din4_2InitSem();
