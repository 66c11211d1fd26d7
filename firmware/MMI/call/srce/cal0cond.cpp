// The call application's condition hook: what the call screens' scripts test of the call table
// and of the module's marks. A condition X == a3 compares with the instruction's a3; the
// read-and-clear conditions (18, 35, 71, 72, 84) clear their mark as they read it.
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "cal0if.h"
#include "cal_priv.h"
#include "call.h"
#include "dpcpmu.h"
#include "dsc0low.h"
#include "dspif.h"
#include "hauif.h"
#include "hen.h"
#include "lk0state.h"
#include "lk1appdata.h"
#include "lk1look.h"
#include "lk3ebuf.h"
#include "settings.h"
#include "spvpapi.h"

namespace {
// The earphone as the environment manager reports it (hen2_30GetDeviceStatus).
constexpr u8 kDeviceEarphone = 2;
// The customer service profile's call-completion group and its call-hold bit (CPHS 4.7).
constexpr u8 kCspCallCompletion = 0x04, kCspHold = 0x80;
// The loudspeaker after the connection: off, on, as the audio path manager has it.
constexpr u8 kLdspkOff = 0, kLdspkOn = 1, kLdspkAsOrgan = 2;
// This board's audio path manager detects no external speaker: the mark of one detected but not
// used stays 0.
constexpr u8 kSoundMateDetectedUnused = 0;

// Reading moves the edit-buffer position to LK3_FIRST and leaves it there, so a condition that
// calls this changes which line the next reader sees. A null line comes back as an empty string,
// so callers can test s[0] at once.
const char* EditLine() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  const char* s = lk3_3ReadEditBuffer();
  return s != nullptr ? s : "";
}
// Compares at full width: a byte value is widened and a3 is never narrowed, so an a3 of 261 does
// not match state 5.
bool Eq(unsigned vp_Value, u16 vp_A3) { return vp_Value == vp_A3; }
// Copies the operated call's id out before checking it, so pp_Id is set even when the result is
// false. Callers must test the result before they index ga_CallTrack with it.
bool Oper(u8& pp_Id) {
  pp_Id = gv_OperCallId;
  return cal4_1IsValidCallId(pp_Id);
}
bool SpeechIn(u8 vp_State) { return cal4_28IsSpeechCallInState(vp_State); }
// A neighbour that registered no pointer counts as a cleared flag, so the conditions work before
// the phonebook or the browser has registered.
u8 Flag(const u8* pp_Flag) { return pp_Flag != nullptr ? *pp_Flag : 0; }
bool LoudspeakerIsOrgan() { return v_hau_CurrentOrgan == HAU_ORGAN_LOUDSPEAKER; }
// Setting 2 leaves the answer to the organ in use at the moment of the test, so the same setting
// can answer differently from one test to the next.
bool LdspkOn() {
  return gv_loudspk_on_after_connect == kLdspkOn ||
         (gv_loudspk_on_after_connect == kLdspkAsOrgan && LoudspeakerIsOrgan());
}
// The call in outgoing set-up: record 0 before the supervisor's id, then the first id.
u8 MoSetupCall() {
  // Going up from 0 finds a call that has no supervisor id yet before one that has.
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == CALL_MO_SETUP_STATE) return id;
  // One past the last record means that none was found; the caller must compare with
  // CALL_NB_RECORDS before using it as an index.
  return CALL_NB_RECORDS;
}

// The dial string of an outgoing call: the redial number while automatic redial runs, else edit-
// buffer position 1; an emergency call the AT link asked for with nothing typed dials 112.
bool MoSetupValid(u16 vp_A3) {
  // The edit buffer is read, and its position moved, only when no automatic redial runs.
  const char* s = gv_AutoRedialInProgress == 1 ? ga_PhonenumForRedial : EditLine();
  if (AtSosCallId == 1 && s[0] == '\0') {
    // The number goes into the edit buffer as well as into s, because s was fetched before the
    // write and cannot be relied on to show the new text.
    cal_WriteText("112");
    s = "112";
  }
  // This is more than a query: the check prepares record 0 from the string, so testing the
  // condition changes the call table.
  return Eq(cal4_8MoCheckSetup(s), vp_A3);
}

// A look-up by number is wanted only when nothing has marked the call's source: one set mark among
// the seven, or an emergency call, is enough to answer false.
bool SearchPhonebookNeeded() {
  if (cal4_7IsCurrentCallEmerg()) return false;
  const t_cal_Neighbours& n = gs_cal_Neighbours;
  for (const u8* f :
       {n.p_PBCallSIM, n.p_PBCallPHONE, n.p_PBCallSPEED, n.p_PBCallCL, n.p_PBCallCR, n.p_VMSCall, n.p_PBCallSDN})
    if (Flag(f) != 0) return false;
  return true;
}
}  // namespace

// v_attrib2 selects the condition and v_attrib3 is its operand, which several conditions ignore.
// Some cases also write module state, so the order and number of tests in a screen chain matter.
bool cal0_4if(void*, const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  u8 op = 0;
  switch (pp_Mcc->v_attrib2) {
    case IF_CAL_CALLX_STATE: {
      // The range is checked before a3 is narrowed to a byte; without it 261 would become 5 and
      // pass as the active state.
      if (a3 > CALL_MPTYONHOLD_STATE) return false;
      if (!cal4_6IsCallXFound(EditLine(), static_cast<u8>(a3))) return false;
      // Only for state 8 does a successful search also move the multiparty index, to the id then
      // in gv_OperCallId.
      if (a3 == CALL_MPTYACTIVE_STATE) gv_IndexMpty = gv_OperCallId;
      return true;
    }
    case IF_CAL_CALL_PRESENT:
    case IF_CAL_STK_CALL_ALLOWED:
      // The presence is reduced to 1 or 0, so a chain can ask for either: a3 1 is true with a call
      // in the table, a3 0 with none.
      return Eq(cal4_4AreAnyCallsPresent() ? 1 : 0, a3);
    case IF_CAL_WAITING:
    case IF_CAL_NUM_SHIFT_NEEDED:
      return false;
    case IF_CAL_SETUP_RJT:
      return cal4_9CheckSetupRjt();
    case IF_CAL_IS_EMERGENCY:
      return Eq(gv_CheckEmergNum, a3);
    case IF_CAL_EMERG_CALL:
      return Eq(cal4_7IsCurrentCallEmerg() ? 1 : 0, a3);
    case IF_CAL_MO_SETUP_VALID:
      return MoSetupValid(a3);
    case IF_CAL_DTMF_STORED:
      return cal4_14DTMFDigitsStored();
    case IF_CAL_MUTED:
      return Eq(gv_Mute, a3);
    case IF_CAL_PARSE:
      return Eq(gv_CalParseVal, a3);
    case IF_CAL_EXISTS:
      return a3 <= CALL_MPTYONHOLD_STATE && cal4_3IsCallInState(static_cast<u8>(a3));
    case IF_CAL_SET_CALL_PRESENT:
      return Eq(gv_CallPresentCondition, a3);
    case IF_CAL_WAIT_ONLY_EXISTS:
      return cal4_10CheckWaitCallOnlyExist();
    case IF_CAL_NOTIFICATION_DISPLAY:
      return Eq(gv_NotificationDisplay, a3);
    case IF_CAL_NOTIFICATION_USER_DISPLAY:
      return Eq(gv_NotificationUserDisplay, a3);
    case IF_CAL_NO_OF_COMPS_IN_MPTY:
      return Eq(cal5_4NumCallsInMpty(), a3);
    case IF_CAL_AUDIO_PATH_STATUS:
      return a3 < 256 && cal4_15CheckAudioPathStatus(static_cast<u8>(a3));
    case IF_CAL_DISC_TONE:
      return Eq(gv_DisconnectTone, a3);
    case IF_CAL_DISC_REQ_WAIT: {
      // The comparison must come before the clear, and the mark goes even when the comparison
      // fails. With the mark at 1, a test for 0 answers false, and a second test for 0 answers
      // true.
      const bool r = Eq(gv_DisconnectReqWaitCall, a3);
      gv_DisconnectReqWaitCall = 0;
      return r;
    }
    case IF_CAL_OPER_CALL_ID:
      // Record 0 and idle records are excluded, so an outgoing call without a supervisor id does
      // not match here and a3 0 is never true.
      return Oper(op) && op != CALL_ID_UNASSIGNED && ga_CallTrack[op].v_State != CALL_IDLE_STATE &&
             Eq(ga_CallTrack[op].v_State, a3);
    case IF_CAL_LAST_MSG_CALL_ID:
      return Eq(gs_LastMsg.v_CallState, a3);
    case IF_CAL_MPTY_OP_CNF:
      return Eq(gv_MptyOpCnf, a3);
    case IF_CAL_PRESENT_DTMF:
      // The conditional operator binds last: the three state tests together give 1 or 0, and that
      // is compared with a3.
      return Eq(SpeechIn(CALL_ACTIVE_STATE) || SpeechIn(CALL_MO_SETUP_STATE) || SpeechIn(CALL_MPTYACTIVE_STATE) ? 1 : 0,
                a3);
    case IF_CAL_PHONE_NUM:
      return gv_ConnectedNumberRx != 0;
    case IF_CAL_MENU_NAVIGATION:
      return Eq(gv_MenuNavigation, a3);
    case IF_CAL_INITIATED_BY:
      return Oper(op) && Eq(ga_CallTrack[op].v_InitiatedBy, a3);
    case IF_CAL_STK_MODIFIED:
      return Eq(gv_StkModified, a3);
    case IF_CAL_MO_CONNECT_RX:
      return Eq(gv_MoConnectRx, a3);
    case IF_CAL_LED_STATE:
      return Eq(gv_CallLedState, a3);
    case IF_CAL_NEW_MPTY_BUILT:
      return Eq(gv_NewMptyBuilt, a3);
    case IF_CAL_WAP_STATE:
      return Eq(gv_WapState, a3);
    case IF_CAL_WAP_CSD_BEARER_CHECK:
      return GetFindCallAppID(CALL_TYPE_DATA);
    case IF_CAL_WAP_GPRS_BEARER_CHECK:
      return Flag(gs_cal_Neighbours.p_WapBearer) == 3 && gv_WapState == 1;
    case IF_CSD_WAP_IS_PROCEEDING:
      return gv_csd_wap_proceed_flag != 0;
    case IF_CAL_MISSED: {
      // Here a3 is not looked at: the first test after a missed call is true and the next is false
      // until the mark is set again.
      const bool r = gv_IsMissedCall != 0;
      gv_IsMissedCall = 0;
      return r;
    }
    case IF_CAL_DISC_DISPLAY:
      return Eq(gs_DiscResultDisp.v_DiscDisp ? 1 : 0, a3);
    case IF_CAL_MPTY_DISC_NOT_COMPLETE:
      return gv_MptyDiscCounter != 0;
    case IF_CAL_DTMF:
      return Eq(gv_DtmfSet, a3);
    case IF_CAL_END_CALLS_FLAG:
      return cal4_21CallEndFlagCallsCount() != 0;
    case IF_CAL_MO_TRANSFER_ALLOWED: {
      bool alerted = false;
      // The alert must belong to the same record as the outgoing speech call. A second speech call
      // must then be active or on hold; multiparty states do not count.
      for (const t_CallTrackElement& c : ga_CallTrack)
        if (c.v_CallInfo == CALL_INFO_SPEECH && c.v_State == CALL_MO_SETUP_STATE && c.v_MoAlertIndRx) alerted = true;
      return alerted && (SpeechIn(CALL_ACTIVE_STATE) || SpeechIn(CALL_ONHOLD_STATE));
    }
    case IF_CAL_STK_BEARER_LIST_VALID:
      return Eq(cal4_17SetBCList(gs_cal_Neighbours.p_BcList), a3);
    case IF_CAL_LAST_INITIATED_BY:
      return Eq(gs_LastMsg.v_InitiatedBy, a3);
    case IF_CAL_ORGAN:
      return Eq(gv_Organ, a3);
    case IF_CAL_TYPE:
      // The id is validated first because it indexes the table.
      return cal4_1IsValidCallId(gv_CurrentCallId) && Eq(ga_CallTrack[gv_CurrentCallId].v_CallInfo, a3);
    case IF_CAL_MENU_FUNCTION:
      return Eq(gv_callMenuFunction, a3);
    case IF_CAL_CHECK_3RDCALL:
      return Eq(gv_check_3rdcall, a3);
    case IF_CAL_NUM_IN_PB:
      // The first record in state a3 decides alone: if it has no name the answer is false, even if
      // a later record in that state has one.
      for (const t_CallTrackElement& c : ga_CallTrack)
        if (c.v_State == a3) return c.a_CallerName[0] != '\0';
      return false;
    case IF_CALL_NO_ACTIVE_CALL:
      // Calls in set-up, waiting or alerting are not in this list, so the answer can be true while
      // a call is ringing.
      for (u8 s : {CALL_ACTIVE_STATE, CALL_ONHOLD_STATE, CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE})
        if (cal4_3IsCallInState(s)) return false;
      return true;
    case IF_CAL_CHECK_AUTOREDIAL:
      return Eq(gv_AutoRedialInProgress, a3);
    case IF_CAL_CHECK_BLACKLIST_IN_AUTOREDIAL:
      // True while the index is 0 to 7 and the number is not yet listed; an index of 8 means no
      // entry is left.
      return gv_IndexInRedialBlackList < CAL_REDIAL_BLACK_LIST && gv_IsinBlackList == 0;
    case IF_CAL_REACH_MAX_REDIALATTEPT:
      // With the maximum setting at 1 the limit is reached at attempt 2, with another setting at
      // attempt 11: setting 0 and attempt 10 still answer false.
      return (gv_MaxCurrentCallAttemt == 1 && gv_CurrentCallAttempt >= 2) || gv_CurrentCallAttempt >= 11;
    case IF_CHECK_QUIET_MODE:
      // The quiet mode's silent choice (the Sound menu's) is the sound bit of block 0x0F01.
      return gv_eep_quiet_mode_onoff == 0 || gv_quiet_mode_vib_mute != 1;
    case IF_CAL_SEARCH_PB_NEEDED:
      return SearchPhonebookNeeded();
    case IF_CHECK_NETWORK_ATTACH:
      return Eq(gv_CallProgress_Or_AlertIndReceived, a3);
    case IF_CAL_DISCONNECTING_CALL:
      return Eq(gv_call_disconnecting_call, a3);
    case IF_CAL_CHECK_DISP_REPORT:
      return Eq(gv_Check_DispReport, a3);
    case IF_CAL_DTMF_STRING:
      return Eq(gv_DtmfSting, a3);
    case IF_CAL_CHECK_SWITCH_OFF:
      return Eq((gs_look.v_flag & FL_SWITCH_OFF) != 0 ? 1 : 0, a3);
    case IF_LAST_CAL_TYPE:
      return Eq(gs_LastMsg.v_CallInfo, a3);
    case IF_CAL_SPEECHCALL_EXISTS:
      // State 0 is refused, since an idle record is no call, and a3 is bounded before it is
      // narrowed.
      return a3 != 0 && a3 < 256 && SpeechIn(static_cast<u8>(a3));
    case IF_CAL_RETRY_NEED: {
      const u8 id = MoSetupCall();
      // The bound is tested first, so that the not-found value 8 never indexes the table. With no
      // call in set-up even a3 0 answers false.
      return id < CALL_NB_RECORDS && Eq(ga_CallTrack[id].v_Retry, a3);
    }
    case IF_CAL_CSP_HOLD_ALLOWED:
      // Without a service profile hold counts as allowed, and the table is then not consulted.
      return Eq(!pap1_0CspAvailable() || pap1_1GetCspTable(kCspCallCompletion, kCspHold) ? 1 : 0, a3);
    case IF_CAL_CHECK_INCALL_FLAG:
      return (gs_look.v_flag & FL_INCALL) != 0;
    case IF_CAL_DISP_HOOK_ICON_ONLY_IN_SERTVICE:
      return gv_RegState == 2;
    case IF_CAL_APPI_ID:
      return Eq(GetCurrentCallAppID(), a3);
    case IF_CAL_LAST_APPI_ID:
      return Eq(gs_LastMsg.v_call_setup_appx, a3);
    case IF_CAL_FIND_APP_ID:
      return a3 < 256 && GetFindCallAppID(static_cast<u8>(a3));
    case IF_CAL_NO_PHONE_NUMBER: {
      const bool empty = EditLine()[0] == '\0';
      // The mark records whether the line was empty, whatever a3 asks for.
      gv_CallDtmfPb = empty ? 1 : 0;
      return Eq(empty ? 1 : 0, a3);
    }
    case IF_CAL_DTMF_SENDING:
      return Eq(gv_SendDtmfInCall, a3);
    case IF_CAL_DTMF_SENT: {
      const bool r = Eq(gv_SendDtmfInCall, a3);
      gv_SendDtmfInCall = 0;
      return r;
    }
    case IF_CAL_PHONEBOOK_INIT: {
      u8* f = gs_cal_Neighbours.p_PhoneBook_Not_Init;
      // Only the value 1 counts and is cleared; another value stays as it is.
      if (f == nullptr || *f != 1) return false;
      *f = 0;
      return true;
    }
    case IF_CALLING_DTMF:
      return (gs_look.v_flag & FL_INCALL) != 0 && SpeechIn(CALL_MO_SETUP_STATE);
    case IF_CALL_TEXT_SHIFT:
      return Eq(gv_CallTextShiftTimerStarted, a3);
    case IF_CALL_TEXT_SHIFT_DISP_FLAG:  // evaluated as the loudspeaker-on condition
    case IF_CAL_LDSPK_ON:
      return LdspkOn();
    case IF_CAL_LDSPK_OFF:
      // Complements the loudspeaker-on condition for settings 0 to 2; with another value both
      // answer false.
      return gv_loudspk_on_after_connect == kLdspkOff ||
             (gv_loudspk_on_after_connect == kLdspkAsOrgan && !LoudspeakerIsOrgan());
    case IF_CAL_SOUND_MATE_STATE:
      return Eq(kSoundMateDetectedUnused, a3);
    case IF_CAL_LDSPK_SOFTKEY:
      return Eq(gv_loudspk_on_after_connect, a3);
    case IF_CAL_VOICECLARITY_ON:
      return v_dsp_VoiceClarity != 0;
    case IF_CAL_SLIDE_DOWN:
      return Eq(FolderCloseId, a3);
    case IF_CAL_FOLDER_CLOSED:
      return FolderCloseId != 0;
    case IF_CAL_LDSPK_CHECK:
      return gv_LoudSpeaker1 == 1;
    case IF_CAL_DURING_CALL:
      // The two waiting states and the alerting state are missing here, so a speech call that only
      // rings or waits does not count.
      for (u8 s : {CALL_MO_SETUP_STATE, CALL_MT_SETUP_STATE, CALL_ACTIVE_STATE, CALL_ONHOLD_STATE,
                   CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE})
        if (SpeechIn(s)) return true;
      return false;
    case IF_CAL_PHONEBOOK_FROM_MENU_NEW_CALL: {
      // The mark is cleared whatever it held, though only 1 answers true.
      const bool r = gv_call_phonebook_route == 1;
      gv_call_phonebook_route = 0;
      return r;
    }
    case IF_CAL_FOLDER_CLOSED_AND_EP:
      return FolderCloseId != 0 && !hen2_30GetDeviceStatus(kDeviceEarphone);
    case IF_CAL_WITH_EARPHONE:
      return hen2_30GetDeviceStatus(kDeviceEarphone);
    case IF_CAL_LCD_OFF_STATE:
      return v_din_LcdState == 0;
    case IF_CAL_AUTO_ANSWER_FOR_SOS_MSG:
      // A call from an SOS recipient while SOS messages are sent is answered by itself: a safety
      // feature, which a spoofed caller identity can also set off.
      return gv_SosSending != 0 && auto_answer != 0;
    case IF_CAL_STOP_RINGTONE:
      return Eq(gv_CallStopRingtone, a3);
    case IF_CAL_WHISPER:
      return Eq(gv_Whisper, a3);
    case IF_CAL_WHISPERED_IN_CALL:
      return Eq(gv_Whisper, a3) && (SpeechIn(CALL_ACTIVE_STATE) || SpeechIn(CALL_MPTYACTIVE_STATE));
    case IF_CAL_SOS_ENTRY_BY_SOFTKEY:
      return Eq(gv_SOSEntryBySoftkey, a3);
    case IF_CAL_RINBACK_TONE_CHECK:
      // An outgoing speech call in set-up answers true for any a3, even one the audio path test
      // rejects as too large.
      return (a3 < 256 && cal4_15CheckAudioPathStatus(static_cast<u8>(a3))) || SpeechIn(CALL_MO_SETUP_STATE);
    case IF_CAL_MO_READY:
      // Uses the kept result of the last check instead of checking again, so record 0 is not
      // prepared a second time.
      return Eq(cal_LastDialCheck(), a3);
    case IF_CAL_ROUTED:
      return Eq(gs_look.v_InRout ? 1 : 0, a3);
    default:  // a condition code this table does not list answers false (the screen's chain goes on)
      return false;
  }
}
