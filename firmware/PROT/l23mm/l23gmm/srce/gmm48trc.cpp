// GMM's read-only views for testers: the application trace record, the message
// history shared in numbering with MM's, the field-test getters and the frame
// trace carried by the LLC unit-data primitives; and the sending of uplink
// frames, which traces and records each one.
//
// None of this changes GMM's behaviour. The getters run in the test display's
// task and only read; the record and the history are written in GMM's task;
// the frame-trace functions run in their caller's task (LLC management's for
// downlink frames).
#include <cstddef>
#include <cstring>

#include "din0init.h"
#include "din3def.h"
#include "gmm_mm.h"
#include "gmm_proc.h"
#include "l23lint.h"
#include "rtkconf.h"
#include "tra.h"

t_tra_gmm_appli v_mma_t_tra_gmm_appli;
u8 a_mma_gmm_msg_octet[GMM_HISTORY_ENTRIES][GMM_HISTORY_ENTRY_LEN];
u8 v_mma_gmm_msg_index = 0;

namespace {

constexpr u16 kHeader = sizeof(t_MsgHeader);
// Where the frame-trace copy starts in each primitive (from the message's start).
constexpr u16 kReqTraceAt = kHeader + offsetof(t_llm_UnitDataReq, v_FrameTrace);
constexpr u16 kIndTraceAt = kHeader + offsetof(t_llm_UnitDataInd, v_FrameTrace);
// The uplink copy starts at the room LLC management keeps for its header, three
// octets ahead of the layer-3 message.
constexpr u8 kLlcHeaderRoom = 3;

u8 Low(u32 vp_Value) { return static_cast<u8>(vp_Value & 0xFF); }

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

t_TimerID TimerId(u16 vp_Timer) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_GMM), vp_Timer); }

bool KcHeld() { return std::memcmp(a_gmm_CiphKeyGprs, a_gmm_CiphKeyGprsUnsignificant, sizeof a_gmm_CiphKeyGprs) != 0; }

}  // namespace

// ---- Application trace record ----------------------------------------------------------------

void gmm03_17Get_GMM_APPLI_DATA() {
  t_tra_gmm_appli& r = v_mma_t_tra_gmm_appli;
  std::memset(&r, 0, sizeof r);
  r.v_State = gmm03_18GetGMMCurrentStateByInt();
  const u32 vars[GMM_TRA_NB_VARS] = {
      v_gmm_AcNumber,
      v_gmm_ATChange,
      v_gmm_AttachType,
      v_gmm_Cause,
      v_gmm_CauseSelect,
      v_gmm_CellChange,
      v_gmm_CellIdentity,
      v_gmm_CellNotification,
      v_gmm_CipherAlgo,
      v_gmm_CiphKeySeqGprs,
      v_gmm_DelayedCause,
      v_gmm_DelayedCauseSelect,
      v_gmm_DelayedDetachType,
      v_gmm_DelayedGmmOpe,
      v_gmm_DelayedInitiator,
      v_gmm_DetachType,
      v_gmm_ForceToStandby,
      v_gmm_GmmState,
      v_gmm_GprsAttachAttemptCounter,
      v_gmm_GprsDetachAttemptCounter,
      v_gmm_GprsRAUpdateAttemptCounter,
      v_gmm_GprsUpdateStatus,
      v_gmm_IdentityType,
      v_gmm_ImeisvReq,
      v_gmm_Initiator,
      v_gmm_LaiForbidden,
      v_gmm_LastDetachRequest,
      v_gmm_LastRandom,
      v_gmm_LauRepost,
      v_gmm_LlcSuspended,
      v_gmm_LowerLayerFailure,
      v_gmm_MmLauPendingReq,
      v_gmm_MSDRXparameterChange,
      v_gmm_NewCampedCell,
      v_gmm_Nmo,
      v_gmm_PDPActReqStoredTi,
      v_gmm_Periodic,
      v_gmm_RAChange,
      v_gmm_RAUWithIMSIAttach,
      v_gmm_RegState,
      v_gmm_ReqService,
      v_gmm_Resumption,
      v_gmm_RrAttachBeginSent,
      v_gmm_SapReq,
      v_gmm_SentGmmOpe,
      v_gmm_SimAlreadyRead,
      v_gmm_SmEstPendingReq,
      v_gmm_SmSeqProcessing,
      v_gmm_StoredCellIdentity,
      v_gmm_StoredFsmState,
      v_gmm_StoredNmo,
      v_gmm_StoredT3302Timeout,
      v_gmm_StoredT3312Timeout,
      v_gmm_SuspendReference,
      v_gmm_T3302RemainingTime,
      v_gmm_T3302Running,
      v_gmm_T3302Timeout,
      v_gmm_T3310ExpiredCounter,
      v_gmm_T3310Running,
      v_gmm_T3311Running,
      v_gmm_T3312Timeout,
      v_gmm_T3312WhileNoCellInd,
      v_gmm_T3314Change,
      v_gmm_T3314Running,
      v_gmm_T3314Timeout,
      v_gmm_T3321Running,
      v_gmm_T3330ExpiredCounter,
      v_gmm_T3330Running,
      v_gmm_TExtinctionRunning,
      v_gmm_TExtinctionTimeout,
      v_gmm_Tlli,
      v_gmm_TmsiLen,
  };
  for (u8 i = 0; i < GMM_TRA_NB_VARS; ++i) r.a_Vars[i] = Low(vars[i]);
  // a_CiphKeyGprs stays zero whatever key is held.
  std::memcpy(r.a_CiphKeyGprsUnsignificant, a_gmm_CiphKeyGprsUnsignificant, sizeof r.a_CiphKeyGprsUnsignificant);
  for (u8 i = 0; i < GMM_NB_FORBIDDEN_PLMN; ++i) {
    r.a_ForbiddenPlmnList[4 * i] = a_gmm_ForbiddenPlmnList[i].v_Present;
    std::memcpy(r.a_ForbiddenPlmnList + 4 * i + 1, a_gmm_ForbiddenPlmnList[i].a_Plmn, 3);
  }
  std::memcpy(r.a_SresGprs, a_gmm_SresGprs, sizeof r.a_SresGprs);
}

void gmm03_19SendGmmAppliModeMsg() {
  gmm03_17Get_GMM_APPLI_DATA();
  tra1_2TraceApplOutput(PROCESS_GMM, 0, GMM_TRA_APPLI_CODE, nullptr, sizeof v_mma_t_tra_gmm_appli,
                        &v_mma_t_tra_gmm_appli);
}

// ---- Message history -------------------------------------------------------------------------

void gmm03_16MmMessageDump(u8 vp_Length, const u8* pp_Msg) {
  if (v_mma_gmm_msg_index >= GMM_HISTORY_ENTRIES) v_mma_gmm_msg_index = 0;
  // GMM's entries are numbered 0 to 254; MM's entries share the counter.
  if (v_cmm_gmm_msg_history_index > 254) v_cmm_gmm_msg_history_index = 0;
  u8* e = a_mma_gmm_msg_octet[v_mma_gmm_msg_index];
  std::memset(e, 0, GMM_HISTORY_ENTRY_LEN);
  const u8 n = vp_Length > GMM_HISTORY_ENTRY_LEN - 1 ? GMM_HISTORY_ENTRY_LEN - 1 : vp_Length;
  if (pp_Msg != nullptr && n != 0) std::memcpy(e + 1, pp_Msg, n);
  e[0] = mma3_53NextHistorySequence();
  ++v_mma_gmm_msg_index;
}

// ---- Field-test getters ----------------------------------------------------------------------

u32 gmm99_01GetGMMInfo(u8 vp_Code) {
  switch (vp_Code) {
    case 0: {
      const u8* p = s_gmm_Ptmsi.a_Value + 1;
      return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3];
    }
    case 2: {
      const u8 flags[] = {v_gmm_T3302Running, v_gmm_T3310Running, v_gmm_T3311Running, v_gmm_T3312Running,
                          v_gmm_T3321Running, v_gmm_T3330Running, v_gmm_T3314Running};
      u32 bits = 0;
      for (u8 i = 0; i < sizeof flags; ++i)
        if (flags[i] != 0) bits |= 1u << i;
      return bits;
    }
    case 3:
      return v_gmm_Cause;
    case 4:
      return v_gmm_AttachType;
    case 5:
      return v_gmm_GprsAttachAttemptCounter;
    case 6:
      return v_gmm_T3310ExpiredCounter;
    case 7:
      return v_gmm_Periodic * 2u + v_gmm_RAUWithIMSIAttach;
    case 8:
      return v_gmm_GprsRAUpdateAttemptCounter;
    case 9:
      return v_gmm_T3330ExpiredCounter;
    case 10:
      return v_gmm_DetachType;
    case 11:
      return v_gmm_GprsDetachAttemptCounter;
    case 12:  // minutes left on T3312: ticks of about 9 ms (the kernel gives 0 for a stopped timer)
      return static_cast<u32>(u64{RtkTimerExtractValue(TimerId(GMM_T3312))} * 9u / 60000u + 1u);
    case 13:  // seconds left on the READY timer
      return static_cast<u32>(u64{RtkTimerExtractValue(TimerId(GMM_T3314))} * 9u / 1000u + 1u);
    case 14:
      return v_gmm_CauseSelect;
    default:
      return 255;
  }
}

const char* gmm99_02GetGMMState() { return gmm03_20StateCode(gmm03_18GetGMMCurrentStateByInt()); }

const char* gmm99_03GetGMMFunctionalState() {
  static const char* const k_Texts[] = {"---", "Idl", "Sby", "Fby", "Rdy"};
  return v_gmm_GmmState >= 1 && v_gmm_GmmState <= 4 ? k_Texts[v_gmm_GmmState] : k_Texts[0];
}

char gmm99_04GetGMMDetachInitiator() {
  switch (v_gmm_Initiator) {
    case 1:
      return 'm';
    case 2:
      return 'n';
    default:
      return '-';
  }
}

u8 gmm99_GetGMMAuthInfo(u8 vp_Code) {
  switch (vp_Code) {
    case 20:
      return v_gmm_CipherAlgo;
    case 21:
      return v_gmm_ImeisvReq;
    case 22:
      return v_gmm_AcNumber;
    case 23:
      return v_mma_tat_Gmm_Rand_Requested;
    case 24:
      return v_mma_tat_gmm_SentAcRefNumber;
    case 25:
      return v_mma_AuthRejectSide;
    default:
      return 255;
  }
}

// RAND and SRES are authentication material: shown only in a test-tool start.
const u8* gmm99_GetGMMRAND() { return v_din_KernelStartMode == DIN_KERNEL_START_TEST ? s_gmm_Rand.a_Value : nullptr; }

const u8* gmm99_GetGMMSRES() { return v_din_KernelStartMode == DIN_KERNEL_START_TEST ? a_gmm_SresGprs : nullptr; }

// ---- Frame trace -------------------------------------------------------------------------------

u16 gmm44_04GetTraceLength(u16 vp_OperationType, u16 vp_Length) {
  if (!lint01_04Trace()) return 0;
  switch (vp_OperationType) {
    case LLM_UNITDATA_REQ:
      return static_cast<u16>(vp_Length + kLlcHeaderRoom);
    case LLM_UNITDATA_IND:
      return vp_Length;
    default:
      Report(0xD32C0400u + (vp_OperationType & 0xFF));
      return 0;
  }
}

void gmm44_05Trace(u16 vp_OperationType, t_MsgHeader* pp_Primitive, u16 vp_Length) {
  if (!lint01_04Trace() || vp_Length == 0) return;
  if (vp_OperationType != LLM_UNITDATA_REQ && vp_OperationType != LLM_UNITDATA_IND) {
    Report(0xD32C0500u + (vp_OperationType & 0xFF));
    return;
  }
  if (pp_Primitive == nullptr) return;
  u8* msg = reinterpret_cast<u8*>(pp_Primitive);
  if (vp_OperationType == LLM_UNITDATA_REQ) {
    const auto* r = reinterpret_cast<const t_llm_UnitDataReq*>(msg + kHeader);
    if (r->p_FramePtr == nullptr) return;
    // Within the primitive's room and the frame (the message and the room ahead of it).
    u32 n = vp_Length;
    if (n > r->v_L3PDULgth + u32{kLlcHeaderRoom}) n = r->v_L3PDULgth + u32{kLlcHeaderRoom};
    if (pp_Primitive->v_Length < kReqTraceAt) return;
    if (n > u32{pp_Primitive->v_Length} - kReqTraceAt) n = pp_Primitive->v_Length - kReqTraceAt;
    if (n != 0) std::memcpy(msg + kReqTraceAt, r->p_FramePtr + GMM_L3_OFFSET - kLlcHeaderRoom, n);
    return;
  }
  const auto* d = reinterpret_cast<const t_llm_UnitDataInd*>(msg + kHeader);
  // The LLC header's last three octets must lie in the frame.
  if (d->p_FramePtr == nullptr || d->v_PDUOffset < kLlcHeaderRoom) return;
  u32 n = vp_Length;
  if (n > d->v_L3PDULgth) n = d->v_L3PDULgth;
  n += kLlcHeaderRoom;
  if (pp_Primitive->v_Length < kIndTraceAt) return;
  if (n > u32{pp_Primitive->v_Length} - kIndTraceAt) n = pp_Primitive->v_Length - kIndTraceAt;
  if (n != 0) std::memcpy(msg + kIndTraceAt, d->p_FramePtr + d->v_PDUOffset - kLlcHeaderRoom, n);
}

// ---- Uplink frames -----------------------------------------------------------------------------

u16 gmm34_18UnitDataReqFixedLength() { return kReqTraceAt; }

void gmm34_14SendLlmUnitDataReq(u8* pp_Frame, u16 vp_Length, u8 vp_CipherAsked) {
  std::memset(pp_Frame, 0, 4);
  pp_Frame[8] = GMM_L3_OFFSET;
  const u16 trace = gmm44_04GetTraceLength(LLM_UNITDATA_REQ, vp_Length);
  const u16 length = static_cast<u16>(kReqTraceAt + trace);
  // The fixed fields are written whole even when the primitive ends at the trace.
  constexpr u16 kWhole = kHeader + sizeof(t_llm_UnitDataReq);
  const u16 size = length > kWhole ? length : kWhole;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  m->v_Length = length;
  auto* r = reinterpret_cast<t_llm_UnitDataReq*>(m + 1);
  r->p_FramePtr = pp_Frame;
  r->v_L3PDULgth = vp_Length;
  r->v_SAPI = LLM_SAPI_GMM;
  r->v_RadioPriority = 0;
  r->v_PeakThPut = 8;
  r->v_TriggerCause = 2;
  r->v_LLPDUType = 0xFF;
  r->v_Ciphering = vp_CipherAsked != 0 && v_gmm_CipherAlgo != 0 && KcHeld() ? 0 : 1;
  r->v_L3PDURef = 0;
  r->v_RLCMode = 0;
  r->v_ProtectedMode = 0;
  gmm44_05Trace(LLM_UNITDATA_REQ, m, trace);
  gmm03_16MmMessageDump(static_cast<u8>(vp_Length > 255 ? 255 : vp_Length), pp_Frame + GMM_L3_OFFSET);
  gmm43_01PmbP0(PROCESS_LLM, LLM_UNITDATA_REQ, m);
}
