// Reset, power and what survives them.
//
// A reset of the handset is a fresh process: the firmware's RAM starts afresh.
// What survives on the real board survives here, kept in files of the state
// directory: the RAM regions the firmware declares retained (its protected RAM
// section and the post-mortem area, which the real board's RAM keeps through a
// watchdog reset), the board's reset cause, and the device models that keep
// their own state (PMU registers and clock, the flash image) through the
// before-reset callbacks.
//
// The reset and power-off actions are exchangeable: `handset` re-executes
// itself (reset) or exits (power off); tests fork and end the child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/clock.h"
#include "board/regblock.h"

namespace board {

class EventQueue;

enum class ResetKind { kWatchdog, kPowerOff };

class Persistence {
 public:
  // Directory of the state files (created on first save). Empty: nothing kept.
  void set_directory(std::filesystem::path dir) { dir_ = std::move(dir); }
  const std::filesystem::path& directory() const { return dir_; }

  // This boot follows a watchdog reset (the retained RAM is restored).
  bool after_watchdog() const { return after_watchdog_; }
  void set_after_watchdog(bool v) { after_watchdog_ = v; }

  // A RAM region that the hardware keeps through a watchdog reset. Its saved
  // content (when this boot follows a watchdog reset and the size matches) is
  // copied in at once.
  void retain(const std::string& name, void* data, std::size_t size);

  // Models with their own persistent state register here; called before every
  // reset and power-off.
  void on_before_reset(std::function<void()> fn) { before_.push_back(std::move(fn)); }

  // Snapshot hook the firmware registers (what the RAM holds at the reset).
  void set_snapshot_hook(void (*hook)()) { snapshot_ = hook; }

  // Runs the before-reset callbacks and saves every retained region (owner-only files;
  // the protected RAM's is removed once a restarted boot has read it); for a power-off (vp_KeepRam false) the
  // regions' files are removed instead. A file that cannot be written is reported on
  // stderr; false when a region failed.
  bool save_all(bool vp_KeepRam = true);

  // Small named blobs beside the retained RAM (device models use these).
  // save_blob writes beside and renames; a failure is reported on stderr
  // ("board: state: ...") and returns false.
  // load_blob reads a blob of exactly `size` bytes: a missing one is no
  // error; anything else that is not a regular file of that size is refused
  // (reported on stderr) without reading more than `size` bytes.
  bool load_blob(const std::string& name, std::size_t size, std::vector<std::uint8_t>& out) const;
  bool save_blob(const std::string& name, const std::vector<std::uint8_t>& data) const;
  // The recorded reset cause is consumed (software has read and cleared the
  // watchdog status): a later start of the program is a power-on.
  void consume_reset_cause() const;

  void run_snapshot() {
    if (snapshot_) snapshot_();
  }

 private:
  struct Region {
    std::string name;
    void* data;
    std::size_t size;
  };
  std::filesystem::path dir_;
  bool after_watchdog_ = false;
  std::vector<Region> regions_;
  std::vector<std::function<void()>> before_;
  void (*snapshot_)() = nullptr;
};

// The reset and power control block (base kResetPowerBase):
//   +0x02 RPC u16: bit 6 watchdog reset status (set by the hardware after a
//         watchdog reset; software can only clear it, which consumes the
//         recorded reset cause), bit 5 power off (write 1
//         cuts the power), bit 10 external reset line, other bits plain
//   +0x07 u8  plain
//   +0x0A WDG u16: writing V restarts the watchdog with V / 2048 s (0x3FFF about
//         8 s, 0x200 a quarter of a second)
//   +0x0C WDG_CTRL u16: bit 0 enable. The watchdog counts only once start-up
//         has enabled it (it then runs with 0x3FFF until the next restart);
//         clearing the bit stops it. Restarts while it is off are ignored.
//         It stands still during a deep sleep (the processor clock is stopped).
class ResetPower : public RegisterBlock {
 public:
  static constexpr std::uint16_t kWatchdogStatusBit = 1u << 6;
  static constexpr std::uint16_t kPowerOffBit = 1u << 5;
  static constexpr std::uint16_t kWatchdogDefault = 0x3FFF;
  static constexpr Cycles kCyclesPerWatchdogUnit = kCyclesPerSecond / 2048;

  using Action = std::function<void(ResetKind)>;

  ResetPower(EventQueue& events, Persistence& persist);

  // What happens at a reset or power-off; the default ends the process with
  // code 3 (watchdog) or 4 (power-off), so that nobody mistakes it for success.
  void set_action(Action a) { action_ = std::move(a); }
  static void default_action(ResetKind k);

  // Watchdog status after this boot (set from the persistence at power-on).
  void set_watchdog_status(bool v);
  std::uint16_t rpc() const { return rpc_; }

  void kick(std::uint16_t value);
  void enable(bool on);
  // The watchdog runs on the processor clock: it stands still while a deep
  // sleep has stopped that clock (the time left is kept).
  // A restart while it stands still reloads it for when it runs again.
  void freeze(bool frozen);
  bool watchdog_enabled() const { return enabled_; }
  bool watchdog_pending() const { return wdg_event_ != 0; }
  Cycles watchdog_deadline() const { return deadline_; }
  std::uint64_t kicks() const { return kicks_; }

  // Cuts the power or resets now (also used by the PMU model).
  void trigger(ResetKind kind);

 private:
  EventQueue& events_;
  Persistence& persist_;
  Action action_;
  std::uint16_t rpc_ = 0x0400;
  // Schedules the watchdog's event at `when`, in the scheduling order of `place`.
  void arm(Cycles when, EventQueue::Place place);
  std::uint64_t wdg_event_ = 0;
  Cycles wdg_at_ = 0;  // when the pending event fires (at or before the deadline)
  Cycles deadline_ = 0;
  EventQueue::Place deadline_place_ = 0;
  bool frozen_ = false;
  Cycles frozen_left_ = 0;
  std::uint64_t kicks_ = 0;
  bool enabled_ = false;
};

}  // namespace board
