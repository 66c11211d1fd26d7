// Short-message codec: the TPDUs (GSM 03.40 9.2.2) behind their service-centre address,
// their fields, and the operations on encoded PDUs.
#include <cstring>

#include "din3def.h"
#include "spm_int.h"
#include "upv0fct.h"

// Turns short-message PDUs into t_spm_Sms records and back, and measures, reads or patches PDUs
// that stay encoded. The status-led and length-led decoders strip their first octet and meet in
// spm2_5DecodeSms, which reads the service-centre address and then picks a TPDU decoder by the two
// message-type bits. Encoding runs the other way through spm2_35EncodeSms, where the record's
// status picks the layout. The globals below carry side results of a decode, such as waiting
// indications and the raw PID and DCS octets. A later decode can overwrite them, so they have to
// be read before it.
t_spm_SpecialMsg a_spm_SpecialMsg[SPM_SPECIAL_TYPES] = {};
// v_spm_no_user_data is an input to spm2_12DecodeDCS: DecodeDeliver sets it from TP-UDL just
// before the call, and the "discard" waiting group clears it once used.
u8 v_spm_EncodedPID = 0, v_spm_EncodedDCS = 0, v_spm_no_user_data = 0, v_spm_CompressedUserData = 0;

void spm_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// DecodeDeliver and DecodeSubmit call this first, so that an indication from an earlier message is
// not taken for one of the new message. Decoding a status report leaves the table as it was.
void spm2_90ResetSpecialIndications() { std::memset(a_spm_SpecialMsg, 0, sizeof a_spm_SpecialMsg); }

void spm2_89AnalyseVmwiMessage(u8 vp_Octet) {
  t_spm_SpecialMsg& v = a_spm_SpecialMsg[0];
  v.v_WaitingIndication = (vp_Octet & 0x01) ? 1 : 2;
  v.v_Line = (vp_Octet & 0x80) ? 2 : 1;
}

namespace {

// Fifteen characters for the values 0 to 14. The value 15 has no character and must be caught as
// the end mark before the table is indexed.
constexpr char k_Digits[] = "0123456789*#abc";

void Clear(t_upv_ShortPhoneNumber* pp_N) {
  pp_N->v_TonNpi = 0;
  pp_N->v_Config = 0;
  std::memset(pp_N->a_PhoneNumber, 0, sizeof pp_N->a_PhoneNumber);
}

// BCD digits (low nibble first, 0xF ends) of vp_Octets octets after an optional '+'.
void BcdDigits(const u8* pp_Bcd, u16 vp_Octets, bool vp_Plus, u8 vp_MaxDigits, t_upv_ShortPhoneNumber* pp_Out) {
  u8 n = 0;
  if (vp_Plus) pp_Out->a_PhoneNumber[n++] = '+';
  // Three limits apply: the octets present, the text field less its closing zero, and the
  // announced digit count, which drops the filler of an odd number. With a '+' in front, one digit
  // fewer fits. The octets 0x21 0xF3 give "123".
  for (u16 i = 0; i < 2 * vp_Octets && n < SPM_NUMBER_SIZE - 1 && i < vp_MaxDigits; ++i) {
    const u8 d = (i & 1) ? pp_Bcd[i / 2] >> 4 : pp_Bcd[i / 2] & 0x0F;
    if (d == 0x0F) break;
    pp_Out->a_PhoneNumber[n++] = k_Digits[d];
  }
  pp_Out->a_PhoneNumber[n] = 0;
}

// Bits 4 to 6 hold the type of number, and 001 is international: 0x91 qualifies, 0x81 does not.
bool International(u8 vp_TonNpi) { return (vp_TonNpi & 0x70) == 0x10; }

}  // namespace

// The length octet, the type octet, and two digits to an octet rounded up: 11 digits take (11 + 1)
// / 2 + 2 = 8 octets. The argument is the address's length octet, which counts half-octets for an
// alphanumeric sender too.
u8 spm2_47NbBytesForEncodedTPDUAdd(u8 vp_Digits) { return static_cast<u8>((vp_Digits + 1) / 2 + 2); }

u8 spm2_46NbBytesForDecodedTPDUAdd(const t_upv_ShortPhoneNumber* pp_In) {
  const u16 n = static_cast<u16>(strnlen(pp_In->a_PhoneNumber, SPM_NUMBER_SIZE));
  // Alphanumeric text is packed at 7 bits a character, rounded up to whole octets: 5 letters need
  // 2 + (35 + 7) / 8 = 7 octets.
  if (pp_In->v_Config == 255 && (pp_In->v_TonNpi & 0xF0) == 0xD0) return static_cast<u8>(2 + (n * 7 + 7) / 8);
  // The '+' travels in the type-of-number octet, so it takes no digit position.
  const u16 d = pp_In->a_PhoneNumber[0] == '+' ? n - 1 : n;
  return static_cast<u8>(d / 2 + d % 2 + 2);
}

u8 spm2_10DecodeTPDUAddress(const u8* pp_Add, u16 vp_Avail, t_upv_ShortPhoneNumber* pp_Out, u16* pp_Used) {
  *pp_Used = 0;
  if (vp_Avail < 2) return SPM_ERR_TRUNCATED;
  const u8 len = pp_Add[0];
  // Twenty half-octets make 10 octets of digits, 12 with the length and the type. PutAddress
  // allows the same 12 when encoding.
  if (len > 20) return SPM_ERR_ADDRESS_LENGTH;
  const u16 size = spm2_47NbBytesForEncodedTPDUAdd(len);
  if (size > vp_Avail) return SPM_ERR_TRUNCATED;
  *pp_Used = size;
  // An empty address still uses its two octets, so the caller moves on correctly. Type and
  // configuration keep the values the record had before the call.
  if (len == 0) {
    std::memset(pp_Out->a_PhoneNumber, 0, sizeof pp_Out->a_PhoneNumber);
    return SPM_OK;
  }
  pp_Out->v_TonNpi = pp_Add[1];
  if ((pp_Add[1] & 0xF0) == 0xD0) {
    pp_Out->v_Config = 255;
    // The length counts half-octets of 4 bits and a character takes 7, so 10 half-octets hold 40 /
    // 7 = 5 characters. Rounding down keeps the fill bits from becoming an extra character.
    const u16 septets = static_cast<u16>(len * 4 / 7);
    spm4_120Decode7BitUserData(pp_Add + 2, static_cast<u16>(size - 2), 0, septets,
                               reinterpret_cast<u8*>(pp_Out->a_PhoneNumber), SPM_NUMBER_SIZE);
    return SPM_OK;
  }
  pp_Out->v_Config = 0;
  BcdDigits(pp_Add + 2, static_cast<u16>(size - 2), International(pp_Add[1]), len, pp_Out);
  return SPM_OK;
}

u8 spm2_38EncodeTPDUAddress(const t_upv_ShortPhoneNumber* pp_In, u8* pp_Out, u8 vp_Max) {
  // The local copy is one octet longer than the field, so the text ends in a zero even when the
  // number fills the field completely.
  char text[SPM_NUMBER_SIZE + 1] = {};
  std::memcpy(text, pp_In->a_PhoneNumber, SPM_NUMBER_SIZE);
  if (text[0] == 0 && vp_Max >= 2) {  // no address: length 0 and the type of number
    pp_Out[0] = 0;
    // Bit 7 is set in the type octet in either case. A record with type 0 gets 0x81, unknown type
    // in the telephone numbering plan.
    pp_Out[1] = pp_In->v_TonNpi == 0 ? 0x81 : static_cast<u8>(pp_In->v_TonNpi | 0x80);
    return 2;
  }
  return sms2_36EncodeTpAddress(pp_In->v_TonNpi, pp_In->v_Config, text, pp_Out, vp_Max);
}

u8 spm2_14DecodeScAddress(const u8* pp_Field, u16 vp_Avail, t_upv_ShortPhoneNumber* pp_Out) {
  // Clearing comes before the checks, so an error return, like a length of 0, leaves an empty
  // number behind.
  Clear(pp_Out);
  if (vp_Avail < 1) return SPM_ERR_TRUNCATED;
  const u8 len = pp_Field[0];
  // Here the length counts octets, the type octet included, so 12 stands for the type and 11
  // octets of digits.
  if (len >= 13) return SPM_ERR_SCA_LENGTH;
  if (1u + len > vp_Avail) return SPM_ERR_TRUNCATED;
  if (len == 0) return SPM_OK;
  pp_Out->v_TonNpi = pp_Field[1];
  // This address carries no digit count. The end comes from the 0xF filler or the last octet, with
  // 21 digits as the ceiling. The length is at least 1 here, so the subtraction cannot wrap.
  BcdDigits(pp_Field + 2, static_cast<u16>(len - 1), International(pp_Field[1]), 21, pp_Out);
  return SPM_OK;
}

u8 spm2_42EncodeScAddress(const t_upv_ShortPhoneNumber* pp_In, u8* pp_Out) {
  char text[SPM_NUMBER_SIZE + 1] = {};
  std::memcpy(text, pp_In->a_PhoneNumber, SPM_NUMBER_SIZE);
  if (text[0] == 0) {
    pp_Out[0] = 0;
    return 1;
  }
  // As a TP address, then the length octet counts the octets that follow it.
  const u8 n = sms2_36EncodeTpAddress(pp_In->v_TonNpi, 0, text, pp_Out, 12);
  if (n == 0) return 0;
  // An 11-digit number takes 8 octets as a TP address, with 11 in its length octet; as a centre
  // address the same octets must begin with 7.
  pp_Out[0] = static_cast<u8>(n - 1);
  return n;
}

void spm2_11DecodePID(u8 vp_Octet, t_spm_ProtocolIdentifier* pp_Out) {
  pp_Out->v_MsgType = SPM_NONE;
  pp_Out->v_TelematicDevice = SPM_NONE;
  // The top two bits choose the group. In group 0 bit 5 marks a telematic device, in group 1 the
  // low six bits are the message type, and the other groups leave both fields at SPM_NONE.
  switch (vp_Octet >> 6) {
    case 0:
      if (vp_Octet & 0x20) pp_Out->v_TelematicDevice = vp_Octet & 0x1F;
      break;
    case 1: {
      const u8 t = vp_Octet & 0x3F;
      // Types outside these ranges are dropped: 0x41 gives type 1, but 0x48 gives SPM_NONE and
      // would be encoded again as 0x00. The octet as received stays in v_spm_EncodedPID after a
      // deliver decode.
      if (t <= 7 || t == 31 || t >= 60) pp_Out->v_MsgType = t;
      break;
    }
    default:
      break;
  }
}

u8 spm2_39EncodePID(const t_spm_ProtocolIdentifier* pp_In) {
  // The telematic device wins when both fields are set; device 2, for instance, gives 0x22.
  if (pp_In->v_TelematicDevice != SPM_NONE) return static_cast<u8>(0x20 | (pp_In->v_TelematicDevice & 0x1F));
  if (pp_In->v_MsgType == SPM_NONE) return 0x00;
  return static_cast<u8>(0x40 | (pp_In->v_MsgType & 0x3F));
}

// vp_Update guards the waiting table and the compression flag. Functions that only look into an
// encoded PDU pass false, so that they do not disturb the results of the last full decode.
void spm2_12DecodeDCS(u8 vp_Octet, t_spm_DataCodingScheme* pp_Out, bool vp_Update) {
  if (vp_Update) v_spm_CompressedUserData = 0;
  const u8 group = vp_Octet >> 4;
  if (group <= 3) {
    // The class bits count only when bit 4 is set: 0x11 is class 1, while 0x01 has no class.
    pp_Out->v_Class = (vp_Octet & 0x10) ? (vp_Octet & 0x03) : SPM_NO_CLASS;
    const u8 a = (vp_Octet >> 2) & 0x03;
    // The alphabet value 3 is reserved and is read as the 7-bit alphabet.
    pp_Out->v_Alphabet = a == 3 ? SPM_ALPHABET_7_BIT : a;
    if (vp_Update && (vp_Octet & 0x20)) v_spm_CompressedUserData = 1;
    return;
  }
  if (group <= 0xB) {
    pp_Out->v_Class = SPM_NO_CLASS;
    pp_Out->v_Alphabet = SPM_ALPHABET_7_BIT;
    return;
  }
  if (group == 0xF) {
    // In this group the class is always present and one bit selects the alphabet, so 0xF5 gives
    // alphabet 1 and class 1.
    pp_Out->v_Alphabet = (vp_Octet >> 2) & 0x01;
    pp_Out->v_Class = vp_Octet & 0x03;
    return;
  }
  // Message waiting groups (GSM 03.38 4): 1100 discard, 1101 store (7-bit), 1110 store (UCS-2).
  t_spm_SpecialMsg& e = a_spm_SpecialMsg[vp_Octet & 0x03];
  if (vp_Update) e.v_WaitingIndication = (vp_Octet & 0x08) ? 1 : 2;
  pp_Out->v_Alphabet = group == 0xE ? SPM_ALPHABET_UCS2 : SPM_ALPHABET_7_BIT;
  if (group == 0xC) {
    // A "discard" indication without text has nothing to display, so it gets no class and the
    // store value 2. With text it becomes class 0 and the store value 0.
    if (v_spm_no_user_data == 1) {
      v_spm_no_user_data = 0;
      if (vp_Update) e.v_MsgToBeStored = 2;
      pp_Out->v_Class = SPM_NO_CLASS;
    } else {
      if (vp_Update) e.v_MsgToBeStored = 0;
      pp_Out->v_Class = 0;
    }
    return;
  }
  pp_Out->v_Class = SPM_NO_CLASS;
  if (vp_Update) e.v_MsgToBeStored = 1;
}

u8 spm2_40EncodeDCS(const t_spm_DataCodingScheme* pp_In) {
  const bool eight = pp_In->v_Alphabet == SPM_ALPHABET_8_BIT_DATA || pp_In->v_Alphabet == SPM_ALPHABET_TEXT;
  const u8 c = pp_In->v_Class;
  if (c >= 1 && c <= 3) {
    // The 0xF group has no code for UCS-2, so a UCS-2 message with a class uses the general group
    // instead: class 2 gives 0x1A, against 0xF6 for 8-bit data.
    if (pp_In->v_Alphabet == SPM_ALPHABET_UCS2) return static_cast<u8>(0x18 | c);
    return static_cast<u8>((eight ? 0xF4 : 0xF0) | c);
  }
  if (eight) return 0x04;
  return pp_In->v_Alphabet == SPM_ALPHABET_UCS2 ? 0x08 : 0x00;
}

void spm_DecodeAbsolute(const u8* pp_In, t_spm_AsoluteTime* pp_Out) {
  char* f[7] = {pp_Out->a_Year,   pp_Out->a_Month,  pp_Out->a_Day,     pp_Out->a_Hour,
                pp_Out->a_Minute, pp_Out->a_Second, pp_Out->a_TimeZone};
  // Each octet holds its tens digit in the low half, so 0x42 becomes "24". Nothing is
  // range-checked: a half-octet of 15 becomes '?', which spm_EncodeAbsolute turns back into 15.
  for (int i = 0; i < 7; ++i) {
    u8 o = pp_In[i];
    // The last octet is the time zone in quarter hours, and bit 3 is its sign. The bit has to be
    // removed before the digits are taken: 0x4A becomes '-' and "24", six hours behind.
    if (i == 6) {
      pp_Out->a_DiffSign[0] = (o & 0x08) ? '-' : '+';
      pp_Out->a_DiffSign[1] = 0;
      o &= static_cast<u8>(~0x08);
    }
    f[i][0] = static_cast<char>('0' + (o & 0x0F));
    f[i][1] = static_cast<char>('0' + (o >> 4));
    f[i][2] = 0;
  }
  pp_Out->v_Gap = 0;
}

void spm_EncodeAbsolute(const t_spm_AsoluteTime* pp_In, u8* pp_Out) {
  const char* f[7] = {pp_In->a_Year,   pp_In->a_Month,  pp_In->a_Day,     pp_In->a_Hour,
                      pp_In->a_Minute, pp_In->a_Second, pp_In->a_TimeZone};
  for (int i = 0; i < 7; ++i) pp_Out[i] = static_cast<u8>(((f[i][1] - '0') & 0x0F) << 4 | ((f[i][0] - '0') & 0x0F));
  // The sign goes in after the loop, because the loop writes the whole of octet 6.
  if (pp_In->a_DiffSign[0] == '-') pp_Out[6] |= 0x08;
}

void spm2_19DecodeRelativeTime(u8 vp_Vp, t_spm_RelativeTime* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  if (vp_Vp <= 167) {
    // Up to 143 the steps are 5 minutes, then 30 minutes: 143 is 720 minutes (12 h), 144 is 750
    // (12 h 30) and 167 is 1440, kept as 24 hours and not as a day.
    const u16 minutes = vp_Vp <= 143 ? static_cast<u16>((vp_Vp + 1) * 5) : static_cast<u16>(vp_Vp * 30 - 3570);
    pp_Out->v_NbHours = static_cast<u8>(minutes / 60);
    pp_Out->v_NbMinutes = static_cast<u8>(minutes % 60);
  } else if (vp_Vp <= 196) {
    // Days run from 2 (168) to 30 (196) and are split into weeks: 173 is 7 days, so 1 week and 0
    // days.
    const u8 days = static_cast<u8>(vp_Vp - 166);
    pp_Out->v_NbWeeks = days / 7;
    pp_Out->v_NbDays = days % 7;
  } else {
    // From 197 on the unit is the week, 5 weeks up to 63 at 255.
    pp_Out->v_NbWeeks = static_cast<u8>(vp_Vp - 192);
  }
}

u8 spm2_44EncodeRelativeTime(const t_spm_RelativeTime* pp_In) {
  const u8 w = pp_In->v_NbWeeks, d = pp_In->v_NbDays, h = pp_In->v_NbHours, m = pp_In->v_NbMinutes;
  // Four weeks and 3 days or more fall between 30 days (196) and 5 weeks (197), and are rounded
  // down to 196.
  if (w >= 5 || (w == 4 && d > 2)) return static_cast<u8>(w + 192);
  if (w == 0 && d <= 1) {
    const u16 minutes = static_cast<u16>(h * 60 + m);
    if (h < 13 && !(h == 12 && m == 30)) return static_cast<u8>(minutes / 5 - 1);
    return static_cast<u8>((minutes - 720) / 30 + 143);
  }
  // The inverse of the day scale: 1 week and 0 days give 7 + 166 = 173.
  return static_cast<u8>(d + 7 * w + 166);
}

// A format other than relative is read as 7 octets of absolute time, so the caller must have
// checked that they are there. DecodeSubmit keeps the enhanced format away from this function.
void spm2_13DecodeTimeInfo(const u8* pp_In, u8 vp_Format, t_spm_TimeInfo* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  if (vp_Format == SPM_VPF_RELATIVE)
    spm2_19DecodeRelativeTime(pp_In[0], &pp_Out->s_RelTime);
  else
    spm_DecodeAbsolute(pp_In, &pp_Out->s_AbsTime);
}

void spm2_41EncodeTimeInfo(const t_spm_TimeInfo* pp_In, u8 vp_Format, u8* pp_Out) {
  if (vp_Format == SPM_VPF_RELATIVE)
    pp_Out[0] = spm2_44EncodeRelativeTime(&pp_In->s_RelTime);
  else
    spm_EncodeAbsolute(&pp_In->s_AbsTime, pp_Out);
}

u8 spm2_28InitMsgStatusFromSim(u8 vp_Octet) {
  if (vp_Octet == 0xFF) return SPM_STATUS_FREE;
  // Only the low three bits are used, so the extra bits of a status report's status are lost here.
  // spm2_5DecodeSms puts them back once it has seen the TPDU type.
  const u8 s = vp_Octet & 0x07;
  return (s == 1 || s == 3 || s == 5 || s == 7) ? s : SPM_STATUS_FREE;
}

// ---- TPDU decoders -------------------------------------------------------------------------
namespace {

// TP-VP octets by VPF (GSM 03.40 9.2.3.12): relative 1, absolute and enhanced 7, none 0.
u8 VpLength(u8 vp_Vpf) { return vp_Vpf == SPM_VPF_RELATIVE ? 1 : vp_Vpf == SPM_VPF_NONE ? 0 : 7; }

// All 0xFF marks "no validity period", which a zeroed record could not be told apart from a
// relative time of zero.
void NoTime(t_spm_TimeInfo* pp_T) { std::memset(pp_T, 0xFF, sizeof *pp_T); }

u8 DecodeDeliver(const u8* t, u16 n, t_spm_DeliverMessageTPDU* d) {
  spm2_90ResetSpecialIndications();
  if (n < 1) return SPM_ERR_TRUNCATED;
  // The message-type bits are masked out of the record. The encoder therefore takes them from the
  // output buffer, not from here.
  d->v_BitFieldByte1.v_Octet = t[0] & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRI | SPM_B1_MMS);
  if (n < 3) return SPM_ERR_TRUNCATED;
  bool cphs = false;
  u16 used = 0;
  // This test has to come before the ordinary address decoder, which would accept the same octets
  // as a two-character sender name (4 * 4 / 7 = 2).
  if (t[1] == 4 && t[2] == 0xD0 && n >= 5 && (t[3] & 0x7E) == 0x10 && t[4] == 0) {
    // CPHS voice-mail indication (CPHS 4.2 B.4.2): the address carries the indicator.
    cphs = true;
    spm2_89AnalyseVmwiMessage(t[3]);
    d->s_OriAdd.v_TonNpi = 0xD0;
    d->s_OriAdd.v_Config = 255;
    std::memset(d->s_OriAdd.a_PhoneNumber, 0, sizeof d->s_OriAdd.a_PhoneNumber);
    used = spm2_47NbBytesForEncodedTPDUAdd(4);
  } else if (const u8 r = spm2_10DecodeTPDUAddress(t + 1, static_cast<u16>(n - 1), &d->s_OriAdd, &used); r != SPM_OK) {
    return r;
  }
  const u16 p = static_cast<u16>(1 + used);
  if (n < p + 10u) return SPM_ERR_TRUNCATED;  // PID, DCS, SCTS and TP-UDL
  v_spm_EncodedPID = t[p];
  spm2_11DecodePID(t[p], &d->s_PID);
  v_spm_EncodedDCS = t[p + 1];
  // Must be set before the DCS is decoded, since the "discard" group depends on it.
  v_spm_no_user_data = t[p + 9] == 0 ? 1 : 0;
  spm2_12DecodeDCS(t[p + 1], &d->s_DCS, true);
  spm2_13DecodeTimeInfo(t + p + 2, SPM_VPF_ABSOLUTE, &d->u_SCTS);
  // Placed after the DCS decoding, which may write the same entry 0, so that the voice-mail
  // address has the last word. No text or a single character gives 2, longer text 1.
  if (cphs) a_spm_SpecialMsg[0].v_MsgToBeStored = t[p + 9] < 2 ? 2 : 1;
  const u8 r = spm4_100DecodeUDHAndUDInBasicFormat(t + p + 9, static_cast<u16>(n - p - 9), d->s_DCS.v_Alphabet, false,
                                                   (t[0] & SPM_B1_UDHI) != 0, &d->s_ConcatInfo, d->a_UserData, true);
  if (r != SPM_OK) return r;
  if (cphs && d->a_UserData[0] == 1) {  // raw form: TP-UDL 1 and a space
    const u8 c = d->s_DCS.v_Alphabet == SPM_ALPHABET_7_BIT ? (d->a_UserData[1] & 0x7F) : d->a_UserData[1];
    if (c == ' ') a_spm_SpecialMsg[0].v_MsgToBeStored = 2;
  }
  return SPM_OK;
}

u8 DecodeSubmit(const u8* t, u16 n, t_spm_SubmitMessageTPDU* s) {
  spm2_90ResetSpecialIndications();
  if (n < 2) return SPM_ERR_TRUNCATED;
  s->v_BitFieldByte1.v_Octet = t[0] & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRR | SPM_B1_VPF | SPM_B1_RD);
  s->v_MsgRef = t[1];
  u16 used = 0;
  if (const u8 r = spm2_10DecodeTPDUAddress(t + 2, static_cast<u16>(n - 2), &s->s_DestAdd, &used); r != SPM_OK)
    return r;
  u16 p = static_cast<u16>(2 + used);
  const u8 vpf = (t[0] & SPM_B1_VPF) >> 3, vpl = VpLength(vpf);
  // The 3 octets are PID, DCS and TP-UDL. With an 11-digit address p is 2 + 8 = 10, so a relative
  // validity period needs at least 14 octets.
  if (n < p + 3u + vpl) return SPM_ERR_TRUNCATED;
  spm2_11DecodePID(t[p], &s->s_PID);
  spm2_12DecodeDCS(t[p + 1], &s->s_DCS, true);
  p = static_cast<u16>(p + 2);
  if (vpl == 0) {
    NoTime(&s->u_VP);
  } else if (vpf == SPM_VPF_ENHANCED) {
    // The enhanced format (GSM 03.40 9.2.3.12.3) is kept as its 7 octets, the rest of the record 0xFF.
    NoTime(&s->u_VP);
    std::memcpy(&s->u_VP, t + p, 7);
  } else {
    spm2_13DecodeTimeInfo(t + p, vpf, &s->u_VP);
  }
  p = static_cast<u16>(p + vpl);
  return spm4_100DecodeUDHAndUDInBasicFormat(t + p, static_cast<u16>(n - p), s->s_DCS.v_Alphabet, s->s_DCS.v_Class == 0,
                                             (t[0] & SPM_B1_UDHI) != 0, &s->s_ConcatInfo, s->a_UserData, true);
}

u8 DecodeStatusReport(const u8* t, u16 n, t_spm_StatusReportTPDU* s) {
  if (n < 2) return SPM_ERR_TRUNCATED;
  s->v_BitFieldByte1.v_Octet = t[0] & (SPM_B1_SRQ | SPM_B1_MMS);
  s->v_MsgRef = t[1];
  u16 used = 0;
  if (const u8 r = spm2_10DecodeTPDUAddress(t + 2, static_cast<u16>(n - 2), &s->s_RecipAdd, &used); r != SPM_OK)
    return r;
  const u16 p = static_cast<u16>(2 + used);
  // Two time stamps of 7 octets and the status octet; anything after them is ignored.
  if (n < p + 15u) return SPM_ERR_TRUNCATED;
  spm2_13DecodeTimeInfo(t + p, SPM_VPF_ABSOLUTE, &s->u_SCTS);
  spm2_13DecodeTimeInfo(t + p + 7, SPM_VPF_ABSOLUTE, &s->u_DT);
  s->v_PreviousMsgStatus = t[p + 14];
  return SPM_OK;
}

bool BadConcat(const t_spm_ConcatInfo& c) {
  // A part is rejected only when reference and total are both non-zero and its position is 0.
  // Positions count from 1, so such a part has no place in the message.
  return c.v_ConcatFlag == 1 && c.v_ConcatMsgRef != 0 && c.v_MaxConcatMsg != 0 && c.v_ConcatSequencePos == 0;
}

}  // namespace

u8 spm2_5DecodeSms(const u8* pp_Body, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Status) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  u8 r = spm2_14DecodeScAddress(pp_Body, vp_Len, &pp_Out->s_ServCentAdd);
  if (r != SPM_OK) return r;
  // Skips the centre's length octet and the octets it counts. The address decoder has already
  // limited that length to 12 and checked it against vp_Len.
  const u16 at = static_cast<u16>(1 + pp_Body[0]);
  if (at >= vp_Len) return SPM_ERR_TRUNCATED;
  const u8* t = pp_Body + at;
  const u16 n = static_cast<u16>(vp_Len - at);
  t_spm_MessageTPDU& m = pp_Out->u_SmsTPDU.u_MsgTPDU;
  u8 status = vp_Status;
  switch (t[0] & 0x03) {
    case SPM_MTI_DELIVER:
      // 255 means that the caller has no stored status, as for a message that did not come from a
      // record; a received message then counts as unread.
      if (status == 255) status = SPM_STATUS_TO_BE_READ;
      r = DecodeDeliver(t, n, &m.s_DeliverMessage);
      if (r == SPM_OK && BadConcat(m.s_DeliverMessage.s_ConcatInfo)) r = SPM_ERR_CONCAT;
      break;
    case SPM_MTI_SUBMIT:
      r = DecodeSubmit(t, n, &m.s_SubmitMessage);
      if (r == SPM_OK && BadConcat(m.s_SubmitMessage.s_ConcatInfo)) r = SPM_ERR_CONCAT;
      break;
    default:
      // Both remaining message-type values are handled as a status report. A stored status gets
      // the report bits added: 5 becomes 0x1D.
      status = status == 255 ? SPM_STATUS_SR_TO_BE_READ : static_cast<u8>(status | 0x18);
      r = DecodeStatusReport(t, n, &m.s_StatusReport);
      break;
  }
  // A failed decode may leave fields partly filled, so the record is marked free for callers that
  // look at its status.
  pp_Out->v_Status = r == SPM_OK ? status : SPM_STATUS_FREE;
  return r;
}

u8 spm2_2DecodeStatusLed(const u8* pp_Record, u16 vp_Len, t_spm_Sms* pp_Out) {
  if (vp_Len < 2) {
    std::memset(pp_Out, 0, sizeof *pp_Out);
    return SPM_ERR_TRUNCATED;
  }
  const u8 status = spm2_28InitMsgStatusFromSim(pp_Record[0]);
  if (status == SPM_STATUS_FREE) {
    std::memset(pp_Out, 0, sizeof *pp_Out);
    return SPM_ERR_STATUS;
  }
  return spm2_5DecodeSms(pp_Record + 1, static_cast<u16>(vp_Len - 1), pp_Out, status);
}

u8 spm2_3DecodeLengthLed(const u8* pp_Pdu, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Status) {
  // Octet 0 counts the octets after it, so the whole PDU is one longer. It has to fit both the
  // data given and SPM_PDU_SIZE.
  if (vp_Len < 1 || pp_Pdu[0] + 1u > vp_Len || pp_Pdu[0] + 1u > SPM_PDU_SIZE) {
    std::memset(pp_Out, 0, sizeof *pp_Out);
    return SPM_ERR_TRUNCATED;
  }
  return spm2_5DecodeSms(pp_Pdu + 1, pp_Pdu[0], pp_Out, vp_Status);
}

// ---- TPDU encoders -------------------------------------------------------------------------
namespace {

// The user data in its raw form (TP-UDL first) at pp_Out[p], within SPM_PDU_SIZE.
u8 PutUserData(const u8* pp_Ud, u8 vp_Alphabet, u8* pp_Out, u16* pp_Pos) {
  const u8 udl = pp_Ud[0];
  // TP-UDL counts characters in the 7-bit alphabet and octets otherwise. 160 packed characters
  // fill the same 140 octets.
  if (udl > (vp_Alphabet == SPM_ALPHABET_7_BIT ? 160 : 140)) return SPM_ERR_UDL;
  const u16 octets = spm_UdOctets(vp_Alphabet, udl);
  if (*pp_Pos + 1u + octets > SPM_PDU_SIZE) return SPM_ERR_UDL;
  // The length octet is copied along with the data, hence the 1. The position moves only on
  // success.
  std::memcpy(pp_Out + *pp_Pos, pp_Ud, 1u + octets);
  *pp_Pos = static_cast<u16>(*pp_Pos + 1 + octets);
  return SPM_OK;
}

u8 PutAddress(const t_upv_ShortPhoneNumber* pp_A, u8* pp_Out, u16* pp_Pos) {
  const u8 n = spm2_38EncodeTPDUAddress(pp_A, pp_Out + *pp_Pos, 12);
  if (n == 0) return SPM_ERR_ADDRESS;
  *pp_Pos = static_cast<u16>(*pp_Pos + n);
  return SPM_OK;
}

}  // namespace

u8 spm2_113EncodeDeliverTPDU(const t_spm_DeliverMessageTPDU* d, u8* pp_Out, u16 p) {
  // The caller must already have put the message type into the low two bits of pp_Out[p].
  // spm2_35EncodeSms fills the buffer with 0xFF, so without that step the type would read as 3.
  pp_Out[p] = static_cast<u8>((pp_Out[p] & 0x03) |
                              (d->v_BitFieldByte1.v_Octet & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRI | SPM_B1_MMS)));
  u16 q = static_cast<u16>(p + 1);
  if (const u8 r = PutAddress(&d->s_OriAdd, pp_Out, &q); r != SPM_OK) return r;
  pp_Out[q++] = spm2_39EncodePID(&d->s_PID);
  pp_Out[q++] = spm2_40EncodeDCS(&d->s_DCS);
  spm_EncodeAbsolute(&d->u_SCTS.s_AbsTime, pp_Out + q);
  q = static_cast<u16>(q + 7);
  if (const u8 r = PutUserData(d->a_UserData, d->s_DCS.v_Alphabet, pp_Out, &q); r != SPM_OK) return r;
  // q stands one past the last octet written, and the length octet does not count itself.
  pp_Out[0] = static_cast<u8>(q - 1);
  return SPM_OK;
}

u8 spm2_37EncodeSubmitTPDU(const t_spm_SubmitMessageTPDU* s, u8* pp_Out, u16 p) {
  const u8 b1 = s->v_BitFieldByte1.v_Octet;
  pp_Out[p] =
      static_cast<u8>((pp_Out[p] & 0x03) | (b1 & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRR | SPM_B1_VPF | SPM_B1_RD)));
  pp_Out[p + 1] = s->v_MsgRef;
  u16 q = static_cast<u16>(p + 2);
  if (const u8 r = PutAddress(&s->s_DestAdd, pp_Out, &q); r != SPM_OK) return r;
  pp_Out[q++] = spm2_39EncodePID(&s->s_PID);
  pp_Out[q++] = spm2_40EncodeDCS(&s->s_DCS);
  const u8 vpf = (b1 & SPM_B1_VPF) >> 3;
  if (vpf == SPM_VPF_ENHANCED) {
    std::memcpy(pp_Out + q, &s->u_VP, 7);  // the enhanced format's 7 octets as the record keeps them
    q = static_cast<u16>(q + 7);
  } else if (VpLength(vpf) != 0) {
    spm2_41EncodeTimeInfo(&s->u_VP, vpf, pp_Out + q);
    q = static_cast<u16>(q + VpLength(vpf));
  }
  if (const u8 r = PutUserData(s->a_UserData, s->s_DCS.v_Alphabet, pp_Out, &q); r != SPM_OK) return r;
  pp_Out[0] = static_cast<u8>(q - 1);
  return SPM_OK;
}

namespace {

u8 EncodeStatusReport(const t_spm_StatusReportTPDU* s, u8* pp_Out, u16 p) {
  // Sets the message type itself, unlike the deliver and submit encoders, which expect it in the
  // buffer.
  pp_Out[p] = static_cast<u8>(SPM_MTI_STATUS_REPORT | (s->v_BitFieldByte1.v_Octet & (SPM_B1_SRQ | SPM_B1_MMS)));
  pp_Out[p + 1] = s->v_MsgRef;
  u16 q = static_cast<u16>(p + 2);
  if (const u8 r = PutAddress(&s->s_RecipAdd, pp_Out, &q); r != SPM_OK) return r;
  spm_EncodeAbsolute(&s->u_SCTS.s_AbsTime, pp_Out + q);
  spm_EncodeAbsolute(&s->u_DT.s_AbsTime, pp_Out + q + 7);
  pp_Out[q + 14] = s->v_PreviousMsgStatus;
  // The status at q + 14 is the last octet, so its index equals the number of octets after octet
  // 0.
  pp_Out[0] = static_cast<u8>(q + 14);
  return SPM_OK;
}

}  // namespace

u8 spm2_35EncodeSms(const t_spm_Sms* pp_Msg, u8* pp_Out) {
  // Octets behind the message stay 0xFF, the filler of an unused record area.
  std::memset(pp_Out, 0xFF, SPM_PDU_SIZE);
  pp_Out[0] = 0;
  if (spm2_42EncodeScAddress(&pp_Msg->s_ServCentAdd, pp_Out + 1) == 0) return SPM_ERR_ADDRESS;
  // Octet 0 is the PDU length and octet 1 the centre's length, so the TPDU starts at 2 without a
  // centre and at 9 when that length is 7.
  const u16 p = static_cast<u16>(pp_Out[1] + 2);
  const t_spm_MessageTPDU& m = pp_Msg->u_SmsTPDU.u_MsgTPDU;
  const u8 s = pp_Msg->v_Status;
  if (s == SPM_STATUS_SR_READ || s == SPM_STATUS_SR_TO_BE_READ) return EncodeStatusReport(&m.s_StatusReport, pp_Out, p);
  if (s == SPM_STATUS_READ || s == SPM_STATUS_TO_BE_READ) {
    pp_Out[p] = SPM_MTI_DELIVER;
    return spm2_113EncodeDeliverTPDU(&m.s_DeliverMessage, pp_Out, p);
  }
  // Every status not handled above ends up here, so the caller must set the status before encoding
  // a received message or a report.
  pp_Out[p] = SPM_MTI_SUBMIT;
  return spm2_37EncodeSubmitTPDU(&m.s_SubmitMessage, pp_Out, p);
}

u8 spm2_36EncodeStoreRecord(u8 vp_Status, const t_upv_ShortPhoneNumber* pp_Centre, const t_spm_MessageTPDU* pp_Tpdu,
                            u8* pp_Out) {
  t_spm_Sms m;
  std::memset(&m, 0, sizeof m);
  m.v_Status = vp_Status;
  m.s_ServCentAdd = *pp_Centre;
  m.u_SmsTPDU.u_MsgTPDU = *pp_Tpdu;
  const u8 r = spm2_35EncodeSms(&m, pp_Out);
  // The status takes the place of the length octet, which gives the form spm2_2DecodeStatusLed
  // reads. The exact length is lost by this, and only the 0xFF filler follows the message. On an
  // error the octet is not replaced.
  if (r == SPM_OK) pp_Out[0] = vp_Status;
  return r;
}

// ---- Encoded PDUs ---------------------------------------------------------------------------
namespace {

// Where the TPDU starts (octet L+2), 0 when the PDU does not hold it.
u16 TpduAt(const u8* pp_Pdu, u16 vp_Len) {
  if (vp_Len < 2) return 0;
  const u16 at = static_cast<u16>(pp_Pdu[1] + 2);
  // A valid start is never below 2, which leaves 0 free to mean "none".
  return at < vp_Len && pp_Pdu[1] < 13 ? at : 0;
}

}  // namespace

u8 spm2_155GetTypePDU(const u8* pp_Pdu, u16 vp_Len) {
  const u16 at = TpduAt(pp_Pdu, vp_Len);
  if (at == 0) return 2;
  const u8 mti = pp_Pdu[at] & 0x03;
  // 0 is deliver and 1 submit; 2 covers status reports as well as PDUs too short to hold a TPDU.
  return mti == SPM_MTI_DELIVER ? 0 : mti == SPM_MTI_SUBMIT ? 1 : 2;
}

u8 spm2_108GetLengthOfTpduSms(const u8* pp_Pdu, u16 vp_Len) {
  const u16 at = TpduAt(pp_Pdu, vp_Len);
  const u8 type = spm2_155GetTypePDU(pp_Pdu, vp_Len);
  if (type == 2) {
    spm_Report(SPM_REPORT_LENGTH_TYPE);
    return 255;
  }
  const u8* t = pp_Pdu + at;
  const u16 n = static_cast<u16>(vp_Len - at);
  const u16 a = type == 0 ? 1 : 2;  // TP-OA / TP-DA
  if (n < a + 1u) return 255;
  const u16 add = spm2_47NbBytesForEncodedTPDUAdd(t[a]);
  const u16 vpl = type == 1 ? VpLength((t[0] & SPM_B1_VPF) >> 3) : 7;
  // PID and DCS follow the address, then the validity period or the 7-octet time stamp. For a
  // submit with 11 digits and a relative period this is 2 + 8 + 2 + 1 = 13.
  const u16 udl_at = static_cast<u16>(a + add + 2 + vpl);
  if (udl_at >= n) return 255;
  t_spm_DataCodingScheme dcs = {};
  spm2_12DecodeDCS(t[a + add + 1], &dcs, false);
  const u16 len = static_cast<u16>(udl_at + 1 + spm_UdOctets(dcs.v_Alphabet, t[udl_at]));
  // The length leaves out the centre's address. 255 is the failure value, so a result that large
  // or one beyond the data is reported the same way.
  return len <= n && len < 255 ? static_cast<u8>(len) : 255;
}

// Fills only the field asked for and leaves the rest of pp_Out alone, so the caller can collect
// several elements in one record. Elements that do not belong to the PDU's type are reported and
// refused.
u8 spm2_100ExtractElementInEncodedSms(const u8* pp_Pdu, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Element) {
  const u16 at = TpduAt(pp_Pdu, vp_Len);
  const u8 type = spm2_155GetTypePDU(pp_Pdu, vp_Len);
  if (type == 2) {
    spm_Report(SPM_REPORT_TYPE);
    return SPM_ERR_TYPE;
  }
  const u8* t = pp_Pdu + at;
  const u16 n = static_cast<u16>(vp_Len - at);
  t_spm_MessageTPDU& m = pp_Out->u_SmsTPDU.u_MsgTPDU;
  u16 used = 0;
  // The centre's address lies outside the TPDU, so this works for deliver and submit alike, but
  // only after the type check above.
  if (vp_Element == 5) return spm2_14DecodeScAddress(pp_Pdu + 1, static_cast<u16>(vp_Len - 1), &pp_Out->s_ServCentAdd);
  if (type == 1) {
    t_spm_SubmitMessageTPDU& s = m.s_SubmitMessage;
    switch (vp_Element) {
      case 0:
        s.v_BitFieldByte1.v_Octet = t[0] & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRR | SPM_B1_VPF | SPM_B1_RD);
        return SPM_OK;
      case 3:
        if (n < 2) return SPM_ERR_TRUNCATED;
        s.v_BitFieldByte1.v_Octet = t[1];
        return SPM_OK;
      case 4:
        return n < 2 ? SPM_ERR_TRUNCATED
                     : spm2_10DecodeTPDUAddress(t + 2, static_cast<u16>(n - 2), &s.s_DestAdd, &used);
      case 2: {
        if (n < 3) return SPM_ERR_TRUNCATED;
        // First octet, reference, address and PID come before the DCS: with an 11-digit address it
        // is at 2 + 8 + 1 = 11.
        const u16 p = static_cast<u16>(2 + spm2_47NbBytesForEncodedTPDUAdd(t[2]) + 1);
        if (p >= n) return SPM_ERR_TRUNCATED;
        spm2_12DecodeDCS(t[p], &s.s_DCS, false);
        return SPM_OK;
      }
      default:
        spm_Report(SPM_REPORT_ELEMENT);
        return SPM_ERR_ELEMENT;
    }
  }
  t_spm_DeliverMessageTPDU& d = m.s_DeliverMessage;
  if (vp_Element == 0) {
    d.v_BitFieldByte1.v_Octet = t[0] & (SPM_B1_RP | SPM_B1_UDHI | SPM_B1_SRI | SPM_B1_MMS);
    return SPM_OK;
  }
  if (vp_Element != 1 && vp_Element != 2 && vp_Element != 6 && vp_Element != 7) {
    spm_Report(SPM_REPORT_ELEMENT + 1);
    return SPM_ERR_ELEMENT;
  }
  if (n < 3) return SPM_ERR_TRUNCATED;
  if (vp_Element == 1) {
    // The same voice-mail pattern as in DecodeDeliver, but here the indication table is left
    // untouched.
    if (t[1] == 4 && t[2] == 0xD0 && n >= 5 && (t[3] & 0x7E) == 0x10 && t[4] == 0) {
      d.s_OriAdd.v_TonNpi = 0xD0;
      d.s_OriAdd.v_Config = 255;
      std::memset(d.s_OriAdd.a_PhoneNumber, 0, sizeof d.s_OriAdd.a_PhoneNumber);
      return SPM_OK;
    }
    return spm2_10DecodeTPDUAddress(t + 1, static_cast<u16>(n - 1), &d.s_OriAdd, &used);
  }
  const u16 p = static_cast<u16>(1 + spm2_47NbBytesForEncodedTPDUAdd(t[1]));
  if (n < p + 10u) return SPM_ERR_TRUNCATED;
  if (vp_Element == 2) {
    spm2_12DecodeDCS(t[p + 1], &d.s_DCS, false);
  } else if (vp_Element == 6) {
    spm2_13DecodeTimeInfo(t + p + 2, SPM_VPF_ABSOLUTE, &d.u_SCTS);
  } else {
    // A local scheme supplies the alphabet, so that asking for the user data does not change the
    // s_DCS of the caller's record.
    t_spm_DataCodingScheme dcs = {};
    spm2_12DecodeDCS(t[p + 1], &dcs, false);
    return spm4_100DecodeUDHAndUDInBasicFormat(t + p + 9, static_cast<u16>(n - p - 9), dcs.v_Alphabet, true, false,
                                               &d.s_ConcatInfo, d.a_UserData, false);
  }
  return SPM_OK;
}

u8 spm2_101EncodeNewScaInLengthAndMsgPdu(u8* pp_Pdu, const t_upv_ShortPhoneNumber* pp_Sca) {
  // The new PDU is built aside because the TPDU may move either way, and an error return then
  // leaves the caller's PDU unchanged.
  u8 s[SPM_PDU_SIZE];
  std::memset(s, 0xFF, sizeof s);
  const u16 old = static_cast<u16>(pp_Pdu[1] + 1);
  if (pp_Pdu[0] + 1u > SPM_PDU_SIZE || old > pp_Pdu[0]) return SPM_ERR_TRUNCATED;
  const u8 n = spm2_42EncodeScAddress(pp_Sca, s + 1);
  if (n == 0) return SPM_ERR_ADDRESS;
  u16 tpdu = static_cast<u16>(pp_Pdu[0] - old);
  if (tpdu > SPM_PDU_SIZE - 1u - n) tpdu = static_cast<u16>(SPM_PDU_SIZE - 1 - n);  // cut to fit
  std::memcpy(s + 1 + n, pp_Pdu + 1 + old, tpdu);
  // With a 30-octet PDU and an 8-octet centre field the TPDU has 22 octets; an empty centre takes
  // 1, so the new length is 23.
  s[0] = static_cast<u8>(tpdu + n);
  // The whole buffer is copied back, filler included, so pp_Pdu must have room for SPM_PDU_SIZE
  // octets whatever its length octet says.
  std::memcpy(pp_Pdu, s, sizeof s);
  return SPM_OK;
}

u8 spm2_112EncodeNewDaInLengthAndMsgPdu(u8* pp_Pdu, const t_upv_ShortPhoneNumber* pp_Da) {
  if (spm2_155GetTypePDU(pp_Pdu, SPM_PDU_SIZE) != 1 || pp_Pdu[0] + 1u > SPM_PDU_SIZE) return SPM_ERR_TYPE;
  const u16 l = pp_Pdu[1];
  const u16 da = static_cast<u16>(l + 4);  // length, address field, first octet, TP-MR
  const u16 old = spm2_47NbBytesForEncodedTPDUAdd(pp_Pdu[da]);
  // One past the last octet of the PDU; all that lies between the old address and this point is
  // moved unchanged.
  const u16 end = static_cast<u16>(pp_Pdu[0] + 1);
  if (da + old > end) return SPM_ERR_TRUNCATED;
  u8 s[SPM_PDU_SIZE];
  std::memset(s, 0xFF, sizeof s);
  std::memcpy(s, pp_Pdu, da);
  const u8 n = spm2_38EncodeTPDUAddress(pp_Da, s + da, 12);
  if (n == 0) return SPM_ERR_ADDRESS;
  const u16 rest = static_cast<u16>(end - da - old);
  // A message that no longer fits is refused, whereas the change of centre address cuts the TPDU.
  if (da + n + rest > SPM_PDU_SIZE) return SPM_ERR_UDL;
  std::memcpy(s + da + n, pp_Pdu + da + old, rest);
  // With no centre da is 4; a new address of 8 octets and 12 octets behind it make 24 in all, so
  // the length octet becomes 23.
  s[0] = static_cast<u8>(da + n + rest - 1);
  std::memcpy(pp_Pdu, s, sizeof s);
  return SPM_OK;
}
