// The second-level handler slots and their Set / Restore / ResetTo family, the
// interrupt controller operations every driver uses, and the interrupt entry
// the kernel calls (din1exce.h, din2func.h). The routing of a source to its
// first-level handler is the start-up's (it reaches the drivers and layer 1):
// it registers it with din1_33RegisterRouting.
#include "din1exce.h"
#include "din2func.h"
#include "din3def.h"
#include "dinhw.h"
#include "dintypes.h"
#include "hw.h"

// ---- Second-level slots (filled by the start-up's din1_31InitSlots) ---------------------
t_din_Handler p_din_AddressFrameInt, p_din_AddressFrameIntSaved;
// This slot takes a result handler, a different type from the other slots, so the helpers below
// are templates on the handler type.
t_din_ResultHandler p_din_AddressDspResultInt, p_din_AddressDspResultIntSaved;
t_din_Handler p_din_AddressExt1Int, p_din_AddressExt1IntSaved;
t_din_Handler p_din_AddressExt2Int, p_din_AddressExt2IntSaved;
t_din_Handler p_din_AddressExt3Int, p_din_AddressExt3IntSaved;
t_din_Handler p_din_AddressTimer_1Channel_1Int, p_din_AddressTimer_1Channel_1IntSaved;
t_din_Handler p_din_AddressTimer_1Channel_2Int, p_din_AddressTimer_1Channel_2IntSaved;
t_din_Handler p_din_RxUart0Int, p_din_RxUart0IntSaved;
t_din_Handler p_din_TxUart0Int, p_din_TxUart0IntSaved;
t_din_Handler p_din_Uart0StatInt, p_din_Uart0StatIntSaved;
t_din_Handler p_din_RxUart0DmaInt, p_din_RxUart0DmaIntSaved;
t_din_Handler p_din_TxUart0DmaInt, p_din_TxUart0DmaIntSaved;
t_din_Handler p_din_AddressUART1RXInt, p_din_AddressUART1RXIntSaved;
t_din_Handler p_din_TxUart1Int, p_din_TxUart1IntSaved;
t_din_Handler p_din_Uart1StatInt, p_din_Uart1StatIntSaved;
t_din_Handler p_din_RxUart1DmaInt, p_din_RxUart1DmaIntSaved;
t_din_Handler p_din_TxUart1DmaInt, p_din_TxUart1DmaIntSaved;
t_din_Handler p_din_OOLCInt, p_din_OOLCIntSaved;
// UART receive has separate slots for FIQ and IRQ. Replacing the handler in one leaves the other
// as it was, so a driver must use the pair that matches the interrupt kind of its source.
t_din_Handler p_din_FIQ_RxUart0Int, p_din_FIQ_RxUart0IntSaved;
t_din_Handler p_din_FIQ_RxUart0DmaInt, p_din_FIQ_RxUart0DmaIntSaved;
t_din_Handler p_din_FIQ_RxUart1Int, p_din_FIQ_RxUart1IntSaved;
t_din_Handler p_din_FIQ_RxUart1DmaInt, p_din_FIQ_RxUart1DmaIntSaved;
// There is no kept handler beside this slot, so the Set / Restore / ResetTo helpers, which need
// both variables, cannot work on it.
t_din_Handler p_din_AutobaudingInt;

namespace {

// The function number goes into bits 8 to 15 of the reported code. A refused din2_6SetFrameInt
// gives 0x3D020000 + (6 << 8) = 0x3D020600, and a refused function 58 gives 0x3D023A00.
constexpr u32 DIN_CODE_SLOT_BASE = 0x3D020000;

// The kernel's task-level masking (IRQ only; FIQ handlers call no kernel service).
u32 din2_SaveDisableInt() { return hw_psr_mask(HW_PSR_IRQ_DISABLE, HW_PSR_IRQ_DISABLE); }
// Only the IRQ bit is selected, so the FIQ mask stays as it is. Because the earlier state is put
// back rather than IRQ simply being enabled, a caller that had IRQ masked already still has it
// masked afterwards.
void din2_RestoreInt(u32 vp_Previous) { (void)hw_psr_mask(HW_PSR_IRQ_DISABLE, vp_Previous); }

// The start-up's routing (none before it registers).
const t_din_Routing* p_din_Routing = nullptr;

// One slot and its kept handler, with the function number of each member.
template <typename H>
void din2_Set(H& slot, H& saved, H handler, u8 vp_Function) {
  // The test and both stores run with IRQ masked, so no task switch or IRQ handler can come
  // between them and see a half-made exchange.
  u32 v_Previous = din2_SaveDisableInt();
  // A null kept handler means that the slot is not replaced at present, so replacement is one
  // level deep. With A in the slot, Set(B) keeps A and installs B; a following Set(C) is refused
  // and B stays. The mark only works if the slot already held a handler at the first Set.
  bool v_Ok = saved == nullptr;
  if (v_Ok) {
    saved = slot;
    slot = handler;
  }
  din2_RestoreInt(v_Previous);
  // The report comes after the mask is put back, since a blocking error can run the whole stop
  // sequence. With the default stop this call does not return; if another stop hook returns, the
  // slot and its kept handler are unchanged.
  if (!v_Ok) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_SLOT_BASE + (static_cast<u32>(vp_Function) << 8));
}

template <typename H>
void din2_Restore(H& slot, H& saved, u8 vp_Function) {
  u32 v_Previous = din2_SaveDisableInt();
  // A Restore needs an earlier Set that has not been undone yet. A second Restore in a row, or one
  // after ResetTo, finds nothing kept and is reported.
  bool v_Ok = saved != nullptr;
  if (v_Ok) {
    slot = saved;
    // Clearing the kept handler is what allows the next Set.
    saved = nullptr;
  }
  din2_RestoreInt(v_Previous);
  if (!v_Ok) din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_SLOT_BASE + (static_cast<u32>(vp_Function) << 8));
}

// Installs a handler whatever the state of the slot and reports nothing. The kept handler is
// dropped, so the new one becomes the base that a later Set keeps and a later Restore brings back.
template <typename H>
void din2_ResetTo(H& slot, H& saved, H handler) {
  u32 v_Previous = din2_SaveDisableInt();
  slot = handler;
  saved = nullptr;
  din2_RestoreInt(v_Previous);
}

// A source nobody routes yet is switched off at the controller, so that it
// does not interrupt again at once.
void din2_Unrouted(u8 vp_Source) { hw_write32(DIN_INTC_IER, hw_read32(DIN_INTC_IER) & ~(1u << vp_Source)); }

}  // namespace

// ---- Interrupt entry of the kernel -------------------------------------------------------
void din1_33RegisterRouting(const t_din_Routing* pp_Routing) { p_din_Routing = pp_Routing; }

void InterruptHandler_IRQ() {
  u8 v_Source = hw_read8(DIN_INTC_IID_IRQ);
  // Nothing signalled any more (the source went away): a spurious request.
  if (v_Source >= DIN_NB_INT_SOURCES) return;
  // Both cases count as unrouted: no table registered yet, or a table without an IRQ entry.
  if (p_din_Routing == nullptr || p_din_Routing->p_Irq == nullptr) {
    // The source stays off until its enable bit is set again, for example by
    // din2_2EnableInterrupt. For source 5 the mask clears 0x20 and leaves the other enable bits
    // alone.
    din2_Unrouted(v_Source);
    return;
  }
  p_din_Routing->p_Irq(v_Source);
}

void InterruptHandler_FIQ() {
  u8 v_Source = hw_read8(DIN_INTC_IID_FIQ);
  if (p_din_Routing == nullptr || p_din_Routing->p_Fiq == nullptr) {
    // The number is used as a shift count, so one beyond the last source must not get here: it has
    // no enable bit to clear.
    if (v_Source < DIN_NB_INT_SOURCES) din2_Unrouted(v_Source);
    return;
  }
  p_din_Routing->p_Fiq(v_Source);
}

// ---- The Set / Restore / ResetTo family --------------------------------------------------
#define DIN_SLOT(slot) slot, slot##Saved
void din2_6SetFrameInt(t_din_Handler h) { din2_Set(DIN_SLOT(p_din_AddressFrameInt), h, 6); }
void din2_7RestoreFrameInt() { din2_Restore(DIN_SLOT(p_din_AddressFrameInt), 7); }
// dpw0_1SetSleepTime switches between the normal and the sleeping frame treatment through this
// function. ResetTo has no one-level limit, so the switch can be repeated freely, but each one
// discards a handler kept by din2_6SetFrameInt, and a Restore after it is refused.
void din2_8ResetFrameIntTo(t_din_Handler h) { din2_ResetTo(DIN_SLOT(p_din_AddressFrameInt), h); }
void din2_10SetDspResultInt(t_din_ResultHandler h) { din2_Set(DIN_SLOT(p_din_AddressDspResultInt), h, 10); }
// Set and Restore of this slot both report function 10, so code 0x3D020A00 alone does not tell
// which of them was refused.
void din2_10RestoreDspResultInt() { din2_Restore(DIN_SLOT(p_din_AddressDspResultInt), 10); }
void din2_9ResetDspResultIntTo(t_din_ResultHandler h) { din2_ResetTo(DIN_SLOT(p_din_AddressDspResultInt), h); }
// The UART0 and UART1 slots on the IRQ side have no ResetTo, so each Set must be undone by its
// Restore before another Set is accepted.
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
  // The parameter is a bit mask of sources, not a source number. The enable register is read,
  // changed and written back, so IRQ is masked to keep an IRQ handler's change from being
  // overwritten.
  u32 v_Previous = din2_SaveDisableInt();
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) | vp_IntToEnable));
  // Clears the pending state of exactly these sources.
  hw_write16(DIN_INTC_PIR + 2, static_cast<u16>(~vp_IntToEnable));
  din2_RestoreInt(v_Previous);
}

void din2_11DisableInterrupt(u16 vp_IntToDisable) {
  u32 v_Previous = din2_SaveDisableInt();
  // Only the enable bits are cleared; the pending register is not touched here.
  // din2_2EnableInterrupt clears the pending state when the source is enabled again.
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) & ~vp_IntToDisable));
  din2_RestoreInt(v_Previous);
}

void din2_55ModifyInterruptType(u16 v_Interrupt_ID, u8 v_Interrupt_Type) {
  // Types other than 0 and 1 are refused before the processor masks or the register are touched.
  if (v_Interrupt_Type > 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_BAD_INT_TYPE);
    return;
  }
  (void)hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
  u16 v = hw_read16(DIN_INTC_ICR + 2);
  // Despite its name, v_Interrupt_ID is used as a bit mask: type 1 sets its bits and type 0 clears
  // them. With 0x0030 in the register, mask 0x0010 and type 0 leave 0x0020.
  v = v_Interrupt_Type == 1 ? static_cast<u16>(v | v_Interrupt_ID) : static_cast<u16>(v & ~v_Interrupt_ID);
  hw_write16(DIN_INTC_ICR + 2, v);
  hw_psr_mask(HW_PSR_FIQ_DISABLE, 0);
}

void din2_64ModifyInterruptLevel(u8 v_InterruptID, u8 v_InterruptLevel) {
  // Here the parameter is a source number, unlike the masks above. One out of range is ignored
  // without a report, and the check also protects the table index below.
  if (v_InterruptID >= DIN_NB_INT_SOURCES) return;
  u32 v_Previous = hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
  // Each level register holds four sources, four bits apiece. Source 6 is in register 1 at shift
  // 8.
  u32 v_Reg = a_din_IntcLevelReg[v_InterruptID / 4];
  unsigned v_Shift = 4 * (v_InterruptID % 4);
  u16 v = hw_read16(v_Reg);
  // The old field is cleared before the new level goes in, so that no old bits remain. For source
  // 6 and level 5, 0x1234 becomes 0x1534. Only the low three bits of the level count, so 9 is
  // stored as 1.
  v = static_cast<u16>((v & ~(0xF << v_Shift)) | ((v_InterruptLevel & 0x7) << v_Shift));
  hw_write16(v_Reg, v);
  // IRQ as before, FIQ unmasked at the end.
  hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, v_Previous & HW_PSR_IRQ_DISABLE);
}
