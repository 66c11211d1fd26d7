#include "board/intc.h"

#include <bit>

namespace board {

namespace {
constexpr std::uint32_t kAllSources = (1u << InterruptController::kSources) - 1;
// Offsets of the eight level registers (sources 4k..4k+3).
constexpr std::uint32_t kLevelOffset[8] = {0x0C, 0x0E, 0x10, 0x12, 0x14, 0x18, 0x1A, 0x1C};
// The DMA sources of a peripheral take the enable bit and the level of the
// peripheral's own source (the firmware reaches only sources 0-15 through the
// 16-bit enable register): 22 -> 6, 23 -> 7, 25 -> 9, 26 -> 10, 27 -> 11, 28 -> 12.
constexpr int kParent[InterruptController::kSources] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1,  // 0-15
                                                        -1, -1, -1, -1, -1, -1, 6,  7,  -1, 9,  10, 11, 12};
unsigned governing(unsigned source) { return kParent[source] < 0 ? source : static_cast<unsigned>(kParent[source]); }
}  // namespace

InterruptController::InterruptController(Cpu& cpu) : cpu_(cpu) {
  reset();
  add(
      0x00, 4, [this] { return ier_; },
      [this](std::uint32_t v, std::uint32_t m) {
        ier_ = merge(ier_, v, m) & kAllSources;
        update_enabled();
        update();
      });
  add(
      0x04, 4, [this] { return icr_; },
      [this](std::uint32_t v, std::uint32_t m) {
        icr_ = merge(icr_, v, m) & kAllSources;
        update();
      });
  // Reading the identification acknowledges a latched (edge) source.
  add(
      0x08, 1,
      [this] {
        std::uint8_t s = signalled(false);
        if (s != kNoSource) latched_ &= ~(1u << s);
        update();
        return s;
      },
      nullptr);
  add(
      0x09, 1,
      [this] {
        std::uint8_t s = signalled(true);
        if (s != kNoSource) latched_ &= ~(1u << s);
        update();
        return s;
      },
      nullptr);
  for (unsigned k = 0; k < 8; ++k) {
    add(
        kLevelOffset[k], 2, [this, k] { return levels_[k]; },
        [this, k](std::uint32_t v, std::uint32_t m) {
          levels_[k] = static_cast<std::uint16_t>(merge(levels_[k], v, m));
          update_levels();
          update();
        });
  }
  add(
      0x17, 1, [this] { return imr_; },
      [this](std::uint32_t v, std::uint32_t) {
        imr_ = static_cast<std::uint8_t>(v & 0x0F);
        update();
      });
  add(
      0x24, 4, [this] { return pir(); },
      [this](std::uint32_t v, std::uint32_t m) {
        latched_ &= ~(m & ~v);
        update();
      });
}

unsigned InterruptController::level(unsigned source) const {
  if (source >= kSources) return 0;
  source = governing(source);
  return (levels_[source / 4] >> (4 * (source % 4))) & 0x7;
}

void InterruptController::update_enabled() {
  enabled_ = 0;
  for (unsigned s = 0; s < kSources; ++s)
    if (ier_ & (1u << governing(s))) enabled_ |= 1u << s;
}

void InterruptController::update_levels() {
  for (auto& m : by_level_) m = 0;
  for (unsigned s = 0; s < kSources; ++s) by_level_[level(s)] |= 1u << s;
}

// The candidate of the highest level above IMR, the lowest number among equals.
std::uint8_t InterruptController::pick(std::uint32_t candidates) const {
  if (!candidates) return kNoSource;
  for (unsigned l = 7; l > imr_; --l) {
    if (std::uint32_t at = candidates & by_level_[l]) return static_cast<std::uint8_t>(std::countr_zero(at));
  }
  return kNoSource;
}

void InterruptController::pulse(unsigned source) {
  if (source >= kSources) return;
  latched_ |= 1u << source;
  update();
}

void InterruptController::set_line(unsigned source, bool level) {
  if (source >= kSources) return;
  if (level)
    lines_ |= 1u << source;
  else
    lines_ &= ~(1u << source);
  update();
}

void InterruptController::update() {
  const std::uint32_t pending = (latched_ | lines_) & enabled_;
  signalled_irq_ = pick(pending & ~icr_);
  signalled_fiq_ = pick(pending & icr_);
  cpu_.set_irq(signalled_irq_ != kNoSource);
  cpu_.set_fiq(signalled_fiq_ != kNoSource);
  // The same sources as the processor's lines: a DMA source wakes a deep sleep
  // as it interrupts the processor.
  if (on_pending && enabled_pending()) on_pending();
}

void InterruptController::reset() {
  ier_ = icr_ = latched_ = lines_ = 0;
  // Every source starts at level 1, so that with IMR 0 an enabled source is
  // signalled before start-up has programmed the levels.
  for (auto& l : levels_) l = 0x1111;
  imr_ = 0;
  update_enabled();
  update_levels();
  update();
}

}  // namespace board
