// Audio side of the DSP driver: muting per direction, the equaliser, the DSP
// audio time slot, the per-accessory audio features (receive volume, the
// feature of audio mode 7, echo and noise processing, compression) and the
// voice-clarity enhancement. The feature activation runs at every buffer flush
// and turns the DSP's feature acknowledgements into one audio-initialisation
// command.
#include "basictypes.h"
#include <initializer_list>

#include "bai.h"
#include "callmark.h"
#include "din3def.h"
#include "dsp.h"
#include "dpcpmu.h"
#include "dsp_int.h"
#include "hau.h"
#include "hfd2pro.h"
#include "rtkgener.h"

u8 v_dsp_current_codec = 0;
t_dsp_audio_ctrl v_dsp_audio_ctrl = {0, 0};
u8 v_dsp_SendAudioInitEvent = 0;
u8 v_dsp_hando_timer = 0;
u8 v_dsp_VoiceClaritySwitch = 0;
u16 a_dsp_SonoclearBlock[DSP_VC_BLOCK_WORDS];

const u16 a_dsp_BR_Filter[3][3] = {{0x3EA7, 0xC79D, 0xC8F6}, {0x3DA4, 0xC886, 0xCAE2}, {0x3D00, 0xC7E2, 0xCAE2}};

namespace {
// Equaliser coefficient sets of the DSP image: five sections of (b0, b1, b2,
// a1, a2, gain) x 4, Q14. Set 0 is flat; 1 lifts the bass, 2 the treble, 3
// the speech band, 4 cuts the bass.
constexpr u16 EQ_FLAT[24] = {0x4000, 0, 0, 0, 0, 0x4000, 0x4000, 0, 0, 0, 0, 0x4000,
                             0x4000, 0, 0, 0, 0, 0x4000, 0x4000, 0, 0, 0, 0, 0x4000};
constexpr u16 EQ_BASS[24] = {0x4C00, 0x8A00, 0x2C00, 0x8600, 0x3A00, 0x4000, 0x4000, 0, 0, 0, 0, 0x4000,
                             0x4000, 0,      0,      0,      0,      0x4000, 0x4000, 0, 0, 0, 0, 0x4000};
constexpr u16 EQ_TREBLE[24] = {0x4000, 0, 0, 0, 0, 0x4000, 0x5200, 0x9C00, 0x1E00, 0xA400, 0x2000, 0x4000,
                               0x4000, 0, 0, 0, 0, 0x4000, 0x4000, 0,      0,      0,      0,      0x4000};
constexpr u16 EQ_SPEECH[24] = {0x4000, 0,      0,      0,      0,      0x4000, 0x4000, 0, 0, 0, 0, 0x4000,
                               0x4800, 0x9000, 0x2A00, 0x8E00, 0x3400, 0x4000, 0x4000, 0, 0, 0, 0, 0x4000};
constexpr u16 EQ_CUT[24] = {0x3800, 0x9200, 0x3600, 0x8800, 0x3C00, 0x4000, 0x4000, 0, 0, 0, 0, 0x4000,
                            0x4000, 0,      0,      0,      0,      0x4000, 0x4000, 0, 0, 0, 0, 0x4000};
}  // namespace

const u16* const a_dsp_EqualizerTable[5] = {EQ_FLAT, EQ_BASS, EQ_TREBLE, EQ_SPEECH, EQ_CUT};

namespace {
constexpr u32 DSP9_CODE_FEATURE_MODE = 0x19090801, DSP9_CODE_SONOCLEAR_MODE = 0x19090A01;
constexpr u16 DSP9_AUDIO_BLOCK = 0x0400;

bool dsp9_Append(std::initializer_list<u16> w) { return DSP0_0AppendCommand(w.begin(), w.size()); }
// Byte i of the audio parameter record's body.
u8 dsp9_Byte(std::size_t i) { return i < sizeof s_hee_AudioParam.a_Body ? s_hee_AudioParam.a_Body[i] : 0; }
u16 dsp9_Word(std::size_t i) { return static_cast<u16>(dsp9_Byte(i) | (dsp9_Byte(i + 1) << 8)); }
// A speech call runs: traffic channel active in speech mode, no data call.
bool dsp9_SpeechCall() { return v_dsp_TchActive == 1 && v_dsp_tch_control.TCH_mode == 0 && v_dsp_TchData == 0; }
}  // namespace

bool dsp9_HasVoiceClarity(u8 vp_Mode) {
  return vp_Mode == 0 || vp_Mode == 1 || vp_Mode == 4 || vp_Mode == 9 || vp_Mode == 11 || vp_Mode == 15;
}

u8 dsp9_BRFilter() { return dsp9_Byte(DSP_AUDIO_BR_FILTER); }
u16 dsp9_TotalAttenuation() { return dsp9_Word(DSP_AUDIO_TOTAL_ATT); }

void DSP9_2MutingAudio(u8 vp_Mute, u8 vp_Direction) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u8 c = vp_Mute != 0 ? 1 : 0;
  if (vp_Direction == 0)
    v_dsp_audio_ctrl.TX_mute = c;
  else
    v_dsp_audio_ctrl.RX_mute = c;
  const u8 bit = vp_Direction == 0 ? DSP_MUTED_UPLINK : DSP_MUTED_DOWNLINK;
  v_dsp_AudioMuted = static_cast<u8>(c ? (v_dsp_AudioMuted | bit) : (v_dsp_AudioMuted & ~bit));
  const u16 v = static_cast<u16>((v_dsp_audio_ctrl.TX_mute << 13) | (v_dsp_audio_ctrl.RX_mute << 15));
  dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00BC, 0xB44B, 0x0008, 0x0001, v});
  mc_rtk_restore_int(s);
}

void DSP9_3CtrlInitAudioFeatures() {
  v_dsp_AudioFeature_control = 0x0010;
  const u8 br = dsp9_BRFilter();
  const bool on = br >= 1 && br <= 3;
  const u16* c = a_dsp_BR_Filter[on ? br - 1 : 0];
  dsp9_Append({0x0110, dsp0_NextJob(0xA7), 0x00A4, 0xF26C, 0x0010, 0x0084, 0, 200, 59, 1024, 1079, 62,
               static_cast<u16>(on ? 1 : 0), c[0], c[1], c[2]});
  v_dsp_VoiceClaritySwitch = dsp9_Byte(DSP_AUDIO_VC_SWITCH);
  v_dsp_VoiceClarity = v_dsp_VoiceClaritySwitch;
}

void DSP9_4CtrlChangeEqualizer(u16 vp_Value) {
  v_dsp_EqualizerValue = vp_Value;
  const u16* t = a_dsp_EqualizerTable[vp_Value > 4 ? 0 : vp_Value];
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  u16 hi = 0, lo = 0;
  dsp0_Address(t, 24 * sizeof(u16), hi, lo);
  dsp9_Append({0x010A, dsp0_NextJob(0xA7), 0x008C, 0x0003, 0x47E1, 0xB2C2, 0x0000, hi, lo, 24});
  mc_rtk_restore_int(s);
}

void DSP9_7CtrlChangeDSPAudioTimeslot(u8 vp_Timeslot) {
  const u16 m = vp_Timeslot < 16 ? static_cast<u16>(1u << vp_Timeslot) : 0;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  dsp9_Append({0x0108, dsp0_NextJob(0xA7), 0x00BC, 0xB44B, 0x0019, 0x0002, m, m});
  dsp9_Append({0x0106, dsp0_NextJob(0xA7), 0x00C0, 0x0024, m, 0x0000});
  dsp9_Append({0x0106, dsp0_NextJob(0xA7), 0x00C0, 0x0025, m, 0x0000});
  mc_rtk_restore_int(s);
}

void DSP9_8CtrlSetAudioFeatures(u8 vp_Mode, u8 vp_Level) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  if ((v_dsp_AudioFeature_control & 0x0400) == 0) {
    const u8 i = vp_Level < BAI_RXVOL_LEVELS ? vp_Level : BAI_RXVOL_LEVELS - 1;
    const u16 value = static_cast<u16>(bai_RxVolTable(vp_Mode)[i] * 512 + 2);
    v_dsp_AudioFeature_control |= 0x0400;
    dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00A4, 0xF26C, v_dsp_AudioFeature_control, 0x2000, value});
  }
  if (vp_Mode == 7) {
    if ((v_dsp_AudioFeature_control & 0x1000) == 0) {
      v_dsp_AudioFeature_control |= 0x1000;
      dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00A4, 0xF26C, v_dsp_AudioFeature_control, 0x4000, 2530});
    }
  } else if ((v_bai_AudioMode == 7 || v_bai_AudioMode == 10) && (v_dsp_AudioFeature_control & 0x1000) != 0) {
    v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x1000);
    dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00A4, 0xF26C, v_dsp_AudioFeature_control, 0x4000, 0});
  }
  if (vp_Mode != v_bai_AudioMode) {
    switch (vp_Mode) {
      case 0:
      case 1:
      case 4:
      case 9:
      case 11:
      case 15:
        if (dsp9_SpeechCall() && v_dsp_MIDIMelodyActive == 0) DSP9_10DownloadSonoclearParameters(vp_Mode, vp_Level);
        break;
      case 2:
      case 3:
      case 6:
      case 8:
        if ((v_dsp_AudioFeature_control & 0x0200) != 0) {
          v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x0300);
          dsp9_Append({0x4106, v_dsp_JobId, 0xB43F, 0x0020, v_dsp_AudioFeature_control, 0x0000});
          v_dsp_WaitForAECAudioInit = 2;
        }
        break;
      case 5:
      case 7:
      case 10:
        // Hands-free, the mode-7 path and no path: nothing of voice clarity changes.
        break;
      default:
        mc_rtk_restore_int(s);
        dsp0_Blocking(DSP9_CODE_FEATURE_MODE);
        return;
    }
  }
  mc_rtk_restore_int(s);
}

void DSP9_10DownloadSonoclearParameters(u8 vp_Mode, u8 vp_Level) {
  u8 mode = vp_Mode;
  if (mode == 15) {
    if (v_hau_CurrentOrgan == 2) mode = 0;
    if (v_hau_CurrentOrgan == 5) mode = 1;
  }
  const u8 g = static_cast<u8>(vp_Level % 5);
  u8 block = 0;
  u16 gain = 0;
  bool set_gain = false;
  switch (mode) {
    case 0:
    case 15:
      block = DSP_VC_HANDSET;
      gain = dsp9_Word(DSP_AUDIO_VC_GAINS + 2u * g);
      set_gain = true;
      break;
    case 1:
      block = DSP_VC_HEADSET;
      gain = dsp9_Word(DSP_AUDIO_VC_GAINS + 10u + 2u * g);
      set_gain = true;
      break;
    case 4:
      block = DSP_VC_MODE4;
      break;
    case 9:
      // The ear car kit's own block with the ear-car-kit gain (the gain goes with
      // the block it belongs to).
      block = DSP_VC_EARCARKIT;
      gain = dsp9_Word(DSP_AUDIO_VC_GAINS + 20u + 2u * g);
      set_gain = true;
      break;
    case 11:
      block = DSP_VC_LOUDSPEAKER;
      break;
    default:
      dsp0_Blocking(DSP9_CODE_SONOCLEAR_MODE);
      return;
  }
  const std::size_t base = DSP_AUDIO_VC_BLOCKS + 2u * DSP_VC_BLOCK_WORDS * block;
  for (std::size_t k = 0; k < DSP_VC_BLOCK_WORDS; ++k) a_dsp_SonoclearBlock[k] = dsp9_Word(base + 2 * k);
  if (set_gain) a_dsp_SonoclearBlock[DSP_VC_MAX_GAIN_WORD] = gain;
  u16 hi = 0, lo = 0;
  dsp0_Address(a_dsp_SonoclearBlock, sizeof a_dsp_SonoclearBlock, hi, lo);
  dsp9_Append({0x010A, dsp0_NextJob(0xA7), 0x008C, 0x0003, 0x47E5, 0xB59A, 0x0000, hi, lo,
               static_cast<u16>(DSP_VC_BLOCK_WORDS)});
}

void DSP9_11ToggleSonoclearVoiceClarity(u8 vp_OnOff) {
  if (!cmk_InCall()) {
    u8* p = hfd2_30ReadBlockNameInRamImage(DSP9_AUDIO_BLOCK);
    if (p != nullptr) {
      p[DSP_AUDIO_VC_SWITCH_BYTE] = vp_OnOff;
      hfd2_31SaveBlockNameInRamImage(DSP9_AUDIO_BLOCK, p);
    }
  }
  v_dsp_VoiceClaritySwitch = vp_OnOff;
  v_dsp_VoiceClarity = vp_OnOff;
}

void DSP9_12ToggleSonoclearVoiceClarityRestore() {}

namespace {
// The audio controls the drivers below call through dspif.
constexpr t_dsp_AudioControls DSP9_CONTROLS = {
    DSP9_2MutingAudio,          DSP9_4CtrlChangeEqualizer, DSP9_11ToggleSonoclearVoiceClarity,
    DSP9_8CtrlSetAudioFeatures, DSP9_0CtrlStartTone,       DSP9_1CtrlStopTone};
}  // namespace

void DSP9_13RegisterControls() {
  dspif_RegisterAudioControls(&DSP9_CONTROLS);
  dpc_InstallDspCommand(dpc_AppendDspCommand);
}

void DSP9_5CtrlActivateAudioFeatures() {
  u16 list[8];
  std::size_t n = 0;
  u16 f = 0;
  bool event = false;
  u16& ctrl = v_dsp_AudioFeature_control;
  // Echo canceller acknowledged.
  if (v_dsp_AudioFeatureAckStatus & 0x0001) {
    list[n++] = 0xB2C2;
    list[n++] = 0x0004;
    if (ctrl & 0x0001) {
      f = 2;
    } else {
      ctrl |= 0x0001;
      f = 1;
    }
    v_dsp_AudioFeatureAckStatus = static_cast<u16>(v_dsp_AudioFeatureAckStatus & ~0x0001);
    event = true;
  }
  // Compression table and its stop.
  if (v_dsp_update_compression != 0) {
    if (p_dsp_tab_compression != nullptr) {
      u16 hi = 0, lo = 0;
      dsp0_Address(p_dsp_tab_compression, 63 * sizeof(u16), hi, lo);
      dsp9_Append({0x010A, dsp0_NextJob(0xA7), 0x008C, 0x0003, 0x47E2, 0xB283, 0x0000, hi, lo, 63});
    }
    v_dsp_update_compression = 0;
  }
  if (v_dsp_stop_compression != 0) {
    ctrl = static_cast<u16>(ctrl & ~0x0800);
    v_dsp_stop_compression = 0;
    v_dsp_compression_OnOff = 0;
    event = true;
  }
  if ((v_dsp_AudioFeatureAckStatus & 0x0800) && v_dsp_WaitForAECAudioInit == 0) {
    ctrl |= 0x0800;
    f |= 8;
    list[n++] = 0xB283;
    list[n++] = 0x0001;
    v_dsp_compression_OnOff = 1;
    v_dsp_AudioFeatureAckStatus = static_cast<u16>(v_dsp_AudioFeatureAckStatus & ~0x0800);
    event = true;
  }
  // Downlink mute around a handover.
  if (v_dsp_TchData == 0) {
    if (!v_dsp_AdvMute_hando_activated) {
      if (v_dsp_hando_inprogress == 1) {
        dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00BC, 0xB0E4, 0x0000, 0x0001, 0x0001});
        v_dsp_AdvMute_hando_activated = true;
      }
    } else {
      if (v_dsp_hando_inprogress != 0) {
        if (v_dsp_hando_inprogress == 40) v_dsp_hando_timer = 1;
        if (v_dsp_hando_timer != 0) --v_dsp_hando_inprogress;
      }
      if (v_dsp_hando_inprogress == 0) {
        dsp9_Append({0x0107, dsp0_NextJob(0xA7), 0x00BC, 0xB0E4, 0x0000, 0x0001, 0x0000});
        v_dsp_AdvMute_hando_activated = false;
        v_dsp_hando_timer = 0;
      }
    }
  }
  // Voice clarity acknowledged.
  if (v_dsp_AudioFeatureAckStatus & 0x0200) {
    if (v_dsp_WaitForAECAudioInit == 0 && v_dsp_MIDIMelodyActive == 0 && dsp9_SpeechCall()) {
      ctrl |= 0x0200;
      list[n++] = 0xB59A;
      f |= 0x1000;
      if (v_bai_AudioMode != 0 && v_bai_AudioMode != 1 && v_bai_AudioMode != 9) ctrl = static_cast<u16>(ctrl & ~0x0100);
      event = true;
    }
    v_dsp_AudioFeatureAckStatus = static_cast<u16>(v_dsp_AudioFeatureAckStatus & ~0x0200);
  }
  // The user's choice, while the enhancement runs on an accessory that has it.
  if ((ctrl & 0x0200) && (v_bai_AudioMode == 0 || v_bai_AudioMode == 1 || v_bai_AudioMode == 9)) {
    const u16 want = v_dsp_VoiceClaritySwitch != 0 ? 0x0100 : 0;
    if ((ctrl & 0x0100) != want) {
      ctrl = static_cast<u16>((ctrl & ~0x0100) | want);
      event = true;
    }
  }
  if (event) v_dsp_SendAudioInitEvent = 1;
  // One initialisation command at a time: a request made while one is pending
  // waits for the countdown.
  if (v_dsp_SendAudioInitEvent != 0 && v_dsp_WaitForAECAudioInit == 0) {
    u16 r[6 + 8] = {static_cast<u16>(0x4100 | (6 + n)), dsp0_NextJob(0xA7), 0xB43F, 0x0020, ctrl, f};
    for (std::size_t k = 0; k < n; ++k) r[6 + k] = list[k];
    DSP0_0AppendCommand(r, 6 + n);
    v_dsp_SendAudioInitEvent = 0;
    v_dsp_WaitForAECAudioInit = 3;
  } else if (v_dsp_WaitForAECAudioInit != 0) {
    --v_dsp_WaitForAECAudioInit;
  }
}
