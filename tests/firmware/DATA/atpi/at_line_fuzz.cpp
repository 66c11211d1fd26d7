// Fuzz target: command lines from the PC. The input's bytes go to the AT parser as the PC types
// them (S3 and S5 editing, "A/", quotes, 30 and more parameters, the dial grammar; with the first
// byte's bit 0 an SMS text entry is open, so Ctrl-Z and ESC end it), on the parser's rig (the
// parser and the customisation process alone, the rest played by its peers); no blocking report,
// no kernel error, and the line still answers the next "AT" with OK once quiet and numeric
// results are switched off.
#include "at_parser_rig.h"

namespace {

u8 sms_done(const u8*, u16) { return ATP_OK; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  at_fuzz::open();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2000) return 0;
  at_fuzz::run(data, size, [data, size] {
    if (data[0] & 1) {
      // The parser's task starts the entry as a handler of its own would (the peers' task is below
      // it: the entry's prompt has been printed when this returns).
      atp1_54StartSmsEntry((data[0] >> 1) & 1, sms_done);
      at_fuzz::Settle();
    }
    at_fuzz::feed(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  });
  return 0;
}
