// TCP of the stack: client connections after RFC 793 (the stack opens connections, it never
// listens), the retransmission timer of RFC 6298 in milliseconds, a persist timer for zero
// windows, delayed acknowledgements, the Nagle rule, receiver-side silly-window avoidance, an
// out-of-order queue and, when a socket asks for it, Reno congestion control with fast
// retransmit (RFC 5681). Every operation runs with the socket's mutex held.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "enip.h"
#include "ipstack.h"

namespace {
constexpr u16 kTcpModuleNumber = 0x2054;
constexpr u16 kWarnBadSegment = 1, kWarnGiveUp = 50, kWarnWindow = 51;
constexpr u8 kFIN = 0x01, kSYN = 0x02, kRST = 0x04, kPSH = 0x08, kACK = 0x10;
constexpr u32 kIpHeader = 20, kTcpHeader = 20;
// Milliseconds. The upper bound must fit 16 bits because Clamp returns a u16, and the higher
// persist minimum spaces out window probes.
constexpr u16 kRtoStart = 3072, kRtoMin = 256, kRtoPersistMin = 5120, kRtoMax = 64000;
// Limits for itsExpBackOff. Retransmit gives up when a time-out finds the count at 8, or at 5
// while the connection is still opening.
constexpr u16 kMaxBackOff = 8, kMaxBackOffOpening = 5;
constexpr u16 kDefaultMss = 536, kMinMss = 88;
constexpr u32 kDelayedAckMs = 200;

// Sequence numbers wrap, so order comes from the sign of the difference. Lt(0xFFFFFFF0, 0x10)
// gives 0xFFFFFFE0, which is -32, so the first counts as earlier. This holds while both numbers
// are less than 2^31 apart; a plain < would fail at the wrap.
bool Lt(u32 a, u32 b) { return static_cast<s32>(a - b) < 0; }
bool Le(u32 a, u32 b) { return static_cast<s32>(a - b) <= 0; }
u32 Now() { return os_get_tick_count(); }
// A stopped timer does not count as expired, whatever its countdown holds.
bool Expired(const TTimer& t) { return t.itsfStarted && count_down_remaining(&t.itsCountDown) == 0; }
// Takes 32-bit arguments so that a sum can pass 65535 before it is cut. At least one argument must
// fit 16 bits, or the cast loses the upper part.
u16 Min16(u32 a, u32 b) { return static_cast<u16>(a < b ? a : b); }
u16 Clamp(s32 v, s32 lo, s32 hi) { return static_cast<u16>(v < lo ? lo : v > hi ? hi : v); }

void ReleaseList(TDLList* pp_List) {
  while (TDLListElem* e = DLL_RemHead(pp_List)) enip_packet_release(static_cast<TPacket*>(e));
}

// The own and the peer's side of a state.
void Sides(u8 vp_State, u8* pp_Local, u8* pp_Remote) {
  // States without a case of their own, such as TCP_CLOSED and TCP_CLOSED_UNREAD, leave both sides
  // closed. In the cases below, a side that is not assigned is closed as well: in TCP_FIN_WAIT_2
  // that is the own side, in TCP_CLOSE_WAIT the peer's.
  u8 l = TCP_SIDE_CLOSED, r = TCP_SIDE_CLOSED;
  switch (vp_State) {
    case TCP_SYN_SENT:
    case TCP_SYN_RECEIVED:
      l = r = TCP_SIDE_CONNECTING;
      break;
    case TCP_ESTABLISHED:
      l = r = TCP_SIDE_OPEN;
      break;
    case TCP_FIN_WAIT_1:
      l = TCP_SIDE_CLOSING;
      r = TCP_SIDE_OPEN;
      break;
    case TCP_FIN_WAIT_2:
      r = TCP_SIDE_OPEN;
      break;
    case TCP_CLOSE_WAIT:
      l = TCP_SIDE_OPEN;
      break;
    case TCP_CLOSING:
    case TCP_LAST_ACK:
      l = TCP_SIDE_CLOSING;
      break;
    default:
      break;
  }
  *pp_Local = l;
  *pp_Remote = r;
}

// The side states as the socket layer sees them: unread data keeps the peer's side open.
void ReportedSides(const TIPSocket* s, u8* pp_Local, u8* pp_Remote) {
  Sides(s->itsState, pp_Local, pp_Remote);
  // Depends on the numeric order of the state constants, like the other range tests on itsState.
  if (s->itsState >= TCP_FIN_WAIT_1 && *pp_Remote == TCP_SIDE_CLOSED && s->itsInQueue.itsHead)
    *pp_Remote = TCP_SIDE_OPEN;
}

// Initial sequence numbers after RFC 6528: a clock-driven counter plus a keyed hash of the
// connection's addresses and ports, so that another host cannot guess them.
u32 gIssKey[4];
// The key is drawn once, at the first connection, and then kept. The same addresses and ports
// therefore give the same offset later, and the counter in enip_tcph_sock_init keeps successive
// connections apart.
bool gfIssKey = false;
u32 Mix(u32 h, u32 v) {
  h ^= v;
  h *= 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  return h;
}
u32 IssHash(IPAddress vp_Local, IPPort vp_LocalPort, IPAddress vp_Remote, IPPort vp_RemotePort) {
  if (!gfIssKey) {
    // Each key word is put together from two draws, one for each 16-bit half.
    for (u32& k : gIssKey) k = (c_xrand_imp(0x10000) << 16) | c_xrand_imp(0x10000);
    gfIssKey = true;
  }
  u32 h = gIssKey[0];
  h = Mix(h, vp_Local ^ gIssKey[1]);
  h = Mix(h, (static_cast<u32>(vp_LocalPort) << 16 | vp_RemotePort) ^ gIssKey[2]);
  h = Mix(h, vp_Remote ^ gIssKey[3]);
  return Mix(h, gIssKey[0] ^ gIssKey[2]);
}

// The time-out is the smoothed round trip plus four times its variation: 300 and 50 give 500 ms.
// itsSRTT of 0 means that there is no sample yet; the present value then stays and is only
// clamped. TCP_SF_PERSIST selects the lower bound, so callers set or clear that flag before they
// call this.
void ComputeRto(TIPSocket* s) {
  s32 rto = s->itsSRTT != 0 ? s->itsSRTT + 4 * s->itsRTTVar : s->itsRTO;
  s->itsRTO = Clamp(rto, (s->itsTCPFlags & TCP_SF_PERSIST) ? kRtoPersistMin : kRtoMin, kRtoMax);
}

// Doubles the time-out once for each back-off step, up to the maximum. With 3072 ms, step 3 gives
// 24576 ms, while step 5 would give 98304 and is cut to 64000. The largest shift, 64000 << 8,
// still fits 32 bits.
u32 RetrDelay(const TIPSocket* s) {
  const u32 d = static_cast<u32>(s->itsRTO) << s->itsExpBackOff;
  return d < kRtoMax ? d : kRtoMax;
}

// Restarts the one timer that serves both retransmission and window probes. With nothing queued it
// stays stopped, except in persist mode, where probes must go out even when no segment is
// outstanding. afIncrease lengthens the next delay by one back-off step.
void StartRetrTimer(TIPSocket* s, bool afIncrease) {
  enip_timer_cancel(&s->itsRetrTimer);
  if (!(s->itsTCPFlags & TCP_SF_PERSIST) && !s->itsRetrQueue.itsHead) return;
  if (afIncrease && s->itsExpBackOff < kMaxBackOff) ++s->itsExpBackOff;
  enip_timer_start(&s->itsRetrTimer, RetrDelay(s));
}

// Returns the window for an outgoing header and keeps two promises: the right edge already
// advertised does not move back, and after a zero window the window stays 0 until it is worth a
// full segment.
u16 Advertise(TIPSocket* s) {
  const u32 adv = s->itsRCV_ADV - s->itsRCV_NXT;
  // itsRCV_ADV is the right edge the peer was told. With RCV_NXT 1000, RCV_ADV 5000 and a window
  // of 3000, the peer may still send 4000 octets, so the window is raised to 4000. The signed test
  // skips an edge that already lies behind RCV_NXT.
  if (static_cast<s32>(adv) > 0 && adv > s->itsRCV_WND) {
    s->itsRCV_WND = static_cast<u16>(adv);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_TCP_WND_SHRINK);
  }
  // Reopening by a few octets would invite tiny segments, so zero is repeated until one segment
  // size is free. RcvWndIncrease tells the peer when that point is reached.
  if ((s->itsTCPFlags & TCP_SF_ZERO_WND) && (!s->itsIF || s->itsRCV_WND < s->itsRemoteMSS)) return 0;
  if (s->itsRCV_WND != 0) {
    s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_ZERO_WND);
    return s->itsRCV_WND;
  }
  s->itsTCPFlags |= TCP_SF_ZERO_WND;
  return 0;
}

void Notify(TIPSocket* s, u8 n) { enip_sockh_notification(s, n); }

// Stops the timers and gives back the packets the connection holds. The input queue is left alone
// on purpose: ChangeState uses this for TCP_CLOSED_UNREAD too, where the user can still read what
// arrived.
void CleanTcp(TIPSocket* s) {
  enip_timer_cancel(&s->itsRetrTimer);
  enip_timer_cancel(&s->itsConnectShutdownTimer);
  enip_timer_cancel(&s->itsDelayedACKTimer);
  ReleaseList(&s->itsInSegQueue);
  s->itsInSegCount = 0;
  ReleaseList(&s->itsRetrQueue);
  if (s->itsWriteHead) enip_packet_release(s->itsWriteHead);
  s->itsWriteHead = nullptr;
}

void FreeInQueue(TIPSocket* s) {
  ReleaseList(&s->itsInQueue);
  s->itsInCount = 0;
  s->itsInOctets = 0;
}

// The place where a state takes effect: it maps the requested state to the one stored, notifies
// the socket layer of sides that changed, and frees resources on closing. The connection may be
// gone on return, so callers that go on test Closed afterwards.
void ChangeState(TIPSocket* s, u8 vp_New) {
  if (s->itsState == vp_New) return;
  u8 old_l, old_r, new_l, new_r;
  // Taken before the state is overwritten; the notifications below compare both pairs.
  Sides(s->itsState, &old_l, &old_r);
  if (vp_New == TCP_TIME_WAIT) vp_New = TCP_CLOSED;  // no 2 MSL wait is kept
  // TCP_DROPPING is a request, not a state that is kept: unread data is thrown away first, so the
  // test below cannot turn the result into TCP_CLOSED_UNREAD.
  if (vp_New == TCP_DROPPING) {
    FreeInQueue(s);
    vp_New = TCP_CLOSED;
  }
  // With unread data the socket waits in TCP_CLOSED_UNREAD until enip_tcph_sock_recv has emptied
  // the queue.
  if (vp_New == TCP_CLOSED && s->itsInQueue.itsHead) vp_New = TCP_CLOSED_UNREAD;
  s->itsState = vp_New;
  if (vp_New == TCP_ESTABLISHED) {
    enip_timer_cancel(&s->itsConnectShutdownTimer);
    Notify(s, ENIP_SN_CONNECTED);
    // For a connection to the interface's own address the Nagle delay is switched off.
    if (s->itsIF && s->itsRemoteIP == s->itsIF->itsDriverInfo.itsLocalIP)
      s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_NAGLE);
  }
  if (vp_New == TCP_FIN_WAIT_2 || vp_New == TCP_CLOSED || vp_New == TCP_CLOSED_UNREAD)
    enip_timer_cancel(&s->itsConnectShutdownTimer);
  Sides(vp_New, &new_l, &new_r);
  // A side that was still connecting does not report a local close. A failed connection attempt
  // therefore shows up as ENIP_SN_REMOTE_CLOSED alone, through the wider test below.
  if ((old_l == TCP_SIDE_OPEN || old_l == TCP_SIDE_CLOSING) && new_l == TCP_SIDE_CLOSED)
    Notify(s, ENIP_SN_LOCAL_CLOSED);
  if (old_r != TCP_SIDE_CLOSED && new_r == TCP_SIDE_CLOSED) Notify(s, ENIP_SN_REMOTE_CLOSED);
  if (vp_New == TCP_CLOSED || vp_New == TCP_CLOSED_UNREAD) CleanTcp(s);
}

// Records the reason and closes at once, discarding unread data. A time-out does not replace an
// error noted earlier: after an ICMP report has stored ENIP_ERR_UNREACHABLE, that more precise
// cause remains. Other errors overwrite.
void Drop(TIPSocket* s, u16 vp_Error) {
  if (vp_Error != ENIP_ERR_TIMEOUT || s->itsTCPError == ENIP_OK) s->itsTCPError = vp_Error;
  ChangeState(s, TCP_DROPPING);
}

bool Closed(const TIPSocket* s) { return s->itsState == TCP_CLOSED || s->itsState == TCP_CLOSED_UNREAD; }

// Ports, numbers, window and checksum of a built segment, which then goes to the driver; a
// segment that takes sequence space is kept for retransmission and a copy of it is sent.
u16 WriteSegment(TIPSocket* s, TPacket* p) {
  // Expects itsData at a 20-octet IP header and itsMarker at the TCP header, with header length,
  // flags and data already in place.
  u8* ip = p->itsData;
  u8* t = p->itsMarker;
  const u32 thl = static_cast<u32>(t[12] >> 4) * 4;
  const u32 tcp_len = p->itsDataLen - kIpHeader;
  // SYN and FIN each take one sequence number: 100 octets with FIN make 101. A bare
  // acknowledgement or a reset gives 0 and is not kept for retransmission.
  const u32 seg_len = tcp_len - thl + ((t[13] & kSYN) ? 1 : 0) + ((t[13] & kFIN) ? 1 : 0);
  // A waiting acknowledgement rides on whatever segment goes out, so its timer is no longer
  // needed. The delayed-ACK step of enip_tcph_run relies on this: it sends a segment without flags
  // and gets kACK here.
  if (s->itsTCPFlags & TCP_SF_ACK_PENDING) {
    t[13] |= kACK;
    s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_ACK_PENDING);
    enip_timer_cancel(&s->itsDelayedACKTimer);
  }
  const bool ack = (t[13] & kACK) != 0;
  enip_ipc_put_u16(t, s->itsLocalPort);
  enip_ipc_put_u16(t + 2, s->itsRemotePort);
  enip_ipc_put_u32(t + 4, s->itsSND_NXT);
  enip_ipc_put_u32(t + 8, ack ? s->itsRCV_NXT : 0);
  const u16 wnd = Advertise(s);
  enip_ipc_put_u16(t + 14, wnd);
  // The checksum field must be zero while the sum is computed, and the sum comes after the other
  // header fields are final.
  enip_ipc_put_u16(t + 16, 0);
  enip_ipc_put_u16(t + 18, 0);
  s->itsSND_NXT += seg_len;
  enip_ipc_put_u16(t + 16, enip_tcph_compute_checksum(ip, t, static_cast<u16>(tcp_len)));
  TPacket* out = p;
  if (seg_len != 0) {
    // The last number occupied by the segment. The segment is fully acknowledged once this lies
    // below SND_UNA.
    p->itsTCPSegment.itsLastSEQNumber = s->itsSND_NXT - 1;
    p->itsTCPSegment.itsIPLen = static_cast<u16>(p->itsDataLen);
    // Bit 0 of the time is a mark, not time: when set, UpdateRtt takes no sample from this
    // segment. A SYN carries it from the start and Retransmit sets it on each resend, because an
    // acknowledgement could then belong to either transmission.
    p->itsTCPSegment.itsTransmitTime = (Now() & ~1u) | ((t[13] & kSYN) ? 1u : 0u);
    if (Lt(s->itsSND_MAX, s->itsSND_NXT)) s->itsSND_MAX = s->itsSND_NXT;
    // The original stays in the queue and the duplicate goes to the driver. If no duplicate can be
    // had, nothing is sent now and the retransmission timer makes up for it.
    out = enip_packet_duplicate(&gIP.itsModule, p, ENIP_PKT_TX);
    // The timer follows the oldest outstanding segment, so it is started only for the first one; a
    // later segment must not postpone it.
    const bool was_empty = s->itsRetrQueue.itsHead == nullptr;
    DLL_InsTail(&s->itsRetrQueue, p);
    if (was_empty) {
      s->itsExpBackOff = 0;
      StartRetrTimer(s, false);
    }
  }
  if (out) enip_iph_write(s->itsIF, out, static_cast<u16>(out->itsDataLen));
  // Moves the advertised edge forward only. Advertise depends on it to keep the window from
  // shrinking.
  if (ack && wnd != 0 && Lt(s->itsRCV_ADV, s->itsRCV_NXT + wnd)) s->itsRCV_ADV = s->itsRCV_NXT + wnd;
  return ENIP_OK;
}

// Builds a segment with its data and passes it to WriteSegment. On an error nothing was sent and
// the sequence numbers are unchanged, so the caller may try again.
u16 SendSegment(TIPSocket* s, u8 vp_Flags, const u8* pp_Data, u32 vp_Length) {
  // A SYN has four more octets for the maximum segment size option written below.
  const u32 thl = (vp_Flags & kSYN) ? 24 : kTcpHeader;
  const bool seq_space = vp_Length != 0 || (vp_Flags & (kSYN | kFIN));
  TPacket* p = nullptr;
  u16 r = enip_sockh_packet_allocate(s, thl + vp_Length, seq_space ? ENIP_PKT_TCP : ENIP_PKT_TX, &p);
  // A SYN may fall back to the other packet kind, so that a connection can still be opened when
  // the first has run out.
  if (r == ENIP_ERR_NO_PACKET && (vp_Flags & kSYN)) r = enip_sockh_packet_allocate(s, thl, ENIP_PKT_TX, &p);
  if (r != ENIP_OK) return r;
  if ((r = enip_sockh_prepare_send(s, p, s->itsRemoteIP)) != ENIP_OK) {
    enip_packet_release(p);
    return r;
  }
  u8* t = p->itsMarker;
  std::memset(t, 0, thl);
  t[12] = static_cast<u8>((thl / 4) << 4);
  t[13] = vp_Flags;
  if (vp_Flags & kSYN) {
    t[20] = 2;
    t[21] = 4;
    // When a connection is opened, itsRemoteMSS still holds the own limit, MTU minus 40;
    // ManageOptions lowers it once the peer has answered.
    enip_ipc_put_u16(t + 22, s->itsRemoteMSS);
  }
  if (vp_Length) std::memcpy(t + thl, pp_Data, vp_Length);
  return WriteSegment(s, p);
}

u16 SendAck(TIPSocket* s) { return SendSegment(s, kACK, nullptr, 0); }

// A segment without data built in the received packet and sent back: ports and addresses
// exchanged, a 20-octet IP header (options removed) and a 20-octet TCP header.
void ReplyFrame(TIPInterface* itf, TPacket* p, const TIPSocket* s, u32 vp_Seq, u32 vp_Ack, u8 vp_Flags, u16 vp_Wnd) {
  u8* ip = p->itsData;
  const u8* t = p->itsMarker;
  // The new header is built aside because it is made from the very octets it will replace.
  u8 h[kTcpHeader] = {};
  h[0] = t[2];
  h[1] = t[3];
  h[2] = t[0];
  h[3] = t[1];
  enip_ipc_put_u32(h + 4, vp_Seq);
  enip_ipc_put_u32(h + 8, (vp_Flags & kACK) ? vp_Ack : 0);
  h[12] = 0x50;
  h[13] = vp_Flags;
  enip_ipc_put_u16(h + 14, vp_Wnd);
  // Both addresses are copied out first; swapping them in place would overwrite one before it is
  // read.
  u8 addr[8];
  std::memcpy(addr, ip + 16, 4);
  std::memcpy(addr + 4, ip + 12, 4);
  ip[0] = 0x45;
  enip_ipc_put_u16(ip + 2, kIpHeader + kTcpHeader);
  enip_ipc_put_u16(ip + 6, 0);
  ip[8] = s ? s->itsTTL : 64;
  ip[9] = ENIP_PROTO_TCP;
  std::memcpy(ip + 12, addr, 8);
  std::memcpy(ip + kIpHeader, h, kTcpHeader);
  // The TCP header may have stood further back, behind IP options, so the marker moves with it.
  // The checksum comes last because its pseudo header reads the exchanged addresses.
  p->itsMarker = ip + kIpHeader;
  enip_ipc_put_u16(ip + kIpHeader + 16, enip_tcph_compute_checksum(ip, ip + kIpHeader, kTcpHeader));
  enip_iph_write(itf, p, kIpHeader + kTcpHeader);
}

// A reset for a segment that has no connection, built in the received packet: the segment's
// acknowledgement becomes the sequence number, or without one its end is acknowledged.
void ReplyReset(TIPInterface* itf, TPacket* p, const TIPSocket* s, u32 vp_Seq, u32 vp_Ack, bool afAck) {
  ReplyFrame(itf, p, s, vp_Seq, vp_Ack, static_cast<u8>(kRST | (afAck ? kACK : 0)), 0);
}

// The connection's acknowledgement built in the received packet, when no packet of its own can be
// had: it goes now instead of waiting for a timer, and counts as the pending one.
void ReplyAck(TIPSocket* s, TPacket* p) {
  // This path goes around WriteSegment, so it does the same bookkeeping itself: the pending flag,
  // the delayed-ACK timer and the advertised edge.
  s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_ACK_PENDING);
  enip_timer_cancel(&s->itsDelayedACKTimer);
  const u16 wnd = Advertise(s);
  ReplyFrame(s->itsIF, p, s, s->itsSND_NXT, s->itsRCV_NXT, kACK, wnd);
  if (wnd != 0 && Lt(s->itsRCV_ADV, s->itsRCV_NXT + wnd)) s->itsRCV_ADV = s->itsRCV_NXT + wnd;
}

// Asks for the peer's window with a sequence number just below the next one: with SND_NXT 5001 the
// probe carries 5000. That number is already used, so the peer answers with an acknowledgement.
// The probe takes no sequence space, so the increment restores SND_NXT exactly.
void SendProbe(TIPSocket* s) {
  --s->itsSND_NXT;
  SendAck(s);
  ++s->itsSND_NXT;
}

// Sends the oldest outstanding segment again, or a window probe in persist mode, and restarts the
// timer with a longer delay. It may drop the connection, so callers check Closed before they touch
// it again. Probes have no limit here; a peer may keep its window shut for as long as it answers
// or not.
void Retransmit(TIPSocket* s) {
  if (s->itsTCPFlags & TCP_SF_PERSIST) {
    SendProbe(s);
    StartRetrTimer(s, true);
    return;
  }
  auto* p = static_cast<TPacket*>(s->itsRetrQueue.itsHead);
  // With a second reference the packet is still in use elsewhere, so it is not sent again now;
  // only the timer is restarted.
  if (p && p->itsRefCount < 2) {
    // While opening without a sample, the waits are 3072, 6144, 12288, 24576, 49152 and 64000 ms:
    // five resends, and the sixth time-out gives up, unless the connect timer ends the attempt
    // earlier.
    if (s->itsExpBackOff >= (s->itsState >= TCP_ESTABLISHED ? kMaxBackOff : kMaxBackOffOpening)) {
      enip_log_warn(kTcpModuleNumber, kWarnGiveUp);
      return Drop(s, ENIP_ERR_TIMEOUT);
    }
    p->itsTCPSegment.itsTransmitTime = Now() | 1u;
    // Without a sample yet the start value stays: a time-out never shortens the next one.
    if (s->itsSRTT != 0) s->itsSRTT = Clamp(s->itsSRTT + 512, kRtoMin, kRtoMax);
    ComputeRto(s);
    if (TPacket* c = enip_packet_duplicate(&gIP.itsModule, p, ENIP_PKT_TX))
      enip_iph_write(s->itsIF, c, p->itsTCPSegment.itsIPLen);
  }
  StartRetrTimer(s, true);
}

// Takes round-trip samples from the segments that vp_Ack covers. It must run before
// UpdateRetrQueue, which releases those segments.
void UpdateRtt(TIPSocket* s, u32 vp_Ack) {
  bool sampled = false;
  for (const TDLListElem* e = s->itsRetrQueue.itsHead; e; e = e->itsNext) {
    const auto* p = static_cast<const TPacket*>(e);
    if (!Lt(p->itsTCPSegment.itsLastSEQNumber, vp_Ack) || (p->itsTCPSegment.itsTransmitTime & 1u)) continue;
    const s32 sample = static_cast<s32>(Now() - p->itsTCPSegment.itsTransmitTime);
    sampled = true;
    if (s->itsSRTT == 0) {
      // The lower clamp also keeps a measured value from becoming 0, which stands for "no sample".
      s->itsSRTT = Clamp(sample, kRtoMin, kRtoMax);
    } else if (sample > 2 * static_cast<s32>(s->itsRTO)) {
      s->itsSRTT = Clamp(s->itsSRTT + 512, kRtoMin, kRtoMax);
    } else {
      // With an average of 800, a variation of 0 and a sample of 1600, d is 100: the average
      // becomes 900 and the variation 200. ComputeRto then yields 900 + 4 * 200 = 1700 ms. The
      // variation is held to half the average, so the time-out stays within three times the
      // average.
      const s32 d = (sample - static_cast<s32>(s->itsSRTT)) / 8;
      s->itsSRTT = Clamp(s->itsSRTT + d, kRtoMin, kRtoMax);
      u16 var = static_cast<u16>(s->itsRTTVar + 2 * (d < 0 ? -d : d) - s->itsRTTVar / 4);
      if (var > s->itsSRTT / 2) var = static_cast<u16>(s->itsSRTT / 2);
      s->itsRTTVar = var;
    }
  }
  if (sampled) ComputeRto(s);
}

// Releases what SND_UNA covers completely and sets the timer for the segment that is now oldest.
// SND_UNA must be updated first. A segment acknowledged in part stays whole in the queue.
void UpdateRetrQueue(TIPSocket* s) {
  enip_timer_cancel(&s->itsRetrTimer);
  while (auto* p = static_cast<TPacket*>(s->itsRetrQueue.itsHead)) {
    if (!Lt(p->itsTCPSegment.itsLastSEQNumber, s->itsSND_UNA)) break;
    DLL_RemHead(&s->itsRetrQueue);
    enip_packet_release(p);
    s->itsExpBackOff = 0;
  }
  const auto* p = static_cast<const TPacket*>(s->itsRetrQueue.itsHead);
  if (!p) return StartRetrTimer(s, false);
  // That segment has been waiting since its own transmission, so only the rest of its delay is
  // left: with 1000 ms and 400 already gone, the timer gets 600. If the delay is already over, it
  // is sent again right away.
  const u32 since = Now() - (p->itsTCPSegment.itsTransmitTime & ~1u);
  const u32 limit = RetrDelay(s);
  if (since >= limit) return Retransmit(s);
  enip_timer_start(&s->itsRetrTimer, limit - since);
}

// Follows each advance of SND_UNA. Once nothing is in flight, the partly filled segment that the
// Nagle rule held back may go.
void ManageAck(TIPSocket* s) {
  UpdateRetrQueue(s);
  // Retransmission may have dropped the connection, and then CleanTcp has already released
  // itsWriteHead.
  if (Closed(s)) return;
  if (s->itsSND_UNA == s->itsSND_MAX && s->itsWriteHead) {
    TPacket* h = s->itsWriteHead;
    // Cleared before the call because WriteSegment moves the packet to the retransmission queue;
    // keeping the pointer would give it two owners.
    s->itsWriteHead = nullptr;
    WriteSegment(s, h);
  }
}

void UpdateSendWnd(TIPSocket* s, const u8* t, bool afForce) {
  const u32 seq = c_read_u32(t + 4), ack = c_read_u32(t + 8);
  const u16 wnd = c_read_u16(t + 14);
  // An old segment arriving late must not bring back an old window. A newer sequence number wins,
  // then a newer acknowledgement, and with both equal only a larger window is taken. The handshake
  // forces the update because SND_WL1 holds no number of the peer yet.
  if (!(afForce || Lt(s->itsSND_WL1, seq) ||
        (s->itsSND_WL1 == seq && (Lt(s->itsSND_WL2, ack) || (s->itsSND_WL2 == ack && wnd > s->itsSND_WND)))))
    return;
  s->itsSND_WND = wnd;
  s->itsSND_WL1 = seq;
  s->itsSND_WL2 = ack;
  if ((s->itsTCPFlags & TCP_SF_PERSIST) && wnd != 0) {
    // Cleared before ComputeRto, so that the higher persist minimum no longer applies.
    s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_PERSIST);
    enip_timer_cancel(&s->itsRetrTimer);
    Notify(s, ENIP_SN_WINDOW);
    s->itsExpBackOff = 0;
    ComputeRto(s);
    // Segments sent before the window closed were not resent during persist, so the oldest goes
    // first; otherwise a held segment may leave.
    if (s->itsRetrQueue.itsHead) {
      Retransmit(s);
    } else if (s->itsWriteHead && s->itsSND_UNA == s->itsSND_MAX) {
      TPacket* h = s->itsWriteHead;
      s->itsWriteHead = nullptr;
      WriteSegment(s, h);
    }
  } else if (!(s->itsTCPFlags & TCP_SF_PERSIST) && wnd == 0) {
    // The flag must be set before StartRetrTimer, which would leave the timer stopped when the
    // retransmission queue is empty.
    s->itsTCPFlags |= TCP_SF_PERSIST;
    s->itsExpBackOff = 0;
    ComputeRto(s);
    StartRetrTimer(s, false);
  }
}

// Below the threshold each acknowledgement adds a full segment; above it only a share, so growth
// is about one segment per round trip. With a segment size of 1460 and a window of 14600 the share
// is 146. The result is limited to the peer's window.
void UpdateCongestionWnd(TIPSocket* s) {
  const u32 mss = s->itsRemoteMSS;
  const u32 inc = s->itsSSTHRESH > s->itsSND_CWND ? mss : (mss * mss) / (s->itsSND_CWND ? s->itsSND_CWND : 1);
  s->itsSND_CWND = Min16(static_cast<u32>(s->itsSND_CWND) + inc, s->itsSND_WND);
}

// Sends the FIN, on the held segment if there is one so that it follows the last data. When the
// window is zero or no packet is available, TCP_SF_FIN_PENDING makes enip_tcph_run try again.
void SendFin(TIPSocket* s) {
  if (s->itsSND_WND == 0) {
    s->itsTCPFlags |= TCP_SF_FIN_PENDING;
    return;
  }
  if (TPacket* h = s->itsWriteHead) {
    s->itsWriteHead = nullptr;
    h->itsMarker[13] |= kFIN;
    WriteSegment(s, h);
  } else if (SendSegment(s, kFIN | kACK, nullptr, 0) != ENIP_OK) {
    s->itsTCPFlags |= TCP_SF_FIN_PENDING;
    return;
  }
  s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_FIN_PENDING);
}

// The own FIN went out and is acknowledged by `ack`.
bool FinAcked(const TIPSocket* s, u32 vp_Ack) {
  // The first two tests matter because SND_NXT can be fully acknowledged while the FIN, or data
  // before it, still waits to be sent.
  return !(s->itsTCPFlags & TCP_SF_FIN_PENDING) && !s->itsWriteHead && Le(s->itsSND_NXT, vp_Ack);
}

void ManageOptions(TIPSocket* s, const u8* o, u32 n, bool afSyn) {
  bool found = false;
  u16 mss = 0;
  for (u32 i = 0; i < n;) {
    const u8 kind = o[i];
    if (kind == 0) break;
    if (kind == 1) {
      ++i;
      continue;
    }
    // A length below 2 would stall the walk or move it by less than the option's own header, and a
    // length past the end would read beyond the options, so the rest is ignored.
    if (i + 1 >= n || o[i + 1] < 2 || i + o[i + 1] > n) break;
    if (kind == 2 && o[i + 1] == 4) {
      mss = c_read_u16(o + i + 2);
      found = true;
    }
    i += o[i + 1];
  }
  if (!afSyn) return;
  // The smaller of both sides' limits is used, with a floor: against an own 1460, an option of
  // 1400 gives 1400, a missing one 536, and one of 40 gives 88. The floor keeps segments from
  // becoming absurdly small and the size from being zero where it is a divisor.
  u16 peer = found ? mss : kDefaultMss;
  if (peer < kMinMss) peer = kMinMss;
  if (peer < s->itsRemoteMSS) s->itsRemoteMSS = peer;
}

// Received octets into the socket's input queue: into the room behind the newest queued data
// first, the rest in the segment's own packet (which the queue then holds).
void AppendData(TIPSocket* s, TPacket* q) {
  const bool was_empty = s->itsInQueue.itsHead == nullptr;
  const u8* src = q->itsData;
  u32 n = q->itsDataLen;
  if (auto* last = static_cast<TPacket*>(s->itsInQueue.itsTail)) {
    u8* end = last->itsData + last->itsDataLen;
    // With room for 300 and 500 octets received, 300 are added here and 200 stay in the new
    // packet. Small segments thus share packets instead of each holding one.
    const u32 room = static_cast<u32>(last->itsBuffer + last->itsBufferLen - end);
    const u32 c = room < n ? room : n;
    std::memcpy(end, src, c);
    last->itsDataLen += c;
    src += c;
    n -= c;
  }
  if (n == 0) {
    enip_packet_release(q);
  } else {
    // Source and target lie in the same buffer and may overlap, hence memmove. Starting at the
    // buffer's beginning also leaves the most room for the next segment.
    std::memmove(q->itsBuffer, src, n);
    q->itsData = q->itsBuffer;
    q->itsDataLen = n;
    DLL_InsTail(&s->itsInQueue, q);
  }
  // Only the change from empty to filled is reported; enip_tcph_sock_recv reports again when data
  // is left after a read.
  if (was_empty) Notify(s, ENIP_SN_DATA);
}

// kEnd tells WalkQueue to stop without a further acknowledgement; with kGoOn it looks at the queue
// again.
enum class Walk { kGoOn, kEnd };

// One in-order segment (its old octets already cut off): acknowledgement, window, state, data
// and FIN. The packet is consumed.
Walk HandleInOrder(TIPSocket* s, TPacket* q, u32* pp_DataSegments) {
  // A copy, because the packet may be released or its header overwritten by AppendData before
  // flags and acknowledgement are last used.
  u8 hdr[kTcpHeader];
  std::memcpy(hdr, q->itsMarker, kTcpHeader);
  const u8 flags = hdr[13];
  const u32 ack = c_read_u32(hdr + 8);
  const u16 wnd = c_read_u16(hdr + 14);
  const u32 dlen = q->itsDataLen;
  if (s->itsState == TCP_SYN_RECEIVED) {
    // An acknowledgement outside what was sent is answered with a reset that carries it as
    // sequence number. SND_NXT is borrowed for this; a reset takes no sequence space, so the old
    // value can be put back.
    if (Lt(ack, s->itsSND_UNA) || Lt(s->itsSND_NXT, ack)) {
      enip_packet_release(q);
      const u32 nxt = s->itsSND_NXT;
      s->itsSND_NXT = ack;
      SendSegment(s, kRST, nullptr, 0);
      s->itsSND_NXT = nxt;
      return Walk::kEnd;
    }
    UpdateSendWnd(s, hdr, true);
    ChangeState(s, TCP_ESTABLISHED);
  }
  const bool reno = (s->itsWirelessFlags & TCP_WF_RENO) != 0;
  const u32 mss = s->itsRemoteMSS;
  if (Lt(s->itsSND_UNA, ack)) {
    // Must precede ManageAck, which compares the queued segments with SND_UNA.
    s->itsSND_UNA = ack;
    ManageAck(s);
    if (Closed(s)) {
      enip_packet_release(q);
      return Walk::kEnd;
    }
    if (reno) {
      // The window was inflated while duplicates came in; new data acknowledged ends that, and it
      // falls back to the threshold.
      if (s->itsDuplicatedAck > 4 && s->itsSND_CWND > s->itsSSTHRESH) s->itsSND_CWND = s->itsSSTHRESH;
      s->itsDuplicatedAck = 0;
      UpdateCongestionWnd(s);
    } else {
      s->itsDuplicatedAck = 0;
    }
  } else if (dlen == 0 && !(flags & kFIN) && wnd == s->itsSND_WND) {
    ++s->itsDuplicatedAck;
    if (!(ack == s->itsSND_UNA && s->itsRetrTimer.itsfStarted)) {
      s->itsDuplicatedAck = 0;
    } else if (reno && s->itsDuplicatedAck == 4) {
      const u32 flight = s->itsSND_WND < s->itsSND_CWND ? s->itsSND_WND : s->itsSND_CWND;
      u32 segs = flight / 2 / mss;
      if (segs < 2) segs = 2;
      s->itsSSTHRESH = Min16(segs * mss, 0xFFFF);
      enip_timer_cancel(&s->itsRetrTimer);
      s->itsSND_CWND = static_cast<u16>(mss);
      Retransmit(s);
      s->itsSND_CWND = Min16(4 * mss + s->itsSSTHRESH, 0xFFFF);
    } else if (reno && s->itsDuplicatedAck > 4) {
      // Each further duplicate shows that another segment has left the network, so the window
      // grows by one segment.
      s->itsSND_CWND = Min16(s->itsSND_CWND + mss, 0xFFFF);
      Retransmit(s);
    }
    if (Closed(s)) {
      enip_packet_release(q);
      return Walk::kEnd;
    }
  } else {
    s->itsDuplicatedAck = 0;
  }
  // Has to come after the duplicate test above, which compares the segment's window with the old
  // SND_WND.
  UpdateSendWnd(s, hdr, false);
  switch (s->itsState) {
    case TCP_FIN_WAIT_1:
      if (FinAcked(s, ack)) ChangeState(s, TCP_FIN_WAIT_2);
      break;
    // The peer's FIN was already received in this state, so the segment matters only for its
    // acknowledgement.
    case TCP_CLOSING:
      enip_packet_release(q);
      if (FinAcked(s, ack)) {
        ChangeState(s, TCP_TIME_WAIT);
        return Walk::kEnd;
      }
      return Walk::kGoOn;
    case TCP_LAST_ACK:
      if (FinAcked(s, ack)) {
        enip_packet_release(q);
        ChangeState(s, TCP_CLOSED);
        return Walk::kEnd;
      }
      break;
    default:
      break;
  }
  // Looked up after the transitions above, since a connection that has just entered TCP_FIN_WAIT_2
  // still takes data.
  const bool takes_data =
      s->itsState == TCP_ESTABLISHED || s->itsState == TCP_FIN_WAIT_1 || s->itsState == TCP_FIN_WAIT_2;
  if (dlen != 0 && takes_data) {
    s->itsRCV_NXT += dlen;
    // The window shrinks by what is now queued and grows again as the user reads.
    s->itsRCV_WND = static_cast<u16>(dlen < s->itsRCV_WND ? s->itsRCV_WND - dlen : 0);
    ++*pp_DataSegments;
    AppendData(s, q);
  } else {
    enip_packet_release(q);
  }
  if ((flags & kFIN) && (takes_data || s->itsState == TCP_SYN_RECEIVED)) {
    // The FIN takes one sequence number. It is acknowledged before the state changes, because
    // closing would clean up the connection.
    s->itsRCV_NXT += 1;
    s->itsTCPFlags |= TCP_SF_ACK_PENDING;
    SendAck(s);
    *pp_DataSegments = 0;  // that acknowledgement covers them
    switch (s->itsState) {
      case TCP_SYN_RECEIVED:
      case TCP_ESTABLISHED:
        ChangeState(s, TCP_CLOSE_WAIT);
        break;
      case TCP_FIN_WAIT_1:
        ChangeState(s, FinAcked(s, ack) ? TCP_TIME_WAIT : TCP_CLOSING);
        break;
      case TCP_FIN_WAIT_2:
        ChangeState(s, TCP_TIME_WAIT);
        break;
      default:
        break;
    }
    if (Closed(s)) return Walk::kEnd;
  }
  return Walk::kGoOn;
}

// Works through the out-of-order queue from its head: every segment that has reached RCV_NXT is
// taken out and handled, then the walk starts again; the ones beyond it stay.
void WalkQueue(TIPSocket* s) {
  // Counts the segments that brought data during this walk; it decides between an immediate and a
  // delayed acknowledgement.
  u32 data_segments = 0;
  for (TDLListElem* e = s->itsInSegQueue.itsHead; e && !Closed(s);) {
    auto* q = static_cast<TPacket*>(e);
    u8* t = q->itsMarker;
    u32 seq = c_read_u32(t + 4);
    if (Lt(s->itsRCV_NXT, seq)) {
      e = e->itsNext;
      continue;
    }
    // Remembered before the element is unlinked, for the case where the segment is thrown away and
    // the walk goes on.
    TDLListElem* next = e->itsNext;
    DLL_RemElem(&s->itsInSegQueue, q);
    q->itsNext = q->itsPrev = nullptr;
    --s->itsInSegCount;
    if (Lt(seq, s->itsRCV_NXT)) {
      const u32 skip = s->itsRCV_NXT - seq;
      const bool fin = (t[13] & kFIN) != 0;
      // With RCV_NXT 1100, a segment at 1000 with 300 octets loses its first 100 and keeps 200.
      // With exactly 100 octets it is old and released, but if it also has a FIN it stays, since
      // the FIN sits at 1100 and is new.
      if (skip > q->itsDataLen || (skip == q->itsDataLen && !fin && q->itsDataLen != 0)) {
        enip_packet_release(q);
        e = next;
        continue;
      }
      q->itsData += skip;
      q->itsDataLen -= skip;
      enip_ipc_put_u32(t + 4, s->itsRCV_NXT);
    }
    if (HandleInOrder(s, q, &data_segments) == Walk::kEnd) return;
    // RCV_NXT may have moved, so a segment passed over earlier can now be in order. The saved
    // pointer is not used here, as handling may have changed the queue.
    e = s->itsInSegQueue.itsHead;
  }
  if (Closed(s)) return;
  // Something is still missing. Acknowledging at once repeats RCV_NXT, which lets the sender
  // notice the gap early.
  if (s->itsInSegQueue.itsHead) {
    SendAck(s);
    return;
  }
  if (data_segments == 0) return;
  // One data segment waits for the delayed-ACK timer; a second one, or one that finds an
  // acknowledgement already pending, is answered immediately.
  const u32 n = data_segments + ((s->itsTCPFlags & TCP_SF_ACK_PENDING) ? 1 : 0);
  s->itsTCPFlags |= TCP_SF_ACK_PENDING;
  if (n < 2)
    enip_timer_start(&s->itsDelayedACKTimer, kDelayedAckMs);
  else
    SendAck(s);
}

// With a window of 0 nothing is inside, so Input treats that case on its own.
bool InWindow(const TIPSocket* s, u32 vp_Seq) {
  return Le(s->itsRCV_NXT, vp_Seq) && Lt(vp_Seq, s->itsRCV_NXT + s->itsRCV_WND);
}

// The socket of a received segment (local port, remote address and port), its mutex held.
TIPSocket* FindSocket(TIPInterface* itf, IPPort vp_Local, IPAddress vp_Remote, IPPort vp_RemotePort) {
  TIPSocket* found = nullptr;
  // The list mutex is taken before the socket's, as in enip_tcph_run and enip_tcph_drain; another
  // order could deadlock. It is released only after the socket is locked. The caller must release
  // the socket's mutex.
  os_get_mutex(gIP.itsSMutex);
  for (TDLListElem* e = itf->itsSockets.itsHead; e && !found; e = e->itsNext) {
    auto* s = static_cast<TIPSocket*>(e);
    if (s->itsProto == ENIP_PROTO_TCP && s->itsLocalPort == vp_Local && s->itsRemoteIP == vp_Remote &&
        s->itsRemotePort == vp_RemotePort)
      found = s;
  }
  if (found) os_get_mutex(found->itsMutex);
  os_release_mutex(gIP.itsSMutex);
  return found;
}

void SynSent(TIPSocket* s, TPacket* p, u8 flags, u32 seq, u32 ack) {
  bool acceptable = false;
  if (flags & kACK) {
    // Before the connection exists, an acknowledgement is valid only above ISS and up to SND_NXT.
    // Others get a reset, except that a reset is not answered with one.
    if (!(Lt(s->itsISS, ack) && Le(ack, s->itsSND_NXT))) {
      if (flags & kRST) return enip_packet_release(p);
      return ReplyReset(s->itsIF, p, s, ack, 0, false);
    }
    acceptable = Le(s->itsSND_UNA, ack);
  }
  if (flags & kRST) {
    enip_packet_release(p);
    // Only a reset that acknowledges the own SYN refuses the connection; without that it is
    // ignored.
    if (acceptable) Drop(s, ENIP_ERR_REFUSED);
    return;
  }
  if ((flags & kACK) && !acceptable) return enip_packet_release(p);
  if (acceptable) UpdateRtt(s, ack);
  if (!(flags & kSYN)) return enip_packet_release(p);
  s->itsIRS = seq;
  // RCV_ADV starts equal to RCV_NXT, so that Advertise sees no earlier promise in the placeholder
  // values.
  s->itsRCV_NXT = s->itsRCV_ADV = seq + 1;
  if (acceptable && s->itsSND_UNA == s->itsISS) {
    s->itsSND_UNA = s->itsISS + 1;
    ManageAck(s);
  }
  // True when the own SYN is acknowledged. A SYN without that means both ends opened at the same
  // time, and the connection waits in TCP_SYN_RECEIVED.
  if (Lt(s->itsISS, s->itsSND_UNA)) {
    UpdateSendWnd(s, p->itsMarker, true);
    ChangeState(s, TCP_ESTABLISHED);
  } else {
    ChangeState(s, TCP_SYN_RECEIVED);
  }
  s->itsTCPFlags |= TCP_SF_ACK_PENDING;
  if (SendAck(s) != ENIP_OK) {
    // No packet for it: the SYN-ACK's own packet carries it at once (the peer would otherwise
    // wait, or send its SYN-ACK again); whatever else the segment carried comes again.
    return ReplyAck(s, p);
  }
  // The SYN is taken; what else the segment carries goes on like any segment.
  u8* t = p->itsMarker;
  // Flag and number are changed together: without the SYN the remaining segment begins at seq + 1,
  // which equals RCV_NXT, so WalkQueue handles it at once.
  t[13] = static_cast<u8>(t[13] & ~kSYN);
  enip_ipc_put_u32(t + 4, seq + 1);
  if (!(flags & kACK)) return enip_packet_release(p);
  DLL_InsTail(&s->itsInSegQueue, p);
  ++s->itsInSegCount;
  WalkQueue(s);
}

void Input(TIPSocket* s, TPacket* p, u8 flags, u32 seq, u32 ack, u32 dlen) {
  u8* t = p->itsMarker;
  const u32 seg_len = dlen + ((flags & kSYN) ? 1 : 0) + ((flags & kFIN) ? 1 : 0);
  if (s->itsState == TCP_SYN_SENT) return SynSent(s, p, flags, seq, ack);
  // A segment is acceptable when either end lies in the window. With RCV_NXT 1000 and a window of
  // 500, 200 octets from 900 end at 1099 and pass. At window 0 only an empty segment at exactly
  // RCV_NXT passes.
  bool ok;
  if (seg_len == 0)
    ok = s->itsRCV_WND == 0 ? seq == s->itsRCV_NXT : InWindow(s, seq);
  else
    ok = s->itsRCV_WND != 0 && (InWindow(s, seq) || InWindow(s, seq + seg_len - 1));
  if (!ok) {
    enip_packet_release(p);
    // The acknowledgement tells the peer the number expected; it is also the answer to the peer's
    // window probes. A reset gets none.
    if (!(flags & kRST)) SendAck(s);
    return;
  }
  if (flags & kRST) {
    enip_packet_release(p);
    // Only a reset at exactly the expected number ends the connection; another one in the
    // window gets a challenge acknowledgement (RFC 5961 section 3).
    if (seq == s->itsRCV_NXT)
      Drop(s, ENIP_ERR_RESET);
    else
      SendAck(s);
    return;
  }
  // A SYN in front of the expected number is a repeat of one already taken. It is removed and seq
  // moves past the number it used.
  if (Lt(seq, s->itsRCV_NXT) && (flags & kSYN)) {
    flags = static_cast<u8>(flags & ~kSYN);
    ++seq;
  }
  if (flags & kSYN) {
    // A SYN inside a synchronized connection is answered with a challenge acknowledgement
    // (RFC 5961 section 4): a reset would let anyone who guesses the window end it.
    enip_packet_release(p);
    SendAck(s);
    return;
  }
  if (!(flags & kACK)) return enip_packet_release(p);
  // This acknowledges data that has not been sent; the reply states the real position.
  if (Lt(s->itsSND_MAX, ack)) {
    enip_packet_release(p);
    SendAck(s);
    return;
  }
  // After enip_tcph_shutdown_read nobody will read new data, so the peer learns by a reset that it
  // is lost.
  if (dlen != 0 && (s->itsTCPFlags & TCP_SF_RCV_SHUT)) {
    enip_packet_release(p);
    SendSegment(s, kRST, nullptr, 0);
    return Drop(s, ENIP_ERR_RESET);
  }
  UpdateRtt(s, ack);
  // Octets beyond the receive window are not kept, so that the queue stays within it.
  const u32 right = s->itsRCV_NXT + s->itsRCV_WND;
  // With the right edge at 1500, 200 octets from 1400 are cut to 100. A FIN behind the cut must go
  // too, or it would be taken as following data that was dropped.
  if (Lt(right, seq + dlen)) {
    dlen = Lt(seq, right) ? right - seq : 0;
    flags = static_cast<u8>(flags & ~kFIN);
  }
  // The limit applies only to segments beyond RCV_NXT. The one that fills the gap is let through,
  // or a full queue could not drain.
  if (Lt(s->itsRCV_NXT, seq) && s->itsInSegCount >= TCP_MAX_OUT_OF_ORDER) {
    enip_packet_release(p);
    SendAck(s);
    return;
  }
  // The adjusted values go back into the packet because WalkQueue and HandleInOrder read them from
  // there, perhaps much later.
  t[13] = flags;
  enip_ipc_put_u32(t + 4, seq);
  p->itsDataLen = dlen;
  DLL_InsTail(&s->itsInSegQueue, p);
  ++s->itsInSegCount;
  WalkQueue(s);
}
}  // namespace

// Sums a pseudo header (both addresses, protocol, length) and then the segment, the first result
// feeding the second call. The IP header must already hold its final addresses. Over a received
// segment that includes its checksum, the result is 0 when it is intact.
u16 enip_tcph_compute_checksum(const u8* pp_IPHeader, const u8* pp_Segment, u16 vp_Length) {
  u8 pseudo[12];
  std::memcpy(pseudo, pp_IPHeader + 12, 8);
  pseudo[8] = 0;
  pseudo[9] = ENIP_PROTO_TCP;
  enip_ipc_put_u16(pseudo + 10, vp_Length);
  return enip_ipc_compute_checksum(enip_ipc_compute_checksum(0xFFFF, pseudo, sizeof pseudo), pp_Segment, vp_Length);
}

u16 enip_tcph_sock_init(TIPSocket* s) {
  TIPInterface* itf = s->itsIF;
  const u32 now = Now();
  // The counter moves 128 per millisecond and 65536 per call: 1000 ms later it is 193536 higher.
  // It may wrap.
  itf->itsTCPISS += (now - itf->itsTCPISSTime) * 128 + 65536;
  itf->itsTCPISSTime = now;
  s->itsISS = itf->itsTCPISS;
  s->itsIRS = s->itsRCV_NXT = s->itsRCV_ADV = 0xFFFFFFFF;
  s->itsSND_UNA = s->itsSND_NXT = s->itsSND_MAX = s->itsSND_WL1 = s->itsISS;
  s->itsSND_WL2 = 0;
  // Room for two 20-octet headers: an MTU of 1500 gives 1460, a receive window of 7300 and an
  // assumed send window of 4380 until the peer states its own.
  s->itsRemoteMSS = static_cast<u16>(itf->itsDriverInfo.itsMTU - 40);
  s->itsRCV_WND = static_cast<u16>(5 * s->itsRemoteMSS);
  s->itsSND_WND = static_cast<u16>(3 * s->itsRemoteMSS);
  // As large as possible, so that it does not limit sending unless Reno is in use.
  s->itsSND_CWND = 65535;
  s->itsSSTHRESH = 2;
  s->itsDuplicatedAck = 0;
  // The listed option bits survive; marks of a former connection, such as persist, a pending FIN
  // or a shut receive side, are cleared.
  s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & (TCP_SF_NAGLE | 0x10 | TCP_SF_OPT4));
  s->itsWirelessFlags = 0;
  s->itsTCPError = ENIP_OK;
  // The packets must be released before DLL_Init, which would otherwise lose them.
  CleanTcp(s);
  DLL_Init(&s->itsInSegQueue);
  DLL_Init(&s->itsRetrQueue);
  s->itsRTO = kRtoStart;
  s->itsSRTT = s->itsRTTVar = s->itsExpBackOff = 0;
  s->itsRemoteIP = 0;
  s->itsRemotePort = 0;
  return ENIP_OK;
}

// Starts the opening and returns once the SYN is out; the result arrives later as a notification.
// A socket in TCP_CLOSED_UNREAD is refused as well.
u16 enip_tcph_sock_connect(TIPSocket* s, IPAddress vp_Address, IPPort vp_Port, u32 vp_TimeoutMs) {
  if (s->itsState != TCP_CLOSED) return ENIP_ERR_CONNECTED;
  if (vp_Address == 0 || vp_Address == ENIP_NO_ADDRESS || vp_Port == 0) return ENIP_ERR_INVALID;
  if (const u16 r = enip_sockh_autobind_IF(s, vp_Address); r != ENIP_OK) return r;
  if (s->itsLocalPort == 0 && enip_sockh_autobind_port(s) != ENIP_OK) return ENIP_ERR_IN_USE;
  FreeInQueue(s);
  enip_tcph_sock_init(s);
  // Set after enip_tcph_sock_init, which clears the peer's address and port.
  s->itsRemoteIP = vp_Address;
  s->itsRemotePort = vp_Port;
  s->itsISS += IssHash(s->itsIF->itsDriverInfo.itsLocalIP, s->itsLocalPort, vp_Address, vp_Port);
  // These were derived from the counter alone and must follow the ISS now that the hash is added.
  s->itsSND_UNA = s->itsSND_NXT = s->itsSND_MAX = s->itsSND_WL1 = s->itsISS;
  // A time-out of 0 or above the maximum means the maximum.
  enip_timer_start(&s->itsConnectShutdownTimer,
                   vp_TimeoutMs == 0 || vp_TimeoutMs > TCP_CONNECT_TIMEOUT_MS ? TCP_CONNECT_TIMEOUT_MS : vp_TimeoutMs);
  const u16 r = SendSegment(s, kSYN, nullptr, 0);
  // The state is still TCP_CLOSED here, so after stopping the timer the socket can be used for
  // another attempt.
  if (r != ENIP_OK) {
    enip_timer_cancel(&s->itsConnectShutdownTimer);
    return r;
  }
  ChangeState(s, TCP_SYN_SENT);
  return ENIP_OK;
}

// Takes at most one segment's worth per call and reports the count in pp_Sent, so the caller
// repeats for the rest. ENIP_ERR_NOT_SENT means that nothing fits at the moment.
u16 enip_tcph_sock_send(TIPSocket* s, const u8* pp_Buffer, u32 vp_Length, u32* pp_Sent) {
  *pp_Sent = 0;
  u8 local, remote;
  Sides(s->itsState, &local, &remote);
  if (local != TCP_SIDE_OPEN) return ENIP_ERR_NOT_CONNECTED;
  if (s->itsSND_WND == 0) {
    enip_log_warn(kTcpModuleNumber, kWarnWindow);
    return ENIP_ERR_WINDOW;
  }
  // The peer's window is kept as it was advertised, also with nothing in flight: sending
  // beyond it would only have the octets dropped and sent again.
  const u32 mss = s->itsRemoteMSS;
  // Data already collected in the held segment. It counts against both the segment size and the
  // window.
  const u32 pending = s->itsWriteHead ? s->itsWriteHead->itsDataLen - kIpHeader - kTcpHeader : 0;
  u8 flags = kPSH | kACK;
  u32 len = vp_Length;
  if (len + pending > mss) {
    len = pending < mss ? mss - pending : 0;
    flags = kACK;
  }
  const u32 usable = s->itsSND_CWND < s->itsSND_WND ? s->itsSND_CWND : s->itsSND_WND;
  const u32 flight = s->itsSND_MAX - s->itsSND_UNA;
  // With 4000 usable, 3500 in flight and nothing held, a request for 1000 is cut to 500. PSH is
  // dropped because more of the caller's data is to follow.
  if (len + pending + flight > usable) {
    len = usable > flight + pending ? usable - flight - pending : 0;
    flags = static_cast<u8>(flags & ~kPSH);
  }
  // Sends now if the segment is full, reaches half the peer's window, nothing is in flight or
  // Nagle is off. Otherwise the data waits in itsWriteHead until ManageAck or a later call sends
  // it.
  const bool now =
      pending + len == mss || pending + len >= s->itsSND_WND / 2u || flight == 0 || !(s->itsTCPFlags & TCP_SF_NAGLE);
  if (len == 0) return ENIP_ERR_NOT_SENT;
  if (Lt(s->itsSND_NXT, s->itsSND_MAX)) s->itsSND_NXT = s->itsSND_MAX;
  if (now && !s->itsWriteHead) {
    if (const u16 r = SendSegment(s, flags, pp_Buffer, len); r != ENIP_OK) return r;
  } else {
    if (!s->itsWriteHead) {
      TPacket* p = nullptr;
      // Allocated for a full segment at once. Later calls can append without a check because len
      // was limited to mss - pending above.
      if (const u16 r = enip_sockh_packet_allocate(s, mss + kTcpHeader, ENIP_PKT_TCP, &p); r != ENIP_OK) return r;
      if (const u16 r = enip_sockh_prepare_send(s, p, s->itsRemoteIP); r != ENIP_OK) {
        enip_packet_release(p);
        return r;
      }
      p->itsDataLen = kIpHeader + kTcpHeader;
      std::memset(p->itsMarker, 0, kTcpHeader);
      p->itsMarker[12] = 0x50;
      s->itsWriteHead = p;
    }
    TPacket* h = s->itsWriteHead;
    std::memcpy(h->itsData + h->itsDataLen, pp_Buffer, len);
    h->itsMarker[13] |= flags;
    h->itsDataLen += len;
    // The IP total length was written while the packet was empty, so it has to follow each
    // addition.
    enip_ipc_put_u16(h->itsData + 2, static_cast<u16>(h->itsDataLen));
    if (now) {
      s->itsWriteHead = nullptr;
      WriteSegment(s, h);
    }
  }
  *pp_Sent = len;
  return ENIP_OK;
}

namespace {
// Leaves the queue untouched, which lets reading and peeking share it.
u32 CopyOut(const TIPSocket* s, u8* pp_Buffer, u32 vp_Length) {
  u32 n = 0;
  for (const TDLListElem* e = s->itsInQueue.itsHead; e && n < vp_Length; e = e->itsNext) {
    const auto* p = static_cast<const TPacket*>(e);
    const u32 c = p->itsDataLen < vp_Length - n ? p->itsDataLen : vp_Length - n;
    std::memcpy(pp_Buffer + n, p->itsData, c);
    n += c;
  }
  return n;
}

void RcvWndIncrease(TIPSocket* s, u32 n) {
  s->itsRCV_WND = Min16(s->itsRCV_WND + n, 0xFFFF);
  // Without this acknowledgement the peer, told a window of 0, would learn of the new room only
  // through a probe.
  if ((s->itsTCPFlags & TCP_SF_ZERO_WND) && s->itsRCV_WND >= s->itsRemoteMSS) SendAck(s);
}

u16 RecvCheck(const TIPSocket* s) {
  u8 local, remote;
  ReportedSides(s, &local, &remote);
  // While connecting nothing can have come yet: "would block", not the end of the data.
  if (remote == TCP_SIDE_CONNECTING) return ENIP_ERR_NO_DATA;
  // ENIP_OK with an empty queue is the end of the data: the callers then return success with 0
  // octets. If the connection ended with an error, that is reported instead.
  if (remote != TCP_SIDE_OPEN) return s->itsTCPError != ENIP_OK ? ENIP_ERR_NOT_CONNECTED : ENIP_OK;
  return s->itsInQueue.itsHead ? ENIP_OK : ENIP_ERR_NO_DATA;
}
}  // namespace

u16 enip_tcph_sock_recv(TIPSocket* s, u8* pp_Buffer, u32 vp_Length, u32* pp_Received) {
  *pp_Received = 0;
  if (const u16 r = RecvCheck(s); r != ENIP_OK || !s->itsInQueue.itsHead) return r;
  const u32 n = CopyOut(s, pp_Buffer, vp_Length);
  for (u32 left = n; left != 0;) {
    auto* p = static_cast<TPacket*>(s->itsInQueue.itsHead);
    const u32 c = p->itsDataLen < left ? p->itsDataLen : left;
    p->itsData += c;
    p->itsDataLen -= c;
    left -= c;
    // A packet read in part stays at the head, with itsData moved past the octets taken.
    if (p->itsDataLen == 0) enip_packet_release(static_cast<TPacket*>(DLL_RemHead(&s->itsInQueue)));
  }
  *pp_Received = n;
  // The window matters only while a peer can still be told of it.
  if (s->itsState >= TCP_SYN_RECEIVED && s->itsState <= TCP_LAST_ACK) RcvWndIncrease(s, n);
  u8 local, remote;
  ReportedSides(s, &local, &remote);
  // The last unread data is gone, so the close that ReportedSides had hidden becomes visible and
  // TCP_CLOSED_UNREAD can become TCP_CLOSED.
  if (remote == TCP_SIDE_CLOSED) {
    Notify(s, ENIP_SN_REMOTE_CLOSED);
    if (s->itsState == TCP_CLOSED_UNREAD) s->itsState = TCP_CLOSED;
  } else if (s->itsInQueue.itsHead) {
    Notify(s, ENIP_SN_DATA);
  }
  return ENIP_OK;
}

u16 enip_tcph_sock_recv_msg_peek(TIPSocket* s, u8* pp_Buffer, u32 vp_Length, u32* pp_Received) {
  *pp_Received = 0;
  if (const u16 r = RecvCheck(s); r != ENIP_OK || !s->itsInQueue.itsHead) return r;
  *pp_Received = CopyOut(s, pp_Buffer, vp_Length);
  return ENIP_OK;
}

// Returns the number of readable octets, -1 for a bad handle, -2 when the peer's side is not open
// and -3 when an error caused that. The lookup leaves the socket's mutex held, and it is released
// at the end.
s32 enip_tcph_sock_available(IPSocket vp_Handle) {
  TIPSocket* s = nullptr;
  if (enip_sockh_from_handle(vp_Handle, &s) != ENIP_OK) return -1;
  s32 n = 0;
  u8 local, remote;
  ReportedSides(s, &local, &remote);
  if (s->itsProto == ENIP_PROTO_TCP && remote != TCP_SIDE_OPEN) {
    n = s->itsTCPError != ENIP_OK ? -3 : -2;
  } else {
    for (const TDLListElem* e = s->itsInQueue.itsHead; e; e = e->itsNext)
      n += static_cast<s32>(static_cast<const TPacket*>(e)->itsDataLen);
  }
  os_release_mutex(s->itsMutex);
  return n;
}

// Unread data would be lost, so the connection is reset and ENIP_ERR_RESET returned. With an empty
// queue only the flag is set, and Input resets when data arrives later.
u16 enip_tcph_shutdown_read(TIPSocket* s) {
  if (s->itsInQueue.itsHead) {
    if (s->itsState >= TCP_SYN_RECEIVED && s->itsState <= TCP_LAST_ACK) SendSegment(s, kRST, nullptr, 0);
    Drop(s, ENIP_ERR_RESET);
    return ENIP_ERR_RESET;
  }
  s->itsTCPFlags |= TCP_SF_RCV_SHUT;
  return ENIP_OK;
}

u16 enip_tcph_shutdown_write(TIPSocket* s, u32 vp_TimeoutMs) {
  const u32 ms = vp_TimeoutMs == 0 || vp_TimeoutMs > TCP_SHUTDOWN_TIMEOUT_MS ? TCP_SHUTDOWN_TIMEOUT_MS : vp_TimeoutMs;
  switch (s->itsState) {
    case TCP_CLOSED:
      return ENIP_ERR_NOT_CONNECTED;
    case 3:
    case TCP_SYN_SENT:
      ChangeState(s, TCP_CLOSED);
      return ENIP_OK;
    case TCP_SYN_RECEIVED:
    case TCP_ESTABLISHED:
    case TCP_CLOSE_WAIT: {
      const u8 next = s->itsState == TCP_CLOSE_WAIT ? TCP_LAST_ACK : TCP_FIN_WAIT_1;
      enip_timer_start(&s->itsConnectShutdownTimer, ms);
      // The FIN may not get out here, but the state moves on regardless; TCP_SF_FIN_PENDING then
      // keeps FinAcked false. The timer started above bounds the whole wait.
      SendFin(s);
      ChangeState(s, next);
      return ENIP_OK;
    }
    // The own side is already closing or closed, so a repeated call succeeds without effect.
    default:
      return ENIP_OK;
  }
}

// If the reset cannot be sent, the error is returned and the connection stays as it was.
// afInterfaceGone skips the reset, so the drop then goes through.
u16 enip_tcph_sock_abort_internal(TIPSocket* s, bool afInterfaceGone) {
  if (s->itsState == TCP_CLOSED) return ENIP_ERR_NOT_CONNECTED;
  if (s->itsState >= TCP_SYN_RECEIVED && s->itsState <= TCP_CLOSE_WAIT && !afInterfaceGone)
    if (const u16 r = SendSegment(s, kRST, nullptr, 0); r != ENIP_OK) return r;
  Drop(s, ENIP_ERR_ABORTED);
  return ENIP_OK;
}

void enip_tcph_sock_cleanup(TIPSocket* s, bool afInterfaceGone) {
  if (s->itsState != TCP_CLOSED) {
    // The second call goes without a reset, so cleanup does not depend on a free packet.
    if (enip_tcph_sock_abort_internal(s, afInterfaceGone) != ENIP_OK) enip_tcph_sock_abort_internal(s, true);
  }
  CleanTcp(s);
}

// Besides reporting, it clears a FIN request that has become pointless because the own side is
// already closed.
void enip_tcph_sock_get_state_internal(TIPSocket* s, u8* pp_Local, u8* pp_Remote) {
  ReportedSides(s, pp_Local, pp_Remote);
  const u8 st = s->itsState;
  if (st == TCP_CLOSED || st == TCP_FIN_WAIT_2 || st == TCP_TIME_WAIT || st == TCP_CLOSED_UNREAD)
    s->itsTCPFlags = static_cast<u8>(s->itsTCPFlags & ~TCP_SF_FIN_PENDING);
}

// An established connection ignores these destination-unreachable codes. Otherwise the error is
// only noted, and the attempt goes on; if it later times out, Drop keeps this cause.
void enip_tcph_report_icmp_error(TIPSocket* s, u8 vp_Type, u8 vp_Code) {
  if (s->itsState == TCP_ESTABLISHED && vp_Type == 3 && (vp_Code == 2 || vp_Code == 3 || vp_Code == 4)) return;
  s->itsTCPError = ENIP_ERR_UNREACHABLE;
}

// Checks a received segment, finds its socket and hands it to Input with the mutex held. The
// packet belongs to this path from here on.
void enip_tcph_frame_read(TIPInterface* pp_IF, TPacket* p) {
  u8* ip = p->itsData;
  u8* t = p->itsMarker;
  const u32 tcp_len = p->itsDataLen - static_cast<u32>(t - ip);
  // The length test comes first so that the header fields are known to exist.
  if (tcp_len < kTcpHeader || enip_tcph_compute_checksum(ip, t, static_cast<u16>(tcp_len)) != 0) {
    enip_log_warn(kTcpModuleNumber, kWarnBadSegment);
    return enip_packet_release(p);
  }
  const u32 doff = static_cast<u32>(t[12] >> 4) * 4;
  if (doff < kTcpHeader || doff > tcp_len) return enip_packet_release(p);
  const u8 flags = t[13];
  const u32 seq = c_read_u32(t + 4), ack = c_read_u32(t + 8);
  const u32 dlen = tcp_len - doff;
  const u32 seg_len = dlen + ((flags & kSYN) ? 1 : 0) + ((flags & kFIN) ? 1 : 0);
  // The sender's view is turned round: its destination port is the local one.
  TIPSocket* s = FindSocket(pp_IF, c_read_u16(t + 2), c_read_u32(ip + 12), c_read_u16(t));
  if (!s || s->itsState == TCP_CLOSED || s->itsState >= TCP_TIME_WAIT) {
    if (s) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_TCP_BAD_STATE);
    // A reset is not answered with a reset, or two ends could go on forever.
    if (flags & kRST)
      enip_packet_release(p);
    else if (flags & kACK)
      ReplyReset(pp_IF, p, s, ack, 0, false);
    else
      ReplyReset(pp_IF, p, s, 0, seq + seg_len, true);
    if (s) os_release_mutex(s->itsMutex);
    return;
  }
  // Options count only in the peer's SYN while connecting: a later SYN (refused below) must not
  // shrink the segment size under data already waiting to go.
  if (doff > kTcpHeader && s->itsState == TCP_SYN_SENT)
    ManageOptions(s, t + kTcpHeader, doff - kTcpHeader, (flags & kSYN) != 0);
  // From here itsData is the payload while itsMarker stays at the TCP header; the queue functions
  // need both.
  p->itsData = t + doff;
  p->itsDataLen = dlen;
  Input(s, p, flags, seq, ack, dlen);
  os_release_mutex(s->itsMutex);
}

// One pass over the sockets' timers. Each step can close the connection, so Closed is tested again
// before the next.
void enip_tcph_run() {
  os_get_mutex(gIP.itsSMutex);
  for (TIPSocket* s : gIP.itsSockets) {
    if (!s || s->itsProto != ENIP_PROTO_TCP) continue;
    os_get_mutex(s->itsMutex);
    if (!Closed(s)) {
      if (Expired(s->itsConnectShutdownTimer)) {
        enip_timer_cancel(&s->itsConnectShutdownTimer);
        // Giving up depends on the state: an opening is dropped with a time-out, while a shutdown
        // proceeds as if the awaited acknowledgement had come.
        if (s->itsState < TCP_ESTABLISHED)
          Drop(s, ENIP_ERR_TIMEOUT);
        else if (s->itsState == TCP_FIN_WAIT_1)
          ChangeState(s, TCP_FIN_WAIT_2);
        else if (s->itsState == TCP_CLOSING)
          ChangeState(s, TCP_TIME_WAIT);
        else if (s->itsState == TCP_LAST_ACK)
          ChangeState(s, TCP_CLOSED);
      } else if (s->itsTCPFlags & TCP_SF_FIN_PENDING) {
        // Tried again on each pass until the window is open and a packet is available.
        SendFin(s);
      }
    }
    if (!Closed(s) && Expired(s->itsRetrTimer)) {
      enip_timer_cancel(&s->itsRetrTimer);
      Retransmit(s);
      if (!Closed(s) && (s->itsWirelessFlags & TCP_WF_RENO)) {
        // A time-out restarts slow start at one segment. With windows of 17520 and 8760 and a
        // segment size of 1460, the threshold is 4380; it does not go below two segments, here
        // 2920.
        const u32 half = (s->itsSND_WND < s->itsSND_CWND ? s->itsSND_WND : s->itsSND_CWND) / 2u;
        const u32 floor = 2u * s->itsRemoteMSS;
        s->itsSSTHRESH = Min16(half > floor ? half : floor, 0xFFFF);
        s->itsSND_CWND = s->itsRemoteMSS;
      }
    }
    if (!Closed(s) && Expired(s->itsDelayedACKTimer)) {
      enip_timer_cancel(&s->itsDelayedACKTimer);
      // Sent without flags; WriteSegment adds kACK because the acknowledgement is pending.
      if (s->itsTCPFlags & TCP_SF_ACK_PENDING) SendSegment(s, 0, nullptr, 0);
    }
    os_release_mutex(s->itsMutex);
  }
  os_release_mutex(gIP.itsSMutex);
}

// Frees packets by giving up one out-of-order segment per socket, the one queued last. These lie
// beyond RCV_NXT and have not been acknowledged, so the peer sends them again. The result tells
// whether anything was freed.
bool enip_tcph_drain() {
  bool any = false;
  os_get_mutex(gIP.itsSMutex);
  for (TIPSocket* s : gIP.itsSockets) {
    if (!s || s->itsProto != ENIP_PROTO_TCP) continue;
    os_get_mutex(s->itsMutex);
    if (TDLListElem* e = DLL_RemTail(&s->itsInSegQueue)) {
      --s->itsInSegCount;
      enip_packet_release(static_cast<TPacket*>(e));
      any = true;
    }
    os_release_mutex(s->itsMutex);
  }
  os_release_mutex(gIP.itsSMutex);
  return any;
}
