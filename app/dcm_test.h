// `handset --dcm-test gprs:apn=APN[,user=U,password=P]|csd:NUMBER[,user=U,password=P]` and its alias
// `--ppp-test NUMBER,user=U,password=P` (the csd form): the program starts one transaction of the
// data call manager (process 49) as an application would, from the browser's network process
// (WNET, a placeholder here), with the handset's IP stack over the bearer (stack mode 0). The start
// goes out 2 s after the manager hears of a registration; the GPRS form asks
// for a PDP context on APN (PAP with the login when given), the circuit-switched form dials a
// non-transparent 9,600 bit/s data call to NUMBER and brings the PPP client up over it. The program
// prints the manager's answers ("dcm-test: CNF ..." with the interface's address and name servers,
// "dcm-test: ERR selector/cause", the counters and an asynchronous stop, which it answers) and,
// 3 s of simulated time before the run's end, stops a started transaction. Needs --net and
// --register; excludes --csd-test.
#pragma once

#include <cstdio>
#include <string>

namespace app {

bool dcm_test_parse_option(int argc, char** argv, int& i, std::string* error);
void dcm_test_usage(std::FILE* f);
bool dcm_test_wanted();
// The stand-in the option runs, as `handset --stubs` lists it; null without the option.
const char* dcm_test_stand_in();
// Installs the application (after net_attach). False with a message when it cannot.
bool dcm_test_attach();
void dcm_test_finish();

}  // namespace app
