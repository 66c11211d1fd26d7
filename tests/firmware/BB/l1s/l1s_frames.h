// The frame clock and the starting state of the L1S tests that play frames one by one: frames run on
// the board, the frame number set as the frame interrupt keeps it, the DSP started with its first
// results taken, and the codes a frame announced on the expectation queues.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/board.h"
#include "dsp.h"
#include "kernel_harness.h"
#include "l1_frame.h"
#include "l1s.h"
#include "l1s16gprs.h"

namespace l1s_frames {

using l1_rig::set_frame;

inline void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

// The kernel and L1S as at start for the GPRS modes: no mode stacked, the GPRS globals at their
// initial values, the expectation queues empty.
inline void reset_gprs() {
  kh::init({});
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
  old_mode = new_mode = mode_nesting = 0;
  mode_action = 0;
  l1s16_InitGprsGlobals();
  l1s6_19InitExpectQueues();
}

// The DSP started (its images, one frame, the first results taken); gives the start of its command
// buffer, to which each frame's commands are rewound.
inline u16* start_dsp() {
  std::memset(a_Dsp_ProcId, 0, sizeof a_Dsp_ProcId);
  DSP7_0InitAll(0);
  DSP0_3Send();
  run_frames(1);
  DSP0_4ResultTreatment();
  return p_dsp_TxBuffPtr;
}

// The codes announced since the queues were last emptied (the cancelled ones left out), appended to
// `jobs` as frame `fn`'s; then the queues emptied and the DSP command buffer rewound to `tx_start`.
template <class Job>
void collect(std::vector<Job>& jobs, std::uint32_t fn, u16* tx_start) {
  for (std::size_t q = 0; q < L1S_EXPECT_QUEUES; ++q) {
    const t_expect_code* base = &s_l1s_Gl.ret[q * L1S_EXPECT_SLOTS];
    for (const t_expect_code* p = base; p < s_l1s_Gl.wret[q]; ++p)
      if (*p != 0 && *p != 0xFFFF && *p < L1S_EXPECT_CANCELLED) jobs.push_back({fn, *p});
  }
  l1s6_19InitExpectQueues();
  p_dsp_TxBuffPtr = tx_start;
}

// The frames, each once and in order, in which one of `codes` was announced.
template <class Job>
std::vector<std::uint32_t> frames_with(const std::vector<Job>& jobs, std::initializer_list<std::uint16_t> codes) {
  std::vector<std::uint32_t> v;
  for (const Job& j : jobs)
    if (std::find(codes.begin(), codes.end(), j.code) != codes.end() && (v.empty() || v.back() != j.fn))
      v.push_back(j.fn);
  return v;
}

}  // namespace l1s_frames
