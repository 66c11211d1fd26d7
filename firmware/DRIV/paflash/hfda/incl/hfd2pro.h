// Flash parameter store: sections, block names and the RAM image.
//
// Every module keeps its settings in 29 numbered sections (0-28), each one fixed
// record starting with t_hee_SectionHeader. A block name is a u16: section in the
// high byte, block index in the low byte; index 0 is the whole section. Records
// are byte-exact big-endian, so the RAM image is the stored image: modules read a
// pointer into it (hfd2_30ReadBlockNameInRamImage) and save through the
// parameter-store process FMM (hfd2_31SaveBlockNameInRamImage).
#pragma once

#include <array>
#include <cstddef>
#include "basictypes.h"

// ---- Big-endian fields of stored records ---------------------------------------
struct hee_be16 {
  u8 a[2];
  constexpr u16 get() const { return static_cast<u16>(a[0] << 8 | a[1]); }
  constexpr void set(u16 v) {
    a[0] = static_cast<u8>(v >> 8);
    a[1] = static_cast<u8>(v);
  }
};
struct hee_be32 {
  u8 a[4];
  constexpr u32 get() const {
    return static_cast<u32>(a[0]) << 24 | static_cast<u32>(a[1]) << 16 | static_cast<u32>(a[2]) << 8 | a[3];
  }
  constexpr void set(u32 v) {
    for (int i = 0; i < 4; ++i) a[i] = static_cast<u8>(v >> (24 - 8 * i));
  }
};

// Signed big-endian fields (two's complement).
struct hee_bes16 {
  u8 a[2];
  constexpr s16 get() const { return static_cast<s16>(static_cast<u16>(a[0] << 8 | a[1])); }
  constexpr void set(s16 v) {
    a[0] = static_cast<u8>(static_cast<u16>(v) >> 8);
    a[1] = static_cast<u8>(v);
  }
};
struct hee_bes32 {
  u8 a[4];
  constexpr s32 get() const {
    return static_cast<s32>(static_cast<u32>(a[0]) << 24 | static_cast<u32>(a[1]) << 16 | static_cast<u32>(a[2]) << 8 |
                            a[3]);
  }
  constexpr void set(s32 v) {
    for (s32 i = 0; i < 4; ++i) a[i] = static_cast<u8>(static_cast<u32>(v) >> (24 - 8 * i));
  }
};

typedef struct st_hee_SectionHeader {
  u8 v_hee_CheckSum;  // 8-bit sum of bytes 1 .. size-1
  u8 v_hee_Version;
  hee_be16 v_hee_SectionSize;  // whole record, header included
  hee_be32 v_hee_Signature;    // "1234"
} t_hee_SectionHeader;
static_assert(sizeof(t_hee_SectionHeader) == 8);

inline constexpr u32 HEE_SIGNATURE = 0x31323334;  // "1234"
inline constexpr u8 HEE_NB_SECTIONS = 29;
inline constexpr u32 v_hee_RamImageSections = 0x1FFBAFFF;  // bit n: section n in the RAM image
inline constexpr u8 HEE_NO_SECTOR = 255;

// Section status (2 bits).
inline constexpr u8 HEE_STATUS_VALID = 0;
inline constexpr u8 HEE_STATUS_CHECKSUM = 1;
inline constexpr u8 HEE_STATUS_VERSION_OR_SIZE = 2;
inline constexpr u8 HEE_STATUS_ABSENT = 3;

// A record of N bytes: the header and the body behind it, 4-byte aligned.
template <std::size_t N>
struct alignas(4) st_hee_Record {
  static_assert(N % 4 == 0 && N >= 8);
  t_hee_SectionHeader s_Header;
  u8 a_Body[N - 8];
  u8* bytes() { return reinterpret_cast<u8*>(this); }
  const u8* bytes() const { return reinterpret_cast<const u8*>(this); }
};

typedef st_hee_Record<68> t_hee_AddrParam;
// The radio calibration section: typed layout in hfd2bb.h.
typedef struct st_hee_EepromBaseBand t_hee_EepromBaseBand;
typedef st_hee_Record<24> t_hee_ImeiParam;
typedef st_hee_Record<320> t_hee_CharBatParam;
typedef st_hee_Record<568> t_hee_AudioParam;
typedef st_hee_Record<120> t_hee_OamParam;
typedef st_hee_Record<120> t_hee_SavParam;
typedef st_hee_Record<56> t_hee_SetupParam;
typedef st_hee_Record<4856> t_hee_HotKeyParam;
typedef st_hee_Record<544> t_hee_MelodyParam;
typedef st_hee_Record<7848> t_hee_CBParam;
typedef st_hee_Record<2648> t_hee_CALLListParam;
typedef st_hee_Record<104> t_hee_Trace;
typedef st_hee_Record<180> t_hee_SysErrorRecord;
typedef st_hee_Record<5732> t_hee_SettingParam;
typedef st_hee_Record<40> t_hee_KbdParam;
typedef st_hee_Record<400> t_hee_DataParam;
typedef st_hee_Record<124> t_hee_RadioPattern;
typedef st_hee_Record<2316> t_hee_WapDataParam;
typedef st_hee_Record<4156> t_hee_WapEncryptedDataParam;
typedef st_hee_Record<36> t_hee_GprsAppliParam;
typedef st_hee_Record<48> t_hee_GprsStackParam;
typedef st_hee_Record<248> t_hee_ProductionParam;
typedef st_hee_Record<188> t_hee_BaRange;
typedef st_hee_Record<4228> t_hee_OrganizerAlarmEtcParam;
typedef st_hee_Record<8008> t_hee_OrganizerCallParam;
typedef st_hee_Record<3128> t_hee_CallNameParam;
typedef st_hee_Record<3248> t_hee_CallRecordParam;

// ---- Block tables ---------------------------------------------------------------
// One entry per block index: offset within the section record and length. The
// RAM address of a block of a RAM-image section is the section's RAM record plus
// the offset (entry 0 covers the whole record).
typedef struct st_hee_BlockName {
  u16 v_BlockOffset;
  u16 v_BlockLength;
} t_hee_BlockName;

typedef struct st_hee_SectionTable {
  const t_hee_BlockName* p_Blocks;  // none for section 8 (no record)
  u8 v_NbBlocks;                    // entries, index 0 included
} t_hee_SectionTable;
extern const t_hee_SectionTable a_hee_BlockNameSectionsTables[HEE_NB_SECTIONS];

// Expected layout version per section (0 where no record exists).
extern const u8 a_hee_SectionVersion[HEE_NB_SECTIONS];

typedef struct st_hee_SectionInformation {
  const u8* p_DefaultSectionAddress;  // constant default record, or none
  u8 v_SpecialWriteInEEPROM : 1;
  u8 v_SpecialChecksum : 1;
  u8 v_SpecialVerify : 1;
  u8 v_SpecialCopy : 1;
  u8 v_NoActionIfCorrupted : 1;
  u8 v_RAMDefaultOnlyIfCorrupted : 1;
  u8 v_CopyDefaultValuesSinceRamImage : 1;
} t_hee_SectionInformation;
extern const t_hee_SectionInformation v_hee_SectionInformation[HEE_NB_SECTIONS];

// The radio default with the calibration of both power-amplifier variants
// (t_hee_DefaultEepromBaseBand, hfd2bb.h).
inline constexpr std::size_t HEE_DEFAULT_BASEBAND_SIZE = 6200;
// The keypad default record (section 16): a_hee_KbdConf (used code per physical
// code 0..27) at offset 8, v_hee_KbdHWConfig at offset 36.
extern const std::array<u8, 40> s_hee_DefaultKbdParam;
inline constexpr std::size_t HEE_KBD_CONF_OFFSET = 8, HEE_KBD_HWCONFIG_OFFSET = 36;

// Section size from its block table (0 when the section has no record).
u16 hee_SectionSize(u8 vp_Section);
// Block entry, or none when the name is unknown.
const t_hee_BlockName* hee_Block(u16 vp_BlockName);
inline constexpr bool hee_InRamImage(u8 vp_Section) {
  return vp_Section < HEE_NB_SECTIONS && ((v_hee_RamImageSections >> vp_Section) & 1) != 0;
}

// ---- RAM image and working copies -------------------------------------------------
extern t_hee_AddrParam s_hee_AddrParam;
extern t_hee_ImeiParam s_hee_ImeiParam;
extern t_hee_EepromBaseBand s_hee_EepromBaseBand;
extern t_hee_CharBatParam s_hee_CharBatParam;
extern t_hee_AudioParam s_hee_AudioParam;
extern t_hee_OamParam s_hee_OamParam;
extern t_hee_SavParam s_hee_SavParam;
extern t_hee_SetupParam s_hee_SetupParam;
extern t_hee_HotKeyParam s_hee_HotKeyParam;
extern t_hee_MelodyParam s_hee_MelodyParam;
extern t_hee_CBParam s_hee_CBParam;
extern t_hee_SettingParam s_hee_SettingParam;
extern t_hee_KbdParam s_hee_KbdParam;
extern t_hee_DataParam s_hee_DataParam;
extern t_hee_WapDataParam s_hee_WapDataParam;
extern t_hee_WapEncryptedDataParam s_hee_WapEncryptedDataParam;
extern t_hee_GprsAppliParam s_hee_GprsAppliParam;
extern t_hee_GprsStackParam s_hee_GprsStackParam;
extern t_hee_ProductionParam s_hee_ProductionParam;
extern t_hee_BaRange s_hee_BaRange;
extern t_hee_OrganizerAlarmEtcParam s_hee_OrganizerAlarmEtcParam;
extern t_hee_OrganizerCallParam s_hee_OrganizerCallParam;
extern t_hee_CallNameParam s_hee_CallNameParam;
extern t_hee_CallRecordParam s_hee_CallRecordParam;

// RAM record of each RAM-image section (none for the others and for section 8).
extern u8* const a_hee_RamSection[HEE_NB_SECTIONS];
// The store's working copy of each section with a flash copy (what FMM writes).
extern u8* const a_ConvertRamFmmTable[HEE_NB_SECTIONS];
// Dirty flag per section: working copy differs from flash.
extern u8 a_FlashUpdateTable[HEE_NB_SECTIONS];
// Language kept across a settings reset.
extern u8 gv_SaveLanguage;
// v_hee_TextLanguage: byte 69 of s_hee_PhoneSettings (block 0x0F09, at 136 in
// the settings record), behind the 68-byte greeting and v_hee_Language.
inline constexpr u16 HEE_PHONE_SETTINGS_OFFSET = 136;
inline constexpr u16 HEE_TEXT_LANGUAGE_IN_BLOCK = 69;
inline constexpr u16 HEE_TEXT_LANGUAGE_OFFSET = HEE_PHONE_SETTINGS_OFFSET + HEE_TEXT_LANGUAGE_IN_BLOCK;

// ---- Library calls (caller's task) ---------------------------------------------
u8* hfd2_30ReadBlockNameInRamImage(u16 vp_BlockName);
u8* hfd2_31SaveBlockNameInRamImage(u16 vp_BlockName, const u8* pp_Data);
u8* hfd2_33SaveBlockNameInRamImageSemaphore(u16 vp_BlockName, const u8* pp_Data);
u8* hfd2_31SaveBlockNameInRamImage_2(u16 vp_BlockName, const u8* pp_Data);
void hfd2_32WritePrepaidSection(u16 vp_BlockName);
u32 hfd2_29BlockNameOffset(u16 vp_BlockName);
u32 hfd2_15ConversionSection(u8 vp_Section);
u8 hfd2_16TatGetSectionStatus(u8 vp_Section);
u8 hfd2_80IsCalSectionDefaultValue(u8 vp_CalNumber);
u8 hfd2_5ComputesChecksum(const u8* pp_Start, u16 vp_Length);
u8 hfd1_23CmpNumber(const u8* pp_A, const u8* pp_B, u16 vp_Length);

// ---- Used by FMM (its own task) ----------------------------------------------------
void hfd2_0CheckValidityData(u8 vp_Section);
u8 hfd2_1GetSectionStatus(u8 vp_Section);
void hfd2_7SetDefaultValues(u8 vp_Section);
void hfd2_8SetDefaultRAMValues(u8 vp_Section);
void hfd2_11SpecialRAMDefault(u8 vp_Section, u8* pp_Record);
void hfd2_110SpecialRAMFMMDefault(u8 vp_Section);
u8 hfd2_14SpecialEEPROMDefault(u8 vp_Section, u32 vp_FlashAddress);
// Puts the checksum of a record into its header.
void hee_SetChecksum(u8* pp_Record, u16 vp_Size);

// Section status record (2 bits per section).
void hee0_16SetSectionStatus(u8 vp_Section, u8 vp_Status);
u8 hee0_43ReadStatus(u8 vp_Section);
// True when the version matches the expected one.
bool hee0_05VerifyVersion(u8 vp_Section, u8 vp_Version);

// Error codes (module 0x41).
inline constexpr u32 HFD_ERR_READ_NOT_IN_IMAGE = 0x41021E06;
inline constexpr u32 HFD_ERR_READ_NO_SECTOR = 0x41021E00;
inline constexpr u32 HFD_ERR_READ_UNKNOWN_BLOCK = 0x41021E07;
inline constexpr u32 HFD_ERR_SAVE_NOT_IN_IMAGE = 0x41021F06;
inline constexpr u32 HFD_ERR_SAVE_NO_SECTOR = 0x41021F00;
inline constexpr u32 HFD_ERR_SAVE_NO_COPY = 0x41021FA5;
inline constexpr u32 HFD_ERR_SAVE_UNKNOWN_BLOCK = 0x41021F07;
inline constexpr u32 HFD_ERR_PREPAID_INDEX = 0x41022009;
inline constexpr u32 HFD_ERR_PREPAID_SECTION = 0x4102200A;
inline constexpr u32 HFD_ERR_STATUS_SECTION = 0x41021000;
inline constexpr u32 HFD_ERR_SIZE_FIELD = 0x41020100;       // + section
inline constexpr u32 HFD_ERR_CHECKSUM = 0x41020200;         // + section
inline constexpr u32 HFD_ERR_OLDER_COPY_KEPT = 0x41020300;  // + section
inline constexpr u32 HFD_ERR_NO_DEFAULT = 0x41020B00;       // + section
inline constexpr u32 HEE_ERR_UNKNOWN_SECTION = 0x38000501;
