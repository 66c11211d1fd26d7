// The radio environment around the handset: the cells it can hear, a
// per-frame source of downlink blocks and a sink for uplink bursts. The DSP
// model asks it for what a receive job hears and hands it what a transmit job
// sends; a test script or a bridge to a real network stands behind the same
// interface. FCCH and SCH are synthesised from the cell record.
//
// Every value arriving from the environment is outside input: cell records
// are checked when added (ARFCN, BSIC, level, offsets and drifts in range, at
// most kMaxCells), blocks from the source are exactly 23 bytes or refused.
//
// A cell may drift: its frame timing and its carrier frequency move at a
// steady rate from the moment its record was added (a base station whose
// clock is off against the handset's reference), so the handset's timing
// and frequency loops have something to follow.
//
// Capture: every block passing the air, both ways, can be written as GSMTAP
// version 2 over UDP/IPv4 (port 4729) in a pcap file with simulated time stamps.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/gsmtap_pcap.h"

namespace board {

// GSMTAP channel types (the sub-type of a GSMTAP Um header).
enum class AirChannel : std::uint8_t {
  kBcch = 0x01,
  kCcch = 0x02,
  kRach = 0x03,
  kAgch = 0x04,
  kPch = 0x05,
  kSdcch = 0x06,
  kSdcch4 = 0x07,
  kSdcch8 = 0x08,
  kTchF = 0x09,  // a traffic channel's blocks on the air, full or half rate
  kTchH = 0x0A,  // GSMTAP's TCH/H: the capture's tag of a half-rate channel's blocks
  kPdch = 0x0D,
  kCbch51 = 0x0F,  // CBCH on an SDCCH/4 or SDCCH/8
};

struct AirCell {
  std::uint16_t arfcn = 0;                  // 0..1023
  std::uint8_t bsic = 0;                    // 0..63
  std::int32_t offset_qb = 0;               // frame timing against the handset's, quarter bits (-5,000..5,000)
  std::int16_t level_dbm = -70;             // received level, -120..-10 dBm
  std::int32_t freq_offset_hz = 0;          // -50,000..50,000 Hz
  std::uint8_t combination = 5;             // GSM 05.02 channel combination of timeslot 0 (4 or 5)
  std::uint32_t fn_base = 0;                // the cell's frame number while the handset counts its frame 0
  std::int32_t timing_drift_mqb_per_s = 0;  // frame timing drift, 1/1000 quarter bit a second (-10,000..10,000)
  std::int32_t freq_drift_mhz_per_s = 0;    // carrier drift, 1/1000 Hz a second (-1,000,000..1,000,000)
};

struct AirBlock {
  AirChannel kind = AirChannel::kBcch;
  std::array<std::uint8_t, 23> data{};
  // A PDCH block of CS-2, CS-3 or CS-4 (GSM 04.60 10.2.1: 34, 40 or 54 octets, the spare bits of
  // the last octet included) whole; `data` holds its first 23 octets. Empty for a 23-octet block.
  std::vector<std::uint8_t> pdch;
};

// The synchronisation burst's information (GSM 05.02 3.3.2.2).
struct AirSch {
  std::uint8_t bsic;
  std::uint16_t t1;  // FN div 1326
  std::uint8_t t2;   // FN mod 26
  std::uint8_t t3p;  // (FN mod 51 - 1) / 10
};

class Air {
 public:
  static constexpr std::size_t kMaxCells = 32;
  static constexpr std::uint32_t kHyperframe = 2'715'648;

  // Adds or replaces the cell of its ARFCN; false (nothing changed) for a record out of range.
  bool add_cell(const AirCell& c);
  const AirCell* cell(std::uint16_t arfcn) const;
  void clear();
  // Changes the level of a known cell (a level step); its drifts go on. False for an
  // unknown cell or a level out of range.
  bool set_level(std::uint16_t arfcn, std::int16_t level_dbm);
  // The cell's frame timing against the handset's frames and its carrier offset now:
  // the record's values moved by its drifts since the record was added.
  std::int32_t offset_qb_now(const AirCell& c) const;
  std::int32_t freq_offset_hz_now(const AirCell& c) const;

  // Downlink: the source answers (arfcn, timeslot, frame number) with a block or nothing.
  using Source =
      std::function<std::optional<std::vector<std::uint8_t>>(std::uint16_t, std::uint8_t, std::uint32_t, AirChannel&)>;
  void set_downlink(Source s) { source_ = std::move(s); }
  // What a receiver tuned to (arfcn, ts) hears in frame fn: only from a known cell, only a
  // 23-byte block (on a PDCH also a 34-, 40- or 54-byte block of CS-2 to CS-4); captured when a
  // capture is open.
  std::optional<AirBlock> receive(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn);
  // The cell's frame number in the handset's frame `frame` (counted from 0 by the DSP model).
  static std::uint32_t frame_number(const AirCell& c, std::uint64_t frame) {
    return static_cast<std::uint32_t>((frame + c.fn_base) % kHyperframe);
  }
  // Moves a known cell's frame numbering (a bridge learns it from the network); false for an unknown cell.
  bool set_fn_base(std::uint16_t arfcn, std::uint32_t fn_base);
  // The SCH of a cell in frame fn (nullopt: no such cell).
  std::optional<AirSch> sch(std::uint16_t arfcn, std::uint32_t fn) const;

  // Uplink: what the handset transmits (an access burst carries 1 byte, a block 23, a PDCH block 23 to 54 by its coding
  // scheme).
  using Sink =
      std::function<void(std::uint16_t, std::uint8_t, std::uint32_t, AirChannel, const std::vector<std::uint8_t>&)>;
  void set_uplink(Sink s) { sink_ = std::move(s); }
  void transmit(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                const std::vector<std::uint8_t>& data);

  // What the capture records of a block beyond the environment's own view: a
  // tagger may set the GSMTAP channel type (e.g. with the ACCH flag 0x80 for a
  // SACCH block) and the sub-slot (a sub-channel) of a block it knows.
  using Tagger = std::function<void(bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                    std::uint8_t& chan_type, std::uint8_t& sub_slot)>;
  void set_capture_tagger(Tagger t) { tagger_ = std::move(t); }

  // GSMTAP capture into a pcap file; false when it cannot be opened.
  bool open_capture(const std::filesystem::path& file);
  // One LLC frame of the Gb side (GSMTAP type 8, GB_LLC), written into the same capture by a
  // data path that carries frames beyond the radio blocks; nothing when no capture is open.
  void capture_llc(bool uplink, const std::vector<std::uint8_t>& frame);
  // GSMTAP live: each record also goes as a UDP datagram to HOST:PORT (a Wireshark or another
  // GSMTAP reader listening there), beside or without a file; false when the address cannot be
  // used.
  bool open_live(const std::string& host, std::uint16_t port);
  void close_capture();
  ~Air() { close_capture(); }

 private:
  void capture(bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind, std::int8_t level,
               const std::uint8_t* data, std::size_t n);
  std::vector<AirCell> cells_;
  std::vector<std::uint64_t> since_;  // board time each record was added (the drifts start there)
  std::int64_t elapsed_us(const AirCell& c) const;
  Source source_;
  Sink sink_;
  Tagger tagger_;
  GsmtapPcap pcap_;
  int live_fd_ = -1;  // the connected UDP socket of open_live, -1 without one
  void emit(const GsmtapPcap::Ip& ip, const std::vector<std::uint8_t>& gsmtap);
};

// The radio environment of this process's board.
Air& air_board();

}  // namespace board
