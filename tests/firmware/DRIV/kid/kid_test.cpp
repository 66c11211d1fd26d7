// Device framework: request blocks, DMA pieces, speeds and the clock unit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/sysdev.h"
#include "hw.h"
#include "trace_rig.h"

namespace {

using namespace trace_test;

// Shared by the completion callbacks below, which get only the block and have no other place to
// count.
int g_done = 0;
std::vector<std::int16_t> g_status;
// The trace rig with the completions of this case counted from zero.
struct KidRig : Rig {
  // With start_link false the test brings up the units or the link itself; with true the link is
  // already receiving when the test body starts.
  explicit KidRig(bool start_link) : Rig(start_link) {
    g_done = 0;
    g_status.clear();
  }
};

t_kidError count_done(t_IORB* b) {
  ++g_done;
  g_status.push_back(static_cast<std::int16_t>(b->keStatus));
  return KIDERR_OK;
}

TEST(DeviceFramework, WriteOf2500BytesGoesOutAs1024_1024_452AndCompletesOnce) {
  KidRig r(false);
  // This case sets up the interrupt unit, the UART, its speed and the transmit routine one by one
  // instead of through kidTra00_Init, so no link reception is running beside the write.
  ICU2_00Init(ICU, 0, nullptr, nullptr);
  UART2_00Init(UART, 1, nullptr, &kKidTraceUart_8N1);
  ASSERT_EQ(UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, 3), KIDERR_OK);
  t_kidIstInstall tx = {KID_IID_UART1_TX, DMAU1_02DST_TX};
  ICU2_04Ioctl(ICU, 0, 5, reinterpret_cast<std::uintptr_t>(&tx));
  std::vector<std::uint8_t> data(2500);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  t_IORB w{};
  w.pucDataStart = data.data();
  w.ssLen = 2500;
  w.pfnWhenDone = count_done;
  std::vector<int> pieces;
  ASSERT_EQ(UART2_03Write(UART, 1, &w), KIDERR_OK);
  // ssCount is what is still to be sent, and it falls when a piece is finished, not when it
  // starts: 2500 here, then 1476, 452 and 0.
  int left = w.ssCount;
  // Events are advanced one at a time rather than drained, because the size of each piece shows
  // only as the drop in ssCount between two events.
  while (!r.b.events.empty()) {
    r.b.events.advance();
    if (w.ssCount != left) {
      pieces.push_back(left - w.ssCount);
      left = w.ssCount;
    }
  }
  EXPECT_EQ(r.line, data);
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(pieces, (std::vector<int>{1024, 1024, 452}));
  EXPECT_EQ(w.keStatus, KIDERR_OK);
  // Once the write is finished the state check answers KIDERR_NOT_INITIALIZED, not the KIDERR_OK
  // that stays in the block itself.
  EXPECT_EQ(ICU1_21CheckWriteIORBState(ICU1_22GiveIidEntry(KID_IID_UART1_TX)), KIDERR_NOT_INITIALIZED);
}

// Clearing the mode inside the third completion is enough to end the repetition, so the mode has
// to be looked at after the callback, not before it.
t_kidError stop_after_three(t_IORB* b) {
  if (++g_done == 3) b->ucMode = 0;
  return KIDERR_OK;
}

TEST(DeviceFramework, RepeatModeStartsTheBlockAgainFromItsBeginning) {
  KidRig r(false);
  kidTra00_Init();
  std::uint8_t data[3] = {1, 2, 3};
  t_IORB w{};
  w.pucDataStart = data;
  w.ssLen = 3;
  w.ucMode = KID_MODE_REPEAT;
  w.pfnWhenDone = stop_after_three;
  ASSERT_EQ(UART2_03Write(UART, 1, &w), KIDERR_OK);
  r.drain();
  EXPECT_EQ(g_done, 3);
  // Three passes over the 3 bytes, 9 in all: no fourth pass is started after the mode is cleared.
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST(DeviceFramework, QueuedWriteWaitsIdleThenRuns) {
  KidRig r(false);
  kidTra00_Init();
  std::uint8_t a[2] = {0x11, 0x22}, b[1] = {0x33};
  t_IORB wa{}, wb{};
  wa.pucDataStart = a;
  wa.ssLen = 2;
  wa.pfnWhenDone = count_done;
  wb.pucDataStart = b;
  wb.ssLen = 1;
  wb.pfnWhenDone = count_done;
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(KID_IID_UART1_TX);
  UART2_03Write(UART, 1, &wa);
  // The second write comes while the first is still in progress, since no event has been advanced.
  // It is accepted and parked in piorbWriteLiC with the status idle; the first keeps the line.
  UART2_03Write(UART, 1, &wb);
  EXPECT_EQ(wa.keStatus, KIDERR_BUSY);
  EXPECT_EQ(wb.keStatus, KIDERR_IDLE);
  EXPECT_EQ(e->piorbWriteLiC, &wb);
  r.drain();
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(g_done, 2);
  // When the queue is used up the entry lets go of the last block, so the caller's stack blocks
  // are no longer referred to there.
  EXPECT_EQ(e->piorbWrite, nullptr);
}

TEST(DeviceFramework, SpeedCodesAndTheBaudTable) {
  KidRig r(false);
  UART2_00Init(UART, 1, nullptr, &kKidTraceUart_8N1);
  EXPECT_EQ(UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, 3), KIDERR_OK);
  // Code 3 is 115,200 baud, held in the table in hundreds as 1152. The two registers form the
  // reload 0xFFF2, which is 14 below 0x10000.
  EXPECT_EQ(hw_read8(KID_UART1_BASE + UART_UBREGH), 0xFF);
  EXPECT_EQ(hw_read8(KID_UART1_BASE + UART_UBREGL), 0xF2);
  EXPECT_EQ(hw_read8(KID_UART1_BASE + UART_UBCON) >> 4, 2);
  EXPECT_NE(hw_read8(KID_UART1_BASE + UART_UBCON) & UART_UBCON_BAUD_ON, 0);
  EXPECT_EQ(__U_BDTAB[0][0][3][0], 1152);
  struct Case {
    std::uintptr_t code;
    std::uint32_t baud;
  } cases[] = {{0, 928571}, {2, 230088}, {8, 9601}, {11, 1200}};
  // The expected values are the rates the divisor really gives, not the nominal ones: code 0
  // yields 928,571 for a nominal 921,600, about 0.8 % high.
  for (auto c : cases) {
    ASSERT_EQ(UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, c.code), KIDERR_OK);
    EXPECT_NEAR(r.b.uart1.baud(), c.baud, 2) << c.code;
  }
  // Valid codes are 0 to 11. A bad speed, an unknown function and an unknown device each have
  // their own error, and callers can tell them apart.
  EXPECT_EQ(UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, 12), KIDERR_OUT_OF_RANGE);
  EXPECT_EQ(UART2_04Ioctl(UART, 1, 88, 3), KIDERR_INVALID_ARGUMENTS);
  EXPECT_EQ(UART2_04Ioctl(UART, 2, UART_IOCTL_SET_SPEED, 3), KIDERR_NO_SUCH_DEVICE);
  // A clock selection whose column this handset does not populate.
  ASSERT_EQ(CGU2_04Ioctl(CGU, 0, 7, 3), KIDERR_OK);  // UART1 clock selection 3 -> column 4
  // The same code 3 was accepted above; only the clock selection has changed, so the refusal comes
  // from the table's column and not from the code.
  EXPECT_EQ(UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, 3), KIDERR_OUT_OF_RANGE);
}

TEST(DeviceFramework, ClockUnitFieldsAndRefusals) {
  KidRig r(false);
  // A known word is put in first so that the two refused functions, 0 and 13, can be seen to leave
  // the register alone.
  hw_write16(KID_CGU_BASE, 0x1234);
  EXPECT_EQ(CGU2_04Ioctl(CGU, 0, 0, 0xFFFF), KIDERR_INVALID_ARGUMENTS);
  EXPECT_EQ(CGU2_04Ioctl(CGU, 0, 13, 0xFFFF), KIDERR_INVALID_ARGUMENTS);
  EXPECT_EQ(hw_read16(KID_CGU_BASE), 0x1234);
  std::uint16_t word = 0;
  // For the reading functions the integer argument carries the address of the caller's variable,
  // whose width must fit the function: 16 bits for the whole word, 8 bits for a single field.
  EXPECT_EQ(CGU2_04Ioctl(CGU, 0, 2, reinterpret_cast<std::uintptr_t>(&word)), KIDERR_OK);
  EXPECT_EQ(word, 0x1234);
  // Bits 13-15, 11-12, 4-5, 2-3, 0-1.
  struct Field {
    // Each field has a function that writes it and the next number reads it back. The word is the
    // value shifted to its field: 5 at bit 13 is 0xA000, 3 at bit 11 is 0x1800.
    std::uint32_t write, read;
    std::uintptr_t value;
    std::uint16_t word;
  } fields[] = {{3, 4, 5, 0xA000}, {5, 6, 3, 0x1800}, {7, 8, 2, 0x0020}, {9, 10, 1, 0x0004}, {11, 12, 3, 0x0003}};
  for (auto f : fields) {
    hw_write16(KID_CGU_BASE, 0);
    ASSERT_EQ(CGU2_04Ioctl(CGU, 0, f.write, f.value), KIDERR_OK);
    EXPECT_EQ(hw_read16(KID_CGU_BASE), f.word) << f.write;
    // No field is wider than 3 bits, so 0xEE can't be a value read back; a read that stored
    // nothing would be noticed.
    std::uint8_t v = 0xEE;
    ASSERT_EQ(CGU2_04Ioctl(CGU, 0, f.read, reinterpret_cast<std::uintptr_t>(&v)), KIDERR_OK);
    EXPECT_EQ(v, f.value) << f.read;
  }
}

TEST(DeviceFramework, ChainedReadsReceiveByDmaOneAfterTheOther) {
  KidRig r(false);
  kidTra00_Init();
  // Replace the link's reception with a chain of two blocks of 2 and 3 bytes.
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(KID_IID_UART1_RX);
  // kidTra00_Init has already armed the link's own header read on this entry. Both the block
  // pointer and the DMA channel are cleared, so that the next read starts at once and takes the
  // bytes instead of the link.
  e->piorbRead = nullptr;
  hw_write16(e->ptDMAAddress + DMAU_DMCON, 0);
  std::uint8_t a[2], b[3];
  t_IORB ra{}, rb{};
  ra.pucDataStart = a;
  ra.ssLen = 2;
  ra.pfnWhenDone = count_done;
  // Only the first block is handed to the driver; the second is reached through this pointer, and
  // each calls its own completion.
  ra.ptIorbChain = &rb;
  rb.pucDataStart = b;
  rb.ssLen = 3;
  rb.pfnWhenDone = count_done;
  ASSERT_EQ(UART2_02Read(UART, 1, &ra), KIDERR_OK);
  const std::uint8_t in[5] = {9, 8, 7, 6, 5};
  // All five bytes arrive in one go: 9 and 8 fill the first block, 7, 6 and 5 the second, so the
  // change of block must not lose a byte.
  r.b.uart1.feed(in);
  r.drain();
  EXPECT_EQ(g_done, 2);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[1], 8);
  EXPECT_EQ(b[2], 5);
  EXPECT_EQ(e->piorbRead, nullptr);
}

std::vector<t_kidError> g_errors;
// Only the error code is recorded; the test compares the list, so the order of the reports counts
// too.
t_kidError record_error(std::uint16_t, std::uint16_t, t_kidError err) {
  g_errors.push_back(err);
  return KIDERR_IGNORE;
}

TEST(DeviceFramework, UartStatusErrorsReachTheErrorCallback) {
  KidRig r(false);
  g_errors.clear();
  kidTra00_Init();
  t_kidErrInstall inst = {KID_IID_UART1_STAT, record_error};
  ASSERT_EQ(ICU2_04Ioctl(ICU, 0, 6, reinterpret_cast<std::uintptr_t>(&inst)), KIDERR_OK);
  // Each error bit is set by hand and the status routine run directly, without an interrupt: 0x40
  // is reported as overflow, 0x80 as a frame error and 0x20 as arbitration.
  hw_write8(KID_UART1_BASE + UART_USCON2, 0x40);
  ICU1_16ExecuteIST(KID_IID_UART1_STAT);
  hw_write8(KID_UART1_BASE + UART_USCON2, 0x80);
  ICU1_16ExecuteIST(KID_IID_UART1_STAT);
  hw_write8(KID_UART1_BASE + UART_USCON2, 0x20);
  ICU1_16ExecuteIST(KID_IID_UART1_STAT);
  EXPECT_EQ(g_errors, (std::vector<t_kidError>{KIDERR_OVERFLOW, KIDERR_FRAME_SEQUENCE, KIDERR_ARBITRATION}));
  // 0xE0 covers the three error bits; the routine has to clear what it reports, or the same error
  // would be seen again at its next run.
  EXPECT_EQ(hw_read8(KID_UART1_BASE + UART_USCON2) & 0xE0, 0);
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 99, 0), KIDERR_INVALID_ARGUMENTS);
  EXPECT_EQ(DMAU2_00Init(DMAU, 6, nullptr, nullptr), KIDERR_NO_SUCH_DEVICE);
}

TEST(DeviceFramework, LineErrorAbortsTheReceptionAndTheLinkArmsItAgain) {
  KidRig r(true);
  // The error is set up before the byte is fed, so that the byte arrives with it; 0x80 is the bit
  // reported as a frame error in the test above.
  r.b.uart1.inject_error(0x80);
  const std::uint8_t junk[1] = {0x55};
  r.b.uart1.feed(junk);
  r.drain();
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(KID_IID_UART1_RX);
  // The header read must be back on the entry, busy, with its DMA channel running. If one of these
  // were missing, the link would hear nothing after a single bad byte.
  EXPECT_EQ(e->piorbRead, &kidTra04_ReceiveHdr);
  EXPECT_EQ(kidTra04_ReceiveHdr.keStatus, KIDERR_BUSY);
  EXPECT_TRUE(r.b.dma.channel(3).receiving());
}

// ---- The transport's service record ------------------------------------------------------

struct ScratchService {
  int frames = 0;
  std::uint8_t first_byte = 0;
  std::vector<std::uint32_t> refusals;
  // Counted apart, so that a test can see the state in between: sleep forbidden and not yet
  // allowed.
  int forbids = 0, allows = 0;
};
// The service functions take no context argument, so their results go to this one object; tests
// reset it before registering the service.
ScratchService g_scratch;

std::uint32_t scratch_time() { return 0x00010203; }
void scratch_forbid() { ++g_scratch.forbids; }
void scratch_allow() { ++g_scratch.allows; }
// The service is responsible for arming the reception again. The body's first byte, at index 4
// after the 4 header bytes, is read before that, because the next frame goes into the same buffer.
// A block without a positive length is neither counted nor followed by a new read.
t_kidError scratch_frame(t_IORB* pp_Iorb) {
  if (pp_Iorb->ssLen <= 0) return KIDERR_OK;
  ++g_scratch.frames;
  g_scratch.first_byte = tTra04_Msg[4];
  kidTra04_PrepareRead();
  return KIDERR_OK;
}
void scratch_refusal(std::uint32_t code) { g_scratch.refusals.push_back(code); }
const t_kidTra_Service kScratch = {scratch_time, scratch_forbid, scratch_allow, scratch_frame, scratch_refusal};

// A command frame: start byte, type, length 8 (a kernel message header), the 8 bytes, a checksum byte.
constexpr std::uint8_t kCommandFrame[13] = {0xAA, 2, 0, 8, 0x5A, 1, 2, 3, 4, 5, 6, 7, 0};
// A header announcing 12,288 bytes, more than the receive buffer holds.
constexpr std::uint8_t kTooLongHeader[4] = {0xAA, 2, 0x30, 0x00};

// Allocates, fills and releases one record for sending, in that order. The fill value is body byte
// 2. ASSERT_NE needs a void function and on failure leaves only this helper, not the calling test.
void put_record(std::uint8_t vp_Fill) {
  std::uint8_t* e = kidTra01_AllocateBuffer(6);
  ASSERT_NE(e, nullptr);
  // Bytes 0-1 of the body carry the fill count, 4-5 the sequence number once closed.
  const std::uint8_t body[6] = {0, 0, vp_Fill, 59, 0, 0};
  kidTra01_FillBuffer(e, body, 6);
  kidTra01_ExecuteBuffer(e);
}

TEST(TraceTransport, TheRegisteredServiceTakesTheFramesTheRefusalsTheTimeAndTheSleepBits) {
  KidRig r(false);
  g_scratch = {};
  // Registered before the link is initialised, so the service is in place for the first frame.
  kidTra00_SetService(&kScratch);
  kidTra00_Init();
  r.b.uart1.feed(kCommandFrame);
  r.drain();
  EXPECT_EQ(g_scratch.frames, 1);
  EXPECT_EQ(g_scratch.first_byte, 0x5A);
  // The four header bytes are enough for the refusal: the length 0x3000 is judged before any body
  // byte arrives. It also shows that the frame service armed the reception again.
  r.b.uart1.feed(kTooLongHeader);
  r.drain();
  EXPECT_EQ(g_scratch.refusals, (std::vector<std::uint32_t>{KIDTRA_ERR_TOO_LONG}));
  // One record drained: sleep is forbidden for the transfer and allowed again after it.
  put_record(0x11);
  // The transfer starts inside put_record, so sleep is forbidden before any event has run; the
  // allowance comes only with the completion.
  EXPECT_EQ(g_scratch.forbids, 1);
  EXPECT_EQ(g_scratch.allows, 0);
  r.drain();
  EXPECT_EQ(g_scratch.allows, 1);
  EXPECT_EQ(r.line.size(), 6u + KIDTRA_OVERHEAD);
  // A dropped trace is stamped with the service's time.
  kidTra03_OneMoreOutOfMem(10);
  EXPECT_EQ(tTraLostMsg.ulFirstFn, 0x00010203u);
  // The registration outlives the test, so it is taken back; otherwise later links would go on
  // calling the scratch functions.
  kidTra00_SetService(nullptr);
}

TEST(TraceTransport, WithNoServiceRegisteredTheLinkStillRuns) {
  KidRig r(false);
  g_scratch = {};
  // Registering and then removing the service shows that null really replaces it; the counters
  // checked at the end must stay at zero.
  kidTra00_SetService(&kScratch);
  kidTra00_SetService(nullptr);  // back to none
  kidTra00_Init();
  // A received frame is dropped and the reception armed again: a second frame is received too.
  r.b.uart1.feed(kCommandFrame);
  r.drain();
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(KID_IID_UART1_RX);
  // No service calls kidTra04_PrepareRead here, so the transport itself has to arm the next header
  // read.
  EXPECT_EQ(e->piorbRead, &kidTra04_ReceiveHdr);
  EXPECT_EQ(kidTra04_ReceiveHdr.keStatus, KIDERR_BUSY);
  std::uint8_t second[13];
  std::memcpy(second, kCommandFrame, sizeof second);
  // Only the first body byte is changed, to tell the second frame from the first one, which used
  // the same buffer.
  second[4] = 0x77;
  r.b.uart1.feed(second);
  r.drain();
  EXPECT_EQ(tTra04_Msg[4], 0x77);
  r.b.uart1.feed(kTooLongHeader);
  r.drain();
  // A refused header must not stop the link either, although there is nobody to tell about the
  // refusal.
  EXPECT_EQ(e->piorbRead, &kidTra04_ReceiveHdr);
  // Records still go out; the scratch record, no longer registered, heard nothing.
  put_record(0x22);
  r.drain();
  // The size is asserted before the bytes are indexed. Index 6 is the fill value: 4 header bytes,
  // then body byte 2.
  ASSERT_EQ(r.line.size(), 6u + KIDTRA_OVERHEAD);
  EXPECT_EQ(r.line[0], KIDTRA_START);
  EXPECT_EQ(r.line[6], 0x22);
  EXPECT_EQ(g_scratch.frames, 0);
  EXPECT_EQ(g_scratch.forbids, 0);
  EXPECT_TRUE(g_scratch.refusals.empty());
  // A dropped trace carries time 0.
  kidTra03_OneMoreOutOfMem(10);
  EXPECT_EQ(tTraLostMsg.ulNrOfLostMsg, 1);
  EXPECT_EQ(tTraLostMsg.ulFirstFn, 0u);
}

}  // namespace

namespace {

TEST(DeviceFramework, InterruptControllerControls) {
  trace_test::Rig r(false);
  // Mask level: 3 bits.
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 1, 0x0D), KIDERR_OK);
  std::uint8_t level = 0xFF;
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 4, reinterpret_cast<std::uintptr_t>(&level)), KIDERR_OK);
  // Only the low 3 bits of 0x0D (binary 1101) are kept, which leaves 101, that is 5.
  EXPECT_EQ(level, 5);
  ICU2_04Ioctl(ICU, 0, 1, 0);
  // Enable source 7 as fast, then standard; disable it and clear its pending bit.
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 7, 0x100 | 7), KIDERR_OK);
  EXPECT_NE(hw_read32(KID_ICU_IER) & (1u << 7), 0u);
  // The variable works both ways: it carries the source number in and the type out. Source 7 goes
  // in and 1, fast, comes back, so it has to be loaded with 7 again before the second query.
  std::uint8_t type = 7;
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 11, reinterpret_cast<std::uintptr_t>(&type)), KIDERR_OK);
  EXPECT_EQ(type, 1);
  ICU2_04Ioctl(ICU, 0, 7, 7);
  type = 7;
  ICU2_04Ioctl(ICU, 0, 11, reinterpret_cast<std::uintptr_t>(&type));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 8, 7), KIDERR_OK);
  EXPECT_EQ(hw_read32(KID_ICU_IER) & (1u << 7), 0u);
  EXPECT_EQ(hw_read32(KID_ICU_PIR) & (1u << 7), 0u);
  // Priority levels, four sources per register, 4 bits apart.
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 9, (6u << 8) | 22), KIDERR_OK);
  // As with the type, the source goes in and the level comes out. Source 22 lies in register 5 at
  // bits 8-11, since 22 is 5 times 4 plus 2.
  std::uint8_t src = 22;
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 10, reinterpret_cast<std::uintptr_t>(&src)), KIDERR_OK);
  EXPECT_EQ(src, 6);
  // Source number 29 is refused, and so is function 12: a wrong argument and an unknown function
  // give the same error here.
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 7, 29), KIDERR_INVALID_ARGUMENTS);
  EXPECT_EQ(ICU2_04Ioctl(ICU, 0, 12, 0), KIDERR_INVALID_ARGUMENTS);
}

// Installing no routine for an identity first disables its interrupt sources
// (UART1 transmit: source 6 and its DMA source 22); a routine leaves them as
// they are.
TEST(DeviceFramework, RemovingARoutineDisablesTheSourceFirst) {
  trace_test::Rig r(false);
  ICU2_00Init(ICU, 0, nullptr, nullptr);
  // Sources 5, 7 and 14 are bystanders (mask 0x40A0): they must stay enabled through both calls,
  // which shows that the enable register is changed bit by bit and not rewritten.
  const std::uint32_t others = (1u << 5) | (1u << 7) | (1u << 14);
  hw_write32(KID_ICU_IER, others | (1u << 6) | (1u << 22));
  t_kidIstInstall tx = {KID_IID_UART1_TX, DMAU1_02DST_TX};
  ASSERT_EQ(ICU2_04Ioctl(ICU, 0, 5, reinterpret_cast<std::uintptr_t>(&tx)), KIDERR_OK);
  EXPECT_EQ(hw_read32(KID_ICU_IER), others | (1u << 6) | (1u << 22));
  // The same install function is used for removal; a null routine is what makes it switch the
  // source off before the entry is emptied.
  tx.ist = nullptr;
  ASSERT_EQ(ICU2_04Ioctl(ICU, 0, 5, reinterpret_cast<std::uintptr_t>(&tx)), KIDERR_OK);
  EXPECT_EQ(hw_read32(KID_ICU_IER) & ~(1u << 22), others);  // source 6 off
  EXPECT_EQ(ICU1_22GiveIidEntry(KID_IID_UART1_TX)->pfnIST, nullptr);
}

// UART0 runs from the 13 MHz reference, its clock selection 0 naming column 1
// of the baud table: every speed the divisor can reach is within 1 % of its
// rate; 921,600 baud is not available.
TEST(DeviceFramework, Uart0SpeedsFromThe13MHzColumn) {
  KidRig r(false);
  UART2_00Init(UART, 0, nullptr, nullptr);
  // Indexed by speed code, so the order must match the codes; entry 0 is the rate that is refused
  // and only fills its place.
  const std::uint32_t rates[12] = {921600, 460800, 230400, 115200, 57600, 38400, 19200, 14400, 9600, 4800, 2400, 1200};
  EXPECT_EQ(UART2_04Ioctl(UART, 0, UART_IOCTL_SET_SPEED, 0), KIDERR_OUT_OF_RANGE);
  for (std::uintptr_t code = 1; code < 12; ++code) {
    ASSERT_EQ(UART2_04Ioctl(UART, 0, UART_IOCTL_SET_SPEED, code), KIDERR_OK) << code;
    // The tolerance goes with the rate: 1152 baud at 115,200 but only 12 at 1200.
    EXPECT_NEAR(board::sys().uart0.baud(), rates[code], rates[code] / 100.0) << code;
  }
  // 115,200 baud: the reload of the start-mode handshake, 0xFFF9.
  ASSERT_EQ(UART2_04Ioctl(UART, 0, UART_IOCTL_SET_SPEED, 3), KIDERR_OK);
  // The reload 0xFFF9 is 7 below 0x10000, half of the 14 that UART1 uses for the same speed.
  EXPECT_EQ(hw_read8(KID_UART0_BASE + UART_UBREGL), 0xF9);
}

}  // namespace
