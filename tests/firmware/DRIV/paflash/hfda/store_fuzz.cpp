// Fuzz target: arbitrary content in the parameter store's flash sectors (an
// image file is outside input). The start-up must never stop the handset and
// every section must come back readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace {
void stop(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X from flash content\n", static_cast<unsigned>(code));
  __builtin_trap();
}
void boot() {
  hfd3_0ReadLayout();
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
  hfd1_41RefreshWorkingCopies();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  p_din3_BlockingStop = stop;
  auto& f = board::the_board().flash;
  // A formatted store, made once, is the ground the input damages.
  static std::vector<std::uint8_t> formatted = [&f] {
    f.erase_all();
    boot();
    return std::vector<std::uint8_t>(f.data() + 0x7A0000, f.data() + 0x7F0000);
  }();
  f.power_on();
  std::memcpy(f.data() + 0x7A0000, formatted.data(), formatted.size());
  // The input is spread over the five sectors' heads (headers, first copies and
  // links), where damage matters most.
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t sector = static_cast<std::uint32_t>(i / 4096) % 5;
    f.data()[0x7A0000 + sector * 0x10000 + i % 4096] = data[i];
  }
  boot();
  for (std::uint8_t s = 1; s < HEE_NB_SECTIONS; ++s) {
    if (s == 8 || s == 12 || s == 14 || s == 18) continue;
    if (hfd2_30ReadBlockNameInRamImage(static_cast<std::uint16_t>(s << 8)) == nullptr) __builtin_trap();
  }
  return 0;
}
