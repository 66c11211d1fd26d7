// Battery and charger model (see board/battery.h).
#include "board/battery.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace board {

namespace {

struct Point {
  double soc;
  double uv;
};
// Open-circuit voltage of a Li-ion cell over its state of charge.
constexpr std::array<Point, 10> kCurve = {{{0.00, 3'000'000},
                                           {0.02, 3'300'000},
                                           {0.05, 3'550'000},
                                           {0.10, 3'650'000},
                                           {0.20, 3'700'000},
                                           {0.40, 3'770'000},
                                           {0.60, 3'870'000},
                                           {0.80, 4'000'000},
                                           {0.95, 4'150'000},
                                           {1.00, 4'200'000}}};

double ocv_of(double soc) {
  soc = std::clamp(soc, 0.0, 1.0);
  for (std::size_t i = 1; i < kCurve.size(); ++i)
    if (soc <= kCurve[i].soc) {
      const Point &a = kCurve[i - 1], &b = kCurve[i];
      return a.uv + (b.uv - a.uv) * (soc - a.soc) / (b.soc - a.soc);
    }
  return kCurve.back().uv;
}

double soc_of(double uv) {
  if (uv <= kCurve.front().uv) return 0.0;
  for (std::size_t i = 1; i < kCurve.size(); ++i)
    if (uv <= kCurve[i].uv) {
      const Point &a = kCurve[i - 1], &b = kCurve[i];
      return a.soc + (b.soc - a.soc) * (uv - a.uv) / (b.uv - a.uv);
    }
  return 1.0;
}

// The handset's thermistor: ADC codes at -20 .. 60 degrees Celsius in steps of 10.
constexpr std::array<int, 9> kThermCodes = {815, 759, 681, 580, 491, 371, 267, 190, 127};

std::uint16_t code12(long v) { return static_cast<std::uint16_t>(std::clamp<long>(v, -2048, 2047) & 0x0FFF); }

constexpr Cycles kStep = kCyclesPerSecond;  // integration step

}  // namespace

Battery::Battery(const EventQueue& clock) : clock_(clock), last_(clock.now()) {}

void Battery::set_open_circuit_uv(std::uint32_t uv) {
  advance();
  soc_ = soc_of(uv);
  // A charge that has ended stays ended until the charger is switched on again or re-plugged.
  changed();
}

void Battery::set_charger(bool plugged) {
  advance();
  charger_ = plugged;
  complete_ = false;
  changed();
}

void Battery::set_charge_current_ua(std::uint32_t ua) {
  advance();
  charge_ua_ = ua;
  changed();
}

void Battery::restart_charge() {
  advance();
  if (!complete_) return;
  complete_ = false;
  changed();
}

std::uint32_t Battery::current_now_ua() const {
  if (!charger_ || complete_) return 0;
  return current_at_ua(soc_);
}

std::uint32_t Battery::current_at_ua(double soc) const {
  // Constant current until the terminal voltage reaches the charge voltage, then the current the
  // remaining voltage difference drives through the internal resistance.
  const double ocv = ocv_of(soc);
  const double cv_ua = (kChargeVoltageUv - ocv) * 1000.0 / kInternalMilliohm;
  const double ua = std::min<double>(charge_ua_, std::max(0.0, cv_ua));
  return static_cast<std::uint32_t>(ua);
}

void Battery::advance() const {
  const Cycles now = clock_.now();
  while (last_ < now) {
    const Cycles dt = std::min(kStep, now - last_);
    const double hours = static_cast<double>(dt) / static_cast<double>(kCyclesPerSecond) / 3600.0;
    const std::uint32_t in = current_now_ua();
    if (charger_ && !complete_) {
      if (in < kEndOfChargeUa) {
        complete_ = true;
      } else {
        soc_ = std::min(1.0, soc_ + in * hours / kCapacityUah);
      }
    } else if (!charger_) {
      soc_ = std::max(0.0, soc_ - load_ua_ * hours / kCapacityUah);
    }
    last_ += dt;
  }
}

double Battery::state_of_charge() const {
  advance();
  return soc_;
}

// Runs the same integration as advance() on a copy of the state of charge.
std::optional<Cycles> Battery::time_to_charge_end(Cycles horizon) const {
  advance();
  if (!charger_) return std::nullopt;
  if (complete_) return Cycles{0};
  double soc = soc_;
  const double step_hours = static_cast<double>(kStep) / static_cast<double>(kCyclesPerSecond) / 3600.0;
  for (Cycles t = 0; t <= horizon; t += kStep) {
    const std::uint32_t in = current_at_ua(soc);
    if (in < kEndOfChargeUa) return t;
    soc = std::min(1.0, soc + in * step_hours / kCapacityUah);
  }
  return std::nullopt;
}

bool Battery::charge_complete() const {
  advance();
  return complete_;
}

std::uint32_t Battery::open_circuit_uv() const {
  advance();
  return static_cast<std::uint32_t>(std::lround(ocv_of(soc_)));
}

std::uint32_t Battery::charge_current_ua() const {
  advance();
  return current_now_ua();
}

std::uint32_t Battery::terminal_uv() const {
  advance();
  const double ocv = ocv_of(soc_);
  const double i_ua = charger_ ? static_cast<double>(current_now_ua()) : -static_cast<double>(load_ua_);
  return static_cast<std::uint32_t>(std::lround(std::max(0.0, ocv + i_ua * kInternalMilliohm / 1000.0)));
}

std::uint16_t Battery::adc_code(unsigned channel) const {
  switch (channel) {
    case 0:
    case 4:
      return code12(std::lround(terminal_uv() / static_cast<double>(kAdcBatteryUvPerCode)));
    case 2: {
      if (thermistor_failed_) return kThermistorOpenCode;
      // Straight lines through the thermistor's points, extended beyond both ends.
      const double deg = temperature_mdeg_ / 1000.0;
      std::size_t i = static_cast<std::size_t>(std::clamp((deg + 20.0) / 10.0, 0.0, 7.0));
      const double d0 = -20.0 + 10.0 * static_cast<double>(i);
      const double a0 = kThermCodes[i], a1 = kThermCodes[i + 1];
      return code12(std::lround(a0 + (a1 - a0) * (deg - d0) / 10.0));
    }
    case 3:
      return code12(std::lround(charge_current_ua() / static_cast<double>(kAdcCurrentUaPerCode)));
    default:
      return 0;
  }
}

}  // namespace board
