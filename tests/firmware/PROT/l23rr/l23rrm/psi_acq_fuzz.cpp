// Fuzz target: PBCCH blocks from the air through RR's PSI acquisition. Each 25 input octets are
// one block (23 octets, rate group, rate index): its header is checked and counted, the instance
// stored raw, then the derived data rebuilt from every stored instance (PSI2's cell options,
// PCCCH descriptions and mobile allocations into the MA table, PSI3, PSI4's channels, PSI5's NC
// and EXT parameters), the BA list from PSI3 and PSI3bis and the neighbours' parameters in the
// cell list. The counts, the table and the lists stay within their capacities, nothing restarts
// the handset.
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "error_probe.h"
#include "rrm.h"
#include "rrm40nbr.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"

namespace {
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  v_rrm_ConfigFreqBand = 0x3B;
  v_rrm_FreqBandInUse = 2;
  rrm60_23InitCell(&a_rrm_CellList[0]);
  a_rrm_CellList[0].bcch_arfcn = 62;
  // Neighbours the PSI3/PSI3bis lists may name.
  for (u8 i = 1; i < 6; ++i) {
    rrm60_23InitCell(&a_rrm_CellList[i]);
    a_rrm_CellList[i].bcch_arfcn = static_cast<u16>(60 + 2 * i);
  }
  a_rrm_CellList[6].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rrm40_18ResetPsiRcvFlags();
  s_rrm_SysInfoBit = t_GprsSysInfoBit{};
  s_rrm_GprsMATable = t_GprsMATable{};
  if (size > 0 && (data[0] & 1)) {
    s_rrm_GprsMATable.NumEntries = 1;
    s_rrm_GprsMATable.Entry[0].MaNumber = RRM_MA_NUMBER_SI13;
  }
  for (std::size_t at = 1; at + 25 <= size; at += 25) {
    // PSI1 counted already: its first reception would ask layer 1 for packet idle (a kernel send).
    v_rrm_PsiRcvFlags |= RRM_PSI1_RCV;
    rrm40_15SavePsi(data + at, data[at + 23], data[at + 24]);
    const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
    Require(s.Psi2NumRcv <= 8 && s.Psi4NumRcv <= 8 && s.Psi5NumRcv <= 8 && s.Psi3bisNumRcv <= 16);
    rrm40_19UpdateGlobalData();
    Require(s_rrm_GprsMATable.NumEntries <= RRM_MA_ENTRIES);
    for (u8 i = 0; i < s_rrm_GprsMATable.NumEntries; ++i) Require(s_rrm_GprsMATable.Entry[i].NbFreq <= RRM_MA_FREQ);
    Require(s_rrm_PccchDesc.NumDesc <= RRM_PCCCH_DESC);
    Require(v_rrm_BsPbcchBlks >= 1 && v_rrm_BsPbcchBlks <= 4);
    rrm40_RebuildPsi4();
    rrm40_RebuildPsi5();
    Require(s_rrm_Psi4Msg.ChannelListLength <= RRM_PSI4_CHANNELS);
    Require(s_rrm_Psi5Msg.s_Ext.NumExtFreq <= RRM_EXT_FREQ);
    rrm40_BuildBaList();
    rrm40_54UpdateCellInfo();
    Require(a_rrm_CellList[6].bcch_arfcn == RRM_NO_ARFCN);
  }
  return 0;
}
