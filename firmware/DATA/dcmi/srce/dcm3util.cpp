// The data call manager's helpers: message building, the transaction and application records,
// profile completion, bearer availability, the IP stack's bring-up and tear-down per application,
// counters and the answers to the applications.
#include <cstring>

#include "basictypes.h"
#include "dcmi.h"
#include "dcmpriv.h"
#include "din3def.h"
#include "bsd.h"
#include "ipstack.h"
#include "l23sndcp.h"
#include "rap.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvgprsi.h"
#include "spvneti.h"
#include "upv0fct.h"

t_dcm_ContextTable* p_ContextTable[DCM_NB_TRANSACTIONS];
u8 v_dcm_CurrentInstance = 0;
u8 v_dcm_StopAllTransactionsFlag = 0;
u8 v_dcm_StopAllRequester = PROCESS_MMI;
t_dcm_BearersInfos s_dcm_BearersInfos;

namespace {
// The records behind p_ContextTable and the applications: one context and three applications
// per transaction instance.
t_dcm_ContextTable a_Contexts[DCM_NB_TRANSACTIONS];
t_dcm_ConnectedApplications a_Applications[DCM_NB_TRANSACTIONS][DCM_MAX_APPLICATIONS];
bool a_AppInUse[DCM_NB_TRANSACTIONS][DCM_MAX_APPLICATIONS];

t_ProcessIdentity Me() { return Rtk_Identity(v_dcm_CurrentInstance, PROCESS_DCM); }

// Login data leave no trace behind a transaction.
void Wipe(void* pp_Data, std::size_t vp_Size) {
  volatile u8* p = static_cast<volatile u8*>(pp_Data);
  for (std::size_t i = 0; i < vp_Size; ++i) p[i] = 0;
}

u8 TextLength(const char* pp_Text, std::size_t vp_Max) {
  std::size_t n = 0;
  while (n < vp_Max && pp_Text[n] != 0) ++n;
  return static_cast<u8>(n);
}
}  // namespace

const t_MsgHeader* dcm_Msg(const t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.p_Message; }

const u8* dcm_KernelBody(const t_MsgHeader* pp_Msg, u16 vp_Need) {
  if (pp_Msg->v_Length < sizeof(t_MsgHeader) + vp_Need) return nullptr;
  return reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader);
}

const u8* dcm_AppiBody(const t_MsgHeader* pp_Msg, u16 vp_Need) {
  if (pp_Msg->v_Length < UPV_APPI_HEADER_SIZE + vp_Need) return nullptr;
  return reinterpret_cast<const u8*>(pp_Msg) + UPV_APPI_HEADER_SIZE;
}

void dcm_SendToApp(t_ProcessIdentity sp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const u16 size = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  if (vp_Len) std::memcpy(m + 1, pp_Body, vp_Len);
  m->v_Length = size;
  Rtk05_2SendMsgToProcess(Me(), sp_To, vp_Op, m);
}

void dcm_SendErr(t_ProcessIdentity sp_To, t_OperationType vp_Op, u8 vp_AppId, u8 vp_Select, u8 vp_Cause) {
  const u8 b[4] = {vp_AppId, vp_Select, vp_Cause, 0};
  dcm_SendToApp(sp_To, vp_Op, b, sizeof b);
}

void dcm_SendAppId(t_ProcessIdentity sp_To, t_OperationType vp_Op, u8 vp_AppId) {
  const u8 b[4] = {vp_AppId, 0, 0, 0};
  dcm_SendToApp(sp_To, vp_Op, b, sizeof b);
}

void dcm_SendAppi(u8 vp_ToProcess, u8 vp_ToInstance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const u16 size = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Len);
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  if (vp_Len) std::memcpy(m + UPV_APPI_HEADER_SIZE, pp_Body, vp_Len);
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = size;
  rap1_1SendAppiMessage(PROCESS_DCM, v_dcm_CurrentInstance, vp_ToProcess, vp_ToInstance, vp_Op, h);
}

void dcm_SendInternal(u8 vp_ToInstance, t_OperationType vp_Op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  std::memset(m, 0, sizeof *m);
  m->v_Length = sizeof *m;
  Rtk05_2SendMsgToProcess(Me(), Rtk_Identity(vp_ToInstance, PROCESS_DCM), vp_Op, m);
}

void dcm_Forward(const t_MsgHeader* pp_Msg, u8 vp_Instance) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(pp_Msg->v_Length));
  std::memcpy(m, pp_Msg, pp_Msg->v_Length);
  m->s_Receiver = Rtk_Identity(vp_Instance, PROCESS_DCM);
  Rtk05_10SendFilledMsgToProcess(m);
}

t_dcm_ContextTable* dcm_Ctx() {
  if (v_dcm_CurrentInstance == 0 || v_dcm_CurrentInstance > DCM_NB_TRANSACTIONS) return nullptr;
  return p_ContextTable[v_dcm_CurrentInstance - 1];
}

t_dcm_ContextTable* dcm3_6CreateAndSetTransactionZone(u8 vp_Instance, const t_dcm_Profile* pp_Profile) {
  t_dcm_ContextTable* c = &a_Contexts[vp_Instance - 1];
  std::memset(c, 0, sizeof *c);
  if (pp_Profile->v_BearerType == DCM_BEARER_CSD)
    c->u_BearerProfile.s_Csd = pp_Profile->s_CsdBearerProfile;
  else
    c->u_BearerProfile.s_Gprs = pp_Profile->s_GprsBearerProfile;
  c->v_BearerType = pp_Profile->v_BearerType;
  c->v_CallConnectionState = DCM_CALL_NOT_CONNECTED;
  c->v_CallId = DCM_NO_CALL;
  c->v_NSapi = 0;
  p_ContextTable[vp_Instance - 1] = c;
  return c;
}

bool dcm3_2DedicatedAppliFound(t_ProcessIdentity sp_App, u8 vp_AppId, u8* pp_Instance, u8* pp_Slot) {
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i) {
    const t_dcm_ContextTable* c = p_ContextTable[i];
    if (!c) continue;
    for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
      const t_dcm_ConnectedApplications* a = c->p_ConnectedApplications[s];
      if (a && a->s_ProcessIdentity == sp_App && a->v_ApplicationId == vp_AppId) {
        if (pp_Instance) *pp_Instance = static_cast<u8>(i + 1);
        if (pp_Slot) *pp_Slot = s;
        return true;
      }
    }
  }
  return false;
}

u8 dcm3_20NumberOfAppliConnected(const t_dcm_ContextTable* pp_Ctx) {
  u8 n = 0;
  if (pp_Ctx)
    for (const t_dcm_ConnectedApplications* a : pp_Ctx->p_ConnectedApplications) n += a != nullptr;
  return n;
}

u8 dcm3_4CSDTransactionActive() {
  for (u8 i = 0; i < DCM_NB_TRANSACTIONS; ++i)
    if (p_ContextTable[i] && p_ContextTable[i]->v_BearerType == DCM_BEARER_CSD) return static_cast<u8>(i + 1);
  return 0;
}

t_dcm_ConnectedApplications* dcm3_7CreateAndSetAppliZone(t_dcm_ContextTable* pp_Ctx, t_ProcessIdentity sp_App,
                                                         u8 vp_AppId, u8 vp_StackMode) {
  const u8 t = static_cast<u8>(pp_Ctx - a_Contexts);
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    if (pp_Ctx->p_ConnectedApplications[s]) continue;
    t_dcm_ConnectedApplications* a = &a_Applications[t][s];
    *a = {};
    a->s_ProcessIdentity = sp_App;
    a->v_PPPInstance = BSD_NO_INSTANCE;
    a->v_ApplicationId = vp_AppId;
    a->v_StackMode = vp_StackMode;
    a->v_StackStatus = DCM_STACK_DOWN;
    a->v_TransactionState = DCM_TS_STARTING;
    a_AppInUse[t][s] = true;
    pp_Ctx->p_ConnectedApplications[s] = a;
    return a;
  }
  return nullptr;
}

void dcm_RemoveAppli(t_dcm_ContextTable* pp_Ctx, u8 vp_Slot) {
  if (!pp_Ctx || vp_Slot >= DCM_MAX_APPLICATIONS || !pp_Ctx->p_ConnectedApplications[vp_Slot]) return;
  const u8 t = static_cast<u8>(pp_Ctx - a_Contexts);
  a_AppInUse[t][vp_Slot] = false;
  a_Applications[t][vp_Slot] = {};
  pp_Ctx->p_ConnectedApplications[vp_Slot] = nullptr;
}

u8 dcm_SlotOfSender(const t_dcm_ContextTable* pp_Ctx, const t_MsgHeader* pp_Msg, u8 vp_AppId) {
  if (!pp_Ctx) return 255;
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    const t_dcm_ConnectedApplications* a = pp_Ctx->p_ConnectedApplications[s];
    if (a && a->s_ProcessIdentity == pp_Msg->s_Transmitter && a->v_ApplicationId == vp_AppId) return s;
  }
  return 255;
}

u8 dcm3_13AppliFoundWithPppInstance(const t_dcm_ContextTable* pp_Ctx, u32 vp_PppInstance) {
  if (!pp_Ctx) return 255;
  for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) {
    const t_dcm_ConnectedApplications* a = pp_Ctx->p_ConnectedApplications[s];
    if (a && a->v_StackStatus != DCM_STACK_DOWN && a->v_PPPInstance == vp_PppInstance) return s;
  }
  return 255;
}

void dcm_EndTransaction() {
  t_dcm_ContextTable* c = dcm_Ctx();
  if (c) {
    for (u8 s = 0; s < DCM_MAX_APPLICATIONS; ++s) dcm_RemoveAppli(c, s);
    Wipe(c, sizeof *c);
    p_ContextTable[v_dcm_CurrentInstance - 1] = nullptr;
  }
  dcm_SendInternal(0, DCM_END_COMMUNICATION_IND);
}

void dcm3_25CsdAndGprsProfileConfiguration(t_dcm_Profile* pp_Profile) {
  if (pp_Profile->v_BearerType == DCM_BEARER_CSD) {
    t_dcm_CsdBearerProfile& p = pp_Profile->s_CsdBearerProfile;
    if (!(p.v_CsdBearerProfileMask & DCM_CSD_MASK_NUMBER))
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_NO_NUMBER);
    if (!(p.v_CsdBearerProfileMask & DCM_CSD_MASK_BC)) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_NO_BC);
    if (!(p.v_CsdBearerProfileMask & DCM_CSD_MASK_USER)) std::memset(p.s_LoginPassword.a_UserName, 0, 33);
    if (!(p.v_CsdBearerProfileMask & DCM_CSD_MASK_PASSWORD)) std::memset(p.s_LoginPassword.a_Password, 0, 33);
    // The texts end within their fields whatever the application sent.
    p.s_LoginPassword.a_UserName[32] = p.s_LoginPassword.a_Password[32] = 0;
    return;
  }
  t_dcm_GprsBearerProfile& p = pp_Profile->s_GprsBearerProfile;
  const u16 mask = p.v_GprsBearerProfileMask;
  // QoS left out: the subscribed QoS (0 in every field, 3GPP TS 24.008 10.5.6.5).
  if (!(mask & DCM_GPRS_MASK_QOS)) p.s_QoS = {};
  if (!(mask & DCM_GPRS_MASK_QOS_MIN)) p.s_QoSMin = {};
  if (!(mask & DCM_GPRS_MASK_ADDRESS)) p.s_PdPAddressInfo = {};
  if (!(mask & DCM_GPRS_MASK_TYPE)) p.s_PdPType = {1, 0x21};
  if (!(mask & DCM_GPRS_MASK_APN)) p.s_Apn = {};
  if (p.v_IdOrPcoType == 0) {
    if (!(mask & DCM_GPRS_MASK_USER)) std::memset(p.u_IdOrPco.s_LoginPassword.a_UserName, 0, 33);
    if (!(mask & DCM_GPRS_MASK_PASSWORD)) std::memset(p.u_IdOrPco.s_LoginPassword.a_Password, 0, 33);
    p.u_IdOrPco.s_LoginPassword.a_UserName[32] = p.u_IdOrPco.s_LoginPassword.a_Password[32] = 0;
  }
  if (!(mask & DCM_GPRS_MASK_HCOMP)) p.v_HComp = 0;
  if (!(mask & DCM_GPRS_MASK_DCOMP)) p.v_DComp = 0;
  if (p.s_PdPAddressInfo.v_Length > SM_MAX_PDP_ADDRESS) p.s_PdPAddressInfo.v_Length = SM_MAX_PDP_ADDRESS;
}

bool dcm2_2BearerAvailability(u8 vp_BearerType) {
  const t_dcm_BearersInfos& b = s_dcm_BearersInfos;
  if (vp_BearerType == DCM_BEARER_CSD) return b.v_GsmNetworkRegistrationState == 1 && !b.v_CsdCallInProgress;
  if (vp_BearerType == DCM_BEARER_GPRS) return b.v_GprsNetworkRegistrationState != 0 && !b.v_CsdCallInProgress;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_BEARER_TYPE);
  return false;
}

u8 dcm2_4ReasonForBearerFailure(u8 vp_BearerType) {
  const t_dcm_BearersInfos& b = s_dcm_BearersInfos;
  const bool there = vp_BearerType == DCM_BEARER_CSD ? b.v_GsmNetworkRegistrationState == 1
                                                     : b.v_GprsNetworkRegistrationState == DCM_GPRS_AVAILABLE;
  return there ? DCM_CAUSE_BEARER_NOT_AVAILABLE : DCM_CAUSE_REFUSED;
}

u8 dcm2_5GetGprsNetworkAvailability() { return s_dcm_BearersInfos.v_GprsNetworkRegistrationState; }
bool dcm2_6GprsAvailableForSms() { return dcm2_5GetGprsNetworkAvailability() == DCM_GPRS_AVAILABLE; }

u8 dcm3_42RetrieveErrFromIPStack(u32 vp_PppInstance) {
  switch (_bsd_get_failure_cause(static_cast<PPPInstance>(vp_PppInstance))) {
    case 2:
      return 2;
    case 3:
      return 0;
    case 6:
      return 1;
    default:
      return 3;
  }
}

void dcm3_39GprsGetNbOfBytes(t_ProcessIdentity sp_App, u8 vp_AppId, u32* pp_Rx, u32* pp_Tx) {
  *pp_Rx = *pp_Tx = 0;
  u8 inst = 0;
  if (!dcm3_2DedicatedAppliFound(sp_App, vp_AppId, &inst, nullptr)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_COUNTER_UNKNOWN);
    return;
  }
  const t_dcm_ContextTable* c = p_ContextTable[inst - 1];
  if (c->v_BearerType != DCM_BEARER_GPRS) return;
  if (c->v_CallConnectionState != DCM_CALL_CONNECTED) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DCM_ERR_COUNTER_NOT_CONNECTED);
    return;
  }
  spg1_080GetNbBytes(c->v_NSapi, pp_Rx, pp_Tx);
}

void dcm3_43AbortAttachIfNeeded() {
  for (const t_dcm_ContextTable* c : p_ContextTable)
    if (c && c->v_BearerType == DCM_BEARER_GPRS) return;
  const u8 saved = v_dcm_CurrentInstance;
  v_dcm_CurrentInstance = 0;
  const u8 b[2] = {0x40, 0};
  dcm_SendAppi(PROCESS_SPN, 0, APPI_NET_GPRS_SWITCH_CLASS_REQ, b, sizeof b);
  v_dcm_CurrentInstance = saved;
}

void dcm3_9SendToMapiStartTransErr(const t_dcm_ConnectedApplications* pp_App, u8 vp_Select, u8 vp_Cause) {
  dcm_SendErr(pp_App->s_ProcessIdentity, MAPI_DCM_START_TRANSACTION_ERR, pp_App->v_ApplicationId, vp_Select, vp_Cause);
}
void dcm3_11SendToMapiStopTransCnf(const t_dcm_ConnectedApplications* pp_App) {
  dcm_SendAppId(pp_App->s_ProcessIdentity, MAPI_DCM_STOP_TRANSACTION_CNF, pp_App->v_ApplicationId);
}
void dcm3_14SendToMapiAsyncStopTransInd(const t_dcm_ConnectedApplications* pp_App) {
  dcm_SendErr(pp_App->s_ProcessIdentity, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, pp_App->v_ApplicationId,
              pp_App->v_CauseSelect, pp_App->v_Cause);
}
void dcm3_32SendToMapiStartCounterInd(const t_dcm_ConnectedApplications* pp_App) {
  dcm_SendAppId(pp_App->s_ProcessIdentity, MAPI_DCM_START_COUNTER_IND, pp_App->v_ApplicationId);
}

void dcm3_33SendToMapiStopCounterInd(const t_dcm_ContextTable* pp_Ctx, const t_dcm_ConnectedApplications* pp_App) {
  t_dcm_MapiCounterTransactionInfo r{};
  if (pp_Ctx->v_BearerType == DCM_BEARER_GPRS) {
    u32 rx = 0, tx = 0;
    spg1_080GetNbBytes(pp_Ctx->v_NSapi, &rx, &tx);
    if (tx != 0xFFFFFFFF) sn5_62SaveDataVolume(pp_Ctx->v_NSapi, 1, tx);
    if (rx != 0xFFFFFFFF) sn5_62SaveDataVolume(pp_Ctx->v_NSapi, 0, rx);
    r.v_TxNbBytes = tx;
    r.v_RxNbBytes = rx;
  }
  r.v_ApplicationId = pp_App->v_ApplicationId;
  dcm_SendToApp(pp_App->s_ProcessIdentity, MAPI_DCM_STOP_COUNTER_IND, &r.v_TxNbBytes, sizeof r - sizeof r.s_Header);
}

// The network description of an application (its credentials cut to 31 characters).
bool dcm_StackUp(t_dcm_ContextTable* pp_Ctx, t_dcm_ConnectedApplications* pp_App, u8* pp_Cause) {
  t_IPNetDesc d{};
  const t_dcm_LoginPassword* login = nullptr;
  if (pp_Ctx->v_BearerType == DCM_BEARER_CSD) {
    d.ipn_ntype = ENIP_NTYPE_CSD;
    d.ipn_nsapi = 255;
    d.ipn_localAddr = 0xFFFFFFFF;
    login = &pp_Ctx->u_BearerProfile.s_Csd.s_LoginPassword;
  } else {
    d.ipn_ntype = ENIP_NTYPE_GPRS;
    d.ipn_nsapi = pp_Ctx->v_NSapi;
    u32 a = 0;
    const t_spg_PdpAddressInfo& g = pp_Ctx->s_PdPAddressInfoNeg;
    for (u8 i = 0; i < g.v_Length && i < 4; ++i) a = (a << 8) | g.a_AddressInfo[i];
    d.ipn_localAddr = a;
    if (pp_Ctx->u_BearerProfile.s_Gprs.v_IdOrPcoType == 0)
      login = &pp_Ctx->u_BearerProfile.s_Gprs.u_IdOrPco.s_LoginPassword;
    d.ipn_PCO = &pp_Ctx->s_PcoNeg;
  }
  d.ipn_appId = {Rtk_IdentityProcess(pp_App->s_ProcessIdentity), Rtk_IdentityInstance(pp_App->s_ProcessIdentity)};
  d.ipn_dcmId = {PROCESS_DCM, v_dcm_CurrentInstance};
  if (login) {
    d.username_len = TextLength(login->a_UserName, 31);
    d.password_len = TextLength(login->a_Password, 31);
    std::memcpy(d.username, login->a_UserName, d.username_len);
    std::memcpy(d.password, login->a_Password, d.password_len);
  }
  PPPInstance inst = BSD_NO_INSTANCE;
  const s32 r = _bsd_stack_up(&d, &inst);
  Wipe(d.username, sizeof d.username);
  Wipe(d.password, sizeof d.password);
  if (r == -1) {
    pp_App->v_PPPInstance = inst;
    *pp_Cause = inst < ENIP_NB_APPLICATIONS ? dcm3_42RetrieveErrFromIPStack(inst) : 3;
    return false;
  }
  pp_App->v_PPPInstance = inst;
  pp_App->v_StackStatus = DCM_STACK_REQUESTED;
  return true;
}

bool dcm_StackDown(t_dcm_ConnectedApplications* pp_App) {
  return _bsd_stack_down(static_cast<PPPInstance>(pp_App->v_PPPInstance)) != -1;
}
