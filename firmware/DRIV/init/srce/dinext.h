// What the start-up, interrupt and error code use of other modules. Modules
// that are not in the build yet are served by the fallbacks of dinweak.cpp
// (weak definitions: the module's own definitions replace them when it is
// linked in).
#pragma once

#include "dintypes.h"
#include "lcd.h"

// ---- Trace transport (device framework) ------------------------------------------
u8* kidTra01_AllocateBuffer(u16 vp_Length);
void kidTra01_FillBuffer(u8* pp_Element, const u8* pp_Data, u16 vp_Length);
void kidTra01_ExecuteBuffer(u8* pp_Element);
u16 kidTra01_GetMsgSeq();
void kidTra07_FlushL1Buffers();
void kidTra07_EmergencyFlush();
void kidTra00_Init();
void UART1_putc(u8 vp_Byte);
void ICU1_16ExecuteIST(u8 vp_Index);

// ---- NOR flash driver ------------------------------------------------------------
bool dfd0_4StartAndCheckEraseBlock(u32 vp_Address);
u8 dfd0_1WriteDataFlash(u32 vp_Address, const u8* pp_Source, u32 vp_NbHalfWords);

// ---- I2C, polled --------------------------------------------------------------------
u8 hi2c2_11WriteByPolling(u8 vp_Slave, u16 vp_Length, const u8* pp_Data);
u8 hi2c2_12ReadByPolling(u8 vp_Slave, u8 vp_Register, u8* pp_Out);
void hi2c2_7InterruptTreatment();
void hi2c2_8DmaInterruptTreatment();

// ---- Parameter store ------------------------------------------------------------------
const u8* hfd2_30ReadBlockNameInRamImage(u16 vp_BlockName);
constexpr u16 DIN_BLOCK_RAM_DUMP_ON = 0x0F73;  // v_hee_RamDumpOn

// ---- Layer 1 and DSP --------------------------------------------------------------------
typedef struct st_dsp_Time {
  s8 Mod51;
  u16 Div51;
  u16 fn_mod42432;
} t_dsp_Time;
extern t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr;
extern u16* p_TRA_BuffPtr;  // write pointer of the layer-1 trace buffer (none: no markers)
extern u8 RachFlagCount;
extern u16 v_dsp_fwm_version;
constexpr std::size_t DIN_DSP_TRACE_SIZE = 49152;
extern u8 v_dsp_PhysicalTrace[DIN_DSP_TRACE_SIZE];
void DSP7_11DumpFirmwareToRam();
void DSP0_4ResultTreatment();

// ---- Message history of the trace service (kept through a watchdog reset) -----------------
extern u32 v_HistoryMsgIdx;
extern u8 v_HistoryFrame[256];
extern u8 v_HistoryTxRx[256];
extern u8 v_HistoryTypeLen[256];
extern u8 v_HistoryMsgPtr[256];

// ---- Power saving, keypad, SIM, display, environment ------------------------------------------
extern u8 v_dpw_DSPSleep;
extern u32 v_dpw_SleepBitField;
void dpw0_12WakeUpTreatment();
void dkb0_0Interrupt();
void dsmc0_0SIMStatInterrupt();
void dsmc0_1DMAStatInterrupt();
void dsmc0_2TimerInterrupt();
extern u8 v_hen_KeyLockTimerStatus;
extern u32 v_hen_KeyLockTimerStartTick;
extern u32 v_hen_KeyLockTimerExpireedTick;
