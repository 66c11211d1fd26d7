// Start-up and reset support of the hardware-access header.
#include <span>

#include "board/board.h"
#include "board/sysdev.h"
#include "hw.h"

void hw_busy_wait(std::uint32_t rounds) { board::sys().busy_wait(rounds); }

void hw_retain_ram(const char* name, void* data, std::size_t size) { board::sys().persist.retain(name, data, size); }

void hw_set_reset_snapshot(void (*hook)()) { board::sys().persist.set_snapshot_hook(hook); }

void hw_audio_out(const std::int16_t* samples, std::size_t count) {
  if (samples == nullptr || count == 0) return;
  board::Board& b = board::the_board();
  b.audio.play(std::span<const std::int16_t>(samples, count), b.events.now());
}

void hw_device_after(std::uint64_t cycles, void (*fn)(void*), void* ctx) {
  if (fn == nullptr) return;
  board::the_board().events.after(cycles, [fn, ctx] { fn(ctx); });
}
