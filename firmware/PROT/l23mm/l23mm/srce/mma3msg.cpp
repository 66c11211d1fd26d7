// Checks of the GSM 04.08 MM messages received from the network, the content
// checks of MM's IEs, the message history and MM's data snapshot record.
#include <cstring>

#include "l23guf.h"
#include "l23mm.h"
#include "mma_priv.h"
#include "rtkconf.h"
#include "tra.h"

namespace {

// A status is owed to the network for the message being checked (cause 99).
u8 v_mma_StatusOwed = 0;

// MM STATUS causes (GSM 04.08 10.5.3.6).
constexpr u8 k_SemanticallyIncorrect = 95, k_InvalidMandatory = 96, k_TypeNonExistent = 97, k_TypeNotCompatible = 98,
             k_IeNonExistent = 99, k_ConditionalIeError = 100;

// Slot of the mobile identity (IEI 0x17) in the decoder's MM slot list.
constexpr u8 k_SlotMobileIdentity = 0;

// Identity type of the decoded mobile identity, 8 when none was found. The
// decoder records the identifier octet of the TLV form and the octet before
// the LV form: either way the type is two octets further on.
u8 DecodedIdentityType(const T_l3_message* pp_Msg) {
  if (!guf2_6IEPosition(k_SlotMobileIdentity)) return 8;
  const unsigned at = sdl_base_offset;
  if (at + 2u >= pp_Msg->length || pp_Msg->msg[at + 1] == 0) return 8;
  return pp_Msg->msg[at + 2] & 0x07;
}

u8 Decode(T_l3_message* pp_Msg) {
  guf2_30DecodeL3Msg(pp_Msg->msg, &pp_Msg->length);
  return v_guf_CheckMsgResult;
}

u8 Erroneous(u8 vp_Cause) {
  v_mma_MmStatus = vp_Cause;
  return MMA_MSG_ERRONEOUS;
}

}  // namespace

u8 mma3_05MessageType(const T_l3_message* pp_Msg) {
  mma3_48MmMessageDump(pp_Msg->msg, pp_Msg->length);
  return pp_Msg->length >= 2 ? pp_Msg->msg[1] & 0x3F : 0;
}

u8 mma3_06MessageCheck(T_l3_message* pp_Msg) {
  v_mma_MmStatus = k_ConditionalIeError;
  v_mma_StatusOwed = 0;
  if (pp_Msg == nullptr || pp_Msg->length < 2) return MMA_MSG_IGNORED;
  if (pp_Msg->length > sizeof pp_Msg->msg) pp_Msg->length = sizeof pp_Msg->msg;
  const u8 pd = pp_Msg->msg[0] & 0x0F;
  if (pd != 3 && pd != 5 && pd != 9 && pd != 11 && pd != 15) return MMA_MSG_IGNORED;
  if (pd != 5) return MMA_MSG_ACCEPTED;  // relayed to the CM side
  if ((pp_Msg->msg[0] >> 4) != 0) return MMA_MSG_IGNORED;
  const bool connected = mma3_50GetMMCurrentStateByInt() == MMA_ST_MM_CON_ACTIVE;
  switch (pp_Msg->msg[1] & 0x3F) {
    case MMA_LOCATION_UPDATING_ACCEPT: {
      if (connected) return Erroneous(k_TypeNotCompatible);
      if (Decode(pp_Msg) == GUF_MSG_ERRONEOUS) return Erroneous(k_InvalidMandatory);
      const u8 id = DecodedIdentityType(pp_Msg);
      if (id == 2 || id == 3) return Erroneous(k_SemanticallyIncorrect);
      return MMA_MSG_ACCEPTED;
    }
    case MMA_LOCATION_UPDATING_REJECT:
      if (connected) return Erroneous(k_TypeNotCompatible);
      [[fallthrough]];
    case MMA_CM_SERVICE_REJECT:
    case MMA_ABORT:
    case MMA_MM_STATUS:
      if (Decode(pp_Msg) == GUF_MSG_ERRONEOUS) return Erroneous(k_InvalidMandatory);
      if (pp_Msg->length > 2) mma3_01ExamineMmCause(&pp_Msg->msg[2]);
      return MMA_MSG_ACCEPTED;
    case MMA_AUTHENTICATION_REJECT:
    case MMA_AUTHENTICATION_REQUEST:
    case MMA_IDENTITY_REQUEST:
    case MMA_CM_SERVICE_ACCEPT:
      if (Decode(pp_Msg) == GUF_MSG_ERRONEOUS) return Erroneous(k_InvalidMandatory);
      return MMA_MSG_ACCEPTED;
    case MMA_TMSI_REALLOCATION_COMMAND: {
      if (Decode(pp_Msg) == GUF_MSG_ERRONEOUS) return Erroneous(k_InvalidMandatory);
      const u8 id = DecodedIdentityType(pp_Msg);
      if (id != 4 && id != 1) return Erroneous(k_SemanticallyIncorrect);
      return MMA_MSG_ACCEPTED;
    }
    default:  // MM INFORMATION among them
      return Erroneous(k_TypeNonExistent);
  }
}

void mma3_01ExamineMmCause(u8* pp_RejectCause) {
  static const u8 k_Kept[] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 17, 22, 32, 33, 34, 38, 95, 96, 97, 98, 99, 100, 101, 111};
  for (u8 c : k_Kept)
    if (*pp_RejectCause == c) return;
  *pp_RejectCause = (*pp_RejectCause >= 48 && *pp_RejectCause <= 63) ? 63 : 34;
}

bool mma3_02ExamineMobId(u8 vp_Id) { return vp_Id == 0 || vp_Id == 1 || vp_Id == 2 || vp_Id == 4; }

bool mma3_26StatusToSent() {
  if (v_mma_StatusOwed != 0) v_mma_MmStatus = k_IeNonExistent;
  return v_mma_StatusOwed != 0;
}

// ---- IE content checks (called by the layer-3 decoder) -------------------------------------

u8 mma3_37EvalMobileIdentity(u8* pp_Ie) {
  if (pp_Ie[0] == 0) return 0;  // nothing to judge: the handlers see no identity
  const u8 type = pp_Ie[1] & 0x07;
  const bool odd = (pp_Ie[1] & 0x08) != 0;
  if (type == 0) return 0;
  if (type == 4) return (pp_Ie[1] & 0xF0) == 0xF0 ? 0 : 1;
  if (type >= 1 && type <= 3) return odd ? 0 : 1;
  return 1;
}

u8 mma3_38EvalIdentityType(u8* pp_Ie) {
  const u8 t = pp_Ie[0] & 0x07;
  return (t >= 1 && t <= 4) ? 0 : 1;
}

u8 mma3_39EvalCiphKeySequenceNb(u8* pp_Ie) {
  // The half-octet sits in the low nibble of the octet the decoder points at
  // (AUTHENTICATION REQUEST octet 2).
  return (pp_Ie[0] & 0x07) == MMA_CKSN_NONE ? 1 : 0;
}

// ---- History -------------------------------------------------------------------------------

u8 mma3_53NextHistorySequence() { return v_cmm_gmm_msg_history_index++; }

void mma3_48MmMessageDump(const u8* pp_Msg, u16 vp_Length) {
  if (v_mma_cmm_msg_index >= MMA_HISTORY_ENTRIES) v_mma_cmm_msg_index = 0;
  u8* e = a_mma_cmm_msg_octet[v_mma_cmm_msg_index];
  std::memset(e, 0, MMA_HISTORY_ENTRY_LEN);
  e[0] = mma3_53NextHistorySequence();
  const u16 n = vp_Length > MMA_HISTORY_ENTRY_LEN - 1 ? MMA_HISTORY_ENTRY_LEN - 1 : vp_Length;
  if (pp_Msg != nullptr && n > 0) std::memcpy(e + 1, pp_Msg, n);
  v_mma_cmm_msg_index = static_cast<u8>((v_mma_cmm_msg_index + 1) % MMA_HISTORY_ENTRIES);
}

// ---- Data snapshot ---------------------------------------------------------------------------

void mma3_49Get_CMM_APPLI_DATA(t_tra_cmm_appli* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  pp_Out->v_State = mma3_50GetMMCurrentStateByInt();
  pp_Out->v_UpdateStatus = v_mma_UpdateStatus;
  pp_Out->v_UpdateStatusOnSim = v_mma_UpdateStatusOnSim;
  pp_Out->v_AttemptCounter = v_mma_AttemptCounter;
  pp_Out->v_LocUpdType = v_mma_LocUpdType;
  pp_Out->v_LuRejCause = v_mma_LuRejCause;
  pp_Out->v_RegistrationType = v_mma_RegistrationType;
  pp_Out->v_RegMode = v_mma_RegMode;
  pp_Out->v_CurrentService = v_mma_CurrentService;
  pp_Out->v_MmStatus = v_mma_MmStatus;
  pp_Out->v_RelReason = v_mma_RelReason;
  pp_Out->v_T3213Counter = v_mma_T3213Counter;
  pp_Out->v_Nmo = v_mma_Nmo;
  pp_Out->v_LocupdTime = v_mma_LocupdTime;
  pp_Out->v_TimerHplmn = v_mma_TimerHplmn;
  pp_Out->v_CiphKeySeq = v_mma_CiphKeySeq;
  u8 i = 0;
  for (u8* f : mma_TimerFlags()) pp_Out->a_TimerFlags[i++] = *f;
  i = 0;
  for (u8* f : mma_CondFlags())
    if (i < sizeof pp_Out->a_CondFlags) pp_Out->a_CondFlags[i++] = *f;
  std::memcpy(pp_Out->a_Lai, a_mma_Lai, MMA_LAI_LEN);
  std::memcpy(pp_Out->a_OldLai, a_mma_OldLai, MMA_LAI_LEN);
  std::memcpy(pp_Out->a_LaiLastLuAccepted, a_mma_LaiLastLuAccepted, MMA_LAI_LEN);
  std::memcpy(pp_Out->a_LaiForLu, a_mma_LaiForLu, MMA_LAI_LEN);
  std::memcpy(pp_Out->a_LaiForSim, a_mma_LaiForSim, MMA_LAI_LEN);
  std::memcpy(pp_Out->a_LaiOnSim, a_mma_LaiOnSim, MMA_LAI_LEN);
  pp_Out->a_CellIdentity[0] = static_cast<u8>(v_mma_cell_identity >> 8);
  pp_Out->a_CellIdentity[1] = static_cast<u8>(v_mma_cell_identity);
  std::memcpy(pp_Out->a_Tmsi, a_mma_Tmsi, MMA_TMSI_LEN);
  pp_Out->v_ImsiLen = v_mma_ImsiLen;
  std::memcpy(pp_Out->a_Imsi, a_mma_Imsi, MMA_IMSI_MAX);
  // a_CiphKey stays zero: the key never leaves the handset in a record.
  std::memcpy(pp_Out->a_AccessCtrl, a_mma_AccessCtrl, 2);
  pp_Out->s_Plmn = s_mma_Plmn;
  pp_Out->s_HomePlmn = s_mma_HomePlmn;
  pp_Out->s_ManualPlmn = s_mma_ManualPlmn;
  pp_Out->v_ForbPlmnNb = v_mma_ForbPlmnNb;
  std::memcpy(pp_Out->a_ForbPlmn, a_mma_ForbPlmn, sizeof a_mma_ForbPlmn);
  pp_Out->v_TmpForbPlmnNb = v_mma_TmpForbPlmnNb;
  std::memcpy(pp_Out->a_TmpForbPlmn, a_mma_TmpForbPlmn, sizeof a_mma_TmpForbPlmn);
  std::memcpy(pp_Out->a_LaiNotAllowed, a_mma_LaiNotAllowed, sizeof a_mma_LaiNotAllowed);
  pp_Out->v_NbOfElementsInPlmnList = v_mma_NbOfElementsInPlmnList;
  pp_Out->v_NbOfPreferedPlmn = v_mma_NbOfPreferedPlmn;
  std::memcpy(pp_Out->a_PlmnList, a_mma_PlmnList, sizeof a_mma_PlmnList);
  std::memcpy(pp_Out->a_NeighbourCell, a_mma_NeighbourCell, MMA_BA_LEN);
}

void mma3_51SendCmmAppliModeMsg() {
  t_tra_cmm_appli record;
  mma3_49Get_CMM_APPLI_DATA(&record);
  tra1_2TraceApplOutput(PROCESS_MM, 0, 128, nullptr, sizeof record, &record);
}
