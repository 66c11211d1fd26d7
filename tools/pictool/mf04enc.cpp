/*
 * Turns pixels into palette indices, numbering colours in order of first appearance, then
 * run-length codes the index picture and writes header, palette and streams. Each item gives one
 * value byte and one flag bit, and each run also gives a count nibble. Decoding has to walk the
 * three streams in step, so they must stay in item order.
 */
#include "mf04enc.h"

#include <map>

namespace mf04 {

std::optional<std::vector<std::uint8_t>> encode(int width, int height, const std::vector<Rgb>& pixels,
                                                std::string* error) {
  auto fail = [&](const char* m) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = m;
    return std::nullopt;
  };
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      pixels.size() != static_cast<std::size_t>(width) * height)
    return fail("bad picture size");
  std::vector<Rgb> palette;
  std::map<std::uint32_t, std::uint8_t> index;
  // Width 5 gives a row of 8, width 8 stays 8. Padding keeps index 0, the colour of the top-left
  // pixel.
  const int row = (width + 3) & ~3;
  std::vector<std::uint8_t> idx(static_cast<std::size_t>(row) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y) * width + x];
      std::uint32_t key = c.r << 16 | c.g << 8 | c.b;
      auto it = index.find(key);
      if (it == index.end()) {
        // Tested before the insert, so the 256th colour still gets index 255 and the 8-bit cast
        // cannot wrap.
        if (palette.size() == 256) return fail("more than 256 colours");
        it = index.emplace(key, static_cast<std::uint8_t>(palette.size())).first;
        palette.push_back(c);
      }
      // Bottom row first.
      idx[static_cast<std::size_t>(height - 1 - y) * row + x] = it->second;
    }
  // Items: runs of 3..17 equal indices, literals otherwise.
  std::vector<std::uint8_t> values, flags, counts;
  std::vector<bool> flag_bits;
  std::vector<std::uint8_t> nibbles;
  // Runs may cross row ends. A pair becomes two literals in two passes; twenty equal indices
  // become a run of 17 and a run of 3.
  for (std::size_t i = 0; i < idx.size();) {
    std::size_t n = 1;
    while (i + n < idx.size() && n < 17 && idx[i + n] == idx[i]) ++n;
    values.push_back(idx[i]);
    if (n >= 3) {
      flag_bits.push_back(true);
      // Lengths 3..17 become 1..15, which fits a nibble.
      nibbles.push_back(static_cast<std::uint8_t>(n - 2));
      i += n;
    } else {
      flag_bits.push_back(false);
      i += 1;
    }
  }
  if (values.size() > 0xFFFF) return fail("more than 65535 items");
  flags.assign((flag_bits.size() + 7) / 8, 0);
  // Lowest bit first: item 10 is bit 2 of byte 1.
  for (std::size_t i = 0; i < flag_bits.size(); ++i)
    if (flag_bits[i]) flags[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  // The earlier run takes the high nibble: lengths 3, 17, 5 give 0x1F 0x30.
  for (std::size_t i = 0; i < nibbles.size(); i += 2)
    counts.push_back(static_cast<std::uint8_t>(nibbles[i] << 4 | (i + 1 < nibbles.size() ? nibbles[i + 1] : 0)));
  // The flag area holds F + 2 bytes.
  const std::size_t f = flags.size() < 2 ? 0 : flags.size() - 2;
  flags.resize(f + 2, 0);

  std::vector<std::uint8_t> out = {'M', 'F', '0', '4'};
  auto be16 = [&](std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  };
  be16(static_cast<std::size_t>(width));
  be16(static_cast<std::size_t>(height));
  be16(8);  // bits per index
  be16(values.size());
  for (std::size_t i = 0; i < 256; ++i) {
    Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
  }
  out.insert(out.end(), values.begin(), values.end());
  while (out.size() % 4) out.push_back(0);
  be16(0);
  be16(f);
  out.insert(out.end(), flags.begin(), flags.end());
  out.insert(out.end(), counts.begin(), counts.end());
  return out;
}

}  // namespace mf04
