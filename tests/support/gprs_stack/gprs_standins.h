// The stand-ins that the gprs_stack program links in place of the firmware's stubs of the logical
// link control and the GPRS context supervisor (tests/CMakeLists.txt: handset_firmware_without).
// They define what those stubs define, with the same interfaces: the processes give each object
// they receive to the program and then record it, as a stub's process does, and LLC management's
// entry functions of llcif.h (the RLC's confirmations and received PDUs) go to the program too.
// The MAC and the RLC below them are the firmware's own.
#pragma once

#include <cstdint>

#include "rtkgener.h"

namespace gprs_stack {

// The object `obj` received by `process` (LLC, LLC management or the supervisor), in its task;
// the stand-in records it afterwards and the kernel releases a message.
void Take(std::uint8_t process, t_RtkObject* obj);
// The start sequence creates LLC management's instance (before any object arrives).
void Start();
// A complete LLC PDU the RLC downlink received for `tlli` (octets from `pdu`, `length` of them):
// called in the RLC downlink's task; the buffer stays the caller's.
void Received(std::uint32_t tlli, const std::uint8_t* pdu, std::uint16_t length);

}  // namespace gprs_stack
