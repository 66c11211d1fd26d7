// SIM interface driver: the SIM status, SIM DMA and compare-timer interrupts.
#include "dsmc_priv.h"

void dsmc0_3Acknowledge() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  u16 v_Ier = hw_read16(DIN_INTC_IER + 2);
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(v_Ier & ~DSMC_SIM_SOURCE_BIT));
  hw_write16(DIN_INTC_PIR + 2, static_cast<u16>(~DSMC_SIM_SOURCE_BIT));
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(v_Ier | DSMC_SIM_SOURCE_BIT));
  mc_rtk_restore_all_int(v_Saved);
}

static void dsmc0_4ClearStatus(u16 vp_Bits) { hw_write16(DIN_SIM_STATUS, static_cast<u16>(~vp_Bits)); }

void dsmc0_0SIMStatInterrupt() {
  u16 v_Status = hw_read16(DIN_SIM_STATUS);
  v_dsmc_ITStatus = v_Status;
  constexpr u16 v_Errors = DSMC_ST_PARITY | DSMC_ST_ERROR | DSMC_ST_WAITING | DSMC_ST_INTERFACE | DSMC_ST_PARITY2;
  if (v_Status & v_Errors) {
    if (v_Status & DSMC_ST_INTERFACE) {
      dsmc0_4ClearStatus(DSMC_ST_INTERFACE);
      dsmc1_17ArmTimer(DSMC_TIMER_INTERFACE_EVENT, DSMC_STEPS_END);
    } else if (v_Status & (DSMC_ST_PARITY | DSMC_ST_PARITY2)) {
      dsmc0_4ClearStatus(DSMC_ST_PARITY | DSMC_ST_PARITY2);
      if (hw_read16(DIN_SIM_DMA_CONTROL) & 0x0200) {
        u16 v_Count = hw_read16(DIN_SIM_DMA_COUNT);
        // Another character failed: it gets its own three chances.
        if (v_dsmc_ParityErrorCounter != 3 && v_Count != v_dsmc_CptDMA) v_dsmc_ParityErrorCounter = 3;
        v_dsmc_CptDMA = v_Count;
      }
      if (v_dsmc_ParityErrorCounter > 0) --v_dsmc_ParityErrorCounter;
      if (v_dsmc_ParityErrorCounter == 0) dsmc1_16EndOfTransfer(DSMC_CAUSE_HARDWARE);
    } else {
      v_dsmc_siscr0 = hw_read16(DIN_SIM_CONTROL);
      v_dsmc_sisr0 = v_Status;
      v_dsmc_sirx0 = hw_read8(DIN_SIM_RX);
      v_dsmc_cguc = hw_read16(DIN_CGU_CONTROL);
      v_dsmc_pdcuc = hw_read16(DIN_PERIPHERAL_CONTROL);
      v_dsmc_sleep = v_dpw_SleepBitField;
      dsmc0_4ClearStatus(DSMC_ST_ERROR | DSMC_ST_WAITING);
      dsmc1_16EndOfTransfer(DSMC_CAUSE_HARDWARE);
    }
  } else if (v_Status & DSMC_ST_RECEIVED) {
    u8 v_Byte = hw_read8(DIN_SIM_RX);
    if (p_dsmc_ReceptionPtr != nullptr) *p_dsmc_ReceptionPtr = v_Byte;
    dsmc0_4ClearStatus(DSMC_ST_RECEIVED);
    v_dsmc_TimeAtEndOfReception = hw_read16(DIN_TIMER0 + DIN_TIMER_CNT);
    v_dsmc_ParityErrorCounter = 3;
    p_dsmc_CallbackAddr();
  } else if (v_Status & DSMC_ST_SENT) {
    dsmc0_4ClearStatus(DSMC_ST_SENT);
    p_dsmc_CallbackAddr();
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSMC_ERR_NO_STATUS);
  }
  dsmc0_3Acknowledge();
}

void dsmc0_1DMAStatInterrupt() {
  u16 v_Dma = hw_read16(DIN_SIM_DMA_CONTROL);
  if (v_Dma & DSMC_DMA_FAULT) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DSMC_ERR_DMA_FAULT);
  } else if ((v_Dma & DSMC_DMA_TX_DIR) && (v_Dma & DSMC_DMA_TX_DONE)) {
    hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_STOP);
    p_dsmc_CallbackAddr();
  } else if (!(v_Dma & DSMC_DMA_TX_DIR) && (v_Dma & DSMC_DMA_RX_DONE)) {
    v_dsmc_TimeAtEndOfReception = hw_read16(DIN_TIMER0 + DIN_TIMER_CNT);
    hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_STOP);
    p_dsmc_CallbackAddr();
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSMC_ERR_DMA_UNEXPECTED);
  }
  dsmc0_3Acknowledge();
}

void dsmc0_2TimerInterrupt() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  if (v_dsmc_TimerSource & DSMC_TIMER_INTERFACE_EVENT) {
    RtkSetEvent(v_dsmc_InterfaceEventTaskNbr, 0);
    v_dsmc_TimerSource &= ~DSMC_TIMER_INTERFACE_EVENT;
  }
  constexpr u32 v_Ends = DSMC_TIMER_END_OF_TRANSFER | DSMC_TIMER_CLOCK_STOP | DSMC_TIMER_WAKE_UP;
  if (v_dsmc_TimerSource & v_Ends) {
    if (v_dsmc_TimerSource & DSMC_TIMER_CLOCK_STOP) {
      if (v_dsmc_PowerDownAuthorized) {
        hw_write16(DIN_SIM_CONTROL, static_cast<u16>(hw_read16(DIN_SIM_CONTROL) & ~DSMC_CTL_CLOCK));
        dsmc1_21SimClockOn(false);
        v_dpw_SleepBitField &= ~DPW_SLEEP_SIM;
      }
      v_dsmc_InternalEventCause = DSMC_CAUSE_CLOCK_STOPPED;
    } else if (v_dsmc_TimerSource & DSMC_TIMER_WAKE_UP) {
      v_dsmc_InternalEventCause = DSMC_CAUSE_CLOCK_RESTARTED;
    }
    v_dsmc_TimerSource &= ~v_Ends;
    RtkSetEvent(v_dsmc_InternalEventTaskNbr, 1);
  }
  if (v_dsmc_TimerSource & DSMC_TIMER_DELAYED_SEND) {
    v_dsmc_TimerSource &= ~DSMC_TIMER_DELAYED_SEND;
    hsmc1_17SendDelayedData();
  }
  // Nothing left to wait for: the channel stops interrupting.
  if (v_dsmc_TimerSource == 0)
    hw_write16(DIN_TIMER0 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CTRL) & ~DIN_TIMER_CH0));
  mc_rtk_restore_all_int(v_Saved);
}
