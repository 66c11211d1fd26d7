// The engine's record of the application modules' functions (lk1appfn.h).
#include "lk1appfn.h"

#include "basictypes.h"

t_lk_AppFunctions gs_lk_AppFunctions = {};

void lk_RegisterFunctions(const t_lk_AppFunctions* pp_Functions) {
  if (pp_Functions == nullptr) return;
#define LK_APP_FN(type, name, params, args, neutral) \
  if (pp_Functions->name != nullptr) gs_lk_AppFunctions.name = pp_Functions->name;
#define LK_APP_PROC(name, params, args) \
  if (pp_Functions->name != nullptr) gs_lk_AppFunctions.name = pp_Functions->name;
#include "lk1appfn.def"
#undef LK_APP_PROC
#undef LK_APP_FN
}

void lk_ClearFunctions() { gs_lk_AppFunctions = t_lk_AppFunctions{}; }
