// FM tuner: frequency arithmetic and the transfer of the register image.
#include "basictypes.h"
#include "hfm_priv.h"

u8 WriteRegs[10];
u8 ReadRegs[4];

u16 dfm1_02ConvertDecToFreq(u16 vp_Dec, u8) { return static_cast<u16>(DFM_BAND_LOW + 5 * (vp_Dec & 0x3FF)); }

u16 dfm1_01ConvertFreqToDec(u16 vp_Freq, u8) {
  if (vp_Freq < DFM_BAND_LOW) vp_Freq = DFM_BAND_HIGH;
  if (vp_Freq > DFM_BAND_HIGH) vp_Freq = DFM_BAND_LOW;
  return static_cast<u16>((vp_Freq - DFM_BAND_LOW) / 5);
}

bool dfm1_03CheckBandLimit(u16* pp_Freq) {
  if (*pp_Freq < DFM_BAND_LOW) {
    *pp_Freq = DFM_BAND_HIGH;
    return false;
  }
  if (*pp_Freq > DFM_BAND_HIGH) {
    *pp_Freq = DFM_BAND_LOW;
    return false;
  }
  return true;
}

// Writes the 10-byte image (skipped, and successful, while the tuner is unpowered).
u8 dfm1_04WriteParam(u8 ID) {
  if (!dfm0_PowerLineOn()) return 1;
  return dfm2_00WriteRegister(WriteRegs, sizeof(WriteRegs), ID) != 0 ? 1 : 0;  // else "dfm1_04WriteParam ERROR"
}

// Reads the 4 status bytes (skipped, and successful, while the tuner is unpowered).
u8 dfm1_05ReadParam(u8 ID) {
  if (!dfm0_PowerLineOn()) return 1;
  return dfm2_00ReadRegister(ReadRegs, sizeof(ReadRegs), ID) != 0 ? 1 : 0;  // else "dfm1_05ReadParam ERROR"
}
