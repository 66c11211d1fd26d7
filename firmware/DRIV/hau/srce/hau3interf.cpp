// Audio path manager: microphone, equaliser, volume, voice clarity, whisper
// and the codec calls.
#include <cstring>

#include "bai.h"
#include "basictypes.h"
#include "dspif.h"
#include "hau_priv.h"
#include "hfd2pro.h"
#include "hfm.h"
#include "hmel.h"
#include "rtkgener.h"

// Carries out the settings side of the audio path: codec on and off, microphone mute, equaliser,
// volume, voice clarity and the call's amplifier. Requests arrive as messages whose bodies are
// checked by hau_Body, change the stored session settings and then go to the codec or the DSP.
// Closing the codec raises v_hau_WaitForHwlReady, and until that falls to 0 an open request is
// parked in the variables below instead of being sent. User volumes live in bit fields of two
// settings blocks and count from 1, while call and melody levels count from 0.
u8 v_hau_StatusBai, v_hau_Send, v_hau_Mode, v_hau_BaiCmd, v_hau_Level, v_hau_EqMode;
// The value last sent to the DSP. It starts at 0, the value of unlisted modes, so such a mode
// sends nothing until another one has been set.
u16 v_hau_EqValue;
u8 v_hau_CurrentLevel;
u8 v_hau_Call_Active = 0;
// The audio settings (hauif.h): every amplifier gain 0, speaker volume 4.
u8 gv_Lm4946_receiver_ear = 0, gv_Lm4946_receiver_main = 0, gv_Lm4946_receiver_loud = 0, gv_Lm4946_melody_main = 0,
   gv_Lm4946_melody_ear = 0, gv_Lm4946_melody_main_keytone = 0, gv_Lm4946_melody_ear_keytone = 0;
// Counts from 1: hau2_4SwitchOrgan turns 4 into level 3 for two of the melodies.
u8 speaker_volume = 4;
u8 v_Hau_Wisper_OnOff = 0;
u8 v_hau_AmplifierTone = 0;
u32 v_Hau_Wisper_TxPGA = 0;
// Audio-section values (built-in defaults until the audio record is laid out).
u8 v_hau_Yamaha_SpkVol = 8;
u16 v_dsp_equalizer_normal = 1, v_dsp_equalizer_headset = 2, v_dsp_equalizer_carkit = 3, v_dsp_equalizer_loudspk = 4,
    v_dsp_equalizer_melody = 5;

namespace {
constexpr u16 BLOCK_SOUND_SETTINGS = 0x0F01, BLOCK_SETTINGS2 = 0x0F07;
constexpr u8 SPEAKER_VOLUME_MAX = 7;  // three bits in the sound settings
constexpr u8 HANDSFREE_VOLUME_MAX = 10;

// Joins the first four bytes of a block, highest byte first. A block that is not found reads as 0,
// so stored volumes taken from it are 0 too.
u32 hau_ReadWord(u16 vp_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p == nullptr) return 0;
  return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

// Replaces the first four bytes and saves the rest of the block as it was. The save call takes no
// length, so vp_Size has to cover the whole block. A missing block, or a size above 92, is dropped
// without a report.
void hau_WriteWord(u16 vp_Block, u32 vp_Word, std::size_t vp_Size) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p == nullptr) return;
  u8 a_Copy[92];
  if (vp_Size > sizeof(a_Copy)) return;
  std::memcpy(a_Copy, p, vp_Size);
  a_Copy[0] = static_cast<u8>(vp_Word >> 24);
  a_Copy[1] = static_cast<u8>(vp_Word >> 16);
  a_Copy[2] = static_cast<u8>(vp_Word >> 8);
  a_Copy[3] = static_cast<u8>(vp_Word);
  hfd2_31SaveBlockNameInRamImage(vp_Block, a_Copy);
}

void hau_SaveSpeakerVolume(u8 vp_Volume) {
  u32 w = hau_ReadWord(BLOCK_SOUND_SETTINGS);
  // The volume sits in bits 2 to 4: 5 is stored as 0x14, and the mask 0x1C clears the old value
  // without touching its neighbours.
  w = (w & ~0x1Cu) | (static_cast<u32>(vp_Volume & 7) << 2);
  hau_WriteWord(BLOCK_SOUND_SETTINGS, w, 92);
}
}  // namespace

u8 hau_StoredSpeakerVolume() { return static_cast<u8>((hau_ReadWord(BLOCK_SOUND_SETTINGS) >> 2) & 7); }
u8 hau_StoredHandsfreeVolume() { return static_cast<u8>((hau_ReadWord(BLOCK_SETTINGS2) >> 8) & 0xFF); }
void hau_SaveHandsfreeVolume(u8 vp_Volume) {
  u32 w = hau_ReadWord(BLOCK_SETTINGS2);
  // The handsfree volume fills bits 8 to 15, so 5 is stored as 0x0500.
  w = (w & ~0xFF00u) | (static_cast<u32>(vp_Volume) << 8);
  hau_WriteWord(BLOCK_SETTINGS2, w, 4);
}

// ---- Codec -------------------------------------------------------------------------------------------
void hau3_5BaiCtrlSetAudioOnMode(u8 vp_Mode, u8 vp_Request, u8 vp_Level) {
  if (v_hau_StatusBai == 1) return;
  if (vp_Request < 1 || vp_Request > 3) return;  // no direction to open
  // The codec is still closing, so the request is parked. There is one slot, and a later request
  // overwrites an earlier one.
  if (v_hau_WaitForHwlReady > 0) {
    v_hau_Send = 1;
    v_hau_Mode = vp_Mode;
    v_hau_BaiCmd = vp_Request;
    v_hau_Level = vp_Level;
    return;
  }
  BAI1_0CtrlSetAudioOnMode(vp_Mode, vp_Request, vp_Level);
}

// Closes the codec and returns s_hau_Wait, or returns vp_Next unchanged when nothing is sent.
// Callers must use the result, since it alone tells them whether to wait.
t_RtkState hau3_6BaiCtrlSetAudioOff(u8 vp_Request, t_RtkState vp_Next) {
  if (v_hau_StatusBai == 1) return vp_Next;
  if (vp_Request < 1 || vp_Request > 3) return vp_Next;
  BAI1_2CtrlSetAudioOFF(vp_Request);
  // From here on hau3_5BaiCtrlSetAudioOnMode parks open requests, which keeps an open from
  // overtaking this close.
  ++v_hau_WaitForHwlReady;
  return s_hau_Wait;
}

void hau3_12PostSetEqualizerReq(u8 vp_Mode) {
  // Before initialisation the request is dropped, not kept for later.
  if (!v_hau_Initialised) return;
  hau_Send(PROCESS_HAU_NUMBER, MOBI_HAU_SET_EQUALIZER_REQ, &vp_Mode, 1);
}

// ---- Microphone ----------------------------------------------------------------------------------------
u8 hau3_4GetUserMicroStatus() { return st_hau_CommConfig.v_MicroStatus; }

t_RtkState hau3_0SemSetUserMicroReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 1);
  if (p == nullptr) return hau_NextState();
  u8 v_Status = p[0];
  // Status 0 means the microphone is on. For the current call the DSP is switched at once as well
  // as the setting stored.
  if (v_hau_ActiveSessions > 0 && v_hau_CurrentSession == HAU_COMMUNICATION) {
    dspif_MutingAudio(v_Status == 0 ? 0 : 1, 0);
    st_hau_CommConfig.v_MicroStatus = v_Status;
  } else if (v_hau_ActiveSessions > 0) {
    // The call is waiting behind another session, so the DSP is left alone. The status goes into
    // its queue entry, from which hau2_2SemHandsfreeSwitchTim restores it. With no session the
    // request has no effect.
    for (u8 i = 0; i < v_hau_QueueCount; ++i)
      if (a_hau_ActiveSessionsList[i].v_AudioType == HAU_COMMUNICATION) {
        a_hau_ActiveSessionsList[i].v_MicroStatus = v_Status;
        st_hau_CommConfig.v_MicroStatus = v_Status;
        break;
      }
  }
  return hau_NextState();
}

// ---- Equaliser ----------------------------------------------------------------------------------------
t_RtkState hau3_1SemSetEqualizerReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 1);
  if (p == nullptr) return hau_NextState();
  v_hau_EqMode = p[0];
  // Restarting the timer gathers quick mode changes into one, and the last mode received is the
  // one that counts.
  hau_StopTimer(HAU_TIM_EQUALIZER);
  hau_StartTimer(HAU_TIM_EQUALIZER, HAU_EQUALIZER_TICKS);
  return hau_NextState();
}

t_RtkState hau3_11SemSetDSPEqualizer(t_RtkObject*) {
  u16 v_Value = 0;
  switch (v_hau_EqMode) {
    case 0:
      v_Value = v_dsp_equalizer_normal;
      break;
    case 1:
      v_Value = v_dsp_equalizer_headset;
      break;
    case 8:
      v_Value = v_dsp_equalizer_carkit;
      break;
    case 11:
      v_Value = v_dsp_equalizer_loudspk;
      break;
    case 15:
      v_Value = v_dsp_equalizer_melody;
      break;
    default:
      break;
  }
  // An unchanged value is not sent again. Modes without a case give 0.
  if (v_Value != v_hau_EqValue) {
    v_hau_EqValue = v_Value;
    dspif_ChangeEqualizer(v_Value);
  }
  return hau_NextState();
}

// ---- Volume --------------------------------------------------------------------------------------------
t_RtkState hau3_2SemSetVolumeReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 2);
  if (p == nullptr) return hau_NextState();
  u8 v_Volume = p[0], v_Session = p[1];
  u8 v_Mode = 0;
  switch (v_hau_CurrentOrgan) {
    case HAU_ORGAN_HEADSET:
      v_Mode = 1;
      break;
    case HAU_ORGAN_HANDSFREE:
      v_Mode = 5;
      break;
    case HAU_ORGAN_LOUDSPEAKER:
      v_Mode = 11;
      break;
    default:
      break;
  }
  u8 v_Level = v_Volume;
  switch (v_Session) {
    case HAU_COMMUNICATION:
      // Volume 5 becomes level 4, and 0 stays 0 instead of wrapping to 255. Speech recognition
      // (SR) below takes its volume as it comes.
      v_Level = static_cast<u8>(v_Volume == 0 ? 0 : v_Volume - 1);
      st_hau_CommConfig.v_VolumeLevel = v_Level;
      break;
    case HAU_MELODY:
      v_Level = static_cast<u8>(v_Volume == 0 ? 0 : v_Volume - 1);
      st_hau_MelConfig.v_VolumeLevel = v_Level;
      v_Mode = 15;
      break;
    case HAU_SR:
      st_hau_SRConfig.v_VolumeLevel = v_Volume;
      break;
    default:
      return hau_NextState();
  }
  // The current level belongs to the session in front, so a volume for another session must not
  // replace it.
  if (v_hau_CurrentSession == v_Session) v_hau_CurrentLevel = v_Level;
  BAI1_1CtrlSetAudioLevel(v_Mode, v_Level);
  return hau_NextState();
}

// Steps, sets or reads the user volume of the current organ. Mode 0 goes up, 1 stores 5, 2 goes
// down, 3 takes the given level cut to the maximum, and 4 just reads. Modes 0, 2 and 3 also send a
// message so that the sound follows.
t_NewVolume hau3_3SetVolume(u8 v_VolumeMode, u8 v_VolumeLevelConfig) {
  t_NewVolume s_Result = {0, 10, v_hau_CurrentOrgan, 0};
  bool v_Handsfree = v_hau_CurrentOrgan == HAU_ORGAN_HANDSFREE;
  // The speaker volume is a three-bit field: the up step stops at its top.
  u8 v_Max = v_Handsfree ? HANDSFREE_VOLUME_MAX : SPEAKER_VOLUME_MAX;
  u8 v_Volume = v_Handsfree ? hau_StoredHandsfreeVolume() : hau_StoredSpeakerVolume();
  bool v_Send = false, v_Store = true;
  switch (v_VolumeMode) {
    case 0:
      // On the speaker 6 goes up to 7, but 7 is refused: an 8 would lose its top bit in the
      // three-bit field and be stored as 0.
      if (v_Volume >= v_Max) {
        s_Result.v_Error = 1;
        v_Store = false;
      } else {
        ++v_Volume;
        v_Send = true;
      }
      break;
    case 1:
      v_Volume = 5;
      break;
    case 2:
      // Steps down end at 1, so this path does not reach 0.
      if (v_Volume <= 1) {
        s_Result.v_Error = 1;
        v_Store = false;
      } else {
        --v_Volume;
        v_Send = true;
      }
      break;
    case 3:
      v_Volume = v_VolumeLevelConfig > v_Max ? v_Max : v_VolumeLevelConfig;
      s_Result.v_Error = 1;
      v_Send = true;
      break;
    case 4:
      v_Store = false;
      break;
    default:
      hau_Report(HAU_ERR_VOLUME_MODE);
      s_Result.v_Error = 1;
      v_Store = false;
      break;
  }
  if (v_Send) {
    const u8 a_Body[2] = {v_Volume, 0};
    auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + 12)));
    // Without memory the message is skipped, but the volume is still stored below.
    if (p_Msg != nullptr) {
      // The body is cleared first because just 2 of its 12 bytes are filled in.
      std::memset(p_Msg + 1, 0, 12);
      std::memcpy(p_Msg + 1, a_Body, sizeof(a_Body));
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_UI_NUMBER), Rtk_Identity(0, PROCESS_HAU_NUMBER),
                              HAU_SET_VOLUME_REQ, p_Msg);
    }
  }
  if (v_Store) {
    if (v_Handsfree)
      hau_SaveHandsfreeVolume(v_Volume);
    else
      hau_SaveSpeakerVolume(v_Volume);
  }
  // After a refused step this is the old volume, as nothing was changed.
  s_Result.v_UserVolumeLevel = v_Volume;
  return s_Result;
}

// ---- Voice clarity and whisper --------------------------------------------------------------------------
t_RtkState hau3_7ChangeSonoclear(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 4);
  if (p == nullptr) return hau_NextState();
  u32 v_Req;
  // Copied byte by byte, so the body need not be aligned for a 32-bit read.
  std::memcpy(&v_Req, p, 4);
  u32 v_Cnf = 0;
  // Other values change nothing, and the sender still gets its answer, with 0 instead of 1.
  if (v_Req <= 1) {
    dspif_ToggleVoiceClarity(static_cast<u8>(v_Req));
    v_Cnf = 1;
  }
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  hau_Send(Rtk_IdentityProcess(p_Msg->s_Transmitter), MOBI_HAU_CHANGE_SONOCLEAR_CNF, &v_Cnf, 4);
  return hau_NextState();
}

// ---- The call's amplifier and voice clarity (run in the call supervisor's task) -----------------
void hau3_20CallAmplifierOn(u8 vp_Identity) {
  if (v_LM4845_OnOff_State) return;
  if (v_hau_CurrentOrgan == HAU_ORGAN_HEADSET) {
    Dfm0_15CtrlLM4845(vp_Identity, 12);
    // The same gain is sent twice under different upper bits: 5 goes out as 0xC5 and then 0xE5.
    Dfm0_15CtrlLM4845(vp_Identity, static_cast<u8>(gv_Lm4946_receiver_ear | 0xC0));
    Dfm0_15CtrlLM4845(vp_Identity, static_cast<u8>(gv_Lm4946_receiver_ear | 0xE0));
  } else if (v_hau_CurrentOrgan == HAU_ORGAN_EARPIECE && !smafplaying2) {
    Dfm0_15CtrlLM4845(vp_Identity, 9);
    Dfm0_15CtrlLM4845(vp_Identity, static_cast<u8>(gv_Lm4946_receiver_main | 0x80));
  } else {
    return;
  }
  v_LM4845_OnOff_State = 1;
  v_hau_AmplifierTone = 1;
}

void hau3_21CallAmplifierOff(u8 vp_Identity) {
  // Off is sent for the headset alone; on other organs the amplifier and its flag are left to the
  // switch path code.
  if (v_hau_CurrentOrgan != HAU_ORGAN_HEADSET || !v_LM4845_OnOff_State) return;
  Dfm0_15CtrlLM4845(vp_Identity, 8);
  v_LM4845_OnOff_State = 0;
}

// The flag is cleared with the toggle, so a second call does nothing, and neither does a call
// after hau2_4SwitchOrgan has used the flag.
void hau3_22CallVoiceClarityOff() {
  if (VCChangerByLDFlag != 1) return;
  dspif_ToggleVoiceClarity(0);
  VCChangerByLDFlag = 0;
}

t_RtkState hau3_13SemSetWisperModeReq(t_RtkObject*) {
  // Outside a call nothing is sent. Any value of the whisper setting other than 0 is passed on as
  // 1.
  if (v_hau_Call_Active) BAI1_9CtrlSetTxPGA(v_hau_CurrentOrgan, v_Hau_Wisper_OnOff ? 1 : 0);
  return hau_NextState();
}
