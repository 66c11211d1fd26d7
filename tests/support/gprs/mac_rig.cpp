#include "mac_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s_pdch.h"
#include "rr_rig.h"

namespace mac_rig {

namespace {
std::uint16_t Rounded(std::size_t n) { return static_cast<std::uint16_t>(n); }
}  // namespace

Rig::Rig() {
  power_rig::record_process(kRr);
  power_rig::record_process(kRlu);
  power_rig::record_process(kRld);
  start_ = log_end();
}

Rig::~Rig() {
  const auto log = log_since(start_);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (r.from != kMac || r.process == kMac) continue;
    if (i < taken_.size() && taken_[i]) continue;
    ADD_FAILURE() << "the MAC sent 0x" << std::hex << r.type << std::dec << " to process " << int(r.process)
                  << " and the test never took it";
  }
  for (bool a : transfer_)
    ADD_FAILURE() << "a scripted answer to MACPH_PACK_TRANSFER_REQ (" << (a ? "CNF" : "REJ") << ") was never used";
  std::vector<std::uint32_t> expected = expected_reports_;
  for (const power_rig::Report& rep : reports) {
    if ((rep.code >> 24) != 0xD0) continue;
    auto it = std::find(expected.begin(), expected.end(), rep.code);
    if (it != expected.end()) {
      expected.erase(it);
      continue;
    }
    ADD_FAILURE() << "the MAC reported 0x" << std::hex << rep.code << " (type " << int(rep.type)
                  << ") and the test did not expect it";
  }
  for (std::uint32_t c : expected) ADD_FAILURE() << "the MAC never reported 0x" << std::hex << c;
}

t_RtkState Rig::state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(kMac, 0, &s);
  return s;
}

void Rig::set_state(t_RtkState vp_State) {
  const t_ProcessTaskSpecification& spec = s_ProcessImplementationTable[kMac];
  const t_ProcessDescriptor& d = spec.p_TaskDescriptors->p_AllProcessDescriptors[spec.v_ProcessNumberInTask];
  for (t_InstanceCtx* i = d.u_PtrProcess.p_Fsm->p_InstanceCtxTop; i != nullptr; i = i->p_Next)
    i->p_ActiveState = vp_State;
}

void Rig::settle_all() { settle(); }

void Rig::from_rr(std::uint16_t op, std::vector<std::uint8_t> body) {
  send(kRr, kMac, op, std::move(body));
  settle_all();
}
void Rig::from_rlu(std::uint16_t op, std::vector<std::uint8_t> body) {
  send(kRlu, kMac, op, std::move(body));
  settle_all();
}
void Rig::from_rld(std::uint16_t op, std::vector<std::uint8_t> body) {
  send(kRld, kMac, op, std::move(body));
  settle_all();
}
void Rig::from_l1(std::uint16_t op, std::vector<std::uint8_t> body) {
  send(kL1, kMac, op, std::move(body));
  settle_all();
}

void Rig::in_rr(std::function<void()> fn, test_support::SourceLine where) {
  call_in(kRr, std::move(fn), where);
  settle_all();
}

void Rig::in_rr_now(std::function<void()> fn, test_support::SourceLine where) {
  call_in(kRr, std::move(fn), where);
  run_ticks(1);
}

power_rig::Received Rig::take(std::uint8_t to, std::uint16_t op, test_support::SourceLine where) {
  const auto log = log_since(start_);
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (taken_[i] || r.from != kMac || r.process != to || r.type != op) continue;
    taken_[i] = true;
    return r;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "the MAC sent no (further) 0x" << std::hex << op << std::dec << " to process " << int(to);
  return power_rig::Received{to, op, kMac, 0, std::vector<std::uint8_t>(12, 0), {}};
}

std::vector<std::uint16_t> Rig::take_all(std::uint8_t to) {
  const auto log = log_since(start_);
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  std::vector<std::uint16_t> v;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (taken_[i] || r.from != kMac || r.process != to) continue;
    taken_[i] = true;
    v.push_back(r.type);
  }
  return v;
}

void Rig::answer_l1() {
  const std::vector<power_rig::Received> log(log_since(start_).begin(), log_since(start_).end());
  if (taken_.size() < log.size()) taken_.resize(log.size(), false);
  std::uint16_t fn = 100;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const power_rig::Received& r = log[i];
    if (taken_[i] || r.from != kMac || r.process != kL1) continue;
    switch (r.type) {
      case MACPH_PACK_TRANSFER_REQ: {
        taken_[i] = true;
        if (transfer_.empty()) {
          ADD_FAILURE() << "MACPH_PACK_TRANSFER_REQ with no scripted answer";
          break;
        }
        const bool cnf = transfer_.front();
        transfer_.pop_front();
        if (cnf) {
          send(kL1, kMac, MACPH_PACK_TRANSFER_CNF, bytes_of(Ph_Cnf_t{0}));
        } else {
          send(kL1, kMac, MACPH_PACK_TRANSFER_REJ, bytes_of(t_l1a_Macph_PackTransferRej{1}));
        }
        break;
      }
      case MACPH_PACK_FULL_PCCCH_REQ:
        taken_[i] = true;
        for (unsigned b = 0; b < bursts_; ++b) {
          const t_l1a_Macph_PackAloha52Ind a{static_cast<std::uint16_t>(fn + 13 * b),
                                             static_cast<std::uint16_t>(0x78 + b)};
          send(kL1, kMac, MACPH_PACK_ALOHA_52_IND, bytes_of(a));
        }
        break;
      case MACPH_PACK_UL_SINGLE_BLOCK_REQ:
        taken_[i] = true;
        send(kL1, kMac, MACPH_PACK_UL_SINGLE_BLOCK_CNF, bytes_of(Ph_Cnf_t{0}));
        break;
      case MACPH_PACK_REPEAT_ALLOC_REQ:
        taken_[i] = true;
        send(kL1, kMac, MACPH_PACK_REPEAT_ALLOC_CNF, bytes_of(Ph_Cnf_t{0}));
        break;
      default:
        break;  // no answer in layer 1's contract: the test takes it
    }
  }
  settle_all();
}

std::vector<std::vector<std::uint8_t>> Rig::answer_queued(bool cnf) {
  std::vector<std::vector<std::uint8_t>> blocks;
  t_ctrl_msg_fifo& q = s_l1s_ControlMessageQueue;
  while (q.read_idx != q.write_idx) {
    t_pack_tx_PDCH_req& e = q.fifo[q.read_idx];
    blocks.emplace_back(e.pdu_up.pacch_nb.data, e.pdu_up.pacch_nb.data + 23);
    const std::uint8_t id = e.s_MsgHeader.v_message_id;
    q.read_idx = static_cast<std::uint8_t>((q.read_idx + 1) % L1_CTRL_MSG_ENTRIES);
    if (cnf) {
      t_pack_tx_PDCH_cnf c{};
      c.s_MsgHeader.v_queue_id = L1_PQ_CTRL_MSG;
      c.s_MsgHeader.v_message_id = id;
      const auto* p = reinterpret_cast<const std::uint8_t*>(&c) + sizeof(t_MsgHeader);
      send(L1S_PROCESS, kMac, MP_pack_tx_PDCH_cnf,
           std::vector<std::uint8_t>(p, p + Rounded(sizeof c - sizeof(t_MsgHeader))));
    } else {
      t_pack_tx_PDCH_rej j{};
      j.s_MsgHeader.v_queue_id = L1_PQ_CTRL_MSG;
      j.s_MsgHeader.v_message_id = id;
      j.cause = L1_PQ_REJ_FULL;
      const auto* p = reinterpret_cast<const std::uint8_t*>(&j) + sizeof(t_MsgHeader);
      send(L1S_PROCESS, kMac, MP_pack_tx_PDCH_rej,
           std::vector<std::uint8_t>(p, p + Rounded(sizeof j - sizeof(t_MsgHeader))));
    }
  }
  settle_all();
  return blocks;
}

}  // namespace mac_rig
