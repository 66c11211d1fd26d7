// The list instructions: the screen's one list (DspList) laid out from the
// script's attributes, filled with language texts, shown, and its wait: moves,
// choices and check toggles, the back keys, the current item's text sliding,
// the previews of ring-tone and alert-sound lists 44 (22, 11) ticks after the
// highlight rests, with the volume keys replaying them; indications store the
// screen and pass the event on. The list goes with a stored screen through its
// restore element.
#include "lk2dlist.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "henif.h"
#include "hfm.h"
#include "hmel.h"
#include "hmelif.h"
#include "kre1draw.h"
#include "lcd.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk1ops.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk2wstate.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk1hook.h"
#include "lk8list.h"
#include "lk8llist.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "lk9mcfn.h"
#include "mmscommon.h"
#include "tra.h"

using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::IsTimer;
using lk2w::KeepForLater;
using lk2w::Next;
using lk2w::ResetStoring;

namespace {
constexpr u16 LK_LIST_REPLAY = 4;
constexpr u32 kPreviewTicks = 44, kMmsPreviewTicks = 22, kTonePreviewTicks = 11;
constexpr u32 kSlideStepTicks = 8, kSlidePauseTicks = 109;
constexpr u8 kPreviewPriority = 4, kKeyTonePriority = 2, kMaxPreviewVolume = 5;
constexpr u8 kSlidingStrip = 16, kValueSlidingStrip = 17;  // the text's and the value's sliding strips
constexpr u8 kKeypadList = 2, kKeypadFmList = 12;
constexpr t_OperationType kStkSendSmCnf = 0x36D9, kStkSendSmErr = 0x36DA;

bool InRange(u8 t, u8 lo, u8 hi) { return t >= lo && t <= hi; }
bool Check(u8 t) {
  return t == KCP_LISTINDEX_CHECK || t == KCP_LISTINDEX_ALARMDAY || t == KCP_LISTINDEX_CHECK_ALL ||
         t == KCP_LISTINDEX_PRE_READ_CHECK || t == KCP_EXTRA_SET_CHECK || t == KCP_EXTRA_TONE_SET_CHECK;
}
// The lists whose highlighted item plays: ring tones, melodies, EMS and MMS sounds (8 to 12).
bool Melodies(u8 t) { return InRange(t, KCP_LISTINDEX_RINGTONE, KCP_LISTINDEX_MMS_MMSSOUND); }
bool Tones(u8 t) { return t == KCP_LISTINDEX_SET_TONE || t == KCP_LISTINDEX_SET_SOS_TONE; }
// The lists a back key stops the preview of (11, built-in melody 128, plays on).
bool BackStops(u8 t) { return (Melodies(t) && t != KCP_LISTINDEX_EMS_MELODY) || Tones(t); }

void StopMelody() {
  hmel1_21SendStopMessage(0, 3);
  hmel1_21SendStopMessage(0, 1);
}
void Play(u8 vp_Melody, u8 vp_Level, u8 vp_Priority, u8 vp_Mode) {
  hmel1_20SendStartMessageExt(vp_Melody, vp_Level, vp_Priority, 0, 0, vp_Mode, nullptr);
}
void StopSlides() {
  lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
  lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
}
void StopListTimers() {
  StopSlides();
  lk_StopTimer(TIMER_LIST_INDEX_ACTIVE);
}

// The user melody shown as item c of a melody list (the sound settings' list
// order): a built-in one plays its melody, another its file. The lists are
// the application's: an item or a record past them plays nothing.
const u8* UserMelody(u16 vp_Item) {
  if (vp_Item >= gv_NbMelody || vp_Item >= LK_USER_MELODIES) return nullptr;
  const u16 r = gv_DspMelodyList[vp_Item];
  return r < LK_USER_MELODIES ? UserMelodyList[r] : nullptr;
}
constexpr u8 kBuiltInMelody = 1, kMelodyKindOctet = 1, kMelodyIdOctet = 14, kMelodyIdOffset = 9;
u8 UserMelodyId(const u8* pp_Record) { return static_cast<u8>(pp_Record[kMelodyIdOctet] + kMelodyIdOffset); }
// The long lists play the files of kind 2 only (vp_FileKindOnly).
constexpr u8 kMelodyFile = 2;
void PlayUserMelody(u16 vp_Item, bool vp_FileKindOnly = false) {
  const u8* r = UserMelody(vp_Item);
  if (r == nullptr) return;
  if (r[kMelodyKindOctet] == kBuiltInMelody) {
    Play(UserMelodyId(r), mel_vol, kPreviewPriority, 1);
  } else if (!vp_FileKindOnly || r[kMelodyKindOctet] == kMelodyFile) {
    Play_Imelody(gv_DspMelodyList[vp_Item]);
  }
}

// The highlighted item's preview.
void Preview() {
  const List_t& l = DspList;
  const u16 c = l.CurList;
  switch (l.ListType) {
    case KCP_LISTINDEX_RINGTONE:
      Play(static_cast<u8>((117 + c) & 0xFF), mel_vol, kPreviewPriority, 1);
      break;
    case KCP_LISTINDEX_MELODY:
      PlayUserMelody(c);
      break;
    case KCP_LISTINDEX_EMS_USER_MELODY:
      if (c < LK_USER_MELODIES) Play_Imelody_for_Modify(EmsMelodyList[c]);
      break;
    case KCP_LISTINDEX_EMS_MELODY:
      Play(128, mel_vol, kPreviewPriority, 0);
      break;
    case KCP_LISTINDEX_SET_TONE:
      if (c == 0) Play(148, lkv_keytone_volume(), kPreviewPriority, 0);
      if (c == 1) Play(62, lkv_keytone_volume(), kKeyTonePriority, 0);
      break;
    case KCP_LISTINDEX_SET_SOS_TONE:
      if (c == 0) Play(116, mel_vol, kPreviewPriority, 0);
      if (c == 1) Play(static_cast<u8>(112 + sms2_41GetSmsAlertInfo(0)), mel_vol, kPreviewPriority, 0);
      break;
    default:
      break;
  }
}

// One step of a current item's text slide (the strip copied at the step's offset into its row):
// a pause at both ends, a pixel a step between them.
// The text's strip and timer, or the value's.
void SlideStep(s16& vp_Count, s16& vp_Step, u16 vp_Width, const t_Position_t& p, bool vp_Value = false) {
  const u8 timer = vp_Value ? TIMER_LIST_VALUE_SLIDING : TIMER_LIST_TEXT_SLIDING;
  const u8 strip = vp_Value ? kValueSlidingStrip : kSlidingStrip;
  vp_Count = static_cast<s16>(vp_Count + vp_Step);
  lk4_CopyScreen(0, p.x, p.y, p.w, p.h, strip, static_cast<u16>(vp_Count < 0 ? 0 : vp_Count), 0, p.w, p.h);
  lk4_9LcdInvalidate(0, static_cast<s16>(p.y), LCD_WIDTH, static_cast<s16>(p.h), 0, 0);
  if (vp_Count <= 0) {
    vp_Step = 1;
    lk_StartTimer(timer, kSlidePauseTicks, 2);
  } else if (vp_Count < static_cast<s16>(vp_Width)) {
    lk_StartTimer(timer, kSlideStepTicks, 1);
  } else {
    vp_Step = -1;
    lk_StartTimer(timer, kSlidePauseTicks, 2);
  }
}
// The step of a list's (or long list's) text or value slide whose timer expired; false for
// another timer.
template <typename List>
bool SlideStepOf(List& l) {
  if (IsTimer(TIMER_LIST_TEXT_SLIDING)) {
    SlideStep(l.TextSlidingCount, l.TempTextCount, l.TextSlidingWidth, l.TextSlidingPos);
    return true;
  }
  if (IsTimer(TIMER_LIST_VALUE_SLIDING)) {
    SlideStep(l.ValueSlidingCount, l.TempValueCount, l.ValueSlidingWidth, l.ValueSlidingPos, true);
    return true;
  }
  return false;
}
bool SlideStep() { return SlideStepOf(DspList); }

u16 Back(t_me* pp_Me) {
  if (BackStops(DspList.ListType)) StopMelody();
  generate_key_tone(LK_TONE_ACCEPT);
  StopListTimers();
  DspList.ActiveIconCount = 0;
  return Next(pp_Me);
}

u16 Choose(t_me* pp_Me, u8 vp_Key) {
  List_t& l = DspList;
  const u8 t = l.ListType;
  if (ListSelect(&l, vp_Key, s_mes.v_DigitValue) == 0) {
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  StopSlides();
  if (t != KCP_LISTINDEX_NUMBER) DisplayList(&l);
  if (Melodies(t) || Tones(t)) {
    lk_StopTimer(TIMER_USER_DELAY);
    StopMelody();
  }
  generate_key_tone(LK_TONE_ACCEPT);
  if (Check(t)) return LK_CONSUMED;  // the mark toggled: the list stays
  lk_StopTimer(TIMER_LIST_INDEX_ACTIVE);
  l.ActiveIconCount = 0;
  return Next(pp_Me);
}

u16 Move(u8 vp_Key) {
  List_t& l = DspList;
  const u8 t = l.ListType;
  if (!Melodies(t)) generate_key_tone(LK_TONE_ACCEPT);  // the preview takes the tone's place
  StopListTimers();
  l.TextSlidingCount = l.TempTextCount = 0;
  l.TextSlidingWidth = 0;
  ListMove(&l, vp_Key, 0);
  l.ActiveIconCount = 0;
  DisplayList(&l);
  if (Melodies(t)) {
    StopMelody();
    lk_StartTimer(TIMER_USER_DELAY, kPreviewTicks, 1);
  } else if (Tones(t)) {
    StopMelody();
    lk_StartTimer(TIMER_USER_DELAY, kTonePreviewTicks, 1);
  }
  return LK_CONSUMED;
}

u16 Volume(u8 vp_Key) {
  const u8 t = DspList.ListType;
  const bool applies = t == KCP_LISTINDEX_RINGTONE || ((InRange(t, 9, 12) || Tones(t)) && smafplaying2 != 0);
  if (!applies) {
    if (!InRange(t, 9, 12)) generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  // The melody driver takes the next start as a volume change of the one playing.
  Flag_For_Yamaha_Play_Continue = 1;
  if (vp_Key == KBD_KEY_VOLUP && mel_vol < kMaxPreviewVolume) ++mel_vol;
  if (vp_Key == KBD_KEY_VOLDOWN && mel_vol > 0) --mel_vol;
  // Again at the new volume: the built-in melodies start again, the melody files
  // playing take the polyphonic volume of the level.
  const u16 c = DspList.CurList;
  if (t == KCP_LISTINDEX_RINGTONE || Tones(t)) {
    Preview();
  } else if (t == KCP_LISTINDEX_MELODY && UserMelody(c) != nullptr) {
    Play(UserMelodyId(UserMelody(c)), mel_vol, kPreviewPriority, 1);
  } else if (t == KCP_LISTINDEX_EMS_USER_MELODY && c < LK_USER_MELODIES) {
    Play(static_cast<u8>(EmsMelodyList[c] + kMelodyIdOffset), mel_vol, kPreviewPriority, 1);
  } else if (t == KCP_LISTINDEX_MELODY || t == KCP_LISTINDEX_MMS_MMSSOUND) {
    hmel1_SetMultiPolyMelodyVolume(MelodyLevel[mel_vol % 6]);
    Flag_For_Yamaha_Play_Continue = 0;
  }
  return LK_CONSUMED;
}

u16 Key(t_me* pp_Me) {
  const u8 key = s_mes.v_KeyInfo;
  const u8 t = DspList.ListType;
  if (s_mes.v_TypeOfPress == EDP_LONG_PRESS) {
    if (key != KBD_KEY_CANCEL) return LK_CONSUMED;
    generate_key_tone(LK_TONE_ACCEPT);
    if (Melodies(t)) StopMelody();
    StopListTimers();
    DspList.ActiveIconCount = 0;
    LK_TRACE(51, "\n\t MCC_TRANSF_SEQUENCE:0x%08x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(pp_Me->p_mcc)));
    return Next(pp_Me);
  }
  switch (key) {
    case KBD_KEY_CLEAR:
    case KBD_KEY_END:
    case KBD_KEY_SOFTKEY2:
      return Back(pp_Me);
    case KBD_KEY_DIGIT:
    case KBD_KEY_SEND:
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT:
      return Choose(pp_Me, key);
    case KBD_KEY_UP:
    case KBD_KEY_DOWN:
      return Move(key);
    case KBD_KEY_VOLUP:
    case KBD_KEY_VOLDOWN:
      return Volume(key);
    default:
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
  }
}

bool CallOrAlert(t_OperationType op) {
  return op == APPI_CALL_USER_ALERT_IND || op == APPI_CALL_MO_SETUP_IND || op == APPI_CALL_DISCONNECT_IND ||
         op == APPI_CALL_ASYNC_DISCONNECT_IND || op == APPI_CALL_NOTIFICATION_IND || op == MOBI_CLK_ALARM_EVENT_IND ||
         op == MAPI_IRMC_INBOX_OBJECT_IND || op == kStkSendSmCnf || op == kStkSendSmErr;
}

// ---- The FM radio's channel list -------------------------------------------------------------------
constexpr u16 kFmLow = DFM_BAND_LOW, kFmHigh = DFM_BAND_HIGH, kFmStep = 5;
constexpr u8 kFmMaxVolume = 10;
constexpr u16 kTextEmpty = 341, kTextMhz = 3211;
enum : u8 { kFmSaveVolume = 0, kFmSaveFreq = 1, kFmSaveIndex = 3, kFmSaveFocus = 5 };

void FmSave(u8 vp_Item, void* pp_Value) { lka_fm1_6write_eeprom(vp_Item, pp_Value, 0); }
void FmTune(u8 vp_Key) {
  if (gv_FmPower_onoff == 1) lka_fm2_0TunningReq(vp_Key, s_mes.v_TypeOfPress);
}
// The highlighted channel becomes the one listened to.
void FmTakeChannel(u8 vp_Key) {
  gv_FmUpperFocus = 0;
  FmSave(kFmSaveFocus, &gv_FmUpperFocus);
  const u16 c = DspList.CurList;
  gv_FmLastSaveIndex = static_cast<u8>(c);
  LK_TRACE(51, "gv_FmLastSaveIndex=%d", gv_FmLastSaveIndex);
  if (c < sizeof ga_fm_channel / sizeof ga_fm_channel[0]) gv_FmLastSaveFreq = ga_fm_channel[c];
  FmSave(kFmSaveIndex, &gv_FmLastSaveIndex);
  FmTune(vp_Key);
}
// The frequency line over the list: "Empty" or the frequency in MHz.
void FmFrequencyLine() {
  char line[32];
  if (gv_FmLastSaveFreq == 0) {
    std::snprintf(line, sizeof line, "%s", reinterpret_cast<const char*>(lk_get_text(kTextEmpty)));
  } else {
    std::snprintf(line, sizeof line, "%u.%02u%s", gv_FmLastSaveFreq / 100u, gv_FmLastSaveFreq % 100u,
                  reinterpret_cast<const char*>(lk_get_text(kTextMhz)));
  }
  const t_Position_t box = lk8_Pos(20, 25, 86, 14);
  ClearScreen(&box);
  lk4_10WriteWindow1(20, 24, 86, 14, 4, reinterpret_cast<const u8*>(line), static_cast<int>(std::strlen(line)), 5, 0, 0,
                     0, 0);
  lk4_9LcdInvalidate(0, 21, LCD_WIDTH, 36, 0, 0);
}
void FmIcon(u16 vp_Id) {
  lk_GetIconInfo(vp_Id);
  lk7_DrawCurrentIcon(1);
}

u16 FmKey(t_me* pp_Me) {
  const u8 key = s_mes.v_KeyInfo;
  const u8 t = DspList.ListType;
  const bool f = gv_FmAdd == 0;
  const bool stays = t == KCP_LISTINDEX_CHECK || t == KCP_LISTINDEX_ALARMDAY || t == KCP_LISTINDEX_CHECK_ALL ||
                     t == KCP_LISTINDEX_PRE_READ_CHECK;
  u16 answer = LK_CONSUMED;
  switch (key) {
    case KBD_KEY_CLEAR:
    case KBD_KEY_END:
    case KBD_KEY_SOFTKEY2:
      generate_key_tone(LK_TONE_ACCEPT);
      StopListTimers();
      DspList.ActiveIconCount = 0;
      answer = Next(pp_Me);
      break;
    case KBD_KEY_DIGIT:
    case KBD_KEY_SEND:
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT: {
      if (ListSelect(&DspList, key, s_mes.v_DigitValue) == 0) {
        generate_key_tone(LK_TONE_REJECT);
        return LK_CONSUMED;
      }
      StopSlides();
      const bool digit = key == KBD_KEY_DIGIT;
      if (digit) {
        lka_fm1_10DisplaySkin();
        DisplayList(&DspList);
        if (f) FmTakeChannel(key);
      }
      if (!(stays || (digit && t == KCP_LISTINDEX_FM_RADIO))) {
        lk_StopTimer(TIMER_LIST_INDEX_ACTIVE);
        DspList.ActiveIconCount = 0;
        answer = Next(pp_Me);
      }
      generate_key_tone(LK_TONE_ACCEPT);
      break;
    }
    case KBD_KEY_UP:
    case KBD_KEY_DOWN:
      generate_key_tone(LK_TONE_ACCEPT);
      StopListTimers();
      lka_fm1_10DisplaySkin();
      DspList.TextSlidingCount = DspList.TempTextCount = 0;
      DspList.TextSlidingWidth = 0;
      ListMove(&DspList, key, 0);
      DspList.ActiveIconCount = 0;
      DisplayList(&DspList);
      if (f) FmTakeChannel(key);
      break;
    case KBD_KEY_LEFT:
    case KBD_KEY_RIGHT:
      if (s_mes.v_TypeOfPress == EDP_LONG_PRESS) {
        generate_key_tone(LK_TONE_ACCEPT);
        gv_FmUpperFocus = 1;
        FmSave(kFmSaveFocus, &gv_FmUpperFocus);
        FmTune(key);  // the radio searches
      } else if (f) {
        gv_FmUpperFocus = 1;
        FmSave(kFmSaveFocus, &gv_FmUpperFocus);
        u16 freq = gv_FmLastSaveFreq;
        if (freq == 0) freq = key == KBD_KEY_LEFT ? kFmHigh : kFmLow;
        freq = static_cast<u16>(key == KBD_KEY_LEFT ? freq - kFmStep : freq + kFmStep);
        if (freq > kFmHigh) freq = kFmLow;
        if (freq < kFmLow) freq = kFmHigh;
        gv_FmLastSaveFreq = freq;
        FmTune(key);
        generate_key_tone(LK_TONE_ACCEPT);
      } else {
        return LK_GO_ON;  // adding a channel: the list instruction runs again
      }
      break;
    case KBD_KEY_VOLUP:
    case KBD_KEY_VOLDOWN: {
      const bool up = key == KBD_KEY_VOLUP;
      if (f && (up ? gv_FmVolumeLevel < kFmMaxVolume : gv_FmVolumeLevel > 0)) {
        const u8 was = gv_FmVolumeLevel;
        gv_FmVolumeLevel = static_cast<u8>(up ? was + 1 : was - 1);
        if (up && was == 0) FmIcon(static_cast<u16>(gv_FmOutputPath + 147));   // sound again
        if (!up && was == 1) FmIcon(static_cast<u16>(gv_FmOutputPath + 149));  // muted
        FmIcon(static_cast<u16>(gv_FmVolumeLevel + 151));
        FmSave(kFmSaveVolume, &gv_FmVolumeLevel);
        if (gv_FmPower_onoff == 1) lka_fm2_2SettingReq();
      }
      generate_key_tone(LK_TONE_ACCEPT);
      break;
    }
    default:
      generate_key_tone(LK_TONE_REJECT);
      break;
  }
  gv_FmCurTunnedFreq = gv_FmLastSaveFreq;
  LK_TRACE(51, "gv_FmCurTunnedFreq=%d", gv_FmCurTunnedFreq);
  FmFrequencyLine();
  FmSave(kFmSaveFreq, &gv_FmLastSaveFreq);
  return answer;
}

// ---- Long lists ------------------------------------------------------------------------------------------
constexpr t_OperationType kDirReadCnf = 0x2A21, kDirReadErr = 0x2A22, kSmpbReadCnf = 0x5109, kSmpbReadErr = 0x510A,
                          kSmsReceiveInd = 0x2723;
constexpr u16 kNoSearch = 0xFFFF;
constexpr std::size_t kSearchRecord = 24;

bool LongMelodies(u8 t) {
  return t == LONGLIST_MBOX_MELODY || t == LONGLIST_MMS_MELODY || t == LONGLIST_DIR_MELODY ||
         t == LONGLIST_DIR_MGN_MELODY;
}
bool LongMessages(u8 t) { return t == LONGLIST_SMS_INBOX || t == LONGLIST_SMS_OUTBOX; }
bool PhonebookAnswer(t_OperationType op) {
  return op == kDirReadCnf || op == kDirReadErr || op == kSmpbReadCnf || op == kSmpbReadErr;
}
void StopLongSlides() {
  lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
  lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
}
// The search window of the message list shown (inbox or outbox).
u16* Window() { return gv_SmsListType == 0 ? InboxSearchStartIndex : OutboxSearchStartIndex; }
u8 g_SearchRecord[kSearchRecord];

bool LongSlideStep() { return SlideStepOf(DspLongList); }

// The preview of a melody long list's current item: a user melody of the sound
// settings' list, else the multimedia sound the item names (at most 36 characters).
void LongPreview() {
  const u8 t = DspLongList.LongListType;
  const u16 c = DspLongList.CurList;
  if (!LongMelodies(t)) return;
  const bool user = t != LONGLIST_MMS_MELODY && c < gv_NbMelody;
  if (t == LONGLIST_MBOX_MELODY && user) {
    PlayUserMelody(c, true);
    return;
  }
  constexpr std::size_t kSoundNameMax = 36;
  std::memset(gv_MMSSoundFileName, 0, sizeof gv_MMSSoundFileName);
  const char* name = lk_GetCurLongListString();
  if (name != nullptr) std::memcpy(gv_MMSSoundFileName, name, strnlen(name, kSoundNameMax));
  if (user) {
    PlayUserMelody(c, true);
  } else {
    Play_MMSSound(gv_MMSSoundFileName);
  }
}

void MoveLong(u16 vp_Key) {
  lk_LongListMove(&DspLongList, vp_Key);
  lk_DisplayLongList(&DspLongList);
}

// The message list's next look-up from the window's start, or 0xFFFF when every row has its name.
u16 NextSearch() {
  u16* w = Window();
  std::memset(g_SearchRecord, 0, sizeof g_SearchRecord);
  w[0] = lka_sms3_85GetMenuIndexToSearch(w[0], w[1], g_SearchRecord);
  return w[0];
}

u16 LongKey(t_me* pp_Me) {
  LongList_t& l = DspLongList;
  const u8 key = s_mes.v_KeyInfo;
  const u8 t = l.LongListType;
  if (s_mes.v_TypeOfPress == EDP_LONG_PRESS) {
    if (key != KBD_KEY_CANCEL) return LK_CONSUMED;
    if (LongMelodies(t)) StopMelody();
    generate_key_tone(LK_TONE_ACCEPT);
    StopLongSlides();
    return Next(pp_Me);
  }
  u16 *cur = nullptr, *first = nullptr;
  lk_GetLongListPtr(t, &cur, &first);
  switch (key) {
    case KBD_KEY_CLEAR:
    case KBD_KEY_END:
    case KBD_KEY_SOFTKEY2:
      if (LongMelodies(t)) StopMelody();
      generate_key_tone(LK_TONE_ACCEPT);
      StopLongSlides();
      *cur = *first = 0;
      return Next(pp_Me);
    case KBD_KEY_UP:
    case KBD_KEY_DOWN:
    case KBD_KEY_VOLUP:
    case KBD_KEY_VOLDOWN: {
      if (!LongMessages(t) || !gv_SmsPhoneInitDone) {
        if (LongMelodies(t)) {
          StopMelody();
          lk_StartTimer(TIMER_USER_DELAY, kPreviewTicks, 1);
        }
        generate_key_tone(LK_TONE_ACCEPT);
        MoveLong(key);
        return LK_CONSUMED;
      }
      u16* w = Window();
      generate_key_tone(LK_TONE_ACCEPT);
      if (!SmsListUpDown(&l, key, &w[0], &w[1]) || (w[0] == 0 && w[1] == 0) || NextSearch() == kNoSearch) {
        MoveLong(key);
        return LK_CONSUMED;
      }
      // The new page needs names: the move waits for the phonebook look-ups.
      lka_dir1_6SendReadReqForSms(0, g_SearchRecord);
      SmsListMoveEvent = key;
      pp_Me->v_MsgToBeRestored = 0;
      return LK_CONSUMED;
    }
    case KBD_KEY_LEFT:
    case KBD_KEY_RIGHT:
      if (!LongMelodies(t)) {
        generate_key_tone(LK_TONE_REJECT);
        return LK_CONSUMED;
      }
      Flag_For_Yamaha_Play_Continue = 1;
      if (key == KBD_KEY_RIGHT && mel_vol < kMaxPreviewVolume) ++mel_vol;
      if (key == KBD_KEY_LEFT && mel_vol > 0) --mel_vol;
      LK_TRACE(51, "EDP_KEY_LEFT(%d)(%d)", mel_vol, smafplaying2);
      return LK_CONSUMED;
    case KBD_KEY_SEND:
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT: {
      if (LongMelodies(t)) StopMelody();
      generate_key_tone(LK_TONE_ACCEPT);
      StopLongSlides();
      *cur = l.CurList;
      *first = l.FirstDspList;
      const t_mcc* m = pp_Me->p_mcc;
      if (m->p_link == nullptr || (LongMessages(t) && key == KBD_KEY_SOFTKEY1)) return Next(pp_Me);
      gv_sms_option_from_list = false;
      LK_TRACE(51, "\n\t MCC_SEQUENCE:0x%08x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m->p_link)));
      pp_Me->p_mcc = static_cast<const t_mcc*>(m->p_link);
      return LK_GO_ON;
    }
    default:
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
  }
}
}  // namespace

u16 InboxSearchStartIndex[2] = {kNoSearch, kNoSearch}, OutboxSearchStartIndex[2] = {kNoSearch, kNoSearch};
u16 SmsListMoveEvent;

// ---- Building -------------------------------------------------------------------------------------

u16 MCFN_MCC_SET_LIST(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  DspList.TotalPos = lk8_Pos(static_cast<s16>(m->v_attrib1), static_cast<s16>(m->v_attrib2),
                             static_cast<s16>(m->v_attrib3), static_cast<s16>(m->v_attrib4));
  DspList.FrameStyle = KCP_FRAMESTYLE_NONE;
  DspList.Scrollbar.Type = KDX_SCROLLBAR_BAR;
  return Next(pp_Me);
}

u16 MCFN_MCC_CREATE_LIST(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  // A list left by an earlier screen gives its items back first.
  List_ListDestroy(&DspList);
  CreateList(&DspList, m->v_attrib1, static_cast<u8>(m->v_attrib2 & 0xFF), static_cast<u8>(m->v_attrib3 & 0xFF));
  return Next(pp_Me);
}

u16 MCFN_MCC_ADD_LIST(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  if (m->v_attrib2 == LK_LIST_ADD_TEXT || m->v_attrib2 == LK_LIST_ADD_VALUE)
    AddList(&DspList, m->v_attrib1, static_cast<u8>(m->v_attrib2), lk_get_text(m->v_attrib4), 0);
  else if (m->v_attrib2 == LK_LIST_ADD_ICON)
    AddList(&DspList, m->v_attrib1, LK_LIST_ADD_ICON, nullptr, static_cast<u8>(m->v_attrib4 & 0xFF));
  return Next(pp_Me);
}

u16 MCFN_MCC_SET_CURLIST(t_me* pp_Me) {
  SetCurList(pp_Me->p_mcc->v_attrib1);
  return Next(pp_Me);
}

// ---- Showing and the wait ---------------------------------------------------------------------

u16 MCFN_MCC_DISP_LIST(t_me* pp_Me) {
  List_t& l = DspList;
  SetListComponent(&l);
  l.stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
  if (l.ListType == KCP_LISTINDEX_PRE_READ_CHECK && l.pList != nullptr) {
    // The pre-read list shows the security application's privacy marks.
    constexpr u8 kPrivacyBit[] = {0, 5, 6, 7, 3, 4};
    for (u16 i = 0; i < l.NumberOfList && i < sizeof kPrivacyBit; ++i)
      l.pList[i].state = static_cast<u8>((gv_PrivacyAll >> kPrivacyBit[i]) & 1);
  }
  DisplayList(&l);
  const u8 t = l.ListType;
  u8 state = MCC_NAVIG_LIST_CHECK;
  if (t == KCP_LISTINDEX_NONE || t == KCP_LISTINDEX_NUMBER || t == KCP_LISTINDEX_T9MENU) {
    l.ActiveIconCount = 0;
    state = MCC_NAVIG_LIST_NUMBER;
  } else if (t == KCP_LISTINDEX_USER_IMAGE) {
    state = MCC_NAVIG_LIST_NUMBER;
  } else if (t == KCP_LISTINDEX_RADIO || t == KCP_LISTINDEX_AMPM_RADIO) {
    state = MCC_NAVIG_LIST_RADIO;
  } else if (Melodies(t) || Tones(t)) {
    const u32 delay = t == KCP_LISTINDEX_MMS_MMSSOUND ? kMmsPreviewTicks
                      : t == KCP_LISTINDEX_SET_TONE   ? kTonePreviewTicks
                                                      : kPreviewTicks;
    lk_StartTimer(TIMER_USER_DELAY, delay, 1);
    if (t != KCP_LISTINDEX_SET_TONE) mel_vol = lk8_PreviewVolume();
    state = MCC_NAVIG_LIST_RADIO;
  } else if (t == KCP_LISTINDEX_FM_RADIO) {
    l.ActiveIconCount = 0;
    state = MCC_NAVIG_LIST_FM_RADIO;
  }
  pp_Me->v_State = state;
  lk2_set_keyboard(t == KCP_LISTINDEX_FM_RADIO ? kKeypadFmList : kKeypadList);
  lk6_look_list_register();
  pp_Me->v_MsgToBeRestored = LK_LIST_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_NAVIG_LIST(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (!SlideStep() && IsTimer(TIMER_USER_DELAY)) {
      StopMelody();
      Preview();
    }
    return LK_CONSUMED;
  }
  if (IsKey()) return Key(pp_Me);
  const t_OperationType op = s_mes.v_OperationType;
  if (IsInd()) {
    if (CallOrAlert(op)) {
      StopListTimers();
      lk_StopTimer(TIMER_USER_DELAY);
      StopMelody();
      LK_TRACE(51, "NAVIG_LIST, IND:%x", static_cast<unsigned>(op));
      return ResetStoring();
    }
    if (op == APPI_NET_NO_REGISTRATION_IND) {
      if (lkv_gv_Count_NoRegi_IND() == 1) StopMelody();
      StopListTimers();
      lk_StopTimer(TIMER_USER_DELAY);
    }
    return ResetStoring();
  }
  if (op == APPI_CALL_DISCONNECT_CNF || op == APPI_CALL_DISCONNECT_ERR) return ResetStoring();
  return KeepForLater();
}

u16 MCFN_MCC_NAVIG_LIST_FM(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    if (!SlideStep() && IsTimer(TIMER_USER_DELAY)) {
      lka_fm2_1PowerOnOffReq();
      lka_fm2_2SettingReq();
      return LK_GO_ON;  // the list instruction runs again
    }
    return LK_CONSUMED;
  }
  if (IsKey()) return FmKey(pp_Me);
  const t_OperationType op = s_mes.v_OperationType;
  if (IsInd()) return ResetStoring();
  if (op == HFM_FREQTUNNING_CNF) {
    // The radio locked a frequency.
    const auto* m = static_cast<const t_MsgHeader*>(s_mes.v_Inparam);
    if (m != nullptr && m->v_Length >= sizeof(t_hfm_FreqTunning_Cnf)) {
      t_hfm_FreqTunning_Cnf c;
      std::memcpy(&c, m, sizeof c);
      gv_FmLastSaveFreq = c.v_LockedFreq;
    }
    FmFrequencyLine();
    lka_fm2_1PowerOnOffReq();
    lka_fm2_2SettingReq();
    LK_TRACE(51, "EVENT Locked Freq: %d", gv_FmLastSaveFreq);
    FmSave(kFmSaveFreq, &gv_FmLastSaveFreq);
    return LK_CONSUMED;
  }
  if (op == APPI_CALL_DISCONNECT_CNF || op == APPI_CALL_DISCONNECT_ERR) return ResetStoring();
  return KeepForLater();
}

u16 MCFN_MCC_LONG_LIST(t_me* pp_Me) {
  LongList_t& l = DspLongList;
  lk_SetLongList(&l);
  l.stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
  lk_DisplayLongList(&l);
  const u8 t = l.LongListType;
  pp_Me->v_State = t == LONGLIST_SMS_INBOX    ? MCC_LONG_LIST_SMS_INBOX_S
                   : t == LONGLIST_SMS_OUTBOX ? MCC_LONG_LIST_SMS_OUTBOX_S
                                              : MCC_LONG_LIST_S;
  if (LongMelodies(t)) {
    lk_StartTimer(TIMER_USER_DELAY, kPreviewTicks, 1);
    mel_vol = lk8_PreviewVolume();
  }
  lk2_set_keyboard(kKeypadList);
  lk6_look_longlist_register();
  pp_Me->v_MsgToBeRestored = LK_LIST_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_LONG_LIST_S(t_me* pp_Me) {
  const u8 t = DspLongList.LongListType;
  if (s_mes.v_IsTimer) {
    if (!LongSlideStep() && IsTimer(TIMER_USER_DELAY)) {
      StopMelody();
      LongPreview();
    }
    return LK_CONSUMED;
  }
  const t_OperationType op = s_mes.v_OperationType;
  if (LongMessages(t) && pp_Me->v_MsgToBeRestored == 0) {
    // A move waits for its names: only the phonebooks' answers go on.
    if (PhonebookAnswer(op)) return lk8_HandlePhonebookReadCnfErr(&s_mes, pp_Me);
    if (IsKey()) return LK_CONSUMED;
    return KeepForLater();
  }
  if (IsKey()) return LongKey(pp_Me);
  if (!IsInd()) {
    if (LongMessages(t) && PhonebookAnswer(op)) return lk8_HandlePhonebookReadCnfErr(&s_mes, pp_Me);
    if (op == APPI_CALL_DISCONNECT_CNF || op == APPI_CALL_DISCONNECT_ERR) return ResetStoring();
    return KeepForLater();
  }
  if (op == kSmsReceiveInd) return t == LONGLIST_SMS_INBOX ? ResetStoring() : LK_CONSUMED;
  if (op == APPI_CALL_ASYNC_DISCONNECT_IND && LongMessages(t)) {
    // The call that interrupted the message list ended: the copy of the list stored meanwhile
    // gives way to this one, kept as the screen to come back to.
    const u8 place = lk6_IsStateStored(LK_CTX_NOCALL, pp_Me->v_State);
    if (place != 0) lk6_ClearOneContext(LK_CTX_NOCALL, place);
    return lk6_RunUserOperation(MSG_SAVE_NOCALL_PASS, &s_mes);
  }
  if (op == APPI_CALL_USER_ALERT_IND) hmel1_21SendStopMessage(0, 3);
  return ResetStoring();
}

u8 lk8_HandlePhonebookReadCnfErr(t_mes* pp_Mes, t_me* pp_Me) {
  const t_OperationType op = pp_Mes->v_OperationType;
  u16* w = Window();
  const u16 searched = w[0];
  const u8 kind = gv_SmsListType == 0 ? 0 : 1;
  auto rp = [pp_Mes](u16 vp_Request) {
    const t_mcc request{MCC_ICFBSRP, 5, vp_Request, 12, 0, nullptr, 0};
    if (rp_func f = rp_func_tab[5]) f(pp_Mes->v_Inparam, pp_Mes->v_MessageType, &request);
  };
  auto tasks = [] {
    const t_mcc phonebook{MCC_ICFBSRP, 5, 65, 0, 0, nullptr, 0}, messages{MCC_ICFBSRP, 8, 40, 0, 0, nullptr, 0};
    if (task_func f = task_func_tab[5]) f(&phonebook);
    if (task_func f = task_func_tab[8]) f(&messages);
  };
  u32 memory = 0;  // the phonebook of the next look-up
  bool found = false;
  if (op == kDirReadCnf) {
    if (searched == kNoSearch) tra1_assert(__FILE__, __LINE__, "start", "phonebook answer without a look-up");
    rp(0);
    tasks();
    found = true;
  } else if (op == kDirReadErr) {
    rp(0);
    memory = 1;  // not in the SIM: the same number in the handset's phonebook
  } else if (op == kSmpbReadCnf) {
    rp(15);
    tasks();
    found = true;
    memory = 1;
  } else if (op == kSmpbReadErr) {
    rp(15);
    lka_sms3_84SearchSameNumAndPutName(kind, searched, nullptr);  // in neither: searched, no name
  } else {
    return 1;
  }
  if (found && searched != kNoSearch) {
    // A row the answer's handling left unmarked would be looked up for ever: it counts as searched.
    std::memset(g_SearchRecord, 0, sizeof g_SearchRecord);
    if (lka_sms3_85GetMenuIndexToSearch(searched, searched, g_SearchRecord) == searched)
      lka_sms3_84SearchSameNumAndPutName(kind, searched, nullptr);
  }
  if (NextSearch() == kNoSearch) {
    // The first page's look-ups move nothing: the current row takes its name here.
    if (lk_LongListMove(&DspLongList, SmsListMoveEvent) == 0 && SmsListMoveEvent == 0)
      lk_SetDspLonglistItem(&DspLongList);
    lk_DisplayLongList(&DspLongList);
    pp_Me->v_MsgToBeRestored = LK_LIST_REPLAY;
  } else {
    lka_dir1_6SendReadReqForSms(memory, g_SearchRecord);
    pp_Me->v_MsgToBeRestored = 0;
  }
  return 1;
}

// The messaging application's box list (its box-list task calls it): every stored view of a
// message list is forgotten (backing out of the list never returns into an old one), the box is
// put in the long list over (0, 21)-(128, 111) at its remembered position with the box's count,
// and the first page's rows are looked up in the phonebooks (SIM first), the answers coming while
// the list is shown; once every row has its name the list is drawn again.
void lk8_PutMessageBox(u8 vp_Box) {
  constexpr u8 kCtxStacks[] = {LK_CTX_INCALL, LK_CTX_NOCALL};
  constexpr u8 kViews[] = {MCC_LONG_LIST_SMS_INBOX_S, MCC_LONG_LIST_SMS_OUTBOX_S};
  for (const u8 stack : kCtxStacks)
    for (const u8 view : kViews)
      if (const u8 place = lk6_IsStateStored(stack, view); place != 0) lk6_ClearOneContext(stack, place);
  const bool inbox = vp_Box == 0;
  gv_SmsListType = inbox ? 0 : 1;
  constexpr u16 kInboxTitle = 1390, kOutboxTitle = 1391;
  Reg_Draw_Title(lk_get_text(inbox ? kInboxTitle : kOutboxTitle), TITLE_FILLBOX1, 0);
  const u16 n = inbox ? lka_sms2_40GetTotalNumMsgInbox() : lka_sms2_40GetTotalNumMsgOutbox();
  const t_Position_t area = lk8_Pos(0, 21, 128, 90);
  lk_PutLongList(&DspLongList, inbox ? LONGLIST_SMS_INBOX : LONGLIST_SMS_OUTBOX, nullptr, n,
                 inbox ? InboxCurrentList : OutboxCurrentList, inbox ? InboxFirstDspList : OutboxFirstDspList);
  lk_SetLongListExtInfo(&DspLongList, &area, KCP_FRAMESTYLE_NONE, KDX_SCROLLBAR_BAR);
  u16* w = Window();
  w[0] = w[1] = kNoSearch;
  if (n == 0 || !gv_SmsPhoneInitDone) return;
  constexpr u16 kPageRows = 6;
  const u16 rows = n < kPageRows ? n : kPageRows;
  const u16 first = DspLongList.FirstDspList;
  w[0] = first;
  w[1] = static_cast<u16>(first + rows - 1 < n ? first + rows - 1 : n - 1);
  SmsListMoveEvent = 0;  // no move waits: the answers only put the names
  if (NextSearch() != kNoSearch) lka_dir1_6SendReadReqForSms(0, g_SearchRecord);
}

u16 lk8_MessageBoxCurrent(u8 vp_Box) { return vp_Box == 0 ? InboxCurrentList : OutboxCurrentList; }
// The list's page follows the row when the list is shown again (lk_SetLongList).
void lk8_SetMessageBoxCurrent(u8 vp_Box, u16 vp_Row) { (vp_Box == 0 ? InboxCurrentList : OutboxCurrentList) = vp_Row; }

void lk8_PutViewText(const char* pp_Text) {
  lk3_0InitEditBuffer();
  lk3_1SetEditBufferPosition(LK3_FIRST);
  lk3_2WriteEditBuffer(pp_Text);
}

// ---- Release and the jump on the current item ----------------------------------------------------

u16 MCFN_MCC_RELEASE_LIST(t_me* pp_Me) {
  if (BackStops(DspList.ListType)) hmel1_21SendStopMessage(0, 3);
  StopListTimers();
  List_Destroy(&DspList);
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  return Next(pp_Me);
}

u16 MCFN_MCC_TRANSF_CURLIST(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  if (DspList.CurList == m->v_attrib1 && m->p_link != nullptr) {
    LK_TRACE(51, "\n\t MCC_TRANSF_CURLIST_SEQUENCE:0x%08x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m)));
    pp_Me->p_mcc = static_cast<const t_mcc*>(m->p_link);
    return LK_GO_ON;
  }
  pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
  return Next(pp_Me);
}

// ---- The list element of a stored screen -------------------------------------------------------

static_assert(sizeof(LongList_t) <= sizeof(t_UserData), "a long list fits a restore slot's record");

u8 lk6_look_longlist_register() {
  const t_UserData r{};
  return lk6_RegisterRestoreProc(RESTORE_LONGLIST, &r, lk6_look_longlist_store, lk6_look_longlist_restore,
                                 lk6_look_longlist_destroy);
}

void lk6_look_longlist_store(void* pp_Data) {
  StopLongSlides();
  std::memcpy(pp_Data, &DspLongList, sizeof DspLongList);
  DspLongList = LongList_t{};
}

namespace {
// The media store's directories of the pictures and of the sounds the media
// lists name.
constexpr u16 kMediaImageDir = 16, kMediaSoundDir = 18;
constexpr u16 kMediaNameMax = 64;  // characters of a name looked up in the store

// Whether the list's current item names a protected object of the media
// store (a list of pictures or sounds; a name too long for the store is none).
bool ProtectedItem(const LongList_t& l) {
  u16 dir;
  switch (l.LongListType) {
    case LONGLIST_MBOX_IMAGE:
    case LONGLIST_MMS_IMAGE:
      dir = kMediaImageDir;
      break;
    case LONGLIST_MBOX_MELODY:
    case LONGLIST_MMS_MELODY:
    case LONGLIST_DIR_MELODY:
    case LONGLIST_DIR_MGN_MELODY:
      dir = kMediaSoundDir;
      break;
    default:
      return false;
  }
  if (l.DspData == nullptr) return false;
  // The counted UCS-2 name: its length first.
  u16 name[1 + kMediaNameMax + 2] = {};
  const u16 n = UTF8Decode(reinterpret_cast<const u8*>(l.DspData), name + 1,
                           static_cast<u16>(strnlen(l.DspData, LK_LONGLIST_TEXT_MAX)), kMediaNameMax + 2);
  if (n > kMediaNameMax) return false;
  name[0] = n;
  return n > 0 && mmscommon0_53TFSDRMCheck(dir, name);
}
}  // namespace

void lk6_look_longlist_restore(void* pp_Data) {
  std::memcpy(&DspLongList, pp_Data, sizeof DspLongList);
  std::memset(pp_Data, 0, sizeof DspLongList);
  LongList_t& l = DspLongList;
  // A message list whose count changed meanwhile is put again from the application's count and drawn.
  if (LongMessages(l.LongListType)) {
    const u16 n =
        l.LongListType == LONGLIST_SMS_INBOX ? lka_sms2_40GetTotalNumMsgInbox() : lka_sms2_40GetTotalNumMsgOutbox();
    if (n != l.nbList) {
      void* data = l.ListData;
      l.ListData = nullptr;  // the application's list stays
      lk_PutLongList(&l, l.LongListType, data, n, l.CurList, l.FirstDspList);
      lk_SetLongList(&l);
      lk_DisplayLongList(&l);
      return;
    }
  }
  // A protected picture or sound slides in its own colour.
  lk_SetActiveLongListStyle(&l, ProtectedItem(l) ? LK_SLIDE_TEXT_PROTECTED : LK_SLIDE_TEXT_NORMAL);
}

void lk6_look_longlist_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType) {
  if (vp_Mode != LK_DESTROY_CLEAR) return;
  lk_DestroyLongList(vp_ClearType == LK_CLEAR_TYPE_CURRENT ? &DspLongList : static_cast<LongList_t*>(pp_Data));
}

static_assert(sizeof(List_t) <= sizeof(t_UserData), "a list fits a restore slot's record");

u8 lk6_look_list_register() {
  const t_UserData r{};
  return lk6_RegisterRestoreProc(RESTORE_LIST, &r, lk6_look_list_store, lk6_look_list_restore, lk6_look_list_destroy);
}

void lk6_look_list_store(void* pp_Data) {
  StopListTimers();
  lk_StopTimer(TIMER_TITLE_SLIDING);
  std::memcpy(pp_Data, &DspList, sizeof DspList);
  DspList = List_t{};
}

void lk6_look_list_restore(void* pp_Data) {
  std::memcpy(&DspList, pp_Data, sizeof DspList);
  std::memset(pp_Data, 0, sizeof DspList);  // the items are the shown list's again
  lk8_StartListSlide(&DspList);
}

void lk6_look_list_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType) {
  if (vp_Mode != LK_DESTROY_CLEAR) return;
  List_t* l = vp_ClearType == LK_CLEAR_TYPE_CURRENT ? &DspList : static_cast<List_t*>(pp_Data);
  const u16 cur = l->CurList;
  List_Destroy(l);
  l->CurList = cur;
}
