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

constexpr u32 DIN_CODE_SLOT_BASE = 0x3D020000;
constexpr u8 DIN_PMU_WRITE_TRIES = 4;
constexpr u32 DIN_DMA_UNIT = 0xFFFFA100;  // six channels, control word first, 16 bytes apart
constexpr u32 DIN_I2C_DMA_CTRL = 0xFFFF8252;
constexpr u32 DIN_FRAME_TIMER_CTRL = 0xFFFE4000;

// One slot and its kept handler, with the function number of each member.
template <typename H>
void din2_Set(H& slot, H& saved, H handler, u8 vp_Function) {
  u32 v_Previous = din_kern_SaveDisableInt();
  bool v_Ok = saved == nullptr;
  if (v_Ok) {
    saved = slot;
    slot = handler;
  }
  din_kern_RestoreInt(v_Previous);
  if (!v_Ok) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_SLOT_BASE + (static_cast<u32>(vp_Function) << 8));
}

template <typename H>
void din2_Restore(H& slot, H& saved, u8 vp_Function) {
  u32 v_Previous = din_kern_SaveDisableInt();
  bool v_Ok = saved != nullptr;
  if (v_Ok) {
    slot = saved;
    saved = nullptr;
  }
  din_kern_RestoreInt(v_Previous);
  if (!v_Ok) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_SLOT_BASE + (static_cast<u32>(vp_Function) << 8));
}

template <typename H>
void din2_ResetTo(H& slot, H& saved, H handler) {
  u32 v_Previous = din_kern_SaveDisableInt();
  slot = handler;
  saved = nullptr;
  din_kern_RestoreInt(v_Previous);
}

// Clears a section with a plain byte loop (the sanitizer's view of the section
// may include padding between its variables).
__attribute__((no_sanitize("address"))) void din2_ClearSection(u8* pp_Start, u8* pp_Stop) {
  for (volatile u8* p = pp_Start; p < pp_Stop; ++p) *p = 0;
}

}  // namespace

// ---- The Set / Restore / ResetTo family --------------------------------------------------
#define DIN_SLOT(slot) slot, slot##Saved
void din2_6SetFrameInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressFrameInt), h, 6); }
void din2_7RestoreFrameInt() { din2_Restore(DIN_SLOT(p_din_AddressFrameInt), 7); }
void din2_8ResetFrameIntTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_AddressFrameInt), h); }
void din2_10SetDspResultInt(t_din_ResultHandler h) { din2_Set(DIN_SLOT(p_din_AddressDspResultInt), h, 10); }
void din2_10RestoreDspResultInt() { din2_Restore(DIN_SLOT(p_din_AddressDspResultInt), 10); }
void din2_9ResetDspResultIntTo(t_din_ResultHandler h) { din2_ResetTo(DIN_SLOT(p_din_AddressDspResultInt), h); }
void din2_15SetRxUart0Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_RxUart0Int), h, 15); }
void din2_16RestoreRxUart0Int() { din2_Restore(DIN_SLOT(p_din_RxUart0Int), 16); }
void din2_17SetTxUart0Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_TxUart0Int), h, 17); }
void din2_18RestoreTxUart0Int() { din2_Restore(DIN_SLOT(p_din_TxUart0Int), 18); }
void din2_19SetUart0StatInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_Uart0StatInt), h, 19); }
void din2_20RestoreUart0StatInt() { din2_Restore(DIN_SLOT(p_din_Uart0StatInt), 20); }
void din2_21SetRxUart0DmaInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_RxUart0DmaInt), h, 21); }
void din2_22RestoreRxUart0DmaInt() { din2_Restore(DIN_SLOT(p_din_RxUart0DmaInt), 22); }
void din2_23SetTxUart0DmaInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_TxUart0DmaInt), h, 23); }
void din2_24RestoreTxUart0DmaInt() { din2_Restore(DIN_SLOT(p_din_TxUart0DmaInt), 24); }
void din2_25SetUart1RxInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressUART1RXInt), h, 25); }
void din2_26RestoreUart1RxInt() { din2_Restore(DIN_SLOT(p_din_AddressUART1RXInt), 26); }
void din2_27SetRxUart1DmaInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_RxUart1DmaInt), h, 27); }
void din2_28RestoreRxUart1DmaInt() { din2_Restore(DIN_SLOT(p_din_RxUart1DmaInt), 28); }
void din2_29SetTxUart1DmaInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_TxUart1DmaInt), h, 29); }
void din2_30RestoreTxUart1DmaInt() { din2_Restore(DIN_SLOT(p_din_TxUart1DmaInt), 30); }
void din2_33SetOOLCInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_OOLCInt), h, 33); }
void din2_34RestoreOOLCInt() { din2_Restore(DIN_SLOT(p_din_OOLCInt), 34); }
void din2_40SetUart0RxDmaInterruptFIQ(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_FIQ_RxUart0DmaInt), h, 40); }
void din2_41RestoreUart0RxDmaInterruptFIQ() { din2_Restore(DIN_SLOT(p_din_FIQ_RxUart0DmaInt), 41); }
void din2_42ResetUart0RxDmaInterruptFIQTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_FIQ_RxUart0DmaInt), h); }
void din2_43SetUart1RxDmaInterruptFIQ(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_FIQ_RxUart1DmaInt), h, 43); }
void din2_44RestoreUart1RxDmaInterruptFIQ() { din2_Restore(DIN_SLOT(p_din_FIQ_RxUart1DmaInt), 44); }
void din2_45ResetUart1RxDmaInterruptFIQTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_FIQ_RxUart1DmaInt), h); }
void din2_46SetExt1Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressExt1Int), h, 46); }
void din2_47RestoreExt1Int() { din2_Restore(DIN_SLOT(p_din_AddressExt1Int), 47); }
void din2_48ResetExt1IntTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_AddressExt1Int), h); }
void din2_49SetExt2Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressExt2Int), h, 49); }
void din2_50RestoreExt2Int() { din2_Restore(DIN_SLOT(p_din_AddressExt2Int), 50); }
void din2_51ResetExt2IntTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_AddressExt2Int), h); }
void din2_52SetExt3Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressExt3Int), h, 52); }
void din2_53RestoreExt3Int() { din2_Restore(DIN_SLOT(p_din_AddressExt3Int), 53); }
void din2_54ResetExt3IntTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_AddressExt3Int), h); }
void din2_58SetTimer_1Channel_2Interrupt(t_din_Handler h) {
  din2_Set(DIN_SLOT(p_din_AddressTimer_1Channel_2Int), h, 58);
}
void din2_59RestoreTimer_1Channel_2Interrupt() { din2_Restore(DIN_SLOT(p_din_AddressTimer_1Channel_2Int), 59); }
void din2_60ResetTimer_1Channel_2InterruptTo(t_din_Handler h) {
  din2_ResetTo(DIN_SLOT(p_din_AddressTimer_1Channel_2Int), h);
}
void din2_61SetTimer_1Channel_1Interrupt(t_din_Handler h) {
  din2_Set(DIN_SLOT(p_din_AddressTimer_1Channel_1Int), h, 61);
}
void din2_62RestoreTimer_1Channel_1Interrupt() { din2_Restore(DIN_SLOT(p_din_AddressTimer_1Channel_1Int), 62); }
void din2_63ResetTimer_1Channel_1InterruptTo(t_din_Handler h) {
  din2_ResetTo(DIN_SLOT(p_din_AddressTimer_1Channel_1Int), h);
}
void din2_67SetTxUart1Int(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_TxUart1Int), h, 67); }
void din2_68RestoreTxUart1Int() { din2_Restore(DIN_SLOT(p_din_TxUart1Int), 68); }
void din2_69SetUart1StatInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_Uart1StatInt), h, 69); }
void din2_70RestoreUart1StatInt() { din2_Restore(DIN_SLOT(p_din_Uart1StatInt), 70); }
void din2_73SetUart0RxInterruptFIQ(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_FIQ_RxUart0Int), h, 73); }
void din2_74RestoreUart0RxInterruptFIQ() { din2_Restore(DIN_SLOT(p_din_FIQ_RxUart0Int), 74); }
void din2_75ResetUart0RxInterruptFIQTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_FIQ_RxUart0Int), h); }
void din2_76SetUart1RxInterruptFIQ(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_FIQ_RxUart1Int), h, 76); }
void din2_77RestoreUart1RxInterruptFIQ() { din2_Restore(DIN_SLOT(p_din_FIQ_RxUart1Int), 77); }
void din2_78ResetUart1RxInterruptFIQTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_FIQ_RxUart1Int), h); }
#undef DIN_SLOT

// ---- Interrupt controller ----------------------------------------------------------------------
void din2_2EnableInterrupt(u16 vp_IntToEnable) {
  u32 v_Previous = din_kern_SaveDisableInt();
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) | vp_IntToEnable));
  // Clears the pending state of exactly these sources.
  hw_write16(DIN_INTC_PIR + 2, static_cast<u16>(~vp_IntToEnable));
  din_kern_RestoreInt(v_Previous);
}

void din2_11DisableInterrupt(u16 vp_IntToDisable) {
  u32 v_Previous = din_kern_SaveDisableInt();
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) & ~vp_IntToDisable));
  din_kern_RestoreInt(v_Previous);
}

void din2_55ModifyInterruptType(u16 v_Interrupt_ID, u8 v_Interrupt_Type) {
  if (v_Interrupt_Type > 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_BAD_INT_TYPE);
    return;
  }
  din_kern_MaskAll();
  u16 v = hw_read16(DIN_INTC_ICR + 2);
  v = v_Interrupt_Type == 1 ? static_cast<u16>(v | v_Interrupt_ID) : static_cast<u16>(v & ~v_Interrupt_ID);
  hw_write16(DIN_INTC_ICR + 2, v);
  hw_psr_mask(HW_PSR_FIQ_DISABLE, 0);
}

void din2_64ModifyInterruptLevel(u8 v_InterruptID, u8 v_InterruptLevel) {
  if (v_InterruptID >= DIN_NB_INT_SOURCES) return;
  u32 v_Previous = hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
  u32 v_Reg = a_din_IntcLevelReg[v_InterruptID / 4];
  unsigned v_Shift = 4 * (v_InterruptID % 4);
  u16 v = hw_read16(v_Reg);
  v = static_cast<u16>((v & ~(0xF << v_Shift)) | ((v_InterruptLevel & 0x7) << v_Shift));
  hw_write16(v_Reg, v);
  // IRQ as before, FIQ unmasked at the end.
  hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, v_Previous & HW_PSR_IRQ_DISABLE);
}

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
