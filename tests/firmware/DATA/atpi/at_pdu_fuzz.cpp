// Fuzz target: messages entered after +CMGS / +CMGW. The first input byte chooses PDU or
// text mode, sending or writing and (PDU mode) the TPDU length announced; the rest is typed
// after the "> " prompt and ended by Ctrl-Z. Hexadecimal that is no PDU, lengths that do not
// match, odd digits, text that is not UTF-8 or too long: one final result each, nothing read
// beyond the input, the handset never restarts. What reaches the SMS supervisor (recorded
// here) is answered with its refusal, and the next "AT" answers OK.
#include "at_fuzz_rig.h"
#include "spvmsgi.h"

namespace {

using at_fuzz::feed;
using at_fuzz::g_rig;

// The supervisor's refusal {cause select 16, cause 1} of each request of this input that reached
// it (a request's refusal is its type + 2), and of nothing else: a refusal nobody asked for would
// wait in the parser's saved messages.
std::size_t g_Seen = 0;  // the log's position up to which the requests were answered
void refuse_requests() {
  std::vector<std::uint16_t> todo;
  for (const power_rig::Received& r : g_rig->log_since(g_Seen)) {
    const std::uint16_t op = r.type;
    if (r.process != PROCESS_SPM || (op != APPI_SMS_SEND_MSG_REQ && op != APPI_SMS_SEND_MSG_PDU_REQ &&
                                     op != APPI_SMS_SAVE_MSG_REQ && op != APPI_SMS_SAVE_MSG_PDU_REQ))
      continue;
    todo.push_back(op);
  }
  g_Seen = g_rig->log_end();
  for (const std::uint16_t op : todo) {
    std::vector<std::uint8_t> body(4, 0);
    body.insert(body.end(), {16, 1, 0, 0});
    g_rig->send(PROCESS_SPM, PROCESS_ATPCTM, static_cast<std::uint16_t>(op + 2), body);
  }
  if (!todo.empty()) at_fuzz::run_until(board::from_ms(50), at_fuzz::never);  // the refusals' answers
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  at_fuzz::open();
  power_rig::record_process(PROCESS_SPM);
  at_fuzz::log_only({PROCESS_SPM});  // the requests answered here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 800) return 0;
  at_fuzz::begin_input();
  g_Seen = g_rig->log_end();
  const bool v_Text = (data[0] & 1) != 0, v_Write = (data[0] & 2) != 0;
  const unsigned v_Length = data[0] >> 2;  // 0-63 octets announced
  feed(v_Text ? "AT+CMGF=1\r" : "AT+CMGF=0\r");
  if (v_Text)
    feed(v_Write ? "AT+CMGW=\"+4917112\",145\r" : "AT+CMGS=\"1234\"\r");
  else
    feed((v_Write ? "AT+CMGW=" : "AT+CMGS=") + std::to_string(v_Length) + "\r");
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : text)
    if (c == '\x1a' || c == '\x1b') c = 'A';  // the entry ends once, at the end
  feed(text + "\x1a");
  refuse_requests();
  at_fuzz::check_still_answers();
  return 0;
}
