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
