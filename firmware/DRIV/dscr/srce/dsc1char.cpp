// Display character coding.
#include "dsc1char.h"

#include <cstdint>

// GSM default alphabet (3GPP TS 23.038; 0x09 is 'Ç') to ISO-8859-1; the Greek
// capitals and the escape show as '?'; the folded extension bytes 0x80-0x88
// are '@' ~ [ \ ] ^ { | }.
const u8 a_Trans_GSM0toASCII[256] = {
    0x40, 0xA3, 0x24, 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, 0x0A, 0xD8, 0xF8, 0x0D, 0xC5, 0xE5, 0x3F, 0x5F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC6, 0xE6, 0xDF, 0xC9, 0x20, 0x21, 0x22, 0x23, 0xA4, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0xA1, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
    0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xC4, 0xD6, 0xD1, 0xDC,
    0xA7, 0xBF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71,
    0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xE4, 0xF6, 0xF1, 0xFC, 0xE0, 0x40, 0x7E, 0x5B, 0x5C, 0x5D,
    0x5E, 0x7B, 0x7C, 0x7D, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
};

// ISO-8859-1 to the display GSM coding: '@' as 0x80, the extension characters
// folded into 0x81-0x88, look-alikes for '`', acute accent, no-break space
// and soft hyphen, '?' for the rest.
const u8 a_Trans_ASCIItoGSM0[256] = {
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x0A, 0x3F, 0x3F, 0x0D, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x20, 0x21, 0x22, 0x23, 0x02, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x80, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
    0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x82, 0x83, 0x84, 0x85,
    0x11, 0x27, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71,
    0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x86, 0x87, 0x88, 0x81, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x20, 0x40, 0x3F, 0x01, 0x24, 0x03, 0x3F, 0x5F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x2D, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x27, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x60, 0x3F, 0x3F, 0x3F, 0x3F, 0x5B, 0x0E, 0x1C, 0x09, 0x3F, 0x1F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x5D, 0x3F, 0x3F, 0x3F, 0x3F, 0x5C, 0x3F, 0x0B, 0x3F, 0x3F, 0x3F, 0x5E, 0x3F, 0x3F, 0x1E, 0x7F, 0x3F, 0x3F, 0x3F,
    0x7B, 0x0F, 0x1D, 0x3F, 0x04, 0x05, 0x3F, 0x3F, 0x07, 0x3F, 0x3F, 0x3F, 0x3F, 0x7D, 0x08, 0x3F, 0x3F, 0x3F, 0x7C,
    0x3F, 0x0C, 0x06, 0x3F, 0x3F, 0x7E, 0x3F, 0x3F, 0x3F,
};

// ISO-8859-2 0xA0-0xFF to Unicode.
const u16 a_Trans_ISO_8859_2toUniCode[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD,
    0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165,
    0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9,
    0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A,
    0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// dsc1_11SearchNextBreak compares these with a character already converted to US-ASCII, so one
// list serves each known set. '?' is deliberately absent from the values: it is the substitute for
// characters without an ASCII form, and listing it would turn each of those into a break.
const u8 a_BreakChars[14] = {'"', '#', '&', '\'', '(', '+', '.', '<', ' ', '\r', '\n', '\t', '[', '{'};

namespace {

// 0x3F is the question mark in each of the supported sets, so the substitute can be stored as a
// result without a further conversion.
constexpr u16 DSC_QUESTION = '?';

// In these sets the byte is the character code and a character is one byte long. The range check
// in dsc1_07ChangeCharsetChar and the encoder's one-byte path both rest on this.
bool dsc_IsSingleByteSet(u8 vp_Set) {
  return vp_Set == DSC_CHARSET_GSM_DISPLAY || vp_Set == DSC_CHARSET_US_ASCII || vp_Set == DSC_CHARSET_ISO_8859_1 ||
         vp_Set == DSC_CHARSET_ISO_8859_2;
}

bool dsc_IsKnownSet(u8 vp_Set) { return dsc_IsSingleByteSet(vp_Set) || vp_Set == DSC_CHARSET_UTF8; }

// Decodes one character of at most vp_Available bytes. A UTF-8 sequence whose
// bytes run past the available ones is malformed (result 5, length 0).
u8 dsc_Decode(const u8* pp_Src, u16 vp_Available, u8 vp_Charset, u16* pp_Code, u16* pp_Length) {
  *pp_Length = 0;
  // The raw byte becomes the code without translation; its meaning still depends on vp_Charset,
  // which is why callers hand the set on to dsc1_07ChangeCharsetChar together with the code.
  if (dsc_IsSingleByteSet(vp_Charset)) {
    *pp_Code = pp_Src[0];
    *pp_Length = 1;
    return DSC_OK;
  }
  if (vp_Charset != DSC_CHARSET_UTF8) {
    *pp_Code = DSC_QUESTION;
    return DSC_UNKNOWN_SOURCE_SET;
  }
  const u8 v_Lead = pp_Src[0];
  if (v_Lead < 0x80) {
    *pp_Code = v_Lead;
    *pp_Length = 1;
    return DSC_OK;
  }
  u16 v_Length;
  // The high bits of the lead byte give the sequence length. Continuation bytes (0x80 to 0xBF) and
  // 0xF8 and above match no pattern and cannot start a character, so they fail with length 0.
  if ((v_Lead & 0xE0) == 0xC0) {
    v_Length = 2;
  } else if ((v_Lead & 0xF0) == 0xE0) {
    v_Length = 3;
  } else if ((v_Lead & 0xF8) == 0xF0) {
    v_Length = 4;
  } else {
    *pp_Code = DSC_QUESTION;
    return DSC_NOT_REPRESENTABLE;
  }
  // This test has to precede the switch, which reads pp_Src[1] and pp_Src[2]. A lead byte 0xE2
  // with two bytes available, for instance, stops here instead of reading a third.
  if (v_Length > vp_Available) {
    *pp_Code = DSC_QUESTION;
    return DSC_NOT_REPRESENTABLE;
  }
  switch (v_Length) {
    // Five bits come from the lead and six from the next byte: 0xC3 0xA9 gives (0x03 << 6) | 0x29
    // = 0xE9, 'é'.
    case 2:
      *pp_Code = static_cast<u16>(((v_Lead & 0x1F) << 6) | (pp_Src[1] & 0x3F));
      break;
    // Four, six and six bits: 0xE2 0x82 0xAC gives 0x2000 | 0x0080 | 0x002C = 0x20AC, the euro
    // sign.
    case 3:
      *pp_Code = static_cast<u16>(((v_Lead & 0x0F) << 12) | ((pp_Src[1] & 0x3F) << 6) | (pp_Src[2] & 0x3F));
      break;
    // A u16 cannot hold such a code, so the character becomes '?'. The length stays 4 and the
    // result DSC_OK, which lets callers step over the whole sequence and emit a single substitute.
    default:
      *pp_Code = DSC_QUESTION;
      break;  // beyond the Basic Multilingual Plane
  }
  *pp_Length = v_Length;
  return DSC_OK;
}

// Bytes readable at pp_Src without passing a NUL (at most 4).
u16 dsc_AvailableToNul(const u8* pp_Src) {
  // The count starts at 1, so a NUL in first place is still decoded, as code 0.
  u16 n = 1;
  // The byte before is tested first, so nothing behind a NUL is read. For 0xC3 0xA9 0x00 the count
  // goes from 1 to 2 and stops at the NUL.
  while (n < 4 && pp_Src[n - 1] != 0 && pp_Src[n] != 0) {
    ++n;
  }
  return n;
}

// Used when the target is UTF-8. The codes in the switch are Greek capitals that Latin-1 lacks, so
// the table can give no more than '?' for them; other codes take their table value, since a
// Latin-1 value is also its Unicode value. Keep the cases in step with dsc_UnicodeToGsm, which
// maps them back.
u16 dsc_GsmToUnicode(u16 vp_Code) {
  switch (vp_Code) {
    case 0x10:
      return 0x0394;
    case 0x12:
      return 0x03A6;
    case 0x14:
      return 0x039B;
    case 0x17:
      return 0x03A8;
    case 0x18:
      return 0x03A3;
    case 0x1A:
      return 0x039E;
    default:
      // The mask keeps the index inside the 256 entries whatever code is passed.
      return a_Trans_GSM0toASCII[vp_Code & 0xFF];
  }
}

// Unicode below 256 coincides with Latin-1, so the Latin-1 table serves there. Above that, the
// Greek capitals of dsc_GsmToUnicode return to their codes, for example 0x0394 to 0x10, and the
// rest becomes '?'.
u8 dsc_UnicodeToGsm(u16 vp_Code) {
  if (vp_Code < 256) {
    return a_Trans_ASCIItoGSM0[vp_Code];
  }
  switch (vp_Code) {
    case 0x0394:
      return 0x10;
    case 0x03A6:
      return 0x12;
    case 0x039B:
      return 0x14;
    case 0x03A8:
      return 0x17;
    case 0x03A3:
      return 0x18;
    case 0x039E:
      return 0x1A;
    default:
      return DSC_QUESTION;
  }
}

// Runs the three steps decode, change set, encode, each one only if the step before succeeded. On
// failure both lengths are 0, which the string loops use to recognise a character they must step
// over themselves. pp_Dst needs room for three bytes when the target is UTF-8.
u8 dsc_ConvertOne(const u8* pp_Src, u16 vp_Available, u8 vp_From, u8* pp_Dst, u16* pp_DstLength, u8 vp_To,
                  u16* pp_SrcLength) {
  u16 v_Code = 0;
  u16 v_Out = 0;
  u16 v_SrcLength = 0;
  *pp_DstLength = 0;
  *pp_SrcLength = 0;
  u8 v_Result = dsc_Decode(pp_Src, vp_Available, vp_From, &v_Code, &v_SrcLength);
  if (v_Result == DSC_OK) {
    v_Result = dsc1_07ChangeCharsetChar(v_Code, vp_From, &v_Out, vp_To);
  }
  if (v_Result == DSC_OK) {
    v_Result = dsc1_08EncodeChar(v_Out, vp_To, pp_Dst, pp_DstLength);
  }
  // The reset is needed because dsc1_08EncodeChar reports length 1 even when it refuses a code.
  if (v_Result != DSC_OK) {
    *pp_DstLength = 0;
    return v_Result;
  }
  *pp_SrcLength = v_SrcLength;
  return DSC_OK;
}

// The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs, which sit among the
// Latin-1 letters.
bool dsc_IsLatin1Letter(u16 c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) ||
         (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE);
}

}  // namespace

// Takes no length, so the text must end in a NUL: a UTF-8 sequence cut short by the NUL is
// reported as malformed rather than read beyond it.
u8 dsc1_06DecodeChar(const u8* pp_Src, u8 vp_Charset, u16* pp_Code, u16* pp_Length) {
  if (pp_Src == nullptr || pp_Code == nullptr || pp_Length == nullptr) {
    return DSC_BAD_ARGUMENT;
  }
  return dsc_Decode(pp_Src, dsc_AvailableToNul(pp_Src), vp_Charset, pp_Code, pp_Length);
}

// Works on codes, not bytes. A character the target lacks becomes '?' and still returns DSC_OK, so
// the result does not reveal a substitution; errors are for unknown sets and for codes outside the
// source set. The output is '?' on those errors too. pp_Out must not be null.
u8 dsc1_07ChangeCharsetChar(u16 vp_Code, u8 vp_From, u16* pp_Out, u8 vp_To) {
  *pp_Out = DSC_QUESTION;
  if (!dsc_IsKnownSet(vp_From)) {
    return DSC_UNKNOWN_SOURCE_SET;
  }
  if (!dsc_IsKnownSet(vp_To)) {
    return DSC_UNKNOWN_TARGET_SET;
  }
  // Beyond rejecting impossible codes, this keeps the table accesses below in range, because they
  // index with vp_Code directly. UTF-8 codes are exempt, as any u16 value is accepted there.
  if ((vp_From == DSC_CHARSET_US_ASCII && vp_Code >= 128) || (dsc_IsSingleByteSet(vp_From) && vp_Code > 255)) {
    return DSC_NOT_REPRESENTABLE;
  }
  // Pairs not handled below keep the code as it is, such as a set converted to itself or US-ASCII
  // to UTF-8, where the values agree.
  u16 v_Out = vp_Code;
  switch (vp_From) {
    case DSC_CHARSET_GSM_DISPLAY:
      switch (vp_To) {
        case DSC_CHARSET_US_ASCII:
          // The route goes through Latin-1, and results from 0x80 up have no ASCII form: 0x04 maps
          // to 0xE8 ('è') and becomes '?', while 0x00 maps to 0x40 and stays '@'.
          v_Out = a_Trans_GSM0toASCII[vp_Code] >= 0x80 ? DSC_QUESTION : a_Trans_GSM0toASCII[vp_Code];
          break;
        case DSC_CHARSET_ISO_8859_1:
        case DSC_CHARSET_ISO_8859_2:
          v_Out = a_Trans_GSM0toASCII[vp_Code];
          break;
        case DSC_CHARSET_UTF8:
          v_Out = dsc_GsmToUnicode(vp_Code);
          break;
        default:
          break;
      }
      break;
    case DSC_CHARSET_US_ASCII:
      if (vp_To == DSC_CHARSET_GSM_DISPLAY) {
        // Even plain ASCII needs the table here, since some characters move: '[' (0x5B) becomes
        // 0x82 and '@' becomes 0x80, which keeps '@' clear of the 0 that ends a string.
        v_Out = a_Trans_ASCIItoGSM0[vp_Code];
      }
      break;
    case DSC_CHARSET_ISO_8859_1:
      switch (vp_To) {
        case DSC_CHARSET_GSM_DISPLAY:
          v_Out = a_Trans_ASCIItoGSM0[vp_Code];
          break;
        case DSC_CHARSET_US_ASCII:
          v_Out = vp_Code >= 128 ? DSC_QUESTION : vp_Code;
          break;
        case DSC_CHARSET_ISO_8859_2:
          // The two ISO sets share the codes up to 160, the no-break space; codes above it are
          // replaced.
          v_Out = vp_Code > 160 ? DSC_QUESTION : vp_Code;
          break;
        // Covers UTF-8 as target: a Latin-1 code already is its Unicode value.
        default:
          break;
      }
      break;
    case DSC_CHARSET_ISO_8859_2:
      switch (vp_To) {
        case DSC_CHARSET_GSM_DISPLAY:
          v_Out = a_Trans_ASCIItoGSM0[vp_Code];
          break;
        case DSC_CHARSET_US_ASCII:
          v_Out = vp_Code >= 128 ? DSC_QUESTION : vp_Code;
          break;
        case DSC_CHARSET_ISO_8859_1:
          v_Out = vp_Code > 160 ? DSC_QUESTION : vp_Code;
          break;
        case DSC_CHARSET_UTF8:
          // The table begins at 0xA0, hence the offset: 0xB1 reads entry 17, 0x0105 ('ą'). Lower
          // codes equal Unicode.
          v_Out = vp_Code >= 160 ? a_Trans_ISO_8859_2toUniCode[vp_Code - 160] : vp_Code;
          break;
        default:
          break;
      }
      break;
    default:  // UTF-8
      switch (vp_To) {
        case DSC_CHARSET_GSM_DISPLAY:
          v_Out = dsc_UnicodeToGsm(vp_Code);
          break;
        case DSC_CHARSET_US_ASCII:
          v_Out = vp_Code > 127 ? DSC_QUESTION : vp_Code;
          break;
        case DSC_CHARSET_ISO_8859_1:
          v_Out = vp_Code > 255 ? DSC_QUESTION : vp_Code;
          break;
        case DSC_CHARSET_ISO_8859_2:
          // Up to 160 the code carries over. Above that the table is searched backwards and the
          // index gives the byte: 0x0142 ('ł') is entry 19, so the result is 179, 0xB3. A code not
          // found, such as 0x20AC, keeps the '?' set first.
          if (vp_Code > 160) {
            v_Out = DSC_QUESTION;
            for (u16 i = 0; i < 96; ++i) {
              if (a_Trans_ISO_8859_2toUniCode[i] == vp_Code) {
                v_Out = static_cast<u16>(i + 160);
                break;
              }
            }
          }
          break;
        default:
          break;
      }
      break;
  }
  *pp_Out = v_Out;
  return DSC_OK;
}

// Counterpart of dsc_Decode. A u16 code never needs more than three UTF-8 bytes, so that is the
// room pp_Dst must offer; neither pointer is checked here.
u8 dsc1_08EncodeChar(u16 vp_Code, u8 vp_Charset, u8* pp_Dst, u16* pp_Length) {
  *pp_Length = 0;
  if (vp_Charset == DSC_CHARSET_UTF8) {
    if (vp_Code < 0x80) {
      pp_Dst[0] = static_cast<u8>(vp_Code);
      *pp_Length = 1;
    } else if (vp_Code < 0x800) {
      // 0xE9 becomes 0xC3 0xA9.
      pp_Dst[0] = static_cast<u8>(0xC0 | (vp_Code >> 6));
      pp_Dst[1] = static_cast<u8>(0x80 | (vp_Code & 0x3F));
      *pp_Length = 2;
    } else {
      // 0x20AC becomes 0xE2 0x82 0xAC.
      pp_Dst[0] = static_cast<u8>(0xE0 | (vp_Code >> 12));
      pp_Dst[1] = static_cast<u8>(0x80 | ((vp_Code >> 6) & 0x3F));
      pp_Dst[2] = static_cast<u8>(0x80 | (vp_Code & 0x3F));
      *pp_Length = 3;
    }
    return DSC_OK;
  }
  if (!dsc_IsSingleByteSet(vp_Charset)) {
    return DSC_UNKNOWN_SOURCE_SET;
  }
  *pp_Length = 1;
  // The display GSM coding needs the full byte because its folded characters lie at 0x80 to 0x88.
  const u16 v_Limit = vp_Charset == DSC_CHARSET_US_ASCII ? 127 : 255;
  if (vp_Code > v_Limit) {
    pp_Dst[0] = DSC_QUESTION;
    return DSC_NOT_REPRESENTABLE;
  }
  pp_Dst[0] = static_cast<u8>(vp_Code);
  return DSC_OK;
}

u8 dsc1_05ConvertChar(const u8* pp_Src, u8 vp_From, u8* pp_Dst, u16* pp_DstLength, u8 vp_To, u16* pp_SrcLength) {
  if (pp_Src == nullptr || pp_Dst == nullptr || pp_DstLength == nullptr || pp_SrcLength == nullptr) {
    return DSC_BAD_ARGUMENT;
  }
  return dsc_ConvertOne(pp_Src, dsc_AvailableToNul(pp_Src), vp_From, pp_Dst, pp_DstLength, vp_To, pp_SrcLength);
}

// Converts exactly vp_SrcLength bytes, so a NUL inside the range is converted like any other
// character and no terminator is appended. dsc1_01GetConvLength gives a sufficient buffer size for
// a non-empty source. The value returned is the result of the last character handled.
u8 dsc1_04Convert_String(const u8* pp_Src, u16 vp_SrcLength, u8 vp_From, u8* pp_Dst, u16* pp_DstLength, u8 vp_To) {
  if (pp_Src == nullptr || pp_Dst == nullptr || pp_DstLength == nullptr) {
    return DSC_BAD_ARGUMENT;
  }
  *pp_DstLength = 0;
  if (vp_SrcLength == 0) {
    // With an empty source one byte is still written, so pp_Dst needs room for it although the
    // reported length is 0.
    pp_Dst[0] = 0;
    return DSC_OK;
  }
  u8 v_Result = DSC_OK;
  u32 v_Out = 0;
  u16 v_Pos = 0;
  while (v_Pos < vp_SrcLength) {
    u16 v_DstLength = 0;
    u16 v_SrcLength = 0;
    v_Result = dsc_ConvertOne(pp_Src + v_Pos, static_cast<u16>(vp_SrcLength - v_Pos), vp_From, pp_Dst + v_Out,
                              &v_DstLength, vp_To, &v_SrcLength);
    // Advancing by one byte guarantees progress and lets decoding resume at the next possible lead
    // byte. With an unknown source set each byte takes this path, so the output equals the input.
    if (v_Result != DSC_OK || v_SrcLength == 0) {
      // A failed character: its first byte passes unchanged.
      pp_Dst[v_Out++] = pp_Src[v_Pos++];
      continue;
    }
    v_Out += v_DstLength;
    v_Pos = static_cast<u16>(v_Pos + v_SrcLength);
  }
  *pp_DstLength = static_cast<u16>(v_Out);
  return v_Result;
}

// Judges by the first byte alone and does not look whether the remaining bytes are present. 0
// means there is nothing to step over: null, end of text, an unknown set or a byte that cannot
// start a UTF-8 character.
u16 dsc1_03EncodedCharLen(const u8* pp_Src, u8 vp_Charset) {
  if (pp_Src == nullptr || pp_Src[0] == 0 || !dsc_IsKnownSet(vp_Charset)) {
    return 0;
  }
  if (vp_Charset != DSC_CHARSET_UTF8 || pp_Src[0] < 0x80) {
    return 1;
  }
  if ((pp_Src[0] & 0xE0) == 0xC0) {
    return 2;
  }
  if ((pp_Src[0] & 0xF0) == 0xE0) {
    return 3;
  }
  return (pp_Src[0] & 0xF8) == 0xF0 ? 4 : 0;
}

namespace {

// Bytes a character takes in the target set, measured by converting it, so
// that characters which grow towards UTF-8 (GSM Greek capitals, 'Ç', the
// Latin-1 letters of GSM, the ISO-8859-2 letters) are counted in full.
u16 dsc_ConvCharLen(const u8* pp_Src, u16 vp_Available, u8 vp_From, u8 vp_To, u16* pp_SrcLength) {
  // Three bytes suffice, as the encoder writes no more for a 16-bit code.
  u8 a_Out[3];
  u16 v_DstLength = 0;
  u16 v_SrcLength = 0;
  if (dsc_ConvertOne(pp_Src, vp_Available, vp_From, a_Out, &v_DstLength, vp_To, &v_SrcLength) != DSC_OK) {
    *pp_SrcLength = 0;
    return 0;
  }
  *pp_SrcLength = v_SrcLength;
  // UTF-8 to UTF-8 keeps each character's length.
  return (vp_From == DSC_CHARSET_UTF8 && vp_To == DSC_CHARSET_UTF8) ? v_SrcLength : v_DstLength;
}

}  // namespace

// pp_SrcLength is optional. A null source and a failed conversion both give 0 for the two lengths.
u16 dsc1_02ConvCharLen(const u8* pp_Src, u8 vp_From, u8 vp_To, u16* pp_SrcLength) {
  u16 v_SrcLength = 0;
  u16 v_Result = 0;
  if (pp_Src != nullptr) {
    v_Result = dsc_ConvCharLen(pp_Src, dsc_AvailableToNul(pp_Src), vp_From, vp_To, &v_SrcLength);
  }
  if (pp_SrcLength != nullptr) {
    *pp_SrcLength = v_SrcLength;
  }
  return v_Result;
}

// Walks the text in the same steps as dsc1_04Convert_String, including the single byte for a
// failed character; change one and the other must follow, or buffers sized here no longer fit. The
// sum is 32 bits wide because text can grow: 40000 GSM bytes 0x05 ('é') need 80000 bytes in UTF-8.
u32 dsc1_01GetConvLength(const u8* pp_Src, u16 vp_Length, u8 vp_From, u8 vp_To) {
  u32 v_Total = 0;
  u16 v_Pos = 0;
  while (pp_Src != nullptr && v_Pos < vp_Length) {
    u16 v_SrcLength = 0;
    const u16 v_Len =
        dsc_ConvCharLen(pp_Src + v_Pos, static_cast<u16>(vp_Length - v_Pos), vp_From, vp_To, &v_SrcLength);
    if (v_Len == 0 || v_SrcLength == 0) {
      // An invalid source byte is copied: one byte.
      v_Total += 1;
      v_Pos = static_cast<u16>(v_Pos + 1);
      continue;
    }
    v_Total += v_Len;
    v_Pos = static_cast<u16>(v_Pos + v_SrcLength);
  }
  return v_Total;
}

// The type is set to DSC_TYPE_OTHER before decoding, so it is defined on failure as well. A null
// source is caught by dsc1_06DecodeChar, and a NUL character counts as other.
u8 dsc1_09GetTypeOfChar(const u8* pp_Src, u8 vp_Charset, s16* pp_Type) {
  if (pp_Type == nullptr) {
    return DSC_BAD_ARGUMENT;
  }
  *pp_Type = DSC_TYPE_OTHER;
  u16 v_Code = 0;
  u16 v_Length = 0;
  const u8 v_Result = dsc1_06DecodeChar(pp_Src, vp_Charset, &v_Code, &v_Length);
  if (v_Result != DSC_OK) {
    return v_Result;
  }
  if ((v_Code >= 9 && v_Code <= 13) || v_Code == ' ') {
    *pp_Type = DSC_TYPE_BLANK;
  } else if (v_Code >= '0' && v_Code <= '9') {
    *pp_Type = DSC_TYPE_DIGIT;
  } else if (dsc_IsLatin1Letter(v_Code)) {
    *pp_Type = DSC_TYPE_LETTER;
  }
  return DSC_OK;
}

// Returns the start of the character that ends just before pp_Ptr, and never a position before
// pp_Start, which is also the answer when pp_Ptr is null or not beyond it.
const u8* dsc1_10SrchPrevEncodedChar(const u8* pp_Ptr, const u8* pp_Start, u8 vp_Charset) {
  if (pp_Ptr == nullptr || pp_Start == nullptr || pp_Ptr <= pp_Start) {
    return pp_Start;
  }
  const u8* p = pp_Ptr - 1;
  if (vp_Charset != DSC_CHARSET_UTF8 || *p < 0x80) {
    return p;
  }
  u16 v_Length = 1;
  // Steps back over continuation bytes while v_Length counts the bytes passed. For 'a' 0xC3 0xA9
  // with pp_Ptr at the end, p moves from 0xA9 to 0xC3 and the count is 2.
  while (p > pp_Start && (*p & 0xC0) == 0x80) {
    --p;
    ++v_Length;
  }
  // Indexed by the sequence length; the first two entries are fillers, since lengths 0 and 1 are
  // excluded by the test below. If the byte reached does not carry the lead bits for that length,
  // the search falls back to pp_Start.
  static const u8 a_LeadMask[4] = {0, 0, 0xC0, 0xE0};
  if (v_Length >= 2 && v_Length < 4 && (*p & a_LeadMask[v_Length]) == a_LeadMask[v_Length]) {
    return p;
  }
  return pp_Start;
}

const u8* dsc1_11SearchNextBreak(const u8* pp_Src, u16 vp_MaxBytes, u8 vp_Charset) {
  // "Not found" is the address one below pp_Src, not null, so callers must compare with that. It
  // is computed on an integer because C++ does not define pointer arithmetic that leaves the front
  // of an array or starts from null.
  const u8* p_None = reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(pp_Src) - 1);
  if (pp_Src == nullptr || pp_Src[0] == 0) {
    return p_None;
  }
  u16 v_Sum = 0;
  while (v_Sum < vp_MaxBytes) {
    u16 v_Code = 0;
    u16 v_Length = 0;
    u16 v_Ascii = 0;
    // Converting to US-ASCII lets one break list serve all sets: the GSM byte 0x82 becomes '[' and
    // matches. Characters without an ASCII form turn into '?', match nothing and are stepped over,
    // whereas a malformed one ends the search.
    if (dsc_Decode(pp_Src + v_Sum, static_cast<u16>(vp_MaxBytes - v_Sum), vp_Charset, &v_Code, &v_Length) != DSC_OK ||
        dsc1_07ChangeCharsetChar(v_Code, vp_Charset, &v_Ascii, DSC_CHARSET_US_ASCII) != DSC_OK) {
      return p_None;
    }
    for (u8 c : a_BreakChars) {
      if (v_Ascii == c) {
        return pp_Src + v_Sum;
      }
    }
    // Moving by whole characters keeps the returned pointer on the first byte of a character.
    v_Sum = static_cast<u16>(v_Sum + v_Length);
  }
  return p_None;
}

// Converts one character by way of Latin-1, where the two cases lie 32 apart, then returns to the
// original set. GSM 0x05 ('é') becomes 0xE9, is raised to 0xC9 and comes back as 0x1F ('É').
u8 dsc1_12ConvertCase(const u8* pp_Src, u8* pp_Dst, u16* pp_DstLength, u8 vp_Charset, u8 vp_ToLower) {
  if (pp_Src == nullptr || pp_Dst == nullptr || pp_DstLength == nullptr || vp_Charset == 0 || vp_Charset == 254 ||
      vp_Charset == 255) {
    return DSC_BAD_ARGUMENT;
  }
  *pp_DstLength = 0;
  u16 v_Code = 0;
  u16 v_Length = 0;
  u8 v_Result = dsc1_06DecodeChar(pp_Src, vp_Charset, &v_Code, &v_Length);
  if (v_Result != DSC_OK) {
    return v_Result;
  }
  u16 v_Latin1 = 0;
  v_Result = dsc1_07ChangeCharsetChar(v_Code, vp_Charset, &v_Latin1, DSC_CHARSET_ISO_8859_1);
  if (v_Result != DSC_OK) {
    return v_Result;
  }
  if (vp_ToLower) {
    // The ranges omit 0xD7, which is not a letter, and 0xDF, which has no partner 32 higher. The
    // upper-case branch likewise omits 0xF7 and 0xFF.
    if ((v_Latin1 >= 'A' && v_Latin1 <= 'Z') || (v_Latin1 >= 0xC0 && v_Latin1 <= 0xD6) ||
        (v_Latin1 >= 0xD8 && v_Latin1 <= 0xDE)) {
      v_Latin1 = static_cast<u16>(v_Latin1 + 32);
    }
  } else if ((v_Latin1 >= 'a' && v_Latin1 <= 'z') || (v_Latin1 >= 0xE0 && v_Latin1 <= 0xF6) ||
             (v_Latin1 >= 0xF8 && v_Latin1 <= 0xFE)) {
    v_Latin1 = static_cast<u16>(v_Latin1 - 32);
  }
  u16 v_Back = 0;
  v_Result = dsc1_07ChangeCharsetChar(v_Latin1, DSC_CHARSET_ISO_8859_1, &v_Back, vp_Charset);
  if (v_Result != DSC_OK) {
    return v_Result;
  }
  return dsc1_08EncodeChar(v_Back, vp_Charset, pp_Dst, pp_DstLength);
}
