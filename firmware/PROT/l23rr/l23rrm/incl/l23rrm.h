// Radio resource management: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rrm_Null[];  // initial state

// The radio layer's pseudo-random generator: a 16-bit linear congruential
// state advanced at each call; returns a number from 0 to vp_Max.
std::uint16_t rrm54_30GenerateRandomNumber(std::uint32_t vp_Max);
// One step of its formula (also used by `rand` on a fresh seed).
inline constexpr std::uint32_t rrm54_LcgStep(std::uint32_t vp_State) { return vp_State * 25173u + 13849u; }
