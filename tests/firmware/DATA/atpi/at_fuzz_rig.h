// The AT fuzz targets' handset: booted once, the serial data link's AT port open with DTR up
// (the PC on UART0), what the line carries back collected; the PC's characters reach the
// medium manager as the serial link driver's polls give them, and each is followed only until
// the handset is still; and the check every input ends with: the line still answers with OK
// once quiet and numeric results are switched off, and the handset never restarted.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "henseq.h"
#include "mis.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace at_fuzz {

inline power_rig::Rig* g_rig = nullptr;
inline std::string g_pc;

// How long the handset must stay still (no message sent, nothing left to send on the line,
// nothing new for the PC) before it counts as done with what it was given, and the step it is
// watched in: an input costs the simulated time its work takes, not a fixed wait.
inline constexpr board::Cycles kQuiet = board::from_ms(3), kStep = board::from_ms(1);

// Runs the handset until `done()` holds or it has been still for kQuiet, at most `cap`.
template <typename Done>
inline void run_until(board::Cycles cap, Done done) {
  board::Board& b = board::the_board();
  const board::Uart& u = board::sys().uart0;
  const board::Cycles end = b.events.now() + cap;
  board::Cycles still_from = b.events.now();
  std::size_t seen = g_pc.size();
  std::uint64_t sent = g_rig->messages_sent();
  while (b.events.now() < end && g_rig->blocking == 0) {
    g_rig->run_for(kStep);
    if (done()) return;
    if (g_pc.size() != seen || g_rig->messages_sent() != sent || !u.rx_idle() || !u.tx_idle()) {
      seen = g_pc.size();
      sent = g_rig->messages_sent();
      still_from = b.events.now();
    } else if (b.events.now() - still_from >= kQuiet) {
      return;
    }
  }
}

// The fixed wait a line was given on the UART: the limit of run_until, and the whole wait of the
// slow check below.
inline board::Cycles line_time(const std::string& s) { return board::from_ms(150 + s.size() / 10); }

// The serial link's object type in the driver's data indications (taken from the first one).
inline std::uint8_t g_port = 0;
// What one receive poll of the serial link driver carries at 115200 baud (a poll each 22.3 ms).
inline constexpr std::size_t kPollOctets = 256;

// One chunk as the serial link driver hands it to the medium manager after a receive poll
// (MOBI_DRV_DATA_IND from interrupt level, dsl0_0RxTimerExpired): the characters skip their
// time on the line and the poll's wait, the rest of the way is the handset's own. Without a
// free block the driver keeps the characters for its next poll: so does this.
inline bool deliver_chunk(const std::string& s, bool (*answered)()) {
  auto done = std::make_shared<bool>(false);  // the action may outlive this call on a stopped handset
  g_rig->at_interrupt([done, s] {
    const u16 n = static_cast<u16>(s.size());
    auto* d = static_cast<t_mis_Data*>(RtkGetFittingMemoryNoTrap(mis_DataMsgLength(n)));
    if (d == nullptr) return;
    std::memset(d, 0, MIS_DATA_HEADER);
    d->s_Header.v_Length = mis_DataMsgLength(n);
    d->v_Port = g_port;
    d->v_ControlByte = 0;
    d->v_Length = n;
    std::memcpy(d->v_DataStream, s.data(), n);
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSL), Rtk_Identity(0, PROCESS_MIS), MOBI_DRV_DATA_IND,
                            &d->s_Header);
    *done = true;
  });
  run_until(line_time(s), answered);
  return *done;
}

// The PC's characters, in the chunks the driver's polls would give the medium manager; each
// chunk is followed until the handset is still (or `answered()` holds).
inline bool never() { return false; }
inline void feed(const std::string& s, bool (*answered)() = never) {
  for (std::size_t at = 0; at < s.size(); at += kPollOctets) {
    const std::string chunk = s.substr(at, kPollOctets);
    for (int tries = 0; !deliver_chunk(chunk, answered) && g_rig->blocking == 0; ++tries) {
      if (tries == 100) __builtin_trap();  // the pools stay empty: the handset holds them
      g_rig->run_for(board::from_ms(22));
    }
  }
}
// The PC's characters on the UART itself, each in its character time, with the fixed wait.
inline void feed_slow(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  g_rig->run_for(line_time(s));
}

// Each input starts with the messages the last ones sent forgotten: the rig's log would grow
// for ever, and each message sent scans it.
inline void begin_input() { g_rig->forget_log(); }

// After the start, only the messages to these processes are logged (the ones a target answers).
inline void log_only(std::initializer_list<std::uint8_t> processes) { g_rig->log_only(processes); }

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
  // One line on the UART: the driver's data indication names the link's object type.
  const std::size_t from = g_rig->log_end();
  feed_slow("AT\r");
  for (const power_rig::Received& r : g_rig->log_since(from))
    if (r.process == PROCESS_MIS && r.type == MOBI_DRV_DATA_IND && !r.full.empty()) {
      g_port = r.full[0];
      return;
    }
  __builtin_trap();
}

inline bool ends_with_ok() {  // the PC's last characters are a final OK
  const std::string ok = "\r\nOK\r\n";
  return g_pc.size() >= ok.size() && g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) == 0;
}
// Whatever the input left: an SMS text ended, the line ended, results shown in words; then
// "AT" must answer OK. The slow form gives each line its whole fixed time on the UART, for a
// handset still busy. The quick one follows each line only until the handset is still, and
// takes the OK of "ATQ0V1" itself (the switch to results in words answers in words): the line
// is done with the input, in command mode, and answers.
inline bool answers_ok(bool slow = false) {
  if (slow) {
    feed_slow("\x1b\r");
    feed_slow("ATQ0V1\r");
    g_pc.clear();
    feed_slow("AT\r");
  } else {
    feed("\x1b\r");
    g_pc.clear();
    feed("ATQ0V1\r", ends_with_ok);
  }
  return ends_with_ok();
}
// The line answers "AT" with OK: at once (the quick check, else the slow one on the UART), or
// as a PC would get it back: out of online data by "+++" between its guard times and ATH, and
// once a request the input left unanswered has run out (the parser gives up on a supervisor
// after 180 s).
inline void check_still_answers() {
  bool ok = answers_ok() || answers_ok(true);
  if (!ok) {
    g_rig->run_for(board::from_ms(1200));
    feed_slow("+++");
    g_rig->run_for(board::from_ms(1200));
    feed_slow("ATH\r");
    g_rig->run_for(board::from_s(181));
    ok = answers_ok(true);
  }
  if (g_rig->blocking != 0 || g_rig->watchdog_resets != 0 || !ok) __builtin_trap();
}

}  // namespace at_fuzz
