/*
 * Puts a test driver in one of the stack's slots, feeds it datagrams and records what the stack
 * sends back out through it. Outgoing packets reach Receive through g_port, which copies them into
 * g_sent until take_sent empties it. Incoming datagrams go the other way, through received_packet
 * and deliver into the IP module's input port. The module, the port and the record are shared by
 * the whole process, so open must come first and starts each test with an empty record.
 */
#include "ip_link.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dnr.h"
#include "enip.h"
#include "ipstack.h"
#include "rtkconf.h"

namespace ip_link {
namespace {

std::vector<Bytes> g_sent;
TModule g_module;
TPort g_port;

// The octets are copied before the release, as the packet goes back to its pool there and its data
// may be reused.
void Receive(TPort*, TPacket* p) {
  g_sent.emplace_back(p->itsData, p->itsData + p->itsDataLen);
  enip_packet_release(p);
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

}  // namespace

Link open(const Options& o) {
  g_sent.clear();
  enip_module_init(&g_module, "LINK", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  enip_module_change_state(&g_module, ENIP_CLASS_UP);
  enip_port_init(&g_port, &g_module, Receive);
  Link l;
  EXPECT_EQ(enip_stack_init(), ENIP_OK);
  ip_rig::TestDriver& d = ip_rig::attach_driver(ENIP_NTYPE_GPRS, ENIP_CLASS_STARTING);
  l.slot = d.slot;
  // The slot's addresses, MTU and port are filled in while the driver is still in class STARTING,
  // so they are in place when it comes up and its interface is registered.
  TIPDriverInfo& i = gIPDriverInfo[d.slot];
  i.itsDriverPort = &g_port;
  i.itsLocalIP = o.local;
  i.itsMTU = o.mtu;
  i.itsDNS1 = o.dns1;
  i.itsDNS2 = o.dns2;
  i.itsFrontOverhead = o.front;
  i.itsBackOverhead = o.back;
  l.instance = enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, o.app), Rtk_Identity(1, PROCESS_DCM), d.slot);
  EXPECT_NE(l.instance, ENIP_NO_SLOT);
  // The posted run reaches DriverRun, which calls this and moves the module to UP. The lookup of
  // the interface below depends on that having happened.
  d.on_run = [](ip_rig::TestDriver& me) { enip_module_change_state(me.module(), ENIP_CLASS_UP); };
  enip_module_post_run(d.module());
  l.itf = enip_iph_find_IF(o.local);
  EXPECT_NE(l.itf, nullptr) << "the driver's interface is registered";
  return l;
}

std::vector<Bytes> take_sent() {
  std::vector<Bytes> v;
  v.swap(g_sent);
  return v;
}

TPacket* received_packet(const Bytes& datagram) {
  TPacket* p = enip_packet_allocate(&g_module, static_cast<std::uint32_t>(datagram.size()), ENIP_PKT_PPP_RX);
  EXPECT_NE(p, nullptr) << "no packet for a received datagram";
  // EXPECT_NE lets the test go on, so a failed allocation must end here, before the copy.
  if (p == nullptr) return nullptr;
  std::memcpy(p->itsData, datagram.data(), datagram.size());
  p->itsDataLen = static_cast<std::uint32_t>(datagram.size());
  return p;
}

void deliver(TPacket* p) {
  if (p != nullptr) enip_port_send(&gIP.itsInPort, p);
}

void deliver(const Bytes& datagram) { deliver(received_packet(datagram)); }

void resolver_task() {
  for (;;) {
    t_RtkObject o{};
    RtkReceive(DNR_TASK, &o);
    dnr0_1TreatEvent(&o);
    // Only a message object owns kernel memory, which is given back once the event has been
    // treated.
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(o.u_ReceivedObj.p_Message);
  }
}

// Sums big-endian 16-bit words, pads an odd last octet with zero, folds the carries back in and
// inverts. The octets FF FF 00 02 add up to 0x10001, fold to 0x0002 and give 0xFFFD.
std::uint16_t checksum(const std::uint8_t* p, std::size_t n, std::uint32_t sum) {
  for (std::size_t i = 0; i < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | (i + 1 < n ? p[i + 1] : 0));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

Bytes ip(const Ip& h, const Bytes& payload) {
  Bytes d(20, 0);
  d[0] = 0x45;
  Put16(d, 2, static_cast<std::uint16_t>(h.total >= 0 ? h.total : 20 + static_cast<int>(payload.size())));
  Put16(d, 4, h.id);
  Put16(d, 6, h.frag);
  d[8] = h.ttl;
  d[9] = h.proto;
  for (int k = 0; k < 4; ++k) {
    d[12 + k] = static_cast<std::uint8_t>(h.src >> (24 - 8 * k));
    d[16 + k] = static_cast<std::uint8_t>(h.dst >> (24 - 8 * k));
  }
  // The sum is taken while octets 10 and 11 are still zero. The XOR with 0x0101 flips a bit in
  // both octets, so the header no longer verifies.
  Put16(d, 10, static_cast<std::uint16_t>(checksum(d.data(), 20) ^ (h.bad_checksum ? 0x0101 : 0)));
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

Bytes udp(std::uint32_t src, std::uint32_t dst, std::uint16_t sport, std::uint16_t dport, const Bytes& data,
          bool zero_checksum) {
  Bytes u(8, 0);
  Put16(u, 0, sport);
  Put16(u, 2, dport);
  Put16(u, 4, static_cast<std::uint16_t>(8 + data.size()));
  u.insert(u.end(), data.begin(), data.end());
  if (!zero_checksum) {
    // The UDP sum also covers a pseudo header of both addresses, the protocol and the UDP length.
    // It is only summed and never becomes part of the datagram.
    Bytes pseudo(12, 0);
    for (int k = 0; k < 4; ++k) {
      pseudo[k] = static_cast<std::uint8_t>(src >> (24 - 8 * k));
      pseudo[4 + k] = static_cast<std::uint8_t>(dst >> (24 - 8 * k));
    }
    pseudo[9] = 17;
    Put16(pseudo, 10, static_cast<std::uint16_t>(u.size()));
    pseudo.insert(pseudo.end(), u.begin(), u.end());
    std::uint16_t c = checksum(pseudo.data(), pseudo.size());
    // Zero in this field means that no checksum was made, so a computed zero goes out as 0xFFFF.
    Put16(u, 6, c == 0 ? 0xFFFF : c);
  }
  return u;
}

Bytes icmp(std::uint8_t type, std::uint8_t code, const Bytes& rest) {
  Bytes m = {type, code, 0, 0};
  m.insert(m.end(), rest.begin(), rest.end());
  Put16(m, 2, checksum(m.data(), m.size()));
  return m;
}

Bytes pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  // The term i * 7 repeats after 256 octets, and i >> 8 shifts each such block by one: with seed
  // 0, octet 0 is 0 and octet 256 is 1. Data put back at the wrong offset therefore shows.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}

}  // namespace ip_link
