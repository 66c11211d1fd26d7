// tshark (Wireshark's dissectors) as the independent decoder of what the
// handset puts on the air and in its messages: the one place the tests find
// tshark and run it. It reads captures (the GSMTAP captures the board writes)
// and protocol data units the firmware built (each exported to one of tshark's
// dissectors through text2pcap -P).
//
// A test that needs tshark asks present() first. A machine without tshark
// skips such a test, with one message; a CI machine (environment variable CI
// is "true") has tshark installed by scripts/setup.sh, so there a missing
// tshark fails the test instead: a CI run never passes by skipping its peers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tshark {

// Whether tshark and text2pcap are executables on the PATH (no report).
bool found();

// For a test that needs tshark: true when found(). Otherwise reports it (a fatal
// failure of the running test under CI=true, a skip elsewhere) and gives false;
// the test then returns: `if (!tshark::present()) return;`.
bool present();

// tshark's standard output reading `capture` with the further options `options`
// (written as on a shell command line, e.g. "-V" or "-Y 'llcgprs' -V"). A run
// that fails (a bad filter, an unreadable file) fails the test with what tshark
// wrote on its standard error; without tshark present() reports and "" comes back.
std::string read(const std::string& capture, const std::string& options);
// The verbose text (-V) of the capture's packets matching `filter` (every packet when empty).
std::string verbose(const std::string& capture, const std::string& filter = "");
// The fields of the capture's packets matching `filter`, one line a packet (empty
// lines dropped); `field_options` names them: "-e gsmtap.frame_nr -e gsmtap.arfcn",
// optionally with tshark's -E options (e.g. "-E separator=,").
std::vector<std::string> fields(const std::string& capture, const std::string& filter,
                                const std::string& field_options);
// How many packets of the capture match `filter`.
std::size_t count(const std::string& capture, const std::string& filter);

// tshark's standard output reading a capture that holds the PDUs in order, each
// handed to `dissector` (e.g. "gsm_a_dtap", "gsm_a_ccch"), with the options
// `options` (as read()); a failing run fails the test.
std::string read_pdus(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector,
                      const std::string& options);
// tshark's verbose text (-V) of a capture holding the PDUs in order, each handed
// to `dissector` (e.g. "gsm_a_dtap", "gsm_a_ccch"); a failing run fails the test.
std::string dissect_all(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector);
// The same, one text a PDU (cut at tshark's "Frame N:" lines).
std::vector<std::string> dissect_each(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector);
// One PDU's text.
std::string dissect(const std::vector<std::uint8_t>& pdu, const std::string& dissector);
// The values tshark's text shows for a field, in order: the bits left of " = NAME:" on each of its lines.
std::vector<std::uint64_t> field_values(const std::string& text, const std::string& name);

// A word for a shell command line: `s` in single quotes.
std::string quoted(const std::string& s);

}  // namespace tshark
