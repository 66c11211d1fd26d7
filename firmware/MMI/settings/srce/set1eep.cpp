// The settings store: every user setting by its id, as one bit field or byte of a parameter
// block in the store's RAM image (big-endian words, bits counted from bit 31 down); a change is
// saved as the whole block. Also the identity and version texts, the language resets with the
// save-language request to the phone-parameter supervisor, the predictive-text mode accessors
// and a strtok with a place of its own.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "lk1text.h"
#include "net.h"
#include "rap.h"
#include "rtkconf.h"
#include "settings.h"
#include "spvcomi.h"
#include "ss.h"
#include "version.h"

namespace {

// ---- Blocks ---------------------------------------------------------------------------------
constexpr u16 kSoundBlock = 0x0F01;     // t_hee_SoundSettings_BitFields, 92 bytes
constexpr u16 kSettingsBlock = 0x0F05;  // t_hee_SettingsBitFields, 3 words
constexpr u16 kCallOptionsBlock = 0x0F06;
constexpr u16 kPhoneBlock = 0x0F09;  // t_hee_PhoneSettings, 78 bytes
constexpr u16 kAccessoriesBlock = 0x0F0B;
constexpr u16 kImsiBlock = 0x0F4C;  // the SIM's IMSI in the SIM's BCD coding
constexpr u16 kLcdBlock = 0x0F69;   // t_hee_LcdSettings, 12 bytes
constexpr u16 kGprsBlock = 0x1501;  // t_hee_UserGprsAppli
constexpr u16 kImeiBlock = 0x0100;  // t_hee_ImeiParam, the whole section 1
constexpr u16 kLargestBlock = 92;

struct BlockSize {
  u16 v_Block, v_Size;
};
constexpr BlockSize kBlockSizes[] = {{kSoundBlock, 92}, {kSettingsBlock, 12},   {kCallOptionsBlock, 4},
                                     {kPhoneBlock, 78}, {kAccessoriesBlock, 4}, {kLcdBlock, 12},
                                     {kGprsBlock, 4},   {kImsiBlock, 8},        {kImeiBlock, 24}};
constexpr u16 BlockSizeOf(u16 vp_Block) {
  for (const BlockSize& b : kBlockSizes)
    if (b.v_Block == vp_Block) return b.v_Size;
  return 0;
}

// ---- Fields ---------------------------------------------------------------------------------
enum e_Access : u8 { kNoField = 0, kRead = 1, kWrite = 2, kReadWrite = 3 };
// A field: bits v_High..v_Low of the big-endian word at byte v_Word of the block, or (v_Byte)
// the whole byte at v_Word. v_Default is the factory value, answered before the store is loaded.
struct Field {
  u16 v_Block;
  u8 v_Word;
  u8 v_High, v_Low;
  bool v_Byte;
  u8 v_Access;
  u8 v_Default;
};
constexpr Field Bits(u16 block, u8 word, u8 high, u8 low, u8 access, u8 def) {
  return {block, word, high, low, false, access, def};
}
constexpr Field Byte(u16 block, u8 at, u8 access, u8 def) { return {block, at, 7, 0, true, access, def}; }
constexpr Field kNone = {0, 0, 0, 0, false, kNoField, 0};

// The ids 0 to 42 (3 to 6 are texts, 40 is accepted and does nothing).
constexpr Field kFields[SET_NB_SETTINGS] = {
    /* 0 */ Bits(kSoundBlock, 0, 19, 17, kReadWrite, 4),
    /* 1 */ Bits(kSoundBlock, 0, 4, 2, kReadWrite, 4),
    /* 2 */ Bits(kSoundBlock, 0, 31, 26, kReadWrite, 1),  // line 2: bits 25-20 (LineField)
    /* 3 */ kNone,
    /* 4 */ kNone,
    /* 5 */ kNone,
    /* 6 */ kNone,
    /* 7 */ Bits(kSoundBlock, 0, 11, 10, kReadWrite, 1),
    /* 8 */ Bits(kSoundBlock, 0, 7, 5, kWrite, 3),
    /* 9 */ Bits(kSoundBlock, 0, 16, 15, kReadWrite, 0),
    /* 10 */ kNone,
    /* 11 */ kNone,
    /* 12 */ Bits(kSettingsBlock, 0, 28, 28, kReadWrite, 1),
    /* 13 */ Bits(kGprsBlock, 0, 2, 2, kReadWrite, 0),
    /* 14 */ Bits(kSettingsBlock, 4, 3, 1, kReadWrite, 1),
    /* 15 */ Bits(kSettingsBlock, 8, 31, 28, kReadWrite, 1),
    /* 16 */ Bits(kSettingsBlock, 0, 9, 6, kReadWrite, 1),
    /* 17 */ Byte(kPhoneBlock, 76, kReadWrite, 0),
    /* 18 */ Byte(kPhoneBlock, 68, kReadWrite, 0),
    /* 19 */ Byte(kPhoneBlock, 69, kReadWrite, 0),
    /* 20 */ Byte(kPhoneBlock, 70, kReadWrite, 0),
    /* 21 */ Byte(kPhoneBlock, 71, kReadWrite, 0),
    /* 22 */ Bits(kSettingsBlock, 0, 23, 21, kReadWrite, 0),
    /* 23 */ kNone,
    /* 24 */ Bits(kSettingsBlock, 0, 18, 16, kReadWrite, 3),
    /* 25 */ Bits(kAccessoriesBlock, 0, 2, 0, kReadWrite, 0),
    /* 26 */ Bits(kSettingsBlock, 0, 20, 20, kReadWrite, 0),
    /* 27 */ kNone,
    /* 28 */ Bits(kCallOptionsBlock, 0, 9, 9, kReadWrite, 0),
    /* 29 */ kNone,
    /* 30 */ kNone,
    /* 31 */ Bits(kSoundBlock, 0, 14, 13, kReadWrite, 1),
    /* 32 */ Bits(kSoundBlock, 0, 12, 12, kReadWrite, 1),
    /* 33 */ Bits(kSoundBlock, 0, 9, 9, kReadWrite, 0),
    /* 34 */ Bits(kSoundBlock, 0, 1, 1, kReadWrite, 0),
    /* 35 */ Bits(kSoundBlock, 0, 8, 8, kReadWrite, 0),
    /* 36 */ Bits(kSettingsBlock, 0, 13, 13, kReadWrite, 0),
    /* 37 */ Bits(kSettingsBlock, 0, 31, 30, kReadWrite, 0),
    /* 38 */ Byte(kPhoneBlock, 73, kReadWrite, 1),
    /* 39 */ Byte(kPhoneBlock, 75, kReadWrite, 1),
    /* 40 */ kNone,
    /* 41 */ Byte(kLcdBlock, 1, kWrite, 1),
    /* 42 */ Byte(kLcdBlock, 2, kWrite, 1),
};
static_assert(sizeof kFields / sizeof kFields[0] == SET_NB_SETTINGS);

// Id 2 names the melody of the selected line: line 2's field is bits 25 to 20.
constexpr u8 kLine2 = 2;
Field LineField(u32 vp_Setting) {
  Field f = kFields[vp_Setting];
  if (vp_Setting == SET_RING_MELODY && gv_selected_line == kLine2) f.v_High = 25, f.v_Low = 20;
  return f;
}

u32 Word(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }
void PutWord(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}
u32 Mask(const Field& f) { return f.v_High - f.v_Low >= 31 ? 0xFFFFFFFFu : (1u << (f.v_High - f.v_Low + 1)) - 1u; }

// The block in the RAM image, or null while its section is not loaded (the image holds no
// signed record yet: at the start, before the store has read the flash).
const u8* LoadedBlock(u16 vp_Block) {
  const u8* section = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(vp_Block & 0xFF00));
  if (section == nullptr) return nullptr;
  const u32 signature = Word(section + offsetof(t_hee_SectionHeader, v_hee_Signature));
  if (signature != HEE_SIGNATURE) return nullptr;
  return hfd2_30ReadBlockNameInRamImage(vp_Block);
}

u8 ReadField(const Field& f) {
  const u8* b = LoadedBlock(f.v_Block);
  if (b == nullptr) return f.v_Default;
  if (f.v_Byte) return b[f.v_Word];
  return static_cast<u8>((Word(b + f.v_Word) >> f.v_Low) & Mask(f));
}

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// Writes the field into a copy of the block and saves the block whole (false: not loaded).
bool WriteField(const Field& f, u8 vp_Value) {
  const u8* b = LoadedBlock(f.v_Block);
  const u16 size = BlockSizeOf(f.v_Block);
  if (b == nullptr || size == 0 || size > kLargestBlock) return false;
  u8 copy[kLargestBlock];
  std::memcpy(copy, b, size);
  if (f.v_Byte) {
    copy[f.v_Word] = vp_Value;
  } else {
    const u32 mask = Mask(f) << f.v_Low;
    PutWord(copy + f.v_Word, (Word(copy + f.v_Word) & ~mask) | ((u32{vp_Value} << f.v_Low) & mask));
  }
  hfd2_31SaveBlockNameInRamImage(f.v_Block, copy);
  return true;
}

// ---- Texts ----------------------------------------------------------------------------------
u8 v_Cell;
char a_IdentityText[SET_IDENTITY_TEXT_SIZE];
char a_VersionText[3][SET_VERSION_TEXT_SIZE];
// The version tag is entry 1 of the build identity's version texts.
constexpr unsigned kVersionTagEntry = 1, kVersionNameEntry = 6;

// The IMEI block's bytes: TAC at 8, FAC at 11, SNR at 12, the check digit at 15.
constexpr u8 kTacAt = 8, kFacAt = 11, kSnrAt = 12, kCheckDigitAt = 15;
char* IdentityText() {
  u8 imei[24] = {};
  if (const u8* b = LoadedBlock(kImeiBlock)) std::memcpy(imei, b, sizeof imei);
  std::snprintf(a_IdentityText, sizeof a_IdentityText, "%02x%02x%02x %02x %02x%02x%02x /%01x\n%02x", imei[kTacAt],
                imei[kTacAt + 1], imei[kTacAt + 2], imei[kFacAt], imei[kSnrAt], imei[kSnrAt + 1], imei[kSnrAt + 2],
                imei[kCheckDigitAt] & 0x0F, static_cast<unsigned>(v_hm_FtaSoftwareVersion & 0xFF));
  return a_IdentityText;
}
char* VersionText(u32 vp_Setting) {
  char* out = a_VersionText[vp_Setting - SET_VERSION_TEXT_1];
  if (vp_Setting == SET_VERSION_TEXT_2)
    std::snprintf(out, SET_VERSION_TEXT_SIZE, " %s %s ", a_MAT_Version[kVersionNameEntry],
                  a_MAT_Version[kVersionTagEntry]);
  else {
    const unsigned first = vp_Setting == SET_VERSION_TEXT_1 ? 0 : 2;
    std::snprintf(out, SET_VERSION_TEXT_SIZE, " %s %s", a_MAT_FTATestApprovalVersion[first],
                  a_MAT_FTATestApprovalVersion[first + 1]);
  }
  return out;
}

// ---- Languages ------------------------------------------------------------------------------
constexpr u8 kEnglishCode = 1, kNoLanguage = 255;
// The English default: the (last) index whose code is 1; index 1 when no entry has code 1.
u8 EnglishIndex() {
  const u8 n = lk_GetNbTextLang();
  u8 index = 1;
  bool found = false;
  for (u8 i = 0; i < n; ++i)
    if (kit_text_LangIndex[i] == kEnglishCode) index = i, found = true;
  if (!found && index >= n) index = 0;
  return index;
}
// The first index whose code is vp_Code (false: none).
bool IndexOfCode(u8 vp_Code, u8* pp_Index) {
  for (u8 i = 0; i < lk_GetNbTextLang(); ++i)
    if (kit_text_LangIndex[i] == vp_Code) {
      *pp_Index = i;
      return true;
    }
  return false;
}
void TakeLanguage(u8 vp_Index) {
  gv_TextLanguage = vp_Index;
  u8 v = vp_Index;
  set1_1write_eeprom(SET_TEXT_LANGUAGE, &v);
  set1_13SendSaveLpReq(kit_text_LangIndex[vp_Index]);
}
void TakeEnglish() { TakeLanguage(EnglishIndex()); }

char* p_saves1 = nullptr;

}  // namespace

u8* set1_0read_eeprom(u32 vp_Setting) {
  if (vp_Setting == SET_IDENTITY_TEXT) return reinterpret_cast<u8*>(IdentityText());
  if (vp_Setting >= SET_VERSION_TEXT_1 && vp_Setting <= SET_VERSION_TEXT_3)
    return reinterpret_cast<u8*>(VersionText(vp_Setting));
  v_Cell = 0;
  if (vp_Setting == SET_NONE) return &v_Cell;
  if (vp_Setting >= SET_NB_SETTINGS || kFields[vp_Setting].v_Access == kNoField) {
    Report(SET_ERR_READ_UNKNOWN_ID | (vp_Setting & 0xFF));
    return &v_Cell;
  }
  const Field f = LineField(vp_Setting);
  if ((f.v_Access & kRead) != 0) v_Cell = ReadField(f);
  return &v_Cell;
}

void set1_1write_eeprom(u32 vp_Setting, u8* pp_Value) {
  if (vp_Setting == SET_NONE) return;
  if (vp_Setting >= SET_NB_SETTINGS || kFields[vp_Setting].v_Access == kNoField || pp_Value == nullptr) {
    Report(SET_ERR_WRITE_UNKNOWN_ID | (vp_Setting & 0xFF));
    return;
  }
  const Field f = LineField(vp_Setting);
  const u8 value = static_cast<u8>(*pp_Value & Mask(f));
  if (!WriteField(f, value)) {
    Report(SET_ERR_WRITE_NOT_LOADED | (vp_Setting & 0xFF));
    return;
  }
  if (vp_Setting == SET_QUIET_MODE_KIND) gv_quiet_mode_vib_mute = value;
  if (vp_Setting == SET_QUIET_MODE_ON) gv_ExtraTone = value;
}

u8 set1_0read_eepromT9() { return *set1_0read_eeprom(SET_INPUT_MODE); }
void set1_1write_eepromT9(u8* pp_Value) { set1_1write_eeprom(SET_INPUT_MODE, pp_Value); }

char* set1_2strtok(char* pp_Text, const char* pp_Delimiters) {
  static char empty[1] = "";
  char* s = pp_Text != nullptr ? pp_Text : (p_saves1 != nullptr ? p_saves1 : empty);
  if (pp_Delimiters == nullptr) pp_Delimiters = "";
  s += std::strspn(s, pp_Delimiters);
  if (*s == '\0') {
    p_saves1 = s;
    return nullptr;
  }
  char* end = s + std::strcspn(s, pp_Delimiters);
  if (*end != '\0') *end++ = '\0';
  p_saves1 = end;
  return s;
}

void set1_13SendSaveLpReq(u8 vp_Code) {
  // The request is 46 bytes: the header, the language count and list, and padding.
  constexpr u16 kRequestSize = 46;
  u8 body[kRequestSize - RAP_APPI_HEADER] = {};
  static_assert(sizeof body >= sizeof(t_spp_SaveLanguageReq));
  u8 index = 0;
  const bool known = IndexOfCode(vp_Code, &index);
  t_spp_SaveLanguageReq r{};
  r.v_NumberOfLanguages = 1;
  r.a_ListOfPreferedLanguages[0] = known ? vp_Code : kEnglishCode;
  std::memcpy(body, &r, sizeof r);
  rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPP, 0, APPI_PAP_SAVE_LANGUAGE_REQ, body, sizeof body);
}

void set1_11LangDefault(u8 vp_SecondCode, u8 vp_FirstCode) {
  u8 index = EnglishIndex();
  if (vp_FirstCode == kNoLanguage) {
    IndexOfCode(vp_SecondCode, &index);
  } else if (!IndexOfCode(vp_FirstCode, &index)) {
    IndexOfCode(vp_SecondCode, &index);
  }
  TakeLanguage(index);
}

void set1_10AutomaticLanguageReset() {
  // The country code from the IMSI copy: digit 1 the high nibble of byte 0, digits 2 and 3 the
  // low and high nibbles of byte 1, in the GSM 04.08 location-area layout.
  u8 imsi[8] = {};
  if (const u8* b = LoadedBlock(kImsiBlock)) std::memcpy(imsi, b, sizeof imsi);
  const u8 d1 = imsi[0] >> 4, d2 = imsi[1] & 0x0F, d3 = imsi[1] >> 4;
  const u16 code = static_cast<u16>((d2 << 4 | d1) << 8 | 0xF0 | d3);
  u8 first = kNoLanguage, second = kNoLanguage;
  switch (net1_11AutoLangMatch(code, &first, &second)) {
    case NET_LANG_NO_MATCH:
      TakeEnglish();
      break;
    case NET_LANG_MATCH:
    case NET_LANG_MATCH_SECOND:
      set1_11LangDefault(second, first);
      break;
    default:
      break;
  }
}

void set1_12ManualLanguageReset() {
  u8 first = kNoLanguage, second = kNoLanguage;
  const u8 result = net1_12ManualIntDialCodeMatch(ss1_35GetIntDialCodeForLangReset(), &first, &second);
  switch (result) {
    case NET_LANG_MATCH:
    case NET_LANG_MATCH_SECOND:
      set1_11LangDefault(second, first);
      break;
    case NET_DIAL_CODE_NO_MATCH:
      TakeEnglish();
      break;
    default:
      Report(SET_ERR_LANG_RESET | result);
      break;
  }
}
