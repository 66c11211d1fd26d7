/*
 * These checks read the text by hand before converting it, so only the documented spellings get
 * through and not all that the C library would accept. On refusal they return false with a message
 * that quotes the value, and the duration's output is written only on success. Neither keeps
 * state, so they can be called in any order.
 */
#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace app {

namespace {
// Simulated time must stay representable after it is added to the clock: at
// most 2^63 cycles (about 22,000 years).
constexpr double kMaxCycles = 9223372036854775808.0;
}  // namespace

bool parse_duration(const char* text, board::Cycles* out, std::string* error) {
  const std::string shown = std::string("'") + text + "'";
  // A decimal number: digits with an optional fraction and exponent (no sign,
  // no space, no hexadecimal), then the unit.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = text;
  if (*p == '-' && (digit(p[1]) || p[1] == '.')) return *error = "duration " + shown + " is negative", false;
  if (!strncasecmp(p, "inf", 3) || !strncasecmp(p, "nan", 3))
    return *error = "duration " + shown + " is not a finite number", false;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone is refused.
  std::size_t mantissa = 0;
  while (digit(*p)) ++p, ++mantissa;
  if (*p == '.') {
    ++p;
    while (digit(*p)) ++p, ++mantissa;
  }
  if (mantissa == 0) return *error = "duration " + shown + " does not start with a number", false;
  // The exponent is taken only when a digit follows it: "2e3ms" is 2000 ms, while "5e" stops after
  // the 5 and is refused for its unit "e". The two characters skipped are the letter and its sign
  // or first digit.
  if ((*p == 'e' || *p == 'E') && (digit(p[1]) || ((p[1] == '+' || p[1] == '-') && digit(p[2])))) {
    p += 2;
    while (digit(*p)) ++p;
  }
  const std::string number(text, p);
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return *error = "duration " + shown + " is too long (at most about 22,000 years)", false;
  std::string unit(p);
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
  // Tested before the cast, because converting a double the integer cannot hold is undefined. A
  // part of a cycle is cut off: "1.5ms" gives 19,500 cycles, "0.01us" gives 0.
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
  // One spelling per port: "00080" is no port 80 (nor an octal number).
  if (port.size() > 1 && port[0] == '0')
    return *error = "endpoint '" + e + "': port '" + port + "' has a leading zero (1 to 65535)", false;
  // At most five digits arrive here, so strtol cannot overflow; "0" and "99999" are refused by the
  // range test.
  long n = std::strtol(port.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return *error = "endpoint '" + e + "': port " + port + " is not from 1 to 65535", false;
  return true;
}

}  // namespace app
