// LAPDm data-link state machine (GSM 04.06): establishment with contention
// resolution, acknowledged transfer with T200 recovery, suspension and
// resumption around channel changes, release; one table per state.
#include <cstring>

#include "dsp.h"
#include "l2m_int.h"
#include "rtkconf.h"

namespace {

// State codes of the unexpected-event report.
constexpr u8 kNull = 0, kIdle = 1, kEip = 2, kMfes = 3, kSuspend = 5, kResume = 6, kRelease = 7;

// ---- Common parts ----------------------------------------------------------------------------

void l2m_Enter(t_RtkObject* pp_Obj) {
  T_l2m_based_data* d = reinterpret_cast<T_l2m_based_data*>(pp_Obj->v_UserData);
  if (d != &v_l2m_based_data[0] && d != &v_l2m_based_data[1]) {
    u8 inst = 0;
    Rtk05_7GetProcessInstance(L2M_PROCESS, &inst);
    d = &v_l2m_based_data[inst > 1 ? 1 : inst];
  }
  v_l2m_BasedInstDataPtr = d;
  v_l2m_FsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}

u8* l2m_Body() { return reinterpret_cast<u8*>(v_l2m_FsmMsgPtr) + sizeof(t_MsgHeader); }
u16 l2m_BodyLength() {
  return v_l2m_FsmMsgPtr->v_Length > sizeof(t_MsgHeader) ? v_l2m_FsmMsgPtr->v_Length - sizeof(t_MsgHeader) : 0;
}

void l2m_Unexpected(t_RtkObject* pp_Obj, u8 vp_State) {
  const u16 op = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER
                     ? static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                     : (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message->v_OperationType : 0);
  l2m_Report(0x0F130000u + vp_State * 256u + (op & 0xFF));
}

// The received frame's fields.
struct Frame {
  t_l2_frame_type type;
  u8 chan, p, nr, ns, l, m;
  const u8* info;
};

Frame l2m_Analyse() {
  auto* ind = reinterpret_cast<Ph_DataInd_t*>(l2m_Body());
  v_l2m_PhDataIndPtr = ind;
  Frame f{};
  f.type = l2m09_12FrameType(ind);
  const u8* b = l2m_FrameOf(ind);
  v_l2m_LAPDmFramePtr = const_cast<u8*>(b);
  f.chan = ind->DataChanType;
  f.p = (b[1] >> 4) & 1;
  f.nr = b[1] >> 5;
  f.ns = (b[1] >> 1) & 7;
  f.l = b[2] >> 2;
  f.m = (b[2] >> 1) & 1;
  f.info = b + 3;
  return f;
}

// UI frames and frame errors, the same in every state but NULL. True when handled.
bool l2m_CommonFrame(const Frame& f) {
  if (f.type == IGNORE) return true;
  if (f.type == FRAME_ERROR) {
    l2m12_01CheckFrameError();
    return true;
  }
  if (f.type == UI) {
    if (f.l != 0) {
      u8* b = l2m_NewDownlink(2 + 18);
      b[0] = v_l2m_sapi;
      b[1] = f.l;
      std::memcpy(b + 2, f.info, 18);
      l2m11_09PutMsgMbxP0(DL_UNIT_DATA_IND);
    }
    return true;
  }
  return false;
}

void l2m_ClearCounters() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  for (u8 i = 0; i < 4; ++i) {
    d->l2m_retranscount[i] = 0;
    d->l2m_timer_recovery[i] = false;
  }
}

void l2m_ResetVStates() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  d->l2m_va = d->l2m_vr = d->l2m_vs = 0;
  d->l3_segment_index = 0;
}

void l2m_TakeChannel(u8 vp_Chan) {
  v_l2m_BasedInstDataPtr->channel_type = vp_Chan;
  v_l2m_BasedInstDataPtr->l2m_n201 = l2m_N201(vp_Chan);
}

// Channel type and the information of DL_ESTABLISH_REQ, DL_RESUME_REQ, DL_RECONNECT_REQ.
void l2m_StoreChnMsg() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u16 body = l2m_BodyLength();
  const u8* b = l2m_Body();
  l2m_TakeChannel(body >= 1 ? static_cast<u8>(b[0] >> 4) : 0);
  u8 len = body >= 2 ? b[1] : 0;
  if (len > L2M_MAX_INFO) {
    l2m_Report(0x0F080301);  // more than a SABM carries: cut to 20 octets
    len = L2M_MAX_INFO;
  }
  if (2u + len > body) len = static_cast<u8>(body > 2 ? body - 2 : 0);
  d->l2m_length = len;
  std::memcpy(d->l2m_info, b + 2, len);
}

void l2m_UnitDataReq() {
  if (l2m_BodyLength() < 2) return;
  l2m_SendUi(reinterpret_cast<const T_l3_message*>(l2m_Body()));
}

bool l2m_CurrentT200(t_RtkObject* pp_Obj) {
  const u8 gen = static_cast<u8>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFF);
  v_l2m_timer_count_occured = gen;
  if (gen != v_l2m_BasedInstDataPtr->l2m_last_timer_count) return false;  // an older generation
  v_l2m_BasedInstDataPtr->l2m_t200_started = false;
  return true;
}

void l2m_Release(u16 vp_Op) { l2m_SendSapiOnly(vp_Op); }

// ---- NULL ------------------------------------------------------------------------------------

t_RtkState l2m08_03Init(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 inst = l2m_Instance();
  l2m_DiscardL3Queue();
  l2m_ClearReassembly();
  if (d->v_l2m_RetrIfPtr != nullptr) RtkReleaseMemory(d->v_l2m_RetrIfPtr);
  u8* retr = static_cast<u8*>(RtkGetMemory(L2M_FRAME_LENGTH));
  *d = T_l2m_based_data{};
  d->v_l2m_RetrIfPtr = retr;
  std::memset(retr, L2M_FILL, L2M_FRAME_LENGTH);
  d->l2m_sapi = inst == 1 ? 3 : 0;
  d->l2m_fifo_id = inst == 1 ? L2M_FIFO_SAPI3 : L2M_FIFO_MAIN;
  d->l2m_n201 = 20;
  d->l2m_timer_count = L2M_GEN_FIRST;
  d->l2m_last_timer_count = L2M_GEN_FIRST;
  l2m11_06InitFifo(d->l2m_fifo_id);
  if (inst == 0) l2m11_06InitFifo(L2M_FIFO_SACCH);
  return nullptr;
}

t_RtkState l2m_NullDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kNull);
  return nullptr;
}

// ---- IDLE ------------------------------------------------------------------------------------

t_RtkState l2m_IdlePhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  const Frame f = l2m_Analyse();
  if (l2m_CommonFrame(f)) return nullptr;
  switch (f.type) {
    case SABM:
      if (f.p == 0) return nullptr;
      l2m_DiscardL3Queue();
      l2m_ClearCounters();
      l2m_TakeChannel(f.chan);
      l2m_SendUa(1, f.chan);
      l2m_ResetVStates();
      v_l2m_BasedInstDataPtr->l2m_reject_cond = false;
      v_l2m_BasedInstDataPtr->l2m_p_bit = 0;
      l2m_Release(DL_ESTABLISH_IND);
      return s_l2m_MFES;
    case DISC:
      l2m_SendDm(f.p, f.chan);
      return nullptr;
    case RR_C:
    case REJ_C:
    case I_COMMAND:
      if (f.p == 1) l2m_SendDm(1, f.chan);
      return nullptr;
    default:
      return nullptr;
  }
}

t_RtkState l2m_IdleEstablishReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  d->l2m_p_bit = 1;
  l2m_StoreChnMsg();
  l2m_ClearCounters();
  d->l2m_reject_cond = false;
  l2m_DiscardL3Queue();
  if (l2m_Instance() == 0) v_dsp_hando_inprogress = 0;
  l2m_SendSabm(false, true);
  return s_l2m_EIP;
}

t_RtkState l2m_IdleReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_CNF);
  return nullptr;
}

t_RtkState l2m_UnitDataReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_UnitDataReq();
  return nullptr;
}

t_RtkState l2m_ToNull(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StopAllT200();
  return nullptr;
}

t_RtkState l2m_Ignore(t_RtkObject*) { return nullptr; }

t_RtkState l2m_IdleDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kIdle);
  return nullptr;
}

// ---- EIP -------------------------------------------------------------------------------------

t_RtkState l2m_EipPhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const Frame f = l2m_Analyse();
  if (l2m_CommonFrame(f)) return s_l2m_EIP;
  switch (f.type) {
    case UA: {
      if (f.p == 0) return s_l2m_EIP;
      l2m_StopT200();
      l2m_ClearCounters();
      const bool same = d->l2m_length == 0 || (f.l == d->l2m_length && std::memcmp(f.info, d->l2m_info, f.l) == 0);
      d->l2m_length = 0;
      if (same) {
        l2m_ResetVStates();
        d->l2m_p_bit = 0;
        l2m_Release(DL_ESTABLISH_CNF);
        return s_l2m_MFES;
      }
      l2m_SendMdlError(16);  // contention resolution failed
      l2m_Release(DL_RELEASE_IND);
      return s_l2m_IDLE;
    }
    case SABM:
      if (f.p == 1) l2m_SendUa(1, f.chan);
      return s_l2m_EIP;
    case DISC:
      l2m_StopT200();
      l2m_SendDm(f.p, f.chan);
      l2m_Release(DL_RELEASE_IND);
      return s_l2m_IDLE;
    case DM:
      if (f.p == 0) return s_l2m_EIP;
      l2m_StopT200();
      l2m_Release(DL_RELEASE_IND);
      return s_l2m_IDLE;
    default:
      return s_l2m_EIP;
  }
}

// SABM or DISC retransmission by T200; false once the limit is reached.
bool l2m_RetryUnnumbered(bool vp_Sabm) {
  if (!l2m_InRecovery()) {
    l2m_SetRecovery(true);
    l2m_RetransCount() = 0;
  }
  if (l2m_RetransCount() >= L2M_EST_RETRIES) {
    l2m_SetRecovery(false);
    return false;
  }
  v_l2m_BasedInstDataPtr->l2m_p_bit = 1;
  if (vp_Sabm) {
    l2m_SendSabm(true, true);
  } else {
    l2m_SendDisc(true);
  }
  ++l2m_RetransCount();
  return true;
}

t_RtkState l2m_EipT200(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  if (!l2m_CurrentT200(pp_Obj)) return s_l2m_EIP;
  if (l2m_RetryUnnumbered(true)) return s_l2m_EIP;
  v_l2m_BasedInstDataPtr->l2m_length = 0;
  l2m_SendMdlError(1);
  l2m_Release(DL_RELEASE_IND);
  return s_l2m_IDLE;
}

t_RtkState l2m_EipReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StopT200();
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_CNF);
  return nullptr;
}

t_RtkState l2m_EipDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kEip);
  return nullptr;
}

// ---- MFES ------------------------------------------------------------------------------------

void l2m_TrySendNext() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->l2m_vs == d->l2m_va && !l2m_InRecovery() && l2m_L3MessageWaiting()) l2m_SendNextIframe();
}

bool l2m_IsFacch(u8 vp_Chan) { return vp_Chan == L2M_FACCH_F || vp_Chan == L2M_FACCH_H; }

// N(R) of an I frame taken: V(A) set, T200 stopped.
void l2m_AckFromIframe(u8 vp_Nr) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (vp_Nr == d->l2m_va) return;
  l2m_SetVa(vp_Nr);
  if (!l2m_InRecovery()) l2m_StopT200();
}

void l2m_MfesIframe(const Frame& f) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const bool nr_ok = l2m10_10VaLeNrLeVs(f.nr);
  d->l2m_p_bit = f.p;
  d->l2m_f_bit = f.p;
  if (f.ns == d->l2m_vr && nr_ok) {
    l2m_AckFromIframe(f.nr);
    d->l2m_vr = (d->l2m_vr + 1) & 7;
    const bool waiting = l2m_L3MessageWaiting();
    const bool recovery = l2m_InRecovery();
    if (waiting && !recovery) {
      if (d->l2m_vs != d->l2m_va) {
        l2m10_31SubstituteIframeForAck();
      } else {
        if (f.p == 1) l2m10_31SubstituteIframeForAck();
        d->l2m_p_bit = 0;
        if (!l2m_SendNextIframe() && f.p == 0) l2m_SendRrResponse(0);
      }
    } else if (recovery) {
      if (l2m_IsFacch(d->channel_type) && d->l2m_vs != d->l2m_va) {
        l2m10_31SubstituteIframeForAck();
      } else {
        l2m_SendRrResponse(f.p);
        vl_l2m_RejSentFb0 = false;
      }
    } else {
      l2m10_31SubstituteIframeForAck();
    }
    l2m10_15ConcatenateMsg(f.info, f.l, f.m);
    d->l2m_reject_cond = false;
    return;
  }
  if (f.ns != d->l2m_vr) {
    if (nr_ok) {
      l2m_AckFromIframe(f.nr);
    } else {
      l2m_SendMdlError(7);
    }
    if (f.ns == ((d->l2m_vr - 1) & 7) && f.p == 1 && !vl_l2m_RejSentFb0) {
      l2m_SendRrResponse(1);
    } else {
      d->l2m_reject_cond = true;
      l2m_SendRejResponse(f.p, f.chan);
    }
    l2m_TrySendNext();
    return;
  }
  // N(S) = V(R) but N(R) outside V(A)..V(S).
  if (f.m == 0) l2m10_15ConcatenateMsg(f.info, f.l, 0);
  l2m_SendMdlError(7);
}

t_RtkState l2m_MfesPhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const Frame f = l2m_Analyse();
  if (l2m_CommonFrame(f)) return s_l2m_MFES;
  switch (f.type) {
    case SABM:
      if (f.p == 0) return s_l2m_MFES;
      l2m_StopAllT200();
      l2m_ClearCounters();
      l2m_ClearInstanceQueues();
      l2m_DiscardL3Queue();
      l2m_SendUa(1, f.chan);
      l2m_ResetVStates();
      d->l2m_reject_cond = false;
      l2m_Release(DL_ESTABLISH_IND);
      return s_l2m_MFES;
    case DISC:
      l2m_StopAllT200();
      l2m_ClearCounters();
      l2m_SendUa(f.p, f.chan);
      l2m_Release(DL_RELEASE_IND);
      return s_l2m_IDLE;
    case UA:
      l2m_SendMdlError(3);
      return s_l2m_MFES;
    case DM:
      if (f.p == 0) {
        l2m_SendMdlError(5);
      } else if (!l2m_InRecovery()) {
        l2m_SendMdlError(4);
      }
      return s_l2m_MFES;
    case I_COMMAND:
      l2m_MfesIframe(f);
      return s_l2m_MFES;
    default:
      break;
  }
  // Supervisory frames: N(R) first.
  if (!l2m10_10VaLeNrLeVs(f.nr)) {
    l2m_SendMdlError(7);
    return s_l2m_MFES;
  }
  const bool recovery = l2m_InRecovery();
  switch (f.type) {
    case RR_C:
      if (f.nr != d->l2m_va) {
        l2m_SetVa(f.nr);
        if (!recovery) l2m_StopT200();
      }
      if (f.p == 1) l2m_SendRrResponse(1);
      l2m_TrySendNext();
      break;
    case RR_R:
      if (recovery) {
        if (f.p == 1) {
          l2m_SetRecovery(false);
          d->l2m_p_bit = 0;
          if (f.nr != d->l2m_va) {
            l2m_StopT200();
            l2m_SetVa(f.nr);
          }
        }
      } else {
        if (f.nr != d->l2m_va) {
          l2m_StopT200();
          l2m_SetVa(f.nr);
        }
        if (f.p == 1) l2m_SendMdlError(6);
      }
      l2m_TrySendNext();
      break;
    case REJ_C:
      if (f.p == 1) l2m_SendRrResponse(1);
      l2m_SetVa(f.nr);
      if (!recovery) {
        l2m_StopT200();
        if (f.nr != d->l2m_vs) {
          l2m_RetransmitIframe();
        } else {
          l2m_TrySendNext();
        }
      }
      break;
    case REJ_R:
      if (recovery) {
        if (f.p == 1) {
          l2m_StopT200();
          l2m_SetRecovery(false);
          d->l2m_p_bit = 0;
          if (f.nr == d->l2m_va) {
            if (f.nr != d->l2m_vs) l2m_RetransmitIframe();
          } else {
            l2m_SetVa(f.nr);
            if (f.nr != d->l2m_vs) {
              l2m_RetransmitIframe();
            } else {
              l2m_TrySendNext();
            }
          }
        }
      } else {
        l2m_StopT200();
        l2m_SetVa(f.nr);
        d->l2m_p_bit = 0;
        if (f.nr != d->l2m_vs) {
          l2m_RetransmitIframe();
        } else {
          l2m_TrySendNext();
        }
        if (f.p == 1) l2m_SendMdlError(6);
      }
      break;
    default:
      break;
  }
  return s_l2m_MFES;
}

t_RtkState l2m_MfesT200(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (!l2m_CurrentT200(pp_Obj)) return nullptr;
  if (!l2m_InRecovery()) {
    if (d->l2m_vs == d->l2m_va) return nullptr;
    l2m_SetRecovery(true);
  }
  if (l2m_RetransCount() < l2m_N200(d->channel_type)) {
    d->l2m_p_bit = 1;
    if (d->l2m_vs != d->l2m_va) {
      l2m_RetransmitIframe();
    } else {
      l2m_SendRrCommand();
    }
    ++l2m_RetransCount();
    return nullptr;
  }
  // N200 retransmissions without answer: RR decides, the link stays.
  l2m_SetRecovery(false);
  d->l2m_p_bit = 0;
  l2m_SendMdlError(1);
  return nullptr;
}

t_RtkState l2m_MfesDataReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  if (l2m_BodyLength() < 2) return nullptr;
  l2m10_16PutInL3queue(v_l2m_FsmMsgPtr);
  l2m_TrySendNext();
  return nullptr;
}

t_RtkState l2m_QueueDataReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  if (l2m_BodyLength() >= 2) l2m10_16PutInL3queue(v_l2m_FsmMsgPtr);
  return nullptr;
}

t_RtkState l2m_MfesEstablishReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  const u8* b = l2m_Body();
  if (l2m_BodyLength() >= 2 && b[1] != 0) return nullptr;  // with a message: ignored
  l2m_StopAllT200();
  l2m_TakeChannel(l2m_BodyLength() >= 1 ? static_cast<u8>(b[0] >> 4) : 0);
  l2m_ClearCounters();
  v_l2m_BasedInstDataPtr->l2m_reject_cond = false;
  l2m_ClearInstanceQueues();
  l2m_DiscardL3Queue();
  l2m_ResetVStates();
  l2m_Release(DL_ESTABLISH_CNF);
  return nullptr;
}

t_RtkState l2m_MfesSuspendReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  l2m_StopT200();
  l2m_ClearCounters();
  if (d->l2m_vs != d->l2m_va) d->l2m_m_bit = 1;
  d->l3_segment_index = 0;
  l2m_ClearInstanceQueues();
  l2m_SendSapiOnly(DL_SUSPEND_CNF);
  d->l2m_channel_just_suspended = true;
  return nullptr;
}

t_RtkState l2m_ReleaseReqToRelease(t_RtkObject* pp_Obj, u8 vp_Stay) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 mode = l2m_BodyLength() >= 2 ? l2m_Body()[1] : 0;
  if (mode == 0) {
    l2m_StopAllT200();
    l2m_ClearCounters();
    d->l2m_suspended_channel = false;
    d->l2m_p_bit = 1;
    l2m_SendDisc(false);
    return s_l2m_RELEASE;
  }
  (void)pp_Obj;
  (void)vp_Stay;
  l2m_StopAllT200();
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_CNF);
  l2m_DiscardL3Queue();
  l2m_ClearInstanceQueues();
  return s_l2m_IDLE;
}

t_RtkState l2m_MfesReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  return l2m_ReleaseReqToRelease(pp_Obj, kMfes);
}

t_RtkState l2m_MfesMdlReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StopAllT200();
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_IND);
  l2m_DiscardL3Queue();
  l2m_ClearInstanceQueues();
  return nullptr;
}

t_RtkState l2m_MfesDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kMfes);
  return nullptr;
}

// ---- SUSPEND ---------------------------------------------------------------------------------

t_RtkState l2m_SuspendPhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_CommonFrame(l2m_Analyse());
  return nullptr;
}

void l2m_StartResumption(u16 vp_Request) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  l2m_StoreChnMsg();
  d->l2m_p_bit = 1;
  l2m_ClearCounters();
  d->l2m_reject_cond = false;
  l2m_ClearReassembly();
  l2m_SendSabm(false, false);
  d->l2m_channel_just_suspended = false;
  v_l2m_MemResRecReq = vp_Request;
}

t_RtkState l2m_SuspendResumeReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StartResumption(DL_RESUME_REQ);
  return nullptr;
}

t_RtkState l2m_SuspendReconnectReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (l2m_RetransCount() >= L2M_EST_RETRIES && d->l2m_va == d->l2m_vs) {
    // The head message was acknowledged completely before the channel change.
    l2m_FreeHead();
  }
  l2m_StartResumption(DL_RECONNECT_REQ);
  return nullptr;
}

t_RtkState l2m_SuspendedReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  return l2m_ReleaseReqToRelease(pp_Obj, kSuspend);
}

t_RtkState l2m_SuspendAgain(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  // RR asked twice: ignored, the link goes on.
  l2m_Report(0x0F050709);
  return nullptr;
}

t_RtkState l2m_SuspendDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kSuspend);
  return nullptr;
}

// ---- RESUME ----------------------------------------------------------------------------------

t_RtkState l2m_ResumePhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const Frame f = l2m_Analyse();
  if (f.type == FRAME_ERROR) {
    // Analysed again as if received on the other channel kind (SACCH <-> FACCH).
    Ph_DataInd_t other = *v_l2m_PhDataIndPtr;
    other.DataChanType = other.DataChanType == L2M_SACCH ? L2M_FACCH_F : L2M_SACCH;
    const t_l2_frame_type again = l2m09_12FrameType(&other);
    l2m_Report(0x0F060100u + (again != FRAME_ERROR && again != IGNORE ? other.DataChanType : 0));
    return s_l2m_RESUME;
  }
  if (l2m_CommonFrame(f)) return s_l2m_RESUME;
  if (f.type == UA && f.p == 1) {
    if (d->l2m_suspended_channel) {
      l2m_StopT200();
      return s_l2m_SUSPEND;
    }
    u16 op;
    if (v_l2m_MemResRecReq == DL_RECONNECT_REQ) {
      op = DL_RECONNECT_CNF;
    } else if (v_l2m_MemResRecReq == DL_RESUME_REQ) {
      op = DL_RESUME_CNF;
    } else {
      l2m_Report(0x0F060109);  // a UA nobody asked for: ignored
      return s_l2m_RESUME;
    }
    l2m_StopT200();
    l2m_ClearCounters();
    l2m_SendSapiOnly(op);
    v_l2m_MemResRecReq = 0;
    // The SABM set the state variables to 0 at both ends (GSM 04.06 5.4.1).
    d->l2m_va = d->l2m_vr = d->l2m_vs = 0;
    d->l3_segment_index = 0;
    d->l2m_p_bit = 0;
    if (d->l2m_length != 0) {
      l2m_SendResumeIframe();
      d->l2m_iframe_res_rec_just_sent = true;
    }
    d->l2m_length = 0;
    return s_l2m_MFES;
  }
  if (f.type == DM && f.p == 1) {
    l2m_StopT200();
    l2m_ClearCounters();
    l2m_SendMdlError(5);
    return s_l2m_SUSPEND;
  }
  return s_l2m_RESUME;
}

t_RtkState l2m_ResumeT200(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  if (!l2m_CurrentT200(pp_Obj) || v_l2m_BasedInstDataPtr->l2m_channel_just_suspended) return s_l2m_RESUME;
  if (!l2m_InRecovery()) {
    l2m_SetRecovery(true);
    l2m_RetransCount() = 0;
  }
  if (l2m_RetransCount() >= L2M_EST_RETRIES) {
    l2m_SetRecovery(false);
    l2m_SendMdlError(1);
    return s_l2m_SUSPEND;
  }
  v_l2m_BasedInstDataPtr->l2m_p_bit = 1;
  l2m_SendSabm(true, false);
  ++l2m_RetransCount();
  return s_l2m_RESUME;
}

t_RtkState l2m_ResumeDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kResume);
  return nullptr;
}

// ---- RELEASE ---------------------------------------------------------------------------------

t_RtkState l2m_ReleasePhDataInd(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  const Frame f = l2m_Analyse();
  if (l2m_CommonFrame(f)) return s_l2m_RELEASE;
  if (f.type == DISC || (f.type == UA && f.p == 1)) {
    l2m_StopT200();
    l2m_ClearCounters();
    l2m_Release(DL_RELEASE_CNF);
    l2m_DiscardL3Queue();
    return s_l2m_IDLE;
  }
  if (f.type == DM && f.p == 1) {
    l2m_StopT200();
    l2m_Release(DL_RELEASE_IND);
    return s_l2m_IDLE;
  }
  if (f.type == SABM) l2m_SendDm(f.p, f.chan);
  return s_l2m_RELEASE;
}

t_RtkState l2m_ReleaseT200(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  if (!l2m_CurrentT200(pp_Obj)) return s_l2m_RELEASE;
  if (l2m_RetryUnnumbered(false)) return s_l2m_RELEASE;
  l2m_Release(DL_RELEASE_CNF);
  l2m_DiscardL3Queue();
  return s_l2m_IDLE;
}

t_RtkState l2m_ReleaseReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StopAllT200();
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_CNF);
  return nullptr;
}

t_RtkState l2m_ReleaseMdlReleaseReq(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_StopAllT200();
  l2m_ClearCounters();
  l2m_Release(DL_RELEASE_CNF);
  return nullptr;
}

t_RtkState l2m_ReleaseDefault(t_RtkObject* pp_Obj) {
  l2m_Enter(pp_Obj);
  l2m_Unexpected(pp_Obj, kRelease);
  return nullptr;
}

}  // namespace

#define L2M_T200_ROWS(handler, next)                                                  \
  RTK_ROW(L2M_T200_FIRST, handler, next), RTK_ROW(L2M_T200_FIRST + 1, handler, next), \
      RTK_ROW(L2M_T200_FIRST + 2, handler, next), RTK_ROW(L2M_T200_FIRST + 3, handler, next)
#define L2M_STAY nullptr
#define L2M_CHOSEN RTK_NEXT_FROM_HANDLER

const t_OperationDescriptor s_l2m_NULL[] = {
    RTK_ROW(DL_CONNECT_REQ, l2m08_03Init, s_l2m_IDLE),
    RTK_ROW(PH_DATA_IND, l2m_Ignore, L2M_STAY),
    RTK_DEFAULT_ROW(l2m_NullDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_IDLE[] = {
    RTK_ROW(PH_DATA_IND, l2m_IdlePhDataInd, L2M_CHOSEN),
    RTK_ROW(DL_ESTABLISH_REQ, l2m_IdleEstablishReq, L2M_CHOSEN),
    RTK_ROW(DL_RELEASE_REQ, l2m_IdleReleaseReq, L2M_STAY),
    RTK_ROW(MDL_RELEASE_REQ, l2m_ToNull, s_l2m_NULL),
    L2M_T200_ROWS(l2m_Ignore, L2M_STAY),
    RTK_ROW(DL_CONNECT_REQ, l2m08_03Init, L2M_STAY),
    RTK_ROW(DL_UNIT_DATA_REQ, l2m_UnitDataReq, L2M_STAY),
    RTK_DEFAULT_ROW(l2m_IdleDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_EIP[] = {
    RTK_ROW(PH_DATA_IND, l2m_EipPhDataInd, L2M_CHOSEN),     L2M_T200_ROWS(l2m_EipT200, L2M_CHOSEN),
    RTK_ROW(DL_RELEASE_REQ, l2m_EipReleaseReq, s_l2m_IDLE), RTK_ROW(MDL_RELEASE_REQ, l2m_ToNull, s_l2m_NULL),
    RTK_ROW(DL_UNIT_DATA_REQ, l2m_UnitDataReq, L2M_STAY),   RTK_DEFAULT_ROW(l2m_EipDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_MFES[] = {
    RTK_ROW(PH_DATA_IND, l2m_MfesPhDataInd, L2M_CHOSEN),
    L2M_T200_ROWS(l2m_MfesT200, L2M_STAY),
    RTK_ROW(DL_DATA_REQ, l2m_MfesDataReq, L2M_STAY),
    RTK_ROW(DL_ESTABLISH_REQ, l2m_MfesEstablishReq, L2M_STAY),
    RTK_ROW(DL_SUSPEND_REQ, l2m_MfesSuspendReq, s_l2m_SUSPEND),
    RTK_ROW(DL_RELEASE_REQ, l2m_MfesReleaseReq, L2M_CHOSEN),
    RTK_ROW(MDL_RELEASE_REQ, l2m_MfesMdlReleaseReq, s_l2m_NULL),
    RTK_ROW(DL_UNIT_DATA_REQ, l2m_UnitDataReq, L2M_STAY),
    RTK_DEFAULT_ROW(l2m_MfesDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_SUSPEND[] = {
    RTK_ROW(PH_DATA_IND, l2m_SuspendPhDataInd, L2M_STAY),
    RTK_ROW(DL_RESUME_REQ, l2m_SuspendResumeReq, s_l2m_RESUME),
    RTK_ROW(DL_RECONNECT_REQ, l2m_SuspendReconnectReq, s_l2m_RESUME),
    RTK_ROW(DL_RELEASE_REQ, l2m_SuspendedReleaseReq, L2M_CHOSEN),
    RTK_ROW(MDL_RELEASE_REQ, l2m_ToNull, s_l2m_NULL),
    RTK_ROW(DL_DATA_REQ, l2m_QueueDataReq, L2M_STAY),
    RTK_ROW(DL_SUSPEND_REQ, l2m_SuspendAgain, L2M_STAY),
    RTK_DEFAULT_ROW(l2m_SuspendDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_RESUME[] = {
    RTK_ROW(PH_DATA_IND, l2m_ResumePhDataInd, L2M_CHOSEN),
    RTK_ROW(DL_DATA_REQ, l2m_QueueDataReq, L2M_STAY),
    RTK_ROW(DL_RELEASE_REQ, l2m_SuspendedReleaseReq, L2M_CHOSEN),
    RTK_ROW(MDL_RELEASE_REQ, l2m_ToNull, s_l2m_NULL),
    RTK_ROW(DL_RECONNECT_REQ, l2m_Ignore, L2M_STAY),
    RTK_ROW(DL_SUSPEND_REQ, l2m_SuspendAgain, L2M_STAY),
    L2M_T200_ROWS(l2m_ResumeT200, L2M_CHOSEN),
    RTK_DEFAULT_ROW(l2m_ResumeDefault, L2M_STAY),
};

const t_OperationDescriptor s_l2m_RELEASE[] = {
    RTK_ROW(PH_DATA_IND, l2m_ReleasePhDataInd, L2M_CHOSEN),
    RTK_ROW(DL_RELEASE_REQ, l2m_ReleaseReleaseReq, s_l2m_IDLE),
    RTK_ROW(MDL_RELEASE_REQ, l2m_ReleaseMdlReleaseReq, s_l2m_NULL),
    L2M_T200_ROWS(l2m_ReleaseT200, L2M_CHOSEN),
    RTK_ROW(DL_UNIT_DATA_REQ, l2m_UnitDataReq, L2M_STAY),
    RTK_DEFAULT_ROW(l2m_ReleaseDefault, L2M_STAY),
};

// ---- Task start --------------------------------------------------------------------------------

void l2m11_05InitTask() {
  for (u8 i = 0; i < 2; ++i) {
    u8 inst = 0xFF;
    if (Rtk05_3CreateProcessInstance(L2M_PROCESS, &inst) != RTK_OK || inst > 1) {
      l2m_Blocking(0x0F0B0502);
      return;
    }
    v_l2m_based_data[inst] = T_l2m_based_data{};
    Rtk05_6SetProcessInstanceUserData(L2M_PROCESS, inst, reinterpret_cast<t_RtkWord>(&v_l2m_based_data[inst]));
  }
  p_l1s_StartTimer = l2m08_31StartT200;
  p_l1s_CalcInstance = l2m09_15CalcInstance;
}
