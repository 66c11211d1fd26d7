// Level mapping and record checks of the layer-1 service primitives.
#include <cstddef>
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1a_prim.h"

namespace {
constexpr s16 RAW_NO_MEASUREMENT = 510;  // half-dBm value L1S uses for "no measurement"
constexpr s16 DBM_RXLEV_0 = -110;        // GSM 05.08: RXLEV 0 = -110 dBm or less
constexpr s16 DBM_RXLEV_63 = -47;        // GSM 05.08: RXLEV 63 = above -48 dBm
}  // namespace

u8 l1a2_39RxLevFromDbm(s16 vp_Dbm) {
  if (vp_Dbm == -1 || vp_Dbm == L1_RXLEV_NONE) return L1_RXLEV_NONE;
  if (vp_Dbm <= DBM_RXLEV_0) return 0;
  if (vp_Dbm >= DBM_RXLEV_63) return 63;
  return static_cast<u8>(vp_Dbm - DBM_RXLEV_0);
}

u8 l1a2_38RxLevFromHalfDbm(s16 vp_HalfDbm) {
  if (vp_HalfDbm == RAW_NO_MEASUREMENT) return L1_RXLEV_NONE;
  // Halving towards zero keeps -47.5 dBm above -48 dBm (RXLEV 63) and -110.5
  // dBm at or below -110 dBm (RXLEV 0), as GSM 05.08 ranks them.
  s16 v_Dbm = static_cast<s16>(vp_HalfDbm / 2);
  if (v_Dbm == L1_RXLEV_NONE) return L1_RXLEV_NONE;
  if (v_Dbm <= DBM_RXLEV_0) return 0;
  if (v_Dbm >= DBM_RXLEV_63) return 63;
  return static_cast<u8>(v_Dbm - DBM_RXLEV_0);
}

u32 l1a2_40CheckMapConf(u8 vp_MapConf) {
  if ((vp_MapConf & 0x01) == 0) return 0;  // SDCCH: signalling only, the mode is not used
  u8 v_Mode = static_cast<u8>((vp_MapConf >> 2) & 0x1F);
  if ((vp_MapConf & 0x02) != 0) {
    // Half rate: signalling, speech version 1, data (two rates), AMR.
    bool ok = v_Mode == 0 || v_Mode == 1 || v_Mode == 2 || v_Mode == 3 || v_Mode == 17;
    return ok ? 0 : L1A_ERR_MODE_HALF_RATE;
  }
  // Full rate adds the full-rate-only data rate and speech version 2.
  bool ok = v_Mode <= 4 || v_Mode == 9 || v_Mode == 17;
  return ok ? 0 : L1A_ERR_MODE_FULL_RATE;
}

u32 l1a2_43CheckAllocation(u8 vp_FreqBand, u8 vp_NbFreq) {
  switch (vp_FreqBand) {
    case L1_BAND_GSM900:
    case L1_BAND_EGSM900:
    case L1_BAND_DCS1800:
    case L1_BAND_PCS1900:
    case L1_BAND_GSM850:
      break;
    default:
      return L1A_ERR_ALLOC_BAND;
  }
  // The lists hold 64 frequencies: a larger count would read past them.
  if (vp_NbFreq == 0 || vp_NbFreq > L1_MA_MAX) return L1A_ERR_ALLOC_EMPTY;
  return 0;
}

u16 l1a2_44CipherKeyOffset(t_OperationType vp_Code) {
  switch (vp_Code) {
    case PH_DEDICATED_REQ:
      return static_cast<u16>(offsetof(Msg_t, Body) + offsetof(Ph_DedicatedReq_t, CiphKey));
    case PH_CIPHERING_REQ:
      return static_cast<u16>(offsetof(Msg_t, Body) + offsetof(Ph_CipheringReq_t, CiphKey));
    case MP_ciphering_req:
      return static_cast<u16>(offsetof(t_ciphering_req, ciphering) + offsetof(t_ciphering, cipherkey));
    case MP_mode_SDCCH_req:
      return static_cast<u16>(offsetof(t_mode_SDCCH_req, ciphering) + offsetof(t_ciphering, cipherkey));
    case MP_mode_TCH_req:
      return static_cast<u16>(offsetof(t_mode_TCH_req, ciphering) + offsetof(t_ciphering, cipherkey));
    default:
      return 0;
  }
}
