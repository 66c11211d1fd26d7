// The application modules' functions that the engine calls (lk1appfn.def): the engine keeps a
// record of them, which each module fills with its own functions at its registration (before the
// engine's start), and calls them through lka_NAME. A function no module gives answers the
// neutral value of its row (nothing to count, no text, no lock, not in that state ...), so that a
// missing application never stops the engine.
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"
#include "rtkgener.h"

typedef struct st_lk_AppFunctions {
#define LK_APP_FN(type, name, params, args, neutral) type(*name) params;
#define LK_APP_PROC(name, params, args) void(*name) params;
#include "lk1appfn.def"
#undef LK_APP_PROC
#undef LK_APP_FN
} t_lk_AppFunctions;

// The functions the modules gave (null: none).
extern t_lk_AppFunctions gs_lk_AppFunctions;
// Takes the functions a module gives (its non-null entries; the others stay as they are).
void lk_RegisterFunctions(const t_lk_AppFunctions* pp_Functions);
// Forgets every function given.
void lk_ClearFunctions();

#define LK_APP_FN(type, name, params, args, neutral) \
  inline type lka_##name params { return gs_lk_AppFunctions.name != nullptr ? gs_lk_AppFunctions.name args : neutral; }
#define LK_APP_PROC(name, params, args)                                   \
  inline void lka_##name params {                                         \
    if (gs_lk_AppFunctions.name != nullptr) gs_lk_AppFunctions.name args; \
  }
#include "lk1appfn.def"
#undef LK_APP_PROC
#undef LK_APP_FN
