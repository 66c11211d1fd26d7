// RF driver: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern s32 v_rf_RadioTemperature;
// Transceiver values of the calibration: crystal DAC start value and the
// configuration words of registers 0x05 and 0x08.
extern u16 v_rf_DcxoCdac, v_rf_Config05h, v_rf_Config08h;
// Receive DC-offset compensation: I1, Q1, I2, Q2 as measured by the DSP.
extern s16 a_rf_DcOffsetCompensation[4];
// Transceiver set-up at the DSP start (RAM copy of the radio parameters), the
// refresh of its registers by serial-control records in the first frames, and
// the radio signal state (operation, band).
void RF0_1InitRAMRadioParameter();
void RF0_0InitRfRegisters();
void RF1_1CtrlRfsigState(u8 vp_Operation, u8 vp_Band);
// Receive gain of a burst: the 10-bit gain word for the transceiver's gain
// register and the reference level for the DSP.
struct st_rf_RxParam {
  u16 Agc;
  s16 Pref;
};
// Receive gain and reference level for an expected antenna level (dBm) on an ARFCN.
void RF1_0CtrlRxGain(s8 vp_AntennaLevel, u16 vp_RadioChannel, st_rf_RxParam* pp_RxParam);
