// The data call manager's own records: the transaction contexts, the applications sharing them,
// the bearer availability, and the helpers the controller and the transactions share.
#pragma once

#include "basictypes.h"
#include "dcmi.h"
#include "bsd.h"
#include "ipstack.h"
#include "rtkgener.h"
#include "spvgprsi.h"

// An application on a transaction.
inline constexpr u8 DCM_STACK_DOWN = 0, DCM_STACK_REQUESTED = 1, DCM_STACK_UP = 2, DCM_STACK_FAILED = 3;
inline constexpr u8 DCM_TS_STARTING = 0, DCM_TS_FAILED = 1, DCM_TS_STOP_REQUESTED = 2, DCM_TS_ASYNC_INDICATED = 3,
                    DCM_TS_ASYNC_ANSWERED = 4, DCM_TS_STOPPING = 5, DCM_TS_STARTED = 6;
typedef struct st_dcm_ConnectedApplications {
  t_ProcessIdentity s_ProcessIdentity;
  u32 v_PPPInstance;
  u8 v_ApplicationId;
  u8 v_StackMode;
  u8 v_StackStatus;
  u8 v_TransactionState;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_dcm_ConnectedApplications;

inline constexpr u8 DCM_CALL_CONNECTED = 0, DCM_CALL_NOT_CONNECTED = 1, DCM_NO_CALL = 255;
typedef struct st_dcm_ContextTable {
  union {
    t_dcm_CsdBearerProfile s_Csd;
    t_dcm_GprsBearerProfile s_Gprs;
  } u_BearerProfile;
  t_dcm_ConnectedApplications* p_ConnectedApplications[DCM_MAX_APPLICATIONS];
  t_spg_Qos s_QoSNeg;
  t_spg_Pco s_PcoNeg;
  t_spg_PdpAddressInfo s_PdPAddressInfoNeg;
  u8 v_BearerType;
  u8 v_CallConnectionState;
  u8 v_CallId;
  u8 v_NSapi;
} t_dcm_ContextTable;

typedef struct st_dcm_BearersInfos {
  u8 v_GsmNetworkRegistrationState;   // 1 registered
  u8 v_GprsNetworkRegistrationState;  // 2 attached
  u8 v_CsdCallInProgress;
} t_dcm_BearersInfos;

extern t_dcm_ContextTable* p_ContextTable[DCM_NB_TRANSACTIONS];  // instance n at n - 1
extern u8 v_dcm_CurrentInstance;
extern u8 v_dcm_StopAllTransactionsFlag;
extern u8 v_dcm_StopAllRequester;  // the process that asked to stop all
extern t_dcm_BearersInfos s_dcm_BearersInfos;

// The state tables of a transaction instance.
extern const t_OperationDescriptor a_dcm_Idle[], a_dcm_CallSetup[], a_dcm_IncomingCall[], a_dcm_CallConnected[],
    a_dcm_Disconnection[], a_dcm_GprsAttachment[], a_dcm_PdpActivation[], a_dcm_PdpActivated[], a_dcm_PdpDeactivation[];

// Reports (non-blocking) of what the manager meets and cannot serve.
inline constexpr u32 DCM_ERR_NO_APPLICATION = 0x6F011000, DCM_ERR_STOP_UNKNOWN = 0x6F011500,
                     DCM_ERR_BEARER_TYPE = 0x6F020200, DCM_ERR_ASYNC_LINK_UP = 0x6F031200,
                     DCM_ERR_NO_NUMBER = 0x6F031900, DCM_ERR_NO_BC = 0x6F031901, DCM_ERR_COUNTER_UNKNOWN = 0x6F032700,
                     DCM_ERR_COUNTER_NOT_CONNECTED = 0x6F032701, DCM_ERR_ACTIVATED_MODE1 = 0x6F040C00,
                     DCM_ERR_START_MODE1 = 0x6F040F00, DCM_ERR_STOP_MODE1 = 0x6F041000;

// ---- Message helpers (dcm3util.cpp) ----
const t_MsgHeader* dcm_Msg(const t_RtkObject* pp_Obj);
// The body of a data call manager or IP stack message (behind the kernel header); null when the
// message is shorter than vp_Need octets of body.
const u8* dcm_KernelBody(const t_MsgHeader* pp_Msg, u16 vp_Need);
// The body of a supervisor message (behind the 12-octet header); null when shorter than vp_Need.
const u8* dcm_AppiBody(const t_MsgHeader* pp_Msg, u16 vp_Need);
// A MAPI_DCM_* record from this instance to a process.
void dcm_SendToApp(t_ProcessIdentity sp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void dcm_SendErr(t_ProcessIdentity sp_To, t_OperationType vp_Op, u8 vp_AppId, u8 vp_Select, u8 vp_Cause);
void dcm_SendAppId(t_ProcessIdentity sp_To, t_OperationType vp_Op, u8 vp_AppId);
// A supervisor message from this instance.
void dcm_SendAppi(u8 vp_ToProcess, u8 vp_ToInstance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void dcm_SendInternal(u8 vp_ToInstance, t_OperationType vp_Op);
// Forwards the message (a copy) to a transaction instance, keeping its transmitter.
void dcm_Forward(const t_MsgHeader* pp_Msg, u8 vp_Instance);

// ---- Applications and transactions ----
t_dcm_ContextTable* dcm_Ctx();  // of the current instance, null when free
t_dcm_ContextTable* dcm3_6CreateAndSetTransactionZone(u8 vp_Instance, const t_dcm_Profile* pp_Profile);
bool dcm3_2DedicatedAppliFound(t_ProcessIdentity sp_App, u8 vp_AppId, u8* pp_Instance, u8* pp_Slot);
u8 dcm3_20NumberOfAppliConnected(const t_dcm_ContextTable* pp_Ctx);
u8 dcm3_4CSDTransactionActive();  // instance, 0 none
t_dcm_ConnectedApplications* dcm3_7CreateAndSetAppliZone(t_dcm_ContextTable* pp_Ctx, t_ProcessIdentity sp_App,
                                                         u8 vp_AppId, u8 vp_StackMode);
void dcm_RemoveAppli(t_dcm_ContextTable* pp_Ctx, u8 vp_Slot);
// The application of the current message's sender on the current transaction; slot or 255.
u8 dcm_SlotOfSender(const t_dcm_ContextTable* pp_Ctx, const t_MsgHeader* pp_Msg, u8 vp_AppId);
u8 dcm3_13AppliFoundWithPppInstance(const t_dcm_ContextTable* pp_Ctx, u32 vp_PppInstance);
// Frees the context of the current instance and tells the controller.
void dcm_EndTransaction();
void dcm3_25CsdAndGprsProfileConfiguration(t_dcm_Profile* pp_Profile);
bool dcm2_2BearerAvailability(u8 vp_BearerType);
u8 dcm2_4ReasonForBearerFailure(u8 vp_BearerType);
u8 dcm3_42RetrieveErrFromIPStack(u32 vp_PppInstance);
void dcm3_39GprsGetNbOfBytes(t_ProcessIdentity sp_App, u8 vp_AppId, u32* pp_Rx, u32* pp_Tx);
void dcm3_43AbortAttachIfNeeded();

// ---- Answers of the current transaction to an application ----
void dcm3_9SendToMapiStartTransErr(const t_dcm_ConnectedApplications* pp_App, u8 vp_Select, u8 vp_Cause);
void dcm3_11SendToMapiStopTransCnf(const t_dcm_ConnectedApplications* pp_App);
void dcm3_14SendToMapiAsyncStopTransInd(const t_dcm_ConnectedApplications* pp_App);
void dcm3_32SendToMapiStartCounterInd(const t_dcm_ConnectedApplications* pp_App);
void dcm3_33SendToMapiStopCounterInd(const t_dcm_ContextTable* pp_Ctx, const t_dcm_ConnectedApplications* pp_App);

// ---- IP stack for an application ----
// Brings the stack up: stack status 1 on success, else the cause of the failure in *pp_Cause.
bool dcm_StackUp(t_dcm_ContextTable* pp_Ctx, t_dcm_ConnectedApplications* pp_App, u8* pp_Cause);
// Takes the stack down; false when the call failed at once.
bool dcm_StackDown(t_dcm_ConnectedApplications* pp_App);

// ---- Handlers shared by the tables ----
t_RtkState dcm1_0UnexpectedEvent(t_RtkObject* pp_Obj);
t_RtkState dcm1_39ReadCounterReq(t_RtkObject* pp_Obj);
t_RtkState dcm1_41InstanceMgmt(t_RtkObject* pp_Obj);
