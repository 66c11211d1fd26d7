// The GPRS MAC (process 2, task 3) on the booted handset, with every peer scripted:
// - RR (process 3, the MAC's task) is put in a recording state: the test sends RR's messages
//   (from_rr) and makes RR's direct calls into the MAC from task 3 (in_rr), as RR does;
// - the RLC uplink (6) and downlink (7) are recorded too; the test sends their RAL_* requests
//   and responses (from_rlu, from_rld);
// - layer 1 is not started: the MAC's MACPH_PACK_* requests are recorded and answered as its
//   contract says (answer_l1): one MACPH_PACK_ALOHA_52_IND per access burst, one TRANSFER CNF
//   or REJ per MACPH_PACK_TRANSFER_REQ in request order, one UL_SINGLE_BLOCK CNF per request.
//   The control blocks the MAC copies into layer 1's packet queues are taken from the real
//   queues and answered with MP_pack_tx_PDCH_cnf or _rej (answer_queued).
// Nothing passes silently: a message the MAC sent RR, the RLC or layer 1 that the test never
// took, a scripted layer-1 answer never used, and a report of the MAC (code 0xD0......) the
// test did not expect fail the test at its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "power_rig.h"
#include "rtkgener.h"
#include "sent_log.h"
#include "source_line.h"

namespace mac_rig {

inline constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kRlu = 6, kRld = 7;

// A record laid out as a message body (host order).
template <class T>
std::vector<std::uint8_t> bytes_of(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(p, p + sizeof record);
}
// A received body read as T (0xEE past its end, so a short body shows).
template <class T>
T as(const power_rig::Received& r) {
  T t;
  std::memset(&t, 0xEE, sizeof t);
  std::memcpy(&t, r.full.data(), r.full.size() < sizeof t ? r.full.size() : sizeof t);
  return t;
}

class Rig : public power_rig::Rig {
 public:
  Rig();
  ~Rig();

  // The MAC's active state, and setting it (for the states the TBF procedures enter).
  t_RtkState state() const;
  void set_state(t_RtkState state);

  // A message to the MAC from RR, the RLC uplink or downlink, or layer 1 (L1A, or L1S's 0x55),
  // every task then settled.
  void from_rr(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_rlu(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_rld(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_l1(std::uint16_t op, std::vector<std::uint8_t> body = {});
  // Runs fn in RR's task (the MAC's), as RR's direct calls into the MAC run; then settles.
  void in_rr(std::function<void()> fn, test_support::SourceLine where = test_support::SourceLine::current());
  // Runs fn in RR's task without settling afterwards (timers keep their time).
  void in_rr_now(std::function<void()> fn, test_support::SourceLine where = test_support::SourceLine::current());

  // The next message of type op the MAC sent `to` that the test has not taken (fails when none).
  power_rig::Received take(std::uint8_t to, std::uint16_t op,
                           test_support::SourceLine where = test_support::SourceLine::current());
  // The types of every message the MAC sent `to` not taken yet, in order (all taken now).
  std::vector<std::uint16_t> take_all(std::uint8_t to);

  // Layer 1's contract. The answers to the coming MACPH_PACK_TRANSFER_REQs, in request order
  // (true CNF, false REJ); the bursts layer 1 sends per MACPH_PACK_FULL_PCCCH_REQ.
  void script_transfer(std::initializer_list<bool> answers) { transfer_.insert(transfer_.end(), answers); }
  void set_bursts(unsigned bursts) { bursts_ = bursts; }
  // Answers every MACPH_PACK_* request not answered yet (each is then taken), then settles.
  void answer_l1();
  // Answers the control blocks the MAC queued in layer 1's queues since the last call:
  // MP_pack_tx_PDCH_cnf (or _rej with cause 2) with the block's message identifier. Returns
  // the blocks' 23 octets.
  std::vector<std::vector<std::uint8_t>> answer_queued(bool cnf);

  // A report of the MAC the scenario leads to (each announced one must come).
  void expect_report(std::uint32_t code) { expected_reports_.push_back(code); }
  // For a scenario that checks its own outcome (random input sequences): the messages it does
  // not take and the MAC's non-blocking reports do not fail it; a blocking one still does.
  void free_run() { free_run_ = true; }

 private:
  gprs_rig::SentLog sent_{*this, kMac, "the MAC"};
  std::deque<bool> transfer_;
  unsigned bursts_ = 1;
  std::vector<std::uint32_t> expected_reports_;
  bool free_run_ = false;
  void settle_all();
};

}  // namespace mac_rig
