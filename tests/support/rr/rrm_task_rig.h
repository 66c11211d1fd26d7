// RR's own functions on the power rig: a test runs them in GMM's task (in_task), reads back what
// RR sent (sent_to, Record) and hands RR messages that it owns (InHand, Free). The MAC is put in a
// recording state: RR's messages to it, and what RR's direct calls make it post to itself
// (posted_by_mac), are recorded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "power_rig.h"
#include "rr_rig.h"
#include "rrm.h"
#include "rtkgener.h"

namespace rrm_task_rig {

inline constexpr std::uint8_t kRrProcess = 3, kGmmProcess = 17;

// RR's instance (its active state is set through it).
inline t_InstanceCtx* RrInstance() {
  const t_ProcessTaskSpecification& where = s_ProcessImplementationTable[kRrProcess];
  const t_ProcessDescriptor& d = where.p_TaskDescriptors->p_AllProcessDescriptors[where.v_ProcessNumberInTask];
  return d.u_PtrProcess.p_Fsm->p_InstanceCtxTop;
}

// From GMM's task: RR in `state`, the E-GSM 900 and DCS 1800 bands configured, DCS 1800 in use.
void InStateOnBands(t_RtkState state);
// The same, camped (normally, MS mode 3, no reselection going on) on cell 62 with SI3's GPRS
// indicator, the only cell of the list.
void CampedOnGprsCell62(t_RtkState state);

class Rig : public power_rig::Rig {
 public:
  // The MAC (process 2) recorded: what RR sends it is kept for sent_to.
  Rig() { power_rig::record_process(rr_rig::kMac); }
  // Runs fn in GMM's task and lets every task settle.
  void in_task(std::function<void()> fn) {
    call_in(kGmmProcess, std::move(fn));
    settle();
  }
  // RR's state (the active table of its instance).
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
  // A message to RR from `from` (sent from its task), every task then settled.
  void to_rr(std::uint8_t from, std::uint16_t op, const std::vector<std::uint8_t>& body = {}) {
    send(from, kRrProcess, op, body);
    settle();
  }
  // What the MAC posted to itself (RR's direct calls into it) of type op.
  std::vector<power_rig::Received> posted_by_mac(std::uint16_t op) const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.process == rr_rig::kMac && r.from == rr_rig::kMac && r.type == op) v.push_back(r);
    return v;
  }
  // RR's start responses as the MAC took them (mac06_00): the RAA_START_MAC_PROCEDURE_RSP it
  // posted itself, or the RAM_START_MAC_PROCEDURE_ERR (cause 16) when what RR handed over did
  // not decode.
  std::vector<power_rig::Received> start_answers() const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.process == rr_rig::kMac && r.from == rr_rig::kMac &&
          (r.type == RAA_START_MAC_PROCEDURE_RSP || r.type == RAM_START_MAC_PROCEDURE_ERR))
        v.push_back(r);
    return v;
  }
  // RR's messages of type op to process.
  std::vector<power_rig::Received> sent_to(std::uint8_t process, std::uint16_t op) const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.process == process && r.from == kRrProcess && r.type == op) v.push_back(r);
    return v;
  }
};

// A recorded message read as T (zero past its end).
template <class T>
T Record(const power_rig::Received& r) {
  T t;
  std::memset(&t, 0, sizeof t);
  std::memcpy(&t, r.full.data(), std::min(sizeof t, r.full.size()));
  return t;
}

// A message in hand with the given body (test-owned memory; RR only reads and clips it).
inline T_FsmMsg* InHand(std::uint16_t op, const void* body, std::size_t n) {
  auto* m = static_cast<T_FsmMsg*>(::operator new (8 + n, std::align_val_t{8}));
  m->s_MsgHeader.v_Length = static_cast<u16>(8 + n);
  m->s_MsgHeader.v_OperationType = op;
  m->s_MsgHeader.s_Transmitter = 0;
  m->s_MsgHeader.s_Receiver = kRrProcess;
  std::memcpy(rrm_Body(m), body, n);
  return m;
}

inline void Free(void* m) { ::operator delete (m, std::align_val_t{8}); }

// IMSI digits in mobile-identity form (GSM 04.08 10.5.1.4), type 1.
inline void SetImsi(const char* digits) {
  const std::size_t n = std::strlen(digits);
  T_imsi id{};
  id.imsi_con[0] = static_cast<u8>(((digits[0] - '0') << 4) | ((n % 2) ? 0x08 : 0) | 0x01);
  std::size_t o = 1;
  for (std::size_t i = 1; i < n; i += 2, ++o) {
    const u8 lo = static_cast<u8>(digits[i] - '0');
    const u8 hi = i + 1 < n ? static_cast<u8>(digits[i + 1] - '0') : 0x0F;
    id.imsi_con[o] = static_cast<u8>((hi << 4) | lo);
  }
  id.length = static_cast<u8>(o);
  v_rrm_MsIdentity = id;
}

}  // namespace rrm_task_rig
