// The fuzz targets' bodies over seeded inputs in the normal build (the sanitizer build runs
// them too): random octets, and inputs built from the pieces that reach deep states (class 1
// command lines, HDLC status blocks with flags and frames, message and data blocks). Nothing
// restarts the handset (the blocking stop traps) and every call closes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fax_fuzz.h"

namespace {

using Input = std::vector<std::uint8_t>;

// A downlink block of the network for NetworkInput: length control, then the area's octets.
void AddBlock(Input& in, std::uint8_t type, std::uint8_t fill, std::uint8_t repeat) {
  const std::uint8_t n = 26;
  in.push_back(static_cast<std::uint8_t>((repeat << 6) | n));
  in.push_back(25);
  in.push_back(type);
  for (int i = 0; i < n - 2; ++i) in.push_back(fill);
}

TEST(FaxFuzz, RandomOctetsFromThePcNeverRestartTheHandset) {
  fax_fuzz::NewKernel();
  std::mt19937 r(3);
  for (int round = 0; round < 300; ++round) {
    Input in(1 + r() % 400);
    for (auto& b : in) b = static_cast<std::uint8_t>(r());
    // Often real command text, so that the parser's deeper paths are reached.
    const std::string lines[] = {"AT+FTH=3\r", "\xFF\x13\x83\x00\x06\x00\x10\x03", "AT+FTM=96\r", "AT+FRH=3;+FRM=96\r"};
    for (std::size_t at = 1; at + 20 < in.size(); at += 40) {
      const std::string& l = lines[r() % 4];
      in[at] = static_cast<std::uint8_t>(l.size() | ((r() % 3) << 6));
      std::copy(l.begin(), l.end(), in.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    fax_fuzz::CommandInput(in.data(), in.size());
    ASSERT_EQ(p_fax, nullptr);
  }
}

TEST(FaxFuzz, AnyNetworkBlocksNeverRestartTheHandset) {
  fax_fuzz::NewKernel();
  std::mt19937 r(5);
  for (int round = 0; round < 300; ++round) {
    Input in{static_cast<std::uint8_t>(r())};
    for (int piece = 0; piece < 40; ++piece) {
      switch (r() % 5) {
        case 0:  // random octets
          for (int i = 0; i < 30; ++i) in.push_back(static_cast<std::uint8_t>(r()));
          break;
        case 1:  // flags, then a frame's worth of random line octets
          AddBlock(in, 1, 0x7E, 2);
          AddBlock(in, 1, static_cast<std::uint8_t>(r()), static_cast<std::uint8_t>(r() % 4));
          break;
        case 2:  // message frames, data
          AddBlock(in, static_cast<std::uint8_t>(2 + r() % 3), static_cast<std::uint8_t>(r()), 3);
          break;
        case 3:  // a command or a channel change
          in.push_back(static_cast<std::uint8_t>(0xF8 + r() % 8));
          in.push_back(static_cast<std::uint8_t>(r()));
          break;
        default:  // a synchronisation block
          AddBlock(in, 0, 0x7C, static_cast<std::uint8_t>(r() % 4));
          break;
      }
    }
    fax_fuzz::NetworkInput(in.data(), in.size());
    ASSERT_EQ(p_fax, nullptr);
  }
}

}  // namespace
