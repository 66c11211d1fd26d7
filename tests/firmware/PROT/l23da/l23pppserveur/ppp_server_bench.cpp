// Downlink goodput of the PPP server (process 65) on the booted handset, PC-side: a PC dials up
// (LCP with ACCM 0, PAP, IPCP; the data call manager's activation played), then 1 MB of IP
// datagrams of 1,500 octets with pseudo-random payload comes from the GGSN side (SNDCP's N-PDUs
// into data pool 23) and the serial switch MIS reads every announced piece through the server's
// read function, as its link takes them, and confirms it. The PC's side deframes the octets
// (RFC 1662, FCS-16 checked) and counts the IP octets of good frames. Shown: the IP octets as a
// ratio to the octets the MIS link carried for them in the same run (framing and escapes: the
// goal is at least 0.9), and the time the run took in simulated seconds per 115,200 bit/s of
// line (10 bits an octet: 11,520 octets a second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "dmm.h"
#include "l23ppp.h"
#include "l23sndcp.h"
#include "mis.h"
#include "power_rig.h"
#include "ppp_peer.h"
#include "rtkconf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kPort = 3, kCid = 1, kNsapi = 5;
constexpr std::size_t kHeader = sizeof(t_MsgHeader);
constexpr std::size_t kDatagram = 1500, kTotal = 1024 * 1024;
constexpr double kLineOctetsPerS = 115200.0 / 10;

Bytes opt(std::uint8_t type, const Bytes& value) {
  Bytes o = {type, static_cast<std::uint8_t>(value.size() + 2)};
  o.insert(o.end(), value.begin(), value.end());
  return o;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Dialup {
  power_rig::Rig rig;
  std::size_t mis_seen = 0, announce_seen = 0;
  ppp_peer::Deframer pc;  // what reached the PC

  Dialup() {
    for (std::uint8_t p :
         {std::uint8_t{PROCESS_MIS}, std::uint8_t{PROCESS_DCM}, std::uint8_t{PROCESS_ATPCTM}, std::uint8_t{PROCESS_SN}})
      power_rig::record_process(p);
    rig.settle();
    rig.clear();
  }
  void to_server(std::uint8_t from, std::uint16_t op, const Bytes& body) {
    rig.send(from, PROCESS_PPPS, op, body);
    rig.settle();
  }
  void pc_frame(std::uint16_t proto, const Bytes& info) {
    const Bytes f = ppp_peer::frame(proto, info);
    Bytes body = {kPort, 0, static_cast<std::uint8_t>(f.size()), static_cast<std::uint8_t>(f.size() >> 8)};
    body.insert(body.end(), f.begin(), f.end());
    to_server(PROCESS_MIS, MOBI_MIS_DATA_IND, body);
  }
  // The server's control frames since the last call, as {protocol, information}.
  std::vector<std::pair<std::uint16_t, Bytes>> sent() {
    ppp_peer::Deframer d;
    const auto all = rig.received_by(PROCESS_MIS);
    for (std::size_t i = mis_seen; i < all.size(); ++i) {
      if (all[i].type != MOBI_MIS_DATA_REQ) continue;
      std::uint16_t n = 0;
      std::memcpy(&n, all[i].full.data() + offsetof(t_mis_Data, v_Length) - kHeader, 2);
      d.feed(all[i].full.data() + (MIS_DATA_HEADER - kHeader), n);
    }
    mis_seen = all.size();
    std::vector<std::pair<std::uint16_t, Bytes>> out;
    for (const Bytes& r : d.raw)
      if (r.size() >= 6)
        out.emplace_back(static_cast<std::uint16_t>(r[2] << 8 | r[3]), Bytes(r.begin() + 4, r.end() - 2));
    return out;
  }
  // PPP_OPEN_REQ, LCP, PAP, the activation and IPCP: true in the network phase.
  bool up() {
    t_ppp_OpenReq r{};
    r.s_GprsBearerProfile.s_Apn.v_Length = 8;
    std::memcpy(r.s_GprsBearerProfile.s_Apn.a_ApnValue, "internet", 8);
    r.v_ManTransactionId = kPort;
    r.v_OpenType = TYPE_IP;
    r.v_Cid = kCid;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    to_server(PROCESS_ATPCTM, PPP_OPEN_REQ, Bytes(b + kHeader, b + sizeof r));
    pc_frame(0xC021, ppp_peer::cp(1, 1, opt(2, {0, 0, 0, 0})));
    auto f = sent();
    if (f.empty() || f[0].first != 0xC021 || f[0].second.size() < 4) return false;
    pc_frame(0xC021, ppp_peer::cp(2, f[0].second[1], Bytes(f[0].second.begin() + 4, f[0].second.end())));
    pc_frame(0xC023, ppp_peer::cp(1, 7, {1, 'x', 1, 'y'}));
    const Bytes zero = {0, 0, 0, 0};
    pc_frame(0x8021, ppp_peer::cp(1, 1, cat({opt(3, zero), opt(129, zero), opt(131, zero)})));
    t_dcm_MapiStartTransactionCnf c{};
    c.v_ApplicationId = PROCESS_PPPS;
    c.v_StackMode = 2;
    t_dcm_PdpInfo& i = c.u_TransactionInfo.s_PdpInfo;
    i.s_PdPAddressInfo.v_Length = 4;
    const std::uint8_t addr[] = {10, 1, 2, 3};
    std::memcpy(i.s_PdPAddressInfo.a_AddressInfo, addr, 4);
    // The network's name servers in an IPCP Nak (3GPP TS 24.008 10.5.6.3).
    const Bytes nak_dns = ppp_peer::cp(3, 0, cat({opt(129, {8, 8, 8, 8}), opt(131, {8, 8, 4, 4})}));
    Bytes pco = {0x80, 0x80, 0x21, static_cast<std::uint8_t>(nak_dns.size())};
    pco.insert(pco.end(), nak_dns.begin(), nak_dns.end());
    i.s_Pco.v_Length = static_cast<std::uint8_t>(pco.size());
    std::memcpy(i.s_Pco.a_PcoValue, pco.data(), pco.size());
    i.v_NSapi = kNsapi;
    const auto* cb = reinterpret_cast<const std::uint8_t*>(&c);
    to_server(PROCESS_DCM, MAPI_DCM_START_TRANSACTION_CNF, Bytes(cb + kHeader, cb + sizeof c));
    pc_frame(0x8021, ppp_peer::cp(1, 2, cat({opt(3, zero), opt(129, zero), opt(131, zero)})));
    f = sent();
    Bytes server_req, nak;
    for (const auto& [proto, info] : f) {
      if (proto != 0x8021 || info.size() < 4) continue;
      if (info[0] == 1) server_req = info;
      if (info[0] == 3) nak = info;
    }
    if (server_req.empty() || nak.empty()) return false;
    pc_frame(0x8021, ppp_peer::cp(1, 3, Bytes(nak.begin() + 4, nak.end())));
    pc_frame(0x8021, ppp_peer::cp(2, server_req[1], Bytes(server_req.begin() + 4, server_req.end())));
    f = sent();
    return !f.empty() && f.back().first == 0x8021 && f.back().second[0] == 2;
  }
  // One datagram from the GGSN side as SNDCP delivers it (18 spare octets in front, 3 behind).
  bool downlink(const Bytes& datagram) {
    std::uint8_t* block = nullptr;
    rig.call_in(PROCESS_SN, [&] {
      block = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(23, PROCESS_SN, 18 + datagram.size() + 3));
    });
    rig.run_for(board::from_ms(1));
    if (block == nullptr) return false;
    std::memcpy(block + 18, datagram.data(), datagram.size());
    t_sn_NpduInd ind{};
    ind.p_NpduPtr = block;
    ind.v_NpduLength = static_cast<u16>(datagram.size());
    ind.v_NpduOffset = 18;
    ind.v_Nsapi = kNsapi;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&ind);
    rig.send(PROCESS_SN, PROCESS_PPPS, SN_NPDU_IND, Bytes(b + kHeader, b + sizeof ind));
    return true;
  }
  // MIS takes every announced piece through the read function; the octets it carried.
  std::size_t drain() {
    std::size_t carried = 0;
    for (;;) {
      const auto all = rig.received_by(PROCESS_MIS);
      const power_rig::Received* req = nullptr;
      for (std::size_t i = announce_seen; i < all.size() && req == nullptr; ++i)
        if (all[i].type == MOBI_MIS_DATA_TO_SEND_REQ) {
          req = &all[i];
          announce_seen = i + 1;
        }
      if (req == nullptr) return carried;
      t_mis_DataToSendReq r{};
      std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + kHeader, req->full.data(),
                  std::min(req->full.size(), sizeof r - kHeader));
      Bytes piece(r.v_Length);
      std::uint16_t got = 0;
      rig.call_in(PROCESS_MIS, [&] {
        std::uint8_t ctrl = 0;
        while (got < r.v_Length) {
          const std::uint16_t n = r.p_ReadFunctionToCall(static_cast<u16>(r.v_Length - got), &ctrl, piece.data() + got);
          if (n == 0) break;
          got = static_cast<std::uint16_t>(got + n);
        }
      });
      rig.run_for(board::from_ms(1));
      pc.feed(piece.data(), got);
      carried += got;
      // The line takes the piece at its own pace before MIS asks for more.
      rig.run_for(board::from_us(static_cast<std::uint64_t>(got * 1e6 / kLineOctetsPerS)));
      rig.send(PROCESS_MIS, PROCESS_PPPS, MOBI_MIS_DATA_TO_SEND_CNF, {kPort, 0, 0, 0});
      rig.run_for(board::from_ms(1));
    }
  }
};

Bytes datagram(std::uint32_t seq) {
  Bytes d(kDatagram);
  d[0] = 0x45;
  d[2] = kDatagram >> 8;
  d[3] = kDatagram & 0xFF;
  d[8] = 64;
  d[9] = 17;
  std::uint32_t x = 0x2545F491u ^ seq;
  for (std::size_t i = 20; i < d.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    d[i] = static_cast<std::uint8_t>(x);
  }
  return d;
}

void BM_PppServerDownlinkGoodput(benchmark::State& s) {
  double ratio = 0, line_share = 0, frames = 0;
  for (auto _ : s) {
    Dialup d;
    if (!d.up()) {
      s.SkipWithError("the dial-up did not reach the network phase");
      return;
    }
    d.pc = ppp_peer::Deframer{};
    const double t0 = static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond;
    std::size_t carried = 0;
    for (std::uint32_t n = 0; n * kDatagram < kTotal; ++n) {
      if (!d.downlink(datagram(n))) {
        s.SkipWithError("no data-pool block for the downlink");
        return;
      }
      d.rig.run_for(board::from_ms(1));
      carried += d.drain();
    }
    const double t1 = static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond;
    std::size_t ip = 0;
    for (const Bytes& f : d.pc.raw)
      if (f.size() == kDatagram + 6 && f[2] == 0x00 && f[3] == 0x21) ip += kDatagram;
    if (d.pc.bad != 0 || ip * 1.0 < kTotal * 0.99) {
      s.SkipWithError("frames lost or damaged on the way to the PC");
      return;
    }
    ratio = static_cast<double>(ip) / static_cast<double>(carried);
    line_share = static_cast<double>(ip) / (t1 - t0) / kLineOctetsPerS;
    frames = static_cast<double>(d.pc.raw.size());
  }
  s.counters["ip_to_link_octets"] = ratio;
  s.counters["ip_share_of_115200_line"] = line_share;
  s.counters["frames"] = frames;
}
BENCHMARK(BM_PppServerDownlinkGoodput)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
