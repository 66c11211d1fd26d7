// The kernel configuration of this handset: process numbers, task numbers,
// the task descriptors and the task bodies.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// Process numbers (0-83 implemented; 84-122 name virtual senders).
enum : u8 {
  PROCESS_L1A = 0,
  PROCESS_L2M = 1,
  PROCESS_MAC = 2,
  PROCESS_RR = 3,
  PROCESS_RLP = 4,
  PROCESS_FAX = 5,
  PROCESS_RLU = 6,
  PROCESS_RLD = 7,
  PROCESS_HA2D = 8,
  PROCESS_CYC = 9,
  PROCESS_ENV = 10,
  PROCESS_HACD = 11,
  PROCESS_MEL = 12,
  PROCESS_HAU = 13,
  PROCESS_LL = 14,
  PROCESS_LLM = 15,
  PROCESS_MM = 16,
  PROCESS_GMM = 17,
  PROCESS_HSMC = 18,
  PROCESS_MIS = 19,
  PROCESS_SAP = 20,
  PROCESS_CMR = 21,
  PROCESS_CC = 22,
  PROCESS_SS = 23,
  PROCESS_SMS = 24,
  PROCESS_GSMS = 25,
  PROCESS_SMR = 26,
  PROCESS_SM = 27,
  PROCESS_SN = 28,
  PROCESS_DSM = 29,
  PROCESS_DKBD = 30,
  PROCESS_HKBD = 31,
  PROCESS_HSC = 32,
  PROCESS_CLK = 33,
  PROCESS_ACC = 34,
  PROCESS_FMM = 35,
  PROCESS_FVMI = 36,
  PROCESS_PPP = 37,
  PROCESS_SPE = 38,
  PROCESS_SPM = 39,
  PROCESS_SPB = 40,
  PROCESS_SPP = 41,
  PROCESS_SPD = 42,
  PROCESS_SPS = 43,
  PROCESS_SPN = 44,
  PROCESS_SPC = 45,
  PROCESS_SPO_N = 46,
  PROCESS_SMM = 47,
  PROCESS_SPG = 48,
  PROCESS_DCM = 49,
  PROCESS_DNR = 50,
  PROCESS_MMI = 51,
  PROCESS_ATP_PS = 52,
  PROCESS_ATPCTM = 53,
  PROCESS_STK = 54,
  PROCESS_EDP = 55,
  PROCESS_WCTR = 56,
  PROCESS_WNET = 57,
  PROCESS_HBAT = 58,
  PROCESS_TD_SC = 59,
  PROCESS_TAT = 60,
  PROCESS_MAT = 61,
  PROCESS_KDT = 62,
  PROCESS_TD_PC = 63,
  PROCESS_FM = 64,
  PROCESS_PPPS = 65,
  PROCESS_DSL = 66,
  PROCESS_SL3 = 67,
  PROCESS_HI2C = 68,
  PROCESS_HECI = 69,
  PROCESS_SPA = 70,
  PROCESS_MEA = 71,
  PROCESS_FSS = 72,
  PROCESS_ADD_PROC_CUST1 = 73,
  PROCESS_ADD_PROC_CUST2 = 74,
  PROCESS_ADD_PROC_CUST3 = 75,
  PROCESS_ADD_PROC_CUST4 = 76,
  PROCESS_MMS = 77,
  PROCESS_DFRG = 78,
  PROCESS_IRMC = 79,
  PROCESS_SMO = 80,
  PROCESS_SMPB = 81,
  PROCESS_GC = 82,
  PROCESS_HFM = 83,
  // Virtual senders (no implementation; transmitter identities only).
  PROCESS_TW6952 = 84,
  PROCESS_L1S = 85,
  PROCESS_TSTP = 86,
  PROCESS_DATA_PC = 87,
  PROCESS_PCX_SEND = 88,
  PROCESS_KBD_IT = 89,
  PROCESS_SMA_ACC = 90,
  PROCESS_I2C = 91,
  PROCESS_WUI = 92,
  PROCESS_DIRF = 93,
  PROCESS_ACCVIR = 94,
  PROCESS_TD_SC_VIRTUAL = 95,
  PROCESS_MIS_VIRTUAL = 96,
  PROCESS_FMM_V1 = 97,
  PROCESS_TAT_VIRTUAL = 98,
  PROCESS_CC_VIRTUAL = 99,
  PROCESS_SERV = 100,
  PROCESS_TATMAIN = 101,
  PROCESS_TATRW = 102,
  PROCESS_TATAUDIO = 103,
  PROCESS_TATADC = 104,
  PROCESS_TATRF = 105,
  PROCESS_TATSIM = 106,
  PROCESS_TATSC = 107,
  PROCESS_TATFLASH = 108,
  PROCESS_TAT_PMU = 109,
  PROCESS_FMM_V2 = 110,
  PROCESS_UPVVIR = 111,
  PROCESS_ACCVIR1 = 112,
  PROCESS_MAC_VIRTUAL = 113,
  PROCESS_RR_VIRTUAL = 114,
  PROCESS_DSM_VIRTUAL = 115,
  PROCESS_ACC1 = 116,
  PROCESS_SPM_VIRTUAL = 117,
  PROCESS_SPC_VIRTUAL = 118,
  PROCESS_ATP_PS_VIRTUAL = 119,
  PROCESS_ATP_VIRTUAL = 120,
  PROCESS_WCTR_VIRTUAL = 121,
  PROCESS_TATSC_VIRTUAL = 122,
};

// Identity of code outside any handler, and the identities reported for the
// start routine and for interrupt level.
inline constexpr u8 RTK_NO_PROCESS = 255;
inline constexpr u8 RTK_INSTANCE_START = 253;
inline constexpr u8 RTK_INSTANCE_INTERRUPT = 254;

// Per-task configuration (priorities and target stack sizes).
typedef struct st_RtkTaskConfig {
  u8 v_Priority;
  u16 v_StackBytes;  // target stack size; the host stack is larger
  t_ProcessIdentityFields s_Identity;
  void (*p_Entry)();  // null for task 0
} t_RtkTaskConfig;
extern const t_RtkTaskConfig a_RtkTaskConfig[RTK_NB_TASK];

// Host stack bytes for a target stack size (host frames are larger; the
// sanitizer builds larger still). The guard byte and the unused-stack measure
// work on the host stacks.
#if defined(HANDSET_ASAN)
inline constexpr std::size_t Rtk_HostStackBytes(std::size_t vp_Target) { return 256 * 1024 + vp_Target * 16; }
#else
inline constexpr std::size_t Rtk_HostStackBytes(std::size_t vp_Target) { return 64 * 1024 + vp_Target * 8; }
#endif
inline constexpr u16 v_InterruptStackSize = 1100;  // target bytes
inline constexpr std::size_t v_InterruptStackHostBytes =
    (Rtk_HostStackBytes(v_InterruptStackSize) + 15) & ~std::size_t{15};
// The stack every interrupt handler runs on (all nesting levels share it).
extern u8 InterruptStack[];
// The stack of task n.
u8* Rtk_TaskStack(u8 vp_Task);
std::size_t Rtk_TaskStackBytes(u8 vp_Task);

// Fixed pools and dynamic pools of this configuration.
extern const u16 a_RtkPoolLength[RTK_NB_POOL];
extern const u16 a_RtkPoolClusters[RTK_NB_POOL];
extern const u32 a_RtkDynPoolSize[RTK_NB_DYN_POOL];
extern t_RtkInitPool a_RtkInitPool[RTK_NB_POOL];
extern t_RtkInitDynPool a_RtkInitDynPool[RTK_NB_DYN_POOL];
extern t_rtk_KernelInit s_RtkKernelInit;
// Fills the pool rows and the kernel-init record of this configuration
// (pool memories cleared); used by Rtk00Go and by test harnesses.
void Rtk00_FillKernelInit(t_RtkExceptionHandler pp_Handler);

// Task descriptors (task n runs the processes of TaskDescn).
extern const t_TaskDescriptor TaskDesc2, TaskDesc3, TaskDesc4, TaskDesc5, TaskDesc6, TaskDesc7, TaskDesc8, TaskDesc9,
    TaskDesc10, TaskDesc11, TaskDesc12, TaskDesc14, TaskDesc15, TaskDesc16, TaskDesc17, TaskDesc18, TaskDesc19,
    TaskDesc20, TaskDesc21, TaskDesc22, TaskDesc23, TaskDesc25, TaskDesc26, TaskDesc27, TaskDesc28, TaskDesc29;
// Descriptors of the tasks with their own loop (no process descriptors).
extern const t_TaskDescriptor TaskDesc1, TaskDesc13, TaskDesc24;

// Task bodies. Every task but 0 is started at Rtk_TaskBody, which runs the
// task's entry of a_RtkTaskConfig: an entry that returns is entered again for
// the IP stack's task only; for any other task it is the blocking kernel error
// 0x2000D + 0x200 x task. The order in which the bodies were first entered is
// kept for the start's diagnostics (Rtk00Go clears it).
inline constexpr u8 RTK_TASK_IPSTACK = 13;
void Rtk_TaskBody();
void Rtk_ForgetBodies();
extern u8 a_Rtk_BodyOrder[RTK_NB_TASK];
extern u8 v_Rtk_NbBodiesEntered;
void Task0();
void RtkTask1();
void RtkTask2();
void RtkTask3();
void RtkTask4();
void RtkTask5();
void RtkTask6();
void RtkTask7();
void RtkTask8();
void RtkTask9();
void RtkTask10();
void RtkTask11();
void RtkTask12();
void RtkTask14();
void RtkTask15();
void RtkTask16();
void RtkTask17();
void RtkTask18();
void RtkTask19();
void RtkTask20();
void RtkTask21();
void RtkTask22();
void RtkTask23();
void RtkTask25();
void RtkTask26();
void RtkTask27();
void RtkTask28();
void RtkTask29();

// The processes whose instances the start routine creates (instance 0 each).
extern const u8 a_RtkStartInstances[20];

// Every state block of a table-driven process (the start routine empties them).
extern t_FsmCtx* const a_RtkFsmBlocks[];
extern const std::size_t v_RtkNbFsmBlocks;
// The plain process of task 17 that does nothing.
void Rtk_TdPcProcess(t_RtkObject* pp_Obj);
