// Handlers and procedures of RR whose behaviour comes with the subjects they serve (cell
// selection and reselection, system information, layer-1 and LAPDm requests, GPRS, cell
// broadcast, PLMN lists). Until then each handler reports the event it received as not yet
// served (non-blocking, 0x0C000000 + operation type) and keeps the state, and each procedure
// reports what it would have done the same way and leaves RR's data as it is.
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rrhdl.h"
#include "rr04sel.h"
#include "rrml1.h"
#include "rrmgprs.h"
#include "rr30gprs.h"

namespace {
t_RtkState rr_NotYetServed(t_RtkObject* pp_Obj) {
  rrm_Report(RRM_NOT_YET_SERVED + rr_TakeObject(pp_Obj));
  return nullptr;  // the state stays
}
}  // namespace

t_RtkState rr01_20All_RAM_MAC_IS_READY_IND(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_21All_T_NON_DRX_EXPIRED(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_25All_T3134_EXPIRED(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_26All_RAM_SEND_CTRL_BLOCK_REJ(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_29All_PH_PACK_PAGE_MODE_IND(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_30All_RLM_DW_FORWARD_PRACH_IND(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_31All_RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }
t_RtkState rr01_35All_PH_PAGE_MODE_IND(t_RtkObject* pp_Obj) { return rr_NotYetServed(pp_Obj); }

// The speech versions of the set-up block: half rate or AMR switched on.
bool rrm_AmrOrHalfRateSupported() { return guf5_9GetHrState() != 0 || guf5_12GetAmrState() != 0; }

// Packet cell change order: no return to the old cell under way.
bool rrm_PccoReturnOngoing() { return false; }
