// The look's user timers (see lk2utim.h).
#include "lk2utim.h"

#include "basictypes.h"
#include "din3def.h"

#include "lk0trace.h"
#include "lk1look.h"
#include "lk6recs.h"
#include "lk6rest.h"

namespace {
constexpr u8 LK_UTIM_TRACE = 51;
bool Valid(u32 vp_Id) { return vp_Id >= 1 && vp_Id <= LK_NB_USER_TIMER; }
// Ids count from 1: id 1 is TIMER_00 and id 3 is TIMER_00 + 2.
u8 LookTimer(u32 vp_Id) { return static_cast<u8>(TIMER_00 + vp_Id - 1); }
}  // namespace

// An entry is 0 while free and holds its own id while taken.
u32 lk2_TimerList[LK_NB_USER_TIMER];

void lk2_InitTimer() {
  for (u32& t : lk2_TimerList) t = 0;
}

// Hands out the first free entry: with the first two taken the caller gets id 3. The owner gives
// it back with lk2_EndTimer.
u32 lk2_GetTimer() {
  for (u8 i = 0; i < LK_NB_USER_TIMER; ++i)
    if (lk2_TimerList[i] == 0) {
      lk2_TimerList[i] = static_cast<u32>(i + 1);
      LK_TRACE(LK_UTIM_TRACE, "lk2_GetTimer:[%d]0x%x", i, lk2_TimerList[i]);
      return lk2_TimerList[i];
    }
  // All taken: none, rather than an entry that two owners would share (the
  // first to give it back would free the other's timer).
  LK_TRACE(LK_UTIM_TRACE, "lk2_GetTimer: none free");
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_NO_USER_TIMER);
  return LK_NO_USER_TIMER;
}

bool lk2_IsTimerFree() {
  for (u32 t : lk2_TimerList)
    if (t == 0) return true;
  return false;
}

void lk2_StartTimer(u32 vp_Id, u32 vp_Ms) {
  if (!Valid(vp_Id)) return;
  LK_TRACE(LK_UTIM_TRACE, "lk2_StartTimer:[%d]=0x%x v_dur:%d", vp_Id - 1, lk2_TimerList[vp_Id - 1], vp_Ms);
  // An id that nobody has taken starts nothing.
  if (lk2_TimerList[vp_Id - 1] == 0) return;
  // The last argument grows with the duration: 5000 ms give 50000 / 4615 = 10, halved and one
  // added, 6; below 100 ms it is 1.
  lk_StartTimer(LookTimer(vp_Id), lk_MsToTicks(vp_Ms), ((vp_Ms / 100) * 1000 / 4615) / 2 + 1);
}

void lk2_StopTimer(u32 vp_Id) {
  if (!Valid(vp_Id)) return;
  LK_TRACE(LK_UTIM_TRACE, "lk2_StopTimer:lk2_TimerList[i] = 0x%x", lk2_TimerList[vp_Id - 1]);
  if (lk2_TimerList[vp_Id - 1] != 0) lk_StopTimer(LookTimer(vp_Id));
}

// Frees the entry without stopping its timer. Call lk2_StopTimer first, since it ignores an entry
// that is already free.
void lk2_EndTimer(u32 vp_Id) {
  if (!Valid(vp_Id)) return;
  LK_TRACE(LK_UTIM_TRACE, "lk2_EndTimer:lk2_TimerList[%d] = 0x%x", vp_Id - 1, lk2_TimerList[vp_Id - 1]);
  lk2_TimerList[vp_Id - 1] = 0;
}
