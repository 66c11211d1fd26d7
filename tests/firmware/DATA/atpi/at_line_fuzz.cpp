// Fuzz target: command lines from the PC. The input's bytes go down the AT
// line as the PC types them (S3 and S5 editing, "A/", quotes, 30 and more
// parameters, the dial grammar; with the first byte's bit 0 an SMS text entry
// is open, so Ctrl-Z and ESC end it); the handset never restarts, and it still
// answers the next "AT" with OK once quiet and numeric results are switched off.
#include "at_fuzz_rig.h"
#include "atpi.h"

namespace {

using at_fuzz::feed;
using at_fuzz::g_rig;

u8 sms_done(const u8*, u16) { return ATP_OK; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  at_fuzz::open();
  at_fuzz::log_only({});  // nothing the line sends is answered here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2000) return 0;
  at_fuzz::begin_input();
  if (data[0] & 1) {
    const u8 pdu = (data[0] >> 1) & 1;
    g_rig->call_in(PROCESS_STK, [pdu] { atp1_54StartSmsEntry(pdu, sms_done); });
    g_rig->settle();
  }
  feed(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  at_fuzz::check_still_answers();
  return 0;
}
