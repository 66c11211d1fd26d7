// Requests of the look to the display process and the environment manager.
#include "lk4disp.h"

#include "basictypes.h"
#include "dsc0low.h"
#include "hauif.h"
#include "henif.h"
#include "hsc1fsm.h"
#include "kre1draw.h"
#include "lk0trace.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {
constexpr u16 LK_TRACE_DISPLAY_LEVEL = 12, LK_TRACE_SUPERVISOR = 51;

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

void lk4_20DrawFillBox(t_Position_t p, u16 color, u16 rop, u8 screen) {
  dsc0_FillBox(p.x, p.y, p.w, p.h, color, rop, screen);
}

void lk4_8GraphicWindow(u8 area, s16 x, s16 y, s16 w, s16 h, u32 size, u8 bit_size, u8 version, const u8* g, u8 rop,
                        u8 invalid) {
  if (g == nullptr) return;
  dsc0_05DisplayGraphic(x, y, w, h, size, bit_size, version, rop, g, area);
  if (invalid) lk4_9LcdInvalidate(x, y, w, h, 0, 0);
}

void lk4_14BackLcdInvalidate(s16 x, s16 y, s16 w, s16 h, u8 back) { lk4_9LcdInvalidate(x, y, w, h, back, 0); }

void lk4_LcdCtrlReq(u16, u16) {}

void kdxDisplayString(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* s, u16 start, u16 length, u16 colour,
                      u8 target) {
  kdx_DisplayString(a, st, s, start, length, colour, target);
}

void lk4_SlidingText(const u8* p, u16 n, u8 font, u8 screen, u16 back, u16 colour) {
  u8 a_Text[LK_SLIDING_TEXT_MAX] = {};
  for (u16 i = 0; p && i < n && i < LK_SLIDING_TEXT_MAX && p[i] != 0; ++i) a_Text[i] = p[i];
  dsc0_DisplaySlidingText(a_Text, n < LK_SLIDING_TEXT_MAX ? n : LK_SLIDING_TEXT_MAX, font, screen, back, colour);
}

void lk4_4Mute(u8 v_Mute) {
  const u8 status = v_Mute == 1 ? 1 : 0;
  Send(PROCESS_HAU, MOBI_HAU_SET_USER_MICRO_REQ, &status, 1);
}

void lk4_9ChangeOrgan(u8 type, u8 organ) {
  const u8 body[2] = {type, organ};
  Send(PROCESS_HAU, MOBI_HAU_CHANGE_ORGAN_REQ, body, 2);
}

void lk4_5ActivateLed(u16, u16, u16) {}
void lk4_6DeactivateLed() {}

void lk4_Whisper(u8 v_Whisper) {
  LK_TRACE(LK_TRACE_DISPLAY_LEVEL, "lk4_Whisper [%d]", v_Whisper);
  LK_TRACE(LK_TRACE_SUPERVISOR, "Execute lk4_Whisper v_Whisper=%d", v_Whisper);
  v_Hau_Wisper_OnOff = v_Whisper == 1 ? 0 : 1;  // the audio process's value for whisper on is 0
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, PROCESS_HAU), HAU_TIM_WHISPER);
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_HAU), HAU_WHISPER_TICKS, RTK_TIMER_ONE_SHOT, 0);
}
