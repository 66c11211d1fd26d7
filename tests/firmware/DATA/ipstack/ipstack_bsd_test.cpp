// The BSD-style interface: argument checks, results, the per-instance last error and the
// translation of the stack's results.
#include <gtest/gtest.h>

#include "bsd.h"
#include "dnr.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"

namespace {

// Drives the BSD-style calls over a link opened in the rig and compares each result with the last
// error kept for that instance. The link comes first in every test, because the instance that the
// calls need is taken from it. A failing call gives -1 or the invalid socket, and where the error
// matters it is read before another failure can replace it. The name-server test watches the
// interface's driver info instead, and the translation test hands stack results straight to the
// mapping.
bsd_sockaddr_in In(std::uint32_t addr, std::uint16_t port) {
  bsd_sockaddr_in a{};
  a.sin_family = BSD_AF_INET;
  a.sin_port = bsd_htons(port);
  a.sin_addr = bsd_htonl(addr);
  return a;
}
// The pointer aliases the argument, so it must not be kept beyond that object's life.
const bsd_sockaddr* Sa(const bsd_sockaddr_in& a) { return reinterpret_cast<const bsd_sockaddr*>(&a); }

TEST(Bsd, SocketTypesFlagsAndLastErrorPerInstance) {
  ip_rig::run([] {
    const ip_link::Link l = ip_link::open();
    const PPPInstance i = l.instance;
    struct Row {
      s32 type, proto;
      s32 error;  // 0: a socket
    };
    // 17 is UDP and 6 is TCP, so {2, 17} agrees with its type while {2, 6} and {1, 17} contradict
    // it. Type 3 fails even with the default protocol 0.
    for (const Row& r : {Row{2, 0, 0}, Row{2, 17, 0}, Row{1, 0, 0}, Row{2, 6, 205}, Row{1, 17, 205}, Row{3, 0, 205}}) {
      const BSD_SOCKET s = bsd_socket(1, r.type, r.proto, i);
      if (r.error == 0) {
        EXPECT_NE(s, BSD_INVALID_SOCKET) << r.type << "/" << r.proto;
        EXPECT_EQ(bsd_close(s), 0);
        if (r.type == 1) {
          EXPECT_TRUE(ip_rig::take_report(BSD_CODE_CLOSE_CLOSED)) << "a TCP close is reported";
        }
      } else {
        EXPECT_EQ(s, BSD_INVALID_SOCKET);
        EXPECT_EQ(_bsd_getlasterror(i), r.error) << r.type << "/" << r.proto;
      }
    }
    // Only the first argument differs from a valid call, and it has an error of its own, 207 and
    // not 205.
    EXPECT_EQ(bsd_socket(2, 2, 0, i), BSD_INVALID_SOCKET);
    EXPECT_EQ(_bsd_getlasterror(i), 207);
    EXPECT_EQ(bsd_socket(1, 2, 0, 3), BSD_INVALID_SOCKET) << "an instance whose link is not up";
    EXPECT_EQ(bsd_socket(1, 2, 0, 7), BSD_INVALID_SOCKET);
    EXPECT_EQ(_bsd_getlasterror(7), 219);

    const BSD_SOCKET s = bsd_socket(1, 2, 0, i);
    const char buf[4] = {1, 2, 3, 4};
    const bsd_sockaddr_in peer = In(0x0A000001, 53);
    // Flag 1 and an address length of 8 are refused before anything goes out: only the later valid
    // send is found among the sent datagrams.
    EXPECT_EQ(bsd_sendto(s, buf, 4, 1, Sa(peer), 16), -1);
    EXPECT_EQ(_bsd_getlasterror(i), 206);
    EXPECT_EQ(bsd_sendto(s, buf, 4, 0, Sa(peer), 8), -1);
    EXPECT_EQ(_bsd_getlasterror(i), 239);
    EXPECT_EQ(bsd_send(s, buf, 4, 1), -1);
    EXPECT_EQ(_bsd_getlasterror(i), 206);
    char rb[8];
    EXPECT_EQ(bsd_recvfrom(s, rb, sizeof rb, 0, nullptr, nullptr), -1) << "nothing queued: would block";
    EXPECT_EQ(_bsd_getlasterror(i), 201);
    bsd_sockaddr_in name{};
    // The length is read as well as written: 8 is too short for the address, so it has to be set
    // to 16 again before the second try.
    s32 len = 8;
    EXPECT_EQ(bsd_getsockname(s, reinterpret_cast<bsd_sockaddr*>(&name), &len), -1);
    EXPECT_EQ(_bsd_getlasterror(i), 219);
    EXPECT_EQ(bsd_connect(s, Sa(peer), 16), 0);
    EXPECT_EQ(bsd_sendto(s, buf, 4, 0, nullptr, 0), 4) << "to the connected peer";
    len = 16;
    EXPECT_EQ(bsd_getsockname(s, reinterpret_cast<bsd_sockaddr*>(&name), &len), 0);
    EXPECT_EQ(bsd_ntohl(name.sin_addr), 0x0A000002u);
    // The socket was never bound, so this is an automatic port, and those start at 4096.
    EXPECT_GE(bsd_ntohs(name.sin_port), 4096);
    EXPECT_EQ(len, 16);
    const auto out = ip_link::take_sent();
    ASSERT_EQ(out.size(), 1u);
    // Offset 22 is 20 octets of IP header plus the two of the UDP source port.
    EXPECT_EQ(out[0][22] << 8 | out[0][23], 53) << "destination port from the connected peer";
    EXPECT_EQ(bsd_close(s), 0);
    EXPECT_EQ(bsd_close(s), -1) << "a closed handle";
    // The 219 still comes from the getsockname with the short length; the successful calls since
    // then have not cleared it.
    EXPECT_EQ(_bsd_getlasterror(i), 219) << "left as it was: no instance for a stale handle";
    ip_rig::expect_pools_balanced("bsd");
  });
}

// The name servers of a connection: set once while it has none, exchanged on request.
TEST(Bsd, NameServersAreSetOnceAndExchanged) {
  ip_rig::run([] {
    const ip_link::Link l = ip_link::open();
    const TIPDriverInfo& d = l.itf->itsDriverInfo;
    // The first octet becomes the most significant one: {10, 0, 0, 53} is stored as 0x0A000035.
    const u8 a[4] = {10, 0, 0, 53}, b[4] = {10, 0, 0, 54}, c[4] = {9, 9, 9, 9};
    dnr_SetDnsAddress(l.instance, a, b);
    dnr_SetDnsAddress(l.instance, c, c);
    EXPECT_EQ(d.itsDNS1, 0x0A000035u) << "only while none is known";
    EXPECT_EQ(d.itsDNS2, 0x0A000036u);
    dnr_SetNextDnsAddress(l.instance);
    EXPECT_EQ(d.itsDNS1, 0x0A000036u);
    EXPECT_EQ(d.itsDNS2, 0x0A000035u);
    dnr_SetNextDnsAddress(7);  // no such instance: nothing
    EXPECT_EQ(d.itsDNS1, 0x0A000036u);
  });
}

TEST(Bsd, StackResultsTranslate) {
  ip_rig::run([] {
    const ip_link::Link l = ip_link::open();
    struct Row {
      std::uint16_t stack;
      s32 bsd;
    };
    // The mapping cannot be reversed: 0x2040, 0x2041 and 0x205F all give 213. The last row matters
    // to the checks below, which expect its 200 to be still recorded.
    const Row rows[] = {{14, 283},     {15, 284},     {24, 280},     {25, 281},     {26, 282},     {0x2002, 221},
                        {0x2003, 219}, {0x2005, 216}, {0x2040, 213}, {0x2041, 213}, {0x2042, 210}, {0x2050, 220},
                        {0x2051, 203}, {0x2052, 201}, {0x2053, 212}, {0x2054, 211}, {0x2055, 214}, {0x2056, 215},
                        {0x2057, 217}, {0x2058, 218}, {0x2059, 204}, {0x205A, 205}, {0x205B, 209}, {0x205C, 206},
                        {0x205D, 210}, {0x205E, 210}, {0x205F, 213}, {0x2060, 223}, {0x2061, 222}, {0x2062, 202},
                        {0x2063, 224}, {0x2064, 225}, {0x2065, 208}, {0x2066, 226}, {0x2067, 227}, {0x2001, 200},
                        {7, 200}};
    for (const Row& r : rows) {
      EXPECT_EQ(_bsdx_pmerror_to_errno(l.instance, r.stack), -1);
      EXPECT_EQ(_bsd_getlasterror(l.instance), r.bsd) << std::hex << r.stack;
    }
    EXPECT_EQ(_bsdx_pmerror_to_errno(l.instance, 0), 0);
    // Had this been recorded, the last error would now be 201, the translation of 0x2052.
    EXPECT_EQ(_bsdx_pmerror_to_errno(BSD_NO_INSTANCE, 0x2052), -1);
    EXPECT_EQ(_bsd_getlasterror(l.instance), 200) << "no instance: nothing recorded";
    char b[16];
    EXPECT_STREQ(bsd_inet_ntoa(bsd_inet_addr("10.1.2.3"), b, sizeof b), "10.1.2.3");
    EXPECT_EQ(bsd_inet_ntoa(0, b, 8), nullptr);
    EXPECT_EQ(bsd_ntohs(bsd_htons(0x1234)), 0x1234);
    const u32 n = bsd_htonl(0x0A000001);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&n)[0], 10) << "network order: first octet first";
  });
}

}  // namespace
