// The parser's seven state tables as the kernel reads them (first match; a save row keeps the
// operation for after the next change of state, the default row releases it): SpvWait keeps
// everything it has no row for, Overflow the reports it prints once the drain is over, Init only
// the PC's data (which its own row drops first); the other states keep nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "atpi.h"
#include "rtkgener.h"

namespace {

enum : std::uint8_t { kInit = 1, kIdle = 2, kSpvWait = 4, kBlocked = 8, kOverflow = 16, kData = 32, kObex = 64 };

struct State {
  std::uint8_t bit;
  const char* name;
  const t_OperationDescriptor* table;
};
const State kStates[] = {{kInit, "Init", a_atp_Init},
                         {kIdle, "Idle", a_atp_Idle},
                         {kSpvWait, "SpvWait", a_atp_SpvWait},
                         {kBlocked, "Blocked", a_atp_Blocked},
                         {kOverflow, "Overflow", a_atp_Overflow},
                         {kData, "Data", a_atp_Data},
                         {kObex, "Obex", a_atp_Obex}};

// What the kernel does with an operation in a table.
struct Found {
  enum Kind { kRow, kSaved, kReleased } kind = kReleased;
  const t_OperationDescriptor* row = nullptr;
};
Found Lookup(const t_OperationDescriptor* t, t_OperationType op) {
  for (int guard = 0; guard < 16; ++guard) {
    for (const t_OperationDescriptor* r = t;; ++r) {
      if (r->s_OperationType == op) return {Found::kRow, r};
      if (r->s_OperationType == RTK_OP_SAVE) {
        const t_OperationType* l = r->u_FsmPtr.p_SaveList;
        if (l == nullptr) return {Found::kSaved, r};
        for (; *l != RTK_SAVE_LIST_END; ++l)
          if (*l == op) return {Found::kSaved, r};
      }
      if (r->s_OperationType == RTK_OP_CONTINUE) {
        t = r->NextState;
        break;
      }
      if (r->s_OperationType == RTK_OP_DEFAULT) return {Found::kReleased, r};
    }
  }
  return {};
}

// Operations the states have no row for: SpvWait keeps them all for after the answer; Overflow
// keeps the reports and the PC's data; Idle, Blocked, Data and Obex release them.
TEST(AtStates, SaveRowsKeepWhatTheirStateCannotTakeYet) {
  const std::uint16_t overflow_kept[] = {0x2733, 0x2723, 0x272B, 0x2813, 0x281B, 0x2C13,
                                         0x2C0B, 0x2C5B, 0x2C63, 0x3113, 0x131B};
  for (std::uint16_t op : overflow_kept) {
    SCOPED_TRACE(op);
    const Found f = Lookup(a_atp_Overflow, op);
    EXPECT_NE(f.kind, Found::kReleased) << "kept (or served) in Overflow";
  }
  constexpr std::uint16_t k_Unknown = 0x7FF8;  // no row anywhere
  EXPECT_EQ(Lookup(a_atp_SpvWait, k_Unknown).kind, Found::kSaved);
  for (const State& s : kStates) {
    if (s.bit == kSpvWait) continue;
    EXPECT_EQ(Lookup(s.table, k_Unknown).kind, Found::kReleased) << s.name;
  }
  // The PC's data in Init: its own row (no handler) comes before the save row and drops it.
  const Found d = Lookup(a_atp_Init, 0x131B);
  ASSERT_EQ(d.kind, Found::kRow);
  EXPECT_EQ(d.row->u_FsmPtr.p_Handler, nullptr);
  // SpvWait releases a call's alerting and notification, it does not keep them.
  for (std::uint16_t op : {0x2D63, 0x2D93}) {
    const Found f = Lookup(a_atp_SpvWait, op);
    ASSERT_EQ(f.kind, Found::kRow) << op;
    EXPECT_EQ(f.row->u_FsmPtr.p_Handler, nullptr) << op;
  }
}

}  // namespace
