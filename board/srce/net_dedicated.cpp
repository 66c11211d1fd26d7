#include "board/net_dedicated.h"

#include <algorithm>
#include <cstring>

namespace board {

namespace {
constexpr std::uint8_t kFill = 0x2B;
// LAPDm (GSM 04.06 3.2, 3.3): address octet SAPI 0 with EA = 1; the network
// sends commands with C/R = 1, responses with C/R = 0.
constexpr std::uint8_t kAddrCommand = 0x03, kAddrResponse = 0x01;
constexpr std::uint8_t kUi = 0x03, kSabm = 0x2F, kDisc = 0x43, kUa = 0x63, kPf = 0x10;
constexpr std::size_t kMaxInfo = 20;  // octets of an I frame in a 23-octet block

NetDedicated::Block filled() {
  NetDedicated::Block b;
  b.fill(kFill);
  return b;
}

NetDedicated::Block frame(std::uint8_t addr, std::uint8_t ctrl, const std::uint8_t* info, std::size_t n) {
  NetDedicated::Block b = filled();
  n = std::min(n, kMaxInfo);
  b[0] = addr;
  b[1] = ctrl;
  b[2] = static_cast<std::uint8_t>(n << 2 | 0x01);  // length indicator, EL = 1
  if (n != 0 && info != nullptr) std::copy(info, info + n, b.begin() + 3);
  return b;
}
}  // namespace

NetDedicated::NetDedicated(Air& air, NetCell& net, std::uint16_t arfcn) : air_(air), net_(net), arfcn_(arfcn) {
  air_.set_downlink(
      [this](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, AirChannel& kind) { return down(a, ts, fn, kind); });
  air_.set_uplink([this](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                         const std::vector<std::uint8_t>& d) { up(a, ts, fn, kind, d); });
  // In the capture the channel's blocks carry their GSMTAP channel type (SACCH
  // with the ACCH flag) and sub-slot.
  air_.set_capture_tagger([this](bool uplink, std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                                 std::uint8_t& chan_type, std::uint8_t& sub_slot) {
    // An access burst stays one, whatever channel's frame it falls in.
    if (a != arfcn_ || !ch_ || ts != ch_->timeslot || chan_type == static_cast<std::uint8_t>(AirChannel::kRach)) return;
    const std::uint32_t dl = !uplink || ch_->tch ? fn : fn >= 15 ? fn - 15 : fn + Air::kHyperframe - 15;
    const std::uint8_t type = static_cast<std::uint8_t>(ch_->tch      ? AirChannel::kTchF
                                                        : ch_->sdcch4 ? AirChannel::kSdcch4
                                                                      : AirChannel::kSdcch8);
    if (is_sdcch_down(*ch_, dl)) {
      chan_type = type;
      sub_slot = ch_->subchannel;
    } else if (is_sacch_down(*ch_, dl)) {
      chan_type = static_cast<std::uint8_t>(type | 0x80);
      sub_slot = ch_->subchannel;
    }
  });
}

NetDedicated::~NetDedicated() {
  air_.set_uplink(nullptr);
  air_.set_capture_tagger(nullptr);
  // The cell's own blocks again.
  NetCell* n = &net_;
  air_.set_downlink([n](std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                        AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
    auto b = n->block(a, ts, fn, kind);
    if (!b) return std::nullopt;
    return std::vector<std::uint8_t>(b->begin(), b->end());
  });
}

// ---- Places ----------------------------------------------------------------------------------------

unsigned NetDedicated::sdcch_frame(const Channel& ch) {
  static const unsigned k4[4] = {22, 26, 32, 36};
  return ch.sdcch4 ? k4[ch.subchannel & 3] : 4u * (ch.subchannel & 7);
}
unsigned NetDedicated::sacch_frame(const Channel& ch) {
  return ch.sdcch4 ? (ch.subchannel & 1 ? 46u : 42u) : 32u + 4u * (ch.subchannel & 3);
}
unsigned NetDedicated::sacch_parity(const Channel& ch) {
  return ch.sdcch4 ? ((ch.subchannel & 3) >= 2 ? 1u : 0u) : ((ch.subchannel & 7) >= 4 ? 1u : 0u);
}
bool NetDedicated::is_sdcch_down(const Channel& ch, std::uint32_t fn) { return !ch.tch && fn % 51 == sdcch_frame(ch); }
bool NetDedicated::is_sacch_down(const Channel& ch, std::uint32_t fn) {
  if (ch.tch) return fn % 104 == (12u + 13u * (ch.timeslot & 7u)) % 104u;
  return fn % 51 == sacch_frame(ch) && (fn / 51) % 2 == sacch_parity(ch);
}

// ---- Script ----------------------------------------------------------------------------------------

bool NetDedicated::assign_on_access(const Channel& ch, std::uint8_t timing_advance) {
  if (ch.timeslot > 7 || ch.tsc > 7 || ch.subchannel > (ch.sdcch4 ? 3 : 7) || timing_advance > 63) return false;
  on_access_ = ch;
  on_access_ta_ = timing_advance;
  return true;
}

bool NetDedicated::set_channel(const Channel& ch) {
  if (ch.timeslot > 7 || ch.tsc > 7 || ch.subchannel > (ch.tch ? 0 : ch.sdcch4 ? 3 : 7)) return false;
  ch_ = ch;
  established_ = false;
  vs_ = vr_ = 0;
  reply_.reset();
  return true;
}

void NetDedicated::sacch_header(std::uint8_t power, std::uint8_t ta) {
  header_power_ = static_cast<std::uint8_t>(power & 0x1F);
  header_ta_ = static_cast<std::uint8_t>(std::min<std::uint8_t>(ta, 63));
}

bool NetDedicated::send(const std::vector<std::uint8_t>& l3) {
  if (l3.empty() || l3.size() > kMaxInfo) return false;
  to_send_.push_back(l3);
  return true;
}

// ---- Downlink --------------------------------------------------------------------------------------

NetDedicated::Block NetDedicated::next_sdcch() {
  if (reply_) {
    Block b = *reply_;
    reply_.reset();
    return b;
  }
  if (established_ && !to_send_.empty()) {
    const std::vector<std::uint8_t> m = to_send_.front();
    to_send_.erase(to_send_.begin());
    const auto ctrl = static_cast<std::uint8_t>(vr_ << 5 | vs_ << 1);
    vs_ = static_cast<std::uint8_t>((vs_ + 1) & 7);
    return frame(kAddrCommand, ctrl, m.data(), m.size());
  }
  return frame(kAddrResponse, kUi, nullptr, 0);  // fill frame 01 03 01 2B ...
}

NetDedicated::Block NetDedicated::next_sacch() {
  Block b = filled();
  b[0] = header_power_;
  b[1] = header_ta_;
  b[2] = kAddrCommand;
  b[3] = kUi;
  std::vector<std::uint8_t> l3;
  if (!si6_next_) {
    // SYSTEM INFORMATION TYPE 5 (GSM 04.08 9.1.37): neighbour cells, bit map 0 format, none.
    l3 = {0x06, 0x1D};
    l3.resize(2 + 16, 0x00);
  } else {
    // SYSTEM INFORMATION TYPE 6 (9.1.40): cell identity, LAI, cell options, NCC permitted; the cell's
    // own identity and LAI (MCC 001, MNC 01, LAC 1, cell 1 when the cell is not known).
    l3 = {0x06, 0x1E, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x00, 0xFF};
    if (const NetCell::Cell* c = net_.cell(arfcn_)) {
      const auto lai = NetCell::lai(*c);
      l3[2] = static_cast<std::uint8_t>(c->cell_id >> 8);
      l3[3] = static_cast<std::uint8_t>(c->cell_id);
      std::copy(lai.begin(), lai.end(), l3.begin() + 4);
    }
  }
  si6_next_ = !si6_next_;
  std::memcpy(&b[4], l3.data(), std::min<std::size_t>(l3.size(), b.size() - 4));
  return b;
}

std::optional<std::vector<std::uint8_t>> NetDedicated::down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                            AirChannel& kind) {
  if (arfcn == arfcn_ && ch_ && ts == ch_->timeslot) {
    if (is_sdcch_down(*ch_, fn)) {
      // One block per block frame, however often it is asked.
      if (last_sdcch_fn_ != fn) {
        last_sdcch_ = next_sdcch();
        last_sdcch_fn_ = fn;
      }
      kind = ch_->sdcch4 ? AirChannel::kSdcch4 : AirChannel::kSdcch8;
      return std::vector<std::uint8_t>(last_sdcch_.begin(), last_sdcch_.end());
    }
    if (is_sacch_down(*ch_, fn)) {
      if (sacch_lost_) return std::nullopt;
      if (last_sacch_fn_ != fn) {
        last_sacch_ = next_sacch();
        last_sacch_fn_ = fn;
      }
      kind = ch_->tch ? AirChannel::kTchF : ch_->sdcch4 ? AirChannel::kSdcch4 : AirChannel::kSdcch8;
      return std::vector<std::uint8_t>(last_sacch_.begin(), last_sacch_.end());
    }
  }
  auto b = net_.block(arfcn, ts, fn, kind);
  if (!b) return std::nullopt;
  return std::vector<std::uint8_t>(b->begin(), b->end());
}

// ---- Uplink ----------------------------------------------------------------------------------------

void NetDedicated::up(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                      const std::vector<std::uint8_t>& d) {
  if (arfcn != arfcn_) return;
  if (kind == AirChannel::kRach) {
    if (d.empty()) return;
    accesses_.push_back(Access{d[0], fn});
    if (on_access_) {
      NetCell::Assignment a;
      a.ra = d[0];
      a.access_fn = fn;
      a.arfcn = arfcn_;
      a.timeslot = on_access_->timeslot;
      a.subchannel = on_access_->subchannel;
      a.tsc = on_access_->tsc;
      a.timing_advance = on_access_ta_;
      a.sdcch4 = on_access_->sdcch4;
      if (net_.assign(arfcn_, a, fn + 1)) set_channel(*on_access_);
    }
    return;
  }
  if (!ch_ || ts != ch_->timeslot || d.size() < 23) return;
  if (ch_->tch) {  // the SACCH/T's uplink lies in its downlink frames
    if (is_sacch_down(*ch_, fn)) uplink_sacch(fn, d);
    return;
  }
  // The uplink block lies 15 frames after the downlink one.
  const std::uint32_t dl = fn >= 15 ? fn - 15 : fn + Air::kHyperframe - 15;
  if (is_sdcch_down(*ch_, dl))
    uplink_sdcch(d);
  else if (is_sacch_down(*ch_, dl))
    uplink_sacch(fn, d);
}

void NetDedicated::uplink_sdcch(const std::vector<std::uint8_t>& d) {
  const std::uint8_t addr = d[0], ctrl = d[1];
  if ((addr & 0x01) == 0 || ((addr >> 2) & 7) != 0) return;  // not SAPI 0 with EA = 1 (SAPI 3 is not played)
  // The length indicator, within the block.
  const std::size_t n = std::min<std::size_t>(d[2] >> 2, d.size() - 3);
  const std::uint8_t* info = d.data() + 3;
  if ((ctrl & ~kPf) == kSabm) {
    established_ = true;
    vs_ = vr_ = 0;
    reply_ = frame(kAddrResponse, static_cast<std::uint8_t>(kUa | (ctrl & kPf)), info, n);
    if (n != 0) {
      received_.emplace_back(info, info + n);
      if (receiver_) receiver_(received_.back());
    }
    return;
  }
  if ((ctrl & ~kPf) == kDisc) {
    established_ = false;
    reply_ = frame(kAddrResponse, static_cast<std::uint8_t>(kUa | (ctrl & kPf)), nullptr, 0);
    return;
  }
  if ((ctrl & 0x01) == 0 && established_) {  // I frame
    const std::uint8_t ns = static_cast<std::uint8_t>((ctrl >> 1) & 7);
    const bool in_sequence = ns == vr_;
    if (in_sequence) {
      vr_ = static_cast<std::uint8_t>((vr_ + 1) & 7);
      received_.emplace_back(info, info + n);
    }
    // RR response with N(R).
    reply_ = frame(kAddrResponse, static_cast<std::uint8_t>(vr_ << 5 | (ctrl & kPf) | 0x01), nullptr, 0);
    if (in_sequence && receiver_) receiver_(received_.back());
    return;
  }
  if (ctrl == kUi && n == 0) ++fills_up_;
}

void NetDedicated::uplink_sacch(std::uint32_t fn, const std::vector<std::uint8_t>& d) {
  SacchUp s{fn, d[0], d[1], {}};
  // A UI frame with its length indicator (format B).
  if (d[3] == kUi) {
    const std::size_t n = std::min<std::size_t>(d[4] >> 2, d.size() - 5);
    s.l3.assign(d.begin() + 5, d.begin() + 5 + static_cast<std::ptrdiff_t>(n));
  }
  sacch_up_.push_back(std::move(s));
}

}  // namespace board
