// Cell broadcast supervisor: the identifier lists of EF CBMI and EF CBMID and the decoding of
// a page (GSM 03.41 9.4.1.2: serial number, message identifier, data coding scheme, page
// parameter, 82 octets of content). Pages come from the air: everything is read within the
// octets given.
#include <cstring>

#include "din3def.h"
#include "spvcbi.h"
#include "upv0fct.h"
#include "upv5ucs2.h"

namespace {
constexpr u16 k_Content = 82;
constexpr char k_Cr = '\r';
}  // namespace

u8 spb2_ReadIdentifiers(const u8* pp_Data, u16 vp_Len, u16* pp_Ids, u8 vp_Max) {
  u8 n = 0;
  for (u16 i = 0; pp_Data != nullptr && n < vp_Max && i + 1u < vp_Len; i = static_cast<u16>(i + 2)) {
    const u16 id = static_cast<u16>(pp_Data[i] << 8 | pp_Data[i + 1]);
    if (id == 0xFFFF) break;
    pp_Ids[n++] = id;
  }
  for (u8 k = n; k < vp_Max; ++k) pp_Ids[k] = 0xFFFF;
  return n;
}

void spb2_7DecodeSmsCb(const u8* pp_Page, u16 vp_Len, t_spb_DecodedSmsCb* o) {
  u8 p[SPB_PAGE];
  std::memset(p, 0, sizeof p);
  if (pp_Page != nullptr && vp_Len != 0) std::memcpy(p, pp_Page, vp_Len < SPB_PAGE ? vp_Len : SPB_PAGE);
  std::memset(o, 0, sizeof *o);
  o->s_SerialNumber.v_GeoScope = static_cast<u8>(p[0] >> 6);
  o->s_SerialNumber.v_MsgCode = static_cast<u16>((p[0] & 0x3F) << 4 | p[1] >> 4);
  o->s_SerialNumber.v_UpdateNumber = static_cast<u8>(p[1] & 0x0F);
  o->v_MsgId = static_cast<u16>(p[2] << 8 | p[3]);
  t_upv_DataCodingScheme dcs = {};
  upv0_83DcsDecoding(p[4], &dcs);
  o->v_Alphabet = dcs.v_Alphabet, o->v_Class = dcs.v_Class, o->v_Language = dcs.v_Language;
  o->s_Page.v_MaxPages = (p[5] & 0x0F) == 0 ? 1 : static_cast<u8>(p[5] & 0x0F);
  o->s_Page.v_PageNumber = (p[5] >> 4) == 0 ? 1 : static_cast<u8>(p[5] >> 4);
  const u8* c = p + 6;
  if (dcs.v_Alphabet == UPV_ALPHABET_8BIT) {
    o->a_Data[0] = 0;
    o->a_Data[1] = static_cast<char>(k_Content);
    std::memcpy(o->a_Data + 2, c, k_Content);
    return;
  }
  if (dcs.v_Alphabet == UPV_ALPHABET_UCS2) {
    u16 from = 0, n = k_Content;
    if (p[4] == 0x11) {  // the language in the first two octets (GSM 03.38 5)
      from = 2, n = static_cast<u16>(n - 2);
      o->v_Language = UPV_NO_LANGUAGE;
    }
    n = static_cast<u16>(n & ~1u);
    while (n >= 2 && ((c[from + n - 2] == 0x00 && c[from + n - 1] == 0x0D) ||
                      (c[from + n - 2] == 0xFF && c[from + n - 1] == 0xFF)))
      n = static_cast<u16>(n - 2);
    upv5_3Ucs2RecStrToUcs2AppiStr(reinterpret_cast<u8*>(o->a_Data), c + from, SPB_TEXT, n, 0x80);
    return;
  }
  // The default alphabet: 82 octets hold 93 septets.
  u8 text[SPB_TEXT + 1] = {};
  u16 n = upv0_16Coding7BitsToAscii(c, 93, text, SPB_TEXT);
  if (n > SPB_TEXT - 1) n = SPB_TEXT - 1;
  text[n] = 0;
  u16 start = 0;
  if (o->v_Language == 0x30 && n >= 3 && text[2] == k_Cr) {
    start = 3;  // a two-letter language and a carriage return before the text
    o->v_Language = UPV_NO_LANGUAGE;
  }
  while (n > start && text[n - 1] == k_Cr) --n;
  std::memcpy(o->a_Data, text + start, n - start);
}

void spb2_32ExtractElementInEncodedSmsCb(const u8* p, u16* pp_Out, u8 vp_Element) {
  switch (vp_Element) {
    case 0:
      *pp_Out = static_cast<u16>(p[1] << 8 | p[2]);
      break;
    case 1:
      *pp_Out = p[5];
      break;
    case 2:
      *pp_Out = (p[6] >> 4) == 0 ? 1 : static_cast<u16>(p[6] >> 4);
      break;
    case 3:
      *pp_Out = (p[6] & 0x0F) == 0 ? 1 : static_cast<u16>(p[6] & 0x0F);
      break;
    case 4:
      *pp_Out = p[0];
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x64022000u | vp_Element);
      break;
  }
}
