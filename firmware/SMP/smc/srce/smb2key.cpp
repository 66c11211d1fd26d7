// The phonebook's keys: sort key, second-word key, full name, last-digits code, CRC-32 of the
// e-mail address, and the summary line of a record.
#include <cstring>

#include "smbidx.h"
#include "strlib.h"
#include "upv5ucs2.h"

// Derives the fixed-size index fields of a phonebook record from its texts. smb2_21ComputeSPCTLine
// drives the work: it joins name and first name, feeds the result to both key builders, then codes
// the numbers, settings and e-mail address into the line. Texts are a count octet followed by
// UCS-2 characters, most significant octet first. The shared state is this CRC table, filled on
// first use, and two setting callbacks, which smb2_40SetSettingTables must register before
// settings held in files can be resolved.
u32 v_smb_OptimizedCrcTable[256];

namespace {

constexpr u16 kSpace = 0x0020;
// Twenty 12-bit weights fill 30 octets and their twenty top nibbles another 10, so a key needs 40
// octets.
constexpr u8 kMaxKeyChars = 20;

u16 CharAt(const u8* pp_Chars, u16 i) { return static_cast<u16>(pp_Chars[2 * i] << 8 | pp_Chars[2 * i + 1]); }

// Writes 12 bits at bit position vp_Bit of the key (most significant bit first).
void Put12(u8* pp_Key, u16 vp_Bit, u16 vp_Value) {
  for (u8 b = 0; b < 12; ++b) {
    const u16 bit = static_cast<u16>(vp_Bit + b);
    if ((vp_Value >> (11 - b)) & 1) pp_Key[bit / 8] = static_cast<u8>(pp_Key[bit / 8] | (0x80 >> (bit % 8)));
  }
}

t_smb_SettingIdFn p_SettingId = nullptr;
t_smb_SettingFileFn p_SettingFile = nullptr;

// A setting as the table line codes it: built-in n (n << 8) + 0xFF, a file 0xF000 + its id.
u16 LineSetting(u8 vp_Setting, u8 vp_Table, const char* pp_File, u16 vp_Application) {
  if (vp_Setting != SMPB_NO_SETTING) return static_cast<u16>(vp_Setting << 8 | 0xFF);
  const u16 id = smb2_41SettingId(vp_Table, pp_File, vp_Application, 0);
  // A file without an identifier gets 0xFFFF, the value the line is prefilled with; identifier
  // 0x012 becomes 0xF012.
  return id == SMB_NO_SETTING_ID ? 0xFFFF : static_cast<u16>(0xF000 | (id & 0x0FFF));
}

// Unpacks the octet pairs into native u16 values for the library call, whose length is passed in
// octets. vp_Max must not exceed SMPB_NOTE_CHARS, the size of the local buffer.
bool NeedZoom(const u8* pp_Text, u16 vp_Max) {
  const u16 n = pp_Text[0] > vp_Max ? vp_Max : pp_Text[0];
  if (n == 0) return false;
  u16 chars[SMPB_NOTE_CHARS];
  for (u16 i = 0; i < n; ++i) chars[i] = CharAt(pp_Text + 1, i);
  return str08_Ucs2StringNeedZoom(chars, static_cast<u16>(2 * n)) == 1;
}

}  // namespace

// Builds a key meant for octet-by-octet comparison and returns which form it took. An empty text
// gives all 0xFF, which no other key can sort behind.
u8 smb2_26ComputeKey(u16 vp_Count, const u8* pp_Chars, u8* pp_Key) {
  const u16 n = vp_Count > kMaxKeyChars ? kMaxKeyChars : vp_Count;
  if (n == 0) {
    std::memset(pp_Key, 0xFF, SMPB_SORT_KEY_SIZE);
    return SMB_KEY_EMPTY;
  }
  std::memset(pp_Key, 0, SMPB_SORT_KEY_SIZE);
  // The first character alone chooses the form: if it has a range code, the whole text is stored
  // unweighted behind that code.
  const u16 range = upv5_12IsUCS2CharInRange(CharAt(pp_Chars, 0));
  if (range != UPV_NO_WEIGHT) {
    pp_Key[0] = static_cast<u8>(range >> 8);
    pp_Key[1] = static_cast<u8>(range);
    // The range code takes two octets, which leaves room for 19 characters in the 40.
    const u16 kept = n < 19 ? n : 19;
    std::memcpy(pp_Key + 2, pp_Chars, 2u * kept);
    return SMB_KEY_RAW;
  }
  for (u16 i = 0; i < n; ++i) {
    const u16 w = upv5_13GetPCCAlphabeticalWeight(CharAt(pp_Chars, i));
    // The low 12 bits of all weights come before any top nibble, so the top nibbles decide only
    // between texts whose low parts are equal. Weight 0x2123 at i = 1 puts 0x123 at bits 12 to 23
    // and 2 in the low half of octet 30.
    Put12(pp_Key, static_cast<u16>(12 * i), w & 0x0FFF);
    const u8 top = static_cast<u8>(w >> 12);
    pp_Key[30 + i / 2] = static_cast<u8>(pp_Key[30 + i / 2] | ((i % 2) == 0 ? top << 4 : top));
  }
  return SMB_KEY_WEIGHTED;
}

u8 smb2_24ComputeChecksum(const u8* pp_Name, u8* pp_Key) { return smb2_26ComputeKey(pp_Name[0], pp_Name + 1, pp_Key); }

void smb2_33ConcatenationNameAndFisrtName(const u8* pp_Name, const u8* pp_FirstName, u8* pp_Out, u16 vp_Size) {
  // One octet is kept for the count and two per character. With vp_Size 9 the limit is 4, so "Al"
  // and "Bo" give "Al B".
  const u16 max = static_cast<u16>((vp_Size - 1) / 2);
  const u16 a = pp_Name[0] > SMPB_NAME_CHARS ? SMPB_NAME_CHARS : pp_Name[0];
  const u16 b = pp_FirstName[0] > SMPB_NAME_CHARS ? SMPB_NAME_CHARS : pp_FirstName[0];
  u16 n = 0;
  auto put = [&](u16 c) {
    if (n < max) {
      pp_Out[1 + 2 * n] = static_cast<u8>(c >> 8);
      pp_Out[2 + 2 * n] = static_cast<u8>(c);
      ++n;
    }
  };
  for (u16 i = 0; i < a; ++i) put(CharAt(pp_Name + 1, i));
  // The space goes in only between two non-empty parts; otherwise a lone first name would be
  // sorted under a leading space.
  if (a != 0 && b != 0) put(kSpace);
  for (u16 i = 0; i < b; ++i) put(CharAt(pp_FirstName + 1, i));
  pp_Out[0] = static_cast<u8>(n);
}

// The key covers everything after the first run of spaces, not just one word: "Ann  Lee Roy" is
// keyed from "Lee Roy". With a single word nothing is left and the key becomes all 0xFF.
void smb2_27ComputeSecondWordKey(const u8* pp_FullName, u8* pp_Key) {
  const u16 n = pp_FullName[0];
  u16 i = 0;
  while (i < n && CharAt(pp_FullName + 1, i) != kSpace) ++i;
  while (i < n && CharAt(pp_FullName + 1, i) == kSpace) ++i;
  smb2_26ComputeKey(static_cast<u16>(n - i), pp_FullName + 1 + 2 * i, pp_Key);
}

// Returns the last digit in the high nibble and the one before it in the low nibble: "+33 6 12"
// gives 0x21, "7" gives 0xF7. No digits give 0xFF, and a * or # anywhere before the DTMF part
// gives 0xEF.
u8 smb2_32LastTwoDigitBCD(const char* pp_Number) {
  char d[UPV_PHONE_NUMBER_SIZE];
  u8 n = 0;
  for (u8 i = 0; i < UPV_PHONE_NUMBER_SIZE && pp_Number[i] != '\0'; ++i) {
    const char c = pp_Number[i];
    if (c == 'P' || c == 'p' || c == 'W' || c == 'w') break;  // the DTMF part
    if (c == '+' || c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
    d[n++] = c;
  }
  if (n == 0) return 0xFF;
  for (u8 i = 0; i < n; ++i)
    if (d[i] == '*' || d[i] == '#') return 0xEF;
  // Anything that is not a decimal digit, the '?' included, is coded as 0xD.
  auto nib = [](char c) { return static_cast<u8>(c == '?' ? 0xD : (c >= '0' && c <= '9' ? c - '0' : 0xD)); };
  if (n == 1) return static_cast<u8>(0xF0 | nib(d[0]));
  return static_cast<u8>(nib(d[n - 1]) << 4 | nib(d[n - 2]));
}

void smb4_212InitCrc() {
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i << 24;
    for (u8 b = 0; b < 8; ++b) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
    v_smb_OptimizedCrcTable[i] = r;
  }
}

namespace {
// One octet shifted into the register (the message augmented by four zero octets).
u32 smb4_213InsertByte(u32 vp_Crc, u8 vp_Byte) {
  // The octet pushed out at the top selects the table entry that folds it back into the register.
  return ((vp_Crc << 8) | vp_Byte) ^ v_smb_OptimizedCrcTable[vp_Crc >> 24];
}
}  // namespace

u32 smb2_25ComputeChecksum32(const u8* pp_Text, u16 vp_Length) {
  // Entry 1 is 0x04C11DB7 once the table is built, so zero there means not yet filled. Entry 0
  // could not serve, as it stays zero.
  if (v_smb_OptimizedCrcTable[1] == 0) smb4_212InitCrc();
  u32 crc = 0;
  for (u16 i = 0; i < vp_Length; ++i) crc = smb4_213InsertByte(crc, pp_Text[i]);
  // Four zero octets push the last message octets through the table. The register starts at 0 and
  // is not inverted, so an empty text gives 0.
  for (u8 i = 0; i < 4; ++i) crc = smb4_213InsertByte(crc, 0);
  return crc;
}

// Stops at a zero octet, at vp_Max or at SMPB_NAME_CHARS characters; pp_Name must hold one octet
// plus two per character.
void smb2_34GSMToUcs2(const u8* pp_Gsm, u16 vp_Max, u8* pp_Name) {
  u16 n = 0;
  for (u16 i = 0; i < vp_Max && pp_Gsm[i] != 0 && n < SMPB_NAME_CHARS; ++i, ++n) {
    const u8 c = pp_Gsm[i];
    // Codes from 0x80 up that the switch does not list stay a space, so the character count is
    // preserved.
    u16 u = 0x0020;
    if (c < 0x80) {
      u8 out[2];
      upv5_10GsmRecChrToUcs2RecChr(c, out);
      u = static_cast<u16>(out[0] << 8 | out[1]);
    } else {
      switch (c) {
        // The @ sign is code 0 in the GSM alphabet, which would end the text here, so it arrives
        // as 0x80.
        case 0x80:
          u = 0x0040;
          break;
        case 0x90:
          u = 0x005B;
          break;
        case 0x91:
          u = 0x005E;
          break;
        case 0x92:
          u = 0x005D;
          break;
        case 0x93:
          u = 0x005C;
          break;
        case 0xA2:
          u = 0x007B;
          break;
        case 0xA3:
          u = 0x007C;
          break;
        case 0xB2:
          u = 0x007D;
          break;
        case 0xEF:
          u = 0x007E;
          break;
        case 0xF0:
          u = 0x20AC;
          break;
        default:
          break;
      }
    }
    pp_Name[1 + 2 * n] = static_cast<u8>(u >> 8);
    pp_Name[2 + 2 * n] = static_cast<u8>(u);
  }
  pp_Name[0] = static_cast<u8>(n);
}

void smb2_40SetSettingTables(t_smb_SettingIdFn pp_Id, t_smb_SettingFileFn pp_File) {
  p_SettingId = pp_Id;
  p_SettingFile = pp_File;
}
// An unregistered callback or an empty file name yields SMB_NO_SETTING_ID without any lookup.
u16 smb2_41SettingId(u8 vp_Table, const char* pp_FileName, u16 vp_ApplicationId, u8 vp_Register) {
  if (p_SettingId == nullptr || pp_FileName == nullptr || pp_FileName[0] == '\0') return SMB_NO_SETTING_ID;
  return p_SettingId(vp_Table, pp_FileName, vp_ApplicationId, vp_Register);
}
u8 smb2_42SettingFile(u8 vp_Table, u16 vp_Id, char* pp_FileName, u16* pp_ApplicationId) {
  if (p_SettingFile == nullptr) return 0;
  return p_SettingFile(vp_Table, vp_Id, pp_FileName, pp_ApplicationId);
}

void smb2_21ComputeSPCTLine(const t_smb_RecordSmartMapi* pp_Record, u16 vp_FileNumber, u16 vp_FileSize,
                            t_smc_TableLine* pp_Line) {
  const t_smb_RecordSmartMapi& r = *pp_Record;
  // Fields not assigned below keep 0xFF.
  std::memset(pp_Line, 0xFF, sizeof *pp_Line);
  pp_Line->v_FileNumber = vp_FileNumber;
  pp_Line->v_FileSize = vp_FileSize;
  pp_Line->v_LUID = r.v_LUID;
  auto* s = reinterpret_cast<t_smb_SmartData*>(pp_Line->a_SmartData);
  u8 full[1 + 2 * SMPB_NAME_CHARS];
  smb2_33ConcatenationNameAndFisrtName(r.a_Name, r.a_FirstName, full, sizeof full);
  const u8 kind = smb2_24ComputeChecksum(full, s->a_Checksum);
  smb2_27ComputeSecondWordKey(full, pp_Line->v_SmartSortedChecksum);
  for (u8 i = 0; i < SMPB_NUMBERS; ++i) {
    // One octet longer than the field and zeroed, so a number that fills the field is still
    // terminated.
    char number[UPV_PHONE_NUMBER_SIZE + 1] = {};
    std::memcpy(number, r.a_Number[i].s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
    s->a_PhoneNumbersLastDigits[i] = smb2_32LastTwoDigitBCD(number);
  }
  // Only a weighted key leaves the flag clear, so an empty name is marked raw too.
  u8 flags = kind == SMB_KEY_WEIGHTED ? 0 : SMB_FLAG_RAW;
  if (NeedZoom(r.a_Name, SMPB_NAME_CHARS)) flags |= SMB_FLAG_NAME_ZOOM;
  if (NeedZoom(r.a_FirstName, SMPB_NAME_CHARS)) flags |= SMB_FLAG_FIRST_NAME_ZOOM;
  if (NeedZoom(r.a_Note, SMPB_NOTE_CHARS)) flags |= SMB_FLAG_NOTE_ZOOM;
  flags = static_cast<u8>(flags | ((r.v_Defaultnumber & 7) << SMB_FLAG_DEFAULT_SHIFT));
  s->v_Flags = flags;
  pp_Line->v_GroupSetting = r.v_CallerGroupSetting;
  pp_Line->v_MelodySetting =
      LineSetting(r.v_MelodySetting, SMB_TABLE_MELODY, r.a_MelodySetting, r.v_MelodyApplicationId);
  pp_Line->v_GraphicSetting =
      LineSetting(r.v_GraphicSetting, SMB_TABLE_PICTURE, r.a_GraphicSetting, r.v_GraphicApplicationId);
  // The length is bounded because the address may lack a terminator.
  const u16 len = static_cast<u16>(strnlen(r.a_EmailAdress, SMPB_EMAIL_SIZE - 1));
  pp_Line->v_Email1Checksum = smb2_25ComputeChecksum32(reinterpret_cast<const u8*>(r.a_EmailAdress), len);
}
