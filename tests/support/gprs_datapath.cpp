#include "gprs_datapath.h"

extern "C" {
#include <osmocom/crypt/gprs_cipher.h>
}

#include <algorithm>
#include <cstring>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "dsp.h"
#include "gmm_proc.h"
#include "hw.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "rrm42gpag.h"

namespace gprs_datapath {

namespace {

constexpr u16 kLlmSuspendCnf = 0x0F19, kLlmStatusInd = 0x0F2B;
constexpr std::size_t kCs1Data = 20;  // octets after a CS-1 data block's 3-octet header

void PutTlli(std::uint8_t* p, std::uint32_t tlli) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(tlli >> (24 - 8 * k));
}

// CSN.1 over a block filled with the spare padding 0x2B (GSM 04.60 11): values most
// significant bit first from bit `pos`; L and H are the padding's bit at that position or its
// inverse. Reading past the end fails.
class Bits {
 public:
  Bits(Block& b, std::size_t pos) : b_(&b), pos_(pos) {}
  Bits(const Block& b, std::size_t pos) : c_(&b), pos_(pos) {}
  void put(std::uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0; ++pos_) {
      if (pos_ >= 8 * b_->size()) return;
      const auto m = static_cast<std::uint8_t>(0x80u >> (pos_ % 8));
      (*b_)[pos_ / 8] = static_cast<std::uint8_t>(((v >> i) & 1) ? ((*b_)[pos_ / 8] | m) : ((*b_)[pos_ / 8] & ~m));
    }
  }
  bool get(unsigned n, std::uint32_t& v) {
    v = 0;
    for (unsigned i = 0; i < n; ++i, ++pos_) {
      if (pos_ >= 8 * c_->size()) return false;
      v = v << 1 | (((*c_)[pos_ / 8] >> (7 - pos_ % 8)) & 1u);
    }
    return true;
  }
  // An L/H bit: true for H.
  bool high(bool& h) {
    std::uint32_t v = 0;
    const bool pad = ((0x2B >> (7 - pos_ % 8)) & 1) != 0;
    if (!get(1, v)) return false;
    h = (v != 0) != pad;
    return true;
  }

 private:
  Block* b_ = nullptr;
  const Block* c_ = nullptr;
  std::size_t pos_;
};

}  // namespace

std::uint16_t StartingTimeFn(std::uint16_t t1t3t2) {
  const unsigned t1 = t1t3t2 >> 11, t3 = (t1t3t2 >> 5) & 0x3F, t2 = t1t3t2 & 0x1F;
  return static_cast<std::uint16_t>((51 * ((t3 + 26 - t2 % 26) % 26) + t3 + 1326 * t1) % 42432);
}

namespace {

// The part of a TBF's IMMEDIATE ASSIGNMENT (04.18 9.1.18) in a 23-octet CCCH block (L2 pseudo
// length first) that both directions share: dedicated mode or TBF (10.5.2.25b) `tbf` (0x30 a
// downlink, 0x10 an uplink TBF), the packet channel description (10.5.2.25a: channel type 00001,
// TN; TSC, no hopping, ARFCN), the timing advance; and the octet where the IA rest octets start
// (after the mobile allocation and an optional starting time IE). Nothing for another message, a
// hopping channel or a block cut before its rest octets.
struct IaChannel {
  std::uint8_t tn, tsc, ta;
  std::uint16_t arfcn;
  std::size_t rest;
};
std::optional<IaChannel> ReadTbfIa(const Block& b, std::uint8_t tbf) {
  if (b[1] != 0x06 || b[2] != 0x3F || (b[3] & 0x30) != tbf) return std::nullopt;
  if ((b[4] >> 3) != 0x01 || (b[5] & 0x10) != 0) return std::nullopt;
  IaChannel c{static_cast<std::uint8_t>(b[4] & 7), static_cast<std::uint8_t>(b[5] >> 5),
              static_cast<std::uint8_t>(b[10] & 0x3F), static_cast<std::uint16_t>((b[5] & 3) << 8 | b[6]), 12u + b[11]};
  if (c.rest < b.size() && b[c.rest] == 0x7C) c.rest += 3;
  if (c.rest >= b.size()) return std::nullopt;
  return c;
}

}  // namespace

std::optional<DownlinkAssignment> DecodeDownlinkIa(const Block& b) {
  const auto c = ReadTbfIa(b, 0x30);
  if (!c) return std::nullopt;
  DownlinkAssignment a;
  a.tn = c->tn;
  a.tsc = c->tsc;
  a.arfcn = c->arfcn;
  a.ta = c->ta;
  Bits r(b, 8 * c->rest);
  bool h1 = false, h2 = false;
  std::uint32_t v = 0;
  // IA rest octets (10.5.2.16): H H, 01 packet downlink assignment.
  if (!r.high(h1) || !r.high(h2) || !h1 || !h2 || !r.get(2, v) || v != 1) return std::nullopt;
  if (!r.get(32, v)) return std::nullopt;
  a.tlli = v;
  std::uint32_t present = 0;
  // Without a TFI the message is the first part of a two-part assignment: not one on its own.
  if (!r.get(1, present) || present == 0) return std::nullopt;
  std::uint32_t tfi = 0, rlc = 0, alpha = 0, gamma = 0, polling = 0, ta_valid = 0;
  if (!r.get(5, tfi) || !r.get(1, rlc) || !r.get(1, present)) return std::nullopt;
  if (present != 0 && !r.get(4, alpha)) return std::nullopt;
  if (!r.get(5, gamma) || !r.get(1, polling) || !r.get(1, ta_valid)) return std::nullopt;
  a.tfi = static_cast<std::uint8_t>(tfi);
  a.rlc_unacknowledged = rlc != 0;
  a.polling = polling != 0;
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(4, v)) return std::nullopt;
    a.tai = static_cast<std::uint8_t>(v);
  }
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(16, v)) return std::nullopt;
    a.start_fn = StartingTimeFn(static_cast<std::uint16_t>(v));
  }
  return a;
}

std::optional<PacchDownlinkAssignment> DecodePacketDownlinkAssignment(const Block& b) {
  // Downlink control block (10.3.1): payload type 01, or 10 with the optional octets (RBSN, RTI,
  // FS, AC; a second octet when AC is 1).
  const unsigned pt = b[0] >> 6;
  if (pt != 1 && pt != 2) return std::nullopt;
  const std::size_t start = pt == 1 ? 1 : ((b[1] & 1) != 0 ? 3 : 2);
  Bits r(b, 8 * start);
  std::uint32_t v = 0, present = 0;
  // MESSAGE_TYPE 000010, PAGE_MODE, { 0 | 1 PERSISTENCE_LEVEL x 4 }.
  if (!r.get(6, v) || v != 2 || !r.get(2, v) || !r.get(1, present)) return std::nullopt;
  if (present != 0 && !r.get(16, v)) return std::nullopt;
  PacchDownlinkAssignment d;
  // { 0 Global TFI | 10 TLLI }.
  if (!r.get(1, v)) return std::nullopt;
  if (v == 0) {
    std::uint32_t dir = 0, tfi = 0;
    if (!r.get(1, dir) || !r.get(5, tfi)) return std::nullopt;
    (dir == 0 ? d.ul_tfi : d.dl_tfi) = static_cast<std::uint8_t>(tfi);
  } else {
    if (!r.get(1, v) || v != 0 || !r.get(32, v)) return std::nullopt;
    d.tlli = v;
  }
  // Message escape 0; MAC_MODE, RLC_MODE, CONTROL_ACK, TIMESLOT_ALLOCATION.
  std::uint32_t mac_mode = 0, rlc = 0, ts = 0;
  if (!r.get(1, v) || v != 0 || !r.get(2, mac_mode) || !r.get(1, rlc) || !r.get(1, v) || !r.get(8, ts) || ts == 0)
    return std::nullopt;
  d.timeslots = static_cast<std::uint8_t>(ts);
  while ((ts & (0x80u >> d.a.tn)) == 0) ++d.a.tn;
  d.a.rlc_unacknowledged = rlc != 0;
  // Packet Timing Advance (12.12): { 0 | 1 TA } { 0 | 1 TAI, its timeslot }.
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(6, v)) return std::nullopt;
    d.a.ta = static_cast<std::uint8_t>(v);
  }
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(4, v)) return std::nullopt;
    d.a.tai = static_cast<std::uint8_t>(v);
    if (!r.get(3, v)) return std::nullopt;
  }
  // { 0 | 1 P0, BTS_PWR_CTRL_MODE, PR_MODE }.
  if (!r.get(1, present) || (present != 0 && !r.get(6, v))) return std::nullopt;
  // { 0 | 1 Frequency Parameters (12.8): TSC, 00 ARFCN }: a hopping allocation is not taken.
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    std::uint32_t tsc = 0;
    if (!r.get(3, tsc) || !r.get(2, v) || v != 0 || !r.get(10, v)) return std::nullopt;
    d.a.tsc = static_cast<std::uint8_t>(tsc);
    d.a.arfcn = static_cast<std::uint16_t>(v);
  }
  // { 0 | 1 DOWNLINK_TFI_ASSIGNMENT }.
  if (!r.get(1, present) || present == 0 || !r.get(5, v)) return std::nullopt;
  d.a.tfi = static_cast<std::uint8_t>(v);
  // { 0 | 1 Power Control Parameters (12.13): ALPHA, { 0 | 1 GAMMA_TN } x 8 }.
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(4, v)) return std::nullopt;
    for (int k = 0; k < 8; ++k)
      if (!r.get(1, present) || (present != 0 && !r.get(5, v))) return std::nullopt;
  }
  // { 0 | 1 TBF Starting Time (12.21): 00 absolute frame number | 01 relative }.
  if (!r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(2, v) || v != 0 || !r.get(16, v)) return std::nullopt;
    d.a.start_fn = StartingTimeFn(static_cast<std::uint16_t>(v));
  }
  return d;
}

std::optional<UplinkAssignment> DecodeUplinkIa(const Block& b) {
  const auto c = ReadTbfIa(b, 0x10);
  if (!c) return std::nullopt;
  UplinkAssignment a;
  a.tn = c->tn;
  a.tsc = c->tsc;
  a.arfcn = c->arfcn;
  a.ra = b[7];
  a.ta = c->ta;
  Bits r(b, 8 * c->rest);
  bool h1 = false, h2 = false;
  std::uint32_t v = 0, present = 0;
  // IA rest octets (10.5.2.16): H H, 00 packet uplink assignment; 1: not a single block.
  if (!r.high(h1) || !r.high(h2) || !h1 || !h2 || !r.get(2, v) || v != 0) return std::nullopt;
  if (!r.get(1, present) || present == 0) return std::nullopt;
  std::uint32_t tfi = 0, polling = 0, fixed = 0, usf = 0, gran = 0;
  if (!r.get(5, tfi) || !r.get(1, polling) || !r.get(1, fixed) || fixed != 0) return std::nullopt;
  if (!r.get(3, usf) || !r.get(1, gran) || !r.get(1, present)) return std::nullopt;
  if (present != 0 && !r.get(5, v)) return std::nullopt;  // P0, PR_MODE
  std::uint32_t ccc = 0, tlli_cc = 0, alpha = 0, gamma = 0;
  if (!r.get(2, ccc) || !r.get(1, tlli_cc) || !r.get(1, present)) return std::nullopt;
  if (present != 0 && !r.get(4, alpha)) return std::nullopt;
  if (!r.get(5, gamma) || !r.get(1, present)) return std::nullopt;
  if (present != 0) {
    if (!r.get(4, v)) return std::nullopt;
    a.tai = static_cast<std::uint8_t>(v);
  }
  a.tfi = static_cast<std::uint8_t>(tfi);
  a.usf = static_cast<std::uint8_t>(usf);
  a.granularity4 = gran != 0;
  a.alpha = static_cast<std::uint8_t>(alpha);
  a.gamma = static_cast<std::uint8_t>(gamma);
  return a;
}

std::vector<Block> UplinkBlocks(std::uint8_t tfi, std::uint32_t tlli,
                                const std::vector<std::vector<std::uint8_t>>& frames) {
  // Lay the frames out block by block: each block holds 20 octets after its header, of which the
  // TLLI takes 4 and each length indicator 1 (GSM 04.60 10.4.14).
  struct Piece {
    std::vector<std::uint8_t> li;  // length-indicator octets
    std::vector<std::uint8_t> data;
  };
  std::vector<Piece> pieces(1);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    std::size_t at = 0;
    const std::vector<std::uint8_t>& fr = frames[f];
    while (at < fr.size()) {
      Piece& p = pieces.back();
      const std::size_t room = kCs1Data - 4 - p.li.size() - p.data.size();
      const std::size_t left = fr.size() - at;
      if (left < room) {
        // The frame ends inside this block: its length indicator (M 1 when another frame follows).
        const bool more = f + 1 < frames.size() && room - left >= 2;
        for (auto& o : p.li) o = static_cast<std::uint8_t>(o & ~1u);  // E 0 on the earlier indicators
        p.li.push_back(static_cast<std::uint8_t>(left << 2 | (more ? 2 : 0) | 1));
        p.data.insert(p.data.end(), fr.begin() + static_cast<std::ptrdiff_t>(at), fr.end());
        at = fr.size();
        if (!more && f + 1 < frames.size()) pieces.emplace_back();
      } else {
        // The block is filled. A frame filling it exactly with another behind it is closed by a
        // length indicator 0 at the start of the next block.
        p.data.insert(p.data.end(), fr.begin() + static_cast<std::ptrdiff_t>(at),
                      fr.begin() + static_cast<std::ptrdiff_t>(at + room));
        at += room;
        if (at < fr.size() || f + 1 < frames.size()) pieces.emplace_back();
        if (at == fr.size() && f + 1 < frames.size()) pieces.back().li.push_back(0x03);  // LI 0, M 1, E 1
      }
    }
  }
  if (pieces.back().li.empty() && pieces.back().data.empty() && pieces.size() > 1) pieces.pop_back();
  std::vector<Block> out;
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    Block b;
    b.fill(0x2B);
    const std::size_t cv = std::min<std::size_t>(15, n - 1 - i);
    b[0] = static_cast<std::uint8_t>(cv << 2);                // payload type 00, CV, SI 0, R 0
    b[1] = static_cast<std::uint8_t>((tfi & 0x1F) << 1 | 1);  // TI: the TLLI follows
    b[2] = static_cast<std::uint8_t>((i % 128) << 1 | (pieces[i].li.empty() ? 1 : 0));
    std::size_t o = 3;
    for (std::uint8_t li : pieces[i].li) b[o++] = li;
    PutTlli(b.data() + o, tlli);
    o += 4;
    std::copy(pieces[i].data.begin(), pieces[i].data.end(), b.begin() + static_cast<std::ptrdiff_t>(o));
    out.push_back(b);
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> DownlinkFrames::take(const Block& b) {
  // Downlink RLC data block (04.60 10.2.1): MAC header; PR, TFI, FBI; BSN, E; indicators; data.
  std::vector<std::vector<std::uint8_t>> out;
  if ((b[0] >> 6) != 0) return out;
  const bool fbi = (b[1] & 1) != 0;
  std::size_t o = 3;
  std::vector<std::pair<std::uint8_t, bool>> lis;
  for (bool e = (b[2] & 1) != 0; !e;) {
    if (o >= b.size()) {
      ++bad_;
      partial_.clear();
      return out;
    }
    lis.push_back({static_cast<std::uint8_t>(b[o] >> 2), (b[o] & 2) != 0});
    e = (b[o] & 1) != 0;
    ++o;
  }
  bool more = true;
  for (const auto& [len, m] : lis) {
    if (o + len > b.size()) {
      ++bad_;
      partial_.clear();
      return out;
    }
    partial_.insert(partial_.end(), b.begin() + static_cast<std::ptrdiff_t>(o),
                    b.begin() + static_cast<std::ptrdiff_t>(o + len));
    o += len;
    if (!partial_.empty()) out.push_back(partial_);  // LI 0: the frame ended with the block before
    partial_.clear();
    more = m;
  }
  if (more && o < b.size()) partial_.insert(partial_.end(), b.begin() + static_cast<std::ptrdiff_t>(o), b.end());
  if (partial_.size() > 1600) partial_.clear();
  if (fbi && !partial_.empty()) {
    out.push_back(partial_);
    partial_.clear();
  }
  return out;
}

Block ControlAckBlock(std::uint32_t tlli) {
  // PACKET CONTROL ACKNOWLEDGEMENT (04.60 11.2.2): payload type 01, message type 000001, TLLI, CTRL_ACK.
  Block b;
  b.fill(0x2B);
  b[0] = 0x40;
  b[1] = static_cast<std::uint8_t>(0x01 << 2 | tlli >> 30);
  b[2] = static_cast<std::uint8_t>(tlli >> 22);
  b[3] = static_cast<std::uint8_t>(tlli >> 14);
  b[4] = static_cast<std::uint8_t>(tlli >> 6);
  b[5] = static_cast<std::uint8_t>((tlli & 0x3F) << 2 | 3);
  return b;
}

Block DownlinkAckNackBlock(std::uint8_t tfi, bool final, std::uint8_t ssn, std::uint64_t rbb) {
  // Uplink control block: MAC header payload type 01, spare, R 0; PACKET DOWNLINK ACK/NACK
  // (message type 000010), DOWNLINK_TFI, Ack/Nack description (12.3), no channel request
  // description, channel quality report (C_VALUE, RXQUAL 0, SIGN_VAR 0, no I_LEVELs), no
  // R99 additions; spare padding after.
  Block b;
  b.fill(0x2B);
  b[0] = 0x40;
  Bits w(b, 8);
  w.put(0x02, 6);
  w.put(tfi & 0x1F, 5);
  w.put(final ? 1 : 0, 1);
  w.put(ssn & 0x7F, 7);
  w.put(rbb, 64);
  w.put(0, 1);
  w.put(40, 6);
  w.put(0, 3);
  w.put(0, 6);
  for (int t = 0; t < 8; ++t) w.put(0, 1);
  w.put(0, 1);
  return b;
}

// ---- The stand-in on the rig ---------------------------------------------------------------------

board::NetCell::Cell PacketCell(const Config& c) {
  board::NetCell::Cell cell;
  cell.air.arfcn = c.arfcn;
  cell.air.bsic = c.bsic;
  cell.air.level_dbm = -62;
  cell.air.combination = 5;
  cell.bs_ag_blks_res = 1;
  cell.bs_pa_mfrms = 2;
  cell.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
  cell.gprs.pdch_tn = c.pdch_tn;
  return cell;
}

bool SyncOnBcch(l1_rig::Rig& rig, std::uint16_t arfcn) {
  rig.primitive(l1_rig::kRr, PH_IS_BCCH_REQ, l1_rig::body_of(Ph_IsBcchReq_t{arfcn}));
  bool synced = false;
  for (unsigned i = 0; i < 3000 && !synced; ++i) {
    rig.frames(1);
    for (const power_rig::Received& m : rig.take(l1_rig::kRr))
      if (m.type == PH_CCCH_IND && l1_rig::body_from<Ph_CcchInd_t>(m).ChanType == 2) synced = true;
    (void)rig.take_temperature_requests();
  }
  return synced;
}

DataPath::DataPath(l1_rig::Rig& rig, const Config& c) : rig_(rig), c_(c) {}

void DataPath::frames(unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    rig_.frames(1);
    take_ccch(rig_.take(l1_rig::kRr));
    (void)rig_.take(l1_rig::kMac);
    (void)rig_.take_temperature_requests();
    take_blocks();
    if (drx_in_ != 0 && --drx_in_ == 0 && idle_) order_idle(1);  // the non-DRX period is over
  }
}

// What RR does with a CCCH block in packet idle: an IMMEDIATE ASSIGNMENT of a downlink TBF for
// its TLLI goes to the MAC, which reads the assignment.
void DataPath::take_ccch(const std::vector<power_rig::Received>& rr) {
  for (const power_rig::Received& m : rr) {
    if (m.type != PH_CCCH_IND) continue;
    const auto ind = l1_rig::body_from<Ph_CcchInd_t>(m);
    if (ind.ChanType != 1 || ind.Bfi != 0 || ind.Arfcn != c_.arfcn) continue;
    ++ccch_read_;
    if (ind.Data[1] != 0x06 || ind.Data[2] != 0x3F) continue;
    T_tbf_data_from_ia ia;
    rrm42_14InitTbfRelatedDataToDefault(&ia);
    rrm42_08DecodeTbfRelatedDataFromIa(ind.Data, &ia);
    const std::uint32_t tlli = tlli_.value_or(c_.tlli);
    const std::uint32_t for_tlli =
        static_cast<std::uint32_t>(ia.tlli[0]) << 24 | ia.tlli[1] << 16 | ia.tlli[2] << 8 | ia.tlli[3];
    if (ia.messageIsForDlAndNot2ndPart == 0 || for_tlli != tlli) continue;
    Block b;
    std::copy(std::begin(ind.Data), std::end(ind.Data), b.begin());
    if (auto a = DecodeDownlinkIa(b)) assignments_.push_back(*a);
  }
}

std::optional<DownlinkAssignment> DataPath::take_downlink_assignment() {
  if (assignments_.empty()) return std::nullopt;
  DownlinkAssignment a = assignments_.front();
  assignments_.pop_front();
  return a;
}

// The RLC's side of MP_pack_rx_PDCH_ind: each block is read and its buffer given back.
void DataPath::take_blocks() {
  for (std::uint8_t p : {l1_rig::kRlcDown, l1_rig::kRlcUp, l1_rig::kMac}) {
    // Only the messages logged since the last look are read (the log grows through a whole test).
    for (const power_rig::Received& msg : rig_.log_since(seen_[p])) {
      if (msg.process != p || msg.type != MP_pack_rx_PDCH_ind) continue;
      t_pack_rx_PDCH_ind m{};
      std::memcpy(reinterpret_cast<std::uint8_t*>(&m) + sizeof(t_MsgHeader), msg.full.data(),
                  std::min(sizeof m - sizeof(t_MsgHeader), msg.full.size()));
      for (u16 k = 0; k < m.pdu_received.length && k < 4; ++k) {
        t_pdu_block* b = m.pdu_received.pdu_down_array[k].pdu_down.pdu_block;
        if (b == nullptr) continue;
        Received blk{m.pdu_received.pdu_down_array[k].exec_time.tdma_frame,
                     m.pdu_received.pdu_down_array[k].pdu_down.tfi_bfi,
                     {}};
        std::memcpy(blk.data.data(), b->data, 23);
        blocks_.push_back(blk);
        rig_.call_in(l1_rig::kRlcUp, [b] { RtkReleaseMemory(b); });
      }
    }
    seen_[p] = rig_.log_end();
  }
}

void DataPath::post(std::function<void()> fill) {
  rig_.at_interrupt([fill] {
    l1_rig::layer1_every_frame();
    fill();
  });
  frames(1);
}

bool DataPath::camp() {
  if (!SyncOnBcch(rig_, c_.arfcn)) return false;
  Ph_IdleReq_t idle{};
  idle.Arfcn = c_.arfcn;
  idle.NoMulti51Pch = c_.paging_mfrm;
  idle.IdxBlocPch = c_.paging_index;
  idle.BsAgBlkRes = 1;
  idle.CchCnfGrp = 0x20;
  idle.BsPaMfrms = 0;
  rig_.primitive(l1_rig::kRr, PH_IDLE_REQ, l1_rig::body_of(idle));
  frames(200);
  return true;
}

void DataPath::one_phase_access() {
  drx_in_ = 0;  // the access ends packet idle
  post([] {});
  static std::int64_t s_offset = 0;
  s_offset = static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
  const std::uint16_t arfcn = c_.arfcn;
  const std::uint8_t bsic = c_.bsic;
  post([arfcn, bsic] {
    v_l1a_Mode = 5;  // L1A in packet idle, where it orders the packet access
    s_l1s_Lo.idle.paging_action = 1;
    auto* r = static_cast<t_pack_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_CCCH_req));
    // Taken at the next frame interrupt, with the cell's time valid then.
    const std::uint64_t next = board::dsp_board().frame() + 1;
    r->exec_time = {static_cast<u16>((static_cast<std::int64_t>(next) + s_offset) % 42432), 0};
    const std::uint32_t cell_fn = board::Air::frame_number(*board::air_board().cell(arfcn), next + 1);
    r->gsm_time.fn_mod42432 = static_cast<u16>(cell_fn % 42432);
    r->gsm_time.fn_div42432 = static_cast<u16>(cell_fn / 42432);
    r->ta_power.power = 5;
    r->access_bursts.type = 1;
    r->access_bursts.bsic = bsic;
    r->max_retrans = 0;
    r->tx_integer = 0;
    r->estabcause = 0x78;
    r->rach_random_size = 3;
    l1a2_16FifoSend(r);
  });
}

void DataPath::enter_transfer(bool uplink, bool downlink, bool move_boundary) {
  transfer_order(uplink, downlink, move_boundary, std::nullopt);
}

void DataPath::transfer_order(bool uplink, bool downlink, bool move_boundary, std::optional<std::uint16_t> at) {
  const Config c = c_;
  const std::uint32_t tlli = tlli_.value_or(c_.tlli);
  // The frame boundary moves from where it is to the PDCH's timeslot.
  const std::uint8_t from = boundary_ts_;
  if (move_boundary) boundary_ts_ = c.pdch_tn;
  idle_ = false;
  drx_in_ = 0;
  static std::uint16_t s_exec;
  s_exec = 0xFFFF;
  post([c, tlli, uplink, downlink, move_boundary, at, from] {
    auto* r = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
    // The PDTCH's allocation list, as L1A installs it with the order: the BCCH carrier alone.
    static u16 s_list[2];
    s_list[0] = 1;
    s_list[1] = c.arfcn;
    l1s16_18HoppingInit(33, 0, s_list);
    // Without a starting time: the first frame from the next on after which a radio block starts
    // (as L1A aligns its transfer orders: blocks start at frames 0, 4 and 8 of each 13).
    std::uint16_t next = static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
    while ((next + 1) % 13 != 0 && (next + 1) % 13 != 4 && (next + 1) % 13 != 8)
      next = static_cast<std::uint16_t>((next + 1) % 42432);
    if (at) next = *at;
    s_exec = next;
    const std::uint32_t ahead = (next + 42432u - s_l1s_Gl.fn_mod42432) % 42432u;
    r->exec_time = {next, static_cast<u16>(move_boundary ? 625 * (c.pdch_tn - from) : 0)};
    r->gsm_time.fn_mod42432 = next;
    r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + ahead) / 42432);
    std::memset(&r->exec_time_2, 0, sizeof r->exec_time_2);
    r->dl_action = downlink ? 0 : 255;
    r->ul_action = uplink ? 0 : 255;
    r->mac_mode = 2;  // dynamic allocation
    r->dl_tfi = c.dl_tfi;
    r->dl_ts_alloc = downlink ? static_cast<u8>(0x80u >> c.pdch_tn) : 0;
    r->ul_tfi = c.ul_tfi;
    r->ul_ts_alloc = uplink ? static_cast<u8>(0x80u >> c.pdch_tn) : 0;
    r->usf[c.pdch_tn] = c.usf;
    r->usf_granularity = 0;
    r->tlli = tlli;
    r->packet_ta = {0, c.tai, c.pdch_tn, c.tai, c.pdch_tn};
    r->bts_down_pwr_control[0] = 255;
    std::memset(r->gamma, 10, sizeof r->gamma);
    r->alpha = 0;
    r->pmax = 5;
    r->bsic = c.bsic;
    r->tsc = c.bsic & 7;
    r->starting_time = 0xFFFF;
    r->freq_alloc.freq_band = 2;
    r->freq_alloc.nb_freq = 255;
    l1a2_16FifoSend(r);
  });
  // An order without a starting time is taken within a radio block: run up to it.
  for (unsigned i = 0; !at && s_exec != 0xFFFF && i < 13 && s_l1s_Gl.fn_mod42432 != s_exec; ++i) frames(1);
}

void DataPath::order_idle(std::uint8_t paging_action) {
  const Config c = c_;
  const std::uint8_t from = boundary_ts_;
  boundary_ts_ = 0;
  post([c, paging_action, from] {
    auto* r = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
    const std::uint16_t next = static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
    // Back to timeslot 0 from the PDCH's: the boundary moves on by the rest of the frame, into
    // the frame after (as L1A computes a move to a lower timeslot).
    std::uint32_t gsm = s_l1s_Gl.fn + 1;
    u16 qb = 0;
    if (from != 0) {
      qb = static_cast<u16>(625 * (8 - from));
      ++gsm;
    }
    r->exec_time = {next, qb};
    r->gsm_time.fn_mod42432 = static_cast<u16>(gsm % 42432);
    r->gsm_time.fn_div42432 = static_cast<u16>(gsm / 42432);
    r->agc_arfcn = {c.arfcn, L1_AGC_NONE};
    r->paging_action = paging_action;  // 1 the paging group, 3 every CCCH block (non-DRX)
    r->tsc = c.bsic & 7;
    // BS_PA_MFRMS 2, the paging block, combined CCCH, one access-grant block (PacketCell).
    r->paging_param = {2, 0, c.paging_index, c.paging_mfrm, 1, 1};
    r->global_power_control_param.n_avg_i = 255;
    l1a2_16FifoSend(r);
  });
}

void DataPath::enter_packet_idle() {
  idle_ = true;
  final_sent_ = false;
  drx_in_ = 0;
  order_idle(c_.non_drx_frames != 0 ? 3 : 1);
  // Layer 1 stops the transfer first: run until it reads the CCCH again.
  for (unsigned i = 0; i < 26 && s_l1s_Gl.mode != L1S_MODE_PACK_IDLE_51 && s_l1s_Gl.mode != L1S_MODE_PACK_CCCH; ++i)
    frames(1);
  drx_in_ = c_.non_drx_frames;
}

bool DataPath::enter_downlink_tbf(const DownlinkAssignment& a) {
  if (!a.start_fn || a.tn != c_.pdch_tn || a.arfcn != c_.arfcn) return false;
  c_.dl_tfi = a.tfi;
  if (a.tai) c_.tai = *a.tai;
  dl_tbf_from_ = blocks_.size();
  final_sent_ = false;
  down_ = DownlinkFrames{};
  // Layer 1 takes the order in the frame before the starting time's radio block (as L1A aligns
  // it: the frame after it starts a block); it holds it until then.
  transfer_order(false, true, true, static_cast<std::uint16_t>((*a.start_fn + 42432u - 1) % 42432u));
  return true;
}

bool DataPath::answer_downlink_polls() {
  for (; polls_seen_ < blocks_.size(); ++polls_seen_) {
    const Received& b = blocks_[polls_seen_];
    if ((b.data[0] & 0x08) == 0) continue;  // S/P 0: no poll
    const unsigned pt = b.data[0] >> 6;
    if (pt == 1) {
      answer_poll(b.frame);
      continue;
    }
    if (pt != 0 || polls_seen_ < dl_tbf_from_ || ((b.data[1] >> 1) & 0x1F) != c_.dl_tfi) continue;
    // The TBF's data blocks so far: V(R) one past the highest BSN, the bitmap behind it (12.3).
    std::array<bool, 128> got{};
    std::optional<std::uint8_t> highest;
    bool fbi = false;
    for (std::size_t i = dl_tbf_from_; i <= polls_seen_; ++i) {
      const Block& d = blocks_[i].data;
      if ((d[0] >> 6) != 0 || ((d[1] >> 1) & 0x1F) != c_.dl_tfi) continue;
      const std::uint8_t bsn = d[2] >> 1;
      got[bsn] = true;
      if (!highest || (bsn + 128 - *highest) % 128 < 64) highest = bsn;
      fbi = fbi || (d[1] & 1) != 0;
    }
    const std::uint8_t ssn = static_cast<std::uint8_t>((highest.value_or(127) + 1) % 128);
    std::uint64_t rbb = 0;
    for (unsigned k = 1; k <= 64; ++k)
      if (got[(ssn + 128 - k) % 128]) rbb |= std::uint64_t{1} << (k - 1);
    answer_poll_with(b.frame, DownlinkAckNackBlock(c_.dl_tfi, fbi, ssn, rbb));
    if (fbi) final_sent_ = true;
  }
  return final_sent_;
}

bool DataPath::run_downlink_tbf(unsigned max_frames) {
  for (unsigned i = 0; i < max_frames && !final_sent_; ++i) {
    frames(1);
    deliver_downlink();
    (void)answer_downlink_polls();
  }
  if (!final_sent_) return false;
  // The final PACKET DOWNLINK ACK/NACK goes 13 frames after the poll; T3192 runs from then.
  for (unsigned i = 0; i < 13 + c_.t3192_frames; ++i) {
    frames(1);
    deliver_downlink();
  }
  enter_packet_idle();
  return true;
}

void DataPath::queue_uplink(const std::vector<Block>& blocks) {
  for (const Block& b : blocks) {
    t_req r{};
    r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
    r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1_PROC_RLU);
    r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
    r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
    r.tx.s_MsgHeader.v_queue_id = L1_PQ_TBF_DATA;
    const std::uint8_t bsn = b[2] >> 1;
    r.tx.s_MsgHeader.v_message_id = bsn;
    t_pacch_nb& nb = r.tx.pdu_up.pacch_nb;
    nb.bsn = bsn;
    nb.cs = 0;  // CS-1: coding scheme 0 as layer 1 numbers them
    std::memcpy(nb.data, b.data(), std::min(sizeof nb.data, b.size()));
    rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
  }
}

bool DataPath::answer_polls() {
  bool any = false;
  for (; polls_seen_ < blocks_.size(); ++polls_seen_) {
    const Received& b = blocks_[polls_seen_];
    // A downlink block whose MAC header has S/P set: the answer in the block 13 frames later (RRBP 0).
    if ((b.data[0] & 0x08) == 0 || (b.data[0] >> 6) > 1) continue;
    any = true;
    answer_poll(b.frame);
  }
  return any;
}

void DataPath::answer_poll(std::uint16_t frame) { answer_poll_with(frame, ControlAckBlock(tlli_.value_or(c_.tlli))); }

void DataPath::answer_poll_with(std::uint16_t frame, const Block& a) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1_PROC_MAC);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = L1_PQ_UL_CTRL_ACK;
  r.tx.s_MsgHeader.v_message_id = 1;
  r.tx.exec_time = {static_cast<u16>((frame + 13) % 42432), static_cast<u16>(625 * c_.pdch_tn)};
  t_pacch_nb& nb = r.tx.pdu_up.pacch_nb;
  nb.cs = 0;  // CS-1, as every control block
  nb.bsn = L1_PQ_BSN_CTRL;
  std::memcpy(nb.data, a.data(), std::min(sizeof nb.data, a.size()));
  rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
}

// ---- LLC -----------------------------------------------------------------------------------------

t_dsp_LLCParam LlcJobOrder(std::vector<std::uint8_t>& frame, bool uplink, bool protected_mode,
                           const std::array<std::uint8_t, 8>* kc, std::uint32_t iov_ui, std::uint8_t sapi,
                           std::uint16_t nu) {
  t_dsp_LLCParam job{};
  job.v_LLCFrameAdr = hw_dsp_bind(frame.data(), static_cast<std::uint32_t>(frame.size()));
  job.v_NbFrameBytes = static_cast<u16>(frame.size());
  job.v_NbFCSBytes =
      static_cast<u16>(protected_mode ? frame.size() - 3 : std::min<std::size_t>(frame.size() - 3, 3 + 4));
  job.v_Direction = uplink ? 0 : 1;
  if (kc != nullptr) {
    job.v_CipherStartOffset = 3;
    job.v_CipherAlgo = 1;
    job.v_Input = gprs_cipher_gen_input_ui(iov_ui, sapi, nu, 0);
    for (int i = 0; i < 4; ++i) job.a_Kc[i] = static_cast<u16>((*kc)[2 * i] << 8 | (*kc)[2 * i + 1]);
  }
  return job;
}

bool DataPath::make_ui(std::uint8_t sapi, const std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& frame,
                       bool cipher) {
  const bool ciphered = cipher && algorithm_ != 0;
  const std::uint16_t nu = nu_[sapi & 15];
  nu_[sapi & 15] = static_cast<std::uint16_t>((nu + 1) % 512);
  // Address field: PD 0, C/R 0 (the handset's commands), SAPI; UI control field: N(U), E, PM 1.
  frame = {static_cast<std::uint8_t>(sapi & 0x0F), static_cast<std::uint8_t>(0xC0 | ((nu >> 6) & 7)),
           static_cast<std::uint8_t>((nu & 0x3F) << 2 | (ciphered ? 2 : 0) | 1)};
  frame.insert(frame.end(), info.begin(), info.end());
  frame.insert(frame.end(), 3, 0);
  static t_dsp_LLCParam s_job;
  s_job = LlcJobOrder(frame, true, true, ciphered ? &kc_ : nullptr, iov_ui_, sapi, nu);
  static bool s_done;
  s_done = false;
  rig_.call_in(l1_rig::kRlcUp, [] {
    DSP13_10CtrlLLCFrameRequest(&s_job);
    s_done = true;
  });
  for (unsigned i = 0; i < 19 && !s_done; ++i) frames(1);
  return s_done;
}

std::optional<std::vector<std::uint8_t>> DataPath::check_ui(const std::vector<std::uint8_t>& frame) {
  if (frame.size() < 6 || (frame[1] & 0xE0) != 0xC0) return std::nullopt;
  std::vector<std::uint8_t> f = frame;
  const bool ciphered = (f[2] & 2) != 0;
  if (ciphered && algorithm_ == 0) return std::nullopt;  // no key to read it with
  const bool pm = (f[2] & 1) != 0;
  const std::uint16_t nu = static_cast<std::uint16_t>((f[1] & 7) << 6 | f[2] >> 2);
  static t_dsp_LLCParam s_job;
  s_job = LlcJobOrder(f, false, pm, ciphered ? &kc_ : nullptr, iov_ui_, f[0] & 0x0F, nu);
  static bool s_done;
  s_done = false;
  rig_.call_in(l1_rig::kRlcDown, [] {
    DSP13_10CtrlLLCFrameRequest(&s_job);
    s_done = true;
  });
  for (unsigned i = 0; i < 19 && !s_done; ++i) frames(1);
  if (!s_done || f.back() != 0) return std::nullopt;  // the job marks a wrong FCS in the last octet
  return f;
}

void DataPath::report_status(std::uint8_t status) {
  t_llm_StatusInd s{status};
  std::vector<std::uint8_t> b(sizeof s);
  std::memcpy(b.data(), &s, sizeof s);
  if (sink_) sink_(kLlmStatusInd, b);
}

void DataPath::llm_request(std::uint16_t op, const void* body) {
  switch (op) {
    case LLM_ASSIGN_REQ: {
      t_llm_AssignReq a;
      std::memcpy(&a, body, sizeof a);
      if (a.v_TLLI == 0) {
        tlli_.reset();
        old_tlli_.reset();
        kc_.fill(0);
        algorithm_ = 0;
        break;
      }
      if (tlli_ && *tlli_ != a.v_TLLI) old_tlli_ = tlli_;
      tlli_ = a.v_TLLI;
      std::memcpy(kc_.data(), a.a_Kc, 8);
      algorithm_ = a.v_CipheringAlgo == 1 ? 1 : 0;
      break;
    }
    case LLM_UNITDATA_REQ: {
      t_llm_UnitDataReq r;
      std::memcpy(&r, body, sizeof r);
      if (r.p_FramePtr == nullptr) break;
      Waiting w{};
      w.sapi = r.v_SAPI == 0 ? LLM_SAPI_SMS : r.v_SAPI;  // the SMS entity leaves the SAPI 0
      const u8 offset = r.p_FramePtr[8] == 0 ? LLM_FRAME_PDU_OFFSET : r.p_FramePtr[8];
      w.l3.assign(r.p_FramePtr + offset, r.p_FramePtr + offset + r.v_L3PDULgth);
      std::memcpy(w.reference.data(), r.p_FramePtr + 9, 3);
      w.from_gmm = r.v_SAPI == LLM_SAPI_GMM;
      w.cipher = r.v_Ciphering == 0 && w.from_gmm ? algorithm_ != 0 : algorithm_ != 0 && r.v_Ciphering == 0;
      u8* frame = r.p_FramePtr;
      rig_.call_in(l1_rig::kRlcUp, [frame] { RtkReleaseMemory(frame); });
      waiting_.push_back(std::move(w));
      break;
    }
    case LLM_SUSPEND_REQ: {
      t_llm_SuspendReq s;
      std::memcpy(&s, body, sizeof s);
      if (!suspended_) {
        // Suspended the first time: the frames of other users are flushed with the buffer.
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.from_gmm; }),
                       waiting_.end());
      }
      suspended_ = true;
      t_llm_SuspendCnf cnf{s.v_Reference};
      std::vector<std::uint8_t> b(sizeof cnf);
      std::memcpy(b.data(), &cnf, sizeof cnf);
      if (sink_) sink_(kLlmSuspendCnf, b);
      break;
    }
    case LLM_TRIGGER_REQ:
      // A UI frame without information on SAPI 1 tells the network the cell; nothing when frames
      // already wait to be sent (they tell it as well).
      if (waiting_.empty()) waiting_.push_back(Waiting{LLM_SAPI_GMM, {}, {}, true, algorithm_ != 0});
      break;
    case LLM_RESUME_REQ:
      suspended_ = false;
      break;
    case LLM_FLUSH_BUFFER_REQ:
      // Each GMM or SM frame flushed is confirmed to GMM with the flushed flag.
      for (const Waiting& w : waiting_)
        if (w.from_gmm && c_.call_gmm_hooks) {
          const auto ref = w.reference;
          rig_.call_in(l1_rig::kRlcUp, [ref] { gmm41_06StartGMMrequestTimer(ref[0], ref[1], ref[2], 1); });
        }
      waiting_.clear();
      break;
    default:
      break;
  }
}

bool DataPath::send_waiting() {
  std::vector<std::vector<std::uint8_t>> frames_out;
  std::vector<Waiting> sent;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (suspended_ && !it->from_gmm) {
      ++it;
      continue;  // other users' frames wait for the resumption
    }
    std::vector<std::uint8_t> f;
    if (!make_ui(it->sapi, it->l3, f, it->cipher)) return false;
    frames_out.push_back(std::move(f));
    sent.push_back(*it);
    it = waiting_.erase(it);
  }
  if (frames_out.empty()) return true;
  queue_uplink(UplinkBlocks(c_.ul_tfi, tlli_.value_or(c_.tlli), frames_out));
  if (c_.call_gmm_hooks)
    for (const Waiting& w : sent) {
      const auto ref = w.reference;
      const bool gmm = w.from_gmm;
      rig_.call_in(l1_rig::kRlcUp, [ref, gmm] {
        if (gmm) {
          gmm41_06StartGMMrequestTimer(ref[0], ref[1], ref[2], 0);
        } else {
          gmm41_05ReStartT3314IfRunning();
        }
      });
    }
  return true;
}

void DataPath::deliver_downlink() {
  for (; downlink_seen_ < blocks_.size(); ++downlink_seen_) {
    const Received& r = blocks_[downlink_seen_];
    if ((r.data[0] >> 6) != 0 || ((r.data[1] >> 1) & 0x1F) != c_.dl_tfi) continue;
    for (const auto& f : down_.take(r.data)) {
      const std::optional<std::vector<std::uint8_t>> plain = check_ui(f);
      if (!plain) continue;  // a wrong FCS: the frame is dropped (44.064 5.5a)
      const std::uint8_t sapi = (*plain)[0] & 0x0F;
      if (sapi != LLM_SAPI_GMM && sapi != LLM_SAPI_SMS) continue;
      const bool ciphered = ((*plain)[2] & 2) != 0;
      const std::vector<std::uint8_t> l3(plain->begin() + 3, plain->end() - 3);
      const bool hooks = c_.call_gmm_hooks;
      const std::uint32_t tlli = tlli_.value_or(c_.tlli);
      Sink sink = sink_;
      // The frame goes up in a data-path pool block, from the LLC's task.
      rig_.call_in(l1_rig::kRlcDown, [sink, l3, sapi, ciphered, hooks, tlli] {
        auto* frame = static_cast<u8*>(RtkGetMemory(static_cast<u16>(l3.size() + 3)));
        std::memset(frame, 0, l3.size() + 3);
        if (!l3.empty()) std::memcpy(frame + 3, l3.data(), l3.size());
        t_llm_UnitDataInd ind{};
        ind.v_TLLI = tlli;
        ind.p_FramePtr = frame;
        ind.v_L3PDULgth = static_cast<u16>(l3.size());
        ind.v_PDUOffset = 3;
        ind.v_SAPI = sapi;
        ind.v_Ciphering = ciphered ? 0 : 1;
        // Room for the trace copy after the record: GMM's length (the CM router's frames: none).
        u16 trace = 0;
        if (sapi == LLM_SAPI_GMM)
          trace = hooks ? gmm44_04GetTraceLength(LLM_UNITDATA_IND, static_cast<u16>(l3.size()))
                        : static_cast<u16>(l3.size() + 3);
        std::vector<std::uint8_t> body(sizeof ind + trace, 0);
        std::memcpy(body.data(), &ind, sizeof ind);
        if (trace != 0) std::memcpy(body.data() + sizeof ind, l3.data(), std::min<std::size_t>(trace, l3.size()));
        if (sapi == LLM_SAPI_GMM && hooks) {
          // GMM copies the frame into the primitive as a whole message (header, then the record).
          std::vector<std::uint8_t> whole(sizeof(t_MsgHeader) + body.size(), 0);
          auto* h = reinterpret_cast<t_MsgHeader*>(whole.data());
          h->v_Length = static_cast<u16>(whole.size());
          h->v_OperationType = LLM_UNITDATA_IND;
          std::memcpy(whole.data() + sizeof(t_MsgHeader), body.data(), body.size());
          gmm44_05Trace(LLM_UNITDATA_IND, h, trace);
          std::memcpy(body.data(), whole.data() + sizeof(t_MsgHeader), body.size());
        }
        if (hooks) gmm41_05ReStartT3314IfRunning();
        if (sink) {
          sink(LLM_UNITDATA_IND, body);
        } else {
          RtkReleaseMemory(frame);
        }
      });
    }
  }
}

}  // namespace gprs_datapath
