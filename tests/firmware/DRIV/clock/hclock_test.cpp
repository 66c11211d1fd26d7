// Clock handler on the booted kernel with the PMU model: date setting, the
// minute event, alarms (daily, weekday, one-shot) across midnight and date
// changes, alarms due while off, the alarm counter and the power-on by alarm.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "hcl.h"
#include "hfd2pro.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

using power_rig::Rig;

// Drives the clock handler through messages and library calls, then compares the PMU model's
// counters, the alarm list and the messages sent with dates worked out by the C library. Each case
// builds its own rig, which starts the handler and empties the stored alarms. Requests are only
// seen to work after ticks have run, so the helpers run a few after each. Alarm checking starts
// separately, since some cases need alarms that are already due before it begins. Fired alarms
// reach g_alarm_events through an observer, a list shared by the whole program and cleared by each
// new rig.
constexpr std::uint8_t MMI = 51, ENV = 10, CLK = 33;

// Full alarm events received by the user interface (the rig keeps only the
// first body bytes).
std::vector<RTC_Alarm_t> g_alarm_events;
// The object's type is tested before its message pointer is followed. The body starts right behind
// the message header, hence p_Message + 1, and is copied out so that the event outlives the
// message.
void capture(std::uint8_t process, t_RtkObject* obj) {
  if (process == MMI && obj->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      obj->u_ReceivedObj.p_Message->v_OperationType == MOBI_CLK_ALARM_EVENT_IND) {
    t_clk_AlarmEventInd ind;
    std::memcpy(&ind, obj->u_ReceivedObj.p_Message + 1, sizeof(ind));
    g_alarm_events.push_back(ind.Alarm);
  }
}
// Static, so the pointer given to the stub stays valid for as long as a rig has it registered.
t_plh_Observer g_capture{capture, nullptr};

// Seconds from 1 January 2007 by the C library, independent of the clock's own conversion. 17
// December 2026 06:59 is 7,290 days and 25,140 s, which gives 629,881,140.
std::uint32_t counter_of(int y, int mo, int d, int h, int mi, int s = 0) {
  std::tm t{}, e{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  e.tm_year = 107;
  e.tm_mday = 1;
  return static_cast<std::uint32_t>(timegm(&t) - timegm(&e));
}

// Gives a request structure as the raw bytes of a message body, in memory order and with padding
// included.
std::vector<std::uint8_t> bytes_of(const void* p, std::size_t n) {
  auto* b = static_cast<const std::uint8_t*>(p);
  return std::vector<std::uint8_t>(b, b + n);
}

// Adds to the power rig a started clock handler with an empty alarm list, and helpers that act as
// the user interface. Use one at a time: the observer and the event list behind it are shared.
struct ClockRig : Rig {
  ClockRig() {
    g_alarm_events.clear();
    plh_stub_AddObserver(&g_capture);
    send(ENV, CLK, HCL_CLK_INIT_REQ, {1});
    run_ticks(HCL_RESET_TICKS + 5);
    // The stored alarm list is this case's own: an earlier case of the program left its alarms in
    // the parameter store's image, which a real start would hold only if they had been set.
    in_ui([] {
      const std::uint8_t empty[HEE_ALARM_SIZE] = {};
      for (unsigned slot = 0; slot < RTC_NB_ALARMS; ++slot)
        hfd2_31SaveBlockNameInRamImage(static_cast<u16>(HCL_BLOCK_ALARM0 + slot), empty);
      // Comes after the writes, so that the alarm library starts from slots that are already
      // empty.
      RTC_AlarmInit();
    });
  }
  // Without this the next rig would register the same observer a second time.
  ~ClockRig() { plh_stub_RemoveObserver(&g_capture); }
  // The organiser starts alarm checking.
  void start_alarms() {
    // Kept out of the constructor so that a case can add alarms first.
    // AlarmsDueWhileOffAreAllDeliveredAtTheFirstCheck does so and sees no event until this
    // request.
    send(MMI, CLK, RTC_INIT_REQ);
    run_ticks(3);
  }
  // The request carries no seconds, so the clock starts at second 0 of the given minute. This lets
  // the cases count the time to the next minute exactly. An impossible date is sent as it is,
  // which the refusal cases rely on.
  void set_date(int y, int mo, int d, int h, int mi, std::uint8_t zone = 0) {
    t_clk_TimeDateSetupReq r{};
    r.s_DateTime = gda_MakeDate(static_cast<u16>(y), static_cast<u8>(mo), static_cast<u8>(d), static_cast<u8>(h),
                                static_cast<u8>(mi));
    std::memcpy(&r.s_TimeZone, &zone, 1);
    send(MMI, CLK, MOBI_CLK_TIME_DATE_SETUP_REQ, bytes_of(&r, sizeof(r)));
    run_ticks(3);
  }
  // Runs a library call in the user interface's task (15, pair 48 / 51).
  void in_ui(std::function<void()> fn) {
    // The ticks run before this returns, so a caller may let the function write to its local
    // variables by reference and read them straight afterwards.
    call_in(MMI, std::move(fn));
    run_ticks(3);
  }
  // Mode and index together choose the list slot: RTC_MODE_REPEAT with index 0, 1 and 3 lands in
  // slots 1, 2 and 4, mode 3 with index 0 in slot 5, mode 4 with index 2 in slot 32. Bit n of days
  // marks weekday n, Sunday being 0, so 1 << 4 is Thursday.
  void add(std::uint8_t mode, std::uint8_t index, int y, int mo, int d, int h, int mi, std::uint8_t days = 0) {
    RTC_Alarm_t a{};
    a.date.year = static_cast<u16>(y);
    a.date.month = static_cast<u8>(mo);
    a.date.day = static_cast<u8>(d);
    a.time.hrs = static_cast<u8>(h);
    a.time.mins = static_cast<u8>(mi);
    a.enable = 1;
    a.mode = mode;
    a.descIndex = index;
    a.DayOfAlarm = days;
    // The lambda holds its own copy of the alarm, and is mutable because RTC_AddAlarm takes a
    // pointer it may write through.
    in_ui([a]() mutable { RTC_AddAlarm(&a); });
  }
  std::size_t count(std::uint16_t type) const {
    std::size_t n = 0;
    for (const auto& r : received_by(MMI)) n += r.type == type;
    return n;
  }
};

// Packs date and time into one number, so that a single comparison covers five fields. Minutes
// take bits 0 to 5, hours 6 to 10, days 11 to 15, months 16 to 19 and the year the rest. 1 January
// 07:00 gives 65,536 + 2,048 + 448 = 68,032 below the year. Weekday and mode are left out and need
// their own checks.
std::uint32_t key(const RTC_Alarm_t& a) {
  return static_cast<std::uint32_t>(a.date.year) << 20 | a.date.month << 16 | a.date.day << 11 | a.time.hrs << 6 |
         a.time.mins;
}
// The shifts must stay the same as in the overload above, or expected and actual keys stop
// matching.
std::uint32_t key(int y, int mo, int d, int h, int mi) {
  return static_cast<std::uint32_t>(y) << 20 | mo << 16 | d << 11 | h << 6 | mi;
}

TEST(Clock, SetupWritesTheCounterAndConfirmsWithTheDateReadBack) {
  ClockRig rig;
  rig.set_date(2026, 12, 17, 6, 59, 4);
  // Exact equality holds because only three ticks, a small part of a second, have run since the
  // set-up.
  EXPECT_EQ(rig.pmu().rtc_seconds(), counter_of(2026, 12, 17, 6, 59));
  const auto* cnf = rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF);
  ASSERT_NE(cnf, nullptr);
  // In the confirmation's body the packed date fills bytes 0 to 3, the zone is byte 4 and the
  // change mark byte 6.
  EXPECT_EQ(power_rig::u32_at(cnf, 0), gda_DateToU32(gda_MakeDate(2026, 12, 17, 6, 59)));
  EXPECT_EQ(cnf->body[4], 4) << "zone";
  EXPECT_EQ(cnf->body[6], 1) << "date and zone changed";
  EXPECT_EQ(v_ClkInitState, 255);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(HCL_BLOCK_TIME_ZONE), 4) << "zone stored";
  EXPECT_EQ(s_RTC_Date.year, 2026);
  EXPECT_EQ(s_RTC_Date.weekday, 4) << "a Thursday";
}

// A set date reloads the organiser's alarms through the function the organiser installed; with
// none installed the set date is confirmed all the same. The confirmation goes through the
// router: the other application registered for the set-up (the messages application) hears of it.
int g_reloads = 0;
TEST(Clock, SetupReloadsTheAlarmsThroughWhatTheOrganiserInstalled) {
  ClockRig rig;
  g_reloads = 0;
  // A plain function without captures is installed, which is why the count is a global.
  hcl_InstallAlarmReload([] { ++g_reloads; });
  rig.set_date(2026, 12, 17, 6, 59);
  ASSERT_NE(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF), nullptr);
  EXPECT_EQ(g_reloads, 1);
  EXPECT_NE(rig.last_to(PROCESS_SMO, 0x2103), nullptr) << "MOBI_CLK_TIME_DATE_SETUP_IND, the router's copy";
  hcl_InstallAlarmReload(nullptr);
  // Drops the first confirmation, so that the one looked for below can only come from the second
  // set-up.
  rig.clear();
  rig.set_date(2026, 12, 18, 7, 0);
  EXPECT_NE(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF), nullptr);
  EXPECT_EQ(g_reloads, 1);
}

TEST(Clock, ThirtyFirstOfAprilIsRefusedAndTheClockKeepsItsTime) {
  ClockRig rig;
  rig.set_date(2026, 3, 31, 12, 0);
  rig.clear();
  const std::uint32_t before = rig.pmu().rtc_seconds();
  rig.set_date(2026, 4, 31, 12, 0);
  ASSERT_NE(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_ERR), nullptr);
  EXPECT_EQ(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF), nullptr);
  EXPECT_EQ(power_rig::u32_at(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_ERR), 0),
            gda_DateToU32(gda_MakeDate(2026, 3, 31, 12, 0)));
  // The difference is unsigned, so a clock set back would wrap to a huge value and fail too. One
  // second is allowed for the time that passes.
  EXPECT_LE(rig.pmu().rtc_seconds() - before, 1u);
}

// The counter starts in 2007: an earlier date cannot be held, so it is refused (never kept
// wrapped as 2045, which would read back as a date decades away).
TEST(Clock, AYearBeforeTheCounterIsRefusedAndTheClockKeepsItsTime) {
  ClockRig rig;
  for (int year : {2005, 2006}) {
    SCOPED_TRACE(year);
    // Restores a known good date in each pass, so that the second year is tried from the same
    // state as the first.
    rig.set_date(2026, 3, 31, 12, 0);
    rig.clear();
    const std::uint32_t before = rig.pmu().rtc_seconds();
    rig.set_date(year, 6, 1, 10, 30);
    ASSERT_NE(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_ERR), nullptr);
    EXPECT_EQ(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF), nullptr);
    EXPECT_LE(rig.pmu().rtc_seconds() - before, 1u);
    t_ClkDateTime c{};
    rig.in_ui([&] { RtcGetTimeAndDate(&c); });
    EXPECT_EQ(c.v_Year, 26);
  }
  // The counter's first year is taken.
  rig.set_date(2007, 1, 1, 0, 0);
  EXPECT_NE(rig.last_to(MMI, MOBI_CLK_TIME_DATE_SETUP_CNF), nullptr);
  EXPECT_EQ(rig.pmu().rtc_seconds(), counter_of(2007, 1, 1, 0, 0));
}

TEST(Clock, MinuteEventEveryMinuteWithTheNewTime) {
  ClockRig rig;
  rig.set_date(2026, 12, 31, 23, 59);
  rig.clear();
  // The minute turns after 60 s and is processed about 1.5 s later, so 62 s is just enough for one
  // event. After 60 s more the second has come and the third is still far off.
  rig.run_for(board::from_s(62));
  const auto* ind = rig.last_to(MMI, MOBI_CLK_EVENT_IND);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(power_rig::u32_at(ind, 0), gda_DateToU32(gda_MakeDate(2027, 1, 1, 0, 0))) << "across the new year";
  rig.run_for(board::from_s(60));
  EXPECT_EQ(rig.count(MOBI_CLK_EVENT_IND), 2u);
  EXPECT_EQ(s_clk_DateTimeCurrent.v_Year, 27);
  EXPECT_EQ(s_clk_DateTimeCurrent.v_Minute, 1);
}

TEST(Clock, DailyAlarmFiresAndMovesToTomorrowAcrossTheNewYear) {
  ClockRig rig;
  rig.start_alarms();
  // Two minutes early, so that one minute is processed before the alarm is due, and the
  // programming of the counter can be seen apart from the event.
  rig.set_date(2026, 12, 31, 6, 58);
  rig.add(RTC_MODE_REPEAT, 0, 2026, 12, 31, 7, 0, RTC_EVERY_DAY);
  // The minute is processed 163 ticks (about 1.5 s) after the unit's tick.
  rig.run_for(board::from_s(62));  // 06:59: the alarm is programmed in the counter
  EXPECT_EQ(rig.pmu().alarm_seconds(), counter_of(2026, 12, 31, 7, 0));
  EXPECT_TRUE(g_alarm_events.empty());
  rig.run_for(board::from_s(60));  // 07:00
  ASSERT_EQ(g_alarm_events.size(), 1u);
  EXPECT_EQ(g_alarm_events[0].time.hrs, 7);
  EXPECT_EQ(key(AlarmListArray[1]), key(2027, 1, 1, 7, 0)) << "advanced to tomorrow and stored";
  EXPECT_EQ(AlarmListArray[1].date.weekday, 5) << "1 January 2027 is a Friday";
  EXPECT_EQ(rig.pmu().alarm_seconds(), counter_of(2027, 1, 1, 7, 0));
  EXPECT_EQ(AlarmListArray[0].mode, RTC_MODE_LAST_FIRED) << "the last alarm that fired is recorded";
  rig.run_for(board::from_s(120));
  EXPECT_EQ(g_alarm_events.size(), 1u) << "once a day";
}

TEST(Clock, WeekdayAlarmMarkedOnlyForTodayWithItsTimePassedMovesSevenDaysOn) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);  // Thursday
  // Only Thursday is marked, and 06:30 has already passed on this Thursday. The date given, the
  // 18th, is a Friday and is not kept: the next match is Thursday the 24th.
  rig.add(RTC_MODE_REPEAT, 1, 2026, 12, 18, 6, 30, 1u << 4);
  // Makes the handler go through the alarms at once, without waiting for the next minute.
  rig.send(MMI, CLK, RTC_CURCLK_REQ);
  rig.run_ticks(3);
  EXPECT_TRUE(g_alarm_events.empty());
  EXPECT_EQ(key(AlarmListArray[2]), key(2026, 12, 24, 6, 30));
}

TEST(Clock, WeekdayAlarmTakesTheNextMarkedDay) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);  // Thursday; marked Monday and Friday
  // From Thursday the 17th, Friday is one day ahead and Monday four, so the 18th is taken.
  rig.add(RTC_MODE_REPEAT, 0, 2026, 12, 18, 8, 0, (1u << 1) | (1u << 5));
  rig.send(MMI, CLK, RTC_CURCLK_REQ);
  rig.run_ticks(3);
  EXPECT_EQ(key(AlarmListArray[1]), key(2026, 12, 18, 8, 0));
}

TEST(Clock, OneShotAlarmIsDeletedAfterItsEvent) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);
  rig.add(3, 0, 2026, 12, 17, 7, 1);
  EXPECT_EQ(AlarmListArray[5].mode, 3);
  rig.run_for(board::from_s(63));
  ASSERT_EQ(g_alarm_events.size(), 1u);
  EXPECT_EQ(g_alarm_events[0].mode, 3);
  EXPECT_EQ(AlarmListArray[5].mode, RTC_MODE_EMPTY);
  const std::uint8_t* stored = hfd2_30ReadBlockNameInRamImage(HCL_BLOCK_ALARM0 + 5);
  // Byte 18 of a stored slot reads 3 while a mode 3 alarm is kept there, and 0 once the slot is
  // empty.
  EXPECT_EQ(stored[18], 0) << "the stored slot is emptied too";
}

TEST(Clock, TwoAlarmsInTheSameMinuteEachGetTheirEvent) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);
  rig.add(3, 0, 2026, 12, 17, 7, 1);
  rig.add(4, 2, 2026, 12, 17, 7, 1);
  rig.run_for(board::from_s(63));
  ASSERT_EQ(g_alarm_events.size(), 2u);
  // The events come in the order of the slots, 5 before 32.
  EXPECT_EQ(g_alarm_events[0].mode, 3);
  EXPECT_EQ(g_alarm_events[1].mode, 4);
  EXPECT_EQ(AlarmListArray[5].mode, RTC_MODE_EMPTY);
  EXPECT_EQ(AlarmListArray[32].mode, RTC_MODE_EMPTY);
}

TEST(Clock, SettingTheDatePastAnAlarmFiresItAndMovesTheDailyOneFromTheNewDate) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);
  rig.add(3, 0, 2026, 12, 20, 9, 0);
  rig.add(RTC_MODE_REPEAT, 0, 2026, 12, 17, 8, 0, RTC_EVERY_DAY);
  rig.set_date(2027, 3, 1, 12, 0);  // the user moves the date on
  // Both alarms lie before the new date. The daily one fires once, not once for each day jumped
  // over, and the ticks inside set_date are enough for both events.
  ASSERT_EQ(g_alarm_events.size(), 2u);
  EXPECT_EQ(AlarmListArray[5].mode, RTC_MODE_EMPTY);
  EXPECT_EQ(key(AlarmListArray[1]), key(2027, 3, 2, 8, 0)) << "tomorrow of the new date";
  EXPECT_EQ(rig.pmu().alarm_seconds(), counter_of(2027, 3, 2, 8, 0));
}

TEST(Clock, AlarmCounterHoldsTheEarliestPendingAlarm) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);
  rig.add(3, 0, 2026, 12, 19, 9, 0);
  rig.add(5, 1, 2026, 12, 18, 22, 15);
  // The earliest alarm is added last, so the counter cannot simply hold the first one it was
  // given.
  rig.add(RTC_MODE_REPEAT, 0, 2026, 12, 17, 21, 0, RTC_EVERY_DAY);
  rig.send(MMI, CLK, RTC_CURCLK_REQ);
  rig.run_ticks(3);
  EXPECT_EQ(rig.pmu().alarm_seconds(), counter_of(2026, 12, 17, 21, 0));
  EXPECT_EQ(rig.pmu().reg(0x0F) & 0x08, 0) << "the alarm interrupt is enabled";
}

TEST(Clock, AlarmsDueWhileOffAreAllDeliveredAtTheFirstCheck) {
  ClockRig rig;
  // Before the organiser starts the checking, as after a power-on.
  rig.set_date(2026, 12, 17, 8, 0);
  // At 08:00 both alarms are already past. The one-shot is then emptied, and the daily one moves
  // to 07:30 on the next day.
  rig.add(3, 0, 2026, 12, 17, 7, 0);
  rig.add(RTC_MODE_REPEAT, 0, 2026, 12, 17, 7, 30, RTC_EVERY_DAY);
  EXPECT_TRUE(g_alarm_events.empty());
  rig.start_alarms();
  ASSERT_EQ(g_alarm_events.size(), 2u);
  EXPECT_EQ(AlarmListArray[5].mode, RTC_MODE_EMPTY);
  EXPECT_EQ(key(AlarmListArray[1]), key(2026, 12, 18, 7, 30));
}

TEST(Clock, AlarmSwitchesTheHandsetOnFromOff) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 22, 0);
  rig.add(3, 0, 2026, 12, 17, 22, 5);
  rig.send(MMI, CLK, RTC_CURCLK_REQ);
  rig.run_ticks(3);
  ASSERT_EQ(rig.pmu().alarm_seconds(), counter_of(2026, 12, 17, 22, 5));
  // Switch-off: the power-off bit; the unit keeps its counters running.
  rig.expect_power_off();
  // Writes the unit directly, without the handler: register 0x03, then 0x11. Bit 0x10 is the one
  // RTC_SetAlarmAutoPowerOn controls, and it must stay set for the alarm to switch the handset on.
  rig.pmu().on_start(false);
  rig.pmu().on_write(0x03);
  rig.pmu().on_write(0x11);  // power off, alarm power-on kept
  ASSERT_FALSE(rig.pmu().powered());
  EXPECT_FALSE(rig.pmu().pending_power_on());
  // 290 s of the 300 s to the alarm, so nothing may be pending yet. The 15 s that follow carry the
  // clock past it.
  rig.run_for(board::from_s(4 * 60 + 50));
  EXPECT_FALSE(rig.pmu().pending_power_on());
  rig.run_for(board::from_s(15));
  ASSERT_TRUE(rig.pmu().pending_power_on());
  EXPECT_EQ(*rig.pmu().pending_power_on(), 2) << "alarm cause";
  // The alarm is still stored for the next start's first check.
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(HCL_BLOCK_ALARM0 + 5)[18], 3);
}

TEST(Clock, LibraryCallFromATaskWithoutItsPairGetsAnErrorResult) {
  ClockRig rig;
  t_ClkDateTime c{};
  // A value that is not the expected one, so the check fails if the call never runs. The report
  // carries the task number, 9, in its low bits.
  std::uint8_t result = 0xEE;
  rig.call_in(25, [&] { result = RtcGetTimeAndDate(&c); });  // process 25 (a placeholder) runs in task 9
  rig.run_ticks(3);
  EXPECT_EQ(result, HCL_ERR_NOT_ALLOWED);
  EXPECT_TRUE(rig.has_report(HCL_ERR_TASK_READ | 9));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Clock, TimeDateRequestIsAnsweredToTheRequesterWithItsValidity) {
  ClockRig rig;
  rig.set_date(2026, 12, 17, 9, 15, 8);
  // Asked by process 13 and not by the user interface, to show that the answer goes back to
  // whoever sent the request.
  rig.send(13, CLK, MOBI_CLK_TIME_DATE_REQ);
  rig.run_ticks(3);
  const auto* cnf = rig.last_to(13, MOBI_CLK_TIME_DATE_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(power_rig::u32_at(cnf, 0), gda_DateToU32(gda_MakeDate(2026, 12, 17, 9, 15)));
  EXPECT_EQ(cnf->body[4], 8) << "zone";
  EXPECT_EQ(cnf->body[5], 1) << "valid once the clock has started";
}

TEST(Clock, AlarmSetupProgramsTheCounterAndMovesBetweenTheAlarmStates) {
  ClockRig rig;
  rig.set_date(2026, 12, 17, 9, 0);
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(CLK, 0, &s);
  EXPECT_EQ(s, s_clk_NOALARM) << "the unit's alarm interrupt was off at the start";
  // This request sets the unit's alarm directly, without an entry in the alarm list. The handler's
  // state follows it: alarm after the set-up, no alarm again after the deletion.
  t_clk_AlarmSetupReq r{gda_MakeDate(2026, 12, 17, 9, 30)};
  rig.send(MMI, CLK, MOBI_CLK_ALARM_SETUP_REQ, bytes_of(&r, sizeof(r)));
  rig.run_ticks(3);
  EXPECT_EQ(rig.pmu().alarm_seconds(), counter_of(2026, 12, 17, 9, 30));
  Rtk05_13GetCurrentInstanceState(CLK, 0, &s);
  EXPECT_EQ(s, s_clk_ALARM);
  rig.send(MMI, CLK, MOBI_CLK_ALARM_DEL_REQ);
  rig.run_ticks(3);
  Rtk05_13GetCurrentInstanceState(CLK, 0, &s);
  EXPECT_EQ(s, s_clk_NOALARM);
}

TEST(Clock, SnoozeInTheCounterIsDeletedAndAutoPowerOnBitFollowsTheCall) {
  ClockRig rig;
  rig.start_alarms();
  rig.set_date(2026, 12, 17, 7, 0);
  rig.add(RTC_MODE_REPEAT, 3, 2026, 12, 17, 7, 10, RTC_EVERY_DAY);  // slot 4: the snooze alarm
  rig.send(MMI, CLK, RTC_CURCLK_REQ);
  rig.run_ticks(3);
  ASSERT_EQ(rig.pmu().alarm_seconds(), counter_of(2026, 12, 17, 7, 10));
  rig.in_ui([] { RTC_DeleteSnooze(); });
  // The snooze was the only alarm in the list, so no other takes its place and the counter gets
  // the cleared value.
  EXPECT_EQ(rig.pmu().alarm_seconds(), HCLK_CLEARED_ALARM);
  rig.in_ui([] { RTC_SetAlarmAutoPowerOn(0); });
  EXPECT_EQ(rig.pmu().reg(0x03) & 0x10, 0);
  rig.in_ui([] { RTC_SetAlarmAutoPowerOn(1); });
  EXPECT_EQ(rig.pmu().reg(0x03) & 0x10, 0x10);
}

TEST(Clock, UnexpectedMessagesAreReportedNotBlocking) {
  ClockRig rig;
  rig.send(MMI, CLK, MOBI_CLK_ADD_MIN_REQ);
  rig.run_ticks(3);
  EXPECT_TRUE(rig.has_report(HCL_ERR_UNEXPECTED));
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
