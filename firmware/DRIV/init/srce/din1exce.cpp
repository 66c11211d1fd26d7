// Interrupt routing and processor exceptions (din1exce): the routing tables,
// the first-level handlers with nesting by level, and the exception snapshot.
#include "din1exce.h"

#include <initializer_list>

#include "din0init.h"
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
#include "dinserv.h"
#include "hw.h"
#include "lk4tim.h"

// ---- Exception state ---------------------------------------------------------------------
t_din1_Exception s_din1_Exception;
t_din1_Exception a_din_IllegalException[10];
u32 v_din_NbIllegalException;
u32 IllegalLrBuffer[10];
u8 IllegalLrBufferIndex;
bool IllegalLrBuffer_full;
t_din_StructureError s_din_StructureError;
t_din_ExceptionContext s_din_ExceptionContext;

// A DSP result with no handler installed is reported as an exception.
static void din1_0IllegalResult(u8) { din1_0IllegalException(); }

void din1_31InitSlots() {
  p_din_AddressDspResultIntSaved = nullptr;
  // Slots nobody claims by default report an interrupt as an exception.
  p_din_AddressFrameInt = p_din_AddressExt2Int = p_din_AddressExt3Int = din0_5NullProcedure;
  p_din_AddressTimer_1Channel_1Int = p_din_AddressTimer_1Channel_2Int = din0_5NullProcedure;
  p_din_RxUart0Int = p_din_TxUart0Int = p_din_Uart0StatInt = din0_5NullProcedure;
  p_din_RxUart0DmaInt = p_din_TxUart0DmaInt = din0_5NullProcedure;
  p_din_AddressUART1RXInt = p_din_TxUart1Int = din0_5NullProcedure;
  p_din_FIQ_RxUart0Int = p_din_FIQ_RxUart1Int = din0_5NullProcedure;
  p_din_AddressDspResultInt = din1_0IllegalResult;
  p_din_AddressExt1Int = p_din_Uart1StatInt = din1_0IllegalException;
  p_din_RxUart1DmaInt = p_din_TxUart1DmaInt = p_din_OOLCInt = din1_0IllegalException;
  p_din_FIQ_RxUart0DmaInt = p_din_FIQ_RxUart1DmaInt = p_din_AutobaudingInt = din1_0IllegalException;
  for (t_din_Handler* p : {&p_din_AddressFrameIntSaved,
                           &p_din_AddressExt1IntSaved,
                           &p_din_AddressExt2IntSaved,
                           &p_din_AddressExt3IntSaved,
                           &p_din_AddressTimer_1Channel_1IntSaved,
                           &p_din_AddressTimer_1Channel_2IntSaved,
                           &p_din_RxUart0IntSaved,
                           &p_din_TxUart0IntSaved,
                           &p_din_Uart0StatIntSaved,
                           &p_din_RxUart0DmaIntSaved,
                           &p_din_TxUart0DmaIntSaved,
                           &p_din_AddressUART1RXIntSaved,
                           &p_din_TxUart1IntSaved,
                           &p_din_Uart1StatIntSaved,
                           &p_din_RxUart1DmaIntSaved,
                           &p_din_TxUart1DmaIntSaved,
                           &p_din_OOLCIntSaved,
                           &p_din_FIQ_RxUart0IntSaved,
                           &p_din_FIQ_RxUart0DmaIntSaved,
                           &p_din_FIQ_RxUart1IntSaved,
                           &p_din_FIQ_RxUart1DmaIntSaved})
    *p = nullptr;
}

namespace {

// The slots start out valid even before start-up runs (a handler table never
// holds a null entry), and initif's services hand their work on from the first.
struct st_din_SlotInit {
  st_din_SlotInit() {
    din1_31InitSlots();
    din0_3RegisterServices();
  }
} s_din_SlotInit;

bool din1_TestStart() { return (s_din_InitStatus & DIN_TAT_IN_PROGRESS) != 0; }

// UART1 belongs to the test tool's link only in the test-tool starts, which do
// not start the trace link (v_din_TatStatus). The customer-mode start is a
// normal start with the test flag set: the trace link owns UART1 there, so its
// interrupts go to the link's services and not to test-tool slots nobody
// claimed (which would stop the handset at its first trace byte).
bool din1_Uart1ToTestTool() { return din1_TestStart() && v_din_TatStatus; }

u8 din1_SourceLevel(u8 vp_Source) {
  if (vp_Source >= DIN_NB_INT_SOURCES) return 0;
  u16 v = hw_read16(a_din_IntcLevelReg[vp_Source / 4]);
  return static_cast<u8>((v >> (4 * (vp_Source % 4))) & 0x7);
}

// Marker and free-running timer value in the layer-1 trace buffer.
void din1_Marker(u16 vp_Marker) {
  const u16 a_Words[2] = {vp_Marker, hw_read16(DIN_TIMER0 + DIN_TIMER_CNT)};
  DSP0_6LogWords(a_Words, 2);
}

// First-level pattern: hold back every level up to the served one + 1, let
// higher levels nest while the handler runs, then restore.
void din1_Serve(u8 vp_LevelSource, t_din_Handler pp_Handler, bool vp_Nest = true) {
  u8 v_SavedImr = hw_read8(DIN_INTC_IMR);
  hw_write8(DIN_INTC_IMR, static_cast<u8>(din1_SourceLevel(vp_LevelSource) + 1));
  if (vp_Nest) din_kern_EnableInt();
  pp_Handler();
  din_kern_DisableInt();
  hw_write8(DIN_INTC_IMR, v_SavedImr);
}

void din1_ServeMarked(u8 vp_LevelSource, t_din_Handler pp_Handler, u16 vp_Before, u16 vp_After) {
  u8 v_SavedImr = hw_read8(DIN_INTC_IMR);
  hw_write8(DIN_INTC_IMR, static_cast<u8>(din1_SourceLevel(vp_LevelSource) + 1));
  din_kern_EnableInt();
  din1_Marker(vp_Before);
  pp_Handler();
  din1_Marker(vp_After);
  din_kern_DisableInt();
  hw_write8(DIN_INTC_IMR, v_SavedImr);
}

// ---- First-level handlers (IRQ) ---------------------------------------------------------
void din1_ExtPads() {
  u8 v = hw_read8(DIN_PAD_INT);
  if (v & 0x40) {
    hw_write8(DIN_PAD_INT, static_cast<u8>((v & ~0x40) | 0xA0));
    p_din_AddressExt2Int();
  }
  if (v & 0x80) {
    u8 w = hw_read8(DIN_PAD_INT);
    hw_write8(DIN_PAD_INT, static_cast<u8>((w & ~0x80) | 0x60));
    p_din_AddressExt3Int();
  }
}
void din1_15Ext2Interrupt(u8) { din1_Serve(0, din1_ExtPads); }
void din1_14Ext1Interrupt(u8) {
  if (din1_SourceLevel(1) == DIN_LEVEL_MAX) {
    din_kern_EnableInt();
    p_din_AddressExt1Int();
    din_kern_DisableInt();
    return;
  }
  din1_Serve(1, [] { p_din_AddressExt1Int(); });
}
void din1_13OolInterrupt(u8) {
  din1_Serve(2, [] { p_din_OOLCInt(); });
}
void din1_5KBDInterrupt(u8) { din1_Serve(3, dkb0_0Interrupt); }
void din1_3TimerInterrupt(u8) { din1_Serve(4, din1_3TimerTreatment); }
void din1_19Uart1StatInterrupt(u8) {
  din1_Serve(5, [] {
    if (din1_Uart1ToTestTool())
      p_din_Uart1StatInt();
    else
      ICU1_16ExecuteIST(0);
  });
}
void din1_18TxUart1Interrupt(u8) {
  din1_ServeMarked(
      6,
      [] {
        if (din1_Uart1ToTestTool()) p_din_TxUart1Int();
      },
      0xB702, 0xB802);
}
void din1_17RxUart1Interrupt(u8) {
  din1_ServeMarked(
      7,
      [] {
        if (din1_Uart1ToTestTool()) p_din_FIQ_RxUart1Int();
      },
      0xB502, 0xB602);
}
void din1_9Uart0StatInterrupt(u8) {
  din1_Serve(8, [] { p_din_Uart0StatInt(); });
}
void din1_8TxUart0Interrupt(u8) {
  din1_ServeMarked(
      9, [] { p_din_TxUart0Int(); }, 0xB302, 0xB402);
}
void din1_7RxUart0Interrupt(u8) {
  din1_ServeMarked(
      10, [] { p_din_RxUart0Int(); }, 0xB102, 0xB202);
}
void din1_4IICStatInterrupt(u8) { din1_Serve(12, hi2c2_7InterruptTreatment); }
void din1_12DspResultInterrupt(u8) { din1_Serve(13, DSP0_4ResultTreatment); }
void din1_21TxUart1DmaInterrupt(u8) {
  din1_ServeMarked(
      6,
      [] {
        if (din1_Uart1ToTestTool())
          p_din_TxUart1DmaInt();
        else
          ICU1_16ExecuteIST(2);
      },
      0xB702, 0xB802);
}
void din1_20RxUart1DmaInterrupt(u8) {
  din1_ServeMarked(
      7,
      [] {
        if (din1_Uart1ToTestTool()) p_din_RxUart1DmaInt();
        ICU1_16ExecuteIST(1);
      },
      0xB502, 0xB602);
}
void din1_11TxUart0DmaInterrupt(u8) {
  din1_ServeMarked(
      9, [] { p_din_TxUart0DmaInt(); }, 0xB302, 0xB402);
}
void din1_10RxUart0DmaInterrupt(u8) {
  din1_ServeMarked(
      10, [] { p_din_RxUart0DmaInt(); }, 0xB102, 0xB202);
}
void din1_6IICDMAInterrupt(u8) { din1_Serve(12, hi2c2_8DmaInterruptTreatment); }

// ---- First-level handlers (FIQ) ------------------------------------------------------------
// The SIM and wake-up entries follow the first-level pattern with FIQ in place
// of IRQ: FIQ is unmasked while the handler runs (higher levels nest), IRQ stays
// masked as the FIQ entry left it.
void din1_ServeFiq(u8 vp_Level, t_din_Handler pp_Handler) {
  u8 v_SavedImr = hw_read8(DIN_INTC_IMR);
  hw_write8(DIN_INTC_IMR, vp_Level);
  din_kern_EnableFiq();
  pp_Handler();
  din_kern_DisableFiq();
  hw_write8(DIN_INTC_IMR, v_SavedImr);
}
void din1_2SimStatInterrupt(u8) { din1_ServeFiq(static_cast<u8>(din1_SourceLevel(11) + 1), dsmc0_0SIMStatInterrupt); }
void din1_16WakeUpInterrupt(u8) { din1_ServeFiq(DIN_LEVEL_MAX, dpw0_12WakeUpTreatment); }
void din1_24RxUart1DmaInterruptFIQ(u8) {
  din1_Serve(
      7, [] { p_din_FIQ_RxUart1DmaInt(); }, false);
}
void din1_25RxUart0DmaInterruptFIQ(u8) {
  din1_Serve(
      10, [] { p_din_FIQ_RxUart0DmaInt(); }, false);
}
void din1_22SimDmaInterrupt(u8) { din1_ServeFiq(static_cast<u8>(din1_SourceLevel(11) + 1), dsmc0_1DMAStatInterrupt); }

}  // namespace

void din1_23terIntHandler_IRQ(u8 vp_Source) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_UNROUTED_IRQ + vp_Source);
}

void din1_23bisIntHandler_FIQ(u8 vp_Source) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_UNROUTED_FIQ + vp_Source);
}

#define DIN_ERR_IRQ din1_23terIntHandler_IRQ
#define DIN_ERR_FIQ din1_23bisIntHandler_FIQ
const t_din_RoutEntry InterruptRoutTableIRQ[29] = {
    din1_15Ext2Interrupt,
    din1_14Ext1Interrupt,
    din1_13OolInterrupt,
    din1_5KBDInterrupt,
    din1_3TimerInterrupt,
    din1_19Uart1StatInterrupt,
    din1_18TxUart1Interrupt,
    din1_17RxUart1Interrupt,
    din1_9Uart0StatInterrupt,
    din1_8TxUart0Interrupt,
    din1_7RxUart0Interrupt,
    DIN_ERR_IRQ,
    din1_4IICStatInterrupt,
    din1_12DspResultInterrupt,
    din1_1FrameInterrupt,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    DIN_ERR_IRQ,
    din1_21TxUart1DmaInterrupt,
    din1_20RxUart1DmaInterrupt,
    DIN_ERR_IRQ,
    din1_11TxUart0DmaInterrupt,
    din1_10RxUart0DmaInterrupt,
    DIN_ERR_IRQ,
    din1_6IICDMAInterrupt,
};
// Source 1 on FIQ (autobauding) is served by the entry's fast path.
const t_din_RoutEntry InterruptRoutTableFIQ[29] = {
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    din1_2SimStatInterrupt,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    din1_16WakeUpInterrupt,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    din1_24RxUart1DmaInterruptFIQ,
    DIN_ERR_FIQ,
    DIN_ERR_FIQ,
    din1_25RxUart0DmaInterruptFIQ,
    din1_22SimDmaInterrupt,
    DIN_ERR_FIQ,
};
#undef DIN_ERR_IRQ
#undef DIN_ERR_FIQ

u8 din1_30ServedLevel(u8 vp_Source) {
  static constexpr u8 a_LevelSource[29] = {0,  1,  2,  3,  4,  5,  6,  7, 8, 9,  10, 11, 12, 13, 14,
                                           15, 16, 17, 18, 19, 20, 21, 6, 7, 24, 9,  10, 11, 12};
  if (vp_Source >= DIN_NB_INT_SOURCES) return 0;
  if (vp_Source == 15) return DIN_LEVEL_MAX;
  return din1_SourceLevel(a_LevelSource[vp_Source]);
}

void din1_24IntHandler_IRQ(u8 vp_Source) {
  if (vp_Source >= DIN_NB_INT_SOURCES) return;
  InterruptRoutTableIRQ[vp_Source](vp_Source);
}

void din1_23IntHandler_FIQ(u8 vp_Source) {
  if (vp_Source >= DIN_NB_INT_SOURCES) return;
  InterruptRoutTableFIQ[vp_Source](vp_Source);
}

namespace {
// The FIQ's source 1 is the autobauding fast path.
void din1_RouteFiq(u8 vp_Source) {
  if (vp_Source == 1) {
    p_din_AutobaudingInt();
    return;
  }
  din1_23IntHandler_FIQ(vp_Source);
}

constexpr t_din_Routing s_din_Routing = {din1_24IntHandler_IRQ, din1_RouteFiq};
}  // namespace

void din1_34RegisterRouting() { din1_33RegisterRouting(&s_din_Routing); }

// ---- Timer unit ---------------------------------------------------------------------------
namespace {
void din1_ClearTimerStatus(u32 vp_Timer, u16 vp_Bit) {
  hw_write16(vp_Timer + DIN_TIMER_STAT, static_cast<u16>(0xFFFF & ~vp_Bit));
}
}  // namespace

void din1_3TimerTreatment() {
  u16 v_Pending0 = static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CTRL) & hw_read16(DIN_TIMER0 + DIN_TIMER_STAT));
  if (v_Pending0 & DIN_TIMER_CH0) {
    din1_ClearTimerStatus(DIN_TIMER0, DIN_TIMER_CH0);
    dsmc0_2TimerInterrupt();
  }
  if (v_Pending0 & DIN_TIMER_CH1) din1_ClearTimerStatus(DIN_TIMER0, DIN_TIMER_CH1);
  if (v_Pending0 & DIN_TIMER_CH2) {
    din1_ClearTimerStatus(DIN_TIMER0, DIN_TIMER_CH2);
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3D010300);
  }
  if (v_Pending0 & DIN_TIMER_CH3) {
    din1_ClearTimerStatus(DIN_TIMER0, DIN_TIMER_CH3);
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3D010301);
  }
  u16 v_Pending1 = static_cast<u16>(hw_read16(DIN_TIMER1 + DIN_TIMER_CTRL) & hw_read16(DIN_TIMER1 + DIN_TIMER_STAT));
  if (v_Pending1 & DIN_TIMER_CH0) lk4_13TimerInterrupt();
  if (v_Pending1 & DIN_TIMER_CH1) {
    din1_ClearTimerStatus(DIN_TIMER1, DIN_TIMER_CH1);
    p_din_AddressTimer_1Channel_1Int();
  }
  if (v_Pending1 & DIN_TIMER_CH2) {
    din1_ClearTimerStatus(DIN_TIMER1, DIN_TIMER_CH2);
    p_din_AddressTimer_1Channel_2Int();
  }
  if (v_Pending1 & DIN_TIMER_CH3) {
    din1_ClearTimerStatus(DIN_TIMER1, DIN_TIMER_CH3);
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3D010301);
  }
}

// ---- Processor exceptions ---------------------------------------------------------------------
namespace {

void din1_PutBE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

// The snapshot as the 72-byte big-endian image of the exception record.
void din1_SnapshotImage(const t_din1_Exception& e, u8* p) {
  for (int i = 0; i < 8; ++i) din1_PutBE32(p + 4 * i, e.r[i]);
  din1_PutBE32(p + 32, e.CPSR);
  din1_PutBE32(p + 36, e.SPSR);
  din1_PutBE32(p + 40, e.LR);
  din1_PutBE32(p + 44, e.SP);
  din1_PutBE32(p + 48, e.SLR);
  din1_PutBE32(p + 52, e.SSP);
  din1_PutBE32(p + 56, e.LRFromPreviousMode);
  p[60] = static_cast<u8>(e.IER >> 8);
  p[61] = static_cast<u8>(e.IER);
  p[62] = static_cast<u8>(e.PIR >> 8);
  p[63] = static_cast<u8>(e.PIR);
  p[64] = static_cast<u8>(e.ICR >> 8);
  p[65] = static_cast<u8>(e.ICR);
  p[66] = e.IMR;
  p[67] = e.IID_FIQ;
  p[68] = e.IID_IRQ;
  p[69] = p[70] = p[71] = 0;
}

}  // namespace

void din1_0IllegalException() {
  const t_din_ExceptionContext& c = s_din_ExceptionContext;
  bool v_FromVector = din_kern_TakeVectorEntry();
  t_din1_Exception& e = s_din1_Exception;
  // 1.
  for (int i = 0; i < 8; ++i) e.r[i] = v_FromVector ? c.a_Registers[i] : 0;
  // 2.
  e.IER = hw_read16(DIN_INTC_IER + 2);
  e.PIR = hw_read16(DIN_INTC_PIR + 2);
  e.ICR = hw_read16(DIN_INTC_ICR + 2);
  e.IMR = hw_read8(DIN_INTC_IMR);
  e.IID_FIQ = hw_read8(DIN_INTC_IID_FIQ);
  e.IID_IRQ = hw_read8(DIN_INTC_IID_IRQ);
  hw_write32(DIN_INTC_IER, 0);
  // 3.
  e.LR = v_FromVector ? c.v_ReturnAddress : 0;
  if (!IllegalLrBuffer_full) {
    IllegalLrBuffer[IllegalLrBufferIndex % 10] = e.LR;
    if (++IllegalLrBufferIndex >= 10) {
      IllegalLrBufferIndex = 0;
      IllegalLrBuffer_full = true;
    }
  }
  // 4. The mode: the exception's, or (reached as the handler of an unclaimed
  // interrupt slot) that of the vector that took the interrupt: FIQ (0x11) for
  // the FIQ routing and the autobauding fast path, IRQ (0x12) for the IRQ
  // routing, system (0x1F) when a task called the slot; the crash log so tells
  // the three apart.
  u32 v_Mode = v_FromVector                  ? c.v_Mode
               : din_kern_AtFiqLevel()       ? DIN_MODE_FIQ
               : din_kern_AtInterruptLevel() ? DIN_MODE_IRQ
                                             : DIN_MODE_SYS;
  e.CPSR = 0xC0 | v_Mode;
  e.SPSR = v_FromVector ? c.v_SavedStatus : DIN_MODE_SYS;
  e.SP = v_FromVector ? c.v_StackPointer : 0;
  e.SSP = v_FromVector ? c.v_InterruptedSP : 0;
  e.SLR = v_FromVector ? c.v_InterruptedLR : 0;
  // 5.
  a_din_IllegalException[v_din_NbIllegalException % 10] = e;
  ++v_din_NbIllegalException;
  // 6.
  s_din_StructureError.v_Length = DIN_EXCEPTION_IMAGE_SIZE;
  din1_SnapshotImage(e, s_din_StructureError.a_BufferError);
  // 7.
  v_din_IllegalExceptionInfo = e.LR;
  // 8.
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_EXCEPTION + (e.CPSR & 0x1F));
}

void din1_0bisIllegalExceptionPrefetchAbort() {
  hw_write32(DIN_INTC_IER, 0);
  s_din1_Exception.LRFromPreviousMode = s_din_ExceptionContext.v_InterruptedLR;
  din1_0IllegalException();
}
