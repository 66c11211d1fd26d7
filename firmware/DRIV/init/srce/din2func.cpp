// Installation of second-level handlers, interrupt-controller operations, RAM
// initialisation, polled power-management writes and the kernel entry (din2func).
#include "din2func.h"

#include "din0init.h"
#include "din1exce.h"
#include "din3def.h"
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
#include "dinhw.h"
#include "dinkern.h"
#include "dinsect.h"
#include "hw.h"

void (*p_din_KernelStart)() = din_kern_Start;

namespace {

constexpr u8 DIN_PMU_WRITE_TRIES = 4;
constexpr u32 DIN_DMA_UNIT = 0xFFFFA100;  // six channels, control word first, 16 bytes apart
constexpr u32 DIN_I2C_DMA_CTRL = 0xFFFF8252;
constexpr u32 DIN_FRAME_TIMER_CTRL = 0xFFFE4000;

// Clears a section with a plain byte loop (the sanitizer's view of the section
// may include padding between its variables).
__attribute__((no_sanitize("address"))) void din2_ClearSection(u8* pp_Start, u8* pp_Stop) {
  for (volatile u8* p = pp_Start; p < pp_Stop; ++p) *p = 0;
}

}  // namespace

// ---- RAM ------------------------------------------------------------------------------------------
// Initialised data and fast code are in place when the program starts; what
// remains is clearing the RAM start-up reads before initialising it, and the
// protected section unless the start follows a watchdog reset (type 2).
void din2_0InitRam(u8 vp_InitType) {
  din2_ClearSection(__start_din_reset_ram, __stop_din_reset_ram);
  if (vp_InitType != 2) din2_ClearSection(__start_din_protected_ram, __stop_din_protected_ram);
}

// ---- Power-management unit, polled ------------------------------------------------------------
u8 din2_31SetPMUWithPollingI2C(u8 vp_Address, u8 vp_Value) {
  u8 a_Data[2] = {vp_Address, vp_Value};
  for (u8 v_Try = 0; v_Try < DIN_PMU_WRITE_TRIES; ++v_Try)
    if (hi2c2_11WriteByPolling(DIN_PMU_I2C_ADDRESS, 2, a_Data) == 1) return 1;
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_PMU_WRITE);
  return 1;
}

bool din2_35InitStatusReceivedByte() {
  if (!(hw_read8(DIN_UART0 + DIN_USCON1) & DIN_USCON1_RX_READY)) return false;
  v_din_InitStatus = hw_read8(DIN_UART0 + DIN_USBUF);
  return true;
}

void din2_32SwitchOff() {
  hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(hw_read16(DIN_RESET_POWER_CTRL) | DIN_RPC_POWER_OFF));
}

void din2_80BusyWait(u32 delay) {
  u32 v_Setting = hw_read16(DIN_CLOCK_CTRL) & 0x3;
  hw_busy_wait((5 - v_Setting) * delay * 5);
}

void din2_1InitRtk() {
  // The frame interrupt is the kernel's tick: its source is enabled here, with
  // the frame timer running, until layer 1 takes the frames over.
  hw_write16(DIN_FRAME_TIMER_CTRL, 1);
  din2_2EnableInterrupt(1u << 14);
  p_din_KernelStart();
}

// ---- Hardware helpers ----------------------------------------------------------------------------
void din2_90StopDmaUnits() {
  for (u32 ch = 0; ch < 6; ++ch) hw_write16(DIN_DMA_UNIT + 0x10 * ch, 0);
  hw_write16(DIN_I2C_DMA_CTRL, 0);
}

void din2_91Uart0Polled() {
  hw_write8(DIN_UART0 + DIN_UBCON, 0);
  hw_write8(DIN_UART0 + DIN_UBREGH, static_cast<u8>(DIN_UART0_HANDSHAKE_RELOAD >> 8));
  hw_write8(DIN_UART0 + DIN_UBREGL, static_cast<u8>(DIN_UART0_HANDSHAKE_RELOAD));
  hw_write8(DIN_UART0 + DIN_UBCON, DIN_UBCON_BAUD_ON);
  hw_write8(DIN_UART0 + DIN_USCON1, DIN_USCON1_RX_ENABLE | DIN_USCON1_TX_READY);
  // Whatever arrived before is not an answer.
  for (int i = 0; i < 64 && (hw_read8(DIN_UART0 + DIN_USCON1) & DIN_USCON1_RX_READY); ++i)
    (void)hw_read8(DIN_UART0 + DIN_USBUF);
}

void din2_92Uart0PutPolled(u8 vp_Byte) {
  hw_write8(DIN_UART0 + DIN_USBUF, vp_Byte);
  // Busy-wait for the transmitter (bounded: a stuck transmitter never hangs
  // the start), then for the character to leave the line.
  for (u32 i = 0; i < 100000 && !(hw_read8(DIN_UART0 + DIN_USCON1) & DIN_USCON1_TX_READY); ++i) hw_busy_wait(1);
  hw_write8(DIN_UART0 + DIN_USCON1, static_cast<u8>(hw_read8(DIN_UART0 + DIN_USCON1) & ~DIN_USCON1_TX_READY));
  hw_busy_wait(DIN_UART_CHAR_ROUNDS);
}
