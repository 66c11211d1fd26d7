// GPRS medium access control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mac_WaitingInfos[];  // initial state
void mac00_00Init();                                      // creates the process instance

// Requests of the radio resource management to the MAC (process 2).
inline constexpr u16 RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ = 0x0217;
inline constexpr u16 RAM_MAC_PROCEDURE_ALLOWED_REQ = 0x0268;
inline constexpr u16 RAM_ABORT_MAC_PROCEDURE_REQ = 0x0270;
inline constexpr u16 RAM_ABORT_MAC_PROCEDURE_CNF = 0x0271;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_REQ = 0x0278;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_CNF = 0x0279;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_REJ = 0x027D;
inline constexpr u16 RAM_UPDATE_SI_REQ = 0x0280;
inline constexpr u16 RAM_START_MAC_PROCEDURE_ERR = 0x0292;
inline constexpr u16 RAM_STOP_MAC_PROCEDURE_RSP = 0x029C;
inline constexpr u16 RAM_PDCH_ASSIGN_FOR_DW_REQ = 0x02C0;
// Indications of the MAC to the radio resource management (process 3).
inline constexpr u16 RAM_START_MAC_PROCEDURE_IND = 0x0293;
inline constexpr u16 RAM_STOP_MAC_PROCEDURE_IND = 0x029B;
inline constexpr u16 RAM_L1_CHANGE_STATE_IND = 0x02A3;
inline constexpr u16 RAM_TBF_ESTABLISHED_IND = 0x02AB;
inline constexpr u16 RAM_MAC_IS_READY_IND = 0x02B3;
// The MAC's own posts after a hand-over call of the radio resource management.
inline constexpr u16 RAA_UPDATE_PSI1_REQ = 0x0250;
inline constexpr u16 RAA_UPDATE_PSI2_REQ = 0x0258;
inline constexpr u16 RAA_UPDATE_PSI3_REQ = 0x0260;
inline constexpr u16 RAA_UPDATE_PSI13_REQ = 0x0288;
inline constexpr u16 RAA_START_MAC_PROCEDURE_RSP = 0x0294;
// GMM's test-mode request.
inline constexpr u16 RAG_TEST_MODE_REQ = 0x02C8;

// RAM_START_MAC_PROCEDURE_IND: the MAC asks RR to start a packet procedure (an uplink access).
typedef struct {
  u8 v_MacProcedureType;
  u8 v_RadioPrio;
  u8 v_RlcMode;
  u8 v_LlPduType;
  u16 v_NbOctetCount;
  u8 v_PeakThroughput;
} t_mac_RamStartMacProcedureInd;
