// Fuzz target: the network supervisor's registration requests. The first octet
// picks the operation, the rest is the message body of any length. Decoding
// never reads outside the message, never restarts the handset, keeps the
// requested registration within 0 to 5 and the partial refresh's files within
// the known bits; a requested registration outside 0 to 5 is answered with one
// not-registered indication, cause 254 (cause select 65, cause 49).
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l23mm.h"
#include "rtkconf.h"

namespace {
// MM and the supervisor share a task of their own: what MM sends is read back
// from its mailbox.
t_FsmCtx g_MmCtx;
const t_ProcessDescriptor kMmProc[] = {{{.p_Fsm = &g_MmCtx}, s_mm_IdleUpdated, RTK_PROCESS_FSM, PROCESS_MM}};
const t_TaskDescriptor kMmTask = {kMmProc, 7, 7, 1};
constexpr u16 kOps[] = {CAPI_REG_AVAIL_PLMN_REQ,          CAPI_REG_DEREGISTRATION_REQ,
                        CAPI_REG_REGISTRATION_REQ,        CAPI_REG_SET_PLMN_MODE_REQ,
                        CAPI_REG_UPD_SEL_PLMN_REQ,        CAPI_REG_GET_PLMN_ABORT_REQ,
                        CAPI_REG_SIM_REFRESH_REQ,         CAPI_REG_GO_BACK_LAST_PLMN_REQ,
                        CAPI_REG_SIM_REFRESH_PARTIAL_REQ, 0x10FF};
constexpr u16 kHeader = sizeof(t_MsgHeader);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  s_ProcessImplementationTable[PROCESS_MM] = {&kMmTask, 0};
  s_ProcessImplementationTable[PROCESS_SPN] = {&kMmTask, 0};
  s_ProcessImplementationTable[PROCESS_GMM] = {&kMmTask, 0};
  s_ProcessImplementationTable[PROCESS_RR] = {&kMmTask, 0};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1024) return 0;
  const u16 op = kOps[data[0] % (sizeof kOps / sizeof kOps[0])];
  const std::size_t body = size - 1;
  // Exactly the message: any read past its end is seen.
  std::vector<u8> msg(kHeader + body);
  auto* h = reinterpret_cast<t_MsgHeader*>(msg.data());
  h->v_Length = static_cast<u16>(msg.size());
  h->v_OperationType = op;
  std::memcpy(msg.data() + kHeader, data + 1, body);
  const u8 requested = body > 0 ? data[1] : 0;
  const bool outOfRange =
      body > 0 && requested > 5 &&
      (op == CAPI_REG_REGISTRATION_REQ || op == CAPI_REG_SIM_REFRESH_REQ || op == CAPI_REG_DEREGISTRATION_REQ);
  v_mma_RegAllowedState = 1;
  p_mma_InFsmMsgPtr = h;
  const bool decoded = mma3_34DecodeCapiMsg();
  p_mma_InFsmMsgPtr = nullptr;
  if (outOfRange && decoded) __builtin_trap();
  if (v_mma_RegAllowedState > 5 || (v_mma_SimFilesChange & 0xF8) != 0) __builtin_trap();
  if (v_mma_RegMode > 1 || v_mma_ImsiLen > MMA_IMSI_MAX) __builtin_trap();
  u8 indications = 0;
  while (RtkNumberMsgInMailBox(7, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(7, &o);
    t_MsgHeader* m = o.u_ReceivedObj.p_Message;
    const u8* b = reinterpret_cast<const u8*>(m) + kHeader;
    if (m->v_OperationType == CAPI_REG_STATE_IND && m->v_Length >= kHeader + 3 && b[0] == 65 && b[1] == 49 && b[2] == 0)
      ++indications;
    RtkReleaseMemory(m);
  }
  if (indications != (outOfRange ? 1 : 0)) __builtin_trap();
  p_mma_RegUpdatePlmnList = nullptr;  // pointed into this input
  return 0;
}
