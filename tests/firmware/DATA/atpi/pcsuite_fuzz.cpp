// Fuzz target: the PC-suite's command lines. Octets below 0x80 go down the AT
// line as they are; the others stand for pieces of the PC tool's lines (the
// custom commands of a sequence, the handset phonebook and message store
// commands, the media file commands with their control words and upload
// chunks, separators and quotes), so that long mixed lines are reached. The
// image and melody module is the stand-in of at_imgmel.h, which answers at
// each pause piece. The handset never restarts, and it still answers the next
// "AT" with OK once quiet and numeric results are switched off.
#include <iterator>
#include <string>

#include "at_fuzz_rig.h"
#include "at_imgmel.h"

namespace {

// Pieces that are no text: the module answers what waits, and a 512-octet upload chunk.
constexpr const char k_Pause[] = "<pause>", k_Chunk[] = "<chunk>";
at_imgmel::Module* g_module = nullptr;

void pause(std::string& s) {
  at_fuzz::feed(s);
  s.clear();
  for (int i = 0; i < 8 && g_module->serve(*at_fuzz::g_rig); ++i)
    at_fuzz::run_until(board::from_ms(100), at_fuzz::never);  // what the answers bring, up to 100 ms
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
  at_fuzz::open();
  power_rig::record_process(PROCESS_MMI);
  at_fuzz::log_only({PROCESS_MMI});  // the module's requests
  g_module = new at_imgmel::Module("fuzz");
  g_module->put("a.bin", at_imgmel::file_bytes(1500, 1));
  g_module->put("d/b.bin", at_imgmel::file_bytes(10, 2));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1000) return 0;
  g_module->serve(*at_fuzz::g_rig);  // what the last input's check left for the module
  at_fuzz::begin_input();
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
  at_fuzz::check_still_answers();
  return 0;
}
