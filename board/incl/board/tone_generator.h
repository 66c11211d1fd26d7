// The DSP's three-partial tone generator and its ten-slot tone buffer, as the
// melody player fills it: a ring of two halves (slots 0-4 and 5-9). Each slot
// holds an overall level, a start attenuation ramp, three partials as
// (cos w, sin w) in signed Q15 with w = 2 pi f / 8000, a decay and a level
// each, and the duration in 20-ms units (0 ends the sequence; bit 15 in slots
// 4 and 9 asks for the half's acknowledgement). Output: 8 kHz 16-bit PCM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace board {

struct ToneSlot {
  struct Partial {
    std::int16_t cos_omega = 0;
    std::int16_t sin_omega = 0;
    std::uint16_t decay = 0;  // Q15 factor applied every sample, 0 = no decay
    std::uint16_t ampl = 0;   // Q15 level of the partial
  };
  std::uint16_t ampl_input = 0;     // Q15 overall level
  std::uint16_t start_att = 0;      // Q15 attenuation at the slot's start
  std::uint16_t start_att_inc = 0;  // attenuation removed per sample
  std::array<Partial, 3> partial{};
  std::uint16_t ack_tone = 0;  // duration in 20 ms (bits 14..0); bit 15: acknowledge the half
};

inline constexpr std::uint16_t kToneAckBit = 0x8000;

class ToneGenerator {
 public:
  static constexpr int kRate = 8000;
  static constexpr std::size_t kSlots = 10;
  static constexpr std::size_t kSamplesPerUnit = 160;  // 20 ms

  // Called when a half (0: slots 0-4, 1: slots 5-9) has been played and its
  // last slot asked for the acknowledgement: the writer may refill it.
  std::function<void(int half)> on_half;
  // Called once when a slot with duration 0 ends the sequence.
  std::function<void()> on_end;

  // Starts the sequence at slot 0 with the given buffer content.
  void start(std::span<const ToneSlot, kSlots> slots);
  void stop();
  bool running() const { return running_; }
  // The slot being played.
  std::size_t slot() const { return slot_; }
  // The writer refills a slot (after its half was acknowledged).
  void write_slot(std::size_t index, const ToneSlot& slot);
  // Renders n samples (silence when stopped) and appends them to out.
  void render(std::size_t n, std::vector<std::int16_t>& out);

 private:
  void enter_slot(std::size_t index);

  std::array<ToneSlot, kSlots> slots_{};
  bool running_ = false;
  std::size_t slot_ = 0;
  std::size_t left_ = 0;  // samples left in the current slot
  double att_ = 0;
  std::array<double, 3> phase_{};
  std::array<double, 3> level_{};
};

// Writes 16-bit mono PCM as a WAV file; false when the file cannot be written.
bool write_wav(const std::string& path, std::span<const std::int16_t> samples, int rate);

}  // namespace board
