// Requests the RLC downlink (process 7) takes from its neighbours in the GPRS data path: LLC
// management's configuration of the PDUs it delivers, and the RLC uplink's transmit TLLI. Here,
// below the RLC processes and LLC both, so that each sender names no module above it.
#pragma once

#include "basictypes.h"

inline constexpr u16 GRR_CONFIG_REQ = 0x0708;          // from LLC management
inline constexpr u16 RLL_UPDATE_TX_TLLI_REQ = 0x0770;  // from the RLC uplink
typedef struct {
  u16 v_PduLengthMax;
  u8 v_PduOffset;  // octets reserved in front of each delivered PDU
} t_rld_GrrConfigReq;
typedef struct {
  u32 v_Tlli;
} t_rld_RllUpdateTxTlliReq;
