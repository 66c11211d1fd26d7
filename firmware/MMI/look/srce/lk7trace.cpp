// The look's trace hooks and the assertion screen.
#include "lk7trace.h"

#include <cstring>

#include "basictypes.h"
#include "dinhw.h"
#include "dsc0bitmap.h"
#include "hw.h"
#include "kre1draw.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk7draw.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "tra.h"

u8 BuffDump[LK_TRACE_DUMP_SIZE];

void lk7_0trace_erase() {}
void lk7_1trace_write(u8, u8*) {}
void lk7_2trace_read() {}
void lk7_3Reload_Watchdog() {}
void* lk7_4trace_dump(void*, s32) {
  std::memset(BuffDump, 0, sizeof BuffDump);
  return BuffDump;
}

namespace {
constexpr u8 kTraceClass = 51;

void Draw(const char* pp_Text) {
  t_Position_t all{};
  all.x = 0, all.y = 0, all.w = 128, all.h = 128;
  ClearScreen(&all);
  f_color = LcdPattern ? 0x0000 : 0xFFFF;
  t_kdxTextStyle_t style{};
  style.wrap = KDX_TEXTWRAP_WORDWRAP;
  lk_DisplayText(&all, &style, reinterpret_cast<const u8*>(pp_Text));
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

// Takes the look task's objects until the editor process's key report came.
void WaitForKey(u8 vp_Task) {
  for (;;) {
    t_RtkObject obj{};
    obj.v_UserEventMask = 0;  // task events stay for the look's dispatch
    RtkWaitEvSysMsg(vp_Task, &obj);
    hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
    if (obj.v_TypeOfObj == RTK_OBJ_TIMER) {
      Rtk8_ClearTimer(obj.u_ReceivedObj.v_TimerID);
      continue;
    }
    if (obj.v_TypeOfObj != RTK_OBJ_MESSAGE || obj.u_ReceivedObj.p_Message == nullptr) continue;
    const t_OperationType op = obj.u_ReceivedObj.p_Message->v_OperationType;
    RtkReleaseMemory(obj.u_ReceivedObj.p_Message);
    if (op == APPI_EDP_KEY_INFO_IND) return;
  }
}
}  // namespace

void lk_assert_display(const char* pp_Text) {
  if (pp_Text == nullptr) pp_Text = "";
  Draw(pp_Text);
  const u8 look = Rtk06_3DetermineTaskNumber(PROCESS_MMI);
  // Only the look's own task, at task level and outside a kernel region, may wait for the key.
  if (p_Rtk_PtrCurrentTask == nullptr || RtkCurrentTask() != look || v_Rtk_InterruptLevel != 0 ||
      v_Rtk_RegionCount != 0) {
    tra1_3trace(kTraceClass, "%s", pp_Text);
    return;
  }
  WaitForKey(look);
}
