// The look's traces: printf-style texts in a trace class, formatted only while
// traces are on and the trace control table lets that class's application
// traces through (the look traces every instruction it runs).
#pragma once

#include "tra.h"

inline bool lk_TraceOn(unsigned vp_Class) {
  return IsTraceEnable() && vp_Class < TRA_NB_TCT && (a_tra0_TCTList[vp_Class].v_Flags & TRA_FLAG_APPL) != 0;
}

#define LK_TRACE(cls, ...)                                                \
  do {                                                                    \
    if (lk_TraceOn(cls)) tra1_3trace(static_cast<u16>(cls), __VA_ARGS__); \
  } while (0)
