// The kernel's error hook: kernel error words become system errors of module 0x22.
#include "basictypes.h"
#include "din4rtkg.h"

#include "din3def.h"
#include "rtkgener.h"

void din4_1RtkException(u8 vp_ErrorType, u32 vp_RtkErrorStatus) {
  u32 b3 = (vp_RtkErrorStatus >> 24) & 0xFF;
  u32 b1 = (vp_RtkErrorStatus >> 8) & 0xFF;
  u32 b0 = vp_RtkErrorStatus & 0xFF;
  u32 code = (0x22u << 24) | (b1 << 16) | (b3 << 8) | b0;
  din3_0GeneralDefense(vp_ErrorType == 1 ? DIN_BLOCKING_ERROR : DIN_NON_BLOCKING_ERROR, code);
}

namespace {
struct st_din_SemInit {
  u8 v_First;
  u8 v_Last;
  u8 v_Initial;
};
// The semaphores of the start configuration (maximum 1 each).
constexpr st_din_SemInit a_din_SemInit[] = {
    {3, 3, 0},   {4, 5, 1},   {6, 6, 1},   {7, 7, 1},   {10, 10, 0},  {22, 22, 1}, {23, 23, 1},
    {24, 24, 0}, {25, 25, 1}, {26, 26, 1}, {27, 27, 1}, {28, 61, 0},  {62, 62, 1}, {65, 65, 1},
    {66, 66, 1}, {67, 70, 0}, {72, 72, 1}, {73, 74, 0}, {75, 105, 1},
};
}  // namespace

void din4_2InitSem() {
  for (const auto& s : a_din_SemInit) {
    for (unsigned id = s.v_First; id <= s.v_Last; ++id) RtkInitSem(static_cast<u8>(id), s.v_Initial, 1);
  }
}
