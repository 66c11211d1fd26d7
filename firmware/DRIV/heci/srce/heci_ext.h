// Interrupt functions of other modules in HECI's initial table.
#pragma once
#include "basictypes.h"
#include "din2func.h"
#include "kidtra.h"
#include "mis.h"
inline constexpr u8 HECI_PMU_INTERRUPT_SOURCE = 11;
