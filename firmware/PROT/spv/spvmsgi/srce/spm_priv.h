// SMS supervisor: the process's own data and functions shared by its sources.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"
#include "spvmsgi.h"
#include "upvi.h"

inline constexpr u8 SPM_MODULE = 0x63;
inline constexpr u8 SPM_EF_SMSR = 16, SPM_EF_VMWI = 48;
inline constexpr u16 SPM_SMSR_RECORD_SIZE = 30;  // link octet and a 29-octet status report
inline constexpr u8 SPM_INIT_SMS = 23, SPM_INIT_SMSS = 24, SPM_INIT_SMSP = 25, SPM_INIT_SMSR = 26, SPM_INIT_VMWI = 27;
inline constexpr t_OperationType SPV_SMS_START_INIT_SMS_REQ = 0x5EB8, SPV_SMS_START_INIT_SMSS_REQ = 0x5EC0,
                                 SPV_SMS_START_INIT_SMSP_REQ = 0x5EC8, SPV_SMS_START_INIT_SMSR_REQ = 0x5ED0,
                                 SPV_SMS_START_INIT_VMWI_REQ = 0x5ED8;

// Current actions (what the process is serving).
enum : u8 {
  SPM_ACT_RECEIVE = 0,
  SPM_ACT_RECEIVE_SR = 1,
  SPM_ACT_INIT_SMSS = 2,
  SPM_ACT_INIT_SMS = 3,
  SPM_ACT_INIT_SMSR = 4,
  SPM_ACT_INIT_SMSP = 5,
  SPM_ACT_INIT_VMWI = 6,
  SPM_ACT_READ = 7,
  SPM_ACT_READ_PDU = 8,
  SPM_ACT_DELETE = 9,
  SPM_ACT_SAVE = 10,
  SPM_ACT_SAVE_PDU = 11,
  SPM_ACT_READ_PARAM = 12,
  SPM_ACT_DELETE_PARAM = 13,
  SPM_ACT_SAVE_PARAM = 14,
  SPM_ACT_SEND_TEXT = 15,
  SPM_ACT_SEND_PDU = 16,
  SPM_ACT_SET_READ = 18,
  SPM_ACT_SEARCH_PARAM = 19,
  SPM_ACT_NONE = 255
};

typedef struct st_spm_Flags {
  u8 v_StartInitCnfAsked;
  u8 v_MemCapaExceeded;
  u8 v_SapDoNotManageNbMaxSms;
  u8 v_SapDoNotManageNbMaxSmsr;
} t_spm_Flags;
extern t_spm_Flags s_spm_Flags;
extern u8 v_spm_StatusReportWhere;  // 1 EF SMSR used, 2 not used
extern u8 v_spm_CurrentAction, v_spm_AbortedAction, v_spm_CurrentRecordToInit, v_spm_NbRecordToInit;
extern u16 v_spm_SmssFileLength, v_spm_VmwiFileLength;

// States.
extern const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[], a_spm_InitSmss[], a_spm_InitSms[], a_spm_InitSmsr[],
    a_spm_InitSmsp[], a_spm_InitVmwi[], a_spm_InitSmsAborted[], a_spm_InitSmsrAborted[], a_spm_InitSmspAborted[],
    a_spm_WaitCmrCnfForInit[], a_spm_WaitCmrCnfForIdle[], a_spm_WaitRsp[], a_spm_WaitSapCnfForSms[],
    a_spm_WaitSapCnfForSmsp[], a_spm_WaitMeStored[];

// ---- Frame (spm0tab.cpp) ---------------------------------------------------------------------
const t_MsgHeader* spm0_Msg(const t_RtkObject* pp_Obj);
// The body of a received message (APPI or kernel header by its type) and its length.
const u8* spm0_Body(const t_MsgHeader* pp_Msg, u16* pp_Len);
void spm0_Report(u32 vp_Code);
void spm0_SendAppi(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void spm0_SendKernel(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len);
// The answer to the requester of the current reception context.
void spm0_Answer(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// Reception contexts and the current action (3 deep).
void spm2_51InitializeRecepContext(const t_RtkObject* pp_Obj);
t_RtkState spm2_52GetBackRecepContext();
void spm2_53InitializeCurrentAction(u8 vp_Action);
void spm2_54GetBackCurrentAction();
t_RtkState spm2_120GetBack();
const t_upv_RcvObject& spm0_Context();
t_RtkState spm1_00UnexpectedEvent(t_RtkObject* pp_Obj);

// ---- Initialisation (spm1init.cpp) -----------------------------------------------------------
t_RtkState spm1_01SpvSmsListInfoInd(t_RtkObject* pp_Obj);
t_RtkState spm1_05SpvNewStatusInd(t_RtkObject* pp_Obj);
t_RtkState spm1_06AppiSmsServicesReq(t_RtkObject* pp_Obj);
t_RtkState spm1_43StartInitSmss(t_RtkObject* pp_Obj);
t_RtkState spm1_44StartInitSms(t_RtkObject* pp_Obj);
t_RtkState spm1_45StartInitSmsr(t_RtkObject* pp_Obj);
t_RtkState spm1_46StartInitSmsp(t_RtkObject* pp_Obj);
t_RtkState spm1_02StartInitVmwi(t_RtkObject* pp_Obj);
t_RtkState spm1_07SimBinaryReadCnfInitSmss(t_RtkObject* pp_Obj);
t_RtkState spm1_09SimRecordReadCnfInitSms(t_RtkObject* pp_Obj);
t_RtkState spm1_10SimRecordReadCnfInitSmsr(t_RtkObject* pp_Obj);
t_RtkState spm1_12SimRecordReadCnfInitSmsp(t_RtkObject* pp_Obj);
t_RtkState spm1_38SimBinaryReadCnfInitVmwi(t_RtkObject* pp_Obj);
t_RtkState spm1_47AbortInitWithSameInit(t_RtkObject* pp_Obj);
t_RtkState spm1_48RestartInitSmsSmsrSmsp(t_RtkObject* pp_Obj);
t_RtkState spm1_08SimError(t_RtkObject* pp_Obj);
// The AT side's parameter request kept until EF SMSP is read: sent again to the supervisor;
// forgotten when the process starts.
void spm1_ServeKeptParamReq();
void spm1_ResetKeptParamReq();
t_RtkState spm1_StatusMsgListReq(t_RtkObject* pp_Obj);
void spm2_81FreeInfoOnSimFiles(u8 vp_File);
// Availability of a service: 0 reading EF SMS, 1 updating EF SMS, 2 updating EF SMSS, 3 updating
// EF SMSR, 4 reading EF SMSP, 5 updating EF SMSP. 0 not initialised, 0x21 being read, else an
// access result (low nibble 2: allowed).
u8 spm2_4GetServiceStatus(u8 vp_Service);
inline bool spm_Allowed(u8 vp_Result) { return (vp_Result & 0x0F) == 2; }
// A record image filled from a decoded record body (service-centre field, then the TPDU).
// EF SMSR record r read or written: its link and the status report into the linked image.
void spm1_InitSrRecord(u8 vp_Record, const u8* pp_Rec, u16 vp_Len);
void spm2_FillImage(u8 vp_Record, const t_spm_Sms& pp_Msg, const u8* pp_Body, u16 vp_Len);
void spm2_EmptyImage(u8 vp_Record);
// Recounts the record counters from the images.
void spm2_RecountRecords();
void spm0_SendStatusListInd();
// Data of a SIM answer: record read {index, record, length, data}, binary read {index,
// length u16, data}; only what the answer carries.
const u8* spm0_AnswerData(const t_MsgHeader* pp_Msg, bool vp_Record, u16* pp_Len);
void spm0_SendServicesInd(const t_spm_Smsp* pp_Smsp);
// Forwards a SIM access error (its four octets) to the access process.
void spm0_ForwardSimError(const t_MsgHeader* pp_Err);

// ---- Reception (spm5recv.cpp) --------------------------------------------------------------------
// The reception states' view of the received message.
extern u8 v_spm_BearerReceived;
// ---- Sending and reception (spm3ipp.cpp) -------------------------------------------------------
t_RtkState spm1_SendMsgReq(t_RtkObject* pp_Obj);
t_RtkState spm1_SendMsgPduReq(t_RtkObject* pp_Obj);
t_RtkState spm1_TransmitCnf(t_RtkObject* pp_Obj);
t_RtkState spm1_SendTimerExpiry(t_RtkObject* pp_Obj);
t_RtkState spm1_62AppiSmsAbortReq(t_RtkObject* pp_Obj);
t_RtkState spm1_ReceiveInd(t_RtkObject* pp_Obj);
t_RtkState spm1_MeStoredInd(t_RtkObject* pp_Obj);
t_RtkState spm1_MeStoreTimerExpiry(t_RtkObject* pp_Obj);
t_RtkState spm1_MeRoomInd(t_RtkObject* pp_Obj);
t_RtkState spm1_NotServedReq(t_RtkObject* pp_Obj);
t_RtkState spm1_39CheckRestrictionCnf(t_RtkObject* pp_Obj);
t_RtkState spm1_40CheckRestrictionErr(t_RtkObject* pp_Obj);
t_RtkState spm1_19CapiSmsMemoryAvailCnf(t_RtkObject* pp_Obj);
// The bearer a send uses: GPRS only while packet service is available.
u8 spm2_136GetBearerToUse(u8 vp_Bearer);
// The default parameters' service centre (EF SMSP record 1, or 2 when the parameter store says
// so); false when there is none.
bool spm2_105DefaultSca(t_upv_ShortPhoneNumber* pp_Sca);
u8 spm2_DefaultSmspRecord();
// EF SMSS: octet 1 the last TP-MR, octet 2 0xFE memory capacity exceeded, else 0xFF.
void spm2_85UpdateSmssFileExt(bool vp_Exceeded);
// Sends the memory-available request when the memory capacity was exceeded.
void spm2_150UpdateMemcapMe();
// The next TP-MR (modulo 256), written to EF SMSS with the memory-capacity state.
void spm2_88UpdateMsgRef();
bool spm2_151GetMemCapExceed();
// The answer to the network for a received message: cause select and cause (0, 0 an RP-ACK).
// RP-ACK (cause select 0) or RP-ERROR, with the RP user data (a deliver report) when given.
void spm3_03SendCapiSmsReceiveRsp(u8 vp_CauseSelect, u8 vp_Cause, const u8* pp_Data = nullptr, u16 vp_Len = 0);
t_RtkState spm1_33AppiSmsPpDownloadAnswer(t_RtkObject* pp_Obj);
// The message-waiting indications of the last decoded message (EF VMWI written when a nibble
// changes).
void spm2_49SendSpecialIndication();
// OTA tracking (three concatenated messages at once) and the push acceptance filter.
bool IsWapPushSpamMessage(const t_upv_ShortPhoneNumber& pp_Sca);
// EF SMS write answers and read answers while a reception or a store request waits.
t_RtkState spm1_13SimRecordUpdateCnfSms(t_RtkObject* pp_Obj);
t_RtkState spm1_18SimRecordReadCnfSms(t_RtkObject* pp_Obj);
t_RtkState spm1_SimErrorSms(t_RtkObject* pp_Obj);
t_RtkState spm3_RecordUpdateCnfForReceive(t_RtkObject* pp_Obj);
t_RtkState spm3_RecordUpdateErrForReceive(t_RtkObject* pp_Obj);
t_RtkState spm3_RecordReadCnfForReceive(t_RtkObject* pp_Obj);

// ---- Store and parameter requests (spm4store.cpp) ---------------------------------------------
t_RtkState spm1_14AppiSmsReadMsgReq(t_RtkObject* pp_Obj);
t_RtkState spm1_21AppiSmsReadNextPrevMsgReq(t_RtkObject* pp_Obj);
t_RtkState spm1_15AppiSmsDeleteMsgReq(t_RtkObject* pp_Obj);
t_RtkState spm1_16AppiSmsSaveMsgReq(t_RtkObject* pp_Obj);
t_RtkState spm1_41AppiSmsSaveMsgPduReq(t_RtkObject* pp_Obj);
t_RtkState spm1_51AppiSmsSetNewMsgToStatusReadReq(t_RtkObject* pp_Obj);
t_RtkState spm1_22AppiSmsReadParamReq(t_RtkObject* pp_Obj);
t_RtkState spm1_23AppiSmsReadNextPrevParamReq(t_RtkObject* pp_Obj);
t_RtkState spm1_24AppiSmsDeleteParamReq(t_RtkObject* pp_Obj);
t_RtkState spm1_25AppiSmsSaveParamReq(t_RtkObject* pp_Obj);
t_RtkState spm1_26AppiSmsStatusParamListReq(t_RtkObject* pp_Obj);
t_RtkState spm1_52AppiSmsSearchRecordSmspReq(t_RtkObject* pp_Obj);
t_RtkState spm1_92AppiSmsReadParamPofileInfoReq(t_RtkObject* pp_Obj);
t_RtkState spm4_StoreUpdateCnf(t_RtkObject* pp_Obj);
// EF SMS record vp_Record of a sent message written again with the status octet vp_Status
// (GSM 11.11 10.5.3, e.g. 0x1D: its status report received and stored in EF SMSR). False when
// its image cannot be encoded or the write cannot go.
bool spm4_WriteSentStatus(u8 vp_Record, u8 vp_Status);
t_RtkState spm4_StoreReadCnf(t_RtkObject* pp_Obj);
// EF SMS record vp_Record's image from the record as the card holds it (status octet first);
// one the codec cannot read keeps its status and is marked unreadable. The counters follow.
void spm4_ImageFromRecord(u8 vp_Record, const u8* pp_Rec, u16 vp_Len);
t_RtkState spm4_StoreError(t_RtkObject* pp_Obj);
t_RtkState spm1_27SimRecordReadCnfSmsp(t_RtkObject* pp_Obj);
t_RtkState spm1_28SimRecordUpdateCnfSmsp(t_RtkObject* pp_Obj);
t_RtkState spm4_SmspError(t_RtkObject* pp_Obj);
