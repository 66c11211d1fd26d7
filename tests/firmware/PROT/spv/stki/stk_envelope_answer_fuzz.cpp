// Fuzz target: the SIM access process's answer to an ENVELOPE as the toolkit reads it, in a
// buffer of exactly its size: the response data lies within the answer and is at most 255
// octets (the largest the card can give). The response data then goes through the call-control
// decision for a call and a short message (read within its own lengths, in a copy of exactly
// its size), which always returns one of its results.
#include <cstdint>
#include <cstring>
#include <vector>

#include "stki.h"
#include "upv0fct.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFF) return 0;
  std::vector<u8> body(data, data + size);
  u8 sw1 = 0;
  const u8* d = nullptr;
  u16 n = 0xFFFF;
  stk30_20EnvelopeAnswer(body.empty() ? nullptr : body.data(), static_cast<u16>(size), &sw1, &d, &n);
  if (size >= 2 && sw1 != body[1]) __builtin_trap();
  if (n > 255) __builtin_trap();
  if (n != 0 && (d < body.data() || d + n > body.data() + size)) __builtin_trap();
  std::memcpy(a_upv_TerminalProfile, a_stk_DefaultProfile, STK_PROFILE_SIZE);
  std::vector<u8> answer(d, d + n);
  for (u8 type : {STK_CTRL_CALL, STK_CTRL_SMS}) {
    t_stk_ControlReq req{};
    req.v_Type = type;
    t_stk_ControlErr err;
    bool changed = false;
    const u8 r = stk30_6SimControlReaction(answer.data(), n, &req, &err, &changed);
    if (r != 0 && r != 1 && r != 2 && r != 255) __builtin_trap();
    if (err.v_RestrictionType > STK_CTRL_SMS) __builtin_trap();
  }
  return 0;
}
