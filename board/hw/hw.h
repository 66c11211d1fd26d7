// Hardware-access header: the only board header firmware code includes.
//
// It stands for what the firmware does with volatile pointers and a few
// instructions on the target: register reads and writes by address, the
// processor's interrupt masks, wait-for-interrupt and the stack switch.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Registers -------------------------------------------------------------
std::uint8_t hw_read8(std::uint32_t addr);
std::uint16_t hw_read16(std::uint32_t addr);
std::uint32_t hw_read32(std::uint32_t addr);
void hw_write8(std::uint32_t addr, std::uint8_t value);
void hw_write16(std::uint32_t addr, std::uint16_t value);
void hw_write32(std::uint32_t addr, std::uint32_t value);

// ---- DMA -------------------------------------------------------------------
// Bus address under which the board's DMA channels reach `buffer` (`length`
// bytes). On the target the firmware programs the buffer's own address; on the
// PC the board needs a 32-bit handle for a host pointer. A handle stays valid
// until 16 further bindings have been made.
std::uint32_t hw_dma_bind(void* buffer, std::uint32_t length);
