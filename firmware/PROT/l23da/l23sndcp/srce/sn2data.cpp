// SNDCP data transfer (3GPP TS 44.065 6.7, 6.8): the users' N-PDUs cut into SN-DATA and
// SN-UNITDATA segments of at most N201 octets for LLC, acknowledged N-PDUs kept until LLC has
// confirmed every segment, received SN-PDUs put back together for the user, and recovery after
// a link (re-)establishment.
#include <cstring>

#include "dmm.h"
#include "l23lint.h"
#include "l23llc.h"
#include "rtkconf.h"
#include "sn_int.h"

namespace {

inline constexpr u8 kF = 0x40, kT = 0x20, kM = 0x10;

t_sn_Sapi* SapiRec(u8 vp_Sapi) {
  const u8 i = sn5_01GetSapiIndex(vp_Sapi);
  return i == 255 ? nullptr : &a_sn_Sapi[i];
}

void Unlink(t_sn_Nsapi& n, t_sn_Npdu* d) {
  n.p_Head = d->p_Next;
  if (n.p_Head == nullptr) n.p_Tail = nullptr;
  if (n.p_WaitingNpdu == d) n.p_WaitingNpdu = n.p_Head;
}

void FreeNpdu(t_sn_Npdu* d) {
  if (d->p_NpduData != nullptr) dmm0_5ReleaseMemory(d->p_NpduData);
  RtkReleaseMemory(d);
}

// One segment ready to go: its buffer, with the SN-PDU at the headroom, and its reference.
struct Built {
  u8* p_Block;
  u16 v_PduLgth;
  u16 v_Ref;
};

// Takes a segment's buffer and writes the SN-PDU into it; null when no buffer was to be had.
u8* BuildSegment(bool vp_Ack, const u8* pp_Header, u8 vp_HeaderLgth, const u8* pp_Data, u16 vp_DataLgth) {
  const u8 headroom = vp_Ack ? SN_HEADROOM_ACK : SN_HEADROOM_UNACK;
  const u16 pdu = static_cast<u16>(vp_HeaderLgth + vp_DataLgth);
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(SN_SEG_POOL, PROCESS_SN, pdu + headroom + 3u));
  if (b == nullptr) return nullptr;
  std::memset(b, 0, headroom);
  b[4] = static_cast<u8>(pdu >> 8);
  b[5] = static_cast<u8>(pdu);
  b[8] = headroom;
  std::memcpy(b + headroom, pp_Header, vp_HeaderLgth);
  std::memcpy(b + headroom + vp_HeaderLgth, pp_Data, vp_DataLgth);
  return b;
}

// Hands one built segment to the SAPI's link entity.
void SendSegment(const t_sn_Nsapi& n, bool vp_Ack, const Built& pp_Seg) {
  t_MsgHeader* m = sn_NewMsg(sizeof(t_ll_DataReq));
  auto* r = reinterpret_cast<t_ll_DataReq*>(sn_Body(m));
  r->p_FramePtr = pp_Seg.p_Block;
  r->v_L3PDULgth = pp_Seg.v_PduLgth;
  r->v_SAPI = n.v_Sapi;
  r->v_RadioPriority = n.v_Rp;
  r->v_PeakThPut = n.s_Qos.v_PeakThroughput;
  r->v_Ciphering = LL_CIPHER_USED;
  r->v_RLCMode = n.s_Qos.v_ReliabilityClass >= 4 ? LL_RLC_UNACK_MODE : LL_RLC_ACK_MODE;
  r->v_ProtectedMode = n.s_Qos.v_ReliabilityClass == 5 ? LL_UNPROTECTED_UI : LL_PROTECTED_UI;
  r->v_L3PDURef = vp_Ack ? pp_Seg.v_Ref : 0;
  sn_ToLl(n.v_Sapi, vp_Ack ? LL_DATA_REQ : LL_UNITDATA_REQ, m);
}

enum class Sent : u8 { kWhole, kNoBuffer, kNever };

// Cuts one N-PDU and sends its segments, all or none: every segment's buffer is taken before the
// first goes, so that a shortage of buffers sends nothing (the N-PDU waits for buffers) rather
// than a first segment without the rest; kNever when N201 cannot carry it.
Sent SendNpdu(t_sn_Nsapi& n, u8 vp_Nsapi, t_sn_Npdu& d) {
  const bool ack = sn_IsAck(n);
  const t_sn_Sapi* s = SapiRec(n.v_Sapi);
  const u16 n201 = ack ? s->v_N201I : s->v_N201U;
  if (n201 <= 4) {
    sn_Report(SN_ERR_N201);
    return Sent::kNever;
  }
  const u16 number = d.v_NpduTransmitState == SN_ALREADY_TRANSMITTED ? static_cast<u16>((d.v_LastSnPduRef >> 4) & 0xFF)
                                                                     : n.v_SendNpduNumber;
  // Segment numbers are 4 bits: an N-PDU that needs more segments is not sent.
  const u16 firstTake = static_cast<u16>(n201 - (ack ? 3 : 4)), nextTake = static_cast<u16>(n201 - (ack ? 1 : 3));
  const u32 segments = d.v_NpduLgth <= firstTake ? 1u : 1u + (d.v_NpduLgth - firstTake + nextTake - 1u) / nextTake;
  if (segments > SN_MAX_SEGMENTS) {
    sn_Report(SN_ERR_N201);
    return Sent::kNever;
  }
  Built built[SN_MAX_SEGMENTS];
  const u8* data = d.p_NpduData + d.v_NpduOffset;
  u16 left = d.v_NpduLgth;
  u8 seg = 0;
  while (true) {
    const bool first = seg == 0;
    u8 h[4];
    u8 hl;
    if (ack) {
      hl = first ? 3 : 1;
    } else {
      hl = first ? 4 : 3;
    }
    const bool more = left + hl > n201;
    const u16 take = more ? static_cast<u16>(n201 - hl) : left;
    const u8 m = more ? kM : 0;
    if (ack) {
      h[0] = static_cast<u8>((first ? kF : 0) | m | vp_Nsapi);
      h[1] = 0;  // DCOMP, PCOMP: nothing is compressed
      h[2] = static_cast<u8>(number);
    } else {
      h[0] = static_cast<u8>((first ? kF : 0) | kT | m | vp_Nsapi);
      u8 k = 1;
      if (first) h[k++] = 0;
      h[k++] = static_cast<u8>(seg << 4 | ((number >> 8) & 0x0F));
      h[k] = static_cast<u8>(number);
    }
    u8* b = BuildSegment(ack, h, hl, data, take);
    if (b == nullptr) {
      for (u8 i = 0; i < seg; ++i) dmm0_5ReleaseMemory(built[i].p_Block);
      sn_Report(SN_ERR_NO_MEMORY);
      return Sent::kNoBuffer;
    }
    built[seg] = {b, static_cast<u16>(hl + take),
                  static_cast<u16>((seg & 0x0F) << 12 | (number & 0xFF) << 4 | vp_Nsapi)};
    data += take;
    left = static_cast<u16>(left - take);
    if (!more) break;
    ++seg;
  }
  for (u8 i = 0; i <= seg; ++i) SendSegment(n, ack, built[i]);
  d.v_SegmentNumberToReceive = static_cast<u8>(seg + 1);
  d.v_SegmentCount = static_cast<u8>(seg + 1);
  if (d.v_NpduTransmitState == SN_NOT_YET_TRANSMITTED) {
    n.v_TxNbBytes += d.v_NpduLgth;  // counted once, whenever it first goes
    d.v_LastSnPduRef = static_cast<u16>((seg & 0x0F) << 12 | (number & 0xFF) << 4 | vp_Nsapi);
    d.v_NpduTransmitState = SN_ALREADY_TRANSMITTED;
    n.v_SendNpduNumber = static_cast<u16>((n.v_SendNpduNumber + 1) % (ack ? 256 : 4096));
  }
  return Sent::kWhole;
}

// The NSAPIs whose waiting N-PDU found no buffers (bit i: NSAPI 5 + i), tried again when the
// retry timer runs out: the lower layers give the segment buffers back as frames go.
u16 v_sn_BufferWait = 0;
inline constexpr u32 kBufferRetryTicks = 3;  // about 28 ms

void WaitForBuffers(u8 vp_Nsapi) {
  v_sn_BufferWait = static_cast<u16>(v_sn_BufferWait | 1u << (vp_Nsapi - SN_FIRST_NSAPI));
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, PROCESS_SN), SN_BUFFER_RETRY_EXP);
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_SN), kBufferRetryTicks, RTK_TIMER_ONE_SHOT, 0);
}

void ReleaseHeld(t_sn_RcvNpdu& r) {
  for (u8 i = 0; i < r.v_ReassemblyReceivedSegmentNumber; ++i) dmm0_5ReleaseMemory(r.a_Seg[i].p_Block);
  r.v_ReassemblyReceivedSegmentNumber = 0;
  r.v_ReassemblyLastReceiveSegment = 0;
  r.v_NpduLgth = 0;
}

void Deliver(t_sn_Nsapi& n, u8 vp_Nsapi, u8* pp_Block, u16 vp_Offset, u16 vp_Lgth) {
  const t_sn_NsapiCompDesc* u = a_sn_NsapiCompboxUserDesc[vp_Nsapi - SN_FIRST_NSAPI];
  if (u == nullptr) {
    dmm0_5ReleaseMemory(pp_Block);
    return;
  }
  auto* m = reinterpret_cast<t_sn_NpduInd*>(sn_NewMsg(sizeof(t_sn_NpduInd) - sizeof(t_MsgHeader)));
  m->p_NpduPtr = pp_Block;
  m->v_NpduLength = vp_Lgth;
  m->v_NpduOffset = vp_Offset;
  m->v_Nsapi = vp_Nsapi;
  m->v_HeaderCompType = 255;
  m->v_DataCompType = 255;
  n.v_RxNbBytes += vp_Lgth;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(u->v_Instance, u->v_Process), SN_NPDU_IND,
                          &m->s_Header);
}

// The held segments copied into one N-PDU block and delivered; false when no block was free.
bool Rebuild(t_sn_Nsapi& n, u8 vp_Nsapi) {
  t_sn_RcvNpdu& r = n.v_RcvNpdu;
  const u16 off = r.v_NpduOffset;
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(SN_NPDU_POOL, PROCESS_SN, r.v_NpduLgth + off + 3u));
  if (b == nullptr) {
    sn_Report(SN_ERR_NO_MEMORY);
    ReleaseHeld(r);
    return false;
  }
  std::memset(b, 0, off);
  u16 at = off;
  for (u8 i = 0; i < r.v_ReassemblyReceivedSegmentNumber; ++i) {
    const t_sn_Segment& s = r.a_Seg[i];
    std::memcpy(b + at, s.p_Block + s.v_DataOffset, s.v_DataLgth);
    at = static_cast<u16>(at + s.v_DataLgth);
  }
  const u16 lgth = r.v_NpduLgth;
  ReleaseHeld(r);
  Deliver(n, vp_Nsapi, b, off, lgth);
  return true;
}

// Holds a segment; false (segment released) when it would pass the largest N-PDU.
bool Hold(t_sn_RcvNpdu& r, u8 vp_At, u8* pp_Block, u16 vp_DataOffset, u16 vp_DataLgth, u8 vp_Number) {
  if (r.v_ReassemblyReceivedSegmentNumber >= SN_MAX_SEGMENTS || r.v_NpduLgth + vp_DataLgth > SN_MAX_NPDU) return false;
  for (u8 i = r.v_ReassemblyReceivedSegmentNumber; i > vp_At; --i) r.a_Seg[i] = r.a_Seg[i - 1];
  r.a_Seg[vp_At] = t_sn_Segment{pp_Block, vp_DataOffset, vp_DataLgth, vp_Number};
  ++r.v_ReassemblyReceivedSegmentNumber;
  r.v_NpduLgth = static_cast<u16>(r.v_NpduLgth + vp_DataLgth);
  return true;
}

// The common checks of a received SN-PDU: the NSAPI's record for the indication's SAPI and
// mode, or null (block released).
t_sn_Nsapi* Receiver(const t_ll_UnitDataInd& d, const u8* pp_Pdu, bool vp_Ack) {
  const u8 nsapi = pp_Pdu[0] & 0x0F;
  if (nsapi < SN_FIRST_NSAPI) {
    if (lint04_02IsSimMode(LINT_SIM_NORMAL)) sn_Report(SN_ERR_RX_NSAPI);
    return nullptr;
  }
  t_sn_Nsapi* n = sn_Nsapi(nsapi);
  if (n == nullptr || n->v_Sapi != d.v_SAPI || sn_IsAck(*n) != vp_Ack) {
    sn_Report(SN_ERR_RX_NSAPI);
    return nullptr;
  }
  return n;
}

// A received SN-PDU that cannot be taken: reported and its block released.
void Drop(u8* pp_Block) {
  sn_Report(SN_ERR_RX_PDU);
  dmm0_5ReleaseMemory(pp_Block);
}

// A first segment with more to come starts the reassembly of its N-PDU.
void StartReassembly(t_sn_Nsapi& n, u8* pp_Block, u16 vp_DataOffset, u16 vp_DataLgth, u8 vp_DcompPcomp, u16 vp_Number) {
  t_sn_RcvNpdu& r = n.v_RcvNpdu;
  r.v_Dcomp_Pcomp = vp_DcompPcomp;
  r.v_NpduNumber = vp_Number;
  r.v_NpduOffset = vp_DataOffset;
  if (!Hold(r, 0, pp_Block, vp_DataOffset, vp_DataLgth, 0)) {
    Drop(pp_Block);  // already past the largest N-PDU: the rest is discarded
    n.v_ReassemblyState = SN_DISCARD;
    return;
  }
  n.v_ReassemblyState = SN_RECEIVE_SUBSEQUENT_SEGMENT;
}

bool PcompKnown(const t_sn_Nsapi& n, u8 vp_DcompPcomp) {
  const u8 p = vp_DcompPcomp & 0x0F, d = vp_DcompPcomp >> 4;
  const t_sn_Sapi* s = SapiRec(n.v_Sapi);
  const bool pOk = p == 0 || p == (s->VjPcomp >> 4) || p == (s->VjPcomp & 0x0F);
  const bool dOk = d == 0 || d == (s->V42BisDcomp >> 4) || d == (s->V42BisDcomp & 0x0F);
  return pOk && dOk;
}

void UnitData(t_sn_Nsapi& n, u8 vp_Nsapi, u8* pp_Block, u16 vp_Off, u16 vp_Lgth) {
  const u8* p = pp_Block + vp_Off;
  t_sn_RcvNpdu& r = n.v_RcvNpdu;
  const bool first = (p[0] & kF) != 0, more = (p[0] & kM) != 0;
  const u8 hl = first ? 4 : 3;
  if (vp_Lgth < hl) {
    Drop(pp_Block);
    return;
  }
  const u8 segField = first ? p[2] : p[1];
  const u8 seg = segField >> 4;
  const u16 number = static_cast<u16>((segField & 0x0F) << 8 | (first ? p[3] : p[2]));
  const u16 data = static_cast<u16>(vp_Lgth - hl);
  if (n.v_ReassemblyState == SN_RECEIVE_SUBSEQUENT_SEGMENT) {
    if (first) {
      if (number == r.v_NpduNumber && p[1] == r.v_Dcomp_Pcomp && more) {
        dmm0_5ReleaseMemory(pp_Block);  // a repeated first segment
        return;
      }
      ReleaseHeld(r);
      n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
    } else if (number != r.v_NpduNumber) {
      ReleaseHeld(r);
      dmm0_5ReleaseMemory(pp_Block);
      n.v_ReassemblyState = more ? SN_DISCARD : SN_RECEIVE_FIRST_SEGMENT;
      return;
    } else {
      // In segment-number order; a number already held, or one past the last, is released.
      const u8 last = r.v_ReassemblyLastReceiveSegment;
      u8 at = 0;
      while (at < r.v_ReassemblyReceivedSegmentNumber && r.a_Seg[at].v_Number < seg) ++at;
      const bool dup = at < r.v_ReassemblyReceivedSegmentNumber && r.a_Seg[at].v_Number == seg;
      const bool beyond = seg == 0 || (last != 0 && seg >= last) ||
                          (!more && r.a_Seg[r.v_ReassemblyReceivedSegmentNumber - 1].v_Number > seg) ||
                          (!more && last != 0);
      if (dup || beyond) {
        Drop(pp_Block);
        return;
      }
      if (!Hold(r, at, pp_Block, static_cast<u16>(vp_Off + hl), data, seg)) {
        Drop(pp_Block);
        ReleaseHeld(r);
        n.v_ReassemblyState = more ? SN_DISCARD : SN_RECEIVE_FIRST_SEGMENT;
        return;
      }
      if (!more) r.v_ReassemblyLastReceiveSegment = static_cast<u8>(seg + 1);
      if (r.v_ReassemblyLastReceiveSegment != 0 &&
          r.v_ReassemblyReceivedSegmentNumber == r.v_ReassemblyLastReceiveSegment) {
        Rebuild(n, vp_Nsapi);
        n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
      }
      return;
    }
  }
  if (n.v_ReassemblyState == SN_DISCARD) {
    if (!first) {
      dmm0_5ReleaseMemory(pp_Block);
      if (!more) n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
      return;
    }
    n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
  }
  // FIRST.
  if (!first || seg != 0 || !PcompKnown(n, p[1])) {
    Drop(pp_Block);
    return;
  }
  if (!more) {
    n.v_ReceivedNpduNumber = static_cast<u16>((n.v_ReceivedNpduNumber + 1) % 256);
    Deliver(n, vp_Nsapi, pp_Block, static_cast<u16>(vp_Off + hl), data);
    return;
  }
  StartReassembly(n, pp_Block, static_cast<u16>(vp_Off + hl), data, p[1], number);
}

void ReEstablish(t_sn_Nsapi& n) {
  t_sn_Sapi* s = SapiRec(n.v_Sapi);
  ReleaseHeld(n.v_RcvNpdu);
  n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
  if (s->v_State == SN_SUSPEND) return;  // an exchange is already under way
  s->v_LastSapiState = s->v_State;
  s->v_State = SN_SUSPEND;
  s->v_XidReqFrom = SN_RE_ESTABLISH;
  s->v_XidReqType = SN_LL_ESTABLISH_REQ;
  s->v_LastReqNsapi = SN_NO_NSAPI;
  sn_LlL3(n.v_Sapi, LL_ESTABLISH_REQ, nullptr, 0);
}

// A complete acknowledged N-PDU numbered vp_Number: delivered unless recovery drops it.
void DeliverAck(t_sn_Nsapi& n, u8 vp_Nsapi, u8* pp_Block, u16 vp_Off, u16 vp_Lgth, u8 vp_Number) {
  if (vp_Number == static_cast<u8>(n.v_ReceivedNpduNumber)) {
    n.v_Recovery = NO_RECOVERY;
  } else if (n.v_Recovery == RECOVERY) {
    dmm0_5ReleaseMemory(pp_Block);  // sent again by the peer, already delivered
    return;
  }
  n.v_ReceivedNpduNumber = static_cast<u16>((vp_Number + 1) % 256);
  Deliver(n, vp_Nsapi, pp_Block, vp_Off, vp_Lgth);
}

void Data(t_sn_Nsapi& n, u8 vp_Nsapi, u8* pp_Block, u16 vp_Off, u16 vp_Lgth) {
  const u8* p = pp_Block + vp_Off;
  t_sn_RcvNpdu& r = n.v_RcvNpdu;
  const bool first = (p[0] & kF) != 0, more = (p[0] & kM) != 0;
  const u8 hl = first ? 3 : 1;
  if (vp_Lgth < hl) {
    Drop(pp_Block);
    return;
  }
  const u16 data = static_cast<u16>(vp_Lgth - hl);
  if (n.v_ReassemblyState == SN_RECEIVE_SUBSEQUENT_SEGMENT) {
    if (first) {
      dmm0_5ReleaseMemory(pp_Block);
      if (p[2] == r.v_NpduNumber) {
        sn_Report(SN_ERR_RX_PDU);  // a repeated first segment
        return;
      }
      ReEstablish(n);
      return;
    }
    if (!Hold(r, r.v_ReassemblyReceivedSegmentNumber, pp_Block, static_cast<u16>(vp_Off + hl), data,
              r.v_ReassemblyReceivedSegmentNumber)) {
      Drop(pp_Block);
      ReleaseHeld(r);
      n.v_ReassemblyState = more ? SN_DISCARD : SN_RECEIVE_FIRST_SEGMENT;
      return;
    }
    if (more) return;
    n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
    const u8 number = static_cast<u8>(r.v_NpduNumber);
    if (number != static_cast<u8>(n.v_ReceivedNpduNumber) && n.v_Recovery == RECOVERY) {
      ReleaseHeld(r);
      return;
    }
    n.v_Recovery = NO_RECOVERY;
    n.v_ReceivedNpduNumber = static_cast<u16>((number + 1) % 256);
    Rebuild(n, vp_Nsapi);
    return;
  }
  if (n.v_ReassemblyState == SN_DISCARD) {
    dmm0_5ReleaseMemory(pp_Block);
    if (!more) n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
    return;
  }
  if (!first) {
    dmm0_5ReleaseMemory(pp_Block);
    ReEstablish(n);  // a lost first segment
    return;
  }
  if (!PcompKnown(n, p[1])) {
    Drop(pp_Block);
    return;
  }
  if (!more) {
    DeliverAck(n, vp_Nsapi, pp_Block, static_cast<u16>(vp_Off + hl), data, p[2]);
    return;
  }
  StartReassembly(n, pp_Block, static_cast<u16>(vp_Off + hl), data, p[1], p[2]);
}

// An LLC indication's SN-PDU: its block, where it lies; false (block released) when it does not
// lie inside a message long enough.
bool PduOf(t_MsgHeader* m, t_ll_UnitDataInd* pp_D) {
  if (m->v_Length < sizeof(t_MsgHeader) + sizeof(t_ll_UnitDataInd)) {
    sn_Report(SN_ERR_SHORT);
    return false;
  }
  std::memcpy(pp_D, sn_Body(m), sizeof *pp_D);
  if (pp_D->p_FramePtr == nullptr) return false;
  if (pp_D->v_L3PDULgth < 1) {
    sn_Report(SN_ERR_RX_PDU);
    dmm0_5ReleaseMemory(pp_D->p_FramePtr);
    return false;
  }
  return true;
}

void Received(t_MsgHeader* m, bool vp_Ack) {
  t_ll_UnitDataInd d;
  if (PduOf(m, &d)) {
    const u8* p = d.p_FramePtr + d.v_PDUOffset;
    t_sn_Nsapi* n = Receiver(d, p, vp_Ack);
    const bool typeOk = ((p[0] & kT) != 0) == !vp_Ack && (p[0] & 0x80) == 0;
    if (n == nullptr || !typeOk) {
      if (n != nullptr) sn_Report(SN_ERR_RX_PDU);
      dmm0_5ReleaseMemory(d.p_FramePtr);
    } else if (vp_Ack) {
      Data(*n, p[0] & 0x0F, d.p_FramePtr, d.v_PDUOffset, d.v_L3PDULgth);
    } else {
      UnitData(*n, p[0] & 0x0F, d.p_FramePtr, d.v_PDUOffset, d.v_L3PDULgth);
    }
  }
}

}  // namespace

void sn_ResetReassembly(t_sn_Nsapi& n) {
  ReleaseHeld(n.v_RcvNpdu);
  n.v_ReassemblyState = SN_RECEIVE_FIRST_SEGMENT;
}

void sn_FreeQueue(t_sn_Nsapi& n) {
  while (n.p_Head != nullptr) {
    t_sn_Npdu* d = n.p_Head;
    Unlink(n, d);
    FreeNpdu(d);
  }
  n.p_WaitingNpdu = nullptr;
}

void sn4_01DataTx(u8 vp_Nsapi) {
  t_sn_Nsapi* n = sn_Nsapi(vp_Nsapi);
  if (n == nullptr) return;
  const bool ack = sn_IsAck(*n);
  v_sn_BufferWait = static_cast<u16>(v_sn_BufferWait & ~(1u << (vp_Nsapi - SN_FIRST_NSAPI)));
  while (n->p_WaitingNpdu != nullptr) {
    t_sn_Npdu* d = n->p_WaitingNpdu;
    const Sent sent = SendNpdu(*n, vp_Nsapi, *d);
    if (sent == Sent::kNoBuffer) {
      // The N-PDU and those behind it wait, in order, for the buffers the lower layers give back.
      WaitForBuffers(vp_Nsapi);
      return;
    }
    if (sent == Sent::kNever) {
      if (ack) return;  // tried again when sending restarts
      // An unacknowledged N-PDU that N201 cannot carry is lost.
      n->p_WaitingNpdu = d->p_Next;
      Unlink(*n, d);
      FreeNpdu(d);
      continue;
    }
    n->p_WaitingNpdu = d->p_Next;
    if (!ack) {
      // Every segment is a copy: the user's block goes back to its pool now.
      Unlink(*n, d);
      FreeNpdu(d);
    }
  }
}

void sn4_02BufferRetry() {
  const u16 waiting = v_sn_BufferWait;
  v_sn_BufferWait = 0;
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    const t_sn_Nsapi* n = a_sn_Nsapi[i];
    if ((waiting & (1u << i)) != 0 && n != nullptr && n->p_WaitingNpdu != nullptr)
      sn4_01DataTx(static_cast<u8>(SN_FIRST_NSAPI + i));
  }
}

void sn_RestartSending(u8 vp_Sapi) {
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    const t_sn_Nsapi* n = a_sn_Nsapi[i];
    if (n != nullptr && n->v_Sapi == vp_Sapi && n->p_WaitingNpdu != nullptr)
      sn4_01DataTx(static_cast<u8>(SN_FIRST_NSAPI + i));
  }
}

void sn_Recovery(u8 vp_Sapi) {
  for (t_sn_Nsapi* n : a_sn_Nsapi) {
    if (n == nullptr || n->v_Sapi != vp_Sapi || !sn_IsAck(*n)) continue;
    n->v_Recovery = RECOVERY;
    n->p_WaitingNpdu = n->p_Head;
    sn_ResetReassembly(*n);
  }
  sn_RestartSending(vp_Sapi);
}

void sn3_02NpduReq(t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_sn_NpduReq)) {
    sn_Report(SN_ERR_SHORT);
    return;
  }
  const auto r = *reinterpret_cast<const t_sn_NpduReq*>(m);
  if (r.p_NpduPtr == nullptr) return;
  t_sn_Nsapi* n = sn_Nsapi(r.v_Nsapi);
  if (r.v_Nsapi < SN_FIRST_NSAPI || r.v_Nsapi >= SN_FIRST_NSAPI + SN_NB_NSAPI) sn_Report(SN_ERR_NPDU_NSAPI);
  if (n == nullptr || r.v_NpduLength == 0) {
    dmm0_5ReleaseMemory(r.p_NpduPtr);
    return;
  }
  const t_sn_Sapi* s = SapiRec(n->v_Sapi);
  const bool ack = sn_IsAck(*n);
  bool queue = false, send = false;
  switch (n->v_Status) {
    case SN_ACTIVATED:
      queue = true;
      send = s->v_State == SN_ABM || (!ack && s->v_State == SN_ADM);
      break;
    case SN_ACTIVATING:
      queue = s->v_State != SN_SUSPEND;
      break;
    case SN_MODIFY:
    case SN_RESET:
      queue = true;
      send = !ack;
      break;
    default:
      break;
  }
  if (!queue) {
    dmm0_5ReleaseMemory(r.p_NpduPtr);
    return;
  }
  auto* d = static_cast<t_sn_Npdu*>(RtkGetMemory(sizeof(t_sn_Npdu)));
  *d = t_sn_Npdu{
      nullptr,         r.p_NpduPtr, 0, r.v_NpduLength, r.v_NpduOffset, 0, 0, SN_NOT_YET_TRANSMITTED, r.v_HeaderCompType,
      r.v_DataCompType};
  if (n->p_Tail != nullptr)
    n->p_Tail->p_Next = d;
  else
    n->p_Head = d;
  n->p_Tail = d;
  if (n->p_WaitingNpdu == nullptr) n->p_WaitingNpdu = d;
  if (send) sn4_01DataTx(r.v_Nsapi);
}

void sn2_06DataCnf(t_MsgHeader* m) {
  const u16 body = static_cast<u16>(m->v_Length - sizeof(t_MsgHeader));
  const u8* b = sn_Body(m);
  if (body >= 2) {
    const u8 sapi = b[0];
    u8 count = b[1];
    if (2u + 2u * count > body) count = static_cast<u8>((body - 2) / 2);
    for (u8 k = 0; k < count; ++k) {
      u16 ref;
      std::memcpy(&ref, b + 2 + 2 * k, 2);
      t_sn_Nsapi* n = sn_Nsapi(ref & 0x0F);
      if (n == nullptr) {
        sn_Report(SN_ERR_DATACNF);  // the NSAPI went meanwhile
        break;
      }
      if (!sn_IsAck(*n) || n->v_Sapi != sapi) break;
      t_sn_Npdu* d = n->p_Head;
      const u8 seg = static_cast<u8>(ref >> 12);
      if (d == nullptr || d->v_NpduTransmitState != SN_ALREADY_TRANSMITTED ||
          ((d->v_LastSnPduRef >> 4) & 0xFF) != ((ref >> 4) & 0xFF) || d->v_SegmentNumberToReceive == 0 ||
          seg != d->v_SegmentCount - d->v_SegmentNumberToReceive) {
        sn_Report(SN_ERR_DATACNF);
        break;
      }
      if (--d->v_SegmentNumberToReceive == 0) {
        Unlink(*n, d);
        FreeNpdu(d);
      }
    }
  }
}

void sn2_05DataInd(t_MsgHeader* m) { Received(m, true); }
void sn2_07UnitDataInd(t_MsgHeader* m) { Received(m, false); }
