// Battery and charger model: the open-circuit curve, constant current then
// constant voltage up to 4.2 V and the end of charge, the load, the ADC codes.
#include <gtest/gtest.h>

#include "board/battery.h"

namespace {

using board::Battery;
using board::EventQueue;

TEST(Battery, SetVoltageReadsBackAtRest) {
  EventQueue q;
  Battery b(q);
  for (std::uint32_t uv : {3'100'000u, 3'200'000u, 3'520'000u, 3'780'000u, 4'100'000u}) {
    b.set_open_circuit_uv(uv);
    EXPECT_NEAR(b.terminal_uv(), uv, 2) << uv;
  }
  q.run_until(board::from_s(3600));
  EXPECT_NEAR(b.terminal_uv(), 4'100'000, 2) << "no load, no charger: nothing changes";
}

TEST(Battery, ChargesAtConstantCurrentThenTapersAndEnds) {
  EventQueue q;
  Battery b(q);
  b.set_open_circuit_uv(3'600'000);
  const double soc0 = b.state_of_charge();
  b.set_charger(true);
  EXPECT_EQ(b.charge_current_ua(), 500'000u);
  // Terminal voltage above the open-circuit voltage by I x R = 75 mV.
  EXPECT_NEAR(b.terminal_uv(), b.open_circuit_uv() + 75'000, 2);
  q.run_until(board::from_s(600));  // ten minutes at 500 mA: 83 mAh of 750
  EXPECT_NEAR(b.state_of_charge() - soc0, 500.0 / 6.0 / 750.0, 0.002);
  q.run_until(board::from_s(4 * 3600));
  EXPECT_TRUE(b.charge_complete());
  EXPECT_EQ(b.charge_current_ua(), 0u);
  EXPECT_GT(b.open_circuit_uv(), 4'190'000u);
  EXPECT_LE(b.open_circuit_uv(), Battery::kChargeVoltageUv);
}

TEST(Battery, LoadDrainsWhileNoChargerIsPlugged) {
  EventQueue q;
  Battery b(q);
  b.set_open_circuit_uv(3'870'000);  // 60 %
  b.set_load_ua(75'000);
  q.run_until(board::from_s(3600));  // 75 mAh: 10 % of the capacity
  EXPECT_NEAR(b.state_of_charge(), 0.5, 0.001);
  EXPECT_NEAR(b.terminal_uv(), b.open_circuit_uv() - 11'250, 2);  // 75 mA x 150 mOhm
}

TEST(Battery, AdcCodes) {
  EventQueue q;
  Battery b(q);
  b.set_open_circuit_uv(4'200'000);
  EXPECT_EQ(b.adc_code(0), 1680);  // 2,500 microvolts per code
  EXPECT_EQ(b.adc_code(4), 1680);
  EXPECT_EQ(b.adc_code(1), 0);
  struct Case {
    std::int32_t mdeg;
    std::uint16_t code;
  };
  // The handset's thermistor points, and straight lines beyond them.
  for (const Case& c :
       {Case{-20'000, 815}, Case{0, 681}, Case{25'000, 431}, Case{60'000, 127}, Case{-30'000, 871}, Case{70'000, 64}}) {
    b.set_temperature_mdeg(c.mdeg);
    EXPECT_EQ(b.adc_code(2), c.code) << c.mdeg;
  }
  b.set_thermistor_failed(true);
  EXPECT_EQ(b.adc_code(2), Battery::kThermistorOpenCode);
  b.set_open_circuit_uv(3'600'000);
  b.set_charger(true);
  EXPECT_EQ(b.adc_code(3), 500);  // 1,000 microamperes per code
}

}  // namespace
