// GMM's primitives to the other processes: the network supervisor (CAPI), MM,
// the CM router, LLC management (with the uplink GMM messages), RR, the SIM
// processes, SM and the MAC.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "gmm_proc.h"
#include "l23guf.h"
#include "l23lint.h"
#include "l23mac.h"
#include "gmm_mm.h"
#include "rtkconf.h"

namespace {

// Turns GMM's shared data into primitives and uplink messages and posts them to the other
// processes. A plain primitive is allocated with its header, filled behind it and posted; an
// uplink message is built in a zeroed frame from its layer-3 offset on and handed to gmm34_14,
// which passes it to LLC management. The attach, update and detach senders also record the
// operation sent and start its request timer. Several senders read flags that they clear after
// sending, so the order of their steps matters. Flags such as v_gmm_LlcSuspended and
// v_gmm_RrAttachBeginSent pair a request with its later counterpart.
constexpr u16 kHeader = sizeof(t_MsgHeader);

u8* Body(t_MsgHeader* pp_Msg) { return reinterpret_cast<u8*>(pp_Msg) + kHeader; }
// vp_Body counts only the octets behind the header; 0 gives a primitive without a body.
t_MsgHeader* New(u16 vp_Body) { return gmm43_00NewMsg(static_cast<u16>(kHeader + vp_Body)); }

// Writes the high octet first whatever the processor's own order: 0xC0000001 becomes C0 00 00 01.
void PutU32(u8* pp_Out, u32 vp_Value) {
  pp_Out[0] = static_cast<u8>(vp_Value >> 24);
  pp_Out[1] = static_cast<u8>(vp_Value >> 16);
  pp_Out[2] = static_cast<u8>(vp_Value >> 8);
  pp_Out[3] = static_cast<u8>(vp_Value);
}

// vp_Size covers the whole frame, the octets ahead of the layer-3 message included. It is cleared
// before the header is prepared, so octets that no builder writes are 0.
u8* NewFrame(u16 vp_Size, u8 vp_MsgType) {
  auto* f = static_cast<u8*>(RtkGetMemory(vp_Size));
  std::memset(f, 0, vp_Size);
  gmm34_20PrepareFrame(f, GMM_PD, vp_MsgType);
  return f;
}

u8* L3(u8* pp_Frame) { return pp_Frame + GMM_L3_OFFSET; }

// A primitive of vp_Body octets whose body begins with vp_Octets, sent at priority 0.
void SendOctets(u8 vp_Receiver, u16 vp_Op, u16 vp_Body, std::initializer_list<u8> vp_Octets) {
  t_MsgHeader* m = New(vp_Body);
  u8* b = Body(m);
  // The list alone bounds this copy, so it must not be longer than vp_Body.
  for (u8 o : vp_Octets) *b++ = o;
  gmm43_01PmbP0(vp_Receiver, vp_Op, m);
}

// Sends a short GMM message (its type only) asking for ciphering.
void SendShort(u8 vp_MsgType) {
  u8* f = NewFrame(GMM_FRAME_SHORT, vp_MsgType);
  gmm34_14SendLlmUnitDataReq(f, gmm34_24BuildShort(L3(f), vp_MsgType), 1);
}

}  // namespace

// ---- CAPI registration family ------------------------------------------------------------------

void gmm31_01SendCapiRegSimErrorInd(t_MsgHeader* pp_Received) {
  // Passes the received primitive on instead of allocating a new one.
  gmm43_03PrmP0(PROCESS_SPN, GMM_CAPI_REG_SIM_ERROR_IND, pp_Received);
}

void gmm31_02SendCapiRegStateInd(u8 vp_State, u8 vp_CauseSelect, u8 vp_Cause) {
  // Only states 4 to 7 are reported; another value is logged and leaves v_gmm_RegState as it was.
  if (vp_State < 4 || vp_State > 7) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD31F0200u + vp_State);
    return;
  }
  // State 4 carries no cause, whatever the caller gave.
  if (vp_State == 4) vp_CauseSelect = vp_Cause = 0;
  u8 location[7];
  location[0] = 1;
  std::memcpy(location + 1, s_gmm_Rai.a_Lai, 5);
  location[6] = s_gmm_Rai.v_Rac;
  // State 7 goes out with cell identity 0 and an empty location, since there is no current cell
  // data to report with it.
  const bool none = vp_State == 7;
  // The builder takes these values by position, so their order must follow the layout of
  // GMM_CAPI_REG_STATE_IND, and the count of 6 in the call must follow this array.
  const t_guf_CapiValue v[] = {{vp_CauseSelect, nullptr, 0},
                               {vp_Cause, nullptr, 0},
                               {vp_State, nullptr, 0},
                               {guf5_10GetCurrentFreqBand(), nullptr, 0},
                               {none ? 0u : v_gmm_CellIdentity, nullptr, 0},
                               {0, none ? nullptr : location, none ? u16{0} : u16{sizeof location}}};
  u8 buffer[kHeader + 32] = {};
  const u16 len = guf3_5CapiBuildMsg(GMM_CAPI_REG_STATE_IND, buffer, sizeof buffer, v, 6);
  if (len < kHeader) {  // GMM's own values: a layout that does not take them is GMM's fault
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD31F0300u);
    return;
  }
  t_MsgHeader* m = gmm43_00NewMsg(len);
  // Only the body is copied, which keeps the header that the allocation gave the new message.
  std::memcpy(Body(m), buffer + kHeader, len - kHeader);
  // Recorded only once the message is built, so a failed build does not pass for a reported state.
  v_gmm_RegState = vp_State;
  gmm43_01PmbP0(PROCESS_SPN, GMM_CAPI_REG_STATE_IND, m);
}

// ---- MM ----------------------------------------------------------------------------------------

void gmm32_01AnswerMmGmDetachCnf(u8 vp_Type) {
  SendOctets(PROCESS_MM, MMGM_DETACH_CNF, sizeof(t_mmgm_DetachCnf), {vp_Type});
}

void gmm32_02SendMmGmLauRej(u8 vp_CauseSelect, u8 vp_Cause) {
  SendOctets(PROCESS_MM, MMGM_LAU_REJ, sizeof(t_mmgm_LauRej), {vp_CauseSelect, vp_Cause});
}

namespace {
void SendLau(u16 vp_Op) {
  t_MsgHeader* m = New(sizeof(t_mmgm_LauCnf));
  auto* b = reinterpret_cast<t_mmgm_LauCnf*>(Body(m));
  std::memcpy(b->s_Lai, s_gmm_Rai.a_Lai, 5);
  // a_MobileIdentity has 6 octets, one for the length and 5 for the identity, so a longer length
  // is cut to 5. Length 0 copies nothing and tells MM that there is no identity.
  const u8 len = v_gmm_TmsiLen > 5 ? 5 : v_gmm_TmsiLen;
  b->a_MobileIdentity[0] = len;
  std::memcpy(b->a_MobileIdentity + 1, s_gmm_Tmsi.a_Value, len);
  gmm43_01PmbP0(PROCESS_MM, vp_Op, m);
}
}  // namespace

void gmm32_03SendMmGmLauInd() { SendLau(MMGM_LAU_IND); }
void gmm32_05SendMmGmLauCnf() { SendLau(MMGM_LAU_CNF); }

void gmm32_04SendMmGmDetachInd(u8 vp_Type, u8 vp_CauseSelect, u8 vp_Cause) {
  SendOctets(PROCESS_MM, MMGM_DETACH_IND, sizeof(t_mmgm_DetachInd), {vp_Type, vp_CauseSelect, vp_Cause});
}

void gmm32_07SendMmGmCombinedProcInd(u8 vp_Counter) {
  SendOctets(PROCESS_MM, MMGM_COMBINED_PROC_IND, sizeof(t_mmgm_CombinedProcInd), {vp_Counter});
}

// ---- CM router ---------------------------------------------------------------------------------

void gmm33_01AnswerMmCmRegStateCnf(const t_MsgHeader* pp_Req, u8 vp_AttachedFlag) {
  t_MsgHeader* m = New(sizeof(t_mmcm_RegStateCnf));
  const u8* req = reinterpret_cast<const u8*>(pp_Req) + kHeader;
  // Echoes the request's first body octet so that the router can match the answer. A request that
  // is only a header has no such octet and is answered with 0.
  Body(m)[0] = pp_Req->v_Length > kHeader ? req[0] : 0;
  Body(m)[1] = v_gmm_GprsUpdateStatus;
  Body(m)[2] = vp_AttachedFlag;
  gmm43_01PmbP0(PROCESS_CMR, CMR_MMCM_REG_STATE_CNF, m);
}

void gmm33_02SendMmCmRadioPriorityInd(u8 vp_Priority) {
  SendOctets(PROCESS_CMR, CMR_MMCM_RADIO_PRIORITY_IND, sizeof(t_mmcm_RadioPriorityInd), {0xF9, vp_Priority});
}

void gmm33_03SendMmCmRegStateInd(u8 vp_AttachedFlag) {
  SendOctets(PROCESS_CMR, CMR_MMCM_REG_STATE_IND, sizeof(t_mmcm_RegStateInd),
             {0xF9, v_gmm_GprsUpdateStatus, vp_AttachedFlag});
}

// ---- LLC management: the uplink GMM messages ------------------------------------------------------

void gmm34_01SendLlmUnitDataAttachReq(u8 vp_AttachType) {
  if (vp_AttachType < 1 || vp_AttachType > 3) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3220100u + vp_AttachType);
    return;
  }
  // True only for the very first try: no attempt counted and no T3310 expiry. Repeats leave the
  // flag alone.
  if (v_gmm_GprsAttachAttemptCounter == 0 && v_gmm_T3310ExpiredCounter == 0) v_mma_GprsServiceStarted = 0;
  gmm44_34ChooseTlliForAttach();
  u8* f = NewFrame(GMM_FRAME_ATTACH_REQUEST, GMM_ATTACH_REQUEST);
  // Outside network mode I (v_gmm_Nmo 0) a combined attach cannot be asked for. Type 3 in mode II
  // therefore goes out as 1, and v_gmm_AttachType ends as 0.
  const u8 airType = v_gmm_Nmo != 0 ? 1 : vp_AttachType;
  u8 rai[6];
  std::memcpy(rai, s_gmm_SapGloci.a_Rai, 6);
  // An invalid stored PLMN is replaced by the home PLMN with LAC 0000 and RAC FF. The change is
  // made in s_gmm_SapGloci itself, so later updates and SIM writes start from it too.
  if (!gmm44_15TestValidPLMN(rai)) {
    gmm44_25HomePlmn(s_gmm_SapGloci.a_Rai);
    s_gmm_SapGloci.a_Rai[3] = 0x00;
    s_gmm_SapGloci.a_Rai[4] = 0x00;
    s_gmm_SapGloci.a_Rai[5] = 0xFF;
    std::memcpy(rai, s_gmm_SapGloci.a_Rai, 6);
  }
  const bool raiUsable = gmm44_15TestValidPLMN(rai) && !gmm44_16TestLacRacUnsignificant(rai);
  u8 imsi[1 + GMM_MM_IMSI_MAX] = {};
  t_gmm_AttachReqIe ie{};
  ie.p_MsNetCap = a_gmm_MSNeCapability;
  ie.v_MsNetCapLen = v_gmm_lengthMSNeCapability;
  ie.v_Cksn = v_gmm_CiphKeySeqGprs & 0x07;
  ie.v_AttachType = airType;
  const u8 drx[2] = {a_gmm_MSDRXparameter[0], a_gmm_MSDRXparameter[1]};
  ie.p_Drx = drx;
  v_gmm_MSDRXparameterChange = 0;
  // The P-TMSI identifies the mobile only if it is valid, the update status is not GU3 and the old
  // routing area is usable; if one of these fails, the IMSI is sent.
  if (gmm44_36PtmsiValid() && v_gmm_GprsUpdateStatus != GMM_GU3 && raiUsable) {
    ie.p_Identity = s_gmm_Ptmsi.a_Value;
    ie.v_IdentityLen = 5;
  } else {
    // Cut to the size of the local buffer before the copy.
    const u8 len = v_mma_ImsiLen > GMM_MM_IMSI_MAX ? GMM_MM_IMSI_MAX : v_mma_ImsiLen;
    std::memcpy(imsi, a_mma_Imsi, len);
    ie.p_Identity = imsi;
    ie.v_IdentityLen = len;
  }
  ie.p_OldRai = rai;
  ie.p_MsRaCap = a_gmm_MSRaCapability;
  ie.v_MsRaCapLen = v_gmm_lengthMSRaCapability;
  if (gmm44_36PtmsiValid() && gmm44_37SignatureValid() && !gmm44_16TestLacRacUnsignificant(rai))
    ie.p_PtmsiSignature = s_gmm_PtmsiSignature.a_Value;
  // The READY timer is requested after a change or whenever its value is not 22. Clearing the
  // change flag thus stops the request only for the value 22.
  if (v_gmm_T3314Change != 0 || v_gmm_T3314Timeout != 22) {
    ie.v_ReadyTimerPresent = 1;
    ie.v_ReadyTimer = v_gmm_T3314Timeout;
    v_gmm_T3314Change = 0;
  }
  static const u8 kNoTmsi[GMM_MM_TMSI_LEN] = {0xFF, 0xFF, 0xFF, 0xFF};
  // A stored TMSI of four FF octets means none is held. This is reported only in a combined
  // attach.
  ie.v_TmsiStatusNoTmsi = std::memcmp(a_mma_Tmsi, kNoTmsi, GMM_MM_TMSI_LEN) == 0 && airType != 1;
  const u16 len = gmm34_21BuildAttachReq(L3(f), &ie);
  // Queued ahead of the attach frame, so RR is asked to begin first. If a begin is already
  // outstanding, nothing is sent.
  gmm35_04SendAttachBeginReq();
  gmm34_14SendLlmUnitDataReq(f, len, 0);
  v_gmm_SentGmmOpe = GMM_ATTACH_REQUEST;
  // The attach replaces whatever detach or area change was noted before, so those marks are
  // cleared once the frame has gone.
  v_gmm_DetachType = v_gmm_CauseSelect = v_gmm_Cause = v_gmm_Initiator = 0;
  v_gmm_ATChange = v_gmm_RAChange = v_gmm_CellChange = v_gmm_RAUWithIMSIAttach = 0;
  v_gmm_Resumption = 1;
  // Follows the type sent, not the one asked for: 1 gives v_gmm_AttachType 0, 2 gives 1 and 3
  // gives 2. MM is told of the attempt only when it is combined.
  if (airType == 1) {
    v_gmm_AttachType = 0;
  } else {
    gmm32_07SendMmGmCombinedProcInd(v_gmm_GprsAttachAttemptCounter);
    v_gmm_AttachType = airType == 2 ? 1 : 2;
  }
  gmm41_12StartRequestTimerAtHandOver(GMM_ATTACH_REQUEST);
}

void gmm34_02SendLlmUnitDataUpdateReq(u8 vp_UpdateType) {
  if (vp_UpdateType > 3) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3220200u + vp_UpdateType);
    return;
  }
  gmm44_35ChooseTlliForRau();
  u8* f = NewFrame(GMM_FRAME_RAU_REQUEST, GMM_RAU_REQUEST);
  u8 type = vp_UpdateType;
  if (type != 3) {
    if (v_gmm_Nmo != 0)
      type = 0;
    else if (v_gmm_ReqService != 0 && v_gmm_AttachType == 0 && v_gmm_T3302RemainingTime == 0)
      type = 2;
  }
  v_gmm_Periodic = type == 3 ? 1 : 0;
  t_gmm_RauReqIe ie{};
  ie.v_Cksn = v_gmm_CiphKeySeqGprs & 0x07;
  ie.v_UpdateType = type;
  ie.p_OldRai = s_gmm_SapGloci.a_Rai;
  ie.p_MsRaCap = a_gmm_MSRaCapability;
  ie.v_MsRaCapLen = v_gmm_lengthMSRaCapability;
  if (gmm44_36PtmsiValid() && gmm44_37SignatureValid()) ie.p_PtmsiSignature = s_gmm_PtmsiSignature.a_Value;
  if (v_gmm_T3314Change != 0 || v_gmm_T3314Timeout != 22) {
    ie.v_ReadyTimerPresent = 1;
    ie.v_ReadyTimer = v_gmm_T3314Timeout;
    v_gmm_T3314Change = 0;
  }
  // Unlike the attach, which always carries the DRX parameter, an update carries it only after a
  // change.
  if (v_gmm_MSDRXparameterChange != 0) {
    ie.p_Drx = a_gmm_MSDRXparameter;
    v_gmm_MSDRXparameterChange = 0;
  }
  static const u8 kNoTmsi[GMM_MM_TMSI_LEN] = {0xFF, 0xFF, 0xFF, 0xFF};
  ie.v_TmsiStatusNoTmsi = std::memcmp(a_mma_Tmsi, kNoTmsi, GMM_MM_TMSI_LEN) == 0 && (type == 1 || type == 2);
  const u16 len = gmm34_22BuildRauReq(L3(f), &ie);
  // LLC is suspended for the update unless initiator and detach type are both 2. The test must
  // stay ahead of the lines that clear these two variables.
  if (!(v_gmm_Initiator == 2 && v_gmm_DetachType == 2)) gmm34_06SendLlmSuspendReq();
  gmm35_04SendAttachBeginReq();
  gmm34_14SendLlmUnitDataReq(f, len, 0);
  v_gmm_SentGmmOpe = GMM_RAU_REQUEST;
  v_gmm_DetachType = v_gmm_CauseSelect = v_gmm_Cause = v_gmm_Initiator = 0;
  v_gmm_ATChange = v_gmm_RAChange = v_gmm_CellChange = 0;
  v_gmm_Resumption = 1;
  // Empties the list so that numbers kept from an earlier update cannot be taken for this one's.
  std::memset(a_gmm_NpduNumberList, 0, sizeof a_gmm_NpduNumberList);
  v_gmm_RAUWithIMSIAttach = type == 2 ? 1 : 0;
  // A periodic update counts as combined if the attach was: type 3 with v_gmm_AttachType 1 informs
  // MM and leaves 2, while type 3 with 0 stays 0 and MM hears nothing. Type 0 also drops a
  // combined attach to GPRS only.
  if (type == 0) {
    v_gmm_AttachType = 0;
  } else if (type != 3 || v_gmm_AttachType == 1 || v_gmm_AttachType == 2) {
    gmm32_07SendMmGmCombinedProcInd(v_gmm_GprsRAUpdateAttemptCounter);
    v_gmm_AttachType = 2;
  } else {
    v_gmm_AttachType = 0;
  }
  gmm41_12StartRequestTimerAtHandOver(GMM_RAU_REQUEST);
}

void gmm34_05SendLlmUnitDataDetachReq(u8 vp_DetachType) {
  u8* f = NewFrame(GMM_FRAME_DETACH_REQUEST, GMM_DETACH_REQUEST);
  u8 octet = vp_DetachType;
  // Type 8 is completed with what is attached: 0x0B if v_gmm_AttachType is 2, else 0x09. Other
  // types go out as given.
  if (vp_DetachType == 8) octet = static_cast<u8>(0x08 | (v_gmm_AttachType == 2 ? 3 : 1));
  const u16 len = gmm34_23BuildDetachReq(L3(f), octet);
  // A detach of type 8 does not announce a procedure to RR.
  if (vp_DetachType != 8) gmm35_04SendAttachBeginReq();
  gmm34_14SendLlmUnitDataReq(f, len, 1);
  v_gmm_SentGmmOpe = GMM_DETACH_REQUEST;
  gmm41_12StartRequestTimerAtHandOver(GMM_DETACH_REQUEST);
}

void gmm34_08SendLlmUnitDataAttachCmpl() { SendShort(GMM_ATTACH_COMPLETE); }
void gmm34_13SendLlmUnitDataPtmsiReallocationCmpl() { SendShort(GMM_PTMSI_REALLOC_COMPLETE); }

void gmm34_09SendLlmUnitDataUpdateCmpl(const u8* pp_NpduList) {
  u8* f = NewFrame(GMM_FRAME_RAU_COMPLETE, GMM_RAU_COMPLETE);
  gmm34_14SendLlmUnitDataReq(f, gmm34_25BuildRauCmpl(L3(f), pp_NpduList), 1);
}

void gmm34_10SendLlmUnitDataStatusInd(u8 vp_Cause) {
  u8* f = NewFrame(GMM_FRAME_STATUS, GMM_STATUS);
  gmm34_14SendLlmUnitDataReq(f, gmm34_26BuildStatus(L3(f), vp_Cause), 1);
}

void gmm34_11SendLlmUnitDataDetachAccept() {
  u8* f = NewFrame(GMM_FRAME_SHORT, GMM_DETACH_ACCEPT);
  // The flag is read and then cleared, so ciphering is asked only for the accept that answers the
  // request which set it.
  const u8 cipher = v_gmm_LastDetachRequest == 1 ? 1 : 0;
  v_gmm_LastDetachRequest = 0;
  gmm34_14SendLlmUnitDataReq(f, gmm34_24BuildShort(L3(f), GMM_DETACH_ACCEPT), cipher);
}

// The caller's own buffer is sent without a copy and must not be used after this call.
void gmm34_12SendLlmUnitDataSM(u8* pp_Frame, u16 vp_Length) { gmm34_14SendLlmUnitDataReq(pp_Frame, vp_Length, 1); }

void gmm34_15SendLlmUnitDataAuthCiphResp(u8 vp_SresComputed, u8 vp_Reference) {
  u8* f = NewFrame(GMM_FRAME_AUTH_CIPH_RESPONSE, GMM_AUTH_CIPH_RESPONSE);
  u8 imeisv[10] = {};
  // The first octet read is the length and the value follows, hence imeisv[0] and imeisv + 1
  // below. Without a request the buffer stays zero and a null pointer is passed instead.
  if (v_gmm_ImeisvReq == 1) guf5_1ReadImei(imeisv, 3);
  const u16 len = gmm34_27BuildAuthCiphResp(L3(f), vp_Reference, vp_SresComputed != 0 ? a_gmm_SresGprs : nullptr,
                                            v_gmm_ImeisvReq == 1 ? imeisv + 1 : nullptr, imeisv[0]);
  gmm34_14SendLlmUnitDataReq(f, len, 0);
}

void gmm34_16SendLlmUnitDataIdentityResp() {
  u8 id[10] = {};
  // Suits the IMEI cases, where id[0] is the length; the IMSI and P-TMSI cases point it at their
  // own data.
  const u8* value = id + 1;
  u8 len = 0;
  switch (v_gmm_IdentityType) {
    case 1:
      len = v_mma_ImsiLen > GMM_MM_IMSI_MAX ? GMM_MM_IMSI_MAX : v_mma_ImsiLen;
      value = a_mma_Imsi;
      break;
    case 2:
    case 3:
      guf5_1ReadImei(id, v_gmm_IdentityType);
      len = id[0];
      break;
    case 4:
      value = s_gmm_Ptmsi.a_Value;
      // Five octets: the leading type octet and the four of the P-TMSI.
      len = 5;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3221600u + v_gmm_IdentityType);
      // Leaves before the frame is allocated, so nothing has to be freed.
      return;
  }
  u8* f = NewFrame(GMM_FRAME_IDENTITY_RESPONSE, GMM_IDENTITY_RESPONSE);
  gmm34_14SendLlmUnitDataReq(f, gmm34_28BuildIdentityResp(L3(f), value, len), 0);
}

// ---- LLC management requests ------------------------------------------------------------------------

void gmm34_04SendLlmAssignReq() {
  // Without a TLLI there is nothing to cipher for. The stored algorithm itself is cleared, so it
  // must be set again before ciphering can resume.
  if (v_gmm_Tlli == 0) v_gmm_CipherAlgo = 0;
  t_MsgHeader* m = New(sizeof(t_llm_AssignReq));
  auto* b = reinterpret_cast<t_llm_AssignReq*>(Body(m));
  std::memcpy(b->a_Kc, a_gmm_CiphKeyGprs, 8);
  b->v_TLLI = v_gmm_Tlli;
  b->v_CipheringAlgo = v_gmm_CipherAlgo;
  gmm43_01PmbP0(PROCESS_LLM, LLM_ASSIGN_REQ, m);
}

void gmm34_03SendLlmTriggerReq(u8 vp_Cause) {
  // Cause 1 always goes out; other causes are dropped unless v_gmm_CellNotification is 1.
  if (vp_Cause != 1 && v_gmm_CellNotification != 1) return;
  SendOctets(PROCESS_LLM, LLM_TRIGGER_REQ, sizeof(t_llm_TriggerReq), {vp_Cause});
}

void gmm34_06SendLlmSuspendReq() {
  // Without a TLLI neither the reference nor the suspended flag changes, so no resume will follow.
  if (v_gmm_Tlli == 0) return;
  // Gives each suspend request a reference of its own, until the 32-bit counter wraps.
  ++v_gmm_SuspendReference;
  t_MsgHeader* m = New(sizeof(t_llm_SuspendReq));
  reinterpret_cast<t_llm_SuspendReq*>(Body(m))->v_Reference = v_gmm_SuspendReference;
  v_gmm_LlcSuspended = 1;
  gmm43_01PmbP0(PROCESS_LLM, LLM_SUSPEND_REQ, m);
}

void gmm34_07SendLlmResumeReq() {
  // Does nothing if LLC is not suspended, and waits while a delayed operation is still to be run,
  // so that LLC stays suspended until that is done.
  if (v_gmm_LlcSuspended != 1 || v_gmm_DelayedGmmOpe != GMM_NONE) return;
  v_gmm_LlcSuspended = 0;
  // The flag is already cleared, so a TLLI lost since the suspend ends the suspension here without
  // a request.
  if (v_gmm_Tlli != 0) gmm43_01PmbP0(PROCESS_LLM, LLM_RESUME_REQ, New(0));
}

void gmm34_17SendLlmFlushBufferReq() { gmm43_01PmbP0(PROCESS_LLM, LLM_FLUSH_BUFFER_REQ, New(0)); }

// ---- RR ----------------------------------------------------------------------------------------------

void gmm35_01SendRrGprsStateReq(u8 vp_State) {
  // Drops repeats: RR hears only of changes. The stored value is updated ahead of the sending.
  if (vp_State == v_gmm_GmmState) return;
  v_gmm_GmmState = vp_State;
  SendOctets(PROCESS_RR, RR_GPRS_STATE_REQ, sizeof(T_rr_gprs_state_req), {vp_State});
}

void gmm35_02SendRrActRsp(const u8* pp_Rai, u16 vp_Cell) {
  t_MsgHeader* m = New(sizeof(T_rr_act_rsp));
  auto* b = reinterpret_cast<T_rr_act_rsp*>(Body(m));
  // pp_Rai must give 6 octets: the location area, then the RAC.
  std::memcpy(&b->rai, pp_Rai, 6);
  b->cell_identity[0] = static_cast<u8>(vp_Cell >> 8);
  b->cell_identity[1] = static_cast<u8>(vp_Cell);
  gmm43_01PmbP0(PROCESS_RR, RR_ACT_RSP, m);
}

void gmm35_03SendRrNewGprsParamReq(u8 vp_TlliFlag, u32 vp_Tlli, u8 vp_PtmsiFlag, const u8* pp_Ptmsi) {
  t_MsgHeader* m = New(sizeof(T_rr_new_gprs_param_req));
  auto* b = reinterpret_cast<T_rr_new_gprs_param_req*>(Body(m));
  // A TLLI whose two top bits are set is a local one, derived from the P-TMSI, and goes with the
  // current routing area. 0xC0000001 shifted by 30 gives 3; 0x80000001 gives 2 and takes the
  // routing area of s_gmm_SapGloci.
  const bool local = (vp_Tlli >> 30) == 3;
  if (local) {
    std::memcpy(&b->stored_rai, s_gmm_Rai.a_Lai, 5);
    reinterpret_cast<u8*>(&b->stored_rai)[5] = s_gmm_Rai.v_Rac;
  } else {
    std::memcpy(&b->stored_rai, s_gmm_SapGloci.a_Rai, 6);
  }
  b->tlli_flag = vp_TlliFlag;
  PutU32(b->tlli, vp_Tlli);
  b->ptmsi_flag = vp_PtmsiFlag;
  // Copied whatever vp_PtmsiFlag says, so pp_Ptmsi must point to four readable octets, without the
  // type octet.
  std::memcpy(b->ptmsi, pp_Ptmsi, 4);
  gmm43_01PmbP0(PROCESS_RR, RR_NEW_GPRS_PARAM_REQ, m);
}

void gmm35_04SendAttachBeginReq() {
  // Lets a repeated or overlapping procedure call this freely: one begin is sent until
  // gmm35_05SendAttachEndReq clears the flag.
  if (v_gmm_RrAttachBeginSent != 0) return;
  v_gmm_RrAttachBeginSent = 1;
  gmm43_01PmbP0(PROCESS_RR, RR_ATTACH_BEGIN_REQ, New(0));
}

// Sent even when no begin is outstanding; clearing the flag allows the next begin.
void gmm35_05SendAttachEndReq() {
  v_gmm_RrAttachBeginSent = 0;
  gmm43_01PmbP0(PROCESS_RR, RR_ATTACH_END_REQ, New(0));
}

// ---- SIM -----------------------------------------------------------------------------------------------

namespace {
constexpr u16 MOBI_SMM_BINARY_READ_REQ = 0x2FC8, MOBI_SMM_BINARY_UPDATE_REQ = 0x2FD0;
// Gives the file's bit in v_gmm_SapReq. An unknown index gives 0, on which both callers return
// without sending.
u8 SapBit(u8 vp_Index) {
  if (vp_Index == GMM_FILE_LOCI_GPRS) return 0x01;
  if (vp_Index == GMM_FILE_KC_GPRS) return 0x02;
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3240100u + vp_Index);
  return 0;
}
}  // namespace

void gmm36_01SendMobiSapBinaryReadReq(u8 vp_Index) {
  const u8 bit = SapBit(vp_Index);
  if (bit == 0) return;
  // Added to the mask, so requests for both files can be outstanding together.
  v_gmm_SapReq |= bit;
  t_MsgHeader* m = New(1);
  Body(m)[0] = vp_Index;
  gmm43_02PmbP1(PROCESS_SMM, MOBI_SMM_BINARY_READ_REQ, m);
}

void gmm36_04SendMobiSapBinaryUpdateReq(u8 vp_Index) {
  const u8 bit = SapBit(vp_Index);
  if (bit == 0) return;
  // Sized for LOCI-GPRS, the longer of the two records (14 octets against 9).
  u8 data[sizeof(t_LociGprs)];
  u16 len = 0;
  if (vp_Index == GMM_FILE_LOCI_GPRS) {
    t_LociGprs r = s_gmm_SapGloci;
    // Only at GU1 are the current identity, signature and routing area taken over. At another
    // status the record keeps its old ones and just the status octet changes.
    if (v_gmm_GprsUpdateStatus == GMM_GU1) {
      // Skips the type octet, which the SIM record does not hold.
      std::memcpy(r.a_Ptmsi, s_gmm_Ptmsi.a_Value + 1, 4);
      std::memcpy(r.a_PtmsiSignature, s_gmm_PtmsiSignature.a_Value, 3);
      std::memcpy(r.a_Rai, s_gmm_Rai.a_Lai, 5);
      r.a_Rai[5] = s_gmm_Rai.v_Rac;
    }
    r.v_UpdateStatus = v_gmm_GprsUpdateStatus;
    // Keeps GMM's copy equal to what is written, since the next attach or update reads its old
    // routing area from it.
    s_gmm_SapGloci = r;
    std::memcpy(data, &r, sizeof r);
    len = sizeof r;
  } else {
    std::memcpy(s_gmm_SapGkc.a_Kc, a_gmm_CiphKeyGprs, 8);
    s_gmm_SapGkc.v_Cksn = v_gmm_CiphKeySeqGprs;
    std::memcpy(data, &s_gmm_SapGkc, sizeof s_gmm_SapGkc);
    len = sizeof s_gmm_SapGkc;
  }
  v_gmm_SapReq |= bit;
  // Three octets precede the data: the file index and the length, high octet first. LOCI-GPRS
  // gives 00 0E and a body of 17 octets, Kc-GPRS 00 09 and 12.
  t_MsgHeader* m = New(static_cast<u16>(3 + len));
  Body(m)[0] = vp_Index;
  Body(m)[1] = static_cast<u8>(len >> 8);
  Body(m)[2] = static_cast<u8>(len);
  std::memcpy(Body(m) + 3, data, len);
  gmm43_02PmbP1(PROCESS_SMM, MOBI_SMM_BINARY_UPDATE_REQ, m);
}

void gmm36_05SendMobiSapRunGsmAlgoReq(u8 vp_Reference) {
  // The body takes 19 octets: the index, 16 of RAND, the reference and the key sequence number.
  t_MsgHeader* m = New(MOBI_SAP_RUN_GSM_ALGO_REQ_BODY);
  Body(m)[0] = MOBI_SAP_GSM_ALGO_INDEX;
  std::memcpy(Body(m) + 1, s_gmm_Rand.a_Value, 16);
  Body(m)[17] = vp_Reference;
  Body(m)[18] = v_gmm_CiphKeySeqGprs;
  gmm43_02PmbP1(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_REQ, m);
}

// ---- SM ---------------------------------------------------------------------------------------------

void gmm37_01SendMmSmRelInd(u8 vp_Cause) { SendOctets(PROCESS_SMR, MMSM_REL_IND, sizeof(t_mmsm_RelInd), {vp_Cause}); }

void gmm37_02AnswerMmSmEstRej(u8 vp_Cause) { SendOctets(PROCESS_SMR, MMSM_EST_REJ, sizeof(t_mmsm_EstRej), {vp_Cause}); }

void gmm37_03SendMmSmUnitDataInd(u8* pp_Frame, u16 vp_Length, u8 vp_Offset) {
  t_MsgHeader* m = New(sizeof(t_mmsm_UnitDataInd));
  auto* b = reinterpret_cast<t_mmsm_UnitDataInd*>(Body(m));
  // Only the pointer travels: the frame now belongs to SM, which finds the message at vp_Offset.
  b->p_SmPduPtr = pp_Frame;
  b->v_SmPduLength = vp_Length;
  b->v_SmPduOffset = vp_Offset;
  gmm43_01PmbP0(PROCESS_SMR, MMSM_UNITDATA_IND, m);
}

void gmm37_04AnswerMmSmEstCnf() { gmm43_01PmbP0(PROCESS_SMR, MMSM_EST_CNF, New(0)); }

// ---- MAC --------------------------------------------------------------------------------------------

void gmm39_01SendMacRagTestModeReq(const u8* pp_Frame, u16 vp_Length, u8 vp_Offset) {
  const u8* p = pp_Frame + vp_Offset;
  // Octets up to p[4] are read below, hence the minimum of 5. The type octet is reported in the
  // error number only if the length covers it.
  if (vp_Length < 5 || p[1] != 0x24) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3270100u + (vp_Length >= 2 ? p[1] : 0));
    return;
  }
  // With the top bit of p[2] set, its low four bits and p[3] form a 12-bit number: 81 2C gives
  // 0x012C, or 300. Otherwise 0xFFFF says that no number was given.
  const u16 pdus = (p[2] & 0x80) != 0 ? static_cast<u16>((p[2] & 0x0F) << 8 | p[3]) : 0xFFFF;
  t_MsgHeader* m = New(4);
  Body(m)[0] = static_cast<u8>(pdus >> 8);
  Body(m)[1] = static_cast<u8>(pdus);
  // One octet is split into two fields: p[4] = 0x05 gives 2 here and 1 in the next octet.
  Body(m)[2] = static_cast<u8>((p[4] >> 1) & 0x07);
  Body(m)[3] = p[4] & 0x01;
  gmm43_01PmbP0(PROCESS_MAC, RAG_TEST_MODE_REQ, m);
}
