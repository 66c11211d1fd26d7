// Audio path manager: configurations, direction arithmetic and the codec's
// confirmations.
#include "basictypes.h"
#include "hau_priv.h"
#include "rtkgener.h"

// Turns microphone and loudspeaker statuses into a direction of 0 to 3, and a change of direction
// into the opens and closes it needs. Open requests get their defaults here, and their values are
// then kept per session type. Codec confirmations count down a shared counter, and the last one
// releases the setting held back in v_hau_Mode, v_hau_BaiCmd and v_hau_Level.
u8 v_hau_WaitForTimer, v_hau_WaitForHwlReady;

// Default DSP function, so that the pointer can be called when the requester sets none.
void hau4_5NullProcedure(u8, u16*) {}

// Status 0 means on: the microphone adds 1 to the direction and the loudspeaker adds 2, so (0, 1)
// gives 1 and (0, 0) gives 3.
u8 hau4_4ComputeHauDir(u8 vp_MicroStatus, u8 vp_LoudSPKStatus) {
  if (vp_MicroStatus == 0) return vp_LoudSPKStatus == 0 ? 3 : 1;
  return vp_LoudSPKStatus == 0 ? 2 : 0;
}

// Requests number the two ways the other way round from directions: going from 1 to 2 gives {1, 1,
// 1, 2}, which opens with request 1 and closes with request 2.
t_hau_OpenAndCloseCmd hau4_2ComputeOpenAndClosingDir(u8 vp_Old, u8 vp_New) {
  // {send open, open request, send close, close request} per (old, new) direction.
  static const t_hau_OpenAndCloseCmd a_Table[4][4] = {
      {{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 1, 0, 0}, {1, 3, 0, 0}},
      {{0, 0, 1, 2}, {0, 0, 0, 0}, {1, 1, 1, 2}, {1, 1, 0, 0}},
      {{0, 0, 1, 1}, {1, 2, 1, 1}, {0, 0, 0, 0}, {1, 2, 0, 0}},
      {{0, 0, 1, 3}, {0, 0, 1, 1}, {0, 0, 1, 2}, {0, 0, 0, 0}},
  };
  if (vp_Old > 3 || vp_New > 3) return {0, 0, 0, 0};
  return a_Table[vp_Old][vp_New];
}

u8 hau4_3ComputeBAIOpenDir(u8 vp_Direction) {
  switch (vp_Direction) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 3;
    // Direction 0 has nothing to open and ends here too, so callers must rule it out first.
    default:
      hau_Report(HAU_ERR_BAI_DIR);
      return 255;
  }
}

void hau4_1InitOpenConfig(u8 v_AudioType, t_AudioConfig* pp_Config) {
  if (pp_Config == nullptr) return;
  pp_Config->v_AudioType = v_AudioType;
  switch (v_AudioType) {
    case HAU_COMMUNICATION:
      pp_Config->u_Config.st_CommConfig.v_OpenMicroStatus = 2;
      break;
    case HAU_MELODY:
      pp_Config->u_Config.st_MelConfig.v_OpenVolumeLevel = 255;
      pp_Config->u_Config.st_MelConfig.p_DSPFunctionToCall = hau4_5NullProcedure;
      pp_Config->u_Config.st_MelConfig.p_MeloNotes = nullptr;
      break;
    case HAU_SR:
      pp_Config->u_Config.st_SRConfig.v_OpenMicroStatus = 2;
      pp_Config->u_Config.st_SRConfig.v_OpenVolumeLevel = 255;
      pp_Config->u_Config.st_SRConfig.p_DSPFunctionToCall = hau4_5NullProcedure;
      break;
    // The unknown type is already stored by now, but the union stays as it was.
    default:
      hau_Report(HAU_ERR_INIT_TYPE);
      break;
  }
}

// Keeps what an open request asks for in the saved configuration of its type.
void hau4_0SaveAudiosConfigs(const t_AudioConfig* pp_Config) {
  switch (pp_Config->v_AudioType) {
    case HAU_COMMUNICATION:
      if (pp_Config->u_Config.st_CommConfig.v_OpenMicroStatus != 2)
        st_hau_CommConfig.v_MicroStatus = pp_Config->u_Config.st_CommConfig.v_OpenMicroStatus;
      st_hau_CommConfig.v_LoudSPKStatus = 0;
      break;
    case HAU_MELODY:
      st_hau_MelConfig.p_DSPFunctionToCall = pp_Config->u_Config.st_MelConfig.p_DSPFunctionToCall;
      st_hau_MelConfig.p_MeloNotes = pp_Config->u_Config.st_MelConfig.p_MeloNotes;
      // 255 is replaced at saving, so a later change of the communication volume does not reach
      // this copy.
      st_hau_MelConfig.v_VolumeLevel = pp_Config->u_Config.st_MelConfig.v_OpenVolumeLevel == 255
                                           ? st_hau_CommConfig.v_VolumeLevel
                                           : pp_Config->u_Config.st_MelConfig.v_OpenVolumeLevel;
      break;
    case HAU_SR: {
      const t_SRConfig& c = pp_Config->u_Config.st_SRConfig;
      st_hau_SRConfig.p_DSPFunctionToCall = c.p_DSPFunctionToCall;
      st_hau_SRConfig.p_Memo = c.p_Memo;
      st_hau_SRConfig.v_VolumeLevel =
          c.v_OpenVolumeLevel == 255 ? st_hau_CommConfig.v_VolumeLevel : c.v_OpenVolumeLevel;
      if (c.v_OpenMicroStatus != 2) st_hau_SRConfig.v_MicroStatus = c.v_OpenMicroStatus;
      st_hau_SRConfig.v_LoudSPKStatus = c.v_LoudSPKStatus;
      break;
    }
    default:
      break;
  }
}

void hau4_6SendHwlReadyInd() {
  if (!v_hau_Initialised) return;
  hau_Send(PROCESS_HAU_NUMBER, MOBI_HAU_HWL_READY_IND, nullptr, 0);
}

t_RtkState hau4_7ReceivedHwlReady(t_RtkObject*) {
  // The test keeps an extra confirmation from wrapping the count from 0 to 255.
  if (v_hau_WaitForHwlReady > 0) --v_hau_WaitForHwlReady;
  if (v_hau_WaitForHwlReady == 0 && v_hau_Send) {
    // Cleared before the call, so one held setting goes out once: with a count of 2, the first
    // confirmation sends nothing and the second sends it.
    v_hau_Send = 0;
    hau3_5BaiCtrlSetAudioOnMode(v_hau_Mode, v_hau_BaiCmd, v_hau_Level);
  }
  return hau_NextState();
}
