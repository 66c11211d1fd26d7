// The background task (task 0); the sleep-forbid word it reads is initif's (dpw0state.cpp).
#include "din3def.h"
#include "basictypes.h"
#include "dpw0sleep.h"

// ---- The background task ---------------------------------------------------------------
#include <clocale>

#include "din0init.h"
#include "din1frame.h"
#include "dinhw.h"
#include "dfd0nor.h"
#include "dinkern.h"
#include "hw.h"
#include "rap.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {
constexpr u8 DPW_PROCESS_ENV = 10;
}  // namespace

u8 v_dpw_StartMsgSent = 0;

// Task 0, the lowest priority: it continues past the start region only when
// every other task has run its body and is blocked, so the environment manager
// exists and is waiting when the start message arrives. The message type is
// the one start-up chose for this kind of start; a restart after a blocking
// error is a normal start whose power-on cause is the watchdog.
void Task0() {
  // The flash device's identity is asked once (the answer is not used further)
  // and the runtime library runs in the "C" locale.
  u16 v_Manufacturer = 0, v_Device = 0;
  dfd0_5GetFlashInfo(&v_Manufacturer, &v_Device);
  std::setlocale(LC_ALL, "C");
  din1_32EnableFrameInterrupt();  // the kernel tick, until layer 1 installs the frame interrupt
  mc_rtk_enable_int();
  RtkLeaveRegion();
  rap1_7Init();
  // Every task has settled.
  if (v_din_EnvTypeMsg != 0) {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
    if (m != nullptr) {
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, DPW_PROCESS_ENV), Rtk_Identity(0, DPW_PROCESS_ENV), v_din_EnvTypeMsg, m);
      v_dpw_StartMsgSent = 1;
    }
  }
  // Test-tool copies of non-blocking errors reported at interrupt level or
  // before the kernel ran go out here, once nothing else is ready. The test-tool
  // starts only idle; every other start (the customer-mode start too, whose
  // forbid word the environment manager rewrites at its start) sleeps when the
  // forbid word and the bounds allow.
  const bool v_TestToolStart = v_din_EnvTypeMsg == HARI_ENV_INIT_TAT_REQ || v_din_EnvTypeMsg == HARI_ENV_INIT_SSITT_REQ;
  for (;;) {
    din_kern_SendPendingErrorsToTestTool();
    din3_KickWatchdog();
    if (v_TestToolStart || v_din_EnvTypeMsg == 0)
      hw_wait_for_interrupt();
    else
      dpw0_0BackgroundLoop();
  }
}
