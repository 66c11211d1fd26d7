// The connection-management entities on the booted handset, seen at their
// boundaries: the CM router and the CC, SS and SMS entities run in their task,
// MM (16), GMM (17) and the SMS supervisor (39) are put in a recording state,
// LLC management (15), the supervisors (45, 43) and the data service manager
// (29) are their placeholders. The test plays MM's, GMM's,
// LLC's and the supervisors' parts; every message the router or an entity
// sends them is recorded with the kernel tick it was sent at, so timers are
// checked in simulated time. Strict: a recorded message nobody looked at and
// an unexpected report fail the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "l23cmr.h"
#include "l23guf.h"
#include "l23llc.h"
#include "l23mm.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace cm_rig {

using Bytes = std::vector<u8>;

// One kernel tick is two TDMA frames.
inline constexpr double kTickMs = 2 * 4.615;

struct Msg {
  u32 tick;
  u8 to;
  u16 op;
  Bytes body;
};

inline std::vector<Msg>& Log() {
  static std::vector<Msg> log;
  return log;
}
inline t_RtkTracePoint2& PrevHook() {
  static t_RtkTracePoint2 prev = nullptr;
  return prev;
}

inline bool Watched(u8 to) {
  return to == PROCESS_MM || to == PROCESS_GMM || to == PROCESS_LLM || to == PROCESS_SPC || to == PROCESS_SPS ||
         to == PROCESS_SPM || to == PROCESS_DSM;
}

inline void Hook(t_MsgHeader* m) {
  const u8 from = Rtk_IdentityProcess(m->s_Transmitter), to = Rtk_IdentityProcess(m->s_Receiver);
  if ((from == PROCESS_CMR || from == PROCESS_CC || from == PROCESS_SS || from == PROCESS_SMS) && Watched(to)) {
    const u8* b = reinterpret_cast<const u8*>(m + 1);
    const std::size_t n = m->v_Length > sizeof(t_MsgHeader) ? m->v_Length - sizeof(t_MsgHeader) : 0;
    Log().push_back({v_Rtk_TickCounter, to, m->v_OperationType, Bytes(b, b + n)});
  }
  if (PrevHook()) PrevHook()(m);
}

inline Bytes CapiBody(u16 op, std::vector<t_guf_CapiValue> values) {
  u8 buf[300];
  const u16 n = guf3_5CapiBuildMsg(op, buf, sizeof buf, values.data(), static_cast<u8>(values.size()));
  EXPECT_NE(n, 0);
  return Bytes(buf + 8, buf + n);
}

class Rig : public power_rig::Rig {
 public:
  Rig() {
    settle();
    power_rig::record_process(PROCESS_MM);
    power_rig::record_process(PROCESS_GMM);  // the tests play GMM's answers, as they play MM's
    power_rig::record_process(PROCESS_SPC);  // and the call supervisor's requests
    power_rig::record_process(PROCESS_SPS);  // and the SS supervisor, the entity's peer
    power_rig::record_process(PROCESS_SPM);  // and the SMS supervisor's
    power_rig::record_process(PROCESS_LLM);  // and take what goes to LLC management
    power_rig::record_process(PROCESS_DSM);  // and play the data service manager's answers
    Log().clear();
    PrevHook() = p_RtkProcessTracePoint2;
    p_RtkProcessTracePoint2 = Hook;
    reports_start_ = reports.size();
  }
  ~Rig() {
    p_RtkProcessTracePoint2 = PrevHook();
    for (std::size_t i = seen_; i < Log().size(); ++i)
      ADD_FAILURE() << "message 0x" << std::hex << Log()[i].op << " to process " << std::dec << int(Log()[i].to)
                    << " was never looked at";
    for (std::size_t i = reports_start_; i < reports.size(); ++i)
      if (!checked(reports[i].code)) ADD_FAILURE() << "unexpected report 0x" << std::hex << reports[i].code;
  }
  bool checked(u32 code) const {
    for (u32 c : expected_reports_)
      if (c == code) return true;
    return false;
  }
  void expect_report(u32 code) {
    settle_a_bit();
    EXPECT_TRUE(has_report(code)) << std::hex << code;
    expected_reports_.push_back(code);
  }

  void settle_a_bit() { run_for(board::from_ms(2)); }
  void ms(u32 n) { run_for(board::from_ms(n)); }
  u32 tick() const { return v_Rtk_TickCounter; }

  // A message to the router from a peer process, sent from that peer's task.
  void from(u8 peer, u16 op, Bytes body) {
    call_in(peer, [peer, op, body] { power_rig::send_now(peer, PROCESS_CMR, op, body); });
    settle_a_bit();
  }
  void mm(u16 op, Bytes body) { from(PROCESS_MM, op, std::move(body)); }
  // A layer-3 message from the network on an MM connection.
  void net(Bytes l3) { mm(MMCM_DATA_IND, std::move(l3)); }

  std::vector<Msg> take() {
    std::vector<Msg> out(Log().begin() + static_cast<long>(seen_), Log().end());
    seen_ = Log().size();
    return out;
  }

 private:
  std::size_t seen_ = 0, reports_start_ = 0;
  std::vector<u32> expected_reports_;
};

struct Want {
  u8 to;
  u16 op;
  Bytes body;
};

inline std::string Describe(const std::vector<Msg>& got) {
  std::string s;
  char b[32];
  for (const Msg& m : got) {
    std::snprintf(b, sizeof b, "[%d 0x%04X:", m.to, m.op);
    s += b;
    for (u8 x : m.body) std::snprintf(b, sizeof b, " %02X", x), s += b;
    s += "] ";
  }
  return s;
}

inline void Expect(const std::vector<Msg>& got, const std::vector<Want>& want) {
  ASSERT_EQ(got.size(), want.size()) << Describe(got);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].to, want[i].to) << i << ": " << Describe(got);
    EXPECT_EQ(got[i].op, want[i].op) << i << ": " << Describe(got);
    EXPECT_EQ(got[i].body, want[i].body) << i << ": " << Describe(got);
  }
}

}  // namespace cm_rig
