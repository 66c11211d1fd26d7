// MM's start and its SIM reading: the first registration request in
// s_mm_Initial, the reading of MM's elementary files in s_mm_UpdinfReading
// (BCCH information, access classes, acting HPLMN, LOCI, then the RR
// activation, Kc, forbidden PLMNs, PLMN selector, HPLMN search period), the
// registration again after a full SIM refresh and the partial refresh with its
// single re-reading in s_mm_WaitSimPartialRead.
//
// SIM answers are outside input: an answer for a file MM does not await (late,
// after a refresh, or naming a file MM never reads) is reported and dropped,
// and each file is parsed within the length it really has.
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "hen.h"
#include "l23gmm.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_ActNoImsi = 0, k_ActHome = 1, k_ActManual = 3, k_ActLastLai = 4, k_ActReconf = 5;
// v_mma_SimFilesChange bits.
constexpr u8 k_ChangedPeriod = 0x01, k_ChangedActing = 0x02;

void Take(t_RtkObject* pp_Obj) {
  p_mma_InFsmMsgPtr = pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message : nullptr;
}

u16 BodyLength(const t_MsgHeader* pp_Msg) { return pp_Msg->v_Length > k_Header ? pp_Msg->v_Length - k_Header : 0; }

// The data of the READ_CNF being handled: behind the index and the two length
// octets, no more than the message really carries.
const u8* ReadData(u16* pp_Len) {
  *pp_Len = 0;
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || BodyLength(m) < 3) return nullptr;
  const u8* body = reinterpret_cast<const u8*>(m) + k_Header;
  const u16 declared = static_cast<u16>((body[1] << 8) | body[2]);
  const u16 carried = static_cast<u16>(BodyLength(m) - 3);
  *pp_Len = declared < carried ? declared : carried;
  return body + 3;
}

bool Readable(u8 vp_Index) { return (upv1_13TestAllAccessFiles(vp_Index) & 0x0F) == 2; }

bool PlmnSet(const T_plmn_selected& p) { return p.mcc[0] != 0 || p.mcc[1] != 0 || p.mnc != 0; }

void SendRrAct(u8 vp_Reason) {
  mma4_03CreateRrActMsg(vp_Reason);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
}

// RR_ACT_REQ once LOCI is known (read, or defaulted after a failed read).
void ActivateAfterLoci(bool vp_Read) {
  if (PlmnSet(s_mma_ManualPlmn)) {
    std::memcpy(a_mma_LaiLastLuAccepted, &s_mma_ManualPlmn, 3);
    SendRrAct(k_ActManual);
  } else if (vp_Read && v_mma_RefreshInProgress != 0) {
    SendRrAct(k_ActHome);
  } else if (vp_Read && v_mma_Reconf == 1 &&
             !mma_SamePlmnOctets(a_mma_PlmnForReconf, *mma_LaiPlmn(a_mma_LaiLastLuAccepted))) {
    mma3_32StDefaultLoci();
    SendRrAct(k_ActReconf);
  } else {
    SendRrAct(k_ActLastLai);
  }
}

// The end of the reading: the supervisor hears that registration has started.
t_RtkState EndOfReading() {
  v_mma_SimFilesRead = 1;
  mma6_06CreateCapiRegStartInd(0);
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
  return s_mm_WaitRrActiveReg;
}

// An answer for the awaited file, or a report of one MM did not ask for.
bool Awaited(u8 vp_Index, u32 vp_Code) {
  if (vp_Index != 0 && vp_Index == v_mma_SimReadPending) {
    v_mma_SimReadPending = 0;
    return true;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
  return false;
}

void ClearForbPlmn() {
  for (T_plmn_selected& p : a_mma_ForbPlmn) p = T_plmn_selected{{0xFF, 0xFF}, 0xFF};
  v_mma_ForbPlmnNb = 0;
}

// The defaults the reading starts from, then the first file.
t_RtkState StartReading() {
  mma3_31StDefaultBcch();
  mma3_32StDefaultLoci();
  mma3_33StDefaultKc();
  v_mma_ChkSimPresent = 1;
  return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_BCCH);
}

bool ManualModeRequested() { return v_mma_RegPlmnModeRequested == 1 || v_mma_RegPlmnModeRequested == 2; }

// The end of a partial refresh: back to the state MM came from.
t_RtkState FinishPartial(bool vp_ReadError, t_RtkState pp_Return) {
  if (!ManualModeRequested()) mma2_05StartTimer(MMA_TMMA_HPLMN);
  if (v_mma_PartialRefreshFromMm == 0) {
    mma6_06CreateCapiRegStartInd(0);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
  }
  v_mma_PartialRefreshFromMm = 0;
  v_mma_ChkRegSent = 0;
  if (vp_ReadError) {
    mma6_31CreateCapiStateIndNoChange(0);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
  } else {
    mma10_07SendReg();
  }
  return pp_Return;
}

t_RtkState ReadPartial(u8 vp_Index) {
  p_mma_StateBeforePartialRead = mma11_15ActiveState();
  v_mma_SimReadPending = vp_Index;
  mma6_08CreateBinaryReadReq(vp_Index);
  mma7_02PmbP1(PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ);
  return s_mm_WaitSimPartialRead;
}

}  // namespace

void mma22_00InitMmBirth() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_MM, &id);
  hen3_31InstallTestRadio(mma4_13TestRadio);
}

// ---- s_mm_Initial ----------------------------------------------------------------------------

t_RtkState mma22_01CapiRegRegistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma2_03ResetAllCond();
  if (!mma3_34DecodeCapiMsg()) return nullptr;  // refused with its indication: MM stays unstarted
  mma3_04InternalInit();
  v_mma_ChkRegReqPend = 1;
  const u8 req = v_mma_RegAllowedState;
  mma9_03StCapiServiceRequested();
  if (req != 1 && req != 3 && req != 4 && req != 5) {
    // No registration wanted: emergency service only, no SIM file read.
    SendRrAct(k_ActNoImsi);
    return s_mm_WaitRrActiv;
  }
  if (req == 3) mma8_02SendMmGmAttachReq();
  return StartReading();
}

t_RtkState mma22_02CapiRegDeregistrationReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  mma4_01CreateEmptyMsgBuf();
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_DEREGISTRATION_CNF);
  return nullptr;
}

// ---- s_mm_UpdinfReading --------------------------------------------------------------------------

t_RtkState mma31_05MobiSapBinaryReadCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 id = mma3_07DataId();
  if (!Awaited(id, 0x0D1F0500u + id)) return nullptr;
  u16 len = 0;
  const u8* data = ReadData(&len);
  switch (id) {
    case MMA_FILE_BCCH:
      mma3_20StBcchInfo(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACC);
    case MMA_FILE_ACC:
      mma3_09StAccessCtrl(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACTING_HPLMN);
    case MMA_FILE_ACTING_HPLMN:
      mma3_17StActingHplmn(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_LOCI);
    case MMA_FILE_LOCI:
      mma3_14StLoci(data, len);
      ActivateAfterLoci(true);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_KC);
    case MMA_FILE_KC:
      mma3_10StKc(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_FPLMN);
    case MMA_FILE_FPLMN:
      ClearForbPlmn();
      mma3_13StForbPlmn(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_PLMNSEL);
    case MMA_FILE_PLMNSEL:
      mma3_36MakePlmnListByPrefered(data, len);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_HPLMN);
    case MMA_FILE_HPLMN:
      v_mma_TimerHplmn = 5;  // the default, kept when the file is empty
      mma3_30StHplmn(data, len);
      return EndOfReading();
    default:  // a file MM never reads cannot be the awaited one
      return nullptr;
  }
}

t_RtkState mma10_13MobiSapBinaryReadErr(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 id = mma3_07DataId();
  if (mma11_15ActiveState() != s_mm_UpdinfReading) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A0D00u + id);
    return nullptr;
  }
  if (!Awaited(id, 0x0D0A0D00u + id)) return nullptr;
  switch (id) {
    case MMA_FILE_BCCH:
      mma3_31StDefaultBcch();
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACC);
    case MMA_FILE_ACC:
      // Without its access classes the handset may not access the network: the
      // supervisor decides, and the reading ends here.
      mma7_03PrmP0(PROCESS_SPN, CAPI_REG_SIM_ERROR_IND);
      return nullptr;
    case MMA_FILE_ACTING_HPLMN:
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_LOCI);
    case MMA_FILE_LOCI:
      mma3_32StDefaultLoci();
      ActivateAfterLoci(false);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_KC);
    case MMA_FILE_KC:
      mma3_33StDefaultKc();
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_FPLMN);
    case MMA_FILE_FPLMN:
      ClearForbPlmn();
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_PLMNSEL);
    case MMA_FILE_PLMNSEL:
      mma3_36MakePlmnListByPrefered(nullptr, 0);
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_HPLMN);
    case MMA_FILE_HPLMN:
      v_mma_TimerHplmn = 5;
      return EndOfReading();
    default:
      return nullptr;
  }
}

// ---- SIM refreshes -------------------------------------------------------------------------------

t_RtkState mma11_13RefreshRegistration() {
  mma9_03StCapiServiceRequested();
  const u8 req = v_mma_RegAllowedState;
  if (req != 1 && req != 3 && req != 4 && req != 5) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0B0D08);
    mma6_06CreateCapiRegStartInd(1);
    mma7_01PmbP0(PROCESS_SPN, CAPI_REG_START_REGISTRATION_IND);
    return nullptr;
  }
  if (req == 3) mma8_02SendMmGmAttachReq();
  mma3_04InternalInit();
  v_mma_ChkRegReqPend = 1;
  v_mma_RefreshInProgress = 1;
  return StartReading();
}

t_RtkState mma10_32CapiRegSimRefreshPartialReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  if (p_mma_InFsmMsgPtr == nullptr) return nullptr;
  v_mma_PartialRefreshFromMm = Rtk_IdentityProcess(p_mma_InFsmMsgPtr->s_Transmitter) == PROCESS_MM ? 1 : 0;
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  v_mma_SimFilesChange &= static_cast<u8>(k_ChangedPeriod | k_ChangedActing);  // bit 2 is not MM's
  mma2_06StopTimer(MMA_TMMA_HPLMN);
  switch (v_mma_SimFilesChange) {
    case k_ChangedPeriod | k_ChangedActing:
      if (Readable(MMA_FILE_HPLMN)) return ReadPartial(MMA_FILE_HPLMN);
      p_mma_StateBeforePartialRead = mma11_15ActiveState();
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACTING_HPLMN);
    case k_ChangedActing:
      if (Readable(MMA_FILE_ACTING_HPLMN)) return ReadPartial(MMA_FILE_ACTING_HPLMN);
      return FinishPartial(false, nullptr);
    case k_ChangedPeriod:
      if (Readable(MMA_FILE_HPLMN)) return ReadPartial(MMA_FILE_HPLMN);
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D0A1F01);
      return FinishPartial(false, nullptr);
    default:
      return FinishPartial(false, nullptr);
  }
}

t_RtkState mma37_01MobiSapBinaryReadCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 id = mma3_07DataId();
  if (!Awaited(id, 0x0D1F0500u + id)) return nullptr;
  u16 len = 0;
  const u8* data = ReadData(&len);
  if (id == MMA_FILE_HPLMN) {
    mma3_30StHplmn(data, len);
    if (v_mma_SimFilesChange == (k_ChangedPeriod | k_ChangedActing))
      return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACTING_HPLMN);
  } else if (id == MMA_FILE_ACTING_HPLMN) {
    mma3_17StActingHplmn(data, len);
  }
  return FinishPartial(false, p_mma_StateBeforePartialRead);
}

t_RtkState mma37_02MobiSapBinaryReadErr(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 id = mma3_07DataId();
  if (!Awaited(id, 0x0D0A0D00u + id)) return nullptr;
  // The file's earlier value is kept.
  if (id == MMA_FILE_HPLMN && v_mma_SimFilesChange == (k_ChangedPeriod | k_ChangedActing))
    return mma6_18NextMobiSapBinaryReadReq(MMA_FILE_ACTING_HPLMN);
  return FinishPartial(true, p_mma_StateBeforePartialRead);
}

// A full SIM refresh in an idle state: the subscriber data cleared and the
// request decoded; GMM detaches first (its confirmation registers again), and
// without GMM there is nothing to wait for: MM registers again at once.
t_RtkState mma10_34CapiRegSimRefreshReq(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  const u8 gmm = v_mma_GmmActivated;
  const t_RtkState state = mma11_15ActiveState();
  mma2_03ResetAllCond();
  if (!mma3_34DecodeCapiMsg()) return nullptr;
  if (state == s_mm_IdleUpdated) {
    mma4_01CreateEmptyMsgBuf();
    mma7_01PmbP0(PROCESS_RR, RR_DEACT_REQ);
  }
  if (gmm == 0) return mma11_13RefreshRegistration();
  v_mma_GmmActivated = 1;
  v_mma_ChkRefreshPending = 1;
  mma8_01CreateAndSendMmGmDetachReqMsg(5, 1, 4);
  return state == s_mm_IdleUpdated ? s_mm_ImsiDetachPending : nullptr;
}

t_RtkState mma10_35MmGmDetachCnf(t_RtkObject* pp_Obj) {
  Take(pp_Obj);
  v_mma_GmmActivated = 0;
  v_mma_GmmSuspended = 0;
  if (v_mma_ChkRefreshPending != 0) {
    v_mma_ChkRefreshPending = 0;
    return mma11_13RefreshRegistration();
  }
  if (mma11_15ActiveState() == s_mm_ImsiDetachPending) return mma11_02LocalDetach();
  return nullptr;
}
