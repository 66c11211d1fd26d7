// Fuzz target: a handset's bearer capability and its data blocks at the network's interworking
// function. Whatever arrives, the walk either refuses the element or gives a bearer a service
// carries (user rate 300..9,600, a known capability), and the transparent service never passes
// more octets on than a block's area holds, nor ever sends a block longer than the area.
#include <cstddef>
#include <cstdint>

#include "board/net_iwf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t bc = data[0] % 16;
  const std::size_t n = bc < size - 1 ? bc : size - 1;
  const auto b = board::IwfBearer::decode(data + 1, n);
  if (b && (b->user_rate < 1 || b->user_rate > 5 || b->itc < 1 || b->itc > 3)) __builtin_trap();
  board::IwfTransparent t(b ? *b : board::IwfBearer{});
  std::size_t passed = 0;
  t.to_remote = [&passed](const std::uint8_t*, std::size_t k) {
    if (k > sizeof(board::IwfBlock) - 2) __builtin_trap();
    passed += k;
  };
  for (std::size_t at = 1 + n; at < size; at += sizeof(board::IwfBlock)) {
    board::IwfBlock up{};
    for (std::size_t i = 0; i < up.size() && at + i < size; ++i) up[i] = data[at + i];
    t.uplink_block(up);
    t.from_remote(data + at, size - at);
    board::IwfBlock down{};
    t.downlink_block(down);
    if (down[0] != 0x80 && (down[0] == 0 || down[0] > sizeof(board::IwfBlock) - 1)) __builtin_trap();
  }
  return 0;
}
