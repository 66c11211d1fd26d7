// Polyphonic melodies: Standard MIDI Files loaded into RAM (built-in tables,
// the melody buffer, or a file through the file service) and played by the
// MIDI synthesizer engine; the status of the one polyphonic melody, the copy of
// the default ring melody ahead of use, and the FM radio around it.
#include <cstring>

#include "din3def.h"
#include "dmidi.h"
#include "hauif.h"
#include "hfd2blk.h"
#include "hfm.h"
#include "hmel_priv.h"
#include "hmel_smf.h"
#include "rtkconf.h"
#include "spaif.h"

// Loads a Standard MIDI File into one RAM block and drives the synthesizer engine through start,
// pause, resume and stop. A request either replays the block already held or loads a new one, and
// every load ends in hmel3_LoadDone, which chooses between playing, finishing a default copy and
// ending the request. Engine answers come back as messages, and v_MelodyStatus decides what each
// of them means. When a melody ends, the audio session is closed, the queue gets its turn, and
// otherwise the default melody may be copied into RAM.
t_hm_Melody_Data s_hm_Melody_Data;
u8 smafplaying2 = 0;
// Priority of the current request with flag bits added by hmel3_0StartMidiMelody; zero once a stop
// is asked for or the engine reports the end.
u8 v_hmel_midiplay = 0;
u8 v_select_melody_mode = 0;
char v_hmel_FileName[64] = "";

namespace {

constexpr u8 MEL_DYN_POOL = 27;
constexpr u16 MEL_SPA_APPLICATION = 0x1001;
// Set in s_hm_MelodyInProgress when the audio open request is sent and cleared at the end of the
// melody, so each open is paired with one close.
constexpr u8 MEL_BIT_SESSION = 0x20;

// Status values as the handlers use them: 0 idle, 1 loading or starting, 2 playing, 3 pause wanted
// before the start is confirmed, 4 pause sent, 5 paused, 6 resume wanted before the pause is
// confirmed, 7 resume sent, 8 stopping, 9 copying the default melody. 10, 11 and 12 are treated as
// a stop wanted while a load is under way; 11 and 12 also while an engine answer is awaited.
t_hm_Melody_Detail v_hm_Detail;
u16 v_melody_requested_for_copying = 0;
u32 v_hm_Melody_Size = 0;
const u8* p_hmel_RequestData = nullptr;  // file 41: the data passed with the request
u8 v_hmel_Loading = 0;                   // a file-service request is outstanding

// Pointer, size and identifier are cleared together, so the in-RAM test can never match a block
// that has been released. Calling it with nothing held is harmless.
void hmel3_FreeRam() {
  if (s_hm_Melody_Data.p_MelodyData != nullptr) RtkReleaseMemory(s_hm_Melody_Data.p_MelodyData);
  s_hm_Melody_Data.p_MelodyData = nullptr;
  s_hm_Melody_Data.v_FileSizeOfMelodyInRam = 0;
  s_hm_Melody_Data.v_InRamMelodyIdentifier = 0;
}

// Copies a checked melody into a fresh pool block; false when refused.
bool hmel3_TakeIntoRam(u16 vp_Id, const u8* pp_Data, u32 vp_Size) {
  // The check comes before the release, so a refused melody leaves the one in RAM untouched.
  if (pp_Data == nullptr || !hmel_CheckSmf(pp_Data, vp_Size)) {
    hmel_Report(0x11030201);
    return false;
  }
  // Released before the new block is requested, so two melodies are never held at once; if the
  // pool then refuses, RAM is left empty.
  hmel3_FreeRam();
  auto* p = static_cast<u8*>(Rtk50_11GetDynMemory(MEL_DYN_POOL, vp_Size));
  if (p == nullptr) return false;
  std::memcpy(p, pp_Data, vp_Size);
  s_hm_Melody_Data.p_MelodyData = p;
  s_hm_Melody_Data.v_FileSizeOfMelodyInRam = vp_Size;
  s_hm_Melody_Data.v_InRamMelodyIdentifier = vp_Id;
  if (vp_Id == s_hm_Melody_Data.v_DefaultMelodyIdentifier) s_hm_Melody_Data.v_FileSizeOfDefaultMelody = vp_Size;
  return true;
}

void hmel3_SpaName(t_spa_Filename& a) {
  std::memset(a, 0, sizeof a);
  a[0] = 1;
}

void hmel3_SendSizeReq() {
  t_spa_MapiGetFileSizeReq v{};
  hmel3_SpaName(v.a_Filename);
  v.v_ApplicationID = MEL_SPA_APPLICATION;
  v.p_Filename = v_hmel_FileName;
  v_hmel_Loading = 1;
  // Pointer and length both skip the message header, because only the body is handed over.
  hmel_Send(0, Rtk_Identity(0, PROCESS_SPA), MAPI_SPA_GET_FILE_SIZE_REQ,
            reinterpret_cast<const u8*>(&v) + sizeof(t_MsgHeader), sizeof v - sizeof(t_MsgHeader));
}

// Allocates the block first and gives its address to the file service as the destination. On a
// refused allocation nothing is sent and p_MelodyData stays null, which is how
// hmel3_HandleFileSizeCnf learns of the failure.
void hmel3_10MidiSendSpvReadReq(u32 vp_Size) {
  hmel3_FreeRam();
  auto* p = static_cast<u8*>(Rtk50_11GetDynMemory(MEL_DYN_POOL, vp_Size));
  if (p == nullptr) return;
  s_hm_Melody_Data.p_MelodyData = p;
  s_hm_Melody_Data.v_FileSizeOfMelodyInRam = vp_Size;
  // Stays 0 until the read is confirmed and checked, so a half-filled block is not taken for a
  // known melody.
  s_hm_Melody_Data.v_InRamMelodyIdentifier = 0;
  t_spa_MapiReadReq v{};
  v.s_DataBlock = {p, vp_Size};
  hmel3_SpaName(v.a_Filename);
  v.v_ApplicationID = MEL_SPA_APPLICATION;
  v.p_Filename = v_hmel_FileName;
  v_hmel_Loading = 1;
  hmel_Send(0, Rtk_Identity(0, PROCESS_SPA), MAPI_SPA_READ_REQ, reinterpret_cast<const u8*>(&v) + sizeof(t_MsgHeader),
            sizeof v - sizeof(t_MsgHeader));
}

void hmel3_PostStop(t_hmel_melo* pp_Rec);
void hmel3_3PlayMIDIMelody();

// The end of a load: ok with the melody in RAM, or refused.
void hmel3_LoadDone(bool vp_Ok) {
  v_hmel_Loading = 0;
  t_hm_Melody_Detail* d = hmel3_Detail();
  t_hmel_melo* p_Rec = hmel_Record(0);
  const u8 s = d->v_MelodyStatus;
  // Tested before the result: a stop that arrived during the load wins even if the load succeeded.
  // The loaded melody then stays in RAM but is not played.
  if (s == 10 || s == 11 || s == 12) {
    hmel3_PostStop(p_Rec);
    return;
  }
  // A default copy ends here whether it worked or not. This also bounds the recursion: a failed
  // request may start a default copy through hmel3_PostStop, but a failed copy starts nothing
  // further.
  if (s == 9) {
    d->v_MelodyStatus = 0;
    return;
  }
  if (!vp_Ok) {
    // A failed load ends the request: the instance is idle and the queue moves on.
    hmel_Report(0x11030202);
    v_hmel_midiplay = 0;
    hmel3_PostStop(p_Rec);
    return;
  }
  // Reached with status 3 too: the melody is started and then paused when the start is confirmed.
  hmel3_3PlayMIDIMelody();
}

// Starts loading a file identifier; the end comes through hmel3_LoadDone.
void hmel3_2GetSizeMidiFile(u16 vp_Id) {
  v_melody_requested_for_copying = vp_Id;
  // Identifier 40 is loaded over several messages: size confirmation, read request, read
  // confirmation. The other identifiers finish inside this call, so the caller must set the status
  // beforehand and not overwrite it afterwards.
  if (vp_Id == 40) {
    if (v_hmel_FileName[0] == '\0') {
      hmel3_LoadDone(false);
      return;
    }
    hmel3_SendSizeReq();
    return;
  }
  const u8* p_Data = nullptr;
  u32 v_Size = 0;
  if (vp_Id == 41 || vp_Id == 0) {
    // Reads the file named in gv_MMSSoundFileName into MelData and sets Sizeof_MIDI, which remains
    // 0 unless the file is a .mid or .midi.
    if (vp_Id == 0) Get_MMSSound(nullptr);
    p_Data = vp_Id == 0 ? MelData : p_hmel_RequestData;
    v_Size = Sizeof_MIDI;
  } else {
    hmel_BuiltInSmf(vp_Id, &p_Data, &v_Size);
  }
  v_hm_Melody_Size = v_Size;
  // The size bound is tested first, so an oversized melody is never checked or copied.
  hmel3_LoadDone(v_Size <= MEL_DATA_SIZE && hmel3_TakeIntoRam(vp_Id, p_Data, v_Size));
}

void hmel3_StartDefaultCopy() {
  t_hm_Melody_Detail* d = hmel3_Detail();
  // Must precede the load: a built-in melody completes within the next call, and setting 9
  // afterwards would leave the status stuck there.
  d->v_MelodyStatus = 9;
  hmel3_2GetSizeMidiFile(s_hm_Melody_Data.v_DefaultMelodyIdentifier);
}

// After a stop or a load that ends the request: idle, the queue, the default copy.
void hmel3_AfterStop(t_hmel_melo* pp_Rec, bool vp_Repost) {
  pp_Rec->v_hm_CurrentMelody = 0;
  // The queue goes first; the default copy is only made when nothing was reposted. With default 5
  // and melody 7 in RAM, 5 is copied under status 9; with 5 already in RAM, the status goes
  // straight to 0.
  const bool v_Reposted = vp_Repost && hmel0_RepostNext(pp_Rec, 0);
  t_hm_Melody_Detail* d = hmel3_Detail();
  if (!v_Reposted && s_hm_Melody_Data.v_DefaultMelodyIdentifier != 0 &&
      s_hm_Melody_Data.v_DefaultMelodyIdentifier != s_hm_Melody_Data.v_InRamMelodyIdentifier) {
    hmel3_StartDefaultCopy();
  } else {
    d->v_MelodyStatus = 0;
  }
}

void hmel3_PostStop(t_hmel_melo* pp_Rec) {
  // Read before hmel3_AfterStop overwrites it. Status 12 ends the request without reposting from
  // the queue.
  const u8 s = hmel3_Detail()->v_MelodyStatus;
  hmel3_AfterStop(pp_Rec, s != 12);
}

// First of three start steps. Dmi_start1_SM hands over the melody and callbacks, the audio session
// calls Dmi_start2_SM through the function given in its configuration, and Dmi_start3_SM follows
// once the engine confirms the start.
void hmel3_3PlayMIDIMelody() {
  t_hmel_melo* p_Rec = hmel_Record(0);
  t_hm_Melody_Detail* d = hmel3_Detail();
  if (gv_FmRadioStatus == 3 || gv_FmRadioStatus == 4) {
    // The FM radio yields to the melody: muted, powered off, the amplifier off.
    Hfm_FM_Radio_PowerOnOffReq(0);
    if (v_LM4845_OnOff_State) {
      Dfm0_15CtrlLM4845(0, 8);
      v_LM4845_OnOff_State = 0;
    }
    gv_FmTempOff = 3;
  }
  v_hmel_melody_priority = v_hmel_midiplay;
  // Entry 101 needs both the headset and a select mode other than 1; mode 1 uses entry 100 even on
  // the headset.
  const u16 v_Gain = v_hau_CurrentOrgan == HAU_ORGAN_HEADSET && v_select_melody_mode != 1
                         ? hmel3_5ReturnDSPGainFromEEPROM(101)
                         : hmel3_5ReturnDSPGainFromEEPROM(100);
  // An endless sound repeats in the engine; a finite one plays once.
  d->v_PlayMode = p_Rec->v_hm_CurrentType == 0 ? 1 : 0;
  d->v_MelodyVolume = p_Rec->v_hm_volume;
  destinct_Melody = 1;
  Dmi_start1_SM(hmel4_1CallBackStartSMCnf, hmel4_2CallBack200msBufferReadyInd, hmel4_3CallBackStopSMInd,
                hmel4_4CallBackLoopSMInd, hmel4_5CallBackErrorSMInd, s_hm_Melody_Data.p_MelodyData,
                s_hm_Melody_Data.v_FileSizeOfMelodyInRam, d->v_PlayMode, v_Gain);
  if (!(s_hm_MelodyInProgress & MEL_BIT_SESSION)) {
    t_AudioConfig v_Config{};
    v_Config.v_AudioType = HAU_MELODY;
    v_Config.u_Config.st_MelConfig.p_DSPFunctionToCall = hmel3_4CallDMIDIToStartPlaying;
    v_Config.u_Config.st_MelConfig.p_MeloNotes = reinterpret_cast<u16*>(s_hm_Melody_Data.p_MelodyData);
    // The session opens at level 0; the requested volume is kept in v_MelodyVolume and sent on the
    // start confirmation.
    v_Config.u_Config.st_MelConfig.v_OpenVolumeLevel = 0;
    s_hm_MelodyInProgress |= MEL_BIT_SESSION;
    hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_OPEN_REQ, &v_Config, sizeof v_Config);
  }
  // Bit 0x40, set for file 131, leaves out the audio switch.
  if (!(v_hmel_midiplay & 0x40)) hmel_SendAudioSwitch(0, v_hmel_midiplay);
}

}  // namespace

t_hm_Melody_Detail* hmel3_Detail() {
  // Refreshed on every call, so the shared structure's pointer is valid for whoever reads it after
  // the first use.
  s_hm_Melody_Data.s_hm_Melody_Detail = &v_hm_Detail;
  return &v_hm_Detail;
}

u8 hmel3_Status() { return v_hm_Detail.v_MelodyStatus; }

u16 hmel3_5ReturnDSPGainFromEEPROM(u8 vp_Entry) {
  u16 v_Gain = vp_Entry == 100   ? hee_MelodyParam::v_hee_SmDspGainMelodyVolume::get()
               : vp_Entry == 101 ? hee_MelodyParam::v_hee_SmDspGainHeadsetVolume::get()
                                 : hee_MelodyParam::v_hee_SmDspGainHighVolume::get();
  // Each report carries one byte of the gain in its low eight bits: a gain of 0x1234 gives
  // 0x11030312, then 0x11030334.
  hmel_Report(0x11030300 | (v_Gain >> 8));
  hmel_Report(0x11030300 | (v_Gain & 0xFF));
  return v_Gain;
}

void hmel3_4CallDMIDIToStartPlaying(u8, u16*) { Dmi_start2_SM(); }

void hmel3_0StartMidiMelody(t_hmel_melo* pp_Rec, const t_hm_StartMelodyReq* pp_Req) {
  u8 v_Play = pp_Req->v_Priority;
  // Flags are added on top of the priority: priority 2 gives 0x42 for file 131 and 0x22 for file
  // 129 or 130.
  if (pp_Req->v_MelodyFileId == 131) v_Play |= 0x40;
  if (pp_Req->v_MelodyFileId == 129 || pp_Req->v_MelodyFileId == 130) v_Play |= 0x20;
  v_hmel_midiplay = v_Play;
  pp_Rec->v_hm_volume = pp_Req->v_VolumeLevel;
  v_mel_requested_volume = pp_Req->v_VolumeLevel;
  p_hmel_RequestData = reinterpret_cast<const u8*>(pp_Req->p_EditBuffAddr);
  t_hm_Melody_Detail* d = hmel3_Detail();
  // Set before the load, which may finish inside this call and branches on the status.
  d->v_MelodyStatus = 1;
  // Files 0 and 41 are always loaded again, because the same identifier can stand for different
  // data. File 40 relies on v_IsAlreadyInRam, the rest on the identifier of the held block.
  const bool v_InRam =
      s_hm_Melody_Data.p_MelodyData != nullptr &&
      (pp_Req->v_MelodyFileId == 40 ? d->v_IsAlreadyInRam
                                    : pp_Req->v_MelodyFileId != 41 && pp_Req->v_MelodyFileId != 0 &&
                                          pp_Req->v_MelodyFileId == s_hm_Melody_Data.v_InRamMelodyIdentifier);
  if (v_InRam)
    hmel3_3PlayMIDIMelody();
  else
    hmel3_2GetSizeMidiFile(pp_Req->v_MelodyFileId);
}

// Only begins the stop. The engine's confirmation arrives later as type 1, and
// hmel3_9HandleMidiStopCnf then closes the session and moves on.
void hmel3_7StopMidiMelody() {
  v_hmel_midiplay = 0;
  hmel_SendAudioSwitch(1, 0);
  hmel0_FlushQueues(hmel_Record(0));
  Dmi_Stop_SM(hmel4_6CallBackStopSMCnf);
  hmel3_Detail()->v_MelodyStatus = 8;
}

void hmel3_16DoCompleteStop() {
  hmel0_FlushQueues(hmel_Record(0));
  hmel3_Detail()->v_MelodyStatus = 8;
}

void hmel3_PauseMidiMelody() {
  t_hm_Melody_Detail* d = hmel3_Detail();
  // Before the start is confirmed the pause is only noted; the confirmation handler sends it to
  // the engine.
  if (d->v_MelodyStatus == 1) {
    d->v_MelodyStatus = 3;
  } else if (d->v_MelodyStatus == 2) {
    Dmi_Pause_SM(hmel4_7CallBackPauseSMCnf);
    d->v_MelodyStatus = 4;
  }
}

void hmel3_ResumeMidiMelody() {
  t_hm_Melody_Detail* d = hmel3_Detail();
  // A resume that overtakes a pending pause is noted as 6 and sent when the pause is confirmed, so
  // the engine has one request at a time.
  if (d->v_MelodyStatus == 5) {
    Dmi_Resume_SM(hmel4_8CallBackResumeSMCnf);
    d->v_MelodyStatus = 7;
  } else if (d->v_MelodyStatus == 4) {
    d->v_MelodyStatus = 6;
  }
}

// Common end for a confirmed stop, a natural end and an engine error. The session is closed and
// its bit cleared before hmel3_AfterStop, so the next melody opens its own; the radio is restored
// last.
t_RtkState hmel3_9HandleMidiStopCnf(t_RtkObject*) {
  destinct_Melody = 0;
  if (s_hm_MelodyInProgress & MEL_BIT_SESSION) {
    u8 v_Type = HAU_MELODY;
    hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_CLOSE_REQ, &v_Type, 1);
  }
  s_hm_MelodyInProgress = static_cast<u8>(s_hm_MelodyInProgress & ~MEL_BIT_SESSION);
  smafplaying2 = 0;
  hmel3_AfterStop(hmel_Record(0), true);
  hmel1_RestoreFmRadio();
  return s_mel_INIT;
}

t_RtkState hmel3_HandleDmidiCnf(t_RtkObject* pp_Obj) {
  auto* p = reinterpret_cast<t_hm_DmidiCnf*>(pp_Obj->u_ReceivedObj.p_Message);
  t_hm_Melody_Detail* d = hmel3_Detail();
  const u8 s = d->v_MelodyStatus;
  switch (p->v_ConfirmationType) {
    case 0:
      smafplaying2 = 1;
      // A stop wanted while the start was pending is sent now, and the melody never reaches status
      // 2.
      if (s == 11 || s == 12) {
        hmel3_7StopMidiMelody();
      } else if (s == 3) {
        Dmi_Pause_SM(hmel4_7CallBackPauseSMCnf);
        d->v_MelodyStatus = 4;
      } else {
        if (d->v_PlayMode == 0) v_mel_audio_infinit_stop = 0;
        d->v_MelodyStatus = 2;
        Dmi_start3_SM();
        v_mel_Acoustic_Shock_volume = 1;
        if (v_Is_Acoustic_Shock_Mel)
          hmel1_74AcousticShockVolume();
        else
          hmel_SendVolume(static_cast<u8>(d->v_MelodyVolume));
      }
      return nullptr;
    case 1:
      return hmel3_9HandleMidiStopCnf(pp_Obj);
    case 2:
      if (s == 6) {
        Dmi_Resume_SM(hmel4_8CallBackResumeSMCnf);
        d->v_MelodyStatus = 7;
      } else if (s == 11 || s == 12) {
        hmel3_7StopMidiMelody();
      } else {
        d->v_MelodyStatus = 5;
      }
      return nullptr;
    case 3:
      if (s == 11 || s == 12)
        hmel3_7StopMidiMelody();
      else
        d->v_MelodyStatus = 2;
      return nullptr;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x11000B00);
      return nullptr;
  }
}

t_RtkState hmel3_HandleEndInd(t_RtkObject* pp_Obj) {
  // Status 8 means a stop confirmation is still due and will do the closing; acting on the end as
  // well would run it twice.
  if (hmel3_Detail()->v_MelodyStatus != 2) return nullptr;
  return hmel3_9HandleMidiStopCnf(pp_Obj);
}

t_RtkState hmel3_HandleErrorInd(t_RtkObject* pp_Obj) {
  hmel_Report(0x11000DAA);
  return hmel3_9HandleMidiStopCnf(pp_Obj);
}

t_RtkState hmel3_HandleBufferReady(t_RtkObject* pp_Obj) {
  auto* p = reinterpret_cast<t_hm_DmidiBufferReadyInd*>(pp_Obj->u_ReceivedObj.p_Message);
  // Indications still queued after a pause or stop request are dropped here.
  if (hmel3_Detail()->v_MelodyStatus == 2) Dmi_200ms_buffer_ready_SM(p->v_Index, p->v_DspStatus);
  return nullptr;
}

t_RtkState hmel3_HandleSetDefault(t_RtkObject* pp_Obj) {
  auto* p = reinterpret_cast<t_hm_SetDefaultMelodyReq*>(pp_Obj->u_ReceivedObj.p_Message);
  if (p->s_Header.v_Length < sizeof(t_hm_SetDefaultMelodyReq)) return nullptr;
  const u16 v_Id = p->v_MelodyFileId;
  // The stored size belonged to the previous default.
  if (v_Id != s_hm_Melody_Data.v_DefaultMelodyIdentifier) s_hm_Melody_Data.v_FileSizeOfDefaultMelody = 0;
  s_hm_Melody_Data.v_DefaultMelodyIdentifier = v_Id;
  if (v_Id != 0 && v_Id == s_hm_Melody_Data.v_InRamMelodyIdentifier && s_hm_Melody_Data.p_MelodyData != nullptr) {
    s_hm_Melody_Data.v_FileSizeOfDefaultMelody = s_hm_Melody_Data.v_FileSizeOfMelodyInRam;
    return nullptr;
  }
  // While a melody is active nothing is copied now; hmel3_AfterStop sees the new identifier later
  // and makes the copy. Identifier 0 means no default.
  if (hmel3_Status() == 0 && v_Id != 0) hmel3_StartDefaultCopy();
  return nullptr;
}

t_RtkState hmel3_HandleTatGain(t_RtkObject* pp_Obj) {
  auto* p = reinterpret_cast<t_hm_TatSetDspGainReq*>(pp_Obj->u_ReceivedObj.p_Message);
  if (p->s_Header.v_Length >= sizeof(t_hm_TatSetDspGainReq)) Dmi_Set_Dsp_Gain_SM(p->v_DspGain);
  return nullptr;
}

t_RtkState hmel3_HandleFileSizeCnf(t_RtkObject* pp_Obj) {
  // Drops an answer that belongs to no outstanding load.
  if (!v_hmel_Loading) return nullptr;
  auto* p = reinterpret_cast<t_spa_MapiGetFileSizeCnf*>(pp_Obj->u_ReceivedObj.p_Message);
  // A message too short to hold the value counts as size 0, which the lower bound below refuses.
  const u32 v_Size = p->s_MsgHeader.v_Length >= sizeof(t_spa_MapiGetFileSizeCnf) ? p->v_Value : 0;
  v_hm_Melody_Size = v_Size;
  const u8 s = hmel3_Status();
  if (s == 10 || s == 11 || s == 12) {
    hmel3_LoadDone(false);
    return nullptr;
  }
  // The melody buffer bounds every file from outside.
  if (v_Size < 22 || v_Size > MEL_DATA_SIZE) {
    hmel3_LoadDone(false);
    return nullptr;
  }
  hmel3_10MidiSendSpvReadReq(v_Size);
  if (s_hm_Melody_Data.p_MelodyData == nullptr) hmel3_LoadDone(false);
  return nullptr;
}

t_RtkState hmel3_HandleFileReadCnf(t_RtkObject* pp_Obj) {
  if (!v_hmel_Loading) return nullptr;
  auto* p = reinterpret_cast<t_spa_MapiReadCnf*>(pp_Obj->u_ReceivedObj.p_Message);
  // The answer must name the very block and length that were requested before the contents are
  // examined.
  bool v_Ok = p->s_MsgHeader.v_Length >= sizeof(t_spa_MapiReadCnf) &&
              p->s_DataBlock.p_Data == s_hm_Melody_Data.p_MelodyData &&
              p->s_DataBlock.v_DataLength == s_hm_Melody_Data.v_FileSizeOfMelodyInRam &&
              hmel_CheckSmf(s_hm_Melody_Data.p_MelodyData, s_hm_Melody_Data.v_FileSizeOfMelodyInRam);
  if (v_Ok) {
    s_hm_Melody_Data.v_InRamMelodyIdentifier = 40;
  } else {
    hmel3_FreeRam();
  }
  hmel3_LoadDone(v_Ok);
  return nullptr;
}

t_RtkState hmel3_HandleFileError(t_RtkObject*) {
  if (!v_hmel_Loading) return nullptr;
  // Serves size and read errors alike, so after a failed size request it also gives up a melody
  // held from earlier.
  hmel3_FreeRam();
  hmel3_LoadDone(false);
  return nullptr;
}
