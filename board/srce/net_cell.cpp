#include "board/net_cell.h"

#include <algorithm>

extern "C" {
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include "board/board.h"

namespace board {

namespace {

constexpr std::uint8_t kPadding = 0x2B;  // GSM 04.08 spare padding of rest octets
constexpr std::uint8_t kRrPd = 0x06;     // RR protocol discriminator, skip indicator 0
constexpr std::uint8_t kMtSi1 = 0x19, kMtSi2 = 0x1A, kMtSi3 = 0x1B, kMtSi4 = 0x1C, kMtSi2bis = 0x02, kMtSi2ter = 0x03;
constexpr std::uint8_t kExtInd = 0x20;  // neighbour cell description: the list is a part of the BA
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

// Location area identification (GSM 04.08 10.5.1.3): MNC digit 3 is the filler 0xF for a
// two-digit MNC.
void put_lai(std::vector<std::uint8_t>& v, const NetCell::Cell& c) {
  const unsigned m1 = c.mcc / 100, m2 = c.mcc / 10 % 10, m3 = c.mcc % 10;
  const unsigned n1 = c.mnc3 ? c.mnc / 100 % 10 : c.mnc / 10 % 10, n2 = c.mnc3 ? c.mnc / 10 % 10 : c.mnc % 10;
  const unsigned n3 = c.mnc3 ? c.mnc % 10 : 0x0F;
  v.push_back(static_cast<std::uint8_t>(m2 << 4 | m1));
  v.push_back(static_cast<std::uint8_t>(n3 << 4 | m3));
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

// A CSN.1 writer over a block filled with the spare padding 0x2B: values most
// significant bit first; L and H (GSM 04.18 10.5.2.13 ff.) are the padding's
// bit at that position or its inverse.
class Bits {
 public:
  explicit Bits(std::size_t octets) : b_(octets, kPadding) {}
  Bits& put(std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit(((v >> i) & 1) != 0);
    return *this;
  }
  Bits& lh(bool high) {
    const bool pad = ((kPadding >> (7 - pos_ % 8)) & 1) != 0;
    bit(high != pad);
    return *this;
  }
  std::size_t size() const { return pos_; }
  const std::vector<std::uint8_t>& octets() const { return b_; }

 private:
  void bit(bool v) {
    if (pos_ >= b_.size() * 8) return;  // beyond the block: dropped (the builders stay inside)
    const std::uint8_t m = static_cast<std::uint8_t>(0x80u >> (pos_ % 8));
    b_[pos_ / 8] = static_cast<std::uint8_t>(v ? (b_[pos_ / 8] | m) : (b_[pos_ / 8] & ~m));
    ++pos_;
  }
  std::vector<std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// RLC/MAC downlink message types (GSM 04.60 11.2.0.1).
constexpr std::uint8_t kMtPacketPaging = 0x22, kMtPacketDummy = 0x25, kMtPsi1 = 0x31, kMtPsi2 = 0x32, kMtPsi3 = 0x33,
                       kMtPsi3bis = 0x34, kMtPsi13 = 0x37;
constexpr std::uint8_t kMtSi13 = 0x00;
// Downlink MAC header of a control block (04.60 10.3.1): payload type 01, RRBP 0, S/P 0, USF 7.
constexpr std::uint8_t kControlHeader = 0x47;
// First frame (FN mod 52) of the 52-multiframe's blocks B0..B11 (GSM 05.02 clause 7, table 6).
constexpr std::uint8_t kPdchT[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
// Block order of PBCCH and PCCCH on a PDCH (GSM 05.02 6.3.2.4): B0, B6, B3, B9, B1, B7, B4, B10, B2, B8, B5, B11.
constexpr std::uint8_t kPdchOrder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};

unsigned order_of(unsigned block) {
  for (unsigned i = 0; i < 12; ++i)
    if (kPdchOrder[i] == block) return i;
  return 12;
}

NetCell::Block control_block(const Bits& m) {
  NetCell::Block b;
  b[0] = kControlHeader;
  std::copy_n(m.octets().begin(), 22, b.begin() + 1);
  return b;
}

using Gprs = NetCell::Cell::Gprs;

// GPRS Cell Options (04.60 12.24): NMO, T3168 4 s, T3192 500 ms, DRX_TIMER_MAX, access bursts of
// 8 bits, control acknowledgements as RLC/MAC blocks, BS_CV_MAX 15, no PAN, no extension.
void put_cell_options(Bits& b, const Gprs& g) {
  const unsigned drx_timer_max = g.drx_timer_max & 7u;
  b.put(g.nmo - 1u, 2).put(7, 3).put(0, 3).put(drx_timer_max, 3).put(0, 1).put(1, 1).put(15, 4).put(0, 1).put(0, 1);
}

// PBCCH Description (04.18 10.5.2.37b): Pb 0, the cell's BCC as TSC, the timeslot, on the BCCH carrier.
void put_pbcch_description(Bits& b, const NetCell::Cell& c) {
  b.put(0, 4).put(c.air.bsic & 7u, 3).put(c.gprs.pdch_tn, 3).put(0, 2);
}

// The SI13 / PSI13 body after the change field: no GPRS mobile allocation, then the PBCCH or the
// cell's packet parameters.
void put_si13_body(Bits& b, const NetCell::Cell& c) {
  const Gprs& g = c.gprs;
  b.put(0, 1);  // no SI13_CHANGE_MARK and GPRS mobile allocation
  if (g.kind == Gprs::Kind::kPbcch) {
    b.put(1, 1).put(g.psi1_repeat_period - 1u, 4);
    put_pbcch_description(b, c);
  } else {
    b.put(0, 1).put(g.rac, 8).put(g.spgc_ccch_sup ? 1 : 0, 1).put(g.priority_access_thr, 3);
    b.put(g.network_control_order, 2);
    put_cell_options(b, g);
    b.put(0, 4).put(0, 5).put(0, 5).put(0, 1).put(0, 4);  // GPRS power control: ALPHA, T_AVG_W/T, PC_MEAS_CHAN, N_AVG_I
  }
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

NetCell::NetCell(Air& air) : air_(air) { serve_downlink(); }

void NetCell::serve_downlink() {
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
  if (c.mcc > 999 || c.mnc > (c.mnc3 ? 999 : 99) || c.page_mode > 3) return false;
  // SI2bis and SI2ter: lists their format can carry, no serving carrier, MULTIBAND_REPORTING 0..3.
  if (c.ba_bis.size() > 32 || c.ba_ter.size() > 32 || c.multiband_reporting > 3) return false;
  for (const auto* list : {&c.ba_bis, &c.ba_ter})
    for (std::uint16_t n : *list)
      if (n > 1023 || n == c.air.arfcn) return false;
  if (!c.ba_bis.empty() && !frequency_list(c.ba_bis, c.list_format)) return false;
  const auto ter_format =
      c.list_format == Cell::FreqFormat::kBitMap0 ? Cell::FreqFormat::kVariableBitMap : c.list_format;
  if (!c.ba_ter.empty() && !frequency_list(c.ba_ter, ter_format)) return false;
  const Gprs& g = c.gprs;
  if (g.kind == Gprs::Kind::kNone) return true;
  if (g.pdch_tn < 1 || g.pdch_tn > 7 || (g.pdch_more & 1) != 0 || g.nmo < 1 || g.nmo > 3 || g.network_control_order > 2)
    return false;
  if (g.priority_access_thr == 1 || g.priority_access_thr == 2 || g.priority_access_thr > 6) return false;
  if (g.psi1_repeat_period < 1 || g.psi1_repeat_period > 16 || g.bs_pbcch_blks < 1 || g.bs_pbcch_blks > 4) return false;
  if (g.bs_pag_blks_res > 12 || g.bs_prach_blks > 12 || g.change_mark > 7) return false;
  // PSI1 in every B0 of a cell with one PBCCH block leaves no block for the other messages.
  if (g.kind == Gprs::Kind::kPbcch && g.bs_pbcch_blks == 1 && g.psi1_repeat_period == 1) return false;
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
  auto ba = bit_map0(c.ba);  // BA-IND 0; EXT-IND 1 when SI2bis carries the rest
  if (!c.ba_bis.empty()) ba[0] |= kExtInd;
  v.insert(v.end(), ba.begin(), ba.end());
  v.push_back(0xFF);  // NCC permitted: all
  put_rach_control(v);
  return padded(v);
}

std::optional<std::array<std::uint8_t, 16>> NetCell::frequency_list(const std::vector<std::uint16_t>& arfcns,
                                                                    Cell::FreqFormat format) {
  using F = Cell::FreqFormat;
  std::vector<int> set(arfcns.begin(), arfcns.end());
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  if (set.empty() || set.back() > 1023) return std::nullopt;
  std::array<std::uint8_t, 16> out{};
  if (format == F::kBitMap0) {
    if (set.front() < 1 || set.back() > 124) return std::nullopt;
    return bit_map0(arfcns);
  }
  if (format == F::kVariableBitMap) {
    // 10.5.2.13.7: format 1000111, ORIG-ARFCN (10 bits), then RRFCN 1..111: ORIG-ARFCN + n mod 1024.
    for (const int orig : set) {
      bool fits = true;
      for (const int a : set) fits = fits && ((a - orig + 1024) % 1024) <= 111;
      if (!fits) continue;
      out.fill(0);
      out[0] = static_cast<std::uint8_t>(0x8E | (orig >> 9));
      out[1] = static_cast<std::uint8_t>(orig >> 1);
      out[2] = static_cast<std::uint8_t>((orig & 1) << 7);
      for (const int a : set) {
        const int n = (a - orig + 1024) % 1024;
        if (n == 0) continue;
        const int bit = 16 + n;  // bit 17 of the value (counted from 0 at octet 1's bit 8) is RRFCN 1
        out[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
      }
      return out;
    }
    return std::nullopt;
  }
  // Annex J range formats (libosmogsm's encoder): the set must fit the range from its F0.
  if (set.size() > OSMO_GSM48_RANGE_ENC_MAX_ARFCNS) return std::nullopt;
  const osmo_gsm48_range want = format == F::kRange1024  ? OSMO_GSM48_ARFCN_RANGE_1024
                                : format == F::kRange512 ? OSMO_GSM48_ARFCN_RANGE_512
                                : format == F::kRange256 ? OSMO_GSM48_ARFCN_RANGE_256
                                                         : OSMO_GSM48_ARFCN_RANGE_128;
  int f0 = 0;
  const int least = osmo_gsm48_range_enc_determine_range(set.data(), static_cast<int>(set.size()), &f0);
  if (least == OSMO_GSM48_ARFCN_RANGE_INVALID || least > want) return std::nullopt;
  if (want == OSMO_GSM48_ARFCN_RANGE_1024) f0 = 0;
  int f0_included = 0;
  const int n = osmo_gsm48_range_enc_filter_arfcns(set.data(), static_cast<int>(set.size()), f0, &f0_included);
  std::vector<int> w(OSMO_GSM48_RANGE_ENC_MAX_ARFCNS + 1, 0);
  if (osmo_gsm48_range_enc_arfcns(want, set.data(), n, w.data(), 0) != 0) return std::nullopt;
  std::array<std::uint8_t, 64> scratch{};  // room beyond the IE: what spills over makes the set too big
  int rc = -1;
  switch (want) {
    case OSMO_GSM48_ARFCN_RANGE_1024:
      rc = osmo_gsm48_range_enc_1024(scratch.data(), f0, f0_included, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_512:
      rc = osmo_gsm48_range_enc_512(scratch.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_256:
      rc = osmo_gsm48_range_enc_256(scratch.data(), f0, w.data());
      break;
    default:
      rc = osmo_gsm48_range_enc_128(scratch.data(), f0, w.data());
      break;
  }
  if (rc != 0 || std::any_of(scratch.begin() + 16, scratch.end(), [](std::uint8_t b) { return b != 0; })) {
    return std::nullopt;
  }
  std::copy_n(scratch.begin(), 16, out.begin());
  return out;
}

NetCell::Block NetCell::si2bis(const Cell& c) {
  std::vector<std::uint8_t> v{pseudo_length(21), kRrPd, kMtSi2bis};
  auto ba = frequency_list(c.ba_bis, c.list_format).value_or(std::array<std::uint8_t, 16>{});
  ba[0] |= kExtInd;  // a part of the BA list, BA-IND 0 as in SI2
  v.insert(v.end(), ba.begin(), ba.end());
  put_rach_control(v);
  return padded(v);  // SI2bis rest octets: L
}

NetCell::Block NetCell::si2ter(const Cell& c) {
  std::vector<std::uint8_t> v{pseudo_length(18), kRrPd, kMtSi2ter};
  const auto format = c.list_format == Cell::FreqFormat::kBitMap0 ? Cell::FreqFormat::kVariableBitMap : c.list_format;
  auto ba = frequency_list(c.ba_ter, format).value_or(std::array<std::uint8_t, 16>{});
  // Neighbour cell description 2 (10.5.2.22a): MULTIBAND_REPORTING in bits 7-6 of the first
  // octet, BA-IND 0 in bit 5; the format keeps bit 8 and bits 4-2.
  ba[0] = static_cast<std::uint8_t>((ba[0] & 0x8F) | (c.multiband_reporting & 3) << 5);
  v.insert(v.end(), ba.begin(), ba.end());
  return padded(v);  // SI2ter rest octets: all L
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
  NetCell::Block b = padded(v);  // SI3 rest octets: all L but the 2ter and GPRS indicators
  const bool gprs = c.gprs.kind != Cell::Gprs::Kind::kNone;
  if (gprs || !c.ba_ter.empty()) {
    // Selection parameters, power offset: L; 2ter indicator: H when SI2ter is sent; early
    // classmark sending, scheduling: L; GPRS indicator: H, RA COLOUR 0, SI13 POSITION 0 (BCCH norm).
    Bits r(4);
    r.lh(false).lh(false).lh(!c.ba_ter.empty()).lh(false).lh(false).lh(gprs);
    if (gprs) r.put(0, 3).put(0, 1);
    std::copy_n(r.octets().begin(), 4, b.begin() + 19);
  }
  return b;
}

NetCell::Block NetCell::si13(const Cell& c, unsigned bumps) {
  // L2 pseudo length 0 (the message is all rest octets), RR PD, message type, SI13 rest octets.
  Bits b(20);
  b.lh(true).put((c.gprs.change_mark + bumps) % 8, 3).put(0, 4);  // BCCH_CHANGE_MARK, SI_CHANGE_FIELD unspecified
  put_si13_body(b, c);
  b.lh(false);  // no Release 99 additions
  std::vector<std::uint8_t> v{pseudo_length(0), kRrPd, kMtSi13};
  v.insert(v.end(), b.octets().begin(), b.octets().end());
  return padded(v);
}

NetCell::Block NetCell::psi1(const Cell& c, unsigned bumps) {
  const Gprs& g = c.gprs;
  Bits b(22);
  b.put(kMtPsi1, 6).put(c.page_mode & 3u, 2).put((g.change_mark + bumps) % 8, 3).put(0, 4);
  // PSI_COUNT_LR 4 (PSI2, PSI3, PSI3 bis, PSI13), no high rate.
  b.put(g.psi1_repeat_period - 1u, 4).put(4, 6).put(0, 1);
  b.put(0, 1);  // MEASUREMENT_ORDER: NC0
  put_cell_options(b, g);
  // PRACH control (12.14): every access class allowed, MAX_RETRANS 7 on every priority, S 0, TX_INT 12.
  b.put(0, 16).put(0xFF, 8).put(0, 4).put(9, 4).put(0, 1);
  // PCCCH organisation (12.15): BS_PCC_REL 0, BS_PBCCH_BLKS, BS_PAG_BLKS_RES, BS_PRACH_BLKS, no extension.
  b.put(0, 1).put(g.bs_pbcch_blks - 1u, 2).put(g.bs_pag_blks_res, 4).put(g.bs_prach_blks, 4).put(0, 1);
  // Global power control (12.9): ALPHA, T_AVG_W, T_AVG_T, Pb, PC_MEAS_CHAN, INT_MEAS_CHANNEL_LIST_AVAIL, N_AVG_I.
  b.put(0, 4).put(0, 5).put(0, 5).put(0, 4).put(0, 1).put(0, 1).put(0, 4);
  b.put(0, 1).put(0, 1);  // PSI_STATUS_IND 0; no Release 99 additions
  return control_block(b);
}

NetCell::Block NetCell::psi2(const Cell& c, unsigned bumps) {
  const Gprs& g = c.gprs;
  Bits b(22);
  b.put(kMtPsi2, 6).put(c.page_mode & 3u, 2).put((g.change_mark + bumps) % 4, 2).put(0, 3).put(0, 3);
  // Cell identification (12.23): LAI, RAC, cell identity.
  b.put(1, 1);
  for (std::uint8_t o : lai(c)) b.put(o, 8);
  b.put(g.rac, 8).put(c.cell_id, 16);
  // Non-GPRS cell options (12.26), as SI3 gives them.
  b.put(1, 1).put(c.att ? 1 : 0, 1).put(1, 1).put(c.t3212, 8).put(0, 1).put(0, 1).put(2, 2).put(15, 4);
  b.put(c.bs_ag_blks_res, 3).put(c.air.combination == 5 ? 1 : 0, 3).put(c.bs_pa_mfrms - 2u, 3);
  b.put(3, 2).put(9, 4).put(0, 1).put(5, 5).put(0, 1);  // MAX-RETRANS, TX-INTEGER, EC, MS-TXPWR-MAX-CCCH
  b.put(0, 1).put(0, 1).put(0, 1);                      // no reference frequency list, cell allocation, GPRS MA
  // PCCCH description: the cell's BCC as TSC, non-hopping, the PDCH's timeslot on the BCCH carrier.
  b.put(1, 1).put(c.air.bsic & 7u, 3).put(0, 1);
  b.put(1, 1).put(c.air.arfcn, 10).put(0x80u >> g.pdch_tn, 8).put(0, 1);
  b.put(0, 1);  // no more PCCCH descriptions
  b.put(0, 1);  // no Release 99 additions
  return control_block(b);
}

NetCell::Block NetCell::psi3(const Cell& c, unsigned bumps) {
  Bits b(22);
  b.put(kMtPsi3, 6).put(c.page_mode & 3u, 2).put((c.gprs.change_mark + bumps) % 4, 2).put(0, 4);
  // Serving cell parameters: not barred, no exclusive access, GPRS_RXLEV_ACCESS_MIN 0,
  // GPRS_MS_TXPWR_MAX_CCH 5, no HCS, MULTIBAND_REPORTING 0.
  b.put(0, 1).put(0, 1).put(0, 6).put(5, 5).put(0, 1).put(0, 2);
  // General cell selection: hysteresis 4 dB, C31_HYST 0, C32_QUAL 0, the spare bit 1 (once
  // RANDOM_ACCESS_RETRY), no T_RESEL, no RA_RESELECT_HYSTERESIS.
  b.put(2, 3).put(0, 1).put(0, 1).put(1, 1).put(0, 1).put(0, 1);
  b.put(0, 1);  // no neighbour cell parameters (the BA list of SI2 stands)
  b.put(0, 1);  // no Release 98 additions
  return control_block(b);
}

NetCell::Block NetCell::psi3bis(const Cell& c, unsigned bumps) {
  // 04.60 11.2.20: PSI3_BIS_COUNT is the highest PSI3_BIS_INDEX sent, so the count 0 of PSI3
  // announces exactly this instance. It adds no neighbour cells (the BA list of SI2 stands).
  Bits b(22);
  b.put(kMtPsi3bis, 6).put(c.page_mode & 3u, 2).put((c.gprs.change_mark + bumps) % 4, 2);
  b.put(0, 4).put(0, 4);  // PSI3_BIS_INDEX 0, PSI3_BIS_COUNT 0
  b.put(0, 1);            // no neighbour cell parameters
  b.put(0, 1);            // no neighbour cell parameters 2
  b.put(0, 1);            // no Release 99 additions
  return control_block(b);
}

NetCell::Block NetCell::psi13(const Cell& c, unsigned bumps) {
  Bits b(22);
  b.put(kMtPsi13, 6).put(c.page_mode & 3u, 2).put((c.gprs.change_mark + bumps) % 8, 3).put(0, 4);
  put_si13_body(b, c);
  b.put(0, 1);  // no Release 99 additions
  return control_block(b);
}

NetCell::Block NetCell::packet_paging(const Cell& c, const std::vector<Identity>& who) {
  Bits b(22);
  b.put(kMtPacketPaging, 6).put(c.page_mode & 3u, 2).put(0, 1).put(0, 1);  // no persistence levels, no NLN
  for (const Identity& w : who) {
    b.put(1, 1).put(0, 1);  // a page for a TBF establishment
    if (w.imsi.empty()) {
      b.put(0, 1).put(w.tmsi, 32);  // P-TMSI
    } else {
      const auto mi = mobile_identity(w);
      b.put(1, 1).put(static_cast<std::uint32_t>(mi.size()), 4);
      for (std::uint8_t o : mi) b.put(o, 8);
    }
  }
  b.put(0, 1);
  return control_block(b);
}

NetCell::Block NetCell::packet_dummy(const Cell& c) {
  Bits b(22);
  b.put(kMtPacketDummy, 6).put(c.page_mode & 3u, 2).put(0, 1);  // no persistence levels
  return control_block(b);
}

std::optional<unsigned> NetCell::pdch_block(std::uint32_t fn) {
  const unsigned t = fn % 52;
  for (unsigned k = 0; k < 12; ++k)
    if (kPdchT[k] == t) return k;
  return std::nullopt;
}

bool NetCell::pbcch_block(const Cell& c, unsigned block) {
  return c.gprs.kind == Cell::Gprs::Kind::kPbcch && order_of(block) < c.gprs.bs_pbcch_blks;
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

std::array<std::uint8_t, 88> NetCell::cb_page(const std::string& text, std::uint16_t message_id, std::uint16_t code) {
  std::array<std::uint8_t, 88> page{};
  const std::uint16_t serial = static_cast<std::uint16_t>((code & 0x3FF) << 4);  // GS 0, update 0
  page[0] = static_cast<std::uint8_t>(serial >> 8);
  page[1] = static_cast<std::uint8_t>(serial);
  page[2] = static_cast<std::uint8_t>(message_id >> 8);
  page[3] = static_cast<std::uint8_t>(message_id);
  page[4] = 0x0F;
  page[5] = 0x11;
  // 82 octets hold 93 septets; the rest of the page is carriage returns (GSM 03.38 6.1.2.2).
  std::string septets = text.substr(0, 93);
  septets.resize(93, '\r');
  std::uint8_t packed[96] = {};
  int written = 0;
  gsm_7bit_encode_n(packed, sizeof packed, septets.c_str(), &written);
  std::copy(packed, packed + 82, page.begin() + 6);
  return page;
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
  if (c == nullptr) return std::nullopt;
  if (ts != 0) {
    const auto pb = pdch_block(fn);
    if (c->gprs.kind == Cell::Gprs::Kind::kNone || ts != c->gprs.pdch_tn || !pb) return std::nullopt;
    return pdch(*c, *pb, fn, kind);
  }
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
      case 4:
        if (c->gprs.kind != Cell::Gprs::Kind::kNone) return si13(*c, bumps(arfcn, fn));
        if (!c->ba_bis.empty() && !c->ba_ter.empty()) return si2ter(*c);
        return si3(*c);
      case 5: {
        const bool bis = !c->ba_bis.empty(), ter = !c->ba_ter.empty();
        const bool ter_on_4 = bis && ter && c->gprs.kind == Cell::Gprs::Kind::kNone;
        if (bis && ter && !ter_on_4) return (mf / 8) % 2 == 0 ? si2bis(*c) : si2ter(*c);
        if (bis) return si2bis(*c);
        if (ter) return si2ter(*c);
        return si4(*c);
      }
      case 2:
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

unsigned NetCell::bumps(std::uint16_t arfcn, std::uint32_t fn) const {
  unsigned n = 0;
  for (const auto& b : bumps_)
    if (b.first == arfcn && fn >= b.second) ++n;
  return n;
}

std::optional<NetCell::Block> NetCell::pdch(const Cell& c, unsigned block, std::uint32_t fn, AirChannel& kind) const {
  const std::uint16_t arfcn = c.air.arfcn;
  const unsigned order = order_of(block);
  const bool pbcch = pbcch_block(c, block);
  const bool paging = c.gprs.kind == Cell::Gprs::Kind::kPbcch && !pbcch &&
                      order >= static_cast<unsigned>(c.gprs.bs_pbcch_blks + c.gprs.bs_pag_blks_res);
  for (const Lost& l : lost_)
    if (l.arfcn == arfcn && fn >= l.from_fn && fn <= l.to_fn && (l.what == Loss::kAll || paging)) return std::nullopt;
  kind = AirChannel::kPdch;
  const unsigned n = bumps(arfcn, fn);
  if (pbcch) {
    const std::uint32_t mf = fn / 52;
    const unsigned r = c.gprs.psi1_repeat_period;
    if (block == 0 && mf % r == 0) return psi1(c, n);
    // The other PBCCH blocks carry PSI2, PSI3, PSI3 bis and PSI13 in turn: count those before this one.
    const std::uint64_t before = static_cast<std::uint64_t>(mf) * c.gprs.bs_pbcch_blks - (mf + r - 1) / r;
    const unsigned within = order - (mf % r == 0 ? 1u : 0u);
    switch ((before + within) % 4) {
      case 0:
        return psi2(c, n);
      case 1:
        return psi3(c, n);
      case 2:
        return psi3bis(c, n);
      default:
        return psi13(c, n);
    }
  }
  for (const Control& k : controls_)
    if (k.arfcn == arfcn && k.fn == fn) {
      Bits b(22);
      for (std::uint8_t o : k.message) b.put(o, 8);
      return control_block(b);
    }
  if (paging) {
    std::vector<Identity> who;
    for (const PacketPage& p : packet_pages_)
      if (p.arfcn == arfcn && fn >= p.from_fn && fn <= p.to_fn && who.size() < 4) who.push_back(p.who);
    if (!who.empty()) return packet_paging(c, who);
  }
  return packet_dummy(c);
}

bool NetCell::control(std::uint16_t arfcn, const std::vector<std::uint8_t>& message, std::uint32_t from_fn) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || c->gprs.kind == Cell::Gprs::Kind::kNone || message.empty() || message.size() > 22) return false;
  for (std::uint32_t fn = from_fn;; ++fn) {
    const auto k = pdch_block(fn);
    if (!k || pbcch_block(*c, *k)) continue;
    if (std::any_of(controls_.begin(), controls_.end(),
                    [&](const Control& x) { return x.arfcn == arfcn && x.fn == fn; }))
      continue;
    controls_.push_back(Control{arfcn, message, fn});
    return true;
  }
}

bool NetCell::packet_page(std::uint16_t arfcn, const Identity& who, std::uint32_t from_fn, std::uint32_t to_fn) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || c->gprs.kind != Cell::Gprs::Kind::kPbcch || to_fn < from_fn) return false;
  const auto mi = mobile_identity(who);
  if (mi.empty() || mi.size() > 8) return false;
  packet_pages_.push_back(PacketPage{arfcn, who, from_fn, to_fn});
  return true;
}

bool NetCell::bump_change_marks(std::uint16_t arfcn, std::uint32_t from_fn) {
  const Cell* c = cell(arfcn);
  if (c == nullptr || c->gprs.kind == Cell::Gprs::Kind::kNone) return false;
  bumps_.emplace_back(arfcn, from_fn);
  return true;
}

}  // namespace board
