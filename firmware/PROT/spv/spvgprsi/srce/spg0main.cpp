// GPRS context supervisor (process 48): the process, its state tables and their handlers,
// and the messages it writes to session management, SNDCP, the access process and the
// applications.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "l23sndcp.h"
#include "rap.h"
#include "rtkconf.h"
#include "spg_priv.h"
#include "upv3bcd.h"

namespace {

constexpr u16 k_FdnBlock = 0x0F5C;  // first octet not 0: the dial string is checked for GPRS
// Room kept for the dial-string record behind four leading octets, so the body of the check
// request is 4 + 168 = 172 octets long however much of that room the record fills.
constexpr u16 k_RestrictionData = 168;
constexpr u8 k_FdnCheckOnly = 2;
// 0 can stand for "none" because the table's NSAPIs run from 5 to 15.
constexpr u8 k_NoNsapi = 0;

t_upv_RcvObject s_spg_CurrCtxt = {};
// The activation request waiting for the restriction check (owned copy) and its NSAPI.
t_spg_PdpActivateReq* p_spg_MemorizedPdpActivateReq = nullptr;
// Kept apart from the request copy on purpose: when the application withdraws during the check the
// copy goes, but this number stays, so the row can still be found and freed when the check
// answers.
u8 v_spg_MemorizedNsapi = k_NoNsapi;
// The QoS of an accepted modification; the cause of a network deactivation or of a refused
// modification.
t_spg_Qos s_Qos_Modified = {};
// Filled when a deactivation indication arrives or a modification is refused, and read when the
// completion is reported, because the handlers take nothing but the NSAPI from the completing
// message.
u8 v_spg_KeptCause = 0, v_spg_KeptCauseSelect = 0;

// Valid only when the received object is a message; spg0_00DefaultCase, which also meets timers
// and events, tests the object type first.
const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
u8 Sender(const t_RtkObject* o) { return Rtk_IdentityInstance(Msg(o)->s_Transmitter); }

// A received message read as record T: what it holds, the rest zeros.
template <typename T>
T Read(const t_RtkObject* o) {
  // Starting from zeros makes a short message harmless to read: a field it does not reach is 0,
  // and an NSAPI of 0 lies outside 5-15.
  T r{};
  const t_MsgHeader* m = Msg(o);
  // v_Length counts the header as well, as in NewMsg, so it compares directly with the record
  // size; the smaller of the two bounds the copy on both sides.
  std::memcpy(&r, m, m->v_Length < sizeof r ? m->v_Length : sizeof r);
  return r;
}
// Octet i of an APPI body (0 beyond it).
u8 BodyAt(const t_RtkObject* o, u16 i) { return i < upv_BodyLen(Msg(o)) ? upv_Body(Msg(o))[i] : 0; }

// Must be called while the row is still held: a free row carries instance 255, and the caller's
// default would then be the address. Handlers therefore write to the application before they
// deallocate.
u8 InstanceOf(u8 vp_Nsapi, u8 vp_Default) {
  const t_spg_Nsapi_Context* r = spg1_RowOf(vp_Nsapi);
  return r != nullptr && r->v_Instance != 255 ? r->v_Instance : vp_Default;
}

// ---- Writers ------------------------------------------------------------------------------------
template <typename T>
void SendSm(T* pp_Msg, t_OperationType vp_Op) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPG), Rtk_Identity(0, PROCESS_SMR), vp_Op,
                          reinterpret_cast<t_MsgHeader*>(pp_Msg));
}
// Gives a zeroed kernel block with its length already set, or null when no memory is left, which
// each writer tests before filling it. The length goes in after the clearing, which would
// otherwise wipe it.
template <typename T>
T* NewMsg() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  if (m == nullptr) return nullptr;
  std::memset(m, 0, sizeof(T));
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = sizeof(T);
  return m;
}

// Turns the application's profile into SM's activation request. SM gets the profile's requested
// QoS; the minimum stays in the NSAPI row, where spg1_120CheckQos compares it with what is
// granted.
void spg2_010CapiSmPdpActReq(u8 vp_Nsapi, const t_spg_PdpActivateReq& sp_Req) {
  auto* r = NewMsg<t_sm_CapiSmPdpActReq>();
  if (r == nullptr) return;
  const t_spg_GprsBearerProfile& p = sp_Req.s_GprsBearerProfile;
  // The length comes from the application, so it is cut to the array size before it steers the
  // copy below.
  const u8 addr = p.s_PdpAddressInfo.v_Length <= SM_MAX_PDP_ADDRESS ? p.s_PdpAddressInfo.v_Length : SM_MAX_PDP_ADDRESS;
  // SM's address length also counts the two type octets: a 4-octet IPv4 address goes out with
  // length 6, and an empty one, where the address is left to the network, with length 2.
  r->s_PdpAddress.v_Length = static_cast<u8>(addr + 2);
  r->s_PdpAddress.v_PdpTypeOrg = p.s_PdpType.v_PdpTypeOrg;
  r->s_PdpAddress.v_PdpAddressType = p.s_PdpType.v_PdpAddressType;
  std::memcpy(r->s_PdpAddress.a_AddressInfo, p.s_PdpAddressInfo.a_AddressInfo, addr);
  r->s_Qos = p.s_Qos;
  r->s_Apn = p.s_Apn;
  // The record is copied whole, so only its length field can reach past the array; cutting it
  // keeps later readers inside. The PCO below is treated the same way.
  if (r->s_Apn.v_Length > SM_MAX_APN) r->s_Apn.v_Length = SM_MAX_APN;
  r->s_Pco = p.s_Pco;
  if (r->s_Pco.v_Length > SM_MAX_PCO) r->s_Pco.v_Length = SM_MAX_PCO;
  r->v_Nsapi = vp_Nsapi;
  SendSm(r, CAPI_SM_PDP_ACT_REQ);
}

void spg2_015CapiSmPdpActErr(u8 vp_Nsapi, u8 vp_CauseSelect, u8 vp_Cause) {
  if (auto* r = NewMsg<t_sm_CapiSmPdpActErr>()) {
    r->v_Nsapi = vp_Nsapi, r->v_CauseSelect = vp_CauseSelect, r->v_Cause = vp_Cause;
    SendSm(r, CAPI_SM_PDP_ACT_ERR);
  }
}
void spg2_020CapiSmPdpDeactReq(u8 vp_Nsapi, u8 vp_CauseSelect, u8 vp_Cause) {
  if (auto* r = NewMsg<t_sm_CapiSmPdpDeactReq>()) {
    r->v_Nsapi = vp_Nsapi, r->v_CauseSelect = vp_CauseSelect, r->v_Cause = vp_Cause;
    SendSm(r, CAPI_SM_PDP_DEACT_REQ);
  }
}
void SendSmNsapi(u8 vp_Nsapi, t_OperationType vp_Op) {
  if (auto* r = NewMsg<t_sm_CapiSmNsapi>()) {
    r->v_Nsapi = vp_Nsapi;
    SendSm(r, vp_Op);
  }
}
void spg2_025CapiSmPdpDeactRsp(u8 vp_Nsapi) { SendSmNsapi(vp_Nsapi, CAPI_SM_PDP_DEACT_RSP); }
void spg2_030CapiSmPdpModRsp(u8 vp_Nsapi) { SendSmNsapi(vp_Nsapi, CAPI_SM_PDP_MOD_RSP); }

// Applications are addressed as instances of the data call manager, so the instance alone selects
// the receiver.
void ToApp(u8 vp_Instance, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPG, PROCESS_DCM, vp_Instance, vp_Op, pp_Body, vp_Len);
}

void spg2_110AppiSpgPdpActivateCnf(const t_sm_CapiSmPdpActCnf& sp_Cnf) {
  t_spg_PdpActivateCnf c{};
  const u8 len = sp_Cnf.s_PdpAddress.v_Length;
  // Reverse of the sum in spg2_010CapiSmPdpActReq: length 6 gives 4 address octets. A length of 0
  // or 1 gives 0, as the subtraction would otherwise wrap to a huge count in the copy.
  const u8 addr = len < 2 ? 0 : (len - 2 <= SM_MAX_PDP_ADDRESS ? static_cast<u8>(len - 2) : SM_MAX_PDP_ADDRESS);
  c.s_PdpAddressInfo.v_Length = addr;
  std::memcpy(c.s_PdpAddressInfo.a_AddressInfo, sp_Cnf.s_PdpAddress.a_AddressInfo, addr);
  c.s_PdpType.v_PdpTypeOrg = sp_Cnf.s_PdpAddress.v_PdpTypeOrg;
  c.s_PdpType.v_PdpAddressType = sp_Cnf.s_PdpAddress.v_PdpAddressType;
  c.s_Pco = sp_Cnf.s_Pco;
  if (c.s_Pco.v_Length > SM_MAX_PCO) c.s_Pco.v_Length = SM_MAX_PCO;
  c.s_Qos = sp_Cnf.s_Qos;
  c.v_Nsapi = sp_Cnf.v_Nsapi;
  // The record is declared with its APPI header, but the sender takes a body alone, so pointer and
  // length both skip the 12 header octets. NSAPI thus lands at body octet 284.
  ToApp(InstanceOf(sp_Cnf.v_Nsapi, 0), APPI_GCALL_PDP_ACTIVATE_CNF,
        reinterpret_cast<const u8*>(&c) + UPV_APPI_HEADER_SIZE, sizeof c - UPV_APPI_HEADER_SIZE);
}
void spg2_115AppiSpgPdpActivateErr(u8 vp_Instance, u8 vp_CauseSelect, u8 vp_Cause) {
  const u8 b[2] = {vp_CauseSelect, vp_Cause};
  ToApp(vp_Instance, APPI_GCALL_PDP_ACTIVATE_ERR, b, sizeof b);
}
void spg2_120AppiSpgPdpDeactivateCnf(u8 vp_Nsapi, u8 vp_Instance) {
  const u8 b[1] = {vp_Nsapi};
  ToApp(vp_Instance, APPI_GCALL_PDP_DEACTIVATE_CNF, b, sizeof b);
}
void spg2_127AppiSpgPdpDeactivateErr(u8 vp_Instance) {
  // Cause first, then cause select: the opposite order to the activation error above. The
  // deactivation complete indication also puts the cause first, so these arrays cannot be swapped
  // for one another.
  const u8 b[2] = {SPG_CAUSE_REGULAR_DEACTIVATION, SPG_CAUSE_SELECT};
  ToApp(vp_Instance, APPI_GCALL_PDP_DEACTIVATE_ERR, b, sizeof b);
}
void spg2_130AppiSpgPdpDeactivateCompleteInd(u8 vp_Nsapi) {
  const u8 b[3] = {vp_Nsapi, v_spg_KeptCause, v_spg_KeptCauseSelect};
  ToApp(InstanceOf(vp_Nsapi, 0), APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND, b, sizeof b);
}
void spg2_140AppiSpgPdpModificationCompleteInd(u8 vp_Nsapi) {
  // Nine octets: the QoS in 0-4, zeros in 5-7 and the NSAPI in octet 8. The QoS comes from
  // s_Qos_Modified, which spg1_050SmPdpModInd filled when it accepted the change.
  u8 b[SPG_MOD_COMPLETE_NSAPI + 1] = {};
  std::memcpy(b, &s_Qos_Modified, sizeof s_Qos_Modified);
  b[SPG_MOD_COMPLETE_NSAPI] = vp_Nsapi;
  ToApp(InstanceOf(vp_Nsapi, 0), APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND, b, sizeof b);
}
// Takes a row index, not an NSAPI: row 0 is NSAPI 5, row 10 is NSAPI 15.
void spg2_145AppiSpgPdpRelInd(u8 vp_Row, u8 vp_CauseSelect, u8 vp_Cause) {
  const u8 b[2] = {vp_CauseSelect, vp_Cause};
  ToApp(InstanceOf(static_cast<u8>(vp_Row + SPG_FIRST_NSAPI), 0), APPI_GCALL_PDP_RELEASE_IND, b, sizeof b);
}

// Process and instance here are those named in the request's body, the receivers of the context's
// data, and may differ from the application that sent the request.
void spg2_170SnRegisterReq(u8 vp_Nsapi, u8 vp_HComp, u8 vp_DComp, u8 vp_Process, u8 vp_Instance) {
  auto* r = NewMsg<t_sn_RegisterReq>();
  if (r == nullptr) return;
  r->s_NsapiCompDesc.v_Process = vp_Process;
  r->s_NsapiCompDesc.v_Instance = vp_Instance;
  r->s_NsapiCompDesc.v_UseRfc1144Comp = vp_HComp;
  r->s_NsapiCompDesc.v_UseV42BisComp = vp_DComp;
  r->s_NsapiCompDesc.v_UseDefaultParameter = 1;
  r->v_Nsapi = vp_Nsapi;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPG), Rtk_Identity(0, PROCESS_SN), SN_REGISTER_REQ, &r->s_Header);
}

// Fixed-dialling check of the GPRS dial string: a call (type 0), the check only, "*99#" of
// type and plan 0x80, configuration 0, no bearer capability.
void spg2_230SendCheckRestrictionReq() {
  // Cleared first, so octets 2 and 3 and all room behind the dial string go out as 0.
  u8 b[4 + k_RestrictionData] = {};
  b[0] = 0;
  b[1] = k_FdnCheckOnly;
  t_upv_PhoneNumberAndDtmf nd = {};
  nd.v_TonNpi = 0x80;
  nd.v_Config = 0;
  // Exactly four characters are copied, without a terminator; what follows them is already 0 from
  // the initialisation.
  std::memcpy(nd.a_PhoneNumAndDtmf, "*99#", 4);
  std::memcpy(b + 4, &nd, sizeof nd);
  upv_SendSpv(PROCESS_SPG, PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ, b, sizeof b);
}

void spg2_160SpvDiscRsp() { upv_SendSpv(PROCESS_SPG, PROCESS_ACC, SPV_GCALL_DISCONNECT_RSP, nullptr, 0); }

bool spg2_232FdnCheckRequested() {
  // A block that cannot be read counts as "no check wanted", and the activation goes straight to
  // SM.
  const u8* b = hfd2_30ReadBlockNameInRamImage(k_FdnBlock);
  return b != nullptr && b[0] != 0;
}

// May be called with nothing held. Clearing the pointer matters as much as freeing the block: in
// the restriction check state a null pointer is the sign that the activation was withdrawn.
void ReleaseMemorized() {
  if (p_spg_MemorizedPdpActivateReq != nullptr) RtkReleaseMemory(p_spg_MemorizedPdpActivateReq);
  p_spg_MemorizedPdpActivateReq = nullptr;
}

// The NSAPI a deactivation request names: its own, or when 0 that of the requester's instance.
u8 DeactivationNsapi(const t_RtkObject* o) {
  // A request without a body also reads as 0 and falls back to the requester's instance. The
  // result can still be 0 when that instance has no context, so callers check the row's state
  // before using it.
  const u8 n = BodyAt(o, 0);
  return n != 0 ? n : spg1_100SearchNsapiAssociateToInstance(Sender(o));
}

// When the aborting list is not empty, the deactivation of its first NSAPI goes to SM and the
// state stays; otherwise Idle.
t_RtkState NextAbortingOrIdle() {
  if (v_spg_AbortingNsapi[0] == 0) return a_spg_Idle;
  // The entry stays listed until SM confirms, when spg1_047SmPdpDeactCnfAfterBadQos removes it and
  // comes back here. Withdrawn contexts are thus deactivated one after another: with 6 and 7
  // listed, 7 is requested only after 6 is confirmed.
  spg2_020CapiSmPdpDeactReq(v_spg_AbortingNsapi[1], SPG_CAUSE_SELECT, SPG_CAUSE_REGULAR_DEACTIVATION);
  return nullptr;
}

// ---- Handlers -----------------------------------------------------------------------------------
t_RtkState StartInit(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spg_CurrCtxt);
  ReleaseMemorized();
  v_spg_MemorizedNsapi = k_NoNsapi;
  spg1_001InitGlobalDatas();
  acc3_130EndOfSpvInit(PROCESS_SPG, Msg(o));
  return a_spg_Idle;
}

// Takes a row, checks the requested QoS against the application's own minimum, fills the row and
// registers with SNDCP. Then either SM is asked at once or the request is parked until the dial
// string check answers. Both early refusals leave the state at Idle.
t_RtkState spg1_005PdpActivateReq(t_RtkObject* o) {
  const t_spg_PdpActivateReq req = Read<t_spg_PdpActivateReq>(o);
  const u8 requester = Sender(o);
  u8 nsapi = 0;
  spg1_070AllocateNsapi(&nsapi);
  t_spg_Nsapi_Context* row = spg1_RowOf(nsapi);
  // Allocation writes 255 when seven contexts are active and 0 when no NSAPI is free; neither has
  // a row, so both end in cause 26.
  if (row == nullptr) {
    spg2_115AppiSpgPdpActivateErr(requester, SPG_CAUSE_SELECT, SPG_CAUSE_NO_NSAPI);
    return nullptr;
  }
  // Must precede the check below, which reads the minimum from the row and not from the request.
  row->s_QosMin = req.s_GprsBearerProfile.s_QosMin;
  if (!spg1_120CheckQos(&req.s_GprsBearerProfile.s_Qos, nsapi)) {
    spg2_115AppiSpgPdpActivateErr(requester, SPG_CAUSE_SELECT, SPG_CAUSE_QOS_NOT_ACCEPTED);
    spg1_075DeallocateNsapi(nsapi);
    return nullptr;
  }
  // The row needs a copy of its own because req is a local that ends with this handler. The row
  // owns the block, and it is released with the row.
  auto* profile = static_cast<t_spg_GprsBearerProfile*>(RtkGetMemory(sizeof(t_spg_GprsBearerProfile)));
  if (profile != nullptr) std::memcpy(profile, &req.s_GprsBearerProfile, sizeof *profile);
  row->v_Process = Rtk_IdentityProcess(Msg(o)->s_Transmitter);
  row->v_Instance = requester;
  row->p_BearerProfile = profile;
  // Sent before either path reaches SM, so the user of the NSAPI is announced to SNDCP ahead of
  // the activation request.
  spg2_170SnRegisterReq(nsapi, req.s_GprsBearerProfile.v_HComp, req.s_GprsBearerProfile.v_DComp, req.v_Process,
                        req.v_Instance);
  if (spg2_232FdnCheckRequested()) {
    ReleaseMemorized();
    p_spg_MemorizedPdpActivateReq = static_cast<t_spg_PdpActivateReq*>(RtkGetMemory(sizeof req));
    if (p_spg_MemorizedPdpActivateReq != nullptr) std::memcpy(p_spg_MemorizedPdpActivateReq, &req, sizeof req);
    v_spg_MemorizedNsapi = nsapi;
    spg2_230SendCheckRestrictionReq();
    return a_spg_WaitPdPCheckRestriction;
  }
  spg2_010CapiSmPdpActReq(nsapi, req);
  return a_spg_WaitPdPActivateReq;
}

// The application withdrew while the check ran: its activation abandoned and its
// deactivation refused, the row freed.
void spg2_231AbortAfterCheckRestriction() {
  // Fetched before the row is freed, since both answers below need it.
  const u8 instance = InstanceOf(v_spg_MemorizedNsapi, 0);
  spg2_115AppiSpgPdpActivateErr(instance, SPG_CAUSE_SELECT, SPG_CAUSE_ABANDONED);
  spg2_127AppiSpgPdpDeactivateErr(instance);
  spg1_075DeallocateNsapi(v_spg_MemorizedNsapi);
  v_spg_MemorizedNsapi = k_NoNsapi;
  ReleaseMemorized();
}

// The dial string is allowed. A null pointer means the application withdrew meanwhile, so nothing
// is sent to SM and the row is given back.
t_RtkState spg1_207CheckRestrictionCnf(t_RtkObject*) {
  if (p_spg_MemorizedPdpActivateReq == nullptr) {
    spg2_231AbortAfterCheckRestriction();
    return a_spg_Idle;
  }
  spg2_010CapiSmPdpActReq(v_spg_MemorizedNsapi, *p_spg_MemorizedPdpActivateReq);
  // Only now may the copy go: the call above builds SM's message out of it.
  ReleaseMemorized();
  return a_spg_WaitPdPActivateReq;
}

t_RtkState spg1_208CheckRestrictionErr(t_RtkObject* o) {
  if (p_spg_MemorizedPdpActivateReq == nullptr) {
    spg2_231AbortAfterCheckRestriction();
    return a_spg_Idle;
  }
  // The checker's cause select and cause are passed on unchanged; an octet missing from its
  // message reads as 0.
  spg2_115AppiSpgPdpActivateErr(InstanceOf(v_spg_MemorizedNsapi, 0), BodyAt(o, 0), BodyAt(o, 1));
  spg1_075DeallocateNsapi(v_spg_MemorizedNsapi);
  v_spg_MemorizedNsapi = k_NoNsapi;
  ReleaseMemorized();
  return a_spg_Idle;
}

// Releases the copy and stays in the state. The application is answered later, when the check
// returns: confirmation and error alike then find the null pointer and run
// spg2_231AbortAfterCheckRestriction.
t_RtkState spg1_206ChkReqPdpDeactivateReq(t_RtkObject*) {
  ReleaseMemorized();
  return nullptr;
}

// Sorts a granted context into kept, withdrawn or too poor a QoS. A non-zero cause means a
// deactivation must follow: the state then stays, and SM's confirmation is handled by
// spg1_047SmPdpDeactCnfAfterBadQos. Example: NSAPI 6 is granted below its minimum, SM gets a
// request with cause 37, and the application hears of the failure once SM confirms.
t_RtkState spg1_020SmPdpActivateCnf(t_RtkObject* o) {
  const t_sm_CapiSmPdpActCnf cnf = Read<t_sm_CapiSmPdpActCnf>(o);
  u8 nsapi = cnf.v_Nsapi;
  u8 cause = 0;
  if (!spg1_InUse(nsapi)) {
    // SM confirms a context no row holds: reported, and the exchange is over for SPG.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4011400);
  } else if (spg2_180NsapiIsAborting(nsapi)) {
    // The application was already told when it withdrew, so no confirmation goes to it; the
    // context SM has just set up must still be taken down.
    cause = SPG_CAUSE_REGULAR_DEACTIVATION;
  } else if (spg1_120CheckQos(&cnf.s_Qos, nsapi)) {
    spg2_110AppiSpgPdpActivateCnf(cnf);
    spg1_115MarkNSapiActivated(nsapi);
  } else {
    cause = SPG_CAUSE_QOS_NOT_ACCEPTED;
  }
  // Another context may have been withdrawn while this activation ran; its deactivation was only
  // listed and starts here. When a cause is already set, the list waits for that deactivation's
  // confirmation.
  if (cause == 0 && v_spg_AbortingNsapi[0] != 0) {
    nsapi = v_spg_AbortingNsapi[1];
    cause = SPG_CAUSE_REGULAR_DEACTIVATION;
  }
  if (cause == 0) return a_spg_Idle;
  spg2_020CapiSmPdpDeactReq(nsapi, SPG_CAUSE_SELECT, cause);
  return nullptr;
}

t_RtkState spg1_015SmPdpActivateRej(t_RtkObject* o) {
  const t_sm_CapiSmPdpActRej rej = Read<t_sm_CapiSmPdpActRej>(o);
  if (!spg1_InUse(rej.v_Nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4010F00);
    // Octet 0 at zero marks the list empty, so going to Idle leaves no pending withdrawal behind.
    v_spg_AbortingNsapi[0] = 0;
    return a_spg_Idle;
  }
  // A withdrawn activation was answered at the withdrawal; a second error would reach an
  // application that no longer expects one.
  if (spg2_180NsapiIsAborting(rej.v_Nsapi)) {
    spg2_200RemoveAbortingNsapi(rej.v_Nsapi);
  } else {
    spg2_115AppiSpgPdpActivateErr(InstanceOf(rej.v_Nsapi, 0), rej.v_CauseSelect, rej.v_Cause);
  }
  spg1_075DeallocateNsapi(rej.v_Nsapi);
  return NextAbortingOrIdle();
}

// Ends two kinds of deactivation, told apart by the aborting list. A listed NSAPI was given up by
// its application, which has its answer already. In the activation state an unlisted one failed
// the QoS check in spg1_020SmPdpActivateCnf, and its application learns that here.
t_RtkState spg1_047SmPdpDeactCnfAfterBadQos(t_RtkObject* o) {
  const u8 nsapi = Read<t_sm_CapiSmPdpDeactCnf>(o).v_Nsapi;
  if (!spg1_InUse(nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4012F24);
    v_spg_AbortingNsapi[0] = 0;
    return a_spg_Idle;
  }
  if (spg2_180NsapiIsAborting(nsapi)) {
    spg2_200RemoveAbortingNsapi(nsapi);
  } else {
    spg2_115AppiSpgPdpActivateErr(InstanceOf(nsapi, 0), SPG_CAUSE_SELECT, SPG_CAUSE_QOS_NOT_ACCEPTED);
  }
  spg1_075DeallocateNsapi(nsapi);
  return NextAbortingOrIdle();
}

// Handles a deactivation request while another exchange with SM is running. Nothing goes to SM
// yet: the NSAPI is listed, the application is answered at once, and the running exchange starts
// the deactivation when it ends.
t_RtkState spg1_036PdpDeactivateReqAbortive(t_RtkObject* o) {
  const u8 nsapi = DeactivationNsapi(o);
  const u8 state = spg1_110CheckNSapi(nsapi);
  // A context already on the list is refused too, so a repeated request cannot list it twice.
  if ((state != SPG_NSAPI_ALLOCATED && state != SPG_NSAPI_ACTIVATED) || spg2_180NsapiIsAborting(nsapi)) {
    spg2_127AppiSpgPdpDeactivateErr(Sender(o));
    return nullptr;
  }
  spg2_190AddAbortingNsapi(nsapi);
  const u8 instance = InstanceOf(nsapi, Sender(o));
  // A row still only allocated has an activation the application is waiting for, so that is ended
  // with cause 38 and the deactivation refused. An activated row gets a plain confirmation.
  if (state == SPG_NSAPI_ALLOCATED) {
    spg2_115AppiSpgPdpActivateErr(instance, SPG_CAUSE_SELECT, SPG_CAUSE_ABANDONED);
    spg2_127AppiSpgPdpDeactivateErr(instance);
  } else {
    spg2_120AppiSpgPdpDeactivateCnf(nsapi, instance);
  }
  return nullptr;
}

t_RtkState spg1_035PdpDeactivateReq(t_RtkObject* o) {
  const u8 nsapi = DeactivationNsapi(o);
  if (!spg1_InUse(nsapi)) {
    spg2_127AppiSpgPdpDeactivateErr(Sender(o));
    return nullptr;
  }
  // The application is confirmed before SM has answered. Listing the NSAPI next is what keeps
  // spg1_047SmPdpDeactCnfAfterBadQos from reporting an activation error when SM's confirmation
  // comes.
  spg2_120AppiSpgPdpDeactivateCnf(nsapi, InstanceOf(nsapi, Sender(o)));
  spg2_190AddAbortingNsapi(nsapi);
  spg2_020CapiSmPdpDeactReq(nsapi, SPG_CAUSE_SELECT, SPG_CAUSE_REGULAR_DEACTIVATION);
  return a_spg_WaitPdPDeactivateReq;
}

t_RtkState spg1_030SmPdpDeactivateInd(t_RtkObject* o) {
  const t_sm_CapiSmPdpDeactInd ind = Read<t_sm_CapiSmPdpDeactInd>(o);
  // An indication for a context that is not held is dropped: no response to SM and no change of
  // state.
  if (!spg1_InUse(ind.v_Nsapi)) return nullptr;
  v_spg_KeptCause = ind.v_Cause;
  v_spg_KeptCauseSelect = ind.v_CauseSelect;
  // SM is answered first; the application is told and the row freed when SM reports completion, so
  // the row must survive until then.
  spg2_025CapiSmPdpDeactRsp(ind.v_Nsapi);
  return a_spg_WaitPdPDeactivateInd;
}

t_RtkState spg1_040SmPdpDeactCompleteInd(t_RtkObject* o) {
  const u8 nsapi = Read<t_sm_CapiSmPdpDeactCompleteInd>(o).v_Nsapi;
  if (!spg1_InUse(nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4012800);
    return a_spg_Idle;
  }
  spg2_130AppiSpgPdpDeactivateCompleteInd(nsapi);
  spg1_075DeallocateNsapi(nsapi);
  return a_spg_Idle;
}

// Accepted or refused, the next state is the same and the message SM sends there tells the
// outcomes apart: a modification completion leads to the new QoS being reported, a deactivation
// confirmation to the loss of the context.
t_RtkState spg1_050SmPdpModInd(t_RtkObject* o) {
  const t_sm_CapiSmPdpModInd ind = Read<t_sm_CapiSmPdpModInd>(o);
  if (!spg1_InUse(ind.v_Nsapi)) return nullptr;
  if (spg1_120CheckQos(&ind.s_Qos, ind.v_Nsapi)) {
    // Held back until SM reports completion, because the completion handler reads only the NSAPI
    // from that message.
    s_Qos_Modified = ind.s_Qos;
    spg2_030CapiSmPdpModRsp(ind.v_Nsapi);
  } else {
    v_spg_KeptCauseSelect = SPG_CAUSE_SELECT;
    v_spg_KeptCause = SPG_CAUSE_QOS_NOT_ACCEPTED;
    spg2_020CapiSmPdpDeactReq(ind.v_Nsapi, SPG_CAUSE_SELECT, SPG_CAUSE_QOS_NOT_ACCEPTED);
  }
  return a_spg_WaitPdPModification;
}

t_RtkState spg1_055SmPdpModCompleteInd(t_RtkObject* o) {
  const u8 nsapi = Read<t_sm_CapiSmPdpModCompleteInd>(o).v_Nsapi;
  if (!spg1_InUse(nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4013700);
    return a_spg_Idle;
  }
  // The row stays as it is: the context lives on with the same minimum QoS.
  spg2_140AppiSpgPdpModificationCompleteInd(nsapi);
  return a_spg_Idle;
}

// The refused modification's deactivation confirmed: a deactivation complete for the application.
t_RtkState ModificationDeactCnf(t_RtkObject* o) {
  const u8 nsapi = Read<t_sm_CapiSmPdpDeactCnf>(o).v_Nsapi;
  if (!spg1_InUse(nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4012800);
    return a_spg_Idle;
  }
  // The indication below takes its causes from these two variables, so they are set to 37 and 73
  // before it is written.
  v_spg_KeptCause = SPG_CAUSE_QOS_NOT_ACCEPTED;
  v_spg_KeptCauseSelect = SPG_CAUSE_SELECT;
  spg2_130AppiSpgPdpDeactivateCompleteInd(nsapi);
  spg1_075DeallocateNsapi(nsapi);
  return a_spg_Idle;
}

// Refuses an activation started by the network: SM gets cause 40 and the row taken for it is
// freed. The state stays, so a procedure running for another context goes on undisturbed.
t_RtkState spg1_010SmPdpActivateInd(t_RtkObject* o) {
  const u8 nsapi = Read<t_sm_CapiSmPdpActInd>(o).v_Nsapi;
  if (!spg1_InUse(nsapi)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4010A00);
    return nullptr;
  }
  spg2_015CapiSmPdpActErr(nsapi, SPG_CAUSE_SELECT, SPG_CAUSE_NETWORK_ACTIVATION);
  spg1_075DeallocateNsapi(nsapi);
  return nullptr;
}

// Answers an activation request that arrives during another exchange. It is refused with cause 41
// unless it matches a running activation that was withdrawn.
t_RtkState spg1_006PdpActivateReqBusy(t_RtkObject* o) {
  const t_spg_PdpActivateReq req = Read<t_spg_PdpActivateReq>(o);
  const u8 running = spg1_107PDPActivationOnGoing(&req.s_GprsBearerProfile);
  if (running != 0) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE40106FE);
  if (running != 0 && spg2_180NsapiIsAborting(running)) {
    // The same activation asked again after its withdrawal: the running one goes on for it.
    spg2_200RemoveAbortingNsapi(running);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE40106FF);
    return nullptr;
  }
  spg2_115AppiSpgPdpActivateErr(Sender(o), SPG_CAUSE_SELECT, SPG_CAUSE_ALREADY_RUNNING);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE401061F);
  return nullptr;
}

// SM has released everything, so each held row is freed, whichever procedure was running. Example:
// NSAPI 5 and 7 are held and 7 was withdrawn; the application of 5 gets the release indication,
// that of 7 nothing more, and both rows become free.
t_RtkState spg1_065SmRelInd(t_RtkObject* o) {
  const t_sm_CapiSmRelInd rel = Read<t_sm_CapiSmRelInd>(o);
  for (u8 i = 0; i < SPG_NB_NSAPI; ++i) {
    const u8 nsapi = static_cast<u8>(i + SPG_FIRST_NSAPI);
    if (!spg1_InUse(nsapi)) continue;
    if (spg2_180NsapiIsAborting(nsapi)) {
      spg2_200RemoveAbortingNsapi(nsapi);
    } else {
      // Sent before the row is freed below, as the receiver's instance is read from the row. The
      // loop index is passed because the writer adds 5 itself.
      spg2_145AppiSpgPdpRelInd(i, rel.v_CauseSelect, rel.v_Cause);
    }
    spg1_075DeallocateNsapi(nsapi);
  }
  v_spg_AbortingNsapi[0] = 0;
  return a_spg_Idle;
}

t_RtkState spg1_140UpvDiscReq(t_RtkObject*) {
  spg2_160SpvDiscRsp();
  return nullptr;
}

// The object type decides where the operation number is found: in the message header, in the low
// 16 bits of the timer number, or a fixed value for events.
t_RtkState spg0_00DefaultCase(t_RtkObject* o) {
  const u16 op = o->v_TypeOfObj == RTK_OBJ_MESSAGE ? Msg(o)->v_OperationType
                 : o->v_TypeOfObj == RTK_OBJ_TIMER ? static_cast<u16>(o->u_ReceivedObj.v_TimerID & 0xFFFF)
                                                   : RTK_OP_EVENTS;
  // The report keeps just the low octet of the operation: 0x3023 gives 0xE4000023, so operations
  // sharing a low octet look alike.
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xE4000000u | (op & 0xFF));
  return nullptr;
}

// The handler's return value is the next state table, and nullptr keeps the current one.
#define SPG_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

}  // namespace

// Before the start request there is no initialised table to serve, so other operations are saved
// rather than handled.
extern const t_OperationDescriptor a_spg_Init[] = {
    SPG_ROW(SPV_GCALL_START_INIT_PDP_REQ, StartInit),
    RTK_SAVE_ROW(nullptr),
};
// The one state that reports an unlisted operation through the default handler instead of saving
// it: with no exchange running, there is no later state for it to wait for.
extern const t_OperationDescriptor a_spg_Idle[] = {
    SPG_ROW(APPI_GCALL_PDP_ACTIVATE_REQ, spg1_005PdpActivateReq),
    SPG_ROW(APPI_GCALL_PDP_DEACTIVATE_REQ, spg1_035PdpDeactivateReq),
    SPG_ROW(CAPI_SM_PDP_DEACT_IND, spg1_030SmPdpDeactivateInd),
    SPG_ROW(CAPI_SM_PDP_MOD_IND, spg1_050SmPdpModInd),
    SPG_ROW(CAPI_SM_PDP_ACT_IND, spg1_010SmPdpActivateInd),
    SPG_ROW(CAPI_SM_REL_IND, spg1_065SmRelInd),
    SPG_ROW(SPV_GCALL_DISCONNECT_IND, spg1_140UpvDiscReq),
    SPG_ROW(SPV_GCALL_START_INIT_PDP_REQ, StartInit),
    RTK_DEFAULT_ROW(spg0_00DefaultCase, nullptr),
};
// Activation requests and SM's messages are saved until the check has answered, so the single
// memorized request cannot be overwritten by a second one.
extern const t_OperationDescriptor a_spg_WaitPdPCheckRestriction[] = {
    SPG_ROW(SPV_CHECK_RESTRICTION_CNF, spg1_207CheckRestrictionCnf),
    SPG_ROW(SPV_CHECK_RESTRICTION_ERR, spg1_208CheckRestrictionErr),
    SPG_ROW(APPI_GCALL_PDP_DEACTIVATE_REQ, spg1_206ChkReqPdpDeactivateReq),
    RTK_SAVE_ROW(nullptr),
};
// The state lasts through the activation and any deactivations it leads to, hence the deactivation
// confirmation among its rows. Idle follows once no refused or withdrawn context is left.
extern const t_OperationDescriptor a_spg_WaitPdPActivateReq[] = {
    SPG_ROW(CAPI_SM_PDP_ACT_CNF, spg1_020SmPdpActivateCnf),
    SPG_ROW(CAPI_SM_PDP_ACT_REJ, spg1_015SmPdpActivateRej),
    SPG_ROW(CAPI_SM_PDP_DEACT_CNF, spg1_047SmPdpDeactCnfAfterBadQos),
    SPG_ROW(APPI_GCALL_PDP_DEACTIVATE_REQ, spg1_036PdpDeactivateReqAbortive),
    SPG_ROW(CAPI_SM_PDP_ACT_IND, spg1_010SmPdpActivateInd),
    SPG_ROW(APPI_GCALL_PDP_ACTIVATE_REQ, spg1_006PdpActivateReqBusy),
    SPG_ROW(CAPI_SM_REL_IND, spg1_065SmRelInd),
    RTK_SAVE_ROW(nullptr),
};
// A deactivation request from the application is not listed and is therefore saved. Served in Idle
// after the completion has freed the row, it is answered with the deactivation error.
extern const t_OperationDescriptor a_spg_WaitPdPDeactivateInd[] = {
    SPG_ROW(CAPI_SM_PDP_DEACT_COMPLETE_IND, spg1_040SmPdpDeactCompleteInd),
    SPG_ROW(CAPI_SM_REL_IND, spg1_065SmRelInd),
    SPG_ROW(APPI_GCALL_PDP_ACTIVATE_REQ, spg1_006PdpActivateReqBusy),
    RTK_SAVE_ROW(nullptr),
};
// The state is kept while withdrawn contexts remain, because each confirmation may start the next
// deactivation. Further requests from applications join the list through the abortive handler.
extern const t_OperationDescriptor a_spg_WaitPdPDeactivateReq[] = {
    SPG_ROW(CAPI_SM_PDP_DEACT_CNF, spg1_047SmPdpDeactCnfAfterBadQos),
    SPG_ROW(CAPI_SM_REL_IND, spg1_065SmRelInd),
    SPG_ROW(CAPI_SM_PDP_ACT_IND, spg1_010SmPdpActivateInd),
    SPG_ROW(APPI_GCALL_PDP_ACTIVATE_REQ, spg1_006PdpActivateReqBusy),
    SPG_ROW(APPI_GCALL_PDP_DEACTIVATE_REQ, spg1_036PdpDeactivateReqAbortive),
    RTK_SAVE_ROW(nullptr),
};
// Two ways out for the modification itself: its completion when the QoS was accepted, or the
// deactivation confirmation when it was refused.
extern const t_OperationDescriptor a_spg_WaitPdPModification[] = {
    SPG_ROW(CAPI_SM_PDP_MOD_COMPLETE_IND, spg1_055SmPdpModCompleteInd),
    SPG_ROW(CAPI_SM_PDP_DEACT_CNF, ModificationDeactCnf),
    SPG_ROW(CAPI_SM_REL_IND, spg1_065SmRelInd),
    SPG_ROW(APPI_GCALL_PDP_ACTIVATE_REQ, spg1_006PdpActivateReqBusy),
    RTK_SAVE_ROW(nullptr),
};

void spg0_01InitInstance() {
  // A new process: nothing of a former one is kept (its blocks are gone with the pools).
  p_spg_MemorizedPdpActivateReq = nullptr;
  v_spg_MemorizedNsapi = k_NoNsapi;
  spg1_000ForgetRows();
  // Follows the clearing of the rows because SM calls the registered functions from its own task
  // and must find a table in order. The instance is created last, once all shared data is set.
  spg1_002RegisterWithSm();
  upv0_4CreateInstance(PROCESS_SPG);
}
