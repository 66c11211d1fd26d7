// Tone generator commands of the DSP driver: start a tone or melody sequence on
// 16-word note descriptors, and stop it. The DSP reports the acknowledged
// halves and the end of the sequence (information 0x1002, 0x1001).
#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hmel.h"
#include "rtkgener.h"

s16 v_dsp_ToneCounter = 0;

namespace {
constexpr u32 DSP9_CODE_SECOND_TONE = 0x19090001;
}

void DSP9_0CtrlStartTone(u8 vp_Count, u16* pp_Notes) {
  if (++v_dsp_ToneCounter > 1) {
    // A start racing a running tone (a key click over a ring tone): the running
    // tone goes on, the new one is refused.
    --v_dsp_ToneCounter;
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSP9_CODE_SECOND_TONE);
    return;
  }
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  DSP9_2MutingAudio(1, 1);
  u16 hi = 0, lo = 0;
  dsp0_Address(pp_Notes, static_cast<std::size_t>(vp_Count) * 16u * sizeof(u16), hi, lo);
  const u16 r[8] = {0x4108, dsp0_NextJob(0xA7), 0xB43F, 0x0008, 0xFFF6, vp_Count, hi, lo};
  DSP0_0AppendCommand(r, 8);
  mc_rtk_restore_int(s);
  s = mc_rtk_save_disable_int();
  v_dpw_SleepBitField |= 0x20u;
  mc_rtk_restore_int(s);
  v_dsp_ToneActive = 1;
  hmel1_DSP_MELODY_START();
  v_dsp_DSPFeaturesConfig |= 1u << 16;
}

void DSP9_1CtrlStopTone() {
  // A melody stop still pending (the traffic channel's audio path being handed
  // over): wait until it completes or is given up.
  if (v_dsp_StopMelPending) RtkSemConsume(DSP_SEM_MELODY_STOP);
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u16 r[4] = {0x4104, dsp0_NextJob(0xA7), 0xB43F, 0x0002};
  DSP0_0AppendCommand(r, 4);
  mc_rtk_restore_int(s);
}
