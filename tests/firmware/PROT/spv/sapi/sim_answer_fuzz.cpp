// Fuzz target: what a card answers, as the SIM access process takes it: the
// status words of its commands, and GET RESPONSE bodies, service tables and
// CPHS information files as the file table records them. Every answer is read
// within its length; afterwards every verdict is one of the access test's
// values, every receiver the SIM access process or the memory manager, and
// every file's path runs from the MF down to the file.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "rtkconf.h"
#include "sapi.h"
#include "upvsap.h"

namespace {
bool Verdict(u8 v) { return v == 0 || v == 1 || v == 2 || v == 65 || v == 66 || v == 129 || v == 130; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  upv1_1InitFileTable();
  s_upv_SimAccessRights = {2, 0, 0};
  // Records: a kind octet, an index octet, a length octet (255: no answer), the answer.
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t kind = data[at], index = static_cast<std::uint8_t>(data[at + 1] % UPV_NB_FILES);
    const bool none = data[at + 2] == 255;
    std::size_t len = none ? 0 : data[at + 2];
    at += 3;
    if (len > size - at) len = size - at;
    const u8* answer = len != 0 ? data + at : nullptr;
    switch (kind % 6) {
      case 0:
        upv1_20FileStatusUpdate(none ? nullptr : answer, static_cast<u16>(len), index);
        break;
      case 1:
        upv1_6SmcSvcSetup(UPV_EF_SST, answer, static_cast<u16>(len));
        break;
      case 2:
        upv1_6SmcSvcSetup(UPV_EF_CPHS_INFO, answer, static_cast<u16>(len));
        break;
      case 3:
        v_upv_SimPhase = index;
        s_upv_SimAccessRights = {static_cast<u8>(kind >> 6), static_cast<u8>((kind >> 3) & 1),
                                 static_cast<u8>((kind >> 4) & 1)};
        break;
      default: {
        // Status words: a kind for every pair, "more data" only for 9F and 9E.
        const t_sap_SwKind k = sap1_02StatusWords(data[at - 2], data[at - 1]);
        if (k > SAP_SW_FAILED) __builtin_trap();
        if ((k == SAP_SW_MORE) != (data[at - 2] == 0x9F)) __builtin_trap();
        break;
      }
    }
    at += len;
  }
  for (u16 index = 0; index < UPV_NB_FILES; ++index) {
    for (u16 flags : {u16{0}, UPV_FOR_WRITING, UPV_IGNORE_SMM, static_cast<u16>(UPV_FOR_WRITING | UPV_IGNORE_SMM)}) {
      u8 rx = 0;
      const u8 v = upv1_9TestSimAccessFile(static_cast<u16>(index | flags), &rx);
      if (!Verdict(v)) __builtin_trap();
      if (rx != PROCESS_SAP && rx != PROCESS_SMM) __builtin_trap();
    }
    u8 path[6];
    const u8 n = sap1_01PathFromMf(static_cast<u8>(index), path, sizeof path);
    if (index < UPV_SVC_CHV1_DISABLE && (n == 0 || path[0] != UPV_MF || path[n - 1] != index)) __builtin_trap();
    if (index >= UPV_SVC_CHV1_DISABLE && n != 0) __builtin_trap();
    for (u8 i = 1; i < n; ++i) {
      u8 parent = 0xFF;
      if (!upv1_ParentDirectory(path[i], &parent) || parent != path[i - 1]) __builtin_trap();
    }
  }
  (void)upv1_11FdnRestrictedMode();
  (void)upv1_12BdnRestrictedMode();
  if (!Verdict(upv1_14FdnChangeMode())) __builtin_trap();
  (void)upv1_10AcmFileIncrease();
  return 0;
}
