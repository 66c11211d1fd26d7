// Fuzz target: the PC-suite's command lines. Octets below 0x80 go to the AT parser as they
// are; the others stand for pieces of the PC tool's lines (the custom commands of a sequence,
// the handset phonebook and message store commands, the media file commands with their control
// words and upload chunks, separators and quotes), so that long mixed lines are reached. The
// image and melody module is the stand-in of at_imgmel.h: its requests wait until a pause piece,
// where it answers them (once the input is over, at once). On the parser's rig (the parser and
// the customisation process alone): no blocking report, no kernel error, and the line still
// answers the next "AT" with OK once quiet and numeric results are switched off.
#include <deque>
#include <iterator>
#include <string>
#include <utility>

#include "at_imgmel.h"
#include "at_parser_rig.h"

namespace {

// Pieces that are no text: the module answers what waits, and a 512-octet upload chunk.
constexpr const char k_Pause[] = "<pause>", k_Chunk[] = "<chunk>";
at_imgmel::Module* g_module = nullptr;

// The module's requests not answered yet: operation type, the body after the 12-octet header.
std::deque<std::pair<std::uint16_t, at_imgmel::Bytes>> g_waiting;
bool g_checking = false;  // the input is over: the module answers at once, as the check goes on
void answer(std::uint16_t type, const at_imgmel::Bytes& q) {
  at_fuzz::Post(
      proc_rig::NewMessage(PROCESS_MMI, PROCESS_ATPCTM, static_cast<u16>(type + 1), g_module->respond(type, q)));
}
bool keep_module_request(const t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Receiver) != PROCESS_MMI || !at_imgmel::Module::is_request(m->v_OperationType))
    return false;
  const auto* b = reinterpret_cast<const std::uint8_t*>(m) + sizeof(t_MsgHeader);
  const std::size_t n = m->v_Length > sizeof(t_MsgHeader) + 4 ? m->v_Length - sizeof(t_MsgHeader) - 4 : 0;
  at_imgmel::Bytes q(b + 4, b + 4 + n);
  if (g_checking)
    answer(m->v_OperationType, q);
  else
    g_waiting.emplace_back(m->v_OperationType, std::move(q));
  return true;
}
// The module answers what waits; whether something did.
bool serve() {
  if (g_waiting.empty()) return false;
  auto todo = std::move(g_waiting);
  g_waiting.clear();
  for (const auto& [type, q] : todo) {
    answer(type, q);
    at_fuzz::Settle();
  }
  return true;
}

// What came before goes down the line; the module answers, up to 8 rounds, each followed by
// what its answers bring within 74 ms (an upload chunk ends once the line has been quiet for 65).
void pause(std::string& s) {
  at_fuzz::feed(s);
  s.clear();
  for (int i = 0; i < 8 && serve(); ++i) at_fuzz::Wait(8);
}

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
                                    "\b",
                                    "+FSFR=1,\"a.bin\"",
                                    "+FSFR=2,\"../x\"",
                                    "+FSFW=0,\"u.bin\",3,\"c\",600,",
                                    "+FSFW=0,\"u.bin\",3,\"c\",4294967295,1",
                                    "+FSDL=\"\"",
                                    "+FSDL=\"d\"",
                                    "+FSCD=\"d\"",
                                    "+FSCD?",
                                    "+FSIF",
                                    "+FSCI=\"d\"",
                                    "+FSDI=\"\"",
                                    "+FSFE=1,\"u.bin\"",
                                    "+FSSL=1,\"a.bin\",1,1,\"pw\"",
                                    "##>",
                                    "#END>",
                                    "#E",
                                    "1234567",
                                    k_Pause,
                                    k_Chunk};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_module = new at_imgmel::Module("fuzz");
  g_module->put("a.bin", at_imgmel::file_bytes(1500, 1));
  g_module->put("d/b.bin", at_imgmel::file_bytes(10, 2));
  at_fuzz::g_answer = keep_module_request;
  at_fuzz::open();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1000) return 0;
  at_fuzz::run(data, size, [data, size] {
    g_checking = false;
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] < 0x80)
        s.push_back(static_cast<char>(data[i]));
      else if (const char* p = k_Pieces[data[i] % std::size(k_Pieces)]; p == k_Pause)
        pause(s);
      else if (p == k_Chunk)
        s += std::string(512, static_cast<char>('a' + i % 26));
      else
        s += p;
    }
    pause(s);
    g_checking = true;
  });
  return 0;
}
