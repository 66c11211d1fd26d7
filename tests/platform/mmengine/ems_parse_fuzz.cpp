// Fuzz target: any bytes as the PDUs of one message (the first octet the number
// of parts, then 176 octets a part, short parts padded with zeros) into the EMS
// codec's parser inside the engine heap; what parses is packed (with and without
// forwarding) and serialised. Nothing may stop, read past a part or a heap block
// (each part lies in a block of its exact size; the sanitizer build poisons the
// heap outside its blocks), and after destroying everything the heap must be
// one hole again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emscodec.h"
#include "emsheap.h"

namespace {
alignas(8) u8 g_heap[65536];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (MemMgr_Initialise(g_heap, sizeof g_heap) != 1) std::abort();
  const std::size_t count = data[0] % 16;
  std::vector<SMS_PACKET*> parts;
  std::size_t at = 1;
  for (std::size_t i = 0; i < count; ++i) {
    auto* p = new SMS_PACKET;
    std::memset(p, 0, sizeof *p);
    const std::size_t n = at < size ? (size - at < sizeof *p ? size - at : sizeof *p) : 0;
    if (n > 0) std::memcpy(p, data + at, n);
    at += n;
    parts.push_back(p);
  }
  EMSTagOps* m = nullptr;
  if (EMSParser_ParseFromPDUArray(parts.data(), static_cast<u8>(parts.size()), &m) == ENoError) {
    for (u8 forward = 0; forward < 2; ++forward) {
      BUILDMSG b{};
      if (EMS_PackWithForwarding(m, &b, forward, 1) == ENoError) {
        u8 bytes[176];
        u8 total = 0;
        for (SMS_PACKET_LIST* p = b.pTpdu; p != nullptr; p = p->next, ++total) {
          if (p->packet.TPDUData.iUserDataLength > 160) std::abort();
          if (SmsToBytestream(&p->packet, bytes) > 164) std::abort();
        }
        if (total != b.Total || total == 0 || total > k_EmsMaxPackets) std::abort();
        FreeSMS_PACKET_LIST(b.pTpdu);
      }
    }
    EMS_DestroyContainer(m);
  }
  for (SMS_PACKET* p : parts) delete p;
  if (MemMgr_BytesInBlocks() != 0 || MemMgr_BytesInHoles() != 65532 || gMemMgr.fhHoles.count != 1) std::abort();
  return 0;
}
