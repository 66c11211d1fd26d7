// Interrupt controller: 29 sources (0-28), each routed to IRQ or FIQ, with a
// 3-bit level per source and a current mask level.
//
// Registers (offsets from kIntcBase, big-endian; the 32-bit registers are also
// read and written as their low half at +2, which holds sources 0-15):
//   +0x00 IER  u32  enable, bit n = source n
//   +0x04 ICR  u32  type, bit set = routed to FIQ
//   +0x08 IID_IRQ u8, +0x09 IID_FIQ u8: the source being signalled on each
//         line (kNoSource when none); reading it acknowledges a latched source
//   +0x0C .. +0x15 level registers of sources 0-19, +0x18 .. +0x1D of 20-28:
//         one u16 per four sources, source n in bits 4*(n%4)+2..4*(n%4)
//   +0x17 IMR  u8   current mask level: sources at or below it are held back
//   +0x24 PIR  u32  pending; writing clears the sources whose bit is written 0
//
// A source is pending when a device pulsed it (latched until acknowledged or
// cleared) or while a device holds its line high. The controller signals the
// enabled pending source of the highest level above IMR on its line (the
// lowest number among equals) and drives the CPU's IRQ and FIQ inputs.
#pragma once

#include <cstdint>
#include <functional>

#include "board/cpu.h"
#include "board/regblock.h"

namespace board {

class InterruptController : public RegisterBlock {
 public:
  static constexpr unsigned kSources = 29;
  static constexpr std::uint8_t kNoSource = 0xFF;

  explicit InterruptController(Cpu& cpu);

  // Device side.
  void pulse(unsigned source);                 // edge: latched until acknowledged
  void set_line(unsigned source, bool level);  // level: pending while high

  // Observation (tests, sleep logic).
  std::uint32_t ier() const { return ier_; }
  std::uint32_t icr() const { return icr_; }
  std::uint32_t pir() const { return latched_ | lines_; }
  // Sources that are enabled: bit n of IER, or for a peripheral's DMA source
  // the bit of the peripheral's own source.
  std::uint32_t enabled() const { return enabled_; }
  // An enabled source is pending (the deep-sleep hardware wakes on it).
  bool enabled_pending() const { return (pir() & enabled()) != 0; }
  std::uint8_t imr() const { return imr_; }
  unsigned level(unsigned source) const;
  std::uint8_t signalled(bool fiq) const { return fiq ? signalled_fiq_ : signalled_irq_; }

  void reset() override;

  // Called whenever an enabled source is pending, whatever the mask level (the
  // deep-sleep hardware wakes on it).
  std::function<void()> on_pending;

 private:
  // The derived state below follows the registers: `enabled_` after IER,
  // `by_level_` after the level registers; `update()` then picks the source
  // signalled on each line from them in a few mask operations.
  void update_enabled();
  void update_levels();
  void update();
  std::uint8_t pick(std::uint32_t candidates) const;
  Cpu& cpu_;
  std::uint32_t ier_ = 0, icr_ = 0, latched_ = 0, lines_ = 0;
  std::uint16_t levels_[8] = {};
  std::uint8_t imr_ = 0;
  std::uint32_t enabled_ = 0;       // sources whose own (or governing) enable bit is set
  std::uint32_t by_level_[8] = {};  // sources at each level 0-7
  std::uint8_t signalled_irq_ = kNoSource, signalled_fiq_ = kNoSource;
};

}  // namespace board
