// The resolver: requests, the cache, queries and answers (RFC 1035), the retry timers and the
// notifications to the applications.
#include "dnr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "bsd.h"
#include "din3def.h"
#include "enip.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

// Room for the longest query: 12 octets of header, at most 300 of encoded name (EncodeName refuses
// more), 2 of type and 2 of class make 316.
constexpr u16 kQueryMax = 318;
// The top two bits of v_Flags hold the state, the low six the record type asked for. Pending, with
// or without valid, means a request is using the entry; valid alone marks a finished answer that
// LookupCache may return; neither means free.
constexpr u8 kFlagValid = 0x40, kFlagPending = 0x80;
constexpr u8 kMaxPointers = 16;
constexpr u8 kMaxKnownNames = 8;
constexpr u16 kTypeA = 1, kTypeCname = 5, kTypePtr = 12;

// One cache slot, which is also the working area of a running request: it keeps the encoded query
// for resending and collects the answer in place.
struct Entry {
  u8 v_Flags;
  u8 v_MRU;
  // Starts as the asked name; a CNAME or PTR record in the answer replaces it with its target.
  char a_Name[DNR_MAX_NAME];  // h_name
  char a_Alias[2][DNR_MAX_NAME];
  u8 v_Aliases;
  u32 a_Addr[4];
  u8 v_Addrs;
  u32 v_CacheTime;
  u32 v_TTL;
  // The key of the cache, kept apart from a_Name because the answer may change the latter.
  char a_QueryName[DNR_MAX_NAME + 1];
  u16 v_QueryLen;
  // Retries send these same octets again, and the first two, the identifier, are what an answer
  // must repeat.
  u8 a_Query[kQueryMax];
};

// One running lookup. It holds a socket, a timer and a pending cache entry, and dnr_reset_request
// gives back all three.
struct Request {
  // Zero makes Query take the name server of the application's connection.
  IPAddress v_DnsServerAddr;
  t_TimerID v_TimerId;
  Entry* p_Entry;
  BSD_SOCKET v_SocketId;
  PPPInstance v_AppInstance;
  u16 v_CurrentRetries;
  // The slot's own index while in use, DNR_FREE_REQUEST otherwise; it is also the number the
  // application gets.
  u16 v_RequestId;
};

// a_MRU holds each cache entry exactly once; MakeMRU depends on this and keeps it so.
struct Dnr {
  Entry a_Cache[DNR_NB_CACHE];
  Entry* a_MRU[DNR_NB_CACHE];  // most recently used first
  os_mutex v_Mutex;
};

Request a_Requests[DNR_NB_REQUESTS];
Dnr s_Dnr;

void Defense(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// When dnr0_0Init could not create the mutex, Lock and Unlock do nothing and the work goes on
// without it.
void Lock() {
  if (s_Dnr.v_Mutex) os_get_mutex(s_Dnr.v_Mutex);
}
void Unlock() {
  if (s_Dnr.v_Mutex) os_release_mutex(s_Dnr.v_Mutex);
}

// Letter case is ignored, as usual for DNS names. The loop stops at the shorter name, so the last
// comparison tells "host" from "hosts".
bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// ---- Cache ---------------------------------------------------------------------------------------
void MakeMRU(Entry* e, bool most) {
  // The entry must belong to the cache, or the others would overfill this array. From the order A,
  // B, C, moving C to the front gives C, A, B and moving A to the back gives B, C, A. The callers
  // hold the lock.
  Entry* order[DNR_NB_CACHE];
  u8 n = 0;
  if (most) order[n++] = e;
  for (Entry* x : s_Dnr.a_MRU)
    if (x != e) order[n++] = x;
  if (!most) order[n++] = e;
  for (u8 i = 0; i < DNR_NB_CACHE; ++i) {
    s_Dnr.a_MRU[i] = order[i];
    order[i]->v_MRU = i;
  }
}

// The last place makes this entry the first one FindCacheEntry tries.
void Invalidate(Entry* e) {
  e->v_TTL = 0;
  e->v_Flags = static_cast<u8>(e->v_Flags & ~kFlagValid);
  MakeMRU(e, false);
}

// Searches from the least recently used end, first for a free entry, then for a finished answer to
// overwrite. Pending entries are passed over, so with three lookups running a fourth gets null
// although request slots are left; Query turns that into DNR_NO_ENTRY.
Entry* FindCacheEntry() {
  Lock();
  Entry* found = nullptr;
  for (int i = DNR_NB_CACHE - 1; i >= 0 && !found; --i)
    if (!(s_Dnr.a_MRU[i]->v_Flags & (kFlagPending | kFlagValid))) found = s_Dnr.a_MRU[i];
  for (int i = DNR_NB_CACHE - 1; i >= 0 && !found; --i)
    if (!(s_Dnr.a_MRU[i]->v_Flags & kFlagPending)) found = s_Dnr.a_MRU[i];
  if (found) {
    // Claimed before the lock is released, so that another search cannot pick the same entry.
    found->v_Flags = kFlagPending;
    found->v_Aliases = found->v_Addrs = 0;
    found->a_Name[0] = 0;
  }
  Unlock();
  return found;
}

// The name must match exactly, letter case included, and only address answers are returned: an
// entry from a reverse lookup has type 12 and does not match.
Entry* LookupCache(const char* pp_Name) {
  Lock();
  Entry* hit = nullptr;
  const u32 now = os_get_tick_count();
  for (Entry* e : s_Dnr.a_MRU) {
    if ((e->v_Flags & (kFlagValid | kFlagPending)) != kFlagValid) continue;
    // The unsigned difference stays right when the tick counter wraps: stored at 0xFFFFFF00 and
    // read at 0x100, the age is 0x200.
    if (now - e->v_CacheTime >= e->v_TTL) {
      Invalidate(e);
      continue;
    }
    if (!hit && (e->v_Flags & 0x3F) == kTypeA && std::strcmp(e->a_QueryName, pp_Name) == 0) hit = e;
  }
  if (hit) MakeMRU(hit, true);
  Unlock();
  return hit;
}

// The host entry layout in the application's buffer, its pointers into the same buffer.
void FillUserBuffer(void* pp_Buffer, const Entry& e) {
  auto* h = static_cast<TDNRHostent*>(pp_Buffer);
  // Clearing also ends both pointer lists with a null: there are five places for four addresses
  // and three for two aliases.
  std::memset(h, 0, sizeof *h);
  h->s_Hostent.h_addrtype = 1;
  h->s_Hostent.h_length = 4;
  h->s_Hostent.h_addr_list = h->a_AddrPtr;
  h->s_Hostent.h_aliases = h->a_AliasPtr;
  for (u8 i = 0; i < e.v_Addrs; ++i) {
    h->a_Addr[i] = bsd_htonl(e.a_Addr[i]);
    h->a_AddrPtr[i] = reinterpret_cast<char*>(&h->a_Addr[i]);
  }
  char* at = h->a_Names;
  char* end = h->a_Names + sizeof h->a_Names;
  // The host name and the aliases share the 300 octets of a_Names, the host name first. One that
  // no longer fits gets a null pointer and uses no space.
  auto put = [&at, end](const char* s) -> char* {
    const std::size_t n = std::strlen(s);
    if (at + n + 1 > end) return nullptr;
    char* p = at;
    std::memcpy(p, s, n + 1);
    at += n + 1;
    return p;
  };
  h->s_Hostent.h_name = put(e.a_Name);
  for (u8 i = 0; i < e.v_Aliases; ++i) h->a_AliasPtr[i] = put(e.a_Alias[i]);
}

// The request number goes above the task number, so request 2 gives 0x020E; dnr0_1TreatEvent takes
// the number back out of the expired timer's id.
t_TimerID TimerOf(u16 r) {
  return Rtk_TimerId(Rtk_Identity(0, PROCESS_DNR), static_cast<t_OperationType>((r << 8) | DNR_TASK));
}
void StartTimer(Request& q) {
  q.v_TimerId = TimerOf(q.v_RequestId);
  RtkStartTimer(q.v_TimerId, DNR_TASK, DNR_TRANSFER_TICKS, RTK_TIMER_ONE_SHOT, 0);
}
void StopTimer(Request& q) {
  if (q.v_TimerId != 0) RtkStopTimer(q.v_TimerId);
  q.v_TimerId = 0;
}

// Needs the request's instance, number and entry, so it must run before dnr_reset_request and
// before ReadResponse lets the entry go. When the instance has no process, the code is reported
// and no message is sent.
void Notify(const Request& q, u8 vp_Status, u8 vp_Cause, u32 vp_Code) {
  const t_ProcessIdentity to = _bsd_GetProcessId(q.v_AppInstance);
  if (to == 0) {
    Defense(vp_Code);
    return;
  }
  auto* m = static_cast<t_dnr_NotificationInd*>(RtkGetMemory(sizeof(t_dnr_NotificationInd)));
  // The cleared body also terminates a_HostName, since the copy below leaves the terminator out.
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof *m - sizeof(t_MsgHeader));
  m->s_Header.v_Length = sizeof *m;
  m->v_RequestId = q.v_RequestId;
  m->v_DnrStatus = vp_Status;
  m->v_DnrErrorCause = vp_Cause;
  if (vp_Status == DNR_DONE && q.p_Entry) {
    m->v_HostAddr = q.p_Entry->v_Addrs ? q.p_Entry->a_Addr[0] : 0;
    std::memcpy(m->a_HostName, q.p_Entry->a_Name, std::strlen(q.p_Entry->a_Name));  // shorter than 300
  }
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DNR), to, DNR_NOTIFICATION_IND, &m->s_Header);
}

// ---- Queries -------------------------------------------------------------------------------------
u8 EncodeName(const char* pp_Name, u8* pp_Out, u16* pp_Len) {
  u16 n = 0;
  const char* c = pp_Name;
  while (*c) {
    const char* dot = std::strchr(c, '.');
    const std::size_t l = dot ? static_cast<std::size_t>(dot - c) : std::strlen(c);
    if (l == 0 || l > 63) return DNR_BAD_NAME;
    // Counts the length octet, the label and the closing zero still to come, so that the last
    // write stays within 300 octets.
    if (n + 1 + l + 1 > DNR_MAX_NAME) return DNR_NAME_TOO_LONG;
    pp_Out[n++] = static_cast<u8>(l);
    std::memcpy(pp_Out + n, c, l);
    n = static_cast<u16>(n + l);
    c += l;
    if (*c == '.') ++c;
  }
  pp_Out[n++] = 0;
  *pp_Len = n;
  return DNR_DONE;
}

u8 BuildQuery(Entry& e, const char* pp_Name, u16 vp_Type) {
  u8* q = e.a_Query;
  const u16 id = static_cast<u16>(c_xrand_imp(0x10000));
  // After the identifier come the flags, with only "recursion desired" set, then a count of one
  // question and none in the other three sections.
  const u8 head[12] = {static_cast<u8>(id >> 8), static_cast<u8>(id), 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  std::memcpy(q, head, sizeof head);
  u16 n = 0;
  const u8 r = EncodeName(pp_Name, q + 12, &n);
  if (r != DNR_DONE) return r;
  u8* t = q + 12 + n;
  t[0] = static_cast<u8>(vp_Type >> 8);
  t[1] = static_cast<u8>(vp_Type);
  t[2] = 0;
  t[3] = 1;
  e.v_QueryLen = static_cast<u16>(12 + n + 4);
  // Keeps the two state bits and replaces the type: a pending address query gives 0x81, a pending
  // reverse query 0x8C.
  e.v_Flags = static_cast<u8>((e.v_Flags & 0xC0) | (vp_Type & 0x3F));
  return DNR_DONE;
}

// 8 sent, 217 try the other server, else the cause.
s32 SendQuery(Request& q) {
  if (q.v_SocketId == BSD_INVALID_SOCKET) {
    const BSD_SOCKET s = bsd_socket(BSD_AF_INET, BSD_SOCK_DGRAM, ENIP_PROTO_UDP, q.v_AppInstance);
    if (s == BSD_INVALID_SOCKET) return DNR_NO_SOCKET;
    q.v_SocketId = s;
    _bsd_set_resolver_socket(s);
    // A source port hard to guess, as the query identifier (RFC 5452).
    for (int tries = 0; tries < 8; ++tries) {
      bsd_sockaddr_in local{};
      local.sin_family = BSD_AF_INET;
      local.sin_port = bsd_htons(static_cast<u16>(1024 + c_xrand_imp(65536 - 1024)));
      // If all eight ports are refused, the code still goes on to connect.
      if (bsd_bind(s, reinterpret_cast<const bsd_sockaddr*>(&local), sizeof local) == 0) break;
    }
    bsd_sockaddr_in peer{};
    peer.sin_family = BSD_AF_INET;
    peer.sin_port = bsd_htons(53);
    peer.sin_addr = bsd_htonl(q.v_DnsServerAddr);
    if (bsd_connect(s, reinterpret_cast<const bsd_sockaddr*>(&peer), sizeof peer) != 0) return DNR_NO_CONNECT;
  }
  if (bsd_sendto(q.v_SocketId, q.p_Entry->a_Query, q.p_Entry->v_QueryLen, 0, nullptr, 0) >= 0) {
    StartTimer(q);
    return DNR_DONE;
  }
  const s32 err = _bsd_getlasterror(q.v_AppInstance);
  Defense(0x34011500u + static_cast<u32>(err));
  if (err == DNR_TRY_OTHER_SERVER) return DNR_TRY_OTHER_SERVER;
  // Handled as if sent: the timer runs, and its expiry sends the query again.
  if (err == 213) {
    StartTimer(q);
    return DNR_DONE;
  }
  return DNR_NOT_SENT;
}

// A new server for the request: the socket is connected to the old one, so it goes.
bool NextServer(Request& q) {
  const IPAddress next = _bsd_GetDnsAddress(q.v_AppInstance);
  if (next == 0 || next == ENIP_NO_ADDRESS) return false;
  q.v_DnsServerAddr = next;
  if (q.v_SocketId != BSD_INVALID_SOCKET) bsd_close(q.v_SocketId);
  // Finding no socket, the next SendQuery opens one to the new server.
  q.v_SocketId = BSD_INVALID_SOCKET;
  return true;
}

// Each step runs only while cause is zero, so that all failures meet in the one notification at
// the end. An entry may be claimed by then; Ask releases it through dnr_reset_request.
u8 Query(const char* pp_Name, u16 vp_Type, Request& q) {
  u8 cause = 0;
  if (q.v_DnsServerAddr == 0 || q.v_DnsServerAddr == ENIP_NO_ADDRESS) {
    q.v_DnsServerAddr = _bsd_GetDnsAddress(q.v_AppInstance);
    if (q.v_DnsServerAddr == 0) cause = DNR_NO_SERVER;
  }
  if (!cause) {
    q.p_Entry = FindCacheEntry();
    if (!q.p_Entry) {
      Defense(0x3401170D);
      cause = DNR_NO_ENTRY;
    }
  }
  if (!cause) {
    Lock();
    const u8 r = BuildQuery(*q.p_Entry, pp_Name, vp_Type);
    Unlock();
    if (r != DNR_DONE) cause = r;
  }
  if (!cause) {
    if (std::strlen(pp_Name) > DNR_MAX_NAME - 1) {
      cause = DNR_BAD_NAME;
    } else {
      std::strcpy(q.p_Entry->a_Name, pp_Name);
      std::strcpy(q.p_Entry->a_QueryName, pp_Name);
    }
  }
  if (!cause) {
    s32 r = SendQuery(q);
    // The other server gets one attempt here. A second 217 is told to the application as
    // DNR_NOT_SENT.
    if (r == DNR_TRY_OTHER_SERVER) r = NextServer(q) ? SendQuery(q) : DNR_NO_SERVER;
    if (r == DNR_DONE) {
      Lock();
      MakeMRU(q.p_Entry, true);
      // The entry is still pending too, so LookupCache passes over it until the answer is in.
      q.p_Entry->v_Flags |= kFlagValid;
      Unlock();
      return 0;
    }
    cause = static_cast<u8>(r == DNR_TRY_OTHER_SERVER ? DNR_NOT_SENT : r);
  }
  Notify(q, DNR_FAILED, cause, 0x340117BD);
  return DNR_FAILED;
}

// ---- Answers -------------------------------------------------------------------------------------
// The name at `at` in the answer, dotted, into out (at most DNR_MAX_NAME - 1 characters).
// Compression pointers must point backwards, and at most kMaxPointers are followed. `next` gets
// the offset behind the name where it started.
u8 ParseName(const u8* d, u16 len, u16 at, char* out, u16* next) {
  u16 n = 0;
  u8 pointers = 0;
  bool jumped = false;
  for (;;) {
    if (at >= len) return DNR_MALFORMED;
    const u8 l = d[at];
    if ((l & 0xC0) == 0xC0) {
      if (at + 1 >= len) return DNR_MALFORMED;
      // The low 14 bits are an offset from the start of the answer: 0xC0, 0x0C leads to 12. Only
      // the first pointer sets next, because after a jump the position no longer belongs to the
      // record being read.
      const u16 to = static_cast<u16>(((l & 0x3F) << 8) | d[at + 1]);
      if (!jumped) *next = static_cast<u16>(at + 2);
      // Going backwards alone would not end the loop: a one-letter label at 12 followed by a
      // pointer at 14 back to 12 repeats itself. The seventeenth pointer is refused, which does
      // end it.
      if (to >= at || ++pointers > kMaxPointers) return DNR_MALFORMED;  // backwards only
      jumped = true;
      at = to;
      continue;
    }
    if (l & 0xC0) return DNR_MALFORMED;
    if (l == 0) {
      if (!jumped) *next = static_cast<u16>(at + 1);
      break;
    }
    if (at + 1 + l > len) return DNR_MALFORMED;
    // A dot is counted before each label but the first, and one octet is left for the terminator.
    if (n + (n ? 1 : 0) + l > DNR_MAX_NAME - 1) return DNR_NAME_TOO_LONG;
    if (n) out[n++] = '.';
    std::memcpy(out + n, d + at + 1, l);
    n = static_cast<u16>(n + l);
    at = static_cast<u16>(at + 1 + l);
  }
  out[n] = 0;
  return DNR_DONE;
}

// Fills the entry in place. ReadResponse holds the lock around it, which also covers the static
// buffers, as these are shared between calls.
u8 ParseResponse(Entry& e, const u8* d, u16 len) {
  if (len < 12 || d[0] != e.a_Query[0] || d[1] != e.a_Query[1] || !(d[2] & 0x80)) return DNR_MALFORMED;
  const u8 rcode = d[3] & 0x0F;
  if (rcode == 2) return DNR_SERVER_FAILURE;
  if (rcode == 3) return DNR_NAME_ERROR;
  // Other error codes and an empty answer section give DNR_NO_RECORD, which ReadResponse retries,
  // while the two codes above end the request.
  if (rcode != 0) return DNR_NO_RECORD;
  const u16 qd = c_read_u16(d + 4), an = c_read_u16(d + 6);
  if (an == 0) return DNR_NO_RECORD;
  u16 at = 12;
  static char name[DNR_MAX_NAME];
  // The questions are only stepped over, to find where the records start: each is a name, then two
  // octets of type and two of class.
  for (u16 i = 0; i < qd; ++i) {
    u16 next = 0;
    if (ParseName(d, len, at, name, &next) != DNR_DONE || next + 4 > len) return DNR_NO_RECORD;
    at = static_cast<u16>(next + 4);
  }
  e.v_CacheTime = os_get_tick_count();
  e.v_TTL = 0xFFFFFFFF;
  // The names an answer may speak of: the question and the targets of its aliases.
  static char known[kMaxKnownNames][DNR_MAX_NAME];
  u8 nknown = 1;
  std::strcpy(known[0], e.a_QueryName);
  // ParseName gives names without a final dot, so a question asked as "host." would otherwise
  // match no owner.
  if (const std::size_t l = std::strlen(known[0]); l && known[0][l - 1] == '.') known[0][l - 1] = 0;
  bool prev_cname = false, ptr_seen = false;
  for (u16 i = 0; i < an; ++i) {
    u16 next = 0;
    const u8 r = ParseName(d, len, at, name, &next);
    if (r != DNR_DONE) return r;
    // Type, class, time to live and data length take 10 octets behind the name.
    if (next + 10 > len) return DNR_MALFORMED;
    const u16 type = c_read_u16(d + next), cls = c_read_u16(d + next + 2);
    const u32 ttl = c_read_u32(d + next + 4);
    const u16 rdlen = c_read_u16(d + next + 8);
    const u16 rd = static_cast<u16>(next + 10);
    if (rd + rdlen > len) return DNR_MALFORMED;
    // Moved on before the tests below, so that a skipped record is passed over whole.
    at = static_cast<u16>(rd + rdlen);
    bool owner_known = false;
    for (u8 k = 0; k < nknown; ++k) owner_known = owner_known || SameName(name, known[k]);
    if (cls != 1 || !owner_known) continue;
    bool counts = false;
    if (type == kTypeA) {
      if (rdlen != 4) return DNR_MALFORMED;
      // Addresses after the fourth are dropped.
      if (e.v_Addrs < 4) e.a_Addr[e.v_Addrs++] = c_read_u32(d + rd);
      counts = true;
      prev_cname = false;
    } else if (type == kTypeCname || type == kTypePtr) {
      if (rdlen < 1) return DNR_MALFORMED;
      static char target[DNR_MAX_NAME];
      u16 after = 0;
      // The limit is the end of this record's data, so a target cannot run on into the next
      // record, though a pointer in it may lead back to earlier names.
      const u8 t = ParseName(d, static_cast<u16>(rd + rdlen), rd, target, &after);
      if (t != DNR_DONE) return t;
      // Makes the target an accepted owner for the records that follow. With a an alias of b and b
      // of c, the address of c is taken, provided the aliases come before it; a record whose owner
      // is not known yet is skipped.
      if (nknown < kMaxKnownNames) std::strcpy(known[nknown++], target);
      if (type == kTypePtr && (e.v_Flags & 0x3F) == kTypePtr && !ptr_seen) {
        // A reverse lookup: the first pointer's target is the host's name.
        std::strcpy(e.a_Name, target);
        ptr_seen = true;
        counts = true;
      } else if (e.a_Name[0] == 0) {
        std::strcpy(e.a_Name, target);
        counts = true;
      } else if (type == kTypeCname && !prev_cname && e.v_Aliases < 2) {
        // The old name is saved before it is replaced: asking for a, with a an alias of b, gives
        // the host name b and the alias a.
        std::strcpy(e.a_Alias[e.v_Aliases++], e.a_Name);
        std::strcpy(e.a_Name, target);
        counts = true;
      }
      prev_cname = type == kTypeCname;
    }
    // The entry lives as long as the shortest of these times, in thousandths of a second: 300 and
    // 60 seconds give 60000. The product is formed in 64 bits, so a very long time is left out by
    // the comparison instead of wrapping to a short one.
    if (counts && ttl != 0 && ttl * 1000ull < e.v_TTL) e.v_TTL = static_cast<u32>(ttl * 1000ull);
  }
  // Nothing about the question: as an answer without records.
  if ((e.v_Flags & 0x3F) == kTypeA && e.v_Addrs == 0) return DNR_NO_RECORD;
  return DNR_DONE;
}

// 8 answered, 0 waiting again, else the failure (already notified).
u8 Fail(Request& q, u8 cause, u32 code) {
  Notify(q, DNR_FAILED, cause, code);
  return cause;
}

u8 Retry(Request& q, s32 vp_SocketError) {
  // The count is shared with the timer expiries in dnr0_1TreatEvent. The first query and five
  // repeats may go out; the sixth failure ends the request, after about 60 s when each wait runs
  // its full 10 s.
  if (++q.v_CurrentRetries >= 6) return Fail(q, DNR_NO_ANSWER, 0x340114BD);
  if (vp_SocketError == DNR_TRY_OTHER_SERVER && !NextServer(q)) return Fail(q, DNR_NO_SERVER, 0x340114BD);
  const s32 r = SendQuery(q);
  if (r == DNR_DONE) return 0;
  return Fail(q, static_cast<u8>(r == DNR_TRY_OTHER_SERVER ? DNR_NOT_SENT : r), 0x340114BD);
}

u8 ReadResponse(Request& q) {
  u8* buf = nullptr;
  // The answer is parsed in the buffer handed over here, so the release has to come after
  // ParseResponse.
  const s32 n = _bsd_recvudpbuffer(q.v_SocketId, &buf, 0, nullptr, nullptr);
  if (n < 0) {
    // Stopped first, because a retry starts the same timer again through SendQuery.
    StopTimer(q);
    const s32 err = _bsd_getlasterror(q.v_AppInstance);
    Defense(0x34011400u + static_cast<u32>(err));
    if (err == BSD_EWOULDBLOCK || err == DNR_TRY_OTHER_SERVER) return Retry(q, err);
    return Fail(q, DNR_NO_RECEIVE, 0x340114BD);
  }
  // An answer to another query (a stale or forged one) is left aside: the request waits on with
  // the timer it had, so that a stream of such datagrams cannot hold it past its deadline.
  const bool ours = n >= 12 && buf[0] == q.p_Entry->a_Query[0] && buf[1] == q.p_Entry->a_Query[1] && (buf[2] & 0x80);
  u8 r = DNR_MALFORMED;
  if (ours) {
    Lock();
    r = ParseResponse(*q.p_Entry, buf, static_cast<u16>(n));
    Unlock();
  }
  _bsd_releasebuffer(buf);
  if (!ours) return 0;
  StopTimer(q);
  if (r == DNR_DONE) {
    Notify(q, DNR_DONE, 0, 0x340114BD);
    Lock();
    MakeMRU(q.p_Entry, true);
    // With pending cleared and valid set, the answer can now be returned by LookupCache and also
    // be overwritten by FindCacheEntry.
    q.p_Entry->v_Flags = static_cast<u8>((q.p_Entry->v_Flags | kFlagValid) & ~kFlagPending);
    Unlock();
    q.p_Entry = nullptr;  // kept in the cache, no longer the request's
    return DNR_DONE;
  }
  if (r == DNR_NO_RECORD) {
    Defense(0x34011400u + r);
    return Retry(q, 0);
  }
  // A name that does not exist, or a failing server, ends the request at once.
  return Fail(q, r, 0x340114BD);
}

Request* OfSocket(BSD_SOCKET s) {
  for (Request& q : a_Requests)
    if (q.v_RequestId != DNR_FREE_REQUEST && q.v_SocketId == s) return &q;
  return nullptr;
}

}  // namespace

void dnr0_0Init() {
  for (u16 i = 0; i < DNR_NB_REQUESTS; ++i) {
    Request& q = a_Requests[i];
    q = Request{ENIP_NO_ADDRESS, 0, nullptr, BSD_INVALID_SOCKET, BSD_NO_INSTANCE, 0, DNR_FREE_REQUEST};
  }
  std::memset(static_cast<void*>(&s_Dnr.a_Cache), 0, sizeof s_Dnr.a_Cache);
  for (u8 i = 0; i < DNR_NB_CACHE; ++i) {
    s_Dnr.a_MRU[i] = &s_Dnr.a_Cache[i];
    s_Dnr.a_Cache[i].v_MRU = i;
  }
  // A mutex from an earlier initialisation is kept, as only the cache array is cleared above.
  if (s_Dnr.v_Mutex == 0) s_Dnr.v_Mutex = os_create_mutex();
  if (s_Dnr.v_Mutex == 0) Defense(0x3401050D);
}

bool dnr0_2IsSocketUsed(BSD_SOCKET vp_Socket) { return OfSocket(vp_Socket) != nullptr; }

// Ends a request at whatever stage it is. A number out of range or a free slot changes nothing.
void dnr_reset_request(u16 vp_Request) {
  if (vp_Request >= DNR_NB_REQUESTS) return;
  Request& q = a_Requests[vp_Request];
  if (q.v_SocketId != BSD_INVALID_SOCKET) bsd_close(q.v_SocketId);
  StopTimer(q);
  if (q.p_Entry) {
    Lock();
    q.p_Entry->v_Flags = 0;  // an unfinished answer is not kept
    Unlock();
  }
  q = Request{ENIP_NO_ADDRESS, 0, nullptr, BSD_INVALID_SOCKET, BSD_NO_INSTANCE, 0, DNR_FREE_REQUEST};
}

namespace {
void FillLocalhost(void* pp_Buffer) {
  Entry local{};
  std::strcpy(local.a_Name, "localhost");
  local.a_Addr[0] = 0x7F000001;
  local.v_Addrs = 1;
  FillUserBuffer(pp_Buffer, local);
}

// The caller's buffer must hold the host entry (its size is told back either way).
bool Room(void* pp_Buffer, u32* pp_Length) {
  if (!pp_Buffer || !pp_Length) return false;
  // Read first, as the caller's size is overwritten with the size needed.
  const u32 room = *pp_Length;
  *pp_Length = sizeof(TDNRHostent);
  return room >= sizeof(TDNRHostent);
}

// A free request for a query of the name; its number, or the failure (already notified).
u8 Ask(const char* pp_Name, u16 vp_Type, void* pp_Buffer, PPPInstance vp_App, IPAddress vp_Server,
       IPAddress vp_Address) {
  Request* q = nullptr;
  for (u16 i = 0; i < DNR_NB_REQUESTS && !q; ++i)
    if (a_Requests[i].v_RequestId == DNR_FREE_REQUEST) {
      q = &a_Requests[i];
      // Takes the slot: from here on the search above passes it over, until dnr_reset_request.
      q->v_RequestId = i;
    }
  if (!q) {
    Defense(0x3400030D);
    return DNR_BAD_ARGS;
  }
  q->v_DnsServerAddr = (vp_Server == 0 || vp_Server == ENIP_NO_ADDRESS) ? 0 : vp_Server;
  q->v_AppInstance = vp_App;
  q->v_CurrentRetries = 0;
  if (Query(pp_Name, vp_Type, *q) != 0) {
    dnr_reset_request(q->v_RequestId);
    return DNR_FAILED;
  }
  // A reverse answer names a host but need not carry its address, so the one asked about is stored
  // here. This must follow Query, which claims the entry with an address count of zero.
  if (vp_Type == kTypePtr) {
    q->p_Entry->a_Addr[0] = vp_Address;
    q->p_Entry->v_Addrs = 1;
  }
  // The entry now holds the asked name and, for a reverse lookup, the address. The buffer is not
  // remembered, so the final result comes only with the notification.
  FillUserBuffer(pp_Buffer, *q->p_Entry);
  return static_cast<u8>(q->v_RequestId);
}
}  // namespace

u8 bsd_gethostbyname(const char* pp_Name, void* pp_Buffer, u32* pp_Length, PPPInstance vp_App, IPAddress vp_Server) {
  if (!pp_Name || !*pp_Name || !Room(pp_Buffer, pp_Length)) return DNR_BAD_ARGS;
  if (std::strlen(pp_Name) == 9 && SameName(pp_Name, "localhost")) {
    FillLocalhost(pp_Buffer);
    return DNR_DONE;
  }
  // The cache is searched by name alone, whatever connection or server the caller gives.
  if (const Entry* hit = LookupCache(pp_Name)) {
    FillUserBuffer(pp_Buffer, *hit);
    return DNR_DONE;
  }
  return Ask(pp_Name, kTypeA, pp_Buffer, vp_App, vp_Server, 0);
}

u8 bsd_gethostbyaddr(const u8* pp_Addr, u32 vp_Len, s32 vp_Type, void* pp_Buffer, u32* pp_Length, PPPInstance vp_App,
                     IPAddress vp_Server) {
  if (!pp_Addr || vp_Len != 4 || vp_Type != 1 || !Room(pp_Buffer, pp_Length)) return DNR_BAD_ARGS;
  if (pp_Addr[0] == 127) {
    FillLocalhost(pp_Buffer);
    return DNR_DONE;
  }
  // The octets go in reverse order, because a DNS name runs from the most specific part to the
  // most general. The longest result has 28 characters and a terminator.
  char name[32];
  std::snprintf(name, sizeof name, "%u.%u.%u.%u.in-addr.arpa", pp_Addr[3], pp_Addr[2], pp_Addr[1], pp_Addr[0]);
  return Ask(name, kTypePtr, pp_Buffer, vp_App, vp_Server, c_read_u32(pp_Addr));
}

s32 bsd_gethostname(char* pp_Name, s32 vp_Len) {
  // Nine characters and the terminator.
  if (!pp_Name || vp_Len < 10) return -1;
  std::strcpy(pp_Name, "localhost");
  return 0;
}

void dnr_SetDnsAddress(PPPInstance vp_App, const u8* pp_Primary, const u8* pp_Secondary) {
  // Both pointers are needed: with one of them null, neither server is set.
  if (!pp_Primary || !pp_Secondary) return;
  _bsd_SetDnsAddress(vp_App, c_read_u32(pp_Primary), c_read_u32(pp_Secondary));
}

void dnr_SetNextDnsAddress(PPPInstance vp_App) { _bsd_SwapDnsAddress(vp_App); }

// Drives a request after Ask has started it, by socket notifications and by its timer. In r, zero
// means that the request waits on; any other value, success included, means that its outcome has
// been passed to Notify and that it is released at the end.
void dnr0_1TreatEvent(t_RtkObject* pp_Obj) {
  Request* q = nullptr;
  u8 r = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    if (m->v_OperationType != IPSTACK_NOTIFICATION_IND ||
        m->v_Length < sizeof(t_MsgHeader) + sizeof(t_tcpip_SockNotificationInd)) {
      Defense(0x34000116);
      return;
    }
    t_tcpip_SockNotificationInd n;
    std::memcpy(&n, m + 1, sizeof n);
    q = OfSocket(n.v_SocketId);
    // A socket that belongs to no running request is ignored without a report.
    if (!q) return;
    if (n.v_Event == IPSTACK_EV_DATA_SENT) return;
    // Data available, or an ICMP report that the next read turns into error 217.
    if (n.v_Event != IPSTACK_EV_PACKETS_AVAILABLE && n.v_Event != IPSTACK_EV_DATA_AVAILABLE &&
        n.v_Event != IPSTACK_EV_ICMP_UNREACHABLE) {
      Defense(0x34000115);
      return;
    }
    r = ReadResponse(*q);
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    const u16 code = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    const u16 idx = static_cast<u16>(code >> 8);
    if ((code & 0xFF) != DNR_TASK || idx >= DNR_NB_REQUESTS || a_Requests[idx].v_RequestId == DNR_FREE_REQUEST) {
      Defense(0x34000114);
      return;
    }
    q = &a_Requests[idx];
    // The one-shot timer has run out, so nothing is left for StopTimer to stop.
    q->v_TimerId = 0;
    if (++q->v_CurrentRetries > 5) {
      r = Fail(*q, DNR_NO_ANSWER, 0x340001BD);
    } else {
      const s32 s = SendQuery(*q);
      r = s == DNR_DONE ? 0 : Fail(*q, static_cast<u8>(s == DNR_TRY_OTHER_SERVER ? DNR_NOT_SENT : s), 0x340001BD);
    }
  } else {
    return;
  }
  if (r != 0) dnr_reset_request(q->v_RequestId);
}
