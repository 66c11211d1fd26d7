// Fuzz target: a `handset --keys` script. It is refused with a message or gives
// steps of known keys with finite, non-negative waits whose sum the clock can
// count. The program's sources are not a library the tests link: the script's
// file (with the duration parser and the message watch it uses) are compiled into the target.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../app/keys.cpp"
#include "../../app/options.cpp"
#include "../../app/send_watch.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<app::KeyStep> steps;
  std::string error;
  if (!app::keys_parse_script(text, &steps, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  double total = 0;
  for (const app::KeyStep& s : steps) {
    if (!std::isfinite(s.seconds) || s.seconds < 0) __builtin_trap();
    if (s.kind != app::KeyStep::Kind::kWait && !board::find_key(s.key)) __builtin_trap();
    total += s.seconds;
  }
  if (total > 1e9) __builtin_trap();
  return 0;
}
