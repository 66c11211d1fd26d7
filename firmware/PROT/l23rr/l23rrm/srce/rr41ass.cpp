// Channel changes ordered by the network on an established connection, carried to their end
// once the SAPI 0 link is suspended and the command kept: the assignment (Ass, Asf), the
// synchronised and non-synchronised handover (Syn; Asy, Aht with PHYSICAL INFORMATION and
// T3124; Hof) and the RR cell change order (Syn with T3134). A failure on the new channel
// returns to the old one with ASSIGNMENT FAILURE or HANDOVER FAILURE; only a failure of
// that return ends the connection (a local release, Lro).
#include <cstring>

#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rr40ded.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {
constexpr u8 kReleaseLocal = 1;
// An RR cell change order whose link is suspended waits for its target to be synchronised.
bool v_CcoAwaitsTarget = false;

bool Sapi0InHand() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  return in != nullptr && rrm_BodyLength(in) >= 1 && rrm_Body(const_cast<T_FsmMsg*>(in))[0] == 0;
}

// A confirmation for another SAPI changes nothing.
t_RtkState OtherSapi() {
  rrm_Report(RRM_ERR_DED_OTHER_SAPI + p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType);
  return rr_ActiveState();
}

// The old channel is taken again: the assignment and cell allocation of before the command.
void RestoreOldChannel() {
  s_rrm_Assign = s_rrm_AssignBackup;
  s_rrm_CellChannelDesc = s_rrm_CellChannelDescBackup;
  if (s_rrm_Assign.channel_mode != 0x41) s_rrm_Flags.valid_amr_config = 0;
}

// The band in use after a channel change: the mobile allocation's when hopping, else the carrier's.
void SetBandInUse() {
  const T_assign_data& a = s_rrm_Assign;
  if (a.chan_desc.hopping_chan) {
    if (a.ma.rf_chan_cnt != 0 && a.ma.frequency_band != RRM_BAND_NONE) v_rrm_FreqBandInUse = a.ma.frequency_band;
    return;
  }
  const u8 band = rrm64_06ArfcnInWhichBand(a.chan_desc.chan_sel);
  if (band == 1 || band == 2) v_rrm_FreqBandInUse = RRM_BAND_900;
  if (band == 4) v_rrm_FreqBandInUse = RRM_BAND_1800;
  if (band == 8) v_rrm_FreqBandInUse = RRM_BAND_1900;
  if (band == 16) v_rrm_FreqBandInUse = RRM_BAND_850;
}

// Messages of other protocols during a channel change go to MM.
bool PassNonRrToMm() {
  if (rrm56_31RrMessage()) return false;
  rrm54_20PreRrDataInd();
  rrm51_05PutReceivedMessage(RRM_DEST_MM, RR_DATA_IND);
  return true;
}

// The RR messages that only make sense on an established channel.
bool ProcedureMessage(u8 vp_Type) {
  switch (vp_Type) {
    case RRM_MT_FREQUENCY_REDEFINITION:
    case RRM_MT_PDCH_ASSIGNMENT:
    case RRM_MT_HANDOVER_COMMAND:
    case RRM_MT_ASSIGNMENT_COMMAND:
    case RRM_MT_CIPHERING_MODE_COMMAND:
    case RRM_MT_CHANNEL_MODE_MODIFY:
    case RRM_MT_RR_STATUS:
    case RRM_MT_CLASSMARK_ENQUIRY:
    case RRM_MT_CELL_CHANGE_ORDER:
    case RRM_MT_CHANNEL_RELEASE:
      return true;
    default:
      return false;
  }
}

// Back to the old channel after a failure on the new one (layer 1 asked to return).
t_RtkState ReturnToOldChannel(t_RtkState vp_Next) {
  rrm52_19CreReestabReq();
  return vp_Next;
}

// The end of the connection when the old link cannot be restored.
t_RtkState LocalRelease() {
  rrm53_03CreDlReleaseReq(kReleaseLocal, 0);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lro;
}

// The handover's new channel is taken: the target becomes a cell of the list.
void NewCellTaken() {
  rrm59_03CheckHandoverCellExists();
  rr40_CipheringFollowsMode();
  v_rrm_L1OnNewChannel = 1;
}

// The link stands on the new channel: the cell counts as changed and MM learns what changed.
t_RtkState HandoverDone(u8 vp_StatusCause) {
  rrm59_09SetCellChanged();
  SetBandInUse();
  if (v_rrm_StatusToBeSend) rrm56_25CreRrStatus(vp_StatusCause);
  if (rrm54_23SyncIndNeeded(0)) rrm54_11CreRrSyncInd(0);
  if (rrm54_23SyncIndNeeded(2)) rrm54_11CreRrSyncInd(2);
  return s_rrm_Es0;
}
}  // namespace

// ---- Ass ----------------------------------------------------------------------------------------------------

t_RtkState rr05_01Ass_DL_SUSPEND_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm52_08CreDedicatedReq(1)) return nullptr;
  rrm53_02CreDlReconnectReq(RRM_MT_ASSIGNMENT_FAILURE, v_rrm_RrCause);
  return s_rrm_Asf;
}

t_RtkState rr05_02Ass_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm52_22DedicatedOk()) {
    rrm53_02CreDlReconnectReq(RRM_MT_ASSIGNMENT_FAILURE, v_rrm_RrCause);
    return s_rrm_Asf;
  }
  rr40_CipheringFollowsMode();
  rrm53_04CreDlResumeReq(RRM_MT_ASSIGNMENT_COMPLETE);
  v_rrm_L1OnNewChannel = 1;
  v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
  return rr_ActiveState();
}

t_RtkState rr05_03Ass_DL_RESUME_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return OtherSapi();
  SetBandInUse();
  v_rrm_LastChannelTypeConnected = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_LastChannelModeConnected = s_rrm_Assign.channel_mode;
  v_rrm_LastEstabChannelType = s_rrm_Assign.chan_desc.channel_type;
  rrm54_11CreRrSyncInd(0);
  rr40_StatusIfAsked();
  return s_rrm_Es0;
}

t_RtkState rr05_04Ass_DL_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (PassNonRrToMm()) return nullptr;
  rrm56_25CreRrStatus(ProcedureMessage(rrm56_29MessageType()) ? 98 : 97);
  return nullptr;
}

t_RtkState rr05_05Ass_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand() || !v_rrm_L1OnNewChannel) return rr_ActiveState();
  return ReturnToOldChannel(s_rrm_Asf);
}

// ---- Asf ----------------------------------------------------------------------------------------------------

t_RtkState rr06_04Asf_DL_SUSPEND_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm52_19CreReestabReq();
  return nullptr;
}

t_RtkState rr06_05Asf_MPH_REESTAB_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm53_02CreDlReconnectReq(RRM_MT_ASSIGNMENT_FAILURE, RRM_CAUSE_PROTOCOL_ERROR);
  return nullptr;
}

t_RtkState rr06_01Asf_DL_RECONNECT_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return OtherSapi();
  RestoreOldChannel();
  v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
  rr40_StatusIfAsked();
  return s_rrm_Es0;
}

t_RtkState rr06_02Asf_DL_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (PassNonRrToMm()) return nullptr;
  switch (rrm56_29MessageType()) {
    case RRM_MT_FREQUENCY_REDEFINITION:
    case RRM_MT_CHANNEL_MODE_MODIFY:
    case RRM_MT_RR_STATUS:
    case RRM_MT_CLASSMARK_ENQUIRY:
    case RRM_MT_HANDOVER_COMMAND:
    case RRM_MT_ASSIGNMENT_COMMAND:
    case RRM_MT_CIPHERING_MODE_COMMAND:
      return nullptr;  // dropped while returning to the old channel
    default:
      rrm56_25CreRrStatus(98);
      return nullptr;
  }
}

t_RtkState rr06_03Asf_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return rr_ActiveState();
  return LocalRelease();
}

// ---- Syn -----------------------------------------------------------------------------------------------------

t_RtkState rr21_01Syn_DL_SUSPEND_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!v_rrm_T3134Running) {
    if (rrm52_08CreDedicatedReq(2)) return nullptr;
    rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, v_rrm_RrCause);
    return s_rrm_Hof;
  }
  // An RR cell change order: the connection ends here for MM; the target cell takes over.
  rrm54_10CreRrRelInd(0, 2);
  if (!rrm59_13IsRrCcoTargetCellSynchronised()) {
    v_CcoAwaitsTarget = true;  // the target's BSIC is awaited while T3134 runs
    return nullptr;
  }
  return rr41_CellChangeOrderTargetReady();
}

t_RtkState rr41_CellChangeOrderTargetReady() {
  v_CcoAwaitsTarget = false;
  v_rrm_TargetCellArfcn = s_rrm_RrCellChangeOrder.arfcn;
  p_rrm_TargetCellPtr = rrm60_FindCell(s_rrm_RrCellChangeOrder.arfcn);
  return rr02_03InitCellRes(13);
}

t_RtkState rr21_02Syn_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const bool ok = rrm52_22DedicatedOk();
  if (rrm59_16IsRrCcoReturnToOldCell()) {
    if (ok) {
      rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, RRM_CAUSE_NORMAL);
      return s_rrm_Hof;
    }
    rrm59_15ResetRrCcoData();
    return LocalRelease();
  }
  if (!ok) {
    rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, v_rrm_RrCause);
    return s_rrm_Hof;
  }
  NewCellTaken();
  rrm53_04CreDlResumeReq(RRM_MT_HANDOVER_COMPLETE);
  return rr_ActiveState();
}

t_RtkState rr21_03Syn_DL_RESUME_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return OtherSapi();
  return HandoverDone(97);
}

t_RtkState rr21_04Syn_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return rr_ActiveState();
  rrm60_16CampedCellL1StatusChgd();
  return ReturnToOldChannel(s_rrm_Hof);
}

t_RtkState rr41_ErrorInd() {
  const t_RtkState s = rr_ActiveState();
  const bool onNew = v_rrm_L1OnNewChannel != 0;
  if (s == s_rrm_Aht || ((s == s_rrm_Syn || s == s_rrm_Ass) && onNew)) {
    // The new channel fails: back to the old one once the link is suspended.
    rrm53_05CreDlSuspendReq();
    return s == s_rrm_Ass ? s_rrm_Asf : s_rrm_Hof;
  }
  if (s == s_rrm_Asy && onNew) return ReturnToOldChannel(s_rrm_Hof);
  // Still on the old channel, or already returning to it: the connection ends.
  rr40_DropKeptMessage();
  return LocalRelease();
}

t_RtkState rr41_SynBsicInd() {
  if (!v_rrm_T3134Running || !rrm59_14IsRrCcoActive() || !rrm59_12IsBsicIndOnRrCcoTargetCell()) return nullptr;
  Ph_BsicInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  T_cell_info* cell = rrm60_FindCell(ind.Arfcn);
  if (ind.Bfi != 0 || cell == nullptr) return nullptr;
  cell->bsic = static_cast<u8>(ind.Bsic & 0x3F);  // BSIC state 0: synchronised
  if (!v_CcoAwaitsTarget || !rrm59_13IsRrCcoTargetCellSynchronised()) return nullptr;
  return rr41_CellChangeOrderTargetReady();
}

t_RtkState rr21_05Syn_T3134_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3134Running = 0;
  v_CcoAwaitsTarget = false;
  if (!rrm59_14IsRrCcoActive()) {
    rr40_Unexpected();
    return rr_ActiveState();
  }
  // The target of the cell change order never showed up: layer 1 still holds the old channel,
  // so the suspended link is reconnected there with HANDOVER FAILURE (cause 0).
  s_rrm_RrCellChangeOrder.returnToOldCell = 1;
  rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, RRM_CAUSE_NORMAL);
  return s_rrm_Hof;
}

// ---- Asy, Aht ----------------------------------------------------------------------------------------------

t_RtkState rr07_01Asy_DL_SUSPEND_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm52_08CreDedicatedReq(3)) return nullptr;
  rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, v_rrm_RrCause);
  return s_rrm_Hof;
}

t_RtkState rr07_02Asy_MPH_DEDICATED_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm52_22DedicatedOk()) {
    rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, v_rrm_RrCause);
    return s_rrm_Hof;
  }
  NewCellTaken();
  rrm51_09StartTimer(T3124);  // layer 1 sends handover access bursts until PHYSICAL INFORMATION
  return rr_ActiveState();
}

t_RtkState rr07_06Asy_DL_UNIT_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm56_31RrMessage() || rrm56_29MessageType() != RRM_MT_PHYSICAL_INFORMATION || !v_rrm_T3124Running)
    return rr_ActiveState();  // other messages are ignored while the access bursts go out
  if (!rrm56_27DcchMsgCorrect()) {
    rr40_Unexpected();
    return rr_ActiveState();
  }
  rrm51_10StopTimer(T3124);
  rrm52_10CreHandoverEndReq();
  rrm53_04CreDlResumeReq(RRM_MT_HANDOVER_COMPLETE);
  return s_rrm_Aht;
}

t_RtkState rr07_03Asy_T3124_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3124Running = 0;
  return ReturnToOldChannel(s_rrm_Hof);
}

t_RtkState rr07_04Asy_DL_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (PassNonRrToMm()) return nullptr;
  rrm56_25CreRrStatus(98);
  return nullptr;
}

t_RtkState rr07_05Asy_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return rr_ActiveState();
  rrm51_10StopTimer(T3124);
  return ReturnToOldChannel(s_rrm_Hof);
}

t_RtkState rr08_01Aht_DL_RESUME_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return OtherSapi();
  return HandoverDone(0);
}

t_RtkState rr08_02Aht_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return rr_ActiveState();
  return ReturnToOldChannel(s_rrm_Hof);
}

// ---- Hof ------------------------------------------------------------------------------------------------------

t_RtkState rr14_02Hof_DL_SUSPEND_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm52_19CreReestabReq();
  rrm60_16CampedCellL1StatusChgd();
  return nullptr;
}

t_RtkState rr14_04Hof_MPH_REESTAB_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm53_02CreDlReconnectReq(RRM_MT_HANDOVER_FAILURE, RRM_CAUSE_PROTOCOL_ERROR);
  return nullptr;
}

t_RtkState rr14_01Hof_DL_RECONNECT_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return OtherSapi();
  RestoreOldChannel();
  v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
  if (rrm59_16IsRrCcoReturnToOldCell()) {
    rrm54_07CreRrEstInd(0, 2);  // MM was told of the end: the connection is back
    rrm59_15ResetRrCcoData();
  }
  rr40_StatusIfAsked();
  return s_rrm_Es0;
}

t_RtkState rr14_03Hof_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!Sapi0InHand()) return rr_ActiveState();
  return LocalRelease();
}
