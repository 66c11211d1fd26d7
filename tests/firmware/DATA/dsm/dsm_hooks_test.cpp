// Transparent data through the frame hooks: 20 ms blocks at interrupt level between the call's
// buffers and a network side that frames and reads RA0 blocks, over a channel that may lose or
// repeat blocks; the registered data user's notification; RR's pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "dsm_rig.h"
#include "dsp_block.h"

namespace {

using namespace dsm_rig;

const V kTransparent9600 = {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80};

// The network's end of a transparent 9,600 bit/s call (10-bit characters): before the
// connection it sends the synchronisation bit; then RA0 blocks of the characters its bit budget
// allows (192 bits a block), SA, SB and X on; it reads the handset's RA0 blocks.
struct Network {
  std::deque<u8> to_send;
  std::vector<u8> received;
  unsigned bits = 0;
  unsigned blocks_seen = 0;
  bool connected = false;
  bool frozen_tx = false;  // a block equal to the previous one was seen while paused
  std::vector<u8> last_tx;
};
Network g_net;

void NetSends(dsp_block::Area& rx) {
  if (!g_net.connected) {
    rx[0] = 0x80;
    return;
  }
  g_net.bits += 192;
  u8 n = 0;
  while (g_net.bits >= 10 && !g_net.to_send.empty() && n < 40) {
    rx[2 + n++] = g_net.to_send.front();
    g_net.to_send.pop_front();
    g_net.bits -= 10;
  }
  if (g_net.to_send.empty()) g_net.bits = 0;
  rx[0] = static_cast<u8>(1 + n);
  rx[1] = 0;  // SA, SB, X on, no break
}
void NetReceives(const dsp_block::Area& tx) {
  ++g_net.blocks_seen;
  if (!g_net.connected || tx[0] == 0 || tx[0] > 48) return;
  if (tx[1] & 1) return;  // a break block
  g_net.received.insert(g_net.received.end(), tx.begin() + 2, tx.begin() + 1 + tx[0]);
}

dsp_block::Channel Chan(unsigned down_loss = 0, unsigned up_dup = 0) {
  dsp_block::Channel c;
  c.network_sends = NetSends;
  c.network_receives = NetReceives;
  c.down_loss = down_loss;
  c.up_dup = up_dup;
  c.seed = 11;
  return c;
}

// Opens the call and waits until the connection is reported to the AT side.
void Connect() {
  Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(1, kTransparent9600));
  Wait(150);  // 1,384 ms: the open is confirmed 1,200 ms after the first synchronised block
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].body, (V{1, DSM_RESULT_OK}));
  g_net.connected = true;
  Wait(130);  // the X filter needs 50 blocks of X on
  sent = TakeSent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].op, DSM_CONNECT_IND);
}

V Random(std::size_t n, u32 seed) {
  std::mt19937 r(seed);
  V v(n);
  for (u8& b : v) b = static_cast<u8>(r());
  return v;
}

// The data user's side for `ticks`: writes what the uplink buffer takes, reads what waits.
void Exchange(const V& up, std::size_t& up_at, V& down, u32 ticks) {
  for (u32 t = 0; t < ticks; t += 5) {
    if (up_at < up.size())
      up_at += dsm3_02WriteData(up.data() + up_at, static_cast<u16>(std::min<std::size_t>(up.size() - up_at, 4000)),
                                DSM_BUFFER_TYPE_UP);
    u8 b[1024];
    for (u16 n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN)) > 0;) down.insert(down.end(), b, b + n);
    Wait(5);
  }
}

bool IsSubsequence(const V& part, const V& whole) {
  std::size_t i = 0;
  for (u8 b : whole)
    if (i < part.size() && part[i] == b) ++i;
  return i == part.size();
}

// A call connected over `channel`, `n` random characters each way exchanged for `ticks`.
struct Transfer {
  V up, down_sent, down;
};
Transfer Exchanged(const dsp_block::Channel& channel, std::size_t n, u32 ticks) {
  g_net = Network{};
  dsp_block::start(channel);
  Connect();
  Transfer t{Random(n, 1), Random(n, 2), {}};
  g_net.to_send.assign(t.down_sent.begin(), t.down_sent.end());
  std::size_t up_at = 0;
  Exchange(t.up, up_at, t.down, ticks);
  return t;
}

TEST(DsmHooks, TwentyKilobytesCrossBothWaysIntactAndInOrder) {
  RunDsm([] {
    // 20,000 characters at 960 a second: about 21 s, 2,300 ticks.
    const Transfer t = Exchanged(Chan(), 20000, 2600);
    const V &up = t.up, &down = t.down, &down_sent = t.down_sent;
    EXPECT_EQ(down, down_sent);
    EXPECT_EQ(g_net.received, up);
    EXPECT_EQ(p_dsm->p_BufferUp->v_ByteCount, 0);
    dsp_block::stop();
  });
}

TEST(DsmHooks, LostAndRepeatedBlocksLoseOrRepeatCharactersButNeverReorderThem) {
  RunDsm([] {
    // 3 % of downlink blocks lost, 3 % of uplink ones repeated.
    const Transfer t = Exchanged(Chan(30, 30), 5000, 800);
    const V &up = t.up, &down = t.down, &down_sent = t.down_sent;
    EXPECT_LT(down.size(), down_sent.size()) << "transparent data has no repetition of its own";
    EXPECT_GT(down.size(), down_sent.size() * 9 / 10);
    EXPECT_TRUE(IsSubsequence(down, down_sent));
    EXPECT_GT(g_net.received.size(), up.size());
    EXPECT_TRUE(IsSubsequence(up, g_net.received));
    dsp_block::stop();
  });
}

std::vector<std::uint32_t> g_notified;  // the block numbers of the notifications
void Notify() { g_notified.push_back(dsp_block::blocks()); }

TEST(DsmHooks, TheRegisteredUserIsNotifiedAtMostEveryTimeOutAndOnlyWhenSomethingWaits) {
  RunDsm([] {
    g_net = Network{};
    g_notified.clear();
    dsp_block::start(Chan());
    Connect();
    t_dsm_RegisterReq r{};
    r.v_TimeOut = 100;
    r.v_RegisterType = DSM_REGISTER_FUNCTION;
    r.p_Function = Notify;
    V body(sizeof r - kHeader);
    std::memcpy(body.data(), reinterpret_cast<const u8*>(&r) + kHeader, body.size());
    Send(PROCESS_MIS, DSM_REGISTER_REQ, body);
    u8 b[64];
    while (dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN) > 0) {
    }
    dsm5_01ReadFlow();
    Wait(110);  // about 1 s with nothing waiting
    EXPECT_TRUE(g_notified.empty());
    // Characters keep arriving: one notification per 100 ms (5 blocks), never closer.
    g_net.to_send.assign(2000, 'a');
    Wait(110);
    ASSERT_GE(g_notified.size(), 9u);
    EXPECT_LE(g_notified.size(), 11u);
    for (std::size_t i = 1; i < g_notified.size(); ++i) EXPECT_GE(g_notified[i] - g_notified[i - 1], 5u);
    dsp_block::stop();
  });
}

TEST(DsmHooks, APauseStopsTheUplinkUntilTheResume) {
  RunDsm([] {
    g_net = Network{};
    dsp_block::start(Chan());
    Connect();
    dsm1_03PauseReq(nullptr, 0);
    const V up = Random(500, 5);
    ASSERT_EQ(dsm3_02WriteData(up.data(), 500, DSM_BUFFER_TYPE_UP), 500);
    Wait(50);
    EXPECT_TRUE(g_net.received.empty());
    EXPECT_EQ(dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP), 500);
    dsm1_04ResumeReq(nullptr, 0);
    Wait(100);
    EXPECT_EQ(g_net.received, up);
    dsp_block::stop();
  });
}

}  // namespace
