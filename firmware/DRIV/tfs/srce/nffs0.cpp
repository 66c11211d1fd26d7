// NAND flash file system engine (see nffs.h).
//
// Everything read from the flash is checked before it is followed: the boot
// record by its CRC and its geometry, table entries by range (a value that is
// not free, not the end and not a data cluster ends the chain), directory
// counts by the clusters their chain holds, first clusters by range, names by
// their terminating NUL.
#include <cstring>

#include "nffs.h"
#include "nftl.h"
#include "tfs.h"

namespace {

// Neither mark can be mistaken for a data cluster on a mounted volume: the mount check wants
// root_start to be at least 1, so 0 is free to mean the end, and it caps the cluster count far
// below 0xFFFF.
constexpr u16 kFreeEntry = 0xFFFF, kEnd = 0;
// kMaxDepth bounds the recursion of check_dir and the climbs through ".." in nffs_Pwd and
// nffs_Rename, so a damaged tree whose parents form a loop cannot hang them.
constexpr unsigned kBufs = 4, kFatCache = 6, kDirHandles = 8, kMaxDepth = 32;

// In-memory form of an entry; read_slot and write_slot convert it. On flash: status at byte 0,
// name sum at 1, cluster at 4, attr at 8, date at 12, size at 16, name from 20 to 63. Bytes 2 and
// 3 are written as zero.
struct Slot {  // ENTRY_T, 64 bytes big-endian
  u8 status;
  u8 name_sum;
  u32 first_cluster;
  u32 attr;
  u32 date;
  u32 size;
  char name[44];
};

// One sector of the write-back cache for directories and file data. Changes stay here, marked
// dirty, until the buffer is evicted or buf_sync runs. A lower stamp means a longer time since the
// last use.
struct Buf {
  bool valid;
  bool dirty;
  u32 sector;
  u32 stamp;
  u8 data[NFFS_SECTOR];
};

// Cached sector of the allocation table. tsec counts from FAT_start_sector, not from the start of
// the volume. The data begins with a four-byte header whose first two bytes repeat tsec; the
// 16-bit entries follow.
struct FatSec {
  bool valid;
  bool dirty;
  u32 tsec;
  u32 stamp;
  u8 data[NFFS_SECTOR];
};

// Found by the pair dir and slot, so slot must follow the entry when remove_f_internal moves it.
// While a file is open, size and first_cluster here can be newer than the entry on flash;
// store_hdr copies them back.
struct Hdr {  // FILE_HDR: shared by the open files of one entry
  bool used;
  u32 dir;
  u32 slot;
  u32 first_cluster;
  u32 size;
  bool modified;
  bool deleted;
  unsigned opencnt;
};

// One open handle; hdr is an index into Fs::hdr. Handles on the same file share size and chain
// through that header, but each keeps its own offset and access rights.
struct OFile {
  bool used;
  unsigned hdr;
  u32 rwoffset;
  bool rd, wr, append;
};

// pos is the next slot to return. It starts at 3, past the name-sum slot 0 and the entries "." and
// "..".
struct DirHandle {
  bool used;
  u32 dir;
  u32 pos;
};

struct Fs {
  bool mounted = false;
  BOOTRECORD_T br{};
  // First cluster of the current directory, the starting point for paths without a leading slash.
  u32 cur_dir = 0;
  // Cluster handed out last; the next search for a free one starts here and not at the root.
  u32 clu_srch_ptr = 0;
  // Counted from the table at mount and in nffs_Check, and adjusted in between by the code that
  // allocates and frees. A new path that frees or takes a cluster must adjust it too, since
  // alloc_cluster refuses on this number before it looks at the table.
  u32 free_clusters = 0;
  // An index within a table sector, not a cluster number; ffsNotUsedArea resumes one past it.
  u32 not_used_clu_srch_ptr = 0;
  Buf bufs[kBufs]{};
  FatSec fat[kFatCache]{};
  // Source of the stamps for both caches, raised at each hit and each load.
  u32 clock = 0;
  Hdr hdr[NFFS_MAX_OPEN]{};
  OFile of[NFFS_MAX_OPEN]{};
  DirHandle dh[kDirHandles]{};
  u32 repairs = 0;
  // One bit per cluster: 247 bytes cover 247 * 8 = 1976 clusters, and the mount refuses a volume
  // with more.
  u8 check_bitmap[247]{};
  bool wrote = false;  // a sector went to the translation layer since the last commit
};
Fs gs_fs;

// The last chain position looked up, so that walks through a directory's slots
// do not follow its chain from the start each time (forgotten at every table write).
struct ChainHint {
  // k is the position in the chain that begins at first, and cluster is what was found there.
  bool valid;
  u32 first, k, cluster;
};
ChainHint gs_hint{};
void forget_hint() { gs_hint.valid = false; }

// Numbers are stored high byte first whatever the processor's own order: 0x1234 becomes the bytes
// 0x12, 0x34.
void put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
void put32(u8* p, u32 v) {
  put16(p, static_cast<u16>(v >> 16));
  put16(p + 2, static_cast<u16>(v));
}
u16 get16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
u32 get32(const u8* p) { return static_cast<u32>(get16(p)) << 16 | get16(p + 2); }

// Bitwise CRC-32 with the reflected polynomial, starting from all ones and inverted at the end.
// The term 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
// is applied without a branch.
u32 crc32(const u8* p, unsigned n) {
  u32 c = 0xFFFFFFFF;
  for (unsigned i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// The 44 bytes are cleared first, so nothing left over from an earlier name reaches the flash
// behind a shorter one. dst44 must really have room for 44 bytes.
void copy_name(char* dst44, const char* src) {
  std::memset(dst44, 0, 44);
  std::memcpy(dst44, src, strnlen(src, NFFS_MAX_NAME));
}

// Sum of the name's bytes modulo 256: "zzz" gives 3 * 122 = 366, stored as 110. The order of the
// letters does not count, so "ab" and "ba" share a sum and a match still needs the full
// comparison.
u8 name_sum(const char* name) {
  u8 s = 0;
  for (unsigned i = 0; name[i] && i < NFFS_MAX_NAME; ++i) s = static_cast<u8>(s + static_cast<u8>(name[i]));
  return s;
}

// Does not stop anything: it counts one repair and traces it, and the check goes on.
void ffs_panic(const char* what) {
  ++gs_fs.repairs;
  TFS_trace("nffs check: %s\n", what);
}

// ---- device and transactions ----------------------------------------------------------------
int dev_read(u32 sector, u8* buf) { return ftl_read(0, sector, buf) == FTL_OK ? FFS_SUCCESS : FFS_MEDIAERR; }
int dev_write(u32 sector, const u8* buf) {
  // Set before the result is known, so ffs_end_tr goes on to commit even when the write reports an
  // error.
  gs_fs.wrote = true;
  return ftl_write(0, sector, buf) == FTL_OK ? FFS_SUCCESS : FFS_MEDIAERR;
}

// ---- block cache ---------------------------------------------------------------------------------
int buf_flush(Buf& b) {
  if (!b.valid || !b.dirty) return FFS_SUCCESS;
  b.dirty = false;
  return dev_write(b.sector, b.data);
}

// The cached sector (read from the flash only when asked); null on a device error.
u8* getblk(u32 sector, bool read) {
  // The pointer returned points into a cache buffer and holds only until another getblk call
  // reuses that buffer; use it or copy from it before asking for the next sector. After changing
  // the bytes, call buf_modified with the same sector, or the change is lost at eviction.
  Fs& f = gs_fs;
  for (auto& b : f.bufs)
    if (b.valid && b.sector == sector) {
      b.stamp = ++f.clock;
      return b.data;
    }
  // An empty buffer is taken first, otherwise the one with the lowest stamp: with stamps 9, 4, 7
  // and 12 the second buffer goes.
  Buf* v = &f.bufs[0];
  for (auto& b : f.bufs) {
    if (!b.valid) {
      v = &b;
      break;
    }
    if (b.stamp < v->stamp) v = &b;
  }
  if (buf_flush(*v) != FFS_SUCCESS) return nullptr;
  // Marked empty before the read, so a failed read leaves an unused buffer and not one whose
  // sector number and contents disagree.
  v->valid = false;
  if (read) {
    if (dev_read(sector, v->data) != FFS_SUCCESS) return nullptr;
  } else {
    // Bytes the caller does not fill must not be those of the sector that was here before.
    std::memset(v->data, 0xFF, NFFS_SECTOR);
  }
  v->valid = true;
  v->dirty = false;
  v->sector = sector;
  v->stamp = ++f.clock;
  return v->data;
}

// Finds the buffer by sector number and does nothing if the sector has left the cache, so call it
// before any further getblk.
void buf_modified(u32 sector) {
  for (auto& b : gs_fs.bufs)
    if (b.valid && b.sector == sector) b.dirty = true;
}

// Carries on after an error, so one bad sector does not keep the other dirty buffers from being
// written.
int buf_sync() {
  int r = FFS_SUCCESS;
  for (auto& b : gs_fs.bufs)
    if (buf_flush(b) != FFS_SUCCESS) r = FFS_MEDIAERR;
  return r;
}

// ---- allocation table ----------------------------------------------------------------------------
bool data_cluster(u32 c) { return c >= gs_fs.br.root_start && c < gs_fs.br.num_clusters; }

// Same eviction rule as getblk, in a separate cache, so that long data transfers do not push table
// sectors out.
FatSec* fat_cache_get(u32 tsec) {
  Fs& f = gs_fs;
  for (auto& s : f.fat)
    if (s.valid && s.tsec == tsec) {
      s.stamp = ++f.clock;
      return &s;
    }
  FatSec* v = &f.fat[0];
  for (auto& s : f.fat) {
    if (!s.valid) {
      v = &s;
      break;
    }
    if (s.stamp < v->stamp) v = &s;
  }
  // The victim is written back to its own place, v->tsec, before the buffer is reused. If that
  // fails it stays valid and dirty, and its entries are not lost from memory.
  if (v->valid && v->dirty && dev_write(f.br.FAT_start_sector + v->tsec, v->data) != FFS_SUCCESS) return nullptr;
  v->valid = false;
  if (dev_read(f.br.FAT_start_sector + tsec, v->data) != FFS_SUCCESS) return nullptr;
  // Corrected in memory alone: the sector is left clean here, so the new header reaches the flash
  // when some entry of the sector is next changed.
  if (get16(v->data) != tsec) put16(v->data, static_cast<u16>(tsec));  // the header names its home
  v->valid = true;
  v->dirty = false;
  v->tsec = tsec;
  v->stamp = ++f.clock;
  return v;
}

// Entry of a cluster; 0xFFFF (free) for a cluster outside the table or an unreadable sector.
u16 FAT_read(u32 c) {
  if (c >= gs_fs.br.num_clusters) return kFreeEntry;
  FatSec* s = fat_cache_get(c / NFFS_FAT_PER_SECTOR);
  // Entries are two bytes each after the four-byte header. Cluster NFFS_FAT_PER_SECTOR + 3 is in
  // table sector 1 at byte 4 + 2 * 3 = 10.
  return s ? get16(s->data + 4 + 2 * (c % NFFS_FAT_PER_SECTOR)) : kFreeEntry;
}

// Changes the cached sector; the flash sees it at eviction or at FAT_sync. The free count is left
// to the caller.
bool FAT_write(u32 c, u16 v) {
  // Any table change may cut or reroute the chain that the hint remembers.
  forget_hint();
  if (c >= gs_fs.br.num_clusters) return false;
  FatSec* s = fat_cache_get(c / NFFS_FAT_PER_SECTOR);
  if (!s) return false;
  put16(s->data + 4 + 2 * (c % NFFS_FAT_PER_SECTOR), v);
  s->dirty = true;
  return true;
}

int FAT_sync() {
  int r = FFS_SUCCESS;
  for (auto& s : gs_fs.fat)
    if (s.valid && s.dirty) {
      s.dirty = false;
      if (dev_write(gs_fs.br.FAT_start_sector + s.tsec, s.data) != FFS_SUCCESS) r = FFS_MEDIAERR;
    }
  return r;
}

// Next cluster of a chain: the cluster, 0 at the end, -1 when the entry is not
// a chain link (free or out of range: the chain is broken there).
long chain_next(u32 c) {
  // With root_start at 2, an entry holding 1 gives -1, as does one at or above num_clusters.
  // Callers that only want to stop test for n <= 0, which covers the end and a broken link alike.
  const u16 v = FAT_read(c);
  if (v == kEnd) return 0;
  if (v == kFreeEntry || !data_cluster(v)) return -1;
  return v;
}

// With keep_one the last free cluster is refused. Directory growth and new directories ask that
// way, while file data may take the last one. Returns -1 when nothing is available or the table
// cannot be written.
long alloc_cluster(bool keep_one) {
  Fs& f = gs_fs;
  if (f.free_clusters <= (keep_one ? 1u : 0u)) return -1;
  const u32 n = f.br.num_clusters - f.br.root_start;
  for (u32 k = 0; k < n; ++k) {
    // Goes once round the data area from the last allocation. With root_start 2, ten clusters and
    // the pointer at 8, the order is 8, 9, 2, 3 and so on up to 7.
    const u32 c = f.br.root_start + (f.clu_srch_ptr - f.br.root_start + k) % n;
    if (FAT_read(c) == kFreeEntry) {
      // Marked as a chain of one at once, so that a second call before it is linked cannot hand
      // out the same cluster.
      if (!FAT_write(c, kEnd)) return -1;
      --f.free_clusters;
      f.clu_srch_ptr = c;
      return c;
    }
  }
  return -1;
}

// Frees the table entries from c on; the entry or header that pointed to c is the caller's to
// change. The loop count is bounded by the table size in case the links form a ring.
void free_chain_no_log(u32 c) {
  for (u32 k = 0; k < gs_fs.br.num_clusters && data_cluster(c); ++k) {
    // The link must be read before the entry is freed, since freeing overwrites it.
    const long next = chain_next(c);
    // A cluster that is already free must not raise the free count a second time.
    if (FAT_read(c) != kFreeEntry) {
      FAT_write(c, kFreeEntry);
      ++gs_fs.free_clusters;
    }
    if (next <= 0) break;
    c = static_cast<u32>(next);
  }
}

// The kth cluster of a chain (walk bounded by the table); -1 when the chain is shorter or broken.
long chain_at(u32 first, u32 k) {
  // Position 0 is the first cluster itself and needs no table access; position k follows k links.
  if (!data_cluster(first)) return -1;
  u32 c = first;
  for (u32 i = 0; i < k; ++i) {
    const long n = chain_next(c);
    if (n <= 0) return -1;
    c = static_cast<u32>(n);
  }
  return c;
}

// A broken chain counts up to its last good cluster, and a ring stops at num_clusters. A first
// cluster that is no data cluster gives 0.
u32 chain_length(u32 first) {
  if (!data_cluster(first)) return 0;
  u32 n = 1, c = first;
  for (; n < gs_fs.br.num_clusters; ++n) {
    const long x = chain_next(c);
    if (x <= 0) break;
    c = static_cast<u32>(x);
  }
  return n;
}

bool add_new_cluster(u32 first, u32 c) {
  u32 last = first;
  for (u32 i = 0; i < gs_fs.br.num_clusters; ++i) {
    const long n = chain_next(last);
    if (n <= 0) break;
    last = static_cast<u32>(n);
  }
  // The new cluster gets its end mark before the old tail points to it, so a failure between the
  // two writes leaves the old chain intact.
  return FAT_write(c, kEnd) && FAT_write(last, static_cast<u16>(c));
}

// ---- transactions ----------------------------------------------------------------------------------
int sync_vol_internal() {
  // Both caches are written even if the first reports an error; the error of the data buffers
  // takes precedence.
  const int a = buf_sync();
  const int b = FAT_sync();
  return a != FFS_SUCCESS ? a : b;
}

void ffs_begin_tr() {
  // Does nothing when a transaction is already open, so an operation may call another that begins
  // one itself. There is no nesting count: the first ffs_end_tr with something written commits all
  // of it.
  if (!ftl_q_in_tr(0)) ftl_begin_tr(0, 0);
}

// Syncs and commits; a transaction that wrote nothing (a read, a seek) writes
// no map page: reading never wears the flash.
int ffs_end_tr() {
  // The caches must be written before the wrote flag is tested, because it is this sync that turns
  // cached changes into device writes and sets the flag.
  const int r = sync_vol_internal();
  if (!gs_fs.wrote) return r;
  gs_fs.wrote = false;
  ftl_setlog(0, 1, 0);
  const int c = ftl_commit_tr(0);
  return r != FFS_SUCCESS ? r : (c == FTL_OK ? FFS_SUCCESS : FFS_MEDIAERR);
}

// Long writes commit what they have (consistent: table, entry and data synced)
// when the translation layer can take few more blocks.
int ffs_checkpoint() {
  // nffs_WriteFile tests the same limit of 4 just before it calls this, to store the file's entry
  // first. The two numbers have to stay equal.
  if (ftl_q_max_write(0) >= 4) return FFS_SUCCESS;
  const int r = ffs_end_tr();
  ffs_begin_tr();
  return r;
}

// ---- directory slots -------------------------------------------------------------------------------
long chain_at_hinted(u32 first, u32 k) {
  u32 c = first, i = 0;
  // Chains can be followed forwards only, so the hint helps when its position is not past the
  // wanted one. A hint at position 5 reaches 7 in two links; for position 3 the walk starts again
  // at first.
  if (gs_hint.valid && gs_hint.first == first && gs_hint.k <= k) {
    c = gs_hint.cluster;
    i = gs_hint.k;
  } else if (!data_cluster(first)) {
    return -1;
  }
  for (; i < k; ++i) {
    const long n = chain_next(c);
    if (n <= 0) return -1;
    c = static_cast<u32>(n);
  }
  gs_hint = ChainHint{true, first, k, c};
  return c;
}

// Slot 19 in the first cluster, if that cluster holds so many, is in its sector 19 / 8 = 2 at byte
// 3 * 64 = 192. Fails when the directory's chain is too short for s.
bool slot_place(u32 dir, u32 s, u32* sector, u32* off) {
  const long c = chain_at_hinted(dir, s / NFFS_SLOTS_PER_CLUSTER);
  if (c < 0) return false;
  const u32 in = s % NFFS_SLOTS_PER_CLUSTER;
  *sector = static_cast<u32>(c) * NFFS_SECTORS_IN_CLUSTER + in / 8;
  *off = (in % 8) * NFFS_SLOT;
  return true;
}

// Copies the fields out, so the Slot stays usable after the cache buffer is given to another
// sector.
bool read_slot(u32 dir, u32 s, Slot* out) {
  u32 sec, off;
  if (!slot_place(dir, s, &sec, &off)) return false;
  const u8* p = getblk(sec, true);
  if (!p) return false;
  p += off;
  out->status = p[0];
  out->name_sum = p[1];
  out->first_cluster = get32(p + 4);
  out->attr = get32(p + 8);
  out->date = get32(p + 12);
  out->size = get32(p + 16);
  std::memcpy(out->name, p + 20, 44);
  // A damaged name without a terminator would otherwise send the string functions past the array.
  out->name[43] = 0;
  return true;
}

// Rewrites the whole entry but not its byte in the name-sum slot: after a new name, set_name_sum
// must follow or find_file_dir will not find it. The sector is read first because eight slots
// share it.
bool write_slot(u32 dir, u32 s, const Slot& in) {
  u32 sec, off;
  if (!slot_place(dir, s, &sec, &off)) return false;
  u8* p = getblk(sec, true);
  if (!p) return false;
  p += off;
  std::memset(p, 0, NFFS_SLOT);
  p[0] = in.status;
  p[1] = in.name_sum;
  put32(p + 4, in.first_cluster);
  put32(p + 8, in.attr);
  put32(p + 12, in.date);
  put32(p + 16, in.size);
  std::memcpy(p + 20, in.name, 43);
  buf_modified(sec);
  return true;
}

// For name-sum slots, which are 64 plain bytes without the fields of an entry.
bool write_raw_slot(u32 dir, u32 s, const u8* bytes64) {
  u32 sec, off;
  if (!slot_place(dir, s, &sec, &off)) return false;
  u8* p = getblk(sec, true);
  if (!p) return false;
  std::memcpy(p + off, bytes64, NFFS_SLOT);
  buf_modified(sec);
  return true;
}

// Slots 0, 65, 130 and so on each hold one sum byte for the 64 slots after them. The sum of slot
// 70 is in slot 65 at byte 70 % 65 - 1 = 4.
bool set_name_sum(u32 dir, u32 s, u8 sum) {
  const u32 ns = s - s % 65;
  u32 sec, off;
  // A name-sum slot has no sum of its own, and its byte index would come out as -1.
  if (s % 65 == 0 || !slot_place(dir, ns, &sec, &off)) return false;
  u8* p = getblk(sec, true);
  if (!p) return false;
  p[off + s % 65 - 1] = sum;
  buf_modified(sec);
  return true;
}

// Must not be called with a multiple of 65. The result -1 for an unreadable sector equals no byte
// value, so a comparison with a real sum fails.
int get_name_sum(u32 dir, u32 s) {
  u32 sec, off;
  if (!slot_place(dir, s - s % 65, &sec, &off)) return -1;
  const u8* p = getblk(sec, true);
  return p ? p[off + s % 65 - 1] : -1;
}

// Slots in use, bounded by what the directory's chain can hold.
u32 dir_count(u32 dir) {
  // The count is kept in the size field of the "." entry and includes the name-sum slots, so it is
  // also the number of the next new slot. An unreadable directory gives 0, which makes loops over
  // its slots end at once.
  Slot dot;
  if (!read_slot(dir, 1, &dot)) return 0;
  const u32 cap = chain_length(dir) * NFFS_SLOTS_PER_CLUSTER;
  // Slots 0, 1 and 2 belong to every directory, so 3 means empty and a smaller stored number is
  // read as 3.
  if (dot.size < 3) return 3;
  return dot.size > cap ? cap : dot.size;
}

// Reads the "." entry back first, so that its cluster and name survive the change of count.
bool set_dir_count(u32 dir, u32 count) {
  Slot dot;
  if (!read_slot(dir, 1, &dot)) return false;
  dot.size = count;
  return write_slot(dir, 1, dot);
}

void init_dir_entry(Slot* s, u8 status, u32 cluster, u32 attr, u32 date, u32 size, const char* name) {
  std::memset(s, 0, sizeof *s);
  s->status = status;
  s->first_cluster = cluster;
  s->attr = attr;
  s->date = date;
  s->size = size;
  copy_name(s->name, name);
  s->name_sum = name_sum(s->name);
}

// Slot of a name in a directory (type NFFS_STATUS_DIR, or 4 for any); -1 none.
long find_file_dir(u32 dir, const char* name, int type) {
  // Starts at slot 1, so "." and ".." are found like other names; that is how paths containing
  // them work. A read error also ends in -1, the same as a name that is not there.
  const u8 sum = name_sum(name);
  const u32 count = dir_count(dir);
  for (u32 s = 1; s < count; ++s) {
    if (s % 65 == 0) continue;
    // Up to 64 sums lie in one slot, so most names are ruled out without loading their own sector.
    if (get_name_sum(dir, s) != sum) continue;
    Slot e;
    if (!read_slot(dir, s, &e)) return -1;
    if (std::strncmp(e.name, name, NFFS_MAX_NAME) != 0) continue;
    if (type == 4 || e.status == type) return s;
  }
  return -1;
}

// A new slot at the end of the directory (with a name-sum slot before it when due).
long alloc_free_entry(u32 dir) {
  // Raises the count but leaves the new slot's contents to the caller, who must write the entry
  // and its name sum in the same transaction.
  const u32 count = dir_count(dir);
  u32 s = count;
  // With a count of 65, slot 65 becomes a name-sum slot, the entry goes to 66 and the count
  // becomes 67. With a count of 64 the entry simply takes slot 64.
  const unsigned need = s % 65 == 0 ? 2 : 1;
  for (unsigned k = 0; k < need; ++k) {
    const u32 slot = s + k;
    // Either of the two slots may be the first of a new cluster, so both are tested. A cluster is
    // added only if the chain does not reach that far yet.
    if (slot % NFFS_SLOTS_PER_CLUSTER == 0 && chain_at(dir, slot / NFFS_SLOTS_PER_CLUSTER) < 0) {
      const long c = alloc_cluster(true);
      if (c < 0) return -1;
      if (!add_new_cluster(dir, static_cast<u32>(c))) return -1;
    }
  }
  if (need == 2) {
    u8 zero[NFFS_SLOT] = {};
    if (!write_raw_slot(dir, s, zero)) return -1;
    ++s;
  }
  if (!set_dir_count(dir, s + 1)) return -1;
  return s;
}

// A directory keeps its first cluster, which holds "." and its count. prev and last are both
// looked up before the table changes, because the cut makes the last one unreachable.
void free_last_cluster(u32 dir) {
  const u32 n = chain_length(dir);
  if (n < 2) return;
  const long prev = chain_at(dir, n - 2), last = chain_at(dir, n - 1);
  if (prev < 0 || last < 0) return;
  FAT_write(static_cast<u32>(prev), kEnd);
  FAT_write(static_cast<u32>(last), kFreeEntry);
  ++gs_fs.free_clusters;
}

// Removes a slot: the last slot takes its place; returns the removed entry's first cluster.
u32 remove_f_internal(u32 dir, u32 s) {
  // Moving the last slot in keeps the directory free of gaps, but slot numbers kept from before
  // the call may now name another entry. 0xFFFFFFFF means either a failure or an entry without
  // clusters. The chain is not freed here; that is left to the caller.
  Fs& f = gs_fs;
  Slot gone;
  if (!read_slot(dir, s, &gone)) return 0xFFFFFFFF;
  u32 count = dir_count(dir);
  const u32 last = count - 1;
  if (s != last) {
    Slot moved;
    if (!read_slot(dir, last, &moved)) return 0xFFFFFFFF;
    write_slot(dir, s, moved);
    set_name_sum(dir, s, moved.name_sum);
    // An open file whose entry was moved must follow it, or store_hdr would write its size to a
    // slot no longer in use.
    for (auto& h : f.hdr)
      if (h.used && h.dir == dir && h.slot == last) h.slot = s;
  }
  --count;
  // The removed last slot was the first of its cluster, so that cluster is now empty.
  if (last % NFFS_SLOTS_PER_CLUSTER == 0) free_last_cluster(dir);
  // A name-sum slot must not be left at the end with nothing after it. Removing from a count of 67
  // gives 66; slot 65 is then last, and the count drops to 65.
  if (count - 1 >= 65 && (count - 1) % 65 == 0) {
    --count;
    if ((count) % NFFS_SLOTS_PER_CLUSTER == 0) free_last_cluster(dir);
  }
  set_dir_count(dir, count);
  return gone.first_cluster ? gone.first_cluster : 0xFFFFFFFF;
}

// ---- paths ---------------------------------------------------------------------------------------------
// Resolves a path to the directory holding its last component and that name.
bool path_resolve(const char* path, u32* dir, char* last) {
  // For "/a/b/c" the search starts at the root, finds "a" there, then "b" in "a", and returns the
  // cluster of "b" with the name "c". The last name is not looked up, so callers can use this for
  // things yet to be created. last needs NFFS_MAX_PATH bytes.
  Fs& f = gs_fs;
  if (!path) return false;
  while (*path == ' ' || *path == '\t') ++path;
  if (!*path || std::strlen(path) >= NFFS_MAX_PATH) return false;
  u32 d = f.cur_dir;
  if (*path == '/' || *path == '\\') d = f.br.root_start;
  char comp[NFFS_MAX_PATH];
  bool have = false;
  const char* p = path;
  for (;;) {
    while (*p == '/' || *p == '\\' || *p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    unsigned n = 0;
    while (*p && *p != '/' && *p != '\\') comp[n++] = *p++;
    while (n && comp[n - 1] == ' ') --n;
    // comp cannot overflow, because the whole path was checked to be shorter than it. Spaces
    // before and after a component have been dropped by now.
    comp[n] = 0;
    if (n > NFFS_MAX_NAME) return false;
    if (have) {
      // A component is looked up once another follows it, and it must then be a directory.
      const long s = find_file_dir(d, last, NFFS_STATUS_DIR);
      if (s < 0) return false;
      Slot e;
      if (!read_slot(d, static_cast<u32>(s), &e) || !data_cluster(e.first_cluster)) return false;
      d = e.first_cluster;
    }
    std::strcpy(last, comp);
    have = true;
  }
  // A path of slashes alone names the directory itself through its "." entry.
  if (!have) std::strcpy(last, ".");
  *dir = d;
  return true;
}

// ---- open files ---------------------------------------------------------------------------------------
bool fid_ok(int fid) { return fid >= 0 && fid < static_cast<int>(NFFS_MAX_OPEN) && gs_fs.of[fid].used; }

// Shrinks only; a size at or above the present one changes nothing. The new size and chain are set
// in the header, so store_hdr has to follow to put them in the directory entry.
int truncate_chain(Hdr& h, u32 size) {
  if (size >= h.size) return FFS_SUCCESS;
  if (size == 0) {
    if (data_cluster(h.first_cluster)) free_chain_no_log(h.first_cluster);
    h.first_cluster = 0;
  } else {
    // Rounded up to whole clusters: one byte more than a cluster keeps 2, and the new end is the
    // cluster at position 1.
    const u32 keep = (size + NFFS_CLUSTER_SIZE - 1) / NFFS_CLUSTER_SIZE;
    const long lastc = chain_at(h.first_cluster, keep - 1);
    if (lastc >= 0) {
      // Read before the end mark overwrites the link, or the tail could no longer be found and
      // freed.
      const long next = chain_next(static_cast<u32>(lastc));
      FAT_write(static_cast<u32>(lastc), kEnd);
      if (next > 0) free_chain_no_log(static_cast<u32>(next));
    }
  }
  h.size = size;
  h.modified = true;
  return FFS_SUCCESS;
}

// Reads the entry first, so name, attributes and date stay as they are.
bool store_hdr(const Hdr& h) {
  Slot e;
  if (!read_slot(h.dir, h.slot, &e)) return false;
  e.first_cluster = h.first_cluster;
  e.size = h.size;
  return write_slot(h.dir, h.slot, e);
}

// The entry e is used only when the file is not open yet. Otherwise the existing header is shared,
// since its size and chain may be newer than what e was read from.
int open_file_internal(int* fid, u32 dir, u32 slot, const Slot& e, bool rd, bool wr, bool append) {
  Fs& f = gs_fs;
  int o = -1;
  for (unsigned i = 0; i < NFFS_MAX_OPEN && o < 0; ++i)
    if (!f.of[i].used) o = static_cast<int>(i);
  if (o < 0) return FFS_MAXOPEN;
  int h = -1;
  for (unsigned i = 0; i < NFFS_MAX_OPEN && h < 0; ++i)
    if (f.hdr[i].used && f.hdr[i].dir == dir && f.hdr[i].slot == slot) h = static_cast<int>(i);
  if (h < 0) {
    for (unsigned i = 0; i < NFFS_MAX_OPEN && h < 0; ++i)
      if (!f.hdr[i].used) h = static_cast<int>(i);
    if (h < 0) return FFS_MAXOPEN;
    Hdr& n = f.hdr[h];
    n = Hdr{};
    n.used = true;
    n.dir = dir;
    n.slot = slot;
    // A first cluster outside the data area makes the file open as empty, so reads and writes do
    // not follow it.
    n.first_cluster = data_cluster(e.first_cluster) ? e.first_cluster : 0;
    n.size = n.first_cluster ? e.size : 0;
  }
  ++f.hdr[h].opencnt;
  f.of[o] = OFile{true, static_cast<unsigned>(h), 0, rd, wr, append};
  *fid = o;
  return FFS_SUCCESS;
}

bool mounted() { return gs_fs.mounted; }

// ---- consistency check ------------------------------------------------------------------------------
bool marked(u32 c) { return gs_fs.check_bitmap[c / 8] >> (c % 8) & 1; }
// Cluster 19 is bit 3 of byte 2. The caller must have checked the range with data_cluster.
void mark(u32 c) { gs_fs.check_bitmap[c / 8] |= static_cast<u8>(1u << (c % 8)); }

// Walks `need` clusters of a chain, marking them; returns how many were good.
// A bad link ends the chain after the last good cluster; a longer chain is ended.
u32 check_chain(u32 first, u32 need) {
  if (need == 0) return 0;
  // A first cluster that is already marked belongs to a file or directory checked earlier, which
  // keeps it; this one gets nothing.
  if (!data_cluster(first) || marked(first)) return 0;
  u32 c = first, good = 0;
  for (;;) {
    mark(c);
    ++good;
    // The surplus is cut off but not freed here. For 5, 6, 7, 8 with a need of 3, cluster 7 gets
    // the end mark and 8 stays unmarked, for nffs_Check to free at the end unless something else
    // reaches it.
    if (good == need) {
      const u16 v = FAT_read(c);
      if (v != kEnd) {
        FAT_write(c, kEnd);
        ffs_panic("chain longer than its size ended");
      }
      return good;
    }
    const long n = chain_next(c);
    // A marked next cluster means that the chain runs back into itself or into another chain; both
    // are cut in the same way.
    if (n <= 0 || marked(static_cast<u32>(n))) {
      FAT_write(c, kEnd);
      ffs_panic("broken chain ended");
      return good;
    }
    c = static_cast<u32>(n);
  }
}

// check_dir and check_entries call each other, one level deeper for each subdirectory.
bool check_dir(u32 dir, u32 parent, unsigned depth);

// Needs the directory's own chain checked and marked beforehand, which check_dir does, so that no
// entry in it can claim those clusters.
void check_entries(u32 dir, unsigned depth) {
  // A repeated name at the end is removed (a trailing name-sum slot first).
  for (;;) {
    const u32 count = dir_count(dir);
    if (count <= 3) break;
    Slot last;
    if (!read_slot(dir, count - 1, &last)) break;
    bool dup = false;
    for (u32 s = 3; s + 1 < count && !dup; ++s) {
      if (s % 65 == 0) continue;
      Slot e;
      if (read_slot(dir, s, &e) && e.name_sum == last.name_sum && std::strcmp(e.name, last.name) == 0) dup = true;
    }
    if (!dup) break;
    ffs_panic("repeated name removed");
    remove_f_internal(dir, count - 1);
  }
  // The count is read anew on each pass because a removal shrinks it. After a removal s stays put,
  // so the entry moved into the slot is checked as well.
  for (u32 s = 3; s < dir_count(dir);) {
    if (s % 65 == 0) {
      ++s;
      continue;
    }
    Slot e;
    if (!read_slot(dir, s, &e)) break;
    // The name in the entry is taken as right, and the sum is made to match it.
    if (static_cast<int>(get_name_sum(dir, s)) != name_sum(e.name)) {
      set_name_sum(dir, s, name_sum(e.name));
      ffs_panic("name sum repaired");
    }
    if (e.status == NFFS_STATUS_DIR) {
      if (!check_dir(e.first_cluster, dir, depth + 1)) {
        ffs_panic("directory removed");
        remove_f_internal(dir, s);
        continue;  // the last slot moved in here
      }
    } else if (e.status == NFFS_STATUS_FILE) {
      // Clusters needed, rounded up: size 0 needs none, size 1 needs one.
      const u32 need = (e.size + NFFS_CLUSTER_SIZE - 1) / NFFS_CLUSTER_SIZE;
      const u32 good = check_chain(e.first_cluster, need);
      if (good < need) {
        // The file keeps as many whole clusters as were good, which is less than its old size
        // because good is below need.
        e.size = good * NFFS_CLUSTER_SIZE;
        if (good == 0) e.first_cluster = 0;
        write_slot(dir, s, e);
        ffs_panic("file cut to its good clusters");
      } else if (need == 0 && e.first_cluster != 0) {
        e.first_cluster = 0;
        write_slot(dir, s, e);
        ffs_panic("empty file's cluster dropped");
      }
    } else {
      ffs_panic("slot of unknown kind removed");
      remove_f_internal(dir, s);
      continue;
    }
    ++s;
  }
}

// Checks one directory; false when it is not a sound directory of `parent`.
bool check_dir(u32 dir, u32 parent, unsigned depth) {
  // A directory that is already marked was reached by another path. Refusing it keeps each
  // directory under one parent and ends the recursion if the tree loops.
  if (depth > kMaxDepth || !data_cluster(dir) || marked(dir)) return false;
  Slot dot, dotdot;
  if (!read_slot(dir, 1, &dot) || !read_slot(dir, 2, &dotdot)) return false;
  // The ".." entry has to name the directory this one was found in; the root names itself.
  if (dot.status != NFFS_STATUS_DIR || dotdot.status != NFFS_STATUS_DIR || dotdot.first_cluster != parent) return false;
  const u32 count = dot.size < 3 ? 3 : dot.size;
  const u32 need = (count + NFFS_SLOTS_PER_CLUSTER - 1) / NFFS_SLOTS_PER_CLUSTER;
  const u32 good = check_chain(dir, need);
  // The count is lowered to what the good clusters hold. good is at least 1 here, since the first
  // cluster was tested above.
  if (good < need) {
    dot.size = good * NFFS_SLOTS_PER_CLUSTER;
    ffs_panic("directory cut to its good clusters");
  }
  if (dot.size < 3 || dot.first_cluster != dir) {
    dot.size = dot.size < 3 ? 3 : dot.size;
    dot.first_cluster = dir;
    ffs_panic("directory count repaired");
  }
  // Written before the entries are checked, because check_entries reads the count back from the
  // flash form.
  write_slot(dir, 1, dot);
  check_entries(dir, depth);
  return true;
}

}  // namespace

// ---- volume -----------------------------------------------------------------------------------------------

void nffs_PowerOnReset() {
  // Cached changes and open handles are dropped without being written, and the translation layer
  // is not told.
  gs_fs = Fs{};
  forget_hint();
}

// Names the first sector of one free cluster, answering from the table sectors already in the
// cache, so it causes no device access itself. A first sector of 0 means that none was found; the
// return value is 0 either way.
int ffsNotUsedArea(int vp_Drv, u32* pp_FirstSector, u32* pp_CacheCluster) {
  Fs& f = gs_fs;
  *pp_CacheCluster = f.mounted ? f.br.fat_disk_cache_start : 0xFFFFFFFF;  // none known while not mounted
  *pp_FirstSector = 0;
  if (vp_Drv != 0 || !f.mounted) return 0;
  for (auto& s : f.fat) {
    if (!s.valid) continue;
    for (u32 k = 1; k <= NFFS_FAT_PER_SECTOR; ++k) {
      // Starts one past the index found last and wraps within the sector, so repeated calls move
      // through the free clusters and do not keep naming the same one.
      const u32 i = (f.not_used_clu_srch_ptr + k) % NFFS_FAT_PER_SECTOR;
      const u32 c = s.tsec * NFFS_FAT_PER_SECTOR + i;
      if (data_cluster(c) && get16(s.data + 4 + 2 * i) == kFreeEntry) {
        f.not_used_clu_srch_ptr = i;
        *pp_FirstSector = c * NFFS_SECTORS_IN_CLUSTER;
        return 0;
      }
    }
  }
  return 0;
}

int nffs_FormatVol(int vp_Drv) {
  if (vp_Drv != 0) return FFS_MEDIAERR;
  gs_fs = Fs{};
  forget_hint();
  if (ftl_format(0) != FTL_OK || ftl_open(0) != FTL_OK) return FFS_MEDIAERR;
  FTL_STAT st{};
  ftl_stat(0, &st);
  BOOTRECORD_T& br = gs_fs.br;
  br.signature = NFFS_SIGNATURE;
  br.cluster_size = NFFS_CLUSTER_SIZE;
  // Rounded down, so sectors at the end that do not fill a cluster are left unused.
  br.num_clusters = st.NumSector / NFFS_SECTORS_IN_CLUSTER;
  br.sectors_in_cluster = NFFS_SECTORS_IN_CLUSTER;
  br.dir_entry_size = NFFS_SLOT;
  br.FAT_start_sector = 1;
  br.num_FAT_sectors = (br.num_clusters + NFFS_FAT_PER_SECTOR - 1) / NFFS_FAT_PER_SECTOR;
  br.num_ECC_sectors = 0;
  br.fat_disk_cache_start = 1;
  br.num_fat_disk_cache_sectors = NFFS_SECTORS_IN_CLUSTER;
  br.num_fat_disk_cache_clusters = 1;
  br.root_start = 2;
  u8 sec[NFFS_SECTOR];
  std::memset(sec, 0xFF, sizeof sec);
  // The order of these words is the format on flash and must match the list of fields in
  // nffs_MountVol.
  const u32 f[12] = {br.signature,
                     br.cluster_size,
                     br.num_clusters,
                     br.sectors_in_cluster,
                     br.dir_entry_size,
                     br.FAT_start_sector,
                     br.num_FAT_sectors,
                     br.num_ECC_sectors,
                     br.fat_disk_cache_start,
                     br.num_fat_disk_cache_sectors,
                     br.num_fat_disk_cache_clusters,
                     br.root_start};
  for (unsigned i = 0; i < 12; ++i) put32(sec + 4 * i, f[i]);
  // Covers the twelve words, 12 * 4 = 48 bytes, and is stored right behind them.
  br.ecc = crc32(sec, 48);
  put32(sec + 48, br.ecc);
  ftl_begin_tr(0, 0);
  if (dev_write(0, sec) != FFS_SUCCESS) return FFS_MEDIAERR;
  for (u32 t = 0; t < br.num_FAT_sectors; ++t) {
    std::memset(sec, 0xFF, sizeof sec);
    put16(sec, static_cast<u16>(t));
    put16(sec + 2, 0);
    for (u32 i = 0; i < NFFS_FAT_PER_SECTOR; ++i) {
      const u32 c = t * NFFS_FAT_PER_SECTOR + i;
      // The other entries keep the 0xFFFF from the fill above, which marks them free.
      if (c <= br.root_start) put16(sec + 4 + 2 * i, kEnd);  // boot and table, disk cache, root
    }
    if (dev_write(br.FAT_start_sector + t, sec) != FFS_SUCCESS) return FFS_MEDIAERR;
  }
  // Root: name-sum slot, "." (count 3) and ".." (itself).
  std::memset(sec, 0, sizeof sec);
  gs_fs.mounted = false;
  const u32 root = br.root_start;
  // The root's first sector is put together by hand at slots 1 and 2; the zeros elsewhere also
  // serve as the empty name-sum slot 0.
  u8 dir[NFFS_SECTOR] = {};
  Slot dot, dotdot;
  init_dir_entry(&dot, NFFS_STATUS_DIR, root, 0, 0, 3, ".");
  init_dir_entry(&dotdot, NFFS_STATUS_DIR, root, 0, 0, 0, "..");
  for (int k = 0; k < 2; ++k) {
    const Slot& s = k == 0 ? dot : dotdot;
    u8* p = dir + NFFS_SLOT * (k + 1);
    p[0] = s.status;
    p[1] = s.name_sum;
    put32(p + 4, s.first_cluster);
    put32(p + 16, s.size);
    std::memcpy(p + 20, s.name, 43);
    dir[k] = s.name_sum;  // name sums of slots 1 and 2
  }
  if (dev_write(root * NFFS_SECTORS_IN_CLUSTER, dir) != FFS_SUCCESS) return FFS_MEDIAERR;
  if (ftl_commit_tr(0) != FTL_OK) return FFS_MEDIAERR;
  ftl_close(0);
  // Everything used for formatting is cleared, so the volume has to be mounted before use.
  gs_fs = Fs{};
  return FFS_SUCCESS;
}

int nffs_MountVol(int vp_Drv) {
  if (vp_Drv != 0) return FFS_MEDIAERR;
  Fs& f = gs_fs;
  if (f.mounted) return FFS_MOUNTED;
  f = Fs{};
  forget_hint();
  const int o = ftl_open(0);
  // A translation layer that is already open is accepted, since a mount refused further down
  // returns without closing it.
  if (o != FTL_OK && o != FTL_ALREADY_OPEN) return o == FTL_NO_MAP ? FFS_FORMATERR : FFS_MEDIAERR;
  FTL_STAT st{};
  ftl_stat(0, &st);
  u8 sec[NFFS_SECTOR];
  if (dev_read(0, sec) != FFS_SUCCESS) return FFS_MEDIAERR;
  BOOTRECORD_T& br = f.br;
  u32* fields[12] = {&br.signature,
                     &br.cluster_size,
                     &br.num_clusters,
                     &br.sectors_in_cluster,
                     &br.dir_entry_size,
                     &br.FAT_start_sector,
                     &br.num_FAT_sectors,
                     &br.num_ECC_sectors,
                     &br.fat_disk_cache_start,
                     &br.num_fat_disk_cache_sectors,
                     &br.num_fat_disk_cache_clusters,
                     &br.root_start};
  // Reads the words in the order nffs_FormatVol wrote them. Nothing may use them until the test
  // below has passed.
  for (unsigned i = 0; i < 12; ++i) *fields[i] = get32(sec + 4 * i);
  br.ecc = get32(sec + 48);
  // The boot record is used only when its CRC and its geometry hold.
  const bool sane = br.ecc == crc32(sec, 48) && br.signature == NFFS_SIGNATURE &&
                    br.cluster_size == NFFS_CLUSTER_SIZE && br.sectors_in_cluster == NFFS_SECTORS_IN_CLUSTER &&
                    br.dir_entry_size == NFFS_SLOT && br.num_clusters <= st.NumSector / NFFS_SECTORS_IN_CLUSTER &&
                    br.num_clusters <= 8 * sizeof f.check_bitmap && br.FAT_start_sector >= 1 &&
                    br.num_FAT_sectors == (br.num_clusters + NFFS_FAT_PER_SECTOR - 1) / NFFS_FAT_PER_SECTOR &&
                    br.FAT_start_sector + br.num_FAT_sectors <= br.root_start * NFFS_SECTORS_IN_CLUSTER &&
                    br.root_start >= 1 && br.root_start + 1 < br.num_clusters &&
                    br.fat_disk_cache_start < br.root_start;
  // Clears the state so that refused geometry does not stay behind in gs_fs.
  if (!sane) {
    f = Fs{};
    return FFS_FORMATERR;
  }
  f.mounted = true;
  f.cur_dir = br.root_start;
  f.clu_srch_ptr = br.root_start;
  for (u32 c = br.root_start; c < br.num_clusters; ++c)
    if (FAT_read(c) == kFreeEntry) ++f.free_clusters;
  // Registered last, when the geometry and the table cache that the probe reads are in place.
  ftl_SetFreeAreaProbe(ffsNotUsedArea);
  return FFS_SUCCESS;
}

int nffs_SyncVol(int vp_Drv) {
  if (vp_Drv != 0 || !mounted()) return FFS_NOTMOUNTED;
  // The empty transaction is enough: ending it writes both caches and commits if anything was
  // written.
  ffs_begin_tr();
  return ffs_end_tr();
}

int nffs_UmountVol(int vp_Drv) {
  if (vp_Drv != 0 || !mounted()) return FFS_NOTMOUNTED;
  // Cached changes must go out while the translation layer is still open. An error is returned,
  // but the volume is unmounted all the same.
  ffs_begin_tr();
  const int r = ffs_end_tr();
  ftl_close(0);
  ftl_SetFreeAreaProbe(nullptr);
  gs_fs = Fs{};
  return r;
}

int nffs_GetVolInfo(int vp_Drv, VOL_INFO* pp_Info) {
  if (vp_Drv != 0 || !mounted()) return FFS_NOTMOUNTED;
  const Fs& f = gs_fs;
  // Counts the data area with the root directory in it, so a freshly formatted volume shows one
  // used cluster.
  pp_Info->NumClusters = f.br.num_clusters - f.br.root_start;
  pp_Info->ClusterSize = f.br.cluster_size;
  pp_Info->FreeClusters = f.free_clusters;
  pp_Info->UsedClusters = pp_Info->NumClusters - f.free_clusters;
  u32 n = 0;
  for (const auto& o : f.of) n += o.used;
  pp_Info->NumOpened = n;
  return FFS_SUCCESS;
}

// ---- files ---------------------------------------------------------------------------------------------------

int nffs_OpenFile(const char* pp_Path, const char* pp_Mode, int* pp_Fid) {
  if (!mounted()) return FFS_NOTMOUNTED;
  if (!pp_Mode || !pp_Fid) return FFS_ERROR;
  const bool plus = std::strchr(pp_Mode, '+') != nullptr;
  const char m = pp_Mode[0];
  // The first letter decides, and a '+' anywhere adds the missing direction: "r" reads, "w" and
  // "a" write, "r+" does both. Other letters after the first are ignored.
  if (m != 'r' && m != 'w' && m != 'a') return FFS_PERMISSIONERR;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name) || !name[0] || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
    return FFS_INVALIDPATH;
  // Looks for any kind of entry, so that a directory of this name is refused and no file is
  // created beside it.
  long s = find_file_dir(dir, name, 4);
  Slot e;
  if (s >= 0) {
    if (!read_slot(dir, static_cast<u32>(s), &e)) return FFS_MEDIAERR;
    if (e.status != NFFS_STATUS_FILE) return FFS_PERMISSIONERR;
  } else if (m == 'r') {
    return FFS_NOTFOUND;
  }
  ffs_begin_tr();
  if (s < 0) {
    s = alloc_free_entry(dir);
    if (s < 0) {
      ffs_end_tr();
      return FFS_FULL;
    }
    // A new file has no cluster; nffs_WriteFile allocates the first one.
    init_dir_entry(&e, NFFS_STATUS_FILE, 0, FM_NORMAL, 0, 0, name);
    write_slot(dir, static_cast<u32>(s), e);
    set_name_sum(dir, static_cast<u32>(s), e.name_sum);
  }
  int fid;
  int r = open_file_internal(&fid, dir, static_cast<u32>(s), e, m == 'r' || plus, m != 'r' || plus, m == 'a');
  if (r == FFS_SUCCESS && m == 'w') {
    Hdr& h = gs_fs.hdr[gs_fs.of[fid].hdr];
    // opencnt already includes this handle, so above 1 means that someone else has the file open.
    // Its data is then not cut off, and the new handle is given back.
    if (h.opencnt > 1 && h.size > 0) {
      nffs_CloseFile(fid);
      ffs_end_tr();
      return FFS_PERMISSIONERR;
    }
    truncate_chain(h, 0);
    store_hdr(h);
  }
  const int c = ffs_end_tr();
  if (r == FFS_SUCCESS) *pp_Fid = fid;
  return r != FFS_SUCCESS ? r : c;
}

// No file data is written here, because nffs_WriteFile ends its own transaction. The last close
// also carries out a removal that nffs_RemoveFile put off.
int nffs_CloseFile(int vp_Fid) {
  if (!fid_ok(vp_Fid)) return FFS_NOTOPENED;
  Fs& f = gs_fs;
  Hdr& h = f.hdr[f.of[vp_Fid].hdr];
  f.of[vp_Fid] = OFile{};
  int r = FFS_SUCCESS;
  if (--h.opencnt == 0) {
    if (h.deleted) {
      ffs_begin_tr();
      // The slot comes from the header, which was kept up to date if other removals moved the
      // entry.
      const u32 first = remove_f_internal(h.dir, h.slot);
      if (first != 0xFFFFFFFF && data_cluster(first)) free_chain_no_log(first);
      r = ffs_end_tr();
    }
    h = Hdr{};
  }
  return r;
}

// Reaching the end of the file is no error: the call succeeds with *pp_Done below vp_Count. After
// a device error *pp_Done and the offset still cover what was copied before it.
int nffs_ReadFile(int vp_Fid, void* pp_Buf, u32 vp_Count, u32* pp_Done) {
  *pp_Done = 0;
  if (!fid_ok(vp_Fid)) return FFS_NOTOPENED;
  OFile& o = gs_fs.of[vp_Fid];
  if (!o.rd) return FFS_PERMISSIONERR;
  const Hdr& h = gs_fs.hdr[o.hdr];
  u8* out = static_cast<u8*>(pp_Buf);
  while (*pp_Done < vp_Count && o.rwoffset < h.size) {
    const long c = chain_at(h.first_cluster, o.rwoffset / NFFS_CLUSTER_SIZE);
    if (c < 0) return FFS_MEDIAERR;
    const u32 in = o.rwoffset % NFFS_CLUSTER_SIZE;
    const u32 sector = static_cast<u32>(c) * NFFS_SECTORS_IN_CLUSTER + in / NFFS_SECTOR;
    const u8* p = getblk(sector, true);
    if (!p) return FFS_MEDIAERR;
    // Each pass stays within one sector. With 512-byte sectors, offset 500 gives at most 12 bytes,
    // and the next pass starts at a sector boundary.
    u32 n = NFFS_SECTOR - in % NFFS_SECTOR;
    if (n > vp_Count - *pp_Done) n = vp_Count - *pp_Done;
    if (n > h.size - o.rwoffset) n = h.size - o.rwoffset;
    std::memcpy(out + *pp_Done, p + in % NFFS_SECTOR, n);
    *pp_Done += n;
    o.rwoffset += n;
  }
  return FFS_SUCCESS;
}

int nffs_WriteFile(int vp_Fid, const void* pp_Buf, u32 vp_Count, u32* pp_Done) {
  *pp_Done = 0;
  if (!fid_ok(vp_Fid)) return FFS_NOTOPENED;
  Fs& f = gs_fs;
  OFile& o = f.of[vp_Fid];
  if (!o.wr) return FFS_PERMISSIONERR;
  Hdr& h = f.hdr[o.hdr];
  // Done at the start of each call, so an append goes to the present end even after a seek or a
  // write through another handle.
  if (o.append) o.rwoffset = h.size;
  // The offset can lie past the end if the file was shortened after it was set.
  if (o.rwoffset > h.size) o.rwoffset = h.size;
  const u8* in = static_cast<const u8*>(pp_Buf);
  ffs_begin_tr();
  int r = FFS_SUCCESS;
  while (*pp_Done < vp_Count) {
    const u32 ci = o.rwoffset / NFFS_CLUSTER_SIZE;
    long c = h.first_cluster ? chain_at(h.first_cluster, ci) : -1;
    if (c < 0) {
      // Growing is right only when the wanted position is just past the chain. With 3 clusters,
      // position 3 is added; if the chain can be followed for only 2, position 3 is an error.
      if (h.first_cluster && ci != chain_length(h.first_cluster)) {
        r = FFS_MEDIAERR;  // a broken chain is not extended
        break;
      }
      if (ftl_q_max_write(0) < 4) store_hdr(h);  // the entry matches the chain at a checkpoint
      if ((r = ffs_checkpoint()) != FFS_SUCCESS) break;
      c = alloc_cluster(false);
      if (c < 0) {
        r = FFS_FULL;
        break;
      }
      if (!h.first_cluster)
        h.first_cluster = static_cast<u32>(c);
      else if (!add_new_cluster(h.first_cluster, static_cast<u32>(c))) {
        r = FFS_MEDIAERR;
        break;
      }
      // At this point c is the tail of the chain and holds no file data yet.
      h.modified = true;
    }
    const u32 off = o.rwoffset % NFFS_CLUSTER_SIZE;
    const u32 sector = static_cast<u32>(c) * NFFS_SECTORS_IN_CLUSTER + off / NFFS_SECTOR;
    u32 n = NFFS_SECTOR - off % NFFS_SECTOR;
    if (n > vp_Count - *pp_Done) n = vp_Count - *pp_Done;
    const bool whole = n == NFFS_SECTOR;
    // A sector of the file not yet written holds nothing worth reading.
    const bool beyond = o.rwoffset - off % NFFS_SECTOR >= h.size;
    // The old contents matter only for a partial write into a sector that already holds file data.
    // Otherwise the device read is saved.
    u8* p = getblk(sector, !whole && !beyond);
    if (!p) {
      r = FFS_MEDIAERR;
      break;
    }
    std::memcpy(p + off % NFFS_SECTOR, in + *pp_Done, n);
    buf_modified(sector);
    *pp_Done += n;
    o.rwoffset += n;
    // Raised piece by piece, so that a break or a checkpoint in mid-write finds a size that
    // matches the data written so far.
    if (o.rwoffset > h.size) {
      h.size = o.rwoffset;
      h.modified = true;
    }
  }
  // Also done after an error, so that the part reported in *pp_Done belongs to the file.
  store_hdr(h);
  const int e = ffs_end_tr();
  return r != FFS_SUCCESS ? r : e;
}

int nffs_SeekFile(int vp_Fid, int vp_Whence, s32 vp_Offset, u32* pp_Size, u32* pp_Pos) {
  if (vp_Fid < 0 || vp_Fid >= static_cast<int>(NFFS_MAX_OPEN)) return FFS_INVALIDFID;
  if (!fid_ok(vp_Fid)) return FFS_NOTOPENED;
  OFile& o = gs_fs.of[vp_Fid];
  const Hdr& h = gs_fs.hdr[o.hdr];
  // 64 bits wide, so adding a negative offset to an unsigned size cannot wrap.
  s64 base;
  if (vp_Whence == 0)
    base = 0;
  else if (vp_Whence == 1)
    base = o.rwoffset;
  else if (vp_Whence == 2)
    base = h.size;
  else
    return FFS_POSITIONERR;
  s64 pos = base + vp_Offset;
  if (pos < 0) pos = 0;
  *pp_Size = h.size;
  *pp_Pos = static_cast<u32>(pos);
  // The stored offset stops at the end of the file, while *pp_Pos reports the position asked for:
  // size 100 and 20 past the end report 120 and store 100.
  o.rwoffset = pos > h.size ? h.size : static_cast<u32>(pos);
  ffs_begin_tr();
  return ffs_end_tr();
}

int nffs_TruncateFile(int vp_Fid, u32 vp_Size) {
  if (!fid_ok(vp_Fid)) return FFS_NOTOPENED;
  Hdr& h = gs_fs.hdr[gs_fs.of[vp_Fid].hdr];
  // Refused while another handle is open on the file, whose offset may lie in the part to be cut.
  if (h.opencnt > 1) return FFS_PERMISSIONERR;
  if (vp_Size >= h.size) return FFS_SUCCESS;
  ffs_begin_tr();
  truncate_chain(h, vp_Size);
  store_hdr(h);
  return ffs_end_tr();
}

int nffs_RemoveFile(const char* pp_Path) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name)) return FFS_INVALIDPATH;
  const long s = find_file_dir(dir, name, NFFS_STATUS_FILE);
  if (s < 0) return FFS_NOTFOUND;
  // An open file is only flagged. Its entry and clusters stay, and its name can still be found,
  // until the last handle closes.
  for (auto& h : gs_fs.hdr)
    if (h.used && h.dir == dir && h.slot == static_cast<u32>(s)) {
      h.deleted = true;  // removed at its last close
      return FFS_SUCCESS;
    }
  ffs_begin_tr();
  const u32 first = remove_f_internal(dir, static_cast<u32>(s));
  if (first != 0xFFFFFFFF && data_cluster(first)) free_chain_no_log(first);
  return ffs_end_tr();
}

int nffs_GetFileSize(const char* pp_Path, u32* pp_Size) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name)) return FFS_INVALIDPATH;
  const long s = find_file_dir(dir, name, NFFS_STATUS_FILE);
  if (s < 0) return FFS_NOTFOUND;
  // The header of an open file is asked first, since it holds the size that writes are updating.
  for (const auto& h : gs_fs.hdr)
    if (h.used && h.dir == dir && h.slot == static_cast<u32>(s)) {
      *pp_Size = h.size;
      return FFS_SUCCESS;
    }
  Slot e;
  if (!read_slot(dir, static_cast<u32>(s), &e)) return FFS_MEDIAERR;
  *pp_Size = data_cluster(e.first_cluster) ? e.size : 0;
  return FFS_SUCCESS;
}

// ---- directories ---------------------------------------------------------------------------------------------

int nffs_CreateDir(const char* pp_Path) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name) || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return FFS_INVALIDPATH;
  if (find_file_dir(dir, name, 4) >= 0) return FFS_FILEEXIST;
  ffs_begin_tr();
  // The cluster comes first, because it can simply be given back if the directory has no room for
  // the entry.
  const long c = alloc_cluster(true);
  if (c < 0) {
    ffs_end_tr();
    return FFS_FULL;
  }
  const long s = alloc_free_entry(dir);
  if (s < 0) {
    free_chain_no_log(static_cast<u32>(c));
    ffs_end_tr();
    return FFS_FULL;
  }
  const u32 nd = static_cast<u32>(c);
  u8 zero[NFFS_SLOT] = {};
  // Not read from the device: whatever a newly allocated cluster held before is of no use.
  u8* first = getblk(nd * NFFS_SECTORS_IN_CLUSTER, false);
  if (!first) {
    ffs_end_tr();
    return FFS_MEDIAERR;
  }
  std::memset(first, 0, NFFS_SECTOR);
  buf_modified(nd * NFFS_SECTORS_IN_CLUSTER);
  write_raw_slot(nd, 0, zero);
  Slot dot, dotdot, e;
  init_dir_entry(&dot, NFFS_STATUS_DIR, nd, 0, 0, 3, ".");
  // ".." holds the parent's cluster, which nffs_Pwd, nffs_Rename and check_dir rely on. Its size
  // is unused, as the count is kept in ".".
  init_dir_entry(&dotdot, NFFS_STATUS_DIR, dir, 0, 0, 0, "..");
  write_slot(nd, 1, dot);
  write_slot(nd, 2, dotdot);
  set_name_sum(nd, 1, dot.name_sum);
  set_name_sum(nd, 2, dotdot.name_sum);
  init_dir_entry(&e, NFFS_STATUS_DIR, nd, 0, 0, 0, name);
  write_slot(dir, static_cast<u32>(s), e);
  set_name_sum(dir, static_cast<u32>(s), e.name_sum);
  return ffs_end_tr();
}

int nffs_RemoveDir(const char* pp_Path) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name) || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return FFS_INVALIDPATH;
  const long s = find_file_dir(dir, name, NFFS_STATUS_DIR);
  if (s < 0) return FFS_NOTFOUND;
  Slot e;
  if (!read_slot(dir, static_cast<u32>(s), &e)) return FFS_MEDIAERR;
  // A count above 3 means entries besides "." and "..".
  if (data_cluster(e.first_cluster) && dir_count(e.first_cluster) > 3) return FFS_DIRBUSY;
  // Removing the current directory would leave cur_dir pointing at freed clusters; the loop below
  // does the same for open directory handles.
  if (e.first_cluster == gs_fs.cur_dir) return FFS_DIRBUSY;
  for (const auto& d : gs_fs.dh)
    if (d.used && d.dir == e.first_cluster) return FFS_DIRBUSY;
  ffs_begin_tr();
  const u32 first = remove_f_internal(dir, static_cast<u32>(s));
  if (first != 0xFFFFFFFF && data_cluster(first)) free_chain_no_log(first);
  return ffs_end_tr();
}

int nffs_ChangeDir(const char* pp_Path) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name)) return FFS_INVALIDPATH;
  // "/" arrives here as "." in the root and ".." as the parent's entry, so neither needs a case of
  // its own.
  const long s = find_file_dir(dir, name, NFFS_STATUS_DIR);
  if (s < 0) return FFS_NOTFOUND;
  Slot e;
  if (!read_slot(dir, static_cast<u32>(s), &e) || !data_cluster(e.first_cluster)) return FFS_MEDIAERR;
  gs_fs.cur_dir = e.first_cluster;
  return FFS_SUCCESS;
}

int nffs_Pwd(char* pp_Buf, unsigned vp_Size) {
  if (!mounted()) return FFS_NOTMOUNTED;
  if (!pp_Buf || vp_Size < 2) return FFS_ERROR;
  // From the leaf up: each directory's name is found in its parent by first cluster.
  char path[NFFS_MAX_PATH] = "";
  u32 d = gs_fs.cur_dir;
  // Each level puts its name in front: with "b" inside "a", the path grows from "/b" to "/a/b".
  for (unsigned depth = 0; d != gs_fs.br.root_start; ++depth) {
    Slot dd;
    if (depth > kMaxDepth || !read_slot(d, 2, &dd) || !data_cluster(dd.first_cluster)) return FFS_MEDIAERR;
    const u32 parent = dd.first_cluster, count = dir_count(parent);
    bool found = false;
    for (u32 s = 3; s < count && !found; ++s) {
      Slot e;
      if (s % 65 == 0 || !read_slot(parent, s, &e)) continue;
      if (e.status == NFFS_STATUS_DIR && e.first_cluster == d) {
        char tmp[NFFS_MAX_PATH];
        // The 2 stands for the slash and the terminating NUL.
        if (std::strlen(e.name) + std::strlen(path) + 2 >= sizeof tmp) return FFS_ERROR;
        std::strcpy(tmp, "/");
        std::strcat(tmp, e.name);
        std::strcat(tmp, path);
        std::strcpy(path, tmp);
        found = true;
      }
    }
    if (!found) return FFS_MEDIAERR;
    d = parent;
  }
  if (!path[0]) std::strcpy(path, "/");
  if (std::strlen(path) + 1 > vp_Size) return FFS_ERROR;
  std::strcpy(pp_Buf, path);
  return FFS_SUCCESS;
}

int nffs_Rename(const char* pp_Old, const char* pp_New) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 sd, td;
  char sname[NFFS_MAX_PATH], tname[NFFS_MAX_PATH];
  if (!path_resolve(pp_Old, &sd, sname) || !path_resolve(pp_New, &td, tname)) return FFS_INVALIDPATH;
  if (!std::strcmp(tname, ".") || !std::strcmp(tname, "..") || !tname[0]) return FFS_INVALIDPATH;
  const long s = find_file_dir(sd, sname, 4);
  // Slots 1 and 2 are "." and "..", which must keep their names and places.
  if (s < 0 || s < 3) return FFS_NOTFOUND;
  Slot e;
  if (!read_slot(sd, static_cast<u32>(s), &e)) return FFS_MEDIAERR;
  // An open file's header is tied to its directory and slot, and a move would leave it behind.
  for (const auto& h : gs_fs.hdr)
    if (h.used && h.dir == sd && h.slot == static_cast<u32>(s)) return FFS_DIRBUSY;
  // Within one directory the entry stays in its slot; only the name and its sum change.
  if (sd == td) {
    if (!std::strcmp(sname, tname)) return FFS_SUCCESS;
    if (find_file_dir(td, tname, 4) >= 0) return FFS_FILEEXIST;
    ffs_begin_tr();
    copy_name(e.name, tname);
    e.name_sum = name_sum(e.name);
    write_slot(sd, static_cast<u32>(s), e);
    set_name_sum(sd, static_cast<u32>(s), e.name_sum);
    return ffs_end_tr();
  }
  if (e.status == NFFS_STATUS_DIR) {
    // Not into itself or below it.
    u32 d = td;
    // Climbs from the target directory through "..". Meeting the moved directory on the way means
    // the target lies inside it, and the move would cut that subtree off from the root.
    for (unsigned k = 0; k <= kMaxDepth && d != gs_fs.br.root_start; ++k) {
      if (d == e.first_cluster) return FFS_INVALIDPATH;
      Slot dd;
      if (!read_slot(d, 2, &dd)) return FFS_MEDIAERR;
      d = dd.first_cluster;
    }
    if (d == e.first_cluster) return FFS_INVALIDPATH;
  }
  if (find_file_dir(td, tname, 4) >= 0) return FFS_FILEEXIST;
  ffs_begin_tr();
  // The new entry is made before the old one is removed, so running out of space leaves the old
  // name untouched. The directories differ here, so slot s does not shift.
  const long ns = alloc_free_entry(td);
  if (ns < 0) {
    ffs_end_tr();
    return FFS_FULL;
  }
  copy_name(e.name, tname);
  e.name_sum = name_sum(e.name);
  write_slot(td, static_cast<u32>(ns), e);
  set_name_sum(td, static_cast<u32>(ns), e.name_sum);
  if (e.status == NFFS_STATUS_DIR && data_cluster(e.first_cluster)) {
    Slot dd;
    if (read_slot(e.first_cluster, 2, &dd)) {
      // Without this, ".." would lead to the old parent and check_dir would reject the directory.
      dd.first_cluster = td;
      write_slot(e.first_cluster, 2, dd);
    }
  }
  // The returned cluster is ignored on purpose: the chain now belongs to the new entry and must
  // not be freed.
  remove_f_internal(sd, static_cast<u32>(s));
  return ffs_end_tr();
}

int nffs_OpenDir(const char* pp_Path, int* pp_Handle) {
  if (!mounted()) return FFS_NOTMOUNTED;
  u32 dir;
  char name[NFFS_MAX_PATH];
  if (!path_resolve(pp_Path, &dir, name)) return FFS_INVALIDPATH;
  const long s = find_file_dir(dir, name, NFFS_STATUS_DIR);
  if (s < 0) return FFS_NOTFOUND;
  Slot e;
  if (!read_slot(dir, static_cast<u32>(s), &e) || !data_cluster(e.first_cluster)) return FFS_MEDIAERR;
  for (unsigned i = 0; i < kDirHandles; ++i)
    if (!gs_fs.dh[i].used) {
      // Position 3 is the first slot after "." and "..", so listings do not show those two.
      gs_fs.dh[i] = DirHandle{true, e.first_cluster, 3};
      *pp_Handle = static_cast<int>(i);
      return FFS_SUCCESS;
    }
  return FFS_MAXDIR;
}

int nffs_ReadDir(int vp_Handle, char* pp_Name44, TFS_FILE_INFO* pp_Info) {
  if (vp_Handle < 0 || vp_Handle >= static_cast<int>(kDirHandles) || !gs_fs.dh[vp_Handle].used) return FFS_NOTOPENED;
  DirHandle& d = gs_fs.dh[vp_Handle];
  // Read anew on each call, so entries added since the directory was opened are listed too.
  const u32 count = dir_count(d.dir);
  while (d.pos < count && d.pos % 65 == 0) ++d.pos;
  // The end of the listing is reported as FFS_NOTFOUND.
  if (d.pos >= count) return FFS_NOTFOUND;
  Slot e;
  if (!read_slot(d.dir, d.pos++, &e)) return FFS_MEDIAERR;
  std::memcpy(pp_Name44, e.name, 44);
  if (pp_Info) *pp_Info = TFS_FILE_INFO{e.status, e.name_sum, e.first_cluster, e.attr, e.date, e.size};
  return FFS_SUCCESS;
}

int nffs_RewindDir(int vp_Handle) {
  if (vp_Handle < 0 || vp_Handle >= static_cast<int>(kDirHandles) || !gs_fs.dh[vp_Handle].used) return FFS_NOTOPENED;
  gs_fs.dh[vp_Handle].pos = 3;
  return FFS_SUCCESS;
}

int nffs_CloseDir(int vp_Handle) {
  if (vp_Handle < 0 || vp_Handle >= static_cast<int>(kDirHandles) || !gs_fs.dh[vp_Handle].used) return FFS_NOTOPENED;
  gs_fs.dh[vp_Handle] = DirHandle{};
  return FFS_SUCCESS;
}

int nffs_Check(int vp_Drv, u32* pp_Repairs) {
  if (vp_Drv != 0 || !mounted()) return FFS_NOTMOUNTED;
  Fs& f = gs_fs;
  // Pending changes are committed first, so the repairs start from a stored state in a transaction
  // of their own.
  ffs_begin_tr();
  ffs_end_tr();
  f.repairs = 0;
  std::memset(f.check_bitmap, 0, sizeof f.check_bitmap);
  ffs_begin_tr();
  // The root is its own parent. From here the whole tree is walked, and each cluster in use is
  // marked.
  if (!check_dir(f.br.root_start, f.br.root_start, 0)) {
    // A root that is no directory: made an empty one again.
    ffs_panic("root directory rebuilt");
    u8* p = getblk(f.br.root_start * NFFS_SECTORS_IN_CLUSTER, false);
    if (p) {
      std::memset(p, 0, NFFS_SECTOR);
      buf_modified(f.br.root_start * NFFS_SECTORS_IN_CLUSTER);
      Slot dot, dotdot;
      init_dir_entry(&dot, NFFS_STATUS_DIR, f.br.root_start, 0, 0, 3, ".");
      init_dir_entry(&dotdot, NFFS_STATUS_DIR, f.br.root_start, 0, 0, 0, "..");
      FAT_write(f.br.root_start, kEnd);
      write_slot(f.br.root_start, 1, dot);
      write_slot(f.br.root_start, 2, dotdot);
      set_name_sum(f.br.root_start, 1, dot.name_sum);
      set_name_sum(f.br.root_start, 2, dotdot.name_sum);
      // Without the mark, the sweep below would free the new root. The clusters of the old tree
      // are left unmarked and are freed there.
      mark(f.br.root_start);
    }
  }
  // Clusters in use that nothing reaches are freed; the free count is recounted.
  f.free_clusters = 0;
  // By now each chain has been cut to its marked clusters, so a used but unmarked one is lost
  // space; each counts as one repair. The recount also corrects any drift from table writes made
  // during the check.
  for (u32 c = f.br.root_start; c < f.br.num_clusters; ++c) {
    if (FAT_read(c) != kFreeEntry && !marked(c)) {
      FAT_write(c, kFreeEntry);
      ++f.repairs;
    }
    if (FAT_read(c) == kFreeEntry) ++f.free_clusters;
  }
  const int r = ffs_end_tr();
  // The count is optional for the caller and is filled in even when the commit reports an error.
  if (pp_Repairs) *pp_Repairs = f.repairs;
  return r;
}
