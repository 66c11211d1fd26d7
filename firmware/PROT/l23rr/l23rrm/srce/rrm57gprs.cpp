// SYSTEM INFORMATION 13 of the camped cell (GSM 04.18 9.1.43a, rest octets 10.5.2.37b): the
// rest octets are decoded with the CSN.1 codec and their GPRS values stored (change mark and
// change field, RAC, priority access threshold, network control order, GPRS cell options and
// power control parameters without PBCCH; the PBCCH description with one), with the SI13 GPRS
// mobile allocation as entry 0 (MA_NUMBER 14) of the MA table. A block that does not decode
// changes nothing. The store helpers serve PSI13 too.
#include <algorithm>
#include <iterator>
#include <cstring>

#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rrmpriv.h"

u8 v_rrm_PanValsFlag = 0, v_rrm_PanDec = 0, v_rrm_PanInc = 0, v_rrm_PanMax = 0;

namespace {
constexpr u8 kSi13RestAt = 3, kSi13RestLen = 20;  // rest octets after pseudo length, PD and type

bool GprsInCell() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  return c != nullptr && (c->Si3GprsIndicatorFlag || c->Si4GprsIndicatorFlag || c->Si7GprsIndicatorFlag ||
                          c->Si8GprsIndicatorFlag || (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED));
}

// Bit i (from the first) of MA_BITMAP as the decoder keeps it: whole octets first, the bits that
// do not fill an octet right-aligned in the octet after them.
bool MaBitmapBit(const t_MaDescriptionType& d, u8 vp_I) {
  const u8 bits = static_cast<u8>(d.MaLength + 1);
  const u8 whole = static_cast<u8>(bits / 8 * 8);
  const u8 octet = static_cast<u8>(vp_I / 8);
  if (octet >= RRM_CSN_MA_BITMAP) return false;
  if (vp_I < whole) return (d.MaBitmap[octet] & (0x80 >> (vp_I % 8))) != 0;
  const u8 tail = static_cast<u8>(bits - whole);
  return (d.MaBitmap[octet] & (1u << (tail - 1 - vp_I % 8))) != 0;
}
}  // namespace

bool rrm57_MaBitmapKeeps(const t_MaDescriptionType* pp_Ma, u8 vp_Position) {
  // 04.60 12.10a: the last bit of MA_BITMAP stands for the first frequency of the list.
  if (vp_Position > pp_Ma->MaLength) return false;
  return MaBitmapBit(*pp_Ma, static_cast<u8>(pp_Ma->MaLength - vp_Position));
}

void rrm57_54StoreCellOptionValues(const t_GprsCellOptionsType* pp_O) {
  v_rrm_NMO = pp_O->NMO;
  v_rrm_T3168 = pp_O->T3168;
  v_rrm_T3192 = pp_O->T3192;
  v_rrm_DrxTimerMax = pp_O->DrxTimerMax;
  v_rrm_AccessBurstType = pp_O->AccessBurstType;
  v_rrm_ControlAckType = pp_O->ControlAckType;
  v_rrm_BsCvMax = pp_O->BsCvMax;
}

void rrm57_43StoreGrpsCellOptions(const t_GprsCellOptionsType* pp_O) {
  const t_GprsCellOptionsType& o = *pp_O;
  const bool renew =
      v_rrm_MsMode != 1 && GprsInCell() && (o.ControlAckType != v_rrm_ControlAckType || o.BsCvMax != v_rrm_BsCvMax);
  v_rrm_OldNMO = v_rrm_NMO;
  rrm57_54StoreCellOptionValues(pp_O);
  v_rrm_PanValsFlag = o.PanTimerFlag;
  if (o.PanTimerFlag) {
    v_rrm_PanDec = o.PanDec;
    v_rrm_PanInc = o.PanInc;
    v_rrm_PanMax = o.PanMax;
  }
  if (renew) rrm72_02CreDwUpdateConfigReq();
}

void rrm57_44StoreGprsPwrCtrlParameters(const t_GprsPowerControlParamsType* pp_P) {
  v_rrm_Alpha = pp_P->Alpha;
  v_rrm_TavgW = pp_P->TAvgW;
  v_rrm_TavgT = pp_P->TAvgT;
  v_rrm_PcMeasChan = pp_P->PcMeasChan;
  v_rrm_NavgI = pp_P->NAvgI;
}

void rrm57_45StorePbcchDescription(const t_PbcchDescriptionType* pp_D) {
  const t_PbcchDescriptionType& d = *pp_D;
  v_rrm_Pb = d.Pb;
  v_rrm_Tsc = d.Tsc;
  v_rrm_ArfcnFlag = d.ArfcnFlag;
  if (d.ArfcnFlag == RRM_CSN_ARFCN) {
    u16 arfcn = d.u_ArfcnVal.Arfcn;
    rrm51_33SetPCS1900Bit(&arfcn);
    v_rrm_ARFCN = arfcn;
  } else if (d.ArfcnFlag == RRM_CSN_MAIO) {
    v_rrm_MAOI = d.u_ArfcnVal.Maio;
  }
  if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->pbcch_location = d.Tn;
}

void rrm57_46StoreGprsMobileAllocation(const t_ChgMarkGprsMaStructType* pp_M) {
  v_rrm_Si13ChangeMark = pp_M->Si13ChangeMark;
  const t_GprsMobileAllocationType& g = pp_M->s_GprsMobileAllocation;
  // The cell allocation of SI1, up to 64 carriers.
  u16 ca[RRM_MA_FREQ];
  u8 n = 0;
  for (u8 i = 0; i < RRM_CA_CAPACITY && n < RRM_MA_FREQ; ++i) {
    const u16 a = s_rrm_CellChannelDesc.rf_cell_channels[i];
    if (a == RRM_NO_ARFCN) break;
    ca[n++] = a;
  }
  t_Ma& e = s_rrm_GprsMATable.Entry[0];
  e.MaNumber = RRM_MA_NUMBER_SI13;
  e.HSN = g.Hsn;
  std::fill(std::begin(e.FreqList), std::end(e.FreqList), RRM_NO_ARFCN);
  u8 k = 0;
  if (g.ArfcnIndexPresentFlag) {
    const t_ArfcnIndexListType& x = g.u_ArfcnIndex.s_ArfcnIndexListType;
    const u8 nx = std::min<u8>(x.ArfcnIndexLen, RRM_CSN_ARFCN_INDEX);
    for (u8 pos = 0; pos < n; ++pos)
      if (std::find(x.ArfcnIndex, x.ArfcnIndex + nx, pos) == x.ArfcnIndex + nx) e.FreqList[k++] = ca[pos];
  } else {
    for (u8 pos = 0; pos < n; ++pos)
      if (rrm57_MaBitmapKeeps(&g.u_ArfcnIndex.s_MaDescription, pos)) e.FreqList[k++] = ca[pos];
  }
  e.NbFreq = k;
  if (s_rrm_GprsMATable.NumEntries == 0) s_rrm_GprsMATable.NumEntries = 1;
}

void rrm57_40UpdateSysinfo13() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) < sizeof(Ph_CcchInd_t)) return;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(const_cast<T_FsmMsg*>(in)), sizeof ind);
  rrm57_UpdateSysinfo13Block(ind.Data);
}

void rrm57_UpdateSysinfo13Block(const u8* pp_Msg) {
  const u8* d = pp_Msg;
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, d + kSi13RestAt, kSi13RestLen) != 0) return;
  const t_SI13RestOctetMsgType m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  if (!m.Si13RestOctetsFlag) return;  // no GPRS values in this SI13
  v_rrm_BcchChangeMark = m.BcchChangeMark;
  v_rrm_SiChangeField = m.SiChangeField;
  if (m.Si13ChangeFlag) rrm57_46StoreGprsMobileAllocation(&m.s_ChgMarkGprsMAStructType);
  T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr) c->PbcchPresentFlag = m.PbcchPresentFlag ? 1 : 0;
  if (m.PbcchPresentFlag) {
    const t_PbcchPresentType& p = m.u_PbcchPresence.s_PbcchPresent;
    v_rrm_Rac = v_rrm_SpgcCcchSup = v_rrm_PriorityAccessThr = v_rrm_NetworkContolOrder = 255;
    v_rrm_Psi1RepeatPeriod = p.PsiRepeatPeriod;
    if (c != nullptr) c->psi1_repeat_period = p.PsiRepeatPeriod;
    rrm57_45StorePbcchDescription(&p.s_PbcchDescription);
  } else {
    const t_PbcchNotPresentType& p = m.u_PbcchPresence.s_PbcchNotPresent;
    v_rrm_Rac = p.Rac;
    // Split paging on the CCCH needs the cell's SPGC_CCCH_SUP and the handset's own support, which
    // its DRX parameter announces as absent (lint01_03MsDRXParameter: SPLIT on CCCH 0, 24.008
    // 10.5.5.6): the network pages it in its GSM paging group (05.02 6.5.6), so it is kept as 0.
    v_rrm_SpgcCcchSup = 0;
    v_rrm_PriorityAccessThr = p.PriorityAccessThr;
    v_rrm_NetworkContolOrder = p.NetworkControlOrder;
    rrm57_43StoreGrpsCellOptions(&p.s_GprsCellOptions);
    rrm57_44StoreGprsPwrCtrlParameters(&p.s_GprsPowerControlParams);
  }
  // The message from its type octet, as PSI13 is kept.
  std::memset(s_rrm_SysInfoBit.a_SiPsi13, 0, RRM_PSI_LEN);
  std::memcpy(s_rrm_SysInfoBit.a_SiPsi13, d + 2, RRM_SI_ROW_LEN - 2);
  v_rrm_ReceivedSysinfoFlags |= RRM_SI13_RECEIVED;
  if (!rrm54_19NoPlmnReq()) {
    rrm51_09StartTimer(T_PSI_1_13);
    rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
  }
  v_rrm_PSI_1_13_RECEIPT = 1;
  if (v_rrm_TimeToWaitForSi13Expired == 0) rrm51_10StopTimer(T_RRM_WAITING_FOR_SI13);
}

bool rrm_CampedCellHasPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

bool rrm_CampedPsi2Received() { return (v_rrm_PsiRcvFlags & RRM_PSI2_RCV) != 0; }

void rrm57_RestoreSi13Allocation() {
  // The SI13 allocation is built on the cell allocation of SI1: rebuilt when SI1 has come.
  if (!(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) || v_rrm_MsMode == 1) return;
  const u8* k = s_rrm_SysInfoBit.a_SiPsi13;
  if (k[0] != RRM_MT_SI13) return;
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, k + 1, kSi13RestLen) != 0) return;
  const t_SI13RestOctetMsgType& m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  if (m.Si13RestOctetsFlag && m.Si13ChangeFlag) {
    const t_ChgMarkGprsMaStructType ma = m.s_ChgMarkGprsMAStructType;
    rrm57_46StoreGprsMobileAllocation(&ma);
  }
}
