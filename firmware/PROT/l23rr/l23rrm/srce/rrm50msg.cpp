// RR's message buffers: the one outgoing message being built, the sends, the kept
// messages, the error reports and the keypad flag.
#include <cstring>

#include "din3def.h"
#include "hkbd.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rrm.h"

// Builds RR's outgoing messages and posts them to other processes. A build starts with one of the
// two allocators, which leaves a 0xFF-filled block in p_rrm_OutFsmMsgPtr; the caller then fills
// the body, sets v_rrm_DestProcess and v_rrm_OpType, and calls rrm51_04PutMessageBuffer. Until
// that call v_Length counts the body only; the send adds the header. There is a single slot, so
// one build must be sent before the next allocation overwrites the pointer.
void rrm_Report(u32 vp_Code) { din3_0GeneralDefense(2, vp_Code); }

namespace {
// Fills the header of the message in p_rrm_OutFsmMsgPtr and sends it to the receiver of vp_Dest.
void rrm50_Send(T_FsmMsg* pp_Msg, u16 vp_Dest, u16 vp_Op) {
  t_MsgHeader& h = pp_Msg->s_MsgHeader;
  h.v_OperationType = vp_Op;
  h.s_Transmitter = Rtk_Identity(0, 3);
  // The destination packs both receiver numbers: 0x0503 gives Rtk_Identity(5, 3). Masking with
  // 0x7F keeps bit 15 out of the first number.
  h.s_Receiver = Rtk_Identity(static_cast<u8>((vp_Dest >> 8) & 0x7F), static_cast<u8>(vp_Dest & 0xFF));
  if (vp_Dest & RRM_DEST_AT_HEAD) {
    Rtk05_11SendFilledMsgPrioToProcess(&h);
  } else {
    Rtk05_10SendFilledMsgToProcess(&h);
  }
}
}  // namespace

void rrm50_01AllocMsgBuffer(u16 vp_Len) {
  const u16 total = static_cast<u16>(vp_Len + RRM_HEADER_LENGTH);
  auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(total));
  std::memset(m, 0xFF, total);
  m->s_MsgHeader.v_Length = vp_Len;
  p_rrm_OutFsmMsgPtr = m;
}

void rrm50_02AllocMsgBufferNoExtraHeader(u16 vp_Len) {
  // Here vp_Len already includes the header. A shorter request is raised to the header length, so
  // the body length stored below cannot wrap under zero.
  const u16 total = vp_Len < RRM_HEADER_LENGTH ? RRM_HEADER_LENGTH : vp_Len;
  auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(total));
  std::memset(m, 0xFF, total);
  m->s_MsgHeader.v_Length = static_cast<u16>(total - RRM_HEADER_LENGTH);
  p_rrm_OutFsmMsgPtr = m;
}

void rrm51_04PutMessageBuffer() {
  T_FsmMsg* m = p_rrm_OutFsmMsgPtr;
  m->s_MsgHeader.v_Length = static_cast<u16>(m->s_MsgHeader.v_Length + RRM_HEADER_LENGTH);
  rrm50_Send(m, v_rrm_DestProcess, v_rrm_OpType);
}

void rrm51_05PutReceivedMessage(u16 vp_Dest, u16 vp_Op) {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  u16 total = in->s_MsgHeader.v_Length;
  // A received length covers header and body. Raising a short one makes sure the whole header is
  // copied.
  if (total < RRM_HEADER_LENGTH) total = RRM_HEADER_LENGTH;
  auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(total));
  std::memcpy(m, in, total);
  m->s_MsgHeader.v_Length = total;
  rrm50_Send(m, vp_Dest, vp_Op);
}

void rrm51_02DeallocStoredMessage() {
  // Clearing each pointer lets this run again without a double release. The kept paging and
  // establish messages are not touched.
  for (T_FsmMsg** p : {&p_rrm_Layer3MessagePtr, &p_rrm_RrDataPtr, &p_rrm_PdchAssignMsgPtr}) {
    if (*p != nullptr) {
      RtkReleaseMemory(*p);
      *p = nullptr;
    }
  }
}

void rrm51_13SendKeptMessage(u16 vp_Op) {
  T_FsmMsg** kept = nullptr;
  if (vp_Op == PH_CCCH_IND) {
    kept = &p_rrm_KeptPagMessagePtr;
  } else if (vp_Op == RR_ESTABLISH_REQ) {
    kept = &p_rrm_KeptEstabMessagePtr;
  }
  if (kept == nullptr || *kept == nullptr) return;
  // A message may be under construction while a kept one is sent, so its pointer is put aside and
  // restored at the end.
  T_FsmMsg* saved_out = p_rrm_OutFsmMsgPtr;
  T_FsmMsg* m = *kept;
  *kept = nullptr;
  // The kept block still carries its whole length; the send adds the header again.
  m->s_MsgHeader.v_Length = static_cast<u16>(m->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
  p_rrm_OutFsmMsgPtr = m;
  v_rrm_DestProcess = RRM_DEST_RR;
  // The operation sent is the one stored in the kept block; vp_Op only selects the slot.
  v_rrm_OpType = m->s_MsgHeader.v_OperationType;
  rrm51_04PutMessageBuffer();
  p_rrm_OutFsmMsgPtr = saved_out;
}

void rrm51_29PutReceivedEstablishReqToL2() {
  // RR_ESTABLISH_REQ: sapi, calltype, length, msg[251]; DL_DATA_REQ: sapi, length, msg.
  const u8* in = rrm_Body(p_rrm_InFsmMsgPtr);
  const u16 in_body = static_cast<u16>(p_rrm_InFsmMsgPtr->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
  u8 len = in_body >= 3 ? in[2] : 0;
  // With a body of 10 octets and a stated length of 20, len becomes 7, and the new message has a
  // body of 9.
  if (3u + len > in_body) len = static_cast<u8>(in_body >= 3 ? in_body - 3 : 0);  // never read past the block
  rrm50_01AllocMsgBuffer(static_cast<u16>(2 + len));
  u8* out = rrm_Body(p_rrm_OutFsmMsgPtr);
  out[0] = in_body >= 1 ? in[0] : 0;
  out[1] = len;
  std::memcpy(out + 2, in + 3, len);
  v_rrm_DestProcess = RRM_DEST_LAPDM_SAPI0;
  v_rrm_OpType = DL_DATA_REQ;
  rrm51_04PutMessageBuffer();
}

void rrm51_SetKeypadFlag() {
  // The octet is read, changed and written back, so an interrupt in between could lose a change to
  // another bit. Restoring the saved word keeps interrupts off if they were off on entry.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  v_hdkb_u8Flags = static_cast<u8>(v_hdkb_u8Flags | 0x01);
  mc_rtk_restore_int(w);
}

void rrm51_ClearKeypadFlag() {
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  v_hdkb_u8Flags = static_cast<u8>(v_hdkb_u8Flags & ~0x01);
  mc_rtk_restore_int(w);
}
