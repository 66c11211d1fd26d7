#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {
// Simulated time must stay representable after it is added to the clock: at
// most 2^63 cycles (about 22,000 years).
constexpr double kMaxCycles = 9223372036854775808.0;
}  // namespace

bool parse_duration(const char* text, board::Cycles* out, std::string* error) {
  const std::string shown = std::string("'") + text + "'";
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (*text == '\0' || end == text) return *error = "duration " + shown + " does not start with a number", false;
  if (!std::isfinite(v)) return *error = "duration " + shown + " is not a finite number", false;
  if (v < 0) return *error = "duration " + shown + " is negative", false;
  std::string unit(end);
  double cycles_per_unit;
  if (unit == "us")
    cycles_per_unit = 13;
  else if (unit == "ms")
    cycles_per_unit = 13'000;
  else if (unit == "s" || unit.empty())
    cycles_per_unit = 13'000'000;
  else if (unit == "min")
    cycles_per_unit = 60.0 * 13'000'000;
  else if (unit == "h")
    cycles_per_unit = 3600.0 * 13'000'000;
  else
    return *error = "duration " + shown + " has an unknown unit (us, ms, s, min or h)", false;
  double cycles = v * cycles_per_unit;
  if (!(cycles < kMaxCycles)) return *error = "duration " + shown + " is too long (at most about 22,000 years)", false;
  *out = static_cast<board::Cycles>(cycles);
  return true;
}

bool check_endpoint(const char* text, std::string* error) {
  const std::string e(text);
  if (e == "pty") return true;
  if (e.rfind("tcp:", 0) != 0) {
    *error = e.empty() ? "empty endpoint (tcp:PORT or pty)" : "unknown endpoint '" + e + "' (tcp:PORT or pty)";
    return false;
  }
  const std::string port = e.substr(4);
  if (port.empty()) return *error = "endpoint '" + e + "' has no port number (tcp:PORT, 1-65535)", false;
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return *error = "endpoint '" + e + "': port '" + port + "' is not a number from 1 to 65535", false;
  long n = std::strtol(port.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return *error = "endpoint '" + e + "': port " + port + " is not from 1 to 65535", false;
  return true;
}

}  // namespace app
