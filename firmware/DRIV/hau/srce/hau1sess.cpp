// Audio path manager: opening and closing sessions, restoring the current
// session, the audio mute and the mute and ramp timers.
#include <cstddef>
#include <cstring>

#include "bai.h"
#include "basictypes.h"
#include "dspif.h"
#include "hau_priv.h"
#include "hfm.h"
#include "hmel.h"
#include "rtkgener.h"

// Decides which session owns the codec path when one opens or closes, and drives the codec, DSP
// and amplifier to match. v_hau_CurrentSession owns the path, the other open sessions lie in the
// queue, and v_hau_ActiveSessions counts them together. Opening and closing both work out an old
// and a new direction, have hau4_2ComputeOpenAndClosingDir turn them into commands, switch off
// before switching on, and then send the indication. Directions are 0 for closed, 1 for
// microphone, 2 for receiver and 3 for both. The timer handlers finish what these requests start:
// the car-kit switch, the end of a mute and the loudspeaker ramp.
u8 v_hau_CurrentOrgan, v_hau_PreviousOrgan, v_hau_DefaultOrgan, v_hau_NextOrgan;
// v_hau_CurrentSession means something only while v_hau_ActiveSessions is above 0; closing the
// last session leaves its old value in place.
u8 v_hau_CurrentSession, v_hau_ActiveSessions;
// The three Active flags tell a close request whether its type is open. v_hau_TimerRequest tells
// the car-kit switch timer what to announce: 0 an opened session, 2 a change of organ, 3 nothing.
u8 v_hau_CommActive, v_hau_MelActive, v_hau_SRActive, v_hau_CurrentDir, v_hau_TimerRequest;
u8 v_hau_MicroOn, v_hau_OneCommStarted, v_hau_UnMuteOn, v_hau_AudioMute;
// Set while a mute timer runs: the first for the microphone, the second for the receiver.
u8 v_hau_ActiveMuteTimer, v_hau_ActiveMuteTimer1;
u8 v_hau_AudioAccessoryPlugged;
// Nonzero selects codec mode 15 for the earpieces and the headset.
u8 destinct_Melody = 0;
// One-shot flag: when set, a call closed on the loudspeaker returns to the default organ instead
// of the previous one.
u8 v_Flagsetasnormal;
u8 v_hau_Yamaha_Current_Spk_Vol;
t_hau_DSPFunction p_hau_PendingDSPFunction;
u16* p_hau_PendingNotes;

namespace {
// Communication level from the parameter store: the stored volume minus one.
u8 hau_CommLevelFromStore() {
  // The handsfree organ has its own stored volume. A stored 5 gives level 4; a stored 0 stays 0,
  // since subtracting one would wrap to 255 in a u8.
  u8 v = v_hau_CurrentOrgan == HAU_ORGAN_HANDSFREE ? hau_StoredHandsfreeVolume() : hau_StoredSpeakerVolume();
  return static_cast<u8>(v == 0 ? 0 : v - 1);
}

// Runs the parked function at most once: the pointer is cleared after the call, and the melody
// record goes back to its default so that a later restore does not start the same function again.
void hau_CallPendingDSPFunction() {
  if (p_hau_PendingDSPFunction != nullptr) {
    p_hau_PendingDSPFunction(10, p_hau_PendingNotes);
    p_hau_PendingDSPFunction = nullptr;
    st_hau_MelConfig.p_DSPFunctionToCall = hau4_5NullProcedure;
  }
}
}  // namespace

// Has to run again after each change of v_hau_CurrentOrgan. The loudspeaker and the second
// earpiece count as plugged here too.
void hau_RecomputeAccessory() {
  v_hau_AudioAccessoryPlugged =
      (v_hau_CurrentOrgan != HAU_ORGAN_EARPIECE && v_hau_CurrentOrgan != HAU_ORGAN_HANDSFREE) ? 1 : 0;
}

// Starts from volume 0; hau1_10SemLoudspkSwitchTim raises it step by step. The timer is stopped
// first so that an expiry from an earlier ramp does not mix with this one.
void hau_StartSpeakerRamp() {
  v_hau_Yamaha_Current_Spk_Vol = 0;
  Ma3_SpeakerOn(0);
  hau_StopTimer(HAU_TIM_LOUDSPK_SWITCH);
  hau_StartTimer(HAU_TIM_LOUDSPK_SWITCH, HAU_LOUDSPK_TICKS);
}

// An organ without a codec mode is reported and gives HAU_NO_MODE, which callers must check before
// they use the result.
u8 hau1_6SetNewBAIMode(u8 vp_Organ) {
  switch (vp_Organ) {
    case HAU_ORGAN_HDCK:
      return 4;
    case HAU_ORGAN_EARPIECE:
    case HAU_ORGAN_EARPIECE2:
      return destinct_Melody ? 15 : 0;
    case HAU_ORGAN_CARKIT:
      return 2;
    case HAU_ORGAN_HEADSET:
      return destinct_Melody ? 15 : 1;
    case HAU_ORGAN_HANDSFREE:
      return 5;
    case HAU_ORGAN_LOUDSPEAKER:
      return 11;
    default:
      hau_Report(HAU_ERR_MODE_ORGAN);
      return HAU_NO_MODE;
  }
}

// Restores the current session's level and pending DSP function; returns its direction.
u8 hau1_7RestoreSessionParameters() {
  // v_hau_CurrentSession must already name the session to restore. An unknown type is reported and
  // gives direction 0, so nothing is reopened for it.
  u8 v_Dir = 0;
  switch (v_hau_CurrentSession) {
    case HAU_COMMUNICATION:
      // Read from the store again, so a volume stored while the call was queued takes effect. This
      // replaces the level that the close request copied from the queue entry.
      st_hau_CommConfig.v_VolumeLevel = hau_CommLevelFromStore();
      v_hau_CurrentLevel = st_hau_CommConfig.v_VolumeLevel;
      // The first argument is 1 to mute and 0 to unmute; the second is 0 for the microphone and 1
      // for the receiver. A microphone status of 0 means the microphone is on.
      dspif_MutingAudio(st_hau_CommConfig.v_MicroStatus == 0 ? 0 : 1, 0);
      v_hau_UnMuteOn = 1;
      v_Dir = 3;
      break;
    case HAU_MELODY:
      // Only parked here; the close request calls it later, between switching the codec off and
      // on.
      p_hau_PendingDSPFunction = st_hau_MelConfig.p_DSPFunctionToCall;
      p_hau_PendingNotes = st_hau_MelConfig.p_MeloNotes;
      v_hau_CurrentLevel = st_hau_MelConfig.v_VolumeLevel;
      v_Dir = 2;
      break;
    case HAU_SR: {
      v_hau_CurrentLevel = st_hau_SRConfig.v_VolumeLevel;
      u8 m = st_hau_SRConfig.v_MicroStatus, l = st_hau_SRConfig.v_LoudSPKStatus;
      // Status 0 means on. Both on give 3. The microphone alone gives 1, or 3 once a call has
      // started, because the call needs the receiver as well. The receiver alone gives 2, or 3
      // when a call has started and v_hau_MicroOn is set. With both off there is no path to
      // restore, which is reported.
      if (m == 0 && l == 0)
        v_Dir = 3;
      else if (m == 0)
        v_Dir = v_hau_OneCommStarted ? 3 : 1;
      else if (l == 0)
        v_Dir = (v_hau_OneCommStarted && v_hau_MicroOn) ? 3 : 2;
      else {
        hau_Report(HAU_ERR_RESTORE_SR);
        v_Dir = 0;
      }
      break;
    }
    default:
      hau_Report(HAU_ERR_RESTORE_TYPE);
      break;
  }
  v_hau_CurrentDir = v_Dir;
  return v_Dir;
}

// Stops the microphone and receiver mute timers and carries out their actions at once.
void hau1_RunPendingMuteTimers() {
  // Each timer is stopped before its action is done, so the action does not follow a second time
  // on expiry.
  if (v_hau_ActiveMuteTimer) {
    hau_StopTimer(HAU_TIM_MIC_MUTE);
    v_hau_ActiveMuteTimer = 0;
    st_hau_CommConfig.v_MicroStatus = 0;
    dspif_MutingAudio(0, 0);
  }
  if (v_hau_ActiveMuteTimer1) {
    hau_StopTimer(HAU_TIM_RECEIVER_MUTE);
    v_hau_ActiveMuteTimer1 = 0;
    dspif_MutingAudio(0, 1);
  }
}

// ---- Opening ---------------------------------------------------------------------------------------------
t_RtkState hau1_0SemOpenReq(t_RtkObject* pp_Obj) {
  // The message must reach up to and including v_AudioType; trailing padding of the structure is
  // not demanded. Whatever lies behind that byte stays zero in the local copy.
  constexpr u16 NEED = offsetof(t_AudioConfig, v_AudioType) + 1;
  const u8* p = hau_Body(pp_Obj, NEED);
  if (p == nullptr) return hau_NextState();
  t_AudioConfig s_Config{};
  std::memcpy(&s_Config, p, NEED);
  const u8 v_Type = s_Config.v_AudioType;
  if (v_Type > HAU_SR) {
    // A session of an unknown type has no path to open: reported, nothing counted.
    hau_Report(HAU_ERR_CONFIG_TYPE);
    return hau_NextState();
  }
  t_RtkState v_Next = hau_NextState();

  // 1. The configuration.
  hau4_0SaveAudiosConfigs(&s_Config);
  u8 v_NewDir = 0, v_NewLevel = 0;
  t_hau_DSPFunction p_Function = nullptr;
  u16* p_Notes = nullptr;
  bool v_CommAlreadyStarted = v_hau_OneCommStarted != 0;
  switch (v_Type) {
    case HAU_COMMUNICATION:
      v_hau_CommActive = 1;
      dspif_MutingAudio(st_hau_CommConfig.v_MicroStatus == 0 ? 0 : 1, 0);
      v_hau_UnMuteOn = 1;
      // A call on the handsfree organ starts at level 5 and overwrites the stored handsfree volume
      // with 5; other organs take their level from the store.
      if (v_hau_CurrentOrgan == HAU_ORGAN_HANDSFREE) {
        hau_SaveHandsfreeVolume(5);
        st_hau_CommConfig.v_VolumeLevel = 5;
      } else {
        st_hau_CommConfig.v_VolumeLevel = hau_CommLevelFromStore();
      }
      v_NewLevel = st_hau_CommConfig.v_VolumeLevel;
      v_hau_MicroOn = 1;
      v_NewDir = 3;
      break;
    case HAU_MELODY:
      v_hau_MelActive = 1;
      p_Function = s_Config.u_Config.st_MelConfig.p_DSPFunctionToCall;
      p_Notes = s_Config.u_Config.st_MelConfig.p_MeloNotes;
      v_NewLevel = st_hau_MelConfig.v_VolumeLevel;
      // While a call has the microphone on, the melody opens both directions, so that the call
      // does not lose its uplink. Otherwise the receiver alone is enough.
      v_NewDir = v_hau_MicroOn == 1 ? 3 : 2;
      break;
    default:
      v_hau_SRActive = 1;
      p_Function = s_Config.u_Config.st_SRConfig.p_DSPFunctionToCall;
      v_NewLevel = st_hau_SRConfig.v_VolumeLevel;
      v_NewDir = hau4_4ComputeHauDir(st_hau_SRConfig.v_MicroStatus, st_hau_SRConfig.v_LoudSPKStatus);
      break;
  }

  // v_Switch allows the codec change, v_Count raises the session count, v_DeferInd leaves the open
  // indication to the car-kit timer, and v_CallDsp runs the DSP function from the request.
  bool v_Switch = true, v_Count = true, v_DeferInd = false, v_CallDsp = false;
  u8 v_OldDir = 0, v_Mode = HAU_NO_MODE;

  // With a melody open, a call that arrives goes to the head of the queue: the count rises from 1
  // to 2 while v_hau_CurrentSession stays HAU_MELODY. A melody opened over a melody takes the next
  // branch instead.
  if (v_hau_ActiveSessions > 0 && v_hau_CurrentSession == HAU_MELODY && v_Type != HAU_MELODY) {
    // 2. A melody keeps the path; the new session waits under it.
    t_QueuedSession s_Entry = {v_Type, 0, 0, v_NewLevel};
    if (v_Type == HAU_COMMUNICATION) {
      s_Entry.v_MicroStatus = st_hau_CommConfig.v_MicroStatus;
      // A call already started has its place, so a further one is neither queued nor counted.
      if (v_CommAlreadyStarted)
        v_Count = false;
      else
        v_hau_OneCommStarted = 1;
    } else {
      s_Entry.v_MicroStatus = st_hau_SRConfig.v_MicroStatus;
      s_Entry.v_HPStatus = st_hau_SRConfig.v_LoudSPKStatus;
    }
    if (v_Count) hau_QueuePushHead(s_Entry);
    v_Switch = false;
  } else if (v_hau_ActiveSessions > 0) {
    // May be HAU_NO_MODE; step 4 then reports it and leaves the codec alone.
    v_Mode = hau1_6SetNewBAIMode(v_hau_CurrentOrgan);
    if (v_CommAlreadyStarted && v_Type == HAU_COMMUNICATION) {
      // A second communication session: nothing queued or counted, the codec opened again.
      v_Count = false;
      // An old direction of 0 presents the codec as closed, so that the commands are worked out
      // for opening both directions.
      v_OldDir = 0;
      v_NewDir = 3;
      v_hau_CurrentSession = HAU_COMMUNICATION;
    } else {
      t_QueuedSession s_Entry = {v_hau_CurrentSession, 0, 0, 0};
      switch (v_hau_CurrentSession) {
        case HAU_COMMUNICATION:
          s_Entry = {HAU_COMMUNICATION, st_hau_CommConfig.v_MicroStatus, 0, st_hau_CommConfig.v_VolumeLevel};
          v_hau_OneCommStarted = 1;
          v_OldDir = hau4_4ComputeHauDir(s_Entry.v_MicroStatus, s_Entry.v_HPStatus);
          break;
        case HAU_SR:
          s_Entry = {HAU_SR, st_hau_SRConfig.v_MicroStatus, st_hau_SRConfig.v_LoudSPKStatus,
                     st_hau_SRConfig.v_VolumeLevel};
          v_OldDir = hau4_4ComputeHauDir(s_Entry.v_MicroStatus, s_Entry.v_HPStatus);
          break;
        default:
          // A melody entry carries its type alone: its path was the one it opened.
          v_OldDir = v_hau_CurrentDir;
          break;
      }
      // The session that loses the path is saved before v_hau_CurrentSession changes. With a call
      // current and a melody opening, the call goes to the head and the melody becomes current;
      // closing the melody pops the call again.
      hau_QueuePushHead(s_Entry);
      v_hau_CurrentSession = v_Type;
      if (v_Type == HAU_COMMUNICATION) v_hau_OneCommStarted = 1;
      v_CallDsp = v_Type != HAU_COMMUNICATION;
    }
  } else {
    // 3. The first session.
    if (v_hau_CurrentOrgan == HAU_ORGAN_LOUDSPEAKER && !smafplaying2) hau_StartSpeakerRamp();
    v_hau_CurrentSession = v_Type;
    if (v_Type == HAU_COMMUNICATION)
      v_hau_OneCommStarted = 1;
    else
      v_CallDsp = true;
    v_Mode = hau1_6SetNewBAIMode(v_hau_CurrentOrgan);
    if (v_Mode == HAU_NO_MODE) {
      // No codec mode for this organ: the session opens on the earpiece.
      hau_Report(HAU_ERR_OPEN_ORGAN);
      v_hau_PreviousOrgan = v_hau_CurrentOrgan;
      v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
      v_Mode = hau1_6SetNewBAIMode(HAU_ORGAN_EARPIECE);
      hau_RecomputeAccessory();
    }
    if (v_hau_CurrentOrgan == HAU_ORGAN_HDCK || v_hau_CurrentOrgan == HAU_ORGAN_CARKIT) {
      // 0 tells hau1_2SemRTSSwitchTim to send the open indication once the car-kit line has been
      // switched, 3 ticks later. v_DeferInd prevents a second one from here.
      v_hau_TimerRequest = 0;
      hau_StartTimer(HAU_TIM_RTS_SWITCH, HAU_RTS_TICKS);
      v_DeferInd = true;
    } else if (v_hau_CurrentOrgan == HAU_ORGAN_HANDSFREE) {
      // The counter holds the process in s_hau_Wait, so that further requests are kept while the
      // handsfree timer runs.
      hau_StartTimer(HAU_TIM_HF_POWERED, HAU_HF_POWER_TICKS);
      ++v_hau_WaitForTimer;
      v_Next = s_hau_Wait;
    }
  }
  // 4. The path.
  if (v_Switch && v_Mode == HAU_NO_MODE) {
    // Reached by a further session only, since a first session has already fallen back to the
    // earpiece.
    hau_Report(HAU_ERR_OPEN_ORGAN);
    v_Switch = false;
  }
  if (v_Switch) {
    v_hau_CurrentDir = v_NewDir;
    v_hau_CurrentLevel = v_NewLevel;
    // The audio mute treats the codec as closed, so there is no old direction left to close.
    if (v_hau_AudioMute) v_OldDir = 0;
    t_hau_OpenAndCloseCmd s_Cmd = hau4_2ComputeOpenAndClosingDir(v_OldDir, v_NewDir);
    // The amplifier is set up before the codec opens. v_LM4845_OnOff_State records this so that a
    // later close request knows to switch it off.
    if (v_Type == HAU_COMMUNICATION && s_Cmd.v_SendOpen && v_hau_CurrentOrgan == HAU_ORGAN_HEADSET &&
        v_LM4946CtrlMode != 2) {
      hau_Amp(static_cast<u8>(gv_Lm4946_receiver_ear | 0x80));
      hau_Amp(10);
      v_LM4845_OnOff_State = 1;
    }
    // The call still needs the codec, so a melody opening over it must not close a direction.
    if (v_Type == HAU_MELODY && v_hau_OneCommStarted) s_Cmd.v_SendClose = 0;
    // Returns s_hau_Wait when the codec has to confirm, or the state passed in while codec changes
    // are suspended.
    if (s_Cmd.v_SendClose) v_Next = hau3_6BaiCtrlSetAudioOff(s_Cmd.v_CloseReq, v_Next);
    // The DSP function, the unmute and the codec opening run with interrupts masked, so that no
    // interrupt handler comes between them.
    u32 v_Psr = hau_MaskInterrupts();
    if (v_CallDsp) {
      if (p_Function != nullptr) p_Function(10, p_Notes);
      // The function has been handled, so the record goes back to its default; a later restore of
      // the melody would otherwise start it again.
      st_hau_MelConfig.p_DSPFunctionToCall = hau4_5NullProcedure;
    }
    if (v_hau_UnMuteOn) dspif_MutingAudio(0, 1);
    if (s_Cmd.v_SendOpen) hau3_5BaiCtrlSetAudioOnMode(v_Mode, s_Cmd.v_OpenReq, v_NewLevel);
    hau_RestoreInterrupts(v_Psr);
  }

  // 5. Indication and count.
  if (v_Type == HAU_COMMUNICATION) v_hau_AudioMute = 0;
  if (!v_DeferInd) hau_SendSessionInd(MOBI_HAU_OPEN_IND, v_Type, v_hau_CurrentOrgan);
  if (v_Count) ++v_hau_ActiveSessions;
  // A wait asked for during this request takes precedence over the counters.
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

// ---- Closing ---------------------------------------------------------------------------------------------
t_RtkState hau1_1SemCloseReq(t_RtkObject* pp_Obj) {
  const u8* p = hau_Body(pp_Obj, 1);
  if (p == nullptr) return hau_NextState();
  const u8 v_Type = p[0];
  // Done for every close request that carries a type byte, before the type is checked.
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MEL_NUMBER), MOBI_MEL_ACOUSTIC_SHOCK));
  // 1 is no announcement code, so a car-kit timer still running from the opening no longer reports
  // the session as open.
  v_hau_TimerRequest = 1;
  // Kept because step 1 may change the organ, while the close indication names the one in use when
  // the request came.
  const u8 v_OrganAtRequest = v_hau_CurrentOrgan;
  t_RtkState v_Next = hau_NextState();

  if (v_Type > HAU_SR) {
    hau_Report(HAU_ERR_CLOSE_TYPE);
    return v_Next;
  }
  bool v_Open = (v_Type == HAU_COMMUNICATION && v_hau_CommActive) || (v_Type == HAU_MELODY && v_hau_MelActive) ||
                (v_Type == HAU_SR && v_hau_SRActive);
  if (v_hau_ActiveSessions == 0 || !v_Open) {
    // Nothing of this type is open: nothing to close.
    hau_Report(HAU_ERR_CLOSE_NOT_OPEN);
    // The indication goes out even though nothing was closed, so a requester waiting for it is not
    // left without an answer.
    hau_SendSessionInd(MOBI_HAU_CLOSE_IND, v_Type, v_OrganAtRequest);
    return v_Next;
  }

  // 1. A call on the loudspeaker goes back to the default or the previous organ.
  if (v_Type == HAU_COMMUNICATION && v_hau_CurrentOrgan == HAU_ORGAN_LOUDSPEAKER) {
    if (v_Flagsetasnormal) {
      v_Flagsetasnormal = 0;
      v_hau_CurrentOrgan = v_hau_DefaultOrgan;
    } else {
      v_hau_CurrentOrgan = v_hau_PreviousOrgan;
    }
    if (!smafplaying2) Ma3_SpeakerOff();
    hau_StopTimer(HAU_TIM_LOUDSPK_SWITCH);
    hau2_10AudioSwitchControl(v_hau_CurrentOrgan);
    hau_RecomputeAccessory();
  }

  // 2. The amplifier when only a melody would remain.
  bool v_OthersThanMelody = (v_hau_CommActive && v_Type != HAU_COMMUNICATION) || (v_hau_SRActive && v_Type != HAU_SR);
  // The amplifier goes off when neither a call nor an SR session other than the one closing is
  // open, unless v_hau_Call_Active holds it on.
  if (!v_OthersThanMelody && v_LM4845_OnOff_State) {
    if (v_hau_Call_Active) {
      // "hau1_5 : skip amp off": the call keeps its amplifier.
    } else {
      hau_Amp(8);
      v_LM4845_OnOff_State = 0;
    }
  }

  // 3. The closed direction.
  u8 v_ClosedDir = 0;
  bool v_MuteDownlink = false;
  switch (v_Type) {
    case HAU_COMMUNICATION:
      v_hau_StatusBai = 0;
      v_hau_OneCommStarted = 0;
      v_hau_UnMuteOn = 0;
      v_hau_MicroOn = 0;
      // A microphone muted by this call is unmuted, so that the mute does not carry over to the
      // next session.
      if (st_hau_CommConfig.v_MicroStatus != 0) dspif_MutingAudio(0, 0);
      v_ClosedDir = 3;
      v_MuteDownlink = true;
      break;
    case HAU_MELODY:
      v_hau_MelActive = 0;
      // A melody on the path closes what it opened, for example 3 when it started during a call. A
      // queued melody counts as 2, as does a current one whose direction reads 0.
      v_ClosedDir = v_hau_CurrentSession == HAU_MELODY ? v_hau_CurrentDir : 2;
      if (v_ClosedDir == 0) v_ClosedDir = 2;
      break;
    default:
      v_ClosedDir = hau4_4ComputeHauDir(st_hau_SRConfig.v_MicroStatus, st_hau_SRConfig.v_LoudSPKStatus);
      // The receiver is muted during the change only if this session had it on, which status 0
      // means.
      v_MuteDownlink = st_hau_SRConfig.v_LoudSPKStatus == 0;
      v_hau_SRActive = 0;
      break;
  }

  bool v_Switch = false, v_Decrement = true;
  // Worked out after step 1, so it fits the organ a call has just returned to.
  u8 v_RestoredDir = 0, v_Mode = hau1_6SetNewBAIMode(v_hau_CurrentOrgan);
  if (v_hau_ActiveSessions == 1) {
    // 4. The last session.
    v_hau_QueueCount = 0;
    v_RestoredDir = 0;
    switch (v_hau_CurrentOrgan) {
      case HAU_ORGAN_HDCK:
      case HAU_ORGAN_CARKIT:
      case HAU_ORGAN_EARPIECE2:
        // Sets the line that hau1_2SemRTSSwitchTim cleared after the opening.
        hau_SetCarKitLine(true);
        v_Switch = true;
        break;
      case HAU_ORGAN_HANDSFREE:
        // v_Switch stays false, so no codec command is given here; the process waits for the
        // 6-tick timer instead.
        hau_StartTimer(HAU_TIM_HF_UNPOWERED, HAU_HF_POWER_TICKS);
        ++v_hau_WaitForTimer;
        v_Next = s_hau_Wait;
        break;
      case HAU_ORGAN_LOUDSPEAKER:
        if (!smafplaying2) Ma3_SpeakerOff();
        hau_StopTimer(HAU_TIM_LOUDSPK_SWITCH);
        v_Switch = true;
        break;
      case HAU_ORGAN_EARPIECE:
      case HAU_ORGAN_HEADSET:
        v_Switch = true;
        break;
      default:
        hau_Report(HAU_ERR_CLOSE_ORGAN);
        v_Switch = true;
        break;
    }
  } else if (v_hau_CurrentSession == v_Type) {
    // 5. The head of the queue becomes current.
    t_QueuedSession s_Head;
    if (hau_QueuePopHead(&s_Head)) {
      v_hau_CurrentSession = s_Head.v_AudioType;
      if (s_Head.v_AudioType == HAU_COMMUNICATION) {
        // The saved status goes back into the record first, because hau1_7RestoreSessionParameters
        // reads it to decide whether the microphone is muted.
        st_hau_CommConfig.v_MicroStatus = s_Head.v_MicroStatus;
        st_hau_CommConfig.v_VolumeLevel = s_Head.v_VolumeLevel;
      } else if (s_Head.v_AudioType == HAU_SR) {
        // Parked here because restoring an SR session sets only its level and direction.
        p_hau_PendingDSPFunction = st_hau_SRConfig.p_DSPFunctionToCall;
        p_hau_PendingNotes = nullptr;
      }
      v_RestoredDir = hau1_7RestoreSessionParameters();
      v_Switch = true;
    } else {
      hau_Report(HAU_ERR_CLOSE_EMPTY_QUEUE);
      // Without a session to restore, the count stays as it is and the codec is not touched.
      v_Decrement = false;
    }
  } else {
    int v_Index = hau_QueueFind(v_Type);
    if (v_Index >= 0) {
      const t_QueuedSession& e = a_hau_ActiveSessionsList[v_Index];
      // The direction comes from the queue entry, which holds the status of that session from when
      // it was queued. The current session keeps the path, and its parameters are restored below.
      v_ClosedDir = e.v_AudioType == HAU_MELODY ? 2 : hau4_4ComputeHauDir(e.v_MicroStatus, e.v_HPStatus);
      hau_QueueRemove(v_Index);
      v_RestoredDir = hau1_7RestoreSessionParameters();
      v_Switch = true;
    } else {
      hau_Report(HAU_ERR_CLOSE_NOT_OPEN);
      v_Decrement = false;
    }
  }

  // 6. Count and path.
  if (v_Decrement) {
    --v_hau_ActiveSessions;
    // The melody and SR flags were cleared in step 3; the flag of a call falls only when the count
    // does.
    if (v_Type == HAU_COMMUNICATION) v_hau_CommActive = 0;
  }
  if (v_hau_ActiveSessions < 2) {
    if (v_hau_ActiveSessions == 0) v_hau_QueueCount = 0;
  }
  if (v_Switch && v_Mode != HAU_NO_MODE) {
    // While the audio mute is on, the session that remains is not reopened on the codec.
    if (v_hau_AudioMute) v_RestoredDir = 0;
    // A melody closed over a call passes 3 and 3: it had opened both directions, and the call
    // needs both again.
    t_hau_OpenAndCloseCmd s_Cmd = hau4_2ComputeOpenAndClosingDir(v_ClosedDir, v_RestoredDir);
    // Muted before the codec changes, so that the switch is not heard in the receiver.
    if (v_MuteDownlink) dspif_MutingAudio(1, 1);
    if (s_Cmd.v_SendClose) v_Next = hau3_6BaiCtrlSetAudioOff(s_Cmd.v_CloseReq, v_Next);
    u32 v_Psr = hau_MaskInterrupts();
    if (v_hau_ActiveSessions > 0) hau_CallPendingDSPFunction();
    // The downlink muted for the change is given back once the change is made.
    if (v_hau_UnMuteOn || (v_MuteDownlink && v_hau_ActiveSessions > 0)) dspif_MutingAudio(0, 1);
    if (v_hau_ActiveSessions > 0) {
      // If nothing has to be opened, the codec stays as it is and needs just the level of the
      // restored session. For an SR session that is done only when nothing was closed either.
      if (!s_Cmd.v_SendOpen) {
        if (v_hau_CurrentSession == HAU_SR && !s_Cmd.v_SendClose)
          BAI1_1CtrlSetAudioLevel(v_Mode, v_hau_CurrentLevel);
        else if (v_hau_CurrentSession == HAU_MELODY)
          BAI1_1CtrlSetAudioLevel(destinct_Melody ? 15 : v_Mode, v_hau_CurrentLevel);
      } else {
        hau3_5BaiCtrlSetAudioOnMode(v_Mode, s_Cmd.v_OpenReq, v_hau_CurrentLevel);
      }
    }
    hau_RestoreInterrupts(v_Psr);
    if (v_hau_ActiveSessions == 0) v_hau_CurrentDir = 0;
  }

  // 7.
  if (v_Type == HAU_COMMUNICATION) v_hau_AudioMute = 0;
  hau_SendSessionInd(MOBI_HAU_CLOSE_IND, v_Type, v_OrganAtRequest);
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

// ---- Car-kit switch timer --------------------------------------------------------------------------------
t_RtkState hau1_2SemRTSSwitchTim(t_RtkObject*) {
  // The session may have been closed within the 3 ticks; the line then stays as the close left it.
  if (v_hau_ActiveSessions == 0) {
    hau_Report(HAU_ERR_RTS_NO_SESSION);
    return hau_NextState();
  }
  hau_SetCarKitLine(false);
  switch (v_hau_TimerRequest) {
    case 0:
      hau_SendSessionInd(MOBI_HAU_OPEN_IND, v_hau_CurrentSession, v_hau_CurrentOrgan);
      break;
    case 2:
      hau_SendOrganInd(v_hau_CurrentOrgan);
      break;
    case 3:
      break;
    default:
      hau_Report(HAU_ERR_RTS_REQUEST);
      break;
  }
  return hau_NextState();
}

// ---- Audio mute -------------------------------------------------------------------------------------------
t_RtkState hau1_8SemAudioMuteReq(t_RtkObject* pp_Obj) {
  // Byte 0 chooses how the mute is done: nonzero switches the codec off, while 0 leaves it running
  // and only sets v_hau_StatusBai.
  const u8* p = hau_Body(pp_Obj, 1);
  if (p == nullptr) return hau_NextState();
  t_RtkState v_Next = hau_NextState();
  v_hau_UnMuteOn = 1;
  dspif_MutingAudio(1, 1);
  // From here on, open and close requests count the codec as closed. Opening or closing a call
  // clears the flag.
  v_hau_AudioMute = 1;
  v_hau_OneCommStarted = 1;
  t_hau_OpenAndCloseCmd s_Cmd = hau4_2ComputeOpenAndClosingDir(3, 0);
  if (s_Cmd.v_SendClose) {
    if (p[0] != 0)
      v_Next = hau3_6BaiCtrlSetAudioOff(s_Cmd.v_CloseReq, v_Next);
    else
      v_hau_StatusBai = 1;
  }
  if (v_Next == s_hau_Wait) return s_hau_Wait;
  return hau_NextState();
}

// ---- Mute and ramp timers ---------------------------------------------------------------------------------
t_RtkState hau1_9SemMicMuteTim(t_RtkObject*) {
  v_hau_ActiveMuteTimer = 0;
  // The stored status has to follow, or a later restore of the call would mute the microphone
  // again.
  st_hau_CommConfig.v_MicroStatus = 0;
  dspif_MutingAudio(0, 0);
  return hau_NextState();
}

t_RtkState hau1_10SemRecevMuteTim(t_RtkObject*) {
  v_hau_ActiveMuteTimer1 = 0;
  dspif_MutingAudio(0, 1);
  return hau_NextState();
}

t_RtkState hau1_10SemLoudspkSwitchTim(t_RtkObject*) {
  // The ramp ends by itself when the organ has changed or no session is left, because the timer is
  // not started again.
  if (v_hau_CurrentOrgan != HAU_ORGAN_LOUDSPEAKER || v_hau_ActiveSessions == 0) return hau_NextState();
  // Added in 32 bits, so 254 + 2 is capped at the target instead of wrapping to 0. With a target
  // of 7 the volume goes 2, 4, 6, 7, one step every 4 ticks, and the timer is not restarted at 7.
  u32 v_Vol = v_hau_Yamaha_Current_Spk_Vol + 2u;
  if (v_Vol > v_hau_Yamaha_SpkVol) v_Vol = v_hau_Yamaha_SpkVol;
  v_hau_Yamaha_Current_Spk_Vol = static_cast<u8>(v_Vol);
  MA3_set_volume(v_hau_Yamaha_Current_Spk_Vol);
  if (v_hau_Yamaha_Current_Spk_Vol < v_hau_Yamaha_SpkVol) hau_StartTimer(HAU_TIM_LOUDSPK_SWITCH, HAU_LOUDSPK_TICKS);
  return hau_NextState();
}
