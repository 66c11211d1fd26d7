// The layer-1 playback trace: the ring's records as the trace format defines
// them (type byte, payload, 0 terminator), its wrap behind the header, the
// frame, defence and message records and the DSP wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1s.h"
#include "l1t.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t offset() { return static_cast<std::size_t>(p_l1t_playback - L1C_PLAYBACK_Base); }
Bytes area(std::size_t from, std::size_t n) { return Bytes(L1C_PLAYBACK_Base + from, L1C_PLAYBACK_Base + from + n); }

class PlaybackTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    std::memset(L1C_PLAYBACK_Base, 0xEE, L1T_PLAYBACK_SIZE);
    p_l1t_playback = L1C_PLAYBACK_Base;
    v_l1t_SetupTrace = 0xFFFF;
    v_l1t_FrameInterruptInSleep = 1;
    l1t0_4InitTrace();
  }
};

TEST_F(PlaybackTrace, HeaderRecordIsTheFirstRecord) {
  // Type 7, then the eight process identifiers 0, 89, 1, 3, 9, 6, 7, 2 (most significant byte first).
  EXPECT_EQ(area(0, 18), (Bytes{7, 0, 0, 0, 89, 0, 1, 0, 3, 0, 9, 0, 6, 0, 7, 0, 2, 0}));
  EXPECT_EQ(offset(), 17u);
}

TEST_F(PlaybackTrace, RecordReachingTheEndGoesBehindTheHeaderWhole) {
  // A type-16 record of 24 bytes needs 1 + 24 + the terminator: 26 bytes.
  Bytes payload(24);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(0x40 + i);
  struct Case {
    std::size_t room;  // bytes from the position to the end of the area
    bool wraps;
  };
  for (Case c : {Case{26, true}, Case{25, true}, Case{27, false}}) {
    SCOPED_TRACE(c.room);
    p_l1t_playback = L1C_PLAYBACK_Base + L1T_PLAYBACK_SIZE - c.room;
    std::size_t at = offset();
    l1t0_0PlayBack(16, 24, payload.data());
    std::size_t start = c.wraps ? 17 : at;
    EXPECT_EQ(area(start, 1)[0], 16);
    EXPECT_EQ(area(start + 1, 24), payload);
    EXPECT_EQ(area(start + 25, 1)[0], 0);
    EXPECT_EQ(offset(), start + 25);
    EXPECT_EQ(area(0, 17), (Bytes{7, 0, 0, 0, 89, 0, 1, 0, 3, 0, 9, 0, 6, 0, 7, 0, 2}));
    if (c.wraps) {
      EXPECT_EQ(area(at, 1)[0], 0xEE) << "nothing written at the end of the area";
    }
  }
}

TEST_F(PlaybackTrace, ShortAndDefenceRecordsWrapToo) {
  p_l1t_playback = L1C_PLAYBACK_Base + L1T_PLAYBACK_SIZE - 3;
  l1t0_2PlayBackShort(4, 0x0306);
  EXPECT_EQ(area(17, 3), (Bytes{4, 6, 0}));
  p_l1t_playback = L1C_PLAYBACK_Base + L1T_PLAYBACK_SIZE - 4;
  l1t0_8PlayBackShort1(5, 0x0102);
  EXPECT_EQ(area(L1T_PLAYBACK_SIZE - 4, 3), (Bytes{5, 2, 0}));
}

TEST_F(PlaybackTrace, DefenceRecordPrecedesTheSystemDefence) {
  ErrorProbe probe;
  l1t0_13Defense(DIN_BLOCKING_ERROR, 0x130B1903);
  EXPECT_EQ(area(17, 6), (Bytes{6, 0x13, 0x0B, 0x19, 0x03, 0}));
  EXPECT_TRUE(probe.Blocking(0x130B1903));
}

TEST_F(PlaybackTrace, FirstFrameAfterSleepCarriesTheSleptFrames) {
  v_dpw_FrameInterruptInSleep = 5;
  l1t0_3PlaybackSaveNbSleepFrames();
  l1t0_1PlayBackFi(0x00123456);
  l1t0_1PlayBackFi(0x00123457);
  EXPECT_EQ(area(17, 13), (Bytes{2, 0x00, 0x12, 0x34, 0x56, 0x00, 0x05, 3, 0x00, 0x12, 0x34, 0x57, 0}));
  EXPECT_EQ(v_l1t_FrameInterruptInSleep, 1);
}

TEST_F(PlaybackTrace, ClassBitsSelectTheRecords) {
  v_l1t_SetupTrace = static_cast<std::uint16_t>(~(L1T_CLASS_FRAME | L1T_CLASS_DSP_CMD));
  l1t0_1PlayBackFi(0x00123456);
  dsp7_3CtrlAdjustToi(-3);
  EXPECT_EQ(offset(), 17u);
  EXPECT_EQ(area(17, 1)[0], 0);
  v_l1t_SetupTrace = 0xFFFF;
  dsp7_3CtrlAdjustToi(-3);
  EXPECT_EQ(area(17, 4), (Bytes{44, 0xFF, 0xFD, 0}));
}

TEST_F(PlaybackTrace, CipherInitRecordHasNoKey) {
  const t_dsp_CipherInit c{{0x3A, 0x5E, 0x0A, 0x59, 0x1A, 0x58, 0x6A, 0x5B}, 100, 20, 30, 1};
  dsp7_8CtrlCipherInit(&c);
  Bytes rec = area(17, 18);
  EXPECT_EQ(rec[0], 47);
  EXPECT_EQ(Bytes(rec.begin() + 1, rec.begin() + 9), Bytes(8, 0));
  EXPECT_EQ(rec[17], 0) << "16 bytes of payload";
  // The rest of the record as it stands in memory: T1, T2, T3, the flag.
  t_dsp_CipherInit back{};
  std::memcpy(&back, rec.data() + 1, sizeof back < 16 ? sizeof back : 16);
  EXPECT_EQ(back.T1, 100);
  EXPECT_EQ(back.T2, 20);
  EXPECT_EQ(back.T3, 30);
  EXPECT_EQ(back.CipheringFlag, 1);
}

// A primitive in memory: the kernel header, then the body.
struct RawMessage {
  t_MsgHeader h;
  std::uint8_t body[300];
};

TEST_F(PlaybackTrace, MessageRecordsKeepTheirLengthAndMaskKeys) {
  // PH_CIPHERING_REQ (45): CiphMode, CiphAlgo, CiphKey[8] -> 18 bytes with the header.
  RawMessage m{};
  m.h = {18, 3, 0, 45};
  const std::uint8_t body[10] = {1, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  std::memcpy(m.body, body, sizeof body);
  l1t0_12PlayBackMessage(&m.h);
  EXPECT_EQ(area(17, 20), (Bytes{1, 0, 18, 0, 3, 0, 0, 0, 45, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // PH_DEDICATED_REQ (37): the key follows Ma, MaBefore, Arfcn and StartTime (260 bytes of body).
  RawMessage d{};
  d.h = {8 + 290, 3, 0, 37};
  std::fill(d.body, d.body + 290, 0x5A);
  l1t0_12PlayBackMessage(&d.h);
  Bytes rec = area(36, 1 + 298);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[8 + 1 + 259], 0x5A);
  EXPECT_EQ(Bytes(rec.begin() + 1 + 268, rec.begin() + 1 + 276), Bytes(8, 0));
  EXPECT_EQ(rec[1 + 276], 0x5A);
  // Another message is copied as it is.
  RawMessage o{};
  o.h = {10, 0x55, 0, 0x5501};
  o.body[0] = 0x11;
  o.body[1] = 0x22;
  l1t0_12PlayBackMessage(&o.h);
  EXPECT_EQ(area(36 + 299, 12), (Bytes{1, 0, 10, 0, 0x55, 0, 0, 0x55, 0x01, 0x11, 0x22, 0}));
}

TEST_F(PlaybackTrace, MessageShorterThanItsHeaderIsNotRecorded) {
  RawMessage m{};
  m.h = {4, 3, 0, 45};
  l1t0_12PlayBackMessage(&m.h);
  EXPECT_EQ(offset(), 17u);
}

TEST_F(PlaybackTrace, BurstCommandsRecordTheirDescriptorUnderTheCommandClass) {
  t_dsp_RxParam rx{};
  rx.Start = 100;
  rx.Freq = 62;
  rx.Tsc = 5;
  u16* before = p_dsp_TxBuffPtr;
  v_l1t_SetupTrace = static_cast<std::uint16_t>(~L1T_CLASS_DSP_CMD);
  dsp5_1CtrlRxNormalBurst(&rx);
  EXPECT_NE(p_dsp_TxBuffPtr, before) << "the command still reaches the buffer";
  EXPECT_EQ(offset(), 17u) << "but nothing is recorded";
  v_l1t_SetupTrace = 0xFFFF;
  dsp5_1CtrlRxNormalBurst(&rx);
  // Type 28 and 24 bytes: the descriptor as the command left it (queue and procedure filled in).
  Bytes rec = area(17, 26);
  EXPECT_EQ(rec[0], 28);
  EXPECT_EQ(rec[25], 0);
  EXPECT_EQ(std::memcmp(rec.data() + 1, &rx, sizeof rx < 24 ? sizeof rx : 24), 0);
  EXPECT_NE(rx.ProcId, 0);
}

TEST_F(PlaybackTrace, ReadsRecordTheirResultUnderTheReadClass) {
  // The CCH buffer reset writes a lone type byte.
  dsp5_9CtrlResetCchBuff();
  EXPECT_EQ(area(17, 2), (Bytes{32, 0}));
  // The synchronisation burst read records 24 bytes of its 26-byte record.
  t_dsp_RxSch sch{};
  sch.Snr = 20;
  sch.FoiRe = 500;
  sch.FoiIm = 10;
  dsp2_7ReadRxSch(&sch);
  EXPECT_EQ(area(18, 1)[0], 68);
  EXPECT_EQ(std::memcmp(L1C_PLAYBACK_Base + 19, &sch, 24), 0);
  EXPECT_EQ(offset(), 18u + 25u);
  // The frequency measurement is recorded as delivered, nothing is called.
  const t_dsp_MeasureFreq freq{0x0102, -2};
  dsp2_10ReadMeasureFreq(&freq);
  EXPECT_EQ(area(43, 1)[0], 70);
  EXPECT_EQ(std::memcmp(L1C_PLAYBACK_Base + 44, &freq, 4), 0);
  // The DTX read records and returns its flag.
  bool used = dsp5_6ReadDtxUsed();
  EXPECT_EQ(area(48, 3), (Bytes{74, static_cast<std::uint8_t>(used ? 1 : 0), 0}));
  // Without the read class nothing more is written.
  v_l1t_SetupTrace = static_cast<std::uint16_t>(~L1T_CLASS_DSP_READ);
  dsp5_9CtrlResetCchBuff();
  dsp2_10ReadMeasureFreq(&freq);
  EXPECT_EQ(offset(), 50u);
}

}  // namespace
