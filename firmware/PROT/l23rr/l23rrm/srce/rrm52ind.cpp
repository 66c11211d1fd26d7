// Checks and stores of what layer 1 reports: the range checks applied to every indication
// before a handler reads it, bad frames, the CCCH message check, the expected carrier, the
// dedicated-channel result, error types and the access bursts' request references.
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {
template <class T>
T* BodyOf(T_FsmMsg* pp_Msg) {
  return reinterpret_cast<T*>(rrm_Body(pp_Msg));
}
// Whether the message's body holds the record's bytes up to and including the field at `end`.
bool Holds(const T_FsmMsg* pp_Msg, std::size_t vp_End) { return rrm_BodyLength(pp_Msg) >= vp_End; }

void Clip(u8* pp_Value, u8 vp_Min, u8 vp_Max, t_OperationType vp_Op) {
  if (*pp_Value < vp_Min || *pp_Value > vp_Max) {
    rrm_Report(RRM_ERR_L1_IND_RANGE + vp_Op);
    *pp_Value = *pp_Value < vp_Min ? vp_Min : vp_Max;
  }
}

// The indication in hand as the record of its operation type (null when another type is in hand).
template <class T>
T* InHand(t_OperationType vp_Op) {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != vp_Op) return nullptr;
  if (!Holds(p_rrm_InFsmMsgPtr, sizeof(T))) return nullptr;
  return BodyOf<T>(p_rrm_InFsmMsgPtr);
}
}  // namespace

void rrm52_CheckIndication(T_FsmMsg* pp_Msg) {
  if (pp_Msg == nullptr) return;
  const t_OperationType op = pp_Msg->s_MsgHeader.v_OperationType;
  switch (op) {
    case PH_POWER_IND: {
      // The list ends with ARFCN 0xFFFF within its 548 entries (and within the block received).
      std::size_t entries = rrm_BodyLength(pp_Msg) / sizeof(Measure_t);
      if (entries > L1_POWER_IND_ENTRIES) entries = L1_POWER_IND_ENTRIES;
      if (entries == 0) return;
      Measure_t* m = BodyOf<Ph_PowerInd_t>(pp_Msg)->Meas;
      for (std::size_t i = 0; i < entries; ++i)
        if (m[i].Arfcn == L1_NONE_U16) return;
      rrm_Report(RRM_ERR_L1_IND_RANGE + op);
      m[entries - 1].Arfcn = L1_NONE_U16;
      return;
    }
    case PH_IDLE_MEASURE_IND:
      if (Holds(pp_Msg, offsetof(Ph_IdleMeasInd_t, NbMeas) + 1))
        Clip(&BodyOf<Ph_IdleMeasInd_t>(pp_Msg)->NbMeas, 0, L1_BA_MAX, op);
      return;
    case PH_DEDI_MEASURE_IND:
      if (Holds(pp_Msg, offsetof(Ph_DediMeasInd_t, NbMeasFar) + 1)) {
        Clip(&BodyOf<Ph_DediMeasInd_t>(pp_Msg)->NbMeasNear, 0, 6, op);
        Clip(&BodyOf<Ph_DediMeasInd_t>(pp_Msg)->NbMeasFar, 0, L1_BA_MAX, op);
      }
      return;
    case PH_CCCH_IND:
      // Position in the BCCH cycle: TC 0 to 7 (GSM 05.02 6.3.1.3).
      if (Holds(pp_Msg, offsetof(Ph_CcchInd_t, Scn) + 1)) Clip(&BodyOf<Ph_CcchInd_t>(pp_Msg)->Scn, 0, 7, op);
      return;
    case PH_SMSCB_DATA_IND:
      if (Holds(pp_Msg, offsetof(Ph_SmscbDataInd_t, Scn) + 1)) {
        Clip(&BodyOf<Ph_SmscbDataInd_t>(pp_Msg)->SmscbSlotNumber, 1, 48, op);
        Clip(&BodyOf<Ph_SmscbDataInd_t>(pp_Msg)->Scn, 0, 7, op);
      }
      return;
    default:
      return;
  }
}

bool rrm52_02BadFrameBsic() {
  const auto* b = InHand<Ph_BsicInd_t>(PH_BSIC_IND);
  if (b == nullptr || b->Bfi != 0) return true;
  rrm52_ResetCellErrors(b->Arfcn, true);
  return false;
}

bool rrm52_03BadFrameCcchInd() {
  const auto* b = InHand<Ph_CcchInd_t>(PH_CCCH_IND);
  if (b == nullptr || b->Bfi != 0) return true;
  rrm52_ResetCellErrors(b->Arfcn, false);
  return false;
}

bool rrm52_43TakeCcchMessage(const t_RtkObject* pp_Obj, bool* pp_Bcch, u8* pp_Type) {
  rr_TakeObject(pp_Obj);
  if (rrm52_03BadFrameCcchInd()) return false;
  *pp_Bcch = rrm56_73IsMsgBcch();
  if (!*pp_Bcch && !rrm52_05CcchMsgCorrect()) return false;
  *pp_Type = rrm56_29MessageType();
  return true;
}

bool rrm52_39BadFramePbcchInd() {
  // PH_PACK_PBCCH_IND: Data[23], then Bfi.
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_PACK_PBCCH_IND) return true;
  if (!Holds(p_rrm_InFsmMsgPtr, 24)) return true;
  if (rrm_Body(p_rrm_InFsmMsgPtr)[23] != 0) return true;
  rrm52_ResetCellErrors(rrm51_16GiveArfcnInMessage(PH_PACK_PBCCH_IND), false);
  return false;
}

bool rrm52_05CcchMsgCorrect() {
  const auto* b = InHand<Ph_CcchInd_t>(PH_CCCH_IND);
  if (b == nullptr) return false;
  const u8* d = b->Data;
  if (d[1] != 0x06) return false;  // protocol discriminator RR, skip indicator 0
  const u8 len = static_cast<u8>(d[0] >> 2);
  switch (d[2]) {
    case 0x21:  // PAGING REQUEST TYPE 1: page mode, channel needed, then the first mobile identity (LV)
      return len >= 4 + d[4];
    case 0x22:  // PAGING REQUEST TYPE 2
    case 0x3F:  // IMMEDIATE ASSIGNMENT
      return len >= 11;
    case 0x24:  // PAGING REQUEST TYPE 3
    case 0x3A:  // IMMEDIATE ASSIGNMENT REJECT
      return len >= 19;
    case 0x39:  // IMMEDIATE ASSIGNMENT EXTENDED
      return len >= 18;
    default:
      return false;
  }
}

bool rrm52_24IndMessageValid(u8 vp_Kind, u16 vp_Op) {
  const u16 arfcn = rrm51_16GiveArfcnInMessage(vp_Op);
  if (arfcn == RRM_NO_ARFCN) return false;
  switch (vp_Kind) {
    case 1: {
      const u16 camped = rrm_CampedCellArfcn();
      return camped != RRM_NO_ARFCN && camped == arfcn;
    }
    case 2: {
      // A near cell (idle or packet transfer).
      const T_cell_info* c = rrm60_FindCell(arfcn);
      return c != nullptr && (rrm60_CellState(c) == RRM_CS_NEAR || rrm60_CellState(c) == RRM_CS_NEAR_PTR);
    }
    case 5: {
      // A candidate of a PLMN search.
      const T_cell_info* c = rrm60_FindCell(arfcn);
      return c != nullptr && (c->rxlev_access_min & RRM_RXMIN_PLMN_SEARCH) != 0;
    }
    case 3:
      return arfcn == v_rrm_LastReqArfcn;
    case 6:
      return arfcn == v_rrm_LastCampedArfcn;
    case 7:
      return arfcn == v_rrm_TargetCellArfcn;
    default:
      return false;
  }
}

bool rrm52_22DedicatedOk() {
  const auto* b = InHand<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  if (b == nullptr) {
    v_rrm_RrCause = 3;
    return false;
  }
  v_rrm_MobileTimeDiff = static_cast<u32>(b->MobTimeDiff) * 8u;
  v_rrm_C_Value = b->C_Value;
  v_rrm_RxQual = b->RxQual;
  v_rrm_SignVar = b->SignVar;
  if (b->Crt == 0) return true;
  // GSM 04.08 10.5.2.31: 8 handover impossible, timing advance out of range; 3 abnormal release, timer expired.
  v_rrm_RrCause = (b->Crt >= 1 && b->Crt <= 3) ? 8 : 3;
  return false;
}

u8 rrm52_23ErrorType() {
  if (p_rrm_InFsmMsgPtr == nullptr || !Holds(p_rrm_InFsmMsgPtr, 1)) return 0;
  const u8 v = rrm_Body(p_rrm_InFsmMsgPtr)[0];
  if (p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType == PH_PACK_ERROR_IND) return v == 2 ? L1_ERROR_DSC : v;
  return v;
}

bool rrm52_34ModAllocOk() {
  const auto* b = InHand<Ph_Cnf_t>(PH_MOD_ALLOC_CNF);
  return b != nullptr && b->Crt != L1_CRT_START_TIME_PASSED;
}

void rrm52_29StoreRandomAccessData() {
  const auto* b = InHand<Ph_AlohaInd_t>(PH_ALOHA_IND);
  if (b == nullptr) return;
  const u32 fn = b->FrameNumber;
  const u8 t1 = static_cast<u8>((fn / 1326) & 0x1F);
  const u8 t3 = static_cast<u8>(fn % 51);
  const u8 t2 = static_cast<u8>(fn % 26);
  u8* ref = s_rrm_Access.request_reference[s_rrm_Access.ra_retrans_counter % 3];
  ref[0] = b->AlohaRef;
  ref[1] = static_cast<u8>((t1 << 3) | (t3 >> 3));
  ref[2] = static_cast<u8>((t3 << 5) | t2);
}
