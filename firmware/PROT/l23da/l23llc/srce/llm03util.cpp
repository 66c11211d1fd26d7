// LLC's shared helpers: messages, the uplink buffer header, the hand-over to the RLC uplink, the
// frame jobs of UI and received frames, and the U responses both processes send.
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "l23lint.h"
#include "l23rlcup.h"
#include "llc_int.h"
#include "llc_xid.h"

void llc_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// Returns nullptr when no memory is left, and the caller reports it. The body is zeroed, so fields
// left unset read as 0. v_Length includes the header, which llc_BodyOf counts on.
t_MsgHeader* llc_NewMsg(t_ProcessIdentity sp_From, t_ProcessIdentity sp_To, u16 vp_Op, u16 vp_Size) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Size)));
  if (m == nullptr) return nullptr;
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Size);
  m->s_Transmitter = sp_From;
  m->s_Receiver = sp_To;
  m->v_OperationType = vp_Op;
  std::memset(m + 1, 0, vp_Size);
  return m;
}

// Checks that the message is long enough for the body before it is cast. An object that is no
// message gives nullptr silently, a short one is also reported; neither is released here.
void* llc_BodyOf(t_RtkObject* pp_Obj, u16 vp_Size) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < sizeof(t_MsgHeader) + vp_Size) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    return nullptr;
  }
  return m + 1;
}

// Stores the length high octet first, so 300 becomes 1, 44, and in octet 8 the distance from
// buffer start to frame. llc_RlcRequest finds the frame through that octet, so this must run
// first.
void llm02_03FillFrameHeader(u8* pp_Buffer, u16 vp_Length, u8 vp_Offset) {
  pp_Buffer[4] = static_cast<u8>(vp_Length >> 8);
  pp_Buffer[5] = static_cast<u8>(vp_Length);
  pp_Buffer[8] = vp_Offset;
}

u16 llc_TraceLength(const u8* pp_Frame, u16 vp_Length) {
  if (!lint01_04Trace() || pp_Frame == nullptr || vp_Length <= LL_FCS_SIZE) return 0;
  const u8 cls = vp_Length > 1 ? ll_JobClass(pp_Frame[1]) : LL_JOB_U;
  if (cls == LL_JOB_I || cls == LL_JOB_UI) return vp_Length < LL_UI_HEADER_SIZE ? vp_Length : LL_UI_HEADER_SIZE;
  return static_cast<u16>(vp_Length - LL_FCS_SIZE);
}

u16 llc_TraceCopy(u8* pp_Out, u16 vp_Room, const u8* pp_Frame, u16 vp_Length) {
  u16 n = llc_TraceLength(pp_Frame, vp_Length);
  if (n > vp_Room) n = vp_Room;
  if (n == 0) return 0;
  // Masking is done on the copy, so the frame to be sent or handled stays intact.
  std::memcpy(pp_Out, pp_Frame, n);
  // XID, SABM and UA carry XID parameters, among them the ciphering inputs IOV-UI and IOV-I.
  const u8 m = static_cast<u8>(pp_Frame[1] & ~LL_CTRL_PF);
  // P/F was cleared above, so both variants of each command match. Only the octets that were
  // really copied are masked.
  if (n > 2 && (m == LL_CTRL_XID || m == LL_CTRL_SABM || m == LL_CTRL_UA))
    ll_MaskXidSecrets(pp_Out + 2, static_cast<u16>(n - 2));
  return n;
}

// Takes over pp_Buffer: it travels in the message, or is released here if no message can be had.
// Callers must not touch it after a nullptr.
t_MsgHeader* llc_RlcRequest(t_ProcessIdentity sp_From, u8* pp_Buffer, u16 vp_Length, u8 vp_Sapi, u8 vp_Priority,
                            u8 vp_Peak, u8 vp_Cause, u8 vp_PduType, bool vp_Ack) {
  // The unacknowledged request's fields up to the QoS lie as the acknowledged one's.
  static_assert(offsetof(t_rlu_GrrUnitDataReq, v_PeakThPut) == offsetof(t_rlu_GrrDataReq, v_PeakThPut));
  const u16 at = vp_Ack ? offsetof(t_rlu_GrrDataReq, v_FrameTrace) : offsetof(t_rlu_GrrUnitDataReq, v_FrameTrace);
  const u8* frame = pp_Buffer + pp_Buffer[8];
  const u16 trace = llc_TraceLength(frame, vp_Length);
  const u16 fixed = vp_Ack ? sizeof(t_rlu_GrrDataReq) : sizeof(t_rlu_GrrUnitDataReq);
  // The trace starts inside the structure and may run past its end. The message grows to fit it
  // but is never smaller than the structure, which a receiver checks for.
  const u16 size = trace > fixed - at ? static_cast<u16>(at + trace) : fixed;
  t_MsgHeader* m = llc_NewMsg(sp_From, Rtk_Identity(0, PROCESS_RLU), vp_Ack ? GRR_DATA_REQ : GRR_UNITDATA_REQ, size);
  if (m == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    RtkReleaseMemory(pp_Buffer);
    return nullptr;
  }
  auto* r = static_cast<t_rlu_GrrDataReq*>(llc_Body(m));
  r->p_LlcFramePtr = pp_Buffer;
  r->v_PduLength = vp_Length;
  r->v_Sapi = vp_Sapi;
  r->v_RadioPriority = vp_Priority;
  r->v_PeakThPut = vp_Peak;
  // These two belong to the acknowledged request alone. In the unacknowledged layout, writing them
  // through this pointer would hit other fields.
  if (vp_Ack) {
    r->v_EstabCause = vp_Cause;
    r->v_LlPduType = vp_PduType;
  }
  llc_TraceCopy(static_cast<u8*>(llc_Body(m)) + at, static_cast<u16>(size - at), frame, vp_Length);
  return m;
}

void llc_SendToRlc(t_ProcessIdentity sp_From, u8* pp_Buffer, u16 vp_Length, u8 vp_Sapi, u8 vp_Priority, u8 vp_Peak,
                   u8 vp_Cause, u8 vp_PduType, bool vp_Ack, t_RtkQueue* pp_Hold) {
  t_MsgHeader* m =
      llc_RlcRequest(sp_From, pp_Buffer, vp_Length, vp_Sapi, vp_Priority, vp_Peak, vp_Cause, vp_PduType, vp_Ack);
  // The buffer has already been released and the error reported, so nothing is left to undo.
  if (m == nullptr) return;
  // With a hold queue the request waits there until llc_SendHeld sends it or llc_FlushHeld drops
  // it.
  if (pp_Hold != nullptr) {
    RtkQueue(pp_Hold, m);
  } else {
    Rtk05_10SendFilledMsgToProcess(m);
  }
}

void llc_SendHeld(t_RtkQueue* pp_Held) {
  for (void* m = RtkDeQueue(pp_Held); m != nullptr; m = RtkDeQueue(pp_Held))
    Rtk05_10SendFilledMsgToProcess(static_cast<t_MsgHeader*>(m));
}

void llc_FlushHeld(t_RtkQueue* pp_Held) {
  for (void* m = RtkDeQueue(pp_Held); m != nullptr; m = RtkDeQueue(pp_Held)) {
    auto* r = static_cast<t_rlu_GrrDataReq*>(llc_Body(static_cast<t_MsgHeader*>(m)));
    // The frame buffer goes first, since its pointer lies inside the message. Releasing just the
    // message would leak the buffer.
    if (r->p_LlcFramePtr != nullptr) RtkReleaseMemory(r->p_LlcFramePtr);
    RtkReleaseMemory(m);
  }
}

// The header must already be written, as the FCS covers it, and three octets must be free after
// the information for the FCS. 100 octets of information make a job of 106.
void llc_UIUplinkJob(u8* pp_Frame, u8 vp_Sapi, u16 vp_Info, bool vp_E, bool vp_PM, u16 vp_NU, u32 vp_OC) {
  t_dsp_LLCParam job;
  const u16 bytes = static_cast<u16>(LL_UI_HEADER_SIZE + vp_Info + LL_FCS_SIZE);
  llm02_14FillDSPTreatmentParam(&job, pp_Frame, vp_Sapi, ll_UIFcsCoverage(vp_Info, vp_PM), LL_DIR_UP, bytes, vp_E,
                                LL_JOB_UI, v_llm_IOV_UI, a_llm_TLLIContext[LL_TLLI_NEW].a_Kc, LL_UI_HEADER_SIZE, vp_NU,
                                vp_OC);
  ll_RunFrameJob(&job);
}

// Runs the job in place and returns whether the FCS matched; until then neither the deciphered
// content nor the header can be relied on. The frame must have passed the length analysis, or the
// subtractions could wrap.
bool llc_DownlinkJob(u8* pp_Frame, u16 vp_Length, u8 vp_Type, const t_ll_FrameDescription& d, bool vp_Decipher,
                     u8 vp_Sapi, u32 vp_OC, u32 vp_IovI) {
  t_dsp_LLCParam job;
  const u16 without = static_cast<u16>(vp_Length - LL_FCS_SIZE);
  // By default the whole frame but its FCS is covered; UI frames narrow this according to their PM
  // bit.
  u16 fcs = without;
  u8 cls = LL_JOB_U;
  u32 iov = 0;
  if (vp_Type == LL_UI_FRAME) {
    cls = LL_JOB_UI;
    fcs = ll_UIFcsCoverage(static_cast<u16>(without - LL_UI_HEADER_SIZE), d.v_ProtectedMode != 0);
    iov = v_llm_IOV_UI;
  } else if (vp_Type <= LL_SACK_FRAME) {
    cls = (vp_Type & 1) == 0 ? LL_JOB_I : LL_JOB_S;
    iov = vp_IovI;
  }
  // The mask keeps the index within the two TLLI contexts.
  const t_ll_TLLIContext& c = a_llm_TLLIContext[v_llm_TLLIIndex & 1];
  llm02_14FillDSPTreatmentParam(&job, pp_Frame, vp_Sapi, fcs, LL_DIR_DOWN, vp_Length, vp_Decipher, cls, iov, c.a_Kc,
                                d.v_HeaderLgth, d.v_SndSequenceNb, vp_OC);
  ll_RunFrameJob(&job);
  return llm02_16CheckFCS(pp_Frame, vp_Length);
}

void llc_SendUFrame(t_ProcessIdentity sp_From, u8 vp_Sapi, bool vp_Command, u8 vp_Ctrl, const u8* pp_Info, u16 vp_Info,
                    u8 vp_Cause, u8 vp_Priority, u8 vp_Peak) {
  const u16 length = static_cast<u16>(2 + vp_Info + LL_FCS_SIZE);
  auto* b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(RLU_FRAME_HEADER_SIZE + length)));
  if (b == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    return;
  }
  std::memset(b, 0, RLU_FRAME_HEADER_SIZE + length);
  u8* f = b + RLU_FRAME_HEADER_SIZE;
  // From the mobile a command has C/R 0 and a response has it set.
  f[0] = static_cast<u8>((vp_Command ? 0 : LL_ADDR_CR) | (vp_Sapi & 0x0F));
  f[1] = vp_Ctrl;
  if (vp_Info != 0) std::memcpy(f + 2, pp_Info, vp_Info);
  t_dsp_LLCParam job;
  // U frames go out in clear, with the FCS over header and all information. It has to be computed
  // before the buffer is handed over.
  llm02_14FillDSPTreatmentParam(&job, f, vp_Sapi, static_cast<u16>(length - LL_FCS_SIZE), LL_DIR_UP, length, false,
                                LL_JOB_U, 0, nullptr, 0, 0, 0);
  ll_RunFrameJob(&job);
  llm02_03FillFrameHeader(b, length, RLU_FRAME_HEADER_SIZE);
  // Ownership of the buffer ends here, and with no hold queue the frame is sent at once.
  llc_SendToRlc(sp_From, b, length, vp_Sapi, vp_Priority, vp_Peak, vp_Cause, 1, true, nullptr);
}

// Builds the 10 information octets of FRMR: six for the rejected control field, padded with zeros,
// three for the state variables and C/R, and one for the reason.
void llc_FrmrInfo(u8* pp_Out, const u8* pp_Frame, u16 vp_Length, u8 vp_CtrlLgth, u16 vp_VS, u16 vp_VR, u8 vp_Reason) {
  std::memset(pp_Out, 0, 10);
  // The rejected control field (up to 6 octets, never past the frame without its FCS).
  u16 n = vp_CtrlLgth;
  if (n > 6) n = 6;
  // Tested first because the subtraction below would go negative for such a short frame. A 5-octet
  // frame leaves room for one control octet.
  if (vp_Length < LL_FCS_SIZE + 1)
    n = 0;
  else if (n > vp_Length - LL_FCS_SIZE - 1)
    n = static_cast<u16>(vp_Length - LL_FCS_SIZE - 1);
  if (n != 0) std::memcpy(pp_Out, pp_Frame + 1, n);
  const u8 cr = (pp_Frame[0] & LL_ADDR_CR) != 0 ? 0 : 1;  // the inverse of the rejected frame's C/R
  // The 9-bit V(S) and V(R) are packed across octets: V(S) = 300 and V(R) = 200 give 0x09, 0x61
  // and 0x90, the last with C/R in its lowest bit.
  pp_Out[6] = static_cast<u8>((vp_VS >> 5) & 0x0F);
  pp_Out[7] = static_cast<u8>(((vp_VS & 0x1F) << 3) | ((vp_VR >> 7) & 0x03));
  pp_Out[8] = static_cast<u8>(((vp_VR & 0x7F) << 1) | cr);
  pp_Out[9] = vp_Reason;
}

// Returns true if an FRMR was issued and false if the frame is simply to be dropped.
bool llc_AnswerMalformed(t_ProcessIdentity sp_From, u8 vp_Sapi, u8* pp_Frame, u16 vp_Length, u8 vp_Error,
                         const t_ll_FrameDescription& d, u8 vp_Cause, bool vp_Abm, u16 vp_VS, u16 vp_VR) {
  if (vp_Error == LL_INVALID_UI_FRAME_LGTH) llc_Report(LLM_ERR_UI_LENGTH);
  const u8 reason = ll_FrmrReason(vp_Error, vp_Abm);
  if (reason == 0) return false;
  // An unknown control field may be no more than a transmission error, so it is answered only if
  // the FCS matches. Passing LL_DM_FRAME makes the job treat the frame as a U frame: full
  // coverage, no deciphering.
  if (vp_Error == LL_INVALID_CONTROL_FIELD && !llc_DownlinkJob(pp_Frame, vp_Length, LL_DM_FRAME, d, false, vp_Sapi, 0))
    return false;
  u8 info[10];
  llc_FrmrInfo(info, pp_Frame, vp_Length, d.v_CtrlLgth, vp_VS, vp_VR, reason);
  llc_SendUResponse(sp_From, vp_Sapi, LL_CTRL_FRMR, info, sizeof info, vp_Cause);
  return true;
}

// True only for a UI frame with its E bit set while the TLLI context has an algorithm.
bool llc_Deciphers(u8 vp_Type, const t_ll_FrameDescription& d, u8 vp_TlliIndex) {
  return vp_Type == LL_UI_FRAME && d.v_Encryption != 0 && a_llm_TLLIContext[vp_TlliIndex & 1].v_CipheringAlgo != 0;
}

// Must be called before ll_TakeUI moves V(UR). The state is not changed here; for other frame
// types *pp_Store repeats the present counter, so storing it back has no effect.
u32 llc_DownlinkOC(u8 vp_Type, const t_ll_FrameDescription& d, const t_ll_UIRcvState& s, u32* pp_Store) {
  *pp_Store = s.v_OC_Dn;
  if (vp_Type != LL_UI_FRAME) return 0;
  return llm02_17UpdateOC_UI_Dn(d.v_SndSequenceNb, s.v_VUR, s.v_OC_Dn, pp_Store);
}
