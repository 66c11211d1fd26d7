// The data user's side of a transfer through an open call record, run in the kernel task of a
// benchmark or test (task 11): each round writes what the uplink buffer takes of `up`, calls
// `each_round` (the remote party's side), reads the downlink buffer into `received`, and waits 5
// kernel ticks; until `done` or the call's hooks stop.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "../../../firmware/DATA/dsm/srce/dsmpriv.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace dsm_user {

inline void Transfer(const std::vector<u8>& up, const std::function<void(const u8*, u16)>& received,
                     const std::function<bool()>& done, const std::function<void()>& each_round = {}) {
  std::size_t at = 0;
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(0, PROCESS_CMR), 0x0006);
  while (!done() && v_dsm_Initialised) {
    if (at < up.size())
      at += dsm3_02WriteData(const_cast<u8*>(up.data()) + at,
                             static_cast<u16>(std::min<std::size_t>(up.size() - at, 4000)), DSM_BUFFER_TYPE_UP);
    if (each_round) each_round();
    u8 b[1024];
    for (u16 n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN)) > 0;) received(b, n);
    RtkStartTimer(id, 11, 5, RTK_TIMER_ONE_SHOT, 0);
    t_RtkObject o{};
    RtkReceive(11, &o);
  }
}

}  // namespace dsm_user
