// Built-in melodies of the handset as Standard MIDI Files (format 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace melgen {

struct Melody {
  std::string name;  // the name of the constant array in the firmware
  std::vector<std::uint8_t> smf;
};

// Key tones are exactly this long (the player's key-tone table holds 132-byte entries).
inline constexpr std::size_t kKeyToneSize = 132;

// Every built-in melody, in table order: default_1..8, the nine system sounds,
// the message and SOS alerts, the alarm, the ten EMS melodies, the twelve key tones.
std::vector<Melody> builtin_melodies();

// The melodies as C++ constant arrays (std::uint8_t NAME[] = {...}; and NAME_size).
std::string to_cpp(const std::vector<Melody>& melodies);

}  // namespace melgen
