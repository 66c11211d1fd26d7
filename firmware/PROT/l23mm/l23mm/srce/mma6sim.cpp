// MM's requests to the SIM access process (process 20): the reading sequence
// of MM's elementary files at start, the updates of the files MM writes (GSM
// 11.11 formats) with the comparisons that spare an update, and the GSM
// algorithm request of an authentication.
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mma_priv.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u16 k_UpdateData = MOBI_SAP_BINARY_UPDATE_REQ_BODY - 3;

// The current outgoing message with a zeroed body of vp_Body octets.
u8* NewOutgoing(u16 vp_Body) {
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  p_mma_OutFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Body)));
  if (p_mma_OutFsmMsgPtr == nullptr) return nullptr;  // refused by the kernel, which has reported it
  u8* body = reinterpret_cast<u8*>(p_mma_OutFsmMsgPtr) + k_Header;
  std::memset(body, 0, vp_Body);
  p_mma_OutFsmMsgPtr->v_Length = static_cast<u16>(k_Header + vp_Body);
  return body;
}

bool Readable(u8 vp_Index) { return (upv1_13TestAllAccessFiles(vp_Index) & 0x0F) == 2; }
bool Updatable(u8 vp_Index) { return (upv1_13TestAllAccessFiles(static_cast<u16>(0x8000u + vp_Index)) & 0x0F) == 2; }

const t_OperationDescriptor* Read(u8 vp_Index) {
  v_mma_SimReadPending = vp_Index;  // the one answer the reading awaits
  mma6_08CreateBinaryReadReq(vp_Index);
  mma7_02PmbP1(PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ);
  return s_mm_UpdinfReading;
}

bool PlmnSet(const T_plmn_selected& p) { return p.mcc[0] != 0 || p.mcc[1] != 0 || p.mnc != 0; }

// RR_ACT_REQ sent when LOCI cannot be read: on the manual PLMN, else on the
// last accepted LAI's PLMN (or the previous activation's for a reconfiguration
// to another PLMN).
void ActivateWithoutLoci() {
  u8 reason = 4;
  if (PlmnSet(s_mma_ManualPlmn)) {
    std::memcpy(a_mma_LaiLastLuAccepted, &s_mma_ManualPlmn, 3);
    reason = 3;
  } else if (v_mma_Reconf == 1 && !mma_SamePlmnOctets(a_mma_PlmnForReconf, *mma_LaiPlmn(a_mma_LaiLastLuAccepted))) {
    reason = 5;
  }
  mma4_03CreateRrActMsg(reason);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
}

// Update status written to EF LOCI (GSM 11.11 10.3.17: 0 updated, 1 not
// updated, 2 PLMN not allowed, 3 LA not allowed).
u8 SimUpdateStatus() {
  switch (v_mma_UpdateStatus) {
    case 0:
    case 1:
    case 2:
    case 3:
      return v_mma_UpdateStatus;
    case 6:
      return 0;
    case 8:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

u8 mma3_07DataId() {
  if (p_mma_InFsmMsgPtr == nullptr || p_mma_InFsmMsgPtr->v_Length <= k_Header) return 0;
  return reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr)[k_Header];
}

void mma6_07CreateRunGsmAlgReq() {
  // RAND follows the protocol discriminator, the message type and the key
  // sequence octet of the AUTHENTICATION REQUEST (GSM 04.08 9.2.2).
  constexpr u8 k_RandAt = 3;
  const auto* m = p_mma_InFsmMsgPtr != nullptr && p_mma_InFsmMsgPtr->v_Length >= k_Header + 2
                      ? reinterpret_cast<const T_l3_message*>(reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header)
                      : nullptr;
  if (m == nullptr || m->length < k_RandAt + sizeof s_mma_tat_mm_Rand ||
      p_mma_InFsmMsgPtr->v_Length < k_Header + 2 + k_RandAt + sizeof s_mma_tat_mm_Rand) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D060700);  // checked before: no RAND, no request
    return;
  }
  u8* body = NewOutgoing(MOBI_SAP_RUN_GSM_ALGO_REQ_BODY);
  if (body == nullptr) return;
  std::memcpy(s_mma_tat_mm_Rand, m->msg + k_RandAt, sizeof s_mma_tat_mm_Rand);
  body[0] = MOBI_SAP_GSM_ALGO_INDEX;
  std::memcpy(body + 1, s_mma_tat_mm_Rand, sizeof s_mma_tat_mm_Rand);
  mma7_02PmbP1(PROCESS_SAP, MOBI_SAP_RUN_GSM_ALGO_REQ);
}

void mma6_08CreateBinaryReadReq(u8 vp_Index) {
  u8* body = NewOutgoing(MOBI_SAP_BINARY_READ_REQ_BODY);
  if (body != nullptr) body[0] = vp_Index;
}

const t_OperationDescriptor* mma6_18NextMobiSapBinaryReadReq(u8 vp_Index) {
  switch (vp_Index) {
    case MMA_FILE_BCCH:
      if (Readable(MMA_FILE_BCCH)) return Read(MMA_FILE_BCCH);
      mma3_31StDefaultBcch();
      return Read(MMA_FILE_ACC);
    case MMA_FILE_ACC:
      return Read(MMA_FILE_ACC);
    case MMA_FILE_ACTING_HPLMN:
      if (Readable(MMA_FILE_ACTING_HPLMN)) return Read(MMA_FILE_ACTING_HPLMN);
      [[fallthrough]];
    case MMA_FILE_LOCI:
      if (Readable(MMA_FILE_LOCI)) return Read(MMA_FILE_LOCI);
      mma3_32StDefaultLoci();
      ActivateWithoutLoci();
      [[fallthrough]];
    case MMA_FILE_KC:
      if (Readable(MMA_FILE_KC)) return Read(MMA_FILE_KC);
      mma3_33StDefaultKc();
      [[fallthrough]];
    case MMA_FILE_FPLMN:
      if (Readable(MMA_FILE_FPLMN)) return Read(MMA_FILE_FPLMN);
      for (auto& p : a_mma_ForbPlmn) p = T_plmn_selected{{0xFF, 0xFF}, 0xFF};
      v_mma_ForbPlmnNb = 0;
      [[fallthrough]];
    case MMA_FILE_PLMNSEL:
      if (Readable(MMA_FILE_PLMNSEL)) return Read(MMA_FILE_PLMNSEL);
      mma3_36MakePlmnListByPrefered(nullptr, 0);
      [[fallthrough]];
    case MMA_FILE_HPLMN:
      if (Readable(MMA_FILE_HPLMN)) return Read(MMA_FILE_HPLMN);
      v_mma_TimerHplmn = 5;
      mma6_06CreateCapiRegStartInd(0);
      mma7_01PmbP0(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
      return s_mm_WaitRrActiveReg;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D061200u + vp_Index);
      return nullptr;
  }
}

u8 mma6_20LociTimeValue() {
  if (v_mma_LocupdTime == 0) return 0;
  const u32 left = mma2_07TimerRemaining(MMA_T3212);
  if (left == 0) return v_mma_LocupdTime;  // T3212 not running
  u32 periods = left / MMA_HPLMN_RETRY_TICKS;
  if (periods < v_mma_LocupdTime) ++periods;
  return static_cast<u8>(periods > 255 ? 255 : periods);
}

namespace {

// The contents MM writes to a file (GSM 11.11 formats); false for a file MM does not write.
bool Contents(u8 vp_Index, u8* pp_Out, u16* pp_Len) {
  switch (vp_Index) {
    case MMA_FILE_KC:
      std::memcpy(pp_Out, a_mma_CiphKey, MMA_KC_LEN);
      pp_Out[MMA_KC_LEN] = v_mma_CiphKeySeq & 0x07;
      *pp_Len = MMA_EF_KC_LEN;
      return true;
    case MMA_FILE_BCCH:
      std::memcpy(pp_Out, a_mma_BaListForSim, MMA_BA_LEN);
      *pp_Len = MMA_EF_BCCH_LEN;
      return true;
    case MMA_FILE_FPLMN:
      mma3_52ForbPlmnForSim(pp_Out);
      *pp_Len = MMA_EF_FPLMN_LEN;
      return true;
    case MMA_FILE_LOCI: {
      const u8 tmsiLen = v_mma_TmsiLen > MMA_TMSI_LEN ? MMA_TMSI_LEN : v_mma_TmsiLen;
      std::memcpy(pp_Out, a_mma_Tmsi, tmsiLen);
      std::memcpy(pp_Out + tmsiLen, a_mma_LaiForSim, MMA_LAI_LEN);
      pp_Out[tmsiLen + MMA_LAI_LEN] = mma6_20LociTimeValue();
      pp_Out[tmsiLen + MMA_LAI_LEN + 1] = SimUpdateStatus();
      *pp_Len = static_cast<u16>(tmsiLen + 7);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void mma6_09CreateBinaryUpdateReq(u8 vp_Index) {
  u8 data[k_UpdateData] = {};
  u16 len = 0;
  if (!Contents(vp_Index, data, &len)) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D060900u + vp_Index);
    return;
  }
  u8* body = NewOutgoing(MOBI_SAP_BINARY_UPDATE_REQ_BODY);
  if (body == nullptr) return;
  body[0] = vp_Index;
  body[1] = static_cast<u8>(len >> 8);
  body[2] = static_cast<u8>(len);
  std::memcpy(body + 3, data, len);
  // What is written becomes the SIM's copy.
  switch (vp_Index) {
    case MMA_FILE_KC:
      std::memcpy(a_mma_CiphKeyOnSim, data, MMA_KC_LEN);
      v_mma_CiphKeySeqOnSim = data[MMA_KC_LEN];
      break;
    case MMA_FILE_BCCH:
      std::memcpy(a_mma_BaListOnSim, data, MMA_BA_LEN);
      break;
    case MMA_FILE_LOCI: {
      const u8 tmsiLen = static_cast<u8>(len - 7);
      std::memcpy(a_mma_TmsiOnSim, data, tmsiLen);
      v_mma_TmsiLenOnSim = tmsiLen;
      std::memcpy(a_mma_LaiOnSim, data + tmsiLen, MMA_LAI_LEN);
      v_mma_LocupdTime_on_sim = data[tmsiLen + MMA_LAI_LEN];
      v_mma_UpdateStatusOnSim = data[tmsiLen + MMA_LAI_LEN + 1];
      break;
    }
    default:
      break;
  }
}

void mma6_19SendBinaryUpdateReq(u8 vp_Index) {
  if (!Updatable(vp_Index) || v_mma_ChkStkRefreshStart != 0) return;
  mma6_09CreateBinaryUpdateReq(vp_Index);
  if (p_mma_OutFsmMsgPtr != nullptr) mma7_02PmbP1(PROCESS_SAP, MOBI_SAP_BINARY_UPDATE_REQ);
}

bool mma6_14LociOnSim() {
  u8 data[MMA_EF_LOCI_LEN] = {};
  u16 len = 0;
  Contents(MMA_FILE_LOCI, data, &len);
  const u8 tmsiLen = static_cast<u8>(len - 7);
  return tmsiLen == v_mma_TmsiLenOnSim && std::memcmp(data, a_mma_TmsiOnSim, tmsiLen) == 0 &&
         std::memcmp(data + tmsiLen, a_mma_LaiOnSim, MMA_LAI_LEN) == 0 &&
         data[tmsiLen + MMA_LAI_LEN] == v_mma_LocupdTime_on_sim &&
         data[tmsiLen + MMA_LAI_LEN + 1] == v_mma_UpdateStatusOnSim;
}

bool mma6_15BcchOnSim() { return std::memcmp(a_mma_BaListForSim, a_mma_BaListOnSim, MMA_BA_LEN) == 0; }

bool mma6_16KcOnSim() {
  return std::memcmp(a_mma_CiphKey, a_mma_CiphKeyOnSim, MMA_KC_LEN) == 0 &&
         (v_mma_CiphKeySeq & 0x07) == v_mma_CiphKeySeqOnSim;
}
