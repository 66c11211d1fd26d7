// The stand-ins that the gprs_stack program links in place of the firmware's stubs of the GPRS
// medium access control, the RLC (uplink and downlink), the logical link control and the GPRS
// context supervisor (tests/CMakeLists.txt: handset_firmware_without). They define what those
// stubs define, with the same interfaces; their processes give each object they receive to the
// program and then record it, as a stub's process does.
#pragma once

#include <cstdint>

#include "rtkgener.h"

namespace gprs_stack {

// The object `obj` received by `process` (MAC, RLC, LLC, LLC management or the supervisor), in
// its task; the stand-in records it afterwards and the kernel releases a message.
void Take(std::uint8_t process, t_RtkObject* obj);
// The start sequence creates LLC management's instance (before any object arrives).
void Start();

}  // namespace gprs_stack
