// Log-structured flash file system: records, mount, cleaning and the file operations.
#include "ffs/volume.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>

namespace norfs {

namespace {

using namespace layout;

constexpr std::uint32_t align4(std::uint32_t n) { return (n + 3u) & ~3u; }

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Splits a path into its components, dropping empty ones and ".".
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string c = path.substr(i, j - i);
    if (!c.empty() && c != ".") out.push_back(c);
    i = j + 1;
  }
  return out;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc) {
  static const auto table = make_crc_table();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

Volume::Volume(FlashDriver& flash, Geometry g) : flash_(flash), g_(g), page_(g.page_size) {}

// ---- flash access ----------------------------------------------------------------

int Volume::read_bytes(std::uint32_t addr, std::uint8_t* dst, std::uint32_t n) const {
  while (n > 0) {
    std::uint32_t page = addr - (addr - g_.base) % g_.page_size;
    if (page != page_addr_) {
      if (flash_.read_page(page_.data(), page) != 0) {
        page_addr_ = 0xFFFFFFFF;
        return -kEFLASHREAD;
      }
      page_addr_ = page;
    }
    std::uint32_t in = std::min(n, page + g_.page_size - addr);
    std::memcpy(dst, page_.data() + (addr - page), in);
    dst += in;
    addr += in;
    n -= in;
  }
  return 0;
}

// Programs bytes at erased positions: every page touched is read, the new bytes
// laid over it and the page written back (words already programmed are written
// with their own value, which a NOR flash accepts and leaves unchanged).
int Volume::program(std::uint32_t addr, const std::uint8_t* src, std::uint32_t n) {
  std::vector<std::uint8_t> buf(g_.page_size);
  while (n > 0) {
    std::uint32_t page = addr - (addr - g_.base) % g_.page_size;
    std::uint32_t at = addr - page;
    std::uint32_t in = std::min(n, g_.page_size - at);
    if (at != 0 || in != g_.page_size) {
      if (read_bytes(page, buf.data(), g_.page_size) != 0) return -kEFLASHREAD;
    }
    std::memcpy(buf.data() + at, src, in);
    page_addr_ = 0xFFFFFFFF;
    if (flash_.write_page(buf.data(), page) != 0) return -kEIO;
    src += in;
    addr += in;
    n -= in;
  }
  return 0;
}

int Volume::erase(std::uint32_t b) {
  page_addr_ = 0xFFFFFFFF;
  Block& blk = blocks_[b];
  if (flash_.erase_block(block_addr(b)) != 0) {
    blk.state = Block::State::kDirty;
    return -kEIO;
  }
  blk.state = Block::State::kFree;
  blk.erased_known = true;
  blk.closed = true;
  ++blk.erase_count;
  return 0;
}

// ---- format and mount --------------------------------------------------------------

int Volume::format() {
  for (const Fd& f : fds_)
    if (f.used) return -kEBUSY;
  for (const Dh& d : dhs_)
    if (d.used) return -kEBUSY;
  mounted_ = false;
  active_ = -1;
  blocks_.assign(g_.num_blocks, Block{});
  page_addr_ = 0xFFFFFFFF;
  // Erase what is not erased yet (a blank flash needs no erase at all), keeping
  // the wear count of blocks whose header is still readable.
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    std::uint8_t h[kBlockHeaderSize];
    if (read_bytes(block_addr(b), h, sizeof h) != 0) return -kEIO;
    if (get32(h) == kBlockMagic) blocks_[b].erase_count = get32(h + 4);
    bool blank = true;
    for (std::uint32_t p = 0; blank && p < g_.block_size; p += g_.page_size) {
      int e = flash_.page_erased(block_addr(b) + p);
      if (e < 0) return -kEIO;
      blank = e == 1;
    }
    if (!blank) {
      if (int r = erase(b); r != 0) return r;
    }
    blocks_[b].state = Block::State::kFree;
    blocks_[b].erased_known = true;
  }
  // The first block's header marks the volume as formatted.
  next_block_seq_ = 1;
  return prepare_free(0);
}

// Reads one block: its header and every valid record after it.
int Volume::scan_block(std::uint32_t b, std::vector<Rec>* out, std::vector<Finding>* notes) {
  Block& blk = blocks_[b];
  blk = Block{};
  const std::uint32_t base = block_addr(b);
  int erased = flash_.page_erased(base);
  if (erased < 0) return -kEIO;
  std::uint8_t h[kBlockHeaderSize];
  if (read_bytes(base, h, sizeof h) != 0) return -kEIO;
  if (erased == 1) {
    blk.state = Block::State::kFree;
    return 0;
  }
  std::uint8_t c[15];
  std::memcpy(c, h, 12);
  std::memcpy(c + 12, h + 13, 3);
  if (get32(h) != kBlockMagic || h[kObsoleteOffset + 1] != kVersion || get32(h + 16) != crc32(c, sizeof c)) {
    blk.state = Block::State::kDirty;
    notes->push_back({false, "block " + std::to_string(b) + ": no valid header (to be erased)"});
    return 0;
  }
  blk.erase_count = get32(h + 4);
  if (h[kObsoleteOffset] != 0xFF) {
    blk.state = Block::State::kDirty;
    notes->push_back({false, "block " + std::to_string(b) + ": obsolete (erase was cut)"});
    return 0;
  }
  blk.state = Block::State::kValid;
  blk.block_seq = get32(h + 8);
  blk.closed = true;
  std::uint32_t pos = g_.page_size;
  std::vector<std::uint8_t> rec;
  while (pos + kRecordHeaderSize <= g_.block_size) {
    std::uint8_t rh[kRecordHeaderSize];
    if (read_bytes(base + pos, rh, sizeof rh) != 0) return -kEIO;
    if (std::all_of(rh, rh + sizeof rh, [](std::uint8_t x) { return x == 0xFF; })) break;
    Rec r;
    r.addr = base + pos;
    r.seq = get32(rh + 4);
    r.txn = get32(rh + 8);
    r.ino = get32(rh + 12);
    r.a = get32(rh + 16);
    r.size = get32(rh + 20);
    r.aux = get32(rh + 24);
    r.victim = get32(rh + 28);
    r.mtime = get32(rh + 32);
    r.type = rh[36];
    r.flags = rh[37];
    std::uint32_t payload = r.type == kTypeNode ? rh[38] : r.type == kTypeData ? r.aux : 0;
    r.len = align4(kRecordHeaderSize + payload);
    bool ok = get32(rh) == kRecordMagic && (r.type == kTypeNode || r.type == kTypeData || r.type == kTypeDelete) &&
              payload <= kMaxData && pos + r.len <= g_.block_size;
    if (ok) {
      rec.resize(r.len);
      if (read_bytes(r.addr, rec.data(), r.len) != 0) return -kEIO;
      std::uint32_t stored = get32(rec.data() + 40);
      put32(rec.data() + 40, 0);
      ok = crc32(rec.data(), kRecordHeaderSize + payload) == stored;
      if (ok && r.type == kTypeNode)
        r.name.assign(reinterpret_cast<const char*>(rec.data() + kRecordHeaderSize), payload);
    }
    if (!ok) {
      // A record cut by a power loss: nothing after it in this block is used.
      notes->push_back({false, "block " + std::to_string(b) + ": incomplete record at offset " + std::to_string(pos) +
                                   " (cut write, ignored)"});
      blk.tail = g_.block_size;
      return 0;
    }
    out->push_back(r);
    pos += r.len;
  }
  blk.tail = pos;
  blk.closed = false;  // decided by mount: only the newest block stays open
  return 0;
}

int Volume::mount() {
  if (mounted_ && (std::any_of(fds_.begin(), fds_.end(), [](const Fd& f) { return f.used; }) ||
                   std::any_of(dhs_.begin(), dhs_.end(), [](const Dh& d) { return d.used; })))
    return -kEBUSY;
  mounted_ = false;
  recs_.clear();
  nodes_.clear();
  canonical_.clear();
  pending_.clear();
  mount_notes_.clear();
  fds_.assign(16, Fd{});
  dhs_.assign(8, Dh{});
  blocks_.assign(g_.num_blocks, Block{});
  page_addr_ = 0xFFFFFFFF;
  std::vector<Rec> recs;
  bool any_valid = false;
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    if (int r = scan_block(b, &recs, &mount_notes_); r != 0) return r;
    if (blocks_[b].state == Block::State::kValid) any_valid = true;
  }
  if (!any_valid) return -kENXIO;
  active_ = -1;
  next_block_seq_ = 1;
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    const Block& blk = blocks_[b];
    if (blk.state != Block::State::kValid) continue;
    next_block_seq_ = std::max(next_block_seq_, blk.block_seq + 1);
    if (!blk.closed && (active_ < 0 || blk.block_seq > blocks_[active_].block_seq)) active_ = static_cast<int>(b);
  }
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b)
    if (static_cast<int>(b) != active_) blocks_[b].closed = true;
  if (active_ >= 0) {
    // Append only where the rest of the block is still erased.
    Block& a = blocks_[active_];
    std::uint32_t base = block_addr(active_);
    const std::uint32_t pos = a.tail;
    const std::uint32_t page_end = std::min(g_.block_size, (pos + g_.page_size - 1) / g_.page_size * g_.page_size);
    std::vector<std::uint8_t> tmp(page_end - pos);
    if (!tmp.empty() && read_bytes(base + pos, tmp.data(), static_cast<std::uint32_t>(tmp.size())) != 0) return -kEIO;
    bool clean = std::all_of(tmp.begin(), tmp.end(), [](std::uint8_t x) { return x == 0xFF; });
    for (std::uint32_t p = page_end; clean && p < g_.block_size; p += g_.page_size) {
      int e = flash_.page_erased(base + p);
      if (e < 0) return -kEIO;
      clean = e == 1;
    }
    if (!clean) {
      a.closed = true;
      a.tail = g_.block_size;
      mount_notes_.push_back({false, "block " + std::to_string(active_) + ": written beyond its last record (closed)"});
      active_ = -1;
    }
  }
  next_seq_ = 1;
  next_ino_ = 2;
  for (const Rec& r : recs) {
    next_seq_ = std::max(next_seq_, r.seq + 1);
    next_ino_ = std::max(next_ino_, r.ino + 1);
  }
  recs_ = recs;
  replay(std::move(recs));
  mounted_ = true;
  return 0;
}

void Volume::replay(std::vector<Rec> recs) {
  Node root;
  root.ino = kRootIno;
  root.parent = kRootIno;
  root.mode = kModeDir | 0777;
  nodes_[kRootIno] = root;
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& x, const Rec& y) { return x.seq < y.seq; });
  std::set<std::uint32_t> committed;
  for (const Rec& r : recs)
    if (!(r.flags & kFlagMore)) committed.insert(r.txn);
  std::uint32_t last = 0;
  for (const Rec& r : recs) {
    if (r.seq == last) continue;  // a copy made by the cleaner
    last = r.seq;
    if ((r.flags & kFlagMore) && !committed.count(r.txn)) continue;  // transaction cut by a power loss
    canonical_.insert(r.addr);
    apply(r);
  }
  // Data whose node no longer has a record (its deletion has been cleaned too).
  std::erase_if(nodes_, [](const auto& kv) { return kv.first != kRootIno && kv.second.node_addr == 0; });
}

void Volume::apply(const Rec& r) {
  // The root has no records of its own: a record naming it comes from a damaged image.
  if (r.ino == 0 || r.ino == kRootIno) return;
  switch (r.type) {
    case kTypeNode: {
      Node& n = nodes_[r.ino];
      n.ino = r.ino;
      n.parent = r.a;
      n.name = r.name;
      n.mode = static_cast<std::uint16_t>(r.aux);
      n.mtime = r.mtime;
      n.node_seq = r.seq;
      n.node_addr = r.addr;
      if (r.size < n.size) trim_extents(n, r.size);
      n.size = r.size;
      if (r.victim != 0 && r.victim != r.ino && r.victim != kRootIno) nodes_.erase(r.victim);
      break;
    }
    case kTypeData: {
      // The record that created the node may have been cleaned away: the node's
      // present record (later in sequence) completes it.
      Node& n = nodes_[r.ino];
      n.ino = r.ino;
      cut_extents(n, r.a, r.aux);
      n.ext.push_back({r.a, r.aux, r.addr + kRecordHeaderSize});
      n.size = r.size;
      n.mtime = r.mtime;
      trim_extents(n, n.size);
      break;
    }
    case kTypeDelete:
      nodes_.erase(r.ino);
      break;
    default:
      break;
  }
}

void Volume::cut_extents(Node& n, std::uint32_t off, std::uint32_t len) {
  std::vector<Extent> out;
  const std::uint32_t end = off + len;
  for (const Extent& e : n.ext) {
    const std::uint32_t e_end = e.off + e.len;
    if (e_end <= off || e.off >= end) {
      out.push_back(e);
      continue;
    }
    if (e.off < off) out.push_back({e.off, off - e.off, e.addr});
    if (e_end > end) out.push_back({end, e_end - end, e.addr + (end - e.off)});
  }
  n.ext = std::move(out);
}

void Volume::trim_extents(Node& n, std::uint32_t size) {
  std::vector<Extent> out;
  for (Extent e : n.ext) {
    if (e.off >= size) continue;
    if (e.off + e.len > size) e.len = size - e.off;
    out.push_back(e);
  }
  n.ext = std::move(out);
}

int Volume::unmount() {
  if (!mounted_) return -kEINVAL;
  if (std::any_of(fds_.begin(), fds_.end(), [](const Fd& f) { return f.used; }) ||
      std::any_of(dhs_.begin(), dhs_.end(), [](const Dh& d) { return d.used; }))
    return -kEBUSY;
  mounted_ = false;
  return 0;
}

// ---- appending and cleaning --------------------------------------------------------

std::uint32_t Volume::free_blocks() const {
  return static_cast<std::uint32_t>(
      std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.state != Block::State::kValid; }));
}

// Makes a free block ready for appending: erased (unless known to be) and given its header.
int Volume::prepare_free(std::uint32_t b) {
  Block& blk = blocks_[b];
  bool need_erase = blk.state == Block::State::kDirty || !blk.erased_known;
  if (need_erase && blk.state == Block::State::kFree) {
    need_erase = false;
    for (std::uint32_t p = 0; p < g_.block_size; p += g_.page_size) {
      int e = flash_.page_erased(block_addr(b) + p);
      if (e < 0) return -kEIO;
      if (e == 0) {
        need_erase = true;
        break;
      }
    }
  }
  if (need_erase)
    if (int r = erase(b); r != 0) return r;
  std::vector<std::uint8_t> hdr(g_.page_size, 0xFF);
  put32(hdr.data(), kBlockMagic);
  put32(hdr.data() + 4, blk.erase_count);
  put32(hdr.data() + 8, next_block_seq_);
  hdr[kObsoleteOffset + 1] = kVersion;
  hdr[kObsoleteOffset + 2] = 0;
  hdr[kObsoleteOffset + 3] = 0;
  std::uint8_t c[15];
  std::memcpy(c, hdr.data(), 12);
  std::memcpy(c + 12, hdr.data() + 13, 3);
  put32(hdr.data() + 16, crc32(c, sizeof c));
  page_addr_ = 0xFFFFFFFF;
  blk.erased_known = false;
  if (flash_.write_page(hdr.data(), block_addr(b)) != 0) {
    blk.state = Block::State::kDirty;
    return -kEIO;
  }
  blk.state = Block::State::kValid;
  blk.block_seq = next_block_seq_++;
  blk.tail = g_.page_size;
  blk.closed = false;
  return 0;
}

int Volume::open_block(bool for_cleaning) {
  if (!for_cleaning && free_blocks() < 2) {
    // Keep one free block for the cleaner: clean before taking the last one,
    // when the dead records add up to a block at least.
    std::uint32_t dead = 0;
    for (std::uint32_t d : dead_per_block()) dead += d;
    if (dead < capacity()) return -kENOSPC;
    for (int round = 0; free_blocks() < 2; ++round) {
      int v = pick_victim();
      if (v < 0 || round > static_cast<int>(g_.num_blocks)) return -kENOSPC;
      if (int r = clean_block(static_cast<std::uint32_t>(v)); r != 0) return r;
    }
    return 0;  // the caller sees whether the open block has room now
  }
  if (active_ >= 0) blocks_[active_].closed = true;
  active_ = -1;
  // Prefer known-erased blocks, then the least worn.
  int best = -1;
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    const Block& blk = blocks_[b];
    if (blk.state == Block::State::kValid) continue;
    if (best < 0 || (blk.erased_known && !blocks_[best].erased_known) ||
        (blk.erased_known == blocks_[best].erased_known && blk.erase_count < blocks_[best].erase_count))
      best = static_cast<int>(b);
  }
  if (best < 0) return -kENOSPC;
  if (int r = prepare_free(static_cast<std::uint32_t>(best)); r != 0) return r;
  active_ = best;
  return 0;
}

int Volume::append(Rec& r, const std::uint8_t* payload, std::uint32_t n, bool for_cleaning) {
  const std::uint32_t len = align4(kRecordHeaderSize + n);
  for (std::uint32_t tries = 0; active_ < 0 || blocks_[active_].tail + len > g_.block_size; ++tries) {
    if (tries > g_.num_blocks) return -kENOSPC;
    if (int e = open_block(for_cleaning); e != 0) return e;
  }
  Block& blk = blocks_[active_];
  std::vector<std::uint8_t> buf(len, 0xFF);
  put32(buf.data(), kRecordMagic);
  put32(buf.data() + 4, r.seq);
  put32(buf.data() + 8, r.txn);
  put32(buf.data() + 12, r.ino);
  put32(buf.data() + 16, r.a);
  put32(buf.data() + 20, r.size);
  put32(buf.data() + 24, r.aux);
  put32(buf.data() + 28, r.victim);
  put32(buf.data() + 32, r.mtime);
  buf[36] = r.type;
  buf[37] = r.flags;
  buf[38] = static_cast<std::uint8_t>(r.type == kTypeNode ? n : 0);
  buf[39] = 0;
  put32(buf.data() + 40, 0);
  if (n) std::memcpy(buf.data() + kRecordHeaderSize, payload, n);
  put32(buf.data() + 40, crc32(buf.data(), kRecordHeaderSize + n));
  r.addr = block_addr(active_) + blk.tail;
  r.len = len;
  int e = program(r.addr, buf.data(), len);
  blk.tail += len;  // a failed write leaves unusable bytes behind it as well
  if (e != 0) {
    blk.closed = true;
    active_ = -1;
    return e;
  }
  recs_.push_back(r);
  record_bytes_ += len;
  return 0;
}

Volume::InoIndex Volume::index_inodes() const {
  InoIndex ix;
  for (const Rec& r : recs_) {
    if (r.type == kTypeDelete) continue;
    ix.blocks[r.ino].insert(block_of(r.addr));
    if (r.type == kTypeData) ix.data[r.ino].push_back({r.seq, r.a + r.aux, block_of(r.addr)});
  }
  return ix;
}

// Whether a record is still needed to rebuild the present state from flash.
bool Volume::rec_live(const Rec& r, const InoIndex& ix) const {
  for (const auto& [seq, addr] : pending_)
    if (addr == r.addr) return true;
  if (!canonical_.count(r.addr)) return false;
  const std::uint32_t here = block_of(r.addr);
  auto elsewhere = [&](std::uint32_t ino) {
    auto it = ix.blocks.find(ino);
    if (it == ix.blocks.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](std::uint32_t b) { return b != here; });
  };
  switch (r.type) {
    case kTypeNode: {
      auto it = nodes_.find(r.ino);
      if (it != nodes_.end() && it->second.node_addr == r.addr) return true;
      if (r.victim != 0 && !nodes_.count(r.victim) && elsewhere(r.victim)) return true;
      // A record that cut the file short stays while older data beyond its size
      // lies in another block: without it that data would come back.
      if (it != nodes_.end()) {
        auto d = ix.data.find(r.ino);
        if (d != ix.data.end())
          for (const auto& x : d->second)
            if (x.seq < r.seq && x.end > r.size && x.block != here) return true;
      }
      return false;
    }
    case kTypeData: {
      auto it = nodes_.find(r.ino);
      if (it == nodes_.end()) return false;
      const std::uint32_t lo = r.addr + kRecordHeaderSize, hi = lo + r.aux;
      return std::any_of(it->second.ext.begin(), it->second.ext.end(),
                         [&](const Extent& e) { return e.addr >= lo && e.addr < hi; });
    }
    case kTypeDelete:
      return !nodes_.count(r.ino) && elsewhere(r.ino);
    default:
      return false;
  }
}

// Dead bytes of every closed block (0 for free blocks and the open one).
std::vector<std::uint32_t> Volume::dead_per_block() const {
  std::vector<std::uint32_t> live(g_.num_blocks, 0), dead(g_.num_blocks, 0);
  const InoIndex ix = index_inodes();
  for (const Rec& r : recs_)
    if (rec_live(r, ix)) live[block_of(r.addr)] += r.len;
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    const Block& blk = blocks_[b];
    if (blk.state != Block::State::kValid || !blk.closed || static_cast<int>(b) == active_) continue;
    dead[b] = capacity() - std::min(capacity(), live[b]);
  }
  return dead;
}

// The block with the most dead bytes among those whose live records the
// cleaner can place (in the open block's room, then in free blocks).
int Volume::pick_victim() const {
  const InoIndex ix = index_inodes();
  const std::vector<std::uint32_t> dead = dead_per_block();
  auto fits = [&](std::uint32_t v) {
    std::uint32_t room = active_ >= 0 ? g_.block_size - blocks_[active_].tail : 0;
    std::uint32_t spare = free_blocks();
    for (const Rec& r : recs_) {
      if (block_of(r.addr) != v || !rec_live(r, ix)) continue;
      if (r.len > room) {
        if (spare == 0) return false;
        --spare;
        room = capacity();
      }
      room -= r.len;
    }
    return true;
  };
  int best = -1;
  std::uint32_t most = 0;
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    if (dead[b] > most && fits(b)) {
      most = dead[b];
      best = static_cast<int>(b);
    }
  }
  return best;
}

// Copies the block's live records to the open block, then marks it obsolete and erases it.
int Volume::clean_block(std::uint32_t v) {
  const InoIndex ix = index_inodes();
  std::vector<Rec> live;
  for (const Rec& r : recs_)
    if (block_of(r.addr) == v && rec_live(r, ix)) live.push_back(r);
  std::vector<std::uint8_t> buf;
  for (const Rec& old : live) {
    buf.resize(old.len);
    if (int e = read_bytes(old.addr, buf.data(), old.len); e != 0) return e;
    bool is_pending = false;
    for (const auto& [seq, addr] : pending_)
      if (addr == old.addr) is_pending = true;
    Rec copy = old;
    if (!is_pending) copy.flags &= static_cast<std::uint8_t>(~kFlagMore);  // committed already
    std::uint32_t payload = old.type == kTypeNode   ? static_cast<std::uint32_t>(old.name.size())
                            : old.type == kTypeData ? old.aux
                                                    : 0;
    if (int e = append(copy, buf.data() + kRecordHeaderSize, payload, true); e != 0) return e;
    if (is_pending) {
      pending_[old.seq] = copy.addr;
    } else {
      canonical_.erase(old.addr);
      canonical_.insert(copy.addr);
    }
    auto it = nodes_.find(old.ino);
    if (it != nodes_.end()) {
      Node& n = it->second;
      if (old.type == kTypeNode && n.node_addr == old.addr) n.node_addr = copy.addr;
      if (old.type == kTypeData) {
        const std::uint32_t lo = old.addr + kRecordHeaderSize, hi = lo + old.aux;
        for (Extent& e : n.ext)
          if (e.addr >= lo && e.addr < hi) e.addr = e.addr - old.addr + copy.addr;
      }
    }
  }
  // Some block must keep a valid header, or the volume would look blank.
  if (active_ < 0)
    if (int e = open_block(true); e != 0) return e;
  // Obsolete before the erase: a block whose erase is cut is never read again.
  page_addr_ = 0xFFFFFFFF;
  if (flash_.write_byte(block_addr(v) + kObsoleteOffset, 0x00) != 0) return -kEIO;
  std::erase_if(recs_, [&](const Rec& r) { return block_of(r.addr) == v; });
  for (auto it = canonical_.begin(); it != canonical_.end();)
    it = block_of(*it) == v ? canonical_.erase(it) : std::next(it);
  blocks_[v].state = Block::State::kDirty;
  return erase(v);
}

int Volume::vclean() {
  if (!mounted_) return -kEINVAL;
  const std::uint32_t worth = capacity() / 8;
  int v = pick_victim();
  if (v < 0 || dead_bytes(static_cast<std::uint32_t>(v)) < worth) return 0;
  if (int r = clean_block(static_cast<std::uint32_t>(v)); r != 0) return r;
  v = pick_victim();
  return v >= 0 && dead_bytes(static_cast<std::uint32_t>(v)) >= worth ? 1 : 0;
}

int Volume::need_recycle() const {
  if (!mounted_) return -kEINVAL;
  int v = pick_victim();
  return v >= 0 && dead_bytes(static_cast<std::uint32_t>(v)) >= capacity() / 8 ? 1 : 0;
}

int Volume::vstat(VolStat* out) const {
  if (!mounted_) return -kEINVAL;
  if (!out) return -kEINVAL;
  VolStat s;
  s.sector_size = g_.page_size;
  s.num_sectors = g_.size() / g_.page_size;
  std::uint32_t dead = 0, live = 0;
  const InoIndex ix = index_inodes();
  for (const Rec& r : recs_)
    if (rec_live(r, ix)) live += r.len;
  const std::vector<std::uint32_t> per_block = dead_per_block();
  for (std::uint32_t b = 0; b < g_.num_blocks; ++b) {
    dead += per_block[b];
    s.wear_count = std::max(s.wear_count, blocks_[b].erase_count);
  }
  std::uint32_t fb = free_blocks();
  std::uint32_t room = (fb > 1 ? fb - 1 : 0) * capacity() + dead;
  if (active_ >= 0) room += g_.block_size - blocks_[active_].tail;
  s.used_sectors = (live + g_.page_size - 1) / g_.page_size;
  s.avail_sectors = room / g_.page_size;
  s.sectors_to_recycle = dead / g_.page_size;
  *out = s;
  return 0;
}

// ---- tree ----------------------------------------------------------------------------

const Volume::Node* Volume::find_child(std::uint32_t dir, const std::string& name) const {
  for (const auto& [ino, n] : nodes_)
    if (ino != kRootIno && n.parent == dir && n.name == name) return &n;
  return nullptr;
}

int Volume::resolve(std::uint32_t start, const std::string& path, std::uint32_t* parent, std::string* leaf,
                    std::uint32_t* ino) const {
  if (!mounted_) return -kEINVAL;
  if (path.empty()) return -kENOENT;
  std::uint32_t cur = path[0] == '/' ? kRootIno : start;
  if (!nodes_.count(cur) || !nodes_.at(cur).dir()) return -kENOENT;
  auto comps = split(path);
  *parent = 0;
  leaf->clear();
  *ino = cur;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    if (c.size() > kMaxName) return -kENAMETOOLONG;
    const Node& d = nodes_.at(cur);
    if (!d.dir()) return -kENOTDIR;
    if (c == "..") {
      if (i + 1 == comps.size()) {
        *ino = d.parent;
        *parent = nodes_.at(d.parent).parent;
        *leaf = "..";
        return 0;
      }
      cur = d.parent;
      continue;
    }
    const Node* ch = find_child(cur, c);
    if (i + 1 == comps.size()) {
      *parent = cur;
      *leaf = c;
      *ino = ch ? ch->ino : 0;
      return 0;
    }
    if (!ch) return -kENOENT;
    cur = ch->ino;
  }
  return 0;
}

int Volume::write_node(const Node& n, std::uint32_t victim, bool more, std::uint32_t txn) {
  Rec r;
  r.type = kTypeNode;
  r.seq = next_seq_++;
  r.txn = txn ? txn : r.seq;
  r.flags = more ? kFlagMore : 0;
  r.ino = n.ino;
  r.a = n.parent;
  r.size = n.size;
  r.aux = n.mode;
  r.victim = victim;
  r.mtime = now_ ? now_() : 0;
  r.name = n.name;
  if (int e =
          append(r, reinterpret_cast<const std::uint8_t*>(n.name.data()), static_cast<std::uint32_t>(n.name.size()));
      e != 0)
    return e;
  canonical_.insert(r.addr);
  apply(r);
  return 0;
}

int Volume::write_delete(std::uint32_t ino) {
  Rec r;
  r.type = kTypeDelete;
  r.seq = next_seq_++;
  r.txn = r.seq;
  r.ino = ino;
  r.mtime = now_ ? now_() : 0;
  // A removal frees space, so it may take the block kept for the cleaner: a
  // full volume can always be emptied.
  if (int e = append(r, nullptr, 0, true); e != 0) return e;
  canonical_.insert(r.addr);
  apply(r);
  return 0;
}

bool Volume::is_open(std::uint32_t ino) const {
  return std::any_of(fds_.begin(), fds_.end(), [&](const Fd& f) { return f.used && f.ino == ino; }) ||
         std::any_of(dhs_.begin(), dhs_.end(), [&](const Dh& d) { return d.used && d.ino == ino; });
}

static bool valid_name(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos && s.size() <= layout::kMaxName;
}

int Volume::open(std::uint32_t start, const std::string& path, unsigned flags, std::uint16_t mode) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  auto slot = std::find_if(fds_.begin(), fds_.end(), [](const Fd& f) { return !f.used; });
  if (slot == fds_.end()) return -kEMFILE;
  const bool writable = (flags & (kOWrOnly | kORdWr)) != 0;
  if (ino == 0) {
    if (!(flags & kOCreat)) return -kENOENT;
    if (!valid_name(leaf)) return -kEINVAL;
    Node n;
    n.ino = next_ino_++;
    n.parent = parent;
    n.name = leaf;
    n.mode = static_cast<std::uint16_t>(mode & kModePerm);
    if (int e = write_node(n, 0); e != 0) return e;
    ino = n.ino;
  } else {
    if ((flags & kOCreat) && (flags & kOExcl)) return -kEEXIST;
    const Node& n = nodes_.at(ino);
    if (n.dir()) return -kEISDIR;
    if ((flags & kOTrunc) && writable && n.size > 0) {
      Node t = n;
      t.size = 0;
      if (int e = write_node(t, 0); e != 0) return e;
    }
  }
  *slot = Fd{true, ino, 0, flags};
  return static_cast<int>(slot - fds_.begin());
}

int Volume::close(int fd) {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  fds_[fd].used = false;
  return 0;
}

int Volume::read(int fd, std::uint8_t* buf, std::uint32_t n) {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  Fd& f = fds_[fd];
  if (f.flags & kOWrOnly) return -kEBADF;
  const Node& node = nodes_.at(f.ino);
  if (f.pos >= node.size) return 0;
  const std::uint32_t len = std::min(n, node.size - f.pos);
  std::memset(buf, 0, len);
  for (const Extent& e : node.ext) {
    const std::uint32_t lo = std::max(e.off, f.pos), hi = std::min(e.off + e.len, f.pos + len);
    if (lo >= hi) continue;
    if (int r = read_bytes(e.addr + (lo - e.off), buf + (lo - f.pos), hi - lo); r != 0) return r;
  }
  f.pos += len;
  return static_cast<int>(len);
}

int Volume::write(int fd, const std::uint8_t* buf, std::uint32_t n) {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  Fd& f = fds_[fd];
  if (!(f.flags & (kOWrOnly | kORdWr))) return -kEBADF;
  if (n == 0) return 0;
  Node& node = nodes_.at(f.ino);
  std::uint32_t pos = (f.flags & kOAppend) ? node.size : f.pos;
  if (static_cast<std::uint64_t>(pos) + n > g_.size()) return -kEFBIG;
  // One transaction: every record but the last says more follow.
  std::vector<Rec> written;
  std::uint32_t txn = next_seq_, size = node.size, done = 0;
  const std::uint32_t ino = f.ino;
  while (done < n) {
    // Records stay well below a block, so a transaction may span blocks.
    const std::uint32_t chunk = std::min(n - done, std::min(kMaxData, capacity() / 4 & ~3u));
    Rec r;
    r.type = kTypeData;
    r.seq = next_seq_++;
    r.txn = txn;
    r.flags = done + chunk < n ? kFlagMore : 0;
    r.ino = ino;
    r.a = pos + done;
    r.aux = chunk;
    size = std::max(size, pos + done + chunk);
    r.size = size;
    r.mtime = now_ ? now_() : 0;
    if (int e = append(r, buf + done, chunk); e != 0) {
      pending_.clear();
      return e;
    }
    if (r.flags & kFlagMore) pending_[r.seq] = r.addr;
    written.push_back(r);
    done += chunk;
  }
  // Committed: the records may have been moved by the cleaner meanwhile.
  for (Rec& r : written) {
    auto it = pending_.find(r.seq);
    if (it != pending_.end()) r.addr = it->second;
    canonical_.insert(r.addr);
    apply(r);
  }
  pending_.clear();
  f.pos = pos + n;
  user_bytes_ += n;
  return static_cast<int>(n);
}

int Volume::lseek(int fd, std::int32_t off, int whence) {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  Fd& f = fds_[fd];
  std::int64_t base = whence == 0 ? 0 : whence == 1 ? f.pos : whence == 2 ? nodes_.at(f.ino).size : -1;
  if (base < 0) return -kEINVAL;
  std::int64_t p = base + off;
  if (p < 0 || p > static_cast<std::int64_t>(g_.size())) return -kEINVAL;
  f.pos = static_cast<std::uint32_t>(p);
  return static_cast<int>(p);
}

int Volume::ftruncate(int fd, std::uint32_t len) {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  if (!(fds_[fd].flags & (kOWrOnly | kORdWr))) return -kEBADF;
  if (len > g_.size()) return -kEFBIG;
  Node n = nodes_.at(fds_[fd].ino);
  n.size = len;
  return write_node(n, 0);
}

int Volume::fstat(int fd, Stat* st) const {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  const Node& n = nodes_.at(fds_[fd].ino);
  if (st) *st = Stat{n.ino, n.mode, n.size, n.mtime, 1};
  return 0;
}

int Volume::fino(int fd) const {
  if (fd < 0 || fd >= static_cast<int>(fds_.size()) || !fds_[fd].used) return -kEBADF;
  return static_cast<int>(fds_[fd].ino);
}

int Volume::mkdir(std::uint32_t start, const std::string& path, std::uint16_t mode) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino != 0) return -kEEXIST;
  if (!valid_name(leaf)) return -kEINVAL;
  Node n;
  n.ino = next_ino_++;
  n.parent = parent;
  n.name = leaf;
  n.mode = static_cast<std::uint16_t>(kModeDir | (mode & kModePerm));
  return write_node(n, 0);
}

int Volume::rmdir(std::uint32_t start, const std::string& path) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  if (ino == kRootIno) return -kEBUSY;
  if (!nodes_.at(ino).dir()) return -kENOTDIR;
  for (const auto& [i, n] : nodes_)
    if (i != kRootIno && n.parent == ino) return -kENOTEMPTY;
  if (is_open(ino)) return -kEBUSY;
  return write_delete(ino);
}

int Volume::unlink(std::uint32_t start, const std::string& path) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  if (nodes_.at(ino).dir()) return -kEISDIR;
  if (is_open(ino)) return -kEBUSY;
  return write_delete(ino);
}

int Volume::remove(std::uint32_t start, const std::string& path) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  return nodes_.at(ino).dir() ? rmdir(start, path) : unlink(start, path);
}

int Volume::rename(std::uint32_t start, const std::string& from, const std::string& to) {
  std::uint32_t fp, fi, tp, ti;
  std::string fl, tl;
  if (int e = resolve(start, from, &fp, &fl, &fi); e != 0) return e;
  if (fi == 0) return -kENOENT;
  if (fi == kRootIno) return -kEBUSY;
  if (int e = resolve(start, to, &tp, &tl, &ti); e != 0) return e;
  if (!valid_name(tl)) return -kEINVAL;
  if (ti == fi) return 0;
  const Node& src = nodes_.at(fi);
  // A directory cannot move below itself.
  for (std::uint32_t p = tp; src.dir(); p = nodes_.at(p).parent) {
    if (p == fi) return -kEINVAL;
    if (p == kRootIno) break;
  }
  std::uint32_t victim = 0;
  if (ti != 0) {
    const Node& dst = nodes_.at(ti);
    if (dst.dir() && !src.dir()) return -kEISDIR;
    if (!dst.dir() && src.dir()) return -kENOTDIR;
    if (dst.dir())
      for (const auto& [i, n] : nodes_)
        if (i != kRootIno && n.parent == ti) return -kENOTEMPTY;
    if (is_open(ti)) return -kEBUSY;
    victim = ti;
  }
  Node n = src;
  n.parent = tp;
  n.name = tl;
  return write_node(n, victim);
}

int Volume::truncate(std::uint32_t start, const std::string& path, std::uint32_t len) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  if (nodes_.at(ino).dir()) return -kEISDIR;
  if (len > g_.size()) return -kEFBIG;
  Node n = nodes_.at(ino);
  n.size = len;
  return write_node(n, 0);
}

int Volume::chmod(std::uint32_t start, const std::string& path, std::uint16_t mode) {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  if (ino == kRootIno) return -kEPERM;
  Node n = nodes_.at(ino);
  n.mode = static_cast<std::uint16_t>((n.mode & kModeDir) | (mode & kModePerm));
  return write_node(n, 0);
}

int Volume::stat(std::uint32_t start, const std::string& path, Stat* st) const {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  const Node& n = nodes_.at(ino);
  if (st) *st = Stat{n.ino, n.mode, n.size, n.mtime, 1};
  return 0;
}

int Volume::lookup_dir(std::uint32_t start, const std::string& path) const {
  std::uint32_t parent, ino;
  std::string leaf;
  if (int e = resolve(start, path, &parent, &leaf, &ino); e != 0) return e;
  if (ino == 0) return -kENOENT;
  if (!nodes_.at(ino).dir()) return -kENOTDIR;
  return static_cast<int>(ino);
}

std::string Volume::path_of(std::uint32_t ino) const {
  std::string p;
  for (int guard = 0; ino != kRootIno && guard < 1000; ++guard) {
    auto it = nodes_.find(ino);
    if (it == nodes_.end()) return {};
    p = "/" + it->second.name + p;
    ino = it->second.parent;
  }
  return p.empty() ? "/" : p;
}

int Volume::opendir(std::uint32_t start, const std::string& path) {
  int ino = lookup_dir(start, path);
  if (ino < 0) return ino;
  auto slot = std::find_if(dhs_.begin(), dhs_.end(), [](const Dh& d) { return !d.used; });
  if (slot == dhs_.end()) return -kEMFILE;
  *slot = Dh{true, static_cast<std::uint32_t>(ino), 0};
  return static_cast<int>(slot - dhs_.begin());
}

// Entries: ".", "..", then the children in order of their inode numbers; the
// position is the last inode returned, so removing entries while listing skips none.
bool Volume::readdir(int dh, std::string* name) {
  if (dh < 0 || dh >= static_cast<int>(dhs_.size()) || !dhs_[dh].used) return false;
  Dh& d = dhs_[dh];
  if (d.index == 0) {
    d.index = 1;
    *name = ".";
    return true;
  }
  if (d.index == 1) {
    d.index = 2;
    *name = "..";
    return true;
  }
  // d.index holds 2 + the last inode returned.
  const std::uint32_t after = d.index - 2;
  for (auto it = nodes_.upper_bound(after); it != nodes_.end(); ++it) {
    if (it->first != kRootIno && it->second.parent == d.ino) {
      d.index = 2 + it->first;
      *name = it->second.name;
      return true;
    }
  }
  return false;
}

int Volume::rewinddir(int dh) {
  if (dh < 0 || dh >= static_cast<int>(dhs_.size()) || !dhs_[dh].used) return -kEBADF;
  dhs_[dh].index = 0;
  return 0;
}

int Volume::closedir(int dh) {
  if (dh < 0 || dh >= static_cast<int>(dhs_.size()) || !dhs_[dh].used) return -kEBADF;
  dhs_[dh].used = false;
  return 0;
}

// ---- check and listing ---------------------------------------------------------------

std::vector<Finding> Volume::check() {
  std::vector<Finding> out = mount_notes_;
  if (!mounted_) {
    out.push_back({true, "volume not mounted"});
    return out;
  }
  std::set<std::pair<std::uint32_t, std::string>> names;
  for (const auto& [ino, n] : nodes_) {
    if (ino == kRootIno) continue;
    const std::string where = "inode " + std::to_string(ino) + " '" + n.name + "'";
    auto p = nodes_.find(n.parent);
    if (p == nodes_.end()) {
      out.push_back({true, where + ": parent " + std::to_string(n.parent) + " missing"});
      continue;
    }
    if (!p->second.dir()) out.push_back({true, where + ": parent is not a directory"});
    if (!valid_name(n.name)) out.push_back({true, where + ": invalid name"});
    if (!names.insert({n.parent, n.name}).second) out.push_back({true, where + ": duplicate name in its directory"});
    std::uint32_t up = n.parent;
    int guard = 0;
    while (up != kRootIno && guard++ < 10000) {
      auto q = nodes_.find(up);
      if (q == nodes_.end()) break;
      up = q->second.parent;
    }
    if (guard >= 10000) out.push_back({true, where + ": directory cycle"});
    if (n.dir()) {
      if (!n.ext.empty() || n.size != 0) out.push_back({true, where + ": directory with data"});
      continue;
    }
    std::vector<Extent> e = n.ext;
    std::sort(e.begin(), e.end(), [](const Extent& x, const Extent& y) { return x.off < y.off; });
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (e[i].off + e[i].len > n.size) out.push_back({true, where + ": data beyond the file size"});
      if (i + 1 < e.size() && e[i].off + e[i].len > e[i + 1].off) out.push_back({true, where + ": overlapping data"});
      std::vector<std::uint8_t> buf(e[i].len);
      if (read_bytes(e[i].addr, buf.data(), e[i].len) != 0) out.push_back({true, where + ": data unreadable"});
    }
  }
  return out;
}

std::vector<std::string> Volume::list() const {
  std::vector<std::string> out;
  for (const auto& [ino, n] : nodes_) {
    if (ino == kRootIno) continue;
    std::string p = path_of(ino);
    out.push_back(n.dir() ? p + "/" : p + " " + std::to_string(n.size));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- RAM flash -----------------------------------------------------------------------

RamFlash::RamFlash(Geometry g) : g_(g), mem_(g.size(), 0xFF) {}

bool RamFlash::modify_allowed(bool* cut) {
  *cut = false;
  if (!powered_) return false;
  ++ops_;
  if (cut_at_ != 0 && ops_ == cut_at_) {
    *cut = true;
    powered_ = false;
  }
  return true;
}

int RamFlash::write_byte(std::uint32_t addr, std::uint8_t value) {
  if (addr < g_.base || addr >= g_.base + g_.size()) return -1;
  if (value == 0xFF) return 0;
  bool cut;
  if (!modify_allowed(&cut)) return -1;
  ++stats.byte_writes;
  ++stats.words_programmed;
  std::uint8_t& m = mem_[addr - g_.base];
  std::uint8_t clear = m & static_cast<std::uint8_t>(~value);
  if (cut) {
    int n = std::popcount(clear) / 2;
    for (int bit = 0; bit < 8 && n > 0; ++bit)
      if (clear & (1u << bit)) {
        m &= static_cast<std::uint8_t>(~(1u << bit));
        --n;
      }
    return -1;
  }
  m &= value;
  return 0;
}

int RamFlash::write_page(const std::uint8_t* src, std::uint32_t addr) {
  if (addr < g_.base || addr + g_.page_size > g_.base + g_.size() || (addr - g_.base) % g_.page_size) return -1;
  bool cut;
  if (!modify_allowed(&cut)) return -1;
  ++stats.page_writes;
  std::uint8_t* m = &mem_[addr - g_.base];
  const std::uint32_t words = g_.page_size / 2;
  const std::uint32_t upto = cut ? words / 2 : words;
  for (std::uint32_t w = 0; w < upto; ++w) {
    ++stats.words_programmed;
    for (int k = 0; k < 2; ++k) {
      std::uint8_t v = src[2 * w + k];
      if (v & ~m[2 * w + k]) return -1;  // a bit would have to go from 0 to 1
      m[2 * w + k] = v;
    }
  }
  if (cut) {
    // The word being programmed when the power went: half of its bits.
    std::uint32_t w = upto;
    for (int k = 0; k < 2; ++k) {
      std::uint8_t clear = m[2 * w + k] & static_cast<std::uint8_t>(~src[2 * w + k]);
      int n = std::popcount(clear) / 2;
      for (int bit = 0; bit < 8 && n > 0; ++bit)
        if (clear & (1u << bit)) {
          m[2 * w + k] &= static_cast<std::uint8_t>(~(1u << bit));
          --n;
        }
    }
    return -1;
  }
  return 0;
}

int RamFlash::read_page(std::uint8_t* dst, std::uint32_t addr) {
  if (fail_reads_) return -1;
  if (addr < g_.base || addr + g_.page_size > g_.base + g_.size()) return -1;
  std::memcpy(dst, &mem_[addr - g_.base], g_.page_size);
  return 0;
}

int RamFlash::erase_block(std::uint32_t addr) {
  if (addr < g_.base || addr >= g_.base + g_.size() || (addr - g_.base) % g_.block_size) return -1;
  bool cut;
  if (!modify_allowed(&cut)) return -1;
  ++stats.erases;
  std::memset(&mem_[addr - g_.base], 0xFF, cut ? g_.block_size / 2 : g_.block_size);
  return cut ? -1 : 0;
}

int RamFlash::page_erased(std::uint32_t addr) {
  if (fail_reads_) return -1;
  if (addr < g_.base || addr + g_.page_size > g_.base + g_.size()) return -1;
  const std::uint8_t* m = &mem_[addr - g_.base];
  return std::all_of(m, m + g_.page_size, [](std::uint8_t x) { return x == 0xFF; }) ? 1 : 0;
}

}  // namespace norfs
