// The BSD-style interface over the socket layer: argument checks, the translation of the
// stack's results into BSD error numbers and the last error of every application instance.
#include <cstring>

#include "basictypes.h"
#include "bsd.h"
#include "din3def.h"
#include "enip.h"
#include "ipstack.h"

namespace {
constexpr u16 kNoInstance = BSD_NO_INSTANCE;

bool InUse(PPPInstance i) { return i < ENIP_NB_APPLICATIONS && gStackTaskId[i].ipa_pid != ENIP_NO_PID; }

s32 Fail(PPPInstance i, s32 error) {
  _bsd_setlasterror(i, error);
  return -1;
}

// The socket's record as the interface reads it; the instance is BSD_NO_INSTANCE when the handle
// is not a socket.
struct Sock {
  t_enip_SocketInfo info{};
  u16 r;
  PPPInstance inst = kNoInstance;
  explicit Sock(BSD_SOCKET s) : r(enip_socket_info(s, &info)) {
    if (r == ENIP_OK) inst = info.v_AppInstance;
  }
  s32 Error(u16 stack) const { return _bsdx_pmerror_to_errno(inst, stack); }
};

void ToSockaddr(bsd_sockaddr* pp_Addr, IPAddress vp_Address, IPPort vp_Port) {
  bsd_sockaddr_in in{};
  in.sin_family = BSD_AF_INET;
  in.sin_port = bsd_htons(vp_Port);
  in.sin_addr = bsd_htonl(vp_Address);
  std::memcpy(pp_Addr, &in, sizeof in);
}
bsd_sockaddr_in FromSockaddr(const bsd_sockaddr* pp_Addr) {
  bsd_sockaddr_in in;
  std::memcpy(&in, pp_Addr, sizeof in);
  return in;
}

// Packets handed out by _bsd_recvudpbuffer, until their buffer comes back.
TPacket* a_Lent[ENIP_NB_SOCKETS * ENIP_INQUEUE_MAX_DATAGRAMS];
}  // namespace

s32 _bsdx_pmerror_to_errno(PPPInstance instance, u16 stackError) {
  if (instance == kNoInstance) return -1;
  if (stackError == ENIP_OK) return 0;
  struct Row {
    u16 stack;
    s32 bsd;
  };
  static constexpr Row kTable[] = {
      {14, 283},     {15, 284},     {24, 280},     {25, 281},     {26, 282},     {0x2002, 221}, {0x2003, 219},
      {0x2005, 216}, {0x2040, 213}, {0x2041, 213}, {0x2042, 210}, {0x2050, 220}, {0x2051, 203}, {0x2052, 201},
      {0x2053, 212}, {0x2054, 211}, {0x2055, 214}, {0x2056, 215}, {0x2057, 217}, {0x2058, 218}, {0x2059, 204},
      {0x205A, 205}, {0x205B, 209}, {0x205C, 206}, {0x205D, 210}, {0x205E, 210}, {0x205F, 213}, {0x2060, 223},
      {0x2061, 222}, {0x2062, 202}, {0x2063, 224}, {0x2064, 225}, {0x2065, 208}, {0x2066, 226}, {0x2067, 227}};
  s32 e = BSD_EOTHER;
  for (const Row& row : kTable)
    if (row.stack == stackError) e = row.bsd;
  return Fail(instance, e);
}

s32 _bsd_getlasterror(PPPInstance instance) {
  if (instance >= ENIP_NB_APPLICATIONS) return BSD_EINVAL;
  os_get_mutex(gStackMutex);
  const s32 e = gStackTaskId[instance].ipa_bsd_errno;
  os_release_mutex(gStackMutex);
  return e;
}

void _bsd_setlasterror(PPPInstance instance, s32 error) {
  if (instance >= ENIP_NB_APPLICATIONS) return;
  os_get_mutex(gStackMutex);
  if (gStackTaskId[instance].ipa_pid != ENIP_NO_PID) gStackTaskId[instance].ipa_bsd_errno = error;
  os_release_mutex(gStackMutex);
}

u16 _bsd_get_failure_cause(PPPInstance instance) {
  return instance < ENIP_NB_APPLICATIONS ? gStackTaskId[instance].ipa_fcause : 0;
}

namespace {
TIPInterface* InterfaceOf(PPPInstance instance) {
  if (!InUse(instance)) return nullptr;
  const t_IPApplTaskDB& e = gStackTaskId[instance];
  if (e.ipa_drv_id >= ENIP_NB_DRIVERS) return nullptr;
  const TIPDriverInfo& d = gIPDriverInfo[e.ipa_drv_id];
  if (d.itsIFIndex >= ENIP_NB_INTERFACES) return nullptr;
  TIPInterface* itf = &gIP.itsInterfaces[d.itsIFIndex];
  return itf->itsDriverInfo.itsRegistrationID == d.itsRegistrationID && d.itsRegistrationID ? itf : nullptr;
}
}  // namespace

s32 _bsd_getlocaladdr(PPPInstance instance, IPAddress* address) {
  if (!address || instance == kNoInstance) return Fail(instance, BSD_EINVAL);
  const TIPInterface* itf = InterfaceOf(instance);
  if (!itf) return Fail(instance, BSD_ENETDOWN);
  *address = itf->itsDriverInfo.itsLocalIP;
  return 0;
}

IPAddress _bsd_GetIpAddress(PPPInstance instance) {
  IPAddress a = ENIP_NO_ADDRESS;
  return _bsd_getlocaladdr(instance, &a) == 0 ? a : ENIP_NO_ADDRESS;
}

s32 _bsd_getremoteaddr(PPPInstance instance, IPAddress* address) {
  if (!address || !InUse(instance)) return Fail(instance, BSD_EINVAL);
  const u16 drv = gStackTaskId[instance].ipa_drv_id;
  if (drv >= ENIP_NB_DRIVERS || gPPPRemoteIP[drv] == 0) return Fail(instance, BSD_EINVAL);
  *address = gPPPRemoteIP[drv];
  return 0;
}

t_ProcessIdentity _bsd_GetProcessId(PPPInstance instance) {
  if (!InUse(instance)) return 0;
  return Rtk_Identity(gStackTaskId[instance].ipa_app_iid, gStackTaskId[instance].ipa_pid);
}

IPAddress _bsd_GetDnsAddress(PPPInstance instance) {
  TIPInterface* itf = InterfaceOf(instance);
  if (!itf) return 0;
  os_get_mutex(itf->itsMutex);
  TIPDriverInfo& d = itf->itsDriverInfo;
  const IPAddress a = d.itsDNS1;
  if (d.itsDNS2 != 0 && d.itsDNS2 != ENIP_NO_ADDRESS) {
    d.itsDNS1 = d.itsDNS2;
    d.itsDNS2 = a;
  }
  os_release_mutex(itf->itsMutex);
  return a == ENIP_NO_ADDRESS ? 0 : a;
}

void _bsd_SetDnsAddress(PPPInstance instance, IPAddress primary, IPAddress secondary) {
  TIPInterface* itf = InterfaceOf(instance);
  if (!itf) return;
  os_get_mutex(itf->itsMutex);
  TIPDriverInfo& d = itf->itsDriverInfo;
  if (d.itsDNS1 == 0 && d.itsDNS2 == 0) {
    d.itsDNS1 = primary;
    d.itsDNS2 = secondary;
  }
  os_release_mutex(itf->itsMutex);
}

void _bsd_SwapDnsAddress(PPPInstance instance) {
  TIPInterface* itf = InterfaceOf(instance);
  if (!itf) return;
  os_get_mutex(itf->itsMutex);
  TIPDriverInfo& d = itf->itsDriverInfo;
  const IPAddress a = d.itsDNS1;
  d.itsDNS1 = d.itsDNS2;
  d.itsDNS2 = a;
  os_release_mutex(itf->itsMutex);
}

s32 _bsd_set_resolver_socket(BSD_SOCKET s) {
  Sock k(s);
  return k.Error(enip_socket_mark_resolver(s));
}

BSD_SOCKET bsd_socket(s32 af, s32 type, s32 protocol, PPPInstance instance) {
  if (instance >= ENIP_NB_APPLICATIONS) return BSD_INVALID_SOCKET;
  if (!InUse(instance)) return Fail(instance, BSD_ENETDOWN), BSD_INVALID_SOCKET;
  if (af != BSD_AF_INET) return Fail(instance, BSD_EAFNOSUPPORT), BSD_INVALID_SOCKET;
  u8 t = 0, p = 0;
  if (type == BSD_SOCK_STREAM && (protocol == 0 || protocol == ENIP_PROTO_TCP)) {
    t = ENIP_SOCK_STREAM;
    p = ENIP_PROTO_TCP;
  } else if (type == BSD_SOCK_DGRAM && (protocol == 0 || protocol == ENIP_PROTO_UDP)) {
    t = ENIP_SOCK_DGRAM;
    p = ENIP_PROTO_UDP;
  } else {
    return Fail(instance, BSD_EPROTONOSUPPORT), BSD_INVALID_SOCKET;
  }
  IPSocket h = BSD_INVALID_SOCKET;
  const u16 r = enip_socket_create(t, p, &h, &instance);
  if (r != ENIP_OK) return _bsdx_pmerror_to_errno(instance, r), BSD_INVALID_SOCKET;
  return h;
}

s32 bsd_accept(BSD_SOCKET s, bsd_sockaddr*, s32*) { return Fail(Sock(s).inst, BSD_ENOTIMPL); }
s32 bsd_listen(BSD_SOCKET s, s32) { return Fail(Sock(s).inst, BSD_ENOTIMPL); }

s32 bsd_ioctl(BSD_SOCKET s, u32 cmd, u32* argp) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (cmd == BSD_FIONBIO || cmd == BSD_SIOCATMARK) return Fail(k.inst, BSD_EOPNOTSUPP);
  if (cmd == BSD_FIONREAD) {
    if (!argp) return Fail(k.inst, BSD_EINVAL);
    *argp = k.info.v_FirstQueued;
  }
  return 0;
}

s32 bsd_fcntl(BSD_SOCKET s, u32 cmd, u32 arg) {
  if (cmd == BSD_FIONBIO) return bsd_ioctl(s, cmd, &arg);
  return 0;
}

namespace {
s32 Name(BSD_SOCKET s, bsd_sockaddr* name, s32* namelen, bool local) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!name || !namelen || *namelen < 16) return Fail(k.inst, BSD_EINVAL);
  if (local)
    ToSockaddr(name, k.info.v_LocalIP, k.info.v_LocalPort);
  else
    ToSockaddr(name, k.info.v_RemoteIP, k.info.v_RemotePort);
  *namelen = 16;
  return 0;
}
}  // namespace

s32 bsd_getsockname(BSD_SOCKET s, bsd_sockaddr* name, s32* namelen) { return Name(s, name, namelen, true); }
s32 bsd_getpeername(BSD_SOCKET s, bsd_sockaddr* name, s32* namelen) { return Name(s, name, namelen, false); }

s32 bsd_getsockopt(BSD_SOCKET s, s32 level, s32 name, void* val, s32* len) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!val || !len) return Fail(k.inst, BSD_EINVAL);
  if (level == BSD_SOL_SOCKET) {
    u32 v = 0;
    switch (name) {
      case BSD_SO_ERROR:
        if (*len < 4) return Fail(k.inst, BSD_EINVAL);
        // The pending report as a BSD error; the instance's last error stays as it was.
        v = k.info.v_PendingError == ENIP_NO_ICMP_ERROR ? 0u : static_cast<u32>(BSD_EREFUSED);
        enip_socket_clear_error(s);
        break;
      case BSD_SO_ACCEPTCONN:
        v = k.info.v_State == 3 ? 1 : 0;
        break;
      case BSD_SO_SNDBUF:
      case BSD_SO_RCVBUF:
        v = ENIP_INQUEUE_MAX_OCTETS;
        break;
      case BSD_SO_TYPE:
        v = k.info.v_Proto == ENIP_PROTO_TCP ? 1 : 2;
        break;
      case BSD_SO_MTU:
        v = k.info.v_MTU >= 28 ? k.info.v_MTU - 28 : 0;
        break;
      default:
        return Fail(k.inst, BSD_EINVAL);
    }
    if (*len < 4) return Fail(k.inst, BSD_EINVAL);
    std::memcpy(val, &v, 4);
    *len = 4;
    return 0;
  }
  u32 out = 0;
  if (level == BSD_IPPROTO_IP && (name == BSD_IP_TTL || name == BSD_IP_TOS)) {
    if (*len < 1) return Fail(k.inst, BSD_EINVAL);
    const u16 r = enip_socket_get_option(s, name == BSD_IP_TTL ? 0 : 1, val, static_cast<u32>(*len), &out);
    if (r == ENIP_OK) *len = static_cast<s32>(out);
    return k.Error(r);
  }
  if (level == BSD_IPPROTO_TCP && name == BSD_TCP_NODELAY) {
    const u16 r = enip_socket_get_option(s, 2, val, static_cast<u32>(*len), &out);
    if (r == ENIP_OK) *len = static_cast<s32>(out);
    return k.Error(r);
  }
  return Fail(k.inst, BSD_EINVAL);
}

s32 bsd_setsockopt(BSD_SOCKET s, s32 level, s32 name, const void* val, s32 len) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!val || len <= 0) return Fail(k.inst, BSD_EINVAL);
  if (level == BSD_IPPROTO_TCP) {
    const u8 opt = name == BSD_TCP_NODELAY ? 2 : name == BSD_TCP_WIRELESS1 ? 5 : name == BSD_TCP_WIRELESS2 ? 6 : 0;
    if (opt == 0 || len < 4) return Fail(k.inst, BSD_EINVAL);
    return k.Error(enip_socket_set_option(s, opt, val, 4));
  }
  if (level == BSD_IPPROTO_IP && (name == BSD_IP_TTL || name == BSD_IP_TOS))
    return k.Error(enip_socket_set_option(s, name == BSD_IP_TTL ? 0 : 1, val, 1));
  if (level == BSD_SOL_SOCKET) {
    // Linger and time-outs are checked; TCP closes and sends do not wait on them.
    if (name == BSD_SO_DONTLINGER) return len >= 2 ? 0 : Fail(k.inst, BSD_EINVAL);
    if (name == BSD_SO_LINGER) return len >= 4 ? 0 : Fail(k.inst, BSD_EINVAL);
    if (name == BSD_SO_SNDTIMEO || name == BSD_SO_RCVTIMEO) return len >= 8 ? 0 : Fail(k.inst, BSD_EINVAL);
  }
  return Fail(k.inst, BSD_EINVAL);
}

s32 bsd_bind(BSD_SOCKET s, const bsd_sockaddr* addr, s32 len) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!addr) return Fail(k.inst, BSD_EINVAL);
  const bsd_sockaddr_in in = FromSockaddr(addr);
  if (in.sin_family != BSD_AF_INET) return Fail(k.inst, BSD_EAFNOSUPPORT);
  if (len != 16) return Fail(k.inst, BSD_EINVAL);
  return k.Error(enip_socket_bind(s, bsd_ntohl(in.sin_addr), bsd_ntohs(in.sin_port)));
}

s32 bsd_connect(BSD_SOCKET s, const bsd_sockaddr* name, s32 len) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!name || len != 16) return Fail(k.inst, BSD_EINVAL);
  const bsd_sockaddr_in in = FromSockaddr(name);
  if (in.sin_family != BSD_AF_INET) return Fail(k.inst, BSD_EAFNOSUPPORT);
  const IPAddress a = bsd_ntohl(in.sin_addr);
  const IPPort p = bsd_ntohs(in.sin_port);
  if (k.info.v_Type == ENIP_SOCK_STREAM) {
    if (k.info.v_Proto != ENIP_PROTO_TCP) return Fail(k.inst, BSD_EPROTONOSUPPORT);
    return k.Error(enip_socket_stream_connect(s, a, p, 0));
  }
  return k.Error(enip_socket_connect(s, a, p));
}

namespace {
// Sends or receives on a TCP socket; the octets moved, or -1 with the error recorded.
s32 Stream(BSD_SOCKET s, void* buf, s32 len, s32 flags, bool afSend) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!buf || len < 0) return Fail(k.inst, BSD_EINVAL);
  if (len == 0) return 0;
  if (flags != 0) return Fail(k.inst, BSD_EOPNOTSUPP);
  if (k.info.v_Proto != ENIP_PROTO_TCP) return Fail(k.inst, BSD_EPROTONOSUPPORT);
  u32 n = 0;
  const u16 r = afSend ? enip_socket_send(s, static_cast<const u8*>(buf), static_cast<u32>(len), &n)
                       : enip_socket_recv(s, static_cast<u8*>(buf), static_cast<u32>(len), &n);
  return r == ENIP_OK ? static_cast<s32>(n) : k.Error(r);
}
}  // namespace

s32 bsd_send(BSD_SOCKET s, const void* buf, s32 len, s32 flags) {
  return Stream(s, const_cast<void*>(buf), len, flags, true);
}

s32 bsd_recv(BSD_SOCKET s, void* buf, s32 len, s32 flags) { return Stream(s, buf, len, flags, false); }

s32 bsd_sendto(BSD_SOCKET s, const void* buf, s32 len, s32 flags, const bsd_sockaddr* to, s32 tolen) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!buf || len < 0) return Fail(k.inst, BSD_EINVAL);
  if (flags != 0) return Fail(k.inst, BSD_EOPNOTSUPP);
  IPAddress a = 0;
  IPPort p = 0;
  if (to) {
    const bsd_sockaddr_in in = FromSockaddr(to);
    if (in.sin_family != BSD_AF_INET) return Fail(k.inst, BSD_EAFNOSUPPORT);
    if (tolen != 16) return Fail(k.inst, BSD_EADDRLEN);
    a = bsd_ntohl(in.sin_addr);
    p = bsd_ntohs(in.sin_port);
  }
  const u16 r = enip_socket_sendto(s, a, p, static_cast<const u8*>(buf), static_cast<u32>(len));
  return r == ENIP_OK ? len : k.Error(r);
}

namespace {
s32 CheckFrom(const Sock& k, bsd_sockaddr* from, s32* fromlen) {
  if (from && (!fromlen || *fromlen < 16)) return Fail(k.inst, BSD_EINVAL);
  if (from && FromSockaddr(from).sin_family != BSD_AF_INET) return Fail(k.inst, BSD_EAFNOSUPPORT);
  return 0;
}
}  // namespace

s32 bsd_recvfrom(BSD_SOCKET s, void* buf, s32 len, s32 flags, bsd_sockaddr* from, s32* fromlen) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!buf || len < 0) return Fail(k.inst, BSD_EINVAL);
  if (flags != 0) return Fail(k.inst, BSD_EOPNOTSUPP);
  if (CheckFrom(k, from, fromlen) != 0) return -1;
  IPAddress a = 0;
  IPPort p = 0;
  u32 full = 0;
  const u16 r = enip_socket_recvfrom(s, &a, &p, static_cast<u8*>(buf), static_cast<u32>(len), &full);
  if (r != ENIP_OK) return k.Error(r);
  if (from) {
    ToSockaddr(from, a, p);
    *fromlen = 16;
  }
  return static_cast<s32>(full < static_cast<u32>(len) ? full : static_cast<u32>(len));
}

s32 _bsd_recvudpbuffer(BSD_SOCKET s, u8** buffer, s32 flags, bsd_sockaddr* from, s32* fromlen) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (!buffer) return Fail(k.inst, BSD_EINVAL);
  if (flags != 0) return Fail(k.inst, BSD_EOPNOTSUPP);
  if (CheckFrom(k, from, fromlen) != 0) return -1;
  TPacket** slot = nullptr;
  for (TPacket*& l : a_Lent)
    if (!slot && !l) slot = &l;
  if (!slot) return Fail(k.inst, BSD_EWOULDBLOCK);
  IPAddress a = 0;
  IPPort p = 0;
  TPacket* pk = nullptr;
  const u16 r = enip_socket_recv_packet(s, &a, &p, &pk);
  if (r != ENIP_OK) return k.Error(r);
  *slot = pk;
  *buffer = pk->itsData;
  if (from) {
    ToSockaddr(from, a, p);
    *fromlen = 16;
  }
  return static_cast<s32>(pk->itsDataLen);
}

void _bsd_releasebuffer(u8* buffer) {
  for (TPacket*& l : a_Lent)
    if (l && l->itsData == buffer) {
      enip_packet_release(l);
      l = nullptr;
      return;
    }
}

// A TCP socket is destroyed in every state; an open connection is first shut down both ways
// (its FIN sent). Once destroyed the close has succeeded: a second one finds no socket.
s32 bsd_close(BSD_SOCKET s) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (k.info.v_Proto == ENIP_PROTO_TCP) {
    const bool open = k.info.v_State == TCP_ESTABLISHED;
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, k.info.v_State == TCP_CLOSED ? BSD_CODE_CLOSE_CLOSED
                                                 : open                       ? BSD_CODE_CLOSE_OPEN
                                                                              : BSD_CODE_CLOSE_OTHER);
    if (open) enip_socket_shutdown(s, 0x03, 0);
  }
  return k.Error(enip_socket_destroy(s));
}

s32 bsd_shutdown(BSD_SOCKET s, s32 how) {
  const Sock k(s);
  if (k.r != ENIP_OK) return k.Error(k.r);
  if (how < 0 || how > 2) return Fail(k.inst, BSD_EINVAL);
  if (k.info.v_Proto != ENIP_PROTO_TCP) return Fail(k.inst, BSD_EPROTONOSUPPORT);
  return k.Error(enip_socket_shutdown(s, static_cast<u8>(how + 1), 0));
}

char* bsd_inet_ntoa(bsd_in_addr in, char* buffer, s32 buflen) {
  if (buflen < 0) return nullptr;
  return enip_ipc_inet_ntoa(bsd_ntohl(in), buffer, static_cast<u32>(buflen)) == ENIP_OK ? buffer : nullptr;
}

bsd_in_addr bsd_inet_addr(const char* text) { return bsd_htonl(enip_ipc_inet_addr(text)); }

u32 bsd_htonl(u32 v) {
  u8 b[4];
  enip_ipc_put_u32(b, v);
  u32 r;
  std::memcpy(&r, b, 4);
  return r;
}
u32 bsd_ntohl(u32 v) {
  u8 b[4];
  std::memcpy(b, &v, 4);
  return c_read_u32(b);
}
u16 bsd_htons(u16 v) {
  u8 b[2];
  enip_ipc_put_u16(b, v);
  u16 r;
  std::memcpy(&r, b, 2);
  return r;
}
u16 bsd_ntohs(u16 v) {
  u8 b[2];
  std::memcpy(b, &v, 2);
  return c_read_u16(b);
}
