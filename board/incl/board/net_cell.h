// The scripted network's built-in cells: the downlink source of the radio
// environment (board::Air) for one or more GSM cells, each sending on
// timeslot 0 what a base station sends on a 51-multiframe of channel
// combination IV (FCCH + SCH + BCCH + CCCH) or V (the same with SDCCH/4), as
// GSM 05.02 clause 7 maps it:
//   - BCCH norm (frames 2..5): system information by TC = (FN div 51) mod 8
//     (GSM 05.02 6.3.1.3): TC 0 SI1, 1 SI2, 2 and 6 SI3, 3 and 7 SI4; TC 4 and
//     5, which carry optional types this cell does not broadcast, repeat SI3 and
//     SI4. SI2 carries the BA list (the neighbour carriers), SI4 the CBCH
//     channel description when the cell has a CBCH.
//   - CCCH blocks: the first BS_AG_BLKS_RES blocks of each 51-multiframe are the
//     access-grant blocks: a scripted IMMEDIATE ASSIGNMENT, else an L2 fill frame.
//     The others are paging blocks: paging group g lies in the 51-multiframes
//     with (FN div 51) mod BS_PA_MFRMS = g div n, block g mod n of them, n the
//     paging blocks a multiframe holds (GSM 05.02 6.5.2). Each carries a PAGING
//     REQUEST TYPE 1 with the identities paged in it (at most two), or with the
//     "no identity" mobile identity when nobody is paged, as networks send it.
//   - Combination V with a CBCH: SDCCH/4 sub-channel 2 (frames 32..35) is the
//     CBCH; a cell broadcast message goes out in four blocks in the 51-multiframes
//     with TB = (FN div 51) mod 8 of 0..3 (GSM 04.12), the null message otherwise.
// Messages are built from the bit layouts of GSM 04.08 (04.18) chapter 9 and 10.
//
// The source answers only the first frame of a block on timeslot 0 of a known
// cell; everything else is silence. A block's content depends only on its frame
// number and the script, never on whether or how often the handset reads it: a
// page scripted from frame F goes out in the first `repeats` blocks of its
// group from F on, heard or not.
//
// Knobs: lost blocks (the paging blocks or every block of a cell over a span
// of frame numbers: the handset decodes nothing there), level steps (a new
// level from a handset frame on), and through the cell's record its timing and
// frequency offsets and drifts (AirCell); the handset's crystal temperature is
// the board's (Battery::set_temperature_mdeg).
//
// Scripts are outside input checked on entry: a cell on an ARFCN the bit-map-0
// lists cannot carry (1..124), a neighbour list of more than 32 or with such a
// carrier, BS_AG_BLKS_RES beyond the combination's blocks, BS_PA_MFRMS outside
// 2..9, a CBCH on combination IV, an identity that is not 6..15 digits, a paging
// group the cell does not have, an assignment on a cell without access-grant
// blocks: each is refused (false), nothing changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/air.h"

namespace board {

class NetCell {
 public:
  using Block = std::array<std::uint8_t, 23>;

  struct Cell {
    AirCell air;                     // carrier, BSIC, level, timing, frequency, drifts, combination (4 or 5)
    std::uint16_t mcc = 1, mnc = 1;  // MNC of two digits
    std::uint16_t lac = 1, cell_id = 1;
    std::uint8_t bs_ag_blks_res = 1;  // 0..7 (0..2 on combination V)
    std::uint8_t bs_pa_mfrms = 2;     // 2..9
    std::uint8_t t3212 = 10;          // periodic updating, decihours
    bool att = true;                  // IMSI attach and detach required in the cell (SI3's ATT)
    std::uint8_t page_mode = 0;       // page mode of every CCCH message: 0 normal, 1 extended, 2 reorganisation
    std::vector<std::uint16_t> ba;    // the BA list of SI2 (neighbour carriers)
    bool cbch = false;                // CBCH on SDCCH/4 sub-channel 2 (combination V only)
  };

  // A mobile identity: IMSI digits, or a TMSI when `imsi` is empty.
  struct Identity {
    std::string imsi;
    std::uint32_t tmsi = 0;
  };

  // An IMMEDIATE ASSIGNMENT of an SDCCH/8 sub-channel, or of an SDCCH/4 one
  // (`sdcch4`, sub-channel 0..3) (GSM 04.08 9.1.18).
  struct Assignment {
    std::uint8_t ra = 0;              // the access burst's information bits
    std::uint32_t access_fn = 0;      // its frame (the request reference's T1', T3, T2)
    std::uint16_t arfcn = 0;          // the channel's carrier
    std::uint8_t timeslot = 1;        // 0..7
    std::uint8_t subchannel = 0;      // 0..7
    std::uint8_t tsc = 0;             // 0..7
    std::uint8_t timing_advance = 0;  // 0..63
    bool sdcch4 = false;              // SDCCH/4 of a combined CCCH
  };

  enum class Loss { kPaging, kAll };

  // Attaches to an environment: the cells enter it (add) and its downlink is this source.
  explicit NetCell(Air& air);
  ~NetCell();
  NetCell(const NetCell&) = delete;
  NetCell& operator=(const NetCell&) = delete;

  // Adds or replaces a cell (its record goes into the environment).
  bool add(const Cell& c);
  const Cell* cell(std::uint16_t arfcn) const;

  // Pages `who` in paging group `group` of the cell, in the first `repeats` blocks of
  // the group at or after the cell's frame `from_fn`.
  bool page(std::uint16_t arfcn, const Identity& who, unsigned group, std::uint32_t from_fn, unsigned repeats = 1);
  // Sends an IMMEDIATE ASSIGNMENT in the first access-grant block at or after `from_fn`
  // that no earlier assignment took.
  bool assign(std::uint16_t arfcn, const Assignment& a, std::uint32_t from_fn);
  // The cell broadcast messages (88 octets each, GSM 03.41) sent in turn, one a CBCH slot.
  bool broadcast(std::uint16_t arfcn, const std::vector<std::array<std::uint8_t, 88>>& messages);

  // Knobs. Blocks of the cell whose first frame lies in [from_fn, to_fn] are lost.
  bool lose(std::uint16_t arfcn, Loss what, std::uint32_t from_fn, std::uint32_t to_fn);
  // From handset frame `frame` (the DSP model's count) on, the cell is heard at `level_dbm`.
  bool level_step(std::uint16_t arfcn, std::uint64_t frame, std::int16_t level_dbm);

  // The block of a cell's timeslot in frame fn (what the environment asks).
  std::optional<Block> block(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel& kind) const;

  // ---- GSM 05.02 and 04.08 pieces, public for tests ----------------------------------------
  // Paging blocks in one 51-multiframe (9 or 3 less BS_AG_BLKS_RES), paging groups of the cell.
  static unsigned paging_blocks(const Cell& c);
  static unsigned paging_groups(const Cell& c) { return paging_blocks(c) * c.bs_pa_mfrms; }
  // The paging group of an IMSI: (IMSI mod 1000) mod N (one CCCH, GSM 05.02 6.5.2).
  static unsigned paging_group(const Cell& c, const std::string& imsi);
  // CCCH block index (0..8) of a frame that starts one (FN mod 51), nullopt otherwise.
  static std::optional<unsigned> ccch_block(const Cell& c, std::uint32_t fn);
  static Block si1(const Cell& c);
  static Block si2(const Cell& c);
  static Block si3(const Cell& c);
  static Block si4(const Cell& c);
  static Block paging1(const Cell& c, const std::vector<Identity>& who);
  static Block immediate_assignment(const Cell& c, const Assignment& a);
  static Block fill_frame();
  // The cell's location area identification (GSM 04.08 10.5.1.3), 5 octets.
  static std::array<std::uint8_t, 5> lai(const Cell& c);
  // Mobile identity value (GSM 04.08 10.5.1.4) without its length; empty for a bad identity.
  static std::vector<std::uint8_t> mobile_identity(const Identity& who);

 private:
  struct Page {
    std::uint16_t arfcn;
    Identity who;
    unsigned group;
    std::uint32_t from_fn;
    unsigned repeats;
  };
  struct Grant {
    std::uint16_t arfcn;
    Assignment a;
    std::uint32_t fn;  // the access-grant block that carries it
  };
  struct Lost {
    std::uint16_t arfcn;
    Loss what;
    std::uint32_t from_fn, to_fn;
  };
  static bool valid(const Cell& c);
  Air& air_;
  std::vector<Cell> cells_;
  std::vector<Page> pages_;
  std::vector<Grant> grants_;
  std::vector<Lost> lost_;
  std::vector<std::pair<std::uint16_t, std::vector<std::array<std::uint8_t, 88>>>> cbs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // scheduled steps check it
};

}  // namespace board
