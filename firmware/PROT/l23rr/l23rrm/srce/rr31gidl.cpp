// RR in packet idle on the 51-multiframe (I51): the serving cell's CCCH and BCCH (SI13 and the
// GSM system information it points to, pagings, immediate assignments) and the system
// information acquisitions SI13 asks for; MM's RR_ACT_REQ in the GPRS idle states (I51, I52)
// and during the packet system information acquisition (Psa).
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rrmpriv.h"
#include "rr31gidl.h"
#include "rrm40nbr.h"

inline constexpr u32 RRM_ERR_I51_CCCH_MSG = 0x0C1F0100;  // + message type: a CCCH message I51 does not take

namespace {
constexpr u8 kSi13RestAt = 3, kSi13RestLen = 20;

const Ph_CcchInd_t* CcchInd() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_CCCH_IND || rrm_BodyLength(in) < sizeof(Ph_CcchInd_t)) {
    return nullptr;
  }
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
}

u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }

u8 ActReqMsMode() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) <= offsetof(T_rr_act_req, ms_mode)) return v_rrm_MsMode;
  return rrm_Body(const_cast<T_FsmMsg*>(in))[offsetof(T_rr_act_req, ms_mode)];
}

void SendActCnf() {
  rrm54_03CreRrActCnf();
  rrm51_04PutMessageBuffer();
}
void SendActInd() {
  rrm54_04CreRrActInd();
  rrm51_04PutMessageBuffer();
}

// BCCH_CHANGE_MARK of SI13 / PSI13: up by one with SI_CHANGE_FIELD 0 (unspecified) or a value
// above 4 counts as a change of more than one message.
bool BcchMarkUpByMore(u8 vp_Mark, u8 vp_ChangeField) {
  if (rrm40_MarkIncreasedByMore(v_rrm_BcchChangeMark, vp_Mark)) return true;
  return rrm40_MarkIncreasedByOne(v_rrm_BcchChangeMark, vp_Mark) && (vp_ChangeField == 0 || vp_ChangeField >= 5);
}

void SendPendingMacAllowed() {
  if (!v_rrm_SendMacProcedureAllowed || v_rrm_AcqInProgress != 0 || v_rrm_MsMode == 1) return;
  v_rrm_SendMacProcedureAllowed = 0;
  rrm70_01CreMacProcedureAllowedReq(0);
}

// SI13 of the camped cell in I51 (decoded rest octets in hand).
t_RtkState I51Si13(const Ph_CcchInd_t& vp_Ind) {
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, vp_Ind.Data + kSi13RestAt, kSi13RestLen) != 0) return nullptr;
  const t_SI13RestOctetMsgType m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  if (!m.Si13RestOctetsFlag) return nullptr;  // no GPRS values: nothing to follow
  if (m.PbcchPresentFlag && v_rrm_MsMode != 1) {
    // The cell now has a PBCCH: its packet system information is acquired.
    rr15_StoreServingSysinfo(RRM_MT_SI13);
    rrm80_20NMOChangeIndNeeded(2);
    rrm40_18ResetPsiRcvFlags();
    rrm40_62InitPartialAck();
    rrm40_25SetAcqFlag(2);
    rrm71_03CrePackIdle52Req(3, 1);
    return s_rrm_Psa;
  }
  if (BcchMarkUpByMore(m.BcchChangeMark, m.SiChangeField)) {
    rr15_StoreServingSysinfo(RRM_MT_SI13);
    rrm80_20NMOChangeIndNeeded(1);
    rrm40_25SetAcqFlag(3);
    return rr02_03InitCellRes(16);
  }
  SendPendingMacAllowed();
  if (rrm40_MarkIncreasedByOne(v_rrm_BcchChangeMark, m.BcchChangeMark)) {
    const bool mm = rrm40_92MmParametersChanged(0, &m);
    rr15_StoreServingSysinfo(RRM_MT_SI13);
    if (mm) SendActInd();
    rrm40_14PartialSiAcq(m.SiChangeField);
    return nullptr;
  }
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  const bool mm = rrm40_92MmParametersChanged(0, &m);
  const bool changed =
      v_rrm_AcqInProgress == 0 && std::memcmp(s_rrm_SysInfoBit.a_SiPsi13, vp_Ind.Data + 2, RRM_SI_ROW_LEN - 2) != 0;
  rr15_StoreServingSysinfo(RRM_MT_SI13);
  if (mm) SendActInd();
  if (changed) {
    rrm71_02CrePackIdle51Req(1);
    rr02_10SmscbToListen();
  }
  rrm80_20NMOChangeIndNeeded(1);
  return nullptr;
}

}  // namespace

void rrm40_ClearAwaitedSi(u8 vp_Type, bool vp_AlsoComplete) {
  const u8 acq = v_rrm_AcqInProgress;
  const bool si2Family = acq == 5 || (vp_AlsoComplete && acq == 3);
  const bool others = acq == 4 || (vp_AlsoComplete && acq == 3);
  u16 clear = 0;
  switch (vp_Type) {
    case RRM_MT_SI2:
      if (si2Family) {
        clear = RRM_SI_SI2;
        if (!rrm_CampedSi2Extension()) clear |= RRM_SI_SI2BIS;
        if (!(v_rrm_sysinfo_Flags & RRM_SI_SI3) && !rrm_CampedSi2ter()) clear |= RRM_SI_SI2TER;
      }
      break;
    case RRM_MT_SI2BIS:
      if (si2Family) clear = RRM_SI_SI2BIS;
      break;
    case RRM_MT_SI2TER:
      if (si2Family) clear = RRM_SI_SI2TER;
      break;
    case RRM_MT_SI1:
      if (others) clear = RRM_SI_SI1;
      break;
    case RRM_MT_SI3:
      if (others) clear = RRM_SI_SI3;
      break;
    case RRM_MT_SI4:
      if (others) clear = RRM_SI_SI4;
      break;
    case RRM_MT_SI7:
      if (others) clear = RRM_SI_SI7;
      break;
    case RRM_MT_SI8:
      if (others) clear = RRM_SI_SI8;
      break;
    default:
      break;
  }
  v_rrm_sysinfo_Flags = static_cast<u16>(v_rrm_sysinfo_Flags & ~clear);
}

bool rrm40_09GprsSupported() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  if (c == nullptr) return false;
  return c->Si3GprsIndicatorFlag || c->Si4GprsIndicatorFlag || c->Si7GprsIndicatorFlag || c->Si8GprsIndicatorFlag ||
         (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) != 0;
}

void rrm40_14PartialSiAcq(u8 vp_SiChangeField) {
  const bool ptr = rr_ActiveState() == s_rrm_Ptr;
  u16 ask = 0;
  if (!ptr || !v_rrm_PSI_1_13_RECEIPT) {
    ask = rrm40_Si13PositionBits();
    if (v_rrm_AcqInProgress >= 3 && v_rrm_AcqInProgress <= 5) ask |= v_rrm_sysinfo_Flags;
  }
  const u16 si78 = rrm40_27Si7And8Present() ? static_cast<u16>(RRM_SI_SI7 | RRM_SI_SI8) : 0;
  const u16 bis = rrm60_53IsSysInfoBisSupported() ? RRM_SI_SI2BIS : 0;
  const u16 ter = rrm60_54IsSysInfoTerSupported() ? RRM_SI_SI2TER : 0;
  u16 what = 0;
  u8 acq = 0;
  switch (vp_SiChangeField) {
    case 0:
      what = static_cast<u16>(RRM_SI_SI1 | RRM_SI_SI2 | RRM_SI_SI3 | RRM_SI_SI4 | si78 | bis | ter);
      acq = 3;
      break;
    case 1:
      what = RRM_SI_SI1;
      acq = 4;
      break;
    case 2:
      what = static_cast<u16>(RRM_SI_SI2 | bis | (rrm_CampedSi2ter() ? ter : 0));
      acq = 5;
      break;
    case 3:
      what = static_cast<u16>(RRM_SI_SI3 | RRM_SI_SI4 | si78);
      acq = 4;
      break;
    default:
      return;  // 4 (SI13 only) and the rest: nothing more to read
  }
  v_rrm_sysinfo_Flags = static_cast<u16>(v_rrm_sysinfo_Flags | what);
  rrm40_25SetAcqFlag(acq);
  rrm71_09CrePackSiDecodeReq(1, static_cast<u16>(ask | what));
  v_rrm_PsiOnPbcch = 2;
}

t_RtkState rrm40_01I51HandleSI(u8 vp_Type) {
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr) return nullptr;
  if (ind->Arfcn != CampedArfcn()) {
    rrm57_09StoreSysinfo(0, 0);  // a neighbour's system information
    const T_cell_info* t = p_rrm_TargetCellPtr != nullptr ? p_rrm_TargetCellPtr : p_rrm_SearchedCellPtr;
    if (v_rrm_CellReselectReason != RRM_REASON_NONE && t != nullptr && t->bcch_arfcn == ind->Arfcn) {
      return rrm40_81ProcessNearCellInformation(1);  // the reselection target, read from here
    }
    return nullptr;
  }
  if (vp_Type == RRM_MT_SI13) return I51Si13(*ind);
  rrm40_ClearAwaitedSi(vp_Type, false);
  rr15_StoreServingSysinfo(vp_Type);
  if (vp_Type == RRM_MT_SI3) {
    const t_RtkState next = rrm51_27SysInfo3InMphCcchInd();
    if (next != s_rrm_I51) return next;
  } else if (vp_Type == RRM_MT_SI4) {
    rr15_Si4CbchCheck();
  }
  if (!rrm40_09GprsSupported()) {
    // The cell no longer announces GPRS: circuit idle on it.
    SendActInd();
    rrm40_25SetAcqFlag(0);
    rrm52_11CreIdleReq(1);
    rrm80_20NMOChangeIndNeeded(3);
    rrm51_10StopTimer(T_PSI_1_13);
    rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
    rr02_10SmscbToListen();
    return s_rrm_Idl;
  }
  const u8 acq = v_rrm_AcqInProgress;
  if ((acq == 4 || acq == 5) && (v_rrm_sysinfo_Flags & ~RRM_SI_SI13_ANY) == 0) {
    if (v_rrm_PSI_1_13_RECEIPT && v_rrm_SendMacProcedureAllowed && v_rrm_MsMode != 1) {
      v_rrm_SendMacProcedureAllowed = 0;
      rrm70_01CreMacProcedureAllowedReq(0);
    }
    if (acq == 5) {
      rrm71_09CrePackSiDecodeReq(v_rrm_PSI_1_13_RECEIPT ? 0 : 1, rrm40_Si13PositionBits());
    } else {
      rrm71_02CrePackIdle51Req(1);
      rr02_10SmscbToListen();
    }
    v_rrm_sysinfo_Flags = 0;
    rrm40_25SetAcqFlag(0);
  }
  return nullptr;
}

// ---- I51 ------------------------------------------------------------------------------------------------------

t_RtkState rr31_01I51_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  bool bcch = false;
  u8 type = 0;
  if (!rrm52_43TakeCcchMessage(pp_Obj, &bcch, &type)) {
    const Ph_CcchInd_t* lost = CcchInd();
    if (lost != nullptr && lost->Bfi != 0 && lost->Arfcn != CampedArfcn()) {
      return rrm40_NeighbourBlockLost(lost->Arfcn, true);
    }
    return nullptr;
  }
  const Ph_CcchInd_t* ind = CcchInd();
  if (rrm57_IsBcchSysinfo(type)) return rrm40_01I51HandleSI(type);
  if (bcch || ind->Arfcn != CampedArfcn()) return nullptr;
  switch (type) {
    case RRM_MT_PAGING_REQUEST_1:
    case RRM_MT_PAGING_REQUEST_2:
    case RRM_MT_PAGING_REQUEST_3:
      return rrm42_02HandlePagingInI51(type);
    case RRM_MT_IMM_ASSIGNMENT:
    case RRM_MT_IMM_ASSIGNMENT_EXTENDED:
    case RRM_MT_IMM_ASSIGNMENT_REJECT:
      return rrm42_01HandleIaInI51(type);
    case RRM_MT_HANDOVER_COMMAND:
      return nullptr;
    default:
      rrm_Report(RRM_ERR_I51_CCCH_MSG + type);
      return nullptr;
  }
}

// ---- RR_ACT_REQ in the GPRS idle states -----------------------------------------------------------------------

namespace {
// What I51 and I52 share: a new PLMN (reason 8), a forbidden camped LAI (reason 0), the same
// mode (confirmed), a return to circuit mode while an RR cell change order runs (reason 14).
// Sets *pp_Done when the request is dealt with.
t_RtkState GprsIdleActReq(u8 vp_Mode, bool* pp_Done) {
  *pp_Done = true;
  if (rrm54_18NewPlmn() != 0) {
    v_rrm_MsMode = vp_Mode;
    return rr02_03InitCellRes(8);
  }
  if (p_rrm_CampedCellPtr != nullptr && rr62_01LaiInForbidenList(p_rrm_CampedCellPtr->lai)) {
    v_rrm_MsMode = vp_Mode;
    return rr02_03InitCellRes(0);
  }
  if (vp_Mode == v_rrm_MsMode) {
    SendActCnf();
    return nullptr;
  }
  if (v_rrm_T3134Running && vp_Mode == 1) {
    v_rrm_MsMode = vp_Mode;
    rrm51_10StopTimer(T3134);
    return rr02_03InitCellRes(14);
  }
  *pp_Done = false;
  return nullptr;
}
}  // namespace

namespace {
// The pending reselection is carried out at once: its target becomes the camped cell.
t_RtkState ExitCampedCellNow() {
  rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
  return rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
}
}  // namespace

t_RtkState rr31_07I51_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMsMode();
  bool done = false;
  const t_RtkState next = GprsIdleActReq(mode, &done);
  if (done) return next;
  const u8 old = v_rrm_MsMode;
  v_rrm_MsMode = mode;
  v_rrm_ModeChangeInActReq = 1;
  if (mode == 1) {
    // Circuit mode only: a target whose BCCH is being read is camped on now; otherwise back to
    // GSM idle on the cell.
    if (v_rrm_ExitCampedCellTimerRunning) return ExitCampedCellNow();
    rrm52_11CreIdleReq(1);
    SendActCnf();
    rrm51_10StopTimer(T_PSI_1_13);
    rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
    rr02_10SmscbToListen();
    return s_rrm_Idl;
  }
  SendActCnf();
  if (old == 1 && rrm_CampedCellHasPbcch()) {
    // The PSIs of this cell are not read when a reselection waits to leave it.
    if (v_rrm_CellReselectReason == 1 || v_rrm_CellReselectReason == 11) return ExitCampedCellNow();
    rrm40_18ResetPsiRcvFlags();
    rrm40_25SetAcqFlag(2);
    rrm71_03CrePackIdle52Req(3, 1);
    return s_rrm_Psa;
  }
  if (old == 1) rrm70_01CreMacProcedureAllowedReq(0);
  return nullptr;
}

t_RtkState rr32_09I52_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMsMode();
  bool done = false;
  const t_RtkState next = GprsIdleActReq(mode, &done);
  if (done) return next;
  v_rrm_MsMode = mode;
  v_rrm_ModeChangeInActReq = 1;
  if (mode == 1) return rr02_03InitCellRes(18);
  SendActCnf();
  return nullptr;
}

// In transfer every change that leaves packet service goes through the MAC's abort; RR acts
// when the MAC confirms (cause 14: circuit mode only).
t_RtkState rr30_10Ptr_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMsMode();
  if (rrm54_18NewPlmn() != 0) {
    v_rrm_MsMode = mode;
    return rr02_03InitCellRes(8);
  }
  if (p_rrm_CampedCellPtr != nullptr && rr62_01LaiInForbidenList(p_rrm_CampedCellPtr->lai)) {
    v_rrm_MsMode = mode;
    return rr02_03InitCellRes(0);
  }
  if (mode == v_rrm_MsMode) {
    SendActCnf();
    return nullptr;
  }
  const u8 old = v_rrm_MsMode;
  v_rrm_MsMode = mode;
  v_rrm_ModeChangeInActReq = 1;
  if (mode != 1) {
    SendActCnf();
    return nullptr;
  }
  if (!(v_rrm_T3134Running && (old == 2 || old == 3)) && rrm_CampedCellHasPbcch()) return rr02_03InitCellRes(18);
  rrm70_05CreAbortMacProcedureReq(14);
  return nullptr;
}

t_RtkState rr29_05Psa_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMsMode();
  if (rrm54_18NewPlmn() != 0) {
    v_rrm_MsMode = mode;
    rrm51_10StopTimer(T_RRM_CELL_RES);
    rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
    rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
    rrm58_14AllowCampedCell();
    return rr02_03InitCellRes(8);
  }
  if (p_rrm_CampedCellPtr != nullptr && rr62_01LaiInForbidenList(p_rrm_CampedCellPtr->lai)) {
    v_rrm_MsMode = mode;
    return rr02_03InitCellRes(0);
  }
  if (v_rrm_T3134Running && mode == 1 && v_rrm_MsMode != 1) {
    v_rrm_MsMode = mode;
    rrm51_10StopTimer(T3134);
    return rr02_03InitCellRes(14);
  }
  if (mode == 1 && v_rrm_MsMode != 1) {
    // Circuit mode only: the PBCCH is no longer read; the cell is read again as a GSM cell.
    v_rrm_MsMode = mode;
    v_rrm_ModeChangeInActReq = 1;
    if (!v_rrm_TimerCellReselectRunning) rrm51_09StartTimer(T_RRM_CELL_RES);
    rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
    rrm58_14AllowCampedCell();
    rrm40_25SetAcqFlag(0);
    rrm52_11CreIdleReq(2);
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Cch;
  }
  // Same mode or another packet mode: answered once the acquisition is complete.
  v_rrm_MsMode = mode;
  return nullptr;
}

// ---- SI13 never came -------------------------------------------------------------------------------------------

t_RtkState rr01_34All_T_RRM_WAITING_FOR_SI13(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_TimeToWaitForSi13Expired = 1;
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_Idl && s != s_rrm_Gap) return nullptr;
  // The cell announced GPRS but sends no SI13: it is used as a circuit-only cell.
  T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr) {
    c->Si3GprsIndicatorFlag = c->Si4GprsIndicatorFlag = c->Si7GprsIndicatorFlag = c->Si8GprsIndicatorFlag = 0;
  }
  rrm52_11CreIdleReq(1);
  rrm80_20NMOChangeIndNeeded(3);
  if (v_rrm_ActReqReceived) {
    SendActCnf();
  } else {
    SendActInd();
  }
  return nullptr;
}
