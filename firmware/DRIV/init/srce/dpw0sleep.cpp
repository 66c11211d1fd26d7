// The sleep-forbid word shared by every module (its owner is the background task's power saving).
#include "dpw0sleep.h"

__attribute__((weak)) std::uint32_t v_dpw_SleepBitField = 0;
