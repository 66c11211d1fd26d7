// SIM-held fields (GSM 11.11 EFs LOCI, Kc, FPLMN, BCCH, ACC, HPLMN search
// period, acting HPLMN, PLMN selector) and the location and cell data MM takes
// from RR and the network. SIM answers are outside input: every parser reads
// only the octets the answer holds, and a file shorter than its fixed size
// takes its default.
#include <cstring>

#include "l23guf.h"
#include "l23lint.h"
#include "l23mm.h"
#include "mma_priv.h"

namespace {

void SetLai(u8* pp_Dst, const u8* pp_Src) { std::memcpy(pp_Dst, pp_Src, MMA_LAI_LEN); }

// Fills five octets: the home PLMN's three, then the unknown-LAC constant with its high octet
// first. s_mma_HomePlmn must already be derived, or the LAI carries whatever it held before.
void HomeLai(u8* pp_Lai) {
  std::memcpy(pp_Lai, &s_mma_HomePlmn, 3);
  pp_Lai[3] = MMA_LAC_UNKNOWN >> 8;
  pp_Lai[4] = MMA_LAC_UNKNOWN & 0xFF;
}

}  // namespace

// Rebuilds the IMSI as a length octet plus value, the form guf5_5StHomePlmn takes. The length is
// cut to MMA_IMSI_MAX so that the copy cannot run past lv.
void mma3_54DeriveHomePlmn() {
  u8 lv[1 + MMA_IMSI_MAX] = {};
  const u8 len = v_mma_ImsiLen > MMA_IMSI_MAX ? MMA_IMSI_MAX : v_mma_ImsiLen;
  lv[0] = len;
  std::memcpy(lv + 1, a_mma_Imsi, len);
  guf5_5StHomePlmn(lv, &s_mma_HomePlmn);
}

// ---- EF LOCI ---------------------------------------------------------------------------------

void mma3_32StDefaultLoci() {
  // A TMSI of all 0xFF octets means that none is held; TmsiHeld in the message builder tests for
  // exactly this.
  std::memset(a_mma_Tmsi, 0xFF, sizeof a_mma_Tmsi);
  std::memset(a_mma_TmsiOnSim, 0xFF, sizeof a_mma_TmsiOnSim);
  // a_mma_Lai has to be set first, because the loop below copies it into the other five LAIs.
  HomeLai(a_mma_Lai);
  for (u8* lai : {a_mma_OldLai, a_mma_LaiLastLuAccepted, a_mma_LaiForLu, a_mma_LaiForSim, a_mma_LaiOnSim})
    SetLai(lai, a_mma_Lai);
  v_mma_LocupdTime = 255;
  v_mma_LocupdTime_on_sim = 255;
  v_mma_UpdateStatus = MMA_NOT_UPDATED;
  v_mma_UpdateStatusOnSim = MMA_NOT_UPDATED;
}

// Splits the file by fixed offsets: TMSI in octets 0-3, LAI in 4-8, periodic update time in 9 and
// update status in 10. Working fields and their on-SIM twins start out equal.
void mma3_14StLoci(const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr || vp_Length < MMA_EF_LOCI_LEN) {
    mma3_32StDefaultLoci();
    return;
  }
  std::memcpy(a_mma_Tmsi, pp_Data, MMA_TMSI_LEN);
  std::memcpy(a_mma_TmsiOnSim, pp_Data, MMA_TMSI_LEN);
  v_mma_TmsiLen = MMA_TMSI_LEN;
  v_mma_TmsiLenOnSim = MMA_TMSI_LEN;
  u8 lai[MMA_LAI_LEN];
  SetLai(lai, pp_Data + 4);
  // A LAC of 0x0000 makes the LAI invalid, and so does a 0xFF in one of its five octets. LAC
  // 0xFFFE, for example, is caught by its high octet.
  bool valid = lai[3] != 0 || lai[4] != 0;
  for (u8 o : lai)
    if (o == 0xFF) valid = false;
  if (!valid) {
    // In registration mode 0 an invalid LAI is replaced by the home PLMN with an unknown LAC. In
    // other modes only the PLMN octets become 0xFF, so it matches no real network, and the LAC
    // octets stay as read.
    if (v_mma_RegMode == 0)
      HomeLai(lai);
    else
      std::memset(lai, 0xFF, 3);
  }
  SetLai(a_mma_LaiOnSim, lai);
  for (u8* l : {a_mma_Lai, a_mma_OldLai, a_mma_LaiLastLuAccepted, a_mma_LaiForLu, a_mma_LaiForSim}) SetLai(l, lai);
  v_mma_LocupdTime = pp_Data[9];
  v_mma_LocupdTime_on_sim = pp_Data[9];
  // Only bits 1-3 carry the update status; the mask keeps the upper bits out of later comparisons
  // with the MMA_* status values.
  v_mma_UpdateStatus = pp_Data[10] & 0x07;
  v_mma_UpdateStatusOnSim = v_mma_UpdateStatus;
}

// ---- EF Kc -----------------------------------------------------------------------------------

void mma3_33StDefaultKc() {
  std::memset(a_mma_CiphKey, 0xFF, sizeof a_mma_CiphKey);
  std::memset(a_mma_CiphKeyOnSim, 0xFF, sizeof a_mma_CiphKeyOnSim);
  v_mma_CiphKeySeq = MMA_CKSN_NONE;
  v_mma_CiphKeySeqOnSim = MMA_CKSN_NONE;
}

void mma3_10StKc(const u8* pp_Data, u16 vp_Length) {
  // Octets 0-7 are the key and octet 8 its sequence number. A shorter answer takes the default as
  // a whole, so a key is never paired with a number that was not read with it.
  if (pp_Data == nullptr || vp_Length < MMA_EF_KC_LEN) {
    mma3_33StDefaultKc();
    return;
  }
  std::memcpy(a_mma_CiphKey, pp_Data, MMA_KC_LEN);
  std::memcpy(a_mma_CiphKeyOnSim, pp_Data, MMA_KC_LEN);
  // GSM 11.11 10.3.13: the sequence number is in bits 1-3, the others are 0.
  v_mma_CiphKeySeq = pp_Data[8] & 0x07;
  // The on-SIM pair records what the card holds. The working pair moves on alone when
  // mma3_11StRunGsmAlgCnf and mma3_12StCiphKeySeq store new values.
  v_mma_CiphKeySeqOnSim = v_mma_CiphKeySeq;
}

// ---- EF ACC, FPLMN, HPLMN, acting HPLMN, BCCH ---------------------------------------------------

void mma3_09StAccessCtrl(const u8* pp_Data, u16 vp_Length) {
  // A missing or short file leaves both octets 0, meaning membership of no access class.
  if (pp_Data == nullptr || vp_Length < MMA_EF_ACC_LEN) {
    std::memset(a_mma_AccessCtrl, 0, sizeof a_mma_AccessCtrl);
    return;
  }
  a_mma_AccessCtrl[0] = pp_Data[0];
  a_mma_AccessCtrl[1] = pp_Data[1];
}

void mma3_13StForbPlmn(const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr || vp_Length < MMA_EF_FPLMN_LEN) return;  // none listed
  // Entries are appended behind those already counted, so the loop is bounded both by the file's
  // three-octet slots and by the room left in the list.
  for (u8 i = 0; i < MMA_EF_FPLMN_LEN / 3 && v_mma_ForbPlmnNb < MMA_FORB_PLMN_MAX; ++i) {
    const u8* p = pp_Data + 3 * i;
    // Three 0xFF octets mark an unused slot. It is skipped instead of ending the loop, because
    // used slots may follow it.
    if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
    a_mma_ForbPlmn[v_mma_ForbPlmnNb++] = T_plmn_selected{{p[0], p[1]}, p[2]};
  }
  // Runs after the whole file is taken, so the automatic list is matched once against the complete
  // forbidden list.
  mma0_33UpdateAutoPlmnListWithForb();
}

void mma3_30StHplmn(const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr || vp_Length < MMA_EF_HPLMN_LEN) return;  // no search period: none
  // Values up to 80 are taken as they are, 0 included; larger ones become 5. So 80 stays 80 and 81
  // gives 5.
  v_mma_TimerHplmn = pp_Data[0] > 80 ? 5 : pp_Data[0];
}

void mma3_17StActingHplmn(const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr || vp_Length < MMA_EF_ACTING_HPLMN_LEN) {
    // Null stands for no acting HPLMN. Both branches go on to derive the home PLMN again, which
    // must come after this call.
    guf5_19SetActingHplmn(nullptr);
  } else {
    const T_plmn_selected acting = {{pp_Data[0], pp_Data[1]}, pp_Data[2]};
    guf5_19SetActingHplmn(&acting);
  }
  mma3_54DeriveHomePlmn();
}

void mma3_31StDefaultBcch() {
  // The working list, the list as read and the list to be written are cleared together, so none of
  // them keeps channels of an earlier card.
  std::memset(a_mma_NeighbourCell, 0, sizeof a_mma_NeighbourCell);
  std::memset(a_mma_BaListOnSim, 0, sizeof a_mma_BaListOnSim);
  std::memset(a_mma_BaListForSim, 0, sizeof a_mma_BaListForSim);
}

void mma3_20StBcchInfo(const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr || vp_Length < MMA_EF_BCCH_LEN) {
    mma3_31StDefaultBcch();
    return;
  }
  std::memcpy(a_mma_NeighbourCell, pp_Data, MMA_BA_LEN);
  std::memcpy(a_mma_BaListOnSim, pp_Data, MMA_BA_LEN);
  std::memcpy(a_mma_BaListForSim, pp_Data, MMA_BA_LEN);
}

// ---- Authentication ------------------------------------------------------------------------

void mma3_11StRunGsmAlgCnf(const u8* pp_Body, u16 vp_Length) {
  // Octet 0 is skipped; SRES is in octets 1-4 and Kc starts at octet 5. With an eight-octet key
  // the answer needs 13 octets. SRES waits in a_mma_Sres for the AUTHENTICATION RESPONSE.
  if (pp_Body == nullptr || vp_Length < 1 + 4 + MMA_KC_LEN) return;  // a short answer gives nothing
  std::memcpy(a_mma_Sres, pp_Body + 1, 4);
  std::memcpy(a_mma_CiphKey, pp_Body + 5, MMA_KC_LEN);
}

void mma3_12StCiphKeySeq(u8 vp_Cksn) { v_mma_CiphKeySeq = vp_Cksn & 0x07; }

// ---- Location and cell data ------------------------------------------------------------------

namespace {
// Brings the LAI for the next location update and the values meant for the SIM in line with the
// current ones. Callers must set a_mma_Lai first.
void LaiCopies() {
  SetLai(a_mma_LaiForLu, a_mma_Lai);
  SetLai(a_mma_LaiForSim, a_mma_Lai);
  std::memcpy(a_mma_BaListForSim, a_mma_NeighbourCell, MMA_BA_LEN);
}
}  // namespace

// Takes the LAI and the PLMN of the activation confirm. Unlike mma3_21CheckSysInfo it leaves
// a_mma_OldLai alone.
void mma3_15StLaiFromAct(const T_rr_act_cnf* pp_Cnf) {
  SetLai(a_mma_Lai, pp_Cnf->rai.lai);
  std::memcpy(&s_mma_Plmn, pp_Cnf->rai.lai, 3);
  LaiCopies();
}

void mma3_15StLai(const T_l3_message* pp_Msg) {
  // The LAI follows the protocol discriminator and message type octets, so at least seven octets
  // are needed.
  if (pp_Msg == nullptr || pp_Msg->length < 2 + MMA_LAI_LEN) return;
  SetLai(a_mma_Lai, pp_Msg->msg + 2);
  // The mask drops the two top bits of the type octet, which can carry a sequence number. The
  // serving PLMN is replaced only by a LOCATION UPDATING ACCEPT; other messages change just the
  // LAI.
  if ((pp_Msg->msg[1] & 0x3F) == MMA_LOCATION_UPDATING_ACCEPT) std::memcpy(&s_mma_Plmn, pp_Msg->msg + 2, 3);
  LaiCopies();
}

// To be called once a_mma_Lai holds the accepted area. mma4_04WriteIdentity later compares the two
// PLMNs to decide whether the TMSI may be used.
void mma3_16StLocupdLai() { SetLai(a_mma_LaiLastLuAccepted, a_mma_Lai); }

void mma3_19StTmsi(const T_l3_message* pp_Msg) {
  if (pp_Msg == nullptr || pp_Msg->length < 2) return;
  const u8 type = pp_Msg->msg[1] & 0x3F;
  // Both messages carry a two-octet header and a five-octet LAI. In the reallocation command the
  // identity is mandatory and has no tag, so its length is at 7; in the accept an optional
  // element's tag comes first, which moves it to 8.
  const u8 at = type == MMA_TMSI_REALLOCATION_COMMAND ? 7 : 8;  // the identity's length octet
  if (pp_Msg->length <= at) return;
  const u8 len = pp_Msg->msg[at];
  // The length counts the type octet plus one to four TMSI octets. An eight-octet IMSI is
  // therefore refused, and the TMSI held so far stays.
  if (len < 2 || len > 5 || pp_Msg->length < at + 1 + len) return;
  const u8 n = len - 1;  // TMSI octets behind the type octet
  std::memset(a_mma_Tmsi, 0, sizeof a_mma_Tmsi);
  // Short TMSIs are right-aligned behind zeros. Length 5 gives n = 4 and offset 0; length 3 gives
  // n = 2 and offset 2.
  std::memcpy(a_mma_Tmsi + (MMA_TMSI_LEN - n), pp_Msg->msg + at + 2, n);
  v_mma_TmsiLen = MMA_TMSI_LEN;
}

void mma3_24CheckRrRelInd(u8 vp_Reason) {
  v_mma_RelReason = vp_Reason;
  // Release reason 2 alone keeps a re-establishment in progress; every other reason ends it.
  if (vp_Reason != 2) v_mma_ReestInWork = 0;
}

namespace {

// Step 3 of taking system information: the T3212 period by MM's state.
void TakeT3212(u8 vp_New) {
  const u8 state = mma3_50GetMMCurrentStateByInt();
  switch (state) {
    case MMA_ST_WAIT_NET_RELEASE:
    case MMA_ST_RAND_ACC_FAILLED:
    case MMA_ST_IDLE_NO_SERVICE:
    case MMA_ST_IMSI_DETACH_PENDING:
    case MMA_ST_LOC_UPD_PENDING:
      v_mma_LocupdTime = vp_New;
      return;
    case MMA_ST_WAIT_RR_ACTIVE_REG:
      // While registration is awaited the period can only shrink, unless the present value is 0. A
      // new value of 0 counts as smaller and is taken too.
      if (vp_New < v_mma_LocupdTime || v_mma_LocupdTime == 0) v_mma_LocupdTime = vp_New;
      return;
    case MMA_ST_IDLE_NOT_UPDATED:
      if (v_mma_Nmo == 0)
        v_mma_LocupdTime = vp_New;
      else if (v_mma_ChkT3211Running == 0 && !mma_SimMode2())
        v_mma_LocupdTime = 1;
      return;
    case MMA_ST_IDLE_UPDATED:
      if (v_mma_Nmo == 0) {
        v_mma_LocupdTime = vp_New;
        return;
      }
      // Nothing is taken over while T3211 runs, and an unchanged period leaves the running T3212
      // undisturbed.
      if (v_mma_ChkT3211Running != 0 || vp_New == v_mma_LocupdTime) return;
      if (vp_New < v_mma_LocupdTime) {
        // The remaining time has to be read before the timer is stopped below.
        const u32 left = mma2_07TimerRemaining(MMA_T3212);
        v_mma_LocupdTime = vp_New;
        mma2_06StopTimer(MMA_T3212);
        // A period of 0 means no periodic updating, so the timer stays stopped.
        if (vp_New == 0) return;
        const u32 period = mma2_09PeriodTicks(vp_New);
        // The time already waited counts: what is left modulo the new period.
        const u32 ticks = left == 0 ? period : left % period;
        // With a new period of 100 ticks, 250 left gives 50. If 200 are left the remainder is 0,
        // and the full 100 is used so that the timer never starts with zero ticks.
        mma2_10StartTimerTicks(MMA_T3212, ticks == 0 ? period : ticks, 759);
      } else {
        // A longer period does not disturb a running timer, which finishes its old time first.
        // Only a stopped timer is started here.
        v_mma_LocupdTime = vp_New;
        if (v_mma_ChkT3212Running == 0) mma2_05StartTimer(MMA_T3212);
      }
      return;
    default:
      return;
  }
}

}  // namespace

// Takes over a cell's system information in a fixed order, since later steps read what earlier
// ones stored. pp_Cnf must not be null. Cell flag 5 stores nothing but the flag itself; flag 3
// stops after the attach bit and the cell-present flag.
void mma3_21CheckSysInfo(const T_rr_act_cnf* pp_Cnf) {
  v_mma_FlagNewCell = pp_Cnf->new_camped_cell;
  if (v_mma_FlagNewCell == 5) return;
  v_mma_ChkAtt = pp_Cnf->att ? 1 : 0;
  v_mma_ChkEcCellPresent = 1;
  if (v_mma_FlagNewCell == 3) return;

  v_mma_cell_identity_old = v_mma_cell_identity;
  const u8* ci = reinterpret_cast<const u8*>(&pp_Cnf->cell_identity);  // high octet first in memory
  // Assembling the value octet by octet gives the same result on either byte order: 0x12, 0x34
  // becomes 0x1234.
  v_mma_cell_identity = static_cast<u16>(ci[0] << 8 | ci[1]);
  std::memcpy(a_mma_NeighbourCell, pp_Cnf->neighbor_cell, MMA_BA_LEN);
  if (v_mma_RequestedMsMode == 2 || v_mma_RequestedMsMode == 3)
    std::memcpy(a_mma_BaListForSim, pp_Cnf->neighbor_cell, MMA_BA_LEN);
  // A mode of 254 means that no earlier mode is known. The new mode then also serves as the old
  // one, so the first cell does not look like a mode change.
  v_mma_OldNmo = v_mma_Nmo == 254 ? pp_Cnf->network_mode : v_mma_Nmo;
  v_mma_Nmo = pp_Cnf->network_mode;
  // Entering a network-mode-III cell while GPRS service is wanted.
  v_mma_EnterNmo2Cell =
      (v_mma_EnterNmo2Cell == 0 && v_mma_Nmo == 2 && (v_mma_CurrentService == 4 || v_mma_CurrentService == 5)) ? 1 : 0;

  // Must follow the update of v_mma_Nmo, which TakeT3212 reads, and precede the next test, which
  // looks at the resulting period.
  TakeT3212(pp_Cnf->t3212);
  // Without periodic updating there is no point in retrying a periodic update, so its retry timer
  // is stopped.
  if (v_mma_LocupdTime == 0 && v_mma_LocUpdType == MMA_LU_PERIODIC) mma2_06StopTimer(MMA_T3211);

  // Keeps the previous area before a_mma_Lai is overwritten below.
  std::memcpy(a_mma_OldLai, a_mma_Lai, MMA_LAI_LEN);
  v_mma_SplitPgCycle = pp_Cnf->split_pg_cycle;
  std::memcpy(s_mma_Rai.lai, pp_Cnf->rai.lai, MMA_LAI_LEN);
  s_mma_Rai.rac = pp_Cnf->rai.rac;
  std::memcpy(a_mma_Lai, pp_Cnf->rai.lai, MMA_LAI_LEN);
  std::memcpy(&s_mma_Plmn, pp_Cnf->rai.lai, 3);
  v_mcc1vigit = pp_Cnf->rai.lai[0];
  v_mcc2vigit = pp_Cnf->rai.lai[1];
  v_mncvigit = pp_Cnf->rai.lai[2];
  // The neighbour list is remembered only while updated and in the PLMN of the last accepted
  // update. mma4_03CreateRrActMsg can hand it back to RR when that PLMN is selected again.
  if (v_mma_UpdateStatus == MMA_UPDATED && std::memcmp(a_mma_Lai, a_mma_LaiLastLuAccepted, 3) == 0)
    std::memcpy(a_mma_LastNeighbourCell, a_mma_NeighbourCell, MMA_BA_LEN);
}
