// The scripted network's built-in cells: the downlink source of the radio
// environment (board::Air) for one or more GSM cells, each sending on
// timeslot 0 what a base station sends on a 51-multiframe of channel
// combination IV (FCCH + SCH + BCCH + CCCH) or V (the same with SDCCH/4), as
// GSM 05.02 clause 7 maps it:
//   - BCCH norm (frames 2..5): system information by TC = (FN div 51) mod 8
//     (GSM 05.02 6.3.1.3): TC 0 SI1, 1 SI2, 2 and 6 SI3, 3 and 7 SI4; TC 4 and
//     5, which carry optional types this cell does not broadcast, repeat SI3 and
//     SI4 (TC 4 carries SI13 on a GPRS cell). SI2 carries the BA list (the neighbour carriers), SI4 the CBCH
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
// A GPRS cell (`Cell::gprs`) of either kind:
//   - without PBCCH: SI3's rest octets carry the GPRS indicator and TC 4 of the
//     BCCH norm carries SI13 (GSM 05.02 6.3.1.3) with the cell's RAC,
//     SPGC_CCCH_SUP, PRIORITY_ACCESS_THR, NETWORK_CONTROL_ORDER and GPRS cell
//     options (NMO); paging stays on the CCCH.
//   - with PBCCH: SI13 names the PBCCH (PSI1_REPEAT_PERIOD, timeslot, TSC), and
//     timeslot `pdch_tn` of the BCCH carrier runs the 52-multiframe: the
//     PBCCH blocks (B0, B6, B3, B9 in that order of BS_PBCCH_BLKS, GSM 05.02
//     6.3.2.4) carry PSI1 in B0 when (FN div 52) mod PSI1_REPEAT_PERIOD is 0
//     and PSI2, PSI3, PSI13 in turn in the others; the other blocks are PCCCH
//     blocks: a scripted RLC/MAC control message, a PACKET PAGING REQUEST with
//     the identities paged there (not in the first BS_PAG_BLKS_RES of them), or
//     a PACKET DOWNLINK DUMMY CONTROL BLOCK.
//   On a cell without PBCCH the same timeslot is a PDCH whose blocks carry the
//   scripted control messages or dummy control blocks.
// RLC/MAC control blocks are a downlink MAC header (payload type 01, USF 7)
// and the message of GSM 04.60 chapter 11 in CSN.1, padded with 0x2B. The
// change marks (BCCH_CHANGE_MARK, PBCCH_CHANGE_MARK, SI13/PSI2/PSI3 change
// marks) advance by one for each bump scripted at or before the block's frame.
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
// SYSTEM INFORMATION 2bis goes out on TC 5; 2ter on TC 4 of a cell without GPRS that also sends
// 2bis, else on TC 5 in turn with 2bis (GSM 05.02 6.3.1.3).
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
    AirCell air;  // carrier, BSIC, level, timing, frequency, drifts, combination (4 or 5)
    std::uint16_t mcc = 1, mnc = 1;
    bool mnc3 = false;  // an MNC of three digits (mnc 0..999), else two (0..99)
    std::uint16_t lac = 1, cell_id = 1;
    std::uint8_t bs_ag_blks_res = 1;  // 0..7 (0..2 on combination V)
    std::uint8_t bs_pa_mfrms = 2;     // 2..9
    std::uint8_t t3212 = 10;          // periodic updating, decihours
    bool att = true;                  // IMSI attach and detach required in the cell (SI3's ATT)
    std::uint8_t page_mode = 0;       // page mode of every CCCH message: 0 normal, 1 extended, 2 reorganisation
    std::vector<std::uint16_t> ba;    // the BA list of SI2 (neighbour carriers)
    // SYSTEM INFORMATION 2bis (more carriers of the BCCH band; SI2 then marks its list as a part,
    // EXT-IND) and 2ter (carriers of the other bands, announced in SI3's rest octets), each in
    // `list_format`; SI2ter cannot use bit map 0 and takes the variable bit map instead.
    std::vector<std::uint16_t> ba_bis;
    std::vector<std::uint16_t> ba_ter;
    std::uint8_t multiband_reporting = 0;  // SI2ter's MULTIBAND_REPORTING, 0..3
    enum class FreqFormat : std::uint8_t { kBitMap0, kRange1024, kRange512, kRange256, kRange128, kVariableBitMap };
    FreqFormat list_format = FreqFormat::kBitMap0;
    bool cbch = false;  // CBCH on SDCCH/4 sub-channel 2 (combination V only)
    struct Gprs {
      enum class Kind : std::uint8_t { kNone, kSi13, kPbcch };
      Kind kind = Kind::kNone;
      // 1..7: the PDCH of the BCCH carrier (NetNetwork's SDCCH/8 of a combination IV cell is on TS 1).
      std::uint8_t pdch_tn = 2;
      // Further PDCHs of the BCCH carrier for the packet side's multislot TBFs (bit n: timeslot n,
      // 1..7); pdch_tn stays the one carrying the PACCH, the PTCCH and single-slot assignments.
      std::uint8_t pdch_more = 0;
      std::uint8_t nmo = 2;                    // network mode of operation I..III (1..3)
      std::uint8_t rac = 0;                    // routing area code
      bool spgc_ccch_sup = true;               // split paging cycle supported on the CCCH
      std::uint8_t priority_access_thr = 6;    // coded 0, 3, 4, 5 or 6 (GSM 04.60 12.14)
      std::uint8_t network_control_order = 0;  // NC0..NC2
      std::uint8_t psi1_repeat_period = 4;     // 1..16 multiframes
      std::uint8_t bs_pbcch_blks = 2;          // 1..4
      std::uint8_t bs_pag_blks_res = 0;        // 0..12
      std::uint8_t bs_prach_blks = 0;          // 0..12
      std::uint8_t change_mark = 0;            // 0..7: change marks before any bump
      std::uint8_t drx_timer_max = 0;          // 0..7: 0 s, 1 s, 2 s ... 64 s (GSM 04.60 12.24)
    } gprs;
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
  // The cell's own blocks on the air's downlink again (as at construction), after a channel that
  // served its own blocks ends.
  void serve_downlink();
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
  // A one-page message of `text` (at most 93 characters of the GSM 7-bit default alphabet) on
  // channel `message_id`, GSM 03.41 9.4.1.2: serial number (message code `code`, update 0),
  // message identifier, DCS 0x0F (default alphabet, language unspecified), page 1 of 1, the
  // text packed and padded with carriage returns.
  static std::array<std::uint8_t, 88> cb_page(const std::string& text, std::uint16_t message_id, std::uint16_t code);

  // GPRS cells. An RLC/MAC control message (its CSN.1 octets from the message
  // type on, 1..22) in the first PDCH block at or after `from_fn` that no other
  // took (not a PBCCH block).
  bool control(std::uint16_t arfcn, const std::vector<std::uint8_t>& message, std::uint32_t from_fn);
  // Pages `who` for a downlink TBF in every PCCCH paging block in [from_fn, to_fn]
  // (at most four identities a block; a PBCCH cell only).
  bool packet_page(std::uint16_t arfcn, const Identity& who, std::uint32_t from_fn, std::uint32_t to_fn);
  // From frame `from_fn` on, every change mark of the cell is one more.
  bool bump_change_marks(std::uint16_t arfcn, std::uint32_t from_fn);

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
  // SYSTEM INFORMATION 2bis and 2ter (GSM 04.08 9.1.33, 9.1.34) of a cell with such lists.
  static Block si2bis(const Cell& c);
  static Block si2ter(const Cell& c);
  // A frequency list (neighbour cell description value, GSM 04.08 10.5.2.13 / 10.5.2.22, 16
  // octets, format bits set, EXT-IND and BA-IND 0); none when the set does not fit the format.
  static std::optional<std::array<std::uint8_t, 16>> frequency_list(const std::vector<std::uint16_t>& arfcns,
                                                                    Cell::FreqFormat format);
  static Block paging1(const Cell& c, const std::vector<Identity>& who);
  static Block immediate_assignment(const Cell& c, const Assignment& a);
  static Block fill_frame();
  // GPRS messages; `bumps` change-mark bumps already made.
  static Block si13(const Cell& c, unsigned bumps = 0);
  static Block psi1(const Cell& c, unsigned bumps = 0);
  static Block psi2(const Cell& c, unsigned bumps = 0);
  static Block psi3(const Cell& c, unsigned bumps = 0);
  // The one PSI3 bis instance (index 0) that PSI3_BIS_COUNT 0 announces.
  static Block psi3bis(const Cell& c, unsigned bumps = 0);
  static Block psi13(const Cell& c, unsigned bumps = 0);
  static Block packet_paging(const Cell& c, const std::vector<Identity>& who);
  static Block packet_dummy(const Cell& c);
  // 52-multiframe block (0..11) that starts in frame fn, nullopt otherwise.
  static std::optional<unsigned> pdch_block(std::uint32_t fn);
  // The PDCH timeslots of a GPRS cell's carrier (bit n: timeslot n): pdch_tn and pdch_more.
  static std::uint8_t pdch_timeslots(const Cell& c) {
    return static_cast<std::uint8_t>((1u << (c.gprs.pdch_tn & 7)) | c.gprs.pdch_more);
  }
  // The PBCCH blocks of the cell (block numbers, 05.02 order) and whether a block is one.
  static bool pbcch_block(const Cell& c, unsigned block);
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
  struct Control {
    std::uint16_t arfcn;
    std::vector<std::uint8_t> message;
    std::uint32_t fn;  // the PDCH block that carries it
  };
  struct PacketPage {
    std::uint16_t arfcn;
    Identity who;
    std::uint32_t from_fn, to_fn;
  };
  static bool valid(const Cell& c);
  std::optional<Block> pdch(const Cell& c, unsigned block, std::uint32_t fn, AirChannel& kind) const;
  unsigned bumps(std::uint16_t arfcn, std::uint32_t fn) const;
  std::vector<Control> controls_;
  std::vector<PacketPage> packet_pages_;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> bumps_;
  Air& air_;
  std::vector<Cell> cells_;
  std::vector<Page> pages_;
  std::vector<Grant> grants_;
  std::vector<Lost> lost_;
  std::vector<std::pair<std::uint16_t, std::vector<std::array<std::uint8_t, 88>>>> cbs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // scheduled steps check it
};

}  // namespace board
