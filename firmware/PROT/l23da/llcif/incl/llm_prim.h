// The primitives of LLC management (process 15) towards its users: GMM (SAPI 1) and the
// connection-management router's short messages (SAPI 7). Here, below GMM and LLC both, so that
// LLC management can call GMM's timer functions while GMM sends it these primitives.
#pragma once

#include "basictypes.h"

// ---- Unit data between LLC management and its users (short messages) ----------------------
inline constexpr u16 LLM_UNITDATA_REQ = 0x0F08, LLM_UNITDATA_IND = 0x0F0B;
// Frame buffer of a request: octet 8 holds the offset of the layer-3 message
// (15), octets 9 to 11 a reference, the message from octet 15 on; LLC
// management writes its header in the three octets ahead of the message.
inline constexpr u8 LLM_FRAME_PDU_OFFSET = 15, LLM_FRAME_EXTRA = 18;
inline constexpr u8 LLM_SAPI_GMM = 1, LLM_SAPI_SMS = 7;  // GSM 04.64 6.2.3
typedef struct st_llm_UnitDataReq {
  u8* p_FramePtr;  // the frame buffer, given to LLC management with the request
  u16 v_L3PDULgth;
  u8 v_SAPI;
  u8 v_RadioPriority;
  u8 v_PeakThPut;
  u8 v_TriggerCause;
  u8 v_LLPDUType;
  u8 v_Ciphering;  // 0 cipher, 1 clear
  u16 v_L3PDURef;
  u8 v_RLCMode;
  u8 v_ProtectedMode;
  u8 v_FrameTrace;  // first octet of the frame-trace copy (none while tracing is off)
} t_llm_UnitDataReq;
typedef struct st_llm_UnitDataInd {
  u32 v_TLLI;
  u8* p_FramePtr;  // a data-path pool block, released by the receiver
  u16 v_L3PDULgth;
  u8 v_PDUOffset;  // where the layer-3 message starts in the frame
  u8 v_SAPI;
  u8 v_Ciphering;   // 0: the frame arrived ciphered
  u8 v_FrameTrace;  // first octet of the frame-trace copy (room provided by LLC management)
} t_llm_UnitDataInd;

// ---- LLC management requests of GMM ------------------------------------------------------------
inline constexpr u16 LLM_ASSIGN_REQ = 0x0F00, LLM_TRIGGER_REQ = 0x0F10, LLM_SUSPEND_REQ = 0x0F18,
                     LLM_RESUME_REQ = 0x0F20, LLM_FLUSH_BUFFER_REQ = 0x0F30;
typedef struct st_llm_AssignReq {
  u8 a_Kc[8];
  u32 v_TLLI;
  u8 v_CipheringAlgo;  // 0 none, 1 the handset's GPRS algorithm (GEA/3)
} t_llm_AssignReq;
typedef struct st_llm_TriggerReq {
  u8 v_TriggerCause;  // 0 cell change in the same routing area, 1 page response, 2 READY timer value received
} t_llm_TriggerReq;
typedef struct st_llm_SuspendReq {
  u32 v_Reference;
} t_llm_SuspendReq, t_llm_SuspendCnf;
typedef struct st_llm_StatusInd {
  u8 v_LLMStatus;  // 0 uplink transfer failed, 1 uplink access refused
} t_llm_StatusInd;
