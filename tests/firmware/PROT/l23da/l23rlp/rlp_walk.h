// The radio link protocol's state tables walked as the kernel's dispatcher walks them (row by
// operation type, continuation rows followed, the default row last), for the fuzz target and the
// benchmark that drive the process without running its task.
#pragma once

#include "rtkgener.h"

namespace rlp_walk {

// Hands the object to the row of `state` for `op`; answers the next state.
inline t_RtkState Walk(t_RtkState state, t_OperationType op, t_RtkObject* o) {
  const t_OperationDescriptor* r = state;
  for (;;) {
    if (r->s_OperationType == op || r->s_OperationType == RTK_OP_DEFAULT) break;
    if (r->s_OperationType == RTK_OP_CONTINUE) {
      r = r->NextState;
      continue;
    }
    ++r;
  }
  const t_RtkState next = r->u_FsmPtr.p_Handler != nullptr ? r->u_FsmPtr.p_Handler(o) : nullptr;
  if (r->NextState == RTK_NEXT_FROM_HANDLER) return next != nullptr ? next : state;
  return r->NextState != nullptr ? r->NextState : state;
}

}  // namespace rlp_walk
