// Keypad controller and key matrix model (see board/keypad.h).
#include "board/keypad.h"

#include <algorithm>
#include <cctype>

namespace board {

Keypad::Keypad() {
  add(
      kRegConfig, 1, [this] { return config_; },
      [this](std::uint32_t v, std::uint32_t) { config_ = static_cast<std::uint8_t>(v); });
  // Reading the code does not consume the report; only the write of 0 to the status register does.
  add(
      kRegCode, 1, [this]() -> std::uint32_t { return queue_.empty() ? 0 : queue_.front().code; }, nullptr);
  add(
      kRegStatus, 1, [this]() -> std::uint32_t { return queue_.empty() ? 0 : queue_.front().status; },
      [this](std::uint32_t v, std::uint32_t) {
        // Writing 0 acknowledges the shown report; the next one follows.
        if ((v & 0xFF) == 0 && !queue_.empty()) queue_.pop_front();
        update_line();
      });
}

void Keypad::press(std::uint8_t code) {
  // held_ filters repeats: a second press of a key already down queues nothing.
  if (code >= kNbCodes || held_.count(code)) return;
  held_.insert(code);
  queue_.push_back({kPress, code});
  update_line();
}

void Keypad::release(std::uint8_t code) {
  if (!held_.erase(code)) return;
  // A tap inside one scan report: the press still waits unacknowledged as the
  // last report (the firmware reads and acknowledges a report at one instant).
  if (!queue_.empty() && queue_.back().status == kPress && queue_.back().code == code) {
    queue_.back().status = kPressRelease;
  } else {
    queue_.push_back({kRelease, code});
  }
  update_line();
}

void Keypad::reset() {
  queue_.clear();
  // A key held across a reset is forgotten, so its later release queues no report.
  held_.clear();
  config_ = 0;
  update_line();
}

// Calls irq_line only on a change of level. With two reports queued, the first acknowledgement
// leaves the line raised and the second lowers it.
void Keypad::update_line() {
  bool level = !queue_.empty();
  if (level == line_) return;
  // Stored before the callback, so a nested call sees the new level and does not signal it twice.
  line_ = level;
  if (irq_line) irq_line(level);
}

// Built once at the first call; the reference stays valid afterwards. END has no matrix code, so
// callers must handle an empty code.
const std::vector<KeyName>& key_names() {
  // Matrix positions of this board's keypad.
  static const std::vector<KeyName> names = {
      {"1", 5, "1"},
      {"2", 11, "2"},
      {"3", 6, "3"},
      {"4", 4, "4"},
      {"5", 10, "5"},
      {"6", 17, "6"},
      {"7", 3, "7"},
      {"8", 9, "8"},
      {"9", 12, "9"},
      {"0", 8, "0"},
      {"STAR", 2, "*"},
      {"HASH", 7, "#"},
      {"UP", 14, "up"},
      {"DOWN", 20, "down"},
      {"LEFT", 13, "left"},
      {"RIGHT", 19, "right"},
      {"SEND", 25, "send"},
      {"END", std::nullopt, "end/power"},
      {"CLEAR", 16, "clear"},
      {"SOFT1", 15, "left softkey"},
      {"SOFT2", 18, "right softkey"},
      {"VOLUP", 24, "volume up"},
      {"VOLDOWN", 21, "volume down"},
      {"HEADSET", 22, "headset key"},
      {"INT", 23, "side key"},
  };
  return names;
}

// Matches without regard to case, after mapping aliases to the table's names: "power" becomes
// "POWER", then "END". An unknown name gives nullopt.
std::optional<KeyName> find_key(std::string_view name) {
  std::string up(name);
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return std::toupper(c); });
  if (up == "*") up = "STAR";
  if (up == "#") up = "HASH";
  if (up == "SOFTKEY1") up = "SOFT1";
  if (up == "SOFTKEY2") up = "SOFT2";
  if (up == "ONKEY" || up == "POWER") up = "END";
  for (const KeyName& k : key_names())
    if (k.name == up) return k;
  return std::nullopt;
}

}  // namespace board
