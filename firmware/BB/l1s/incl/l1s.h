// Layer 1 synchronous part: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::uint16_t* p_TRA_BuffPtr;  // write pointer of the layer-1 trace buffer
extern std::uint8_t RachFlagCount;
void l1s58_9TdmaInterrupt();
void l1s60_0HandleResults();
