// The places of the application modules' state the engine reaches (lk1appvar.h), and its own
// neutral ones.
#include "lk1appvar.h"

#include "basictypes.h"

t_lk_AppVariables gs_lk_AppVariables = {};
#define LK_APP_VAR(type, name) type lkn_##name = {};
#define LK_APP_ARR(type, name, dims) type lkn_##name dims = {};
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR

void lk_RegisterVariables(const t_lk_AppVariables* pp_Variables) {
  if (pp_Variables == nullptr) return;
#define LK_APP_VAR(type, name) \
  if (pp_Variables->name != nullptr) gs_lk_AppVariables.name = pp_Variables->name;
#define LK_APP_ARR(type, name, dims) LK_APP_VAR(type, name)
#include "lk1appvar.def"
#undef LK_APP_ARR
#undef LK_APP_VAR
}

void lk_ClearVariables() { gs_lk_AppVariables = t_lk_AppVariables{}; }
