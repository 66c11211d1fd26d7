// Fuzz target: CBCH blocks as layer 1 reports them. The input is cut into records of 27 octets
// (block type and 22 octets, the bad-frame flag, slot and block position, two spare); each is
// judged and stored as RR does on PH_SMSCB_DATA_IND, and after a complete schedule message the
// schedule read request is built, as is the repetition request after a bad block. Nothing is
// read or written outside the block, the schedule buffer or the page stores, and no request
// names a slot outside 1..48.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "rrm44cb.h"

namespace {
void CheckRequest(const Ph_SmscbReadReq_t& r) {
  if (r.NbSmscbSlot == 255) return;
  if (r.NbSmscbSlot > sizeof r.SmscbSlotTable) __builtin_trap();
  for (u8 i = 0; i < r.NbSmscbSlot; ++i)
    if (r.SmscbSlotTable[i] == 0 || r.SmscbSlotTable[i] > 48) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kRecord = 27;
  if (size < 1) return 0;
  v_rrm_SmscbListenAll = data[0] & 1;
  v_rrm_RequestSmscb = t_request_smscb{};
  v_rrm_RequestSmscb.type_number = 2;
  v_rrm_RequestSmscb.list_smscb[0].type_list = 50;
  v_rrm_RequestSmscb.list_smscb[1].type_list = 4370;
  s_rrm_SmscbControl = t_control_smscb{};
  p_rrm_CurrentSmscb = nullptr;
  s_rrm_CbchChDesc = T_channel_desc{0, 62, 3, 2, 0, 5};
  s_rrm_CbchMa = T_mobile_alloc{};

  struct alignas(8) {
    t_MsgHeader h;
    Ph_SmscbDataInd_t ind;
  } msg{};
  msg.h.v_Length = sizeof msg;
  msg.h.v_OperationType = PH_SMSCB_DATA_IND;
  for (std::size_t at = 1; at + kRecord <= size; at += kRecord) {
    const std::uint8_t* r = data + at;
    std::memcpy(msg.ind.Data, r, 23);
    msg.ind.Bfi = r[23] & 1;
    msg.ind.SmscbSlotNumber = static_cast<u8>(1 + r[24] % 48);  // as RR's door clips it
    msg.ind.Scn = r[25] & 7;
    msg.ind.Arfcn = 62;
    p_rrm_InFsmMsgPtr = reinterpret_cast<T_FsmMsg*>(&msg);
    Ph_SmscbReadReq_t req;
    if (rrm61_04BadFrameCbchInd()) {
      if (rrm61_BuildSmscbReadReq(4, &req)) CheckRequest(req);
    } else if (rrm61_08SmscbValidBlock()) {
      if (rrm61_05ScheduleBlock()) {
        if (rrm61_12SmscbBlockInteresting(1)) {
          rrm61_11StoreSmscbBlock(1);
          if (rrm61_06SmscbComplete(1) && rrm61_BuildSmscbReadReq(2, &req)) CheckRequest(req);
        }
      } else if (rrm61_12SmscbBlockInteresting(2)) {
        rrm61_11StoreSmscbBlock(2);
        if (rrm61_06SmscbComplete(2)) rrm61_10ResetSmscbFlags(2);
      }
    }
    if (s_rrm_SmscbControl.nb_smscb_store > RRM_SMSCB_MAX_STORE) __builtin_trap();
    if (p_rrm_CurrentSmscb != nullptr &&
        (p_rrm_CurrentSmscb < a_rrm_SmscbSent || p_rrm_CurrentSmscb >= a_rrm_SmscbSent + RRM_SMSCB_MAX_STORE)) {
      __builtin_trap();
    }
  }
  p_rrm_InFsmMsgPtr = nullptr;
  return 0;
}
