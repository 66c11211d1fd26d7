// Li-ion battery and its charger as the power-management unit sees them: an
// open-circuit voltage curve over the state of charge, an internal resistance,
// a constant-current / constant-voltage charge while the charger is plugged, a
// load current while discharging, the temperature with its thermistor (which
// can fail open), all following simulated time.
//
// The readings integrate the charge from the last reading to now, so hours of
// simulated time cost a few thousand steps at most.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "board/clock.h"

namespace board {

class Battery {
 public:
  static constexpr std::uint32_t kCapacityUah = 750'000;
  static constexpr std::uint32_t kInternalMilliohm = 150;
  static constexpr std::uint32_t kChargeVoltageUv = 4'200'000;  // constant-voltage phase
  static constexpr std::uint32_t kEndOfChargeUa = 50'000;       // the charge stops below this current
  // ADC scale of the codec's channels (12-bit two's complement codes).
  static constexpr std::uint32_t kAdcBatteryUvPerCode = 2'500, kAdcCurrentUaPerCode = 1'000;
  static constexpr std::uint16_t kThermistorOpenCode = 0x7FF;

  explicit Battery(const EventQueue& clock);

  // Settable quantities (tests, `handset --battery`).
  void set_open_circuit_uv(std::uint32_t uv);  // sets the state of charge from the curve
  void set_temperature_mdeg(std::int32_t millidegrees) { temperature_mdeg_ = millidegrees; }
  void set_thermistor_failed(bool failed) { thermistor_failed_ = failed; }
  void set_charger(bool plugged);
  void set_charge_current_ua(std::uint32_t ua);  // constant-current phase
  // The charger is switched on again after it was stopped: a finished charge starts over.
  void restart_charge();
  void set_load_ua(std::uint32_t ua) { load_ua_ = ua; }  // drain while not charging

  // Readings at the current simulated time.
  std::uint32_t open_circuit_uv() const;
  std::uint32_t terminal_uv() const;        // with the charge or load current through the resistance
  std::uint32_t charge_current_ua() const;  // 0 without a charger or once the charge has ended
  bool charge_complete() const;
  // Simulated time from now until the charge current falls below kEndOfChargeUa at the
  // present settings (nothing while no charge runs; looks at most `horizon` ahead).
  std::optional<Cycles> time_to_charge_end(Cycles horizon) const;
  double state_of_charge() const;  // 0..1
  std::int32_t temperature_mdeg() const { return temperature_mdeg_; }

  // The codec's ADC channels: 0 battery voltage, 1 accessory input (nothing on it), 2 thermistor,
  // 3 charge current, 4 battery voltage during a transmit burst.
  std::uint16_t adc_code(unsigned channel) const;

  // Called after a setting that moves the end of the charge changed (the PMU plans its
  // end-of-charge interrupt with it).
  std::function<void()> on_change;

 private:
  void advance() const;
  std::uint32_t current_now_ua() const;  // charge current at the present state
  std::uint32_t current_at_ua(double soc) const;
  void changed() {
    if (on_change) on_change();
  }

  const EventQueue& clock_;
  mutable Cycles last_ = 0;
  mutable double soc_ = 0.6;
  mutable bool complete_ = false;
  bool charger_ = false;
  bool thermistor_failed_ = false;
  std::int32_t temperature_mdeg_ = 25'000;
  std::uint32_t charge_ua_ = 500'000;
  std::uint32_t load_ua_ = 0;
};

}  // namespace board
