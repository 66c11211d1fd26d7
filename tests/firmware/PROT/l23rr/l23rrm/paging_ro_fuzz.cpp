// Fuzz target: paging and immediate-assignment rest octets as GPRS reads them. 23 octets are a
// CCCH block (L2 pseudo length first) read as PAGING REQUEST TYPE 1 and TYPE 2 for their packet
// page indications and as an IMMEDIATE ASSIGNMENT for its TBF fields; the octets after them are
// the stored P-TMSI and TLLI the identity tests compare with. Nothing reads outside the block,
// the indications stay 0 or 1 and nothing restarts the handset.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "rrm42gpag.h"
#include "rrm_celldb.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 23 + 8) return 0;
  // An exact-size copy: a read beyond the block is caught by the sanitizer.
  u8* block = new u8[23];
  std::memcpy(block, data, 23);
  s_rrm_TmsiData = T_rrm_TmsiData{};
  s_rrm_TmsiData.ptmsi_flag = 1;
  std::memcpy(s_rrm_TmsiData.ptmsi, data + 23, 4);
  s_rrm_TmsiData.tlli_flag = 1;
  std::memcpy(s_rrm_TmsiData.tlli, data + 27, 4);
  s_rrm_TmsiData.old_tlli_flag = 1;

  u8 i1 = 9, i2 = 9, i3 = 9;
  rrm42_10Csn1DecodePagingReq1(block, &i1, &i2);
  rrm42_11Csn1DecodePagingReq2(block, &i3);
  if (i1 > 1 || i2 > 1 || i3 > 1) __builtin_trap();
  T_tbf_data_from_ia ia;
  rrm42_14InitTbfRelatedDataToDefault(&ia);
  rrm42_08DecodeTbfRelatedDataFromIa(block, &ia);
  if (ia.messageIsFirstPart && ia.messageIsSecondPart) __builtin_trap();
  if (ia.messageIsForDlAndNot2ndPart && ia.messageIsForUlAndNot2ndPart) __builtin_trap();
  if (ia.messageIsForDlAndNot2ndPart) rrm42_16CompareTlli(ia.tlli);
  rrm42_09ComparePtmsi(block + 5);
  delete[] block;
  return 0;
}
