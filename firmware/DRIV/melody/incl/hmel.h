// Melody process MEL (process 12, task 5): tones, monophonic and polyphonic
// melodies on the audio path (instance 0) and vibrator patterns (instance 1);
// the request functions other tasks call, the DSP driver's callbacks, the
// polyphonic player's engine callbacks and the user melody file players.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "dmidi.h"
#include "hmelif.h"  // the start request
#include "rtkgener.h"

// ---- Process and messages ---------------------------------------------------------------------
extern const t_OperationDescriptor s_mel_INIT[];  // initial state: no sound started
extern const t_OperationDescriptor s_mel_ON[];    // a sound has been started
void hmel1_22InstanceMelody();                    // creates the two instances

// What the audio path manager uses of the melody side.
inline constexpr u8 PROCESS_MEL_NUMBER = 12;
extern u8 smafplaying2;     // 1 while the polyphonic engine plays
extern u8 v_DSP_Melody_ID;  // identifier of the tone the DSP plays (71 ringing, 81 connected)
// 1 while the messaging application runs an SOS message: no melody starts (0 at start).
extern u8 gv_SmsSosExecute;
extern u8 v_hmel_melody_priority;  // 128: the playing polyphonic melody keeps its volume on organ changes
// Loudspeaker volume of the melody chip (empty in this build).
void Ma3_SpeakerOn(u8 vp_Volume);
void Ma3_SpeakerOff();
void MA3_set_volume(u8 vp_Volume);

inline constexpr u16 MOBI_MEL_MELODY_REQ = 0x0C00;
inline constexpr u16 MOBI_MEL_MELODY_CNF = 0x0C01;
inline constexpr u16 MOBI_MEL_TAT_MELODY_REQ = 0x0C20;
inline constexpr u16 MEL_TIM_STK_DURATION = 0x0C0E;
inline constexpr u16 MEL_TIM_VIBRATOR_STEP = 0x0C16;
inline constexpr u16 MEL_TIM_INCOMING_VOLUME = 0x0C3E;
inline constexpr u16 MEL_TIM_CALL_WAITING = 0x0C46;  // 445 ticks
inline constexpr u16 MEL_TIM_END = 0x0C56;           // 542 ticks
inline constexpr u16 MOBI_MEL_MULTIPOLY_MELODY_REQ = 0x0C58;
inline constexpr u16 MOBI_YMA_CBFUNC_IND = 0x0C6B;
inline constexpr u16 MOBI_MEL_SET_DEFAULT_MIDI_MELODY_REQ = 0x0C78;
inline constexpr u16 MOBI_MEL_DIMIDI_END_IND = 0x0C83;
inline constexpr u16 MOBI_MEL_DIMIDI_CNF = 0x0C89;
inline constexpr u16 MOBI_MEL_DIMIDI_ERROR_IND = 0x0C93;
inline constexpr u16 MOBI_MEL_DIMIDI_CRESCENDO_LOOP_IND = 0x0C9B;
inline constexpr u16 MOBI_MEL_DIMIDI_BUFFER_READY_IND = 0x0CA3;
inline constexpr u16 MOBI_MEL_TAT_SET_DSP_GAIN_REQ = 0x0CA8;
inline constexpr u16 MOBI_MEL_ACOUSTIC_SHOCK = 0x0CB3;  // 217 ticks
inline constexpr u16 MEL_TIM_AMP_OFF = 0x0CC6;
inline constexpr u16 MEL_TIM_AMP_ON = 0x0CCE;
inline constexpr u32 MEL_CALL_WAITING_TICKS = 445, MEL_END_TICKS = 542, MEL_ACOUSTIC_SHOCK_TICKS = 217,
                     MEL_ACOUSTIC_SHOCK_LONG_TICKS = 326;

// Request commands.
inline constexpr u8 MEL_CMD_START = 0, MEL_CMD_STOP = 1, MEL_CMD_PAUSE = 5, MEL_CMD_RESUME = 6;

typedef struct st_hm_StartMelodyReq {
  t_MsgHeader s_Header;
  u8 v_Command;      // 0 start, 1 stop, 5 pause, 6 resume
  u8 v_MelodyId;     // a stop: the player (0 audio, 2 vibrator)
  u8 v_VolumeLevel;  // a stop: the stop type
  u8 v_Priority;
  u32 v_Duration;  // seconds, SIM-toolkit melodies
  u8 v_STKMark;
  u8 v_Type;  // play mode
  u32* p_EditBuffAddr;
  u16 v_MelodyFileId;
  char* p_MelodyFileName;
} t_hm_StartMelodyReq;
typedef struct st_hm_StopMelodyReq {
  t_MsgHeader s_Header;
  u8 v_Command;
  u8 v_MelodyId;
  u8 v_StopType;
} t_hm_StopMelodyReq;
typedef struct st_hm_SetDefaultMelodyReq {
  t_MsgHeader s_Header;
  u16 v_MelodyFileId;
} t_hm_SetDefaultMelodyReq;
typedef struct st_hm_DmidiCnf {
  t_MsgHeader s_Header;
  u8 v_ConfirmationType;  // 0 start, 1 stop, 2 pause, 3 resume
} t_hm_DmidiCnf;
typedef struct st_hm_DmidiBufferReadyInd {
  t_MsgHeader s_Header;
  u16 v_Index;
  u16 v_DspStatus;
} t_hm_DmidiBufferReadyInd;
typedef struct st_hm_DmidiMelodyErrorInd {
  t_MsgHeader s_Header;
  u8 v_ErrorType;
} t_hm_DmidiMelodyErrorInd;
typedef struct st_hm_TatSetDspGainReq {
  t_MsgHeader s_Header;
  u16 v_DspGain;
} t_hm_TatSetDspGainReq;

// ---- What the melody player asks of the user-interface engine ----------------------------------
// The engine above the driver registers its answers at its start. With nothing registered (or an
// entry left null) the player takes the folder as closed and the flag word as 0, as the engine
// holds them before it runs.
typedef struct st_hmel_LookQueries {
  bool (*p_FolderClosed)();  // true while the folder is closed, as the engine knows it
  u32 (*p_LookFlags)();      // the engine's flag word; bit 0x04: the predefined EMS melodies are not played
} t_hmel_LookQueries;
// Registers the engine's record (kept, not copied; nullptr takes it back).
void hmel_SetLookQueries(const t_hmel_LookQueries* sp_Queries);

// ---- Melody words and the built-in table ------------------------------------------------------
// A word's top byte: 0x00 rest (bits 15..0 ms), 1-252 note (bits 30..16 the
// note number + 1), 0xFD stop the generator, 0xFE repeat (bits 23..16 count,
// 0xFF for ever; bits 15..0 words back, 0 = from the start), 0xFF end.
inline constexpr u32 MEL_WORD_STOP = 0xFD000000u, MEL_WORD_END = 0xFF000000u;
constexpr u32 mel_Rest(u32 vp_Ms) { return vp_Ms & 0xFFFFu; }
constexpr u32 mel_Note(u32 vp_Note, u32 vp_Ms) { return ((0x8000u | (vp_Note + 1)) << 16) | (vp_Ms & 0xFFFFu); }
constexpr u32 mel_Repeat(u32 vp_Count, u32 vp_Back) {
  return 0xFE000000u | (vp_Count & 0xFFu) << 16 | (vp_Back & 0xFFFFu);
}

typedef struct st_hmel_MelodyDescriber {
  const u32* p_Melody;  // melody words (null: cannot be played)
  u8 v_Type;            // 1 finite, 0 endless
  u8 v_Organ;           // 1 audio, 3 vibrator, 4 and 5 none
} t_hmel_MelodyDescriber;
inline constexpr std::size_t MEL_NB_MELODIES = 114;
extern t_hmel_MelodyDescriber a_hmel_MelodyDescriber[MEL_NB_MELODIES];
inline constexpr u8 MEL_ID_POLY = 39, MEL_ID_EDIT = 42, MEL_ID_IMELODY = 111;
inline constexpr u8 MEL_ORGAN_AUDIO = 1, MEL_ORGAN_VIBRATOR = 3;

// Note table: three partials (cos w, sin w in Q15, w = 2 pi f / 8000) and their
// relative amplitudes in percent.
typedef struct st_hmel_NoteDescription {
  s16 a_Cos[3];
  s16 a_Sin[3];
  u8 a_Ampl[3];
} t_hmel_NoteDescription;
inline constexpr std::size_t MEL_NB_NOTES = 199;
extern const t_hmel_NoteDescription* const a_hmel_NotesAudioDescription;
// The frequency (Hz, 0 = none) of a partial of a note-table entry.
float hmel_NoteFrequency(u16 vp_Note, u8 vp_Partial);

// DSP tone buffer: ten 16-word slots, a ring of two halves (0-4, 5-9).
typedef struct st_mel_notes_buf {
  u16 ampl_input, start_att, start_att_inc;
  u16 cos_omega_1, sin_omega_1, decay_1, ampl_1;
  u16 cos_omega_2, sin_omega_2, decay_2, ampl_2;
  u16 cos_omega_3, sin_omega_3, decay_3, ampl_3;
  u16 ack_tone;  // 20-ms units (at least 1); bit 15 in slots 4 and 9: acknowledge the half; 0 ends
} t_mel_notes_buf;
inline constexpr std::size_t MEL_NB_SLOTS = 10;
typedef struct st_mel_notes_buffer {
  t_mel_notes_buf a_Slot[MEL_NB_SLOTS];
} t_mel_notes_buffer;
extern t_mel_notes_buffer s_mel_notes_buf;

extern const u32 tone_gain_table[25];
// Tone durations in ms of the identifiers 62 to 104.
extern const u16 a_DTMF_Length_Table[43];

// Instance record (the user word of each instance).
typedef struct st_hmel_melo {
  const u32* p_hm_MelPtr;
  const u32* p_hm_MelStart;
  u16 v_hm_volume;
  u8 v_hm_DedicatedOrgan;
  u8 v_hm_CurrentMelody;  // 0 idle
  u8 v_hm_CurrentType;    // 1 finite, 0 endless
  bool v_hm_CurrentRep;
  bool v_hm_EndMelody;
  u8 v_hm_CommandLine;
  u8 v_hm_RepetitionNumber;
  bool v_hm_crescendo;
  bool v_hm_StkMelody;
  bool v_hm_STKDurationIsDefault;
  u8 v_hm_Priority;
  u16 v_hm_FileId;
  u32* p_hm_EditBuff;
  u8 v_hm_FiniteCount;  // pending finite requests (oldest first)
  t_hm_StartMelodyReq* p_hm_FiniteMelodyQueue[8];
  t_hm_StartMelodyReq* p_hm_InfiniteMelodyQueue;  // the pending endless request (at most one)
} t_hmel_melo;
extern t_hmel_melo a_hmel_Instance[2];

// ---- Requests (any task) -----------------------------------------------------------------------
// hmel1_20SendStartMessageExt, hmel1_21SendStopMessage: hmelif.h.
void hmel1_53PauseMelody(u8 vp_MelodId, u8 vp_StopType);
void hmel1_54ResumeMelody(u8 vp_MelodId);
void hmel1_55SetDefaultMelody(u16 vp_MelodyFileId);
void hmel1_SetMultiPolyMelodyVolume(u8 vp_Volume);
void hmel1_73AdjustMidiMelodyVolume(u8 vp_Volume);
// Volume helpers for the polyphonic player. A level picks entry (level modulo
// 6) of the environment manager's six-entry level tables.
u8 hmel1_GetMelodyVolume(u8 v_MelodyIndex, u8 vp_Level);
bool hmel1_CheckRingtoneMelody(u8 v_MelodyIndex);
u8 hmel1_GetMultiPolyMelodyVolume(u8 v_MelodyIndex, u8 vp_Level);
// Play mode of a polyphonic melody by its identifier (0 once, 1 repeat); also
// written to *p_PlayMode when given.
u8 hmel1_GetPlayMode(u8 v_MelodyIndex, u8* p_PlayMode);
// The earpiece equivalent of a loudspeaker melody volume.
u8 hmel1_GetEarMelodyGain(u8 vp_Volume);
// The polyphonic melody volume in use on the current organ (the earpiece
// equivalent on the headset and on organ 13).
u8 hmel1_MultiPolyOrganVolume();
extern u8 v_MelodyVolume_save_for_loud, v_MelodyVolume_save_for_ear;
extern u8 v_mel_IncomingRequestedLevel;  // the level an incoming-call ring melody asked for
extern u8 gv_StRepeatTone;               // identifier 134 plays once the next time
// The acoustic-shock ramp of incoming-call melodies, steps 217 or 326 ticks apart.
void hmel1_45AcousticShockVolume();
void hmel1_44TemperatureCheckRange(s32 vp_OldTempDegree, s32 vp_NewTempDegree);
u8 hmel1_43VolumeLevel(u8 vp_Id, u8 vp_Volume);
// Tone level of a note for the identifier on the current organ.
u32 hmel1_31CtrlSetTones(u8 vp_Id, u16 vp_Volume);

// ---- DSP driver callbacks ----------------------------------------------------------------------
void hmel1_34AckNotePlayed(t_hmel_melo* pp_UserData);
void hmel1_38MelodyEndingTreatment(t_hmel_melo* pp_UserData, u8 vp_Organ);
void hmel1_DSP_MELODY_START();
// The DSP function of the melody session (the audio path manager calls it at the open).
void hmel1_39StartToneForSession(u8 vp_Count, u16* pp_Notes);
extern t_hmel_melo* v_mel_buffer_audio;  // the record the DSP driver passes back

// ---- Polyphonic player ------------------------------------------------------------------------
// Status: 0 idle, 1 start requested, 2 playing, 3 pause asked before the start
// confirmation, 4 pausing, 5 paused, 6 resume asked while pausing, 7 resuming,
// 8 stopping, 9 copying the default melody, 10 a request waits for the copy,
// 11 stop asked, 12 stop and flush asked.
typedef struct st_hm_Melody_Detail {
  u8 v_PlayMode;
  u16 v_MelodyVolume;
  u8 v_MelodyStatus;
  const char* v_FileNameInRam;
  bool v_IsAlreadyInRam;
} t_hm_Melody_Detail;
typedef struct st_hm_Melody_Data {
  u16 v_DefaultMelodyIdentifier;
  u16 v_InRamMelodyIdentifier;
  u32 v_FileSizeOfMelodyInRam;
  u32 v_FileSizeOfDefaultMelody;
  u8* p_MelodyData;
  t_hm_Melody_Detail* s_hm_Melody_Detail;
} t_hm_Melody_Data;
extern t_hm_Melody_Data s_hm_Melody_Data;
extern u8 v_hmel_midiplay;        // the polyphonic request's priority
extern char v_hmel_FileName[64];  // the file of file identifier 40 (the file service's 8-bit name)
extern u16 v_mel_Acoustic_Shock_volume;
extern u8 v_Is_Acoustic_Shock_Mel;
extern u8 s_hm_MelodyInProgress;  // 0x80 generator, 0x20 session open, 0x10 vibrator
// Size of an SMF in memory: 14 plus 8 and the length of each counted track; 0
// when that runs past vp_Available bytes.
u32 Sizeof_MID(const u8* pp_File, u32 vp_Available);
// True when a Standard MIDI File from outside is whole: vp_Size fits the melody
// buffer, and its header, every chunk and every event of its tracks lie inside vp_Size.
bool hmel_CheckSmf(const u8* pp_File, u32 vp_Size);
// Melody gain of the engine: 100 melody, 101 headset, others high volume.
u16 hmel3_5ReturnDSPGainFromEEPROM(u8 vp_Entry);
void hmel3_4CallDMIDIToStartPlaying(u8 vp_Command, u16* pp_Notes);
// Engine callbacks (each posts a message to MEL instance 0).
void hmel4_1CallBackStartSMCnf();
void hmel4_2CallBack200msBufferReadyInd(u16 vp_Index, u16 vp_DspStatus);
void hmel4_3CallBackStopSMInd();
void hmel4_4CallBackLoopSMInd();
void hmel4_5CallBackErrorSMInd(u8 vp_Error);
void hmel4_6CallBackStopSMCnf();
void hmel4_7CallBackPauseSMCnf();
void hmel4_8CallBackResumeSMCnf();

// ---- Melody files --------------------------------------------------------------------------------
inline constexpr u32 MEL_DATA_SIZE = 245760;
extern u8 MelData[MEL_DATA_SIZE];
extern u32 Sizeof_MIDI;
// The length of the SMAF data a melody in memory is played from.
extern u32 Sizeof_SMAP;
// Converts an iMelody text (bounds given) into melody words (at most
// vp_MaxWords, the last being the end or repeat word); returns the count, 0
// when the text is not a well-formed iMelody object or has no note.
std::size_t hmel5_ConvertImelody(const u8* pp_Text, std::size_t vp_Length, u32* pp_Words, std::size_t vp_MaxWords,
                                 bool vp_Repeat);
// Converts an iMelody text into entry 111 and starts it (level, priority 2, play mode 1).
void Mg4Mel_conv_kreMel(const u8* pp_Text, u16 vp_Length);
void Play_Imelody(u16 vp_CurrentIndex);
void Play_Imelody_for_Modify(u16 vp_CurrentIndex);
void Play_MMSSound(const char* pp_FileName);
u8 Get_MMSSound(const char* pp_FileName);
// Plays a user melody file already read into a buffer (44-byte header, then
// the text of the header's size); false when the data is refused.
bool hmel5_PlayKreMelody(const u8* pp_Data, u32 vp_Size);

// ---- State the applications set (their modules read and write these) -------------------------
extern u8 v_tat_Audio_Test;      // the idle dialler's audio test runs
extern u8 mmi_quiet_mode_onoff;  // quiet mode
extern u8 Flag_For_Yamaha_Play_Continue;
extern u8 gv_incomingMelody_Playing;  // the next melody is an incoming-call melody
extern u8 v_mel_DeactivateVibrator;
extern u8 gv_UserMelodyLevel;         // the user's melody level for user melody files
extern char UserMelodyNames[10][28];  // names of the user melody files (entry = list index)
extern char gv_MMSSoundFileName[64];  // the multimedia sound of file identifier 0
