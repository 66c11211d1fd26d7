// Fuzz target: CCCH blocks during an access. The first three input octets give a random
// reference and frame number whose request reference the access keeps, then 23 octets are
// the block of a PH_CCCH_IND. The immediate-assignment (also a TBF's) and paging matching never read outside
// the block nor restart the handset, and what they store stays within the assignment data.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrml1.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 + 23) return 0;
  v_rrm_ConfigFreqBand = 0x0B;
  s_rrm_Flags.assign_rej_received = data[0] & 1;
  v_rrm_TmsiValid = 1;
  std::memcpy(a_rrm_Tmsi, data + 3 + 4, 4);
  v_rrm_MsIdentity.length = static_cast<u8>(data[1] & 0x0F);  // may exceed the record: refused
  s_rrm_Access.ra_retrans_counter = static_cast<u8>(data[1] >> 4);
  for (u8 i = 0; i < 3; ++i) std::memcpy(s_rrm_Access.request_reference[i], data + 3 + 7, 3);
  s_rrm_Access.request_reference[0][0] = data[2];

  struct alignas(8) {
    t_MsgHeader h;
    Ph_CcchInd_t ind;
  } msg{};
  msg.h.v_Length = sizeof msg;
  msg.h.v_OperationType = PH_CCCH_IND;
  msg.ind.ChanType = 1;
  std::memcpy(msg.ind.Data, data + 3, 23);
  p_rrm_InFsmMsgPtr = reinterpret_cast<T_FsmMsg*>(&msg);
  rrm52_05CcchMsgCorrect();
  rrm56_29MessageType();
  rrm56_28ImmediateAssignForUs();
  rrm56_30OurPaging();
  // A TBF's assignment as the access state reads it (uplink answers are matched by reference).
  T_tbf_data_from_ia ia;
  rrm42_14InitTbfRelatedDataToDefault(&ia);
  rrm42_08DecodeTbfRelatedDataFromIa(msg.ind.Data, &ia);
  if (ia.messageIsForUlAndNot2ndPart) rrm56_RequestReferenceMatches(msg.ind.Data + 7);
  if (s_rrm_Assign.ma.rf_chan_cnt > 64 || s_rrm_Assign.before_ma.rf_chan_cnt > 64) __builtin_trap();
  p_rrm_InFsmMsgPtr = nullptr;
  return 0;
}
