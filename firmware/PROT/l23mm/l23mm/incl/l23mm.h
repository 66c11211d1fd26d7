// Mobility management: what other modules call, and the registration data
// that GMM and the supervisor read (mma_data.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"

#include "l23guf.h"
#include "l23rrm.h"
#include "mma_data.h"
#include "rtkgener.h"

// ---- Process states -------------------------------------------------------------------
// MM's state tables. Until MM's state handlers are built every state records
// what arrives (the process keeps its place in the system), but the tables are
// the real ones by name: the library decides by the active state.
extern const t_OperationDescriptor s_mm_Initial[];  // initial state
extern const t_OperationDescriptor s_mm_UpdinfReading[];
extern const t_OperationDescriptor s_mm_WaitSimPartialRead[];
extern const t_OperationDescriptor s_mm_WaitRrActiv[];
extern const t_OperationDescriptor s_mm_WaitRrActiveReg[];
extern const t_OperationDescriptor s_mm_RegOrEmCall[];
extern const t_OperationDescriptor s_mm_IdleUpdated[];
extern const t_OperationDescriptor s_mm_IdleNotUpdated[];
extern const t_OperationDescriptor s_mm_IdleNoImsi[];
extern const t_OperationDescriptor s_mm_IdleLaNotAllow[];
extern const t_OperationDescriptor s_mm_IdlePlmnNotAllow[];
extern const t_OperationDescriptor s_mm_IdleNoService[];
extern const t_OperationDescriptor s_mm_WaitRrConLocUpd[];
extern const t_OperationDescriptor s_mm_WaitNetCmd[];
extern const t_OperationDescriptor s_mm_LocUpdRejected[];
extern const t_OperationDescriptor s_mm_WaitNetRelease[];
extern const t_OperationDescriptor s_mm_RandAccFailled[];
extern const t_OperationDescriptor s_mm_WaitRrConMmCon[];
extern const t_OperationDescriptor s_mm_MmConActive[];
extern const t_OperationDescriptor s_mm_WaitForReest[];
extern const t_OperationDescriptor s_mm_WaitRrConImsiDet[];
extern const t_OperationDescriptor s_mm_ImsiDetachPending[];
extern const t_OperationDescriptor s_mm_LocUpdPending[];

// Creates MM's process instance; task 7 calls it at start-up before its loop.
void mma22_00InitMmBirth();

// State numbers of the active state (field-test and trace records): random-access
// failure 1 ... idle no service 22, any other state (the partial SIM re-reading) 0.
enum {
  MMA_ST_OTHER = 0,
  MMA_ST_RAND_ACC_FAILLED = 1,
  MMA_ST_WAIT_RR_CON_IMSI_DET = 2,
  MMA_ST_LOC_UPD_REJECTED = 3,
  MMA_ST_MM_CON_ACTIVE = 4,
  MMA_ST_WAIT_NET_CMD = 5,
  MMA_ST_WAIT_NET_RELEASE = 6,
  MMA_ST_IDLE_NO_IMSI = 7,
  MMA_ST_IDLE_LA_NOT_ALLOW = 8,
  MMA_ST_IDLE_PLMN_NOT_ALLOW = 9,
  MMA_ST_IDLE_NOT_UPDATED = 10,
  MMA_ST_INITIAL = 11,
  MMA_ST_WAIT_FOR_REEST = 12,
  MMA_ST_REG_OR_EM_CALL = 13,
  MMA_ST_WAIT_RR_ACTIV = 14,
  MMA_ST_WAIT_RR_ACTIVE_REG = 15,
  MMA_ST_WAIT_RR_CON_LOC_UPD = 16,
  MMA_ST_WAIT_RR_CON_MM_CON = 17,
  MMA_ST_IDLE_UPDATED = 18,
  MMA_ST_UPDINF_READING = 19,
  MMA_ST_LOC_UPD_PENDING = 20,
  MMA_ST_IMSI_DETACH_PENDING = 21,
  MMA_ST_IDLE_NO_SERVICE = 22,
};
u8 mma3_50GetMMCurrentStateByInt();

// ---- Content checks of received MM IEs (GSM 04.08 10.5.1.3/4, 10.5.3.4, 10.5.1.2) ----
// Called by the layer-3 decoder. 1 = invalid.
u8 mma3_37EvalMobileIdentity(u8* pp_Ie);
u8 mma3_38EvalIdentityType(u8* pp_Ie);
u8 mma3_39EvalCiphKeySequenceNb(u8* pp_Ie);

// The three PLMN octets of the current location area (GSM 04.08 coding), set
// whenever MM takes new system information.
extern u8 v_mcc1vigit, v_mcc2vigit, v_mncvigit;

// ---- The RR_* family (RR's l23rrm.h) under the names MM's callers use --------------------
inline constexpr u16 MMA_RR_ACT_REQ = RR_ACT_REQ, MMA_RR_DEACT_REQ = RR_DEACT_REQ, MMA_RR_DATA_REQ = RR_DATA_REQ,
                     MMA_RR_ESTABLISH_REQ = RR_ESTABLISH_REQ, MMA_RR_ACT_CNF = RR_ACT_CNF, MMA_RR_ACT_IND = RR_ACT_IND,
                     MMA_RR_DATA_IND = RR_DATA_IND, MMA_RR_RELEASE_IND = RR_RELEASE_IND, MMA_RR_SYNC_IND = RR_SYNC_IND,
                     MMA_RR_CIPH_IND = RR_CIPH_IND;
// Octets of the RR_RELEASE_IND body (T_rr_release_ind).
inline constexpr u8 MMA_REL_SAPI = offsetof(T_rr_release_ind, sapi),
                    MMA_REL_REASON = offsetof(T_rr_release_ind, reason),
                    MMA_REL_GPRS_RESUMPTION = offsetof(T_rr_release_ind, gprs_resumption);

// ---- MMCM_*: MM and the CM router (process 21), circuit side (interface 0x10) ------------
inline constexpr u16 MMCM_DATA_REQ = 0x1068, MMCM_DATA_IND = 0x106B, MMCM_EST_EM_REQ = 0x1070, MMCM_EST_REQ = 0x1078,
                     MMCM_EST_CNF = 0x1079, MMCM_EST_IND = 0x107B, MMCM_REEST_REQ = 0x1080, MMCM_REEST_CNF = 0x1081,
                     MMCM_REL_REQ = 0x1088, MMCM_REL_IND = 0x108B, MMCM_ERR_IND = 0x1093, MMCM_SYNC_IND = 0x109B,
                     MMCM_CS_CONNECTION_REL_IND = 0x10A3;
// Requests and confirmations naming one transaction: TI (with its flag) in the
// high nibble, protocol discriminator in the low nibble.
typedef struct st_mmcm_est_req {
  u8 cm_transaction_id;
  u8 filler;  // the call type for a call; 255 in confirmations
} T_mmcm_est_req, T_mmcm_est_cnf, T_mmcm_reest_req, T_mmcm_reest_cnf, T_mmcm_rel_req;
typedef struct st_mmcm_rel_ind {
  u8 cm_transaction_id;
  u8 filler;  // 255
  u8 error_cause;
  u8 fill_byte;  // 0xFF
} T_mmcm_rel_ind, T_mmcm_err_ind;
typedef struct st_mmcm_sync_ind {
  u8 cm_transaction_id;  // TI << 4 | 3
  u8 sync_id;
  u8 chan_desc;
  u8 chan_mode;
} T_mmcm_sync_ind;

// ---- MM connection table ---------------------------------------------------------------------
// Entry values: 0 active, 1 active after a CM SERVICE ACCEPT for a mobile-originated
// request, 2 interrupted (re-establishment possible), 3 none.
inline constexpr u8 MMA_CT_ACTIVE = 0, MMA_CT_ACTIVE_MO = 1, MMA_CT_INTERRUPTED = 2, MMA_CT_FREE = 3;
u8 mma1_06RetrieveTiPd();
bool mma1_01CompCtable(u8 vp_State);
void mma1_02CtableUpdate(u8 vp_State);
u8 mma1_17GetNbConnectionsExceptSavedOne();
bool mma1_03LastConnection();
bool mma1_04ReestPossible();
void mma1_07SaveEstMes();
void mma1_08RelSavedEstMes();
u8 mma1_12CmMessageOrigin();
u8 mma1_14ReadOriginatCallType();
bool mma1_15ReleasePendingRequest();

// ---- MMCM_* builders (each builds and sends to the CM router) ------------------------------
// Cause argument asking for the cause derived from the message being handled.
inline constexpr u8 MMA_CAUSE_FROM_MESSAGE = 16;
// Release type of mma5_04CreateMmCmRelMsg: 1 = for the saved request.
inline constexpr u8 MMA_REL_SAVED_REQUEST = 1;
void mma5_01CreateMmCmDataMsg(u16 vp_Type);
void mma5_02MmCmEstCnf();
void mma5_03MmCmReestCnfToAll();
void mma5_04CreateMmCmRelMsg(u8 vp_Cause, u8 vp_MessageType);
void mma5_05MmCmRelIndToAll(u8 vp_Cause, u8 vp_ReleaseType);
void mma5_06MmCmErrIndToAll();
void mma5_07MmCmSyncIndToAll();
void mma5_08CreateMmCmMsg(u8 vp_TiPd, u8 vp_Cause);
void mma5_10SendMmCmCsConnectionRelInd();
// MMCM_REL_IND to one transaction with exactly this cause.
void mma5_11SendMmCmRelInd(u8 vp_TiPd, u8 vp_Cause);
// Forwards the message being handled (linked once more) to a process with a new operation type.
void mma7_03PrmP0(u8 vp_Process, u16 vp_Type);

// ---- Requests to RR ---------------------------------------------------------------------
// The build functions fill MM's current outgoing message (also used by the
// hardware module test's sleep step and its wake-up); `mma7_01PmbP0` sends it
// to the process with the operation type given.
// RR_ACT_REQ for a selection reason: 0 no SIM, 1 home PLMN, 2 automatic selection,
// 3 manual PLMN, 4 last accepted LAI's PLMN, 5 previous activation's PLMN,
// 6 current PLMN, 7 first allowed list entry, 8 where the rejections began.
void mma4_03CreateRrActMsg(u8 vp_Reason);
void mma4_01CreateEmptyMsgBuf();
// RR_NEW_LA_PARAM_REQ (vp_SuppressTmsi 1: no TMSI), RR_ABORT_REQ (with a CM SERVICE
// ABORT when vp_WithData is 1), RR_GET_PLMN_REQ.
void mma4_07CreateRrParaMsg(u8 vp_SuppressTmsi);
void mma4_08CreateRrAbortMsg(u8 vp_WithData);
void mma4_10CreateRrGetPlmnMsg();
void mma7_01PmbP0(u8 vp_Process, u16 vp_Type);
// The hardware module test's radio stop (vp_On 0: RR_DEACT_REQ) and restart (1:
// RR_ACT_REQ for the last accepted LAI's PLMN), installed at ENV at MM's birth.
void mma4_13TestRadio(u8 vp_On);
// The same at the head of the receiver's mailbox (SIM access requests).
void mma7_02PmbP1(u8 vp_Process, u16 vp_Type);
// Fills the header of the current outgoing message: MM instance 0 to the process.
void mma7_04PutMsgBuffer(u8 vp_Process, u16 vp_Type);
// MM's current outgoing message (null when none is being built).
extern t_MsgHeader* p_mma_OutFsmMsgPtr;
// The message being handled (set by the state handlers).
extern t_MsgHeader* p_mma_InFsmMsgPtr;
// A CM establishment request waiting for its MM connection (body: TI/PD octet,
// filler = the call type of a call), null when none is saved.
extern t_MsgHeader* p_mma_SavedEstMsgPtr;

// ---- Initialisation, resets, conditions -----------------------------------------------
void mma3_04InternalInit();
void mma2_03ResetAllCond();
// 1 TMSI := none; 2 LAI for the SIM and for LU := last accepted PLMN + LAC 0xFFFE;
// 3 Kc := 0xFF x 8; 4 CKSN := 7.
void mma2_04DelInformation(u8 vp_What);

// ---- Timers ----------------------------------------------------------------------------
// Operation types of MM's timers (timer kind 6 in the low three bits).
inline constexpr u16 MMA_T3210 = 0x10B6, MMA_T3211 = 0x10BE, MMA_T3212 = 0x10C6, MMA_T3220 = 0x10CE, MMA_T3230 = 0x10D6,
                     MMA_T3240 = 0x10DE, MMA_T3213 = 0x10E6, MMA_TMMA_FORB_LAI = 0x10EE, MMA_TMMA_HPLMN = 0x10F6;
// Kernel ticks (two TDMA frames each) of one 6-minute unit of T3212 and the
// HPLMN search period, the margin added to them, the forbidden-LAI period and
// the HPLMN restart after RR_GET_HPLMN_REJ.
inline constexpr u32 MMA_TICKS_PER_6MIN = 38880, MMA_PERIOD_MARGIN = 760, MMA_FORB_LAI_TICKS = 4666360,
                     MMA_HPLMN_RETRY_TICKS = 38881;
void mma2_05StartTimer(u16 vp_Timer);
void mma2_06StopTimer(u16 vp_Timer);
// Ticks the named timer still has to run; the kernel's value 131 reads as 0
// (stopped), as the expiry handling expects.
u32 mma2_07TimerRemaining(u16 vp_Timer);

// ---- SIM file contents (data from the first octet of the file) ------------------------
// Each takes the file's data and its length: only the octets present are read;
// a file shorter than its fixed size takes its default.
inline constexpr u8 MMA_EF_LOCI_LEN = 11, MMA_EF_KC_LEN = 9, MMA_EF_FPLMN_LEN = 12, MMA_EF_BCCH_LEN = 16,
                    MMA_EF_ACC_LEN = 2, MMA_EF_HPLMN_LEN = 1, MMA_EF_ACTING_HPLMN_LEN = 3, MMA_PLMNSEL_MAX = 85;
void mma3_14StLoci(const u8* pp_Data, u16 vp_Length);
void mma3_10StKc(const u8* pp_Data, u16 vp_Length);
void mma3_09StAccessCtrl(const u8* pp_Data, u16 vp_Length);
void mma3_13StForbPlmn(const u8* pp_Data, u16 vp_Length);
void mma3_30StHplmn(const u8* pp_Data, u16 vp_Length);
void mma3_17StActingHplmn(const u8* pp_Data, u16 vp_Length);
void mma3_20StBcchInfo(const u8* pp_Data, u16 vp_Length);
// EF PLMN selector or the supervisor's list: triplets of the 3-octet coding.
void mma3_36MakePlmnListByPrefered(const u8* pp_Data, u16 vp_Length);
void mma3_32StDefaultLoci();
void mma3_33StDefaultKc();
void mma3_31StDefaultBcch();
// The content of EF FPLMN to write: the last four forbidden PLMNs, padded with 0xFF.
void mma3_52ForbPlmnForSim(u8 pp_Out[MMA_EF_FPLMN_LEN]);
// MOBI_SAP_RUN_GSM_ALGO_CNF body (index octet, SRES, Kc) and its length.
void mma3_11StRunGsmAlgCnf(const u8* pp_Body, u16 vp_Length);
void mma3_12StCiphKeySeq(u8 vp_Cksn);

// ---- Location and cell data ------------------------------------------------------------
// From an RR_ACT_CNF / RR_ACT_IND body.
void mma3_15StLaiFromAct(const T_rr_act_cnf* pp_Cnf);
// From a LOCATION UPDATING ACCEPT or TMSI REALLOCATION COMMAND (the message from its first octet).
void mma3_15StLai(const T_l3_message* pp_Msg);
void mma3_16StLocupdLai();
void mma3_19StTmsi(const T_l3_message* pp_Msg);
void mma3_21CheckSysInfo(const T_rr_act_cnf* pp_Cnf);
void mma3_24CheckRrRelInd(u8 vp_Reason);

// ---- Lists ------------------------------------------------------------------------------
void mma0_24UpdateForbPlmn(u8 vp_Remove);
void mma0_33UpdateAutoPlmnListWithForb();
void mma0_36SetCurrentPLMNasTemporaryForbidden();
void mma0_37SClearTemporaryForbiddenPLMN();
bool mma3_44CheckForbPlmnList();
bool mma3_29ForbLaiList();
void mma3_23AddForbLaiList();
void mma3_45RemoveLaiFromForbLaiList(const u8* pp_Lai);
void mma3_28EraseForbLaiListAndRestartTimer();
// RR's reported PLMNs: 4-octet entries (PLMN, cell information) or, with LACs,
// 6-octet entries; at most 10, ending at the first with MCC octets 0.
void mma3_35UpdatePlmnListByPossible(const u8* pp_Entries, u16 vp_Length, bool vp_WithLac);
bool mma0_23Eol();
u8 mma0_38FindHigherPriorityPlmn(const T_plmn_selected* pp_Visited, T_plmn_selected* pp_Out);
void mma0_31SetLastPlmnNotAll();
bool mma0_32NewPlmnAllowed();
bool mma0_34PmnVisitorOfTheHomeCoutry();
bool mma0_22HomePlmn();

// ---- Other library functions -------------------------------------------------------------
bool mma0_05LaiDiffLastAccepted();
bool mma0_06NewLai();
// Identity type of the mobile identity in the received MM message (8 = none).
u8 mma0_07MobileIdent(const T_l3_message* pp_Msg);
void mma0_09SetAttCountT3211(u8 vp_Clear);
void mma0_10StLuRejCause(u8 vp_Cause);
void mma0_13SetUpdStat(u8 vp_Status);
void mma0_14SetRegType(u8 vp_Type);
void mma0_25SetMode(u8 vp_Mode);
void mma0_15ResetT3213Counter();
bool mma0_28LastT3213();
void mma0_19PrepareLocUpd(u8 vp_Type);

// ---- History and trace record --------------------------------------------------------------
void mma3_48MmMessageDump(const u8* pp_Msg, u16 vp_Length);
void mma3_49Get_CMM_APPLI_DATA(t_tra_cmm_appli* pp_Out);
void mma3_51SendCmmAppliModeMsg();

// ---- Air messages ------------------------------------------------------------------------
// Result of the check of a received message.
inline constexpr u8 MMA_MSG_ACCEPTED = 0, MMA_MSG_IGNORED = 1, MMA_MSG_ERRONEOUS = 2;
// MM message types (GSM 04.08 10.4).
inline constexpr u8 MMA_IMSI_DETACH_INDICATION = 0x01, MMA_LOCATION_UPDATING_ACCEPT = 0x02,
                    MMA_LOCATION_UPDATING_REJECT = 0x04, MMA_LOCATION_UPDATING_REQUEST = 0x08,
                    MMA_AUTHENTICATION_REJECT = 0x11, MMA_AUTHENTICATION_REQUEST = 0x12,
                    MMA_AUTHENTICATION_RESPONSE = 0x14, MMA_IDENTITY_REQUEST = 0x18, MMA_IDENTITY_RESPONSE = 0x19,
                    MMA_TMSI_REALLOCATION_COMMAND = 0x1A, MMA_TMSI_REALLOCATION_COMPLETE = 0x1B,
                    MMA_CM_SERVICE_ACCEPT = 0x21, MMA_CM_SERVICE_REJECT = 0x22, MMA_CM_SERVICE_ABORT = 0x23,
                    MMA_CM_SERVICE_REQUEST = 0x24, MMA_CM_REESTABLISHMENT_REQUEST = 0x28, MMA_ABORT = 0x29,
                    MMA_MM_STATUS = 0x31, MMA_MM_INFORMATION = 0x32;
// Kinds of built messages (mma4_05CreateRrDataMsg / mma4_09CreateRrEstMsg).
enum {
  MMA_BUILD_CM_SERV_EMERGENCY = 0,
  MMA_BUILD_AUTH_RESPONSE = 1,
  MMA_BUILD_CM_RELAY = 2,
  MMA_BUILD_CM_REEST = 3,
  MMA_BUILD_CM_SERV_CALL = 4,
  MMA_BUILD_CM_SERV_SS = 5,
  MMA_BUILD_CM_SERV_SMS = 6,
  MMA_BUILD_IDENTITY_RESPONSE = 7,
  MMA_BUILD_IMSI_DETACH = 8,
  MMA_BUILD_LU_REQUEST = 9,
  MMA_BUILD_TMSI_REALLOC_COMPLETE = 10,
  MMA_BUILD_MM_STATUS = 11,
};
u8 mma3_05MessageType(const T_l3_message* pp_Msg);
u8 mma3_06MessageCheck(T_l3_message* pp_Msg);
void mma3_01ExamineMmCause(u8* pp_RejectCause);
bool mma3_02ExamineMobId(u8 vp_Id);
bool mma3_26StatusToSent();
void mma4_04WriteIdentity(T_mob_ident* pp_Out);
// The message being handled gives what a message answers: the IDENTITY
// REQUEST (RR_DATA_IND) for an IDENTITY RESPONSE, the CM message of
// MMCM_DATA_REQ for a relay; a call request's type is the saved establishment
// request's filler.
void mma4_05CreateRrDataMsg(u8 vp_MessageType);
void mma4_09CreateRrEstMsg(u8 vp_MessageType);

// ---- CAPI registration family: MM and the network supervisor (process 44) -------------------
inline constexpr u16 CAPI_REG_AVAIL_PLMN_REQ = 0x1000, CAPI_REG_AVAIL_PLMN_CNF = 0x1001,
                     CAPI_REG_DEREGISTRATION_REQ = 0x1008, CAPI_REG_DEREGISTRATION_CNF = 0x1009,
                     CAPI_REG_REGISTRATION_REQ = 0x1010, CAPI_REG_SET_PLMN_MODE_REQ = 0x1018,
                     CAPI_REG_SET_PLMN_MODE_CNF = 0x1019, CAPI_REG_UPD_SEL_PLMN_REQ = 0x1020,
                     CAPI_REG_START_REGISTRATION_IND = 0x102B, CAPI_REG_STATE_IND = 0x1033,
                     CAPI_REG_GET_PLMN_ABORT_REQ = 0x1038, CAPI_REG_SIM_ERROR_IND = 0x1043,
                     CAPI_REG_SIM_REFRESH_REQ = 0x1048, CAPI_REG_GO_BACK_LAST_PLMN_REQ = 0x1050,
                     CAPI_REG_SIM_REFRESH_PARTIAL_REQ = 0x1058, CAPI_REG_STATE_EARLY_IND = 0x1063;
// Cause select values of the family.
inline constexpr u8 MMA_CAUSE_SELECT_NONE = 0, MMA_CAUSE_SELECT_INTERNAL = 65, MMA_CAUSE_SELECT_NETWORK = 66;
// Decoded parameters of the request being handled.
extern T_capi_decode_table s_mm_capi_dcd_table;
// Decodes the CAPI request being handled (p_mma_InFsmMsgPtr) and stores its
// parameters. False (nothing stored) when it does not decode or when the
// supervisor asks for a registration outside 0 to 5, which is answered with a
// not-registered indication, cause 254.
bool mma3_34DecodeCapiMsg();
// Builders of the current outgoing message (the caller sends it to process 44).
void mma6_01CreateCapiSetPlmnMode();
// Kind 0: the PLMNs found; kind 2: the search could not be made or was stopped.
void mma6_02CreateCapiAvailPlmnCnf(u8 vp_Kind);
void mma6_03CreateCapiStateIndNreg(u8 vp_Cause);
void mma6_05CreateCapiStateIndReg(u8 vp_TakePlmn);
void mma6_31CreateCapiStateIndNoChange(u8 vp_TakePlmn);
void mma6_06CreateCapiRegStartInd(u8 vp_Refused);
// Current service and MS mode from the requested registration, and the next
// state after a registration request in idle (null: MM stays in its state).
void mma9_03StCapiServiceRequested();
u8 mma9_04MsModeRequested();
const t_OperationDescriptor* mma9_05Capi_RegManagement();
// The record of the camped cell reported while MM is not registered: the
// RR_ACT_REJ body (PLMNs found, previous PLMN, LAI, cell identity) and its
// changed flag.
typedef struct st_CurrentCampedCell {
  T_rr_act_rej s_Cell;
  u8 v_Changed;
} t_CurrentCampedCell;
extern t_CurrentCampedCell s_mma_CurrentCampedCell;
bool mma6_12PlmnFound();
void mma6_17SetRegMode(u8 vp_Mode);
u8 mma6_32CheckCellInfoChanged(const T_rr_act_rej* pp_Rej);
void mma6_34StoreCellInfo();
void mma6_33ResetCellInfo();

// ---- SIM requests to the SIM access process (process 20) ------------------------------
// File indexes of MM's elementary files (GSM 11.11).
inline constexpr u8 MMA_FILE_PLMNSEL = 27, MMA_FILE_KC = 51, MMA_FILE_HPLMN = 52, MMA_FILE_BCCH = 54, MMA_FILE_ACC = 55,
                    MMA_FILE_FPLMN = 56, MMA_FILE_LOCI = 57, MMA_FILE_ACTING_HPLMN = 69;
// The file index (first body octet) of the SIM answer being handled.
u8 mma3_07DataId();
// MOBI_SAP_RUN_GSM_ALGO_REQ with the RAND of the AUTHENTICATION REQUEST being
// handled, sent at once (RAND kept in s_mma_tat_mm_Rand).
void mma6_07CreateRunGsmAlgReq();
void mma6_08CreateBinaryReadReq(u8 vp_Index);
// Continues the SIM reading at the file given; the next state (null: stay).
const t_OperationDescriptor* mma6_18NextMobiSapBinaryReadReq(u8 vp_Index);
void mma6_09CreateBinaryUpdateReq(u8 vp_Index);
void mma6_19SendBinaryUpdateReq(u8 vp_Index);
// True when the SIM already holds MM's value (no update needed).
bool mma6_14LociOnSim();
bool mma6_15BcchOnSim();
bool mma6_16KcOnSim();
// EF LOCI's time value (GSM 11.11 10.3.17 RFU octet used for T3212's remaining periods).
u8 mma6_20LociTimeValue();

// ---- MMGM_* requests to GMM (process 17) ---------------------------------------------------------
// Each is sent only while GMM is activated (v_mma_GmmActivated), except the attach request,
// which activates it.
void mma8_01CreateAndSendMmGmDetachReqMsg(u8 vp_DetachType, u8 vp_CauseSelect, u8 vp_Cause);
void mma8_02SendMmGmAttachReq();
// MMGM_CELL_IND when the network mode is known, else MMGM_NO_CELL_IND.
void mma8_03SendMmGmCellInd();
void mma8_04SendMmGmNoCellInd();
void mma8_05SendMmGmSuspendReq();
void mma8_06SendMmGmResumeReq();
void mma8_07SendMmGmLauReq();
// True when a cell indication now would repeat the last one sent.
bool mma8_08SameCellInd();
void mma8_09SendMmGmForceToUpdateInd();
// Takes the GPRS resumption value of the RR_RELEASE_IND being handled.
void mma9_02StGprsResumption();

// ---- Field-test getters (called synchronously from the field-test display) ----------------
// mma99_01GetMMInfo: 1 update status (0-4, else 255), 2 attempt counter, 3 last LU
// reject cause, 4 running timers as bits (T3210 bit 0 ... T3240 bit 6), 5 LU type,
// 6 minutes left on T3212, 7 LAC, 8 MCC and 9 MNC as three digits in nibbles,
// 10 registration mode, 11 registration type, 12 raw update status, 13 last GPRS
// reject cause, 14 requested registration; any other code 255.
u16 mma99_01GetMMInfo(u8 vp_Code);
// The four-letter code of MM's state ("MIdl" ...).
const char* mma99_02GetMMState();
// The last RAND (16 octets) and SRES (4 octets): only while the handset runs a test start.
const u8* mma99_03GetMMRAND();
const u8* mma99_04GetMMSRES();
// "AUTH FAIL: CMM" (1), "AUTH FAIL: GMM" (2), "AUTH FAIL: ---" (3), else fourteen blanks.
const char* mma99_05DisplayString(u8 vp_Which);
