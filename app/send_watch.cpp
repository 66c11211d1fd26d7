#include "send_watch.h"

#include <cstring>
#include <vector>

#include "board/board.h"
#include "rap.h"
#include "upv0fct.h"

namespace app {

namespace {

std::vector<SendWatcher>& watchers() {
  static std::vector<SendWatcher> w;
  return w;
}

t_RtkTracePoint2 g_firmware_trace_point = nullptr;
bool g_wrapping = false;

void watch_send(t_MsgHeader* m) {
  if (g_firmware_trace_point != nullptr) g_firmware_trace_point(m);
  for (SendWatcher w : watchers()) w(m);
}

// The kernel's start routine sets its trace point after the program began, and a trace
// setting may change it later: looked at every millisecond of simulated time during the
// first two seconds (the start), every 100 ms after.
void wrap_trace_point() {
  if (p_RtkProcessTracePoint2 != watch_send) {
    g_firmware_trace_point = p_RtkProcessTracePoint2;
    p_RtkProcessTracePoint2 = watch_send;
  }
  auto& events = board::the_board().events;
  const board::Cycles step = events.now() < board::from_ms(2000) ? board::from_ms(1) : board::from_ms(100);
  events.at(events.now() + step, wrap_trace_point);
}

}  // namespace

void send_appi(u8 from, u8 to, t_OperationType op, const void* body, u16 len) {
  rap1_10SendAppiBody(from, to, 0, op, body, len);
}

void send_watch_add(SendWatcher w) {
  watchers().push_back(w);
  if (g_wrapping) return;
  g_wrapping = true;
  board::the_board().events.at(board::the_board().events.now(), wrap_trace_point);
}

}  // namespace app
