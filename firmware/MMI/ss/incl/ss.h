// Supplementary-services application: state that other modules read.
#pragma once

#include <cstdint>

// Image of the call-divert status icon (0..4).
extern std::uint8_t gv_DivertIconFlag;
