// The board DSP's host port as the board tests drive it, word by word as the driver does: the words
// written to the DSP and those it has ready for the ARM.
#pragma once

#include <cstdint>
#include <vector>

#include "board/dsp.h"
#include "board/memory_map.h"
#include "hw.h"

namespace dsp_port {

using Words = std::vector<std::uint16_t>;
inline constexpr std::uint32_t kTo = board::map::kDspPortBase + board::Dsp::kToDsp;
inline constexpr std::uint32_t kFrom = board::map::kDspPortBase + board::Dsp::kFromDsp;
inline constexpr std::uint32_t kStatus = board::map::kDspPortBase + board::Dsp::kStatus;

inline void put(const Words& w) {
  for (std::uint16_t x : w) hw_write16(kTo, x);
}
// Every word the DSP has ready.
inline Words take() {
  Words out;
  while (hw_read8(kStatus) & 2) out.push_back(hw_read16(kFrom));
  return out;
}

}  // namespace dsp_port
