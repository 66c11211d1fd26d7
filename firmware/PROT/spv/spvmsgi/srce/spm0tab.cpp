// SMS supervisor (process 39): the process frame, its state tables, the reception contexts
// and current actions, and the senders every handler uses.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "l23cmr.h"
#include "rap.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spm_priv.h"
#include "upvsap.h"

// The four arrays and counters that follow are the process's picture of the SIM files, filled
// record by record during initialisation and then read by the request handlers. SIM record numbers
// start at 1, so record r lives at index r - 1; a record number of 0 must be ruled out before
// indexing.
t_spm_RecordImage a_spm_RecordImage[SPM_MAX_RECORDS] = {};
// One image per EF SMSP record, also at index r - 1. An indicator octet of 0xFF marks the record
// as free, which is how spm2_81FreeInfoOnSimFiles leaves each entry.
t_spm_RecordSmspImage a_spm_RecordSmspImage[SPM_MAX_RECORDS] = {};
// Entry r - 1 holds the EF SMS record number that status report record r belongs to, or 0 when it
// belongs to none.
u8 a_spm_StatusReportImage[SPM_MAX_RECORDS] = {};
// The per-status counters are derived from a_spm_RecordImage. Code that changes an image has to
// bring them back in line, for instance through spm2_RecountRecords, or the status list sent to
// the MMI no longer matches the records.
u8 v_spm_NbSmsRecords = 0, v_spm_NbFreeSmsRecords = 0, v_spm_NbReadSmsRecords = 0, v_spm_NbToBeReadSmsRecords = 0,
   v_spm_NbSentSmsRecords = 0, v_spm_NbToBeSentSmsRecords = 0, v_spm_NbMsg = 0, v_spm_NbSmsrRecords = 0,
   v_spm_NbSmspRecords = 0, v_spm_NbFreeSmspRecords = 0, v_spm_SmspAlphaIdLength = 0, v_spm_MsgRef = 0,
   v_spm_VoiceWaitingIndicator = 0, v_spm_DataFaxWaitingIndicator = 0;
// One entry per file, indexed by the SPM_FILE_ constants: 0 means not announced yet, 1 announced
// or being read, 2 settled, 3 refused or failed. Tests such as ">= 2" rely on this order to mean
// "finished, well or not".
u8 a_spm_InitStatus[5] = {};
t_spm_Flags s_spm_Flags = {};
// Set when EF SMSR is initialised: 2 if the file is not on the card, 1 otherwise.
// spm2_4GetServiceStatus uses the 2 to answer for the status report service.
u8 v_spm_StatusReportWhere = 0;
// The record cursor counts from 1 while a file is being read. There is one cursor for EF SMS, EF
// SMSR and EF SMSP, so only one of these readings can run at a time.
u8 v_spm_CurrentAction = SPM_ACT_NONE, v_spm_AbortedAction = SPM_ACT_NONE, v_spm_CurrentRecordToInit = 0,
   v_spm_NbRecordToInit = 0;
// Lengths taken from the last successful binary read of EF SMSS and EF VMWI, 0 until then.
u16 v_spm_SmssFileLength = 0, v_spm_VmwiFileLength = 0;

namespace {

// A stack three deep: the current reception and the two it interrupted. A fourth nested reception
// would push the oldest one out.
t_upv_RcvObject s_spm_RecepContext = {}, s_spm_OldRecepContext = {}, s_spm_VeryOldRecepContext = {};
// The same depth as the context stack, because spm2_120GetBack pops both together.
u8 v_spm_OldAction = SPM_ACT_NONE, v_spm_VeryOldAction = SPM_ACT_NONE;

t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SPM); }

}  // namespace

// ---- Helpers ---------------------------------------------------------------------------------

const t_MsgHeader* spm0_Msg(const t_RtkObject* pp_Obj) {
  // Yields null for a null object and for kernel objects that are not messages, such as timers, so
  // handlers can pass on whatever they were called with.
  return pp_Obj != nullptr && pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}
// Null message and zero length go together here, so a caller that tests the length before reading
// the body needs no separate null test.
const u8* spm0_Body(const t_MsgHeader* pp_Msg, u16* pp_Len) {
  *pp_Len = pp_Msg != nullptr ? upv_BodyLen(pp_Msg) : 0;
  return pp_Msg != nullptr ? upv_Body(pp_Msg) : nullptr;
}
// Reported as a non-blocking error: the handler goes on after the call.
void spm0_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

void spm0_SendAppi(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPM, vp_To, 0, vp_Op, pp_Body, vp_Len);
}

// Builds the kernel message itself: header and body in one block, with the length covering both.
// An APPI body goes through spm0_SendAppi instead.
void spm0_SendKernel(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  // The length includes the header, so a 3-octet body gives sizeof(t_MsgHeader) + 3.
  // spm0_ForwardSimError subtracts the header again on that same convention.
  const u16 total = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  // Without memory nothing is sent and the caller gets no sign of it.
  if (m == nullptr) return;
  // The test lets callers pass a null body with a length of 0.
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), pp_Body, vp_Len);
  m->v_Length = total;
  // The block goes out with the message, so it is neither touched nor freed here afterwards.
  Rtk05_2SendMsgToProcess(Self(), Rtk_Identity(0, vp_To), vp_Op, m);
}

// The addressee comes from the current reception context, so an answer must go out before
// spm2_120GetBack pops that context; after the pop it would go to the requester of the interrupted
// operation.
void spm0_Answer(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  spm0_SendAppi(s_spm_RecepContext.v_ProcessName, vp_Op, pp_Body, vp_Len);
}

const t_upv_RcvObject& spm0_Context() { return s_spm_RecepContext; }

// Passes the card's error body on to the access process in a fixed 4-octet form.
void spm0_ForwardSimError(const t_MsgHeader* pp_Err) {
  u8 b[4] = {};
  // A null message or one with a header only still sends the indication, with four zero octets.
  if (pp_Err != nullptr && pp_Err->v_Length > sizeof(t_MsgHeader)) {
    const u16 n = static_cast<u16>(pp_Err->v_Length - sizeof(t_MsgHeader));
    // Copies at most four octets: a 2-octet body arrives as those two followed by two zeros, and a
    // 6-octet body loses its last two.
    std::memcpy(b, reinterpret_cast<const u8*>(pp_Err) + sizeof(t_MsgHeader), n < sizeof b ? n : sizeof b);
  }
  upv_SendSpv(PROCESS_SPM, PROCESS_ACC, SPV_SIM_ERROR_IND, b, sizeof b);
}

// ---- Reception contexts and current actions ---------------------------------------------------

void spm2_51InitializeRecepContext(const t_RtkObject* pp_Obj) {
  // The oldest context is overwritten first and the current one last; in the other order the same
  // context would end up in all the slots.
  s_spm_VeryOldRecepContext = s_spm_OldRecepContext;
  s_spm_OldRecepContext = s_spm_RecepContext;
  // Cleared before the store, so that no field of the previous reception survives in the new one.
  s_spm_RecepContext = {};
  upv0_30StoreRcvMsg(pp_Obj, &s_spm_RecepContext);
}

// The state to resume is read from the context being dropped, not from the one uncovered: it is
// the state the process was in when that message arrived. It must therefore be fetched before the
// shift.
t_RtkState spm2_52GetBackRecepContext() {
  const t_RtkState back = s_spm_RecepContext.a_CurrentState;
  s_spm_RecepContext = s_spm_OldRecepContext;
  s_spm_OldRecepContext = s_spm_VeryOldRecepContext;
  // The bottom slot is emptied, so popping more often than pushing ends in an empty context rather
  // than repeating an old one.
  s_spm_VeryOldRecepContext = {};
  // An empty context has no state to go back to; the process then rests in the state where
  // received messages wait.
  return back != nullptr ? back : a_spm_InitWithoutSmsPpMt;
}

// The counterpart of spm2_51InitializeRecepContext; both are called at the start of an operation
// so that one spm2_120GetBack undoes them.
void spm2_53InitializeCurrentAction(u8 vp_Action) {
  v_spm_VeryOldAction = v_spm_OldAction;
  v_spm_OldAction = v_spm_CurrentAction;
  v_spm_CurrentAction = vp_Action;
  // Read after the shift, so this is the action that was current until this call. With A running
  // and B starting, the current action becomes B and the aborted one A.
  v_spm_AbortedAction = v_spm_OldAction;
}

// The interrupted action becomes current again, and since it is no longer interrupted the aborted
// action is cleared.
void spm2_54GetBackCurrentAction() {
  v_spm_CurrentAction = v_spm_OldAction;
  v_spm_OldAction = v_spm_VeryOldAction;
  v_spm_VeryOldAction = SPM_ACT_NONE;
  v_spm_AbortedAction = SPM_ACT_NONE;
}

// Ends an operation: the action is popped first, then the context, whose saved state is returned
// as the next state of the handler.
t_RtkState spm2_120GetBack() {
  spm2_54GetBackCurrentAction();
  return spm2_52GetBackRecepContext();
}

// ---- State tables ---------------------------------------------------------------------------
#define SPM_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
// These rows keep the state: they give nullptr where SPM_ROW lets the handler choose. A handler
// that must change state therefore needs SPM_ROW.
#define SPM_STAY(op, handler) RTK_ROW(op, handler, nullptr)

namespace {

// A failed write that no operation waits for: the access process is told and the state is kept.
t_RtkState ForwardUpdateError(t_RtkObject* o) {
  spm0_ForwardSimError(spm0_Msg(o));
  return nullptr;
}

// An APPI_SMS request with no row of its own in a state that serves requests.
t_RtkState AnyRequest(t_RtkObject* o) {
  // Null for an object that is not a message, which then takes the unexpected-event path below.
  const t_MsgHeader* m = spm0_Msg(o);
  if (m != nullptr && spm_IsAppiSmsRequest(m->v_OperationType) && m->v_OperationType != APPI_SMS_ABORT_REQ)
    return spm1_NotServedReq(o);
  return spm1_00UnexpectedEvent(o);
}

}  // namespace

// Rows of the two resting states.
#define SPM_COMMON_ROWS                                                                                            \
  SPM_STAY(SPV_LIST_INFO_IND, spm1_01SpvSmsListInfoInd), SPM_STAY(SPV_NEW_STATUS_IND, spm1_05SpvNewStatusInd),     \
      SPM_ROW(SPV_SMS_START_INIT_SMSS_REQ, spm1_43StartInitSmss),                                                  \
      SPM_ROW(SPV_SMS_START_INIT_SMS_REQ, spm1_44StartInitSms),                                                    \
      SPM_ROW(SPV_SMS_START_INIT_SMSR_REQ, spm1_45StartInitSmsr),                                                  \
      SPM_ROW(SPV_SMS_START_INIT_SMSP_REQ, spm1_46StartInitSmsp),                                                  \
      SPM_ROW(SPV_SMS_START_INIT_VMWI_REQ, spm1_02StartInitVmwi), SPM_ROW(APPI_SMS_SEND_MSG_REQ, spm1_SendMsgReq), \
      SPM_ROW(APPI_SMS_SEND_MSG_PDU_REQ, spm1_SendMsgPduReq),                                                      \
      SPM_STAY(APPI_SMS_SERVICES_REQ, spm1_06AppiSmsServicesReq),                                                  \
      SPM_STAY(APPI_SMS_STATUS_MSG_LIST_REQ, spm1_StatusMsgListReq),                                               \
      SPM_ROW(APPI_SMS_READ_MSG_REQ, spm1_14AppiSmsReadMsgReq),                                                    \
      SPM_ROW(APPI_SMS_READ_MSG_PDU_REQ, spm1_14AppiSmsReadMsgReq),                                                \
      SPM_ROW(APPI_SMS_READ_NEXT_MSG_REQ, spm1_21AppiSmsReadNextPrevMsgReq),                                       \
      SPM_ROW(APPI_SMS_READ_PREVIOUS_MSG_REQ, spm1_21AppiSmsReadNextPrevMsgReq),                                   \
      SPM_ROW(APPI_SMS_DELETE_MSG_REQ, spm1_15AppiSmsDeleteMsgReq),                                                \
      SPM_ROW(APPI_SMS_SAVE_MSG_REQ, spm1_16AppiSmsSaveMsgReq),                                                    \
      SPM_ROW(APPI_SMS_SAVE_MSG_PDU_REQ, spm1_41AppiSmsSaveMsgPduReq),                                             \
      SPM_ROW(APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ, spm1_51AppiSmsSetNewMsgToStatusReadReq),                    \
      SPM_ROW(APPI_SMS_READ_PARAM_REQ, spm1_22AppiSmsReadParamReq),                                                \
      SPM_ROW(APPI_SMS_READ_NEXT_PARAM_REQ, spm1_23AppiSmsReadNextPrevParamReq),                                   \
      SPM_ROW(APPI_SMS_READ_PREVIOUS_PARAM_REQ, spm1_23AppiSmsReadNextPrevParamReq),                               \
      SPM_ROW(APPI_SMS_DELETE_PARAM_REQ, spm1_24AppiSmsDeleteParamReq),                                            \
      SPM_ROW(APPI_SMS_SAVE_PARAM_REQ, spm1_25AppiSmsSaveParamReq),                                                \
      SPM_STAY(APPI_SMS_STATUS_PARAM_LIST_REQ, spm1_26AppiSmsStatusParamListReq),                                  \
      SPM_ROW(APPI_SMS_SEARCH_RECORD_SMSP_REQ, spm1_52AppiSmsSearchRecordSmspReq),                                 \
      SPM_STAY(APPI_SMS_READ_PARAM_PROFILE_INFO_REQ, spm1_92AppiSmsReadParamPofileInfoReq),                        \
      SPM_STAY(APPI_SMS_ABORT_REQ, nullptr), /* nothing to abort */                                                \
      SPM_STAY(CAPI_SMS_MEMORY_AVAIL_CNF, spm1_19CapiSmsMemoryAvailCnf),                                           \
      SPM_STAY(APPI_SMS_MESTORED_MSG_IND, spm1_MeStoredInd), SPM_STAY(APPI_SMS_MEROOM_IND, spm1_MeRoomInd),        \
      SPM_STAY(MOBI_SAP_BINARY_UPDATE_CNF, nullptr), SPM_STAY(MOBI_SMM_BINARY_UPDATE_CNF, nullptr),                \
      SPM_STAY(MOBI_SAP_BINARY_UPDATE_ERR, ForwardUpdateError),                                                    \
      SPM_STAY(MOBI_SMM_BINARY_UPDATE_ERR, ForwardUpdateError)

// Before EF SMS and EF SMSR are settled: a received message waits; a request without a row is
// answered, anything else reported (nothing else is kept for ever).
const t_OperationType a_spm_WaitForIdle[] = {CAPI_SMS_RECEIVE_IND, RTK_SAVE_LIST_END};
extern const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[] = {
    SPM_COMMON_ROWS,
    RTK_SAVE_ROW(a_spm_WaitForIdle),
    RTK_DEFAULT_ROW(AnyRequest, nullptr),
};

// Idle: received messages are taken; a request without a row of its own is answered.
extern const t_OperationDescriptor a_spm_InitWithSmsPpMtAndIdle[] = {
    SPM_ROW(CAPI_SMS_RECEIVE_IND, spm1_ReceiveInd),
    SPM_STAY(CAPI_SMS_TRANSMIT_CNF, nullptr),  // a late confirmation
    SPM_COMMON_ROWS,
    RTK_DEFAULT_ROW(AnyRequest, nullptr),
};

// Rows every working state shares: the services, list and status indications, then every
// other message waits.
extern const t_OperationDescriptor a_spm_WorkingCommon[] = {
    SPM_STAY(APPI_SMS_SERVICES_REQ, spm1_06AppiSmsServicesReq), SPM_STAY(SPV_LIST_INFO_IND, spm1_01SpvSmsListInfoInd),
    SPM_STAY(SPV_NEW_STATUS_IND, spm1_05SpvNewStatusInd),       RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(spm1_00UnexpectedEvent, nullptr),
};
// Shared tail for the states that serve nothing but their own answer. It has to be continued into
// after the specific rows, since its save row takes whatever is left.
extern const t_OperationDescriptor a_spm_SaveAll[] = {
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(spm1_00UnexpectedEvent, nullptr),
};

// Four answer rows because EF SMSS may be served by the SIM access process or by the SIM memory
// manager.
extern const t_OperationDescriptor a_spm_InitSmss[] = {
    SPM_ROW(MOBI_SAP_BINARY_READ_CNF, spm1_07SimBinaryReadCnfInitSmss),
    SPM_ROW(MOBI_SMM_BINARY_READ_CNF, spm1_07SimBinaryReadCnfInitSmss),
    SPM_ROW(MOBI_SAP_BINARY_READ_ERR, spm1_08SimError),
    SPM_ROW(MOBI_SMM_BINARY_READ_ERR, spm1_08SimError),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// A second start-init of the same file does not wait like other messages: it gives up the reading
// under way and starts it afresh.
extern const t_OperationDescriptor a_spm_InitSms[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_09SimRecordReadCnfInitSms),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_08SimError),
    SPM_ROW(SPV_SMS_START_INIT_SMS_REQ, spm1_47AbortInitWithSameInit),
    RTK_CONTINUE_ROW(a_spm_WorkingCommon),
};
extern const t_OperationDescriptor a_spm_InitSmsr[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_10SimRecordReadCnfInitSmsr),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_08SimError),
    SPM_ROW(SPV_SMS_START_INIT_SMSR_REQ, spm1_47AbortInitWithSameInit),
    RTK_CONTINUE_ROW(a_spm_WorkingCommon),
};
// Unlike EF SMS and EF SMSR, this file has a read confirmation from the SIM memory manager as
// well.
extern const t_OperationDescriptor a_spm_InitSmsp[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_12SimRecordReadCnfInitSmsp),
    SPM_ROW(MOBI_SMM_RECORD_READ_CNF, spm1_12SimRecordReadCnfInitSmsp),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_08SimError),
    SPM_ROW(SPV_SMS_START_INIT_SMSP_REQ, spm1_47AbortInitWithSameInit),
    RTK_CONTINUE_ROW(a_spm_WorkingCommon),
};
extern const t_OperationDescriptor a_spm_InitVmwi[] = {
    SPM_ROW(MOBI_SAP_BINARY_READ_CNF, spm1_38SimBinaryReadCnfInitVmwi),
    SPM_ROW(MOBI_SMM_BINARY_READ_CNF, spm1_38SimBinaryReadCnfInitVmwi),
    SPM_ROW(MOBI_SAP_BINARY_READ_ERR, spm1_08SimError),
    SPM_ROW(MOBI_SMM_BINARY_READ_ERR, spm1_08SimError),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// One record read is still outstanding when a reading is given up. Its answer, good or bad, must
// arrive here before the restart; otherwise it would be taken for the first record of the new
// reading.
extern const t_OperationDescriptor a_spm_InitSmsAborted[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_48RestartInitSmsSmsrSmsp),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_48RestartInitSmsSmsrSmsp),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// Same drain as for EF SMS. The restart handler finds the file from the answer itself, not from
// the state.
extern const t_OperationDescriptor a_spm_InitSmsrAborted[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_48RestartInitSmsSmsrSmsp),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_48RestartInitSmsSmsrSmsp),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// The extra row drains an answer from the SIM memory manager, which can also serve EF SMSP.
extern const t_OperationDescriptor a_spm_InitSmspAborted[] = {
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_48RestartInitSmsSmsrSmsp),
    SPM_ROW(MOBI_SMM_RECORD_READ_CNF, spm1_48RestartInitSmsSmsrSmsp),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_48RestartInitSmsSmsrSmsp),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// The waits of an operation: the answers to EF SMSS and EF VMWI writes, then everything
// else waits.
extern const t_OperationDescriptor a_spm_WorkWait[] = {
    SPM_STAY(MOBI_SAP_BINARY_UPDATE_CNF, nullptr),
    SPM_STAY(MOBI_SMM_BINARY_UPDATE_CNF, nullptr),
    SPM_STAY(MOBI_SAP_BINARY_UPDATE_ERR, ForwardUpdateError),
    SPM_STAY(MOBI_SMM_BINARY_UPDATE_ERR, ForwardUpdateError),
    RTK_CONTINUE_ROW(a_spm_SaveAll),
};
// A send begun before received messages may be taken: CAPI_SMS_RECEIVE_IND has no row here, so it
// falls to the save row and waits.
extern const t_OperationDescriptor a_spm_WaitCmrCnfForInit[] = {
    SPM_ROW(SPM_TIMER_SEND, spm1_SendTimerExpiry),
    SPM_ROW(CAPI_SMS_TRANSMIT_CNF, spm1_TransmitCnf),
    SPM_ROW(APPI_SMS_ABORT_REQ, spm1_62AppiSmsAbortReq),
    RTK_CONTINUE_ROW(a_spm_WorkWait),
};
// Adds just the reception row to the table above, so a message can arrive in the middle of a send.
// This nesting is what the deeper context and action slots are for.
extern const t_OperationDescriptor a_spm_WaitCmrCnfForIdle[] = {
    SPM_ROW(CAPI_SMS_RECEIVE_IND, spm1_ReceiveInd),
    RTK_CONTINUE_ROW(a_spm_WaitCmrCnfForInit),
};
// The restriction check of a send.
extern const t_OperationDescriptor a_spm_WaitRsp[] = {
    SPM_ROW(SPV_CHECK_RESTRICTION_CNF, spm1_39CheckRestrictionCnf),
    SPM_ROW(SPV_CHECK_RESTRICTION_ERR, spm1_40CheckRestrictionErr),
    SPM_ROW(APPI_SMS_PP_DATA_DOWNLOAD_RSP, spm1_33AppiSmsPpDownloadAnswer),
    SPM_ROW(APPI_SMS_PP_DATA_DOWNLOAD_RJT, spm1_33AppiSmsPpDownloadAnswer),
    SPM_ROW(APPI_SMS_ABORT_REQ, spm1_62AppiSmsAbortReq),
    RTK_CONTINUE_ROW(a_spm_WorkWait),
};
// An EF SMS write or read of a reception or a store request.
extern const t_OperationDescriptor a_spm_WaitSapCnfForSms[] = {
    SPM_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, spm1_13SimRecordUpdateCnfSms),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_18SimRecordReadCnfSms),
    SPM_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, spm1_SimErrorSms),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm1_SimErrorSms),
    RTK_CONTINUE_ROW(a_spm_WorkWait),
};
// A message handed to the handset's store: the network's answer waits for the store's.
extern const t_OperationDescriptor a_spm_WaitMeStored[] = {
    SPM_ROW(APPI_SMS_MESTORED_MSG_IND, spm1_MeStoredInd),
    SPM_ROW(SPM_TIMER_ME_STORE, spm1_MeStoreTimerExpiry),
    RTK_CONTINUE_ROW(a_spm_WorkWait),
};
// An EF SMSP write or read of a parameter request.
extern const t_OperationDescriptor a_spm_WaitSapCnfForSmsp[] = {
    SPM_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, spm1_28SimRecordUpdateCnfSmsp),
    SPM_ROW(MOBI_SMM_RECORD_UPDATE_CNF, spm1_28SimRecordUpdateCnfSmsp),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spm1_27SimRecordReadCnfSmsp),
    SPM_ROW(MOBI_SMM_RECORD_READ_CNF, spm1_27SimRecordReadCnfSmsp),
    SPM_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, spm4_SmspError),
    SPM_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spm4_SmspError),
    RTK_CONTINUE_ROW(a_spm_WorkWait),
};

namespace {
// The list handed to upv0_70UnexpectedEvent, closed by a null entry. It holds the tables used as
// states; shared tails such as a_spm_WorkWait and a_spm_SaveAll are left out. A new state table
// belongs here too.
const t_upv_FsmTable a_spm_Tables[] = {{a_spm_InitWithoutSmsPpMt},
                                       {a_spm_InitWithSmsPpMtAndIdle},
                                       {a_spm_InitSmss},
                                       {a_spm_InitSms},
                                       {a_spm_InitSmsr},
                                       {a_spm_InitSmsp},
                                       {a_spm_InitVmwi},
                                       {a_spm_InitSmsAborted},
                                       {a_spm_InitSmsrAborted},
                                       {a_spm_InitSmspAborted},
                                       {a_spm_WaitCmrCnfForInit},
                                       {a_spm_WaitCmrCnfForIdle},
                                       {a_spm_WaitRsp},
                                       {a_spm_WaitSapCnfForSms},
                                       {a_spm_WaitSapCnfForSmsp},
                                       {a_spm_WaitMeStored},
                                       {nullptr}};
}  // namespace

// Reports the event and returns nullptr, so the state stays as it was.
t_RtkState spm1_00UnexpectedEvent(t_RtkObject* pp_Obj) {
  upv0_70UnexpectedEvent(99, PROCESS_SPM, a_spm_Tables, pp_Obj);
  return nullptr;
}

// Brings the process to its start condition. The instance is created last, once the contexts,
// actions, images and kept requests are cleared.
void spm0_0InitProcess() {
  std::memset(a_spm_InitStatus, 0, sizeof a_spm_InitStatus);
  s_spm_Flags = {};
  v_spm_CurrentAction = v_spm_AbortedAction = v_spm_OldAction = v_spm_VeryOldAction = SPM_ACT_NONE;
  s_spm_RecepContext = s_spm_OldRecepContext = s_spm_VeryOldRecepContext = {};
  // With no records announced, the start-inits find zero records until SPV_LIST_INFO_IND brings
  // the real numbers.
  v_spm_NbSmsRecords = v_spm_NbSmsrRecords = v_spm_NbSmspRecords = 0;
  // Emptying means more than zeroing, as parts of the images must read 0xFF, so the images are
  // freed through the common routine.
  spm2_81FreeInfoOnSimFiles(UPV_EF_SMS);
  spm2_81FreeInfoOnSimFiles(SPM_EF_SMSR);
  spm2_81FreeInfoOnSimFiles(UPV_EF_SMSP);
  spm1_ResetOta();
  spm1_ResetKeptParamReq();
  upv0_4CreateInstance(PROCESS_SPM);
}
