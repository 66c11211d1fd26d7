// Session-management router (process 26, task 9): the NSAPI and transaction-identifier
// tables, GMM's MMSM_* primitives, decoding of the network's SM messages and the
// dispatch to the session-management entities.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23sm.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_smr_Idle[];  // initial state
void smr0_01InitProcess();                        // creates the process instance

// ---- Tables -----------------------------------------------------------------------------------
inline constexpr u8 SMR_FREE = 255, SMR_IN_USE = 254;
extern u8 a_smr_TiTable[16];            // by TI value (8-14 network): NSAPI << 4 | entity; 255 free
extern u8 a_smr_NsapiTable[16];         // by NSAPI: entity; 255 none
extern u8 a_smr_SmEntityTable[7];       // 254 in use, 255 free
extern u8 v_smr_NbNsapiActive;          // contexts with an entity
extern u8 v_smr_GmmAttach;              // 1 once GMM gave a connection or the network spoke
extern t_MsgHeader* p_smr_ActivateMsg;  // activation kept while GMM establishes

// Allocates a TI and an entity: TI 255 asks for a handset TI (0-6), another value is the
// network's (flag added). Returns the TI value; 255 none free or all contexts in use,
// 254 the TI in use, 253 no NSAPI.
u8 smr2_01AllocateTiAndSmEntity(u8 vp_Nsapi, u8 vp_Ti);
u8 smr2_02GetEntityNumberFromTi(u8 vp_ReceivedTi);  // received TI nibble; 255 none
u8 smr2_05GetEntityNumberFromNsapi(u8 vp_Nsapi);
bool smr2_08IsTiOk(u8 vp_ReceivedTi);
u8 smr2_09GetTiFromNsapi(u8 vp_Nsapi, u8 vp_Flag);  // the table index (flag << 3 | value); 255 none
u8 smr2_10ChooseLlcSapiFromQos(const t_Qos* pp_Qos);

// N-PDU number lists: GSM 04.08 receive N-PDU number list IE (length octet first)
// <-> pairs NSAPI, number.
u8 smr2_03DecodeNpduList(const u8* pp_Ie, u8* pp_Pairs);
void smr2_04CodeNpduList(u8* pp_Ie, const u8* pp_Pairs, u8 vp_Count);

// Decoding of a received SM message (results below; 250 and 0 mean valid).
inline constexpr u8 SMR_DEC_OK = 0, SMR_DEC_OK_OPTIONAL = 250, SMR_DEC_BAD_IE = 251, SMR_DEC_UNKNOWN_TYPE = 252,
                    SMR_DEC_UNKNOWN_TI = 253, SMR_DEC_DROP = 254, SMR_DEC_SHORT = 255;
u8 smr2_06DecodeSmPeerMsg(const u8* pp_Msg, u16 vp_Length, u8* pp_Ti, u8* pp_MsgType, u8* pp_LlcSapi, u8* pp_Rp,
                          u8* pp_Cause, t_Qos* pp_Qos, t_Apn* pp_Apn, t_PdpAddress* pp_PdpAddress, t_Pco* pp_Pco);
// SM STATUS on the received TI with the flag inverted.
void smr2_07SmSendStatus(u8 vp_Cause, u8 vp_ReceivedTi);
// An encoded APN value (without its IEI and length) to text.
void smr2_13DecodeApn(u8* pp_Text, const u8* pp_Encoded, u8 vp_TextLength);

// Services for other modules.
bool smr2_11IsPdpCtxActive();
void smr2_12DataCnf(u8 vp_Ti, u8 vp_Result, u8 vp_MsgType);  // GMM: an SM message went to LLC
void smr2_15RestartT3380(u8 vp_Ti);
void smr2_16StoreSmEntity(u8 vp_Entity);
void smr2_17SetPdpActReqRau(u8 vp_Set);
bool smr2_18IsSetPdpActReqRau();
