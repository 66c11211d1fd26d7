// Command library of the power-management unit.
#include "basictypes.h"
#include <initializer_list>

#include "dpcpmu.h"

#include "dinhw.h"
#include "heci_priv.h"
#include "heci_ext.h"

u8 v_dpw_PMURegister;
u8 v_dpw_AVDDSSONBitField;
u8 v_dpc_HAUMicBiasOn;
u8 v_dpc_HACDAccDetOn;
u8 v_din_LcdlightOn = 4;
u8 v_din_LcdState;

// The key-tone path the audio path manager registered (none before its start).
static t_dpc_KeytonePath p_dpc_KeytonePath = nullptr;

void dpc_63SetKeytonePath(t_dpc_KeytonePath pp_Path) { p_dpc_KeytonePath = pp_Path; }

static void dpc_75KeytonePath(u8 v_Mode, u8 v_Semaphore, u8 v_Process) {
  if (p_dpc_KeytonePath != nullptr) p_dpc_KeytonePath(v_Mode, v_Semaphore, v_Process);
}

static constexpr u8 DPC_REG_KEYLIGHT = 0x15;
static constexpr u8 DPC_REG_AVDD = 0x17;
static constexpr u8 DPC_SUPPLY_SEMAPHORE = 23;
static constexpr u8 DPC_TEST_TOOL_SEMAPHORE = 55, DPC_TEST_TOOL_PROCESS = 60;
static constexpr u8 DPC_HACD_SEMAPHORE = 52, DPC_HACD_PROCESS = 11;
// Supply settle: channel 3 of timer 0 compares 5 counts (20 us) ahead; the wait
// polls its event bit, one poll round each, for at most 100,000 rounds (31 ms).
static constexpr u16 DPC_SUPPLY_SETTLE_COUNTS = 5;
static constexpr u32 DPC_SUPPLY_SETTLE_MAX_POLLS = 100000;
static constexpr u32 DPC_SETTLE_COMPARE = DIN_TIMER0 + a_din_TimerCompare[3];
static constexpr u32 DPC_SETTLE_EVENT = DIN_TIMER0 + DIN_TIMER_EVENT;
// Written to the event byte: bit 0 and the events of channels 0-2 kept.
static constexpr u8 DPC_SETTLE_EVENT_KEEP = 0x0F;
static constexpr u8 DPC_HAU_PROCESS = 13;
static constexpr u8 Dpc_MainLcdAATBacklightTab[6] = {15, 11, 7, 4, 2, 1};

static void dpc_70Write(u8 v_Sem, u8 v_Proc, u8 v_Register, u8 v_Value) {
  u8 v_Data = v_Value;
  heci1_6WriteRegister(v_Sem, v_Proc, v_Register, &v_Data, 1);
}

void dpc_0InitQMB4418x(u8 v_Process, u8 v_Semaphore) {
  u8 a_12[2] = {0x29, 0xE0};
  u8 a_16[5] = {0x20, 0x20, 0x80, 0x80, 0x00};
  u8 a_1C[2] = {0x00, 0x00};
  u8 a_20[2] = {0xFF, 0xFF};
  heci1_6WriteRegister(v_Semaphore, v_Process, 0x12, a_12, 2);
  heci1_6WriteRegister(v_Semaphore, v_Process, 0x16, a_16, 5);
  heci1_6WriteRegister(v_Semaphore, v_Process, 0x1C, a_1C, 2);
  heci1_6WriteRegister(v_Semaphore, v_Process, 0x20, a_20, 2);
  dpc_70Write(v_Semaphore, v_Process, 0x25, 0x1C);
}

void dpc_1QMB4418xCommand(u8 v_Register, u8 v_Value) {
  u32 v_Saved = mc_rtk_save_disable_int();
  v_dpw_PMURegister = v_Value;
  mc_rtk_restore_int(v_Saved);
  dpc_70Write(DPC_TEST_TOOL_SEMAPHORE, DPC_TEST_TOOL_PROCESS, v_Register, v_Value);
}

void dpc_40CommandAVDDSSON() { dpc_1QMB4418xCommand(DPC_REG_AVDD, 0xE0); }
void dpc_41CommandAVDDSSOFF() { dpc_1QMB4418xCommand(DPC_REG_AVDD, 0x00); }

// The DSP driver's command queue and ENV's reading of the set-up record (installed at
// their start).
static t_dpc_DspCommand p_dpc_DspCommand;
static t_dpc_SupplyManagement p_dpc_SupplyManagement;
void dpc_InstallDspCommand(t_dpc_DspCommand pp_Command) { p_dpc_DspCommand = pp_Command; }
void dpc_InstallSupplyManagement(t_dpc_SupplyManagement pp_Query) { p_dpc_SupplyManagement = pp_Query; }

// The set-up record asks for the analog supply's management (switched off when its
// last requester lets it go).
static bool dpc_72SupplyManagement() { return p_dpc_SupplyManagement != nullptr && p_dpc_SupplyManagement() != 0; }

// Tells the DSP's serial control that the analog supply is on or off.
static void dpc_71SerialControl(u16 v_State) {
  if (p_dpc_DspCommand == nullptr) return;
  u32 v_Saved = mc_rtk_save_disable_int();
  p_dpc_DspCommand(0x9E02, v_State);
  mc_rtk_restore_int(v_Saved);
  v_Saved = mc_rtk_save_disable_int();
  p_dpc_DspCommand(0x9F02, v_State);
  mc_rtk_restore_int(v_Saved);
}

void dpc_2AVDDSSON(u8, u8, u8 v_RequesterBit) {
  if (!dpc_72SupplyManagement() && (v_dpw_PMURegister & 0x40)) return;
  RtkSemConsume(DPC_SUPPLY_SEMAPHORE);
  if (v_dpw_AVDDSSONBitField == 0) {
    u32 v_Saved = mc_rtk_save_disable_int();
    v_dpw_PMURegister |= 0x40;
    mc_rtk_restore_int(v_Saved);
    dpc_71SerialControl(1);
    // Let the supply settle: a short compare of the hardware timer.
    v_Saved = mc_rtk_save_disable_all_int();
    hw_write16(DPC_SETTLE_COMPARE, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT) + DPC_SUPPLY_SETTLE_COUNTS));
    hw_write8(DPC_SETTLE_EVENT,
              static_cast<u8>((hw_read8(DPC_SETTLE_EVENT) & ~DIN_TIMER_EVENT_CH3) | DPC_SETTLE_EVENT_KEEP));
    for (u32 v_Poll = 0; v_Poll < DPC_SUPPLY_SETTLE_MAX_POLLS && !(hw_read8(DPC_SETTLE_EVENT) & DIN_TIMER_EVENT_CH3);
         ++v_Poll)
      hw_busy_wait(1);
    mc_rtk_restore_all_int(v_Saved);
  }
  v_dpw_AVDDSSONBitField |= v_RequesterBit;
  RtkSemProduce(DPC_SUPPLY_SEMAPHORE);
}

void dpc_3AVDDSSOFF(u8, u8, u8 v_RequesterBit) {
  if (!dpc_72SupplyManagement()) return;
  RtkSemConsume(DPC_SUPPLY_SEMAPHORE);
  v_dpw_AVDDSSONBitField = static_cast<u8>(v_dpw_AVDDSSONBitField & ~v_RequesterBit);
  if (v_dpw_AVDDSSONBitField == 0) {
    u32 v_Saved = mc_rtk_save_disable_int();
    v_dpw_PMURegister = static_cast<u8>(v_dpw_PMURegister & ~0x40);
    mc_rtk_restore_int(v_Saved);
    dpc_71SerialControl(0);
  }
  RtkSemProduce(DPC_SUPPLY_SEMAPHORE);
}

void dpc_50ForceONModeForAVDD(u8 v_Semaphore, u8 v_Process) {
  heci1_9ModifyBitRegister(v_Semaphore, v_Process, DPC_REG_AVDD, 0x20, 0);
}
void dpc_51UnforceONModeForAVDD(u8 v_Semaphore, u8 v_Process) {
  heci1_9ModifyBitRegister(v_Semaphore, v_Process, DPC_REG_AVDD, 0x20, 1);
}

void dpc_53KeyBacklightOn(u8 v_Semaphore, u8 v_Process) { dpc_70Write(v_Semaphore, v_Process, DPC_REG_KEYLIGHT, 0xF7); }
void dpc_54KeyBacklightOff(u8 v_Semaphore, u8 v_Process) {
  dpc_70Write(v_Semaphore, v_Process, DPC_REG_KEYLIGHT, 0x00);
}
void dpc_48HandsfreeOn(u8 v_Semaphore, u8 v_Process) { dpc_70Write(v_Semaphore, v_Process, DPC_REG_KEYLIGHT, 0x35); }
void dpc_49HandsfreeOff(u8 v_Semaphore, u8 v_Process) { dpc_70Write(v_Semaphore, v_Process, DPC_REG_KEYLIGHT, 0x15); }

void dpc_55SwitchREC2Mode(u8 v_Mode) {
  if (v_Mode == 1)
    heci1_9ModifyBitRegister(DPC_HACD_SEMAPHORE, DPC_HACD_PROCESS, HECI_REG_CONTROL, 0x40, 1);
  else if (v_Mode == 0)
    heci1_9ModifyBitRegister(DPC_HACD_SEMAPHORE, DPC_HACD_PROCESS, HECI_REG_CONTROL, 0x40, 0);
}

void dpc_53MicBiasOn(u8 v_Semaphore, u8 v_Process) {
  u8 v_Control = 0;
  heci1_5ReadRegister(v_Semaphore, v_Process, HECI_REG_CONTROL, &v_Control, 1);
  if (v_Control & 0x40) {
    v_Control = static_cast<u8>((v_Control & ~0x40) | 0x04);
    heci1_6WriteRegister(v_Semaphore, v_Process, HECI_REG_CONTROL, &v_Control, 1);
  }
  if (v_Process == DPC_HAU_PROCESS)
    v_dpc_HAUMicBiasOn = 1;
  else if (v_Process == DPC_HACD_PROCESS)
    v_dpc_HACDAccDetOn = 1;
}

void dpc_54MicBiasOff(u8 v_Semaphore, u8 v_Process) {
  if (v_Process == DPC_HAU_PROCESS)
    v_dpc_HAUMicBiasOn = 0;
  else if (v_Process == DPC_HACD_PROCESS)
    v_dpc_HACDAccDetOn = 0;
  if (v_dpc_HAUMicBiasOn || v_dpc_HACDAccDetOn) return;
  u8 v_Control = 0;
  heci1_5ReadRegister(v_Semaphore, v_Process, HECI_REG_CONTROL, &v_Control, 1);
  v_Control = static_cast<u8>((v_Control & ~0x04) | 0x40);
  heci1_6WriteRegister(v_Semaphore, v_Process, HECI_REG_CONTROL, &v_Control, 1);
}

// ---- Display main light: single-wire pulses on the port line ---------------------

static void dpc_72Line(bool v_High) {
  u16 v_Port = hw_read16(DPC_MAINLIGHT_PORT);
  hw_write16(DPC_MAINLIGHT_PORT,
             static_cast<u16>(v_High ? (v_Port | DPC_MAINLIGHT_LINE) : (v_Port & ~DPC_MAINLIGHT_LINE)));
}

static void dpc_73Hold(bool v_High, unsigned v_Counts) {
  for (unsigned i = 0; i < v_Counts; ++i) dpc_72Line(v_High);
}

static void dpc_74PulseTrain(unsigned v_Pulses) {
  u32 v_Saved = mc_rtk_save_disable_int();
  for (unsigned i = 0; i < v_Pulses; ++i) {
    dpc_73Hold(false, 15);
    dpc_73Hold(true, 15);
  }
  mc_rtk_restore_int(v_Saved);
}

void dpc_60MainlightOn(u8 v_Level, u8 v_Semaphore, u8 v_Process) {
  if (v_Level > 5) v_Level = 5;
  if (v_din_LcdlightOn == 2) dpc_73Hold(false, 1000);
  dpc_74PulseTrain(Dpc_MainLcdAATBacklightTab[v_Level]);
  v_din_LcdlightOn = 1;
  v_din_LcdState = 1;
  dpc_75KeytonePath(1, v_Semaphore, v_Process);
}

void dpc_61MainlightOff(u8 v_Semaphore, u8 v_Process) {
  for (unsigned v_Train : {20u, 4u, 21u, 16u}) {
    dpc_74PulseTrain(v_Train);
    dpc_73Hold(true, 1000);
  }
  v_din_LcdlightOn = 2;
  v_din_LcdState = 1;
  dpc_75KeytonePath(1, v_Semaphore, v_Process);
}

void dpc_62MainlightFullOff(u8 v_Semaphore, u8 v_Process) {
  dpc_72Line(false);
  v_din_LcdlightOn = 4;
  v_din_LcdState = 0;
  dpc_75KeytonePath(0, v_Semaphore, v_Process);
}

void dpc_42BacklightOn() {}
void dpc_43BacklightOff() {}
void dpc_44VibratorOn() {}
void dpc_45VibratorOff() {}
