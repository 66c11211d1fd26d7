// Test helpers of the libraries: kernel pools without the tasks, and a probe
// that observes the reports reaching the system error handler.
#pragma once

#include <cstdint>
#include <vector>

// Initialises the kernel's fixed and dynamic pools of the handset's
// configuration (no tasks), so that library code can take pool blocks.
void InitKernelPoolsForTest();

// The start of a fuzz target: the kernel pools as above, and a blocking-stop hook that
// traps, so that any restart the handset would make ends the run as a crash.
void InitFuzzTarget();

// The start of a fuzz target whose code sends messages and takes semaphores: the whole kernel
// (its process table and mailboxes; no task runs, the target treats the mailboxes itself) and
// the data-pool manager, with the trapping blocking-stop hook.
void InitFuzzKernel();

// Installs a blocking-stop hook that records the code and lets the reporting
// call continue; restores the previous hook when destroyed. A blocking report
// the test never asked about (Blocking() with its code, or Reported()) fails
// the test when the probe is destroyed: the reporting call continued, so an
// unexpected one would otherwise pass unseen.
class ErrorProbe {
 public:
  ErrorProbe();
  ~ErrorProbe();
  ErrorProbe(const ErrorProbe&) = delete;
  ErrorProbe& operator=(const ErrorProbe&) = delete;
  // True when any report arrived since construction.
  bool Reported();
  // True when a blocking report with this code arrived since construction.
  bool Blocking(std::uint32_t code);

 private:
  void (*previous_)(std::uint32_t);
};
