// The value of `handset --air`: several cells separated by ';', each with its
// own ARFCN, BSIC and level, timed levels in time order and the endpoints of
// its own base station. The refusals and their messages are checked through the
// program (Register.BadOptionsAndNetworkFilesAreRefusedWithAMessage). The
// program's sources are not a library the tests link: the option's files are
// compiled into this program.
#include <gtest/gtest.h>

#include <string>

#include "../../app/air.cpp"
#include "../../app/options.cpp"

namespace {

TEST(AirValue, NothingButThePrefixIsOneCellOfTheDefaults) {
  app::OsmoAir a;
  std::string error;
  ASSERT_TRUE(app::parse_osmo_air("osmo:", &a, &error)) << error;
  ASSERT_EQ(a.cells.size(), 1u);
  const app::OsmoCell& c = a.cells[0];
  EXPECT_EQ(c.arfcn, 868u);
  EXPECT_EQ(c.bsic, 63u);
  EXPECT_EQ(c.level_dbm, -60);
  EXPECT_TRUE(c.steps.empty());
  // osmo-bts-virtual's groups.
  EXPECT_EQ(c.down_address, "239.193.23.1");
  EXPECT_EQ(c.down_port, 4729);
  EXPECT_EQ(c.up_address, "239.193.23.2");
  EXPECT_EQ(c.up_port, 4729);
}

TEST(AirValue, TwoCellsEachWithItsOwnValuesAndBaseStation) {
  app::OsmoAir a;
  std::string error;
  ASSERT_TRUE(
      app::parse_osmo_air("osmo:arfcn=868,bsic=63,level=-60,level@30s=-95,level@500ms=-70;"
                          "level=-75,bsic=62,arfcn=870,down=239.193.23.3:4730,up=239.193.23.4:4731",
                          &a, &error))
      << error;
  ASSERT_EQ(a.cells.size(), 2u);
  const app::OsmoCell& first = a.cells[0];
  EXPECT_EQ(first.arfcn, 868u);
  EXPECT_EQ(first.level_dbm, -60);
  // The steps in time order whatever the order given: 0.5 s, then 30 s (13 MHz board cycles).
  ASSERT_EQ(first.steps.size(), 2u);
  EXPECT_EQ(first.steps[0].at, 6'500'000u);
  EXPECT_EQ(first.steps[0].level_dbm, -70);
  EXPECT_EQ(first.steps[1].at, 390'000'000u);
  EXPECT_EQ(first.steps[1].level_dbm, -95);
  EXPECT_EQ(first.up_port, 4729);
  const app::OsmoCell& second = a.cells[1];
  EXPECT_EQ(second.arfcn, 870u);
  EXPECT_EQ(second.bsic, 62u);
  EXPECT_EQ(second.level_dbm, -75);
  EXPECT_TRUE(second.steps.empty());
  EXPECT_EQ(second.down_address, "239.193.23.3");
  EXPECT_EQ(second.down_port, 4730);
  EXPECT_EQ(second.up_address, "239.193.23.4");
  EXPECT_EQ(second.up_port, 4731);
}

// Each value at its bounds is taken, one past it refused; a refused value leaves the
// earlier result as it was.
TEST(AirValue, BoundsOfEveryItem) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"osmo:arfcn=0,bsic=0,level=-120", true},
      {"osmo:arfcn=1023,bsic=63,level=-10", true},
      {"osmo:level@0s=-120,level@1h=-10", true},
      {"osmo:up=127.0.0.1:1,down=127.0.0.1:65535", true},
      {"osmo:arfcn=1;arfcn=2;arfcn=3;arfcn=4;arfcn=5;arfcn=6;arfcn=7;arfcn=8", true},
      {"osmo:arfcn=1;arfcn=2;arfcn=3;arfcn=4;arfcn=5;arfcn=6;arfcn=7;arfcn=8;arfcn=9", false},
      {"osmo:level@1s=-9", false},
      {"osmo:level@-1s=-90", false},
      {"osmo:level@=-90", false},
      {"osmo:down=127.0.0.1:65536", false},
      {"osmo:down=:4729", false},
      {"osmo:down=127.0.0.1", false},
      {"osmo:arfcn=868,", false},
      {"osmo:arfcn=868;;arfcn=870", false},
  };
  for (const Case& c : cases) {
    app::OsmoAir a;
    a.cells.resize(3);
    std::string error;
    EXPECT_EQ(app::parse_osmo_air(c.text, &a, &error), c.ok) << c.text << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      EXPECT_EQ(a.cells.size(), 3u) << c.text;
    }
  }
}

}  // namespace
