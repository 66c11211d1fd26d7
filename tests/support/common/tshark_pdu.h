// tshark as the independent decoder of protocol data units built by the
// firmware: each PDU goes into a capture as an exported PDU of one of tshark's
// dissectors (text2pcap -P), and tshark's verbose text comes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tshark_pdu {

// True when tshark and text2pcap are on the PATH (tests skip otherwise).
bool available();
// tshark's verbose text (-V) of a capture holding the PDUs in order, each handed
// to `dissector` (e.g. "gsm_a_dtap", "gsm_a_ccch"); a failing run fails the test.
std::string dissect_all(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector);
// The same, one text a PDU (cut at tshark's "Frame N:" lines).
std::vector<std::string> dissect_each(const std::vector<std::vector<std::uint8_t>>& pdus, const std::string& dissector);
// One PDU's text.
std::string dissect(const std::vector<std::uint8_t>& pdu, const std::string& dissector);
// The values tshark's text shows for a field, in order: the bits left of " = NAME:" on each of its lines.
std::vector<std::uint64_t> field_values(const std::string& text, const std::string& name);

}  // namespace tshark_pdu
