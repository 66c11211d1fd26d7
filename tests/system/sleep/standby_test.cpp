// Camped standby of `handset` on the built-in network: registered on one cell, no traffic,
// one simulated hour. Between its paging blocks (GSM 05.02 6.5: one block every BS_PA_MFRMS
// 51-multiframes) the handset deep-sleeps; the end-of-run statistics give the share of the
// time asleep and the wake-ups, shown here per paging period. A card whose clock must not be
// stopped (GSM 11.11 9.2.1, clock stop not allowed) keeps the handset awake.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "system_shell.h"

namespace {

constexpr double kFrameSeconds = 120.0 / 26.0 / 1000.0;  // a TDMA frame, 4.615 ms (GSM 05.02 4.3.1)

struct SleepFigures {
  bool found = false;
  double simulated_s = 0;
  double asleep_s = 0;
  double asleep_pct = 0;
  unsigned long wake_ups = 0;
};

// The run's statistics lines: "simulated time: T s" and "deep sleep: S s asleep (P %), N wake-ups".
SleepFigures ReadFigures(const std::string& out) {
  SleepFigures f;
  std::smatch m;
  const std::regex time(R"(simulated time: ([0-9.]+) s)");
  const std::regex sleep(R"(deep sleep: ([0-9.]+) s asleep \(([0-9.]+) %\), ([0-9]+) wake-ups)");
  if (!std::regex_search(out, m, time)) return f;
  f.simulated_s = std::stod(m[1]);
  if (!std::regex_search(out, m, sleep)) return f;
  f.asleep_s = std::stod(m[1]);
  f.asleep_pct = std::stod(m[2]);
  f.wake_ups = std::stoul(m[3]);
  f.found = true;
  return f;
}

class Standby : public system_shell::CardDirTest {
 protected:
  Standby() : CardDirTest("standby_") {}
  // One run on a cell with the given BS_PA_MFRMS; the handset registers, then stays camped.
  std::string Run(unsigned pa_mfrms, const std::string& duration) {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 pa-mfrms=" << pa_mfrms
                                    << "\nsubscriber card\n";
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --pin 1234";
    return system_shell::checked_output(cmd);
  }
  void CardClockStop(const std::string& mode) {
    std::string p = board::SimFiles::default_profile();
    const auto at = p.find("clock-stop any");
    ASSERT_NE(at, std::string::npos);
    p.replace(at, 14, "clock-stop " + mode);
    std::ofstream(dir_ / "sim.txt") << p;
  }
};

struct StandbyCase {
  unsigned pa_mfrms;
  double min_asleep_pct;
};

void PrintTo(const StandbyCase& c, std::ostream* os) { *os << "BS_PA_MFRMS " << c.pa_mfrms; }

class CampedStandby : public Standby, public ::testing::WithParamInterface<StandbyCase> {};

TEST_P(CampedStandby, SleepsBetweenItsPagingBlocksForAnHour) {
  const StandbyCase c = GetParam();
  const std::string out = Run(c.pa_mfrms, "1h");
  ASSERT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  const SleepFigures f = ReadFigures(out);
  ASSERT_TRUE(f.found) << out;
  EXPECT_DOUBLE_EQ(f.simulated_s, 3600.0);
  const double paging_period_s = 51.0 * c.pa_mfrms * kFrameSeconds;
  const double periods = f.simulated_s / paging_period_s;
  const double per_period = static_cast<double>(f.wake_ups) / periods;
  std::cout << "BS_PA_MFRMS " << c.pa_mfrms << ": " << f.asleep_pct << " % asleep, " << f.wake_ups << " wake-ups, "
            << per_period << " per paging period of " << paging_period_s << " s\n";
  RecordProperty("asleep_pct", std::to_string(f.asleep_pct));
  RecordProperty("wake_ups_per_paging_period", std::to_string(per_period));
  EXPECT_GE(f.asleep_pct, c.min_asleep_pct) << out;
  EXPECT_NEAR(f.asleep_pct, 100.0 * f.asleep_s / f.simulated_s, 0.1);
  // The handset listens to its paging block in every period: it cannot sleep through one
  // (the registration's first seconds aside, when it is awake anyway).
  EXPECT_GE(static_cast<double>(f.wake_ups), (f.simulated_s - 60.0) / paging_period_s) << out;
}

INSTANTIATE_TEST_SUITE_P(PagingPeriods, CampedStandby, ::testing::Values(StandbyCase{2, 85.0}, StandbyCase{9, 90.0}),
                         [](const auto& info) { return "BsPaMfrms" + std::to_string(info.param.pa_mfrms); });

// A card that does not allow its clock to be stopped: the SIM driver keeps its sleep-forbid
// bit, so the handset never sleeps (nor idles its processor); a card that allows it at either
// level lets the handset sleep.
struct ClockStopCase {
  const char* mode;
  bool sleeps;
};

void PrintTo(const ClockStopCase& c, std::ostream* os) { *os << "clock-stop " << c.mode; }

class CardClockStopStandby : public Standby, public ::testing::WithParamInterface<ClockStopCase> {};

TEST_P(CardClockStopStandby, OnlyACardThatAllowsClockStopLetsTheHandsetSleep) {
  CardClockStop(GetParam().mode);
  const std::string out = Run(2, "120s");
  ASSERT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  const SleepFigures f = ReadFigures(out);
  ASSERT_TRUE(f.found) << out;
  if (GetParam().sleeps) {
    EXPECT_GT(f.asleep_pct, 50.0) << out;
    EXPECT_GT(f.wake_ups, 0u);
  } else {
    EXPECT_EQ(f.asleep_s, 0.0) << out;
    EXPECT_EQ(f.wake_ups, 0u) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CardClockStopStandby,
                         ::testing::Values(ClockStopCase{"none", false}, ClockStopCase{"low", true},
                                           ClockStopCase{"high", true}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
