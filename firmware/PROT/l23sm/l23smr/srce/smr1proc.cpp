// The session-management router (process 26, one instance in task 9): owns the
// transaction-identifier and NSAPI tables, speaks GMM's MMSM_* primitives, decodes
// what the network sends and hands every context's business to its entity
// (process 27, one instance per PDP context).
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "l23gmm.h"
#include "l23lint.h"
#include "l23smr.h"
#include "rtkconf.h"

// Routes session-management traffic between GMM, the supervisor, SNDCP and the PDP-context
// entities, keeping only the record of which transaction and NSAPI belong to which entity.
// s_smr_Idle picks a handler for each primitive; the handler finds the entity in the tables and
// sends it a fresh record, or passes the received message on. A context enters the tables through
// smr2_01AllocateTiAndSmEntity and leaves them through smr1_09FreeNsapiTi or a GMM release. The
// transaction table is kept from the handset's side, so the flag bit of a received TI is flipped
// before a lookup. smr0_01InitProcess has to mark the tables free before contexts are allocated.
u8 a_smr_TiTable[16];
// Entity number by NSAPI, for messages that carry no TI. It has to change together with the
// transaction table, since smr1_07ForwardMsg and smr1_11SndcpStatusReq rely on it alone.
u8 a_smr_NsapiTable[16];
u8 a_smr_SmEntityTable[7];
// Counts the occupied transaction slots. Its fall to zero triggers the last-deactivation
// indication, so an allocation or release that skips it would make that message come early or not
// at all.
u8 v_smr_NbNsapiActive;
// Nonzero once GMM has confirmed a connection or delivered a message; while it is 0 an activation
// request has to wait for MMSM_EST_CNF.
u8 v_smr_GmmAttach;
// The one activation request waiting for GMM, or null. A link is held on it from
// smr1_08CapiSmPdpActReq until ReleaseKeptActivation.
t_MsgHeader* p_smr_ActivateMsg;

namespace {

// These causes go to the network in rejects and status messages.
constexpr u8 kSmCauseInsufficientResources = 26, kSmCauseInvalidTi = 81, kSmCauseInvalidMandatory = 96,
             kSmCauseUnknownType = 97;
// These causes go to the supervisor and are meaningful only beside SM_CLASS_LOCAL, which tells
// them from network causes.
constexpr u8 kLocalNoEntity = 2, kLocalGmmFailure = 32, kLocalGmmRejected = 35, kLocalGmmReleased = 48;

t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SMR); }

// T must begin with its t_MsgHeader, because sizeof(T) is passed as the whole primitive length,
// header included. Fields a caller does not set stay zero.
template <typename T>
T* Alloc() {
  return reinterpret_cast<T*>(sm5_08AllocPrimitive(sizeof(T)));
}
template <typename T>
void Send(T* pp_Msg, t_ProcessIdentity vp_To, u16 vp_Op) {
  Rtk05_2SendMsgToProcess(Self(), vp_To, vp_Op, reinterpret_cast<t_MsgHeader*>(pp_Msg));
}
// For the MMSM records, which are declared without a header: the body follows directly after the
// t_MsgHeader.
t_MsgHeader* AllocBody(u16 vp_BodyLength) {
  return sm5_08AllocPrimitive(static_cast<u16>(sizeof(t_MsgHeader) + vp_BodyLength));
}

// The byte-wise fill works because the table entries are single octets. The attach flag and the
// kept request are left alone, so callers deal with them separately.
void ClearTables() {
  std::memset(a_smr_TiTable, SMR_FREE, sizeof a_smr_TiTable);
  std::memset(a_smr_NsapiTable, SMR_FREE, sizeof a_smr_NsapiTable);
  std::memset(a_smr_SmEntityTable, SMR_FREE, sizeof a_smr_SmEntityTable);
  v_smr_NbNsapiActive = 0;
}

void SendActRej(u8 vp_Nsapi, u8 vp_Class, u8 vp_Cause) {
  auto* r = Alloc<t_sm_CapiSmPdpActRej>();
  r->v_Nsapi = vp_Nsapi;
  r->v_CauseSelect = vp_Class;
  r->v_Cause = vp_Cause;
  Send(r, Rtk_Identity(0, PROCESS_SPG), CAPI_SM_PDP_ACT_REJ);
}

void SendLastPdpDeact() {
  Send(Alloc<t_sm_CapiSmLastPdpDeactInd>(), Rtk_Identity(0, PROCESS_SPN), CAPI_SM_LAST_PDP_DEACT_IND);
}

// An answer on a transaction the handset does not hold: the received TI with its flag inverted.
void SendOnReceivedTi(u8 vp_MsgType, u8 vp_Cause, u8 vp_ReceivedTi) {
  // The flag tells which side opened the transaction as seen by the sender, so an answer carries
  // the opposite one: received nibble 3 (flag 0, value 3) is answered with value 3, flag 1.
  sm5_07SendSmPeerMsg(vp_ReceivedTi & 7, ((vp_ReceivedTi >> 3) & 1) ^ 1, vp_MsgType, 0, 0, vp_Cause, nullptr, nullptr,
                      nullptr, nullptr, Self());
}

// The supervisor's activation request once GMM has a connection.
void Activate(const t_sm_CapiSmPdpActReq* pp_Req) {
  const u8 nsapi = pp_Req->v_Nsapi;
  if (nsapi < 5 || nsapi > 15) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010802);
    SendActRej(nsapi, SM_CLASS_LOCAL, kLocalNoEntity);
    return;
  }
  // A handset transaction already using this NSAPI means a duplicate request. It is refused before
  // allocation, which would otherwise overwrite the NSAPI's entity entry.
  if (smr2_09GetTiFromNsapi(nsapi, 0) != SMR_FREE) {
    SendActRej(nsapi, SM_CLASS_LOCAL, kLocalGmmFailure);
    return;
  }
  // Flag 1 searches the network's half of the table, so a hit is an index from 8 to 14. The entity
  // must be read with that full index before the TI is cut to its three-bit value.
  u8 ti = smr2_09GetTiFromNsapi(nsapi, 1);
  u8 entity = SMR_FREE;
  if (ti != SMR_FREE) {
    // The answer to the network's own request for this NSAPI: its transaction.
    entity = a_smr_TiTable[ti] & 0x0F;
    ti &= 7;
  } else {
    ti = smr2_01AllocateTiAndSmEntity(nsapi, SMR_FREE);
    // Values from 253 up are the allocator's failure codes; a success is 0 to 6 and serves
    // directly as an index, since the handset's half starts at 0.
    if (ti >= 253) {
      SendActRej(nsapi, SM_CLASS_LOCAL, kLocalNoEntity);
      return;
    }
    entity = a_smr_TiTable[ti] & 0x0F;
  }
  auto* r = Alloc<t_sm_ActPdpCtxReq>();
  r->s_PdpAddress = pp_Req->s_PdpAddress;
  r->s_Qos = pp_Req->s_Qos;
  r->s_Apn = pp_Req->s_Apn;
  r->s_Pco = pp_Req->s_Pco;
  r->v_TiValue = ti;
  r->v_LlcSapi = smr2_10ChooseLlcSapiFromQos(&pp_Req->s_Qos);
  r->v_Nsapi = nsapi;
  Send(r, Rtk_Identity(entity, PROCESS_SM), SM_ACT_PDP_CTX_REQ);
}

// Clearing the pointer reopens the slot, as smr1_08CapiSmPdpActReq refuses new requests while it
// is set. Callers must have finished reading the message.
void ReleaseKeptActivation() {
  if (p_smr_ActivateMsg != nullptr) RtkReleaseMemory(p_smr_ActivateMsg);
  p_smr_ActivateMsg = nullptr;
}

// REQUEST PDP CONTEXT ACTIVATION (the network's TI nibble vp_Ti).
void NetworkActivation(u8 vp_Ti, const t_PdpAddress& sp_Pdp, const t_Apn& sp_Apn) {
  if ((vp_Ti & 8) != 0) return;  // the network answers with flag 1 only on the handset's transactions
  const u8 value = vp_Ti & 7;
  u8 entity = SMR_FREE;
  u8 nsapi = 0;
  if (a_smr_TiTable[8 | value] != SMR_FREE) {
    // A repeated request: to the transaction's entity.
    entity = a_smr_TiTable[8 | value] & 0x0F;
    nsapi = a_smr_TiTable[8 | value] >> 4;
  } else {
    // Tested before an NSAPI is asked for, because the supervisor counts a context as active when
    // it hands one out.
    if (v_smr_NbNsapiActive >= SM_NB_ENTITIES) {
      SendOnReceivedTi(SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, kSmCauseInsufficientResources, vp_Ti);
      return;
    }
    sm5_21AllocateNsapi(&nsapi);
    // Catches both failure values of the supervisor, 0 and 255, as well as the values below 5 that
    // no context may use.
    if (nsapi < 5 || nsapi > 15) {
      SendOnReceivedTi(SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, kSmCauseInsufficientResources, vp_Ti);
      return;
    }
    const u8 t = smr2_01AllocateTiAndSmEntity(nsapi, value);
    if (t >= 253) {
      SendOnReceivedTi(SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, kSmCauseInsufficientResources, vp_Ti);
      return;
    }
    entity = a_smr_TiTable[8 | value] & 0x0F;
  }
  auto* r = Alloc<t_sm_NetPdpCtxActReq>();
  r->s_PdpAddress = sp_Pdp;
  r->s_Apn = sp_Apn;
  r->v_ParseResult = 0;
  r->v_TiValue = value;
  r->v_Nsapi = nsapi;
  Send(r, Rtk_Identity(entity, PROCESS_SM), SM_NET_PDP_CTX_ACT_REQ);
}

void ToEntity(u8 vp_Ti, u8 vp_Type, u8 vp_Cause, u8 vp_LlcSapi, u8 vp_Rp, const t_Qos& sp_Qos,
              const t_PdpAddress& sp_Pdp, const t_Pco& sp_Pco) {
  // The full nibble is needed here, since the same TI value can be in use once on each side. The
  // entity records below carry only the three-bit value.
  const u8 entity = smr2_02GetEntityNumberFromTi(vp_Ti);
  // Also catches SMR_FREE, so a message whose transaction has no entity is reported and dropped.
  if (entity >= SM_NB_ENTITIES) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010602);
    return;
  }
  const t_ProcessIdentity to = Rtk_Identity(entity, PROCESS_SM);
  const u8 value = vp_Ti & 7;
  switch (vp_Type) {
    case SM_ACT_PDP_CONTEXT_ACCEPT: {
      auto* r = Alloc<t_sm_ActPdpCtxCnf>();
      r->s_PdpAddress = sp_Pdp;
      r->s_Qos = sp_Qos;
      r->s_Pco = sp_Pco;
      r->v_TiValue = value;
      r->v_LlcSapi = vp_LlcSapi;
      r->v_Rp = vp_Rp;
      Send(r, to, SM_ACT_PDP_CTX_CNF);
      break;
    }
    case SM_ACT_PDP_CONTEXT_REJECT: {
      auto* r = Alloc<t_sm_ActPdpCtxRej>();
      r->s_Pco = sp_Pco;
      r->v_TiValue = value;
      r->v_CauseSelect = SM_CLASS_NETWORK;
      r->v_Cause = vp_Cause;
      Send(r, to, SM_ACT_PDP_CTX_REJ);
      break;
    }
    case SM_DEACT_PDP_CONTEXT_REQUEST:
    case SM_STATUS: {
      // Status and deactivation share one record layout; only the operation type tells the entity
      // which of them arrived.
      auto* r = Alloc<t_sm_DeactPdpCtxReq>();
      r->v_TiValue = value;
      r->v_CauseSelect = SM_CLASS_NETWORK;
      r->v_Cause = vp_Cause;
      Send(r, to, vp_Type == SM_STATUS ? SM_STATUS_IND : SM_DEACT_PDP_CTX_REQ);
      break;
    }
    case SM_DEACT_PDP_CONTEXT_ACCEPT: {
      auto* r = Alloc<t_sm_DeactPdpCtxCnf>();
      r->v_TiValue = value;
      Send(r, to, SM_DEACT_PDP_CTX_CNF);
      break;
    }
    case SM_MOD_PDP_CONTEXT_REQUEST: {
      auto* r = Alloc<t_sm_ModPdpCtxReq>();
      r->s_Qos = sp_Qos;
      r->v_TiValue = value;
      r->v_LlcSapi = vp_LlcSapi;
      r->v_Rp = vp_Rp;
      Send(r, to, SM_MOD_PDP_CTX_REQ);
      break;
    }
    default:
      break;
  }
}

// For MMSM primitives, whose structures start after the header. Record is the counterpart for
// structures that contain the header; mixing the two would shift every field by the header size.
template <typename T>
const T* Body(t_RtkObject* pp_Obj) {
  return reinterpret_cast<const T*>(pp_Obj->u_ReceivedObj.p_Message + 1);
}
template <typename T>
const T* Record(t_RtkObject* pp_Obj) {
  return reinterpret_cast<const T*>(pp_Obj->u_ReceivedObj.p_Message);
}
// Whether the message carries at least the record's octets.
template <typename T>
bool Holds(t_RtkObject* pp_Obj) {
  return pp_Obj->u_ReceivedObj.p_Message->v_Length >= sizeof(T);
}

}  // namespace

// ---- Tables ---------------------------------------------------------------------------------

u8 smr2_01AllocateTiAndSmEntity(u8 vp_Nsapi, u8 vp_Ti) {
  // Every check comes before the first table write, so a failure leaves the tables and the count
  // unchanged. The failure codes are 255 for no room or bad arguments, 254 for a network TI
  // already in use and 253 for a missing NSAPI.
  if (v_smr_NbNsapiActive >= SM_NB_ENTITIES) return 255;
  if (vp_Nsapi == 255) return 253;
  u8 index = 255;
  // 255 asks for a handset transaction and takes the lowest free value from 0 to 6; value 7 is not
  // handed out. Any other argument is the network's TI value with its flag clear, stored in the
  // upper half.
  if (vp_Ti == 255) {
    for (u8 t = 0; t < 7; ++t)
      if (a_smr_TiTable[t] == SMR_FREE) {
        index = t;
        break;
      }
    if (index == 255) return 255;
  } else {
    if ((vp_Ti & 8) != 0) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD7020101);
      return 255;
    }
    index = static_cast<u8>(8 | (vp_Ti & 7));
    if (a_smr_TiTable[index] != SMR_FREE) return 254;
  }
  u8 entity = 255;
  for (u8 e = 0; e < SM_NB_ENTITIES; ++e)
    if (a_smr_SmEntityTable[e] == SMR_FREE) {
      entity = e;
      break;
    }
  // An NSAPI above 15 would lose bits in the shift below and index past the end of the NSAPI
  // table.
  if (entity == 255 || vp_Nsapi > 15) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD7020102);
    return 255;
  }
  a_smr_SmEntityTable[entity] = SMR_IN_USE;
  // The NSAPI goes in the high nibble and the entity in the low one. NSAPI 6 with network TI 3 and
  // entity 1 stores 0x61 at index 11 and returns 3.
  a_smr_TiTable[index] = static_cast<u8>((vp_Nsapi << 4) | entity);
  a_smr_NsapiTable[vp_Nsapi] = entity;
  ++v_smr_NbNsapiActive;
  return index & 7;
}

// Flipping bit 3 turns the network's view into the handset's. An answer to handset transaction 2
// arrives as nibble 10 and finds index 2; a message on network transaction 3 arrives as 3 and
// finds index 11.
u8 smr2_02GetEntityNumberFromTi(u8 vp_ReceivedTi) {
  const u8 e = a_smr_TiTable[(vp_ReceivedTi ^ 8) & 0x0F];
  return e == SMR_FREE ? SMR_FREE : static_cast<u8>(e & 0x0F);
}

u8 smr2_05GetEntityNumberFromNsapi(u8 vp_Nsapi) {
  if (vp_Nsapi < 5 || vp_Nsapi > 15) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD7020500);
    return SMR_FREE;
  }
  return a_smr_NsapiTable[vp_Nsapi];
}

bool smr2_08IsTiOk(u8 vp_ReceivedTi) {
  const u8 own = (vp_ReceivedTi ^ 8) & 0x0F;
  // Indexes 7 and 15 both stand for TI value 7, which is not allocated on either side.
  if (own == 7 || own == 15) return false;
  return a_smr_TiTable[own] != SMR_FREE;
}

// Returns the table index, flag bit included, so for a nonzero vp_Flag the caller must mask with 7
// to get the TI value.
u8 smr2_09GetTiFromNsapi(u8 vp_Nsapi, u8 vp_Flag) {
  const u8 base = vp_Flag != 0 ? 8 : 0;
  for (u8 t = 0; t < 7; ++t)
    if (a_smr_TiTable[base + t] != SMR_FREE && (a_smr_TiTable[base + t] >> 4) == vp_Nsapi)
      return static_cast<u8>(base + t);
  return SMR_FREE;
}

// The four results are the same SAPIs that the message decoder accepts from the network.
u8 smr2_10ChooseLlcSapiFromQos(const t_Qos* pp_Qos) {
  switch (pp_Qos->v_DelayClass) {
    case 0:
    case 1:
      return 3;
    case 2:
      return 5;
    case 3:
      return 9;
    default:  // class 4; a larger class is taken as 4 (best effort)
      return 11;
  }
}

bool smr2_11IsPdpCtxActive() { return v_smr_NbNsapiActive > 0; }

// Starts the guard timer of a request only once its sending is confirmed. After a failed sending
// no timer is started here.
void smr2_12DataCnf(u8 vp_Ti, u8 vp_Result, u8 vp_MsgType) {
  if (vp_Result != RTK_OK) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7020C01);
    return;
  }
  u16 timer = 0;
  u32 ticks = 0;
  switch (vp_MsgType) {
    case SM_ACT_PDP_CONTEXT_REQUEST:
      timer = SM_T3380, ticks = SM_T3380_TICKS;
      break;
    case SM_DEACT_PDP_CONTEXT_REQUEST:
      timer = SM_T3390, ticks = SM_T3390_TICKS;
      break;
    // These messages await no answer, so no timer guards them.
    case SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT:
    case SM_DEACT_PDP_CONTEXT_ACCEPT:
    case SM_MOD_PDP_CONTEXT_ACCEPT:
    case SM_STATUS:
      return;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD7020C00u | vp_MsgType);
      return;
  }
  // vp_Ti is the handset's own view here, flag in bit 3, so it is not flipped as a received TI is.
  const u8 e = a_smr_TiTable[vp_Ti & 0x0F];
  if (e == SMR_FREE) return;  // the context ended meanwhile
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(e & 0x0F, PROCESS_SM), timer), Rtk06_3DetermineTaskNumber(PROCESS_SM), ticks,
                RTK_TIMER_ONE_SHOT, 0);
}

void smr2_15RestartT3380(u8 vp_Ti) {
  const u8 e = a_smr_TiTable[vp_Ti & 0x0F];
  if (e == SMR_FREE) return;
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(e & 0x0F, PROCESS_SM), SM_T3380);
  // The running timer is stopped first so that the same timer id can be started again with the GMM
  // period of 55 ticks in place of the usual 3251.
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_SM), SM_T3380_GMM_TICKS, RTK_TIMER_ONE_SHOT, 0);
}

void smr2_16StoreSmEntity(u8 vp_Entity) { v_sm_StoredSmEntity = vp_Entity; }
void smr2_17SetPdpActReqRau(u8 vp_Set) { v_sm_PDPActReqDuringRAU = vp_Set; }
bool smr2_18IsSetPdpActReqRau() { return v_sm_PDPActReqDuringRAU != 0; }

void smr2_07SmSendStatus(u8 vp_Cause, u8 vp_ReceivedTi) { SendOnReceivedTi(SM_STATUS, vp_Cause, vp_ReceivedTi); }

// ---- Handlers -------------------------------------------------------------------------------
namespace {

t_RtkState smr1_02GmmEstablishCnf(t_RtkObject*) {
  v_smr_GmmAttach = 1;
  if (p_smr_ActivateMsg != nullptr) {
    // Activate copies what it needs into its own records, so the kept request can be released
    // right after it.
    Activate(reinterpret_cast<const t_sm_CapiSmPdpActReq*>(p_smr_ActivateMsg));
    ReleaseKeptActivation();
  }
  return nullptr;
}

t_RtkState smr1_03GmmEstablishRej(t_RtkObject* pp_Obj) {
  // A rejection without a body is accepted and counts as cause 0, which gives the general failure
  // cause.
  const u8 cause =
      pp_Obj->u_ReceivedObj.p_Message->v_Length > sizeof(t_MsgHeader) ? Body<t_mmsm_EstRej>(pp_Obj)->v_SmCause : 0;
  if (p_smr_ActivateMsg != nullptr) {
    SendActRej(reinterpret_cast<const t_sm_CapiSmPdpActReq*>(p_smr_ActivateMsg)->v_Nsapi, SM_CLASS_LOCAL,
               cause == 6 ? kLocalGmmRejected : kLocalGmmFailure);
    ReleaseKeptActivation();
  }
  return nullptr;
}

t_RtkState smr1_04GmmSeqInd(t_RtkObject* pp_Obj) {
  if (pp_Obj->u_ReceivedObj.p_Message->v_Length < sizeof(t_MsgHeader) + sizeof(t_mmsm_SeqInd)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010401);
    return nullptr;
  }
  auto* r = Alloc<t_snsm_SeqInd>();
  r->v_NbOfNsapi = smr2_03DecodeNpduList(Body<t_mmsm_SeqInd>(pp_Obj)->a_NpduNumberList, r->a_NpduList);
  Send(r, Rtk_Identity(0, PROCESS_SN), SNSM_SEQ_IND);
  return nullptr;
}

t_RtkState smr1_05GmmRelInd(t_RtkObject* pp_Obj) {
  const u8 cause =
      pp_Obj->u_ReceivedObj.p_Message->v_Length > sizeof(t_MsgHeader) ? Body<t_mmsm_RelInd>(pp_Obj)->v_SmCause : 0;
  Send(Alloc<t_snsm_RelInd>(), Rtk_Identity(0, PROCESS_SN), SNSM_REL_IND);
  // Runs before ClearTables, because the entity numbers come from the table. All sixteen slots are
  // visited, so contexts opened by either side are told.
  for (u8 t = 0; t < 16; ++t) {
    if (a_smr_TiTable[t] == SMR_FREE) continue;
    auto* r = Alloc<t_sm_RelInd>();
    r->v_Cause = SM_CLASS_LOCAL;
    Send(r, Rtk_Identity(a_smr_TiTable[t] & 0x0F, PROCESS_SM), SM_REL_IND);
  }
  // A request still waiting for the connection is answered too.
  if (p_smr_ActivateMsg != nullptr) {
    SendActRej(reinterpret_cast<const t_sm_CapiSmPdpActReq*>(p_smr_ActivateMsg)->v_Nsapi, SM_CLASS_LOCAL,
               cause == 3 ? kLocalGmmReleased : kLocalGmmFailure);
    ReleaseKeptActivation();
  }
  auto* r = Alloc<t_sm_CapiSmRelInd>();
  r->v_CauseSelect = SM_CLASS_LOCAL;
  r->v_Cause = cause == 3 ? kLocalGmmReleased : kLocalGmmFailure;
  Send(r, Rtk_Identity(0, PROCESS_SPG), CAPI_SM_REL_IND);
  // Taken before the tables are cleared, which sets the count to 0. The last-deactivation
  // indication is sent only if a context existed.
  const bool had = v_smr_NbNsapiActive > 0;
  ClearTables();
  v_smr_GmmAttach = 0;
  if (had) SendLastPdpDeact();
  return nullptr;
}

t_RtkState smr1_06GmmDataInd(t_RtkObject* pp_Obj) {
  // The trace field at the end is not required; the length needs to cover only the members before
  // it.
  if (pp_Obj->u_ReceivedObj.p_Message->v_Length < sizeof(t_MsgHeader) + offsetof(t_mmsm_UnitDataInd, v_FrameTrace)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010601);
    return nullptr;
  }
  const t_mmsm_UnitDataInd* ind = Body<t_mmsm_UnitDataInd>(pp_Obj);
  if (ind->p_SmPduPtr == nullptr) return nullptr;
  // A message delivered by GMM shows that the connection exists, so later activation requests need
  // not ask for it.
  v_smr_GmmAttach = 1;
  u8 ti = 0, type = 0, sapi = 0, rp = 0, cause = 0;
  t_Qos qos{};
  t_Apn apn{};
  t_PdpAddress pdp{};
  t_Pco pco{};
  const u8 result = smr2_06DecodeSmPeerMsg(ind->p_SmPduPtr + ind->v_SmPduOffset, ind->v_SmPduLength, &ti, &type, &sapi,
                                           &rp, &cause, &qos, &apn, &pdp, &pco);
  // The buffer can go now because the decoder has copied its results into the locals above;
  // nothing below may read the message again.
  dmm0_5ReleaseMemory(ind->p_SmPduPtr);
  switch (result) {
    case SMR_DEC_SHORT:
    case SMR_DEC_DROP:
      break;
    case SMR_DEC_UNKNOWN_TI:
      // A deactivation for a context the handset no longer holds is accepted, so the network can
      // finish its procedure. With TI value 7 or in SIM test mode it gets a status instead.
      if (type == SM_DEACT_PDP_CONTEXT_REQUEST && (ti & 7) != 7 && !lint04_02IsSimMode(LINT_SIM_TEST))
        SendOnReceivedTi(SM_DEACT_PDP_CONTEXT_ACCEPT, 0, ti);
      else
        smr2_07SmSendStatus(kSmCauseInvalidTi, ti);
      break;
    case SMR_DEC_UNKNOWN_TYPE:
      smr2_07SmSendStatus(kSmCauseUnknownType, ti);
      break;
    case SMR_DEC_BAD_IE:
      // A malformed activation request is answered with its own reject message. For the other
      // types a status goes to the network, and the entity is not told.
      if (type == SM_REQ_PDP_CONTEXT_ACTIVATION)
        sm5_07SendSmPeerMsg(ti & 7, 1, SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT, 0, 0, kSmCauseInvalidMandatory, nullptr,
                            nullptr, nullptr, nullptr, Self());
      else
        smr2_07SmSendStatus(kSmCauseInvalidMandatory, ti);
      break;
    default:
      if (type == SM_REQ_PDP_CONTEXT_ACTIVATION)
        NetworkActivation(ti, pdp, apn);
      else
        ToEntity(ti, type, cause, sapi, rp, qos, pdp, pco);
      break;
  }
  return nullptr;
}

t_RtkState smr1_07ForwardMsg(t_RtkObject* pp_Obj) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u16 op = m->v_OperationType;
  // Relies on the NSAPI being the first octet after the header in every record routed here. A
  // message without a body gives 0, which has no entity.
  const u8 nsapi = m->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const u8*>(m + 1) : 0;
  const u8 entity = (nsapi >= 5 && nsapi <= 15) ? a_smr_NsapiTable[nsapi] : SMR_FREE;
  if (entity >= SM_NB_ENTITIES) {
    // With no context left there is nothing to deactivate, so the supervisor gets its confirmation
    // at once and does not wait for an entity.
    if (op == CAPI_SM_PDP_DEACT_REQ) {
      auto* c = Alloc<t_sm_CapiSmPdpDeactCnf>();
      c->v_Nsapi = nsapi;
      Send(c, Rtk_Identity(0, PROCESS_SPG), CAPI_SM_PDP_DEACT_CNF);
    } else if (op == SNSM_ACT_RSP || op == SNSM_DEACT_RSP || op == SNSM_MOD_RSP) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010700);
    } else {
      // A supervisor message for a context that has no entity: refused.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010701);
    }
    return nullptr;
  }
  // The link keeps the block alive for its second journey. The original transmitter is passed on,
  // so the entity sees who sent the message and not the router.
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(m->s_Transmitter, Rtk_Identity(entity, PROCESS_SM), op, m);
  return nullptr;
}

t_RtkState smr1_08CapiSmPdpActReq(t_RtkObject* pp_Obj) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (!Holds<t_sm_CapiSmPdpActReq>(pp_Obj)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010801);
    return nullptr;
  }
  const auto* req = Record<t_sm_CapiSmPdpActReq>(pp_Obj);
  // There is a single slot for a waiting request, so a second one is refused while the first still
  // waits.
  if (p_smr_ActivateMsg != nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010800);
    SendActRej(req->v_Nsapi, SM_CLASS_LOCAL, kLocalGmmFailure);
    return nullptr;
  }
  if (v_smr_GmmAttach == 0) {
    RtkLinkMemory(m);
    p_smr_ActivateMsg = m;
    Send(AllocBody(0), Rtk_Identity(0, PROCESS_GMM), MMSM_EST_REQ);
    return nullptr;
  }
  Activate(req);
  return nullptr;
}

t_RtkState smr1_09FreeNsapiTi(t_RtkObject* pp_Obj) {
  if (!Holds<t_sm_FreeNsapiTiReq>(pp_Obj)) return nullptr;
  const auto* r = Record<t_sm_FreeNsapiTiReq>(pp_Obj);
  // The entity gives its TI as stored here, so the index is built without a flip: flag 1 with
  // value 3 frees slot 11.
  const u8 index = static_cast<u8>(((r->v_TiFlag & 1) << 3) | (r->v_TiValue & 7));
  if (a_smr_TiTable[index] == SMR_FREE) {
    // Already freed (a GMM release cleared the tables meanwhile).
    return nullptr;
  }
  const u8 entity = a_smr_TiTable[index] & 0x0F;
  a_smr_TiTable[index] = SMR_FREE;
  if (entity < SM_NB_ENTITIES) a_smr_SmEntityTable[entity] = SMR_FREE;
  // Cleared only if it still names this entity, so a mapping that now belongs to another one
  // survives.
  if (r->v_Nsapi <= 15 && a_smr_NsapiTable[r->v_Nsapi] == entity) a_smr_NsapiTable[r->v_Nsapi] = SMR_FREE;
  // Guards the decrement below, which would wrap an unsigned 0 to 255 and block further
  // allocations.
  if (v_smr_NbNsapiActive == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010901);
    return nullptr;
  }
  if (--v_smr_NbNsapiActive == 0) SendLastPdpDeact();
  return nullptr;
}

t_RtkState smr1_10SndcpSeqRsp(t_RtkObject* pp_Obj) {
  if (!Holds<t_snsm_SeqRsp>(pp_Obj)) return nullptr;
  const auto* r = Record<t_snsm_SeqRsp>(pp_Obj);
  t_MsgHeader* m = AllocBody(sizeof(t_mmsm_SeqRsp));
  smr2_04CodeNpduList(reinterpret_cast<t_mmsm_SeqRsp*>(m + 1)->a_NpduNumberList, r->a_NpduList, r->v_NbOfNsapi);
  Send(m, Rtk_Identity(0, PROCESS_GMM), MMSM_SEQ_RSP);
  return nullptr;
}

t_RtkState smr1_11SndcpStatusReq(t_RtkObject* pp_Obj) {
  if (!Holds<t_snsm_StatusReq>(pp_Obj)) return nullptr;
  const auto* r = Record<t_snsm_StatusReq>(pp_Obj);
  for (u8 n = 5; n <= 15; ++n) {
    // One copy goes out for each listed NSAPI: a list of 0x0060 has bits 5 and 6 set and reaches
    // two entities. Each copy carries the whole list, and an NSAPI without an entity does not stop
    // the rest.
    if ((r->v_NsapiList & (1u << n)) == 0) continue;
    const u8 entity = a_smr_NsapiTable[n];
    if (entity >= SM_NB_ENTITIES) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7011101);
      continue;
    }
    auto* c = Alloc<t_snsm_StatusReq>();
    c->v_NsapiList = r->v_NsapiList;
    c->v_CauseSelect = r->v_CauseSelect;
    c->v_Cause = r->v_Cause;
    Send(c, Rtk_Identity(entity, PROCESS_SM), SNSM_STATUS_REQ);
  }
  return nullptr;
}

t_RtkState smr1_01OtherEvents(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7010101);
  return nullptr;
}

}  // namespace

// A row may lead to smr1_07ForwardMsg only if its record starts with the NSAPI. Primitives without
// a row of their own fall to the default row, which reports and ignores them.
extern const t_OperationDescriptor s_smr_Idle[] = {
    RTK_ROW(MMSM_UNITDATA_IND, smr1_06GmmDataInd, nullptr),
    RTK_ROW(MMSM_EST_CNF, smr1_02GmmEstablishCnf, nullptr),
    RTK_ROW(MMSM_EST_REJ, smr1_03GmmEstablishRej, nullptr),
    RTK_ROW(MMSM_SEQ_IND, smr1_04GmmSeqInd, nullptr),
    RTK_ROW(MMSM_REL_IND, smr1_05GmmRelInd, nullptr),
    RTK_ROW(CAPI_SM_PDP_ACT_REQ, smr1_08CapiSmPdpActReq, nullptr),
    RTK_ROW(CAPI_SM_PDP_ACT_ERR, smr1_07ForwardMsg, nullptr),
    RTK_ROW(CAPI_SM_PDP_DEACT_REQ, smr1_07ForwardMsg, nullptr),
    RTK_ROW(CAPI_SM_PDP_DEACT_RSP, smr1_07ForwardMsg, nullptr),
    RTK_ROW(CAPI_SM_PDP_MOD_RSP, smr1_07ForwardMsg, nullptr),
    RTK_ROW(SNSM_ACT_RSP, smr1_07ForwardMsg, nullptr),
    RTK_ROW(SNSM_DEACT_RSP, smr1_07ForwardMsg, nullptr),
    RTK_ROW(SNSM_MOD_RSP, smr1_07ForwardMsg, nullptr),
    RTK_ROW(SM_FREE_NSAPI_TI_REQ, smr1_09FreeNsapiTi, nullptr),
    RTK_ROW(SNSM_SEQ_RSP, smr1_10SndcpSeqRsp, nullptr),
    RTK_ROW(SNSM_STATUS_REQ, smr1_11SndcpStatusReq, nullptr),
    RTK_DEFAULT_ROW(smr1_01OtherEvents, nullptr),
};

void smr0_01InitProcess() {
  u8 inst = 0;
  if (Rtk05_3CreateProcessInstance(PROCESS_SMR, &inst) != RTK_OK) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD7000101);
    return;
  }
  // From here on the router starts with no contexts, no GMM connection and no waiting request, so
  // the first activation asks GMM for a connection.
  ClearTables();
  v_smr_GmmAttach = 0;
  p_smr_ActivateMsg = nullptr;
}
