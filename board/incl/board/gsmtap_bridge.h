// Bridge between the radio environment (board::Air) and a network that speaks
// GSMTAP over UDP as a virtual base station does: downlink blocks arrive as
// GSMTAP v2 Um datagrams on 239.193.23.1:4729, the handset's uplink leaves as
// datagrams to 239.193.23.2:4729. Addresses are configurable; a unicast
// downlink address is bound as it is (a loopback fixture), a multicast one is
// joined on the configured interface.
//
// Every datagram is outside input: only GSMTAP version 2, type Um, downlink,
// timeslot 0..7, a header inside the datagram and a 23-byte block enter; the
// rest is counted as refused. At most kMaxBlocks blocks wait; older frames are
// dropped first.
//
// Frame numbers: the first downlink block of the attached cell sets its
// numbering (AirCell::fn_base) so that the handset's current frame is the
// network's, and the network's frame then is where the pacing starts.
// Real-time pacing: a block is looked up at the end of its last frame, an
// uplink burst or block sent at the end of its frame (never ahead of the
// network), 4.615 ms a frame; the clock and the wait are injectable so tests
// need not sleep.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "board/air.h"

namespace board {

class GsmtapBridge {
 public:
  static constexpr std::uint16_t kPort = 4729;
  static constexpr std::size_t kMaxBlocks = 4096;
  static constexpr std::chrono::nanoseconds kFrame{4'615'385};  // 120/26 ms

  struct Config {
    std::string downlink_address = "239.193.23.1";  // where blocks arrive
    std::uint16_t downlink_port = kPort;            // 0: any free port (see downlink_port())
    std::string uplink_address = "239.193.23.2";    // where the uplink goes
    std::uint16_t uplink_port = kPort;
    std::string interface = "127.0.0.1";  // interface of the multicast groups
    bool pacing = true;
    // How the network hears the handset (GSMTAP signal and SNR of the uplink): a
    // base station drops access bursts of a poor link quality.
    std::int8_t uplink_signal_dbm = -60;
    std::int8_t uplink_snr = 20;
  };
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;
  using Wait = std::function<void(TimePoint)>;
  // The handset's frame counter (the DSP model's frames by default).
  using HandsetFrame = std::function<std::uint64_t()>;

  GsmtapBridge();
  ~GsmtapBridge();
  GsmtapBridge(const GsmtapBridge&) = delete;
  GsmtapBridge& operator=(const GsmtapBridge&) = delete;

  // Opens both sockets; false (with the reason) when one cannot be set up.
  bool open(const Config& config, std::string* error = nullptr);
  void close();
  bool is_open() const { return rx_ >= 0; }
  std::uint16_t downlink_port() const { return bound_port_; }

  // Adds the cell to `air` and installs the bridge as its downlink source and uplink sink.
  bool attach(Air& air, const AirCell& cell);

  void set_clock(Clock now, Wait wait) {
    now_ = std::move(now);
    wait_ = std::move(wait);
  }
  void set_handset_frame(HandsetFrame f) { handset_frame_ = std::move(f); }

  // Waits until the wall time of frame fn (nothing when pacing is off).
  void pace(std::uint32_t fn);
  // Takes every waiting datagram; returns the blocks taken.
  std::size_t poll();

  // The block heard on (arfcn, ts) for the block starting at frame fn (its
  // first to fourth frame), with its channel kind.
  std::optional<std::vector<std::uint8_t>> block(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                 AirChannel& kind);
  // Sends one uplink datagram; false when the socket refused it.
  bool send(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
            const std::vector<std::uint8_t>& data);

  std::size_t refused() const { return refused_; }
  std::size_t sent() const { return sent_; }
  std::size_t waiting() const { return blocks_.size(); }

  // Parses one datagram; nullopt when it is not a whole downlink Um block.
  struct Downlink {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    AirChannel kind;
    std::array<std::uint8_t, 23> data;
  };
  static std::optional<Downlink> parse(const std::uint8_t* p, std::size_t n);
  // The GSMTAP v2 Um datagram of an uplink burst or block.
  static std::vector<std::uint8_t> uplink_datagram(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                   AirChannel kind, const std::vector<std::uint8_t>& data,
                                                   std::int8_t signal_dbm, std::int8_t snr);

 private:
  void take(const Downlink& d);
  Config config_;
  int rx_ = -1, tx_ = -1;
  std::uint16_t bound_port_ = 0;
  Air* air_ = nullptr;
  std::uint16_t cell_arfcn_ = 0;
  bool numbered_ = false;
  std::map<std::tuple<std::uint32_t, std::uint16_t, std::uint8_t>, std::pair<AirChannel, std::array<std::uint8_t, 23>>>
      blocks_;  // keyed (fn, arfcn, ts)
  std::size_t refused_ = 0, sent_ = 0;
  Clock now_;
  Wait wait_;
  HandsetFrame handset_frame_;
  bool paced_ = false;
  TimePoint wall0_{};
  std::uint32_t fn0_ = 0;
};

}  // namespace board
