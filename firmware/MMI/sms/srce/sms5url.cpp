// Callback-URL messages: whether a message's text opens with the header "//CBURL ".
#include "sms.h"

namespace {

constexpr u8 k_CbUrlHeader[SMS_CBURL_HEADER_LENGTH] = {'/', '/', 'C', 'B', 'U', 'R', 'L', ' '};
constexpr u8 k_Alphabet7Bit = 0, k_Alphabet8Bit = 1;

// Septet vp_Index of GSM 7-bit packed data (GSM 03.38 6.1.2.1.1); the caller has checked that
// its octets exist.
u8 Septet(const u8* pp_Data, u16 vp_Index) {
  const u32 bit = static_cast<u32>(vp_Index) * 7;
  const u32 at = bit / 8, shift = bit % 8;
  u32 v = static_cast<u32>(pp_Data[at]) >> shift;
  if (shift > 1) v |= static_cast<u32>(pp_Data[at + 1]) << (8 - shift);
  return static_cast<u8>(v & 0x7F);
}

}  // namespace

bool sms5_13CheckCallbackUrl(const u8* pp_Ud, u16 vp_Avail, u8 vp_Alphabet, bool vp_HasHeader) {
  if (pp_Ud == nullptr || vp_Avail < 2) return false;
  const u8 udl = pp_Ud[0];
  const u8* ud = pp_Ud + 1;
  const u16 octets = static_cast<u16>(vp_Avail - 1);  // octets of TP-UD that exist
  // The header (its length octet first) comes before the text.
  const u16 head = vp_HasHeader ? static_cast<u16>(ud[0] + 1) : 0;
  if (vp_Alphabet == k_Alphabet7Bit) {
    // TP-UDL counts septets; the text starts at the septet boundary after the header.
    const u16 first = static_cast<u16>((head * 8 + 6) / 7);
    const u16 last = static_cast<u16>(first + SMS_CBURL_HEADER_LENGTH - 1);
    if (last >= udl || (static_cast<u32>(last) * 7 + 6) / 8 >= octets) return false;
    for (u16 i = 0; i < SMS_CBURL_HEADER_LENGTH; ++i)
      if (Septet(ud, static_cast<u16>(first + i)) != k_CbUrlHeader[i]) return false;
    return true;
  }
  // 8-bit data: a character an octet; UCS-2: two octets, the high one first.
  const u16 width = vp_Alphabet == k_Alphabet8Bit ? 1 : 2;
  const u16 end = static_cast<u16>(head + SMS_CBURL_HEADER_LENGTH * width);
  if (end > udl || end > octets) return false;
  for (u16 i = 0; i < SMS_CBURL_HEADER_LENGTH; ++i) {
    const u8* c = ud + head + i * width;
    if (width == 2 && c[0] != 0) return false;
    if (c[width - 1] != k_CbUrlHeader[i]) return false;
  }
  return true;
}
