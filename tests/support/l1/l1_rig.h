// Layer 1 on the booted handset: the kernel with every task, the environment
// manager's start (the DSP started by its driver, layer 1's frame and result
// treatments installed) and one cell on the radio environment. L1A runs as
// process 0 in task 1; RR (3) and the MAC (2), their instances put in a recording state, LAPDm (1), the RLC (6, 7) and
// the ADC handler (8) are what the rig speaks for: their primitives are sent from their own tasks (call_in), and every
// message L1A sends them is recorded. The ADC handler is the real one: it answers the temperature requests that L1S's
// frequency control makes at each mode entry (through L1A), and the test takes
// those requests (take_temperature_requests, or take(kAdc)).
//
// As power_rig, the rig lets nothing pass silently: a step that never ran, an
// unannounced blocking error, and a primitive L1A sent to one of those
// processes that the test never looked at (with sent_to() or take())
// fail the test at its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/air.h"
#include "power_rig.h"
#include "rtkgener.h"
#include "source_line.h"

namespace l1_rig {

inline constexpr std::uint8_t kRr = 3, kLapdm = 1, kMac = 2, kRlcUp = 6, kRlcDown = 7, kAdc = 8, kEnvProcess = 10;
inline constexpr std::uint16_t kArfcn = 62;

// A primitive's body as the test sends it (the whole record).
template <class T>
std::vector<std::uint8_t> body_of(const T& r) {
  std::vector<std::uint8_t> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}
// The body of an MP_* message (what follows the kernel header).
template <class T>
std::vector<std::uint8_t> mp_body(const T& r) {
  std::vector<std::uint8_t> b(sizeof r - sizeof(t_MsgHeader));
  std::memcpy(b.data(), reinterpret_cast<const std::uint8_t*>(&r) + sizeof(t_MsgHeader), b.size());
  return b;
}
// A received message read as its record (zeros past what it carried).
template <class T>
T body_from(const power_rig::Received& m) {
  T t{};
  std::memcpy(&t, m.full.data(), std::min(sizeof t, m.full.size()));
  return t;
}

// The board as at power-on, before the handset boots on it: no event, DSP job or result of an
// earlier rig of the test program still queued.
struct FreshBoard {
  FreshBoard();
};

class Rig : private FreshBoard, public power_rig::Rig {
 public:
  Rig();
  ~Rig();

  // Runs n TDMA frames of simulated time.
  void frames(unsigned n);
  // A primitive from process `from` to L1A, sent from that process's task.
  void primitive(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body = {},
                 test_support::SourceLine where = test_support::SourceLine::current());
  // A message of L1S to L1A (transmitter 0x55), sent at interrupt level as the frame interrupt does.
  void from_l1s(std::uint16_t type, std::vector<std::uint8_t> body,
                test_support::SourceLine where = test_support::SourceLine::current());
  // The primitives L1A sent to `process` since the last take() of it; taking them marks them seen.
  std::vector<power_rig::Received> take(std::uint8_t process);
  // Operation types only (also marks them seen).
  std::vector<std::uint16_t> types_sent_to(std::uint8_t process);
  // Synchronises layer 1 on the rig's cell as RR does before camping: PH_IS_BCCH_REQ, then
  // frames until L1A hands up the first block of the cell's BCCH (it reads the BCCH only once
  // it has the cell's frequency burst and synchronisation burst, the BSIC and timing in its
  // synchronised list). L1A then has the cell as its serving cell, reads its BCCH and takes
  // PH_IDLE_REQ or PH_DEDICATED_REQ for it. What L1A sent RR meanwhile and the mode entries'
  // temperature requests are taken; the test fails if no BCCH block came within 3000 frames.
  void synchronise(test_support::SourceLine where = test_support::SourceLine::current());
  // Puts L1S into GSM idle on the rig's cell through the real mode queue, with
  // the order L1A posts for it (own paging block: block 0 of multiframe 0,
  // every `bs_pa_mfrms` 51-multiframes; BCCH read once), and runs until L1A has
  // the confirmation: L1S is then in the mode that L1A's mode 2 claims. The
  // temperature request of the mode entry's frequency-control reset is taken.
  void enter_idle(std::uint8_t bs_pa_mfrms = 9, test_support::SourceLine where = test_support::SourceLine::current());
  // Puts L1S on a dedicated channel of the rig's cell through the real mode
  // queue: an SDCCH order for channel types 4 to 15 (SDCCH/4, SDCCH/8 and their
  // subchannels), a TCH order for 1 to 3, on `timeslot`, no hopping, signalling
  // only. L1A is in a mode that takes the channel's confirmation (3, 4 or 6:
  // the test has put it there). Runs until L1S has entered the channel and L1A
  // has the confirmation (its mode 4). Temperature requests of the entry are taken.
  void enter_dedicated(std::uint8_t channel_type, std::uint8_t timeslot,
                       test_support::SourceLine where = test_support::SourceLine::current());
  // The temperature requests L1A relayed to the ADC handler (process 8) since
  // the last look at it: each must ask for the temperature input, else the test
  // fails. Taking them marks them seen.
  unsigned take_temperature_requests(test_support::SourceLine where = test_support::SourceLine::current());
  // Lets the background task put the handset into deep sleep between layer 1's
  // blocks, as after a normal start: the rig sends ENV's start request itself
  // and boots with no start type, with which the background task only waits
  // for interrupts (so neither a sleep nor the sleep clock's calibration runs).
  // No SIM card session runs in the rig: the SIM driver's start forbid is lifted.
  void deep_sleep();

 private:
  std::size_t seen_[256] = {};  // per process: the log position up to which it was taken
};

// From interrupt level: L1S runs in every frame from the next one on, as after a
// posted order (an allowance to sleep, which L1S gives while no order has
// started it, is cancelled and no slept frames are pending).
void layer1_every_frame();

// A body of `n` zero bytes with the bytes of `v` at `offset` (host order, as the records are laid out).
template <class T>
void put(std::vector<std::uint8_t>& body, std::size_t offset, T v) {
  if (body.size() < offset + sizeof v) body.resize(offset + sizeof v);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  for (std::size_t i = 0; i < sizeof v; ++i) body[offset + i] = p[i];
}

}  // namespace l1_rig
