// Radio resource management: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_rrm_Null[];  // initial state

// The radio layer's pseudo-random generator: a 16-bit linear congruential
// state advanced at each call; returns a number from 0 to vp_Max.
u16 rrm54_30GenerateRandomNumber(u32 vp_Max);
// One step of its formula (also used by `rand` on a fresh seed).
inline constexpr u32 rrm54_LcgStep(u32 vp_State) { return vp_State * 25173u + 13849u; }

// The band in use (1 P-GSM, 2 E-GSM, 4 DCS 1800, 8 PCS 1900, 16 GSM 850) and
// the band indicator of the serving cell (0 DCS 1800, 1 PCS 1900 for the
// shared channel numbers).
extern u8 v_rrm_BandInUse;
extern u8 v_rrm_BandIndicator;
