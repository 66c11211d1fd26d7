// Network application: state that other modules read.
#pragma once

#include <cstdint>

// 0 while the handset is not registered to a network.
extern std::uint8_t gv_RegState;
