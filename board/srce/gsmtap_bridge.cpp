#include "board/gsmtap_bridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "board/board.h"

namespace board {

namespace {

constexpr std::uint8_t kGsmtapVersion = 2, kGsmtapUm = 1;
constexpr std::uint16_t kUplinkFlag = 0x4000;

bool address_of(const std::string& text, in_addr& out) { return ::inet_pton(AF_INET, text.c_str(), &out) == 1; }

bool fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

GsmtapBridge::GsmtapBridge()
    : now_([] { return std::chrono::steady_clock::now(); }),
      wait_([](TimePoint t) { std::this_thread::sleep_until(t); }),
      handset_frame_([] { return static_cast<std::uint64_t>(the_board().events.now() / kCyclesPerFrame); }) {}

GsmtapBridge::~GsmtapBridge() { close(); }

void GsmtapBridge::close() {
  for (const Rx& r : rx_) ::close(r.fd);
  rx_.clear();
  if (tx_ >= 0) ::close(tx_);
  tx_ = -1;
  blocks_.clear();
  cells_.clear();
  air_ = nullptr;
  paced_ = false;
}

bool GsmtapBridge::open_downlink(const std::string& address, std::uint16_t port, std::string* error) {
  in_addr down{}, itf{};
  if (!address_of(address, down) || !address_of(config_.interface, itf)) {
    errno = EINVAL;
    return fail(error, "bad address");
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return fail(error, "downlink socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // Bound to the group (or the unicast address) itself: a wildcard socket would
  // also get the uplink group that a base station on this host joined.
  a.sin_addr = down;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    const bool r = fail(error, "downlink bind");
    ::close(fd);
    return r;
  }
  if (IN_MULTICAST(ntohl(down.s_addr))) {
    ip_mreq m{};
    m.imr_multiaddr = down;
    m.imr_interface = itf;
    int none = 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &none, sizeof none);
    if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) {
      const bool r = fail(error, "downlink group");
      ::close(fd);
      return r;
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  rx_.push_back(Rx{fd, address, ntohs(a.sin_port)});
  return true;
}

bool GsmtapBridge::open(const Config& config, std::string* error) {
  close();
  config_ = config;
  in_addr up{}, itf{};
  if (!address_of(config.uplink_address, up) || !address_of(config.interface, itf)) {
    errno = EINVAL;
    return fail(error, "bad address");
  }
  if (!open_downlink(config.downlink_address, config.downlink_port, error)) {
    close();
    return false;
  }
  tx_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (tx_ < 0) {
    bool r = fail(error, "uplink socket");
    close();
    return r;
  }
  // Multicast options are set whatever the first uplink is: a further cell's uplink may be a group.
  unsigned char ttl = 1, loop = 1;
  ::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  ::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  if (::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_IF, &itf, sizeof itf) != 0 && IN_MULTICAST(ntohl(up.s_addr))) {
    bool r = fail(error, "uplink interface");
    close();
    return r;
  }
  return true;
}

GsmtapBridge::Cell* GsmtapBridge::cell_of(std::uint16_t arfcn) {
  for (Cell& c : cells_)
    if (c.arfcn == arfcn) return &c;
  return nullptr;
}

bool GsmtapBridge::numbered(std::uint16_t arfcn) const {
  for (const Cell& c : cells_)
    if (c.arfcn == arfcn) return c.numbered;
  return false;
}

bool GsmtapBridge::numbered() const {
  if (cells_.empty()) return false;
  for (const Cell& c : cells_)
    if (!c.numbered) return false;
  return true;
}

std::uint16_t GsmtapBridge::downlink_port(std::uint16_t arfcn) const {
  for (const Cell& c : cells_)
    if (c.arfcn == arfcn && c.rx < rx_.size()) return rx_[c.rx].port;
  return 0;
}

std::size_t GsmtapBridge::waiting() const {
  std::size_t n = 0;
  for (const auto& [arfcn, blocks] : blocks_) n += blocks.size();
  return n;
}

bool GsmtapBridge::attach(Air& air, const AirCell& cell) {
  Link link;
  link.downlink_address = config_.downlink_address;
  link.downlink_port = rx_.empty() ? config_.downlink_port : rx_[0].port;
  link.uplink_address = config_.uplink_address;
  link.uplink_port = config_.uplink_port;
  return attach(air, cell, link, nullptr);
}

bool GsmtapBridge::attach(Air& air, const AirCell& cell, const Link& link, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (!is_open()) return refuse("the bridge is not open");
  if (air_ != nullptr && &air != air_) return refuse("a further cell must be on the same air");
  if (cell_of(cell.arfcn) != nullptr) return refuse("ARFCN " + std::to_string(cell.arfcn) + " attached twice");
  in_addr up{};
  if (!address_of(link.uplink_address, up)) return refuse("bad uplink address '" + link.uplink_address + "'");
  std::size_t rx = rx_.size();
  for (std::size_t k = 0; k < rx_.size(); ++k)
    if (rx_[k].address == link.downlink_address && rx_[k].port == link.downlink_port) rx = k;
  const bool opened = rx == rx_.size();
  if (opened && !open_downlink(link.downlink_address, link.downlink_port, error)) return false;
  if (!air.add_cell(cell)) {
    if (opened) {
      ::close(rx_.back().fd);
      rx_.pop_back();
    }
    return refuse("the cell's record is out of range (or the air holds its most cells)");
  }
  cells_.push_back(Cell{cell.arfcn, cell.combination, false, rx, link.uplink_address, link.uplink_port});
  if (air_ != nullptr) return true;
  air_ = &air;
  air.set_downlink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel& kind) {
    return block(arfcn, ts, fn, kind);
  });
  air.set_uplink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                        const std::vector<std::uint8_t>& data) { send(arfcn, ts, fn, kind, data); });
  // The capture names the blocks as the network does: the downlink by the base
  // station's own type and sub-slot, the uplink as it is sent.
  air.set_capture_tagger([this](bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                std::uint8_t& chan_type, std::uint8_t& sub_slot) {
    if (!uplink) {
      sub_slot = last_sub_slot_;
      return;
    }
    const Cell* c = cell_of(arfcn);
    const UplinkName n = uplink_name(static_cast<AirChannel>(chan_type), ts, fn, c != nullptr ? c->combination : 5);
    chan_type = n.chan_type;
    sub_slot = n.sub_slot;
  });
  return true;
}

std::optional<std::uint32_t> GsmtapBridge::paced_frame(std::uint16_t arfcn, std::uint32_t fn) const {
  if (cells_.empty() || arfcn == cells_[0].arfcn || air_ == nullptr) return fn;
  const AirCell* own = air_->cell(arfcn);
  const AirCell* first = air_->cell(cells_[0].arfcn);
  bool known = false;
  for (const Cell& c : cells_) known = known || (c.arfcn == arfcn && c.numbered);
  if (own == nullptr || first == nullptr || !known) return std::nullopt;
  // Through the handset's frame: the same moment in the first cell's numbering.
  const std::uint32_t hf = Air::kHyperframe;
  return static_cast<std::uint32_t>((fn % hf + 2 * hf - own->fn_base + first->fn_base) % hf);
}

void GsmtapBridge::pace(std::uint32_t fn) {
  if (!config_.pacing) return;
  const TimePoint now = now_();
  if (!paced_) {
    paced_ = true;
    wall0_ = now;
    fn0_ = fn;
    return;
  }
  const std::uint32_t ahead = (fn + Air::kHyperframe - fn0_) % Air::kHyperframe;
  const TimePoint due = wall0_ + ahead * kFrame;
  // Far behind (a pause of the simulation) or far ahead (a frame asked for
  // under the numbering before the network's first block): start pacing again
  // from here. No wait is longer than the longest paging cycle (2.1 s).
  if (now > due + std::chrono::seconds(1) || due > now + kMaxLead || ahead > Air::kHyperframe / 2) {
    wall0_ = now;
    fn0_ = fn;
    return;
  }
  if (now < due) wait_(due);
}

std::optional<GsmtapBridge::Downlink> GsmtapBridge::parse(const std::uint8_t* p, std::size_t n) {
  if (p == nullptr || n < 16) return std::nullopt;
  const std::size_t header = 4u * p[1];
  if (p[0] != kGsmtapVersion || header < 16 || header > n || p[2] != kGsmtapUm) return std::nullopt;
  const std::uint16_t arfcn = static_cast<std::uint16_t>(p[4] << 8 | p[5]);
  if ((arfcn & kUplinkFlag) != 0 || (arfcn & 0x3FFF) > 1023 || p[3] > 7) return std::nullopt;
  if (n - header != 23) return std::nullopt;  // only whole blocks
  Downlink d{};
  d.arfcn = static_cast<std::uint16_t>(arfcn & 0x3FF);
  d.ts = p[3];
  d.fn = (static_cast<std::uint32_t>(p[8]) << 24 | static_cast<std::uint32_t>(p[9]) << 16 |
          static_cast<std::uint32_t>(p[10]) << 8 | p[11]);
  if (d.fn >= Air::kHyperframe) return std::nullopt;
  d.kind = static_cast<AirChannel>(p[12]);
  d.sub_slot = p[14];
  std::memcpy(d.data.data(), p + header, 23);
  return d;
}

void GsmtapBridge::number(Cell& c, std::uint32_t fn) {
  // The handset's current frame becomes the network's frame of the newest block.
  const std::uint64_t now = handset_frame_() % Air::kHyperframe;
  air_->set_fn_base(c.arfcn, static_cast<std::uint32_t>((fn + Air::kHyperframe - now) % Air::kHyperframe));
  c.numbered = true;
  // The network is at this frame now: the pacing counts from here (the first cell's numbering).
  if (config_.pacing && &c == &cells_[0]) {
    paced_ = true;
    wall0_ = now_();
    fn0_ = fn;
  }
}

void GsmtapBridge::take(const Downlink& d) {
  blocks_[d.arfcn][{d.fn, d.ts}] = Waiting{d.kind, d.data, d.sub_slot};
  // Over the bound (all cells together): the lowest frame of the cell holding most goes.
  for (std::size_t n = waiting(); n > kMaxBlocks; --n) {
    auto most = blocks_.begin();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
      if (it->second.size() > most->second.size()) most = it;
    most->second.erase(most->second.begin());
  }
}

void GsmtapBridge::prune(std::uint16_t arfcn, std::uint32_t newest) {
  // Kept: the frames from kKeepFrames before the newest block to a few after
  // it (datagrams of one batch may come slightly out of order); the rest is
  // gone from the air, also across the hyperframe's end.
  constexpr std::uint32_t kAhead = 64;
  auto found = blocks_.find(arfcn);
  if (found == blocks_.end()) return;
  auto& blocks = found->second;
  const std::uint32_t oldest = (newest + Air::kHyperframe - kKeepFrames) % Air::kHyperframe;
  const std::uint32_t last = (newest + kAhead) % Air::kHyperframe;
  auto at = [&blocks](std::uint32_t fn) { return blocks.lower_bound({fn, 0}); };
  if (oldest < last) {
    blocks.erase(blocks.begin(), at(oldest));
    blocks.erase(at(last + 1), blocks.end());
  } else {
    blocks.erase(at(last + 1), at(oldest));
  }
}

std::size_t GsmtapBridge::poll() {
  std::size_t taken = 0;
  // The newest frame of each attached cell, in arrival order.
  std::map<std::uint16_t, std::uint32_t> newest;
  std::uint8_t buf[512];
  for (const Rx& r : rx_) {
    for (;;) {
      ssize_t n = ::recv(r.fd, buf, sizeof buf, 0);
      if (n < 0) break;  // nothing more waiting (or the socket failed: nothing to take)
      auto d = parse(buf, static_cast<std::size_t>(n));
      // Blocks of a cell not attached have no receiver here (and would only fill the memory).
      if (!d || (!cells_.empty() && cell_of(d->arfcn) == nullptr)) {
        ++refused_;
        continue;
      }
      take(*d);
      newest[d->arfcn] = d->fn;
      ++taken;
    }
  }
  for (const auto& [arfcn, fn] : newest) {
    prune(arfcn, fn);
    // Datagrams may have waited in the socket since it was opened: the newest
    // one, not the first, tells where the network is now.
    Cell* c = cell_of(arfcn);
    if (air_ != nullptr && c != nullptr && !c->numbered) number(*c, fn);
  }
  return taken;
}

std::optional<std::vector<std::uint8_t>> GsmtapBridge::block(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                             AirChannel& kind) {
  poll();
  // The end of the block's last frame (a cell not numbered yet has nothing to hear).
  if (auto at = paced_frame(arfcn, (fn + 4) % Air::kHyperframe)) pace(*at);
  poll();
  auto found = blocks_.find(arfcn);
  if (found == blocks_.end()) return std::nullopt;
  // A network may stamp a block with any of its four frames.
  for (std::uint32_t k = 0; k < 4; ++k) {
    auto it = found->second.find({(fn + k) % Air::kHyperframe, ts});
    if (it == found->second.end()) continue;
    kind = it->second.kind;
    last_sub_slot_ = it->second.sub_slot;
    // Kept: the same block may be asked for again (a compare with an earlier
    // block, then the decode); it leaves with its age.
    return std::vector<std::uint8_t>(it->second.data.begin(), it->second.data.end());
  }
  return std::nullopt;
}

GsmtapBridge::UplinkName GsmtapBridge::uplink_name(AirChannel kind, std::uint8_t ts, std::uint32_t fn,
                                                   std::uint8_t combination) {
  constexpr std::uint8_t kAcch = 0x80;
  const auto type = static_cast<std::uint8_t>(kind);
  if (kind == AirChannel::kTchF) {
    // SACCH/TF: frame 12 of the 26-multiframe on even timeslots, 25 on odd ones.
    const bool sacch = fn % 26 == ((ts & 1) != 0 ? 25u : 12u);
    return {static_cast<std::uint8_t>(sacch ? type | kAcch : type), 0};
  }
  if (kind != AirChannel::kSdcch) return {type, 0};
  // The uplink of a 51-multiframe dedicated channel lies 15 frames after its
  // downlink; the SACCH sub-channels alternate between even and odd multiframes.
  const std::uint32_t dl = (fn + Air::kHyperframe - 15) % Air::kHyperframe;
  const std::uint32_t t = dl % 51, odd = (dl / 51) % 2;
  if (ts == 0 && combination == 5) {
    static constexpr std::uint8_t kSdcch4[4] = {22, 26, 32, 36};
    for (std::uint8_t k = 0; k < 4; ++k)
      if (t == kSdcch4[k]) return {static_cast<std::uint8_t>(AirChannel::kSdcch4), k};
    if (t == 42 || t == 46)
      return {static_cast<std::uint8_t>(static_cast<std::uint8_t>(AirChannel::kSdcch4) | kAcch),
              static_cast<std::uint8_t>((t == 46 ? 1 : 0) + 2 * odd)};
    return {type, 0};
  }
  if (t < 32 && t % 4 == 0) return {static_cast<std::uint8_t>(AirChannel::kSdcch8), static_cast<std::uint8_t>(t / 4)};
  if (t >= 32 && t < 48 && t % 4 == 0)
    return {static_cast<std::uint8_t>(static_cast<std::uint8_t>(AirChannel::kSdcch8) | kAcch),
            static_cast<std::uint8_t>((t - 32) / 4 + 4 * odd)};
  return {type, 0};
}

std::vector<std::uint8_t> GsmtapBridge::uplink_datagram(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                        AirChannel kind, const std::vector<std::uint8_t>& data,
                                                        std::int8_t signal_dbm, std::int8_t snr,
                                                        std::uint8_t combination) {
  const std::uint16_t a = static_cast<std::uint16_t>((arfcn & 0x3FF) | kUplinkFlag);
  // version, header words, Um, timeslot, ARFCN, signal, SNR, FN, sub-type, antenna, sub-slot, spare.
  std::vector<std::uint8_t> g(16 + data.size(), 0);
  g[0] = kGsmtapVersion;
  g[1] = 4;
  g[2] = kGsmtapUm;
  g[3] = ts;
  g[4] = static_cast<std::uint8_t>(a >> 8);
  g[5] = static_cast<std::uint8_t>(a);
  g[6] = static_cast<std::uint8_t>(signal_dbm);
  g[7] = static_cast<std::uint8_t>(snr);
  for (int k = 0; k < 4; ++k) g[8 + k] = static_cast<std::uint8_t>(fn >> (24 - 8 * k));
  const UplinkName name = uplink_name(kind, ts, fn, combination);
  g[12] = name.chan_type;
  g[14] = name.sub_slot;
  for (std::size_t k = 0; k < data.size(); ++k) g[16 + k] = data[k];
  return g;
}

bool GsmtapBridge::send(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                        const std::vector<std::uint8_t>& data) {
  if (tx_ < 0 || arfcn > 1023 || ts > 7 || data.empty() || data.size() > 23) return false;
  // Only to the base station of the cell it is sent on (the first cell's before any is attached).
  const Cell* c = cell_of(arfcn);
  const std::string& address = c != nullptr ? c->uplink_address : config_.uplink_address;
  const std::uint16_t port = c != nullptr ? c->uplink_port : config_.uplink_port;
  // The end of the frame it is sent in: never ahead of the network.
  if (auto at = paced_frame(arfcn, (fn + 1) % Air::kHyperframe)) pace(*at);
  const auto g = uplink_datagram(arfcn, ts, fn % Air::kHyperframe, kind, data, config_.uplink_signal_dbm,
                                 config_.uplink_snr, c != nullptr ? c->combination : 5);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (!address_of(address, a.sin_addr)) return false;
  if (::sendto(tx_, g.data(), g.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) !=
      static_cast<ssize_t>(g.size()))
    return false;
  ++sent_;
  return true;
}

}  // namespace board
