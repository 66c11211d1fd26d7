/*
 * Wraps libosmogsm's codecs in functions that return plain vectors and strings. The first call
 * loads the library and looks up the symbols, and later calls share that one table. Each wrapper
 * checks the pointers it needs before calling through them; if one is missing, it records a test
 * failure and returns an empty result, so the test goes on to its own comparisons.
 */
#include "osmo_numbers.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <osmocom/gsm/gsm23003.h>

namespace osmo_numbers {
namespace {

using EncodeBcd = int (*)(std::uint8_t*, std::uint8_t, int, const char*);
using DecodeBcd = int (*)(char*, std::size_t, const std::uint8_t*, std::size_t, std::size_t);
using PlmnToBcd = void (*)(std::uint8_t*, const struct osmo_plmn_id*);
using Encode7bit = int (*)(std::uint8_t*, std::size_t, const char*, int*);
using SeptetEncode = int (*)(std::uint8_t*, const char*);
using Septets2Octets = int (*)(std::uint8_t*, const std::uint8_t*, std::uint8_t, std::uint8_t);

// A null pointer means the library or that symbol was not found. One missing symbol affects only
// the wrappers that use it.
struct Library {
  void* handle = nullptr;
  EncodeBcd encode_bcd = nullptr;
  DecodeBcd decode_bcd = nullptr;
  PlmnToBcd plmn_to_bcd = nullptr;
  Encode7bit encode_7bit = nullptr;
  Encode7bit encode_7bit_ussd = nullptr;
  SeptetEncode septet_encode = nullptr;
  Septets2Octets septets2octets = nullptr;
};

const Library& lib() {
  // Initialised once, at first use. A failed load is kept as well and not tried again.
  static const Library l = [] {
    Library r;
    // The plain name usually comes with the development package, so the versioned name is tried
    // next. RTLD_LOCAL keeps the library's symbols from resolving references elsewhere in the
    // program.
    r.handle = dlopen("libosmogsm.so", RTLD_NOW | RTLD_LOCAL);
    if (r.handle == nullptr) r.handle = dlopen("libosmogsm.so.18", RTLD_NOW | RTLD_LOCAL);
    if (r.handle == nullptr) return r;
    r.encode_bcd = reinterpret_cast<EncodeBcd>(dlsym(r.handle, "gsm48_encode_bcd_number"));
    r.decode_bcd = reinterpret_cast<DecodeBcd>(dlsym(r.handle, "gsm48_decode_bcd_number2"));
    r.plmn_to_bcd = reinterpret_cast<PlmnToBcd>(dlsym(r.handle, "osmo_plmn_to_bcd"));
    r.encode_7bit = reinterpret_cast<Encode7bit>(dlsym(r.handle, "gsm_7bit_encode_n"));
    r.encode_7bit_ussd = reinterpret_cast<Encode7bit>(dlsym(r.handle, "gsm_7bit_encode_n_ussd"));
    r.septet_encode = reinterpret_cast<SeptetEncode>(dlsym(r.handle, "gsm_septet_encode"));
    r.septets2octets = reinterpret_cast<Septets2Octets>(dlsym(r.handle, "gsm_septets2octets"));
    return r;
  }();
  return l;
}

// The failure is not fatal, so callers must return on false or they would call a null pointer.
template <class F>
bool Have(F f, const char* name) {
  if (f != nullptr) return true;
  ADD_FAILURE() << "libosmogsm's " << name << " is not available: " << (dlerror() ? dlerror() : "no library");
  return false;
}

}  // namespace

std::vector<std::uint8_t> encode_bcd(const std::string& digits, std::uint8_t ton) {
  if (!Have(lib().encode_bcd, "gsm48_encode_bcd_number")) return {};
  std::uint8_t lv[64] = {};
  // The count includes the length octet: "12345" gives 04, the type, 21 43 F5, so n is 5.
  const int n = lib().encode_bcd(lv, sizeof lv, 1, digits.c_str());
  if (n <= 0) {
    ADD_FAILURE() << "gsm48_encode_bcd_number refused " << digits;
    return {};
  }
  // The encoder leaves the header octet to its caller.
  lv[1] = ton;
  return {lv, lv + n};
}

std::string decode_bcd(const std::vector<std::uint8_t>& lv) {
  if (!Have(lib().decode_bcd, "gsm48_decode_bcd_number2")) return {};
  char out[128] = {};
  // A failure is recorded, but whatever was decoded is still returned.
  if (lib().decode_bcd(out, sizeof out, lv.data(), lv.size(), 1) != 0) ADD_FAILURE() << "gsm48_decode_bcd_number2";
  return out;
}

// The flag separates MNC 01 from 001: with MCC 262 the first gives 62 F2 10, the second 62 12 00.
std::vector<std::uint8_t> plmn_to_bcd(std::uint16_t mcc, std::uint16_t mnc, bool mnc_3_digits) {
  if (!Have(lib().plmn_to_bcd, "osmo_plmn_to_bcd")) return {};
  const osmo_plmn_id plmn = {mcc, mnc, mnc_3_digits};
  std::uint8_t out[3] = {};
  lib().plmn_to_bcd(out, &plmn);
  return {out, out + 3};
}

std::vector<std::uint8_t> encode_7bit(const std::string& text) {
  if (!Have(lib().encode_7bit, "gsm_7bit_encode_n")) return {};
  std::uint8_t out[256] = {};
  int octets = 0;
  // The size comes from the last argument: 5 characters are 35 bits, so 5 octets.
  lib().encode_7bit(out, sizeof out, text.c_str(), &octets);
  return {out, out + octets};
}

std::vector<std::uint8_t> encode_7bit_ussd(const std::string& text) {
  if (!Have(lib().encode_7bit_ussd, "gsm_7bit_encode_n_ussd")) return {};
  std::uint8_t out[256] = {};
  int octets = 0;
  // Seven characters fill 49 of 56 bits; zeros in the 7 spare bits would read as an extra '@'.
  lib().encode_7bit_ussd(out, sizeof out, text.c_str(), &octets);
  return {out, out + octets};
}

std::vector<std::uint8_t> encode_7bit_padded(const std::string& text, unsigned padding) {
  if (!Have(lib().septet_encode, "gsm_septet_encode") || !Have(lib().septets2octets, "gsm_septets2octets")) return {};
  std::uint8_t septets[512] = {}, out[512] = {};
  const int n = lib().septet_encode(septets, text.c_str());
  const int octets =
      lib().septets2octets(out, septets, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(padding));
  return {out, out + octets};
}

}  // namespace osmo_numbers
