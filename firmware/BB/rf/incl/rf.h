// RF driver: the transceiver's register programming after a DSP start, the
// built-in radio calibration defaults, the receive gain and reference level of
// a burst, the RF signal state word, and the test tool's continuous radio
// settings. The calibration itself is the radio section of the parameter
// store (s_hee_EepromBaseBand, hfd2bb.h).
#pragma once

#include "basictypes.h"

// Radio temperature in the unit of the calibration's temperature bounds;
// written by the environment manager (and by the test tool).
extern s32 v_rf_RadioTemperature;
// Receive DC-offset compensation: I1, Q1, I2, Q2 as measured by the DSP.
extern s16 a_rf_DcOffsetCompensation[4];
// Highest antenna level of each band's gain table (dBm): the band's lowest
// level plus the number of gain steps; recomputed by every gain computation.
extern s8 v_rf_Pant2_GSM, v_rf_Pant2_DCS, v_rf_Pant2_PCS, v_rf_Pant2_GSM850;

// Receive gain of a burst: the 10-bit gain word for the transceiver's gain
// register and the reference level for the DSP.
struct st_rf_RxParam {
  u16 Agc;
  s16 Pref;
};

// Band codes of the layer.
inline constexpr u8 RF_BAND_GSM = 1, RF_BAND_EGSM = 2, RF_BAND_DCS = 4, RF_BAND_PCS = 8, RF_BAND_GSM850 = 16;
// Band of an ARFCN: bit 15 PCS 1900, 512-885 DCS 1800, 128-251 GSM 850, else GSM 900.
constexpr u8 rf_BandOfArfcn(u16 vp_Arfcn) {
  if (vp_Arfcn & 0x8000) return RF_BAND_PCS;
  if (vp_Arfcn >= 512 && vp_Arfcn <= 885) return RF_BAND_DCS;
  if (vp_Arfcn >= 128 && vp_Arfcn <= 251) return RF_BAND_GSM850;
  return RF_BAND_EGSM;
}

// Radio operations of the signal state and of the test tool's switch.
inline constexpr u8 RF_OP_OFF = 0, RF_OP_RX = 1, RF_OP_TX = 2, RF_OP_PROGRAMMING = 3;
// Frames of the register programming after a DSP start.
inline constexpr u8 RF_INIT_FRAMES = 25;

// Queues the transceiver frames of the programming step with vp_rf_init_frames
// frames still to go (25 down to 1) in the serial-control buffer.
void RF0_0InitRfRegisters(u8 vp_rf_init_frames);
// Copies the built-in defaults (the fitted amplifier variant's transmit tables
// and ramp shapes) into the RAM image of the radio section.
void RF0_1InitRAMRadioParameter();
// Receive gain and reference level for an expected antenna level (dBm) on an ARFCN.
void RF1_0CtrlRxGain(s8 vp_AntennaLevel, u16 vp_RadioChannel, st_rf_RxParam* pp_RxParam);
// Queues the RF signal state record (operation 0 off, 1 receive, 2 transmit,
// 3 register programming) in the command buffer.
void RF1_1CtrlRfsigState(u8 vp_RadioOperation, u8 vp_FreqBand);
// Test tool: queues the continuous receive (1) or transmit (2) register set.
void RF2_3TATSwitchRadio(u8 vp_RadioOperation, u16 vp_Frequency, u32 vp_Agc);
