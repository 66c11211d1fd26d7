// A test writes the manual test tool's command table (the editor's, edp.h) as the tool would, for
// the editor process to search it for test codes.
#pragma once

#include <cstring>
#include <initializer_list>

#include "edp.h"

namespace mat_table {
struct Row {
  u16 index;  // row number in the table
  const char* command;
  u8 access;
  u8 p1, p2, p3;
};
// Empties the table, then writes the rows (rows not named have length 0 only if they lie after
// the last one given; the rows between hold a code no text matches).
inline void set_commands(std::initializer_list<Row> rows) {
  for (t_MAT_ManFunc& r : a_MAT_ManFunc) r = t_MAT_ManFunc{};
  u16 last = 0;
  for (const Row& r : rows)
    if (r.index + 1u > last) last = static_cast<u16>(r.index + 1u);
  for (u16 i = 0; i < last && i < MAT_MAN_FUNC_ROWS; ++i) {
    std::memcpy(a_MAT_ManFunc[i].a_Command, "\x01", 2);
    a_MAT_ManFunc[i].v_CommandLength = 1;
  }
  for (const Row& r : rows) {
    if (r.index >= MAT_MAN_FUNC_ROWS) continue;
    t_MAT_ManFunc& m = a_MAT_ManFunc[r.index];
    m = t_MAT_ManFunc{};
    std::strncpy(m.a_Command, r.command, sizeof m.a_Command - 1);
    m.v_CommandLength = static_cast<u8>(std::strlen(m.a_Command));
    m.v_AccessRestrictions = r.access;
    m.v_ParameterLength[0] = r.p1;
    m.v_ParameterLength[1] = r.p2;
    m.v_ParameterLength[2] = r.p3;
  }
}
inline void clear_commands() { set_commands({}); }
}  // namespace mat_table
