// Three-partial tone generator of the DSP and a WAV writer for rendered audio.
#include "board/tone_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace board {

// The table is copied, so the caller's slots may go away afterwards. running_ is set before
// enter_slot(0) because an empty first slot clears it again and ends the tone at once.
void ToneGenerator::start(std::span<const ToneSlot, kSlots> slots) {
  std::copy(slots.begin(), slots.end(), slots_.begin());
  running_ = true;
  phase_.fill(0);
  enter_slot(0);
}

void ToneGenerator::stop() { running_ = false; }

// Rewriting the slot being played changes its frequency, decay and input gain from the next
// sample; the length, levels and attenuation loaded by enter_slot() stay.
void ToneGenerator::write_slot(std::size_t index, const ToneSlot& slot) {
  if (index < kSlots) slots_[index] = slot;
}

void ToneGenerator::enter_slot(std::size_t index) {
  slot_ = index;
  const ToneSlot& s = slots_[slot_];
  const std::size_t units = s.ack_tone & 0x7FFF;
  if (units == 0) {
    running_ = false;
    // running_ is already false here, so a callback that calls start() leaves the new sequence
    // running.
    if (on_end) on_end();
    return;
  }
  left_ = units * kSamplesPerUnit;
  att_ = s.start_att / 32768.0;
  for (std::size_t k = 0; k < 3; ++k) level_[k] = s.partial[k].ampl / 32768.0;
}

void ToneGenerator::render(std::size_t n, std::vector<std::int16_t>& out) {
  out.reserve(out.size() + n);
  while (n > 0) {
    if (!running_) {
      out.insert(out.end(), n, 0);
      return;
    }
    const ToneSlot& s = slots_[slot_];
    double v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const ToneSlot::Partial& p = s.partial[k];
      if (p.cos_omega == 0 || p.sin_omega == 0) continue;  // a silent partial
      v += level_[k] * std::sin(phase_[k]);
      // atan2 turns the coefficient pair into the angle per sample: equal positive values give
      // pi/4, a period of 8 samples. The phase runs on across slots, so a held tone does not jump
      // at a boundary.
      phase_[k] = std::fmod(phase_[k] + std::atan2(p.sin_omega, p.cos_omega), 2 * M_PI);
      if (p.decay != 0) level_[k] *= p.decay / 32768.0;
    }
    v *= (s.ampl_input / 32768.0) * (1.0 - att_);
    att_ = std::max(0.0, att_ - s.start_att_inc / 32768.0);
    out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * 32767.0), -32768L, 32767L)));
    --n;
    if (--left_ == 0) {
      const bool ack = (s.ack_tone & kToneAckBit) != 0 && (slot_ == 4 || slot_ == 9);
      const int half = slot_ < 5 ? 0 : 1;
      const std::size_t next = (slot_ + 1) % kSlots;
      // Called before enter_slot(), so slots the callback writes for the next half are read fresh.
      if (ack && on_half) on_half(half);
      enter_slot(next);
    }
  }
}

namespace {
void put(std::FILE* f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

bool write_wav(const std::string& path, std::span<const std::int16_t> samples, int rate) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f.get());
  // 36 covers WAVE (4 bytes), the fmt chunk (24) and the data header (8): 100 samples give 200
  // data bytes and a size of 236.
  put(f.get(), 36 + data, 4);
  std::fwrite("WAVEfmt ", 1, 8, f.get());
  put(f.get(), 16, 4);
  put(f.get(), 1, 2);  // PCM
  put(f.get(), 1, 2);  // mono
  put(f.get(), static_cast<std::uint32_t>(rate), 4);
  put(f.get(), static_cast<std::uint32_t>(rate) * 2, 4);
  put(f.get(), 2, 2);
  put(f.get(), 16, 2);
  std::fwrite("data", 1, 4, f.get());
  put(f.get(), data, 4);
  for (std::int16_t s : samples) put(f.get(), static_cast<std::uint16_t>(s), 2);
  // The flush makes a late write error, such as a full disk, show up here; ferror also catches the
  // failures put() ignores.
  return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}

}  // namespace board
