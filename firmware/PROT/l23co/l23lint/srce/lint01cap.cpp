// The mobile station's GPRS capability elements for GMM: MS network
// capability, MS radio access capability (CSN.1) and DRX parameter.
#include "basictypes.h"
#include "din3def.h"
#include "hfd2blk.h"
#include "l23guf.h"
#include "l23lint.h"

namespace {

// Supported-band bits of the set-up word.
constexpr u32 k_BandPgsm = 1u << 13;
constexpr u32 k_BandEgsm = 1u << 14;
constexpr u32 k_BandDcs = 1u << 15;
constexpr u32 k_BandPcs = 1u << 11;
constexpr u32 k_Band850 = 1u << 12;

// RR's band code of PCS 1900.
constexpr u8 k_FreqBandPcs = 8;

// Power classes written: class 4 for the 900 and 850 bands, class 1 for 1800/1900.
constexpr u8 k_PowerClassGsm = 4;
constexpr u8 k_PowerClassDcsPcs = 1;

// Content lengths in bits behind the 7-bit length field.
constexpr u32 k_FullContentBits = 33;
constexpr u32 k_ShortContentBits = 9;

// SMS_VALUE and SM_VALUE (switch-measure-switch and switch-measure times).
constexpr u32 k_SmsValue = 5;
constexpr u32 k_SmValue = 2;

// Writes one field and moves the cursor; a refused write leaves it at -1.
void put(u8* pp_Buffer, s32* pp_Cursor, u32 vp_Value, u32 vp_Bits) {
  if (*pp_Cursor < 0) return;
  *pp_Cursor = lint03_04Put1to32Bits(pp_Buffer, *pp_Cursor, vp_Value, vp_Bits, LINT_MS_RA_CAPA_SIZE);
}

}  // namespace

void lint01_01MsNeCapa(u8* pp_Value, u8* pp_LengthOctets, u8* pp_LengthBits) {
  // Octet 1: GEA/1 0, SM capabilities via dedicated and via GPRS channels 1,
  // UCS2 1, SS screening indicator 01, SoLSA 0, revision level indicator 0.
  pp_Value[0] = 0x74;
  // Octet 2: PFC feature mode 0, extended GEA bits GEA/2..GEA/7 = 0 1 0 0 0 0
  // (the DSP ciphers LLC frames with GEA/3 only), LCS VA capability 0.
  pp_Value[1] = 0x20;
  *pp_LengthOctets = LINT_MS_NET_CAPA_LENGTH;
  *pp_LengthBits = LINT_MS_NET_CAPA_LENGTH * 8;
}

void lint01_03MsDRXParameter(u8* pp_Value, u8* pp_LengthOctets, u8* pp_LengthBits) {
  pp_Value[0] = 0x08;  // SPLIT PG CYCLE CODE 8
  pp_Value[1] = 0x00;  // no CN-specific cycle length, no split on CCCH, non-DRX timer 0
  *pp_LengthOctets = 2;
  *pp_LengthBits = 16;
}

bool v_lint_Trace = true;

bool lint01_04Trace() { return v_lint_Trace; }

bool lint01_07AddATTInMsRaCapa(u8* pp_Buffer, s32* pp_Cursor, bool vp_Full, u8 vp_AccessTechnologyType,
                               u8 vp_PowerClass) {
  s32 c = *pp_Cursor;
  put(pp_Buffer, &c, vp_AccessTechnologyType, 4);
  put(pp_Buffer, &c, vp_Full ? k_FullContentBits : k_ShortContentBits, 7);
  put(pp_Buffer, &c, vp_PowerClass, 3);  // RF power capability
  if (vp_Full) {
    put(pp_Buffer, &c, 1, 1);     // A5 bits present
    put(pp_Buffer, &c, 0x40, 7);  // A5/1 only
  } else {
    put(pp_Buffer, &c, 0, 1);  // A5 bits absent
  }
  put(pp_Buffer, &c, 1, 1);  // ES IND
  put(pp_Buffer, &c, 1, 1);  // PS
  put(pp_Buffer, &c, 0, 1);  // VGCS
  put(pp_Buffer, &c, 0, 1);  // VBS
  if (vp_Full) {
    put(pp_Buffer, &c, 1, 1);  // multislot capability present
    put(pp_Buffer, &c, 0, 1);  // no HSCSD multislot class
    put(pp_Buffer, &c, 1, 1);  // GPRS multislot class present
    put(pp_Buffer, &c, lint02_01GetMultislotClass() & 0x1Fu, 5);
    put(pp_Buffer, &c, 0, 1);  // no extended dynamic allocation
    put(pp_Buffer, &c, 1, 1);  // SMS_VALUE and SM_VALUE present
    put(pp_Buffer, &c, k_SmsValue, 4);
    put(pp_Buffer, &c, k_SmValue, 4);
  } else {
    put(pp_Buffer, &c, 0, 1);  // multislot capability absent
  }
  if (c < 0) return false;
  *pp_Cursor = c;
  return true;
}

void lint01_02MsRaCapa(u8* pp_Out, u8* pp_LengthOctets, u8* pp_LengthBits) {
  for (u32 i = 0; i < LINT_MS_RA_CAPA_SIZE; ++i) pp_Out[i] = 0;
  *pp_LengthOctets = 0;
  *pp_LengthBits = 0;
  const u32 bands = hee_SetupParam::s_hee_Features::get();

  struct Entry {
    u8 att;
    u8 power;
  };
  Entry entries[3];
  u32 n = 0;
  if ((bands & k_BandEgsm) != 0) {
    entries[n++] = {LINT_ATT_EGSM, k_PowerClassGsm};
  } else if ((bands & k_BandPgsm) != 0) {
    entries[n++] = {LINT_ATT_PGSM, k_PowerClassGsm};
  }
  const bool dcs = (bands & k_BandDcs) != 0;
  const bool pcs = (bands & k_BandPcs) != 0;
  if (dcs && pcs) {
    const bool use_pcs = v_rrm_BandIndicator != 0 || v_rrm_FreqBandInUse == k_FreqBandPcs;
    entries[n++] = {use_pcs ? LINT_ATT_PCS1900 : LINT_ATT_DCS1800, k_PowerClassDcsPcs};
  } else if (dcs) {
    entries[n++] = {LINT_ATT_DCS1800, k_PowerClassDcsPcs};
  } else if (pcs) {
    entries[n++] = {LINT_ATT_PCS1900, k_PowerClassDcsPcs};
  }
  if ((bands & k_Band850) != 0) entries[n++] = {LINT_ATT_GSM850, k_PowerClassGsm};

  if (n == 0) {
    // No band configured: an element without an access technology would be
    // malformed, so none is written and the caller sees length 0.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LINT_ERR_NO_BAND);
    return;
  }
  s32 c = 0;
  for (u32 i = 0; i < n; ++i) {
    if (i > 0) put(pp_Out, &c, 1, 1);  // another entry follows
    if (c < 0 || !lint01_07AddATTInMsRaCapa(pp_Out, &c, i == 0, entries[i].att, entries[i].power)) return;
  }
  put(pp_Out, &c, 0, 1);  // end of the list
  if (c < 0) return;
  *pp_LengthBits = static_cast<u8>(c);
  *pp_LengthOctets = static_cast<u8>((c + 7) / 8);
}
