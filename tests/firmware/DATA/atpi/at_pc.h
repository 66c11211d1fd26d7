// The PC on the AT line: UART0 with the serial data link, the medium switch,
// the AT customisation process and the parser on the booted handset, in
// simulated time. What the line carries back is the test's to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/renew.h"
#include "board/sysdev.h"
#include "duart.h"
#include "henseq.h"
#include "hfd2pro.h"
#include "mis.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace at_pc {

using Bytes = std::vector<std::uint8_t>;

inline std::string g_pc;  // what the line carried to the PC
inline void listen_to_pc() {
  // Once per board (a case after another in the process has a new board).
  static unsigned attached = ~0u;
  if (attached != board::board_renewals())
    board::sys().uart0.add_tx_listener([](std::uint8_t b) { g_pc.push_back(static_cast<char>(b)); });
  attached = board::board_renewals();
  g_pc.clear();
}

// A PC on the AT line: the switch started, DTR up, the link accepted by the user interface.
struct AtLine {
  std::optional<power_rig::Rig> own;
  power_rig::Rig& rig;
  explicit AtLine(bool ui_answers = true) : own(std::in_place), rig(*own) { open(ui_answers); }
  // On a handset already booted by another rig (a card in its slot, the supervisors started).
  explicit AtLine(power_rig::Rig& booted) : rig(booted) { open(true); }
  void open(bool ui_answers) {
    plh_stub_SetLookState(0);
    // The settings of section 17 as a first start finds them: the store's defaults.
    rig.call_in(PROCESS_STK, [] { hfd2_8SetDefaultRAMValues(17); });
    rig.settle();
    if (!ui_answers) plh_stub_SetSilent(PROCESS_MMI, true);
    listen_to_pc();
    rig.send(PROCESS_ENV, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
    rig.settle();
    rig.call_in(25, [] { dsl0_9ActivatedDriver(); });
    rig.settle();
    board::sys().set_dtr(true);
    rig.settle();
    g_pc.clear();
  }
  // Sends the bytes as the PC types them and returns what came back.
  std::string raw(const std::string& s, board::Cycles wait = board::from_ms(400)) {
    g_pc.clear();
    board::sys().uart0.feed(Bytes(s.begin(), s.end()));
    rig.run_for(wait);
    return g_pc;
  }
  std::string line(const std::string& s) { return raw(s + "\r"); }
  // In online data: a silence longer than the escape's guard time, "+++" and a silence again;
  // what came back.
  std::string escape() {
    rig.run_for(board::from_ms(1500));
    return raw("+++", board::from_ms(1500));
  }
  // DTR dropped for a moment (shorter than a disconnection); what came back.
  std::string dtr_blink() {
    g_pc.clear();
    board::sys().set_dtr(false);
    rig.run_for(board::from_ms(300));
    board::sys().set_dtr(true);
    rig.run_for(board::from_ms(300));
    return g_pc;
  }
  // The answer after the echo of the line.
  std::string answer(const std::string& s) {
    std::string a = line(s);
    const std::string echo = s + "\r";
    EXPECT_EQ(a.substr(0, echo.size()), echo) << "the echo of " << s;
    return a.size() >= echo.size() ? a.substr(echo.size()) : a;
  }
  // An APPI message (12-octet header) to the AT customisation process, as the router gives it.
  void appi_to_atpctm(std::uint8_t from, std::uint16_t op, Bytes body) {
    body.insert(body.begin(), 4, 0);
    rig.send(from, PROCESS_ATPCTM, op, body);
    rig.settle();
  }
};

inline const std::string OK = "\r\nOK\r\n", ERROR = "\r\nERROR\r\n";
inline std::string info(const std::string& t) { return "\r\n" + t + "\r\n"; }
inline std::string cme(int n) { return "\r\n+CME ERROR: " + std::to_string(n) + "\r\n"; }

// Lines sent one after the other, each with the answer expected after its echo.
using Steps = std::vector<std::pair<std::string, std::string>>;
inline void run_steps(AtLine& pc, const Steps& steps) {
  for (const auto& [sent, want] : steps) EXPECT_EQ(pc.answer(sent), want) << sent;
}

// A settings block of four octets as the parser keeps it (most significant octet first).
inline std::uint32_t block_word(std::uint16_t block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The handset's GPRS class code (bits 2-0 of word 5 of block 0x0700: 0 CC, 1 CG, 2 B).
inline void set_class(AtLine& pc, std::uint8_t code) {
  pc.rig.call_in(PROCESS_STK, [code] {
    u8 b[56];
    std::memcpy(b, hfd2_30ReadBlockNameInRamImage(0x0700), sizeof b);
    b[11] = static_cast<u8>((b[11] & ~7) | code);
    hfd2_31SaveBlockNameInRamImage(0x0700, b);
  });
  pc.rig.settle();
}

}  // namespace at_pc
