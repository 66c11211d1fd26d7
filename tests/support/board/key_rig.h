// Key scenarios on the booted kernel (power_rig): presses on the board's key
// matrix, the on-key entries, and what the key handler sends to the editor
// process (55), the user interface (51) and the others.
#pragma once

#include <cstdint>
#include <vector>

#include "power_rig.h"

namespace key_rig {

// One key message as the editor process or another receiver sees it.
struct KeyMsg {
  std::uint8_t to;
  std::uint16_t type;
  std::uint8_t b0, b1, b2;  // first body bytes
  bool operator==(const KeyMsg&) const = default;
};

class Rig : public power_rig::Rig {
 public:
  // Boots with the main light on, no folder, no key lock and the keypad record
  // of the parameter store holding its default.
  Rig();
  // Matrix key by physical code, at the next idle point.
  void press(std::uint8_t code);
  void release(std::uint8_t code);
  // The key messages (types 0x1F02-0x1F0A, HARI_DKBD_*) sent since the last clear().
  std::vector<KeyMsg> keys() const;
  std::vector<KeyMsg> keys_to(std::uint8_t process) const;
};

}  // namespace key_rig
