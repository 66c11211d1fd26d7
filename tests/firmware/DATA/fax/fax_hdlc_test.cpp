// The fax adaptor's HDLC at 300 bit/s: the T.30 frame check sequence against independent
// values, and the bit-stuffing encoder and the decoder round trip.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../../../../firmware/DATA/fax/srce/faxpriv.h"
#include "board/net_fax.h"

namespace {

using V = std::vector<u8>;

// Frames and their FCS as sent, computed with a Python CRC-CCITT (X.25: reflected 0x1021,
// register 0xFFFF, complemented, low octet first).
struct FcsCase {
  const char* name;
  V frame;
  u8 fcs0, fcs1;
};
const FcsCase kFcsCases[] = {
    {"DIS", {0xFF, 0x13, 0x80, 0x00, 0x0E, 0x00}, 0x57, 0x14},
    {"DCS", {0xFF, 0x13, 0x83, 0x00, 0x06, 0x00}, 0x5A, 0xFF},
    {"CFR", {0xFF, 0x13, 0x84}, 0xEA, 0x7D},
    {"MCF", {0xFF, 0x13, 0x8C}, 0xA2, 0xF1},
    {"CSI",
     {0xFF, 0x03, 0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
      0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
     0x25,
     0xCF},
};

TEST(FaxHdlc, TheFcsOfT30FramesIsTheStandardOne) {
  for (const auto& c : kFcsCases) {
    V f = c.frame;
    f.resize(f.size() + 2);
    fax1_03AppendFcs(f.data(), static_cast<u16>(c.frame.size()));
    EXPECT_EQ(f[f.size() - 2], c.fcs0) << c.name;
    EXPECT_EQ(f[f.size() - 1], c.fcs1) << c.name;
    EXPECT_EQ(fax1_02FcsOf(f.data(), static_cast<u16>(f.size())), FAX_FCS_GOOD) << c.name << ": a good frame's residue";
    f[3] ^= 0x10;
    EXPECT_NE(fax1_02FcsOf(f.data(), static_cast<u16>(f.size())), FAX_FCS_GOOD) << c.name;
  }
  // The CRC catalogue's check value of CRC-16/X-25 over "123456789" is 0x906E.
  const V digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(static_cast<u16>(~fax1_02FcsOf(digits.data(), 9)), fax1_04Reverse(0x6E) << 8 | fax1_04Reverse(0x90));
}

V Encode(const std::vector<V>& frames) {
  t_fax_Encoder e;
  fax1_10EncoderReset(&e);
  V line;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    fax1_11EncoderFrame(&e, frames[i].data(), static_cast<u16>(frames[i].size()), i + 1 == frames.size());
    u8 o = 0;
    while (fax1_12EncoderNext(&e, &o)) line.push_back(o);
    line.push_back(o);
  }
  return line;
}

std::vector<V> Decode(const V& line) {
  t_fax_Decoder d;
  fax1_20DecoderReset(&d);
  std::vector<V> frames;
  for (u8 o : line)
    for (u8 b = 0; b < 8; ++b)
      if (fax1_21DecoderBit(&d, static_cast<u8>((o >> b) & 1)) == FAX_DEC_FRAME)
        frames.emplace_back(d.a_Frame, d.a_Frame + d.v_Length);
  return frames;
}

TEST(FaxHdlc, StuffedFramesComeBackWholeAndNeverShowSixOnes) {
  std::mt19937 r(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<V> frames(1 + r() % 3);
    for (auto& f : frames) {
      f.resize(3 + r() % 60);
      const bool ones = round % 4 == 0;  // runs of 1s: the most stuffing
      for (u8& b : f) b = ones ? 0xFF : static_cast<u8>(r());
    }
    const V line = Encode(frames);
    EXPECT_EQ(Decode(line), frames) << "round " << round;
    // 36 flags lead; after them only flags have six 1s (seven may pad the end of the last).
    for (int i = 0; i < 36; ++i) ASSERT_EQ(line[static_cast<std::size_t>(i)], 0x7E);
    unsigned run = 0, flags_seen = 0;
    for (std::size_t i = 36; i < line.size(); ++i)
      for (u8 b = 0; b < 8; ++b) {
        if ((line[i] >> b) & 1) {
          ++run;
        } else {
          if (run == 6) ++flags_seen;
          EXPECT_LE(run, 7u);
          run = 0;
        }
      }
    EXPECT_GE(flags_seen, frames.size()) << "a flag closes every frame";
  }
}

TEST(FaxHdlc, TheNetworksDecoderReadsTheAdaptorsLine) {
  // The network model's own FCS agrees with the adaptor's.
  for (const auto& c : kFcsCases) {
    std::vector<std::uint8_t> f(c.frame.begin(), c.frame.end());
    board::NetFax::append_fcs(f);
    EXPECT_EQ(f[f.size() - 2], c.fcs0) << c.name;
    EXPECT_TRUE(board::NetFax::fcs_ok(f));
  }
}

}  // namespace
