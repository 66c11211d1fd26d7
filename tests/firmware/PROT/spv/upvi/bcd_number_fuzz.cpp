// Fuzz target: BCD numbers, sub-addresses, PLMN identities and bearer
// capabilities as the SIM and the network give them, read within their
// records, converted back and compared. No restart, no read past the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "upvi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const u8 n = static_cast<u8>(size > 255 ? 255 : size);
  const std::vector<u8> in(data, data + n);
  t_upv_PhoneNumber num;
  t_upv_PhoneNumberAndDtmf dtmf;
  t_upv_SsString ss;
  if (upv3_20BcdToPhoneNum(in.data(), &num, n) >= UPV_PHONE_NUMBER_SIZE) __builtin_trap();
  if (upv3_25BcdToPhoneNumAndDtmf(in.data(), &dtmf, n) >= UPV_DTMF_SIZE) __builtin_trap();
  if (upv3_28BcdToSsString(in.data(), &ss, n) >= UPV_SS_STRING_SIZE) __builtin_trap();
  std::vector<u8> bcd(n);
  (void)upv3_21PhoneNumToBcd(&num, bcd.data(), n);
  (void)upv3_22PhoneNumberAndDtmfToBcd(&dtmf, bcd.data(), n);
  (void)upv3_24SsStringToBcd(&ss, bcd.data(), n);
  t_upv_PhoneNumber other;
  upv3_23RemoveDtmf(&dtmf, &other);
  (void)upv3_30CmpPhoneNumber(&num, &other, 0);
  (void)upv3_30CmpPhoneNumber(&num, &other, UPV_EXACT_MATCH);
  (void)upv0_61CheckPhoneNumFormat(num.a_PhoneNumber);
  (void)upv0_62CheckPhoneNumToNetwork(ss.a_SsString);
  upv3_11GsmStringType(&num);
  u8 clir = 0;
  char digits[UPV_DTMF_SIZE];
  upv0_63PhoneNumAndDtmfStringToDecodedFormat(&dtmf, &clir, &other, digits);
  t_upv_SubAddress sa;
  upv3_26SubAdrToStr(in.data(), n, &sa);
  std::vector<u8> coded(n);
  (void)upv3_27StrToSubAdr(&sa, coded.data(), n);
  u16 mcc = 0, mnc = 0;
  if (n >= 3) upv3_50GetPlmnElements(3, in.data(), &mcc, &mnc);
  u8 len = 0, plmn[3];
  upv3_51SavePlmnElements(mcc, mnc, &len, plmn);
  t_upv_Bc bc = {};
  bc.v_Length = in[0];
  std::memcpy(bc.a_Contents, in.data() + 1, n - 1 < UPV_BC_SIZE ? n - 1 : UPV_BC_SIZE);
  (void)upv3_63GetUserRate(&bc);
  (void)upv3_60GetTransInfoElement(&bc);
  return 0;
}
