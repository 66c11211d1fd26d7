// The scripted network and the registration of `handset`: --net FILE,
// --register, --pin CODE.
#pragma once

#include <cstdio>
#include <string>

namespace board {
class NetNetwork;
}

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool net_parse_option(int argc, char** argv, int& i, std::string* error);
void net_usage(std::FILE* f);
// Whether --net named a file.
bool net_wanted();
// The stand-in --register runs, as `handset --stubs` lists it; null without the option.
const char* net_stand_in();
// Reads the --net file and puts its network on the air (after the card is in
// the slot: "subscriber card" takes its identity). Installs the network
// supervisor's stand-in for --register (before the start is watched). False
// with a message when the file cannot be used.
bool net_attach();
// Prints what the network did and the registration's course.
void net_finish();
// The scripted network put on the air by net_attach (null without --net or before it).
board::NetNetwork* net_network();
// The first cell's ARFCN of the --net file (0 without one).
unsigned net_first_arfcn();
// Takes the network off the air (before the radio environment goes at the program's end).
void net_release();

}  // namespace app
