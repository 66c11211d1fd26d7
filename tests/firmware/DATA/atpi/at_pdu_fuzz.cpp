// Fuzz target: messages entered after +CMGS / +CMGW. The first input byte chooses PDU or
// text mode, sending or writing and (PDU mode) the TPDU length announced; the rest is typed
// after the "> " prompt and ended by Ctrl-Z. Hexadecimal that is no PDU, lengths that do not
// match, odd digits, text that is not UTF-8 or too long: one final result each, nothing read
// beyond the input, no blocking report. What reaches the SMS supervisor (a peer of the parser's
// rig) is answered with its refusal {cause select 16, cause 1}, and the next "AT" answers OK.
#include "at_parser_rig.h"

using at_fuzz::feed;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  at_fuzz::open();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 800) return 0;
  at_fuzz::run(data, size, [data, size] {
    const bool v_Text = (data[0] & 1) != 0, v_Write = (data[0] & 2) != 0;
    const unsigned v_Length = data[0] >> 2;  // 0-63 octets announced
    // The mode and the command on one line (one permission and one parse for both), the echo
    // off: the entry's text is not sent back to the PC character by character.
    if (v_Text)
      feed(v_Write ? "ATE0+CMGF=1;+CMGW=\"+4917112\",145\r" : "ATE0+CMGF=1;+CMGS=\"1234\"\r");
    else
      feed((v_Write ? "ATE0+CMGF=0;+CMGW=" : "ATE0+CMGF=0;+CMGS=") + std::to_string(v_Length) + "\r");
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (char& c : text)
      if (c == '\x1a' || c == '\x1b') c = 'A';  // the entry ends once, at the end
    feed(text + "\x1a");
  });
  return 0;
}
