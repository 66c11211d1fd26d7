// The CPU context: status word, vectors, fibers and wait-for-interrupt.
//
// Each execution context is a fiber with its own stack. On x86-64 the switch is
// a few instructions saving the callee-saved registers (no signal-mask system
// call, unlike swapcontext); elsewhere ucontext does the job. Under the address
// sanitizer every switch is announced with the fiber annotations so that it
// follows the stack change.
#include "board/cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(HANDSET_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

struct hw_context {
  void* sp = nullptr;  // saved stack pointer while switched out (x86-64)
#if !defined(__x86_64__)
  ucontext_t uc{};
#endif
  void* stack_low = nullptr;
  std::size_t stack_size = 0;
  std::uint32_t psr = 0;
  board::Cpu::Handler entry = nullptr;
  // Address-sanitizer bookkeeping: the fake stack of a suspended context and
  // the bounds of the host stack (learnt on the first switch away from it).
  // Call contexts: the function to run and the context to return to.
  board::Cpu::Handler call_fn = nullptr;
  hw_context* call_return = nullptr;
  void* asan_fake = nullptr;
  const void* asan_bottom = nullptr;
  std::size_t asan_size = 0;
};

#if defined(__x86_64__)
extern "C" void board_ctx_swap(void** save_sp, void* next_sp);
asm(R"(
    .text
    .p2align 4
    .globl board_ctx_swap
    .type board_ctx_swap,@function
board_ctx_swap:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size board_ctx_swap,.-board_ctx_swap
)");
#endif

namespace board {

namespace {
Cpu* g_cpu = nullptr;          // the processor whose contexts are running
hw_context* g_prev = nullptr;  // the context that switched to the current one

void asan_start(hw_context* from, hw_context* to) {
#if defined(HANDSET_ASAN)
  __sanitizer_start_switch_fiber(&from->asan_fake, to->stack_low ? to->stack_low : to->asan_bottom,
                                 to->stack_low ? to->stack_size : to->asan_size);
#else
  (void)from;
  (void)to;
#endif
}

void asan_finish(hw_context* self) {
#if defined(HANDSET_ASAN)
  const void* bottom = nullptr;
  std::size_t size = 0;
  __sanitizer_finish_switch_fiber(self ? self->asan_fake : nullptr, &bottom, &size);
  if (g_prev && !g_prev->stack_low) {
    g_prev->asan_bottom = bottom;
    g_prev->asan_size = size;
  }
#else
  (void)self;
#endif
}
}  // namespace

Cpu::Cpu() : host_(std::make_unique<hw_context>()) {}
Cpu::~Cpu() = default;

void Cpu::reset() {
  contexts_.clear();
  host_ = std::make_unique<hw_context>();
  current_ = nullptr;
  running_ = false;
  in_events_ = false;
  irq_ = fiq_ = false;
  psr_ = kIrqDisable | kFiqDisable;
  for (auto& v : vectors_) v = nullptr;
  last_halt_ = Halt::None;
  halted_ctx_ = nullptr;
  switches_ = 0;
  limit_ = ~Cycles{0};
  std::lock_guard<std::mutex> lock(post_mutex_);
  posted_.clear();
  has_posted_.store(false, std::memory_order_release);
}

void Cpu::set_irq(bool level) {
  irq_ = level;
  if (level) deliver_pending();
}

void Cpu::set_fiq(bool level) {
  fiq_ = level;
  if (level) deliver_pending();
}

void Cpu::take(Vector v, std::uint32_t set_bits) {
  Handler h = vector(v);
  std::uint32_t saved = psr_;
  psr_ |= set_bits;
  h();
  // Back from the exception: the interrupted status word returns (SPSR), and
  // with it possibly another pending interrupt.
  psr_ = saved;
}

void Cpu::deliver_pending() {
  if (!running_ || in_events_) return;
  for (;;) {
    if (fiq_ && !(psr_ & kFiqDisable) && vector(Vector::Fiq)) {
      take(Vector::Fiq, kIrqDisable | kFiqDisable);
    } else if (irq_ && !(psr_ & kIrqDisable) && vector(Vector::Irq)) {
      take(Vector::Irq, kIrqDisable);
    } else {
      return;
    }
  }
}

void Cpu::install(Vector v, Handler h) {
  if (static_cast<unsigned>(v) >= kNbVectors) {
    std::fprintf(stderr, "board: vector %u out of range (0-%u)\n", static_cast<unsigned>(v), kNbVectors - 1);
    std::abort();
  }
  vectors_[static_cast<unsigned>(v)] = h;
}

void Cpu::raise_exception(Vector v) {
  if (Handler h = vector(v)) {
    std::uint32_t saved = psr_;
    psr_ |= kIrqDisable | kFiqDisable;
    h();
    psr_ = saved;
    return;
  }
  std::fprintf(stderr, "board: processor exception %u with no vector installed\n", static_cast<unsigned>(v));
  std::abort();
}

void Cpu::post(std::function<void()> action) {
  {
    std::lock_guard<std::mutex> lock(post_mutex_);
    posted_.push_back(std::move(action));
    has_posted_.store(true, std::memory_order_release);
  }
  post_cv_.notify_all();
}

void Cpu::drain_posted() {
  if (!has_posted_.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> todo;
  {
    std::lock_guard<std::mutex> lock(post_mutex_);
    todo.swap(posted_);
    has_posted_.store(false, std::memory_order_release);
  }
  for (auto& a : todo) events_->at(events_->now(), std::move(a));
}

void Cpu::pace_until(Cycles t) {
  if (pacing_ != Pacing::Realtime || t <= sim0_) return;
  auto ns = std::chrono::nanoseconds(static_cast<std::int64_t>((t - sim0_) * 1000 / 13 / speed_));
  auto deadline = wall0_ + ns;
  // Already due: no wait, and no system call (one for each event would leave
  // the simulation behind the wall clock).
  if (std::chrono::steady_clock::now() >= deadline) return;
  std::unique_lock<std::mutex> lock(post_mutex_);
  post_cv_.wait_until(lock, deadline, [&] { return !posted_.empty(); });
}

void Cpu::wait_for_interrupt() {
  for (;;) {
    drain_posted();
    if (irq_ || fiq_) break;
    bool have_event = !events_->empty() && events_->next_time() <= limit_;
    if (!have_event && limit_ == ~Cycles{0}) {
      if (pacing_ == Pacing::Realtime) {
        // Nothing scheduled: only host input can wake the handset.
        std::unique_lock<std::mutex> lock(post_mutex_);
        post_cv_.wait(lock, [&] { return !posted_.empty(); });
        continue;
      }
      halt(Halt::Idle);
      continue;
    }
    pace_until(have_event ? events_->next_time() : limit_);
    if (has_posted_.load(std::memory_order_acquire)) continue;  // host input came first
    if (!have_event) {
      events_->run_until(limit_);
      halt(Halt::TimeLimit);
      continue;
    }
    in_events_ = true;
    events_->advance();
    in_events_ = false;
  }
  deliver_pending();
}

void Cpu::spend(Cycles span) {
  if (!events_) return;
  const Cycles target = events_->now() + span;
  for (;;) {
    drain_posted();
    // Outside a run (host code, standalone tests) there is no limit to stop at.
    const bool on_processor = running_ && current_ != host_.get();
    Cycles stop = on_processor ? std::min(target, limit_) : target;
    pace_until(stop);
    while (!events_->empty() && events_->next_time() <= stop) {
      // A device event that itself waits keeps the guard of the event around it.
      const bool outer = in_events_;
      in_events_ = true;
      events_->advance();
      in_events_ = outer;
      deliver_pending();
    }
    if (events_->now() < stop) events_->run_until(stop);
    if (events_->now() >= target) return;
    halt(Halt::TimeLimit);  // the limit came first; continues here on resume
  }
}

hw_context* Cpu::create_context(void* stack_low, std::size_t size, Handler entry) {
  auto ctx = std::make_unique<hw_context>();
  ctx->stack_low = stack_low;
  ctx->stack_size = size;
  ctx->entry = entry;
  ctx->psr = 0;  // both interrupt kinds enabled, as a new task starts
#if defined(__x86_64__)
  auto top = (reinterpret_cast<std::uintptr_t>(stack_low) + size) & ~std::uintptr_t{15};
  auto* w = reinterpret_cast<std::uint64_t*>(top);
  w[-1] = 0;                                                  // return address of the trampoline
  w[-2] = reinterpret_cast<std::uint64_t>(&Cpu::trampoline);  // where the first switch returns
  for (int i = 3; i <= 8; ++i) w[-i] = 0;                     // rbp rbx r12 r13 r14 r15
  w[-9] = 0x1F80u | (std::uint64_t{0x037F} << 32);            // mxcsr, x87 control word
  ctx->sp = &w[-9];
#else
  getcontext(&ctx->uc);
  ctx->uc.uc_stack.ss_sp = stack_low;
  ctx->uc.uc_stack.ss_size = size;
  ctx->uc.uc_link = nullptr;
  makecontext(&ctx->uc, reinterpret_cast<void (*)()>(&Cpu::trampoline), 0);
#endif
  contexts_.push_back(std::move(ctx));
  return contexts_.back().get();
}

hw_context* Cpu::create_call_context(void* stack_low, std::size_t size) {
  return create_context(stack_low, size, &Cpu::call_loop);
}

void Cpu::call_on(hw_context* ctx, Handler fn) {
  if (current_ == ctx) {
    fn();
    return;
  }
  ctx->call_fn = fn;
  ctx->call_return = current_;
  ctx->psr = psr_;  // the call runs with the caller's status word
  switch_context(current_, ctx);
}

// Entry of a call context: one call per switch to it, then back to the caller.
void Cpu::call_loop() {
  Cpu* cpu = g_cpu;
  hw_context* self = cpu->current_;
  self->call_fn();
  cpu->switch_context(self, self->call_return);
}

void Cpu::set_initial_status(hw_context* ctx, std::uint32_t psr) { ctx->psr = psr; }

void Cpu::trampoline() {
  asan_finish(nullptr);
  Cpu* cpu = g_cpu;
  hw_context* self = cpu->current_;
  cpu->deliver_pending();
  for (;;) self->entry();
}

void Cpu::switch_context(hw_context* from, hw_context* to) {
  if (from == to) return;
  ++switches_;
  from->psr = psr_;
  psr_ = to->psr;
  current_ = to;
  g_prev = from;
  asan_start(from, to);
#if defined(__x86_64__)
  board_ctx_swap(&from->sp, to->sp);
#else
  swapcontext(&from->uc, &to->uc);
#endif
  asan_finish(from);
  // Resumed: the status word is ours again; take what became pending meanwhile.
  if (from != host_.get()) deliver_pending();
}

Cpu::Halt Cpu::run(hw_context* first) {
  g_cpu = this;
  host_->psr = kIrqDisable | kFiqDisable;
  current_ = host_.get();
  running_ = true;
  wall0_ = std::chrono::steady_clock::now();
  sim0_ = events_ ? events_->now() : 0;
  switch_context(host_.get(), first);
  running_ = false;
  return last_halt_;
}

Cpu::Halt Cpu::resume() {
  if (!halted_ctx_) return Halt::None;
  hw_context* ctx = halted_ctx_;
  halted_ctx_ = nullptr;
  return run(ctx);
}

void Cpu::halt(Halt reason) {
  if (!running_ || current_ == host_.get()) return;  // nothing runs on the processor
  last_halt_ = reason;
  halted_ctx_ = current_;
  switch_context(current_, host_.get());
}

}  // namespace board
