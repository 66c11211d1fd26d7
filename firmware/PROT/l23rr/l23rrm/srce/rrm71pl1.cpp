// RR's requests to packet layer 1 (process 0): packet idle on the 51-multiframe and on the
// PCCCH, PSI and SI decoding, neighbour BCCH reading, synchronisation, interference, NC and
// extended measurements, the return to the old cell; and the GPRS paging arithmetic of
// GSM 05.02 6.5.6 (split paging cycle, paging groups on CCCH and PCCCH, the PCCCH chosen).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

const u32 a_rrm_SplitPgCycle[34] = {71,  72,  74,  75,  77,  79,  80,  83,  86,  88,  90,  92,
                                    96,  101, 103, 107, 112, 116, 118, 128, 141, 144, 150, 160,
                                    171, 176, 192, 214, 224, 235, 256, 288, 320, 352};

// Radio blocks left for paging, by row BS_PAG_BLKS_RES + BS_PBCCH_BLKS - 1, in the order B0, B6,
// B3, B9, B1, B7, B4, B10, B2, B8, B5 of GSM 05.02 after the reserved blocks.
const u16 v_rrm_BlkPagePccch[11][11] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 0}, {1, 2, 4, 5, 7, 8, 9, 10, 11, 0, 0},
    {1, 2, 4, 5, 7, 8, 10, 11, 0, 0, 0}, {2, 4, 5, 7, 8, 10, 11, 0, 0, 0, 0}, {2, 4, 5, 8, 10, 11, 0, 0, 0, 0, 0},
    {2, 5, 8, 10, 11, 0, 0, 0, 0, 0, 0}, {2, 5, 8, 11, 0, 0, 0, 0, 0, 0, 0},  {5, 8, 11, 0, 0, 0, 0, 0, 0, 0, 0},
    {5, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0},  {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

namespace {
template <class T>
T* NewL1Request(t_OperationType vp_Op) {
  rrm50_01AllocMsgBuffer(static_cast<u16>(sizeof(T)));
  v_rrm_DestProcess = 0;
  v_rrm_OpType = vp_Op;
  return reinterpret_cast<T*>(rrm_Body(p_rrm_OutFsmMsgPtr));
}

u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }
bool NonDrx() { return v_rrm_NonDrxFlags != 0; }

void FixedCarrier(t_l1a_FreqAlloc* pp_Fa, u16 vp_Arfcn) {
  std::fill(std::begin(pp_Fa->MA), std::end(pp_Fa->MA), RRM_NO_ARFCN);
  pp_Fa->Maio = 255;
  pp_Fa->Hsn = 255;
  pp_Fa->NbFreq = 1;
  pp_Fa->MA[0] = vp_Arfcn;
  pp_Fa->FreqBand = rrm64_06ArfcnInWhichBand(vp_Arfcn);
}
// A hopping carrier on an MA table entry; an entry that does not exist leaves the list empty.
void HoppingCarrier(t_l1a_FreqAlloc* pp_Fa, u8 vp_Maio, const t_Ma* pp_Entry) {
  std::fill(std::begin(pp_Fa->MA), std::end(pp_Fa->MA), RRM_NO_ARFCN);
  pp_Fa->Maio = vp_Maio;
  pp_Fa->Hsn = 255;
  pp_Fa->NbFreq = 0;
  pp_Fa->FreqBand = 0;
  if (pp_Entry == nullptr) return;
  pp_Fa->Hsn = pp_Entry->HSN;
  const u8 n = std::min<u8>(pp_Entry->NbFreq, std::min<u8>(RRM_MA_FREQ, static_cast<u8>(L1_MA_MAX)));
  for (u8 i = 0; i < n; ++i) {
    pp_Fa->MA[i] = pp_Entry->FreqList[i];
    pp_Fa->FreqBand = static_cast<u8>(pp_Fa->FreqBand | rrm64_06ArfcnInWhichBand(pp_Entry->FreqList[i]));
  }
  pp_Fa->NbFreq = n;
}
// The PBCCH's carrier by v_rrm_ArfcnFlag.
void PbcchCarrier(t_l1a_FreqAlloc* pp_Fa) {
  switch (v_rrm_ArfcnFlag) {
    case 2:
      FixedCarrier(pp_Fa, v_rrm_ARFCN);
      break;
    case 3:
      HoppingCarrier(pp_Fa, v_rrm_MAOI, s_rrm_GprsMATable.NumEntries > 0 ? &s_rrm_GprsMATable.Entry[0] : nullptr);
      break;
    default:
      FixedCarrier(pp_Fa, CampedArfcn());
      break;
  }
}

void StoredPowerControl(t_l1a_GlobalPowerControlParam* pp_P, u8 vp_Pb) {
  pp_P->Alpha = v_rrm_Alpha;
  pp_P->T_AVG_W = v_rrm_TavgW;
  pp_P->T_AVG_T = v_rrm_TavgT;
  pp_P->Pb = vp_Pb;
  pp_P->PC_MeasChan = v_rrm_PcMeasChan;
  pp_P->N_AVG_I = v_rrm_NavgI;
}
void NoPowerControl(t_l1a_GlobalPowerControlParam* pp_P) { std::memset(pp_P, 0xFF, sizeof *pp_P); }

void NcParam(t_l1a_NC_MeasParam* pp_Nc) {
  const t_rrm_NcParam& p = s_rrm_NcParamStruct;
  if (p.NcOrder == 1 || p.NcOrder == 2) {
    pp_Nc->NC_Mode = 1;
    pp_Nc->NC_ReportingPeriod_I = p.NcRepPerI;
    pp_Nc->NC_ReportingPeriod_T = p.NcRepPerT;
  } else {
    pp_Nc->NC_Mode = 0;
    pp_Nc->NC_ReportingPeriod_I = 255;
    pp_Nc->NC_ReportingPeriod_T = 255;
  }
}

// CCCH description and normal paging group (GSM 05.02 6.5.2).
void CcchAndNormalPaging(t_l1a_CCCH_Desc* pp_Ccch, t_l1a_NormalPagingParam* pp_Paging) {
  u8 group = 0, mf = 0, blk = 0;
  rrm52_PagingGroup(&group, &mf, &blk);
  pp_Ccch->BsAgBlkRes = v_rrm_BsAgBlksRes;
  pp_Ccch->CchCnfGrp = static_cast<u8>((v_rrm_CcchConf << 5) | (group & 0x1F));
  pp_Ccch->BsPaMfrms = v_rrm_BaPaMfrms;
  if (pp_Paging != nullptr) {
    pp_Paging->NoMulti51Pch = mf;
    pp_Paging->IdxBlocPch = blk;
  }
}

// PAGING_GROUP of split paging index m (GSM 05.02 6.5.6).
u16 SplitPagingGroup(u16 vp_I, u8 vp_Kc, u16 vp_N, u16 vp_M, u32 vp_S, u16 vp_m) {
  const u32 kcn = static_cast<u32>(vp_Kc) * vp_N;
  const u32 spread = std::max<u32>((static_cast<u32>(vp_m) * vp_M) / vp_S, vp_m);
  return static_cast<u16>(((vp_I / kcn) * vp_N + vp_I % vp_N + spread) % vp_M);
}

// Split paging on the CCCH: one bit per paging block of the handset in its 51-multiframe.
void SplitPagingCcch(t_l1a_SplitPagingParam* pp_Split, u32 vp_S) {
  const u16 m_blocks = rrm80_08CalculateM(1);
  const u8 kc = rrm80_09CalulateKC(1);
  const u16 n = rrm52_37GetNbOfPageBlocks();
  if (m_blocks < 64 || kc == 0 || n == 0 || vp_S == 0) {
    rrm_Report(RRM_ERR_PCCCH_ROW | 1);
    return;
  }
  const u16 i = rrm80_10CalculateImsiMod1000();
  const u16 per_mf = static_cast<u16>(m_blocks / 64);
  const u16 count = static_cast<u16>(std::min<u32>(m_blocks, vp_S));
  for (u16 m = 0; m < count; ++m) {
    const u16 pg = SplitPagingGroup(i, kc, n, m_blocks, vp_S, m);
    const u16 bit = static_cast<u16>(pg % per_mf + (v_rrm_BsAgBlksRes & 0x07) + 1);
    if (bit < 16)
      pp_Split->PagingBitMap[pg / per_mf] = static_cast<u16>(pp_Split->PagingBitMap[pg / per_mf] | (1u << bit));
  }
}

// Split paging on the PCCCH: one bit per radio block of the handset in its 52-multiframe.
void SplitPagingPccch(t_l1a_SplitPagingParam* pp_Split, u32 vp_S) {
  const u16 m_blocks = rrm80_08CalculateM(2);
  const u8 kc = rrm80_09CalulateKC(2);
  const u16 row = static_cast<u16>(v_rrm_BsPagBlksRes + v_rrm_BsPbcchBlks - 1);
  if (m_blocks < 64 || kc == 0 || vp_S == 0 || row > 10 || v_rrm_BsPbcchBlks == 0) {
    rrm_Report(RRM_ERR_PCCCH_ROW | 2);
    return;
  }
  const u16 i = rrm80_10CalculateImsiMod1000();
  const u16 per_mf = static_cast<u16>(m_blocks / 64);
  const u16 count = static_cast<u16>(std::min<u32>(m_blocks, vp_S));
  for (u16 m = 0; m < count; ++m) {
    const u16 pg = SplitPagingGroup(i, kc, 1, m_blocks, vp_S, m);
    const u16 col = static_cast<u16>(pg % per_mf);
    if (col > 10) continue;
    const u16 block = v_rrm_BlkPagePccch[row][col];
    if (block < 16)
      pp_Split->PagingBitMap[pg / per_mf] = static_cast<u16>(pp_Split->PagingBitMap[pg / per_mf] | (1u << block));
  }
}

// The handset's PCCCH: the (PCCCH_GROUP + 1)-th timeslot marked in the PCCCH descriptions.
bool OwnPccch(const t_PccchDesc** pp_Desc, u8* pp_Timeslot) {
  const u8 kc = rrm80_09CalulateKC(2);
  if (kc == 0) return false;
  const u8 group = static_cast<u8>(rrm80_10CalculateImsiMod1000() % kc);
  u8 seen = 0;
  const u8 n = std::min<u8>(s_rrm_PccchDesc.NumDesc, RRM_PCCCH_DESC);
  for (u8 d = 0; d < n; ++d) {
    for (u8 ts = 0; ts < 8; ++ts) {
      if (!(s_rrm_PccchDesc.Desc[d].Timeslot & (0x80 >> ts))) continue;
      if (seen++ == group) {
        *pp_Desc = &s_rrm_PccchDesc.Desc[d];
        *pp_Timeslot = ts;
        return true;
      }
    }
  }
  return false;
}

void CopyRateBitmaps(t_l1a_PSI_Decoding* pp_D) {
  pp_D->PSI_HR_BitMap = static_cast<u16>((a_rrm_HrBitMap[1] << 8) | a_rrm_HrBitMap[0]);
  for (u8 k = 0; k < 4; ++k)
    pp_D->PSI_LR_BitMap[k] = static_cast<u16>((a_rrm_LrBitMap[2 * k + 1] << 8) | a_rrm_LrBitMap[2 * k]);
}
void ClearRateBitmaps() {
  std::memset(a_rrm_HrBitMap, 0, sizeof a_rrm_HrBitMap);
  std::memset(a_rrm_LrBitMap, 0, sizeof a_rrm_LrBitMap);
}

// What the packet-idle requests share: the camped carrier and the values RR resets with it.
// Returns the camped ARFCN.
u16 IdleCommon(u8 vp_Mode) {
  const u16 camped = CampedArfcn();
  v_rrm_StateIdlReqSi13 = 1;
  v_rrm_FreqBandInUse = rrm64_06ArfcnInWhichBand(camped);
  if (v_rrm_BaListNoService == 1) v_rrm_BaListNoService = 0;
  s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
  v_rrm_LastReqArfcn = RRM_NO_ARFCN;
  v_rrm_PowerCampaignOccur = 0;
  if (camped != v_rrm_CurrentCellArfcn) {
    v_rrm_CurrentCellArfcn = camped;
    const bool waiting_si13 = v_rrm_AcqInProgress == 3 && (v_rrm_sysinfo_Flags & RRM_SI_SI13_ANY) != 0;
    if (vp_Mode == 2 || (vp_Mode == 3 && !waiting_si13)) v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = 255;
  }
  return camped;
}

u16 Si2ExtensionBits(bool vp_Mark) {
  u16 bits = 0;
  if (rrm60_53IsSysInfoBisSupported() && rrm_CampedSi2Extension()) {
    bits |= RRM_SI_SI2BIS;
    if (vp_Mark) v_rrm_SysinfoL1IsDecoding |= 0x20;
  }
  if (rrm_CampedSi2ter()) {
    bits |= RRM_SI_SI2TER;
    if (vp_Mark) v_rrm_SysinfoL1IsDecoding |= 0x80;
  }
  return bits;
}
u16 Si7Si8Bits() { return rrm40_27Si7And8Present() ? static_cast<u16>(RRM_SI_SI7 | RRM_SI_SI8) : 0; }
}  // namespace

// ---- Paging arithmetic ----------------------------------------------------------------------------------

u16 rrm80_08CalculateM(u8 vp_Mode) {
  if (vp_Mode == 2) {
    const int left = 12 - v_rrm_BsPagBlksRes - v_rrm_BsPbcchBlks;
    return left > 0 ? static_cast<u16>(left * 64) : 0;
  }
  const u8 ag = v_rrm_BsAgBlksRes & 0x07;
  const int left = v_rrm_CcchConf == 1 ? 3 - ag : 9 - ag;
  return left > 0 ? static_cast<u16>(left * 64) : 0;
}

u8 rrm80_09CalulateKC(u8 vp_Mode) {
  if (vp_Mode == 2) {
    u8 kc = 0;
    const u8 n = std::min<u8>(s_rrm_PccchDesc.NumDesc, RRM_PCCCH_DESC);
    for (u8 d = 0; d < n; ++d)
      for (u8 ts = 0; ts < 8; ++ts)
        if (s_rrm_PccchDesc.Desc[d].Timeslot & (1u << ts)) ++kc;
    return kc;
  }
  return rrm52_CcchConfChans(v_rrm_CcchConf);
}

u16 rrm80_10CalculateImsiMod1000() { return rrm52_ImsiMod1000(); }

u32 rrm80_15SplitPgCycle(u8 vp_Code) {
  if (vp_Code == 0) return 704;
  if (vp_Code <= 64) return vp_Code;
  if (vp_Code <= 98) return a_rrm_SplitPgCycle[vp_Code - 65];
  return 1;
}

// ---- Packet idle -----------------------------------------------------------------------------------------

void rrm71_02CrePackIdle51Req(u8 vp_I51Mode) {
  if (vp_I51Mode < 1 || vp_I51Mode > 3) {
    rrm_Report(RRM_ERR_IDLE51_MODE | vp_I51Mode);  // nothing half-built goes to layer 1
    return;
  }
  const u16 camped = IdleCommon(vp_I51Mode);
  const u32 s = std::min<u32>(rrm80_15SplitPgCycle(RRM_OWN_SPLIT_PG_CYCLE_CODE), 32);
  auto* b = NewL1Request<t_l1a_Ph_PackIdle51Req>(PH_PACK_IDLE_51_REQ);
  b->Arfcn = camped;
  std::memset(&b->SplitPagingParam, 0, sizeof b->SplitPagingParam);
  u16 si = 0;
  switch (vp_I51Mode) {
    case 1: {
      const bool split = v_rrm_SpgcCcchSup != 0 && v_rrm_GmmState != 1;
      b->PagingAction = split ? (NonDrx() ? 2 : 0) : (NonDrx() ? 3 : 1);
      if (split) {
        b->SplitPagingParam.Split_PG_Cycle = static_cast<u16>(s);
        SplitPagingCcch(&b->SplitPagingParam, s);
        CcchAndNormalPaging(&b->CCCH_Desc, nullptr);
      } else {
        CcchAndNormalPaging(&b->CCCH_Desc, &b->NormalPagingParam);
      }
      StoredPowerControl(&b->GlobalPowerControlParam, 255);
      rrm80_23ConvertReselParamfromI52toI51();
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
      si = (p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->si13_location) ? RRM_SI_SI13_EXT : RRM_SI_SI13_NORM;
      if (v_rrm_AcqInProgress != 0) si |= v_rrm_sysinfo_Flags;
      if (v_rrm_AcqInProgress == 3 || v_rrm_AcqInProgress == 5) si |= Si2ExtensionBits(false);
      v_rrm_LastIdleCampedArfcn = camped;
      NcParam(&b->NC_MeasParam);
      v_rrm_PSI_1_13_RECEIPT = 1;
      break;
    }
    case 2:
      b->PagingAction = NonDrx() ? 3 : 1;
      v_rrm_BcchChangeMark = 255;
      CcchAndNormalPaging(&b->CCCH_Desc, &b->NormalPagingParam);
      NoPowerControl(&b->GlobalPowerControlParam);
      rrm80_23ConvertReselParamfromI52toI51();
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      si = static_cast<u16>(RRM_SI_SI1 | RRM_SI_SI2 | RRM_SI_SI3 | RRM_SI_SI4 | Si7Si8Bits() | Si2ExtensionBits(true) |
                            rrm40_Si13PositionBits());
      v_rrm_ReceivedSysinfoFlags = 0;
      std::memset(&b->NC_MeasParam, 0, sizeof b->NC_MeasParam);
      rrm51_09StartTimer(T_RRM_WAITING_FOR_SI13);
      break;
    default: {  // 3: camping on a reselected cell
      b->PagingAction = 4;
      b->NormalPagingParam.NoMulti51Pch = 255;
      b->NormalPagingParam.IdxBlocPch = 255;
      NoPowerControl(&b->GlobalPowerControlParam);
      std::memset(&b->CCCH_Desc, 0, sizeof b->CCCH_Desc);
      v_rrm_SysinfoL1IsDecoding = static_cast<u8>(v_rrm_SysinfoL1IsDecoding & ~0xA0);
      si =
          static_cast<u16>(RRM_SI_SI1 | RRM_SI_SI2 | RRM_SI_SI3 | RRM_SI_SI4 | Si7Si8Bits() | rrm40_Si13PositionBits());
      const bool si13_in = v_rrm_AcqInProgress == 3 && (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED);
      v_rrm_ReceivedSysinfoFlags = si13_in ? RRM_SI13_RECEIVED : 0;
      v_rrm_sysinfo_Flags = 0;
      v_rrm_AcqInProgress = 0;
      std::memset(&b->NC_MeasParam, 0, sizeof b->NC_MeasParam);
      break;
    }
  }
  b->SI_Decoding.SI_ToDecode = si;
  b->SI_Decoding.SI_DecodingMode = 1;
  rrm51_04PutMessageBuffer();
}

void rrm71_03CrePackIdle52Req(u8 vp_I52Mode, u8 vp_StartPsi1) {
  if (vp_I52Mode < 1 || vp_I52Mode > 4) {
    rrm_Report(RRM_ERR_IDLE52_MODE | vp_I52Mode);  // nothing half-built goes to layer 1
    return;
  }
  const u16 camped = IdleCommon(vp_I52Mode);
  const u32 s = rrm80_15SplitPgCycle(RRM_OWN_SPLIT_PG_CYCLE_CODE);
  const bool steady = vp_I52Mode == 2 || vp_I52Mode == 4;
  if (vp_I52Mode == 3) {
    rrm40_18ResetPsiRcvFlags();
    rrm40_25SetAcqFlag(2);
  }
  auto* b = NewL1Request<t_l1a_Ph_PackIdle52Req>(PH_PACK_IDLE_52_REQ);
  b->Arfcn = camped;
  std::memset(&b->SplitPagingParam, 0, sizeof b->SplitPagingParam);
  b->PagingAction = steady ? (NonDrx() ? 2 : 0) : 4;
  b->Start_PSI1 = vp_StartPsi1 == 2 ? 1 : vp_StartPsi1;
  const u8 pbcch_ts = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->pbcch_location : 0;
  const u8 repeat = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->psi1_repeat_period : 0;
  b->TimeSlot_PBCCH = pbcch_ts;
  b->Tsc_PBCCH = v_rrm_Tsc;
  PbcchCarrier(&b->FreqAlloc_PBCCH);
  if (steady) {
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
    v_rrm_LastIdleCampedArfcn = camped;
    b->PCCCH_Org.BS_PBCCH_BLKS = static_cast<u8>(v_rrm_BsPbcchBlks - 1);
    b->PCCCH_Org.BS_PAG_BLKS_RES = v_rrm_BsPagBlksRes;
    b->PCCCH_Org.BS_PRACH_BLKS = v_rrm_BsPrachBlks;
    b->SplitPagingParam.Split_PG_Cycle = static_cast<u16>(s);
    SplitPagingPccch(&b->SplitPagingParam, s);
    b->PSI_Param.PSI1_RepeatPeriod = repeat;
    b->PSI_Param.PSI_Count_HR = v_rrm_PsiCountHr;
    b->PSI_Param.PSI_Count_LR = v_rrm_PsiCountLr;
    if (vp_StartPsi1 == 2) {
      b->PSI_Decoding.PSI_DecodingMode = 3;
      b->PSI_Decoding.PSI_ToDecode = vp_I52Mode == 4 ? 1 : 0;
    } else {
      b->PSI_Decoding.PSI_DecodingMode = 1;
      b->PSI_Decoding.PSI_ToDecode = vp_I52Mode == 4 ? 1 : 2;
    }
    if (b->PSI_Decoding.PSI_ToDecode != 1) ClearRateBitmaps();
    CopyRateBitmaps(&b->PSI_Decoding);
    const t_PccchDesc* own = nullptr;
    u8 ts = 0;
    if (OwnPccch(&own, &ts)) {
      b->TimeSlot_PCCCH = ts;
      b->Tsc_PCCCH = own->Tsc;
      if (own->Type == 0) {
        FixedCarrier(&b->FreqAlloc_PCCCH, own->Arfcn);
      } else {
        HoppingCarrier(&b->FreqAlloc_PCCCH, own->Maio, rrm40_MaEntry(own->MaNumber));
      }
    } else {
      // No PCCCH described: paging is read with the PBCCH's channel.
      rrm_Report(RRM_ERR_PCCCH_ROW | 3);
      b->TimeSlot_PCCCH = pbcch_ts;
      b->Tsc_PCCCH = v_rrm_Tsc;
      b->FreqAlloc_PCCCH = b->FreqAlloc_PBCCH;
    }
    StoredPowerControl(&b->GlobalPowerControlParam, v_rrm_Pb);
    NcParam(&b->NC_MeasParam);
    b->Start_PSI1 = 1;
    CcchAndNormalPaging(&b->CCCH_Desc, &b->NormalPagingParam);
  } else {
    const bool flagged = p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag;
    if (vp_I52Mode == 3) {
      std::memset(&b->PCCCH_Org, 0xFF, sizeof b->PCCCH_Org);
      b->PSI_Param.PSI1_RepeatPeriod = repeat;
      b->PSI_Param.PSI_Count_HR = 255;
      b->PSI_Param.PSI_Count_LR = 255;
      b->PSI_Decoding.PSI_ToDecode = 2;
    } else {
      b->PCCCH_Org.BS_PBCCH_BLKS = static_cast<u8>(v_rrm_BsPbcchBlks - 1);
      b->PCCCH_Org.BS_PAG_BLKS_RES = v_rrm_BsPagBlksRes;
      b->PCCCH_Org.BS_PRACH_BLKS = v_rrm_BsPrachBlks;
      b->PSI_Param.PSI1_RepeatPeriod = repeat;
      b->PSI_Param.PSI_Count_HR = v_rrm_PsiCountHr;
      b->PSI_Param.PSI_Count_LR = v_rrm_PsiCountLr;
      b->PSI_Decoding.PSI_ToDecode = 0;
    }
    b->PSI_Decoding.PSI_DecodingMode = 3;
    if (b->PSI_Decoding.PSI_ToDecode == 2) ClearRateBitmaps();
    CopyRateBitmaps(&b->PSI_Decoding);
    b->TimeSlot_PCCCH = pbcch_ts;
    b->Tsc_PCCCH = v_rrm_Tsc;
    b->FreqAlloc_PCCCH = b->FreqAlloc_PBCCH;
    StoredPowerControl(&b->GlobalPowerControlParam, v_rrm_Pb);
    if (vp_I52Mode == 3 && flagged) {
      b->GlobalPowerControlParam.Alpha = b->GlobalPowerControlParam.T_AVG_W = 255;
      b->GlobalPowerControlParam.T_AVG_T = b->GlobalPowerControlParam.PC_MeasChan = 255;
      b->GlobalPowerControlParam.N_AVG_I = 255;
    }
    b->NC_MeasParam.NC_Mode = 0;
    b->NC_MeasParam.NC_ReportingPeriod_I = 255;
    b->NC_MeasParam.NC_ReportingPeriod_T = 255;
    std::memset(&b->CCCH_Desc, 0xFF, sizeof b->CCCH_Desc);
    b->NormalPagingParam.NoMulti51Pch = 255;
    b->NormalPagingParam.IdxBlocPch = 255;
  }
  rrm51_04PutMessageBuffer();
}

// ---- Decoding and reading requests --------------------------------------------------------------------------

void rrm71_06CrePackPsiDecodeReq(u8 vp_PsiDecodingMode, u8 vp_PsiToDecode) {
  auto* b = NewL1Request<t_l1a_Ph_PackPsiDecodeReq>(PH_PACK_PSI_DECODE_REQ);
  b->PSI_Decoding.PSI_DecodingMode = vp_PsiDecodingMode;
  b->PSI_Decoding.PSI_ToDecode = vp_PsiToDecode;
  if (vp_PsiToDecode == 2 || vp_PsiToDecode == 3) ClearRateBitmaps();
  CopyRateBitmaps(&b->PSI_Decoding);
  rrm51_04PutMessageBuffer();
}

void rrm71_09CrePackSiDecodeReq(u8 vp_SiDecodingMode, u16 vp_SiToDecode) {
  if (!rrm40_91CanL1HandleDecodeReq() || rr_ActiveState() == s_rrm_Wae) return;
  auto* b = NewL1Request<t_l1a_Ph_PackSiDecodeReq>(PH_PACK_SI_DECODE_REQ);
  b->SI_Decoding.SI_ToDecode = vp_SiToDecode;
  b->SI_Decoding.SI_DecodingMode = vp_SiDecodingMode;
  rrm51_04PutMessageBuffer();
}

void rrm71_07CrePackReadNearBcchReq(u16 vp_SiToDecode) {
  auto* b = NewL1Request<t_l1a_Ph_PackReadNearBcchReq>(PH_PACK_READ_NEAR_BCCH_REQ);
  b->Arfcn = p_rrm_SearchedCellPtr != nullptr ? p_rrm_SearchedCellPtr->bcch_arfcn : RRM_NO_ARFCN;
  b->SI_ToDecode = vp_SiToDecode;
  rrm51_04PutMessageBuffer();
}

void rrm71_10CrePackReestablishReq() {
  T_cell_info* old = v_rrm_OldCellArfcn != RRM_NO_ARFCN ? rrm60_FindCell(v_rrm_OldCellArfcn) : nullptr;
  if (old != nullptr) {
    p_rrm_CampedCellPtr = old;
  } else {
    rrm_Report(RRM_ERR_NO_OLD_CELL);
  }
  rrm50_01AllocMsgBuffer(0);
  v_rrm_DestProcess = 0;
  v_rrm_OpType = PH_PACK_REESTAB_REQ;
  rrm51_04PutMessageBuffer();
}

// ---- Measurements -------------------------------------------------------------------------------------------

void rrm71_04CrePackIntMeasReq() {
  const t_rrm_Psi4Msg& p4 = s_rrm_Psi4Msg;
  const u8 n = std::min<u8>(p4.ChannelListLength, RRM_PSI4_CHANNELS);
  u8 k = 0;
  do {
    auto* b = NewL1Request<t_l1a_Ph_PackIntMeasReq>(PH_PACK_INT_MEAS_REQ);
    t_l1a_IntMeasParam& m = b->IntMeasParam;
    // Every request starts from the same values.
    m.N_AVG_I = 255;
    m.IntChan.IntChanId = 255;
    m.IntChan.TimeslotAllocation = 0;
    m.IntChan.FreqAlloc.Maio = 255;
    m.IntChan.FreqAlloc.Hsn = 255;
    m.IntChan.FreqAlloc.NbFreq = 255;
    m.IntChan.FreqAlloc.FreqBand = 0;
    std::fill(std::begin(m.IntChan.FreqAlloc.MA), std::end(m.IntChan.FreqAlloc.MA), RRM_NO_ARFCN);
    m.N_AVG_I = v_rrm_NavgI;
    if (n == 0) {
      m.IntMode = 0;
    } else {
      const t_rrm_Psi4Channel& c = p4.Channel[k];
      m.IntMode = k == 0 ? 2 : 1;
      m.IntChan.TimeslotAllocation = c.TimeslotAllocation;
      if (c.ArfcnFlag == 2) {
        m.IntChan.IntChanId = 0xFE;
        FixedCarrier(&m.IntChan.FreqAlloc, c.Arfcn);
      } else if (const t_Ma* e = rrm40_MaEntry(c.MaNumber)) {
        m.IntChan.IntChanId = (c.MaNumber == 14 || c.MaNumber == 15) ? 255 : c.MaNumber;
        HoppingCarrier(&m.IntChan.FreqAlloc, c.Maio, e);
      }
    }
    rrm51_04PutMessageBuffer();
  } while (++k < n);
}

void rrm71_05CrePackNc12MeasReq() {
  auto* b = NewL1Request<t_l1a_Ph_PackNc12MeasReq>(PH_PACK_NC12_MEAS_REQ);
  b->NC_MeasParam.NC_Mode = v_rrm_SendNcReport;
  if (v_rrm_SendNcReport == 1) {
    b->NC_MeasParam.NC_ReportingPeriod_I = s_rrm_NcParamStruct.NcRepPerI;
    b->NC_MeasParam.NC_ReportingPeriod_T = s_rrm_NcParamStruct.NcRepPerT;
  } else {
    b->NC_MeasParam.NC_ReportingPeriod_I = 255;
    b->NC_MeasParam.NC_ReportingPeriod_T = 255;
  }
  rrm51_04PutMessageBuffer();
}

namespace {
// The EXT list in force: of the measurement order when valid for extended measurements, else of
// PSI5 (null when PSI5 carries no extended parameters); *pp_Count its entries.
const t_rrm_ExtMeasParams* ExtParams(u8* pp_Count) {
  const t_rrm_ExtMeasParams* pmo = v_rrm_PmoValidForExtMeas == 1 ? rrm83_PmoExtMeasParams() : nullptr;
  if (pmo != nullptr) {
    u8 n = 0;
    while (n < RRM_EXT_FREQ && pmo->ExtFreqList[n] != RRM_NO_ARFCN) ++n;
    *pp_Count = n;
    return pmo;
  }
  if (!s_rrm_Psi5Msg.s_Ext.ExtMeasFlag) return nullptr;
  *pp_Count = std::min<u8>(s_rrm_Psi5Msg.s_Ext.NumExtFreq, RRM_EXT_FREQ);
  return &s_rrm_Psi5Msg.s_Ext;
}
}  // namespace

void rrm71_01CrePackExtMeasReq() {
  u8 n = 0;
  const t_rrm_ExtMeasParams* p = ExtParams(&n);
  if (p == nullptr) return;
  auto* b = NewL1Request<t_l1a_Ph_PackExtMeasReq>(PH_PACK_EXT_MEAS_REQ);
  t_l1a_ExtMeasParam& e = b->ExtMeasParam;
  e.IntArfcn_EM = (p->ExtRepType == 2 && p->IntFreqFlag && p->IntFreq < n) ? p->ExtFreqList[p->IntFreq] : RRM_NO_ARFCN;
  e.NbMeas_EM = n;
  std::fill(std::begin(e.ArfcnList_EM), std::end(e.ArfcnList_EM), RRM_NO_ARFCN);
  for (u8 i = 0; i < n; ++i) e.ArfcnList_EM[i] = p->ExtFreqList[i];
  rrm51_04PutMessageBuffer();
}

void rrm71_08CrePackSchReq() {
  u8 n = 0;
  const t_rrm_ExtMeasParams* p = ExtParams(&n);
  auto* b = NewL1Request<t_l1a_Ph_PackSchReq>(PH_PACK_SCH_REQ);
  std::fill(std::begin(b->ArfcnList_SCH), std::end(b->ArfcnList_SCH), RRM_NO_ARFCN);
  const u8 want = std::min<u8>(v_rrm_ExtMeasFreqRequested, 6);
  b->NbMeas_SCH = want;
  for (u8 k = 0; k < want; ++k)
    if (p != nullptr && s_rrm_SyncResult[k] < n) b->ArfcnList_SCH[k] = p->ExtFreqList[s_rrm_SyncResult[k]];
  v_rrm_BsicForExtMeasRecd = 0;
  rrm51_04PutMessageBuffer();
}
