// RR's requests to layer 1: every PH_* request body, with the paging-group arithmetic of
// GSM 05.02 6.5.2, the starting-time arithmetic of GSM 04.08 10.5.2.38, the channel
// configuration octet and the mobile allocation handed to layer 1.
#include <algorithm>
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// Builds the requests RR sends to layer 1 from its shared global state. A builder allocates the
// one outgoing message, fills its body in place and ends with rrm51_04PutMessageBuffer, so a
// second request must not be started in between. Many builders also move RR's own state (camped
// status, campaign mark, expected carrier, received-sysinfo flags), which the indication handlers
// check later. A power scan starts in rrm52_18CrePowerReq and goes on group by group through
// rrm52_42CreNextPowerReq, driven by the PH_POWER_IND handler.
u8 v_rrm_CampedMsTxPwrMaxCch = 0;
u8 a_rrm_EncryptKey[8] = {};
// The key as stored from the SIM; rrm52_06CreCipheringReq copies it into a_rrm_EncryptKey, from
// which later dedicated requests take theirs.
u8 a_rrm_EncryptKeySimStored[8] = {};
T_FreqBandReq v_rrm_FreqBandReq = {};
u32 v_rrm_MobileTimeDiff = 0;
u8 v_rrm_PowerCampaignOccur = 0;
u8 v_rrm_IsBcchSent = 0;
u8 v_rrm_BaOrHighRxLvlCellCheck = 0;
u16 v_rrm_CurrentCellArfcn = RRM_NO_ARFCN;
u16 v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
u8 a_rrm_LastCampedLai[5] = {};
u16 v_rrm_HandoverArfcn = RRM_NO_ARFCN;
u16 v_rrm_TargetCellArfcn = RRM_NO_ARFCN;
u8 v_rrm_IdxBlocPch = 0xFF;
u8 v_rrm_LastTestModeReq = 0xFF;
// Bit 0x20 stands for SI2bis and bit 0x80 for SI2ter being read by layer 1; rrm52_11CreIdleReq
// sets or clears both with each idle request.
u8 v_rrm_SysinfoL1IsDecoding = 0;
// 255 means not known for the current cell; the BCCH and idle requests put these values back to
// it.
u8 v_rrm_Rac = 255, v_rrm_SpgcCcchSup = 255, v_rrm_BcchChangeMark = 255, v_rrm_StateIdlReqSi13 = 0;
u8 v_rrm_ReattemptDelaySubTick = 0;
u8 v_rrm_CellSelectBsicErrorCntr = 0, v_rrm_CellSelectSyncErrorCntr = 0;
u8 v_rrm_DedicatedBaListChanged = 0;
u16 v_rrm_SearchedArfcn = RRM_NO_ARFCN;
u16 v_rrm_ActLevArfcn = RRM_NO_ARFCN;

namespace {
// Allocates the request body and names its receiver (layer 1, process 0).
template <class T>
T* NewRequest(t_OperationType vp_Op) {
  rrm50_01AllocMsgBuffer(static_cast<u16>(sizeof(T)));
  v_rrm_DestProcess = 0;
  v_rrm_OpType = vp_Op;
  return reinterpret_cast<T*>(rrm_Body(p_rrm_OutFsmMsgPtr));
}
void EmptyRequest(t_OperationType vp_Op) {
  rrm50_01AllocMsgBuffer(0);
  v_rrm_DestProcess = 0;
  v_rrm_OpType = vp_Op;
  rrm51_04PutMessageBuffer();
}

// Band code of a carrier (2 900, 4 1800, 8 1900 with bit 15, 16 850).
u8 BandOf(u16 vp_Arfcn) {
  // The bit must be tested first: 1800 and 1900 share carrier numbers, so 600 without bit 15 is an
  // 1800 carrier and 600 with it a 1900 one. Numbers in the gaps between the ranges, such as 300,
  // have no band.
  if (vp_Arfcn & RRM_PCS_BIT) return RRM_BAND_1900;
  if (vp_Arfcn <= 124 || (vp_Arfcn >= 975 && vp_Arfcn <= 1023)) return RRM_BAND_900;
  if (vp_Arfcn >= 128 && vp_Arfcn <= 251) return RRM_BAND_850;
  if (vp_Arfcn >= 512 && vp_Arfcn <= 885) return RRM_BAND_1800;
  return RRM_BAND_NONE;
}

// On a hopping channel chan_sel packs HSN in bits 5-0 and MAIO in bits 11-6: 0x0187 gives MAIO 6
// and HSN 7. On a channel that does not hop the same field is the carrier itself, so check
// hopping_chan before using these two.
u8 Maio(const T_channel_desc& d) { return static_cast<u8>((d.chan_sel >> 6) & 0x3F); }
u8 Hsn(const T_channel_desc& d) { return static_cast<u8>(d.chan_sel & 0x3F); }

// Hopping parameters and mobile allocation of a channel (a single frequency when not hopping or empty).
void FillAllocation(const T_channel_desc& d, const T_mobile_alloc& ma, u8* pp_Maio, u8* pp_Hsn, u8* pp_NbFreq,
                    u8* pp_FreqBand, u16* pp_Ma) {
  // All L1_MA_MAX places are written, so the caller's array must be that long; places behind the
  // count stay marked as unused.
  for (u16 i = 0; i < L1_MA_MAX; ++i) pp_Ma[i] = RRM_NO_ARFCN;
  if (d.hopping_chan) {
    *pp_Maio = Maio(d);
    *pp_Hsn = Hsn(d);
    *pp_NbFreq = rrm52_36BuildMobileAllocation(pp_Ma, &ma);
    *pp_FreqBand = ma.frequency_band;
  } else {
    *pp_Maio = 0;
    *pp_Hsn = 0;
    *pp_NbFreq = 0;
    *pp_FreqBand = 0;
  }
  // Reached without hopping, and with hopping when the allocation is empty. In the second case
  // chan_sel holds MAIO and HSN and must not be sent as a carrier, so the single entry is
  // RRM_NO_ARFCN. The count handed to layer 1 is therefore at least 1.
  if (*pp_NbFreq == 0) {
    const u16 arfcn = d.hopping_chan ? RRM_NO_ARFCN : d.chan_sel;
    *pp_NbFreq = 1;
    *pp_FreqBand = BandOf(arfcn);
    pp_Ma[0] = arfcn;
  }
}

bool SecondBandConfigured() {
  // A handset with 1800 or 1900 as its only band also counts here, not just a multiband one.
  return (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) || (v_rrm_ConfigFreqBand & (RRM_CFG_1800 | RRM_CFG_1900));
}
}  // namespace

// ---- Helpers ----------------------------------------------------------------------------------------

u8 rrm52_35BuildMapConf(u8 vp_ChannelType, u8 vp_ChannelMode) {
  // Bits 0 and 1 come from the channel type, the higher bits from the channel mode. Type 2 with
  // mode 0x21 gives 0x27 when half rate or AMR is supported and 0x25 when it is not. An unknown
  // mode is reported and coded like mode 0x01.
  u8 v = 0;
  if (vp_ChannelType == 1 || vp_ChannelType == 2) v |= 0x01;
  if (vp_ChannelType == 3 || (vp_ChannelType == 2 && rrm_AmrOrHalfRateSupported())) v |= 0x02;
  switch (vp_ChannelMode) {
    case 0x00:
      break;
    case 0x01:
      v |= 0x04;
      break;
    case 0x21:
      v |= 0x24;
      break;
    case 0x41:
      v |= 0x44;
      break;
    case 0x03:
      v |= 0x10;
      break;
    case 0x0B:
      v |= 0x0C;
      break;
    case 0x13:
      v |= 0x08;
      break;
    default:
      rrm_Report(0x0C342300);
      v |= 0x04;
      break;
  }
  return v;
}

// Number of CCCH carrying timeslots for a CCCH-CONF code; 0 marks a code without a meaning here.
// rrm52_BsCcChans turns that 0 into a reported 1, so paging arithmetic goes on with one channel.
u8 rrm52_CcchConfChans(u8 vp_CcchConf) {
  switch (vp_CcchConf) {
    case 0:
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 3;
    case 6:
      return 4;
    default:
      return 0;
  }
}

u8 rrm52_BsCcChans(u8 vp_CcchConf) {
  const u8 n = rrm52_CcchConfChans(vp_CcchConf);
  if (n != 0) return n;
  rrm_Report(0x0C342600);
  return 1;
}

u8 rrm52_37GetNbOfPageBlocks() {
  // The multiframe period is coded 0 to 7 for 2 to 9 multiframes. A combined CCCH (configuration
  // 1) has 3 blocks per multiframe, others have 9, less those reserved for access grant. Code 3
  // with 2 reserved blocks gives 5 * 7 = 35. A combined channel with 3 or more reserved still
  // counts one block, so the result is never 0 and rrm52_PagingGroup can divide by it.
  const u8 mfrms = static_cast<u8>((v_rrm_BaPaMfrms & 0x07) + 2);
  const u8 agblk = v_rrm_BsAgBlksRes & 0x07;
  if (v_rrm_CcchConf == 1) return static_cast<u8>(mfrms * (agblk < 3 ? 3 - agblk : 1));
  return static_cast<u8>(mfrms * (9 - agblk));
}

u16 rrm52_ImsiMod1000() {
  // Mobile identity (GSM 04.08 10.5.1.4): octet 0 holds digit 1 in its high half and the odd
  // count bit (bit 3); each further octet two digits, low half first; 0xF fills an even count.
  u8 digits[17];
  u8 n = 0;
  const u8 len = std::min<u8>(v_rrm_MsIdentity.length, sizeof v_rrm_MsIdentity.imsi_con);
  for (u8 i = 0; i < len; ++i) {
    const u8 o = v_rrm_MsIdentity.imsi_con[i];
    if (i == 0) {
      digits[n++] = static_cast<u8>(o >> 4);
    } else {
      digits[n++] = static_cast<u8>(o & 0x0F);
      digits[n++] = static_cast<u8>(o >> 4);
    }
  }
  // The filler has to go before the last three digits are picked: octets 0x29, 0x43 give digits 2,
  // 3, 4 and the result 234, while 0x29, 0xF3 give 2, 3 and the result 23.
  if (n > 0 && digits[n - 1] == 0x0F) --n;
  u16 v = 0;
  // With fewer than three digits the loop starts at the first one, and an empty identity gives 0.
  // A half octet above 9 counts as digit 0.
  for (u8 i = n > 3 ? static_cast<u8>(n - 3) : 0; i < n; ++i)
    v = static_cast<u16>(v * 10 + (digits[i] > 9 ? 0 : digits[i]));
  return v;
}

u16 rrm52_38GetTmpValueW1(u8 vp_N) {
  // The IMSI's last three digits are spread over the paging blocks of all CCCH channels, so the
  // result runs from 0 to channels * vp_N - 1.
  const u16 m = static_cast<u16>(rrm52_BsCcChans(v_rrm_CcchConf) * vp_N);
  return m == 0 ? 0 : static_cast<u16>(rrm52_ImsiMod1000() % m);
}

void rrm52_PagingGroup(u8* pp_CcchGroup, u8* pp_NoMulti51Pch, u8* pp_IdxBlocPch) {
  // One number is split into channel, multiframe and block. With 35 blocks over 5 multiframes, two
  // CCCH channels and an IMSI ending in 345: 345 % 70 = 65, so CCCH group 65 / 35 = 1 and paging
  // group 30. At 7 blocks per multiframe that is multiframe 4, block 2.
  const u8 n = rrm52_37GetNbOfPageBlocks();
  const u16 w = rrm52_38GetTmpValueW1(n);
  const u8 per_mf = static_cast<u8>(n / ((v_rrm_BaPaMfrms & 0x07) + 2));
  const u8 group = static_cast<u8>(w % n);
  *pp_CcchGroup = static_cast<u8>(w / n);
  *pp_NoMulti51Pch = static_cast<u8>(group / per_mf);
  *pp_IdxBlocPch = static_cast<u8>(group % per_mf);
}

u16 rrm52_StartTime(const T_starting_time* pp_Time) {
  if (!pp_Time->start_time_present) return L1_NONE_U16;
  const u32 t1 = pp_Time->n32, t3 = pp_Time->n51, t2 = pp_Time->n26;
  // Adding 26 before the subtraction keeps the unsigned difference from wrapping when T2 is larger
  // than T3. T1 = 2, T3 = 10, T2 = 20 gives 51 * 16 + 10 + 2652 = 3478. The modulus is 32 * 1326
  // frames, so a real time stays below 42432 and cannot be mistaken for L1_NONE_U16.
  return static_cast<u16>((51 * ((t3 + 26 - (t2 % 26)) % 26) + t3 + 1326 * t1) % 42432);
}

u8 rrm52_36BuildMobileAllocation(u16* pp_Dst, const T_mobile_alloc* pp_Ma) {
  const u8 n = std::min<u8>(pp_Ma->rf_chan_cnt, L1_MA_MAX);
  if (n == 0) return 0;
  u8 k = 0;
  // Carrier 0 stands last in RR's list but goes first to layer 1: 5, 20, 0 becomes 0, 5, 20. The
  // order matters because the hopping sequence picks carriers by their place. The list is cut to
  // L1_MA_MAX before its last entry is looked at.
  if (pp_Ma->rf_chan_no[n - 1] == 0) {
    pp_Dst[k++] = 0;
    for (u8 i = 0; i + 1 < n; ++i) pp_Dst[k++] = pp_Ma->rf_chan_no[i];
  } else {
    for (u8 i = 0; i < n; ++i) pp_Dst[k++] = pp_Ma->rf_chan_no[i];
  }
  return n;
}

u8 rrm52_DtxBit() {
  if (!rrm_AmrOrHalfRateSupported()) return s_rrm_Flags.dtx_on_tch_f;
  // A half-rate channel (type 2) has its own DTX flag, which counts only once a channel mode other
  // than 0 is set. Other channel types use the full-rate flag.
  if (s_rrm_Assign.chan_desc.channel_type == 2) {
    return (s_rrm_Flags.dtx_on_tch_h && s_rrm_Assign.channel_mode != 0) ? 1 : 0;
  }
  return s_rrm_Flags.dtx_on_tch_f;
}

// ---- Power campaign ---------------------------------------------------------------------------------

void rrm52_18CrePowerReq(u8 vp_Keep) {
  // A running campaign swallows a second request. The mark is cleared by the PH_POWER_IND handler
  // after the last band group, and by the init, BCCH, idle and full CCCH requests, which end the
  // campaign.
  if (v_rrm_PowerCampaignOccur == 1) return;
  v_rrm_BaOrHighRxLvlCellCheck = 0;
  s_rrm_Flags.power_ind_received = 0;
  for (T_rrm_FalseNearInfo& f : a_rrm_FalseNearInfo) {
    f.arfcn = RRM_NO_ARFCN;
    f.RecvFalseNearSysinfoFlags = 0;
    // The stored message belongs to this table; the pointer is nulled after the release so that
    // the next campaign does not release it again.
    if (f.msgPtr != nullptr) {
      RtkReleaseMemory(f.msgPtr);
      f.msgPtr = nullptr;
    }
  }
  v_rrm_searched_cells_850 = v_rrm_searched_cells_900 = v_rrm_searched_cells_1800 = v_rrm_searched_cells_1900 = 0;
  T_FreqBandReq& r = v_rrm_FreqBandReq;
  std::memset(&r, 0, sizeof r);
  r.synchro_type = vp_Keep;
  u8 first = 0;
  if (v_rrm_ConfigFreqBand & 0x04) first |= L1_BAND_GSM900;
  if (v_rrm_ConfigFreqBand & 0x02) first |= L1_BAND_EGSM900;
  if (v_rrm_ConfigFreqBand & RRM_CFG_1800) first |= L1_BAND_DCS1800;
  u8 second = 0;
  if (v_rrm_ConfigFreqBand & RRM_CFG_850) second |= L1_BAND_GSM850;
  if (v_rrm_ConfigFreqBand & RRM_CFG_1900) second |= L1_BAND_PCS1900;
  // The groups are packed to the front because the PH_POWER_IND handler stops at the first 0
  // entry. 900 with 1900 gives two groups, scanned one after the other; 850 alone moves to place
  // 0, and the zeroed place 1 ends the scan.
  r.List[0] = first;
  if (first != 0) {
    r.List[1] = second;
  } else {
    r.List[0] = second;
  }

  auto* b = NewRequest<Ph_PowerReq_t>(PH_POWER_REQ);
  b->KeepSynchro = vp_Keep;
  b->FreqBand = r.List[0];
  // With no band configured the fault is reported and band value 1 is requested. The group list
  // gets the same value so that it agrees with what layer 1 was asked to measure.
  if (b->FreqBand == 0) {
    rrm_Report((v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) ? 0x0C341270 : 0x0C341272);
    rrm_Report(0x0C341200u | v_rrm_ConfigFreqBand);
    b->FreqBand = 1;
    r.List[0] = 1;
  }
  b->NbPwrMeas = 0;
  if (v_rrm_FastPwr) {
    // The stored carriers only: once registered, the idle BA list saved with the last
    // RR_ACT_CNF; the last serving cell added, sorted by ARFCN; with 1900 configured a carrier
    // of 512-810 is measured as 1800 and as 1900 carrier.
    if (v_rrm_RegistrationAccepted == 1) {
      std::memcpy(s_rrm_IdleBaCells.rf_nei_cell_channels, s_rrm_SaveBaList.carriers,
                  sizeof s_rrm_IdleBaCells.rf_nei_cell_channels);
    }
    u16 list[L1_BA_MAX];
    u8 n = 0;
    for (u8 i = 0; i + 1 < RRM_BA_CAPACITY && n < L1_BA_MAX; ++i) {
      const u16 a = s_rrm_IdleBaCells.rf_nei_cell_channels[i];
      if (a == RRM_NO_ARFCN) break;
      list[n++] = a;
    }
    const u16 last = s_rrm_SaveBaList.camped_arfcn;
    if (last == RRM_NO_ARFCN) {
      v_rrm_BaListNoService = 0;
    } else if (std::find(list, list + n, last) == list + n) {
      list[n < L1_BA_MAX ? n++ : n - 1] = last;  // a full list gives its last place to the serving cell
    }
    std::sort(list, list + n);
    u8 k = 0;
    for (u8 i = 0; i < n && k < L1_BA_MAX; ++i) {
      b->BaArfcn[k++] = list[i];
      const u16 a = static_cast<u16>(list[i] & 0x7FFF);
      // With 1900 configured, 20 and 600 become 20, 600 and 600 with bit 15. Doubling can fill the
      // request before the sorted list is used up; the highest carriers are then left out.
      if ((v_rrm_ConfigFreqBand & RRM_CFG_1900) && !(list[i] & RRM_PCS_BIT) && a >= 512 && a <= 810 && k < L1_BA_MAX) {
        b->BaArfcn[k++] = static_cast<u16>(a | RRM_PCS_BIT);
      }
    }
    b->NbPwrMeas = k;
    // Layer 1's answer is read by this value: not 0 means a scan of stored carriers, after which
    // no further band group is asked for. If no carrier was stored it becomes 0, and the campaign
    // runs on as a full scan.
    v_rrm_FastPwr = k;
  }
  if (vp_Keep != 0) {
    // Measuring while camped: only the cells layer 1 watches, the camped cell and cells of a
    // known PLMN stay of interest; their carriers are not searched again.
    const bool drop = v_rrm_CampedStatus == RRM_NOT_CAMPED || v_rrm_CampedStatus == RRM_CAMPED_LIMITED;
    // The index is not advanced after a removal, so whatever record then stands at this place is
    // examined too. While camped normally, cells that are not kept stay in the list and only lose
    // their state.
    for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN;) {
      T_cell_info* c = &a_rrm_CellList[i];
      c->rxlev_access_min = static_cast<u8>(c->rxlev_access_min & ~RRM_RXMIN_PLMN_SEARCH);
      const u8 state = rrm60_CellState(c);
      const bool kept = c == p_rrm_CampedCellPtr || state == RRM_CS_NEAR || state == RRM_CS_NEAR_PTR ||
                        state == RRM_CS_FAR || !rr62_05NoPlmnDecoded(c->lai);
      if (!kept) {
        if (drop) {
          rrm60_10RemoveCell(c);
          continue;
        }
        rrm60_SetCellState(c, RRM_CS_NONE);
      } else {
        rrm51_36SetPowerLevListSearchStatus(c->bcch_arfcn, 1);
      }
      ++i;
    }
  }
  if (vp_Keep == 0) {
    if (v_rrm_TimerTimeToReadBcch) rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
    for (u8 i = 0; i < v_rrm_MaxNumberOfNeighbors && i < RRM_CELL_LIST_SIZE; ++i) {
      a_rrm_CellList[i].bcch_arfcn = RRM_NO_ARFCN;
    }
    // This must come before v_rrm_CampedStatus is reset below, as the old status chooses which
    // search marks are cleared.
    rrm51_41ResetAllPowerLevListSearchStatus(
        (v_rrm_CampedStatus == RRM_CAMPED_NORMAL || v_rrm_CampedStatus == RRM_CAMPED_LIMITED) ? 6 : 2);
    std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
    v_rrm_CampedStatus = RRM_NOT_CAMPED;
    s_rrm_Flags.low_priority_suitable = 0;
  }
  v_rrm_PowerCampaignOccur = 1;
  rrm51_04PutMessageBuffer();
}

void rrm52_42CreNextPowerReq(u8 vp_Keep) {
  // The PH_POWER_IND handler has already moved the index to the next group. Nothing else is reset
  // here, so levels and lists gathered from earlier groups of the same campaign survive.
  const u8 i = v_rrm_FreqBandReq.index < 4 ? v_rrm_FreqBandReq.index : 0;
  auto* b = NewRequest<Ph_PowerReq_t>(PH_POWER_REQ);
  b->KeepSynchro = vp_Keep;
  b->FreqBand = v_rrm_FreqBandReq.List[i];
  b->NbPwrMeas = 0;
  rrm51_04PutMessageBuffer();
}

void rrm52_12CreInitReq() {
  // Without this a campaign cut off by the initialisation would make rrm52_18CrePowerReq ignore
  // the next scan.
  v_rrm_PowerCampaignOccur = 0;
  if (rrm51_15SimTestCard()) std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  EmptyRequest(PH_INIT_REQ);
}

// ---- BCCH reading and idle mode ---------------------------------------------------------------------

void rrm52_13CreIsBcchReq(u8 vp_Kind) {
  rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
  u16 arfcn;
  // Kinds 0, 2 and 6 read the searched carrier, kinds 1, 3 and 4 the one held in
  // v_rrm_ActLevArfcn. Kind 6 also puts the carrier into the field-test display value. An unknown
  // kind is reported and treated as a searched carrier.
  switch (vp_Kind) {
    case 0:
    case 2:
      arfcn = v_rrm_SearchedArfcn;
      break;
    case 1:
    case 3:
    case 4:
      arfcn = v_rrm_ActLevArfcn;
      break;
    case 6:
      arfcn = v_rrm_SearchedArfcn;
      v_rrm_CampedCellArfcn = arfcn;
      break;
    default:
      rrm_Report(0x0C340D00);
      arfcn = v_rrm_SearchedArfcn;
      break;
  }
  // rrm52_24IndMessageValid compares later indications with this carrier (its kind 3), so it has
  // to name the cell requested below.
  v_rrm_LastReqArfcn = arfcn;
  v_rrm_ReceivedSysinfoFlags = 0;
  v_rrm_CellSelectBsicErrorCntr = 0;
  v_rrm_CellSelectSyncErrorCntr = 0;
  v_rrm_CampedStatus = RRM_NOT_CAMPED;
  v_rrm_Rac = 255;
  v_rrm_NMO = 255;
  v_rrm_SpgcCcchSup = 255;
  // Layer 1 gives up its contexts: no listed cell is synchronised or watched any more, and the
  // camped cell's system information is read again.
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    // A stored BSIC has only six bits, so 255 matches no reading: rrm52_30BsicUnchanged stays
    // false until rrm52_27StoreBsicData has stored a new one.
    c.bsic = 255;
    rrm60_SetCellState(&c, RRM_CS_NONE);
  }
  // The requested cell is marked as evaluated; a full reading (kind 4) also ends the PLMN-search
  // marks and forgets the searched and camped cells.
  if (vp_Kind <= 3) {
    // The search by carrier may find no record, in which case nothing is marked. Kind 6 and
    // unknown kinds take neither branch.
    T_cell_info* c = rrm60_FindCell(arfcn);
    if (c != nullptr) c->rxlev_access_min |= RRM_RXMIN_EVALUATED;
  } else if (vp_Kind == 4) {
    if (p_rrm_ActLevPtr != nullptr) p_rrm_ActLevPtr->rxlev_access_min |= RRM_RXMIN_EVALUATED;
    for (T_cell_info& c : a_rrm_CellList) {
      if (c.bcch_arfcn == RRM_NO_ARFCN) break;
      c.rxlev_access_min = static_cast<u8>(c.rxlev_access_min & ~RRM_RXMIN_PLMN_SEARCH);
    }
    v_rrm_SearchedArfcn = RRM_NO_ARFCN;
    p_rrm_SearchedCellPtr = nullptr;
    p_rrm_CampedCellPtr = nullptr;
  }
  v_rrm_IsBcchSent = 1;
  v_rrm_PowerCampaignOccur = 0;
  rrm63_CellListTrace();
  auto* b = NewRequest<Ph_IsBcchReq_t>(PH_IS_BCCH_REQ);
  b->Arfcn = arfcn;
  rrm51_04PutMessageBuffer();
}

void rrm52_11CreIdleReq(u8 vp_Kind) {
  v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = v_rrm_BcchChangeMark = 255;
  v_rrm_StateIdlReqSi13 = 0;
  const u16 camped = rrm_CampedCellArfcn();
  v_rrm_FreqBandInUse = BandOf(camped);
  v_rrm_BaListNoService = 0;
  rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);

  auto* b = NewRequest<Ph_IdleReq_t>(PH_IDLE_REQ);
  b->Arfcn = camped;
  v_rrm_CurrentCellArfcn = camped;
  u8 group = 0, mf = 0xFF, blk = 0xFF;
  if (vp_Kind == 4) {
    b->NoMulti51Pch = 0xFE;
    b->IdxBlocPch = 0xFE;
    b->BsAgBlkRes = 0;
    b->CchCnfGrp = 0;
    b->BsPaMfrms = 0;
  } else {
    rrm52_PagingGroup(&group, &mf, &blk);
    // Only kinds 1 and 8 hand over the mobile's own paging block; the others send 0xFF in both
    // places but still name the CCCH group. Kind 4 skips the paging arithmetic altogether and uses
    // fixed values.
    const bool paging = vp_Kind == 1 || vp_Kind == 8;
    b->NoMulti51Pch = paging ? mf : 0xFF;
    b->IdxBlocPch = paging ? blk : 0xFF;
    b->BsAgBlkRes = v_rrm_BsAgBlksRes;
    // Configuration in bits 7-5, CCCH group below: configuration 2 with group 1 gives 0x41.
    b->CchCnfGrp = static_cast<u8>((v_rrm_CcchConf << 5) | group);
    b->BsPaMfrms = v_rrm_BaPaMfrms;
  }
  b->SysinfoToDecode = 1;
  switch (vp_Kind) {
    case 0:
      v_rrm_CampedStatus = RRM_CAMPED_LIMITED;
      b->SysReq = 0;
      // Replaces the cell's own multiframe period set above, so this switch has to stay behind
      // that assignment.
      b->BsPaMfrms = 7;
      v_rrm_ReattemptDelaySubTick = 0;
      rrm51_10StopTimer(T_PSI_1_13);
      rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      rrm51_SetKeypadFlag();
      break;
    case 1:
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      b->SysReq = 0;
      v_rrm_LastIdleCampedArfcn = camped;
      break;
    default:
      b->SysReq = 1;
      v_rrm_ReceivedSysinfoFlags = 0;
      break;
  }
  // These two checks run after the switch because they may raise SysReq to 1 even for kinds 0 and
  // 1. With both extensions read, SysinfoToDecode is 0x07. Kind 8 leaves out SI2bis but can still
  // ask for SI2ter.
  if (SecondBandConfigured() && rrm_CampedSi2Extension() && vp_Kind != 2 && vp_Kind != 4 && vp_Kind != 8) {
    b->SysinfoToDecode |= 0x02;
    b->SysReq = 1;
    v_rrm_SysinfoL1IsDecoding |= 0x20;
  } else {
    b->SysinfoToDecode &= static_cast<u8>(~0x02);
    v_rrm_SysinfoL1IsDecoding &= static_cast<u8>(~0x20);
  }
  if (rrm_CampedSi2ter() && vp_Kind != 2 && vp_Kind != 4) {
    b->SysinfoToDecode |= 0x04;
    b->SysReq = 1;
    v_rrm_SysinfoL1IsDecoding |= 0x80;
  } else {
    b->SysinfoToDecode &= static_cast<u8>(~0x04);
    v_rrm_SysinfoL1IsDecoding &= static_cast<u8>(~0x80);
  }
  // No BCCH request is pending any more, so kind 3 of rrm52_24IndMessageValid accepts no
  // indication until the next one.
  v_rrm_LastReqArfcn = RRM_NO_ARFCN;
  v_rrm_PowerCampaignOccur = 0;
  v_rrm_IdxBlocPch = b->IdxBlocPch;
  rrm51_04PutMessageBuffer();
}

// The camped cell's SI2 says its neighbour list goes on in SI2bis (EXT-IND, bit 5 of the first octet
// of the neighbour cell description).
bool rrm_CampedSi2Extension() {
  const u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  // The rows are zeroed by rrm52_13CreIsBcchReq, so a first octet of 0 means SI2 has not been read
  // yet and no extension is assumed. The neighbour description starts at offset 3, behind pseudo
  // length, discriminator and message type.
  return si2[0] != 0 && (si2[3] & 0x20) != 0;
}
// SI2ter is read: the handset supports it and the camped cell's SI3 announces it.
bool rrm_CampedSi2ter() {
  return rrm60_54IsSysInfoTerSupported() && p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->si2terind;
}

void rrm52_31CreSysDecodeReq() {
  auto* b = NewRequest<Ph_SysDecodeReq_t>(PH_SYS_DECODE_REQ);
  b->SysinfoToDecode = 1;
  if (rrm_CampedSi2Extension()) b->SysinfoToDecode |= 0x02;
  if (rrm_CampedSi2ter()) b->SysinfoToDecode |= 0x04;
  rrm51_04PutMessageBuffer();
}

// ---- Access and dedicated channels ------------------------------------------------------------------

void rrm52_09CreFullCcchReq() {
  s_rrm_Flags.imm_ass_repeated = 0;
  s_rrm_Access.ra_retrans_counter = 0;
  // rrm52_29StoreRandomAccessData fills one of three slots by counter modulo 3, so old references
  // must go before a new access. The filler equals no stored reference: the low five bits of the
  // third octet hold T2, which stays below 26.
  std::memset(s_rrm_Access.request_reference, 0xFF, sizeof s_rrm_Access.request_reference);
  auto* b = NewRequest<Ph_FullCcchReq_t>(PH_FULL_CCCH_REQ);
  u8 group = 0, mf = 0, blk = 0;
  rrm52_PagingGroup(&group, &mf, &blk);
  b->CchCnfGrp = static_cast<u8>((v_rrm_CcchConf << 5) | group);
  b->RachPw = v_rrm_CampedMsTxPwrMaxCch & 31;
  // Reason 0x7F, or a return from a packet cell change, only moves the mobile to the full CCCH
  // without an access burst. Otherwise RachParam holds the retransmission code in bits 7-6 and the
  // Tx-integer in bits 5-2: 2 and 9 give 0xA4.
  if (s_rrm_Access.establish_reason != 0x7F && !rrm_PccoReturnOngoing()) {
    b->RachParam = static_cast<u8>(((v_rrm_MaxRetrans & 0x03) << 6) | ((v_rrm_TxInteger & 0x0F) << 2));
    // Cause 0x11 (a second cause of the same code) is asked of layer 1 as 0x10.
    b->EstabCause = s_rrm_Access.establish_reason == 0x11 ? 0x10 : s_rrm_Access.establish_reason;
    b->RandSize = s_rrm_Access.random_size;
    b->SendRach = 1;
  } else {
    b->RachParam = 0xFF;
    b->EstabCause = 0xFF;
    b->RandSize = 0xFF;
    b->SendRach = 0;
  }
  s_rrm_Flags.ciph_cmd_received = 0;
  s_rrm_Flags.assign_rej_received = 0;
  v_rrm_PowerCampaignOccur = 0;
  rrm51_04PutMessageBuffer();
}

// An immediate assignment starts the dedicated BA lists from the idle ones (the first 32 carriers
// and the BA indicator; SI5, SI5bis and SI5ter replace them as they come).
void rrm52_PrepareDedicatedBaLists() {
  // Without valid idle lists the dedicated ones are left as they are. The copy clears its target
  // first and keeps the last place as end mark, so a reader finds an end even in a full list.
  if (!s_rrm_IdleBaCells.v_Validity) return;
  const auto copy = [](const T_neighbor_cell_data& from, T_neighbor_cell_data& to) {
    std::memset(&to, 0, sizeof to);
    to.ba_ind = from.ba_ind;
    u8 i = 0;
    for (; i < RRM_BA_CAPACITY - 1 && from.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
      to.rf_nei_cell_channels[i] = from.rf_nei_cell_channels[i];
    }
    for (; i < RRM_BA_CAPACITY; ++i) to.rf_nei_cell_channels[i] = RRM_NO_ARFCN;
  };
  copy(s_rrm_IdleBaCells, s_rrm_DedicatedBaCells);
  copy(s_rrm_UnfilteredIdleBaCells, s_rrm_UnfilteredDedicatedBaCells);
}

bool rrm52_08CreDedicatedReq(u8 vp_Mode) {
  if (vp_Mode > 3) {
    // Nothing half-built goes to layer 1: the caller treats this as a refusal.
    rrm_Report(0x0C340800);
    v_rrm_RrCause = 8;
    return false;
  }
  const T_assign_data& a = s_rrm_Assign;
  if (SecondBandConfigured() && vp_Mode != 1) v_rrm_SysInfo5RecCounter = 0;
  v_rrm_RrCause = 0;
  auto* b = NewRequest<Ph_DedicatedReq_t>(PH_DEDICATED_REQ);
  const u16 camped = rrm_CampedCellArfcn();
  // Modes 0 and 1 stay on the camped cell; modes 2 and 3 go to the handover target, which must be
  // set before the call.
  b->Arfcn = vp_Mode <= 1 ? camped : v_rrm_HandoverArfcn;
  b->GPRS_Access = (vp_Mode == 0 && a.pdch_type != 0) ? 1 : 0;
  b->StartTime = rrm52_StartTime(&a.starting_time);
  b->TimeSlot = a.chan_desc.timeslot_no;
  b->MapConf = rrm52_35BuildMapConf(a.chan_desc.channel_type, a.channel_mode);
  b->Scn = a.chan_desc.subchannel;
  b->Tsc = a.chan_desc.tsc;
  if (vp_Mode == 0) {
    b->TimAdv = a.timing_advance;
    b->TxPower = v_rrm_CampedMsTxPwrMaxCch;
    rrm56_67ConvMultiRateConfiguration(0, b->AMRConf, 0, nullptr);  // the default configuration
    // Remembered for the time after the camped status changes: kind 6 of rrm52_24IndMessageValid
    // checks indications against this carrier.
    v_rrm_LastCampedArfcn = camped;
    T_plmn_selected plmn;
    if (rrm_CampedCellPlmn(&plmn)) std::memcpy(a_rrm_LastCampedLai, &plmn, sizeof plmn);
    v_rrm_DedicatedBaListChanged = 0;
  } else {
    // Only synchronisation type 2 brings a usable timing advance in the assignment; 255 tells
    // layer 1 there is none.
    b->TimAdv = a.sync_ind == 2 ? a.timing_advance : 255;
    b->TxPower = a.txpwr;
    std::memcpy(b->AMRConf, a.amr_configuration, sizeof b->AMRConf);
  }
  // DTX in bit 7, power control in bit 6, synchronisation type below: 1, 1 and 2 give 0xC2. In
  // modes 2 and 3 a cleared atc adds 0x20, making 0xE2, and nci adds 0x08.
  b->ActMode = static_cast<u8>((rrm52_DtxBit() << 7) | ((v_rrm_PowerControl & 1) << 6) | (a.sync_ind & 0x07));
  if (vp_Mode >= 2) {
    if (!a.atc) b->ActMode |= 0x20;
    if (a.nci) b->ActMode |= 0x08;
  }
  b->HandoRef = vp_Mode >= 2 ? a.ho_access : 0;
  b->Rlt = v_rrm_RadioLinkTimeOut & 0x0F;
  // Bit 7 asks rrm52_15CreModeSysinfoReq to send the timeout once more. It is set after Rlt was
  // taken and lies outside the four bits that carry the value.
  if (vp_Mode >= 1) v_rrm_RadioLinkTimeOut |= 0x80;
  FillAllocation(a.chan_desc, a.ma, &b->Maio, &b->Hsn, &b->NbFreq, &b->FreqBand, b->Ma);
  b->CiphMode = a.ciph_mode;
  std::memset(b->CiphKey, 0, sizeof b->CiphKey);
  b->CiphAlgo = 0;
  if (a.ciph_mode != 2) {
    b->CiphAlgo = a.ciph_algo;
    const u8 n = std::min<u8>(v_rrm_EncryptKeyLength, sizeof b->CiphKey);
    std::memcpy(b->CiphKey, a_rrm_EncryptKey, n);
  }
  if (a.before_channel_present) {
    FillAllocation(a.before_chan_desc, a.before_ma, &b->MaioBefore, &b->HsnBefore, &b->NbFreqBefore, &b->FreqBandBefore,
                   b->MaBefore);
  } else {
    b->MaioBefore = 255;
  }
  b->RealTimeDiff = a.sync_ind == 3 ? a.time_difference : 0;
  if (vp_Mode == 0) rrm52_PrepareDedicatedBaLists();
  v_rrm_CampedStatus = RRM_DEDICATED_ORDERED;
  rrm51_04PutMessageBuffer();
  return true;
}

void rrm52_10CreHandoverEndReq() {
  // PHYSICAL INFORMATION in hand: skip indicator/PD, message type, then the timing advance.
  u8 ta = 0;
  if (p_rrm_InFsmMsgPtr != nullptr) {
    const T_l3_message* m = reinterpret_cast<const T_l3_message*>(rrm_Body(p_rrm_InFsmMsgPtr));
    // The body starts with a two-octet length, so three message octets need five. The mask limits
    // the advance to 0 to 63; without a third octet it stays 0.
    if (rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 2 + 3 && m->length >= 3) ta = m->msg[2] & 0x3F;
  }
  auto* b = NewRequest<Ph_HoEndReq_t>(PH_HO_END_REQ);
  b->TimAdv = ta;
  rrm51_04PutMessageBuffer();
}

void rrm52_19CreReestabReq() { EmptyRequest(PH_REESTAB_REQ); }

void rrm52_20CreStopRachReq() { EmptyRequest(PH_STOP_RACH_REQ); }

void rrm52_15CreModeSysinfoReq() {
  auto* b = NewRequest<Ph_ModSysinfoReq_t>(PH_MOD_SYSINFO_REQ);
  b->ActMode = static_cast<u8>((rrm52_DtxBit() << 7) | ((v_rrm_PowerControl & 1) << 6) | 4);
  // The timeout goes out once after a dedicated request of mode 1 or higher, and the mark is
  // cleared with it. Later requests carry 255 in its place.
  if (v_rrm_RadioLinkTimeOut & 0x80) {
    b->Rlt = v_rrm_RadioLinkTimeOut & 0x0F;
    v_rrm_RadioLinkTimeOut &= 0x7F;
  } else {
    b->Rlt = 255;
  }
  rrm51_04PutMessageBuffer();
}

void rrm52_16CreModeChannelReq() {
  const T_assign_data& a = s_rrm_Assign;
  auto* b = NewRequest<Ph_ModChannelReq_t>(PH_MOD_CHANNEL_REQ);
  b->Tsc = a.chan_desc.tsc;
  b->Maio = a.chan_desc.hopping_chan ? Maio(a.chan_desc) : 0;
  b->Hsn = a.chan_desc.hopping_chan ? Hsn(a.chan_desc) : 0;
  b->MapConf = rrm52_35BuildMapConf(a.chan_desc.channel_type, a.channel_mode);
  std::memcpy(b->AMRConf, a.amr_configuration, sizeof b->AMRConf);
  rrm51_04PutMessageBuffer();
}

bool rrm52_14CreModeAllocReq(u8 vp_Kind) {
  const T_assign_data& a = s_rrm_Assign;
  if (vp_Kind == 1) {
    // Checked before anything is allocated, so a refusal leaves no half-built message behind. Kind
    // 1 is sent only while the RR cause is 10.
    if (v_rrm_RrCause != 10) return false;
    auto* b = NewRequest<Ph_ModAllocReq_t>(PH_MOD_ALLOC_REQ);
    b->StartTime = rrm52_StartTime(&a.starting_time);
    b->Maio = 255;
    rrm51_04PutMessageBuffer();
    return true;
  }
  auto* b = NewRequest<Ph_ModAllocReq_t>(PH_MOD_ALLOC_REQ);
  b->StartTime = rrm52_StartTime(&a.starting_time);
  b->Tsc = a.chan_desc.tsc;
  FillAllocation(a.chan_desc, a.ma, &b->Maio, &b->Hsn, &b->NbFreq, &b->FreqBand, b->Ma);
  rrm51_04PutMessageBuffer();
  return true;
}

void rrm52_06CreCipheringReq() {
  // CIPHERING MODE COMMAND in hand: the cipher mode setting is the low half of the octet
  // behind the message type.
  u8 setting = 0;
  if (p_rrm_InFsmMsgPtr != nullptr) {
    const T_l3_message* m = reinterpret_cast<const T_l3_message*>(rrm_Body(p_rrm_InFsmMsgPtr));
    if (rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 2 + 3 && m->length >= 3) setting = m->msg[2] & 0x0F;
  }
  // The working key and its length are set even when ciphering is not started, because
  // rrm52_08CreDedicatedReq later takes both from here for a new channel.
  std::memcpy(a_rrm_EncryptKey, a_rrm_EncryptKeySimStored, sizeof a_rrm_EncryptKey);
  v_rrm_EncryptKeyLength = 8;
  auto* b = NewRequest<Ph_CipheringReq_t>(PH_CIPHERING_REQ);
  // Bit 0 of the setting starts ciphering and bits 3-1 name the algorithm: setting 0x03 gives mode
  // 1 and algorithm 1. The key is put into the request only when ciphering starts.
  b->CiphMode = setting & 0x01;
  b->CiphAlgo = static_cast<u8>((setting >> 1) & 0x07);
  std::memset(b->CiphKey, 0, sizeof b->CiphKey);
  if (b->CiphMode) std::memcpy(b->CiphKey, a_rrm_EncryptKey, sizeof b->CiphKey);
  s_rrm_Flags.ciph_cmd_received = 1;
  rrm51_04PutMessageBuffer();
}

void rrm52_21CreTestModeReq() {
  // GSM 04.14 message in hand: type at octet 1, its first parameter octet behind it.
  u8 type = 0xFF, param = 0;
  if (p_rrm_InFsmMsgPtr != nullptr) {
    const T_l3_message* m = reinterpret_cast<const T_l3_message*>(rrm_Body(p_rrm_InFsmMsgPtr));
    const u16 body = rrm_BodyLength(p_rrm_InFsmMsgPtr);
    if (body >= 2 + 2 && m->length >= 2) type = m->msg[1] & 0x3F;
    if (body >= 2 + 3 && m->length >= 3) param = m->msg[2];
  }
  v_rrm_LastTestModeReq = type;
  u8 mode = 0xFF;
  switch (type) {
    case 0: {  // CLOSE_TCH_LOOP_CMD
      // Bit 2 wins over bit 1. With half rate or AMR supported, a loop code in bits 4-3 replaces
      // the result: 0x0C first gives 6, then loop code 1 makes it 7.
      mode = (param & 0x04) ? 6 : (param & 0x02) ? 5 : 4;
      const u8 loop = static_cast<u8>((param >> 3) & 0x03);
      if (loop != 0 && rrm_AmrOrHalfRateSupported()) mode = static_cast<u8>(6 + loop);
      break;
    }
    case 6:
      mode = 0;
      break;  // OPEN_LOOP_CMD
    case 20:  // TEST_INTERFACE
      mode = param == 0 ? 0 : param == 1 ? 1 : param == 2 ? 2 : param == 4 ? 3 : 0xFF;
      break;
    default:
      break;
  }
  auto* b = NewRequest<Ph_TestModeReq_t>(PH_TEST_MODE_REQ);
  // A message that is missing, too short to hold a type or of an unknown type still goes out, with
  // mode 0xFF.
  b->Mode = mode;
  rrm51_04PutMessageBuffer();
}
