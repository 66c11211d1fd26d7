// The multimedia messaging engine's start, stop and event queue. The handset
// drives no message transport of this engine: an event posted to it waits in a
// bounded queue until the engine takes it.
#include "mg4lib.h"

namespace {
bool g_running = false;
constexpr unsigned k_QueueSize = 32;
V3_POSTED_EVENT g_queue[k_QueueSize];
unsigned g_head = 0, g_count = 0;
}  // namespace

V3_ESTATUS DAL_ApplicationInitialise(void* heap, u32 size) {
  if (heap == nullptr || size < 4096) return V3_EInvalidArgument;
  g_running = true;
  g_head = g_count = 0;
  return V3_ENoError;
}

void DAL_ApplicationUnInitialise() {
  g_running = false;
  g_head = g_count = 0;
}

bool DAL_ApplicationIsRunning() { return g_running; }

V3_ESTATUS DVT_TracePostMessage(u32 handle, u32 event, u32 data) {
  if (!g_running) return V3_ENotInitialised;
  if (g_count == k_QueueSize) return V3_EQueueFull;
  g_queue[(g_head + g_count) % k_QueueSize] = {handle, event, data};
  ++g_count;
  return V3_ENoError;
}

bool DVT_TakePostedMessage(V3_POSTED_EVENT* out) {
  if (g_count == 0 || out == nullptr) return false;
  *out = g_queue[g_head];
  g_head = (g_head + 1) % k_QueueSize;
  --g_count;
  return true;
}
