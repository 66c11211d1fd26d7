/*
 * Drives the RLC uplink from a test in the roles of LLC, the MAC, RLD and layer 1, and decodes the
 * radio blocks it queues. An LLC frame gets an id that travels in its buffer and comes back in the
 * uplink's send report, which is how sent and flushed frames are counted. Layer 1 is played by
 * moving the read indices of its data ring and answering with confirmations. Messages are found by
 * their index in the log since construction; flags at the same index mark those taken, and the
 * destructor fails the test for leftovers unless the run is free.
 */
#include "rlu_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <unistd.h>

#include "board/gsmtap_pcap.h"
#include "din3def.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "l23llc.h"
#include "l23mac.h"
#include "l23rlcup.h"
#include "tshark.h"

namespace rlu_rig {

namespace {

const std::size_t kBlockSize[4] = {23, 34, 40, 54};
}  // namespace

// Reads the block front to back: three header octets, length indicators, the TLLI if flagged, then
// the segments.
Parsed parse(const Block& b) {
  Parsed p;
  // For cs 1 to 3 the last octet holds spare bits, so the data of a 34-octet block ends before
  // index 33.
  const std::size_t end = kBlockSize[b.cs & 3] - (b.cs == 0 ? 0 : 1);  // RLC data ends here
  std::size_t i = 3;
  // A set lowest bit means that no length indicator follows; an indicator carries the same bit for
  // the one after it.
  bool e = b.bytes[2] & 1;
  while (!e && i < end) {
    p.li.push_back(b.bytes[i]);
    e = b.bytes[i] & 1;
    ++i;
  }
  if (b.ti() != 0 && i + 4 <= end) {
    p.has_tlli = true;
    p.tlli = (std::uint32_t{b.bytes[i]} << 24) | (std::uint32_t{b.bytes[i + 1]} << 16) |
             (std::uint32_t{b.bytes[i + 2]} << 8) | b.bytes[i + 3];
    i += 4;
  }
  // Each length indicator closes a segment (LI 0: the segment fills the rest and continues); the
  // last segment without one runs to the block's end when the last M bit is 1 or there is none.
  bool more = p.li.empty();
  // In a cs 0 block without TLLI, indicators 0x16 and 0x0D give segments of 5 and 3 octets, at 5
  // to 9 and 10 to 12. The second has its M bit clear, so octets 13 to 22 are left out as filling.
  for (std::uint8_t li : p.li) {
    const std::size_t n = li >> 2;
    if (n == 0) {
      p.segments.push_back(
          {std::vector<std::uint8_t>(b.bytes.begin() + static_cast<long>(i), b.bytes.begin() + static_cast<long>(end)),
           false});
      i = end;
      more = false;
      break;
    }
    const std::size_t stop = std::min(end, i + n);
    p.segments.push_back(
        {std::vector<std::uint8_t>(b.bytes.begin() + static_cast<long>(i), b.bytes.begin() + static_cast<long>(stop)),
         true});
    i = stop;
    more = (li >> 1) & 1;
    if (!more) break;
  }
  if (more && i < end)
    p.segments.push_back(
        {std::vector<std::uint8_t>(b.bytes.begin() + static_cast<long>(i), b.bytes.begin() + static_cast<long>(end)),
         b.cv() == 0});
  return p;
}

std::vector<std::string> dissect(const std::vector<Block>& blocks) {
  // The process id keeps test programs running side by side apart; calls within one process reuse
  // the name, and the file is removed once it has been read.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("rlu_blocks_" + std::to_string(::getpid()) + ".pcap");
  {
    board::GsmtapPcap pcap;
    EXPECT_TRUE(pcap.open(file));
    std::uint64_t us = 0;
    for (const Block& b : blocks) {
      // GSMTAP v2, Um, ARFCN 1 with the uplink flag, PDTCH (sub-type 13).
      std::vector<std::uint8_t> g{2, 4, 1, 0, 0x40, 0x01, 0, 0, 0, 0, 0, 1, 13, 0, 0, 0};
      for (std::uint8_t o : b.bytes) g.push_back(o);
      pcap.write({1, 0, 64, 0x7F000001, 0x7F000001}, g, us += 4615);
    }
  }
  const std::string text = tshark::verbose(file.string());
  std::filesystem::remove(file);
  std::vector<std::string> each;
  // Cuts tshark's text at the lines that start with Frame. If the first heading is missing the
  // result is empty.
  std::size_t at = text.find("Frame 1:");
  while (at != std::string::npos) {
    const std::size_t next = text.find("\nFrame ", at + 1);
    each.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return each;
}

Rig::Rig() {
  power_rig::record_process(kMac);
  power_rig::record_process(kRld);
  power_rig::record_process(kLlm);
  power_rig::record_process(kLl);
  // Messages logged before this point are left out; the indices of taken_ and reports_seen_ count
  // from here.
  start_ = log_end();
  frames.rig_ = this;
}

Rig::~Rig() {
  // Send reports must be marked as taken before the loop, or those not yet looked at would fail
  // the test.
  collect_reports();
  const auto log = log_since(start_);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (free_run_ || r.from != kRlu || r.process == kRlu) continue;
    if (i < taken_.size() && taken_[i]) continue;
    ADD_FAILURE() << "the RLC uplink sent 0x" << std::hex << r.type << std::dec << " to process " << int(r.process)
                  << " and the test never took it";
  }
  // A match uses up its entry, so a code reported twice must be expected twice. What is left over
  // fails the test, also in a free run.
  std::vector<std::uint32_t> expected = expected_reports_;
  for (const power_rig::Report& rep : reports) {
    if ((rep.code >> 24) != 0xD1) continue;
    if (free_run_ && rep.type == DIN_NON_BLOCKING_ERROR) continue;
    auto it = std::find(expected.begin(), expected.end(), rep.code);
    if (it != expected.end()) {
      expected.erase(it);
      continue;
    }
    ADD_FAILURE() << "the RLC uplink reported 0x" << std::hex << rep.code << " (type " << int(rep.type)
                  << ") and the test did not expect it";
  }
  for (std::uint32_t c : expected) ADD_FAILURE() << "the RLC uplink never reported 0x" << std::hex << c;
}

// Counts are brought up to date first. As with a plain map, an unknown id gets an empty entry,
// which is how frame_now registers a frame; a wrong id in a test therefore reads as an empty
// frame.
Frame& Frames::operator[](std::uint16_t id) {
  if (rig_ != nullptr) rig_->collect_reports();
  return map_[id];
}
std::map<std::uint16_t, Frame>::iterator Frames::begin() {
  if (rig_ != nullptr) rig_->collect_reports();
  return map_.begin();
}

std::map<std::uint16_t, Frame>::reverse_iterator Frames::rbegin() {
  if (rig_ != nullptr) rig_->collect_reports();
  return map_.rbegin();
}

// Goes on in the log from where the last call stopped, so no report is counted twice.
void Rig::collect_reports() {
  const auto log = log_since(start_);
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  for (std::size_t i = reports_seen_; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (r.from != kRlu || r.process != kLl || r.type != LLE_SEND_REPORT_IND) continue;
    taken_[i] = true;
    t_lle_SendReportInd rep{};
    std::memcpy(&rep, r.full.data(), std::min(sizeof rep, r.full.size()));
    const std::uint16_t id = static_cast<std::uint16_t>((rep.a_NPdu[2] << 8) | rep.a_NPdu[3]);
    // Uses the map itself: going through operator[] would call this method again and create the
    // missing entry.
    auto it = frames.map_.find(id);
    if (it == frames.map_.end()) {
      ADD_FAILURE() << "LLC was told of a frame it never gave (id " << id << ")";
      continue;
    }
    (rep.v_Sent != 0 ? it->second.sent : it->second.flushed) += 1;
  }
  reports_seen_ = log.size();
}

t_RtkState Rig::state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(kRlu, 0, &s);
  return s;
}

// Returns without a settle, so several frames can be posted before the uplink is given time to
// run. The id is returned even if no buffer could be had, in which case nothing is sent.
std::uint16_t Rig::frame_now(const std::vector<std::uint8_t>& data, bool ack, std::uint8_t sapi, std::uint8_t priority,
                             std::uint8_t peak) {
  const std::uint16_t id = next_id_++;
  // The address octet names the request's SAPI (PD 0, a command), as LLC writes it.
  std::vector<std::uint8_t> llc = data;
  if (!llc.empty()) llc[0] = static_cast<std::uint8_t>(sapi & 0x0F);
  // Registered before the request is sent, so that a send report finds it; it keeps the octets as
  // sent, with the changed address octet.
  frames[id].data = llc;
  auto* f = static_cast<u8*>(RtkGetMemory(static_cast<u16>(RLU_FRAME_HEADER_SIZE + data.size())));
  EXPECT_NE(f, nullptr) << "no pool block for an LLC frame";
  if (f == nullptr) return id;
  std::memset(f, 0, RLU_FRAME_HEADER_SIZE);
  // The N-PDU reference LLC's send reports carry back: the frame's id.
  f[2] = static_cast<u8>(id >> 8);
  f[3] = static_cast<u8>(id);
  f[4] = static_cast<u8>(data.size() >> 8);
  f[5] = static_cast<u8>(data.size());
  f[8] = RLU_FRAME_HEADER_SIZE;
  f[9] = static_cast<u8>(id >> 8);
  f[10] = static_cast<u8>(id);
  std::memcpy(f + RLU_FRAME_HEADER_SIZE, llc.data(), llc.size());
  if (ack) {
    t_rlu_GrrDataReq r{};
    r.p_LlcFramePtr = f;
    r.v_PduLength = static_cast<u16>(data.size());
    r.v_Sapi = sapi;
    r.v_RadioPriority = priority;
    r.v_PeakThPut = peak;
    r.v_EstabCause = 3;
    r.v_LlPduType = 0;
    send(kLl, kRlu, GRR_DATA_REQ, bytes_of(r));
  } else {
    t_rlu_GrrUnitDataReq r{};
    r.p_LlcFramePtr = f;
    r.v_PduLength = static_cast<u16>(data.size());
    r.v_Sapi = sapi;
    r.v_RadioPriority = priority;
    r.v_PeakThPut = peak;
    send(kLl, kRlu, GRR_UNITDATA_REQ, bytes_of(r));
  }
  return id;
}

std::uint16_t Rig::frame(const std::vector<std::uint8_t>& data, bool ack, std::uint8_t sapi, std::uint8_t priority,
                         std::uint8_t peak) {
  const std::uint16_t id = frame_now(data, ack, sapi, priority, peak);
  settle();
  return id;
}

void Rig::from_mac(std::uint16_t op, std::vector<std::uint8_t> body) { from(kMac, op, std::move(body)); }
void Rig::from(std::uint8_t process, std::uint16_t op, std::vector<std::uint8_t> body) {
  send(process, kRlu, op, std::move(body));
  settle();
}

void Rig::assign(const Assignment& a) {
  t_mac_RalUpTbfEstablishCnf c;
  // Fields not set below go out as 0xFF octets, not zero.
  std::memset(&c, 0xFF, sizeof c);
  c.s_RlcUpParam = {a.bs_cv_max, a.pan_dec, a.pan_inc, a.pan_max};
  c.v_DataCs = a.cs;
  c.v_TlliCs = a.tlli_cs;
  c.v_UpTfi = a.tfi;
  c.v_TbfType = a.tbf_type;
  c.v_ContentionStatus = a.contention;
  c.v_RetryBit = a.retry;
  c.v_MacMode = a.mac_mode;
  c.v_UpEstabType = a.estab_type;
  c.v_StartingTime = 0xFFFF;
  c.v_NbBlockGranted = a.granted;
  c.v_TimeslotAllocUp = a.timeslots;
  from_mac(RAL_UP_TBF_ESTABLISH_CNF, bytes_of(c));
}

void Rig::puan(const std::vector<std::uint8_t>* msg, std::uint16_t fn) {
  std::vector<std::uint8_t> copy = msg != nullptr ? *msg : std::vector<std::uint8_t>{};
  const bool none = msg == nullptr;
  // The analysis is called directly in RLD's context rather than sent as a message. The flag none
  // is needed because an empty copy cannot tell a null message from an empty one.
  call_in(kRld, [copy, none, fn] {
    rlu26_00AnalysePacketUplinkAckNack(none ? nullptr : copy.data(), fn, static_cast<u16>(copy.size()));
  });
  settle();
}

power_rig::Received Rig::take(std::uint8_t to, std::uint16_t op, test_support::SourceLine where) {
  const auto log = log_since(start_);
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (taken_[i] || r.from != kRlu || r.process != to || r.type != op) continue;
    taken_[i] = true;
    return r;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "the RLC uplink sent no (further) 0x" << std::hex << op << std::dec << " to process " << int(to);
  // A zero-filled message of the asked type lets the test go on after the failure.
  return power_rig::Received{to, op, kRlu, 0, std::vector<std::uint8_t>(12, 0), std::vector<std::uint8_t>(64, 0)};
}

// Bodies are dropped: a test that needs the content of a message must use take before this.
std::vector<std::uint16_t> Rig::take_all(std::uint8_t to) {
  const auto log = log_since(start_);
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  std::vector<std::uint16_t> v;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (taken_[i] || r.from != kRlu || r.process != to) continue;
    taken_[i] = true;
    v.push_back(r.type);
  }
  return v;
}

namespace {
// The entry must be a transmit request with its data still in place. Copying starts at the MAC
// header, so what precedes it in the record is left out.
Block BlockOf(const t_pack_tx_PDCH_req& e) {
  Block b;
  const auto* r = static_cast<const t_rlu_UplinkRlcDataBlock*>(e.pdu_up.pdtch.p_data);
  b.cs = e.pdu_up.pacch_nb.cs & 3;
  const u8* from = &r->MacHeader;
  b.bytes.assign(from, from + kBlockSize[b.cs]);
  if (b.cs == 0) return b;
  b.bytes.back() = 0;  // the spare bits of the last octet
  return b;
}
}  // namespace

// Looks without taking: the read index stays, nothing is confirmed, and blocks behind a clear
// request are not listed.
std::vector<Block> Rig::queued() const {
  std::vector<Block> v;
  const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  for (u8 i = f.read_idx_start; i != f.write_idx; i = static_cast<u8>((i + 1) % L1_TBF_DATA_ENTRIES)) {
    const t_pack_tx_PDCH_req& e = f.fifo[i];
    if (e.s_MsgHeader.s_FsmHeader.v_OperationType != MP_pack_tx_PDCH_req) break;
    v.push_back(BlockOf(e));
  }
  return v;
}

bool Rig::clear_queued() const {
  const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  for (u8 i = f.read_idx_start; i != f.write_idx; i = static_cast<u8>((i + 1) % L1_TBF_DATA_ENTRIES))
    if (f.fifo[i].s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_clr_PDCH_req) return true;
  return false;
}

std::vector<Block> Rig::transmit(unsigned n, std::uint16_t fn) { return transmit_for(n, fn, false); }

std::vector<Block> Rig::transmit_quick(unsigned n, std::uint16_t fn) { return transmit_for(n, fn, true); }

// Takes blocks off the ring and answers them with one confirmation listing their BSNs.
std::vector<Block> Rig::transmit_for(unsigned n, std::uint16_t fn, bool quick) {
  // Layer 1 serves a clear request before it takes a block (the blocks ahead of it go).
  if (clear_queued()) clear();
  std::vector<Block> v;
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  t_pack_tx_PDCH_cnf c{};
  c.s_MsgHeader.v_queue_id = L1_PQ_TBF_DATA;
  c.exec_time.tdma_frame = fn;
  // One confirmation carries at most L1_PDU_TX_MAX BSNs, so a larger n needs further calls.
  while (v.size() < n && v.size() < L1_PDU_TX_MAX && f.read_idx_start != f.write_idx) {
    const t_pack_tx_PDCH_req& e = f.fifo[f.read_idx_start];
    if (e.s_MsgHeader.s_FsmHeader.v_OperationType != MP_pack_tx_PDCH_req) break;
    v.push_back(BlockOf(e));
    c.pdu_transmitted.bsn[c.pdu_transmitted.length++] = e.pdu_up.pacch_nb.bsn;
    f.read_idx_start = static_cast<u8>((f.read_idx_start + 1) % L1_TBF_DATA_ENTRIES);
    f.read_idx = f.read_idx_start;
  }
  f.read_idx_end = f.read_idx_start;
  sent_.insert(sent_.end(), v.begin(), v.end());
  if (v.empty()) return v;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c) + sizeof(t_MsgHeader);
  send(L1S_PROCESS, kRlu, MP_pack_tx_PDCH_cnf, std::vector<std::uint8_t>(p, p + (sizeof c - sizeof(t_MsgHeader))));
  if (quick)
    run_ticks(1);
  else
    settle();
  return v;
}

// Drops the blocks ahead of the clear request, takes the request itself and confirms it. From A,
// B, clear, C it returns A and B and leaves C in the ring.
std::vector<Block> Rig::clear() {
  std::vector<Block> dropped;
  t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
  bool found = false;
  while (f.read_idx_start != f.write_idx && !found) {
    const t_pack_tx_PDCH_req& e = f.fifo[f.read_idx_start];
    if (e.s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_clr_PDCH_req)
      found = true;
    else
      dropped.push_back(BlockOf(e));
    f.read_idx_start = static_cast<u8>((f.read_idx_start + 1) % L1_TBF_DATA_ENTRIES);
  }
  f.read_idx = f.read_idx_end = f.read_idx_start;
  EXPECT_TRUE(found) << "no clear request in layer 1's data queue";
  if (found) {
    send(L1S_PROCESS, kRlu, MP_pack_clr_PDCH_cnf,
         std::vector<std::uint8_t>(sizeof(t_pack_clr_PDCH_cnf) - sizeof(t_MsgHeader), 0));
    settle();
  }
  return dropped;
}

std::vector<std::uint8_t> Puan::bytes() const {
  std::vector<std::uint8_t> m(22, 0);
  std::size_t pos = 0;
  // Writes the n low bits of v, highest first. The buffer starts as zero, so only set bits are
  // written: put(9, 6) and put(0, 2) make the first octet 0x24.
  auto put = [&](std::uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0; ++pos)
      if ((v >> i) & 1) m[pos / 8] = static_cast<std::uint8_t>(m[pos / 8] | (0x80 >> (pos % 8)));
  };
  put(9, 6);  // PACKET UPLINK ACK/NACK
  put(0, 2);  // PAGE_MODE
  put(0, 2);
  put(tfi, 5);
  put(0, 1);  // no message escape
  put(cs, 2);
  put(final_ack, 1);
  put(ssn, 7);
  put(bitmap, 64);
  // The message ends at bit 96 without the TLLI and at bit 128 with it, both octet boundaries, so
  // the padding below fills ten or six whole octets with 0x2B.
  put(with_tlli ? 1 : 0, 1);
  if (with_tlli) put(tlli, 32);
  put(0, 4);  // no timing advance, power control, extension, fixed allocation
  put(0, 1);  // no R99 additions
  // Spare padding (0x2B) in the bits after the message.
  for (std::size_t b = pos; b < 22 * 8; ++b)
    if ((0x2B >> (7 - b % 8)) & 1) m[b / 8] = static_cast<std::uint8_t>(m[b / 8] | (0x80 >> (b % 8)));
  return m;
}

}  // namespace rlu_rig
