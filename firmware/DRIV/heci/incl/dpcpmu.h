// Command library of the power-management unit: supplies, key and display
// lights, handsfree, microphone bias.
#pragma once

#include <cstdint>

extern uint8_t v_dpw_PMURegister;
extern uint8_t v_dpw_AVDDSSONBitField;
extern uint8_t v_dpc_HAUMicBiasOn;
extern uint8_t v_dpc_HACDAccDetOn;
extern uint8_t v_din_LcdlightOn;  // 1 on, 2 dimmed, 4 off
extern uint8_t v_din_LcdState;

inline constexpr uint32_t DPC_MAINLIGHT_PORT = 0xFFFF840A;  // bit 6: single-wire light driver
inline constexpr uint16_t DPC_MAINLIGHT_LINE = 0x0040;

void dpc_0InitQMB4418x(uint8_t v_Process, uint8_t v_Semaphore);
void dpc_1QMB4418xCommand(uint8_t v_Register, uint8_t v_Value);
void dpc_40CommandAVDDSSON();
void dpc_41CommandAVDDSSOFF();
void dpc_2AVDDSSON(uint8_t v_Process, uint8_t v_Semaphore, uint8_t v_RequesterBit);
void dpc_3AVDDSSOFF(uint8_t v_Process, uint8_t v_Semaphore, uint8_t v_RequesterBit);
void dpc_50ForceONModeForAVDD(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_51UnforceONModeForAVDD(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_53KeyBacklightOn(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_54KeyBacklightOff(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_48HandsfreeOn(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_49HandsfreeOff(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_55SwitchREC2Mode(uint8_t v_Mode);
void dpc_53MicBiasOn(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_54MicBiasOff(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_60MainlightOn(uint8_t v_Level, uint8_t v_Semaphore, uint8_t v_Process);
void dpc_61MainlightOff(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_62MainlightFullOff(uint8_t v_Semaphore, uint8_t v_Process);
void dpc_42BacklightOn();
void dpc_43BacklightOff();
void dpc_44VibratorOn();
void dpc_45VibratorOff();
