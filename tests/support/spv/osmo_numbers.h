// libosmogsm's number, PLMN and 7-bit codecs as the oracle of the supervisor
// library's tests, loaded when first used (the test programs of the
// supervisor library link no Osmocom library of their own). A missing or
// incomplete library fails the test that asked for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace osmo_numbers {

// gsm48_encode_bcd_number with one header octet (the type of number, set to
// `ton`): the called party BCD number of GSM 04.08 10.5.4.7 as length, type,
// digits. Digits 12 and 13 are written 'a' and 'b' as the library takes them.
std::vector<std::uint8_t> encode_bcd(const std::string& digits, std::uint8_t ton);
// gsm48_decode_bcd_number2 of such a number (length octet first): its digits.
std::string decode_bcd(const std::vector<std::uint8_t>& lv);
// osmo_plmn_to_bcd: the three octets of a PLMN identity (24.008 10.5.1.3).
std::vector<std::uint8_t> plmn_to_bcd(std::uint16_t mcc, std::uint16_t mnc, bool mnc_3_digits);
// gsm_7bit_encode_n: an ASCII text packed in septets (GSM 03.38).
std::vector<std::uint8_t> encode_7bit(const std::string& text);
// gsm_7bit_encode_n_ussd: the same for a USSD string, a CR in the 7 spare bits of the last octet.
std::vector<std::uint8_t> encode_7bit_ussd(const std::string& text);
// gsm_septet_encode then gsm_septets2octets: an ASCII text's septets packed behind
// `padding` fill bits (the bits that bring a user-data header to a septet boundary).
std::vector<std::uint8_t> encode_7bit_padded(const std::string& text, unsigned padding);

}  // namespace osmo_numbers
