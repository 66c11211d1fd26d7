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
  last_ = 0;
}

void Bus::unmap(Device* dev) {
  std::erase_if(windows_, [dev](const Window& w) { return w.dev == dev; });
  last_ = 0;
}

const Bus::Window* Bus::find(std::uint32_t addr) const {
  // Drivers mostly poll or stream one device: the window of the last access
  // is tried first.
  if (last_ < windows_.size() && addr - windows_[last_].base < windows_[last_].size) return &windows_[last_];
  auto it = std::upper_bound(windows_.begin(), windows_.end(), addr,
                             [](std::uint32_t a, const Window& w) { return a < w.base; });
  if (it == windows_.begin()) return nullptr;
  --it;
  if (addr - it->base >= it->size) return nullptr;
  last_ = static_cast<std::size_t>(it - windows_.begin());
  return &*it;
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

std::uint32_t Bus::read(std::uint32_t addr, unsigned width) {
  if (const Window* w = find(addr)) return w->dev->read(addr - w->base, width);
  note_unmapped(addr, width, false);
  return 0;
}

void Bus::write(std::uint32_t addr, std::uint32_t value, unsigned width) {
  if (const Window* w = find(addr)) {
    w->dev->write(addr - w->base, value, width);
    return;
  }
  note_unmapped(addr, width, true);
}

void Bus::clear() {
  windows_.clear();
  unmapped_ = 0;
  last_unmapped_ = 0;
}

}  // namespace board
