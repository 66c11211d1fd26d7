// Processor exceptions, kernel errors, floating-point faults and the error
// records of the error handler.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <span>

#include "din1exce.h"
#include "din_harness.h"
#include "dinhw.h"

namespace {

using namespace din_test;

// Stop codes in the order they were raised. The vector outlives a single test, so each test that
// installs RecordStop clears it before raising anything.
std::vector<std::uint32_t> g_stops;
// Stands in for the blocking stop and returns, so the caller carries on after a blocking error.
// That is what lets one test raise eleven of them in a row.
void RecordStop(std::uint32_t code) { g_stops.push_back(code); }

// Builds the context an exception entry would hand over. Every register gets its own value (0x100
// to 0x107), so a shifted or swapped register shows up in the snapshot and in the record.
t_din_ExceptionContext Context(std::uint32_t mode, std::uint32_t lr) {
  t_din_ExceptionContext c{};
  for (std::uint32_t i = 0; i < 8; ++i) c.a_Registers[i] = 0x100 + i;
  c.v_Mode = mode;
  c.v_SavedStatus = DIN_MODE_SYS;
  c.v_ReturnAddress = lr;
  c.v_StackPointer = 0x2000;
  c.v_InterruptedLR = 0xCAFE;
  c.v_InterruptedSP = 0x3000;
  return c;
}

// Two stores fill side by side. The snapshot ring has ten entries and wraps, while the
// return-address list keeps the first ten and then ignores the rest. With addresses 0x1000 to
// 0x100A, the last one therefore lands in snapshot 0 but not in IllegalLrBuffer.
TEST(Exceptions, SnapshotRingAndFirstTenReturnAddresses) {
  power_on(fresh_dir("exc"));
  start_up_without_kernel();
  p_din3_BlockingStop = RecordStop;
  g_stops.clear();
  // A non-zero mask before the first pass, so that the zero read back inside the loop is the
  // handler's doing.
  hw_write32(DIN_INTC_IER, 0x1234);
  for (std::uint32_t i = 0; i < 11; ++i) {
    t_din_ExceptionContext c = Context(i == 10 ? DIN_MODE_UND : DIN_MODE_ABT, 0x1000 + i);
    din6_10ExceptionVector(&c, false);
    EXPECT_EQ(hw_read32(DIN_INTC_IER), 0u);  // every source disabled
  }
  ASSERT_EQ(g_stops.size(), 11u);
  EXPECT_EQ(g_stops[0], 0x3D010017u);   // abort
  EXPECT_EQ(g_stops[10], 0x3D01001Bu);  // undefined instruction
  EXPECT_EQ(v_din_NbIllegalException, 11u);
  EXPECT_EQ(a_din_IllegalException[0].LR, 0x100Au);  // the eleventh overwrote entry 0
  EXPECT_EQ(a_din_IllegalException[1].LR, 0x1001u);
  // Entry 0 now belongs to the eleventh exception, which came after the first had cleared the
  // mask, so 0 is expected here and not 0x1234.
  EXPECT_EQ(a_din_IllegalException[0].IER, 0u);
  EXPECT_EQ(a_din_IllegalException[1].r[7], 0x107u);
  EXPECT_TRUE(IllegalLrBuffer_full);
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(IllegalLrBuffer[i], 0x1000 + i);
  EXPECT_EQ(v_din_IllegalExceptionInfo, 0x100Au);
  // The exception record's body: 72 bytes, big-endian, first the registers.
  EXPECT_EQ(s_din_StructureError.v_Length, 72);
  // The record describes the last exception. Its r0 is 0x100, stored as 00 00 01 00, so byte 2
  // holds the 1 and byte 3 is zero.
  EXPECT_EQ(s_din_StructureError.a_BufferError[3], 0x00);
  EXPECT_EQ(s_din_StructureError.a_BufferError[2], 0x01);
  // Byte 43 ends the eleventh 32-bit word (10 * 4 + 3). The return address 0x100A leaves 0x0A
  // there.
  EXPECT_EQ(s_din_StructureError.a_BufferError[43], 0x0A);  // LR low byte
}

TEST(Exceptions, PrefetchAbortKeepsTheInterruptedLinkRegister) {
  power_on(fresh_dir("pabt"));
  start_up_without_kernel();
  p_din3_BlockingStop = RecordStop;
  g_stops.clear();
  t_din_ExceptionContext c = Context(DIN_MODE_ABT, 0x4444);
  // The second argument marks a prefetch abort. The stop code is the same as for the other abort;
  // what this test adds is the check that v_InterruptedLR is kept.
  din6_10ExceptionVector(&c, true);
  EXPECT_EQ(s_din1_Exception.LRFromPreviousMode, 0xCAFEu);
  EXPECT_EQ(g_stops, std::vector<std::uint32_t>{0x3D010017u});
}

TEST(KernelErrors, StatusBytesBecomeModule22Codes) {
  power_on(fresh_dir("rtk"));
  start_up_without_kernel();
  p_din3_BlockingStop = RecordStop;
  g_stops.clear();
  // The status 11 22 33 44 becomes the code 22 33 11 44: the top byte moves behind the two middle
  // ones and the low byte stays. The first argument decides the severity: 1 blocks, 5 only
  // reports.
  din4_1RtkException(1, 0x11223344);
  EXPECT_EQ(g_stops, std::vector<std::uint32_t>{0x22331144u});
  din4_1RtkException(5, 0x11223344);
  EXPECT_EQ(g_stops.size(), 1u);  // non-blocking
  EXPECT_EQ(din3ErrorCode, 0x22331144u);
}

TEST(FloatingPoint, OverflowContinuesWithNaNOtherFaultsBlock) {
  power_on(fresh_dir("fp"));
  start_up_without_kernel();
  p_din3_BlockingStop = RecordStop;
  g_stops.clear();
  // An overflow hands a quiet NaN back to the calculation and records its code without a stop. The
  // other fault below records the same code but does stop, so only g_stops tells the two apart.
  EXPECT_EQ(__rt_raise(DIN_FP_OVERFLOW), DIN_QUIET_NAN);
  EXPECT_TRUE(g_stops.empty());
  EXPECT_EQ(din3ErrorCode, DIN_CODE_FLOAT);
  __rt_raise(0x01000000);
  EXPECT_EQ(g_stops, std::vector<std::uint32_t>{DIN_CODE_FLOAT});
}

// ---- The polled records of a blocking error on the trace UART -----------------------------------
struct Frame {
  std::uint8_t type;
  std::vector<std::uint8_t> msg;
  // Bytes 6 and 7 of the message, high byte first. There is no length check: the message must hold
  // at least 8 bytes.
  std::uint16_t op() const { return static_cast<std::uint16_t>(msg[6] << 8 | msg[7]); }
};

// Splits a byte stream into frames of 0xAA, type, two length bytes (high first), the message and a
// checksum. Bytes that start no frame are skipped one at a time. A frame with a wrong checksum is
// still returned and only counted in *bad, which the caller must set to zero first.
std::vector<Frame> ParseFrames(const std::vector<std::uint8_t>& in, int* bad) {
  std::vector<Frame> out;
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] != 0xAA || i + 4 > in.size()) {
      ++i;
      continue;
    }
    std::size_t len = static_cast<std::size_t>(in[i + 2] << 8 | in[i + 3]);
    // A frame cut off at the end of the capture is dropped, and the scan ends there.
    if (i + 4 + len + 1 > in.size()) break;
    std::uint8_t sum = 0;
    // The sum runs from the type byte to the checksum byte, without the 0xAA, and must be 0 modulo
    // 256.
    for (std::size_t k = i + 1; k < i + 4 + len + 1; ++k) sum = static_cast<std::uint8_t>(sum + in[k]);
    if (sum != 0) ++*bad;
    out.push_back({in[i + 1], std::vector<std::uint8_t>(in.begin() + static_cast<long>(i + 4),
                                                        in.begin() + static_cast<long>(i + 4 + len))});
    // Four bytes of head, the message, one checksum byte: a 20-byte message moves the scan on by
    // 25.
    i += 4 + len + 1;
  }
  return out;
}

TEST(BlockingRecords, SeparatorsExceptionAndErrorRecordOnTheTraceUart) {
  auto dir = fresh_dir("records");
  auto capture = dir / "uart1.bin";
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
              // The real stop is needed here, because the records are followed by a reset.
              // RecordStop, which other tests put in this hook, would return instead.
              p_din3_BlockingStop = din3_DefaultBlockingStop;
              // Static, as is the path, so that the listener and the reset action can reach them
              // without capturing anything.
              static std::vector<std::uint8_t> bytes;
              static std::filesystem::path path = capture;
              board::the_board().uart1.add_tx_listener([](std::uint8_t b) { bytes.push_back(b); });
              board::sys().reset_power.set_action([](board::ResetKind) {
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                // _Exit runs no destructors. The capture is complete all the same, because the
                // temporary stream is closed at the end of the statement above.
                std::_Exit(kExitWatchdog);
              });
              t_din_ExceptionContext c = Context(DIN_MODE_UND, 0x8888);
              din6_10ExceptionVector(&c, false);
            }),
            kExitWatchdog);
  std::ifstream f(capture, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  int bad = 0;
  auto frames = ParseFrames(bytes, &bad);
  EXPECT_EQ(bad, 0);
  std::vector<std::uint16_t> ops;
  for (const auto& fr : frames) ops.push_back(fr.op());
  const std::vector<std::uint16_t> expect = {0x3B70, 0x3B70, 0x3B70, 0x0077, 0x0077, 0x0077,
                                             0x3B58, 0x0077, 0x0077, 0x3B60, 0x0075};
  // Must be an ASSERT: the checks below index frames 6 and 9, which exist and are the expected
  // records only if the whole sequence matches.
  ASSERT_EQ(ops, expect);
  for (const auto& fr : frames) {
    EXPECT_EQ(fr.type, 2);
    EXPECT_EQ(fr.msg[2] << 8 | fr.msg[3], 0x003B);                                   // transmitter 59
    EXPECT_EQ(static_cast<std::size_t>(fr.msg[0] << 8 | fr.msg[1]), fr.msg.size());  // message length
  }
  // The 72-byte body is preceded by message bytes 0 to 12.
  EXPECT_EQ(frames[6].msg.size(), 72u + 13u);  // the exception record
  EXPECT_EQ(frames[6].msg[12], 28);
  const Frame& err = frames[9];
  ASSERT_EQ(err.msg.size(), 20u);
  EXPECT_EQ(err.msg[12], 10);  // flag
  EXPECT_EQ(err.msg[14], 1);   // blocking
  // The code lies high byte first: 3D 01 00 1B.
  EXPECT_EQ(static_cast<std::uint32_t>(err.msg[16] << 24 | err.msg[17] << 16 | err.msg[18] << 8 | err.msg[19]),
            0x3D01001Bu);
}

}  // namespace

namespace {

// Reading back a dump region over UART0 (test tool request).
struct ReadBackCase {
  const char* name;
  std::uint8_t index;
  std::size_t region_bytes;  // bytes after the header frame, checksum byte included
};
// GoogleTest finds this overload by the parameter's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }
// Indexes 9 and 7 are answered with the header frame alone. Index 6 adds 16,384 region bytes and
// one checksum byte.
const ReadBackCase kReadBack[] = {
    {"index9_header_only", 9, 0},
    {"index7_no_bytes", 7, 0},
    {"index6_hardware_layer", 6, 16384 + 1},
};

class ReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, HeaderRegionChecksumThenBlocking) {
  const ReadBackCase& c = GetParam();
  auto dir = din_test::fresh_dir("readback");
  auto capture = dir / "uart0.bin";
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              // Something in the hardware-layer region.
              board::the_board().flash.poke16(DIN_DUMP_HWL, 0x1234);
              static std::vector<std::uint8_t> bytes;
              static std::filesystem::path path = capture;
              board::sys().uart0.add_tx_listener([](std::uint8_t b) { bytes.push_back(b); });
              board::sys().reset_power.set_action([](board::ResetKind) {
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                std::_Exit(din_test::kExitWatchdog);
              });
              // Does not return to the parent in the normal way: the child ends in the reset
              // action, which writes the capture and sets the exit code.
              din3_3SendBlockingBufferToPc(c.index);
            }),
            din_test::kExitWatchdog);
  std::ifstream f(capture, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The start-up's handshake prompts come first: skip them.
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] == DIN_HANDSHAKE_PROMPT) ++at;
  // The header frame takes 13 bytes: 4 of head, an 8-byte message and the checksum. Whatever
  // follows belongs to the region.
  ASSERT_GE(bytes.size(), at + 13);
  EXPECT_EQ(bytes[at], 0xAA);
  EXPECT_EQ(bytes[at + 1], 2);
  EXPECT_EQ(bytes[at + 3], 8);
  EXPECT_EQ(bytes[at + 4 + 6] << 8 | bytes[at + 4 + 7], TRA_START_BLOCKING_BUFFER_FRAME);
  std::size_t region = bytes.size() - at - 13;
  EXPECT_EQ(region, c.region_bytes);
  if (c.region_bytes) {
    std::uint8_t sum = 0;
    // The region has a checksum of its own, separate from the header frame's: all its bytes, the
    // last one included, add up to 0 modulo 256.
    for (std::size_t i = at + 13; i < bytes.size(); ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    EXPECT_EQ(sum, 0);
    // The word 0x1234 placed at the start of the region goes out high byte first.
    EXPECT_EQ(bytes[at + 13], 0x12);
  }
  // The parent now starts from the child's directory, so the error code read below has outlived
  // the child.
  din_test::power_on(dir);
  din_test::start_up_without_kernel();
  EXPECT_EQ(v_din_ErrorCode, DIN_CODE_BUFFER_SENT);
}

INSTANTIATE_TEST_SUITE_P(Regions, ReadBack, testing::ValuesIn(kReadBack),
                         [](const testing::TestParamInfo<ReadBackCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The RAM-dump mode towards a PC program: asked for by the on-key's code with
// the dump setting on; the PC acknowledges each value and chunk by its sum.
TEST(RamDump, PlainDumpWithAcknowledgements) {
  auto dir = din_test::fresh_dir("ramdump");
  auto result = dir / "result";
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              v_din_RamDumpOn = 1;
              static std::filesystem::path path = result;
              // The PC: answers 0xAB once the handset listens, then the sums.
              struct Pc {
                int phase = 0;  // 0 first value, 1 length, 2 chunks
                std::vector<std::uint8_t> got;
                std::uint32_t length = 0, received = 0, resends = 0;
                bool await_ack = false;
              };
              static Pc pc;
              board::SystemDevices& d = board::sys();
              // The PC repeats its mode byte until the dump begins.
              static std::function<void()> knock = [&d] {
                // The knocking ends for good with the first byte from the handset. A mode byte
                // sent later would be mixed with the sums.
                if (pc.phase != 0 || !pc.got.empty() || pc.await_ack) return;
                const std::uint8_t mode = 0xAB;
                d.uart0.feed(std::span<const std::uint8_t>(&mode, 1));
                board::the_board().events.after(board::from_ms(100), knock);
              };
              knock();
              d.uart0.add_tx_listener([&d](std::uint8_t b) {
                auto reply = [&d](std::uint8_t r) { d.uart0.feed(std::span<const std::uint8_t>(&r, 1)); };
                // The first byte after a sum is the handset's verdict and not data, so it must not
                // reach pc.got.
                if (pc.await_ack) {  // 'w' or 'D' after our sum
                  pc.await_ack = false;
                  if (b != 'w') ++pc.resends;
                  return;
                }
                pc.got.push_back(b);
                // The two leading values have 4 bytes each; after them come chunks of up to 8,192
                // bytes. A length of 20,000 would arrive as 8,192, 8,192 and 3,616.
                std::size_t need = pc.phase < 2 ? 4 : std::min<std::uint32_t>(8192, pc.length - pc.received);
                if (pc.got.size() < need) return;
                std::uint8_t sum = 0;
                for (auto x : pc.got) sum = static_cast<std::uint8_t>(sum + x);
                if (pc.phase == 1) pc.length = pc.got[0] | pc.got[1] << 8 | pc.got[2] << 16 | pc.got[3] << 24;
                if (pc.phase == 2) pc.received += static_cast<std::uint32_t>(pc.got.size());
                // Moves on only after the two phase checks above. Done earlier, the 4 bytes of the
                // length would be counted as dump data.
                if (pc.phase < 2) ++pc.phase;
                pc.got.clear();
                // Set before the sum is sent, so that the handset's next byte is taken as its
                // verdict.
                pc.await_ack = true;
                reply(sum);
              });
              d.reset_power.set_action([](board::ResetKind) {
                std::ofstream(path) << pc.length << " " << pc.received << " " << pc.resends;
                std::_Exit(din_test::kExitWatchdog);
              });
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, DIN_CODE_FORCE_DUMP);
            }),
            din_test::kExitWatchdog);
  // The starting values fail the checks if the child left no result: a length of 0 and 99 resends.
  std::uint32_t length = 0, received = 0, resends = 99;
  std::ifstream(result) >> length >> received >> resends;
  EXPECT_GT(length, 0u);
  EXPECT_EQ(received, length);
  EXPECT_EQ(resends, 0u);
}

// A code of the parameter store never leads to the dump, even when asked for.
TEST(RamDump, ParameterStoreCodesNeverDump) {
  auto dir = din_test::fresh_dir("nodump");
  std::vector<std::uint8_t> sent;
  ASSERT_EQ(din_test::in_child([&] {
              din_test::power_on(dir);
              din_test::start_up_without_kernel();
              v_din_RamDumpOn = 1;
              // The handset would wait for the PC's mode byte: the reset comes at once instead.
              board::sys().reset_power.set_action([](board::ResetKind) {
                // No PC answers in this test. Only a reset within 30 s of board time gives the
                // expected exit code; a later one ends in 1 and fails the parent's check.
                std::_Exit(board::the_board().events.now() < board::from_s(30) ? din_test::kExitWatchdog : 1);
              });
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x410249B0);
            }),
            din_test::kExitWatchdog);
}

}  // namespace
