// Fuzz target: texts between the GSM default alphabet (packed or one per
// octet) and the handset's 8-bit text, tokens and traces of any content. No
// restart (unknown coding schemes included), no read past the input, no
// write past an output.
#include <cstdint>
#include <vector>

#include "error_probe.h"
#include "upvi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const u8 dcs = data[0];
  const u16 v_Max = static_cast<u16>(data[1] + 1);
  const u16 n = static_cast<u16>(size - 2 > 1024 ? 1024 : size - 2);
  const std::vector<u8> gsm(data + 2, data + 2 + n);
  std::vector<u8> pcc(v_Max);
  // Packed: as many characters as the octets hold; one per octet: the octets.
  const u16 septets = static_cast<u16>(n * 8u / 7u);
  u16 out = upv0_12AllGsmFormatsToPCCFormat(gsm.data(), septets, pcc.data(), v_Max, UPV_DCS_PACKED);
  if (out >= v_Max) __builtin_trap();
  out = upv0_12AllGsmFormatsToPCCFormat(gsm.data(), n, pcc.data(), v_Max, UPV_DCS_OCTET);
  if (out >= v_Max) __builtin_trap();
  out = upv0_12AllGsmFormatsToPCCFormat(gsm.data(), n, pcc.data(), v_Max, dcs);
  if (out >= v_Max) __builtin_trap();
  // The input as a zero-ended PCC text back to GSM.
  std::vector<u8> text(gsm);
  text.push_back(0);
  std::vector<u8> back(v_Max);
  if (upv0_13PCCFormattoAllGsmFormats(text.data(), back.data(), v_Max, UPV_DCS_PACKED) > v_Max) __builtin_trap();
  if (upv0_13PCCFormattoAllGsmFormats(text.data(), back.data(), v_Max, UPV_DCS_OCTET) > v_Max) __builtin_trap();
  if (upv0_13PCCFormattoAllGsmFormats(text.data(), back.data(), v_Max, dcs) > v_Max) __builtin_trap();
  (void)upv0_9DecodStringFormat(dcs, text.data(), n, back.data(), v_Max);
  (void)upv0_6CodingStructuredString(dcs, gsm.data(), n, pcc.data(), v_Max);
  t_upv_DataCodingScheme d;
  upv0_83DcsDecoding(dcs, &d);
  (void)upv0_101GetNumberOfRecords(gsm.data(), n);
  std::vector<char> tokens(text.begin(), text.end());
  char* save = nullptr;
  for (char* t = upv0_100StrTok_r(tokens.data(), ", ", &save); t != nullptr; t = upv0_100StrTok_r(nullptr, ", ", &save))
    (void)upv0_60CheckDigitFormat(t);
  upv2_1SpvTrace(44, "%s", reinterpret_cast<const char*>(text.data()));
  ramdump_Trace(static_cast<u16>(n));
  return 0;
}
