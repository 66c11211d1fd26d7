// MF04 encoder: an indexed picture (at most 256 colours) as palette, value
// stream, flag stream and 4-bit run counts, rows bottom-up padded to 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mf04 {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Encodes width x height pixels (row-major, top row first). Fails (with a
// message) for more than 256 colours, more than 65535 items or a zero size.
std::optional<std::vector<std::uint8_t>> encode(int width, int height, const std::vector<Rgb>& pixels,
                                                std::string* error = nullptr);

}  // namespace mf04
