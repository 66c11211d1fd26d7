// MM's data GMM reads or sets (defined by MM), and the CAPI registration
// operations GMM sends to the network supervisor.
#pragma once

#include "basictypes.h"

inline constexpr u8 GMM_MM_IMSI_MAX = 8, GMM_MM_TMSI_LEN = 4, GMM_MM_LAI_LEN = 5, GMM_MM_FORB_LAI_MAX = 15;
extern u8 a_mma_Imsi[GMM_MM_IMSI_MAX], v_mma_ImsiLen;
extern u8 a_mma_Tmsi[GMM_MM_TMSI_LEN];
extern u8 a_mma_LaiNotAllowed[GMM_MM_FORB_LAI_MAX][GMM_MM_LAI_LEN];
extern u8 v_mma_ManualRegistration, v_mma_ChkStkRefreshStart, v_mma_AuthRejectSide, v_mma_GprsServiceStarted;

inline constexpr u16 GMM_CAPI_REG_STATE_IND = 0x1033, GMM_CAPI_REG_SIM_ERROR_IND = 0x1043;
