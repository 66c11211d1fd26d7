// Fuzz target: the value of `handset --air` ("osmo:" and comma-separated
// arfcn=, bsic=, level= items). It is refused with a message or gives values
// within their ranges, each key at most once. The program's sources are not a
// library the tests link: the option's file is compiled into the target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../app/air.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::OsmoAir a;
  std::string error;
  if (app::parse_osmo_air(text, &a, &error)) {
    if (a.arfcn > 1023 || a.bsic > 63 || a.level_dbm < -120 || a.level_dbm > -10) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
