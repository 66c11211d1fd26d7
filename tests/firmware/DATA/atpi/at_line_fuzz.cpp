// Fuzz target: command lines from the PC. The input's bytes go down the AT
// line as the PC types them (S3 and S5 editing, "A/", quotes, 30 and more
// parameters, the dial grammar; with the first byte's bit 0 an SMS text entry
// is open, so Ctrl-Z and ESC end it); the handset never restarts, and it still
// answers the next "AT" with OK once quiet and numeric results are switched off.
#include <cstdint>
#include <string>
#include <vector>

#include "atpi.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "hfd2pro.h"
#include "henseq.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

power_rig::Rig* g_rig = nullptr;
std::string g_pc;

u8 sms_done(const u8*, u16) { return ATP_OK; }

void feed(const std::string& s) {
  board::sys().uart0.feed(std::vector<std::uint8_t>(s.begin(), s.end()));
  g_rig->run_for(board::from_ms(150 + s.size() / 10));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rig = new power_rig::Rig();  // one handset for every input; kept to the end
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
  if (size < 1 || size > 2000) return 0;
  if (data[0] & 1) {
    const u8 pdu = (data[0] >> 1) & 1;
    g_rig->call_in(PROCESS_STK, [pdu] { atp1_54StartSmsEntry(pdu, sms_done); });
    g_rig->settle();
  }
  feed(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  // Whatever the input left: an SMS text ended, the line ended, results shown in words.
  feed("\x1b\r");
  feed("ATQ0V1\r");
  g_pc.clear();
  feed("AT\r");
  if (g_rig->blocking != 0 || g_rig->watchdog_resets != 0) __builtin_trap();
  const std::string ok = "\r\nOK\r\n";
  if (g_pc.size() < ok.size() || g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) != 0) __builtin_trap();
  return 0;
}
