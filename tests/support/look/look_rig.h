// The look (process 51) on the kernel harness, for its tests: the look runs in
// task 15 from its own start (lk0_0InitLook), a test task (lower priority)
// plays its peers (the display process, the environment manager and its cyclic
// part, the melody, audio and FM radio processes, the editor process, and the supervisors the
// applications talk to: call 45, messages 39, cell broadcast 40, services 43, network 44, access
// 34, security 38, the clock 33 and the data services 29) and runs the scenario. The
// look handles each message as soon as the scenario posts it. The stages the look's later parts
// fill (routing, event parsers, root machine, idle screen, stored messages and
// contexts) are the rig's: they answer as the scenario sets and write a trace
// of their calls (the routing serves the title sliding timer as the look's does), or (engine_queue, engine_contexts)
// hand the calls on to the look's own stored-message queue and context stacks (engine_parsers: the restore
// procedures' event parsers). Fake application modules (FakeModule)
// replace a module's hooks and answer table by a test's table and trace every hook call. What the look sends its peers
// is taken from the peers' mailbox; a message the scenario never took, and a blocking report, fail the test.
// The power-management unit's interface (HECI, task 22) is the rig's: it serves register reads and writes
// at once on the board's unit (the clock the idle text reads), from the look's task or the scenario's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "basictypes.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "process_rig.h"

namespace look_rig {

using proc_rig::V;
inline constexpr std::uint8_t kLookTask = 15, kPeerTask = 16;
inline constexpr u8 kSender = 55;  // the editor process, the look's usual sender

// What the rig's stages answer and do; reset for every run.
struct Stages {
  u8 rout = 0;                    // the routing stage's answer (1: consumed)
  u8 parse = 0;                   // the event parsers' answer (non-zero: handled)
  std::function<void()> on_root;  // what the root machine does (after its trace)
  std::function<void()> on_idle;  // what the idle-screen stage does (after its trace)
  // Stored messages still to be replayed, oldest first: each is copied into
  // s_mes when the dispatcher asks for one.
  std::deque<t_mes> stored;
  // Contexts stored per context type (0 to 3): restoring or clearing one takes
  // one away; a clear of the whole stack empties it.
  int contexts[4] = {0, 0, 0, 0};
  // The 1-based place of the newest context stored in a script state (0: none).
  u8 state_place = 1;
  std::vector<std::string> trace;  // "rout", "parse", "root", "idle", "stored 0x3f", "restore 2 0", ...
  // The replay asks the look's own queue, the context calls go to the look's
  // own stacks (the calls are traced all the same).
  bool engine_queue = false;
  bool engine_contexts = false;
  // The event parsers are the look's own: the current screen's restore procedures.
  bool engine_parsers = false;
  // The routing stage is the look's own (lk1_1rout_fsm): its answer is kept in
  // rout_answer and after_rout runs right after it, before the next stage.
  bool engine_rout = false;
  u8 rout_answer = 0;
  std::function<void()> after_rout;
};
inline Stages g_stages;

// Boots the look and runs the scenario in the peers' task; the look's start
// must have asked the display process to initialise the display.
void Run(std::function<void()> scenario);

// Posts a message to the look (it is handled before Post returns).
void Post(u16 op, const V& body = {}, u8 from = kSender);
// Posts the editor process's key report (key code, type of press, digit value).
void PostKey(u8 key, u8 press = 0, u8 digit = 0);
// The editor process's answers, after the application-interface header: its confirmation of an
// opened editor in a slot (the cursor at the end of the text, 100 characters left), and its echo
// of the text with the cursor at its end after a press of the type, in an input mode.
V EditorInitCnf(const std::string& text, u8 slot = 0);
V EditorEcho(const std::string& text, u8 press = 0, u8 mode = 0);
// Lets kernel ticks pass; the look's timer expiries meanwhile are handled.
void Wait(u32 ticks);

// Puts a chain in the running machine as if it were resuming there: the next
// event runs the chain's first instruction.
void Arm(const t_mcc* chain);
// A stored message, as the replay hands it back.
t_mes Stored(u16 op);

// Replaces the hooks and the answer table of application `app` for this run.
// Each hook call is traced in g_stages.trace: "bs <app> <case>", "rp <app>
// <case> <kind> 0x<op>" (op of the message handed over, 0 without one),
// "ip <app> <case>", "if <app> <case>", "task <app> <case>". The condition
// hook answers `cond` (false when empty).
void FakeModule(u8 app, std::vector<t_ce> answers, std::function<bool(const t_mcc*)> cond = {});

// Kernel blocks taken from the pools since the scenario began and not given
// back (a stored message holds one).
int HeldBlocks();

struct Sent {
  u8 to;
  u16 op;
  V body;
};
// The messages the look sent its peers since the last call, in order.
std::vector<Sent> TakeSent();
// The keypad configurations the look asked the editor process for (APPI_EDP_CHANGE_KBD_CONFIG_REQ)
// since the last call. TakeSent leaves them out: every screen asks for one, and the tests that
// are about them take them here.
inline constexpr u16 kKbdConfigReq = 0x3768;
std::vector<Sent> TakeKbdConfigs();
// The key tones (melody ids of the start requests to the melody process) the look
// asked for since the last call; any other message sent meanwhile fails the test.
std::vector<int> TakeTones();
// The timers of the peers' processes (started by the code under test) that
// expired during Wait since the last call, in order; one never taken fails the test.
std::vector<t_TimerID> TakeExpired();

// The requests the look sent the call supervisor (process 45) since the last call, in order; the
// other messages stay for TakeSent. TakeDials: the set-up requests among them, each as its called
// number's type of number and numbering plan and its digits.
std::vector<Sent> TakeCallRequests();
std::vector<std::pair<int, std::string>> TakeDials();

// The texts of the edit buffer's first n positions (null ones as "<null>"),
// read without moving the buffer's position.
std::vector<std::string> EditTexts(u16 n);

}  // namespace look_rig
