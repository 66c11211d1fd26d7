// GPRS medium access control (process 2, task 3 beside RR): its primitives with RR, GMM and the
// two RLC processes and the functions RR calls directly. An interface module: RR, GMM and the RLC
// stand below the MAC, which defines what is declared here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maccodec.h"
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

// The records the primitives share (t_mac_RlcUpParam, t_mac_TA) are the MAC's, declared with its
// control codec.

// ---- Primitives between the MAC and the two RLC processes (interface 0x71) ------------------
// MAC to the RLC uplink (process 6).
inline constexpr u16 RAL_UP_UPDATE_CONFIG_IND = 0x715B;
inline constexpr u16 RAL_UP_TBF_ABORT_IND = 0x7163;
inline constexpr u16 RAL_UP_TBF_ESTABLISH_CNF = 0x7169;
inline constexpr u16 RAL_UP_TBF_ESTABLISH_REJ = 0x716D;
inline constexpr u16 RAL_UP_TBF_RELEASE_IND = 0x7173;
inline constexpr u16 RAL_UP_TBF_MODIFY_CNF = 0x7179;
inline constexpr u16 RAL_UP_TBF_MODIFY_IND = 0x717B;
inline constexpr u16 RAL_UP_TBF_MODIFY_REJ = 0x717D;
inline constexpr u16 RAL_UP_MAC_IS_READY_IND = 0x718B;
inline constexpr u16 RAL_UP_PDCH_RELEASE_IND = 0x719B;
inline constexpr u16 RAL_UP_TEST_MODE_IND = 0x71CB;
// MAC to the RLC downlink (process 7).
inline constexpr u16 RAL_DW_UPDATE_CONFIG_IND = 0x7103;
inline constexpr u16 RAL_DW_TBF_ABORT_IND = 0x710B;
inline constexpr u16 RAL_DW_TBF_ESTABLISH_IND = 0x7113;
inline constexpr u16 RAL_DW_TBF_RELEASE_CNF = 0x7119;
inline constexpr u16 RAL_DW_TBF_MODIFY_IND = 0x7123;
inline constexpr u16 RAL_DW_TBF_CHANNEL_REQUEST_IND = 0x712B;
inline constexpr u16 RAL_DW_TEST_MODE_IND = 0x7143;
inline constexpr u16 RAL_REF_TO_FILTER_IND = 0x0203;
// The RLC processes to the MAC.
inline constexpr u16 RAL_UP_TBF_ESTABLISH_REQ = 0x7168;
inline constexpr u16 RAL_UP_TBF_MODIFY_REQ = 0x7178;
inline constexpr u16 RAL_UP_TBF_RELEASE_REQ = 0x7170;
inline constexpr u16 RAL_UP_TBF_RELEASE_RSP = 0x7174;
inline constexpr u16 RAL_UP_UPLINK_ACKNACK_REQ = 0x7180;
inline constexpr u16 RAL_UP_PACKET_ACCESS_FAILURE_REQ = 0x7190;
inline constexpr u16 RAL_UP_ALLOC_EXHAUSTED_REQ = 0x71A0;
inline constexpr u16 RAL_UP_MAC_IS_READY_RSP = 0x718C;
inline constexpr u16 RAL_UP_TBF_ABORT_RSP = 0x7164;
inline constexpr u16 RAL_DW_TBF_ABORT_RSP = 0x710C;
inline constexpr u16 RAL_DW_TBF_RELEASE_REQ = 0x7118;
inline constexpr u16 RAL_DW_TBF_ESTABLISH_RSP = 0x7114;
inline constexpr u16 RAL_DW_TBF_CHANNEL_REQUEST_RSP = 0x712C;
inline constexpr u16 RAL_DW_START_CTRL_ACK_REQ = 0x7148;
inline constexpr u16 RAL_DW_END_CTRL_ACK_REQ = 0x7150;
// Downlink control messages the RLC downlink's filters pass to the MAC (interface 2).
inline constexpr u16 RAL_PEER_DW_ASSIGN_REQ = 0x0208;
inline constexpr u16 RAL_PEER_UP_ASSIGN_REQ = 0x0210;
inline constexpr u16 RAL_PEER_TIMESLOT_RECONF_REQ = 0x0218;
inline constexpr u16 RAL_PEER_ACCESS_REJECT_REQ = 0x0220;
inline constexpr u16 RAL_PEER_TBF_RELEASE_REQ = 0x0228;
inline constexpr u16 RAL_PEER_PDCH_RELEASE_REQ = 0x0230;
inline constexpr u16 RAL_PEER_POLLING_REQUEST_REQ = 0x0238;
inline constexpr u16 RAL_PEER_PWRCTRL_TIMINGADV_REQ = 0x0240;
inline constexpr u16 RAL_PEER_QUEUING_NOTIFICATION_REQ = 0x0248;

// Bodies (after t_MsgHeader); the MAC fills a whole body with 0xFF before setting its fields.
typedef struct {
  t_mac_RlcUpParam s_RlcUpParam;
  u8 v_DataCs;
  u8 v_TlliCs;
  u8 v_UpTfi;
  u8 v_TbfType;           // 0 open-ended, 1 close-ended
  u8 v_ContentionStatus;  // 1 contention already resolved
  u8 v_RetryBit;
  u8 v_MacMode;      // 0 single block, 1 fixed, 2 dynamic, 3 extended dynamic allocation
  u8 v_UpEstabType;  // 1 from a PDCH assignment on the dedicated channel
  u16 v_StartingTime;
  u16 v_NbBlockGranted;
  u8 v_TimeslotAllocUp;
} t_mac_RalUpTbfEstablishCnf;
typedef struct {
  u8 v_RejCause;
} t_mac_Reject;
typedef struct {
  u8 v_DataCs;
  u8 v_UpTfi;
  u8 v_TbfType;
  u8 v_TimeslotAllocUp;
  u16 v_StartingTime;
  u16 v_NbBlockGranted;
} t_mac_RalUpTbfModifyCnfInd;
typedef struct {
  u8 v_RespStatus;  // 1: answer with RAL_UP_MAC_IS_READY_RSP or a request
  u8 v_CellChange;  // 1: the cell changed
} t_mac_RalUpMacIsReadyInd;
typedef struct {
  t_mac_RlcUpParam s_RlcUpParam;
} t_mac_RalUpUpdateConfigInd;
typedef struct {
  u8 v_TimeslotAllocUp;
} t_mac_RalUpPdchReleaseInd;
typedef struct {
  u8 v_AbortCause;  // 0 released or failed, 1 layer 1 failed the establishment, 2 CCCH downlink took over
} t_mac_RalUpTbfAbortInd;
typedef struct {
  u16 v_NbPdu;
} t_mac_RalUpTestModeInd;
typedef struct {
  u8 v_T3192Value;
  u8 v_DwTfi;
  u8 v_RlcMode;
  u8 v_RespStatus;  // 1: answer with RAL_DW_TBF_ESTABLISH_RSP
  u32 v_Tlli;
} t_mac_RalDwTbfEstablishInd;
typedef struct {
  u8 v_DwTfi;
  u8 v_RlcMode;
} t_mac_RalDwTbfModifyInd;
typedef struct {
  u8 v_T3192Value;
} t_mac_RalDwUpdateConfigInd;
typedef struct {
  u8 v_RlcMode;
  u8 v_RadioPrio;
  u8 v_PeakThroughput;
  u8 v_LlPduType;
  u16 v_NbOctetCount;
} t_mac_RalDwTbfChannelRequestInd;
typedef struct {
  u8 v_NbUplinkTimeslot;
  u8 v_TimeslotAllocDw;
  u8 v_DwTimeslotOffset;
  u8 v_FirstUplinkTimeslot;
} t_mac_RalDwTestModeInd;
typedef struct {
  u16 v_FrameNumber;
  u16 v_RandomAccessInfo;
} t_mac_PacketReqRef;
// v_FilterType: 0 no TBF address, 1 packet request reference, 2 TQI, 3 downlink TFI, 4 uplink
// TFI, 5 both TFIs, 6 no change. v_Paging 2 and v_RetryBit 0xFF leave the RLC's value.
typedef struct {
  u8 v_Paging;
  u8 v_FilterType;
  u16 v_Tqi;
  t_mac_PacketReqRef s_PacketReqRef;
  u8 v_DwTfi;
  u8 v_TimeslotAllocDw;
  u8 v_UpTfi;
  u8 v_TimeslotAllocUp;
  u8 v_RetryBit;
} t_mac_RalRefToFilterInd;
typedef struct {
  u8 v_EstabCause;  // 0 cell update, 1 page response, 2 mobility management, 3 user data
  u8 v_RlcMode;
  u8 v_RadioPrio;
  u8 v_PeakThroughput;
  u32 v_Tlli;
  u16 v_NbOctetCount;
  u8 v_LlPduType;
  u8 v_ReestabReq;
} t_mac_RalUpTbfEstablishReq;
typedef struct {
  u32 v_Tlli;
  u8 v_RadioPrio;
  u8 v_PeakThroughput;
  u16 v_NbOctetCount;
  u8 v_LlPduType;
  u8 v_RepeatIndicator;
} t_mac_RalUpTbfModifyReq;
typedef struct {
  u8 v_RelCause;
} t_mac_Release;
typedef struct {
  u8 v_DwCtrlTimeslot;
  u8 v_BBP;
  u8 v_BitmapLength;
  u8 a_AllocBitmap[16];
} t_mac_UplinkFixedAllocForL1;
typedef struct {
  u16 v_FrameNumber;
  u8 v_UplinkAckNackInfo;  // 0 nothing, 1 new fixed allocation, 2 with new timeslots, 3 repeat
  u8 v_TsOverride;
  t_mac_UplinkFixedAllocForL1 s_UplinkFixedAllocForL1;
  u8 v_TimeslotAllocUp;
  u8 v_Alpha;
  u16 v_StartingTime;
  t_mac_TA s_TA;
  u8 a_Gamma[8];
  u8 v_UpAckNackPurpose;
} t_mac_RalUpUplinkAckNackReq;
typedef struct {
  u32 v_PollingExecTime;
} t_mac_RalDwStartCtrlAckReq;
typedef struct {
  u8 v_CtrlAckStatus;
} t_mac_RalDwEndCtrlAckReq;
// Control messages passed on by the RLC downlink: the octets from the one holding MESSAGE_TYPE.
typedef struct {
  u16 v_FrameNumber;  // frame of the carrying block
  u8 a_PacketDownlinkAssignment[42];
  u32 v_PollingExecTime;
} t_mac_RalPeerDwAssignReq;
typedef struct {
  u16 v_FrameNumber;
  u8 a_PacketUplinkAssignment[42];
  u32 v_PollingExecTime;
  u8 v_CtrlContentsLength;
} t_mac_RalPeerUpAssignReq;
typedef struct {
  u16 v_FrameNumber;
  u8 a_PacketTimeslotReconfigure[42];
  u32 v_PollingExecTime;
  u8 v_CtrlContentsLength;
} t_mac_RalPeerTimeslotReconfReq;
typedef struct {
  u8 a_PacketAccessReject[42];
} t_mac_RalPeerAccessRejectReq;
typedef struct {
  u8 a_PacketTbfRelease[22];
} t_mac_RalPeerTbfReleaseReq;
typedef struct {
  u8 v_TimeslotNumber;  // timeslot of the carrying block
  u8 a_PacketPdchRelease[22];
} t_mac_RalPeerPdchReleaseReq;
typedef struct {
  u8 a_PacketPwrCtrlTimingAdv[22];
} t_mac_RalPeerPwrCtrlTimingAdvReq;
typedef struct {
  u8 a_PacketQueuingNotification[22];
} t_mac_RalPeerQueuingNotificationReq;

// RAG_TEST_MODE_REQ (from GMM).
typedef struct {
  u16 v_NbPdu;
  u8 v_DwTimeslotOffset;
  u8 v_TestModeType;
} t_mac_RagTestModeReq;
