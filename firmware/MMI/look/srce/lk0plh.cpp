// The look process itself is not built yet (this module holds so far the engine's
// drawing services, its text shaping and its timer tick): its placeholder records
// what it receives.
// It also does the one thing a key needs of the engine: a key pressed while
// the display is off switches the main light on (10 s active, 5 s dimmed), so
// that the next presses reach the editor process.
#include "basictypes.h"
#include <cstring>

#include "henif.h"
#include "hkbd.h"
#include "lk0look.h"
#include "plh.h"
#include "rtkconf.h"

namespace {
constexpr u32 LK_WAKE_ACTIVE_MS = 10000, LK_WAKE_DIM_MS = 5000;

t_RtkState lk_WakeLight(t_RtkObject* pp_Obj) {
  plh_Consume(pp_Obj);
  const u32 a_Times[2] = {LK_WAKE_ACTIVE_MS, LK_WAKE_DIM_MS};
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + sizeof(a_Times)));
  if (p_Msg == nullptr) return nullptr;
  std::memcpy(p_Msg + 1, a_Times, sizeof(a_Times));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_CYC_NUMBER),
                          MOBI_CYC_ACTIVE_MAINLIGHT_REQ, p_Msg);
  return nullptr;
}
}  // namespace

extern const t_OperationDescriptor a_lk_StandbyLook[] = {
    RTK_ROW(MOBI_HKBD_NO_MEANING_KEY_IND, lk_WakeLight, nullptr),
    RTK_DEFAULT_ROW(plh_Consume, nullptr),
};
void lk0_0InitLook() { plh_CreateInstance(PROCESS_MMI); }
