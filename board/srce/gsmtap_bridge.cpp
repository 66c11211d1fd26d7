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
  if (rx_ >= 0) ::close(rx_);
  if (tx_ >= 0) ::close(tx_);
  rx_ = tx_ = -1;
  bound_port_ = 0;
  blocks_.clear();
  paced_ = false;
  numbered_ = false;
}

bool GsmtapBridge::open(const Config& config, std::string* error) {
  close();
  config_ = config;
  in_addr down{}, up{}, itf{};
  if (!address_of(config.downlink_address, down) || !address_of(config.uplink_address, up) ||
      !address_of(config.interface, itf)) {
    errno = EINVAL;
    return fail(error, "bad address");
  }
  const bool down_multicast = IN_MULTICAST(ntohl(down.s_addr));
  const bool up_multicast = IN_MULTICAST(ntohl(up.s_addr));

  rx_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (rx_ < 0) return fail(error, "downlink socket");
  int one = 1;
  ::setsockopt(rx_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(config.downlink_port);
  // Bound to the group (or the unicast address) itself: a wildcard socket would
  // also get the uplink group that a base station on this host joined.
  a.sin_addr = down;
  if (::bind(rx_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    bool r = fail(error, "downlink bind");
    close();
    return r;
  }
  if (down_multicast) {
    ip_mreq m{};
    m.imr_multiaddr = down;
    m.imr_interface = itf;
    int none = 0;
    ::setsockopt(rx_, IPPROTO_IP, IP_MULTICAST_ALL, &none, sizeof none);
    if (::setsockopt(rx_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) {
      bool r = fail(error, "downlink group");
      close();
      return r;
    }
  }
  ::fcntl(rx_, F_SETFL, ::fcntl(rx_, F_GETFL) | O_NONBLOCK);
  socklen_t len = sizeof a;
  ::getsockname(rx_, reinterpret_cast<sockaddr*>(&a), &len);
  bound_port_ = ntohs(a.sin_port);

  tx_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (tx_ < 0) {
    bool r = fail(error, "uplink socket");
    close();
    return r;
  }
  if (up_multicast) {
    unsigned char ttl = 1, loop = 1;
    ::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    if (::setsockopt(tx_, IPPROTO_IP, IP_MULTICAST_IF, &itf, sizeof itf) != 0) {
      bool r = fail(error, "uplink interface");
      close();
      return r;
    }
  }
  return true;
}

bool GsmtapBridge::attach(Air& air, const AirCell& cell) {
  if (!air.add_cell(cell)) return false;
  air_ = &air;
  cell_arfcn_ = cell.arfcn;
  combination_ = cell.combination;
  numbered_ = false;
  air.set_downlink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel& kind) {
    return block(arfcn, ts, fn, kind);
  });
  air.set_uplink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                        const std::vector<std::uint8_t>& data) { send(arfcn, ts, fn, kind, data); });
  // The capture names the blocks as the network does: the downlink by the base
  // station's own type and sub-slot, the uplink as it is sent.
  air.set_capture_tagger([this](bool uplink, std::uint16_t, std::uint8_t ts, std::uint32_t fn, std::uint8_t& chan_type,
                                std::uint8_t& sub_slot) {
    if (!uplink) {
      sub_slot = last_sub_slot_;
      return;
    }
    const UplinkName n = uplink_name(static_cast<AirChannel>(chan_type), ts, fn, combination_);
    chan_type = n.chan_type;
    sub_slot = n.sub_slot;
  });
  return true;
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

void GsmtapBridge::number(std::uint32_t fn) {
  // The handset's current frame becomes the network's frame of the newest block.
  const std::uint64_t now = handset_frame_() % Air::kHyperframe;
  air_->set_fn_base(cell_arfcn_, static_cast<std::uint32_t>((fn + Air::kHyperframe - now) % Air::kHyperframe));
  numbered_ = true;
  // The network is at this frame now: the pacing counts from here.
  if (config_.pacing) {
    paced_ = true;
    wall0_ = now_();
    fn0_ = fn;
  }
}

void GsmtapBridge::take(const Downlink& d) {
  blocks_[{d.fn, d.arfcn, d.ts}] = Waiting{d.kind, d.data, d.sub_slot};
  while (blocks_.size() > kMaxBlocks) blocks_.erase(blocks_.begin());
}

void GsmtapBridge::prune(std::uint32_t newest) {
  // Kept: the frames from kKeepFrames before the newest block to a few after
  // it (datagrams of one batch may come slightly out of order); the rest is
  // gone from the air, also across the hyperframe's end.
  constexpr std::uint32_t kAhead = 64;
  const std::uint32_t oldest = (newest + Air::kHyperframe - kKeepFrames) % Air::kHyperframe;
  const std::uint32_t last = (newest + kAhead) % Air::kHyperframe;
  auto at = [this](std::uint32_t fn) { return blocks_.lower_bound({fn, 0, 0}); };
  if (oldest < last) {
    blocks_.erase(blocks_.begin(), at(oldest));
    blocks_.erase(at(last + 1), blocks_.end());
  } else {
    blocks_.erase(at(last + 1), at(oldest));
  }
}

std::size_t GsmtapBridge::poll() {
  if (rx_ < 0) return 0;
  std::size_t taken = 0;
  std::optional<std::uint32_t> newest;  // of the attached cell, in arrival order
  std::uint8_t buf[512];
  for (;;) {
    ssize_t n = ::recv(rx_, buf, sizeof buf, 0);
    if (n < 0) break;  // nothing more waiting (or the socket failed: nothing to take)
    auto d = parse(buf, static_cast<std::size_t>(n));
    if (!d) {
      ++refused_;
      continue;
    }
    take(*d);
    if (d->arfcn == cell_arfcn_) newest = d->fn;
    ++taken;
  }
  if (newest) prune(*newest);
  // Datagrams may have waited in the socket since it was opened: the newest
  // one, not the first, tells where the network is now.
  if (air_ != nullptr && !numbered_ && newest) number(*newest);
  return taken;
}

std::optional<std::vector<std::uint8_t>> GsmtapBridge::block(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                             AirChannel& kind) {
  poll();
  pace((fn + 4) % Air::kHyperframe);  // the end of the block's last frame
  poll();
  // A network may stamp a block with any of its four frames.
  for (std::uint32_t k = 0; k < 4; ++k) {
    auto it = blocks_.find({(fn + k) % Air::kHyperframe, arfcn, ts});
    if (it == blocks_.end()) continue;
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
  pace((fn + 1) % Air::kHyperframe);  // the end of the frame it is sent in: never ahead of the network
  const auto g = uplink_datagram(arfcn, ts, fn % Air::kHyperframe, kind, data, config_.uplink_signal_dbm,
                                 config_.uplink_snr, combination_);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(config_.uplink_port);
  if (!address_of(config_.uplink_address, a.sin_addr)) return false;
  if (::sendto(tx_, g.data(), g.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) !=
      static_cast<ssize_t>(g.size()))
    return false;
  ++sent_;
  return true;
}

}  // namespace board
