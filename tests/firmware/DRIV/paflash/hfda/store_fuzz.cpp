// Fuzz target: arbitrary content in the parameter store's flash (an image
// file is outside input), given to the start-up reader's parsing on an image
// in memory: sector headers, base copies, chain links and the search for a
// section's newest good copy. Every read stays inside the store's sectors and
// every chain inside its own sector, going upwards. The input lands on the
// five sectors' heads (headers, first copies and links, where damage matters
// most) of a formatted store. The whole start-up with its repairs on such
// images runs in the store's tests: the seed corpus through the full start-up
// (store_test.cpp) and a power cut at every step (powercut_test.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"

namespace {

constexpr std::uint32_t kStore = 0x7A0000, kStoreBytes = 0x50000, kHead = 4096;
std::uint8_t g_image[kStoreBytes];

[[noreturn]] void outside(std::uint32_t a) {
  std::fprintf(stderr, "read at 0x%08X outside the store\n", static_cast<unsigned>(a));
  __builtin_trap();
}
__attribute__((no_sanitize("coverage"))) std::uint16_t half(std::uint32_t a) {
  if (a < kStore || a - kStore > kStoreBytes - 2 || a % 2) outside(a);
  const std::uint8_t* p = g_image + (a - kStore);
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
__attribute__((no_sanitize("coverage"))) std::uint32_t word(std::uint32_t a) {
  if (a < kStore || a - kStore > kStoreBytes - 4 || a % 2) outside(a);
  const std::uint8_t* p = g_image + (a - kStore);
  return static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}
// The image's own reads are the bench, not code under test: no coverage feedback.
__attribute__((no_sanitize("coverage"))) bool erased(std::uint32_t a, std::uint32_t bytes) {
  if (a < kStore || a - kStore > kStoreBytes - bytes) outside(a);
  const std::uint8_t* p = g_image + (a - kStore);
  for (std::uint32_t i = 0; i < bytes; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}
const t_hfd_View kImage = {half, word, erased};

void stop(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X from flash content\n", static_cast<unsigned>(code));
  __builtin_trap();
}

void check(bool ok, const char* what, std::uint32_t a) {
  if (ok) return;
  std::fprintf(stderr, "%s at 0x%08X\n", what, static_cast<unsigned>(a));
  __builtin_trap();
}

// The chains of logical sector n in the sector at `begin`, as the reader
// walks them when it keeps or adopts that sector: each base copy behind the
// one before by its own size field, where this layout puts it when the next
// one would not fit.
void walk(std::uint8_t n, std::uint32_t begin) {
  std::uint32_t end = begin + hfd3_11SizeOfSector(a_SectorType[n]);
  std::uint32_t p = begin + 4, canonical = begin + 4;
  for (int i = 0; a_SectionInSector[n][i] != 0xFF; ++i) {
    std::uint8_t s = a_SectionInSector[n][i];
    std::uint16_t size = hee_SectionSize(s);
    check(p + size + 4u <= end, "base copy outside its sector", p);
    std::uint32_t tail = hfd3_22ChainTail(kImage, p, size, begin, end);
    check(tail >= p && tail + size + 4u <= end, "chain leaves its sector", tail);
    check(tail == p || tail % 4 == 0, "unaligned copy", tail);
    std::uint32_t good = hfd3_23NewestGoodCopy(kImage, s, p, tail, end);
    check(good == HFD_NONE || (good >= p && good <= tail), "good copy outside its chain", good);
    std::uint32_t span = hfd3_24CopySpan(kImage, p, end);
    p += (span ? span : size) + 4u;
    canonical += size + 4u;
    if (a_SectionInSector[n][i + 1] != 0xFF && p + hee_SectionSize(a_SectionInSector[n][i + 1]) + 4u > end)
      p = canonical;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A formatted store, made once by the real start-up on the board's flash, is
  // the ground the input damages.
  static const std::vector<std::uint8_t> formatted = [] {
    p_din3_BlockingStop = stop;
    auto& f = board::the_board().flash;
    f.erase_all();
    hfd3_0ReadLayout();
    for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
    hfd1_41RefreshWorkingCopies();
    return std::vector<std::uint8_t>(f.data() + kStore, f.data() + kStore + kStoreBytes);
  }();
  std::memcpy(g_image, formatted.data(), kStoreBytes);
  for (std::size_t i = 0; i < size; ++i) g_image[(i / kHead) % HFD_NB_PHYSICAL * 0x10000 + i % kHead] = data[i];

  for (std::uint8_t p = 0; p < HFD_NB_PHYSICAL; ++p) {
    std::uint8_t n = 0xFF;
    std::uint32_t a = a_AddressSector[p].v_Address;
    switch (hfd3_20ClassifySector(kImage, p, &n)) {
      case HFD_KIND_VALID:
      case HFD_KIND_COMPLETE:
        check(n < HFD_NB_LOGICAL, "logical sector out of range", a);
        walk(n, a);
        break;
      case HFD_KIND_SUSPECT:
        for (std::uint8_t k = 0; k < HFD_NB_LOGICAL; ++k)
          if (hfd3_21LooksLike(kImage, a, k)) walk(k, a);
        break;
      default:
        break;
    }
  }
  return 0;
}
