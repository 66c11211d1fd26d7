// A PPP peer for the IP stack's PPP client, written from the RFCs (1661 LCP, 1662 framing,
// 1332 and 1877 IPCP, 1334 PAP, 1994 CHAP) on the data service manager's two buffers: it reads
// what the client wrote into the uplink buffer, answers as a network-side PPP server with a
// policy the test sets, and writes its frames into the downlink buffer, raising the stack's
// link event. Every frame either side sends is kept with the simulated time it was seen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ppp_peer {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kLcp = 0xC021, kIpcp = 0x8021, kPap = 0xC023, kChap = 0xC223, kIp = 0x0021;

// RFC 1662's FCS-16 over the octets, from 0xFFFF (the bitwise form of its appendix C).
std::uint16_t fcs16(const std::uint8_t* p, std::size_t n, std::uint16_t fcs = 0xFFFF);
// An HDLC-like frame: flag, FF 03, protocol, information, FCS (low octet first), flag, with
// every control character, 0x7D and 0x7E escaped.
Bytes frame(std::uint16_t proto, const Bytes& info);
// Splits octets into frames (flags, escapes, the check sequence); a frame whose check fails
// is counted in bad.
struct Frame {
  std::uint16_t proto = 0;
  Bytes info;           // code, identifier, length, data for a control protocol
  std::uint32_t t = 0;  // ms of the simulated clock when it was seen
};
struct Deframer {
  Bytes cur;
  bool esc = false, in = false;
  int bad = 0;
  std::vector<Bytes> raw;  // whole frames between flags, check sequence included
  void feed(const std::uint8_t* p, std::size_t n);
};
// A control packet: code, identifier, length, data.
Bytes cp(std::uint8_t code, std::uint8_t id, const Bytes& data);
Bytes opt32(std::uint8_t type, std::uint32_t v);

class Peer;
struct Frame;

struct Policy {
  bool silent = false;                           // reads but never answers
  Bytes lcp_options = {0x02, 0x06, 0, 0, 0, 0};  // the peer's own LCP request (ACCM 0)
  std::uint16_t auth = 0;                        // 0, kPap or kChap
  std::uint8_t chap_algo = 5;
  Bytes challenge = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::uint8_t challenge_id = 0x21;
  bool auth_answer = true;  // answers the client's PAP request or CHAP response
  bool auth_ok = true;
  std::uint32_t peer_ip = 0xC0000201, client_ip = 0xC0000202;  // 192.0.2.1, 192.0.2.2
  std::uint32_t dns1 = 0xC0000235, dns2 = 0;                   // 192.0.2.53
  bool reject_dns = false;
  // A hook that sees every client frame first; true when it answered it itself.
  std::function<bool(Peer&, const Frame&)> hook{};
};

class Peer {
 public:
  explicit Peer(Policy p = {});
  // Lets `ms` of simulated time pass (by the stack's clock) in steps of about 10 ms, serving the
  // link at each.
  void run_ms(std::uint32_t ms);
  // One service of the link: reads the uplink, answers, raises the event.
  void serve();
  // Octets straight into the downlink buffer (raw, for framing tests), then the event.
  void write_raw(const Bytes& octets);
  // A peer on a byte stream instead of the buffers (the scripted network's interworking side):
  // what the peer sends goes to `out`, and feed() takes what the client sent.
  std::function<void(const Bytes&)> out{};
  void feed(const std::uint8_t* p, std::size_t n);
  void send(std::uint16_t proto, const Bytes& info);

  std::vector<Frame> from_client;  // every client frame, in order
  std::vector<Frame> to_client;
  Bytes uplink_log, downlink_log;  // the octets as they went each way
  int bad_fcs() const { return deframer_.bad; }
  std::vector<Frame> client_frames(std::uint16_t proto, int code = -1) const;

  Policy policy;
  bool lcp_open() const { return lcp_acked_by_peer_ && lcp_acked_by_client_; }
  bool ipcp_open() const { return ipcp_acked_by_peer_ && ipcp_acked_by_client_; }

 private:
  void on_frame(const Frame& f);
  void dispatch();
  void send_lcp_request();
  void after_lcp();
  void start_ipcp();
  Deframer deframer_;
  std::uint8_t next_id_ = 0x40;
  std::uint8_t lcp_req_id_ = 0, ipcp_req_id_ = 0;
  bool lcp_started_ = false, lcp_acked_by_peer_ = false, lcp_acked_by_client_ = false;
  bool auth_done_ = false, ipcp_started_ = false, ipcp_acked_by_peer_ = false, ipcp_acked_by_client_ = false;
};

}  // namespace ppp_peer
