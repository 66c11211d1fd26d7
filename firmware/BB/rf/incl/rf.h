// RF driver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::int32_t v_rf_RadioTemperature;
