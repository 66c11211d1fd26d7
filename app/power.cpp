#include "power.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/i2c_devices.h"
#include "options.h"

namespace app {

namespace {

std::uint32_t g_battery_uv = 0;                         // 0: the board's own
std::vector<std::pair<board::Cycles, bool>> g_charger;  // (time, plugged)

}  // namespace

// "3.7V", "3700mV" or "3700000uV", between 2.5 V and 5 V.
bool parse_voltage(const char* text, std::uint32_t* uv, std::string* error) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  double scale = 0;
  if (end != text && !std::strcmp(end, "V")) scale = 1e6;
  if (end != text && !std::strcmp(end, "mV")) scale = 1e3;
  if (end != text && !std::strcmp(end, "uV")) scale = 1;
  if (scale == 0) return *error = "--battery: '" + std::string(text) + "' is not a voltage (e.g. 3.7V)", false;
  const double value = v * scale;
  if (!(value >= 2.5e6 && value <= 5e6))
    return *error = "--battery: " + std::string(text) + " is outside 2.5-5 V", false;
  *uv = static_cast<std::uint32_t>(value);
  return true;
}

void power_usage(std::FILE* f) {
  std::fputs(
      "  --battery VOLTAGE  battery open-circuit voltage at power-on (e.g. 3.7V, 3650mV)\n"
      "  --charger on|off@TIME  plug the charger in or out at simulated TIME (repeatable)\n",
      f);
}

bool power_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  if (!std::strcmp(a, "--battery")) {
    const char* v = value();
    if (!v) return *error = "--battery needs a voltage", true;
    parse_voltage(v, &g_battery_uv, error);
    return true;
  }
  if (!std::strcmp(a, "--charger")) {
    const char* v = value();
    if (!v) return *error = "--charger needs on@TIME or off@TIME", true;
    const std::string s(v);
    const auto at = s.find('@');
    const std::string what = s.substr(0, at);
    if (at == std::string::npos || (what != "on" && what != "off"))
      return *error = "--charger: '" + s + "' is not on@TIME or off@TIME", true;
    board::Cycles when = 0;
    std::string why;
    if (!parse_duration(s.c_str() + at + 1, &when, &why)) return *error = "--charger: " + why, true;
    g_charger.emplace_back(when, what == "on");
    return true;
  }
  return false;
}

void power_attach() {
  board::Pmu& pmu = board::i2c_board().pmu;
  if (g_battery_uv != 0) pmu.set_battery_uv(g_battery_uv);
  board::EventQueue& ev = board::the_board().events;
  for (const auto& [when, plugged] : g_charger) {
    const bool on = plugged;  // a structured binding cannot be captured by every compiler the build uses
    ev.at(std::max(when, ev.now()), [on] { board::i2c_board().pmu.plug_charger(on); });
  }
}

}  // namespace app
