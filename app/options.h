// Checks of `handset`'s option values shared by its option groups: durations
// and host endpoints. Each refusal comes with its own message.
#pragma once

#include <string>

#include "board/clock.h"

namespace app {

// "DURATION": a decimal number (digits, an optional fraction and exponent; no
// sign, space or hexadecimal) with unit us, ms, s, min or h (none: s) that
// fits the board's clock. False with a message otherwise.
bool parse_duration(const char* text, board::Cycles* out, std::string* error);

// "tcp:PORT" (decimal, 1-65535, no leading zero) or "pty". False with a
// message otherwise.
bool check_endpoint(const char* text, std::string* error);

}  // namespace app
