// A booted handset with its file volume: the parameter-store process serves
// the flash requests, the volume manager has mounted "app" (formatting a blank
// flash) and made the application directories. Steps run in a placeholder
// process's task, as a module calling the file layer would.
#pragma once

#include <cstdint>
#include <functional>

#include "power_rig.h"

namespace file_rig {

inline constexpr std::uint8_t kEnv = 10, kFmm = 35, kMea = 71;
inline constexpr std::uint8_t kCaller = 34;  // the access process (a placeholder)

class Rig : public power_rig::Rig {
 public:
  // `start_volume`: send the environment manager's volume start to MEA.
  explicit Rig(bool start_volume = true);
  // Runs `fn` in the task of placeholder process `process` and waits (in
  // simulated time) until it has returned; false when it never did.
  bool run(const std::function<void()>& fn, std::uint8_t process = kCaller);
  // Whether the volume manager has reached its idle state.
  bool volume_ready() const;
};

}  // namespace file_rig
