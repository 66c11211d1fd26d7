// Fuzz target: MM messages from the network. The check never reads or writes
// outside the message, never restarts the handset, answers 0, 1 or 2 with an
// MM STATUS cause of GSM 04.08 10.5.3.6 (95-100), never lengthens the message,
// and the storing functions the handlers call on an accepted message stay
// inside it.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "l23mm.h"
#include "rtkconf.h"

namespace {
// MM as the only process of a task of its own, in a state the input picks
// (the check answers by the state).
t_FsmCtx g_MmCtx;
const t_ProcessDescriptor kMmProc[] = {{{.p_Fsm = &g_MmCtx}, s_mm_Initial, RTK_PROCESS_FSM, PROCESS_MM}};
const t_TaskDescriptor kMmTask = {kMmProc, 7, 7, 1};
const t_OperationDescriptor* const kStates[] = {s_mm_IdleUpdated,    s_mm_MmConActive,    s_mm_WaitNetCmd,
                                                s_mm_LocUpdRejected, s_mm_WaitNetRelease, s_mm_WaitRrConMmCon,
                                                s_mm_WaitForReest,   s_mm_LocUpdPending};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  s_ProcessImplementationTable[PROCESS_MM] = {&kMmTask, 0};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_MmCtx.p_ActiveState = kStates[size > 0 ? (data[size - 1] >> 5) : 0];
  T_l3_message m{};
  const std::size_t n = size > sizeof m.msg ? sizeof m.msg : size;
  if (n > 0) std::memcpy(m.msg, data, n);
  // Most inputs as MM messages, the others with the discriminator they bring.
  if (n >= 1 && (data[0] & 0x80) == 0) m.msg[0] = static_cast<u8>((data[0] & 0x70) == 0 ? 0x05 : (m.msg[0] & 0xF0) | 5);
  m.length = static_cast<u8>(n);
  const u8 result = mma3_06MessageCheck(&m);
  if (result > MMA_MSG_ERRONEOUS || m.length > n) __builtin_trap();
  if (v_mma_MmStatus < 95 || v_mma_MmStatus > 100) __builtin_trap();
  if (result == MMA_MSG_ACCEPTED && (m.msg[0] & 0x0F) == 5) {
    const u8 id = mma0_07MobileIdent(&m);
    if (id > 8) __builtin_trap();
    const u8 type = m.msg[1] & 0x3F;
    if (type == MMA_LOCATION_UPDATING_ACCEPT || type == MMA_TMSI_REALLOCATION_COMMAND) {
      mma3_15StLai(&m);
      mma3_19StTmsi(&m);
    }
  }
  return 0;
}
