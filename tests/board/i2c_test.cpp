// The I2C controller, its DMA channel and the devices on the bus, driven as
// the firmware drives them: through the register bus.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/memory_map.h"
#include "hw.h"

namespace {

using board::I2cController;
namespace map = board::map;

class I2cBus : public ::testing::Test {
 protected:
  board::I2cBoard& i2c = board::i2c_board();
  board::EventQueue& events = board::the_board().events;
  std::vector<std::pair<unsigned, bool>> irqs;

  void SetUp() override {
    // The controller idle and disabled, no DMA armed, and the devices without faults, as at
    // power-on, whatever an earlier test left; an EEPROM write cycle still running ends.
    hw_write16(map::kI2cDmaControl, 0);
    set_ctrl(0);
    for (board::I2cSlave* s : std::initializer_list<board::I2cSlave*>{&i2c.pmu, &i2c.eeprom, &i2c.amplifier, &i2c.tuner,
                                                                      &i2c.fm_radio, &i2c.display})
      s->fault = {};
    i2c.amplifier.received.clear();
    i2c.display.present = i2c.tuner.present = true;
    // The PMU with no source latched and every source masked, as its power-up leaves it: an
    // earlier test's alarm or key bit would be read back with the status.
    for (std::uint8_t r = board::Pmu::kRegStatus0; r < board::Pmu::kRegStatus0 + 3; ++r) i2c.pmu.set_reg(r, 0);
    i2c.pmu.power_up(i2c.pmu.reg(board::Pmu::kRegStartCause));
    events.run_until(events.now() + board::from_ms(5));
    i2c.controller.irq = [this](unsigned s, bool l) { irqs.emplace_back(s, l); };
  }
  std::uint8_t ctrl() { return hw_read8(map::kI2cControl); }
  std::uint8_t status() { return hw_read8(map::kI2cStatus); }
  void set_ctrl(std::uint8_t v) { hw_write8(map::kI2cControl, v); }
  // Sends the address byte after a start; returns the status.
  std::uint8_t start_and_address(std::uint8_t addr) {
    set_ctrl(0x53);
    set_ctrl(static_cast<std::uint8_t>((ctrl() & 0xF7) | 0x20));
    EXPECT_EQ(status(), 0x08);
    hw_write8(map::kI2cData, addr);
    set_ctrl(ctrl() & 0xD7);  // clear start and flag
    return status();
  }
  std::uint8_t send_byte(std::uint8_t b) {
    hw_write8(map::kI2cData, b);
    set_ctrl(ctrl() & 0xF7);
    return status();
  }
  void stop() { set_ctrl(ctrl() | 0x10); }
  void dma(std::uint16_t mode, void* buf, std::uint16_t len) {
    std::uint32_t a = hw_dma_bind(buf, len);
    hw_write16(map::kI2cDmaControl, 0);
    hw_write16(map::kI2cDmaAddrHigh, static_cast<std::uint16_t>(a >> 16));
    hw_write16(map::kI2cDmaAddrLow, static_cast<std::uint16_t>(a));
    hw_write16(map::kI2cDmaLength, len);
    hw_write16(map::kI2cDmaControl, mode);
    set_ctrl(ctrl() & 0xF7);
  }
  void run() {
    while (events.advance()) {
    }
  }
};

TEST_F(I2cBus, PolledRegisterWriteAndReadOfThePmu) {
  EXPECT_EQ(start_and_address(0x12), 0x18);
  EXPECT_EQ(send_byte(0x15), 0x28);
  EXPECT_EQ(send_byte(0xF7), 0x28);
  stop();
  EXPECT_EQ(status(), 0xF8);
  EXPECT_TRUE(i2c.pmu.key_light_on());
  EXPECT_EQ(start_and_address(0x12), 0x18);
  EXPECT_EQ(send_byte(0x15), 0x28);
  stop();
  EXPECT_EQ(start_and_address(0x13), 0x40);
  set_ctrl(ctrl() & 0xF3);  // flag and acknowledge cleared: one byte, not acknowledged
  EXPECT_EQ(status(), 0x58);
  EXPECT_EQ(hw_read8(map::kI2cData), 0xF7);
  stop();
}

TEST_F(I2cBus, AbsentSlaveIsNotAcknowledgedAndInterruptFollowsTheFlag) {
  i2c.display.present = false;
  EXPECT_EQ(start_and_address(0x78), 0x20);
  EXPECT_TRUE(ctrl() & 0x08);
  ASSERT_FALSE(irqs.empty());
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kIrqSource, true}));
  stop();
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kIrqSource, false}));
  EXPECT_EQ(start_and_address(0x79), 0x48);
  stop();
  EXPECT_FALSE(i2c.controller.busy());
}

TEST_F(I2cBus, DmaWriteThenReadTakesBusTimeAndStopsByItself) {
  std::array<std::uint8_t, 4> out{0x30, 0x00, 0x00, 0x10};  // clock register = 16 s
  ASSERT_EQ(start_and_address(0x12), 0x18);
  dma(0x0200, out.data(), out.size());
  EXPECT_EQ(hw_read16(map::kI2cDmaControl) & 1, 0);
  // Four bytes of 9 bits at 400 kHz: 90 us, 1,170 cycles of 13 MHz.
  auto t0 = events.now();
  events.run_until(t0 + 1169);
  EXPECT_EQ(hw_read16(map::kI2cDmaControl) & 1, 0);
  events.run_until(t0 + 1170);
  EXPECT_EQ(hw_read16(map::kI2cDmaControl) & 1, 1);
  run();
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kDmaIrqSource, true}));
  EXPECT_EQ(status(), 0xF8);
  hw_write16(map::kI2cDmaControl, 0);
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kDmaIrqSource, false}));

  i2c.pmu.raise(board::Pmu::kOnkeyPressed);
  ASSERT_EQ(start_and_address(0x12), 0x18);
  EXPECT_EQ(send_byte(0x00), 0x28);
  stop();
  std::array<std::uint8_t, 3> in{};
  ASSERT_EQ(start_and_address(0x13), 0x40);
  set_ctrl(ctrl() | 0x04);
  dma(0x0600, in.data(), in.size());
  run();
  EXPECT_EQ(hw_read16(map::kI2cDmaControl) & 0x0409, 0x0409);
  EXPECT_EQ(in[0], 0x20);
  EXPECT_EQ(i2c.pmu.reg(0), 0) << "status is cleared by reading";
}

TEST_F(I2cBus, DmaIntoAnUnboundAddressIsADmaError) {
  ASSERT_EQ(start_and_address(0x12), 0x18);
  hw_write16(map::kI2cDmaControl, 0);
  hw_write16(map::kI2cDmaAddrHigh, 0x1234);
  hw_write16(map::kI2cDmaLength, 4);
  hw_write16(map::kI2cDmaControl, 0x0200);
  set_ctrl(ctrl() & 0xF7);
  run();
  EXPECT_TRUE(hw_read16(map::kI2cDmaControl) & 0x0004);
}

TEST_F(I2cBus, FaultsNackDataAndHoldTheBus) {
  std::array<std::uint8_t, 4> out{1, 2, 3, 4};
  i2c.amplifier.fault.nack_data_after = 2;
  ASSERT_EQ(start_and_address(0xF8), 0x18);
  dma(0x0200, out.data(), out.size());
  run();
  EXPECT_EQ(status(), 0x30);
  EXPECT_EQ(hw_read16(map::kI2cDmaControl) & 1, 0);
  EXPECT_EQ(i2c.amplifier.received, (std::vector<std::uint8_t>{1, 2}));
  stop();

  i2c.amplifier.fault = {};
  i2c.amplifier.fault.hold_bus = true;
  ASSERT_EQ(start_and_address(0xF8), 0x18);
  dma(0x0200, out.data(), out.size());
  run();
  EXPECT_TRUE(i2c.controller.busy());
  stop();  // the master's stop frees the controller again
  EXPECT_FALSE(i2c.controller.busy());
}

TEST_F(I2cBus, EepromPageWrapAndAcknowledgePolling) {
  ASSERT_EQ(start_and_address(0xA0), 0x18);
  send_byte(0x00);
  send_byte(0x3E);
  for (std::uint8_t b : {0xA1, 0xA2, 0xA3}) EXPECT_EQ(send_byte(b), 0x28);
  stop();
  EXPECT_EQ(i2c.eeprom.memory()[0x3E], 0xA1);
  EXPECT_EQ(i2c.eeprom.memory()[0x3F], 0xA2);
  EXPECT_EQ(i2c.eeprom.memory()[0x20], 0xA3) << "wraps to the start of its 32-byte page";
  EXPECT_EQ(start_and_address(0xA0), 0x20) << "busy in its write cycle";
  stop();
  events.run_until(events.now() + board::from_ms(5));
  EXPECT_EQ(start_and_address(0xA0), 0x18);
  stop();
}

TEST_F(I2cBus, SpuriousFlagRaisesTheLineUntilCleared) {
  i2c.controller.inject_spurious(0x00);
  EXPECT_TRUE(i2c.controller.control() & 0x08);
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kIrqSource, true}));
  set_ctrl(ctrl() & 0xF7);
  EXPECT_EQ(irqs.back(), (std::pair<unsigned, bool>{I2cController::kIrqSource, false}));
}

class PmuModel : public ::testing::Test {
 protected:
  board::EventQueue& events = board::the_board().events;
  // A model of its own: registers, masks and charger as at power-on, whatever earlier tests did.
  board::Pmu pmu{events};
  std::vector<bool> line;
  void SetUp() override {
    pmu.irq_line = [this](bool l) { line.push_back(l); };
    // The model alone: a power-off only cuts the supply, it does not end the board.
    pmu.on_power_off = nullptr;
  }
  void unmask_all() {
    for (int i = 0; i < 3; ++i) pmu.set_reg(static_cast<std::uint8_t>(0x0F + i), 0);
  }
};

TEST_F(PmuModel, OnkeyPressHoldReleaseTiming) {
  unmask_all();
  pmu.press_onkey();
  EXPECT_EQ(pmu.reg(0), 0x20);
  events.run_until(events.now() + board::from_ms(999));
  EXPECT_EQ(pmu.reg(0), 0x20);
  events.run_until(events.now() + board::from_ms(1));
  EXPECT_EQ(pmu.reg(0), 0x60);
  pmu.release_onkey();
  EXPECT_EQ(pmu.reg(0), 0x70);
}

TEST_F(PmuModel, ShortPressHasNoHeldEvent) {
  pmu.press_onkey();
  events.run_until(events.now() + board::from_ms(500));
  pmu.release_onkey();
  events.run_until(events.now() + board::from_s(2));
  EXPECT_EQ(pmu.reg(0), 0x30);
}

TEST_F(PmuModel, MaskedSourcesLatchButDoNotRaiseTheLine) {
  pmu.plug_charger(true);
  EXPECT_EQ(pmu.reg(1), 0x01);
  EXPECT_EQ(pmu.reg(2), 0x80);
  EXPECT_FALSE(pmu.irq_level());
  EXPECT_EQ(pmu.reg(0x26) & 1, 1);
}

// The charger's end of charge: once the charge current falls below the battery's
// 50 mA end-of-charge current, source 14 (register 0x01 bit 6) is raised and the
// charger state's bits 4-3 drop from 3 (charging) to 1 (charger present, charge
// ended): bit 0 and a non-zero bits 4-3 still tell the charger is plugged.
TEST_F(PmuModel, EndOfChargeRaisesItsSourceWhenTheCurrentFallsBelowTheEndCurrent) {
  constexpr std::uint8_t kEndOfCharge = 0x40;  // source 14
  pmu.set_battery_uv(3'400'000);
  pmu.plug_charger(true);
  (void)pmu.reg(1);
  pmu.set_reg(1, 0);
  EXPECT_EQ(pmu.reg(0x26), 0x19);
  // 750 mAh from about 3 % at 500 mA cannot end within the first hour.
  events.run_until(events.now() + board::from_s(3600));
  EXPECT_EQ(pmu.reg(1) & kEndOfCharge, 0);
  EXPECT_EQ(pmu.reg(0x26), 0x19);
  bool ended = false;
  for (int minute = 0; minute < 5 * 60 && !ended; ++minute) {
    const bool current_above = pmu.battery().charge_current_ua() >= board::Battery::kEndOfChargeUa;
    events.run_until(events.now() + board::from_s(60));
    ended = (pmu.reg(1) & kEndOfCharge) != 0;
    // Raised in the minute the current fell below the end current, not later.
    EXPECT_EQ(ended, pmu.battery().charge_complete()) << minute;
    if (ended) {
      EXPECT_TRUE(current_above) << "raised in the minute the current fell";
    }
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(pmu.reg(0x26), 0x09);
  EXPECT_EQ((pmu.reg(0x26) >> 3) & 3, 1) << "charger still present";
  // Raised once: nothing more while the charger stays plugged.
  pmu.set_reg(1, 0);
  events.run_until(events.now() + board::from_s(3600));
  EXPECT_EQ(pmu.reg(1) & kEndOfCharge, 0);

  // The battery drops; the charger is switched off and on again: a new charge runs and ends.
  pmu.set_battery_uv(4'050'000);
  pmu.on_start(false);
  pmu.on_write(0x24);
  pmu.on_write(0x00);
  pmu.on_start(false);
  pmu.on_write(0x24);
  pmu.on_write(0x01);
  EXPECT_EQ(pmu.reg(0x26), 0x19);
  EXPECT_GT(pmu.battery().charge_current_ua(), board::Battery::kEndOfChargeUa);
  events.run_until(events.now() + board::from_s(3 * 3600));
  EXPECT_NE(pmu.reg(1) & kEndOfCharge, 0);
  EXPECT_EQ(pmu.reg(0x26), 0x09);

  // Unplugged: the charger state is clear and nothing more is raised.
  pmu.plug_charger(false);
  EXPECT_EQ(pmu.reg(0x26), 0x00);
}

TEST_F(PmuModel, PowerOffWithChargerPowersUpAgainAsCharging) {
  pmu.plug_charger(true);
  std::array<std::uint8_t, 2> w{0x03, 0x01};
  // Power-off bit written over the bus.
  for (auto b : w) (void)b;
  pmu.on_start(false);
  pmu.on_write(0x03);
  pmu.on_write(0x01);
  EXPECT_FALSE(pmu.powered());
  EXPECT_EQ(pmu.power_offs(), 1u);
  ASSERT_TRUE(pmu.pending_power_on());
  EXPECT_EQ(*pmu.pending_power_on(), 4);
}

TEST_F(PmuModel, ClockRunsWhileOffAndTheAlarmWakesTheHandset) {
  pmu.set_rtc_seconds(1000);
  // Counters are little-endian register runs: seconds at 0x06, alarm at 0x0A.
  pmu.on_start(false);
  pmu.on_write(0x0A);
  for (std::uint8_t b : {0xF0, 0x03, 0x00, 0x00}) pmu.on_write(b);  // alarm at 1008 s
  pmu.on_start(false);
  pmu.on_write(0x0F);
  pmu.on_write(static_cast<std::uint8_t>(~0x08));  // alarm interrupt enabled
  pmu.on_start(false);
  pmu.on_write(0x03);
  pmu.on_write(0x11);  // off, no charger, alarm power-on kept: stays off
  EXPECT_FALSE(pmu.pending_power_on());
  events.run_until(events.now() + board::from_s(7));
  EXPECT_FALSE(pmu.pending_power_on());
  events.run_until(events.now() + board::from_s(1));
  EXPECT_EQ(pmu.rtc_seconds(), 1008u);
  ASSERT_TRUE(pmu.pending_power_on());
  EXPECT_EQ(*pmu.pending_power_on(), 2);
}

TEST_F(PmuModel, AlarmWithoutPowerOnBitOrWithItsInterruptMaskedLeavesTheHandsetOff) {
  for (std::uint8_t control : {0x01, 0x11}) {
    board::Pmu p(events);
    p.set_rtc_seconds(0);
    p.set_alarm_seconds(5);
    p.set_reg(0x0F, control == 0x01 ? static_cast<std::uint8_t>(~0x08) : 0xFF);
    p.on_start(false);
    p.on_write(0x0F);
    p.on_write(p.reg(0x0F));
    p.on_start(false);
    p.on_write(0x03);
    p.on_write(control);
    events.run_until(events.now() + board::from_s(10));
    EXPECT_FALSE(p.pending_power_on()) << "control 0x" << std::hex << int(control);
  }
}

TEST_F(PmuModel, SecondsCounterReadsLatchedLeastSignificantByteFirst) {
  pmu.set_rtc_seconds(0x12345678);
  pmu.on_start(false);
  pmu.on_write(0x06);
  pmu.on_start(true);
  std::vector<std::uint8_t> got;
  for (int i = 0; i < 4; ++i) got.push_back(pmu.on_read());
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
  pmu.on_start(false);
  pmu.on_write(0x06);
  for (std::uint8_t b : {0x01, 0x00, 0x00, 0x00}) pmu.on_write(b);
  EXPECT_EQ(pmu.rtc_seconds(), 1u);
}

TEST_F(PmuModel, MinuteTickOnlyWhileUnmasked) {
  pmu.set_rtc_seconds(59);
  pmu.on_start(false);
  pmu.on_write(0x0F);
  pmu.on_write(static_cast<std::uint8_t>(~0x04));
  events.run_until(events.now() + board::from_s(1));
  EXPECT_EQ(pmu.reg(0) & 0x04, 0x04);
  EXPECT_TRUE(pmu.irq_level());
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(line.back());
}

}  // namespace
