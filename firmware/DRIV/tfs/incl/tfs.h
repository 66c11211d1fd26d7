// File storage access and volume interface: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void Fs10_00FileServer();
void fVmi05_02FssFvmInterfaceProcess(t_RtkObject* pp_Obj);  // process function
