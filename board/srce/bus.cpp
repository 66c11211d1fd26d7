#include "board/bus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace board {

void Bus::map(std::uint32_t base, std::uint32_t size, Device* dev, std::string name) {
  for (const auto& w : windows_) {
    bool overlap = base < w.base + w.size && w.base < base + size;
    if (overlap) {
      std::fprintf(stderr, "board: window %s overlaps %s\n", name.c_str(), w.name.c_str());
      std::abort();
    }
  }
  windows_.push_back({base, size, dev, std::move(name)});
  std::sort(windows_.begin(), windows_.end(), [](const Window& a, const Window& b) { return a.base < b.base; });
  index();
}

void Bus::unmap(Device* dev) {
  std::erase_if(windows_, [dev](const Window& w) { return w.dev == dev; });
  index();
}

namespace {
// Marks the slots of `table` (of `slot` bytes from `table_base`, `count` of
// them) that [base, end) touches as the window's, or as shared.
void mark(std::uint8_t* table, std::uint64_t table_base, std::uint64_t slot, std::uint64_t count, std::uint64_t base,
          std::uint64_t end, std::uint8_t mine, std::uint8_t shared) {
  const std::uint64_t table_end = table_base + slot * count;
  if (end <= table_base || base >= table_end || end <= base) return;
  const std::uint64_t first = (std::max(base, table_base) - table_base) / slot;
  const std::uint64_t last = (std::min(end, table_end) - 1 - table_base) / slot;
  for (std::uint64_t s = first; s <= last; ++s) table[s] = table[s] == 0 ? mine : shared;
}
}  // namespace

void Bus::index() {
  std::fill(std::begin(table_), std::end(table_), kNone);
  std::fill(std::begin(coarse_), std::end(coarse_), kNone);
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Window& w = windows_[i];
    const std::uint64_t end = std::uint64_t{w.base} + w.size;
    const auto mine = i + 1 < kShared ? static_cast<std::uint8_t>(i + 1) : kShared;
    mark(table_, kTableBase, kSlot, std::size(table_), w.base, end, mine, kShared);
    mark(coarse_, 0, kCoarseSlot, std::size(coarse_), w.base, end, mine, kShared);
  }
}

const Bus::Window* Bus::search(std::uint32_t addr) const {
  auto it = std::upper_bound(windows_.begin(), windows_.end(), addr,
                             [](std::uint32_t a, const Window& w) { return a < w.base; });
  if (it == windows_.begin()) return nullptr;
  --it;
  return addr - it->base < it->size ? &*it : nullptr;
}

namespace {
UnmappedRecord g_unmapped;
constexpr std::size_t kUnmappedKept = 64;
}  // namespace

const UnmappedRecord& unmapped_record() { return g_unmapped; }
void clear_unmapped_record() { g_unmapped = {}; }

std::string describe(const UnmappedAccess& a) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%u 0x%08X x%llu", a.write ? "write" : "read", a.width * 8, a.address,
                static_cast<unsigned long long>(a.count));
  return line;
}

void Bus::note_unmapped(std::uint32_t addr, unsigned width, bool write) {
  ++unmapped_;
  last_unmapped_ = addr;
  ++g_unmapped.total;
  for (auto& a : g_unmapped.accesses) {
    if (a.address == addr && a.width == width && a.write == write) {
      ++a.count;
      return;
    }
  }
  if (g_unmapped.accesses.size() < kUnmappedKept) g_unmapped.accesses.push_back({addr, width, write, 1});
}

void Bus::clear() {
  windows_.clear();
  index();
  unmapped_ = 0;
  last_unmapped_ = 0;
}

}  // namespace board
