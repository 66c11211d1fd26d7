// The scripted network's dedicated side on a built-in cell (board::NetCell):
//   - captures the access bursts (8 information bits, the cell's frame number)
//     and, when told to, answers each with an IMMEDIATE ASSIGNMENT of a given
//     SDCCH in the cell's next free access-grant block; a packet access burst
//     (cause 0111xxxx) is left unanswered, as by a BTS without a PCU;
//   - plays the channel's downlink: its SDCCH blocks (GSM 05.02 clause 7:
//     SDCCH/4 sub-channel s at frames 22, 26, 32, 36 of the 51-multiframe;
//     SDCCH/8 sub-channel n at frames 4n) and SACCH blocks (SACCH/C4 at 42 and
//     46 of the even multiframe for sub-channels 0 and 1, of the odd one for 2
//     and 3; SACCH/C8 at 32, 36, 40, 44 of the even multiframe for 0..3, of the
//     odd one for 4..7); every other frame is the cell's (NetCell::block);
//   - a minimal LAPDm network side (GSM 04.06) on SAPI 0 and SAPI 3 of the
//     SDCCH: UA to SABM (with the same information field: contention
//     resolution), RR to every I frame taken in sequence, the I frames given
//     with send() once the link is up, UA to DISC, the fill frame otherwise;
//     a message longer than an I frame holds goes in segments with the M bit
//     set on all but the last (04.06 5.8.2), and the handset's segments are
//     put together again; the network establishes SAPI 3 itself with a SABM
//     (establish_sapi3, for a mobile-terminated short message);
//   - the SACCH downlink: the layer-1 header (ordered MS power level, ordered
//     timing advance, GSM 04.04) and SYSTEM INFORMATION TYPE 5 and 6 in turn
//     (UI frames, format B4);
//   - keeps the uplink: the layer-3 messages of the I frames and SABM, and the
//     SACCH blocks (their header and the measurement report).
// The uplink channel is the downlink one 15 frames later (GSM 05.02).
// On a full-rate traffic channel (TCH/F) the SACCH/T is played: its block
// starts at frame 12 + 13 x TN of the 104-multiframe, its four bursts 26 frames
// apart, the uplink in the same frames (GSM 05.02 clause 7 table 1); and SAPI 0
// runs on the FACCH/F: a LAPDm frame owed to the handset steals the traffic
// block starting at frame 0, 4, 8, 13, 17 or 21 of the 26-multiframe, and the
// handset's FACCH blocks are taken from any traffic frame but the SACCH's.
// On a half-rate traffic channel (TCH/H, sub-channel 0 or 1 of the timeslot)
// the SACCH/TH block starts at frame 12 + 13 x (2 x (TN div 2) + sub-channel)
// of the 104-multiframe, and a FACCH frame owed to the handset takes the
// sub-channel's traffic block starting at frame 0, 4, 8, 13, 17 or 21 (sub-
// channel 0) or 1, 5, 9, 14, 18 or 22 (sub-channel 1) of the 26-multiframe:
// the block of two of its bursts that the DSP decodes at its second burst.
// The handset's FACCH/H blocks are taken from the sub-channel's own frames.
// A channel named with assign_on_facch() becomes the played one when the
// handset's first FACCH block arrives on its timeslot (the SABM after an
// ASSIGNMENT COMMAND).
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
    bool tch = false;   // a traffic channel on the timeslot: only its SACCH and FACCH are played
    bool half = false;  // with tch: a TCH/H, sub-channel 0 or 1 (`subchannel`); else a TCH/F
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

  // A packet access burst: establishment cause 0111xxxx (GSM 04.18 table 9.9).
  static bool is_packet_access(std::uint8_t ra) { return (ra & 0xF0) == 0x70; }
  // Each later access burst is answered with an IMMEDIATE ASSIGNMENT of `ch`; a packet access
  // burst is kept (accesses()) but never answered: it asks for a PDCH, not an SDCCH.
  bool assign_on_access(const Channel& ch, std::uint8_t timing_advance);
  // The channel the downlink plays (also set by an assignment made on access).
  bool set_channel(const Channel& ch);
  // The SACCH layer-1 header sent: ordered power level (0..31) and timing advance (0..63).
  void sacch_header(std::uint8_t power, std::uint8_t ta);
  // A layer-3 message sent in I frames once the link of the SAPI (0 or 3) is up
  // (segmented beyond 20 octets; at most 251 octets).
  bool send(const std::vector<std::uint8_t>& l3, std::uint8_t sapi = 0);
  // The network's SABM on SAPI 3 of the SDCCH (once; the link is up with the UA).
  void establish_sapi3();
  // The handset moves to `tch` (a TCH/F or TCH/H): it is played from the handset's first FACCH block on it.
  bool assign_on_facch(const Channel& tch);
  // Called with each layer-3 message taken from the handset (SABM information
  // field and I frames in sequence, segments put together), as it arrives.
  void set_receiver(std::function<void(const std::vector<std::uint8_t>&)> r) { receiver_ = std::move(r); }
  // The same for every SAPI, with the SAPI (when set, it takes the messages instead of the one above).
  void set_sapi_receiver(std::function<void(std::uint8_t, const std::vector<std::uint8_t>&)> r) {
    sapi_receiver_ = std::move(r);
  }
  // Called once per TDMA frame of the cell (its frame number) while the downlink is asked.
  void set_ticker(std::function<void(std::uint32_t)> t) { ticker_ = std::move(t); }
  // From now on the SACCH downlink is lost (or heard again).
  void lose_sacch(bool lost) { sacch_lost_ = lost; }

  const std::vector<Access>& accesses() const { return accesses_; }
  const std::vector<std::vector<std::uint8_t>>& received() const { return received_; }
  const std::vector<SacchUp>& sacch_up() const { return sacch_up_; }
  bool link_up() const { return links_[0].established; }
  bool sapi3_up() const { return links_[1].established; }
  const std::optional<Channel>& channel() const { return ch_; }
  unsigned fill_frames_up() const { return fills_up_; }

  // ---- GSM 05.02 places, public for tests ----------------------------------------------------------
  // First downlink frame (FN mod 51) of the channel's SDCCH block, and of its SACCH
  // block with the parity of FN div 51 it lies in.
  static unsigned sdcch_frame(const Channel& ch);
  static unsigned sacch_frame(const Channel& ch);
  static unsigned sacch_parity(const Channel& ch);
  static bool is_sdcch_down(const Channel& ch, std::uint32_t fn);
  static bool is_sacch_down(const Channel& ch, std::uint32_t fn);
  // First frame of a traffic block that a FACCH frame may take (TCH/F: FN mod 26 of 0, 4, 8, 13, 17,
  // 21; TCH/H: those of its sub-channel, above).
  static bool is_facch_down(const Channel& ch, std::uint32_t fn);
  // A frame of the TCH/H's own sub-channel (its bursts; the SACCH's and the idle frame excluded).
  static bool is_tchh_own(const Channel& ch, std::uint32_t fn);

 private:
  friend class NetNetwork;  // routes the air between this side and the packet one
  std::optional<std::vector<std::uint8_t>> down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                AirChannel& kind);
  void tag(bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, std::uint8_t& chan_type,
           std::uint8_t& sub_slot) const;
  void up(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind, const std::vector<std::uint8_t>& d);
  void uplink_sdcch(const std::vector<std::uint8_t>& d);
  void deliver(std::uint8_t sapi, const std::vector<std::uint8_t>& l3);
  void uplink_sacch(std::uint32_t fn, const std::vector<std::uint8_t>& d);
  Block next_sdcch();
  std::optional<Block> next_facch();
  std::optional<Block> next_frame(bool fill);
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
  // LAPDm, network side: SAPI 0 and SAPI 3.
  struct Link {
    bool established = false;
    bool sabm_owed = false;  // the network's own SABM (SAPI 3)
    std::uint8_t vs = 0, vr = 0;
    std::optional<Block> reply;                      // UA or RR owed to the handset
    std::vector<std::vector<std::uint8_t>> to_send;  // I frame information fields, with their length octet
    std::vector<std::uint8_t> partial;               // the handset's segments so far
    std::vector<std::uint8_t> sabm_info;             // the information field of the SABM that set the link up
    bool overlong = false;                           // the chain passed 251 octets: dropped at its end
  };
  Link links_[2];
  std::optional<Channel> on_facch_;
  std::optional<std::uint32_t> last_tick_fn_;
  std::function<void(std::uint8_t, const std::vector<std::uint8_t>&)> sapi_receiver_;
  std::function<void(std::uint32_t)> ticker_;
  std::optional<std::uint32_t> last_facch_fn_;
  std::optional<Block> last_facch_;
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
