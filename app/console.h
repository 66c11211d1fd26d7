// `handset --console tcp:PORT`: line commands into the running handset (a call, a message or a
// cell broadcast from the network, a key, the charger, the battery, the signal, a screenshot), each answered "OK" or
// "ERROR: ..." on the same connection.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes --console and its value; false when argv[i] is not it. Sets `error` for a bad value.
bool console_parse_option(int argc, char** argv, int& i, std::string* error);
void console_usage(std::FILE* f);
// Whether --console was given (the run is then paced by the wall clock).
bool console_wanted();
// Listens on 127.0.0.1:PORT and serves the commands from a thread of its own; false with a
// message when the port cannot be taken.
bool console_attach();

// One command line, run on the board's thread; its answer line ("OK" or "ERROR: ...", no line
// end). For the console's thread and for tests.
std::string console_command(const std::string& line);

}  // namespace app
