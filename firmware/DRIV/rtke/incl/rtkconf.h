// The identities of this handset's processes: the process numbers every
// message names as transmitter and receiver. Header-only, at the bottom of the
// module graph, so that any module can address any process without depending
// on it; the process table that gives each number its task and state machine
// is the system module's.
#pragma once

#include "basictypes.h"

// The process list, the one definition of every process number and name:
// X(NAME, NUMBER) once per process, in number order. The enumeration below,
// the kernel's name table (a_ProcessNames) and the PC trace reader are made
// from it. 0-83 have an implementation; 84-122 name virtual senders (no
// implementation; transmitter identities only).
#define RTK_PROCESS_LIST(X) \
  X(L1A, 0)                 \
  X(L2M, 1)                 \
  X(MAC, 2)                 \
  X(RR, 3)                  \
  X(RLP, 4)                 \
  X(FAX, 5)                 \
  X(RLU, 6)                 \
  X(RLD, 7)                 \
  X(HA2D, 8)                \
  X(CYC, 9)                 \
  X(ENV, 10)                \
  X(HACD, 11)               \
  X(MEL, 12)                \
  X(HAU, 13)                \
  X(LL, 14)                 \
  X(LLM, 15)                \
  X(MM, 16)                 \
  X(GMM, 17)                \
  X(HSMC, 18)               \
  X(MIS, 19)                \
  X(SAP, 20)                \
  X(CMR, 21)                \
  X(CC, 22)                 \
  X(SS, 23)                 \
  X(SMS, 24)                \
  X(GSMS, 25)               \
  X(SMR, 26)                \
  X(SM, 27)                 \
  X(SN, 28)                 \
  X(DSM, 29)                \
  X(DKBD, 30)               \
  X(HKBD, 31)               \
  X(HSC, 32)                \
  X(CLK, 33)                \
  X(ACC, 34)                \
  X(FMM, 35)                \
  X(FVMI, 36)               \
  X(PPP, 37)                \
  X(SPE, 38)                \
  X(SPM, 39)                \
  X(SPB, 40)                \
  X(SPP, 41)                \
  X(SPD, 42)                \
  X(SPS, 43)                \
  X(SPN, 44)                \
  X(SPC, 45)                \
  X(SPO_N, 46)              \
  X(SMM, 47)                \
  X(SPG, 48)                \
  X(DCM, 49)                \
  X(DNR, 50)                \
  X(MMI, 51)                \
  X(ATP_PS, 52)             \
  X(ATPCTM, 53)             \
  X(STK, 54)                \
  X(EDP, 55)                \
  X(WCTR, 56)               \
  X(WNET, 57)               \
  X(HBAT, 58)               \
  X(TD_SC, 59)              \
  X(TAT, 60)                \
  X(MAT, 61)                \
  X(KDT, 62)                \
  X(TD_PC, 63)              \
  X(FM, 64)                 \
  X(PPPS, 65)               \
  X(DSL, 66)                \
  X(SL3, 67)                \
  X(HI2C, 68)               \
  X(HECI, 69)               \
  X(SPA, 70)                \
  X(MEA, 71)                \
  X(FSS, 72)                \
  X(ADD_PROC_CUST1, 73)     \
  X(ADD_PROC_CUST2, 74)     \
  X(ADD_PROC_CUST3, 75)     \
  X(ADD_PROC_CUST4, 76)     \
  X(MMS, 77)                \
  X(DFRG, 78)               \
  X(IRMC, 79)               \
  X(SMO, 80)                \
  X(SMPB, 81)               \
  X(GC, 82)                 \
  X(HFM, 83)                \
  X(TW6952, 84)             \
  X(L1S, 85)                \
  X(TSTP, 86)               \
  X(DATA_PC, 87)            \
  X(PCX_SEND, 88)           \
  X(KBD_IT, 89)             \
  X(SMA_ACC, 90)            \
  X(I2C, 91)                \
  X(WUI, 92)                \
  X(DIRF, 93)               \
  X(ACCVIR, 94)             \
  X(TD_SC_VIRTUAL, 95)      \
  X(MIS_VIRTUAL, 96)        \
  X(FMM_V1, 97)             \
  X(TAT_VIRTUAL, 98)        \
  X(CC_VIRTUAL, 99)         \
  X(SERV, 100)              \
  X(TATMAIN, 101)           \
  X(TATRW, 102)             \
  X(TATAUDIO, 103)          \
  X(TATADC, 104)            \
  X(TATRF, 105)             \
  X(TATSIM, 106)            \
  X(TATSC, 107)             \
  X(TATFLASH, 108)          \
  X(TAT_PMU, 109)           \
  X(FMM_V2, 110)            \
  X(UPVVIR, 111)            \
  X(ACCVIR1, 112)           \
  X(MAC_VIRTUAL, 113)       \
  X(RR_VIRTUAL, 114)        \
  X(DSM_VIRTUAL, 115)       \
  X(ACC1, 116)              \
  X(SPM_VIRTUAL, 117)       \
  X(SPC_VIRTUAL, 118)       \
  X(ATP_PS_VIRTUAL, 119)    \
  X(ATP_VIRTUAL, 120)       \
  X(WCTR_VIRTUAL, 121)      \
  X(TATSC_VIRTUAL, 122)

// Process numbers, from the list above.
enum : u8 {
#define RTK_PROCESS_ENUM(name, number) PROCESS_##name = number,
  RTK_PROCESS_LIST(RTK_PROCESS_ENUM)
#undef RTK_PROCESS_ENUM
};

// The numbers in list order: the list is dense (each number is its place),
// so a table indexed by process number can be made from it.
#define RTK_PROCESS_NUMBER(name, number) number,
inline constexpr u8 a_RtkProcessListNumbers[] = {RTK_PROCESS_LIST(RTK_PROCESS_NUMBER)};
#undef RTK_PROCESS_NUMBER
inline constexpr u8 RTK_PROCESS_LIST_COUNT = sizeof a_RtkProcessListNumbers;

constexpr bool rtk_ProcessListDense() {
  for (u32 i = 0; i < RTK_PROCESS_LIST_COUNT; i++)
    if (a_RtkProcessListNumbers[i] != i) return false;
  return true;
}
static_assert(rtk_ProcessListDense(), "RTK_PROCESS_LIST: numbers out of order or missing");

// Identity of code outside any handler, and the identities reported for the
// start routine and for interrupt level.
inline constexpr u8 RTK_NO_PROCESS = 255;
inline constexpr u8 RTK_INSTANCE_START = 253;
inline constexpr u8 RTK_INSTANCE_INTERRUPT = 254;
