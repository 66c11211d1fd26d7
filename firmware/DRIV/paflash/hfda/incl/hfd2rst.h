// Parameter resets: groups of sections put back to their defaults on request
// of the test tools and service menus. The preparation runs in the caller's
// task; FMM writes the defaults and restarts the handset through a blocking
// error whose code tells the reset type in the error log.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

inline constexpr t_OperationType MOBI_FMM_RESET_SAV_SECTION_IN_FLASH_IND = 0x6E03;
inline constexpr t_OperationType MOBI_FMM_E2P_SECTION_RESET_IN_FLASH_IND = 0x6E5B;
inline constexpr t_OperationType MOBI_FMM_RESET_SECTION_IN_FLASH_IND = 0x6E63;
inline constexpr t_OperationType FMM_RESET_WAIT_TIMER = 0x6E1E;
inline constexpr u32 FMM_RESET_WAIT_TICKS = 56;
inline constexpr u32 FMM_RESET_RETRY_TICKS = 28;
// A reset waiting for defaults that never come gives up after this many
// retries (about 30 s) with HFD_ERR_RESET_WAIT_GAVE_UP + type, and no restart.
inline constexpr u8 FMM_RESET_WAIT_MAX_RETRIES = 120;
inline constexpr u32 HFD_ERR_RESET_WAIT_GAVE_UP = 0x41024A00;  // + type (non-blocking)

// Reset types (as the test tools use them).
inline constexpr u8 HFD_RESET_FULL = 1;
inline constexpr u8 HFD_RESET_CUSTOMER = 2;
inline constexpr u8 HFD_RESET_WAP = 3;
inline constexpr u8 HFD_RESET_MVT = 4;
inline constexpr u8 HFD_RESET_CONNECTION = 8;  // ends with the WAP region (FMM's table)
inline constexpr u8 HFD_RESET_SERVICE = 9;
inline constexpr u8 HFD_RESET_MULTIMEDIA = 11;
inline constexpr u8 HFD_RESET_MASS = 12;
inline constexpr u8 HFD_RESET_PHONE_LOCK = 13;

typedef struct st_fmm_E2pSectionResetInd {
  t_MsgHeader s_MsgHeader;
  u8 v_ResetType;
} t_fmm_E2pSectionResetInd;

// Reset regions: whole-section block names (section in the high byte), ended by 0.
extern const u16 FullResetRegion[14];
extern const u16 CustomResetRegion[9];
extern const u16 WapResetRegion[5];
inline constexpr unsigned HFD_MVT_REGION_LENGTH = 15;  // no end marker: read for its length
extern const u16 MVTResetRegion[HFD_MVT_REGION_LENGTH];
extern const u16 FullsectionResetRegion[22];

// The phonebook record directories whose files the resets delete.
inline constexpr unsigned HFD_NB_SMPB_DIRS = 10;
inline constexpr unsigned HFD_SMPB_DIR_SIZE = 30;
extern const char a_hfd_SmpbDirs[HFD_NB_SMPB_DIRS][HFD_SMPB_DIR_SIZE];
// The file system's version file: without it the volume is formatted at the next start.
inline constexpr char HFD_TFS_VERSION_FILE[] = "/app/tfsVersionCode.tfs";
inline constexpr u32 HFD_ERR_SMPB_REMOVE = 0x41024970;          // blocking: a phonebook file not removed
inline constexpr u32 HFD_ERR_FACTORY_SMPB_REMOVE = 0x410C0470;  // the same in a factory reset

extern u8 v_fmm_ResetType;
extern u8 v_RSavBool;  // 1: restart once the pending saves are in flash

// Caller's task.
void hfd2_730MCE2pSectionResetInFlash(u8 vp_ResetType);
void hfd2_700MCResetSectionsInFlash();
void hfd2_710MCResetFlashSettingsForSAV();
// The files a reset prepares (the version file, the phonebook record files) are
// removed by the factory services above the file system, through the record they
// register (t_hfd_FactoryServices, hfd12fac.h).
bool IsDefaultWapSettings();
bool IsDefaultMulmiSetting();

// FMM: writes the flash default of a section (the settings keep the language
// saved in gv_SaveLanguage), and of every section of a region.
void hfd2_72WriteSectionDefault(u8 vp_Section);
// Returns the status of the last section written.
u8 hfd2_74WriteRegionDefaults(const u16* pp_Region, unsigned vp_MaxLength);
