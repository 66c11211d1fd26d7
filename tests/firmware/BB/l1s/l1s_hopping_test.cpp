// Frequency hopping and the frame-number split against libosmogsm's GSM 05.02
// implementation (an independent oracle).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include "l1_frame.h"
#include "l1s.h"

namespace {

// The allocation table as hopping uses it: index i holds MA entry i mod N
// (entries numbered 0..N-1 so the result is the MAI itself).
void install(std::uint8_t n, std::uint8_t hsn, std::uint8_t maio) {
  s_l1s_Gl.ma_length = n;
  s_l1s_Gl.hsn = hsn;
  s_l1s_Gl.maio = maio;
  for (std::size_t i = 0; i < L1S_MA_TABLE_SIZE; ++i) s_l1s_Gl.ma[i] = static_cast<std::uint16_t>(i % n);
  std::uint16_t nbin = 0;
  while ((1u << nbin) <= n) ++nbin;  // NBIN = INTEGER(log2(N) + 1)
  s_l1s_Gl.twoNbinLessOne = static_cast<std::uint16_t>((1u << nbin) - 1);
}

TEST(Hopping, PseudoRandomSequenceMatchesGsm0502) {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  const std::uint32_t fns[] = {0, 1, 50, 51, 1325, 1326, 26 * 51 * 7 + 13, 42431, 42432, 1000003, 2715647};
  for (std::uint8_t hsn = 1; hsn < 64; ++hsn) {
    for (std::uint8_t n = 1; n <= 64; ++n) {
      for (std::uint8_t maio = 0; maio < n; maio = static_cast<std::uint8_t>(maio + (n > 8 ? 7 : 1))) {
        install(n, hsn, maio);
        for (std::uint32_t fn : fns) {
          l1_rig::set_frame(fn);
          gsm_time t{};
          gsm_fn2gsmtime(&t, fn);
          const std::uint16_t want = gsm0502_hop_seq_gen(&t, hsn, maio, n, nullptr);
          ASSERT_EQ(l1s6_10CalcPermHop(), want)
              << "HSN " << int(hsn) << " N " << int(n) << " MAIO " << int(maio) << " FN " << fn;
        }
      }
    }
  }
}

TEST(Hopping, FrameNumberSplitMatchesGsm0502) {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  for (std::uint32_t fn = 0; fn < 2715648; fn += 997) {
    l1_rig::set_frame(fn);
    gsm_time t{};
    gsm_fn2gsmtime(&t, fn);
    ASSERT_EQ(s_l1s_Gl.t1, t.t1) << fn;
    ASSERT_EQ(s_l1s_Gl.t2, t.t2) << fn;
    ASSERT_EQ(s_l1s_Gl.t3, t.t3) << fn;
  }
}

}  // namespace
