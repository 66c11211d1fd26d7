// Audio path manager: organ changes, handsfree transitions, the audio switch
// path and the amplifier rule.
#include "bai.h"
#include "basictypes.h"
#include "din0init.h"
#include "dpcpmu.h"
#include "dspif.h"
#include "hau.h"
#include "hau_priv.h"
#include "hfm.h"
#include "hkbd.h"
#include "hmel.h"
#include "rtkgener.h"

// Moves the phone's sound between earpiece, headset, loudspeaker and handsfree. An organ change
// first picks a new audio switch path from a table and applies it to the amplifier, then, if a
// session is active, reopens the codec with that session's direction and level. Leaving handsfree
// takes longer: the change starts a timer, counts it in v_hau_WaitForTimer and returns s_hau_Wait,
// and the timer handlers finish the work from v_hau_NextOrgan and v_hau_TimerRequest.
// v_hau_AudioSwitchPath holds the path to go back to, while v_LM4845_OnOff_State tracks whether
// the amplifier counts as on. Both are shared by the organ, melody, FM and call code, so they must
// stay in step with the amplifier commands sent.
u8 v_hau_AudioSwitchPath;
// At 1, a move from loudspeaker to headset can toggle voice clarity once.
// hau3_22CallVoiceClarityOff clears the same flag, so whichever runs first uses it up.
u8 VCChangerByLDFlag;
u8 v_FMModechange;
// One-shot choice of the key tone gain: hau2_21CtrlLM4845 reads it on paths 2, 3, 4 and 6 and
// clears it, so the next pass takes the melody gain again.
u8 gv_Xylophone = 0;

namespace {
// Directions outside 1 to 3 become 0, which hau_OpenCodec takes as nothing to open. Callers may
// therefore pass direction 0 when no session is active.
u8 hau_BaiRequest(u8 vp_Dir) { return vp_Dir >= 1 && vp_Dir <= 3 ? hau4_3ComputeBAIOpenDir(vp_Dir) : 0; }

void hau_OpenCodec(u8 vp_Mode, u8 vp_Dir, u8 vp_Level) {
  u8 v_Req = hau_BaiRequest(vp_Dir);
  if (v_Req != 0) hau3_5BaiCtrlSetAudioOnMode(vp_Mode, v_Req, vp_Level);
}

// A playing polyphonic melody takes its volume again for the new organ (not a priority-128 melody).
void hau_PolyVolumeAgain(bool vp_Always) {
  if (smafplaying2 && (vp_Always || v_hmel_melody_priority != 128))
    hmel1_SetMultiPolyMelodyVolume(st_hau_MelConfig.v_VolumeLevel);
}

// The microphone is muted for 87 ticks when a call's microphone is on while the earpiece and headset swap.
void hau_MicMuteForSwitch() {
  if (v_hau_CommActive && st_hau_CommConfig.v_MicroStatus == 0) {
    dspif_MutingAudio(1, 0);
    v_hau_ActiveMuteTimer = 1;
    hau_StartTimer(HAU_TIM_MIC_MUTE, HAU_MIC_MUTE_TICKS);
  }
}

// While the FM status is 3 or 4 the new path is just remembered in v_hau_AudioSwitchPath and the
// amplifier keeps its radio setting.
void hau_ApplyPathUnlessFm() {
  if (gv_FmRadioStatus != 3 && gv_FmRadioStatus != 4) hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
}
}  // namespace

// ---- Organ change ----------------------------------------------------------------------------------------
t_RtkState hau2_4SwitchOrgan(u8 vp_Organ, t_RtkState vp_Next) {
  if (vp_Organ == HAU_ORGAN_DEFAULT) vp_Organ = v_hau_DefaultOrgan;
  const u8 v_From = v_hau_CurrentOrgan;
  // 1.
  if (!(v_From == HAU_ORGAN_LOUDSPEAKER && vp_Organ == HAU_ORGAN_LOUDSPEAKER)) v_hau_PreviousOrgan = v_From;
  hau2_10AudioSwitchControl(vp_Organ);

  if (v_hau_ActiveSessions == 0) {
    // 2.
    v_hau_CurrentOrgan = vp_Organ;
    if (vp_Organ == HAU_ORGAN_EARPIECE || vp_Organ == HAU_ORGAN_HEADSET || vp_Organ == HAU_ORGAN_HEADSET_ACCESSORY)
      hau_PolyVolumeAgain(vp_Organ == HAU_ORGAN_EARPIECE);
  } else {
    // 3.
    u8 v_Dir = hau1_7RestoreSessionParameters();
    // Read after the session parameters are restored, so keep these two steps in this order.
    u8 v_Level = v_hau_CurrentLevel;
    hau1_RunPendingMuteTimers();
    switch (vp_Organ) {
      case HAU_ORGAN_EARPIECE:
        if (v_From == HAU_ORGAN_HEADSET) {
          hau_MicMuteForSwitch();
          hau_OpenCodec(destinct_Melody ? 15 : 0, v_Dir, v_Level);
        } else if (v_From == HAU_ORGAN_LOUDSPEAKER) {
          hau_OpenCodec(0, v_Dir, v_Level);
          // A playing polyphonic melody still needs the speaker, so it is switched off only when
          // none plays.
          if (!smafplaying2) Ma3_SpeakerOff();
          hau_StopTimer(HAU_TIM_LOUDSPK_SWITCH);
        } else if (v_From != HAU_ORGAN_EARPIECE) {
          hau_Report(HAU_ERR_TO_EARPIECE);
        }
        v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
        break;
      case HAU_ORGAN_HEADSET: {
        if (v_From == HAU_ORGAN_EARPIECE) hau_MicMuteForSwitch();
        u8 v_Mode = destinct_Melody ? 15 : 1;
        // hau2_7SwitchToAccessory
        if (v_From == HAU_ORGAN_HANDSFREE) {
          u8 v = hau_StoredSpeakerVolume();
          // The stored volume counts from 1 and the level from 0, so 4 gives level 3. The test for
          // 0 stops the subtraction from wrapping to 255.
          st_hau_CommConfig.v_VolumeLevel = static_cast<u8>(v == 0 ? 0 : v - 1);
          // The codec is not opened here. hau2_6SemHandsfreeUnPoweredTim opens it in mode 1 once
          // the timer has run, and finds the target organ in v_hau_NextOrgan.
          v_hau_NextOrgan = HAU_ORGAN_HEADSET;
          hau_StartTimer(HAU_TIM_HF_UNPOWERED, HAU_HF_POWER_TICKS);
          // Each wait on a handsfree timer adds one here and its handler takes one off, so a start
          // without this step would upset the count.
          ++v_hau_WaitForTimer;
          vp_Next = s_hau_Wait;
        } else {
          hau_OpenCodec(v_Mode, v_Dir, v_Level);
        }
        if (v_From == HAU_ORGAN_EARPIECE) {
          hau_PolyVolumeAgain(false);
        } else if (v_From == HAU_ORGAN_LOUDSPEAKER) {
          if (!smafplaying2) {
            if (VCChangerByLDFlag == 1) {
              dspif_ToggleVoiceClarity(v_dsp_VoiceClarity ? 0 : 1);
              VCChangerByLDFlag = 0;
            }
            Ma3_SpeakerOff();
            hau_StopTimer(HAU_TIM_LOUDSPK_SWITCH);
            // A receiver mute already running is left alone, so its timer is not started a second
            // time.
            if (!v_hau_ActiveMuteTimer1) {
              dspif_MutingAudio(1, 1);
              v_hau_ActiveMuteTimer1 = 1;
              hau_StartTimer(HAU_TIM_RECEIVER_MUTE, HAU_RECEIVER_MUTE_TICKS);
            }
          } else {
            hau_PolyVolumeAgain(false);
          }
        } else if (v_From != HAU_ORGAN_HANDSFREE) {
          hau_Report(HAU_ERR_TO_HEADSET);
        }
        v_hau_CurrentOrgan = HAU_ORGAN_HEADSET;
        break;
      }
      case HAU_ORGAN_LOUDSPEAKER: {
        u8 v_Mode = Flip_On_Off_Flag == 1 ? 11 : 0;
        if (v_DSP_Melody_ID == 71 || v_DSP_Melody_ID == 81)
          v_Level = static_cast<u8>(speaker_volume == 0 ? 0 : speaker_volume - 1);
        hau_OpenCodec(v_Mode, v_Dir, v_Level);
        v_hau_CurrentOrgan = HAU_ORGAN_LOUDSPEAKER;
        if (!smafplaying2) {
          // FlipLoudspkToggle at 1 skips the speaker ramp once and is then cleared. Coming from
          // the headset, the ramp runs in any case and the flag stays as it is.
          if (v_hau_PreviousOrgan != HAU_ORGAN_HEADSET && FlipLoudspkToggle == 1)
            FlipLoudspkToggle = 0;
          else
            hau_StartSpeakerRamp();
        }
        break;
      }
      // During a session these organs leave both the codec and v_hau_CurrentOrgan unchanged.
      case HAU_ORGAN_ACCESSORY:
      case HAU_ORGAN_HEADSET_ACCESSORY:
        break;
      default:
        hau_Report(HAU_ERR_TO_ORGAN);
        v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
        break;
    }
  }
  // 4.
  hau_RecomputeAccessory();
  // Sends the organ now in force, not the requested one, so a request that changed nothing reports
  // the old organ.
  hau_SendOrganInd(v_hau_CurrentOrgan);
  return vp_Next;
}

t_RtkState hau2_1SemChangeOrganReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 2);
  if (p == nullptr) return hau_NextState();
  u8 v_Organ = p[1];
  v_hau_TimerRequest = 2;
  if (v_Organ == HAU_ORGAN_DEFAULT) v_Organ = v_hau_DefaultOrgan;
  // While speech recognition (SR) has its microphone on, status 0, a request for earpiece or
  // loudspeaker is dropped if the headset is in use. A request for any other organ is turned into
  // the earpiece.
  if (v_hau_SRActive && st_hau_SRConfig.v_MicroStatus == 0) {
    if (v_Organ == HAU_ORGAN_EARPIECE || v_Organ == HAU_ORGAN_LOUDSPEAKER) {
      if (v_hau_CurrentOrgan == HAU_ORGAN_HEADSET) return hau_NextState();
    } else {
      v_Organ = HAU_ORGAN_EARPIECE;
    }
  }
  // The state passed in is worked out before the switch changes anything. Just the wait result is
  // therefore taken from the return value, and otherwise the state is asked for again.
  t_RtkState v_Next = hau2_4SwitchOrgan(v_Organ, hau_NextState());
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

t_RtkState hau2_0SemSetDefaultOrganReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 1);
  if (p == nullptr) return hau_NextState();
  u8 v_Organ = p[0];
  v_hau_TimerRequest = 3;
  if (v_Organ == HAU_ORGAN_DEFAULT) v_Organ = v_hau_DefaultOrgan;
  const u8 v_OldDefault = v_hau_DefaultOrgan;
  // The default is stored even when the sound itself stays where it is, as in the loudspeaker case
  // below.
  v_hau_DefaultOrgan = v_Organ;
  u8 v_Target = v_Organ;
  if (v_Organ == HAU_ORGAN_EARPIECE && v_hau_CurrentOrgan == HAU_ORGAN_LOUDSPEAKER) {
    if (v_OldDefault == HAU_ORGAN_HEADSET && v_hau_Call_Active) v_Flagsetasnormal = 1;
    // A current call, or speech recognition with its microphone on, stays on the loudspeaker when
    // the default becomes the earpiece. The new default then counts from the next change that asks
    // for it.
    if ((v_hau_ActiveSessions > 0 && v_hau_CurrentSession == HAU_COMMUNICATION) ||
        (v_hau_SRActive && st_hau_SRConfig.v_MicroStatus == 0))
      v_Target = HAU_ORGAN_LOUDSPEAKER;
  }
  t_RtkState v_Next = hau2_4SwitchOrgan(v_Target, hau_NextState());
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

// ---- Handsfree timers ------------------------------------------------------------------------------------
t_RtkState hau2_5SemHandsfreePoweredTim(t_RtkObject*) {
  if (v_hau_WaitForTimer > 0) --v_hau_WaitForTimer;
  return hau_NextState();
}

// Ends the wait for handsfree to lose power. For an organ request, 2 or 3, it opens the codec for
// the headset, carkit or HDCK, or closes it and starts a second timer for other targets. Without
// such a request it closes the codec and goes back to the default organ.
t_RtkState hau2_6SemHandsfreeUnPoweredTim(t_RtkObject*) {
  if (v_hau_WaitForTimer > 0) --v_hau_WaitForTimer;
  t_RtkState v_Next = hau_NextState();
  // Direction 0 makes hau_OpenCodec do nothing when no session is active.
  u8 v_Dir = v_hau_ActiveSessions > 0 ? hau1_7RestoreSessionParameters() : 0;
  if (v_hau_TimerRequest == 2 || v_hau_TimerRequest == 3) {
    switch (v_hau_NextOrgan) {
      case HAU_ORGAN_HEADSET:
        hau_OpenCodec(1, v_Dir, v_hau_CurrentLevel);
        break;
      case HAU_ORGAN_CARKIT:
        hau_OpenCodec(2, v_Dir, v_hau_CurrentLevel);
        break;
      case HAU_ORGAN_HDCK:
        hau_OpenCodec(4, v_Dir, v_hau_CurrentLevel);
        break;
      default:
        v_Next = hau3_6BaiCtrlSetAudioOff(3, v_Next);
        hau_StartTimer(HAU_TIM_HANDSFREE_SWITCH, HAU_HF_SWITCH_TICKS);
        ++v_hau_WaitForTimer;
        // Set again because hau3_6BaiCtrlSetAudioOff hands back its argument when v_hau_StatusBai
        // is 1, while the timer just started still has to be waited for.
        v_Next = s_hau_Wait;
        break;
    }
  } else {
    v_Next = hau3_6BaiCtrlSetAudioOff(3, v_Next);
    v_hau_PreviousOrgan = HAU_ORGAN_HANDSFREE;
    v_hau_CurrentOrgan = v_hau_DefaultOrgan;
    hau_RecomputeAccessory();
    hau_SendOrganInd(v_hau_CurrentOrgan);
  }
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

// Completes a handsfree change by swapping organs: earpiece or headset becomes handsfree, and
// handsfree becomes the earpiece. It then takes the head of the session queue and reopens the
// codec in the mode chosen here.
t_RtkState hau2_2SemHandsfreeSwitchTim(t_RtkObject*) {
  if (v_hau_WaitForTimer > 0) --v_hau_WaitForTimer;
  u8 v_Mode;
  switch (v_hau_CurrentOrgan) {
    case HAU_ORGAN_HDCK:
    case HAU_ORGAN_CARKIT:
      v_Mode = v_hau_CurrentOrgan == HAU_ORGAN_HDCK ? 4 : 2;
      hau_StartTimer(HAU_TIM_RTS_SWITCH, HAU_RTS_TICKS);
      break;
    case HAU_ORGAN_EARPIECE:
    case HAU_ORGAN_HEADSET:
      v_hau_PreviousOrgan = v_hau_CurrentOrgan;
      v_hau_CurrentOrgan = HAU_ORGAN_HANDSFREE;
      v_Mode = 5;
      // Volume 5 is stored for the user and level 4 for the codec, the same pair counted from 1
      // and from 0.
      hau_SaveHandsfreeVolume(5);
      st_hau_CommConfig.v_VolumeLevel = 4;
      hau_StartTimer(HAU_TIM_HF_POWERED, HAU_HF_POWER_TICKS);
      ++v_hau_WaitForTimer;
      if (v_hau_TimerRequest == 2 || v_hau_TimerRequest == 3) hau_SendOrganInd(HAU_ORGAN_HANDSFREE);
      break;
    case HAU_ORGAN_HANDSFREE:
      v_hau_PreviousOrgan = HAU_ORGAN_HANDSFREE;
      v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
      v_Mode = 0;
      if (v_hau_TimerRequest == 2 || v_hau_TimerRequest == 3) hau_SendOrganInd(HAU_ORGAN_EARPIECE);
      break;
    default:
      v_Mode = hau1_6SetNewBAIMode(v_hau_CurrentOrgan);
      break;
  }
  hau_RecomputeAccessory();
  t_QueuedSession s_Head;
  // The queued session becomes current before its parameters are restored below. For a call, its
  // saved volume replaces the level 4 that a move to handsfree has just set.
  if (hau_QueuePopHead(&s_Head)) {
    v_hau_CurrentSession = s_Head.v_AudioType;
    if (s_Head.v_AudioType == HAU_COMMUNICATION) {
      st_hau_CommConfig.v_MicroStatus = s_Head.v_MicroStatus;
      st_hau_CommConfig.v_VolumeLevel = s_Head.v_VolumeLevel;
    }
  }
  // Without a session, or with HAU_NO_MODE for an organ that has none, the codec is left as it is.
  if (v_hau_ActiveSessions > 0 && v_Mode != HAU_NO_MODE) {
    u8 v_Dir = hau1_7RestoreSessionParameters();
    hau_OpenCodec(v_Mode, v_Dir, v_hau_CurrentLevel);
  }
  return hau_NextState();
}

// ---- Audio switch path ------------------------------------------------------------------------------------
void hau2_10AudioSwitchControl(u8 vp_Organ) {
  const u8 v_Old = v_hau_AudioSwitchPath;
  int v_Column;
  switch (vp_Organ) {
    case HAU_ORGAN_EARPIECE:
      v_Column = 0;
      break;
    case HAU_ORGAN_HEADSET:
      v_Column = 1;
      break;
    case HAU_ORGAN_LOUDSPEAKER:
      v_Column = 2;
      break;
    default:
      return;  // other organs leave the path
  }
  // {new path, reported, DSP gain entry (0 none)} per present path and organ.
  struct Cell {
    u8 v_Path, v_Reported, v_GainEntry;
  };
  static const Cell a_Table[10][3] = {
      {{0, 1, 0}, {1, 0, 0}, {5, 0, 0}},    // 0
      {{0, 0, 0}, {1, 1, 0}, {5, 0, 0}},    // 1
      {{2, 0, 0}, {3, 0, 101}, {2, 0, 0}},  // 2
      {{2, 0, 100}, {1, 1, 0}, {6, 0, 0}},  // 3
      {{4, 0, 0}, {4, 0, 0}, {4, 0, 0}},    // 4
      {{0, 0, 0}, {1, 0, 0}, {5, 1, 0}},    // 5
      {{2, 0, 0}, {6, 0, 0}, {5, 1, 0}},    // 6
      {{0, 1, 0}, {1, 1, 0}, {5, 1, 0}},    // 7
      {{9, 0, 0}, {9, 0, 0}, {8, 0, 0}},    // 8
      {{9, 0, 0}, {9, 0, 0}, {8, 0, 0}},    // 9
  };
  static const Cell a_Other[3] = {{0, 1, 0}, {1, 1, 0}, {5, 1, 0}};
  // Paths from 10 upwards have no row, so they use a_Other, which keeps the index inside the
  // table.
  const Cell& c = v_Old < 10 ? a_Table[v_Old][v_Column] : a_Other[v_Column];
  // The report holds the low four bits of the old path above the organ: old path 5 adds 0x50.
  if (c.v_Reported) hau_Report(HAU_ERR_PATH | static_cast<u32>(v_Old & 0xF) << 4 | vp_Organ);
  if (c.v_GainEntry != 0) Dmi_Set_Dsp_Gain_SM(hmel3_5ReturnDSPGainFromEEPROM(c.v_GainEntry));
  v_hau_AudioSwitchPath = c.v_Path;
  hau_ApplyPathUnlessFm();
}

// Command 0 selects a melody path, 1 the normal path or FM radio, 2 path 8 or 9, and 3 the normal
// path without the radio check. Higher commands apply the remembered path again.
t_RtkState hau2_11ChangeAudioSwitch(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 4);
  if (p == nullptr) return hau_NextState();
  const u8 v_Command = p[0], v_Priority = p[1], v_NoiseStable = p[3];
  const u8 v_Organ = v_hau_CurrentOrgan;
  const bool v_Known =
      v_Organ == HAU_ORGAN_EARPIECE || v_Organ == HAU_ORGAN_HEADSET || v_Organ == HAU_ORGAN_LOUDSPEAKER;
  if (v_Command > 3) {
    hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
    return hau_NextState();
  }
  if (!v_Known) {
    hau_Report(HAU_ERR_SWITCH_CMD | static_cast<u32>(v_Command) << 4 | (v_Organ & 0xF));
    if (v_Command == 0) {
      v_hau_AudioSwitchPath = 2;
    } else if (v_Command == 1) {
      v_hau_AudioSwitchPath = 0;
    } else {
      // An organ the table does not know leaves the path unchanged here, and the amplifier is not
      // touched either.
      hau2_10AudioSwitchControl(v_Organ);
      return hau_NextState();
    }
    hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
    return hau_NextState();
  }
  switch (v_Command) {
    case 0:
      // Priorities from 128 select path 4 on earpiece and headset; 127 gives path 2 or 3. Both
      // ways of testing mean the same for a byte.
      if (v_Organ == HAU_ORGAN_EARPIECE)
        v_hau_AudioSwitchPath = (v_Priority & 0x80) ? 4 : 2;
      else if (v_Organ == HAU_ORGAN_HEADSET)
        v_hau_AudioSwitchPath = v_Priority > 127 ? 4 : 3;
      else
        v_hau_AudioSwitchPath = 6;
      // Path 7 overrides the choice above. hau2_21CtrlLM4845 sends nothing for it, so the
      // amplifier keeps its present state.
      if (v_NoiseStable == 1) v_hau_AudioSwitchPath = 7;
      break;
    case 1:
      if (v_Organ == HAU_ORGAN_LOUDSPEAKER) {
        // On the loudspeaker the path is only recorded; no amplifier command follows here.
        v_hau_AudioSwitchPath = 5;
        return hau_NextState();
      }
      v_hau_AudioSwitchPath = v_Organ == HAU_ORGAN_EARPIECE ? 0 : 1;
      // Paths 11 and 10 go straight to the amplifier and are not stored, so v_hau_AudioSwitchPath
      // still holds the path to return to after the radio.
      if (v_OnOffMode == 1) {
        if (gv_FmRadioStatus == 3)
          hau2_12SetAudioSwitch(11);
        else if (gv_FmRadioStatus == 4)
          hau2_12SetAudioSwitch(10);
        return hau_NextState();
      }
      v_FMModechange = 0;
      break;
    case 2:
      // Paths 8 and 9 have no case in hau2_21CtrlLM4845 and are not among its kept paths, so
      // applying them turns a running amplifier off unless a call is active.
      v_hau_AudioSwitchPath = v_Organ == HAU_ORGAN_LOUDSPEAKER ? 8 : 9;
      break;
    default:
      v_hau_AudioSwitchPath = v_Organ == HAU_ORGAN_EARPIECE ? 0 : (v_Organ == HAU_ORGAN_HEADSET ? 1 : 5);
      break;
  }
  hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
  return hau_NextState();
}

void hau2_12SetAudioSwitch(u8 vp_Path) {
  hau2_21CtrlLM4845(vp_Path);
  if (vp_Path == 6) {
    v_LM4845_OnOff_State = 0;
  } else if (vp_Path == 10) {
    hau_Amp(11);
    v_LM4845_OnOff_State = 1;
  } else if (vp_Path == 11) {
    if (v_LM4946CtrlMode != 4) hau_Amp(12);  // else "hau2_12 : skip ear radio setting"
    v_LM4845_OnOff_State = 1;
  }
}

// Sends the amplifier commands for a path: first off where the path needs it, then the gain, then
// the output mode. Kept paths skip the first off step, and paths without a case send no gain or
// mode.
void hau2_21CtrlLM4845(u8 vp_Path) {
  const bool v_Kept = vp_Path == 1 || vp_Path == 3 || vp_Path == 6 || vp_Path == 7 || vp_Path == 10 || vp_Path == 11;
  // 1.
  if (!v_Kept && v_LM4845_OnOff_State) {
    // During a call just path 5 passes through off. Other paths go straight to their new gain, so
    // the call's sound is not cut.
    if (!(v_hau_Call_Active && vp_Path != 5)) {  // else "==skip AMP OFF 2=="
      hau_Amp(8);
      v_LM4845_OnOff_State = 0;
    }
  }
  // 2.-5.
  switch (vp_Path) {
    case 0:
      // The gain goes out with bit 7 set, so a gain of 5 is sent as 0x85, and the mode command 9
      // follows.
      hau_Amp(static_cast<u8>(gv_Lm4946_receiver_main | 0x80));
      hau_Amp(9);
      v_LM4845_OnOff_State = 1;
      break;
    case 5:
      hau_Amp(static_cast<u8>(gv_Lm4946_receiver_loud | 0x80));
      hau_Amp(9);
      v_LM4845_OnOff_State = 1;
      break;
    case 1:
      if (v_LM4946CtrlMode != 2) {
        if (gv_FmRadioStatus == 3) {
          hau_Amp(8);
          v_LM4845_OnOff_State = 1;
        } else if (gv_FmRadioStatus == 1 && v_LM4946CtrlMode == 0) {
          // "==SKIP AMP ON1=="
        } else if (v_hau_Call_Active && !destinct_Melody) {
          hau_Amp(static_cast<u8>(gv_Lm4946_receiver_ear | 0x80));
          hau_Amp(10);
          v_LM4845_OnOff_State = 1;
        }
      }
      break;
    case 2:
    case 4:
    case 6: {
      u8 v_Gain = gv_Lm4946_melody_main;
      if (gv_Xylophone) {
        v_Gain = gv_Lm4946_melody_main_keytone;
        gv_Xylophone = 0;
      }
      hau_Amp(static_cast<u8>(v_Gain | 0x80));
      hau_Amp(9);
      v_LM4845_OnOff_State = 1;
      break;
    }
    case 3: {
      u8 v_Gain = gv_Lm4946_melody_ear;
      if (gv_Xylophone) {
        v_Gain = gv_Lm4946_melody_ear_keytone;
        gv_Xylophone = 0;
      }
      hau_Amp(static_cast<u8>(v_Gain | 0x80));
      hau_Amp(10);
      v_LM4845_OnOff_State = 1;
      break;
    }
    default:
      break;
  }
  // 6.
  if (((vp_Path == 0 && v_LM4946CtrlMode == 1) || (vp_Path == 1 && v_LM4946CtrlMode == 2)) &&
      hau2_20IsThereAnyActiveSession() == 0) {
    hau_Amp(8);
    v_LM4845_OnOff_State = 0;
  }
}

// vp_audiopath just decides whether melody mode 15 is requested. The path applied, at once or
// after the delay, is v_hau_AudioSwitchPath.
void hau2_15SetAudioPath(u8 vp_mode, u16 vp_delay, u8 vp_audiopath) {
  if (vp_mode != 0 && (vp_audiopath == 2 || vp_audiopath == 4)) {
    const u8 a_Body[2] = {HAU_MELODY, 15};
    hau_Send(PROCESS_HAU_NUMBER, MOBI_HAU_CHANGE_MODE_REQ, a_Body, sizeof(a_Body));
  }
  if (vp_delay == 0) {
    hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
    return;
  }
  // Both formulas fit a tick of 9.23 ms, with delays below 10 taken as seconds and larger ones as
  // milliseconds. 5 gives 541 + 1 = 542 ticks, and 100 gives 21 / 2 + 1 = 11. The added 1 keeps
  // short delays from becoming 0 ticks.
  u32 v_Ticks = vp_delay < 10 ? static_cast<u32>(vp_delay) * 1000000u / 9230u + 1
                              : (static_cast<u32>(vp_delay) * 1000u / 4615u) / 2 + 1;
  // Stopping first lets a new request replace a pending one, so the delay counts from the latest
  // call.
  hau_StopTimer(HAU_TIM_AUDIO_PATH);
  hau_StartTimer(HAU_TIM_AUDIO_PATH, v_Ticks);
}

// Reads the path when the timer ends, so a change made during the delay is the one applied.
t_RtkState hau2_13SemAudioPathTim(t_RtkObject*) {
  hau2_12SetAudioSwitch(v_hau_AudioSwitchPath);
  return hau_NextState();
}

t_RtkState hau2_14SwitchAudioMode(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 2);
  if (p == nullptr) return hau_NextState();
  if (v_hau_ActiveSessions > 0) {
    // hau3_5BaiCtrlSetAudioOnMode returns at once while this is 1, so it is cleared before the
    // codec is opened in the new mode.
    v_hau_StatusBai = 0;
    u8 v_Dir = hau1_7RestoreSessionParameters();
    hau_OpenCodec(p[1], v_Dir, v_hau_CurrentLevel);
  }
  return hau_NextState();
}

// Returns one bit for each kind of sound in use, and 0 means the amplifier may be turned off. The
// radio counts with FM status 3 or 4, not 1.
u8 hau2_20IsThereAnyActiveSession() {
  u8 v_Bits = 0;
  if (v_hau_CommActive) v_Bits |= HAU_ACTIVE_COMM;
  if (v_hau_MelActive) v_Bits |= HAU_ACTIVE_MELODY;
  if (smafplaying2) v_Bits |= HAU_ACTIVE_POLY;
  if (v_hau_Call_Active) v_Bits |= HAU_ACTIVE_CALL;
  if (gv_FmRadioStatus == 3 || gv_FmRadioStatus == 4) v_Bits |= HAU_ACTIVE_FM;
  return v_Bits;
}

// Turns the amplifier off after a key tone unless vp_Mode is 1 or something is still active. The
// caller's semaphore and process are handed on with the command.
void hau2_22LM4946KeytonePath(u8 vp_Mode, u8 vp_Semaphore, u8 vp_Process) {
  if (vp_Mode != 1 && v_LM4845_OnOff_State && hau2_20IsThereAnyActiveSession() == 0) {
    Dfm0_16CtrlLM4946(8, vp_Semaphore, vp_Process);
    v_LM4845_OnOff_State = 0;
  }
}
