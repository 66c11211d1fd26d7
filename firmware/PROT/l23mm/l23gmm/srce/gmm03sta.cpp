// GMM's states: trace numbers, four-letter codes and error-report numbers.
#include "gmm_proc.h"
#include "rtkconf.h"

namespace {

// Identifies a GMM state by the address of its operation table. A linear search of k_States yields
// the trace number, counted from 1, or 0 for a table that is not listed. That number indexes
// k_Codes directly and k_States less one, so the two arrays must keep the same order.
struct t_gmm_StateDef {
  const t_OperationDescriptor* p_Table;
  u8 v_ErrorNumber;  // 10 is not used
};

// The row's position is the trace number less one. s_gmm_RegAttachInitiated is at index 9: trace
// number 10, but error number 11.
const t_gmm_StateDef k_States[GMM_NB_STATES] = {
    {s_gmm_Null, 1},
    {s_gmm_DeregSimReading, 2},
    {s_gmm_DeregLimitedService, 3},
    {s_gmm_DeregNoCellAvailable, 4},
    {s_gmm_DeregNoImsi, 5},
    {s_gmm_DeregAttemptingToAttach, 6},
    {s_gmm_DeregAttachNeeded, 7},
    {s_gmm_DeregSuspended, 8},
    {s_gmm_DeregInitiated, 9},
    {s_gmm_RegAttachInitiated, 11},
    {s_gmm_RegNormalService, 12},
    {s_gmm_RegImsiDetachInitiated, 13},
    {s_gmm_RegAttemptingToUpdateMm, 14},
    {s_gmm_RegNoCellAvailable, 15},
    {s_gmm_RegLimitedService, 16},
    {s_gmm_RegAttemptingToUpdate, 17},
    {s_gmm_RegUpdateNeeded, 18},
    {s_gmm_RegSuspended, 19},
    {s_gmm_RoutingAreaUpdatingInitiated, 20},
};

const char* const k_Codes[GMM_NB_STATES + 1] = {"----", "Null", "Dsim", "Dlim", "Dnoc", "Dnim", "Data",
                                                "Dand", "Dsus", "Dini", "Rini", "Rnml", "Rimd", "Rupm",
                                                "Rnoc", "Rlim", "Ratu", "Rund", "Rsus", "Raui"};

}  // namespace

u8 gmm03_19StateNumber(t_RtkState vp_State) {
  for (u8 i = 0; i < GMM_NB_STATES; ++i)
    if (k_States[i].p_Table == vp_State) return static_cast<u8>(i + 1);
  return 0;
}

u8 gmm03_18GetGMMCurrentStateByInt() {
  // Starts null, which matches no row, so a query that leaves it unset is reported as 0.
  t_RtkState state = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_GMM, 0, &state);
  return gmm03_19StateNumber(state);
}

// Numbers above GMM_NB_STATES share the "----" of number 0.
const char* gmm03_20StateCode(u8 vp_TraceNumber) {
  return vp_TraceNumber <= GMM_NB_STATES ? k_Codes[vp_TraceNumber] : k_Codes[0];
}

u8 gmm03_21StateErrorNumber(t_RtkState vp_State) {
  const u8 n = gmm03_19StateNumber(vp_State);
  return n == 0 ? 0 : k_States[n - 1].v_ErrorNumber;
}
