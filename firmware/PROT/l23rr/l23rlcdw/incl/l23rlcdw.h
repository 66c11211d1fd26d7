// RLC downlink: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rld_Idle[];  // initial state
void rld1_24InitRLCDown();                        // creates the process instance

// Requests of the radio resource management to the RLC downlink (process 7).
inline constexpr u16 RLM_UPDATE_RETRY_BIT_REQ = 0x0700;
inline constexpr u16 RLM_DW_UPDATE_CONFIG_REQ = 0x0710;
// Indications of the RLC downlink to the radio resource management (process 3).
inline constexpr u16 RLM_DW_OLD_TLLI_INVALID_IND = 0x070A;
inline constexpr u16 RLM_DW_CELL_CHANGE_IND = 0x071B;
inline constexpr u16 RLM_DW_CIRCUIT_PAGING_IND = 0x0723;
inline constexpr u16 RLM_DW_FORWARD_PRACH_IND = 0x072B;
inline constexpr u16 RLM_DW_FORWARD_PSI_IND = 0x0733;
inline constexpr u16 RLM_DW_MAX_BAD_FRAME_IND = 0x073B;
inline constexpr u16 RLM_DW_MEASUREMENT_ORDER_IND = 0x0743;
inline constexpr u16 RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND = 0x074B;
// A packet paging received on the PCCCH, sent to GMM.
inline constexpr u16 RR_PCCCH_PACKET_PAGING_IND = 0x075B;

// Bodies of the requests of the radio resource management.
typedef struct {
  u8 a_Tlli[4];
  u8 a_Ptmsi[4];
  u8 a_Tmsi[4];
  u8 a_Imsi[9];  // length octet first
  u8 v_BsCvMax;
  u8 v_CtrlAck;
  u8 v_DrxMode;
  u16 v_DrxPeriod;  // frames
} t_rld_RlmDwUpdateConfigReq;
typedef struct {
  u8 v_RetryBit;
} t_rld_RlmUpdateRetryBit;

// Bodies of the indications to the radio resource management.
typedef struct {
  u8 a_PacketPrachParametersInformation[22];  // PACKET PRACH PARAMETERS from its message type on
} t_rld_ForwardPrachInd;
typedef struct {
  u16 v_PersistenceLevel;  // four 4-bit persistence levels as received, the first in the top nibble
} t_rld_UpdatePersistenceLevelInd;
