// Seeded random input: datagrams mutated from well-formed ones (fragments, ICMP, UDP) into the IP
// module, and answers with the query's identifier into the resolver. Nothing restarts, nothing
// is read past a buffer (the sanitizer builds check), and the pools balance afterwards.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dnr.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "rtkconf.h"

namespace {

using ip_link::Bytes;
// Builds plausible datagrams, damages some of them and feeds them to the stack, from fixed seeds
// so that a failing run can be repeated. Seed makes a UDP datagram, an ICMP message or a fragment,
// Mutate edits it, and the first test delivers the result and drains a connected socket. The
// second test lets the resolver send a real query, turns a copy of it into an answer with random
// records, and resets the requests before the next round. Both count what got through, since a run
// in which everything was dropped would prove little.
constexpr std::uint32_t kPeer = 0x0A000001, kLocal = 0x0A000002, kDns = 0x0A000035;

// Makes 0 to 3 edits on its own copy, so about one datagram in four passes unchanged. The loop
// stops once the datagram is empty, as the remainders by its size would then divide by zero.
Bytes Mutate(Bytes d, std::mt19937& g) {
  const int edits = static_cast<int>(g() % 4);
  for (int i = 0; i < edits && !d.empty(); ++i) {
    switch (g() % 4) {
      case 0:
        d[g() % d.size()] = static_cast<std::uint8_t>(g());
        break;
      case 1:
        // The new length runs from 0 to the present one, so this may empty the datagram or leave
        // it whole.
        d.resize(g() % (d.size() + 1));
        break;
      case 2:
        d.insert(d.end(), g() % 16, static_cast<std::uint8_t>(g()));
        break;
      default:  // keep the header checksum right so that the deeper checks are reached
        // A shorter datagram may not even have octets 10 and 11. The field is zeroed first because
        // the sum is taken over the header with an empty checksum.
        if (d.size() >= 20) {
          d[10] = d[11] = 0;
          const std::uint16_t s = ip_link::checksum(d.data(), 20);
          d[10] = static_cast<std::uint8_t>(s >> 8);
          d[11] = static_cast<std::uint8_t>(s);
        }
        break;
    }
  }
  return d;
}

// Half of the results are fragments, a quarter UDP and a quarter ICMP. The data has at most 2,999
// octets, which the UDP case cuts to below 1,400 (2,999 leaves 199) and the ICMP case to below
// 100.
Bytes Seed(std::mt19937& g) {
  const Bytes data = ip_link::pattern(g() % 3000, static_cast<std::uint8_t>(g()));
  switch (g() % 4) {
    case 0:
      return ip_link::ip({},
                         ip_link::udp(kPeer, kLocal, 53, 7000, Bytes(data.begin(), data.begin() + data.size() % 1400)));
    case 1:
      return ip_link::ip({.proto = 1}, ip_link::icmp(static_cast<std::uint8_t>(g() % 2 ? 8 : 3), 3,
                                                     Bytes(data.begin(), data.begin() + data.size() % 100)));
    default: {  // a fragment of a larger datagram
      const Bytes u = ip_link::udp(kPeer, kLocal, 53, 7000, data);
      // Offsets are multiples of 8, the unit of the fragment field. When the size is itself a
      // multiple, the offset may equal it: 3,000 octets allow 3,000, which leaves an empty
      // fragment.
      const std::size_t off = (g() % (u.size() / 8 + 1)) * 8;
      // At most 8 * 185 = 1,480 octets, which with a 20-octet header makes 1,500.
      const std::size_t n = std::min<std::size_t>(u.size() - std::min(off, u.size()), 8 * (1 + g() % 185));
      const bool more = off + n < u.size();
      // With only eight identifiers, pieces of unrelated datagrams meet in the same reassembly,
      // where they overlap or leave gaps.
      return ip_link::ip({.id = static_cast<std::uint16_t>(g() % 8),
                          .frag = static_cast<std::uint16_t>((more ? 0x2000 : 0) | (off / 8))},
                         Bytes(u.begin() + static_cast<long>(std::min(off, u.size())),
                               u.begin() + static_cast<long>(std::min(off + n, u.size()))));
    }
  }
}

TEST(IpInputStress, MutatedDatagramsNeverBreakTheStack) {
  ip_rig::Setup s;
  // The waits below add up to 217 s, six of 31 s in the loop and one after it, and the limit has
  // to exceed that.
  s.limit = board::from_s(400);
  ip_rig::run(s, [] {
    ip_link::open();
    IPSocket h = 0;
    const u16 app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, 0, &h, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_bind(h, kLocal, 7000), ENIP_OK);
    // Port and peer are those Seed writes into its UDP headers; with others the socket would not
    // get the datagrams.
    ASSERT_EQ(enip_socket_connect(h, kPeer, 53), ENIP_OK);
    std::mt19937 g(20261219);
    Bytes buf(9000);
    int read = 0, replies = 0;
    for (int i = 0; i < 3000; ++i) {
      ip_link::deliver(Mutate(Seed(g), g));
      std::uint32_t n = 0;
      // Emptied in every round, as the socket's input queue is bounded and would soon refuse
      // datagrams.
      while (enip_socket_recvfrom(h, nullptr, nullptr, buf.data(), static_cast<std::uint32_t>(buf.size()), &n) ==
             ENIP_OK)
        ++read;
      if (i % 500 == 499) ip_rig::wait_ms(31000);  // reassembly records time out
      replies += static_cast<int>(ip_link::take_sent().size());
    }
    EXPECT_GT(read, 300) << "datagrams and reassembled fragments got through";
    EXPECT_GT(replies, 50) << "echo requests were answered";
    ip_rig::wait_ms(31000);
    ip_rig::take_reports(ENIP_ERR_CODE_INQUEUE_FULL);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("after the mutated datagrams");
  });
}

// Answers carrying the query's identifier, of random records and names with compression
// pointers anywhere (forwards, onto themselves, in loops).
TEST(DnrAnswerStress, RandomAnswersToTheQueryNeverBreakTheResolver) {
  ip_rig::Setup s;
  s.limit = board::from_s(1500);
  s.more_tasks = {{DNR_TASK, 110, ip_link::resolver_task}};
  ip_rig::run(s, [] {
    const ip_link::Link l = ip_link::open({.dns1 = kDns});
    dnr0_0Init();
    std::mt19937 g(50);
    TDNRHostent he{};
    int answered = 0;
    for (int i = 0; i < 1500; ++i) {
      u32 len = sizeof he;
      const std::string name = "h" + std::to_string(i) + (i % 2 ? ".example" : ".bb.example.org");
      const u8 r = bsd_gethostbyname(name.c_str(), &he, &len, l.instance, 0);
      if (r >= DNR_NB_REQUESTS) continue;
      const auto q = ip_link::take_sent();
      // 40 octets are the IP, UDP and DNS headers (20 + 8 + 12), so the writes to m[2], m[3] and
      // m[7] stay inside the message.
      if (q.size() != 1 || q[0].size() < 40) continue;
      const Bytes& d = q[0];
      const std::uint16_t port = static_cast<std::uint16_t>(d[20] << 8 | d[21]);
      Bytes m(d.begin() + 28, d.end());  // the query itself
      // Sets the response bit, in some rounds a result code up to 5, and an answer count of 1 to 4
      // that need not match the records appended below.
      m[2] = 0x81;
      m[3] = static_cast<std::uint8_t>(0x80 | (g() % 4 == 0 ? g() % 6 : 0));
      m[7] = static_cast<std::uint8_t>(1 + g() % 4);
      const int extra = static_cast<int>(g() % 80);
      for (int k = 0; k < extra; ++k) {
        const std::uint32_t pick = g() % 6;
        if (pick == 0) {
          m.push_back(0xC0);
          // The offset may lie up to 7 octets past the present end, and only its low octet is
          // kept.
          m.push_back(static_cast<std::uint8_t>(g() % (m.size() + 8)));
        } else if (pick == 1) {
          // The name points at offset 12, the question's own. As type 1 the four octets are an
          // address; as type 5 they are read as a name whose second label claims 3 octets where
          // one is left.
          const Bytes rr = {0xC0, 12, 0, static_cast<std::uint8_t>(g() % 2 ? 1 : 5), 0, 1, 0, 0, 0, 60, 0, 4, 1,
                            2,    3,  4};
          m.insert(m.end(), rr.begin(), rr.end());
        } else {
          m.push_back(static_cast<std::uint8_t>(g()));
        }
      }
      ip_link::deliver(ip_link::ip({.src = kDns, .dst = kLocal}, ip_link::udp(kDns, kLocal, 53, port, m)));
      ++answered;
      // Every request is reset whether or not the answer settled it; otherwise pending ones would
      // use up the table and later lookups would be skipped.
      for (u16 k = 0; k < DNR_NB_REQUESTS; ++k) dnr_reset_request(k);
      // Drops anything sent since the query, so that the next round finds its own query alone.
      ip_link::take_sent();
    }
    EXPECT_GT(answered, 1000) << "most lookups were queries answered";
    for (u16 k = 0; k < DNR_NB_REQUESTS; ++k) dnr_reset_request(k);
    ip_link::take_sent();
    for (std::uint32_t code = 0x34011400; code < 0x34011600; ++code) ip_rig::take_reports(code);
    ip_rig::take_reports(0x3401170D);
    ip_rig::expect_pools_balanced("after the random answers");
  });
}

}  // namespace
