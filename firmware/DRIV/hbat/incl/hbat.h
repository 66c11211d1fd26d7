// Battery manager: the values it publishes to the other drivers.
#pragma once

#include <cstdint>

// Average battery temperature in millionths of a degree Celsius.
extern std::int32_t v_hbat_TemperatureAverage;
