// Flash writer of the parameter-store process: save passes, update-section and
// clean-sector writes, and the erase polls that finish a compaction.
#include "basictypes.h"
#include "hfd1wri.h"

#include <cstring>

#include "dfd0nor.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "din3def.h"

// Writes changed parameter sections to flash, either by appending a record to the section's sector
// or, when there is no room, by building a compacted sector in the spare. Block saves change a
// working copy and set its flag in a_FlashUpdateTable; a save pass then writes flagged sections
// until one needs a sector erase. The HFD_W_ result tells which poll is due, and that poll carries
// on from s_FMM_Global and v_hfd_PendingErase, so both must stay unchanged until the erase has
// ended.
t_FMM_Global s_FMM_Global;
u32 v_hfd_PendingErase = HFD_NONE;
u32 v_hfd_SyncSections;
u8 v_hfd_SemToProduce;
u8 v_hfd_RestartSaveTimer;

namespace {

u8* working(u8 s) { return a_ConvertRamFmmTable[s]; }

// Keeps what hfd1_19PollSpare needs to redo the operation after the spare has been erased, so it
// must run before a write that can fail.
void record(u8 s, u16 origin, u16 block, std::uintptr_t data) {
  s_FMM_Global.v_SectionToUpdateNumber = s;
  s_FMM_Global.v_SectorNumber = a_SectionToSector[s];
  s_FMM_Global.v_OperationTypeOrigine = origin;
  s_FMM_Global.v_BlockName = block;
  s_FMM_Global.v_NewData = data;
}

// A section's working copy is in flash.
void written(u8 s) {
  a_FlashUpdateTable[s] = 0;
  // Synchronized callers are released together, once the last marked section is written. Saves in
  // sections 3 and 5 give bits 0x28 and a count of 2: writing 3 leaves 0x20, writing 5 leaves 0
  // and adds 2 to v_hfd_SemToProduce.
  if (v_hfd_SyncSections & (1u << s)) {
    v_hfd_SyncSections &= ~(1u << s);
    if (v_hfd_SyncSections == 0) {
      v_hfd_SemToProduce = static_cast<u8>(v_hfd_SemToProduce + s_FMM_Global.v_SynchroSaveBlocknameRam);
      s_FMM_Global.v_SynchroSaveBlocknameRam = 0;
    }
  }
}

u8 erase_then(u32 a, u8 kind) {
  v_hfd_PendingErase = a;
  dfd0_2StartEraseSector(a);
  return kind;
}

// After a failed compaction the spare is erased and the operation redone.
u8 spare_failed(u8 n) {
  u32 spare = a_EraseSector[a_SectorType[n] == 0 ? 0 : 1];
  if (spare == HFD_NONE) return HFD_W_NORMAL;
  return erase_then(spare, HFD_W_SPARE_POLL);
}

}  // namespace

bool hfd1_42AnyDirty() {
  for (u8 f : a_FlashUpdateTable)
    if (f) return true;
  return false;
}

void hfd1_40SaveIntoWorkingCopy(u16 vp_BlockName, const u8* pp_Data, u8 vp_Synchronized, u32 vp_SizeErr) {
  u8 s = static_cast<u8>(vp_BlockName >> 8);
  const t_hee_BlockName* b = hee_Block(vp_BlockName);
  // The section number is checked before it indexes the table, and a block reaching past the
  // section is refused before a byte is copied.
  u8* w = s < HEE_NB_SECTIONS ? working(s) : nullptr;
  u16 size = hee_SectionSize(s);
  if (b == nullptr || w == nullptr || b->v_BlockOffset + b->v_BlockLength > size) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SAVE_UNKNOWN_BLOCK);
    return;
  }
  std::memcpy(w + b->v_BlockOffset, pp_Data, b->v_BlockLength);
  auto* h = reinterpret_cast<t_hee_SectionHeader*>(w);
  if (h->v_hee_SectionSize.get() != size) {
    h->v_hee_SectionSize.set(size);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_SizeErr);
  }
  // Only the size field is the store's to repair: version and signature stay
  // as saved, so a whole-section save of another layout is found out (and
  // replaced by the defaults) by the next start's section check.
  a_FlashUpdateTable[s] = 1;
  if (vp_Synchronized) {
    s_FMM_Global.v_SynchroSaveBlocknameRam++;
    v_hfd_SyncSections |= 1u << s;
  }
}

void hfd1_41RefreshWorkingCopies() {
  for (u8 s = 0; s < HEE_NB_SECTIONS; ++s) {
    u8* w = working(s);
    if (w == nullptr) continue;
    u16 size = hee_SectionSize(s);
    if (hee_InRamImage(s))
      std::memcpy(w, a_hee_RamSection[s], size);
    else if (a_AddressValidSection[s] != HFD_NONE)
      dfd0_0Read(a_AddressValidSection[s], w, size / 2u);
  }
}

u8 hfd1_5SaveBlockNameRam() {
  v_hfd_RestartSaveTimer = 0;
  for (u8 s = 0; s < HEE_NB_SECTIONS; ++s) {
    if (!a_FlashUpdateTable[s]) continue;
    u8* w = working(s);
    u8 n = a_SectionToSector[s];
    // Nothing can be written here, so the section counts as done; otherwise its flag would stay
    // set and synchronized callers would keep waiting.
    if (w == nullptr || n == HEE_NO_SECTOR) {
      written(s);
      continue;
    }
    record(s, MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, static_cast<u16>(s << 8), reinterpret_cast<std::uintptr_t>(w));
    u16 size = hee_SectionSize(s);
    if (reinterpret_cast<t_hee_SectionHeader*>(w)->v_hee_SectionSize.get() != size) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_WRITER_SIZE);
      return HFD_W_NORMAL;
    }
    // A 120-byte record needs 124 free bytes to be appended; with less, the sector is compacted
    // with the new record included.
    if (hfd3_FreeSize(n) >= size + 4u) {
      if (hfd3_1AppendSection(s, w, false) == DFD_OK) {
        written(s);
        continue;
      }
      u32 old = hfd4_3SaveRamError(n, s, w);
      // Without an old sector to erase, written() is skipped, so the flag stays set and a later
      // pass can try the section again.
      if (old == HFD_NONE) return HFD_W_NORMAL;
      written(s);
      v_hfd_RestartSaveTimer = 1;
      return erase_then(old, HFD_W_OLD_POLL);
    }
    t_hfd_Update up{s, HFD_SRC_RECORD, w, 0};
    u32 old = hfd3_3BuildIntoSpare(n, &up);
    if (old == HFD_NONE) return spare_failed(n);
    written(s);
    // One compaction ends the pass, since its erase must be polled to the end first. Sections
    // further on keep their flags for another pass.
    v_hfd_RestartSaveTimer = 1;
    return erase_then(old, HFD_W_OLD_POLL);
  }
  return HFD_W_NORMAL;
}

u8 hfd1_8UpdateSectionWrite(u8 vp_Section) {
  u8* ram = a_hee_RamSection[vp_Section];
  u8 n = a_SectionToSector[vp_Section];
  if (ram == nullptr || n == HEE_NO_SECTOR) return HFD_W_NORMAL;
  u16 size = hee_SectionSize(vp_Section);
  record(vp_Section, MOBI_FMM_UPDATE_SECTION_REQ, static_cast<u16>(vp_Section << 8),
         reinterpret_cast<std::uintptr_t>(ram));
  // The record is the RAM image itself, not the working copy, so its checksum is set here before
  // it is passed on as sealed.
  hee_SetChecksum(ram, size);
  if (hfd3_FreeSize(n) >= size + 4u) {
    if (hfd3_1AppendSection(vp_Section, ram, true) == DFD_OK) return HFD_W_NORMAL;
    u32 old = hfd4_5UpdateError(n, vp_Section, ram);
    if (old == HFD_NONE) return HFD_W_NORMAL;
    return erase_then(old, HFD_W_OLD_POLL);
  }
  t_hfd_Update up{vp_Section, HFD_SRC_SEALED, ram, 0};
  u32 old = hfd3_3BuildIntoSpare(n, &up);
  if (old == HFD_NONE) return spare_failed(n);
  return erase_then(old, HFD_W_OLD_POLL);
}

u8 hfd1_6CleanUpSectorWrite(u8 vp_Sector) {
  s_FMM_Global.v_SectorNumber = vp_Sector;
  s_FMM_Global.v_OperationTypeOrigine = MOBI_FMM_CLEAN_SECTOR_REQ;
  u32 old = hfd4_2CleanUpSector(vp_Sector);
  if (old == HFD_NONE) return HFD_W_NORMAL;
  dfd0_4StartAndCheckEraseBlock(old);
  v_hfd_PendingErase = old;
  return HFD_W_OLD_POLL;
}

u8 hfd1_22PollOldSector() {
  u8 r = dfd0_3CheckEraseSector(v_hfd_PendingErase);
  if (r == DFD_ERASE_RUNNING) return HFD_W_RUNNING;
  if (r == DFD_ERASE_FAILED) {
    hfd4_30ManageError(v_hfd_PendingErase);
    return HFD_W_NORMAL;
  }
  v_hfd_PendingErase = HFD_NONE;
  u8 n = s_FMM_Global.v_SectorNumber;
  // Promotion comes after the erase. If it fails, the sector is compacted once more and the old
  // one erased, which brings control back to this poll.
  if (hfd3_4PromoteSector(n) != DFD_OK) {
    u32 old = hfd4_2CleanUpSector(n);
    if (old == HFD_NONE) return HFD_W_NORMAL;
    return erase_then(old, HFD_W_OLD_POLL);
  }
  return HFD_W_NORMAL;
}

u8 hfd1_19PollSpare() {
  u8 r = dfd0_3CheckEraseSector(v_hfd_PendingErase);
  if (r == DFD_ERASE_RUNNING) return HFD_W_RUNNING;
  if (r == DFD_ERASE_FAILED) {
    hfd4_30ManageError(v_hfd_PendingErase);
    return HFD_W_NORMAL;
  }
  v_hfd_PendingErase = HFD_NONE;
  u8 n = s_FMM_Global.v_SectorNumber;
  u8 s = s_FMM_Global.v_SectionToUpdateNumber;
  u32 old;
  switch (s_FMM_Global.v_OperationTypeOrigine) {
    case MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ:
      old = hfd4_3SaveRamError(n, s, working(s));
      // Only a redo that yields an old sector counts as written; the restart flag is set in both
      // cases.
      if (old != HFD_NONE) written(s);
      v_hfd_RestartSaveTimer = 1;
      break;
    case MOBI_FMM_UPDATE_SECTION_REQ:
      old = hfd4_5UpdateError(n, s, a_hee_RamSection[s]);
      break;
    case MOBI_FMM_SAVE_BLOCKNAME_REQ:
      old = hfd4_0SaveError(n, s_FMM_Global.v_BlockName, s_FMM_Global.a_Data);
      break;
    // Any other origin, such as MOBI_FMM_CLEAN_SECTOR_REQ, has no new record and is redone as a
    // plain compaction.
    default:
      old = hfd4_2CleanUpSector(n);
      break;
  }
  if (old == HFD_NONE) return HFD_W_NORMAL;
  return erase_then(old, HFD_W_OLD_POLL);
}
