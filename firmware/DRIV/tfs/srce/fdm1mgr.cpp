// NAND bad-block map (replacement blocks behind a remap table kept in two map
// blocks of the reserved area) and the device manager above it.
#include <cstring>

#include "fdm.h"

// Turns drive, block and page requests into physical NAND accesses, steering bad blocks to
// replacements in the reserved area. The FDM page and erase calls check drive, open flag and
// range, then call the FM functions, which look the block up in the map held in gs_bbm and hand
// the physical page to the FM_OEM driver. When a program or erase fails, GBBM_ReplaceBadBlk picks
// a new block and stores the changed map on the chip, and the operation is tried again. FM_Open
// has to succeed first, since it loads the map and raises the flag that fdm_ok tests.
extern const FM_DEFINE_T FM_DEFINE[1] = {{16384, 2008, 2008, 32, 0, 0}};

namespace {

// Marks an unused map entry or a map block that was not found. Erased flash reads as 0xFF bytes,
// so unwritten entries of a map page decode to this value too.
constexpr u16 kFree = 0xFFFF;
constexpr unsigned kNoPage = 0xFFFF;

struct BbmState {
  bool loaded = false;
  // The first two reserved blocks not reported bad. If only one exists the second stays kFree, and
  // GBBM_ReplaceBadBlk then refuses to remap.
  u16 map_block[2] = {kFree, kFree};
  u16 search_start = FM_RESERVED_START;
  BLKMAPINFO map{};
  unsigned cur_map = 0;         // index of the map block holding the current page
  unsigned cur_page = kNoPage;  // current map page, kNoPage: none written yet
};
BbmState gs_bbm;
bool gv_fm_Opened = false;

u16 be16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
void put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}

// Entries are set to kFree because an entry holding 0 would count as a remap of block 0.
void clear_map(BLKMAPINFO& m) {
  m.Trans = kFree;
  m.Count = 0;
  for (auto& e : m.Map) e = {kFree, kFree};
}

bool is_map_block(u32 b) { return b == gs_bbm.map_block[0] || b == gs_bbm.map_block[1]; }

// Reads a whole page, spare included, with ECC off so that the bytes arrive uncorrected. The ECC
// switch is shared driver state, so the previous setting is put back instead of ECC simply being
// turned on.
bool raw_read(u32 page, u8* buf) {
  const bool ecc = FM_OEMIsECCEnable();
  FM_OEMECCDisable();
  const int r = FM_OEMRead(page, 0, buf, FM_PAGE_SIZE);
  if (ecc) FM_OEMECCEnable();
  return r == FM_OK;
}

int raw_write(u32 page, int area, const u8* buf, unsigned n) {
  const bool ecc = FM_OEMIsECCEnable();
  FM_OEMECCDisable();
  const int r = FM_OEMWrite(page, area, buf, n);
  if (ecc) FM_OEMECCEnable();
  return r;
}

bool blank(const u8* page) {
  for (unsigned i = 0; i < FM_PAGE_SIZE; ++i)
    if (page[i] != 0xFF) return false;
  return true;
}

// Takes the entries of a map page read from the chip, keeping only those that
// name a logical block of the drive and a replacement block of the reserved
// area (not a map block), once per logical block.
void take_entries(const u8* page) {
  // map_block must already be filled in, since is_map_block filters the entries below against it.
  clear_map(gs_bbm.map);
  gs_bbm.map.Trans = be16(page);
  gs_bbm.map.Count = be16(page + 2);
  unsigned n = 0;
  for (unsigned i = 0; i < GBBM_MAP_ENTRIES; ++i) {
    const u16 log = be16(page + 4 + 4 * i), rep = be16(page + 6 + 4 * i);
    // Entries are packed from the front, so the first free one ends the list.
    if (log == kFree) break;
    if (log >= FM_AVAILABLE_BLOCKS || rep < FM_RESERVED_START || rep >= FM_PHYS_BLOCKS || is_map_block(rep)) continue;
    bool dup = false;
    for (unsigned k = 0; k < n; ++k) dup = dup || gs_bbm.map.Map[k].LogBlk == log;
    if (dup || n >= GBBM_MAX_REMAPS) continue;
    gs_bbm.map.Map[n++] = {log, rep};
  }
}

// Writes the map as a new page after the current one: ECC on, then spare byte 3
// set to 0xFE without ECC to mark it complete. False when no page can be written.
bool write_map_page(const BLKMAPINFO& m) {
  u8 page[FM_PAGE_SIZE];
  std::memset(page, 0xFF, sizeof page);
  put16(page, m.Trans);
  put16(page + 2, m.Count);
  for (unsigned i = 0; i < GBBM_MAP_ENTRIES; ++i) {
    // Entry i sits at byte 4 + 4 * i, big-endian: entry 2 has its logical block at bytes 12 and 13
    // and its replacement at 14 and 15.
    put16(page + 4 + 4 * i, m.Map[i].LogBlk);
    put16(page + 6 + 4 * i, m.Map[i].RepBlk);
  }
  unsigned blk = gs_bbm.cur_map, pg = gs_bbm.cur_page == kNoPage ? 0 : gs_bbm.cur_page + 1;
  for (unsigned tries = 0; tries < 2 * FM_PAGES_PER_BLOCK + 2; ++tries) {
    if (pg >= FM_PAGES_PER_BLOCK) {
      blk ^= 1;
      pg = 0;
      // The erase hits the block being entered; the block just left keeps its map pages.
      if (gs_bbm.map_block[blk] == kFree || FM_OEMEraseBlk(gs_bbm.map_block[blk]) != FM_OK) return false;
    }
    const u32 row = gs_bbm.map_block[blk] * FM_PAGES_PER_BLOCK + pg;
    u8 now[FM_PAGE_SIZE];
    // Flash must be erased before it is programmed, so a page that cannot be read or holds any
    // byte other than 0xFF is passed over.
    if (!raw_read(row, now) || !blank(now)) {
      ++pg;
      continue;
    }
    u8 mark[FM_SPARE_SIZE];
    std::memset(mark, 0xFF, sizeof mark);
    mark[FM_SPARE_FLAG2] = 0xFE;
    // Data goes first and the mark second: if power fails between them, bit 0 of the flag byte is
    // still 1 and GBBM_LoadBadMapTable does not take the page. The 0xFF bytes of the mark leave
    // spare bytes that are already programmed unchanged.
    if (FM_OEMWrite(row, 0, page, FM_DATA_SIZE) == FM_OK && raw_write(row, 2, mark, FM_SPARE_SIZE) == FM_OK) {
      gs_bbm.cur_map = blk;
      gs_bbm.cur_page = pg;
      return true;
    }
    ++pg;
  }
  return false;
}

int oem_write_phys(u32 phys_page, unsigned column, const u8* buf, unsigned len) {
  // Whole data areas and whole pages are written under the ECC setting in force; the two routes
  // below switch ECC off.
  if (column == 0 && (len == FM_DATA_SIZE || len == FM_PAGE_SIZE)) return FM_OEMWrite(phys_page, 0, buf, len);
  if (column == FM_DATA_SIZE && len <= FM_SPARE_SIZE) return raw_write(phys_page, 2, buf, len);
  // Any other column or length: through a page of 0xFF (programs nothing else), without ECC.
  if (column + len > FM_PAGE_SIZE) return FM_BAD_READ_AREA;
  u8 page[FM_PAGE_SIZE];
  std::memset(page, 0xFF, sizeof page);
  std::memcpy(page + column, buf, len);
  return raw_write(phys_page, 0, page, FM_PAGE_SIZE);
}

}  // namespace

// ---- bad-block map ------------------------------------------------------------------------

u32 GBBM_GetPhyBlkNum(u32 vp_LogBlk) {
  // A block without an entry is its own physical block. With the single entry {5, 2010}, block 5
  // gives 2010 and block 6 gives 6.
  for (const auto& e : gs_bbm.map.Map)
    if (e.LogBlk == vp_LogBlk) return e.RepBlk;
  return vp_LogBlk;
}

unsigned GBBM_NumRemaps() {
  unsigned n = 0;
  for (const auto& e : gs_bbm.map.Map) n += e.LogBlk != kFree;
  return n;
}

// Points at the live map, so the contents change with the next load, replacement or reset.
const BLKMAPINFO* GBBM_CurrentMap() { return &gs_bbm.map; }

// Rebuilds the RAM state from the chip, taking the valid map page with the highest Count. It
// returns 0 even when no map is found, and every block then maps to itself.
int GBBM_LoadBadMapTable() {
  gs_bbm = BbmState{};
  clear_map(gs_bbm.map);
  unsigned found = 0;
  u32 b = FM_RESERVED_START;
  for (; b < FM_PHYS_BLOCKS && found < 2; ++b)
    if (!FM_OEMIsBadBlk(b)) gs_bbm.map_block[found++] = static_cast<u16>(b);
  // Replacements are searched from here on. If the reserved area began at 100 and block 101 were
  // bad, the map blocks would be 100 and 102 and this would be 103.
  gs_bbm.search_start = static_cast<u16>(b);
  bool have = false;
  u16 best = 0;
  u8 page[FM_PAGE_SIZE];
  for (unsigned m = 0; m < found; ++m)
    for (unsigned p = 0; p < FM_PAGES_PER_BLOCK; ++p) {
      const u32 row = gs_bbm.map_block[m] * FM_PAGES_PER_BLOCK + p;
      // A page whose spare area is blank carries neither ECC nor completion mark: no map.
      u8 spare[FM_SPARE_SIZE];
      if (FM_OEMRead(row, FM_AREA_SPARE, spare, FM_SPARE_SIZE) != FM_OK) continue;
      bool written = false;
      for (u8 v : spare) written = written || v != 0xFF;
      if (!written || !raw_read(row, page)) continue;
      const u16 type = be16(page);
      bool candidate = false;
      if (type == 0xFDFE || type == 0xFEFE || type == GBBM_TRANS_WRITE || type == GBBM_TRANS_ERASE) {
        // Every kind is taken only when its ECC holds (a half-written page is not a map).
        u8 data[FM_DATA_SIZE];
        std::memcpy(data, page, FM_DATA_SIZE);
        candidate = FM_EccCorrect(data, page + FM_DATA_SIZE + FM_SPARE_ECC) >= 0;
        // These two kinds also need the completion mark, bit 0 of the flag byte cleared as in
        // 0xFE; the other two pass on ECC alone.
        if (type == GBBM_TRANS_WRITE || type == GBBM_TRANS_ERASE)
          candidate = candidate && (page[FM_DATA_SIZE + FM_SPARE_FLAG2] & 1) == 0;
        if (candidate) std::memcpy(page, data, FM_DATA_SIZE);
      }
      if (!candidate) continue;
      const u16 count = be16(page + 2);
      // On equal counts the page met first stays. The have flag lets in a first map whose Count is
      // 0.
      if (!have || count > best) {
        have = true;
        best = count;
        take_entries(page);
        gs_bbm.cur_map = m;
        gs_bbm.cur_page = p;
      }
    }
  gs_bbm.loaded = true;
  return 0;
}

// Points a logical block at the next usable reserved block and records that on the chip. It gives
// -1, with the RAM map unchanged, when the block is out of range, the table or the reserve is used
// up, or no map page can be written.
int GBBM_ReplaceBadBlk(u32 vp_LogBlk, u16 vp_Trans) {
  if (vp_LogBlk >= FM_AVAILABLE_BLOCKS || gs_bbm.map_block[1] == kFree) return -1;
  BLKMAPINFO m = gs_bbm.map;
  int slot = -1;
  u32 old_phys = vp_LogBlk;
  // The search starts above the highest replacement in use, so a replacement that failed is not
  // handed out again. With replacements 103 and 105 in use, the first candidate is 106.
  u32 last = gs_bbm.search_start - 1u;
  for (unsigned i = 0; i < GBBM_MAP_ENTRIES; ++i) {
    if (m.Map[i].LogBlk == kFree) continue;
    if (m.Map[i].RepBlk > last) last = m.Map[i].RepBlk;
    if (m.Map[i].LogBlk == vp_LogBlk) {
      // A block that is already remapped keeps its slot, and its pages are copied from the present
      // replacement, not from the original block.
      slot = static_cast<int>(i);
      old_phys = m.Map[i].RepBlk;
    }
  }
  if (slot < 0)
    for (unsigned i = 0; i < GBBM_MAX_REMAPS && slot < 0; ++i)
      if (m.Map[i].LogBlk == kFree) slot = static_cast<int>(i);
  if (slot < 0) return -1;
  for (u32 cand = last + 1; cand < FM_PHYS_BLOCKS; ++cand) {
    if (is_map_block(cand) || FM_OEMIsBadBlk(cand)) continue;
    // After a failed erase nothing is copied and the candidate is not erased here; the loop in
    // FM_EraseBlk erases it on its next round.
    if (vp_Trans == GBBM_TRANS_WRITE) {
      // The old block's written pages (the failing one as it stands, raw) go over first.
      if (FM_OEMEraseBlk(cand) != FM_OK) continue;
      bool ok = true;
      u8 page[FM_PAGE_SIZE];
      for (unsigned p = 0; p < FM_PAGES_PER_BLOCK && ok; ++p) {
        // Blank pages are left unprogrammed in the new block so that they can still be written
        // later.
        if (!raw_read(old_phys * FM_PAGES_PER_BLOCK + p, page) || blank(page)) continue;
        ok = raw_write(cand * FM_PAGES_PER_BLOCK + p, 0, page, FM_PAGE_SIZE) == FM_OK;
      }
      if (!ok) {
        last = cand;
        continue;
      }
    }
    m.Map[slot] = {static_cast<u16>(vp_LogBlk), static_cast<u16>(cand)};
    m.Trans = vp_Trans;
    // The higher Count is what makes GBBM_LoadBadMapTable prefer this page over older ones.
    m.Count = static_cast<u16>(gs_bbm.map.Count + 1);
    // The RAM map follows only after the chip holds the new one, so the two agree if this fails.
    if (!write_map_page(m)) return -1;
    gs_bbm.map = m;
    return 0;
  }
  return -1;
}

// ---- device manager ---------------------------------------------------------------------

void fdm_PowerOnReset() {
  gs_bbm = BbmState{};
  clear_map(gs_bbm.map);
  gv_fm_Opened = false;
  FM_OEMECCEnable();
}

// Does nothing when already open. The map is loaded before the chip identity is checked, and on a
// mismatch the flag stays down, so the next call goes through the whole sequence again.
int FM_Open() {
  if (gv_fm_Opened) return FM_OK;
  FM_OEMECCEnable();
  FM_OEMOpen();
  GBBM_LoadBadMapTable();
  u8 maker, device, uid[16];
  FM_OEMReadXID(&maker, &device, uid);
  if (maker != 0xEC || device != 0xA5) return FM_BAD_ID;
  gv_fm_Opened = true;
  return FM_OK;
}

int FM_Close() {
  gv_fm_Opened = false;
  return FM_OK;
}

u32 FM_GetNumOfAvailableBlks() { return FM_AVAILABLE_BLOCKS; }

int FM_ReadXID(u8* pp_Maker, u8* pp_Device, u8* pp_UniqueId16) {
  return FM_OEMReadXID(pp_Maker, pp_Device, pp_UniqueId16);
}

int FM_Read(u32 vp_Page, unsigned vp_Column, u8* pp_Buf, unsigned vp_Length) {
  if (vp_Page >= FM_AVAILABLE_BLOCKS * FM_PAGES_PER_BLOCK || vp_Column + vp_Length > FM_PAGE_SIZE)
    return FM_BAD_READ_AREA;
  // With 32 pages per block, page 165 is page 5 of block 5; if block 5 is remapped to 2010, the
  // physical page is 2010 * 32 + 5 = 64325.
  const u32 phys = GBBM_GetPhyBlkNum(vp_Page / FM_PAGES_PER_BLOCK) * FM_PAGES_PER_BLOCK + vp_Page % FM_PAGES_PER_BLOCK;
  if (vp_Column == 0 && (vp_Length == FM_DATA_SIZE || vp_Length == FM_PAGE_SIZE))
    return FM_OEMRead(phys, 0, pp_Buf, vp_Length);
  if (vp_Column == FM_DATA_SIZE) return FM_OEMRead(phys, 2, pp_Buf, vp_Length);
  // Other ranges are cut out of a whole page read without ECC, so they are not corrected. The copy
  // is made even when the read fails, so the result must be checked before the buffer is used.
  u8 page[FM_PAGE_SIZE];
  const bool ecc = FM_OEMIsECCEnable();
  FM_OEMECCDisable();
  const int r = FM_OEMRead(phys, 0, page, FM_PAGE_SIZE);
  if (ecc) FM_OEMECCEnable();
  std::memcpy(pp_Buf, page + vp_Column, vp_Length);
  return r;
}

int FM_Write(u32 vp_Page, unsigned vp_Column, const u8* pp_Buf, unsigned vp_Length) {
  if (vp_Page >= FM_AVAILABLE_BLOCKS * FM_PAGES_PER_BLOCK || vp_Column + vp_Length > FM_PAGE_SIZE)
    return FM_BAD_READ_AREA;
  const u32 log = vp_Page / FM_PAGES_PER_BLOCK;
  // The physical page is worked out anew on each round, because a replacement moves the block. The
  // loop ends because each replacement lies above the earlier ones until the reserve runs out;
  // errors other than a program failure use up no reserve block.
  for (;;) {
    const u32 phys = GBBM_GetPhyBlkNum(log) * FM_PAGES_PER_BLOCK + vp_Page % FM_PAGES_PER_BLOCK;
    const int r = oem_write_phys(phys, vp_Column, pp_Buf, vp_Length);
    if (r != FM_PROGRAM_FAILED) return r;
    if (GBBM_ReplaceBadBlk(log, GBBM_TRANS_WRITE) != 0) return FM_PROGRAM_FAILED;
  }
}

// Packs the data areas one after another without their spare bytes. It stops at the first error,
// with the earlier pages already in the buffer.
int FM_ReadBlk(u32 vp_Block, u8* pp_Buf) {
  for (unsigned p = 0; p < FM_PAGES_PER_BLOCK; ++p)
    if (int r = FM_Read(vp_Block * FM_PAGES_PER_BLOCK + p, 0, pp_Buf + p * FM_DATA_SIZE, FM_DATA_SIZE)) return r;
  return FM_OK;
}

int FM_WriteBlk(u32 vp_Block, const u8* pp_Buf) {
  for (unsigned p = 0; p < FM_PAGES_PER_BLOCK; ++p)
    if (int r = FM_Write(vp_Block * FM_PAGES_PER_BLOCK + p, 0, pp_Buf + p * FM_DATA_SIZE, FM_DATA_SIZE)) return r;
  return FM_OK;
}

int FM_EraseBlk(u32 vp_Block) {
  if (vp_Block >= FM_AVAILABLE_BLOCKS) return FM_ERASE_FAILED;
  for (;;) {
    const int r = FM_OEMEraseBlk(GBBM_GetPhyBlkNum(vp_Block));
    if (r != FM_ERASE_FAILED) return r;
    if (GBBM_ReplaceBadBlk(vp_Block, GBBM_TRANS_ERASE) != 0) return FM_ERASE_FAILED;
  }
}

namespace {
bool fdm_ok(int drv, u32 block, u32 page) {
  return drv == 0 && gv_fm_Opened && block < FM_DEFINE[0].NO_OF_BLOCKS && page < FM_PAGES_PER_BLOCK;
}
u32 row(u32 block, u32 page) { return (FM_DEFINE[0].BASE_BLOCK + block) * FM_PAGES_PER_BLOCK + page; }
// Folds the driver's codes into one read error; only a failed range or open check is reported
// apart.
int rd(int drv, u32 block, u32 page, unsigned col, u8* buf, unsigned n) {
  if (!fdm_ok(drv, block, page)) return FDM_RANGE_ERROR;
  return FM_Read(row(block, page), col, buf, n) == FM_OK ? FDM_SUCCESS : FDM_READ_ERROR;
}
int wr(int drv, u32 block, u32 page, unsigned col, const u8* buf, unsigned n) {
  if (!fdm_ok(drv, block, page)) return FDM_RANGE_ERROR;
  return FM_Write(row(block, page), col, buf, n) == FM_OK ? FDM_SUCCESS : FDM_WRITE_ERROR;
}
}  // namespace

int FDM_Open(int vp_Drv) {
  if (vp_Drv != 0) return FDM_OPEN_ERROR;
  return FM_Open() == FM_OK ? FDM_SUCCESS : FDM_OPEN_ERROR;
}
int FDM_Close(int vp_Drv) {
  if (vp_Drv != 0) return FDM_OPEN_ERROR;
  FM_Close();
  return FDM_SUCCESS;
}
int FDM_Stat(int vp_Drv, FM_STAT* pp_Stat) {
  if (vp_Drv != 0) return FDM_OPEN_ERROR;
  pp_Stat->BlockSize = FM_DEFINE[0].BLOCK_SIZE;
  pp_Stat->NumBlock = FM_DEFINE[0].NO_OF_BLOCKS;
  pp_Stat->NumPagesInBlock = FM_DEFINE[0].PAGE_PER_BLOCK;
  return FDM_SUCCESS;
}
int FDM_Read_Data(int d, u32 b, u32 p, u8* buf) { return rd(d, b, p, 0, buf, FM_DATA_SIZE); }
int FDM_Read_Spare(int d, u32 b, u32 p, u8* buf) { return rd(d, b, p, FM_DATA_SIZE, buf, FM_SPARE_SIZE); }
int FDM_Read_Data_Spare(int d, u32 b, u32 p, u8* buf) { return rd(d, b, p, 0, buf, FM_PAGE_SIZE); }
// Exactly FM_DATA_SIZE bytes take the path that honours the ECC setting; any shorter length is
// read without ECC.
int FDM_Read_Data_Partial(int d, u32 b, u32 p, u8* buf, unsigned n) {
  return n > FM_DATA_SIZE ? FDM_RANGE_ERROR : rd(d, b, p, 0, buf, n);
}
int FDM_Write_Data(int d, u32 b, u32 p, const u8* buf) { return wr(d, b, p, 0, buf, FM_DATA_SIZE); }
int FDM_Write_Spare(int d, u32 b, u32 p, const u8* buf) { return wr(d, b, p, FM_DATA_SIZE, buf, FM_SPARE_SIZE); }
int FDM_Write_Data_Spare(int d, u32 b, u32 p, const u8* buf) { return wr(d, b, p, 0, buf, FM_PAGE_SIZE); }
// A shorter length than FM_DATA_SIZE is padded with 0xFF to a whole page and programmed without
// ECC.
int FDM_Write_Data_Partial(int d, u32 b, u32 p, const u8* buf, unsigned n) {
  return n > FM_DATA_SIZE ? FDM_RANGE_ERROR : wr(d, b, p, 0, buf, n);
}
int FDM_Erase(int vp_Drv, u32 vp_Block) {
  if (!fdm_ok(vp_Drv, vp_Block, 0)) return FDM_RANGE_ERROR;
  return FM_EraseBlk(FM_DEFINE[0].BASE_BLOCK + vp_Block) == FM_OK ? FDM_SUCCESS : FDM_ERASE_ERROR;
}
int FDM_isBadBlock(int, u32) { return 0; }
// Works before FDM_Open, since the open flag is not tested; the unique id is read and dropped.
int FDM_Read_ID(int vp_Drv, u8* pp_Maker, u8* pp_Device) {
  if (vp_Drv != 0) return FDM_OPEN_ERROR;
  u8 uid[16];
  FM_OEMReadXID(pp_Maker, pp_Device, uid);
  return FDM_SUCCESS;
}
