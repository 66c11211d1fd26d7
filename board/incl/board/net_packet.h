// The scripted network's packet side on a built-in GPRS cell without PBCCH
// (board::NetCell, SI13 on the BCCH): temporary block flows on the cell's PDCH
// (timeslot `pdch_tn` of the BCCH carrier, the 52-multiframe of GSM 05.02
// clause 7 table 6). It serves every such cell of the script, one at a time:
// the first one, then the cell of the handset's latest packet access made while
// none of its flows ran (the routing-area update after a cell change).
//   - One-phase packet access on the CCCH: an access burst of the one-phase
//     cause (RA 01111xxx, GSM 04.18 9.1.8) is answered in the next free
//     access-grant block with an IMMEDIATE ASSIGNMENT carrying a packet uplink
//     assignment (IA rest octets "HH 00", 04.18 10.5.2.16): dynamic allocation,
//     the TBF's TFI and USF, timing advance and its index for the PTCCH.
//   - Uplink TBF: while it runs, every downlink block of the PDCH carries its
//     USF (the next uplink block is the mobile's, GSM 04.60 8.1.1.1); the
//     handset's RLC data blocks (TFI, BSN, countdown value, TLLI) are kept; a
//     PACKET UPLINK ACK/NACK (04.60 11.2.28) with the received block bitmap goes
//     every `ack_every` blocks and, final and polled (RRBP 0: the answer in the
//     block 13 frames later), once the block with CV 0 came. The TBF ends with
//     the polled PACKET CONTROL ACKNOWLEDGEMENT. Without it in the polled block the
//     final PACKET UPLINK ACK/NACK goes again, at most `n3103` times; after the
//     last miss the network waits `t3169_frames` and takes the handset as idle
//     (04.60 9.3.2.4.2: N3103, T3169).
//   - Downlink TBF (when one is scripted): on the running uplink TBF's PACCH
//     (concurrent TBFs, below), or after the uplink TBF ended, a PACKET
//     DOWNLINK ASSIGNMENT (04.60 11.2.7) addressed by the TLLI on the PDCH,
//     then `gap_blocks` later the RLC data blocks in the downlink's RLC mode with
//     the TBF's TFI, the last one with the final block indicator and a poll.
//     Frames given while the TBF is open (`append_downlink`: waiting, or running
//     before its final block was built) go in the same TBF, each ending with its
//     length indicator (04.60 10.4.14); the final block is the one that ends the
//     last frame queued.
//   - PTCCH: the PTCCH/U access bursts of the mobile (frame 12 of the
//     26-multiframe on the PDCH's timeslot) are kept; the PTCCH/D blocks
//     (frames 12, 38, 64 and 90 of the 104-multiframe) carry the mobile's
//     timing advance at its index, 127 ("no change") elsewhere (05.10 5.6.2).
//   - Downlink TBF of an idle handset (`downlink_on_ccch`): a downlink given
//     while no TBF runs (or, one TBF at a time, while the uplink TBF runs) waits
//     for the handset to be back in packet idle and is assigned by an IMMEDIATE
//     ASSIGNMENT on the
//     CCCH (IA rest octets "HH 01", packet downlink assignment, 04.18
//     10.5.2.16) addressed by the TLLI, with a TBF starting time: in any CCCH
//     block while the handset is in non-DRX mode after its transfer, in its
//     paging block otherwise (GSM 05.02 6.5.2, 04.18 3.5.3.1.2). The data
//     blocks start at the starting time; the polled last block's PACKET
//     DOWNLINK ACK/NACK (04.60 11.2.6) with the final ack indication ends the
//     TBF and the handset is idle again: a later one-phase access gets a new
//     uplink TBF.
//   - N3105 and T3195 (04.60 9.3.3.3, 13): each poll of a downlink TBF whose
//     answer did not come in its block counts; any answer sets the count back
//     to 0; at `n3105_max` the network sends the TBF no more blocks and frees it
//     when `t3195_frames` have run (the handset, hearing nothing, ends it by its
//     own T3190), and the handset counts as idle from then on (acknowledged
//     TBFs: their polls go again with the oldest block; an unacknowledged TBF's
//     one poll is its final block's).
//   - A PACKET DOWNLINK ACK/NACK with the channel request description (04.60
//     11.2.6, 8.1.1.1.2): the uplink TBF is assigned in the next PDCH block by a
//     PACKET UPLINK ASSIGNMENT to the TLLI; an acknowledged downlink TBF still
//     running goes on beside it (concurrent TBFs), or one TBF at a time holds its
//     blocks while that uplink TBF runs and goes on after its control
//     acknowledgement; asked in the final one, the uplink TBF follows
//     the downlink TBF (the handset is on the PACCH while T3192 runs).
//   - Every other downlink PDCH block is a PACKET DOWNLINK DUMMY CONTROL BLOCK
//     with the USF; every other block of the cell is NetCell's.
//   - Coding schemes (`Radio`, the `pcu` lines of a --net file): the uplink TBF
//     is commanded CS-1 to CS-4 in its assignment and in every PACKET UPLINK
//     ACK/NACK (CHANNEL_CODING_COMMAND), and the network takes uplink data
//     blocks of any of the four; new downlink data blocks go in the downlink's
//     coding scheme (a GPRS block sent again keeps the one it was built in).
//   - Acknowledged downlink TBFs run the 04.60 9.1 window: BSN modulo 128,
//     at most 64 blocks unacknowledged; each PACKET DOWNLINK ACK/NACK (SSN and
//     received block bitmap) acknowledges blocks and marks the missing ones,
//     which go again first; blocks are polled every `poll_every` blocks, the
//     final one always, and when nothing else can go (window stalled, all sent)
//     without an answer outstanding the oldest unacknowledged block goes again
//     polled.
//   - Multislot TBFs (the cell's `pdch_more` timeslots beside `pdch_tn`, the
//     handset's multislot class given as `Radio::multislot_class`, GSM 05.02
//     Annex B): each TBF takes the most PDCHs the class allows with the
//     timeslots it must receive on (the downlink TBF's, the uplink TBF's for
//     its USF) and transmit on (the uplink TBF's, the poll answers) clear of
//     each other by Ttb and Tra. A PACKET UPLINK ASSIGNMENT or PACKET DOWNLINK
//     ASSIGNMENT names them all (USF and GAMMA per timeslot); an IMMEDIATE
//     ASSIGNMENT names one, so a downlink TBF assigned on the CCCH is widened
//     by a polled PACKET DOWNLINK ASSIGNMENT on the PACCH, taken from its
//     control acknowledgement on. The downlink TBF's blocks go on each of its
//     timeslots in turn (the PDCH's timeslot first); its polled blocks only on
//     the timeslot whose uplink the handset can answer on: a new block whose
//     periodic poll falls due on another timeslot goes there without it, the
//     next block on the answer timeslot carrying the poll (the final block and
//     blocks sent again wait for that timeslot). The USF goes on each timeslot
//     of the uplink TBF.
//   - Concurrent TBFs (the default; `Radio::concurrent` false, the `pcu
//     concurrent=0` line, runs one TBF at a time, each then waiting for or
//     holding the other): a downlink given while the uplink TBF runs is
//     assigned at once by a PACKET DOWNLINK ASSIGNMENT on the uplink's PACCH
//     (44.060 8.1.2.5), an uplink asked for in
//     a PACKET DOWNLINK ACK/NACK is assigned beside the downlink, which goes on
//     (8.1.1.1.3). Each takes what the class leaves beside the other's timeslots
//     (the USF's read as receptions, the downlink's poll answers on an uplink
//     timeslot); the downlink's data blocks carry the uplink's USF; each TBF
//     ends by its own final answer, the other running on.
//   - Delayed release of acknowledged downlink TBFs (`Radio::dl_idle_ms`, the
//     `pcu dl-idle=MS` line; off until given), as osmo-pcu keeps an idle one
//     open: the block that ends the last frame queued is polled but not final;
//     while nothing is queued the newest block goes again, polled every
//     `poll_every` blocks while no answer is outstanding (the handset's PACKET
//     DOWNLINK ACK/NACK can then ask for its uplink), never once all is
//     acknowledged while an uplink TBF runs beside it (its answers would take
//     that TBF's blocks); a frame given within the idle time joins the TBF;
//     after it the final block carries an LLC UI Dummy command. With an idle
//     acknowledgement delay (`Radio::dl_idle_ack_ms`, `pcu idle-ack=MS`, as
//     osmo-pcu's queue idle-ack-delay) the answer to the last frame is asked
//     for that long after the block ending it, not in that block.
//   - Faults on command (`Radio`, in blocks per thousand, from a seeded
//     generator so a run repeats): uplink data blocks lost (never kept nor
//     acknowledged); downlink data blocks lost (the period carries a dummy
//     control block), sent twice (again in the next period) or held back to
//     go after the next one; the handset's answers to polls lost.
// Control messages are CSN.1 of GSM 04.60 chapter 11 behind a downlink MAC
// header (payload type 01, RRBP, S/P, USF), padded with 0x2B; data blocks are
// a 3-octet header and 20, 30, 36 or 50 octets (CS-1 to CS-4).
//
// Uplink blocks are outside input: a block too short for its header, another
// TFI or an unknown payload type is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"

namespace board {

class NetPacket {
 public:
  using Block = std::array<std::uint8_t, 23>;
  // A PDCH block of any coding scheme: 23, 34, 40 or 54 octets (CS-1 to CS-4).
  using PdchBlock = std::vector<std::uint8_t>;
  static constexpr std::size_t kCsOctets[4] = {23, 34, 40, 54};
  static constexpr std::size_t kCsData[4] = {20, 30, 36, 50};  // data octets after the 3-octet header
  struct Uplink {
    std::uint8_t tfi = 0;  // 0..31
    std::uint8_t usf = 1;  // 0..6
    bool granularity4 = false;
    std::uint8_t ta = 0;   // 0..63
    std::uint8_t tai = 0;  // 0..15: PTCCH sub-channel
    std::uint8_t ack_every = 8;
    std::uint8_t gamma = 10;            // GAMMA_TN (2 dB steps), ALPHA 0
    std::uint8_t n3103 = 3;             // final PACKET UPLINK ACK/NACKs sent again without an answer
    std::uint32_t t3169_frames = 1083;  // 5 s: after the last one, the TFI and USF are free again
    // Block periods of the running TBF in a row without a data block from the handset, once it
    // sent its first one, before the network gives the TBF up (N3101_MAX; T3169 then runs).
    std::uint8_t n3101_max = 20;
    std::uint8_t cs = 0;  // commanded coding scheme, 0..3: CS-1..CS-4
  };
  struct Downlink {
    std::uint8_t tfi = 1;
    // The first LLC frame carried (more join with append_downlink while the TBF is open), the
    // coding scheme's data octets a block; a frame ending inside a block has its length indicator.
    std::vector<std::uint8_t> payload;
    unsigned gap_blocks = 12;  // blocks between the assignment and the first data block
    // RLC acknowledged mode (04.60 9.1): the polled last block is answered with the PACKET
    // DOWNLINK ACK/NACK; signalling (GMM, SM on LLC SAPI 1) goes so (23.060 table of the LLC
    // SAPIs). Unacknowledged otherwise: the control acknowledgement answers it.
    bool acknowledged = false;
    std::uint8_t cs = 0;      // coding scheme of its data blocks, 0..3: CS-1..CS-4
    unsigned poll_every = 0;  // acknowledged: a poll every this many data blocks (0: the final one only)
    // 44.060 9.3.3.3, 13: polls left unanswered in a row (N3105) before the network gives the
    // TBF up; T3195 then runs before its TFI is free and the handset counts as idle.
    std::uint8_t n3105_max = 8;
    std::uint32_t t3195_frames = 1083;  // 5 s
  };
  // A change of the radio link from frame `fn` on (at once when not given); what is not given stays.
  struct Radio {
    std::optional<std::uint32_t> fn;
    std::optional<std::uint8_t> cs_up, cs_down;  // 0..3: CS-1..CS-4
    // Faults, blocks per thousand (0..1000).
    std::optional<unsigned> up_loss, down_loss, down_duplicate, down_reorder;
    // The handset's answers to polls (PACKET DOWNLINK ACK/NACK, PACKET CONTROL ACKNOWLEDGEMENT)
    // lost on the uplink.
    std::optional<unsigned> answer_loss;
    std::optional<std::uint32_t> seed;  // of the faults' generator (not 0)
    // The handset's multislot class (1..12, GSM 05.02 Annex B); class 1 (one timeslot each way)
    // until given.
    std::optional<std::uint8_t> multislot_class;
    // Concurrent TBFs (44.060 8.1.1.1.3, 8.1.2.5): a downlink TBF is assigned on the PACCH of a
    // running uplink TBF, an uplink TBF asked for on a downlink TBF runs beside it; on until given
    // false (one TBF at a time: each waits for the other's end, or holds it).
    std::optional<bool> concurrent;
    // Delayed release of an acknowledged downlink TBF (osmo-pcu's dl-tbf-idle-time, its X2031,
    // 2000 ms by default there), in ms, 0..5000: once the frames queued have all gone into blocks
    // the TBF stays open this long without its final block, its blocks polled again so the
    // handset can answer and ask for an uplink, and frames given meanwhile join it; then the final
    // block carries an LLC UI Dummy command (44.064 6.4.2.2). 0 (until given): the final block is
    // the one that ends the last frame queued.
    std::optional<unsigned> dl_idle_ms;
    // With a delayed release: the block that ends the last frame queued goes without a poll and
    // the answer is asked for this many ms after it (osmo-pcu's queue idle-ack-delay, 10 cs by
    // default there), in the first block going then while nothing more is queued, 0..5000. 0
    // (until given): that block asks at once.
    std::optional<unsigned> dl_idle_ack_ms;
    // With downlinks on the CCCH: a downlink waiting when an uplink TBF ends while the handset's
    // T3192 of the downlink TBF before still runs goes on the PACCH at once (PACKET DOWNLINK
    // ASSIGNMENT with CONTROL_ACK 1, 44.060 9.3.2.5, 11.2.7), as osmo-pcu reuses the PDCH of a
    // handset in T3192. Off until given: it waits for T3193 and goes by the CCCH.
    std::optional<bool> pacch_in_t3192;
  };
  struct DataUp {
    std::uint32_t fn;
    std::uint8_t tfi, bsn, cv;
    std::optional<std::uint32_t> tlli;
    Block block;          // its first 23 octets (the whole block in CS-1)
    unsigned tbf = 0;     // the uplink TBF it came in: 1 for the first one granted, then counting
    std::uint8_t cs = 0;  // 0..3: CS-1..CS-4, from its length
    PdchBlock whole;      // the whole block
    std::uint8_t ts = 0;  // the timeslot it came on
  };
  struct ControlUp {
    std::uint32_t fn;
    std::uint8_t type;  // uplink message type (04.60 11.2.0.2)
    Block block;
  };
  struct Access {
    std::uint8_t ra;
    std::uint32_t fn;
  };
  // kTwoPhase: a single block granted on the CCCH, its PACKET RESOURCE REQUEST awaited or answered.
  enum class State { kIdle, kTwoPhase, kUplink, kFinalAck, kDownlinkAssigned, kDownlink, kDone };
  // Where an idle handset reads the CCCH: its paging group (GSM 05.02 6.5.2) and the frames
  // after the end of its transfer during which it reads every CCCH block (non-DRX mode).
  struct Listening {
    unsigned paging_group = 0;
    unsigned non_drx_frames = 0;
  };
  // A downlink TBF's immediate assignment as sent: the CCCH block's frame and the TBF's first frame.
  struct CcchAssignment {
    std::uint32_t fn;
    std::uint32_t start_fn;
    bool in_paging_block;
  };

  NetPacket(Air& air, NetCell& net, std::uint16_t arfcn);
  ~NetPacket();
  NetPacket(const NetPacket&) = delete;
  NetPacket& operator=(const NetPacket&) = delete;

  // Later one-phase accesses are answered with an uplink TBF of `ul`.
  bool assign_uplink_on_access(const Uplink& ul);
  // A downlink TBF follows the uplink one (also given while the uplink TBF runs).
  bool downlink_after_uplink(const Downlink& dl);
  // One LLC frame more for the downlink TBF that waits or runs, while its final block has not
  // been built: the network keeps the TBF open while it has frames queued (44.060 9.3.1), the
  // frame going after the ones before it, length indicators where each ends (44.060 10.4.14).
  // False when no such TBF is open (a new one is then given with downlink_after_uplink).
  bool append_downlink(const std::vector<std::uint8_t>& frame);
  // Downlinks of an idle handset are assigned on the CCCH (see above) instead of the PACCH.
  void set_downlink_on_ccch(bool on) { ccch_downlink_ = on; }
  bool set_listening(const Listening& l);
  // The same from what the handset told the network: its IMSI (paging group on this cell) and
  // the NON_DRX_TIMER of its DRX parameter.
  bool listen_as(const std::string& imsi, std::uint8_t non_drx_timer);
  const Listening& listening() const { return listening_; }
  // The frames of the non-DRX period (GSM 04.60 5.5.1.5): the shorter of the handset's
  // NON_DRX_TIMER (24.008 10.5.5.6) and the cell's DRX_TIMER_MAX (04.60 12.24), both coded
  // 0 (none), 1 s, 2 s, 4 s ... 64 s; a frame is 120/26 ms.
  static unsigned non_drx_frames(std::uint8_t non_drx_timer, std::uint8_t drx_timer_max);
  // Whether `fn` starts a CCCH block the idle handset reads, `since_transfer` frames after its transfer ended.
  static bool handset_reads(const NetCell::Cell& c, const Listening& l, std::uint32_t fn, std::uint32_t since_transfer);
  const std::vector<CcchAssignment>& ccch_assignments() const { return ccch_assignments_; }
  const std::vector<std::uint32_t>& tbf_ends() const { return tbf_ends_; }
  // Coding schemes and faults (see above); false (nothing changed) for a value out of range.
  bool set_radio(const Radio& r);
  static bool radio_ok(const Radio& r);
  unsigned uplink_blocks_lost() const { return up_lost_; }
  // Downlink data blocks lost, duplicated, held back and sent again from a bitmap or a stall.
  struct DownFaults {
    unsigned lost = 0, duplicated = 0, reordered = 0, resent = 0;
  };
  const DownFaults& downlink_faults() const { return down_faults_; }
  // The handset's poll answers lost on command; polls of downlink TBFs left unanswered (all
  // TBFs); downlink TBFs given up after N3105_MAX of them in a row.
  unsigned answers_lost() const { return answers_lost_; }
  unsigned downlink_polls_unanswered() const { return dl_unanswered_; }
  unsigned downlink_tbfs_given_up() const { return dl_given_up_; }
  // Uplink TBFs assigned on the PACCH at the end of a downlink TBF whose PACKET DOWNLINK
  // ACK/NACK asked for one (its channel request description).
  unsigned uplinks_assigned_on_pacch() const { return uplinks_on_pacch_; }
  // Running uplink TBFs reallocated to the timeslots the class allows alone once the downlink
  // beside them was over.
  unsigned uplinks_widened() const { return uplinks_widened_; }
  // Concurrent TBFs: downlink TBFs assigned on the PACCH of a running uplink TBF; uplink TBFs
  // assigned beside a running downlink TBF.
  unsigned downlinks_beside_uplink() const { return dl_beside_ul_; }
  unsigned uplinks_beside_downlink() const { return ul_beside_dl_count_; }
  // Whether the downlink TBF runs (assigned, sending, or waiting for its final answer) beside a
  // running uplink TBF; state() is then the uplink's.
  bool downlink_beside() const { return dl_beside_.has_value(); }
  // Called with each uplink RLC data block the network keeps (the LLC above it): in BSN order
  // through the receive window, each block once (a block again or out of order waits or goes).
  void set_data_up_handler(std::function<void(const DataUp&)> h) { on_data_up_ = std::move(h); }

  State state() const { return state_; }
  const std::vector<Access>& accesses() const { return accesses_; }
  // The uplink data blocks received, as they came: the last kKeptDataUp to 2 x kKeptDataUp of
  // them (older ones are let go, so that a long transfer keeps the network's memory bounded).
  static constexpr std::size_t kKeptDataUp = 1024;
  const std::vector<DataUp>& data_up() const { return data_up_; }
  // Every uplink data block received, by timeslot, over the whole run.
  const std::array<unsigned, 8>& uplink_blocks_by_timeslot() const { return ul_received_ts_; }
  const std::vector<ControlUp>& control_up() const { return control_up_; }
  const std::vector<std::uint32_t>& ptcch_up() const { return ptcch_up_; }
  std::optional<std::uint32_t> tlli() const { return tlli_; }
  unsigned acks_sent() const { return acks_sent_; }
  unsigned downlink_blocks_sent() const { return dl_sent_; }
  // The downlink TBF's blocks kept for sending again: its window's, at most 64 (and the newest).
  std::size_t downlink_blocks_kept() const { return dl_blocks_.size(); }
  // Whether a downlink TBF waits, runs or waits for its final answer.
  bool downlink_pending() const { return dl_.has_value(); }
  // The frame of the uplink block in which the last poll is to be answered.
  std::uint32_t poll_fn() const { return poll_fn_; }
  // Polled final PACKET UPLINK ACK/NACKs the handset left unanswered (all TBFs).
  unsigned final_acks_unanswered() const { return final_unanswered_; }
  // Uplink TBFs given up: N3103 final acknowledgements unanswered, or N3101_MAX periods silent.
  unsigned uplink_tbfs_given_up() const { return ul_given_up_; }

  // ---- GSM 04.18 and 04.60 messages, public for tests --------------------------------------------
  // IMMEDIATE ASSIGNMENT of a dynamic uplink TBF on the cell's PDCH, answering `ra` sent in `access_fn`.
  static Block immediate_assignment_ul(const NetCell::Cell& c, std::uint8_t ra, std::uint32_t access_fn,
                                       const Uplink& ul);
  // IMMEDIATE ASSIGNMENT of a single uplink block in `start_fn` (two-phase access), answering
  // `ra` sent in `access_fn`.
  static Block immediate_assignment_single_block(const NetCell::Cell& c, std::uint8_t ra, std::uint32_t access_fn,
                                                 std::uint32_t start_fn, const Uplink& ul);
  // PACKET UPLINK ASSIGNMENT to a TLLI: a dynamic uplink TBF on the PDCH (TFI, USF, coding
  // scheme, timing advance and its index), answering a PACKET RESOURCE REQUEST.
  // `timeslots` (bit n: timeslot n; 0: the PDCH's own) carry its USF and GAMMA.
  static Block packet_uplink_assignment(const NetCell::Cell& c, std::uint32_t tlli, const Uplink& ul,
                                        std::uint8_t timeslots = 0);
  // IMMEDIATE ASSIGNMENT of a downlink TBF to `tlli` on the cell's PDCH, sent in `fn`, the TBF
  // starting in `start_fn` (the downlink's RLC mode, timing advance and its index).
  static Block immediate_assignment_dl(const NetCell::Cell& c, std::uint32_t tlli, std::uint32_t fn,
                                       std::uint32_t start_fn, const Uplink& ul, const Downlink& dl);
  // PACKET UPLINK ACK/NACK: the commanded coding scheme, SSN, the 64-bit received block bitmap,
  // final, the TLLI for contention resolution; the MAC header's USF, poll (S/P with RRBP 0).
  static Block packet_uplink_ack_nack(const Uplink& ul, bool final, std::uint8_t ssn, std::uint64_t rbb,
                                      std::optional<std::uint32_t> tlli, std::uint8_t usf, bool poll);
  // PACKET DOWNLINK ASSIGNMENT to a TLLI: the timeslots (bit n: timeslot n; 0: the PDCH's own)
  // with their GAMMA, TFI, RLC mode, timing advance and its index; polled (RRBP 0) when `poll`;
  // CONTROL_ACK 1 when `control_ack` (a new TBF for a handset whose T3192 runs, 44.060 11.2.7).
  static Block packet_downlink_assignment(const NetCell::Cell& c, std::uint32_t tlli, const Uplink& ul,
                                          const Downlink& dl, std::uint8_t usf, std::uint8_t timeslots = 0,
                                          bool poll = false, bool control_ack = false);
  // Whether a type 1 handset of multislot class `cls` (1..12) receives on `rx` and transmits on
  // `tx` (bit n: timeslot n) in one TDMA frame: the class's Rx, Tx and Sum, and the uplink
  // timeslots three timeslots after the downlink ones clear of the receptions by Ttb before and
  // Tra after (GSM 05.02 Annex B, 05.10 6.7).
  static bool multislot_fits(std::uint8_t cls, std::uint8_t rx, std::uint8_t tx);
  // The timeslots of the downlink TBF, with the one its poll answers go on; of an uplink TBF
  // beside a downlink TBF on `dl` (0: none). Chosen among `pdch` (bit n: timeslot n), always with
  // `pacch`: the most the class allows, the lowest timeslots first.
  static std::uint8_t downlink_timeslots(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch,
                                         std::uint8_t* poll_ts);
  static std::uint8_t uplink_timeslots(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch, std::uint8_t dl);
  // Concurrent TBFs: the downlink TBF's timeslots beside a running uplink TBF on `ul`, its poll
  // answers on one of the uplink's (the handset receives on both TBFs' timeslots, the USF's
  // too); the uplink TBF's beside a running downlink TBF on `dl` whose poll answers go on
  // `poll_ts`, which it includes. The most the class allows, the lowest timeslots first.
  static std::uint8_t downlink_beside_uplink(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch, std::uint8_t ul,
                                             std::uint8_t* poll_ts);
  static std::uint8_t uplink_beside_downlink(std::uint8_t cls, std::uint8_t pdch, std::uint8_t dl,
                                             std::uint8_t poll_ts);
  // The timeslots of the TBFs running now (bit n: timeslot n; 0: none).
  std::uint8_t uplink_timeslots_now() const { return ul_ts_; }
  std::uint8_t downlink_timeslots_now() const { return dl_ts_; }
  // Downlink data blocks sent per timeslot.
  const std::array<unsigned, 8>& downlink_blocks_by_timeslot() const { return dl_sent_ts_; }
  // A CS-1 downlink RLC data block (no length indicator unless `last`).
  static Block downlink_data(std::uint8_t tfi, std::uint8_t bsn, bool last, const std::uint8_t* data, std::size_t n,
                             std::uint8_t usf, bool poll);
  // The same in coding scheme `cs` (0..3): `n` up to its data octets; fewer end the frame with a
  // length indicator.
  static PdchBlock downlink_data_cs(std::uint8_t cs, std::uint8_t tfi, std::uint8_t bsn, bool last,
                                    const std::uint8_t* data, std::size_t n, std::uint8_t usf, bool poll);
  static Block downlink_dummy(std::uint8_t usf);
  // PTCCH/D block: the timing advance of index `tai`, 127 at the others.
  static Block ptcch_down(std::uint8_t tai, std::uint8_t ta);
  // Whether a frame starts a 52-multiframe radio block, a PTCCH/D block.
  static bool pdch_block_start(std::uint32_t fn);
  static bool ptcch_down_start(std::uint32_t fn) { return fn % 104 == 12; }
  // Whether the packet side serves a handset on cell `c` (SI13 on its BCCH, access-grant blocks).
  static bool serves(const NetCell::Cell& c);
  // The cell whose flows it runs: the first one, then the GPRS cell of the handset's latest
  // packet access made while it had no flow running.
  std::uint16_t serving_arfcn() const { return arfcn_; }

 private:
  friend class NetNetwork;  // routes the air between this side and the dedicated one
  std::optional<std::vector<std::uint8_t>> down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                AirChannel& kind);
  std::optional<PdchBlock> own_down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel& kind);
  void tag(bool uplink, std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, std::uint8_t& chan_type,
           std::uint8_t& sub_slot) const;
  void up(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind, const std::vector<std::uint8_t>& d);
  std::optional<PdchBlock> pdch_down(std::uint32_t fn, std::uint8_t ts);
  std::optional<Block> ccch_downlink(const NetCell::Cell& c, std::uint32_t fn, AirChannel& kind);
  // Every PDCH's block of the period starting in `fn`: the PDCH's own timeslot first (decide),
  // then the others of the multislot TBFs (decide_more).
  void decide_period(std::uint32_t fn);
  std::uint8_t control_ts() const;
  PdchBlock decide(std::uint32_t fn, std::uint8_t tn);
  PdchBlock decide_more(std::uint32_t fn, std::uint8_t ts);
  // The USF the block of this period on `ts` carries: the uplink TBF's, unless the uplink block it
  // would grant is taken by a poll's answer (the handset sends that answer there, 44.060 10.4.5).
  std::uint8_t usf_on(std::uint8_t ts);
  bool answer_due_after(std::uint8_t ts);
  std::vector<std::pair<std::uint32_t, std::uint8_t>> answers_due_;  // uplink blocks (frame, timeslot) polled for
  std::uint32_t period_fn_ = 0;
  bool usf_went_ = false;  // the uplink TBF's USF went in this period on one of its timeslots
  std::uint8_t pdch_tn() const;
  std::uint8_t cell_pdchs() const;
  // The downlink TBF's data block for this period on timeslot `ts` (nothing: the period carries
  // a dummy); a polled block waits for the timeslot the poll answers go on.
  std::optional<PdchBlock> downlink_block(std::uint32_t fn, std::uint8_t ts);
  std::optional<PdchBlock> next_downlink_block();
  bool fill_downlink(std::size_t room, std::vector<std::uint8_t>& lis, std::vector<std::uint8_t>& data,
                     bool may_end_tbf);
  void put_on_air(PdchBlock& b, bool poll, std::uint32_t fn);
  void take_downlink_ack(std::uint8_t ssn, std::uint64_t rbb);
  void apply_radio(std::uint32_t fn);
  bool draw(unsigned per_mille);
  void start_downlink();
  void start_uplink();
  // The single block a two-phase access granted in access-grant block `grant_fn` gets.
  static std::uint32_t single_block_fn(std::uint32_t grant_fn);
  std::uint64_t bitmap(std::uint8_t ssn) const;
  Air& air_;
  NetCell& net_;
  std::uint16_t arfcn_;
  std::optional<Uplink> ul_;
  std::optional<Downlink> dl_;
  State state_ = State::kIdle;
  std::vector<Access> accesses_;
  std::vector<std::pair<Access, std::uint32_t>> grants_;  // the access and the access-grant block answering it
  std::vector<DataUp> data_up_;
  std::array<unsigned, 8> ul_received_ts_{};
  std::vector<ControlUp> control_up_;
  std::vector<std::uint32_t> ptcch_up_;
  std::array<bool, 128> received_{};
  std::optional<std::uint8_t> highest_;
  std::array<std::optional<DataUp>, 128> up_store_;  // the receive window, by BSN
  std::uint8_t up_vq_ = 0;                           // V(Q): the oldest block not yet come
  bool up_last_taken_ = false;                       // the block with CV 0 handed on
  std::optional<std::uint32_t> tlli_;
  unsigned since_ack_ = 0, acks_sent_ = 0;
  bool ack_due_ = false, final_due_ = false;
  std::uint32_t poll_fn_ = 0;
  unsigned final_repeats_ = 0, final_unanswered_ = 0;
  bool assignment_due_ = false;
  bool uplink_assignment_due_ = false;  // a PACKET RESOURCE REQUEST came: its assignment goes next
  unsigned blocks_since_assignment_ = 0;
  unsigned dl_sent_ = 0;
  std::optional<std::uint32_t> last_block_fn_;
  std::array<PdchBlock, 8> period_;  // the last period's blocks by timeslot
  // Multislot: the handset's class; the TBFs' timeslots, the downlink's poll timeslot; the
  // timeslots a polled PACKET DOWNLINK ASSIGNMENT widens the downlink TBF to once acknowledged,
  // and the uplink block its answer is due in.
  std::uint8_t ms_class_ = 1;
  std::uint8_t ul_ts_ = 0, dl_ts_ = 0, dl_poll_ts_ = 0;
  std::uint8_t ul_beside_dl_ = 0;  // the downlink timeslots the handset keeps beside the uplink TBF asked for
  std::uint8_t dl_widen_ts_ = 0, dl_widen_poll_ts_ = 0;
  bool dl_widen_due_ = false;
  unsigned dl_widen_tries_ = 0;
  std::optional<std::uint32_t> dl_widen_answer_fn_;
  std::array<unsigned, 8> dl_sent_ts_{};
  std::function<void(const DataUp&)> on_data_up_;
  bool ccch_downlink_ = false;
  bool pacch_in_t3192_ = false;
  Listening listening_;
  std::optional<std::uint32_t> idle_since_;  // the frame the handset's last TBF ended
  bool ia_due_ = false;
  std::uint32_t dl_start_fn_ = 0;
  std::vector<CcchAssignment> ccch_assignments_;
  std::vector<std::uint32_t> tbf_ends_;
  // The TBFs ended in `fn`; the handset reads the CCCH again `idle_after` frames later.
  void back_to_idle(std::uint32_t fn, std::uint32_t idle_after);
  void uplink_lost(std::uint32_t fn);
  bool ul_started_ = false, up_data_seen_ = false;  // the uplink TBF's data: any yet, any this period
  unsigned n3101_ = 0, ul_given_up_ = 0;
  Block last_ia_{};
  // Radio link: changes waiting for their frame, what applies now, the faults' generator.
  std::vector<Radio> radio_due_;
  std::optional<std::uint8_t> cs_up_, cs_down_;
  unsigned up_loss_ = 0, down_loss_ = 0, down_dup_ = 0, down_reorder_ = 0, answer_loss_ = 0;
  unsigned answers_lost_ = 0, dl_unanswered_ = 0, dl_given_up_ = 0;
  unsigned n3105_ = 0;            // polls of the downlink TBF unanswered in a row
  bool dl_uplink_asked_ = false;  // a PACKET DOWNLINK ACK/NACK of the TBF asked for an uplink TBF
  bool dl_suspended_ = false;     // the downlink TBF holds its blocks while the uplink TBF it asked for runs
  // Concurrent TBFs: on (the default); the downlink TBF's own state (kDownlinkAssigned, kDownlink, kDone)
  // while it runs beside an uplink TBF, state_ being the uplink's.
  bool concurrent_ = true;
  std::optional<State> dl_beside_;
  unsigned dl_beside_ul_ = 0, ul_beside_dl_count_ = 0;
  State dl_state() const { return dl_beside_ ? *dl_beside_ : state_; }
  void set_dl_state(State s) {
    if (dl_beside_)
      dl_beside_ = s;
    else
      state_ = s;
  }
  // The downlink TBF beside the uplink one ended (final answer, or given up): the uplink runs on.
  void end_downlink_beside();
  // The handset's T3192: the frame its last downlink TBF ended by its final acknowledgement (the
  // final PACKET DOWNLINK ACK/NACK, or the control acknowledgement of an unacknowledged TBF's last
  // block); a new downlink assigned within T3192 of it carries CONTROL_ACK 1.
  std::optional<std::uint32_t> dl_final_fn_;
  bool t3192_running(std::uint32_t fn) const;
  bool t3192_listening(std::uint32_t fn) const;
  // Whether the running downlink TBF is kept open once its queue runs dry (Radio::dl_idle_ms).
  bool delayed_release() const { return dl_idle_frames_ != 0 && dl_ && dl_->acknowledged; }
  unsigned ul_tbfs_ = 0, uplinks_on_pacch_ = 0, uplinks_widened_ = 0;
  static constexpr std::uint8_t kCvNotCounting = 15;  // 04.60 9.3.1: CV 15 before the countdown
  std::uint32_t rng_ = 0x2545F491;
  unsigned up_lost_ = 0;
  DownFaults down_faults_;
  // The downlink TBF's blocks by index (BSN = index mod 128) and their state, the payload octets
  // put into blocks, V(A) as an index; a block held back, a block to go again; the outstanding poll.
  enum class DlState : std::uint8_t { kSent, kAcked, kNacked };
  // The TBF's LLC frames; the next octet to go into a new block (frame index, octet in it).
  std::vector<std::vector<std::uint8_t>> dl_frames_;
  std::size_t dl_octets_ = 0, dl_fi_ = 0, dl_off_ = 0;
  bool dl_final_built_ = false;  // the final block (FBI 1) is built: no frame joins any more
  // Delayed release: its length in frames (0: none); the frame the queue last ran dry in (the
  // block ending its last frame built); the frame of the block being decided.
  std::uint32_t dl_idle_frames_ = 0;
  std::optional<std::uint32_t> dl_drained_fn_;
  // Radio::dl_idle_ack_ms in frames (0: the drained block asks); the ask it makes still owed.
  std::uint32_t dl_idle_ack_frames_ = 0;
  bool dl_idle_ack_owed_ = false;
  std::uint32_t block_fn_ = 0;
  // The TBF's blocks and their states, by index from its first block: only those from the
  // oldest unacknowledged one on are kept (and the newest, which an idle TBF sends again as
  // filler), so that a long TBF keeps the network's memory bounded by its window.
  std::deque<PdchBlock> dl_blocks_;
  std::deque<DlState> dl_state_;
  std::size_t dl_base_ = 0;  // the index of dl_blocks_.front()
  std::size_t dl_vs() const { return dl_base_ + dl_blocks_.size(); }
  PdchBlock& dl_block(std::size_t i) { return dl_blocks_[i - dl_base_]; }
  DlState& dl_st(std::size_t i) { return dl_state_[i - dl_base_]; }
  void dl_forget_acknowledged();
  std::vector<bool> dl_poll_;  // whether the block asks for a poll the first time it goes
  std::size_t dl_va_ = 0;
  unsigned dl_since_poll_ = 0;
  bool dl_poll_owed_ = false;  // a poll a block beside the answer timeslot went without: the next one there asks
  std::optional<PdchBlock> dl_held_, dl_again_;
  std::optional<std::uint32_t> dl_answer_fn_;  // the uplink block a poll's answer is due in
};

}  // namespace board
