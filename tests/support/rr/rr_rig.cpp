/*
 * Drives the RR process from a test and checks all it sends its watched peers. The constructor
 * lets the boot settle, switches the peers to recording, sets up layer 1 and notes how many
 * messages exist; the take methods return what came after that mark and move it on, and the
 * destructor fails the test for anything beyond it. In peer mode a trace hook answers RR's
 * requests from a table. Table and saved hook are file-level state, so only one peer rig can be
 * alive at a time.
 */
#include "rr_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "board/air.h"
#include "board/board.h"
#include "din0init.h"
#include "l1a_prim.h"
#include "l23rrm.h"
#include "plh.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace rr_rig {

namespace {
const std::uint8_t kRecorded[] = {kLapdm, kMac, kMm, kGmm, kPhoneParam, kNetwork, kCellBroadcast};
// The MAC is recorded but not listed here, so messages left untaken there do not fail the test.
const std::uint8_t kWatched[] = {kL1, kLapdm, kMm, kGmm, kPhoneParam, kNetwork, kCellBroadcast};

struct PendingAnswer {
  Answer a;
  bool used = false;
};
// A deque, because appending to it leaves references to existing rows valid.
std::deque<PendingAnswer> g_answers;
void (*g_next_trace_point)(t_RtkObject*) = nullptr;

using power_rig::send_now;

// Layer 1's task takes RR's request: the peer answers with the first unused row for it.
void peer_hook(t_RtkObject* obj) {
  // The hook that was installed before still sees every object, ahead of the filtering below.
  if (g_next_trace_point) g_next_trace_point(obj);
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  if (Rtk_IdentityProcess(m->s_Receiver) != kL1 || Rtk_IdentityProcess(m->s_Transmitter) != kRr) return;
  for (auto& p : g_answers) {
    // Rows are matched in the order they were added: with two rows for one request, the first
    // request gets the first row, the second gets the other, and a third gets no answer.
    if (p.used || p.a.request != m->v_OperationType) continue;
    // Marked before the send, so that a hook call nested in it cannot pick the same row again.
    p.used = true;
    send_now(kL1, kRr, p.a.indication, p.a.body);
    return;
  }
}

// Keeps the order of arrival. The seen counters are positions in this filtered list, not in the
// full record, so whoever uses them has to filter by the same sender.
std::vector<power_rig::Received> from_process(const std::vector<power_rig::Received>& all, std::uint8_t from) {
  std::vector<power_rig::Received> out;
  for (const auto& r : all)
    if (r.from == from) out.push_back(r);
  return out;
}
}  // namespace

Rig::Rig(Layer1 layer1) : layer1_(layer1) {
  settle();
  for (std::uint8_t p : kRecorded) power_rig::record_process(p);
  g_answers.clear();
  if (layer1_ == Layer1::Peer) {
    // Kept for chaining in the hook and for the destructor, which puts it back.
    g_next_trace_point = p_RtkProcessTracePoint1;
    p_RtkProcessTracePoint1 = peer_hook;
  } else {
    // The cell is on the air before the start request goes out, so layer 1 does not start on an
    // empty radio environment.
    board::air_board().clear();
    board::AirCell cell;
    cell.arfcn = kCellArfcn;
    cell.bsic = 7;
    EXPECT_TRUE(board::air_board().add_cell(cell));
    send(0, 10, HARI_ENV_INIT_ON_REQ);
    settle_long();
  }
  // What was sent during the start is part of the start, not of the scenario.
  for (std::uint8_t p : kWatched) seen_[p] = from_process(received_by(p), kRr).size();
  seen_from_l1_ = from_process(received_by(kRr), kL1).size();
}

Rig::~Rig() {
  for (std::uint8_t p : kWatched) {
    const auto all = from_process(received_by(p), kRr);
    // With 2 messages seen and 5 recorded, entries 2, 3 and 4 are reported.
    for (std::size_t i = seen_[p]; i < all.size(); ++i)
      ADD_FAILURE() << "RR sent message 0x" << std::hex << all[i].type << " to process " << std::dec << int(p)
                    << " and the test never looked at it";
  }
  const auto l1 = from_process(received_by(kRr), kL1);
  for (std::size_t i = seen_from_l1_; i < l1.size(); ++i)
    ADD_FAILURE() << "layer 1 sent primitive " << l1[i].type << " to RR and the test never looked at it";
  for (const auto& p : g_answers) {
    if (!p.used) {
      // Reported at the test line that supplied the answer, not here.
      ADD_FAILURE_AT(p.a.where.file_name(), static_cast<int>(p.a.where.line()))
          << "the layer-1 peer's answer to request " << p.a.request << " was never used";
    }
  }
  g_answers.clear();
  if (layer1_ == Layer1::Peer) {
    p_RtkProcessTracePoint1 = g_next_trace_point;
  } else {
    board::air_board().clear();
  }
}

void Rig::answer(Answer a) {
  if (layer1_ != Layer1::Peer) {
    // The row is not queued, so the mistake is reported once and not again as an unused answer.
    ADD_FAILURE_AT(a.where.file_name(), static_cast<int>(a.where.line())) << "answers need the layer-1 peer";
    return;
  }
  g_answers.push_back(PendingAnswer{std::move(a)});
}

void Rig::frames(unsigned n) { run_for(static_cast<board::Cycles>(n) * board::kCyclesPerFrame); }

// Only queues the work and returns without settling; rr() is the variant that also settles. The
// lambda holds its own copy of the body.
void Rig::to_rr(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body, test_support::SourceLine where) {
  if (from == kL1) {
    send(kL1, kRr, type, std::move(body), where);
    return;
  }
  call_in(
      from, [from, type, body] { send_now(from, kRr, type, body); }, where);
}

void Rig::from_l1s(std::uint16_t type, std::vector<std::uint8_t> body, test_support::SourceLine where) {
  at_interrupt([type, body] { send_now(0x55, kL1, type, body); }, where);
}

// With 3 seen and 5 recorded it returns entries 3 and 4 and sets the mark to 5. The minimum keeps
// the start inside the list if the record is shorter than the mark. The MAC has no mark set at
// construction, so its first take also returns messages from the start phase.
std::vector<power_rig::Received> Rig::take(std::uint8_t process) {
  const auto all = from_process(received_by(process), kRr);
  std::vector<power_rig::Received> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_[process], all.size())),
                                       all.end());
  seen_[process] = all.size();
  return out;
}

// Reads the kernel's tables directly: process number to task, then the descriptor within that
// task, then its state machine's current instance. No task runs for it.
t_RtkState Rig::rr_state() const {
  const t_ProcessTaskSpecification& spec = s_ProcessImplementationTable[kRr];
  const t_ProcessDescriptor& d = spec.p_TaskDescriptors->p_AllProcessDescriptors[spec.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop->p_ActiveState;
}

void Rig::in_task(std::function<void()> fn) {
  call_in(kGmm, std::move(fn));
  settle();
}

void Rig::rr(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body, test_support::SourceLine where) {
  to_rr(from, type, std::move(body), where);
  settle();
  // The message just sent counts as one from layer 1, so the destructor would report it if it
  // stayed untaken. Peer answers that arrived meanwhile are dropped with it.
  if (from == kL1) take_from_l1();
}

// The messages count as taken, so their bodies cannot be fetched afterwards.
std::vector<std::uint16_t> Rig::types(std::uint8_t process) {
  std::vector<std::uint16_t> v;
  for (const auto& r : take(process)) v.push_back(r.type);
  return v;
}

// The end mark needs a row of its own, so the list must be at least one shorter than Meas. An
// empty list puts the mark in row 0. The body is always the full record.
std::vector<std::uint8_t> power_ind(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> pairs) {
  Ph_PowerInd_t ind;
  std::memset(&ind, 0, sizeof ind);
  std::size_t i = 0;
  for (const auto& [arfcn, level] : pairs) {
    ind.Meas[i].Arfcn = arfcn;
    ind.Meas[i].RxLev = level;
    ++i;
  }
  ind.Meas[i].Arfcn = L1_NONE_U16;
  return bytes_of(ind);
}

std::vector<std::uint8_t> bcch_ind(std::uint16_t arfcn, const std::array<std::uint8_t, 23>& block, std::uint8_t scn,
                                   std::uint8_t bfi) {
  Ph_CcchInd_t ind;
  std::memset(&ind, 0, sizeof ind);
  ind.ChanType = 2;
  ind.Scn = scn;
  std::memcpy(ind.Data, block.data(), sizeof ind.Data);
  ind.Bfi = bfi;
  ind.Arfcn = arfcn;
  return bytes_of(ind);
}

// The most significant octet goes first whatever the host order: 0x12345678 becomes 12 34 56 78.
std::vector<std::uint8_t> new_la_param(std::uint32_t tmsi) {
  T_rr_new_la_param_req r{};
  r.tmsi_valid = true;
  r.tmsi[0] = static_cast<u8>(tmsi >> 24);
  r.tmsi[1] = static_cast<u8>(tmsi >> 16);
  r.tmsi[2] = static_cast<u8>(tmsi >> 8);
  r.tmsi[3] = static_cast<u8>(tmsi);
  return bytes_of(r);
}

// Has its own counter, so it leaves the marks of take() alone.
std::vector<power_rig::Received> Rig::take_from_l1() {
  const auto all = from_process(received_by(kRr), kL1);
  std::vector<power_rig::Received> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_from_l1_, all.size())),
                                       all.end());
  seen_from_l1_ = all.size();
  return out;
}

}  // namespace rr_rig
