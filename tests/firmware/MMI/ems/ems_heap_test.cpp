// The EMS engine's heap (4-byte headers, sizes rounded to 8 plus 4, first fit cut
// from the end of a hole, merge on release), its byte and string utilities, its
// software timers, time-stamp conversion, locales and default platform hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "emsdevice.h"
#include "emsheap.h"

namespace {

alignas(8) u8 g_area[65536];

// The heap's lists read from the headers in the area ({next u16, size u16}
// before each block); the headers may lie in poisoned memory under the
// sanitizer, so they are read without its checks.
struct Block {
  u16 offset;
  u16 size;
};
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAW_READ __attribute__((no_sanitize_address, noinline))
#endif
#endif
#if !defined(RAW_READ) && defined(__SANITIZE_ADDRESS__)
#define RAW_READ __attribute__((no_sanitize_address, noinline))
#endif
#ifndef RAW_READ
#define RAW_READ
#else
#define EMS_TEST_ASAN 1
#endif
RAW_READ std::vector<Block> Walk(u16 head) {
  std::vector<Block> out;
  for (u16 b = head; b != 0 && out.size() < 20000;) {
    const u8* h = gMemMgr.fpHeapBase + b;
    out.push_back({b, static_cast<u16>(h[2] | (h[3] << 8))});
    b = static_cast<u16>(h[0] | (h[1] << 8));
  }
  return out;
}

class EmsHeap : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemMgr_Initialise(g_area, sizeof g_area), 1); }
};

u16 Taken(const void* p) { return static_cast<u16>(MemMgr_BlockSize(p) + 4); }

TEST_F(EmsHeap, AFreshHeapIsOneHoleAndSizesRoundToEightPlusTheHeader) {
  EXPECT_EQ(MemMgr_BytesInHoles(), 65532);
  EXPECT_EQ(MemMgr_BytesInBlocks(), 0);
  EXPECT_EQ(MemMgr_LargestAvailableMemory(), 65528u);
  EXPECT_EQ(MemMgr_TotalAvailableMemory(), 65528u);
  ASSERT_EQ(Walk(gMemMgr.fhHoles.head).size(), 1u);
  EXPECT_EQ(Walk(gMemMgr.fhHoles.head)[0].offset, 4);

  // Each request alone in a fresh heap: rounded up to 8, plus the 4-byte header,
  // cut from the end of the hole.
  struct Case {
    u32 request;
    u16 block;
  };
  const Case cases[] = {{0, 12}, {1, 12}, {8, 12}, {9, 20}, {16, 20}, {17, 28}, {100, 108}};
  for (const Case& c : cases) {
    ASSERT_EQ(MemMgr_Initialise(g_area, sizeof g_area), 1);
    void* p = MemMgr_Allocate(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(Taken(p), c.block) << c.request;
    EXPECT_EQ(static_cast<u8*>(p) - 4 + c.block, g_area + 65536) << c.request;
    EXPECT_EQ(MemMgr_BytesInBlocks(), c.block);
    EXPECT_EQ(MemMgr_BytesInHoles(), 65532 - c.block);
  }
  // One after the other: every block still starts right below the one before,
  // and its data stay aligned for the host's pointers (a block whose data would
  // not be takes 4 bytes more).
  ASSERT_EQ(MemMgr_Initialise(g_area, sizeof g_area), 1);
  u8* below = g_area + 65536;
  for (const Case& c : cases) {
    auto* p = static_cast<u8*>(MemMgr_Allocate(c.request));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p - 4 + Taken(p), below) << c.request;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(void*), 0u) << c.request;
    EXPECT_TRUE(Taken(p) == c.block || (alignof(void*) > 4 && Taken(p) == c.block + 4)) << c.request;
    below = p - 4;
  }
}

TEST_F(EmsHeap, RequestsAboveTheLimitAndBadAreasAreRefused) {
  EXPECT_EQ(MemMgr_Allocate(65001), nullptr);
  EXPECT_EQ(MemMgr_BytesInHoles(), 65532);
  void* big = MemMgr_Allocate(65000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Taken(big), 65004);
  EXPECT_EQ(MemMgr_Allocate(600), nullptr);  // 528 bytes are left
  MemMgr_Deallocate(big);
  MemMgr_Deallocate(nullptr);
  EXPECT_EQ(MemMgr_BytesInHoles(), 65532);
  EXPECT_EQ(MemMgr_BlockSize(nullptr), 0);

  EXPECT_EQ(MemMgr_Initialise(nullptr, 1024), 0);
  EXPECT_EQ(MemMgr_Initialise(g_area + 2, 1024), 0);
  EXPECT_EQ(MemMgr_Initialise(g_area, 4), 0);
  alignas(8) static u8 bigger[65540];
  EXPECT_EQ(MemMgr_Initialise(bigger, sizeof bigger), 0);
  ASSERT_EQ(MemMgr_Initialise(g_area, 1023), 1);  // rounded down to 1,020
  EXPECT_EQ(MemMgr_BytesInHoles(), 1016);
}

TEST_F(EmsHeap, ThreeNeighboursFreedInAnyOrderMergeIntoOneHole) {
  int order[] = {0, 1, 2};
  do {
    ASSERT_EQ(MemMgr_Initialise(g_area, sizeof g_area), 1);
    void* p[3] = {MemMgr_Allocate(20), MemMgr_Allocate(30), MemMgr_Allocate(40)};
    for (int i : order) MemMgr_Deallocate(p[i]);
    const std::vector<Block> holes = Walk(gMemMgr.fhHoles.head);
    ASSERT_EQ(holes.size(), 1u) << order[0] << order[1] << order[2];
    EXPECT_EQ(holes[0].size, 65532);
    EXPECT_EQ(gMemMgr.fhHoles.count, 1);
    EXPECT_EQ(gMemMgr.fhBlocks.count, 0);
  } while (std::next_permutation(order, order + 3));
}

TEST_F(EmsHeap, FirstFitTakesTheLowestHoleThatIsLargeEnough) {
  ASSERT_EQ(MemMgr_Initialise(g_area, 1024), 1);
  auto* a = static_cast<u8*>(MemMgr_Allocate(40));
  auto* b = static_cast<u8*>(MemMgr_Allocate(8));
  auto* c = static_cast<u8*>(MemMgr_Allocate(40));
  auto* d = static_cast<u8*>(MemMgr_Allocate(8));
  EXPECT_GT(a, b);
  EXPECT_GT(b, c);
  EXPECT_GT(c, d);
  MemMgr_Deallocate(a);
  MemMgr_Deallocate(c);
  // Holes in address order: the rest below d, then c's and a's. The rest comes first.
  auto* e = static_cast<u8*>(MemMgr_Allocate(40));
  EXPECT_LT(e, d);
  MemMgr_Deallocate(e);
  // The rest almost filled: a 40-byte request then takes the lower freed hole, c's.
  auto* fill = static_cast<u8*>(MemMgr_Allocate(MemMgr_LargestAvailableMemory() - 24));
  ASSERT_NE(fill, nullptr);
  ASSERT_LT(Walk(gMemMgr.fhHoles.head)[0].size, 48);
  EXPECT_EQ(MemMgr_Allocate(40), c);
  MemMgr_Deallocate(b);
  MemMgr_Deallocate(d);
  MemMgr_Deallocate(c);
  MemMgr_Deallocate(fill);
  EXPECT_EQ(gMemMgr.fhHoles.count, 1);
  EXPECT_EQ(MemMgr_BytesInHoles(), 1020);
}

TEST_F(EmsHeap, ReallocationKeepsTheContentsAndAFailureKeepsTheOldBlock) {
  auto* p = static_cast<u8*>(MemMgr_Allocate(10));
  for (int i = 0; i < 10; ++i) p[i] = static_cast<u8>(i + 1);
  auto* q = static_cast<u8*>(MemMgr_Reallocate(p, 100));
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i], i + 1);
  EXPECT_EQ(MemMgr_Reallocate(q, 65001), nullptr);
  EXPECT_EQ(q[9], 10);  // still allocated and whole
  auto* r = static_cast<u8*>(MemMgr_Reallocate(q, 4));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[3], 4);
  auto* s = static_cast<u8*>(MemMgr_Reallocate(nullptr, 5));
  EXPECT_NE(s, nullptr);
  MemMgr_Deallocate(r);
  MemMgr_Deallocate(s);
  EXPECT_EQ(MemMgr_BytesInHoles(), 65532);
}

// Random allocate, free and reallocate sequences: after every step the lists are
// ordered as specified, no two blocks overlap, every block lies inside the area,
// the counters match the lists, holes and blocks cover the area exactly, no two
// holes touch, and every live block still holds what was written into it.
TEST_F(EmsHeap, RandomSequencesKeepTheInvariants) {
  std::mt19937 rng(20261229);
  struct Live {
    u8* p;
    u32 n;
    u8 fill;
  };
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(MemMgr_Initialise(g_area, sizeof g_area), 1);
    std::vector<Live> live;
    for (int step = 0; step < 600; ++step) {
      const int op = static_cast<int>(rng() % 10);
      if (op < 5 || live.empty()) {
        const u32 n = rng() % 4 == 0 ? rng() % 6000 : rng() % 200;
        auto* p = static_cast<u8*>(MemMgr_Allocate(n));
        if (p == nullptr) {
          // Refused only when no hole holds the block (with its alignment padding).
          EXPECT_LT(MemMgr_LargestAvailableMemory(), ((n + 7) / 8 * 8 > 8 ? (n + 7) / 8 * 8 : 8u) + 4);
          continue;
        }
        const u8 fill = static_cast<u8>(rng());
        std::memset(p, fill, n);
        live.push_back({p, n, fill});
      } else if (op < 8) {
        const size_t i = rng() % live.size();
        for (u32 k = 0; k < live[i].n; ++k) ASSERT_EQ(live[i].p[k], live[i].fill);
        MemMgr_Deallocate(live[i].p);
        live.erase(live.begin() + static_cast<long>(i));
      } else {
        const size_t i = rng() % live.size();
        const u32 n = rng() % 300;
        auto* q = static_cast<u8*>(MemMgr_Reallocate(live[i].p, n));
        if (q == nullptr) continue;
        const u32 kept = std::min(n, live[i].n);
        for (u32 k = 0; k < kept; ++k) ASSERT_EQ(q[k], live[i].fill);
        std::memset(q, live[i].fill, n);
        live[i].p = q;
        live[i].n = n;
      }
      const std::vector<Block> holes = Walk(gMemMgr.fhHoles.head);
      const std::vector<Block> blocks = Walk(gMemMgr.fhBlocks.head);
      ASSERT_EQ(holes.size(), gMemMgr.fhHoles.count);
      ASSERT_EQ(blocks.size(), gMemMgr.fhBlocks.count);
      ASSERT_EQ(blocks.size(), live.size());
      u32 hole_bytes = 0, block_bytes = 0;
      for (size_t i = 0; i < holes.size(); ++i) {
        hole_bytes += holes[i].size;
        if (i > 0) {
          ASSERT_LT(holes[i - 1].offset, holes[i].offset) << "free list out of address order";
          ASSERT_LT(holes[i - 1].offset + holes[i - 1].size, holes[i].offset) << "touching holes not merged";
        }
      }
      for (const Block& b : blocks) block_bytes += b.size;
      ASSERT_EQ(hole_bytes, MemMgr_BytesInHoles());
      ASSERT_EQ(block_bytes, MemMgr_BytesInBlocks());
      ASSERT_EQ(hole_bytes + block_bytes, 65532u);
      std::vector<Block> all = holes;
      all.insert(all.end(), blocks.begin(), blocks.end());
      std::sort(all.begin(), all.end(), [](const Block& a, const Block& b) { return a.offset < b.offset; });
      u32 at = 4;
      for (const Block& b : all) {
        ASSERT_EQ(b.offset, at) << "gap or overlap";
        ASSERT_EQ(b.size % 4, 0);
        at += b.size;
      }
      ASSERT_EQ(at, 65536u);
      for (const Live& l : live) ASSERT_GE(MemMgr_BlockSize(l.p), l.n);
    }
  }
}

#ifdef EMS_TEST_ASAN
// Under the sanitizer the heap lies over poisoned memory: only what a caller
// asked for is open, so a read past a block or after its release stops.
TEST_F(EmsHeap, TheSanitizerStopsReadsPastABlockAndAfterItsRelease) {
  ASSERT_NE(MemMgr_Allocate(16), nullptr);  // at the area's end, so the next one has a block above it
  auto* p = static_cast<volatile u8*>(MemMgr_Allocate(16));
  p[15] = 1;
  EXPECT_DEATH((void)p[16], "AddressSanitizer: use-after-poison");
  auto* q = static_cast<volatile u8*>(MemMgr_Allocate(8));
  MemMgr_Deallocate(const_cast<u8*>(q));
  EXPECT_DEATH((void)q[0], "AddressSanitizer: use-after-poison");
}
#endif

TEST(EmsBytes, CopiesMovesAndComparisons) {
  u8 a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 5}, c[5] = {9, 2, 3, 4, 5}, d[5] = {1, 2, 7, 4, 5};
  EXPECT_EQ(MEM_CMP(a, b, 5), 5u);
  EXPECT_EQ(MEM_CMP(a, c, 5), 0u);
  EXPECT_EQ(MEM_CMP(a, d, 5), 2u);
  u8 m[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  MEM_MOV(m + 2, m, 5);  // destination above the source: copied backwards
  const u8 up[8] = {1, 2, 1, 2, 3, 4, 5, 8};
  EXPECT_EQ(std::memcmp(m, up, 8), 0);
  u8 n[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  MEM_MOV(n, n + 2, 5);
  const u8 down[8] = {3, 4, 5, 6, 7, 6, 7, 8};
  EXPECT_EQ(std::memcmp(n, down, 8), 0);
  MEM_SET(n, 0xAA, 3);
  EXPECT_EQ(n[2], 0xAA);
  EXPECT_EQ(n[3], 6);
}

std::vector<u16> U(const char* s) {
  std::vector<u16> v;
  for (; *s != 0; ++s) v.push_back(static_cast<u8>(*s));
  v.push_back(0);
  return v;
}
std::string A(const u16* t) {
  std::string s;
  for (; t != nullptr && *t != 0; ++t) s += static_cast<char>(*t);
  return s;
}

TEST_F(EmsHeap, StringUtilitiesTable) {
  EXPECT_EQ(FindChar(U("hello").data(), 'l'), 2);
  EXPECT_EQ(FindChar(U("hello").data(), 'z'), -1);
  EXPECT_EQ(GetStringChars(U("abc").data()), 3);
  EXPECT_EQ(GetStringChars(nullptr), 0);
  EXPECT_EQ(DetermineStringLength(U("abcdef").data(), 4), 4);
  EXPECT_EQ(DetermineStringLength(U("ab").data(), 4), 2);
  EXPECT_TRUE(StringCompare(U("abc").data(), U("abc").data()));
  EXPECT_FALSE(StringCompare(U("abc").data(), U("abd").data()));
  EXPECT_FALSE(StringCompare(U("abc").data(), U("ab").data()));
  EXPECT_TRUE(IsADigit('0'));
  EXPECT_TRUE(IsADigit('9'));
  EXPECT_FALSE(IsADigit('a'));

  struct UCase {
    const char* text;
    u16 n;
    bool ok;
    u16 value;
  };
  for (const UCase& c : {UCase{"1234", 4, true, 1234}, UCase{"12a4", 4, false, 0}, UCase{"65535", 5, true, 65535},
                         UCase{"123", 2, true, 12}}) {
    u16 v = 7;
    EXPECT_EQ(StringToUnsignedInteger(U(c.text).data(), c.n, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  struct SCase {
    const char* text;
    u16 n;
    bool ok;
    s16 value;
  };
  for (const SCase& c :
       {SCase{"-42", 3, true, -42}, SCase{"+17", 3, true, 17}, SCase{"4x", 2, false, 0}, SCase{"12", 5, true, 12}}) {
    s16 v = 7;
    EXPECT_EQ(StringToSignedWord(U(c.text).data(), c.n, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  struct FCase {
    const char* text;
    bool ok;
    double value;
  };
  for (const FCase& c : {FCase{"3.25", true, 3.25}, FCase{"-0.5", true, -0.5}, FCase{"12", true, 12.0},
                         FCase{"1.2x", false, 0}, FCase{"", false, 0}}) {
    double v = 9;
    const std::vector<u16> t = U(c.text);
    EXPECT_EQ(StringToFloatingPoint(t.data(), static_cast<u16>(t.size() - 1), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  u16* s = nullptr;
  ASSERT_TRUE(SignedWordToString(-32768, &s));
  EXPECT_EQ(A(s), "-32768");
  MemMgr_Deallocate(s);
  u16* br = AppendNumberInBrackets(U("Inbox").data(), 12);
  EXPECT_EQ(A(br), "Inbox(12)");
  MemMgr_Deallocate(br);
  u16* ap = AppendString(nullptr, U("x").data());
  EXPECT_EQ(A(ap), "x");
  MemMgr_Deallocate(ap);
  EXPECT_EQ(AppendString(nullptr, nullptr), nullptr);

  const u8 be[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(BinaryToUnsignedInteger(be, 2), 0x1234);
  EXPECT_EQ(BinaryToUnsignedDword(be, 4), 0x12345678u);
  EXPECT_EQ(DetermineHexCharacter(10), 'A');
  EXPECT_EQ(DetermineHexCharacter(99), 'F');

  u8 bcd[8] = {};
  u8 len = 0;
  ASSERT_TRUE(Convert8BitPhoneStrToSemiOctet(reinterpret_cast<const u8*>("12345"), bcd, &len));
  EXPECT_EQ(len, 5);
  EXPECT_EQ(bcd[0], 0x21);
  EXPECT_EQ(bcd[1], 0x43);
  EXPECT_EQ(bcd[2], 0xF5);

  u16 out[k_FormatOutputChars + 1];
  FormatOutputString2(out, U("%d of %d").data(), 3, 12);
  EXPECT_EQ(A(out), "3 of 12");
  FormatOutputString1(out, U("left: %d").data(), -5);
  EXPECT_EQ(A(out), "left: -5");
  const std::string longer(100, 'x');
  EXPECT_EQ(FormatOutputString1(out, U(longer.c_str()).data(), 1), k_FormatOutputChars);

  u8 narrow[4];
  ConvertUcs2To8BitString(U("abc").data(), 3, narrow);
  EXPECT_STREQ(reinterpret_cast<char*>(narrow), "abc");
  u16* wide = nullptr;
  EXPECT_EQ(ConvertStringTo16Bit(reinterpret_cast<const u8*>("hey"), 3, &wide), 6);
  EXPECT_EQ(A(wide), "hey");
  MemMgr_Deallocate(wide);
  EXPECT_EQ(MemMgr_BytesInBlocks(), 0);  // every string above was given back
}

TEST_F(EmsHeap, AnExhaustedHeapGivesNullsNotStops) {
  while (MemMgr_Allocate(1000) != nullptr) {
  }
  while (MemMgr_Allocate(8) != nullptr) {
  }
  u16* s = nullptr;
  EXPECT_FALSE(SignedWordToString(5, &s));
  EXPECT_EQ(CreateCopyString(U("abc").data()), nullptr);
  EXPECT_EQ(AppendNumberInBrackets(U("a").data(), 1), nullptr);
  EXPECT_EQ(Convert8BitStringToUcs2(reinterpret_cast<const u8*>("a"), 1, nullptr), nullptr);
}

TEST(EmsTimers, TenSlotsOneFiresACheckAndEachCheckIsTenMilliseconds) {
  for (u8 i = 1; i <= k_EmsTimerCount; ++i) TM_KillTimer(i);
  u8 numbers[k_EmsTimerCount];
  for (u8 i = 0; i < k_EmsTimerCount; ++i) numbers[i] = TM_CreateTimer(1000, 0);
  for (u8 i = 0; i < k_EmsTimerCount; ++i) EXPECT_EQ(numbers[i], i + 1);
  EXPECT_EQ(TM_CreateTimer(50, 0), 0);  // all ten slots are used
  for (u8 i = 1; i <= k_EmsTimerCount; ++i) TM_KillTimer(i);
  TM_KillTimer(0);
  TM_KillTimer(11);  // ignored

  const u8 a = TM_CreateTimer(30, 0), b = TM_CreateTimer(30, 1), c = TM_CreateTimer(50, 1);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  ASSERT_EQ(c, 3);
  EXPECT_EQ(TM_CheckTimers(), 0);  // 10 ms
  EXPECT_EQ(TM_CheckTimers(), 0);  // 20 ms
  EXPECT_EQ(TM_CheckTimers(), 1);  // 30 ms: both due, the lower fires
  EXPECT_EQ(TM_CheckTimers(), 2);  // 40 ms: the other one, still due
  EXPECT_EQ(TM_CheckTimers(), 3);  // 50 ms
  // Timer 2 fired 10 ms late and restarts with that excess: due again at 60 ms. Timer 1 is gone.
  EXPECT_EQ(TM_CheckTimers(), 2);  // 60 ms
  EXPECT_EQ(TM_CheckTimers(), 0);  // 70 ms
  EXPECT_EQ(TM_CheckTimers(), 0);  // 80 ms
  EXPECT_EQ(TM_CheckTimers(), 2);  // 90 ms
  EXPECT_EQ(DeviceTimers[0].interval, 0u);
  EXPECT_EQ(TM_CreateTimer(10, 0), 1);  // the freed slot is taken again
  for (u8 i = 1; i <= k_EmsTimerCount; ++i) TM_KillTimer(i);
}

TEST(EmsTime, SecondsSince1970BecomeCalendarTime) {
  struct Case {
    u32 seconds;
    EmsTimeStamp want;
  };
  // Values from the POSIX calendar (date -u -d @SECONDS).
  const Case cases[] = {{0, {1970, 1, 1, 0, 0, 0}},
                        {951782400, {2000, 2, 29, 0, 0, 0}},
                        {951868799, {2000, 2, 29, 23, 59, 59}},
                        {1709251199, {2024, 2, 29, 23, 59, 59}},
                        {1735689599, {2024, 12, 31, 23, 59, 59}},
                        {4102444800u, {2100, 1, 1, 0, 0, 0}},
                        {4107456000u, {2100, 2, 28, 0, 0, 0}},
                        {4107542400u, {2100, 3, 1, 0, 0, 0}}};
  for (const Case& c : cases) {
    EmsTimeStamp t{};
    TM_ConvertTimeStamp(&t, c.seconds);
    EXPECT_EQ(t.year, c.want.year) << c.seconds;
    EXPECT_EQ(t.month, c.want.month) << c.seconds;
    EXPECT_EQ(t.day, c.want.day) << c.seconds;
    EXPECT_EQ(t.hour, c.want.hour) << c.seconds;
    EXPECT_EQ(t.minute, c.want.minute) << c.seconds;
    EXPECT_EQ(t.second, c.want.second) << c.seconds;
  }
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_TRUE(isLeapYear(2024));
}

TEST(EmsResources, LocalesGlyphsAndTheDefaultHooks) {
  EXPECT_STREQ(Locale_GetMnemonic(0), "FR");
  EXPECT_EQ(Locale_GetCode(0), 250);
  EXPECT_STREQ(Locale_GetMnemonic(1), "EN");
  EXPECT_EQ(Locale_GetCode(1), 826);
  EXPECT_EQ(Locale_GetCode(2), 65535);
  EXPECT_EQ(Locale_GetMnemonic(2), nullptr);
  EXPECT_EQ(Locale_CurrentIndex(), 255);  // the handset names no language to the engine
  for (u8 i = 0; i < k_EmsGlyphCount; ++i) {
    const EmsGlyph* g = GetGlyph(i);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, 1);
    EXPECT_EQ(g->width, 8);
    EXPECT_EQ(g->height, 8);
  }
  EXPECT_EQ(GetGlyph(16), nullptr);
  EXPECT_EQ(GetResourceString(133), nullptr);
  EXPECT_EQ(GetErrorString(1), nullptr);
  // No time, no clipboard, no phone book entry, no persistence.
  EXPECT_EQ(DeviceGetTime(), 0u);
  EXPECT_EQ(DeviceQueryClipboard(), 0u);
  EXPECT_EQ(DevicePersistMemory(nullptr, 0), 1u);
  EXPECT_EQ(DevicePhoneBookFindFirstName(nullptr, nullptr), 1u);
  EXPECT_EQ(DevicePhoneBook(), 5u);
}

}  // namespace
