// The user interface (process 51) and the editor process (55) run as
// themselves, no placeholders: rigs and tests that watch what they receive see
// it in the placeholders' record (plh.h: its observers, a_plh_Log,
// a_plh_Received) all the same, taken at the kernel's trace point before their
// handlers, in their own task.
#pragma once

namespace look_watch {

// Chains the watch after the trace service's recorder, once the kernel's start
// has installed it (until then it looks again every simulated millisecond).
void attach();

}  // namespace look_watch
