// Fuzz target: dialled strings of any content through the control-string parser (keys, AT
// lines, the toolkit's SEND SS), the string a request turns back into, the type-of-number hook
// and the fixed-dialling comparison. Every parse ends in a record and a code, no read past the
// text's UPV_SS_STRING_SIZE octets, no write past a record, no restart.
#include <cstdint>
#include <cstring>

#include "error_probe.h"
#include "spvssi.h"
#include "upvsap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  v_upv_PhaseCPHS = data[0] & 1;
  // The text: at most the string size, with and without its end inside the buffer.
  char text[UPV_SS_STRING_SIZE];
  std::memset(text, 0, sizeof text);
  const std::size_t n = size - 1 < sizeof text - 1 ? size - 1 : sizeof text - 1;
  std::memcpy(text, data + 1, n);
  t_upv_AppiSsRestriction r;
  const u8 result = sps3_1CheckGsmString(text, &r);
  if (result != SPS_VALID && result != SPS_PHONE_NUMBER && r.v_OperationType != SPS_OP_USSD) __builtin_trap();
  if (text[sizeof text - 1] != '\0') __builtin_trap();
  t_upv_SsString s;
  if (result == SPS_VALID || result == SPS_PHONE_NUMBER) {
    (void)sps3_40ConvertSsStruct(&r, &s);
    if (strnlen(s.a_SsString, sizeof s.a_SsString) >= sizeof s.a_SsString) __builtin_trap();
  }
  // The record as outside input too (a request the supervisor keeps).
  t_upv_AppiSsRestriction any;
  std::memset(&any, 0, sizeof any);
  std::memcpy(&any, data, size < sizeof any ? size : sizeof any);
  (void)sps3_40ConvertSsStruct(&any, &s);
  u8 ton = data[0], config = 0;
  sps3_2GsmStringType(&ton, &config, text);
  t_upv_PhoneNumber dialled{};
  std::memcpy(dialled.a_PhoneNumber, text, sizeof dialled.a_PhoneNumber - 1);
  std::memcpy(s.a_SsString, text, sizeof s.a_SsString);
  (void)sps3_50CmpGsmString(&s, &dialled, data[0]);
  (void)sps3_50CmpGsmString(&s, &dialled, 255);
  return 0;
}
