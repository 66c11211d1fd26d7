// The SIM card in the board's slot: --sim FILE, --no-sim, --sim-capture FILE.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "board/sim_card.h"

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool sim_parse_option(int argc, char** argv, int& i, std::string* error);
void sim_usage(std::FILE* f);
// Puts the card into the slot (after the board is powered on). Returns false
// with a message when the profile cannot be used.
bool sim_insert();
// The card put into the slot (none with --no-sim or before sim_insert).
std::shared_ptr<board::SimCard> sim_card();

}  // namespace app
