// The sleep-forbid word: a module sets its bit while the handset must not be
// put into deep sleep and clears it afterwards (bit 31 most significant).
#pragma once

#include "basictypes.h"
#include "din1exce.h"

extern u32 v_dpw_SleepBitField;
// Deep-sleep bookkeeping shared with the environment manager.
extern u8 v_dpw_DSPSleep;
extern u16 v_dpw_FrameInterruptInSleep;
extern u16 v_dpw_AskedSleepTime;
extern s16 v_dpw_SumDeltaFoi;
extern u32 v_dpw_CumulDeltaFoi;
extern u32 v_dpw_NbOfSample;
// Treatment of the wake-up interrupt.
void dpw0_12WakeUpTreatment();

inline constexpr u32 DPW_SLEEP_UART_USED = 1u << 7;
inline constexpr u32 DPW_SLEEP_SIM = 1u << 10;
inline constexpr u32 DPW_SLEEP_UART_TX = 1u << 14;
inline constexpr u32 DPW_SLEEP_UART_RX = 1u << 15;
inline constexpr u32 DPW_SLEEP_UART1_USED = 1u << 17;
inline constexpr u32 DPW_SLEEP_UART1_TX = 1u << 18;
inline constexpr u32 DPW_SLEEP_UART1_RX = 1u << 19;
inline constexpr u32 DPW_SLEEP_FLASH = 1u << 24;

// Set by the background task once it has sent the start message to the
// environment manager (every task had settled).
extern u8 v_dpw_StartMsgSent;

// ---- Deep-sleep decision rules --------------------------------------------------------
// Masks of the sleep-forbid word: the whole background step stops; neither deep
// sleep nor the processor's idle request; deep sleep forbidden, idle allowed.
inline constexpr u32 DPW_MASK_STOP_STEP = 0x00103000, DPW_MASK_NO_IDLE = 0x646EC5A0,
                     DPW_MASK_NO_DEEP_SLEEP = 0x5FFFFFF4;
enum t_dpw_SleepDecision : u8 {
  DPW_STEP_STOPPED = 0,  // only the watchdog is kicked
  DPW_NO_SLEEP = 1,      // neither deep sleep nor idle
  DPW_IDLE_ONLY = 2,     // the processor idles until the next interrupt
  DPW_DEEP_SLEEP_ALLOWED = 3
};
t_dpw_SleepDecision dpw0_32SleepDecision(u32 vp_Word);
extern u16 v_dpw_MaxSleepDuration;  // frames
extern u16 v_dpw_L1SleepTime;
extern u16 v_dpw_ProgrammedSleepTime;
// Layer 1's allowance in frames (0 forbids, 1 only marks the frame, n >= 2 allows n - 1).
// The frame slot follows it: the sleeping treatment while an allowance runs,
// the normal one when it is withdrawn (with none registered, the slot stays).
void dpw0_1SetSleepTime(u16 vp_AskedSleepTime);
// The frame treatments the allowance switches between, registered by the start-up.
typedef struct st_dpw_FrameTreatments {
  t_din_Handler (*p_Normal)();  // the treatment while layer 1 allows no sleep
  t_din_Handler p_Sleeping;     // layer 1's frame treatment while its allowance runs
} t_dpw_FrameTreatments;
void dpw0_4RegisterFrameTreatments(const t_dpw_FrameTreatments* pp_Treatments);
// Frames a sleep may last now: the kernel timers' limit (2 x ticks - the odd
// frame - 1), layer 1's allowance and the maximum, the smallest of the three.
u16 dpw0_30ProgrammedSleepTime();
// After S frames slept: the kernel timers advance by (S + odd frame) / 2 ticks,
// the odd frame left is kept for the next tick.
void dpw0_31AdvanceTimersAfterSleep(u16 vp_SleptFrames);
// Whether the 32 kHz clock needs calibrating for drift D and temperature change
// K (64-bit: a large drift must not wrap below the threshold).
bool dpw0_33CalibrationNeeded(s32 vp_Drift, u32 vp_TempChange, u32 vp_Word);

// ---- Deep sleep ------------------------------------------------------------------------
// One background step of task 0 (forbid word, calibration, a sleep attempt or an idle wait).
void dpw0_0BackgroundLoop();
// One deep-sleep attempt; the processor idles when no sleep can be made.
void dpw0_2PutMobileInSleepMode();
// Layer 1's frame treatment while its allowance runs.
void dpw0_3L1SleepMode();
// The catch-up after a sleep: DSP restarted, kernel timers advanced by the frames slept.
void dpw0_13WakeUp();
void dpw0_10StartCaliIfNeeded();
void dpw0_11DoCalibration();
// End of a calibration (the cyclic process's timer 0x0966).
void dpw0_20EndCalibration();
void dpw2_0SetSleepMode();
extern u8 v_dpw_WakeUpInterrupt, v_dpw_ModePWSEntered, v_dpw_StopModeByMacro, v_dpw_StopSleepExit, v_dpw_StopDuringCali,
    v_dpw_sleepflagcount;
extern u16 v_dpw_SCounter;
extern u32 v_dpw_NumberSleepEntries, v_dpw_SleptTimeNew, v_dpw_WakeUp, v_dpw_CumWakeUpL1, v_dpw_CumWakeUpOther,
    v_dpw_NbCalibrationNew, v_dpw_NbCalibrationFailed;
extern u32 a_dpw_SleepBit[32];
// The background task (task 0): runs when no other task can, and enters the
// power-saving modes when every sleep bit allows it.
void Task0();
