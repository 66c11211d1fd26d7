// CSN.1 bit codec: reads, L/H bits, writes, padding, and reads that reach past
// the buffer's end (which must never touch memory past it).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "l23guf.h"
#include "l23lint.h"

namespace {

struct GetRow {
  std::vector<std::uint8_t> bytes;
  std::uint32_t at;
  std::uint32_t n;
  std::uint32_t value;
};

TEST(BitCodec, ReadsFieldsMsbFirstAndAdvancesTheCursor) {
  const GetRow rows[] = {
      {{0x03, 0x80}, 6, 3, 7},                              // last two bits of octet 0, first of octet 1
      {{0x12, 0x34, 0x56, 0x78, 0x9A}, 4, 32, 0x23456789},  // 32 bits over five octets
      {{0xAB, 0xCD}, 0, 12, 0xABC},                         // aligned start, cut end
      {{0xAB, 0xCD}, 8, 8, 0xCD},                           // one whole octet
      {{0x1F}, 3, 5, 0x1F},                                 // ends on the octet boundary
      {{0x80}, 0, 1, 1},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 32, 0xFFFFFFFF},
  };
  for (const GetRow& r : rows) {
    std::uint32_t cursor = r.at;
    bool overrun = false;
    EXPECT_EQ(
        lint03_01Get1to32Bits(r.bytes.data(), &cursor, r.n, static_cast<std::uint32_t>(r.bytes.size() * 8), &overrun),
        r.value)
        << r.n << " bits at " << r.at;
    EXPECT_EQ(cursor, r.at + r.n);
    EXPECT_FALSE(overrun);
  }
}

TEST(BitCodec, LhBitsCompareWithThePaddingPattern) {
  const struct {
    std::uint8_t octet;
    bool h;
  } rows[] = {{0x2B, false}, {0xD4, true}};
  for (const auto& r : rows) {
    std::uint32_t cursor = 0;
    bool overrun = false;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(lint03_02InterperateLHvalue(&r.octet, &cursor, 8, &overrun), r.h)
          << std::hex << int(r.octet) << " bit " << i;
    EXPECT_EQ(cursor, 8u);
    EXPECT_FALSE(overrun);
  }
}

struct PutRow {
  std::vector<std::uint8_t> before;
  std::int32_t at;
  std::uint32_t value;
  std::uint32_t n;
  std::uint32_t max;
  std::int32_t result;
  std::vector<std::uint8_t> after;
};

TEST(BitCodec, WritesFieldsAndRefusesOverflow) {
  const PutRow rows[] = {
      {{0x00, 0x00}, 3, 0x1F, 5, 2, 8, {0x1F, 0x00}},
      {{0x00, 0x00}, 8, 0x1FF, 9, 2, -1, {0x00, 0x00}},  // would pass the second octet: nothing written
      {{0, 0, 0, 0, 0}, 4, 0x23456789, 32, 5, 36, {0x02, 0x34, 0x56, 0x78, 0x90}},
      {{0xC0, 0x00}, 2, 0x5, 3, 2, 5, {0xE8, 0x00}},              // ORed behind the bits already written
      {{0x00, 0xFF, 0xFF}, 0, 0xA, 4, 3, 4, {0xA0, 0x00, 0x00}},  // the octets behind are stored, not ORed
      {{0x00}, -1, 1, 1, 1, -1, {0x00}},                          // a refused position stays refused
      {{0x00}, 0, 1, 0, 1, -1, {0x00}},                           // no width
  };
  for (const PutRow& r : rows) {
    std::vector<std::uint8_t> b = r.before;
    EXPECT_EQ(lint03_04Put1to32Bits(b.data(), r.at, r.value, r.n, r.max), r.result) << r.n << " bits at " << r.at;
    EXPECT_EQ(b, r.after) << r.n << " bits at " << r.at;
  }
}

TEST(BitCodec, LayerThreeWriterOrsAndAnswersZeroOnOverflow) {
  const struct {
    std::vector<std::uint8_t> before;
    std::uint32_t at, value, n, max, result;
    std::vector<std::uint8_t> after;
  } rows[] = {
      {{0x00, 0xFF}, 0, 0xA, 4, 2, 4, {0xA0, 0xFF}},  // the rest of the buffer is kept
      {{0x00, 0x00}, 3, 0x1F, 5, 2, 8, {0x1F, 0x00}},
      {{0x00, 0x00}, 8, 0x1FF, 9, 2, 0, {0x00, 0x00}},
      {{0, 0, 0, 0, 0}, 4, 0x23456789, 32, 5, 36, {0x02, 0x34, 0x56, 0x78, 0x90}},
  };
  for (const auto& r : rows) {
    std::vector<std::uint8_t> b = r.before;
    EXPECT_EQ(guf5_12Put1to32Bits(b.data(), r.at, r.value, r.n, r.max), r.result) << r.n << " bits at " << r.at;
    EXPECT_EQ(b, r.after) << r.n << " bits at " << r.at;
  }
}

TEST(BitCodec, PaddingFillsFromThePositionToTheEnd) {
  const struct {
    std::vector<std::uint8_t> before;
    std::int32_t at;
    std::vector<std::uint8_t> after;
  } rows[] = {
      {{0xC0}, 2, {0xEB}},
      {{0x00, 0xF0, 0x00}, 12, {0x00, 0xFB, 0x2B}},
      {{0x12, 0x34}, 0, {0x2B, 0x2B}},
      {{0x12, 0x34}, 16, {0x12, 0x34}},  // at the end: nothing
      {{0x12, 0x34}, -1, {0x12, 0x34}},  // after a refused write: nothing
  };
  for (const auto& r : rows) {
    std::vector<std::uint8_t> b = r.before;
    lint03_05PadRemainingBits(r.at, b.data(), static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(b, r.after) << "from " << r.at;
  }
}

// Two octets at the very end of a mapped page, the next page inaccessible: a
// read of octet 2 would end the test with a fault.
class GuardedBuffer {
 public:
  GuardedBuffer(std::uint8_t a, std::uint8_t b) {
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    base_ = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(base_, MAP_FAILED);
    EXPECT_EQ(::mprotect(static_cast<char*>(base_) + page_, page_, PROT_NONE), 0);
    data_ = static_cast<std::uint8_t*>(base_) + page_ - 2;
    data_[0] = a;
    data_[1] = b;
  }
  ~GuardedBuffer() { ::munmap(base_, 2 * page_); }
  const std::uint8_t* data() const { return data_; }

 private:
  std::size_t page_ = 0;
  void* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

TEST(BitCodec, ReadsPastTheEndGivePaddingAndSetTheFlagWithoutTouchingMemory) {
  GuardedBuffer buf(0xFF, 0x50);
  const struct {
    std::uint32_t length_bits, at, n, value;
    bool overrun;
  } rows[] = {
      {12, 8, 4, 0x5, false},           // exactly up to the end
      {12, 8, 8, 0x5B, true},           // 4 bits held, then the padding's 1011 at 12-15
      {16, 16, 8, 0x2B, true},          // a whole octet past the end is the padding octet
      {16, 100, 32, 0xB2B2B2B2, true},  // far past: the pattern from bit 4 of 0x2B
      {16, 0, 16, 0xFF50, false},
      {16, 0, 0, 0, true},  // no width: nothing read, cursor kept
      {16, 0, 33, 0, true},
  };
  for (const auto& r : rows) {
    std::uint32_t cursor = r.at;
    bool overrun = false;
    EXPECT_EQ(lint03_01Get1to32Bits(buf.data(), &cursor, r.n, r.length_bits, &overrun), r.value)
        << r.n << " bits at " << r.at << " of " << r.length_bits;
    EXPECT_EQ(overrun, r.overrun) << r.n << " bits at " << r.at;
    EXPECT_EQ(cursor, (r.n >= 1 && r.n <= 32) ? r.at + r.n : r.at);
  }
  // L/H past the end reads L, sets the flag and still advances.
  std::uint32_t cursor = 16;
  bool overrun = false;
  EXPECT_FALSE(lint03_02InterperateLHvalue(buf.data(), &cursor, 16, &overrun));
  EXPECT_TRUE(overrun);
  EXPECT_EQ(cursor, 17u);
  // The flag is sticky: a later read within the buffer does not clear it.
  cursor = 0;
  EXPECT_EQ(lint03_01Get1to32Bits(buf.data(), &cursor, 8, 16, &overrun), 0xFFu);
  EXPECT_TRUE(overrun);
}

}  // namespace
