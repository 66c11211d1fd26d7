// The CAPI registration interface towards the network supervisor (process 44):
// decoding of its requests into MM's data, the confirmations and indications MM
// builds, the current service derived from the requested registration, the
// registration management of a new request in idle, and the record of the
// camped cell reported while MM is not registered.
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "l23guf.h"
#include "l23lint.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mma_priv.h"
#include "rtkconf.h"

u8 v_mma_RegPlmnModeRequested = 0, v_mma_RegUpdatePlmnListLen = 0;
const u8* p_mma_RegUpdatePlmnList = nullptr;
u8 v_mma_SimFilesRead = 0;
u8 v_mma_ChkPdnOrReset = 0, v_mma_ChkSimPresent = 0, v_mma_ChkNMO1LUfirst = 0, v_mma_ChkDelaySwitchClassCnf = 0,
   v_mma_ChkAttOrPeriodicLocUpdDone = 0, v_mma_ChkStkRefreshStart = 0, v_mma_ChkNoCell = 0;
u8 s_mma_tat_mm_Rand[16] = {};
T_capi_decode_table s_mm_capi_dcd_table = {};
t_CurrentCampedCell s_mma_CurrentCampedCell = {};

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
// Largest registration message MM builds: the available-PLMN confirmation
// with every list entry (two fixed octets, a three-octet length, 6 per PLMN).
constexpr u16 k_MaxCapi = k_Header + 2 + 3 + 6 * MMA_PLMN_LIST_MAX;

// Builds a CAPI message of the registration family as MM's current outgoing
// message, with the layout of vp_Layout (the caller chooses the operation type).
void BuildCapi(u16 vp_Layout, const t_guf_CapiValue* pp_Values, u8 vp_Nb) {
  static u8 a_Buffer[k_MaxCapi];
  std::memset(a_Buffer, 0, sizeof a_Buffer);
  const u16 len = guf3_5CapiBuildMsg(vp_Layout, a_Buffer, sizeof a_Buffer, pp_Values, vp_Nb);
  if (len < k_Header) {  // the values are MM's own: a layout that does not take them is MM's fault
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D060000u | vp_Layout);
    return;
  }
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  p_mma_OutFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(len));
  if (p_mma_OutFsmMsgPtr == nullptr) return;  // refused by the kernel, which has reported it
  std::memcpy(reinterpret_cast<u8*>(p_mma_OutFsmMsgPtr) + k_Header, a_Buffer + k_Header, len - k_Header);
  p_mma_OutFsmMsgPtr->v_Length = len;
}

u16 CellIdentity() { return v_mma_cell_identity; }

// A state indication body: cause select, cause, registration state, band,
// cell identity and the location parameter (flag + LAI) when given.
void BuildStateInd(u8 vp_CauseSelect, u8 vp_Cause, u8 vp_State, u16 vp_Cell, const u8* pp_Lai, u8 vp_Flag) {
  u8 location[1 + MMA_LAI_LEN];
  location[0] = vp_Flag;
  if (pp_Lai != nullptr) std::memcpy(location + 1, pp_Lai, MMA_LAI_LEN);
  const t_guf_CapiValue v[] = {
      {vp_CauseSelect, nullptr, 0},
      {vp_Cause, nullptr, 0},
      {vp_State, nullptr, 0},
      {guf5_10GetCurrentFreqBand(), nullptr, 0},
      {vp_Cell, nullptr, 0},
      {0, pp_Lai != nullptr ? location : nullptr, pp_Lai != nullptr ? u16{sizeof location} : u16{0}}};
  BuildCapi(CAPI_REG_STATE_IND, v, 6);
}

// Registration state reported for MM's update status.
u8 RegStateOfUpdateStatus() {
  switch (v_mma_UpdateStatus) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
    case 3:
    case 4:
      return 1;
    case 5:
    case 6:
    case 7:
    case 8:
      return 0;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 1);
      return 0;
  }
}

u16 InType() { return p_mma_InFsmMsgPtr != nullptr ? p_mma_InFsmMsgPtr->v_OperationType : 0; }

// The not-registered indication with cause 254 for a request MM cannot serve.
void RefuseRegistration(u32 vp_Code) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code);
  mma6_03CreateCapiStateIndNreg(254);
  mma7_01PmbP0(PROCESS_SPN, CAPI_REG_STATE_IND);
}

const u8* Param(u8 vp_Id) { return guf3_3CapiGetParameter(vp_Id, &s_mm_capi_dcd_table); }
u8 Fixed(u8 vp_Id, u8 vp_Default) {
  const u8* p = Param(vp_Id);
  return p != nullptr ? p[0] : vp_Default;
}
// A length-prefixed parameter's value and its length (0 when absent).
const u8* Value(u8 vp_Id, u16* pp_Len) {
  const u8* p = Param(vp_Id);
  *pp_Len = 0;
  if (p == nullptr) return nullptr;
  if (p[0] == 255) {
    *pp_Len = static_cast<u16>((p[1] << 8) | p[2]);
    return p + 3;
  }
  *pp_Len = p[0];
  return p + 1;
}
void TakeManualPlmn(u8 vp_Id) {
  u16 len = 0;
  const u8* v = Value(vp_Id, &len);
  if (v != nullptr && len >= 3) std::memcpy(&s_mma_ManualPlmn, v, 3);
}

void DecodeRegistration() {
  const T_plmn_selected none = {{0xFF, 0xFF}, 0xFF};
  guf5_19SetActingHplmn(&none);
  v_mma_RegAllowedState = Fixed(0, 0);
  u16 len = 0;
  const u8* imsi = Value(5, &len);
  if (imsi != nullptr) {
    v_mma_ImsiLen = static_cast<u8>(len);
    std::memset(a_mma_Imsi, 0, sizeof a_mma_Imsi);
    std::memcpy(a_mma_Imsi, imsi, len < MMA_IMSI_MAX ? len : MMA_IMSI_MAX);
    if (v_mma_ImsiLen > MMA_IMSI_MAX) v_mma_ImsiLen = MMA_IMSI_MAX;  // only what was kept
    mma3_54DeriveHomePlmn();
  } else {
    v_mma_ImsiLen = 0;
    std::memset(a_mma_Imsi, 0, sizeof a_mma_Imsi);
    std::memset(&s_mma_HomePlmn, 0, sizeof s_mma_HomePlmn);
  }
  std::memset(&s_mma_ManualPlmn, 0, sizeof s_mma_ManualPlmn);
  const u8 selection = Fixed(1, 0);
  if (selection != 0) {
    v_mma_RegMode = 1;
    v_mma_RegistrationType = 1;
    if (selection == 1) TakeManualPlmn(6);
  } else {
    v_mma_RegMode = 0;
    v_mma_RegistrationType = 2;
  }
  v_mma_LastRegMode = v_mma_RegMode;
  v_mma_SimPhase = Fixed(2, 0);
  v_mma_SimConfig = Fixed(3, 0);
  lint04_01SetSimMode(v_mma_SimConfig);
  v_mma_Reconf = Fixed(4, 0);
}

void DecodePartialRefresh() {
  const u8 mask = Fixed(0, 0);
  const u8 mode = Fixed(1, 0);
  // A SIM toolkit REFRESH names what changed: a mode or files MM does not know
  // are reported and the known part is served.
  if (mode <= 2) {
    v_mma_RegPlmnModeRequested = mode;
    v_mma_RegMode = mode == 0 ? 0 : 1;
    v_mma_RegistrationType = v_mma_RegMode;
    if (mode == 1) TakeManualPlmn(2);
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D032204);
  }
  v_mma_SimFilesChange = mask & 0x07;
  if ((mask & 0xF8) != 0) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D032200u + mask);
}

}  // namespace

// ---- Decoding ----------------------------------------------------------------------------

bool mma3_34DecodeCapiMsg() {
  if (p_mma_InFsmMsgPtr == nullptr) return false;
  const u16 op = p_mma_InFsmMsgPtr->v_OperationType;
  T_capi_decode_table table;
  if (!guf3_1CapiDecodeMsg(op, reinterpret_cast<u8*>(p_mma_InFsmMsgPtr), &table)) return false;
  // The requested registration comes from the supervisor: one outside 0 to 5 is
  // refused before anything is stored.
  if (op == CAPI_REG_REGISTRATION_REQ || op == CAPI_REG_SIM_REFRESH_REQ || op == CAPI_REG_DEREGISTRATION_REQ) {
    const u8* p = guf3_3CapiGetParameter(0, &table);
    if (p != nullptr && p[0] > 5) {
      RefuseRegistration(0x0D090308);
      return false;
    }
  }
  s_mm_capi_dcd_table = table;
  switch (op) {
    case CAPI_REG_UPD_SEL_PLMN_REQ: {
      u16 len = 0;
      const u8* list = Value(0, &len);
      v_mma_RegUpdatePlmnListLen = static_cast<u8>(len / 3 > 255 ? 255 : len / 3);
      p_mma_RegUpdatePlmnList = list;
      break;
    }
    case CAPI_REG_DEREGISTRATION_REQ:
      v_mma_RegAllowedState = Fixed(0, 0);
      v_mma_ChkImsidet = 1;
      mma2_06StopTimer(MMA_TMMA_HPLMN);
      v_mma_ChkPdnOrReset = v_mma_RegAllowedState == 2 ? 1 : 0;
      v_mma_ChkSimPresent = Fixed(1, 0) == 1 ? 1 : 0;
      break;
    case CAPI_REG_SET_PLMN_MODE_REQ:
      v_mma_RegPlmnModeRequested = Fixed(0, 0);
      if (v_mma_RegPlmnModeRequested == 1) {
        v_mma_LastRegMode = v_mma_RegMode;
        TakeManualPlmn(1);
      }
      break;
    case CAPI_REG_REGISTRATION_REQ:
    case CAPI_REG_SIM_REFRESH_REQ:
      DecodeRegistration();
      break;
    case CAPI_REG_SIM_REFRESH_PARTIAL_REQ:
      DecodePartialRefresh();
      break;
    default:
      break;
  }
  return true;
}

// ---- Builders ----------------------------------------------------------------------------

void mma6_01CreateCapiSetPlmnMode() { BuildStateInd(MMA_CAUSE_SELECT_INTERNAL, 22, 255, CellIdentity(), nullptr, 0); }

void mma6_02CreateCapiAvailPlmnCnf(u8 vp_Kind) {
  static u8 a_List[6 * MMA_PLMN_LIST_MAX];
  u16 n = 0;
  u8 select = MMA_CAUSE_SELECT_INTERNAL, cause = 17;
  if (vp_Kind == 0) {
    const bool withLac = InType() == RR_GET_PLMN_CNF;
    const u8 count =
        v_mma_NbOfElementsInPlmnList < MMA_PLMN_LIST_MAX ? v_mma_NbOfElementsInPlmnList : MMA_PLMN_LIST_MAX;
    for (u8 i = 0; i < count; ++i) {
      const T_plmn_list& e = a_mma_PlmnList[i];
      if ((e.flags & MMA_PLMN_PRESENT) == 0) continue;
      const u16 lac = withLac ? a_mma_LacList[i] : MMA_LAC_UNKNOWN;
      const u8 entry[6] = {static_cast<u8>((e.flags & MMA_PLMN_FORB_MASK) == 0 ? 1 : 0),
                           e.mcc[0],
                           e.mcc[1],
                           e.mnc,
                           static_cast<u8>(lac >> 8),
                           static_cast<u8>(lac)};
      std::memcpy(a_List + n, entry, sizeof entry);
      n = static_cast<u16>(n + 6);
    }
    if (n > 0) select = cause = 0;
  } else {
    const u16 in = InType();
    cause = (in == RR_GET_PLMN_REJ || in == CAPI_REG_AVAIL_PLMN_REQ) ? 32 : 19;
  }
  const t_guf_CapiValue v[] = {{select, nullptr, 0}, {cause, nullptr, 0}, {0, n > 0 ? a_List : nullptr, n}};
  BuildCapi(CAPI_REG_AVAIL_PLMN_CNF, v, 3);
}

void mma6_03CreateCapiStateIndNreg(u8 vp_Cause) {
  u8 select = MMA_CAUSE_SELECT_NETWORK, cause = vp_Cause, state = 1;
  if (vp_Cause == 255) {
    select = MMA_CAUSE_SELECT_INTERNAL, cause = 17, state = 0;
  } else if (vp_Cause == 254) {
    select = MMA_CAUSE_SELECT_INTERNAL, cause = 49, state = 0;
  } else if (vp_Cause == 0) {
    select = MMA_CAUSE_SELECT_NONE;
  }
  if (s_mma_CurrentCampedCell.v_Changed != 0) {
    const u8* ci = s_mma_CurrentCampedCell.s_Cell.cell_identity;
    BuildStateInd(select, cause, state, static_cast<u16>((ci[0] << 8) | ci[1]), s_mma_CurrentCampedCell.s_Cell.lai, 0);
    s_mma_CurrentCampedCell.v_Changed = 0;
  } else {
    BuildStateInd(select, cause, state, 0, nullptr, 0);
  }
  v_mma_ChkRegReqPend = 0;
}

void mma6_05CreateCapiStateIndReg(u8 vp_TakePlmn) {
  BuildStateInd(MMA_CAUSE_SELECT_NONE, 0, RegStateOfUpdateStatus(), CellIdentity(), a_mma_Lai, 1);
  if (vp_TakePlmn == 1 && v_mma_PlmnSelection_CauseTmpForbidden_OnGoing == 0) std::memcpy(&s_mma_Plmn, a_mma_Lai, 3);
  v_mma_ChkNoCell = 0;
}

void mma6_31CreateCapiStateIndNoChange(u8 vp_TakePlmn) {
  BuildStateInd(MMA_CAUSE_SELECT_NONE, 0, 255, CellIdentity(), a_mma_Lai, 1);
  if (vp_TakePlmn == 1) std::memcpy(&s_mma_Plmn, a_mma_Lai, 3);
  v_mma_ChkNoCell = 0;
}

void mma6_06CreateCapiRegStartInd(u8 vp_Refused) {
  u8 select = 0, cause = 0;
  if (vp_Refused != 0) {
    const u8 st = mma3_50GetMMCurrentStateByInt();
    select = MMA_CAUSE_SELECT_INTERNAL;
    cause = (st == MMA_ST_MM_CON_ACTIVE || st == MMA_ST_WAIT_NET_CMD) ? 42 : 41;
  }
  const t_guf_CapiValue v[] = {{select, nullptr, 0}, {cause, nullptr, 0}};
  BuildCapi(CAPI_REG_START_REGISTRATION_IND, v, 2);
}

// ---- Service -----------------------------------------------------------------------------

void mma9_03StCapiServiceRequested() {
  const bool mode3 = v_mma_Nmo == 2;
  switch (v_mma_RegAllowedState) {
    case 0:
      v_mma_CurrentService = 0;
      break;
    case 1:
      v_mma_CurrentService = 2;
      break;
    case 2:
      v_mma_CurrentService = 6;
      break;
    case 3:
      v_mma_CurrentService = 1;
      break;
    case 4:
      v_mma_CurrentService = mode3 ? 2 : 4;
      break;
    case 5:
      v_mma_CurrentService = mode3 ? 1 : 5;
      break;
    default:  // the decoder refuses such requests: the service is left
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D090308);
      break;
  }
}

u8 mma9_04MsModeRequested() {
  switch (v_mma_RegAllowedState) {
    case 0:
    case 2:
      return 255;
    case 1:
      return 1;
    case 3:
      return 2;
    case 4:
    case 5:
      return 3;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D090408);
      return 255;
  }
}

namespace {

void Derive() { mma9_03StCapiServiceRequested(); }
void ActReg() {
  mma4_03CreateRrActMsg(6);
  mma7_01PmbP0(PROCESS_RR, RR_ACT_REQ);
}
const t_OperationDescriptor* Attach() {
  mma8_02SendMmGmAttachReq();
  ActReg();
  return s_mm_WaitRrActiveReg;
}
void Detach(u8 vp_Type) { mma8_01CreateAndSendMmGmDetachReqMsg(vp_Type, 0, 0); }
const t_OperationDescriptor* ImsiDetach() {
  mma4_09CreateRrEstMsg(MMA_BUILD_IMSI_DETACH);
  mma7_01PmbP0(PROCESS_RR, RR_ESTABLISH_REQ);
  mma2_05StartTimer(MMA_T3220);
  return s_mm_WaitRrConImsiDet;
}
void ClearMark() { v_mma_ChkAttOrPeriodicLocUpdDone = 0; }
void LuTypeAttach() { v_mma_LocUpdType = MMA_LU_IMSI_ATTACH; }
const t_OperationDescriptor* ClearAttachDetach1() {
  ClearMark();
  LuTypeAttach();
  Derive();
  Detach(1);
  return s_mm_IdleNoService;
}
// Class B or C in a mode-I cell (or without GPRS information) asking for GPRS only.
const t_OperationDescriptor* GprsOnlyInModeI() {
  v_mma_CurrentService = 1;
  mma2_06StopTimer(MMA_T3211);
  if (mma0_05LaiDiffLastAccepted() || v_mma_ChkAtt != 1) {
    Detach(6);
    return s_mm_IdleNoService;
  }
  mma8_05SendMmGmSuspendReq();
  return ImsiDetach();
}

}  // namespace

const t_OperationDescriptor* mma9_05Capi_RegManagement() {
  const u8 req = v_mma_RegAllowedState;
  const u8 nmo = v_mma_Nmo;
  const bool nmo01x = nmo == 0 || nmo == 1 || nmo == 255;  // I, II or no GPRS
  if (req > 5) {
    RefuseRegistration(0x0D090308);
    return nullptr;
  }
  switch (v_mma_CurrentService) {
    case 1:
      if (req == 1 && nmo != 254) return ClearAttachDetach1();
      if (req == 4 || req == 5) {
        if (nmo == 0) {
          Derive();
          const t_OperationDescriptor* next = Attach();
          ClearMark();
          return next;
        }
        if (nmo == 1 || nmo == 255) {
          Derive();
          mma8_02SendMmGmAttachReq();
          ClearMark();
          LuTypeAttach();
          ActReg();
          return s_mm_WaitRrActiveReg;
        }
        if (nmo == 2 && req == 4) return ClearAttachDetach1();
      }
      return nullptr;
    case 2:
      if (req == 0 || req == 2) {
        RefuseRegistration(0x0D090508);
        return nullptr;
      }
      if ((req == 3 && nmo != 254) || (req == 5 && nmo == 2)) {
        Derive();
        const t_OperationDescriptor* next = ImsiDetach();
        mma2_06StopTimer(MMA_T3212);
        return next;
      }
      if ((req == 4 || req == 5) && nmo != 2) {
        Derive();
        ActReg();
        return s_mm_WaitRrActiveReg;
      }
      return nullptr;
    case 4:
      if (req == 1 && nmo01x) {
        Derive();
        Detach(1);
        return s_mm_IdleUpdated;
      }
      if (req == 3) {
        mma2_06StopTimer(MMA_T3212);
        if (nmo == 0) {
          Derive();
          Detach(2);
          return s_mm_IdleNoService;
        }
        if (nmo == 1 || nmo == 255) return GprsOnlyInModeI();
        if (nmo == 2) {
          Derive();
          return ImsiDetach();
        }
        return nullptr;
      }
      if (req == 5) {
        if (nmo == 0 && v_mma_ChkNMO1LUfirst == 1) {
          v_mma_ChkNMO1LUfirst = 0;
          v_mma_ChkDelaySwitchClassCnf = 1;
          ClearMark();
          return Attach();
        }
        if (nmo == 2) {
          Derive();
          const t_OperationDescriptor* next = ImsiDetach();
          mma2_06StopTimer(MMA_T3212);
          return next;
        }
        mma8_09SendMmGmForceToUpdateInd();
      }
      return nullptr;
    case 5:
      if (req == 1) {
        if (nmo01x) {
          Derive();
          Detach(1);
          return s_mm_IdleUpdated;
        }
        if (nmo == 2) return ClearAttachDetach1();
        return nullptr;
      }
      if (req == 3) {
        if (nmo == 0) {
          Derive();
          Detach(2);
          return s_mm_IdleNoService;
        }
        if (nmo == 1 || nmo == 255) {
          mma2_06StopTimer(MMA_T3212);
          return GprsOnlyInModeI();
        }
        return nullptr;
      }
      if (req == 4 && nmo == 2) {
        ClearMark();
        Derive();
        Detach(1);
        return s_mm_IdleNoService;
      }
      if (req == 5) mma8_09SendMmGmForceToUpdateInd();
      return nullptr;
    default:
      return nullptr;
  }
}

// ---- Camped cell and others ---------------------------------------------------------------

bool mma6_12PlmnFound() {
  if (p_mma_InFsmMsgPtr == nullptr || p_mma_InFsmMsgPtr->v_Length < k_Header + 2) return false;
  const u8* b = reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header;
  return b[0] != 0 || b[1] != 0;
}

void mma6_17SetRegMode(u8 vp_Mode) { v_mma_RegMode = vp_Mode; }

u8 mma6_32CheckCellInfoChanged(const T_rr_act_rej* pp_Rej) {
  if (pp_Rej == nullptr) return s_mma_CurrentCampedCell.v_Changed = 0;
  const T_rr_act_rej& r = s_mma_CurrentCampedCell.s_Cell;
  const bool changed = std::memcmp(pp_Rej->lai, r.lai, MMA_LAI_LEN) != 0 ||
                       std::memcmp(pp_Rej->cell_identity, r.cell_identity, 2) != 0 ||
                       std::memcmp(pp_Rej->possible_plmn, r.possible_plmn, sizeof r.possible_plmn) != 0;
  if (changed) s_mma_CurrentCampedCell.s_Cell = *pp_Rej;
  s_mma_CurrentCampedCell.v_Changed = changed ? 1 : 0;
  return s_mma_CurrentCampedCell.v_Changed;
}

// Takes the RR_ACT_REJ being handled into the record (when its body is whole).
void mma6_34StoreCellInfo() {
  if (p_mma_InFsmMsgPtr == nullptr || p_mma_InFsmMsgPtr->v_OperationType != RR_ACT_REJ ||
      p_mma_InFsmMsgPtr->v_Length < k_Header + sizeof(T_rr_act_rej))
    return;
  T_rr_act_rej rej;
  std::memcpy(&rej, reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header, sizeof rej);
  mma6_32CheckCellInfoChanged(&rej);
}

void mma6_33ResetCellInfo() {
  std::memset(&s_mma_CurrentCampedCell.s_Cell, 0, 5);
  s_mma_CurrentCampedCell.v_Changed = 0;
}
