// The supplementary-services supervisor's own declarations, shared by its sources.
#pragma once

#include "l23guf.h"
#include "spvssi.h"
#include "upv0fct.h"

// Non-blocking reports (module 0x6B).
inline constexpr u32 SPS_ERR_UNKNOWN_OPERATION = 0x6B030700;
inline constexpr u32 SPS_ERR_SS_CODE_NOT_LISTED = 0x6B032800;
inline constexpr u32 SPS_ERR_NO_CAUSE = 0x6B040100;       // a network answer without its two first octets
inline constexpr u32 SPS_ERR_NETWORK_CAUSE = 0x6B040300;  // | the cause select
inline constexpr u32 SPS_ERR_BAD_ALPHABET = 0x6B026800;
inline constexpr u32 SPS_ERR_UNEXPECTED = 0x6B000000;  // | the operation type

// The request being served.
struct t_sps_Ctxt {
  t_upv_RcvObject s_FsmMessage;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  // The passwords the request carried, each usable once for the network's getPassword (wiped).
  char a_Password[3][SPS_PASSWORD_SIZE];
  u8 v_OperationType;
};
extern t_sps_Ctxt s_sps_CurrCtxt;
extern t_upv_AppiSsRestriction s_sps_MmiCommandSave;
// The USSD text of the request in progress, kept for one phase-1 retry (null none).
extern t_upv_UssdString* p_sps_UssdSent;
// Applications that received the last network USSD and whose answer is awaited.
extern u8 v_sps_NbAnswerWaited;
// An operation of the handset runs (from the restriction check to its answer).
extern bool v_sps_Operation;

extern const t_OperationDescriptor ar_sps_UssdResponse[];

// Sends to the router (process 21) a CAPI SS message built from its values.
void sps1_200SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb);
// An APPI message to a process (through the router).
void sps1_201SendAppi(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// The error of the request in the context: op (request & 0xFFF8) + 2.
void sps4_131SendErrorMsg(u8 vp_CauseSelect, u8 vp_Cause, u8 vp_RestrictionType);

// USSD (sps2ussd.cpp).
t_RtkState sps2_106SendUssdToProtocol(u8 vp_Dcs, u8 vp_Alphabet, const char* pp_Text, bool vp_Phase1);
void sps2_110SendFacilityRspMessage(u8 vp_Component, u8 vp_Code, u8 vp_Dcs, u8 vp_Alphabet, const char* pp_Text);
t_RtkState sps4_3UssdResponse(t_RtkObject* pp_Obj);
t_RtkState sps2_1UnstructuredResponse(t_RtkObject* pp_Obj);
t_RtkState sps2_2UnstructuredReject(t_RtkObject* pp_Obj);
t_RtkState sps2_3UnstructuredNotifyResponse(t_RtkObject* pp_Obj);
// The network's USSD invoke (operation vp_Op, dcs and string parameters) to the applications.
void sps4_102NetworkUssd(u8 vp_Op, const u8* pp_Dcs, u16 vp_DcsLen, const u8* pp_Str, u16 vp_StrLen);
