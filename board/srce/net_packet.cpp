#include "board/net_packet.h"

#include <algorithm>
#include <bit>

namespace board {

namespace {

constexpr std::uint8_t kPadding = 0x2B;
constexpr std::uint8_t kUnusedUsf = 7;
// GSMTAP channel type of the PTCCH (the capture's name for PTCCH/U and PTCCH/D bursts).
constexpr std::uint8_t kGsmtapPtcch = 0x0E;
// First frame (FN mod 52) of the 52-multiframe's blocks B0..B11 (GSM 05.02 clause 7, table 6).
constexpr std::uint8_t kPdchT[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
// RLC/MAC message types (GSM 04.60 11.2.0.1 downlink, 11.2.0.2 uplink).
constexpr std::uint8_t kMtDownlinkAssignment = 0x02, kMtUplinkAssignment = 0x0A, kMtUplinkAckNack = 0x09,
                       kMtDownlinkDummy = 0x25;
constexpr std::uint8_t kMtControlAck = 0x01, kMtDownlinkAckNack = 0x02, kMtResourceRequest = 0x05;
// A downlink TBF's payload at most (an LLC frame is at most 1,560 octets; tests carry more).
constexpr std::size_t kMaxDownlinkOctets = 1 << 20;
// RLC window size and sequence number space of GPRS (04.60 9.1.9).
constexpr std::size_t kWs = 64, kSns = 128;
constexpr std::uint32_t kRrbp0Frames = 13;  // RRBP 0: the answer in the block 13 frames later (04.60 10.4.5)
// T3192 as the cell's GPRS cell options give it (code 0: 500 ms) in whole frames: after its final
// PACKET DOWNLINK ACK/NACK the handset stays on the PDCH this long before it is back in packet idle.
constexpr std::uint32_t kT3192Frames = 109;
// T3193, which the network starts at that final answer and keeps above T3192 (44.060 13.1): the
// handset's T3192 starts once its answer has gone and runs in whole ticks, so it may still run a few
// frames past 109 from the answer's frame. Until T3193 is over a new downlink assignment treats
// T3192 as running (CONTROL_ACK 1, which a handset past T3192 takes as any assignment).
constexpr std::uint32_t kT3193Frames = kT3192Frames + kRrbp0Frames;

// Type 1 multislot classes 1..12 (GSM 05.02 Annex B table B.1): the most timeslots received,
// transmitted and both in a TDMA frame; Ttb, free timeslots from a reception to a transmission;
// Tra, from a transmission to a reception (with the neighbour cell measurement).
struct MultislotClass {
  std::uint8_t rx, tx, sum, ttb, tra;
};
constexpr MultislotClass kMultislot[12] = {{1, 1, 2, 2, 4}, {2, 1, 3, 2, 3}, {2, 2, 3, 2, 3}, {3, 1, 4, 1, 3},
                                           {2, 2, 4, 1, 3}, {3, 2, 4, 1, 3}, {3, 3, 4, 1, 3}, {4, 1, 5, 1, 2},
                                           {3, 2, 5, 1, 2}, {4, 2, 5, 1, 2}, {4, 3, 5, 1, 2}, {4, 4, 5, 1, 2}};

unsigned Ones(unsigned m) {
  unsigned n = 0;
  for (; m != 0; m &= m - 1) ++n;
  return n;
}

// An assignment's timeslot field order: timeslot 0 first.
bool OnTs(std::uint8_t timeslots, unsigned t) { return ((timeslots >> t) & 1u) != 0; }

// A CSN.1 writer over octets filled with the spare padding 0x2B: values most
// significant bit first; L and H are the padding's bit at that position or its inverse.
class Csn {
 public:
  explicit Csn(std::size_t octets) : b_(octets, kPadding) {}
  Csn& put(std::uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit(((v >> i) & 1) != 0);
    return *this;
  }
  Csn& lh(bool high) {
    const bool pad = ((kPadding >> (7 - pos_ % 8)) & 1) != 0;
    bit(high != pad);
    return *this;
  }
  const std::vector<std::uint8_t>& octets() const { return b_; }

 private:
  void bit(bool v) {
    if (pos_ >= b_.size() * 8) return;
    const std::uint8_t m = static_cast<std::uint8_t>(0x80u >> (pos_ % 8));
    b_[pos_ / 8] = static_cast<std::uint8_t>(v ? (b_[pos_ / 8] | m) : (b_[pos_ / 8] & ~m));
    ++pos_;
  }
  std::vector<std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// A control block: downlink MAC header (04.60 10.3.1: payload type 01, RRBP 0, S/P, USF) and 22 message octets.
NetPacket::Block control(const Csn& m, std::uint8_t usf, bool poll) {
  NetPacket::Block b;
  b[0] = static_cast<std::uint8_t>(0x40 | (poll ? 0x08 : 0x00) | (usf & 7));
  std::copy_n(m.octets().begin(), 22, b.begin() + 1);
  return b;
}

// The start of a packet assignment to a TLLI: message type, page mode normal, no persistence
// levels, the TLLI, no message escape (04.60 11.2.7, 11.2.29).
void AssignmentHead(Csn& m, std::uint8_t type, std::uint32_t tlli) {
  m.put(type, 6).put(0, 2).put(0, 1);
  m.put(2, 2).put(tlli, 32).put(0, 1);
}

// T1' (5 bits), T3 (6), T2 (5) of a frame, as a request reference and a TBF starting time carry
// them (04.18 10.5.2.30, 10.5.2.38).
std::uint16_t T1T3T2(std::uint32_t f) {
  return static_cast<std::uint16_t>((f / 1326 % 32) << 11 | (f % 51) << 5 | (f % 26));
}

// An IMMEDIATE ASSIGNMENT of a TBF on the cell's PDCH: its 12 octets before the rest octets,
// padding after them; the request reference is `ra` with frame `ref_fn`.
NetPacket::Block ImmediateAssignmentHead(const NetCell::Cell& c, bool downlink, std::uint8_t ra, std::uint32_t ref_fn,
                                         std::uint8_t ta) {
  const std::uint16_t arfcn = c.air.arfcn;
  const std::uint16_t ref = T1T3T2(ref_fn);
  NetPacket::Block b;
  b.fill(kPadding);
  const std::uint8_t head[12] = {
      static_cast<std::uint8_t>(11 << 2 | 1),  // L2 pseudo length (04.06 Bbis)
      0x06, 0x3F,                              // RR, IMMEDIATE ASSIGNMENT
      // A TBF, uplink or downlink (10.5.2.25b); page mode.
      static_cast<std::uint8_t>((downlink ? 0x30 : 0x10) | (c.page_mode & 3)),
      // Packet channel description (10.5.2.25a): channel type 00001, TN; TSC, no hopping, ARFCN.
      static_cast<std::uint8_t>(0x08 | (c.gprs.pdch_tn & 7)),
      static_cast<std::uint8_t>((c.air.bsic & 7) << 5 | ((arfcn >> 8) & 3)), static_cast<std::uint8_t>(arfcn),
      // Request reference (10.5.2.30).
      ra, static_cast<std::uint8_t>(ref >> 8), static_cast<std::uint8_t>(ref), static_cast<std::uint8_t>(ta & 0x3F),
      0x00};  // timing advance; mobile allocation: empty
  std::copy(std::begin(head), std::end(head), b.begin());
  return b;
}

}  // namespace

NetPacket::NetPacket(Air& air, NetCell& net, std::uint16_t arfcn) : air_(air), net_(net), arfcn_(arfcn) {
  air_.set_downlink(
      [this](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, AirChannel& kind) { return down(a, ts, fn, kind); });
  air_.set_uplink([this](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                         const std::vector<std::uint8_t>& d) { up(a, ts, fn, kind, d); });
  air_.set_capture_tagger([this](bool uplink, std::uint16_t a, std::uint8_t ts, std::uint32_t fn,
                                 std::uint8_t& chan_type,
                                 std::uint8_t& sub_slot) { tag(uplink, a, ts, fn, chan_type, sub_slot); });
}

// The PTCCH bursts on the PDCH's timeslot carry their own GSMTAP channel type.
void NetPacket::tag(bool, std::uint16_t a, std::uint8_t ts, std::uint32_t fn, std::uint8_t& chan_type,
                    std::uint8_t&) const {
  const NetCell::Cell* c = net_.cell(arfcn_);
  if (a == arfcn_ && c != nullptr && ts == c->gprs.pdch_tn && fn % 26 == 12) chan_type = kGsmtapPtcch;
}

NetPacket::~NetPacket() {
  air_.set_uplink(nullptr);
  air_.set_capture_tagger(nullptr);
  net_.serve_downlink();
}

bool NetPacket::serves(const NetCell::Cell& c) {
  return c.gprs.kind == NetCell::Cell::Gprs::Kind::kSi13 && c.bs_ag_blks_res != 0;
}

bool NetPacket::assign_uplink_on_access(const Uplink& ul) {
  if (ul.tfi > 31 || ul.usf > 6 || ul.ta > 63 || ul.tai > 15 || ul.ack_every == 0 || ul.gamma > 31 || ul.cs > 3 ||
      ul.n3101_max == 0)
    return false;
  const NetCell::Cell* c = net_.cell(arfcn_);
  if (c == nullptr || !serves(*c)) return false;
  ul_ = ul;
  if (cs_up_) ul_->cs = *cs_up_;
  return true;
}

bool NetPacket::downlink_after_uplink(const Downlink& dl) {
  if (dl.tfi > 31 || dl.payload.empty() || dl.payload.size() > kMaxDownlinkOctets || dl.cs > 3) return false;
  // A downlink waiting for its assignment, on the air or waiting for the answer to its polled
  // last block is not replaced: its data would be lost, and the answer would end no TBF.
  if (dl_) return false;
  dl_ = dl;
  if (cs_down_) dl_->cs = *cs_down_;
  dl_frames_.assign(1, dl.payload);
  dl_octets_ = dl.payload.size();
  start_downlink();
  // An idle handset is reached on the CCCH at once; during an uplink TBF the downlink waits for its end.
  if (ccch_downlink_ && state_ != State::kTwoPhase && state_ != State::kUplink && state_ != State::kFinalAck)
    ia_due_ = true;
  // Concurrent TBFs: the handset is on the PACCH of its running uplink TBF, where the downlink
  // TBF is assigned at once (44.060 8.1.2.5).
  if (concurrent_ && state_ == State::kUplink) assignment_due_ = true;
  return true;
}

bool NetPacket::append_downlink(const std::vector<std::uint8_t>& frame) {
  if (!dl_ || frame.empty() || dl_final_built_ || dl_octets_ + frame.size() > kMaxDownlinkOctets) return false;
  // Without a delayed release the block ending the last frame queued was the final one.
  if (dl_fi_ >= dl_frames_.size() && !delayed_release()) return false;
  dl_frames_.push_back(frame);
  dl_octets_ += frame.size();
  dl_drained_fn_.reset();
  return true;
}

bool NetPacket::set_listening(const Listening& l) {
  const NetCell::Cell* c = net_.cell(arfcn_);
  if (c == nullptr || l.paging_group >= NetCell::paging_groups(*c)) return false;
  listening_ = l;
  return true;
}

bool NetPacket::listen_as(const std::string& imsi, std::uint8_t non_drx_timer) {
  const NetCell::Cell* c = net_.cell(arfcn_);
  if (c == nullptr || imsi.empty()) return false;
  return set_listening({NetCell::paging_group(*c, imsi), non_drx_frames(non_drx_timer, c->gprs.drx_timer_max)});
}

unsigned NetPacket::non_drx_frames(std::uint8_t non_drx_timer, std::uint8_t drx_timer_max) {
  const unsigned code = std::min<unsigned>(non_drx_timer & 7u, drx_timer_max & 7u);
  if (code == 0) return 0;
  const unsigned ms = 1000u << (code - 1);
  return (ms * 26 + 119) / 120;  // whole frames covering the period
}

bool NetPacket::handset_reads(const NetCell::Cell& c, const Listening& l, std::uint32_t fn,
                              std::uint32_t since_transfer) {
  const auto k = NetCell::ccch_block(c, fn);
  if (!k) return false;
  if (since_transfer < l.non_drx_frames) return true;  // non-DRX: every CCCH block
  // Its paging block (05.02 6.5.2): multiframe PAGING_GROUP div (N div BS_PA_MFRMS) of the
  // BS_PA_MFRMS cycle, block PAGING_GROUP mod (N div BS_PA_MFRMS) among the paging blocks.
  const unsigned per = NetCell::paging_blocks(c);
  const unsigned mfrms = c.bs_pa_mfrms == 0 ? 1 : c.bs_pa_mfrms;
  if (per == 0) return false;
  return (fn / 51) % mfrms == l.paging_group / per && *k == c.bs_ag_blks_res + l.paging_group % per;
}

bool NetPacket::pdch_block_start(std::uint32_t fn) {
  return std::find(std::begin(kPdchT), std::end(kPdchT), fn % 52) != std::end(kPdchT);
}

// ---- Messages ------------------------------------------------------------------------------------------

NetPacket::Block NetPacket::immediate_assignment_ul(const NetCell::Cell& c, std::uint8_t ra, std::uint32_t access_fn,
                                                    const Uplink& ul) {
  Block b = ImmediateAssignmentHead(c, false, ra, access_fn, ul.ta);
  // IA rest octets (10.5.2.16): H H, 00 packet uplink assignment.
  Csn r(b.size() - 12);
  r.lh(true).lh(true).put(0, 2);
  r.put(1, 1).put(ul.tfi, 5).put(0, 1);                                  // not a single block; TFI; no polling
  r.put(0, 1).put(ul.usf, 3).put(ul.granularity4 ? 1 : 0, 1).put(0, 1);  // dynamic: USF, granularity, no P0
  r.put(ul.cs & 3, 2).put(0, 1);                                         // coding scheme, TLLI block in CS-1
  r.put(1, 1).put(0, 4).put(ul.gamma, 5);                                // ALPHA 0, GAMMA
  r.put(1, 1).put(ul.tai, 4);                                            // timing advance index
  r.put(0, 1);                                                           // no starting time
  r.lh(false);                                                           // no R99 additions
  std::copy(r.octets().begin(), r.octets().end(), b.begin() + 12);
  return b;
}

NetPacket::Block NetPacket::immediate_assignment_single_block(const NetCell::Cell& c, std::uint8_t ra,
                                                              std::uint32_t access_fn, std::uint32_t start_fn,
                                                              const Uplink& ul) {
  Block b = ImmediateAssignmentHead(c, false, ra, access_fn, ul.ta);
  // IA rest octets (10.5.2.16): H H, 00 packet uplink assignment, 0 single block allocation.
  Csn r(b.size() - 12);
  r.lh(true).lh(true).put(0, 2);
  r.put(0, 1);
  r.put(1, 1).put(0, 4).put(ul.gamma, 5);  // ALPHA 0, GAMMA
  r.put(1, 2).put(T1T3T2(start_fn), 16);   // 01, TBF starting time: the block's frame
  r.lh(false);                             // no P0
  r.lh(false);                             // no R99 additions
  std::copy(r.octets().begin(), r.octets().end(), b.begin() + 12);
  return b;
}

NetPacket::Block NetPacket::packet_uplink_assignment(const NetCell::Cell& c, std::uint32_t tlli, const Uplink& ul,
                                                     std::uint8_t timeslots) {
  const unsigned tn = c.gprs.pdch_tn & 7;
  if (timeslots == 0) timeslots = static_cast<std::uint8_t>(1u << tn);
  Csn m(22);
  AssignmentHead(m, kMtUplinkAssignment, tlli);
  m.put(ul.cs & 3, 2).put(0, 1);                                  // coding scheme, TLLI block in CS-1
  m.put(1, 1).put(ul.ta, 6).put(1, 1).put(ul.tai, 4).put(tn, 3);  // packet timing advance (12.12)
  m.put(0, 1);                                                    // no frequency parameters
  m.put(1, 2);                                                    // dynamic allocation:
  m.put(0, 1).put(0, 1).put(ul.granularity4 ? 1 : 0, 1);          // not extended, no P0, granularity
  m.put(1, 1).put(ul.tfi, 5);                                     // uplink TFI
  m.put(0, 1).put(0, 1);                                          // open-ended, no starting time
  m.put(1, 1).put(0, 4);                                          // USF and GAMMA per timeslot, ALPHA 0
  for (unsigned t = 0; t < 8; ++t)
    if (OnTs(timeslots, t))
      m.put(1, 1).put(ul.usf, 3).put(ul.gamma, 5);
    else
      m.put(0, 1);
  m.put(0, 1);  // no R99 additions
  return control(m, kUnusedUsf, false);
}

NetPacket::Block NetPacket::immediate_assignment_dl(const NetCell::Cell& c, std::uint32_t tlli, std::uint32_t fn,
                                                    std::uint32_t start_fn, const Uplink& ul, const Downlink& dl) {
  // Request reference: no access answered; RA 0x7F with the block's own frame, which no access
  // of the handset's can carry.
  Block b = ImmediateAssignmentHead(c, true, 0x7F, fn, ul.ta);
  // IA rest octets (10.5.2.16): H H, 01 packet downlink assignment.
  Csn r(b.size() - 12);
  r.lh(true).lh(true).put(1, 2);
  r.put(tlli, 32);
  r.put(1, 1).put(dl.tfi, 5).put(dl.acknowledged ? 0 : 1, 1);  // TFI, RLC mode
  r.put(1, 1).put(0, 4).put(ul.gamma, 5);                      // ALPHA 0, GAMMA
  r.put(0, 1).put(1, 1);                                       // no polling; timing advance valid
  r.put(1, 1).put(ul.tai, 4);                                  // timing advance index
  r.put(1, 1).put(T1T3T2(start_fn), 16);                       // TBF starting time
  r.put(0, 1);                                                 // no P0
  r.lh(false);                                                 // no R99 additions
  std::copy(r.octets().begin(), r.octets().end(), b.begin() + 12);
  return b;
}

NetPacket::Block NetPacket::packet_uplink_ack_nack(const Uplink& ul, bool final, std::uint8_t ssn, std::uint64_t rbb,
                                                   std::optional<std::uint32_t> tlli, std::uint8_t usf, bool poll) {
  Csn m(22);
  m.put(kMtUplinkAckNack, 6).put(0, 2);                     // message type, page mode normal
  m.put(0, 2).put(ul.tfi, 5).put(0, 1);                     // uplink TFI; no message escape
  m.put(ul.cs & 3, 2);                                      // CHANNEL_CODING_COMMAND
  m.put(final ? 1 : 0, 1).put(ssn & 0x7F, 7).put(rbb, 64);  // Ack/Nack description (12.3)
  if (tlli)
    m.put(1, 1).put(*tlli, 32);  // contention resolution TLLI
  else
    m.put(0, 1);
  m.put(0, 1).put(0, 1).put(0, 1).put(0, 1);  // no timing advance, power control, extension bits, fixed allocation
  m.put(0, 1);                                // no R99 additions
  return control(m, usf, poll);
}

NetPacket::Block NetPacket::packet_downlink_assignment(const NetCell::Cell& c, std::uint32_t tlli, const Uplink& ul,
                                                       const Downlink& dl, std::uint8_t usf, std::uint8_t timeslots,
                                                       bool poll, bool control_ack) {
  const unsigned tn = c.gprs.pdch_tn & 7;
  if (timeslots == 0) timeslots = static_cast<std::uint8_t>(1u << tn);
  unsigned field = 0;  // TIMESLOT_ALLOCATION: timeslot 0 in its first bit
  for (unsigned t = 0; t < 8; ++t)
    if (OnTs(timeslots, t)) field |= 0x80u >> t;
  Csn m(22);
  AssignmentHead(m, kMtDownlinkAssignment, tlli);
  m.put(0, 2).put(dl.acknowledged ? 0 : 1, 1);                    // dynamic allocation, RLC mode
  m.put(control_ack ? 1 : 0, 1);                                  // CONTROL_ACK: the handset's T3192 runs
  m.put(field, 8);                                                // timeslot allocation
  m.put(1, 1).put(ul.ta, 6).put(1, 1).put(ul.tai, 4).put(tn, 3);  // packet timing advance (12.12)
  m.put(0, 1);                                                    // no P0
  m.put(0, 1);                                                    // no frequency parameters: the PDCH's carrier stays
  m.put(1, 1).put(dl.tfi, 5);                                     // downlink TFI
  m.put(1, 1).put(0, 4);                                          // power control parameters (12.13): ALPHA 0,
  for (unsigned t = 0; t < 8; ++t)                                // GAMMA on the assigned timeslots only
    if (OnTs(timeslots, t))
      m.put(1, 1).put(ul.gamma, 5);
    else
      m.put(0, 1);
  m.put(0, 1).put(0, 1);  // no starting time, no measurement mapping
  m.put(0, 1);            // no R99 additions
  return control(m, usf, poll);
}

NetPacket::Block NetPacket::downlink_data(std::uint8_t tfi, std::uint8_t bsn, bool last, const std::uint8_t* data,
                                          std::size_t n, std::uint8_t usf, bool poll) {
  const PdchBlock d = downlink_data_cs(0, tfi, bsn, last, data, n, usf, poll);
  Block b;
  std::copy_n(d.begin(), b.size(), b.begin());
  return b;
}

NetPacket::PdchBlock NetPacket::downlink_data_cs(std::uint8_t cs, std::uint8_t tfi, std::uint8_t bsn, bool last,
                                                 const std::uint8_t* data, std::size_t n, std::uint8_t usf, bool poll) {
  cs &= 3;
  const std::size_t room = kCsData[cs];
  // The data octets, padded; the spare bits of the last octet (CS-2..CS-4) zero.
  PdchBlock b(kCsOctets[cs], kPadding);
  if (cs != 0) b.back() = 0;
  b[0] = static_cast<std::uint8_t>((poll ? 0x08 : 0x00) | (usf & 7));    // payload type 00, RRBP 0, S/P, USF
  b[1] = static_cast<std::uint8_t>((tfi & 0x1F) << 1 | (last ? 1 : 0));  // PR 0, TFI, FBI
  n = std::min(n, room);
  if (n < room) {
    // The frame ends here: one length indicator (LI, M 0, E 1), then the octets and padding.
    b[2] = static_cast<std::uint8_t>((bsn & 0x7F) << 1);
    b[3] = static_cast<std::uint8_t>(n << 2 | 0x01);
    if (n != 0) std::copy_n(data, n, b.begin() + 4);
  } else {
    b[2] = static_cast<std::uint8_t>((bsn & 0x7F) << 1 | 0x01);
    std::copy_n(data, n, b.begin() + 3);
  }
  return b;
}

NetPacket::Block NetPacket::downlink_dummy(std::uint8_t usf) {
  Csn m(22);
  m.put(kMtDownlinkDummy, 6).put(0, 2).put(0, 1);  // message type, page mode, no persistence levels
  return control(m, usf, false);
}

NetPacket::Block NetPacket::ptcch_down(std::uint8_t tai, std::uint8_t ta) {
  Block b;
  b.fill(kPadding);
  for (unsigned i = 0; i < 16; ++i) b[i] = i == (tai & 15) ? static_cast<std::uint8_t>(ta & 0x3F) : 0x7F;
  return b;
}

// ---- Multislot ------------------------------------------------------------------------------------------

bool NetPacket::multislot_fits(std::uint8_t cls, std::uint8_t rx, std::uint8_t tx) {
  const MultislotClass& k = kMultislot[(cls < 1 || cls > 12 ? 1 : cls) - 1];
  const unsigned nrx = Ones(rx), ntx = Ones(tx);
  if (nrx > k.rx || ntx > k.tx || (nrx != 0 && ntx != 0 && nrx + ntx > k.sum)) return false;
  // One frame as 8 positions: downlink timeslot n at n, uplink timeslot n at n + 3 (mod 8, the
  // next frame's start); what each position does, then the gaps between unlike neighbours.
  char line[8];
  for (unsigned p = 0; p < 8; ++p) {
    const bool r = OnTs(rx, p), t = OnTs(tx, (p + 5) % 8);
    if (r && t) return false;
    line[p] = r ? 'R' : t ? 'T' : ' ';
  }
  for (unsigned p = 0; p < 8; ++p) {
    if (line[p] == ' ') continue;
    unsigned gap = 0;
    while (gap < 7 && line[(p + gap + 1) % 8] == ' ') ++gap;
    const char next = line[(p + gap + 1) % 8];
    if (line[p] == 'R' && next == 'T' && gap < k.ttb) return false;
    if (line[p] == 'T' && next == 'R' && gap < k.tra) return false;
  }
  return true;
}

namespace {
// The better of two timeslot sets: more timeslots, then the lower ones.
bool Better(std::uint8_t a, std::uint8_t b) { return Ones(a) != Ones(b) ? Ones(a) > Ones(b) : a < b; }
}  // namespace

std::uint8_t NetPacket::downlink_timeslots(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch,
                                           std::uint8_t* poll_ts) {
  std::uint8_t best = static_cast<std::uint8_t>(1u << pacch);
  *poll_ts = pacch;
  for (unsigned set = 1; set < 256; ++set) {
    const auto s = static_cast<std::uint8_t>(set);
    if ((s & ~pdch) != 0 || !OnTs(s, pacch) || !Better(s, best)) continue;
    // The poll answers: the PACCH's timeslot when it fits, else the lowest one that does.
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned t = (pacch + i) % 8;
      if (OnTs(s, t) && multislot_fits(cls, s, static_cast<std::uint8_t>(1u << t))) {
        best = s;
        *poll_ts = static_cast<std::uint8_t>(t);
        break;
      }
    }
  }
  return best;
}

std::uint8_t NetPacket::uplink_timeslots(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch, std::uint8_t dl) {
  std::uint8_t best = 0;
  for (unsigned set = 1; set < 256; ++set) {
    const auto s = static_cast<std::uint8_t>(set);
    if ((s & ~pdch) != 0 || (dl == 0 && !OnTs(s, pacch))) continue;
    // The handset reads the USF on the downlink of each of its uplink timeslots.
    if (multislot_fits(cls, static_cast<std::uint8_t>(s | dl), s) && (best == 0 || Better(s, best))) best = s;
  }
  return best != 0 ? best : static_cast<std::uint8_t>(1u << pacch);
}

std::uint8_t NetPacket::downlink_beside_uplink(std::uint8_t cls, std::uint8_t pdch, std::uint8_t pacch, std::uint8_t ul,
                                               std::uint8_t* poll_ts) {
  std::uint8_t best = 0;
  for (unsigned set = 1; set < 256; ++set) {
    const auto s = static_cast<std::uint8_t>(set);
    if ((s & ~pdch) != 0 || !OnTs(s, pacch) || (s & ul) == 0) continue;
    // Received: the downlink's and the USF's timeslots; transmitted: the uplink's, the poll
    // answers among them.
    if (multislot_fits(cls, static_cast<std::uint8_t>(s | ul), ul) && (best == 0 || Better(s, best))) best = s;
  }
  if (best == 0) {
    *poll_ts = pacch;
    return static_cast<std::uint8_t>(1u << pacch);
  }
  *poll_ts = pacch;
  if (!OnTs(best & ul, pacch))
    for (unsigned t = 0; t < 8; ++t)
      if (OnTs(best & ul, t)) {
        *poll_ts = static_cast<std::uint8_t>(t);
        break;
      }
  return best;
}

std::uint8_t NetPacket::uplink_beside_downlink(std::uint8_t cls, std::uint8_t pdch, std::uint8_t dl,
                                               std::uint8_t poll_ts) {
  std::uint8_t best = 0;
  for (unsigned set = 1; set < 256; ++set) {
    const auto s = static_cast<std::uint8_t>(set);
    if ((s & ~pdch) != 0 || !OnTs(s, poll_ts)) continue;
    if (multislot_fits(cls, static_cast<std::uint8_t>(s | dl), s) && (best == 0 || Better(s, best))) best = s;
  }
  return best != 0 ? best : static_cast<std::uint8_t>(1u << poll_ts);
}

std::uint8_t NetPacket::pdch_tn() const {
  const NetCell::Cell* c = net_.cell(arfcn_);
  return c != nullptr ? static_cast<std::uint8_t>(c->gprs.pdch_tn & 7) : 0;
}

std::uint8_t NetPacket::cell_pdchs() const {
  const NetCell::Cell* c = net_.cell(arfcn_);
  return c != nullptr ? NetCell::pdch_timeslots(*c) : 0;
}

std::uint8_t NetPacket::usf_on(std::uint8_t ts) {
  if (state_ != State::kUplink || !ul_ || !OnTs(ul_ts_, ts) || answer_due_after(ts)) return kUnusedUsf;
  usf_went_ = true;
  return ul_->usf;
}

// Whether the uplink block after this period's on `ts` carries an answer the network polled for
// (a downlink TBF's PACKET DOWNLINK ACK/NACK, the widening assignment's control acknowledgement),
// whether or not an answer to a later poll came first. Answers whose block has gone are forgotten.
bool NetPacket::answer_due_after(std::uint8_t ts) {
  std::uint32_t next = (period_fn_ + 1) % Air::kHyperframe;
  while (!pdch_block_start(next)) next = (next + 1) % Air::kHyperframe;
  std::erase_if(answers_due_, [this](const std::pair<std::uint32_t, std::uint8_t>& a) {
    return (period_fn_ + Air::kHyperframe - a.first) % Air::kHyperframe < Air::kHyperframe / 2;  // at or past
  });
  return std::any_of(
      answers_due_.begin(), answers_due_.end(),
      [next, ts](const std::pair<std::uint32_t, std::uint8_t>& a) { return a.first == next && a.second == ts; });
}

// ---- Air ----------------------------------------------------------------------------------------------

std::uint64_t NetPacket::bitmap(std::uint8_t ssn) const {
  std::uint64_t v = 0;
  for (unsigned i = 1; i <= 64; ++i)
    if (received_[(ssn + 128 - i) % 128]) v |= std::uint64_t{1} << (i - 1);
  return v;
}

std::optional<std::vector<std::uint8_t>> NetPacket::down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                         AirChannel& kind) {
  if (std::optional<PdchBlock> b = own_down(arfcn, ts, fn, kind)) return b;
  const std::optional<NetCell::Block> b = net_.block(arfcn, ts, fn, kind);
  if (!b) return std::nullopt;
  return std::vector<std::uint8_t>(b->begin(), b->end());
}

// The packet side's own downlink blocks: its assignments on the CCCH, the PDCH and PTCCH/D.
std::optional<NetPacket::PdchBlock> NetPacket::own_down(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                                        AirChannel& kind) {
  const NetCell::Cell* c = net_.cell(arfcn);
  std::optional<PdchBlock> b;
  auto whole = [](const Block& k) { return PdchBlock(k.begin(), k.end()); };
  if (arfcn == arfcn_ && c != nullptr) {
    if (ts == 0) {
      const auto k = NetCell::ccch_block(*c, fn);
      if (k && *k < c->bs_ag_blks_res && ul_)
        for (const auto& g : grants_)
          if (g.second == fn) {
            kind = AirChannel::kAgch;
            b = whole((g.first.ra >> 3) == 0x0E
                          ? immediate_assignment_single_block(*c, g.first.ra, g.first.fn, single_block_fn(fn), *ul_)
                          : immediate_assignment_ul(*c, g.first.ra, g.first.fn, *ul_));
          }
      // A handset that left the PDCH before its control acknowledgement, or in the middle of its
      // uplink TBF, reads the CCCH: the PDCH's flow goes on all the same (final acknowledgements
      // again or N3101, then T3169).
      if (state_ == State::kFinalAck || (state_ == State::kUplink && ul_started_)) {
        std::uint32_t f = fn;
        for (unsigned back = 0; back < 13 && !pdch_block_start(f); ++back)
          f = (f + Air::kHyperframe - 1) % Air::kHyperframe;
        if (pdch_block_start(f) && (!last_block_fn_ || *last_block_fn_ != f)) (void)pdch_down(f, pdch_tn());
      }
      if (!b && k)
        if (const auto ia = ccch_downlink(*c, fn, kind)) b = whole(*ia);
    } else if (ts < 8 && OnTs(NetCell::pdch_timeslots(*c), ts) && ul_) {
      if (ptcch_down_start(fn)) {
        if (ts == c->gprs.pdch_tn) {
          kind = AirChannel::kPdch;
          b = whole(ptcch_down(ul_->tai, ul_->ta));
        }
      } else if (pdch_block_start(fn)) {
        kind = AirChannel::kPdch;
        b = pdch_down(fn, ts);
      }
    }
  }
  return b;
}

// The downlink TBF's IMMEDIATE ASSIGNMENT, when one is due and the handset reads this CCCH block.
std::optional<NetPacket::Block> NetPacket::ccch_downlink(const NetCell::Cell& c, std::uint32_t fn, AirChannel& kind) {
  if (!ccch_assignments_.empty() && ccch_assignments_.back().fn == fn) {
    kind = AirChannel::kAgch;  // asked again: the same block
    return last_ia_;
  }
  if (!ia_due_ || !dl_ || !tlli_ || !ul_ || state_ != State::kIdle) return std::nullopt;
  const std::uint32_t since =
      idle_since_ ? (fn + Air::kHyperframe - *idle_since_) % Air::kHyperframe : Air::kHyperframe;
  if (since >= Air::kHyperframe / 2) return std::nullopt;  // not yet idle: T3192 still runs
  if (!handset_reads(c, listening_, fn, since)) return std::nullopt;
  // The TBF starts with the first radio block at least 26 frames on: time for the handset to
  // read the assignment and order its layer 1.
  std::uint32_t start = (fn + 26) % Air::kHyperframe;
  while (!pdch_block_start(start)) start = (start + 1) % Air::kHyperframe;
  ia_due_ = false;
  state_ = State::kDownlinkAssigned;
  dl_start_fn_ = start;
  // One timeslot on the CCCH; more follow on the PACCH once the TBF runs.
  dl_ts_ = static_cast<std::uint8_t>(1u << (c.gprs.pdch_tn & 7));
  dl_poll_ts_ = static_cast<std::uint8_t>(c.gprs.pdch_tn & 7);
  dl_widen_ts_ = downlink_timeslots(ms_class_, NetCell::pdch_timeslots(c), dl_poll_ts_, &dl_widen_poll_ts_);
  dl_widen_due_ = dl_widen_ts_ != dl_ts_;
  dl_widen_answer_fn_.reset();
  dl_widen_tries_ = 0;
  ccch_assignments_.push_back({fn, start, since >= listening_.non_drx_frames});
  kind = AirChannel::kAgch;
  last_ia_ = immediate_assignment_dl(c, *tlli_, fn, start, *ul_, *dl_);
  return last_ia_;
}

void NetPacket::start_uplink() {
  received_.fill(false);
  highest_.reset();
  for (auto& k : up_store_) k.reset();
  up_vq_ = 0;
  up_last_taken_ = false;
  since_ack_ = 0;
  ack_due_ = final_due_ = false;
  final_repeats_ = 0;
  uplink_assignment_due_ = false;
  ul_started_ = up_data_seen_ = false;
  n3101_ = 0;
}

// The first radio block at least 26 frames after the grant: time for the handset to read the
// assignment and order its layer 1.
std::uint32_t NetPacket::single_block_fn(std::uint32_t grant_fn) {
  std::uint32_t start = (grant_fn + 26) % Air::kHyperframe;
  while (!pdch_block_start(start)) start = (start + 1) % Air::kHyperframe;
  return start;
}

// The uplink TBF given up (N3103 or N3101): the handset counts as idle once T3169 has run; a
// waiting downlink is assigned again. A downlink TBF the handset holds (beside the uplink one, or
// held while it ran) is not ended with it: giving the uplink TBF up frees only its TFI and USF
// (44.060 9.3.2.4.2, 9.3.3.3). The handset has most likely gone back to that downlink TBF (its
// control acknowledgement to the final PACKET UPLINK ACK/NACK lost on the way), so it goes on with
// the frames it carries, and its own polls (N3105, then T3195) tell whether the handset is gone.
void NetPacket::uplink_lost(std::uint32_t fn) {
  ++ul_given_up_;
  if (dl_beside_) {
    state_ = *dl_beside_;
    dl_beside_.reset();
  } else if (dl_suspended_) {
    dl_suspended_ = false;
    state_ = dl_final_built_ ? State::kDone : State::kDownlink;
  } else if (ccch_downlink_) {
    back_to_idle(fn, ul_->t3169_frames);
    if (dl_) ia_due_ = true;
  } else {
    state_ = State::kDone;
    if (dl_) assignment_due_ = true;
  }
}

void NetPacket::end_downlink_beside() {
  dl_beside_.reset();
  dl_.reset();
  dl_held_.reset();
  dl_again_.reset();
  dl_answer_fn_.reset();
  n3105_ = 0;
  dl_ts_ = 0;
}

bool NetPacket::t3192_running(std::uint32_t fn) const {
  return dl_final_fn_ && (fn + Air::kHyperframe - *dl_final_fn_) % Air::kHyperframe < kT3193Frames;
}

// Whether the handset surely still runs T3192 when a block sent now reaches it: an assignment on
// the PACCH finds it there. Later (T3193 not over yet) it may have gone to the CCCH already.
bool NetPacket::t3192_listening(std::uint32_t fn) const {
  return dl_final_fn_ && (fn + Air::kHyperframe - *dl_final_fn_) % Air::kHyperframe + kRrbp0Frames < kT3192Frames;
}

void NetPacket::back_to_idle(std::uint32_t fn, std::uint32_t idle_after) {
  state_ = State::kIdle;
  idle_since_ = (fn + idle_after) % Air::kHyperframe;
  tbf_ends_.push_back(fn);
}

// The block a PDCH block start carries; the flows advance once per block, in frame order.
std::optional<NetPacket::PdchBlock> NetPacket::pdch_down(std::uint32_t fn, std::uint8_t ts) {
  if (last_block_fn_ && *last_block_fn_ == fn) return period_[ts & 7];  // asked again: the same block
  // Blocks nobody read since the last one asked go by all the same (at most two 52-multiframes back).
  if (last_block_fn_) {
    const std::uint32_t gap = (fn + Air::kHyperframe - *last_block_fn_) % Air::kHyperframe;
    for (std::uint32_t k = gap > 104 ? gap - 104 : 1; k < gap; ++k) {
      const std::uint32_t f = (*last_block_fn_ + k) % Air::kHyperframe;
      if (pdch_block_start(f)) decide_period(f);
    }
  }
  last_block_fn_ = fn;
  decide_period(fn);
  return period_[ts & 7];
}

void NetPacket::decide_period(std::uint32_t fn) {
  const std::uint8_t tn = control_ts(), all = cell_pdchs();
  period_fn_ = fn;
  period_[tn] = decide(fn, tn);
  for (std::uint8_t t = 0; t < 8; ++t)
    if (t != tn && OnTs(all, t)) period_[t] = decide_more(fn, t);
}

// A timeslot of the multislot TBFs beside the PDCH's own: the downlink TBF's data blocks, else a
// dummy control block with the USF.
NetPacket::PdchBlock NetPacket::decide_more(std::uint32_t fn, std::uint8_t ts) {
  const State ds = dl_state();
  if ((ds == State::kDownlink || ds == State::kDone) && dl_ && OnTs(dl_ts_, ts) &&
      (ds == State::kDownlink || dl_sent_ != 0))
    if (std::optional<PdchBlock> d = downlink_block(fn, ts)) return *d;
  const Block k = downlink_dummy(usf_on(ts));
  return PdchBlock(k.begin(), k.end());
}

// The timeslot of the handset's control blocks: the PDCH's own, but a running uplink TBF that
// got timeslots beside a downlink without it (class 12 receiving on four) has its ack/nacks on
// one of its own: it answers a poll on the polled block's timeslot (44.060 10.4.5), where it can
// send only when the TBF has that timeslot.
std::uint8_t NetPacket::control_ts() const {
  const std::uint8_t tn = pdch_tn();
  if ((state_ != State::kUplink && state_ != State::kFinalAck) || !ul_ || ul_ts_ == 0 || OnTs(ul_ts_, tn)) return tn;
  return static_cast<std::uint8_t>(std::countr_zero(ul_ts_));
}

NetPacket::PdchBlock NetPacket::decide(std::uint32_t fn, std::uint8_t tn) {
  apply_radio(fn);
  const NetCell::Cell* c = net_.cell(arfcn_);
  auto whole = [](const Block& k) { return PdchBlock(k.begin(), k.end()); };
  // Whether the period before granted the uplink block that has just gone by (N3101 below).
  const bool usf_went = usf_went_;
  usf_went_ = false;
  const std::uint8_t usf = usf_on(tn);
  // The polled block went by without the control acknowledgement (04.60 9.3.2.4.2): the final
  // acknowledgement again, or after N3103 of them the TBF is given up once T3169 has run.
  if (state_ == State::kFinalAck && !ack_due_ &&
      (fn + Air::kHyperframe - poll_fn_) % Air::kHyperframe - 9 < Air::kHyperframe / 2) {
    ++final_unanswered_;
    if (final_repeats_ < ul_->n3103) {
      ++final_repeats_;
      ack_due_ = final_due_ = true;
    } else {
      uplink_lost(fn);
    }
  }
  // N3101 (04.60 9.3.2.4.2, 13): periods of the running uplink TBF without a data block from the
  // handset although its USF went; at N3101_MAX the network stops giving the USF and takes the
  // handset as gone once T3169 has run (a handset that left the TBF, say after its LLC reset).
  // A period whose uplink blocks all carried polled answers gave no USF and does not count.
  if (state_ == State::kUplink && ul_started_) {
    if (up_data_seen_)
      n3101_ = 0;
    else if (usf_went && ++n3101_ >= ul_->n3101_max)
      uplink_lost(fn);
  }
  up_data_seen_ = false;
  if ((state_ == State::kUplink || state_ == State::kFinalAck) && ack_due_) {
    ack_due_ = false;
    since_ack_ = 0;
    ++acks_sent_;
    const std::uint8_t ssn = highest_ ? static_cast<std::uint8_t>((*highest_ + 1) % 128) : 0;
    if (final_due_) {
      final_due_ = false;
      state_ = State::kFinalAck;
      poll_fn_ = (fn + kRrbp0Frames) % Air::kHyperframe;
      return whole(packet_uplink_ack_nack(*ul_, true, ssn, bitmap(ssn), tlli_, kUnusedUsf, true));
    }
    return whole(packet_uplink_ack_nack(*ul_, false, ssn, bitmap(ssn), tlli_, usf, false));
  }
  if (state_ == State::kTwoPhase && uplink_assignment_due_ && tlli_) {
    uplink_assignment_due_ = false;
    state_ = State::kUplink;
    // Beside a downlink TBF (held while it runs, or ended with the handset still on its
    // timeslots while T3192 runs) the uplink TBF leaves the handset its receptions.
    ul_ts_ = dl_beside_ ? uplink_beside_downlink(ms_class_, cell_pdchs(), dl_ts_, dl_poll_ts_)
                        : uplink_timeslots(ms_class_, cell_pdchs(), pdch_tn(), ul_beside_dl_);
    // Concurrent TBFs: a downlink waiting for the handset goes on the new uplink TBF's PACCH.
    if (concurrent_ && dl_ && !dl_beside_ && !dl_suspended_) assignment_due_ = true;
    return whole(packet_uplink_assignment(*c, *tlli_, *ul_, ul_ts_));
  }
  if (assignment_due_ && tlli_ && dl_ && state_ == State::kUplink && ul_started_) {
    // Concurrent TBFs (44.060 8.1.2.5): the PACKET DOWNLINK ASSIGNMENT on the running uplink
    // TBF's PACCH, the downlink's timeslots beside the uplink's. Once its first data block came:
    // an uplink TBF assigned on the CCCH has the handset on the PDCH only from its start on.
    assignment_due_ = false;
    dl_beside_ = State::kDownlinkAssigned;
    ++dl_beside_ul_;
    blocks_since_assignment_ = 0;
    dl_start_fn_ = Air::kHyperframe;  // no starting time: the gap counts
    dl_ts_ = downlink_beside_uplink(ms_class_, cell_pdchs(), pdch_tn(), ul_ts_, &dl_poll_ts_);
    return whole(packet_downlink_assignment(*c, *tlli_, *ul_, *dl_, usf, dl_ts_, false, t3192_running(fn)));
  }
  if (assignment_due_ && tlli_ && dl_ && state_ == State::kDone) {
    assignment_due_ = false;
    state_ = State::kDownlinkAssigned;
    blocks_since_assignment_ = 0;
    dl_ts_ = downlink_timeslots(ms_class_, cell_pdchs(), pdch_tn(), &dl_poll_ts_);
    return whole(packet_downlink_assignment(*c, *tlli_, *ul_, *dl_, kUnusedUsf, dl_ts_, false, t3192_running(fn)));
  }
  // An uplink TBF that got what the class left beside a downlink TBF (running beside it, or ended
  // with the handset still on its timeslots while T3192 ran) keeps those timeslots for its whole
  // life although the handset now sends alone. Once that downlink is over (not merely held while
  // the uplink runs: the handset keeps a suspended downlink TBF and its timeslots), the network
  // reallocates the running TBF (44.060 8.1.1.1.2) by a PACKET UPLINK ASSIGNMENT on the PACCH to
  // what the class allows alone; only before the handset's countdown, which counts over the
  // timeslots it has (9.3.1).
  if (state_ == State::kUplink && ul_started_ && tlli_ && !dl_beside_ && !dl_suspended_ && !assignment_due_ &&
      !t3192_running(fn) && !data_up_.empty() && data_up_.back().tbf == ul_tbfs_ &&
      data_up_.back().cv == kCvNotCounting) {
    const std::uint8_t alone = uplink_timeslots(ms_class_, cell_pdchs(), pdch_tn(), 0);
    if (std::popcount(alone) > std::popcount(ul_ts_)) {
      ul_ts_ = alone;
      ul_beside_dl_ = 0;
      ++uplinks_widened_;
      return whole(packet_uplink_assignment(*c, *tlli_, *ul_, ul_ts_));
    }
  }
  // The downlink TBF assigned on one timeslot by the CCCH widened to its multislot timeslots:
  // a polled PACKET DOWNLINK ASSIGNMENT, sent again (at most three times) while unanswered.
  if (dl_widen_answer_fn_ &&
      (fn + Air::kHyperframe - *dl_widen_answer_fn_) % Air::kHyperframe - 9 < Air::kHyperframe / 2) {
    dl_widen_answer_fn_.reset();
    if (++dl_widen_tries_ < 3) dl_widen_due_ = true;
  }
  if (dl_widen_due_ && dl_state() == State::kDownlink && dl_ && tlli_ && !dl_answer_fn_) {
    dl_widen_due_ = false;
    dl_widen_answer_fn_ = (fn + kRrbp0Frames) % Air::kHyperframe;
    answers_due_.push_back({*dl_widen_answer_fn_, tn});
    return whole(packet_downlink_assignment(*c, *tlli_, *ul_, *dl_, usf, dl_widen_ts_, true));
  }
  if (dl_state() == State::kDownlinkAssigned) {
    if (!ccch_assignments_.empty() && ccch_assignments_.back().start_fn == dl_start_fn_) {
      // Assigned on the CCCH: the data from the TBF starting time on.
      if ((fn + Air::kHyperframe - dl_start_fn_) % Air::kHyperframe < Air::kHyperframe / 2)
        set_dl_state(State::kDownlink);
    } else if (++blocks_since_assignment_ >= dl_->gap_blocks) {
      set_dl_state(State::kDownlink);
    }
  }
  const State ds = dl_state();
  if ((ds == State::kDownlink || ds == State::kDone) && dl_ && (ds == State::kDownlink || dl_sent_ != 0))
    if (std::optional<PdchBlock> d = downlink_block(fn, tn)) return *d;
  return whole(downlink_dummy(usf));
}

// ---- Downlink TBF: window, polls, faults -----------------------------------------------------------

void NetPacket::start_downlink() {
  dl_sent_ = 0;
  dl_blocks_.clear();
  dl_state_.clear();
  dl_base_ = 0;
  dl_poll_.clear();
  dl_fi_ = dl_off_ = 0;
  dl_final_built_ = false;
  dl_drained_fn_.reset();
  dl_va_ = 0;
  dl_since_poll_ = 0;
  dl_poll_owed_ = false;
  dl_idle_ack_owed_ = false;
  dl_held_.reset();
  dl_again_.reset();
  dl_answer_fn_.reset();
  n3105_ = 0;
  dl_uplink_asked_ = false;
  dl_ts_ = 0;
  dl_poll_ts_ = pdch_tn();
  dl_widen_due_ = false;
  dl_widen_answer_fn_.reset();
  dl_widen_tries_ = 0;
}

// xorshift32: the same faults in every run of a script.
bool NetPacket::draw(unsigned per_mille) {
  if (per_mille == 0) return false;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_ % 1000 < per_mille;
}

// The next block of the downlink TBF before faults: NACKed ones (oldest first), then new ones
// inside the window, then (acknowledged, nothing outstanding) the oldest unacknowledged one.
std::optional<NetPacket::PdchBlock> NetPacket::next_downlink_block() {
  for (std::size_t i = dl_va_; i < dl_vs(); ++i)
    if (dl_st(i) == DlState::kNacked) {
      dl_st(i) = DlState::kSent;
      ++down_faults_.resent;
      PdchBlock b = dl_block(i);
      if (i + 1 == dl_vs()) b[0] |= 0x08;  // the final block always asks for the answer
      return b;
    }
  const bool keep_open = delayed_release();
  const bool queued = dl_fi_ < dl_frames_.size();
  // Delayed release: nothing queued for the idle time since the queue ran dry ends the TBF.
  const bool idle_over = keep_open && !queued && dl_drained_fn_ &&
                         (block_fn_ + Air::kHyperframe - *dl_drained_fn_) % Air::kHyperframe >= dl_idle_frames_;
  if (dl_state() == State::kDownlink && (queued || idle_over || !keep_open) &&
      (!dl_->acknowledged || dl_vs() < dl_va_ + kWs)) {
    const std::uint8_t cs = dl_->cs & 3;
    std::vector<std::uint8_t> lis, data;
    bool last = false, drained = false;
    if (idle_over) {
      // The final block: an LLC UI Dummy command (44.064 6.4.2.2: address 0x43, control 0xC0
      // 0x01, padding; no FCS of its own, so a handset discards it) filling the block.
      const std::size_t n = kCsData[cs] - 1;
      lis.push_back(static_cast<std::uint8_t>(n << 2 | 0x01));
      data.assign(n, kPadding);
      data[0] = 0x43;
      data[1] = 0xC0;
      data[2] = 0x01;
      last = true;
    } else {
      const bool ends_queue = fill_downlink(kCsData[cs], lis, data, !keep_open);
      last = ends_queue && !keep_open;
      drained = ends_queue && keep_open;
      if (drained) dl_drained_fn_ = block_fn_;
    }
    // The block that empties the queue of a TBF kept open asks for the answer (the handset then
    // tells what it has and may ask for its uplink): at once, or after the idle acknowledgement
    // delay when one is set (osmo-pcu waits its queue idle-ack-delay).
    dl_idle_ack_owed_ = drained && dl_idle_ack_frames_ != 0;
    const bool poll = last || (drained && !dl_idle_ack_owed_) ||
                      (dl_->acknowledged && dl_->poll_every != 0 && ++dl_since_poll_ >= dl_->poll_every);
    if (poll) {
      dl_since_poll_ = 0;
      dl_idle_ack_owed_ = false;
    }
    PdchBlock b(kCsOctets[cs], kPadding);
    if (cs != 0) b.back() = 0;                                            // the spare bits of CS-2..CS-4
    b[0] = static_cast<std::uint8_t>((poll ? 0x08 : 0x00) | kUnusedUsf);  // payload type 00, RRBP 0, S/P, USF
    b[1] = static_cast<std::uint8_t>((dl_->tfi & 0x1F) << 1 | (last ? 1 : 0));
    b[2] = static_cast<std::uint8_t>((dl_vs() % kSns) << 1 | (lis.empty() ? 1 : 0));
    std::copy(lis.begin(), lis.end(), b.begin() + 3);
    std::copy(data.begin(), data.end(), b.begin() + 3 + static_cast<std::ptrdiff_t>(lis.size()));
    ++dl_sent_;
    if (last) {
      dl_final_built_ = true;
      set_dl_state(State::kDone);
    }
    if (dl_->acknowledged) {
      dl_blocks_.push_back(b);
      dl_state_.push_back(DlState::kSent);
    } else {
      dl_blocks_.emplace_back();  // nothing is sent again: only the index counts
      dl_state_.push_back(DlState::kAcked);
      dl_va_ = dl_vs();
    }
    dl_forget_acknowledged();
    return b;
  }
  if (!dl_->acknowledged || dl_answer_fn_ || dl_blocks_.empty()) return std::nullopt;
  // The window stalled or everything went: the oldest unacknowledged block (else the last one)
  // again, polled, so the handset's bitmap moves the window or ends the TBF. A TBF kept open with
  // everything acknowledged sends its newest block again as filler and asks for the answer at the
  // rate of a busy one, every `poll_every` blocks it sends (osmo-pcu polls an idle TBF by the
  // blocks it sent too): polled in every block, its answers would take the uplink blocks of the
  // answer timeslot from an uplink TBF beside it. Beside a running uplink TBF the idle one asks
  // for nothing at all: it has nothing unacknowledged, the handset needs no channel request for
  // the uplink it has, and that uplink's data blocks show it is there (N3101 counts if it goes).
  // Its answers took about one uplink block in eight of the single timeslot the uplink has beside
  // four downlink ones (class 12) in a long acknowledged uplink transfer; polls resume when the
  // uplink TBF ends.
  const bool idle = keep_open && !queued && dl_va_ >= dl_vs();
  const bool uplink_beside = dl_beside_.has_value() && state_ == State::kUplink;
  std::size_t i = dl_va_ < dl_vs() ? dl_va_ : dl_vs() - 1;
  ++down_faults_.resent;
  PdchBlock b = dl_block(i);
  // The answer owed since the queue ran dry is asked for once the idle acknowledgement delay is
  // over, not before, whatever is unacknowledged.
  const bool ack_owed = keep_open && !queued && dl_idle_ack_owed_ && dl_drained_fn_;
  const bool ack_due =
      ack_owed && (block_fn_ + Air::kHyperframe - *dl_drained_fn_) % Air::kHyperframe >= dl_idle_ack_frames_;
  if (ack_due ||
      (!ack_owed && (!idle || (!uplink_beside && (dl_->poll_every == 0 || ++dl_since_poll_ >= dl_->poll_every))))) {
    b[0] |= 0x08;
    dl_since_poll_ = 0;
    dl_idle_ack_owed_ = false;
  } else {
    b[0] = static_cast<std::uint8_t>(b[0] & ~0x08);
  }
  return b;
}

// The data of the next new block of `room` octets from the TBF's frames, with the length
// indicators of 44.060 10.4.14 (LI, M, E): a frame ending inside the block gets one, M 1 when the
// next frame begins in the same block; E 1 on the last one. A frame whose rest would fill the
// block exactly goes without one only in the TBF's last block; in another it would leave no room
// for the next frame's start, so it gets LI 0 and its last octet opens the next block (the
// handset's RLC and osmo-pcu send it so). True when the block ends the last frame queued: the
// final block.
bool NetPacket::fill_downlink(std::size_t room, std::vector<std::uint8_t>& lis, std::vector<std::uint8_t>& data,
                              bool may_end_tbf) {
  bool last = false;
  auto take = [&](std::size_t n) {
    const std::vector<std::uint8_t>& f = dl_frames_[dl_fi_];
    data.insert(data.end(), f.begin() + static_cast<std::ptrdiff_t>(dl_off_),
                f.begin() + static_cast<std::ptrdiff_t>(dl_off_ + n));
    dl_off_ += n;
    if (dl_off_ == f.size()) {
      // All in blocks now: the frame's octets go (a resent block carries its own copy).
      std::vector<std::uint8_t>().swap(dl_frames_[dl_fi_]);
      ++dl_fi_;
      dl_off_ = 0;
    }
  };
  while (dl_fi_ < dl_frames_.size()) {
    const std::size_t avail = room - lis.size() - data.size();
    const std::size_t rest = dl_frames_[dl_fi_].size() - dl_off_;
    const bool final_frame = dl_fi_ + 1 == dl_frames_.size();
    if (rest > avail || (rest == avail && final_frame && may_end_tbf)) {
      take(avail);
      last = dl_fi_ == dl_frames_.size();
      break;
    }
    if (rest == avail) {
      if (avail < 2) {  // no room for LI 0 and an octet: the frame begins in the next block
        lis.back() = static_cast<std::uint8_t>(lis.back() & ~0x02);
        break;
      }
      lis.push_back(0);
      take(avail - 1);
      break;
    }
    lis.push_back(static_cast<std::uint8_t>(rest << 2));
    take(rest);
    if (final_frame) {
      last = true;
      break;
    }
    if (room == lis.size() + data.size()) break;  // full: the next frame begins in the next block
    lis.back() = static_cast<std::uint8_t>(lis.back() | 0x02);
  }
  if (!lis.empty()) lis.back() = static_cast<std::uint8_t>(lis.back() | 0x01);
  return last;
}

// A block going out: a poll's answer is due in the uplink block RRBP 0 names.
void NetPacket::put_on_air(PdchBlock& b, bool poll, std::uint32_t fn) {
  if (poll) {
    dl_answer_fn_ = (fn + kRrbp0Frames) % Air::kHyperframe;
    answers_due_.push_back({*dl_answer_fn_, dl_poll_ts_});
  } else
    b[0] = static_cast<std::uint8_t>(b[0] & ~0x08);
}

std::optional<NetPacket::PdchBlock> NetPacket::downlink_block(std::uint32_t fn, std::uint8_t ts) {
  const bool may_poll = ts == dl_poll_ts_;
  block_fn_ = fn;
  // An answer that did not come in its block (lost with the block that asked for it): no longer
  // waited for.
  // A poll left unanswered counts (N3105); at its maximum the TBF is given up and the network
  // waits T3195 before the handset counts as idle (04.60 9.3.3.3).
  if (dl_answer_fn_ && (fn + Air::kHyperframe - *dl_answer_fn_) % Air::kHyperframe - 9 < Air::kHyperframe / 2) {
    dl_answer_fn_.reset();
    ++dl_unanswered_;
    if (++n3105_ >= dl_->n3105_max) {
      const std::uint32_t t3195 = dl_->t3195_frames;
      ++dl_given_up_;
      dl_.reset();
      dl_held_.reset();
      dl_again_.reset();
      if (dl_beside_)
        end_downlink_beside();  // the uplink TBF runs on
      else
        back_to_idle(fn, t3195);
      return std::nullopt;
    }
  }
  std::optional<PdchBlock> b;
  if (dl_again_) {
    b = std::move(dl_again_);
    dl_again_.reset();
    put_on_air(*b, false, fn);  // a duplicate asks for nothing
    (*b)[0] = static_cast<std::uint8_t>(((*b)[0] & ~7u) | usf_on(ts));
    return b;
  }
  if (dl_held_) {
    b = std::move(dl_held_);
    dl_held_.reset();
  } else {
    b = next_downlink_block();
    if (!b) return std::nullopt;
    // Held back: the next block goes first, this one in the next period (on the timeslot the
    // poll answers go on: a block held elsewhere may be polled).
    if (may_poll && draw(down_reorder_)) {
      if (std::optional<PdchBlock> next = next_downlink_block()) {
        ++down_faults_.reordered;
        dl_held_ = std::move(b);
        b = std::move(next);
      }
    }
  }
  bool poll = ((*b)[0] & 0x08) != 0;
  // The handset answers on the polled block's timeslot. A new block that is not the final one
  // asks only because its turn came (every `poll_every` blocks, or the queue ran dry): it goes
  // here without the poll, which the next block on the poll answers' timeslot carries. Held
  // instead, it would keep every other timeslot of the period on dummy blocks whenever a control
  // message takes the poll timeslot. The final block and blocks sent again wait for that timeslot.
  const bool final_block = ((*b)[1] & 1) != 0;
  const bool newest = ((*b)[2] >> 1) == (dl_vs() + kSns - 1) % kSns;
  if (poll && !may_poll && !final_block && newest && dl_->acknowledged) {
    (*b)[0] = static_cast<std::uint8_t>((*b)[0] & ~0x08);
    poll = false;
    dl_poll_owed_ = true;
  } else if (poll && !may_poll) {
    dl_held_ = std::move(b);
    return std::nullopt;
  }
  if (!poll && may_poll && dl_poll_owed_ && !dl_answer_fn_) {
    (*b)[0] = static_cast<std::uint8_t>((*b)[0] | 0x08);
    poll = true;
  }
  if (poll) dl_poll_owed_ = false;
  if (draw(down_dup_)) {
    ++down_faults_.duplicated;
    dl_again_ = *b;
  }
  if (draw(down_loss_)) {
    // Lost on the air: the handset hears nothing of it; the period carries a dummy block.
    ++down_faults_.lost;
    if (poll) put_on_air(*b, true, fn);  // the network waits for the answer all the same
    return std::nullopt;
  }
  put_on_air(*b, poll, fn);
  // Beside a running uplink TBF the data block carries its USF (none otherwise).
  (*b)[0] = static_cast<std::uint8_t>(((*b)[0] & ~7u) | usf_on(ts));
  ++dl_sent_ts_[ts & 7];
  return b;
}

// A PACKET DOWNLINK ACK/NACK of the acknowledged TBF: blocks below SSN are acknowledged by their
// bit of the received block bitmap (BSN = SSN - bit number, 04.60 12.3) or marked to go again.
void NetPacket::take_downlink_ack(std::uint8_t ssn, std::uint64_t rbb) {
  dl_answer_fn_.reset();
  const std::size_t vs = dl_vs();
  const std::size_t at = dl_va_ + (ssn + kSns - dl_va_ % kSns) % kSns;  // SSN as an index
  if (at > vs) return;  // names blocks never sent: a stale or corrupt answer
  for (std::size_t i = dl_va_; i < at; ++i) {
    const std::size_t d = at - i;  // 1..64
    if (d > kWs) {
      dl_st(i) = DlState::kAcked;  // below the handset's window: delivered
    } else if (((rbb >> (d - 1)) & 1) != 0) {
      dl_st(i) = DlState::kAcked;
    } else if (dl_st(i) == DlState::kSent) {
      dl_st(i) = DlState::kNacked;
    }
  }
  while (dl_va_ < vs && dl_st(dl_va_) == DlState::kAcked) ++dl_va_;
  dl_forget_acknowledged();
}

// Blocks below V(A) never go again; the newest stays, the filler of an idle TBF.
void NetPacket::dl_forget_acknowledged() {
  while (dl_base_ < dl_va_ && dl_blocks_.size() > 1) {
    dl_blocks_.pop_front();
    dl_state_.pop_front();
    ++dl_base_;
  }
}

// ---- Radio link -------------------------------------------------------------------------------------

bool NetPacket::radio_ok(const Radio& r) {
  auto rate = [](const std::optional<unsigned>& v) { return !v || *v <= 1000; };
  return (!r.fn || *r.fn < Air::kHyperframe) && (!r.cs_up || *r.cs_up <= 3) && (!r.cs_down || *r.cs_down <= 3) &&
         rate(r.up_loss) && rate(r.down_loss) && rate(r.down_duplicate) && rate(r.down_reorder) &&
         rate(r.answer_loss) && (!r.seed || *r.seed != 0) && (!r.dl_idle_ms || *r.dl_idle_ms <= 5000) &&
         (!r.dl_idle_ack_ms || *r.dl_idle_ack_ms <= 5000) &&
         (!r.multislot_class || (*r.multislot_class >= 1 && *r.multislot_class <= 12));
}

bool NetPacket::set_radio(const Radio& r) {
  if (!radio_ok(r)) return false;
  radio_due_.push_back(r);
  if (!r.fn) apply_radio(0);
  return true;
}

// The changes whose frame has come (all those without one), in the order given.
void NetPacket::apply_radio(std::uint32_t fn) {
  for (auto it = radio_due_.begin(); it != radio_due_.end();) {
    if (it->fn && (fn + Air::kHyperframe - *it->fn) % Air::kHyperframe >= Air::kHyperframe / 2) {
      ++it;
      continue;
    }
    const Radio& r = *it;
    if (r.cs_up) {
      cs_up_ = *r.cs_up;
      if (ul_) ul_->cs = *r.cs_up;
    }
    if (r.cs_down) {
      cs_down_ = *r.cs_down;
      if (dl_) dl_->cs = *r.cs_down;
    }
    if (r.up_loss) up_loss_ = *r.up_loss;
    if (r.down_loss) down_loss_ = *r.down_loss;
    if (r.down_duplicate) down_dup_ = *r.down_duplicate;
    if (r.down_reorder) down_reorder_ = *r.down_reorder;
    if (r.answer_loss) answer_loss_ = *r.answer_loss;
    if (r.seed) rng_ = *r.seed;
    if (r.multislot_class) ms_class_ = *r.multislot_class;
    if (r.concurrent) concurrent_ = *r.concurrent;
    if (r.pacch_in_t3192) pacch_in_t3192_ = *r.pacch_in_t3192;
    if (r.dl_idle_ms) dl_idle_frames_ = (*r.dl_idle_ms * 26 + 119) / 120;  // whole frames covering it
    if (r.dl_idle_ack_ms) dl_idle_ack_frames_ = (*r.dl_idle_ack_ms * 26 + 119) / 120;
    it = radio_due_.erase(it);
  }
}

void NetPacket::up(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, AirChannel kind,
                   const std::vector<std::uint8_t>& d) {
  const NetCell::Cell* c = net_.cell(arfcn);
  if (c == nullptr || d.empty()) return;
  // The handset moved to another GPRS cell: once its flows have ended there, its next packet
  // access on the new cell is served on that cell (the routing-area update after a cell change).
  if (arfcn != arfcn_) {
    if (ts != 0 || kind != AirChannel::kRach || !serves(*c) || (state_ != State::kIdle && state_ != State::kDone))
      return;
    arfcn_ = arfcn;
  }
  if (ts == 0 && kind == AirChannel::kRach) {
    accesses_.push_back({d[0], fn});
    // One-phase packet access (RA 01111xxx) and single block packet access (01110xxx, the
    // first phase of a two-phase access, 04.18 9.1.8): the next access-grant block that no grant
    // took. A handset whose TBFs have ended is idle again: its next access gets a new uplink TBF.
    const bool one_phase = (d[0] >> 3) == 0x0F, single_block = (d[0] >> 3) == 0x0E;
    // A handset on a downlink TBF asks for its uplink in the PACKET DOWNLINK ACK/NACK; a channel
    // request on the CCCH shows it in packet idle mode: the downlink TBF assigned on the CCCH
    // never reached it (the assignment crossed its access). The uplink is served, and the
    // downlink goes again from its start with a new assignment once the uplink TBF has ended.
    const bool downlink_missed =
        ccch_downlink_ && dl_ && (state_ == State::kDownlinkAssigned || state_ == State::kDownlink);
    if (!ul_ || !(one_phase || single_block) || (state_ != State::kIdle && state_ != State::kDone && !downlink_missed))
      return;
    for (std::uint32_t f = fn + 1; f < fn + 2 * 51; ++f) {
      const std::uint32_t g = f % Air::kHyperframe;
      const auto k = NetCell::ccch_block(*c, g);
      if (!k || *k >= c->bs_ag_blks_res) continue;
      if (std::any_of(grants_.begin(), grants_.end(), [g](const auto& e) { return e.second == g; })) continue;
      grants_.push_back({Access{d[0], fn}, g});
      ++ul_tbfs_;
      if (downlink_missed) {
        start_downlink();
        ia_due_ = false;
        tbf_ends_.push_back(fn);
      }
      start_uplink();
      state_ = one_phase ? State::kUplink : State::kTwoPhase;
      ul_ts_ = static_cast<std::uint8_t>(1u << (c->gprs.pdch_tn & 7));  // an IMMEDIATE ASSIGNMENT names one
      ul_beside_dl_ = 0;
      // Concurrent TBFs: a downlink waiting for the handset goes on the new uplink TBF's PACCH.
      if (concurrent_ && one_phase && dl_) {
        ia_due_ = false;
        assignment_due_ = true;
      }
      break;
    }
    return;
  }
  if (ts >= 8 || !OnTs(NetCell::pdch_timeslots(*c), ts)) return;
  if (kind == AirChannel::kRach) {
    if (ts == c->gprs.pdch_tn && fn % 26 == 12) ptcch_up_.push_back(fn);
    return;
  }
  if (kind != AirChannel::kPdch || d.size() < 23) return;
  Block b;
  std::copy_n(d.begin(), 23, b.begin());
  const unsigned pt = b[0] >> 6;
  if (pt == 0 && ul_) {
    // Uplink RLC data block (04.60 10.2.2): PT, CV, SI, R; spare, PI, TFI, TI; BSN, E. Its
    // length gives its coding scheme; any other length is no block.
    const auto cs = std::find(std::begin(kCsOctets), std::end(kCsOctets), d.size());
    if (cs == std::end(kCsOctets)) return;
    const std::size_t size = 3 + kCsData[cs - std::begin(kCsOctets)];  // the spare bits after the data left out
    const std::uint8_t tfi = (b[1] >> 1) & 0x1F, bsn = b[2] >> 1, cv = (b[0] >> 2) & 0x0F;
    if (tfi != ul_->tfi || (state_ != State::kUplink && state_ != State::kFinalAck)) return;
    if (draw(up_loss_)) {  // lost on the air: never kept nor acknowledged
      ++up_lost_;
      return;
    }
    std::optional<std::uint32_t> tlli;
    if (b[1] & 1) {
      std::size_t o = 3;
      for (bool e = (b[2] & 1) != 0; !e && o < size; ++o) e = (d[o] & 1) != 0;  // length indicators up to E = 1
      if (o + 4 <= size) tlli = static_cast<std::uint32_t>(d[o]) << 24 | d[o + 1] << 16 | d[o + 2] << 8 | d[o + 3];
    }
    if (tlli) tlli_ = tlli;
    ul_started_ = up_data_seen_ = true;
    if (data_up_.size() >= 2 * kKeptDataUp)
      data_up_.erase(data_up_.begin(), data_up_.begin() + static_cast<std::ptrdiff_t>(kKeptDataUp));
    data_up_.push_back(
        {fn, tfi, bsn, cv, tlli, b, ul_tbfs_, static_cast<std::uint8_t>(cs - std::begin(kCsOctets)), d, ts});
    ++ul_received_ts_[ts & 7];
    // The receive window (04.60 9.1.8): blocks inside [V(Q), V(Q) + 64) kept once; V(R) the
    // highest + 1; the BSNs the window leaves behind no longer count as received.
    const bool in_window = (bsn + kSns - up_vq_) % kSns < kWs;
    if (in_window && !up_store_[bsn]) up_store_[bsn] = data_up_.back();
    if (in_window) {
      const std::uint8_t from = highest_ ? static_cast<std::uint8_t>((*highest_ + 1) % kSns) : up_vq_;
      if ((bsn + kSns - from) % kSns < kWs) {
        for (std::uint8_t k = from;; k = static_cast<std::uint8_t>((k + 1) % kSns)) {
          received_[(k + kWs) % kSns] = false;
          if (k == bsn) break;
        }
        highest_ = bsn;
      }
      received_[bsn] = true;
    }
    // Handed on in BSN order, each block once.
    while (up_store_[up_vq_]) {
      const DataUp next = *up_store_[up_vq_];
      up_store_[up_vq_].reset();
      up_vq_ = static_cast<std::uint8_t>((up_vq_ + 1) % kSns);
      if (next.cv == 0) up_last_taken_ = true;
      if (on_data_up_) on_data_up_(next);
    }
    // The final acknowledgement once the last block (CV 0) and every one before it came;
    // before, acknowledgements with the bitmap bring the missing ones.
    const bool complete = up_last_taken_ && highest_ && up_vq_ == (*highest_ + 1) % kSns;
    // A block sent again once the final acknowledgement has gone (the handset had a USF given
    // before its last block came) asks for nothing new while that acknowledgement's poll is still
    // to come: its answer ends the TBF, and an unanswered poll sends it again.
    const bool final_awaited = state_ == State::kFinalAck && !ack_due_ &&
                               (poll_fn_ + Air::kHyperframe - fn) % Air::kHyperframe < Air::kHyperframe / 2;
    if (complete) {
      if (!final_awaited) ack_due_ = final_due_ = true;
    } else if (cv == 0 || ++since_ack_ >= ul_->ack_every) {
      ack_due_ = true;
    }
    return;
  }
  if (pt == 1) {
    const std::uint8_t type = b[1] >> 2;
    if ((type == kMtControlAck || type == kMtDownlinkAckNack) && draw(answer_loss_)) {
      ++answers_lost_;  // lost on the air: the network hears nothing
      return;
    }
    control_up_.push_back({fn, type, b});
    if (type == kMtControlAck && dl_widen_answer_fn_ && dl_ &&
        (fn + Air::kHyperframe - *dl_widen_answer_fn_) % Air::kHyperframe < 9) {
      // The widening assignment acknowledged: the downlink TBF's blocks go on all its timeslots.
      dl_widen_answer_fn_.reset();
      dl_ts_ = dl_widen_ts_;
      dl_poll_ts_ = dl_widen_poll_ts_;
      return;
    }
    // Concurrent TBFs: the control acknowledgement in the block the unacknowledged downlink
    // TBF's polled final block named ends that TBF; the uplink one runs on.
    if (type == kMtControlAck && dl_beside_ && *dl_beside_ == State::kDone && dl_ && dl_sent_ != 0 &&
        !dl_->acknowledged && dl_answer_fn_ && (fn + Air::kHyperframe - *dl_answer_fn_) % Air::kHyperframe < 9) {
      dl_final_fn_ = fn;
      end_downlink_beside();
      return;
    }
    if (type == kMtResourceRequest && state_ == State::kTwoPhase) {
      // PACKET RESOURCE REQUEST (04.60 11.2.16): message type, { 0 | 1 ACCESS_TYPE (2) }, then
      // { 0 Global TFI | 1 TLLI (32) }. The TLLI's handset gets its TBF in the uplink assignment,
      // which also resolves the contention (04.60 7.1.3.3).
      unsigned bit = 14;  // after the MAC header and the message type
      auto get = [&b, &bit](unsigned n) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n && bit < 8 * b.size(); ++i, ++bit) v = v << 1 | ((b[bit / 8] >> (7 - bit % 8)) & 1u);
        return v;
      };
      if (get(1) != 0) (void)get(2);
      if (get(1) == 1) {
        tlli_ = get(32);
        uplink_assignment_due_ = true;
      }
    } else if (type == kMtControlAck && state_ == State::kFinalAck) {
      if (dl_beside_) {
        // The uplink TBF ended; the downlink TBF beside it goes on alone.
        state_ = *dl_beside_;
        dl_beside_.reset();
      } else if (dl_suspended_) {
        // The uplink TBF asked for on the downlink one ended: the downlink goes on.
        dl_suspended_ = false;
        state_ = dl_final_built_ ? State::kDone : State::kDownlink;
      } else if (ccch_downlink_ && t3192_running(fn) && !(pacch_in_t3192_ && dl_ && t3192_listening(fn))) {
        // The uplink TBF ended while the handset's T3192 of the downlink TBF before still runs
        // (44.060 9.3.2.5, 9.3.3.3): it stays on the PDCH until then and reads no CCCH block.
        // It counts as idle once T3193 has run; a waiting downlink goes in the first paging
        // block it reads from then on (also with pacch-t3192 once too little of T3192 is left
        // for an assignment on the PACCH to find the handset there).
        back_to_idle(fn, kT3193Frames - (fn + Air::kHyperframe - *dl_final_fn_) % Air::kHyperframe);
        assignment_due_ = false;
        if (dl_) ia_due_ = true;
      } else if (ccch_downlink_ && !t3192_running(fn)) {
        // The uplink TBF ended: the handset is idle, a waiting downlink goes by the CCCH.
        back_to_idle(fn, 0);
        assignment_due_ = false;  // not yet sent on the PACCH: the CCCH now
        if (dl_) ia_due_ = true;
      } else {
        // Downlinks on the PACCH, or (pacch_in_t3192_) one waiting while the handset's T3192
        // still runs: it still listens on the PDCH.
        state_ = State::kDone;
        if (dl_) assignment_due_ = true;
      }
    } else if (type == kMtControlAck && state_ == State::kDone && dl_ && dl_sent_ != 0 && !dl_->acknowledged) {
      // The polled last block of the unacknowledged downlink TBF answered with the control
      // acknowledgement (04.60 9.3.3.5): the TBF ends, the handset runs T3192.
      dl_final_fn_ = fn;
      dl_.reset();
      n3105_ = 0;
      if (ccch_downlink_) back_to_idle(fn, kT3192Frames);
    } else if (type == kMtDownlinkAckNack &&
               (dl_state() == State::kDone || dl_state() == State::kDownlink || dl_suspended_) && dl_ &&
               dl_sent_ != 0) {
      // PACKET DOWNLINK ACK/NACK (11.2.6): message type, DOWNLINK_TFI, FINAL_ACK_INDICATION, SSN,
      // the received block bitmap (bits 27 to 90 of the message block).
      const std::uint8_t tfi = static_cast<std::uint8_t>((b[1] & 3) << 3 | b[2] >> 5);
      const bool final_ack = ((b[2] >> 4) & 1) != 0;
      const std::uint8_t ssn = static_cast<std::uint8_t>((b[2] & 0x0F) << 3 | b[3] >> 5);
      std::uint64_t rbb = 0;
      for (unsigned i = 0; i < 64; ++i) {
        const unsigned bit = 27 + i;
        rbb = rbb << 1 | ((b[bit / 8] >> (7 - bit % 8)) & 1u);
      }
      if (tfi != dl_->tfi) return;
      n3105_ = 0;                        // an answer came
      if (final_ack) dl_final_fn_ = fn;  // the handset's T3192 starts
      if (dl_suspended_) {
        // The answer to a poll of the downlink TBF, come while the uplink TBF it asked for runs
        // (the handset answers the polls of blocks it had before the assignment): taken as on
        // the downlink. Its final acknowledgement ends the downlink TBF (04.60 9.3.2.6) — the
        // handset no longer knows it, so nothing of it may go on after the uplink one.
        dl_answer_fn_.reset();
        if (final_ack) {
          dl_suspended_ = false;
          dl_.reset();
        } else if (dl_->acknowledged) {
          take_downlink_ack(ssn, rbb);
        }
        return;
      }
      if (dl_beside_) {
        // Beside the running uplink TBF: the answer is the downlink TBF's alone (a channel
        // request in it asks for the uplink TBF the handset has).
        if (final_ack)
          end_downlink_beside();
        else if (dl_->acknowledged)
          take_downlink_ack(ssn, rbb);
        return;
      }
      // The channel request description (bit 91, 04.60 11.2.6): the handset asks for an uplink TBF.
      if (((b[11] >> 4) & 1) != 0) dl_uplink_asked_ = true;
      if (!final_ack && dl_uplink_asked_ && ul_ && tlli_ && dl_->acknowledged) {
        // Asked during the downlink TBF (04.60 8.1.1.1.2): the uplink TBF is assigned on the
        // PACCH at once, by a PACKET UPLINK ASSIGNMENT to the TLLI in the next block. The downlink
        // TBF stays established and holds its blocks while the uplink one runs (the handset's
        // T3190 is far longer than an uplink TBF), then goes on where it was.
        // Concurrent TBFs (44.060 8.1.1.1.3): the downlink TBF goes on beside the uplink one.
        take_downlink_ack(ssn, rbb);
        dl_uplink_asked_ = false;
        if (concurrent_) {
          dl_beside_ = state_;
          ++ul_beside_dl_count_;
        } else {
          dl_suspended_ = true;
        }
        ul_beside_dl_ = dl_ts_;
        start_uplink();
        ++ul_tbfs_;
        ++uplinks_on_pacch_;
        state_ = State::kTwoPhase;
        uplink_assignment_due_ = true;
        return;
      }
      if (final_ack && dl_uplink_asked_ && ul_ && tlli_) {
        // The uplink it asked for while on the downlink TBF: assigned on the PACCH, where the
        // handset stays while T3192 runs (04.60 9.3.2.5, 8.1.1.1.2), by a PACKET UPLINK
        // ASSIGNMENT to its TLLI in the next block; the TBF then runs as any other.
        dl_.reset();
        tbf_ends_.push_back(fn);
        ul_beside_dl_ = dl_ts_;
        start_uplink();
        ++ul_tbfs_;
        ++uplinks_on_pacch_;
        state_ = State::kTwoPhase;
        uplink_assignment_due_ = true;
      } else if (final_ack) {
        dl_.reset();
        if (ccch_downlink_)
          back_to_idle(fn, kT3192Frames);
        else
          state_ = State::kDone;
      } else if (dl_->acknowledged) {
        take_downlink_ack(ssn, rbb);
      } else if (!ccch_downlink_ && state_ == State::kDone) {
        dl_.reset();
      }
    }
  }
}

}  // namespace board
