// What reaches the access process (no placeholder: it runs its own start) on the whole
// handset booted from the reset vector, seen as the messages are sent, through the kernel's
// send trace point, put in front of the firmware's own (which still runs first) every
// millisecond of simulated time. Records use the placeholders' layout.
#pragma once

#include <cstdint>
#include <vector>

#include "plh.h"

namespace acc_watch {
// Starts watching (and forgets what was seen); call before the reset vector runs.
void install();
// The messages of this type sent to the access process since install().
std::vector<t_plh_Record> received(std::uint16_t type);
}  // namespace acc_watch
