// FM tuner: register image, power, tuning, mute and the output path.
#include "basictypes.h"
#include "hacd.h"
#include "hauif.h"
#include "hfd2pro.h"
#include "hfm_priv.h"
#include "hw.h"
#include "rtkgener.h"

u8 vg_hfm_FmPower_onoff = 1;
u8 gv_dfm_SkipRadioOn = 0;
u8 v_bVariableInitialized = 0, v_bAudioInitialized = 0;
u8 gv_OutMode = 0;
u32 FMRadioVolume = 0;
u32 FMRadioMode = 0;
u8 gv_radio_volume = 0;

namespace {
constexpr u16 BLOCK_FM_SETTING = 0x0F9F;
constexpr u8 DFM_DEFAULT_SEEK_THRESHOLD = 10;

u8 dfm0_SeekThreshold() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(BLOCK_FM_SETTING);
  if (p == nullptr) return DFM_DEFAULT_SEEK_THRESHOLD;
  u32 w = static_cast<u32>(p[24]) << 24 | static_cast<u32>(p[25]) << 16 | static_cast<u32>(p[26]) << 8 | p[27];
  return static_cast<u8>((w >> 1) & 0xFF);
}
}  // namespace

void Dfm0_18DelayMilliseconds(u16) {}

bool dfm0_PowerLineOn() { return (hw_read16(DFM_POWER_PORT) & DFM_POWER_BIT) != 0; }

void dfm0_SetPowerLine(bool vp_On) {
  u16 v = hw_read16(DFM_POWER_PORT);
  hw_write16(DFM_POWER_PORT, static_cast<u16>(vp_On ? (v | DFM_POWER_BIT) : (v & ~DFM_POWER_BIT)));
}

void dfm0_ResetImage() {
  v_bVariableInitialized = 0;
  v_bAudioInitialized = 0;
  gv_OutMode = 0;
}

void dfm0_15InitFmRadio() { dfm0_SetPowerLine(false); }

void dfm0_00InitVariable(bool vp_Tune) {
  if (!v_bVariableInitialized) {
    WriteRegs[0] = 0;
    WriteRegs[1] = 0;
    WriteRegs[2] = 0;
    WriteRegs[3] = 0;
    WriteRegs[4] = 8;  // de-emphasis
    WriteRegs[5] = 4;  // interrupt pin function
    WriteRegs[6] = dfm0_SeekThreshold();
    WriteRegs[7] = 0x20 | 15;  // 87.5-108 MHz, 50 kHz spacing, volume 15
    WriteRegs[8] = 0;
    WriteRegs[9] = 0x11;
    v_bVariableInitialized = 1;
  } else if (vp_Tune) {
    WriteRegs[2] |= DFM_B2_TUNE_START;
  } else {
    WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
  }
  dfm1_04WriteParam(HFM_IDENTITY);
}

void dfm0_SetChannel(u16 vp_Freq) {
  u16 v_Channel = dfm1_01ConvertFreqToDec(vp_Freq, 0);
  WriteRegs[2] = static_cast<u8>((WriteRegs[2] & ~0x03) | ((v_Channel >> 8) & 0x03));
  WriteRegs[3] = static_cast<u8>(v_Channel);
}

u16 dfm0_ReadChannelFreq() {
  return dfm1_02ConvertDecToFreq(static_cast<u16>((ReadRegs[2] & 0x03) << 8 | ReadRegs[3]), 0);
}

u16 dfm0_ImageChannelFreq() {
  return dfm1_02ConvertDecToFreq(static_cast<u16>((WriteRegs[2] & 0x03) << 8 | WriteRegs[3]), 0);
}

void dfm0_Mute(bool vp_Mute, u8 ID) {
  if (vp_Mute)
    WriteRegs[0] &= static_cast<u8>(~DFM_B0_AUDIO_ON);
  else
    WriteRegs[0] |= DFM_B0_AUDIO_ON;
  dfm1_04WriteParam(ID);
}

void hfm_SendDefaultOrgan(u8 vp_Organ) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + 12)));
  if (p_Msg == nullptr) return;
  auto* p = reinterpret_cast<u8*>(p_Msg + 1);
  for (int i = 0; i < 12; ++i) p[i] = 0;
  p[0] = vp_Organ;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_HFM_NUMBER), Rtk_Identity(0, PROCESS_HAU_NUMBER),
                          MOBI_HAU_SET_DEFAULT_ORGAN_REQ, p_Msg);
}

// Powers the tuner up (mode 1) or down (mode 0); false when powering up is refused.
bool dfm0_01RadioOnOff(u8 vp_Mode, u8 ID) {
  if (vp_Mode != 0) {
    if (vg_hfm_FmPower_onoff == 0) {
      gv_dfm_SkipRadioOn = 1;  // "dfm0_01 : Skip Radio turn on"
      return false;
    }
    if (hau2_20IsThereAnyActiveSession() & HAU_ACTIVE_POLY) {
      // The radio yields to a polyphonic melody: it stays off and comes back at the melody's end.
      dfm0_SetPowerLine(false);
      if (v_LM4845_OnOff_State) {
        Dfm0_15CtrlLM4845(ID, 8);
        v_LM4845_OnOff_State = 0;
      }
      gv_FmTempOff = 3;
      return false;
    }
    dfm0_SetPowerLine(true);
    dfm0_00InitVariable(false);
    WriteRegs[1] = static_cast<u8>((WriteRegs[1] | DFM_B1_ENABLE) & ~DFM_B1_DISABLE);
    WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
    WriteRegs[4] |= 0x40;
    dfm1_04WriteParam(ID);
    Dfm0_18DelayMilliseconds(100);
    return true;
  }
  // Off: the default organ goes back to the audio path manager.
  if (gv_FmRadioStatus != 0) {
    if (v_hau_Call_Active && (gv_FmRadioStatus == 2 || gv_FmRadioStatus == 4))
      hfm_SendDefaultOrgan(HAU_ORGAN_HEADSET);  // "dfm0_1 : FM_TEMP_OFF_CALL"
  } else {
    bool v_Headset = hacd0_20HeadSetState() || gv_AtRadioTest;
    gv_AtRadioTest = 0;
    hfm_SendDefaultOrgan(v_Headset ? HAU_ORGAN_HEADSET : HAU_ORGAN_EARPIECE);
  }
  gv_radio_volume = 31;
  WriteRegs[1] |= DFM_B1_DISABLE;
  dfm1_04WriteParam(ID);
  Dfm0_18DelayMilliseconds(5);
  dfm0_SetPowerLine(false);
  if ((hau2_20IsThereAnyActiveSession() & ~HAU_ACTIVE_FM) == 0 && v_LM4845_OnOff_State) {
    Dfm0_15CtrlLM4845(ID, 8);
    v_LM4845_OnOff_State = 0;
  }
  v_bAudioInitialized = 0;
  FMRadioMode = 0;
  return true;
}

bool Dfm0_17SetTune(u16 vp_Freq) {
  WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
  dfm1_04WriteParam(HFM_IDENTITY);
  dfm0_SetChannel(vp_Freq);
  WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);
  WriteRegs[2] |= DFM_B2_TUNE_START;
  dfm1_04WriteParam(HFM_IDENTITY);
  bool v_Done = false;
  for (u8 v_Read = 0; v_Read < DFM_MAX_TUNE_READS && !v_Done; ++v_Read) {
    dfm1_05ReadParam(HFM_IDENTITY);
    v_Done = (ReadRegs[0] & DFM_R0_STC) != 0;  // a completion on the last read counts too
  }
  WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
  dfm1_04WriteParam(HFM_IDENTITY);
  return v_Done;
}

// Output path and volume of the radio.
void dfm0_06Setaudio(u8 vp_Path, u8 vp_Volume) {
  if (hau2_20IsThereAnyActiveSession() & HAU_ACTIVE_POLY) return;
  if (!v_bAudioInitialized || vp_Path != gv_OutMode) {
    if (vp_Path == 1) {
      hau2_12SetAudioSwitch(10);
      hfm_SendDefaultOrgan(HAU_ORGAN_EARPIECE);
    } else {
      hau2_12SetAudioSwitch(11);
      hfm_SendDefaultOrgan(HAU_ORGAN_HEADSET);
    }
    gv_OutMode = vp_Path;
    v_bAudioInitialized = 1;
  }
  FMRadioVolume = vp_Volume;
  if (vp_Volume == 0) {
    dfm0_Mute(true, HFM_IDENTITY);
    if (gv_FmRadioStatus == 4) hau2_12SetAudioSwitch(11);
  } else {
    dfm0_Mute(false, HFM_IDENTITY);
    if (gv_FmRadioStatus == 4) hau2_12SetAudioSwitch(10);
  }
  Dfm0_15CtrlLM4845(HFM_IDENTITY, static_cast<u8>(vp_Volume | 0xC0));
  Dfm0_15CtrlLM4845(HFM_IDENTITY, static_cast<u8>(vp_Volume | 0xE0));
}
