// The call application's task hook: what the call screens' scripts do to the call table and the
// module's marks, and the texts, menus, timers and audio requests of the call screens.
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "cal0if.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "dspif.h"
#include "hauif.h"
#include "hfd2pro.h"
#include "lk0state.h"
#include "lk1appdata.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk9mcfn.h"
#include "lk1text.h"
#include "Unicode.h"

u8 gv_CalParseVal = 0, gv_DisconnectReqWaitCall = 0, gv_MenuNavigation = 0, gv_MoConnectRx = 0, gv_WapState = 0,
   gv_MptyDiscCounter = 0, gv_callMenuFunction = 0, gv_check_3rdcall = 0;
// gv_IndexInRedialBlackList is the slot the next refused number goes to; it runs from 0 to
// CAL_REDIAL_BLACK_LIST - 1 and then starts again.
u8 gv_IsinBlackList = 0, gv_IndexInRedialBlackList = 0;
u8 gv_Call_TextShiftCallState = 0, gv_CallTextShiftTimerStarted = 0;
u8 gv_call_disconnecting_call = 0, gv_Check_DispReport = 0, gv_DtmfSting = 0, gv_CallDtmfPb = 0;
u8 gv_loudspk_on_after_connect = 0, gv_call_phonebook_route = 0, gv_Whisper = 0, gv_SOSEntryBySoftkey = 0,
   gv_CheckOpt = 0, gv_csd_wap_proceed_flag = 0, AtSosCallId = 0;
// gv_CallDtmfIndex counts the characters already sent from the DTMF buffer; gv_CallDtmfCode is the
// code last fetched from it and the one TASK_CAL_PLAY_DTMF_TONE sounds.
u8 gv_CallDtmfIndex = 0, gv_CallDtmfCode = 0;
u8 gv_ConnectedNumberRx = 0, gv_AocCallId = 0;
// Filled by KeepAtCli and drawn by DrawAtCli, so the line can still be drawn once the call is no
// longer active.
char ga_call_disp_at[CAL_AT_DISP_SIZE];
char DspStr[CAL_DSP_STR_SIZE];
char ga_CallSSeditorBuff[CAL_SS_EDITOR_SIZE];
char CallDtmfPhoneNum[CAL_DTMF_PB_NUMBER_SIZE], CallDtmfPbName[CAL_DTMF_PB_NAME_SIZE];
// gv_PhoneNumber is the number to look up and gv_CallByName the name found for it; an empty name
// sends NameFromPhonebook to the speed-dial keys.
char gv_PhoneNumber[CAL_TEXT_SIZE + 1], gv_CallByName[CAL_TEXT_SIZE];
// Pointers to texts owned by other modules; each may be null, so readers here test them before
// use.
t_cal_Neighbours gs_cal_Neighbours = {};

// Called by cal0_0init before it publishes the marks. Texts are emptied by their first character,
// and the pointers in gs_cal_Neighbours are left as they are.
void cal_InitScreenState() {
  gv_CalParseVal = gv_DisconnectReqWaitCall = gv_MenuNavigation = gv_MoConnectRx = gv_WapState = 0;
  gv_MptyDiscCounter = gv_callMenuFunction = gv_check_3rdcall = gv_IsinBlackList = gv_IndexInRedialBlackList = 0;
  gv_Call_TextShiftCallState = gv_CallTextShiftTimerStarted = gv_call_disconnecting_call = gv_Check_DispReport = 0;
  gv_DtmfSting = gv_CallDtmfPb = gv_loudspk_on_after_connect = gv_call_phonebook_route = gv_Whisper = 0;
  gv_SOSEntryBySoftkey = gv_CheckOpt = gv_csd_wap_proceed_flag = AtSosCallId = 0;
  gv_CallDtmfIndex = gv_CallDtmfCode = gv_ConnectedNumberRx = gv_AocCallId = 0;
  ga_call_disp_at[0] = DspStr[0] = ga_CallSSeditorBuff[0] = CallDtmfPhoneNum[0] = CallDtmfPbName[0] = '\0';
  gv_PhoneNumber[0] = gv_CallByName[0] = '\0';
  ga_Call_ShiftName[0] = ga_Call_ShiftNumber[0] = ga_Call_SubName[0] = ga_Call_SubNumber[0] = '\0';
  ga_Call_SubShiftName[0] = ga_Call_SubShiftNumber[0] = ga_Call_SubShiftNumber_Temp[0] = '\0';
  gp_CalOptionMenu = nullptr;  // the kernel's pools start anew with the user interface
}

// Turns seconds into timer ticks of 2 times 4615 microseconds. For 5 seconds: 5000000 / 4615 gives
// 1083, halved 541, plus 1 makes 542. The added 1 makes up for the rounding down and keeps 0
// seconds from giving a timer of 0 ticks. The product fits in 32 bits up to 4294 seconds.
u32 cal_RedialTicks(u32 vp_Seconds) { return vp_Seconds * 1000000u / 4615u / 2u + 1u; }

namespace {
// The speed-dial keys 2 to 9 as the phonebook keeps them (blocks 0x0904 to 0x090B): the name,
// then the number.
constexpr u16 kSpeedDialBlock = 0x0904;
// A record is read as 51 bytes of name directly followed by 42 bytes of number, 93 in all; both
// sizes also serve as offsets in NameFromPhonebook.
constexpr u8 kSpeedDialKeys = 8, kSpeedDialNameSize = 51, kSpeedDialNumberSize = 42;
// Numbers of at least this many characters are matched on their last ones (a national and an
// international form of the same number).
constexpr std::size_t kMatchDigits = 10;
// The caller line of a call set up from the AT link: (0, 76) 128 by 16 in font 7, 120 pixels.
constexpr u8 kLineFont = 7;
constexpr u16 kAtWidth = 120;
constexpr u16 kWhite = 0xFFFF, kBlack = 0x0000;
// The release tone of a failed repeat: normal clearing.
constexpr u8 kToneCauseSelect = 67, kToneCause = 16;
// The whisper icon at (107, 19), the mute icon at (109, 15) 14 by 15.
constexpr s16 kWhisperX = 107, kWhisperY = 19, kMuteX = 109, kMuteY = 15, kMuteW = 14, kMuteH = 15;
// The voice-clarity requests of the audio path manager.
constexpr u8 kVoiceClarityOff = 0, kVoiceClarityOn = 1;

// pp_A, pp_Sep and pp_B joined into pp_Out (vp_Size bytes), cut at a character.
void Join(char* pp_Out, std::size_t vp_Size, const char* pp_A, const char* pp_Sep, const char* pp_B) {
  std::size_t at = 0;
  for (const char* part : {pp_A, pp_Sep, pp_B}) {
    // Each part gets only the room left, with one byte kept for the terminator. With a size of 8,
    // "Anna", a line feed and "12345" take 4, 1 and 2 bytes, so the result ends in "12".
    const std::size_t n = strnlen(part, vp_Size - 1 - at);
    std::memcpy(pp_Out + at, part, n);
    at += n;
  }
  pp_Out[at] = '\0';
  // The byte limit may fall inside a multi-byte UTF-8 character; this second cut drops such a
  // broken end.
  pp_Out[lk8_CharCut(pp_Out, static_cast<u16>(at))] = '\0';
}

// Position 2 reads the second entry, any other value the first. It always starts from the first
// entry, because LK3_NEXT moves on from the current one. Null becomes an empty text, so callers
// need no test.
const char* EditAt(int vp_Position) {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  if (vp_Position == 2) lk3_1SetEditBufferPosition(LK3_NEXT);
  const char* s = lk3_3ReadEditBuffer();
  return s != nullptr ? s : "";
}
// Gives the operated call's id and tells whether it may be used as an index. The id is written
// even when the result is false, so callers have to test the result first.
bool Oper(u8& pp_Id) {
  pp_Id = gv_OperCallId;
  return cal4_1IsValidCallId(pp_Id);
}
// Checks a script's parameter before it is narrowed to a byte: 0x0102 would otherwise pass as
// state 2. 0xFF means no state, and the caller then does nothing.
u8 State(u16 vp_A3) { return vp_A3 <= CALL_MPTYONHOLD_STATE ? static_cast<u8>(vp_A3) : 0xFF; }
// The search includes record 0, so "none" cannot be 0; it is CALL_NB_RECORDS, which must be ruled
// out before the table is indexed.
u8 FirstInState(u8 vp_State) {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == vp_State) return id;
  return CALL_NB_RECORDS;
}
bool IsMember(u8 vp_Id, u8 vp_State) { return ga_CallTrack[vp_Id].v_State == vp_State; }
// Searches the records behind vp_After. Even from 0 it begins at record 1, so here 0 can stand for
// "none", unlike in FirstInState.
u8 FirstMember(u8 vp_State, u8 vp_After) {
  for (u8 id = static_cast<u8>(vp_After + 1); id < CALL_NB_RECORDS; ++id)
    if (IsMember(id, vp_State)) return id;
  return 0;
}

// Two numbers are the same call's when their last ten characters agree (both at least ten long),
// else when they are equal.
bool SameNumber(const char* pp_A, const char* pp_B) {
  const std::size_t a = strnlen(pp_A, CAL_TEXT_SIZE), b = strnlen(pp_B, CAL_TEXT_SIZE);
  // An empty number matches nothing, not even another empty one; otherwise a call without a number
  // would take the name of a key without one.
  if (a == 0 || b == 0) return false;
  // "+11234567890" and "1234567890" match because both end in the same ten characters. "12345" and
  // "012345" do not, being shorter than ten and of different length.
  if (a >= kMatchDigits && b >= kMatchDigits)
    return std::memcmp(pp_A + a - kMatchDigits, pp_B + b - kMatchDigits, kMatchDigits) == 0;
  return a == b && std::memcmp(pp_A, pp_B, a) == 0;
}

// The caller's name of the operated call from the phonebook's answer, else from the speed-dial keys.
void NameFromPhonebook(u16 vp_A3) {
  u8 op = 0;
  // An emergency call keeps its own name, whatever the phonebook holds for the number.
  if (!Oper(op) || ga_CallTrack[op].v_EmergStatus) return;
  t_CallTrackElement& c = ga_CallTrack[op];
  if (gv_CallByName[0] != '\0') {
    cal_CopyText(c.a_CallerName, gv_CallByName);
  } else {
    for (u8 k = 0; k < kSpeedDialKeys; ++k) {
      const u8* b = hfd2_30ReadBlockNameInRamImage(static_cast<u16>(kSpeedDialBlock + k));
      if (b == nullptr) continue;
      // One byte longer than the stored fields and filled with zeros, so a name or number that
      // uses its whole field still ends in a terminator.
      char name[kSpeedDialNameSize + 1] = {}, number[kSpeedDialNumberSize + 1] = {};
      std::memcpy(name, b, kSpeedDialNameSize);
      std::memcpy(number, b + kSpeedDialNameSize, kSpeedDialNumberSize);
      // A free record is all 0xFF.
      if (static_cast<u8>(number[0]) == 0xFF || static_cast<u8>(name[0]) == 0xFF) continue;
      if (!SameNumber(number, gv_PhoneNumber)) continue;
      char cut[CAL_TEXT_SIZE];
      cal_CopyText(cut, name);
      // Shortens the name at a whole character before it goes into the call record.
      cut[lk8_CharCut(cut, CAL_TEXT_SIZE - 1)] = '\0';
      cal_CopyText(c.a_CallerName, cut);
      // The first matching key wins, so with the same number on keys 3 and 7 the name of key 3 is
      // shown.
      break;
    }
  }
  // With parameter 1 the answer is used up, so it cannot be given to a later call. Other values
  // keep it for another pass. The early return above leaves it in place too.
  if (vp_A3 == 1) gv_CallByName[0] = '\0';
}

// The call the call-cost display shows: the active call (the next multiparty member when the
// first already is shown), or the held call (the first held member).
void CostCall(u16 vp_A3) {
  if (vp_A3 == CALL_ACTIVE_STATE) {
    const u8 a = FirstInState(CALL_ACTIVE_STATE);
    // A single active call goes before any multiparty member.
    if (a < CALL_NB_RECORDS) {
      gv_AocCallId = a;
      return;
    }
    const u8 first = FirstMember(CALL_MPTYACTIVE_STATE, 0);
    if (first == 0) return;
    const u8 next = FirstMember(CALL_MPTYACTIVE_STATE, first);
    // With members 2 and 4, showing 2 leads to 4 and showing 4 leads back to 2, so repeated calls
    // alternate. If the first member is the only one, it stays.
    gv_AocCallId = first == gv_AocCallId && next != 0 ? next : first;
  } else if (vp_A3 == CALL_ONHOLD_STATE) {
    const u8 h = FirstInState(CALL_ONHOLD_STATE);
    if (h < CALL_NB_RECORDS) {
      gv_AocCallId = h;
      return;
    }
    const u8 first = FirstMember(CALL_MPTYONHOLD_STATE, 0);
    // Without a held call or held member the display keeps the call it had.
    if (first != 0) gv_AocCallId = first;
  }
}

// Two texts joined by a line feed into the end-of-call report, cut at a character.
void Report(const char* pp_A, const char* pp_B) {
  Join(DspStr, sizeof DspStr, pp_A, "\n", pp_B);
  cal_WriteText(DspStr);
}

// The members of the multiparty as the first a4 items of the level's texts (the name, else the
// number).
void MptyMenu(u16 vp_Items) {
  // Fills ga_tempIndexMpty anew, so the menu follows the members of this moment and not those of
  // the last time it was opened.
  cal5_7GetMptyInfo();
  // The script's item count is held to the size of the member list, and the loop also to the
  // number of menu texts.
  const u16 n = vp_Items < CAL_MPTY_MEMBERS ? vp_Items : CAL_MPTY_MEMBERS;
  for (u16 i = 0; i < n && i < LK_MENU_ITEMS; ++i) {
    const u8 id = ga_tempIndexMpty[i];
    // Id 0 marks the end of the list; the menu texts behind it are not touched.
    if (id == 0) break;
    cal_CopyText(MenuString[i], LK_MENU_TEXT_SIZE, cal_NameOrNumber(id));
  }
}

// The "Send DTMF" popup over the text.
void DtmfPopup(const char* pp_Text) {
  static const u8 kNone[] = "";
  DrawConfirm(REPORTTYPE_CONFIRM, lk_get_text(CAL_LABEL_SEND_DTMF), kNone, 0, kNone, 0,
              reinterpret_cast<const u8*>(pp_Text), 1);
}

// The digits typed in the call as they are shown (the secret fields of a service string masked).
void ForDisplay(char* pp_Out, std::size_t vp_Size, const char* pp_Typed) {
  UCS2 in[CAL_DTMF_SIZE + 1] = {}, out[CAL_DTMF_SIZE + 1] = {};
  // Reading at most CAL_DTMF_SIZE - 2 bytes leaves room for the "P" that DtmfStart puts in front
  // and for the terminator.
  const u16 n = UTF8toUCS2byLen(reinterpret_cast<const u8*>(pp_Typed),
                                static_cast<u16>(strnlen(pp_Typed, CAL_DTMF_SIZE - 2)), in, CAL_DTMF_SIZE - 2);
  ui_AnalyseEntry(out, in, n);
  // A UCS2 character takes up to three bytes in UTF-8, hence three times the size plus a
  // terminator.
  u8 utf[3 * CAL_DTMF_SIZE + 1] = {};
  UCS2toUTF8byLen(out, n, utf, sizeof utf - 1);
  cal_CopyText(pp_Out, vp_Size, reinterpret_cast<const char*>(utf));
}

// The DTMF sending screen: the stored digits (a leading "P" makes the first code a pause).
void DtmfStart(u16 vp_A3) {
  gv_CallDtmfIndex = 0;
  u8 op = 0;
  if (!Oper(op)) return;
  t_CallTrackElement& c = ga_CallTrack[op];
  const bool otherApp = c.v_InitiatedBy == CALL_BY_OTHER_APP;
  char shown[CAL_DTMF_SIZE] = {};
  // For a typed "123", both buffers become "P123". In a call begun by another application the real
  // value stays "123", without the pause, and that is also what the popup shows.
  if (vp_A3 != 1) {
    const char* typed = EditAt(1);
    char display[CAL_DTMF_SIZE] = {};
    ForDisplay(display, sizeof display, typed);
    Join(c.a_DTMFBuffer, sizeof c.a_DTMFBuffer, "P", "", display);
    if (otherApp)
      cal_CopyText(c.a_DTMFBuffer_RealValue, typed);
    else
      Join(c.a_DTMFBuffer_RealValue, sizeof c.a_DTMFBuffer_RealValue, "P", "", typed);
    cal_CopyText(shown, otherApp ? typed : c.a_DTMFBuffer);
  } else {
    // A copy is needed because Join below writes into a_DTMFBuffer, and its source must not be its
    // own output.
    char stored[CAL_DTMF_SIZE];
    cal_CopyText(stored, c.a_DTMFBuffer);
    Join(c.a_DTMFBuffer_RealValue, sizeof c.a_DTMFBuffer_RealValue, "P", "", stored);
    Join(c.a_DTMFBuffer, sizeof c.a_DTMFBuffer, "P", "", stored);
    cal_CopyText(shown, c.a_DTMFBuffer);
  }
  DtmfPopup(shown);
}

// One digit sent: the popup shows the digits sent, a line feed and the digits still to send.
void DtmfShift() {
  if (gv_SendDtmfDisp == 0) return;
  u8 op = 0;
  if (!Oper(op)) return;
  const t_CallTrackElement& c = ga_CallTrack[op];
  // Takes the same version DtmfStart put in the popup, so the text does not change its look while
  // it is being sent.
  const char* from = c.v_InitiatedBy == CALL_BY_OTHER_APP ? c.a_DTMFBuffer_RealValue : c.a_DTMFBuffer;
  const std::size_t n = strnlen(from, CAL_DTMF_SIZE - 1);
  // Stops at the length, so calls after the last digit repeat the final picture and do not read
  // past the text.
  if (gv_CallDtmfIndex < n) ++gv_CallDtmfIndex;
  char text[CAL_DTMF_SIZE + 2] = {};
  std::memcpy(text, from, gv_CallDtmfIndex);
  text[gv_CallDtmfIndex] = '\n';
  // With "P123" the first call shows "P", a line feed and "123"; the second shows "P1", a line
  // feed and "23". The terminator comes from the zero-filled array, which has two bytes to spare
  // for it and the line feed.
  std::memcpy(text + gv_CallDtmfIndex + 1, from + gv_CallDtmfIndex, n - gv_CallDtmfIndex);
  DtmfPopup(text);
}

// The loudspeaker asked of the audio path manager: voice clarity goes off while it plays, and comes
// back when the loudspeaker is left.
void SetLoudspeaker(u16 vp_Organ) {
  const u8 organ = static_cast<u8>(vp_Organ);
  if (organ == HAU_ORGAN_LOUDSPEAKER && v_dsp_VoiceClarity != 0) {
    dspif_ToggleVoiceClarity(kVoiceClarityOff);
    VCChangerByLDFlag = 1;
  } else if (organ != HAU_ORGAN_LOUDSPEAKER && VCChangerByLDFlag == 1 && v_dsp_VoiceClarity == 0) {
    dspif_ToggleVoiceClarity(kVoiceClarityOn);
    VCChangerByLDFlag = 0;
  }
  lk4_9ChangeOrgan(HAU_COMMUNICATION, organ);
}

void SetVoiceClarity(u16 vp_A3) {
  // The request's body behind the header: v_SonoclearReq as the record lays it out.
  u8 body[sizeof(t_hau_Mobi_ChangeSonoclearReq) - sizeof(t_MsgHeader)] = {};
  // Widened to 32 bits so the copy fills the first four bytes of the body; the rest of it stays
  // zero.
  const u32 v = vp_A3;
  std::memcpy(body, &v, sizeof v);
  lk4_SendToProcess(PROCESS_HAU_NUMBER, MOBI_HAU_CHANGE_SONOCLEAR_REQ, body, sizeof body);
}

// The name (or number) of the active call cut to 120 pixels, kept; then drawn.
void KeepAtCli() {
  const u8 id = FirstInState(CALL_ACTIVE_STATE);
  ga_call_disp_at[0] = '\0';
  if (id >= CALL_NB_RECORDS) return;
  cal0_utilCallerNamelongCut(ga_call_disp_at, sizeof ga_call_disp_at, cal_NameOrNumber(id), kAtWidth);
}
// Fills the whole line with white first, because a shorter text would leave the end of the
// previous one visible.
void DrawAtCli() {
  FillBoxColor(0, 76, 128, 16, kWhite);
  lk4_10WriteWindow1(0, 76, 128, 16, kLineFont, reinterpret_cast<const u8*>(ga_call_disp_at),
                     static_cast<int>(strnlen(ga_call_disp_at, sizeof ga_call_disp_at)), 4101, 1, 0, kBlack, 0);
}

// Parameter 0 picks the operated call, or the call of the last message when vp_A4 is not 0.
// Parameter 1 picks the call in state vp_A4, and looks it up only when some call is in that state.
void InitEntry(u16 vp_A3, u16 vp_A4) {
  u8 id = CALL_NB_RECORDS;
  if (vp_A3 == 0)
    id = vp_A4 == 0 ? gv_OperCallId : gs_LastMsg.v_CallIdLastMsg;
  else if (vp_A3 == 1 && vp_A4 <= CALL_MPTYONHOLD_STATE && cal4_3IsCallInState(static_cast<u8>(vp_A4)))
    id = cal4_2GetCallId(static_cast<u8>(vp_A4));
  if (id != CALL_ID_UNASSIGNED) cal4_0InitCallInfo(id);  // record 0 is the dial in progress
}

// The call in outgoing set-up (record 0 before its id), or none.
u8 MoSetupCall() { return FirstInState(CALL_MO_SETUP_STATE); }

void RetryReport(u16 vp_A3) {
  cal4_18SetCauseTone(kToneCauseSelect, kToneCause);
  cal_WriteText(reinterpret_cast<const char*>(lk_get_text(vp_A3 == 1 ? CAL_LABEL_CALL_ENDED : CAL_LABEL_CALL_FAILED)));
  const u8 id = MoSetupCall();
  // Written after the first text, which restarts the buffer. When no call is in set-up the second
  // entry is still written, as an empty one.
  cal_WriteSecond(id < CALL_NB_RECORDS ? cal_NameOrNumber(id) : "");
}

// Puts the alpha text in the place of the phone number. The name is then emptied so that it does
// not hide the new text, except in an emergency call, where name and number both take it.
void CopyAlphaId2() {
  const char* alpha = gs_cal_Neighbours.p_AlphaId2;
  u8 op = 0;
  if (alpha == nullptr || alpha[0] == '\0' || !Oper(op)) return;
  t_CallTrackElement& c = ga_CallTrack[op];
  cal_CopyText(c.a_PhoneNumber, alpha);
  c.a_PhoneNumber[lk8_CharCut(c.a_PhoneNumber, CAL_TEXT_SIZE - 1)] = '\0';
  if (c.v_EmergStatus)
    cal_CopyText(c.a_CallerName, c.a_PhoneNumber);
  else
    c.a_CallerName[0] = '\0';
}

// Stops the timers only. Marks such as gv_CallTextShiftTimerStarted and gv_CallShiftFlag keep
// their values until the script sets them with their own codes.
void StopCallTimers() {
  for (u8 t : std::initializer_list<u8>{TIMER_CALL_TEXT_SHIFT, TIMER_CALL_DTMF_STRING, TIMER_CALL_RETRY,
                                        TIMER_ANIMATION, TIMER_AUTO_ANSWER, TIMER_ICON, TIMER_TEXT_SHIFT, TIMER_VIB,
                                        TIMER_USER_WAIT, TIMER_TGETKEY_TIMEOUT, TIMER_DISP, TIMER_DEFAULT,
                                        TIMER_USER_DELAY, TIMER_VIB_MEL_ONCE, TIMER_NO_KEY})
    lk_StopTimer(t);
}
}  // namespace

// Attribute 2 names the action, attributes 3 and 4 are its parameters. Each case ends in a break
// and not in a return, so the marks are published once at the end, whatever was changed.
void cal0_5task(const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3, a4 = pp_Mcc->v_attrib4;
  u8 op = 0;
  switch (pp_Mcc->v_attrib2) {
    case TASK_CAL_PARSE:
      gv_CalParseVal = cal4_13ParseInCallSS(EditAt(1));
      break;
    case TASK_CAL_SET_CALL_DISPLAY:
      if (State(a3) != 0xFF) cal0_6taskCalSetCallDisplay(State(a3));
      break;
    case TASK_CAL_SET_CALL_DISPLAY_LONG_CUT:
      if (State(a3) != 0xFF) cal0_6taskCalSetCallDisplayLongCut(State(a3));
      break;
    case TASK_CAL_SET_WAIT_TO_INCOMING:
      cal4_11SetWaitCallToIncoming();
      break;
    case TASK_CAL_SET_CALL_PRESENT:
      cal4_12SetCallPresentCondition();
      break;
    case TASK_CAL_SET_CALL_ID:
      if (State(a3) != 0xFF) gv_OperCallId = cal4_2GetCallId(State(a3));
      break;
    case TASK_CAL_SET_MUTE:
      gv_Mute = a3;
      break;
    case TASK_CAL_SET_NOTIFICATION_DISPLAY:
      gv_NotificationDisplay = static_cast<u8>(a3);
      break;
    case TASK_CAL_MPTY_MEMBER_TO_EBUF:
      cal5_5MptyDisplayComponent();
      break;
    case TASK_CAL_SET_COMP_CAL_IN_MPTY:
      // Parameter 10 takes the member gv_IndexMpty points at, or 0 if that is outside the table.
      // Smaller values pick an entry of the list that cal5_7GetMptyInfo fills, so
      // TASK_CAL_GET_MPTYINFO_MENU has to run before.
      if (a3 == 10)
        gv_OperCallId = gv_IndexMpty < CALL_NB_RECORDS ? gv_IndexMpty : 0;
      else if (a3 < CAL_MPTY_MEMBERS)
        gv_OperCallId = ga_tempIndexMpty[a3];
      break;
    case TASK_CAL_SET_MPTY_CALL_ID:
      gv_OperCallId = a3 == 0 ? cal5_1SetFirstCallInMpty() : a3 == 1 ? cal5_2NextCallInMpty() : cal5_3PrevCallInMpty();
      break;
    case TASK_CAL_SET_AOCCALLID:
      CostCall(a3);
      break;
    case TASK_CAL_SET_COST_CALL:
      gv_AocCallId = a3 == 0 ? gv_OperCallId : gs_LastMsg.v_CallIdLastMsg;
      break;
    case TASK_CAL_SET_AUDIO_PATH_STATUS:
      if (Oper(op)) ga_CallTrack[op].v_AudioPathStatus = static_cast<u8>(a3);
      break;
    case TASK_CAL_WRITE_NOTIF_TO_EBUF:
      cal_WriteText(ga_NotificationString);
      // An empty second entry is written when the current call is not valid, so a reader always
      // finds two entries.
      cal_WriteSecond(cal4_1IsValidCallId(gv_CurrentCallId) ? cal_NameOrNumber(gv_CurrentCallId) : "");
      break;
    case TASK_CAL_DISC_REQ_STATE: {
      const bool waiting = Oper(op) && (IsMember(op, CALL_WAITING_STATE) || IsMember(op, CALL_MT_ALERT_STATE));
      // The mark becomes 1 only for parameter 0 with the operated call waiting or alerting; in any
      // other case it is cleared, so no old value is left over.
      gv_DisconnectReqWaitCall = a3 == 0 && waiting ? 1 : 0;
      break;
    }
    case TASK_CAL_SET_NUM_FOR_SEARCH_PHONEBOOK: {
      const char* n = "";
      // Parameter 1 looks up the number first dialled, kept in record 0; other values use the
      // operated call's number, or none if that call is not valid.
      if (a3 == 1)
        n = ga_CallTrack[CALL_ID_UNASSIGNED].a_OriginePhoneNumber;
      else if (Oper(op))
        n = ga_CallTrack[op].a_PhoneNumber;
      // The number field may hold words in place of a number. These are turned into an empty text,
      // which SameNumber never matches.
      if (a3 != 1 && (std::strncmp(n, "Call", 4) == 0 || std::strcmp(n, CAL_UNKNOWN) == 0)) n = "";
      cal_CopyText(gv_PhoneNumber, n);
      break;
    }
    case TASK_CAL_SET_NAME_FROM_PHONEBOOK:
      NameFromPhonebook(a3);
      break;
    case TASK_CAL_SET_MENU_NAVIGATION:
      gv_MenuNavigation = static_cast<u8>(a3);
      break;
    case TASK_CAL_INIT_CALL_ENTRY:
      InitEntry(a3, a4);
      break;
    case TASK_CAL_SET_MO_CONNECT_RX:
      gv_MoConnectRx = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_LED_STATE:
      gv_CallLedState = cal4_19SetLEDState();
      break;
    case TASK_CAL_SET_DATA:
      gv_Data = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_ISDN:
      gv_Isdn = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_WAP_STATE:
      gv_WapState = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_MPTY_DISC_COUNTER: {
      const u8 n = cal5_4NumCallsInMpty();
      // Parameter 1 leaves one member out: with 3 members the counter starts at 2. The test for 0
      // keeps an empty multiparty from wrapping round to 255.
      gv_MptyDiscCounter = a3 == 1 && n != 0 ? static_cast<u8>(n - 1) : n;
      break;
    }
    case TASK_CAL_SHOW_DISC_RESULT:
      if (a3 == 0) {
        Report(gs_DiscResultDisp.a_DiscResStr, gs_DiscResultDisp.a_PhoneNumOrCalltime);
      } else {
        char first[CAL_DSP_STR_SIZE];
        // The first entry is copied before EditAt is called again, because the second call moves
        // the buffer's position.
        cal_CopyText(first, EditAt(1));
        Report(first, EditAt(2));
      }
      break;
    case TASK_CAL_SET_DTMF:
      gv_DtmfSet = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_END_ALL_CALLS:
      if (Oper(op)) ga_CallTrack[op].v_EndAllCalls = true;
      break;
    case TASK_CAL_CLEAR:
      // Resets the call named by the latest indication, which need not be the operated call.
      cal4_0InitCallInfo(gv_CurrentCallId);
      break;
    case TASK_CAL_GET_AT_CLI:
      KeepAtCli();
      break;
    case TASK_CAL_DISP_AT_CLI:
      DrawAtCli();
      break;
    case TASK_CAL_SET_CALL_LED_STATE:
      gv_CallLedState = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_WAITSTATE_FLAG:
      gv_waitstate_flag = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_NETWORK_ATTACH:
      gv_CallProgress_Or_AlertIndReceived = static_cast<u8>(a3);
      break;
    case TASK_CAL_GET_MPTYINFO_MENU:
      MptyMenu(a4);
      break;
    case TASK_CAL_OPTION_DYNMENU:
      cal_BuildOptionMenu(a3, a4);
      break;
    case TASK_CAL_DYNMENU_FUNCTION: {
      // Translates the chosen menu line into a function, using the call condition as the row and
      // the line as the column. A row or column outside the table gives CAL_NONE_MENU.
      const u8 code = gv_CallPresentCondition, i = GetSelectedIndex();
      gv_callMenuFunction =
          code < CAL_MENU_ROWS && i < CAL_MENU_ITEMS ? callMenuTable[code][i] : static_cast<u8>(CAL_NONE_MENU);
      break;
    }
    case TASK_CAL_SET_CHECK_3RDCALL:
      gv_check_3rdcall = static_cast<u8>(a3);
      break;
    case TASK_CAL_WAKE_LCD:
      if (gv_SleepState != 0) {
        lk4_LcdCtrlReq(2, 0);
        gv_SleepState = 0;
      }
      break;
    case TASK_CAL_SET_NAME:
    case TASK_CAL_SET_NUMBER: {
      const u8 id = cal_TextShiftCall();
      if (id >= CALL_NB_RECORDS) break;
      const t_CallTrackElement& c = ga_CallTrack[id];
      const char* text = pp_Mcc->v_attrib2 == TASK_CAL_SET_NAME ? c.a_CallerName : c.a_PhoneNumber;
      if (a3 == 1 && c.v_LineId != 0) {
        char marked[CAL_SUB_SIZE];
        const u8 keep = gv_AlsLine_info;
        // cal0_8utilDspwithAlsLineInfo takes no line as an argument, so the call's line is put in
        // gv_AlsLine_info for the time of this call. The old value is put back right after, since
        // other screens use it.
        gv_AlsLine_info = c.v_LineId;
        cal0_8utilDspwithAlsLineInfo(marked, sizeof marked, text);
        gv_AlsLine_info = keep;
        cal_WriteText(marked);
      } else {
        cal_WriteText(text);
      }
      break;
    }
    case TASK_CAL_BACKUP_BUFFER:
      cal_BackupBuffers();
      break;
    case TASK_CAL_SET_TEXT_SHIFT_CALL_STATE:
      gv_Call_TextShiftCallState = static_cast<u8>(a3);
      break;
    case TASK_CAL_SHIFT_TEXT:
      cal0_7TaskCalShiftText(static_cast<u8>(a3));
      break;
    case TASK_CAL_STOP_TEXT_SHIFT:
      lk_StopTimer(TIMER_CALL_TEXT_SHIFT);
      break;
    case TASK_CAL_STOP_NO_NEED_TIMER:
      StopCallTimers();
      break;
    case TASK_CAL_SET_TEXT_SHIFT_STARTED:
      gv_CallTextShiftTimerStarted = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_DISCONNECTING_CALL:
      gv_call_disconnecting_call = static_cast<u8>(a3);
      break;
    case TASK_CAL_START_REDIAL_TIMER:
      lk_StartTimer(TIMER_CALL_RETRY, cal_RedialTicks(gv_CurrentCallAttemptWaitingTime), 0);
      break;
    case TASK_CAL_STOP_REDIAL_TIMER:
      lk_StopTimer(TIMER_CALL_RETRY);
      break;
    case TASK_CAL_COMPARE_LND_AND_BLACKLIST: {
      gv_IsinBlackList = 0;
      const char* last = gs_cal_Neighbours.p_LastDialledNumber;
      // Without a last dialled number the result stays 0, as set above.
      if (last == nullptr || last[0] == '\0') break;
      for (u8 i = 0; i < gv_IndexInRedialBlackList && i < CAL_REDIAL_BLACK_LIST; ++i)
        if (std::strncmp(ga_RedialBlackList[i], last, CAL_TEXT_SIZE) == 0) gv_IsinBlackList = 1;
      break;
    }
    case TASK_CAL_ADD_BLACK_LIST: {
      const char* last = gs_cal_Neighbours.p_LastDialledNumber;
      // The slots are used in a ring: after the last one the next number goes to slot 0 and
      // overwrites what was there. A missing number is stored as an empty text and still takes a
      // slot.
      const u8 i = gv_IndexInRedialBlackList % CAL_REDIAL_BLACK_LIST;
      cal_CopyText(ga_RedialBlackList[i], last != nullptr ? last : "");
      gv_IndexInRedialBlackList = static_cast<u8>((i + 1) % CAL_REDIAL_BLACK_LIST);
      break;
    }
    case TASK_CAL_RESET_REDIALMODE:
      // Attempts are counted from 1, the same start value cal0_0init gives.
      gv_CurrentCallAttempt = 1;
      gv_MaxCurrentCallAttemt = 0;
      gv_AutoRedialInProgress = 0;
      ga_PhonenumForRedial[0] = '\0';
      break;
    case TASK_CAL_SET_CHECK_EMERG_NUM:
      gv_CheckEmergNum = static_cast<u8>(a3);
      break;
    case TASK_CAL_COPY_ALPHAID2:
      CopyAlphaId2();
      break;
    case TASK_CAL_SET_CHECK_DISP_REPORT:
      gv_Check_DispReport = static_cast<u8>(a3);
      break;
    case TASK_CAL_CHECK_DTMF_STRING:
      if (a3 == 0)
        gv_CallDtmfIndex = gv_CallDtmfCode = 0;
      else
        gv_CallDtmfCode = cal4_25GetDtmfString(gv_CallDtmfIndex);
      break;
    case TASK_CAL_PLAY_DTMF_TONE:
      // The tones for the codes begin at 90, so code 5 asks for tone 95.
      // TASK_CAL_CHECK_DTMF_STRING has to fetch the code first.
      generate_key_tone(static_cast<u8>(gv_CallDtmfCode + 90));
      break;
    case TASK_CAL_CHECK_LCD_OFF_MODE:
      Check_Now_InLcdOffMode();
      break;
    case TASK_CAL_SET_CSD_WAP_PROCEED:
      gv_csd_wap_proceed_flag = static_cast<u8>(a3);
      break;
    case TASK_CAL_DISP_RETRY_REPORT:
      RetryReport(a3);
      break;
    case TASK_CAL_SET_RETRY: {
      const u8 id = MoSetupCall();
      if (id < CALL_NB_RECORDS) ga_CallTrack[id].v_Retry = static_cast<u8>(a3);
      break;
    }
    case TASK_CALL_GET_ALS_LINE_INFO: {
      const u8 id = cal_TextShiftCall();
      gv_AlsLine_info = id < CALL_NB_RECORDS ? ga_CallTrack[id].v_LineId : 0;
      // Lines are counted from 1 in the call record and from 0 in lk_DspAlsLineInfo. Other values,
      // such as 0 when no call is found, draw nothing.
      if (gv_AlsLine_info == 1 || gv_AlsLine_info == 2) lk_DspAlsLineInfo(static_cast<u8>(gv_AlsLine_info - 1));
      break;
    }
    case TASK_CAL_SHIFT_DISP_FLAG:
      gv_CallShiftFlag = static_cast<u8>(a3);
      break;
    case TASK_CAL_HANDLE_BACKLIGHT_INCALL:
      if (FolderCloseId == 0 && cal4_43IsCallInStateLcdOn()) lk4_BackLight(0, 0, true);
      break;
    case TASK_CAL_STOP_VIBRATION:
      mmi_vib_on_flag = 0;
      lk_StopTimer(TIMER_VIB);
      break;
    case TASK_CAL_STOP_SHIFT_AND_ANIMATION:
      lk_StopTimer(TIMER_CALL_TEXT_SHIFT);
      gv_CallShiftFlag = 0;
      lk_StopTimer(TIMER_ANIMATION);
      // The idle animation, running or paused in the dark, would otherwise draw its frame (and the
      // idle screen with it) over the call screen that takes the display; the idle screen starts it
      // again when it comes back.
      if (AnimationTimerId == IDLE_ANIMATION) AnimationTimerId = NO_AINMATION;
      // Only the idle animation is forgotten; another paused animation keeps its entry and can go
      // on later.
      if (gs_lk_PausedAnimation.v_Id == IDLE_ANIMATION) gs_lk_PausedAnimation = t_lk_PausedAnimation{};
      break;
    case TASK_CALL_DISPLAY_CLI:
      cal_DisplayCli();
      break;
    case TASK_CAL_SET_AT_SOS_CALL:
      AtSosCallId = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_MENU_TYPE:
      if (gv_CallPresentCondition != 15) gs_look.s_me.s_MenuStack.v_MenuType = static_cast<u8>(a3);
      break;
    case TASK_CAL_SEND_DTMF_START:
      DtmfStart(a3);
      break;
    case TASK_CAL_SHIFT_DTMF:
      DtmfShift();
      break;
    case TASK_CAL_SET_SEND_DTMF:
      // Both marks change together; with gv_SendDtmfDisp at 0, DtmfShift returns without moving on
      // or drawing.
      gv_SendDtmfInCall = gv_SendDtmfDisp = static_cast<u8>(a3);
      break;
    case TASK_CAL_DTMF_PB_NUMBER:
      cal_WriteText(CallDtmfPhoneNum);
      break;
    case TASK_CAL_SET_DTMF_PB:
      gv_CallDtmfPb = static_cast<u8>(a3);
      break;
    case TASK_CAL_CLEAR_DTMF:
      // Empties the displayed digits only; a_DTMFBuffer_RealValue keeps its content until
      // DtmfStart writes it again.
      if (Oper(op)) ga_CallTrack[op].a_DTMFBuffer[0] = '\0';
      break;
    case TASK_CAL_SET_LDSPK:
      SetLoudspeaker(a3);
      break;
    case TASK_CAL_SET_VOICECLARITY:
      SetVoiceClarity(a3);
      break;
    case TASK_CAL_SET_LDSPK2:
      gv_LoudSpeaker2 = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_LDSPK_AFTER_CONNECT:
      gv_loudspk_on_after_connect = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_CHECK_OPT:
      gv_CheckOpt = 1;
      break;
    case TASK_CAL_SS_EDITOR_BUFF:
      // Parameter 1 saves the entry being edited, any other value writes it back. Writing back
      // also empties the store, so a text is restored once and a second request gives an empty
      // entry.
      if (a3 == 1) {
        cal_CopyText(ga_CallSSeditorBuff, EditAt(1));
        ga_CallSSeditorBuff[lk8_CharCut(ga_CallSSeditorBuff, CAL_SS_EDITOR_SIZE - 1)] = '\0';
      } else {
        cal_WriteText(ga_CallSSeditorBuff);
        ga_CallSSeditorBuff[0] = '\0';
      }
      break;
    case TASK_CAL_SET_PHONEBOOK_ROUTE:
      gv_call_phonebook_route = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_STOP_RINGTONE:
      gv_CallStopRingtone = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_WHISPER:
      gv_Whisper = static_cast<u8>(a3);
      break;
    case TASK_CAL_SET_WHISPER_ICON:
      if (gv_Whisper != 0) {
        lk_GetIconInfo(ICON_WHISPER);
        // Set after lk_GetIconInfo and before the drawing, so that the icon is drawn at this
        // position.
        Ix_pos = kWhisperX, Iy_pos = kWhisperY;
        lk7_DrawCurrentIcon(1);
      }
      break;
    case TASK_CAL_MUTE_ICON:
      if (CheckInCallState() && gv_Mute == 1) {
        lk_GetIconInfo(ICON_MUTE);
        Ix_pos = kMuteX, Iy_pos = kMuteY, Iwidth = kMuteW, Iheight = kMuteH;
        lk7_DrawCurrentIcon(1);
      }
      break;
    case TASK_CAL_SET_SOS_ENTRY_BY_SOFTKEY:
      gv_SOSEntryBySoftkey = static_cast<u8>(a3);
      break;
    case TASK_CAL_MISSED_CALL:
      // The counter stops at 65535, as one more would wrap it to 0 and make it look as if no call
      // had been missed.
      if (gv_MclCount != 0xFFFF) ++gv_MclCount;
      break;
    case TASK_CAL_EMERGENCY_NUMBER: {
      // The extra zero byte ends the text even when the number fills its whole field.
      char n[CAL_EMERGENCY_NUMBER_SIZE + 1] = {};
      std::memcpy(n, ga_EmergencyNumber, CAL_EMERGENCY_NUMBER_SIZE);
      cal4_8MoCheckSetup(n);
      cal_WriteText(n);
      break;
    }
    default:  // 20, 37, 56, 79 and the codes past the table do nothing
      break;
  }
  // Reached by every code, known or not, so the published marks follow each task at once.
  cal_PublishMarks();
}
