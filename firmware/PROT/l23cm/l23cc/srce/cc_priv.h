// Call control's own helpers shared by its source files (not for other modules).
#pragma once

#include "l23cc.h"

// Message types of GSM 04.08 table 9.54 that call control uses.
inline constexpr u8 CC_MT_ALERTING = 0x01, CC_MT_CALL_PROCEEDING = 0x02, CC_MT_PROGRESS = 0x03, CC_MT_SETUP = 0x05,
                    CC_MT_CONNECT = 0x07, CC_MT_CALL_CONFIRMED = 0x08, CC_MT_EMERGENCY_SETUP = 0x0E,
                    CC_MT_CONNECT_ACK = 0x0F, CC_MT_MODIFY_REJECT = 0x13, CC_MT_HOLD = 0x18, CC_MT_RETRIEVE = 0x1C,
                    CC_MT_MODIFY_COMPLETE = 0x1F, CC_MT_DISCONNECT = 0x25, CC_MT_RELEASE_COMPLETE = 0x2A,
                    CC_MT_RELEASE = 0x2D, CC_MT_STOP_DTMF = 0x31, CC_MT_START_DTMF = 0x35, CC_MT_FACILITY = 0x3A,
                    CC_MT_STATUS = 0x3D;

// Slots of the layer-3 decoder's position table for call-control IEs.
inline constexpr u8 CC_SLOT_BEARER = 0, CC_SLOT_FACILITY = 2, CC_SLOT_CONNECTED_SUB = 16, CC_SLOT_USER_USER = 8,
                    CC_SLOT_PROGRESS = 9, CC_SLOT_CONNECTED_NUMBER = 15, CC_SLOT_CAUSE = 12, CC_SLOT_NOTIFY = 13;

// Internal states of the acceptance matrix of received messages.
enum {
  CC_IS_ACTIVE = 0,
  CC_IS_CALLCNF,
  CC_IS_CALLPROC,
  CC_IS_CNXREQ,
  CC_IS_DELIVER,
  CC_IS_DISCIND,
  CC_IS_DISCREQ,
  CC_IS_INITIATED,
  CC_IS_PRESENT,
  CC_IS_RECEIVED,
  CC_IS_RELREQ,
  CC_IS_DTMF,
  CC_IS_NULL,
  CC_IS_OPENDATA,
  CC_IS_CLOSEDATA,
  CC_IS_OTHER
};
u8 cc_InternalState(t_RtkState vp_State);

// The current instance's context and TI.
T_cm_based_data& cc_Ctx();
u8 cc_Ti();
bool cc_IsDataCall();
bool cc_IsActiveState(t_RtkState vp_State);
bool cc_IsDtmfState(t_RtkState vp_State);

// Sending.
void cc_SendL3(const u8* pp_Msg, u8 vp_Len);
void cc_SendCcMsg(u8 vp_Code, u8 vp_Digit = 0);  // a message of cmr10_BuildCcMsg for this call
void cc_SendCause(u8 vp_Code, u8 vp_Cause);      // the message with this pending cause
void cc_SendCapi(u16 vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb);
void cc_SendCausePair(u16 vp_Op, u8 vp_Class, u8 vp_Value);
void cc_SendCallCause(u16 vp_Op, u8 vp_Code, u8 vp_MmCause = 0, bool vp_MmReleased = false);
void cc_InfoInd(u8 vp_Code, const u8* pp_Info, u8 vp_Len);
void cc_SendMm(u16 vp_Op);
void cc_SendDsm(u16 vp_Op, u8 vp_Value);
void cc_SendInternal(u8 vp_Instance, u16 vp_Op);
void cc_SendToOthers(u16 vp_Op);

// Stops the running call timer(s) of the state (T303, T305, T308, T310, T313).
void cc_StopCallTimers();
// Releases the instance: frees the TI, the kept message and the DTMF buffer.
t_RtkState cc_Release();
// The IE at its length octet recorded in a slot by the last decode (null when absent).
const u8* cc_Ie(u8 vp_Slot);
void cc_ReportIes(bool vp_Progress, bool vp_Facility, bool vp_UserUser, bool vp_InDisconnect);
bool cc_SpeechChannel();

// DTMF, hold and retrieve (cc03dtmf.cpp).
void cc_SetDtmfState(u8 vp_State);
void cc32_06AbortDtmf(u8 vp_Outcome);
void cc_StopToneAndAbort(u8 vp_Outcome);
t_RtkState cc32_18TryPlayDTMF(t_RtkState vp_Current);
void cc_StopHoldRetrieveTimers();
bool cc_DtmfBuffered();
void cc_InitDtmfBuffer();

// Received messages (cc04rcv.cpp).
t_RtkState cc10_01MmccDataInd(t_RtkObject* pp_Obj);
t_RtkState cc32_15ReleaseConnection();
// Call-related SS component analysis of a received facility (cc03dtmf.cpp).
void cc_AnalyseFacility(const u8* pp_FacilityIe);

// Handlers referenced by the tables.
t_RtkState cc19_01CapiCallSetupReq(t_RtkObject*);
t_RtkState cc19_02CapiCallSetupEmergencyReq(t_RtkObject*);
t_RtkState cc19_03MmccEstInd(t_RtkObject*);
t_RtkState cc11_06MmccErrInd(t_RtkObject*);
t_RtkState cc10_12MmccRelInd(t_RtkObject*);
t_RtkState cc22_05DoNothing(t_RtkObject*);
t_RtkState cc19_20CapiCallReq(t_RtkObject*);
t_RtkState cc13_01MmccEstCnf(t_RtkObject*);
t_RtkState cc13_03T303Expired(t_RtkObject*);
t_RtkState cc13_04CapiCallDisconnectReq(t_RtkObject*);
t_RtkState cc13_02MmccRelInd(t_RtkObject*);
t_RtkState cc10_07MmccSyncInd(t_RtkObject*);
t_RtkState cc18_03T303Expired(t_RtkObject*);
t_RtkState cc_CapiCallDisconnectReq(t_RtkObject*);
t_RtkState cc10_19CapiCallDtmfStartInEstablishment(t_RtkObject*);
t_RtkState cc10_41DtmfOn(t_RtkObject*);
t_RtkState cc12_03T310Expired(t_RtkObject*);
t_RtkState cc20_01CapiCallSetupRsp(t_RtkObject*);
t_RtkState cc20_02CapiCallDisconnectReq(t_RtkObject*);
t_RtkState cc11_01CapiCallAlertReq(t_RtkObject*);
t_RtkState cc11_03CapiCallConnectRsp(t_RtkObject*);
t_RtkState cc22_07CapiCallDtmfReq(t_RtkObject*);
t_RtkState cc14_02T313Expired(t_RtkObject*);
t_RtkState cc10_42DtmfPreempted(t_RtkObject*);
t_RtkState cc10_43DtmfPreemptedOff(t_RtkObject*);
t_RtkState cc10_02CapiCallDtmfStartReq(t_RtkObject*);
t_RtkState cc10_18CapiCallDtmfSendReq(t_RtkObject*);
t_RtkState cc10_03CapiCallDtmfStopReq(t_RtkObject*);
t_RtkState cc10_05CapiCallHoldReq(t_RtkObject*);
t_RtkState cc10_06CapiCallRetrieveReq(t_RtkObject*);
t_RtkState cc10_04CapiCallInfoReq(t_RtkObject*);
t_RtkState cc10_09MmccErrInd(t_RtkObject*);
t_RtkState cc10_14CallRelatedSSTimeout(t_RtkObject*);
t_RtkState cc10_16HoldTimeout(t_RtkObject*);
t_RtkState cc10_17RetrieveTimeout(t_RtkObject*);
t_RtkState cc10_10DtmfPeriodTimeout(t_RtkObject*);
t_RtkState cc10_11DtmfPauseTimeout(t_RtkObject*);
t_RtkState cc10_15DtmfActionTimeout(t_RtkObject*);
t_RtkState cc10_30DsmOpenCnf(t_RtkObject*);
t_RtkState cc10_31DsmCloseCnf(t_RtkObject*);
t_RtkState cc16_02CapiCallDisconnectReq(t_RtkObject*);
t_RtkState cc22_03CapiCallHoldReq(t_RtkObject*);
t_RtkState cc17_02T305Expired(t_RtkObject*);
t_RtkState cc17_03T303Expired(t_RtkObject*);
t_RtkState cc22_02T308Expired(t_RtkObject*);
t_RtkState cc10_25MmccReestCnf(t_RtkObject*);
t_RtkState cc10_13Otherwise_Event(t_RtkObject*);

// Answers of the network handled in cc03dtmf.cpp.
t_RtkState cc_StartDtmfAck();
t_RtkState cc_StartDtmfReject();
t_RtkState cc_StopDtmfAck();
t_RtkState cc_HoldAnswer(bool vp_Ack, u8 vp_Cause);
t_RtkState cc_RetrieveAnswer(bool vp_Ack, u8 vp_Cause);
// After a data path closes: 0 continue the network's clearing, 1 release the connection.
extern u8 a_cc_CloseNext[CMR_NB_CC];
