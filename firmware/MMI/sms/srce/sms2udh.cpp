// User-data headers: the message's kind, the display check, headers and 7-bit text for sending,
// and SOS messages by header and by token.
#include <cstring>

#include "smssos.h"
#include "smsudh.h"

// Turns a received packet's user data into a message kind and plain text, and builds user data for
// sending. On the receiving side the coding scheme and length octet give an octet count through
// sms_UdOctets, and that count bounds the header parsing, the text reading and the copying that
// follow. On the sending side the buffer is cleared first, the header is written next and the text
// goes behind it, because the header's size decides where the text begins. User-data lengths count
// septets for 7-bit text, the header's share included, and octets otherwise. gv_SmsMsgType keeps
// the kind found by the latest display check.
u8 gv_SmsMsgType = SMS_TYPE_NORMAL;

namespace {

constexpr u8 k_Udhi = 0x40;
// Both limits describe the same space: 160 septets of 7 bits are 1120 bits, which is 140 octets.
constexpr u16 k_MaxSeptets = 160, k_MaxOctets = 140;

// Septet vp_Index of 7-bit packed data; the caller has checked that its octets exist.
u8 Septet(const u8* pp_Data, u16 vp_Index) {
  // Septet 1 starts at bit 7: its lowest bit is the top bit of octet 0 and the other six come from
  // octet 1. At a shift of 0 or 1 the septet lies within one octet, so the next one is not read.
  // This matters for septet 159, which ends in octet 139, the last one.
  const u32 bit = static_cast<u32>(vp_Index) * 7;
  const u32 at = bit / 8, shift = bit % 8;
  u32 v = static_cast<u32>(pp_Data[at]) >> shift;
  if (shift > 1) v |= static_cast<u32>(pp_Data[at + 1]) << (8 - shift);
  return static_cast<u8>(v & 0x7F);
}

// The GSM default alphabet's characters that ASCII shares (3GPP TS 23.038 6.2.1), both ways;
// the others have no ASCII form here.
char GsmToAscii(u8 c) {
  switch (c) {
    case 0x00:
      return '@';
    case 0x02:
      return '$';
    case 0x0A:
      return '\n';
    case 0x0D:
      return '\r';
    case 0x11:
      return '_';
    default:
      break;
  }
  const bool same =
      (c >= 0x20 && c <= 0x23) || (c >= 0x25 && c <= 0x3F) || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
  return same ? static_cast<char>(c) : '?';
}
constexpr u8 k_Escape = 0x1B;
// The two tables run in parallel: the character at index k is sent as k_Escape followed by the
// code at index k, so '{' becomes 0x1B 0x28. A new pair must go at the same index in both.
constexpr char k_EscapedAscii[] = {'^', '{', '}', '\\', '[', '~', ']', '|'};
constexpr u8 k_EscapedGsm[] = {0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40};

// The text of a packet's user data behind its header as ASCII (7-bit: the septets; 8-bit: the
// octets; UCS-2: characters below 0x80, others '?'), at most vp_Max - 1 characters.
u16 PacketText(const SMS_PACKET& rp_Packet, char* pp_Out, u16 vp_Max) {
  const u8* t = rp_Packet.a_Tpdu;
  const u8 dcs = t[SMS_PACKET_TPDU_DCS_AT], udl = t[SMS_PACKET_TPDU_UDL_AT];
  const u8* ud = t + SMS_PACKET_TPDU_UD_AT;
  const u16 octets = sms_UdOctets(dcs, udl);
  // The length octet does not count itself, hence the 1 added. Without the header bit, or with no
  // octets at all, the text starts at 0.
  const u16 head = (t[0] & k_Udhi) != 0 && octets > 0 ? static_cast<u16>(ud[0] + 1u) : 0;
  u16 n = 0;
  if (head > octets) return 0;
  const u8 alphabet = sms_DcsAlphabet(dcs);
  if (alphabet == 0) {
    const u16 septets = udl > k_MaxSeptets ? k_MaxSeptets : udl;
    // 7-bit text behind a header starts at the next septet boundary. A header of 6 octets ends at
    // bit 48, and (48 + 6) / 7 = 7 gives septet 7 at bit 49, so one fill bit is skipped.
    for (u16 i = static_cast<u16>((head * 8u + 6u) / 7u); i < septets && n + 1u < vp_Max; ++i) {
      // The septet's last bit must still lie inside the counted octets, since Septet does no check
      // of its own.
      if ((static_cast<u32>(i) * 7u + 6u) / 8u >= octets) break;
      pp_Out[n++] = GsmToAscii(Septet(ud, i));
    }
  } else if (alphabet == 1) {
    for (u16 i = head; i < octets && n + 1u < vp_Max; ++i) pp_Out[n++] = static_cast<char>(ud[i]);
  } else {
    // Characters are taken as octet pairs, high octet first; a single octet left over at the end
    // is dropped.
    for (u16 i = head; i + 1u < octets && n + 1u < vp_Max; i = static_cast<u16>(i + 2)) {
      const u16 c = static_cast<u16>(ud[i] << 8 | ud[i + 1]);
      pp_Out[n++] = c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  pp_Out[n] = '\0';
  return n;
}

}  // namespace

// Gives 0 for 7-bit text, 1 for 8-bit data and 2 for UCS-2, so 0x08 gives 2 and 0xF4 gives 1. The
// length arithmetic and both text directions depend on these numbers.
u8 sms_DcsAlphabet(u8 vp_Dcs) {
  // 3GPP TS 23.038 4: the general data coding groups (00xx, 01xx) give the alphabet in bits 3-2;
  // the message-waiting groups 1100/1101 are 7-bit, 1110 UCS-2; group 1111 bit 2.
  switch (vp_Dcs >> 4) {
    case 0xC:
    case 0xD:
      return 0;
    case 0xE:
      return 2;
    case 0xF:
      return (vp_Dcs & 0x04) != 0 ? 1 : 0;
    default:
      break;
  }
  if ((vp_Dcs & 0x80) != 0) return 0;  // reserved groups: the default alphabet
  const u8 a = static_cast<u8>((vp_Dcs >> 2) & 3);
  // The value 3 is reserved in the general groups and is read as 7-bit, so 0x0C gives 0.
  return a == 3 ? 0 : a;
}

// For 7-bit text the length counts septets and is rounded up to whole octets: 10 septets are 70
// bits and give 9 octets. For the other alphabets it is already in octets. The cap keeps a
// received length of, say, 200 from leading readers past the 140 octets, and the local copy in
// sms2_35DecodeMessageType relies on it.
u16 sms_UdOctets(u8 vp_Dcs, u8 vp_Udl) {
  const u16 n = sms_DcsAlphabet(vp_Dcs) == 0 ? static_cast<u16>((vp_Udl * 7u + 7u) / 8u) : vp_Udl;
  return n > k_MaxOctets ? k_MaxOctets : n;
}

// True only when the header fits and decodes. The result is zeroed at the start and again after a
// failed decode, so a caller finds no half-filled fields. A header length of 6 needs at least 7
// octets, as the length octet counts too.
bool sms_ParseHeader(const u8* pp_Ud, u16 vp_Octets, t_SmsUdhDecode* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  // The header and its length octet lie inside the user data's own length.
  if (pp_Ud == nullptr || vp_Octets == 0 || pp_Ud[0] >= vp_Octets) return false;
  if (sms2_34DecodeSmsUdh(pp_Ud, static_cast<u16>(pp_Ud[0] + 1u), pp_Out)) return true;
  std::memset(pp_Out, 0, sizeof *pp_Out);
  return false;
}

// The checks run in rising precedence, each overwriting the kind found before: ports or the WCMP
// flag first, then the voice-mail indication, then the callback URL. Reordering them changes the
// kind of a message that satisfies several. A port that is not listed leaves the kind normal.
u8 sms2_35DecodeMessageType(const SMS_PACKET* pp_Packet) {
  const u8* t = pp_Packet->a_Tpdu;
  const u8 dcs = t[SMS_PACKET_TPDU_DCS_AT];
  const u8* ud = t + SMS_PACKET_TPDU_UD_AT;
  const u16 octets = sms_UdOctets(dcs, t[SMS_PACKET_TPDU_UDL_AT]);
  const bool udhi = (t[0] & k_Udhi) != 0;
  u8 type = SMS_TYPE_NORMAL;
  t_SmsUdhDecode h;
  if (udhi && sms_ParseHeader(ud, octets, &h)) {
    if ((h.flags & SMS_UDH_WCMP) != 0) {
      type = SMS_TYPE_WAP_PUSH_WITH_DATA;
    } else if ((h.flags & (SMS_UDH_PORT8 | SMS_UDH_PORT16)) != 0) {
      // Application ports (3GPP TS 23.040 9.2.3.24.4): WAP push and the smart-messaging ports.
      switch (h.port_number) {
        case 2692:
        case 2948:
        case 4445:
          type = SMS_TYPE_WAP_PUSH_WITH_DATA;
          break;
        case 5505:
          type = SMS_TYPE_SMT_RINGTONE;
          break;
        case 5506:
          type = SMS_TYPE_SMT_LOGO;
          break;
        case 5507:
        case 9204:
          type = SMS_TYPE_SMT_CLI_ICON;
          break;
        case 5509:
          type = SMS_TYPE_SMT_URLCALLBACK;
          break;
        case 5514:
          type = SMS_TYPE_SMT_PICTURE;
          break;
        case 5515:
          type = SMS_TYPE_SMT_ICON;
          break;
        case SMS_SOS_DEST_PORT:
          type = SMS_TYPE_SOS_MSG;
          break;
        default:
          break;
      }
    }
    // A voice-mail indication (the indication type's low seven bits 0) wins.
    if ((h.flags & SMS_UDH_SPECIAL) != 0 && (h.msg_wait_ind & 0x7F) == 0) type = SMS_TYPE_WAIT_IND_BY_UDH;
  }
  const u8 udl = t[SMS_PACKET_TPDU_UDL_AT];
  // The callback check takes the length octet followed by the user data, so one octet is added to
  // the largest size sms_UdOctets can return.
  u8 buf[1 + k_MaxOctets];
  buf[0] = udl;
  std::memcpy(buf + 1, ud, octets);
  // This runs with or without a header. The last argument reports a header only when its length
  // fits inside the user data.
  if (sms5_13CheckCallbackUrl(buf, static_cast<u16>(octets + 1u), sms_DcsAlphabet(dcs),
                              udhi && octets > 0 && ud[0] < octets))
    type = SMS_TYPE_CALLBACK_URL;
  return type;
}

// Besides answering, this stores the kind in gv_SmsMsgType, so each call replaces the previous
// message's kind. Kinds not listed below, SOS messages and voice-mail indications among them, give
// true.
bool sms2_36CheckCompatibleMessage(const SMS_PACKET* pp_Packet) {
  gv_SmsMsgType = sms2_35DecodeMessageType(pp_Packet);
  switch (gv_SmsMsgType) {
    case SMS_TYPE_WAP_PUSH_WITH_STRING:
    case SMS_TYPE_WAP_PUSH_WITH_DATA:
    case SMS_TYPE_SMT_PICTURE:
    case SMS_TYPE_SMT_ICON:
    case SMS_TYPE_SMT_LOGO:
    case SMS_TYPE_SMT_RINGTONE:
    case SMS_TYPE_SMT_URLCALLBACK:
    case SMS_TYPE_CALLBACK_URL:
    case SMS_TYPE_SMT_CLI_ICON:
      return false;
    default:
      return true;
  }
}

// Writes the port element and, for more than one fragment, the concatenation element. Returns the
// header's full size with its length octet, or 0 when the room is too small. With 16-bit ports and
// fragments that is 1 + 6 + 5 = 12, and the length octet holds 11. After a 0 the buffer may
// already hold part of a header.
u8 sms3_100WriteDataHeader(u8* pp_Buf, u16 vp_Room, const t_SmsUdhDecode* pp_Info) {
  if (pp_Buf == nullptr || pp_Info == nullptr || vp_Room < 2) return 0;
  u16 p = 1;
  const u16 dst = pp_Info->port_number, src = pp_Info->originator_port_number;
  // One port of 256 or more puts both into the 16-bit element. If that does not fit, the 8-bit
  // branch cannot take over, because it needs both ports below 256, and the result is 0.
  if ((dst >= 256 || src >= 256) && vp_Room - 1u >= 6u) {
    const u8 e[] = {SMS_IEI_PORT16,      4, static_cast<u8>(dst >> 8), static_cast<u8>(dst), static_cast<u8>(src >> 8),
                    static_cast<u8>(src)};
    std::memcpy(pp_Buf + p, e, sizeof e);
    p = static_cast<u16>(p + sizeof e);
  } else if (dst < 256 && src < 256 && vp_Room - 1u >= 4u) {
    const u8 e[] = {SMS_IEI_PORT8, 2, static_cast<u8>(dst), static_cast<u8>(src)};
    std::memcpy(pp_Buf + p, e, sizeof e);
    p = static_cast<u16>(p + sizeof e);
  } else {
    return 0;
  }
  if (pp_Info->max_of_fragments > 1) {
    if (vp_Room < p + 5u) return 0;
    const u8 e[] = {SMS_IEI_CONCAT8, 3, static_cast<u8>(pp_Info->reference_number), pp_Info->max_of_fragments,
                    pp_Info->sequence_number};
    std::memcpy(pp_Buf + p, e, sizeof e);
    p = static_cast<u16>(p + sizeof e);
  }
  // Written last, when the elements' total is known; octet 0 was left free for it by starting at
  // 1.
  pp_Buf[0] = static_cast<u8>(p - 1);
  return static_cast<u8>(p);
}

// Packs septets from position vp_FirstSeptet on and returns the octets used from the start of
// pp_Ud, the header's included. The codes 0x41 0x42 packed from 0 give the octets 0x41 0x21: the
// second code's low bit falls into the top of octet 0 and its other six bits into octet 1.
u16 sms_Pack7Bit(const u8* pp_Septets, u16 vp_Count, u8* pp_Ud, u16 vp_FirstSeptet) {
  const u32 end = static_cast<u32>(vp_FirstSeptet) + vp_Count;
  const u16 octets = static_cast<u16>((end * 7u + 7u) / 8u);
  // The octets from the first septet's on are written afresh; a header before keeps its bits.
  const u32 first = static_cast<u32>(vp_FirstSeptet) * 7u;
  for (u32 o = (first + 7u) / 8u; o < octets; ++o) pp_Ud[o] = 0;
  // The loop below only sets bits, so old ones must go first. For first septet 7 the start is bit
  // 49: octets from 7 on are zeroed, and octet 6 keeps just its lowest bit, which belongs to the
  // header.
  if (first % 8u != 0) pp_Ud[first / 8u] = static_cast<u8>(pp_Ud[first / 8u] & ((1u << (first % 8u)) - 1u));
  for (u16 i = 0; i < vp_Count; ++i) {
    const u32 bit = (static_cast<u32>(vp_FirstSeptet) + i) * 7u;
    const u8 c = static_cast<u8>(pp_Septets[i] & 0x7F);
    pp_Ud[bit / 8] = static_cast<u8>(pp_Ud[bit / 8] | (c << (bit % 8)));
    if (bit % 8 > 1) pp_Ud[bit / 8 + 1] = static_cast<u8>(pp_Ud[bit / 8 + 1] | (c >> (8 - bit % 8)));
  }
  return octets;
}

// Returns the number of septets written. Conversion stops at the first character that does not
// fit, and an escaped character needs two places, so with one place left '{' ends the text instead
// of leaving a lone escape.
u16 sms_AsciiToGsm(const char* pp_Text, u16 vp_Len, u8* pp_Septets, u16 vp_Max) {
  u16 n = 0;
  for (u16 i = 0; i < vp_Len; ++i) {
    const char c = pp_Text[i];
    u8 code = 0xFF;
    for (u8 k = 0; k < sizeof k_EscapedAscii; ++k)
      if (k_EscapedAscii[k] == c) code = k_EscapedGsm[k];
    if (code != 0xFF) {
      if (n + 2u > vp_Max) break;
      pp_Septets[n++] = k_Escape;
      pp_Septets[n++] = code;
      continue;
    }
    if (n + 1u > vp_Max) break;
    switch (c) {
      case '@':
        code = 0x00;
        break;
      case '$':
        code = 0x02;
        break;
      case '_':
        code = 0x11;
        break;
      default:
        code = static_cast<u8>(c);
        // A code is kept only if it reads back as the same character. The backquote does not and
        // becomes '?', as does every octet from 0x80 on.
        if (GsmToAscii(code) != c) code = '?';
        break;
    }
    pp_Septets[n++] = code;
  }
  return n;
}

// Returns the user-data length for the message: octets for 8-bit data, septets otherwise. A
// 7-octet header takes the place of 8 septets, so 5 plain characters give 13 and at most 152
// septets of text fit. Longer text is cut without notice.
u8 sms3_101EncodeExtendedMessage(const char* pp_Text, u8* pp_Ud, const t_SmsUdhDecode* pp_Info, u16 vp_Len,
                                 bool vp_EightBit) {
  std::memset(pp_Ud, 0, k_MaxOctets);
  const bool header =
      pp_Info != nullptr && ((pp_Info->flags & (SMS_UDH_PORT8 | SMS_UDH_PORT16)) != 0 || pp_Info->max_of_fragments > 1);
  const u8 head = header ? sms3_100WriteDataHeader(pp_Ud, k_MaxOctets, pp_Info) : 0;
  if (vp_EightBit) {
    const u16 n = vp_Len < k_MaxOctets - head ? vp_Len : static_cast<u16>(k_MaxOctets - head);
    std::memcpy(pp_Ud + head, pp_Text, n);
    return static_cast<u8>(head + n);
  }
  const u16 first = static_cast<u16>((head * 8u + 6u) / 7u);  // the septet boundary after the header
  u8 septets[k_MaxSeptets];
  const u16 n = sms_AsciiToGsm(pp_Text, vp_Len, septets, static_cast<u16>(k_MaxSeptets - first));
  sms_Pack7Bit(septets, n, pp_Ud, first);
  return static_cast<u8>(first + n);
}

// The header is a single element: identifier, length 4, then destination and source port, high
// octet first. SosElement reads exactly this layout, so the two must change together.
u8 sms3_155WriteSosMsgDataHeader(u8* pp_Buf) {
  const u8 h[SMS_SOS_HEADER_SIZE] = {6,
                                     SMS_IEI_SOS,
                                     4,
                                     static_cast<u8>(SMS_SOS_DEST_PORT >> 8),
                                     static_cast<u8>(SMS_SOS_DEST_PORT),
                                     static_cast<u8>(SMS_SOS_SOURCE_PORT >> 8),
                                     static_cast<u8>(SMS_SOS_SOURCE_PORT)};
  std::memcpy(pp_Buf, h, sizeof h);
  return SMS_SOS_HEADER_SIZE;
}

namespace {
bool SosElement(const u8* e) {
  return e[0] == SMS_IEI_SOS && e[1] == 4 && (e[2] << 8 | e[3]) == SMS_SOS_DEST_PORT &&
         (e[4] << 8 | e[5]) == SMS_SOS_SOURCE_PORT;
}
}  // namespace

// Here the header's length octet is at index 1 and the elements start at 2; octet 0 is not looked
// at. A header length of 6 gives end = 8, and an element of length 4 at 2 ends exactly there. An
// element that runs past the header ends the search with false.
bool sms3_185CheckSOSMsg2(const u8* pp_UserData, u16 vp_Avail) {
  if (pp_UserData == nullptr || vp_Avail < 2) return false;
  const u16 end = static_cast<u16>(2u + pp_UserData[1]);  // past the header's last octet
  if (end > vp_Avail) return false;
  for (u16 p = 2; p + 2u <= end;) {
    const u16 next = static_cast<u16>(p + 2u + pp_UserData[p + 1]);
    if (next > end) return false;
    // The length is tested before SosElement, which reads six octets without checking that they
    // exist.
    if (pp_UserData[p + 1] == 4 && SosElement(pp_UserData + p)) return true;
    p = next;
  }
  return false;
}

// Here pp_Ud starts at the length octet, and the SOS element must be the whole header. One that
// also carries a concatenation element fails here but can pass sms3_185CheckSOSMsg2.
bool sms_IsSosHeader(const u8* pp_Ud, u16 vp_Octets) {
  return vp_Octets >= SMS_SOS_HEADER_SIZE && pp_Ud[0] == 6 && SosElement(pp_Ud + 1);
}

bool sms2_33DecodeMessageCheckSOS(const SMS_PACKET* pp_Packet) {
  // Leaves room for cutting behind the last character: a ')' at index 159 puts the new terminator
  // at index 160.
  char text[k_MaxSeptets + 2];
  const u16 n = PacketText(*pp_Packet, text, sizeof text);
  // Whatever follows the token's closing parenthesis is no part of it.
  if (sms_DcsAlphabet(pp_Packet->a_Tpdu[SMS_PACKET_TPDU_DCS_AT]) != 2) {
    char* close = static_cast<char*>(std::memchr(text, ')', n));
    if (close != nullptr) close[1] = '\0';
  }
  return lk_check_sospassword(text, SOS_MODE_CHECK_FORM) != 0;
}

namespace {

// The next UTF-8 character of pp_Text from *pp_At (RFC 3629); U+FFFD for a malformed sequence or
// one beyond the basic plane. 0 at the end.
u16 NextUtf8(const char* pp_Text, std::size_t* pp_At) {
  const u8* s = reinterpret_cast<const u8*>(pp_Text) + *pp_At;
  if (s[0] == 0) return 0;
  constexpr u16 k_Bad = 0xFFFD;
  if (s[0] < 0x80) {
    *pp_At += 1;
    return s[0];
  }
  int n = 0;
  u32 c = 0;
  if ((s[0] & 0xE0) == 0xC0) {
    n = 1, c = s[0] & 0x1Fu;
  } else if ((s[0] & 0xF0) == 0xE0) {
    n = 2, c = s[0] & 0x0Fu;
  } else if ((s[0] & 0xF8) == 0xF0) {
    n = 3, c = s[0] & 0x07u;
  } else {
    *pp_At += 1;
    return k_Bad;
  }
  for (int i = 1; i <= n; ++i) {
    // Only the octets that fitted are skipped. In 0xC3 0x41 the 0x41 is read again as 'A', and a
    // terminating zero inside a broken sequence still ends the text.
    if ((s[i] & 0xC0) != 0x80) {
      *pp_At += static_cast<std::size_t>(i);
      return k_Bad;
    }
    c = c << 6 | (s[i] & 0x3Fu);
  }
  *pp_At += static_cast<std::size_t>(n + 1);
  const u32 least[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms are refused by the least value for their length. 0xC0 0x80 decodes to 0, which
  // callers would otherwise take for the end of the text.
  if (c < least[n] || c > 0xFFFF || (c >= 0xD800 && c < 0xE000)) return k_Bad;
  return static_cast<u16>(c);
}

// Whether every character of the text has a code of the GSM default alphabet that ASCII shares
// (or an escaped one).
bool AllGsm(const char* pp_Utf8) {
  for (std::size_t at = 0;;) {
    const u16 c = NextUtf8(pp_Utf8, &at);
    if (c == 0) return true;
    // Text that passes is thus pure ASCII, one octet per character, which lets sms_AsciiToGsm take
    // the UTF-8 string as it is. One character outside sends the whole text as UCS-2.
    if (c >= 0x80) return false;
    bool escaped = false;
    for (char e : k_EscapedAscii) escaped = escaped || e == static_cast<char>(c);
    // '@', '$' and '_' are exempt because their GSM codes differ from their ASCII codes, so the
    // read-back test would refuse them.
    if (!escaped && c != '@' && c != '$' && c != '_' && GsmToAscii(static_cast<u8>(c)) != static_cast<char>(c))
      return false;
  }
}

// The text behind vp_Head octets of header already in pp_Ud.
void EncodeText(const char* pp_Utf8, u8* pp_Ud, u8 vp_Head, u8* pp_Dcs, u8* pp_Udl) {
  if (AllGsm(pp_Utf8)) {
    const u16 first = static_cast<u16>((vp_Head * 8u + 6u) / 7u);
    u8 septets[k_MaxSeptets];
    const u16 n = sms_AsciiToGsm(pp_Utf8, static_cast<u16>(strnlen(pp_Utf8, 4 * k_MaxSeptets)), septets,
                                 static_cast<u16>(k_MaxSeptets - first));
    sms_Pack7Bit(septets, n, pp_Ud, first);
    *pp_Dcs = 0x00;
    *pp_Udl = static_cast<u8>(first + n);
    return;
  }
  u16 p = vp_Head;
  for (std::size_t at = 0;;) {
    const u16 c = NextUtf8(pp_Utf8, &at);
    // Whole characters only: 70 fit without a header. Behind the 7-octet SOS header 66 fit, ending
    // at octet 139, as one more would need 141.
    if (c == 0 || p + 2u > k_MaxOctets) break;
    pp_Ud[p++] = static_cast<u8>(c >> 8);
    pp_Ud[p++] = static_cast<u8>(c);
  }
  *pp_Dcs = 0x08;
  *pp_Udl = static_cast<u8>(p);
}

}  // namespace

// pp_Ud must have room for 140 octets, all of which are cleared. A null text is sent as an empty
// one, with coding 0x00 and length 0.
void sms3_152EncodeNormalSms(const char* pp_Utf8, u8* pp_Ud, u8* pp_Dcs, u8* pp_Udl) {
  std::memset(pp_Ud, 0, k_MaxOctets);
  EncodeText(pp_Utf8 != nullptr ? pp_Utf8 : "", pp_Ud, 0, pp_Dcs, pp_Udl);
}

// The clearing must come before the header, and the header before the text, whose start depends on
// it. An empty text still gives length 8, the septets the 7-octet header covers.
void sms3_153EncodeSOSMsg(const char* pp_Utf8, u8* pp_Ud, u8* pp_Dcs, u8* pp_Udl) {
  std::memset(pp_Ud, 0, k_MaxOctets);
  const u8 head = sms3_155WriteSosMsgDataHeader(pp_Ud);
  EncodeText(pp_Utf8 != nullptr ? pp_Utf8 : "", pp_Ud, head, pp_Dcs, pp_Udl);
}
