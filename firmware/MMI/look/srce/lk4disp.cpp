// Requests of the look to the display process and the environment manager.
#include "lk4disp.h"

#include "basictypes.h"
#include "dsc0low.h"
#include "henif.h"
#include "hsc1fsm.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {
void Send(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  if (m == nullptr) return;
  auto* b = reinterpret_cast<u8*>(m + 1);
  for (u16 i = 0; i < vp_Length; ++i) b[i] = pp_Body[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, vp_To), vp_Op, m);
}
}  // namespace

void lk4_0InitLCD() { Send(PROCESS_HSC, MOBI_LCD_INIT_REQ, nullptr, 0); }

void lk4_KeylockInd(u8 v_status) {
  const u8 info = v_status == 1 ? 1 : 0;
  Send(PROCESS_ENV, MOBI_ENV_KEYLOCK_IND, &info, 1);
}

void lk4_CopyScreen(u8 dst, u16 dx, u16 dy, u16 dw, u16 dh, u8 src, u16 sx, u16 sy, u16 sw, u16 sh) {
  dsc0_CopyScreen(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
}
