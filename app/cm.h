// Calls, supplementary services and short messages from `handset`: the
// supervisors' part (call 45, SS 43, SMS 39 are stand-ins) played from the
// command line once the handset is registered: --call NUMBER [--dtmf DIGITS]
// [--hangup SECONDS], --answer, --ussd STRING, --sms NUMBER:TEXT.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is one of these;
// returns false when it is not. Sets `error` for a bad value.
bool cm_parse_option(int argc, char** argv, int& i, std::string* error);
// False with a message when the options do not go together.
bool cm_check(std::string* error);
void cm_usage(std::FILE* f);
// Installs the supervisors' stand-in (after net_attach).
void cm_attach();

}  // namespace app
