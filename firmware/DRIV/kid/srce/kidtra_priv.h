// Trace transport: the service record registered by the trace service, inside the
// transport (always a record: the neutral one while nothing is registered).
#pragma once

#include "kidtra.h"

extern const t_kidTra_Service* p_kidTra_Service;
