// The engine's chain slots (lk1chain.h): their own instructions, the chains the modules filled
// them with, and their names.
#include "lk1chain.h"

#include "basictypes.h"
#include "lk1mcc.h"

namespace {
constexpr t_mcc kExit = {MCC_EXIT, 0, 0, 0, 0, nullptr, 0};
constexpr t_mcc kReturn = {MCC_RETURN, 0, 0, 0, 0, nullptr, 0};
constexpr t_mcc State(u8 vp_State) { return {MCC_STATE, vp_State, 0, 0, 0, nullptr, 0}; }
}  // namespace

#define LK_SLOT_EXIT(name) t_mcc name[2] = {kExit, kExit};
#define LK_SLOT_RETURN(name) t_mcc name[2] = {kReturn, kReturn};
#define LK_SLOT_STATE(name, state) t_mcc name[2] = {State(state), kExit};
#include "lk1chain.def"
#undef LK_SLOT_STATE
#undef LK_SLOT_RETURN
#undef LK_SLOT_EXIT

namespace {
// A slot's place, its first instruction as no module fills it, and its name.
typedef struct st_lk_Slot {
  t_mcc* p_Slot;
  t_mcc s_Own;
  const char* p_Name;
} t_lk_Slot;
const t_lk_Slot ka_Slots[LK_NB_CHAIN_SLOTS] = {
#define LK_SLOT_EXIT(name) {name, kExit, #name},
#define LK_SLOT_RETURN(name) {name, kReturn, #name},
#define LK_SLOT_STATE(name, state) {name, State(state), #name},
#include "lk1chain.def"
#undef LK_SLOT_STATE
#undef LK_SLOT_RETURN
#undef LK_SLOT_EXIT
};
}  // namespace

void lk_RegisterChain(t_lk_ChainId vp_Id, const t_mcc* pp_Chain) {
  if (vp_Id >= LK_NB_CHAIN_SLOTS) return;
  const t_lk_Slot& s = ka_Slots[vp_Id];
  // A filled slot hands over at its first instruction: a jump keeps the call stack as it is, so a
  // called chain's MCC_RETURN comes back to the engine's chain that called the slot.
  s.p_Slot[0] = pp_Chain != nullptr ? t_mcc{MCC_TRANSF, 0, 0, 0, 0, pp_Chain, 0} : s.s_Own;
}

const t_mcc* lk_RegisteredChain(t_lk_ChainId vp_Id) {
  if (vp_Id >= LK_NB_CHAIN_SLOTS) return nullptr;
  const t_mcc& first = ka_Slots[vp_Id].p_Slot[0];
  return first.v_ctrl_code == MCC_TRANSF ? static_cast<const t_mcc*>(first.p_link) : nullptr;
}

const t_mcc* lk_ChainSlot(t_lk_ChainId vp_Id) { return vp_Id < LK_NB_CHAIN_SLOTS ? ka_Slots[vp_Id].p_Slot : nullptr; }
const char* lk_ChainSlotName(t_lk_ChainId vp_Id) {
  return vp_Id < LK_NB_CHAIN_SLOTS ? ka_Slots[vp_Id].p_Name : nullptr;
}

void lk_ClearChains() {
  for (u16 i = 0; i < LK_NB_CHAIN_SLOTS; ++i) lk_RegisterChain(static_cast<t_lk_ChainId>(i), nullptr);
}
