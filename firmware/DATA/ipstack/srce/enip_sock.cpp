// The socket layer: the table of eight sockets and their handles, binding to interfaces and
// ports, the options, UDP (RFC 768) and the notifications to the applications.
#include <cstring>
#include <new>

#include "basictypes.h"
#include "din3def.h"
#include "enip.h"
#include "enip_err.h"
#include "ipstack.h"
#include "rtkconf.h"

namespace {
constexpr u16 kSockModuleNumber = 0x2053, kUdpModuleNumber = 0x2055;
constexpr u16 kWarnBadDatagram = 1, kWarnNoPacket = 5, kWarnNoSocket = 7, kWarnNoMutex = 9;
// The handle shift grows by ENIP_NB_SOCKETS for each socket made. Past this limit it starts again
// at ENIP_NB_SOCKETS, not 0: after 0xFFFFFFF8, one more step of eight would overflow 32 bits.
constexpr u32 kLastShift = 0xFFFFFFF7;
constexpr u16 kHeaderLen = 20, kUdpHeaderLen = 8;

bool Up() { return enip_module_class(&gIP.itsModule) == ENIP_CLASS_UP; }
// An interface entry is free only when it has neither an address nor a registration; either one
// alone makes it count as registered.
bool Registered(const TIPInterface& i) {
  return !(i.itsDriverInfo.itsLocalIP == ENIP_NO_ADDRESS && i.itsDriverInfo.itsRegistrationID == nullptr);
}

// The caller holds the socket's mutex and the interface's is taken inside it. The socket must not
// be on an interface's list yet, as it is linked through its own list element.
void AddToIF(TIPSocket* s, TIPInterface* itf) {
  os_get_mutex(itf->itsMutex);
  s->itsIF = itf;
  DLL_InsTail(&itf->itsSockets, s);
  os_release_mutex(itf->itsMutex);
}

void FreeInQueue(TIPSocket* s) {
  while (TDLListElem* e = DLL_RemHead(&s->itsInQueue)) enip_packet_release(static_cast<TPacket*>(e));
  // The two counters go back to zero with the queue, because the UDP input decides from them
  // whether another datagram fits.
  s->itsInCount = 0;
  s->itsInOctets = 0;
}

// A queued datagram keeps its IP header at the marker; its data is the UDP payload.
void SourceOf(const TPacket* p, IPAddress* pp_Address, IPPort* pp_Port) {
  // The source address is at octet 12 of the IPv4 header. Either output may be null when the
  // caller does not want it.
  if (pp_Address) *pp_Address = c_read_u32(p->itsMarker + 12);
  // The low nibble counts 32-bit words: 0x45 gives a header of 20 octets, 0x46 one of 24. The
  // source port is the first field after it.
  const u8 hl = static_cast<u8>((p->itsMarker[0] & 0x0F) * 4);
  if (pp_Port) *pp_Port = c_read_u16(p->itsMarker + hl);
}

// Gives null on an empty queue. The octet count falls by itsDataLen, so a packet's length must not
// change while it is queued; the caller owns the packet returned.
TPacket* TakeOldest(TIPSocket* s) {
  auto* p = static_cast<TPacket*>(DLL_RemHead(&s->itsInQueue));
  if (p) {
    --s->itsInCount;
    s->itsInOctets -= p->itsDataLen;
  }
  return p;
}

// The socket's mutex is held by the caller of every operation below.
struct Locked {
  // Stays null when the lookup fails, so an operation must test r before it uses s.
  TIPSocket* s = nullptr;
  u16 r;
  // A successful lookup returns with the socket's mutex held; the destructor gives it back on
  // every return path, and does nothing after a failed lookup.
  explicit Locked(IPSocket h) : r(enip_sockh_from_handle(h, &s)) {}
  ~Locked() {
    if (r == ENIP_OK) os_release_mutex(s->itsMutex);
  }
  // A copy would release the same mutex a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

u16 UdpOnly(const TIPSocket* s) {
  if (s->itsType != ENIP_SOCK_DGRAM) return ENIP_ERR_SOCKET_TYPE;
  if (s->itsProto != ENIP_PROTO_UDP) return ENIP_ERR_PROTOCOL;
  return ENIP_OK;
}

}  // namespace

// The socket must already be on an interface, whose MTU and overheads size the packet. vp_IpData
// counts what follows the IP header, so a UDP caller includes its 8 octets.
u16 enip_sockh_packet_allocate(TIPSocket* s, u32 vp_IpData, PacketFlags vp_Kind, TPacket** pp_Packet) {
  const TIPDriverInfo& di = s->itsIF->itsDriverInfo;
  // The fixed limit keeps the total within the 16-bit IP length (65515 + 20 = 65535) and is tested
  // first so that the addition cannot overflow. With an MTU of 1500, 1480 octets still pass and
  // 1481 do not.
  if (vp_IpData > 65515 || di.itsMTU < vp_IpData + kHeaderLen) return ENIP_ERR_TOO_LONG;
  // The block also has room for what the link puts before and after the datagram, so the driver
  // can frame it in place.
  TPacket* p =
      enip_packet_allocate(&gIP.itsModule, vp_IpData + kHeaderLen + di.itsFrontOverhead + di.itsBackOverhead, vp_Kind);
  if (!p) {
    enip_log_warn(kSockModuleNumber, kWarnNoPacket);
    return ENIP_ERR_NO_PACKET;
  }
  // The IP header starts behind the front overhead, and the marker points at the transport header
  // 20 octets further on.
  p->itsData = p->itsBuffer + di.itsFrontOverhead;
  p->itsDataLen = vp_IpData + kHeaderLen;
  p->itsMarker = p->itsData + kHeaderLen;
  *pp_Packet = p;
  return ENIP_OK;
}

// Fills in the IPv4 header of a packet from enip_sockh_packet_allocate, first giving the socket a
// local port if it has none. The packet stays the caller's, to be released on failure.
u16 enip_sockh_prepare_send(TIPSocket* s, TPacket* p, IPAddress vp_Dst) {
  // Whatever stopped the automatic port choice, the caller sees ENIP_ERR_IN_USE.
  if (s->itsLocalPort == 0 && enip_sockh_autobind_port(s) != ENIP_OK) return ENIP_ERR_IN_USE;
  u8* d = p->itsData;
  // Version 4 and a header of five 32-bit words, thus 20 octets without options, which matches
  // kHeaderLen.
  d[0] = 0x45;
  d[1] = s->itsTOS;
  enip_ipc_put_u16(d + 2, static_cast<u16>(p->itsDataLen));
  enip_ipc_put_u16(d + 4, 0);
  // 0x4000 is the don't-fragment bit; the fragment offset in the same field is zero.
  enip_ipc_put_u16(d + 6, (s->itsIPFlags & ENIP_IPF_DONT_FRAGMENT) ? 0x4000 : 0);
  d[8] = s->itsTTL;
  d[9] = s->itsProto;
  enip_ipc_put_u16(d + 10, 0);
  enip_ipc_put_u32(d + 12, s->itsIF->itsDriverInfo.itsLocalIP);
  enip_ipc_put_u32(d + 16, vp_Dst);
  return ENIP_OK;
}

// Turns an internal notification into the event an application knows; one without a counterpart is
// dropped. The operations call it with the socket's mutex held.
void enip_sockh_notification(TIPSocket* pp_Socket, u8 vp_Notification) {
  u8 ev = 0xFF;
  switch (vp_Notification) {
    case ENIP_SN_DATA:
      ev = IPSTACK_EV_DATA_AVAILABLE;
      break;
    case ENIP_SN_CONNECTED:
      ev = IPSTACK_EV_CONNECTED;
      break;
    case ENIP_SN_LOCAL_CLOSED:
      ev = IPSTACK_EV_LOCAL_CLOSED;
      break;
    case ENIP_SN_REMOTE_CLOSED:
      ev = IPSTACK_EV_REMOTE_CLOSED;
      break;
    case ENIP_SN_WINDOW:
      ev = IPSTACK_EV_WINDOW;
      break;
    case ENIP_SN_ICMP:
      ev = IPSTACK_EV_ICMP_UNREACHABLE;
      break;
    case ENIP_SN_SENT:
      ev = IPSTACK_EV_DATA_SENT;
      break;
    default:
      return;
  }
  // The resolver's sockets report to the DNR process with the full instance number. For the others
  // it has to fit in one octet, so an instance of 300 is posted as 255.
  if (pp_Socket->itsfResolver)
    PostNotification(ev, pp_Socket->itsHandle, pp_Socket->itsAppInstance, Rtk_Identity(0, PROCESS_DNR));
  else
    PostMessageToApp(ev, pp_Socket->itsHandle,
                     static_cast<u8>(pp_Socket->itsAppInstance > 0xFF ? 0xFF : pp_Socket->itsAppInstance), true);
}

// Makes a socket and enters it in the table. Null means that the stack is not up, or that memory,
// a table slot or a mutex was lacking; pp_Handle is then left unwritten.
TIPSocket* enip_sockh_create_internal(u8 vp_Type, u8 vp_Proto, IPSocket* pp_Handle, const u16* pp_AppInstance) {
  if (!Up()) return nullptr;
  void* b = os_malloc(sizeof(TIPSocket));
  if (!b) {
    enip_log_warn(kSockModuleNumber, kWarnNoSocket);
    return nullptr;
  }
  // The socket is built before the table is locked, so each failure below has to free it again.
  auto* s = new (b) TIPSocket{};
  os_get_mutex(gIP.itsSMutex);
  u8 slot = ENIP_NB_SOCKETS;
  // Takes the lowest free slot; the value ENIP_NB_SOCKETS stands for none found.
  for (u8 n = 0; n < ENIP_NB_SOCKETS && slot == ENIP_NB_SOCKETS; ++n)
    if (!gIP.itsSockets[n]) slot = n;
  if (slot == ENIP_NB_SOCKETS) {
    os_release_mutex(gIP.itsSMutex);
    enip_log_warn(kSockModuleNumber, kWarnNoSocket);
    os_free(s);
    return nullptr;
  }
  s->itsMutex = os_create_mutex();
  if (s->itsMutex == 0) {
    os_release_mutex(gIP.itsSMutex);
    enip_log_warn(kSockModuleNumber, kWarnNoMutex);
    os_free(s);
    return nullptr;
  }
  // The remainder by ENIP_NB_SOCKETS gives the slot back, as long as the shift is a multiple of
  // it. With shift 16 and slot 3 the handle is 19, and 19 % 8 = 3; a later socket in slot 3 gets
  // another handle, so the old 19 no longer matches.
  s->itsHandle = gIP.itsHandleShift + slot;
  gIP.itsHandleShift = gIP.itsHandleShift >= kLastShift ? ENIP_NB_SOCKETS : gIP.itsHandleShift + ENIP_NB_SOCKETS;
  // The entry is visible in the table before its fields are set, which works because lookups wait
  // for the table's mutex, held until the end.
  gIP.itsSockets[slot] = s;
  s->itsType = vp_Type;
  s->itsProto = vp_Proto;
  s->itsAppInstance = pp_AppInstance ? *pp_AppInstance : 0;
  DLL_Init(&s->itsInQueue);
  enip_timer_init(&s->itsRetrTimer, &gIP.itsModule);
  enip_timer_init(&s->itsConnectShutdownTimer, &gIP.itsModule);
  enip_timer_init(&s->itsDelayedACKTimer, &gIP.itsModule);
  s->itsLastICMPUnreachableError = ENIP_NO_ICMP_ERROR;
  s->itsTTL = 64;
  s->itsIPFlags = ENIP_IPF_CREATED;
  // Option 2 is stored inverted: with this bit set it reads back as 0.
  s->itsTCPFlags = 0x02;
  *pp_Handle = s->itsHandle;
  os_release_mutex(gIP.itsSMutex);
  return s;
}

// On success the socket's mutex is held and the caller must release it. On failure no mutex is
// held and pp_Socket is untouched.
u16 enip_sockh_from_handle(IPSocket vp_Handle, TIPSocket** pp_Socket) {
  if (!Up()) return ENIP_ERR_NOT_UP;
  os_get_mutex(gIP.itsSMutex);
  TIPSocket* s = gIP.itsSockets[vp_Handle % ENIP_NB_SOCKETS];
  // An entry used again by a newer socket has a different handle, so a stale handle is refused
  // here.
  if (!s || s->itsHandle != vp_Handle) {
    os_release_mutex(gIP.itsSMutex);
    return ENIP_ERR_BAD_HANDLE;
  }
  // The socket's mutex is taken before the table's is released; otherwise the socket could be
  // destroyed and freed between the two. Other code must keep this order, table first and then
  // socket.
  os_get_mutex(s->itsMutex);
  os_release_mutex(gIP.itsSMutex);
  *pp_Socket = s;
  return ENIP_OK;
}

// Must not be called with the socket's mutex held, since it takes and then destroys that mutex.
// With afLockInterface false the interface's list is changed without locking it, as
// enip_sockh_IF_term does.
u16 enip_sockh_destroy_internal(IPSocket vp_Handle, bool afLockInterface) {
  os_get_mutex(gIP.itsSMutex);
  TIPSocket* s = gIP.itsSockets[vp_Handle % ENIP_NB_SOCKETS];
  if (!s || s->itsHandle != vp_Handle) {
    os_release_mutex(gIP.itsSMutex);
    return ENIP_ERR_BAD_HANDLE;
  }
  // The entry is cleared first, so that no new operation finds the socket by its handle while it
  // is being taken down.
  gIP.itsSockets[vp_Handle % ENIP_NB_SOCKETS] = nullptr;
  os_release_mutex(gIP.itsSMutex);
  // A user still inside an operation finishes first.
  os_get_mutex(s->itsMutex);
  // The second argument is the inverse of afLockInterface: true when this method does not lock the
  // interface itself.
  if (s->itsProto == ENIP_PROTO_TCP) enip_tcph_sock_cleanup(s, !afLockInterface);
  os_release_mutex(s->itsMutex);
  os_destroy_mutex(s->itsMutex);
  if (TIPInterface* itf = s->itsIF) {
    if (afLockInterface) os_get_mutex(itf->itsMutex);
    DLL_RemElem(&itf->itsSockets, s);
    if (afLockInterface) os_release_mutex(itf->itsMutex);
  }
  // The datagrams nobody read go back before the socket that holds their list is freed.
  FreeInQueue(s);
  os_free(s);
  return ENIP_OK;
}

void enip_sockh_IF_term(TIPInterface* pp_IF) {
  // Each destroy unlinks and frees the head, so the loop reads the head anew instead of following
  // a link in a freed socket.
  while (pp_IF->itsSockets.itsHead)
    enip_sockh_destroy_internal(static_cast<TIPSocket*>(pp_IF->itsSockets.itsHead)->itsHandle, false);
}

void enip_sockh_IF_init(TIPInterface* pp_IF) {
  // The tick count varies the starting point by 0 to 4094 ports. The first port tried is the one
  // after it, as the search steps on before testing.
  pp_IF->itsAutoBindPort = static_cast<u16>(ENIP_AUTOPORT_FIRST + os_get_tick_count() % 4095);
}

// UDP and TCP sockets share one set of ports here, as the protocol is not compared. Port 0 would
// match any socket still without a port, so callers deal with 0 beforehand.
bool enip_sockh_is_port_used(const TIPInterface* pp_IF, const TIPSocket* pp_Except, IPPort vp_Port) {
  for (const TDLListElem* e = pp_IF->itsSockets.itsHead; e; e = e->itsNext)
    if (e != pp_Except && static_cast<const TIPSocket*>(e)->itsLocalPort == vp_Port) return true;
  return false;
}

// Puts an unbound socket on the first registered interface where its local port, if it has one, is
// free. The destination is only checked for validity and does not influence the choice.
u16 enip_sockh_autobind_IF(TIPSocket* pp_Socket, IPAddress vp_Destination) {
  if (pp_Socket->itsIF) return ENIP_OK;
  if (vp_Destination == 0 || vp_Destination == ENIP_NO_ADDRESS) return ENIP_ERR_INVALID;
  for (TIPInterface& i : gIP.itsInterfaces) {
    if (!Registered(i)) continue;
    if (pp_Socket->itsLocalPort != 0 && enip_sockh_is_port_used(&i, pp_Socket, pp_Socket->itsLocalPort)) continue;
    pp_Socket->itsIPFlags |= ENIP_IPF_AUTO_IF;
    AddToIF(pp_Socket, &i);
    return ENIP_OK;
  }
  return ENIP_ERR_NO_INTERFACE;
}

// Tries successive ports from where the interface's last search stopped, so sockets made one after
// the other get different ports. A socket that has a port keeps it.
u16 enip_sockh_autobind_port(TIPSocket* pp_Socket) {
  TIPInterface* itf = pp_Socket->itsIF;
  if (!itf) return ENIP_ERR_NO_INTERFACE;
  if (pp_Socket->itsLocalPort != 0) return ENIP_OK;
  u16 r = ENIP_ERR_NO_INTERFACE;
  os_get_mutex(itf->itsMutex);
  // The search ends after 4095 candidates; if all are taken, the result is still
  // ENIP_ERR_NO_INTERFACE.
  for (u16 n = 0; n < 4095; ++n) {
    u16 port = static_cast<u16>(itf->itsAutoBindPort + 1);
    if (port > ENIP_AUTOPORT_LAST) port = ENIP_AUTOPORT_FIRST;
    itf->itsAutoBindPort = port;
    if (!enip_sockh_is_port_used(itf, pp_Socket, port)) {
      pp_Socket->itsLocalPort = port;
      r = ENIP_OK;
      break;
    }
  }
  os_release_mutex(itf->itsMutex);
  return r;
}

// ---- Operations ----------------------------------------------------------------------------------
u16 enip_socket_create(u8 vp_Type, u8 vp_Proto, IPSocket* pp_Handle, const u16* pp_AppInstance) {
  // Protocol 0 selects the usual one for the type: UDP for datagrams, TCP for streams. Another
  // protocol must match the type.
  if (!pp_Handle) return ENIP_ERR_INVALID;
  if (vp_Type == ENIP_SOCK_DGRAM) {
    if (vp_Proto != 0 && vp_Proto != ENIP_PROTO_UDP) return ENIP_ERR_PROTOCOL;
    vp_Proto = ENIP_PROTO_UDP;
  } else if (vp_Type == ENIP_SOCK_STREAM) {
    if (vp_Proto != 0 && vp_Proto != ENIP_PROTO_TCP) return ENIP_ERR_PROTOCOL;
    vp_Proto = ENIP_PROTO_TCP;
  } else {
    return ENIP_ERR_SOCKET_TYPE;
  }
  // Every cause of failure inside, a stack that is not up included, is reported as
  // ENIP_ERR_RESOURCES.
  return enip_sockh_create_internal(vp_Type, vp_Proto, pp_Handle, pp_AppInstance) ? ENIP_OK : ENIP_ERR_RESOURCES;
}

// No Locked here: the destroy takes the socket's mutex itself and frees the socket, so a guard
// would block it and later touch freed memory.
u16 enip_socket_destroy(IPSocket vp_Handle) { return enip_sockh_destroy_internal(vp_Handle, true); }

// Address 0 leaves the interface open and port 0 leaves the port open. All checks come before the
// first change, so a refused bind leaves the socket as it was.
u16 enip_socket_bind(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  TIPSocket* s = l.s;
  if (s->itsProto != ENIP_PROTO_UDP && s->itsProto != ENIP_PROTO_TCP) return ENIP_ERR_PROTOCOL;
  // What is already bound can be repeated but not changed: a socket on port 5000 accepts 5000 or
  // 0, not 5001.
  if (s->itsIF && vp_Address != 0 && vp_Address != s->itsIF->itsDriverInfo.itsLocalIP) return ENIP_ERR_NO_INTERFACE;
  if (s->itsLocalPort != 0 && vp_Port != 0 && vp_Port != s->itsLocalPort) return ENIP_ERR_NO_INTERFACE;
  if (vp_Address == ENIP_NO_ADDRESS) return ENIP_ERR_INVALID;
  TIPInterface* bound_now = nullptr;
  if (!s->itsIF && vp_Address != 0 && (vp_Address >> 24) != 127) {
    bound_now = enip_iph_find_IF(vp_Address);
    if (!bound_now) return ENIP_ERR_NO_LOCAL;
    // A port chosen while the socket had no interface could not be checked then, so it is compared
    // with the new interface's sockets now.
    if (s->itsLocalPort != 0 && enip_sockh_is_port_used(bound_now, s, s->itsLocalPort)) return ENIP_ERR_IN_USE;
  }
  TIPInterface* itf = bound_now ? bound_now : s->itsIF;
  if (vp_Port != 0 && itf && enip_sockh_is_port_used(itf, s, vp_Port)) return ENIP_ERR_IN_USE;
  if (vp_Port != 0) s->itsLocalPort = vp_Port;
  if (bound_now) AddToIF(s, bound_now);
  return ENIP_OK;
}

// Options 0 and 1 take exactly one octet, options 2 to 6 exactly four.
u16 enip_socket_set_option(IPSocket vp_Handle, u8 vp_Option, const void* pp_Value, u32 vp_Length) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (!pp_Value) return ENIP_ERR_INVALID;
  const u8* v = static_cast<const u8*>(pp_Value);
  if (vp_Option <= 1) {
    if (vp_Length != 1) return ENIP_ERR_INVALID;
    if (vp_Option == 0) {
      // A time to live of 0 is refused, as such a datagram may not be forwarded.
      if (v[0] == 0) return ENIP_ERR_INVALID;
      l.s->itsTTL = v[0];
    } else {
      l.s->itsTOS = v[0];
    }
    return ENIP_OK;
  }
  if (vp_Option > 6) return ENIP_ERR_OPTION;
  if (vp_Length != 4) return ENIP_ERR_INVALID;
  // The value is copied since the caller's buffer need not be aligned; any nonzero value means on.
  u32 b;
  std::memcpy(&b, v, 4);
  // Sets or clears one bit, reversed when invert is true: option 2 with value 1 clears 0x02, and
  // with value 0 sets it.
  auto flag = [b](u8& f, u8 bit, bool invert) {
    if ((b != 0) != invert)
      f = static_cast<u8>(f | bit);
    else
      f = static_cast<u8>(f & ~bit);
  };
  switch (vp_Option) {
    case 2:
      flag(l.s->itsTCPFlags, 0x02, true);
      break;
    case 3:
      flag(l.s->itsIPFlags, ENIP_IPF_DONT_FRAGMENT, false);
      break;
    case 4:
      flag(l.s->itsTCPFlags, 0x20, false);
      break;
    case 5:
      flag(l.s->itsWirelessFlags, 0x01, false);
      break;
    default:
      flag(l.s->itsWirelessFlags, 0x02, false);
      break;
  }
  return ENIP_OK;
}

// Reads options 0 to 4 only; the buffer may be larger than the value, and pp_OutLength, which may
// be null, tells the size written.
u16 enip_socket_get_option(IPSocket vp_Handle, u8 vp_Option, void* pp_Buffer, u32 vp_Length, u32* pp_OutLength) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (!pp_Buffer) return ENIP_ERR_INVALID;
  auto* out = static_cast<u8*>(pp_Buffer);
  if (vp_Option <= 1) {
    if (vp_Length < 1) return ENIP_ERR_INVALID;
    out[0] = vp_Option == 0 ? l.s->itsTTL : l.s->itsTOS;
    if (pp_OutLength) *pp_OutLength = 1;
    return ENIP_OK;
  }
  if (vp_Option > 4) return ENIP_ERR_OPTION;
  if (vp_Length < 4) return ENIP_ERR_INVALID;
  u32 b = 0;
  // Undoes the inversion of the setter, so the caller reads the value it wrote as 0 or 1.
  if (vp_Option == 2) b = (l.s->itsTCPFlags & 0x02) ? 0 : 1;
  if (vp_Option == 3) b = (l.s->itsIPFlags & ENIP_IPF_DONT_FRAGMENT) ? 1 : 0;
  if (vp_Option == 4) b = (l.s->itsTCPFlags & 0x20) ? 1 : 0;
  std::memcpy(out, &b, 4);
  if (pp_OutLength) *pp_OutLength = 4;
  return ENIP_OK;
}

u16 enip_socket_sendto(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port, const u8* pp_Data, u32 vp_Length) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  TIPSocket* s = l.s;
  if (const u16 r = UdpOnly(s); r != ENIP_OK) return r;
  if (!pp_Data && vp_Length != 0) return ENIP_ERR_INVALID;
  // A zero address or port stands for the peer set by enip_socket_connect, each on its own.
  const IPAddress dst = vp_Address != 0 ? vp_Address : s->itsRemoteIP;
  const IPPort port = vp_Port != 0 ? vp_Port : s->itsRemotePort;
  // An interface or port gained on the way stays with the socket, even if the send then fails.
  if (const u16 r = enip_sockh_autobind_IF(s, dst); r != ENIP_OK) return r;
  TPacket* p = nullptr;
  if (const u16 r = enip_sockh_packet_allocate(s, vp_Length + kUdpHeaderLen, ENIP_PKT_TX, &p); r != ENIP_OK) return r;
  // From the allocation on, each early return has to release the packet.
  if (port == 0) {
    enip_packet_release(p);
    return ENIP_ERR_INVALID;
  }
  if (const u16 r = enip_sockh_prepare_send(s, p, dst); r != ENIP_OK) {
    enip_packet_release(p);
    return r;
  }
  u8* u = p->itsMarker;
  enip_ipc_put_u16(u, s->itsLocalPort);
  enip_ipc_put_u16(u + 2, port);
  // The UDP length covers header and data: 100 octets of data give 108 here and 128 in the IP
  // header.
  enip_ipc_put_u16(u + 4, static_cast<u16>(vp_Length + kUdpHeaderLen));
  // The checksum covers its own field, which must therefore be zero, and the data, which must be
  // in place before it is computed.
  enip_ipc_put_u16(u + 6, 0);
  if (vp_Length) std::memcpy(u + kUdpHeaderLen, pp_Data, vp_Length);
  enip_ipc_put_u16(u + 6, enip_udph_compute_checksum(s->itsIF->itsDriverInfo.itsLocalIP, dst, u,
                                                     static_cast<u16>(vp_Length + kUdpHeaderLen)));
  // A new send clears an earlier unreachable report, which would otherwise keep refusing reads.
  s->itsLastICMPUnreachableError = ENIP_NO_ICMP_ERROR;
  enip_iph_write(s->itsIF, p, static_cast<u16>(p->itsDataLen));
  enip_sockh_notification(s, ENIP_SN_SENT);
  return ENIP_OK;
}

u16 enip_udph_compute_checksum(IPAddress vp_Src, IPAddress vp_Dst, const u8* pp_Udp, u16 vp_Length) {
  // The pseudo-header of UDP: both addresses, a zero octet, the protocol and the UDP length. It is
  // summed but not sent.
  u8 pseudo[12];
  enip_ipc_put_u32(pseudo, vp_Src);
  enip_ipc_put_u32(pseudo + 4, vp_Dst);
  pseudo[8] = 0;
  pseudo[9] = ENIP_PROTO_UDP;
  enip_ipc_put_u16(pseudo + 10, vp_Length);
  // The first result seeds the second call, so both parts are summed as one run.
  const u16 part = enip_ipc_compute_checksum(0xFFFF, pseudo, sizeof pseudo);
  const u16 sum = enip_ipc_compute_checksum(part, pp_Udp, vp_Length);
  // A checksum of 0 on the wire means that none was computed, so a computed 0 goes out as 0xFFFF,
  // its equal in ones' complement.
  return sum == 0 ? 0xFFFF : sum;
}

namespace {
// The oldest datagram's packet stays queued; 0x2057 while an ICMP report is pending.
u16 PeekOldest(const TIPSocket* s, TPacket** pp_Packet) {
  // A pending report comes before queued data, and reading does not clear it; a send or
  // enip_socket_clear_error does.
  if (s->itsLastICMPUnreachableError != ENIP_NO_ICMP_ERROR) return ENIP_ERR_REFUSED;
  if (!s->itsInQueue.itsHead) return ENIP_ERR_NO_DATA;
  *pp_Packet = static_cast<TPacket*>(s->itsInQueue.itsHead);
  return ENIP_OK;
}
}  // namespace

namespace {
// The oldest datagram of a UDP socket, its source told: copied into the buffer (and released), or
// handed over as its packet; without either it stays queued (0x2059).
u16 Receive(IPSocket vp_Handle, IPAddress* pp_Address, IPPort* pp_Port, u8* pp_Buffer, u32 vp_Length,
            u32* pp_DatagramLength, TPacket** pp_Packet) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  TIPSocket* s = l.s;
  if (const u16 r = UdpOnly(s); r != ENIP_OK) return r;
  TPacket* p = nullptr;
  if (const u16 r = PeekOldest(s, &p); r != ENIP_OK) return r;
  SourceOf(p, pp_Address, pp_Port);
  // The length is told before the buffer is looked at, so a caller can ask without a buffer, learn
  // the size and call again for the same datagram.
  if (pp_DatagramLength) *pp_DatagramLength = p->itsDataLen;
  if (!pp_Buffer && !pp_Packet) return ENIP_ERR_TOO_LONG;
  TakeOldest(s);
  if (pp_Packet) {
    *pp_Packet = p;
  } else {
    // A short buffer truncates: 100 octets of room for a datagram of 300 receive the first 100,
    // the length says 300 and the rest is lost with the packet.
    std::memcpy(pp_Buffer, p->itsData, vp_Length < p->itsDataLen ? vp_Length : p->itsDataLen);
    enip_packet_release(p);
  }
  // The input notifies only when the queue was empty, so each read that leaves data behind must
  // announce the next datagram.
  if (s->itsInQueue.itsHead) enip_sockh_notification(s, ENIP_SN_DATA);
  return ENIP_OK;
}
}  // namespace

u16 enip_socket_recvfrom(IPSocket vp_Handle, IPAddress* pp_Address, IPPort* pp_Port, u8* pp_Buffer, u32 vp_Length,
                         u32* pp_DatagramLength) {
  if (!pp_DatagramLength) return ENIP_ERR_INVALID;
  return Receive(vp_Handle, pp_Address, pp_Port, pp_Buffer, vp_Length, pp_DatagramLength, nullptr);
}

u16 enip_socket_recv_packet(IPSocket vp_Handle, IPAddress* pp_Address, IPPort* pp_Port, TPacket** pp_Packet) {
  if (!pp_Packet) return ENIP_ERR_INVALID;
  // The caller becomes owner of the packet and has to release it; its data starts at the UDP
  // payload.
  return Receive(vp_Handle, pp_Address, pp_Port, nullptr, 0, nullptr, pp_Packet);
}

u16 enip_socket_connect(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  TIPSocket* s = l.s;
  if (s->itsType != ENIP_SOCK_DGRAM) return ENIP_ERR_PROTOCOL;
  // Changing an already set peer drops what was queued under the old one. A first connect, from 0
  // and 0, keeps the queue.
  if ((s->itsRemoteIP != 0 && s->itsRemoteIP != vp_Address) || (s->itsRemotePort != 0 && s->itsRemotePort != vp_Port))
    FreeInQueue(s);
  // No datagram is sent: the peer serves as the default destination and as the filter of the
  // input.
  s->itsRemoteIP = vp_Address;
  s->itsRemotePort = vp_Port;
  return ENIP_OK;
}

namespace {
// Unlike UdpOnly, a wrong type and a wrong protocol give the same error.
u16 TcpOnly(const TIPSocket* s) {
  return s->itsType == ENIP_SOCK_STREAM && s->itsProto == ENIP_PROTO_TCP ? ENIP_OK : ENIP_ERR_PROTOCOL;
}
}  // namespace

u16 enip_socket_stream_connect(IPSocket vp_Handle, IPAddress vp_Address, IPPort vp_Port, u32 vp_TimeoutMs) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  return enip_tcph_sock_connect(l.s, vp_Address, vp_Port, vp_TimeoutMs);
}

u16 enip_socket_send(IPSocket vp_Handle, const u8* pp_Buffer, u32 vp_Length, u32* pp_Sent) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  if (!pp_Buffer || !pp_Sent) return ENIP_ERR_INVALID;
  *pp_Sent = 0;
  // An empty send succeeds without reaching TCP, with 0 octets reported and no notification.
  if (vp_Length == 0) return ENIP_OK;
  const u16 r = enip_tcph_sock_send(l.s, pp_Buffer, vp_Length, pp_Sent);
  if (r == ENIP_OK) enip_sockh_notification(l.s, ENIP_SN_SENT);
  return r;
}

u16 enip_socket_recv(IPSocket vp_Handle, u8* pp_Buffer, u32 vp_Length, u32* pp_Received) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  if (!pp_Buffer || !pp_Received) return ENIP_ERR_INVALID;
  *pp_Received = 0;
  if (vp_Length == 0) return ENIP_OK;
  return enip_tcph_sock_recv(l.s, pp_Buffer, vp_Length, pp_Received);
}

u16 enip_socket_shutdown(IPSocket vp_Handle, u8 vp_How, u32 vp_TimeoutMs) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  // Bit 0 ends reading and bit 1 writing, so 3 does both, reading first; if that fails, the write
  // side is left alone. With neither bit nothing happens.
  if (vp_How & 0x01)
    if (const u16 r = enip_tcph_shutdown_read(l.s); r != ENIP_OK) return r;
  if (vp_How & 0x02) return enip_tcph_shutdown_write(l.s, vp_TimeoutMs);
  return ENIP_OK;
}

u16 enip_socket_abort(IPSocket vp_Handle) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  return enip_tcph_sock_abort_internal(l.s, false);
}

u16 enip_socket_get_state(IPSocket vp_Handle, u8* pp_Local, u8* pp_Remote) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (const u16 r = TcpOnly(l.s); r != ENIP_OK) return r;
  if (!pp_Local || !pp_Remote) return ENIP_ERR_INVALID;
  enip_tcph_sock_get_state_internal(l.s, pp_Local, pp_Remote);
  return ENIP_OK;
}

u16 enip_socket_is_data_available(IPSocket vp_Handle, bool* pp_Flag) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  // Tells only whether a datagram is queued; a read can still be refused while an ICMP report is
  // pending.
  if (l.s->itsType != ENIP_SOCK_DGRAM) return ENIP_ERR_SOCKET_TYPE;
  if (!pp_Flag) return ENIP_ERR_INVALID;
  *pp_Flag = l.s->itsInQueue.itsHead != nullptr;
  return ENIP_OK;
}

u16 enip_socket_mark_resolver(IPSocket vp_Handle) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  // From now on the socket's events go to the DNR process instead of an application.
  l.s->itsfResolver = true;
  return ENIP_OK;
}

u16 enip_socket_info(IPSocket vp_Handle, t_enip_SocketInfo* pp_Info) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  if (!pp_Info) return ENIP_ERR_INVALID;
  const TIPSocket* s = l.s;
  pp_Info->v_Type = s->itsType;
  pp_Info->v_Proto = s->itsProto;
  pp_Info->v_State = s->itsState;
  // Without an interface, the local address and the MTU are given as 0.
  pp_Info->v_LocalIP = s->itsIF ? s->itsIF->itsDriverInfo.itsLocalIP : 0;
  pp_Info->v_RemoteIP = s->itsRemoteIP;
  pp_Info->v_LocalPort = s->itsLocalPort;
  pp_Info->v_RemotePort = s->itsRemotePort;
  // 0 can mean an empty queue or a first datagram without data.
  pp_Info->v_FirstQueued = s->itsInQueue.itsHead ? static_cast<const TPacket*>(s->itsInQueue.itsHead)->itsDataLen : 0;
  pp_Info->v_MTU = s->itsIF ? s->itsIF->itsDriverInfo.itsMTU : 0;
  pp_Info->v_PendingError = s->itsLastICMPUnreachableError;
  pp_Info->v_AppInstance = s->itsAppInstance;
  return ENIP_OK;
}

u16 enip_socket_clear_error(IPSocket vp_Handle) {
  Locked l(vp_Handle);
  if (l.r != ENIP_OK) return l.r;
  l.s->itsLastICMPUnreachableError = ENIP_NO_ICMP_ERROR;
  return ENIP_OK;
}

// ---- UDP input -----------------------------------------------------------------------------------
void enip_udph_frame_read(TIPInterface* pp_IF, TPacket* pp_Packet) {
  u8* ip = pp_Packet->itsData;
  u8* u = pp_Packet->itsMarker;
  // The marker is at the UDP header, so this is what the IP packet holds from there on.
  const u32 ip_data = pp_Packet->itsDataLen - static_cast<u32>(u - ip);
  // The length field is read only when a whole UDP header is present.
  const u16 ulen = ip_data >= kUdpHeaderLen ? c_read_u16(u + 4) : 0;
  // The UDP length may be less than the IP data, but not more. With 36 octets present and a length
  // of 30, the payload is 22 and the last 6 are ignored.
  if (ip_data < kUdpHeaderLen || ulen < kUdpHeaderLen || ulen > ip_data) {
    enip_log_warn(kUdpModuleNumber, kWarnBadDatagram);
    return enip_packet_release(pp_Packet);
  }
  // 0 means the sender computed no checksum, and the datagram is accepted unchecked.
  if (c_read_u16(u + 6) != 0) {
    u8 pseudo[12];
    // Source and destination address are adjacent in the IP header, so one copy of 8 octets takes
    // both.
    std::memcpy(pseudo, ip + 12, 8);
    pseudo[8] = 0;
    pseudo[9] = ENIP_PROTO_UDP;
    enip_ipc_put_u16(pseudo + 10, ulen);
    // Summed together with its own checksum field, an intact datagram gives 0.
    if (enip_ipc_compute_checksum(enip_ipc_compute_checksum(0xFFFF, pseudo, sizeof pseudo), u, ulen) != 0) {
      enip_log_warn(kUdpModuleNumber, kWarnBadDatagram);
      return enip_packet_release(pp_Packet);
    }
  }
  const IPAddress src = c_read_u32(ip + 12);
  const IPPort sport = c_read_u16(u), dport = c_read_u16(u + 2);
  bool taken = false;
  // Table mutex first and each socket's after it, the same order as in enip_sockh_from_handle, so
  // the two cannot deadlock.
  os_get_mutex(gIP.itsSMutex);
  for (TDLListElem* e = pp_IF->itsSockets.itsHead; e && !taken; e = e->itsNext) {
    auto* s = static_cast<TIPSocket*>(e);
    os_get_mutex(s->itsMutex);
    // A peer address or port of 0 accepts any sender; a connected socket takes only its peer's
    // datagrams. The first match on the list gets the packet.
    if (s->itsProto == ENIP_PROTO_UDP && s->itsLocalPort == dport && (s->itsRemoteIP == 0 || s->itsRemoteIP == src) &&
        (s->itsRemotePort == 0 || s->itsRemotePort == sport)) {
      taken = true;
      const u32 len = static_cast<u32>(ulen - kUdpHeaderLen);
      // With a full queue the new datagram is dropped and the older ones stay. It still counts as
      // taken, so no other socket is offered it and it is not released twice.
      if (s->itsInCount >= ENIP_INQUEUE_MAX_DATAGRAMS || s->itsInOctets + len > ENIP_INQUEUE_MAX_OCTETS) {
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_INQUEUE_FULL);
        enip_packet_release(pp_Packet);
      } else {
        // The marker moves to the IP header so that SourceOf can find the sender later, while data
        // and length narrow to the payload.
        pp_Packet->itsMarker = ip;
        pp_Packet->itsData = u + kUdpHeaderLen;
        pp_Packet->itsDataLen = len;
        // Noted before the insertion: only the step from empty to not empty is announced here, the
        // rest by the reads.
        const bool was_empty = s->itsInQueue.itsHead == nullptr;
        DLL_InsTail(&s->itsInQueue, pp_Packet);
        ++s->itsInCount;
        s->itsInOctets += len;
        if (was_empty) enip_sockh_notification(s, ENIP_SN_DATA);
      }
    }
    os_release_mutex(s->itsMutex);
  }
  os_release_mutex(gIP.itsSMutex);
  if (!taken) enip_packet_release(pp_Packet);
}

// Only ICMP type 3, destination unreachable, reaches the application. The pending error itself is
// not set here.
void enip_udph_report_icmp_error(TIPSocket* pp_Socket, u8 vp_Type, u8) {
  if (vp_Type == 3) enip_sockh_notification(pp_Socket, ENIP_SN_ICMP);
}
