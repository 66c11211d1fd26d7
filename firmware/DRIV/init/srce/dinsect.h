// Bounds of the RAM sections kept through a reset (DIN_PROTECTED_RAM and
// DIN_RESET_RAM of dintypes.h), provided by the linker: the start-up retains
// them, the kernel entry clears the protected one, the RAM dump sends them.
#pragma once

#include "basictypes.h"

extern "C" u8 __start_din_protected_ram[], __stop_din_protected_ram[];
extern "C" u8 __start_din_reset_ram[], __stop_din_reset_ram[];
