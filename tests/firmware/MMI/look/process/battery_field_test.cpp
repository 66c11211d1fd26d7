// The phone-parameter supervisor's battery and field status as the indications application's
// stand-in takes it: the battery icon by the level (0, 5, ..., 20 of the battery manager),
// charging and a low battery due, the signal bars by the field strength (RXLEV), a new state
// only redrawn when it is new, and a body too short for the record taken as nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "lk1look.h"
#include "lk1root.h"
#include "lk9ind.h"
#include "lkapps.h"
#include "look_rig.h"
#include "upv0fct.h"
#include "spvcomi.h"

namespace {

using look_rig::g_stages;
using look_rig::V;

constexpr u8 kSupervisor = 41;
constexpr u16 kStatusInd = 0x290B;

V Status(u8 level, u8 charging, u8 low, u8 field, std::size_t n = sizeof(t_spp_StatusInd)) {
  const t_spp_StatusInd s{level, charging, low, field, 0, 0, 0, 0};
  const auto* p = reinterpret_cast<const u8*>(&s);
  // After the kernel header, the rest of the application-interface header.
  V b(UPV_APPI_HEADER_SIZE - sizeof(t_MsgHeader), 0);
  b.insert(b.end(), p, p + n);
  return b;
}

struct Ind {
  u8 state, step, flash;
  bool operator==(const Ind&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Ind& i) {
  return o << "{" << int(i.state) << ", " << int(i.step) << ", " << int(i.flash) << "}";
}
Ind Of(u8 id) { return Ind{ga_MainIndicator[id].State, ga_MainIndicator[id].CurStep, ga_MainIndicator[id].FlashStep}; }

void Operational() {
  g_stages.engine_rout = true;
  g_stages.on_root = [] { lk1_3root_fsm(); };
  gs_look.v_State = MMI_STATE_OPERATIONAL;
}

TEST(LookBatteryField, TheStatusSetsTheBatteryAndSignalIcons) {
  // Each row acts on what the rows before it left. Battery: levels below 10 the first
  // level's picture (event 1, step 2), below 15 the second (event 2, step 3), to 20 the full one
  // (event 3, step 4); charging flashes the full one (length 5); a low battery due flashes
  // event 0 (step 1, length 2). Signal: below 8 no field (event 5, step 0), one bar per step of
  // 5 from 8 to 35 (events 6 to 10), up to 63 six bars (event 11, step 6), 64 and more none.
  const struct {
    const char* what;
    V body;
    Ind battery, rssi;
    u8 low = 0;  // the low-battery mark after the row
  } rows[] = {
      {"full battery, strong field", Status(20, 0, 0, 50), {1, 4, 5}, {1, 6, 7}},
      {"level 15", Status(15, 0, 0, 34), {1, 4, 5}, {1, 5, 7}},
      {"level 10", Status(10, 0, 0, 14), {1, 3, 5}, {1, 1, 7}},
      {"level 5", Status(5, 0, 0, 8), {1, 2, 5}, {1, 1, 7}},
      {"level 0, no field", Status(0, 0, 0, 7), {1, 2, 5}, {1, 0, 7}},
      {"charging", Status(5, 1, 0, 20), {2, 4, 5}, {1, 3, 7}},
      {"charged up, a field beyond the scale", Status(20, 0, 0, 64), {1, 4, 5}, {1, 0, 7}},
      {"the battery's end near: the alert due", Status(0, 0, 1, 63), {2, 1, 2}, {1, 6, 7}, 99},
      {"level unknown: the battery as it was", Status(255, 0, 0, 25), {2, 1, 2}, {1, 4, 7}},
      {"too short: nothing taken", Status(20, 0, 0, 50, 3), {2, 1, 2}, {1, 4, 7}},
  };
  look_rig::Run([&rows] {
    Operational();
    gs_look.s_me.v_IndicatorMainDisplay = 1;
    for (const auto& row : rows) {
      look_rig::Post(kStatusInd, row.body, kSupervisor);
      EXPECT_EQ(Of(LK_IND_BATTERY), row.battery) << row.what;
      EXPECT_EQ(Of(LK_IND_RSSI), row.rssi) << row.what;
      EXPECT_EQ(gv_LowBattery, row.low) << row.what;
    }
    look_rig::TakeSent();
  });
}

TEST(LookBatteryField, AnUnchangedLevelDrawsNoNewBatteryIcon) {
  look_rig::Run([] {
    Operational();
    look_rig::Post(kStatusInd, Status(10, 0, 0, 50), kSupervisor);
    EXPECT_EQ(Of(LK_IND_BATTERY), (Ind{1, 3, 5}));
    // Another picture set meanwhile stays: the same level is no new state.
    lk_SetIndicator(LK_IND_BATTERY, 1, 1, 0);
    look_rig::Post(kStatusInd, Status(10, 0, 0, 50), kSupervisor);
    EXPECT_EQ(Of(LK_IND_BATTERY), (Ind{1, 1, 5}));
    // A new level is.
    look_rig::Post(kStatusInd, Status(15, 0, 0, 50), kSupervisor);
    EXPECT_EQ(Of(LK_IND_BATTERY), (Ind{1, 4, 5}));
    EXPECT_EQ(gv_BatLevel, 15);
    look_rig::TakeSent();
  });
}

}  // namespace
