#include "keys.h"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/keypad.h"
#include "board/sysdev.h"
#include "edp.h"
#include "edpt9h.h"
#include "hkbd.h"
#include "mg4_steer.h"
#include "mg4send.h"
#include "options.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "upv0fct.h"

namespace app {

namespace {

std::vector<std::string> g_scripts;
std::vector<KeyStep> g_steps;

// Timing of the script's presses (simulated time).
constexpr double kStartSeconds = 2.0;    // after power-on, once the start is done
constexpr double kShortHold = 0.12;      // a short press
constexpr double kLongHold = 1.5;        // beyond the 103-tick long-press time
constexpr double kGapAfterPress = 0.25;  // between two presses

// A wait: a duration as --for takes it (decimal, finite, with its unit).
bool parse_seconds(const std::string& text, double* out) {
  board::Cycles c = 0;
  std::string why;
  if (!parse_duration(text.c_str(), &c, &why)) return false;
  *out = static_cast<double>(c) / board::kCyclesPerSecond;
  return true;
}

// A script's steps must end within simulated time the clock can count.
constexpr double kMaxScriptSeconds = 1e9;

void press(const board::KeyName& k, bool down) {
  if (k.code) {
    if (down)
      board::sys().keypad.press(*k.code);
    else
      board::sys().keypad.release(*k.code);
  } else if (down) {
    board::i2c_board().pmu.press_onkey();
  } else {
    board::i2c_board().pmu.release_onkey();
  }
}

board::Cycles cycles(double s) { return static_cast<board::Cycles>(s * board::kCyclesPerSecond); }

// ---- What the editor process receives --------------------------------------------------------------
const char* event_name(std::uint8_t e) {
  static const char* const names[] = {"NO_KEY", "CANCEL", "CLEAR", "DIGIT",   "UP",     "DOWN", "LEFT",     "RIGHT",
                                      "SEND",   "END",    "MENU",  "STAR",    "HASH",   "OK",   "SOFTKEY1", "SOFTKEY2",
                                      "VOLUP",  "EAR",    "INT",   "VOLDOWN", "CAMERA", "EXTRA"};
  return e < sizeof(names) / sizeof(names[0]) ? names[e] : "?";
}
constexpr std::uint8_t kEditor = PROCESS_EDP, kUserInterface = PROCESS_MMI;
double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }
void print_key_event(const t_MsgHeader* m) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(m + 1);
  const double t = now_s();
  static const char* const types[] = {"short", "long", "repeat"};
  if (m->v_OperationType == MOBI_HKBD_KEY_PRESSED_IND) {
    std::printf("key %9.3f s  pressed   %s", t, event_name(b[0]));
    if (b[0] == KBD_DIGIT) std::printf(" %d", b[1] == 10 ? 0 : b[1]);
    std::printf("\n");
  } else if (m->v_OperationType == MOBI_HKBD_KEY_INFO_IND) {
    std::printf("key %9.3f s  %-9s %s", t, b[1] < 3 ? types[b[1]] : "?", event_name(b[0]));
    if (b[0] == KBD_DIGIT) std::printf(" %d", b[2] == 10 ? 0 : b[2]);
    std::printf("\n");
  } else if (m->v_OperationType == MOBI_HKBD_KEY_RELEASED_IND) {
    std::printf("key %9.3f s  released  %s\n", t, event_name(b[0]));
  } else {
    return;
  }
  std::fflush(stdout);
}

// ---- The messaging editor, opened until the look's messaging screens exist --------------------------
// With --keys-editor message the program opens the messaging editor in the editor process after the
// start (the dialler is the look's own, opened by a digit at idle); the editors' echoes are printed
// (their length) and the codes the dialler recognises reach the look.
constexpr u16 kDiallerMax = 40, kMessageMax = 160;
bool g_dialler_open = true;     // false until the messaging editor is opened (--keys-editor with keys)
bool g_message_editor = false;  // --keys-editor message: the messaging editor instead of the dialler
void open_dialler() {
  u8 req[12] = {g_message_editor ? u8{EDP_T9_MAGIC4} : u8{EDP_DIAL_PREP_EDIT}, 0};
  const u16 max = g_message_editor ? kMessageMax : kDiallerMax;
  std::memcpy(req + 2, &max, sizeof max);
  const u16 no_min = 0xFFFF;
  std::memcpy(req + 4, &no_min, sizeof no_min);
  send_appi(kUserInterface, kEditor, APPI_EDP_INIT_EDITOR_REQ, req, sizeof req);
}
// The messaging editor's add-word dialogue, as the user interface runs it: the editor process asks
// for it (no candidate left and OK, or the menu's item), a letters-only editor collects the word, and
// OK in that editor (a key it does not take) confirms it; the messaging editor is active again.
// SEND in the messaging editor sends the message (the messaging application's stand-in) to the
// number of --message-to through the centre the scripted network serves.
std::string g_message_to;
constexpr const char* kCentre = "+123456";
bool valid_number(const char* p) {
  const std::size_t n = std::strlen(p);
  const std::size_t digits = n > 0 && p[0] == '+' ? n - 1 : n;
  if (digits == 0 || digits > 20) return false;
  for (std::size_t i = n - digits; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}
constexpr u8 kAddWordSlot = 1;
constexpr u16 kAddWordMax = 32;
bool g_adding_word = false;
void open_add_word() {
  u8 req[12] = {EDP_T9_ONLYABC_MODE, 0};
  std::memcpy(req + 2, &kAddWordMax, sizeof kAddWordMax);
  const u16 no_min = 0xFFFF;
  std::memcpy(req + 4, &no_min, sizeof no_min);
  g_adding_word = true;
  send_appi(kUserInterface, kEditor, APPI_EDP_INIT_EDITOR_REQ, req, sizeof req);
}
void confirm_add_word() {
  g_adding_word = false;
  const u8 rsp[2] = {3, EDP_T9_MENU_QUICK};  // the add-word editor confirmed, predictive input after it
  send_appi(kUserInterface, kEditor, APPI_EDP_T9_ENTERMENU_RSP, rsp, sizeof rsp);
  const u8 end[1] = {kAddWordSlot};
  send_appi(kUserInterface, kEditor, APPI_EDP_END_EDITOR_REQ, end, sizeof end);
  const u8 resume[2] = {0, EDP_EDITOR_ACTIF};
  send_appi(kUserInterface, kEditor, APPI_EDP_CHANGE_EDITOR_STATE_REQ, resume, sizeof resume);
}
void print_editor(const t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Transmitter) != kEditor) return;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (g_message_editor && m->v_OperationType == APPI_EDP_T9_ENTERMENU_IND && n > 0 && b[0] == EDP_T9_ADDWORD_STATE &&
      !g_adding_word) {
    std::printf("editor %9.3f s  add word\n", now_s());
    open_add_word();
  } else if (g_message_editor && g_adding_word && m->v_OperationType == APPI_EDP_KEY_INFO_IND && n > 0 &&
             (b[0] == KBD_SOFTKEY1 || b[0] == KBD_OK)) {
    std::printf("editor %9.3f s  word      confirmed\n", now_s());
    confirm_add_word();
  } else if (g_message_editor && !g_adding_word && !g_message_to.empty() &&
             m->v_OperationType == APPI_EDP_KEY_INFO_IND && n > 0 && b[0] == KBD_SEND) {
    const bool sent = mg4_SendMessage(g_message_to.c_str(), kCentre) != 0;
    std::printf("editor %9.3f s  %s to %s\n", now_s(), sent ? "sent     " : "not sent ", g_message_to.c_str());
  } else if (m->v_OperationType == APPI_EDP_INIT_EDITOR_CNF && n > 5) {
    std::printf("editor %9.3f s  opened    slot %u\n", now_s(), b[5]);
  } else if (m->v_OperationType == APPI_EDP_EDITOR_ECHO_IND && n > 10) {
    u16 length = 0;
    std::memcpy(&length, b + 8, sizeof length);
    if (g_message_editor && g_adding_word)  // the word being added, the add-word editor's text
      std::printf("editor %9.3f s  word      '%.*s'\n", now_s(),
                  static_cast<int>(n > 18 ? strnlen(reinterpret_cast<const char*>(b + 18), n - 18u) : 0),
                  reinterpret_cast<const char*>(b + 18));
    else if (g_message_editor)  // the message is the messaging kit's
      std::printf("editor %9.3f s  message   '%s'\n", now_s(), mg4_steer_Text().c_str());
    else
      std::printf("editor %9.3f s  echo      length %u%s\n", now_s(), length, length == 0 ? " (cleared)" : "");
  } else if (m->v_OperationType == APPI_EDP_KEY_INFO_IND && n > 0) {
    // A key the editor did not take (refused, or none of its keys), passed on to the user interface.
    std::printf("editor %9.3f s  passed on %s\n", now_s(), event_name(b[0]));
  } else if (m->v_OperationType == APPI_EDP_ACTIVATION_INT_IND && n > 0) {
    // A code recognised in the dialler (95: the IMEI's), sent on to the user interface.
    std::printf("editor %9.3f s  action    %u\n", now_s(), b[0]);
  } else {
    return;
  }
  std::fflush(stdout);
}

// What the editor process receives is seen at the kernel's trace point before its handler,
// chained after the trace service's recorder; so is what the user interface receives.
t_RtkTracePoint1 g_next_trace_point = nullptr;
void print_look_event(t_RtkObject* obj) {
  if (g_next_trace_point) g_next_trace_point(obj);
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  const u8 to = Rtk_IdentityProcess(m->s_Receiver);
  // Once the start is over, the first message to the user interface's task opens the messaging editor.
  if (!g_dialler_open && (to == kEditor || to == kUserInterface) &&
      board::the_board().events.now() >= board::from_ms(1000)) {
    g_dialler_open = true;
    open_dialler();
  }
  if (to == kEditor) return print_key_event(m);
  if (to != kUserInterface || m->v_OperationType != MOBI_HKBD_NO_MEANING_KEY_IND) return;
  std::printf("key %9.3f s  (display woken, key not passed on)\n", now_s());
  std::fflush(stdout);
}
void watch_look() {
  // The kernel's start installs the trace service's recorder: wait for it.
  if (p_Rtk_PtrCurrentTask == nullptr) {
    board::the_board().events.after(board::from_ms(1), watch_look);
    return;
  }
  g_next_trace_point = p_RtkProcessTracePoint1;
  p_RtkProcessTracePoint1 = print_look_event;
}

// ---- The PC keyboard ---------------------------------------------------------------------------------
termios g_saved{};
std::atomic<bool> g_raw{false};
std::atomic<bool> g_hold_next{false};

void press_from_keyboard(const char* name) {
  auto k = board::find_key(name);
  if (!k) return;
  double hold = g_hold_next.exchange(false) ? kLongHold : kShortHold;
  board::KeyName key = *k;
  board::the_board().cpu.post([key, hold] {
    press(key, true);
    board::the_board().events.after(cycles(hold), [key] { press(key, false); });
  });
}

void keyboard_loop() {
  for (;;) {
    unsigned char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) return;
    if (c == 'q' || c == 3) {  // q or Ctrl-C: end the run
      board::the_board().cpu.post([] { board::the_board().cpu.set_run_limit(board::the_board().events.now()); });
      return;
    }
    if (c == 27) {  // Esc alone is END; Esc [ A..D are the arrows
      unsigned char seq[2] = {};
      fd_set set;
      FD_ZERO(&set);
      FD_SET(STDIN_FILENO, &set);
      timeval tv{0, 50'000};
      if (select(STDIN_FILENO + 1, &set, nullptr, nullptr, &tv) == 1 && ::read(STDIN_FILENO, seq, 2) == 2 &&
          seq[0] == '[') {
        const char* arrow = seq[1] == 'A'   ? "UP"
                            : seq[1] == 'B' ? "DOWN"
                            : seq[1] == 'C' ? "RIGHT"
                            : seq[1] == 'D' ? "LEFT"
                                            : nullptr;
        if (arrow) press_from_keyboard(arrow);
        continue;
      }
      press_from_keyboard("END");
      continue;
    }
    char name[2] = {static_cast<char>(c), 0};
    switch (c) {
      case '\r':
      case '\n':
        press_from_keyboard("SEND");
        break;
      case 127:
      case 8:
        press_from_keyboard("CLEAR");
        break;
      case '[':
        press_from_keyboard("SOFT1");
        break;
      case ']':
        press_from_keyboard("SOFT2");
        break;
      case '+':
        press_from_keyboard("VOLUP");
        break;
      case '-':
        press_from_keyboard("VOLDOWN");
        break;
      case '\t':
        g_hold_next = true;
        std::printf("key: next key held long\n");
        std::fflush(stdout);
        break;
      default:
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') press_from_keyboard(name);
        break;
    }
  }
}

}  // namespace

bool keys_parse_script(const std::string& script, std::vector<KeyStep>* steps, std::string* error) {
  std::istringstream in(script);
  std::string word;
  double total = 0;
  while (in >> word) {
    KeyStep s{KeyStep::Kind::kPress, word};
    auto colon = word.find(':');
    if (colon != std::string::npos) {
      std::string what = word.substr(0, colon), arg = word.substr(colon + 1);
      if (what == "wait") {
        s.kind = KeyStep::Kind::kWait;
        s.key.clear();
        if (!parse_seconds(arg, &s.seconds)) return *error = "bad wait '" + word + "'", false;
        total += s.seconds;
        if (total > kMaxScriptSeconds) return *error = "the waits last longer than 10^9 s", false;
        steps->push_back(s);
        continue;
      }
      if (what == "long")
        s.kind = KeyStep::Kind::kLong;
      else if (what == "down")
        s.kind = KeyStep::Kind::kDown;
      else if (what == "up")
        s.kind = KeyStep::Kind::kUp;
      else
        return *error = "unknown step '" + word + "'", false;
      s.key = arg;
    }
    auto k = board::find_key(s.key);
    if (!k) return *error = "unknown key '" + s.key + "'", false;
    s.key = std::string(k->name);
    steps->push_back(s);
  }
  return true;
}

bool keys_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--keys-editor") == 0) {
    if (i + 1 >= argc || std::strcmp(argv[i + 1], "message") != 0)
      return *error = "--keys-editor takes 'message'", true;
    ++i;
    g_message_editor = true;
    return true;
  }
  if (std::strcmp(argv[i], "--message-to") == 0) {
    if (i + 1 >= argc || !valid_number(argv[i + 1]))
      return *error = "--message-to: a number of 1 to 20 digits, '+' first for an international one", true;
    g_message_to = argv[++i];
    return true;
  }
  if (std::strcmp(argv[i], "--keys") != 0) return false;
  if (i + 1 >= argc) return *error = "--keys needs a script", true;
  g_scripts.push_back(argv[++i]);
  return true;
}

void keys_usage(std::FILE* f) {
  std::fputs(
      "  --keys SCRIPT      press keys in simulated time, from 2 s after power-on: key names\n"
      "                     (0-9 * # UP DOWN LEFT RIGHT SEND END CLEAR SOFT1 SOFT2 VOLUP VOLDOWN\n"
      "                     HEADSET INT), long:KEY (held 1.5 s), down:KEY, up:KEY, wait:2s / 500ms;\n"
      "                     e.g. \"1 2 3 SEND wait:2s END long:CLEAR\"; several --keys run in turn.\n"
      "                     With --realtime the PC keyboard drives the keys too (key map printed).\n"
      "  --keys-editor message  the keys go to a messaging editor (predictive text) instead of the\n"
      "                     dialler; its message is printed after each change. OK with no word left\n"
      "                     opens the add-word editor (its word printed); OK there adds the word.\n"
      "  --message-to NUMBER  SEND in the messaging editor sends the message to NUMBER as a short\n"
      "                     message (GSM 7-bit).\n",
      f);
}

bool keys_check(std::string* error) {
  g_steps.clear();
  for (const std::string& s : g_scripts)
    if (!keys_parse_script(s, &g_steps, error)) return false;
  double total = 0;
  for (const KeyStep& s : g_steps) total += s.seconds;
  if (total > kMaxScriptSeconds) return *error = "the waits of all scripts last longer than 10^9 s", false;
  return true;
}

void keys_attach(bool keyboard) {
  g_dialler_open = !g_message_editor || (g_steps.empty() && !(keyboard && isatty(STDIN_FILENO)));
  watch_look();
  send_watch_add(print_editor);
  board::EventQueue& ev = board::the_board().events;
  double t = kStartSeconds;
  for (const KeyStep& s : g_steps) {
    if (s.kind == KeyStep::Kind::kWait) {
      t += s.seconds;
      continue;
    }
    board::KeyName k = *board::find_key(s.key);
    switch (s.kind) {
      case KeyStep::Kind::kPress:
      case KeyStep::Kind::kLong: {
        double hold = s.kind == KeyStep::Kind::kLong ? kLongHold : kShortHold;
        ev.at(cycles(t), [k] { press(k, true); });
        ev.at(cycles(t + hold), [k] { press(k, false); });
        t += hold + kGapAfterPress;
        break;
      }
      case KeyStep::Kind::kDown:
        ev.at(cycles(t), [k] { press(k, true); });
        break;
      case KeyStep::Kind::kUp:
        ev.at(cycles(t), [k] { press(k, false); });
        t += kGapAfterPress;
        break;
      case KeyStep::Kind::kWait:
        break;
    }
  }
  if (!keyboard || !isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &g_saved) == 0) {
    termios raw = g_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_raw = true;
    std::atexit(keys_restore_terminal);
  }
  std::printf(
      "keyboard: 0-9 * # digits and keys, arrows UP/DOWN/LEFT/RIGHT, Enter SEND, Esc END (on-key),\n"
      "          Backspace CLEAR, [ ] soft keys, + - volume, Tab holds the next key long, q quits\n");
  std::fflush(stdout);
  std::thread(keyboard_loop).detach();
}

bool keys_tap(const char* name) {
  if (!board::find_key(name)) return false;
  press_from_keyboard(name);
  return true;
}

void keys_restore_terminal() {
  if (g_raw.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

}  // namespace app
