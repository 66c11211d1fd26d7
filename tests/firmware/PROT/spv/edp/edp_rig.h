// What the editor process's tests share: requests in the APPI layout, what the look
// receives from the editor process, and a booted handset with keys tapped or held.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/keypad.h"
#include "board/renew.h"
#include "edp.h"
#include "hkbd.h"
#include "key_rig.h"
#include "kidtra.h"
#include "tra.h"
#include "trace_rig.h"
#include "tracecodec/stream.h"
#include "rtkconf.h"

namespace edp_rig {

using Bytes = std::vector<std::uint8_t>;
using power_rig::Received;
inline constexpr std::uint8_t EDP = 55, MMI = 51, HKBD = 31, SPE = 38, SPS = 43, SAP = PROCESS_SAP;

// ---- Messages --------------------------------------------------------------------------------
// An APPI message's body as the rig sends it: 4 octets of APPI header first.
inline Bytes appi(Bytes body) {
  body.insert(body.begin(), 4, 0);
  return body;
}
inline Bytes init_req(u8 type, u16 max, const std::string& text = "", u8 mask = 0, u8 pin = 0) {
  Bytes b{type, mask, static_cast<u8>(max & 0xFF), static_cast<u8>(max >> 8), 0xFF, 0xFF, 0, 0, 0, 0, pin, 0};
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return appi(b);
}
// Octets of an APPI message's body.
inline Bytes body_of(const Received& r, std::size_t n) {
  Bytes out;
  for (std::size_t i = 4; i < 4 + n && i < r.full.size(); ++i) out.push_back(r.full[i]);
  return out;
}
inline std::string echo_text(const Received& r) {
  std::string s;
  for (std::size_t i = 4 + 18; i < r.full.size() && r.full[i] != 0; ++i) s += static_cast<char>(r.full[i]);
  return s;
}
inline std::vector<Received> from_edp(power_rig::Rig& rig, std::uint8_t to) {
  std::vector<Received> out;
  for (const Received& r : rig.received())
    if (r.from == EDP && r.process == to) out.push_back(r);
  return out;
}
// What the look received from the editor process, as "op: octets" (key reports) or "echo 'text'".
inline std::vector<std::string> to_look(power_rig::Rig& rig) {
  std::vector<std::string> out;
  for (const Received& r : from_edp(rig, MMI)) {
    char head[16];
    std::snprintf(head, sizeof head, "%04X", r.type);
    std::string s = head;
    if (r.type == APPI_EDP_EDITOR_ECHO_IND) {
      s += " '" + echo_text(r) + "'";
    } else {
      const std::size_t n = r.type == APPI_EDP_KEY_INFO_IND ? 4 : 2;
      for (u8 b : body_of(r, n)) s += " " + std::to_string(b);
    }
    out.push_back(s);
  }
  return out;
}

inline std::uint8_t phy(const char* name) { return *board::find_key(name)->code; }

struct KeyEditor : key_rig::Rig {
  // The test opens and ends the editors in the user interface's place, so the look's own process
  // only records what reaches it: running, its idle keys would open its own dialler beside the
  // editors the test opened.
  KeyEditor() { power_rig::record_process(PROCESS_MMI); }
  // Runs fn in a task of the handset (a placeholder process's) and waits for it.
  void in_task(std::function<void()> fn) {
    bool done = false;
    call_in(PROCESS_WCTR, [&] {
      fn();
      done = true;
    });
    settle();
    ASSERT_TRUE(done);
  }
  void open(u8 type, const std::string& text = "", u16 max = 20, u8 mask = 0, u8 pin = 0) {
    send(MMI, EDP, APPI_EDP_INIT_EDITOR_REQ, init_req(type, max, text, mask, pin));
    settle();
  }
  // Keys by name ("long:X" held, "wait" lets the multi-tap time-out pass).
  void keys(const std::vector<std::string>& names) {
    for (const auto& k : names) {
      if (k == "wait")
        run_ticks(130);
      else if (k.rfind("long:", 0) == 0)
        hold(k.substr(5).c_str());
      else
        tap(k.c_str());
    }
  }
  void tap(const char* key) {
    press(phy(key));
    run_ticks(10);
    release(phy(key));
    run_ticks(10);
  }
  void hold(const char* key) {
    press(phy(key));
    run_ticks(120);
    release(phy(key));
    run_ticks(10);
  }
};

// The vector the trace link's octets go to while a test gathers them (none otherwise). The board's
// line keeps its listeners for the whole process: the one listener is added once and writes here.
inline std::vector<std::uint8_t>*& trace_sink() {
  static std::vector<std::uint8_t>* sink = nullptr;
  return sink;
}
// Ends the gathering when the test's vector goes.
struct TraceCapture {
  TraceCapture() = default;
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  ~TraceCapture() { trace_sink() = nullptr; }
};
// The trace link as the start-up opens it (its line's interrupts straight to the link's
// routines) with every process's own traces on; the line's octets gather in `line` as long as the
// returned capture lives.
[[nodiscard]] inline TraceCapture trace_everything(std::vector<std::uint8_t>& line) {
  board::Uart& uart = board::the_board().uart1;
  uart.set_irq_sink(trace_test::route_uart1);
  // Once per board (a case after another in the process has a new one, at the same address).
  static unsigned listened = ~0u;
  if (listened != board::board_renewals()) {
    uart.add_tx_listener([](std::uint8_t x) {
      if (trace_sink() != nullptr) trace_sink()->push_back(x);
    });
    listened = board::board_renewals();
  }
  trace_sink() = &line;
  tra7_0ConnectTransport();
  kidTra00_Init();
  kidTra00_ParameterStoreRead(0);
  for (t_TCTEntry& e : a_tra0_TCTList) e.v_Flags |= TRA_FLAG_APPL;
  return {};
}
// The trace lines the octets of the link make.
inline std::vector<std::string> trace_lines(const std::vector<std::uint8_t>& line) {
  std::vector<std::string> lines;
  tracecodec::TraceLog log([&lines](const std::string& l) { lines.push_back(l); });
  log.feed(line);
  log.finish();
  return lines;
}

}  // namespace edp_rig
