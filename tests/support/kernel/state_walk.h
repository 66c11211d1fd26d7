// A process's state tables walked as the kernel's dispatcher walks them, for fuzz targets and
// benchmarks that drive one process without running its task: the rows of the state in order
// (continuation rows followed into their tables, save rows' lists looked up), the default row
// last; then the handler and the next state the row names (or the one its handler gives).
#pragma once

#include "rtkgener.h"

namespace state_walk {

// Hands the object to the row of `state` for `op`; answers the next state. A message that a
// save row of the state names is not handled: `saved` (when given) is set and the state stays
// (a rig without a later use for saved messages frees it).
inline t_RtkState Walk(t_RtkState state, t_OperationType op, t_RtkObject* o, bool* saved = nullptr) {
  if (saved != nullptr) *saved = false;
  const t_OperationDescriptor* r = state;
  for (int hops = 0; hops < 64;) {
    if (r->s_OperationType == op || r->s_OperationType == RTK_OP_DEFAULT) break;
    if (r->s_OperationType == RTK_OP_CONTINUE) {
      r = r->NextState;
      ++hops;
      continue;
    }
    if (r->s_OperationType == RTK_OP_SAVE) {
      for (const t_OperationType* t = r->u_FsmPtr.p_SaveList; t != nullptr && *t != RTK_SAVE_LIST_END; ++t)
        if (*t == op) {
          if (saved != nullptr) *saved = true;
          return state;
        }
    }
    ++r;
  }
  const t_RtkState next = r->u_FsmPtr.p_Handler != nullptr ? r->u_FsmPtr.p_Handler(o) : nullptr;
  if (r->NextState == RTK_NEXT_FROM_HANDLER) return next != nullptr ? next : state;
  return r->NextState != nullptr ? r->NextState : state;
}

// Every message waiting in any task's mailbox 1 handed to `take` (which owns it), round after
// round until none is left or `rounds` have run; answers whether the last round still found some.
template <typename Take>
bool DrainMailboxes(int rounds, Take&& take) {
  for (int round = 0; round < rounds; ++round) {
    bool any = false;
    for (u8 t = 0; t < RTK_NB_TASK; ++t) {
      while (RtkNumberMsgInMailBox(t, 1) > 0) {
        t_RtkObject o{};
        RtkReceive(t, &o);
        if (o.v_TypeOfObj != RTK_OBJ_MESSAGE) continue;
        any = true;
        take(o.u_ReceivedObj.p_Message);
      }
    }
    if (!any) return false;
  }
  return true;
}

}  // namespace state_walk
