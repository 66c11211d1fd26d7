// LLC frames without the processes (3GPP TS 44.064 6, 8.8, A.2): the analysis of received
// frames, the UI receive window, the overflow counter of deciphering, the frame job's fields
// and the ciphering input, against the standard's formats and libosmogsm's input function.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "llc_frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame of n octets: address, first control octet, zeros.
Bytes Sized(std::size_t n, std::uint8_t address, std::uint8_t control) {
  Bytes b(n, 0);
  b[0] = address;
  b[1] = control;
  return b;
}

struct AnalysisCase {
  const char* name;
  Bytes frame;  // address to FCS
  std::uint8_t type;
  std::uint8_t frmr;      // FRMR reason outside ABM (0: released without answer)
  std::uint16_t seq = 0;  // N(S) or N(U)
  std::uint16_t nr = 0;
  std::uint8_t bitmap = 0;
};

TEST(LlcFrameCodec, AnalysisFollowsTheFormatsAndLengths) {
  // N201-I 20, N201-U 10 keep the length limits small.
  const AnalysisCase cases[] = {
      {"4 octets", {0x41, 0xE4, 0, 0}, LL_INVALID_FRAME, 0},
      {"DISC of 5", {0x43, 0xF4, 0, 0, 0}, LL_DISC_FRAME, 0},
      {"DISC of 6", {0x43, 0xF4, 0, 0, 0, 0}, LL_INVALID_UNUMBERED_FRAME_LGTH, 5},
      {"DM of 5", {0x43, 0xE1, 0, 0, 0}, LL_DM_FRAME, 0},
      {"SABM at N201-U + 5", Sized(15, 0x43, 0xF7), LL_SABM_FRAME, 0},
      {"SABM past N201-U + 5", Sized(16, 0x43, 0xF7), LL_INVALID_UNUMBERED_FRAME_LGTH, 5},
      {"unknown M", {0x43, 0xE2, 0, 0, 0}, LL_INVALID_CONTROL_FIELD, 4},
      {"FRMR of 15", Sized(15, 0x43, 0xE8), LL_FRMR_FRAME, 0},
      {"FRMR of 16", Sized(16, 0x43, 0xE8), LL_INVALID_UNUMBERED_FRAME_LGTH, 5},
      {"UI N(U) 300 E PM", {0x03, 0xC4, 0xB3, 1, 0, 0, 0}, LL_UI_FRAME, 0, 300},
      {"UI of 5", {0x03, 0xC0, 0x00, 0, 0}, LL_INVALID_FRAME, 0},
      {"UI past N201-U + 6", Bytes{0x03, 0xC0, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0},
       LL_INVALID_UI_FRAME_LGTH, 0},
      {"RR N(R) 257", {0x43, 0x84, 0x04, 0, 0, 0}, LL_RR_FRAME, 0, 0, 257},
      {"RNR of 7", {0x43, 0x80, 0x02, 0, 0, 0, 0}, LL_INVALID_SUPERVISORY_FRAME_LGTH, 5},
      {"SACK with 2 bitmap octets", {0x43, 0x80, 0x0B, 0x40, 0x80, 0, 0, 0}, LL_SACK_FRAME, 0, 0, 2, 2},
      {"SACK without bitmap", {0x43, 0x80, 0x0B, 0, 0, 0}, LL_INVALID_SACK_LGTH, 0},
      {"I N(S) 17 N(R) 3 RR", {0x43, 0x01, 0x10, 0x0C, 'a', 0, 0, 0}, LL_RRI_FRAME, 0, 17, 3},
      {"I at N201-I + 7", Sized(27, 0x43, 0x00), LL_RRI_FRAME, 0},
      {"I past N201-I + 7", Sized(28, 0x43, 0x00), LL_INVALID_I_FRAME_LGTH, 2},
      {"SACKI K 0", {0x43, 0x00, 0x00, 0x03, 0x00, 0x80, 'a', 0, 0, 0}, LL_SACKI_FRAME, 0, 0, 0, 1},
      {"SACKI K past the frame", {0x43, 0x00, 0x00, 0x03, 0x05, 0x80, 'a', 0, 0}, LL_INVALID_SACKI_LGTH, 0},
  };
  for (const AnalysisCase& c : cases) {
    SCOPED_TRACE(c.name);
    t_ll_FrameDescription d;
    const u8 t = llm01_14AnalyseDownlinkFrameType(c.frame.data(), static_cast<u16>(c.frame.size()), 20, 10, &d);
    EXPECT_EQ(int(t), int(c.type));
    EXPECT_EQ(int(ll_FrmrReason(t, false)), int(c.frmr));
    if (c.frmr != 0) {
      EXPECT_EQ(int(ll_FrmrReason(t, true)), c.frmr + 8);
    }
    if (t == LL_UI_FRAME || t <= LL_SACK_FRAME) {
      EXPECT_EQ(d.v_SndSequenceNb, c.seq);
      EXPECT_EQ(d.v_RcvSequenceNb, c.nr);
      EXPECT_EQ(d.v_SACKBitmapLgth, c.bitmap);
    }
  }
}

TEST(LlcFrameCodec, UiHeaderAndFcsCoverage) {
  u8 h[3];
  ll_WriteUIHeader(h, 7, 511, true, false);
  EXPECT_EQ(Bytes(h, h + 3), (Bytes{0x07, 0xC7, 0xFE}));
  // 44.064 5.5a: an unprotected frame's FCS covers the header and the first N202 = 4 octets.
  EXPECT_EQ(ll_UIFcsCoverage(2, false), 5);
  EXPECT_EQ(ll_UIFcsCoverage(100, false), 7);
  EXPECT_EQ(ll_UIFcsCoverage(100, true), 103);
}

TEST(LlcFrameCodec, UiWindowDropsDuplicatesOnly) {
  t_ll_UIRcvState s;
  ll_InitUIRcv(&s);
  s.v_VUR = 10;
  struct Step {
    std::uint16_t nu;
    bool delivered;
    std::uint16_t vur;
  };
  const Step steps[] = {{12, true, 13},  {11, true, 13}, {11, false, 13}, {10, true, 13},
                        {10, false, 13}, {53, true, 54}, {22, true, 54}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.nu);
    EXPECT_EQ(ll_TakeUI(&s, st.nu), st.delivered);
    EXPECT_EQ(s.v_VUR, st.vur);
  }
  // After N(U) 53 (V(UR) + 40) and 22: every entry below 53 but 22 is not received.
  for (unsigned k = 1; k < 32; ++k) EXPECT_EQ(s.a_RcvUIBuffer[k], k == 31 ? LL_UI_RECEIVED : LL_UI_NOT_RECEIVED) << k;
  ll_InitUIRcv(&s);
  s.v_VUR = 500;
  EXPECT_TRUE(ll_TakeUI(&s, 5));  // across the wrap: in sequence
  EXPECT_EQ(s.v_VUR, 6);
  EXPECT_TRUE(ll_TakeUI(&s, 499));  // 19 below: still in the window, never received
  EXPECT_FALSE(ll_TakeUI(&s, 499));
}

TEST(LlcFrameCodec, DownlinkOverflowCounter) {
  struct Case {
    std::uint16_t nu, vur;
    std::uint32_t oc, used, stored;
  };
  const Case cases[] = {
      {511, 511, 1024, 1024, 1536},  // the last N(U) of a cycle
      {3, 100, 512, 1024, 1024},     // wrapped past 511
      {500, 10, 1024, 512, 1024},    // a late frame of the cycle before
      {50, 40, 512, 512, 512},
  };
  for (const Case& c : cases) {
    u32 stored = 0;
    EXPECT_EQ(llm02_17UpdateOC_UI_Dn(c.nu, c.vur, c.oc, &stored), c.used) << c.nu;
    EXPECT_EQ(stored, c.stored) << c.nu;
  }
}

// libosmogsm's gprs_cipher_gen_input_ui / _i, loaded at run time as the oracle.
template <class F>
F Osmo(const char* name) {
  static void* h = [] {
    void* p = dlopen("libosmogsm.so", RTLD_NOW | RTLD_LOCAL);
    if (p == nullptr) p = dlopen("libosmogsm.so.18", RTLD_NOW | RTLD_LOCAL);
    return p;
  }();
  if (h == nullptr) return nullptr;
  return reinterpret_cast<F>(dlsym(h, name));
}

TEST(LlcFrameCodec, CipheringInputAsLibosmogsmComputesIt) {
  using InputUi = std::uint32_t (*)(std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t);
  using InputI = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);
  const auto ui = Osmo<InputUi>("gprs_cipher_gen_input_ui");
  const auto i = Osmo<InputI>("gprs_cipher_gen_input_i");
  ASSERT_NE(ui, nullptr) << "libosmogsm has no gprs_cipher_gen_input_ui";
  ASSERT_NE(i, nullptr);
  // SAPI 3, IOV-UI 0, N(U) 5, OC 512.
  EXPECT_EQ(ll_CipherInputUI(0, 3, 5, 512), (3u << 27) + 0x80000000u + 5 + 512);
  struct Case {
    std::uint32_t iov;
    std::uint8_t sapi;
    std::uint16_t lfn;
    std::uint32_t oc;
  };
  const Case cases[] = {{0, 3, 5, 512}, {0x12345678, 1, 511, 0}, {0xFFFFFFFF, 11, 7, 1024}, {0x0BADF00D, 7, 0, 512}};
  for (const Case& c : cases) {
    EXPECT_EQ(ll_CipherInputUI(c.iov, c.sapi, c.lfn, c.oc), ui(c.iov, c.sapi, c.lfn, c.oc)) << c.iov;
    EXPECT_EQ(ll_CipherInputI(c.iov, c.lfn, c.oc), i(c.iov, c.lfn, c.oc)) << c.iov;
  }
}

TEST(LlcFrameCodec, FrameJobFieldsByFrameClass) {
  u8 frame[16] = {};
  const u8 kc[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  t_dsp_LLCParam j;
  llm02_14FillDSPTreatmentParam(&j, frame, 3, 5, LL_DIR_UP, 10, true, LL_JOB_UI, 0, kc, 3, 5, 512);
  EXPECT_EQ(j.v_NbFrameBytes, 10);
  EXPECT_EQ(j.v_NbFCSBytes, 5);
  EXPECT_EQ(j.v_CipherAlgo, 1);
  EXPECT_EQ(j.v_CipherStartOffset, 3);
  EXPECT_EQ(j.v_Input, (3u << 27) + 0x80000000u + 517);
  EXPECT_EQ(j.a_Kc[0], 0x0123);
  EXPECT_EQ(j.a_Kc[3], 0xCDEF);
  // U and S frames are never ciphered, whatever is asked.
  for (u8 cls : {LL_JOB_U, LL_JOB_S}) {
    llm02_14FillDSPTreatmentParam(&j, frame, 3, 7, LL_DIR_DOWN, 10, true, cls, 0, kc, 3, 5, 512);
    EXPECT_EQ(j.v_CipherAlgo, 0);
    EXPECT_EQ(j.v_Input, 0u);
    EXPECT_EQ(j.v_CipherStartOffset, 0);
    EXPECT_EQ(j.v_Direction, LL_DIR_DOWN);
  }
}

}  // namespace
