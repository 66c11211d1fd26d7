// Baseband analog interface: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void BAI2_0ReadADCLevel(std::uint8_t vp_Level);
