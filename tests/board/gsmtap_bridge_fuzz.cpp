// Fuzz target: datagrams arriving at the GSMTAP bridge from the network. A
// datagram is a whole downlink Um block or refused; nothing is read past its
// end, and what is taken stays within the header's own ranges. The uplink
// names are drawn from any channel kind, timeslot and frame.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/air.h"
#include "board/gsmtap_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the datagram's size, so a read past its end is caught.
  const std::vector<std::uint8_t> d(data, data + size);
  const auto got = board::GsmtapBridge::parse(d.empty() ? nullptr : d.data(), d.size());
  if (got && (got->arfcn > 1023 || got->ts > 7 || got->fn >= board::Air::kHyperframe || size < 16 + 23)) std::abort();
  if (size >= 6) {
    const auto kind = static_cast<board::AirChannel>(data[0]);
    const std::uint32_t fn =
        (static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 8 | data[4]) %
        board::Air::kHyperframe;
    const auto n = board::GsmtapBridge::uplink_name(kind, data[1] & 7, fn, (data[5] & 1) != 0 ? 5 : 4);
    if (n.sub_slot > 7) std::abort();
  }
  return 0;
}
