// MM's state tables. MM's state handlers are not built yet: in every state the
// process records what it receives (the placeholders' handler), so the process
// keeps its place in task 7 while the library functions decide by the state.
#include "l23mm.h"
#include "plh.h"

PLH_STATE(s_mm_Initial)
PLH_STATE(s_mm_UpdinfReading)
PLH_STATE(s_mm_WaitSimPartialRead)
PLH_STATE(s_mm_WaitRrActiv)
PLH_STATE(s_mm_WaitRrActiveReg)
PLH_STATE(s_mm_RegOrEmCall)
PLH_STATE(s_mm_IdleUpdated)
PLH_STATE(s_mm_IdleNotUpdated)
PLH_STATE(s_mm_IdleNoImsi)
PLH_STATE(s_mm_IdleLaNotAllow)
PLH_STATE(s_mm_IdlePlmnNotAllow)
PLH_STATE(s_mm_IdleNoService)
PLH_STATE(s_mm_WaitRrConLocUpd)
PLH_STATE(s_mm_WaitNetCmd)
PLH_STATE(s_mm_LocUpdRejected)
PLH_STATE(s_mm_WaitNetRelease)
PLH_STATE(s_mm_RandAccFailled)
PLH_STATE(s_mm_WaitRrConMmCon)
PLH_STATE(s_mm_MmConActive)
PLH_STATE(s_mm_WaitForReest)
PLH_STATE(s_mm_WaitRrConImsiDet)
PLH_STATE(s_mm_ImsiDetachPending)
PLH_STATE(s_mm_LocUpdPending)
