// A stand-in for the GPRS data path above layer 1 (MAC, RLC and LLC), for
// tests that run the booted layer 1 and the DSP model against the scripted
// network's packet side (board::NetPacket, board::NetSgsn) on a GPRS cell
// without PBCCH:
//   - MAC: the one-phase packet access on the CCCH (as RR orders it from
//     packet idle), the transfer orders of an uplink TBF with the TLLI and of
//     a downlink TBF (the PDCH on the cell's timeslot, dynamic allocation),
//     the PACKET CONTROL ACKNOWLEDGEMENT of a polled block (GSM 04.60 11.2.2).
//     From packet idle (its paging group in DRX mode, every CCCH block in the
//     non-DRX period after a transfer) the IMMEDIATE ASSIGNMENT of a downlink
//     TBF for its TLLI, as RR hands it to the MAC (04.18 10.5.2.16 "HH 01"):
//     the downlink TBF entered at the TBF starting time, its polls answered
//     with the PACKET DOWNLINK ACK/NACK (04.60 11.2.6, final once the block
//     with FBI came) and, T3192 after the final one, packet idle again; the
//     uplink TBF left for packet idle once the final PACKET UPLINK ACK/NACK's
//     poll is answered, so that the next frames take a new access.
//   - RLC: LLC frames cut into CS-1 uplink data blocks with the TLLI and the
//     length indicators of GSM 04.60 10.4.14, the countdown value counting
//     down to 0; the downlink blocks layer 1 hands up are read and their
//     buffers given back; the data blocks of the downlink TBF are put together
//     into LLC frames.
//   - LLC: UI frames (3GPP TS 44.064 6.4.2: SAPI 1 or 7, N(U) counting up,
//     protected mode) whose FCS the DSP's LLC frame job writes (and ciphers
//     with GEA/3 once a key is assigned), run from the RLC's task; received
//     frames are checked (and deciphered) by the same job. The services it
//     offers GMM are those of LLC management: LLM_UNITDATA_REQ/IND,
//     LLM_ASSIGN_REQ, LLM_SUSPEND_REQ/CNF, LLM_RESUME_REQ, LLM_TRIGGER_REQ,
//     LLM_FLUSH_BUFFER_REQ and LLM_STATUS_IND, with GMM's transmission and
//     trace calls made from the LLC's task while GMM runs (call_gmm_hooks).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/net_cell.h"
#include "board/net_packet.h"
#include "dsp.h"
#include "l1_rig.h"
#include "l23llc.h"

namespace gprs_datapath {

using Block = std::array<std::uint8_t, 23>;

struct Config {
  std::uint16_t arfcn = l1_rig::kArfcn;
  std::uint8_t bsic = 7;
  std::uint8_t pdch_tn = 2;
  std::uint32_t tlli = 0xC0001234;
  std::uint8_t ul_tfi = 3, usf = 2, dl_tfi = 5, tai = 1;
  bool call_gmm_hooks = false;  // GMM's transmission, READY-timer and trace calls (GMM running)
  // Packet idle: the paging group's 51-multiframe (of BS_PA_MFRMS) and paging block, and the
  // non-DRX period after a transfer (frames; 0: none); T3192 of the cell (500 ms).
  std::uint8_t paging_mfrm = 0, paging_index = 0;
  unsigned non_drx_frames = 0;
  unsigned t3192_frames = 109;
};

// A downlink TBF's IMMEDIATE ASSIGNMENT (3GPP TS 44.018 9.1.18, IA rest octets "HH 01").
struct DownlinkAssignment {
  std::uint32_t tlli = 0;
  std::uint8_t tn = 0;
  std::uint16_t arfcn = 0;
  std::uint8_t ta = 0;
  std::uint8_t tfi = 0;
  std::uint8_t tsc = 0;
  bool rlc_unacknowledged = false;
  bool polling = false;  // a control acknowledgement asked for in the block of the starting time
  std::optional<std::uint8_t> tai;
  std::optional<std::uint16_t> start_fn;  // FN mod 42432 of the TBF starting time
};
// The assignment in a 23-octet CCCH block (L2 pseudo length first); nothing for another
// message, a dedicated channel, an uplink or second-part assignment or a short block.
std::optional<DownlinkAssignment> DecodeDownlinkIa(const Block& b);
// A PACKET DOWNLINK ASSIGNMENT on the PACCH (04.60 11.2.7), as a downlink assignment: the TLLI
// or the global TFI it is addressed to, the lowest timeslot of its allocation, the carrier of its
// frequency parameters (the serving carrier's, 0, without them), the absolute starting time.
struct PacchDownlinkAssignment {
  DownlinkAssignment a;
  std::optional<std::uint32_t> tlli;
  std::optional<std::uint8_t> ul_tfi, dl_tfi;  // global TFI addressing
  std::uint8_t timeslots = 0;
};
// The message in a downlink RLC/MAC control block; nothing for another message, a hopping
// channel, a relative starting time, an assignment without a downlink TFI or a cut block.
std::optional<PacchDownlinkAssignment> DecodePacketDownlinkAssignment(const Block& b);
// An uplink TBF's IMMEDIATE ASSIGNMENT (04.18 9.1.18, IA rest octets "HH 00", dynamic allocation).
struct UplinkAssignment {
  std::uint8_t tn = 0;
  std::uint16_t arfcn = 0;
  std::uint8_t tsc = 0;
  std::uint8_t ta = 0;
  std::uint8_t ra = 0;  // the request reference's access
  std::uint8_t tfi = 0;
  std::uint8_t usf = 0;
  bool granularity4 = false;
  std::uint8_t alpha = 0, gamma = 0;
  std::optional<std::uint8_t> tai;
};
// The assignment in a 23-octet CCCH block (L2 pseudo length first); nothing for another
// message, a downlink, single-block or fixed-allocation assignment, a hopping channel or a cut block.
std::optional<UplinkAssignment> DecodeUplinkIa(const Block& b);
// FN mod 42432 of a starting time's T1', T3, T2 (04.18 10.5.2.38).
std::uint16_t StartingTimeFn(std::uint16_t t1t3t2);

// ---- RLC/MAC blocks (no rig needed) ------------------------------------------------------------
// LLC frames in CS-1 uplink data blocks of TFI `tfi`, each block with the TLLI (contention not
// resolved), BSN from 0, CV counting down to 0 (BS_CV_MAX 15); a frame ending inside a block gets
// its length indicator (M 1 when another frame follows in it).
std::vector<Block> UplinkBlocks(std::uint8_t tfi, std::uint32_t tlli,
                                const std::vector<std::vector<std::uint8_t>>& frames);
// LLC frames put back together from CS-1 downlink data blocks of one TBF in BSN order (length
// indicators read within the block; a block with none continues the frame; the final block
// ends it).
class DownlinkFrames {
 public:
  // The frames this block ends.
  std::vector<std::vector<std::uint8_t>> take(const Block& b);
  unsigned bad_blocks() const { return bad_; }

 private:
  std::vector<std::uint8_t> partial_;
  unsigned bad_ = 0;
};
// The PACKET CONTROL ACKNOWLEDGEMENT (CTRL_ACK 11) of `tlli`.
Block ControlAckBlock(std::uint32_t tlli);
// The PACKET DOWNLINK ACK/NACK (04.60 11.2.6) of downlink TFI `tfi`: final ack indication,
// SSN, the received block bitmap (bit i-1 set: BSN SSN-i received), a channel quality report.
Block DownlinkAckNackBlock(std::uint8_t tfi, bool final, std::uint8_t ssn, std::uint64_t rbb);

// The order of the DSP's LLC frame job for `frame` (3GPP TS 44.064: the FCS in its last three
// octets, over the whole frame in protected mode, else over the header and the first four
// information octets; `uplink` gives the direction). With a key (`kc`), GEA/3 from the
// information field on, its input from IOV-UI, the SAPI and N(U) (44.064 A.2.1).
t_dsp_LLCParam LlcJobOrder(std::vector<std::uint8_t>& frame, bool uplink, bool protected_mode,
                           const std::array<std::uint8_t, 8>* kc, std::uint32_t iov_ui, std::uint8_t sapi,
                           std::uint16_t nu);

// ---- The stand-in on the layer-1 rig -----------------------------------------------------------
// The scripted network's GPRS cell without PBCCH (SI13 on the BCCH) that the stand-in works
// with: the configuration's carrier, BSIC and PDCH, combined CCCH, one access-grant block,
// paging every second multiframe.
board::NetCell::Cell PacketCell(const Config& c);
// Synchronised on `arfcn` as RR orders it (PH_IS_BCCH_REQ): true once layer 1 hands up a
// block of the cell's CCCH, within 3000 frames.
bool SyncOnBcch(l1_rig::Rig& rig, std::uint16_t arfcn);

class DataPath {
 public:
  // A downlink block layer 1 handed up: its frame (L1S's numbering), TFI/BFI octet, octets.
  struct Received {
    std::uint16_t frame;
    std::uint8_t bfi;
    Block data;
  };
  // What LLC management sends to its users: the operation type and the message body.
  using Sink = std::function<void(std::uint16_t op, const std::vector<std::uint8_t>& body)>;

  DataPath(l1_rig::Rig& rig, const Config& c);

  // Runs n frames, taking what layer 1 sends to RR and the MAC and reading every downlink block.
  void frames(unsigned n);
  // Posts an action at the next frame interrupt (an L1S order) and runs that frame.
  void post(std::function<void()> fill);
  // Synchronised on the cell and in GSM idle as RR orders it (its own paging group 0).
  bool camp();
  // The one-phase packet access on the CCCH (cause 0x78) ordered from packet idle.
  void one_phase_access();
  // The transfer order: the uplink TBF, the downlink TBF or both on the PDCH; the frame boundary
  // moves to the PDCH's timeslot when `move_boundary`.
  void enter_transfer(bool uplink, bool downlink, bool move_boundary);
  // Back in packet idle on the CCCH (the frame boundary on timeslot 0 again): every CCCH block
  // read during the non-DRX period, then the paging block only.
  void enter_packet_idle();
  // The downlink assignment for the TLLI read on the CCCH since the last call (RR's test of
  // the TLLI, then the MAC's reading of the rest octets).
  std::optional<DownlinkAssignment> take_downlink_assignment();
  // The downlink TBF of an assignment, entered at its starting time (the order goes ahead and
  // layer 1 holds it until then); false without a starting time or for another PDCH.
  bool enter_downlink_tbf(const DownlinkAssignment& a);
  // Runs the downlink TBF: its frames delivered, its polls answered, and T3192 after the final
  // PACKET DOWNLINK ACK/NACK packet idle again; false when that did not come within `max_frames`.
  bool run_downlink_tbf(unsigned max_frames);
  // Polls of the downlink TBF answered: a data block's with the PACKET DOWNLINK ACK/NACK (final
  // once its last block came), a control block's with the control acknowledgement; true once
  // the final one was sent.
  bool answer_downlink_polls();
  bool in_packet_idle() const { return boundary_ts_ == 0 && idle_; }
  unsigned ccch_blocks_read() const { return ccch_read_; }
  // Queues RLC blocks in the uplink data queue (from the RLC's task).
  void queue_uplink(const std::vector<Block>& blocks);
  // Answers every polled downlink control block with the control acknowledgement; true when one was.
  bool answer_polls();
  // The control acknowledgement of a block polled in `frame` (L1S's numbering), sent in the
  // block 13 frames later (RRBP 0).
  void answer_poll(std::uint16_t frame);
  // A control block sent in answer to a poll of `frame` (RRBP 0).
  void answer_poll_with(std::uint16_t frame, const Block& b);

  // ---- LLC ------------------------------------------------------------------------------------
  // A UI frame on `sapi` whose FCS (and, with a key assigned, GEA/3 ciphering) the DSP's LLC frame
  // job makes from the RLC's task; false when the job does not end within 19 frames.
  bool make_ui(std::uint8_t sapi, const std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& frame,
               bool cipher = false);
  // A received frame checked (and deciphered) by the DSP's job; nothing when its FCS is wrong.
  std::optional<std::vector<std::uint8_t>> check_ui(const std::vector<std::uint8_t>& frame);
  // LLC management's services (the request's body as the primitive carries it).
  void llm_request(std::uint16_t op, const void* body);
  void set_sink(Sink s) { sink_ = std::move(s); }
  // LLM_STATUS_IND to the sink: 0 the uplink transfer failed, 1 the uplink access was refused.
  void report_status(std::uint8_t status);
  // Frames waiting to be sent (queued by LLM_UNITDATA_REQ): built and sent in one uplink TBF.
  bool send_waiting();
  // The downlink blocks of the downlink TBF read so far, put together into frames and each
  // delivered as LLM_UNITDATA_IND (a unit-data indication: SAPI 1 or 7, FCS correct).
  void deliver_downlink();
  std::optional<std::uint32_t> tlli() const { return tlli_; }
  bool suspended() const { return suspended_; }
  std::size_t waiting() const { return waiting_.size(); }

  const std::vector<Received>& blocks() const { return blocks_; }
  const Config& config() const { return c_; }
  l1_rig::Rig& rig() { return rig_; }

 private:
  void take_blocks();
  void take_ccch(const std::vector<power_rig::Received>& rr);
  void order_idle(std::uint8_t paging_action);
  void transfer_order(bool uplink, bool downlink, bool move_boundary, std::optional<std::uint16_t> at);
  l1_rig::Rig& rig_;
  Config c_;
  std::size_t seen_[256] = {};
  std::vector<Received> blocks_;
  std::size_t polls_seen_ = 0, downlink_seen_ = 0;
  Sink sink_;
  // LLC management's state.
  std::optional<std::uint32_t> tlli_, old_tlli_;
  std::array<std::uint8_t, 8> kc_{};
  std::uint8_t algorithm_ = 0;  // 0 none, 1 GEA/3 (the one algorithm this handset ciphers with)
  bool suspended_ = false;
  std::array<std::uint16_t, 16> nu_{};
  std::uint32_t iov_ui_ = 0;
  struct Waiting {
    std::uint8_t sapi;
    std::vector<std::uint8_t> l3;
    std::array<std::uint8_t, 3> reference;
    bool from_gmm;
    bool cipher;
  };
  std::deque<Waiting> waiting_;
  DownlinkFrames down_;
  // The MAC's state around the TBFs.
  std::uint8_t boundary_ts_ = 0;  // the timeslot layer 1's frame boundary is on
  bool idle_ = true;
  unsigned drx_in_ = 0;  // frames until the non-DRX period ends (0: not running)
  unsigned ccch_read_ = 0;
  std::deque<DownlinkAssignment> assignments_;
  std::size_t dl_tbf_from_ = 0;  // the first received block of the running downlink TBF
  bool final_sent_ = false;
};

}  // namespace gprs_datapath
