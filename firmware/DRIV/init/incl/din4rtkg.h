// The kernel's error hook and the semaphores created at start.
#pragma once

#include <cstdint>

// Hands a kernel error (type 1 blocking, status word of the kernel) to the
// system error handler with module byte 0x22.
void din4_1RtkException(std::uint8_t vp_ErrorType, std::uint32_t vp_RtkErrorStatus);
// Creates the semaphores of the start configuration.
void din4_2InitSem();
