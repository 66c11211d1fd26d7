// FM radio handler: control (power, tune, seek), output setting, the full
// search and the request functions other tasks call.
#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "hfm_priv.h"
#include "rtkgener.h"

u16 gv_LockedFreq = 0;
// The FM radio application's state (hfm.h): the radio off at the band's start, volume 0, no
// temporary switch-off, no radio test.
u8 gv_FmRadioStatus = 0;
u16 gv_FmLastSaveFreq = DFM_BAND_LOW;
u8 v_Current_Volume = 0;
u8 gv_FmPower_onoff = 0;
u8 gv_FmVolumeLevel_Cont = 0;
u8 gv_FmTempOff = 0;
u8 gv_AtRadioTest = 0;
u8 v_OnOffMode = 0, v_SearchingStop = 0;
u16 vl_PreviousFreq = 0;
u32 v_fm_seek_Loop = 0;
u8 v_hfm_radio_seek_ch = 0;
u32 s_hfm_radio_seek_ch[HFM_MAX_STATIONS];

namespace {
void hfm_Post(u16 vp_Type, const void* pp_Body, u16 vp_Length, u8 vp_To) {
  u16 v_Size = static_cast<u16>(sizeof(t_MsgHeader) + vp_Length);
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(v_Size));
  if (p_Msg == nullptr) return;
  std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_HFM_NUMBER), Rtk_Identity(0, vp_To), vp_Type, p_Msg);
}

void hfm_StartSeekTimer() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_HFM_NUMBER), HFM_SEEK_TIMER), HFM_TASK, HFM_SEEK_TICKS,
                RTK_TIMER_ONE_SHOT, 0);
}

void hfm_SendLockedFreq() {
  t_hfm_FreqTunning_Cnf s_Cnf{};
  s_Cnf.v_LockedFreq = gv_LockedFreq;
  hfm_Post(HFM_FREQTUNNING_CNF, reinterpret_cast<const u8*>(&s_Cnf) + sizeof(t_MsgHeader),
           sizeof(s_Cnf) - sizeof(t_MsgHeader), 51);
}

// hfm1_04ConfirmChannelToMMI: the list found (success) or a failed search.
void hfm1_04ConfirmChannelToMMI(bool vp_Success) {
  WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);
  dfm1_04WriteParam(HFM_IDENTITY);
  t_hfm_FullSearch_Cnf s_Cnf{};
  if (vp_Success && v_hfm_radio_seek_ch > 0) {
    s_Cnf.v_FreqListLength = v_hfm_radio_seek_ch;
    for (u8 i = 0; i < v_hfm_radio_seek_ch; ++i) s_Cnf.v_aFreqList[i] = static_cast<u16>(s_hfm_radio_seek_ch[i]);
  } else {
    s_Cnf.b_FullSearchFailed = 1;
  }
  hfm_Post(HFM_FULLSEARCH_CNF, reinterpret_cast<const u8*>(&s_Cnf) + sizeof(t_MsgHeader),
           sizeof(s_Cnf) - sizeof(t_MsgHeader), 51);
}

// Starts the next seek upwards, stopping at the band limit.
void hfm_SeekUp() {
  WriteRegs[0] = static_cast<u8>(WriteRegs[0] | DFM_B0_SEEK_START | DFM_B0_SEEK_STOP_AT_LIMIT | DFM_B0_SEEK_UP);
  dfm1_04WriteParam(HFM_IDENTITY);
  hfm_StartSeekTimer();
}
}  // namespace

// ---- Requests from other tasks --------------------------------------------------------------------------
void Hfm_FM_Radio_PowerOnOffReq(u8 v_FmPower_onoff) {
  vg_hfm_FmPower_onoff = v_FmPower_onoff;
  t_hfm_Control_Req s_Req{};
  s_Req.v_OnOffMode = v_FmPower_onoff;
  s_Req.v_TunnedFreq = gv_FmLastSaveFreq;
  s_Req.v_TunningMode = 0;
  s_Req.v_TunningDirection = 0;
  hfm_Post(HFM_CONTROL_REQ, reinterpret_cast<const u8*>(&s_Req) + sizeof(t_MsgHeader),
           sizeof(s_Req) - sizeof(t_MsgHeader), PROCESS_HFM_NUMBER);
}

void Hfm_SettingReq(u8 v_FmOutputPath) {
  t_hfm_Setting_Req s_Req{};
  s_Req.v_VolumeLevel = v_Current_Volume;
  s_Req.v_OutputPath = v_FmOutputPath;
  s_Req.v_SoundMode = 0;
  hfm_Post(HFM_SETTING_REQ, reinterpret_cast<const u8*>(&s_Req) + sizeof(t_MsgHeader),
           sizeof(s_Req) - sizeof(t_MsgHeader), PROCESS_HFM_NUMBER);
}

void Hfm_MMI_FM_Radio_PowerOnOffReq() {
  constexpr u8 ID = 5;
  if (gv_FmPower_onoff != vg_hfm_FmPower_onoff) {
    vg_hfm_FmPower_onoff = gv_FmPower_onoff;
    if (gv_FmPower_onoff == 0) {
      if (v_OnOffMode) dfm0_01RadioOnOff(0, ID);
      v_OnOffMode = 0;
    } else if (!v_OnOffMode && dfm0_01RadioOnOff(1, ID)) {
      v_OnOffMode = 1;
    }
  }
  if (v_OnOffMode) {
    u16 v_Freq = gv_FmLastSaveFreq;
    if (v_Freq < DFM_BAND_LOW || v_Freq > DFM_BAND_HIGH) v_Freq = DFM_BAND_LOW;
    dfm0_SetChannel(v_Freq);
    WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);  // "Manual Mode"
    dfm1_04WriteParam(ID);
    dfm1_05ReadParam(ID);
  }
}

// ---- Control ------------------------------------------------------------------------------------------------
t_RtkState hfm1_00Control(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  if (p_Msg == nullptr || p_Msg->v_Length < offsetof(t_hfm_Control_Req, v_TunningDirection) + 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFM_ERR_UNEXPECTED);
    return nullptr;
  }
  t_hfm_Control_Req s_Req{};
  std::memcpy(&s_Req, p_Msg, offsetof(t_hfm_Control_Req, v_TunningDirection) + 1);

  // 1.
  WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
  dfm0_Mute(true, HFM_IDENTITY);
  u16 v_Freq = s_Req.v_TunnedFreq;
  if (v_Freq < DFM_BAND_LOW || v_Freq > DFM_BAND_HIGH) v_Freq = DFM_BAND_LOW;

  // 2.
  if (s_Req.v_OnOffMode != v_OnOffMode) {
    if (s_Req.v_OnOffMode == 0) {
      dfm0_01RadioOnOff(0, HFM_IDENTITY);
      v_OnOffMode = 0;
      return nullptr;
    }
    if (!dfm0_01RadioOnOff(1, HFM_IDENTITY)) return nullptr;
    v_OnOffMode = 1;
  }
  if (v_OnOffMode == 0) return nullptr;

  // 3.
  u8 b0 = static_cast<u8>(WriteRegs[0] & ~(DFM_B0_SEEK_UP | DFM_B0_SEEK_START | DFM_B0_SEEK_STOP_AT_LIMIT));
  if (s_Req.v_TunningDirection == 1) b0 |= DFM_B0_SEEK_UP;
  b0 |= DFM_B0_SEEK_STOP_AT_LIMIT;
  WriteRegs[0] = b0;
  dfm0_SetChannel(v_Freq);

  if (s_Req.v_TunningMode != 1) {
    // 4. Tune.
    Dfm0_17SetTune(v_Freq);
    gv_LockedFreq = v_Freq;
    if (gv_FmVolumeLevel_Cont != 0) dfm0_Mute(false, HFM_IDENTITY);
    return nullptr;
  }

  // 5. Search from the given frequency, wrapping at the band ends.
  WriteRegs[2] &= static_cast<u8>(~DFM_B2_TUNE_START);
  WriteRegs[0] = static_cast<u8>((WriteRegs[0] & ~DFM_B0_SEEK_STOP_AT_LIMIT) | DFM_B0_SEEK_START);
  dfm1_04WriteParam(HFM_IDENTITY);
  u16 v_Count = 0;
  bool v_Ended = false;
  while (v_Count < DFM_MAX_SEARCH_READS && !v_Ended) {
    ++v_Count;  // "vl_hfm_search_count(%d)"
    if (!dfm1_05ReadParam(HFM_IDENTITY)) break;
    v_Ended = (ReadRegs[0] & (DFM_R0_STC | DFM_R0_SF_BL)) != 0;
    if (v_SearchingStop) break;
  }
  if (v_SearchingStop) {
    WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);
    dfm1_04WriteParam(HFM_IDENTITY);
    dfm1_05ReadParam(HFM_IDENTITY);
    dfm1_04WriteParam(HFM_IDENTITY);
    v_SearchingStop = 0;
  } else {
    WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);
    dfm1_04WriteParam(HFM_IDENTITY);
  }
  // The requester learns where the tuner stands whatever ended the search.
  gv_LockedFreq = dfm0_ReadChannelFreq();
  dfm0_SetChannel(gv_LockedFreq);
  hfm_SendLockedFreq();
  return nullptr;
}

// ---- Output and volume ---------------------------------------------------------------------------------------
t_RtkState hfm1_01Setting(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  if (p_Msg == nullptr || p_Msg->v_Length < offsetof(t_hfm_Setting_Req, v_SoundMode) + 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFM_ERR_UNEXPECTED);
    return nullptr;
  }
  if (gv_FmTempOff == 3) return nullptr;  // a melody has the radio switched off
  t_hfm_Setting_Req s_Req{};
  std::memcpy(&s_Req, p_Msg, offsetof(t_hfm_Setting_Req, v_SoundMode) + 1);
  FMRadioMode = s_Req.v_OutputPath != 0 ? 2 : 1;
  dfm0_06Setaudio(s_Req.v_OutputPath != 0 ? 1 : 0, s_Req.v_VolumeLevel);
  return nullptr;
}

// ---- Full search ------------------------------------------------------------------------------------------
t_RtkState hfm1_02FullSearch(t_RtkObject*) {
  vl_PreviousFreq = dfm0_ImageChannelFreq();
  v_fm_seek_Loop = 0;
  v_hfm_radio_seek_ch = 0;
  WriteRegs[0] &= static_cast<u8>(~DFM_B0_AUDIO_ON);
  if (!Dfm0_17SetTune(DFM_BAND_LOW)) {
    hfm1_04ConfirmChannelToMMI(false);  // the search cannot start: the requester is told
    return nullptr;
  }
  hfm_SeekUp();
  return nullptr;
}

t_RtkState hfm1_03ChannelSeekTim(t_RtkObject*) {
  ++v_fm_seek_Loop;
  if (v_SearchingStop) {
    Dfm0_17SetTune(vl_PreviousFreq);
    v_SearchingStop = 0;
    hfm1_04ConfirmChannelToMMI(false);  // stopped: answered as not completed
    return nullptr;
  }
  if (!dfm1_05ReadParam(HFM_IDENTITY)) {
    hfm1_04ConfirmChannelToMMI(false);  // "Read Fail"
    return nullptr;
  }
  const bool v_Stc = (ReadRegs[0] & DFM_R0_STC) != 0, v_Fail = (ReadRegs[0] & DFM_R0_SF_BL) != 0;
  if (v_Stc && !v_Fail) {
    u16 v_Freq = dfm0_ReadChannelFreq();
    if (v_hfm_radio_seek_ch < HFM_MAX_STATIONS) s_hfm_radio_seek_ch[v_hfm_radio_seek_ch++] = v_Freq;
    WriteRegs[0] &= static_cast<u8>(~DFM_B0_SEEK_START);
    dfm0_SetChannel(v_Freq);
    dfm1_04WriteParam(HFM_IDENTITY);
    if (v_hfm_radio_seek_ch < HFM_MAX_STATIONS)
      hfm_SeekUp();
    else
      hfm1_04ConfirmChannelToMMI(true);  // "End Self Tuning"
  } else if (v_Stc || v_Fail) {
    hfm1_04ConfirmChannelToMMI(v_hfm_radio_seek_ch > 0);
  } else if (v_fm_seek_Loop < HFM_MAX_SEEK_LOOPS) {
    hfm_StartSeekTimer();
  } else {
    hfm1_04ConfirmChannelToMMI(false);  // "Seek Fail"
  }
  return nullptr;
}

t_RtkState hfm1_99ErrorMngt(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFM_ERR_UNEXPECTED);
  return nullptr;
}
