// The application modules' state that the engine reads and writes where the module keeps it
// (lk1appvar.def): each module registers the places of its own (lk_RegisterVariables) before the
// engine's start, and the engine reaches each as lkv_NAME(). A place no module registers is the
// engine's own neutral one, all zero at the start (no call, no registration, no name, no
// setting), so that a missing application never stops the engine.
#pragma once

#include "basictypes.h"

typedef struct st_lk_AppVariables {
#define LK_APP_VAR(type, name) type* name;
#define LK_APP_ARR(type, name, dims) type(*name) dims;
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR
} t_lk_AppVariables;

// The places the modules registered (null: none), and the engine's own neutral ones.
extern t_lk_AppVariables gs_lk_AppVariables;
#define LK_APP_VAR(type, name) extern type lkn_##name;
#define LK_APP_ARR(type, name, dims) extern type lkn_##name dims;
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR
// Takes the places a module registers (its non-null entries; the others stay as they are).
void lk_RegisterVariables(const t_lk_AppVariables* pp_Variables);
// Forgets every place registered.
void lk_ClearVariables();

#define LK_APP_VAR(type, name) \
  inline type& lkv_##name() { return gs_lk_AppVariables.name != nullptr ? *gs_lk_AppVariables.name : lkn_##name; }
#define LK_APP_ARR(type, name, dims) \
  inline type(&lkv_##name()) dims { return gs_lk_AppVariables.name != nullptr ? *gs_lk_AppVariables.name : lkn_##name; }
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR
