// The ringing alarm on the booted handset: the clock handler's daily alarm
// reaches the user interface at its minute, the organiser's screen (played by
// the test: it fills the alarm record and starts the alarm instruction) rings
// with melody 117 after 11 ticks, and Confirm ends it without a snooze while
// another key snoozes it and a minute without a key snoozes it for 4. The
// screen (title band, picture, band and boxes) is compared with a golden that
// ImageMagick draws from the screen's geometry and the skin's colours.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ctime>

#include "gda3date.h"
#include "hcl.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2alarm.h"
#include "lk2key.h"
#include "lk9org.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lk7draw.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "screen_region.h"
#include "spvgcallif.h"

namespace {

constexpr std::uint8_t MMI = 51, ENV = 10, CLK = 33, EDP = 55;
constexpr std::uint16_t kKeyInfoInd = 0x3753;

const t_mcc kOrgAlarmChain[] = {t_mcc{MCC_DISP_ALARM_OUT, 0, 0, 0, 0, nullptr, 0},
                                t_mcc{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

int g_alarm_events = 0;
void capture(std::uint8_t process, t_RtkObject* obj) {
  if (process == MMI && obj->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      obj->u_ReceivedObj.p_Message->v_OperationType == MOBI_CLK_ALARM_EVENT_IND)
    ++g_alarm_events;
}
t_plh_Observer g_capture{capture, nullptr};

// A minute of the calendar.
struct Minute {
  u16 year;
  u8 month, day, hour, minute;
};

struct AlarmRig : power_rig::Rig {
  // The clock set two minutes before the morning call at `alarm` (07:00 on 2026-12-20 unless given).
  explicit AlarmRig(Minute start = {2026, 12, 20, 6, 58}, Minute alarm = {2026, 12, 20, 7, 0}) {
    g_alarm_events = 0;
    plh_stub_AddObserver(&g_capture);
    settle_long();
    send(ENV, CLK, HCL_CLK_INIT_REQ, {1});
    run_ticks(HCL_RESET_TICKS + 5);
    // No morning call or snooze left in the parameter store by an earlier case.
    call_in(MMI, [] {
      RTC_RemoveAlarm(RTC_MODE_REPEAT, 0);
      RTC_RemoveAlarm(RTC_MODE_ONESHOT, 3);
    });
    run_ticks(3);
    send(MMI, CLK, RTC_INIT_REQ);
    run_ticks(3);
    t_clk_TimeDateSetupReq r{};
    r.s_DateTime = gda_MakeDate(start.year, start.month, start.day, start.hour, start.minute);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    send(MMI, CLK, MOBI_CLK_TIME_DATE_SETUP_REQ, std::vector<std::uint8_t>(b, b + sizeof r));
    run_ticks(3);
    // The morning call every day, in the clock and in the organiser's record.
    call_in(MMI, [alarm] {
      RTC_Alarm_t a{};
      a.date.year = alarm.year, a.date.month = alarm.month, a.date.day = alarm.day;
      a.time.hrs = alarm.hour, a.time.mins = alarm.minute;
      a.enable = 1, a.mode = RTC_MODE_REPEAT, a.descIndex = 0, a.DayOfAlarm = RTC_EVERY_DAY;
      RTC_AddAlarm(&a);
      lkapps_stub_SetAlarmTime(0, alarm.hour, alarm.minute);
      // The melody volume 2 in the sound settings (bits 17 to 19, high byte first).
      if (u8* p = hfd2_30ReadBlockNameInRamImage(0x0F01)) p[1] = static_cast<u8>((p[1] & ~0x0E) | (2 << 1));
    });
    run_ticks(3);
  }
  ~AlarmRig() { plh_stub_RemoveObserver(&g_capture); }
  // The organiser's answer to the alarm event: the morning call's screen (type 0), or the
  // snoozed alarm's, which shows the current time (type 1).
  void ring(u8 type = 0) {
    call_in(MMI, [type] {
      DspAlarmOut = DspAlarmOut_t{type, 0, 0, 0};
      lk2_12start_menu_edit_fsm(kOrgAlarmChain, nullptr);
    });
    run_ticks(1);
  }
  void key(u8 k) {
    send(EDP, MMI, kKeyInfoInd, {0, 0, 0, 0, k, 0, 0, 0});
    run_ticks(2);
  }
  // The melodies the melody process was asked to start since `from` (the driver's library posts
  // the request in the caller's task, from the melody process's identity).
  std::vector<int> melodies(std::size_t from) {
    constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
    std::vector<int> v;
    for (const auto& r : log_since(from))
      if (r.process == PROCESS_MEL && r.type == MOBI_MEL_MELODY_REQ && r.full.size() > kFile + 1 && r.full[0] == 0)
        v.push_back(r.full[kFile] | r.full[kFile + 1] << 8);
    return v;
  }
};

u8 LookState() { return gs_look.s_me.v_State; }

TEST(RingingAlarm, TheMorningCallRingsAtItsMinuteAndConfirmEndsIt) {
  AlarmRig rig;
  rig.run_for(board::from_s(62));  // 06:59
  EXPECT_EQ(g_alarm_events, 0);
  rig.run_for(board::from_s(60));  // 07:00
  ASSERT_EQ(g_alarm_events, 1);
  lkapps_stub_TakeSnoozes();
  rig.ring();
  EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
  const std::size_t from = rig.log_end();
  rig.run_ticks(12);
  EXPECT_EQ(rig.melodies(from), std::vector<int>{LK_ALARM_MELODY});
  rig.key(KBD_KEY_SOFTKEY1);  // Confirm
  EXPECT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
  EXPECT_EQ(lkapps_stub_TakeSnoozes(), std::vector<u8>{});
  rig.clear();
}

// Any key but Confirm snoozes 5 minutes at once; without a key the screen stays a minute, then
// snoozes 4.
TEST(RingingAlarm, AnotherKeySnoozesFiveMinutesAndAMinuteWithoutOneFour) {
  const struct {
    const char* what;
    bool key;
    u8 snooze;
  } cases[] = {{"another key", true, LK_ALARM_SNOOZE_KEY_MIN},
               {"a minute without a key", false, LK_ALARM_SNOOZE_IDLE_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlarmRig rig;
    rig.run_for(board::from_s(122));  // 07:00
    ASSERT_EQ(g_alarm_events, 1);
    lkapps_stub_TakeSnoozes();
    rig.ring();
    ASSERT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
    if (c.key) {
      rig.run_ticks(12);
      rig.key(KBD_KEY_UP);
    } else {
      rig.run_for(board::from_s(59));
      EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
      EXPECT_EQ(lkapps_stub_TakeSnoozes(), std::vector<u8>{});
      rig.run_for(board::from_s(2));
    }
    EXPECT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
    EXPECT_EQ(lkapps_stub_TakeSnoozes(), std::vector<u8>{c.snooze});
    rig.clear();
  }
}

// The snooze is a clock alarm: the alarm event comes again at 07:05, five minutes after the key
// pressed at 07:00 or four after the minute without a key (07:01), not a minute earlier; a snooze
// at 23:57 on the last day of the year rings at 00:02 on the first of the next. It is the
// organiser's one-time snooze alarm (index 3), which the handset counts as the second ring of the
// morning call, and its screen rings again.
TEST(RingingAlarm, TheSnoozedAlarmRingsAgainAtItsMinute) {
  const struct {
    const char* what;
    Minute start, alarm;
    bool key;
    int to_last_minute_s;  // from the snooze to 5x s into the minute before the snooze's
    Minute again;
  } cases[] = {
      {"another key at 07:00", {2026, 12, 20, 6, 58}, {2026, 12, 20, 7, 0}, true, 290, {2026, 12, 20, 7, 5}},
      {"no key until 07:01", {2026, 12, 20, 6, 58}, {2026, 12, 20, 7, 0}, false, 230, {2026, 12, 20, 7, 5}},
      {"another key at 23:57 on 31 December",
       {2026, 12, 31, 23, 55},
       {2026, 12, 31, 23, 57},
       true,
       290,
       {2027, 1, 1, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlarmRig rig(c.start, c.alarm);
    rig.run_for(board::from_s(122));  // the alarm's minute, 0x s into it
    ASSERT_EQ(g_alarm_events, 1);
    rig.ring();
    ASSERT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
    if (c.key)
      rig.key(KBD_KEY_UP);
    else
      rig.run_for(board::from_s(61));
    ASSERT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
    rig.run_for(board::from_s(c.to_last_minute_s));
    EXPECT_EQ(g_alarm_events, 1);
    rig.run_for(board::from_s(20));  // 1x s into the snooze's minute
    ASSERT_EQ(g_alarm_events, 2);
    const power_rig::Received* ev = rig.last_to(MMI, MOBI_CLK_ALARM_EVENT_IND);
    ASSERT_NE(ev, nullptr);
    ASSERT_GE(ev->full.size(), sizeof(RTC_Alarm_t));
    RTC_Alarm_t a{};
    std::memcpy(&a, ev->full.data(), sizeof a);
    EXPECT_EQ(a.mode, RTC_MODE_ONESHOT);
    EXPECT_EQ(a.descIndex, 3);
    EXPECT_EQ(a.date.year * 10000 + a.date.month * 100 + a.date.day,
              c.again.year * 10000 + c.again.month * 100 + c.again.day);
    EXPECT_EQ(a.time.hrs * 100 + a.time.mins, c.again.hour * 100 + c.again.minute);
    // The snooze count: 1 at the morning call, one more for its snooze.
    const u8* count = hfd2_30ReadBlockNameInRamImage(0x196E);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count[0], 2);
    lkapps_stub_TakeSnoozes();
    rig.ring(1);
    EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
    const std::size_t from = rig.log_end();
    rig.run_ticks(12);
    EXPECT_EQ(rig.melodies(from), std::vector<int>{LK_ALARM_MELODY});
    rig.key(KBD_KEY_SOFTKEY1);
    EXPECT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
    EXPECT_EQ(lkapps_stub_TakeSnoozes(), std::vector<u8>{});
    // Confirmed: nothing rings five minutes later.
    rig.run_for(board::from_s(330));
    EXPECT_EQ(g_alarm_events, 2);
    rig.clear();
  }
}

// The alarm screen as the panel shows it on the light skin: the title band (rows 0-20: the band colour, the line at
// row 20) with "Morning call", the alarm picture at (0, 21) 128 x 49, the band (0, 70, 128, 41)
// with the outer box (2, 70, 124, 40) and the inner one (3, 71, 122, 38) around the time in rows
// 78-101 (left out of the compare: its glyphs), "Confirm" and "Snooze" in the soft-key bar.
TEST(RingingAlarm, TheAlarmScreenShowsItsTitlePictureAndBoxes) {
  using look_rig::Rect;
  constexpr u16 kBand = 0xCE79, kTitleLine = 0x8C51;               // the title band and ListOneLineColor
  constexpr u16 kList = 0xF79F, kOuter = 0xF360, kInner = 0x0000;  // the skin's background, OrgColor8, OrgColor1
  constexpr u16 kSoft = 0xD69A;
  const auto outline = [](int x, int y, int w, int h, u16 c) {
    return Rect(x, y, w, 1, c) + " " + Rect(x, y + h - 1, w, 1, c) + " " + Rect(x, y, 1, h, c) + " " +
           Rect(x + w - 1, y, 1, h, c);
  };
  AlarmRig rig;
  rig.run_for(board::from_s(122));  // 07:00
  ASSERT_EQ(g_alarm_events, 1);
  // The light skin with its colour set.
  rig.call_in(MMI, [] {
    LcdPattern = 1;
    GetMenuColor();
  });
  rig.ring();
  rig.run_ticks(12);
  ASSERT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
  const std::string title = Rect(0, 20, 128, 1, kTitleLine);
  EXPECT_TRUE(look_rig::RegionMatches("alarm_title_top", kBand, title, 0, 0, 128, 2));
  EXPECT_TRUE(look_rig::RegionMatches("alarm_title_bottom", kBand, title, 0, 18, 128, 3));
  const std::string body = look_rig::Art("alarm_out_01", 0, 21, false) + " " + Rect(0, 70, 128, 41, kList) + " " +
                           outline(2, 70, 124, 40, kOuter) + " " + outline(3, 71, 122, 38, kInner);
  EXPECT_TRUE(look_rig::RegionMatches("alarm_picture_band", kList, body, 0, 21, 128, 57));
  EXPECT_TRUE(look_rig::RegionMatches("alarm_band_bottom", kList, body, 0, 102, 128, 9));
  // The title's text in its window (2, 2, 124, 16): black with its white shadow.
  int black = 0, white = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 126; ++x) {
      black += vScreenMem[0][y * 128 + x] == DSC_BLACK;
      white += vScreenMem[0][y * 128 + x] == 0xFFFF;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  std::string sk;
  for (const auto& g : look_rig::FindGlyphsInColours(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                                     {111, 112, 113, 114}, DSC_BLACK, kSoft))
    sk += static_cast<char>(g.code);
  EXPECT_EQ(sk, "ConfirmSnooze");
  rig.key(KBD_KEY_SOFTKEY1);
  rig.clear();
}

// The booted handset before any menu has run: the look took its colour set at its start and the
// stored skin (the organiser's format block; the dark skin in this rig's store) at its first idle
// step, so the alarm's boxes have their colours over the dark background instead of black on black.
TEST(RingingAlarm, TheStoredSkinsColoursAreThereBeforeAnyMenu) {
  using look_rig::Rect;
  constexpr u16 kBack = 0x0000, kOuter = 0xF360, kInner = 0x0000;  // dark background, OrgColor8, OrgColor1
  AlarmRig rig;
  rig.run_for(board::from_s(122));  // 07:00
  ASSERT_EQ(g_alarm_events, 1);
  const std::uint8_t* format = hfd2_30ReadBlockNameInRamImage(0x0F5D);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(LcdPattern, format[0]);
  ASSERT_EQ(LcdPattern, 0);
  rig.ring();
  rig.run_ticks(12);
  ASSERT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
  const auto outline = [](int x, int y, int w, int h, u16 c) {
    return Rect(x, y, w, 1, c) + " " + Rect(x, y + h - 1, w, 1, c) + " " + Rect(x, y, 1, h, c) + " " +
           Rect(x + w - 1, y, 1, h, c);
  };
  const std::string body = look_rig::Art("alarm_out_01", 0, 21, false) + " " + Rect(0, 70, 128, 41, kBack) + " " +
                           outline(2, 70, 124, 40, kOuter) + " " + outline(3, 71, 122, 38, kInner);
  EXPECT_TRUE(look_rig::RegionMatches("alarm_dark_picture_band", kBack, body, 0, 21, 128, 57));
  EXPECT_TRUE(look_rig::RegionMatches("alarm_dark_band_bottom", kBack, body, 0, 102, 128, 9));
  rig.key(KBD_KEY_SOFTKEY1);
  rig.clear();
}

// A call during the ringing alarm. The test plays the call supervisor (its process records what the
// user interface asks of it): the offer (APPI_CALL_SETUP_IND) is taken at once by the call
// application, which sets up no screen of its own and leaves the alarm ringing; when the call
// rings (APPI_CALL_USER_ALERT_IND) the alarm screen stops and is kept, and the incoming-call screen
// shows the caller over "Accept" and "Reject". Rejected by END (the release asked, type 17 for an
// incoming call, and confirmed) or given up by the caller (the network's release), the call ends a
// missed call and the alarm screen is back (its wait at once, its picture with the next blink) and
// takes its keys (Confirm ends it).
// Answered by SEND (confirmed), the call's screen brings the alarm back over it at once; once the
// alarm is confirmed the call's screen returns, and END releases the call.
TEST(RingingAlarm, AnIncomingCallInterruptsTheAlarmWhichReturnsAfterIt) {
  constexpr std::uint8_t SPC = PROCESS_SPC;
  constexpr u8 kCallId = 1;
  constexpr std::uint16_t kSetupRsp = 0x2DBC, kAnswerReq = 0x2D00, kDisconnectReq = 0x2D38;
  // An APPI message's body as the rig sends it: the 4 octets of the APPI header past the kernel's.
  auto appi = [](const auto& r) {
    std::vector<std::uint8_t> b(4, 0);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    b.insert(b.end(), p, p + sizeof r);
    return b;
  };
  // The first fields of a request the user interface sent the supervisor (past the APPI header's 4).
  auto fields = [](const power_rig::Received* r, std::size_t n) {
    const std::vector<std::uint8_t> b = power_rig::body(r, 4 + n);
    return b.size() == 4 + n ? std::vector<std::uint8_t>(b.begin() + 4, b.end()) : std::vector<std::uint8_t>{};
  };
  // The alarm's own screen: its title band (light skin) at the top and its picture below it.
  auto alarm_shown = [] {
    // (the alarm picture ICON_ALARM_OUT_01 at (0, 21), as drawn)
    constexpr u16 kBand = 0xCE79;
    return vScreenMem[0][0 * 128 + 64] == kBand && vScreenMem[0][1 * 128 + 64] == kBand &&
           vScreenMem[0][40 * 128 + 2] == look_rig::ArtPixel("alarm_out_01", 2, 19) &&
           vScreenMem[0][60 * 128 + 125] == look_rig::ArtPixel("alarm_out_01", 125, 39);
  };
  auto soft_keys = [] {
    const u16 band = vScreenMem[0][127 * 128 + 64];
    std::string sk;
    for (u16 ink : {DSC_BLACK, DSC_WHITE})
      for (const auto& g : look_rig::FindGlyphsInColours(7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                                         {111, 112, 113, 114}, ink, band))
        sk += static_cast<char>(g.code);
    return sk;
  };
  const struct {
    const char* what;
    bool answer;        // SEND answers; else END rejects or the network releases
    bool network_ends;  // the caller gives up while it rings
  } cases[] = {{"rejected by END", false, false}, {"given up by the caller", false, true}, {"answered", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlarmRig rig;
    rig.call_in(MMI, [] {
      LcdPattern = 1;
      GetMenuColor();
    });
    power_rig::record_process(SPC);
    rig.run_for(board::from_s(122));  // 07:00
    ASSERT_EQ(g_alarm_events, 1);
    lkapps_stub_TakeSnoozes();
    gv_MclCount = 0;
    rig.ring();
    rig.run_ticks(12);
    ASSERT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);

    t_spc_AppiSetupInd setup{};
    setup.v_CallId = kCallId, setup.v_CallType = 1;
    std::strcpy(setup.s_CallingNumber.s_PhoneNumber.a_PhoneNumber, "5551234");
    rig.send(SPC, MMI, APPI_CALL_SETUP_IND, appi(setup));
    rig.run_ticks(3);
    const power_rig::Received* rsp = rig.last_to(SPC, kSetupRsp);
    ASSERT_NE(rsp, nullptr);
    EXPECT_EQ(fields(rsp, 2), (std::vector<std::uint8_t>{kCallId, 1}));  // call id, speech
    EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
    EXPECT_NE(gs_look.v_flag & FL_INCALL, 0u);

    rig.send(SPC, MMI, APPI_CALL_USER_ALERT_IND, appi(t_spc_AppiUserAlertInd{kCallId, 1}));
    rig.run_ticks(3);
    EXPECT_EQ(LookState(), MCC_GETKEY_ACCEPT_REJECT_S);
    EXPECT_EQ(soft_keys(), "AcceptReject");
    EXPECT_FALSE(alarm_shown());
    // The caller's number alone on the call screen's caller lines (font 7 at y 85; black on white as
    // the light skin shows them: grey on its ground).
    std::string caller;
    for (const auto& g : look_rig::FindGlyphsInColours(7, u"0123456789", {85}, DSC_GREY, vScreenMem[0][80 * 128 + 2]))
      caller += static_cast<char>(g.code);
    EXPECT_EQ(caller, "5551234");
    const std::size_t rang = rig.log_end();
    rig.run_for(board::from_s(2));
    EXPECT_EQ(rig.melodies(rang), std::vector<int>{}) << "the alarm's melody stays off while the call rings";

    if (c.answer) {
      rig.key(KBD_KEY_SEND);
      const power_rig::Received* ans = rig.last_to(SPC, kAnswerReq);
      ASSERT_NE(ans, nullptr);
      EXPECT_EQ(fields(ans, 1), (std::vector<std::uint8_t>{kCallId}));
      t_spc_AppiCallCnf cnf{};
      cnf.v_CallId = kCallId;
      rig.send(SPC, MMI, APPI_CALL_ANSWER_CNF, appi(cnf));
      rig.run_ticks(3);
      // The call's screen brings the kept alarm back over it.
      EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
      EXPECT_NE(gs_look.v_flag & FL_INCALL, 0u);
      rig.run_ticks(80);
      EXPECT_TRUE(alarm_shown());
      rig.key(KBD_KEY_SOFTKEY1);  // Confirm
      EXPECT_EQ(LookState(), MCC_GETKEY_INCALL_S);
      EXPECT_EQ(soft_keys(), "End");
      rig.key(KBD_KEY_END);
      const power_rig::Received* rel = rig.last_to(SPC, kDisconnectReq);
      ASSERT_NE(rel, nullptr);
      EXPECT_EQ(fields(rel, 2), (std::vector<std::uint8_t>{kCallId, 16}));  // an active call
      t_spc_AppiCallDisconnectCnf done{};
      done.v_CallId = kCallId;
      rig.send(SPC, MMI, APPI_CALL_DISCONNECT_CNF, appi(done));
      rig.run_ticks(3);
      EXPECT_EQ(gs_look.v_flag & FL_INCALL, 0u);
      EXPECT_EQ(gv_MclCount, 0);
      EXPECT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
      rig.clear();
      continue;
    }
    if (c.network_ends) {
      t_spc_AppiAsyncDisconnectInd gone{};
      gone.v_CauseSelect = 65, gone.v_Cause = 16, gone.v_CallId = kCallId;
      rig.send(SPC, MMI, APPI_CALL_ASYNC_DISCONNECT_IND, appi(gone));
    } else {
      rig.key(KBD_KEY_END);
      const power_rig::Received* rel = rig.last_to(SPC, kDisconnectReq);
      ASSERT_NE(rel, nullptr);
      EXPECT_EQ(fields(rel, 2), (std::vector<std::uint8_t>{kCallId, 17}));  // not answered
      t_spc_AppiCallDisconnectCnf done{};
      done.v_CallId = kCallId;
      rig.send(SPC, MMI, APPI_CALL_DISCONNECT_CNF, appi(done));
    }
    rig.run_ticks(3);
    EXPECT_EQ(gs_look.v_flag & FL_INCALL, 0u);
    EXPECT_EQ(gv_MclCount, 1);
    // The alarm is back: its wait at once, its screen with the next blink (76 ticks), its own soft
    // keys (not the call's), its keys.
    EXPECT_EQ(LookState(), MCC_DISP_ALARM_OUT_S);
    rig.run_ticks(80);
    EXPECT_TRUE(alarm_shown());
    EXPECT_EQ(soft_keys(), "ConfirmSnooze");
    rig.key(KBD_KEY_SOFTKEY1);
    EXPECT_NE(LookState(), MCC_DISP_ALARM_OUT_S);
    EXPECT_EQ(lkapps_stub_TakeSnoozes(), std::vector<u8>{});
    rig.clear();
  }
}

}  // namespace
