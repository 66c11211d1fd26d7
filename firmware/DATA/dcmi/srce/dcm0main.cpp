// The data call manager (process 49, task 14): the process, its controller (instance 0), which
// takes every request from outside and keeps the bearer availability, and the handlers every
// table shares.
#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "dcmi.h"
#include "dcmpriv.h"
#include "din3def.h"
#include "dsm.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvgcalli.h"
#include "spvgprsi.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "upv0fct.h"

namespace {
// Takes each data-call request and supervisor event at instance 0 and passes it to the transaction
// it concerns. A start is checked, matched against the open contexts or given a free one, and only
// then forwarded; stops, call events and attach answers go to the instances found in
// p_ContextTable. That table, s_dcm_BearersInfos and the stop-all flag are shared with the
// transaction handlers. dcm0_0InitProcess has to clear them before it creates the instances, then
// moves instances 1 to 7 from the controller's table to the idle one.
t_upv_RcvObject s_dcm_RcvMsg;
const t_upv_FsmTable ar_dcm_FsmTable[] = {{a_dcm_Controller}, {a_dcm_Idle}, {nullptr}};

// The controller's handlers start here, directly or through the handler they delegate to, because
// shared helpers work on v_dcm_CurrentInstance.
void Enter(const t_RtkObject* pp_Obj) {
  v_dcm_CurrentInstance = Rtk_IdentityInstance(dcm_Msg(pp_Obj)->s_Receiver);
  upv0_30StoreRcvMsg(pp_Obj, &s_dcm_RcvMsg);
}

// v_Length counts the header too, so it is compared with the whole structure. The result points
// into the received message and is no copy.
const t_dcm_MapiStartTransactionReq* StartReq(const t_MsgHeader* pp_Msg) {
  if (pp_Msg->v_Length < sizeof(t_dcm_MapiStartTransactionReq)) return nullptr;
  return reinterpret_cast<const t_dcm_MapiStartTransactionReq*>(pp_Msg);
}

// The octets of a profile's bearer part that decide whether two applications share.
u16 BearerSize(u8 vp_Type) {
  // 152 octets for a call, 404 for a PDP context. Any type but CSD counts as GPRS, which holds
  // because the start handler has refused other types.
  return vp_Type == DCM_BEARER_CSD ? sizeof(t_dcm_CsdBearerProfile) : sizeof(t_dcm_GprsBearerProfile);
}

// A transaction that the new application may share: same bearer, same stack mode, identical
// bearer profile.
u8 dcm3_5PossibleToUseSameProfile(const t_dcm_Profile& sp_Profile) {
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i) {
    // Slot i belongs to instance i + 1, which leaves 0 free to mean that no transaction fits.
    const t_dcm_ContextTable* c = p_ContextTable[i];
    if (!c || c->v_BearerType != sp_Profile.v_BearerType) continue;
    const t_dcm_ConnectedApplications* first = nullptr;
    // One application's stack mode stands for the whole transaction, since newcomers are let in
    // only with the same mode.
    for (const t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
      if (a && !first) first = a;
    if (!first || first->v_StackMode != sp_Profile.v_StackMode) continue;
    // Both union members start at the same address, so one pointer serves both bearers. The
    // compare covers raw octets, masks and padding included; the caller must therefore have put
    // the new profile through dcm3_25CsdAndGprsProfileConfiguration, as was done for the stored
    // one.
    if (std::memcmp(&c->u_BearerProfile, &sp_Profile.s_GprsBearerProfile, BearerSize(c->v_BearerType)) == 0)
      return static_cast<u8>(i + 1);
  }
  return 0;
}

// Only the requester's process number was kept, so the confirmation goes to its instance 0.
void SendStopAllCnf() {
  dcm_SendToApp(Rtk_Identity(0, v_dcm_StopAllRequester), MAPI_DCM_STOP_ALL_TRANSACTIONS_CNF, nullptr, 0);
}

// Instance 0 means that no circuit-switched transaction is active; the event is then dropped, not
// sent back to the controller.
void Forward(const t_RtkObject* pp_Obj, u8 vp_Instance) {
  if (vp_Instance) dcm_Forward(dcm_Msg(pp_Obj), vp_Instance);
}

// Checks run from the cheapest to the one that takes a slot, and each refusal leaves the state
// unchanged. The application is entered in a context before the message is forwarded, because the
// instance looks its sender up there.
t_RtkState dcm1_1CtrlStartTransReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const t_dcm_MapiStartTransactionReq* r = StartReq(m);
  // Read apart from the full length check, so that a request cut short is still refused under its
  // own application id; 0 when nothing follows the header.
  const u8 appId = m->v_Length > sizeof(t_MsgHeader) ? reinterpret_cast<const u8*>(m)[sizeof(t_MsgHeader)] : 0;
  const auto refuse = [&](u8 cause) {
    dcm_SendErr(m->s_Transmitter, MAPI_DCM_START_TRANSACTION_ERR, appId, DCM_CAUSE_SELECT, cause);
    return nullptr;
  };
  // The null test must stay first, as the other tests read through r. Bearer types 0 and 2 pass,
  // so 1 is refused here.
  if (!r || r->v_TransactionProfileNb != 1 || r->a_ProfileList[0].v_StackMode > DCM_STACK_BEARER_ONLY ||
      (r->a_ProfileList[0].v_BearerType != DCM_BEARER_CSD && r->a_ProfileList[0].v_BearerType != DCM_BEARER_GPRS))
    return refuse(DCM_CAUSE_BAD_PARAMETERS);
  const t_dcm_Profile& in = r->a_ProfileList[0];
  // A call needs both the number and the bearer capabilities. A mask of 0x0D (number, user,
  // password) gives 0x01 after the AND, not 0x03, and is refused.
  if (in.v_BearerType == DCM_BEARER_CSD &&
      (in.s_CsdBearerProfile.v_CsdBearerProfileMask & (DCM_CSD_MASK_NUMBER | DCM_CSD_MASK_BC)) !=
          (DCM_CSD_MASK_NUMBER | DCM_CSD_MASK_BC))
    return refuse(DCM_CAUSE_BAD_PARAMETERS);
  // No new transaction may open while a stop of all is pending, or the wait for the last call to
  // end could go on.
  if (v_dcm_StopAllTransactionsFlag) return refuse(DCM_CAUSE_NO_RESOURCE);
  // A process may use an application id for one transaction at a time, since later requests are
  // matched by sender and id alone.
  if (dcm3_2DedicatedAppliFound(m->s_Transmitter, r->v_ApplicationId, nullptr, nullptr))
    return refuse(DCM_CAUSE_BAD_PARAMETERS);
  // The settings are completed on a copy. The message goes on as received, and the instance works
  // from the profile stored in the context.
  t_dcm_Profile profile = in;
  dcm3_25CsdAndGprsProfileConfiguration(&profile);
  u8 inst = dcm3_5PossibleToUseSameProfile(profile);
  if (inst) {
    if (!dcm3_7CreateAndSetAppliZone(p_ContextTable[inst - 1], m->s_Transmitter, r->v_ApplicationId,
                                     profile.v_StackMode))
      return refuse(DCM_CAUSE_NO_RESOURCE);
  } else {
    // Asked only for a new transaction; one that is shared already has its bearer or is getting
    // it.
    if (!dcm2_2BearerAvailability(profile.v_BearerType))
      return refuse(dcm2_4ReasonForBearerFailure(profile.v_BearerType));
    // The lowest free slot is taken. With all seven in use inst stays 0 and the start is refused.
    for (u8 i = 0; i < DCM_NB_TRANSACTIONS && !inst; ++i)
      if (!p_ContextTable[i]) inst = static_cast<u8>(i + 1);
    if (!inst) return refuse(DCM_CAUSE_NO_RESOURCE);
    t_dcm_ContextTable* c = dcm3_6CreateAndSetTransactionZone(inst, &profile);
    dcm3_7CreateAndSetAppliZone(c, m->s_Transmitter, r->v_ApplicationId, profile.v_StackMode);
  }
  dcm_Forward(m, inst);
  return nullptr;
}

// A missing body and an unknown application get the same error, with id 0 when there is no body to
// read it from.
t_RtkState dcm1_2CtrlStopTransReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const u8* b = dcm_KernelBody(m, 1);
  const u8 appId = b ? b[0] : 0;
  u8 inst = 0;
  if (!b || !dcm3_2DedicatedAppliFound(m->s_Transmitter, appId, &inst, nullptr))
    dcm_SendErr(m->s_Transmitter, MAPI_DCM_STOP_TRANSACTION_ERR, appId, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
  else
    dcm_Forward(m, inst);
  return nullptr;
}

t_RtkState dcm1_35CtrlStopAllTransReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // Kept before the test below, because SendStopAllCnf reads it on both paths.
  v_dcm_StopAllRequester = Rtk_IdentityProcess(dcm_Msg(pp_Obj)->s_Transmitter);
  // Only circuit-switched activity counts: with none, the confirmation leaves at once and nothing
  // is forwarded.
  if (!dcm3_4CSDTransactionActive()) {
    SendStopAllCnf();
    return nullptr;
  }
  // From here starts are refused and dcm1_34CtrlEndCommunicationInd watches for the last call to
  // end, which is when the confirmation is sent.
  v_dcm_StopAllTransactionsFlag = 1;
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i)
    if (p_ContextTable[i]) dcm_Forward(dcm_Msg(pp_Obj), static_cast<u8>(i + 1));
  return nullptr;
}

t_RtkState dcm1_34CtrlEndCommunicationInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // Other ends also arrive here, so both conditions are needed. Clearing the flag makes the
  // confirmation go out once and lets starts in again.
  if (v_dcm_StopAllTransactionsFlag && !dcm3_4CSDTransactionActive()) {
    v_dcm_StopAllTransactionsFlag = 0;
    SendStopAllCnf();
  }
  return nullptr;
}

// The bearer report hook: the availability is kept, no report is sent.
void dcm2_1SetAndSendModifiedBearers() {}

t_RtkState dcm1_3CtrlMoSetupInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  Forward(pp_Obj, dcm3_4CSDTransactionActive());
  return nullptr;
}
t_RtkState dcm1_5CtrlComStartInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // Cleared by the end indication below, and also by the transaction side when it drops a call.
  s_dcm_BearersInfos.v_CsdCallInProgress = 1;
  dcm2_1SetAndSendModifiedBearers();
  return nullptr;
}
t_RtkState dcm1_6CtrlComEndInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  s_dcm_BearersInfos.v_CsdCallInProgress = 0;
  dcm2_1SetAndSendModifiedBearers();
  return nullptr;
}
t_RtkState dcm1_7CtrlRegistrationInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // The indication carries the registration record: its state, not its first octet (the MCC).
  constexpr u16 k_State = offsetof(t_spn_AppiRegistrationCnf, v_RegState);
  const u8* b = dcm_AppiBody(dcm_Msg(pp_Obj), k_State + 1);
  // Only state 2 sets the flag. Other states leave it as it was, and the no-registration
  // indication clears it.
  if (b && b[k_State] == 2) s_dcm_BearersInfos.v_GsmNetworkRegistrationState = 1;
  dcm2_1SetAndSendModifiedBearers();
  return nullptr;
}
t_RtkState dcm1_8CtrlNoRegistrationInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  s_dcm_BearersInfos.v_GsmNetworkRegistrationState = 0;
  dcm2_1SetAndSendModifiedBearers();
  return nullptr;
}
// The first body octet becomes the GPRS state, later compared with DCM_GPRS_AVAILABLE (2). A
// message without a body keeps the old value.
void dcm2_3GprsBearerUpdate(const t_MsgHeader* pp_Msg) {
  if (const u8* b = dcm_AppiBody(pp_Msg, 1)) s_dcm_BearersInfos.v_GprsNetworkRegistrationState = b[0];
  dcm2_1SetAndSendModifiedBearers();
}
t_RtkState dcm4_1CtrlGprsSwitchClassInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  dcm2_3GprsBearerUpdate(dcm_Msg(pp_Obj));
  return nullptr;
}
t_RtkState dcm4_2CtrlGprsAvailabilityInd(t_RtkObject* pp_Obj) { return dcm4_1CtrlGprsSwitchClassInd(pp_Obj); }

// An attach a transaction asked for, sent on to the network supervisor from the controller.
t_RtkState dcm4_3CtrlGprsSwitchClassReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const u8* b = dcm_AppiBody(m, 2);
  // The two octets go on unchanged. The supervisor's answer returns to the controller, which
  // spreads it to the GPRS transactions.
  if (b) dcm_SendAppi(PROCESS_SPN, 0, APPI_NET_GPRS_SWITCH_CLASS_REQ, b, 2);
  return nullptr;
}

t_RtkState dcm4_4CtrlGprsSwitchClassCnf(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // Updated before the answer is passed on. Of the transactions that receive it, only one in the
  // attachment state acts; the tables of the other GPRS states and of idle take it without action.
  dcm2_3GprsBearerUpdate(dcm_Msg(pp_Obj));
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i)
    if (p_ContextTable[i] && p_ContextTable[i]->v_BearerType == DCM_BEARER_GPRS)
      dcm_Forward(dcm_Msg(pp_Obj), static_cast<u8>(i + 1));
  return nullptr;
}

// The network supervisor's refusal of an attach: to every GPRS transaction (the one waiting
// for it ends its applications' starts; the others take no notice).
t_RtkState dcm4_5CtrlGprsSwitchClassErr(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i)
    if (p_ContextTable[i] && p_ContextTable[i]->v_BearerType == DCM_BEARER_GPRS)
      dcm_Forward(dcm_Msg(pp_Obj), static_cast<u8>(i + 1));
  return nullptr;
}

t_RtkState dcm1_4CtrlDsmConnectInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  Forward(pp_Obj, dcm3_4CSDTransactionActive());
  return nullptr;
}
t_RtkState dcm1_33CtrlDsmDisconnectInd(t_RtkObject* pp_Obj) { return dcm1_4CtrlDsmConnectInd(pp_Obj); }

// A transaction instance's answer or request that reached the controller: an application
// naming no transaction is told so.
t_RtkState dcm1_42CtrlAsyncStopTransRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const u8* b = dcm_KernelBody(m, 1);
  u8 inst = 0;
  if (b && dcm3_2DedicatedAppliFound(m->s_Transmitter, b[0], &inst, nullptr))
    dcm_Forward(m, inst);
  else
    dcm_SendErr(m->s_Transmitter, MAPI_DCM_STOP_TRANSACTION_ERR, b ? b[0] : 0, DCM_CAUSE_SELECT,
                DCM_CAUSE_BAD_PARAMETERS);
  return nullptr;
}
}  // namespace

// The default row of every table in both files. It reports the message and returns null, so the
// instance keeps its state.
t_RtkState dcm1_0UnexpectedEvent(t_RtkObject* pp_Obj) {
  upv0_70UnexpectedEvent(111, PROCESS_DCM, ar_dcm_FsmTable, pp_Obj);
  return nullptr;
}

// The instances begin in the controller's table; this answer to the initial message moves 1 to 7
// to idle, while instance 0 would stay.
t_RtkState dcm1_41InstanceMgmt(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  return v_dcm_CurrentInstance == 0 ? nullptr : a_dcm_Idle;
}

// Counters of the sender's context, answered to the sender.
t_RtkState dcm1_39ReadCounterReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const u8* b = dcm_KernelBody(m, 1);
  t_dcm_MapiCounterTransactionInfo r{};
  r.v_ApplicationId = b ? b[0] : 0;
  // Without a body the counters stay 0 and the answer is still sent. The received count comes
  // before the sent one in this call, the reverse of the structure.
  if (b) dcm3_39GprsGetNbOfBytes(m->s_Transmitter, b[0], &r.v_RxNbBytes, &r.v_TxNbBytes);
  // The body starts at the first counter; the header part of r is left out of the length.
  dcm_SendToApp(m->s_Transmitter, MAPI_DCM_READ_COUNTER_CNF, &r.v_TxNbBytes, sizeof r - sizeof r.s_Header);
  return nullptr;
}

// A null next state keeps the current one. Only the first row takes it from its handler, so the
// controller itself never leaves this table.
extern const t_OperationDescriptor a_dcm_Controller[] = {
    RTK_ROW(DCM_INIT_INSTANCE_REQ, dcm1_41InstanceMgmt, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(DCM_END_COMMUNICATION_IND, dcm1_34CtrlEndCommunicationInd, nullptr),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm1_1CtrlStartTransReq, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm1_2CtrlStopTransReq, nullptr),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, dcm1_42CtrlAsyncStopTransRsp, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_IND, dcm1_3CtrlMoSetupInd, nullptr),
    RTK_ROW(APPI_CALL_COM_START_IND, dcm1_5CtrlComStartInd, nullptr),
    RTK_ROW(APPI_CALL_COM_END_IND, dcm1_6CtrlComEndInd, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm1_35CtrlStopAllTransReq, nullptr),
    RTK_ROW(APPI_NET_REGISTRATION_IND, dcm1_7CtrlRegistrationInd, nullptr),
    RTK_ROW(APPI_NET_NO_REGISTRATION_IND, dcm1_8CtrlNoRegistrationInd, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_IND, dcm4_1CtrlGprsSwitchClassInd, nullptr),
    RTK_ROW(APPI_NET_GPRS_AVAILABILITY_IND, dcm4_2CtrlGprsAvailabilityInd, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_REQ, dcm4_3CtrlGprsSwitchClassReq, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, dcm4_4CtrlGprsSwitchClassCnf, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, dcm4_5CtrlGprsSwitchClassErr, nullptr),
    RTK_ROW(DSM_CONNECT_IND, dcm1_4CtrlDsmConnectInd, nullptr),
    RTK_ROW(DSM_DISCONNECT_IND, dcm1_33CtrlDsmDisconnectInd, nullptr),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};

// Meant for start-up: context pointers are cleared without releasing what they point to.
void dcm3_24InitVariables() {
  for (auto& c : p_ContextTable) c = nullptr;
  s_dcm_BearersInfos = {};
  v_dcm_StopAllTransactionsFlag = 0;
  v_dcm_CurrentInstance = 0;
}

void dcm0_0InitProcess() {
  dcm3_24InitVariables();
  spm9_SetGprsAvailable(dcm2_6GprsAvailableForSms);
  for (u8 i = 0; i < DCM_NB_INSTANCES; ++i) {
    u8 id = 0;
    Rtk05_3CreateProcessInstance(PROCESS_DCM, &id);
  }
  // Sent once all instances exist. Instance 0 is left out because it is already in its own table.
  for (u8 i = 1; i < DCM_NB_INSTANCES; ++i) dcm_SendInternal(i, DCM_INIT_INSTANCE_REQ);
}
