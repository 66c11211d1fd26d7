// SIM interface driver library: set-up, divisor, card-interface registers of
// the PMU, sending and receiving, clock stop and wake-up, end of transfer.
#include "dsmc_priv.h"

u8 v_dsmc_InterfaceControl = 0x08;
u8 v_dsmc_PowerDownAuthorized = 1;
u32 v_dsmc_ParityErrorCounter = 3;
u32 v_dsmc_InternalEventCause = 1;
t_dsmc_Callback p_dsmc_CallbackAddr = dsmc1_5NullFunction;
u8* p_dsmc_ReceptionPtr = nullptr;
u8 v_dsmc_InterfaceStatus = 0;
u8 v_dsmc_InternalEventTaskNbr = 8;
u8 v_dsmc_InterfaceEventTaskNbr = 22;
u16 v_dsmc_ITStatus = 0;
u32 v_dsmc_TimerSource = 0;
u16 v_dsmc_CptDMA = 0;
u16 v_dsmc_TimeAtEndOfReception = 0;
u16 v_dsmc_siscr0 = 0, v_dsmc_sisr0 = 0, v_dsmc_cguc = 0, v_dsmc_pdcuc = 0;
u8 v_dsmc_sirx0 = 0;
u32 v_dsmc_sleep = 0;
u8 copy_AuxiliaryPtr_index1 = 0;
u16 v_dsmc_DelayedLength = 0;
u8* p_dsmc_DelayedData = nullptr;
t_dsmc_Callback p_dsmc_DelayedCallback = dsmc1_5NullFunction;

void dsmc1_5NullFunction() {}

void dsmc1_20ForbidSleep(bool vp_Forbid) {
  u32 v_Saved = mc_rtk_save_disable_int();
  if (vp_Forbid)
    v_dpw_SleepBitField |= DPW_SLEEP_SIM;
  else
    v_dpw_SleepBitField &= ~DPW_SLEEP_SIM;
  mc_rtk_restore_int(v_Saved);
}

void dsmc1_21SimClockOn(bool vp_On) {
  u16 v_Cgu = hw_read16(DIN_CGU_CONTROL);
  hw_write16(DIN_CGU_CONTROL, static_cast<u16>(vp_On ? (v_Cgu | DSMC_CGU_SIM) : (v_Cgu & ~DSMC_CGU_SIM)));
}

static void dsmc1_22SetControlBits(u16 vp_Set, u16 vp_Clear) {
  u16 v_Ctl = hw_read16(DIN_SIM_CONTROL);
  hw_write16(DIN_SIM_CONTROL, static_cast<u16>((v_Ctl | vp_Set) & ~vp_Clear));
}

void dsmc1_14InitTaskNumber() {
  v_dsmc_InternalEventTaskNbr = Rtk06_3DetermineTaskNumber(DSMC_PROCESS);
  v_dsmc_InterfaceEventTaskNbr = Rtk06_3DetermineTaskNumber(PROCESS_HECI_NUMBER);
  v_hsmc_OwnTaskNbr = v_dsmc_InternalEventTaskNbr;
}

void dsmc1_0InitDriver() {
  hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_RECEIVE);
  u16 v_Periph = hw_read16(DIN_PERIPHERAL_CONTROL);
  hw_write16(DIN_PERIPHERAL_CONTROL, static_cast<u16>(v_Periph & ~DSMC_PERIPHERAL_SIM));
  hw_write16(DIN_PERIPHERAL_CONTROL, static_cast<u16>(v_Periph | DSMC_PERIPHERAL_SIM));
  dsmc1_21SimClockOn(true);
  dsmc1_4SetDriverBaudrate(DSMC_BAUD_BASE, DSMC_DEFAULT_DIVISOR);
  dsmc1_20ForbidSleep(true);
  dsmc1_21SimClockOn(true);
  dsmc1_22SetControlBits(DSMC_CTL_CLOCK, 0);
  hw_write8(DIN_SIM_WAITING, DSMC_DEFAULT_WAITING_TIME);
  dsmc1_14InitTaskNumber();
  // The SIM sources (status 11, its DMA 27 following it) and the timer unit's
  // source carrying the compare channel.
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write32(DIN_INTC_IER, hw_read32(DIN_INTC_IER) | DSMC_SIM_SOURCE_BIT | DSMC_TIMER_SOURCE_BIT);
  mc_rtk_restore_all_int(v_Saved);
}

void dsmc1_4SetDriverBaudrate(u16 vp_Base, u8 vp_Divisor) {
  hw_write8(DIN_SIM_DIVISOR, vp_Divisor);
  hw_write16(DIN_SIM_CONTROL, static_cast<u16>(vp_Base + (vp_Divisor == DSMC_DEFAULT_DIVISOR ? 0x80 : 0x280)));
  dsmc1_20ForbidSleep(true);
  dsmc1_21SimClockOn(true);
  dsmc1_22SetControlBits(DSMC_CTL_CLOCK, 0);
}

u8 dsmc1_2ReadInterfaceStatus(u8 vp_Register) {
  u8 v_Value = 0;
  heci1_5ReadRegister(DSMC_SEMAPHORE, DSMC_PROCESS, vp_Register, &v_Value, 1);
  v_dsmc_InterfaceStatus = v_Value;
  return v_Value;
}

u8 dsmc1_1InitInterface() {
  dsmc1_2ReadInterfaceStatus(DSMC_PMU_STATUS);
  return static_cast<u8>(dsmc1_2ReadInterfaceStatus(DSMC_PMU_INTERFACE) & DSMC_PMU_ACTIVE);
}

void dsmc1_3WriteInterfaceControl(u8 vp_Register) {
  u8 v_Value = v_dsmc_InterfaceControl;
  heci1_6WriteRegister(DSMC_SEMAPHORE, DSMC_PROCESS, vp_Register, &v_Value, 1);
}

u8 dsmc1_8GetPresenceLineState() { return (dsmc1_2ReadInterfaceStatus(DSMC_PMU_INTERFACE) & DSMC_PMU_PRESENT) ? 2 : 0; }

void dsmc1_9SetSleepMode(u8 vp_Mode) {
  if (vp_Mode != DSMC_SLEEPCLK_LOW && vp_Mode != DSMC_SLEEPCLK_HIGH) return;
  heci1_9ModifyBitRegister(DSMC_SEMAPHORE, DSMC_PROCESS, DSMC_PMU_INTERFACE, DSMC_PMU_CLOCK_LEVEL_HIGH,
                           vp_Mode == DSMC_SLEEPCLK_HIGH ? 1 : 0);
}

void dsmc1_17ArmTimer(u32 vp_Reason, u16 vp_Steps) {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  v_dsmc_TimerSource |= vp_Reason;
  hw_write8(DIN_TIMER0 + DIN_TIMER_MASK, static_cast<u8>(hw_read8(DIN_TIMER0 + DIN_TIMER_MASK) & ~0x02));
  hw_write16(DIN_TIMER0 + a_din_TimerCompare[0], static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT) + vp_Steps));
  hw_write16(DIN_TIMER0 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CTRL) | DIN_TIMER_CH0));
  mc_rtk_restore_all_int(v_Saved);
}

void dsmc1_10SleepCard() {
  if (v_dsmc_PowerDownAuthorized)
    heci1_9ModifyBitRegister(DSMC_SEMAPHORE, DSMC_PROCESS, DSMC_PMU_CONTROL, DSMC_PMU_POWER_DOWN, 1);
  dsmc1_17ArmTimer(DSMC_TIMER_CLOCK_STOP, DSMC_STEPS_SLEEP);
}

void dsmc1_11WakeupCard() {
  if (v_dsmc_PowerDownAuthorized) {
    dsmc1_20ForbidSleep(true);
    dsmc1_21SimClockOn(true);
    dsmc1_22SetControlBits(DSMC_CTL_CLOCK, 0);
    heci1_9ModifyBitRegister(DSMC_SEMAPHORE, DSMC_PROCESS, DSMC_PMU_CONTROL, DSMC_PMU_POWER_DOWN, 0);
  }
  dsmc1_17ArmTimer(DSMC_TIMER_WAKE_UP, DSMC_STEPS_WAKE);
}

static void dsmc1_23StartDma(u16 vp_Mode, u16 vp_Length, u8* pp_Data) {
  u32 v_Addr = hw_dma_bind(pp_Data, vp_Length);
  u32 v_Saved = mc_rtk_save_disable_all_int();
  u16 v_System = hw_read16(DIN_DMA_SYSTEM);
  hw_write16(DIN_DMA_SYSTEM, static_cast<u16>(v_System & ~0x0003));
  hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_STOP);
  hw_write16(DIN_SIM_DMA_COUNT, vp_Length);
  hw_write16(DIN_SIM_DMA_ADDR_HIGH, static_cast<u16>(v_Addr >> 16));
  hw_write16(DIN_SIM_DMA_ADDR_LOW, static_cast<u16>(v_Addr));
  hw_write16(DIN_SIM_DMA_CONTROL, vp_Mode);
  hw_write16(DIN_DMA_SYSTEM, v_System);
  mc_rtk_restore_all_int(v_Saved);
}

void dsmc1_12SendData(u16 vp_Length, u8* pp_Data) {
  v_dsmc_ParityErrorCounter = 3;
  if (vp_Length == 0) return;
  if (vp_Length == 1) {
    dsmc1_22SetControlBits(DSMC_CTL_TRANSMIT | DSMC_CTL_CHAR_IRQ, DSMC_CTL_RECEIVE);
    hw_write8(DIN_SIM_TX, pp_Data[0]);
    return;
  }
  dsmc1_22SetControlBits(DSMC_CTL_TRANSMIT, DSMC_CTL_CHAR_IRQ | DSMC_CTL_RECEIVE);
  dsmc1_23StartDma(DSMC_DMA_TRANSMIT, vp_Length, pp_Data);
}

void dsmc1_13RecvData(u16 vp_Length, u8* pp_Buffer) {
  v_dsmc_ParityErrorCounter = 3;
  if (vp_Length == 0) return;
  if (vp_Length == 1) {
    // One character: the character interrupt stores it.
    p_dsmc_ReceptionPtr = pp_Buffer;
    dsmc1_22SetControlBits(DSMC_CTL_RECEIVE | DSMC_CTL_CHAR_IRQ, DSMC_CTL_TRANSMIT);
    return;
  }
  v_dsmc_CptDMA = vp_Length;
  dsmc1_22SetControlBits(DSMC_CTL_RECEIVE, DSMC_CTL_TRANSMIT | DSMC_CTL_CHAR_IRQ);
  dsmc1_23StartDma(DSMC_DMA_RECEIVE, vp_Length, pp_Buffer);
}

u8 dsmc1_6GetInternalCause() {
  if (v_dsmc_InternalEventCause < DSMC_CAUSE_HARDWARE) return static_cast<u8>(v_dsmc_InternalEventCause);
  if (v_dsmc_ITStatus & DSMC_ST_PARITY) return DSMC_CAUSE_PARITY;
  if (v_dsmc_ITStatus & DSMC_ST_ERROR) return DSMC_CAUSE_ERROR_FRAME;
  if (v_dsmc_ITStatus & DSMC_ST_WAITING) return DSMC_CAUSE_WAITING_TIME;
  return 5;
}

void dsmc1_15ExternalSimDeactivation(u8 vp_Semaphore, u8 vp_Process) {
  v_dsmc_InterfaceControl = static_cast<u8>(v_dsmc_InterfaceControl & ~0x10);
  u8 v_Value = v_dsmc_InterfaceControl;
  heci1_6WriteRegister(vp_Semaphore, vp_Process, DSMC_PMU_CONTROL, &v_Value, 1);
  dsmc1_20ForbidSleep(false);
}

void dsmc1_16EndOfTransfer(u32 vp_Cause) {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_STOP);
  dsmc1_22SetControlBits(0, DSMC_CTL_TRANSMIT | DSMC_CTL_CHAR_IRQ | DSMC_CTL_RECEIVE);
  hw_write16(DIN_SIM_STATUS, DSMC_ST_INTERFACE);
  p_dsmc_CallbackAddr = dsmc1_5NullFunction;
  v_dsmc_InternalEventCause = vp_Cause;
  mc_rtk_restore_all_int(v_Saved);
  dsmc1_17ArmTimer(DSMC_TIMER_END_OF_TRANSFER, DSMC_STEPS_END);
}

void dsmc1_18DelayedSend(u16 vp_Length, u8* pp_Data, t_dsmc_Callback pp_Callback, u16 vp_Steps) {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  v_dsmc_DelayedLength = vp_Length;
  p_dsmc_DelayedData = pp_Data;
  p_dsmc_DelayedCallback = pp_Callback;
  mc_rtk_restore_all_int(v_Saved);
  dsmc1_17ArmTimer(DSMC_TIMER_DELAYED_SEND, vp_Steps);
}

void dsmc1_19StopTransfers() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write16(DIN_SIM_DMA_CONTROL, DSMC_DMA_STOP);
  dsmc1_22SetControlBits(0, DSMC_CTL_TRANSMIT | DSMC_CTL_CHAR_IRQ | DSMC_CTL_RECEIVE | DSMC_CTL_ATR);
  hw_write16(DIN_SIM_STATUS, DSMC_ST_INTERFACE);
  p_dsmc_CallbackAddr = dsmc1_5NullFunction;
  // Reasons of the timer other than the interface event belong to the stopped transfer.
  v_dsmc_TimerSource &= DSMC_TIMER_INTERFACE_EVENT;
  mc_rtk_restore_all_int(v_Saved);
}

void dsmc1_24AtrReceptionMode() {
  hw_write16(DIN_SIM_STATUS, DSMC_ST_INTERFACE);
  dsmc1_22SetControlBits(DSMC_CTL_CHAR_IRQ | DSMC_CTL_ATR | DSMC_CTL_RECEIVE, DSMC_CTL_TRANSMIT);
}

bool dsmc1_25AtrFrameValid() { return (hw_read16(DIN_SIM_STATUS) & DSMC_ST_ATR_FRAME) != 0; }

void dsmc1_26SetWaitingTime(u8 vp_Wi) { hw_write8(DIN_SIM_WAITING, vp_Wi); }

void dsmc1_27SetClockOption(bool vp_Set) {
  if (vp_Set)
    dsmc1_22SetControlBits(DSMC_CTL_CLOCK_OPTION, 0);
  else
    dsmc1_22SetControlBits(0, DSMC_CTL_CLOCK_OPTION);
}
