// RLC downlink (process 7, task 4): what other modules call and the primitives it offers.
// It receives every GPRS radio block layer 1 decodes for the handset, runs the receiving side of
// a downlink TBF (3GPP TS 44.060: window, LLC PDU reassembly, PACKET DOWNLINK ACK/NACK), passes
// the downlink control messages addressed to the handset to the MAC, RR, GMM and the RLC uplink
// and answers polls with PACKET CONTROL ACKNOWLEDGEMENT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "llc_rlc_prim.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_rld_Idle[];      // initial state (packet idle)
extern const t_OperationDescriptor s_rld_Transfer[];  // a downlink TBF
extern const t_OperationDescriptor s_rld_TestMode[];  // the loop-back of GPRS test mode B
void rld1_24InitRLCDown();                            // creates the process instance

// Application trace codes of the RLC downlink (process 7): a change of the coding scheme of the
// data blocks or of the control blocks (previous and new, one octet each), and each indication
// of layer 1 on the PDCH and on the PCCCH (per block its frame and QB, two octets each, high
// first; its flags, bit 0 bad or not addressed, bit 1 full PCCCH; its coding scheme, 255 without
// a block; then for a dummy control block its first two octets, for another control block its
// 23 octets, for a data block its three header octets and its length-indicator octets).
inline constexpr u8 RLD_TRACE_CS_CHANGE = 88, RLD_TRACE_PDCH_IND = 101, RLD_TRACE_PCCCH_IND = 102;

// Count of T3190 expiries since start (read by other modules).
extern u16 v_rld_ExpNbT3190;

// Requests to the RLC downlink (process 7).
inline constexpr u16 RLM_UPDATE_RETRY_BIT_REQ = 0x0700;
inline constexpr u16 RLM_DW_UPDATE_CONFIG_REQ = 0x0710;
// Indications of the RLC downlink to the radio resource management (process 3).
inline constexpr u16 RLM_DW_OLD_TLLI_INVALID_IND = 0x070A;
inline constexpr u16 RLM_DW_CELL_CHANGE_IND = 0x071B;
inline constexpr u16 RLM_DW_CIRCUIT_PAGING_IND = 0x0723;
inline constexpr u16 RLM_DW_FORWARD_PRACH_IND = 0x072B;
inline constexpr u16 RLM_DW_FORWARD_PSI_IND = 0x0733;
inline constexpr u16 RLM_DW_MAX_BAD_FRAME_IND = 0x073B;  // declared, never sent
inline constexpr u16 RLM_DW_MEASUREMENT_ORDER_IND = 0x0743;
inline constexpr u16 RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND = 0x074B;
// A packet paging received on the PCCCH, sent to GMM.
inline constexpr u16 RR_PCCCH_PACKET_PAGING_IND = 0x075B;
// LLC's indications (LLC management builds them in the RLC downlink's name).
inline constexpr u16 GRR_UNITDATA_IND = 0x0763;
inline constexpr u16 GRR_DATA_IND = 0x076B;

// Bodies of the requests.
typedef struct {
  u8 a_Tlli[4];  // big-endian
  u8 a_Ptmsi[4];
  u8 a_Tmsi[4];
  u8 a_Imsi[9];  // length octet first, all 0xFF when unknown
  u8 v_BsCvMax;
  u8 v_CtrlAck;     // high nibble CONTROL_ACK_TYPE, low nibble ACCESS_BURST_TYPE (1: 11-bit bursts)
  u8 v_DrxMode;     // 1 non-DRX
  u16 v_DrxPeriod;  // frames
} t_rld_RlmDwUpdateConfigReq;
typedef struct {
  u8 v_RetryBit;
} t_rld_RlmUpdateRetryBit;
inline constexpr u16 RLD_PDU_LENGTH_MAX = 1560;  // the largest LLC PDU LLC management may configure

// Bodies of the indications.
typedef struct {
  u8 a_PacketCellChangeOrder[44];  // from the message-type octet, zero-filled
} t_rld_RlmDwCellChangeInd;
typedef struct {
  u8 v_Nln;  // 255 when absent
  u8 v_ChannelNeeded;
  u8 v_IdentityInPaging;  // 1 IMSI, 4 TMSI
} t_rld_RlmDwCircuitPagingInd;
typedef struct {
  u8 a_PacketPrachParametersInformation[22];  // PACKET PRACH PARAMETERS from its message type on
} t_rld_ForwardPrachInd;
typedef struct {
  u8 a_PacketSystemInformation[22];
} t_rld_ForwardPsiInd;
typedef struct {
  u8 a_PacketMeasurementOrder[44];
} t_rld_MeasurementOrderInd;
typedef struct {
  u16 v_PersistenceLevel;  // four 4-bit persistence levels as received, the first in the top nibble
} t_rld_UpdatePersistenceLevelInd;
typedef struct {
  u8 v_IdentityType;  // 1 IMSI, 4 P-TMSI
} t_rld_PccchPacketPagingInd;
typedef struct {
  u32 v_Tlli;
  u8* p_LlcFramePtr;
  u16 v_PduLength;
  u8 v_PduOffset;
  u8 a_NonRlcParameter[2];
  u8 v_FrameTrace;
} t_rld_GrrUnitDataInd;
