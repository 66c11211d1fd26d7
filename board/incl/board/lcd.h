// The LCD controller and its 128 x 128 RGB565 panel.
//
// The controller sits on the external bus at 0x02000000 with two 16-bit
// registers: the index register (+0) takes command and parameter bytes, the
// data register (+2) takes pixels. Commands (parameter count in brackets):
// 0x42 [2] row window, 0x43 [2] column window, both in panel coordinates + 2;
// 0x2A [1] contrast; 0x50 [0] display off; 0x51 [0] display on; 0x2C [0]
// oscillator on; 0x2D [0] power save; 0x02, 0x10, 0x20, 0x24, 0x26, 0x28, 0x30,
// 0x32, 0x34, 0x36, 0x40, 0x45, 0x53, 0x55 [1] power and driving set-up.
// Pixels fill the window row by row and wrap to its first pixel.
//
// The model checks what a panel of this kind needs: the oscillator is on (0x2C
// starts, or restarts, the power-up)
// before any set-up command, each booster step (0x26 0x01, 0x09, 0x0B, 0x0F)
// comes at least 10 ms after the previous one, the display is switched on only
// with the booster fully up and 40 ms after its last step, commands are known
// and complete, window bounds lie on the panel. Every breach is recorded as a
// protocol error (tests assert there are none); the panel still does what it can.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"
#include "board/memory_map.h"

namespace board {

class LcdController : public Device {
 public:
  static constexpr int kWidth = 128, kHeight = 128;
  static constexpr int kOffset = 2;  // panel row/column + 2 is the controller's address
  static constexpr Cycles kBoosterStep = from_ms(10);
  static constexpr Cycles kDisplayOnDelay = from_ms(40);

  explicit LcdController(EventQueue& events);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

  // What the panel holds (the controller's display memory), row-major, RGB565.
  std::uint16_t pixel(int x, int y) const { return gram_[static_cast<std::size_t>(y) * kWidth + x]; }
  const std::array<std::uint16_t, kWidth * kHeight>& memory() const { return gram_; }
  // What a person sees: the memory while the display is on, black otherwise.
  std::uint16_t visible(int x, int y) const { return display_on_ ? pixel(x, y) : 0; }
  bool display_on() const { return display_on_; }
  bool oscillator_on() const { return oscillator_on_; }
  std::uint8_t contrast() const { return contrast_; }
  std::uint8_t booster() const { return booster_; }
  // Counters a test can watch: pixels written, command bytes, set-ups of the window.
  std::uint64_t pixels_written() const { return pixels_; }
  std::uint64_t commands_written() const { return commands_; }
  std::uint64_t windows_set() const { return windows_; }
  // Every command byte in order (parameters included), until clear_log().
  const std::vector<std::uint8_t>& command_log() const { return log_; }
  void clear_log() { log_.clear(); }
  const std::vector<std::string>& protocol_errors() const { return errors_; }
  void clear_protocol_errors() { errors_.clear(); }

  // The visible picture as a PNG file (8-bit RGB, each RGB565 channel widened by
  // repeating its top bits). False with a message in `error` when writing fails.
  bool save_png(const std::string& path, std::string* error = nullptr) const;

 private:
  void command_byte(std::uint8_t b);
  void execute(std::uint8_t cmd, const std::uint8_t* p);
  void pixel_write(std::uint16_t v);
  void error(const std::string& what);

  EventQueue& events_;
  std::array<std::uint16_t, kWidth * kHeight> gram_{};
  std::uint8_t cmd_ = 0;
  int need_ = 0, got_ = 0;
  std::uint8_t params_[2] = {};
  int x0_ = 0, x1_ = kWidth - 1, y0_ = 0, y1_ = kHeight - 1, cx_ = 0, cy_ = 0;
  bool display_on_ = false, oscillator_on_ = false;
  std::uint8_t booster_ = 0, contrast_ = 0;
  Cycles last_booster_ = 0;
  std::uint64_t pixels_ = 0, commands_ = 0, windows_ = 0;
  std::vector<std::uint8_t> log_;
  std::vector<std::string> errors_;
};

// The board's LCD controller (created and mapped with the board).
LcdController& lcd();

// Reads a PNG file into RGB565 pixels (for golden pictures in tests and for the
// picture tools). False with a message when the file is not a readable PNG.
bool read_png_rgb565(const std::string& path, int* width, int* height, std::vector<std::uint16_t>* pixels,
                     std::string* error = nullptr);
// Writes RGB565 pixels as an 8-bit RGB PNG.
bool write_png_rgb565(const std::string& path, int width, int height, const std::uint16_t* pixels,
                      std::string* error = nullptr);

}  // namespace board
