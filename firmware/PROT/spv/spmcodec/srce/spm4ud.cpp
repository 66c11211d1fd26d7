// Short-message codec: the user data (TP-UDL, TP-UD) and its header (GSM 03.40 9.2.3.24),
// 7-bit packing with the header's fill bits (GSM 03.38 6.1.2.1.1).
#include <cstring>

#include "spm_int.h"
#include "upv0fct.h"
#include "upv5ucs2.h"

u8 v_spm_PortAddressPresent = 0;
u16 v_spm_PortAddressSource = 0, v_spm_PortAddressDestination = 0;

namespace {

// Septets of a header of vp_UdhOctets octets (UDHL included), fill bits counted.
u16 HeaderSeptets(u16 vp_UdhOctets) { return static_cast<u16>((vp_UdhOctets * 8 + 6) / 7); }

// The elements of the header of a user data (TP-UDL first, vp_Avail octets): calls vp_Each
// for each element lying within UDHL and the data; returns the end position reached.
template <class F>
u16 Walk(const u8* pp_Ud, u16 vp_Avail, F vp_Each) {
  if (vp_Avail < 2) return 0;
  const u16 end = static_cast<u16>(pp_Ud[1] + 2 <= vp_Avail ? pp_Ud[1] + 2 : vp_Avail);
  u16 p = 2;
  while (p + 2 <= end && p + 2 + pp_Ud[p + 1] <= end) {
    vp_Each(pp_Ud[p], pp_Ud[p + 1], pp_Ud + p + 2);
    p = static_cast<u16>(p + 2 + pp_Ud[p + 1]);
  }
  return p;
}

// The 8-bit path's header walk: concatenation (8-bit reference) and the special SMS
// indication for voice, fax and e-mail.
void DecodeUserDataHeader(const u8* pp_Ud, u16 vp_Avail, t_spm_ConcatInfo* pp_Concat, bool vp_Update) {
  Walk(pp_Ud, vp_Avail, [&](u8 iei, u8 len, const u8* d) {
    if (iei == SMS_IEI_CONCAT8 && len >= 3 && d[1] > 1) {  // one part alone is no concatenation
      pp_Concat->v_ConcatFlag = 1;
      pp_Concat->v_ConcatMsgRef = d[0];
      pp_Concat->v_MaxConcatMsg = d[1];
      pp_Concat->v_ConcatSequencePos = d[2];
    } else if (iei == SMS_IEI_SPECIAL && len >= 2 && vp_Update && (d[0] & 0x7F) <= 2) {
      t_spm_SpecialMsg& e = a_spm_SpecialMsg[d[0] & 0x7F];
      e.v_MsgToBeStored = (d[0] & 0x80) ? 1 : 0;
      e.v_NbMsgWaiting = d[1];
      e.v_WaitingIndication = d[1] != 0 ? 1 : 2;
    }
  });
}

}  // namespace

u16 spm4_120Decode7BitUserData(const u8* pp_Data, u16 vp_Octets, u16 vp_Skip, u16 vp_Septets, u8* pp_Out, u16 vp_Max) {
  if (vp_Max == 0) return 0;
  u8 septets[160];
  u16 n = 0;
  for (u16 k = 0; k < vp_Septets && n < sizeof septets; ++k) {
    const u32 bit = (static_cast<u32>(vp_Skip) + k) * 7;
    const u32 o = bit / 8, shift = bit % 8;
    if (o >= vp_Octets) break;
    u16 v = static_cast<u16>(pp_Data[o] >> shift);
    if (shift > 1) {
      if (o + 1 >= vp_Octets) break;
      v = static_cast<u16>(v | pp_Data[o + 1] << (8 - shift));
    }
    septets[n++] = static_cast<u8>(v & 0x7F);
  }
  return upv0_14GsmToAsciiFormat(septets, n, pp_Out, vp_Max);
}

u16 spm4_125Pack7Bit(const u8* pp_Septets, u16 vp_Count, u16 vp_FillBits, u8* pp_Out, u16 vp_Max) {
  const u32 octets = (u32{vp_FillBits} + u32{vp_Count} * 7 + 7) / 8;
  if (octets > vp_Max) return 0;
  std::memset(pp_Out, 0, octets);
  for (u16 i = 0; i < vp_Count; ++i) {
    const u32 bit = vp_FillBits + u32{i} * 7, o = bit / 8, shift = bit % 8;
    const u8 s = pp_Septets[i] & 0x7F;
    pp_Out[o] = static_cast<u8>(pp_Out[o] | s << shift);
    if (shift > 1) pp_Out[o + 1] = static_cast<u8>(pp_Out[o + 1] | s >> (8 - shift));
  }
  return static_cast<u16>(octets);
}

bool spm4_152CheckUDHLValidity(const u8* pp_Ud, u16 vp_Avail) {
  if (vp_Avail < 2) return false;
  return Walk(pp_Ud, vp_Avail, [](u8, u8, const u8*) {}) == pp_Ud[1] + 2u;
}

u8 spm4_100DecodeUDHAndUDInBasicFormat(const u8* pp_Ud, u16 vp_Avail, u8 vp_Alphabet, bool vp_Decode, bool vp_Udhi,
                                       t_spm_ConcatInfo* pp_Concat, u8* pp_Out, bool vp_Update) {
  std::memset(pp_Concat, 0, sizeof *pp_Concat);
  std::memset(pp_Out, 0, SPM_USER_DATA_SIZE);
  if (vp_Avail < 1) return SPM_ERR_TRUNCATED;
  const u8 udl = pp_Ud[0];
  if (udl > (vp_Alphabet == SPM_ALPHABET_7_BIT ? 160 : 140)) return SPM_ERR_UDL;
  const u16 octets = spm_UdOctets(vp_Alphabet, udl);
  if (1u + octets > vp_Avail) return SPM_ERR_TRUNCATED;
  const u8* data = pp_Ud + 1;
  const u16 udh = vp_Udhi && octets >= 1 ? static_cast<u16>(data[0] + 1) : 0;  // header octets, UDHL included
  if (udh != 0) {
    t_spm_fragment_info_str f;
    if (sms2_34DecodeSmsUdh(data, octets, &f) && f.max_of_fragments > 1) {
      pp_Concat->v_ConcatFlag = 1;
      pp_Concat->v_ConcatMsgRef = static_cast<u8>(f.reference_number);
      pp_Concat->v_MaxConcatMsg = f.max_of_fragments;
      pp_Concat->v_ConcatSequencePos = f.sequence_number;
    }
    if ((f.flags & SMS_UDH_SPECIAL) && vp_Update && (f.msg_wait_ind & 0x7F) < SPM_SPECIAL_TYPES) {
      t_spm_SpecialMsg& e = a_spm_SpecialMsg[f.msg_wait_ind & 0x7F];
      const u8 c = f.msg_count[f.msg_wait_ind & 3];
      e.v_WaitingIndication = c != 0 ? 1 : 2;
      if (c != 0) e.v_NbMsgWaiting = c;
      e.v_MsgToBeStored = (f.msg_wait_ind & 0x80) ? 1 : 2;
    }
  }
  if (!vp_Decode) {  // raw: TP-UDL and the octets as they are
    std::memcpy(pp_Out, pp_Ud, 1u + octets);
    return SPM_OK;
  }
  switch (vp_Alphabet) {
    case SPM_ALPHABET_7_BIT: {
      // The text starts at the septet after the header and its fill bits.
      const u16 skip = udh != 0 ? HeaderSeptets(udh) : 0;
      const u16 chars = skip < udl ? static_cast<u16>(udl - skip) : 0;
      spm4_120Decode7BitUserData(data, octets, skip, chars, pp_Out, SPM_USER_DATA_SIZE);
      return SPM_OK;
    }
    case SPM_ALPHABET_8_BIT_DATA: {
      u16 n = udl;
      u16 from = 0;
      if (udh != 0) {
        n = udh < udl ? static_cast<u16>(udl - udh) : 0;
        from = udh < udl ? udh : udl;
        if (spm4_152CheckUDHLValidity(pp_Ud, static_cast<u16>(1 + octets)))
          DecodeUserDataHeader(pp_Ud, static_cast<u16>(1 + octets), pp_Concat, vp_Update);
      }
      if (n > SPM_USER_DATA_SIZE - 2) n = SPM_USER_DATA_SIZE - 2;
      pp_Out[0] = 0;
      pp_Out[1] = static_cast<u8>(n);
      std::memcpy(pp_Out + 2, data + from, n);
      return SPM_OK;
    }
    default: {
      const u16 from = udh < udl ? udh : udl;
      upv5_3Ucs2RecStrToUcs2AppiStr(pp_Out, data + from, SPM_USER_DATA_SIZE, static_cast<u16>(udl - from), UPV_UCS2_80);
      return SPM_OK;
    }
  }
}

namespace {

// The text form's octets for TP-UD: GSM septets (7-bit), the data (8-bit) or UCS-2 octets.
u8 TextToUd(u8 vp_Alphabet, const u8* pp_Text, u8* pp_Out, u16 vp_Max, u16* pp_Count) {
  *pp_Count = 0;
  if (vp_Alphabet == SPM_ALPHABET_8_BIT_DATA) {
    const u16 n = pp_Text[1] <= vp_Max ? pp_Text[1] : vp_Max;
    if (pp_Text[1] > vp_Max) return SPM_ERR_UDL;
    std::memcpy(pp_Out, pp_Text + 2, n);
    *pp_Count = n;
    return SPM_OK;
  }
  if (vp_Alphabet == SPM_ALPHABET_UCS2) {
    if (pp_Text[0] == UPV_UCS2_80) {
      const u16 n = static_cast<u16>(2 * pp_Text[1]);
      if (n > vp_Max || n > SPM_USER_DATA_SIZE - 2) return SPM_ERR_UDL;
      std::memcpy(pp_Out, pp_Text + 2, n);
      *pp_Count = n;
      return SPM_OK;
    }
    if (pp_Text[0] == UPV_UCS2_81 || pp_Text[0] == UPV_UCS2_82) {
      u8 rec[2 * SPM_USER_DATA_SIZE + 2];
      const u16 chars = upv5_2AllUcs2RecStrToUcs2RecStrType80(rec, pp_Text, sizeof rec, SPM_USER_DATA_SIZE);
      const u16 n = static_cast<u16>(2 * chars);
      if (n > vp_Max) return SPM_ERR_UDL;
      std::memcpy(pp_Out, rec + 1, n);
      *pp_Count = n;
      return SPM_OK;
    }
    spm_Report(SPM_REPORT_UCS2);
    return SPM_ERR_UCS2_CODING;
  }
  u8 text[SPM_USER_DATA_SIZE + 1] = {};
  std::memcpy(text, pp_Text, SPM_USER_DATA_SIZE);
  const u16 n = upv0_15AsciiToGsmFormat(text, pp_Out, vp_Max);
  if (strnlen(reinterpret_cast<const char*>(text), SPM_USER_DATA_SIZE) > n) return SPM_ERR_UDL;
  *pp_Count = n;
  return SPM_OK;
}

}  // namespace

u8 spm4_006EncodeUserDataWithHeader(u8* pp_Out, u8 vp_Alphabet, const u8* pp_Udh, u8 vp_UdhLen, const u8* pp_Text) {
  std::memset(pp_Out, 0, SPM_USER_DATA_SIZE);
  if (vp_UdhLen > 140) return SPM_ERR_UDL;
  if (vp_UdhLen != 0) std::memcpy(pp_Out + 1, pp_Udh, vp_UdhLen);
  if (vp_Alphabet == SPM_ALPHABET_8_BIT_DATA || vp_Alphabet == SPM_ALPHABET_UCS2) {
    u16 n = 0;
    const u8 r = TextToUd(vp_Alphabet, pp_Text, pp_Out + 1 + vp_UdhLen, static_cast<u16>(140 - vp_UdhLen), &n);
    if (r != SPM_OK) return r;
    pp_Out[0] = static_cast<u8>(vp_UdhLen + n);
    return SPM_OK;
  }
  const u16 skip = vp_UdhLen != 0 ? HeaderSeptets(vp_UdhLen) : 0;
  if (skip > 160) return SPM_ERR_UDL;
  u8 septets[160];
  u16 n = 0;
  const u8 r = TextToUd(vp_Alphabet, pp_Text, septets, static_cast<u16>(160 - skip), &n);
  if (r != SPM_OK) return r;
  const u16 fill = static_cast<u16>(skip * 7 - vp_UdhLen * 8);
  if (n != 0 && spm4_125Pack7Bit(septets, n, fill, pp_Out + 1 + vp_UdhLen, static_cast<u16>(140 - vp_UdhLen)) == 0)
    return SPM_ERR_UDL;
  pp_Out[0] = static_cast<u8>(skip + n);
  return SPM_OK;
}

u8 spm4_005EncodeUDHAndUDFromBasicFormat(u8* pp_Out, u8 vp_Alphabet, const t_spm_ConcatInfo*, const u8* pp_Text) {
  return spm4_006EncodeUserDataWithHeader(pp_Out, vp_Alphabet, nullptr, 0, pp_Text);
}

bool spm2_153CheckForPortAddressInUDH(const u8* pp_Ud, u16 vp_Avail) {
  v_spm_PortAddressPresent = 0;
  Walk(pp_Ud, vp_Avail, [](u8 iei, u8 len, const u8* d) {
    if (iei == SMS_IEI_PORT8 && len >= 2) {
      v_spm_PortAddressDestination = d[0], v_spm_PortAddressSource = d[1];
      v_spm_PortAddressPresent = 1;
    } else if (iei == SMS_IEI_PORT16 && len >= 4) {
      v_spm_PortAddressDestination = static_cast<u16>(d[0] << 8 | d[1]);
      v_spm_PortAddressSource = static_cast<u16>(d[2] << 8 | d[3]);
      v_spm_PortAddressPresent = 1;
    }
  });
  return v_spm_PortAddressPresent == 1;
}

bool spm2_154CheckForWCMPInUDH(const u8* pp_Ud, u16 vp_Avail) {
  bool found = false;
  Walk(pp_Ud, vp_Avail, [&found](u8 iei, u8, const u8*) { found = found || iei == SMS_IEI_WCMP; });
  return found;
}
