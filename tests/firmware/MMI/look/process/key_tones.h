// The key tones the look asked for since the last look at the sent messages:
// the melody ids of the start requests to the melody process; the other
// messages (the screen refreshes of the drawing) are left aside.
#pragma once

#include <cstddef>
#include <vector>

#include "hmel.h"
#include "look_rig.h"
#include "rtkconf.h"

inline std::vector<int> KeyTonesAmongRefreshes() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<int> out;
  for (const look_rig::Sent& m : look_rig::TakeSent())
    if (m.to == PROCESS_MEL && m.body.size() >= kFile + 2 && m.body[0] == 0)
      out.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
  return out;
}
