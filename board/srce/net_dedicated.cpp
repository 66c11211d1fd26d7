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
  air_.set_capture_tagger([this](bool uplink, std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                                 std::uint8_t& chan_type,
                                 std::uint8_t& sub_slot) { tag(uplink, a, ts, fn, chan_type, sub_slot); });
}

// In the capture the channel's blocks carry their GSMTAP channel type (SACCH
// with the ACCH flag) and sub-slot.
void NetDedicated::tag(bool uplink, std::uint16_t a, std::uint8_t ts, std::uint32_t fn, std::uint8_t& chan_type,
                       std::uint8_t& sub_slot) const {
  // An access burst stays one, whatever channel's frame it falls in.
  if (a != arfcn_ || !ch_ || ts != ch_->timeslot || chan_type == static_cast<std::uint8_t>(AirChannel::kRach)) return;
  const std::uint32_t dl = !uplink || ch_->tch ? fn : fn >= 15 ? fn - 15 : fn + Air::kHyperframe - 15;
  const std::uint8_t type = static_cast<std::uint8_t>(ch_->tch ? (ch_->half ? AirChannel::kTchH : AirChannel::kTchF)
                                                      : ch_->sdcch4 ? AirChannel::kSdcch4
                                                                    : AirChannel::kSdcch8);
  if (ch_->tch && ch_->half && !is_sacch_down(*ch_, dl)) {
    // The sub-channel's own frames (its FACCH/H and speech).
    if (is_tchh_own(*ch_, fn)) {
      chan_type = type;
      sub_slot = ch_->subchannel;
    }
  } else if (is_sdcch_down(*ch_, dl)) {
    chan_type = type;
    sub_slot = ch_->subchannel;
  } else if (is_sacch_down(*ch_, dl)) {
    chan_type = static_cast<std::uint8_t>(type | 0x80);
    sub_slot = ch_->subchannel;
  }
}

NetDedicated::~NetDedicated() {
  air_.set_uplink(nullptr);
  air_.set_capture_tagger(nullptr);
  // The cell's own blocks again.
  net_.serve_downlink();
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
bool NetDedicated::is_facch_down(const Channel& ch, std::uint32_t fn) {
  if (!ch.tch) return false;
  // Sub-channel 1's blocks lie one frame after sub-channel 0's (GSM 05.02 clause 7 table 1).
  const std::uint32_t f = (fn + 26 - (ch.half ? (ch.subchannel & 1u) : 0u)) % 26;
  return f == 0 || f == 4 || f == 8 || f == 13 || f == 17 || f == 21;
}
bool NetDedicated::is_tchh_own(const Channel& ch, std::uint32_t fn) {
  if (!ch.tch || !ch.half) return false;
  // Sub-channel 0: even frames before the SACCH's (12), odd ones after it; sub-channel 1 the others.
  const std::uint32_t f = fn % 26;
  if (f == 12 || f == 25) return false;
  const std::uint32_t parity = f < 12 ? f & 1u : (f + 1) & 1u;
  return parity == (ch.subchannel & 1u);
}
bool NetDedicated::is_sacch_down(const Channel& ch, std::uint32_t fn) {
  if (ch.tch && ch.half) {
    const unsigned pair = 2u * ((ch.timeslot & 7u) / 2u) + (ch.subchannel & 1u);
    return fn % 104 == 12u + 13u * pair;
  }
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
  if (ch.timeslot > 7 || ch.tsc > 7 || ch.subchannel > (ch.tch ? (ch.half ? 1 : 0) : ch.sdcch4 ? 3 : 7)) return false;
  ch_ = ch;
  for (Link& l : links_) {
    l.established = l.sabm_owed = false;
    l.vs = l.vr = 0;
    l.reply.reset();
    l.partial.clear();
    l.overlong = false;
  }
  links_[1].to_send.clear();  // SAPI 3 does not follow the handset to another channel
  return true;
}

bool NetDedicated::assign_on_facch(const Channel& tch) {
  if (!tch.tch || tch.timeslot > 7 || tch.tsc > 7 || tch.subchannel > (tch.half ? 1 : 0)) return false;
  on_facch_ = tch;
  return true;
}

void NetDedicated::sacch_header(std::uint8_t power, std::uint8_t ta) {
  header_power_ = static_cast<std::uint8_t>(power & 0x1F);
  header_ta_ = static_cast<std::uint8_t>(std::min<std::uint8_t>(ta, 63));
}

bool NetDedicated::send(const std::vector<std::uint8_t>& l3, std::uint8_t sapi) {
  if (l3.empty() || l3.size() > 251 || (sapi != 0 && sapi != 3)) return false;
  Link& l = links_[sapi == 3 ? 1 : 0];
  // Segments of at most 20 octets; the M bit (bit 2 of the length octet) on all but the last.
  for (std::size_t at = 0; at < l3.size(); at += kMaxInfo) {
    const std::size_t n = std::min(kMaxInfo, l3.size() - at);
    std::vector<std::uint8_t> seg{static_cast<std::uint8_t>(n << 2 | (at + n < l3.size() ? 0x02 : 0x00) | 0x01)};
    seg.insert(seg.end(), l3.begin() + static_cast<std::ptrdiff_t>(at),
               l3.begin() + static_cast<std::ptrdiff_t>(at + n));
    l.to_send.push_back(std::move(seg));
  }
  return true;
}

void NetDedicated::establish_sapi3() {
  if (!links_[1].established) links_[1].sabm_owed = true;
}

// ---- Downlink --------------------------------------------------------------------------------------

// The next LAPDm frame owed to the handset: replies first, then the network's
// SABM, then I frames, SAPI 0 before SAPI 3; the fill frame or nothing.
std::optional<NetDedicated::Block> NetDedicated::next_frame(bool fill) {
  for (Link& l : links_)
    if (l.reply) {
      Block b = *l.reply;
      l.reply.reset();
      return b;
    }
  if (links_[1].sabm_owed && ch_ && !ch_->tch) {
    links_[1].sabm_owed = false;
    return frame(kAddrCommand | 0x0C, kSabm | kPf, nullptr, 0);
  }
  for (std::size_t k = 0; k < 2; ++k) {
    Link& l = links_[k];
    if (k == 1 && ch_ && ch_->tch) break;  // SAPI 3 of a TCH lies on the SACCH, not played
    if (!l.established || l.to_send.empty()) continue;
    const std::vector<std::uint8_t> seg = l.to_send.front();
    l.to_send.erase(l.to_send.begin());
    const auto ctrl = static_cast<std::uint8_t>(l.vr << 5 | l.vs << 1);
    l.vs = static_cast<std::uint8_t>((l.vs + 1) & 7);
    Block b =
        frame(static_cast<std::uint8_t>(kAddrCommand | (k == 1 ? 0x0C : 0x00)), ctrl, seg.data() + 1, seg.size() - 1);
    b[2] = seg[0];  // length with the M bit
    return b;
  }
  if (!fill) return std::nullopt;
  return frame(kAddrResponse, kUi, nullptr, 0);  // fill frame 01 03 01 2B ...
}

NetDedicated::Block NetDedicated::next_sdcch() { return *next_frame(true); }

std::optional<NetDedicated::Block> NetDedicated::next_facch() { return next_frame(false); }

NetDedicated::Block NetDedicated::next_sacch() {
  Block b = filled();
  b[0] = header_power_;
  b[1] = header_ta_;
  b[2] = kAddrCommand;
  b[3] = kUi;
  std::vector<std::uint8_t> l3;
  if (!si6_next_) {
    // SYSTEM INFORMATION TYPE 5 (GSM 04.08 9.1.37): the cell's BA list as its SI2 gives it, in the
    // bit map 0 format (none when the cell is not known or lists none).
    l3 = {0x06, 0x1D};
    l3.resize(2 + 16, 0x00);
    if (const NetCell::Cell* c = net_.cell(arfcn_)) {
      if (const auto ba = NetCell::frequency_list(c->ba, NetCell::Cell::FreqFormat::kBitMap0))
        std::copy(ba->begin(), ba->end(), l3.begin() + 2);
    }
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
  // LAPDm format B (GSM 04.06 2.3): the length indicator (EL 1, M 0) before the information field.
  const std::size_t n = std::min<std::size_t>(l3.size(), b.size() - 5);
  b[4] = static_cast<std::uint8_t>(n << 2 | 0x01);
  std::memcpy(&b[5], l3.data(), n);
  return b;
}

std::optional<std::vector<std::uint8_t>> NetDedicated::down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                            AirChannel& kind) {
  if (arfcn == arfcn_ && ticker_ && last_tick_fn_ != fn) {
    last_tick_fn_ = fn;
    ticker_(fn);
  }
  if (arfcn == arfcn_ && ch_ && ts == ch_->timeslot) {
    if (is_facch_down(*ch_, fn)) {
      if (last_facch_fn_ != fn) {
        last_facch_ = next_facch();
        last_facch_fn_ = fn;
      }
      if (!last_facch_) return std::nullopt;  // speech
      kind = AirChannel::kTchF;
      return std::vector<std::uint8_t>(last_facch_->begin(), last_facch_->end());
    }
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
    // A packet access (establishment cause 0111xxxx, GSM 04.18 table 9.9: one-phase or
    // single-block access for an uplink TBF) asks for a PDCH, which this side has not: like a
    // BTS without a PCU it answers nothing, and the handset's T3146 ends the access.
    if (is_packet_access(d[0])) return;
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
  if (on_facch_ && kind == AirChannel::kTchF && ts == on_facch_->timeslot && d.size() >= 23 &&
      !is_sacch_down(*on_facch_, fn) && (!on_facch_->half || is_tchh_own(*on_facch_, fn))) {
    // The handset's first block on the channel it was assigned: the channel is played from now on.
    const Channel tch = *on_facch_;
    on_facch_.reset();
    set_channel(tch);
  }
  if (!ch_ || ts != ch_->timeslot || d.size() < 23) return;
  if (ch_->tch) {  // the SACCH/T's uplink lies in its downlink frames, the FACCH in the others
    if (is_sacch_down(*ch_, fn))
      uplink_sacch(fn, d);
    else if (kind == AirChannel::kTchF && (!ch_->half || is_tchh_own(*ch_, fn)))
      uplink_sdcch(d);
    return;
  }
  // The uplink block lies 15 frames after the downlink one.
  const std::uint32_t dl = fn >= 15 ? fn - 15 : fn + Air::kHyperframe - 15;
  if (is_sdcch_down(*ch_, dl))
    uplink_sdcch(d);
  else if (is_sacch_down(*ch_, dl))
    uplink_sacch(fn, d);
}

void NetDedicated::deliver(std::uint8_t sapi, const std::vector<std::uint8_t>& l3) {
  received_.push_back(l3);
  if (sapi_receiver_)
    sapi_receiver_(sapi, received_.back());
  else if (receiver_ && sapi == 0)
    receiver_(received_.back());
}

void NetDedicated::uplink_sdcch(const std::vector<std::uint8_t>& d) {
  const std::uint8_t addr = d[0], ctrl = d[1];
  const std::uint8_t sapi = static_cast<std::uint8_t>((addr >> 2) & 7);
  if ((addr & 0x01) == 0 || (sapi != 0 && sapi != 3)) return;  // EA = 1, SAPI 0 or 3
  Link& l = links_[sapi == 3 ? 1 : 0];
  const std::uint8_t addr_rsp = static_cast<std::uint8_t>(kAddrResponse | (sapi == 3 ? 0x0C : 0x00));
  // The length indicator, within the block.
  const std::size_t n = std::min<std::size_t>(d[2] >> 2, d.size() - 3);
  const bool more = (d[2] & 0x02) != 0;
  const std::uint8_t* info = d.data() + 3;
  if ((ctrl & ~kPf) == kSabm) {
    // A repeated SABM (the handset's T200 ran out before the UA reached it) is
    // answered with the UA again; the link and its messages stay (GSM 04.06 5.4.1.4).
    if (l.established && n != 0 && std::equal(info, info + n, l.sabm_info.begin(), l.sabm_info.end())) {
      l.reply = frame(addr_rsp, static_cast<std::uint8_t>(kUa | (ctrl & kPf)), info, n);
      return;
    }
    l.sabm_info.assign(info, info + n);
    l.established = true;
    l.sabm_owed = false;
    l.vs = l.vr = 0;
    l.partial.clear();
    l.overlong = false;
    l.reply = frame(addr_rsp, static_cast<std::uint8_t>(kUa | (ctrl & kPf)), info, n);
    if (n != 0) deliver(sapi, std::vector<std::uint8_t>(info, info + n));
    return;
  }
  if ((ctrl & ~kPf) == kUa) {  // the answer to the network's SABM
    if (sapi == 3) {
      l.established = true;
      l.vs = l.vr = 0;
    }
    return;
  }
  if ((ctrl & ~kPf) == kDisc) {
    l.established = false;
    l.reply = frame(addr_rsp, static_cast<std::uint8_t>(kUa | (ctrl & kPf)), nullptr, 0);
    return;
  }
  if ((ctrl & 0x01) == 0 && l.established) {  // I frame
    const std::uint8_t ns = static_cast<std::uint8_t>((ctrl >> 1) & 7);
    const bool in_sequence = ns == l.vr;
    std::optional<std::vector<std::uint8_t>> whole;
    if (in_sequence) {
      l.vr = static_cast<std::uint8_t>((l.vr + 1) & 7);
      // A message of at most 251 octets; a longer chain is dropped.
      if (l.partial.size() + n <= 251 && !l.overlong)
        l.partial.insert(l.partial.end(), info, info + n);
      else
        l.overlong = true;
      if (!more) {
        if (!l.overlong && !l.partial.empty()) whole = l.partial;
        l.partial.clear();
        l.overlong = false;
      }
    }
    // RR response with N(R).
    l.reply = frame(addr_rsp, static_cast<std::uint8_t>(l.vr << 5 | (ctrl & kPf) | 0x01), nullptr, 0);
    if (whole) deliver(sapi, *whole);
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
