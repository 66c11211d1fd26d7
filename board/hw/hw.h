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

// ---- Start-up and reset support (system devices) -----------------------------
// One polling-loop round each: the processor spends the time of `rounds` turns
// of a register-polling loop (simulated time and host input move on).
void hw_busy_wait(std::uint32_t rounds);
// Declares a RAM region the hardware keeps through a watchdog reset (the
// protected RAM section, the post-mortem area). After a watchdog reset its
// content from before the reset is back once this returns.
void hw_retain_ram(const char* name, void* data, std::size_t size);
// Called at the instant of a watchdog reset, before the RAM is kept: the
// firmware copies what the hardware would find in RAM (stack words) into a
// retained region.
void hw_set_reset_snapshot(void (*hook)());

// ---- DMA -------------------------------------------------------------------
// Bus address under which the board's DMA channels reach `buffer` (`length`
// bytes). On the target the firmware programs the buffer's own address; on the
// PC the board needs a 32-bit handle for a host pointer. A handle stays valid
// until 16 further bindings have been made.
std::uint32_t hw_dma_bind(void* buffer, std::uint32_t length);
