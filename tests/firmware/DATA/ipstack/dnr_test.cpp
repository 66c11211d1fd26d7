// The resolver (process 50 in its task) against answers hand-encoded after RFC 1035, its queries
// read by tshark: localhost, answers with aliases, the cache and its TTL, name errors, a silent
// server, a refused server and answers about other names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsd.h"
#include "dnr.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "tshark.h"

namespace {

using ip_link::Bytes;
constexpr std::uint32_t kDns1 = 0x0A000035, kDns2 = 0x0A000036, kLocal = 0x0A000002;

ip_rig::Setup WithResolver(int seconds = 5) {
  ip_rig::Setup s;
  s.limit = board::from_s(seconds);
  s.more_tasks = {{DNR_TASK, 110, ip_link::resolver_task}};
  return s;
}

ip_link::Link Open() {
  const ip_link::Link l = ip_link::open({.dns1 = kDns1, .dns2 = kDns2});
  dnr0_0Init();
  return l;
}

// A query the resolver sent: its identifier, source port, server and question name.
struct Query {
  std::uint16_t id = 0, port = 0;
  std::uint32_t server = 0;
  Bytes question;  // name, type and class, as sent
};
Query Parse(const Bytes& d) {
  Query q;
  q.server = static_cast<std::uint32_t>(d[16] << 24 | d[17] << 16 | d[18] << 8 | d[19]);
  q.port = static_cast<std::uint16_t>(d[20] << 8 | d[21]);
  q.id = static_cast<std::uint16_t>(d[28] << 8 | d[29]);
  q.question.assign(d.begin() + 40, d.end());
  return q;
}

Bytes Name(const std::string& n) {
  Bytes b;
  std::size_t at = 0;
  while (at < n.size()) {
    std::size_t dot = n.find('.', at);
    if (dot == std::string::npos) dot = n.size();
    b.push_back(static_cast<std::uint8_t>(dot - at));
    b.insert(b.end(), n.begin() + static_cast<long>(at), n.begin() + static_cast<long>(dot));
    at = dot + 1;
  }
  b.push_back(0);
  return b;
}
struct Rr {
  Bytes owner;
  std::uint16_t type;
  std::uint32_t ttl;
  Bytes data;
};
Bytes A(std::uint32_t a) {
  return {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
          static_cast<std::uint8_t>(a)};
}
// The answer datagram from the server to the query's port.
Bytes Answer(const Query& q, std::uint8_t rcode, const std::vector<Rr>& rrs, std::int32_t id = -1) {
  const std::uint16_t i = id < 0 ? q.id : static_cast<std::uint16_t>(id);
  Bytes m = {static_cast<std::uint8_t>(i >> 8),
             static_cast<std::uint8_t>(i),
             0x81,
             static_cast<std::uint8_t>(0x80 | rcode),
             0,
             1,
             0,
             static_cast<std::uint8_t>(rrs.size()),
             0,
             0,
             0,
             0};
  m.insert(m.end(), q.question.begin(), q.question.end());
  for (const Rr& r : rrs) {
    m.insert(m.end(), r.owner.begin(), r.owner.end());
    const Bytes f = {0,
                     static_cast<std::uint8_t>(r.type),
                     0,
                     1,
                     static_cast<std::uint8_t>(r.ttl >> 24),
                     static_cast<std::uint8_t>(r.ttl >> 16),
                     static_cast<std::uint8_t>(r.ttl >> 8),
                     static_cast<std::uint8_t>(r.ttl),
                     0,
                     static_cast<std::uint8_t>(r.data.size())};
    m.insert(m.end(), f.begin(), f.end());
    m.insert(m.end(), r.data.begin(), r.data.end());
  }
  return ip_link::ip({.src = q.server, .dst = kLocal}, ip_link::udp(q.server, kLocal, 53, q.port, m));
}

std::vector<t_dnr_NotificationInd> Results() {
  std::vector<t_dnr_NotificationInd> v;
  for (const auto& r : ip_rig::received(DNR_NOTIFICATION_IND, ip_rig::kApp1))
    v.push_back(r.As<t_dnr_NotificationInd>());
  return v;
}

std::vector<Bytes> g_queries;

TEST(Dnr, LocalhostAtOnceAndAnAnswerWithAliasesThenFromTheCacheUntilItsShortestTtl) {
  g_queries.clear();
  ip_rig::run(WithResolver(80), [] {
    const ip_link::Link l = Open();
    TDNRHostent he{};
    u32 len = sizeof he;
    for (const char* n : {"localhost", "LOCALHOST", "LocalHost"}) {
      ASSERT_EQ(bsd_gethostbyname(n, &he, &len, l.instance, 0), DNR_DONE) << n;
      EXPECT_STREQ(he.s_Hostent.h_name, "localhost");
      EXPECT_EQ(bsd_ntohl(*reinterpret_cast<u32*>(he.s_Hostent.h_addr_list[0])), 0x7F000001u);
    }
    EXPECT_TRUE(ip_link::take_sent().empty());
    // With a trailing dot it is a name to look up; its query carries the name and no dot.
    EXPECT_EQ(bsd_gethostbyname("localhost.", &he, &len, l.instance, 0), 0);
    const auto dot = ip_link::take_sent();
    ASSERT_EQ(dot.size(), 1u);
    g_queries.push_back(dot[0]);
    EXPECT_EQ(Parse(dot[0]).server, kDns1);
    dnr_reset_request(0);

    // www.example.org: a chain of three aliases, A records with TTLs of 300 and 60.
    ASSERT_EQ(bsd_gethostbyname("www.example.org", &he, &len, l.instance, 0), 0);
    const auto sent = ip_link::take_sent();
    ASSERT_EQ(sent.size(), 1u);
    g_queries.push_back(sent[0]);
    const Query q = Parse(sent[0]);
    EXPECT_EQ(q.server, kDns2) << "the connection's servers take turns";
    const Bytes ptr_q = {0xC0, 12};  // the question's name
    ip_link::deliver(Answer(q, 0,
                            {{ptr_q, 5, 600, Name("a.example.net")},
                             {Name("a.example.net"), 5, 600, Name("b.example.net")},
                             {Name("b.example.net"), 5, 600, Name("c.example.net")},
                             {Name("c.example.net"), 1, 300, A(0x5DB8D822)},
                             {Name("C.Example.Net"), 1, 60, A(0x5DB8D823)},
                             {Name("evil.example"), 1, 600, A(0x01020304)}}));
    const auto res = Results();
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].v_DnrStatus, DNR_DONE);
    EXPECT_EQ(res[0].v_RequestId, 0);
    EXPECT_EQ(res[0].v_HostAddr, 0x5DB8D822u);
    EXPECT_STREQ(res[0].a_HostName, "a.example.net");
    // From the cache, at once: both addresses, the unrelated owner's left out.
    ASSERT_EQ(bsd_gethostbyname("www.example.org", &he, &len, l.instance, 0), DNR_DONE);
    EXPECT_STREQ(he.s_Hostent.h_name, "a.example.net");
    ASSERT_NE(he.s_Hostent.h_aliases[0], nullptr);
    EXPECT_STREQ(he.s_Hostent.h_aliases[0], "www.example.org");
    EXPECT_EQ(he.s_Hostent.h_aliases[1], nullptr);
    ASSERT_NE(he.s_Hostent.h_addr_list[1], nullptr);
    EXPECT_EQ(bsd_ntohl(*reinterpret_cast<u32*>(he.s_Hostent.h_addr_list[1])), 0x5DB8D823u);
    EXPECT_EQ(he.s_Hostent.h_addr_list[2], nullptr);
    EXPECT_TRUE(ip_link::take_sent().empty());
    ip_rig::wait_ms(59000);
    EXPECT_EQ(bsd_gethostbyname("www.example.org", &he, &len, l.instance, 0), DNR_DONE) << "59 s: still kept";
    ip_rig::wait_ms(2000);
    EXPECT_EQ(bsd_gethostbyname("www.example.org", &he, &len, l.instance, 0), 0) << "61 s: asked again";
    EXPECT_EQ(ip_link::take_sent().size(), 1u);
    dnr_reset_request(0);
    ip_rig::take_reports(0x3401141A);
    ip_rig::expect_pools_balanced("resolver");
  });
  if (!tshark::present()) return;
  const std::string t = tshark::read_pdus(
      g_queries, "ip",
      "-o udp.check_checksum:TRUE -T fields -E separator=, -e udp.dstport -e udp.checksum.status -e dns.flags.response "
      "-e dns.flags.recdesired -e dns.count.queries -e dns.qry.name -e dns.qry.type -e dns.qry.class");
  EXPECT_EQ(t, "53,1,0,1,1,localhost,1,0x0001\n53,1,0,1,1,www.example.org,1,0x0001\n");
}

// Ends of a request that does not resolve, by the server's answers (or its silence).
struct FailCase {
  const char* name;
  int answers;         // how many answers the test gives (each after a query)
  std::uint8_t rcode;  // of every answer
  bool refuse;         // the server's port is unreachable instead (ICMP)
  std::uint8_t cause;
  std::uint32_t after_ms;  // simulated time before the failure is seen
};
class DnrFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(DnrFails, EndWithTheirCause) {
  const FailCase c = GetParam();
  ip_rig::run(WithResolver(90), [&c] {
    const ip_link::Link l = Open();
    TDNRHostent he{};
    u32 len = sizeof he;
    ASSERT_EQ(bsd_gethostbyname("nowhere.example", &he, &len, l.instance, 0), 0);
    std::vector<std::uint32_t> servers;
    for (int i = 0; i < c.answers && Results().empty(); ++i) {
      const auto s = ip_link::take_sent();
      ASSERT_EQ(s.size(), 1u) << "query " << i;
      const Query q = Parse(s[0]);
      servers.push_back(q.server);
      if (c.refuse) {
        Bytes quoted(s[0].begin(), s[0].begin() + 28);
        Bytes body(4, 0);
        body.insert(body.end(), quoted.begin(), quoted.end());
        ip_link::deliver(ip_link::ip({.src = q.server, .proto = 1}, ip_link::icmp(3, 3, body)));
      } else {
        ip_link::deliver(Answer(q, c.rcode, {}));
      }
    }
    ip_rig::wait_ms(c.after_ms);
    const auto r = Results();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].v_DnrStatus, DNR_FAILED);
    EXPECT_EQ(r[0].v_DnrErrorCause, c.cause);
    EXPECT_EQ(r[0].v_HostAddr, 0u);
    if (c.refuse) {
      ASSERT_GE(servers.size(), 2u);
      EXPECT_EQ(servers[0], kDns1);
      EXPECT_EQ(servers[1], kDns2) << "the other server after error 217";
    }
    ip_link::take_sent();
    for (std::uint32_t code : {0x34011400u + 26, 0x34011400u + 217, 0x340115D9u}) ip_rig::take_reports(code);
    ip_rig::expect_pools_balanced(c.name);
  });
}
INSTANTIATE_TEST_SUITE_P(Cases, DnrFails,
                         ::testing::Values(FailCase{"NameError", 1, 3, false, DNR_NAME_ERROR, 0},
                                           FailCase{"ServerFailure", 1, 2, false, DNR_SERVER_FAILURE, 0},
                                           FailCase{"RefusedOtherRcodeSixTimes", 6, 5, false, DNR_NO_ANSWER, 0},
                                           FailCase{"Silent", 0, 0, false, DNR_NO_ANSWER, 61000},
                                           FailCase{"PortUnreachableSwitchesServers", 6, 0, true, DNR_NO_ANSWER, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Dnr, AFourthNameWhileThreeArePendingFindsNoEntry) {
  ip_rig::run(WithResolver(), [] {
    const ip_link::Link l = Open();
    TDNRHostent he{};
    u32 len = sizeof he;
    for (const char* n : {"a.example", "b.example", "c.example"})
      EXPECT_LT(bsd_gethostbyname(n, &he, &len, l.instance, 0), DNR_NB_REQUESTS) << n;
    EXPECT_EQ(bsd_gethostbyname("d.example", &he, &len, l.instance, 0), DNR_FAILED);
    EXPECT_TRUE(ip_rig::take_report(0x3401170D));
    const auto r = Results();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].v_DnrErrorCause, DNR_NO_ENTRY);
    u32 small = 16;
    EXPECT_EQ(bsd_gethostbyname("e.example", &he, &small, l.instance, 0), DNR_BAD_ARGS) << "a buffer too small";
    EXPECT_EQ(small, sizeof(TDNRHostent));
    EXPECT_EQ(bsd_gethostbyname("", &he, &len, l.instance, 0), DNR_BAD_ARGS);
    for (u16 i = 0; i < 3; ++i) dnr_reset_request(i);
    ip_link::take_sent();
    ip_rig::expect_pools_balanced("pending");
  });
}

// The reverse lookup: 127.0.0.0/8 is localhost at once; another address is a PTR query for its
// in-addr.arpa name (RFC 1035 section 3.5), and the PTR target becomes the entry's name.
TEST(Dnr, ReverseLookupAsksForThePtrNameAndTheOwnNameIsLocalhost) {
  std::vector<Bytes> queries;
  ip_rig::run(WithResolver(), [&queries] {
    const ip_link::Link l = Open();
    char own[16];
    EXPECT_EQ(bsd_gethostname(own, 9), -1) << "no room for the name and its end";
    ASSERT_EQ(bsd_gethostname(own, sizeof own), 0);
    EXPECT_STREQ(own, "localhost");
    TDNRHostent he{};
    u32 len = sizeof he;
    const u8 loop[4] = {127, 0, 0, 9}, addr[4] = {10, 1, 2, 3};
    ASSERT_EQ(bsd_gethostbyaddr(loop, 4, 1, &he, &len, l.instance, 0), DNR_DONE);
    EXPECT_STREQ(he.s_Hostent.h_name, "localhost");
    EXPECT_EQ(bsd_gethostbyaddr(addr, 16, 1, &he, &len, l.instance, 0), DNR_BAD_ARGS);
    EXPECT_EQ(bsd_gethostbyaddr(addr, 4, 2, &he, &len, l.instance, 0), DNR_BAD_ARGS);
    EXPECT_TRUE(ip_link::take_sent().empty());
    ASSERT_EQ(bsd_gethostbyaddr(addr, 4, 1, &he, &len, l.instance, 0), 0);
    const auto sent = ip_link::take_sent();
    ASSERT_EQ(sent.size(), 1u);
    queries = sent;
    const Query q = Parse(sent[0]);
    ip_link::deliver(Answer(q, 0, {{{0xC0, 12}, 12, 300, Name("host.example.org")}}));
    const auto res = Results();
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].v_DnrStatus, DNR_DONE);
    EXPECT_STREQ(res[0].a_HostName, "host.example.org");
    EXPECT_EQ(res[0].v_HostAddr, 0x0A010203u) << "the address asked about";
    ip_rig::expect_pools_balanced("reverse");
  });
  if (!tshark::present()) return;
  EXPECT_EQ(tshark::read_pdus(queries, "ip", "-T fields -E separator=, -e dns.qry.name -e dns.qry.type"),
            "3.2.1.10.in-addr.arpa,12\n");
}

}  // namespace

// Datagrams that answer no query of the request (another identifier) are left aside but do not
// move its deadline: with 50 of them, one a second, the query still goes again every 10 s and the
// request fails with cause 11 when the sixth wait ends, 60 s after the first query, as with a
// silent server (RFC 1035 7.3: an answer whose identifier does not match is discarded).
TEST(Dnr, ForeignDatagramsDoNotMoveTheDeadline) {
  ip_rig::run(WithResolver(130), [] {
    const ip_link::Link l = Open();
    TDNRHostent he{};
    u32 len = sizeof he;
    ASSERT_EQ(bsd_gethostbyname("slow.example", &he, &len, l.instance, 0), 0);
    auto s = ip_link::take_sent();
    ASSERT_EQ(s.size(), 1u);
    const Query q = Parse(s[0]);
    const std::uint16_t other = static_cast<std::uint16_t>(q.id ^ 0x5A5A);
    std::vector<int> resent_at;  // ms after the first query
    auto& events = board::the_board().events;
    const board::Cycles t0 = events.now();
    ip_rig::wait_ms(500);
    for (int i = 0; i < 50; ++i) {
      ip_link::deliver(Answer(q, 0, {{{0xC0, 12}, 1, 600, A(0x01020304)}}, other));
      ip_rig::wait_ms(1000);
      for (const auto& d : ip_link::take_sent()) {
        EXPECT_EQ(Parse(d).id, q.id) << "the same query again";
        resent_at.push_back(static_cast<int>(board::to_ms(events.now() - t0)));
      }
    }
    // The five resends were due at 10, 20, 30, 40 and 50 s; each is seen at the end of the second
    // it fell in (a wait lasts whole kernel ticks, so a little more than 1 s).
    ASSERT_EQ(resent_at.size(), 5u) << "a resend every 10 s";
    for (std::size_t k = 0; k < resent_at.size(); ++k) {
      EXPECT_GE(resent_at[k], 10000 * static_cast<int>(k + 1)) << k;
      EXPECT_LE(resent_at[k], 10000 * static_cast<int>(k + 1) + 1100) << k;
    }
    int failed_at = -1;
    while (failed_at < 0 && board::to_ms(events.now() - t0) < 70000) {
      if (!Results().empty()) failed_at = static_cast<int>(board::to_ms(events.now() - t0));
      if (failed_at < 0) ip_rig::wait_ms(100);
    }
    EXPECT_GE(failed_at, 60000) << "the request ends at its deadline, 60 s after the query";
    EXPECT_LE(failed_at, 60300);
    const auto r = Results();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].v_DnrStatus, DNR_FAILED);
    EXPECT_EQ(r[0].v_DnrErrorCause, DNR_NO_ANSWER);
    EXPECT_TRUE(ip_link::take_sent().empty());
    // The request, its entry and its slot are free again: a new name gets request 0.
    EXPECT_EQ(bsd_gethostbyname("next.example", &he, &len, l.instance, 0), 0);
    ip_link::take_sent();
    dnr_reset_request(0);
    ip_rig::expect_pools_balanced("foreign datagrams");
  });
}
