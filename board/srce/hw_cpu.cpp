// CPU primitives of the hardware-access header, routed to the board's CPU.
#include "board/board.h"

#if defined(HANDSET_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#include "hw.h"

namespace {
board::Cpu& cpu() { return board::the_board().cpu; }
}  // namespace

std::uint32_t hw_psr_read() { return cpu().psr(); }
std::uint32_t hw_psr_mask(std::uint32_t bits, std::uint32_t values) { return cpu().mask(bits, values); }
void hw_wait_for_interrupt() { cpu().wait_for_interrupt(); }

void hw_vector_install(hw_vector vector, hw_vector_handler handler) {
  cpu().install(static_cast<board::Cpu::Vector>(vector), handler);
}
hw_vector_handler hw_vector_get(hw_vector vector) { return cpu().vector(static_cast<board::Cpu::Vector>(vector)); }
void hw_raise_exception(hw_vector vector) { cpu().raise_exception(static_cast<board::Cpu::Vector>(vector)); }

hw_context* hw_context_create(void* stack_low, std::size_t size, void (*entry)()) {
  return cpu().create_context(stack_low, size, entry);
}
void hw_context_set_status(hw_context* ctx, std::uint32_t psr) { cpu().set_initial_status(ctx, psr); }
hw_context* hw_call_context_create(void* stack_low, std::size_t size) {
  return cpu().create_call_context(stack_low, size);
}
void hw_context_call(hw_context* ctx, void (*fn)()) { cpu().call_on(ctx, fn); }
void hw_context_switch(hw_context* from, hw_context* to) { cpu().switch_context(from, to); }
hw_context* hw_context_current() { return cpu().current(); }
int hw_context_run(hw_context* first) { return static_cast<int>(cpu().run(first)); }
bool hw_running() { return cpu().running(); }
void hw_halt() { cpu().halt(board::Cpu::Halt::Requested); }

std::uint64_t hw_cycles() { return board::the_board().events.now(); }

void hw_stack_fresh(void* stack_low, std::size_t size) {
#if defined(HANDSET_ASAN)
  __asan_unpoison_memory_region(stack_low, size);
#else
  (void)stack_low;
  (void)size;
#endif
}
