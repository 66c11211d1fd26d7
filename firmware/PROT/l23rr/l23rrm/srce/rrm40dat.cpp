// RR's GPRS data of the camped cell: SI13 / PSI values, the raw PSI store, the mobile
// allocation table, the PCCCH descriptions, the rate bitmaps, the MAC procedure in hand,
// and the small tests on them that the request builders use.
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"

u8 v_rrm_SiChangeField = 0, v_rrm_Si13ChangeMark = 0, v_rrm_NetworkContolOrder = 0, v_rrm_Psi1RepeatPeriod = 0;
u8 v_rrm_T3168 = 0, v_rrm_T3192 = 0, v_rrm_DrxTimerMax = 0, v_rrm_AccessBurstType = 0, v_rrm_ControlAckType = 0,
   v_rrm_BsCvMax = 0;
u8 v_rrm_Alpha = 255, v_rrm_TavgW = 255, v_rrm_TavgT = 255, v_rrm_Pb = 255, v_rrm_PcMeasChan = 255, v_rrm_NavgI = 255;
u8 v_rrm_Tsc = 0, v_rrm_ArfcnFlag = 0, v_rrm_MAOI = 0;
u16 v_rrm_ARFCN = RRM_NO_ARFCN;
u8 v_rrm_BsPbcchBlks = 1, v_rrm_BsPagBlksRes = 0, v_rrm_BsPrachBlks = 0;
u8 v_rrm_PsiCountLr = 0, v_rrm_PsiCountHr = 0;
u8 v_rrm_PrachS = 0, v_rrm_PrachTxInt = 0;
u8 v_rrm_PrachMaxRetrans[4] = {}, v_rrm_PrachPersistenceLevel[4] = {};
u8 v_rrm_Si7Si8Announced = 0;

t_GprsSysInfoBit s_rrm_SysInfoBit = {}, s_rrm_SysInfoBit_old = {};
u8 a_rrm_HrBitMap[2] = {};
u8 a_rrm_LrBitMap[8] = {};
t_GprsMATable s_rrm_GprsMATable = {};
t_PccchDescList s_rrm_PccchDesc = {};
t_rrm_Psi4Msg s_rrm_Psi4Msg = {};
t_rrm_Psi5Msg s_rrm_Psi5Msg = {};
t_rrm_NcParam s_rrm_NcParamStruct = {255, 255, 255, 255};
u8 s_rrm_SyncResult[6] = {};
u8 v_rrm_ExtMeasFreqRequested = 0, v_rrm_BsicForExtMeasRecd = 0;

u8 v_rrm_AcqInProgress = 0;
u16 v_rrm_sysinfo_Flags = 0;
u8 v_rrm_PsiOnPbcch = 0;
u8 v_rrm_L1aNotYetInPtr = 0;
u8 v_rrm_SendMacProcedureAllowed = 0;

u8 v_rrm_MacProcedure_Type = 0, v_rrm_MacProcedure_RadioPrio = 0, v_rrm_MacProcedure_RlcMode = 0,
   v_rrm_MacProcedure_LlPduType = 0, v_rrm_MacProcedure_PeakThroughput = 0;
u16 v_rrm_MacProcedure_NbOctetCount = 0;
u8 v_rrm_MacProcedure_AbortCause = 0;
u8 v_rrm_RetryBit = 0;
u8 v_rrm_PmaxOrCellDesc = 0;
u8 v_rrm_FirstPartDlTbfIa[RRM_SI_ROW_LEN] = {}, v_rrm_FirstPartUlTbfIa[RRM_SI_ROW_LEN] = {};
u8 v_rrm_SendNcReport = 0;

const t_Ma* rrm40_MaEntry(u8 vp_MaNumber) {
  const u8 n = s_rrm_GprsMATable.NumEntries < RRM_MA_ENTRIES ? s_rrm_GprsMATable.NumEntries : RRM_MA_ENTRIES;
  for (u8 i = 0; i < n; ++i)
    if (s_rrm_GprsMATable.Entry[i].MaNumber == vp_MaNumber) return &s_rrm_GprsMATable.Entry[i];
  return nullptr;
}

u16 rrm40_Si13PositionBits() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  if (c == nullptr || !c->Si13PositionKnownFlag) return RRM_SI_SI13_ANY;
  return c->si13_location ? RRM_SI_SI13_EXT : RRM_SI_SI13_NORM;
}

bool rrm40_27Si7And8Present() { return v_rrm_Si7Si8Announced != 0; }

bool rrm40_91CanL1HandleDecodeReq() { return !(rr_ActiveState() == s_rrm_Ptr && v_rrm_L1aNotYetInPtr == 1); }

void rrm80_06StoreMacProcedureMsg() {
  const T_FsmMsg* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr) return;
  t_mac_RamStartMacProcedureInd r{};
  const u16 n = rrm_BodyLength(m);
  std::memcpy(&r, rrm_Body(const_cast<T_FsmMsg*>(m)), n < sizeof r ? n : sizeof r);
  v_rrm_MacProcedure_Type = r.v_MacProcedureType;
  v_rrm_MacProcedure_RadioPrio = r.v_RadioPrio;
  v_rrm_MacProcedure_RlcMode = r.v_RlcMode;
  v_rrm_MacProcedure_LlPduType = r.v_LlPduType;
  v_rrm_MacProcedure_NbOctetCount = r.v_NbOctetCount;
  v_rrm_MacProcedure_PeakThroughput = r.v_PeakThroughput;
  s_rrm_MacProcedureReq = r;  // the GPRS suspension's and the initialisation request's copy
}

void rrm40_18ResetPsiRcvFlags() {
  v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & 0x01);
  t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  s.Psi2BitMap = s.Psi2NumRcv = s.Psi2Count = s.Psi2ChangeMark = 0;
  s.Psi3Rcv = s.Psi3ChangeMark = s.Psi3bisCount = s.Psi3bisNumRcv = 0;
  s.Psi3bisBitMap = 0;
  s.Psi4BitMap = s.Psi4NumRcv = s.Psi4Count = s.Psi4ChangeMark = 0;
  s.Psi5BitMap = s.Psi5NumRcv = s.Psi5Count = s.Psi5ChangeMark = 0;
  std::memset(s.PSI2_RateGroup, 255, sizeof s.PSI2_RateGroup);
  std::memset(s.PSI2_RateIndex, 255, sizeof s.PSI2_RateIndex);
  s.PSI3_RateGroup = s.PSI3_RateIndex = 255;
  std::memset(s.PSI3bis_RateGroup, 255, sizeof s.PSI3bis_RateGroup);
  std::memset(s.PSI3bis_RateIndex, 255, sizeof s.PSI3bis_RateIndex);
  std::memset(s.PSI4_RateGroup, 255, sizeof s.PSI4_RateGroup);
  std::memset(s.PSI4_RateIndex, 255, sizeof s.PSI4_RateIndex);
  std::memset(s.PSI5_RateGroup, 255, sizeof s.PSI5_RateGroup);
  std::memset(s.PSI5_RateIndex, 255, sizeof s.PSI5_RateIndex);
  std::memset(a_rrm_HrBitMap, 0, sizeof a_rrm_HrBitMap);
  std::memset(a_rrm_LrBitMap, 0, sizeof a_rrm_LrBitMap);
}

void rrm40_25SetAcqFlag(u8 vp_Acq) { v_rrm_AcqInProgress = vp_Acq; }
