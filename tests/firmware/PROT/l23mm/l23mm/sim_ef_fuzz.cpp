// Fuzz target: SIM answers. The first octet picks the elementary file, the rest
// is the file's data of any length, held in a buffer of exactly that size: each
// parser reads only the octets present, never restarts the handset, and leaves
// MM's lists within their sizes and its values within their ranges.
#include <cstdint>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23mm.h"

namespace {
[[noreturn]] void Stop(u32) { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  p_din3_BlockingStop = Stop;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<u8> file(data + 1, data + size);  // exactly the answer: any overrun is seen
  const u8* p = file.empty() ? nullptr : file.data();
  const u16 len = static_cast<u16>(file.size() > 0xFFFF ? 0xFFFF : file.size());
  switch (data[0] % 9) {
    case 0:
      mma3_14StLoci(p, len);
      break;
    case 1:
      mma3_10StKc(p, len);
      break;
    case 2:
      mma3_13StForbPlmn(p, len);
      break;
    case 3:
      mma3_20StBcchInfo(p, len);
      break;
    case 4:
      mma3_09StAccessCtrl(p, len);
      break;
    case 5:
      mma3_30StHplmn(p, len);
      break;
    case 6:
      mma3_17StActingHplmn(p, len);
      break;
    case 7:
      mma3_36MakePlmnListByPrefered(p, len);
      break;
    default:
      mma3_11StRunGsmAlgCnf(p, len);
      break;
  }
  if (v_mma_ForbPlmnNb > MMA_FORB_PLMN_MAX) __builtin_trap();
  if (v_mma_NbOfElementsInPlmnList > MMA_PLMN_LIST_MAX) __builtin_trap();
  if (v_mma_NbOfPreferedPlmn > v_mma_NbOfElementsInPlmnList) __builtin_trap();
  if (v_mma_NbOfPreferedPlmn > MMA_PLMNSEL_MAX + 1) __builtin_trap();
  if (v_mma_CiphKeySeq > 7 || v_mma_UpdateStatus > 7 || v_mma_TimerHplmn > 80) __builtin_trap();
  // The forbidden list fills up over runs: start again once it is full.
  if (v_mma_ForbPlmnNb == MMA_FORB_PLMN_MAX) v_mma_ForbPlmnNb = 0;
  return 0;
}
