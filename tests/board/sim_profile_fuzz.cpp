// Fuzz target: SIM card profiles (text read from a file) and the commands run
// on a card loaded from one; a profile is refused or loaded, never read past.
// The input's text is parsed after the few statements a profile needs (so that
// it is judged whole, not refused for a missing ki), and its command runs on a
// copy of the test card parsed once, or on the fuzzed card when that loaded.
#include <cstdint>
#include <string>

#include "board/sim_card.h"

namespace {
const char kRequired[] =
    "ki 000102030405060708090a0b0c0d0e0f\n"
    "chv1 1234 3\nunblock-chv1 12345678 10\nchv2 5678 3\nunblock-chv2 87654321 10\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes, when present, are one command run on the loaded card.
  if (size < 6) return 0;
  static const board::SimFiles kTestCard = [] {
    board::SimFiles f;
    if (!f.load_text(board::SimFiles::default_profile(), nullptr)) __builtin_trap();
    return f;
  }();
  board::SimApdu a{data[0], data[1], data[2], data[3], data[4], {}};
  std::size_t n = data[5] % 32;
  std::size_t off = 6;
  for (std::size_t i = 0; i < n && off < size; ++i) a.data.push_back(data[off++]);
  const std::string text(reinterpret_cast<const char*>(data + off), size - off);
  board::SimFiles f;
  std::string error;
  if (f.load_text(kRequired + text, &error)) {
    // A profile the card loaded is written back as one it loads again.
    board::SimFiles g;
    if (!g.load_text(f.save_text(), &error)) __builtin_trap();
    f.execute(a);
  } else {
    board::SimFiles card = kTestCard;
    card.execute(a);
  }
  return 0;
}
