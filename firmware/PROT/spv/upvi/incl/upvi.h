// Supervisor utility library: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void upv5_11InitUCSHashTable();
