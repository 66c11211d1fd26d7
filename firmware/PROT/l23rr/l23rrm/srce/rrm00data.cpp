// RR's process-wide data: everything starts neutral (nothing kept, no timer running,
// not camped) and is set up again when MM activates RR.
#include "rrm.h"

// Null while a timer expiry is handled, so a handler that serves both messages and timers tests it
// before reading the body.
T_FsmMsg* p_rrm_InFsmMsgPtr = nullptr;
T_FsmMsg* p_rrm_OutFsmMsgPtr = nullptr;
u16 v_rrm_DestProcess = 0;
u16 v_rrm_OpType = 0;

T_FsmMsg* p_rrm_Layer3MessagePtr = nullptr;
T_FsmMsg* p_rrm_RrDataPtr = nullptr;
T_FsmMsg* p_rrm_KeptEstabMessagePtr = nullptr;
T_FsmMsg* p_rrm_KeptPagMessagePtr = nullptr;
T_FsmMsg* p_rrm_PdchAssignMsgPtr = nullptr;

// These flags also steer handlers: in Syn a set v_rrm_T3134Running marks a cell change order
// rather than a handover, and PHYSICAL INFORMATION is ignored unless v_rrm_T3124Running is set.
// The expiry handlers clear their own flag.
u8 v_rrm_EmiGuardPowerReqRunning = 0, v_rrm_TimerPowerReqRunning = 0, v_rrm_T3110Running = 0, v_rrm_T3122Running = 0,
   v_rrm_T3124Running = 0, v_rrm_T3126Running = 0, v_rrm_TimerCellReselectRunning = 0, v_rrm_TimmerReestabRunning = 0,
   v_rrm_TimerCellResOnCampedAllowed = 0, v_rrm_TimerTimeToReadBcch = 0, v_rrm_T3134Running = 0,
   v_rrm_T_NON_DRX_Running = 0, v_rrm_T3142Running = 0, v_rrm_T3146Running = 0, v_rrm_T3174Running = 0,
   v_rrm_T3176Running = 0, v_rrm_T3178Running = 0, v_rrm_TWait2ndDlTbfIaRunning = 0, v_rrm_TWait2ndUlTbfIaRunning = 0,
   v_rrm_TimerAbnormalReselRunning = 0, v_rrm_ExitCampedCellTimerRunning = 0, v_rrm_MacAbortGuardRunning = 0;
u8 v_rrm_TimeToWaitForSi13Expired = 1;  // not waiting for SI13
u8 v_rrm_PSI_1_13_RECEIPT = 0;
u8 v_rrm_WaitIndicationTime = 0;
u8 v_rrm_NonDrxTimerValue = 0;
u8 v_rrm_PmoValidForExtMeas = 0;
u8 v_rrm_PmoExtReportingPeriod = 0xFF;
u8 v_rrm_Psi5ExtReportingPeriod = 0xFF;
u16 v_rrm_PowerReqIntervall = 0;

T_rrm_flags s_rrm_Flags = {};
// Covers dedicated mode too: a confirmed assignment, or a return to the old channel, sets
// RRM_DEDICATED_CONFIRMED.
u8 v_rrm_CampedStatus = RRM_NOT_CAMPED;
// While this is 1, reselection treats no cell as a GPRS cell and takes the circuit idle path.
u8 v_rrm_MsMode = 1;
u8 v_rrm_CellReselectReason = 0;
u8 v_rrm_ReestabOngoing = 0;
// Decides what a layer-1 error does during an assignment or handover: non-zero returns to the old
// channel, zero releases the connection locally.
u8 v_rrm_L1OnNewChannel = 0;
u8 v_rrm_Abort = 0;
u8 v_rrm_PageMode = 0;
u8 v_rrm_NonDrxFlags = 0;
u8 v_rrm_GmmState = 0;
u8 v_rrm_MacIsReady = 0;
u8 v_rrm_ExternalPowerAttached = 0;
u8 v_rrm_AccessAllowed = 1;
u8 v_rrm_SimAdOpMode = 0;
T_assign_data s_rrm_Assign = {};

u8 v_rrm_ConfigFreqBand = 0;
u8 v_rrm_FreqBandInCell = 0;
T_PowerLevelList a_rrm_PowerLevelList = {};
u16 v_rrm_searched_cells_850 = 0, v_rrm_searched_cells_900 = 0, v_rrm_searched_cells_1800 = 0,
    v_rrm_searched_cells_1900 = 0;
u16 v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;

// Rows are written out because zero-filled ones would hold ARFCN 0, a valid carrier; a larger
// RRM_NB_FALSE_NEAR needs more rows here.
T_rrm_FalseNearInfo a_rrm_FalseNearInfo[RRM_NB_FALSE_NEAR] = {
    {RRM_NO_ARFCN, 0, nullptr}, {RRM_NO_ARFCN, 0, nullptr}, {RRM_NO_ARFCN, 0, nullptr}, {RRM_NO_ARFCN, 0, nullptr}};
T_cell_trace a_rrm_NearCellList[6] = {{RRM_NO_ARFCN, 255, -100, 0, 0}, {RRM_NO_ARFCN, 255, -100, 0, 0},
                                      {RRM_NO_ARFCN, 255, -100, 0, 0}, {RRM_NO_ARFCN, 255, -100, 0, 0},
                                      {RRM_NO_ARFCN, 255, -100, 0, 0}, {RRM_NO_ARFCN, 255, -100, 0, 0}};
u16 v_rrm_CampedCellArfcn = RRM_NO_ARFCN;
u8 v_rrm_CampedCellRx = 0;
s16 v_rrm_CampedCellC1 = -100;

// Nominal maximum output power in dBm by power class minus one (GSM 05.05).
const u8 a_rrm_NomMaxOutputPower_900_850_400[5] = {0, 39, 37, 33, 29};
// Not in order of power: class 3 (index 2) is the strongest at 36 dBm, against 30 dBm for class 1.
const u8 a_rrm_NomMaxOutputPower_1800[3] = {30, 24, 36};
const u8 a_rrm_NomMaxOutputPower_1900[3] = {30, 24, 33};

u16 v_rrm_RandomSeed = RRM_RANDOM_SEED_NOT_ZERO;
