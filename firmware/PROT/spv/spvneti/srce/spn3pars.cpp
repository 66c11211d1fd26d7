// Network supervisor: decoding of what the SIM holds for the network names, the
// PLMN lists and the home PLMN, and the small computations on them. SIM contents
// are outside input: every decoder reads only the octets it is given.
#include <cstring>

#include "spn_priv.h"
#include "upvi.h"

namespace {

// The digits of a PLMN word (MCC nibbles MCC2 MCC1 F MCC3; MNC octet MNC2 MNC1 or
// nibbles MNC2 MNC1 F MNC3): mcc[3], mnc[3] with mnc[2] 0xF for a 2-digit MNC.
void Digits(u16 vp_Mcc, u16 vp_Mnc, u8* pp_Mcc, u8* pp_Mnc) {
  pp_Mcc[0] = (vp_Mcc >> 8) & 0x0F;
  pp_Mcc[1] = (vp_Mcc >> 12) & 0x0F;
  pp_Mcc[2] = vp_Mcc & 0x0F;
  if (vp_Mnc > 0xFF) {
    pp_Mnc[0] = (vp_Mnc >> 8) & 0x0F;
    pp_Mnc[1] = (vp_Mnc >> 12) & 0x0F;
    pp_Mnc[2] = vp_Mnc & 0x0F;
  } else {
    pp_Mnc[0] = vp_Mnc & 0x0F;
    pp_Mnc[1] = (vp_Mnc >> 4) & 0x0F;
    pp_Mnc[2] = 0x0F;
  }
}

constexpr u8 k_AnyDigit = 0x0D;

bool DigitMatches(u8 vp_Rec, u8 vp_Visited) { return vp_Rec == vp_Visited || vp_Rec == k_AnyDigit; }

constexpr u8 k_NitzMaxText = 60;

}  // namespace

void spn1_130DecodeSpnFile(const u8* pp_Data, u16 vp_Length, t_spn_SpnInfo* pp_Out) {
  if (pp_Out == nullptr) return;
  std::memset(pp_Out->a_SpName, 0, sizeof pp_Out->a_SpName);
  pp_Out->v_Coding = UPV_CODING_UNKNOWN;
  pp_Out->v_DispCondition = 255;
  pp_Out->v_FirstOctet = 255;
  if (pp_Data == nullptr || vp_Length == 0) return;
  pp_Out->v_FirstOctet = pp_Data[0];
  pp_Out->v_DispCondition = pp_Data[0] & 0x01;
  const u8* name = pp_Data + 1;
  const u16 n = static_cast<u16>(vp_Length - 1);
  u8* out = reinterpret_cast<u8*>(pp_Out->a_SpName);
  const u8 coding = upv0_7DecodGsmCoding(n != 0 ? name : nullptr);
  if (coding == UPV_CODING_UCS2) {
    // The record's octets after its coding octet, in the application form.
    upv5_3Ucs2RecStrToUcs2AppiStr(out, name + 1, SPN_NAME_SIZE, static_cast<u16>(n - 1), name[0]);
    pp_Out->v_Coding = coding;
    return;
  }
  pp_Out->v_Coding = upv0_8DecodGsmFormat(name, n, out, SPN_NAME_SIZE);
  pp_Out->a_SpName[SPN_NAME_SIZE - 1] = 0;
}

u8 spn1_131DecodeOperatorName(const u8* pp_Data, u16 vp_Length, char* pp_Out) {
  if (pp_Out == nullptr) return SPN_NO_ALPHABET;
  std::memset(pp_Out, 0, SPN_NAME_SIZE);
  if (pp_Data == nullptr || vp_Length == 0) return SPN_NO_ALPHABET;
  const u16 n =
      upv0_12AllGsmFormatsToPCCFormat(pp_Data, vp_Length, reinterpret_cast<u8*>(pp_Out), SPN_NAME_SIZE, UPV_DCS_OCTET);
  return n != 0 ? UPV_CODING_GSM : SPN_NO_ALPHABET;
}

bool spn1_132DecodeOplRecord(const u8* pp_Data, u16 vp_Length, t_spn_OplRecord* pp_Out) {
  if (pp_Data == nullptr || pp_Out == nullptr || vp_Length < 8) return false;
  if (pp_Data[0] == 0xFF || pp_Data[1] == 0xFF || pp_Data[2] == 0xFF) return false;
  std::memcpy(pp_Out->a_MccMnc, pp_Data, 3);
  pp_Out->v_LacIdentity1 = static_cast<u16>((pp_Data[3] << 8) | pp_Data[4]);
  pp_Out->v_LacIdentity2 = static_cast<u16>((pp_Data[5] << 8) | pp_Data[6]);
  pp_Out->v_PnnRecordPointer = pp_Data[7];
  return true;
}

void spn1_151DecodeNitzNetworkName(const u8* pp_Value, u16 vp_Length, t_spn_PnnName* pp_Out) {
  if (pp_Out == nullptr) return;
  std::memset(pp_Out->a_Text, 0, sizeof pp_Out->a_Text);
  pp_Out->v_PnnNameAlphabet = SPN_NO_ALPHABET;
  pp_Out->v_AddCountryInitials = 255;
  if (pp_Value == nullptr || vp_Length <= 1) return;  // no text
  const u8 coding = pp_Value[0];
  const u8 scheme = (coding >> 4) & 0x07, spare = coding & 0x07;
  const u16 octets = static_cast<u16>(vp_Length - 1);
  u8 text[k_NitzMaxText + 1] = {};
  switch (scheme) {
    case 0: {  // GSM default alphabet, packed (GSM 03.38)
      u32 chars = static_cast<u32>(octets) * 8 / 7;
      // Seven spare bits in the last octet leave room for one septet that is no character.
      if (chars % 8 == 0 && spare == 7) --chars;
      if (chars > k_NitzMaxText) chars = k_NitzMaxText;
      upv0_16Coding7BitsToAscii(pp_Value + 1, static_cast<u16>(chars), text, sizeof text);
      pp_Out->v_PnnNameAlphabet = UPV_ALPHABET_GSM;
      break;
    }
    case 1:  // UCS-2
      upv5_3Ucs2RecStrToUcs2AppiStr(text, pp_Value + 1, k_NitzMaxText, octets, UPV_UCS2_80);
      pp_Out->v_PnnNameAlphabet = UPV_UCS2_80;
      break;
    default:
      spn0_Report(SPN_ERR_NAME_CODING);
      return;
  }
  pp_Out->v_AddCountryInitials = (coding >> 3) & 0x01;
  std::memcpy(pp_Out->a_Text, text, SPN_NAME_SIZE);
  if (scheme == 0) {
    pp_Out->a_Text[SPN_NAME_SIZE - 1] = 0;
  } else if (static_cast<u8>(pp_Out->a_Text[1]) > (SPN_NAME_SIZE - 2) / 2) {
    pp_Out->a_Text[1] = (SPN_NAME_SIZE - 2) / 2;  // the characters that were kept
  }
}

void spn1_133DecodePnnRecord(const u8* pp_Data, u16 vp_Length, t_spn_PnnName* pp_Out) {
  constexpr u8 k_FullNameTag = 0x43;
  if (pp_Data == nullptr || vp_Length < 2 || pp_Data[0] != k_FullNameTag) {
    spn1_151DecodeNitzNetworkName(nullptr, 0, pp_Out);
    return;
  }
  u16 len = pp_Data[1];
  if (len > vp_Length - 2) len = static_cast<u16>(vp_Length - 2);  // a length beyond the record
  spn1_151DecodeNitzNetworkName(pp_Data + 2, len, pp_Out);
}

// Whether an OPL record names the network (digits equal or the wildcard; a 2-digit
// record MNC only for a 2-digit network and a 3-digit one only for a 3-digit network).
bool spn1_191OplMatches(const t_spn_OplRecord* pp_Rec, u16 vp_Mcc, u16 vp_Mnc) {
  u8 mcc[3], mnc[3];
  Digits(vp_Mcc, vp_Mnc, mcc, mnc);
  const u8* a = pp_Rec->a_MccMnc;
  const u8 rmcc[3] = {static_cast<u8>(a[0] & 0x0F), static_cast<u8>(a[0] >> 4), static_cast<u8>(a[1] & 0x0F)};
  const u8 rmnc[3] = {static_cast<u8>(a[2] & 0x0F), static_cast<u8>(a[2] >> 4), static_cast<u8>(a[1] >> 4)};
  for (u8 i = 0; i < 3; ++i)
    if (!DigitMatches(rmcc[i], mcc[i])) return false;
  if (!DigitMatches(rmnc[0], mnc[0]) || !DigitMatches(rmnc[1], mnc[1])) return false;
  if (rmnc[2] == 0x0F) return mnc[2] == 0x0F;
  return mnc[2] != 0x0F && DigitMatches(rmnc[2], mnc[2]);
}

u8 spn1_134MatchOpl(const t_spn_OplRecord* pp_Opl, u8 vp_Count, u16 vp_Mcc, u16 vp_Mnc, u16 vp_Lac, u8 vp_PnnCount) {
  if (pp_Opl == nullptr || vp_Mcc == SPN_NONE || vp_Mnc == SPN_NONE) return 0;
  for (u8 i = 0; i < vp_Count; ++i) {
    const t_spn_OplRecord& r = pp_Opl[i];
    if (!spn1_191OplMatches(&r, vp_Mcc, vp_Mnc)) continue;
    if (r.v_LacIdentity1 > r.v_LacIdentity2 || r.v_LacIdentity1 == 0xFFFF || r.v_LacIdentity2 == 0xFFFF) continue;
    if (vp_Lac < r.v_LacIdentity1 || vp_Lac > r.v_LacIdentity2) continue;
    const u8 p = r.v_PnnRecordPointer;
    return p == 0 || p == 255 || p > vp_PnnCount ? 0 : p;
  }
  return 0;
}

u8 spn1_135DecodePlmnSel(const u8* pp_Data, u16 vp_Length, t_spn_PlmnEntry* pp_Out, u8 vp_Max) {
  if (pp_Data == nullptr || pp_Out == nullptr) return 0;
  u8 n = 0;
  for (u16 at = 0; at + 3 <= vp_Length && n < vp_Max; at = static_cast<u16>(at + 3)) {
    const u8* e = pp_Data + at;
    if (e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF) continue;
    upv3_50GetPlmnElements(3, e, &pp_Out[n].v_Mcc, &pp_Out[n].v_Mnc);
    if (pp_Out[n].v_Mcc == SPN_NONE) continue;
    pp_Out[n].v_Allowed = 255;
    ++n;
  }
  return n;
}

void spn1_136MarkForbidden(const u8* pp_Fplmn, u16 vp_Length, t_spn_PlmnEntry* pp_List, u8 vp_Count) {
  if (pp_Fplmn == nullptr || pp_List == nullptr) return;
  for (u16 at = 0; at + 3 <= vp_Length; at = static_cast<u16>(at + 3)) {
    u16 mcc = SPN_NONE, mnc = SPN_NONE;
    upv3_50GetPlmnElements(3, pp_Fplmn + at, &mcc, &mnc);
    if (mcc == SPN_NONE) continue;
    for (u8 i = 0; i < vp_Count; ++i)
      if (pp_List[i].v_Mcc == mcc && pp_List[i].v_Mnc == mnc) pp_List[i].v_Allowed = 0;
  }
}

void spn1_138HomePlmnOfImsi(const u8* pp_Imsi, u16* pp_Mcc, u16* pp_Mnc) {
  u16 mcc = SPN_NONE, mnc = SPN_NONE;
  if (pp_Imsi != nullptr) {
    // EF IMSI: digit 1 in the high nibble of the first octet (beside the parity), then two
    // digits per octet, low nibble first.
    const u8 d1 = pp_Imsi[0] >> 4, d2 = pp_Imsi[1] & 0x0F, d3 = pp_Imsi[1] >> 4, d4 = pp_Imsi[2] & 0x0F,
             d5 = pp_Imsi[2] >> 4, d6 = pp_Imsi[3] & 0x0F;
    mcc = static_cast<u16>((d2 << 12) | (d1 << 8) | 0xF0 | d3);
    const u16 country = static_cast<u16>(d1 * 100 + d2 * 10 + d3);
    // Three-digit MNCs: North America (310-316, 302) and the test network 001 with MNC 001.
    const bool three = (country >= 310 && country <= 316) || country == 302 || (country == 1 && d5 == 0 && d6 == 1);
    mnc = three ? static_cast<u16>((d5 << 12) | (d4 << 8) | 0xF0 | d6) : static_cast<u16>((d5 << 4) | d4);
  }
  if (pp_Mcc != nullptr) *pp_Mcc = mcc;
  if (pp_Mnc != nullptr) *pp_Mnc = mnc;
}

u32 spn1_139DetachTicks(u32 vp_Seconds) {
  if (vp_Seconds == 0 || vp_Seconds == 0xFFFFFFFF) return 0;
  // A tick is two TDMA frames of 4.615 ms: d s = d * 1,000,000 / 4,615 frames. In 64 bits,
  // so that no delay wraps; the longest the kernel's count holds is kept.
  const u64 ticks = static_cast<u64>(vp_Seconds) * 1000000u / 4615u / 2u + 1u;
  return ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(ticks);
}

bool spn1_140PageCoordinates(const char* pp_Text, u8 vp_Length, u32* pp_X, u32* pp_Y) {
  constexpr u8 k_Digits = 6;
  if (pp_Text == nullptr || vp_Length != 2 * k_Digits) return false;
  u32 v[2] = {0, 0};
  for (u8 i = 0; i < 2 * k_Digits; ++i) {
    const char c = pp_Text[i];
    if (c < '0' || c > '9') return false;
    v[i / k_Digits] = v[i / k_Digits] * 10 + static_cast<u32>(c - '0');
  }
  if (pp_X != nullptr) *pp_X = v[0];
  if (pp_Y != nullptr) *pp_Y = v[1];
  return true;
}
