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

void Bus::index() {
  std::fill(std::begin(table_), std::end(table_), kNone);
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Window& w = windows_[i];
    const std::uint64_t end = std::uint64_t{w.base} + w.size;
    if (end <= kTableBase || w.size == 0) continue;
    const std::uint32_t first = w.base < kTableBase ? 0 : (w.base - kTableBase) / kSlot;
    const std::uint32_t last = static_cast<std::uint32_t>((end - 1 - kTableBase) / kSlot);
    const auto mine = i + 1 < kShared ? static_cast<std::uint8_t>(i + 1) : kShared;
    for (std::uint32_t s = first; s <= last; ++s) table_[s] = table_[s] == kNone ? mine : kShared;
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
