// The session-management entities (process 27, seven instances in task 9): one PDP
// context each, from the activation (by the handset or the network) through
// modification to deactivation, with the retransmission timers T3380 and T3390 of
// GSM 04.08 and the coordination with SNDCP. The router allocates the entity, its
// NSAPI and its transaction identifier, and frees them on the entity's request.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "l23gmm.h"
#include "l23sm.h"
#include "rtkconf.h"

t_sm_Context a_sm_EntityContextTable[SM_NB_ENTITIES];
u8 v_sm_PDPActReqDuringRAU;
u8 v_sm_StoredSmEntity = SM_NB_ENTITIES;

void sm5_01InitContext(t_sm_Context* pp_Ctx) {
  if (pp_Ctx->p_DeactivateMsg != nullptr) RtkReleaseMemory(pp_Ctx->p_DeactivateMsg);
  if (pp_Ctx->p_MsgToRepeat != nullptr) RtkReleaseMemory(pp_Ctx->p_MsgToRepeat);
  const u8 entity = pp_Ctx->v_EntityNumber;
  *pp_Ctx = t_sm_Context{};
  pp_Ctx->v_EntityNumber = entity;
  pp_Ctx->v_Nsapi = 255;
  pp_Ctx->v_Ti = 255;
  pp_Ctx->v_TiFlag = 255;
  pp_Ctx->v_ActOriginator = 255;
  pp_Ctx->v_DeactOriginator = 255;
  pp_Ctx->v_ModifyOriginator = 255;
  pp_Ctx->v_DeactCause = 255;
  pp_Ctx->v_SndcpState = SM_SNDCP_IDLE;
}

namespace {

constexpr u8 kOrigHandset = 1, kOrigNetwork = 2, kNone = 255;
constexpr u8 kDeactSelf = 0, kDeactSupervisor = 1, kDeactNetwork = 2;
constexpr u8 kCauseLlcSndcpFailure = 25, kCauseQosNotAccepted = 37, kCauseNotCompatible = 98;
constexpr u8 kLocalNoAnswer = 38;
constexpr u8 kMaxRepeats = 4;    // five sends in all
constexpr u8 kMaxSndcpAsks = 5;  // SNDCP is asked at most five times

constexpr t_RtkState OWN = RTK_NEXT_FROM_HANDLER;

t_sm_Context* g_ctx = nullptr;  // the entity whose message is being handled
t_sm_Context& Ctx() { return *g_ctx; }

void Enter(t_RtkObject* pp_Obj) {
  g_ctx = reinterpret_cast<t_sm_Context*>(pp_Obj->v_UserData);
  if (g_ctx == nullptr) {
    t_ProcessIdentityFields id{};
    Rtk05_12GetCurrentProcessIdentity(&id);
    g_ctx = &a_sm_EntityContextTable[id.v_FsmInstance % SM_NB_ENTITIES];
  }
}

t_ProcessIdentity Self() { return Rtk_Identity(Ctx().v_EntityNumber, PROCESS_SM); }
t_TimerID TimerId(u16 vp_Timer) { return Rtk_TimerId(Self(), vp_Timer); }
void StartTimer(u16 vp_Timer, u32 vp_Ticks) {
  RtkStartTimer(TimerId(vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_SM), vp_Ticks, RTK_TIMER_ONE_SHOT, 0);
}
void StopTimer(u16 vp_Timer) { RtkStopTimer(TimerId(vp_Timer)); }
void StopAllTimers() {
  StopTimer(SM_T3380);
  StopTimer(SM_T3390);
  StopTimer(SM_TSNDCP);
}

template <typename T>
T* Alloc() {
  return reinterpret_cast<T*>(sm5_08AllocPrimitive(sizeof(T)));
}
template <typename T>
void Send(T* pp_Msg, u8 vp_Process, u16 vp_Op) {
  Rtk05_2SendMsgToProcess(Self(), Rtk_Identity(0, vp_Process), vp_Op, reinterpret_cast<t_MsgHeader*>(pp_Msg));
}
template <typename T>
const T* Msg(t_RtkObject* pp_Obj) {
  return reinterpret_cast<const T*>(pp_Obj->u_ReceivedObj.p_Message);
}
bool IsMsg(t_RtkObject* pp_Obj) { return pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE; }
template <typename T>
bool Holds(t_RtkObject* pp_Obj) {
  return IsMsg(pp_Obj) && pp_Obj->u_ReceivedObj.p_Message->v_Length >= sizeof(T);
}
t_MsgHeader* Keep(t_RtkObject* pp_Obj) {
  RtkLinkMemory(pp_Obj->u_ReceivedObj.p_Message);
  return pp_Obj->u_ReceivedObj.p_Message;
}
void Drop(t_MsgHeader*& pp_Kept) {
  if (pp_Kept != nullptr) RtkReleaseMemory(pp_Kept);
  pp_Kept = nullptr;
}

// ---- To the network ---------------------------------------------------------------------------
void SendPeer(u8 vp_Type, u8 vp_Cause = 0) {
  sm5_07SendSmPeerMsg(Ctx().v_Ti, Ctx().v_TiFlag, vp_Type, 0, 0, vp_Cause, nullptr, nullptr, nullptr, nullptr, Self());
}
// T3380 and T3390 start as their requests go to GMM (24.008 6.1.3.1.1, 6.1.3.4.1: the timer
// starts when the request is sent); GMM's report that LLC transmitted the frame
// (`smr2_12DataCnf`) starts them again, so that they count from the transmission. A request
// the layers below never send (GMM not passing it on, an uplink that never gets through)
// still runs out its timer: sent again, and after the fifth the activation fails (0x41/38).
void SendActivateRequest() {
  const auto* r = reinterpret_cast<const t_sm_ActPdpCtxReq*>(Ctx().p_MsgToRepeat);
  if (r == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD6020B01);
    return;
  }
  sm5_07SendSmPeerMsg(Ctx().v_Ti, Ctx().v_TiFlag, SM_ACT_PDP_CONTEXT_REQUEST, r->v_Nsapi, r->v_LlcSapi, 0, &r->s_Qos,
                      &r->s_Apn, &Ctx().s_PdpAddress, &r->s_Pco, Self());
  StartTimer(SM_T3380, SM_T3380_TICKS);
}
void SendDeactivateRequest() {
  SendPeer(SM_DEACT_PDP_CONTEXT_REQUEST, Ctx().v_DeactCause);
  StartTimer(SM_T3390, SM_T3390_TICKS);
}

// ---- To the router and the supervisor ------------------------------------------------------------
void FreeNsapiTi() {
  auto* r = Alloc<t_sm_FreeNsapiTiReq>();
  r->v_Nsapi = Ctx().v_Nsapi;
  r->v_TiValue = Ctx().v_Ti;
  r->v_TiFlag = Ctx().v_TiFlag;
  Send(r, PROCESS_SMR, SM_FREE_NSAPI_TI_REQ);
}
void SendActRej(u8 vp_Class, u8 vp_Cause, const t_Pco* pp_Pco = nullptr) {
  auto* r = Alloc<t_sm_CapiSmPdpActRej>();
  if (pp_Pco != nullptr) r->s_Pco = *pp_Pco;
  r->v_Nsapi = Ctx().v_Nsapi;
  r->v_CauseSelect = vp_Class;
  r->v_Cause = vp_Cause;
  Send(r, PROCESS_SPG, CAPI_SM_PDP_ACT_REJ);
}
void SendNsapiOnly(u16 vp_Op) {
  auto* r = Alloc<t_sm_CapiSmNsapi>();
  r->v_Nsapi = Ctx().v_Nsapi;
  Send(r, PROCESS_SPG, vp_Op);
}
void SendDeactInd(u8 vp_Cause) {
  auto* r = Alloc<t_sm_CapiSmPdpDeactInd>();
  r->v_Nsapi = Ctx().v_Nsapi;
  r->v_CauseSelect = SM_CLASS_NETWORK;
  r->v_Cause = vp_Cause;
  Send(r, PROCESS_SPG, CAPI_SM_PDP_DEACT_IND);
}
// The activation held back during a routing-area update, when it is this entity's, is dropped.
void ForgetStoredRequest() {
  if (v_sm_StoredSmEntity == Ctx().v_EntityNumber) {
    v_sm_PDPActReqDuringRAU = 0;
    v_sm_StoredSmEntity = SM_NB_ENTITIES;
  }
}
// A network deactivation kept while SNDCP was busy goes to the supervisor now; false when none was.
bool PassKeptDeactivation() {
  t_sm_Context& c = Ctx();
  if (c.p_DeactivateMsg == nullptr) return false;
  c.v_DeactCause = reinterpret_cast<const t_sm_DeactPdpCtxReq*>(c.p_DeactivateMsg)->v_Cause;
  Drop(c.p_DeactivateMsg);
  c.v_DeactOriginator = kDeactNetwork;
  SendDeactInd(c.v_DeactCause);
  return true;
}
// The context ends: NSAPI and TI back to the router, everything kept released.
t_RtkState EndContext() {
  StopAllTimers();
  ForgetStoredRequest();
  FreeNsapiTi();
  sm5_01InitContext(&Ctx());
  return s_sm_Idle;
}

// The network's deactivation during the activation: accepted, the supervisor told, the context ended.
t_RtkState AcceptNetworkDeactivation(u8 vp_Cause) {
  SendPeer(SM_DEACT_PDP_CONTEXT_ACCEPT);
  SendActRej(SM_CLASS_NETWORK, vp_Cause);
  return EndContext();
}

// ---- To SNDCP ---------------------------------------------------------------------------------
// One more ask of SNDCP, answered within TSNDCP.
template <typename T>
void AskSndcp(T* pp_Msg, u16 vp_Op) {
  Send(pp_Msg, PROCESS_SN, vp_Op);
  ++Ctx().v_ActRetryCounter;
  StartTimer(SM_TSNDCP, SM_TSNDCP_TICKS);
}
// SNDCP's activation or modification indication, with the QoS, LLC SAPI and radio priority of
// the kept message (the network's accept or modification request).
template <typename Kept, typename Ind>
void SendSnsmQosInd(u16 vp_Op, u32 vp_NothingKept) {
  const auto* k = reinterpret_cast<const Kept*>(Ctx().p_MsgToRepeat);
  if (k == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_NothingKept);
    return;
  }
  auto* r = Alloc<Ind>();
  r->s_Qos = k->s_Qos;
  r->v_Nsapi = Ctx().v_Nsapi;
  r->v_LlcSapi = k->v_LlcSapi;
  r->v_Rp = k->v_Rp;
  AskSndcp(r, vp_Op);
}
void SendSnsmActInd() { SendSnsmQosInd<t_sm_ActPdpCtxCnf, t_snsm_ActInd>(SNSM_ACT_IND, 0xD6020801); }
void SendSnsmModInd() { SendSnsmQosInd<t_sm_ModPdpCtxReq, t_snsm_ModInd>(SNSM_MOD_IND, 0xD6040601); }
void SendSnsmDeactInd() {
  auto* r = Alloc<t_snsm_DeactInd>();
  r->v_Nsapi = Ctx().v_Nsapi;
  AskSndcp(r, SNSM_DEACT_IND);
}
// Deactivation towards SNDCP (once).
void SndcpDeactivate() {
  if (Ctx().v_SndcpState == SM_SNDCP_WAITING) return;
  Ctx().v_SndcpState = SM_SNDCP_WAITING;
  Ctx().v_ActRetryCounter = 0;
  SendSnsmDeactInd();
}

// A network message that does not fit the state gets SM STATUS 98; anything else is reported.
void OtherEvent(t_RtkObject* pp_Obj, u32 vp_Code, std::initializer_list<u16> vp_Network) {
  if (IsMsg(pp_Obj)) {
    const u16 op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
    for (u16 n : vp_Network)
      if (n == op) {
        SendPeer(SM_STATUS, kCauseNotCompatible);
        return;
      }
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code | (op & 0xFF));
    return;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
}

// ---- s_sm_Idle --------------------------------------------------------------------------------
t_RtkState sm1_01OtherEvents(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6010101);
  return nullptr;
}

t_RtkState sm1_02NetPdpCtxActReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (!Holds<t_sm_NetPdpCtxActReq>(pp_Obj)) return nullptr;
  const auto* r = Msg<t_sm_NetPdpCtxActReq>(pp_Obj);
  if (r->v_ParseResult != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD6010200);
    return nullptr;
  }
  if (Ctx().v_ActOriginator == kOrigNetwork) return nullptr;  // the network repeated its request
  Ctx().v_Nsapi = r->v_Nsapi;
  Ctx().v_Ti = r->v_TiValue;
  Ctx().v_TiFlag = 1;
  Ctx().s_PdpAddress = r->s_PdpAddress;
  Ctx().v_ActOriginator = kOrigNetwork;
  auto* i = Alloc<t_sm_CapiSmPdpActInd>();
  i->s_PdpAddress = r->s_PdpAddress;
  i->s_Apn = r->s_Apn;
  i->v_Nsapi = r->v_Nsapi;
  Send(i, PROCESS_SPG, CAPI_SM_PDP_ACT_IND);
  return nullptr;
}

t_RtkState sm1_03PdpCtxActReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (!Holds<t_sm_ActPdpCtxReq>(pp_Obj)) return s_sm_Idle;
  const auto* r = Msg<t_sm_ActPdpCtxReq>(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_ActOriginator == kOrigNetwork) {
    // Answering the network's request: its transaction, and the address it asked for
    // wins over the supervisor's.
    c.v_TiFlag = 1;
  } else {
    c.v_ActOriginator = kOrigHandset;
    c.v_TiFlag = 0;
    c.s_PdpAddress = r->s_PdpAddress;
  }
  c.v_Nsapi = r->v_Nsapi;
  c.v_Ti = r->v_TiValue;
  c.v_T3380Counter = c.v_T3390Counter = c.v_ActRetryCounter = 0;
  Drop(c.p_MsgToRepeat);
  c.p_MsgToRepeat = Keep(pp_Obj);
  SendActivateRequest();
  return s_sm_ActPen;
}

t_RtkState sm1_04CapiSmPdpActErr(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (!Holds<t_sm_CapiSmPdpActErr>(pp_Obj) || Ctx().v_ActOriginator != kOrigNetwork) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6010401);
    return nullptr;
  }
  SendPeer(SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, Msg<t_sm_CapiSmPdpActErr>(pp_Obj)->v_Cause);
  EndContext();
  return nullptr;
}

t_RtkState sm2_07StatusInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const u8 cause = Holds<t_sm_StatusInd>(pp_Obj) ? Msg<t_sm_StatusInd>(pp_Obj)->v_Cause : 0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6020700u | cause);
  return nullptr;
}

// ---- s_sm_ActPen ------------------------------------------------------------------------------
t_RtkState sm2_01OtherEvents(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  OtherEvent(pp_Obj, 0xD6020100, {SM_MOD_PDP_CTX_REQ});
  return nullptr;
}

t_RtkState sm2_03PdpCtxActAcc(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  // A repeated accept once the context is accepted or being given up is not acted on again.
  if (!Holds<t_sm_ActPdpCtxCnf>(pp_Obj) || c.v_ActOriginator == kNone || c.v_DeactOriginator != kNone) return nullptr;
  const auto* a = Msg<t_sm_ActPdpCtxCnf>(pp_Obj);
  StopTimer(SM_T3380);
  if (!sm5_22CheckQos(&a->s_Qos, c.v_Nsapi)) {
    c.v_DeactCause = kCauseQosNotAccepted;
    c.v_DeactOriginator = kDeactSelf;
    SendDeactivateRequest();
    return nullptr;
  }
  if (a->s_PdpAddress.v_Length != 0) c.s_PdpAddress = a->s_PdpAddress;  // the network's address wins
  Drop(c.p_MsgToRepeat);
  c.p_MsgToRepeat = Keep(pp_Obj);
  c.v_ActOriginator = kNone;
  c.v_SndcpState = SM_SNDCP_WAITING;
  c.v_ActRetryCounter = 0;
  SendSnsmActInd();
  return nullptr;
}

t_RtkState sm2_04PdpCtxActRej(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  const auto* r = Holds<t_sm_ActPdpCtxRej>(pp_Obj) ? Msg<t_sm_ActPdpCtxRej>(pp_Obj) : nullptr;
  SendActRej(SM_CLASS_NETWORK, r != nullptr ? r->v_Cause : 0, r != nullptr ? &r->s_Pco : nullptr);
  return EndContext();
}

t_RtkState sm2_05NetPdpCtxDeactReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  const u8 cause = Holds<t_sm_DeactPdpCtxReq>(pp_Obj) ? Msg<t_sm_DeactPdpCtxReq>(pp_Obj)->v_Cause : 0;
  if (c.v_SndcpState == SM_SNDCP_WAITING && c.v_DeactOriginator != kDeactSelf) {
    // SNDCP is activating the context: answered once it has.
    if (c.p_DeactivateMsg == nullptr) c.p_DeactivateMsg = Keep(pp_Obj);
    return s_sm_ActPen;
  }
  return AcceptNetworkDeactivation(cause);
}

t_RtkState sm2_06PdpCtxDeactAcc(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_DeactOriginator == kNone) {
    SendPeer(SM_STATUS, kCauseNotCompatible);
    return s_sm_ActPen;
  }
  SendActRej(SM_CLASS_NETWORK, c.v_DeactCause);
  return EndContext();
}

t_RtkState sm2_08SndcpActRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_SndcpState != SM_SNDCP_WAITING) return s_sm_ActPen;
  StopTimer(SM_TSNDCP);
  c.v_SndcpState = SM_SNDCP_IDLE;
  const auto* a = reinterpret_cast<const t_sm_ActPdpCtxCnf*>(c.p_MsgToRepeat);
  auto* r = Alloc<t_sm_CapiSmPdpActCnf>();
  if (a != nullptr) {
    r->s_Qos = a->s_Qos;
    r->s_PdpAddress = a->s_PdpAddress;
    r->s_Pco = a->s_Pco;
  }
  r->v_Nsapi = c.v_Nsapi;
  Send(r, PROCESS_SPG, CAPI_SM_PDP_ACT_CNF);
  if (PassKeptDeactivation()) return s_sm_DeactPen;
  return s_sm_Act;
}

t_RtkState sm2_09SndcpStatusReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_SndcpState != SM_SNDCP_WAITING || !Holds<t_snsm_StatusReq>(pp_Obj)) return s_sm_ActPen;
  const auto* s = Msg<t_snsm_StatusReq>(pp_Obj);
  if (s->v_CauseSelect == 254 && s->v_Cause == 252) {
    SendSnsmActInd();
    return s_sm_ActPen;
  }
  StopTimer(SM_TSNDCP);
  c.v_SndcpState = SM_SNDCP_IDLE;
  if (c.p_DeactivateMsg == nullptr) {
    c.v_DeactCause = kCauseLlcSndcpFailure;
    c.v_DeactOriginator = kDeactSelf;
    SendDeactivateRequest();
    return s_sm_ActPen;
  }
  const u8 cause = reinterpret_cast<const t_sm_DeactPdpCtxReq*>(c.p_DeactivateMsg)->v_Cause;
  return AcceptNetworkDeactivation(cause);
}

t_RtkState sm2_10DetachInd(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // GMM released: the router cleared its tables itself.
  StopAllTimers();
  ForgetStoredRequest();
  sm5_01InitContext(&Ctx());
  return nullptr;
}

// T3380 or T3390 ran out in ActPen: the handset's request is sent again, four times at the
// most; then the activation fails locally (no answer, cause 38).
t_RtkState RepeatOrFail(u8& vp_Counter, void (*pp_SendAgain)()) {
  if (vp_Counter >= kMaxRepeats) {
    SendActRej(SM_CLASS_LOCAL, kLocalNoAnswer);
    return EndContext();
  }
  ++vp_Counter;
  pp_SendAgain();
  return s_sm_ActPen;
}

// SNDCP's timer ran out in `vp_State`: while SNDCP is awaited it is asked again, five times
// in all; after that `pp_GiveUp` ends the wait.
template <typename GiveUp>
t_RtkState AskSndcpAgain(t_RtkState vp_State, void (*pp_AskAgain)(), GiveUp pp_GiveUp) {
  if (Ctx().v_SndcpState != SM_SNDCP_WAITING) return vp_State;
  if (Ctx().v_ActRetryCounter < kMaxSndcpAsks) {
    pp_AskAgain();
    return vp_State;
  }
  return pp_GiveUp();
}

t_RtkState sm2_11T3380Expired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (v_sm_PDPActReqDuringRAU != 0 && v_sm_StoredSmEntity == c.v_EntityNumber) {
    v_sm_PDPActReqDuringRAU = 0;
    v_sm_StoredSmEntity = SM_NB_ENTITIES;
  }
  if (c.v_ActOriginator == kNone) return s_sm_ActPen;  // accepted meanwhile
  return RepeatOrFail(c.v_T3380Counter, SendActivateRequest);
}

t_RtkState sm2_12TimerSndcpExpired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  return AskSndcpAgain(s_sm_ActPen, SendSnsmActInd, [] {
    // SNDCP never answered: the context fails, and the network is told.
    t_sm_Context& c = Ctx();
    c.v_SndcpState = SM_SNDCP_IDLE;
    if (c.p_DeactivateMsg != nullptr) {
      SendPeer(SM_DEACT_PDP_CONTEXT_ACCEPT);
    } else {
      c.v_DeactCause = kCauseLlcSndcpFailure;
      SendDeactivateRequest();
    }
    SendActRej(SM_CLASS_LOCAL, kLocalNoAnswer);
    return EndContext();
  });
}

t_RtkState sm2_13T3390Expired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_DeactOriginator == kNone) return s_sm_ActPen;
  return RepeatOrFail(c.v_T3390Counter, SendDeactivateRequest);
}

// ---- s_sm_DeactPen ----------------------------------------------------------------------------
t_RtkState sm3_01OtherEvents(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  OtherEvent(pp_Obj, 0xD6030100, {SM_ACT_PDP_CTX_CNF, SM_ACT_PDP_CTX_REJ, SM_MOD_PDP_CTX_REQ});
  return nullptr;
}

t_RtkState sm3_03CapiSmPdpDeactRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  const u16 op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  if (c.v_DeactOriginator != kDeactNetwork || c.v_SndcpState == SM_SNDCP_WAITING) {
    // Nothing of the network's to answer: the supervisor's message does not fit.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6030300u | (op & 0xFF));
    return nullptr;
  }
  if (op == CAPI_SM_PDP_DEACT_REQ) c.v_DeactOriginator = kDeactSupervisor;
  SendPeer(SM_DEACT_PDP_CONTEXT_ACCEPT);
  SndcpDeactivate();
  return nullptr;
}

t_RtkState sm3_04PdpCtxDeactAcc(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  StopTimer(SM_T3390);
  SndcpDeactivate();
  return nullptr;
}

t_RtkState sm3_05NetPdpCtxDeactReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_DeactOriginator == kDeactNetwork && c.v_SndcpState != SM_SNDCP_WAITING) {
    return nullptr;  // repeated while the supervisor decides
  }
  // Crossing the handset's own deactivation (or repeated after the accept): accepted at once.
  SendPeer(SM_DEACT_PDP_CONTEXT_ACCEPT);
  StopTimer(SM_T3390);
  SndcpDeactivate();
  return nullptr;
}

t_RtkState DeactivationDone() {
  t_sm_Context& c = Ctx();
  StopTimer(SM_TSNDCP);
  c.v_SndcpState = SM_SNDCP_IDLE;
  if (c.v_ModifyOriginator != kNone) SendNsapiOnly(CAPI_SM_PDP_MOD_COMPLETE_IND);
  SendNsapiOnly(c.v_DeactOriginator == kDeactSupervisor ? CAPI_SM_PDP_DEACT_CNF : CAPI_SM_PDP_DEACT_COMPLETE_IND);
  return EndContext();
}

t_RtkState sm3_06SndcpRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (Ctx().v_SndcpState != SM_SNDCP_WAITING) return s_sm_DeactPen;
  return DeactivationDone();
}

t_RtkState sm3_07TimerSndcpExpired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  // After the last ask the deactivation ends: the context is gone for the network already.
  return AskSndcpAgain(s_sm_DeactPen, SendSnsmDeactInd, DeactivationDone);
}

t_RtkState sm3_08T3390Expired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_SndcpState == SM_SNDCP_WAITING) return nullptr;
  if (c.v_T3390Counter >= kMaxRepeats) {
    SndcpDeactivate();  // deactivated locally
    return nullptr;
  }
  ++c.v_T3390Counter;
  SendDeactivateRequest();
  return nullptr;
}

t_RtkState sm3_09CapiSmPdpModRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (Ctx().v_ModifyOriginator == kNone) return nullptr;
  Ctx().v_ModifyOriginator = kNone;
  SendNsapiOnly(CAPI_SM_PDP_MOD_COMPLETE_IND);
  return nullptr;
}

t_RtkState smNothing(t_RtkObject*) { return nullptr; }

// ---- s_sm_Act ---------------------------------------------------------------------------------
t_RtkState sm4_01OtherEvents(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  OtherEvent(pp_Obj, 0xD6040100, {SM_ACT_PDP_CTX_CNF, SM_ACT_PDP_CTX_REJ, SM_DEACT_PDP_CTX_CNF});
  return nullptr;
}

t_RtkState sm4_03CapiSmPdpDeactRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_OperationType == CAPI_SM_PDP_DEACT_REQ) {
    if (!Holds<t_sm_CapiSmPdpDeactReq>(pp_Obj) ||
        Msg<t_sm_CapiSmPdpDeactReq>(pp_Obj)->v_CauseSelect != SM_CLASS_NETWORK) {
      // Refused: the cause to send must be a session-management cause.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6040301);
      return s_sm_Act;
    }
    c.v_DeactOriginator = kDeactSupervisor;
    c.v_DeactCause = Msg<t_sm_CapiSmPdpDeactReq>(pp_Obj)->v_Cause;
  } else if (c.v_DeactOriginator != kDeactSelf) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6040302);
    return s_sm_Act;
  }
  c.v_T3390Counter = 0;
  SendDeactivateRequest();
  return s_sm_DeactPen;
}

t_RtkState sm4_04NetPdpCtxDeactReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_DeactOriginator == kDeactNetwork) return s_sm_Act;
  const u8 cause = Holds<t_sm_DeactPdpCtxReq>(pp_Obj) ? Msg<t_sm_DeactPdpCtxReq>(pp_Obj)->v_Cause : 0;
  if (c.v_SndcpState == SM_SNDCP_WAITING) {
    // SNDCP is modifying the context: answered once it has.
    if (c.p_DeactivateMsg == nullptr) c.p_DeactivateMsg = Keep(pp_Obj);
    c.v_DeactOriginator = kDeactNetwork;
    return s_sm_Act;
  }
  const bool told = c.v_DeactOriginator == kDeactSelf;  // the supervisor has the indication already
  c.v_DeactOriginator = kDeactNetwork;
  c.v_DeactCause = cause;
  if (!told) SendDeactInd(cause);
  return s_sm_DeactPen;
}

t_RtkState sm4_05PdpCtxModReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (!Holds<t_sm_ModPdpCtxReq>(pp_Obj)) return nullptr;
  if (c.v_SndcpState == SM_SNDCP_WAITING) {
    SendPeer(SM_MOD_PDP_CONTEXT_ACCEPT);
    return nullptr;
  }
  if (c.v_ModifyOriginator != kNone) return nullptr;
  c.v_ModifyOriginator = kOrigNetwork;
  Drop(c.p_MsgToRepeat);
  c.p_MsgToRepeat = Keep(pp_Obj);
  auto* r = Alloc<t_sm_CapiSmPdpModInd>();
  r->s_Qos = Msg<t_sm_ModPdpCtxReq>(pp_Obj)->s_Qos;
  r->v_Nsapi = c.v_Nsapi;
  Send(r, PROCESS_SPG, CAPI_SM_PDP_MOD_IND);
  return nullptr;
}

t_RtkState sm4_06CapiSmPdpModRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_ModifyOriginator == kNone) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6040602);
    return nullptr;
  }
  c.v_ModifyOriginator = kNone;
  SendPeer(SM_MOD_PDP_CONTEXT_ACCEPT);
  c.v_SndcpState = SM_SNDCP_WAITING;
  c.v_ActRetryCounter = 0;
  SendSnsmModInd();
  return nullptr;
}

// The modification ended towards SNDCP: a kept network deactivation follows.
t_RtkState ModificationDone(u8 vp_CauseIfNone) {
  t_sm_Context& c = Ctx();
  StopTimer(SM_TSNDCP);
  c.v_SndcpState = SM_SNDCP_IDLE;
  Drop(c.p_MsgToRepeat);
  SendNsapiOnly(CAPI_SM_PDP_MOD_COMPLETE_IND);
  if (PassKeptDeactivation()) return s_sm_DeactPen;
  if (vp_CauseIfNone != kNone) {
    c.v_DeactOriginator = kDeactSelf;
    c.v_DeactCause = vp_CauseIfNone;
    SendDeactInd(vp_CauseIfNone);
  }
  return s_sm_Act;
}

t_RtkState sm4_07SndcpModRsp(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  if (Ctx().v_SndcpState != SM_SNDCP_WAITING) return s_sm_Act;
  return ModificationDone(kNone);
}

t_RtkState sm4_08SndcpStatusReq(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  t_sm_Context& c = Ctx();
  if (c.v_ModifyOriginator != kNone || !Holds<t_snsm_StatusReq>(pp_Obj)) return s_sm_Act;
  const auto* s = Msg<t_snsm_StatusReq>(pp_Obj);
  if (c.v_SndcpState == SM_SNDCP_WAITING) {
    if (s->v_CauseSelect == 254 && s->v_Cause == 252) {
      SendSnsmModInd();
      return s_sm_Act;
    }
    return ModificationDone(kCauseLlcSndcpFailure);
  }
  if (c.v_DeactOriginator != kNone) return s_sm_Act;  // already told
  c.v_DeactOriginator = kDeactSelf;
  c.v_DeactCause = kCauseLlcSndcpFailure;
  SendDeactInd(kCauseLlcSndcpFailure);
  return s_sm_Act;
}

t_RtkState sm4_09TimerSndcpExpired(t_RtkObject* pp_Obj) {
  Enter(pp_Obj);
  return AskSndcpAgain(s_sm_Act, SendSnsmModInd, [] { return ModificationDone(kCauseLlcSndcpFailure); });
}

}  // namespace

extern const t_OperationDescriptor s_sm_Idle[] = {
    RTK_ROW(SM_NET_PDP_CTX_ACT_REQ, sm1_02NetPdpCtxActReq, nullptr),
    RTK_ROW(SM_ACT_PDP_CTX_REQ, sm1_03PdpCtxActReq, OWN),
    RTK_ROW(CAPI_SM_PDP_ACT_ERR, sm1_04CapiSmPdpActErr, nullptr),
    RTK_ROW(SM_STATUS_IND, sm2_07StatusInd, nullptr),
    RTK_ROW(SM_REL_IND, sm2_10DetachInd, nullptr),  // a network request still with the supervisor
    RTK_DEFAULT_ROW(sm1_01OtherEvents, nullptr),
};

extern const t_OperationDescriptor s_sm_ActPen[] = {
    RTK_ROW(SM_NET_PDP_CTX_ACT_REQ, smNothing, nullptr),  // the network repeated its request
    RTK_ROW(SM_ACT_PDP_CTX_CNF, sm2_03PdpCtxActAcc, nullptr),
    RTK_ROW(SM_ACT_PDP_CTX_REJ, sm2_04PdpCtxActRej, OWN),
    RTK_ROW(SM_DEACT_PDP_CTX_REQ, sm2_05NetPdpCtxDeactReq, OWN),
    RTK_ROW(SM_DEACT_PDP_CTX_CNF, sm2_06PdpCtxDeactAcc, OWN),
    RTK_ROW(SM_STATUS_IND, sm2_07StatusInd, nullptr),
    RTK_ROW(SNSM_ACT_RSP, sm2_08SndcpActRsp, OWN),
    RTK_ROW(SNSM_STATUS_REQ, sm2_09SndcpStatusReq, OWN),
    RTK_ROW(SM_REL_IND, sm2_10DetachInd, s_sm_Idle),
    RTK_ROW(SM_T3380, sm2_11T3380Expired, OWN),
    RTK_ROW(SM_TSNDCP, sm2_12TimerSndcpExpired, OWN),
    RTK_ROW(SM_T3390, sm2_13T3390Expired, OWN),
    RTK_DEFAULT_ROW(sm2_01OtherEvents, nullptr),
};

extern const t_OperationDescriptor s_sm_DeactPen[] = {
    RTK_ROW(SM_NET_PDP_CTX_ACT_REQ, smNothing, nullptr),  // the network repeated its request
    RTK_ROW(CAPI_SM_PDP_DEACT_REQ, sm3_03CapiSmPdpDeactRsp, nullptr),
    RTK_ROW(CAPI_SM_PDP_DEACT_RSP, sm3_03CapiSmPdpDeactRsp, nullptr),
    RTK_ROW(SM_DEACT_PDP_CTX_CNF, sm3_04PdpCtxDeactAcc, nullptr),
    RTK_ROW(SM_DEACT_PDP_CTX_REQ, sm3_05NetPdpCtxDeactReq, nullptr),
    RTK_ROW(SNSM_DEACT_RSP, sm3_06SndcpRsp, OWN),
    RTK_ROW(SNSM_STATUS_REQ, sm3_06SndcpRsp, OWN),
    RTK_ROW(SM_REL_IND, sm2_10DetachInd, s_sm_Idle),
    RTK_ROW(SM_TSNDCP, sm3_07TimerSndcpExpired, OWN),
    RTK_ROW(SM_T3390, sm3_08T3390Expired, nullptr),
    RTK_ROW(SM_T3380, smNothing, nullptr),
    RTK_ROW(CAPI_SM_PDP_MOD_RSP, sm3_09CapiSmPdpModRsp, nullptr),
    RTK_ROW(SM_STATUS_IND, sm2_07StatusInd, nullptr),
    RTK_DEFAULT_ROW(sm3_01OtherEvents, nullptr),
};

extern const t_OperationDescriptor s_sm_Act[] = {
    RTK_ROW(SM_NET_PDP_CTX_ACT_REQ, smNothing, nullptr),  // the network repeated its request
    RTK_ROW(CAPI_SM_PDP_DEACT_REQ, sm4_03CapiSmPdpDeactRsp, OWN),
    RTK_ROW(CAPI_SM_PDP_DEACT_RSP, sm4_03CapiSmPdpDeactRsp, OWN),
    RTK_ROW(SM_DEACT_PDP_CTX_REQ, sm4_04NetPdpCtxDeactReq, OWN),
    RTK_ROW(SM_MOD_PDP_CTX_REQ, sm4_05PdpCtxModReq, nullptr),
    RTK_ROW(CAPI_SM_PDP_MOD_RSP, sm4_06CapiSmPdpModRsp, nullptr),
    RTK_ROW(SNSM_MOD_RSP, sm4_07SndcpModRsp, OWN),
    RTK_ROW(SNSM_STATUS_REQ, sm4_08SndcpStatusReq, OWN),
    RTK_ROW(SM_TSNDCP, sm4_09TimerSndcpExpired, OWN),
    RTK_ROW(SM_REL_IND, sm2_10DetachInd, s_sm_Idle),
    RTK_ROW(SM_STATUS_IND, sm2_07StatusInd, nullptr),
    RTK_ROW(SM_T3380, smNothing, nullptr),
    RTK_ROW(SM_T3390, smNothing, nullptr),
    RTK_DEFAULT_ROW(sm4_01OtherEvents, nullptr),
};

void sm0_01InitProcess() {
  for (u8 i = 0; i < SM_NB_ENTITIES; ++i) {
    u8 inst = 0;
    if (Rtk05_3CreateProcessInstance(PROCESS_SM, &inst) != RTK_OK || inst >= SM_NB_ENTITIES) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD6000101);
      return;
    }
    t_sm_Context& c = a_sm_EntityContextTable[inst];
    c.p_DeactivateMsg = nullptr;
    c.p_MsgToRepeat = nullptr;
    c.v_EntityNumber = inst;
    sm5_01InitContext(&c);
    Rtk05_6SetProcessInstanceUserData(PROCESS_SM, inst, reinterpret_cast<t_RtkWord>(&c));
  }
  v_sm_PDPActReqDuringRAU = 0;
  v_sm_StoredSmEntity = SM_NB_ENTITIES;
}
