/*
 * Plays the network side of a PPP link: it deframes what the client sends, answers LCP,
 * authentication and IPCP by the test's policy, and frames its replies. Octets enter through
 * serve, from the uplink buffer, or through feed, from a byte stream. Both pass them to the
 * Deframer and then to dispatch, which logs each frame and hands it to on_frame. Replies leave
 * through send and write_raw. The flags and request identifiers in Peer carry the negotiation from
 * LCP through authentication to IPCP.
 */
#include "ppp_peer.h"

#include "dsm.h"
#include "enip.h"
#include "ip_rig.h"
#include "rtkgener.h"

namespace ppp_peer {

// Works one bit at a time, lowest bit first, and returns the register without the final inversion.
// The sender inverts it, while the receiver runs it over data and check sequence together and
// expects the constant 0xF0B8.
std::uint16_t fcs16(const std::uint8_t* p, std::size_t n, std::uint16_t fcs) {
  while (n--) {
    fcs ^= *p++;
    for (int i = 0; i < 8; ++i) fcs = (fcs & 1) ? static_cast<std::uint16_t>((fcs >> 1) ^ 0x8408) : fcs >> 1;
  }
  return fcs;
}

Bytes frame(std::uint16_t proto, const Bytes& info) {
  Bytes f = {0xFF, 0x03, static_cast<std::uint8_t>(proto >> 8), static_cast<std::uint8_t>(proto)};
  f.insert(f.end(), info.begin(), info.end());
  const std::uint16_t fcs = static_cast<std::uint16_t>(~fcs16(f.data(), f.size()));
  f.push_back(static_cast<std::uint8_t>(fcs));
  f.push_back(static_cast<std::uint8_t>(fcs >> 8));
  Bytes out = {0x7E};
  // The check sequence is already part of f, so its octets are escaped too, while the flags are
  // added outside the loop. An octet 0x7E goes out as 7D 5E and 0x03 as 7D 23.
  for (std::uint8_t c : f) {
    if (c < 0x20 || c == 0x7D || c == 0x7E) {
      out.push_back(0x7D);
      out.push_back(static_cast<std::uint8_t>(c ^ 0x20));
    } else {
      out.push_back(c);
    }
  }
  out.push_back(0x7E);
  return out;
}

// cur, esc and in outlive the call, so a frame, or even an escape pair, may be split over several
// reads.
void Deframer::feed(const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t c = p[i];
    if (c == 0x7E) {
      // Two flags in a row hold no frame, and a flag straight after an escape aborts the frame.
      // Neither counts as bad.
      if (in && !esc && !cur.empty()) {
        if (cur.size() >= 4 && fcs16(cur.data(), cur.size()) == 0xF0B8)
          raw.push_back(cur);
        else
          ++bad;
      }
      // The flag that closes a frame also opens the next, so in stays true and one shared flag
      // between frames is enough.
      cur.clear();
      esc = false;
      in = true;
      continue;
    }
    // Octets before the first flag belong to no whole frame and are dropped.
    if (!in) continue;
    if (c == 0x7D) {
      esc = true;
      continue;
    }
    if (esc) {
      c ^= 0x20;
      esc = false;
    }
    cur.push_back(c);
  }
}

Bytes cp(std::uint8_t code, std::uint8_t id, const Bytes& data) {
  // The length field includes the four header octets: six octets of options give 10, sent as 00
  // 0A.
  Bytes b = {code, id, static_cast<std::uint8_t>((data.size() + 4) >> 8), static_cast<std::uint8_t>(data.size() + 4)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes opt32(std::uint8_t type, std::uint32_t v) {
  return {type,
          6,
          static_cast<std::uint8_t>(v >> 24),
          static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

Peer::Peer(Policy p) : policy(std::move(p)) {}

void Peer::write_raw(const Bytes& octets) {
  downlink_log.insert(downlink_log.end(), octets.begin(), octets.end());
  if (out) return out(octets);
  std::size_t at = 0;
  while (at < octets.size()) {
    const std::uint16_t n =
        dsm3_02WriteData(octets.data() + at, static_cast<std::uint16_t>(octets.size() - at), DSM_BUFFER_TYPE_DN);
    // The downlink buffer may take only part of the octets. The event is raised after each write
    // so that the stack reads, and when nothing fitted the wait gives it time to make room.
    at += n;
    RtkSetEvent(ip_rig::kIpTask, IPSTACK_LINK_EVENT);
    if (n == 0) ip_rig::wait_ms(10);
  }
}

void Peer::send(std::uint16_t proto, const Bytes& info) {
  to_client.push_back({proto, info, os_get_tick_count()});
  write_raw(frame(proto, info));
}

std::vector<Frame> Peer::client_frames(std::uint16_t proto, int code) const {
  std::vector<Frame> v;
  for (const Frame& f : from_client)
    if (f.proto == proto && (code < 0 || (!f.info.empty() && f.info[0] == code))) v.push_back(f);
  return v;
}

void Peer::serve() {
  std::uint8_t buf[512];
  for (;;) {
    const std::uint16_t n = dsm3_01ReadData(buf, sizeof buf, DSM_BUFFER_TYPE_UP);
    if (n == 0) break;
    uplink_log.insert(uplink_log.end(), buf, buf + n);
    deframer_.feed(buf, n);
  }
  dispatch();
  // The event is raised even if nothing was answered, as the uplink buffer has just been emptied.
  RtkSetEvent(ip_rig::kIpTask, IPSTACK_LINK_EVENT);
}

void Peer::feed(const std::uint8_t* p, std::size_t n) {
  uplink_log.insert(uplink_log.end(), p, p + n);
  deframer_.feed(p, n);
  dispatch();
}

void Peer::dispatch() {
  std::vector<Bytes> raw;
  // The swap leaves raw empty, so each frame is handled once.
  raw.swap(deframer_.raw);
  for (const Bytes& r : raw) {
    Frame f;
    std::size_t at = 0;
    // The address and control octets FF 03 may be left out, so the protocol starts at octet 2 or
    // 0. Two octets of protocol and two of check sequence must follow, and the latter are cut off
    // the information field.
    if (r.size() >= 2 && r[0] == 0xFF && r[1] == 0x03) at = 2;
    if (r.size() < at + 4) continue;
    f.proto = static_cast<std::uint16_t>(r[at] << 8 | r[at + 1]);
    f.info.assign(r.begin() + static_cast<long>(at) + 2, r.end() - 2);
    f.t = os_get_tick_count();
    from_client.push_back(f);
    if (!policy.silent) on_frame(from_client.back());
  }
}

void Peer::run_ms(std::uint32_t ms) {
  const std::uint32_t start = os_get_tick_count();
  // The unsigned difference stays right when the tick count wraps round.
  while (os_get_tick_count() - start < ms) {
    serve();
    ip_rig::wait_ms(10);
  }
  serve();
}

void Peer::send_lcp_request() {
  // Each request takes a new identifier. Answers are matched against the latest one, so a late
  // answer to an earlier request changes nothing.
  lcp_req_id_ = next_id_++;
  send(kLcp, cp(1, lcp_req_id_, policy.lcp_options));
}

void Peer::start_ipcp() {
  // Three paths lead here: LCP opening without authentication, a successful authentication and the
  // client's own IPCP request. The flag lets only the first send a request.
  if (ipcp_started_) return;
  ipcp_started_ = true;
  ipcp_req_id_ = next_id_++;
  send(kIpcp, cp(1, ipcp_req_id_, opt32(3, policy.peer_ip)));
}

void Peer::after_lcp() {
  // This is called after each direction's acknowledgement, and only when both are in does it go
  // on. With PAP nothing is sent here, because the client speaks first.
  if (!lcp_open()) return;
  if (policy.auth == kChap) {
    Bytes d = {static_cast<std::uint8_t>(policy.challenge.size())};
    d.insert(d.end(), policy.challenge.begin(), policy.challenge.end());
    d.insert(d.end(), {'u', 'm', 'l'});
    send(kChap, cp(1, policy.challenge_id, d));
  } else if (policy.auth == 0) {
    auth_done_ = true;
    start_ipcp();
  }
}

void Peer::on_frame(const Frame& f) {
  // The hook comes before the length check, so a test also sees frames too short to have a control
  // header.
  if (policy.hook && policy.hook(*this, f)) return;
  if (f.info.size() < 4) return;
  const std::uint8_t code = f.info[0], id = f.info[1];
  const Bytes data(f.info.begin() + 4, f.info.end());
  if (f.proto == kLcp) {
    // The peer waits for the client's first LCP frame and then sends its own request ahead of any
    // answer.
    if (!lcp_started_) {
      lcp_started_ = true;
      send_lcp_request();
    }
    if (code == 1) {
      send(kLcp, cp(2, id, data));
      lcp_acked_by_peer_ = true;
      after_lcp();
    } else if (code == 2 && id == lcp_req_id_) {
      lcp_acked_by_client_ = true;
      after_lcp();
    } else if (code == 4 && id == lcp_req_id_) {  // drop what the client rejected
      Bytes keep;
      for (std::size_t i = 0; i + 1 < policy.lcp_options.size();) {
        const std::uint8_t t = policy.lcp_options[i], l = policy.lcp_options[i + 1];
        bool rejected = false;
        // An option with length 0 would never move the index on, so the step is then one octet.
        for (std::size_t j = 0; j + 1 < data.size(); j += data[j + 1] ? data[j + 1] : 1)
          rejected = rejected || data[j] == t;
        if (!rejected)
          keep.insert(keep.end(), policy.lcp_options.begin() + static_cast<long>(i),
                      policy.lcp_options.begin() + static_cast<long>(i + l));
        i += l ? l : 1;
      }
      policy.lcp_options = keep;
      send_lcp_request();
    } else if (code == 3 && id == lcp_req_id_) {  // take the client's proposals
      for (std::size_t j = 0; j + 1 < data.size(); j += data[j + 1] ? data[j + 1] : 1) {
        for (std::size_t i = 0; i + 1 < policy.lcp_options.size(); i += policy.lcp_options[i + 1])
          if (policy.lcp_options[i] == data[j] && policy.lcp_options[i + 1] == data[j + 1])
            std::copy(data.begin() + static_cast<long>(j), data.begin() + static_cast<long>(j + data[j + 1]),
                      policy.lcp_options.begin() + static_cast<long>(i));
      }
      send_lcp_request();
    } else if (code == 5) {
      send(kLcp, cp(6, id, {}));
    } else if (code == 9 && data.size() >= 4) {
      // The echo reply carries a zero magic number in place of the client's and returns the rest
      // of the data unchanged.
      Bytes reply = {0, 0, 0, 0};
      reply.insert(reply.end(), data.begin() + 4, data.end());
      send(kLcp, cp(10, id, reply));
    }
  } else if ((f.proto == kPap || f.proto == kChap) && policy.auth_answer) {
    if ((f.proto == kPap && code == 1) || (f.proto == kChap && code == 2)) {
      // The verdict comes from the policy alone, and the credentials are not compared. PAP answers
      // 2 or 3 and CHAP 3 or 4, for success and failure.
      const std::uint8_t verdict = policy.auth_ok ? (f.proto == kPap ? 2 : 3) : (f.proto == kPap ? 3 : 4);
      send(f.proto, f.proto == kPap ? cp(verdict, id, {0}) : cp(verdict, id, {'o', 'k'}));
      if (policy.auth_ok) {
        auth_done_ = true;
        start_ipcp();
      }
    }
  } else if (f.proto == kIpcp) {
    if (code == 1) {
      Bytes nak, rej;
      for (std::size_t j = 0; j + 1 < data.size(); j += data[j + 1] ? data[j + 1] : 1) {
        const std::uint8_t t = data[j];
        const std::uint32_t v =
            data[j + 1] == 6
                ? static_cast<std::uint32_t>(data[j + 2] << 24 | data[j + 3] << 16 | data[j + 4] << 8 | data[j + 5])
                : 0;
        const Bytes o(data.begin() + static_cast<long>(j), data.begin() + static_cast<long>(j + data[j + 1]));
        if (t == 3 && v != policy.client_ip) {
          const Bytes n = opt32(3, policy.client_ip);
          nak.insert(nak.end(), n.begin(), n.end());
        } else if ((t == 129 || t == 131) && (policy.reject_dns || (t == 129 ? policy.dns1 : policy.dns2) == 0)) {
          rej.insert(rej.end(), o.begin(), o.end());
        } else if ((t == 129 || t == 131) && v != (t == 129 ? policy.dns1 : policy.dns2)) {
          const Bytes n = opt32(t, t == 129 ? policy.dns1 : policy.dns2);
          nak.insert(nak.end(), n.begin(), n.end());
        } else if (t != 3 && t != 129 && t != 131) {
          rej.insert(rej.end(), o.begin(), o.end());
        }
      }
      if (!rej.empty())
        send(kIpcp, cp(4, id, rej));
      else if (!nak.empty())
        send(kIpcp, cp(3, id, nak));
      else {
        send(kIpcp, cp(2, id, data));
        ipcp_acked_by_peer_ = true;
      }
      // The peer's own request follows its answer, whichever kind that was, as the two directions
      // are negotiated separately.
      start_ipcp();
    } else if (code == 2 && id == ipcp_req_id_) {
      ipcp_acked_by_client_ = true;
    } else if (code == 5) {
      send(kIpcp, cp(6, id, {}));
    }
  }
}

}  // namespace ppp_peer
