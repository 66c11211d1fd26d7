// The PPP server (process 65) on the booted handset, played from the PC's side: the test
// frames the PC's packets itself (RFC 1662: every control character escaped, FCS-16 computed
// bit by bit here, not with the server's table), plays the serial switch MIS (19), the data
// call manager (49), SNDCP (28) and the AT side's ATPCTM (53), all four recording, and reads
// every frame the server sends back. Expected option octets are those of RFC 1661, 1332,
// 1334, 1877 and the server's choices (ACCM 0x000A0000 and PAP asked; MRU, magic number,
// compressions rejected).
#include <unistd.h>
#include <gtest/gtest.h>

#include "ppp_peer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dmm.h"
#include "l23ppp.h"
#include "l23sndcp.h"
#include "mis.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "tshark.h"

extern u32 v_ppp_UplinkDropped;  // the server's count of dropped uplink datagrams

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kPort = 3, kCid = 1, kNsapi = 5;
constexpr std::size_t kHeader = sizeof(t_MsgHeader);

// ---- The PC's side of the framing -------------------------------------------------------------
// The PC's frames and packets, and the check sequence, as the RFCs give them (the test peer's).
using ppp_peer::frame;
Bytes packet(std::uint8_t code, std::uint8_t id, const Bytes& data) { return ppp_peer::cp(code, id, data); }
std::uint16_t fcs16(const Bytes& b) { return ppp_peer::fcs16(b.data(), b.size()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes ip4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return {a, b, c, d}; }
Bytes opt(std::uint8_t type, const Bytes& value) {
  Bytes o = {type, static_cast<std::uint8_t>(value.size() + 2)};
  o.insert(o.end(), value.begin(), value.end());
  return o;
}

struct Frame {
  std::uint16_t proto;
  Bytes info;
  bool operator==(const Frame&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Frame& f) {
  os << std::hex << f.proto << ":";
  for (auto c : f.info) os << ' ' << int(c);
  return os;
}

// Frames of a byte stream from the server; a bad FCS or a frame without address/control fails.
std::vector<Frame> deframe(const Bytes& s) {
  std::vector<Frame> out;
  Bytes cur;
  bool esc = false, in = false;
  for (std::uint8_t c : s) {
    if (c == 0x7E) {
      if (in && !cur.empty()) {
        EXPECT_GE(cur.size(), 6u);
        if (cur.size() >= 6) {
          EXPECT_EQ(fcs16(cur), 0xF0B8) << "FCS";
          EXPECT_EQ(cur[0], 0xFF);
          EXPECT_EQ(cur[1], 0x03);
          out.push_back(Frame{static_cast<std::uint16_t>(cur[2] << 8 | cur[3]), Bytes(cur.begin() + 4, cur.end() - 2)});
        }
      }
      cur.clear();
      in = true;
      esc = false;
      continue;
    }
    if (c == 0x7D) {
      esc = true;
      continue;
    }
    cur.push_back(esc ? static_cast<std::uint8_t>(c ^ 0x20) : c);
    esc = false;
  }
  return out;
}

const Bytes kServerLcpOptions = cat({opt(2, {0x00, 0x0A, 0x00, 0x00}), opt(3, {0xC0, 0x23})});

class PppServer : public ::testing::Test {
 protected:
  PppServer() {
    for (std::uint8_t p :
         {std::uint8_t{PROCESS_MIS}, std::uint8_t{PROCESS_DCM}, std::uint8_t{PROCESS_ATPCTM}, std::uint8_t{PROCESS_SN}})
      power_rig::record_process(p);
    rig.settle();
    rig.clear();
  }

  void open(std::uint8_t type = TYPE_IP, std::uint8_t nsapi = 0) {
    t_ppp_OpenReq r{};
    r.s_GprsBearerProfile.s_Apn.v_Length = 8;
    std::memcpy(r.s_GprsBearerProfile.s_Apn.a_ApnValue, "internet", 8);
    r.v_ManTransactionId = kPort;
    r.v_OpenType = type;
    r.v_Nsapi = nsapi;
    r.v_Cid = kCid;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    rig.send(PROCESS_ATPCTM, PROCESS_PPPS, PPP_OPEN_REQ, Bytes(b + kHeader, b + sizeof r));
    rig.settle();
  }
  // Octets of the PC arriving on the link.
  void pc(const Bytes& octets) {
    Bytes body = {kPort, 0, static_cast<std::uint8_t>(octets.size()), static_cast<std::uint8_t>(octets.size() >> 8)};
    body.insert(body.end(), octets.begin(), octets.end());
    rig.send(PROCESS_MIS, PROCESS_PPPS, MOBI_MIS_DATA_IND, body);
    rig.settle();
  }
  void pc_frame(std::uint16_t proto, const Bytes& info) { pc(frame(proto, info)); }
  // The control frames the server wrote to the link since the last call.
  std::vector<Frame> sent() {
    Bytes stream;
    const auto all = rig.received_by(PROCESS_MIS);
    for (std::size_t i = mis_seen; i < all.size(); ++i) {
      const auto& r = all[i];
      if (r.type != MOBI_MIS_DATA_REQ) continue;
      const std::size_t at = MIS_DATA_HEADER - kHeader;
      std::uint16_t n = 0;
      std::memcpy(&n, r.full.data() + offsetof(t_mis_Data, v_Length) - kHeader, 2);
      EXPECT_EQ(r.full[offsetof(t_mis_Data, v_Port) - kHeader], kPort);
      EXPECT_EQ(r.full[offsetof(t_mis_Data, v_ControlByte) - kHeader], 11);
      stream.insert(stream.end(), r.full.begin() + static_cast<long>(at), r.full.begin() + static_cast<long>(at + n));
    }
    mis_seen = all.size();
    return deframe(stream);
  }
  // Each MOBI_MIS_DATA_REQ's octets as the server wrote them (one escaped frame each).
  std::vector<Bytes> raw_frames() {
    std::vector<Bytes> out;
    for (const auto& r : rig.received_by(PROCESS_MIS)) {
      if (r.type != MOBI_MIS_DATA_REQ) continue;
      const std::size_t at = MIS_DATA_HEADER - kHeader;
      std::uint16_t n = 0;
      std::memcpy(&n, r.full.data() + offsetof(t_mis_Data, v_Length) - kHeader, 2);
      out.emplace_back(r.full.begin() + static_cast<long>(at), r.full.begin() + static_cast<long>(at + n));
    }
    return out;
  }
  std::vector<std::uint16_t> to_at() {
    std::vector<std::uint16_t> out;
    for (auto t : rig.types_to(PROCESS_ATPCTM)) out.push_back(t);
    return out;
  }

  // LCP up: the PC asks for ACCM 0 only, acks the server's request.
  void lcp_up() {
    pc_frame(0xC021, packet(1, 1, opt(2, {0, 0, 0, 0})));
    const auto f = sent();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], (Frame{0xC021, packet(1, f[0].info[1], kServerLcpOptions)}));
    EXPECT_EQ(f[1], (Frame{0xC021, packet(2, 1, opt(2, {0, 0, 0, 0}))}));
    pc_frame(0xC021, packet(2, f[0].info[1], kServerLcpOptions));
    EXPECT_TRUE(sent().empty());
  }
  void pap_login() {
    pc_frame(0xC023, packet(1, 7, {1, 'x', 1, 'y'}));
    const auto f = sent();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], (Frame{0xC023, packet(2, 7, {8, 'L', 'o', 'g', 'i', 'n', ' ', 'O', 'K'})}));
  }
  // The activation request the server sent the data call manager.
  const power_rig::Received* start_req() { return rig.last_to(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ); }
  t_dcm_MapiStartTransactionReq start_record() {
    t_dcm_MapiStartTransactionReq r{};
    const auto* m = start_req();
    EXPECT_NE(m, nullptr);
    if (m != nullptr)
      std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + kHeader, m->full.data(),
                  std::min(m->full.size(), sizeof r - kHeader));
    return r;
  }
  // The network grants 10.1.2.3 and names its DNS servers in an IPCP Nak.
  void activation_cnf(const Bytes& ipcp_nak) {
    t_dcm_MapiStartTransactionCnf c{};
    c.v_ApplicationId = PROCESS_PPPS;
    c.v_StackMode = 2;
    t_dcm_PdpInfo& i = c.u_TransactionInfo.s_PdpInfo;
    i.s_PdPAddressInfo.v_Length = 4;
    std::memcpy(i.s_PdPAddressInfo.a_AddressInfo, ip4(10, 1, 2, 3).data(), 4);
    Bytes pco = {0x80};
    if (!ipcp_nak.empty()) {
      pco.push_back(0x80), pco.push_back(0x21), pco.push_back(static_cast<std::uint8_t>(ipcp_nak.size()));
      pco.insert(pco.end(), ipcp_nak.begin(), ipcp_nak.end());
    }
    i.s_Pco.v_Length = static_cast<std::uint8_t>(pco.size());
    std::memcpy(i.s_Pco.a_PcoValue, pco.data(), pco.size());
    i.v_NSapi = kNsapi;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&c);
    rig.send(PROCESS_DCM, PROCESS_PPPS, MAPI_DCM_START_TRANSACTION_CNF, Bytes(b + kHeader, b + sizeof c));
    rig.settle();
  }
  const Bytes kDnsNak = packet(3, 0, cat({opt(129, ip4(8, 8, 8, 8)), opt(131, ip4(8, 8, 4, 4))}));

  // Up to the network phase with IPCP opened; the server's own address 10.0.0.1.
  void network_up() {
    open();
    lcp_up();
    pap_login();
    const Bytes zero = ip4(0, 0, 0, 0);
    pc_frame(0x8021, packet(1, 1, cat({opt(3, zero), opt(129, zero), opt(131, zero)})));
    ASSERT_NE(start_req(), nullptr);
    activation_cnf(kDnsNak);
    pc_frame(0x8021, packet(1, 2, cat({opt(3, zero), opt(129, zero), opt(131, zero)})));
    auto f = sent();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].proto, 0x8021);
    EXPECT_EQ(f[0].info, packet(1, f[0].info[1], opt(3, ip4(10, 0, 0, 1))));
    const Bytes want = cat({opt(3, ip4(10, 1, 2, 3)), opt(129, ip4(8, 8, 8, 8)), opt(131, ip4(8, 8, 4, 4))});
    EXPECT_EQ(f[1], (Frame{0x8021, packet(3, 2, want)}));
    pc_frame(0x8021, packet(1, 3, want));
    pc_frame(0x8021, packet(2, f[0].info[1], opt(3, ip4(10, 0, 0, 1))));
    f = sent();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], (Frame{0x8021, packet(2, 3, want)}));
  }

  // A data-pool block as SNDCP delivers it: `head` spare octets, the datagram, 3 behind.
  void downlink(const Bytes& datagram, std::uint16_t head = 18) {
    std::uint8_t* block = nullptr;
    rig.call_in(PROCESS_SN, [&] {
      block = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(23, PROCESS_SN, head + datagram.size() + 3));
    });
    rig.settle();
    ASSERT_NE(block, nullptr);
    std::memcpy(block + head, datagram.data(), datagram.size());
    t_sn_NpduInd ind{};
    ind.p_NpduPtr = block;
    ind.v_NpduLength = static_cast<u16>(datagram.size());
    ind.v_NpduOffset = head;
    ind.v_Nsapi = kNsapi;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&ind);
    rig.send(PROCESS_SN, PROCESS_PPPS, SN_NPDU_IND, Bytes(b + kHeader, b + sizeof ind));
    rig.settle();
  }
  // MIS reads every announced piece through the server's read function and confirms it; the
  // octets read, piece by piece.
  std::vector<Bytes> read_pieces() {
    std::vector<Bytes> pieces;
    for (;;) {
      const auto all = rig.received_by(PROCESS_MIS);
      const power_rig::Received* req = nullptr;
      for (std::size_t i = announce_seen; i < all.size(); ++i)
        if (all[i].type == MOBI_MIS_DATA_TO_SEND_REQ) {
          req = &all[i];
          announce_seen = i + 1;
          break;
        }
      if (req == nullptr) return pieces;
      t_mis_DataToSendReq r{};
      std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + kHeader, req->full.data(),
                  std::min(req->full.size(), sizeof r - kHeader));
      Bytes piece(r.v_Length);
      std::uint8_t ctrl = 0;
      rig.call_in(PROCESS_MIS, [&] {
        std::uint16_t got = 0;
        while (got < r.v_Length) {
          const std::uint16_t n = r.p_ReadFunctionToCall(static_cast<u16>(r.v_Length - got), &ctrl, piece.data() + got);
          if (n == 0) break;
          got = static_cast<std::uint16_t>(got + n);
        }
        EXPECT_EQ(got, r.v_Length);
      });
      rig.settle();
      EXPECT_EQ(ctrl, 11);
      pieces.push_back(piece);
      rig.send(PROCESS_MIS, PROCESS_PPPS, MOBI_MIS_DATA_TO_SEND_CNF, {kPort, 0, 0, 0});
      rig.settle();
    }
  }

  power_rig::Rig rig;
  std::size_t mis_seen = 0, announce_seen = 0;
};

TEST_F(PppServer, DialUpNegotiatesAuthenticatesActivatesAndRelaysBothWays) {
  network_up();
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_OPEN_CNF}));

  // The activation request: GPRS, bearer only, the PC's login in a PAP container and its DNS
  // wish in an IPCP container (3GPP TS 24.008 10.5.6.3).
  const auto s = start_record();
  EXPECT_EQ(s.v_ApplicationId, PROCESS_PPPS);
  EXPECT_EQ(s.v_TransactionProfileNb, 1);
  const t_dcm_Profile& p = s.a_ProfileList[0];
  EXPECT_EQ(p.v_BearerType, 2);
  EXPECT_EQ(p.v_StackMode, 2);
  const t_dcm_GprsBearerProfile& g = p.s_GprsBearerProfile;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.s_Apn.a_ApnValue), g.s_Apn.v_Length), "internet");
  EXPECT_EQ(g.s_PdPAddressInfo.v_Length, 0) << "dynamic address";
  EXPECT_EQ(g.v_IdOrPcoType, 1);
  const Bytes zero = ip4(0, 0, 0, 0);
  const Bytes pco = cat({{0x80},
                         {0xC0, 0x23, 8},
                         packet(1, 7, {1, 'x', 1, 'y'}),
                         {0x80, 0x21, 22},
                         packet(1, 1, cat({opt(3, zero), opt(129, zero), opt(131, zero)}))});
  EXPECT_EQ(Bytes(g.u_IdOrPco.s_Pco.a_PcoValue, g.u_IdOrPco.s_Pco.a_PcoValue + g.u_IdOrPco.s_Pco.v_Length), pco);

  // Uplink: an IP datagram of the PC reaches SNDCP on the context's NSAPI, unchanged.
  const Bytes dgram = {0x45, 0, 0, 24, 0, 1, 0, 0, 64, 17, 0, 0, 10, 1, 2, 3, 8, 8, 8, 8, 0x7E, 0x7D, 0x11, 0x00};
  pc_frame(0x0021, dgram);
  const auto* up = rig.last_to(PROCESS_SN, SN_NPDU_REQ);
  ASSERT_NE(up, nullptr);
  t_sn_NpduReq req{};
  std::memcpy(reinterpret_cast<std::uint8_t*>(&req) + kHeader, up->full.data(),
              std::min(up->full.size(), sizeof req - kHeader));
  EXPECT_EQ(req.v_Nsapi, kNsapi);
  ASSERT_EQ(req.v_NpduLength, dgram.size());
  EXPECT_EQ(Bytes(req.p_NpduPtr + req.v_NpduOffset, req.p_NpduPtr + req.v_NpduOffset + req.v_NpduLength), dgram);
  rig.call_in(PROCESS_SN, [&] { dmm0_5ReleaseMemory(req.p_NpduPtr); });
  rig.settle();

  // Downlink: the datagram framed in place; only flag and escape are escaped (the PC's ACCM 0).
  downlink(dgram);
  const auto pieces = read_pieces();
  ASSERT_EQ(pieces.size(), 1u);
  Bytes want = {0x7E, 0xFF, 0x03, 0x00, 0x21};
  for (std::size_t i = 0; i < 20; ++i) want.push_back(dgram[i]);
  EXPECT_EQ(Bytes(pieces[0].begin(), pieces[0].begin() + 25), want);
  EXPECT_EQ(deframe(pieces[0]), (std::vector<Frame>{{0x0021, dgram}}));
  const Bytes escapedFlag = {0x7D, 0x5E};
  EXPECT_NE(std::search(pieces[0].begin(), pieces[0].end(), escapedFlag.begin(), escapedFlag.end()), pieces[0].end());

  // The PC hangs up: Terminate-Ack, the context stopped, the AT side told once it is.
  pc_frame(0xC021, packet(5, 9, {}));
  EXPECT_EQ(sent(), (std::vector<Frame>{{0xC021, packet(6, 9, {})}}));
  const auto* stop = rig.last_to(PROCESS_DCM, MAPI_DCM_STOP_TRANSACTION_REQ);
  ASSERT_NE(stop, nullptr);
  rig.send(PROCESS_DCM, PROCESS_PPPS, MAPI_DCM_STOP_TRANSACTION_CNF, {PROCESS_PPPS, 0, 0, 0});
  rig.settle();
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_OPEN_CNF, PPP_CLOSE_IND}));
}

// Wireshark's reading of every control frame of a dial-up (HDLC-like framing with FCS-16):
// none malformed, the FCS good, the options as the server means them.
TEST_F(PppServer, WiresharkReadsTheServersFramesAsMeant) {
  if (!tshark::present()) return;
  network_up();
  const auto frames = raw_frames();
  ASSERT_EQ(frames.size(), 6u);  // LCP request and ack, PAP ack, IPCP request, nak and ack
  // Flags off and escapes undone (RFC 1662 4.2); the FCS stays for Wireshark to check.
  std::vector<Bytes> hdlc;
  for (const Bytes& f : frames) {
    Bytes u;
    for (std::size_t i = 1; i + 1 < f.size(); ++i)
      u.push_back(f[i] == 0x7D ? static_cast<std::uint8_t>(f[++i] ^ 0x20) : f[i]);
    hdlc.push_back(u);
  }
  // A capture of link type 9 (PPP, with address and control as RFC 1662 frames them).
  const std::string cap = ::testing::TempDir() + std::to_string(::getpid()) + "_ppp_server_frames.pcap";
  {
    std::ofstream out(cap, std::ios::binary);
    const std::uint32_t hdr[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 9};
    out.write(reinterpret_cast<const char*>(hdr), sizeof hdr);
    std::uint32_t t = 0;
    for (const Bytes& f : hdlc) {
      const std::uint32_t rec[4] = {++t, 0, static_cast<std::uint32_t>(f.size()), static_cast<std::uint32_t>(f.size())};
      out.write(reinterpret_cast<const char*>(rec), sizeof rec);
      out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
  }
  const std::string all = tshark::read(cap, "-o ppp.fcs_type:16-Bit -V");
  EXPECT_EQ(tshark::count(cap, "ppp"), hdlc.size());
  std::size_t good = 0;
  for (std::size_t at = all.find("[FCS Status: Good]"); at != std::string::npos;
       at = all.find("[FCS Status: Good]", at + 1))
    ++good;
  EXPECT_EQ(good, hdlc.size());
  EXPECT_EQ(tshark::read(cap, "-o ppp.fcs_type:16-Bit -Y '_ws.malformed || _ws.expert.severity >= warning'"), "");
  for (const char* want : {"Async Control Character Map: 0x000a0000", "Password Authentication Protocol (0xc023)",
                           "Message: Login OK", "IP Address: 10.1.2.3", "Primary DNS Address: 8.8.8.8",
                           "Secondary DNS Address: 8.8.4.4", "IP Address: 10.0.0.1"})
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
}

// The server's answer to the PC's LCP request, option by option.
TEST_F(PppServer, LcpRejectsMruMagicNumberAndCompressionsAndNaksOtherAuthentication) {
  struct Case {
    const char* what;
    Bytes options;
    std::uint8_t code;
    Bytes reply;
  };
  const Bytes accm0 = opt(2, {0, 0, 0, 0});
  const std::vector<Case> cases = {
      {"MRU 1400", cat({opt(1, {0x05, 0x78}), accm0}), 4, opt(1, {0x05, 0x78})},
      {"magic, PFC, ACFC", cat({opt(5, {1, 2, 3, 4}), opt(7, {}), opt(8, {}), accm0}), 4,
       cat({opt(5, {1, 2, 3, 4}), opt(7, {}), opt(8, {})})},
      {"callback and quality", cat({opt(13, {6}), opt(4, {0xC0, 0x25, 0, 0, 0, 10})}), 4,
       cat({opt(13, {6}), opt(4, {0xC0, 0x25, 0, 0, 0, 10})})},
      {"CHAP with SHA-1", opt(3, {0xC2, 0x23, 6}), 3, opt(3, {0xC2, 0x23, 5})},
      {"EAP", opt(3, {0xC2, 0x27}), 3, opt(3, {0xC2, 0x23, 5})},
      {"PAP", opt(3, {0xC0, 0x23}), 2, opt(3, {0xC0, 0x23})},
      {"CHAP MD5 then PAP", cat({opt(3, {0xC2, 0x23, 5}), opt(3, {0xC0, 0x23})}), 4, opt(3, {0xC0, 0x23})},
      {"malformed option", cat({accm0, {0x02, 0x09, 0, 0}}), 4, {0x02, 0x09, 0, 0}},
  };
  open();
  std::uint8_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_frame(0xC021, packet(1, id, c.options));
    const auto f = sent();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back(), (Frame{0xC021, packet(c.code, id, c.reply)}));
    ++id;
  }
}

TEST_F(PppServer, EchoRequestIsAnsweredWithMagicNumberZeroAndUnknownProtocolsAreRejected) {
  open();
  lcp_up();
  pc_frame(0xC021, packet(9, 0x42, {0xAA, 0xBB, 0xCC, 0xDD, 'h', 'i'}));
  EXPECT_EQ(sent(), (std::vector<Frame>{{0xC021, packet(10, 0x42, {0, 0, 0, 0, 'h', 'i'})}}));
  pc_frame(0x80FD, packet(1, 1, {}));  // CCP
  const auto f = sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].proto, 0xC021);
  ASSERT_GE(f[0].info.size(), 6u);
  EXPECT_EQ(f[0].info[0], 8);
  EXPECT_EQ(Bytes(f[0].info.begin() + 4, f[0].info.end()), cat({{0x80, 0xFD}, packet(1, 1, {})}));
}

// Framing of what the PC sends (RFC 1662 section 4): each stream carries one LCP
// Configure-Request; the server answers it or not.
TEST_F(PppServer, FramerKeepsFramesAfterRepeatedOrLostFlagsAndDropsSpoiltOnes) {
  struct Case {
    const char* what;
    std::function<Bytes(Bytes)> mangle;
    bool answered;
  };
  const std::vector<Case> cases = {
      {"as framed", [](Bytes f) { return f; }, true},
      {"two opening flags",
       [](Bytes f) {
         return cat({{0x7E}, f});
       },
       true},
      {"opening flag lost", [](Bytes f) { return Bytes(f.begin() + 1, f.end()); }, true},
      {"XON/XOFF inserted",
       [](Bytes f) {
         return cat({Bytes(f.begin(), f.begin() + 3), {0x11, 0x13}, Bytes(f.begin() + 3, f.end())});
       },
       true},
      {"FCS wrong",
       [](Bytes f) {
         f[f.size() - 2] ^= 0x01;
         return f;
       },
       false},
      {"escape before the flag",
       [](Bytes f) {
         f.insert(f.end() - 1, 0x7D);
         return f;
       },
       false},
      {"noise only",
       [](Bytes) {
         return Bytes{0x01, 0x02, 0x03};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    sent();
    // The mangled frame then a Terminate-Request: a spoilt escape also takes the next frame.
    pc(c.mangle(frame(0xC021, packet(1, 1, opt(2, {0, 0, 0, 0})))));
    const auto f = sent();
    EXPECT_EQ(!f.empty(), c.answered);
    rig.send(PROCESS_ATPCTM, PROCESS_PPPS, PPP_CLOSE_REQ, {kCid, 0, 0, 0});
    rig.settle();
  }
}

TEST_F(PppServer, NoPapRequestWithinThirtySecondsClosesTheLink) {
  open();
  lcp_up();
  rig.run_for(board::from_s(29));
  EXPECT_TRUE(sent().empty());
  rig.run_for(board::from_s(2));
  const auto f = sent();
  ASSERT_EQ(f.size(), 1u);
  const std::string reason = "Authentication failed, ";
  EXPECT_EQ(f[0].proto, 0xC021);
  EXPECT_EQ(Bytes(f[0].info.begin() + 4, f[0].info.end()), Bytes(reason.begin(), reason.end()));
  EXPECT_EQ(f[0].info[0], 5);
  pc_frame(0xC021, packet(6, f[0].info[1], {}));
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_OPEN_REJ}));
}

TEST_F(PppServer, APcThatRefusesPapIsClosedAsRefusingToAuthenticate) {
  open();
  pc_frame(0xC021, packet(1, 1, opt(2, {0, 0, 0, 0})));
  auto f = sent();
  ASSERT_EQ(f.size(), 2u);
  const std::uint8_t id = f[0].info[1];
  pc_frame(0xC021, packet(3, id, opt(3, {0xC2, 0x23, 5})));  // Nak: CHAP instead
  f = sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].info, packet(1, static_cast<std::uint8_t>(id + 1), opt(2, {0x00, 0x0A, 0x00, 0x00})));
  pc_frame(0xC021, packet(2, f[0].info[1], opt(2, {0x00, 0x0A, 0x00, 0x00})));
  f = sent();
  ASSERT_EQ(f.size(), 1u);
  const std::string reason = "peer refused to authenticate";
  EXPECT_EQ(f[0].info[0], 5);
  EXPECT_EQ(Bytes(f[0].info.begin() + 4, f[0].info.end()), Bytes(reason.begin(), reason.end()));
}

TEST_F(PppServer, NoDataFromThePcForThirtySecondsEndsTheOpening) {
  open();
  rig.run_for(board::from_s(31));
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_CLOSE_IND}));
  EXPECT_TRUE(rig.has_report(0xDC0203F2));
}

TEST_F(PppServer, AnOpenOfAnUnknownTypeIsReportedAndUnanswered) {
  open(0);
  open(4);
  EXPECT_TRUE(to_at().empty());
  EXPECT_EQ(rig.count_report(0xDC010001), 2u);
  rig.send(PROCESS_ATPCTM, PROCESS_PPPS, PPP_CLOSE_REQ, {kCid, 0, 0, 0});
  rig.settle();
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_CLOSE_CNF}));
}

TEST_F(PppServer, CompressionInTheFirstIpcpRequestIsRejectedAloneAndStartsNothing) {
  open();
  lcp_up();
  pap_login();
  const Bytes vj = opt(2, {0x00, 0x2D, 0x0F, 0x01});
  pc_frame(0x8021, packet(1, 1, cat({opt(3, ip4(0, 0, 0, 0)), vj})));
  EXPECT_EQ(sent(), (std::vector<Frame>{{0x8021, packet(4, 1, vj)}}));
  EXPECT_EQ(start_req(), nullptr);
  // A static address and DNS servers of its own: the address asked as the PDP address, no
  // IPCP container in the PCO.
  pc_frame(0x8021, packet(1, 2, cat({opt(3, ip4(192, 168, 7, 9)), opt(129, ip4(1, 1, 1, 1))})));
  const auto s = start_record();
  const t_dcm_GprsBearerProfile& g = s.a_ProfileList[0].s_GprsBearerProfile;
  EXPECT_EQ(Bytes(g.s_PdPAddressInfo.a_AddressInfo, g.s_PdPAddressInfo.a_AddressInfo + g.s_PdPAddressInfo.v_Length),
            ip4(192, 168, 7, 9));
  EXPECT_EQ(Bytes(g.u_IdOrPco.s_Pco.a_PcoValue, g.u_IdOrPco.s_Pco.a_PcoValue + g.u_IdOrPco.s_Pco.v_Length),
            cat({{0x80}, {0xC0, 0x23, 8}, packet(1, 7, {1, 'x', 1, 'y'})}));
}

TEST_F(PppServer, ARefusedActivationTerminatesTheLinkAndRejectsTheOpen) {
  open();
  lcp_up();
  pap_login();
  pc_frame(0x8021, packet(1, 1, opt(3, ip4(0, 0, 0, 0))));
  rig.send(PROCESS_DCM, PROCESS_PPPS, MAPI_DCM_START_TRANSACTION_ERR, {PROCESS_PPPS, 25, 4, 0});
  rig.settle();
  const auto f = sent();
  ASSERT_EQ(f.size(), 1u);
  const std::string reason = "PDP context activation failed, no network protocol running";
  EXPECT_EQ(f[0].info[0], 5);
  EXPECT_EQ(Bytes(f[0].info.begin() + 4, f[0].info.end()), Bytes(reason.begin(), reason.end()));
  pc_frame(0xC021, packet(6, f[0].info[1], {}));
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_OPEN_REJ}));
}

// A datagram whose escaped form passes the 512-octet buffer goes in pieces; an escape pair is
// never split between two pieces.
TEST_F(PppServer, LongEscapedDownlinkFramesGoInPiecesWithoutSplittingAnEscape) {
  network_up();
  Bytes dgram(400, 0x7E);
  for (std::size_t i = 0; i < dgram.size(); i += 3) dgram[i] = static_cast<std::uint8_t>(i);
  downlink(dgram);
  downlink({0x45, 1, 2, 3});  // queued behind the first
  const auto pieces = read_pieces();
  ASSERT_GE(pieces.size(), 3u);
  Bytes all;
  for (const Bytes& p : pieces) {
    EXPECT_LE(p.size(), 512u);
    EXPECT_FALSE(!p.empty() && p.back() == 0x7D) << "an escape octet ends a piece";
    all.insert(all.end(), p.begin(), p.end());
  }
  EXPECT_EQ(deframe(all), (std::vector<Frame>{{0x0021, dgram}, {0x0021, {0x45, 1, 2, 3}}}));
}

TEST_F(PppServer, ANetworkDeactivationClosesTheLinkAndTellsTheAtSide) {
  network_up();
  rig.send(PROCESS_DCM, PROCESS_PPPS, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, {PROCESS_PPPS, 25, 3, 0});
  rig.settle();
  EXPECT_NE(rig.last_to(PROCESS_DCM, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP), nullptr);
  const auto f = sent();
  ASSERT_EQ(f.size(), 1u);
  const std::string reason = "No network protocol running";
  EXPECT_EQ(f[0].info[0], 5);
  EXPECT_EQ(Bytes(f[0].info.begin() + 4, f[0].info.end()), Bytes(reason.begin(), reason.end()));
  pc_frame(0xC021, packet(6, f[0].info[1], {}));
  EXPECT_EQ(to_at(), (std::vector<std::uint16_t>{PPP_OPEN_CNF, PPP_CLOSE_IND}));
}

// SNDCP's N-PDUs that meet the link before its network phase (or after its end) are given
// back, never held: the data pool's free size is what it was.
TEST_F(PppServer, NPdusBeforeTheNetworkPhaseAreGivenBack) {
  std::uint32_t before = 0, after = 0;
  rig.call_in(PROCESS_SN, [&] { before = Rtk50_13AvailableDynPoolSize(23); });
  rig.settle();
  open();
  downlink({0x45, 0, 0, 20});  // establishing
  lcp_up();
  downlink({0x45, 0, 0, 20});  // authenticating
  pap_login();
  pc_frame(0x8021, packet(1, 1, opt(3, ip4(0, 0, 0, 0))));
  downlink({0x45, 0, 0, 20});  // waiting for the context
  rig.call_in(PROCESS_SN, [&] { after = Rtk50_13AvailableDynPoolSize(23); });
  rig.settle();
  EXPECT_EQ(after, before);
  EXPECT_TRUE(rig.has_report(0xDC020401));
  EXPECT_TRUE(rig.has_report(0xDC0C0402));
  EXPECT_TRUE(rig.has_report(0xDC0A0704));
}

}  // namespace

// An Echo-Request while a downlink frame is on its way to the PC (MIS still reading it) is
// answered at the end of that frame, before the next one: the reply never cuts into a data
// frame, and a PC whose downlink never goes idle is still answered (RFC 1661 5.8).
TEST_F(PppServer, EchoRequestDuringADownlinkFrameIsAnsweredBetweenFrames) {
  network_up();
  const std::size_t from = rig.received_by(PROCESS_MIS).size();
  Bytes dgram(600, 0x55);
  dgram[0] = 0x45;
  downlink(dgram);  // announced, MIS has not read it yet
  downlink(dgram);  // queued behind it
  pc_frame(0xC021, packet(9, 0x43, {0x01, 0x02, 0x03, 0x04, 'u', 'p'}));
  EXPECT_TRUE(sent().empty()) << "no reply while a frame is in transit";
  const auto pieces = read_pieces();
  Bytes stream;
  for (const Bytes& p : pieces) stream.insert(stream.end(), p.begin(), p.end());
  EXPECT_EQ(deframe(stream), (std::vector<Frame>{{0x0021, dgram}, {0x0021, dgram}}));
  EXPECT_EQ(sent(), (std::vector<Frame>{{0xC021, packet(10, 0x43, {0, 0, 0, 0, 'u', 'p'})}}));
  // The reply went out between the first frame's last piece and the second frame.
  std::vector<std::uint16_t> order;
  const auto all = rig.received_by(PROCESS_MIS);
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i].type == MOBI_MIS_DATA_REQ || all[i].type == MOBI_MIS_DATA_TO_SEND_REQ) order.push_back(all[i].type);
  ASSERT_GE(order.size(), 3u);
  const auto reply = std::find(order.begin(), order.end(), MOBI_MIS_DATA_REQ);
  ASSERT_NE(reply, order.end());
  EXPECT_EQ(std::count(order.begin(), reply, MOBI_MIS_DATA_TO_SEND_REQ), pieces.size() / 2);
  EXPECT_EQ(std::count(reply, order.end(), MOBI_MIS_DATA_TO_SEND_REQ), pieces.size() / 2);
}

// Data pool 23 bounds what waits for SNDCP: a datagram the pool has no block for is dropped
// and counted, the pool's congestion holds the PC off through MIS, and once blocks come back the
// next datagram passes and the PC is let go.
TEST_F(PppServer, ADatagramBeyondThePoolsBoundIsDroppedAndCountedAndTheNextOnePasses) {
  network_up();
  // The link's serial driver, where MIS's hold and release of the PC go.
  power_rig::record_process(PROCESS_DSL);
  const u8 driver = a_PortComEnv[kPort].v_DriverProcess;
  a_PortComEnv[kPort].v_DriverProcess = PROCESS_DSL;
  // The control octets of the driver requests without data: MIS's hold (no reception allowed) and
  // release of the PC.
  const auto holds = [&] {
    std::vector<std::uint8_t> out;
    for (const auto& r : rig.received_by(PROCESS_DSL)) {
      if (r.type != MOBI_DRV_DATA_REQ) continue;
      std::uint16_t n = 0;
      std::memcpy(&n, r.full.data() + offsetof(t_mis_Data, v_Length) - kHeader, 2);
      if (n == 0) out.push_back(r.full[offsetof(t_mis_Data, v_ControlByte) - kHeader]);
    }
    return out;
  };
  std::vector<void*> taken;
  rig.call_in(PROCESS_SN, [&] {
    for (u32 size : {500u, 16u})
      while (void* b = dmm0_4GetMemoryNoTrap(23, PROCESS_SN, size)) taken.push_back(b);
  });
  rig.settle();
  ASSERT_FALSE(taken.empty());
  const u32 before = v_ppp_UplinkDropped;
  const auto npdu_reqs = [&] {
    const auto t = rig.types_to(PROCESS_SN);
    return std::count(t.begin(), t.end(), SN_NPDU_REQ);
  };
  const auto npdus = npdu_reqs();
  const Bytes dgram = {0x45, 0, 0, 24, 0, 1, 0, 0, 64, 17, 0, 0, 10, 1, 2, 3, 8, 8, 8, 8, 1, 2, 3, 4};
  pc_frame(0x0021, dgram);
  EXPECT_EQ(v_ppp_UplinkDropped, before + 1);
  EXPECT_EQ(npdu_reqs(), npdus) << "nothing to SNDCP";
  EXPECT_EQ(holds(), (std::vector<std::uint8_t>{MIS_CTRL_DCD})) << "the PC held off";
  rig.call_in(PROCESS_SN, [&] {
    for (void* b : taken) dmm0_5ReleaseMemory(b);
  });
  rig.settle();
  EXPECT_EQ(holds(), (std::vector<std::uint8_t>{MIS_CTRL_DCD, MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED})) << "and let go";
  pc_frame(0x0021, dgram);
  EXPECT_EQ(v_ppp_UplinkDropped, before + 1);
  const auto* up = rig.last_to(PROCESS_SN, SN_NPDU_REQ);
  ASSERT_NE(up, nullptr);
  ASSERT_EQ(npdu_reqs(), npdus + 1);
  t_sn_NpduReq req{};
  std::memcpy(reinterpret_cast<std::uint8_t*>(&req) + kHeader, up->full.data(),
              std::min(up->full.size(), sizeof req - kHeader));
  EXPECT_EQ(Bytes(req.p_NpduPtr, req.p_NpduPtr + req.v_NpduLength), dgram);
  rig.call_in(PROCESS_SN, [&] { dmm0_5ReleaseMemory(req.p_NpduPtr); });
  rig.settle();
  a_PortComEnv[kPort].v_DriverProcess = driver;
}
