// Time-critical interrupt handlers (dinlib): the TDMA frame interrupt.
#include "basictypes.h"
#include "din1exce.h"
#include "din1frame.h"
#include "dfd0nor.h"
#include "dkb.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hen.h"
#include "hfd2pro.h"
#include "hi2c.h"
#include "hscr.h"
#include "hsmc.h"
#include "kid.h"
#include "kidtra.h"
#include "l1s.h"
#include "tra.h"
#include "rtkgener.h"
#include "dinhw.h"
#include "dinkern.h"
#include "hw.h"

// The frame-interrupt history survives a watchdog reset until start-up saves it.
DIN_RESET_RAM u32 v_HistoryFintTaskIndex;
DIN_RESET_RAM FintDebugInfo v_HistoryFintTask[DIN_FINT_HISTORY_ENTRIES];

u32 v_din1_RtkTick = 0;

namespace {
constexpr u8 DIN_FRAME_SOURCE = 14;
// The board's TDMA frame timer: run bit, and the pending bit acknowledged by writing 1.
constexpr u32 DIN_FRAME_TIMER_CTRL = 0xFFFE4000;
constexpr u32 DIN_FRAME_TIMER_STATUS = 0xFFFE4002;
constexpr u8 DIN_KEYLOCK_TASK = 5;
constexpr u16 DIN_KEYLOCK_EVENT = 0x0001;

void din1_FrameMarker(u16 vp_Marker, const u16* pp_Extra, int vp_Count) {
  u16 a_Words[8];
  int n = 0;
  a_Words[n++] = vp_Marker;
  for (int i = 0; i < vp_Count && n < 7; ++i) a_Words[n++] = pp_Extra[i];
  a_Words[n++] = hw_read16(DIN_TIMER0 + DIN_TIMER_CNT);
  DSP0_6LogWords(a_Words, static_cast<std::size_t>(n));
}
}  // namespace

void din1_32EnableFrameInterrupt() {
  u32 v_Previous = mc_rtk_save_disable_int();
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) | (1u << DIN_FRAME_SOURCE)));
  mc_rtk_restore_int(v_Previous);
}

void din1_StartFrameTimer() {
  hw_write16(DIN_FRAME_TIMER_CTRL, 1);
  din1_32EnableFrameInterrupt();
}

void din1_StopFrameTimer() { hw_write16(DIN_FRAME_TIMER_CTRL, 0); }

void din1_1FrameInterrupt(u8) {
  hw_write16(DIN_FRAME_TIMER_STATUS, 1);
  // 1.
  u8 v_SavedImr = hw_read8(DIN_INTC_IMR);
  u16 v_Levels = hw_read16(a_din_IntcLevelReg[DIN_FRAME_SOURCE / 4]);
  u8 v_Level = static_cast<u8>((v_Levels >> (4 * (DIN_FRAME_SOURCE % 4))) & 0x7);
  hw_write8(DIN_INTC_IMR, static_cast<u8>(v_Level + 1));
  din_kern_EnableInt();
  // 2.
  u32 v_Lr = din_kern_InterruptedLR();
  const u16 a_Lr[2] = {static_cast<u16>(v_Lr >> 16), static_cast<u16>(v_Lr)};
  din1_FrameMarker(0xBB04, a_Lr, 2);
  // 3.
  u32 v_Index = v_HistoryFintTaskIndex < DIN_FINT_HISTORY_ENTRIES ? v_HistoryFintTaskIndex : 0;
  v_HistoryFintTask[v_Index].v_TaskId = din_kern_CurrentTaskNumber();
  v_HistoryFintTask[v_Index].p_LR = v_Lr;
  v_HistoryFintTaskIndex = v_Index + 1 >= DIN_FINT_HISTORY_ENTRIES ? 0 : v_Index + 1;
  // 4.
  if (v_dpw_DSPSleep != 1) v_dpw_DSPSleep = v_dpw_DSPSleep == 2 ? 3 : 1;
  // The handler, then the frame count and the kernel tick every second frame.
  p_din_AddressFrameInt();
  ++v_din1_RtkTick;
  if ((v_din1_RtkTick & 1) == 0) Rtk8_TimerHandler();
  // 5. Key-lock watch: fires when the tick leaves [start, end) (modulo 2^32).
  if (v_hen_KeyLockTimerStatus == 1) {
    u32 v_Tick = din_kern_TickCounter();
    u32 v_Span = v_hen_KeyLockTimerExpireedTick - v_hen_KeyLockTimerStartTick;
    if (v_Tick - v_hen_KeyLockTimerStartTick >= v_Span) {
      din_kern_SetTaskEvent(DIN_KEYLOCK_TASK, DIN_KEYLOCK_EVENT);
      v_hen_KeyLockTimerStatus = 3;
    }
  }
  // 6.
  din1_FrameMarker(0xAB02, nullptr, 0);
  din_kern_DisableInt();
  hw_write8(DIN_INTC_IMR, v_SavedImr);
}
