// Melody player: the request functions, the monophonic player that fills the
// DSP's ten-slot tone buffer, vibrator pattern timing, tone levels per organ,
// the amplifier around tones, the melody audio session and the acoustic-shock
// volume ramp of incoming-call melodies.
#include <cstring>

#include "bai.h"
#include "dpw0sleep.h"
#include "din0init.h"
#include "dspif.h"
#include "hauif.h"
#include "henif.h"
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "hfm.h"
#include "hmel_priv.h"
#include "rtkconf.h"

// Turns start and stop requests into messages for two player instances: instance 0 plays audio,
// instance 1 the vibrator. A start fills a record and walks the melody's 32-bit words. Audio words
// become slots of this ten-slot ring, which is filled once completely and then refilled five slots
// at a time as the DSP acknowledges each half, while vibrator words become timer steps.
// s_hm_MelodyInProgress records which of generator, session and vibrator are in use, and the
// ending treatment clears those marks, closes the session and moves the queue on. The buffer has
// to be filled before the session opens, because opening it is what starts the first sequence.
t_mel_notes_buffer s_mel_notes_buf;
u8 gv_SmsSosExecute = 0;  // hmel.h
u8 v_DSP_Melody_ID = 0;
u8 v_Melody_ID = 0;
u8 s_hm_MelodyInProgress = 0;
// The next level the shock ramp will send. It rests at 1, so a ramp that is finished or cancelled
// has to put it back there.
u16 v_mel_Acoustic_Shock_volume = 1;
u8 v_Is_Acoustic_Shock_Mel = 0;
// Set when a new sequence is ready in the buffer while the generator still owns the previous one;
// the ending treatment then starts it instead of closing the session.
u8 v_mel_StartPending = 0;
u8 v_mel_requested_volume = 0;

u8 v_tat_Audio_Test = 0;
u8 mmi_quiet_mode_onoff = 0;
u8 Flag_For_Yamaha_Play_Continue = 0;
// One-shot mark, consumed by whichever runs first: hmel1_20SendStartMessageExt, which turns it
// into the shock-ramp mark, or hmel1_GetMultiPolyMelodyVolume, which lowers the first volume.
u8 gv_incomingMelody_Playing = 0;
u8 v_hmel_melody_priority = 0;
// While set, vibrator starts are dropped without a report. The temperature check sets and clears
// it.
u8 v_mel_DeactivateVibrator = 0;
u8 v_MelodyVolume_save_for_loud = 0;
u8 v_MelodyVolume_save_for_ear = 0;
u8 v_mel_IncomingRequestedLevel = 0;
u8 gv_StRepeatTone = 0;

namespace {
const t_hmel_LookQueries* p_hmel_LookQueries = nullptr;  // the engine's answers, once it has started
// Without an answer from the engine the folder counts as closed, so an incoming ring melody then
// gets the reduced first volume.
bool hmel_FolderClosed() {
  return p_hmel_LookQueries == nullptr || p_hmel_LookQueries->p_FolderClosed == nullptr ||
         p_hmel_LookQueries->p_FolderClosed();
}
// Without an answer no flag is set, so the EMS melodies are not held back.
u32 hmel_LookFlags() {
  return p_hmel_LookQueries != nullptr && p_hmel_LookQueries->p_LookFlags != nullptr ? p_hmel_LookQueries->p_LookFlags()
                                                                                     : 0;
}
}  // namespace

// Only the pointer is kept, so the structure must outlive its use here.
void hmel_SetLookQueries(const t_hmel_LookQueries* sp_Queries) { p_hmel_LookQueries = sp_Queries; }

namespace {

// GENERATOR stays set from the moment a tone sequence is requested until its end is treated.
// SESSION is set when the open request is sent, not when the session has opened, so a second
// melody arriving in between does not ask for another one.
constexpr u8 MEL_BIT_GENERATOR = 0x80, MEL_BIT_SESSION = 0x20, MEL_BIT_VIBRATOR = 0x10, MEL_BIT_02 = 0x02;

u8 v_mel_notes_buf_size = 0;  // the slot being filled
u8 v_mel_buffer_empty = 1;    // 1 until the first ten slots are filled
// Keeps the end timer from being started twice for one ending; the ending treatment clears it.
u8 v_mel_EndingtreatTimerstart = 0;
// Remembers that this player asked for the handsfree organ, so the default organ is requested only
// when there is something to undo.
u8 v_mel_HandsfreeOnOff = 0;
u8 v_hmel_PlayingShort = 0;                               // the current tone is a short one
u32 v_mel_AcousticShockTicks = MEL_ACOUSTIC_SHOCK_TICKS;  // the running ramp's step

// The user melody of the parameter store (33 words, the last always an end word).
inline constexpr std::size_t MEL_USER_WORDS = hee_MelodyParam::a_hee_OperatorMelody::length / 4;
u32 a_mel_UserMelody[MEL_USER_WORDS + 1];

// Repeat counters by the repeat word's position (nested repeats keep their own).
struct RepeatCounter {
  // The address of the repeat word identifies the counter; null marks a free entry.
  const u32* word;
  u8 left;
};
// First index is the player (0 audio, 1 vibrator), second one of four repeats that can be open at
// once. A fifth finds no free counter and is passed over.
RepeatCounter a_mel_Repeat[2][4];

// The ring volume is three bits of a big-endian word, bits 17 to 19. A word 0x000A0000 gives 5. A
// missing block gives 4, and 0 makes the start request drop most level 5 melodies.
u8 hmel1_RingVolume() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(0x0F01);
  if (p == nullptr) return 4;
  u32 w = (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  return static_cast<u8>((w >> 17) & 7);
}

bool hmel1_QuietPasses(u8 vp_Id) {
  switch (vp_Id) {
    case 70:
    case 71:
    case 72:
    case 73:
    case 79:
    case 80:
    case 88:
    case 89:
    case 151:
      return true;
    default:
      return false;
  }
}

// Play mode of a polyphonic melody by its identifier.
u8 hmel1_76GetPlayMode(u8 vp_Id) {
  if (vp_Id >= 1 && vp_Id <= 8) return 0;
  // Reading the mode of melody 134 uses up gv_StRepeatTone: a second call for the same start would
  // answer 1 instead of 0, so ask once and keep the result.
  if (vp_Id == 134 && gv_StRepeatTone) {
    gv_StRepeatTone = 0;  // played once this time only
    return 0;
  }
  if (vp_Id >= 129 && vp_Id <= 137) return 1;
  if (vp_Id == 0 || vp_Id == 117 || vp_Id == 151 || (vp_Id >= 9 && vp_Id <= 38)) return 0;
  return 1;
}

// Also rearms v_mel_buffer_empty, so the next fill runs through all ten slots before the tone is
// started.
void hmel1_ResetBuffer() {
  std::memset(&s_mel_notes_buf, 0, sizeof s_mel_notes_buf);
  v_mel_notes_buf_size = 0;
  v_mel_buffer_empty = 1;
}

// Durations go to the DSP in 20 ms units: 50 ms becomes 2. Anything under 20 ms becomes 1, because
// 0 is the end mark, and the cap of 0x7FFF keeps bit 15 free for the acknowledgement flag.
u16 hmel1_Units(u32 vp_Ms) {
  u32 u = vp_Ms / 20;
  return static_cast<u16>(u == 0 ? 1 : (u > 0x7FFF ? 0x7FFF : u));
}

// Writes one rest or note into the current slot without moving the slot index. The low 16 bits are
// the duration in ms; a top byte of 0 means a rest, otherwise bits 16 to 30 less one are the note.
// For example 0x80050064 is note index 4 for 100 ms, so ack_tone becomes 5.
void hmel1_WriteSlot(t_hmel_melo* pp_Rec, u32 vp_Word) {
  t_mel_notes_buf& s = s_mel_notes_buf.a_Slot[v_mel_notes_buf_size];
  std::memset(&s, 0, sizeof s);
  s.ampl_input = 0x7FFF;
  const u32 v_Ms = vp_Word & 0xFFFF;
  if ((vp_Word >> 24) != 0) {
    const u16 v_Note = static_cast<u16>(((vp_Word >> 16) & 0x7FFF) - 1);
    // Volume 0 gives level 0, so the notes keep their timing but are silent.
    const u32 v_Level =
        pp_Rec->v_hm_volume == 0 ? 0 : hmel1_31CtrlSetTones(pp_Rec->v_hm_CurrentMelody, pp_Rec->v_hm_volume);
    // A note outside the table leaves the three partials at zero, so it plays as a rest of the
    // same length.
    if (v_Note < MEL_NB_NOTES) {
      const t_hmel_NoteDescription& d = a_hmel_NotesAudioDescription[v_Note];
      u16* fields[3][3] = {{&s.cos_omega_1, &s.sin_omega_1, &s.ampl_1},
                           {&s.cos_omega_2, &s.sin_omega_2, &s.ampl_2},
                           {&s.cos_omega_3, &s.sin_omega_3, &s.ampl_3}};
      for (int p = 0; p < 3; ++p) {
        *fields[p][0] = static_cast<u16>(d.a_Cos[p]);
        *fields[p][1] = static_cast<u16>(d.a_Sin[p]);
        // A partial without a cosine or sine is unused and gets no amplitude. The table's
        // amplitude is a percentage of the level: level 4096 at 50 gives 2048, while 36864 at 100
        // exceeds full scale and is cut to 0x7FFF.
        u32 a = (d.a_Cos[p] == 0 || d.a_Sin[p] == 0) ? 0 : v_Level * d.a_Ampl[p] / 100;
        *fields[p][2] = static_cast<u16>(a > 0x7FFF ? 0x7FFF : a);  // a Q15 level holds at most full scale
      }
    }
  }
  s.ack_tone = hmel1_Units(v_Ms);
}

void hmel1_32StartTone() {
  if (s_hm_MelodyInProgress & MEL_BIT_GENERATOR) {
    // The previous sequence has not ended yet: start when it has.
    v_mel_StartPending = 1;
    return;
  }
  // Marked before the DSP is called, so another start before this sequence ends becomes pending.
  s_hm_MelodyInProgress |= MEL_BIT_GENERATOR;
  dspif_StartTone(MEL_NB_SLOTS, reinterpret_cast<u16*>(&s_mel_notes_buf));
}

// Handles a repeat word; returns the next word pointer.
const u32* hmel1_Repeat(t_hmel_melo* pp_Rec, u8 vp_Inst, const u32* pp_Word, bool* pp_End) {
  // A repeat word holds the count in bits 16 to 23 and the number of words to go back in the low
  // 16. A distance of 0, or one reaching before the melody's first word, goes to the first word.
  const u32 w = *pp_Word;
  const u32 v_Count = (w >> 16) & 0xFF, v_Back = w & 0xFFFF;
  const u32* v_Target = v_Back == 0 || v_Back > static_cast<u32>(pp_Word - pp_Rec->p_hm_MelStart)
                            ? pp_Rec->p_hm_MelStart
                            : pp_Word - v_Back;
  if (v_Count == 0xFF) {
    // An endless repeat would keep a SIM-toolkit melody without a duration from ending, so there
    // it counts as the end of the melody.
    if (pp_Rec->v_hm_StkMelody && pp_Rec->v_hm_STKDurationIsDefault) {
      *pp_End = true;
      return pp_Word;
    }
    return v_Target;
  }
  RepeatCounter* v_Free = nullptr;
  for (RepeatCounter& c : a_mel_Repeat[vp_Inst]) {
    if (c.word == pp_Word) {
      // The first visit jumps back and stores count - 1, so a count of 3 gives three jumps and the
      // passage plays four times. The visit that finds 0 frees the counter, which lets an
      // enclosing repeat run this one again from its full count.
      if (c.left > 0) {
        --c.left;
        return v_Target;
      }
      c.word = nullptr;
      return pp_Word + 1;
    }
    if (c.word == nullptr && v_Free == nullptr) v_Free = &c;
  }
  // A count of 0, or a nesting deeper than the counters allow, plays on as if the repeat word were
  // not there.
  if (v_Count == 0 || v_Free == nullptr) return pp_Word + 1;
  *v_Free = {pp_Word, static_cast<u8>(v_Count - 1)};
  pp_Rec->v_hm_CurrentRep = true;
  return v_Target;
}

// Vibrator: one step per word.
void hmel1_PlayVibrator(t_hmel_melo* pp_Rec) {
  // The guard bounds the walk, since an endless repeat around nothing but repeat words would
  // otherwise never leave this loop.
  for (int guard = 0; guard < 1024 && pp_Rec->p_hm_MelPtr != nullptr; ++guard) {
    const u32* p = pp_Rec->p_hm_MelPtr;
    const u8 v_Cmd = static_cast<u8>(*p >> 24);
    if (v_Cmd == 0xFE) {
      bool v_End = false;
      pp_Rec->p_hm_MelPtr = hmel1_Repeat(pp_Rec, 1, p, &v_End);
      // When the repeat reports the end, control drops past the step branch to the ending code
      // below.
      if (!v_End) continue;
    } else if (v_Cmd != 0xFF && v_Cmd != 0xFD) {
      pp_Rec->p_hm_MelPtr = p + 1;
      const u32 v_Ms = *p & 0xFFFF;
      // Converts ms to timer ticks of about 9.23 ms, rounded up by one: 100 ms gives 21, halved to
      // 10, plus 1, so 11 ticks. The extra tick also keeps a zero duration from asking for a zero
      // timer. Its expiry brings hmel0_VibratorStep back here for the next word.
      hmel_StartTimer(1, MEL_TIM_VIBRATOR_STEP, (v_Ms * 1000 / 4615) / 2 + 1);
      return;
    }
    if (v_Cmd == 0xFD) hmel_StopTimer(1, MEL_TIM_VIBRATOR_STEP);
    pp_Rec->v_hm_EndMelody = true;
    hmel1_38MelodyEndingTreatment(pp_Rec, MEL_ORGAN_VIBRATOR);
    return;
  }
}

// Audio: fills slots until the half being filled is complete.
void hmel1_3PlayMel(t_hmel_melo* pp_Rec) {
  // Stops at the end of a half, at an end word or at the guard's limit, which bounds melodies that
  // loop without producing a slot.
  for (int guard = 0; guard < 4096 && pp_Rec->p_hm_MelPtr != nullptr && !pp_Rec->v_hm_EndMelody; ++guard) {
    const u32* p = pp_Rec->p_hm_MelPtr;
    const u8 v_Cmd = static_cast<u8>(*p >> 24);
    if (v_Cmd == 0xFE) {
      bool v_End = false;
      pp_Rec->p_hm_MelPtr = hmel1_Repeat(pp_Rec, 0, p, &v_End);
      if (!v_End) continue;
    }
    // The pointer stays on this word and no end slot is written; the tone is simply stopped at the
    // DSP.
    if (v_Cmd == 0xFD) {
      dspif_StopTone();
      return;
    }
    if (v_Cmd == 0xFF || v_Cmd == 0xFE) {
      if (v_Cmd == 0xFF && pp_Rec->v_hm_StkMelody && !pp_Rec->v_hm_STKDurationIsDefault) {
        // A SIM-toolkit melody with a duration starts again until its timer ends.
        const u32* s = pp_Rec->p_hm_MelStart;
        // A leading rest is skipped on the restart so that the repetitions follow closely. It is
        // kept when the end word comes right after it, since skipping it would leave nothing but
        // the end word to loop on.
        if ((*s >> 24) == 0 && (s[1] >> 24) != 0xFF) ++s;
        pp_Rec->p_hm_MelPtr = s;
        continue;
      }
      // An ack_tone of 0 marks the end of the sequence. The memset stops one u16 short because
      // ack_tone has just been written separately.
      s_mel_notes_buf.a_Slot[v_mel_notes_buf_size].ack_tone = 0;
      std::memset(&s_mel_notes_buf.a_Slot[v_mel_notes_buf_size], 0, sizeof(t_mel_notes_buf) - sizeof(u16));
      v_mel_notes_buf_size = static_cast<u8>((v_mel_notes_buf_size + 1) % MEL_NB_SLOTS);
      pp_Rec->v_hm_EndMelody = true;
      // A melody shorter than ten slots ends before the first fill is complete, so the tone is
      // started here. Without an open session nothing starts yet: the session's DSP function will
      // do it.
      if (v_mel_buffer_empty) {
        v_mel_buffer_empty = 0;
        if (s_hm_MelodyInProgress & MEL_BIT_SESSION) hmel1_32StartTone();
      }
      // The ending treatment stops this timer when it runs.
      if (!v_mel_EndingtreatTimerstart) {
        v_mel_EndingtreatTimerstart = 1;
        hmel_StartTimer(0, MEL_TIM_END, MEL_END_TICKS);
      }
      return;
    }
    // Rest or note.
    hmel1_WriteSlot(pp_Rec, *p);
    pp_Rec->p_hm_MelPtr = p + 1;
    const u8 v_Filled = v_mel_notes_buf_size;
    // Bit 15 in slots 4 and 9 asks the DSP to acknowledge, one request per half, which is what
    // triggers the next refill.
    if (v_Filled == 4 || v_Filled == 9) s_mel_notes_buf.a_Slot[v_Filled].ack_tone |= 0x8000;
    v_mel_notes_buf_size = static_cast<u8>((v_Filled + 1) % MEL_NB_SLOTS);
    // Slot 9 ends both the first full fill and each later refill of the second half. Only the
    // first of these starts the tone.
    if (v_Filled == 9) {
      if (v_mel_buffer_empty) {
        v_mel_buffer_empty = 0;
        if (s_hm_MelodyInProgress & MEL_BIT_SESSION) hmel1_32StartTone();
      }
      return;  // wait for the acknowledgement of the first half
    }
    // During the first fill the loop goes on past slot 4, since the DSP has nothing to play yet.
    // Afterwards slots 5 to 9 are still being played, so writing further would overwrite them.
    if (v_Filled == 4 && !v_mel_buffer_empty) return;  // wait for the acknowledgement of the second half
  }
}

// Asks for the melody session and hands over the buffer, the start function and the first volume.
// The caller must have filled the buffer already.
void hmel1_35AudioActivation(t_hmel_melo* pp_Rec) {
  t_AudioConfig v_Config{};
  v_Config.v_AudioType = HAU_MELODY;
  v_Config.u_Config.st_MelConfig.p_DSPFunctionToCall = hmel1_39StartToneForSession;
  v_Config.u_Config.st_MelConfig.p_MeloNotes = reinterpret_cast<u16*>(&s_mel_notes_buf);
  v_Config.u_Config.st_MelConfig.v_OpenVolumeLevel =
      hmel1_43VolumeLevel(pp_Rec->v_hm_CurrentMelody, static_cast<u8>(pp_Rec->v_hm_volume));
  // GENERATOR is set along with SESSION although no tone runs yet: the open request will start
  // one, and a start made meanwhile has to wait as pending.
  s_hm_MelodyInProgress |= MEL_BIT_SESSION | MEL_BIT_GENERATOR;
  hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_OPEN_REQ, &v_Config, sizeof v_Config);
}

void hmel1_25TurnAudioOff() {
  u8 v_Type = HAU_MELODY;
  hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_CLOSE_REQ, &v_Type, 1);
}

void hmel1_ChangeOrgan(u8 vp_Organ) {
  u8 v_Body[2] = {HAU_MELODY, vp_Organ};
  hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_CHANGE_ORGAN_REQ, v_Body, sizeof v_Body);
}

// Ring melodies (below 39, and 56) go to the handsfree organ. Any other melody gives it back if an
// earlier one had taken it.
void hmel1_40SetOrganON(u8 vp_Id) {
  if (vp_Id < 39 || vp_Id == 56) {
    hmel1_ChangeOrgan(HAU_ORGAN_HANDSFREE);
    v_mel_HandsfreeOnOff = 1;
  } else if (v_mel_HandsfreeOnOff) {
    hmel1_ChangeOrgan(HAU_ORGAN_DEFAULT);
    v_mel_HandsfreeOnOff = 0;
  }
}

void hmel1_41SetOrganOFF() {
  if (v_mel_HandsfreeOnOff) {
    v_mel_HandsfreeOnOff = 0;
    hmel1_ChangeOrgan(HAU_ORGAN_DEFAULT);
  }
}

// The user melody of the parameter store when block 0x0A05 says one is set:
// block 0x0A02 holds its words (big-endian, as the store keeps numbers). The
// stored words come from outside, so the copy always ends with an end word
// and a repeat can never go back before the first word.
const u32* hmel1_UserMelody() {
  // A null result makes the caller keep the table's words for melody 1.
  if (hee_MelodyParam::v_hee_OperatorMelody::get() == 0) return nullptr;
  const u8* p = hee_MelodyParam::a_hee_OperatorMelody::ram();
  if (p == nullptr) return nullptr;
  for (std::size_t i = 0; i < MEL_USER_WORDS; ++i, p += 4)
    a_mel_UserMelody[i] = (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  a_mel_UserMelody[MEL_USER_WORDS] = MEL_WORD_END;
  return a_mel_UserMelody;
}

void hmel1_AmplifierOff() {
  // The state flag avoids sending the off command to an amplifier that is already off.
  if (v_LM4845_OnOff_State) {
    Dfm0_15CtrlLM4845(0, 8);
    v_LM4845_OnOff_State = 0;
  }
}

}  // namespace

// The session's DSP function: the audio path manager calls it when it opens the
// melody session. A sound that ended before the session opened (a stop that
// came first) is not started: the generator would play a sequence nobody owns.
void hmel1_39StartToneForSession(u8 vp_Count, u16* pp_Notes) {
  // The session may open late, so the state is checked again here: the session still wanted, a
  // non-polyphonic melody still current, and no tone already running at the DSP.
  if (!(s_hm_MelodyInProgress & MEL_BIT_SESSION) || a_hmel_Instance[0].v_hm_CurrentMelody == 0 ||
      a_hmel_Instance[0].v_hm_CurrentMelody == MEL_ID_POLY || v_dsp_ToneActive) {
    return;
  }
  s_hm_MelodyInProgress |= MEL_BIT_GENERATOR;
  dspif_StartTone(vp_Count, pp_Notes);
}

// The FM radio a melody switched off plays again with its previous output.
void hmel1_RestoreFmRadio() {
  // The value 3 is the mark hmel1_7StartMelody leaves when it switches the radio off, so a radio
  // that was not interrupted by a melody is left alone. Clearing it first makes repeated calls
  // harmless.
  if (gv_FmTempOff != 3) return;
  gv_FmTempOff = 0;
  if (gv_FmRadioStatus == 3 || gv_FmRadioStatus == 4) {
    Hfm_FM_Radio_PowerOnOffReq(1);
    Hfm_SettingReq(gv_FmRadioStatus == 3 ? 0 : 1);
  }
}

// Short means a table length from 1 to 165; a length of 0 does not count. Identifiers outside 62
// to 102 have no length entry.
bool hmel1_IsShortTone(u8 vp_Id) {
  if (vp_Id < 62 || vp_Id > 102) return false;
  const u16 d = a_DTMF_Length_Table[vp_Id - 62];
  return d >= 1 && d <= 165;
}

// Session volume: 3 becomes 7, or 12 for an iMelody. Volume 0 maps to 5, the same as level 1 of an
// ordinary melody.
u8 hmel1_43VolumeLevel(u8 vp_Id, u8 vp_Volume) {
  if (vp_Volume == 0) return 5;
  return static_cast<u8>(vp_Id == MEL_ID_IMELODY ? vp_Volume + 9 : vp_Volume + 4);
}

// Gives the level that hmel1_WriteSlot scales each partial by. The organ's gain is the starting
// value, and later tests override earlier ones, so their order matters.
u32 hmel1_31CtrlSetTones(u8 vp_Id, u16 vp_Volume) {
  const u8 v_Organ = v_hau_CurrentOrgan;
  // An index past 24 uses entry 24, so a gain setting out of range cannot read beyond the table.
  auto gain = [](u8 i) { return tone_gain_table[i < 25 ? i : 24]; };
  u32 v_Base = 592;
  if (v_Organ == HAU_ORGAN_EARPIECE || v_Organ == HAU_ORGAN_EARPIECE2)
    v_Base = gain(a_bai_DTMF_normal);
  else if (v_Organ == HAU_ORGAN_HEADSET)
    v_Base = gain(a_bai_DTMF_headset);
  else if (v_Organ == HAU_ORGAN_ACCESSORY)
    v_Base = gain(a_bai_DTMF_carkit);
  else if (v_Organ == HAU_ORGAN_HEADSET_ACCESSORY)
    v_Base = gain(a_bai_DTMF_earcarkit);
  else if (v_Organ == HAU_ORGAN_LOUDSPEAKER)
    v_Base = gain(a_bai_DTMF_loudspk);
  u32 v_Level = v_Base;
  // An iMelody returns here and so escapes the rules for calls and identifiers further down.
  if (vp_Id == MEL_ID_IMELODY) {
    if (v_Organ == HAU_ORGAN_EARPIECE || v_Organ == HAU_ORGAN_ACCESSORY || v_Organ == HAU_ORGAN_HEADSET_ACCESSORY)
      return 36864;
    if (v_Organ == HAU_ORGAN_HEADSET) return 5376;
    return v_Base;
  }
  if (v_mel_call_state == 0) {
    if (vp_Id == 66) v_Level = 592;
  } else {
    // The single identifiers have to be tested before the range 72 to 90, which contains 72, 80
    // and 89 and would give them 592.
    if (vp_Id == 72) {
      v_Level = 4096;
    } else if (vp_Id == 80) {
      if (v_Organ == HAU_ORGAN_HEADSET)
        v_Level = v_hau_Call_Active ? 592 : 10880;
      else
        v_Level = v_hau_Call_Active ? 4096 : 1280;
    } else if (vp_Id == 71) {
      if (v_Organ == HAU_ORGAN_LOUDSPEAKER)
        v_Level = a_bai_DTMF_loudspk + 20 < 4 ? gain(static_cast<u8>(a_bai_DTMF_loudspk + 20)) : 1280;
      else if (v_Organ == HAU_ORGAN_EARPIECE)
        v_Level = 12288;
      else if (v_Organ == HAU_ORGAN_HEADSET)
        v_Level = 6784;
    } else if (vp_Id == 70 || vp_Id == 89) {
      v_Level = 1280;
    } else if (vp_Id > 71 && vp_Id <= 90) {
      v_Level = 592;
    } else if (vp_Id == 62 || vp_Id == 86 || (vp_Id >= 91 && vp_Id <= 102)) {
      v_Level = 1280;
    }
  }
  // These last two rules hold with or without a call. Melody 81 during a call first gets 592 from
  // the range above and ends with 4096, or 12928 on the headset.
  if (vp_Id == 81) v_Level = v_Organ == HAU_ORGAN_HEADSET ? 12928 : 4096;
  // Ring melodies ignore the organ's gain; only the requested volume counts, and anything other
  // than 2 or 3 gives 919.
  if (vp_Id < 38 || vp_Id == 56) v_Level = vp_Volume == 2 ? 2906 : vp_Volume == 3 ? 7301 : 919;
  return v_Level;
}

void Ma3_SpeakerOn(u8) {}
void Ma3_SpeakerOff() {}
void MA3_set_volume(u8) {}

// ---- Requests ---------------------------------------------------------------------------------------------
void hmel1_20SendStartMessageExt(u8 vp_MelodId, u8 vp_Level, u8 vp_Priority, u32 vp_Duration, u8 vp_STKMark,
                                 u8 v_PlayMode, u8* p_MelData) {
  (void)v_PlayMode;  // the play mode comes from the identifier (polyphonic) or is 0
  if (gv_SmsSosExecute || v_tat_Audio_Test) return;
  if (mmi_quiet_mode_onoff == 1 && !hmel1_QuietPasses(vp_MelodId)) return;
  if (vp_MelodId == 131 || vp_MelodId == 132) {
    // Identifiers 131 and 132 become the fixed tones 81 and 80. The inner call cannot come back
    // here, so the recursion is one level deep.
    hmel1_20SendStartMessageExt(vp_MelodId == 131 ? 81 : 80, 5, 2, 0, 0, 1, nullptr);
    return;
  }
  // In this state a start request only changes the volume. The ramp's timer is stopped first, as
  // its next step would overwrite the new volume.
  if (Flag_For_Yamaha_Play_Continue == 1) {
    hmel_StopTimer(0, MOBI_MEL_ACOUSTIC_SHOCK);
    hmel_SendVolume(vp_Level);
    Flag_For_Yamaha_Play_Continue = 0;
    v_Is_Acoustic_Shock_Mel = 0;
    return;
  }
  if (gv_incomingMelody_Playing == 1) {
    v_Is_Acoustic_Shock_Mel = 1;
    gv_incomingMelody_Playing = 0;
  }
  u16 v_FileId = vp_MelodId;
  u8 v_Mode = 0, v_Priority = vp_Priority, v_Id = vp_MelodId;
  // Bit 2 of the priority selects the polyphonic player. The caller's identifier survives only as
  // the file identifier, with 40 standing for 9 to 38 and 41 for data passed by the caller, while
  // v_Id becomes MEL_ID_POLY. Melody 12 with priority 0x84 thus becomes file 40, play mode 0,
  // priority 130.
  if (vp_Priority & 0x04) {
    if ((vp_MelodId == 0 || vp_MelodId == 151) && p_MelData != nullptr)
      v_FileId = 41;
    else if (vp_MelodId >= 9 && vp_MelodId <= 38)
      v_FileId = 40;
    v_Mode = hmel1_76GetPlayMode(vp_MelodId);
    if (vp_Priority & 0x80) {
      v_Priority = vp_MelodId == 116 || vp_MelodId == 117 ? 131 : 130;
      v_select_melody_mode = 1;
    } else {
      v_Priority = vp_MelodId >= 138 && vp_MelodId <= 149 ? 3 : 2;
      v_select_melody_mode = 0;
    }
    v_Id = MEL_ID_POLY;
  }
  t_hm_Melody_Detail* d = hmel3_Detail();
  if (d != nullptr) {
    // File 40 counts as loaded whenever any melody data is present, file 41 never does because the
    // caller brings its own data, and other files must match the identifier in RAM.
    d->v_IsAlreadyInRam = s_hm_Melody_Data.p_MelodyData != nullptr && v_Id == MEL_ID_POLY &&
                          (v_FileId == 40 || (v_FileId != 41 && v_FileId == s_hm_Melody_Data.v_InRamMelodyIdentifier));
  }
  if ((v_Id == 77 || v_Id == 78) && v_hmel_midiplay) return;
  if (v_FileId >= 118 && v_FileId <= 127 && (hmel_LookFlags() & 0x04)) return;  // EMS melodies not wanted now
  if (v_Id != MEL_ID_POLY && smafplaying2) return;
  // The test uses the translated identifier, so a polyphonic request for melody 0 passes.
  if (vp_Level == 0 || v_Id == 0) return;
  // A ring volume of 0 silences level 5 requests, except for the tones 70 to 104.
  if (vp_Level == 5 && hmel1_RingVolume() == 0 && !(v_Id >= 70 && v_Id <= 104)) return;
  if (v_Id >= MEL_NB_MELODIES) {
    // Outside the table: refused with a report (and the toolkit's confirmation).
    hmel_Report(0x11011C00);
    // A refused SIM-toolkit request is still confirmed, so that the toolkit is not left waiting
    // for an answer.
    if (vp_STKMark) hmel1_StkConfirm(0);
    return;
  }
  const t_hmel_MelodyDescriber& e = a_hmel_MelodyDescriber[v_Id];
  // An empty table entry is accepted only for the edit melody, whose words come from the caller.
  if (e.p_Melody == nullptr && !(v_Id == MEL_ID_EDIT && p_MelData != nullptr)) {
    if (vp_STKMark) hmel1_StkConfirm(0);
    return;
  }
  u8 v_Instance = 0;
  if (e.v_Organ == MEL_ORGAN_VIBRATOR) {
    if (v_mel_DeactivateVibrator) return;
    v_Instance = 1;
  } else if (e.v_Organ != MEL_ORGAN_AUDIO) {
    hmel_Report(0x11011400);
    return;
  }
  t_hm_StartMelodyReq* p = hmel0_NewStart(v_Id, vp_Level, v_Priority, v_Mode, v_FileId);
  if (p == nullptr) return;
  p->v_Duration = vp_Duration;
  p->v_STKMark = vp_STKMark;
  // Only the address travels with the message, and hmel1_7StartMelody plays the edit melody
  // straight from it. The caller's buffer must therefore stay valid and unchanged while the melody
  // plays.
  p->p_EditBuffAddr = reinterpret_cast<u32*>(p_MelData);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MEL_PROC), Rtk_Identity(v_Instance, MEL_PROC), MOBI_MEL_MELODY_REQ,
                          &p->s_Header);
}

// The identifier here names a player, not a melody: 0 is audio, 2 the vibrator, and 1 is accepted
// without effect. Other values are reported and dropped.
void hmel1_21SendStopMessage(u8 vp_MelodId, u8 vp_StopType) {
  v_Is_Acoustic_Shock_Mel = 0;
  if (vp_MelodId != 0 && vp_MelodId != 1 && vp_MelodId != 2) {
    hmel_Report(0x11011501);
    return;
  }
  if (vp_MelodId == 1) return;
  // Stop types 2 and 3 stop the polyphonic melody, which instance 0 plays, whatever player is named.
  const u8 v_Instance = vp_MelodId == 2 && vp_StopType < 2 ? 1 : 0;
  if (vp_StopType >= 2) {
    if (!smafplaying2) return;
    // The amplifier is left on while a communication, melody or call session is active, since that
    // session may be using it.
    if (v_LM4845_OnOff_State &&
        (hau2_20IsThereAnyActiveSession() & (HAU_ACTIVE_COMM | HAU_ACTIVE_MELODY | HAU_ACTIVE_CALL)) == 0)
      hmel1_AmplifierOff();
    if (v_hau_CurrentOrgan != HAU_ORGAN_HEADSET && v_hau_Call_Active &&
        (gv_FmRadioStatus == 2 || gv_FmRadioStatus == 4)) {
      // The call goes back to the headset the FM radio uses: asked in the FM process's name.
      u8* p_Organ = static_cast<u8*>(RtkGetMemory(sizeof(t_MsgHeader) + 1));
      if (p_Organ != nullptr) {
        p_Organ[sizeof(t_MsgHeader)] = HAU_ORGAN_HEADSET;
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, MEL_FM_PROC), Rtk_Identity(0, PROCESS_HAU),
                                MOBI_HAU_SET_DEFAULT_ORGAN_REQ, reinterpret_cast<t_MsgHeader*>(p_Organ));
      }
    } else {
      hmel_SendAudioSwitch(1, 0);
    }
  }
  // Otherwise a ramp step could still set the volume after the stop.
  if (v_Instance == 0) hmel_StopTimer(0, MOBI_MEL_ACOUSTIC_SHOCK);
  auto* p = static_cast<t_hm_StopMelodyReq*>(RtkGetMemory(sizeof(t_hm_StopMelodyReq)));
  if (p == nullptr) return;
  p->v_Command = MEL_CMD_STOP;
  p->v_MelodyId = vp_MelodId;
  p->v_StopType = vp_StopType;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MEL_PROC), Rtk_Identity(v_Instance, MEL_PROC), MOBI_MEL_MELODY_REQ,
                          &p->s_Header);
}

namespace {
// Pause and resume share the stop request's layout, with the third byte in v_StopType, and go to
// the audio instance. If no memory is available the command is dropped.
void hmel1_SendCommand(u8 vp_Command, u8 vp_Id, u8 vp_Third) {
  auto* p = static_cast<t_hm_StopMelodyReq*>(RtkGetMemory(sizeof(t_hm_StopMelodyReq)));
  if (p == nullptr) return;
  p->v_Command = vp_Command;
  p->v_MelodyId = vp_Id;
  p->v_StopType = vp_Third;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MEL_PROC), Rtk_Identity(0, MEL_PROC), MOBI_MEL_MELODY_REQ, &p->s_Header);
}
}  // namespace

void hmel1_53PauseMelody(u8 vp_MelodId, u8 vp_StopType) { hmel1_SendCommand(MEL_CMD_PAUSE, vp_MelodId, vp_StopType); }
void hmel1_54ResumeMelody(u8 vp_MelodId) { hmel1_SendCommand(MEL_CMD_RESUME, vp_MelodId, 0); }

void hmel1_55SetDefaultMelody(u16 vp_MelodyFileId) {
  hmel_Send(0, Rtk_Identity(0, MEL_PROC), MOBI_MEL_SET_DEFAULT_MIDI_MELODY_REQ, &vp_MelodyFileId,
            sizeof vp_MelodyFileId);
}

// Finds which of six levels has this volume and returns the earpiece volume of the same level. If
// two levels share a volume the lower one wins.
u8 hmel1_GetEarMelodyGain(u8 vp_Volume) {
  for (u8 i = 0; i < 6; ++i)
    if (henif_MelodyLevel(i) == vp_Volume) return henif_EarMelodyVolume(i);
  return vp_Volume;  // not a level of the table: kept
}

// Saves the volume for both outputs at once, so that hmel1_MultiPolyOrganVolume can pick the right
// one after an organ change without a new request.
void hmel1_SetMultiPolyMelodyVolume(u8 vp_Volume) {
  u8 v_Body[2] = {2, vp_Volume};
  hmel_Send(0, Rtk_Identity(0, MEL_PROC), MOBI_MEL_MULTIPOLY_MELODY_REQ, v_Body, sizeof v_Body);
  v_MelodyVolume_save_for_loud = vp_Volume;
  v_MelodyVolume_save_for_ear = hmel1_GetEarMelodyGain(vp_Volume);
}

u8 hmel1_MultiPolyOrganVolume() {
  // Priority 128 uses the loud volume on every organ. Otherwise the headset gets the ear volume
  // unless the FM radio status is 2 or 4.
  if (v_hmel_melody_priority != 128) {
    if (v_hau_CurrentOrgan == HAU_ORGAN_HEADSET && gv_FmRadioStatus != 2 && gv_FmRadioStatus != 4)
      return v_MelodyVolume_save_for_ear;
    if (v_hau_CurrentOrgan == HAU_ORGAN_HEADSET_ACCESSORY) return v_MelodyVolume_save_for_ear;
  }
  return v_MelodyVolume_save_for_loud;
}

u8 hmel1_GetMelodyVolume(u8 v_MelodyIndex, u8 vp_Level) {
  return v_MelodyIndex >= 129 && v_MelodyIndex <= 135 ? henif_PowerMelodyLevel(vp_Level) : henif_MelodyLevel(vp_Level);
}

bool hmel1_CheckRingtoneMelody(u8 v_MelodyIndex) {
  return (v_MelodyIndex >= 1 && v_MelodyIndex <= 38) || v_MelodyIndex == 117 || v_MelodyIndex == 152;
}

u8 hmel1_GetMultiPolyMelodyVolume(u8 v_MelodyIndex, u8 vp_Level) {
  u8 v_Volume;
  // An incoming ring melody with the folder closed begins at level 1, and the level really asked
  // for is kept in v_mel_IncomingRequestedLevel.
  if (hmel1_CheckRingtoneMelody(v_MelodyIndex) && gv_incomingMelody_Playing == 1 &&
      hmel_FolderClosed()) {  // folder closed
    v_mel_IncomingRequestedLevel = vp_Level;
    v_Volume = henif_MelodyLevel(1);
  } else {
    v_Volume = hmel1_GetMelodyVolume(v_MelodyIndex, vp_Level);
  }
  // Cleared on both paths, so only the first query after an incoming melody can get the reduced
  // volume.
  gv_incomingMelody_Playing = 0;
  return v_Volume;
}

// Carries the same one-time effect for melody 134 as the function it calls.
u8 hmel1_GetPlayMode(u8 v_MelodyIndex, u8* p_PlayMode) {
  const u8 v_Mode = hmel1_76GetPlayMode(v_MelodyIndex);
  if (p_PlayMode != nullptr) *p_PlayMode = v_Mode;
  return v_Mode;
}

// A volume chosen by hand ends the shock ramp: the timer goes first so that no later step replaces
// the new volume.
void hmel1_73AdjustMidiMelodyVolume(u8 vp_Volume) {
  hmel_StopTimer(0, MOBI_MEL_ACOUSTIC_SHOCK);
  hmel_SendVolume(vp_Volume);
  v_Is_Acoustic_Shock_Mel = 0;
  v_mel_Acoustic_Shock_volume = 1;
}

void hmel1_44TemperatureCheckRange(s32 vp_OldTempDegree, s32 vp_NewTempDegree) {
  const s32 v_Diff =
      vp_NewTempDegree > vp_OldTempDegree ? vp_NewTempDegree - vp_OldTempDegree : vp_OldTempDegree - vp_NewTempDegree;
  // The two thresholds form a hysteresis. A move from 69000000 to 71000000 blocks and stops the
  // vibrator, 67000000 keeps the current state, and 65000000 or less allows it again. A jump of
  // 10000000 or more does not block it.
  if (vp_NewTempDegree >= 70000000 && v_Diff < 10000000) {
    v_mel_DeactivateVibrator = 1;
    hmel1_21SendStopMessage(2, 0);
  } else if (vp_NewTempDegree <= 65000000) {
    v_mel_DeactivateVibrator = 0;
  }
}

// ---- Player ----------------------------------------------------------------------------------------------
void hmel1_2MelodyInitialization(t_hmel_melo* pp_Rec) {
  pp_Rec->v_hm_CommandLine = 0;
  pp_Rec->v_hm_CurrentRep = false;
  pp_Rec->v_hm_RepetitionNumber = 0;
  const u8 v_Inst = pp_Rec == &a_hmel_Instance[1] ? 1 : 0;
  // The counters are keyed by word address, so leftovers from a stopped melody would be taken as
  // half-finished repeats when the same melody plays again.
  for (RepeatCounter& c : a_mel_Repeat[v_Inst]) c = {nullptr, 0};
}

// Copies the request into the player's record before any word is played. An absent duration is
// remembered separately because it decides whether a toolkit melody loops at its end word.
void hmel1_36TreatMelodyRequest(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req) {
  const u8 v_Inst = v_hm_Instance_id;
  pp_Rec->v_hm_CurrentMelody = pp_Req->v_MelodyId;
  pp_Rec->v_hm_volume = pp_Req->v_VolumeLevel;
  pp_Rec->v_hm_Priority = pp_Req->v_Priority;
  pp_Rec->v_hm_FileId = pp_Req->v_MelodyFileId;
  pp_Rec->p_hm_EditBuff = pp_Req->p_EditBuffAddr;
  pp_Rec->v_hm_StkMelody = pp_Req->v_STKMark != 0;
  pp_Rec->v_hm_STKDurationIsDefault = pp_Req->v_Duration == 0;
  pp_Rec->v_hm_EndMelody = false;
  if (pp_Req->v_STKMark) {
    pp_Rec->v_hm_CurrentType = 1;
    if (pp_Req->v_Duration != 0) {
      // Duration in seconds; a duration too long for the timer is capped.
      const u64 v_Ticks = (static_cast<u64>(pp_Req->v_Duration) * 1000 * 1000 / 4615) / 2 + 1;
      hmel_StartTimer(v_Inst, MEL_TIM_STK_DURATION, v_Ticks > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<u32>(v_Ticks));
    }
  } else if (pp_Req->v_MelodyId == MEL_ID_POLY) {
    pp_Rec->v_hm_CurrentType = pp_Req->v_Type != 0 ? 1 : 0;
  } else {
    pp_Rec->v_hm_CurrentType = a_hmel_MelodyDescriber[pp_Req->v_MelodyId].v_Type;
  }
  // The polyphonic identifier does not take its organ from the table; it is played as audio.
  pp_Rec->v_hm_DedicatedOrgan =
      pp_Req->v_MelodyId == MEL_ID_POLY ? MEL_ORGAN_AUDIO : a_hmel_MelodyDescriber[pp_Req->v_MelodyId].v_Organ;
  hmel1_2MelodyInitialization(pp_Rec);
}

void hmel1_7StartMelody(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req) {
  const u8 v_Id = pp_Req->v_MelodyId;
  v_DSP_Melody_ID = v_Id;
  v_Melody_ID = v_Id;
  const u32* v_Words = a_hmel_MelodyDescriber[v_Id].p_Melody;
  if (v_Id == MEL_ID_EDIT) v_Words = pp_Req->p_EditBuffAddr;
  if (v_Id == 1) {
    if (const u32* v_User = hmel1_UserMelody(); v_User != nullptr) {
      // The user melody plays as identifier 47 (its levels are not a ring melody's).
      v_Words = v_User;
      v_DSP_Melody_ID = MEL_ID_USER;
      v_Melody_ID = MEL_ID_USER;
      pp_Rec->v_hm_CurrentMelody = MEL_ID_USER;
    }
  }
  pp_Rec->p_hm_MelStart = v_Words;
  pp_Rec->p_hm_MelPtr = v_Words;
  if (v_Words == nullptr) {
    // With nothing to play the record goes back to idle, otherwise a later acknowledgement or stop
    // would treat it as busy.
    pp_Rec->v_hm_CurrentMelody = 0;
    return;
  }
  if (pp_Rec->v_hm_DedicatedOrgan == MEL_ORGAN_VIBRATOR) {
    s_hm_MelodyInProgress |= MEL_BIT_VIBRATOR;
    hmel1_PlayVibrator(pp_Rec);
    return;
  }
  // Read from the record, not the request, because a user melody has just replaced identifier 1.
  // As a result it does not ask for the handsfree organ.
  const u8 v_Played = pp_Rec->v_hm_CurrentMelody;
  hmel1_ResetBuffer();
  v_hmel_PlayingShort = hmel1_IsShortTone(v_Played) ? 1 : 0;
  hmel1_40SetOrganON(v_Played);
  const bool v_Open = (s_hm_MelodyInProgress & MEL_BIT_SESSION) != 0;
  // Filling comes before the session request, since the session starts whatever is in the buffer.
  // If the session is already open, this call starts the tone itself or leaves it pending.
  hmel1_3PlayMel(pp_Rec);
  if (v_Played == 70) hmel_StartTimer(0, MEL_TIM_CALL_WAITING, MEL_CALL_WAITING_TICKS);
  if (!v_Open)
    hmel1_35AudioActivation(pp_Rec);
  else
    hmel_SendVolume(hmel1_43VolumeLevel(v_Played, static_cast<u8>(pp_Rec->v_hm_volume)));
  // The status is left as it is, so hmel1_RestoreFmRadio can tell from it which output to restore.
  if (gv_FmRadioStatus == 3 || gv_FmRadioStatus == 4) {
    Hfm_FM_Radio_PowerOnOffReq(0);
    gv_FmTempOff = 3;
  }
}

void hmel1_StkConfirm(u8 vp_Instance) {
  hmel_Send(vp_Instance, Rtk_Identity(0, MEL_STK_PROC), MOBI_MEL_MELODY_CNF, nullptr, 0);
}

// Stop type 1 also empties the queues, so nothing follows; other types let the next queued melody
// play after the ending.
void hmel1_8StopMelody(t_hmel_melo* pp_Rec, u8 vp_StopType) {
  const u8 v_Inst = pp_Rec == &a_hmel_Instance[1] ? 1 : 0;
  if (v_Inst == 0 && v_mel_call_state == 0 && !v_hmel_PlayingShort) hmel1_AmplifierOff();
  if (pp_Rec->v_hm_StkMelody && pp_Rec->v_hm_CurrentMelody != 0) {
    hmel_StopTimer(v_Inst, MEL_TIM_STK_DURATION);
    // Cleared before the ending treatment can run, which would otherwise confirm the same melody a
    // second time.
    pp_Rec->v_hm_StkMelody = false;
    hmel1_StkConfirm(v_Inst);
  }
  if (vp_StopType == 1) {
    hmel0_FlushQueues(pp_Rec);
    if (v_Inst == 0) hmel_StopTimer(0, MEL_TIM_CALL_WAITING);
  }
  hmel1_2MelodyInitialization(pp_Rec);
  if (pp_Rec->v_hm_CurrentMelody == 0) return;
  if (vp_StopType == 1 && v_Inst == 0) v_mel_audio_infinit_stop = 1;
  // Set before the tone is stopped, so that an acknowledgement still on its way does not refill
  // the buffer.
  pp_Rec->v_hm_EndMelody = true;
  if (v_Inst == 1) {
    hmel_StopTimer(1, MEL_TIM_VIBRATOR_STEP);
    hmel1_38MelodyEndingTreatment(pp_Rec, MEL_ORGAN_VIBRATOR);
    return;
  }
  // A sequence waiting in the buffer belongs to the melody being stopped. Left pending, it would
  // be started by the ending treatment.
  v_mel_StartPending = 0;
  if (v_dsp_ToneActive) {
    dspif_StopTone();
  } else {
    // The sequence never reached the DSP (or has already ended there): the end
    // is treated at once, so the session closes and the queue moves on.
    hmel1_38MelodyEndingTreatment(pp_Rec, MEL_ORGAN_AUDIO);
  }
}

// Runs when the DSP has finished a half and refills it. A late acknowledgement for an ended or
// idle record is ignored, and polyphonic melodies do not use this buffer.
void hmel1_34AckNotePlayed(t_hmel_melo* pp_UserData) {
  if (pp_UserData == nullptr || pp_UserData->v_hm_EndMelody || pp_UserData->v_hm_CurrentMelody == 0) return;
  if (pp_UserData->v_hm_CurrentMelody == MEL_ID_POLY) return;
  hmel1_3PlayMel(pp_UserData);
}

// The common end of both players. It releases what the melody held before reposting the next
// request, so that the next melody finds the marks up to date.
void hmel1_38MelodyEndingTreatment(t_hmel_melo* pp_UserData, u8 vp_Organ) {
  if (pp_UserData == nullptr) return;
  const u8 v_Inst = pp_UserData == &a_hmel_Instance[1] ? 1 : 0;
  v_Melody_ID = 0;
  const bool v_Stk = pp_UserData->v_hm_StkMelody;
  if (vp_Organ == MEL_ORGAN_AUDIO) {
    if (v_mel_EndingtreatTimerstart) {
      v_mel_EndingtreatTimerstart = 0;
      hmel_StopTimer(0, MEL_TIM_END);
    }
    if ((s_din_InitStatus & DIN_TAT_IN_PROGRESS) && pp_UserData->v_hm_CurrentMelody == 0) {
      // Started by the test tool with no melody current: the session closes and no queue moves.
      // The session mark goes with it, so the next melody opens a session again.
      if (s_hm_MelodyInProgress & MEL_BIT_SESSION) hmel1_25TurnAudioOff();
      s_hm_MelodyInProgress = static_cast<u8>(s_hm_MelodyInProgress & ~(MEL_BIT_GENERATOR | MEL_BIT_SESSION));
    } else {
      // Has to be cleared before the pending start below, or hmel1_32StartTone would see a busy
      // generator and make the sequence pending again.
      s_hm_MelodyInProgress = static_cast<u8>(s_hm_MelodyInProgress & ~MEL_BIT_GENERATOR);
      const u8 v_Flush = v_mel_audio_infinit_stop;
      v_mel_audio_infinit_stop = 0;
      // In this branch the record already describes the new melody, so its identifier is kept and
      // the session stays open.
      if (v_mel_StartPending) {
        // The next sequence is already in the buffer: start it in the open session.
        v_mel_StartPending = 0;
        hmel1_32StartTone();
      } else {
        if (!v_Flush) {
          // Interrupts are off because this is a read-modify-write of a shared field: a change
          // made by an interrupt in between would be lost. A stop of type 1 skips this step.
          t_RtkStatusWord s = mc_rtk_save_disable_int();
          v_dpw_SleepBitField &= ~0x20u;
          mc_rtk_restore_int(s);
        }
        if (s_hm_MelodyInProgress & MEL_BIT_SESSION) hmel1_25TurnAudioOff();
        hmel1_41SetOrganOFF();
        s_hm_MelodyInProgress = static_cast<u8>(s_hm_MelodyInProgress & ~(MEL_BIT_SESSION | MEL_BIT_02));
        pp_UserData->v_hm_CurrentMelody = 0;
      }
      hmel0_RepostNext(pp_UserData, 0);
    }
  } else if (vp_Organ == MEL_ORGAN_VIBRATOR) {
    pp_UserData->v_hm_CurrentMelody = 0;
    s_hm_MelodyInProgress = static_cast<u8>(s_hm_MelodyInProgress & ~MEL_BIT_VIBRATOR);
    hmel0_RepostNext(pp_UserData, 1);
  } else {
    hmel_Report(0x11012601);
  }
  if (v_Stk) {
    pp_UserData->v_hm_StkMelody = false;
    hmel_StopTimer(v_Inst, MEL_TIM_STK_DURATION);
    hmel1_StkConfirm(v_Inst);
  }
  hmel1_RestoreFmRadio();
  // With another sequence started or pending, the identifier belongs to the new melody and must
  // stay, as hmel1_LM4845_On uses it to find the tone's length.
  if (vp_Organ == MEL_ORGAN_AUDIO && !v_mel_StartPending && pp_UserData->v_hm_CurrentMelody == 0) v_DSP_Melody_ID = 0;
}

// Fixes the output path now, as hmel1_LM4845_On reads v_hau_AudioSwitchPath rather than the
// current organ.
void hmel1_DSP_MELODY_START() {
  v_hau_AudioSwitchPath = v_hau_CurrentOrgan == HAU_ORGAN_HEADSET ? 1 : 0;
  hmel_StartTimer(0, MEL_TIM_AMP_ON, 1);
}

void hmel1_LM4845_On() {
  const bool v_Headset = v_hau_AudioSwitchPath == 1;
  // The gain is sent before the mode command, and both are skipped when the amplifier is already
  // in the mode for this path. A main gain of 10 is sent as 0x80 | 13, so 0x8D.
  if (!v_Headset && v_LM4946CtrlMode != 1) {
    Dfm0_15CtrlLM4845(0, static_cast<u8>(0x80 | ((gv_Lm4946_receiver_main + 3) & 0x7F)));
    Dfm0_15CtrlLM4845(0, 9);
  } else if (v_Headset && v_LM4946CtrlMode != 2) {
    Dfm0_15CtrlLM4845(0, static_cast<u8>(0x80 | (gv_Lm4946_receiver_ear & 0x7F)));
    Dfm0_15CtrlLM4845(0, 10);
  }
  v_LM4845_OnOff_State = 1;
  const u8 v_Id = v_DSP_Melody_ID;
  if (v_Headset && v_Id != MEL_ID_IMELODY && v_Id != 71 && v_Id != 76) {
    u32 v_Ms = 0;
    if (v_Id >= 62 && v_Id <= 102)
      v_Ms = a_DTMF_Length_Table[v_Id - 62];
    else
      hmel_Report(0x11012699);
    // A tone shorter than 15 ms gives no negative time: the shortest wait is one tick.
    const u32 v_Ticks = v_Ms * 1000 > 15000 ? (v_Ms * 1000 - 15000) / 9230 + 1 : 1;
    hmel_StartTimer(0, MEL_TIM_AMP_OFF, v_Ticks);
  }
}

void hmel1_LM4845_Off() {
  // Skipped while any audio session is active, because the amplifier may be serving it.
  if (hau2_20IsThereAnyActiveSession() == 0 && (s_hm_MelodyInProgress & MEL_BIT_SESSION)) hmel1_AmplifierOff();
}

namespace {
// Raises the volume one level per timer step, up to level 2, then jumps to the requested one. A
// request for 5 sends 1, 2, 5; a request for 2 sends 1, 2; requests for 0 or 1 are sent at once.
void hmel1_AcousticShockStep(u32 vp_Ticks) {
  v_mel_AcousticShockTicks = vp_Ticks;
  const u8 v_Target = v_mel_requested_volume < 3 ? v_mel_requested_volume : 3;
  if (v_mel_Acoustic_Shock_volume < v_Target) {
    hmel_StartTimer(0, MOBI_MEL_ACOUSTIC_SHOCK, vp_Ticks);
    hmel_SendVolume(static_cast<u8>(v_mel_Acoustic_Shock_volume));
    ++v_mel_Acoustic_Shock_volume;
    return;
  }
  // Back to the starting values, so the next ramp begins at level 1 and at the normal pace.
  v_mel_Acoustic_Shock_volume = 1;
  v_Is_Acoustic_Shock_Mel = 0;
  v_mel_AcousticShockTicks = MEL_ACOUSTIC_SHOCK_TICKS;
  hmel_SendVolume(v_mel_requested_volume);
}
}  // namespace

void hmel1_74AcousticShockVolume() { hmel1_AcousticShockStep(MEL_ACOUSTIC_SHOCK_TICKS); }
// Same ramp with longer steps; the pace is stored, so the timer keeps it until the ramp ends.
void hmel1_45AcousticShockVolume() { hmel1_AcousticShockStep(MEL_ACOUSTIC_SHOCK_LONG_TICKS); }
// The ramp's timer: the next step at the pace the ramp began with.
void hmel1_AcousticShockTimer() { hmel1_AcousticShockStep(v_mel_AcousticShockTicks); }

// The vibrator's step timer: the next word of the pattern.
t_RtkState hmel0_VibratorStep(t_RtkObject*) {
  t_hmel_melo* p = hmel_Record(1);
  // A timer that expires after the pattern was stopped or has ended finds nothing to do, so it
  // cannot restart it.
  if (p->v_hm_CurrentMelody != 0 && !p->v_hm_EndMelody) hmel1_PlayVibrator(p);
  return nullptr;
}
