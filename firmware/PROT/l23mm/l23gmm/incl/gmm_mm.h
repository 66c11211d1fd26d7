// MM's data GMM reads or sets (defined by MM, declared in its own header), and the CAPI
// registration operations GMM sends to the network supervisor.
#pragma once

#include "basictypes.h"
#include "mma_data.h"

// GMM's names for MM's sizes: the same constants, so the arrays cannot drift apart.
inline constexpr u8 GMM_MM_IMSI_MAX = MMA_IMSI_MAX, GMM_MM_TMSI_LEN = MMA_TMSI_LEN, GMM_MM_LAI_LEN = MMA_LAI_LEN,
                    GMM_MM_FORB_LAI_MAX = MMA_FORB_LAI_MAX;

inline constexpr u16 GMM_CAPI_REG_STATE_IND = 0x1033, GMM_CAPI_REG_SIM_ERROR_IND = 0x1043;
