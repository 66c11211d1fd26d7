// Fuzz target: SL3 reception of outside bytes. The engine must never ask for
// a transfer past the 1024-byte buffer, and the reader must judge every frame
// it hands over without reading past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sl3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::uint8_t buffer[SL3_RX_BUFFER_SIZE];
  t_sl3_Rx rx;
  sl304_20RxStart(&rx);
  std::size_t pos = 0;
  while (pos + rx.v_Count <= size) {
    if (rx.v_Count == 0 || rx.v_Offset + rx.v_Count > SL3_RX_BUFFER_SIZE) std::abort();
    for (std::uint16_t i = 0; i < rx.v_Count; ++i) buffer[rx.v_Offset + i] = data[pos++];
    if (sl304_21RxDone(&rx, buffer)) {
      if (rx.v_FrameLength < 5 || rx.v_FrameLength > SL3_RX_BUFFER_SIZE) std::abort();
      std::uint8_t r = sl305_01CheckIncomingFrame(buffer, rx.v_FrameLength);
      if (r > 3) std::abort();
      if (r == 0 && sl3_QueueOfApType(buffer[1]) >= SL3_NB_QUEUES && buffer[1] != 4) std::abort();
    }
  }
  return 0;
}
