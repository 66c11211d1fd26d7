// Traffic and packet channel commands: start, channel-mode change and stop of
// the traffic channel (speech, circuit-switched data, the test loops and the
// digital audio interface test), FACCH encoding, the traffic-channel decode
// read, and start and stop of the packet data channel and of the full PCCCH.
#include "basictypes.h"
#include <array>
#include <cstddef>
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "l1if.h"
#include "rtkgener.h"

u16 v_dsp_TchIdCounter = 0;
u8 v_dsp_TCH_TestMode = 0, v_dsp_WaitForAECAudioInit = 0;
bool v_dsp_StopMwPending = false, v_dsp_StopMelPending = false, v_dsp_AdvMute_hando_activated = false,
     v_dsp_Full_PCCCH_Download = false;
u16 a_dsp_PoolParameter[13] = {};

namespace {
constexpr u16 DSP6_ID_FEATURE = 0x4654;
constexpr u32 DSP6_AUDIO_IF = 0xFFFF8002;  // digital audio interface: bits 7..6 route the test interface
constexpr u8 DSP6_SEM_MELODY_STOP = 73, DSP6_SEM_LLC = 64;
constexpr u32 DSP6_FEATURE_CODECS = 0x1Eu, DSP6_FEATURE_DATA1 = 1u << 5, DSP6_FEATURE_DATA2 = 1u << 6,
              DSP6_FEATURE_LOOP = 1u << 10, DSP6_FEATURE_PDCH = 1u << 13, DSP6_FEATURE_PCCCH = 1u << 18,
              DSP6_FEATURE_TCH = 1u << 20, DSP6_FEATURE_SIGNALLING = 1u << 21;

// A feature image: identity word, DSP data, the word that makes the block's sum 0.
constexpr std::array<u16, 64> dsp6_Feature(u16 seed) {
  std::array<u16, 64> a{};
  u16 sum = 0, x = seed;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    const u16 w = i == 0 ? DSP6_ID_FEATURE : x;
    x = static_cast<u16>(x * 25173u + 13849u);
    a[i] = w;
    sum = static_cast<u16>(sum + w);
  }
  a[a.size() - 1] = static_cast<u16>(0x10000u - sum);
  return a;
}

// A download table: one parameter descriptor (vp_Params slots at word 8, in
// the descriptor list), the header (16 list words and 2 start words given in
// the record), the list and start arguments, the list, the start words.
constexpr std::array<u16, 22> dsp6_Table(u16 vp_Params, u16 vp_ListArg, u16 vp_StartArg) {
  std::array<u16, 22> a{};
  a[0] = static_cast<u16>(0x8000 | (8 << 7) | vp_Params);
  a[1] = static_cast<u16>((16 << 8) | (2 << 2));
  a[2] = vp_ListArg;
  a[3] = vp_StartArg;
  for (std::size_t i = 4; i < a.size(); ++i) a[i] = static_cast<u16>(vp_ListArg + i);
  return a;
}

bool dsp6_MidiPlays() { return smafplaying2 != 0; }

// Traffic-channel control words W1 and W2.
u16 dsp6_W1() {
  const t_dsp_tch_control& c = v_dsp_tch_control;
  return static_cast<u16>((c.Compress_EFR_HR & 1) << 14 | (c.DTX_Flag & 1) << 13 | (c.Init_Decoder_only & 1) << 12 |
                          (c.Init_HF_only & 1) << 11 | (c.HF_active & 1) << 10 | (c.HF_mode & 1) << 9 |
                          (c.Volume_info & 7) << 6 | (c.TCH_mode & 1) << 5 | (c.Speech_codec & 0x1F));
}
u16 dsp6_W2() {
  const t_dsp_tch_control_bis& b = v_dsp_tch_control_bis;
  return static_cast<u16>((b.NoiseSupress & 1) << 15 | (b.HandoverBS_Flag & 1) << 14 | (b.RATSCCH_Enable & 1) << 13 |
                          (b.RateAdaptation & 1) << 12 | (b.ConfigType & 1) << 11);
}

// Low bits of a speech channel's job id by codec; false for a codec the DSP has not.
bool dsp6_CodecLow(u8 vp_Codec, u16& low) {
  switch (vp_Codec) {
    case 0:
      low = 0x0003;
      return true;
    case 2:
      low = 0x0103;
      return true;
    case 3:
      low = 0x030F;
      return true;
    case 4:
      low = 0x040F;
      return true;
    default:
      return false;
  }
}
// Feature bits 4..1 of a speech codec.
u32 dsp6_CodecFeature(u8 vp_Codec) {
  switch (vp_Codec) {
    case 0:
      return 0x08;
    case 1:
      return 0x10;
    case 2:
      return 0x04;
    case 3:
    case 4:
      return 0x02;
    default:
      return DSP6_FEATURE_CODECS;
  }
}
// Rate selector of the data configuration (bits 6..5): 0 transparent data, 1 non-transparent
// (RLP), 2 fax; 3 is written by nobody. Transparent data and fax are both transparent channels
// (RA0 characters or fax blocks in the exchange areas) and run on the transparent feature; the
// selector in its parameters tells them apart.
u8 dsp6_RateSelector() { return static_cast<u8>((v_dsp_Data_Config >> 5) & 3); }
bool dsp6_RlpSelector(u8 vp_Selector) { return vp_Selector == 1; }
u32 dsp6_DataFeature(u8 vp_Selector) {
  return vp_Selector == 1                       ? DSP6_FEATURE_DATA1
         : vp_Selector == 2 || vp_Selector == 0 ? DSP6_FEATURE_DATA2
                                                : DSP6_FEATURE_DATA1 | DSP6_FEATURE_DATA2;
}
// The next traffic-channel job id (16-bit counter in steps of 0x800).
u16 dsp6_NextTchId(u16 vp_Low) {
  v_dsp_TchIdCounter = static_cast<u16>(v_dsp_TchIdCounter + 0x800);
  const u16 id = static_cast<u16>(v_dsp_TchIdCounter | vp_Low);
  v_dsp_JobId = id;
  return id;
}
// Codec initialisation word of a start or change: 0 for a new channel, 1 for
// a change of channel type, 3 for the same type (1 once after a hands-free change).
u16 dsp6_Init(u8 vp_TchType) {
  if (vp_TchType == 8) return 1;
  if (vp_TchType != 7) return 0;
  if (v_dsp_SpeechCodecInit_HF_Flag == 1) {
    v_dsp_SpeechCodecInit_HF_Flag = 0;
    return 1;
  }
  return 3;
}
bool dsp6_Append(std::initializer_list<u16> w) { return DSP0_0AppendCommand(w.begin(), w.size()); }
// Offset 0x2E of table 0xB44B: 1 while a channel starts, 3 when it stops.
void dsp6_ChannelState(u16 vp_Value) {
  dsp6_Append({0x0107, dsp0_NextJob(0xA7), 0x00BC, 0xB44B, 0x002E, 0x0001, vp_Value});
}
void dsp6_AudioFeatureRecord() {
  dsp6_Append({0x4107, dsp0_NextJob(0xA7), 0xB443, 0x0002, 0xF26C, v_dsp_AudioFeature_control, 0x0000});
}
// Level L of the audio parameters for the audio interface test.
u8 dsp6_DaiLevel() {
  const std::size_t i = static_cast<std::size_t>(v_bai_level) + (v_bai_AudioMode == 5 ? 62u : 32u);
  return i < sizeof s_hee_AudioParam.a_Body ? s_hee_AudioParam.a_Body[i] : 0;
}
void dsp6_SetAudioIf(bool vp_On) {
  const t_RtkStatusWord v = mc_rtk_save_disable_int();
  const u16 r = hw_read16(DSP6_AUDIO_IF);
  hw_write16(DSP6_AUDIO_IF, static_cast<u16>(vp_On ? (r | 0x00C0) : (r & ~0x00C0)));
  mc_rtk_restore_int(v);
}
void dsp6_SerialCodecWord(u32 vp_Word) {
  const u16 r[6] = {
      0x0206, dsp0_NextJob(0xA7), 0x0003, 0x0001, static_cast<u16>(vp_Word >> 16), static_cast<u16>(vp_Word)};
  DSP0_0AppendSerial(r, 6);
}
// Stop of a running channel: its features off.
void dsp6_StopFeatures() {
  u32& f = v_dsp_DSPFeaturesConfig;
  const t_dsp_tch_control& c = v_dsp_tch_control;
  switch (c.TCH_mode) {
    case 0: {
      const u32 m = dsp6_CodecFeature(c.Speech_codec);
      if (m == DSP6_FEATURE_CODECS)
        f = (f & ~DSP6_FEATURE_CODECS) | 0x14;
      else
        f &= ~m;
      break;
    }
    case 1: {
      const u8 s = dsp6_RateSelector();
      if (s == 1)
        f &= ~DSP6_FEATURE_DATA1;
      else if (s == 2)
        f &= ~DSP6_FEATURE_DATA2;
      else
        f |= DSP6_FEATURE_DATA1 | DSP6_FEATURE_DATA2;
      break;
    }
    case 2:
      f &= ~DSP6_FEATURE_SIGNALLING;
      break;
    default:
      f = (f & ~DSP6_FEATURE_CODECS) | 0x14 | DSP6_FEATURE_SIGNALLING | DSP6_FEATURE_DATA1 | DSP6_FEATURE_DATA2;
      break;
  }
  f &= ~DSP6_FEATURE_TCH;
}
void dsp6_Download(std::array<u16, 22>& rp_Tab, const std::array<u16, 64>& rp_Feature, const u16* pp_Params) {
  const t_dsp_DwlDSP d = {rp_Tab.data(), rp_Feature.data(), pp_Params, static_cast<u16>(rp_Tab.size()),
                          static_cast<u16>(rp_Feature.size())};
  DSP7_7DwlDSPModule(&d);
}
// USF words of a packet channel start: value and timeslot mask per pair.
std::size_t dsp6_Pairs(const t_dsp_StartPacketTransfer& p) { return p.TS_USFNb <= 4 ? p.TS_USFNb : 4; }
}  // namespace

extern const std::array<u16, 64> smem_ds_rlp_feature = dsp6_Feature(0x6A01);
extern const std::array<u16, 64> smem_ds_fax_feature = dsp6_Feature(0x6A02);
extern const std::array<u16, 64> smem_tchloop_feature = dsp6_Feature(0x6A03);
extern const std::array<u16, 64> smem_start_pdtch = dsp6_Feature(0x6A04);
std::array<u16, 22> smem_ds_rlp_tmtab = dsp6_Table(8, 0x0601, 0x0602);
std::array<u16, 22> smem_ds_fax_tmtab = dsp6_Table(8, 0x0701, 0x0702);
std::array<u16, 22> smem_tchloop_tmtab = dsp6_Table(2, 0x0401, 0x0402);
std::array<u16, 22> smem_tchloop_bbb_tmtab = dsp6_Table(1, 0x0411, 0x0412);
std::array<u16, 22> smem_start_pdtch_tmtab = dsp6_Table(1, 0x0A01, 0x0A02);
u16 dsp6_TchW1() { return dsp6_W1(); }
u16 dsp6_TchW2() { return dsp6_W2(); }

// The MIDI synthesis feature: nine run-time parameters.
extern const std::array<u16, 64> smem_cv5_mw = dsp6_Feature(0x6A05);
std::array<u16, 22> smem_cv5_mw_tmtab = dsp6_Table(9, 0x0B01, 0x0B02);

void DSP6_10AbandonMelodyHandover() {
  if (!v_dsp_StopMelPending) return;
  v_dsp_StopMelPending = false;
  v_dsp_StopMwPending = false;
  if (RtkSemTest(DSP6_SEM_MELODY_STOP) == RTK_SEM_WAITERS) RtkSemProduce(DSP6_SEM_MELODY_STOP);
}

void DSP6_0CtrlStartTch(t_dsp_StartTch* pp_Tch) {
  if (pp_Tch == nullptr) return;
  t_dsp_StartTch& t = *pp_Tch;
  if (v_dsp_LlcTiming != 0) {
    dsp0_Blocking(0x19060005);
    return;
  }
  // A channel that does not take the melody's audio path over gives the hand-over up.
  if (t.TchType != 7) DSP6_10AbandonMelodyHandover();
  v_dsp_tch_control.TCH_mode = t.TchMode;
  v_dsp_tch_control.Speech_codec = t.Speech_codec;
  dsp6_ChannelState(0x0001);

  if (t.TchMode == 1) {
    const u8 sel = dsp6_RateSelector();
    if (sel > 2) {
      dsp0_Blocking(t.TchType == 7 ? 0x19060001 : 0x19060003);
      return;
    }
    v_dsp_TCH_TestMode = 0;
    v_dsp_DSPFeaturesConfig = (v_dsp_DSPFeaturesConfig & ~DSP6_FEATURE_LOOP) | dsp6_DataFeature(sel);
    v_dsp_current_codec = t.Speech_codec;
    const u16 id = dsp6_NextTchId(dsp6_RlpSelector(sel) ? 0x0603 : 0x0703);
    t.ProcId = 0x1003;
    t.QueueType = 3;
    v_dsp_txen = 1;
    t.DecodeTchId = static_cast<u16>(id & 0xF800);
    u16 txh = 0, txl = 0, rxh = 0, rxl = 0;
    dsp0_Address(DSM_DATA_TX_BUFFER, sizeof DSM_DATA_TX_BUFFER, txh, txl);
    dsp0_Address(DSM_DATA_RX_BUFFER, sizeof DSM_DATA_RX_BUFFER, rxh, rxl);
    const u16 cfg = static_cast<u16>(v_dsp_Data_Config & 0x1F);
    if (t.TchType == 7) {
      dsp6_Append({0x410B, id, 0xB441, 0x0004, dsp6_W1(), txh, txl, rxh, rxl, sel, cfg});
    } else {
      const u16 params[8] = {id, dsp6_W1(), txh, txl, rxh, rxl, sel, cfg};
      v_dsp_Download_Type = sel;
      v_dsp_JobId = id;
      if (dsp6_RlpSelector(sel))
        dsp6_Download(smem_ds_rlp_tmtab, smem_ds_rlp_feature, params);
      else
        dsp6_Download(smem_ds_fax_tmtab, smem_ds_fax_feature, params);
      v_dsp_TchData = 1;
    }
  } else {
    if (t.TestMode >= 10) {
      dsp0_Blocking(0x19060002);
      return;
    }
    if (t.TestMode == 1 || t.TestMode == 2) {
      dsp0_Blocking(0x19060006);
      return;
    }
    u16 low = 0;
    if (t.TestMode == 0 && !dsp6_CodecLow(t.Speech_codec, low)) {
      dsp0_Blocking(0x19060004);
      return;
    }
    v_dsp_TCH_TestMode = t.TestMode;
    if (t.TestMode == 0) {
      if (t.TchMode == 0) v_dsp_DSPFeaturesConfig |= dsp6_CodecFeature(t.Speech_codec);
      v_dsp_txen = 1;
      v_dsp_current_codec = t.Speech_codec;
      const u16 id = dsp6_NextTchId(low);
      v_dsp_LastStartTchJobId = id;
      t.ProcId = 0x1003;
      t.QueueType = 3;
      t.DecodeTchId = static_cast<u16>(id & 0xF800);
      v_dsp_tch_control_bis.ConfigType = t.ConfigType;
      v_dsp_tch_control_bis.HandoverBS_Flag = t.TchType != 7 ? 1 : 0;
      const u16 init = dsp6_Init(t.TchType);
      dsp6_Append({0x410B, id, 0xB440, 0x0004, 0xFFF6, dsp6_W1(), dsp6_W2(), init, t.AMRConfigParams[0],
                   t.AMRConfigParams[1], t.AMRConfigParams[2]});
      if (t.TchType == 7 || t.TchType == 8) {
        v_dsp_StopMwPending = false;
        if (t.TchType == 7) {
          if (RtkSemTest(DSP6_SEM_MELODY_STOP) == RTK_SEM_WAITERS) RtkSemProduce(DSP6_SEM_MELODY_STOP);
          v_dsp_StopMelPending = false;
        }
      } else if (!dsp6_MidiPlays()) {
        if (t.TchMode != 2) v_bai_AudioMode = 10;
        v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control | 0x0008);
        dsp6_Append({0x0106, dsp0_NextJob(0xA7), 0x00A4, 0xF26C, v_dsp_AudioFeature_control, 0x0040});
        v_dsp_AdvMute_hando_activated = false;
      }
    } else if (t.TestMode == 3) {
      dsp6_SetAudioIf(true);
      v_dsp_DAI = 1;
      const u32 l = dsp6_DaiLevel() & 0x3Fu;
      dsp6_SerialCodecWord(0x0CA000B9u | ((l + 0x400u) << 8));
    } else {
      v_dsp_DSPFeaturesConfig |= DSP6_FEATURE_LOOP;
      v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x0300);
      dsp6_Append({0x4106, dsp0_NextJob(0xA7), 0xB43F, 0x0020, v_dsp_AudioFeature_control, 0x0000});
      v_dsp_WaitForAECAudioInit = 2;
      t.ProcId = 0x1003;
      t.QueueType = 3;
      const u16 id = v_dsp_LastStartTchJobId;
      v_dsp_JobId = id;
      if (t.TestMode == 6) {
        v_dsp_Download_Type = 9;
        const u16 params[1] = {id};
        dsp6_Download(smem_tchloop_bbb_tmtab, smem_tchloop_feature, params);
      } else {
        static constexpr u16 a_Kind[10] = {0, 0, 0, 0, 1, 0, 0, 2, 3, 4};
        v_dsp_Download_Type = 7;
        const u16 params[2] = {a_Kind[t.TestMode], id};
        dsp6_Download(smem_tchloop_tmtab, smem_tchloop_feature, params);
      }
    }
  }
  v_dsp_TchActive = 1;
  v_dsp_DSPFeaturesConfig |= DSP6_FEATURE_TCH;
}

void DSP6_2CtrlChangeChannelMode(t_dsp_StartTch* pp_Tch) {
  if (pp_Tch == nullptr) return;
  t_dsp_StartTch& t = *pp_Tch;
  u16 low = 0;
  if ((t.TchMode == 0 || t.TchMode == 2) && !dsp6_CodecLow(t.Speech_codec, low)) {
    dsp0_Blocking(0x19060201);
    return;
  }
  const u8 v_Old = v_dsp_tch_control.TCH_mode;
  v_dsp_tch_control.TCH_mode = t.TchMode;
  v_dsp_tch_control.Speech_codec = t.Speech_codec;
  u32& f = v_dsp_DSPFeaturesConfig;
  switch (t.TchMode) {
    case 0:
      f = (f & ~DSP6_FEATURE_CODECS) | dsp6_CodecFeature(t.Speech_codec);
      break;
    case 1:
      f = (f & ~(DSP6_FEATURE_DATA1 | DSP6_FEATURE_DATA2)) | dsp6_DataFeature(dsp6_RateSelector());
      break;
    case 2:
      f |= DSP6_FEATURE_SIGNALLING;
      break;
    default:
      f |= DSP6_FEATURE_CODECS | DSP6_FEATURE_DATA1 | DSP6_FEATURE_DATA2 | DSP6_FEATURE_SIGNALLING;
      break;
  }
  v_dsp_current_codec = t.Speech_codec;
  if (t.TchMode == 0 || t.TchMode == 2) {
    v_dsp_tch_control_bis.ConfigType = t.ConfigType;
    v_dsp_tch_control_bis.HandoverBS_Flag = t.TchType != 7 ? 1 : 0;
    const u16 id = static_cast<u16>((v_dsp_LastStartTchJobId & 0xF800) | low);
    v_dsp_JobId = id;
    const u16 init = dsp6_Init(t.TchType);
    dsp6_Append({0x410C, id, 0xB440, 0x0020, init, 0x0001, dsp6_W1(), dsp6_W2(), t.AMRConfigParams[0],
                 t.AMRConfigParams[1], t.AMRConfigParams[2], id});
    if (v_Old == 0 && t.TchMode == 2) {
      v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x0300);
      dsp6_AudioFeatureRecord();
    } else if (v_Old == 2 && t.TchMode == 0 && !dsp6_MidiPlays()) {
      v_bai_AudioMode = 10;
    }
  } else if (t.TchMode == 1) {
    dsp6_Append({0x4107, dsp0_NextJob(0x07), 0xB441, 0x0010, dsp6_W1(), dsp6_RateSelector(),
                 static_cast<u16>(v_dsp_Data_Config & 0x1F)});
  }
}

void DSP6_1CtrlStopTch(const t_dsp_StopTch* pp_Tch) {
  if (pp_Tch == nullptr) return;
  const u8 type = pp_Tch->TchType;
  if (type != 1 && type != 2 && type != 3 && v_dsp_TchActive == 0 && v_dsp_StopMelPending) {
    // The channel handed to a melody is released for good: the hand-over is given up.
    DSP6_10AbandonMelodyHandover();
    return;
  }
  if (type != 1 && type != 2 && type != 3 && v_dsp_TchActive == 0) {
    dsp0_Blocking(0x19060101);
    return;
  }
  if (type == 1 || type == 2) {
    if (v_dsp_Tchloop_Mute != 0) {
      DSP9_2MutingAudio(0, 1);
      v_dsp_Tchloop_Mute = 0;
    }
    v_dsp_DSPFeaturesConfig &= ~DSP6_FEATURE_LOOP;
    v_dsp_CtrlxCounter = static_cast<u16>(v_dsp_CtrlxCounter + 0x200);
    dsp6_Append({0x4104, static_cast<u16>(v_dsp_CtrlxCounter | 0xA7), 0xB441, 0x0008});
    return;
  }
  if (type == 3) {
    dsp6_SetAudioIf(false);
    v_dsp_DAI = 0;
    const u16 l = dsp6_DaiLevel();
    dsp6_Append({0x0107, dsp0_NextJob(0xA7), 0x00BC, 0xB121, 0x0000, 0x0001, static_cast<u16>((l << 9) | 2)});
    dsp6_SerialCodecWord(0x0CA420B9u);
    return;
  }
  const bool llc_release = type == 0;
  if (v_dsp_tch_control.TCH_mode == 1) {
    dsp6_Append({0x4104, dsp0_NextJob(0xA7), 0xB441, static_cast<u16>(type == 7 ? 0x0080 : 0x0002)});
    v_dsp_TchData = 0;
  } else {
    v_dsp_tch_control_bis.ConfigType = pp_Tch->SaveConfig;
    const u16 how = type == 7 ? 3 : type == 8 ? 1 : 0;
    dsp6_Append({0x4106, dsp0_NextJob(0x07), 0xB440, 0x0002, how, dsp6_W2()});
    if (type == 7 || type == 8) {
      v_dsp_StopMwPending = true;
      if (type == 7) v_dsp_StopMelPending = true;
    } else {
      v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x0308);
      dsp6_AudioFeatureRecord();
    }
  }
  if (llc_release) {
    dsp6_ChannelState(0x0003);
    if (RtkSemTest(DSP6_SEM_LLC) == RTK_SEM_WAITERS) v_dsp_LlcSemProduce = 4;
  }
  v_dsp_TchActive = 0;
  dsp6_StopFeatures();
}

void DSP6_4CtrlEncodeFacch(const u8* pp_Block) {
  if (pp_Block == nullptr) return;
  u16 r[19] = {0x0113, dsp0_NextJob(0xA7), 0x00BC, 0xB0CF, 0x0005, 0x000D, 0x0001};
  for (unsigned i = 0; i < 12; ++i) r[7 + i] = static_cast<u16>(pp_Block[2 * i] | pp_Block[2 * i + 1] << 8);
  DSP0_0AppendCommand(r, 19);
}

void DSP6_5ReadDecodeTch(t_dsp_DecodeTch* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_DecodeTch& r = *pp_Result;
  if (r.FacchFlag == 1 && r.Bfi == 0) {
    for (unsigned i = 0; i < 12; ++i) {
      const u8 b = r.FacchData[2 * i];
      r.FacchData[2 * i] = r.FacchData[2 * i + 1];
      r.FacchData[2 * i + 1] = b;
    }
  } else if (!(r.FacchFlag == 1 && r.Bfi != 1)) {
    t_dsp_DecodeWithoutFA s;
    std::memcpy(&s, &r, sizeof s);
    r.FrameType = s.FrameType;
    r.RX_Flag = s.RX_Flag;
    r.DLCodecModeIndic = s.DLCodecModeIndic;
    r.ULCodecModeCom = s.ULCodecModeCom;
    r.RATSCCH_ReqType = s.RATSCCH_ReqType;
    std::memcpy(r.RATSCCH_ReqMsg, s.RATSCCH_ReqMsg, sizeof r.RATSCCH_ReqMsg);
    std::memset(r.FacchData, 0x2B, sizeof r.FacchData);
  }
  r.DecodeTchId = static_cast<u16>(v_dsp_MsgId & 0xF800);
  r.Taf = static_cast<u8>((r.RxQual >> 15) & 1);
  r.EndReportingPeriod = static_cast<u8>((r.RxQual >> 14) & 1);
  r.RxQual = static_cast<u16>(r.RxQual & 0x1FFF);
}

void DSP6_6CtrlStartPDTCH(const t_dsp_StartPacketTransfer* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_StartPacketTransfer& p = *pp_Param;
  if (v_l1a_CsCallPending) {
    dsp0_Blocking(0x19060601);
    return;
  }
  if (v_dsp_NextPdtchExecTime < 0xFFFF) v_dsp_PdtchExecTimer = 2;
  if ((v_dsp_PdchDes.Mode & 0x0F) == 0) {
    dsp6_ChannelState(0x0001);
    const u16 params[1] = {dsp0_NextJob(0x03)};
    v_dsp_Download_Type = 10;
    dsp6_Download(smem_start_pdtch_tmtab, smem_start_pdtch, params);
    if (v_dsp_LlcTiming == 0) {
      u16 hi = 0, lo = 0;
      dsp0_Address(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter, hi, lo);
      dsp6_Append({0x4109, dsp0_NextJob(0x03), 0xB445, 0x0040, hi, lo, 0x0000, 0x0000, 0x0032});
    }
  }
  v_dsp_NewGprsFrame = 0;
  const std::size_t n = dsp6_Pairs(p);
  v_dsp_PdchDes = {p.TransferMode, static_cast<u16>((p.TransferMode >> 1) & 1), static_cast<u16>(n)};
  u32& f = v_dsp_DSPFeaturesConfig;
  if (p.TransferMode == 0x10)
    f |= DSP6_FEATURE_PCCCH;
  else if (p.TransferMode != 0)
    f |= DSP6_FEATURE_PDCH;
  else
    f &= ~(DSP6_FEATURE_PCCCH | DSP6_FEATURE_PDCH);
  u16 r[15] = {0x3107,
               dsp0_NextJob(0xA7),
               0x8018,
               p.TransferMode,
               p.Ttb,
               static_cast<u16>(3 * p.USF_granularity + 1),
               static_cast<u16>(n)};
  std::size_t len = 7;
  if (p.TransferMode & 0x02) {
    r[0] = static_cast<u16>(0x3100 | (7 + 2 * n));
    for (std::size_t k = 0; k < n; ++k) {
      const u8 ts = p.USF[2 * k + 1];
      r[len++] = p.USF[2 * k];
      r[len++] = static_cast<u16>(ts < 16 ? 1u << ts : 0u);
    }
  }
  DSP0_0AppendCommand(r, len);
  v_dsp_GprsTxRamping = 1;
}

void DSP6_7CtrlStopPDTCH(u8 vp_pdtch_type) {
  (void)vp_pdtch_type;
  dsp6_Append({0x4104, dsp0_NextJob(0x03), 0xB444, 0x0002});
  dsp6_ChannelState(0x0003);
  v_dsp_PdchDes = {0, 0, 0};
  v_dsp_NewGprsFrame = 0;
  v_dsp_DSPFeaturesConfig &= ~(DSP6_FEATURE_PDCH | DSP6_FEATURE_PCCCH);
}

void DSP6_8CtrlStartFullPCCCH(const t_dsp_StartPacketTransfer* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_StartPacketTransfer& p = *pp_Param;
  v_dsp_PdchDes = {0x10, 1, 1};
  v_dsp_NewGprsFrame = 0;
  v_dsp_DSPFeaturesConfig |= DSP6_FEATURE_PCCCH;
  // The packet feature's parameter goes into its table; only the list is fetched.
  std::array<u16, 22>& t = smem_start_pdtch_tmtab;
  const u16 id = dsp0_NextJob(0x03);
  const std::size_t off = (t[0] >> 7) & 0xFF;
  if (off < t.size()) t[off] = id;
  a_dsp_download_parameters[0] = id;
  v_dsp_download_param_lenght = 1;
  v_dsp_download = true;
  const std::size_t l = t[1] >> 8;
  u16 th = 0, tl = 0, fh = 0, fl = 0;
  dsp0_Address(t.data(), t.size() * sizeof(u16), th, tl);
  dsp0_Address(smem_start_pdtch.data(), smem_start_pdtch.size() * sizeof(u16), fh, fl);
  const u32 da = (static_cast<u32>(th) << 16 | tl) + 2u * 4u;
  dsp6_Append({0x410A, id, 0xB43E, 0x0002, t[2], static_cast<u16>(da >> 16), static_cast<u16>(da), static_cast<u16>(l),
               fh, fl});
  v_dsp_Full_PCCCH_Download = true;
  dsp6_Append({0x3109, dsp0_NextJob(0xA7), 0x0018, p.TransferMode, p.Ttb, static_cast<u16>(3 * p.USF_granularity + 1),
               0x0001, 0x0007, 0x0001});
}
