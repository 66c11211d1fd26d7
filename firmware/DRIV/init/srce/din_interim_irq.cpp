// INTERIM interrupt path, until the interrupt routing (controller registers,
// routing tables, second-level slots) is built: the only IRQ source is the TDMA
// frame timer, wired straight to the processor's IRQ input by the board. The
// interrupt routing replaces this whole file.
#include "din1frame.h"
#include "hw.h"
#include "rtkgener.h"

namespace {
// Frame timer registers (board memory map: frame timer window).
constexpr std::uint32_t kFrameTimerBase = 0xFFFE4000;
constexpr std::uint32_t kFrameCtrl = kFrameTimerBase + 0x0;
constexpr std::uint32_t kFrameStatus = kFrameTimerBase + 0x2;
constexpr std::uint16_t kFramePending = 0x1;
}  // namespace

t_din_IntHandler p_din_AddressFrameInt = din0_5NullProcedure;
std::uint32_t v_din1_RtkTick = 0;

void din0_5NullProcedure() {}

void din1_1FrameInterrupt() {
  ++v_din1_RtkTick;
  p_din_AddressFrameInt();
  if ((v_din1_RtkTick & 1) == 0) Rtk8_TimerHandler();
}

t_din_IntHandler p_din_InterimExtraIrq = nullptr;

void InterruptHandler_IRQ() {
  if (hw_read16(kFrameStatus) & kFramePending) {
    hw_write16(kFrameStatus, kFramePending);
    din1_1FrameInterrupt();
  }
  if (p_din_InterimExtraIrq) p_din_InterimExtraIrq();
}

void InterruptHandler_FIQ() {}

void din1_StartFrameTimer() { hw_write16(kFrameCtrl, 1); }
void din1_StopFrameTimer() { hw_write16(kFrameCtrl, 0); }
