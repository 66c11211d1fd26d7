// Layer 1 asynchronous task: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void l1a0_2AsynchTask();
extern std::uint8_t v_l1a_Mode;  // layer 1's mode
