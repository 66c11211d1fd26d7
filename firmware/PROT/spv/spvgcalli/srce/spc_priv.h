// Call supervisor: the call records, the process data and the routines its
// sources share.
#pragma once

#include "l23guf.h"
#include "spvgcalli.h"
#include "upv0fct.h"

// Call states.
enum : u8 {
  SPC_ST_IDLE = 0,
  SPC_ST_RESTRICTION = 1,  // outgoing: restriction check asked
  SPC_ST_SETUP_SENT = 2,   // outgoing: CAPI set-up sent
  SPC_ST_CANCELLED = 3,    // outgoing: cancelled in state 1 or 2
  SPC_ST_CONFIRMED = 4,
  SPC_ST_PROCEEDING = 5,
  SPC_ST_ALERTING = 6,
  SPC_ST_OFFERED = 7,    // incoming: offered to the applications
  SPC_ST_WAIT_CHAN = 8,  // incoming: accepted, waiting for the channel
  SPC_ST_USER_ALERT = 9,
  SPC_ST_ANSWERED = 10,
  SPC_ST_ACTIVE = 11,
  SPC_ST_RELEASE_REQ = 12,
  SPC_ST_DEFLECT_REQ = 13,
  SPC_ST_REL_ACM_UNKNOWN = 14,
  SPC_ST_REL_ACM_MAX = 15,
  SPC_ST_REL_NO_COUNT = 16,
  SPC_ST_REL_SIM_ERROR = 17,
  SPC_ST_REL_SWITCH_OFF = 18,
  SPC_ST_REL_CARD_OUT = 19,
};

// Advice-of-charge block of a call.
typedef struct st_spc_AocParameter {
  u32 v_CdurRemainTime;
  u16 v_e[8];  // e1..e7 at [1]..[7]
  u16 v_UnitsPerInterval;
  u16 v_TimeInterval;
  u16 v_ScalingFactor;
  u8 v_CdurTimerState;  // 0 stopped, 1 one-shot, 2 periodic, 3 suspended
  u16 v_memorized_e7;
} t_spc_AocParameter;

typedef struct st_spc_Call {
  t_upv_RcvObject s_TransmitProcessInfo;  // requester of the operation in progress
  t_upv_RcvObject s_SetupOwner;           // owner of the set-up
  u8 v_Ti;
  u8 v_CallId;
  u8 v_CallState;
  u8 v_HoldState;  // 0 active, 1 hold asked, 2 held, 3 retrieve asked
  u8 v_MptyState;  // 0 single, 1 build asked, 2 member, 3 split asked
  bool v_AssignmentType;
  bool v_ChannelAssigned;
  bool v_SpeechCall;
  bool v_EmergencyCall;
  bool v_CallConnected;
  u8 v_AocState;
  bool v_LineId;
  u8 v_DisconnectCause;
  u32 v_Cost;
  t_spc_AocParameter* p_Aoc;
} t_spc_Call;

typedef struct st_spc_Indicators {
  bool v_CallServicesInit;
  bool v_AocAvailableInSim;
  u8 v_AocConfiguration;
  bool v_SimReadAcmErrorStatus;
  bool v_SimReadAcmMaxErrorStatus;
  bool v_SimIncreaseErrorStatus;
  bool v_SimIncreaseAllowed;
  bool v_SwapIndicator;
  u8 v_SwapStatus;
  bool v_EctIndicator;
  u8 v_MptyIndicator;
} t_spc_Indicators;

typedef struct st_spc_CallDiscDesc {
  u8 v_Instance;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_spc_CallDiscDesc;

inline constexpr u8 SPC_NONE = 255;
inline constexpr u32 SPC_UNKNOWN = 0xFFFFFFFFu;
inline constexpr u8 SPC_MODULE = 101;
// Timers (operation types, SPC's identity in the high half): the INCREASE pacing, the
// delayed audio opening (a timer of its own, so that a pending increment always reaches
// the card) and the charging timers of slots 0..6.
inline constexpr u16 SPC_TIMER_PACING = 0x2D06, SPC_TIMER_AUDIO = 0x2D46, SPC_TIMER_CDUR = 0x2D0E;
inline constexpr u32 SPC_PACING_TICKS = 542, SPC_AUDIO_DELAY_TICKS = 185;

extern t_spc_Call* p_spc_Call[SPC_NB_CALLS];
extern t_spc_Indicators s_spc_Indicators;
extern u8 v_spc_CallInstance, v_spc_CallOperationInstance, v_spc_CallHoldReqInstance;
extern u32 v_spc_SimAcm, v_spc_SimAcmMax, v_spc_CCM, v_spc_PrevRoundCCM, v_spc_CurrentAcmIncrement;
extern u8 v_spc_CdurTimers, v_spc_SimErrorCause;
extern u8 a_spc_EmergencyNumber[6][3];
extern u8 a_spc_CallIdListStatus[SPC_NB_CALLS];
extern u8 v_spc_CallsToRelease;
extern u8 v_spc_AccDisconnectCause;

// ---- Shared routines ---------------------------------------------------------------------------
t_ProcessIdentity spc0_Self();
// A CAPI call request to the connection-management router; false when it does not build.
bool spc0_SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb);
// An APPI message to a process (through the router) from SPC.
void spc0_SendAppi(u8 vp_To, u8 vp_Instance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// An indication to the user interface (broadcast by the router); returns the deliveries.
u8 spc3_01SendMsgAppiInd(u8 vp_Slot, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// A confirmation or error to the requester kept in the call record.
void spc0_Reply(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void spc0_UpdateStatusList();
u8 spc3_43CreateInstance();
void spc3_49KillInstance(u8 vp_Slot);
u8 spc3_41AssignCallId();
u8 spc3_44TiCheck(u8 vp_Ti);
u8 spc3_47ReturnInstance(u8 vp_CallId);
bool spc3_46CallSetupInProgress();
u8 spc3_48NumberOfInstanceCreated();
u8 spc3_55NumberOfCallConnected();
void spc3_02SwitchAudioReq(u8 vp_Slot, u8 vp_Code, u8 vp_Mode);
void spc3_35DisconnectCalls(u8 vp_Reason);
void spc1_04SendCallDisconnectReq(u8 vp_Slot, u8 vp_Cause);
void spc2_03SendAppiCallNotification(u8 vp_Slot, u8 vp_Id);
// A received CAPI message's parameters: false when it does not decode.
bool spc0_Decode(t_MsgHeader* pp_Msg, T_capi_decode_table* pp_Table);
// A one-octet parameter (vp_Default when absent), a length-prefixed one's value and length.
u8 spc0_Octet(const T_capi_decode_table* pp_Table, u8 vp_Id, u8 vp_Default = 0);
const u8* spc0_Value(const T_capi_decode_table* pp_Table, u8 vp_Id, u16* pp_Len);

// In-call services and charging (spc1serv.cpp).
t_RtkState spc2_40AppiCallHoldReq(t_RtkObject* pp_Obj);
t_RtkState spc2_41AppiCallRetrieveReq(t_RtkObject* pp_Obj);
t_RtkState spc2_42AppiCallSwapReq(t_RtkObject* pp_Obj);
t_RtkState spc2_43AppiCallMptyReq(t_RtkObject* pp_Obj);
t_RtkState spc2_44AppiCallEctReq(t_RtkObject* pp_Obj);
t_RtkState spc2_50AppiCallDtmfReq(t_RtkObject* pp_Obj);
t_RtkState spc2_51AppiCallDtmfSendReq(t_RtkObject* pp_Obj);
t_RtkState spc1_40CallHoldCnf(t_RtkObject* pp_Obj);
t_RtkState spc1_41CallRetrieveCnf(t_RtkObject* pp_Obj);
t_RtkState spc1_103DtmfSendFinishInd(t_RtkObject* pp_Obj);
t_RtkState spc1_57CallCdurSuspendInd(t_RtkObject* pp_Obj);
t_RtkState spc1_58CallCdurResumeInd(t_RtkObject* pp_Obj);
t_RtkState spc1_55SimIncreaseTimerExpiry(t_RtkObject* pp_Obj);
t_RtkState spc1_56CdurTimerExpiry(t_RtkObject* pp_Obj);
t_RtkState spc1_85SimIncreaseCnfForAcm(t_RtkObject* pp_Obj);
t_RtkState spc1_89SimIncreaseError(t_RtkObject* pp_Obj);
t_RtkState spc2_80AppiCallReadReq(t_RtkObject* pp_Obj);
t_RtkState spc2_81AppiCallSaveReq(t_RtkObject* pp_Obj);
t_RtkState spc1_83SimUpdateCnf(t_RtkObject* pp_Obj);
t_RtkState spc1_88SimUpdateError(t_RtkObject* pp_Obj);
// A facility component of CAPI_CALL_INFO_IND (information kind 32) on a call.
void spc1_17DecodeFacility(u8 vp_Slot, const u8* pp_Comp, u16 vp_Len);
// A call released during a swap completes its pending half.
void spc1_98SwapCallReleased(u8 vp_Slot);
void spc3_30DeleteCdurTimer(u8 vp_Slot);
void spc1_09SendCallListenReq();
void spc2_07SendAppiCallCostInd(u8 vp_Slot);
// A pending meter increment at once (switch-off: at the head of the SIM access queue).
void spc1_99FlushAcmIncrement(bool vp_Priority);
extern const t_OperationDescriptor a_spc_Idle[], a_spc_WaitEndOfSimUpdate[];
// The file-local data of each source back to its start value.
void spc0_ResetLocal();
void spc1_ResetServices();
