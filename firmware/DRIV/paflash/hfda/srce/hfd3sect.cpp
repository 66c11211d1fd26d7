// Flash sector format of the parameter store: start-up reader, appends and
// compactions.
#include "basictypes.h"
#include "hfd3sect.h"

#include <array>

#include "dfd0nor.h"
#include "hfd2pro.h"
#include "din3def.h"

const t_hfd_PhysicalSector a_AddressSector[HFD_NB_PHYSICAL] = {
    {0x7A0000, 0}, {0x7B0000, 0}, {0x7C0000, 0}, {0x7D0000, 0}, {0x7E0000, 0}};
const u8 a_SectorType[HFD_NB_LOGICAL] = {0, 0, 0, 0};
const u8 a_SectorVersion[HFD_NB_LOGICAL] = {4, 4, 4, 4};
constexpr u8 kSectionLists[HFD_NB_LOGICAL][12] = {
    {12, 27, 11, 25, 28, 0xFF},
    {1, 2, 3, 5, 23, 0xFF},
    {9, 10, 13, 14, 4, 17, 24, 20, 19, 21, 22, 0xFF},
    {15, 6, 7, 16, 18, 26, 0xFF},
};
constexpr std::array<u8, 29> section_to_sector() {
  std::array<u8, 29> t{};
  for (auto& v : t) v = 255;
  for (u8 n = 0; n < HFD_NB_LOGICAL; ++n)
    for (int i = 0; kSectionLists[n][i] != 0xFF; ++i) t[kSectionLists[n][i]] = n;
  return t;
}
constexpr auto kSectionToSector = section_to_sector();
static_assert(kSectionToSector[26] == 3 && kSectionToSector[0] == 255 && kSectionToSector[8] == 255 &&
              kSectionToSector[23] == 1 && kSectionToSector[12] == 0);
const u8 (&a_SectionInSector)[HFD_NB_LOGICAL][12] = kSectionLists;
const std::array<u8, 29>& a_SectionToSector = kSectionToSector;

t_hfd_Sector a_DefineSector[HFD_NB_LOGICAL];
u32 a_EraseSector[2] = {HFD_NONE, HFD_NONE};
u32 a_AddressValidSection[29];
u32 a_AddressTailSection[29];
// Base copy of each section (start of its chain).
static u32 a_AddressBaseSection[29];

namespace {

constexpr int kMaxAttempts = 4;  // compaction / header retries before the flash counts as broken
u8 a_Chunk[256];                 // flash-to-flash copy buffer

u8 size_class(u8 code) { return code == 0 ? 0 : 1; }

u32 sector_bytes(u8 n) { return hfd3_11SizeOfSector(a_SectorType[n]); }

// The bytes a copy at a says it spans: its own size field (see hfd3_24CopySpan).
u32 own_span(u32 a, u32 end) { return hfd3_24CopySpan(s_hfd_FlashView, a, end); }

u32 sector_end(u8 n) { return a_DefineSector[n].v_AddressBeginSector + sector_bytes(n); }

u8 program(u32 a, const u8* src, u32 bytes) { return dfd0_1WriteDataFlash(a, src, bytes / 2); }

u8 program16(u32 a, u16 v) { return dfd0_0WriteWordFlash(a, v); }

u8 program32(u32 a, u32 v) {
  if (program16(a, static_cast<u16>(v >> 16)) != DFD_OK) return DFD_FAILED;
  return program16(a + 2, static_cast<u16>(v));
}

u8 copy_flash(u32 to, u32 from, u32 bytes) {
  for (u32 done = 0; done < bytes; done += sizeof a_Chunk) {
    u32 n = bytes - done < sizeof a_Chunk ? bytes - done : sizeof a_Chunk;
    dfd0_0Read(from + done, a_Chunk, n / 2);
    if (program(to + done, a_Chunk, n) != DFD_OK) return DFD_FAILED;
  }
  return DFD_OK;
}

// Header that marks a never-written section: it fails the version check and so
// receives defaults.
u8 write_blank_marked(u32 a, u16 size) {
  if (program16(a + 2, size) != DFD_OK) return DFD_FAILED;
  return program32(a + 4, HEE_SIGNATURE);
}

u8 checksum_of(const u8* rec, u16 size) { return hfd2_5ComputesChecksum(rec + 1, static_cast<u16>(size - 1)); }

// Record with its first halfword {checksum, version} computed: rest first is
// not allowed by the layout, so the first halfword goes first, then the rest.
u8 program_record(u32 a, const u8* rec, u16 size) {
  u16 first = static_cast<u16>(checksum_of(rec, size) << 8 | rec[1]);
  if (program16(a, first) != DFD_OK) return DFD_FAILED;
  return program(a + 2, rec + 2, size - 2u);
}

// One block spliced into the valid copy V; the checksum is adjusted by the
// block's old and new sums, and the first halfword is programmed last.
u8 program_splice(u32 a, u32 v, u16 size, u16 block_name, const u8* d) {
  const t_hee_BlockName* b = hee_Block(block_name);
  if (b == nullptr || b->v_BlockOffset + b->v_BlockLength > size) return DFD_FAILED;
  u32 o = b->v_BlockOffset, len = b->v_BlockLength;
  u8 old_sum = 0, new_sum = 0;
  for (u32 i = 0; i < len; ++i) {
    old_sum = static_cast<u8>(old_sum + dfd0_ReadByte(v + o + i));
    new_sum = static_cast<u8>(new_sum + d[i]);
  }
  u16 k = static_cast<u16>((dfd0_ReadByte(v) * 256 - old_sum * 256 + dfd0_ReadByte(v + 1)) & 0xFFFF);
  for (u32 at = 2; at < size; at += sizeof a_Chunk) {
    u32 n = size - at < sizeof a_Chunk ? size - at : sizeof a_Chunk;
    for (u32 i = 0; i < n; ++i) {
      u32 pos = at + i;
      a_Chunk[i] = (pos >= o && pos < o + len) ? d[pos - o] : dfd0_ReadByte(v + pos);
    }
    if (program(a + at, a_Chunk, n) != DFD_OK) return DFD_FAILED;
  }
  u16 first = static_cast<u16>((((k >> 8) + new_sum) & 0xFF) << 8 | (k & 0xFF));
  return program16(a, first);
}

}  // namespace

u32 hfd3_11SizeOfSector(u8 vp_SizeCode) {
  switch (vp_SizeCode) {
    case 0:
      return 0x10000;
    case 1:
      return 0x2000;
    case 2:
      return 0x20000;
    case 3:
      return 0x8000;
    default:
      return 0;
  }
}

u32 hfd3_FreeSize(u8 vp_Sector) { return a_DefineSector[vp_Sector].v_FreeSize; }

namespace {
u8 view_byte(const t_hfd_View& v, u32 a) {
  u16 h = v.p_ReadHalf(a & ~1u);
  return static_cast<u8>((a & 1) ? h : h >> 8);
}

u8 view_checksum(const t_hfd_View& v, u32 vp_Address, u16 vp_Size) {
  // Copies are 4-byte aligned and sized: sum word by word, less byte 0.
  u32 sum = 0;
  for (u32 i = 0; i + 4 <= vp_Size; i += 4) {
    u32 w = v.p_ReadWord(vp_Address + i);
    sum += (w >> 24) + ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF);
  }
  for (u32 i = vp_Size & ~3u; i < vp_Size; ++i) sum += view_byte(v, vp_Address + i);
  sum -= view_byte(v, vp_Address);
  return static_cast<u8>(sum);
}
}  // namespace

namespace {
bool flash_erased(u32 vp_Address, u32 vp_Bytes) {
  for (u32 i = 0; i < vp_Bytes; i += 4)
    if (dfd0_ReadWord(vp_Address + i) != 0xFFFFFFFF) return false;
  return true;
}
}  // namespace

const t_hfd_View s_hfd_FlashView = {dfd0_ReadHalf, dfd0_ReadWord, flash_erased};

u8 hfd3_6FlashChecksum(u32 vp_Address, u16 vp_Size) { return view_checksum(s_hfd_FlashView, vp_Address, vp_Size); }

// ---------------------------------------------------------------------------
// Appends

u8 hfd3_1AppendSection(u8 vp_Section, u8* pp_Record, bool vp_WholeRun) {
  u8 n = a_SectionToSector[vp_Section];
  u16 size = hee_SectionSize(vp_Section);
  t_hfd_Sector& sec = a_DefineSector[n];
  if (sec.v_FreeSize < size + 4u || a_AddressTailSection[vp_Section] == HFD_NONE) return DFD_FAILED;
  // The link word lies behind the last copy by that copy's own size field; a
  // damaged field cannot be linked from: the caller compacts instead.
  u32 span = own_span(a_AddressTailSection[vp_Section], sector_end(n));
  if (span == 0) return DFD_FAILED;
  u32 link = a_AddressTailSection[vp_Section] + span;
  u32 at = sec.v_AddressFreeSector;
  if (program32(link, HFD_LINK_IN_PROGRESS) != DFD_OK) return DFD_FAILED;
  u8 r;
  if (vp_WholeRun) {
    r = program(at, pp_Record, size);
  } else {
    pp_Record[0] = checksum_of(pp_Record, size);  // the working copy then equals its flash copy
    r = program_record(at, pp_Record, size);
  }
  if (r != DFD_OK) return DFD_FAILED;
  sec.v_AddressFreeSector += size + 4u;
  sec.v_FreeSize -= size + 4u;
  if (program32(link, at & 0x0FFFFFFF) != DFD_OK) return DFD_FAILED;
  a_AddressValidSection[vp_Section] = at;
  a_AddressTailSection[vp_Section] = at;
  return DFD_OK;
}

u8 hfd3_2AppendSpecial(u8 vp_Section) {
  u8 n = a_SectionToSector[vp_Section];
  u16 size = hee_SectionSize(vp_Section);
  t_hfd_Sector& sec = a_DefineSector[n];
  if (sec.v_FreeSize < size + 4u || a_AddressTailSection[vp_Section] == HFD_NONE) return DFD_FAILED;
  // The link word lies behind the last copy by that copy's own size field; a
  // damaged field cannot be linked from: the caller compacts instead.
  u32 span = own_span(a_AddressTailSection[vp_Section], sector_end(n));
  if (span == 0) return DFD_FAILED;
  u32 link = a_AddressTailSection[vp_Section] + span;
  u32 at = sec.v_AddressFreeSector;
  if (program32(link, HFD_LINK_IN_PROGRESS) != DFD_OK) return DFD_FAILED;
  if (hfd2_14SpecialEEPROMDefault(vp_Section, at) != 1) return DFD_FAILED;
  sec.v_AddressFreeSector += size + 4u;
  sec.v_FreeSize -= size + 4u;
  if (program32(link, at & 0x0FFFFFFF) != DFD_OK) return DFD_FAILED;
  a_AddressValidSection[vp_Section] = at;
  a_AddressTailSection[vp_Section] = at;
  return DFD_OK;
}

// ---------------------------------------------------------------------------
// Compaction

u32 hfd3_3BuildIntoSpare(u8 vp_Sector, const t_hfd_Update* pp_Update) {
  u8 cls = size_class(a_SectorType[vp_Sector]);
  u32 spare = a_EraseSector[cls];
  if (spare == HFD_NONE) return HFD_NONE;
  if (program16(spare, static_cast<u16>(0xFF00 + vp_Sector)) != DFD_OK ||
      program16(spare + 2, static_cast<u16>(0xFF00 + a_SectorVersion[vp_Sector])) != DFD_OK)
    return HFD_NONE;
  u32 pos[12];
  u32 p = spare + 4;
  int i = 0;
  for (; a_SectionInSector[vp_Sector][i] != 0xFF; ++i) {
    u8 s = a_SectionInSector[vp_Sector][i];
    u16 size = hee_SectionSize(s);
    u32 valid = a_AddressValidSection[s];
    u8 r;
    if (pp_Update != nullptr && pp_Update->v_Section == s && pp_Update->v_Kind != HFD_SRC_COPY) {
      switch (pp_Update->v_Kind) {
        case HFD_SRC_RECORD:
          r = program_record(p, pp_Update->p_Data, size);
          break;
        case HFD_SRC_SEALED:
          r = program(p, pp_Update->p_Data, size);
          break;
        case HFD_SRC_SPECIAL:
          r = hfd2_14SpecialEEPROMDefault(s, p) == 1 ? DFD_OK : DFD_FAILED;
          break;
        default:
          r = valid == HFD_NONE ? write_blank_marked(p, size)
                                : program_splice(p, valid, size, pp_Update->v_BlockName, pp_Update->p_Data);
          break;
      }
    } else if (valid == HFD_NONE) {
      r = write_blank_marked(p, size);
    } else {
      r = copy_flash(p, valid, size);
    }
    if (r != DFD_OK) return HFD_NONE;
    pos[i] = p;
    p += size + 4u;
  }
  if (program16(spare, static_cast<u16>(0x0100 + vp_Sector)) != DFD_OK) return HFD_NONE;
  // Complete: the new sector replaces the old one.
  for (int j = 0; j < i; ++j) {
    u8 s = a_SectionInSector[vp_Sector][j];
    a_AddressValidSection[s] = a_AddressTailSection[s] = a_AddressBaseSection[s] = pos[j];
  }
  t_hfd_Sector& sec = a_DefineSector[vp_Sector];
  u32 old = sec.v_AddressBeginSector;
  sec.v_AddressBeginSector = spare;
  sec.v_AddressFreeSector = p;
  sec.v_FreeSize = sector_bytes(vp_Sector) - (p - spare);
  a_EraseSector[cls] = old;
  return old;
}

u8 hfd3_4PromoteSector(u8 vp_Sector) {
  return program16(a_DefineSector[vp_Sector].v_AddressBeginSector, static_cast<u16>(vp_Sector));
}

bool hfd2_9CleanUpInitSectorWithSectionUpdate(u8 vp_Sector, const t_hfd_Update* pp_Update) {
  u8 cls = size_class(a_SectorType[vp_Sector]);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    u32 spare = a_EraseSector[cls];
    if (spare == HFD_NONE) return false;
    u32 old = hfd3_3BuildIntoSpare(vp_Sector, pp_Update);
    if (old == HFD_NONE) {
      dfd0_4StartAndCheckEraseBlock(spare);  // start again on a blank spare
      continue;
    }
    dfd0_4StartAndCheckEraseBlock(old);
    if (hfd3_4PromoteSector(vp_Sector) == DFD_OK) return true;
    pp_Update = nullptr;  // the update is in the complete sector: copy it plainly again
  }
  hfd4_30ManageError(a_EraseSector[cls] != HFD_NONE ? a_EraseSector[cls]
                                                    : a_DefineSector[vp_Sector].v_AddressBeginSector);
  return false;
}

bool hfd2_13CleanUpInitSector(u8 vp_Sector) { return hfd2_9CleanUpInitSectorWithSectionUpdate(vp_Sector, nullptr); }

// ---------------------------------------------------------------------------
// Start-up reader

namespace {

enum PhysKind : u8 { kFree, kValid, kComplete, kSuspect };

void erase_sync(u32 a) { dfd0_4StartAndCheckEraseBlock(a); }

}  // namespace

bool hfd3_21LooksLike(const t_hfd_View& vp_View, u32 vp_Address, u8 vp_Logical) {
  u32 p = vp_Address + 4;
  for (int i = 0; i < 2; ++i) {
    u8 s = a_SectionInSector[vp_Logical][i];
    u16 size = hee_SectionSize(s);
    if (vp_View.p_ReadHalf(p + 2) != size || vp_View.p_ReadWord(p + 4) != HEE_SIGNATURE) return false;
    p += size + 4u;
  }
  return true;
}

e_hfd_SectorKind hfd3_20ClassifySector(const t_hfd_View& vp_View, u8 vp_Physical, u8* pp_Logical) {
  const t_hfd_PhysicalSector& ps = a_AddressSector[vp_Physical];
  u32 bytes = hfd3_11SizeOfSector(ps.v_SizeCode);
  u16 w = vp_View.p_ReadHalf(ps.v_Address);
  u16 v = vp_View.p_ReadHalf(ps.v_Address + 2);
  u8 st = static_cast<u8>(w >> 8), n = static_cast<u8>(w);
  if (w == 0xFFFF) return vp_View.p_IsErased(ps.v_Address, bytes) ? HFD_KIND_FREE : HFD_KIND_TO_ERASE;
  if ((st == 0x00 || st == 0x01 || st == 0xFF) && n < HFD_NB_LOGICAL && a_SectorType[n] == ps.v_SizeCode &&
      v == 0xFF00 + a_SectorVersion[n]) {
    if (st == 0xFF) return HFD_KIND_TO_ERASE;  // a build that never finished
    *pp_Logical = n;
    return st == 0x00 ? HFD_KIND_VALID : HFD_KIND_COMPLETE;
  }
  return HFD_KIND_SUSPECT;
}

u32 hfd3_24CopySpan(const t_hfd_View& vp_View, u32 vp_Address, u32 vp_End) {
  u32 field = vp_View.p_ReadHalf(vp_Address + 2);
  if (field < 8 || field % 4 != 0 || vp_Address > vp_End || vp_End - vp_Address < field + 4u) return 0;
  return field;
}

u32 hfd3_22ChainTail(const t_hfd_View& vp_View, u32 vp_Base, u16 vp_Size, u32 vp_Begin, u32 vp_End) {
  u32 tail = vp_Base;
  for (;;) {
    // A copy whose size field is damaged ends the chain: its link word cannot be found.
    u32 span = hfd3_24CopySpan(vp_View, tail, vp_End);
    if (span == 0) break;
    u32 link = vp_View.p_ReadWord(tail + span);
    if (link == 0xFFFFFFFF || (link & 0x1FFFFFFF) == 0x1FFFFFFF) break;
    // Appends only go upwards: a link must point behind its own copy, to a
    // copy that fits the sector (compared without wrapping around 2^32).
    if (link % 4 != 0 || link < tail + span + 4u || link < vp_Begin + 4 || link > vp_End ||
        vp_End - link < vp_Size + 4u)
      break;
    if (vp_View.p_ReadWord(link + 4) != HEE_SIGNATURE) break;
    tail = link;
  }
  return tail;
}

u32 hfd3_23NewestGoodCopy(const t_hfd_View& vp_View, u8 vp_Section, u32 vp_Base, u32 vp_Tail, u32 vp_End) {
  u16 size = hee_SectionSize(vp_Section);
  u32 best = HFD_NONE;
  u32 c = vp_Base;
  for (;;) {
    if (vp_View.p_ReadWord(c + 4) == HEE_SIGNATURE && vp_View.p_ReadHalf(c + 2) == size &&
        hee0_05VerifyVersion(vp_Section, view_byte(vp_View, c + 1)) &&
        view_checksum(vp_View, c, size) == view_byte(vp_View, c))
      best = c;
    if (c == vp_Tail) break;
    u32 span = hfd3_24CopySpan(vp_View, c, vp_End);
    if (span == 0) break;
    u32 link = vp_View.p_ReadWord(c + span);
    if (link <= c || link > vp_Tail) break;
    c = link;
  }
  return best;
}

void hfd3_0ReadLayout() {
  for (auto& s : a_DefineSector) s = {HFD_NONE, HFD_NONE, 0};
  for (int s = 0; s < 29; ++s) {
    a_AddressValidSection[s] = a_AddressTailSection[s] = a_AddressBaseSection[s] = HFD_NONE;
    a_FlashUpdateTable[s] = 0;
  }
  a_EraseSector[0] = a_EraseSector[1] = HFD_NONE;

  PhysKind kind[HFD_NB_PHYSICAL];
  u8 logical[HFD_NB_PHYSICAL] = {};
  // First pass: classify; blank-marked sectors with content and unfinished
  // builds are erased.
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p) {
    const t_hfd_PhysicalSector& ps = a_AddressSector[p];
    if (ps.v_SizeCode > 3) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_SIZE_CODE + p);
      return;
    }
    switch (hfd3_20ClassifySector(s_hfd_FlashView, static_cast<u8>(p), &logical[p])) {
      case HFD_KIND_FREE:
        kind[p] = kFree;
        break;
      case HFD_KIND_TO_ERASE:
        erase_sync(ps.v_Address);
        kind[p] = kFree;
        break;
      case HFD_KIND_VALID:
        kind[p] = kValid;
        break;
      case HFD_KIND_COMPLETE:
        kind[p] = kComplete;
        break;
      default:
        kind[p] = kSuspect;
        break;
    }
  }
  // Second pass: a complete sector wins over the other sectors of its logical
  // sector and is promoted. Two complete sectors hold the same content (the
  // second was compacted from the first with no write in between): keep one.
  bool repair[HFD_NB_LOGICAL] = {};
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p) {
    if (kind[p] != kComplete) continue;
    u8 n = logical[p];
    for (int q = 0; q < HFD_NB_PHYSICAL; ++q) {
      if (q == p || (kind[q] != kValid && kind[q] != kComplete) || logical[q] != n) continue;
      if (kind[q] == kComplete) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TWO_COMPLETE + n);
      erase_sync(a_AddressSector[q].v_Address);
      kind[q] = kFree;
    }
    if (program16(a_AddressSector[p].v_Address, n) != DFD_OK) repair[n] = true;
    kind[p] = kValid;
  }
  // Third pass: adopt one valid sector per logical sector.
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p) {
    if (kind[p] != kValid) continue;
    t_hfd_Sector& sec = a_DefineSector[logical[p]];
    if (sec.v_AddressBeginSector != HFD_NONE) {
      erase_sync(a_AddressSector[p].v_Address);
      kind[p] = kFree;
      continue;
    }
    sec.v_AddressBeginSector = a_AddressSector[p].v_Address;
    sec.v_AddressFreeSector = sec.v_AddressBeginSector + 4;
  }
  // A sector whose header is damaged but whose content is a logical sector that
  // has no other sector is kept (and rebuilt below); other damaged sectors go.
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p) {
    if (kind[p] != kSuspect) continue;
    bool adopted = false;
    for (u8 n = 0; n < HFD_NB_LOGICAL && !adopted; ++n) {
      if (a_DefineSector[n].v_AddressBeginSector != HFD_NONE ||
          !hfd3_21LooksLike(s_hfd_FlashView, a_AddressSector[p].v_Address, n))
        continue;
      a_DefineSector[n].v_AddressBeginSector = a_AddressSector[p].v_Address;
      a_DefineSector[n].v_AddressFreeSector = a_AddressSector[p].v_Address + 4;
      repair[n] = true;
      adopted = true;
      kind[p] = kValid;
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SECTOR_ADOPTED + n);
    }
    if (!adopted) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SECTOR_DROPPED + p);
      erase_sync(a_AddressSector[p].v_Address);
      kind[p] = kFree;
    }
  }
  // Missing logical sectors are created while one free sector stays as spare.
  int free_count = 0;
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p) free_count += kind[p] == kFree;
  for (u8 n = 0; n < HFD_NB_LOGICAL; ++n) {
    if (a_DefineSector[n].v_AddressBeginSector != HFD_NONE || free_count < 2) continue;
    for (int p = 0; p < HFD_NB_PHYSICAL; ++p) {
      if (kind[p] != kFree || a_AddressSector[p].v_SizeCode != a_SectorType[n]) continue;
      u32 a = a_AddressSector[p].v_Address;
      bool ok = false;
      for (int attempt = 0; attempt < kMaxAttempts && !ok; ++attempt) {
        ok = program16(a, n) == DFD_OK && program16(a + 2, static_cast<u16>(0xFF00 + a_SectorVersion[n])) == DFD_OK;
        if (!ok) erase_sync(a);
      }
      if (!ok) {
        hfd4_30ManageError(a);
        return;
      }
      kind[p] = kValid;
      --free_count;
      a_DefineSector[n].v_AddressBeginSector = a;
      a_DefineSector[n].v_AddressFreeSector = a + 4;
      break;
    }
  }
  for (int p = 0; p < HFD_NB_PHYSICAL; ++p)
    if (kind[p] == kFree) {
      a_EraseSector[size_class(a_AddressSector[p].v_SizeCode)] = a_AddressSector[p].v_Address;
      break;
    }
  // Chains.
  for (u8 n = 0; n < HFD_NB_LOGICAL; ++n) {
    t_hfd_Sector& sec = a_DefineSector[n];
    u32 begin = sec.v_AddressBeginSector;
    if (begin == HFD_NONE || begin + 4 < DFD_WRITABLE_START || begin + 4 >= DFD_WRITABLE_END) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_BEGIN_RANGE);
      return;
    }
    u32 end = begin + sector_bytes(n);
    u32 p = begin + 4;
    u32 canonical = begin + 4;  // where this layout puts the base copies
    for (int i = 0; a_SectionInSector[n][i] != 0xFF; ++i) {
      u8 s = a_SectionInSector[n][i];
      u16 size = hee_SectionSize(s);
      if (dfd0_ReadHalf(p + 2) == 0xFFFF && write_blank_marked(p, size) != DFD_OK) {
        hfd4_30ManageError(begin);
        return;
      }
      u32 tail = hfd3_22ChainTail(s_hfd_FlashView, p, size, begin, end);
      a_AddressBaseSection[s] = p;
      a_AddressValidSection[s] = a_AddressTailSection[s] = tail;
      u32 tail_span = own_span(tail, end);
      if (tail_span == 0) tail_span = size;
      if (tail + tail_span + 4u > sec.v_AddressFreeSector) sec.v_AddressFreeSector = tail + tail_span + 4u;
      // The next base copy lies behind this one by its own size field (the
      // block-table size when the field is damaged).
      u32 base_span = own_span(p, end);
      p += (base_span ? base_span : size) + 4u;
      canonical += size + 4u;
      // A base copy of the next section that could not fit in the sector any
      // more is looked for where this layout puts it.
      if (a_SectionInSector[n][i + 1] != 0xFF && p + hee_SectionSize(a_SectionInSector[n][i + 1]) + 4u > end)
        p = canonical;
    }
    sec.v_FreeSize = sector_bytes(n) - (sec.v_AddressFreeSector - begin);
  }
  for (u8 n = 0; n < HFD_NB_LOGICAL; ++n)
    if (repair[n]) hfd2_13CleanUpInitSector(n);
}

u32 hfd3_5NewestGoodCopy(u8 vp_Section) {
  u8 n = a_SectionToSector[vp_Section];
  if (n >= HFD_NB_LOGICAL || a_AddressBaseSection[vp_Section] == HFD_NONE) return HFD_NONE;
  return hfd3_23NewestGoodCopy(s_hfd_FlashView, vp_Section, a_AddressBaseSection[vp_Section],
                               a_AddressTailSection[vp_Section], sector_end(n));
}
