// Inside the SIM access process: the private queue shared by its sources.
#pragma once

#include "rtkgener.h"

// Appends a request the process sends itself (header filled) to its private queue.
void sap0_10QueueOwnRequest(t_MsgHeader* pp_Request);
