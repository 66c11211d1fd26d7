// Command library of the power-management unit: supplies, key and display
// lights, handsfree, microphone bias.
#pragma once

#include "basictypes.h"

extern u8 v_dpw_PMURegister;
extern u8 v_dpw_AVDDSSONBitField;
extern u8 v_dpc_HAUMicBiasOn;
extern u8 v_dpc_HACDAccDetOn;
extern u8 v_din_LcdlightOn;  // 1 on, 2 dimmed, 4 off
extern u8 v_din_LcdState;

inline constexpr u32 DPC_MAINLIGHT_PORT = 0xFFFF840A;  // bit 6: single-wire light driver
inline constexpr u16 DPC_MAINLIGHT_LINE = 0x0040;

void dpc_0InitQMB4418x(u8 v_Process, u8 v_Semaphore);
void dpc_1QMB4418xCommand(u8 v_Register, u8 v_Value);
void dpc_40CommandAVDDSSON();
void dpc_41CommandAVDDSSOFF();
void dpc_2AVDDSSON(u8 v_Process, u8 v_Semaphore, u8 v_RequesterBit);
void dpc_3AVDDSSOFF(u8 v_Process, u8 v_Semaphore, u8 v_RequesterBit);
void dpc_50ForceONModeForAVDD(u8 v_Semaphore, u8 v_Process);
void dpc_51UnforceONModeForAVDD(u8 v_Semaphore, u8 v_Process);
void dpc_53KeyBacklightOn(u8 v_Semaphore, u8 v_Process);
void dpc_54KeyBacklightOff(u8 v_Semaphore, u8 v_Process);
void dpc_48HandsfreeOn(u8 v_Semaphore, u8 v_Process);
void dpc_49HandsfreeOff(u8 v_Semaphore, u8 v_Process);
void dpc_55SwitchREC2Mode(u8 v_Mode);
void dpc_53MicBiasOn(u8 v_Semaphore, u8 v_Process);
void dpc_54MicBiasOff(u8 v_Semaphore, u8 v_Process);
void dpc_60MainlightOn(u8 v_Level, u8 v_Semaphore, u8 v_Process);
void dpc_61MainlightOff(u8 v_Semaphore, u8 v_Process);
void dpc_62MainlightFullOff(u8 v_Semaphore, u8 v_Process);
void dpc_42BacklightOn();
void dpc_43BacklightOff();
void dpc_44VibratorOn();
void dpc_45VibratorOff();

// What the PMU command library takes from the modules above it, which install these
// slots at their start: the DSP's command queue for the analog supply's serial-control
// words (the DSP driver, at its initialisation; none before: the words are not sent),
// and the set-up record's analog-supply management bit (ENV, before it first switches
// the supply on; none before: 0, as without a set-up record). The PMU driver names
// neither module.
typedef void (*t_dpc_DspCommand)(u16 vp_Word, u16 vp_Value);
void dpc_InstallDspCommand(t_dpc_DspCommand pp_Command);
typedef u8 (*t_dpc_SupplyManagement)();
void dpc_InstallSupplyManagement(t_dpc_SupplyManagement pp_Query);

// The audio amplifier's key-tone path, set again with each main-light change (mode 1
// light on or dimmed, 0 light off): the audio path manager registers its path
// (hau2_22LM4946KeytonePath) at its start. With nothing registered a main-light
// change touches no amplifier. The PMU driver does not name the audio path manager.
typedef void (*t_dpc_KeytonePath)(u8 vp_Mode, u8 vp_Semaphore, u8 vp_Process);
void dpc_63SetKeytonePath(t_dpc_KeytonePath pp_Path);
