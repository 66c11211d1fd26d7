// A host-side user of a firmware process's place (`--pdp-tun`): once the
// firmware has created the process's instances, the process and every instance take the given
// state, so that each object the process receives goes to that state's table instead.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

namespace app {

// Schedules the take-over on the board's clock before the handset starts; `taken` runs at board
// level once it is done (null: nothing more). A second take-over of the same process is ignored:
// the first user keeps its place (its state must hand the objects on as a placeholder records them).
void take_process_over(u8 vp_Process, u8 vp_Instances, t_RtkState vp_State, void (*taken)());

}  // namespace app
