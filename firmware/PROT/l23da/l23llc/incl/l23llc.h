// Logical link control (3GPP TS 44.064) in task 6: LLC management (process 15: TLLIs, ciphering
// context, SAPIs 1 and 7, routing of every downlink frame) and the link entities (process 14,
// one instance each for SNDCP's SAPIs 3, 5, 9 and 11). What other modules call and send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "llm_prim.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_ll_TLLIUnassigned[];   // initial state
void ll00_01InitProcess();                                  // creates the four instances
extern const t_OperationDescriptor s_llm_TLLIUnassigned[];  // initial state
void llm00_01InitProcess();                                 // creates the process instance

// ---- Downlink frames as LLC management hands them on (sender: the RLC downlink) --------------
// GRR_DATA_IND (acknowledged RLC mode) and GRR_UNITDATA_IND (unacknowledged), l23rlcdw.h.
typedef struct st_rld_GrrDataInd {
  u32 v_Tlli;
  u8* p_LlcFramePtr;  // data-path pool block; the frame at v_PduOffset
  u16 v_PduLength;    // address to FCS
  u8 v_PduOffset;
  u8 v_FrameTrace;  // first octet of the trace copy (room only while traces are on)
} t_rld_GrrDataInd;

// ---- Primitives of the link entities (operation types 0x0Exx) --------------------------------
inline constexpr u16 LL_ESTABLISH_REQ = 0x0E00, LL_ESTABLISH_CNF = 0x0E01, LL_ESTABLISH_IND = 0x0E03,
                     LL_ESTABLISH_RSP = 0x0E04, LL_RELEASE_REQ = 0x0E08, LL_RELEASE_IND = 0x0E0B, LL_XID_REQ = 0x0E10,
                     LL_XID_CNF = 0x0E11, LL_XID_IND = 0x0E13, LL_XID_RSP = 0x0E14, LL_UNITDATA_REQ = 0x0E18,
                     LL_UNITDATA_IND = 0x0E1B, LL_DATA_REQ = 0x0E20, LL_DATA_CNF = 0x0E21, LL_DATA_IND = 0x0E23,
                     LL_STATUS_IND = 0x0E2B, LL_RESET_IND = 0x0E4B;
// The entities' timers (their identity: the entity's and the operation type).
inline constexpr u16 LL_T200_EXP = 0x0E36, LL_T201_EXP = 0x0E3E, LL_WAIT_SNPDU_EXP = 0x0E46;
// From LLC management to the link entities, and their answers.
inline constexpr u16 LLE_ASSIGN_REQ = 0x0E50, LLE_RESET_REQ = 0x0E58, LLE_RESET_IND = 0x0E5B, LLE_SUSPEND_REQ = 0x0E60,
                     LLE_RESUME_REQ = 0x0E68, LLE_STATUS_IND = 0x0E73, LLE_SEND_RNR_REQ = 0x0E78,
                     LLE_SEND_RR_REQ = 0x0E80;
// A send report of the RLC uplink for an entity's frame, posted to the entity (handled in task 6).
inline constexpr u16 LLE_SEND_REPORT_IND = 0x0E8B;
inline constexpr u8 LL_ASSIGNMENT = 0, LL_UNASSIGNMENT = 1;
// The largest downlink frame LLC management has the RLC downlink deliver (its GRR_CONFIG_REQ at
// start-up): an I+S frame with the handset's largest N201-I (760 octets, the limit its XID
// proposes) behind its address, three control octets and a selective acknowledgement of the
// longest bitmap (the K octet and 32 octets), and the FCS (3GPP TS 44.064 6.3.3).
inline constexpr u16 LLM_RLD_PDU_LENGTH_MAX = 1 + 3 + 1 + 32 + 760 + 3;
inline constexpr u8 LL_CIPHER_USED = 0, LL_CIPHER_NOT_USED = 1;
inline constexpr u8 LL_RLC_ACK_MODE = 0, LL_RLC_UNACK_MODE = 1;
inline constexpr u8 LL_PROTECTED_UI = 0, LL_UNPROTECTED_UI = 1;
inline constexpr u8 LL_NO_RSP_TO_SABM = 2, LL_NO_RSP_TO_XID = 4, LL_UNSOLICITED_UA = 5, LL_REESTABLISH = 7, LL_FRMR = 8;
// Release causes (LL_RELEASE_IND) and statuses (LL_STATUS_IND) towards SNDCP.
inline constexpr u8 LL_INVALID_XID_RSP = 0, LL_DM_RCV = 1, LL_NO_PEER_RSP = 2, LL_NORMAL_RELEASE = 3;
inline constexpr u8 LL_NO_L3_XID = 255;  // no layer-3 parameters
inline constexpr u8 LL_NB_INSTANCES = 4;

// LL_UNITDATA_REQ / LL_DATA_REQ: the layout of LLC management's request (llm_prim.h); the N-PDU
// lies in its buffer at the offset held in the buffer's octet 8, with at least 12 + 3 octets
// before it and 3 free after it. LL_UNITDATA_IND / LL_DATA_IND: the layout of LLM_UNITDATA_IND.
typedef t_llm_UnitDataReq t_ll_UnitDataReq;
typedef t_llm_UnitDataReq t_ll_DataReq;
typedef t_llm_UnitDataInd t_ll_UnitDataInd;
typedef t_llm_UnitDataInd t_ll_DataInd;
// LL_ESTABLISH_REQ / _RSP, LL_XID_REQ / _RSP: SNDCP's layer-3 parameters (v_L3XIDLgth octets;
// LL_NO_L3_XID none; for LL_XID_REQ 0 an empty field); the message carries the block whole.
typedef struct st_ll_EstablishReq {
  u8 v_L3XIDLgth;
  u8 a_Pad[2];
  u8 a_L3XID[1];  // v_L3XIDLgth octets
} t_ll_EstablishReq, t_ll_EstablishRsp, t_ll_XIDReq, t_ll_XIDRsp;
// LL_ESTABLISH_CNF / _IND, LL_XID_CNF / _IND: the parameters in force and the peer's layer-3 block.
typedef struct st_ll_EstablishCnf {
  u16 v_N201U;
  u16 v_N201I;
  u8 v_SAPI;
  u8 v_L3XIDLgth;  // LL_NO_L3_XID: none
  u8 a_Pad[1];
  u8 a_L3XID[1];  // v_L3XIDLgth octets
} t_ll_EstablishCnf, t_ll_EstablishInd, t_ll_XIDCnf, t_ll_XIDInd;
typedef struct st_ll_ReleaseInd {
  u8 v_SAPI;
  u8 v_ReleaseCause;
} t_ll_ReleaseInd, t_ll_StatusInd;
// LL_DATA_CNF: the N-PDU references SNDCP gave the acknowledged frames (u16 each, in order).
typedef struct st_ll_DataCnf {
  u8 v_SAPI;
  u8 v_L3PDURefNumber;
  u8 a_L3PDURef[2];  // v_L3PDURefNumber u16 values
} t_ll_DataCnf;
typedef struct st_lle_AssignReq {
  u8 v_AssignType;  // LL_ASSIGNMENT / LL_UNASSIGNMENT
} t_lle_AssignReq;
typedef struct st_lle_StatusInd {
  u8 v_LLMStatus;
} t_lle_StatusInd;
typedef struct st_lle_SendReportInd {
  u8 v_Sent;     // 1 sent, 0 flushed
  u8 v_Addr;     // the frame's address octet
  u8 a_Ctrl[3];  // the frame's control field as sent
  u8 a_NPdu[4];  // the frame buffer's N-PDU reference (header octets 0-3)
} t_lle_SendReportInd;
typedef struct st_ll_ResetInd {
  u16 v_N201U;
  u16 v_N201I;
  u8 v_SAPI;
} t_ll_ResetInd;

// The instance of an SNDCP SAPI (3, 5, 9, 11 -> 0..3; others 0).
u8 ll01_17GetInstance(u8 vp_Sapi);
// The QoS SNDCP sets for a SAPI's frames.
void ll01_24SetQualityOfService(u8 vp_Sapi, u8 vp_RadioPriority, u8 vp_PeakThPut);
// The RLC uplink has sent (or flushed) an entity's frame (its buffer, 12-octet header first):
// whether the buffer may go now (false: UI frames stay with the RLC). The report itself reaches
// the entity as LLE_SEND_REPORT_IND, sent in the RLC uplink's name.
bool ll01_16DataCnf(u8 vp_Sapi, const u8* pp_Buffer, bool vp_Sent);
