// Interrupt functions of other modules in HECI's initial table.
#pragma once
#include "env_neighbours.h"
#include "hen.h"
inline constexpr uint8_t HECI_PMU_INTERRUPT_SOURCE = 11;
