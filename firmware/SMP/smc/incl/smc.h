// Calendar store: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

// (The garbage-collection process GC, once hosted here, is in DRIV/tfs: tfs.h.)
