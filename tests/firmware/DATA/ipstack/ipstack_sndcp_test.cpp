// The SNDCP link driver: a GPRS bearer link whose datagrams are the N-PDUs of one NSAPI. The
// recorder stands in for SNDCP (process 28); N-PDUs reach the stack as SNDCP delivers them
// (SN_NPDU_IND to process 37), and what the stack sends is read back from the SN_NPDU_REQ
// blocks, whose octets are checked after RFC 791/792/768 and then given back to their pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/renew.h"
#include "bsd.h"
#include "dmm.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "l23sm.h"
#include "l23sndcp.h"
#include "rtkconf.h"

namespace {

using ip_link::Bytes;
constexpr std::uint32_t kOwn = 0x0A000002, kPeer = 0xC0000201;  // 10.0.0.2, 192.0.2.1

ip_rig::Setup WithSndcp() {
  ip_rig::Setup s;
  s.more_recorded = {PROCESS_SN};
  return s;
}

t_tcpip_SockNotificationInd Notification(const task_rig::Received& r) {
  t_tcpip_SockNotificationInd n{};
  if (r.bytes.size() >= sizeof(t_MsgHeader) + sizeof n) std::memcpy(&n, &r.bytes[sizeof(t_MsgHeader)], sizeof n);
  return n;
}

// The network's PCO: an IPCP Configure-Nak with the two name servers (3GPP TS 24.008 10.5.6.3,
// RFC 1877).
t_Pco NetworkPco() {
  const std::uint8_t v[] = {0x80, 0x80, 0x21, 16, 3, 1, 0, 16, 0x81, 6, 192, 0, 2, 53, 0x83, 6, 192, 0, 2, 54};
  t_Pco p{};
  p.v_Length = sizeof v;
  std::memcpy(p.a_PcoValue, v, sizeof v);
  return p;
}

t_IPNetDesc Gprs(std::uint8_t app, std::uint16_t nsapi, std::uint32_t local, const t_Pco* pco = nullptr) {
  t_IPNetDesc d{};
  d.ipn_ntype = ENIP_NTYPE_GPRS;
  d.ipn_nsapi = nsapi;
  d.ipn_appId = {app, 0};
  d.ipn_dcmId = {PROCESS_DCM, static_cast<std::uint8_t>(nsapi - 4)};
  d.ipn_localAddr = local;
  d.ipn_PCO = pco;
  return d;
}

// An N-PDU of `nsapi` as SNDCP delivers it: a block of pool 23 with the datagram at offset 8.
std::uint8_t* Deliver(std::uint8_t nsapi, const Bytes& datagram) {
  auto* block = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, PROCESS_SN, datagram.size() + 8));
  EXPECT_NE(block, nullptr);
  if (!block) return nullptr;
  std::memcpy(block + 8, datagram.data(), datagram.size());
  auto* m = static_cast<t_sn_NpduInd*>(RtkGetMemory(sizeof(t_sn_NpduInd)));
  m->s_Header.v_Length = sizeof(t_sn_NpduInd);
  m->p_NpduPtr = block;
  m->v_NpduLength = static_cast<std::uint16_t>(datagram.size());
  m->v_NpduOffset = 8;
  m->v_Nsapi = nsapi;
  m->v_HeaderCompType = m->v_DataCompType = 255;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(0, PROCESS_PPP), SN_NPDU_IND, &m->s_Header);
  return block;
}

struct Npdu {
  t_sn_NpduReq req;
  t_ProcessIdentity from;
  Bytes octets;
};
// The N-PDUs the stack gave SNDCP since the last take in this case (on this board); their blocks
// go back to their pool.
std::vector<Npdu> TakeNpdus() {
  static std::size_t seen = 0;
  static unsigned board = 0;
  if (board != board::board_renewals()) {
    board = board::board_renewals();
    seen = 0;
  }
  std::vector<Npdu> out;
  const auto got = ip_rig::received(SN_NPDU_REQ, PROCESS_SN);
  if (got.size() < seen) seen = 0;
  for (std::size_t k = seen; k < got.size(); ++k) {
    Npdu n{};
    EXPECT_GE(got[k].bytes.size(), sizeof n.req);
    std::memcpy(&n.req, got[k].bytes.data(), std::min(sizeof n.req, got[k].bytes.size()));
    n.from = got[k].transmitter;
    n.octets.assign(n.req.p_NpduPtr + n.req.v_NpduOffset, n.req.p_NpduPtr + n.req.v_NpduOffset + n.req.v_NpduLength);
    dmm0_5ReleaseMemory(n.req.p_NpduPtr);
    out.push_back(std::move(n));
  }
  seen = got.size();
  return out;
}

bsd_sockaddr_in Peer(std::uint16_t port) {
  bsd_sockaddr_in a{};
  a.sin_family = BSD_AF_INET;
  a.sin_port = bsd_htons(port);
  a.sin_addr = bsd_htonl(kPeer);
  return a;
}

std::uint32_t Read32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

TEST(IpStackSndcp, GprsLinkComesUpOnItsNsapiAndCarriesDatagramsBothWays) {
  ip_rig::run(WithSndcp(), [] {
    const t_Pco pco = NetworkPco();
    const t_IPNetDesc d = Gprs(ip_rig::kApp1, 6, kOwn, &pco);
    u16 inst = BSD_NO_INSTANCE;
    ASSERT_EQ(_bsd_stack_up(&d, &inst), 0);
    ip_rig::wait_ms(10);
    auto ev = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].receiver, Rtk_Identity(2, PROCESS_DCM));
    EXPECT_EQ(Notification(ev[0]).v_Event, IPSTACK_EV_LINK_UP);
    EXPECT_EQ(Notification(ev[0]).v_AppInstance, inst);
    const TIPInterface* itf = enip_iph_find_IF(kOwn);
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(itf->itsDriverInfo.itsMTU, 1500u);
    EXPECT_EQ(itf->itsDriverInfo.itsFrontOverhead + itf->itsDriverInfo.itsBackOverhead, 0);
    const u8 slot = static_cast<u8>(gStackTaskId[inst].ipa_drv_id);
    ASSERT_NE(gPPP[slot], nullptr);
    EXPECT_STREQ(gPPP[slot]->itsModule.itsName, "SNDCPInst");
    // The network's name servers, one query after the other.
    EXPECT_EQ(_bsd_GetDnsAddress(inst), 0xC0000235u);
    EXPECT_EQ(_bsd_GetDnsAddress(inst), 0xC0000236u);
    EXPECT_EQ(_bsd_GetDnsAddress(inst), 0xC0000235u);

    // An echo request SNDCP delivers is answered as an N-PDU of the same NSAPI, in its own block.
    const Bytes echo = ip_link::ip({kPeer, kOwn, 1, 64, 0x0101}, ip_link::icmp(8, 0, ip_link::pattern(1376)));
    ASSERT_EQ(echo.size(), 1400u);
    const std::uint8_t* block = Deliver(6, echo);
    ip_rig::wait_ms(20);
    auto up = TakeNpdus();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].from, Rtk_Identity(0, PROCESS_PPP));
    EXPECT_EQ(up[0].req.v_Nsapi, 6);
    EXPECT_EQ(up[0].req.v_HeaderCompType, 0) << "no compression asked";
    EXPECT_EQ(up[0].req.p_NpduPtr, block) << "the reply goes in the request's block";
    const Bytes& r = up[0].octets;
    ASSERT_EQ(r.size(), 1400u);
    EXPECT_EQ(r[0], 0x45);
    EXPECT_EQ(Read32(r, 12), kOwn);
    EXPECT_EQ(Read32(r, 16), kPeer);
    EXPECT_EQ(ip_link::checksum(r.data(), 20), 0) << "header checksum";
    EXPECT_EQ(r[20], 0) << "echo reply";
    EXPECT_EQ(ip_link::checksum(r.data() + 20, r.size() - 20), 0) << "ICMP checksum";
    EXPECT_TRUE(std::equal(r.begin() + 24, r.end(), echo.begin() + 24)) << "identifier, sequence and data echoed";

    // An N-PDU of an NSAPI the stack has no link on goes back to its pool.
    Deliver(7, echo);
    ip_rig::wait_ms(20);
    EXPECT_TRUE(TakeNpdus().empty());

    // A UDP datagram of 1,400 octets the application sends, and one beyond the MTU.
    const BSD_SOCKET s = bsd_socket(1, 2, 0, inst);
    ASSERT_NE(s, BSD_INVALID_SOCKET);
    const bsd_sockaddr_in to = Peer(7);
    const Bytes data = ip_link::pattern(1400, 3);
    EXPECT_EQ(bsd_sendto(s, data.data(), 1400, 0, reinterpret_cast<const bsd_sockaddr*>(&to), 16), 1400);
    const Bytes big = ip_link::pattern(1473);
    EXPECT_EQ(bsd_sendto(s, big.data(), 1473, 0, reinterpret_cast<const bsd_sockaddr*>(&to), 16), -1);
    ip_rig::wait_ms(20);
    up = TakeNpdus();
    ASSERT_EQ(up.size(), 1u);
    const Bytes& u = up[0].octets;
    ASSERT_EQ(u.size(), 1428u);
    EXPECT_EQ(u[9], 17);
    EXPECT_EQ(Read32(u, 12), kOwn);
    EXPECT_EQ(u[22] << 8 | u[23], 7);
    EXPECT_EQ(u[24] << 8 | u[25], 1408) << "UDP length";
    std::uint32_t pseudo = 17 + 1408u;
    for (int k = 12; k < 20; k += 2) pseudo += static_cast<std::uint32_t>(u[k] << 8 | u[k + 1]);
    EXPECT_EQ(ip_link::checksum(u.data() + 20, 1408, pseudo), 0) << "UDP checksum";
    EXPECT_TRUE(std::equal(u.begin() + 28, u.end(), data.begin()));
    EXPECT_EQ(bsd_close(s), 0);

    t_enip_SndcpStats st{};
    ASSERT_TRUE(enip_sndcp_stats(6, &st));
    EXPECT_EQ(st.v_NpdusDown, 1u);
    EXPECT_EQ(st.v_OctetsDown, 1400u);
    EXPECT_EQ(st.v_NpdusUp, 2u);
    EXPECT_EQ(st.v_OctetsUp, 2828u);
    EXPECT_EQ(st.v_DroppedUp, 0u);

    // Down: the data call manager hears of it, the slot and the interface go, the stack stops.
    ASSERT_EQ(_bsd_stack_down(inst), 0);
    ip_rig::wait_ms(20);
    ev = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(Notification(ev[1]).v_Event, IPSTACK_EV_LINK_DOWN);
    EXPECT_EQ(gPPP[slot], nullptr);
    EXPECT_EQ(enip_iph_find_IF(kOwn), nullptr);
    EXPECT_EQ(gStackTaskId[inst].ipa_pid, ENIP_NO_PID);
    EXPECT_FALSE(enip_sndcp_stats(6, &st));
    EXPECT_EQ(enip_module_class(&gIP.itsModule), ENIP_CLASS_DOWN) << "nothing left: the stack cleaned up";
    ip_rig::expect_pools_balanced("after the link");
  });
}

// Two applications on one NSAPI share its driver: the second hears at once that it is up, the
// first one leaving keeps it; another NSAPI takes the second slot, a third finds none.
TEST(IpStackSndcp, ApplicationsOfOneNsapiShareTheDriverAndEachNsapiTakesASlot) {
  ip_rig::run(WithSndcp(), [] {
    u16 a = BSD_NO_INSTANCE, b = BSD_NO_INSTANCE, c = BSD_NO_INSTANCE, x = BSD_NO_INSTANCE;
    const t_IPNetDesc d1 = Gprs(ip_rig::kApp1, 5, kOwn), d2 = Gprs(ip_rig::kApp2, 5, kOwn);
    ASSERT_EQ(_bsd_stack_up(&d1, &a), 0);
    ASSERT_EQ(_bsd_stack_up(&d2, &b), 0);
    ip_rig::wait_ms(10);
    auto ev = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(ev.size(), 2u);
    for (const auto& e : ev) EXPECT_EQ(Notification(e).v_Event, IPSTACK_EV_LINK_UP);
    EXPECT_EQ(Notification(ev[1]).v_AppInstance, b);
    EXPECT_EQ(gStackTaskId[a].ipa_drv_id, gStackTaskId[b].ipa_drv_id);
    EXPECT_EQ(enip_ip_registered_count(), 1u);

    const t_IPNetDesc d3 = Gprs(PROCESS_MMI, 6, 0x0A000003), d4 = Gprs(PROCESS_SMO, 7, 0x0A000004);
    ASSERT_EQ(_bsd_stack_up(&d3, &c), 0);
    EXPECT_NE(gStackTaskId[c].ipa_drv_id, gStackTaskId[a].ipa_drv_id);
    EXPECT_EQ(_bsd_stack_up(&d4, &x), -1) << "both driver slots in use";
    EXPECT_EQ(gStackTaskId[x].ipa_pid, ENIP_NO_PID) << "the failed entry is free again";
    EXPECT_EQ(enip_ip_registered_count(), 2u);

    // Each NSAPI's N-PDUs reach their own interface: an echo to 10.0.0.3 on NSAPI 6.
    Deliver(6, ip_link::ip({kPeer, 0x0A000003, 1}, ip_link::icmp(8, 0, ip_link::pattern(32))));
    ip_rig::wait_ms(20);
    auto up = TakeNpdus();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].req.v_Nsapi, 6);
    EXPECT_EQ(Read32(up[0].octets, 12), 0x0A000003u);

    const std::size_t before = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM).size();
    ASSERT_EQ(_bsd_stack_down(a), 0);
    ev = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(ev.size(), before + 1);
    EXPECT_EQ(Notification(ev.back()).v_Event, IPSTACK_EV_LINK_FAILURE) << "a sharer leaves";
    EXPECT_NE(enip_iph_find_IF(kOwn), nullptr) << "the link stays for the other one";
    ASSERT_EQ(_bsd_stack_down(b), 0);
    ASSERT_EQ(_bsd_stack_down(c), 0);
    ip_rig::wait_ms(20);
    EXPECT_EQ(enip_ip_registered_count(), 0u);
    EXPECT_EQ(gPPP[0], nullptr);
    EXPECT_EQ(gPPP[1], nullptr);
    ip_rig::expect_pools_balanced("after both links");
  });
}

// A TCP segment stays with the stack for its retransmission: SNDCP gets a copy in a block of its
// own, and the segment is the stack's until the connection ends.
TEST(IpStackSndcp, KeptSegmentsGoToSndcpAsCopies) {
  ip_rig::run(WithSndcp(), [] {
    const t_IPNetDesc d = Gprs(ip_rig::kApp1, 5, kOwn);
    u16 inst = BSD_NO_INSTANCE;
    ASSERT_EQ(_bsd_stack_up(&d, &inst), 0);
    const BSD_SOCKET s = bsd_socket(1, 1, 0, inst);
    ASSERT_NE(s, BSD_INVALID_SOCKET);
    const bsd_sockaddr_in to = Peer(80);
    bsd_connect(s, reinterpret_cast<const bsd_sockaddr*>(&to), 16);
    ip_rig::wait_ms(20);
    const auto up = TakeNpdus();
    ASSERT_GE(up.size(), 1u);
    const Bytes& syn = up[0].octets;
    ASSERT_GE(syn.size(), 40u);
    EXPECT_EQ(syn[9], 6);
    EXPECT_EQ(syn[33] & 0x02, 0x02) << "SYN";
    EXPECT_LT(enip_packet_counts().v_StaticFree, ENIP_NB_STATIC_PACKETS) << "the SYN waits for its acknowledgement";
    EXPECT_EQ(bsd_close(s), 0);
    EXPECT_TRUE(ip_rig::take_report(0xDB000002)) << "closed while connecting";
    ASSERT_EQ(_bsd_stack_down(inst), 0);
    ip_rig::wait_ms(20);
    TakeNpdus();
    ip_rig::expect_pools_balanced("after the connection");
  });
}

}  // namespace
