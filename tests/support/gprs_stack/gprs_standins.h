// The gprs_stack program in the place of the firmware's data call manager: once the manager's
// instances exist, the process gives each object it receives to the program and then records it,
// as a placeholder does. The GPRS context supervisor, SNDCP, LLC, the MAC and the RLC below it are
// the firmware's own.
#pragma once

#include <cstdint>

#include "rtkgener.h"

namespace gprs_stack {

// The object `obj` received by the data call manager's process, in its task; the stand-in
// records it afterwards and the kernel releases a message.
void Take(t_RtkObject* obj);
// The program's start, in the data call manager's task, before any other object reaches the
// program.
void Start();
// Before the handset starts: the program takes the data call manager's place once its
// instances exist.
void TakeDcmPlace();
// The data call manager is told that the packet service is available (--sms-over-gprs).
void ReportPacketServiceAvailable();
// Before the handset starts, instead of TakeDcmPlace (--dcm-app): the program takes the place of
// an application (the WAP controller's placeholder, one instance) and the firmware's data call
// manager stays; the program then starts transactions as an application does.
void TakeAppPlace();
// The process whose place the program has (its timers and messages are that process's).
u8 Host();

}  // namespace gprs_stack
