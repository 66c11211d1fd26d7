// Trace transport and device framework on the simulated UART1.
#include <gtest/gtest.h>

#include <cstring>

#include "board/sysdev.h"
#include "dpw0sleep.h"
#include "hw.h"
#include "trace_rig.h"
#include "dsp.h"

namespace {

using namespace trace_test;
using Bytes = std::vector<std::uint8_t>;

TEST(TraceTransport, FrameLayoutAndChecksumByteForByte) {
  Rig r;
  std::uint8_t* e = tra7_1StartRecord(0x1234, 3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[0], KIDTRA_RESERVED);
  const std::uint8_t body[3] = {1, 2, 3};
  kidTra01_FillBuffer(e, body, 3);
  kidTra01_ExecuteBuffer(e);
  r.drain();
  // 0xAA, type 2, length 11, then {length 11, transmitter 59, sequence 0/0, op}, body, checksum.
  Bytes want = {0xAA, 2, 0, 11, 0, 11, 0, 59, 0, 0, 0x12, 0x34, 1, 2, 3};
  unsigned sum = 0;
  for (std::size_t i = 1; i < want.size(); ++i) sum += want[i];
  want.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  EXPECT_EQ(r.line, want);
  EXPECT_EQ(e[0], KIDTRA_SENT);
  EXPECT_EQ(TraceReadIndex, TraceWriteIndex);
  EXPECT_EQ(vIorbBusy, 0);
}

TEST(TraceTransport, LinkTakesTheCharacterTimeOf115200Baud) {
  Rig r;
  record(0x0001, 12);  // 25-byte frame
  r.run(25 * 1130 - 1);
  EXPECT_EQ(r.line.size(), 24u);
  r.run(1);
  EXPECT_EQ(r.line.size(), 25u);
  EXPECT_EQ(r.b.uart1.baud(), 115044u);
}

TEST(TraceTransport, SequenceNumbersAcrossThe255Split) {
  Rig r;
  usKidTra02_MsgSeq = 253;
  for (int i = 0; i < 4; ++i) record(0x0001, 4);
  usKidTra02_MsgSeq = 300;
  record(0x0001, 4);
  r.drain();
  auto f = r.frames();
  ASSERT_EQ(f.size(), 5u);
  std::pair<int, int> want[] = {{0, 253}, {0, 254}, {1, 0}, {1, 1}, {1, 45}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(f[i][8], want[i].first) << i;
    EXPECT_EQ(f[i][9], want[i].second) << i;
  }
  tracecodec::Stats st;
  auto recs = r.records(&st);
  EXPECT_EQ(recs[2].seq, 255u);
  EXPECT_EQ(st.seq_gaps, 1u);  // 257 → 300 (set by hand above)
}

TEST(TraceTransport, ConsecutiveElementsLeaveInGroupsOfAtMost1024Bytes) {
  Rig r;
  std::uint32_t dma_starts = 0;
  // Each group is one DMA transfer: count the channel starts by watching the request.
  for (int i = 0; i < 30; ++i) record(0x0001, 87);  // 100-byte frames
  // The first frame left alone (the link was idle); the rest are grouped.
  EXPECT_EQ(vIorb.ssLen, 100);
  std::vector<int> groups;
  while (!r.b.events.empty()) {
    int before = vIorb.ssLen;
    r.b.events.advance();
    if (vIorb.ssLen != before || r.b.events.empty()) groups.push_back(vIorb.ssLen), ++dma_starts;
  }
  for (int g : groups) EXPECT_LE(g, 1024);
  EXPECT_EQ(r.frames().size(), 30u);
  EXPECT_GE(dma_starts, 3u);
}

TEST(TraceTransport, SaturationGivesOneLostRecordBeforeTheNextFrameAndRecovers) {
  Rig r;
  // Fill faster than the UART drains: 8190 usable bytes, frames of 1005 bytes.
  int made = 0;
  while (record(0x0001, 1000)) ++made;  // the first refusal is the first drop
  EXPECT_EQ(made, 8);
  std::uint16_t reserved = vLostMsgSeqNo;
  EXPECT_EQ(reserved, 8);
  EXPECT_EQ(record(0x0001, 300), nullptr);
  EXPECT_EQ(record(0x0001, 400), nullptr);
  EXPECT_EQ(tTraLostMsg.ulNrOfLostMsg, 3);
  EXPECT_EQ(tTraLostMsg.ulSizeLost, 1008 + 308 + 408);
  r.drain();
  // After the drain the stream recovers: the next trace gets the number after the reservation.
  ASSERT_NE(record(0x0002, 4), nullptr);
  record(0x0002, 4);
  r.drain();
  tracecodec::Stats st;
  auto recs = r.records(&st);
  ASSERT_EQ(recs.size(), 8u + 1 + 2);
  EXPECT_EQ(recs[8].kind, tracecodec::Kind::Lost);
  EXPECT_EQ(recs[8].seq, reserved);
  EXPECT_EQ(recs[8].lost_count, 3);
  EXPECT_EQ(recs[8].lost_size, 1008 + 308 + 408);
  EXPECT_EQ(recs[9].seq, reserved + 1u);
  EXPECT_EQ(recs[9].op, 0x0002);
  EXPECT_EQ(st.lost_records, 1u);
  EXPECT_EQ(st.seq_gaps, 0u);
  EXPECT_EQ(st.corrupt, 0u);
  EXPECT_EQ(tTraLostMsg.ulNrOfLostMsg, 0);
}

TEST(TraceTransport, ThreeDropsOf20_30_40GiveCount3Size90) {
  Rig r;
  // Occupy the buffer without letting the link drain (time does not move).
  while (record(0x0001, 500)) {
  }
  std::memset(&tTraLostMsg, 0, sizeof tTraLostMsg);
  std::uint16_t seq_before = usKidTra02_MsgSeq;
  kidTra03_OneMoreOutOfMem(20);
  kidTra03_OneMoreOutOfMem(30);
  kidTra03_OneMoreOutOfMem(40);
  EXPECT_EQ(vLostMsgSeqNo, seq_before);
  r.drain();
  record(0x0003, 4);
  r.drain();
  tracecodec::Stats st;
  auto recs = r.records(&st);
  // The drop that ended the filling loop reserved a sequence number; the
  // counters reset above forgot it, so its number never appears.
  EXPECT_EQ(st.seq_gaps, 1u);
  EXPECT_EQ(st.seq_missing, 1u);
  ASSERT_GE(recs.size(), 2u);
  const auto& lost = recs[recs.size() - 2];
  EXPECT_EQ(lost.kind, tracecodec::Kind::Lost);
  EXPECT_EQ(lost.lost_count, 3);
  EXPECT_EQ(lost.lost_size, 90);
  EXPECT_EQ(recs.back().seq, seq_before + 1u);
}

TEST(TraceTransport, LostRecordLayoutByteForByte) {
  Rig r;
  static t_dsp_Time t = {7, 2, 0};
  p_dsp_CtxTimeTraceAppliPtr = &t;  // frame 109
  vLostMsgSeqNo = 300;
  tTraLostMsg = {109, 110, 3, 90};
  kidTra03_SendOutOfMemMsg();
  Bytes want = {0xAA, 2,   0, 24, 0, 24,  0, 59, 0x01, 0x2C, 0x3B, 0x4B, 0, 0,
                0,    109, 0, 0,  0, 110, 0, 0,  0,    3,    0,    0,    0, 90};
  unsigned sum = 0;
  for (std::size_t i = 1; i < want.size(); ++i) sum += want[i];
  want.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  EXPECT_EQ(Bytes(vSaturationIndMsg, vSaturationIndMsg + 29), want);
  EXPECT_EQ(tTraLostMsg.ulNrOfLostMsg, 0);
  EXPECT_EQ(kidTra07_GetTime(), 109u);
  p_dsp_CtxTimeTraceAppliPtr = nullptr;
}

TEST(TraceTransport, ElementThatDoesNotFitAtTheEndWrapsAndLeavesAMarker) {
  Rig r;
  // Send and drain 8000 bytes so R and W sit near the end.
  for (int i = 0; i < 8; ++i) record(0x0001, 987);
  r.drain();
  ASSERT_EQ(TraceReadIndex, 8000);
  record(0x0001, 487);  // 500 bytes do not fit in 8000..8190
  EXPECT_EQ(tra7_GetBufferBase()[8000], KIDTRA_WRAP);
  EXPECT_EQ(TraceWriteIndex, 500);
  EXPECT_EQ(v_kidTra_WrapCount, 1u);
  r.drain();
  EXPECT_EQ(r.frames().size(), 9u);
  EXPECT_EQ(TraceReadIndex, 500);
}

TEST(TraceTransport, ElementStillBeingFilledHoldsBackLaterFrames) {
  Rig r;
  record(0x0001, 10);                                  // starts the link
  std::uint8_t* open = tra7_1StartRecord(0x0002, 10);  // reserved, not closed
  record(0x0003, 10);
  r.drain();
  EXPECT_EQ(r.frames().size(), 1u);
  const std::uint8_t rest[10] = {};
  kidTra01_FillBuffer(open, rest, 10);
  kidTra01_ExecuteBuffer(open);
  r.drain();
  tracecodec::Stats st;
  auto recs = r.records(&st);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].op, 0x0002);
  EXPECT_EQ(recs[2].op, 0x0003);
  // Sequence numbers are given when a record is closed: the held-back record
  // was closed last, so the line carries 0, 2, 1 (the reader sees a gap).
  EXPECT_EQ(recs[0].seq, 0u);
  EXPECT_EQ(recs[1].seq, 2u);
  EXPECT_EQ(recs[2].seq, 1u);
  EXPECT_EQ(st.corrupt, 0u);
}

TEST(TraceTransport, FillBeyondTheDeclaredLengthIsIgnoredAndShortRecordsStayReadable) {
  Rig r;
  std::uint8_t* e = tra7_1StartRecord(0x0001, 4);
  const std::uint8_t five[5] = {1, 2, 3, 4, 5};
  kidTra01_FillBuffer(e, five, 5);  // 8 + 5 > 12: ignored
  kidTra01_FillBuffer(e, five, 2);  // 10 of 12 filled
  kidTra01_ExecuteBuffer(e);
  r.drain();
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_TRUE(recs[0].short_fill);
}

TEST(TraceTransport, TracesOffAfterTheParameterStoreSaysSo) {
  Rig r;
  kidTra00_ParameterStoreRead(1);  // the default of the trace-disable byte
  EXPECT_EQ(IsTraceEnable(), 0);
  EXPECT_EQ(tra7_1StartRecord(0x0001, 4), nullptr);
  EXPECT_EQ(tTraLostMsg.ulNrOfLostMsg, 0);  // not counted as lost
  kidTra00_ParameterStoreRead(0);
  EXPECT_NE(record(0x0001, 4), nullptr);
}

TEST(TraceTransport, SleepIsForbiddenWhileATransmissionRuns) {
  Rig r;
  record(0x0001, 40);
  EXPECT_EQ(v_dpw_SleepBitField & 0x000E0000u, 0x000E0000u);
  r.drain();
  EXPECT_EQ(v_dpw_SleepBitField & 0x000E0000u, 0u);
}

TEST(TraceTransport, EmergencyFlushSendsEverythingPendingByPolling) {
  Rig r;
  record(0x0001, 10);  // goes out by DMA
  r.drain();
  r.line.clear();
  // As after a blocking error: interrupt-driven transmission stopped, then the flush.
  r.b.uart1.set_irq_sink(nullptr);
  record(0x0002, 10);
  record(0x0003, 10);
  hw_write16(aDMAU_TableOfInstances[aIID2DMA[KID_IID_UART1_TX]] + DMAU_DMCON, 0);
  kidTra07_EmergencyFlush();
  r.drain();
  tracecodec::Stats st;
  auto recs = r.records(&st);
  // The byte the DMA had already started is followed by both records intact.
  EXPECT_EQ(st.corrupt, 1u);
  EXPECT_EQ(st.corrupt_bytes, 1u);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].op, 0x0002);
  EXPECT_EQ(recs[1].op, 0x0003);
}

TEST(TraceTransport, EmergencyFlushRestartsTheWatchdog) {
  Rig r;
  r.b.uart1.set_irq_sink(nullptr);
  record(0x0002, 10);
  // The watchdog runs with a short time, as the error handler may leave it:
  // the flush restarts it with its normal time before it polls.
  auto& wd = board::sys().reset_power;
  wd.enable(true);
  wd.kick(0x0200);
  const auto kicks = wd.kicks();
  const auto t0 = r.b.events.now();
  kidTra07_EmergencyFlush();
  EXPECT_GT(wd.kicks(), kicks);
  EXPECT_GE(wd.watchdog_deadline(), t0 + board::Cycles{0x3FFF} * board::ResetPower::kCyclesPerWatchdogUnit);
  wd.enable(false);
}

}  // namespace
