// Fuzz target: PACKET UPLINK ACK/NACK messages from the air into the RLC uplink's analysis during
// uplink TBFs. Each input is a steering octet (RLC mode and the TBF's contention, allocation and
// coding scheme when one is assigned, how many blocks layer 1 sends first, whether the timers run
// on) and the message's octets from MESSAGE_TYPE (any length; the message type is kept so the
// analysis reads it): any TFI, coding-scheme command, SSN, bitmap, TLLI, fixed-allocation fields
// and extension bits. The RLC uplink runs on the booted handset (rlu_rig) for the whole run;
// nothing may restart it (a blocking report traps) and no frame is answered to LLC twice.
// AddressSanitizer sees any read past the message.
#include <cstdint>
#include <vector>

#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"
#include "rlu_steps.h"

namespace {
rlu_rig::Rig* g_rig = nullptr;
std::uint16_t g_fn = 1000;
std::uint8_t g_round = 0;

void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
}  // namespace

constexpr unsigned kMaxOutstanding = 16;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rig = new rlu_rig::Rig();  // the handset runs for the whole run
  g_rig->free_run();
  rlu_test::SetTlli(*g_rig, 0xC0A1B2C3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t steer = data[0];
  rlu_rig::Rig& rig = *g_rig;
  const t_RtkState s = rig.state();
  // LLC holds frames back while the RLC uplink has many it has not sent (its buffers and the
  // data memory manager's flow control): without a TBF for long, frames would otherwise pile
  // up until the pools run dry.
  unsigned outstanding = 0;
  for (const auto& entry : rig.frames)
    if (entry.second.sent == 0 && entry.second.flushed == 0) ++outstanding;
  if ((s == s_rlu_UplinkIdle || s == s_rlu_TbfForbidden) && outstanding < kMaxOutstanding) {
    rig.frame(rlu_test::Bytes(60 + 40 * (steer & 7), g_round++), (steer & 1) == 0);
    rig.from_mac(RAL_UP_MAC_IS_READY_IND, rlu_rig::bytes_of(t_mac_RalUpMacIsReadyInd{1, 0}));
  }
  if (rig.state() == s_rlu_WaitEstablishment) {
    rlu_rig::Rig::Assignment a;
    a.contention = (steer >> 1) & 1;
    a.mac_mode = (steer & 4) != 0 ? 1 : 2;
    a.cs = static_cast<std::uint8_t>((steer >> 3) & 3);
    a.timeslots = (steer & 0x20) != 0 ? 0xC0 : 0x80;
    rig.assign(a);
  }
  rig.transmit((steer >> 5) & 3, g_fn);
  std::vector<std::uint8_t> m(data + 1, data + size);
  if (!m.empty()) m[0] = static_cast<std::uint8_t>((9 << 2) | (m[0] & 3));  // PACKET UPLINK ACK/NACK
  rig.puan(m.empty() ? nullptr : &m, static_cast<std::uint16_t>(g_fn + 4));
  if (rig.clear_queued()) rig.clear();
  if ((steer & 0x80) != 0) rig.run_ticks(RLU_TIMER_TICKS + 2);
  g_fn = static_cast<std::uint16_t>(g_fn + 8);
  rig.take_all(rlu_rig::kMac);
  rig.take_all(rlu_rig::kRld);
  rig.take_all(rlu_rig::kLlm);
  Require(rig.blocking == 0);
  for (auto& [id, f] : rig.frames) Require(f.sent + f.flushed <= 1);
  return 0;
}
