// The post-mortem data of a blocking error while the DSP runs with a cipher
// key: the exchange log, the layer-1 area and the DSP's memory reach the data
// flash, and no word of the key is among them.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/board.h"
#include "din_harness.h"
#include "dsp.h"

namespace {

using namespace din_test;

TEST(DspDump, BlockingErrorAfterCipherInitLeavesNoKeyInTheFlashDump) {
  auto dir = fresh_dir("dspdump");
  // Key words that neither the log nor the DSP's memory pattern hold otherwise.
  static const std::uint16_t kKey[4] = {0x6A5B, 0x1A58, 0x0A59, 0x3A5E};
  ASSERT_EQ(blocking_error_in_child(
                dir, 0x3C000777,
                [] {
                  DSP7_0InitAll(0);
                  const t_dsp_CipherInit c{{0x3A, 0x5E, 0x0A, 0x59, 0x1A, 0x58, 0x6A, 0x5B}, 100, 20, 30, 1};
                  DSP7_8CtrlCipherInit(&c);
                  DSP0_3Send();
                  auto& ev = board::the_board().events;
                  ev.run_until(ev.now() + 2 * board::kCyclesPerFrame);
                  DSP0_3Send();
                }),
            kExitWatchdog);
  power_on(dir);
  // The regions hold the RAM words as they lie in memory (this host: low byte first).
  auto word = [](std::uint32_t a) {
    std::uint16_t b = hw_read16(a);
    return static_cast<std::uint16_t>(b >> 8 | b << 8);
  };
  // The dump image: 18,432 words framed by 0xBAFE; the log of 8,192 words.
  EXPECT_EQ(word(DIN_DUMP_DSP_IMAGE), 0xBAFE);
  EXPECT_EQ(word(DIN_DUMP_DSP_IMAGE + 2 * (DSP_DUMP_WORDS - 1)), 0xBAFE);
  struct Region {
    std::uint32_t base, bytes;
  };
  bool cipher_logged = false;
  for (Region r : {Region{DIN_DUMP_DSP_IMAGE, DIN_DUMP_DSP_IMAGE_SIZE}, Region{DIN_DUMP_HWL, DIN_DUMP_HWL_SIZE},
                   Region{DIN_DUMP_L1, DIN_DUMP_L1_SIZE}})
    for (std::uint32_t o = 0; o < r.bytes; o += 2) {
      std::uint16_t w = word(r.base + o);
      for (std::uint16_t k : kKey) ASSERT_NE(w, k) << std::hex << "at 0x" << r.base + o;
      if (r.base == DIN_DUMP_HWL && w == 0x010E && word(r.base + o + 6) == 0xB44B) cipher_logged = true;
    }
  EXPECT_TRUE(cipher_logged) << "the cipher record is in the log, its key words zero";
}

}  // namespace
