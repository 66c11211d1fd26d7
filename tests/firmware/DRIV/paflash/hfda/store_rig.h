// Test rig for the parameter store: boots the store's start-up path on the
// board's flash and drives its writer, in simulated time.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "board/board.h"
#include "dfd0nor.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace rig {

struct Blocking : std::runtime_error {
  std::uint32_t code;
  explicit Blocking(std::uint32_t c) : std::runtime_error("blocking error"), code(c) {}
};
struct PowerCut {};

// Errors reported since the last clear.
extern std::vector<std::pair<std::uint8_t, std::uint32_t>> g_errors;
bool reported(std::uint32_t code);
void clear_errors();

inline board::NorFlash& flash() { return board::the_board().flash; }

// Start-up of the store: layout, settings section first, then every other
// section, working copies. A blocking error throws Blocking (a test that does
// not expect one fails with the exception).
void boot();
// Runs the writer and its erase polls to the end (the timers' durations in
// simulated time). Fails the test when the writer leaves data unwritten or an
// erase never ends.
void flush();
// Save of one block as a module does it (RAM image and working copy).
void save(std::uint16_t block, const void* data);
std::vector<std::uint8_t> ram(std::uint8_t section);
std::uint32_t tick_cycles(std::uint32_t ticks);

}  // namespace rig
