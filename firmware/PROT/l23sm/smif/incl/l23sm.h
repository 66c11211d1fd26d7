// Session management: the PDP-context entities (process 27, seven instances), the
// session-management messages of GSM 04.08 (protocol discriminator 10), the records
// shared with the GPRS-context supervisor, SNDCP and the router (process 26).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_sm_Idle[];  // initial state
extern const t_OperationDescriptor s_sm_ActPen[], s_sm_Act[], s_sm_DeactPen[];
void sm0_01InitProcess();  // creates the seven entity instances

// ---- Value records --------------------------------------------------------------------------
inline constexpr u8 SM_MAX_PDP_ADDRESS = 18, SM_MAX_APN = 100, SM_MAX_PCO = 251;

typedef struct st_Qos {
  u8 v_DelayClass;
  u8 v_ReliabilityClass;
  u8 v_PeakThroughput;
  u8 v_PrecedenceClass;
  u8 v_MeanThroughput;
} t_Qos;
typedef struct st_PdpAddress {
  u8 v_Length;  // IE contents: 2 plus the address octets
  u8 v_PdpTypeOrg;
  u8 v_PdpAddressType;
  u8 a_AddressInfo[SM_MAX_PDP_ADDRESS];
} t_PdpAddress;
typedef struct st_Apn {
  u8 v_Length;  // characters
  u8 a_ApnValue[SM_MAX_APN];
} t_Apn;
typedef struct st_Pco {
  u8 v_Length;
  u8 a_PcoValue[SM_MAX_PCO];
} t_Pco;

// ---- Air messages ---------------------------------------------------------------------------
inline constexpr u8 SM_ACT_PDP_CONTEXT_REQUEST = 0x41, SM_ACT_PDP_CONTEXT_ACCEPT = 0x42,
                    SM_ACT_PDP_CONTEXT_REJECT = 0x43, SM_REQ_PDP_CONTEXT_ACTIVATION = 0x44,
                    SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT = 0x45, SM_DEACT_PDP_CONTEXT_REQUEST = 0x46,
                    SM_DEACT_PDP_CONTEXT_ACCEPT = 0x47, SM_MOD_PDP_CONTEXT_REQUEST = 0x48,
                    SM_MOD_PDP_CONTEXT_ACCEPT = 0x49, SM_STATUS = 0x55;
// Cause classes of the CAPI family: a GSM 04.08 SM cause, or a local cause of the handset.
inline constexpr u8 SM_CLASS_NETWORK = 0x49, SM_CLASS_LOCAL = 0x41;

// The descriptor at the start of every frame handed to GMM; the message begins
// v_Offset (15) octets into the buffer.
typedef struct st_sm_FrameDescriptor {
  u32 p_NpduRef;  // the N-PDU reference word, always null (4 octets as on the target)
  u16 v_Length;
  u8 v_Sapi;
  u8 v_PeakThPut;
  u8 v_Offset;
  u8 v_Ti;  // TI flag << 3 | TI value
  u8 v_Pd;
  u8 v_Mt;
} t_sm_FrameDescriptor;
inline constexpr u8 SM_FRAME_OFFSET = 15;
static_assert(sizeof(t_sm_FrameDescriptor) <= SM_FRAME_OFFSET);

// Builds one of ACTIVATE PDP CONTEXT REQUEST, REQUEST PDP CONTEXT ACTIVATION REJECT,
// DEACTIVATE PDP CONTEXT REQUEST/ACCEPT, MODIFY PDP CONTEXT ACCEPT and SM STATUS in a
// fresh frame buffer (descriptor filled); the message length goes to *pp_Length.
// Arguments a type does not use may be 0 or null.
u8* sm5_02BuildSmPeerMsg(u16* pp_Length, u8 vp_TiValue, u8 vp_TiFlag, u8 vp_MsgType, u8 vp_Nsapi, u8 vp_LlcSapi,
                         u8 vp_Cause, const t_Qos* pp_Qos, const t_Apn* pp_Apn, const t_PdpAddress* pp_PdpAddress,
                         const t_Pco* pp_Pco);
void sm5_03UpdateDescriptor(u8* pp_Buffer, u16 vp_Length, u8 vp_Offset, u8 vp_Ti, u8 vp_MsgType);
// Protocol-trace copy of an MMSM_UNITDATA_REQ (0x1128) or _IND (0x112B).
void sm5_04TraceSm(u16 vp_OperationType, t_MsgHeader* pp_Primitive, u16 vp_MsgLength);
u16 sm5_05GetTraceLength(u16 vp_OperationType, u16 vp_MsgLength);
// Label encoding of an APN text (vp_Length characters) into vp_Length + 1 octets.
void sm5_06EncodeApn(u8* pp_Out, u8 vp_Length, const u8* pp_Text);
// Builds and sends a message to GMM in MMSM_UNITDATA_REQ; false when the builder refused.
bool sm5_07SendSmPeerMsg(u8 vp_TiValue, u8 vp_TiFlag, u8 vp_MsgType, u8 vp_Nsapi, u8 vp_LlcSapi, u8 vp_Cause,
                         const t_Qos* pp_Qos, const t_Apn* pp_Apn, const t_PdpAddress* pp_PdpAddress,
                         const t_Pco* pp_Pco, t_ProcessIdentity vp_From);
// A zeroed primitive of vp_Length octets (header included) with its length filled in.
t_MsgHeader* sm5_08AllocPrimitive(u16 vp_Length);

// ---- CAPI session-management family ----------------------------------------------------------
inline constexpr u16 CAPI_SM_PDP_ACT_REQ = 0x1A00, CAPI_SM_PDP_ACT_CNF = 0x1A01, CAPI_SM_PDP_ACT_ERR = 0x1A02,
                     CAPI_SM_PDP_ACT_IND = 0x1A03, CAPI_SM_PDP_ACT_REJ = 0x1A05, CAPI_SM_PDP_DEACT_REQ = 0x1A08,
                     CAPI_SM_PDP_DEACT_CNF = 0x1A09, CAPI_SM_PDP_DEACT_IND = 0x1A0B, CAPI_SM_PDP_DEACT_RSP = 0x1A0C,
                     CAPI_SM_PDP_MOD_IND = 0x1A13, CAPI_SM_PDP_MOD_RSP = 0x1A14, CAPI_SM_PDP_MOD_COMPLETE_IND = 0x1A1B,
                     CAPI_SM_PDP_DEACT_COMPLETE_IND = 0x1A23, CAPI_SM_REL_IND = 0x1A2B,
                     CAPI_SM_LAST_PDP_DEACT_IND = 0x1A33;

typedef struct {
  t_MsgHeader s_Header;
  t_PdpAddress s_PdpAddress;
  t_Qos s_Qos;
  t_Apn s_Apn;
  t_Pco s_Pco;
  u8 v_Nsapi;
} t_sm_CapiSmPdpActReq;
typedef struct {
  t_MsgHeader s_Header;
  t_Qos s_Qos;
  t_PdpAddress s_PdpAddress;
  t_Pco s_Pco;
  u8 v_Nsapi;
} t_sm_CapiSmPdpActCnf;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_Nsapi;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sm_CapiSmPdpActErr, t_sm_CapiSmPdpDeactReq, t_sm_CapiSmPdpDeactInd, t_sm_CapiSmPdpCause;
typedef struct {
  t_MsgHeader s_Header;
  t_PdpAddress s_PdpAddress;
  t_Apn s_Apn;
  u8 v_Nsapi;
} t_sm_CapiSmPdpActInd;
typedef struct {
  t_MsgHeader s_Header;
  t_Pco s_Pco;
  u8 v_Nsapi;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sm_CapiSmPdpActRej;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_Nsapi;
} t_sm_CapiSmPdpDeactCnf, t_sm_CapiSmPdpDeactRsp, t_sm_CapiSmPdpModRsp, t_sm_CapiSmPdpModCompleteInd,
    t_sm_CapiSmPdpDeactCompleteInd, t_sm_CapiSmNsapi;
typedef struct {
  t_MsgHeader s_Header;
  t_Qos s_Qos;
  u8 v_Nsapi;
} t_sm_CapiSmPdpModInd;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sm_CapiSmRelInd;
typedef struct {
  t_MsgHeader s_Header;
} t_sm_CapiSmLastPdpDeactInd;

// ---- Router to entity -------------------------------------------------------------------------
inline constexpr u16 SM_FREE_NSAPI_TI_REQ = 0x1B00, SM_NET_PDP_CTX_ACT_REQ = 0x1B08, SM_ACT_PDP_CTX_REQ = 0x1B10,
                     SM_ACT_PDP_CTX_CNF = 0x1B11, SM_ACT_PDP_CTX_REJ = 0x1B15, SM_DEACT_PDP_CTX_REQ = 0x1B18,
                     SM_DEACT_PDP_CTX_CNF = 0x1B19, SM_MOD_PDP_CTX_REQ = 0x1B20, SM_STATUS_IND = 0x1B2B,
                     SM_REL_IND = 0x1B33;
// Entity timers (operation types of interface 27, kind 6).
inline constexpr u16 SM_T3380 = 0x1B6E, SM_T3390 = 0x1B76, SM_TSNDCP = 0x1B7E;
inline constexpr u32 SM_T3380_TICKS = 3251, SM_T3380_GMM_TICKS = 55, SM_T3390_TICKS = 867, SM_TSNDCP_TICKS = 651;

typedef struct {
  t_MsgHeader s_Header;
  u8 v_Nsapi;
  u8 v_TiValue;
  u8 v_TiFlag;
} t_sm_FreeNsapiTiReq;
typedef struct {
  t_MsgHeader s_Header;
  t_PdpAddress s_PdpAddress;
  t_Apn s_Apn;
  u8 v_ParseResult;
  u8 v_TiValue;
  u8 v_Nsapi;
} t_sm_NetPdpCtxActReq;
typedef struct {
  t_MsgHeader s_Header;
  t_PdpAddress s_PdpAddress;
  t_Qos s_Qos;
  t_Apn s_Apn;
  t_Pco s_Pco;
  u8 v_TiValue;
  u8 v_LlcSapi;
  u8 v_Nsapi;
} t_sm_ActPdpCtxReq;
typedef struct {
  t_MsgHeader s_Header;
  t_PdpAddress s_PdpAddress;
  t_Qos s_Qos;
  t_Pco s_Pco;
  u8 v_ParseResult;
  u8 v_TiValue;
  u8 v_LlcSapi;
  u8 v_Rp;
} t_sm_ActPdpCtxCnf;
typedef struct {
  t_MsgHeader s_Header;
  t_Pco s_Pco;
  u8 v_ParseResult;
  u8 v_TiValue;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sm_ActPdpCtxRej;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_ParseResult;
  u8 v_TiValue;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sm_DeactPdpCtxReq, t_sm_StatusInd;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_ParseResult;
  u8 v_TiValue;
} t_sm_DeactPdpCtxCnf;
typedef struct {
  t_MsgHeader s_Header;
  t_Qos s_Qos;
  u8 v_ParseResult;
  u8 v_TiValue;
  u8 v_LlcSapi;
  u8 v_Rp;
} t_sm_ModPdpCtxReq;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_Cause;
} t_sm_RelInd;

// ---- SNSM family (SNDCP, process 28) ----------------------------------------------------------
inline constexpr u16 SNSM_ACT_IND = 0x1B3B, SNSM_ACT_RSP = 0x1B3C, SNSM_DEACT_IND = 0x1B43, SNSM_DEACT_RSP = 0x1B44,
                     SNSM_MOD_IND = 0x1B4B, SNSM_MOD_RSP = 0x1B4C, SNSM_SEQ_IND = 0x1B53, SNSM_SEQ_RSP = 0x1B54,
                     SNSM_STATUS_REQ = 0x1B58, SNSM_REL_IND = 0x1B63;
inline constexpr u8 SM_MAX_NPDU_PAIRS = 11;

typedef struct {
  t_MsgHeader s_Header;
  t_Qos s_Qos;
  u8 v_Nsapi;
  u8 v_LlcSapi;
  u8 v_Rp;
} t_snsm_ActInd, t_snsm_ModInd;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_Nsapi;
} t_snsm_ActRsp, t_snsm_DeactInd, t_snsm_DeactRsp, t_snsm_ModRsp;
typedef struct {
  t_MsgHeader s_Header;
  u8 v_NbOfNsapi;
  u8 a_NpduList[2 * SM_MAX_NPDU_PAIRS];  // NSAPI, receive N-PDU number, ...
} t_snsm_SeqInd, t_snsm_SeqRsp;
typedef struct {
  t_MsgHeader s_Header;
  u16 v_NsapiList;  // bit n: NSAPI n
  u8 v_CauseSelect;
  u8 v_Cause;
} t_snsm_StatusReq;
typedef struct {
  t_MsgHeader s_Header;
} t_snsm_RelInd;

// ---- Entity context -------------------------------------------------------------------------
typedef struct st_sm_Context {
  t_MsgHeader* p_DeactivateMsg;  // a network deactivation kept while SNDCP works
  t_MsgHeader* p_MsgToRepeat;    // the request kept for retransmission, then the accept
  t_PdpAddress s_PdpAddress;
  u8 v_Nsapi;
  u8 v_Ti;
  u8 v_TiFlag;
  u8 v_ActOriginator;     // 1 handset, 2 network, 255 none
  u8 v_DeactOriginator;   // 0 the handset itself, 1 supervisor, 2 network, 255 none
  u8 v_ModifyOriginator;  // 2 network modification waiting for the supervisor, 255 none
  u8 v_DeactCause;
  u8 v_SndcpState;  // 3 waiting for SNDCP, 4 idle
  u8 v_EntityNumber;
  u8 v_T3380Counter;
  u8 v_T3390Counter;
  u8 v_ActRetryCounter;
} t_sm_Context;
inline constexpr u8 SM_NB_ENTITIES = 7;
inline constexpr u8 SM_SNDCP_WAITING = 3, SM_SNDCP_IDLE = 4;
extern t_sm_Context a_sm_EntityContextTable[SM_NB_ENTITIES];
void sm5_01InitContext(t_sm_Context* pp_Ctx);

// Shared with GMM: an activation request sent during routing-area updating, and its
// entity (7 none).
extern u8 v_sm_PDPActReqDuringRAU;
extern u8 v_sm_StoredSmEntity;

// ---- What SM and its relay ask of the GPRS context supervisor ---------------------------------
// The supervisor above SM holds the NSAPI pool and the minimum QoS of each NSAPI; it registers
// these at its start (sm5_20SetContextSupervisor; null takes the record back). SM and its relay
// ask through sm5_21AllocateNsapi and sm5_22CheckQos.
typedef struct st_sm_ContextSupervisor {
  // Takes the first free NSAPI and counts one more active context: writes it, 255 when
  // seven contexts are active already, 0 when no NSAPI is free.
  void (*p_AllocateNsapi)(u8* pp_Nsapi);
  // True when the negotiated QoS satisfies the minimum held for the NSAPI.
  bool (*p_CheckQos)(const t_Qos* pp_Qos, u8 vp_Nsapi);
} t_sm_ContextSupervisor;
void sm5_20SetContextSupervisor(const t_sm_ContextSupervisor* pp_Record);
// With no supervisor registered no NSAPI is free (0: a network's activation request is then
// refused, cause 26) and no minimum QoS is held (every QoS satisfies it).
void sm5_21AllocateNsapi(u8* pp_Nsapi);
bool sm5_22CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi);
