#include "board/reset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "board/clock.h"
#include "board/host_file.h"

namespace board {

namespace {

// Copies bytes into or out of firmware memory that may contain padding the
// sanitizer regards as unaddressable; a plain byte loop it does not intercept.
__attribute__((no_sanitize("address"))) void copy_bytes(void* dst, const void* src, std::size_t n) {
  auto* d = static_cast<volatile std::uint8_t*>(dst);
  const auto* s = static_cast<const volatile std::uint8_t*>(src);
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}

}  // namespace

void Persistence::retain(const std::string& name, void* data, std::size_t size) {
  bool known = false;
  for (auto& r : regions_) {
    if (r.name == name) {
      r.data = data;
      r.size = size;
      known = true;
    }
  }
  if (!known) regions_.push_back({name, data, size});
  if (!after_watchdog_) return;
  std::vector<std::uint8_t> saved;
  if (!load_blob("ram-" + name, size, saved)) return;
  copy_bytes(data, saved.data(), size);
  std::fill(saved.begin(), saved.end(), 0);
  // The protected RAM (a code the user entered among it) is read once and does not stay on the
  // host; the other regions stay until the restart has recorded the crash.
  if (name != "protected") return;
  std::error_code ec;
  std::filesystem::remove(dir_ / ("ram-" + name), ec);
  if (ec) std::fprintf(stderr, "board: state: cannot remove %s\n", (dir_ / ("ram-" + name)).c_str());
}

bool Persistence::save_all(bool vp_KeepRam) {
  bool ok = true;
  for (auto& fn : before_) fn();
  for (const auto& r : regions_) {
    if (!vp_KeepRam) {
      // A power-off keeps no RAM: nothing of it stays on the host either.
      std::error_code ec;
      if (!dir_.empty()) std::filesystem::remove(dir_ / ("ram-" + r.name), ec);
      continue;
    }
    std::vector<std::uint8_t> bytes(r.size);
    copy_bytes(bytes.data(), r.data, r.size);
    ok = save_blob("ram-" + r.name, bytes) && ok;
  }
  return ok;
}

bool Persistence::load_blob(const std::string& name, std::size_t size, std::vector<std::uint8_t>& out) const {
  if (dir_.empty()) return false;
  const std::filesystem::path path = dir_ / name;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
  std::string bytes, why;
  if (!read_host_file(path, size, &bytes, &why) || bytes.size() != size) {
    if (why.empty()) why = std::to_string(bytes.size()) + " bytes, not " + std::to_string(size);
    std::fprintf(stderr, "board: state: %s not used: %s\n", path.c_str(), why.c_str());
    return false;
  }
  out.assign(bytes.begin(), bytes.end());
  return true;
}

namespace {
bool state_error(const std::filesystem::path& path, const std::string& what) {
  std::fprintf(stderr, "board: state: cannot %s %s\n", what.c_str(), path.c_str());
  return false;
}
}  // namespace

bool Persistence::save_blob(const std::string& name, const std::vector<std::uint8_t>& data) const {
  if (dir_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return state_error(dir_, "create the directory (" + ec.message() + ")");
  // Written beside and renamed, so a cut during the write leaves the old file.
  auto tmp = dir_ / (name + ".tmp");
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return state_error(tmp, std::string("open (") + std::strerror(errno) + ")");
    // The RAM a reset keeps is readable by its owner alone, before anything is written to it.
    if (name.rfind("ram-", 0) == 0) {
      std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::replace, ec);
      if (ec) {
        f.close();
        std::filesystem::remove(tmp, ec);
        return state_error(tmp, "restrict");
      }
    }
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    f.close();
    if (!f) {
      std::filesystem::remove(tmp, ec);
      return state_error(tmp, "write");
    }
  }
  std::filesystem::rename(tmp, dir_ / name, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return state_error(dir_ / name, "replace (" + ec.message() + ")");
  }
  return true;
}

void Persistence::consume_reset_cause() const {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(dir_ / "reset-cause", ec);
  if (ec) state_error(dir_ / "reset-cause", "remove (" + ec.message() + ")");
}

// Without an action of its owner's, a reset or power-off ends the process with
// a non-zero code: a test whose handset switches itself off unexpectedly must
// fail, not pass without reaching its checks. `handset` installs its own.
void ResetPower::default_action(ResetKind k) {
  std::fprintf(stderr, "board: %s with no reset action installed\n",
               k == ResetKind::kWatchdog ? "watchdog reset" : "power-off");
  std::fflush(nullptr);
  std::_Exit(k == ResetKind::kWatchdog ? 3 : 4);
}

ResetPower::ResetPower(EventQueue& events, Persistence& persist)
    : events_(events), persist_(persist), action_(default_action) {
  add(
      0x02, 2, [this] { return rpc_; },
      [this](std::uint32_t v, std::uint32_t m) {
        std::uint16_t old = rpc_;
        std::uint16_t nv = static_cast<std::uint16_t>(merge(rpc_, v, m));
        // The watchdog status is set only by the hardware.
        nv = static_cast<std::uint16_t>((nv & ~kWatchdogStatusBit) | (old & nv & kWatchdogStatusBit));
        rpc_ = nv;
        if ((old & kWatchdogStatusBit) && !(nv & kWatchdogStatusBit)) persist_.consume_reset_cause();
        if ((nv & kPowerOffBit) && !(old & kPowerOffBit)) trigger(ResetKind::kPowerOff);
      });
  add_plain(0x07, 1);
  add(
      0x0A, 2, [] { return 0u; }, [this](std::uint32_t v, std::uint32_t) { kick(static_cast<std::uint16_t>(v)); });
  add(
      0x0C, 2, [this] { return enabled_ ? 1u : 0u; }, [this](std::uint32_t v, std::uint32_t) { enable(v & 1); });
}

void ResetPower::enable(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) {
    kick(kWatchdogDefault);
  } else {
    if (wdg_event_) events_.cancel(wdg_event_);
    wdg_event_ = 0;
    frozen_left_ = 0;
  }
}

void ResetPower::freeze(bool frozen) {
  if (frozen == frozen_) return;
  frozen_ = frozen;
  if (frozen) {
    if (!wdg_event_) return;
    // Due this very instant: it expires as soon as the clock runs again.
    frozen_left_ = deadline_ > events_.now() ? deadline_ - events_.now() : 1;
    events_.cancel(wdg_event_);
    wdg_event_ = 0;
    return;
  }
  if (!enabled_ || frozen_left_ == 0) return;
  deadline_ = events_.now() + frozen_left_;
  frozen_left_ = 0;
  deadline_place_ = events_.take_place();
  arm(deadline_, deadline_place_);
}

void ResetPower::set_watchdog_status(bool v) {
  if (v)
    rpc_ |= kWatchdogStatusBit;
  else
    rpc_ &= static_cast<std::uint16_t>(~kWatchdogStatusBit);
}

// A kick moves the deadline. The pending event stays where it is when the
// deadline moves later (a kick per frame would otherwise cancel and reschedule
// it each time); when it comes before the deadline it moves itself there, in
// the scheduling order of the kick that set it.
void ResetPower::kick(std::uint16_t value) {
  ++kicks_;
  if (!enabled_) return;
  Cycles delay = static_cast<Cycles>(value == 0 ? 1 : value) * kCyclesPerWatchdogUnit;
  if (frozen_) {
    // Reloaded while its clock stands still: it counts from the reload once
    // the clock runs again.
    frozen_left_ = delay;
    return;
  }
  deadline_ = events_.now() + delay;
  deadline_place_ = events_.take_place();
  if (events_.pending(wdg_event_) && wdg_at_ <= deadline_) return;
  if (wdg_event_) events_.cancel(wdg_event_);
  arm(deadline_, deadline_place_);
}

void ResetPower::arm(Cycles when, EventQueue::Place place) {
  wdg_at_ = when;
  wdg_event_ = events_.at(when, place, [this] {
    wdg_event_ = 0;
    if (deadline_ > events_.now()) {
      arm(deadline_, deadline_place_);
      return;
    }
    trigger(ResetKind::kWatchdog);
  });
}

void ResetPower::trigger(ResetKind kind) {
  if (kind == ResetKind::kWatchdog) persist_.run_snapshot();
  persist_.save_all(kind == ResetKind::kWatchdog);
  // The reset cause the next boot sees.
  persist_.save_blob("reset-cause", {static_cast<std::uint8_t>(kind == ResetKind::kWatchdog ? 1 : 0)});
  action_(kind);
}

}  // namespace board
