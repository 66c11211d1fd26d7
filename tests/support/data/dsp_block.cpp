#include "dsp_block.h"

#include <cstring>
#include <random>

#include "dsm.h"
#include "kernel_harness.h"

namespace dsp_block {
namespace {

Channel g_channel;
std::mt19937 g_random;
std::uint32_t g_blocks = 0;
std::uint32_t g_micros = 0;  // simulated time since the last block
Area g_lastDown{};
bool g_haveDown = false;

constexpr std::uint32_t kFrameMicros = 4615, kBlockMicros = 20000;

bool Chance(unsigned per_mille) { return per_mille > 0 && g_random() % 1000 < per_mille; }

void Deliver(const Area& rx) {
  std::memcpy(dsm4_RxArea(), rx.data(), rx.size());
  dsm4_02DownlinkData();
}

void Block() {
  ++g_blocks;
  Area rx{};
  if (g_channel.network_sends) g_channel.network_sends(rx);
  if (Chance(g_channel.down_dup) && g_haveDown) {
    Deliver(g_lastDown);  // the previous block once more, this one lost
  } else if (!Chance(g_channel.down_loss)) {
    Deliver(rx);
    g_lastDown = rx;
    g_haveDown = true;
  }
  dsm4_01UplinkData();
  Area tx{};
  std::memcpy(tx.data(), dsm4_TxArea(), tx.size());
  if (Chance(g_channel.up_loss) || !g_channel.network_receives) return;
  g_channel.network_receives(tx);
  if (Chance(g_channel.up_dup)) g_channel.network_receives(tx);
}

}  // namespace

void start(Channel channel) {
  g_channel = std::move(channel);
  g_random.seed(g_channel.seed);
  g_blocks = 0;
  g_micros = 0;
  g_haveDown = false;
  kh::on_frame([] {
    g_micros += kFrameMicros;
    if (g_micros < kBlockMicros) return;
    g_micros -= kBlockMicros;
    Block();
  });
}

void stop() { kh::on_frame({}); }

std::uint32_t blocks() { return g_blocks; }

}  // namespace dsp_block
