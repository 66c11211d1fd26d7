// What RR derives from the neighbour and measurement messages of a PBCCH cell: the general cell
// selection values of PSI3 (GSM 04.60 11.2.21), the idle BA list from PSI3 and PSI3bis
// (11.2.21, 11.2.21a), the neighbours' GPRS reselection parameters in the cell list, the PSI4
// interference channels (11.2.22) and the PSI5 NC and extended measurement parameters
// (11.2.23). Every instance is decoded again from its raw copy; an instance that does not
// decode is skipped.
#include "rrm40nbr.h"

#include <cstring>

#include "rrhdl.h"
#include "rrm57sys.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"

u8 v_rrm_TResel = 0, v_rrm_RandomAccessRetry = 0;

namespace {
bool Decode(u32 vp_Kind, const u8* pp_Msg) { return rrm85_02Csn1InitMsgDecodeLength(vp_Kind, pp_Msg, 22) == 0; }

// An ARFCN of a neighbour list: 10 bits with the PCS 1900 mark of the band in use.
u16 Arfcn(u16 vp_Raw) {
  u16 a = static_cast<u16>(vp_Raw & 0x3FF);
  rrm51_33SetPCS1900Bit(&a);
  return a;
}

// The BA list under construction (at most RRM_BA_CAPACITY ARFCNs).
struct BaBuild {
  u8 n = 0;
  void add(u16 vp_Arfcn) {
    if (n < RRM_BA_CAPACITY) s_rrm_IdleBaCells.rf_nei_cell_channels[n++] = vp_Arfcn;
  }
};

// The PSI3bis instances held, in index order up to PSI3_BIS_COUNT; f is called with each decoded one.
template <typename F>
void ForEachPsi3bis(F f) {
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  for (u8 i = 0; i <= s.Psi3bisCount && i < 16; ++i) {
    if (!(s.Psi3bisBitMap & (1u << i)) || !Decode(RRM_CSN_PSI3BIS, s.a_Psi3bis[i])) continue;
    const t_Psi3BisMsgType m = s_rrm_PakDLinkMsg.s_Psi3bisMsg;
    f(m);
  }
}

// The GPRS reselection parameters a neighbour takes or inherits from the cell stored before it.
struct NeiParams {
  u8 txpwr, rxlevMin, tempOffset, penaltyTime, prio, hcsThr;
};

NeiParams FromServing() {
  NeiParams p{0, 0, 0, 0, 255, 255};
  if (const T_cell_info* c = p_rrm_CampedCellPtr) {
    p = NeiParams{c->gprs_ms_txpwr_max_cch, static_cast<u8>(c->rxlev_access_min & 0x3F),
                  c->temporary_offset,      c->penalty_time,
                  c->priority_class,        c->hcs_thr};
  }
  return p;
}

void StoreCommon(T_cell_info* pp_Cell, const NeiParams& vp_P, u8 vp_ReselOffset) {
  pp_Cell->gprs_ms_txpwr_max_cch = vp_P.txpwr;
  pp_Cell->rxlev_access_min = static_cast<u8>((pp_Cell->rxlev_access_min & 0xC0) | (vp_P.rxlevMin & 0x3F));
  pp_Cell->temporary_offset = vp_P.tempOffset & 0x07;
  pp_Cell->penalty_time = vp_P.penaltyTime & 0x1F;
  pp_Cell->cell_reselect_offset = vp_ReselOffset & 0x3F;
  pp_Cell->priority_class = vp_P.prio;
  pp_Cell->hcs_thr = vp_P.hcsThr;
  pp_Cell->GprsReselParamRecvFlag = 1;
}

void StoreLocation(T_cell_info* pp_Cell, u8 vp_Present, const t_Si13PbcchLocStructType& vp_L) {
  if (!vp_Present) {
    pp_Cell->Si13PositionKnownFlag = 0;
    pp_Cell->PbcchPresentFlag = 0;
    return;
  }
  if (vp_L.Si13LocPresence) {
    pp_Cell->Si13PositionKnownFlag = 1;
    pp_Cell->PbcchPresentFlag = 0;
    pp_Cell->si13_location = vp_L.Si13Location & 1;
  } else {
    pp_Cell->PbcchPresentFlag = 1;
    pp_Cell->Si13PositionKnownFlag = 0;
    pp_Cell->pbcch_location = static_cast<u8>((vp_L.PbcchLocation & 0x03) + 1);
    pp_Cell->psi1_repeat_period = vp_L.Psi1RepeatPeriod;
  }
}

// A listed neighbour's record (null when it is not in the cell list or is the camped cell).
T_cell_info* NeighbourRecord(u16 vp_Arfcn) {
  T_cell_info* c = rrm60_FindCell(vp_Arfcn);
  return c == p_rrm_CampedCellPtr ? nullptr : c;
}

// One list of neighbour cell parameters (PSI3 or the first list of a PSI3bis instance).
void StoreNeighbourList(const t_NeiCellParamStructType* pp_List, u8 vp_Len, NeiParams* pp_Prev) {
  for (u8 i = 0; i < vp_Len; ++i) {
    const t_NeiCellParamStructType& e = pp_List[i];
    const t_CellSelMeasOrdType& s = e.s_CellSelectParams;
    NeiParams p = *pp_Prev;
    if (s.GprsRxFlag) {
      p.rxlevMin = s.GprsRxLevAccMin;
      p.txpwr = s.GprsMsTxPwrMaxCch;
    }
    if (s.GprsPenaltyFlag) {
      p.tempOffset = s.GprsTempOffset;
      p.penaltyTime = s.GprsPenaltyTime;
    }
    if (s.HcsFlag) {
      p.prio = s.GprsPrioClass;
      p.hcsThr = s.GprsHcsThr;
    }
    *pp_Prev = p;
    T_cell_info* c = NeighbourRecord(Arfcn(e.Frequency));
    if (c == nullptr) continue;
    c->bsic_recieved_from_nw = e.Bsic & 0x3F;
    c->cell_bar_access_2 = s.CellBarAccess_2;
    c->exc_acc = s.ExcAcc;
    c->same_ra_as_serving_cell = s.SameRaAsServingCell;
    // An absent GPRS_RESELECT_OFFSET is 0 dB (code 16), never inherited.
    StoreCommon(c, p, s.GprsOffsetFlag ? s.GprsReselOffset : 16);
    StoreLocation(c, s.Si13PbcchLocFlag, s.s_Si13PbcchLoc);
  }
}

// The second list of a PSI3bis instance: each cell takes the parameter set its pointer names.
void StoreNeighbourList2(const t_NeiCellParams2Type& vp_N, NeiParams* pp_Prev) {
  if (vp_N.GenerationBit != 0) return;
  const u8 n = vp_N.NumFreq < RRM_CSN_NCP2_CELLS ? vp_N.NumFreq : RRM_CSN_NCP2_CELLS;
  for (u8 i = 0; i < n; ++i) {
    const t_MandatoryCellParams& m = vp_N.s_params[i];
    const t_NeiParamSetType& set = vp_N.s_NeiParamSet[m.CellParamPointer & 0x03];
    NeiParams p = *pp_Prev;
    if (set.GprsRxFlag) p.rxlevMin = set.GprsRxLevAccMin;
    if (set.GprsTxFlag) p.txpwr = set.GprsMsTxPwrMaxCch;
    if (set.PriorityFlag) p.prio = set.PriorityClass;
    if (set.HcsFlag) p.hcsThr = set.HcsThr;
    p.tempOffset = set.GprsTempOffset;
    p.penaltyTime = set.GprsPenaltyTime;
    *pp_Prev = p;
    T_cell_info* c = NeighbourRecord(Arfcn(m.Arfcn));
    if (c == nullptr) continue;
    // With an NCC the BSIC is complete (NCC, BCC); without it only the BCC is known.
    c->bsic_recieved_from_nw = set.NccFlag ? static_cast<u8>(((set.Ncc & 0x07) << 3) | (m.Bcc & 0x07)) : 255;
    c->cell_bar_access_2 = m.CellBarAccess_2 & 1;
    c->same_ra_as_serving_cell = m.SameRaAsServingCell & 1;
    c->exc_acc = set.ExcAcc & 1;
    StoreCommon(c, p, set.GprsReselOffset);
    StoreLocation(c, set.Si13PbcchLocFlag, set.s_Si13PbcchLoc);
  }
}
}  // namespace

void rrm40_StorePsi3Globals(const t_Psi3MsgType& vp_Psi3) {
  const t_GenCellSelStructType& g = vp_Psi3.s_GenCellSel;
  v_rrm_GprsCellReselectHysteresis = g.GprsCellReselHyst & 0x07;
  v_rrm_C31Hyst = g.C31Hyst & 1;
  v_rrm_C32Qual = g.C32Qual & 1;
  v_rrm_RandomAccessRetry = g.RandomAccRetry & 1;
  v_rrm_TResel = g.TReselFlag ? static_cast<u8>(g.TResel & 0x07) : 0;
  v_rrm_RaReselHysteresis =
      g.RaReselHystFlag ? static_cast<u8>(g.RaReselHyst & 0x07) : v_rrm_GprsCellReselectHysteresis;
}

// ---- PSI4 and PSI5 ----------------------------------------------------------------------------------------

void rrm40_34StorePsi4(const t_Psi4MsgType& vp_Psi4) {
  t_rrm_Psi4Msg& o = s_rrm_Psi4Msg;
  const u8 n = vp_Psi4.ChannelListLen < RRM_CSN_PSI4_CHANNELS ? vp_Psi4.ChannelListLen : RRM_CSN_PSI4_CHANNELS;
  for (u8 i = 0; i < n && o.ChannelListLength < RRM_PSI4_CHANNELS; ++i) {
    const t_ChannelListType& c = vp_Psi4.s_Psi4ChannelList[i];
    t_rrm_Psi4Channel& d = o.Channel[o.ChannelListLength++];
    d = t_rrm_Psi4Channel{};
    d.ArfcnFlag = c.ArfcnMaioFlag;
    d.TimeslotAllocation = c.TimeSlotAllocation;
    if (c.ArfcnMaioFlag == RRM_CSN_ARFCN) {
      d.Arfcn = Arfcn(c.u_ArfcnMaioDesc.Arfcn);
    } else {
      d.Arfcn = RRM_NO_ARFCN;
      d.MaNumber = c.u_ArfcnMaioDesc.s_MaioDesc.MaNumber;
      d.Maio = c.u_ArfcnMaioDesc.s_MaioDesc.Maio;
    }
  }
}

void rrm40_35StorePsi5(const t_Psi5MsgType& vp_Psi5) {
  t_rrm_Psi5Msg& o = s_rrm_Psi5Msg;
  v_rrm_Psi5ChangeMark = vp_Psi5.Psi5ChangeMark;
  if (vp_Psi5.NcMeasFlag) {
    const t_NcMeasParamsPsi5Type& nc = vp_Psi5.s_NcMeasParams;
    o.NcMeasFlag = 1;
    o.NcOrder = nc.NetworkCtlOrder;
    o.NcRepPerValid = nc.DrxFlag;
    if (nc.DrxFlag) {
      o.NcNonDrxPeriod = nc.s_NcParamsStruct.NcNonDrxPeriod;
      o.NcRepPerI = nc.s_NcParamsStruct.NcRepPerI;
      o.NcRepPerT = nc.s_NcParamsStruct.NcRepPerT;
    }
  }
  if (vp_Psi5.ExtMeasFlag) {
    t_rrm_ExtMeasParams& e = o.s_Ext;
    const t_ExtMeasParamsStructType& in = vp_Psi5.s_ExtMeasParams;
    if (!e.ExtMeasFlag) {
      // The first instance with extended parameters: the period defaults to code 5.
      e.ExtRepPeriod = 5;
      e.ExtRepTypeFlag = 0;
      e.NumExtFreq = 0;
      for (u16& f : e.ExtFreqList) f = RRM_NO_ARFCN;
    }
    e.ExtMeasFlag = 1;
    e.ExtMeasOrder = in.ExtMeasOrder;
    if (in.ExtMeasOrder == 1 && in.s_Em1Info.ExtRepTypeFlag) e.ExtRepTypeFlag = 1;
    if (in.ExtMeasOrder == 1) rrm83_TakeExtParams(&e, in);
  }
}

void rrm40_RebuildPsi4() {
  s_rrm_Psi4Msg.ChannelListLength = 0;
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  for (u8 i = 0; i <= s.Psi4Count && i < 8; ++i) {
    if (!(s.Psi4BitMap & (1u << i)) || !Decode(RRM_CSN_PSI4, s.a_Psi4[i])) continue;
    const t_Psi4MsgType m = s_rrm_PakDLinkMsg.s_Psi4Msg;
    rrm40_34StorePsi4(m);
  }
}

void rrm40_RebuildPsi5() {
  s_rrm_Psi5Msg.NcMeasFlag = 0;
  s_rrm_Psi5Msg.s_Ext.ExtMeasFlag = 0;
  s_rrm_Psi5Msg.s_Ext.NumExtFreq = 0;
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  for (u8 i = 0; i <= s.Psi5Count && i < 8; ++i) {
    if (!(s.Psi5BitMap & (1u << i)) || !Decode(RRM_CSN_PSI5, s.a_Psi5[i])) continue;
    const t_Psi5MsgType m = s_rrm_PakDLinkMsg.s_Psi5Msg;
    rrm40_35StorePsi5(m);
  }
}

// ---- BA list and neighbour parameters ------------------------------------------------------------------------

void rrm40_53UpdateBalist() {
  rrm40_BuildBaList();
  rrm83_29UpdateBaListPmoPcco();
}

void rrm40_BuildBaList() {
  for (T_radio_freq_no& a : s_rrm_IdleBaCells.rf_nei_cell_channels) a = RRM_NO_ARFCN;
  BaBuild ba;
  if (s_rrm_SysInfoBit.Psi3Rcv && Decode(RRM_CSN_PSI3, s_rrm_SysInfoBit.a_Psi3)) {
    const t_Psi3MsgType& p = s_rrm_PakDLinkMsg.s_Psi3Msg;
    const u8 n = p.NeiCellParamsLen < RRM_CSN_PSI3_NEIGHBOURS ? p.NeiCellParamsLen : RRM_CSN_PSI3_NEIGHBOURS;
    for (u8 i = 0; i < n; ++i) ba.add(Arfcn(p.s_NeiCellParams[i].Frequency));
  }
  ForEachPsi3bis([&ba](const t_Psi3BisMsgType& m) {
    const u8 n = m.NeiCellLen < RRM_CSN_PSI3BIS_NEIGHBOURS ? m.NeiCellLen : RRM_CSN_PSI3BIS_NEIGHBOURS;
    for (u8 i = 0; i < n; ++i) ba.add(Arfcn(m.s_NeiCellParams[i].Frequency));
    const u8 groups = m.NeiCell2Len < RRM_CSN_NCP2 ? m.NeiCell2Len : RRM_CSN_NCP2;
    for (u8 g = 0; g < groups; ++g) {
      const t_NeiCellParams2Type& l = m.s_NeiCellParams2[g];
      if (l.GenerationBit != 0) continue;
      const u8 cells = l.NumFreq < RRM_CSN_NCP2_CELLS ? l.NumFreq : RRM_CSN_NCP2_CELLS;
      for (u8 i = 0; i < cells; ++i) ba.add(Arfcn(l.s_params[i].Arfcn));
    }
  });
}

void rrm40_54UpdateCellInfo() {
  NeiParams prev = FromServing();
  if (s_rrm_SysInfoBit.Psi3Rcv && Decode(RRM_CSN_PSI3, s_rrm_SysInfoBit.a_Psi3)) {
    const t_Psi3MsgType p = s_rrm_PakDLinkMsg.s_Psi3Msg;
    StoreNeighbourList(p.s_NeiCellParams,
                       p.NeiCellParamsLen < RRM_CSN_PSI3_NEIGHBOURS ? p.NeiCellParamsLen : RRM_CSN_PSI3_NEIGHBOURS,
                       &prev);
  }
  ForEachPsi3bis([&prev](const t_Psi3BisMsgType& m) {
    StoreNeighbourList(m.s_NeiCellParams,
                       m.NeiCellLen < RRM_CSN_PSI3BIS_NEIGHBOURS ? m.NeiCellLen : RRM_CSN_PSI3BIS_NEIGHBOURS, &prev);
    const u8 groups = m.NeiCell2Len < RRM_CSN_NCP2 ? m.NeiCell2Len : RRM_CSN_NCP2;
    for (u8 g = 0; g < groups; ++g) StoreNeighbourList2(m.s_NeiCellParams2[g], &prev);
  });
  rrm83_30UpdateCellListPmoPcco();
}
