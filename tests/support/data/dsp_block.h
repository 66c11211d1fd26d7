// The DSP's side of the data service manager's frame hooks in simulated time: every 20 ms of
// simulated time (counted in TDMA frames of 4.615 ms at the frame interrupt) a block goes
// through both hooks at interrupt level, as the DSP's result interrupt calls them: the network's
// block is put into the receive area and the downlink hook called, then the uplink hook called
// and the transmit area handed to the network. A channel model between them drops or duplicates
// blocks either way (seeded, so runs repeat).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace dsp_block {

using Area = std::array<std::uint8_t, 50>;

struct Channel {
  // The network's next block towards the handset (called once per block, at interrupt level).
  std::function<void(Area& rx)> network_sends;
  // What the handset sent in a block (at interrupt level).
  std::function<void(const Area& tx)> network_receives;
  // Per-mille chances of a lost and of a repeated block, downlink and uplink.
  unsigned down_loss = 0, down_dup = 0, up_loss = 0, up_dup = 0;
  std::uint32_t seed = 1;
};

// Starts the blocks at the next frame interrupt (the kernel must be initialised: kh::init).
void start(Channel channel);
// Stops them (from task level).
void stop();
// Blocks run since start().
std::uint32_t blocks();

}  // namespace dsp_block
