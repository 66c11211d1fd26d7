// Parameter resets (hfd2rst.h): regions, the preparation in the caller's task
// and the writing of region defaults used by FMM.
#include "basictypes.h"
#include "hfd2rst.h"

#include <cstdio>
#include <cstring>

#include "dfd0nor.h"
#include "din3def.h"
#include "hfd1fmm.h"
#include "hfd12fac.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "rtkconf.h"

const u16 FullResetRegion[14] = {0x0900, 0x0B00, 0x0F00, 0x1100, 0x1900, 0x1A00, 0x1C00,
                                 0x1B00, 0x0400, 0x1300, 0x1400, 0x1500, 0x1600, 0};
const u16 CustomResetRegion[9] = {0x0900, 0x0B00, 0x0F00, 0x1100, 0x1900, 0x1A00, 0x1C00, 0x1B00, 0};
const u16 WapResetRegion[5] = {0x1300, 0x1400, 0x1500, 0x1600, 0};
const u16 MVTResetRegion[HFD_MVT_REGION_LENGTH] = {0x0400, 0x0700, 0x0900, 0x1800, 0x0B00, 0x0F00, 0x1100, 0x1900,
                                                   0x1A00, 0x1C00, 0x1B00, 0x1300, 0x1400, 0x1500, 0x1600};
const u16 FullsectionResetRegion[22] = {0x0200, 0x1000, 0x0D00, 0x0400, 0x0300, 0x0700, 0x0A00, 0x1700,
                                        0x1800, 0x0900, 0x0B00, 0x0F00, 0x1100, 0x1900, 0x1A00, 0x1C00,
                                        0x1B00, 0x1300, 0x1400, 0x1500, 0x1600, 0};

u8 v_fmm_ResetType;
u8 v_RSavBool;

const char a_hfd_SmpbDirs[HFD_NB_SMPB_DIRS][HFD_SMPB_DIR_SIZE] = {
    "/app/phonebookRecords/sb",  "/app/phonebookRecords/sb1", "/app/phonebookRecords/sb2", "/app/phonebookRecords/sb3",
    "/app/phonebookRecords/sb4", "/app/phonebookRecords/sb5", "/app/phonebookRecords/sb6", "/app/phonebookRecords/sb7",
    "/app/phonebookRecords/sb8", "/app/phonebookRecords/sb9"};

namespace {

constexpr t_ProcessIdentity kFmm = Rtk_Identity(0, PROCESS_FMM);

void post_to_fmm(t_OperationType vp_Op, u8 vp_Type, bool vp_WithType) {
  auto* m = static_cast<t_fmm_E2pSectionResetInd*>(RtkGetMemory(sizeof(t_fmm_E2pSectionResetInd)));
  if (m == nullptr) return;
  std::memset(m, 0, sizeof *m);
  m->s_MsgHeader.v_Length = vp_WithType ? sizeof *m : sizeof(t_MsgHeader);
  m->v_ResetType = vp_Type;
  Rtk05_2SendMsgToProcess(kFmm, kFmm, vp_Op, &m->s_MsgHeader);
}

void start_reset_wait() {
  RtkStopTimer(Rtk_TimerId(kFmm, FMM_RESET_WAIT_TIMER));
  RtkStartTimer(Rtk_TimerId(kFmm, FMM_RESET_WAIT_TIMER), FMM_TASK, FMM_RESET_WAIT_TICKS, RTK_TIMER_ONE_SHOT, 0);
}

// The constant default bytes of a block (none for sections without a constant record).
const u8* default_of(u16 vp_BlockName) {
  const t_hee_BlockName* b = hee_Block(vp_BlockName);
  const u8* d = v_hee_SectionInformation[vp_BlockName >> 8].p_DefaultSectionAddress;
  if (b == nullptr || d == nullptr) return nullptr;
  return d + b->v_BlockOffset;
}

// The WAP blocks a WAP reset restores before the sections are rewritten.
constexpr u16 kWapBlocks[] = {0x1402, 0x1403, 0x1404, 0x1405, 0x1406, 0x130B, 0x1401, 0x140C, 0x140D, 0x140E};

void save_default(u16 vp_BlockName) {
  if (const u8* d = default_of(vp_BlockName)) hfd2_31SaveBlockNameInRamImage(vp_BlockName, d);
}

void clear_bit32(u16 vp_BlockName, u32 vp_Bit) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_BlockName);
  if (p == nullptr) return;
  u8 v[4];
  std::memcpy(v, p, 4);
  u32 w = (u32{v[0]} << 24) | (u32{v[1]} << 16) | (u32{v[2]} << 8) | v[3];
  w &= ~vp_Bit;
  for (int i = 0; i < 4; ++i) v[i] = static_cast<u8>(w >> (24 - 8 * i));
  hfd2_31SaveBlockNameInRamImage(vp_BlockName, v);
}

}  // namespace

// Before the sections are reset the files that go with them are prepared here,
// in the caller's task: the version file (so the volume is formatted at the
// next start) and the phonebook record files.
void hfd2_730MCE2pSectionResetInFlash(u8 vp_ResetType) {
  const u8* lang = hfd2_30ReadBlockNameInRamImage(0x0F09);
  if (lang != nullptr) gv_SaveLanguage = lang[HEE_TEXT_LANGUAGE_IN_BLOCK];
  v_fmm_ResetType = vp_ResetType;
  switch (vp_ResetType) {
    case HFD_RESET_FULL:
    case HFD_RESET_MASS:
    case HFD_RESET_CUSTOMER:
      hfd12_FactoryServices()->pfnRemoveVersionFile();
      hfd12_FactoryServices()->pfnDeleteSmpbFiles();
      start_reset_wait();
      break;
    case HFD_RESET_SERVICE:
      hfd12_FactoryServices()->pfnRemoveVersionFile();
      start_reset_wait();
      break;
    case HFD_RESET_MULTIMEDIA:
      start_reset_wait();
      break;
    case HFD_RESET_WAP:
      for (u16 b : kWapBlocks) save_default(b);
      start_reset_wait();
      break;
    case HFD_RESET_CONNECTION:
      clear_bit32(0x0F06, 0x00000800);
      clear_bit32(0x0F07, 0x20000000);
      save_default(0x0F6A);
      start_reset_wait();
      break;
    case HFD_RESET_PHONE_LOCK:
      break;
    default:
      post_to_fmm(MOBI_FMM_E2P_SECTION_RESET_IN_FLASH_IND, vp_ResetType, true);
      break;
  }
}

void hfd2_700MCResetSectionsInFlash() { post_to_fmm(MOBI_FMM_RESET_SECTION_IN_FLASH_IND, 0, false); }
void hfd2_710MCResetFlashSettingsForSAV() { post_to_fmm(MOBI_FMM_RESET_SAV_SECTION_IN_FLASH_IND, 0, false); }

bool IsDefaultWapSettings() {
  for (u16 bn : kWapBlocks) {
    const t_hee_BlockName* b = hee_Block(bn);
    const u8* d = default_of(bn);
    const u8* r = hfd2_30ReadBlockNameInRamImage(bn);
    if (b == nullptr || d == nullptr || r == nullptr) continue;
    u16 n = bn == 0x130B ? 180 : b->v_BlockLength;  // the first bookmark of the favourites
    if (std::memcmp(d, r, n) != 0) return false;
  }
  return true;
}

// What the multimedia settings' defaults are is not fixed in this build: never
// at their defaults, so a type-11 reset waits until its bound.
bool IsDefaultMulmiSetting() { return false; }

void hfd2_72WriteSectionDefault(u8 vp_Section) {
  hfd2_7SetDefaultValues(vp_Section);
  u8* ram = a_hee_RamSection[vp_Section];
  u8* work = a_ConvertRamFmmTable[vp_Section];
  if (vp_Section == 15 && ram != nullptr && work != nullptr) {
    // The RAM default keeps the language saved before the reset: that record
    // is the one stored, so the language survives the restart.
    u16 size = hee_SectionSize(15);
    u8 n = a_SectionToSector[15];
    hee_SetChecksum(ram, size);
    std::memcpy(work, ram, size);
    if (hfd3_FreeSize(n) < size + 4u || hfd3_1AppendSection(15, work, false) != DFD_OK) {
      t_hfd_Update up{15, HFD_SRC_RECORD, work, 0};
      hfd2_9CleanUpInitSectorWithSectionUpdate(n, &up);
    }
  }
  a_FlashUpdateTable[vp_Section] = 0;
}

u8 hfd2_74WriteRegionDefaults(const u16* pp_Region, unsigned vp_MaxLength) {
  u8 status = HEE_STATUS_VALID;
  for (unsigned i = 0; i < vp_MaxLength && pp_Region[i] != 0; ++i) {
    u8 s = static_cast<u8>(pp_Region[i] >> 8);
    hfd2_72WriteSectionDefault(s);
    status = hfd2_1GetSectionStatus(s);
    hee0_16SetSectionStatus(s, status);
  }
  return status;
}
