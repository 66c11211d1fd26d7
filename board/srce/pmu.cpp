// Power-management unit model (see board/pmu.h).
#include "board/pmu.h"

namespace board {

namespace {
constexpr Cycles kHoldTime = from_s(1);
// The end of a charge is planned at most this far ahead, then planned again.
constexpr Cycles kEndOfChargeHorizon = from_s(24 * 3600);
}  // namespace

Pmu::Pmu(EventQueue& events) : events_(events), battery_(events) {
  battery_.set_open_circuit_uv(3'900'000);
  regs_[kRegMask0] = regs_[kRegMask0 + 1] = regs_[kRegMask0 + 2] = 0xFF;
  regs_[kRegStartCause] = 1;
  regs_[kRegControl] = kControlAlarmPowerOn;
  regs_[kRegAccessory] = kAccessoryNoJig;
  set_alarm_seconds(0xFFFFFFFF);
  battery_.on_change = [this] { schedule_end_of_charge(); };
}

Pmu::~Pmu() {
  battery_.on_change = nullptr;
  for (auto* ev : {&held_ev_, &minute_ev_, &alarm_ev_, &end_of_charge_ev_})
    if (*ev) events_.cancel(**ev);
}

bool Pmu::on_start(bool read) {
  reading_ = read;
  if (!read) have_ptr_ = false;
  return true;
}

bool Pmu::on_write(std::uint8_t byte) {
  if (!have_ptr_) {
    ptr_ = byte;
    have_ptr_ = true;
    return true;
  }
  write_reg(ptr_++, byte);
  return true;
}

std::uint8_t Pmu::on_read() { return read_reg(ptr_++); }

void Pmu::on_stop() {}

std::uint8_t Pmu::read_reg(std::uint8_t r) {
  if (r == kRegRtc) rtc_latch_ = rtc_seconds();
  if (r >= kRegRtc && r < kRegRtc + 4) return static_cast<std::uint8_t>(rtc_latch_ >> (8 * (r - kRegRtc)));
  std::uint8_t v = regs_[r];
  if (r == kRegSimStatus && sim_status) v = static_cast<std::uint8_t>((v & ~0x03) | (sim_status() & 0x03));
  if (r <= 2) {  // interrupt status: cleared by reading
    regs_[r] = 0;
    update_line();
  }
  return v;
}

void Pmu::write_reg(std::uint8_t r, std::uint8_t v) {
  ++writes_;
  if (r <= 2) return;  // status is read-only
  if (r == kRegSimControl || r == kRegSimStatus) {
    regs_[r] = v;
    if (sim_write) sim_write(r, v);
    return;
  }
  if (r >= kRegRtc && r < kRegRtc + 4) {
    std::uint32_t s = rtc_seconds();
    unsigned shift = 8 * (r - kRegRtc);
    s = (s & ~(0xFFu << shift)) | (std::uint32_t{v} << shift);
    set_rtc_seconds(s);
    return;
  }
  const std::uint8_t old = regs_[r];
  regs_[r] = v;
  if (r == kRegChargeControl && (v & kChargerOn) && !(old & kChargerOn) && charger_) {
    // The charger is switched on again: a finished charge starts over.
    regs_[kRegChargerState] |= kChargerPresent;
    battery_.restart_charge();
    schedule_end_of_charge();
    return;
  }
  if (r == kRegControl && (v & 0x01) && powered_) {
    powered_ = false;
    ++power_offs_;
    regs_[kRegControl] &= 0xFE;
    if (on_power_off) on_power_off();
    if (charger_) wake(4);
    return;
  }
  if (r >= kRegMask0 && r <= kRegMask0 + 2) {
    update_line();
    schedule_minute();
    schedule_alarm();
  }
  if (r >= kRegAlarm && r < kRegAlarm + 4) schedule_alarm();
}

void Pmu::raise(unsigned source) {
  if (source > 23) return;
  regs_[source / 8] |= static_cast<std::uint8_t>(1u << (source % 8));
  update_line();
}

void Pmu::update_line() {
  bool level = false;
  for (int i = 0; i < 3; ++i)
    if (regs_[i] & ~regs_[kRegMask0 + i]) level = true;
  if (!powered_) level = false;
  if (level != line_) {
    line_ = level;
    if (irq_line) irq_line(level);
  }
}

void Pmu::wake(std::uint8_t cause) {
  if (powered_ || pending_) return;
  pending_ = cause;
}

void Pmu::power_up(std::uint8_t cause) {
  powered_ = true;
  pending_.reset();
  regs_[kRegStartCause] = cause;
  regs_[kRegMask0] = regs_[kRegMask0 + 1] = regs_[kRegMask0 + 2] = 0xFF;
  update_line();
  schedule_minute();
  schedule_alarm();
}

void Pmu::press_onkey() {
  if (onkey_down_) return;
  onkey_down_ = true;
  if (!powered_) {
    wake(1);
    return;
  }
  raise(kOnkeyPressed);
  held_ev_ = events_.after(kHoldTime, [this] {
    held_ev_.reset();
    if (onkey_down_ && powered_) raise(kOnkeyHeld);
  });
}

void Pmu::release_onkey() {
  if (!onkey_down_) return;
  onkey_down_ = false;
  if (held_ev_) {
    events_.cancel(*held_ev_);
    held_ev_.reset();
  }
  if (powered_) raise(kOnkeyReleased);
}

void Pmu::plug_charger(bool in) {
  if (in == charger_) return;
  charger_ = in;
  battery_.set_charger(in);
  if (in) {
    regs_[kRegChargerState] |= kChargerPresent;
    schedule_end_of_charge();
    if (!powered_) {
      wake(4);
      return;
    }
    raise(kChargerRise);
    raise(kChargerRise2);
  } else {
    regs_[kRegChargerState] &= static_cast<std::uint8_t>(~kChargerPresent);
    schedule_end_of_charge();
    if (!powered_) return;
    raise(kChargerFall);
    raise(kChargerFall2);
  }
}

void Pmu::set_charger_at_power_up() {
  charger_ = true;
  regs_[kRegChargerState] |= kChargerPresent;
  battery_.set_charger(true);
  schedule_end_of_charge();
}

// The charge ends when the battery's charge current falls below its end-of-charge
// current: the charger state then shows an ended charge and source 14 is raised.
// The end is planned as one event from the battery model (re-planned whenever a
// setting of the model changes), so a charge costs no periodic events.
void Pmu::schedule_end_of_charge() {
  if (end_of_charge_ev_) events_.cancel(*end_of_charge_ev_);
  end_of_charge_ev_.reset();
  if (!charger_ || (regs_[kRegChargerState] & kChargeStateMask) != kChargeStateMask) return;
  const std::optional<Cycles> in = battery_.time_to_charge_end(kEndOfChargeHorizon);
  // One cycle past the planned step, so the model has integrated over it when read.
  end_of_charge_ev_ = events_.after((in ? *in : kEndOfChargeHorizon) + 1, [this] {
    end_of_charge_ev_.reset();
    check_end_of_charge();
  });
}

void Pmu::check_end_of_charge() {
  if (!charger_ || (regs_[kRegChargerState] & kChargeStateMask) != kChargeStateMask) return;
  if (!battery_.charge_complete()) {
    schedule_end_of_charge();
    return;
  }
  regs_[kRegChargerState] = static_cast<std::uint8_t>((regs_[kRegChargerState] & ~kChargeStateMask) | kChargeEnded);
  if (powered_) raise(kEndOfCharge);
}

void Pmu::plug_accessory(std::uint8_t bits, bool in) {
  if (in)
    regs_[kRegAccessory] |= bits;
  else
    regs_[kRegAccessory] &= static_cast<std::uint8_t>(~bits);
  raise(in ? kAccessoryIn : kAccessoryOut);
}

void Pmu::remote_key(bool pressed) {
  if (pressed)
    regs_[kRegAccessory] |= kAccessoryRemoteKey;
  else
    regs_[kRegAccessory] &= static_cast<std::uint8_t>(~kAccessoryRemoteKey);
  raise(pressed ? kRemotePressed : kRemoteReleased);
}

void Pmu::set_battery_uv(std::uint32_t uv) {
  bool was_low = battery_uv() < kLowBatteryUv;
  battery_.set_open_circuit_uv(uv);
  if (!was_low && uv < kLowBatteryUv) raise(kLowBattery);
}

std::uint32_t Pmu::rtc_seconds() const {
  return rtc_base_ + static_cast<std::uint32_t>((events_.now() - rtc_epoch_) / kCyclesPerSecond);
}

void Pmu::set_rtc_seconds(std::uint32_t s) {
  // Keep the fraction of the running second.
  Cycles frac = (events_.now() - rtc_epoch_) % kCyclesPerSecond;
  rtc_epoch_ = events_.now() - frac;
  rtc_base_ = s;
  // The next minute tick follows the new counter: one due at the old counter's minute goes.
  if (minute_ev_) events_.cancel(*minute_ev_);
  minute_ev_.reset();
  schedule_minute();
  schedule_alarm();
}

// The minute tick is scheduled only while its source is unmasked, so an idle
// board has no periodic events of its own.
void Pmu::schedule_minute() {
  bool enabled = !(regs_[kRegMask0] & (1u << kMinute));
  if (!enabled) {
    if (minute_ev_) events_.cancel(*minute_ev_);
    minute_ev_.reset();
    return;
  }
  if (minute_ev_) return;
  std::uint32_t s = rtc_seconds();
  std::uint32_t to_next = 60 - s % 60;
  Cycles into_second = (events_.now() - rtc_epoch_) % kCyclesPerSecond;
  minute_ev_ = events_.after(to_next * kCyclesPerSecond - into_second, [this] {
    minute_ev_.reset();
    if (powered_) raise(kMinute);
    schedule_minute();
  });
}

void Pmu::schedule_alarm() {
  if (alarm_ev_) events_.cancel(*alarm_ev_);
  alarm_ev_.reset();
  // The alarm runs only while its interrupt is enabled (source 3 unmasked);
  // the mask set at power-off stays while the handset is off.
  if (regs_[kRegMask0] & (1u << kAlarm)) return;
  std::uint32_t alarm = alarm_seconds();
  std::uint32_t now = rtc_seconds();
  // A counter that has passed the alarm never meets it again (the 32-bit
  // counter would take 136 years to wrap).
  if (alarm <= now) return;
  Cycles into_second = (events_.now() - rtc_epoch_) % kCyclesPerSecond;
  alarm_ev_ = events_.after((alarm - now) * kCyclesPerSecond - into_second, [this] {
    alarm_ev_.reset();
    if (powered_)
      raise(kAlarm);
    else if (regs_[kRegControl] & kControlAlarmPowerOn)
      wake(2);
  });
}

std::uint32_t Pmu::alarm_seconds() const {
  return static_cast<std::uint32_t>(regs_[kRegAlarm]) | static_cast<std::uint32_t>(regs_[kRegAlarm + 1]) << 8 |
         static_cast<std::uint32_t>(regs_[kRegAlarm + 2]) << 16 |
         static_cast<std::uint32_t>(regs_[kRegAlarm + 3]) << 24;
}

void Pmu::set_alarm_seconds(std::uint32_t s) {
  for (unsigned i = 0; i < 4; ++i) regs_[kRegAlarm + i] = static_cast<std::uint8_t>(s >> (8 * i));
  schedule_alarm();
}

}  // namespace board
