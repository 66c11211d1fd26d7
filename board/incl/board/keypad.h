// The keypad controller and its key matrix.
//
// Registers (8 bits, offsets from map::kKeypadBase = 0xFFFF8600):
//   +0x03 configuration (plain storage: scan and debounce settings of the firmware)
//   +0x07 physical code of the reported key event (read)
//   +0x0B event status: 0 none, 1 press, 2 release, 3 press and release in one
//         report; writing 0 acknowledges the report
// The controller reports one key event at a time and holds its interrupt line
// (source 3) high while a report waits for its acknowledgement. Events that
// happen meanwhile wait in the controller in order; a release that follows a
// press still waiting unacknowledged is folded into it (status 3), as the
// scanner sees a short tap within one scan report.
//
// The matrix carries every key of the handset except the on/END key, which is
// the power-management unit's on-key. The physical codes are the matrix
// positions wired on this board.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board/regblock.h"

namespace board {

class Keypad : public RegisterBlock {
 public:
  static constexpr std::uint32_t kRegConfig = 0x03, kRegCode = 0x07, kRegStatus = 0x0B;
  static constexpr std::uint8_t kPress = 1, kRelease = 2, kPressRelease = 3;
  static constexpr std::uint8_t kNbCodes = 28;

  Keypad();

  // Key matrix inputs by physical code (0..27). Pressing a key already down or
  // releasing a key already up changes nothing.
  void press(std::uint8_t code);
  void release(std::uint8_t code);
  bool down(std::uint8_t code) const { return held_.count(code) != 0; }
  // Reports waiting (the one shown in the registers included).
  std::size_t pending() const { return queue_.size(); }
  std::uint8_t config() const { return config_; }

  // Interrupt output (level).
  std::function<void(bool)> irq_line;

  void reset() override;

 private:
  struct Report {
    std::uint8_t status;
    std::uint8_t code;
  };
  void update_line();
  std::deque<Report> queue_;
  std::set<std::uint8_t> held_;
  std::uint8_t config_ = 0;
  bool line_ = false;
};

// Names of the handset's keys as a user calls them, and where each one is:
// a matrix code, or the PMU's on-key (END).
struct KeyName {
  std::string_view name;
  std::optional<std::uint8_t> code;  // none: the on-key
  std::string_view label;            // what the key shows
};
const std::vector<KeyName>& key_names();
// Looks a key up by name (case-insensitive; digits, "*", "#" and the names of
// key_names()). None when unknown.
std::optional<KeyName> find_key(std::string_view name);

}  // namespace board
