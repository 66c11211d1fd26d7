// A power cut at every program and erase step of a scripted sequence of saves
// and a compaction, each followed by a restart: every section comes back with
// its content from before or after the interrupted save, never corrupt and
// never a default where a saved value existed; the store keeps working.
#include <gtest/gtest.h>

#include <array>

#include "store_rig.h"

namespace {

using namespace rig;

constexpr std::uint32_t kStoreStart = 0x7A0000, kStoreBytes = 0x50000;

struct Step {
  std::uint16_t block;
  std::vector<std::uint8_t> data;
};

using Image = std::vector<std::vector<std::uint8_t>>;  // sections' bytes 1..size-1

Image capture() {
  Image im(HEE_NB_SECTIONS);
  for (std::uint8_t s = 1; s < HEE_NB_SECTIONS; ++s) {
    if (hee_SectionSize(s) == 0) continue;
    auto r = ram(s);
    im[s].assign(r.begin() + 1, r.end());
  }
  return im;
}

struct Script {
  std::vector<std::uint8_t> base;  // the store's flash area before the script
  std::vector<Step> steps;
  std::vector<Image> states;          // states[k]: after k steps
  std::vector<std::uint64_t> bounds;  // operations done after k steps
};

void restore(const std::vector<std::uint8_t>& base) {
  flash().power_on();
  std::memcpy(flash().data() + kStoreStart, base.data(), kStoreBytes);
}

void run_steps(const std::vector<Step>& steps, std::vector<std::uint64_t>* bounds, std::vector<Image>* states,
               std::uint64_t op0) {
  for (const Step& st : steps) {
    save(st.block, st.data.data());
    flush();
    if (bounds) bounds->push_back(flash().operations() - op0);
    if (states) states->push_back(capture());
  }
}

Script& script() {
  static Script sc = [] {
    Script s;
    boot();
    // Fill logical sector 1 until a save of the battery section no longer fits.
    std::uint8_t pa = 0;
    while (hfd3_FreeSize(1) >= hee_SectionSize(3) + 4u) {
      ++pa;
      save(0x0501, &pa);
      flush();
    }
    s.base.assign(flash().data() + kStoreStart, flash().data() + kStoreStart + kStoreBytes);
    std::vector<std::uint8_t> bat(ram(3));
    for (std::size_t i = 8; i < bat.size(); ++i) bat[i] = static_cast<std::uint8_t>(i * 7);
    s.steps = {
        {0x1503, {0x11, 0x22, 0x33, 0x44}},  // append in sector 2
        {0x0300, bat},                       // compaction of sector 1
        {0x0501, {0xA5}},                    // append in the new sector 1
        {0x0701, {1, 2, 3, 4}},              // append in sector 3
        {0x1503, {0x55, 0x66, 0x77, 0x88}},  // append in sector 2 again
    };
    restore(s.base);
    boot();
    s.states.push_back(capture());
    std::uint64_t op0 = flash().operations();
    s.bounds.push_back(0);
    run_steps(s.steps, &s.bounds, &s.states, op0);
    return s;
  }();
  return sc;
}

// Cuts the power at operation n of the script, restarts and checks.
void cut_at(std::uint64_t n) {
  Script& sc = script();
  restore(sc.base);
  boot();
  auto effect = static_cast<board::NorFlash::CutEffect>(n % 3);
  flash().inject_power_cut_at(n, effect);
  flash().set_power_cut_handler([] { throw PowerCut{}; });
  bool cut = false;
  try {
    run_steps(sc.steps, nullptr, nullptr, 0);
  } catch (const PowerCut&) {
    cut = true;
  }
  flash().set_power_cut_handler(nullptr);
  ASSERT_TRUE(cut) << n;
  std::size_t k = 1;
  while (sc.bounds[k] < n) ++k;  // the cut fell into step k
  flash().power_on();
  boot();
  Image now = capture();
  for (std::uint8_t s = 1; s < HEE_NB_SECTIONS; ++s) {
    if (now[s].empty()) continue;
    bool before = now[s] == sc.states[k - 1][s], after = now[s] == sc.states[k][s];
    ASSERT_TRUE(before || after) << "cut at " << n << " (step " << k << ", effect " << int(effect) << "), section "
                                 << int(s);
    ASSERT_EQ(hee0_43ReadStatus(s), HEE_STATUS_VALID) << n << " section " << int(s);
  }
  // The store goes on working from there (checked at every fifth cut: each
  // check is one more save pass and start).
  if (n % 5 != 0) return;
  const std::uint8_t v[4] = {0xDE, 0xAD, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  save(0x1503, v);
  const std::uint8_t b = 0x3C;
  save(0x0501, &b);
  flush();
  boot();
  ASSERT_EQ(std::memcmp(hfd2_30ReadBlockNameInRamImage(0x1503), v, 4), 0) << n;
  ASSERT_EQ(*hfd2_30ReadBlockNameInRamImage(0x0501), b) << n;
}

// The operations of the script are split over a few cases so each stays short.
class PowerCut : public ::testing::TestWithParam<int> {};
constexpr int kSlices = 6;
// Every step is cut in the normal build; the sanitizer build (memory safety of
// the same paths, ten times slower) cuts every fifth.
#ifdef HANDSET_ASAN
constexpr int kStride = 5;
#else
constexpr int kStride = 1;
#endif

TEST_P(PowerCut, EveryProgramAndEraseStep) {
  Script& sc = script();
  std::uint64_t total = sc.bounds.back();
  ASSERT_GT(total, 2000u);  // the compaction copies the whole sector
  if (GetParam() == 0) {
    std::printf("script: %llu operations, step ends:", static_cast<unsigned long long>(total));
    for (auto b : sc.bounds) std::printf(" %llu", static_cast<unsigned long long>(b));
    std::printf("\n");
  }
  for (std::uint64_t n = 1 + GetParam(); n <= total; n += kSlices * kStride) cut_at(n);
}

INSTANTIATE_TEST_SUITE_P(Slices, PowerCut, ::testing::Range(0, kSlices));

TEST(PowerCutScript, HasAppendsAndOneCompaction) {
  Script& sc = script();
  EXPECT_EQ(sc.states.size(), sc.steps.size() + 1);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x0501), 0xA5);
  EXPECT_EQ(sc.states[2][3][8 - 1], 56);  // byte 8 of the battery section = 8 * 7
}

}  // namespace
