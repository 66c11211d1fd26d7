// Kernel conveniences shared by the I2C handler, the PMU access, the charger
// driver and the environment manager: state-table rows, object access,
// identities and timer names.
#pragma once

#include <cstdint>

#include "hw.h"
#include "rtk_kernel_api.h"

// Identity word of instance 0 of a process; timer name of a process's timer.
inline t_ProcessIdentity mc_rtk_Identity(uint8_t v_Process) { return rtk_MakeIdentity(0, v_Process); }
inline uint32_t mc_hen_TimerId(uint8_t v_Process, uint16_t v_Type) {
  return (static_cast<uint32_t>(v_Process) << 16) | v_Type;
}
inline uint32_t mc_hi2c_TimerId(uint16_t v_Type) { return mc_hen_TimerId(68, v_Type); }

inline constexpr uint8_t DIN_BLOCKING = 1, DIN_NON_BLOCKING = 2;
void din3_0GeneralDefense(uint8_t vp_Type, uint32_t vp_ErrorCode);
