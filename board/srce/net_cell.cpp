#include "board/net_cell.h"

#include <algorithm>

#include "board/board.h"

namespace board {

namespace {

constexpr std::uint8_t kPadding = 0x2B;  // GSM 04.08 spare padding of rest octets
constexpr std::uint8_t kRrPd = 0x06;     // RR protocol discriminator, skip indicator 0
constexpr std::uint8_t kMtSi1 = 0x19, kMtSi2 = 0x1A, kMtSi3 = 0x1B, kMtSi4 = 0x1C;
constexpr std::uint8_t kMtPaging1 = 0x21, kMtImmAss = 0x3F;
constexpr std::uint8_t kIeiMi2 = 0x17, kIeiCbchDesc = 0x64;
constexpr std::uint8_t kCbchNull = 0x2F;                      // GSM 04.12 block type of the null message
constexpr std::uint8_t kRachControl[3] = {0xE4, 0x00, 0x00};  // max retrans 7, Tx-integer 12, every class allowed
constexpr std::uint8_t kCbchT3 = 32;                          // first frame of SDCCH/4 sub-channel 2 (combination V)
// First frame (FN mod 51) of CCCH blocks 0..8 (GSM 05.02 clause 7, table 5).
constexpr std::uint8_t kCcchT3[9] = {6, 12, 16, 22, 26, 32, 36, 42, 46};

// The L2 pseudo length octet of a message of n octets (GSM 04.06 Bbis).
std::uint8_t pseudo_length(std::size_t n) { return static_cast<std::uint8_t>(n << 2 | 0x01); }

NetCell::Block padded(const std::vector<std::uint8_t>& v) {
  NetCell::Block b;
  b.fill(kPadding);
  std::copy_n(v.begin(), std::min(v.size(), b.size()), b.begin());
  return b;
}

// Bit map 0 of GSM 04.08 10.5.2.1b / 10.5.2.22: ARFCN n (1..124) is bit (n - 1) mod 8
// of octet 16 - (n - 1) div 8 (octets counted from 1); format bits 00.
std::array<std::uint8_t, 16> bit_map0(const std::vector<std::uint16_t>& arfcns) {
  std::array<std::uint8_t, 16> m{};
  for (std::uint16_t n : arfcns)
    if (n >= 1 && n <= 124) m[15 - (n - 1) / 8] |= static_cast<std::uint8_t>(1u << ((n - 1) % 8));
  return m;
}

// Location area identification (GSM 04.08 10.5.1.3), MNC of two digits.
void put_lai(std::vector<std::uint8_t>& v, const NetCell::Cell& c) {
  const unsigned m1 = c.mcc / 100, m2 = c.mcc / 10 % 10, m3 = c.mcc % 10;
  const unsigned n1 = c.mnc / 10 % 10, n2 = c.mnc % 10;
  v.push_back(static_cast<std::uint8_t>(m2 << 4 | m1));
  v.push_back(static_cast<std::uint8_t>(0xF0 | m3));
  v.push_back(static_cast<std::uint8_t>(n2 << 4 | n1));
  v.push_back(static_cast<std::uint8_t>(c.lac >> 8));
  v.push_back(static_cast<std::uint8_t>(c.lac));
}

// Cell selection parameters (10.5.2.4): hysteresis 4 dB, MS-TXPWR-MAX-CCH 5, RXLEV-ACCESS-MIN 0.
void put_cell_selection(std::vector<std::uint8_t>& v) {
  v.push_back(0x45);
  v.push_back(0x00);
}

void put_rach_control(std::vector<std::uint8_t>& v) { v.insert(v.end(), kRachControl, kRachControl + 3); }

bool in_bitmap0(std::uint16_t arfcn) { return arfcn >= 1 && arfcn <= 124; }

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

NetCell::NetCell(Air& air) : air_(air) {
  air_.set_downlink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                           AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
    auto b = block(arfcn, ts, fn, kind);
    if (!b) return std::nullopt;
    return std::vector<std::uint8_t>(b->begin(), b->end());
  });
}

NetCell::~NetCell() {
  *alive_ = false;
  air_.set_downlink(nullptr);
}

bool NetCell::valid(const Cell& c) {
  if (!in_bitmap0(c.air.arfcn) || (c.air.combination != 4 && c.air.combination != 5)) return false;
  if (c.ba.size() > 32) return false;
  for (std::uint16_t n : c.ba)
    if (!in_bitmap0(n) || n == c.air.arfcn) return false;
  const unsigned blocks = c.air.combination == 5 ? 3 : 9;
  if (c.bs_ag_blks_res >= blocks || c.bs_ag_blks_res > 7) return false;
  if (c.bs_pa_mfrms < 2 || c.bs_pa_mfrms > 9) return false;
  if (c.cbch && c.air.combination != 5) return false;
  if (c.mcc > 999 || c.mnc > 99 || c.page_mode > 3) return false;
  return true;
}

bool NetCell::add(const Cell& c) {
  if (!valid(c) || !air_.add_cell(c.air)) return false;
  for (Cell& k : cells_)
    if (k.air.arfcn == c.air.arfcn) {
      k = c;
      return true;
    }
  cells_.push_back(c);
  return true;
}

const NetCell::Cell* NetCell::cell(std::uint16_t arfcn) const {
  for (const Cell& k : cells_)
    if (k.air.arfcn == arfcn) return &k;
  return nullptr;
}

unsigned NetCell::paging_blocks(const Cell& c) { return (c.air.combination == 5 ? 3u : 9u) - c.bs_ag_blks_res; }

unsigned NetCell::paging_group(const Cell& c, const std::string& imsi) {
  // IMSI mod 1000 is its last three digits.
  unsigned last3 = 0;
  const std::size_t from = imsi.size() > 3 ? imsi.size() - 3 : 0;
  for (std::size_t i = from; i < imsi.size(); ++i) last3 = last3 * 10 + static_cast<unsigned>(imsi[i] - '0');
  return last3 % paging_groups(c);
}

std::optional<unsigned> NetCell::ccch_block(const Cell& c, std::uint32_t fn) {
  const unsigned t3 = fn % 51;
  const unsigned blocks = c.air.combination == 5 ? 3 : 9;
  for (unsigned k = 0; k < blocks; ++k)
    if (kCcchT3[k] == t3) return k;
  return std::nullopt;
}

std::vector<std::uint8_t> NetCell::mobile_identity(const Identity& who) {
  if (who.imsi.empty()) {
    const std::uint32_t t = who.tmsi;
    return {0xF4, static_cast<std::uint8_t>(t >> 24), static_cast<std::uint8_t>(t >> 16),
            static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)};
  }
  if (who.imsi.size() < 6 || who.imsi.size() > 15) return {};
  for (char ch : who.imsi)
    if (ch < '0' || ch > '9') return {};
  std::vector<std::uint8_t> d;
  for (char ch : who.imsi) d.push_back(static_cast<std::uint8_t>(ch - '0'));
  const bool odd = d.size() % 2 == 1;
  std::vector<std::uint8_t> v{static_cast<std::uint8_t>(d[0] << 4 | (odd ? 0x08 : 0x00) | 0x01)};  // type 1: IMSI
  for (std::size_t i = 1; i < d.size(); i += 2)
    v.push_back(static_cast<std::uint8_t>((i + 1 < d.size() ? d[i + 1] : 0x0F) << 4 | d[i]));
  return v;
}

NetCell::Block NetCell::si1(const Cell& c) {
  std::vector<std::uint8_t> v{pseudo_length(21), kRrPd, kMtSi1};
  const auto ca = bit_map0({c.air.arfcn});  // the cell allocation: the BCCH carrier
  v.insert(v.end(), ca.begin(), ca.end());
  put_rach_control(v);
  return padded(v);  // SI1 rest octets: all L
}

NetCell::Block NetCell::si2(const Cell& c) {
  std::vector<std::uint8_t> v{pseudo_length(22), kRrPd, kMtSi2};
  const auto ba = bit_map0(c.ba);  // EXT-IND 0 (the whole list), BA-IND 0
  v.insert(v.end(), ba.begin(), ba.end());
  v.push_back(0xFF);  // NCC permitted: all
  put_rach_control(v);
  return padded(v);
}

std::array<std::uint8_t, 5> NetCell::lai(const Cell& c) {
  std::vector<std::uint8_t> v;
  put_lai(v, c);
  return {v[0], v[1], v[2], v[3], v[4]};
}

NetCell::Block NetCell::si3(const Cell& c) {
  std::vector<std::uint8_t> v{pseudo_length(18), kRrPd, kMtSi3, static_cast<std::uint8_t>(c.cell_id >> 8),
                              static_cast<std::uint8_t>(c.cell_id)};
  put_lai(v, c);
  // Control channel description (10.5.2.11): ATT, BS_AG_BLKS_RES, CCCH_CONF 000 (one
  // basic physical channel) or 001 (combined with SDCCH/4); BS_PA_MFRMS - 2; T3212.
  v.push_back(static_cast<std::uint8_t>((c.att ? 0x40 : 0x00) | (c.bs_ag_blks_res & 7) << 3 |
                                        (c.air.combination == 5 ? 1 : 0)));
  v.push_back(static_cast<std::uint8_t>((c.bs_pa_mfrms - 2) & 7));
  v.push_back(c.t3212);
  // Cell options (10.5.2.3): PWRC 0, DTX "shall not" (10), RADIO-LINK-TIMEOUT 64.
  v.push_back(0x2F);
  put_cell_selection(v);
  put_rach_control(v);
  return padded(v);  // SI3 rest octets: all L
}

NetCell::Block NetCell::si4(const Cell& c) {
  std::vector<std::uint8_t> v{0, kRrPd, kMtSi4};
  put_lai(v, c);
  put_cell_selection(v);
  put_rach_control(v);
  if (c.cbch) {
    // CBCH channel description (10.5.2.5): SDCCH/4 sub-channel 2 (00110) on timeslot 0,
    // the cell's BCC as training sequence, no hopping, on the BCCH carrier.
    v.push_back(kIeiCbchDesc);
    v.push_back(0x30);
    v.push_back(static_cast<std::uint8_t>((c.air.bsic & 7) << 5 | ((c.air.arfcn >> 8) & 3)));
    v.push_back(static_cast<std::uint8_t>(c.air.arfcn));
  }
  v[0] = pseudo_length(v.size() - 1);
  return padded(v);  // SI4 rest octets: all L
}

NetCell::Block NetCell::paging1(const Cell& c, const std::vector<Identity>& who) {
  std::vector<std::uint8_t> v{0, kRrPd, kMtPaging1, static_cast<std::uint8_t>(c.page_mode & 3)};
  std::vector<std::uint8_t> mi1 = who.empty() ? std::vector<std::uint8_t>{0xF0} : mobile_identity(who[0]);
  v.push_back(static_cast<std::uint8_t>(mi1.size()));
  v.insert(v.end(), mi1.begin(), mi1.end());
  if (who.size() > 1) {
    const auto mi2 = mobile_identity(who[1]);
    v.push_back(kIeiMi2);
    v.push_back(static_cast<std::uint8_t>(mi2.size()));
    v.insert(v.end(), mi2.begin(), mi2.end());
  }
  v[0] = pseudo_length(v.size() - 1);
  return padded(v);  // P1 rest octets: all L
}

NetCell::Block NetCell::immediate_assignment(const Cell& c, const Assignment& a) {
  const std::uint32_t t1p = a.access_fn / 1326 % 32, t3 = a.access_fn % 51, t2 = a.access_fn % 26;
  std::vector<std::uint8_t> v{
      pseudo_length(11), kRrPd, kMtImmAss,
      static_cast<std::uint8_t>(c.page_mode & 3),  // dedicated mode: a channel
      // Channel description (10.5.2.5): SDCCH/8 (01SSS) or SDCCH/4 (001SS) sub-channel, timeslot, TSC, carrier.
      static_cast<std::uint8_t>((a.sdcch4 ? 0x04 | (a.subchannel & 3) : 0x08 | (a.subchannel & 7)) << 3 |
                                (a.timeslot & 7)),
      static_cast<std::uint8_t>((a.tsc & 7) << 5 | ((a.arfcn >> 8) & 3)), static_cast<std::uint8_t>(a.arfcn),
      // Request reference (10.5.2.30).
      a.ra, static_cast<std::uint8_t>(t1p << 3 | t3 >> 3), static_cast<std::uint8_t>((t3 & 7) << 5 | t2),
      static_cast<std::uint8_t>(a.timing_advance & 0x3F), 0x00};  // mobile allocation: empty
  return padded(v);                                               // IA rest octets: all L
}

NetCell::Block NetCell::fill_frame() {
  // An L2 fill frame: pseudo length 0, then fill octets.
  Block b;
  b.fill(kPadding);
  b[0] = pseudo_length(0);
  return b;
}

bool NetCell::page(std::uint16_t arfcn, const Identity& who, unsigned group, std::uint32_t from_fn, unsigned repeats) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || group >= paging_groups(*c) || repeats == 0 || mobile_identity(who).empty()) return false;
  pages_.push_back(Page{arfcn, who, group, from_fn, repeats});
  return true;
}

bool NetCell::assign(std::uint16_t arfcn, const Assignment& a, std::uint32_t from_fn) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || c->bs_ag_blks_res == 0 || a.arfcn > 1023 || a.timeslot > 7 || a.subchannel > 7 || a.tsc > 7 ||
      a.timing_advance > 63 || (a.sdcch4 && a.subchannel > 3))
    return false;
  // The first access-grant block from from_fn on that no earlier assignment took.
  for (std::uint32_t fn = from_fn;; ++fn) {
    auto k = ccch_block(*c, fn);
    if (!k || *k >= c->bs_ag_blks_res) continue;
    const bool taken =
        std::any_of(grants_.begin(), grants_.end(), [&](const Grant& g) { return g.arfcn == arfcn && g.fn == fn; });
    if (taken) continue;
    grants_.push_back(Grant{arfcn, a, fn});
    return true;
  }
}

bool NetCell::broadcast(std::uint16_t arfcn, const std::vector<std::array<std::uint8_t, 88>>& messages) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || !c->cbch) return false;
  for (auto& e : cbs_)
    if (e.first == arfcn) {
      e.second = messages;
      return true;
    }
  cbs_.emplace_back(arfcn, messages);
  return true;
}

bool NetCell::lose(std::uint16_t arfcn, Loss what, std::uint32_t from_fn, std::uint32_t to_fn) {
  if (cell(arfcn) == nullptr || to_fn < from_fn) return false;
  lost_.push_back(Lost{arfcn, what, from_fn, to_fn});
  return true;
}

bool NetCell::level_step(std::uint16_t arfcn, std::uint64_t frame, std::int16_t level_dbm) {
  if (cell(arfcn) == nullptr || level_dbm < -120 || level_dbm > -10) return false;
  EventQueue& ev = the_board().events;
  const Cycles when = static_cast<Cycles>(frame) * kCyclesPerFrame;
  if (when <= ev.now()) return air_.set_level(arfcn, level_dbm);
  std::weak_ptr<bool> alive = alive_;
  Air* air = &air_;
  ev.at(when, [alive, air, arfcn, level_dbm] {
    if (auto a = alive.lock(); a && *a) air->set_level(arfcn, level_dbm);
  });
  return true;
}

std::optional<NetCell::Block> NetCell::block(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                             AirChannel& kind) const {
  const Cell* c = cell(arfcn);
  if (c == nullptr || ts != 0) return std::nullopt;
  const unsigned t3 = fn % 51;
  const unsigned mf = fn / 51;
  const auto k = ccch_block(*c, fn);
  const bool paging_block = k && *k >= c->bs_ag_blks_res;
  for (const Lost& l : lost_)
    if (l.arfcn == arfcn && fn >= l.from_fn && fn <= l.to_fn && (l.what == Loss::kAll || paging_block))
      return std::nullopt;

  if (t3 == 2) {  // BCCH norm, by TC
    kind = AirChannel::kBcch;
    switch (mf % 8) {
      case 0:
        return si1(*c);
      case 1:
        return si2(*c);
      case 2:
      case 4:
      case 6:
        return si3(*c);
      default:
        return si4(*c);
    }
  }
  if (c->cbch && t3 == kCbchT3) {
    kind = AirChannel::kCbch51;
    const unsigned tb = mf % 8;
    for (const auto& e : cbs_)
      if (e.first == arfcn && !e.second.empty() && tb < 4) {
        const auto& msg = e.second[(fn / 408) % e.second.size()];
        Block b;
        b[0] = static_cast<std::uint8_t>(0x20 | (tb == 3 ? 0x10 : 0x00) | tb);  // LPD 01, last block, sequence
        std::copy_n(msg.begin() + 22 * tb, 22, b.begin() + 1);
        return b;
      }
    Block b;
    b.fill(kPadding);
    b[0] = kCbchNull;
    return b;
  }
  if (!k) return std::nullopt;
  if (!paging_block) {
    kind = AirChannel::kAgch;
    for (const Grant& g : grants_)
      if (g.arfcn == arfcn && g.fn == fn) return immediate_assignment(*c, g.a);
    return fill_frame();
  }
  // Paging group of this block and the pages due in it.
  kind = AirChannel::kPch;
  const unsigned n = paging_blocks(*c);
  const unsigned bs = c->bs_pa_mfrms;
  const unsigned g = (mf % bs) * n + (*k - c->bs_ag_blks_res);
  std::vector<Identity> who;
  for (const Page& p : pages_) {
    if (p.arfcn != arfcn || p.group != g || fn < p.from_fn || who.size() == 2) continue;
    // This block's place among the group's blocks from from_fn on.
    const std::int64_t first_mf = p.from_fn / 51 + (p.from_fn % 51 > t3 ? 1 : 0);
    const std::int64_t r = static_cast<std::int64_t>(mf % bs);
    const std::int64_t count = floor_div(static_cast<std::int64_t>(mf) - r, bs) - floor_div(first_mf - 1 - r, bs);
    if (count >= 1 && count <= static_cast<std::int64_t>(p.repeats)) who.push_back(p.who);
  }
  return paging1(*c, who);
}

}  // namespace board
