// Start-up and reset support of the hardware-access header.
#include "board/sysdev.h"
#include "hw.h"

void hw_busy_wait(std::uint32_t rounds) { board::sys().busy_wait(rounds); }

void hw_retain_ram(const char* name, void* data, std::size_t size) { board::sys().persist.retain(name, data, size); }

void hw_set_reset_snapshot(void (*hook)()) { board::sys().persist.set_snapshot_hook(hook); }
