/*
 * Drives the MAC by sending messages or running functions in its peers' names and then, except in
 * in_rr_now, settling, so that its reactions are recorded before the call returns. sent_ holds
 * those reactions until take, take_all or answer_l1 removes them, and the destructor checks for
 * what is left. Layer 1 replies only when the test asks: answer_l1 serves recorded requests,
 * answer_queued serves blocks in layer 1's own ring. Transfer answers must be scripted before
 * answer_l1 meets their requests.
 */
#include "mac_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "din3def.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s_pdch.h"
#include "rr_rig.h"

namespace mac_rig {

namespace {
// Narrows the length to 16 bits; nothing is rounded.
std::uint16_t Rounded(std::size_t n) { return static_cast<std::uint16_t>(n); }
}  // namespace

Rig::Rig() {
  power_rig::record_process(kRr);
  power_rig::record_process(kRlu);
  power_rig::record_process(kRld);
  sent_.restart();
}

Rig::~Rig() {
  if (!free_run_) sent_.check_all_taken();
  // Unused answers fail a free run too, unlike untaken messages.
  for (bool a : transfer_)
    ADD_FAILURE() << "a scripted answer to MACPH_PACK_TRANSFER_REQ (" << (a ? "CNF" : "REJ") << ") was never used";
  gprs_rig::check_reports(reports, expected_reports_, free_run_, "the MAC",
                          [](const power_rig::Report& rep) { return (rep.code >> 24) == 0xD0; });
}

t_RtkState Rig::state() const {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(kMac, 0, &s);
  return s;
}

// Writes the state pointer directly into every instance of the MAC, so no transition runs and
// nothing such a transition would send or start happens; state() reads instance 0 only.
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
  return sent_.take(to, op, where);
}

std::vector<std::uint16_t> Rig::take_all(std::uint8_t to) { return sent_.take_all(to); }

void Rig::answer_l1() {
  // The requests with an answer in layer 1's contract; the others the test takes.
  const auto answered = [](std::uint16_t op) {
    // Keep this list in step with the switch below: an operation named only here would be taken
    // from the log and get no answer.
    return op == MACPH_PACK_TRANSFER_REQ || op == MACPH_PACK_FULL_PCCCH_REQ || op == MACPH_PACK_UL_SINGLE_BLOCK_REQ ||
           op == MACPH_PACK_REPEAT_ALLOC_REQ;
  };
  std::uint16_t fn = 100;
  for (const power_rig::Received& r : sent_.take_if(kL1, answered)) {
    switch (r.type) {
      case MACPH_PACK_TRANSFER_REQ: {
        // front() on an empty deque is undefined, so a missing script fails the test here and the
        // request stays unanswered.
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
        // With bursts_ at 3 the pairs are 100 and 0x78, 113 and 0x79, 126 and 0x7A; fn does not
        // advance, so a second request in the same call repeats them.
        for (unsigned b = 0; b < bursts_; ++b) {
          const t_l1a_Macph_PackAloha52Ind a{static_cast<std::uint16_t>(fn + 13 * b),
                                             static_cast<std::uint16_t>(0x78 + b)};
          send(kL1, kMac, MACPH_PACK_ALOHA_52_IND, bytes_of(a));
        }
        break;
      case MACPH_PACK_UL_SINGLE_BLOCK_REQ:
        send(kL1, kMac, MACPH_PACK_UL_SINGLE_BLOCK_CNF, bytes_of(Ph_Cnf_t{0}));
        break;
      case MACPH_PACK_REPEAT_ALLOC_REQ:
        send(kL1, kMac, MACPH_PACK_REPEAT_ALLOC_CNF, bytes_of(Ph_Cnf_t{0}));
        break;
      default:
        break;
    }
  }
  // Requests the MAC makes while this settles wait for the next call, as the list was taken
  // beforehand.
  settle_all();
}

std::vector<std::vector<std::uint8_t>> Rig::answer_queued(bool cnf) {
  std::vector<std::vector<std::uint8_t>> blocks;
  t_ctrl_msg_fifo& q = s_l1s_ControlMessageQueue;
  // Equal indexes mean an empty ring; the loop plays layer 1's part as the consumer.
  while (q.read_idx != q.write_idx) {
    t_pack_tx_PDCH_req& e = q.fifo[q.read_idx];
    // The block and its identifier are copied before read_idx moves on, as the slot then counts as
    // free.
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
  // Blocks queued while this settles stay in the ring for the next call.
  settle_all();
  return blocks;
}

}  // namespace mac_rig
