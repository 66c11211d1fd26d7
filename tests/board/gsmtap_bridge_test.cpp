// The bridge between the radio environment and a GSMTAP network over UDP,
// against a loopback fixture: downlink blocks enter only whole and as GSMTAP
// v2 Um, the first block numbers the cell's frames, the uplink leaves as the
// GSMTAP header of the standard layout, and the pacing follows 4.615 ms a frame
// on an injected clock.
#include "board/gsmtap_bridge.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "gsmtap_fixture.h"

namespace {

using board::AirCell;
using board::AirChannel;
using board::GsmtapBridge;
using Bytes = std::vector<std::uint8_t>;

const Bytes kSi3 = {0x49, 0x06, 0x1B, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x49, 0x03,
                    0x05, 0x27, 0x47, 0x40, 0xE5, 0x04, 0x00, 0x2B, 0x2B, 0x2B, 0x2B};

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(net_.ok());
    GsmtapBridge::Config c;
    c.downlink_address = "127.0.0.1";
    c.downlink_port = 0;
    c.uplink_address = "127.0.0.1";
    c.uplink_port = net_.port();
    c.pacing = false;
    std::string error;
    ASSERT_TRUE(bridge_.open(c, &error)) << error;
    ASSERT_NE(bridge_.downlink_port(), 0);
    bridge_.set_handset_frame([this] { return handset_frame_; });
    ASSERT_TRUE(bridge_.attach(air_, AirCell{62, 7, 0, -70, 0, 5}));
  }
  GsmtapFixture net_;
  GsmtapBridge bridge_;
  board::Air air_;
  std::uint64_t handset_frame_ = 100;
};

TEST_F(Bridge, DownlinkBlockIsHeardOnItsChannelAndNumbersTheCellsFrames) {
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 0, 2 * 51 + 2, 1, kSi3)));
  auto b = air_.receive(62, 0, 2 * 51 + 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, AirChannel::kBcch);
  EXPECT_EQ(Bytes(b->data.begin(), b->data.end()), kSi3);
  // The handset's frame 100 is the network's 104 from now on.
  ASSERT_NE(air_.cell(62), nullptr);
  EXPECT_EQ(board::Air::frame_number(*air_.cell(62), 100), 104u);
  // Heard again: a compare with the last block, then the decode, ask for the same one.
  EXPECT_TRUE(air_.receive(62, 0, 2 * 51 + 2));
  EXPECT_EQ(bridge_.refused(), 0u);
}

// An SI3 datagram of ARFCN 62 in frame fn: the one of frame 0 with its frame number set.
Bytes Si3At(std::uint32_t fn) {
  static const Bytes at0 = GsmtapFixture::downlink(62, 0, 0, 1, kSi3);
  Bytes d = at0;
  for (int k = 0; k < 4; ++k) d.at(8 + k) = static_cast<std::uint8_t>(fn >> (24 - 8 * k));
  return d;
}

// A block stays while it is less than kKeepFrames older than the newest one
// arrived (also across the hyperframe's end), then it is gone from the air.
TEST_F(Bridge, BlocksLeaveWithTheirAge) {
  const std::uint32_t hf = board::Air::kHyperframe, keep = GsmtapBridge::kKeepFrames;
  for (std::uint32_t base : {10'000u, hf - 100}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), Si3At(base)));
    ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), Si3At((base + keep) % hf)));
    bridge_.poll();
    EXPECT_TRUE(air_.receive(62, 0, base));
    ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), Si3At((base + keep + 1) % hf)));
    bridge_.poll();
    EXPECT_FALSE(air_.receive(62, 0, base));
    EXPECT_TRUE(air_.receive(62, 0, (base + keep) % hf));
  }
}

TEST_F(Bridge, BlockStampedWithALaterFrameOfItsFourIsFound) {
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 2, 1000 + 3, 5, Bytes(23, 0x2B))));
  EXPECT_FALSE(air_.receive(62, 2, 1004));
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 2, 1000 + 3, 5, Bytes(23, 0x2B))));
  auto b = air_.receive(62, 2, 1000);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, AirChannel::kPch);
}

struct BadCase {
  const char* name;
  Bytes datagram;
};
class BridgeRefuses : public Bridge, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BridgeRefuses, DatagramThatIsNoWholeDownlinkBlock) {
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GetParam().datagram));
  EXPECT_EQ(bridge_.poll(), 0u);
  EXPECT_EQ(bridge_.refused(), 1u);
  EXPECT_EQ(bridge_.waiting(), 0u);
}

Bytes with(Bytes d, std::size_t at, std::uint8_t v) {
  d[at] = v;
  return d;
}
const Bytes kGood = GsmtapFixture::downlink(62, 0, 104, 1, kSi3);

INSTANTIATE_TEST_SUITE_P(Input, BridgeRefuses,
                         ::testing::Values(BadCase{"version3", with(kGood, 0, 3)},
                                           BadCase{"short", Bytes(kGood.begin(), kGood.begin() + 15)},
                                           BadCase{"headerPastEnd", with(kGood, 1, 11)},
                                           BadCase{"typeAbis", with(kGood, 2, 2)},
                                           BadCase{"timeslot8", with(kGood, 3, 8)},
                                           BadCase{"uplink", with(kGood, 4, 0x40)},
                                           BadCase{"arfcn2000", with(with(kGood, 4, 0x07), 5, 0xD0)},
                                           BadCase{"fnPastHyperframe", with(kGood, 8, 0x7F)},
                                           BadCase{"blockOf22", Bytes(kGood.begin(), kGood.end() - 1)},
                                           BadCase{"blockOf24",
                                                   [] {
                                                     Bytes d = kGood;
                                                     d.push_back(0x2B);
                                                     return d;
                                                   }()}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Bridge, UplinkLeavesAsGsmtapUmWithTheUplinkFlag) {
  air_.transmit(62, 0, 51 + 20, AirChannel::kRach, {0x23});
  auto got = net_.received();
  ASSERT_EQ(got.size(), 1u);
  // version 2, 4 words, Um, timeslot 0, ARFCN 62 | uplink, signal -60 dBm, SNR 20, FN 71, RACH, antenna,
  // sub-slot, spare, RA.
  EXPECT_EQ(got[0], (Bytes{2, 4, 1, 0, 0x40, 62, 0xC4, 20, 0, 0, 0, 71, 3, 0, 0, 0, 0x23}));
  EXPECT_EQ(bridge_.sent(), 1u);
}

// Datagrams that waited in the socket: the newest numbers the frames, so the
// handset's current frame is where the network is now, not where it was.
TEST_F(Bridge, NewestOfTheFirstBlocksNumbersTheFrames) {
  for (std::uint32_t fn : {1000u, 1051u, 1102u})
    ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 0, fn + 2, 1, kSi3)));
  EXPECT_EQ(bridge_.poll(), 3u);
  EXPECT_TRUE(bridge_.numbered());
  EXPECT_EQ(board::Air::frame_number(*air_.cell(62), 100), 1104u);
  // A later block leaves the numbering alone.
  handset_frame_ = 200;
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 0, 5000, 1, kSi3)));
  bridge_.poll();
  EXPECT_EQ(board::Air::frame_number(*air_.cell(62), 100), 1104u);
}

// A second cell with a base station of its own: heard on its own downlink
// socket, told apart by ARFCN, its frames numbered by its own blocks (each base
// station counts its own), its uplink sent to its own base station only.
TEST_F(Bridge, FurtherCellHasItsOwnDownlinkNumberingAndUplink) {
  GsmtapFixture second;  // the second cell's base station
  ASSERT_TRUE(second.ok());
  GsmtapBridge::Link link;
  link.downlink_address = "127.0.0.1";
  link.downlink_port = 0;  // a socket of its own on a free port
  link.uplink_address = "127.0.0.1";
  link.uplink_port = second.port();
  std::string error;
  ASSERT_TRUE(bridge_.attach(air_, AirCell{70, 21, 0, -80, 0, 5}, link, &error)) << error;
  const std::uint16_t port70 = bridge_.downlink_port(70);
  ASSERT_NE(port70, 0);
  EXPECT_NE(port70, bridge_.downlink_port(62));
  EXPECT_EQ(bridge_.downlink_port(62), bridge_.downlink_port());
  EXPECT_EQ(bridge_.downlink_port(71), 0);
  EXPECT_FALSE(bridge_.numbered());

  // Each base station at its own frame number in the same handset frame 100.
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 0, 2 * 51 + 2, 1, kSi3)));
  EXPECT_EQ(bridge_.poll(), 1u);
  EXPECT_TRUE(bridge_.numbered(62));
  EXPECT_FALSE(bridge_.numbered(70));
  EXPECT_FALSE(bridge_.numbered());
  ASSERT_TRUE(net_.send_to(port70, GsmtapFixture::downlink(70, 0, 9000 * 51 + 2, 1, kSi3)));
  EXPECT_EQ(bridge_.poll(), 1u);
  EXPECT_TRUE(bridge_.numbered());
  EXPECT_EQ(board::Air::frame_number(*air_.cell(62), 100), 2u * 51 + 2);
  EXPECT_EQ(board::Air::frame_number(*air_.cell(70), 100), 9000u * 51 + 2);
  // Each block on its own ARFCN only.
  EXPECT_TRUE(air_.receive(70, 0, 9000 * 51 + 2));
  EXPECT_FALSE(air_.receive(62, 0, 9000 * 51 + 2));
  EXPECT_FALSE(air_.receive(70, 0, 2 * 51 + 2));
  EXPECT_TRUE(air_.receive(62, 0, 2 * 51 + 2));

  // The uplink of each cell to its own base station.
  air_.transmit(70, 0, 9000 * 51 + 20, AirChannel::kRach, {0x05});
  air_.transmit(62, 0, 2 * 51 + 20, AirChannel::kRach, {0x06});
  const auto to70 = second.received();
  const auto to62 = net_.received();
  ASSERT_EQ(to70.size(), 1u);
  ASSERT_EQ(to62.size(), 1u);
  EXPECT_EQ(to70[0].at(5), 70);
  EXPECT_EQ(to70[0].back(), 0x05);
  EXPECT_EQ(to62[0].at(5), 62);
  EXPECT_EQ(to62[0].back(), 0x06);
}

// A downlink block of a carrier no cell is attached to has no receiver: it is
// refused (and takes no room); the same ARFCN cannot be attached twice.
TEST_F(Bridge, BlocksOfAnUnattachedCarrierAreRefused) {
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(63, 0, 2, 1, kSi3)));
  ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(62, 0, 2, 1, kSi3)));
  EXPECT_EQ(bridge_.poll(), 1u);
  EXPECT_EQ(bridge_.refused(), 1u);
  EXPECT_EQ(bridge_.waiting(), 1u);
  GsmtapBridge::Link link;
  link.downlink_address = "127.0.0.1";
  link.downlink_port = bridge_.downlink_port();
  link.uplink_address = "127.0.0.1";
  std::string error;
  EXPECT_FALSE(bridge_.attach(air_, AirCell{62, 7, 0, -70, 0, 5}, link, &error));
  EXPECT_NE(error.find("attached twice"), std::string::npos) << error;
  link.uplink_address = "not-an-address";
  EXPECT_FALSE(bridge_.attach(air_, AirCell{64, 7, 0, -70, 0, 5}, link, &error));
  EXPECT_NE(error.find("bad uplink address"), std::string::npos) << error;
  link.uplink_address = "127.0.0.1";
  EXPECT_FALSE(bridge_.attach(air_, AirCell{64, 64, 0, -70, 0, 5}, link, &error));  // BSIC out of range
  EXPECT_EQ(air_.cell(64), nullptr);
}

// What a virtual base station reads from an uplink datagram to find its logical
// channel: the GSMTAP channel type (0x80: the SACCH of it) and sub-slot. The
// frames are the uplink's (GSM 05.02 clause 7 table 5): a 51-multiframe
// dedicated channel's uplink lies 15 frames after its downlink, so on a
// combination V timeslot 0 the SDCCH/4 sub-channels are at T3 37, 41, 47 and 0
// (the next multiframe) and their SACCHs at 6 and 10; on an SDCCH/8 timeslot
// sub-channel n is at 15 + 4n and the SACCHs at 47, 0, 4, 8 (A0-A3 after an
// even downlink multiframe, A4-A7 after an odd one). On a TCH/F the SACCH is
// frame 12 of the 26-multiframe on even timeslots, 25 on odd ones.
struct UplinkCase {
  AirChannel kind;
  std::uint8_t ts;
  std::uint32_t fn;
  std::uint8_t combination;
  std::uint8_t chan_type;
  std::uint8_t sub_slot;
};
TEST(BridgeUplinkName, ChannelAndSubSlotOfTheUplinkFrame) {
  const UplinkCase cases[] = {
      {AirChannel::kRach, 0, 20, 5, 0x03, 0},
      {AirChannel::kSdcch, 0, 37, 5, 0x07, 0},
      {AirChannel::kSdcch, 0, 41, 5, 0x07, 1},
      {AirChannel::kSdcch, 0, 47, 5, 0x07, 2},
      {AirChannel::kSdcch, 0, 51 + 0, 5, 0x07, 3},
      {AirChannel::kSdcch, 0, 51 + 6, 5, 0x87, 0},
      {AirChannel::kSdcch, 0, 51 + 10, 5, 0x87, 1},
      {AirChannel::kSdcch, 0, 102 + 6, 5, 0x87, 2},
      {AirChannel::kSdcch, 0, 102 + 10, 5, 0x87, 3},
      {AirChannel::kSdcch, 1, 15, 5, 0x08, 0},
      {AirChannel::kSdcch, 1, 43, 5, 0x08, 7},
      {AirChannel::kSdcch, 1, 47, 5, 0x88, 0},
      {AirChannel::kSdcch, 1, 51 + 0, 5, 0x88, 1},
      {AirChannel::kSdcch, 1, 51 + 8, 5, 0x88, 3},
      {AirChannel::kSdcch, 1, 51 + 47, 5, 0x88, 4},
      {AirChannel::kSdcch, 1, 102 + 8, 5, 0x88, 7},
      {AirChannel::kSdcch, 0, 15, 4, 0x08, 0},  // combination IV: no SDCCH/4 on timeslot 0
      {AirChannel::kTchF, 2, 26 + 12, 5, 0x89, 0},
      {AirChannel::kTchF, 2, 26 + 13, 5, 0x09, 0},
      {AirChannel::kTchF, 3, 26 + 25, 5, 0x89, 0},
      {AirChannel::kTchF, 3, 26 + 12, 5, 0x09, 0},
      // Across the hyperframe's end the parity of the multiframes goes on.
      {AirChannel::kSdcch, 0, 6, 5, 0x87, 2},
  };
  for (const UplinkCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " ts " + std::to_string(c.ts) + " fn " +
                 std::to_string(c.fn));
    const GsmtapBridge::UplinkName n = GsmtapBridge::uplink_name(c.kind, c.ts, c.fn, c.combination);
    EXPECT_EQ(n.chan_type, c.chan_type);
    EXPECT_EQ(n.sub_slot, c.sub_slot);
    const Bytes data(c.kind == AirChannel::kRach ? 1u : 23u, 0x2B);
    const Bytes g = GsmtapBridge::uplink_datagram(868, c.ts, c.fn, c.kind, data, -60, 20, c.combination);
    ASSERT_EQ(g.size(), 16u + data.size());
    EXPECT_EQ(g.at(12), c.chan_type);
    EXPECT_EQ(g.at(14), c.sub_slot);
  }
}

TEST_F(Bridge, WaitingBlocksAreBounded) {
  // More blocks than the bound within the frames kept (every timeslot of many
  // cells), in batches the socket's receive buffer holds.
  GsmtapBridge::Link link;
  link.downlink_address = "127.0.0.1";
  link.downlink_port = bridge_.downlink_port();
  link.uplink_address = "127.0.0.1";
  link.uplink_port = net_.port();
  for (std::uint16_t arfcn = 0; arfcn <= 5; ++arfcn) {
    std::string error;
    ASSERT_TRUE(bridge_.attach(air_, AirCell{arfcn, 7, 0, -70, 0, 5}, link, &error)) << error;
  }
  for (std::uint32_t i = 0; i < GsmtapBridge::kMaxBlocks + 10; ++i) {
    const auto arfcn = static_cast<std::uint16_t>(i / (8 * 100));
    const auto ts = static_cast<std::uint8_t>(i % 8);
    const std::uint32_t fn = i / 8 % 100;
    ASSERT_TRUE(net_.send_to(bridge_.downlink_port(), GsmtapFixture::downlink(arfcn, ts, fn, 2, Bytes(23, 0x2B))));
    if (i % 64 == 63) bridge_.poll();
  }
  bridge_.poll();
  EXPECT_EQ(bridge_.waiting(), GsmtapBridge::kMaxBlocks);
  // The newest stayed.
  AirChannel k{};
  EXPECT_TRUE(bridge_.block(5, 1, 12, k));
}

TEST(BridgePacing, WaitsForTheWallTimeOfEachFrame) {
  using namespace std::chrono;
  GsmtapBridge b;
  GsmtapBridge::Config c;
  c.downlink_address = "127.0.0.1";
  c.downlink_port = 0;
  c.uplink_address = "127.0.0.1";
  ASSERT_TRUE(b.open(c));
  const GsmtapBridge::TimePoint t0{};
  GsmtapBridge::TimePoint now = t0 + seconds(5);
  std::vector<nanoseconds> waits;
  b.set_clock([&] { return now; },
              [&](GsmtapBridge::TimePoint until) {
                waits.push_back(until - (t0 + seconds(5)));
                now = until;
              });
  b.pace(1000);  // the first frame starts the clock
  EXPECT_TRUE(waits.empty());
  b.pace(1001);
  b.pace(1013);  // 26 frames are 120 ms
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0], nanoseconds(4'615'385));
  EXPECT_EQ(waits[1], 13 * nanoseconds(4'615'385));
  // A frame already past is not waited for.
  now += milliseconds(100);
  b.pace(1014);
  EXPECT_EQ(waits.size(), 2u);
  // A frame more than 3 s ahead belongs to another numbering (asked for before
  // the network's first block): pacing starts again there without a wait.
  b.pace(1014 + 1000);
  EXPECT_EQ(waits.size(), 2u);
  b.pace(1014 + 1001);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[2], milliseconds(100) + 14 * nanoseconds(4'615'385));
  // Across the hyperframe's end the frames keep counting.
  GsmtapBridge w;
  ASSERT_TRUE(w.open(c));
  waits.clear();
  now = t0 + seconds(5);
  w.set_clock([&] { return now; },
              [&](GsmtapBridge::TimePoint until) {
                waits.push_back(until - (t0 + seconds(5)));
                now = until;
              });
  w.pace(board::Air::kHyperframe - 1);
  w.pace(1);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], 2 * nanoseconds(4'615'385));
}

// The run is paced by the first cell's numbering: a block or an uplink burst
// of a further cell waits for the wall time of the same handset frame, whatever
// that cell's own frame number; a cell not numbered yet is not waited for.
TEST(BridgePacing, FurtherCellIsPacedOnTheFirstCellsClock) {
  using namespace std::chrono;
  GsmtapFixture net;
  ASSERT_TRUE(net.ok());
  GsmtapBridge b;
  GsmtapBridge::Config c;
  c.downlink_address = "127.0.0.1";
  c.downlink_port = 0;
  c.uplink_address = "127.0.0.1";
  c.uplink_port = net.port();
  ASSERT_TRUE(b.open(c));
  const GsmtapBridge::TimePoint t0{};
  GsmtapBridge::TimePoint now = t0 + seconds(5);
  std::vector<nanoseconds> waits;
  b.set_clock([&] { return now; },
              [&](GsmtapBridge::TimePoint until) {
                waits.push_back(until - now);
                now = until;
              });
  std::uint64_t frame = 0;
  b.set_handset_frame([&] { return frame; });
  board::Air air;
  ASSERT_TRUE(b.attach(air, AirCell{62, 7, 0, -70, 0, 5}));
  GsmtapBridge::Link link;
  link.downlink_address = "127.0.0.1";
  link.downlink_port = b.downlink_port();
  link.uplink_address = "127.0.0.1";
  link.uplink_port = net.port();
  ASSERT_TRUE(b.attach(air, AirCell{70, 21, 0, -80, 0, 5}, link));
  // Cell 70 not numbered yet: its blocks are not waited for.
  AirChannel k{};
  EXPECT_FALSE(b.block(70, 0, 500, k));
  EXPECT_TRUE(waits.empty());
  // Handset frame 0: 62 at its frame 1000 (the pacing starts there), 70 at 300,000.
  ASSERT_TRUE(net.send_to(b.downlink_port(), GsmtapFixture::downlink(62, 0, 1000, 1, kSi3)));
  ASSERT_TRUE(net.send_to(b.downlink_port(), GsmtapFixture::downlink(70, 0, 300'000, 1, kSi3)));
  b.poll();
  ASSERT_TRUE(b.numbered());
  // Cell 70's block of frames 300,010-300,013 ends with handset frame 14: 14 frames later.
  EXPECT_FALSE(b.block(70, 0, 300'010, k));
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], 14 * nanoseconds(4'615'385));
  // Its uplink burst in frame 300,020 goes at the end of handset frame 20: 7 frames after 14.
  air.transmit(70, 0, 300'020, AirChannel::kRach, {0x05});
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[1], 7 * nanoseconds(4'615'385));
  EXPECT_EQ(net.received().size(), 1u);
}

TEST(BridgeOpen, BadAddressIsRefusedWithItsReason) {
  GsmtapBridge b;
  GsmtapBridge::Config c;
  c.downlink_address = "not-an-address";
  std::string error;
  EXPECT_FALSE(b.open(c, &error));
  EXPECT_FALSE(b.is_open());
  EXPECT_NE(error.find("bad address"), std::string::npos);
}

// The groups of a virtual base station (239.193.23.1 down, .2 up) on the
// loopback interface, on free ports. Needs multicast on the loopback interface
// (a network namespace with "ip link set lo multicast on" and a route for
// 224.0.0.0/4); without it the case is skipped, saying so.
TEST(BridgeMulticast, DefaultGroupsCarryBothWays) {
  // The network's end: joined to the uplink group, sending to the downlink group.
  int net = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(net, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(net, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(net, reinterpret_cast<sockaddr*>(&a), &len);
  const std::uint16_t net_port = ntohs(a.sin_port);
  ip_mreq m{};
  ::inet_pton(AF_INET, "239.193.23.2", &m.imr_multiaddr);
  ::inet_pton(AF_INET, "127.0.0.1", &m.imr_interface);
  in_addr itf{};
  ::inet_pton(AF_INET, "127.0.0.1", &itf);
  unsigned char loop = 1;
  if (::setsockopt(net, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0 ||
      ::setsockopt(net, IPPROTO_IP, IP_MULTICAST_IF, &itf, sizeof itf) != 0 ||
      ::setsockopt(net, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) {
    ::close(net);
    GTEST_SKIP() << "no multicast on the loopback interface here";
  }

  GsmtapBridge b;
  GsmtapBridge::Config c;  // the default groups
  c.downlink_port = 0;
  c.uplink_port = net_port;
  c.pacing = false;
  std::string error;
  if (!b.open(c, &error)) {
    ::close(net);
    GTEST_SKIP() << "no multicast on the loopback interface here: " << error;
  }
  board::Air air;
  b.set_handset_frame([] { return std::uint64_t{0}; });
  ASSERT_TRUE(b.attach(air, AirCell{868, 7, 0, -70, 0, 5}));

  sockaddr_in down{};
  down.sin_family = AF_INET;
  down.sin_port = htons(b.downlink_port());
  ::inet_pton(AF_INET, "239.193.23.1", &down.sin_addr);
  const Bytes d = GsmtapFixture::downlink(868, 0, 2, 1, kSi3);
  if (::sendto(net, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&down), sizeof down) !=
      static_cast<ssize_t>(d.size())) {
    ::close(net);
    GTEST_SKIP() << "no multicast route on the loopback interface here";
  }
  auto heard = air.receive(868, 0, 2);
  ASSERT_TRUE(heard);
  EXPECT_EQ(Bytes(heard->data.begin(), heard->data.end()), kSi3);

  air.transmit(868, 0, 20, AirChannel::kRach, {0x05});
  std::array<std::uint8_t, 64> buf{};
  ssize_t n = ::recv(net, buf.data(), buf.size(), MSG_DONTWAIT);
  ::close(net);
  ASSERT_EQ(n, 17);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n),
            (Bytes{2, 4, 1, 0, 0x43, 0x64, 0xC4, 20, 0, 0, 0, 20, 3, 0, 0, 0, 0x05}));
}

// Against a real virtual base station (osmo-bts-virtual with osmo-bsc, cell on
// ARFCN 868 with a combined CCCH, in a network namespace whose loopback carries
// multicast): run with HANDSET_VIRTUAL_BTS=1 inside that namespace. The bridge
// paces in wall time here (a real network runs in real time): the handset
// hears SI3, sends an access burst in a RACH slot and hears its Immediate
// Assignment, whose request reference carries the RA and the burst's frame.
// `scripts/peer-osmo.sh vbts` runs it (CTest peer_osmo_vbts_bridge); the unit-test
// run leaves out *VirtualBts.*.
TEST(BridgeVirtualBts, Si3AndAnImmediateAssignmentForTheAccessBurst) {
  const char* on = std::getenv("HANDSET_VIRTUAL_BTS");
  if (on == nullptr || std::string(on) != "1")
    GTEST_SKIP() << "no virtual base station (scripts/peer-osmo.sh vbts sets HANDSET_VIRTUAL_BTS=1)";
  GsmtapBridge b;
  std::string error;
  ASSERT_TRUE(b.open(GsmtapBridge::Config{}, &error)) << error;
  board::Air air;
  b.set_handset_frame([] { return std::uint64_t{0}; });
  ASSERT_TRUE(b.attach(air, AirCell{868, 63, 0, -70, 0, 5}));
  // The first block numbers the frames (handset frame 0 = the network's frame then).
  const auto t0 = std::chrono::steady_clock::now();
  while (b.poll() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "nothing from the base station";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::uint32_t fn = board::Air::frame_number(*air.cell(868), 0);
  bool si3 = false;
  for (int i = 0; i < 8 * 51 && !si3; ++i, ++fn) {
    auto blk = air.receive(868, 0, fn % board::Air::kHyperframe);
    if (blk && blk->kind == AirChannel::kBcch && blk->data[2] == 0x1B) {
      si3 = true;
      EXPECT_EQ(blk->data[3], 0x00);  // cell identity 1
      EXPECT_EQ(blk->data[4], 0x01);
    }
  }
  ASSERT_TRUE(si3) << "no SI3 in 8 multiframes";
  // A RACH slot of the combined CCCH (t3 = 20).
  std::uint32_t rach = fn + 51 - fn % 51 + 20;
  air.transmit(868, 0, rach % board::Air::kHyperframe, AirChannel::kRach, {0x05});
  bool assigned = false;
  for (fn = rach; fn < rach + 4 * 51 && !assigned; ++fn) {
    auto blk = air.receive(868, 0, fn % board::Air::kHyperframe);
    if (!blk || blk->data[1] != 0x06 || blk->data[2] != 0x3F) continue;
    // Request reference: RA, then T1'/T3/T2 of the access burst's frame (GSM 04.08 10.5.2.30).
    const std::uint8_t* ref = &blk->data[7];
    const std::uint32_t t1 = ref[1] >> 3, t3 = (ref[1] & 7u) << 3 | ref[2] >> 5, t2 = ref[2] & 0x1Fu;
    if (ref[0] != 0x05) continue;
    EXPECT_EQ(t1, (rach / 1326) % 32);
    EXPECT_EQ(t3, rach % 51);
    EXPECT_EQ(t2, rach % 26);
    assigned = true;
  }
  EXPECT_TRUE(assigned) << "no Immediate Assignment for RA 0x05";
}

}  // namespace
