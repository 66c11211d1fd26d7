// The module framework: automatons with a four-class state, runs that are posted to the task
// rather than called, and timers that the owning module polls when it runs.
#include <cstring>

#include "basictypes.h"
#include "enip.h"

namespace {
// Drives modules through their up, down and run procedures and keeps their timers in a list sorted
// by remaining time. enip_module_post_run asks the task for a run; the task calls enip_module_run,
// which returns the delay until the next one. Flags in the module merge requests made before or
// during a run. Entering the down class stops all timers and, through this function, releases the
// packets queued on the module's ports.
void ReleaseQueued(TModule* pp_Module) {
  for (TDLListElem* e = pp_Module->itsListPortList.itsHead; e; e = e->itsNext) {
    auto* port = static_cast<TListPort*>(static_cast<TPort*>(e));
    while (TPacket* p = enip_listport_take(port)) enip_packet_release(p);
  }
}
}  // namespace

// Clears the whole module, so it has to come before ports or timers are attached. Procedures may
// be null: without an up or down procedure the class simply changes.
void enip_module_init(TModule* pp_Module, const char* pp_Name, TModuleUpProc pp_Up, TModuleDownProc pp_Down,
                      TModuleRunProc pp_Run, TModuleNotificationProc pp_Notification, TModulePostRunProc pp_PostRun,
                      TModulePacketAvailProc pp_PacketAvail) {
  std::memset(pp_Module, 0, sizeof *pp_Module);
  pp_Module->itsAuto.itsState = ENIP_CLASS_DOWN;
  pp_Module->itsAuto.itsUpProc = pp_Up;
  pp_Module->itsAuto.itsDownProc = pp_Down;
  pp_Module->itsAuto.itsRunProc = pp_Run;
  pp_Module->itsAuto.itsNotificationProc = pp_Notification;
  pp_Module->itsPostRunProc = pp_PostRun;
  pp_Module->itsPacketAvailProc = pp_PacketAvail;
  // One octet less than the field is copied, so the cleared last octet ends the name.
  if (pp_Name) std::strncpy(pp_Module->itsName, pp_Name, sizeof pp_Module->itsName - 1);
  DLL_Init(&pp_Module->itsTimerList);
  DLL_Init(&pp_Module->itsListPortList);
}

u16 enip_auto_up(TModule* pp_Module) {
  // Cleared first, so that enip_module_up can tell whether a run was requested meanwhile.
  pp_Module->itsAuto.itsfRunAgain = false;
  // An up procedure has to change the state itself; nothing here does it afterwards.
  if (pp_Module->itsAuto.itsUpProc) return pp_Module->itsAuto.itsUpProc(pp_Module);
  enip_module_change_state(pp_Module, ENIP_CLASS_UP);
  return ENIP_OK;
}

void enip_auto_down(TModule* pp_Module, bool afImmediately) {
  pp_Module->itsAuto.itsfRunAgain = false;
  if (pp_Module->itsAuto.itsDownProc)
    pp_Module->itsAuto.itsDownProc(pp_Module, afImmediately);
  else
    enip_module_change_state(pp_Module, ENIP_CLASS_DOWN);
}

// Notifies only when the class changes, not for a new state within the same class. The state is
// stored first, so the callback already sees the new one.
AutoState enip_auto_change_state(TModule* pp_Module, AutoState vp_State) {
  const AutoState old = pp_Module->itsAuto.itsState;
  pp_Module->itsAuto.itsState = vp_State;
  const AutoState cls = vp_State & ENIP_CLASS_MASK;
  if (cls != (old & ENIP_CLASS_MASK) && pp_Module->itsAuto.itsNotificationProc) {
    if (cls == ENIP_CLASS_DOWN)
      pp_Module->itsAuto.itsNotificationProc(pp_Module, ENIP_NOTIFY_DOWN);
    else if (cls == ENIP_CLASS_UP)
      pp_Module->itsAuto.itsNotificationProc(pp_Module, ENIP_NOTIFY_UP);
    else if (cls == ENIP_CLASS_GOING_DOWN)
      pp_Module->itsAuto.itsNotificationProc(pp_Module, ENIP_NOTIFY_GOING_DOWN);
  }
  return vp_State;
}

u16 enip_module_up(TModule* pp_Module) {
  const u16 r = enip_auto_up(pp_Module);
  // A request made while the class was still down was noted but not posted, so it is made up for
  // here.
  if (r == ENIP_OK && pp_Module->itsAuto.itsfRunAgain) enip_module_post_run(pp_Module);
  return r;
}

void enip_module_down(TModule* pp_Module, bool afImmediately) {
  enip_auto_down(pp_Module, afImmediately);
  // Reaches a module that is still going down; enip_module_post_run posts nothing for one that is
  // down.
  if (pp_Module->itsAuto.itsfRunAgain) enip_module_post_run(pp_Module);
}

AutoState enip_module_run(TModule* pp_Module, u32* pp_Delay) {
  pp_Module->itsfIsRunning = true;
  // Cleared before the run procedure, so that requests made during the run are kept.
  pp_Module->itsfRunPosted = false;
  pp_Module->itsAuto.itsfRunAgain = false;
  if (pp_Module->itsAuto.itsRunProc) pp_Module->itsAuto.itsRunProc(pp_Module);
  pp_Module->itsfIsRunning = false;
  u32 delay = ENIP_DELAY_NONE;
  if (pp_Module->itsAuto.itsfRunAgain) {
    // A run was requested during this one: the caller should run the module again at once.
    delay = 0;
  } else if (pp_Module->itsTimerList.itsHead) {
    auto* t = static_cast<TTimer*>(pp_Module->itsTimerList.itsHead);
    // The head has the least time left: a 30000 ms timer started 10000 ms ago gives 20000. An
    // expired one gives 0 until the module cancels or restarts it.
    delay = t->itsfStarted ? count_down_remaining(&t->itsCountDown) : 0;
  }
  if (pp_Delay) *pp_Delay = delay;
  return enip_module_class(pp_Module);
}

// A post sends at most one run request until the run happens; a run never nests in another.
void enip_module_post_run(TModule* pp_Module) {
  // Set even when nothing is posted, because a run in progress or enip_module_up looks at it
  // afterwards.
  pp_Module->itsAuto.itsfRunAgain = true;
  if (pp_Module->itsPostRunProc && !pp_Module->itsfRunPosted && !pp_Module->itsfIsRunning &&
      enip_module_class(pp_Module) != ENIP_CLASS_DOWN) {
    pp_Module->itsfRunPosted = true;
    pp_Module->itsPostRunProc(pp_Module);
  }
}

AutoState enip_module_change_state(TModule* pp_Module, AutoState vp_State) {
  // Timers and queues are emptied before the state changes, so the notification finds them empty.
  // Clearing itsfStarted keeps a later cancel from unlinking a timer that is on no list.
  if ((vp_State & ENIP_CLASS_MASK) == ENIP_CLASS_DOWN) {
    while (TDLListElem* e = DLL_RemHead(&pp_Module->itsTimerList)) static_cast<TTimer*>(e)->itsfStarted = false;
    ReleaseQueued(pp_Module);
  }
  return enip_auto_change_state(pp_Module, vp_State);
}

void enip_module_packet_avail(TModule* pp_Module, u8 vp_Flags, u8 vp_NewState) {
  enip_module_post_run(pp_Module);
  if (pp_Module->itsPacketAvailProc) pp_Module->itsPacketAvailProc(pp_Module, vp_Flags, vp_NewState);
}

void enip_module_term(TModule*) {}

// Not for a running timer: its links would be cleared while the module's list still points to it.
void enip_timer_init(TTimer* pp_Timer, TModule* pp_Module) {
  pp_Timer->itsNext = pp_Timer->itsPrev = nullptr;
  pp_Timer->itsModule = pp_Module;
  pp_Timer->itsCountDown = {0, 0};
  pp_Timer->itsfStarted = false;
}

// Ordered by remaining time: after every timer with an equal or smaller one.
void enip_timer_start(TTimer* pp_Timer, u32 vp_Ms) {
  // Unlinks a running timer first, so that a restart does not insert it twice.
  enip_timer_cancel(pp_Timer);
  count_down_start(&pp_Timer->itsCountDown, vp_Ms);
  pp_Timer->itsfStarted = true;
  TModule* m = pp_Timer->itsModule;
  TDLListElem* after = nullptr;
  for (TDLListElem* e = m->itsTimerList.itsHead; e; e = e->itsNext) {
    const auto* t = static_cast<const TTimer*>(e);
    // All remaining times fall at the same rate, so the order stays right. With 500 and 3000 ms
    // left in the list, a new timer of 1000 goes between them.
    if (count_down_remaining(&t->itsCountDown) > vp_Ms) break;
    after = e;
  }
  DLL_InsAfter(&m->itsTimerList, after, pp_Timer);
  // During a run no post is needed, since enip_module_run reads the list after the run procedure
  // returns.
  if (!m->itsfIsRunning) enip_module_post_run(m);
}

void enip_timer_cancel(TTimer* pp_Timer) {
  // itsfStarted tells whether the timer is on the list, so cancelling twice does no harm.
  if (!pp_Timer->itsfStarted) return;
  DLL_RemElem(&pp_Timer->itsModule->itsTimerList, pp_Timer);
  pp_Timer->itsNext = pp_Timer->itsPrev = nullptr;
  pp_Timer->itsfStarted = false;
}
