// Saving decoded assignments into the TBF records: PACKET UPLINK ASSIGNMENT, PACKET DOWNLINK
// ASSIGNMENT and PACKET TIMESLOT RECONFIGURE (and the assignments of the CCCH, decoded into the
// same records). Each returns 35 when no usable frequency allocation results, else 1.
#include "mac_proc.h"

namespace {

// An invalidated allocation has 0xFF as its number of frequencies. Call this after
// SaveFrequencies, or it judges the previous allocation.
u8 Result() { return s_mac_UpAndDwTbf.s_CurrentMa.v_NbFreq == 0xFF ? MAC_DEC_FREQ_UNUSABLE : 1; }

// The channel after the starting time: a stored allocation by its number (with the message's
// MAIO), or one given directly; none given keeps the current one.
void SaveFrequencies(const t_mac_MobileAllocation& sp_After, const t_mac_MobileAllocation* sp_Before) {
  t_mac_MobileAllocation& cur = s_mac_UpAndDwTbf.s_CurrentMa;
  if (sp_After.v_MaNumber <= MAC_MA_SI13) {
    // A number that is not in the table wipes the current allocation, which makes Result report
    // the frequencies as unusable.
    if (mac05_12GetMobileAllocFromMaNumber(&cur, sp_After.v_MaNumber) == nullptr) {
      mac05_60InvalidateMa(&cur);
    } else {
      // The lookup has just overwritten the whole record, the MAIO included, so the message's MAIO
      // must be put in afterwards.
      cur.v_Maio = sp_After.v_Maio;
    }
  } else if (sp_After.v_MaNumber == MAC_MA_DIRECT) {
    mac05_13AddNewMaInMaArray(&sp_After);
    cur = sp_After;
  }
  // An absent allocation leaves the stored one in place; mac05_25 is what clears it.
  if (sp_Before != nullptr && sp_Before->v_MaNumber != 0xFF) s_mac_UpAndDwTbf.s_MaBeforeTime = *sp_Before;
}

// Merges per timeslot: 0xFF keeps the earlier gamma, so a message giving one for timeslot 3 leaves
// the other seven alone.
void SaveGammas(const u8* ap_Gamma) {
  for (u8 tn = 0; tn < 8; ++tn)
    if (ap_Gamma[tn] != 0xFF) s_mac_UpAndDwTbf.a_Gamma[tn] = ap_Gamma[tn];
}

// P0 decides for the whole record: without it, none of the other power control fields are taken
// either.
void SaveBtsPower(const t_mac_BtsDownPowerControl& sp_Pc) {
  if (sp_Pc.v_P0 != 0xFF) s_mac_UpAndDwTbf.s_BtsDownPowerControl = sp_Pc;
}

void SaveAlpha(u8 vp_Alpha) {
  if (vp_Alpha != 0xFF) s_mac_UpAndDwTbf.s_GlobalPowCtrlParam.v_Alpha = vp_Alpha;
}

// An uplink TFI: a given one that differs from a known one is a change.
void SaveUpTfi(u8 vp_Tfi) {
  if (vp_Tfi == 0xFF) return;
  // Must compare before the new value is stored. The first TFI after a reset finds 0xFF and is no
  // change; the flag, once set, stays until it is cleared elsewhere, as in mac05_25.
  if (s_mac_UplinkTbf.v_UpTfi != 0xFF && s_mac_UplinkTbf.v_UpTfi != vp_Tfi) s_mac_UplinkTbf.v_UpTfiChangeFlag = 1;
  s_mac_UplinkTbf.v_UpTfi = vp_Tfi;
}

void SaveFixed(const t_mac_FixedAlloc& sp_F) {
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  SaveUpTfi(sp_F.v_Tfi);
  // 0xFF keeps the present set, so a fixed allocation can leave out its timeslots.
  if (sp_F.v_TimeslotAllocation != 0xFF) up.v_TimeslotAllocUp = sp_F.v_TimeslotAllocation;
  // For a fixed allocation the change flag follows the control timeslot, not the timeslot set.
  // Going from 0xFF to 2 is no change, from 2 to 3 is one.
  if (up.v_DwCtrlTimeslot != 0xFF && up.v_DwCtrlTimeslot != sp_F.v_DwCtrlTimeslot) up.v_UpTimeslotAllocChangeFlag = 1;
  up.v_DwCtrlTimeslot = sp_F.v_DwCtrlTimeslot;
  up.s_UplinkFixedAllocForRlc.v_BBP = sp_F.v_BBP;
  up.s_UplinkFixedAllocForRlc.v_FinalAlloc = sp_F.v_FinalAlloc;
  up.s_UplinkFixedAllocForRlc.v_BitmapLength = sp_F.v_BitmapLength;
  // All 16 octets are copied whatever the bitmap length says; readers have to go by
  // v_BitmapLength.
  for (u8 i = 0; i < 16; ++i) up.s_UplinkFixedAllocForRlc.a_AllocBitmap[i] = sp_F.a_AllocBitmap[i];
}

void SaveDynamic(const t_mac_DynAlloc& sp_D) {
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  up.v_UsfGranularity = sp_D.v_UsfGranularity;
  for (u8 i = 0; i < 8; ++i) up.a_Usf[i] = sp_D.a_Usf[i];
  SaveUpTfi(sp_D.v_Tfi);
  // The stored set is 0 after a reset, so a first dynamic assignment with timeslots also raises
  // the change flag, unlike a first TFI.
  if (sp_D.v_TimeslotAllocation != up.v_TimeslotAllocUp) up.v_UpTimeslotAllocChangeFlag = 1;
  up.v_TimeslotAllocUp = sp_D.v_TimeslotAllocation;
  up.v_NbBlocksGranted = sp_D.v_NbBlocksGranted;
  // The type is 1 only when a limited number of blocks is granted: 5 gives 1, while 0 and 0xFFFF
  // (not given) give 0.
  up.v_TbfType = (sp_D.v_NbBlocksGranted != 0 && sp_D.v_NbBlocksGranted != 0xFFFF) ? 1 : 0;
}

}  // namespace

u8 mac05_09SaveUplinkTbfInfo(const t_mac_PacketUplinkAssignment* pp_PUA) {
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  switch (pp_PUA->v_AllocType) {
    case MAC_MODE_FIXED:
      SaveFixed(pp_PUA->u_UpAlloc.s_FixedAlloc);
      break;
    case MAC_MODE_DYNAMIC:
    case MAC_MODE_EXT_DYNAMIC:
      SaveDynamic(pp_PUA->u_UpAlloc.s_DynAlloc);
      break;
    // Any other type is read as a single block on one timeslot. A number above 7 yields an empty
    // set instead of an index past the mask table.
    default: {
      const u8 tn = pp_PUA->u_UpAlloc.s_SingleAlloc.v_Timeslot;
      up.v_TimeslotAllocUp = tn < 8 ? ar_mac_TimeslotAlloc[tn] : 0;
      break;
    }
  }
  // The polling time must already be in the shared record, since a pending poll can move the
  // starting time.
  both.v_StartingTime = mac05_26ComputeStartingTime(pp_PUA->v_StartingTime, both.v_PollingExecTime);
  up.v_DataCs = pp_PUA->v_DataCs;
  up.v_TlliCs = pp_PUA->v_TlliCs;
  SaveBtsPower(pp_PUA->s_BtsDownPowerControl);
  SaveGammas(pp_PUA->a_Gamma);
  const t_mac_PacketTimingAdvance& ta = pp_PUA->s_PacketTimingAdvance;
  // The value and the index are independent, and either can come alone. The timeslot number
  // belongs to the index and is taken only with it.
  if (ta.v_Value != 0xFF) both.s_TimingAdvance.v_TimingAdvValue = ta.v_Value;
  if (ta.v_Index != 0xFF) {
    both.s_TimingAdvance.v_UplinkTAIndex = ta.v_Index;
    both.s_TimingAdvance.v_UplinkTATimeslotNumber = ta.v_TimeslotNumber;
  }
  SaveAlpha(pp_PUA->v_Alpha);
  if (pp_PUA->v_Tsc != 0xFF) both.v_Tsc = pp_PUA->v_Tsc;
  both.v_MacMode = pp_PUA->v_AllocType;
  // Comes last, so that Result judges the allocation this message leaves behind.
  SaveFrequencies(pp_PUA->s_MobileAllocationAT, &pp_PUA->s_MobileAllocationBT);
  return Result();
}

u8 mac05_19SaveDownTbfInfo(const t_mac_PacketDownlinkAssignment* pp_PDA) {
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  // The training sequence code stands for the whole frequency part: without it the allocations are
  // not looked at, and Result judges the one kept from before.
  if (pp_PDA->v_Tsc != 0xFF) {
    both.v_Tsc = pp_PDA->v_Tsc;
    SaveFrequencies(pp_PDA->s_MobileAllocationAT, &pp_PDA->s_MobileAllocationBT);
  }
  // Unlike the uplink, a first downlink TFI counts as a change, because the stored 0xFF differs
  // from it.
  if (pp_PDA->v_DwTfi != 0xFF && pp_PDA->v_DwTfi != dw.v_DwTfi) {
    dw.v_DwTfi = pp_PDA->v_DwTfi;
    dw.v_DwTfiChangeFlag = 1;
  }
  dw.v_RlcMode = pp_PDA->v_RlcMode;
  if (pp_PDA->v_TimeslotAllocation != 0xFF && pp_PDA->v_TimeslotAllocation != dw.v_TimeslotAllocDw) {
    dw.v_TimeslotAllocDw = pp_PDA->v_TimeslotAllocation;
    dw.v_DwTimeslotAllocChangeFlag = 1;
  } else {
    // A repeated or missing set clears the flag, so it describes the latest assignment only. The
    // TFI flag above is not cleared this way.
    dw.v_DwTimeslotAllocChangeFlag = 0;
  }
  // A starting time of 0xFFFF means no measurement mapping, and the stored one stays.
  if (pp_PDA->s_MeasurementMapping.v_MeasStartingTime != 0xFFFF) dw.s_MeasMapping = pp_PDA->s_MeasurementMapping;
  both.v_StartingTime = mac05_26ComputeStartingTime(pp_PDA->v_StartingTime, both.v_PollingExecTime);
  both.v_MacMode = pp_PDA->v_MacMode;
  dw.v_Tlli = pp_PDA->v_Tlli;
  const t_mac_PacketTimingAdvance& ta = pp_PDA->s_PacketTimingAdvance;
  if (ta.v_Value != 0xFF) both.s_TimingAdvance.v_TimingAdvValue = ta.v_Value;
  if (ta.v_Index != 0xFF) {
    // Only the downlink index and timeslot change here; the uplink pair belongs to mac05_09.
    both.s_TimingAdvance.v_DownlinkTAIndex = ta.v_Index;
    both.s_TimingAdvance.v_DownlinkTATimeslotNumber = ta.v_TimeslotNumber;
  }
  SaveBtsPower(pp_PDA->s_BtsDownPowerControl);
  SaveAlpha(pp_PDA->v_Alpha);
  SaveGammas(pp_PDA->a_Gamma);
  return Result();
}

// Updates both directions from one message, using the same helpers as the separate assignments for
// the uplink part.
u8 mac05_24SaveTimeslotReconfInfo(const t_mac_PacketTimeslotReconfigure* pp_PTR) {
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  s_mac_DownAssignment.v_PDAInIdle52 = 0xFF;
  if (pp_PTR->v_DwTfi != 0xFF && pp_PTR->v_DwTfi != dw.v_DwTfi) {
    dw.v_DwTfi = pp_PTR->v_DwTfi;
    dw.v_DwTfiChangeFlag = 1;
  }
  dw.v_RlcMode = pp_PTR->v_RlcModeDw;
  dw.v_Tlli = 0;
  // Compared before the new set is stored below. An old set of 0 means there was no downlink
  // allocation, so gaining one is not a change.
  if (pp_PTR->v_TimeslotAllocDw != dw.v_TimeslotAllocDw && dw.v_TimeslotAllocDw != 0)
    dw.v_DwTimeslotAllocChangeFlag = 1;
  dw.v_TimeslotAllocDw = pp_PTR->v_TimeslotAllocDw;
  // Just two kinds are told apart: whatever is not fixed is read as dynamic, with no single block
  // case.
  if (pp_PTR->v_AllocType == MAC_MODE_FIXED)
    SaveFixed(pp_PTR->u_UpAlloc.s_FixedAlloc);
  else
    SaveDynamic(pp_PTR->u_UpAlloc.s_DynAlloc);
  both.v_StartingTime = mac05_26ComputeStartingTime(pp_PTR->v_StartingTime, both.v_PollingExecTime);
  s_mac_UplinkTbf.v_DataCs = pp_PTR->v_DataCs;
  SaveBtsPower(pp_PTR->s_BtsDownPowerControl);
  SaveGammas(pp_PTR->a_Gamma);
  // The timing advance is replaced as a whole, where the two assignments merge it field by field.
  both.s_TimingAdvance = pp_PTR->s_TimingAdvance;
  SaveAlpha(pp_PTR->v_Alpha);
  both.v_MacMode = pp_PTR->v_AllocType;
  if (pp_PTR->v_Tsc != 0xFF) both.v_Tsc = pp_PTR->v_Tsc;
  // This message brings no allocation for the time before the start, so the stored one is left as
  // it is.
  SaveFrequencies(pp_PTR->s_MobileAllocation, nullptr);
  return Result();
}
