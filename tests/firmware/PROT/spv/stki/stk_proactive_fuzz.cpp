// Fuzz target: a proactive command as the SIM hands it over (GSM 11.14 6.6), in a buffer of
// exactly its size: the scanner gives one of the general results a terminal response may
// carry, every object it keeps lies within the command, at most 61 items are kept, and a kept
// text decodes within its record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "stki.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;  // the SIM access process delivers at most 256 octets
  std::vector<u8> cmd(data, data + size);
  t_stk_Command c{};
  const u8 r = stk4_1ScanSimCommand(cmd.empty() ? nullptr : cmd.data(), static_cast<u16>(size), &c);
  if (r != 0x00 && r != 0x01 && r != 0x02 && r != 0x31 && r != 0x32 && r != 0x36) __builtin_trap();
  if (c.v_NumberOfItem > STK_MAX_ITEMS) __builtin_trap();
  const t_stk_Object* objs[] = {&c.s_Details,     &c.s_Text,     &c.s_Alpha,   &c.s_Icon,   &c.s_Duration,  &c.s_Tpdu,
                                &c.s_DefaultText, &c.s_FileList, &c.s_Address, &c.s_Events, &c.s_NextAction};
  for (const t_stk_Object* o : objs)
    if (o->v_Present && o->v_Offset + o->v_Length > size) __builtin_trap();
  for (u8 i = 0; i < c.v_NumberOfItem; ++i)
    if (c.a_Items[i].v_Offset + c.a_Items[i].v_Length > size) __builtin_trap();
  if (r <= 2 && c.s_Text.v_Present) {
    t_stk_Text t{};
    stk4_7CodingStructuredString(cmd.data() + c.s_Text.v_Offset, c.s_Text.v_Length, &t, 275);
    if (t.v_Length > STK_TEXT_SIZE || t.a_Text[t.v_Length] != 0) __builtin_trap();
  }
  return 0;
}
