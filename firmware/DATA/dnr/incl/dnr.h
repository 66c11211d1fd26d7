// Domain name resolver (process 50 in task 14): host names to IPv4 addresses over UDP queries
// (RFC 1035) to the name server of the application's connection, with a small cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "bsd.h"
#include "rtkgener.h"

void dnr0_1TreatEvent(t_RtkObject* pp_Obj);  // process function
void dnr0_0Init();
bool dnr0_2IsSocketUsed(BSD_SOCKET vp_Socket);

inline constexpr u8 DNR_TASK = 14;
inline constexpr u8 DNR_NB_REQUESTS = 5, DNR_NB_CACHE = 3;
inline constexpr u16 DNR_FREE_REQUEST = 6;
inline constexpr u32 DNR_TRANSFER_TICKS = 1084;  // 10 s
inline constexpr u16 DNR_MAX_NAME = 300;

// Results and causes.
inline constexpr u8 DNR_FAILED = 7, DNR_DONE = 8, DNR_BAD_ARGS = 9, DNR_NO_ENTRY = 10, DNR_NO_ANSWER = 11,
                    DNR_NO_SERVER = 12, DNR_NAME_TOO_LONG = 13, DNR_BAD_NAME = 14, DNR_MALFORMED = 15,
                    DNR_NO_SOCKET = 16, DNR_NO_CONNECT = 17, DNR_NOT_SENT = 18, DNR_NO_RECEIVE = 19,
                    DNR_NAME_ERROR = 24, DNR_SERVER_FAILURE = 25, DNR_NO_RECORD = 26;
inline constexpr s32 DNR_TRY_OTHER_SERVER = 217;

// The host entry as results are given to applications: a BSD hostent whose pointers point into
// the same record (up to 4 addresses and 2 aliases, the names from a_Names).
struct bsd_hostent {
  char* h_name;
  char** h_aliases;
  s16 h_addrtype;  // 1
  s16 h_length;    // 4
  char** h_addr_list;
};
struct TDNRHostent {
  bsd_hostent s_Hostent;
  char* a_AddrPtr[5];
  u32 a_Addr[4];  // network order
  char* a_AliasPtr[3];
  char a_Names[DNR_MAX_NAME];
};

inline constexpr t_OperationType DNR_NOTIFICATION_IND = 0x3203;
typedef struct st_dnr_NotificationInd {
  t_MsgHeader s_Header;
  u16 v_RequestId;
  u8 v_DnrStatus;  // 8 resolved, 7 failed
  u8 v_DnrErrorCause;
  u32 v_HostAddr;  // the first address (as the stack holds it: first octet in the top bits)
  char a_HostName[DNR_MAX_NAME];
} t_dnr_NotificationInd;
static_assert(sizeof(t_dnr_NotificationInd) == 316);

// 8 with the buffer filled (localhost or a cache hit), a request number 0..4 whose result comes as
// DNR_NOTIFICATION_IND, 9 for bad arguments or no free request, 7 when the query failed at once.
// *pp_Length gives the buffer's size and gets the host entry's.
u8 bsd_gethostbyname(const char* pp_Name, void* pp_Buffer, u32* pp_Length, PPPInstance vp_App, IPAddress vp_Server);
// The reverse lookup of an IPv4 address (pp_Addr: 4 octets in network order, vp_Len 4, vp_Type
// 1): a PTR query for "d.c.b.a.in-addr.arpa", answered like bsd_gethostbyname (the entry's name
// the PTR target, its address the one asked about); 127.0.0.0/8 is the localhost entry at once.
u8 bsd_gethostbyaddr(const u8* pp_Addr, u32 vp_Len, s32 vp_Type, void* pp_Buffer, u32* pp_Length, PPPInstance vp_App,
                     IPAddress vp_Server);
// The own host name, "localhost"; 0, or -1 for no buffer or one too small for it.
s32 bsd_gethostname(char* pp_Name, s32 vp_Len);
void dnr_reset_request(u16 vp_Request);
// The name servers of the application's connection, octets in network order, when it has none.
void dnr_SetDnsAddress(PPPInstance vp_App, const u8* pp_Primary, const u8* pp_Secondary);
// The two name servers of the application's connection change places.
void dnr_SetNextDnsAddress(PPPInstance vp_App);
