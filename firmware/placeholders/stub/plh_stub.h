// Steering of the placeholder processes, for tests and the handset program only (target
// firmware_stub_steering). Neutral until steered: nobody watches what the placeholders receive,
// and every answering placeholder answers the environment manager's start requests.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// An observer sees every object a placeholder receives, in the placeholder's task, before it is
// recorded and before an answering placeholder replies: it may act as the absent process would
// (send messages, start timers). The caller owns the entry and keeps it alive while registered.
typedef void (*t_plh_Notify)(u8 vp_Process, t_RtkObject* pp_Obj);
typedef struct st_plh_Observer {
  t_plh_Notify p_Notify;
  struct st_plh_Observer* p_Next;  // the list's link, kept by the placeholders
} t_plh_Observer;

// Observers are called in the order they were added; adding one already registered changes
// nothing, removing one not registered changes nothing. An observer may remove itself.
void plh_stub_AddObserver(t_plh_Observer* pp_Observer);
void plh_stub_RemoveObserver(t_plh_Observer* pp_Observer);
// A silent placeholder only records: it answers no start request.
void plh_stub_SetSilent(u8 vp_Process, bool vp_Silent);
// Back to neutral: no observer, no placeholder silent.
void plh_stub_Reset();
// The user interface's root state that GetLookState answers from now on (1 start, 0 running).
void plh_stub_SetLookState(u8 vp_State);
