// Register accessors of the hardware-access header, routed to the board's bus.
#include "hw.h"

#include "board/board.h"
#include "board/i2c.h"

std::uint8_t hw_read8(std::uint32_t addr) { return static_cast<std::uint8_t>(board::the_board().bus.read(addr, 1)); }
std::uint16_t hw_read16(std::uint32_t addr) { return static_cast<std::uint16_t>(board::the_board().bus.read(addr, 2)); }
std::uint32_t hw_read32(std::uint32_t addr) { return board::the_board().bus.read(addr, 4); }
void hw_write8(std::uint32_t addr, std::uint8_t value) { board::the_board().bus.write(addr, value, 1); }
void hw_write16(std::uint32_t addr, std::uint16_t value) { board::the_board().bus.write(addr, value, 2); }
void hw_write32(std::uint32_t addr, std::uint32_t value) { board::the_board().bus.write(addr, value, 4); }
std::uint32_t hw_dma_bind(void* buffer, std::uint32_t length) { return board::dma_memory().bind(buffer, length); }
