// The network's transparent interworking service (GSM 04.21 RA0 into the 12 kbit/s channel,
// GSM 07.01): characters per 20 ms block by the user rate, synchronisation until the handset's
// first data block, the status lines, flow control both ways, and what it refuses of the
// handset's blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/net_iwf.h"

namespace {

using V = std::vector<std::uint8_t>;

board::IwfBearer Bearer(std::uint8_t rate, std::uint8_t data_bits = 8, std::uint8_t stop_bits = 1,
                        std::uint8_t parity = 3) {
  board::IwfBearer b;
  b.user_rate = rate;
  b.data_bits = data_bits;
  b.stop_bits = stop_bits;
  b.parity = parity;
  return b;
}

// A data block from the handset: octet 0 = 1 + characters, the status octet, the characters.
board::IwfBlock Up(const V& chars, std::uint8_t status = 0x00) {
  board::IwfBlock b{};
  b[0] = static_cast<std::uint8_t>(1 + chars.size());
  b[1] = status;
  for (std::size_t i = 0; i < chars.size(); ++i) b[2 + i] = chars[i];
  return b;
}

TEST(IwfTransparent, CharactersPerBlockFollowTheUserRate) {
  // Bits of a 20 ms block: rate × 20 ms; a character of 1 start, the data bits, parity unless
  // none, the stop bits. 9,600 bit/s with 10-bit characters: 192 bits = 19.2 characters a block.
  struct Case {
    const char* what;
    board::IwfBearer bearer;
    std::vector<unsigned> pattern;  // characters of the first blocks, in turn
  };
  const Case cases[] = {
      {"9,600 8N1", Bearer(5), {20, 19, 19, 19, 19, 20, 19, 19, 19, 19}},
      {"300 8N1", Bearer(1), {1, 1, 0, 1, 0, 1, 1, 0, 1, 0}},
      {"1,200 8N1 (2.4 a block)", Bearer(2), {3, 2, 3, 2, 2, 3, 2, 3, 2, 2}},
      {"4,800 7E1 (9.6 a block)", Bearer(4, 7, 1, 2), {10, 10, 9, 10, 9, 10, 10, 9, 10, 9}},
      {"2,400 8O2 (12-bit characters, 4 a block)", Bearer(3, 8, 2, 0), {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    board::IwfTransparent t(k.bearer);
    t.uplink_block(Up({}));  // the handset's first data block
    ASSERT_TRUE(t.synchronised());
    V plenty(1000, 0x55);
    ASSERT_EQ(t.from_remote(plenty.data(), plenty.size()), plenty.size());
    std::vector<unsigned> got;
    for (std::size_t i = 0; i < k.pattern.size(); ++i) {
      board::IwfBlock rx{};
      t.downlink_block(rx);
      got.push_back(rx[0] - 1u);
      EXPECT_EQ(rx[1], 0x00);  // SA, SB, X ON, no break
    }
    EXPECT_EQ(got, k.pattern);
  }
}

TEST(IwfTransparent, SynchronisesUntilTheHandsetSendsDataThenCarriesTheStreamBothWays) {
  board::IwfTransparent t(Bearer(5));
  V to_remote;
  t.to_remote = [&](const std::uint8_t* d, std::size_t n) { to_remote.insert(to_remote.end(), d, d + n); };
  V from(100);
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_EQ(t.from_remote(from.data(), from.size()), from.size());
  // The handset's synchronisation frame (0x80 0) and empty areas leave the network synchronising:
  // bit 7 of octet 0, lines OFF, no characters.
  for (const board::IwfBlock& up : {board::IwfBlock{0x80, 0x00}, board::IwfBlock{}}) {
    board::IwfBlock rx{};
    t.downlink_block(rx);
    EXPECT_EQ(rx[0], 0x80);
    EXPECT_EQ(rx[1], 0xE0);
    t.uplink_block(up);
    EXPECT_FALSE(t.synchronised());
  }
  EXPECT_EQ(t.queued(), from.size());
  t.uplink_block(Up({'a', 'b', 'c'}));
  EXPECT_TRUE(t.synchronised());
  EXPECT_EQ(to_remote, (V{'a', 'b', 'c'}));
  V down;
  for (int i = 0; i < 8; ++i) {
    board::IwfBlock rx{};
    t.downlink_block(rx);
    ASSERT_LT(rx[0], 0x80);
    down.insert(down.end(), rx.begin() + 2, rx.begin() + 1 + rx[0]);
  }
  EXPECT_EQ(down, from) << "in order, nothing lost or repeated";
  // A block short of characters restarts the pattern: the next full one carries 20.
  t.from_remote(from.data(), 40);
  board::IwfBlock rx{};
  t.downlink_block(rx);
  EXPECT_EQ(rx[0], 21);
}

TEST(IwfTransparent, FlowControlBreaksAndMalformedBlocks) {
  board::IwfTransparent t(Bearer(5));
  V to_remote;
  t.to_remote = [&](const std::uint8_t* d, std::size_t n) { to_remote.insert(to_remote.end(), d, d + n); };
  t.uplink_block(Up({}));
  // The remote party fills the queue: what passes it is left to the caller.
  V big(board::IwfTransparent::kQueue + 10, 0x41);
  EXPECT_EQ(t.from_remote(big.data(), big.size()), board::IwfTransparent::kQueue);
  EXPECT_EQ(t.from_remote(big.data(), 1), 0u);
  // The handset's X OFF (bit 5 of its status) holds the characters back; ON again releases them.
  t.uplink_block(Up({}, 0x20));
  board::IwfBlock rx{};
  t.downlink_block(rx);
  EXPECT_EQ(rx[0], 1);
  EXPECT_EQ(t.queued(), board::IwfTransparent::kQueue);
  t.uplink_block(Up({}, 0x00));
  t.downlink_block(rx);
  EXPECT_EQ(rx[0], 21);
  // A break block (status bit 0, octet 2 the character times) carries no characters.
  board::IwfBlock brk{};
  brk[0] = 2;
  brk[1] = 0x01;
  brk[2] = 5;
  t.uplink_block(brk);
  EXPECT_EQ(t.breaks(), 1u);
  EXPECT_TRUE(to_remote.empty());
  // Lengths with bit 7 set, or passing the area, are not taken past it.
  board::IwfBlock odd{};
  odd[0] = 0xC5;
  t.uplink_block(odd);
  EXPECT_TRUE(to_remote.empty());
  board::IwfBlock longest{};
  longest[0] = 127;
  for (std::size_t i = 2; i < longest.size(); ++i) longest[i] = static_cast<std::uint8_t>(i);
  t.uplink_block(longest);
  EXPECT_EQ(to_remote.size(), longest.size() - 2);
}

// The bearer walk (GSM 04.08 10.5.4.5) as the interworking function reads it, and the element a
// scripted call sends read back the same.
TEST(IwfBearer, DecodesWhatAServiceCarriesAndRoundTripsItsOwnElement) {
  using S = board::IwfBearer::Service;
  const V transparent = {0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0x80};
  auto b = board::IwfBearer::decode(transparent.data(), transparent.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->service, S::kTransparent);
  EXPECT_EQ(b->user_rate, 5);
  EXPECT_EQ(b->bits_per_character(), 10u);
  EXPECT_EQ(b->channel_mode(), 0x03);
  EXPECT_EQ(b->encode(), transparent);
  // Extension octets 3a and 5a are stepped over.
  const V ext = {0x21, 0x80, 0x88, 0x01, 0x80, 0x21, 0x15, 0x63, 0x80};
  b = board::IwfBearer::decode(ext.data(), ext.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->itc, 1);
  EXPECT_EQ(b->ce, 0);
  // Speech, empty or truncated at every octet: no service.
  const V speech = {0xA0};
  EXPECT_FALSE(board::IwfBearer::decode(speech.data(), speech.size()));
  for (std::size_t n = 0; n < transparent.size(); ++n)
    EXPECT_FALSE(board::IwfBearer::decode(transparent.data(), n)) << n;
  EXPECT_FALSE(board::IwfBearer::decode(nullptr, 7));
}

}  // namespace
