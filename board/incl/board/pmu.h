// The power-management unit on the I2C bus (address 0x12 write / 0x13 read),
// 8-bit registers with an auto-incrementing register pointer: the first byte
// of a write selects the register, further bytes are written to consecutive
// registers; a read returns consecutive registers from the pointer.
//
// Registers modelled (the rest is plain storage):
//   0x00-0x02 interrupt status of sources 0-23 (cleared by reading)
//   0x03      control: bit 0 power off, bit 1 on-key acknowledge, 2 mic bias, 4 switch the handset
//             on when the alarm counter is reached (set at the unit's first power-up), 6 second receiver
//   0x04      accessory inputs (bits set while plugged, see plug_accessory); bit 1 is set while no
//             test jig pulls it low (set at the unit's first power-up); bit 7 is set while an
//             accessory is on the connector (plug_accessory(kAccessoryPresent, ...)) and bit 2 while
//             a remote headset's key is down (remote_key)
//   0x0E      comparator levels of the accessory input: the high level in bits 7-4, the low one in
//             bits 3-0 (kept as written; comparator_levels())
//   0x05      start cause of this power-up (1 on-key, 2 alarm, 4 charger, 6 other): this board's choice
//   0x0F-0x11 interrupt masks of sources 0-23 (bit set = masked; 0xFF at power-up)
//   0x15      key-light drive (non-zero = lit), 0x17 analog supply, 0x24/0x25 charger control
//   0x22      SIM card interface control, 0x23 SIM card interface status (bit 0
//             interface active, bit 1 card present: read from the SIM interface)
//   0x26      charger state: bit 0 and bits 4-3 non-zero while the charger voltage is present;
//             bits 4-3 are 3 while a charge runs and 1 once it has ended (the charge current fell
//             below the battery's end-of-charge current: source 14 is raised then). Switching the
//             charger on again (register 0x24 bit 0 from 0 to 1) starts a finished charge over.
//   0x06-0x09 real-time clock: 32-bit seconds counter, least significant byte in 0x06 (reading 0x06
//             latches the whole count for the three reads that follow)
//   0x0A-0x0D alarm counter, least significant byte in 0x0A: while source 3 is unmasked it is
//             raised when the seconds counter reaches the alarm counter (all ones at first power-up)
// Interrupt sources driven by the inputs: 0 low battery, 2 minute tick, 3 alarm,
// 4 on-key released, 5 pressed, 6 held 1 s, 8/23 charger voltage rise, 9/22 fall,
// 10/11 remote key pressed/released, 12/13 accessory plug-in/out, 14 end of charge.
// The interrupt output is high while any unmasked status bit is set.
//
// The clock and alarm keep running while the handset is off. Setting the
// power-off bit cuts the supply; the PMU powers the handset up again by itself
// when a charger is plugged (cause 4), the alarm counter is reached with bit 4
// of register 0x03 set (cause 2) or the on-key is pressed (cause 1):
// pending_power_on() tells which (a power-up is a fresh process, as every reset).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "board/battery.h"
#include "board/clock.h"
#include "board/i2c.h"

namespace board {

class Pmu : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0x12;
  static constexpr std::uint8_t kRegStatus0 = 0x00, kRegControl = 0x03, kRegAccessory = 0x04, kRegStartCause = 0x05,
                                kRegMask0 = 0x0F, kRegKeyLight = 0x15, kRegAnalogSupply = 0x17,
                                kRegChargeControl = 0x24, kRegChargeParam = 0x25, kRegChargerState = 0x26,
                                kRegRtc = 0x06, kRegAlarm = 0x0A, kRegComparator = 0x0E;
  static constexpr std::uint8_t kAccessoryPresent = 0x80, kAccessoryRemoteKey = 0x04;
  static constexpr std::uint8_t kControlAlarmPowerOn = 0x10, kAccessoryNoJig = 0x02, kChargerPresent = 0x19,
                                kChargeStateMask = 0x18, kChargeEnded = 0x08, kChargerOn = 0x01;
  enum Source : unsigned {
    kLowBattery = 0,
    kMinute = 2,
    kAlarm = 3,
    kOnkeyReleased = 4,
    kOnkeyPressed = 5,
    kOnkeyHeld = 6,
    kChargerRise = 8,
    kChargerFall = 9,
    kRemotePressed = 10,
    kRemoteReleased = 11,
    kAccessoryIn = 12,
    kAccessoryOut = 13,
    kEndOfCharge = 14,
    kChargerFall2 = 22,
    kChargerRise2 = 23
  };
  static constexpr std::uint32_t kLowBatteryUv = 3'300'000;

  explicit Pmu(EventQueue& events);
  ~Pmu() override;

  // I2C slave side.
  bool on_start(bool read) override;
  bool on_write(std::uint8_t byte) override;
  std::uint8_t on_read() override;
  void on_stop() override;

  // Direct register view (tests); set_reg does not trigger side effects.
  std::uint8_t reg(std::uint8_t r) const { return regs_[r]; }
  void set_reg(std::uint8_t r, std::uint8_t v) { regs_[r] = v; }
  // Raises a source's status bit.
  void raise(unsigned source);
  bool irq_level() const { return line_; }
  std::function<void(bool)> irq_line;  // to the SIM interface's PMU input
  // The SIM card interface of the PMU (registers 0x22 and 0x23) lives in the
  // SIM interface model: it sees the writes and supplies the status bits.
  static constexpr std::uint8_t kRegSimControl = 0x22, kRegSimStatus = 0x23;
  enum SimSource : unsigned {
    kSimSupplyError = 16,
    kSimInserted = 17,
    kSimExtracted = 18,
    kSimMute = 19,
    kSimEarlyAnswer = 20,
    kSimReady = 21
  };
  std::function<void(std::uint8_t reg, std::uint8_t value)> sim_write;
  std::function<std::uint8_t()> sim_status;  // bits 0-1 of register 0x23

  // Inputs.
  void press_onkey();
  void release_onkey();
  bool onkey_down() const { return onkey_down_; }
  void plug_charger(bool in);
  // The charger is on the input from power-up (no edge is raised).
  void set_charger_at_power_up();
  bool charger() const { return charger_; }
  void plug_accessory(std::uint8_t bits, bool in);
  // A remote headset's key: register 0x04 bit 2 while down, source 10 on the press, 11 on the release.
  void remote_key(bool pressed);
  bool remote_key_down() const { return (regs_[kRegAccessory] & kAccessoryRemoteKey) != 0; }
  // The comparator levels last written (register 0x0E): high level, low level.
  std::pair<std::uint8_t, std::uint8_t> comparator_levels() const {
    return {static_cast<std::uint8_t>(regs_[kRegComparator] >> 4),
            static_cast<std::uint8_t>(regs_[kRegComparator] & 0x0F)};
  }
  // The battery's open-circuit voltage (its state of charge follows); the
  // low-battery source is raised when it falls below 3.3 V.
  void set_battery_uv(std::uint32_t uv);
  std::uint32_t battery_uv() const { return battery_.terminal_uv(); }
  Battery& battery() { return battery_; }
  const Battery& battery() const { return battery_; }

  // Real-time clock.
  std::uint32_t rtc_seconds() const;
  void set_rtc_seconds(std::uint32_t s);
  std::uint32_t alarm_seconds() const;
  void set_alarm_seconds(std::uint32_t s);

  // Supply.
  bool powered() const { return powered_; }
  void power_up(std::uint8_t cause);
  std::optional<std::uint8_t> pending_power_on() const { return pending_; }
  unsigned power_offs() const { return power_offs_; }
  std::function<void()> on_power_off;
  bool key_light_on() const { return regs_[kRegKeyLight] != 0; }
  std::uint64_t register_writes() const { return writes_; }

 private:
  void write_reg(std::uint8_t r, std::uint8_t v);
  std::uint8_t read_reg(std::uint8_t r);
  void update_line();
  void schedule_minute();
  void schedule_alarm();
  void wake(std::uint8_t cause);
  void schedule_end_of_charge();
  void check_end_of_charge();

  EventQueue& events_;
  std::array<std::uint8_t, 256> regs_{};
  std::uint8_t ptr_ = 0;
  bool have_ptr_ = false;
  bool reading_ = false;
  bool line_ = false;
  bool onkey_down_ = false;
  bool charger_ = false;
  bool powered_ = true;
  Battery battery_;
  std::uint32_t rtc_base_ = 0;  // seconds at rtc_epoch_
  Cycles rtc_epoch_ = 0;
  std::uint32_t rtc_latch_ = 0;
  std::optional<std::uint8_t> pending_;
  unsigned power_offs_ = 0;
  std::uint64_t writes_ = 0;
  std::optional<EventQueue::Id> held_ev_, minute_ev_, alarm_ev_, end_of_charge_ev_;
};

}  // namespace board
