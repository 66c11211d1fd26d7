// Dual UART driver: status interrupt (match characters, line errors), modem
// lines, flow control and break.
#include "din2func.h"
#include "din3def.h"
#include "duapriv.h"
#include "duaslot.h"
#include "hw.h"

namespace {

// Serves the status interrupt by clearing the flags found and running the callbacks held in
// a_dua_State, and switches matching, flow control, break and modem lines by read-modify-write of
// registers. dua4Misc_20InstallStat routes a UART's status interrupt here and
// dua4Misc_21RemoveStat undoes the routing. The mode set by dua4Misc_0FlowControl is kept in
// v_Uart0FlowControlTypeSelected and decides whether dua4Misc_9OutputSetUart0 may move RTS.
t_dua_Slot a_dua_StatSlot[2];
t_din_Handler* const a_dua_StatSlotOf[2] = {&p_din_Uart0StatInt, &p_din_Uart1StatInt};

void dua4Misc_StatIrq(u8 vp_Uart) {
  t_dua_UartState& s = a_dua_State[vp_Uart];
  u32 v_Con4 = dua_Reg(vp_Uart, DUA_USCON4), v_Con2 = dua_Reg(vp_Uart, DUA_USCON2);
  // Both registers are read once, and these copies decide what is treated below.
  u8 v4 = hw_read8(v_Con4), v2 = hw_read8(v_Con2);
  const u32 v_Base = vp_Uart == UART0 ? DUA_ERR_UART0_STAT : DUA_ERR_UART1_STAT;
  const bool v_Match = v4 & (DUA_MATCH_SEEN | DUA_ALT_MATCH_SEEN);
  const u8 v_Errors = v2 & DUA_ERR_FLAGS;
  // An interrupt with no known cause is a blocking error. Its code ends in 3 because 0 to 2 stand
  // for the three line error flags.
  if (!v_Match && !v_Errors) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, v_Base | 0x03);
    return;
  }
  if (v4 & DUA_MATCH_SEEN) {
    // The flag is cleared before the callback runs, and from a fresh read, so other bits changed
    // since the first read are kept.
    hw_write8(v_Con4, static_cast<u8>(hw_read8(v_Con4) & ~DUA_MATCH_SEEN));
    if (s.p_Match) s.p_Match();
  }
  if (v4 & DUA_ALT_MATCH_SEEN) {
    hw_write8(v_Con4, static_cast<u8>(hw_read8(v_Con4) & ~DUA_ALT_MATCH_SEEN));
    if (s.p_AltMatch) s.p_AltMatch();
  }
  if (v_Errors) {
    hw_write8(v_Con2, static_cast<u8>(hw_read8(v_Con2) & ~DUA_ERR_FLAGS));
    for (u8 b = 0; b < 3; ++b) {
      // Flags 0x20, 0x40 and 0x80 become codes 0, 1 and 2: v_Errors = 0xA0 reports codes 0 and 2.
      if (!(v_Errors & (0x20 << b))) continue;
      // Only the report is held back here; p_Error below still receives the 0x20 flag.
      if (vp_Uart == UART1 && b == 0 && !v_dua_U1FEDefenseActivated) continue;
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, v_Base | b);
    }
    if (s.p_Error) s.p_Error(v_Errors);
  }
}
void dua4Misc_10Uart0StatIrqTreatment() { dua4Misc_StatIrq(UART0); }
void dua4Misc_15Uart1StatIrqTreatment() { dua4Misc_StatIrq(UART1); }

void dua4Misc_Match(u8 vp_Uart, u8 vp_Bit) {
  u32 a = dua_Reg(vp_Uart, DUA_USCON4);
  hw_write8(a, static_cast<u8>(hw_read8(a) | vp_Bit));
}

}  // namespace

void dua4Misc_12BlockingError() { din3_0GeneralDefense(DIN_BLOCKING_ERROR, DUA_ERR_CHAR_IT); }

void dua4Misc_20InstallStat(u8 vp_Uart) {
  // The handler is in place before the source is enabled, so the first interrupt already finds it.
  // UART0 enables mask 0x100 (source 8), UART1 mask 0x20 (source 5).
  dua_Take(a_dua_StatSlot[vp_Uart], a_dua_StatSlotOf[vp_Uart],
           vp_Uart == UART0 ? dua4Misc_10Uart0StatIrqTreatment : dua4Misc_15Uart1StatIrqTreatment);
  din2_2EnableInterrupt(static_cast<u16>(1u << a_dua_SrcStat[vp_Uart]));
}
void dua4Misc_21RemoveStat(u8 vp_Uart) { dua_GiveBack(a_dua_StatSlot[vp_Uart]); }

void dua4Misc_5ActivateMatchingUart0() { dua4Misc_Match(UART0, DUA_MATCH_EN); }
void dua4Misc_6ActivateMatchingUart1() { dua4Misc_Match(UART1, DUA_MATCH_EN); }
void dua4Misc_7ActivateAltMatchingUart0() { dua4Misc_Match(UART0, DUA_ALT_MATCH_EN); }
void dua4Misc_16ActivateAltMatchingUart1() { dua4Misc_Match(UART1, DUA_ALT_MATCH_EN); }

void dua4Misc_1ActivateMatching(const t_duart_services* s) {
  if (s && s->p_ActivateMatching) s->p_ActivateMatching();
}
void dua4Misc_2ActivateAltMatching(const t_duart_services* s) {
  if (s && s->p_ActivateAltMatching) s->p_ActivateAltMatching();
}
u8 dua4Misc_3InputGet(const t_duart_services* s, t_duart_IO_Identifier vp_Id) {
  // A missing table or entry reads as 0, which the caller cannot tell from a real level of 0.
  return s && s->p_InputGet ? s->p_InputGet(vp_Id) : 0;
}
void dua4Misc_4OutputSet(const t_duart_services* s, t_duart_IO_Identifier vp_Id, u8 vp_Level) {
  if (s && s->p_OutputSet) s->p_OutputSet(vp_Id, vp_Level);
}

void dua4Misc_0FlowControl(t_duart_FlowMode vp_Mode) {
  u32 v_Con3 = dua_Reg(UART0, DUA_USCON3), v_Bcon = dua_Reg(UART0, DUA_UBCON);
  u8 v3 = hw_read8(v_Con3), vb = hw_read8(v_Bcon);
  switch (vp_Mode) {
    case t_duart_FlowMode::NoFlowControl:
      // RTS_OFF is cleared as well, so an RTS switched off under software control does not outlast
      // that mode. The other two modes leave the bit as it was.
      vb = static_cast<u8>(vb & ~(DUA_RTS_BY_HW | DUA_RTS_OFF));
      v3 = static_cast<u8>(v3 & ~(DUA_FLOW | DUA_HW_FLOW));
      break;
    case t_duart_FlowMode::Software:
      v3 = static_cast<u8>((v3 | DUA_FLOW) & ~DUA_HW_FLOW);
      vb = static_cast<u8>(vb & ~DUA_RTS_BY_HW);
      break;
    case t_duart_FlowMode::Hardware:
      vb = static_cast<u8>(vb | DUA_RTS_BY_HW);
      v3 = static_cast<u8>(v3 | DUA_FLOW | DUA_HW_FLOW);
      break;
  }
  hw_write8(v_Con3, v3);
  hw_write8(v_Bcon, vb);
  v_Uart0FlowControlTypeSelected = vp_Mode;
}

void dua4Misc_17ControlBreak(t_duart_BreakControlType vp_On) {
  u32 a = dua_Reg(UART0, DUA_USCON3);
  // Break shares uscon3 with the flow control bits, hence the read first.
  u8 v = hw_read8(a);
  hw_write8(
      a, vp_On == t_duart_BreakControlType::Enable ? static_cast<u8>(v | DUA_BREAK) : static_cast<u8>(v & ~DUA_BREAK));
}

u8 dua4Misc_8InputGetUart0(t_duart_IO_Identifier vp_Id) {
  switch (vp_Id) {
    case t_duart_IO_Identifier::CTS:
      return (hw_read8(dua_Reg(UART0, DUA_UBCON)) & DUA_CTS_LEVEL) ? 1 : 0;
    case t_duart_IO_Identifier::DTR:
      // The pad input is low while the PC asserts DTR.
      return (hw_read16(DUA_PAD_INPUT) & DUA_PAD_DTR) ? 0 : 1;
    default:
      return 0;
  }
}

void dua4Misc_18InputGetUart0(t_duart_IO_Identifier vp_Id, u8* pp_Level) {
  if (pp_Level) *pp_Level = dua4Misc_8InputGetUart0(vp_Id);
}

void dua4Misc_9OutputSetUart0(t_duart_IO_Identifier vp_Id, u8 vp_Level) {
  // RTS follows the caller in Software mode only; in the other modes the request is dropped
  // without a report.
  if (vp_Id != t_duart_IO_Identifier::RTS || v_Uart0FlowControlTypeSelected != t_duart_FlowMode::Software) return;
  u32 a = dua_Reg(UART0, DUA_UBCON);
  u8 v = hw_read8(a);
  // A non-zero level sets the RTS-off bit and zero clears it.
  hw_write8(a, vp_Level ? static_cast<u8>(v | DUA_RTS_OFF) : static_cast<u8>(v & ~DUA_RTS_OFF));
}

// The service-table output: RTS as above; DCD and RI drive the modem register.
void dua4Misc_11OutputSetUart0(t_duart_IO_Identifier vp_Id, u8 vp_Level) {
  if (vp_Id == t_duart_IO_Identifier::DCD) {
    u8 v = hw_read8(DUA_UART0_MODEM);
    hw_write8(DUA_UART0_MODEM, vp_Level ? static_cast<u8>(v | DUA_MODEM_DCD) : static_cast<u8>(v & ~DUA_MODEM_DCD));
    return;
  }
  dua4Misc_9OutputSetUart0(vp_Id, vp_Level);
}
