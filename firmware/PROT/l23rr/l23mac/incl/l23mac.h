// GPRS medium access control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mac_WaitingInfos[];  // initial state
void mac00_00Init();                                      // creates the process instance

// Requests of the radio resource management to the MAC (process 2).
inline constexpr u16 RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ = 0x0217;
inline constexpr u16 RAM_MAC_PROCEDURE_ALLOWED_REQ = 0x0268;
inline constexpr u16 RAM_ABORT_MAC_PROCEDURE_REQ = 0x0270;
inline constexpr u16 RAM_ABORT_MAC_PROCEDURE_CNF = 0x0271;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_REQ = 0x0278;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_CNF = 0x0279;
inline constexpr u16 RAM_SEND_CTRL_BLOCK_REJ = 0x027D;
inline constexpr u16 RAM_UPDATE_SI_REQ = 0x0280;
inline constexpr u16 RAM_START_MAC_PROCEDURE_ERR = 0x0292;
inline constexpr u16 RAM_STOP_MAC_PROCEDURE_RSP = 0x029C;
inline constexpr u16 RAM_PDCH_ASSIGN_FOR_DW_REQ = 0x02C0;
// Indications of the MAC to the radio resource management (process 3).
inline constexpr u16 RAM_START_MAC_PROCEDURE_IND = 0x0293;
inline constexpr u16 RAM_STOP_MAC_PROCEDURE_IND = 0x029B;
inline constexpr u16 RAM_L1_CHANGE_STATE_IND = 0x02A3;
inline constexpr u16 RAM_TBF_ESTABLISHED_IND = 0x02AB;
inline constexpr u16 RAM_MAC_IS_READY_IND = 0x02B3;
// The MAC's own posts after a hand-over call of the radio resource management.
inline constexpr u16 RAA_UPDATE_PSI1_REQ = 0x0250;
inline constexpr u16 RAA_UPDATE_PSI2_REQ = 0x0258;
inline constexpr u16 RAA_UPDATE_PSI3_REQ = 0x0260;
inline constexpr u16 RAA_UPDATE_PSI13_REQ = 0x0288;
inline constexpr u16 RAA_START_MAC_PROCEDURE_RSP = 0x0294;
// GMM's test-mode request.
inline constexpr u16 RAG_TEST_MODE_REQ = 0x02C8;

// RAM_START_MAC_PROCEDURE_IND: the MAC asks RR to start a packet procedure (an uplink access).
typedef struct {
  u8 v_MacProcedureType;
  u8 v_RadioPrio;
  u8 v_RlcMode;
  u8 v_LlPduType;
  u16 v_NbOctetCount;
  u8 v_PeakThroughput;
} t_mac_RamStartMacProcedureInd;

// Bodies of the requests of the radio resource management.
typedef struct {
  u16 v_BcchArfcn;
  u8 v_NextMacProcResult;
} t_mac_RamMacProcedureAllowedReq;
typedef struct {
  u8 a_CtrlBlock[23];
} t_mac_RamSendCtrlBlockReq;
typedef struct {
  u8 a_CellChannelDesc[16];
  u8 v_Pmax;
  u8 v_PmaxOrCellDesc;  // 0x02 the cell channel description is valid, 0x01 v_Pmax is valid
} t_mac_RamUpdateSiReq;
typedef struct {
  u8 v_MacProcedureType;
  u8 v_ErrCause;
} t_mac_RamStartMacProcedureErr;
typedef struct {
  u8* p_PdchAssignment;  // pool block: length octet, then the PDCH ASSIGNMENT (the MAC's from then on)
} t_mac_RamPdchAssignReq;
typedef struct {
  u8* p_ImmediateAssignment1;  // 23-octet pool blocks (the MAC's from then on); the second may be null
  u8* p_ImmediateAssignment2;
} t_mac_RamImmediateAssignForDwReq;
typedef struct {
  u8 v_RrmAction;
} t_mac_RamStopMacProcedureInd;
typedef struct {
  u8 v_NewL1State;  // 2 packet transfer, 3 test mode
} t_mac_RamL1ChangeStateInd;

// The PRACH control record of mac06_00RamStartMacProcedureRsp; a first octet of 255 means
// that the access is on the CCCH.
typedef struct {
  u8 v_MaxRetrans;
  u8 v_S;
  u8 v_TxInteger;
  u8 v_PersLevel;
} t_mac_PrachCtrlParam;

// Direct functions of the MAC, called by the radio resource management in its task (the MAC
// shares task 3): they hand over the system information a MAC procedure needs (raw blocks from
// the message-type octet; null for an absent block) and post the decoded result to the MAC.
// mac06_00 returns the kernel's send status.
u16 mac06_00RamStartMacProcedureRsp(const t_mac_PrachCtrlParam* sp_PrachCtrlParam, const u8* pp_PacketSysInfo1,
                                    const u8* const pp_PacketSysInfo2[8], const u8* pp_PacketSysInfo3,
                                    const u8* pp_PacketSysInfo13, const u8* pp_SysInfo13, const u8* ap_CellChannelDesc,
                                    u8 vp_Pmax, const u8* pp_ImmediateAssignment1, const u8* pp_ImmediateAssignment2,
                                    const u8* pp_PdchAssignment, u8 vp_MacProcedureType, u8 vp_RetryBit,
                                    u8 vp_NextMacProcResult, const u8* ap_TlliArray);
void mac06_01RamUpdatePersistenceLevelReq(const u8* pp_OldLevels, const u8* pp_NewLevels);
void mac06_02RamUpdatePsi13Req(const u8* pp_Psi13);
void mac06_03RamUpdatePsi1Req(const u8* pp_OldPersistenceLevels, const u8* pp_Psi1);
void mac06_04RamUpdatePsi2Req(const u8* const pp_Psi2[8]);
void mac06_05RamUpdatePsi3Req(const u8* pp_Psi3);

// What the direct functions were last handed (the raw blocks copied, 23 octets each; a flag
// per block, 0 when it was null), kept for the MAC's trace.
typedef struct {
  u8 v_Calls[6];  // calls of mac06_00 .. mac06_05
  t_mac_PrachCtrlParam s_Prach;
  u8 v_Present;  // bits: 0x01 PSI1, 0x02 PSI3, 0x04 PSI13, 0x08 SI13, 0x10 IA1, 0x20 IA2, 0x40 PDCH, 0x80 CCD
  u8 v_Psi2Present;
  u8 a_Psi1[23], a_Psi2[8][23], a_Psi3[23], a_Psi13[23], a_Si13[23], a_Ia1[23], a_Ia2[23], a_Pdch[23];
  u8 a_CellChannelDesc[16];
  u8 v_Pmax, v_MacProcedureType, v_RetryBit, v_NextMacProcResult;
  u8 a_Tlli[4];
  u8 a_OldLevels[4], a_NewLevels[4];
} t_mac_LastHandOver;
extern t_mac_LastHandOver s_mac_LastHandOver;
