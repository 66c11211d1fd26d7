// Fuzz target: the option values of `handset` that are numbers or endpoints
// (durations of --for, --switch-off, --charger, --raise-error; endpoints of
// --trace and --uart0). A value is refused with a message or taken, and a taken
// duration fits the board's clock. The program's sources are not a library the
// tests link: the parser's file is compiled into the target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../app/options.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a NUL as argv does
  board::Cycles c = 0;
  std::string error;
  if (app::parse_duration(text.c_str(), &c, &error)) {
    if (c >= (board::Cycles{1} << 63)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // every refusal says why
  }
  error.clear();
  if (!app::check_endpoint(text.c_str(), &error) && error.empty()) __builtin_trap();
  return 0;
}
