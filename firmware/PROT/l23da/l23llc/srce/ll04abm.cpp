// Acknowledged operation of the link entities (3GPP TS 44.064 8.6, 8.7): I frames within the
// window, the A bit, supervisory frames with selective acknowledgement, reordering on reception,
// T201, retransmission up to N200, local and remote busy, suspension.
#include <cstring>

#include "dmm.h"
#include "l23rlcup.h"
#include "l23lint.h"
#include "ll_int.h"

namespace {

constexpr u8 kCause = 3;
constexpr u8 kFnRR = 0, kFnACK = 1, kFnRNR = 2, kFnSACK = 3;

u16 Mod(s32 vp_V) { return static_cast<u16>(((vp_V % LL_SEQ_MOD) + LL_SEQ_MOD) % LL_SEQ_MOD); }
// a <= x <= b, modulo 512.
bool Between(u16 vp_A, u16 vp_X, u16 vp_B) { return Mod(vp_X - vp_A) <= Mod(vp_B - vp_A); }

// The frame N of vp_Lgth octets may not be sent now (window kU, or mU x 16 octets outstanding).
bool Blocked(const LlEntity& e, u16 vp_N, u32 vp_Lgth) {
  const LlAck& a = e.s_Ack;
  const u32 mu = e.a_Param[LL_XID_MU];
  if (mu != 0 && a.v_UpBufferSize + vp_Lgth > mu * 16) return true;
  return vp_N == Mod(a.v_VA + static_cast<s32>(e.a_Param[LL_XID_KU]));
}

const t_ll_DataReq* ReqOf(const LlSndSlot& s) { return static_cast<const t_ll_DataReq*>(llc_Body(s.p_DataReq)); }

void FreeSlot(LlSndSlot& s) {
  if (s.p_DataReq != nullptr) {
    const t_ll_DataReq* r = ReqOf(s);
    if (r->p_FramePtr != nullptr) dmm0_5ReleaseMemory(r->p_FramePtr);
    RtkReleaseMemory(s.p_DataReq);
  }
  std::memset(&s, 0, sizeof s);
}

// Builds the I frame N(S) from its N-PDU in a buffer of its own (the N-PDU stays plain for a
// retransmission), runs the frame job and hands it to the RLC uplink; false without memory (the
// slot stays as it was).
bool SendI(u8 vp_I, u16 vp_NS, bool vp_A) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  LlSndSlot& s = a.a_Snd[vp_NS];
  const t_ll_DataReq* r = ReqOf(s);
  const u8* npdu = r->p_FramePtr;
  const u16 length = static_cast<u16>(4 + s.v_L3PDULgth + LL_FCS_SIZE);
  auto* b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(RLU_FRAME_HEADER_SIZE + length)));
  if (b == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    return false;
  }
  std::memset(b, 0, RLU_FRAME_HEADER_SIZE);
  u8* f = b + RLU_FRAME_HEADER_SIZE;
  const u8 fn = e.v_LocalReceiverReady != 0 ? kFnRR : kFnRNR;
  if (!lint04_02IsSimMode(LINT_SIM_NORMAL)) vp_A = true;  // a test card: each I frame acknowledged
  f[0] = a_ll_Sapi[vp_I];
  f[1] = static_cast<u8>((vp_A ? 0x40 : 0) | ((vp_NS >> 4) & 0x1F));
  f[2] = static_cast<u8>(((vp_NS & 0x0F) << 4) | ((a.v_VR >> 6) & 0x07));
  f[3] = static_cast<u8>(((a.v_VR & 0x3F) << 2) | fn);
  std::memcpy(f + 4, npdu + npdu[8], s.v_L3PDULgth);
  const u32 oc = a.v_OC_I_Up - (vp_NS > a.v_VS ? LL_SEQ_MOD : 0);  // a frame of the previous cycle
  t_dsp_LLCParam job;
  llm02_14FillDSPTreatmentParam(&job, f, a_ll_Sapi[vp_I], static_cast<u16>(length - LL_FCS_SIZE), LL_DIR_UP, length,
                                v_llm_CipherIFrame != 0, LL_JOB_I, e.a_Param[LL_XID_IOV_I],
                                a_llm_TLLIContext[LL_TLLI_NEW].a_Kc, 4, vp_NS, oc);
  ll_RunFrameJob(&job);
  llm02_03FillFrameHeader(b, length, RLU_FRAME_HEADER_SIZE);
  s.v_State = LL_UP_I_SEND;
  llc_SendToRlc(ll_Me(vp_I), b, length, a_ll_Sapi[vp_I], e.v_RadioPriority, e.v_PeakThPut, kCause, 1, true, nullptr);
  return true;
}

// Sends an S frame: RNR while busy, else RR, ACK or SACK by what the receive window holds.
void SendS(u8 vp_I, bool vp_A) {
  LlEntity& e = a_ll_Entity[vp_I];
  const LlAck& a = e.s_Ack;
  u8 fn = kFnRR;
  u8 k = 0;
  if (e.v_LocalReceiverReady == 0) {
    fn = kFnRNR;
  } else if (a.v_VDR == Mod(a.v_VR + 2)) {
    fn = kFnACK;
  } else if (a.v_VDR != a.v_VR) {
    fn = kFnSACK;
    k = static_cast<u8>(Mod(a.v_VDR - a.v_VR - 1) / 8 + 1);
    if (k > 32) k = 32;  // the bitmap's room in an S frame
  }
  const u16 length = static_cast<u16>(3 + k + LL_FCS_SIZE);
  auto* b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(RLU_FRAME_HEADER_SIZE + length)));
  if (b == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    return;
  }
  std::memset(b, 0, RLU_FRAME_HEADER_SIZE + length);
  u8* f = b + RLU_FRAME_HEADER_SIZE;
  f[0] = a_ll_Sapi[vp_I];
  f[1] = static_cast<u8>(0x80 | (vp_A ? 0x20 : 0) | ((a.v_VR >> 6) & 0x07));
  f[2] = static_cast<u8>(((a.v_VR & 0x3F) << 2) | fn);
  for (u8 i = 0; i < k; ++i)
    for (u8 j = 0; j < 8; ++j)
      if (a.a_Rcv[Mod(a.v_VR + 8 * i + j + 1)].p_Buffer != nullptr) f[3 + i] = static_cast<u8>(f[3 + i] | (0x80 >> j));
  t_dsp_LLCParam job;
  llm02_14FillDSPTreatmentParam(&job, f, a_ll_Sapi[vp_I], static_cast<u16>(length - LL_FCS_SIZE), LL_DIR_UP, length,
                                false, LL_JOB_S, 0, nullptr, 0, 0, 0);
  ll_RunFrameJob(&job);
  llm02_03FillFrameHeader(b, length, RLU_FRAME_HEADER_SIZE);
  const u8 type = fn == kFnACK || fn == kFnSACK ? 0 : 1;
  llc_SendToRlc(ll_Me(vp_I), b, length, a_ll_Sapi[vp_I], e.v_RadioPriority, e.v_PeakThPut, kCause, type, true, nullptr);
}

// Sends the frame at V(S) when the window allows: true when another may follow (A was 0).
bool SendNext(u8 vp_I, bool vp_NextFromQueue) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  if (a.v_VS == a.v_VD || e.v_RemoteReceiverReady == 0 || e.v_Suspend != 0) return false;
  LlSndSlot& s = a.a_Snd[a.v_VS];
  if (Blocked(e, a.v_VS, s.v_L3PDULgth)) return false;
  const u16 next = Mod(a.v_VS + 1);
  const u32 next_lgth = vp_NextFromQueue && next != a.v_VD ? a.a_Snd[next].v_L3PDULgth : e.a_Param[LL_XID_N201_I];
  a.v_UpBufferSize += s.v_L3PDULgth;
  const bool ack = Blocked(e, next, next_lgth);
  // Without memory the frame stays at V(S): the next acknowledgement, poll or N-PDU tries again.
  if (!SendI(vp_I, a.v_VS, ack)) {
    a.v_UpBufferSize -= s.v_L3PDULgth;
    a.v_WaitPending = true;
    ll_StartTimer(vp_I, LL_WAIT_SNPDU_EXP);
    return false;
  }
  if (ack) {
    a.v_WaitPending = false;
    ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
  } else {
    a.v_WaitPending = true;
    ll_StartTimer(vp_I, LL_WAIT_SNPDU_EXP);
  }
  a.v_VS = next;
  if (a.v_VS == 0) a.v_OC_I_Up += LL_SEQ_MOD;
  return !ack;
}

void TransmitStored(u8 vp_I) {
  while (SendNext(vp_I, true)) {
  }
}

void StopT201(u8 vp_I) {
  a_ll_Entity[vp_I].s_Ack.v_T201Pending = false;
  a_ll_Entity[vp_I].s_Ack.v_T201Frozen = false;
  ll_StopTimer(vp_I, LL_T201_EXP);
}
void StartT201(u8 vp_I) {
  LlAck& a = a_ll_Entity[vp_I].s_Ack;
  if (a_ll_Entity[vp_I].v_Suspend != 0) {
    a.v_T201Frozen = true;
    return;
  }
  a.v_T201Pending = true;
  ll_StartTimer(vp_I, LL_T201_EXP);
}

void Deliver(u8 vp_I, u32 vp_Tlli, u8* pp_Buffer, u8 vp_Offset, u16 vp_Lgth, bool vp_Ciphered) {
  t_MsgHeader* m = llc_NewMsg(ll_Me(vp_I), Rtk_Identity(0, PROCESS_SN), LL_DATA_IND, sizeof(t_ll_DataInd));
  if (m == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    dmm0_5ReleaseMemory(pp_Buffer);
    return;
  }
  auto* d = static_cast<t_ll_DataInd*>(llc_Body(m));
  d->v_TLLI = vp_Tlli;
  d->p_FramePtr = pp_Buffer;
  d->v_L3PDULgth = vp_Lgth;
  d->v_PDUOffset = vp_Offset;
  d->v_SAPI = a_ll_Sapi[vp_I];
  d->v_Ciphering = vp_Ciphered ? LL_CIPHER_USED : LL_CIPHER_NOT_USED;
  Rtk05_10SendFilledMsgToProcess(m);
}

// A frame handed to the RLC (SEND, WAIT) counts in the unacknowledged octets until it is
// acknowledged or marked for retransmission.
void Settle(LlAck& a, const LlSndSlot& s) {
  if (s.v_State != LL_UP_I_SEND && s.v_State != LL_UP_I_WAIT) return;
  a.v_UpBufferSize = a.v_UpBufferSize >= s.v_L3PDULgth ? a.v_UpBufferSize - s.v_L3PDULgth : 0;
}

// Marks the frame N for retransmission (when waiting) or acknowledged.
void Mark(u8 vp_I, u16 vp_N, bool vp_Acked) {
  LlAck& a = a_ll_Entity[vp_I].s_Ack;
  LlSndSlot& s = a.a_Snd[vp_N];
  if (s.p_DataReq == nullptr) return;
  if (!vp_Acked && s.v_State != LL_UP_I_WAIT) return;
  Settle(a, s);
  s.v_State = vp_Acked ? LL_UP_I_IDLE : LL_UP_I_READY_TO_SEND;
  if (a.v_FrameWaitingAck == vp_N) {
    a.v_FrameWaitingAck = LL_NONE;
    StopT201(vp_I);
  }
}

// Frames V(A) .. N(R) - 1 acknowledged: released, reported to SNDCP.
void Acknowledge(u8 vp_I, u16 vp_NR) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  const u16 n = Mod(vp_NR - a.v_VA);
  if (n == 0) return;
  t_MsgHeader* m = llc_NewMsg(ll_Me(vp_I), Rtk_Identity(0, PROCESS_SN), LL_DATA_CNF, static_cast<u16>(2 + 2 * n));
  u8* body = m != nullptr ? static_cast<u8*>(llc_Body(m)) : nullptr;
  u16 refs = 0;
  for (; a.v_VA != vp_NR; a.v_VA = Mod(a.v_VA + 1)) {
    LlSndSlot& s = a.a_Snd[a.v_VA];
    if (s.p_DataReq == nullptr) continue;
    if (a.v_FrameWaitingAck == a.v_VA) {
      a.v_FrameWaitingAck = LL_NONE;
      StopT201(vp_I);
    }
    Settle(a, s);
    if (body != nullptr) {
      const u16 ref = ReqOf(s)->v_L3PDURef;
      std::memcpy(body + 2 + 2 * refs, &ref, 2);
      ++refs;
    }
    FreeSlot(s);
  }
  if (a.v_VA == a.v_VS) {
    a.v_WaitPending = false;
    ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
  }
  if (m == nullptr) return;
  body[0] = a_ll_Sapi[vp_I];
  body[1] = static_cast<u8>(refs);
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + 2 + 2 * refs);
  Rtk05_10SendFilledMsgToProcess(m);
}

// Retransmits the frames marked from N(R) to V(S) - 1; false when the limit forced re-establishment.
bool Retransmit(u8 vp_I, u16 vp_NR) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  if (a.v_VS == a.v_VA) return true;
  const u16 last = Mod(a.v_VS - 1);
  a.v_FrameWillAskAck = LL_NONE;
  if (Blocked(e, a.v_VS, e.a_Param[LL_XID_N201_I])) {
    for (u16 n = last;; n = Mod(n - 1)) {
      if (a.a_Snd[n].p_DataReq != nullptr && a.a_Snd[n].v_State == LL_UP_I_READY_TO_SEND) {
        a.v_FrameWillAskAck = n;
        break;
      }
      if (n == vp_NR) break;
    }
  }
  if (e.v_Suspend != 0) return true;
  for (u16 n = vp_NR; n != a.v_VS; n = Mod(n + 1)) {
    LlSndSlot& s = a.a_Snd[n];
    if (s.p_DataReq == nullptr || s.v_State != LL_UP_I_READY_TO_SEND) continue;
    if (++s.v_Retx > e.a_Param[LL_XID_N200]) {
      ll05_01ReEstablish(vp_I);
      return false;
    }
    const bool ask = n == a.v_FrameWillAskAck;
    a.v_WaitPending = !ask;
    if (ask) {
      ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
    } else {
      ll_StartTimer(vp_I, LL_WAIT_SNPDU_EXP);
    }
    if (SendI(vp_I, n, ask)) a.v_UpBufferSize += s.v_L3PDULgth;
  }
  return true;
}

}  // namespace

void ll04_14InitABM(u8 vp_I) {
  LlEntity& e = a_ll_Entity[vp_I];
  if (e.v_Abm) ll04_26ResetABMMode(vp_I);
  LlAck& a = e.s_Ack;
  std::memset(&a, 0, sizeof a);
  a.v_FrameWaitingAck = a.v_FrameWillAskAck = LL_NONE;
  a.v_LastNSReceived = LL_SEQ_MOD - 1;
  e.v_T200Pending = false;
  ll_StopTimer(vp_I, LL_T200_EXP);
  e.v_RemoteReceiverReady = 1;
  e.v_Abm = true;
}

void ll04_26ResetABMMode(u8 vp_I) {
  LlEntity& e = a_ll_Entity[vp_I];
  if (!e.v_Abm) return;
  LlAck& a = e.s_Ack;
  ll_StopTimer(vp_I, LL_T201_EXP);
  ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
  for (LlSndSlot& s : a.a_Snd) FreeSlot(s);
  for (LlRcvSlot& r : a.a_Rcv)
    if (r.p_Buffer != nullptr) dmm0_5ReleaseMemory(r.p_Buffer);
  std::memset(&a, 0, sizeof a);
  e.v_Abm = false;
}

void ll04_01DataReq(u8 vp_I, t_MsgHeader* pp_Req) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  const auto* r = static_cast<const t_ll_DataReq*>(llc_Body(pp_Req));
  const u8* b = r->p_FramePtr;
  LlSndSlot& s = a.a_Snd[a.v_VD];
  if (!e.v_Abm || b == nullptr || r->v_L3PDULgth > e.a_Param[LL_XID_N201_I] ||
      static_cast<u32>(b[8]) + r->v_L3PDULgth > 0xFFFF || s.p_DataReq != nullptr || Mod(a.v_VD + 1) == a.v_VA) {
    llc_Report(LLM_ERR_BAD_REQUEST);  // no room in the send window's queue, or not a usable N-PDU
    if (b != nullptr) dmm0_5ReleaseMemory(r->p_FramePtr);
    RtkReleaseMemory(pp_Req);
    return;
  }
  s.p_DataReq = pp_Req;
  s.v_L3PDULgth = r->v_L3PDULgth;
  s.v_State = LL_UP_I_READY_TO_SEND;
  s.v_Retx = 0;
  a.v_VD = Mod(a.v_VD + 1);
  SendNext(vp_I, false);
}

u32 ll02_11UpdateOC_I_Dn(u8 vp_I, u16 vp_NS, u32* pp_Store) {
  const LlEntity& e = a_ll_Entity[vp_I];
  const LlAck& a = e.s_Ack;
  *pp_Store = a.v_OC_I_Dn;
  if (vp_NS == LL_SEQ_MOD - 1 && a.v_VR == LL_SEQ_MOD - 1) {
    *pp_Store = a.v_OC_I_Dn + LL_SEQ_MOD;
    return a.v_OC_I_Dn;
  }
  const u32 top = a.v_VR + e.a_Param[LL_XID_KD];
  if (top >= LL_SEQ_MOD && vp_NS < top - LL_SEQ_MOD) return a.v_OC_I_Dn + LL_SEQ_MOD;
  return a.v_OC_I_Dn;
}

bool ll04_Frame(u8 vp_I, u8 vp_Type, const t_ll_FrameDescription& d, u32 vp_Tlli, u8* pp_Buffer, u8 vp_Offset,
                u16 vp_Lgth, bool vp_Ciphered) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  const u8 fn = static_cast<u8>(vp_Type >> 1);
  const bool iframe = (vp_Type & 1) == 0;
  const u16 nr = d.v_RcvSequenceNb;
  // The bitmap of a SACK, before the frame may go to SNDCP.
  u8 bitmap[32] = {};
  const u8 bits = d.v_SACKBitmapLgth > sizeof bitmap ? sizeof bitmap : d.v_SACKBitmapLgth;
  if (fn == kFnSACK && bits != 0) std::memcpy(bitmap, pp_Buffer + vp_Offset + d.v_BitmapOffset, bits);
  // 1. The peer's receiver.
  if (fn == kFnRNR) {
    e.v_RemoteReceiverReady = 0;
    a.v_WaitPending = false;
    ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
    StartT201(vp_I);
    e.v_Retx = 0;
  } else if (e.v_RemoteReceiverReady == 0) {
    StopT201(vp_I);
    e.v_RemoteReceiverReady = 1;
    if (a.v_FrameWaitingAck != LL_NONE) {
      StartT201(vp_I);
    } else if (a.v_VS == a.v_VD) {
      a.v_WaitPending = true;
      ll_StartTimer(vp_I, LL_WAIT_SNPDU_EXP);
    } else {
      TransmitStored(vp_I);
    }
  }
  // 2. The information field.
  bool answered = false;
  if (iframe && Mod(d.v_SndSequenceNb - a.v_VR) >= e.a_Param[LL_XID_KD]) {
    // Outside the receive window: a frame taken before, sent again because the peer missed its
    // acknowledgement. The information field goes; N(R) and the A bit count as in any frame
    // (44.064 8.6.5), so the peer learns V(R) from the answer instead of sending it for ever.
    dmm0_5ReleaseMemory(pp_Buffer);
  } else if (iframe) {
    const u16 ns = d.v_SndSequenceNb;
    const u16 off = Mod(ns - a.v_VR);
    if (Mod(a.v_VDR - a.v_VR) <= off) a.v_VDR = Mod(ns + 1);
    const u16 old_vr = a.v_VR;
    const u8 at = static_cast<u8>(vp_Offset + d.v_HeaderLgth);
    const u16 lgth = static_cast<u16>(vp_Lgth - d.v_HeaderLgth);
    if (ns == a.v_VR) {
      Deliver(vp_I, vp_Tlli, pp_Buffer, at, lgth, vp_Ciphered);
      a.v_VR = Mod(a.v_VR + 1);
      for (LlRcvSlot* r = &a.a_Rcv[a.v_VR]; r->p_Buffer != nullptr; r = &a.a_Rcv[a.v_VR]) {
        Deliver(vp_I, r->v_Tlli, r->p_Buffer, r->v_Offset, r->v_Lgth, r->v_Ciphered != 0);
        std::memset(r, 0, sizeof *r);
        a.v_VR = Mod(a.v_VR + 1);
      }
      if (Mod(a.v_VDR - old_vr) < Mod(a.v_VR - old_vr)) a.v_VDR = a.v_VR;
    } else {
      LlRcvSlot& r = a.a_Rcv[ns];
      if (r.p_Buffer != nullptr) {
        dmm0_5ReleaseMemory(pp_Buffer);  // held already
      } else {
        r = LlRcvSlot{pp_Buffer, vp_Tlli, lgth, at, static_cast<u8>(vp_Ciphered ? 1 : 0)};
      }
    }
    if (ns != old_vr && ns != Mod(a.v_LastNSReceived + 1)) {
      SendS(vp_I, false);  // the gap reported at once
      answered = true;
    }
    a.v_LastNSReceived = ns;
  } else {
    dmm0_5ReleaseMemory(pp_Buffer);
  }
  // 3. The acknowledgement.
  if (Between(a.v_VA, nr, a.v_VS)) {
    Acknowledge(vp_I, nr);
    // 4. Selective acknowledgement and retransmission.
    if (a.v_VS != nr && (fn == kFnACK || fn == kFnSACK)) {
      if (fn == kFnACK) {
        Mark(vp_I, Mod(nr + 1), true);
      } else {
        u16 n = Mod(nr + 1);
        for (u16 bit = 0; bit < 8u * bits && n != a.v_VS; ++bit, n = Mod(n + 1))
          Mark(vp_I, n, (bitmap[bit / 8] & (0x80 >> (bit % 8))) != 0);
        for (; n != a.v_VS; n = Mod(n + 1)) Mark(vp_I, n, false);
      }
      Mark(vp_I, nr, false);
      if (e.v_RemoteReceiverReady != 0 && !Retransmit(vp_I, nr)) return false;
    }
  }
  // 5. New frames, and the answer to a poll.
  if (e.v_Suspend == 0) TransmitStored(vp_I);
  if (d.v_AckBit != 0 && !answered) SendS(vp_I, false);
  return true;
}

bool ll04_05T201Exp(u8 vp_I) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  a.v_T201Pending = false;
  if (e.v_RemoteReceiverReady == 0) {
    if (++e.v_Retx > e.a_Param[LL_XID_N200]) {
      ll05_01ReEstablish(vp_I);
      return false;
    }
    SendS(vp_I, true);
    return true;
  }
  if (a.v_FrameWaitingAck == LL_NONE) return true;  // acknowledged as the timer ran out
  LlSndSlot& s = a.a_Snd[a.v_FrameWaitingAck];
  if (++s.v_Retx > e.a_Param[LL_XID_N200]) {
    ll05_01ReEstablish(vp_I);
    return false;
  }
  if (s.v_State != LL_UP_I_WAIT) {
    llc_Report(LL_ERR_STATE | 0x0500);
    return true;
  }
  if (!SendI(vp_I, a.v_FrameWaitingAck, true)) StartT201(vp_I);  // without memory: again at the next expiry
  return true;
}

void ll04_WaitExp(u8 vp_I) {
  LlEntity& e = a_ll_Entity[vp_I];
  e.s_Ack.v_WaitPending = false;
  if (e.v_Suspend == 0) SendS(vp_I, true);
}

void ll04_SendReport(u8 vp_I, const u8* pp_Ctrl) {
  LlEntity& e = a_ll_Entity[vp_I];
  LlAck& a = e.s_Ack;
  if (!e.v_Abm) return;
  if ((pp_Ctrl[0] & 0x80) == 0) {
    const u16 ns = static_cast<u16>(((pp_Ctrl[0] & 0x1F) << 4) | (pp_Ctrl[1] >> 4));
    LlSndSlot& s = a.a_Snd[ns];
    if (s.p_DataReq == nullptr || (s.v_State != LL_UP_I_READY_TO_SEND && s.v_State != LL_UP_I_SEND)) return;
    s.v_State = LL_UP_I_WAIT;
    if ((pp_Ctrl[0] & 0x40) != 0) {
      a.v_FrameWaitingAck = ns;
      StartT201(vp_I);
    }
    return;
  }
  if ((pp_Ctrl[0] & 0x20) == 0 || e.v_RemoteReceiverReady == 0 || a.v_VS == a.v_VA) return;
  for (u16 n = Mod(a.v_VS - 1);; n = Mod(n - 1)) {
    if (a.a_Snd[n].p_DataReq != nullptr && a.a_Snd[n].v_State == LL_UP_I_WAIT) {
      a.v_FrameWaitingAck = n;
      StartT201(vp_I);
      return;
    }
    if (n == a.v_VA) return;
  }
}

void ll04_LocalBusy(u8 vp_I) {
  if (a_ll_Entity[vp_I].v_Abm) SendS(vp_I, false);
}

void ll04_Suspend(u8 vp_I) {
  LlAck& a = a_ll_Entity[vp_I].s_Ack;
  a.v_WaitPending = false;
  ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
  if (a.v_T201Pending) {
    StopT201(vp_I);
    a.v_T201Frozen = true;
  }
}

void ll04_Resume(u8 vp_I) {
  LlAck& a = a_ll_Entity[vp_I].s_Ack;
  if (a.v_T201Frozen) {
    a.v_T201Frozen = false;
    StartT201(vp_I);
  }
  if (a.v_VS == a.v_VD) {
    a.v_WaitPending = true;
    ll_StartTimer(vp_I, LL_WAIT_SNPDU_EXP);
  } else {
    TransmitStored(vp_I);
  }
}
