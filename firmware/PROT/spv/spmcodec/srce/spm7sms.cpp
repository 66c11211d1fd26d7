// The messaging library's codec, which the SMS supervisor and the messaging application share:
// the user-data header parser, the TP address encoder, the callback-URL test and the dump trace.
#include <cstring>

#include "rtkgener.h"
#include "spmcodec.h"
#include "tra.h"

bool sms2_34DecodeSmsUdh(const u8* pp_Udh, u16 vp_Avail, t_spm_fragment_info_str* pp_Info) {
  std::memset(pp_Info, 0, sizeof *pp_Info);
  if (pp_Udh == nullptr || vp_Avail == 0) return false;
  const u16 udhl = pp_Udh[0];
  // The elements lie in octets 1..end; past the octets that exist nothing is read.
  const u16 end = static_cast<u16>(udhl + 1 <= vp_Avail ? udhl + 1 : vp_Avail);
  u16 p = 1;
  while (p + 2 <= end) {
    const u8 iei = pp_Udh[p], len = pp_Udh[p + 1];
    if (p + 2 + len > end) return false;  // runs past the header
    const u8* d = pp_Udh + p + 2;
    switch (iei) {
      case SMS_IEI_CONCAT8:
        if (len == 3) {
          pp_Info->flags |= SMS_UDH_CONCAT8;
          pp_Info->reference_number = d[0], pp_Info->max_of_fragments = d[1], pp_Info->sequence_number = d[2];
        }
        break;
      case SMS_IEI_CONCAT16:
        if (len == 4) {
          pp_Info->flags |= SMS_UDH_CONCAT16;
          pp_Info->reference_number = static_cast<u16>(d[0] << 8 | d[1]);
          pp_Info->max_of_fragments = d[2], pp_Info->sequence_number = d[3];
        }
        break;
      case SMS_IEI_SPECIAL:
        if (len == 2) {
          pp_Info->flags |= SMS_UDH_SPECIAL;
          pp_Info->msg_wait_ind = d[0];
          pp_Info->msg_count[d[0] & 3] = d[1];
        }
        break;
      case SMS_IEI_PORT8:
        if (len == 2) {
          pp_Info->flags |= SMS_UDH_PORT8;
          pp_Info->port_number = d[0], pp_Info->originator_port_number = d[1];
        }
        break;
      case SMS_IEI_PORT16:
        if (len == 4) {
          pp_Info->flags |= SMS_UDH_PORT16;
          pp_Info->port_number = static_cast<u16>(d[0] << 8 | d[1]);
          pp_Info->originator_port_number = static_cast<u16>(d[2] << 8 | d[3]);
        }
        break;
      case SMS_IEI_WCMP:
        pp_Info->flags |= SMS_UDH_WCMP;
        break;
      default:
        break;
    }
    p = static_cast<u16>(p + 2 + len);
  }
  return p == udhl + 1;
}

namespace {

u8 DigitCode(char c) {
  if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
  switch (c) {
    case '*':
      return 0xA;
    case '#':
      return 0xB;
    case 'a':
      return 0xC;
    case 'b':
      return 0xD;
    case 'c':
      return 0xE;
    default:
      return 0xFF;
  }
}

}  // namespace

u8 sms2_36EncodeTpAddress(u8 vp_TonNpi, u8 vp_Config, const char* pp_Text, u8* pp_Out, u8 vp_Max) {
  if (pp_Text == nullptr || pp_Out == nullptr || vp_Max < 2) return 0;
  if ((vp_TonNpi & 0xF0) == 0xD0 && vp_Config == 255) {
    // The handset's characters below 0x80 are the GSM default alphabet's own codes; an
    // address holds at most 11 of them (10 octets of value).
    const std::size_t chars = std::strlen(pp_Text);
    if (chars > 11) return 0;
    u8 packed[10] = {};
    for (std::size_t i = 0; i < chars; ++i) {
      const u8 c = static_cast<u8>(pp_Text[i]);
      if (c >= 0x80) return 0;
      const std::size_t bit = i * 7;
      packed[bit / 8] = static_cast<u8>(packed[bit / 8] | (c << (bit % 8)));
      if (bit % 8 > 1) packed[bit / 8 + 1] = static_cast<u8>(packed[bit / 8 + 1] | (c >> (8 - bit % 8)));
    }
    const u8 octets = static_cast<u8>((chars * 7 + 7) / 8);
    if (2u + octets > vp_Max) return 0;
    pp_Out[0] = static_cast<u8>((chars * 7 + 3) / 4);
    pp_Out[1] = vp_TonNpi;
    std::memcpy(pp_Out + 2, packed, octets);
    return static_cast<u8>(2 + octets);
  }
  const char* t = pp_Text;
  u8 ton = vp_TonNpi;
  if (*t == '+') {
    ++t;
    ton = ton == 0xFF || ton == 0 || (ton & 0x70) == 0 ? 0x91 : static_cast<u8>((ton & 0x8F) | 0x10);
  } else if (ton == 0xFF || ton == 0) {
    ton = 0x81;
  }
  const std::size_t digits = std::strlen(t);
  if (digits > 20 || 2u + (digits + 1) / 2 > vp_Max) return 0;
  for (std::size_t i = 0; i < digits; ++i)
    if (DigitCode(t[i]) == 0xFF) return 0;
  pp_Out[0] = static_cast<u8>(digits);
  pp_Out[1] = static_cast<u8>(ton | 0x80);
  for (std::size_t i = 0; i < digits; i += 2) {
    const u8 lo = DigitCode(t[i]), hi = i + 1 < digits ? DigitCode(t[i + 1]) : 0xF;
    pp_Out[2 + i / 2] = static_cast<u8>(hi << 4 | lo);
  }
  return static_cast<u8>(2 + (digits + 1) / 2);
}

// ---- Callback-URL messages: whether a message's text opens with the header "//CBURL ".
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

// ---- The dump trace.
namespace {
constexpr u8 k_TextCode = 255;  // an application trace with a text part
}

void sms2_61dump(const char* pp_Title, const u8* pp_Data, u16 vp_Length) {
  if (!IsTraceEnable()) return;
  t_ProcessIdentityFields id = {};
  Rtk05_12GetCurrentProcessIdentity(&id);
  const u16 n = pp_Data == nullptr ? 0 : vp_Length < SMS_DUMP_MAX ? vp_Length : SMS_DUMP_MAX;
  tra1_2TraceApplOutput(id.v_ProcessName, id.v_FsmInstance, k_TextCode, reinterpret_cast<const u8*>(pp_Title),
                        static_cast<s16>(n), pp_Data);
}
