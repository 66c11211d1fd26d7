/*
 * Runs the store's real start-up and writer on the simulated board, turning blocking errors into
 * exceptions and collecting other reports in one list. boot() comes first because it installs both
 * hooks and resets the writer's state; save() then changes data in RAM and flush() drives it to
 * flash. Reports pile up across restarts until clear_errors().
 */
#include "store_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "din3def.h"

namespace rig {

std::vector<std::pair<std::uint8_t, std::uint32_t>> g_errors;

bool reported(std::uint32_t code) {
  return std::any_of(g_errors.begin(), g_errors.end(), [code](auto& e) { return e.second == code; });
}
void clear_errors() { g_errors.clear(); }

// The product is 32 bits wide: 109 ticks give 13,080,000 cycles, and above 35,791 ticks it wraps.
std::uint32_t tick_cycles(std::uint32_t ticks) { return ticks * 120000u; }

namespace {
void throw_blocking(std::uint32_t code) { throw Blocking(code); }
void record_report(std::uint8_t type, std::uint32_t code) { g_errors.emplace_back(type, code); }
}  // namespace

void boot() {
  p_din3_BlockingStop = throw_blocking;
  p_din3_ReportHook = record_report;
  // These globals outlive a simulated restart, so state left by a write that an exception cut
  // short must be cleared here.
  s_FMM_Global = {};
  v_hfd_SyncSections = 0;
  v_hfd_SemToProduce = 0;
  v_hfd_PendingErase = HFD_NONE;
  hfd3_0ReadLayout();
  hfd2_0CheckValidityData(15);
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s)
    if (s != 15) hfd2_0CheckValidityData(s);
  hfd1_41RefreshWorkingCopies();
}

void flush() {
  auto& ev = board::the_board().events;
  // Far more than any save needs: a pass per dirty section, polls of a 700 ms erase.
  constexpr int kMaxPasses = 64, kMaxPolls = 1000;
  for (int pass = 0; pass < kMaxPasses && hfd1_42AnyDirty(); ++pass) {
    std::uint8_t st = hfd1_5SaveBlockNameRam();
    std::uint32_t wait = 109;
    for (int polls = 0; st == HFD_W_OLD_POLL || st == HFD_W_SPARE_POLL; ++polls) {
      if (polls == kMaxPolls) {
        ADD_FAILURE() << "the store's erase never ended (" << kMaxPolls << " polls)";
        return;
      }
      ev.run_until(ev.now() + tick_cycles(wait));
      std::uint8_t r = st == HFD_W_OLD_POLL ? hfd1_22PollOldSector() : hfd1_19PollSpare();
      // Still erasing: st stays, so the same poll repeats after 22 ticks. Another result may
      // select the other poll, which starts again at 109.
      if (r == HFD_W_RUNNING) {
        wait = 22;
        continue;
      }
      st = r;
      wait = 109;
    }
  }
  if (hfd1_42AnyDirty()) ADD_FAILURE() << "the store's writer left data unwritten after " << kMaxPasses << " passes";
}

// What hfd2_31SaveBlockNameInRamImage and FMM's save handler do together.
void save(std::uint16_t block, const void* data) {
  std::uint8_t* p = hfd2_31SaveBlockNameInRamImage_2(block, static_cast<const std::uint8_t*>(data));
  // A refused block name gives null, and the save is then dropped silently.
  if (p != nullptr) hfd1_40SaveIntoWorkingCopy(block, p, 0, HFD_ERR_SAVE_RAM_SIZE);
}

std::vector<std::uint8_t> ram(std::uint8_t section) {
  std::uint16_t n = hee_SectionSize(section);
  const std::uint8_t* p = hee_InRamImage(section) ? a_hee_RamSection[section] : a_ConvertRamFmmTable[section];
  return std::vector<std::uint8_t>(p, p + n);
}

}  // namespace rig
