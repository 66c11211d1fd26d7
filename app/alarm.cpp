// The morning call of `handset --alarm` (see alarm.h).
#include "alarm.h"

#include <cstring>

#include "board/board.h"
#include "hcl.h"
#include "lkapps_stub.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"

namespace app {

namespace {

// The alarm is set in three steps: watch sees the clock's first message and starts a timer for
// this process, on_object sees that timer arrive, and set_alarm does the work. alarm_attach hooks
// up both observers.
constexpr u8 k_App = PROCESS_WNET;
// Must fit in 16 bits, as on_object compares it with the low half of the timer ID.
constexpr t_OperationType k_SetTimer = 0x7E53;
constexpr u32 k_SetDelayMs = 100;
constexpr u8 k_MorningCall = 0;  // the organiser's alarm 0
constexpr u8 k_HoursPerDay = 24, k_MinutesPerHour = 60;

struct Options {
  bool on = false;
  u8 hours = 0, minutes = 0;
} g_opt;
// Latched by the first clock message, so that later ones do not start the timer again.
bool g_armed = false;

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void set_alarm() {
  t_ClkDateTime now{};
  // A failed read does not stop the setting; only the printed line differs.
  const bool clock = RtcGetTimeAndDate(&now) == HCL_OK;
  RTC_Alarm_t a{};
  // The clock's year counts from 2000: 24 becomes 2024.
  a.date.year = static_cast<u16>(2000 + now.v_Year), a.date.month = now.v_Month, a.date.day = now.v_Date;
  a.time.hrs = g_opt.hours, a.time.mins = g_opt.minutes;
  a.enable = 1, a.mode = RTC_MODE_REPEAT, a.descIndex = k_MorningCall, a.DayOfAlarm = RTC_EVERY_DAY;
  RTC_AddAlarm(&a);
  lkapps_stub_SetAlarmTime(k_MorningCall, g_opt.hours, g_opt.minutes);
  // A bare header with no parameters. It is sent after the alarm has been added, so the clock
  // starts checking with the alarm already in its list, and it names the MMI as sender although
  // this runs for k_App.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  m->v_Length = sizeof(t_MsgHeader);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_CLK_NUMBER), RTC_INIT_REQ, m);
  if (clock)
    std::printf("alarm: %02u:%02u set at %.3f s (clock %02u:%02u:%02u)\n", g_opt.hours, g_opt.minutes, now_s(),
                now.v_Hour, now.v_Minute, now.v_dummy);
  else
    std::printf("alarm: %02u:%02u set at %.3f s (the clock is not readable)\n", g_opt.hours, g_opt.minutes, now_s());
  std::fflush(stdout);
}

void on_object(u8 process, t_RtkObject* obj) {
  if (process != k_App || obj->v_TypeOfObj != RTK_OBJ_TIMER) return;
  // The low 16 bits of a timer ID hold the operation and the upper bits the receiving process.
  if (static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF) == k_SetTimer) set_alarm();
}

// The clock runs once it has sent its first message: the alarm is set just after.
void watch(const t_MsgHeader* m) {
  if (g_armed || Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_CLK_NUMBER) return;
  g_armed = true;
  // A one-shot timer; the extra tick keeps the wait from falling short when it starts partway
  // through a tick.
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_App), k_SetTimer), Rtk06_3DetermineTaskNumber(k_App),
                Rtk_MsToTicks(k_SetDelayMs) + 1, RTK_TIMER_ONE_SHOT, 0);
}

}  // namespace

bool alarm_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--alarm") != 0) return false;
  if (i + 1 >= argc) return *error = "--alarm needs a time HH:MM", true;
  const std::string v = argv[++i];
  unsigned h = 0, m = 0;
  char tail = 0;
  // sscanf alone is too lenient: "+7:30" would scan as 7 and 30, so the character check refuses
  // the sign. For "07:3:" the tail character is filled and the count becomes 3, not 2.
  if (v.size() != 5 || v[2] != ':' || std::sscanf(v.c_str(), "%2u:%2u%c", &h, &m, &tail) != 2 || h >= k_HoursPerDay ||
      m >= k_MinutesPerHour || v.find_first_not_of("0123456789:") != std::string::npos)
    return *error = "--alarm: '" + v + "' is not a time HH:MM (00:00 to 23:59)", true;
  g_opt = {true, static_cast<u8>(h), static_cast<u8>(m)};
  return true;
}

void alarm_usage(std::FILE* f) {
  std::fputs(
      "  --alarm HH:MM   the morning call on at HH:MM of the handset's clock, every day (set just\n"
      "                  after the clock starts; prints \"alarm: HH:MM set at S s (clock ...)\")\n",
      f);
}

// Breaks the build if the process number changes, since the text below spells out 57.
static_assert(k_App == 57, "the --stubs text names the process");
const char* alarm_stand_in() {
  return g_opt.on
             ? "--alarm: the organiser's alarm setting and clock start made from the placeholder of process 57 (WNET)"
             : nullptr;
}

void alarm_attach() {
  if (!g_opt.on) return;
  // Static because the observer is registered by address and must outlive this call.
  static t_plh_Observer observer{on_object, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(watch);
}

}  // namespace app
