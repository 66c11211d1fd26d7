// Supervisor data: what other modules call (nothing yet).
#pragma once

#include "rtkgener.h"
