// Check of the board's bus against the chip's register map: every window of
// the map is mapped by the board at its address and size, every window the
// board maps is in the map, and every named register of the map reaches a
// register of the device model of its window.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "board/bus.h"
#include "hw_chip.h"

namespace board {

// One line per difference found (empty when the bus and the map agree).
std::vector<std::string> check_register_map(const Bus& bus, std::span<const hw_chip_window> windows,
                                            std::span<const hw_chip_register> registers);

}  // namespace board
