// SIM interface driver: the SIM UART block with its DMA channel, channel 0 of
// timer 0 as compare timer (guard delays, deferred signalling) and the card
// interface of the power-management unit (supply, reset, presence, clock-stop
// level). A library of the SIM card handler's task (task 8); its three
// interrupt handlers call the handler's byte-level callbacks and end every
// transfer by setting a task event.
#pragma once

#include <cstdint>

#include "basictypes.h"

typedef void (*t_dsmc_Callback)();

// Outcome of the last transfer or timer action (v_dsmc_InternalEventCause).
inline constexpr u32 DSMC_CAUSE_COMPLETE = 0;
inline constexpr u32 DSMC_CAUSE_WAITING_TIME = 2;
inline constexpr u32 DSMC_CAUSE_PARITY = 4;
inline constexpr u32 DSMC_CAUSE_ERROR_FRAME = 6;
inline constexpr u32 DSMC_CAUSE_BAD_PROCEDURE = 7;
inline constexpr u32 DSMC_CAUSE_BAD_ATR_START = 8;
inline constexpr u32 DSMC_CAUSE_CLOCK_STOPPED = 11;
inline constexpr u32 DSMC_CAUSE_CLOCK_RESTARTED = 12;
inline constexpr u32 DSMC_CAUSE_HARDWARE = 255;

// Reasons for arming the compare timer (v_dsmc_TimerSource).
inline constexpr u32 DSMC_TIMER_END_OF_TRANSFER = 0x01;
inline constexpr u32 DSMC_TIMER_CLOCK_STOP = 0x02;
inline constexpr u32 DSMC_TIMER_WAKE_UP = 0x04;
inline constexpr u32 DSMC_TIMER_INTERFACE_EVENT = 0x08;
inline constexpr u32 DSMC_TIMER_DELAYED_SEND = 0x20;

// SIM block control bits.
inline constexpr u16 DSMC_CTL_TRANSMIT = 0x0001;
inline constexpr u16 DSMC_CTL_CHAR_IRQ = 0x0002;
inline constexpr u16 DSMC_CTL_CLOCK = 0x0004;
inline constexpr u16 DSMC_CTL_CLOCK_OPTION = 0x0008;
inline constexpr u16 DSMC_CTL_ATR = 0x0020;
inline constexpr u16 DSMC_CTL_RECEIVE = 0x0040;
// SIM block status bits.
inline constexpr u16 DSMC_ST_SENT = 0x0001;
inline constexpr u16 DSMC_ST_RECEIVED = 0x0002;
inline constexpr u16 DSMC_ST_PARITY = 0x0004;
inline constexpr u16 DSMC_ST_ERROR = 0x0008;
inline constexpr u16 DSMC_ST_WAITING = 0x0010;
inline constexpr u16 DSMC_ST_ATR_FRAME = 0x0040;
inline constexpr u16 DSMC_ST_INTERFACE = 0x0080;
inline constexpr u16 DSMC_ST_PARITY2 = 0x0100;

// PMU card-interface registers and bits.
inline constexpr u8 DSMC_PMU_STATUS = 0x02;
inline constexpr u8 DSMC_PMU_CONTROL = 0x22;
inline constexpr u8 DSMC_PMU_INTERFACE = 0x23;
inline constexpr u8 DSMC_PMU_ACTIVE = 0x01;
inline constexpr u8 DSMC_PMU_PRESENT = 0x02;
inline constexpr u8 DSMC_PMU_CLOCK_LEVEL_HIGH = 0x08;
inline constexpr u8 DSMC_PMU_POWER_DOWN = 0x20;
inline constexpr u8 DSMC_SLEEPCLK_LOW = 0;
inline constexpr u8 DSMC_SLEEPCLK_HIGH = 8;

// HSMC's semaphore and process for the synchronous PMU calls.
inline constexpr u8 DSMC_SEMAPHORE = 53;
inline constexpr u8 DSMC_PROCESS = 18;

extern u8 v_dsmc_InterfaceControl;
extern u8 v_dsmc_PowerDownAuthorized;
extern u32 v_dsmc_ParityErrorCounter;
extern u32 v_dsmc_InternalEventCause;
extern t_dsmc_Callback p_dsmc_CallbackAddr;
extern u8* p_dsmc_ReceptionPtr;
extern u8 v_dsmc_InterfaceStatus;
extern u8 v_dsmc_InternalEventTaskNbr;
extern u8 v_dsmc_InterfaceEventTaskNbr;
extern u16 v_dsmc_ITStatus;
extern u32 v_dsmc_TimerSource;
extern u16 v_dsmc_CptDMA;
extern u16 v_dsmc_TimeAtEndOfReception;
// Diagnostic snapshot of a hardware error.
extern u16 v_dsmc_siscr0, v_dsmc_sisr0, v_dsmc_cguc, v_dsmc_pdcuc;
extern u8 v_dsmc_sirx0;
extern u32 v_dsmc_sleep;
extern u8 copy_AuxiliaryPtr_index1;

// Library.
void dsmc1_0InitDriver();
u8 dsmc1_1InitInterface();
u8 dsmc1_2ReadInterfaceStatus(u8 vp_Register);
void dsmc1_3WriteInterfaceControl(u8 vp_Register);
void dsmc1_4SetDriverBaudrate(u16 vp_Base, u8 vp_Divisor);
void dsmc1_5NullFunction();
u8 dsmc1_6GetInternalCause();
u8 dsmc1_8GetPresenceLineState();
void dsmc1_9SetSleepMode(u8 vp_Mode);
void dsmc1_10SleepCard();
void dsmc1_11WakeupCard();
void dsmc1_12SendData(u16 vp_Length, u8* pp_Data);
void dsmc1_13RecvData(u16 vp_Length, u8* pp_Buffer);
void dsmc1_14InitTaskNumber();
void dsmc1_15ExternalSimDeactivation(u8 vp_Semaphore, u8 vp_Process);
// End of a transfer with a cause: DMA stopped, reception and transmission off,
// status cleared, the cause recorded and signalled 2 timer steps later.
void dsmc1_16EndOfTransfer(u32 vp_Cause);
// Arms the compare timer `vp_Steps` steps ahead for `vp_Reason`.
void dsmc1_17ArmTimer(u32 vp_Reason, u16 vp_Steps);
// Delayed send: `vp_Length` bytes at `pp_Data` go out `vp_Steps` steps later
// with `pp_Callback` installed (hsmc1_17SendDelayedData at the timer interrupt).
void dsmc1_18DelayedSend(u16 vp_Length, u8* pp_Data, t_dsmc_Callback pp_Callback, u16 vp_Steps);
// Stops the DMA and the SIM interrupts and clears the SIM status (interface events).
void dsmc1_19StopTransfers();
// Deep-sleep permission of the driver's bit (bit 10) under an interrupt lock.
void dsmc1_20ForbidSleep(bool vp_Forbid);

// The pending delayed send (read by hsmc1_17SendDelayedData).
extern u16 v_dsmc_DelayedLength;
extern u8* p_dsmc_DelayedData;
extern t_dsmc_Callback p_dsmc_DelayedCallback;

// Interrupt handlers (second level, from the interrupt routing).
void dsmc0_0SIMStatInterrupt();
void dsmc0_1DMAStatInterrupt();
void dsmc0_2TimerInterrupt();

// Answer-to-reset reception mode (control bits 1, 5 and 6, transmission off).
void dsmc1_24AtrReceptionMode();
// The first character received was a valid answer-to-reset frame (status bit 6).
bool dsmc1_25AtrFrameValid();
// Work waiting time register (TC2 of the answer to reset).
void dsmc1_26SetWaitingTime(u8 vp_Wi);
// Clock option bit 3 of the SIM control register.
void dsmc1_27SetClockOption(bool vp_Set);
