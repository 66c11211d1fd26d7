// The IP module: the four interfaces drivers register, the checks of every received datagram
// (RFC 791), reassembly of fragments (the hole list of RFC 815), ICMP echo and destination
// unreachable (RFC 792), the output of built datagrams, the Internet checksum (RFC 1071) and
// the address text conversions.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "enip.h"
#include "ipstack.h"

// Checks packets that drivers queue on the shared input port as IPv4 datagrams and passes them to
// ICMP, UDP or TCP; built datagrams leave through enip_iph_write to the driver's port. The module
// framework calls IpRun, which expires old reassemblies, empties the queue and then runs TCP. The
// shared state sits in gIP, where itsRHMutex guards the reassembly records. A packet has one owner
// at a time: a function that takes one releases it or hands it on. enip_ip_init clears gIP, so it
// has to run before enip_stack_init and before a driver registers.
TIP gIP;

namespace {
constexpr u16 kIpModuleNumber = 0x2049;
constexpr u16 kWarnNotUp = 3, kWarnNoMutex = 9, kWarnNoRecord = 40, kWarnNoInterface = 41;
constexpr u16 kFlagDF = 0x4000, kFlagMF = 0x2000, kOffsetMask = 0x1FFF;
constexpr u16 kHeaderLen = 20;
constexpr u16 kMaxPayload = 8272;  // a reassembled datagram holds at most 8,292 octets
constexpr u16 kHoleEnd = 8291;     // the open end of the hole list
constexpr u16 kNoHole = 0xFFFF;
constexpr u32 kReassemblyMs = 30000;
constexpr u32 kMaxHoleWalk = 2 * (kHoleEnd / 8 + 2);  // more holes than this means a broken list

// Both conditions count: an interface may be registered while it still has no address, and its
// registration ID alone then keeps the slot taken.
bool Free(const TIPInterface& i) {
  return i.itsDriverInfo.itsLocalIP == ENIP_NO_ADDRESS && i.itsDriverInfo.itsRegistrationID == nullptr;
}

void Put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
void Put32(u8* p, u32 v) {
  Put16(p, static_cast<u16>(v >> 16));
  Put16(p + 2, static_cast<u16>(v));
}

// ---- Reassembly ----------------------------------------------------------------------------------
void RecordCleanup(TIPRHeader& r) {
  // Callers hold itsRHMutex. Cancelling takes the timer off the module's list; an expired timer
  // left there would make enip_module_run report a delay of 0 again and again.
  enip_timer_cancel(&r.itsTimer);
  if (r.itsPacket) enip_packet_release(r.itsPacket);
  r.itsPacket = nullptr;
  // This address is what marks the record as free.
  r.itsSrcIP = ENIP_NO_ADDRESS;
  r.itsFirstHolePos = kNoHole;
  r.itsTDL = 0;
}

u8* Payload(const TIPRHeader& r) { return r.itsPacket->itsData + kHeaderLen; }

// Applies a fragment of payload octets [first, last] to the hole list (RFC 815, steps 1-8).
// False when the list is found broken (the record is then discarded by the caller).
bool FillHoles(TIPRHeader& r, u16 first, u16 last, bool more) {
  // The list lives inside the missing data itself: the first four octets of each hole hold the
  // hole's last position and the start of the next hole. Example: [0, 8291] hit by octets 0 to
  // 1479 with more to come leaves [1480, 8291]; a final fragment 1480 to 1999 then leaves no hole.
  u8* pl = Payload(r);
  u16 prev = kNoHole;
  u16 h = r.itsFirstHolePos;
  for (u32 walk = 0; h != kNoHole; ++walk) {
    // The position is checked before it is used to read a descriptor, and the walk is bounded so
    // that a list looping back on itself still ends.
    if (walk > kMaxHoleWalk || h > kHoleEnd) return false;
    const u16 hlast = c_read_u16(pl + h);
    const u16 hnext = c_read_u16(pl + h + 2);
    // Holes have to be well formed and in ascending order without overlap.
    if (hlast < h || hlast > kHoleEnd || (hnext != kNoHole && hnext <= hlast)) return false;
    // A duplicate fragment touches no hole and so leaves the list as it is.
    if (first > hlast || last < h) {
      prev = h;
      h = hnext;
      continue;
    }
    // The fragment overlaps this hole: unlink it and put back what is left on either side.
    u16 link = hnext;
    // The final fragment leaves no right piece, because nothing follows it. This is the one way
    // the open end at kHoleEnd disappears, so a datagram cannot complete without its last
    // fragment.
    if (last < hlast && more) {
      const u16 nh = static_cast<u16>(last + 1);
      Put16(pl + nh, hlast);
      Put16(pl + nh + 2, link);
      link = nh;
    }
    // The right piece is already in link, so the left piece points to it and the order stays
    // ascending.
    if (first > h) {
      Put16(pl + h, static_cast<u16>(first - 1));
      Put16(pl + h + 2, link);
      link = h;
    }
    // With no hole left in front, the record itself holds the head of the list.
    if (prev == kNoHole)
      r.itsFirstHolePos = link;
    else
      Put16(pl + prev + 2, link);
    // The walk goes on behind the pieces just linked in.
    if (link != hnext) prev = (last < hlast && more) ? static_cast<u16>(last + 1) : h;
    // One fragment may cover several holes, so the walk goes on with the old successor.
    h = hnext;
  }
  return true;
}

// The whole datagram once its last hole is filled, else null; the fragment's packet is given back.
TPacket* ManageReassembly(TIPInterface* pp_IF, TPacket* pp_Packet, u16 vp_Total, u16 vp_HeaderLen, u16 vp_Field,
                          IPAddress vp_Src) {
  const u8* d = pp_Packet->itsData;
  const u16 id = c_read_u16(d + 4);
  const u8 proto = d[9];
  // The offset field counts units of 8 octets: 185 stands for octet 1480. In 32 bits the sum with
  // the length cannot wrap before it is compared with kMaxPayload.
  const u32 offset = static_cast<u32>(vp_Field & kOffsetMask) * 8;
  const u32 length = static_cast<u32>(vp_Total - vp_HeaderLen);
  const bool more = (vp_Field & kFlagMF) != 0;
  TPacket* done = nullptr;
  os_get_mutex(gIP.itsRHMutex);
  TIPRHeader* r = nullptr;
  // Free records cannot match, since enip_iph_frame_read drops datagrams whose source is
  // ENIP_NO_ADDRESS.
  for (TIPRHeader& x : gIP.itsRHeaders)
    if (x.itsSrcIP == vp_Src && x.itsID == id && x.itsProto == proto) r = &x;
  // Too far out, or a fragment that is not the last but whose end is no multiple of 8 (RFC 791):
  // it could leave a hole too short for its descriptor.
  const bool bad = offset + length > kMaxPayload || length == 0 || (more && length % 8 != 0);
  if (bad) {
    // One bad fragment discards the pieces already collected for its datagram as well.
    if (r) RecordCleanup(*r);
    r = nullptr;
  } else if (!r) {
    for (TIPRHeader& x : gIP.itsRHeaders)
      if (!r && x.itsSrcIP == ENIP_NO_ADDRESS) r = &x;
    // With all records in use the new fragment is dropped; reassemblies under way are not pushed
    // out.
    if (!r) {
      enip_log_warn(kIpModuleNumber, kWarnNoRecord);
    } else {
      TPacket* rp = enip_packet_allocate(&gIP.itsModule, ENIP_REAS_CAPACITY, ENIP_PKT_REAS);
      if (!rp) {
        // The record has not been marked as used yet, so it simply stays free.
        r = nullptr;
      } else {
        r->itsPacket = rp;
        rp->itsData = rp->itsBuffer + pp_IF->itsDriverInfo.itsFrontOverhead;
        // Any fragment may arrive first, so its header serves until the one at offset 0 brings the
        // real one.
        std::memcpy(rp->itsData, d, kHeaderLen);
        // Version 4 with a header of five words: options are left out, and the payload starts at
        // octet 20.
        rp->itsData[0] = 0x45;
        r->itsSrcIP = vp_Src;
        r->itsProto = proto;
        r->itsID = id;
        r->itsTDL = 0;
        // A single hole, [0, kHoleEnd], covers the whole payload at the start.
        r->itsFirstHolePos = 0;
        Put16(Payload(*r), kHoleEnd);
        Put16(Payload(*r) + 2, kNoHole);
        // Started once per datagram; later fragments do not extend the time.
        enip_timer_start(&r->itsTimer, kReassemblyMs);
      }
    }
  }
  if (r) {
    if (offset == 0) {
      std::memcpy(r->itsPacket->itsData, d, kHeaderLen);
      r->itsPacket->itsData[0] = 0x45;
    }
    // This has to come before the payload is copied, because the copy overwrites the descriptors
    // of the holes it fills. The new descriptors lie outside the copied range.
    if (!FillHoles(*r, static_cast<u16>(offset), static_cast<u16>(offset + length - 1), more)) {
      RecordCleanup(*r);
    } else {
      // Only the final fragment tells the payload length: offset 1480 with 520 octets gives 2000,
      // and a datagram of 2020 with the header.
      if (!more) r->itsTDL = static_cast<u16>(offset + length);
      std::memcpy(Payload(*r) + offset, d + vp_HeaderLen, length);
      if (r->itsFirstHolePos == kNoHole) {
        done = r->itsPacket;
        const u16 total = static_cast<u16>(r->itsTDL + kHeaderLen);
        Put16(done->itsData + 2, total);
        // With flags and offset cleared, the result reads as an unfragmented datagram.
        Put16(done->itsData + 6, 0);
        done->itsDataLen = total;
        done->itsMarker = done->itsData + kHeaderLen;
        // The caller owns the packet from here; without this line RecordCleanup would release it.
        r->itsPacket = nullptr;
        RecordCleanup(*r);
      }
    }
  }
  os_release_mutex(gIP.itsRHMutex);
  // The payload has been copied or refused by now, so the fragment goes back on every path.
  enip_packet_release(pp_Packet);
  return done;
}

// ---- ICMP ----------------------------------------------------------------------------------------
// The echo reply goes back in the request's packet, with a plain 20-octet header.
void EchoReply(TIPInterface* pp_IF, TPacket* pp_Packet, u16 vp_Total) {
  u8* d = pp_Packet->itsData;
  const u16 hl = static_cast<u16>(pp_Packet->itsMarker - d);
  const u16 icmp_len = static_cast<u16>(vp_Total - hl);
  // Options of the request are cut out by moving the ICMP message up to octet 20; the two areas
  // may overlap, hence memmove.
  if (hl > kHeaderLen) {
    std::memmove(d + kHeaderLen, d + hl, icmp_len);
    d[0] = 0x45;
  }
  const u16 total = static_cast<u16>(kHeaderLen + icmp_len);
  Put16(d + 2, total);
  u8 tmp[4];
  std::memcpy(tmp, d + 12, 4);
  std::memcpy(d + 12, d + 16, 4);
  std::memcpy(d + 16, tmp, 4);
  Put16(d + 6, kFlagDF);
  // enip_iph_write discards a datagram whose time to live is 0, so the reply gets a fresh value.
  d[8] = 64;
  u8* icmp = d + kHeaderLen;
  icmp[0] = 0;
  // The checksum field is part of the summed octets and has to be zero while the sum is formed.
  Put16(icmp + 2, 0);
  Put16(icmp + 2, enip_ipc_compute_checksum(0xFFFF, icmp, icmp_len));
  enip_iph_write(pp_IF, pp_Packet, total);
}

// A destination-unreachable report reaches the socket whose connected peer is the embedded
// datagram's destination (address and port): a report naming another peer is not believed.
void DestUnreach(const u8* pp_Icmp, u16 vp_Length) {
  // 8 octets of ICMP header and at least 20 of the embedded IP header.
  if (vp_Length < 28) return;
  const u8* e = pp_Icmp + 8;
  const u16 ehl = static_cast<u16>((e[0] & 0x0F) * 4);
  if ((e[0] >> 4) != 4 || ehl < kHeaderLen || ehl > vp_Length - 8) return;
  if (enip_ipc_compute_checksum(0xFFFF, e, ehl) != 0) return;
  const u8 proto = e[9];
  // Four octets behind the embedded header are enough, as just the two ports are read.
  if ((proto != ENIP_PROTO_UDP && proto != ENIP_PROTO_TCP) || vp_Length - 8 - ehl < 4) return;
  const IPAddress src = c_read_u32(e + 12), dst = c_read_u32(e + 16);
  const IPPort sport = c_read_u16(e + ehl), dport = c_read_u16(e + ehl + 2);
  // The embedded datagram is one sent from here, so its source has to be a local address.
  TIPInterface* itf = enip_iph_find_IF(src);
  if (!itf) return;
  // Locks are taken in the order socket table, interface, socket, and given back in reverse;
  // another order elsewhere could deadlock with this one.
  os_get_mutex(gIP.itsSMutex);
  os_get_mutex(itf->itsMutex);
  for (TDLListElem* x = itf->itsSockets.itsHead; x; x = x->itsNext) {
    auto* s = static_cast<TIPSocket*>(x);
    if (s->itsProto != proto || s->itsLocalPort != sport || s->itsRemoteIP != dst || s->itsRemotePort != dport)
      continue;
    os_get_mutex(s->itsMutex);
    s->itsLastICMPUnreachableError = pp_Icmp[1];
    if (proto == ENIP_PROTO_UDP)
      enip_udph_report_icmp_error(s, pp_Icmp[0], pp_Icmp[1]);
    else
      enip_tcph_report_icmp_error(s, pp_Icmp[0], pp_Icmp[1]);
    os_release_mutex(s->itsMutex);
    break;
  }
  os_release_mutex(itf->itsMutex);
  os_release_mutex(gIP.itsSMutex);
}

void IpRun(TModule*) {
  // Expired records go first, so that fragments waiting in the queue can use them.
  enip_iph_r_run();
  while (TPacket* p = enip_listport_take(&gIP.itsInPort)) enip_iph_frame_read(p);
  enip_tcph_run();
}

// Data-pool packets for sending are there again: every application may retry what was refused.
void IpPacketAvail(TModule*, u8 vp_Flags, u8 vp_NewState) {
  if (!(vp_Flags & ENIP_PKT_DMM) || vp_NewState == 0) return;
  enip_sockp_notification(8);
}
}  // namespace

// Posts the event to each application slot that has a process attached; values other than 8 are
// ignored.
void enip_sockp_notification(u8 vp_Notification) {
  if (vp_Notification != 8) return;
  for (u8 i = 0; i < ENIP_NB_APPLICATIONS; ++i)
    if (gStackTaskId[i].ipa_pid != ENIP_NO_PID)
      PostMessageToApp(IPSTACK_EV_PACKETS_AVAILABLE, ENIP_NO_ADDRESS, i, true);
}

bool enip_ip_init(TModulePostRunProc pp_PostRun) {
  // The handles are saved because the memset below wipes them; reusing them keeps a restart from
  // taking two more mutexes.
  const os_mutex keep_s = gIP.itsSMutex, keep_r = gIP.itsRHMutex;
  // A task started again finds the record of its last run: the mutexes of the interfaces still
  // registered in it go back before the record is cleared, so that restarts do not use them up.
  for (TIPInterface& i : gIP.itsInterfaces)
    if (i.itsMutex != 0) os_destroy_mutex(i.itsMutex);
  std::memset(static_cast<void*>(&gIP), 0, sizeof gIP);
  gIP.itsSMutex = keep_s != 0 ? keep_s : os_create_mutex();
  gIP.itsRHMutex = keep_r != 0 ? keep_r : os_create_mutex();
  // A mutex that was created stays in gIP, and the next call picks it up.
  if (gIP.itsSMutex == 0 || gIP.itsRHMutex == 0) {
    enip_log_warn(kIpModuleNumber, kWarnNoMutex);
    return false;
  }
  enip_module_init(&gIP.itsModule, "IP", nullptr, nullptr, IpRun, nullptr, pp_PostRun, IpPacketAvail);
  enip_listport_init(&gIP.itsInPort, &gIP.itsModule);
  // Free() compares with ENIP_NO_ADDRESS, so the slots need this value explicitly.
  for (TIPInterface& i : gIP.itsInterfaces) i.itsDriverInfo.itsLocalIP = ENIP_NO_ADDRESS;
  gIP.itsHandleShift = ENIP_NB_SOCKETS;
  for (TIPRHeader& r : gIP.itsRHeaders) {
    r.itsSrcIP = ENIP_NO_ADDRESS;
    r.itsFirstHolePos = kNoHole;
    // Bound to the IP module, so that a running timeout shortens the delay until the next IpRun.
    enip_timer_init(&r.itsTimer, &gIP.itsModule);
  }
  return true;
}

void enip_ip_term() {
  os_destroy_mutex(gIP.itsSMutex);
  os_destroy_mutex(gIP.itsRHMutex);
  // enip_ip_init keeps handles that are not 0, so destroyed ones must not stay here.
  gIP.itsSMutex = gIP.itsRHMutex = 0;
}

bool enip_ip_register_driver(TIPDriverInfo* pp_Info) {
  for (u8 n = 0; n < ENIP_NB_INTERFACES; ++n) {
    TIPInterface& i = gIP.itsInterfaces[n];
    if (!Free(i)) continue;
    pp_Info->itsIFIndex = n;
    // Created before the slot is touched, so a failure leaves the slot free.
    const os_mutex m = os_create_mutex();
    if (m == 0) {
      enip_log_warn(kIpModuleNumber, kWarnNoMutex);
      return false;
    }
    const u32 room = ENIP_PACKET_CAPACITY - pp_Info->itsFrontOverhead - pp_Info->itsBackOverhead;
    // A full datagram and the driver's front and back overhead have to fit in one packet.
    if (pp_Info->itsMTU > room) pp_Info->itsMTU = room;
    pp_Info->itsIPPort = &gIP.itsInPort;
    // The ID must not be null: Free() reads null as unused, and unregistering ignores it.
    if (pp_Info->itsRegistrationID == nullptr) pp_Info->itsRegistrationID = pp_Info;
    i.itsMutex = m;
    DLL_Init(&i.itsSockets);
    enip_sockh_IF_init(&i);
    i.itsSendingID = static_cast<u16>(os_get_tick_count() / 1000 + c_xrand_imp(8192));
    // The slot counts as taken from this copy on, when its mutex, socket list and sending ID are
    // ready.
    i.itsDriverInfo = *pp_Info;
    return true;
  }
  enip_log_warn(kIpModuleNumber, kWarnNoInterface);
  return false;
}

void enip_ip_unregister_driver(void* pp_RegistrationID) {
  if (!pp_RegistrationID) return;
  for (TIPInterface& i : gIP.itsInterfaces) {
    if (i.itsDriverInfo.itsRegistrationID != pp_RegistrationID) continue;
    enip_sockh_IF_term(&i);
    bool others = false;
    for (const TIPInterface& o : gIP.itsInterfaces) others = others || (&o != &i && !Free(o));
    // The sockets are destroyed when the last registered interface goes.
    if (!others) {
      for (u8 n = 0; n < ENIP_NB_SOCKETS; ++n)
        if (TIPSocket* s = gIP.itsSockets[n]) enip_sockh_destroy_internal(s->itsHandle, false);
    }
    // The handle is kept locally, since the slot's copy is cleared under the lock while the mutex
    // still has to be released and destroyed.
    const os_mutex m = i.itsMutex;
    os_get_mutex(m);
    std::memset(&i.itsDriverInfo, 0, sizeof i.itsDriverInfo);
    i.itsDriverInfo.itsLocalIP = ENIP_NO_ADDRESS;
    i.itsMutex = 0;
    os_release_mutex(m);
    os_destroy_mutex(m);
    return;
  }
}

u8 enip_ip_registered_count() {
  u8 n = 0;
  for (const TIPInterface& i : gIP.itsInterfaces) n = static_cast<u8>(n + !Free(i));
  return n;
}

u16 enip_stack_init() {
  if (!enip_packet_init()) return ENIP_ERR_RESOURCES;
  // A repeated call finds the module up already and changes nothing in it.
  if (enip_module_class(&gIP.itsModule) != ENIP_CLASS_DOWN) return ENIP_OK;
  const u16 r = enip_module_up(&gIP.itsModule);
  if (r != ENIP_OK) enip_packet_term();
  return r;
}

// Only once no interface and no driver is left: the IP module stops (its queue and reassembly
// records given back) and the pools go.
void enip_stack_cleanup() {
  if (enip_ip_registered_count() != 0) return;
  for (const TIPDriver* d : gPPP)
    if (d) return;
  // Packets return to the pools in order: reassembly records first, then the queue through
  // enip_module_down, and only then are the pools closed.
  os_get_mutex(gIP.itsRHMutex);
  for (TIPRHeader& r : gIP.itsRHeaders)
    if (r.itsSrcIP != ENIP_NO_ADDRESS) RecordCleanup(r);
  os_release_mutex(gIP.itsRHMutex);
  enip_module_down(&gIP.itsModule, true);
  enip_packet_term();
}

// The match is exact, so a subnet or broadcast address finds no interface unless it is the
// configured one.
TIPInterface* enip_iph_find_IF(IPAddress vp_Address) {
  for (TIPInterface& i : gIP.itsInterfaces)
    if (!Free(i) && i.itsDriverInfo.itsLocalIP == vp_Address) return &i;
  return nullptr;
}

void enip_iph_frame_read(TPacket* pp_Packet) {
  if (enip_module_class(&gIP.itsModule) != ENIP_CLASS_UP) {
    enip_log_warn(kIpModuleNumber, kWarnNotUp);
    enip_packet_release(pp_Packet);
    return;
  }
  u8* d = pp_Packet->itsData;
  const u32 got = pp_Packet->itsDataLen;
  // The length is tested first, so that the fixed header can be read at all.
  if (got < kHeaderLen || (d[0] >> 4) != 4) return enip_packet_release(pp_Packet);
  const u16 total = c_read_u16(d + 2);
  if (total > got) return enip_packet_release(pp_Packet);
  // Cuts off padding that the link added behind the datagram.
  pp_Packet->itsDataLen = total;
  const u16 hl = static_cast<u16>((d[0] & 0x0F) * 4);
  // The low four bits count 32-bit words: a first octet of 0x46 gives 24 octets, 4 of them
  // options.
  if (hl < kHeaderLen || hl > total) return enip_packet_release(pp_Packet);
  pp_Packet->itsMarker = d + hl;
  if (enip_ipc_compute_checksum(0xFFFF, d, hl) != 0) return enip_packet_release(pp_Packet);
  const IPAddress src = c_read_u32(d + 12), dst = c_read_u32(d + 16);
  if (src == 0 || src == ENIP_NO_ADDRESS) return enip_packet_release(pp_Packet);
  TIPInterface* itf = enip_iph_find_IF(dst);
  if (!itf) return enip_packet_release(pp_Packet);
  const u16 field = c_read_u16(d + 6);
  TPacket* p = pp_Packet;
  // 0 and 0x4000 (don't fragment) mean a whole datagram. 0x2000 is a first fragment, and 0x00B9 a
  // last one at octet 1480.
  if (field & ~kFlagDF) {
    p = ManageReassembly(itf, pp_Packet, total, hl, field, src);
    // The fragment has been kept or dropped, and its packet is already released.
    if (!p) return;
  }
  // Read through p, because after reassembly d points into a packet that was given back.
  switch (p->itsData[9]) {
    case ENIP_PROTO_ICMP:
      enip_icmp_frame_read(itf, p);
      break;
    case ENIP_PROTO_UDP:
      enip_udph_frame_read(itf, p);
      break;
    case ENIP_PROTO_TCP:
      enip_tcph_frame_read(itf, p);
      break;
    default:  // other protocols are dropped without an ICMP report
      enip_packet_release(p);
      break;
  }
}

void enip_icmp_frame_read(TIPInterface* pp_IF, TPacket* pp_Packet) {
  const u16 total = static_cast<u16>(pp_Packet->itsDataLen);
  const u16 hl = static_cast<u16>(pp_Packet->itsMarker - pp_Packet->itsData);
  const u8* icmp = pp_Packet->itsMarker;
  const u16 len = static_cast<u16>(total - hl);
  // Summed over a message with its checksum included, a correct one gives 0.
  if (len < 8 || enip_ipc_compute_checksum(0xFFFF, icmp, len) != 0) return enip_packet_release(pp_Packet);
  // EchoReply takes over the packet; DestUnreach merely reads it, so that path still releases it
  // here.
  if (icmp[0] == 8) return EchoReply(pp_IF, pp_Packet, total);
  if (icmp[0] == 3) DestUnreach(icmp, len);
  enip_packet_release(pp_Packet);
}

// The caller supplies a 20-octet header with addresses, protocol, length and time to live; the
// identification and header checksum are filled in here, and the packet is passed to the driver.
void enip_iph_write(TIPInterface* pp_IF, TPacket* pp_Packet, u16 vp_TotalLength) {
  u8* d = pp_Packet->itsData;
  if (d[8] == 0) return enip_packet_release(pp_Packet);
  os_get_mutex(pp_IF->itsMutex);
  // Senders share this counter, hence the mutex. It wraps from 65535 to 0.
  const u16 id = ++pp_IF->itsSendingID;
  os_release_mutex(pp_IF->itsMutex);
  Put16(d + 4, id);
  Put16(d + 10, 0);
  Put16(d + 10, enip_ipc_compute_checksum(0xFFFF, d, kHeaderLen));
  pp_Packet->itsDataLen = vp_TotalLength;
  enip_port_send(pp_IF->itsDriverInfo.itsDriverPort, pp_Packet);
}

void enip_iph_r_run() {
  os_get_mutex(gIP.itsRHMutex);
  // A free record has a remaining time of 0 too, so its address is tested first.
  for (TIPRHeader& r : gIP.itsRHeaders)
    if (r.itsSrcIP != ENIP_NO_ADDRESS && count_down_remaining(&r.itsTimer.itsCountDown) == 0) RecordCleanup(r);
  os_release_mutex(gIP.itsRHMutex);
}

// Gives up unfinished reassemblies to regain packets, then asks TCP to do the same; true when
// either gave something back.
bool enip_ip_drain() {
  bool any = false;
  os_get_mutex(gIP.itsRHMutex);
  for (TIPRHeader& r : gIP.itsRHeaders)
    if (r.itsSrcIP != ENIP_NO_ADDRESS) {
      RecordCleanup(r);
      any = true;
    }
  os_release_mutex(gIP.itsRHMutex);
  if (enip_tcph_drain()) any = true;
  return any;
}

// Start with 0xFFFF, or with the result of an earlier piece of even length to continue it.
// Example: 45 00 00 1C sums to 0x451C and gives 0xBAE3; with that word appended the sum is 0xFFFF
// and the result 0.
u16 enip_ipc_compute_checksum(u16 vp_Initial, const u8* pp_Data, u32 vp_Length) {
  // The cast drops the upper bits that integer promotion sets, so 0xFFFF starts the sum at 0.
  u32 sum = static_cast<u16>(~vp_Initial);
  u32 i = 0;
  for (; i + 1 < vp_Length; i += 2) sum += c_read_u16(pp_Data + i);
  // An odd last octet counts as the high half of a word padded with zero.
  if (i < vp_Length) sum += static_cast<u32>(pp_Data[i]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<u16>(~sum);
}

IPAddress enip_ipc_inet_addr(const char* pp_Text) {
  if (!pp_Text) return ENIP_NO_ADDRESS;
  u32 a = 0;
  const char* c = pp_Text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (*c != '.') return ENIP_NO_ADDRESS;
      ++c;
    }
    if (*c < '0' || *c > '9') return ENIP_NO_ADDRESS;
    u32 v = 0;
    while (*c >= '0' && *c <= '9') {
      v = v * 10 + static_cast<u32>(*c - '0');
      // Tested after each digit, so a long run of digits cannot overflow v.
      if (v > 255) return ENIP_NO_ADDRESS;
      ++c;
    }
    a = (a << 8) | v;
  }
  // Anything behind the fourth part, even a space, makes the text invalid.
  return *c == '\0' ? a : ENIP_NO_ADDRESS;
}

u16 enip_ipc_inet_ntoa(IPAddress vp_Address, char* pp_Buffer, u32 vp_Size) {
  if (!pp_Buffer || vp_Size < 16) return ENIP_ERR_INVALID;
  std::snprintf(pp_Buffer, vp_Size, "%u.%u.%u.%u", static_cast<unsigned>(vp_Address >> 24),
                static_cast<unsigned>((vp_Address >> 16) & 0xFF), static_cast<unsigned>((vp_Address >> 8) & 0xFF),
                static_cast<unsigned>(vp_Address & 0xFF));
  return ENIP_OK;
}

void enip_ipc_put_u16(u8* pp_Octets, u16 vp_Value) { Put16(pp_Octets, vp_Value); }
void enip_ipc_put_u32(u8* pp_Octets, u32 vp_Value) { Put32(pp_Octets, vp_Value); }
