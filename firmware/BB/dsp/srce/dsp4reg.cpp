// Direct orders to the DSP: reset of its job queues, register access,
// time-base configuration and sleep. Each is one host-port message, sent at once.
#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "dsp_int.h"
#include "rtkgener.h"

namespace {
void dsp4_Send(const u16* w, std::size_t n, u32 not_ready, u32 missing) {
  t_dsp_Log log;
  if (dsp0_WriteWords(log, w, n, not_ready, missing)) log.commit();
}
}  // namespace

void DSP0_5MakeReset() {
  dsp0_NextJob(0xA7);
  const u16 w[4] = {0x0004, 0x0003, 0x059B, 0x00CD};
  dsp4_Send(w, 4, 0x19000530, 0x190005F6);
}

void DSP4_0ReadRegister(u8 vp_register, u8 vp_requester) {
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  v_dsp_JobId = static_cast<u16>(vp_register << 8 | vp_requester);
  const u16 w[7] = {0x0007, 0x4106, v_dsp_JobId, 0xB443, 0x0002, 0xF161, vp_register};
  dsp4_Send(w, 7, 0x19040030, 0x190400F6);
  mc_rtk_restore_int(v);
}

void DSP4_1ConfigTBUC(u8 vp_action, u8 vp_value) {
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  dsp0_NextJob(0xA7);
  const u16 w[9] = {0x0009, 0x4108, 0x0040, 0xB443, 0x0002, 0xF164, 0x0040, vp_value, vp_action};
  dsp4_Send(w, 9, 0x19040130, 0x190401F6);
  mc_rtk_restore_int(v);
}

void DSP4_2SleepDSP() {
  u16 t = dsp0_FrameTimer();
  if (t >= 1860 && t <= 2200) {
    // Refused inside the window; the power manager keeps out of it, so a caller
    // that did not is reported without stopping the handset.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x19040201);
    return;
  }
  dsp0_NextJob(0xA7);
  const u16 w[2] = {0x0002, 0x0002};
  t_dsp_Log log;
  if (!dsp0_WriteWords(log, w, 2, 0x19040230, 0x190402F6)) return;
  log.stamp(0xA602);
  log.commit();
}

void DSP4_3WriteSQBC_L(u16 vp_value) {
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  dsp0_NextJob(0xA7);
  const u16 w[9] = {0x0009, 0x4108, 0x0043, 0xB443, 0x0002, 0xF164, 0x0043, vp_value, 0x0000};
  dsp4_Send(w, 9, 0x19040330, 0x190403F6);
  mc_rtk_restore_int(v);
}
