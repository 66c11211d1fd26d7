// RR on the booted handset: the radio resource process runs as process 3 in task 3 and
// its peers are recorded. The MAC (2), MM (16), GMM (17), LAPDm (1, both instances) and the phone-
// parameters, network and cell-broadcast supervisors (41, 44, 40) are put in a recording
// state: every message RR sends them is recorded, and what they send RR is sent from their
// own tasks (call_in).
//
// Layer 1 is one of two:
// - Layer1::Real: the layer-1 rig's set-up (the environment manager's start with the DSP,
//   one cell on the radio environment); L1A (process 0) answers RR's PH_* requests and what
//   it sends RR is recorded as well as handled by RR.
// - Layer1::Peer: layer 1 is not started; RR's PH_* requests are recorded and answered from
//   a table (request -> indication with its body, each row used once, in order), so the
//   exact bodies are checked without the radio.
//
// Like power_rig and l1_rig the rig lets nothing pass silently: a message RR sent to layer
// 1, LAPDm, MM, GMM or the three supervisors, or one layer 1 sent RR, that the test never
// took, and a peer answer that was never used, fail the test at its end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "power_rig.h"
#include "rtkgener.h"
#include "source_line.h"

namespace rr_rig {

inline constexpr std::uint8_t kL1 = 0, kLapdm = 1, kRr = 3, kMm = 16, kGmm = 17, kPhoneParam = 41, kNetwork = 44;
inline constexpr std::uint8_t kCellBroadcast = 40;  // the cell-broadcast supervisor
inline constexpr std::uint8_t kMac = 2;             // the GPRS MAC (recorded, as RR's peers are)
inline constexpr std::uint16_t kCellArfcn = 62;     // the radio environment's cell (real layer 1)

enum class Layer1 { Real, Peer };

// One answer of the layer-1 peer: when RR sends `request`, `indication` with `body` goes to RR.
struct Answer {
  std::uint16_t request;
  std::uint16_t indication;
  std::vector<std::uint8_t> body;
  test_support::SourceLine where = test_support::SourceLine::current();
};

class Rig : public power_rig::Rig {
 public:
  explicit Rig(Layer1 layer1);
  ~Rig();

  // Adds answers of the layer-1 peer (peer mode only).
  void answer(Answer a);
  // Runs n TDMA frames of simulated time.
  void frames(unsigned n);
  // A message to RR from `from` (a recorded peer: sent from its task; layer 1 in peer mode:
  // sent as layer 1 does, from its task).
  void to_rr(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body = {},
             test_support::SourceLine where = test_support::SourceLine::current());
  // A message of L1S to L1A (transmitter 0x55), sent at interrupt level as the frame interrupt does
  // (the real layer 1 measures no power itself: a test answers L1A's power orders this way).
  void from_l1s(std::uint16_t type, std::vector<std::uint8_t> body,
                test_support::SourceLine where = test_support::SourceLine::current());
  // RR's messages to `process` since the last take of it (marks them seen).
  std::vector<power_rig::Received> take(std::uint8_t process);
  // Layer 1's messages to RR since the last take_from_l1 (marks them seen).
  std::vector<power_rig::Received> take_from_l1();
  // RR's state (the active table of its instance).
  t_RtkState rr_state() const;
  // Runs fn in GMM's task and lets every task settle.
  void in_task(std::function<void()> fn);
  // A message to RR from `from` (as to_rr), every task then settled; layer 1's messages to RR
  // are taken after one from layer 1.
  void rr(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body = {},
          test_support::SourceLine where = test_support::SourceLine::current());
  // The types of RR's messages to `process` since the last take of it (marks them seen).
  std::vector<std::uint16_t> types(std::uint8_t process);

 private:
  Layer1 layer1_;
  std::size_t seen_[256] = {};
  std::size_t seen_from_l1_ = 0;
};

// A record of layer 1 laid out as a body (host order).
template <class T>
std::vector<std::uint8_t> bytes_of(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(p, p + sizeof record);
}

// A PH_POWER_IND body: the carriers with their levels, then the end mark.
std::vector<std::uint8_t> power_ind(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> pairs);
// A PH_CCCH_IND body: the BCCH block `block` of carrier `arfcn` at TC `scn`, bad frame `bfi`.
std::vector<std::uint8_t> bcch_ind(std::uint16_t arfcn, const std::array<std::uint8_t, 23>& block, std::uint8_t scn,
                                   std::uint8_t bfi = 0);
// An RR_NEW_LA_PARAM_REQ body with a valid TMSI.
std::vector<std::uint8_t> new_la_param(std::uint32_t tmsi);

}  // namespace rr_rig
