// The engine's chain slots: each screen chain of an application module that the engine starts
// or calls is reached through a slot of the engine's own (lk1chain.def). The slot is a short
// chain the engine defines under the chain's name; the engine's tables and code name the slot.
// A module fills it with its chain at its registration (before the engine's start): the slot
// then hands over to that chain (MCC_TRANSF), so the chain runs as if it had been started
// itself. A slot no module fills ends, returns or changes the root state as its row says.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

// The slots' identifiers, in the order of lk1chain.def.
enum t_lk_ChainId : u16 {
#define LK_SLOT_EXIT(name) LKC_##name,
#define LK_SLOT_RETURN(name) LKC_##name,
#define LK_SLOT_STATE(name, state) LKC_##name,
#include "lk1chain.def"
#undef LK_SLOT_STATE
#undef LK_SLOT_RETURN
#undef LK_SLOT_EXIT
  LK_NB_CHAIN_SLOTS
};

// The slots themselves (two instructions each): what the engine starts or calls by name.
#define LK_SLOT_EXIT(name) extern t_mcc name[2];
#define LK_SLOT_RETURN(name) extern t_mcc name[2];
#define LK_SLOT_STATE(name, state) extern t_mcc name[2];
#include "lk1chain.def"
#undef LK_SLOT_STATE
#undef LK_SLOT_RETURN
#undef LK_SLOT_EXIT

// Fills slot vp_Id with a module's chain (null empties it: the slot's own behaviour again). An
// identifier past the slots is ignored.
void lk_RegisterChain(t_lk_ChainId vp_Id, const t_mcc* pp_Chain);
// The chain slot vp_Id hands over to (null while no module fills it, or past the slots).
const t_mcc* lk_RegisteredChain(t_lk_ChainId vp_Id);
// The slot itself and its name (null past the slots).
const t_mcc* lk_ChainSlot(t_lk_ChainId vp_Id);
const char* lk_ChainSlotName(t_lk_ChainId vp_Id);
// Empties every slot.
void lk_ClearChains();
