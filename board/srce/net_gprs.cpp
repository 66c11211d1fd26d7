// The built-in network's GPRS core (see net_gprs.h).
#include "board/net_gprs.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "board/board.h"
#include "board/clock.h"

namespace board {

namespace {

constexpr std::uint8_t kUlTfi = 3, kDlTfi = 5;
// A long downlink TBF is polled every this many blocks: the handset's PACKET DOWNLINK ACK/NACKs
// move the window before it stalls at 64 blocks outstanding (3GPP TS 44.060 9.1.8, 10.4.4).
constexpr unsigned kDlPollEvery = 16;
constexpr Cycles kLookEvery = kCyclesPerSecond / 50;  // 20 ms

double now_s() { return static_cast<double>(the_board().events.now()) / static_cast<double>(kCyclesPerSecond); }

std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

const char* gmm_name(std::uint8_t type) {
  switch (type) {
    case 0x01:
      return "ATTACH REQUEST";
    case 0x03:
      return "ATTACH COMPLETE";
    case 0x05:
      return "DETACH REQUEST";
    case 0x06:
      return "DETACH ACCEPT";
    case 0x08:
      return "ROUTING AREA UPDATE REQUEST";
    case 0x0A:
      return "ROUTING AREA UPDATE COMPLETE";
    case 0x13:
      return "AUTHENTICATION AND CIPHERING RESPONSE";
    case 0x16:
      return "IDENTITY RESPONSE";
    default:
      return "GMM message";
  }
}

}  // namespace

NetGprs::NetGprs(NetPacket& packet, NetCell& cells, const NetSgsn::Script& script)
    : packet_(packet),
      cells_(cells),
      sgsn_(script),
      deactivate_cause_(script.deactivate_cause),
      deactivate_after_(script.deactivate_after) {
  NetPacket::Uplink ul;
  ul.tfi = kUlTfi;
  ul.usf = 2;
  ul.tai = 1;
  ul.t3169_frames = 109;  // the network's T3169 set to half a second (an operator's BSS timer)
  (void)packet_.assign_uplink_on_access(ul);
  packet_.set_downlink_on_ccch(true);
  packet_.set_data_up_handler([this](const NetPacket::DataUp& d) { take_block(d); });
  std::weak_ptr<bool> alive = alive_;
  the_board().events.after(kLookEvery, [this, alive] {
    if (auto a = alive.lock(); a && *a) look();
  });
}

NetGprs::~NetGprs() {
  *alive_ = false;
  packet_.set_data_up_handler(nullptr);
}

void NetGprs::set_ip_forward(std::function<void(const std::vector<std::uint8_t>&)> forward) {
  sgsn_.set_ip_forward(std::move(forward));
}

bool NetGprs::to_handset(const std::vector<std::uint8_t>& p) {
  std::vector<std::vector<std::uint8_t>> frames;
  // An acknowledged context queues the packet behind its window (what the window lets go now
  // comes back); an unacknowledged one sends it at once.
  if (!sgsn_.npdu_down_acknowledged(p, frames) && (frames = sgsn_.npdu_down(p)).empty()) return false;
  for (auto& f : frames) down_.push_back(std::move(f));
  return true;
}

// The RLC of the BSS (3GPP TS 44.060 9.1.8): a new TBF's blocks from BSN 0 on, handed to the SGSN
// in BSN order; a block ahead of the next one (within the window of 64) waits until the blocks
// before it came; a block again, or one after the last (CV 0), is one the SGSN has already.
void NetGprs::take_block(const NetPacket::DataUp& d) {
  if (d.tbf != ul_tbf_) {
    ul_tbf_ = d.tbf;
    next_bsn_ = 0;
    ahead_.clear();
  }
  if (!next_bsn_) return;
  const unsigned distance = (d.bsn + 128u - *next_bsn_) % 128u;
  if (distance != 0) {
    if (distance < 64 && ahead_.emplace(d.bsn, d).second) ++out_of_order_;
    return;
  }
  tell_cell();
  for (NetPacket::DataUp b = d;;) {
    next_bsn_ = static_cast<std::uint8_t>((b.bsn + 1) % 128);
    for (auto& answer : sgsn_.take_block(b.whole)) down_.push_back(std::move(answer));
    if (b.cv == 0) {
      next_bsn_.reset();
      ahead_.clear();
      return;
    }
    const auto next = ahead_.find(*next_bsn_);
    if (next == ahead_.end()) return;
    b = next->second;
    ahead_.erase(next);
  }
}

// The routing area of the cell the packet side serves the handset on.
void NetGprs::tell_cell() {
  const NetCell::Cell* c = cells_.cell(packet_.serving_arfcn());
  if (c == nullptr || c->gprs.kind == NetCell::Cell::Gprs::Kind::kNone) return;
  NetSgsn::Rai rai;
  rai.mcc = {static_cast<std::uint8_t>(c->mcc / 100 % 10), static_cast<std::uint8_t>(c->mcc / 10 % 10),
             static_cast<std::uint8_t>(c->mcc % 10)};
  rai.mnc = c->mnc3 ? std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c->mnc / 100 % 10),
                                                  static_cast<std::uint8_t>(c->mnc / 10 % 10),
                                                  static_cast<std::uint8_t>(c->mnc % 10)}
                    : std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c->mnc / 10 % 10),
                                                  static_cast<std::uint8_t>(c->mnc % 10), 0x0F};
  rai.lac = c->lac;
  rai.rac = c->gprs.rac;
  sgsn_.set_rai(rai);
}

void NetGprs::look() {
  const double now = now_s();
  constexpr std::uint8_t kPdSm = 0x0A, kActivatePdpRequest = 0x41;
  for (; seen_ < sgsn_.received().size(); ++seen_) {
    const NetSgsn::Received& r = sgsn_.received()[seen_];
    if (r.pd == kPdSm && r.type == kActivatePdpRequest && activated_at_ == 0) activated_at_ = now;
  }
  if (sgsn_.ggsn().npdus_up != npdus_up_seen_) {
    npdus_up_seen_ = sgsn_.ggsn().npdus_up;
    last_npdu_up_ = now;
  }
  if (pump_) pump_(*this);
  // The network's deactivation of the context (24.008 6.1.3.4.2), as the script times it.
  if (deactivate_cause_ && !deactivate_sent_ && activated_at_ > 0 && now >= activated_at_ + deactivate_after_) {
    std::vector<std::uint8_t> f = sgsn_.deactivate_pdp_request(*deactivate_cause_);
    if (!f.empty()) {
      deactivate_sent_ = true;
      down_.push_back(std::move(f));
    }
  }
  for (auto& f : sgsn_.tick(now)) down_.push_back(std::move(f));  // the SGSN's T201
  if (!down_.empty()) {
    // The packet side reaches the idle handset where it listens.
    if (!sgsn_.imsi().empty()) (void)packet_.listen_as(sgsn_.imsi(), sgsn_.drx() ? sgsn_.drx()->non_drx_timer : 0);
    // The waiting frames join the downlink TBF while it is open (its final block not yet built),
    // or the first of them begins the next one.
    while (!down_.empty()) {
      NetPacket::Downlink dl;
      dl.tfi = kDlTfi;
      dl.payload = down_.front();
      dl.acknowledged = true;
      dl.poll_every = kDlPollEvery;
      if (!packet_.append_downlink(dl.payload) && !packet_.downlink_after_uplink(dl)) break;
      down_.pop_front();
    }
  }
  std::weak_ptr<bool> alive = alive_;
  the_board().events.after(kLookEvery, [this, alive] {
    if (auto a = alive.lock(); a && *a) look();
  });
}

std::vector<std::string> NetGprs::report() const {
  std::vector<std::string> out;
  const NetSgsn::Ggsn& g = sgsn_.ggsn();
  if (g.npdus_up > 0)
    out.push_back(line("ggsn: N-PDUs up %u, echo replies %u, udp echoes %u, dropped %u", g.npdus_up, g.echo_replies,
                       g.udp_echoes, g.dropped));
  if (g.dns_answers > 0) out.push_back(line("ggsn: name queries answered %u", g.dns_answers));
  const NetSgsn::Abm& a = sgsn_.abm();
  if (a.i_up + a.s_up > 0)
    out.push_back(
        line("llc abm: I frames up %u, down %u; S frames up %u, down %u; out of sequence %u, lost %u, resent %u; held "
             "%u, SACKs down %u",
             a.i_up, a.i_down, a.s_up, a.s_down, a.out_of_sequence, a.lost, a.resent, a.held, a.sack_down));
  out.push_back("sgsn:");
  for (const NetSgsn::Received& r : sgsn_.received()) {
    if (r.pd == 0x08) {
      out.push_back(line("  <- %s", gmm_name(r.type)));
    } else if (r.pd == 0x0A) {
      out.push_back(line("  <- SM message type %02x", r.type));
    } else if (r.pd == 0x09 && r.frame.sapi == 7) {
      out.push_back(line("  <- SMS message type %02x (SAPI 7)", r.type));
    } else {
      out.push_back(line("  <- frame without layer-3 message (SAPI %u)", r.frame.sapi));
    }
  }
  out.push_back(line("  bad frames at the sgsn %u", sgsn_.bad_frames()));
  out.push_back(line("  uplink blocks taken out of order %u", out_of_order_));
  out.push_back(
      line("  radio: downlink TBFs %zu, TBF ends %zu", packet_.ccch_assignments().size(), packet_.tbf_ends().size()));
  out.push_back(line("  access bursts at the network %zu", packet_.accesses().size()));
  out.push_back(line("  uplink TBFs assigned on the PACCH %u; downlink polls unanswered %u, TBFs given up %u",
                     packet_.uplinks_assigned_on_pacch(), packet_.downlink_polls_unanswered(),
                     packet_.downlink_tbfs_given_up()));
  out.push_back(line("  uplink TBFs given up %u", packet_.uplink_tbfs_given_up()));
  std::string ts = "  downlink data blocks by timeslot";
  for (unsigned t = 0; t < 8; ++t) ts += line(" %u", packet_.downlink_blocks_by_timeslot()[t]);
  ts += "; uplink data blocks by timeslot";
  for (unsigned t = 0; t < 8; ++t) ts += line(" %u", packet_.uplink_blocks_by_timeslot()[t]);
  out.push_back(ts);
  return out;
}

}  // namespace board
