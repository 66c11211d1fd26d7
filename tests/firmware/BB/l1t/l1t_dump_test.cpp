// The playback area after a blocking error: the error handler saves it to
// data flash, and a cipher order recorded before leaves no key byte there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "din_harness.h"
#include "board/board.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1t.h"

namespace {

using namespace din_test;

// Key bytes that nothing else in the area holds.
constexpr std::uint8_t kKey[8] = {0xC3, 0x5A, 0x96, 0xE1, 0x7B, 0x2D, 0xF4, 0x48};

TEST(PlaybackDump, BlockingErrorAfterCipherOrdersLeavesNoKeyByteInTheFlash) {
  auto dir = fresh_dir("l1tdump");
  ASSERT_EQ(blocking_error_in_child(dir, 0x130B1903,
                                    [] {
                                      l1t0_4InitTrace();
                                      dsp7_0InitAll(0);
                                      t_dsp_CipherInit c{};
                                      std::memcpy(c.CipherKey, kKey, 8);
                                      c.T1 = 100;
                                      c.T2 = 20;
                                      c.T3 = 30;
                                      c.CipheringFlag = 1;
                                      dsp7_8CtrlCipherInit(&c);
                                      // PH_CIPHERING_REQ from RR.
                                      Msg_t ph{};
                                      ph.Header = {L1_MSG_LENGTH<Ph_CipheringReq_t>, 3, 0, PH_CIPHERING_REQ};
                                      ph.Body.Ph_CipheringReq.CiphMode = 1;
                                      std::memcpy(ph.Body.Ph_CipheringReq.CiphKey, kKey, 8);
                                      l1t0_12PlayBackMessage(&ph.Header);
                                      // MP_ciphering_req to L1S.
                                      t_ciphering_req mp{};
                                      mp.s_MsgHeader.s_FsmHeader = {sizeof mp, 0, 0x55, MP_ciphering_req};
                                      mp.s_MsgHeader.v_message_id = 255;
                                      mp.ciphering.ciphermode = 1;
                                      std::memcpy(mp.ciphering.cipherkey, kKey, 8);
                                      l1t0_12PlayBackMessage(&mp.s_MsgHeader.s_FsmHeader);
                                      l1t0_10Defense(0x13, 0x0B, 0x19, 0x03);
                                    }),
            kExitWatchdog);
  power_on(dir);
  std::vector<std::uint8_t> area(DIN_DUMP_L1_SIZE);
  for (std::uint32_t o = 0; o < DIN_DUMP_L1_SIZE; o += 2) {
    std::uint16_t w = hw_read16(DIN_DUMP_L1 + o);
    area[o] = static_cast<std::uint8_t>(w >> 8);
    area[o + 1] = static_cast<std::uint8_t>(w);
  }
  // The header record first, then the start record of the DSP (type 41, start kind 0).
  EXPECT_EQ(std::vector<std::uint8_t>(area.begin(), area.begin() + 20),
            (std::vector<std::uint8_t>{7, 0, 0, 0, 89, 0, 1, 0, 3, 0, 9, 0, 6, 0, 7, 0, 2, 41, 0, 47}));
  // No two consecutive key bytes anywhere.
  for (std::size_t i = 0; i + 1 < area.size(); ++i)
    for (std::size_t k = 0; k + 1 < 8; ++k)
      ASSERT_FALSE(area[i] == kKey[k] && area[i + 1] == kKey[k + 1]) << "key bytes at offset " << i;
  // The cipher record, both messages and the defence are there, keys zero.
  EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + 20, area.begin() + 28), std::vector<std::uint8_t>(8, 0));
  std::size_t ph = 19 + 17;
  const std::uint16_t ph_len = L1_MSG_LENGTH<Ph_CipheringReq_t>;
  EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + ph, area.begin() + ph + 11),
            (std::vector<std::uint8_t>{1, 0, static_cast<std::uint8_t>(ph_len), 0, 3, 0, 0, 0, 45, 1, 0}));
  std::size_t mp = ph + 1 + ph_len;
  const std::uint16_t mp_len = sizeof(t_ciphering_req);
  EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + mp, area.begin() + mp + 9),
            (std::vector<std::uint8_t>{1, 0, static_cast<std::uint8_t>(mp_len), 0, 0, 0, 0x55, 0x55, 0x09}));
  std::size_t def = mp + 1 + mp_len;
  EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + def, area.begin() + def + 5),
            (std::vector<std::uint8_t>{6, 0x13, 0x0B, 0x19, 0x03}));
}

}  // namespace
