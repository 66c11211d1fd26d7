// File storage access process SPA (process 70, task 23): whole-file access by
// message for other tasks, by application id (its directory from the volume
// manager), optional sub-directory "dt", and a UCS-2 name or a 1-based position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "spaif.h"

extern const t_OperationDescriptor a_spa_Ready[];  // initial state
extern const t_OperationDescriptor a_spa_WaitPath[];
extern const t_OperationDescriptor a_spa_GetSizeDir[];
extern const t_OperationDescriptor a_spa_GetFreeSize[];
void spa0_0InitInstance();  // creates the process instance

// The messages (spa_mapi) are the interface module spaif's (spaif.h).

// ---- Limits and reports ----
inline constexpr u32 SPA_READ_BY_NAME_MAX = 7168;
inline constexpr u32 SPA_READ_BY_POSITION_MAX = 65535;
inline constexpr u32 SPA_ERR_TOO_LARGE_BY_NAME = 0xE601FD00;
inline constexpr u32 SPA_ERR_TOO_LARGE_BY_POSITION = 0xE601FD01;
inline constexpr u32 SPA_ERR_UNEXPECTED = 0xE6800000;  // | operation, non-blocking

// File-layer error number to cause.
u8 spa3_05ConvertFSSErrorInSPAError(int vp_Errno);
