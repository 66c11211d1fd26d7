// L1S's frame clock set by a test to a frame of its choice, as the frame interrupt keeps it.
#pragma once

#include <cstdint>

#include "kernel_harness.h"
#include "l1s.h"

namespace l1_rig {

// For a test that drives layer 1 by direct calls: the board reset as at power-on and a fresh
// kernel without tasks of its own, so no task an earlier rig of the test program left ready
// wakes when layer 1 sends a message.
inline void fresh_start() { kh::init({}); }

// L1S's frame number at frame `fn` of the hyperframe and its remainder modulo 42,432, as the frame
// interrupt counts them; T1, T2 and T3 are left as they were (for L1S's own split of them,
// l1s6_14SetT123, or a test of it).
inline void set_frame_number(std::uint32_t fn) {
  s_l1s_Gl.fn = static_cast<std::int32_t>(fn);
  s_l1s_Gl.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
}

// L1S's frame counters at frame `fn` of the hyperframe: the frame number, its remainder
// modulo 42,432 and T1, T2, T3 (GSM 05.02 3.3.2.2: FN div 1326, FN mod 26, FN mod 51). The
// next frame interrupt makes it fn + 1.
inline void set_frame(std::uint32_t fn) {
  set_frame_number(fn);
  s_l1s_Gl.t1 = static_cast<std::uint16_t>(fn / 1326);
  s_l1s_Gl.t2 = static_cast<std::uint8_t>(fn % 26);
  s_l1s_Gl.t3 = static_cast<std::uint8_t>(fn % 51);
}

}  // namespace l1_rig
