// RF driver: the transceiver's register programming after a DSP start and the
// built-in calibration defaults.
#include "basictypes.h"

#include "bai.h"
#include "dspif.h"
#include "henif.h"
#include "hfd2bb.h"
#include "pa.h"
#include "rf.h"
#include "rf_int.h"

s32 v_rf_RadioTemperature = 0;
s16 a_rf_DcOffsetCompensation[4] = {0, 0, 0, 0};

namespace {
// Frames with the transceiver's configuration values: R08 carries the low four
// bits of its value in bits 14 to 11.
u32 rf_R08(u32 vp_Tail) {
  return (static_cast<u32>(s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config08h & 0xF) << 11) | vp_Tail;
}
u32 rf_R03() { return (static_cast<u32>(s_hee_EepromBaseBand.s_TransceiverParam.v_rf_DcxoCdac) << 6) | 0x0C604003u; }
constexpr u32 RF_R04 = 0x0C604004u;
// The calibration channels of the programming: 37 (GSM) and 698 (DCS).
constexpr u32 RF_R21_CH37 = 0x0C600961u, RF_R21_CH698 = 0x0C60AEA1u;
}  // namespace

u32 rf_R05(u32 vp_Tail) {
  const u32 p = s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.get();
  return ((p & 0x1F80) << 8) | ((p & 0x7F) << 7) | vp_Tail;
}

u32 rf_R21(u16 vp_Arfcn) {
  return (static_cast<u32>(vp_Arfcn & 0x3FF) << 6) | (rf_BandOfArfcn(vp_Arfcn) == RF_BAND_PCS ? 0x10000u : 0u) |
         0x0C600021u;
}

void rf_QueueFrames(const u32* pp_Frames, u8 vp_Count) {
  // Class 0x02, length, the current job (not advanced), 3 x frames, frames.
  u16 r[4 + 2 * 4];
  if (vp_Count > 4) vp_Count = 4;
  r[0] = static_cast<u16>(0x0200 + 4 + 2 * vp_Count);
  r[1] = v_dsp_JobId;
  r[2] = static_cast<u16>(3 * vp_Count);
  r[3] = vp_Count;
  for (u8 i = 0; i < vp_Count; ++i) {
    r[4 + 2 * i] = static_cast<u16>(pp_Frames[i] >> 16);
    r[5 + 2 * i] = static_cast<u16>(pp_Frames[i]);
  }
  DSP0_0AppendSerial(r, 4 + 2 * static_cast<std::size_t>(vp_Count));
}

void RF0_0InitRfRegisters(u8 vp_rf_init_frames) {
  switch (vp_rf_init_frames) {
    case 23: {
      const u32 f[4] = {RF_R04, rf_R03(), rf_R05(0x0C600005u), rf_R08(0x0C620008u)};
      rf_QueueFrames(f, 4);
      BAI3_2ResetAFC();
      break;
    }
    case 9: {
      const u32 f[4] = {rf_R05(0x0C600045u), RF_R20_FIXED, RF_R21_CH37, rf_R08(0x0C620208u)};
      rf_QueueFrames(f, 4);
      break;
    }
    case 8:
    case 5:
      RF1_1CtrlRfsigState(RF_OP_PROGRAMMING, 0);
      break;
    case 7:
    case 2:
      RF1_1CtrlRfsigState(RF_OP_OFF, 0);
      break;
    case 6: {
      const u32 f[3] = {RF_R20_FIXED, RF_R21_CH698, rf_R08(0x0C620308u)};
      rf_QueueFrames(f, 3);
      break;
    }
    case 1: {
      const u32 f[1] = {rf_R05(0x0C600005u)};
      rf_QueueFrames(f, 1);
      break;
    }
    default:  // the other frames of the countdown queue nothing
      break;
  }
}

void RF0_1InitRAMRadioParameter() {
  const t_hee_DefaultEepromBaseBand& d = s_hee_DefaultEepromBaseBand;
  t_hee_EepromBaseBand& r = s_hee_EepromBaseBand;
  const bool second = henif_PaTypeSource2();
  r.s_Header = d.s_Header;
  r.s_Rx_GSM = d.s_Rx_GSM;
  r.s_Rx_DCS = d.s_Rx_DCS;
  r.s_Rx_PCS = d.s_Rx_PCS;
  r.s_Rx_GSM850 = d.s_Rx_GSM850;
  r.s_Rx_Generic = d.s_Rx_Generic;
  r.s_TransceiverParam = d.s_TransceiverParam;
  r.s_Dcxo_Afc_Param = d.s_Dcxo_Afc_Param;
  r.s_Generic = d.s_Generic;
  r.s_pa_Tx = second ? d.s_pa2_Tx : d.s_pa1_Tx;
  r.s_pa_Hamming_Parameters = second ? d.s_pa2_Hamming_Parameters : d.s_pa1_Hamming_Parameters;
  // The shape pointers already point into the image; the PA driver's copy of
  // the temperature bounds is taken again so that it follows the defaults.
  PA0_2InitHammingValue();
}
