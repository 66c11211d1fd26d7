// Serial medium switch: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mis_Init[];  // initial state
void mis6_0MisModuleInit();                       // creates the process instance

// The port of the serial medium switch's port table that an application
// process (the AT command interpreter, 53) is connected to; MIS_NO_PORT when none.
inline constexpr std::uint8_t MIS_NO_PORT = 0xFF;
std::uint8_t mis1_40PortOfApplication(std::uint8_t vp_Process);
