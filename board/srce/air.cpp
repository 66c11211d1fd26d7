#include "board/air.h"

extern "C" {
#include <osmocom/core/gsmtap_util.h>
}
#include <sys/socket.h>
#include <cerrno>
#include <unistd.h>

#include "board/board.h"

namespace board {

bool Air::add_cell(const AirCell& c) {
  if (c.arfcn > 1023 || c.bsic > 63 || c.offset_qb < -5000 || c.offset_qb > 5000 || c.level_dbm < -120 ||
      c.level_dbm > -10 || c.freq_offset_hz < -50000 || c.freq_offset_hz > 50000 ||
      (c.combination != 4 && c.combination != 5) || c.fn_base >= kHyperframe || c.timing_drift_mqb_per_s < -10000 ||
      c.timing_drift_mqb_per_s > 10000 || c.freq_drift_mhz_per_s < -1000000 || c.freq_drift_mhz_per_s > 1000000)
    return false;
  const std::uint64_t now = the_board().events.now();
  for (std::size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].arfcn == c.arfcn) {
      cells_[i] = c;
      since_[i] = now;
      return true;
    }
  if (cells_.size() >= kMaxCells) return false;
  cells_.push_back(c);
  since_.push_back(now);
  return true;
}

bool Air::set_level(std::uint16_t arfcn, std::int16_t level_dbm) {
  if (level_dbm < -120 || level_dbm > -10) return false;
  for (AirCell& k : cells_)
    if (k.arfcn == arfcn) {
      k.level_dbm = level_dbm;
      return true;
    }
  return false;
}

std::int64_t Air::elapsed_us(const AirCell& c) const {
  for (std::size_t i = 0; i < cells_.size(); ++i)
    if (&cells_[i] == &c) {
      const std::uint64_t now = the_board().events.now();
      return now > since_[i] ? static_cast<std::int64_t>(to_us(now - since_[i])) : 0;
    }
  return 0;  // a record that is not one of this environment's: no drift
}

namespace {
// rate (1/1000 unit a second) x elapsed microseconds, in whole units rounded down.
std::int32_t drifted(std::int32_t base, std::int32_t rate, std::int64_t us) {
  const std::int64_t num = static_cast<std::int64_t>(rate) * us;
  constexpr std::int64_t kDen = 1'000'000'000;
  std::int64_t q = num / kDen;
  if (num % kDen != 0 && num < 0) --q;
  return static_cast<std::int32_t>(base + q);
}
}  // namespace

std::int32_t Air::offset_qb_now(const AirCell& c) const {
  return drifted(c.offset_qb, c.timing_drift_mqb_per_s, elapsed_us(c));
}

std::int32_t Air::freq_offset_hz_now(const AirCell& c) const {
  return drifted(c.freq_offset_hz, c.freq_drift_mhz_per_s, elapsed_us(c));
}

const AirCell* Air::cell(std::uint16_t arfcn) const {
  for (const AirCell& k : cells_)
    if (k.arfcn == arfcn) return &k;
  return nullptr;
}

bool Air::set_fn_base(std::uint16_t arfcn, std::uint32_t fn_base) {
  for (AirCell& k : cells_)
    if (k.arfcn == arfcn) {
      k.fn_base = fn_base % kHyperframe;
      return true;
    }
  return false;
}

void Air::clear() {
  cells_.clear();
  since_.clear();
  source_ = nullptr;
  sink_ = nullptr;
}

std::optional<AirSch> Air::sch(std::uint16_t arfcn, std::uint32_t fn) const {
  const AirCell* c = cell(arfcn);
  if (c == nullptr) return std::nullopt;
  fn %= kHyperframe;
  std::uint32_t t3 = fn % 51;
  return AirSch{c->bsic, static_cast<std::uint16_t>(fn / 1326), static_cast<std::uint8_t>(fn % 26),
                static_cast<std::uint8_t>(t3 >= 1 ? (t3 - 1) / 10 : 0)};
}

std::optional<AirBlock> Air::receive(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn) {
  const AirCell* c = cell(arfcn);
  if (c == nullptr || ts > 7 || !source_) return std::nullopt;
  AirChannel kind = AirChannel::kBcch;
  auto data = source_(arfcn, ts, fn % kHyperframe, kind);
  if (!data) return std::nullopt;
  // Only whole blocks enter: 23 octets, on a PDCH also a block of CS-2, CS-3 or CS-4.
  const std::size_t n = data->size();
  const bool longer = kind == AirChannel::kPdch && (n == 34 || n == 40 || n == 54);
  if (n != 23 && !longer) return std::nullopt;
  AirBlock b;
  b.kind = kind;
  std::copy_n(data->begin(), 23, b.data.begin());
  if (longer) b.pdch = *data;
  capture(false, arfcn, ts, fn % kHyperframe, kind, static_cast<std::int8_t>(c->level_dbm), data->data(), n);
  return b;
}

void Air::transmit(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                   const std::vector<std::uint8_t>& data) {
  // A PDCH block is as long as its coding scheme makes it (CS-4: 54 octets), any other at most 23.
  const std::size_t most = kind == AirChannel::kPdch ? 54 : 23;
  if (arfcn > 1023 || ts > 7 || data.empty() || data.size() > most) return;
  capture(true, arfcn, ts, fn % kHyperframe, kind, 0, data.data(), data.size());
  if (sink_) sink_(arfcn, ts, fn % kHyperframe, kind, data);
}

namespace {
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, static_cast<std::uint16_t>(x >> 16));
  put16(v, static_cast<std::uint16_t>(x));
}
}  // namespace

bool Air::open_capture(const std::filesystem::path& file) { return pcap_.open(file); }

bool Air::open_live(const std::string& host, std::uint16_t port) {
  if (live_fd_ >= 0) ::close(live_fd_);
  // libosmocore resolves the host and connects a UDP socket to it.
  live_fd_ = gsmtap_source_init_fd(host.c_str(), port);
  return live_fd_ >= 0;
}

void Air::close_capture() {
  pcap_.close();
  if (live_fd_ >= 0) ::close(live_fd_);
  live_fd_ = -1;
}

void Air::emit(const GsmtapPcap::Ip& ip, const std::vector<std::uint8_t>& gsmtap) {
  pcap_.write(ip, gsmtap, to_us(the_board().events.now()));
  // A full socket loses the datagram, as live GSMTAP does; the run goes on. A connected UDP
  // socket reports an earlier datagram's ICMP port unreachable (no reader listening then) on
  // the next send, which then sends nothing: that send goes again.
  if (live_fd_ < 0) return;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::send(live_fd_, gsmtap.data(), gsmtap.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno != ECONNREFUSED)
      break;
  }
}

void Air::capture(bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                  std::int8_t level, const std::uint8_t* data, std::size_t n) {
  if (!pcap_.is_open() && live_fd_ < 0) return;
  // GSMTAP v2 header: version, length in words, type 1 (Um), timeslot, ARFCN
  // (bit 14: uplink), signal, SNR, frame number, sub-type, antenna, sub-slot, spare.
  std::vector<std::uint8_t> g{2, 4, 1, ts};
  put16(g, static_cast<std::uint16_t>(arfcn | (uplink ? 0x4000 : 0)));
  g.push_back(static_cast<std::uint8_t>(level));
  g.push_back(0);
  put32(g, fn);
  std::uint8_t chan_type = static_cast<std::uint8_t>(kind), sub_slot = 0;
  if (tagger_) tagger_(uplink, arfcn, ts, fn, chan_type, sub_slot);
  g.push_back(chan_type);
  g.push_back(0);
  g.push_back(sub_slot);
  g.push_back(0);
  g.insert(g.end(), data, data + n);
  // Between the multicast groups of a virtual base station: 239.193.23.1
  // downlink, .2 uplink; don't fragment, TTL 1.
  const std::uint32_t src = uplink ? 0xEFC11702 : 0xEFC11701;
  const std::uint32_t dst = uplink ? 0xEFC11701 : 0xEFC11702;
  emit({0, 0x4000, 1, src, dst}, g);
}

void Air::capture_llc(bool uplink, const std::vector<std::uint8_t>& frame) {
  if (!pcap_.is_open() && live_fd_ < 0) return;
  // GSMTAP v2 header of type 8 (an LLC frame of the Gb interface): no timeslot, ARFCN (bit 14:
  // uplink), signal, SNR, frame number, sub-type or sub-slot apply.
  std::vector<std::uint8_t> g{2, 4, 8, 0};
  put16(g, uplink ? 0x4000 : 0);
  g.insert(g.end(), 10, 0);
  g.insert(g.end(), frame.begin(), frame.end());
  const std::uint32_t src = uplink ? 0xEFC11702 : 0xEFC11701;
  const std::uint32_t dst = uplink ? 0xEFC11701 : 0xEFC11702;
  emit({0, 0x4000, 1, src, dst}, g);
}

Air& air_board() {
  static Air a;
  return a;
}

}  // namespace board
