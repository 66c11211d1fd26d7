// The DSP in a booted handset: the environment manager's start brings it up,
// the frame interrupt hands a buffer over every frame and the result interrupt
// reads the firmware version.
#include <gtest/gtest.h>

#include "board/dsp.h"
#include "din0init.h"
#include "dsp.h"
#include "hen.h"
#include "din1exce.h"
#include "power_rig.h"

namespace {

// A charger start: the environment manager starts the DSP and the frame
// interrupt is the plain flush.
TEST(DspStart, StartedHandsetRunsTheDspFrameByFrame) {
  power_rig::Rig rig;
  v_din_PowerOnCause = 4;
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  rig.send(0, 10, HARI_ENV_INIT_ON_REQ);
  rig.settle_long();
  ASSERT_EQ(p_din_AddressFrameInt, DSP0_3Send);
  board::Dsp& d = board::dsp_board();
  EXPECT_EQ(d.phase(), board::Dsp::Phase::kRunning);
  EXPECT_TRUE(d.feature_loaded());
  EXPECT_FALSE(v_dsp_First_Time);  // the version acknowledgement was read and checked
  EXPECT_EQ(v_dsp_fwm_version, 0x0C05);
  const std::size_t before = d.handed_over().size();
  rig.run_for(10 * board::kCyclesPerFrame);
  std::size_t commands = 0;
  for (std::size_t i = before; i < d.handed_over().size(); ++i) commands += d.handed_over()[i].serial ? 0 : 1;
  EXPECT_GE(commands, 9u);
  EXPECT_LE(commands, 11u);
  EXPECT_EQ(d.pending_words(), 0u);
}

}  // namespace
