// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::uint8_t gv_MainContrastLevel;
extern std::uint8_t gv_MainUfbContrastLevel;
extern std::uint8_t gv_Lm4946_receiver_ear;
extern std::uint8_t gv_Lowbattery_off;
