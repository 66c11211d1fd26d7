// LAPDm data link: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_l2m_NULL[];  // initial state
void l2m11_05InitTask();                          // creates the process instance

// Requests of the radio resource management to LAPDm (process 1; instance 0 SAPI 0, 1 SAPI 3).
inline constexpr u16 DL_CONNECT_REQ = 0x0100;
inline constexpr u16 DL_RECONNECT_REQ = 0x0108;
inline constexpr u16 DL_ESTABLISH_REQ = 0x0110;
inline constexpr u16 DL_RELEASE_REQ = 0x0118;
inline constexpr u16 MDL_RELEASE_REQ = 0x0120;
inline constexpr u16 DL_SUSPEND_REQ = 0x0128;
inline constexpr u16 DL_UNIT_DATA_REQ = 0x0130;
inline constexpr u16 DL_DATA_REQ = 0x0138;
inline constexpr u16 DL_RESUME_REQ = 0x0140;
// A unit-data frame received on SAPI 0, given to the radio resource management.
inline constexpr u16 DL_UNIT_DATA_IND = 0x0133;
