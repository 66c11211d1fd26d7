#include "regmap_check.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace board {
namespace {

std::string hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

const hw_chip_window* map_window(std::span<const hw_chip_window> windows, std::string_view name) {
  for (const hw_chip_window& w : windows) {
    if (name == w.name) return &w;
  }
  return nullptr;
}

// A register of `w` named by the map: its bytes lie in the window, the bus
// routes them to the device mapped under the window's name, and the device has
// a register there.
void check_register(const Bus& bus, const hw_chip_window& w, const hw_chip_register& r, std::vector<std::string>& out) {
  std::string what = std::string("register ") + w.name + "." + r.name + " at " + hex(w.base + r.offset);
  if (r.width != 1 && r.width != 2 && r.width != 4) {
    out.push_back(what + ": width " + std::to_string(r.width) + " is no access width");
    return;
  }
  if (r.offset + r.width > w.size) {
    out.push_back(what + ": lies outside its window (" + std::to_string(w.size) + " bytes)");
    return;
  }
  std::uint32_t addr = w.base + r.offset;
  const Bus::Window* first = bus.find(addr);
  const Bus::Window* last = bus.find(addr + r.width - 1);
  if (!first || !last) {
    out.push_back(what + ": the board maps no device there");
    return;
  }
  if (first != last || first->name != w.name) {
    out.push_back(what + ": reaches the board's window '" + first->name + "', not '" + w.name + "'");
    return;
  }
  if (!first->dev->decodes(addr - first->base, r.width)) {
    out.push_back(what + ": the device '" + first->name + "' has no register there for a " + std::to_string(r.width) +
                  "-byte access");
  }
}

}  // namespace

std::vector<std::string> check_register_map(const Bus& bus, std::span<const hw_chip_window> windows,
                                            std::span<const hw_chip_register> registers) {
  std::vector<std::string> out;
  // Windows of the map, as the board maps them.
  for (const hw_chip_window& w : windows) {
    const Bus::Window* b = nullptr;
    for (const Bus::Window& m : bus.windows()) {
      if (m.name == w.name) b = &m;
    }
    if (!b) {
      out.push_back(std::string("window ") + w.name + " at " + hex(w.base) + ": not mapped by the board");
    } else if (b->base != w.base || b->size != w.size) {
      out.push_back(std::string("window ") + w.name + ": the map has " + hex(w.base) + " (" + std::to_string(w.size) +
                    " bytes), the board " + hex(b->base) + " (" + std::to_string(b->size) + " bytes)");
    }
  }
  // Windows of the board, in the map.
  for (const Bus::Window& m : bus.windows()) {
    if (!map_window(windows, m.name)) {
      out.push_back("board window '" + m.name + "' at " + hex(m.base) + " (" + std::to_string(m.size) +
                    " bytes): not in the map");
    }
  }
  // Named registers, in each window of their block or layout.
  for (const hw_chip_register& r : registers) {
    bool placed = false;
    for (const hw_chip_window& w : windows) {
      std::string_view layout = w.layout;
      if (r.block != std::string_view(w.name) && (layout.empty() || r.block != layout)) continue;
      placed = true;
      check_register(bus, w, r, out);
    }
    if (!placed) {
      out.push_back(std::string("register ") + r.block + "." + r.name + ": no window or layout named " + r.block);
    }
  }
  return out;
}

}  // namespace board
