// Subnetwork dependent convergence: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_sn_Idle[];  // initial state
void sn0_01Init();                               // creates the process instance

// N-PDUs between SNDCP and its users (the PPP server, the IP stack): the block is one of data
// pool 23; the N-PDU starts v_NpduOffset octets into it. The receiver owns the block.
inline constexpr t_OperationType SN_NPDU_REQ = 0x1C00, SN_NPDU_IND = 0x1C03;
typedef struct st_sn_NpduInd {
  t_MsgHeader s_Header;
  u8* p_NpduPtr;
  u16 v_NpduLength;
  u16 v_NpduOffset;
  u8 v_Nsapi;
  u8 v_HeaderCompType;
  u8 v_DataCompType;
} t_sn_NpduInd;
