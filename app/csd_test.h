// `handset --csd-test NUMBER|NUMBER;|ring[,bytes=N][,hold=S][,end=ath|chup|dtr|remote]`: the program plays a PC on the
// AT line (UART0, DTR up) and the remote party of the scripted network's data calls, in simulated time. From 20 s after
// power-on the PC sets &D2 and asks for a non-transparent 9,600 bit/s call (AT+CBST=7,0,1), dials NUMBER (with `ring`:
// waits for RING of the network's call, an `mt-call` line, and answers with ATA) and, on CONNECT, sends N octets
// (default 102,400) of a fixed pseudo-random stream while the remote party sends N others; the PC holds to the
// handset's RTS, the remote party to what the network's service takes. When both have arrived (or 600 s after CONNECT)
// the call is ended: `end=ath` (default) by "+++" between silences of 1.5 s and ATH, `end=dtr` by dropping DTR for 200
// ms, `end=remote` by the network's RLP side ending the link (DISC). At the end the program prints each side's octets,
// whether they arrived whole and in order, their rate per simulated second, the result codes and the data service
// manager's DSM_DISCONNECT_IND. Needs --net and --register; excludes --at, --uart0 and --iwf.
#pragma once

#include <cstdio>
#include <string>

namespace app {

bool csd_test_parse_option(int argc, char** argv, int& i, std::string* error);
void csd_test_usage(std::FILE* f);
// Whether --csd-test was given.
bool csd_test_wanted();
// The stand-in the option runs, as `handset --stubs` lists it; null without the option.
const char* csd_test_stand_in();
// Installs the PC and the remote party (after net_attach). False with a message when it cannot.
bool csd_test_attach();
void csd_test_finish();

}  // namespace app
