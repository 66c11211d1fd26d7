// The PPP client over the data service manager's buffers against a scripted PPP peer
// (tests/support/data/ppp_peer.h, built from RFC 1661, 1662, 1332, 1877, 1334 and 1994): the
// connection brought up by the link driver's entry, the negotiation cases, the authentication
// methods and their failures, and the driver's timers in simulated time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../../../../firmware/DATA/ipstack/srce/enip_ppp.h"
#include "../../../../../firmware/DATA/ipstack/srce/enip_pppc.h"
#include "dsm_call.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "ppp_peer.h"

namespace {

using ppp_peer::Bytes;
using ppp_peer::cp;
using ppp_peer::Frame;
using ppp_peer::kChap;
using ppp_peer::kIp;
using ppp_peer::kIpcp;
using ppp_peer::kLcp;
using ppp_peer::kPap;
using ppp_peer::opt32;
using ppp_peer::Peer;
using ppp_peer::Policy;

struct Link {
  std::uint8_t instance = ENIP_NO_SLOT;
  std::uint8_t slot = ENIP_NO_SLOT;
  TPPP* ppp() const { return slot < ENIP_NB_DRIVERS ? static_cast<TPPP*>(gPPP[slot]) : nullptr; }
  AutoState state() const { return ppp() ? ppp()->itsModule.itsAuto.itsState : PPP_ST_DOWN; }
};

// An application entry over a PPP client that the link driver's entry started.
Link Up(const std::string& user = "web", const std::string& password = "secret") {
  Link l;
  EXPECT_EQ(enip_stack_init(), ENIP_OK);
  l.instance = enip_appl_attach(ENIP_NTYPE_CSD, 0, Rtk_Identity(0, ip_rig::kApp1), Rtk_Identity(2, PROCESS_DCM), 0);
  EXPECT_NE(l.instance, ENIP_NO_SLOT);
  t_IPNetDesc d{};
  d.ipn_ntype = ENIP_NTYPE_CSD;
  std::memcpy(d.username, user.data(), user.size() < 32 ? user.size() : 32);
  std::memcpy(d.password, password.data(), password.size() < 32 ? password.size() : 32);
  d.username_len = static_cast<std::uint16_t>(user.size());
  d.password_len = static_cast<std::uint16_t>(password.size());
  EXPECT_EQ(_bsd_pppc_gsm_up(l.instance, &d), ENIP_OK);
  l.slot = static_cast<std::uint8_t>(gStackTaskId[l.instance].ipa_drv_id);
  EXPECT_NE(l.ppp(), nullptr);
  return l;
}

// The link events the data call manager was told, in order (0 up, 1 down, 2 failure).
std::vector<int> DcmEvents() {
  std::vector<int> v;
  for (const auto& r : ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM))
    v.push_back(r.Body<t_tcpip_SockNotificationInd>().v_Event);
  return v;
}

Bytes Data(const Frame& f) { return Bytes(f.info.begin() + 4, f.info.end()); }

const Bytes kPapOption = {0x03, 0x04, 0xC0, 0x23};
Bytes ChapOption(std::uint8_t algo) { return {0x03, 0x05, 0xC2, 0x23, algo}; }

// A peer asking for that authentication option (and protocol), with further changes.
std::function<void(Policy&)> Asks(const Bytes& option, std::uint16_t auth, std::function<void(Policy&)> more = {}) {
  return [option, auth, more](Policy& p) {
    p.lcp_options = option;
    p.auth = auth;
    if (more) more(p);
  };
}

ip_rig::Setup Long() {
  ip_rig::Setup s;
  s.limit = board::from_s(60);
  return s;
}

// The first request carries only the receive map 0x000A0000; the peer's magic number and
// compressions are rejected, its map Nak'ed up to 0x000A0000; IPCP asks 0.0.0.0 and both name
// servers, adopts the peer's Nak values, and the interface comes up with the address and name
// server; a UDP datagram goes out as an IP frame and the answer comes back to the socket.
TEST(PppClient, NegotiatesLcpAndIpcpWithNameServersAndCarriesUdp) {
  ip_rig::run(Long(), [] {
    dsm_call::Call call(dsm_call::Transparent());
    ASSERT_TRUE(call.ok());
    Policy pol;
    pol.lcp_options = {0x01, 0x04, 0x05, 0xDC, 0x02, 0x06, 0,    0,    0,    0,
                       0x05, 0x06, 0x12, 0x34, 0x56, 0x78, 0x07, 0x02, 0x08, 0x02};
    pol.dns2 = 0xC0000236;
    Peer peer(pol);
    const Link l = Up();
    peer.run_ms(200);
    const auto lcp_req = peer.client_frames(kLcp, 1);
    ASSERT_FALSE(lcp_req.empty());
    EXPECT_EQ(Data(lcp_req[0]), (Bytes{0x02, 0x06, 0x00, 0x0A, 0x00, 0x00})) << "only the ACCM option";
    const auto rej = peer.client_frames(kLcp, 4);
    ASSERT_EQ(rej.size(), 1u);
    EXPECT_EQ(Data(rej[0]), (Bytes{0x05, 0x06, 0x12, 0x34, 0x56, 0x78, 0x07, 0x02, 0x08, 0x02}));
    const auto nak = peer.client_frames(kLcp, 3);
    ASSERT_EQ(nak.size(), 1u);
    EXPECT_EQ(Data(nak[0]), (Bytes{0x02, 0x06, 0x00, 0x0A, 0x00, 0x00})) << "the map with the client's bits";
    ASSERT_EQ(peer.client_frames(kLcp, 2).size(), 1u);
    const auto ipcp_req = peer.client_frames(kIpcp, 1);
    ASSERT_EQ(ipcp_req.size(), 2u);
    EXPECT_EQ(Data(ipcp_req[0]), (Bytes{3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0}));
    EXPECT_EQ(Data(ipcp_req[1]), (Bytes{3, 6, 192, 0, 2, 2, 129, 6, 192, 0, 2, 53, 131, 6, 192, 0, 2, 54}));
    EXPECT_NE(ipcp_req[0].info[1], ipcp_req[1].info[1]) << "a new identifier after the Nak";
    EXPECT_EQ(l.state(), PPP_ST_UP);
    EXPECT_EQ(DcmEvents(), (std::vector<int>{IPSTACK_EV_LINK_UP}));
    EXPECT_EQ(enip_ppp_get_remote_ip(l.ppp()), 0xC0000201u);
    TIPInterface* itf = enip_iph_find_IF(0xC0000202);
    ASSERT_NE(itf, nullptr) << "the interface of 192.0.2.2";
    EXPECT_EQ(itf->itsDriverInfo.itsDNS1, 0xC0000235u);
    EXPECT_EQ(itf->itsDriverInfo.itsDNS2, 0xC0000236u);
    EXPECT_EQ(peer.bad_fcs(), 0);

    // UDP out and back through the link.
    IPSocket s = 0;
    const std::uint16_t app = l.instance;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, ENIP_PROTO_UDP, &s, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_bind(s, 0xC0000202, 5000), ENIP_OK);
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(enip_socket_sendto(s, 0xC0000201, 7, hello, sizeof hello), ENIP_OK);
    peer.run_ms(100);
    const auto ip = peer.client_frames(kIp);
    ASSERT_EQ(ip.size(), 1u);
    const Bytes& d = ip[0].info;
    ASSERT_EQ(d.size(), 20u + 8 + 5);
    EXPECT_EQ(d[9], 17);
    EXPECT_EQ(Bytes(d.begin() + 12, d.begin() + 20), (Bytes{192, 0, 2, 2, 192, 0, 2, 1}));
    EXPECT_EQ(Bytes(d.end() - 5, d.end()), Bytes(hello, hello + 5));
    // The datagram back: addresses and ports exchanged, the UDP checksum left out (RFC 768).
    Bytes back = d;
    std::copy(d.begin() + 16, d.begin() + 20, back.begin() + 12);
    std::copy(d.begin() + 12, d.begin() + 16, back.begin() + 16);
    std::copy(d.begin() + 22, d.begin() + 24, back.begin() + 20);
    std::copy(d.begin() + 20, d.begin() + 22, back.begin() + 22);
    back[26] = back[27] = 0;
    back[10] = back[11] = 0;
    std::uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum += static_cast<std::uint32_t>(back[i] << 8 | back[i + 1]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    back[10] = static_cast<std::uint8_t>(~sum >> 8);
    back[11] = static_cast<std::uint8_t>(~sum);
    peer.send(kIp, back);
    peer.run_ms(100);
    std::uint8_t got[16] = {};
    IPAddress from = 0;
    IPPort port = 0;
    std::uint32_t len = 0;
    ASSERT_EQ(enip_socket_recvfrom(s, &from, &port, got, sizeof got, &len), ENIP_OK);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(from, 0xC0000201u);
    EXPECT_EQ(std::memcmp(got, hello, 5), 0);
    EXPECT_EQ(enip_socket_destroy(s), ENIP_OK);

    // Taken down by the link driver's entry: Terminate-Request, the peer's Ack, driver down.
    _bsd_pppc_gsm_down(l.instance);
    peer.run_ms(200);
    EXPECT_EQ(peer.client_frames(kLcp, 5).size(), 1u);
    EXPECT_EQ(gPPP[l.slot], nullptr) << "the slot was dismantled";
    EXPECT_EQ(DcmEvents(), (std::vector<int>{IPSTACK_EV_LINK_UP, IPSTACK_EV_LINK_FAILURE, IPSTACK_EV_LINK_DOWN}));
    ip_rig::expect_pools_balanced("after the link");
  });
}

// Negotiation cases: each a peer that deviates once, and what the client does.
struct Case {
  const char* name;
  std::function<void(Policy&)> setup;
  std::uint32_t run_ms;
  std::function<void(Peer&, const Link&)> check;
  std::string user = "web", password = "secret";
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ip_rig::run(Long(), [&c] {
      dsm_call::Call call(dsm_call::Transparent());
      ASSERT_TRUE(call.ok());
      Policy pol;
      c.setup(pol);
      Peer peer(pol);
      const Link l = Up(c.user, c.password);
      peer.run_ms(c.run_ms);
      c.check(peer, l);
      EXPECT_EQ(peer.bad_fcs(), 0) << "every client frame had a good check sequence";
    });
  }
}

// The connection failed with that cause and socket error, reported to the data call manager
// before the link went down.
void ExpectFailed(const Link& l, PPPFailureCause cause, s32 error) {
  EXPECT_EQ(gStackTaskId[l.instance].ipa_fcause, cause);
  EXPECT_EQ(gStackTaskId[l.instance].ipa_bsd_errno, error);
  const std::vector<int> ev = DcmEvents();
  ASSERT_GE(ev.size(), 1u);
  EXPECT_EQ(ev[0], IPSTACK_EV_LINK_FAILURE);
}

// Answers the client's LCP requests with a Nak of that content.
std::function<bool(Peer&, const Frame&)> NakLcp(Bytes options) {
  return [options](Peer& peer, const Frame& f) {
    if (f.proto != kLcp || f.info[0] != 1) return false;
    peer.send(kLcp, cp(3, f.info[1], options));
    return true;
  };
}

Bytes Echo(std::uint8_t id) { return cp(9, id, {0, 0, 0, 0, 'p', 'i', 'n', 'g'}); }

TEST(PppClient, NegotiationTable) {
  RunCases({
      {"CHAP with algorithm 0x81 is Nak'ed with CHAP-MD5 and answered with MD5 (RFC 1994)",
       Asks(ChapOption(0x81), kChap), 500,
       [](Peer& peer, const Link& l) {
         const auto nak = peer.client_frames(kLcp, 3);
         ASSERT_EQ(nak.size(), 1u);
         EXPECT_EQ(Data(nak[0]), ChapOption(5));
         const auto resp = peer.client_frames(kChap, 2);
         ASSERT_EQ(resp.size(), 1u);
         EXPECT_EQ(resp[0].info[1], 0x21) << "the challenge's identifier";
         // MD5(0x21 "secret" 00..0F), as openssl dgst -md5 gives it.
         const Bytes value = {0x1f, 0x8d, 0x94, 0x8f, 0xd4, 0xcc, 0x6d, 0x2c,
                              0x3f, 0xa4, 0x8b, 0x7e, 0xb9, 0x3a, 0x01, 0x42};
         Bytes expected = {16};
         expected.insert(expected.end(), value.begin(), value.end());
         expected.insert(expected.end(), {'w', 'e', 'b'});
         EXPECT_EQ(Data(resp[0]), expected);
         EXPECT_EQ(l.state(), PPP_ST_UP);
       }},
      {"CHAP 0x81 with only PAP allowed is Nak'ed with PAP",
       [](Policy& p) {
         p.lcp_options = ChapOption(0x81);
         p.auth = kPap;
         p.hook = [](Peer&, const Frame&) {
           TPPP* ppp = static_cast<TPPP*>(gPPP[0]);
           if (ppp) ppp->itsLCP.itsAllowedAuth.itsAllowedAuth = PPP_AUTH_PAP;
           return false;
         };
       },
       500,
       [](Peer& peer, const Link&) {
         const auto nak = peer.client_frames(kLcp, 3);
         ASSERT_FALSE(nak.empty());
         EXPECT_EQ(Data(nak[0]), kPapOption);
       }},
      {"CHAP 0x81 with PAP and MS-CHAP allowed is Nak'ed with MS-CHAP, never PAP",
       [](Policy& p) {
         p.lcp_options = ChapOption(0x81);
         p.auth = kChap;
         p.challenge = {1, 2, 3, 4, 5, 6, 7, 8};
         p.hook = [](Peer&, const Frame&) {
           TPPP* ppp = static_cast<TPPP*>(gPPP[0]);
           if (ppp) ppp->itsLCP.itsAllowedAuth.itsAllowedAuth = PPP_AUTH_PAP | PPP_AUTH_MSCHAP;
           return false;
         };
       },
       500,
       [](Peer& peer, const Link&) {
         const auto nak = peer.client_frames(kLcp, 3);
         ASSERT_FALSE(nak.empty());
         EXPECT_EQ(Data(nak[0]), ChapOption(0x80));
       }},
      {"an MRU Nak'ed up to 1600 ends the connection with cause 8",
       [](Policy& p) {
         p.hook = NakLcp({0x01, 0x04, 0x06, 0x40});
       },
       8000,
       [](Peer& peer, const Link& l) {
         ExpectFailed(l, PPP_FC_NEGOTIATION, 217);
         EXPECT_GE(peer.client_frames(kLcp, 5).size(), 1u) << "Terminate-Request";
         EXPECT_EQ(gPPP[l.slot], nullptr);
       }},
      {"an IPCP Nak with 10.1.2.3 becomes the own address", [](Policy& p) { p.client_ip = 0x0A010203; }, 500,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kIpcp, 1);
         ASSERT_GE(req.size(), 2u);
         EXPECT_EQ(Bytes(req[0].info.begin() + 4, req[0].info.begin() + 10), (Bytes{3, 6, 0, 0, 0, 0}));
         EXPECT_EQ(Bytes(req.back().info.begin() + 4, req.back().info.begin() + 10), (Bytes{3, 6, 10, 1, 2, 3}));
         EXPECT_EQ(l.state(), PPP_ST_UP);
         EXPECT_EQ(enip_ppp_get_local_ip(l.ppp()), 0x0A010203u);
         EXPECT_NE(enip_iph_find_IF(0x0A010203), nullptr);
       }},
      {"name-server options rejected: no longer asked, IPCP still opens", [](Policy& p) { p.reject_dns = true; }, 500,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kIpcp, 1);
         ASSERT_GE(req.size(), 2u);
         EXPECT_EQ(Data(req.back()), (Bytes{3, 6, 192, 0, 2, 2}));
         EXPECT_EQ(l.state(), PPP_ST_UP);
         EXPECT_EQ(gIPDriverInfo[l.slot].itsDNS1, ENIP_NO_ADDRESS);
       }},
      {"an unknown protocol gets a Protocol-Reject only once LCP is opened",
       [](Policy& p) {
         p.hook = [](Peer& peer, const Frame& f) {
           if (f.proto == kLcp && f.info[0] == 1 && peer.to_client.empty()) peer.send(0x80FD, cp(1, 7, {}));
           return false;
         };
       },
       500,
       [](Peer& peer, const Link& l) {
         EXPECT_TRUE(peer.client_frames(kLcp, 8).empty()) << "dropped while negotiating";
         ASSERT_EQ(l.state(), PPP_ST_UP);
         peer.send(0x80FD, cp(1, 8, {0x11, 0x22}));
         peer.run_ms(100);
         const auto rej = peer.client_frames(kLcp, 8);
         ASSERT_EQ(rej.size(), 1u);
         EXPECT_EQ(Data(rej[0]), (Bytes{0x80, 0xFD, 1, 8, 0, 6, 0x11, 0x22}));
       }},
      {"flags and aborts: two flags make no frame, 0x7D 0x7E aborts one", [](Policy&) {}, 500,
       [](Peer& peer, const Link& l) {
         ASSERT_EQ(l.state(), PPP_ST_UP);
         Bytes raw = {0x7E, 0x7E, 0x7E};
         const Bytes one = ppp_peer::frame(kLcp, Echo(0x51));
         raw.insert(raw.end(), one.begin(), one.end());
         raw.insert(raw.end(), {0xFF, 0x7D, 0x23, 0xC0, 0x21, 0x09, 0x52, 0x7D, 0x7E});  // aborted
         const Bytes two = ppp_peer::frame(kLcp, Echo(0x53));
         raw.insert(raw.end(), two.begin(), two.end());
         const std::size_t before = peer.from_client.size();
         peer.write_raw(raw);
         peer.run_ms(100);
         ASSERT_EQ(peer.from_client.size(), before + 2);
         const Bytes pong = {0, 0, 0, 0, 'p', 'i', 'n', 'g'};
         EXPECT_EQ(peer.from_client[before].info, cp(10, 0x51, pong));
         EXPECT_EQ(peer.from_client[before + 1].info, cp(10, 0x53, pong));
       }},
      {"unanswered requests every 3 s with one identifier; 18 s end it with cause 5",
       [](Policy& p) { p.silent = true; }, 17500,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kLcp, 1);
         ASSERT_EQ(req.size(), 6u) << "at 0, 3, 6, 9, 12 and 15 s";
         for (std::size_t i = 1; i < req.size(); ++i) {
           EXPECT_EQ(req[i].info, req[0].info) << "the same request, identifier included";
           EXPECT_NEAR(static_cast<double>(req[i].t - req[i - 1].t), 3000.0, 40.0);
         }
         EXPECT_EQ(l.state(), PPP_ST_ESTABLISHING);
         EXPECT_TRUE(DcmEvents().empty());
         peer.run_ms(1000);
         ExpectFailed(l, PPP_FC_NO_ANSWER, 216);
         peer.run_ms(10000);
         EXPECT_EQ(gPPP[l.slot], nullptr) << "down within 10 s of the failure";
         EXPECT_EQ(peer.client_frames(kLcp, 5).size(), 2u) << "two Terminate-Requests";
       }},
      {"PAP: the request carries name and password; the Ack lets IPCP start", Asks(kPapOption, kPap), 500,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kPap, 1);
         ASSERT_EQ(req.size(), 1u);
         EXPECT_EQ(Data(req[0]), (Bytes{3, 'w', 'e', 'b', 6, 's', 'e', 'c', 'r', 'e', 't'}));
         EXPECT_EQ(l.state(), PPP_ST_UP);
       }},
      {"PAP unanswered: 3 requests 3 s apart, cause 5 3 s after the last",
       Asks(kPapOption, kPap, [](Policy& p) { p.auth_answer = false; }), 8800,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kPap, 1);
         ASSERT_EQ(req.size(), 3u);
         for (std::size_t i = 1; i < req.size(); ++i) {
           EXPECT_NEAR(static_cast<double>(req[i].t - req[i - 1].t), 3000.0, 40.0);
           EXPECT_NE(req[i].info[1], req[i - 1].info[1]) << "a new identifier each";
         }
         EXPECT_EQ(l.state(), PPP_ST_ESTABLISHING);
         peer.run_ms(500);
         ExpectFailed(l, PPP_FC_NO_ANSWER, 216);
       }},
      {"PAP Nak: cause 3", Asks(kPapOption, kPap, [](Policy& p) { p.auth_ok = false; }), 500,
       [](Peer&, const Link& l) { ExpectFailed(l, PPP_FC_AUTH_REFUSED, 217); }},
      {"CHAP Failure: cause 3", Asks(ChapOption(5), kChap, [](Policy& p) { p.auth_ok = false; }), 500,
       [](Peer&, const Link& l) { ExpectFailed(l, PPP_FC_AUTH_REFUSED, 217); }},
      {"MS-CHAP: the response of RFC 2433's example",
       Asks(ChapOption(0x80), kChap, [](Policy& p) { p.challenge = {0x10, 0x2D, 0xB5, 0xDF, 0x08, 0x5D, 0x30, 0x41}; }),
       500,
       [](Peer& peer, const Link& l) {
         const auto resp = peer.client_frames(kChap, 2);
         ASSERT_EQ(resp.size(), 1u);
         Bytes expected = {49};
         expected.insert(expected.end(), 24, 0);  // no LAN Manager response
         const Bytes nt = {0x4E, 0x9D, 0x3C, 0x8F, 0x9C, 0xFD, 0x38, 0x5D, 0x5B, 0xF4, 0xD3, 0x24,
                           0x67, 0x91, 0x95, 0x6C, 0xA4, 0xC3, 0x51, 0xAB, 0x40, 0x9A, 0x3D, 0x61};
         expected.insert(expected.end(), nt.begin(), nt.end());
         expected.insert(expected.end(), {1, 'w', 'e', 'b'});
         EXPECT_EQ(Data(resp[0]), expected);
         EXPECT_EQ(l.state(), PPP_ST_UP);
       },
       "web", "MyPw"},
      {"MS-CHAP with a 24-character password succeeds",
       Asks(ChapOption(0x80), kChap, [](Policy& p) { p.challenge = {1, 2, 3, 4, 5, 6, 7, 8}; }), 500,
       [](Peer&, const Link& l) { EXPECT_EQ(l.state(), PPP_ST_UP); }, "web", std::string(24, 'p')},
      {"MS-CHAP with a 25-character password fails with cause 6",
       Asks(ChapOption(0x80), kChap, [](Policy& p) { p.challenge = {1, 2, 3, 4, 5, 6, 7, 8}; }), 500,
       [](Peer& peer, const Link& l) {
         ExpectFailed(l, PPP_FC_NO_CREDENTIALS, 219);
         EXPECT_TRUE(peer.client_frames(kChap, 2).empty());
       },
       "web", std::string(25, 'p')},
      {"a 31-character user name is sent", Asks(kPapOption, kPap), 500,
       [](Peer& peer, const Link& l) {
         const auto req = peer.client_frames(kPap, 1);
         ASSERT_EQ(req.size(), 1u);
         EXPECT_EQ(req[0].info[4], 31);
         EXPECT_EQ(std::string(req[0].info.begin() + 5, req[0].info.begin() + 36), std::string(31, 'u'));
         EXPECT_EQ(l.state(), PPP_ST_UP);
       },
       std::string(31, 'u'), "pw"},
      {"a 32-character user name is no credential: cause 6", Asks(kPapOption, kPap), 500,
       [](Peer& peer, const Link& l) {
         EXPECT_TRUE(peer.client_frames(kPap, 1).empty());
         ExpectFailed(l, PPP_FC_NO_CREDENTIALS, 219);
       },
       std::string(32, 'u'), "pw"},
      {"CHAP: an unanswered response is repeated every 3 s; a new challenge is answered with its identifier",
       Asks(ChapOption(5), kChap, [](Policy& p) { p.auth_answer = false; }), 6500,
       [](Peer& peer, const Link& l) {
         auto resp = peer.client_frames(kChap, 2);
         ASSERT_EQ(resp.size(), 3u);
         EXPECT_EQ(resp[1].info, resp[0].info);
         EXPECT_NEAR(static_cast<double>(resp[2].t - resp[1].t), 3000.0, 40.0);
         // A length field that disagrees with the frame: dropped, nothing changes.
         peer.send(kChap, Bytes{3, 0x21, 0, 9, 'o', 'k'});
         peer.run_ms(100);
         EXPECT_EQ(l.state(), PPP_ST_ESTABLISHING);
         Bytes d = {4, 9, 9, 9, 9};
         peer.send(kChap, cp(1, 0x30, d));
         peer.run_ms(100);
         resp = peer.client_frames(kChap, 2);
         ASSERT_EQ(resp.size(), 4u);
         EXPECT_EQ(resp[3].info[1], 0x30);
         peer.send(kChap, cp(3, 0x30, {}));
         peer.run_ms(300);
         EXPECT_EQ(l.state(), PPP_ST_UP);
       }},
      {"with the magic number in use, an Echo-Request of a wrong magic ends the link with cause 10",
       [](Policy& p) {
         p.lcp_options = {0x05, 0x06, 0x12, 0x34, 0x56, 0x78};
         p.hook = [](Peer& peer, const Frame& f) {
           TPPP* ppp = static_cast<TPPP*>(gPPP[0]);
           if (ppp && peer.to_client.empty()) ppp->itsLCP.itsOptions |= LCP_MAGIC;  // before the first answer
           (void)f;
           return false;
         };
       },
       500,
       [](Peer& peer, const Link& l) {
         ASSERT_EQ(l.state(), PPP_ST_UP) << "the peer's magic acknowledged";
         EXPECT_TRUE(peer.client_frames(kLcp, 4).empty()) << "nothing rejected";
         peer.send(kLcp, cp(9, 0x61, {0x12, 0x34, 0x56, 0x78, 'a'}));
         peer.run_ms(100);
         const auto reply = peer.client_frames(kLcp, 10);
         ASSERT_EQ(reply.size(), 1u) << "the peer's own magic is answered";
         EXPECT_EQ(reply[0].info[1], 0x61);
         peer.send(kLcp, cp(9, 0x62, {0x0B, 0xAD, 0xBE, 0xEF, 'b'}));
         peer.run_ms(500);
         EXPECT_EQ(peer.client_frames(kLcp, 10).size(), 1u) << "no answer to a wrong magic";
         EXPECT_EQ(gStackTaskId[l.instance].ipa_fcause, PPP_FC_LOOPBACK);
         EXPECT_EQ(gPPP[l.slot], nullptr) << "LCP down at once";
       }},
      {"the peer's Terminate-Request: Terminate-Ack, cause 2", [](Policy&) {}, 500,
       [](Peer& peer, const Link& l) {
         ASSERT_EQ(l.state(), PPP_ST_UP);
         peer.send(kLcp, cp(5, 0x77, {}));
         peer.run_ms(4000);
         const auto ack = peer.client_frames(kLcp, 6);
         ASSERT_EQ(ack.size(), 1u);
         EXPECT_EQ(ack[0].info[1], 0x77);
         EXPECT_EQ(DcmEvents(), (std::vector<int>{IPSTACK_EV_LINK_UP, IPSTACK_EV_LINK_FAILURE, IPSTACK_EV_LINK_DOWN}));
         EXPECT_EQ(gStackTaskId[l.instance].ipa_fcause, PPP_FC_PEER_TERMINATE);
         EXPECT_EQ(gStackTaskId[l.instance].ipa_bsd_errno, 211);
       }},
  });
}

}  // namespace
