// RR's state tables. Each state's own rows come first, then its save row (where the
// state saves anything) and a continue row to s_rrm_Common, whose default row
// reports an unexpected event; s_rrm_PtrTestMode ends with a default row that
// ignores what it does not list.
#include "hen.h"
#include "hkbd.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "rr04sel.h"
#include "rr22wae.h"
#include "rrhdl.h"

namespace {
// Save lists (ended by 0xFFFF).
constexpr t_OperationType s_rrm_SaveInputTable1a[] = {RR_DATA_REQ, RR_ESTABLISH_REQ, RR_ABORT_REQ, RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable1b[] = {RR_DATA_REQ, RR_ESTABLISH_REQ, RR_ABORT_REQ, RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable2[] = {RR_DATA_REQ, RR_ESTABLISH_REQ, DL_UNIT_DATA_IND, RR_ABORT_REQ,
                                                     RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable3[] = {RR_GET_HPLMN_REQ, RR_GET_PLMN_REQ, RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable4[] = {RR_ABORT_REQ, RR_ESTABLISH_REQ, RR_DATA_REQ,
                                                     RAM_STOP_MAC_PROCEDURE_IND, RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable5[] = {RR_ESTABLISH_REQ,
                                                     RR_GET_HPLMN_REQ,
                                                     RR_GET_PLMN_REQ,
                                                     rrm_TimerOp(T_RRM_PLMN_REQ),
                                                     RR_GET_PLMN_ABORT_REQ,
                                                     PH_POWER_IND,
                                                     rrm_TimerOp(T_RRM_POWER_REQ),
                                                     RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable6b[] = {RR_ESTABLISH_REQ, RTK_SAVE_LIST_END};
constexpr t_OperationType s_rrm_SaveInputTable7[] = {
    RR_GET_HPLMN_REQ,      RR_GET_PLMN_REQ, rrm_TimerOp(T_RRM_PLMN_REQ),
    RR_GET_PLMN_ABORT_REQ, PH_POWER_IND,    rrm_TimerOp(T_RRM_POWER_REQ),
    RTK_SAVE_LIST_END};
}  // namespace

#define RR_STAY(op, handler) RTK_ROW(op, handler, nullptr)
#define RR_RETURNED(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define RR_TO_COMMON RTK_CONTINUE_ROW(s_rrm_Common)

extern const t_OperationDescriptor s_rrm_Common[] = {
    RR_STAY(rrm_TimerOp(T_RRM_FORBIDDEN_LAI), rr62_03ResetForbidenLaiListAndRestartTimer),
    RR_STAY(RR_RESET_FORB_LAI_REQ, rr62_03ResetForbidenLaiListAndRestartTimer),
    RR_STAY(rrm_TimerOp(T_RRM_DECODE_FULL_BCCH), rr01_11All_T_RRM_DECODE_FULL_BCCH),
    RR_RETURNED(PH_POWER_IND, rr01_13All_MPH_POWER_IND),
    RR_STAY(MOBI_ENV_PLUG_IN_IND, rr01_06All_CAPI_BAT_INFO_IND),
    RR_STAY(MOBI_ENV_PLUG_OUT_IND, rr01_06All_CAPI_BAT_INFO_IND),
    RTK_ROW(RR_DEACT_REQ, rr01_04All_RR_DEACT_REQ, s_rrm_Null),
    RR_STAY(MOBI_HKBD_KEY_PRESSED_IND, rr01_02All_RR_TDA_KBD_IND),
    RR_STAY(MOBI_HKBD_FOLDER_OPEN_DETECTION_IND, rr01_02All_RR_TDA_KBD_IND),
    RR_RETURNED(PH_SYNC_ERROR_IND, rr01_08All_MPH_SYNC_ERROR_IND),
    RR_RETURNED(PH_ERROR_IND, rr01_09All_MPH_ERROR_IND),
    RR_STAY(RR_NEW_LA_PARAM_REQ, rr01_03All_RR_NEW_LA_PARAM_REQ),
    RR_RETURNED(PH_BSIC_IND, rr01_10All_MPH_BSIC_IND),
    RR_STAY(CAPI_RMI_SMSCB_LISTEN_REQ, rr01_07All_CAPI_RMI_SMSCB_LISTEN_REQ),
    RR_STAY(CAPI_RMI_SMSCB_RESEND_PAGES_REQ, rr01_50All_CAPI_RMI_SMSCB_RESEND_PAGES_REQ),
    RR_STAY(CAPI_RMI_TIMING_ADVANCE_REQ, rr01_51All_CAPI_RMI_TIMING_ADVANCE_REQ),
    RR_STAY(rrm_TimerOp(T3122), rr01_15All_T3122_EXPIRED),
    RR_STAY(rrm_TimerOp(T3142), rr01_16All_T3142_EXPIRED),
    RR_STAY(RR_GPRS_STATE_REQ, rr01_17All_RR_GPRS_STATE_REQ),
    RR_STAY(RR_NEW_GPRS_PARAM_REQ, rr01_18All_RR_NEW_GPRS_PARAM_REQ),
    RR_RETURNED(PH_PACK_ERROR_IND, rr01_19All_PH_PACK_ERROR_IND),
    RR_STAY(RAM_MAC_IS_READY_IND, rr01_20All_RAM_MAC_IS_READY_IND),
    RR_STAY(rrm_TimerOp(T_NON_DRX), rr01_21All_T_NON_DRX_EXPIRED),
    RR_STAY(RR_ATTACH_BEGIN_REQ, rr01_22All_RR_ATTACH_BEGIN_REQ),
    RR_STAY(RR_ATTACH_END_REQ, rr01_23All_RR_ATTACH_END_REQ),
    RR_RETURNED(RR_ACT_RSP, rr01_24All_RR_ACT_RSP),
    RR_RETURNED(rrm_TimerOp(T3134), rr01_25All_T3134_EXPIRED),
    RR_STAY(RAM_SEND_CTRL_BLOCK_REJ, rr01_26All_RAM_SEND_CTRL_BLOCK_REJ),
    RR_STAY(PH_PACK_PAGE_MODE_IND, rr01_29All_PH_PACK_PAGE_MODE_IND),
    RR_STAY(RLM_DW_FORWARD_PRACH_IND, rr01_30All_RLM_DW_FORWARD_PRACH_IND),
    RR_STAY(RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND, rr01_31All_RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND),
    RR_RETURNED(rrm_TimerOp(T_RRM_PSI_1_13_TO_BE_DECODED), rr01_33All_T_RRM_PSI_1_13_TO_BE_DECODED),
    RR_RETURNED(rrm_TimerOp(T_PSI_1_13), rr01_28All_T_PSI_1_13_EXPIRED),
    RR_RETURNED(rrm_TimerOp(T_RRM_EXIT_CAMPED_CELL), rr01_32All_T_RRM_EXIT_CAMPED_CELL),
    RR_STAY(rrm_TimerOp(T3176), rr31_11I51_T3176_EXPIRED),
    RR_RETURNED(rrm_TimerOp(T_RRM_WAITING_FOR_SI13), rr01_34All_T_RRM_WAITING_FOR_SI13),
    RR_STAY(PH_PAGE_MODE_IND, rr01_35All_PH_PAGE_MODE_IND),
    RTK_DEFAULT_ROW(rr01_12All_OTHERWISE_EVENT, nullptr),
};

// Not active: before RR_ACT_REQ, after RR_DEACT_REQ.
extern const t_OperationDescriptor s_rrm_Null[] = {
    RTK_ROW(RR_ACT_REQ, rr20_01Null_RR_ACT_REQ, s_rrm_Sel),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Sel[] = {
    RR_STAY(RR_ESTABLISH_REQ, rr04_07Sel_RR_ESTABLISH_REQ),
    RR_RETURNED(PH_CCCH_IND, rr04_03Sel_MPH_CCCH_IND),
    RR_STAY(RR_ACT_REQ, rr04_04Sel_RR_ACT_REQ),
    RR_STAY(RR_GET_HPLMN_REQ, rr04_06Sel_RR_GET_HPLMN_REQ),
    RR_RETURNED(RR_GET_PLMN_REQ, rr04_05Sel_RR_GET_PLMN_REQ),
    RR_RETURNED(RR_GET_PLMN_ABORT_REQ, rr13_08Gap_RR_GET_PLMN_ABORT_REQ),
    RR_STAY(rrm_TimerOp(T_RRM_POWER_REQ), rr04_08Sel_T_RRM_POWER_REQ),
    RR_STAY(rrm_TimerOp(T_RRM_TIME_TO_READ_BCCH), rr04_11Sel_T_RRM_TIME_TO_READ_BCCH),
    RR_STAY(PH_DEDI_MEASURE_IND, rr01_01SemDoNothing),
    RR_STAY(PH_ALOHA_IND, rr01_01SemDoNothing),
    RR_STAY(PH_IDLE_MEASURE_IND, rr01_01SemDoNothing),
    RR_STAY(DL_RELEASE_CNF, rr01_01SemDoNothing),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Cch[] = {
    RR_RETURNED(PH_CCCH_IND, rr09_01Cch_MPH_CCCH_IND),
    RR_STAY(PH_IDLE_MEASURE_IND, rr01_01SemDoNothing),
    RR_STAY(PH_DEDI_MEASURE_IND, rr01_01SemDoNothing),
    RR_STAY(DL_RELEASE_CNF, rr01_01SemDoNothing),
    RR_STAY(DL_UNIT_DATA_IND, rr01_01SemDoNothing),
    RR_STAY(PH_ALOHA_IND, rr01_01SemDoNothing),
    RR_STAY(PH_SMSCB_DATA_IND, rr01_01SemDoNothing),
    RR_STAY(PH_PACK_MEAS_IND, rr01_01SemDoNothing),
    RR_RETURNED(rrm_TimerOp(T_RRM_CELL_RES), rr09_03Cch_T_RRM_CELL_RES),
    RR_STAY(rrm_TimerOp(T_RRM_CR_CAMP_ALLOW), rr09_04Cch_T_RRM_CR_CAMP_ALLOW),
    RR_RETURNED(RR_ACT_REQ, rr09_05Cch_RR_ACT_REQ),
    RR_STAY(RR_ABORT_REQ, rr09_08Cch_RR_ABORT_REQ),
    RTK_SAVE_ROW(s_rrm_SaveInputTable5),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Gap[] = {
    RR_RETURNED(PH_CCCH_IND, rr13_01Gap_MPH_CCCH_IND),
    RR_RETURNED(RR_GET_PLMN_ABORT_REQ, rr13_08Gap_RR_GET_PLMN_ABORT_REQ),
    RR_RETURNED(rrm_TimerOp(T_RRM_PLMN_REQ), rr13_10Gap_T_RRM_PLMN_REQ),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Idl[] = {
    RR_RETURNED(RR_ESTABLISH_REQ, rr15_03Idl_RR_ESTABLISH_REQ),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Emi[] = {
    RR_RETURNED(RR_ESTABLISH_REQ, rr10_04Emi_RR_ESTABLISH_REQ),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Wae[] = {
    RR_STAY(PH_ALOHA_IND, rr22_01Wae_MPH_ALOHA_IND),
    RR_RETURNED(rrm_TimerOp(T3126), rr22_02Wae_T3126_EXPIRED),
    RR_RETURNED(PH_CCCH_IND, rr22_03Wae_MPH_CCCH_IND),
    RR_RETURNED(RR_ABORT_REQ, rr22_05Wae_RR_ABORT_REQ),
    RR_RETURNED(RR_DATA_REQ, rr22_11Wae_RR_DATA_REQ),
    RR_STAY(DL_RELEASE_IND, rr01_01SemDoNothing),
    RR_STAY(RR_GET_PLMN_REQ, rr22_08Wae_RR_GET_PLMN_REQ),
    RR_STAY(RR_GET_HPLMN_REQ, rr22_09Wae_RR_GET_HPLMN_REQ),
    RTK_SAVE_ROW(s_rrm_SaveInputTable6b),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Wl0[] = {
    RR_RETURNED(PH_DEDICATED_CNF, rr23_01Wl0_MPH_DEDICATED_CNF),
    RTK_ROW(DL_ESTABLISH_CNF, rr23_02Wl0_DL_ESTABLISH_CNF, s_rrm_Es0),
    RR_RETURNED(MDL_ERROR_IND, rr23_05Wl0_MDL_ERROR_IND),
    RR_RETURNED(DL_RELEASE_IND, rr23_06Wl0_DL_RELEASE_IND),
    RR_STAY(RR_GET_PLMN_REQ, rr22_08Wae_RR_GET_PLMN_REQ),
    RR_STAY(RR_GET_HPLMN_REQ, rr22_09Wae_RR_GET_HPLMN_REQ),
    RTK_SAVE_ROW(s_rrm_SaveInputTable4),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Wl3[] = {RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Es0[] = {RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Es3[] = {RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Nro[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable3), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Nrt[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable3), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Lro[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable3), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Lrt[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable3), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Ass[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable1a), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Asf[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable1a), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Syn[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable2), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Asy[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable1b), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Aht[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable2), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_Hof[] = {RTK_SAVE_ROW(s_rrm_SaveInputTable1b), RR_TO_COMMON};
extern const t_OperationDescriptor s_rrm_I51[] = {
    RR_RETURNED(RR_ESTABLISH_REQ, rr31_13I51_RR_ESTABLISH_REQ),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_I52[] = {
    RR_RETURNED(RR_ESTABLISH_REQ, rr32_08I52_RR_ESTABLISH_REQ),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Psa[] = {
    RR_RETURNED(RR_ESTABLISH_REQ, rr29_06Psa_RR_ESTABLISH_REQ),
    RTK_SAVE_ROW(s_rrm_SaveInputTable7),
    RR_TO_COMMON,
};
extern const t_OperationDescriptor s_rrm_Ptr[] = {RR_TO_COMMON};
// GPRS test mode during packet transfer: what it does not list is ignored.
extern const t_OperationDescriptor s_rrm_PtrTestMode[] = {RTK_DEFAULT_ROW(rr01_01SemDoNothing, nullptr)};
