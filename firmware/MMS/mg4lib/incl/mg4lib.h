// The multimedia messaging engine's start, stop and event queue, as the
// multimedia controller calls them.
#pragma once

#include "basictypes.h"

// Results of the engine and its glue; 0 is success.
enum V3_ESTATUS : u32 {
  V3_ENoError = 0,
  V3_EOutOfMemory = 1,
  V3_EInvalidArgument = 2,
  V3_ENotInitialised = 3,
  V3_EQueueFull = 4,
};

// Events the handset posts to the engine.
enum V3_EVENT : u32 {
  V3_EMG4_FileOpDone = 1,
};

// The heap the controller starts the engine on.
constexpr u32 k_Mg4EngineHeapSize = 409600;

// Starts the engine on the heap given (0 = success); stops it.
V3_ESTATUS DAL_ApplicationInitialise(void* heap, u32 size);
void DAL_ApplicationUnInitialise();
bool DAL_ApplicationIsRunning();

// Posts an event to the engine's queue (at most 32 wait).
V3_ESTATUS DVT_TracePostMessage(u32 handle, u32 event, u32 data);
// The oldest waiting event, taken from the queue; false when none waits.
struct V3_POSTED_EVENT {
  u32 handle;
  u32 event;
  u32 data;
};
bool DVT_TakePostedMessage(V3_POSTED_EVENT* out);
