// Process, message and mailbox interface of the kernel (part of rtkgener.h).
#pragma once

#include "rtkgener.h"
