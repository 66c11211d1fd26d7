// The scripted network's GGSN side behind its SGSN (net_sgsn.h): SNDCP's unacknowledged mode
// (3GPP TS 44.065) on the user SAPIs and an internet host answering ICMP echo (RFC 792), the
// UDP echo service (RFC 862) and name queries (RFC 1035) for the PDP address. Uplink SN-PDUs and IP packets are outside
// input: each length is checked before it is read.
#include <algorithm>

#include "board/net_sgsn.h"

namespace board {

namespace {

constexpr std::size_t kN201U = 500;  // 44.064 8.9.9: the default N201-U of SAPIs 3, 5, 9, 11
constexpr std::uint8_t kIcmp = 1, kUdp = 17, kEchoRequest = 8, kEchoReply = 0;
constexpr std::uint16_t kEchoPort = 7, kDnsPort = 53;

std::uint16_t get16(const std::vector<std::uint8_t>& p, std::size_t at) {
  return static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]);
}
void put16(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v) {
  p[at] = static_cast<std::uint8_t>(v >> 8);
  p[at + 1] = static_cast<std::uint8_t>(v);
}
// The Internet checksum (RFC 1071) of n octets from `at`, starting from `sum`.
std::uint32_t add(const std::vector<std::uint8_t>& p, std::size_t at, std::size_t n, std::uint32_t sum = 0) {
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += get16(p, at + i);
  if (n % 2 != 0) sum += static_cast<std::uint32_t>(p[at + n - 1] << 8);
  return sum;
}
std::uint16_t fold(std::uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace

std::vector<std::uint8_t> NetSgsn::ip_answer(const std::vector<std::uint8_t>& in) {
  // RFC 791: version 4, header length, total length within what came, the header checksum.
  if (in.size() < 20 || (in[0] >> 4) != 4) return {};
  const std::size_t ihl = static_cast<std::size_t>(in[0] & 0x0F) * 4, total = get16(in, 2);
  if (ihl < 20 || total < ihl || total > in.size() || fold(add(in, 0, ihl)) != 0) return {};
  if ((get16(in, 6) & 0x3FFF) != 0) return {};  // a fragment: the host takes whole datagrams only
  if (!std::equal(s_.pdp_address.begin(), s_.pdp_address.end(), in.begin() + 12)) return {};
  std::vector<std::uint8_t> out(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(total));
  std::swap_ranges(out.begin() + 12, out.begin() + 16, out.begin() + 16);
  out[8] = 64;  // TTL
  const std::size_t n = total - ihl;
  if (in[9] == kIcmp) {
    if (n < 8 || in[ihl] != kEchoRequest || in[ihl + 1] != 0 || fold(add(in, ihl, n)) != 0) return {};
    out[ihl] = kEchoReply;
    put16(out, ihl + 2, 0);
    put16(out, ihl + 2, fold(add(out, ihl, n)));
    ++ggsn_.echo_replies;
  } else if (in[9] == kUdp && n >= 8 && get16(in, ihl + 2) == kDnsPort) {
    return dns_answer(in, ihl);
  } else if (in[9] == kUdp) {
    if (n < 8 || get16(in, ihl + 4) != n || get16(in, ihl + 2) != kEchoPort) return {};
    // The pseudo header (RFC 768): addresses, protocol, UDP length.
    const auto pseudo = [&](const std::vector<std::uint8_t>& p) {
      return add(p, 12, 8, kUdp + static_cast<std::uint32_t>(n));
    };
    if (get16(in, ihl + 6) != 0 && fold(add(in, ihl, n, pseudo(in))) != 0) return {};
    put16(out, ihl, get16(in, ihl + 2));
    put16(out, ihl + 2, get16(in, ihl));
    if (get16(in, ihl + 6) != 0) {
      put16(out, ihl + 6, 0);
      const std::uint16_t c = fold(add(out, ihl, n, pseudo(out)));
      put16(out, ihl + 6, c == 0 ? 0xFFFF : c);
    }
    ++ggsn_.udp_echoes;
  } else {
    return {};
  }
  put16(out, 10, 0);
  put16(out, 10, fold(add(out, 0, ihl)));
  return out;
}

// A name server for every name (RFC 1035): a standard query of one question is answered with
// its question and, for an A record of class IN, one answer (the name by a pointer to the
// question, TTL 60, the host's address); other types get no answer, anything else none at all.
std::vector<std::uint8_t> NetSgsn::dns_answer(const std::vector<std::uint8_t>& in, std::size_t ihl) {
  const std::size_t n = get16(in, 2) - ihl;
  if (get16(in, ihl + 4) != n || n < 8 + 12) return {};
  const std::size_t q = ihl + 8;                                    // the DNS message
  if ((in[q + 2] & 0xF8) != 0 || get16(in, q + 4) != 1) return {};  // QR 0, opcode 0, one question
  std::size_t at = q + 12;
  while (at < ihl + n && in[at] != 0) {
    if ((in[at] & 0xC0) != 0) return {};  // no pointers in a query's name
    at += 1u + in[at];
  }
  if (at + 5 > ihl + n) return {};
  const std::uint16_t qtype = get16(in, at + 1), qclass = get16(in, at + 3);
  const std::size_t question_end = at + 5;
  std::vector<std::uint8_t> out(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(question_end));
  std::swap_ranges(out.begin() + 12, out.begin() + 16, out.begin() + 16);
  out[8] = 64;
  put16(out, ihl, kDnsPort);
  put16(out, ihl + 2, get16(in, ihl));
  out[q + 2] = static_cast<std::uint8_t>(0x80 | (in[q + 2] & 0x01));  // QR, RD as asked
  out[q + 3] = 0x80;                                                  // RA, no error
  const bool a = qtype == 1 && qclass == 1;
  put16(out, q + 6, a ? 1 : 0);
  put16(out, q + 8, 0);
  put16(out, q + 10, 0);
  if (a)
    out.insert(out.end(), {0xC0, 0x0C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x04, s_.dns_host[0],
                           s_.dns_host[1], s_.dns_host[2], s_.dns_host[3]});
  const std::size_t udp = out.size() - ihl;
  put16(out, 2, static_cast<std::uint16_t>(out.size()));
  put16(out, ihl + 4, static_cast<std::uint16_t>(udp));
  put16(out, ihl + 6, 0);
  const std::uint16_t c = fold(add(out, ihl, udp, add(out, 12, 8, kUdp + static_cast<std::uint32_t>(udp))));
  put16(out, ihl + 6, c == 0 ? 0xFFFF : c);
  put16(out, 10, 0);
  put16(out, 10, fold(add(out, 0, ihl)));
  ++ggsn_.dns_answers;
  return out;
}

std::vector<std::uint8_t> NetSgsn::answer_npdu(const std::vector<std::uint8_t>& packet) {
  ++ggsn_.npdus_up;
  if (forward_) {
    forward_(packet);
    return {};
  }
  std::vector<std::uint8_t> answer = ip_answer(packet);
  if (answer.empty()) ++ggsn_.dropped;
  return answer;
}

// SN-DATA (44.065 7.1, acknowledged mode, in I frames that LLC delivers in order): X F T M
// NSAPI; with F the DCOMP/PCOMP octet and the 8-bit N-PDU number; no segment number. The
// answer goes back as SN-DATA on the same SAPI and NSAPI, segments of at most the link's N201-I,
// with the NSAPI's own N-PDU number (mod 256).
std::vector<std::vector<std::uint8_t>> NetSgsn::answer_sn_data(const std::vector<std::uint8_t>& m, std::size_t n201_i) {
  if (m.empty() || (m[0] & 0xA0) != 0) {  // X set or T 1 (SN-UNITDATA) in an I frame
    ++ggsn_.dropped;
    return {};
  }
  const bool first = (m[0] & 0x40) != 0, more = (m[0] & 0x10) != 0;
  const std::uint8_t nsapi = m[0] & 0x0F;
  const std::size_t head = first ? 3 : 1;
  std::optional<std::vector<std::uint8_t>>& r = sn_data_[nsapi];
  if (nsapi < 5 || m.size() < head || (first && m[1] != 0) || (!first && !r)) {
    ++ggsn_.dropped;
    return {};
  }
  if (first) r.emplace();
  r->insert(r->end(), m.begin() + static_cast<std::ptrdiff_t>(head), m.end());
  if (r->size() > 1600) {  // past any N-PDU: dropped
    r.reset();
    ++ggsn_.dropped;
    return {};
  }
  if (more) return {};
  const std::vector<std::uint8_t> packet = std::move(*r);
  r.reset();
  const std::vector<std::uint8_t> answer = answer_npdu(packet);
  if (answer.empty()) return {};
  return sn_data_segments(nsapi, answer, n201_i);
}

std::vector<std::vector<std::uint8_t>> NetSgsn::sn_data_segments(std::uint8_t nsapi,
                                                                 const std::vector<std::uint8_t>& answer,
                                                                 std::size_t n201_i) {
  const std::size_t kSegment = n201_i;
  const std::uint8_t number = npdu_ack_down_[nsapi]++;
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t at = 0; at < answer.size();) {
    const bool f = at == 0;
    const std::size_t len = std::min(kSegment - (f ? 3 : 1), answer.size() - at);
    const bool last = at + len >= answer.size();
    std::vector<std::uint8_t> pdu{static_cast<std::uint8_t>((f ? 0x40 : 0) | (last ? 0 : 0x10) | nsapi)};
    if (f) pdu.insert(pdu.end(), {0x00, number});
    pdu.insert(pdu.end(), answer.begin() + static_cast<std::ptrdiff_t>(at),
               answer.begin() + static_cast<std::ptrdiff_t>(at + len));
    out.push_back(std::move(pdu));
    at += len;
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> NetSgsn::answer_user(const llc::UiFrame& u) {
  // SN-UNITDATA (44.065 7.2): X F T M NSAPI; with F the DCOMP/PCOMP octet; then the segment number
  // and the 12-bit N-PDU number.
  const std::vector<std::uint8_t>& m = u.info;
  if (m.empty() || (m[0] & 0x80) != 0 || (m[0] & 0x20) == 0) {
    ++ggsn_.dropped;
    return {};
  }
  const bool first = (m[0] & 0x40) != 0, more = (m[0] & 0x10) != 0;
  const std::uint8_t nsapi = m[0] & 0x0F;
  const std::size_t head = first ? 4 : 3;
  if (nsapi < 5 || m.size() < head || (first && m[1] != 0)) {  // no compression was negotiated
    ++ggsn_.dropped;
    return {};
  }
  const std::size_t seg = m[head - 2] >> 4;
  const std::uint16_t npdu = static_cast<std::uint16_t>((m[head - 2] & 0x0F) << 8 | m[head - 1]);
  std::optional<Reassembly>& r = reassembly_[nsapi];
  if (!r || r->npdu != npdu) r = Reassembly{npdu, {}, std::nullopt};  // a new N-PDU drops a partial one
  if (r->segments.size() <= seg) r->segments.resize(seg + 1);
  r->segments[seg].assign(m.begin() + static_cast<std::ptrdiff_t>(head), m.end());
  if (!more) r->count = seg + 1;
  if (!r->count || r->segments.size() < *r->count) return {};
  for (std::size_t i = 0; i < *r->count; ++i)
    if (r->segments[i].empty()) return {};
  std::vector<std::uint8_t> packet;
  for (std::size_t i = 0; i < *r->count; ++i) packet.insert(packet.end(), r->segments[i].begin(), r->segments[i].end());
  r.reset();
  last_user_ = std::make_pair(nsapi, u.sapi);
  const std::vector<std::uint8_t> answer = answer_npdu(packet);
  if (answer.empty()) return {};
  return unitdata_down(nsapi, u.sapi, answer);
}

bool NetSgsn::npdu_down_acknowledged(const std::vector<std::uint8_t>& packet,
                                     std::vector<std::vector<std::uint8_t>>& out) {
  if (!last_acknowledged_ || packet.empty() || packet.size() > 1600) return false;
  const auto [nsapi, sapi] = *last_acknowledged_;
  if (!links_[sapi].up) return false;
  for (auto& pdu : sn_data_segments(nsapi, packet, links_[sapi].n201_i)) links_[sapi].waiting.push_back(std::move(pdu));
  send_window(sapi, out);
  return true;
}

std::size_t NetSgsn::i_frames_held() const {
  std::size_t n = 0;
  for (const Link& l : links_) n += l.unacked.size() + l.waiting.size();
  return n;
}

std::vector<std::vector<std::uint8_t>> NetSgsn::npdu_down(const std::vector<std::uint8_t>& packet) {
  if (!last_user_ || packet.empty() || packet.size() > 16 * (kN201U - 4)) return {};
  return unitdata_down(last_user_->first, last_user_->second, packet);
}

// Down in segments: the first with 4 header octets (no compression), the others with 3.
std::vector<std::vector<std::uint8_t>> NetSgsn::unitdata_down(std::uint8_t nsapi, std::uint8_t sapi,
                                                              const std::vector<std::uint8_t>& answer) {
  std::vector<std::vector<std::uint8_t>> out;
  const std::uint16_t number = npdu_down_[nsapi];
  npdu_down_[nsapi] = static_cast<std::uint16_t>((number + 1) % 4096);
  std::size_t at = 0;
  for (std::uint8_t s = 0; at < answer.size() || s == 0; ++s) {
    const bool f = s == 0;
    const std::size_t room = kN201U - (f ? 4 : 3), len = std::min(room, answer.size() - at);
    const bool last = at + len >= answer.size();
    std::vector<std::uint8_t> pdu{static_cast<std::uint8_t>((f ? 0x40 : 0) | 0x20 | (last ? 0 : 0x10) | nsapi)};
    if (f) pdu.push_back(0);
    pdu.push_back(static_cast<std::uint8_t>(s << 4 | (number >> 8)));
    pdu.push_back(static_cast<std::uint8_t>(number));
    pdu.insert(pdu.end(), answer.begin() + static_cast<std::ptrdiff_t>(at),
               answer.begin() + static_cast<std::ptrdiff_t>(at + len));
    out.push_back(frame(pdu, sapi));
    at += len;
    if (s == 15) break;  // 16 segments at most (a 4-bit segment number)
  }
  return out;
}

}  // namespace board
