// Fuzz target: radio blocks from the air into the RLC downlink during a downlink TBF. Each input
// is up to four blocks of one PDCH indication, each a steering octet (coding scheme, bad-block
// flag, whether layer 1 confirms what RLD queues, timeslot, frame) and the block's octets from its
// MAC header (23, 33, 39 or 53 by the coding scheme; the last block may be shorter): data blocks of any BSN, length
// indicators, FBI and RRBP, control blocks of any header, segment and message. RLD runs on the booted handset (rld_rig)
// for the whole run; nothing may restart it (a blocking error traps), and what it queues for layer 1, hands to LLC and
// to the RLC uplink is taken and answered after every input. AddressSanitizer sees any read past a block or a message.
#include <cstdint>
#include <cstring>
#include <vector>

#include "l23mac.h"
#include "l23rlcdw.h"
#include "rld_rig.h"

namespace {
rld_rig::Rig* g_rig = nullptr;

void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

void OpenTbf(std::uint8_t vp_Mode) {
  g_rig->filter(5, 5, 9, 0x4242, 1234, 0x155);
  g_rig->establish(5, vp_Mode & 1);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rig = new rld_rig::Rig();  // the handset runs for the whole run
  g_rig->free_run();
  g_rig->from_llm(GRR_CONFIG_REQ, rld_rig::bytes_of(t_rld_GrrConfigReq{200, 12}));
  g_rig->configure(0xC1234567, 0xC0000001, 0x00, 0x12345678, {0x29, 0x26, 0x24, 0x03}, 1, 0, 4);
  OpenTbf(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<rld_rig::Block> blocks;
  bool confirm = true;
  std::size_t at = 0;
  while (at < size && blocks.size() < 4) {
    const std::uint8_t steer = data[at++];
    static const std::size_t kOctets[4] = {23, 33, 39, 53};  // a block of CS-1 to CS-4
    const std::size_t n = size - at < kOctets[steer & 3] ? size - at : kOctets[steer & 3];
    rld_rig::Block b;
    b.cs = steer & 3;
    b.tfi_bfi = (steer >> 2) & 1;
    b.qb = static_cast<std::uint16_t>(625 * ((steer >> 5) & 7));
    b.frame = static_cast<std::uint16_t>(13 * blocks.size() + 4 * (steer >> 6));
    b.data.assign(data + at, data + at + n);
    confirm = (steer & 8) == 0;
    if ((steer & 0x10) != 0 && g_rig->in_idle()) OpenTbf(steer >> 7);
    at += n;
    blocks.push_back(std::move(b));
  }
  if (blocks.empty()) return 0;
  if (!g_rig->in_transfer() && !g_rig->in_idle()) {  // test mode is not fuzzed here
    g_rig->from_mac(RAL_DW_TBF_ABORT_IND);
  }
  if (g_rig->in_idle()) OpenTbf(0);
  g_rig->rx(blocks);
  for (const rld_rig::Queued& q : g_rig->queued()) g_rig->answer(q, confirm);
  for (const rld_rig::LlcPdu& p : g_rig->pdus()) Require(p.length <= 201);
  g_rig->puans();
  // The MAC answers a release as it does.
  for (std::uint16_t op : g_rig->take_all(rld_rig::kMac))
    if (op == RAL_DW_TBF_RELEASE_REQ) g_rig->from_mac(RAL_DW_TBF_RELEASE_CNF);
  g_rig->take_all(rld_rig::kRr);
  g_rig->take_all(rld_rig::kGmm);
  g_rig->forget();
  Require(g_rig->blocking == 0);
  return 0;
}
