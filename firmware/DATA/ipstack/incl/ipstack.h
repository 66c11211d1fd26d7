// TCP/IP stack: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void RtkTaskIPStack();
