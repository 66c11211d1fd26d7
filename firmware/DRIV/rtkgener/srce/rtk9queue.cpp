// Block queues (linked through the blocks' own header link word) and envelope
// queues (any pointer, one envelope each from the kernel's shared envelopes).
#include "basictypes.h"
#include "rtkpriv.h"
#include "rtkhooks.h"

t_RtkEnvelop a_EnvDescTable[RTK_NB_ENV];
t_RtkEnvelop* p_Rtk_Ptr1stFreeEnv = nullptr;

namespace {
inline t_RtkCluster* Hdr(void* user) { return Rtk_ClusterOf(user); }
inline void* User(t_RtkCluster* c) { return reinterpret_cast<u8*>(c) + RTK_CLUSTER_HEADER_SIZE; }
inline t_RtkCluster* NextOf(t_RtkCluster* c) { return reinterpret_cast<t_RtkCluster*>(c->p_PtrNext); }
}  // namespace

void RtkI_InitEnvelopes() {
  p_Rtk_Ptr1stFreeEnv = v_RtkNbEnv ? &a_EnvDescTable[0] : nullptr;
  for (u16 i = 0; i < v_RtkNbEnv; ++i) {
    a_EnvDescTable[i].u_obj = nullptr;
    a_EnvDescTable[i].p_PtrNext = i + 1 < v_RtkNbEnv ? &a_EnvDescTable[i + 1] : nullptr;
  }
}

t_RtkEnvelop* Rtk9_GetEnvelop() {
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* e = p_Rtk_Ptr1stFreeEnv;
  if (e) p_Rtk_Ptr1stFreeEnv = e->p_PtrNext;
  mc_rtk_restore_int(w);
  return e;
}

void Rtk9_ReleaseEnvelop(t_RtkEnvelop* pp_Env) {
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  pp_Env->u_obj = nullptr;
  pp_Env->p_PtrNext = p_Rtk_Ptr1stFreeEnv;
  p_Rtk_Ptr1stFreeEnv = pp_Env;
  mc_rtk_restore_int(w);
}

// ---- block queues ----

u8 RtkInitQueue(t_RtkQueue* pp_Queue) {
  trace_RtkInitQueue(pp_Queue);
  if (!pp_Queue) return 0;
  pp_Queue->p_First = pp_Queue->p_Last = nullptr;
  return RTK_OK;
}

u8 RtkQueue(t_RtkQueue* pp_Queue, void* pp_Element) {
  trace_RtkQueue(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkCluster* c = Hdr(pp_Element);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (c->p_PtrNext != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_QUEUE_QUEUED);
    return 0;
  }
  c->p_PtrNext = 0;
  if (pp_Queue->p_Last)
    pp_Queue->p_Last->p_PtrNext = reinterpret_cast<t_RtkWord>(c);
  else
    pp_Queue->p_First = c;
  pp_Queue->p_Last = c;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkQueueFirst(t_RtkQueue* pp_Queue, void* pp_Element) {
  trace_RtkQueueFirst(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkCluster* c = Hdr(pp_Element);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (c->p_PtrNext != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_QUEUEFIRST_QUEUED);
    return 0;
  }
  c->p_PtrNext = reinterpret_cast<t_RtkWord>(pp_Queue->p_First);
  pp_Queue->p_First = c;
  if (!pp_Queue->p_Last) pp_Queue->p_Last = c;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkInsertQueue(t_RtkQueue* pp_Queue, void* pp_EleRef, void* pp_Element) {
  trace_RtkInsertQueue(pp_Queue, pp_EleRef, pp_Element);
  if (!pp_Queue || !pp_EleRef || !pp_Element) return 0;
  t_RtkCluster* ref = Hdr(pp_EleRef);
  t_RtkCluster* c = Hdr(pp_Element);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* p = pp_Queue->p_First;
  while (p && p != ref) p = NextOf(p);
  if (!p) {
    mc_rtk_restore_int(w);
    return 0;
  }
  if (c->p_PtrNext != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_INSERTQ_QUEUED);
    return 0;
  }
  c->p_PtrNext = ref->p_PtrNext;
  ref->p_PtrNext = reinterpret_cast<t_RtkWord>(c);
  if (pp_Queue->p_Last == ref) pp_Queue->p_Last = c;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

void* RtkDeQueue(t_RtkQueue* pp_Queue) {
  trace_RtkDeQueue(pp_Queue);
  if (!pp_Queue) return nullptr;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* c = pp_Queue->p_First;
  if (!c) {
    mc_rtk_restore_int(w);
    return nullptr;
  }
  pp_Queue->p_First = NextOf(c);
  if (!pp_Queue->p_First) pp_Queue->p_Last = nullptr;
  c->p_PtrNext = RTK_FREE_MARKER;
  mc_rtk_restore_int(w);
  return User(c);
}

u8 RtkDeleteQueue(t_RtkQueue* pp_Queue, void* pp_Element) {
  trace_RtkDeleteQueue(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkCluster* c = Hdr(pp_Element);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* prev = nullptr;
  t_RtkCluster* p = pp_Queue->p_First;
  while (p && p != c) {
    prev = p;
    p = NextOf(p);
  }
  if (!p) {
    mc_rtk_restore_int(w);
    return 0;
  }
  if (prev)
    prev->p_PtrNext = c->p_PtrNext;
  else
    pp_Queue->p_First = NextOf(c);
  if (pp_Queue->p_Last == c) pp_Queue->p_Last = prev;
  c->p_PtrNext = RTK_FREE_MARKER;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

void* RtkTopQueue(t_RtkQueue* pp_Queue, void** pp_QueueEnv) {
  trace_RtkTopQueue(pp_Queue, pp_QueueEnv);
  if (!pp_Queue || !pp_QueueEnv) return nullptr;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* c = pp_Queue->p_First;
  *pp_QueueEnv = c;
  mc_rtk_restore_int(w);
  return c ? User(c) : nullptr;
}

void* RtkNextQueue(void** pp_QueueEnv) {
  trace_RtkNextQueue(pp_QueueEnv);
  if (!pp_QueueEnv || !*pp_QueueEnv) return nullptr;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkCluster* c = NextOf(static_cast<t_RtkCluster*>(*pp_QueueEnv));
  *pp_QueueEnv = c;
  mc_rtk_restore_int(w);
  return c ? User(c) : nullptr;
}

// ---- envelope queues ----

u8 RtkInitQueueEnv(t_RtkQueueEnv* pp_Queue) {
  trace_RtkInitQueueEnv(pp_Queue);
  if (!pp_Queue) return 0;
  pp_Queue->p_First = pp_Queue->p_Last = nullptr;
  return RTK_OK;
}

u8 RtkQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element) {
  trace_RtkQueueEnv(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* e = Rtk9_GetEnvelop();
  if (!e) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_QENV_NOENV);
    return 0;
  }
  e->u_obj = pp_Element;
  e->p_PtrNext = nullptr;
  if (pp_Queue->p_Last)
    pp_Queue->p_Last->p_PtrNext = e;
  else
    pp_Queue->p_First = e;
  pp_Queue->p_Last = e;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkQueueEnvFirst(t_RtkQueueEnv* pp_Queue, void* pp_Element) {
  trace_RtkQueueEnvFirst(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* e = Rtk9_GetEnvelop();
  if (!e) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_QENVFIRST_NOENV);
    return 0;
  }
  e->u_obj = pp_Element;
  e->p_PtrNext = pp_Queue->p_First;
  pp_Queue->p_First = e;
  if (!pp_Queue->p_Last) pp_Queue->p_Last = e;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkInsertQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_EleRef, void* pp_Element) {
  trace_RtkInsertQueueEnv(pp_Queue, pp_EleRef, pp_Element);
  if (!pp_Queue || !pp_EleRef || !pp_Element) return 0;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* ref = pp_Queue->p_First;
  while (ref && ref->u_obj != pp_EleRef) ref = ref->p_PtrNext;
  if (!ref) {
    mc_rtk_restore_int(w);
    return 0;
  }
  t_RtkEnvelop* e = Rtk9_GetEnvelop();
  if (!e) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_INSERTQENV_NOENV);
    return 0;
  }
  e->u_obj = pp_Element;
  e->p_PtrNext = ref->p_PtrNext;
  ref->p_PtrNext = e;
  if (pp_Queue->p_Last == ref) pp_Queue->p_Last = e;
  mc_rtk_restore_int(w);
  return RTK_OK;
}

void* RtkDeQueueEnv(t_RtkQueueEnv* pp_Queue) {
  trace_RtkDeQueueEnv(pp_Queue);
  if (!pp_Queue) return nullptr;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* e = pp_Queue->p_First;
  if (!e) {
    mc_rtk_restore_int(w);
    return nullptr;
  }
  pp_Queue->p_First = e->p_PtrNext;
  if (!pp_Queue->p_First) pp_Queue->p_Last = nullptr;
  void* obj = e->u_obj;
  Rtk9_ReleaseEnvelop(e);
  mc_rtk_restore_int(w);
  return obj;
}

u8 RtkDeleteQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element) {
  trace_RtkDeleteQueueEnv(pp_Queue, pp_Element);
  if (!pp_Queue || !pp_Element) return 0;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkEnvelop* prev = nullptr;
  t_RtkEnvelop* e = pp_Queue->p_First;
  while (e && e->u_obj != pp_Element) {
    prev = e;
    e = e->p_PtrNext;
  }
  if (!e) {
    mc_rtk_restore_int(w);
    return 0;
  }
  if (prev)
    prev->p_PtrNext = e->p_PtrNext;
  else
    pp_Queue->p_First = e->p_PtrNext;
  if (pp_Queue->p_Last == e) pp_Queue->p_Last = prev;
  Rtk9_ReleaseEnvelop(e);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

void* RtkTopQueueEnv(t_RtkQueueEnv* pp_Queue, void** pp_QueueEnv) {
  trace_RtkTopQueueEnv(pp_Queue, pp_QueueEnv);
  if (!pp_Queue || !pp_QueueEnv) return nullptr;
  t_RtkEnvelop* e = pp_Queue->p_First;
  *pp_QueueEnv = e;
  return e ? e->u_obj : nullptr;
}

void* RtkNextQueueEnv(void** pp_QueueEnv) {
  trace_RtkNextQueueEnv(pp_QueueEnv);
  if (!pp_QueueEnv || !*pp_QueueEnv) return nullptr;
  t_RtkEnvelop* e = static_cast<t_RtkEnvelop*>(*pp_QueueEnv)->p_PtrNext;
  *pp_QueueEnv = e;
  return e ? e->u_obj : nullptr;
}
