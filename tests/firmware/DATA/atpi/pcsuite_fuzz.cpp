// Fuzz target: the PC-suite's command lines. Octets below 0x80 go down the AT
// line as they are; the others stand for pieces of the PC tool's lines (the
// custom commands of a sequence, the handset phonebook and message store
// commands, separators and quotes), so that long mixed lines are reached. The
// handset never restarts, and it still answers the next "AT" with OK once
// quiet and numeric results are switched off.
#include <iterator>
#include <string>

#include "at_fuzz_rig.h"

namespace {

constexpr const char* k_Pieces[] = {"AT",
                                    "\r",
                                    ";",
                                    "\"",
                                    "*CHECKSTATE",
                                    "*CALLATP",
                                    "*PROPRIETARYX",
                                    "*PROPRIETARYZ",
                                    "+CMEE?",
                                    "+CMEE=2",
                                    "E1",
                                    "E0",
                                    "+CPBS=\"ME\"",
                                    "+CPBS?",
                                    "+CPBR=1,400",
                                    "+CPBR=?",
                                    "+CPBW=",
                                    "+CPBW=,\"0123\",129,\"",
                                    "+CPMS=\"ME\"",
                                    "+CPMS?",
                                    "+CPMS=\"SM\"",
                                    "=?",
                                    "?",
                                    "=",
                                    " ",
                                    "S3=13",
                                    "D123;",
                                    "&F",
                                    "\xC3\xA9",
                                    "A/",
                                    "+XYZ",
                                    "\b"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  at_fuzz::open();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1000) return 0;
  std::string s;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80)
      s.push_back(static_cast<char>(data[i]));
    else
      s += k_Pieces[data[i] % std::size(k_Pieces)];
  }
  at_fuzz::feed(s);
  at_fuzz::check_still_answers();
  return 0;
}
