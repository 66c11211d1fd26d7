// The watch on what the user interface and the editor process receive (see look_watch.h).
#include "look_watch.h"

#include "board/board.h"
#include "plh.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace look_watch {

namespace {
t_RtkTracePoint1 g_next = nullptr;

void point(t_RtkObject* obj) {
  if (g_next) g_next(obj);
  t_ProcessIdentity receiver;
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    receiver = obj->u_ReceivedObj.p_Message->s_Receiver;
  } else if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    receiver = static_cast<t_ProcessIdentity>(obj->u_ReceivedObj.v_TimerID >> 16);
  } else {
    return;  // events name no process
  }
  const u8 process = Rtk_IdentityProcess(receiver);
  if (process == PROCESS_MMI || process == PROCESS_EDP) plh_Record(process, obj);
}
}  // namespace

void attach() {
  if (p_RtkProcessTracePoint1 == point) return;
  if (p_Rtk_PtrCurrentTask == nullptr) {
    board::the_board().events.after(board::from_ms(1), attach);
    return;
  }
  g_next = p_RtkProcessTracePoint1;
  p_RtkProcessTracePoint1 = point;
}

}  // namespace look_watch
