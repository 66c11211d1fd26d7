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
// Switches the trace link on once the start has applied the stored trace switch (the start cause
// reached the access process and the test access state went out), as a stored switch that is on
// would; a flash image stores it off until a PC tool switches it on. Every reader of the trace
// port (`--trace`, `--trace-log`, `--trace-capture`, `--ip-pcap`) asks for it; more than one call
// changes nothing.
void trace_link_on_after_start();

}  // namespace app
