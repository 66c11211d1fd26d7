// Non-blocking error reports in every start mode, from a task and from an
// interrupt handler: one trace record each time, and in the test-tool and
// serial test starts one copy for the test tool through the serial medium
// switch (process 19), sent as soon as a task can send it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "din0init.h"
#include "din3def.h"
#include "hen.h"
#include "kidtra.h"
#include "mis.h"
#include "rtkconf.h"
#include "plh.h"
#include "power_rig.h"
#include "tra.h"

namespace {

enum class Level { kTask, kInterrupt };

struct Case {
  const char* name;
  std::uint32_t start_flags;  // s_din_InitStatus start-mode bits
  Level level;
  bool to_test_tool;
};

class NonBlockingReport : public ::testing::TestWithParam<Case> {};

// The 20-byte error record in the trace buffer: frame start, length 20, the
// message header {20, transmitter 59, sequence, 0x3B60}, then frame number,
// flag 10, fill 0, type 2, reserved 0, the code; fields big-endian.
bool trace_record_at(std::uint16_t index, std::uint32_t code) {
  const std::uint8_t* f = tra7_GetBufferBase() + index;
  auto be16 = [f](int i) { return static_cast<std::uint16_t>(f[i] << 8 | f[i + 1]); };
  auto be32 = [&](int i) { return static_cast<std::uint32_t>(be16(i)) << 16 | be16(i + 2); };
  return be16(2) == 20 && be16(4) == 20 && be16(6) == 59 && be16(10) == 0x3B60 && f[16] == 10 && f[17] == 0 &&
         f[18] == 2 && f[19] == 0 && be32(20) == code;
}

TEST_P(NonBlockingReport, OneTraceRecordAndTheTestToolCopyWhereItBelongs) {
  const Case& c = GetParam();
  power_rig::Rig rig;
  rig.settle();
  s_din_InitStatus = (s_din_InitStatus & ~(DIN_TAT_IN_PROGRESS | DIN_SSITT_IN_PROGRESS)) | c.start_flags;
  kidTra02_InitMgmtEntity();  // the trace buffer as the start-up leaves it
  kidTraceEnable = 1;         // the trace link on, as the parameter block 0x0F71 can ask
  rig.clear();
  constexpr std::uint32_t kCode = 0x3B0000A5;
  const std::uint16_t before = TraceWriteIndex;
  auto report = [] { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kCode); };
  if (c.level == Level::kTask)
    rig.call_in(25, report);  // a placeholder of task 9
  else
    rig.at_interrupt(report);
  rig.settle();
  EXPECT_EQ(static_cast<std::uint16_t>(TraceWriteIndex - before), 25u);  // one 20-byte record in its frame
  EXPECT_TRUE(trace_record_at(before, kCode));
  unsigned copies = 0;
  for (const auto& r : rig.received_by(19)) {
    if (r.type != TRA_ERR_SEND_TO_PC) continue;
    ++copies;
    EXPECT_EQ(r.from, 59);
    // Host-native record: frame number, flag 10, fill 0, type 2 (non-blocking), reserved, code.
    EXPECT_EQ(r.body[4], 10);
    EXPECT_EQ(r.body[6], 2);
    EXPECT_EQ(power_rig::u32_at(&r, 8), kCode);
  }
  EXPECT_EQ(copies, c.to_test_tool ? 1u : 0u);
  EXPECT_FALSE(v_din3_Stopped);
}

INSTANTIATE_TEST_SUITE_P(StartModesAndLevels, NonBlockingReport,
                         ::testing::Values(Case{"NormalTask", 0, Level::kTask, false},
                                           Case{"NormalInterrupt", 0, Level::kInterrupt, false},
                                           Case{"TestToolTask", DIN_TAT_IN_PROGRESS, Level::kTask, true},
                                           Case{"TestToolInterrupt", DIN_TAT_IN_PROGRESS, Level::kInterrupt, true},
                                           Case{"SerialTestTask", DIN_SSITT_IN_PROGRESS, Level::kTask, true},
                                           Case{"SerialTestInterrupt", DIN_SSITT_IN_PROGRESS, Level::kInterrupt, true}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Reported before the kernel runs (in a test-tool start): the copy waits and
// goes to process 19 once a task can send it. The switch keeps it until its
// start is done, then sends it to the PC on the test-tool port.
TEST(NonBlockingReport, BeforeTheKernelRunsTheTestToolCopyFollowsLater) {
  s_din_InitStatus |= DIN_TAT_IN_PROGRESS;
  v_din_KernelStartMode = DIN_KERNEL_START_TEST;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x3B0000A6);
  power_rig::Rig rig;  // boots the kernel: the background task sends the copy
  rig.settle();
  rig.send(10, 19, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);  // the environment manager starts the switch
  rig.settle();
  // What went to the PC through SL3: the kernel message, header in wire order.
  unsigned copies = 0;
  for (const auto& r : rig.received_by(PROCESS_SL3)) {
    if (r.type != MOBI_DRV_DATA_REQ || r.full.size() < 24) continue;
    const std::uint8_t* d = r.full.data() + 4;  // object, control, length, then the data
    std::uint32_t code = 0;
    std::memcpy(&code, d + 16, 4);
    if (d[6] == 0x3B && d[7] == 0x60 && d[3] == 59 && code == 0x3B0000A6u) ++copies;
  }
  EXPECT_EQ(copies, 1u);
  EXPECT_FALSE(v_din3_Stopped);
  v_din_KernelStartMode = DIN_KERNEL_START_NORMAL;
}

}  // namespace
