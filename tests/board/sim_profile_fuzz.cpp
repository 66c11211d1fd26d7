// Fuzz target: SIM card profiles (text read from a file) and the commands run
// on a card loaded from one; a profile is refused or loaded, never read past.
#include <cstdint>
#include <string>

#include "board/sim_card.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes, when present, are one command run on the loaded card.
  if (size < 6) return 0;
  board::SimApdu a{data[0], data[1], data[2], data[3], data[4], {}};
  std::size_t n = data[5] % 32;
  std::size_t off = 6;
  for (std::size_t i = 0; i < n && off < size; ++i) a.data.push_back(data[off++]);
  std::string text(reinterpret_cast<const char*>(data + off), size - off);
  board::SimFiles f;
  if (!f.load_text(board::SimFiles::default_profile() + text, nullptr)) return 0;
  f.execute(a);
  board::SimFiles g;
  g.load_text(f.save_text(), nullptr);
  return 0;
}
