// Layer 1 asynchronous task: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void l1a0_2AsynchTask();
