// Tone generator commands of the DSP driver: start a tone or melody sequence on
// the melody player's ten-slot tone buffer, and stop it. The DSP reports the
// acknowledged halves and the end of the sequence (information 0x1002, 0x1001).
#include "basictypes.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hmel.h"

s16 v_dsp_ToneCounter = 0;
u8 v_dsp_ToneActive = 0;

void DSP9_0CtrlStartTone(u8 vp_Count, u16* pp_Notes) {
  if (++v_dsp_ToneCounter > 1) {
    --v_dsp_ToneCounter;
    dsp0_Blocking(0x19090001);
    return;
  }
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  DSP9_2MutingAudio(1, 1);
  u16 hi = 0, lo = 0;
  dsp0_Address(pp_Notes, static_cast<std::size_t>(vp_Count) * sizeof(t_mel_notes_buf), hi, lo);
  const u16 r[8] = {0x4108, dsp0_NextJob(0x07), 0xB43F, 0x0008, 0xFFF6, vp_Count, hi, lo};
  DSP0_0AppendCommand(r, 8);
  mc_rtk_restore_int(s);
  s = mc_rtk_save_disable_int();
  v_dpw_SleepBitField |= 0x20u;
  mc_rtk_restore_int(s);
  v_dsp_ToneActive = 1;
  hmel1_DSP_MELODY_START();
}

void DSP9_1CtrlStopTone() {
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u16 r[4] = {0x4104, dsp0_NextJob(0x07), 0xB43F, 0x0002};
  DSP0_0AppendCommand(r, 4);
  mc_rtk_restore_int(s);
}
