// `--ip-pcap FILE`: every IP datagram the handset's IP stack sends or receives, as the stack's
// frame traces show it on the trace port, written as a pcap file of raw IP for tshark.
#pragma once

#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is --ip-pcap; false when it is not.
bool ip_pcap_parse_option(int argc, char** argv, int& i, std::string* error);
void ip_pcap_usage(std::FILE* f);
// Opens the file and follows the trace port. False with a message on failure.
bool ip_pcap_attach();
// End of the run: the count of datagrams written.
void ip_pcap_finish();

}  // namespace app
