/*
 * Builds cell records for tests by hand, taking the cells and their timing records from L1A's own
 * pools. One path also installs a main context and mode 2, another lets l1a2_1InitMainCell make
 * the serving cell, and the neighbour path touches only the synchronised list.
 */
#include "l1_cells.h"

#include <gtest/gtest.h>

#include "l1a.h"
#include "l1a_task.h"

namespace l1_rig {

namespace {
// A cell record with its timing record, from L1A's pools; the test fails when the pools are out.
t_l1a_CtxCell* Cell(std::uint16_t arfcn) {
  t_l1a_CtxCell* c = l1a_CellAlloc(arfcn, 0);
  if (c == nullptr) {
    ADD_FAILURE() << "L1A has no cell record left for " << arfcn;
    return nullptr;
  }
  c->Near = l1a_NearAlloc();
  // Running out here fails the test, yet the cell still comes back, with Near null.
  if (c->Near == nullptr) ADD_FAILURE() << "L1A has no timing record left for " << arfcn;
  return c;
}
}  // namespace

t_l1a_CtxCell* hold_serving_cell(std::uint16_t arfcn) {
  t_l1a_CtxCell* c = Cell(arfcn);
  if (c == nullptr) return nullptr;
  p_l1a_MainCell = c;
  // Static because p_l1a_MainCtx keeps pointing at it after the return; the assignment below wipes
  // what an earlier call left there.
  static t_l1a_CtxMain main_ctx{};
  main_ctx = t_l1a_CtxMain{};
  p_l1a_MainCtx = &main_ctx;
  v_l1a_Mode = 2;
  return c;
}

t_l1a_CtxCell* hold_synchronised_serving_cell(std::uint16_t arfcn) {
  l1a2_1InitMainCell(arfcn);
  t_l1a_CtxCell* c = p_l1a_MainCell;
  if (c == nullptr) {
    ADD_FAILURE() << "L1A made no serving cell for " << arfcn;
    return nullptr;
  }
  c->Near = l1a_NearAlloc();
  if (c->Near == nullptr) ADD_FAILURE() << "L1A has no timing record left for " << arfcn;
  l1a_ListRemove(&s_l1a_WaitSyncCellList, c);
  l1a_ListAppend(&s_l1a_SyncCellList, c);
  return c;
}

t_l1a_CtxCell* hold_synchronised_cell(std::uint16_t arfcn) {
  t_l1a_CtxCell* c = Cell(arfcn);
  if (c != nullptr) l1a_ListAppend(&s_l1a_SyncCellList, c);
  return c;
}

}  // namespace l1_rig
