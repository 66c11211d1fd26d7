// The trace port of `handset`: UART1 bound to a host endpoint, a raw capture
// for the trace reader, a decoded log written directly, and trace-control
// commands sent at start.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is a trace option;
// returns false when it is not. Sets `error` for a bad value.
bool trace_parse_option(int argc, char** argv, int& i, std::string* error);
void trace_usage(std::FILE* f);
// Binds the endpoint, opens the capture and the log, schedules the commands.
// Returns false with a message on failure.
bool trace_attach();
// End of the run: the log gets its summary line.
void trace_finish();

}  // namespace app
