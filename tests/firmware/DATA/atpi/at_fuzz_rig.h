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

inline void feed(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  g_rig->run_for(board::from_ms(150 + s.size() / 10));
}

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

// Whatever the input left: an SMS text ended, the line ended, results shown in words; then
// "AT" must answer OK.
inline bool answers_ok() {
  feed("\x1b\r");
  feed("ATQ0V1\r");
  g_pc.clear();
  feed("AT\r");
  const std::string ok = "\r\nOK\r\n";
  return g_pc.size() >= ok.size() && g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) == 0;
}
// The line answers "AT" with OK: at once, or as a PC would get it back: out of online data by
// "+++" between its guard times and ATH, and once a request the input left unanswered has run
// out (the parser gives up on a supervisor after 180 s).
inline void check_still_answers() {
  bool ok = answers_ok();
  if (!ok) {
    g_rig->run_for(board::from_ms(1200));
    feed("+++");
    g_rig->run_for(board::from_ms(1200));
    feed("ATH\r");
    g_rig->run_for(board::from_s(181));
    ok = answers_ok();
  }
  if (g_rig->blocking != 0 || g_rig->watchdog_resets != 0 || !ok) __builtin_trap();
}

}  // namespace at_fuzz
