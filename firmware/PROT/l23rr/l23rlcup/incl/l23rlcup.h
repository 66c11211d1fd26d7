// RLC uplink: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rlu_UplinkIdle[];  // initial state
void rlu00_00Init();                                    // creates the process instance

// Request of the radio resource management to the RLC uplink (process 6): the TLLI to use.
inline constexpr u16 RLM_UP_UPDATE_CONFIG_REQ = 0x0630;

// Body of RLM_UP_UPDATE_CONFIG_REQ.
typedef struct {
  u8 a_Tlli[4];
} t_rlu_RlmUpUpdateConfigReq;

// Called by the RLC downlink.
// A PACKET UPLINK ACK/NACK addressed to the handset (octets from the message-type octet, the frame
// of the block that carried it, its length); a null message: the network's final acknowledgement
// was answered (uplink completion).
void rlu26_00AnalysePacketUplinkAckNack(const u8* pp_Message, u32 vp_Frame, u16 vp_Length);
// Whether contention is resolved for the handset (by the message's CONTENTION_RESOLUTION_TLLI when
// one is given).
u8 rlu26_08TlliContentionSolved(const u8* pp_Message);
// Queues one more test PDU of test mode A.
void rlu01_03AddPduForTestModeA();
