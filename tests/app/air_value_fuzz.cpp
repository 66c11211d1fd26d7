// Fuzz target: the value of `handset --air` ("osmo:" and cells separated by
// ';', each of comma-separated arfcn=, bsic=, level=, level@TIME=, down=, up=
// items). It is refused with a message or gives 1 to 8 cells of values within
// their ranges, each ARFCN once, timed levels in time order. The program's
// sources are not a library the tests link: the option's files are compiled
// into the target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../app/air.cpp"
#include "../../app/options.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::OsmoAir a;
  std::string error;
  if (app::parse_osmo_air(text, &a, &error)) {
    if (a.cells.empty() || a.cells.size() > app::OsmoAir::kMaxCells) __builtin_trap();
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
      const app::OsmoCell& c = a.cells[i];
      if (c.arfcn > 1023 || c.bsic > 63 || c.level_dbm < -120 || c.level_dbm > -10) __builtin_trap();
      if (c.down_port == 0 || c.up_port == 0) __builtin_trap();
      for (std::size_t j = 0; j < i; ++j)
        if (a.cells[j].arfcn == c.arfcn) __builtin_trap();
      for (std::size_t k = 0; k < c.steps.size(); ++k) {
        if (c.steps[k].level_dbm < -120 || c.steps[k].level_dbm > -10) __builtin_trap();
        if (k > 0 && c.steps[k - 1].at >= c.steps[k].at) __builtin_trap();
      }
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
