// The I2C bus handler on the board: synchronous transfers from a task, the
// presence test, queued requests, the watchdog and misbehaving devices.
#include <gtest/gtest.h>

#include <array>

#include "hi2c.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;

// Process 60 (test tool, task 18) and its pair 55 / 60 make the calls.
constexpr std::uint8_t kProc = 60, kSem = 55;

// A queued transfer names the slave by its bus address with the direction in the low bit, so 0x12
// writes to the PMU and 0x13 reads from it.
TEST(Hi2c, WriteThenReadPmuRegistersByDma) {
  Rig rig;
  std::array<std::uint8_t, 3> out{0x15, 0xF7, 0x20};  // registers 0x15, 0x16
  std::array<std::uint8_t, 2> in{};
  // The status bytes start at 9 because a call answers 1 or 0; a status that was never written
  // therefore fails either check.
  std::uint8_t st1 = 9, st2 = 9, st3 = 9;
  std::uint8_t reg = 0x15;
  rig.call_in(kProc, [&] {
    hi2c3_1SendWriteReq(kSem, kProc, 0x12, 3, out.data(), &st1);
    // This one-byte write carries just a register number. It points the PMU back at 0x15, so the
    // two-byte read returns 0xF7 from 0x15 and then 0x20 from 0x16.
    hi2c3_1SendWriteReq(kSem, kProc, 0x12, 1, &reg, &st2);
    hi2c3_0SendReadReq(kSem, kProc, 0x13, 2, in.data(), &st3);
  });
  rig.settle();
  EXPECT_EQ(st1, 1);
  EXPECT_EQ(st2, 1);
  EXPECT_EQ(st3, 1);
  EXPECT_EQ(rig.pmu().reg(0x15), 0xF7);
  EXPECT_EQ(in[0], 0xF7);
  EXPECT_EQ(in[1], 0x20);
  EXPECT_TRUE(rig.reports.empty());
}

TEST(Hi2c, PresenceTestOfPresentAndAbsentSlaves) {
  Rig rig;
  rig.i2c().display.present = false;
  std::uint8_t amp = 9, lcd = 9;
  rig.call_in(kProc, [&] {
    hi2c3_2SendTestSlavePresenceReq(kSem, kProc, 0xF8, &amp);
    hi2c3_2SendTestSlavePresenceReq(kSem, kProc, 0x78, &lcd);
  });
  rig.settle();
  EXPECT_EQ(amp, 1);
  // An absent slave is an ordinary answer to this request: the status becomes 0 and no error is
  // reported.
  EXPECT_EQ(lcd, 0);
  EXPECT_TRUE(rig.reports.empty());
}

TEST(Hi2c, OneByteReadIsNotAcknowledged) {
  Rig rig;
  std::uint8_t v = 0, st = 9, reg = 0x26;
  rig.pmu().set_reg(0x26, 0x5A);
  rig.call_in(kProc, [&] {
    hi2c3_1SendWriteReq(kSem, kProc, 0x12, 1, &reg, &st);
    hi2c3_0SendReadReq(kSem, kProc, 0x13, 1, &v, &st);
  });
  rig.settle();
  EXPECT_EQ(st, 1);
  EXPECT_EQ(v, 0x5A);
  EXPECT_FALSE(rig.i2c().controller.control() & 0x04);
}

TEST(Hi2c, RequestsFromTwoTasksAreServedInArrivalOrder) {
  Rig rig;
  std::array<std::uint8_t, 4> a{1, 2, 3, 4}, b{5, 6};
  std::uint8_t sa = 9, sb = 9;
  bool a_returned = false;
  // Process 60 (task 18, pair 55 / 60) asks first; task 11 (pair 47 / 33, run
  // in its placeholder process 34) asks while the first transfer is on the bus (5 bytes at 400 kHz
  // take 112.5 us), although its task has the higher priority.
  rig.call_in(60, [&] {
    hi2c3_1SendWriteReq(55, 60, 0xF8, 4, a.data(), &sa);
    a_returned = true;
  });
  // Address plus four data bytes make 5 x 9 = 45 clocks, or 112.5 us at 400 kHz, so after 20 us
  // the first caller must still be waiting.
  rig.run_for(board::from_us(20));
  EXPECT_FALSE(a_returned) << "the first transfer is still on the bus";
  rig.call_in(34, [&] { hi2c3_1SendWriteReq(47, 33, 0xF8, 2, b.data(), &sb); });
  rig.settle();
  EXPECT_EQ(sa, 1);
  EXPECT_EQ(sb, 1);
  // The amplifier sees 1 to 4 before 5 and 6, which proves that the second request neither cut
  // into the first transfer nor overtook it.
  EXPECT_EQ(rig.i2c().amplifier.received, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Hi2c, SlaveHoldingTheBusReleasesTheCallerAfterTheWatchdog) {
  Rig rig;
  rig.i2c().amplifier.fault.hold_bus = true;
  std::array<std::uint8_t, 2> d{1, 2};
  std::uint8_t st = 9, st2 = 9;
  rig.call_in(kProc, [&] {
    hi2c3_1SendWriteReq(kSem, kProc, 0xF8, 2, d.data(), &st);
    // The bus handler stays usable afterwards.
    hi2c3_2SendTestSlavePresenceReq(kSem, kProc, 0x12, &st2);
  });
  rig.settle();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(st2, 1);
  // The watchdog is reported twice, once as the bare code and once with the slave's address 0xF8
  // combined into it.
  EXPECT_TRUE(rig.has_report(HI2C_ERR_WATCHDOG));
  EXPECT_TRUE(rig.has_report(HI2C_ERR_WATCHDOG | 0xF8));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Hi2c, NackedDataAndShortReadFailTheCallerOnly) {
  Rig rig;
  std::array<std::uint8_t, 4> d{1, 2, 3, 4};
  std::array<std::uint8_t, 4> in{};
  std::uint8_t s1 = 9, s2 = 9, s3 = 9, s4 = 9;
  rig.i2c().amplifier.fault.nack_data_after = 1;
  // The amplifier refuses data during a four-byte write, while the tuner ends a four-byte read
  // early. Both faults stay set for the rest of the test.
  rig.i2c().tuner.fault.short_read = 2;
  rig.call_in(kProc, [&] {
    hi2c3_1SendWriteReq(kSem, kProc, 0xF8, 4, d.data(), &s1);
    hi2c3_0SendReadReq(kSem, kProc, 0xC1, 4, in.data(), &s2);
    // The tuner's fault concerns reads, so a write to the same device at 0xC0 succeeds even with
    // the fault still set.
    hi2c3_1SendWriteReq(kSem, kProc, 0xC0, 2, d.data(), &s3);  // the tuner, in order again
    hi2c3_2SendTestSlavePresenceReq(kSem, kProc, 0xA0, &s4);
  });
  rig.settle();
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0);
  EXPECT_EQ(s3, 1);
  EXPECT_EQ(s4, 1);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Hi2c, AbsentSlaveInATransferFailsAtOnce) {
  Rig rig;
  rig.i2c().display.present = false;
  std::uint8_t d = 0, st = 9;
  rig.call_in(kProc, [&] { hi2c3_1SendWriteReq(kSem, kProc, 0x78, 1, &d, &st); });
  // One tick is enough for the refusal to reach the caller, so the 0 below cannot have come from
  // the watchdog.
  rig.run_ticks(1);  // well inside the 2-tick watchdog
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(rig.has_report(HI2C_ERR_WATCHDOG));
}

TEST(Hi2c, SpuriousInterruptsAreDroppedAndTheBusStaysUsable) {
  Rig rig;
  rig.at_interrupt([&] { rig.i2c().controller.inject_spurious(0x00); });
  rig.at_interrupt([&] { rig.i2c().controller.inject_spurious_dma(0x0001); });
  // Both stray interrupts are worked off before the request is made, so the presence test meets
  // whatever state they left behind.
  rig.settle();
  std::uint8_t st = 9;
  rig.call_in(kProc, [&] { hi2c3_2SendTestSlavePresenceReq(kSem, kProc, 0x12, &st); });
  rig.settle();
  EXPECT_EQ(st, 1);
  EXPECT_FALSE(rig.i2c().controller.control() & 0x08);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Hi2c, UnexpectedMessageIsRefusedWithANonBlockingError) {
  Rig rig;
  // The message goes from process 60 to the bus handler's process 68 with an identifier the
  // handler does not serve.
  rig.send(60, 68, 0x1234);
  rig.settle();
  EXPECT_TRUE(rig.has_report(HI2C_ERR_UNEXPECTED));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Hi2c, PolledTransfersOfTheStartUp) {
  Rig rig;
  std::array<std::uint8_t, 2> w{0x20, 0x77};
  // The polled calls are made straight from the test body, outside any process, and give their
  // result as the return value. The first byte is the register, so 0x77 lands in 0x20.
  EXPECT_EQ(hi2c2_11WriteByPolling(0x12, 2, w.data()), 1);
  std::uint8_t v = 0;
  // The polled read takes the write address 0x12 and the register number together, so no separate
  // write is needed to select the register.
  EXPECT_EQ(hi2c2_12ReadByPolling(0x12, 0x20, &v), 1);
  EXPECT_EQ(v, 0x77);
  rig.i2c().display.present = false;
  EXPECT_EQ(hi2c2_11WriteByPolling(0x78, 2, w.data()), 0);
  EXPECT_EQ(hi2c2_12ReadByPolling(0x78, 0x00, &v), 0);
  EXPECT_EQ(hi2c2_12ReadByPolling(0x12, 0x20, &v), 1) << "the controller is usable after a refusal";
}

}  // namespace
