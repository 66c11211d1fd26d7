// Serial data link: UART0 set-up, the receive poll, the DTR line and the DCD
// pulse on UART1's transmit line (interrupt-level parts).
#include <cstring>

#include "din1exce.h"
#include "din2func.h"
#include "dinhw.h"
#include "dsl.h"
#include "dslpriv.h"
#include "hw.h"
#include "kid.h"

// Polls UART0's receive ring from a timer, frees sent blocks, follows the PC's DTR line and sends
// the DCD pulse on UART1. Each poll copies waiting bytes into a message for MIS and arms the next
// one, so reception runs as a chain of single timer shots. The end-of-transmission interrupt hands
// control back to the process through an event. DTR edges drive a three-state machine shared by
// the interrupt, the timer treatment and the activation calls. The poll needs p_dsl_duart_services
// to be set and its handler installed before it is armed.
u8 v_dsl_DtrState = DSL_DTR_OFF;
t_duart_services* p_dsl_duart_services;
u16 v_dsl_RxTimerPeriod = DSL_RX_TIMER_PERIOD;

namespace {
constexpr u32 DSL_EXT1_BIT = 1u << 1;
constexpr u8 DSL_EXT1_SOURCE = 1;
constexpr u32 DSL_TIMER_CH2_COMPARE = DIN_TIMER1 + 0x16;
// Each saved handler is valid only while its Taken flag is true; the flag stops a second
// installation from saving the driver's own handler as the earlier one.
t_din_Handler p_dsl_Ext1Before, p_dsl_Timer12Before;
bool v_dsl_Ext1Taken, v_dsl_Timer12Taken;
t_IORB s_dsl_Uart1Iorb;
u8 a_dsl_Uart1Zeros[8];

bool dsl0_DtrInputLow() { return (hw_read16(DIN_PAD_INPUT) & 0x0200) == 0; }

void dsl0_SendHeaderOnly(u16 vp_Op) {
  // The no-trap allocation lets this run in interrupt context; with no block free the indication
  // is dropped.
  auto* m = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(sizeof(t_MsgHeader)));
  if (m == nullptr) return;
  m->v_Length = sizeof(t_MsgHeader);
  duart_Send(PROCESS_DSL, PROCESS_MIS, vp_Op, m);
}

t_TimerID dsl0_DtrTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_DSL), DSL_TIM_DTR); }

void dsl0_2ErrorTreatment(u8) { duart_Report(DSL_ERR_LINE); }
void dsl0_4TxUart0DmaInterrupt() {
  // The block is released and the pointer cleared before the event is set, because the process
  // answers the event by storing the next block in p_dsl_Data.
  if (p_dsl_Data) {
    RtkReleaseMemory(p_dsl_Data);
    p_dsl_Data = nullptr;
  }
  RtkSetEvent(DUART_TASK, 0);
}

t_kidError dsl1_8WhenDone(t_IORB*) {
  duart_Report(DSL_ERR_UART1_DONE);
  return KIDERR_OK;
}

}  // namespace

void dsl0_5SetDuartParameters(t_duart_configuration* c) {
  std::memset(c, 0, sizeof *c);
  c->v_UartID = UART0;
  c->v_UartConfig = {false, t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One};
  c->v_Speed = 115200;
  c->v_RxMode.v_Mode = t_duart_Mode::DMA_Ring;
  // Buffer1024 gives 16 << (2 * 3) = 1024 bytes, exactly the size of DSL_BUFFER_Base; a larger
  // ring would run past it.
  c->v_RxMode.v_RxModeParameter.s_Ring = {t_duart_BufferSize::Buffer1024, DSL_BUFFER_Base};
  c->v_TxMode = {t_duart_Mode::DMA_Linear, dsl0_4TxUart0DmaInterrupt, nullptr};
  c->v_FlowControlConfig = {t_duart_FlowMode::Software, 3};
  c->v_ErrorConfig = {true, true, dsl0_2ErrorTreatment};
  c->v_IO_Config = {0, 0};
  c->v_IT_Stat = {DUA_IT_FAST, 1};
  c->v_IT_Tx = {DUA_IT_FAST, 1};
  c->v_IT_Rx = {DUA_IT_NORMAL, 4};
}

// A character interrupt in a mode that must not produce one.
void dsl0_1RxUart0Interrupt() { din3_0GeneralDefense(DIN_BLOCKING_ERROR, DSL_ERR_RX_CHAR_IT); }

// Receive poll (timer 1 channel 2): at most 496 waiting bytes to MIS per poll.
void dsl0_0RxTimerExpired() {
  // The channel is stopped first, so the return without services leaves the poll off until a
  // connection arms it again.
  dsl0_11DisableRxPoll();
  if (p_dsl_duart_services == nullptr) return;
  u16 n = dua2Rx_1ReadStatus(p_dsl_duart_services);
  if (n > 0) {
    // At 115200 baud with 10 bits a character, about 257 bytes arrive in one 22.3 ms period, so a
    // limit of 496 still lets a backlog shrink. With 700 bytes waiting, 496 go now and 204 stay
    // for the next poll.
    if (n > DSL_MAX_DATA_IND) n = DSL_MAX_DATA_IND;
    auto* d = static_cast<t_mis_Data*>(RtkGetFittingMemoryNoTrap(mis_DataMsgLength(n)));
    if (d) {  // none free: the bytes wait in the ring for the next poll
      std::memset(d, 0, MIS_DATA_HEADER);
      d->s_Header.v_Length = mis_DataMsgLength(n);
      d->v_Port = v_dsl_ObjType;
      d->v_ControlByte = 0;
      d->v_Length = dua2Rx_2Read(p_dsl_duart_services, n, d->v_DataStream);
      duart_Send(PROCESS_DSL, PROCESS_MIS, MOBI_DRV_DATA_IND, &d->s_Header);
    }
  }
  dsl0_10ArmRxPoll();
}

void dsl0_10ArmRxPoll() {
  u16 v_Now = hw_read16(DIN_TIMER1 + DIN_TIMER_CNT);
  // The sum wraps at 16 bits like the counter: from 61440, adding 5577 gives 67017, stored as
  // 1481. The compare value is written before the channel is enabled so that an old one cannot
  // trigger it.
  hw_write16(DSL_TIMER_CH2_COMPARE, static_cast<u16>(v_Now + v_dsl_RxTimerPeriod));
  u32 a = DIN_TIMER1 + DIN_TIMER_CTRL;
  hw_write16(a, static_cast<u16>(hw_read16(a) | DIN_TIMER_CH2));
  v_dsl_RxPollOn = 1;
}

void dsl0_11DisableRxPoll() {
  u32 a = DIN_TIMER1 + DIN_TIMER_CTRL;
  hw_write16(a, static_cast<u16>(hw_read16(a) & ~DIN_TIMER_CH2));
  v_dsl_RxPollOn = 0;
}

void dsl0_12InstallRxPoll() {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (!v_dsl_Timer12Taken) {
    p_dsl_Timer12Before = p_din_AddressTimer_1Channel_2Int;
    v_dsl_Timer12Taken = true;
  }
  p_din_AddressTimer_1Channel_2Int = dsl0_0RxTimerExpired;
  mc_rtk_restore_all_int(w);
  din2_2EnableInterrupt(1u << 4);
}

void dsl0_13RemoveRxPoll() {
  // The poll is stopped before the earlier handler returns to the vector, so that handler does not
  // receive this driver's timer shots.
  dsl0_11DisableRxPoll();
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (v_dsl_Timer12Taken) {
    p_din_AddressTimer_1Channel_2Int = p_dsl_Timer12Before;
    v_dsl_Timer12Taken = false;
  }
  mc_rtk_restore_all_int(w);
}

// DTR (external interrupt 1; the input is low while the PC asserts DTR).
void dsl0_6DtrInterruptTreatment() {
  bool v_Low = dsl0_DtrInputLow();
  switch (v_dsl_DtrState) {
    case DSL_DTR_OFF:
      if (v_Low) {
        v_dsl_DtrState = DSL_DTR_ON;
        dsl0_SendHeaderOnly(MOBI_DRV_DTR_ACTIVE_IND);
      }
      break;
    case DSL_DTR_ON:
      if (!v_Low) {
        v_dsl_DtrState = DSL_DTR_GOING_OFF;
        // Loss of DTR is not reported yet: MIS hears of it only if the line is still high when
        // this timer expires.
        RtkStartTimer(dsl0_DtrTimer(), DUART_TASK, DSL_DTR_TICKS, RTK_TIMER_ONE_SHOT, DSL_DTR_PRECISION);
      }
      break;
    case DSL_DTR_GOING_OFF:
      if (v_Low) {
        // A drop shorter than the timer is an escape.
        v_dsl_DtrState = DSL_DTR_ON;
        RtkStopTimer(dsl0_DtrTimer());
        dsl0_SendHeaderOnly(MOBI_DRV_DTR_ESC_IND);
      }
      break;
    default:
      break;
  }
}

t_RtkState dsl0_7DtrTimerExpired(t_RtkObject*) {
  // The state is checked again because DTR may have returned, or the driver been deactivated,
  // while the expiry was on its way.
  if (v_dsl_DtrState == DSL_DTR_GOING_OFF) {
    v_dsl_DtrState = DSL_DTR_OFF;
    dsl0_SendHeaderOnly(MOBI_DRV_DTR_DESACTIVE_IND);
  }
  return nullptr;
}

void dsl0_9ActivatedDriver() {
  // The PC may already assert DTR before the interrupt is enabled; no edge would follow, so the
  // level is read once here.
  if (dsl0_DtrInputLow() && v_dsl_DtrState != DSL_DTR_ON) {
    v_dsl_DtrState = DSL_DTR_ON;
    dsl0_SendHeaderOnly(MOBI_DRV_DTR_ACTIVE_IND);
  }
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (!v_dsl_Ext1Taken) {
    p_dsl_Ext1Before = p_din_AddressExt1Int;
    v_dsl_Ext1Taken = true;
  }
  p_din_AddressExt1Int = dsl0_6DtrInterruptTreatment;
  mc_rtk_restore_all_int(w);
  din2_55ModifyInterruptType(DSL_EXT1_BIT, 0);
  din2_64ModifyInterruptLevel(DSL_EXT1_SOURCE, 1);
  // An edge latched before the driver was ready is not a change to act on.
  hw_write32(DIN_INTC_PIR, ~DSL_EXT1_BIT);
  din2_2EnableInterrupt(DSL_EXT1_BIT);
}

void dsl0_8DeactivatedDriver() {
  // This also covers DSL_DTR_GOING_OFF: the loss is reported at once, and a later timer expiry
  // finds DSL_DTR_OFF and sends nothing.
  if (v_dsl_DtrState != DSL_DTR_OFF && !dsl0_DtrInputLow()) {
    v_dsl_DtrState = DSL_DTR_OFF;
    dsl0_SendHeaderOnly(MOBI_DRV_DTR_DESACTIVE_IND);
  }
  din2_11DisableInterrupt(DSL_EXT1_BIT);
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (v_dsl_Ext1Taken) {
    p_din_AddressExt1Int = p_dsl_Ext1Before;
    v_dsl_Ext1Taken = false;
  }
  mc_rtk_restore_all_int(w);
}

// DCD as a pulse on UART1's transmit line: eight zero bytes through the
// device framework (at 1200 baud they hold the line low for 67 ms).
void dsl1_9SendDataOnUart1() {
  duart_Report(DSL_ERR_UART1_SEND);
  std::memset(&s_dsl_Uart1Iorb, 0, sizeof s_dsl_Uart1Iorb);
  std::memset(a_dsl_Uart1Zeros, 0, sizeof a_dsl_Uart1Zeros);
  // The request block and its data are static because they must outlive this call, until
  // dsl1_8WhenDone is called.
  s_dsl_Uart1Iorb.pucDataStart = a_dsl_Uart1Zeros;
  s_dsl_Uart1Iorb.ssLen = sizeof a_dsl_Uart1Zeros;
  s_dsl_Uart1Iorb.ucDirection = KID_DIR_WRITE;
  s_dsl_Uart1Iorb.ucMode = 4;
  s_dsl_Uart1Iorb.pfnWhenDone = dsl1_8WhenDone;
  UART2_03Write(UART, 1, &s_dsl_Uart1Iorb);
}

void dsl1_12SetUart1Speed(u8 vp_Code) { UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, vp_Code); }
