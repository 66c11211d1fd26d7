// The BSD-style socket interface of the IP stack: it runs in the caller's task, acts on the
// stack's sockets under their mutexes and keeps the last error of each application instance.
// Every operation gives 0 (or a count or a handle) on success and -1 on failure.
#pragma once

#include "basictypes.h"
#include "ipstack.h"
#include "rtkgener.h"

typedef u32 BSD_SOCKET;
typedef u16 PPPInstance;
inline constexpr BSD_SOCKET BSD_INVALID_SOCKET = 0xFFFFFFFF;
inline constexpr PPPInstance BSD_NO_INSTANCE = 0xFFFF;
inline constexpr u16 BSD_AF_INET = 1;
inline constexpr s32 BSD_SOCK_STREAM = 1, BSD_SOCK_DGRAM = 2;

typedef u32 bsd_in_addr;
struct bsd_sockaddr {
  u16 sa_family;
  char sa_data[14];
};
// Port and address in network order, as the BSD interface has them.
struct bsd_sockaddr_in {
  u16 sin_family;
  u16 sin_port;
  bsd_in_addr sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(bsd_sockaddr_in) == 16);
struct bsd_linger {
  u16 l_onoff;
  u16 l_linger;
};
struct bsd_timeval {
  s32 tv_sec;
  s32 tv_usec;
};

// BSD error numbers.
inline constexpr s32 BSD_EWOULDBLOCK = 201, BSD_EPROTONOSUPPORT = 205, BSD_EOPNOTSUPP = 206, BSD_EAFNOSUPPORT = 207,
                     BSD_ENETDOWN = 210, BSD_EINPROGRESS = 214, BSD_EREFUSED = 217, BSD_EINVAL = 219,
                     BSD_EADDRLEN = 239, BSD_ENOTIMPL = 299, BSD_EOTHER = 200;
// Non-blocking events of every TCP close: the socket was closed, an open connection, other.
inline constexpr u32 BSD_CODE_CLOSE_CLOSED = 0xDB000000, BSD_CODE_CLOSE_OPEN = 0xDB000001,
                     BSD_CODE_CLOSE_OTHER = 0xDB000002;

inline constexpr u32 BSD_FIONBIO = 0x8004667E, BSD_SIOCATMARK = 0x40047307, BSD_FIONREAD = 0x4004667F;
inline constexpr s32 BSD_SOL_SOCKET = 0xFFFF, BSD_IPPROTO_IP = 0, BSD_IPPROTO_TCP = 6;
inline constexpr s32 BSD_SO_ERROR = 0x1007, BSD_SO_ACCEPTCONN = 2, BSD_SO_SNDBUF = 0x1001, BSD_SO_RCVBUF = 0x1002,
                     BSD_SO_TYPE = 0x1008, BSD_SO_MTU = 0x2003, BSD_IP_TTL = 7, BSD_IP_TOS = 8,
                     BSD_TCP_NODELAY = 0x4001, BSD_TCP_WIRELESS1 = 0x4002, BSD_TCP_WIRELESS2 = 0x4004,
                     BSD_SO_DONTLINGER = static_cast<s32>(0xFFFFFF7F), BSD_SO_LINGER = 0x80, BSD_SO_SNDTIMEO = 0x1005,
                     BSD_SO_RCVTIMEO = 0x1006;

BSD_SOCKET bsd_socket(s32 af, s32 type, s32 protocol, PPPInstance instance);
s32 bsd_accept(BSD_SOCKET s, bsd_sockaddr* addr, s32* addrlen);
s32 bsd_listen(BSD_SOCKET s, s32 backlog);
s32 bsd_ioctl(BSD_SOCKET s, u32 cmd, u32* argp);
s32 bsd_fcntl(BSD_SOCKET s, u32 cmd, u32 arg);
s32 bsd_getsockname(BSD_SOCKET s, bsd_sockaddr* name, s32* namelen);
s32 bsd_getpeername(BSD_SOCKET s, bsd_sockaddr* name, s32* namelen);
s32 bsd_getsockopt(BSD_SOCKET s, s32 level, s32 name, void* val, s32* len);
s32 bsd_setsockopt(BSD_SOCKET s, s32 level, s32 name, const void* val, s32 len);
s32 bsd_bind(BSD_SOCKET s, const bsd_sockaddr* addr, s32 len);
s32 bsd_connect(BSD_SOCKET s, const bsd_sockaddr* name, s32 len);
s32 bsd_send(BSD_SOCKET s, const void* buf, s32 len, s32 flags);
s32 bsd_recv(BSD_SOCKET s, void* buf, s32 len, s32 flags);
s32 bsd_sendto(BSD_SOCKET s, const void* buf, s32 len, s32 flags, const bsd_sockaddr* to, s32 tolen);
s32 bsd_recvfrom(BSD_SOCKET s, void* buf, s32 len, s32 flags, bsd_sockaddr* from, s32* fromlen);
s32 bsd_close(BSD_SOCKET s);
s32 bsd_shutdown(BSD_SOCKET s, s32 how);
char* bsd_inet_ntoa(bsd_in_addr in, char* buffer, s32 buflen);  // `in` in network order
bsd_in_addr bsd_inet_addr(const char* text);                    // network order
u32 bsd_ntohl(u32 v);
u32 bsd_htonl(u32 v);
u16 bsd_ntohs(u16 v);
u16 bsd_htons(u16 v);

s32 _bsd_getlasterror(PPPInstance instance);
void _bsd_setlasterror(PPPInstance instance, s32 error);
u16 _bsd_get_failure_cause(PPPInstance instance);
s32 _bsd_getlocaladdr(PPPInstance instance, IPAddress* address);
IPAddress _bsd_GetIpAddress(PPPInstance instance);
s32 _bsd_getremoteaddr(PPPInstance instance, IPAddress* address);
// Zero-copy receive of a datagram: its length, with *buffer the packet's payload; the caller
// gives the buffer back with _bsd_releasebuffer.
s32 _bsd_recvudpbuffer(BSD_SOCKET s, u8** buffer, s32 flags, bsd_sockaddr* from, s32* fromlen);
void _bsd_releasebuffer(u8* buffer);
t_ProcessIdentity _bsd_GetProcessId(PPPInstance instance);
// The name server of the instance's interface; with a second one known, the two change places
// so that the next call gives the other. 0 when none is known.
IPAddress _bsd_GetDnsAddress(PPPInstance instance);
// Sets the name servers of the instance's interface when it has none yet.
void _bsd_SetDnsAddress(PPPInstance instance, IPAddress primary, IPAddress secondary);
// The two name servers of the instance's interface change places.
void _bsd_SwapDnsAddress(PPPInstance instance);
// Marks a socket as the resolver's: its notifications go to process 50.
s32 _bsd_set_resolver_socket(BSD_SOCKET s);
s32 _bsdx_pmerror_to_errno(PPPInstance instance, u16 stackError);
