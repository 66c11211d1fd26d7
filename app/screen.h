// The screen of `handset`: the LCD panel saved as PNG at the end of the run
// and, on request, every given simulated interval into a directory.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its values) when it is a screen option;
// returns false when it is not. Sets `error` for a bad value.
bool screen_parse_option(int argc, char** argv, int& i, std::string* error);
void screen_usage(std::FILE* f);
// Schedules the periodic snapshots. Returns false with a message on failure.
bool screen_attach();
// End of the run: the final snapshot, and the controller's protocol errors if any.
void screen_finish();

}  // namespace app
