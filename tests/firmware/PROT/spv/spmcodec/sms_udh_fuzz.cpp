// Fuzz target: user data of any content (TP-UDL first) in every alphabet, decoded raw and as
// text with and without a header, the header walks (the messaging library's parser, ports,
// WCMP, validity), the callback-URL check and the encoders with a header of any length. No restart, no read past the
// input, no write past the 161-octet field.
#include <cstdint>
#include <vector>

#include "error_probe.h"
#include "spmcodec.h"
#include "spmcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 400) return 0;
  const std::vector<u8> in(data, data + size);
  const u16 n = static_cast<u16>(in.size());
  t_spm_fragment_info_str f;
  sms2_34DecodeSmsUdh(in.data(), n, &f);
  spm2_153CheckForPortAddressInUDH(in.data(), n);
  spm2_154CheckForWCMPInUDH(in.data(), n);
  spm4_152CheckUDHLValidity(in.data(), n);
  for (u8 a : {SPM_ALPHABET_7_BIT, SPM_ALPHABET_8_BIT_DATA, SPM_ALPHABET_UCS2})
    for (bool udhi : {false, true}) sms5_13CheckCallbackUrl(in.data(), n, a, udhi);
  t_spm_ConcatInfo c;
  std::vector<u8> out(SPM_USER_DATA_SIZE);
  for (u8 a : {SPM_ALPHABET_7_BIT, SPM_ALPHABET_8_BIT_DATA, SPM_ALPHABET_UCS2})
    for (bool decode : {false, true})
      for (bool udhi : {false, true})
        spm4_100DecodeUDHAndUDInBasicFormat(in.data(), n, a, decode, udhi, &c, out.data(), true);
  // The input as a header and a text field for the encoders.
  std::vector<u8> text(SPM_USER_DATA_SIZE, 0);
  for (std::size_t i = 0; i + 1 < text.size() && i + 1 < size; ++i) text[i] = in[i + 1];
  const u8 udh_len = static_cast<u8>(in[0] % 160);
  std::vector<u8> udh(udh_len, 0);
  for (std::size_t i = 0; i < udh.size() && i < size; ++i) udh[i] = in[i];
  for (u8 a : {SPM_ALPHABET_7_BIT, SPM_ALPHABET_8_BIT_DATA, SPM_ALPHABET_UCS2, SPM_ALPHABET_TEXT}) {
    spm4_006EncodeUserDataWithHeader(out.data(), a, udh.data(), udh_len, text.data());
    spm4_005EncodeUDHAndUDFromBasicFormat(out.data(), a, nullptr, text.data());
  }
  return 0;
}
