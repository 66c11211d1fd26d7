// The WAP settings on the parameter store's RAM image, for the browser's tests: the scenario
// runs in a test task that also plays the parameter-store process (FMM), with sections 19 and
// 20 at their defaults (put back afterwards). Every save the scenario makes is taken with its
// bytes (TakeSaves); a save never taken, and a blocking report, fail the test.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "basictypes.h"

namespace wap_rig {

using Bytes = std::vector<u8>;

void Run(std::function<void()> scenario);

struct Save {
  u16 block;
  Bytes data;  // the block's bytes as the store was given them
};
// The saves asked of the parameter store since the last call, in order.
std::vector<Save> TakeSaves();
// The blocks of those saves only.
std::vector<u16> TakeSavedBlocks();
// A block's bytes in the RAM image ("" when the store has no such block).
Bytes Block(u16 name, std::size_t size);

}  // namespace wap_rig
