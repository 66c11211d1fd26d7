// Layer 1 synchronous part: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::uint8_t RachFlagCount;
void l1s58_9TdmaInterrupt();
void l1s60_0HandleResults(std::uint8_t vp_Queue);
