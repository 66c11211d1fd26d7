// NAND translation layer (see nftl.h).
#include <cstring>
#include <initializer_list>

#include "fdm.h"
#include "nftl.h"
#include "tfs.h"

namespace {

// Presents numbered sectors on top of NAND blocks and makes groups of writes take effect together.
// ftl_write puts new pages into a block other than the committed copy and records this in an
// entry; internal_map_write adds the missing pages and then writes one map page, the moment the
// change holds. Map pages go to the L2 area, and to the L1 area when the layout moves. Wear
// levelling exchanges blocks through the swap table, which data, alternate and L2 addresses pass
// through. The state lives in gs_ftl, which ftl_open rebuilds from flash before sectors can be
// used.
constexpr u16 kFree = 0xFFFF;
constexpr u16 kHeld = 0xFFFE;  // alternate slot kept until commit (an earlier version of a block in the transaction)
constexpr u8 kNone8 = 255;
constexpr unsigned kPages = FM_PAGES_PER_BLOCK;
// One entry fewer than the slots, so a full transaction still leaves a slot for a block that has
// to move again.
constexpr unsigned kMaxTr = FTL_ALT_SIZE - 1;
// Erases counted by erase_plain before the next commit also moves the areas along the ring.
constexpr unsigned kShiftErases = 20;
// Erase counts a block must exceed before wl_count reacts. The index moves up one step each time a
// limit is passed, whichever block passed it, and stays at the last value.
constexpr u16 kTrigger[6] = {5, 10, 30, 70, 100, 250};
constexpr u16 kPattern = 0xAAAA;

// One logical block changed since the last commit. Pages whose bit is set in bitmap are read from
// phy_new, the others from phy_old; phy_old stays untouched until the commit, so the committed
// copy survives a power loss.
struct Entry {
  s8 op;       // 0: entered the alternate area in this transaction; 1: rewritten into its data block
  u32 bitmap;  // pages written in phy_new
  u8 alt;      // alternate slot
  u8 org_alt;  // earlier slot released at commit, kNone8 none
  u16 blkno;
  u16 phy_old;
  u16 phy_new;
  bool fresh;  // phy_new not yet erased
};

// A block declared by ftl_write_inplace. A set bit marks a page already written in place; a second
// write to that page ends the declaration.
struct Direct {
  u16 blkno;
  u32 bitmap;
};

// Erase count of one recently erased physical block. stamp is the wl_clock value of its last erase
// and decides which bucket is reused when none is free.
struct Bucket {
  bool used;
  u16 blkno;
  u16 ecount;
  u32 stamp;
};

// Everything the layer knows in RAM. map is the working map and may run ahead of the flash during
// a transaction; committed_view derives what may be written meanwhile. The fs_log here holds
// pending words, which reach map.fs_log only at a commit.
struct Ftl {
  bool open = false;
  FTL_CONFIG_T cfg{};
  MAP_PAGE_T map{};
  Entry tr[kMaxTr]{};
  unsigned ntr = 0;
  unsigned map_tbl_search = 0;
  // A current page of kPages - 1 means the block is full, so the next map write moves on to
  // another block.
  unsigned cur_l2_block = 0, cur_l2_page = kPages - 1, cur_l1_block = 0, cur_l1_page = kPages - 1;
  bool l2_reset = false;
  bool in_tr = false;
  u32 fs_log[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  Direct dw[4]{};
  unsigned ndw = 0, dw_replace = 0;
  unsigned shift_erase_count = 0;
  u32 wl_total = 0;
  Bucket wl[FTL_WL_BUCKETS]{};
  u32 wl_clock = 0;
  unsigned wl_trigger_ptr = 0;
  unsigned next_candidate = 0;
};

Ftl gs_ftl;
t_ftl_FreeAreaProbe gp_ftl_Probe = nullptr;
// Shared page buffer of program_map, the format and the scans of ftl_open; its contents last only
// until the next of these runs.
u8 glob_buf[FM_PAGE_SIZE];

// ---- big-endian page fields ---------------------------------------------------------------
void p16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
void p32(u8* p, u32 v) {
  p16(p, static_cast<u16>(v >> 16));
  p16(p + 2, static_cast<u16>(v));
}
u16 g16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
u32 g32(const u8* p) { return static_cast<u32>(g16(p)) << 16 | g16(p + 2); }

// Adds the four 16-bit words of the sequence and keeps the low 16 bits: 0x1FFFF gives 1 + 0xFFFF =
// 0x10000, stored as 0.
u16 seq_checksum(u64 seq) {
  return static_cast<u16>((seq >> 48) + (seq >> 32 & 0xFFFF) + (seq >> 16 & 0xFFFF) + (seq & 0xFFFF));
}

// Callers program the page twice, first with complete false, then true. Going from 0x7F to 0x3F
// only clears a bit, which NAND can do without an erase, so a power loss between the two leaves a
// page that decode_config refuses.
void encode_config(const FTL_CONFIG_T& c, u8* page, bool complete) {
  std::memset(page, 0xFF, FM_PAGE_SIZE);
  p16(page + 0, 0x3FFF);
  p32(page + 4, FTL_MAGIC);
  p32(page + 8, c.BlockSize);
  p16(page + 12, c.NumBlock);
  p16(page + 14, c.PagesInBlock);
  p32(page + 16, c.NumSector);
  p16(page + 20, c.MasterBlock);
  p16(page + 22, c.MasterBlock2);
  p16(page + 24, c.L1MapAreaStart);
  p16(page + 26, c.L1MapAreaSize);
  p16(page + 28, c.DataAltL2MapAreaStart);
  p16(page + 30, c.DataAltL2MapAreaSize);
  p16(page + 32, c.DataSize);
  p16(page + 34, c.AltSize);
  p16(page + 36, c.L2MapSize);
  p16(page + 38, c.ReservedAreaStart);
  p16(page + 40, c.ReservedAreaSize);
  page[515] = complete ? 0x3F : 0x7F;
}

bool decode_config(const u8* page, FTL_CONFIG_T& c) {
  if (g16(page) != 0x3FFF || g32(page + 4) != FTL_MAGIC || page[515] != 0x3F || page[516] != 0xFF) return false;
  c.Flag = 0x3FFF;
  c.MagicNumber = FTL_MAGIC;
  c.BlockSize = g32(page + 8);
  c.NumBlock = g16(page + 12);
  c.PagesInBlock = g16(page + 14);
  c.NumSector = g32(page + 16);
  c.MasterBlock = g16(page + 20);
  c.MasterBlock2 = g16(page + 22);
  c.L1MapAreaStart = g16(page + 24);
  c.L1MapAreaSize = g16(page + 26);
  c.DataAltL2MapAreaStart = g16(page + 28);
  c.DataAltL2MapAreaSize = g16(page + 30);
  c.DataSize = g16(page + 32);
  c.AltSize = g16(page + 34);
  c.L2MapSize = g16(page + 36);
  c.ReservedAreaStart = g16(page + 38);
  c.ReservedAreaSize = g16(page + 40);
  return true;
}

// The layout the rest of the layer relies on (a configuration read from the
// chip is used only when it holds).
bool config_sane(const FTL_CONFIG_T& c) {
  return c.PagesInBlock == kPages && c.NumBlock <= FM_AVAILABLE_BLOCKS && c.L1MapAreaSize == FTL_L1_SIZE &&
         c.L2MapSize == FTL_L2_SIZE && c.AltSize >= 2 && c.AltSize <= FTL_ALT_SIZE && c.DataSize >= 2 &&
         c.L1MapAreaStart + FTL_L1_SIZE <= c.DataAltL2MapAreaStart &&
         c.DataAltL2MapAreaSize == c.DataSize + c.AltSize + c.L2MapSize &&
         c.DataAltL2MapAreaStart + c.DataAltL2MapAreaSize <= c.NumBlock &&
         c.NumSector == static_cast<u32>(c.DataSize) * kPages && c.BlockSize == kPages * FM_DATA_SIZE;
}

// Field offsets must match decode_map. The slot table starts at byte 86 and must end before the
// pattern at 492, which leaves room for (492 - 86) / 2 = 203 slots.
void encode_map(const MAP_PAGE_T& m, u8* page, bool complete) {
  std::memset(page, 0xFF, FM_PAGE_SIZE);
  p16(page + 0, 0x3FFF);
  p16(page + 2, kPattern);
  p16(page + 4, m.L2_map_start);
  for (unsigned i = 0; i < FTL_SWAP_PAIRS; ++i) {
    p16(page + 6 + 4 * i, m.swap_table[i].blkno1);
    p16(page + 8 + 4 * i, m.swap_table[i].blkno2);
  }
  p32(page + 72, m.fs_log[0]);
  p32(page + 76, m.fs_log[1]);
  p16(page + 80, kPattern);
  p16(page + 82, m.swap_log1);
  p16(page + 84, m.swap_log2);
  for (unsigned i = 0; i < FTL_ALT_TBL; ++i) p16(page + 86 + 2 * i, m.alt_map_tbl[i]);
  p16(page + 492, kPattern);
  p16(page + 494, m.DataStart);
  p16(page + 496, m.DataFirstHalfSize);
  p16(page + 498, m.AltStart);
  p32(page + 500, static_cast<u32>(m.map_seq >> 32));
  p32(page + 504, static_cast<u32>(m.map_seq));
  p16(page + 508, seq_checksum(m.map_seq));
  p16(page + 510, kPattern);
  page[515] = complete ? 0x3F : 0x7F;
}

// A map page read from the chip is taken only when complete, with its
// patterns and sequence checksum, and with every field inside the layout.
bool decode_map(const u8* page, const FTL_CONFIG_T& c, MAP_PAGE_T& m) {
  if (g16(page) != 0x3FFF || page[515] != 0x3F || page[516] != 0xFF) return false;
  if (g16(page + 2) != kPattern || g16(page + 80) != kPattern || g16(page + 492) != kPattern ||
      g16(page + 510) != kPattern)
    return false;
  m.map_seq = static_cast<u64>(g32(page + 500)) << 32 | g32(page + 504);
  if (g16(page + 508) != seq_checksum(m.map_seq)) return false;
  const unsigned ring = c.DataAltL2MapAreaSize;
  m.L2_map_start = g16(page + 4);
  m.DataStart = g16(page + 494);
  m.DataFirstHalfSize = g16(page + 496);
  m.AltStart = g16(page + 498);
  // The areas must touch: first data part, alternate slots, then L2, counted round the ring. With
  // a ring of 100, DataStart 90 and a first part of 15, AltStart has to be (90 + 15) % 100 = 5.
  if (m.L2_map_start >= ring || m.DataStart >= ring || m.AltStart >= ring || m.DataFirstHalfSize > c.DataSize ||
      m.DataFirstHalfSize == 0 || (m.DataStart + m.DataFirstHalfSize) % ring != m.AltStart ||
      (m.AltStart + c.AltSize) % ring != m.L2_map_start)
    return false;
  for (unsigned i = 0; i < FTL_SWAP_PAIRS; ++i) {
    u16 a = g16(page + 6 + 4 * i), b = g16(page + 8 + 4 * i);
    const u16 lo = c.DataAltL2MapAreaStart, hi = static_cast<u16>(c.DataAltL2MapAreaStart + ring);
    // Both halves free marks an unused pair. A pair with one free half falls into the range test
    // below and is refused, as kFree lies above any ring block.
    if (a == kFree && b == kFree) {
    } else if (a < lo || a >= hi || b < lo || b >= hi || a == b) {
      return false;
    }
    m.swap_table[i] = {a, b};
  }
  m.fs_log[0] = g32(page + 72);
  m.fs_log[1] = g32(page + 76);
  m.swap_log1 = g16(page + 82);
  m.swap_log2 = g16(page + 84);
  for (unsigned i = 0; i < FTL_ALT_TBL; ++i) {
    u16 v = g16(page + 86 + 2 * i);
    // A slot outside the configured area or naming no data block is treated as free instead of
    // rejecting the whole page.
    if (i >= c.AltSize || v >= c.DataSize) v = kFree;
    for (unsigned k = 0; k < i && v != kFree; ++k)
      if (m.alt_map_tbl[k] == v) v = kFree;  // one slot per block
    m.alt_map_tbl[i] = v;
  }
  return true;
}

// ---- layout -----------------------------------------------------------------------------------
Ftl& F() { return gs_ftl; }
unsigned ring_size() { return F().cfg.DataAltL2MapAreaSize; }
// The index wraps, so callers may pass a start plus an offset that runs past the end of the ring.
u16 ring_raw(unsigned idx) { return static_cast<u16>(F().cfg.DataAltL2MapAreaStart + idx % ring_size()); }
// A pair works in both directions: with (40, 75), position 40 lives in block 75 and position 75 in
// block 40. Applying it twice gives the original number. This relies on a block being in one pair
// at most, which the exchange functions check with pair_of.
u16 wl_swap(u16 phys) {
  for (const auto& s : F().map.swap_table) {
    if (s.blkno1 == kFree) continue;
    if (s.blkno1 == phys) return s.blkno2;
    if (s.blkno2 == phys) return s.blkno1;
  }
  return phys;
}
// Data blocks lie in two parts around the alternate and L2 areas. With DataStart 0, a first part
// of 10 and 12 blocks in those two areas, block 9 is at ring position 9 and block 10 at 10 + 12 =
// 22.
unsigned data_ring(u32 b) {
  const auto& m = F().map;
  return b < m.DataFirstHalfSize ? m.DataStart + b : m.DataStart + b + F().cfg.AltSize + F().cfg.L2MapSize;
}
u16 data_raw(u32 b) { return ring_raw(data_ring(b)); }
u16 data_phys(u32 b) { return wl_swap(data_raw(b)); }
u16 alt_phys(unsigned i) { return wl_swap(ring_raw(F().map.AltStart + i)); }
u16 l2_phys(unsigned i) { return wl_swap(ring_raw(F().map.L2_map_start + i)); }
// No swap is applied here: the swap table itself is read from these blocks at open, so they must
// be found without it. decode_map accepts pairs inside the ring only, which keeps L1 blocks out of
// them.
u16 l1_phys(unsigned i) { return static_cast<u16>(F().cfg.L1MapAreaStart + i); }

// Finds the slot holding the committed or newly written copy of a block, or -1 when it lives in
// its data block. Held slots do not match, since kHeld is no data block number.
int alt_of(u32 blk) {
  for (unsigned i = 0; i < F().cfg.AltSize; ++i)
    if (F().map.alt_map_tbl[i] == blk) return static_cast<int>(i);
  return -1;
}
Entry* find_entry(u32 blk) {
  for (unsigned i = 0; i < F().ntr; ++i)
    if (F().tr[i].blkno == blk) return &F().tr[i];
  return nullptr;
}
int pair_of(u16 phys) {
  for (unsigned i = 0; i < FTL_SWAP_PAIRS; ++i) {
    const auto& s = F().map.swap_table[i];
    if (s.blkno1 != kFree && (s.blkno1 == phys || s.blkno2 == phys)) return static_cast<int>(i);
  }
  return -1;
}

// ---- device access ----------------------------------------------------------------------------
bool rd(u16 phys, unsigned page, u8* buf, unsigned len) { return FDM_Read_General(buf, 0, phys, page, len) == 0; }
bool wr(u16 phys, unsigned page, const u8* buf, unsigned len) {
  return FDM_Write_General(buf, 0, phys, page, len) == 0;
}
bool all_ff(const u8* p, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}

// Reads a page of the layer's own (configuration or map) only when its spare
// area says it is complete (Flag2 0x3F 0xFF): the others are not read whole.
bool rd_complete(u16 phys, unsigned page, u8* buf) {
  u8 spare[FM_SPARE_SIZE];
  if (FDM_Read_Spare(0, phys, page, spare) != FDM_SUCCESS) return false;
  if (spare[FM_SPARE_FLAG2] != 0x3F || spare[FM_SPARE_FLAG2 + 1] != 0xFF) return false;
  return rd(phys, page, buf, FM_PAGE_SIZE);
}

// Each call counts towards the area shift, whether or not the erase succeeds; the retry is not
// counted again.
bool erase_plain(u16 phys) {
  ++F().shift_erase_count;
  if (FDM_Erase(0, phys) == 0) return true;
  return FDM_Erase(0, phys) == 0;  // retried once
}

// Copies every written page (data and spare) of one block into another, erased, one.
bool copy_block(u16 from, u16 to) {
  bool ok = true;
  for (unsigned p = 0; p < kPages; ++p) {
    u8 page[FM_PAGE_SIZE];
    if (!rd(from, p, page, FM_PAGE_SIZE)) ok = false;
    if (all_ff(page, FM_PAGE_SIZE)) continue;
    ok = wr(to, p, page, FM_PAGE_SIZE) && ok;
  }
  return ok;
}

// ---- map pages --------------------------------------------------------------------------------
// The map as the flash may see it in the middle of a transaction: the slots of
// unfinished op 0 entries free, slots held for them showing their block.
MAP_PAGE_T committed_view() {
  MAP_PAGE_T v = F().map;
  for (unsigned i = 0; i < FTL_ALT_TBL; ++i)
    if (v.alt_map_tbl[i] == kHeld) v.alt_map_tbl[i] = kFree;
  for (unsigned i = 0; i < F().ntr; ++i) {
    const Entry& e = F().tr[i];
    if (e.op == 0) v.alt_map_tbl[e.alt] = kFree;
    if (e.org_alt != kNone8) v.alt_map_tbl[e.org_alt] = e.blkno;
  }
  return v;
}

// The second programming marks the page complete, so an interrupted write leaves the preceding map
// page in force.
bool program_map(u16 phys, unsigned page, const MAP_PAGE_T& m) {
  encode_map(m, glob_buf, false);
  if (!wr(phys, page, glob_buf, FM_PAGE_SIZE)) return false;
  encode_map(m, glob_buf, true);
  return wr(phys, page, glob_buf, FM_PAGE_SIZE);
}

// whole may be true only when no entry is open; otherwise the committed view is written. The
// raised sequence number makes this page win over earlier ones at open.
bool write_l2(bool whole) {
  Ftl& f = F();
  ++f.map.map_seq;
  const MAP_PAGE_T v = whole ? f.map : committed_view();
  if (f.l2_reset) {
    f.cur_l2_block = 0;
    f.cur_l2_page = kPages - 1;
    f.l2_reset = false;
    // Wraps to 0 with the + 1 below, so writing starts at page 0 of L2 block 0 and no block is
    // left behind to be erased.
    f.cur_l2_page = static_cast<unsigned>(-1);
  }
  unsigned next = f.cur_l2_page + 1;
  int left = -1;
  if (next >= kPages) {
    left = static_cast<int>(f.cur_l2_block);
    // The last L2 block is kept out of the rotation, because an area shift leaves the vacated data
    // block there. With four L2 blocks the order is 0, 1, 2, 0.
    f.cur_l2_block = (f.cur_l2_block + 1) % (f.cfg.L2MapSize - 1);
    next = 0;
  }
  const bool ok = program_map(l2_phys(f.cur_l2_block), next, v);
  f.cur_l2_page = next;
  // Erased only after the new page is written, so a map page stays on flash throughout. It also
  // leaves the block blank for the rotation's return.
  if (left >= 0) erase_plain(l2_phys(static_cast<unsigned>(left)));
  return ok;
}

// Stores the working map as it is, so it must run with no entry open; area_shift and ftl_open meet
// this. The block entered is erased before use, unlike in write_l2, while the L1 block just filled
// keeps its pages.
bool write_l1() {
  Ftl& f = F();
  ++f.map.map_seq;
  unsigned next = f.cur_l1_page + 1;
  if (next >= kPages) {
    f.cur_l1_block = (f.cur_l1_block + 1) % FTL_L1_SIZE;
    erase_plain(l1_phys(f.cur_l1_block));
    next = 0;
  }
  const bool ok = program_map(l1_phys(f.cur_l1_block), next, f.map);
  f.cur_l1_page = next;
  return ok;
}

// ---- wear levelling ---------------------------------------------------------------------------
void repoint(u16 a, u16 b) {  // open entries naming one of the two name the other
  for (unsigned i = 0; i < F().ntr; ++i) {
    Entry& e = F().tr[i];
    for (u16* x : {&e.phy_old, &e.phy_new}) {
      if (*x == a)
        *x = b;
      else if (*x == b)
        *x = a;
    }
  }
}
bool is_phy_new(u16 phys) {
  for (unsigned i = 0; i < F().ntr; ++i)
    if (F().tr[i].phy_new == phys) return true;
  return false;
}
bool tracked(u16 phys) {
  for (const auto& b : F().wl)
    if (b.used && b.blkno == phys) return true;
  return false;
}

// All pairs in use: pair (worn mod 16) = (A, B) gives way. A's contents (those
// of ring position B) go into the worn block, B's (ring position A) home into A,
// and the pair becomes (worn, B); the caller writes into B. The exchange is
// logged (swap_log1 = worn, swap_log2 = A) while A is rewritten, so that an
// open after a power loss puts A back as it was.
u16 exchange_full(u16 worn) {
  Ftl& f = F();
  SWAP_TBL_T& s = f.map.swap_table[worn % FTL_SWAP_PAIRS];
  const u16 a = s.blkno1, b = s.blkno2;
  if (a == kFree || a == worn || b == worn || is_phy_new(a) || is_phy_new(b)) return worn;
  if (!copy_block(a, worn)) return worn;
  for (unsigned i = 0; i < f.ntr; ++i) {
    // The three blocks rotate: what was in A is now in the worn block, B's contents go to A, and
    // the pending write goes to B. repoint only trades two blocks, and the else branches keep a
    // pointer from being moved twice.
    Entry& e = f.tr[i];
    for (u16* x : {&e.phy_old, &e.phy_new}) {
      if (*x == a)
        *x = worn;
      else if (*x == b)
        *x = a;
      else if (*x == worn)
        *x = b;
    }
  }
  // The swap table still shows the old pair in this map page. Should power fail while A is erased
  // or refilled, ftl_open copies the worn block back into A and the old pair is valid again.
  f.map.swap_log1 = worn;
  f.map.swap_log2 = a;
  write_l2(false);
  if (!erase_plain(a)) return worn;
  copy_block(b, a);
  s = {worn, b};
  f.map.swap_log1 = f.map.swap_log2 = kFree;
  // The new pair reaches the flash before B, which holds nothing needed any more, is erased.
  write_l2(false);
  if (!erase_plain(b)) return worn;
  return b;
}

// Exchanges a worn block (just erased) with a less used data block: the partner's
// contents move into the worn block, the pair enters the swap table, and the
// caller writes into the partner, which is handed back erased.
u16 exchange_new(u16 worn) {
  Ftl& f = F();
  int slot = -1;
  for (unsigned i = 0; i < FTL_SWAP_PAIRS && slot < 0; ++i)
    if (f.map.swap_table[i].blkno1 == kFree) slot = static_cast<int>(i);
  if (slot < 0) return exchange_full(worn);
  u16 partner = kFree;
  bool copy = true;
  // The probe may name a free sector. Its block holds nothing to preserve, so the copy is left
  // out, provided the block has no slot, entry, wear bucket or pair. A first value of 0 means no
  // offer.
  if (gp_ftl_Probe) {
    u32 first = 0, cache = 0;
    gp_ftl_Probe(0, &first, &cache);
    const u32 blk = first / kPages;
    if (first != 0 && blk < f.cfg.DataSize && alt_of(blk) < 0 && !find_entry(blk)) {
      const u16 c = data_raw(blk);
      if (!tracked(c) && pair_of(c) < 0) {
        partner = c;
        copy = false;
      }
    }
  }
  if (partner == kFree) {
    // Rotates through data blocks 1 to DataSize - 1 and passes over block 0: with 100 data blocks,
    // 99 is followed by 1.
    f.next_candidate = f.next_candidate + 1 >= f.cfg.DataSize ? 1 : f.next_candidate + 1;
    partner = data_raw(f.next_candidate);
  }
  // An unsuitable candidate ends the attempt without a search for another; the next exchange
  // starts from the following candidate.
  if (partner == worn || pair_of(partner) >= 0 || is_phy_new(partner)) return worn;
  if (copy && !copy_block(partner, worn)) return worn;
  f.map.swap_table[slot] = {worn, partner};
  // Must come before the map write and the return, so that open entries follow the moved contents
  // and the pending write points at the partner.
  repoint(worn, partner);
  // The pair reaches the flash before the partner's old contents are erased.
  write_l2(false);
  if (!erase_plain(partner)) return worn;
  return partner;
}

u16 wl_do_swap(u16 worn) {
  Ftl& f = F();
  if (gp_ftl_Probe) {
    u32 first = 0, cache = 0;
    gp_ftl_Probe(0, &first, &cache);
    // The data block the probe reports in its second value stays where it is, however worn.
    if (cache < f.cfg.DataSize && data_phys(cache) == worn) return worn;
  }
  const int pi = pair_of(worn);
  if (pi < 0) return exchange_new(worn);
  SWAP_TBL_T& s = f.map.swap_table[pi];
  const u16 partner = s.blkno1 == worn ? s.blkno2 : s.blkno1;
  if (is_phy_new(partner)) return worn;
  // Dissolve the pair: the partner's contents go home into the worn block.
  if (!copy_block(partner, worn)) return worn;
  repoint(worn, partner);
  s = {kFree, kFree};
  write_l2(false);
  // The partner is the block worn before this one: rather than take the writes
  // back, it is erased and exchanged with a fresh block in turn.
  if (!erase_plain(partner)) return partner;
  return exchange_new(partner);
}

// Counts an erase of the layer; with `exchange` a block whose count passes the
// trigger is exchanged and the block to write is returned.
u16 wl_count(u16 phys, bool exchange) {
  Ftl& f = F();
  ++f.wl_total;
  Bucket* b = nullptr;
  for (auto& x : f.wl)
    if (x.used && x.blkno == phys) b = &x;
  if (!b) {
    for (auto& x : f.wl)
      if (!x.used && !b) b = &x;
    if (!b) {
      b = &f.wl[0];
      for (auto& x : f.wl)
        if (x.stamp < b->stamp) b = &x;
    }
    *b = {true, phys, 0, 0};
  }
  ++b->ecount;
  b->stamp = ++f.wl_clock;
  if (b->ecount <= kTrigger[f.wl_trigger_ptr]) return phys;
  if (f.wl_trigger_ptr < 5) ++f.wl_trigger_ptr;
  if (!exchange) return phys;
  const u16 use = wl_do_swap(phys);
  if (use != phys) b->ecount = 0;
  return use;
}

// Returns the block to use, which may differ from phys only when exchange is true, or kFree when
// the erase failed.
u16 erase_counted(u16 phys, bool exchange) {
  if (!erase_plain(phys)) return kFree;
  return wl_count(phys, exchange);
}

// ---- alternate slots ----------------------------------------------------------------------
bool slot_in_use(unsigned s) {
  for (unsigned i = 0; i < F().ntr; ++i)
    if (F().tr[i].alt == s || F().tr[i].org_alt == s) return true;
  return false;
}

// Starts after the slot given out last, so use spreads over the area. The caller must claim the
// slot in alt_map_tbl itself.
int find_empty_alt() {
  Ftl& f = F();
  const unsigned n = f.cfg.AltSize;
  for (unsigned k = 1; k <= n; ++k) {
    const unsigned s = (f.map_tbl_search + k) % n;
    if (f.map.alt_map_tbl[s] == kFree) {
      f.map_tbl_search = s;
      return static_cast<int>(s);
    }
  }
  // Every slot taken: return one that no open entry uses to its data block.
  for (unsigned k = 1; k <= n; ++k) {
    const unsigned s = (f.map_tbl_search + k) % n;
    const u16 blk = f.map.alt_map_tbl[s];
    if (blk >= f.cfg.DataSize || slot_in_use(s) || find_entry(blk)) continue;
    const u16 d = data_phys(blk);
    // No exchange here, because d must remain the home of blk for the copy that follows.
    if (erase_counted(d, false) == kFree) return -1;
    copy_block(alt_phys(s), d);
    f.map.alt_map_tbl[s] = kFree;
    // The freed slot must be on flash before the caller erases it; until then the stored map still
    // points to the copy in that slot.
    write_l2(false);
    f.map_tbl_search = s;
    return static_cast<int>(s);
  }
  return -1;
}

// ---- commit and area shift -----------------------------------------------------------------
void area_shift() {
  Ftl& f = F();
  const unsigned ring = ring_size();
  // 1. Alternate slot 0 goes home.
  const u16 b0 = f.map.alt_map_tbl[0];
  // The slot's block is about to become a data block, so its contents must go home first, and the
  // map must say so before dst is erased below.
  if (b0 < f.cfg.DataSize) {
    const u16 d = data_phys(b0);
    erase_plain(d);
    copy_block(alt_phys(0), d);
    f.map.alt_map_tbl[0] = kFree;
    write_l2(true);
  }
  // 2. The data block after the L2 area moves into alternate slot 0's block.
  const u16 mv = f.map.DataFirstHalfSize < f.cfg.DataSize ? f.map.DataFirstHalfSize : 0;
  const u16 src = data_phys(mv), dst = alt_phys(0);
  erase_plain(dst);
  copy_block(src, dst);
  // 3. The windows move one block along the ring.
  for (unsigned i = 0; i + 1 < f.cfg.AltSize; ++i) f.map.alt_map_tbl[i] = f.map.alt_map_tbl[i + 1];
  f.map.alt_map_tbl[f.cfg.AltSize - 1] = kFree;
  if (mv == 0) {
    f.map.DataStart = f.map.AltStart;
    f.map.DataFirstHalfSize = 1;
  } else {
    ++f.map.DataFirstHalfSize;
  }
  f.map.AltStart = static_cast<u16>((f.map.AltStart + 1) % ring);
  f.map.L2_map_start = static_cast<u16>((f.map.L2_map_start + 1) % ring);
  // 4. The new layout is recorded in the L1 area.
  write_l1();
  // The same physical L2 block now has an index one lower. If it was index 0 it has become an
  // alternate slot, so the next map write starts over in the new area.
  if (f.cur_l2_block == 0)
    f.l2_reset = true;
  else
    --f.cur_l2_block;
  f.shift_erase_count = 0;
}

// 5. of the shift (also at open after an interrupted one): the last L2 block
// is the block vacated; it leaves any swap pair, then is erased.
void settle_vacated(bool l1) {
  Ftl& f = F();
  const u16 vac = ring_raw(f.map.L2_map_start + f.cfg.L2MapSize - 1);
  const int pi = pair_of(vac);
  if (pi >= 0) {
    const SWAP_TBL_T s = f.map.swap_table[pi];
    const u16 partner = s.blkno1 == vac ? s.blkno2 : s.blkno1;
    // In a pair, the vacated block physically holds the contents of the partner's position, while
    // the partner holds the stale data just moved. Erasing the partner and copying back lets the
    // pair be dissolved without loss.
    erase_plain(partner);
    copy_block(vac, partner);
    f.map.swap_table[pi] = {kFree, kFree};
    if (l1)
      write_l1();
    else
      write_l2(true);
  }
  erase_plain(vac);
}

// Carries out the commit. Block contents are completed first and the map is written last, so a
// failure before write_l2 leaves the previous state on flash.
int internal_map_write() {
  Ftl& f = F();
  u8 page[FM_PAGE_SIZE];
  for (unsigned i = 0; i < f.ntr; ++i) {
    Entry& e = f.tr[i];
    // An entry is still fresh when ftl_write recorded it but its erase failed; the erase is tried
    // again before pages are copied.
    if (e.fresh && e.bitmap != 0xFFFFFFFFu) {
      const u16 use = erase_counted(e.phy_new, false);
      if (use == kFree) return FTL_DEVICE;
      e.fresh = false;
    }
    for (unsigned p = 0; p < kPages; ++p) {
      // Only pages the caller did not write are fetched from the old block: with bitmap 0x5, pages
      // 0 and 2 are left alone and the others are copied.
      if (e.bitmap >> p & 1) continue;
      if (!rd(e.phy_old, p, page, FM_DATA_SIZE))
        TFS_trace("nftl: page %u of block %u unreadable\n", p, static_cast<unsigned>(e.phy_old));
      if (all_ff(page, FM_DATA_SIZE)) continue;
      if (!wr(e.phy_new, p, page, FM_DATA_SIZE)) return FTL_DEVICE;
    }
  }
  for (unsigned i = 0; i < f.ntr; ++i) {
    Entry& e = f.tr[i];
    // Entries with op 0 keep their slot, which now becomes the committed place; those with op 1
    // give theirs up, as the block is home again.
    if (e.org_alt != kNone8) f.map.alt_map_tbl[e.org_alt] = kFree;
    if (e.op == 1) f.map.alt_map_tbl[e.alt] = kFree;
  }
  for (unsigned i = 0; i < FTL_ALT_TBL; ++i)
    if (f.map.alt_map_tbl[i] == kHeld) f.map.alt_map_tbl[i] = kFree;
  f.ntr = 0;
  // The log words join the same map page as the block changes, so both take effect together.
  f.map.fs_log[0] = f.fs_log[0];
  f.map.fs_log[1] = f.fs_log[1];
  if (!write_l2(true)) return FTL_DEVICE;
  if (f.shift_erase_count >= kShiftErases) {
    area_shift();
    settle_vacated(false);
  }
  return FTL_OK;
}

bool ftl_selected(int drv) { return drv == 0 && F().open; }

// Erases and lays out the volume, then clears the RAM state; ftl_open is needed before use. With
// manufacture, a master block must also have a readable spare area, and data and alternate blocks
// are not erased.
int do_format(int drv, bool manufacture) {
  if (drv != 0) return FTL_DEVICE;
  gs_ftl = Ftl{};
  if (FDM_Open(drv) != FDM_SUCCESS) return FTL_DEVICE;
  FM_STAT st{};
  FDM_Stat(drv, &st);
  if (st.NumBlock < 128) return FTL_TOO_SMALL;
  FTL_CONFIG_T c{};
  c.Flag = 0x3FFF;
  c.MagicNumber = FTL_MAGIC;
  c.BlockSize = st.BlockSize;
  c.NumBlock = st.NumBlock;
  c.PagesInBlock = st.NumPagesInBlock;
  unsigned skipped = 0;
  auto good = [&](u16 b) {
    if (manufacture) {
      u8 spare[FM_SPARE_SIZE];
      if (FDM_Read_Spare(drv, b, 0, spare) != FDM_SUCCESS) return false;
    }
    return FDM_Erase(drv, b) == FDM_SUCCESS;
  };
  u16 m1 = kFree, m2 = kFree;
  for (u16 b = 0; b < 3 && m1 == kFree; ++b) {
    if (good(b))
      m1 = b;
    else
      ++skipped;
  }
  if (m1 == kFree) return FTL_DEVICE;
  for (u16 b = static_cast<u16>(m1 + 1); b < m1 + 4 && m2 == kFree; ++b) {
    if (good(b))
      m2 = b;
    else
      ++skipped;
  }
  if (m2 == kFree) return FTL_DEVICE;
  c.MasterBlock = m1;
  c.MasterBlock2 = m2;
  c.L1MapAreaStart = static_cast<u16>(m2 + 1);
  c.L1MapAreaSize = FTL_L1_SIZE;
  c.DataAltL2MapAreaStart = static_cast<u16>(c.L1MapAreaStart + FTL_L1_SIZE);
  c.AltSize = FTL_ALT_SIZE;
  c.L2MapSize = FTL_L2_SIZE;
  c.DataSize = static_cast<u16>(c.NumBlock - c.L1MapAreaStart - skipped - c.L1MapAreaSize - c.AltSize - c.L2MapSize);
  c.DataAltL2MapAreaSize = static_cast<u16>(c.DataSize + c.AltSize + c.L2MapSize);
  c.ReservedAreaStart = static_cast<u16>(c.DataAltL2MapAreaStart + c.DataAltL2MapAreaSize);
  c.ReservedAreaSize = 0;
  c.NumSector = static_cast<u32>(c.DataSize) * c.PagesInBlock;
  gs_ftl.cfg = c;
  unsigned bad = 0;
  // Up to 20 failed erases are tolerated; the 21st ends the format.
  for (u32 b = c.L1MapAreaStart; b < c.ReservedAreaStart; ++b) {
    const bool in_map_area =
        b < c.DataAltL2MapAreaStart || b >= static_cast<u32>(c.DataAltL2MapAreaStart + c.DataSize + c.AltSize);
    if (manufacture && !in_map_area) continue;
    if (FDM_Erase(drv, b) != FDM_SUCCESS && ++bad > 20) return FTL_DEVICE;
  }
  MAP_PAGE_T& m = gs_ftl.map;
  // Filling with 0xFF sets every swap pair and alternate slot to kFree.
  std::memset(&m, 0xFF, sizeof m);
  m.L2_map_start = static_cast<u16>(c.DataSize + c.AltSize);
  m.map_seq = 1;
  m.DataStart = 0;
  m.DataFirstHalfSize = c.DataSize;
  m.AltStart = c.DataSize;
  m.fs_log[0] = m.fs_log[1] = 0xFFFFFFFF;
  m.swap_log1 = m.swap_log2 = kFree;
  // Both pages carry sequence 1, which ftl_open accepts because it requires the L2 page to be no
  // older than the L1 page, not newer.
  if (!program_map(l1_phys(0), 0, m) || !program_map(ring_raw(m.L2_map_start), 0, m)) return FTL_DEVICE;
  // The configuration comes last: the master blocks were erased at the start, so an interrupted
  // format is not opened as a finished volume.
  for (u16 mb : {m1, m2}) {
    encode_config(c, glob_buf, false);
    if (!wr(mb, 0, glob_buf, FM_PAGE_SIZE)) return FTL_DEVICE;
    encode_config(c, glob_buf, true);
    if (!wr(mb, 0, glob_buf, FM_PAGE_SIZE)) return FTL_DEVICE;
  }
  FDM_Close(drv);
  gs_ftl = Ftl{};
  return FTL_OK;
}

}  // namespace

// ---- device access with retries --------------------------------------------------------------

int FDM_Read_General(u8* pp_Buf, int vp_Drv, u32 vp_Block, u32 vp_Page, unsigned vp_Length) {
  int r = FDM_READ_ERROR;
  for (unsigned round = 0; round < 2; ++round) {
    for (unsigned i = 0; i < 5; ++i) {
      if (vp_Length == FM_PAGE_SIZE)
        r = FDM_Read_Data_Spare(vp_Drv, vp_Block, vp_Page, pp_Buf);
      else if (vp_Length == FM_DATA_SIZE)
        r = FDM_Read_Data(vp_Drv, vp_Block, vp_Page, pp_Buf);
      else
        r = FDM_Read_Data_Partial(vp_Drv, vp_Block, vp_Page, pp_Buf, vp_Length);
      if (r != FDM_READ_ERROR) return r;
    }
    if (round == 0) TFS_trace("FATAL ERROR!! - Reboot system and check GBBM table\n");
  }
  return r;
}

// Makes up to 2 x 2 = 4 attempts, repeated only for FDM_WRITE_ERROR.
int FDM_Write_General(const u8* pp_Buf, int vp_Drv, u32 vp_Block, u32 vp_Page, unsigned vp_Length) {
  int r = FDM_WRITE_ERROR;
  for (unsigned round = 0; round < 2; ++round) {
    for (unsigned i = 0; i < 2; ++i) {
      if (vp_Length == FM_PAGE_SIZE)
        r = FDM_Write_Data_Spare(vp_Drv, vp_Block, vp_Page, pp_Buf);
      else if (vp_Length == FM_DATA_SIZE)
        r = FDM_Write_Data(vp_Drv, vp_Block, vp_Page, pp_Buf);
      else
        r = FDM_Write_Data_Partial(vp_Drv, vp_Block, vp_Page, pp_Buf, vp_Length);
      if (r != FDM_WRITE_ERROR) return r;
    }
    if (round == 0) TFS_trace("FATAL ERROR!! - Reboot system and check GBBM table\n");
  }
  return r;
}

// ---- public operations -------------------------------------------------------------------------

void ftl_PowerOnReset() {
  gs_ftl = Ftl{};
  gp_ftl_Probe = nullptr;
}
void ftl_SetFreeAreaProbe(t_ftl_FreeAreaProbe pp_Probe) { gp_ftl_Probe = pp_Probe; }
const FTL_CONFIG_T* ftl_Config(int) { return &gs_ftl.cfg; }
const MAP_PAGE_T* ftl_MapPage(int) { return &gs_ftl.map; }
u32 ftl_TotalEraseCount(int) { return gs_ftl.wl_total; }
u32 ftl_PhysicalOf(int, u32 vp_LogBlk) {
  const int a = alt_of(vp_LogBlk);
  return a >= 0 ? alt_phys(static_cast<unsigned>(a)) : data_phys(vp_LogBlk);
}

int ftl_format(int vp_Drv) { return do_format(vp_Drv, false); }
int ftl_format_manufacture(int vp_Drv) { return do_format(vp_Drv, true); }

// Rebuilds the state from flash: configuration, newest map page, then whatever an interrupted
// shift or exchange left unfinished. Open entries are not recovered, so uncommitted writes
// disappear.
int ftl_open(int vp_Drv) {
  if (vp_Drv != 0) return FTL_DEVICE;
  if (gs_ftl.open) return FTL_ALREADY_OPEN;
  gs_ftl = Ftl{};
  Ftl& f = gs_ftl;
  if (FDM_Open(vp_Drv) != FDM_SUCCESS) return FTL_DEVICE;
  // 1. Master blocks and the newest complete configuration.
  u16 masters[2] = {kFree, kFree};
  unsigned n = 0;
  // Six blocks suffice: the format puts the first master at block 2 at the latest and the second
  // at most three further on, at block 5.
  for (u16 b = 0; b < 6 && n < 2; ++b)
    if (rd_complete(b, 0, glob_buf) && decode_config(glob_buf, f.cfg)) masters[n++] = b;
  if (n == 0) return FTL_NO_MAP;
  if (n == 1) masters[1] = masters[0];
  bool have = false;
  for (int p = kPages - 1; p >= 0 && !have; --p)
    for (u16 mb : masters)
      if (!have && rd_complete(mb, static_cast<u32>(p), glob_buf) && decode_config(glob_buf, f.cfg)) have = true;
  if (!have) return FTL_NO_MAP;
  if (f.cfg.AltSize >= 204) return FTL_TOO_SMALL;
  if (!config_sane(f.cfg)) return FTL_NO_MAP;
  // 2. The newest map page of the L1 area, then of the L2 area it places.
  MAP_PAGE_T l1{}, l2{}, cand{};
  int l1_blk = -1, l1_pg = -1, l2_blk = -1, l2_pg = -1;
  for (unsigned b = 0; b < FTL_L1_SIZE; ++b)
    for (unsigned p = 0; p < kPages; ++p)
      if (rd_complete(l1_phys(b), p, glob_buf) && decode_map(glob_buf, f.cfg, cand) &&
          (l1_blk < 0 || cand.map_seq > l1.map_seq)) {
        l1 = cand;
        l1_blk = static_cast<int>(b);
        l1_pg = static_cast<int>(p);
      }
  if (l1_blk < 0) return FTL_NO_MAP;
  f.map = l1;
  for (unsigned b = 0; b + 1 < FTL_L2_SIZE; ++b)
    for (unsigned p = 0; p < kPages; ++p)
      if (rd_complete(l2_phys(b), p, glob_buf) && decode_map(glob_buf, f.cfg, cand) &&
          cand.L2_map_start == l1.L2_map_start && (l2_blk < 0 || cand.map_seq > l2.map_seq)) {
        l2 = cand;
        l2_blk = static_cast<int>(b);
        l2_pg = static_cast<int>(p);
      }
  f.cur_l1_block = static_cast<unsigned>(l1_blk);
  f.cur_l1_page = kPages - 1;  // full: the next write moves on
  (void)l1_pg;
  (void)l2_pg;
  f.open = true;
  if (l2_blk >= 0 && l2.map_seq >= l1.map_seq) {
    f.map = l2;
    f.cur_l2_block = static_cast<unsigned>(l2_blk);
    f.cur_l2_page = kPages - 1;
    // write_l2 programs the next block without erasing it, so all L2 blocks but the current one
    // must be blank from here on.
    for (unsigned b = 0; b < FTL_L2_SIZE; ++b)
      if (static_cast<int>(b) != l2_blk) erase_plain(l2_phys(b));
  } else {
    // An area shift was interrupted after its L1 page: finish it.
    settle_vacated(true);
    for (unsigned b = 0; b < FTL_L2_SIZE; ++b) erase_plain(l2_phys(b));
    f.l2_reset = true;
  }
  // 5. A pair exchange under way is undone.
  if (f.map.swap_log1 != kFree && f.map.swap_log2 != kFree) {
    const u16 lo = f.cfg.DataAltL2MapAreaStart, hi = static_cast<u16>(lo + ring_size());
    if (f.map.swap_log1 >= lo && f.map.swap_log1 < hi && f.map.swap_log2 >= lo && f.map.swap_log2 < hi) {
      // The log names the worn block first and A second: the worn block holds the copy of A made
      // before A was erased.
      erase_plain(f.map.swap_log2);
      copy_block(f.map.swap_log1, f.map.swap_log2);
    }
    f.map.swap_log1 = f.map.swap_log2 = kFree;
    write_l2(true);
  }
  // 6. The file system's log words; wear levelling starts afresh.
  f.fs_log[0] = f.map.fs_log[0];
  f.fs_log[1] = f.map.fs_log[1];
  f.shift_erase_count = 0;
  return FTL_OK;
}

// Commits open entries even if ftl_commit_tr was not called. Closing a volume that is not open
// succeeds.
int ftl_close(int vp_Drv) {
  if (!ftl_selected(vp_Drv)) return FTL_OK;
  if (gs_ftl.ntr > 0 || gs_ftl.in_tr) internal_map_write();
  gs_ftl.open = false;
  FDM_Close(vp_Drv);
  return FTL_OK;
}

int ftl_stat(int vp_Drv, FTL_STAT* pp_Stat) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  pp_Stat->Blocksize = gs_ftl.cfg.BlockSize;
  pp_Stat->Pagesize = FM_DATA_SIZE;
  pp_Stat->NumSector = gs_ftl.cfg.NumSector;
  return FTL_OK;
}

int ftl_read(int vp_Drv, u32 vp_Sector, u8* pp_Buf) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  if (vp_Sector >= gs_ftl.cfg.NumSector) return FTL_RANGE;
  const u32 blk = vp_Sector / kPages, pg = vp_Sector % kPages;
  u16 phys;
  // An entry takes priority over the committed place, so writes can be read back before their
  // commit, page by page.
  if (const Entry* e = find_entry(blk))
    phys = (e->bitmap >> pg & 1) ? e->phy_new : e->phy_old;
  else if (const int a = alt_of(blk); a >= 0)
    phys = alt_phys(static_cast<unsigned>(a));
  else
    phys = data_phys(blk);
  return rd(phys, pg, pp_Buf, FM_DATA_SIZE) ? FTL_OK : FTL_DEVICE;
}

// Does not require ftl_begin_tr: outside a transaction the entries gather until a later commit or
// the close.
int ftl_write(int vp_Drv, u32 vp_Sector, const u8* pp_Buf) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  Ftl& f = gs_ftl;
  if (vp_Sector >= f.cfg.NumSector) return FTL_RANGE;
  const u32 blk = vp_Sector / kPages, pg = vp_Sector % kPages;
  const u32 bit = 1u << pg;
  // 1. A block declared for direct writing takes each page once in place.
  for (unsigned i = 0; i < f.ndw; ++i)
    if (f.dw[i].blkno == blk) {
      if (!(f.dw[i].bitmap & bit)) {
        f.dw[i].bitmap |= bit;
        return wr(data_phys(blk), pg, pp_Buf, FM_DATA_SIZE) ? FTL_OK : FTL_DEVICE;
      }
      // The page is already programmed, so the declaration is dropped, with the last one filling
      // its place, and the write goes through an entry.
      f.dw[i] = f.dw[--f.ndw];
      break;
    }
  // 2. The block's commit entry.
  Entry* e = find_entry(blk);
  if (!e) {
    if (f.ntr >= f.cfg.AltSize - 1u) return FTL_TR_FULL;
    Entry n{};
    n.blkno = static_cast<u16>(blk);
    n.org_alt = kNone8;
    n.fresh = true;
    // The new copy goes to whichever place the committed one does not occupy: home if the block
    // sits in a slot, otherwise a free slot. Repeated commits of a block therefore alternate
    // between the two.
    if (const int a = alt_of(blk); a >= 0) {
      n.op = 1;
      n.alt = static_cast<u8>(a);
      n.phy_old = alt_phys(static_cast<unsigned>(a));
      n.phy_new = data_phys(blk);
    } else {
      const int s = find_empty_alt();
      if (s < 0) return FTL_TR_FULL;
      n.op = 0;
      n.alt = static_cast<u8>(s);
      f.map.alt_map_tbl[s] = static_cast<u16>(blk);
      n.phy_old = data_phys(blk);
      n.phy_new = alt_phys(static_cast<unsigned>(s));
    }
    // The entry must exist before the erase below, since an exchange there rewrites the block
    // numbers of open entries and stores a map that hides this slot.
    f.tr[f.ntr++] = n;
    e = &f.tr[f.ntr - 1];
  }
  if (e->fresh) {
    // 4. The first write into the entry erases its new block.
    const u16 use = erase_counted(e->phy_new, true);
    if (use == kFree) return FTL_DEVICE;
    e->phy_new = use;
    e->fresh = false;
  } else if (e->bitmap & bit) {
    // 3. A page written twice: the block moves on to a fresh slot.
    const int s = find_empty_alt();
    if (s < 0) return FTL_TR_FULL;
    // Keeps the slot from being handed out again while the erase may write the map; committed_view
    // shows it as free.
    f.map.alt_map_tbl[s] = kHeld;
    const u16 nb = erase_counted(alt_phys(static_cast<unsigned>(s)), true);
    if (nb == kFree) {
      f.map.alt_map_tbl[s] = kFree;
      return FTL_DEVICE;
    }
    u8 page[FM_PAGE_SIZE];
    // Takes over the pages already written in this transaction except the one being replaced. The
    // others still come from phy_old at the commit.
    for (unsigned p = 0; p < kPages; ++p)
      if (p != pg && (e->bitmap >> p & 1)) {
        rd(e->phy_new, p, page, FM_DATA_SIZE);
        if (!wr(nb, p, page, FM_DATA_SIZE)) return FTL_DEVICE;
      }
    if (e->op == 0) {
      f.map.alt_map_tbl[e->alt] = kFree;
    } else {
      // The old slot holds the committed copy, so it is held until the commit instead of being
      // freed, and the entry changes to op 0.
      e->org_alt = e->alt;
      f.map.alt_map_tbl[e->alt] = kHeld;
      e->op = 0;
    }
    e->alt = static_cast<u8>(s);
    f.map.alt_map_tbl[s] = static_cast<u16>(blk);
    e->phy_new = nb;
    e->bitmap &= ~bit;
  }
  if (!wr(e->phy_new, pg, pp_Buf, FM_DATA_SIZE)) return FTL_DEVICE;
  e->bitmap |= bit;
  return FTL_OK;
}

// Programs the data block directly, without entry or map. The page must be blank, and a block
// currently in an alternate slot keeps reading from that slot.
int ftl_write_bypass(int vp_Drv, u32 vp_Sector, const u8* pp_Buf) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  if (vp_Sector >= gs_ftl.cfg.NumSector) return FTL_RANGE;
  return wr(data_phys(vp_Sector / kPages), vp_Sector % kPages, pp_Buf, FM_DATA_SIZE) ? FTL_OK : FTL_DEVICE;
}

// Gives up the block's old contents: the slot is released and the data block erased, after which
// ftl_write fills pages in place without commit protection. A fifth declaration replaces one of
// the four in rotation.
int ftl_write_inplace(int vp_Drv, u32 vp_Sector) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  Ftl& f = gs_ftl;
  if (vp_Sector >= f.cfg.NumSector) return FTL_RANGE;
  const u32 blk = vp_Sector / kPages;
  for (unsigned i = 0; i < f.ndw; ++i)
    if (f.dw[i].blkno == blk) return FTL_OK;
  if (find_entry(blk)) return FTL_TR_FULL;  // a block in the transaction is not written in place
  if (f.ndw < 4) {
    f.dw[f.ndw++] = {static_cast<u16>(blk), 0};
  } else {
    f.dw[f.dw_replace] = {static_cast<u16>(blk), 0};
    f.dw_replace = (f.dw_replace + 1) % 4;
  }
  if (const int a = alt_of(blk); a >= 0) f.map.alt_map_tbl[a] = kFree;
  return erase_counted(data_phys(blk), false) == kFree ? FTL_DEVICE : FTL_OK;
}

// Accepts the first sector of a block only and erases its data block; entries and slots are left
// as they are.
int ftl_erase(int vp_Drv, u32 vp_Sector) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  if (vp_Sector >= gs_ftl.cfg.NumSector || vp_Sector % kPages) return FTL_RANGE;
  return erase_counted(data_phys(vp_Sector / kPages), false) == kFree ? FTL_DEVICE : FTL_OK;
}

// Discards a block's contents by returning it to its data block at the commit. The full bitmap
// makes the commit copy nothing, so the block then reads whatever its data block holds. A block
// with neither slot nor entry needs no action.
int ftl_mapdestroy(int vp_Drv, u32 vp_Sector) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  Ftl& f = gs_ftl;
  if (vp_Sector >= f.cfg.NumSector) return FTL_RANGE;
  const u32 blk = vp_Sector / kPages;
  Entry* e = find_entry(blk);
  if (!e) {
    const int a = alt_of(blk);
    if (a < 0) return FTL_OK;
    if (f.ntr >= f.cfg.AltSize - 1u) return FTL_TR_FULL;
    Entry n{};
    n.op = 1;
    n.alt = static_cast<u8>(a);
    n.org_alt = kNone8;
    n.blkno = static_cast<u16>(blk);
    n.phy_old = alt_phys(static_cast<unsigned>(a));
    n.phy_new = data_phys(blk);
    f.tr[f.ntr++] = n;
    e = &f.tr[f.ntr - 1];
  } else if (e->op == 0) {
    e->op = 1;
    e->phy_new = data_phys(blk);
  }
  e->bitmap = 0xFFFFFFFFu;
  e->fresh = false;
  return FTL_OK;
}

int ftl_begin_tr(int vp_Drv, unsigned vp_Blocks) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  Ftl& f = gs_ftl;
  if (vp_Blocks > f.cfg.AltSize - 1u) return FTL_TR_SIZE;
  f.in_tr = true;
  // Commits early when the new blocks would not fit. With 10 slots and 6 entries, 3 more fill the
  // limit of 9 and are accepted, while 4 give 10 - 6 <= 4 and force a commit.
  if (f.cfg.AltSize - f.ntr <= vp_Blocks) {
    f.ndw = 0;
    return internal_map_write();
  }
  return FTL_OK;
}

int ftl_commit_tr(int vp_Drv) {
  if (!ftl_selected(vp_Drv)) return FTL_NO_MAP;
  Ftl& f = gs_ftl;
  if (!f.in_tr) return FTL_NO_TR;
  const int r = internal_map_write();
  f.ndw = 0;
  f.in_tr = false;
  f.map.swap_log1 = f.map.swap_log2 = kFree;
  return r;
}

bool ftl_q_in_tr(int vp_Drv) { return ftl_selected(vp_Drv) && gs_ftl.in_tr; }
// Number of further blocks that can get an entry before ftl_write answers FTL_TR_FULL.
int ftl_q_max_write(int vp_Drv) {
  if (!ftl_selected(vp_Drv)) return 0;
  return static_cast<int>(gs_ftl.cfg.AltSize) - 1 - static_cast<int>(gs_ftl.ntr);
}
// Changes the pending word only; it reaches flash with the next commit. ftl_getlog returns this
// pending value.
void ftl_setlog(int, unsigned vp_Word, u32 vp_Value) {
  if (vp_Word < 2) gs_ftl.fs_log[vp_Word] = vp_Value;
}
u32 ftl_getlog(int, unsigned vp_Word) { return vp_Word < 2 ? gs_ftl.fs_log[vp_Word] : 0xFFFFFFFF; }
void ftl_clearlog(int, unsigned vp_Word) {
  if (vp_Word < 2) gs_ftl.fs_log[vp_Word] = 0xFFFFFFFF;
}

// Reports the home position before the swap table and alternate slots are applied, offset by the
// device's base block; ftl_PhysicalOf applies both and adds no offset.
int ftl_query_phyblockno(int vp_Drv, u32 vp_LogBlk, u32* pp_Result) {
  if (!ftl_selected(vp_Drv) || vp_LogBlk >= gs_ftl.cfg.DataSize) return FTL_RANGE;
  *pp_Result = data_raw(vp_LogBlk) + FM_DEFINE[0].BASE_BLOCK;
  return FTL_OK;
}
