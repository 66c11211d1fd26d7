// Fuzz target: arbitrary bytes from the PC on the trace port. The command
// reception must resynchronise, refuse what is malformed with non-blocking
// errors and never stop the handset, overrun its buffer or lose its reception.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "din3def.h"
#include "kid.h"
#include "kidtra.h"
#include "tra.h"

namespace {
void stop(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X from trace-port input\n", static_cast<unsigned>(code));
  __builtin_trap();
}
void route(unsigned source) {
  if (source == 5) ICU1_16ExecuteIST(KID_IID_UART1_STAT);
  if (source == 22) ICU1_16ExecuteIST(KID_IID_UART1_TX);
  if (source == 23) ICU1_16ExecuteIST(KID_IID_UART1_RX);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  p_din3_BlockingStop = stop;
  board::Board& b = board::the_board();
  static bool wired = [&b] {
    b.uart1.set_irq_sink(route);
    return true;
  }();
  (void)wired;
  tra7_0ConnectTransport();
  kidTra00_Init();
  // Every 64th byte carries a line error, to exercise the aborted reception.
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 64 == 63 && data[i] == 0xEE) b.uart1.inject_error(0x80);
    b.uart1.feed(std::span(data + i, 1));
  }
  while (!b.events.empty()) b.events.advance();
  if (TraceReadIndex > TraceMaxIndex || TraceWriteIndex > TraceMaxIndex) __builtin_trap();
  t_ICU_RoutingTable* rx = ICU1_22GiveIidEntry(KID_IID_UART1_RX);
  if (!rx->piorbRead) __builtin_trap();  // the link must still be listening
  return 0;
}
