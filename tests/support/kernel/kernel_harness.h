// Test harness for the kernel: boots the real kernel objects (pools, timers,
// semaphores, envelopes) with tasks and processes chosen by the test, on the
// simulated board, and records the kernel error words reported.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace kh {

struct KernelError {
  std::uint32_t word;   // as raised: bit 0 blocking, module/call/fault above
  std::uint8_t source;  // the running task, or 0xFF at interrupt level
};

// Every kernel error reported since the boot. A test must look at every error
// it causes: one that errors() never listed, raised() never matched and
// clear_errors() never dropped fails the test when it ends (an error the test
// did not expect would otherwise pass unseen).
const std::vector<KernelError>& errors();
bool raised(std::uint32_t word);
void clear_errors();

struct Task {
  std::uint8_t number;
  std::uint8_t priority;
  void (*entry)();
};

// Creates the kernel objects and the given tasks (task 0 is always created),
// with every process number routed as configured. The tasks are started but
// nothing runs until run(). Call from the host.
void init(std::span<const Task> tasks);
inline void init(std::initializer_list<Task> tasks) { init(std::span<const Task>(tasks.begin(), tasks.size())); }
// Routes a process number to a test task descriptor and process index.
void bind(std::uint8_t process, const t_TaskDescriptor* task, std::uint8_t index);
// Runs the handset from task 0 until `limit` cycles of simulated time have
// passed or a task calls finish(). Returns when the processor halts.
void run(board::Cycles limit = board::from_s(1));
// Resumes a run that reached its time limit, for `more` cycles.
void resume(board::Cycles more);
// Stops the run (from task code).
void finish();
// Interrupt-level code: runs `fn` as the layer-1 frame handler of the next
// frame interrupt(s) while it is set; frame timer running.
void on_frame(std::function<void()> fn);

// A simple event log for ordering assertions.
std::vector<std::string>& log();
void note(const std::string& s);

}  // namespace kh
