// The toolkit's user stand-in of `handset --stk-auto` (see stk_auto.h).
#include "stk_auto.h"

#include <cstring>
#include <deque>
#include <vector>

#include "board/board.h"
#include "board/sim_card.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "sim.h"
#include "spvneti.h"
#include "stki.h"
#include "upv0fct.h"

namespace app {

namespace {

bool g_on = false;

// The user interface's timers run on the browser controller's stand-in, as those of cm.cpp.
constexpr u8 k_UiTimerProcess = PROCESS_WCTR;
constexpr t_OperationType k_AnswerTimer = 0x7E30;

struct Answer {
  t_OperationType op;
  std::vector<u8> body;
};
std::deque<Answer> g_answers;  // sent one a second, in order
u8 g_menu_item = 0;            // the first item of the last SET UP MENU, selected once
bool g_selected = false;
bool g_session_over = false;  // the toolkit has ended its session since the menu came
bool g_registered = false;    // the network supervisor has said "registered"

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void later(std::vector<u8> body, t_OperationType op) {
  g_answers.push_back({op, std::move(body)});
  if (g_answers.size() == 1)
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_UiTimerProcess), k_AnswerTimer),
                  Rtk06_3DetermineTaskNumber(k_UiTimerProcess), static_cast<u32>(Rtk_MsToTicks(1000)) + 1,
                  RTK_TIMER_ONE_SHOT, 0);
}

void on_timer() {
  if (g_answers.empty()) return;
  const Answer a = g_answers.front();
  g_answers.pop_front();
  send_appi(PROCESS_MMI, PROCESS_STK, a.op, a.body.data(), static_cast<u16>(a.body.size()));
  if (!g_answers.empty())
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_UiTimerProcess), k_AnswerTimer),
                  Rtk06_3DetermineTaskNumber(k_UiTimerProcess), static_cast<u32>(Rtk_MsToTicks(1000)) + 1,
                  RTK_TIMER_ONE_SHOT, 0);
}

// The printable part of a text the toolkit shows (8-bit or default-alphabet octets).
std::string shown(const u8* text, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && text[i] != 0; ++i) s += text[i] >= 0x20 && text[i] < 0x7F ? char(text[i]) : '.';
  return s;
}

template <typename T>
bool take(const u8* b, u16 n, T* out) {
  if (n < sizeof *out) return false;
  std::memcpy(out, b, sizeof *out);
  return true;
}

// The menu's first item, once the menu's session is over and the handset is registered (the
// user picks a toolkit service when the phone is ready).
void maybe_select() {
  if (g_menu_item == 0 || g_selected || !g_session_over || !g_registered) return;
  g_selected = true;
  std::printf("stk: %.3f s selecting menu item %u\n", now_s(), g_menu_item);
  later({g_menu_item, 0}, APPI_STK_MENU_SELECTION_REQ);
}

void watch(const t_MsgHeader* m) {
  // The registration indication, as the router gives it to the AT customisation process.
  if (Rtk_IdentityProcess(m->s_Receiver) == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_REGISTRATION_IND) {
    constexpr u16 k_State = UPV_APPI_HEADER_SIZE + offsetof(t_spn_AppiRegistrationCnf, v_RegState);
    if (m->v_Length > k_State && reinterpret_cast<const u8*>(m)[k_State] == 2) {
      g_registered = true;
      maybe_select();
    }
    return;
  }
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_STK || Rtk_IdentityProcess(m->s_Receiver) != PROCESS_MMI ||
      m->v_Length < UPV_APPI_HEADER_SIZE)
    return;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const u8 cmd = n >= 1 ? b[0] : 0;
  switch (m->v_OperationType) {
    case APPI_STK_DISPLAY_TEXT_IND: {
      t_stk_AppiDisplayTextInd d;
      if (!take(b, n, &d)) return;
      std::printf(
          "stk: %.3f s display text \"%s\"\n", now_s(),
          shown(d.s_Text.a_Text, d.s_Text.v_Length < STK_TEXT_SIZE ? d.s_Text.v_Length : STK_TEXT_SIZE).c_str());
      later({cmd, 0, 0}, APPI_STK_DISPLAY_TEXT_RSP);
      break;
    }
    case APPI_STK_GET_INKEY_IND: {
      t_stk_AppiGetInkeyInd d;
      if (!take(b, n, &d)) return;
      std::printf("stk: %.3f s get inkey\n", now_s());
      // Yes to a yes/no question, else the key '1'.
      t_stk_AppiGetInkeyRsp r{};
      r.v_Alphabet = d.v_ResponseAlphabet == 255 ? 255 : 4;
      r.a_Char[0] = d.v_ResponseAlphabet == 255 ? 1 : '1';
      r.v_CommandNumber = cmd;
      const u8* p = reinterpret_cast<const u8*>(&r);
      later({p, p + sizeof r}, APPI_STK_GET_INKEY_RSP);
      break;
    }
    case APPI_STK_GET_INPUT_IND: {
      t_stk_AppiGetInputInd d;
      if (!take(b, n, &d)) return;
      std::printf("stk: %.3f s get input (%u to %u)\n", now_s(), d.v_MinLength, d.v_MaxLength);
      // As many '1' as the SIM asks at least (one when it allows an empty answer).
      t_stk_AppiGetInputRsp r{};
      r.s_Text.v_Alphabet = 4;
      r.s_Text.v_Length = d.v_MinLength > 0 ? d.v_MinLength : 1;
      std::memset(r.s_Text.a_Text, '1', r.s_Text.v_Length);
      r.v_CommandNumber = cmd;
      const u8* p = reinterpret_cast<const u8*>(&r);
      later({p, p + sizeof r}, APPI_STK_GET_INPUT_RSP);
      break;
    }
    case APPI_STK_PLAY_TONE_IND: {
      t_stk_AppiPlayToneInd d;
      if (!take(b, n, &d)) return;
      std::printf("stk: %.3f s play tone %u\n", now_s(), d.v_Tone);
      later({d.v_CommandNumber, 0, 0}, APPI_STK_PLAY_TONE_RSP);
      break;
    }
    case APPI_STK_SETUP_MENU_IND:
    case APPI_STK_SELECT_ITEM_IND: {
      t_stk_AppiSelectItemInd d;
      if (!take(b, n, &d)) return;
      // The list is the toolkit's until its next menu command: read as it is sent.
      const t_stk_ItemObjects* first = p_stk_ItemObjects;
      const u8 item = first != nullptr ? first->v_ItemIdentifier : 0;
      const bool menu = m->v_OperationType == APPI_STK_SETUP_MENU_IND;
      std::printf("stk: %.3f s %s of %u item(s), first %u \"%s\"\n", now_s(), menu ? "menu" : "selection",
                  d.v_NumberOfItem, item, first != nullptr ? shown(first->p_Text, first->v_TextLength).c_str() : "");
      if (menu) {
        g_menu_item = item;
        g_selected = g_session_over = false;
        later({d.v_CommandNumber, 0, 0}, APPI_STK_SETUP_MENU_RSP);
      } else {
        const u8 chosen = d.v_DefaultItemId != 0 ? d.v_DefaultItemId : item;
        later({d.v_CommandNumber, chosen, 0, 0}, APPI_STK_SELECT_ITEM_RSP);
      }
      break;
    }
    case APPI_STK_REMOVE_MENU_IND:
      std::printf("stk: %.3f s menu removed\n", now_s());
      g_menu_item = 0;
      later({cmd, 0, 0}, APPI_STK_REMOVE_MENU_RSP);
      break;
    case APPI_STK_SETUP_CALL_IND: {
      t_stk_AppiSetupCallInd d;
      if (!take(b, n, &d)) return;
      std::printf("stk: %.3f s set up call (qualifier %u)%s\n", now_s(), d.v_SetupCallType,
                  d.v_Confirmation ? " accepted" : "");
      later({cmd, 0}, APPI_STK_SETUP_CALL_RSP);
      break;
    }
    case APPI_STK_NOTIFICATION_IND: {
      t_stk_AppiNotificationInd d;
      if (!take(b, n, &d)) return;
      std::printf("stk: %.3f s notification for command type 0x%02X\n", now_s(), d.v_TypeOfCommand);
      later({cmd, 0}, APPI_STK_NOTIFICATION_RSP);
      break;
    }
    case APPI_STK_SEND_SS_CNF:
      std::printf("stk: %.3f s SS sent\n", now_s());
      later({3}, APPI_STK_REPORT_RSP);  // the SS answer goes to the SIM
      break;
    case APPI_STK_SEND_SM_CNF:
      std::printf("stk: %.3f s short message sent\n", now_s());
      later({1}, APPI_STK_REPORT_RSP);
      break;
    case APPI_STK_SEND_SS_ERR:
    case APPI_STK_SEND_SM_ERR:
      std::printf("stk: %.3f s %s not sent\n", now_s(),
                  m->v_OperationType == APPI_STK_SEND_SS_ERR ? "SS" : "short message");
      later({2}, APPI_STK_REPORT_RSP);
      break;
    case APPI_STK_REPORT_IND:
      std::printf("stk: %.3f s report %u\n", now_s(), cmd);
      later({cmd}, APPI_STK_REPORT_RSP);
      break;
    case APPI_STK_LAUNCH_BROWSER_IND:
      // The browser stand-in opens the page at once.
      std::printf("stk: %.3f s launch browser\n", now_s());
      if (n > offsetof(t_stk_AppiLaunchBrowserInd, v_CommandNumber))
        later({b[offsetof(t_stk_AppiLaunchBrowserInd, v_CommandNumber)], 0, 0}, APPI_STK_LAUNCH_BROWSER_RSP);
      break;
    case APPI_STK_CONTROL_BY_SIM_IND:
      std::printf("stk: %.3f s controlled by the SIM (type %u)\n", now_s(), cmd);
      break;
    case APPI_STK_END_CALL_IND:
      std::printf("stk: %.3f s toolkit call ended (reason %u)\n", now_s(), n >= 3 ? b[2] : 0);
      break;
    case APPI_STK_END_SESSION_IND:
      std::printf("stk: %.3f s session ended\n", now_s());
      g_session_over = true;
      maybe_select();
      break;
    case APPI_STK_MENU_SELECTION_ERR:
      std::printf("stk: %.3f s menu selection refused\n", now_s());
      break;
    default:
      break;
  }
}

void hook(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER && process == k_UiTimerProcess &&
      (obj->u_ReceivedObj.v_TimerID & 0xFFFF) == k_AnswerTimer)
    on_timer();
}

std::string hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  char two[3];
  for (std::uint8_t x : v) {
    std::snprintf(two, sizeof two, "%02X", x);
    s += two;
  }
  return s;
}

}  // namespace

static_assert(k_UiTimerProcess == 56 && PROCESS_MMI == 51, "the --stubs text names the processes");
const char* stk_auto_stand_in() {
  return g_on ? "--stk-auto: the toolkit menu application answered as the user interface (process 51), from the "
                "placeholder of process 56 (WCTR)"
              : nullptr;
}

bool stk_auto_parse_option(int, char** argv, int& i, std::string*) {
  if (std::strcmp(argv[i], "--stk-auto") != 0) return false;
  g_on = true;
  return true;
}

void stk_auto_usage(std::FILE* f) {
  std::fputs(
      "  --stk-auto      answer the SIM toolkit as its user would (texts read, yes, first items, calls\n"
      "                  accepted) and select the first item of its menu once; print the card's toolkit\n"
      "                  exchange at the end\n",
      f);
}

void stk_auto_attach() {
  if (!g_on) return;
  static t_plh_Observer observer{hook, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(watch);
}

void stk_auto_finish() {
  if (!g_on) return;
  const std::shared_ptr<board::SimCard> card = sim_card();
  if (!card) return;
  board::SimFiles& f = card->files();
  for (const auto& r : f.terminal_responses()) std::printf("stk: terminal response %s\n", hex(r).c_str());
  for (const auto& e : f.envelopes()) std::printf("stk: envelope %s\n", hex(e).c_str());
  for (const auto& x : f.toolkit_mismatches()) std::printf("stk: response differs: %s\n", x.c_str());
  std::printf("stk: script: %zu command(s) and %zu expected response(s) left, %zu difference(s)\n", f.script_pending(),
              f.expected_pending(), f.toolkit_mismatches().size());
}

}  // namespace app
