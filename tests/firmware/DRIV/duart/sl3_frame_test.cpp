// SL3 frames: the reader's checksum and type checks, and the reception
// engine that puts a frame into the 1024-byte buffer in two DMA steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dua.h"
#include "sl3.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FrameCase {
  const char* name;
  Bytes frame;
  std::uint8_t result;  // 0 accepted, 1 checksum, 2 type, 3 length
};

class Sl3Reader : public testing::TestWithParam<FrameCase> {};

TEST_P(Sl3Reader, ChecksumAndApplicationType) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(sl305_01CheckIncomingFrame(c.frame.data(), static_cast<std::uint16_t>(c.frame.size())), c.result);
}

// Checksums: the 8-bit sum of every byte after the start byte is 0.
INSTANTIATE_TEST_SUITE_P(Frames, Sl3Reader,
                         testing::Values(FrameCase{"TestToolFrame", {0xAA, 0x03, 0x00, 0x02, 0x12, 0x34, 0xB5}, 0},
                                         FrameCase{"PollBitRefused", {0xAA, 0x83, 0x00, 0x02, 0x12, 0x34, 0x35}, 2},
                                         FrameCase{"ChecksumOffByOne", {0xAA, 0x03, 0x00, 0x02, 0x12, 0x34, 0xB6}, 1},
                                         FrameCase{"TraceTypeEmpty", {0xAA, 0x02, 0x00, 0x00, 0xFE}, 0},
                                         FrameCase{"TypeFour", {0xAA, 0x04, 0x00, 0x00, 0xFC}, 0},
                                         FrameCase{"TypeZeroRefused", {0xAA, 0x00, 0x00, 0x00, 0x00}, 2},
                                         FrameCase{"TypeFiveRefused", {0xAA, 0x05, 0x00, 0x00, 0xFB}, 2},
                                         FrameCase{"LengthDisagrees", {0xAA, 0x03, 0x00, 0x03, 0x12, 0x34, 0xB4}, 3},
                                         FrameCase{"NoStartByte", {0xAB, 0x03, 0x00, 0x02, 0x12, 0x34, 0xB5}, 3}),
                         [](const testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

TEST(Sl3Writer, ChecksumByteMakesTheSumZero) {
  const std::uint8_t after_start[] = {0x03, 0x00, 0x02, 0x12, 0x34};
  EXPECT_EQ(sl305_02ComputeChecksum(after_start, sizeof after_start), 0xB5);
}

TEST(Sl3Queues, RowsByObjectAndByApplicationType) {
  EXPECT_EQ(sl3_QueueOfObject(4), 1);  // the trace is sent as type 0
  EXPECT_EQ(sl3_QueueOfObject(6), 3);  // the test tool as type 3
  EXPECT_EQ(sl3_QueueOfObject(1), SL3_NO_QUEUE);
  EXPECT_EQ(sl3_QueueOfApType(2), 2);
  EXPECT_EQ(sl3_QueueOfApType(3), 3);
  EXPECT_EQ(sl3_QueueOfApType(4), SL3_NO_QUEUE);
}

// Runs bytes through the engine as the DMA would deliver them: each request
// is served when enough bytes have arrived. Answers the frames found.
std::vector<Bytes> receive(const Bytes& line) {
  std::vector<Bytes> frames;
  std::uint8_t buffer[SL3_RX_BUFFER_SIZE] = {};
  t_sl3_Rx rx;
  sl304_20RxStart(&rx);
  std::size_t pos = 0;
  while (pos + rx.v_Count <= line.size()) {
    EXPECT_LE(rx.v_Offset + rx.v_Count, SL3_RX_BUFFER_SIZE) << "a reception past the buffer";
    if (rx.v_Offset + rx.v_Count > SL3_RX_BUFFER_SIZE) break;
    for (std::uint16_t i = 0; i < rx.v_Count; ++i) buffer[rx.v_Offset + i] = line[pos++];
    if (sl304_21RxDone(&rx, buffer)) frames.emplace_back(buffer, buffer + rx.v_FrameLength);
  }
  return frames;
}

Bytes frame(std::uint8_t type, const Bytes& payload) {
  Bytes f;
  f.reserve(payload.size() + 5);
  for (std::uint8_t b : {std::uint8_t{0xAA}, type, static_cast<std::uint8_t>(payload.size() >> 8),
                         static_cast<std::uint8_t>(payload.size())})
    f.push_back(b);
  for (std::uint8_t b : payload) f.push_back(b);
  f.push_back(sl305_02ComputeChecksum(f.data() + 1, static_cast<std::uint16_t>(f.size() - 1)));
  return f;
}

TEST(Sl3Reception, BytesBeforeTheStartByteAreSkippedAndCounted) {
  s_sl3_RxStats = {};
  Bytes line = {0x01, 0x02, 0x55};
  Bytes f = frame(3, {0x12, 0x34});
  for (std::uint8_t b : f) line.push_back(b);
  auto frames = receive(line);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Bytes{0xAA, 0x03, 0x00, 0x02, 0x12, 0x34, 0xB5}));
  EXPECT_EQ(s_sl3_RxStats.v_SkippedBytes, 3u);
}

TEST(Sl3Reception, LengthBeyondTheBufferIsRefusedBeforeAnyTransfer) {
  s_sl3_RxStats = {};
  // 1019 payload bytes fill the 1024-byte buffer exactly; 1020 do not fit.
  Bytes line = {0xAA, 0x03, 0x03, 0xFC};  // L = 1020
  Bytes big = frame(3, Bytes(1019, 0x11));
  for (std::uint8_t b : big) line.push_back(b);
  auto frames = receive(line);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size(), 1024u);
  EXPECT_EQ(sl305_01CheckIncomingFrame(frames[0].data(), 1024), 0);
  EXPECT_EQ(s_sl3_RxStats.v_TooLong, 1u);
}

TEST(Sl3Reception, AFrameWithABadChecksumDoesNotHideTheNextOne) {
  Bytes bad = frame(3, {1, 2, 3});
  bad.back() ^= 0xFF;
  Bytes good = frame(2, {9});
  Bytes line = bad;
  for (std::uint8_t b : good) line.push_back(b);
  auto frames = receive(line);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(sl305_01CheckIncomingFrame(frames[0].data(), static_cast<std::uint16_t>(frames[0].size())), 1);
  EXPECT_EQ(frames[1], good);
}

// Dual UART values derived at open.
TEST(DualUart, BaudReloadValues) {
  EXPECT_EQ(dua1Init_20BaudReload(UART1, 115200), 0xFFF2);  // -(26,000,000 / 1,843,200) = -14
  EXPECT_EQ(dua1Init_20BaudReload(UART0, 115200), 0xFFF9);  // -(13,000,000 / 1,843,200) = -7
  EXPECT_EQ(dua1Init_20BaudReload(UART1, 1200), 0xFAB6);    // -(26,000,000 / 19,200) = -1354
}

struct MarginCase {
  const char* name;
  t_duart_NbBits bits;
  t_duart_Parity parity;
  t_duart_Stop stop;
  std::uint8_t ms;
  std::uint16_t bytes;
};
class DualUartMargin : public testing::TestWithParam<MarginCase> {};
TEST_P(DualUartMargin, BytesAfterFlowOff) {
  const MarginCase& c = GetParam();
  t_duart_configuration cfg{};
  cfg.v_UartConfig = {false, c.bits, c.parity, c.stop};
  cfg.v_Speed = 115200;
  cfg.v_FlowControlConfig = {t_duart_FlowMode::Software, c.ms};
  EXPECT_EQ(dua1Init_21MarginBytes(&cfg), c.bytes);
}
// truncate(ms / 1000 x 115200 / bits per character).
INSTANTIATE_TEST_SUITE_P(
    Frames, DualUartMargin,
    testing::Values(MarginCase{"TenMs8N1", t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One, 10, 115},
                    MarginCase{"ThreeMs8N1", t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One, 3, 34},
                    MarginCase{"TenMs8E1", t_duart_NbBits::DataBits8, t_duart_Parity::Even, t_duart_Stop::One, 10, 104},
                    MarginCase{"TenMs8N2", t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::Two, 10, 104},
                    MarginCase{"TenMs8E2", t_duart_NbBits::DataBits8, t_duart_Parity::Even, t_duart_Stop::Two, 10, 96}),
    [](const testing::TestParamInfo<MarginCase>& i) { return std::string(i.param.name); });

}  // namespace
