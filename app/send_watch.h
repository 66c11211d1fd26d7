// Messages sent between the firmware's processes, seen as each send has filled its header
// (the kernel's send trace point, wrapped so that the firmware's own trace point still runs
// first). Real processes are no placeholders: this is how the program follows what they say.
#pragma once

#include "rtkgener.h"

namespace app {

// Called for every message sent from now on, in the sender's context: a watcher only reads
// the message and notes what it needs (it starts timers at most, sends nothing).
using SendWatcher = void (*)(const t_MsgHeader* m);
void send_watch_add(SendWatcher w);

// An APPI message (the 12-octet application-interface header, then the body) from an
// application process to `to`, through the router, sent from the calling task.
void send_appi(u8 from, u8 to, t_OperationType op, const void* body, u16 len);

}  // namespace app
