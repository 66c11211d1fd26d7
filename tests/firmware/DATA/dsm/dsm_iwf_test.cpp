// The data service manager against the scripted network's transparent interworking service:
// the handset's RA0 and the network's meet in 20 ms blocks at the frame interrupt. The open is
// confirmed after the network's synchronisation, the connection reported once the network's
// lines are on, and 100 kB of random octets cross the call each way intact and in order, the
// data user writing and reading the buffers as the serial medium switch does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "board/board.h"
#include "board/net_iwf.h"
#include "dsm_rig.h"
#include "dsp_block.h"

namespace {

using namespace dsm_rig;

// UDI, 9,600 bit/s, 8N1, transparent (GSM 04.08 10.5.4.5; length octet first).
const V kTransparent9600 = {7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80};
constexpr std::size_t kTransfer = 100000;

std::unique_ptr<board::IwfTransparent> g_iwf;
std::vector<u8> g_atRemote;  // what the remote party received

dsp_block::Channel IwfChannel() {
  dsp_block::Channel c;
  c.network_sends = [](dsp_block::Area& rx) { g_iwf->downlink_block(rx); };
  c.network_receives = [](const dsp_block::Area& tx) { g_iwf->uplink_block(tx); };
  return c;
}

std::vector<u8> Random(std::uint32_t seed) {
  std::vector<u8> v(kTransfer);
  std::mt19937 r(seed);
  for (u8& b : v) b = static_cast<u8>(r());
  return v;
}

bool Has(const std::vector<Sent>& sent, u16 op) {
  return std::any_of(sent.begin(), sent.end(), [op](const Sent& s) { return s.op == op; });
}

TEST(DsmIwf, ATransparentCallOpensConnectsAndCarriesOneHundredKilobytesEachWay) {
  RunDsm([] {
    const auto bearer = board::IwfBearer::decode(kTransparent9600.data() + 1, kTransparent9600.size() - 1);
    ASSERT_TRUE(bearer);
    g_iwf = std::make_unique<board::IwfTransparent>(*bearer);
    g_atRemote.clear();
    g_iwf->to_remote = [](const std::uint8_t* d, std::size_t n) { g_atRemote.insert(g_atRemote.end(), d, d + n); };
    dsp_block::start(IwfChannel());
    Send(PROCESS_CMR, DSM_OPEN_REQ, OpenBody(5, kTransparent9600));
    // The network synchronises; 1,200 ms after its first block the open is confirmed, and once
    // the handset's data blocks come the network's lines are on: SB's filter falls after 10
    // blocks, X's after 50, and the connection is reported.
    std::vector<Sent> sent;
    for (int i = 0; i < 40 && !Has(sent, DSM_CONNECT_IND); ++i) {
      Wait(10);
      for (Sent& s : TakeSent()) sent.push_back(s);
    }
    ASSERT_TRUE(Has(sent, DSM_OPEN_CNF));
    ASSERT_TRUE(Has(sent, DSM_CONNECT_IND));
    EXPECT_EQ(sent.front().op, DSM_OPEN_CNF);
    EXPECT_EQ(sent.front().body, (V{5, DSM_RESULT_OK}));
    EXPECT_TRUE(g_iwf->synchronised());
    EXPECT_EQ(p_dsm->v_Connect, DSM_CONNECT);
    // The data user enters data mode with its lines on, as the serial medium switch does.
    t_dsm_StatusParam on{0, 0, 0, 0};
    dsm5_02WriteFlow(&on);

    const std::vector<u8> up = Random(1), down = Random(2);
    std::vector<u8> atUser;
    std::size_t written = 0, offered = 0;
    const board::Cycles start = board::the_board().events.now();
    while ((g_atRemote.size() < kTransfer || atUser.size() < kTransfer) &&
           board::the_board().events.now() - start < board::from_s(300)) {
      if (written < kTransfer)
        written +=
            dsm3_02WriteData(const_cast<u8*>(up.data()) + written,
                             static_cast<u16>(std::min<std::size_t>(kTransfer - written, 4000)), DSM_BUFFER_TYPE_UP);
      if (offered < kTransfer) offered += g_iwf->from_remote(down.data() + offered, kTransfer - offered);
      u8 b[1024];
      for (u16 n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN)) > 0;) atUser.insert(atUser.end(), b, b + n);
      Wait(5);
    }
    EXPECT_TRUE(g_atRemote == up) << g_atRemote.size() << " octets at the remote party";
    EXPECT_TRUE(atUser == down) << atUser.size() << " octets at the data user";
    // 9,600 bit/s of 10-bit characters: 960 octets a second each way.
    const double seconds =
        static_cast<double>(board::the_board().events.now() - start) / static_cast<double>(board::kCyclesPerSecond);
    EXPECT_GT(seconds, kTransfer / 960.0 - 1);
    EXPECT_LT(seconds, kTransfer / 960.0 + 10);
    EXPECT_EQ(g_iwf->breaks(), 0u);
    dsp_block::stop();
    Send(PROCESS_CMR, DSM_CLOSE_REQ, {5, DSM_CLOSE_ALL});
    for (const Sent& s : TakeSent()) EXPECT_TRUE(s.op == DSM_CLOSE_CNF || s.op == DSM_CONNECT_IND) << s.op;
    g_iwf.reset();
  });
}

}  // namespace
