// The transaction instances (1 to 7) of the data call manager: a circuit-switched data call
// through the call supervisor or a PDP context through the network and GPRS supervisors, the
// IP stack brought up and down for each application, and every application answered once.
#include <cstring>

#include "basictypes.h"
#include "dcmi.h"
#include "dcmpriv.h"
#include "din3def.h"
#include "dsm.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvgcalli.h"
#include "spvgprsi.h"
#include "spvneti.h"
#include "upv0fct.h"

namespace {
// Runs one data transaction per instance as a state machine whose handlers return the next state,
// or null to stay. A start leads from idle to a call set-up, or to an attach if needed and a PDP
// activation; once the bearer stands, each application gets its IP stack or, in bearer-only mode,
// its confirmation. Ending runs the other way: stack down, bearer released, last application
// answered, context freed. The context made by the controller holds all the state, and it must not
// be touched after dcm_EndTransaction.
constexpr u8 NONE = 255;
constexpr u8 DCM_DISCONNECT_CAUSE = 16;  // normal call clearing (3GPP TS 24.008 10.5.4.11)

// The instance number must be set first, since dcm_Ctx finds the context through it. The result
// may be null when a message arrives after the transaction has ended.
t_dcm_ContextTable* Enter(const t_RtkObject* pp_Obj) {
  v_dcm_CurrentInstance = Rtk_IdentityInstance(dcm_Msg(pp_Obj)->s_Receiver);
  return dcm_Ctx();
}

bool IsCsd(const t_dcm_ContextTable* c) { return c->v_BearerType == DCM_BEARER_CSD; }

u8 AppIdOf(const t_MsgHeader* pp_Msg) {
  const u8* b = dcm_KernelBody(pp_Msg, 1);
  return b ? b[0] : 0;
}

// The application that sent the message, or 255; an unknown one is answered (25, 2) with vp_ErrOp.
u8 SenderSlot(t_dcm_ContextTable* c, const t_MsgHeader* m, t_OperationType vp_ErrOp) {
  const u8 s = dcm_SlotOfSender(c, m, AppIdOf(m));
  // With vp_ErrOp 0 the search is silent, for callers that send their own answer and must not send
  // two.
  if (s == NONE && vp_ErrOp)
    dcm_SendErr(m->s_Transmitter, vp_ErrOp, AppIdOf(m), DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
  return s;
}

// Only records the failure. The error message goes out later, when AnswerEnd or a handler that
// ends the transaction reads the stored cause.
void Fail(t_dcm_ConnectedApplications* a, u8 vp_Select, u8 vp_Cause) {
  a->v_TransactionState = DCM_TS_FAILED;
  a->v_CauseSelect = vp_Select;
  a->v_Cause = vp_Cause;
}

// A stack that is requested or up does not count: its notification is still to come, and the
// bearer has to wait for it.
bool StackIsDown(const t_dcm_ConnectedApplications* a) {
  return a->v_StackStatus == DCM_STACK_DOWN || a->v_StackStatus == DCM_STACK_FAILED;
}

// The states in which an application no longer needs the bearer. DCM_TS_ASYNC_INDICATED is left
// out, because that application still owes its answer.
bool IsWaitingEnd(u8 vp_State) {
  return vp_State == DCM_TS_FAILED || vp_State == DCM_TS_STOP_REQUESTED || vp_State == DCM_TS_ASYNC_ANSWERED ||
         vp_State == DCM_TS_STOPPING;
}

// The one application left, or null.
t_dcm_ConnectedApplications* Alone(t_dcm_ContextTable* c) {
  if (dcm3_20NumberOfAppliConnected(c) != 1) return nullptr;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) return a;
  return nullptr;
}

// The final answer of an application that leaves: its start error or its stop confirmation.
void AnswerEnd(t_dcm_ConnectedApplications* a) {
  // An application in DCM_TS_ASYNC_ANSWERED gets nothing here: it was told of the end by the
  // asynchronous indication.
  if (a->v_TransactionState == DCM_TS_FAILED)
    dcm3_9SendToMapiStartTransErr(a, a->v_CauseSelect, a->v_Cause);
  else if (a->v_TransactionState == DCM_TS_STOP_REQUESTED || a->v_TransactionState == DCM_TS_STOPPING)
    dcm3_11SendToMapiStopTransCnf(a);
}

// The bearer goes: the call is released or the PDP context deactivated.
t_RtkState ReleaseBearer(t_dcm_ContextTable* c) {
  // Only asks for the release. The state returned is the one that waits for the supervisor's
  // answer, so callers must return it or set the same one.
  if (IsCsd(c)) {
    // Call identifier, cause, then a number field left at zero: 2 + 44 = 46 octets.
    u8 b[2 + sizeof(t_upv_PhoneNumber)] = {};
    b[0] = c->v_CallId;
    b[1] = DCM_DISCONNECT_CAUSE;
    dcm_SendAppi(PROCESS_SPC, 0, APPI_CALL_DISCONNECT_REQ, b, sizeof b);
    return a_dcm_Disconnection;
  }
  const u8 b[4] = {c->v_NSapi, 0, 0, 0};
  dcm_SendAppi(PROCESS_SPG, 0, APPI_GCALL_PDP_DEACTIVATE_REQ, b, sizeof b);
  return a_dcm_PdpDeactivation;
}

// Disconnect check: the last application no longer needs the bearer.
t_RtkState CheckDisconnect(t_dcm_ContextTable* c) {
  t_dcm_ConnectedApplications* a = Alone(c);
  // All conditions are needed: one application left, its stack down, the bearer connected and
  // nothing more wanted. With two applications the bearer stays up whatever state one of them is
  // in.
  if (a && StackIsDown(a) && c->v_CallConnectionState == DCM_CALL_CONNECTED && IsWaitingEnd(a->v_TransactionState))
    return ReleaseBearer(c);
  return nullptr;
}

// End check: the transaction is over once its applications are answered.
t_RtkState CheckEnd(t_dcm_ContextTable* c) {
  if (!c) return a_dcm_Idle;
  // Applications removed earlier were dealt with at that point, so only the context is left to
  // free.
  if (dcm3_20NumberOfAppliConnected(c) == 0) {
    dcm_EndTransaction();
    return a_dcm_Idle;
  }
  t_dcm_ConnectedApplications* a = Alone(c);
  // The counterpart of CheckDisconnect for a bearer that is not connected: nothing has to be
  // released, so the last application gets its answer now.
  if (a && StackIsDown(a) && c->v_CallConnectionState != DCM_CALL_CONNECTED && IsWaitingEnd(a->v_TransactionState)) {
    AnswerEnd(a);
    dcm_EndTransaction();
    return a_dcm_Idle;
  }
  return nullptr;
}

// For a last application the two checks exclude each other through the connection state: a
// connected bearer is released first, and the end follows when the release is answered. Null means
// that the transaction goes on. The context may be freed on return.
t_RtkState Checks(t_dcm_ContextTable* c) {
  if (t_RtkState s = CheckDisconnect(c)) return s;
  return CheckEnd(c);
}

// The caller's own application must still be in the context. With none left the subtraction would
// wrap to 255 and read as others present.
u8 Others(const t_dcm_ContextTable* c) { return static_cast<u8>(dcm3_20NumberOfAppliConnected(c) - 1); }

// Every application ends with the given answer; the context is freed.
t_RtkState EndAll(t_dcm_ContextTable* c, u8 vp_Select, u8 vp_Cause, bool afCounters) {
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications) {
    if (!a) continue;
    if (afCounters) dcm3_33SendToMapiStopCounterInd(c, a);
    // A stop that was asked for is confirmed whatever ended the bearer. An application that has
    // answered an asynchronous stop gets nothing, and the rest get a start error with the given
    // cause.
    if (a->v_TransactionState == DCM_TS_STOP_REQUESTED || a->v_TransactionState == DCM_TS_STOPPING)
      dcm3_11SendToMapiStopTransCnf(a);
    else if (a->v_TransactionState != DCM_TS_ASYNC_ANSWERED)
      dcm3_9SendToMapiStartTransErr(a, vp_Select, vp_Cause);
  }
  // Comes last, since the answers above read the applications from the context.
  dcm_EndTransaction();
  return a_dcm_Idle;
}

// A stack-mode-0 application's stack is taken down; a failure at once answers and removes it
// when others remain, else its stack counts as down.
void TakeDown(t_dcm_ContextTable* c, u8 s) {
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  // True means that the take-down is under way and dcm1_25TcpIpNotificationInd will finish the
  // work. The rest is for a stack that will send no such notification.
  if (dcm_StackDown(a)) return;
  if (Others(c)) {
    // A failed start is answered with its stored cause. Other callers arrive here with a stop,
    // which gets its counters and then its confirmation.
    if (a->v_TransactionState == DCM_TS_FAILED) {
      dcm3_9SendToMapiStartTransErr(a, a->v_CauseSelect, a->v_Cause);
    } else {
      dcm3_33SendToMapiStopCounterInd(c, a);
      dcm3_11SendToMapiStopTransCnf(a);
    }
    dcm_RemoveAppli(c, s);
  } else {
    // The last application stays in the context, so that the caller's checks can release the
    // bearer and answer it afterwards.
    a->v_StackStatus = DCM_STACK_DOWN;
  }
}

void ConfirmStart(t_dcm_ContextTable* c, t_dcm_ConnectedApplications* a) {
  t_dcm_MapiStartTransactionCnf r{};
  r.v_ApplicationId = a->v_ApplicationId;
  // The controller accepts requests with exactly one profile, so the index is 0.
  r.v_ProfileIndex = 0;
  r.v_StackMode = a->v_StackMode;
  // A bearer-only application runs the protocol itself and needs the address, options and quality
  // the network granted. The others get only the PPP instance, with the rest of the union zero.
  if (a->v_StackMode == DCM_STACK_BEARER_ONLY) {
    t_dcm_PdpInfo& p = r.u_TransactionInfo.s_PdpInfo;
    p.s_PdPAddressInfo = c->s_PdPAddressInfoNeg;
    p.s_Pco = c->s_PcoNeg;
    p.s_Qos = c->s_QoSNeg;
    p.v_NSapi = c->v_NSapi;
  } else {
    r.u_TransactionInfo.v_PppInstance = a->v_PPPInstance;
  }
  a->v_TransactionState = DCM_TS_STARTED;
  // The body begins at the application id, so the header's size is taken off the length.
  dcm_SendToApp(a->s_ProcessIdentity, MAPI_DCM_START_TRANSACTION_CNF, &r.v_ApplicationId, sizeof r - sizeof r.s_Header);
}

// The stack for a starting application on a connected bearer; a failure answers it (and
// removes it) when others remain, else marks it failed.
void StartStack(t_dcm_ContextTable* c, u8 s) {
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  u8 cause = 0;
  // Success means only that the stack was asked for; the start is confirmed when the link-up
  // notification arrives.
  if (dcm_StackUp(c, a, &cause)) return;
  if (Others(c)) {
    dcm3_9SendToMapiStartTransErr(a, DCM_CAUSE_SELECT_IP, cause);
    dcm_RemoveAppli(c, s);
  } else {
    // With nobody else on the bearer the application is kept as failed. The caller then releases
    // the bearer, and the error is sent at its end.
    Fail(a, DCM_CAUSE_SELECT_IP, cause);
  }
}

// Used after a PDP activation, where bearer-only applications are already started by the time of
// the test.
bool AnyStartingOrStarted(const t_dcm_ContextTable* c) {
  for (const t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a && (a->v_TransactionState == DCM_TS_STARTING || a->v_TransactionState == DCM_TS_STARTED)) return true;
  return false;
}

// Enough for a call, where no application can be started before its link-up notification.
bool AnyStarting(const t_dcm_ContextTable* c) {
  for (const t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a && a->v_TransactionState == DCM_TS_STARTING) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Idle.

// The circuit-switched set-up request; the low-layer compatibility for the bearer-capability
// list the modem profile uses.
void dcm3_37BuildSetupReq(const t_dcm_CsdBearerProfile& p) {
  t_spc_AppiMoSetupReq r{};
  r.v_RepeatCallAttemptNumber = 0;
  r.v_RestrictionCmd = 3;
  r.v_CallType = 0;
  r.v_ClirSelect = 0;
  r.s_CalledNumber = p.s_CalledNumber;
  r.s_BcList = p.s_BcList;
  const auto* bc = reinterpret_cast<const u8*>(&p.s_BcList);
  // All three octets of the capability list must match. Otherwise the compatibility length stays 0
  // from the initialisation above.
  if (bc[5] == 0xA1 && bc[7] == 0x89 && bc[11] == 0xA0) {
    static constexpr u8 llc[6] = {0x88, 0x90, 0x21, 0x48, 0x40, 0xBB};
    r.s_LlcList.v_Llc1Length = sizeof llc;
    std::memcpy(r.s_LlcList.a_Llc1Contents, llc, sizeof llc);
  }
  r.v_CugIndex = 0xFFFF;
  r.v_CugSuppressIndication = 0;
  r.v_ALSLineId = 255;
  dcm_SendAppi(PROCESS_SPC, 0, APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
}

// The PDP context request: the profile, its PCO (built from the login, or the ready one) and
// where SNDCP hands the context's N-PDUs.
t_RtkState dcm3_36BuildPdpActivationReq(t_dcm_ContextTable* c) {
  const t_dcm_GprsBearerProfile& p = c->u_BearerProfile.s_Gprs;
  t_spg_PdpActivateReq r{};
  t_spg_GprsBearerProfile& g = r.s_GprsBearerProfile;
  g.s_Qos = p.s_QoS;
  g.s_QosMin = p.s_QoSMin;
  g.s_PdpAddressInfo = p.s_PdPAddressInfo;
  g.s_PdpType = p.s_PdPType;
  g.s_Apn = p.s_Apn;
  g.v_HComp = p.v_HComp;
  g.v_DComp = p.v_DComp;
  // Type 0 means that the options have to be encoded from the login; any other value means that
  // the profile carries them ready made.
  if (p.v_IdOrPcoType == 0) {
    t_PCORequest q{};
    q.optionFlags = 0x16;
    const t_dcm_LoginPassword& l = p.u_IdOrPco.s_LoginPassword;
    // Bounded because the fields may lack a terminator: a four-letter name gives 4, a field filled
    // to its 33 octets gives 31. The terminator is not copied, as the length goes with the text.
    q.username_len = static_cast<u8>(strnlen(l.a_UserName, 31));
    q.password_len = static_cast<u8>(strnlen(l.a_Password, 31));
    std::memcpy(q.username, l.a_UserName, q.username_len);
    std::memcpy(q.password, l.a_Password, q.password_len);
    const u32 e = _bsd_encode_pco(&q, &g.s_Pco);
    // Clears the local copy of the login before either way out.
    std::memset(&q, 0, sizeof q);
    // Nothing has been asked of the network yet, so all applications can be answered and the
    // instance goes straight back to idle, without counters.
    if (e == 0xFFFFFFFF) return EndAll(c, DCM_CAUSE_SELECT_IP, DCM_CAUSE_PCO, false);
  } else {
    g.s_Pco = p.u_IdOrPco.s_Pco;
    // The length comes from the application's profile and is held to the field's maximum before
    // the message is passed on.
    if (g.s_Pco.v_Length > SM_MAX_PCO) g.s_Pco.v_Length = SM_MAX_PCO;
  }
  bool bearerOnly = false;
  // The mode decides which process receives the packets. Applications that share a context have
  // the same mode, so one bearer-only application speaks for all.
  for (const t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a && a->v_StackMode == DCM_STACK_BEARER_ONLY) bearerOnly = true;
  r.v_Process = bearerOnly ? PROCESS_PPPS : PROCESS_PPP;
  r.v_Instance = 0;
  dcm_SendAppi(PROCESS_SPG, 0, APPI_GCALL_PDP_ACTIVATE_REQ, &r.s_GprsBearerProfile, sizeof r - sizeof r.s_Header);
  // The request also held the encoded login, so it is cleared once sent.
  std::memset(&r, 0, sizeof r);
  return a_dcm_PdpActivation;
}

t_RtkState dcm1_9IdleStartTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  // SenderSlot has already answered an unknown sender, so only a missing context is answered
  // below.
  if (!c || SenderSlot(c, m, MAPI_DCM_START_TRANSACTION_ERR) == NONE) {
    if (!c)
      dcm_SendErr(m->s_Transmitter, MAPI_DCM_START_TRANSACTION_ERR, AppIdOf(m), DCM_CAUSE_SELECT,
                  DCM_CAUSE_BAD_PARAMETERS);
    return a_dcm_Idle;
  }
  if (IsCsd(c)) {
    dcm3_37BuildSetupReq(c->u_BearerProfile.s_Csd);
    return a_dcm_CallSetup;
  }
  // Without packet service the attach comes first. The request goes through the controller, whose
  // answer reaches this instance in the attachment state; the profile waits in the context until
  // then.
  if (s_dcm_BearersInfos.v_GprsNetworkRegistrationState != DCM_GPRS_AVAILABLE) {
    const u8 b[2] = {2, 1};
    dcm_SendAppi(PROCESS_DCM, 0, APPI_NET_GPRS_SWITCH_CLASS_REQ, b, sizeof b);
    return a_dcm_GprsAttachment;
  }
  return dcm3_36BuildPdpActivationReq(c);
}

// No transaction runs in idle, so a stop has nothing to end and is always answered with an error.
t_RtkState dcm1_10IdleStopTransReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  dcm_SendErr(m->s_Transmitter, MAPI_DCM_STOP_TRANSACTION_ERR, AppIdOf(m), DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
  return nullptr;
}

// An asynchronous answer naming no application of the transaction.
t_RtkState dcm1_43UnknownAsyncRsp(t_RtkObject* pp_Obj) { return dcm1_10IdleStopTransReq(pp_Obj); }

// ---------------------------------------------------------------------------------------------
// Shared by the connected states of both bearers.

// IPSTACK_NOTIFICATION_IND: the link of one application came up, went down or failed.
t_RtkState dcm1_25TcpIpNotificationInd(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8* b = dcm_KernelBody(dcm_Msg(pp_Obj), sizeof(t_tcpip_SockNotificationInd));
  // Without a context the instance belongs in idle. With one, a message that is too short is
  // ignored.
  if (!c || !b) return c ? nullptr : a_dcm_Idle;
  t_tcpip_SockNotificationInd n;
  // Copied out because the message body need not be aligned for the structure.
  std::memcpy(&n, b, sizeof n);
  // The stack knows only its PPP instance; one that belongs to no application here is a late
  // notice and is ignored.
  const u8 s = dcm3_13AppliFoundWithPppInstance(c, n.v_AppInstance);
  if (s == NONE) return nullptr;
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  if (n.v_Event == IPSTACK_EV_LINK_UP) {
    a->v_StackStatus = DCM_STACK_UP;
    // An application that asked to stop in the meantime is not confirmed; only its stack status
    // changes.
    if (a->v_TransactionState == DCM_TS_STARTING) ConfirmStart(c, a);
    return nullptr;
  }
  if (n.v_Event != IPSTACK_EV_LINK_DOWN && n.v_Event != IPSTACK_EV_LINK_FAILURE) return nullptr;
  // Fetched while the entry still exists, since the branches below may remove it.
  const u8 cause = dcm3_42RetrieveErrFromIPStack(a->v_PPPInstance);
  a->v_StackStatus = n.v_Event == IPSTACK_EV_LINK_DOWN ? DCM_STACK_DOWN : DCM_STACK_FAILED;
  // Counted before any removal, because removing this application would change the result.
  const bool others = Others(c) != 0;
  switch (a->v_TransactionState) {
    case DCM_TS_STARTING:
      // If this is the only application it stays marked as failed: Checks releases the bearer, and
      // the error follows at the end. With others present it is answered and removed now.
      Fail(a, DCM_CAUSE_SELECT_IP, cause);
      if (others) {
        dcm3_9SendToMapiStartTransErr(a, DCM_CAUSE_SELECT_IP, cause);
        dcm_RemoveAppli(c, s);
      }
      break;
    case DCM_TS_ASYNC_ANSWERED:
      if (others) dcm_RemoveAppli(c, s);
      break;
    // The stack taken down for a stop is now gone. With others on the bearer the stop ends here; a
    // lone application waits until the bearer is released.
    case DCM_TS_STOP_REQUESTED:
    case DCM_TS_STOPPING:
      if (others) {
        dcm3_33SendToMapiStopCounterInd(c, a);
        dcm3_11SendToMapiStopTransCnf(a);
        dcm_RemoveAppli(c, s);
      }
      break;
    case DCM_TS_STARTED:
      // The link was lost under a running application. It is told, and its entry stays until it
      // answers, so the bearer is not released yet.
      a->v_TransactionState = DCM_TS_ASYNC_INDICATED;
      a->v_CauseSelect = DCM_CAUSE_SELECT_IP;
      a->v_Cause = cause;
      dcm3_14SendToMapiAsyncStopTransInd(a);
      break;
    default:
      break;
  }
  // Runs after each link loss or failure, even when the entry was removed, because the transaction
  // may now be ready to release its bearer.
  return Checks(c);
}

// An application's answer to an asynchronous stop while the bearer stands.
t_RtkState AsyncAnswer(t_dcm_ContextTable* c, u8 s) {
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  // Set first: Checks and a later link notification both go by this state.
  a->v_TransactionState = DCM_TS_ASYNC_ANSWERED;
  // An answer is expected only after the link has gone. If it is still up, that is reported and
  // the stack is taken down; the notification then completes the removal.
  if (a->v_StackStatus == DCM_STACK_UP) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_ASYNC_LINK_UP);
    if (!dcm_StackDown(a)) {
      if (Others(c))
        dcm_RemoveAppli(c, s);
      else
        a->v_StackStatus = DCM_STACK_DOWN;
    }
  } else if (Others(c)) {
    dcm_RemoveAppli(c, s);
  }
  // A lone application with its stack down is still in the context here, which is what lets
  // CheckDisconnect release the bearer on its behalf.
  return Checks(c);
}

t_RtkState dcm1_22ConnectedAsyncStopTransRsp(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  return s == NONE ? nullptr : AsyncAnswer(c, s);
}

// A stop while the bearer stands.
t_RtkState ConnectedStop(t_RtkObject* pp_Obj, u32 vp_Mode1Error) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  const u8 s = SenderSlot(c, m, MAPI_DCM_STOP_TRANSACTION_ERR);
  if (s == NONE) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_STOP_UNKNOWN);
    return nullptr;
  }
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  // Mode 1 is reported and then handled like bearer-only, as neither has a stack to take down.
  if (a->v_StackMode == DCM_STACK_OTHER) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Mode1Error);
  // The stop crossed the manager's own stop indication. It counts as the answer to it, so no
  // separate stop confirmation is sent.
  if (a->v_TransactionState == DCM_TS_ASYNC_INDICATED) return AsyncAnswer(c, s);
  // With no stack to wait for, the stop ends at once if others keep the bearer. Otherwise it is
  // left to Checks and the release that follows.
  if (a->v_StackMode != DCM_STACK_IP) {
    if (Others(c)) {
      dcm3_33SendToMapiStopCounterInd(c, a);
      dcm3_11SendToMapiStopTransCnf(a);
      dcm_RemoveAppli(c, s);
    } else {
      a->v_TransactionState = DCM_TS_STOPPING;
    }
    return Checks(c);
  }
  const bool requested = a->v_StackStatus == DCM_STACK_REQUESTED || a->v_StackStatus == DCM_STACK_UP;
  // Both states end in a stop confirmation; they differ in whether the application had been
  // confirmed as started.
  a->v_TransactionState = a->v_TransactionState == DCM_TS_STARTED ? DCM_TS_STOPPING : DCM_TS_STOP_REQUESTED;
  if (requested) {
    // The entry may be removed in this call, so the application pointer is not used after it.
    TakeDown(c, s);
  } else if (Others(c)) {
    dcm3_11SendToMapiStopTransCnf(a);
    dcm_RemoveAppli(c, s);
  }
  return Checks(c);
}

t_RtkState dcm1_21ConnectedStopTransReq(t_RtkObject* pp_Obj) { return ConnectedStop(pp_Obj, DCM_ERR_STOP_MODE1); }

// Every application of a bearer that goes away: starting ones fail and lose their stack, started
// ones are told.
void BearerGone(t_dcm_ContextTable* c, u8 vp_Select, u8 vp_Cause, bool afCounters) {
  // Goes by slot number, since TakeDown can remove the entry in the middle of the loop.
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
    if (!a) continue;
    a->v_CauseSelect = vp_Select;
    a->v_Cause = vp_Cause;
    if (a->v_TransactionState == DCM_TS_STARTING) {
      Fail(a, vp_Select, vp_Cause);
      // A stack that was requested still has to come down. If that fails at once and others
      // remain, TakeDown also sends the error and removes the application.
      if (a->v_StackMode == DCM_STACK_IP && a->v_StackStatus != DCM_STACK_DOWN) TakeDown(c, s);
    } else if (a->v_TransactionState == DCM_TS_STARTED) {
      // A running application stays in the context until it answers. Its counters are reported now
      // only if the caller asks for them.
      a->v_TransactionState = DCM_TS_ASYNC_INDICATED;
      dcm3_14SendToMapiAsyncStopTransInd(a);
      if (afCounters) dcm3_33SendToMapiStopCounterInd(c, a);
    }
  }
}

// An application leaves a transaction whose bearer is going (stop or asynchronous answer).
t_RtkState Leave(t_dcm_ContextTable* c, u8 s) {
  dcm_RemoveAppli(c, s);
  // Only the end is checked: the bearer is already on its way down, and Checks could ask for its
  // release a second time.
  return CheckEnd(c);
}

t_RtkState LeavingStop(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  dcm_SendErr(m->s_Transmitter, MAPI_DCM_STOP_TRANSACTION_ERR, AppIdOf(m), DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
  // The lookup is silent because the stop has already been answered above. A known application is
  // then removed, whether or not others remain.
  const u8 s = SenderSlot(c, m, 0);
  return s == NONE ? nullptr : Leave(c, s);
}

t_RtkState LeavingAsyncRsp(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  return s == NONE ? nullptr : Leave(c, s);
}

// A start while the bearer is going: refused, the application removed.
t_RtkState RefuseStart(t_RtkObject* pp_Obj, u8 vp_Cause) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  // The controller entered the newcomer in the context before forwarding its request, so a refusal
  // also has to take it out again.
  const u8 s = SenderSlot(c, m, 0);
  dcm_SendErr(m->s_Transmitter, MAPI_DCM_START_TRANSACTION_ERR, AppIdOf(m), DCM_CAUSE_SELECT, vp_Cause);
  // This cause comes from the states where the bearer is going down. The newcomer may be the last
  // entry there, so the end is checked; in the incoming-call state the call's own end closes the
  // transaction.
  if (s != NONE && vp_Cause == DCM_CAUSE_NO_RESOURCE) return Leave(c, s);
  if (s != NONE) dcm_RemoveAppli(c, s);
  return nullptr;
}

// The bearer has ended: every application is answered and removed but those still to answer an
// asynchronous stop.
t_RtkState BearerEnded(t_dcm_ContextTable* c) {
  if (!c) return a_dcm_Idle;
  // Taken before the state is overwritten. A PDP context counts as connected in any case, since
  // some paths have already marked it as not connected by now.
  const bool wasConnected = c->v_CallConnectionState == DCM_CALL_CONNECTED || !IsCsd(c);
  c->v_CallConnectionState = DCM_CALL_NOT_CONNECTED;
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
    // These applications still owe an answer. They keep the context alive, and LeavingAsyncRsp
    // removes them one by one.
    if (!a || a->v_TransactionState == DCM_TS_ASYNC_INDICATED) continue;
    if (wasConnected && a->v_TransactionState != DCM_TS_ASYNC_ANSWERED) dcm3_33SendToMapiStopCounterInd(c, a);
    AnswerEnd(a);
    dcm_RemoveAppli(c, s);
  }
  return CheckEnd(c);
}

// ---------------------------------------------------------------------------------------------
// Circuit-switched data.

t_RtkState dcm1_12SetupMoSetupCnf(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8* b = dcm_AppiBody(dcm_Msg(pp_Obj), 1);
  // Kept for ReleaseBearer, which names the call by it.
  if (c && b) c->v_CallId = b[0];
  return nullptr;
}

// The call failed or ended before the data link: every application is answered.
t_RtkState dcm1_13DisconnectOrSetupErr(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  u8 sel = DCM_CAUSE_SELECT, cause = DCM_CAUSE_STOPPED;
  // Only these two messages supply a cause, selector first; the others, and a body that is too
  // short, use (25, 3).
  if (m->v_OperationType == APPI_CALL_MO_SETUP_ERR || m->v_OperationType == APPI_CALL_ASYNC_DISCONNECT_IND) {
    if (const u8* b = dcm_AppiBody(m, 2)) {
      sel = b[0];
      cause = b[1];
    }
  }
  // Counters were started when the call connected, so they are stopped only if it got that far.
  const bool counters = m->v_OperationType != APPI_CALL_MO_SETUP_ERR && c->v_CallConnectionState == DCM_CALL_CONNECTED;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications) {
    if (!a) continue;
    if (counters) dcm3_33SendToMapiStopCounterInd(c, a);
    // A recorded failure keeps its own cause. After dcm1_14SetupMoSetupInd an application holds
    // (25, 0), so a plain disconnect indication sends it (25, 0) and not (25, 3).
    if (a->v_TransactionState == DCM_TS_STOP_REQUESTED)
      dcm3_11SendToMapiStopTransCnf(a);
    else
      dcm3_9SendToMapiStartTransErr(a, a->v_TransactionState == DCM_TS_FAILED ? a->v_CauseSelect : sel,
                                    a->v_TransactionState == DCM_TS_FAILED ? a->v_Cause : cause);
  }
  dcm_EndTransaction();
  return a_dcm_Idle;
}

t_RtkState dcm1_11SetupStopTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  if (s == NONE) return nullptr;
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  // While others wait for the call, one can leave at once and the set-up goes on.
  if (Others(c)) {
    dcm3_11SendToMapiStopTransCnf(a);
    dcm_RemoveAppli(c, s);
    return nullptr;
  }
  // The call is dropped for the last application. Its confirmation comes from BearerEnded, when
  // the disconnect is answered.
  a->v_TransactionState = DCM_TS_STOP_REQUESTED;
  return ReleaseBearer(c);
}

t_RtkState dcm1_14SetupMoSetupInd(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  // Ignored once the call is connected. Before that, all applications are marked as failed, but no
  // message is sent until the call ends.
  if (!c || c->v_CallConnectionState == DCM_CALL_CONNECTED) return nullptr;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) Fail(a, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED);
  return a_dcm_IncomingCall;
}

t_RtkState dcm1_15SetupMoConnectInd(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return nullptr;
  // The state table does not change yet: the stacks can start only when the data link reports in
  // dcm1_16SetupDsmConnectInd. The flag matters before that, for the counters if the call drops.
  c->v_CallConnectionState = DCM_CALL_CONNECTED;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) dcm3_32SendToMapiStartCounterInd(a);
  return nullptr;
}

// The data link is up: the stack for every application.
t_RtkState dcm1_16SetupDsmConnectInd(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c || dcm3_20NumberOfAppliConnected(c) == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_NO_APPLICATION);
    return nullptr;
  }
  // Goes by slot, as StartStack may remove the entry. Applications that have asked to stop are
  // passed over.
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
    if (a && a->v_TransactionState == DCM_TS_STARTING) StartStack(c, s);
  }
  if (AnyStarting(c)) return a_dcm_CallConnected;
  // No stack could be started, so the call has no user left. The last application is answered
  // after the disconnect.
  return ReleaseBearer(c);
}

// The data link dropped or all transactions are stopped before or while connected.
t_RtkState CsdDrop(t_RtkObject* pp_Obj, u8 vp_Cause, bool afCallDrop) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  // afCallDrop tells whether the call itself has gone. Only then are counters reported here;
  // otherwise the call still has to be disconnected, and they follow at its end.
  BearerGone(c, DCM_CAUSE_SELECT, vp_Cause, afCallDrop);
  s_dcm_BearersInfos.v_CsdCallInProgress = 0;
  if (afCallDrop) {
    // Cleared before BearerEnded, which therefore sends no second counter report for the
    // applications already served above.
    c->v_CallConnectionState = DCM_CALL_NOT_CONNECTED;
    // May be null: while told applications have yet to answer, the instance stays in its state and
    // keeps the context.
    return BearerEnded(c);
  }
  ReleaseBearer(c);
  return a_dcm_Disconnection;
}

t_RtkState dcm1_38SetupDsmDisconnectInd(t_RtkObject* pp_Obj) { return CsdDrop(pp_Obj, DCM_CAUSE_REFUSED, false); }
t_RtkState dcm1_36SetupStopAllTransReq(t_RtkObject* pp_Obj) {
  CsdDrop(pp_Obj, DCM_CAUSE_STOPPED, false);
  return a_dcm_Disconnection;
}

t_RtkState dcm1_17ICStartTransReq(t_RtkObject* pp_Obj) { return RefuseStart(pp_Obj, DCM_CAUSE_REFUSED); }
// Replaces the recorded failure, so that the end of the call brings this application a stop
// confirmation and not a start error. Nothing is sent now.
t_RtkState dcm1_18ICStopTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  if (s != NONE) c->p_ConnectedApplications[s]->v_TransactionState = DCM_TS_STOP_REQUESTED;
  return nullptr;
}

// The newcomer joins a call that is already up, so its counter starts at once and only its stack
// is missing. The confirmation follows with the link-up notification.
t_RtkState dcm1_20ConnectedStartTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_START_TRANSACTION_ERR);
  if (s == NONE) return nullptr;
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  dcm3_32SendToMapiStartCounterInd(a);
  u8 cause = 0;
  if (!dcm_StackUp(c, a, &cause)) {
    dcm3_9SendToMapiStartTransErr(a, DCM_CAUSE_SELECT_IP, cause);
    dcm_RemoveAppli(c, s);
  }
  return nullptr;
}

// The call has already ended, so no disconnect request is sent. The two handlers below still have
// a call to release.
t_RtkState dcm1_23ConnectedCallDisconnectInd(t_RtkObject* pp_Obj) { return CsdDrop(pp_Obj, DCM_CAUSE_STOPPED, true); }
t_RtkState dcm1_24ConnectedDsmDisconnectInd(t_RtkObject* pp_Obj) { return CsdDrop(pp_Obj, DCM_CAUSE_REFUSED, false); }
t_RtkState dcm1_37ConnectedStopAllTransReq(t_RtkObject* pp_Obj) { return CsdDrop(pp_Obj, DCM_CAUSE_STOPPED, false); }

t_RtkState dcm1_26DisconnectionStartTransReq(t_RtkObject* pp_Obj) { return RefuseStart(pp_Obj, DCM_CAUSE_NO_RESOURCE); }
// Serves the disconnect's confirmation, error and indications alike: after any of them the call is
// treated as ended.
t_RtkState dcm1_31DisconnectionCallDisconnect(t_RtkObject* pp_Obj) { return BearerEnded(Enter(pp_Obj)); }
// The set-up failed while its release was pending. No call is left to wait for, so the remaining
// applications get their stop confirmation and the context is freed.
t_RtkState dcm1_30DisconnectionCallMoSetupErr(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) dcm3_11SendToMapiStopTransCnf(a);
  dcm_EndTransaction();
  return a_dcm_Idle;
}

// ---------------------------------------------------------------------------------------------
// GPRS.

t_RtkState dcm4_29AttachmentPdpStopTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  if (s == NONE) return nullptr;
  // No bearer exists yet, so each stop can be confirmed at once.
  dcm3_11SendToMapiStopTransCnf(c->p_ConnectedApplications[s]);
  dcm_RemoveAppli(c, s);
  // The attach goes on for the applications that remain; it is given up only when the last one has
  // left.
  if (dcm3_20NumberOfAppliConnected(c)) return nullptr;
  dcm_EndTransaction();
  dcm3_43AbortAttachIfNeeded();
  return a_dcm_Idle;
}

t_RtkState dcm4_30AttachmentStopAllTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  // No counters: no data can have passed before the activation.
  return c ? EndAll(c, DCM_CAUSE_SELECT, DCM_CAUSE_STOPPED, false) : a_dcm_Idle;
}

t_RtkState dcm4_31AttachmentSwitchClassCnf(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  const u8* b = dcm_AppiBody(dcm_Msg(pp_Obj), 1);
  // The start resumes where idle left it, with the profile kept in the context. Any other value,
  // or a message without a body, ends it with (25, 0).
  if (b && b[0] == DCM_GPRS_AVAILABLE) return dcm3_36BuildPdpActivationReq(c);
  return EndAll(c, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED, false);
}

// The network supervisor refused the attach (a cell without GPRS, no room, no answer in its
// time): every application's start ends as for a refused class change.
t_RtkState dcm4_34AttachmentSwitchClassErr(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  return EndAll(c, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED, false);
}

t_RtkState dcm4_11ActivationPdpStopTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_STOP_TRANSACTION_ERR);
  if (s == NONE) return nullptr;
  if (Others(c)) {
    dcm3_11SendToMapiStopTransCnf(c->p_ConnectedApplications[s]);
    dcm_RemoveAppli(c, s);
    return nullptr;
  }
  // The activation may still be answered after this. That is why the deactivation table also takes
  // an activate confirmation and an activate error.
  c->p_ConnectedApplications[s]->v_TransactionState = DCM_TS_STOP_REQUESTED;
  return ReleaseBearer(c);
}

void RecordGranted(t_dcm_ContextTable* c, const t_MsgHeader* m) {
  // A confirmation that is too short is not read, and the context keeps its earlier values.
  if (m->v_Length < sizeof(t_spg_PdpActivateCnf)) return;
  const auto* r = reinterpret_cast<const t_spg_PdpActivateCnf*>(m);
  c->v_NSapi = r->v_Nsapi;
  c->s_PdPAddressInfoNeg = r->s_PdpAddressInfo;
  // The lengths come from the message and are held to the fields' maximum, here and for the
  // options below, before the values are handed to applications.
  if (c->s_PdPAddressInfoNeg.v_Length > SM_MAX_PDP_ADDRESS) c->s_PdPAddressInfoNeg.v_Length = SM_MAX_PDP_ADDRESS;
  c->s_QoSNeg = r->s_Qos;
  c->s_PcoNeg = r->s_Pco;
  if (c->s_PcoNeg.v_Length > SM_MAX_PCO) c->s_PcoNeg.v_Length = SM_MAX_PCO;
  // Overwrites the requested type in the stored profile, so from now on new starts are compared
  // with the granted one when the controller looks for a context to share.
  c->u_BearerProfile.s_Gprs.s_PdPType = r->s_PdpType;
}

// The context stands: bearer-only applications are confirmed, the others get their stack.
t_RtkState dcm4_12ActivationPdpActivateCnf(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  RecordGranted(c, dcm_Msg(pp_Obj));
  // Set before any stack is started, because the release check acts only on a connected bearer.
  c->v_CallConnectionState = DCM_CALL_CONNECTED;
  // A pass of its own, so that each application hears of its counter before it can receive a
  // confirmation or an error.
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) dcm3_32SendToMapiStartCounterInd(a);
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
    if (!a || a->v_TransactionState != DCM_TS_STARTING) continue;
    if (a->v_StackMode == DCM_STACK_BEARER_ONLY) {
      ConfirmStart(c, a);
    } else if (a->v_StackMode == DCM_STACK_IP) {
      StartStack(c, s);
    } else {
      // The controller lets mode 1 in, and it is turned down here. Sharers have the same mode, so
      // none of them starts and the context is released below.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_ACTIVATED_MODE1);
      Fail(a, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
    }
  }
  if (AnyStartingOrStarted(c)) return a_dcm_PdpActivated;
  // Nobody is left to use the context: it goes, each application answered on its end.
  return ReleaseBearer(c);
}

t_RtkState dcm4_13ActivationPdpReleaseOrActivateErr(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  // Used when the message is too short to carry a cause.
  u8 sel = SPG_CAUSE_SELECT, cause = 0;
  if (const u8* b = dcm_AppiBody(dcm_Msg(pp_Obj), 2)) {
    sel = b[0];
    cause = b[1];
  }
  return EndAll(c, sel, cause, false);
}

t_RtkState dcm4_32ActivationStopAllTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) Fail(a, DCM_CAUSE_SELECT, DCM_CAUSE_STOPPED);
  return ReleaseBearer(c);
}

t_RtkState dcm4_15ActivatedPdpStartTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  const u8 s = SenderSlot(c, dcm_Msg(pp_Obj), MAPI_DCM_START_TRANSACTION_ERR);
  if (s == NONE) return nullptr;
  t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
  // Refused before the counter starts, so no stop of the counter is owed.
  if (a->v_StackMode == DCM_STACK_OTHER) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_START_MODE1);
    dcm3_9SendToMapiStartTransErr(a, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS);
    dcm_RemoveAppli(c, s);
    return nullptr;
  }
  dcm3_32SendToMapiStartCounterInd(a);
  if (a->v_StackMode == DCM_STACK_BEARER_ONLY) {
    // The granted values are already in the context, so a bearer-only application can be confirmed
    // without waiting.
    ConfirmStart(c, a);
    return nullptr;
  }
  u8 cause = 0;
  // On success the application stays in its starting state until the link-up notification. On
  // failure it alone is answered and removed, and the context stays.
  if (!dcm_StackUp(c, a, &cause)) {
    dcm3_9SendToMapiStartTransErr(a, DCM_CAUSE_SELECT_IP, cause);
    dcm_RemoveAppli(c, s);
  }
  return nullptr;
}

t_RtkState dcm4_16ActivatedPdpStopTransReq(t_RtkObject* pp_Obj) { return ConnectedStop(pp_Obj, DCM_ERR_STOP_MODE1); }

// The network ended the context.
t_RtkState dcm4_18ActivatedPdpTransactionRelease(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  const t_MsgHeader* m = dcm_Msg(pp_Obj);
  u8 sel = SPG_CAUSE_SELECT, cause = 0;
  // The two messages order their cause differently. A completed deactivation with octets {5, 36,
  // 24} gives cause 36 and selector 24; a release carries the same pair as {24, 36}.
  if (m->v_OperationType == APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND) {
    if (const u8* b = dcm_AppiBody(m, 3)) {
      cause = b[1];
      sel = b[2];
    }
  } else if (const u8* b = dcm_AppiBody(m, 2)) {
    sel = b[0];
    cause = b[1];
  }
  BearerGone(c, sel, cause, true);
  c->v_CallConnectionState = DCM_CALL_NOT_CONNECTED;
  // The transaction may end right here if no running application is left to answer. If not, the
  // deactivation state collects the answers; no deactivate request is sent, as the network has
  // already ended the context.
  if (t_RtkState s = CheckEnd(c)) return s;
  return a_dcm_PdpDeactivation;
}

t_RtkState dcm4_19ActivatedPdpModificationCompleteInd(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  // Applications that join later are confirmed with the new quality of service, since ConfirmStart
  // reads it from the context.
  if (const u8* b = dcm_AppiBody(dcm_Msg(pp_Obj), sizeof(t_spg_Qos)); c && b)
    std::memcpy(&c->s_QoSNeg, b, sizeof c->s_QoSNeg);
  return nullptr;
}

t_RtkState dcm4_33ActivatedStopAllTransReq(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  BearerGone(c, DCM_CAUSE_SELECT, DCM_CAUSE_STOPPED, false);
  if (t_RtkState s = Checks(c)) return s;
  return a_dcm_PdpDeactivation;
}

t_RtkState dcm4_17ActivatedAsyncStopTransRsp(t_RtkObject* pp_Obj) { return dcm1_22ConnectedAsyncStopTransRsp(pp_Obj); }
t_RtkState dcm4_22DeactivationPdpStartTransReq(t_RtkObject* pp_Obj) {
  return RefuseStart(pp_Obj, DCM_CAUSE_NO_RESOURCE);
}
t_RtkState dcm4_26DeactivationPdpReleaseOrDeactivateCnf(t_RtkObject* pp_Obj) { return BearerEnded(Enter(pp_Obj)); }
t_RtkState dcm4_25DeactivationPdpActivateCnf(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return nullptr;
  // The activation was answered after its release was asked for. The granted values are recorded
  // and the counters started, which matches the stop reports that BearerEnded sends for a PDP
  // context.
  RecordGranted(c, dcm_Msg(pp_Obj));
  for (t_dcm_ConnectedApplications* a : c->p_ConnectedApplications)
    if (a) dcm3_32SendToMapiStartCounterInd(a);
  return nullptr;
}
t_RtkState dcm4_28DeactivationPdpActivateErr(t_RtkObject* pp_Obj) {
  t_dcm_ContextTable* c = Enter(pp_Obj);
  if (!c) return a_dcm_Idle;
  // The activation failed, so no context exists to deactivate, and the transaction ends as if the
  // release had been answered.
  c->v_CallConnectionState = DCM_CALL_NOT_CONNECTED;
  return BearerEnded(c);
}
}  // namespace

// ---- Tables -----------------------------------------------------------------------------------
#define NEXT RTK_NEXT_FROM_HANDLER
// In these tables NEXT takes the next state from the handler's return value, and a null next state
// stays. A row without a handler accepts a message that can rightly arrive late, so that it is not
// reported as unexpected.
extern const t_OperationDescriptor a_dcm_Idle[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm1_9IdleStartTransReq, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm1_10IdleStopTransReq, nullptr),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, dcm1_43UnknownAsyncRsp, nullptr),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(IPSTACK_NOTIFICATION_IND, nullptr, nullptr),
    RTK_ROW(APPI_GCALL_PDP_DEACTIVATE_ERR, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, nullptr, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, nullptr, nullptr),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// A further start needs no action here: the controller has already entered the application in the
// context, and it gets its stack with the others when the data link comes up. The rows with a
// fixed idle state use a handler that always ends the transaction.
extern const t_OperationDescriptor a_dcm_CallSetup[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, nullptr, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm1_11SetupStopTransReq, NEXT),
    RTK_ROW(APPI_CALL_MO_SETUP_CNF, dcm1_12SetupMoSetupCnf, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_ERR, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_MO_SETUP_IND, dcm1_14SetupMoSetupInd, NEXT),
    RTK_ROW(APPI_CALL_MO_CONNECT_IND, dcm1_15SetupMoConnectInd, nullptr),
    RTK_ROW(APPI_CALL_DISCONNECT_CNF, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_DISCONNECT_IND, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(DSM_CONNECT_IND, dcm1_16SetupDsmConnectInd, NEXT),
    RTK_ROW(DSM_DISCONNECT_IND, dcm1_38SetupDsmDisconnectInd, NEXT),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm1_36SetupStopAllTransReq, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// Waits for the call to end one way or another. Each of those messages, a disconnect error
// included, answers all applications and returns to idle.
extern const t_OperationDescriptor a_dcm_IncomingCall[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm1_17ICStartTransReq, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm1_18ICStopTransReq, nullptr),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_CNF, dcm1_12SetupMoSetupCnf, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_ERR, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_DISCONNECT_IND, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_DISCONNECT_CNF, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_ROW(APPI_CALL_DISCONNECT_ERR, dcm1_13DisconnectOrSetupErr, a_dcm_Idle),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// Entered with at least one stack starting. Link notifications drive the confirmations and stops
// from here on.
extern const t_OperationDescriptor a_dcm_CallConnected[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm1_20ConnectedStartTransReq, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm1_21ConnectedStopTransReq, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, dcm1_22ConnectedAsyncStopTransRsp, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_IND, nullptr, nullptr),
    RTK_ROW(APPI_CALL_DISCONNECT_IND, dcm1_23ConnectedCallDisconnectInd, NEXT),
    RTK_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, dcm1_23ConnectedCallDisconnectInd, NEXT),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm1_37ConnectedStopAllTransReq, NEXT),
    RTK_ROW(DSM_DISCONNECT_IND, dcm1_24ConnectedDsmDisconnectInd, NEXT),
    RTK_ROW(IPSTACK_NOTIFICATION_IND, dcm1_25TcpIpNotificationInd, NEXT),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// Stack notifications are still handled, because a take-down begun earlier may finish after the
// disconnect was asked for. A data link loss is expected now and ignored.
extern const t_OperationDescriptor a_dcm_Disconnection[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm1_26DisconnectionStartTransReq, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, LeavingStop, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, LeavingAsyncRsp, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_CNF, dcm1_12SetupMoSetupCnf, nullptr),
    RTK_ROW(APPI_CALL_MO_SETUP_ERR, dcm1_30DisconnectionCallMoSetupErr, NEXT),
    RTK_ROW(APPI_CALL_MO_SETUP_IND, nullptr, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, nullptr, nullptr),
    RTK_ROW(DSM_DISCONNECT_IND, nullptr, nullptr),
    RTK_ROW(APPI_CALL_DISCONNECT_CNF, dcm1_31DisconnectionCallDisconnect, NEXT),
    RTK_ROW(APPI_CALL_DISCONNECT_ERR, dcm1_31DisconnectionCallDisconnect, NEXT),
    RTK_ROW(APPI_CALL_DISCONNECT_IND, dcm1_31DisconnectionCallDisconnect, NEXT),
    RTK_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, dcm1_31DisconnectionCallDisconnect, NEXT),
    RTK_ROW(IPSTACK_NOTIFICATION_IND, dcm1_25TcpIpNotificationInd, NEXT),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// A start that joins during the attach is only recorded by the controller; the activation that
// follows serves it with the rest.
extern const t_OperationDescriptor a_dcm_GprsAttachment[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, nullptr, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm4_29AttachmentPdpStopTransReq, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm4_30AttachmentStopAllTransReq, NEXT),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, dcm4_31AttachmentSwitchClassCnf, NEXT),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, dcm4_34AttachmentSwitchClassErr, NEXT),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// As in the call set-up, a joining start waits in the context for the confirmation, which serves
// every starting application. Late attach answers meant for another transaction are ignored.
extern const t_OperationDescriptor a_dcm_PdpActivation[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, nullptr, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm4_11ActivationPdpStopTransReq, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_GCALL_PDP_ACTIVATE_CNF, dcm4_12ActivationPdpActivateCnf, NEXT),
    RTK_ROW(APPI_GCALL_PDP_ACTIVATE_ERR, dcm4_13ActivationPdpReleaseOrActivateErr, a_dcm_Idle),
    RTK_ROW(APPI_GCALL_PDP_RELEASE_IND, dcm4_13ActivationPdpReleaseOrActivateErr, a_dcm_Idle),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm4_32ActivationStopAllTransReq, NEXT),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, nullptr, nullptr),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// The controller sends attach answers to every GPRS transaction, so they also arrive here and are
// ignored.
extern const t_OperationDescriptor a_dcm_PdpActivated[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm4_15ActivatedPdpStartTransReq, nullptr),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, dcm4_16ActivatedPdpStopTransReq, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, dcm4_17ActivatedAsyncStopTransRsp, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND, dcm4_18ActivatedPdpTransactionRelease, NEXT),
    RTK_ROW(APPI_GCALL_PDP_RELEASE_IND, dcm4_18ActivatedPdpTransactionRelease, NEXT),
    RTK_ROW(APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND, dcm4_19ActivatedPdpModificationCompleteInd, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, dcm4_33ActivatedStopAllTransReq, NEXT),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, nullptr, nullptr),
    RTK_ROW(IPSTACK_NOTIFICATION_IND, dcm1_25TcpIpNotificationInd, NEXT),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
// Takes the answers to an activation as well as to a deactivation, since a stop can overtake an
// activation still in progress. A repeated stop of all has nothing more to do here.
extern const t_OperationDescriptor a_dcm_PdpDeactivation[] = {
    RTK_ROW(MAPI_DCM_START_TRANSACTION_REQ, dcm4_22DeactivationPdpStartTransReq, NEXT),
    RTK_ROW(MAPI_DCM_STOP_TRANSACTION_REQ, LeavingStop, NEXT),
    RTK_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, LeavingAsyncRsp, NEXT),
    RTK_ROW(MAPI_DCM_READ_COUNTER_REQ, dcm1_39ReadCounterReq, nullptr),
    RTK_ROW(APPI_GCALL_PDP_ACTIVATE_CNF, dcm4_25DeactivationPdpActivateCnf, nullptr),
    RTK_ROW(APPI_GCALL_PDP_ACTIVATE_ERR, dcm4_28DeactivationPdpActivateErr, NEXT),
    RTK_ROW(APPI_GCALL_PDP_DEACTIVATE_CNF, dcm4_26DeactivationPdpReleaseOrDeactivateCnf, NEXT),
    RTK_ROW(APPI_GCALL_PDP_RELEASE_IND, dcm4_26DeactivationPdpReleaseOrDeactivateCnf, NEXT),
    RTK_ROW(APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND, dcm4_19ActivatedPdpModificationCompleteInd, nullptr),
    RTK_ROW(MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr, nullptr),
    RTK_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, nullptr, nullptr),
    RTK_ROW(IPSTACK_NOTIFICATION_IND, dcm1_25TcpIpNotificationInd, NEXT),
    RTK_DEFAULT_ROW(dcm1_0UnexpectedEvent, nullptr),
};
