// Bridge between the radio environment (board::Air) and a network that speaks
// GSMTAP over UDP as a virtual base station does: downlink blocks arrive as
// GSMTAP v2 Um datagrams on 239.193.23.1:4729, the handset's uplink leaves as
// datagrams to 239.193.23.2:4729. Addresses are configurable; a unicast
// downlink address is bound as it is (a loopback fixture), a multicast one is
// joined on the configured interface.
//
// Several cells: each further cell is attached with the base station's own
// downlink and uplink (a virtual base station per cell, each on groups or
// ports of its own); its blocks are told apart by ARFCN, its frames numbered
// by its own first blocks, and the uplink of an ARFCN goes to that cell's
// base station only.
//
// Every datagram is outside input: only GSMTAP version 2, type Um, downlink,
// timeslot 0..7, a header inside the datagram and a 23-byte block enter; the
// rest is counted as refused. A block can be heard as often as it is asked for
// while it is less than kKeepFrames older than the newest; at most kMaxBlocks
// blocks wait, older frames are dropped first.
//
// Frame numbers: the newest downlink block of the first that arrive sets the
// numbering (AirCell::fn_base) so that the handset's current frame is the
// network's, and the network's frame then is where the pacing starts.
// Real-time pacing: a block is looked up at the end of its last frame, an
// uplink burst or block sent at the end of its frame (never ahead of the
// network), 4.615 ms a frame; the clock and the wait are injectable so tests
// need not sleep.
//
// Uplink channels: the radio environment names an uplink block only as a
// signalling block (AirChannel::kSdcch) or a traffic-channel block (kTchF); a
// virtual base station finds the logical channel by the GSMTAP channel type and
// sub-slot, so the bridge names it from the timeslot and the frame by the
// GSM 05.02 clause 7 mappings: on timeslot 0 of a combination V cell an
// SDCCH/4 or its SACCH, on the other timeslots an SDCCH/8 or its SACCH, and on
// a traffic channel the FACCH/F or the SACCH/TF. The capture gets the same
// names.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/air.h"

namespace board {

class GsmtapBridge {
 public:
  static constexpr std::uint16_t kPort = 4729;
  static constexpr std::size_t kMaxBlocks = 4096;
  // How long a block stays to be heard (again): 8 multiframes, beyond the 1 s
  // the simulation may lag before the pacing starts anew.
  static constexpr std::uint32_t kKeepFrames = 408;
  static constexpr std::chrono::nanoseconds kFrame{4'615'385};  // 120/26 ms
  static constexpr std::chrono::seconds kMaxLead{3};            // longest wait for one frame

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
  bool is_open() const { return !rx_.empty(); }
  std::uint16_t downlink_port() const { return rx_.empty() ? 0 : rx_[0].port; }
  // The port an attached cell's downlink is bound to (0: no such cell).
  std::uint16_t downlink_port(std::uint16_t arfcn) const;

  // Adds the cell to `air` and installs the bridge as its downlink source and uplink sink.
  bool attach(Air& air, const AirCell& cell);
  // Where a further cell's base station is heard and reached.
  struct Link {
    std::string downlink_address = "239.193.23.1";
    std::uint16_t downlink_port = kPort;
    std::string uplink_address = "239.193.23.2";
    std::uint16_t uplink_port = kPort;
  };
  // Adds a further cell (after the first, on the same air): its downlink joined unless
  // one already open carries it; false (with the reason) for a bad or unknown ARFCN or
  // a downlink or uplink that cannot be set up.
  bool attach(Air& air, const AirCell& cell, const Link& link, std::string* error = nullptr);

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

  // Whether a block of every attached cell has numbered its frames (of one cell: numbered(arfcn)).
  bool numbered() const;
  bool numbered(std::uint16_t arfcn) const;
  std::size_t refused() const { return refused_; }
  std::size_t sent() const { return sent_; }
  std::size_t waiting() const;

  // Parses one datagram; nullopt when it is not a whole downlink Um block.
  struct Downlink {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    AirChannel kind;
    std::array<std::uint8_t, 23> data;
    std::uint8_t sub_slot = 0;
  };
  static std::optional<Downlink> parse(const std::uint8_t* p, std::size_t n);
  // The GSMTAP channel type (with the ACCH flag 0x80 for a SACCH) and sub-slot of
  // an uplink burst or block sent on `ts` in frame `fn` of a cell whose timeslot 0
  // has channel `combination` (4 or 5).
  struct UplinkName {
    std::uint8_t chan_type;
    std::uint8_t sub_slot;
  };
  static UplinkName uplink_name(AirChannel kind, std::uint8_t ts, std::uint32_t fn, std::uint8_t combination);
  // The GSMTAP v2 Um datagram of an uplink burst or block.
  static std::vector<std::uint8_t> uplink_datagram(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                   AirChannel kind, const std::vector<std::uint8_t>& data,
                                                   std::int8_t signal_dbm, std::int8_t snr,
                                                   std::uint8_t combination = 5);

 private:
  struct Cell {
    std::uint16_t arfcn;
    std::uint8_t combination;
    bool numbered;
    std::size_t rx;  // the downlink socket it is heard on
    std::string uplink_address;
    std::uint16_t uplink_port;
  };
  struct Rx {
    int fd;
    std::string address;
    std::uint16_t port;  // as bound (the one asked for, or the free one given)
  };
  bool open_downlink(const std::string& address, std::uint16_t port, std::string* error);
  Cell* cell_of(std::uint16_t arfcn);
  // A frame number of the cell on `arfcn` in the first cell's numbering, which the
  // pacing follows; nullopt while the cell's frames are not numbered yet.
  std::optional<std::uint32_t> paced_frame(std::uint16_t arfcn, std::uint32_t fn) const;
  void take(const Downlink& d);
  void number(Cell& c, std::uint32_t fn);
  void prune(std::uint16_t arfcn, std::uint32_t newest);
  Config config_;
  std::vector<Rx> rx_;
  int tx_ = -1;
  Air* air_ = nullptr;
  std::vector<Cell> cells_;  // the first one's numbering paces the run
  struct Waiting {
    AirChannel kind;
    std::array<std::uint8_t, 23> data;
    std::uint8_t sub_slot;
  };
  // Per ARFCN (each base station numbers its own frames), keyed (fn, ts).
  std::map<std::uint16_t, std::map<std::pair<std::uint32_t, std::uint8_t>, Waiting>> blocks_;
  std::uint8_t last_sub_slot_ = 0;  // of the block handed out last (for the capture)
  std::size_t refused_ = 0, sent_ = 0;
  Clock now_;
  Wait wait_;
  HandsetFrame handset_frame_;
  bool paced_ = false;
  TimePoint wall0_{};
  std::uint32_t fn0_ = 0;
};

}  // namespace board
