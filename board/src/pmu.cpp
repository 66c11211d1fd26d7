/*
 * Models a register file reached through byte transfers: the first byte after a write start
 * selects a register, later bytes are stored from there on, and reads continue from the same
 * pointer.
 */
#include "board/pmu.h"

#include <vector>

#include "board/reset.h"

namespace board {

namespace {
constexpr unsigned kStatus0 = 0x00;   // bit 3 wake-up, bit 4 on-key released
constexpr unsigned kControl3 = 0x03;  // bit 0 switch off
constexpr unsigned kStatus4 = 0x04;   // bit 0 on-key (0 = pressed), bit 1 supply ok
constexpr unsigned kCharger = 0x26;   // bits 4-3 charger state
}  // namespace

Pmu::Pmu() { power_on(PowerOn::kOnKey); }

// Clears the whole register file first, so content restored by load() survives only if load()
// comes afterwards. The on-key bit is active low: 0x02 means pressed, 0x03 released.
void Pmu::power_on(PowerOn cause) {
  regs_.fill(0);
  regs_[kStatus4] = 0x02;  // supply good, on-key pressed
  switch (cause) {
    case PowerOn::kOnKey:
      break;
    case PowerOn::kWakeUp:
      regs_[kStatus0] = 0x08;
      regs_[kStatus4] = 0x03;
      break;
    case PowerOn::kCharger:
      regs_[kCharger] = 0x08;
      regs_[kStatus4] = 0x03;
      break;
    case PowerOn::kNone:
      regs_[kStatus0] = 0x10;
      regs_[kStatus4] = 0x03;
      break;
  }
}

void Pmu::start(bool read) {
  // A read start keeps the pointer, so a register is read by writing its number and then starting
  // a read.
  if (!read) have_pointer_ = false;
}

bool Pmu::write(std::uint8_t byte) {
  if (!have_pointer_) {
    pointer_ = byte % kRegisters;
    have_pointer_ = true;
    return true;
  }
  unsigned r = pointer_;
  regs_[r] = byte;
  pointer_ = (pointer_ + 1) % kRegisters;
  // Tests r, as pointer_ has already moved on; the value is stored before the callback runs.
  if (r == kControl3 && (byte & 0x01) && switch_off_) switch_off_();
  return true;
}

std::uint8_t Pmu::read() {
  std::uint8_t v = regs_[pointer_];
  pointer_ = (pointer_ + 1) % kRegisters;
  return v;
}

void Pmu::load(const Persistence& p) {
  std::vector<std::uint8_t> b;
  // A blob of any other size is ignored and the registers keep their values.
  if (p.load_blob("pmu", b) && b.size() == kRegisters)
    for (unsigned i = 0; i < kRegisters; ++i) regs_[i] = b[i];
}

void Pmu::save(const Persistence& p) const { p.save_blob("pmu", std::vector<std::uint8_t>(regs_.begin(), regs_.end())); }

}  // namespace board
