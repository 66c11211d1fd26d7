// The handset's own IP traffic over a GPRS transaction of the data call manager (`--dcm-test
// gprs:`), and what the program adds to the built-in network's GPRS side.
//   --ping COUNT,SIZE   once the transaction is confirmed: COUNT ICMP echo requests of SIZE octets
//                       (IP header included) from the context's address to 192.0.2.1, through the
//                       IP output of the stack's interface (the stack has no ICMP sockets), each
//                       once the answer to the one before came or 4 s after it, as ping waits; the
//                       replies are the N-PDUs the SNDCP link driver delivers.
//   --udp COUNT,SIZE    after the pings: COUNT UDP datagrams from a socket of the stack to the echo
//                       port (7) of 192.0.2.1, each echo read back and checked.
//   --http-get A.B.C.D:PORT/PATH=FILE  the handset's own TCP fetches PATH (HTTP/1.0); the body
//                       goes to FILE.
//   --dns NAME          after the traffic: NAME resolved by the handset's resolver over the stack
//                       (the name server of the context's PCO); the answer is printed.
//   --stream up|down,COUNT,SIZE  after the pings and echoes: COUNT UDP datagrams of SIZE octets to
//                       the discard port (9) of 192.0.2.1, or from there to the handset's, at most
//                       12 on the way at a time (the built-in network counts what arrived up).
//   --ggsn-tun NAME     the built-in network's GGSN routes instead of answering: the handset's
//                       N-PDUs go whole to the host's tun device NAME, and what the host routes
//                       into NAME comes down to the handset on its context.
//   --multislot-class N the handset's multislot class (1..12), stored in its set-up parameters.
// The transaction is stopped a while after the traffic is over. A report of the traffic and of
// the LLC frames both ways ends the run. Every LLC frame the DSP's LLC job handles goes into the
// --gsmtap capture as a GSMTAP LLC record (type 8) as it goes over the air.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace app {

bool gprs_traffic_parse_option(int argc, char** argv, int& i, std::string* error);
void gprs_traffic_usage(std::FILE* f);
// Whether the options ask for traffic (they need --dcm-test gprs:).
bool gprs_traffic_wanted();
// The stand-in the traffic options run, as `handset --stubs` lists it; null without them.
const char* gprs_traffic_stand_in();
// After net_attach: the LLC capture, the tun device, the class. False with a message when it cannot.
bool gprs_traffic_attach();
// The data call manager confirmed the transaction: the stack instance of its interface.
void gprs_traffic_confirmed(std::uint32_t stack_instance);
// Whether the traffic asked for is over (the transaction may then stop).
bool gprs_traffic_over();
void gprs_traffic_finish();

}  // namespace app
