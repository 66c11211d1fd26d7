// MM's state tables. Each state's own rows come first, then its save row (where
// the state saves anything) and a continue row to s_mm_CommonTable, whose
// default row reports an unexpected event. s_mm_Initial and
// s_mm_WaitSimPartialRead do not continue: they end with their own default row.
// What a state receives beyond its own rows and the common rows is reported
// as unexpected.
#include "upvsap.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

// The timer ids serve directly as operation codes: an expiry reaches MM as a message and is
// dispatched by a table row like any other, as with the MMA_T3212 rows below.
constexpr t_OperationType HPLMN_EXP = MMA_TMMA_HPLMN;
// Handled without a state change, and in no save list. Each table that continues to the common
// table gets its row there, and s_mm_Initial repeats the row because it does not continue.
constexpr t_OperationType FORB_LAI_EXP = MMA_TMMA_FORB_LAI;

// Save lists (ended by 0xFFFF).
constexpr t_OperationType s_mm_SaveHplmn[] = {HPLMN_EXP, RR_GET_HPLMN_CNF, RR_GET_HPLMN_REJ, RTK_SAVE_LIST_END};
// For s_mm_WaitRrConImsiDet. A new registration waits until the detach is over, and GMM's messages
// are kept for a state that has rows for them: MMGM_DETACH_CNF, for instance, is handled by
// mma10_35MmGmDetachCnf in s_mm_ImsiDetachPending.
constexpr t_OperationType s_mm_SaveImsiDet[] = {
    HPLMN_EXP,       RR_GET_HPLMN_CNF, RR_GET_HPLMN_REJ,       CAPI_REG_REGISTRATION_REQ,    MMGM_DETACH_CNF,
    MMGM_DETACH_IND, MMGM_LAU_REJ,     MMGM_COMBINED_PROC_IND, MMGM_T3312_WHILE_NO_CELL_IND, RTK_SAVE_LIST_END};
// For s_mm_LocUpdRejected. Entries that also have a common row (HPLMN_EXP, RR_GET_HPLMN_REJ,
// RR_GET_PLMN_CNF, RR_GET_PLMN_REJ, the partial refresh) are held back from it, because the save
// row stands before the continue row. Removing the partial refresh here would therefore let the
// common table refuse it at once. MMCM_REEST_REQ is absent because the table has its own row for
// it.
constexpr t_OperationType s_mm_SaveLocUpdRejected[] = {CAPI_REG_AVAIL_PLMN_REQ,
                                                       CAPI_REG_SET_PLMN_MODE_REQ,
                                                       CAPI_REG_SIM_REFRESH_PARTIAL_REQ,
                                                       MMCM_EST_EM_REQ,
                                                       HPLMN_EXP,
                                                       RR_GET_HPLMN_CNF,
                                                       RR_GET_HPLMN_REJ,
                                                       RR_GET_PLMN_CNF,
                                                       RR_GET_PLMN_REJ,
                                                       MMCM_EST_REQ,
                                                       CAPI_REG_REGISTRATION_REQ,
                                                       CAPI_REG_SIM_REFRESH_REQ,
                                                       MMGM_DETACH_CNF,
                                                       MMGM_DETACH_IND,
                                                       MMGM_LAU_REJ,
                                                       MMGM_COMBINED_PROC_IND,
                                                       MMGM_T3312_WHILE_NO_CELL_IND,
                                                       RTK_SAVE_LIST_END};
// For s_mm_MmConActive. Both kinds of SIM refresh wait for the end of the connection.
// RR_GET_PLMN_CNF and RR_GET_PLMN_REJ are left out, so the common rows handle them while the
// connection runs; registration and PLMN requests have own rows in the table.
constexpr t_OperationType s_mm_SaveMmConActive[] = {HPLMN_EXP,
                                                    RR_GET_HPLMN_CNF,
                                                    RR_GET_HPLMN_REJ,
                                                    MMGM_DETACH_CNF,
                                                    MMGM_DETACH_IND,
                                                    MMGM_LAU_REJ,
                                                    MMGM_COMBINED_PROC_IND,
                                                    MMGM_T3312_WHILE_NO_CELL_IND,
                                                    CAPI_REG_SIM_REFRESH_REQ,
                                                    CAPI_REG_SIM_REFRESH_PARTIAL_REQ,
                                                    RTK_SAVE_LIST_END};
// For s_mm_WaitNetCmd, where the network decides what comes next. RR_SYNC_IND is kept because
// s_mm_MmConActive is the one table with a row for it; one that arrives before the connection is
// confirmed would otherwise end in the default row as unexpected.
constexpr t_OperationType s_mm_SaveWaitNetCmd[] = {CAPI_REG_AVAIL_PLMN_REQ,
                                                   RR_SYNC_IND,
                                                   HPLMN_EXP,
                                                   RR_GET_HPLMN_CNF,
                                                   RR_GET_HPLMN_REJ,
                                                   RR_GET_PLMN_CNF,
                                                   RR_GET_PLMN_REJ,
                                                   MMCM_EST_REQ,
                                                   MMCM_EST_EM_REQ,
                                                   CAPI_REG_REGISTRATION_REQ,
                                                   CAPI_REG_SIM_REFRESH_REQ,
                                                   CAPI_REG_SIM_REFRESH_PARTIAL_REQ,
                                                   MMGM_DETACH_CNF,
                                                   MMGM_DETACH_IND,
                                                   MMGM_LAU_REJ,
                                                   MMGM_LAU_IND,
                                                   MMGM_COMBINED_PROC_IND,
                                                   MMGM_T3312_WHILE_NO_CELL_IND,
                                                   RTK_SAVE_LIST_END};
// For s_mm_WaitNetRelease. The one list here that names CAPI_REG_DEREGISTRATION_REQ: this state
// has no row for it, so the request waits for the state after the release, which chooses its own
// way of detaching. The CM requests are not listed because the table answers them itself.
constexpr t_OperationType s_mm_SaveWaitNetRelease[] = {CAPI_REG_DEREGISTRATION_REQ,
                                                       CAPI_REG_AVAIL_PLMN_REQ,
                                                       CAPI_REG_SIM_REFRESH_PARTIAL_REQ,
                                                       CAPI_REG_SIM_REFRESH_REQ,
                                                       CAPI_REG_REGISTRATION_REQ,
                                                       MMGM_DETACH_CNF,
                                                       MMGM_DETACH_IND,
                                                       MMGM_LAU_REJ,
                                                       MMGM_LAU_IND,
                                                       MMGM_COMBINED_PROC_IND,
                                                       MMGM_T3312_WHILE_NO_CELL_IND,
                                                       HPLMN_EXP,
                                                       RR_GET_HPLMN_CNF,
                                                       RR_GET_HPLMN_REJ,
                                                       RR_GET_PLMN_CNF,
                                                       RR_GET_PLMN_REJ,
                                                       RTK_SAVE_LIST_END};
// For s_mm_WaitForReest. New CM requests wait while the reestablishment is open, whereas
// MMCM_REEST_REQ has its own row. GMM's detach, reject and combined-procedure messages are missing
// on purpose: the table handles them at once.
constexpr t_OperationType s_mm_SaveWaitForReest[] = {
    CAPI_REG_AVAIL_PLMN_REQ, CAPI_REG_SET_PLMN_MODE_REQ, MMCM_EST_REQ,    MMCM_EST_EM_REQ, HPLMN_EXP,
    RR_GET_HPLMN_CNF,        RR_GET_HPLMN_REJ,           RR_GET_PLMN_CNF, RR_GET_PLMN_REJ, CAPI_REG_REGISTRATION_REQ,
    RTK_SAVE_LIST_END};
// For s_mm_WaitRrActiv. PLMN list and mode requests wait until a state that can carry them out.
// RR_GET_PLMN_CNF and RR_GET_PLMN_REJ are not held, so the answer to a running list search still
// reaches its common row.
constexpr t_OperationType s_mm_SaveWaitRrActiv[] = {CAPI_REG_AVAIL_PLMN_REQ,
                                                    CAPI_REG_SET_PLMN_MODE_REQ,
                                                    HPLMN_EXP,
                                                    RR_GET_HPLMN_CNF,
                                                    RR_GET_HPLMN_REJ,
                                                    MMGM_DETACH_CNF,
                                                    MMGM_DETACH_IND,
                                                    MMGM_LAU_REJ,
                                                    MMGM_COMBINED_PROC_IND,
                                                    MMGM_T3312_WHILE_NO_CELL_IND,
                                                    RTK_SAVE_LIST_END};
// For s_mm_WaitRrActiveReg. HPLMN_EXP is not listed, unlike in most lists here, so the common row
// runs mma11_05TimerToReturnHplmnExpired in this state; RR_GET_HPLMN_CNF has its own row as a
// camping result.
constexpr t_OperationType s_mm_SaveWaitRrActiveReg[] = {CAPI_REG_REGISTRATION_REQ, MMGM_DETACH_IND, MMGM_DETACH_CNF,
                                                        MMGM_LAU_REJ, RTK_SAVE_LIST_END};
// For s_mm_WaitRrConLocUpd. The full refresh waits for the end of the update, while the partial
// refresh is not listed and so goes to the common row that refuses it. The CM requests are taken
// by the table's own rows.
constexpr t_OperationType s_mm_SaveWaitRrConLocUpd[] = {CAPI_REG_AVAIL_PLMN_REQ,
                                                        HPLMN_EXP,
                                                        RR_GET_HPLMN_CNF,
                                                        RR_GET_HPLMN_REJ,
                                                        RR_GET_PLMN_CNF,
                                                        RR_GET_PLMN_REJ,
                                                        CAPI_REG_REGISTRATION_REQ,
                                                        CAPI_REG_SIM_REFRESH_REQ,
                                                        MMGM_DETACH_CNF,
                                                        MMGM_DETACH_IND,
                                                        MMGM_LAU_REJ,
                                                        MMGM_COMBINED_PROC_IND,
                                                        MMGM_T3312_WHILE_NO_CELL_IND,
                                                        RTK_SAVE_LIST_END};
// For s_mm_WaitRrConMmCon. Further CM requests wait until the first one has its RR connection. The
// PLMN requests and the full refresh are absent because the table refuses them with rows of its
// own.
constexpr t_OperationType s_mm_SaveWaitRrConMmCon[] = {MMCM_EST_REQ,
                                                       MMCM_EST_EM_REQ,
                                                       HPLMN_EXP,
                                                       RR_GET_HPLMN_CNF,
                                                       RR_GET_HPLMN_REJ,
                                                       RR_GET_PLMN_CNF,
                                                       RR_GET_PLMN_REJ,
                                                       CAPI_REG_REGISTRATION_REQ,
                                                       MMGM_DETACH_CNF,
                                                       MMGM_DETACH_IND,
                                                       MMGM_LAU_REJ,
                                                       MMGM_COMBINED_PROC_IND,
                                                       MMGM_T3312_WHILE_NO_CELL_IND,
                                                       RTK_SAVE_LIST_END};
// For s_mm_UpdinfReading. RR's activation results can arrive before the SIM files are read; they
// are kept so that the camping result is not lost, for a later state such as s_mm_WaitRrActiveReg,
// which has rows for all three.
constexpr t_OperationType s_mm_SaveUpdinfReading[] = {
    RR_ACT_CNF,       RR_ACT_REJ, RR_ACT_IND, HPLMN_EXP, RR_GET_HPLMN_CNF, RR_GET_HPLMN_REJ, CAPI_REG_REGISTRATION_REQ,
    RTK_SAVE_LIST_END};
// For s_mm_IdlePlmnNotAllow. T3212 has no common row, so without this entry the expiry would be
// reported as unexpected. Kept, it takes effect in a state with a row for it: in s_mm_IdleUpdated
// it runs mma30_05T3212Expired.
constexpr t_OperationType s_mm_SaveT3212[] = {MMA_T3212, RTK_SAVE_LIST_END};
// For s_mm_ImsiDetachPending: a registration asked for during the detach starts only after GMM's
// part is finished.
constexpr t_OperationType s_mm_SaveRegistration[] = {CAPI_REG_REGISTRATION_REQ, RTK_SAVE_LIST_END};
// For s_mm_LocUpdPending: the PLMN list search waits until GMM's combined procedure has ended.
constexpr t_OperationType s_mm_SaveAvailPlmn[] = {CAPI_REG_AVAIL_PLMN_REQ, RTK_SAVE_LIST_END};

}  // namespace

// Runs the handler with no next state in the row. Handlers of both row kinds have the same
// signature, so the compiler does not notice a wrong choice between this macro and MM_RETURNED.
// The choice belongs to the row and not to the handler: mma20_04MmGmCombinedProcInd stands under
// MM_RETURNED in the idle states and under MM_STAY in s_mm_LocUpdPending.
#define MM_STAY(op, handler) RTK_ROW(op, handler, nullptr)
// The next state is the table the handler returns, so such a handler has to return a valid table
// on each of its paths.
#define MM_RETURNED(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
// Consumes the message without a handler. Such a row is needed for messages that may arrive late
// or twice; without it they would fall through to the default row and be reported.
#define MM_IGNORE(op) RTK_ROW(op, nullptr, nullptr)
// Has to be the last row: the common table ends in a default row, so nothing placed after it could
// be reached.
#define MM_TO_COMMON RTK_CONTINUE_ROW(s_mm_CommonTable)

// CM requests answered by the state (started, saved or refused).
#define MM_CM_REQUESTS                                                                               \
  MM_RETURNED(MMCM_EST_REQ, mma12_01MmCmEstReq), MM_RETURNED(MMCM_EST_EM_REQ, mma12_02MmCmEstEmReq), \
      MM_RETURNED(MMCM_REEST_REQ, mma12_03MmCmReestReq)

// GMM's answers to a combined procedure and the network's detach.
#define MM_GMM_CAUSES MM_RETURNED(MMGM_DETACH_IND, mma20_01MmGmDetachInd), MM_RETURNED(MMGM_LAU_REJ, mma20_02MmGmLauRej)

// A const object at namespace scope has internal linkage in C++ unless it is declared extern. The
// tables need external linkage because a state is identified by its table's address, which
// handlers in other sources return.
extern const t_OperationDescriptor s_mm_CommonTable[];

// A state overrides one of these rows with a row or save entry of its own, which comes before the
// continue row. Example: MMCM_REL_REQ stays in the state here, but s_mm_MmConActive handles it
// with mma15_03MmCmRelReq and may leave. RR_GET_HPLMN_CNF has no row here, so a state that can
// receive it must handle or save it itself. A change in this table affects each state that
// continues to it.
extern const t_OperationDescriptor s_mm_CommonTable[] = {
    MM_STAY(MMCM_REL_REQ, mma10_15MmCmRelReq),
    MM_STAY(FORB_LAI_EXP, mma10_33ForbLaiTimerExpired),
    MM_RETURNED(HPLMN_EXP, mma11_05TimerToReturnHplmnExpired),
    MM_STAY(RR_GET_HPLMN_REJ, mma11_10RrgetHPlmnRej),
    MM_STAY(CAPI_REG_UPD_SEL_PLMN_REQ, mma10_16CapiRegUpdSelPlmnReq),
    MM_RETURNED(RR_GET_PLMN_CNF, mma11_06RrGetPlmnCnf),
    MM_STAY(RR_GET_PLMN_REJ, mma11_07RrgetPlmnRej),
    MM_STAY(RR_ABORT_CNF, mma10_26RrAbortCnf),
    MM_STAY(CAPI_REG_GET_PLMN_ABORT_REQ, mma10_12RrGetPlmnAbortReq),
    MM_STAY(CAPI_REG_GO_BACK_LAST_PLMN_REQ, mma10_21DoNothing),
    MM_STAY(MOBI_SAP_BINARY_UPDATE_CNF, mma10_21DoNothing),
    MM_RETURNED(MOBI_SAP_BINARY_READ_ERR, mma10_13MobiSapBinaryReadErr),
    MM_STAY(MOBI_SAP_BINARY_UPDATE_ERR, mma10_22MobiSapBinaryUpdErr),
    MM_STAY(MOBI_SAP_RUN_GSM_ALGO_ERR, mma10_22MobiSapBinaryUpdErr),
    MM_STAY(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_25CapiRejectRegistrationReq),
    RTK_DEFAULT_ROW(mma11_11OtherwiseEvent, nullptr),
};

// MM not started: waits for the first registration request.
extern const t_OperationDescriptor s_mm_Initial[] = {
    MM_STAY(FORB_LAI_EXP, mma10_33ForbLaiTimerExpired),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma22_02CapiRegDeregistrationReq),
    MM_STAY(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_25CapiRejectRegistrationReq),
    MM_RETURNED(CAPI_REG_REGISTRATION_REQ, mma22_01CapiRegRegistrationReq),
    MM_IGNORE(RR_ACT_IND),
    MM_IGNORE(RR_ACT_REJ),
    MM_IGNORE(MOBI_SAP_BINARY_READ_CNF),
    MM_IGNORE(MOBI_SAP_BINARY_UPDATE_CNF),
    MM_IGNORE(MOBI_SAP_BINARY_UPDATE_ERR),
    MM_IGNORE(MMGM_DETACH_CNF),
    RTK_SAVE_ROW(s_mm_SaveHplmn),
    RTK_DEFAULT_ROW(mma11_11OtherwiseEvent, nullptr),
};

// Reading MM's SIM files after a registration request or a refresh.
extern const t_OperationDescriptor s_mm_UpdinfReading[] = {
    MM_RETURNED(MOBI_SAP_BINARY_READ_CNF, mma31_05MobiSapBinaryReadCnf),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_CM_REQUESTS,
    MM_IGNORE(MMGM_DETACH_CNF),
    RTK_SAVE_ROW(s_mm_SaveUpdinfReading),
    MM_TO_COMMON,
};

// Re-reading one SIM file after a partial refresh: everything else waits.
extern const t_OperationDescriptor s_mm_WaitSimPartialRead[] = {
    MM_RETURNED(MOBI_SAP_BINARY_READ_CNF, mma37_01MobiSapBinaryReadCnf),
    MM_RETURNED(MOBI_SAP_BINARY_READ_ERR, mma37_02MobiSapBinaryReadErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(mma11_11OtherwiseEvent, nullptr),
};

// Limited service. A late MOBI_SAP_BINARY_READ_CNF from a reading that was broken off is dropped
// here, since its data is no longer wanted. CM requests still go to the shared handlers, which
// answer an emergency call separately from a normal one.
extern const t_OperationDescriptor s_mm_WaitRrActiv[] = {
    MM_RETURNED(RR_ACT_REJ, mma26_01RrActRej),
    MM_IGNORE(RR_ACT_IND),
    MM_IGNORE(MOBI_SAP_BINARY_READ_CNF),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_12DeregWaitRrActiv),
    MM_CM_REQUESTS,
    RTK_SAVE_ROW(s_mm_SaveWaitRrActiv),
    MM_TO_COMMON,
};
// Waits for the camping result after a registration request. RR_ACT_IND has a handler apart from
// the confirmations because it also completes an RR_ACT_CNF that was put aside while the cell's
// network mode was unknown. T3212's expiry keeps the state, as no update can start before RR is
// active.
extern const t_OperationDescriptor s_mm_WaitRrActiveReg[] = {
    MM_RETURNED(RR_ACT_CNF, mma27_01RrActCnfOrGetHplmnCnf),
    MM_RETURNED(RR_GET_HPLMN_CNF, mma27_01RrActCnfOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_IND, mma27_03RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma27_02RrActRej),
    MM_IGNORE(RR_RELEASE_IND),
    MM_STAY(MMA_T3212, mma27_04T3212Expired),
    MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_20AccCapiRegAvailPlmnReq),
    MM_RETURNED(CAPI_REG_SET_PLMN_MODE_REQ, mma10_18AccCapiSetPlmnModeReq),
    MM_RETURNED(CAPI_REG_GO_BACK_LAST_PLMN_REQ, mma10_31GoBackLastPlmn),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_CM_REQUESTS,
    RTK_SAVE_ROW(s_mm_SaveWaitRrActiveReg),
    MM_TO_COMMON,
};
// Cell results are handled without leaving the state. It is left through the rows whose handler
// returns the next state: a new PLMN mode, a deregistration, a CM request, or one of the common
// rows of that kind.
extern const t_OperationDescriptor s_mm_RegOrEmCall[] = {
    MM_STAY(RR_ACT_IND, mma25_02RrActIndOrCnf),
    MM_STAY(RR_ACT_CNF, mma25_02RrActIndOrCnf),
    MM_STAY(RR_ACT_REJ, mma25_01RrActRej),
    MM_IGNORE(RR_RELEASE_IND),
    MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_20AccCapiRegAvailPlmnReq),
    MM_RETURNED(CAPI_REG_SET_PLMN_MODE_REQ, mma10_18AccCapiSetPlmnModeReq),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_13DeregRegOrEmCall),
    MM_CM_REQUESTS,
    RTK_SAVE_ROW(s_mm_SaveHplmn),
    MM_TO_COMMON,
};
// The two rows belong together: the refresh can lead to a GMM detach, and its confirmation lets MM
// register again. With only the first row in a table, the confirmation would be reported as
// unexpected and the new registration would not follow.
#define MM_REFRESH                                                     \
  MM_RETURNED(CAPI_REG_SIM_REFRESH_REQ, mma10_34CapiRegSimRefreshReq), \
      MM_RETURNED(MMGM_DETACH_CNF, mma10_35MmGmDetachCnf)

// For states that accept both requests. The list search leaves the state as it is, while a new
// selection mode can start a registration and so returns the next state. States that must refuse
// the mode change write the rows out, as s_mm_IdleNoImsi does.
#define MM_PLMN_REQUESTS                                            \
  MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_20AccCapiRegAvailPlmnReq), \
      MM_RETURNED(CAPI_REG_SET_PLMN_MODE_REQ, mma10_18AccCapiSetPlmnModeReq)

// Expands to five rows. The handler argument covers the three cell messages only; the expiries of
// T3212 and T3211 go to the same handlers in both tables that use the macro.
#define MM_CELL_CHANGES(handler)                                                                              \
  MM_RETURNED(RR_ACT_IND, handler), MM_RETURNED(RR_ACT_CNF, handler), MM_RETURNED(RR_GET_HPLMN_CNF, handler), \
      MM_RETURNED(MMA_T3212, mma30_05T3212Expired), MM_RETURNED(MMA_T3211, mma30_06T3211Expired)

// No save row: what other states have saved is dealt with here. Example: HPLMN_EXP arriving in
// s_mm_WaitRrConLocUpd is saved; once MM is back in this state the message passes the own rows and
// the common row runs mma11_05TimerToReturnHplmnExpired.
extern const t_OperationDescriptor s_mm_IdleUpdated[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_14DeregIdleUpdated),
    MM_CM_REQUESTS,
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_REFRESH,
    MM_CELL_CHANGES(mma30_04RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_REJ, mma30_07RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma30_08RrEstablishInd),
    MM_RETURNED(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_32CapiRegSimRefreshPartialReq),
    MM_PLMN_REQUESTS,
    MM_TO_COMMON};
// Has the same rows as s_mm_IdleUpdated and differs in three handlers: deregistration, cell change
// and RR_ACT_REJ. A row added to one of the two tables usually belongs in the other as well.
extern const t_OperationDescriptor s_mm_IdleNotUpdated[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_11DeregIdleNotUpdated),
    MM_CM_REQUESTS,
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_REFRESH,
    MM_CELL_CHANGES(mma21_02RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_REJ, mma21_04RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma30_08RrEstablishInd),
    MM_RETURNED(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_32CapiRegSimRefreshPartialReq),
    MM_PLMN_REQUESTS,
    MM_TO_COMMON};
// Without an IMSI there is nothing to register, so registration and mode change are refused, while
// the PLMN list can still be asked for. Cell data is taken without a change of state; a full SIM
// refresh is a way out. GMM's detach and reject rows are absent.
extern const t_OperationDescriptor s_mm_IdleNoImsi[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_CM_REQUESTS,
    MM_REFRESH,
    MM_STAY(CAPI_REG_REGISTRATION_REQ, mma10_28CapiRejectRegistrationReq),
    MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_20AccCapiRegAvailPlmnReq),
    MM_STAY(CAPI_REG_SET_PLMN_MODE_REQ, mma10_17RejCapiSetPlmnModeReq),
    MM_STAY(RR_ACT_IND, mma18_06RrActIndOrCnf),
    MM_STAY(RR_ACT_CNF, mma18_06RrActIndOrCnf),
    MM_STAY(RR_ACT_REJ, mma18_07RrActRej),
    RTK_SAVE_ROW(s_mm_SaveHplmn),
    MM_TO_COMMON,
};
// A cell change is the usual way out, as another cell may lie in an allowed location area.
// MMGM_LAU_IND is accepted because GMM can report an update of its own. A partial SIM refresh has
// no row here and is refused by the common table.
extern const t_OperationDescriptor s_mm_IdleLaNotAllow[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_CM_REQUESTS,
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_LAU_IND, mma20_03MmGmLauCnfOrInd),
    MM_REFRESH,
    MM_RETURNED(RR_ACT_IND, mma19_01RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_CNF, mma19_01RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_GET_HPLMN_CNF, mma19_01RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_REJ, mma19_02RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma30_08RrEstablishInd),
    MM_PLMN_REQUESTS,
    MM_TO_COMMON};
// The own row for CAPI_REG_GO_BACK_LAST_PLMN_REQ matters: the common row for it does nothing, so
// without this one the user could not return to the previous PLMN after a failed manual selection.
extern const t_OperationDescriptor s_mm_IdlePlmnNotAllow[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_CM_REQUESTS,
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_LAU_IND, mma20_03MmGmLauCnfOrInd),
    MM_REFRESH,
    MM_RETURNED(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_32CapiRegSimRefreshPartialReq),
    MM_PLMN_REQUESTS,
    MM_RETURNED(CAPI_REG_GO_BACK_LAST_PLMN_REQ, mma10_31GoBackLastPlmn),
    MM_RETURNED(RR_ACT_IND, mma20_01RrActIndOrCnfOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_CNF, mma20_01RrActIndOrCnfOrGetHplmnCnf),
    MM_RETURNED(RR_GET_HPLMN_CNF, mma20_01RrActIndOrCnfOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_REJ, mma20_05RrActRej),
    RTK_SAVE_ROW(s_mm_SaveT3212),
    MM_TO_COMMON};
// Shares the handlers for RR_ACT_REJ, registration and full refresh with s_mm_LocUpdPending, so a
// change to one of these mma35 handlers has to suit both states. GMM's detach confirmation goes to
// mma33_04MmGmDetachCnf and not to the handler paired with it in MM_REFRESH.
extern const t_OperationDescriptor s_mm_IdleNoService[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_10DeregUpdSimAndDetach),
    MM_RETURNED(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_32CapiRegSimRefreshPartialReq),
    MM_RETURNED(RR_ACT_IND, mma33_01RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_GET_HPLMN_CNF, mma33_01RrActIndOrGetHplmnCnf),
    MM_RETURNED(RR_ACT_REJ, mma35_02RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma33_03RrEstablishInd),
    MM_CM_REQUESTS,
    MM_RETURNED(MMGM_DETACH_CNF, mma33_04MmGmDetachCnf),
    MM_GMM_CAUSES,
    MM_RETURNED(CAPI_REG_SIM_REFRESH_REQ, mma35_05CapiRegSimRefreshReq),
    MM_RETURNED(CAPI_REG_REGISTRATION_REQ, mma35_04CapiRegRegistrationReq),
    MM_PLMN_REQUESTS,
    MM_TO_COMMON};
// Three own rows can leave the state: the RR connection is confirmed, it is released, or T3210
// expires. CM requests and a deregistration are taken without leaving, so the update under way is
// not cut off. T3212's expiry is only noted, as an update is already running.
extern const t_OperationDescriptor s_mm_WaitRrConLocUpd[] = {
    MM_RETURNED(RR_ESTABLISH_CNF, mma28_01RrEstablishCnf),
    MM_RETURNED(RR_RELEASE_IND, mma28_02RrReleaseInd),
    MM_STAY(RR_ACT_IND, mma28_03RrActInd),
    MM_RETURNED(MMA_T3210, mma28_04T3210Expired),
    MM_STAY(MMA_T3212, mma27_04T3212Expired),
    MM_STAY(MMCM_EST_REQ, mma28_05MmCmEstReq),
    MM_STAY(MMCM_EST_EM_REQ, mma28_06MmCmEstEmReq),
    MM_STAY(MMCM_REEST_REQ, mma28_07MmCmReestReq),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma28_08CapiRegDeregistrationReq),
    RTK_SAVE_ROW(s_mm_SaveWaitRrConLocUpd),
    MM_TO_COMMON};
// Release, abort indication and abort confirmation share one handler, so each way of losing the
// connection ends the procedure alike. The expiries of T3210 and T3240 keep the state; it is left
// when RR's release or abort message follows. MMCM_REL_REQ needs its own row because the common
// one cannot change the state.
extern const t_OperationDescriptor s_mm_WaitNetCmd[] = {
    MM_RETURNED(RR_DATA_IND, mma16_02RrDataInd),
    MM_RETURNED(RR_RELEASE_IND, mma16_03RrReleaseOrAbort),
    MM_RETURNED(RR_ABORT_IND, mma16_03RrReleaseOrAbort),
    MM_RETURNED(RR_ABORT_CNF, mma16_03RrReleaseOrAbort),
    MM_STAY(MMA_T3210, mma16_04ConnectionTimerExpired),
    MM_STAY(MMA_T3240, mma16_04ConnectionTimerExpired),
    MM_STAY(MOBI_SAP_RUN_GSM_ALGO_CNF, mma10_14MobiSapRunGsmAlgoCnf),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma16_05CapiRegDeregistrationReq),
    MM_RETURNED(RR_CIPH_IND, mma16_06RrCiphInd),
    MM_RETURNED(MMCM_REL_REQ, mma29_07MmCmRelReq),
    MM_IGNORE(MMCM_REEST_REQ),
    MM_IGNORE(MMA_T3211),
    RTK_SAVE_ROW(s_mm_SaveWaitNetCmd),
    MM_TO_COMMON};
// Ends in two steps. The release or abort keeps the state; only RR_ACT_IND or RR_ACT_REJ, which
// tells whether a cell is available, yields the next one. The rows must stay split this way, since
// the state after the reject depends on that cell.
extern const t_OperationDescriptor s_mm_LocUpdRejected[] = {
    MM_STAY(RR_RELEASE_IND, mma14_01RrReleaseIndOrAbortInd),
    MM_STAY(RR_ABORT_IND, mma14_01RrReleaseIndOrAbortInd),
    MM_STAY(RR_ABORT_CNF, mma14_01RrReleaseIndOrAbortInd),
    MM_RETURNED(RR_ACT_IND, mma14_02RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma14_05RrActRej),
    MM_STAY(MMA_T3240, mma16_04ConnectionTimerExpired),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma14_04CapiRegDeregistrationReq),
    MM_STAY(MMCM_REEST_REQ, mma14_06MmCmReestReq),
    RTK_SAVE_ROW(s_mm_SaveLocUpdRejected),
    MM_TO_COMMON};
// RR_ABORT_CNF has its own handler and can leave the state, while a release or abort indication
// keeps it until RR reports its cell. RR_ESTABLISH_CNF and RR_CIPH_IND may cross with the release
// and are dropped.
extern const t_OperationDescriptor s_mm_WaitNetRelease[] = {
    MM_RETURNED(RR_DATA_IND, mma17_01RrDataInd),
    MM_STAY(RR_RELEASE_IND, mma17_02RrReleaseOrAbortInd),
    MM_STAY(RR_ABORT_IND, mma17_02RrReleaseOrAbortInd),
    MM_RETURNED(RR_ABORT_CNF, mma17_04RrAbortCnf),
    MM_RETURNED(RR_ACT_IND, mma17_03RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma17_06RrActRej),
    MM_STAY(MMA_T3240, mma16_04ConnectionTimerExpired),
    MM_RETURNED(MMA_T3220, mma17_05T3220Expired),
    MM_STAY(MOBI_SAP_RUN_GSM_ALGO_CNF, mma10_14MobiSapRunGsmAlgoCnf),
    MM_STAY(MMCM_EST_REQ, mma17_07MmCmEstReq),
    MM_STAY(MMCM_EST_EM_REQ, mma28_06MmCmEstEmReq),
    MM_STAY(MMCM_REEST_REQ, mma28_07MmCmReestReq),
    MM_IGNORE(RR_CIPH_IND),
    MM_IGNORE(RR_ESTABLISH_CNF),
    MM_IGNORE(MMA_T3211),
    RTK_SAVE_ROW(s_mm_SaveWaitNetRelease),
    MM_TO_COMMON};
// Waits for T3213 before the next attempt. A reestablishment request is treated as a normal
// connection request here, while an emergency call has its own handler. GMM's messages are handled
// at once and only the HPLMN search is put off, because no RR connection is running.
extern const t_OperationDescriptor s_mm_RandAccFailled[] = {
    MM_RETURNED(MMA_T3213, mma12_02T3213Expired),
    MM_STAY(RR_ACT_IND, mma28_03RrActInd),
    MM_STAY(RR_ACT_CNF, mma28_03RrActInd),
    MM_RETURNED(MMCM_EST_REQ, mma12_03MmCmEstReq),
    MM_RETURNED(MMCM_REEST_REQ, mma12_03MmCmEstReq),
    MM_RETURNED(MMCM_EST_EM_REQ, mma10_24MmCmEstEmReq),
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma12_04CapiRegDeregistrationReq),
    MM_RETURNED(CAPI_REG_SIM_REFRESH_PARTIAL_REQ, mma10_32CapiRegSimRefreshPartialReq),
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_RETURNED(MMGM_DETACH_CNF, mma20_05MmGmDetachCnfRandAcc),
    RTK_SAVE_ROW(s_mm_SaveHplmn),
    MM_TO_COMMON};
// PLMN requests and the full refresh are refused and not saved, so the requester is not kept
// waiting for the length of a call. MMCM_REL_REQ overrides the common row because giving up the
// request can end the state. T3212's expiry is only noted.
extern const t_OperationDescriptor s_mm_WaitRrConMmCon[] = {
    MM_STAY(MMA_T3212, mma27_04T3212Expired),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma28_08CapiRegDeregistrationReq),
    MM_RETURNED(RR_ESTABLISH_CNF, mma29_01RrEstablishCnf),
    MM_RETURNED(RR_ESTABLISH_IND, mma29_02RrEstablishInd),
    MM_RETURNED(RR_RELEASE_IND, mma29_03RrReleaseInd),
    MM_RETURNED(MMA_T3230, mma29_04T3230Expired),
    MM_STAY(RR_ACT_IND, mma29_05RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma29_06RrActRej),
    MM_RETURNED(MMCM_REL_REQ, mma29_07MmCmRelReq),
    MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_19RejCapiRegAvailPlmnReq),
    MM_STAY(CAPI_REG_SET_PLMN_MODE_REQ, mma10_17RejCapiSetPlmnModeReq),
    MM_STAY(CAPI_REG_SIM_REFRESH_REQ, mma10_27CapiRejectSimRefreshReq),
    MM_IGNORE(MMCM_REEST_REQ),
    MM_IGNORE(MMA_T3211),
    RTK_SAVE_ROW(s_mm_SaveWaitRrConMmCon),
    MM_TO_COMMON};
// The only table with rows for MMCM_DATA_REQ and RR_SYNC_IND. Further CM requests keep the state,
// as they run over the same RR connection. A release request returns the next state, because the
// connection may be the last one.
extern const t_OperationDescriptor s_mm_MmConActive[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma15_12CapiRegDeregistrationReq),
    MM_RETURNED(RR_DATA_IND, mma15_01RrDataInd),
    MM_STAY(MMCM_DATA_REQ, mma15_02MmCmDataReq),
    MM_RETURNED(MMCM_REL_REQ, mma15_03MmCmRelReq),
    MM_STAY(MMCM_EST_REQ, mma15_04MmCmEstReq),
    MM_STAY(MMCM_EST_EM_REQ, mma15_05MmCmEstEmReq),
    MM_RETURNED(MMCM_REEST_REQ, mma15_06MmCmReestReq),
    MM_RETURNED(RR_CIPH_IND, mma15_07RrCiphInd),
    MM_STAY(RR_SYNC_IND, mma15_08RrSyncInd),
    MM_RETURNED(MMA_T3230, mma15_09T3230Expired),
    MM_STAY(MMA_T3240, mma16_04ConnectionTimerExpired),
    MM_RETURNED(RR_ABORT_IND, mma15_10RrAbortInd),
    MM_RETURNED(RR_RELEASE_IND, mma15_11RrReleaseInd),
    MM_STAY(MOBI_SAP_RUN_GSM_ALGO_CNF, mma10_14MobiSapRunGsmAlgoCnf),
    MM_STAY(CAPI_REG_REGISTRATION_REQ, mma15_13CapiRegRegistrationReq),
    MM_STAY(CAPI_REG_AVAIL_PLMN_REQ, mma10_19RejCapiRegAvailPlmnReq),
    MM_STAY(CAPI_REG_SET_PLMN_MODE_REQ, mma10_17RejCapiSetPlmnModeReq),
    MM_IGNORE(MMA_T3211),
    RTK_SAVE_ROW(s_mm_SaveMmConActive),
    MM_TO_COMMON};
// The RR connection is lost and CM may ask to restore it. A cell message, a network establishment,
// CM's release request or a GMM message can end the wait. The full refresh is refused here, and
// the partial one is refused through the common table.
extern const t_OperationDescriptor s_mm_WaitForReest[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma24_08CapiRegDeregistrationReq),
    MM_RETURNED(MMCM_REEST_REQ, mma24_01MmCmReestReq),
    MM_RETURNED(MMCM_REL_REQ, mma24_02MmCmRelReq),
    MM_RETURNED(RR_ACT_IND, mma24_05RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma24_06RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma24_07RrEstablishInd),
    MM_RETURNED(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_RETURNED(MMGM_DETACH_CNF, mma24_09MmGmDetachCnf),
    MM_GMM_CAUSES,
    MM_STAY(CAPI_REG_SIM_REFRESH_REQ, mma10_27CapiRejectSimRefreshReq),
    RTK_SAVE_ROW(s_mm_SaveWaitForReest),
    MM_TO_COMMON};
// A second deregistration keeps the state, since the detach is already running. Normal and
// emergency requests share one handler. T3220 bounds the wait: if RR neither confirms nor
// releases, its expiry still leads out of the state.
extern const t_OperationDescriptor s_mm_WaitRrConImsiDet[] = {
    MM_RETURNED(RR_ESTABLISH_CNF, mma13_01RrEstablishCnf),
    MM_RETURNED(RR_ESTABLISH_IND, mma13_02RrEstablishInd),
    MM_RETURNED(RR_RELEASE_IND, mma13_03RrReleaseInd),
    MM_RETURNED(RR_ACT_REJ, mma13_04RrActRej),
    MM_STAY(RR_ACT_IND, mma28_03RrActInd),
    MM_RETURNED(MMA_T3220, mma13_05T3220Expired),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma13_06CapiRegDeregistrationReq),
    MM_STAY(MMCM_EST_REQ, mma13_07MmCmEstReq),
    MM_STAY(MMCM_EST_EM_REQ, mma13_07MmCmEstReq),
    MM_STAY(MMCM_REEST_REQ, mma13_08MmCmReestReq),
    RTK_SAVE_ROW(s_mm_SaveImsiDet),
    MM_TO_COMMON};
// GMM carries the detach, so the ways out are GMM's messages and not RR's. MMGM_DETACH_CNF goes to
// the handler used after a refresh. mma20_04MmGmCombinedProcInd stands under MM_STAY here, so its
// result does not set the state as it does in the idle tables.
extern const t_OperationDescriptor s_mm_ImsiDetachPending[] = {
    MM_RETURNED(MMGM_DETACH_CNF, mma10_35MmGmDetachCnf),
    MM_GMM_CAUSES,
    MM_RETURNED(MMGM_LAU_IND, mma20_03MmGmLauCnfOrInd),
    MM_STAY(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_STAY(CAPI_REG_DEREGISTRATION_REQ, mma13_16DeregNoted),
    MM_STAY(MMCM_EST_REQ, mma13_07MmCmEstReq),
    MM_STAY(MMCM_EST_EM_REQ, mma13_07MmCmEstReq),
    MM_STAY(MMCM_REEST_REQ, mma13_08MmCmReestReq),
    RTK_SAVE_ROW(s_mm_SaveRegistration),
    MM_TO_COMMON};
// GMM carries the location update and this is the only table with a row for MMGM_LAU_CNF.
// MMGM_LAU_IND shares its handler, so an update reported without a request ends the same way.
// MMGM_T3312_WHILE_NO_CELL_IND is dropped here, while other tables save it.
extern const t_OperationDescriptor s_mm_LocUpdPending[] = {
    MM_RETURNED(CAPI_REG_DEREGISTRATION_REQ, mma13_15DeregLocUpdPending),
    MM_RETURNED(MMGM_LAU_CNF, mma20_03MmGmLauCnfOrInd),
    MM_RETURNED(MMGM_LAU_IND, mma20_03MmGmLauCnfOrInd),
    MM_GMM_CAUSES,
    MM_STAY(MMGM_COMBINED_PROC_IND, mma20_04MmGmCombinedProcInd),
    MM_IGNORE(MMGM_T3312_WHILE_NO_CELL_IND),
    MM_RETURNED(RR_ACT_IND, mma35_01RrActInd),
    MM_RETURNED(RR_ACT_REJ, mma35_02RrActRej),
    MM_RETURNED(RR_ESTABLISH_IND, mma35_03RrEstablishInd),
    MM_CM_REQUESTS,
    MM_RETURNED(CAPI_REG_SIM_REFRESH_REQ, mma35_05CapiRegSimRefreshReq),
    MM_RETURNED(CAPI_REG_REGISTRATION_REQ, mma35_04CapiRegRegistrationReq),
    MM_RETURNED(CAPI_REG_SET_PLMN_MODE_REQ, mma10_18AccCapiSetPlmnModeReq),
    MM_RETURNED(CAPI_REG_GO_BACK_LAST_PLMN_REQ, mma10_31GoBackLastPlmn),
    RTK_SAVE_ROW(s_mm_SaveAvailPlmn),
    MM_TO_COMMON};

namespace {

// Ties a state table to what is reported about it outside MM.
struct t_mma_StateName {
  // The table's address is the state's identity; its contents are not compared.
  const t_OperationDescriptor* p_Table;
  // Four characters, the same width as the "----" given for an unknown state.
  const char* p_Code;
  // Unique and from 1 upwards, because 0 means that the table is not an MM state.
  u8 v_ErrorIndex;
};
// A new state needs an entry here with an unused index. Nothing checks this when compiling: a
// forgotten one shows up only as "----" and index 0. The indexes do not follow the order of the
// entries, so they are written out and must not be derived from the position. s_mm_CommonTable has
// no entry since it is only continued to.
const t_mma_StateName k_StateNames[] = {
    {s_mm_Initial, "MIni", 11},           {s_mm_UpdinfReading, "MUir", 19},   {s_mm_WaitSimPartialRead, "M---", 23},
    {s_mm_WaitRrActiv, "MWra", 14},       {s_mm_WaitRrActiveReg, "MWrg", 15}, {s_mm_RegOrEmCall, "MRec", 13},
    {s_mm_IdleUpdated, "MIdl", 18},       {s_mm_IdleNotUpdated, "MInu", 10},  {s_mm_IdleNoImsi, "MIno", 7},
    {s_mm_IdleLaNotAllow, "MIla", 8},     {s_mm_IdlePlmnNotAllow, "MIpn", 9}, {s_mm_IdleNoService, "MIns", 20},
    {s_mm_WaitRrConLocUpd, "MWrl", 16},   {s_mm_WaitNetCmd, "MWnc", 5},       {s_mm_LocUpdRejected, "MLur", 3},
    {s_mm_WaitNetRelease, "MWnr", 6},     {s_mm_RandAccFailled, "MRaf", 1},   {s_mm_WaitRrConMmCon, "MWrm", 17},
    {s_mm_MmConActive, "MAct", 4},        {s_mm_WaitForReest, "MWre", 12},    {s_mm_WaitRrConImsiDet, "MDwr", 2},
    {s_mm_ImsiDetachPending, "MDpn", 21}, {s_mm_LocUpdPending, "MLup", 22},
};

// Linear search by table address. The result points into the constant array, so it stays valid and
// the caller does not free it.
const t_mma_StateName* NameOf(t_RtkState pp_State) {
  // The reference is needed: with a copy, the address returned below would be that of a local
  // object.
  for (const t_mma_StateName& s : k_StateNames)
    if (s.p_Table == pp_State) return &s;
  // Reached for a null state and for a table without an entry such as s_mm_CommonTable; both
  // callers test for it.
  return nullptr;
}

}  // namespace

// Asks the kernel and not a variable of MM's own, so the answer follows the state changes made
// through the tables.
t_RtkState mma11_15ActiveState() {
  // Preset to null, so that a call which writes no state gives null, and the lookups then yield 0
  // or "----".
  t_RtkState state = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_MM, &state);
  return state;
}

// Example: s_mm_WaitNetCmd gives 5, while null or s_mm_CommonTable gives 0.
u8 mma11_14StateErrorIndex(t_RtkState pp_State) {
  const t_mma_StateName* s = NameOf(pp_State);
  return s != nullptr ? s->v_ErrorIndex : 0;
}

// Looks up the state at the moment of the call; in s_mm_IdleUpdated it returns "MIdl". The result
// is a string literal, so it can be kept but must not be changed or freed.
const char* mma99_02GetMMState() {
  const t_mma_StateName* s = NameOf(mma11_15ActiveState());
  return s != nullptr ? s->p_Code : "----";
}
