// The scripted network's dedicated side on a built-in cell (board::NetCell):
//   - captures the access bursts (8 information bits, the cell's frame number)
//     and, when told to, answers each with an IMMEDIATE ASSIGNMENT of a given
//     SDCCH in the cell's next free access-grant block;
//   - plays the channel's downlink: its SDCCH blocks (GSM 05.02 clause 7:
//     SDCCH/4 sub-channel s at frames 22, 26, 32, 36 of the 51-multiframe;
//     SDCCH/8 sub-channel n at frames 4n) and SACCH blocks (SACCH/C4 at 42 and
//     46 of the even multiframe for sub-channels 0 and 1, of the odd one for 2
//     and 3; SACCH/C8 at 32, 36, 40, 44 of the even multiframe for 0..3, of the
//     odd one for 4..7); every other frame is the cell's (NetCell::block);
//   - a minimal LAPDm network side (GSM 04.06) on SAPI 0 of the SDCCH: UA to
//     SABM (with the same information field: contention resolution), RR to
//     every I frame taken in sequence, the I frames given with send() once the
//     link is up, UA to DISC, the fill frame otherwise;
//   - the SACCH downlink: the layer-1 header (ordered MS power level, ordered
//     timing advance, GSM 04.04) and SYSTEM INFORMATION TYPE 5 and 6 in turn
//     (UI frames, format B4);
//   - keeps the uplink: the layer-3 messages of the I frames and SABM, and the
//     SACCH blocks (their header and the measurement report).
// The uplink channel is the downlink one 15 frames later (GSM 05.02).
// On a full-rate traffic channel (TCH/F) only the SACCH/T is played: its block
// starts at frame 12 + 13 x TN of the 104-multiframe, its four bursts 26 frames
// apart, the uplink in the same frames (GSM 05.02 clause 7 table 1).
//
// Uplink blocks come from the handset: a frame is read only within the block
// (length indicator cut at what the block holds); malformed frames are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"

namespace board {

class NetDedicated {
 public:
  using Block = std::array<std::uint8_t, 23>;
  struct Channel {
    std::uint8_t timeslot = 0;
    bool sdcch4 = true;           // SDCCH/4 of a combined CCCH, else SDCCH/8
    std::uint8_t subchannel = 0;  // 0..3 or 0..7
    std::uint8_t tsc = 0;
    bool tch = false;  // a full-rate traffic channel on the timeslot: only its SACCH/T is played
  };
  struct Access {
    std::uint8_t ra;
    std::uint32_t fn;
  };
  struct SacchUp {
    std::uint32_t fn;
    std::uint8_t power, ta;        // the handset's layer-1 header
    std::vector<std::uint8_t> l3;  // the layer-3 message of its UI frame
  };

  // Takes over the environment's downlink and uplink for the cell on `arfcn`.
  NetDedicated(Air& air, NetCell& net, std::uint16_t arfcn);
  ~NetDedicated();
  NetDedicated(const NetDedicated&) = delete;
  NetDedicated& operator=(const NetDedicated&) = delete;

  // Each later access burst is answered with an IMMEDIATE ASSIGNMENT of `ch`.
  bool assign_on_access(const Channel& ch, std::uint8_t timing_advance);
  // The channel the downlink plays (also set by an assignment made on access).
  bool set_channel(const Channel& ch);
  // The SACCH layer-1 header sent: ordered power level (0..31) and timing advance (0..63).
  void sacch_header(std::uint8_t power, std::uint8_t ta);
  // A layer-3 message sent as an I frame once the link is up (at most 20 octets).
  bool send(const std::vector<std::uint8_t>& l3);
  // Called with each layer-3 message taken from the handset (SABM information
  // field and I frames in sequence), as it arrives.
  void set_receiver(std::function<void(const std::vector<std::uint8_t>&)> r) { receiver_ = std::move(r); }
  // From now on the SACCH downlink is lost (or heard again).
  void lose_sacch(bool lost) { sacch_lost_ = lost; }

  const std::vector<Access>& accesses() const { return accesses_; }
  const std::vector<std::vector<std::uint8_t>>& received() const { return received_; }
  const std::vector<SacchUp>& sacch_up() const { return sacch_up_; }
  bool link_up() const { return established_; }
  unsigned fill_frames_up() const { return fills_up_; }

  // ---- GSM 05.02 places, public for tests ----------------------------------------------------------
  // First downlink frame (FN mod 51) of the channel's SDCCH block, and of its SACCH
  // block with the parity of FN div 51 it lies in.
  static unsigned sdcch_frame(const Channel& ch);
  static unsigned sacch_frame(const Channel& ch);
  static unsigned sacch_parity(const Channel& ch);
  static bool is_sdcch_down(const Channel& ch, std::uint32_t fn);
  static bool is_sacch_down(const Channel& ch, std::uint32_t fn);

 private:
  std::optional<std::vector<std::uint8_t>> down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                AirChannel& kind);
  void up(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind, const std::vector<std::uint8_t>& d);
  void uplink_sdcch(const std::vector<std::uint8_t>& d);
  void uplink_sacch(std::uint32_t fn, const std::vector<std::uint8_t>& d);
  Block next_sdcch();
  Block next_sacch();
  Air& air_;
  NetCell& net_;
  std::uint16_t arfcn_;
  std::optional<Channel> ch_;
  std::optional<Channel> on_access_;
  std::uint8_t on_access_ta_ = 0;
  std::uint8_t header_power_ = 5, header_ta_ = 0;
  bool sacch_lost_ = false;
  bool si6_next_ = false;
  // LAPDm, network side, SAPI 0.
  bool established_ = false;
  std::uint8_t vs_ = 0, vr_ = 0;
  std::optional<Block> reply_;  // UA or RR owed to the handset
  std::vector<std::vector<std::uint8_t>> to_send_;
  std::vector<Access> accesses_;
  std::vector<std::vector<std::uint8_t>> received_;
  std::vector<SacchUp> sacch_up_;
  std::function<void(const std::vector<std::uint8_t>&)> receiver_;
  unsigned fills_up_ = 0;
  // The handset's frame of a block: the downlink blocks are asked once per block, the uplink kept by its first frame.
  std::optional<std::uint32_t> last_sdcch_fn_, last_sacch_fn_;
  Block last_sdcch_{}, last_sacch_{};
};

}  // namespace board
