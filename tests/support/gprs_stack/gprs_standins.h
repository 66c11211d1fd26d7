// The stand-in that the gprs_stack program links in place of the firmware's stub of the data
// call manager (tests/CMakeLists.txt: handset_firmware_without). It defines what that stub
// defines, with the same interface: the process gives each object it receives to the program
// and then records it, as the stub's process does. The GPRS context supervisor, SNDCP, LLC, the
// MAC and the RLC below it are the firmware's own.
#pragma once

#include <cstdint>

#include "rtkgener.h"

namespace gprs_stack {

// The object `obj` received by the data call manager's process, in its task; the stand-in
// records it afterwards and the kernel releases a message.
void Take(t_RtkObject* obj);
// The start sequence creates the data call manager's instance (before any object arrives), in
// its task.
void Start();

}  // namespace gprs_stack
