// Building blocks of the screen chains the look's tests run: an instruction,
// and a mark the chain sets in v_flag2 when it comes that way.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

namespace script_ops {

inline constexpr u16 kSomeInd = 0x2B43;  // a supplementary-service indication: another flow's event

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr, u16 a5 = 0) {
  return t_mcc{op, a1, a2, a3, a4, link, a5};
}
// Sets bit n of v_flag2: the chain came this way.
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }
inline bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }

}  // namespace script_ops
