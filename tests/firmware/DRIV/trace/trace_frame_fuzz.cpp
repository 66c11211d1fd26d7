// Fuzz target: command frames from the PC at the level of the trace link's
// two receive requests (the header, then the message and its checksum), run
// without the UART and its DMA so that each input is many frames: whatever the
// bytes, a request never reaches past the receive buffer, a refusal is a
// non-blocking error and the requests stay armed for the next frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "kid.h"
#include "kidtra.h"
#include "tra.h"

namespace {
void stop(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X from a trace command frame\n", static_cast<unsigned>(code));
  __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  p_din3_BlockingStop = stop;
  tra7_0ConnectTransport();  // the trace service takes the frames
  kidTra04_PrepareRead();
  // As the receive DMA does: each request takes its length of bytes, then its
  // completion runs and the chain's next request follows.
  t_IORB* b = &kidTra04_ReceiveHdr;
  std::size_t at = 0;
  for (unsigned guard = 0; guard < 100'000 && at < size; ++guard) {
    const s16 n = b->ssLen;
    if (n < 0) __builtin_trap();
    if (b->pucDataStart < tTra04_Msg || b->pucDataStart + n > tTra04_Msg + sizeof tTra04_Msg) __builtin_trap();
    if (n > 0) {
      if (at + static_cast<std::size_t>(n) > size) break;  // the rest of a frame the PC never sent
      std::memcpy(b->pucDataStart, data + at, static_cast<std::size_t>(n));
      at += static_cast<std::size_t>(n);
    }
    b->pfnWhenDone(b);
    b = b->ptIorbChain;
    if (b != &kidTra04_ReceiveHdr && b != &kidTra04_ReceiveMsg) __builtin_trap();
  }
  return 0;
}
