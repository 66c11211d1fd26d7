// Fuzz target: any characters from the terminal at the card's contacts (headers,
// data, PPS requests), on a card in either convention; the card answers or stays
// silent, never reads or writes past its files. The two test cards are parsed
// once; each input runs on a fresh copy.
#include <cstdint>
#include <string>

#include "board/sim_card.h"

namespace {
board::SimFiles card_files(bool inverse) {
  std::string profile = board::SimFiles::default_profile();
  if (inverse) {
    profile.replace(profile.find("convention direct"), 17, "convention inverse");
    profile.replace(profile.find("atr 3b"), 6, "atr 3f");  // TS of the inverse convention
  }
  board::SimFiles files;
  if (!files.load_text(profile, nullptr)) __builtin_trap();
  return files;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const board::SimFiles kDirect = card_files(false), kInverse = card_files(true);
  board::SimCard card((data[0] & 1) ? kInverse : kDirect);
  card.faults.one_byte_at_a_time = (data[0] & 2) != 0;
  card.faults.null_bytes = (data[0] >> 2) & 3;
  card.activate((data[0] & 0x10) != 0);
  for (std::size_t i = 1; i < size; ++i) {
    card.receive(data[i]);
    if (card.wants_extraction()) break;
  }
  return 0;
}
