// L1A's record of the cells it knows, set by a test that does not run layer 1 through a camping
// (RR's tests with the layer-1 peer, a layer-1 test adding a neighbour on the fly): what L1A would
// hold after camping on a cell or synchronising to one, so that RR's requests for such a cell are
// ones L1A takes. Called from a task or at interrupt level (the records come from L1A's pools).
#pragma once

#include <cstdint>

#include "l1a_cell.h"

namespace l1_rig {

// L1A camped on `arfcn` in idle mode (mode 2): the serving cell with its timing record and a main
// context. Gives the serving cell's record.
t_l1a_CtxCell* hold_serving_cell(std::uint16_t arfcn);
// L1A synchronised on `arfcn` as its serving cell (as after PH_IS_BCCH_REQ once the cell's
// synchronisation burst is read): the main cell L1A's own initialisation makes, with a timing
// record, moved from the cells waiting for synchronisation to the synchronised ones. L1A's mode is
// the test's. Gives the cell's record.
t_l1a_CtxCell* hold_synchronised_serving_cell(std::uint16_t arfcn);
// L1A synchronised to `arfcn` (a neighbour it watches): a cell with its timing record in the list
// of synchronised cells. Gives the cell's record, for the test to set what it needs beyond that.
t_l1a_CtxCell* hold_synchronised_cell(std::uint16_t arfcn);

}  // namespace l1_rig
