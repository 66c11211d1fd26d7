// `--pdp-tun NAME[,apn=APN]`: a stand-in of the data call manager (process 49, a placeholder)
// that activates a PDP context through the GPRS context supervisor, naming itself the user SNDCP
// gives the context's N-PDUs to, opens the host's tun device NAME and relays IP packets both ways:
// what the host routes into NAME goes up as the context's N-PDUs (SN_NPDU_REQ), what SNDCP
// delivers (SN_NPDU_IND) is written to NAME. The granted address is printed; the host gives it to
// NAME and routes through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace app {

// Consumes the option at argv[i] (and its value) when it is --pdp-tun; false when it is not.
bool pdp_tun_parse_option(int argc, char** argv, int& i, std::string* error);
void pdp_tun_usage(std::FILE* f);
// The process replacement --pdp-tun makes, as `handset --stubs` lists it; null without the option.
const char* pdp_tun_replacement();
// Opens the tun device and follows the data call manager's placeholder. False with a message on failure.
bool pdp_tun_attach();
// End of the run: the packets relayed.
void pdp_tun_finish();

// What a data call manager stand-in sends, from the data call manager's task (process 49): the
// activation request for an IPv4 context on `apn` (dynamic address, QoS subscribed, no minimum,
// the stand-in the NSAPI's user), and one N-PDU of the context (copied into a data-path block,
// which SNDCP gives back to its pool); false when no block was free.
void pdp_ask_context(const std::string& apn);
bool pdp_send_npdu(std::uint8_t nsapi, const std::uint8_t* data, std::size_t length);

}  // namespace app
