/*
 * Drives the RLC downlink process from a test and accounts for what comes out of it. Peer messages
 * go in as posted messages followed by a settle, while radio blocks go in from interrupt context
 * in buffers drawn from layer 1's pool. Output is read back by draining layer 1's queues, picking
 * records from the message log and comparing two uplink counters with their values at the last
 * look. These reads consume what they return. The constructor takes baselines for the pool and the
 * counters, and the destructor compares against them.
 */
#include "rld_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "din3def.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "dmm.h"
#include "l23llc.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "rtkconf.h"

namespace rld_rig {

namespace {

Rig* g_rig = nullptr;
u16 g_puan_seen = 0, g_completion_seen = 0;  // the uplink's counters at the last look

void ReleaseHeld(std::vector<u8*>& held) {
  for (u8* b : held) dmm0_5ReleaseMemory(b);
  held.clear();
}

constexpr std::uint8_t kBlockPool = L1_PDU_BLOCK_POOL;

// Blocks of layer 1's pool that can be taken now (all given back at once).
unsigned FreeBlocks() {
  // Counting works by emptying the pool: the loop ends when the no-trap call returns null. Until
  // the second loop has run, nobody else can get a block, so no code that needs one may run in
  // between.
  std::vector<void*> held;
  while (void* b = RtkGetPoolMemoryNoTrap(kBlockPool)) held.push_back(b);
  for (void* b : held) RtkReleaseMemory(b);
  return static_cast<unsigned>(held.size());
}

// The block goes out inside a message and RLD has to release it; the destructor's pool count rests
// on that. With the pool empty the test fails and the entry carries a null pointer.
t_pdu_block* NewBlock(const Block& b) {
  auto* p = static_cast<t_pdu_block*>(RtkGetPoolMemoryNoTrap(kBlockPool));
  if (p == nullptr) {
    ADD_FAILURE() << "layer 1's block pool is empty";
    return nullptr;
  }
  // Pool memory may still hold an earlier block, so octets past the given data are zero only
  // because of this.
  std::memset(p, 0, sizeof *p);
  p->cs = b.cs;
  if (!b.data.empty()) std::memcpy(p->data, b.data.data(), std::min<std::size_t>(b.data.size(), sizeof p->data));
  return p;
}

// T must start with a t_MsgHeader. That part is left out because the sending calls take the
// processes and the operation as arguments of their own.
template <class T>
std::vector<std::uint8_t> Body(const T& m) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&m) + sizeof(t_MsgHeader);
  return std::vector<std::uint8_t>(p, p + sizeof m - sizeof(t_MsgHeader));
}

}  // namespace

Rig::Rig() {
  g_rig = this;
  g_puan_seen = v_rlu_NbPuanHanded;
  g_completion_seen = v_rlu_NbCompletions;
  power_rig::record_process(kMac);
  power_rig::record_process(kRr);
  power_rig::record_process(kGmm);
  power_rig::record_process(kLlm);
  power_rig::record_process(kLl);
  // LLC management configured the RLC downlink at start-up (800 octets at offset 53): the tests
  // start from the downlink's own defaults and configure what they need themselves.
  from_llm(GRR_CONFIG_REQ, bytes_of(t_rld_GrrConfigReq{RLD_PDU_LENGTH_MAX, 0}));
  // Blocks in use by now are left out of the leak check, which compares this count with the one at
  // the end.
  at_interrupt([this] { pool_free_at_start_ = FreeBlocks(); });
  settle();
  // Drops what the configuration request caused, so that the destructor asks only for messages of
  // the test itself.
  sent_.restart();
}

Rig::~Rig() {
  // Every block of the pool is back once RLD has handled what it was given and its TBF is over.
  // A handset stopped by a blocking error (the power rig checks it was announced) runs no more.
  const bool running = blocking == 0;
  if (running && !in_idle()) {
    from_mac(RAL_DW_TBF_ABORT_IND);
    take(kMac, RAL_DW_TBF_ABORT_RSP);
  }
  unsigned free_at_end = 0;
  if (running) {
    // The callback writes to a local variable, so the settle below has to run it before the count
    // is compared.
    at_interrupt([&free_at_end] { free_at_end = FreeBlocks(); });
    settle();
  }
  // With 20 blocks free at the start and 18 at the end the message says 2 were kept; a negative
  // number means more are free than at first.
  if (running && free_at_end != pool_free_at_start_)
    ADD_FAILURE() << "RLD kept " << int(pool_free_at_start_) - int(free_at_end) << " blocks of layer 1's pool";
  // In a free run leftovers are no failure. Otherwise queued and pdus below fetch what is left and
  // report each item, emptying the queues as they go.
  if (!free_run_) {
    sent_.check_all_taken();
    for (const Queued& q : queued())
      ADD_FAILURE() << "a block RLD queued for layer 1 (queue " << int(q.queue) << ") was never taken";
    for (const LlcPdu& p : pdus())
      ADD_FAILURE() << "a PDU of " << p.length << " octets handed to LLC was never looked at";
    if (v_rlu_NbPuanHanded != g_puan_seen || v_rlu_NbCompletions != g_completion_seen)
      ADD_FAILURE() << "an uplink ack/nack or completion handed to the uplink was never looked at";
  }
  gprs_rig::check_reports(reports, expected_reports_, free_run_, "RLD", [](const power_rig::Report& rep) {
    // Blocking ones are the power rig's (expect_blocking).
    return ((rep.code >> 24) == 0xD2 || rep.code == L1S_ERR_FIFO_FULL) && rep.type != DIN_BLOCKING_ERROR;
  });
  pdus();  // their buffers go back in any case
  if (running) {
    at_interrupt([this] { ReleaseHeld(held_); });
    settle();
  }
  g_rig = nullptr;
}

t_RtkState Rig::state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(kRld, 0, &s);
  return s;
}
bool Rig::in_idle() const { return state() == s_rld_Idle; }
bool Rig::in_transfer() const { return state() == s_rld_Transfer; }
bool Rig::in_test_mode() const { return state() == s_rld_TestMode; }

void Rig::from(std::uint8_t process, std::uint16_t op, std::vector<std::uint8_t> body) {
  send(process, kRld, op, std::move(body));
  settle();
}
void Rig::from_mac(std::uint16_t op, std::vector<std::uint8_t> body) { from(kMac, op, std::move(body)); }
void Rig::from_rr(std::uint16_t op, std::vector<std::uint8_t> body) { from(kRr, op, std::move(body)); }
void Rig::from_llm(std::uint16_t op, std::vector<std::uint8_t> body) { from(kLlm, op, std::move(body)); }
void Rig::from_rlu(std::uint16_t op, std::vector<std::uint8_t> body) { from(kRlu, op, std::move(body)); }

// Does not settle; rx and rx_quick choose how long RLD runs afterwards. With a wrong number of
// blocks the failure is put on the caller's line and nothing is sent.
void Rig::post_rx(const std::vector<Block>& blocks, test_support::SourceLine where) {
  if (blocks.empty() || blocks.size() > 4) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "layer 1 delivers 1 to 4 blocks";
    return;
  }
  // The callback owns a copy of the blocks, as it may run after the caller's list is gone.
  at_interrupt(
      [blocks] {
        t_pack_rx_PDCH_ind m{};
        m.s_MsgHeader.v_queue_id = L1_QUEUE_MODE;
        m.s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
        m.exec_time.tdma_frame = blocks.front().frame;
        m.pdu_received.length = static_cast<u16>(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
          t_pdu_down_entry& e = m.pdu_received.pdu_down_array[i];
          e.exec_time.tdma_frame = blocks[i].frame;
          e.exec_time.qb = blocks[i].qb;
          e.pdu_down.tfi_bfi = blocks[i].tfi_bfi;
          e.pdu_down.full_pccch = blocks[i].full_pccch;
          e.pdu_down.pdu_block = NewBlock(blocks[i]);
        }
        power_rig::send_now(kL1s, kRld, MP_pack_rx_PDCH_ind, Body(m));
      },
      where);
}

void Rig::rx(const std::vector<Block>& blocks, test_support::SourceLine where) {
  post_rx(blocks, where);
  settle();
}

void Rig::rx_quick(const std::vector<Block>& blocks) {
  post_rx(blocks, test_support::SourceLine::current());
  // One tick may leave work pending, so output or state read right after this can be incomplete.
  run_ticks(1);
}

// A PCCCH indication holds a single block, so there is no entry array and the time of the block is
// the time of the message.
void Rig::rx_pccch(const Block& block, test_support::SourceLine where) {
  at_interrupt(
      [block] {
        t_pack_rx_PCCCH_ind m{};
        m.s_MsgHeader.v_queue_id = L1_QUEUE_MODE;
        m.s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
        m.exec_time.tdma_frame = block.frame;
        m.exec_time.qb = block.qb;
        m.pdu_down.tfi_bfi = block.tfi_bfi;
        m.pdu_down.full_pccch = block.full_pccch;
        m.pdu_down.pdu_block = NewBlock(block);
        power_rig::send_now(kL1s, kRld, MP_pack_rx_PCCCH_ind, Body(m));
      },
      where);
  settle();
}

// Plays layer 1's side of the rings: reading up to the write index frees the entries. The result
// is grouped by queue, so it does not show in which order RLD wrote to different queues.
std::vector<Queued> Rig::queued() {
  std::vector<Queued> out;
  auto take_record = [&out](std::uint8_t queue, const t_pack_tx_PDCH_req& e) {
    Queued q;
    q.queue = queue;
    q.op = e.s_MsgHeader.s_FsmHeader.v_OperationType;
    q.msg_id = e.s_MsgHeader.v_message_id;
    q.frame = e.exec_time.tdma_frame;
    q.qb = e.exec_time.qb;
    if (queue == L1_PQ_TBF_DATA) {
      // Other operations in the data queue, such as a clear request, come back with empty data. A
      // transmit request must point to at least 60 readable octets.
      if (q.op == MP_pack_tx_PDCH_req && e.pdu_up.pdtch.p_data != nullptr) {
        const auto* d = static_cast<const std::uint8_t*>(e.pdu_up.pdtch.p_data);
        q.data.assign(d, d + 60);
      }
    } else if (e.pdu_up.pacch_ab.type == 1) {
      q.type = 1;
      q.priority = e.pdu_up.pacch_ab.priority;
      // Two octets are copied and the second is dropped unless the first is 0xFC: {0xFC, 0x12}
      // keeps both, {0x40, 0x12} becomes {0x40}.
      q.data.assign(e.pdu_up.pacch_ab.data, e.pdu_up.pacch_ab.data + 2);
      if (q.data[0] != 0xFC) q.data.resize(1);  // the 8-bit form is one octet
    } else {
      const t_pacch_nb& nb = e.pdu_up.pacch_nb;
      q.priority = nb.priority;
      q.byte_offset = nb.byte_offset;
      q.bit_offset = nb.bit_offset;
      q.insert = nb.sign_var_insert;
      q.data.assign(nb.data, nb.data + 23);
    }
    out.push_back(std::move(q));
  };
  t_tbf_data_fifo& t = s_l1s_TBF_DataQueue;
  while (t.read_idx_start != t.write_idx) {
    take_record(L1_PQ_TBF_DATA, t.fifo[t.read_idx_start]);
    t.read_idx_start = static_cast<u8>((t.read_idx_start + 1) % L1_TBF_DATA_ENTRIES);
  }
  t.read_idx = t.read_idx_end = t.read_idx_start;
  for (std::uint8_t queue : {L1_PQ_DL_ACK_NACK, L1_PQ_DL_CTRL_ACK, L1_PQ_UL_CTRL_ACK}) {
    t_ack_nack_fifo& f = *s_l1s_AckNackFifo[queue];
    while (f.read_idx != f.write_idx) {
      take_record(queue, f.fifo[f.read_idx]);
      f.read_idx = static_cast<u8>((f.read_idx + 1) % L1_ACK_NACK_ENTRIES);
    }
  }
  return out;
}

// The answer copies queue, identifier and time from the record, so a record can be answered long
// after queued took it from its ring.
void Rig::answer(const Queued& q, bool sent) {
  if (sent) {
    t_pack_tx_PDCH_cnf c{};
    c.s_MsgHeader.v_queue_id = q.queue;
    c.s_MsgHeader.v_message_id = q.msg_id;
    c.exec_time.tdma_frame = q.frame;
    c.exec_time.qb = q.qb;
    send(kL1s, kRld, MP_pack_tx_PDCH_cnf, Body(c));
  } else {
    t_pack_tx_PDCH_rej j{};
    j.s_MsgHeader.v_queue_id = q.queue;
    j.s_MsgHeader.v_message_id = q.msg_id;
    j.exec_time.tdma_frame = q.frame;
    j.exec_time.qb = q.qb;
    j.cause = L1_PQ_REJ_FULL;
    send(kL1s, kRld, MP_pack_tx_PDCH_rej, Body(j));
  }
  settle();
}

power_rig::Received Rig::take(std::uint8_t to, std::uint16_t op, test_support::SourceLine where) {
  return sent_.take(to, op, where);
}

std::vector<std::uint16_t> Rig::take_all(std::uint8_t to) { return sent_.take_all(to); }

std::vector<LlcPdu> Rig::pdus() {
  // LLC management hands each frame it takes to itself or to a link entity, both recorded, as
  // GRR_DATA_IND / GRR_UNITDATA_IND in the RLC downlink's name; the buffers are read here and
  // given back to the data-path pool at the next idle point.
  std::vector<LlcPdu> v;
  for (const power_rig::Received& r : sent_.take_where([](const power_rig::Received& m) {
         return (m.process == kLlm || m.process == kLl) && (m.type == GRR_DATA_IND || m.type == GRR_UNITDATA_IND);
       })) {
    t_rld_GrrDataInd d{};
    std::memcpy(&d, r.full.data(), std::min(sizeof d, r.full.size()));
    LlcPdu p;
    p.ack = r.type == GRR_DATA_IND;
    p.tlli = d.v_Tlli;
    p.length = d.v_PduLength;
    p.offset = d.v_PduOffset;
    // The buffer holds the largest PDU + 1 octets behind the offset: a truncated PDU's length is
    // readable whole.
    if (d.p_LlcFramePtr != nullptr) {
      p.octets.assign(d.p_LlcFramePtr + d.v_PduOffset, d.p_LlcFramePtr + d.v_PduOffset + d.v_PduLength);
      held_.push_back(d.p_LlcFramePtr);
    }
    v.push_back(std::move(p));
  }
  if (!held_.empty()) {
    // Moving the list into the callback empties held_ at once, so a later call or the destructor
    // cannot release the same buffers again.
    std::vector<u8*> held = std::exchange(held_, {});
    at_interrupt([held]() mutable { ReleaseHeld(held); });
  }
  return v;
}
Puan Rig::puans() {
  Puan p;
  // The 16-bit cast keeps the difference right when a counter wraps: 65535 at the last look and 2
  // now give 3.
  p.messages = static_cast<u16>(v_rlu_NbPuanHanded - g_puan_seen);
  p.completions = static_cast<u16>(v_rlu_NbCompletions - g_completion_seen);
  g_puan_seen = v_rlu_NbPuanHanded;
  g_completion_seen = v_rlu_NbCompletions;
  return p;
}

void Rig::configure(std::uint32_t tlli, std::uint32_t ptmsi, std::uint8_t ctrl_ack, std::uint32_t tmsi,
                    std::vector<std::uint8_t> imsi, std::uint8_t drx_mode, std::uint16_t drx_period,
                    std::uint8_t bs_cv_max) {
  t_rld_RlmDwUpdateConfigReq c{};
  // Most significant octet first: 0x12345678 becomes 12 34 56 78.
  auto be = [](u8* p, std::uint32_t v) {
    p[0] = static_cast<u8>(v >> 24), p[1] = static_cast<u8>(v >> 16), p[2] = static_cast<u8>(v >> 8),
    p[3] = static_cast<u8>(v);
  };
  be(c.a_Tlli, tlli);
  be(c.a_Ptmsi, ptmsi);
  be(c.a_Tmsi, tmsi);
  // Without an IMSI the field stays all 0xFF. Otherwise its first octet is the count and the
  // octets follow, at most the field's size less one.
  std::memset(c.a_Imsi, 0xFF, sizeof c.a_Imsi);
  if (!imsi.empty()) {
    c.a_Imsi[0] = static_cast<u8>(imsi.size());
    std::copy(imsi.begin(), imsi.end(), c.a_Imsi + 1);
  }
  c.v_BsCvMax = bs_cv_max;
  c.v_CtrlAck = ctrl_ack;
  c.v_DrxMode = drx_mode;
  c.v_DrxPeriod = drx_period;
  from_rr(RLM_DW_UPDATE_CONFIG_REQ, bytes_of(c));
}

void Rig::filter(std::uint8_t type, std::uint8_t dw_tfi, std::uint8_t up_tfi, std::uint16_t tqi, std::uint16_t ref_fn,
                 std::uint16_t ref_ra, std::uint8_t paging) {
  t_mac_RalRefToFilterInd f{};
  f.v_Paging = paging;
  f.v_FilterType = type;
  f.v_Tqi = tqi;
  f.s_PacketReqRef = {ref_fn, ref_ra};
  f.v_DwTfi = dw_tfi;
  f.v_TimeslotAllocDw = 0x80;
  f.v_UpTfi = up_tfi;
  f.v_TimeslotAllocUp = 0x80;
  f.v_RetryBit = 0xFF;
  from_mac(RAL_REF_TO_FILTER_IND, bytes_of(f));
}

void Rig::establish(std::uint8_t dw_tfi, std::uint8_t rlc_mode, std::uint8_t t3192_code, std::uint32_t tlli,
                    std::uint8_t resp_status) {
  t_mac_RalDwTbfEstablishInd e{};
  e.v_T3192Value = t3192_code;
  e.v_DwTfi = dw_tfi;
  e.v_RlcMode = rlc_mode;
  e.v_RespStatus = resp_status;
  e.v_Tlli = tlli;
  from_mac(RAL_DW_TBF_ESTABLISH_IND, bytes_of(e));
}

Block data_block(std::uint8_t tfi, std::uint8_t bsn, std::vector<std::uint8_t> payload, std::uint8_t e,
                 std::uint8_t fbi, std::uint8_t sp, std::uint8_t rrbp, std::uint8_t cs, std::uint16_t frame,
                 std::uint16_t qb) {
  static const std::uint8_t kSize[4] = {20, 30, 36, 50};
  Block b;
  b.cs = cs;
  b.frame = frame;
  b.qb = qb;
  b.data.assign(3 + kSize[cs & 3], 0);
  // An RRBP of 2 with S/P set gives 0x28.
  b.data[0] = static_cast<std::uint8_t>(((rrbp & 3) << 4) | ((sp & 1) << 3));
  b.data[1] = static_cast<std::uint8_t>(((tfi & 0x1F) << 1) | (fbi & 1));
  b.data[2] = static_cast<std::uint8_t>(((bsn & 0x7F) << 1) | (e & 1));
  std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), kSize[cs & 3]), b.data.begin() + 3);
  return b;
}

Block ctrl_block(const std::vector<std::uint8_t>& msg22, std::uint8_t sp, std::uint8_t rrbp, std::uint16_t frame,
                 std::uint16_t qb) {
  Block b;
  b.frame = frame;
  b.qb = qb;
  b.data.assign(23, 0x2B);
  // Payload type 01 sits in the top two bits: RRBP 1 with S/P set gives 0x58.
  b.data[0] = static_cast<std::uint8_t>(0x40 | ((rrbp & 3) << 4) | ((sp & 1) << 3));
  std::copy_n(msg22.begin(), std::min<std::size_t>(msg22.size(), 22), b.data.begin() + 1);
  return b;
}

Block ctrl_segment(const std::vector<std::uint8_t>& data, std::uint8_t rbsn, std::uint8_t rti, std::uint8_t fs, int tfi,
                   std::uint8_t d, std::uint8_t sp, std::uint8_t rrbp, std::uint16_t frame, std::uint16_t qb) {
  Block b;
  b.frame = frame;
  b.qb = qb;
  b.data.assign(23, 0x2B);
  b.data[0] = static_cast<std::uint8_t>(0x80 | ((rrbp & 3) << 4) | ((sp & 1) << 3));
  // A negative TFI leaves out the optional third octet, so the data starts at octet 2 and has room
  // for 21 octets; with a TFI it starts at 3 and has room for 20.
  const bool ac = tfi >= 0;
  // RBSN 1, RTI 3, FS 1 and a TFI give 0x8F.
  b.data[1] = static_cast<std::uint8_t>(((rbsn & 1) << 7) | ((rti & 0x1F) << 2) | ((fs & 1) << 1) | (ac ? 1 : 0));
  std::size_t at = 2;
  if (ac) b.data[at++] = static_cast<std::uint8_t>(((tfi & 0x1F) << 1) | (d & 1));
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 23 - at), b.data.begin() + static_cast<long>(at));
  return b;
}

}  // namespace rld_rig
