// Battery and charger options of `handset`: the battery's voltage at power-on
// and charger plug-in / removal at chosen simulated times.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool power_parse_option(int argc, char** argv, int& i, std::string* error);
void power_usage(std::FILE* f);
// Sets the battery and schedules the charger events (after the board's power-on).
void power_attach();

}  // namespace app
