#include "board/net_sgsn.h"

extern "C" {
#include <osmocom/crypt/gprs_cipher.h>
}

#include <algorithm>

namespace board {

namespace llc {

// CRC-24 of 3GPP TS 44.064 5.5a, computed bit-reversed (0xAD85DD is the
// generator in that order), preset to ones, the complement sent lowest bit first.
std::uint32_t fcs(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xAD85DDu : crc >> 1;
  }
  return ~crc & 0xFFFFFF;
}

std::vector<std::uint8_t> build_ui(std::uint8_t sapi, bool cr, std::uint16_t nu, bool protected_mode,
                                   const std::vector<std::uint8_t>& info) {
  // Address field (6.2): PD 0, C/R, spare, SAPI; UI control field (6.3.2): 110, spare, N(U), E, PM.
  std::vector<std::uint8_t> f{static_cast<std::uint8_t>((cr ? 0x40 : 0x00) | (sapi & 0x0F)),
                              static_cast<std::uint8_t>(0xC0 | ((nu >> 6) & 0x07)),
                              static_cast<std::uint8_t>((nu & 0x3F) << 2 | (protected_mode ? 1 : 0))};
  f.insert(f.end(), info.begin(), info.end());
  const std::size_t covered = protected_mode ? f.size() : std::min(f.size(), 3 + kN202);
  const std::uint32_t v = fcs(f.data(), covered);
  for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  return f;
}

std::optional<UiFrame> parse_ui(const std::uint8_t* p, std::size_t n, bool deciphered) {
  if (p == nullptr || n < 6) return std::nullopt;                        // address, control, FCS
  if ((p[0] & 0x80) != 0 || (p[1] & 0xE0) != 0xC0) return std::nullopt;  // PD 1 or not a UI frame
  UiFrame u;
  u.sapi = p[0] & 0x0F;
  // SAPIs 0, 4, 6, 8, 10 and 12 to 15 are reserved (6.2.3).
  static constexpr bool kReserved[16] = {true, false, false, false, true, false, true, false,
                                         true, false, true,  false, true, true,  true, true};
  if (kReserved[u.sapi]) return std::nullopt;
  u.cr = (p[0] & 0x40) != 0;
  u.nu = static_cast<std::uint16_t>((p[1] & 0x07) << 6 | p[2] >> 2);
  u.encrypted = (p[2] & 0x02) != 0;
  u.protected_mode = (p[2] & 0x01) != 0;
  u.info.assign(p + 3, p + n - 3);
  const std::uint32_t got = static_cast<std::uint32_t>(p[n - 3]) | p[n - 2] << 8 | p[n - 1] << 16;
  const std::size_t covered = u.protected_mode ? n - 3 : std::min(n - 3, 3 + kN202);
  u.fcs_ok = (!u.encrypted || deciphered) && fcs(p, covered) == got;
  return u;
}

void gea3_ui(std::vector<std::uint8_t>& frame, const std::array<std::uint8_t, 8>& kc, std::uint32_t iov_ui,
             bool downlink) {
  if (frame.size() < 6) return;
  const std::uint8_t sapi = frame[0] & 0x0F;
  const std::uint16_t nu = static_cast<std::uint16_t>((frame[1] & 0x07) << 6 | frame[2] >> 2);
  std::vector<std::uint8_t> ks(frame.size() - 3);
  std::uint8_t key[8];
  std::copy(kc.begin(), kc.end(), key);
  gprs_cipher_run(ks.data(), static_cast<std::uint16_t>(ks.size()), GPRS_ALGO_GEA3, key,
                  gprs_cipher_gen_input_ui(iov_ui, sapi, nu, 0), downlink ? GPRS_CIPH_SGSN2MS : GPRS_CIPH_MS2SGSN);
  for (std::size_t i = 0; i < ks.size(); ++i) frame[3 + i] ^= ks[i];
}

void gea3_i(std::vector<std::uint8_t>& frame, const std::array<std::uint8_t, 8>& kc, std::uint32_t iov_i,
            std::uint32_t oc, bool downlink) {
  if (frame.size() < 7) return;
  const std::uint16_t ns = static_cast<std::uint16_t>((frame[1] & 0x1F) << 4 | frame[2] >> 4);
  std::vector<std::uint8_t> ks(frame.size() - 4);
  std::uint8_t key[8];
  std::copy(kc.begin(), kc.end(), key);
  gprs_cipher_run(ks.data(), static_cast<std::uint16_t>(ks.size()), GPRS_ALGO_GEA3, key,
                  gprs_cipher_gen_input_i(iov_i, ns, oc), downlink ? GPRS_CIPH_SGSN2MS : GPRS_CIPH_MS2SGSN);
  for (std::size_t i = 0; i < ks.size(); ++i) frame[4 + i] ^= ks[i];
}

std::uint32_t overflow_of(std::uint16_t ns, std::uint16_t v, std::uint32_t oc_v) {
  if ((ns + 512 - v) % 512 < 256) return ns < v ? oc_v + 512 : oc_v;  // at or after v
  return ns > v ? oc_v - 512 : oc_v;                                  // before v
}

}  // namespace llc

namespace {

constexpr std::uint8_t kPdGmm = 0x08, kPdSm = 0x0A;
// GMM message types (3GPP TS 24.008 10.4, table 10.4).
constexpr std::uint8_t kAttachRequest = 0x01, kAttachAccept = 0x02, kAttachReject = 0x04, kDetachRequest = 0x05,
                       kDetachAccept = 0x06, kRauRequest = 0x08, kRauAccept = 0x09, kRauReject = 0x0B,
                       kAuthCiphRequest = 0x12, kAuthCiphResponse = 0x13, kIdentityRequest = 0x15,
                       kIdentityResponse = 0x16;
// SM message types (10.4, table 10.4a).
constexpr std::uint8_t kActivatePdpRequest = 0x41, kActivatePdpAccept = 0x42, kActivatePdpReject = 0x43,
                       kRequestPdpActivation = 0x44, kDeactivatePdpRequest = 0x46, kDeactivatePdpAccept = 0x47;

}  // namespace

NetSgsn::NetSgsn(const Script& s)
    : rng_(s.seed == 0 ? 1 : s.seed), s_(s), ciphering_(s.cipher_from_start && s.ciphering_algorithm == 3) {}

// xorshift32: the same losses in every run of a script.
bool NetSgsn::draw(unsigned per_mille) {
  if (per_mille == 0) return false;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_ % 1000 < per_mille;
}

// An I frame of the network's (44.064 6.3.3.1, figure 6): the address with C/R 1 (a command), the
// control field 0 A X N(S) X N(R) S1 S2 with the RR function, the information, the FCS over all.
void NetSgsn::keep_sent(const std::vector<std::uint8_t>& f) {
  if (sent_.size() >= 2 * kKeptSent) sent_.erase(sent_.begin(), sent_.end() - static_cast<std::ptrdiff_t>(kKeptSent));
  sent_.push_back(f);
}

std::vector<std::uint8_t> NetSgsn::i_frame(std::uint8_t sapi, std::uint16_t ns, bool a,
                                           const std::vector<std::uint8_t>& info) {
  const std::uint16_t vr = links_[sapi & 0x0F].vr;
  std::vector<std::uint8_t> f{
      static_cast<std::uint8_t>(0x40 | (sapi & 0x0F)), static_cast<std::uint8_t>((a ? 0x40 : 0) | ((ns >> 4) & 0x1F)),
      static_cast<std::uint8_t>((ns & 0x0F) << 4 | ((vr >> 6) & 0x07)), static_cast<std::uint8_t>((vr & 0x3F) << 2)};
  f.insert(f.end(), info.begin(), info.end());
  const std::uint32_t v = llc::fcs(f.data(), f.size());
  for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  const Link& l = links_[sapi & 0x0F];
  if (ciphering_) llc::gea3_i(f, s_.kc, llc::default_iov_i(sapi), llc::overflow_of(ns, l.vs, l.oc_vs), true);
  keep_sent(f);
  ++abm_stats_.i_down;
  return f;
}

// An S frame of the network's (6.3.3.2): the address with C/R 0 (a response), 1 0 A X X N(R) S1 S2.
// RR (S1 S2 = 00) while nothing is held beyond V(R); else SACK (11) with its bitmap (6.3.5.2.4):
// bit R(n), the n-th from the first octet's most significant one, set when frame N(R) + n was
// received, in as many octets as the highest held frame needs (at most 32).
std::vector<std::uint8_t> NetSgsn::s_frame(std::uint8_t sapi, bool a) {
  const Link& l = links_[sapi & 0x0F];
  const std::uint16_t vr = l.vr;
  std::vector<std::uint8_t> f{static_cast<std::uint8_t>(sapi & 0x0F),
                              static_cast<std::uint8_t>(0x80 | (a ? 0x20 : 0) | ((vr >> 6) & 0x07)),
                              static_cast<std::uint8_t>((vr & 0x3F) << 2)};
  if (!l.held.empty()) {
    constexpr std::size_t kMaxBitmap = 32;
    std::size_t top = 0;  // the highest n held
    for (const auto& h : l.held) top = std::max<std::size_t>(top, (h.first + 512 - vr) % 512);
    const std::size_t octets = std::min(kMaxBitmap, (top + 7) / 8);
    f[2] = static_cast<std::uint8_t>(f[2] | 0x03);
    f.resize(3 + octets, 0);
    for (const auto& h : l.held) {
      const std::size_t n = (h.first + 512 - vr) % 512;
      if (n >= 1 && n <= 8 * octets)
        f[3 + (n - 1) / 8] = static_cast<std::uint8_t>(f[3 + (n - 1) / 8] | (0x80 >> ((n - 1) % 8)));
    }
    ++abm_stats_.sack_down;
  }
  const std::uint32_t v = llc::fcs(f.data(), f.size());
  for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  keep_sent(f);
  ++abm_stats_.s_down;
  return f;
}

// An I or S frame of the handset on a SAPI in ABM (44.064 8.6): N(R) acknowledges the network's I
// frames below it; an I frame in sequence (N(S) = V(R)) is taken with those held after it, their
// SN-DATA put together and answered in I frames that carry the acknowledgement, else an RR
// acknowledges it. A frame beyond V(R) inside the receive window (kU) is held, and a SACK names
// what is held, so the handset sends only what is missing (8.6.5, 6.3.5.2.4); one outside it (sent
// again after its acknowledgement was lost) is dropped and the RR tells V(R). A poll (S frame
// with A 1) is answered with an RR or SACK.
std::vector<std::vector<std::uint8_t>> NetSgsn::take_abm(const std::uint8_t* p, std::size_t n) {
  const std::uint8_t sapi = p[0] & 0x0F;
  Link& l = links_[sapi];
  const bool i = (p[1] & 0x80) == 0;
  const std::size_t ctrl = i ? 3 : 2;
  if (!l.up || n < 1 + ctrl + 3) {
    ++bad_frames_;
    return {};
  }
  // A ciphered link's I frames: information and FCS deciphered (S frames are never ciphered).
  std::vector<std::uint8_t> clear;
  if (i && ciphering_) {
    clear.assign(p, p + n);
    const std::uint16_t fns = static_cast<std::uint16_t>((p[1] & 0x1F) << 4 | p[2] >> 4);
    llc::gea3_i(clear, s_.kc, llc::default_iov_i(sapi), llc::overflow_of(fns, l.vr, l.oc_vr), false);
    p = clear.data();
  }
  const std::uint32_t got = static_cast<std::uint32_t>(p[n - 3]) | p[n - 2] << 8 | p[n - 1] << 16;
  if (llc::fcs(p, n - 3) != got) {
    ++bad_frames_;
    return {};
  }
  const std::uint16_t nr = i ? static_cast<std::uint16_t>((p[2] & 0x07) << 6 | p[3] >> 2)
                             : static_cast<std::uint16_t>((p[1] & 0x07) << 6 | p[2] >> 2);
  const bool a = i ? (p[1] & 0x40) != 0 : (p[1] & 0x20) != 0;
  // Acknowledged: V(A) up to N(R) when N(R) is within what was sent.
  const std::uint16_t ahead = static_cast<std::uint16_t>((nr + 512 - l.va) % 512);
  if (ahead <= l.unacked.size() && ahead > 0) {
    for (std::uint16_t k = 0; k < ahead; ++k) l.unacked.pop_front();
    l.va = nr;
    l.progress = now_;
  }
  std::vector<std::vector<std::uint8_t>> out;
  if (!i) {
    ++abm_stats_.s_up;
    // SACK (S1 S2 = 11): the bitmap after the control field marks the frames from N(R) + 1 on that
    // the handset has; N(R) and every frame after it not marked go again at once (44.064 6.3.5.2).
    if ((p[2] & 0x03) == 0x03 && l.va == nr) {
      const std::size_t bits = (n - 3 - 3) * 8;
      for (std::size_t k = 0; k < l.unacked.size(); ++k) {
        const bool has = k >= 1 && k - 1 < bits && ((p[3 + (k - 1) / 8] >> (7 - (k - 1) % 8)) & 1) != 0;
        if (has) continue;
        ++abm_stats_.resent;
        send_i(sapi, static_cast<std::uint16_t>((l.va + k) % 512), k + 1 == l.unacked.size(), l.unacked[k], out);
      }
      l.progress = now_;
    }
    send_window(sapi, out);
    if (a) out.push_back(s_frame(sapi, false));
    return out;
  }
  ++abm_stats_.i_up;
  const std::uint16_t ns = static_cast<std::uint16_t>((p[1] & 0x1F) << 4 | p[2] >> 4);
  std::vector<std::uint8_t> info(p + 4, p + n - 3);
  if (ns != l.vr) {
    ++abm_stats_.out_of_sequence;
    const std::uint16_t ahead_of_vr = static_cast<std::uint16_t>((ns + 512 - l.vr) % 512);
    if (ahead_of_vr < l.ku && l.held.emplace(ns, std::move(info)).second) ++abm_stats_.held;
    send_window(sapi, out);
    out.push_back(s_frame(sapi, false));
    return out;
  }
  // In sequence: this frame, then those held right after it.
  for (;;) {
    l.vr = static_cast<std::uint16_t>((l.vr + 1) % 512);
    if (l.vr == 0) l.oc_vr += 512;
    if (!info.empty() && (info[0] & 0xA0) == 0 && (info[0] & 0x0F) >= 5)
      last_acknowledged_ = std::make_pair(static_cast<std::uint8_t>(info[0] & 0x0F), sapi);
    const std::vector<std::vector<std::uint8_t>> answer = answer_sn_data(info, l.n201_i);
    for (const auto& a_pdu : answer) l.waiting.push_back(a_pdu);
    const auto next = l.held.find(l.vr);
    if (next == l.held.end()) break;
    info = std::move(next->second);
    l.held.erase(next);
  }
  const std::size_t before = out.size();
  send_window(sapi, out);
  // Nothing carries the acknowledgement, or frames are still held beyond a gap: an RR or SACK.
  if (out.size() == before || !l.held.empty()) out.push_back(s_frame(sapi, false));
  return out;
}

void NetSgsn::send_i(std::uint8_t sapi, std::uint16_t ns, bool a, const std::vector<std::uint8_t>& info,
                     std::vector<std::vector<std::uint8_t>>& out) {
  std::vector<std::uint8_t> f = i_frame(sapi, ns, a, info);
  if (draw(s_.i_frame_loss)) {
    ++abm_stats_.lost;  // lost on the way: the handset hears nothing of it
    return;
  }
  out.push_back(std::move(f));
}

void NetSgsn::send_window(std::uint8_t sapi, std::vector<std::vector<std::uint8_t>>& out) {
  Link& l = links_[sapi];
  if (l.unacked.empty() && !l.waiting.empty()) l.progress = now_;
  while (!l.waiting.empty() && l.unacked.size() < l.kd) {
    const std::uint16_t ns = l.vs;
    l.vs = static_cast<std::uint16_t>((l.vs + 1) % 512);
    if (l.vs == 0) l.oc_vs += 512;
    l.unacked.push_back(std::move(l.waiting.front()));
    l.waiting.pop_front();
    // A 1 on the last one the window lets go, and on every frame that ends a half window (by
    // N(S)): the handset acknowledges those at once (44.064 8.6.4.1), the acknowledgement of
    // one half coming back while the other is still on the way, so the window keeps moving.
    const std::uint16_t half = static_cast<std::uint16_t>((l.kd + 1) / 2);
    const bool a = l.waiting.empty() || l.unacked.size() == l.kd || (ns + 1) % half == 0;
    send_i(sapi, ns, a, l.unacked.back(), out);
  }
}

std::vector<std::vector<std::uint8_t>> NetSgsn::tick(double now) {
  now_ = now;
  std::vector<std::vector<std::uint8_t>> out;
  for (std::uint8_t sapi = 0; sapi < 16; ++sapi) {
    Link& l = links_[sapi];
    if (!l.up || l.unacked.empty() || now - l.progress < s_.t201) continue;
    // T201 (44.064 8.6.4): the oldest frame not acknowledged again, asking for the acknowledgement
    // (A 1); the handset's answer (an ACK or SACK) names what else it lacks.
    l.progress = now;
    ++abm_stats_.resent;
    send_i(sapi, l.va, true, l.unacked.front(), out);
  }
  return out;
}

void NetSgsn::rai(std::vector<std::uint8_t>& m) const {
  // Routing area identification (10.5.5.15): MCC/MNC digits in BCD, LAC, RAC.
  m.push_back(static_cast<std::uint8_t>(s_.rai.mcc[1] << 4 | s_.rai.mcc[0]));
  m.push_back(static_cast<std::uint8_t>(s_.rai.mnc[2] << 4 | s_.rai.mcc[2]));
  m.push_back(static_cast<std::uint8_t>(s_.rai.mnc[1] << 4 | s_.rai.mnc[0]));
  m.push_back(static_cast<std::uint8_t>(s_.rai.lac >> 8));
  m.push_back(static_cast<std::uint8_t>(s_.rai.lac));
  m.push_back(s_.rai.rac);
}

void NetSgsn::allocated_ptmsi(std::vector<std::uint8_t>& m) const {
  // Allocated P-TMSI (IEI 0x18, mobile identity 10.5.1.4: type TMSI/P-TMSI, filler F), when scripted.
  if (!s_.ptmsi) return;
  const std::uint32_t t = *s_.ptmsi;
  m.insert(m.end(), {0x18, 0x05, 0xF4, static_cast<std::uint8_t>(t >> 24), static_cast<std::uint8_t>(t >> 16),
                     static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)});
}

std::vector<std::uint8_t> NetSgsn::attach_accept(std::uint8_t result) const {
  // 9.4.2: attach result (bits 1-3) and force to standby 0; periodic RA update timer; radio
  // priority for SMS 4 and a spare half octet; RAI; the allocated P-TMSI.
  std::vector<std::uint8_t> m{kPdGmm, kAttachAccept, static_cast<std::uint8_t>(result & 0x07), s_.periodic_rau_timer,
                              0x04};
  rai(m);
  allocated_ptmsi(m);
  return m;
}

std::vector<std::uint8_t> NetSgsn::attach_reject(std::uint8_t cause) { return {kPdGmm, kAttachReject, cause}; }

std::vector<std::uint8_t> NetSgsn::auth_ciph_request(std::uint8_t reference) const {
  // 9.4.9: ciphering algorithm (bits 1-3) with IMEISV request 0; force to standby 0 with the
  // A&C reference number (bits 5-8); RAND (IEI 0x21); GPRS CKSN 0 (IEI 8, half octet).
  std::vector<std::uint8_t> m{kPdGmm, kAuthCiphRequest, static_cast<std::uint8_t>(s_.ciphering_algorithm & 0x07),
                              static_cast<std::uint8_t>((reference & 0x0F) << 4), 0x21};
  m.insert(m.end(), s_.rand.begin(), s_.rand.end());
  m.push_back(0x80);
  return m;
}

std::vector<std::uint8_t> NetSgsn::identity_request(std::uint8_t type) {
  return {kPdGmm, kIdentityRequest, static_cast<std::uint8_t>(type & 0x07)};  // force to standby 0
}

std::vector<std::uint8_t> NetSgsn::detach_accept() { return {kPdGmm, kDetachAccept, 0x00}; }

std::vector<std::uint8_t> NetSgsn::rau_accept(std::uint8_t result) const {
  // 9.4.15: force to standby 0 (bits 1-4) and update result (bits 5-7); periodic RA update timer; RAI.
  std::vector<std::uint8_t> m{kPdGmm, kRauAccept, static_cast<std::uint8_t>((result & 0x07) << 4),
                              s_.periodic_rau_timer};
  rai(m);
  allocated_ptmsi(m);
  return m;
}

std::vector<std::uint8_t> NetSgsn::rau_reject(std::uint8_t cause) {
  return {kPdGmm, kRauReject, cause, 0x00};  // GMM cause; force to standby 0 and a spare half octet
}

std::vector<std::uint8_t> NetSgsn::activate_pdp_accept(std::uint8_t ti, std::uint8_t sapi,
                                                       const std::vector<std::uint8_t>& qos, bool dns) const {
  // 9.5.2: the TI flag set (the network answers), negotiated LLC SAPI, negotiated QoS (the
  // requested one, at least its three first octets), radio priority 4, the PDP address
  // (IEI 0x2B: IETF, IPv4).
  std::vector<std::uint8_t> m{static_cast<std::uint8_t>(0x80 | (ti & 0x07) << 4 | kPdSm), kActivatePdpAccept,
                              static_cast<std::uint8_t>(sapi & 0x0F)};
  std::vector<std::uint8_t> q = qos;
  if (q.size() < 3) q = {0x23, 0x11, 0x1F};  // delay class 4, reliability 3, peak 1, precedence 1, best effort
  // "Subscribed" (0) is only for the MS's request (10.5.6.5): the network grants the subscriber's
  // values, the ones above, in every field the handset left to the subscription.
  if ((q[0] & 0x38) == 0) q[0] = static_cast<std::uint8_t>(q[0] | 0x20);
  if ((q[0] & 0x07) == 0) q[0] = static_cast<std::uint8_t>(q[0] | 0x03);
  if ((q[1] & 0xF0) == 0) q[1] = static_cast<std::uint8_t>(q[1] | 0x10);
  if ((q[1] & 0x07) == 0) q[1] = static_cast<std::uint8_t>(q[1] | 0x01);
  if ((q[2] & 0x1F) == 0) q[2] = static_cast<std::uint8_t>(q[2] | 0x1F);
  if (s_.pdp_reliability) q[0] = static_cast<std::uint8_t>((q[0] & ~0x07) | (*s_.pdp_reliability & 0x07));
  m.push_back(static_cast<std::uint8_t>(q.size()));
  m.insert(m.end(), q.begin(), q.end());
  m.push_back(0x04);
  m.insert(m.end(), {0x2B, 0x06, 0x01, 0x21});
  m.insert(m.end(), s_.pdp_address.begin(), s_.pdp_address.end());
  // 10.5.6.3 (IEI 0x27): PPP, one IPCP Configure-Nak with the primary name server (RFC 1877).
  if (dns) {
    const auto& d = s_.dns_server;
    m.insert(m.end(), {0x27, 14, 0x80, 0x80, 0x21, 10, 0x03, 0x01, 0x00, 10, 0x81, 0x06, d[0], d[1], d[2], d[3]});
  }
  return m;
}

namespace {
// Whether an Activate PDP Context Request's PCO (after the PDP address, IEI 0x27) asks for the
// primary name server in an IPCP container; every length is checked before it is read.
bool AsksForDns(const std::vector<std::uint8_t>& m) {
  std::size_t at = 5u + m[4];  // past the QoS
  if (at >= m.size()) return false;
  at += 1u + m[at];  // past the PDP address
  while (at + 1 < m.size()) {
    const std::uint8_t iei = m[at], len = m[at + 1];
    if (at + 2u + len > m.size()) return false;
    if (iei == 0x27 && len >= 1) {
      for (std::size_t c = at + 3; c + 3 <= at + 2u + len;) {  // containers behind the protocol octet
        const std::size_t clen = m[c + 2];
        if (c + 3 + clen > at + 2u + len) return false;
        if (m[c] == 0x80 && m[c + 1] == 0x21 && clen >= 4)
          for (std::size_t o = c + 7; o + 2 <= c + 3 + clen && m[o + 1] >= 2; o += m[o + 1])
            if (m[o] == 0x81) return true;
        c += 3 + clen;
      }
      return false;
    }
    at += 2u + len;
  }
  return false;
}
}  // namespace

std::vector<std::uint8_t> NetSgsn::activate_pdp_reject(std::uint8_t ti, std::uint8_t cause) {
  return {static_cast<std::uint8_t>(0x80 | (ti & 0x07) << 4 | kPdSm), kActivatePdpReject, cause};
}

std::vector<std::uint8_t> NetSgsn::frame(const std::vector<std::uint8_t>& l3, std::uint8_t sapi) {
  std::vector<std::uint8_t> f;
  std::uint16_t& nu = nu_[sapi & 0x0F];
  if (ciphering_) {
    // The FCS over the header with E set and the clear information, then both ciphered.
    f = {static_cast<std::uint8_t>(0x40 | (sapi & 0x0F)), static_cast<std::uint8_t>(0xC0 | ((nu >> 6) & 0x07)),
         static_cast<std::uint8_t>((nu & 0x3F) << 2 | 3)};
    f.insert(f.end(), l3.begin(), l3.end());
    const std::uint32_t v = llc::fcs(f.data(), f.size());
    for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    llc::gea3_ui(f, s_.kc, s_.iov_ui, true);
  } else {
    f = llc::build_ui(sapi, true, nu, true, l3);
  }
  nu = static_cast<std::uint16_t>((nu + 1) % 512);
  keep_sent(f);
  return f;
}

std::vector<std::uint8_t> NetSgsn::detach_request(std::uint8_t type, std::optional<std::uint8_t> cause) {
  std::vector<std::uint8_t> m{kPdGmm, kDetachRequest, static_cast<std::uint8_t>(type & 0x07)};
  if (cause) m.insert(m.end(), {0x25, *cause});
  return frame(m);
}

std::vector<std::uint8_t> NetSgsn::request_pdp_activation(std::uint8_t ti, const std::vector<std::uint8_t>& apn) {
  // 9.5.4: offered PDP address (LV: IETF, IPv4, the address); the APN (IEI 0x28), at most 100 octets.
  std::vector<std::uint8_t> m{static_cast<std::uint8_t>((ti & 0x07) << 4 | kPdSm), kRequestPdpActivation, 0x06, 0x01,
                              0x21};
  m.insert(m.end(), s_.pdp_address.begin(), s_.pdp_address.end());
  if (!apn.empty() && apn.size() <= 100) {
    m.push_back(0x28);
    m.push_back(static_cast<std::uint8_t>(apn.size()));
    m.insert(m.end(), apn.begin(), apn.end());
  }
  return frame(m);
}

std::vector<std::uint8_t> NetSgsn::deactivate_pdp_request(std::uint8_t cause) {
  // 9.5.14: the context's TI with the flag of the side that did not originate it; SM cause (V).
  if (!pdp_ti_) return {};
  return frame({static_cast<std::uint8_t>(0x80 | (*pdp_ti_ & 0x07) << 4 | kPdSm), kDeactivatePdpRequest, cause});
}

std::vector<std::vector<std::uint8_t>> NetSgsn::answer(const Received& r) {
  std::vector<std::vector<std::uint8_t>> out;
  const std::vector<std::uint8_t>& m = r.frame.info;
  // The answer to an attach or update once identity and authentication are done. An attach by
  // a P-TMSI this network keeps no subscriber for (a P-TMSI of an earlier session, which the
  // handset keeps across starts) is identified first (24.008 4.7.3.1.1, 4.7.8.1: IDENTITY
  // REQUEST for the IMSI): without its IMSI the network could not reach the idle handset.
  auto finish = [&](Pending p, std::uint8_t result) {
    pending_ = p;
    pending_result_ = result;
    if ((s_.identity_first || (p == Pending::kAttach && imsi_.empty())) && !identified_) {
      // An attach by an unknown P-TMSI needs the IMSI first.
      out.push_back(frame(identity_request(p == Pending::kAttach && imsi_.empty() ? 1 : s_.identity_type)));
      return;
    }
    if (s_.authenticate && !authenticated_) {
      ac_reference_ = static_cast<std::uint8_t>((ac_reference_ + 1) & 0x0F);
      out.push_back(frame(auth_ciph_request(ac_reference_)));
      return;
    }
    pending_ = Pending::kNone;
    if (p == Pending::kAttach)
      out.push_back(frame(s_.attach_reject ? attach_reject(*s_.attach_reject) : attach_accept(result)));
    else
      out.push_back(frame(s_.rau_reject ? rau_reject(*s_.rau_reject) : rau_accept(result)));
  };
  if (r.pd == kPdGmm) {
    switch (r.type) {
      case kAttachRequest: {
        // 9.4.1: MS network capability (LV), then the attach type (bits 1-3).
        if (m.size() < 3 || 3u + m[2] >= m.size()) return out;
        if (s_.attach_silent) return out;  // taken, never answered
        const std::uint8_t type = m[3 + m[2]] & 0x07;
        // The DRX parameter (2 octets) and the mobile identity (LV) follow the attach type.
        const std::size_t d = 4u + m[2];
        if (d + 2 <= m.size()) drx_ = Drx{m[d], (m[d + 1] & 0x08) != 0, static_cast<std::uint8_t>(m[d + 1] & 0x07)};
        if (d + 3 <= m.size() && d + 3 + m[d + 2] <= m.size()) {
          const std::string imsi = imsi_of(m.data() + d + 3, m[d + 2]);
          if (!imsi.empty()) imsi_ = imsi;
        }
        finish(Pending::kAttach, type == 3 ? 3 : 1);
        break;
      }
      case kRauRequest: {
        // 9.4.14: update type (bits 1-3): 0 RA, 1 combined, 2 combined with IMSI attach, 3 periodic.
        if (m.size() < 3) return out;
        const std::uint8_t type = m[2] & 0x07;
        finish(Pending::kRau, type == 1 || type == 2 ? 1 : 0);
        break;
      }
      case kIdentityResponse:
        // 9.4.9: the mobile identity (LV).
        if (m.size() >= 3 && 3u + m[2] <= m.size()) {
          const std::string imsi = imsi_of(m.data() + 3, m[2]);
          if (!imsi.empty()) imsi_ = imsi;
        }
        identified_ = true;
        if (pending_ != Pending::kNone) finish(pending_, pending_result_);
        break;
      case kAuthCiphResponse:
        // 9.4.10: the A&C reference number (bits 1-4) is to match the request's.
        if (m.size() < 3 || (m[2] & 0x0F) != ac_reference_) return out;
        authenticated_ = true;
        ciphering_ = s_.ciphering_algorithm == 3;
        if (pending_ != Pending::kNone) finish(pending_, pending_result_);
        break;
      case kDetachRequest:
        // 9.4.5.1: detach type bit 4 is switch-off, which gets no answer.
        if (m.size() < 3) return out;
        if ((m[2] & 0x08) == 0) out.push_back(frame(detach_accept()));
        break;
      default:
        break;
    }
  } else if (r.pd == kPdSm && r.type == kActivatePdpRequest) {
    // 9.5.1: requested NSAPI, requested LLC SAPI, requested QoS (LV), PDP address (LV).
    if (m.size() < 5 || 5u + m[4] > m.size()) return out;
    if (s_.pdp_silent) return out;  // taken, never answered
    const std::uint8_t ti = (m[0] >> 4) & 0x07;
    const std::uint8_t sapi = m[3] & 0x0F;
    const std::vector<std::uint8_t> qos(m.begin() + 5, m.begin() + 5 + m[4]);
    out.push_back(frame(s_.pdp_reject ? activate_pdp_reject(ti, *s_.pdp_reject)
                                      : activate_pdp_accept(ti, sapi, qos, AsksForDns(m))));
    if (!s_.pdp_reject) pdp_ti_ = ti;
  } else if (r.pd == kPdSm && r.type == kDeactivatePdpRequest && m.size() >= 3 && (m[0] & 0x80) == 0) {
    // 9.5.14 from the handset (SM cause, maybe tear down): 9.5.15 DEACTIVATE PDP CONTEXT ACCEPT
    // with the same TI, the flag of the answering side set (24.008 6.1.3.4.1).
    const std::uint8_t ti = (m[0] >> 4) & 0x07;
    out.push_back(frame({static_cast<std::uint8_t>(0x80 | ti << 4 | kPdSm), kDeactivatePdpAccept}));
    if (pdp_ti_ == ti) pdp_ti_.reset();
  }
  return out;
}

std::string NetSgsn::imsi_of(const std::uint8_t* p, std::size_t n) {
  // First octet: digit 1, odd/even indication, type 001; then two digits an octet (the high
  // nibble of the last one F when even).
  if (p == nullptr || n == 0 || n > 8 || (p[0] & 0x07) != 1) return {};
  std::string s;
  auto digit = [&s](unsigned v) {
    if (v > 9) return false;
    s.push_back(static_cast<char>('0' + v));
    return true;
  };
  if (!digit(p[0] >> 4)) return {};
  const bool odd = (p[0] & 0x08) != 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!digit(p[i] & 0x0F)) return {};
    const bool last = i + 1 == n;
    if (last && !odd) {
      if ((p[i] >> 4) != 0x0F) return {};
    } else if (!digit(p[i] >> 4)) {
      return {};
    }
  }
  return s.size() >= 6 && s.size() <= 15 ? s : std::string{};
}

std::vector<std::vector<std::uint8_t>> NetSgsn::take_frame(std::uint32_t tlli, const std::uint8_t* p, std::size_t n) {
  // A U-frame command of the handset (44.064 6.2.2: a command from the MS has C/R 0; 6.4.1: a U
  // frame's control field is 111 P M4..M1; its FCS covers the whole frame): XID (M = 1011) is
  // answered with XID, SABM (0111) and DISC (0100) with UA (0110); the response, also C/R 0,
  // F = P, carries the proposed parameters back, which accepts them (a DISC carries none).
  constexpr std::uint8_t kXid = 0x0B, kSabm = 0x07, kDisc = 0x04, kUa = 0x06;
  if (p != nullptr && n >= 5 && (p[0] & 0xC0) == 0 && (p[1] & 0xE0) == 0xE0 &&
      ((p[1] & 0x0F) == kXid || (p[1] & 0x0F) == kSabm || (p[1] & 0x0F) == kDisc)) {
    const std::uint32_t got = static_cast<std::uint32_t>(p[n - 3]) | p[n - 2] << 8 | p[n - 1] << 16;
    if (llc::fcs(p, n - 3) != got) {
      ++bad_frames_;
      return {};
    }
    const std::uint8_t m = p[1] & 0x0F;
    // SABM enters ABM with all state variables 0 (44.064 8.5.1), DISC leaves it.
    if (m == kSabm) {
      Link& l = links_[p[0] & 0x0F];
      l = Link{};
      l.up = true;
      l.progress = now_;
      // kD (XID type 9, 44.064 8.9.6) of the SABM's information: XL, type (5 bits), length (2 bits), value.
      for (std::size_t o = 2; o + 1 < n - 3;) {
        const std::uint8_t type = (p[o] >> 2) & 0x1F, len = p[o] & 0x03;
        if ((p[o] & 0x80) != 0 || o + 1 + len > n - 3) break;  // a long form: not a parameter this link uses
        if (type == 9 && len >= 1) l.kd = std::max<std::uint16_t>(1, p[o + len]);
        if (type == 10 && len >= 1) l.ku = std::max<std::uint16_t>(1, p[o + len]);  // kU
        // N201-I (type 6): the information field of an I frame at most; an SN-DATA segment
        // takes all of it (44.065 6.7.1), within 140..1520 (44.064 table 9).
        if (type == 6 && len == 2)
          l.n201_i = static_cast<std::uint16_t>(std::clamp(p[o + 1] << 8 | p[o + 2], 140, 1520));
        o += 1 + len;
      }
    }
    if (m == kDisc) links_[p[0] & 0x0F].up = false;
    std::vector<std::uint8_t> f(p, p + (m == kDisc ? 2 : n - 3));
    f[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | (m == kXid ? kXid : kUa));
    const std::uint32_t v = llc::fcs(f.data(), f.size());
    for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    ++u_answered_;
    keep_sent(f);
    return {f};
  }
  // I and S frames (44.064 6.3.3.1/2) on a user SAPI in ABM.
  if (p != nullptr && n >= 5 && (p[0] & 0x80) == 0 && ((p[1] & 0x80) == 0 || (p[1] & 0xC0) == 0x80)) {
    const std::uint8_t sapi = p[0] & 0x0F;
    if (sapi == 3 || sapi == 5 || sapi == 9 || sapi == 11) return take_abm(p, n);
  }
  std::optional<llc::UiFrame> u;
  if (p != nullptr && n >= 6 && (p[2] & 0x02) != 0 && ciphering_) {
    std::vector<std::uint8_t> clear(p, p + n);
    llc::gea3_ui(clear, s_.kc, s_.iov_ui, false);
    u = llc::parse_ui(clear.data(), clear.size(), true);
  } else {
    u = llc::parse_ui(p, n);
  }
  if (!u || !u->fcs_ok) {
    ++bad_frames_;
    return {};
  }
  Received r;
  r.tlli = tlli;
  r.frame = *u;
  r.raw.assign(p, p + n);
  if ((u->sapi == 1 || u->sapi == 7) && u->info.size() >= 2) {
    r.pd = u->info[0] & 0x0F;
    r.type = u->info[1];
  }
  if (u->sapi == 3 || u->sapi == 5 || u->sapi == 9 || u->sapi == 11) return answer_user(*u);
  received_.push_back(r);
  return u->sapi == 7 ? answer_sms(r) : answer(r);
}

std::vector<std::vector<std::uint8_t>> NetSgsn::answer_sms(const Received& r) {
  // 24.011 7.2: CP-DATA (type 1) with its RP message (LV), CP-ACK (4); the network's answers carry
  // the transaction identifier with its flag set. RP-DATA from the handset is MTI 0 (8.2.2).
  constexpr std::uint8_t kPdSms = 0x09, kCpData = 0x01, kCpAck = 0x04, kRpDataUp = 0x00, kRpAckDown = 0x03;
  const std::vector<std::uint8_t>& m = r.frame.info;
  if (r.pd != kPdSms || r.type != kCpData || m.size() < 5 || m[2] < 2 || m.size() < 3u + m[2]) return {};
  if ((m[3] & 0x07) != kRpDataUp) return {};
  const std::uint8_t ti = static_cast<std::uint8_t>(((m[0] ^ 0x80) & 0xF0) | kPdSms), mr = m[4];
  return {frame({ti, kCpAck}, 7), frame({ti, kCpData, 2, kRpAckDown, mr}, 7)};
}

std::vector<std::vector<std::uint8_t>> NetSgsn::take_block(const NetPacket::PdchBlock& b) {
  // Uplink RLC data block (04.60 10.2.2): payload type 00; TFI and TI; BSN and E; then the
  // length indicators while E is 0, the TLLI when TI is 1, and the data.
  // Its length gives the coding scheme; the data end before the spare bits of CS-2 to CS-4.
  const auto cs = std::find(std::begin(NetPacket::kCsOctets), std::end(NetPacket::kCsOctets), b.size());
  if (cs == std::end(NetPacket::kCsOctets) || (b[0] >> 6) != 0) {
    ++bad_blocks_;
    return {};
  }
  const std::size_t size = 3 + NetPacket::kCsData[cs - std::begin(NetPacket::kCsOctets)];
  const bool ti = (b[1] & 1) != 0;
  std::vector<std::pair<std::uint8_t, bool>> lis;  // length and M of each indicator
  std::size_t o = 3;
  for (bool e = (b[2] & 1) != 0; !e;) {
    if (o >= size) {
      ++bad_blocks_;
      return {};
    }
    lis.push_back({static_cast<std::uint8_t>(b[o] >> 2), (b[o] & 2) != 0});
    e = (b[o] & 1) != 0;
    ++o;
  }
  if (ti) {
    if (o + 4 > size) {
      ++bad_blocks_;
      return {};
    }
    tlli_ = static_cast<std::uint32_t>(b[o]) << 24 | b[o + 1] << 16 | b[o + 2] << 8 | b[o + 3];
    o += 4;
  }
  const bool last = ((b[0] >> 2) & 0x0F) == 0;  // CV 0: the TBF's last block
  std::vector<std::vector<std::uint8_t>> out;
  auto close = [&] {
    if (!partial_.empty()) {
      auto a = take_frame(tlli_.value_or(0), partial_.data(), partial_.size());
      out.insert(out.end(), a.begin(), a.end());
    }
    partial_.clear();
  };
  bool more = true;  // whether the octets after the indicated ones belong to a frame
  for (const auto& [len, m] : lis) {
    // LI 0 (04.60 10.4.14): the frame's rest would have filled this block exactly, so it goes on
    // with the whole block and ends in the next one.
    if (len == 0) {
      more = true;
      break;
    }
    if (o + len > size) {
      ++bad_blocks_;
      partial_.clear();
      return out;
    }
    partial_.insert(partial_.end(), b.begin() + static_cast<std::ptrdiff_t>(o),
                    b.begin() + static_cast<std::ptrdiff_t>(o + len));
    o += len;
    close();
    more = m;
  }
  if (more && o < size) {
    partial_.insert(partial_.end(), b.begin() + static_cast<std::ptrdiff_t>(o),
                    b.begin() + static_cast<std::ptrdiff_t>(size));
    if (partial_.size() > 1600) partial_.clear();  // N201 at most 1520 octets and its header
  }
  if (last) close();
  return out;
}

void NetSgsn::serve(NetPacket& pkt, std::uint8_t dl_tfi) {
  std::optional<std::uint8_t> next;
  pkt.set_data_up_handler([this, &pkt, dl_tfi, next](const NetPacket::DataUp& d) mutable {
    if (next && d.bsn != *next) return;  // a block again, or one out of order
    next = static_cast<std::uint8_t>((d.bsn + 1) % 128);
    for (auto& a : take_block(d.whole)) downlink_.push_back(std::move(a));
    if (d.cv == 0) next.reset();
    // The packet side reaches the idle handset where it listens.
    if (!imsi_.empty()) (void)pkt.listen_as(imsi_, drx_ ? drx_->non_drx_timer : 0);
    // Waiting answers join the open downlink TBF, or the first one begins a new one.
    while (!downlink_.empty()) {
      NetPacket::Downlink dl;
      dl.tfi = dl_tfi;
      dl.payload = downlink_.front();
      dl.gap_blocks = 10;
      if (!pkt.append_downlink(downlink_.front()) && !pkt.downlink_after_uplink(dl)) break;
      downlink_.pop_front();
    }
  });
}

}  // namespace board
