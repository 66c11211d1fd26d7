// The AT fuzz targets' handset: booted once, the serial data link's AT port open with DTR up
// (the PC on UART0), what the line carries back collected; and the check every input ends
// with: the line still answers "AT" with OK once quiet and numeric results are switched off,
// and the handset never restarted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "henseq.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace at_fuzz {

inline power_rig::Rig* g_rig = nullptr;
inline std::string g_pc;

// How long the line must stay still (nothing left to receive or send, nothing new for the PC)
// before the handset counts as done with what it was given, and the step it is watched in.
inline constexpr board::Cycles kQuiet = board::from_ms(12), kStep = board::from_ms(2);

// Runs the handset until `done()` holds or the line has been still for kQuiet, at most `cap`:
// an input costs the simulated time its characters and answers take, not a fixed wait.
template <typename Done>
inline void run_until(board::Cycles cap, Done done) {
  board::Board& b = board::the_board();
  const board::Uart& u = board::sys().uart0;
  const board::Cycles end = b.events.now() + cap;
  board::Cycles still_from = b.events.now();
  std::size_t seen = g_pc.size();
  while (b.events.now() < end && g_rig->blocking == 0) {
    g_rig->run_for(kStep);
    if (done()) return;
    if (g_pc.size() != seen || !u.rx_idle() || !u.tx_idle()) {
      seen = g_pc.size();
      still_from = b.events.now();
    } else if (b.events.now() - still_from >= kQuiet) {
      return;
    }
  }
}

// The fixed wait the line was given before the still line ended it: the limit of run_until,
// and the whole wait of the slow check below.
inline board::Cycles line_time(const std::string& s) { return board::from_ms(150 + s.size() / 10); }

inline void feed(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  run_until(line_time(s), [] { return false; });
}
inline void feed_slow(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  g_rig->run_for(line_time(s));
}

// Each input starts with the messages the last ones sent forgotten: the rig's log would grow
// for ever, and each message sent scans it.
inline void begin_input() { g_rig->forget_log(); }

// One handset for every input; kept to the end.
inline void open() {
  g_rig = new power_rig::Rig();
  plh_stub_SetLookState(0);
  g_rig->call_in(PROCESS_STK, [] { hfd2_8SetDefaultRAMValues(17); });
  g_rig->settle();
  // The start mode the environment manager gives the parameter store at a start: until it
  // comes the store keeps every save request (tens of thousands of inputs would fill the pools).
  g_rig->send(PROCESS_ENV, PROCESS_FMM, MOBI_FMM_INIT_START_MODE_IND, {0});
  g_rig->settle();
  board::sys().uart0.add_tx_listener([](std::uint8_t b) { g_pc.push_back(static_cast<char>(b)); });
  g_rig->send(PROCESS_ENV, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
  g_rig->settle();
  g_rig->call_in(25, [] { dsl0_9ActivatedDriver(); });
  g_rig->settle();
  board::sys().set_dtr(true);
  g_rig->settle();
}

inline bool ends_with_ok() {
  const std::string ok = "\r\nOK\r\n";
  return g_pc.size() >= ok.size() && g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) == 0;
}
// Whatever the input left: an SMS text ended, the line ended, results shown in words; then
// "AT" must answer OK. The quick form goes on as soon as the line is still (and the OK is
// there); the slow one gives each line its whole fixed time, for a handset still busy.
inline bool answers_ok(bool slow = false) {
  void (*const put)(const std::string&) = slow ? feed_slow : feed;
  put("\x1b\r");
  put("ATQ0V1\r");
  g_pc.clear();
  if (slow) {
    feed_slow("AT\r");
  } else {
    board::sys().uart0.feed(std::vector<std::uint8_t>{'A', 'T', '\r'});
    run_until(line_time("AT\r"), ends_with_ok);
  }
  return ends_with_ok();
}
// The line answers "AT" with OK: at once (the quick check, else the slow one), or as a PC would get it back: out of online data by
// "+++" between its guard times and ATH, and once a request the input left unanswered has run
// out (the parser gives up on a supervisor after 180 s).
inline void check_still_answers() {
  bool ok = answers_ok() || answers_ok(true);
  if (!ok) {
    g_rig->run_for(board::from_ms(1200));
    feed("+++");
    g_rig->run_for(board::from_ms(1200));
    feed("ATH\r");
    g_rig->run_for(board::from_s(181));
    ok = answers_ok(true);
  }
  if (g_rig->blocking != 0 || g_rig->watchdog_resets != 0 || !ok) __builtin_trap();
}

}  // namespace at_fuzz
