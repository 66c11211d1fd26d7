// The kernel configuration of this handset: tasks with their priorities and
// stacks, the processes each task runs, the process-number space and the
// process names. Table-driven processes name their state block and initial
// state table; the modules define the tables and plain functions.
#include "basictypes.h"
#include "rtkconf.h"
#include "rtksys.h"
#include "rtktask.h"

#include "accessi.h"
#include "atpctm.h"
#include "atpi.h"
#include "cust.h"
#include "dbt.h"
#include "dcmi.h"
#include "dkb.h"
#include "dnr.h"
#include "dsm.h"
#include "duart.h"
#include "edp.h"
#include "fax.h"
#include "ha2d.h"
#include "hacd.h"
#include "hau.h"
#include "hcl.h"
#include "heci.h"
#include "hen.h"
#include "hfd1fmm.h"
#include "hfm.h"
#include "hi2c.h"
#include "hkbd.h"
#include "hmel.h"
#include "hscr.h"
#include "hsmc.h"
#include "ipstack.h"
#include "irmc.h"
#include "l23cc.h"
#include "l23cmr.h"
#include "l23gmm.h"
#include "l23lapdm.h"
#include "l23llc.h"
#include "l23mac.h"
#include "l23mm.h"
#include "l23ppp.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "l23rlp.h"
#include "l23rrm.h"
#include "l23sm.h"
#include "l23smr.h"
#include "l23sms.h"
#include "l23sndcp.h"
#include "l23ss.h"
#include "lk0look.h"
#include "meai.h"
#include "mis.h"
#include "mmsctr.h"
#include "sapi.h"
#include "smc.h"
#include "smmi.h"
#include "smo.h"
#include "smpb.h"
#include "spai.h"
#include "spvcbi.h"
#include "spvcomi.h"
#include "spvdiri.h"
#include "spvgcalli.h"
#include "spvgprsi.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvpapi.h"
#include "spvseci.h"
#include "spvssi.h"
#include "stki.h"
#include "tatman.h"
#include "tfs.h"
#include "tra.h"
#include "wctr.h"
#include "wnet.h"

// State blocks of the table-driven processes.
t_FsmCtx s_PROCESS_L2M;
t_FsmCtx s_PROCESS_MAC;
t_FsmCtx s_PROCESS_RR;
t_FsmCtx s_PROCESS_RLP;
t_FsmCtx s_PROCESS_FAX;
t_FsmCtx s_PROCESS_RLU;
t_FsmCtx s_PROCESS_RLD;
t_FsmCtx s_PROCESS_HA2D;
t_FsmCtx s_PROCESS_CYC;
t_FsmCtx s_PROCESS_ENV;
t_FsmCtx s_PROCESS_HACD;
t_FsmCtx s_PROCESS_MEL;
t_FsmCtx s_PROCESS_HAU;
t_FsmCtx s_PROCESS_LL;
t_FsmCtx s_PROCESS_LLM;
t_FsmCtx s_PROCESS_MM;
t_FsmCtx s_PROCESS_GMM;
t_FsmCtx s_PROCESS_HSMC;
t_FsmCtx s_PROCESS_MIS;
t_FsmCtx s_PROCESS_SAP;
t_FsmCtx s_PROCESS_CMR;
t_FsmCtx s_PROCESS_CC;
t_FsmCtx s_PROCESS_SS;
t_FsmCtx s_PROCESS_SMS;
t_FsmCtx s_PROCESS_GSMS;
t_FsmCtx s_PROCESS_SMR;
t_FsmCtx s_PROCESS_SM;
t_FsmCtx s_PROCESS_SN;
t_FsmCtx s_PROCESS_DSM;
t_FsmCtx s_PROCESS_HKBD;
t_FsmCtx s_PROCESS_HSC;
t_FsmCtx s_PROCESS_CLK;
t_FsmCtx s_PROCESS_ACC;
t_FsmCtx s_PROCESS_FMM;
t_FsmCtx s_PROCESS_SPE;
t_FsmCtx s_PROCESS_SPM;
t_FsmCtx s_PROCESS_SPB;
t_FsmCtx s_PROCESS_SPP;
t_FsmCtx s_PROCESS_SPD;
t_FsmCtx s_PROCESS_SPS;
t_FsmCtx s_PROCESS_SPN;
t_FsmCtx s_PROCESS_SPC;
t_FsmCtx s_PROCESS_SPO_N;
t_FsmCtx s_PROCESS_SMM;
t_FsmCtx s_PROCESS_SPG;
t_FsmCtx s_PROCESS_DCM;
t_FsmCtx s_PROCESS_MMI;
t_FsmCtx s_PROCESS_ATP_PS;
t_FsmCtx s_PROCESS_ATPCTM;
t_FsmCtx s_PROCESS_STK;
t_FsmCtx s_PROCESS_EDP;
t_FsmCtx s_PROCESS_WCTR;
t_FsmCtx s_PROCESS_WNET;
t_FsmCtx s_PROCESS_HBAT;
t_FsmCtx s_PROCESS_TD_SC;
t_FsmCtx s_PROCESS_TAT;
t_FsmCtx s_PROCESS_MAT;
t_FsmCtx s_PROCESS_KDT;
t_FsmCtx s_PROCESS_FM;
t_FsmCtx s_PROCESS_PPPS;
t_FsmCtx s_PROCESS_DSL;
t_FsmCtx s_PROCESS_SL3;
t_FsmCtx s_PROCESS_HI2C;
t_FsmCtx s_PROCESS_HECI;
t_FsmCtx s_PROCESS_SPA;
t_FsmCtx s_PROCESS_MEA;
t_FsmCtx s_PROCESS_ADD_PROC_CUST1;
t_FsmCtx s_PROCESS_ADD_PROC_CUST2;
t_FsmCtx s_PROCESS_ADD_PROC_CUST3;
t_FsmCtx s_PROCESS_ADD_PROC_CUST4;
t_FsmCtx s_PROCESS_MMS;
t_FsmCtx s_PROCESS_DFRG;
t_FsmCtx s_PROCESS_IRMC;
t_FsmCtx s_PROCESS_SMO;
t_FsmCtx s_PROCESS_SMPB;
t_FsmCtx s_PROCESS_GC;
t_FsmCtx s_PROCESS_HFM;

// Initial state tables and plain functions (defined by their modules).

#define RTK_FSM(name, init) \
  { {.p_Fsm = &s_PROCESS_##name}, init, RTK_PROCESS_FSM, PROCESS_##name }
#define RTK_PLAIN(name, fn) \
  { {.p_Function = fn}, nullptr, RTK_PROCESS_PLAIN, PROCESS_##name }

const t_TaskDescriptor TaskDesc1 = {nullptr, 1, 1, 0};
static const t_ProcessDescriptor a_RtkProcessesTask2[] = {
    RTK_FSM(L2M, s_l2m_NULL),
};
const t_TaskDescriptor TaskDesc2 = {a_RtkProcessesTask2, 2, 2, 1};
static const t_ProcessDescriptor a_RtkProcessesTask3[] = {
    RTK_FSM(MAC, s_mac_WaitingInfos),
    RTK_FSM(RR, s_rrm_Null),
    RTK_FSM(RLP, s_rlp_Close),
    RTK_FSM(FAX, s_fax_Close),
};
const t_TaskDescriptor TaskDesc3 = {a_RtkProcessesTask3, 3, 3, 4};
static const t_ProcessDescriptor a_RtkProcessesTask4[] = {
    RTK_FSM(RLU, s_rlu_UplinkIdle),
    RTK_FSM(RLD, s_rld_Idle),
    RTK_FSM(HA2D, s_ha2d_Idle),
};
const t_TaskDescriptor TaskDesc4 = {a_RtkProcessesTask4, 4, 4, 3};
static const t_ProcessDescriptor a_RtkProcessesTask5[] = {
    RTK_FSM(CYC, s_env_CycProc), RTK_FSM(ENV, s_env_Init), RTK_FSM(HACD, s_hacd_NotInitialised),
    RTK_FSM(MEL, s_mel_INIT),    RTK_FSM(HAU, s_hau_Idle),
};
const t_TaskDescriptor TaskDesc5 = {a_RtkProcessesTask5, 5, 5, 5};
static const t_ProcessDescriptor a_RtkProcessesTask6[] = {
    RTK_FSM(LL, s_ll_TLLIUnassigned),
    RTK_FSM(LLM, s_llm_TLLIUnassigned),
};
const t_TaskDescriptor TaskDesc6 = {a_RtkProcessesTask6, 6, 6, 2};
static const t_ProcessDescriptor a_RtkProcessesTask7[] = {
    RTK_FSM(MM, s_mm_Initial),
    RTK_FSM(GMM, s_gmm_Null),
};
const t_TaskDescriptor TaskDesc7 = {a_RtkProcessesTask7, 7, 7, 2};
static const t_ProcessDescriptor a_RtkProcessesTask8[] = {
    RTK_FSM(HSMC, s_hsmc_Off),
    RTK_FSM(MIS, s_mis_Init),
    RTK_FSM(SAP, s_sap_CardOff),
};
const t_TaskDescriptor TaskDesc8 = {a_RtkProcessesTask8, 8, 8, 3};
static const t_ProcessDescriptor a_RtkProcessesTask9[] = {
    RTK_FSM(CMR, s_cmr_Idle),   RTK_FSM(CC, s_cc_Null),   RTK_FSM(SS, s_ss_Idle), RTK_FSM(SMS, s_sms_idle),
    RTK_FSM(GSMS, s_gsms_Idle), RTK_FSM(SMR, s_smr_Idle), RTK_FSM(SM, s_sm_Idle),
};
const t_TaskDescriptor TaskDesc9 = {a_RtkProcessesTask9, 9, 9, 7};
static const t_ProcessDescriptor a_RtkProcessesTask10[] = {
    RTK_FSM(SN, s_sn_Idle),
};
const t_TaskDescriptor TaskDesc10 = {a_RtkProcessesTask10, 10, 10, 1};
static const t_ProcessDescriptor a_RtkProcessesTask11[] = {
    RTK_FSM(DSM, s_dsm_Close), RTK_PLAIN(DKBD, dkb0_3TreatKeyAction), RTK_FSM(HKBD, a_hkbd_Idle),
    RTK_FSM(HSC, s_lcd_IDLE),  RTK_FSM(CLK, s_clk_INIT_CLK),          RTK_FSM(ACC, ar_acc_FirstState),
};
const t_TaskDescriptor TaskDesc11 = {a_RtkProcessesTask11, 11, 11, 6};
static const t_ProcessDescriptor a_RtkProcessesTask12[] = {
    RTK_FSM(FMM, s_FMM_Init),
    RTK_PLAIN(FVMI, fVmi05_02FssFvmInterfaceProcess),
};
const t_TaskDescriptor TaskDesc12 = {a_RtkProcessesTask12, 12, 12, 2};
const t_TaskDescriptor TaskDesc13 = {nullptr, 13, 13, 0};
static const t_ProcessDescriptor a_RtkProcessesTask14[] = {
    RTK_FSM(SPE, ar_spe_Init),        RTK_FSM(SPM, a_spm_InitWithoutSmsPpMt),
    RTK_FSM(SPB, a_spb_InitIdle),     RTK_FSM(SPP, a_spp_Init),
    RTK_FSM(SPD, a_spd_InitProcess),  RTK_FSM(SPS, ar_sps_Idle),
    RTK_FSM(SPN, a_spn_Init),         RTK_FSM(SPC, a_spc_Init),
    RTK_FSM(SPO_N, a_spo_Idle),       RTK_FSM(SMM, ar_smm_Init),
    RTK_FSM(SPG, a_spg_Init),         RTK_FSM(DCM, a_dcm_Controller),
    RTK_PLAIN(DNR, dnr0_1TreatEvent),
};
const t_TaskDescriptor TaskDesc14 = {a_RtkProcessesTask14, 14, 14, 13};
static const t_ProcessDescriptor a_RtkProcessesTask15[] = {
    RTK_FSM(MMI, a_lk_StandbyLook), RTK_FSM(ATP_PS, a_atp_Init),   RTK_FSM(ATPCTM, a_atpctm_Idle),
    RTK_FSM(STK, a_stk_Init),       RTK_FSM(EDP, a_edp_StandbyEd),
};
const t_TaskDescriptor TaskDesc15 = {a_RtkProcessesTask15, 15, 15, 5};
static const t_ProcessDescriptor a_RtkProcessesTask16[] = {
    RTK_FSM(WCTR, s_wcr_Terminated),
    RTK_FSM(WNET, s_wnt_IDLE),
};
const t_TaskDescriptor TaskDesc16 = {a_RtkProcessesTask16, 16, 16, 2};
static const t_ProcessDescriptor a_RtkProcessesTask17[] = {
    RTK_FSM(HBAT, s_hbat_INIT), RTK_FSM(TD_SC, s_tra_INIT), RTK_FSM(TAT, s_tat_INIT),
    RTK_FSM(MAT, s_mat_INIT),   RTK_FSM(KDT, s_mat_OFF),    RTK_PLAIN(TD_PC, Rtk_TdPcProcess),
};
const t_TaskDescriptor TaskDesc17 = {a_RtkProcessesTask17, 17, 17, 6};
static const t_ProcessDescriptor a_RtkProcessesTask18[] = {
    RTK_FSM(FM, s_hfm_IDLE),
};
const t_TaskDescriptor TaskDesc18 = {a_RtkProcessesTask18, 18, 18, 1};
static const t_ProcessDescriptor a_RtkProcessesTask19[] = {
    RTK_FSM(PPPS, s_ppp_LinkDead),
};
const t_TaskDescriptor TaskDesc19 = {a_RtkProcessesTask19, 19, 19, 1};
static const t_ProcessDescriptor a_RtkProcessesTask20[] = {
    RTK_FSM(DSL, s_dsl_Idle),
    RTK_FSM(SL3, s_sl3_IDLE),
};
const t_TaskDescriptor TaskDesc20 = {a_RtkProcessesTask20, 20, 20, 2};
static const t_ProcessDescriptor a_RtkProcessesTask21[] = {
    RTK_FSM(HI2C, s_hi2c_Idle),
};
const t_TaskDescriptor TaskDesc21 = {a_RtkProcessesTask21, 21, 21, 1};
static const t_ProcessDescriptor a_RtkProcessesTask22[] = {
    RTK_FSM(HECI, s_heci_Idle),
};
const t_TaskDescriptor TaskDesc22 = {a_RtkProcessesTask22, 22, 22, 1};
static const t_ProcessDescriptor a_RtkProcessesTask23[] = {
    RTK_FSM(SPA, a_spa_Ready),
    RTK_FSM(MEA, ar_mea_Init),
};
const t_TaskDescriptor TaskDesc23 = {a_RtkProcessesTask23, 23, 23, 2};
const t_TaskDescriptor TaskDesc24 = {nullptr, 24, 24, 0};
static const t_ProcessDescriptor a_RtkProcessesTask25[] = {
    RTK_FSM(ADD_PROC_CUST1, a_cust1_Init),
    RTK_FSM(ADD_PROC_CUST2, a_cust2_Init),
};
const t_TaskDescriptor TaskDesc25 = {a_RtkProcessesTask25, 25, 25, 2};
static const t_ProcessDescriptor a_RtkProcessesTask26[] = {
    RTK_FSM(ADD_PROC_CUST3, a_cust3_Init),
    RTK_FSM(ADD_PROC_CUST4, a_cust4_Init),
};
const t_TaskDescriptor TaskDesc26 = {a_RtkProcessesTask26, 26, 26, 2};
static const t_ProcessDescriptor a_RtkProcessesTask27[] = {
    RTK_FSM(MMS, a_mmsctr_Init),
};
const t_TaskDescriptor TaskDesc27 = {a_RtkProcessesTask27, 27, 27, 1};
static const t_ProcessDescriptor a_RtkProcessesTask28[] = {
    RTK_FSM(DFRG, s_dfrg_Idle),
};
const t_TaskDescriptor TaskDesc28 = {a_RtkProcessesTask28, 28, 28, 1};
static const t_ProcessDescriptor a_RtkProcessesTask29[] = {
    RTK_FSM(IRMC, a_imc_Init), RTK_FSM(SMO, ar_smo_Init), RTK_FSM(SMPB, ar_smb_Init),
    RTK_FSM(GC, ar_gc_Idle),   RTK_FSM(HFM, s_hfm_Idle),
};
const t_TaskDescriptor TaskDesc29 = {a_RtkProcessesTask29, 29, 29, 5};

const t_ProcessTaskSpecification s_ProcessImplementationTable_const[RTK_NB_PROCESS] = {
    {&TaskDesc1, 0},    // 0 L1A
    {&TaskDesc2, 0},    // 1 L2M
    {&TaskDesc3, 0},    // 2 MAC
    {&TaskDesc3, 1},    // 3 RR
    {&TaskDesc3, 2},    // 4 RLP
    {&TaskDesc3, 3},    // 5 FAX
    {&TaskDesc4, 0},    // 6 RLU
    {&TaskDesc4, 1},    // 7 RLD
    {&TaskDesc4, 2},    // 8 HA2D
    {&TaskDesc5, 0},    // 9 CYC
    {&TaskDesc5, 1},    // 10 ENV
    {&TaskDesc5, 2},    // 11 HACD
    {&TaskDesc5, 3},    // 12 MEL
    {&TaskDesc5, 4},    // 13 HAU
    {&TaskDesc6, 0},    // 14 LL
    {&TaskDesc6, 1},    // 15 LLM
    {&TaskDesc7, 0},    // 16 MM
    {&TaskDesc7, 1},    // 17 GMM
    {&TaskDesc8, 0},    // 18 HSMC
    {&TaskDesc8, 1},    // 19 MIS
    {&TaskDesc8, 2},    // 20 SAP
    {&TaskDesc9, 0},    // 21 CMR
    {&TaskDesc9, 1},    // 22 CC
    {&TaskDesc9, 2},    // 23 SS
    {&TaskDesc9, 3},    // 24 SMS
    {&TaskDesc9, 4},    // 25 GSMS
    {&TaskDesc9, 5},    // 26 SMR
    {&TaskDesc9, 6},    // 27 SM
    {&TaskDesc10, 0},   // 28 SN
    {&TaskDesc11, 0},   // 29 DSM
    {&TaskDesc11, 1},   // 30 DKBD
    {&TaskDesc11, 2},   // 31 HKBD
    {&TaskDesc11, 3},   // 32 HSC
    {&TaskDesc11, 4},   // 33 CLK
    {&TaskDesc11, 5},   // 34 ACC
    {&TaskDesc12, 0},   // 35 FMM
    {&TaskDesc12, 1},   // 36 FVMI
    {&TaskDesc13, 0},   // 37 PPP
    {&TaskDesc14, 0},   // 38 SPE
    {&TaskDesc14, 1},   // 39 SPM
    {&TaskDesc14, 2},   // 40 SPB
    {&TaskDesc14, 3},   // 41 SPP
    {&TaskDesc14, 4},   // 42 SPD
    {&TaskDesc14, 5},   // 43 SPS
    {&TaskDesc14, 6},   // 44 SPN
    {&TaskDesc14, 7},   // 45 SPC
    {&TaskDesc14, 8},   // 46 SPO_N
    {&TaskDesc14, 9},   // 47 SMM
    {&TaskDesc14, 10},  // 48 SPG
    {&TaskDesc14, 11},  // 49 DCM
    {&TaskDesc14, 12},  // 50 DNR
    {&TaskDesc15, 0},   // 51 MMI
    {&TaskDesc15, 1},   // 52 ATP_PS
    {&TaskDesc15, 2},   // 53 ATPCTM
    {&TaskDesc15, 3},   // 54 STK
    {&TaskDesc15, 4},   // 55 EDP
    {&TaskDesc16, 0},   // 56 WCTR
    {&TaskDesc16, 1},   // 57 WNET
    {&TaskDesc17, 0},   // 58 HBAT
    {&TaskDesc17, 1},   // 59 TD_SC
    {&TaskDesc17, 2},   // 60 TAT
    {&TaskDesc17, 3},   // 61 MAT
    {&TaskDesc17, 4},   // 62 KDT
    {&TaskDesc17, 5},   // 63 TD_PC
    {&TaskDesc18, 0},   // 64 FM
    {&TaskDesc19, 0},   // 65 PPPS
    {&TaskDesc20, 0},   // 66 DSL
    {&TaskDesc20, 1},   // 67 SL3
    {&TaskDesc21, 0},   // 68 HI2C
    {&TaskDesc22, 0},   // 69 HECI
    {&TaskDesc23, 0},   // 70 SPA
    {&TaskDesc23, 1},   // 71 MEA
    {&TaskDesc24, 0},   // 72 FSS
    {&TaskDesc25, 0},   // 73 ADD_PROC_CUST1
    {&TaskDesc25, 1},   // 74 ADD_PROC_CUST2
    {&TaskDesc26, 0},   // 75 ADD_PROC_CUST3
    {&TaskDesc26, 1},   // 76 ADD_PROC_CUST4
    {&TaskDesc27, 0},   // 77 MMS
    {&TaskDesc28, 0},   // 78 DFRG
    {&TaskDesc29, 0},   // 79 IRMC
    {&TaskDesc29, 1},   // 80 SMO
    {&TaskDesc29, 2},   // 81 SMPB
    {&TaskDesc29, 3},   // 82 GC
    {&TaskDesc29, 4},   // 83 HFM
};

// The kernel's process names, made from the process list of rtkconf.h.
static_assert(RTK_NB_PROCESS_NAMES == RTK_PROCESS_LIST_COUNT, "a_ProcessNames: one name per listed process");
const char* const a_ProcessNames[RTK_NB_PROCESS_NAMES] = {
#define RTK_PROCESS_NAME(name, number) "PROCESS_" #name,
    RTK_PROCESS_LIST(RTK_PROCESS_NAME)
#undef RTK_PROCESS_NAME
};

const t_RtkTaskConfig a_RtkTaskConfig[RTK_NB_TASK] = {
    {0, 500, {253, 255}, nullptr},           {240, 1000, {0, 0}, RtkTask1},        {230, 548, {255, 255}, RtkTask2},
    {220, 3000, {255, 255}, RtkTask3},       {210, 3000, {255, 255}, RtkTask4},    {200, 2000, {255, 255}, RtkTask5},
    {190, 3000, {255, 255}, RtkTask6},       {180, 1024, {255, 255}, RtkTask7},    {170, 752, {255, 255}, RtkTask8},
    {160, 1024, {255, 255}, RtkTask9},       {150, 580, {255, 255}, RtkTask10},    {140, 2000, {255, 255}, RtkTask11},
    {130, 4096, {255, 255}, RtkTask12},      {120, 2048, {0, 37}, RtkTaskIPStack}, {110, 4800, {255, 255}, RtkTask14},
    {100, 36000, {255, 255}, RtkTask15},     {90, 22240, {255, 255}, RtkTask16},   {80, 2048, {255, 255}, RtkTask17},
    {135, 512, {255, 255}, RtkTask18},       {139, 1024, {255, 255}, RtkTask19},   {175, 9216, {255, 255}, RtkTask20},
    {228, 1000, {255, 255}, RtkTask21},      {225, 1000, {255, 255}, RtkTask22},   {115, 4096, {255, 255}, RtkTask23},
    {117, 2048, {0, 72}, Fs10_00FileServer}, {60, 512, {255, 255}, RtkTask25},     {55, 512, {255, 255}, RtkTask26},
    {105, 10240, {255, 255}, RtkTask27},     {129, 512, {255, 255}, RtkTask28},    {95, 12000, {255, 255}, RtkTask29},
};

const u8 a_RtkStartInstances[20] = {3, 9, 10, 16, 32, 33, 35, 46, 58, 60, 61, 62, 64, 69, 73, 74, 75, 76, 78, 83};

// Every state block (the start routine empties their instance lists).
t_FsmCtx* const a_RtkFsmBlocks[] = {
    &s_PROCESS_L2M,
    &s_PROCESS_MAC,
    &s_PROCESS_RR,
    &s_PROCESS_RLP,
    &s_PROCESS_FAX,
    &s_PROCESS_RLU,
    &s_PROCESS_RLD,
    &s_PROCESS_HA2D,
    &s_PROCESS_CYC,
    &s_PROCESS_ENV,
    &s_PROCESS_HACD,
    &s_PROCESS_MEL,
    &s_PROCESS_HAU,
    &s_PROCESS_LL,
    &s_PROCESS_LLM,
    &s_PROCESS_MM,
    &s_PROCESS_GMM,
    &s_PROCESS_HSMC,
    &s_PROCESS_MIS,
    &s_PROCESS_SAP,
    &s_PROCESS_CMR,
    &s_PROCESS_CC,
    &s_PROCESS_SS,
    &s_PROCESS_SMS,
    &s_PROCESS_GSMS,
    &s_PROCESS_SMR,
    &s_PROCESS_SM,
    &s_PROCESS_SN,
    &s_PROCESS_DSM,
    &s_PROCESS_HKBD,
    &s_PROCESS_HSC,
    &s_PROCESS_CLK,
    &s_PROCESS_ACC,
    &s_PROCESS_FMM,
    &s_PROCESS_SPE,
    &s_PROCESS_SPM,
    &s_PROCESS_SPB,
    &s_PROCESS_SPP,
    &s_PROCESS_SPD,
    &s_PROCESS_SPS,
    &s_PROCESS_SPN,
    &s_PROCESS_SPC,
    &s_PROCESS_SPO_N,
    &s_PROCESS_SMM,
    &s_PROCESS_SPG,
    &s_PROCESS_DCM,
    &s_PROCESS_MMI,
    &s_PROCESS_ATP_PS,
    &s_PROCESS_ATPCTM,
    &s_PROCESS_STK,
    &s_PROCESS_EDP,
    &s_PROCESS_WCTR,
    &s_PROCESS_WNET,
    &s_PROCESS_HBAT,
    &s_PROCESS_TD_SC,
    &s_PROCESS_TAT,
    &s_PROCESS_MAT,
    &s_PROCESS_KDT,
    &s_PROCESS_FM,
    &s_PROCESS_PPPS,
    &s_PROCESS_DSL,
    &s_PROCESS_SL3,
    &s_PROCESS_HI2C,
    &s_PROCESS_HECI,
    &s_PROCESS_SPA,
    &s_PROCESS_MEA,
    &s_PROCESS_ADD_PROC_CUST1,
    &s_PROCESS_ADD_PROC_CUST2,
    &s_PROCESS_ADD_PROC_CUST3,
    &s_PROCESS_ADD_PROC_CUST4,
    &s_PROCESS_MMS,
    &s_PROCESS_DFRG,
    &s_PROCESS_IRMC,
    &s_PROCESS_SMO,
    &s_PROCESS_SMPB,
    &s_PROCESS_GC,
    &s_PROCESS_HFM,
};
const std::size_t v_RtkNbFsmBlocks = sizeof a_RtkFsmBlocks / sizeof a_RtkFsmBlocks[0];
