// Battery and charger options of `handset`: the battery's voltage at power-on
// and charger plug-in / removal at chosen simulated times.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool power_parse_option(int argc, char** argv, int& i, std::string* error);
void power_usage(std::FILE* f);
// Sets the battery and schedules the charger events (after the board's power-on).
void power_attach();
// "3.7V", "3700mV" or "3700000uV", between 2.5 V and 5 V; false with a message otherwise.
bool parse_voltage(const char* text, std::uint32_t* uv, std::string* error);

}  // namespace app
