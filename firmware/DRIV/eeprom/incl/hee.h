// Serial EEPROM sections: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::uint16_t v_hee_PulseDuration;  // charge pulse duration (ms)
