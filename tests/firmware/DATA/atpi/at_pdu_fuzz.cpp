// Fuzz target: messages entered after +CMGS / +CMGW. The first input byte chooses PDU or
// text mode, sending or writing and (PDU mode) the TPDU length announced; the rest is typed
// after the "> " prompt and ended by Ctrl-Z. Hexadecimal that is no PDU, lengths that do not
// match, odd digits, text that is not UTF-8 or too long: one final result each, nothing read
// beyond the input, the handset never restarts. What reaches the SMS supervisor (recorded
// here) is answered with its refusal, and the next "AT" answers OK.
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "hfd2pro.h"
#include "henseq.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "spvmsgi.h"

namespace {

power_rig::Rig* g_rig = nullptr;
std::string g_pc;

void feed(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  g_rig->run_for(board::from_ms(150 + s.size() / 10));
}

// The supervisor's refusal {cause select 16, cause 1} of each request the parser may wait for
// (it takes only the one it asked; the others are released).
void refuse_all() {
  for (std::uint16_t op :
       {APPI_SMS_SEND_MSG_ERR, APPI_SMS_SEND_MSG_PDU_ERR, APPI_SMS_SAVE_MSG_ERR, APPI_SMS_SAVE_MSG_PDU_ERR}) {
    std::vector<std::uint8_t> body(4, 0);
    body.insert(body.end(), {16, 1, 0, 0});
    g_rig->send(PROCESS_SPM, PROCESS_ATPCTM, op, body);
  }
  g_rig->settle();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rig = new power_rig::Rig();  // one handset for every input; kept to the end
  power_rig::record_process(PROCESS_SPM);
  plh_stub_SetLookState(0);
  g_rig->call_in(PROCESS_STK, [] { hfd2_8SetDefaultRAMValues(17); });
  g_rig->settle();
  board::sys().uart0.add_tx_listener([](std::uint8_t b) { g_pc.push_back(static_cast<char>(b)); });
  g_rig->send(PROCESS_ENV, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
  g_rig->settle();
  g_rig->call_in(25, [] { dsl0_9ActivatedDriver(); });
  g_rig->settle();
  board::sys().set_dtr(true);
  g_rig->settle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 800) return 0;
  const bool v_Text = (data[0] & 1) != 0, v_Write = (data[0] & 2) != 0;
  const unsigned v_Length = data[0] >> 2;  // 0-63 octets announced
  std::string line = v_Text ? "AT+CMGF=1\r" : "AT+CMGF=0\r";
  feed(line);
  if (v_Text)
    line = v_Write ? "AT+CMGW=\"+4917112\",145\r" : "AT+CMGS=\"1234\"\r";
  else
    line = (v_Write ? "AT+CMGW=" : "AT+CMGS=") + std::to_string(v_Length) + "\r";
  feed(line);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : text)
    if (c == '\x1a' || c == '\x1b') c = 'A';  // the entry ends once, at the end
  feed(text + "\x1a");
  refuse_all();
  // Whatever the input left: the line ended, results shown in words.
  feed("\x1b\r");
  feed("ATQ0V1\r");
  g_pc.clear();
  feed("AT\r");
  if (g_rig->blocking != 0 || g_rig->watchdog_resets != 0) __builtin_trap();
  const std::string ok = "\r\nOK\r\n";
  if (g_pc.size() < ok.size() || g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) != 0) __builtin_trap();
  return 0;
}
