// Short-message codec: the EF SMSP parameter record (GSM 11.11 10.5.6): Y octets of alpha
// identifier, then indicators, TP-DA (12), service centre (12), TP-PID, TP-DCS, TP-VP.
#include <cstring>

#include "spm_int.h"
#include "upv0fct.h"
#include "upv5ucs2.h"

namespace {
constexpr u16 k_Fixed = 28;
}

u8 spm2_6DecodeSmsp(const u8* pp_Record, u16 vp_Len, t_spm_Smsp* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  pp_Out->v_Alphabet = SPM_ALPHABET_TEXT;
  if (vp_Len < k_Fixed) return SPM_ERR_TRUNCATED;
  const u16 y = static_cast<u16>(vp_Len - k_Fixed);
  if (y != 0) {
    const u8 c = pp_Record[0];
    if (c == UPV_UCS2_80 || c == UPV_UCS2_81 || c == UPV_UCS2_82) {
      pp_Out->v_Alphabet = SPM_ALPHABET_UCS2;
      upv5_3Ucs2RecStrToUcs2AppiStr(reinterpret_cast<u8*>(pp_Out->a_AlphaId), pp_Record + 1, SPM_ALPHA_SIZE,
                                    static_cast<u16>(y - 1), c);
    } else {
      upv0_14GsmToAsciiFormat(pp_Record, y < SPM_ALPHA_SIZE - 1 ? y : SPM_ALPHA_SIZE - 1,
                              reinterpret_cast<u8*>(pp_Out->a_AlphaId), SPM_ALPHA_SIZE);
    }
  }
  const u8* p = pp_Record + y;
  const u8 ind = p[0];
  pp_Out->s_ParamIndicators = ind;
  u8 r = SPM_OK;
  if (!(ind & 0x01)) {
    u16 used = 0;
    r = spm2_10DecodeTPDUAddress(p + 1, 12, &pp_Out->s_DestAdd, &used);
  }
  if (!(ind & 0x02)) {
    const u8 s = spm2_14DecodeScAddress(p + 13, 12, &pp_Out->s_ServCentAdd);
    if (r == SPM_OK) r = s;
  }
  if (!(ind & 0x04))
    spm2_11DecodePID(p[25], &pp_Out->s_PID);
  else
    pp_Out->s_PID = {SPM_NONE, SPM_NONE};
  if (!(ind & 0x08)) {
    spm2_12DecodeDCS(p[26], &pp_Out->s_DCS, true);
    if (pp_Out->s_DCS.v_Alphabet == SPM_ALPHABET_8_BIT_DATA) pp_Out->s_DCS.v_Alphabet = SPM_ALPHABET_TEXT;
  } else {
    pp_Out->s_DCS = {SPM_NONE, SPM_NONE};
  }
  if (!(ind & 0x10))
    spm2_13DecodeTimeInfo(p + 27, SPM_VPF_RELATIVE, &pp_Out->u_VP);
  else
    std::memset(&pp_Out->u_VP, 0xFF, sizeof pp_Out->u_VP);
  return r;
}

u8 spm2_79EncodeSmsp(const t_spm_Smsp* pp_In, u8* pp_Out, u16 vp_Len) {
  if (vp_Len < k_Fixed) return SPM_ERR_TRUNCATED;
  std::memset(pp_Out, 0xFF, vp_Len);
  const u16 y = static_cast<u16>(vp_Len - k_Fixed);
  if (y != 0) {
    const u8* a = reinterpret_cast<const u8*>(pp_In->a_AlphaId);
    if (pp_In->v_Alphabet != SPM_ALPHABET_UCS2) {
      u8 text[SPM_ALPHA_SIZE + 1] = {};
      std::memcpy(text, a, SPM_ALPHA_SIZE);
      upv0_15AsciiToGsmFormat(text, pp_Out, y);
    } else if (a[0] == UPV_UCS2_80) {
      pp_Out[0] = UPV_UCS2_80;
      u16 n = static_cast<u16>(2 * a[1]);
      if (n > y - 1u) n = static_cast<u16>(y - 1);
      if (n > SPM_ALPHA_SIZE - 2) n = SPM_ALPHA_SIZE - 2;
      std::memcpy(pp_Out + 1, a + 2, n);
    } else {
      pp_Out[0] = a[0];
      const u16 n = y - 1u < SPM_ALPHA_SIZE - 1u ? static_cast<u16>(y - 1) : static_cast<u16>(SPM_ALPHA_SIZE - 1);
      std::memcpy(pp_Out + 1, a + 1, n);
    }
  }
  u8* p = pp_Out + y;
  u8 ind = 0xFF, r = SPM_OK;
  const u8 present = static_cast<u8>(~pp_In->s_ParamIndicators);
  if (present & 0x01) {
    u8 da[12];
    if (spm2_46NbBytesForDecodedTPDUAdd(&pp_In->s_DestAdd) > 12 ||
        spm2_38EncodeTPDUAddress(&pp_In->s_DestAdd, da, sizeof da) == 0) {
      spm_Report(SPM_REPORT_SMSP_DA);  // refused: the field stays free
      r = SPM_ERR_ADDRESS;
    } else {
      std::memcpy(p + 1, da, spm2_47NbBytesForEncodedTPDUAdd(da[0]));
      ind &= static_cast<u8>(~0x01);
    }
  }
  if (present & 0x02) {
    u8 sc[12];
    std::memset(sc, 0xFF, sizeof sc);
    if (spm2_42EncodeScAddress(&pp_In->s_ServCentAdd, sc) != 0) {
      std::memcpy(p + 13, sc, sizeof sc);
      ind &= static_cast<u8>(~0x02);
    } else if (r == SPM_OK) {
      r = SPM_ERR_ADDRESS;
    }
  }
  if (present & 0x04) {
    p[25] = spm2_39EncodePID(&pp_In->s_PID);
    ind &= static_cast<u8>(~0x04);
  }
  if (present & 0x08) {
    p[26] = spm2_40EncodeDCS(&pp_In->s_DCS);
    ind &= static_cast<u8>(~0x08);
  }
  if (present & 0x10) {
    p[27] = spm2_44EncodeRelativeTime(&pp_In->u_VP.s_RelTime);
    ind &= static_cast<u8>(~0x10);
  }
  p[0] = ind;
  return r;
}
