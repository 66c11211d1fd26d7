// Subnetwork dependent convergence (3GPP TS 44.065): what other modules call and send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_sn_Idle[];  // initial state
void sn0_01Init();                               // creates the process instance

// N-PDUs between SNDCP and its users (the PPP server, the IP stack): the block is one of the
// data-path pools; the N-PDU starts v_NpduOffset octets into it. The receiver owns the block.
inline constexpr t_OperationType SN_NPDU_REQ = 0x1C00, SN_NPDU_IND = 0x1C03, SN_REGISTER_REQ = 0x1C08;
typedef struct st_sn_NpduInd {
  t_MsgHeader s_Header;
  u8* p_NpduPtr;
  u16 v_NpduLength;
  u16 v_NpduOffset;
  u8 v_Nsapi;
  u8 v_HeaderCompType;  // SN_NPDU_REQ: 255 compress if possible, else the PCOMP; SN_NPDU_IND: 255
  u8 v_DataCompType;
} t_sn_NpduInd, t_sn_NpduReq;

// The user of an NSAPI (SN_REGISTER_REQ): where SN_NPDU_IND goes and the compression it asks for.
typedef struct st_sn_NsapiCompDesc {
  void (*p_UpperLayerAcknowledgeFunction)(u8 vp_Nsapi);
  struct {
    u8 v_S0_1;
  } s_Rfc1144XidParam;
  struct {
    u16 v_P1;
    u8 v_P0;
    u8 v_P2;
  } s_V42BisXidParam;
  u16 v_UpperLayerAcknowledgeOperationType;
  u8 v_Process;
  u8 v_Instance;
  u8 v_UpperLayerAcknowledge;
  u8 v_UseRfc1144Comp;
  u8 v_UseV42BisComp;
  u8 v_UseDefaultParameter;
} t_sn_NsapiCompDesc;
typedef struct st_sn_RegisterReq {
  t_MsgHeader s_Header;
  t_sn_NsapiCompDesc s_NsapiCompDesc;
  u8 v_Nsapi;
} t_sn_RegisterReq;

// The octets delivered to (received) and accepted from (sent) the user of an existing NSAPI;
// 0xFFFFFFFF for both when the NSAPI does not exist. Only reads.
void sn3_03GetNbBytes(u8 vp_Nsapi, u32* pp_Received, u32* pp_Sent);
// Adds vp_Octets to the data-volume counters: sent (0x0F17 recent, 0x0F19 total) when vp_Sent is
// not 0, else received (0x0F18, 0x0F1A). The NSAPI is not used.
void sn5_62SaveDataVolume(u8 vp_Nsapi, u8 vp_Sent, u32 vp_Octets);
