// Stand-in for the battery manager until it is built: a room temperature of
// 25 degrees, which leaves the display contrast uncompensated.
#include "hbat.h"

std::int32_t v_hbat_TemperatureAverage = 25000000;
