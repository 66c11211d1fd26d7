// MIDI playback by the DSP: the synthesizer engine hands a precompiled buffer
// and a sound bank in ARM memory; the start downloads the MIDI feature at the
// next buffer flush, then the DSP plays and reports its status (information
// 0x1015) and the end of a stop (0x1016). Every operation masks interrupts for
// its whole duration and leaves the exchange log's write position as it found it.
#include "basictypes.h"

#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "dsp_int.h"
#include "bai.h"
#include "rtkgener.h"

t_dsp_save_AudioMidi_Param s_dsp_save_audioMidiParam = {};
t_dsp_MidiFct a_dsp_CallBackArray[7] = {};
t_dsp_MidiStatusFct p_dsp_CallBackStatus = nullptr;
t_dsp_MidiFct p_dsp_CallBackFunction = nullptr;
u8 v_dsp_MIDIMelodyActive = 0, v_dsp_MelodyPaused = 0;
u16 v_dsp_NumberOfVoices = 16, v_dsp_MidiFramesCounter = 0;

namespace {
constexpr u32 DSP21_CODE_STATUS8 = 0x19150400, DSP21_CODE_STATUS = 0x19150401, DSP21_CODE_INFO = 0x19150402;
constexpr u8 DSP21_START_CNF = 1, DSP21_STOP_IND = 2, DSP21_STOP_CNF = 3, DSP21_PAUSE_CNF = 4, DSP21_RESUME_CNF = 5,
             DSP21_GAIN_CNF = 6;
constexpr u16 DSP21_TABLE_VOICES = 0x9806, DSP21_TABLE_GAIN = 0x9807;

// Interrupts masked and the exchange log's position kept for the lifetime of the guard.
struct t_dsp21_Guard {
  t_RtkStatusWord s;
  u16* log;
  t_dsp21_Guard() : s(mc_rtk_save_disable_int()), log(p_TRA_BuffPtr) {}
  ~t_dsp21_Guard() {
    p_TRA_BuffPtr = log;
    mc_rtk_restore_int(s);
  }
  t_dsp21_Guard(const t_dsp21_Guard&) = delete;
  t_dsp21_Guard& operator=(const t_dsp21_Guard&) = delete;
};

void dsp21_Table(u16 vp_Table, u16 vp_Value) {
  const u16 r[7] = {0x0107, dsp0_NextJob(0x07), 0x00BC, vp_Table, 0x0000, 0x0001, vp_Value};
  DSP0_0AppendCommand(r, 7);
}
void dsp21_Call(u8 vp_Slot) {
  p_dsp_CallBackFunction = a_dsp_CallBackArray[vp_Slot];
  if (p_dsp_CallBackFunction != nullptr) p_dsp_CallBackFunction();
}
void dsp21_Status(u16 vp_Word, u16 vp_Status) {
  if (p_dsp_CallBackStatus != nullptr) p_dsp_CallBackStatus(vp_Word, vp_Status);
}
// The flush's deferred feature call carries a download descriptor; the start's
// own parameters are in s_dsp_save_audioMidiParam.
void dsp21_DeferredStart(const st_dsp_DwlDSP*) { DSP21_0StartMidiplaybackBis(&s_dsp_save_audioMidiParam); }
bool dsp21_SpeechCall() { return v_dsp_TchActive == 1 && v_dsp_tch_control.TCH_mode == 0 && v_dsp_TchData == 0; }
}  // namespace

void DSP21_0StartMidiplayback(const t_dsp_AudioMidi_Param* pp_Param, t_dsp_MidiStatusFct pp_Status,
                              t_dsp_MidiFct pp_StartCnf, t_dsp_MidiFct pp_StopInd) {
  if (pp_Param == nullptr) return;
  t_dsp21_Guard g;
  v_dsp_FlagRequest = 1;
  s_dsp_save_audioMidiParam = {pp_Param->DMA_uC_PreComp_Buffer_Adr,
                               pp_Param->DMA_uC_PreComp_Buffer_Length,
                               pp_Param->DMA_uC_SoundBank_Adr,
                               pp_Param->MIDI_Gain,
                               pp_Status,
                               pp_StartCnf,
                               pp_StopInd};
  p_dsp_downloaded_feature_called = dsp21_DeferredStart;
  p_dsp_saved_downloaded_feature_params = nullptr;
}

void DSP21_0StartMidiplaybackBis(const t_dsp_save_AudioMidi_Param* pp_Saved) {
  if (pp_Saved == nullptr) return;
  t_dsp21_Guard g;
  const t_dsp_save_AudioMidi_Param p = *pp_Saved;
  v_dsp_MidiFramesCounter = 0;
  p_dsp_CallBackStatus = p.p_ReturnStatusBuffer_Fct;
  a_dsp_CallBackArray[DSP21_START_CNF] = p.p_ReturnStartCnf_Fct;
  a_dsp_CallBackArray[DSP21_STOP_IND] = p.p_ReturnStopInd_Fct;
  v_dsp_MIDIMelodyActive = 1;
  v_dsp_DSPFeaturesConfig |= 1u;
  v_dpw_SleepBitField |= 0x20u;
  // The voice-clarity enhancement makes room for the synthesis.
  if (v_dsp_AudioFeature_control & 0x0200) {
    v_dsp_AudioFeature_control = static_cast<u16>(v_dsp_AudioFeature_control & ~0x0300);
    const u16 r[6] = {0x4106, dsp0_NextJob(0x07), 0xB43F, 0x0020, v_dsp_AudioFeature_control, 0x0000};
    DSP0_0AppendCommand(r, 6);
    v_dsp_WaitForAECAudioInit = 2;
  }
  v_dsp_Download_Type = 22;
  v_dsp_NumberOfVoices = 16;
  const u16 id = dsp0_NextJob(0x07);
  const u16 params[9] = {16,
                         p.MIDI_Gain,
                         0,
                         static_cast<u16>(p.DMA_uC_PreComp_Buffer_Adr),
                         static_cast<u16>(p.DMA_uC_PreComp_Buffer_Adr >> 16),
                         static_cast<u16>(p.DMA_uC_PreComp_Buffer_Length),
                         static_cast<u16>(p.DMA_uC_SoundBank_Adr),
                         static_cast<u16>(p.DMA_uC_SoundBank_Adr >> 16),
                         id};
  const t_dsp_DwlDSP d = {smem_cv5_mw_tmtab.data(), smem_cv5_mw.data(), params,
                          static_cast<u16>(smem_cv5_mw_tmtab.size()), static_cast<u16>(smem_cv5_mw.size())};
  DSP7_7DwlDSPModule(&d);
  dsp21_Table(DSP21_TABLE_VOICES, v_dsp_NumberOfVoices);
  dsp21_Table(DSP21_TABLE_GAIN, p.MIDI_Gain);
  dsp21_Call(DSP21_START_CNF);
}

void DSP21_1StopMidiPlayback(t_dsp_MidiFct pp_ReturnStopCnf) {
  t_dsp21_Guard g;
  if (v_dsp_StopMwPending || v_dsp_StopMwPending_StartMw != 0) {
    v_dsp_MwDelay = 2;
    pp_save_ReturnStopCnf_Fct = pp_ReturnStopCnf;
    return;
  }
  DSP21_1StopMidiPlaybackBis(pp_ReturnStopCnf);
}

void DSP21_1StopMidiPlaybackBis(void (*pp_ReturnStopCnf)()) {
  t_dsp21_Guard g;
  if (v_dsp_FlagRequest != 0) {
    // The start has not reached the DSP: it is cancelled, nothing is sent, and
    // the engine, which waits for the stop's answer, gets it at once.
    v_dsp_FlagRequest = 0;
    p_dsp_CallBackFunction = pp_ReturnStopCnf;
    if (pp_ReturnStopCnf != nullptr) pp_ReturnStopCnf();
    return;
  }
  a_dsp_CallBackArray[DSP21_STOP_CNF] = pp_ReturnStopCnf;
  const u16 r[4] = {0x4104, dsp0_NextJob(0x07), 0xB43F, 0x0800};
  DSP0_0AppendCommand(r, 4);
  // Voice clarity comes back for an accessory that has it (no audio path yet, as
  // just after a traffic channel starts, has none to reload).
  if (dsp21_SpeechCall() && dsp9_HasVoiceClarity(v_bai_AudioMode))
    DSP9_10DownloadSonoclearParameters(v_bai_AudioMode, v_bai_level);
  v_dsp_DSPFeaturesConfig &= ~1u;
  v_dsp_MIDIMelodyActive = 0;
}

void DSP21_2PauseMidiPlayback(t_dsp_MidiFct pp_Cnf) {
  t_dsp21_Guard g;
  a_dsp_CallBackArray[DSP21_PAUSE_CNF] = pp_Cnf;
  dsp21_Table(DSP21_TABLE_VOICES, static_cast<u16>(v_dsp_NumberOfVoices | 0x8000));
}

void DSP21_3ResumeMidiPlayback(t_dsp_MidiFct pp_Cnf) {
  t_dsp21_Guard g;
  a_dsp_CallBackArray[DSP21_RESUME_CNF] = pp_Cnf;
  dsp21_Table(DSP21_TABLE_VOICES, static_cast<u16>(v_dsp_NumberOfVoices & 0x7FFF));
}

void DSP21_5ConfigureNbOfVoices() {
  t_dsp21_Guard g;
  dsp21_Table(DSP21_TABLE_VOICES, 10);
  v_dsp_NumberOfVoices = 10;
}

void DSP21_6AdjustGain(u16 vp_Gain, t_dsp_MidiFct pp_Cnf) {
  t_dsp21_Guard g;
  a_dsp_CallBackArray[DSP21_GAIN_CNF] = pp_Cnf;
  dsp21_Table(DSP21_TABLE_GAIN, vp_Gain);
  dsp21_Call(DSP21_GAIN_CNF);
}

void DSP21_4MidiReturnInfoTreament(u16 vp_InfoId) {
  t_dsp21_Guard g;
  const u16 w = a_dsp_MIDIResult[0], s = a_dsp_MIDIResult[1];
  if (vp_InfoId == 0x1015) {
    switch (s) {
      case 0:
        dsp21_Status(w, 0);
        ++v_dsp_MidiFramesCounter;
        if (v_dsp_MelodyPaused != 0) {
          dsp21_Call(DSP21_RESUME_CNF);
          v_dsp_MelodyPaused = 0;
        }
        break;
      case 1:
        dsp21_Status(w, 1);
        dsp21_Call(DSP21_STOP_IND);
        break;
      case 2:
        if (v_dsp_MelodyPaused == 0) {
          dsp21_Call(DSP21_PAUSE_CNF);
          v_dsp_MelodyPaused = 1;
        }
        break;
      case 8:
        dsp21_Status(w, 8);
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSP21_CODE_STATUS8);
        break;
      default:
        dsp0_Blocking(DSP21_CODE_STATUS);
        break;
    }
    return;
  }
  if (vp_InfoId == 0x1016) {
    v_dpw_SleepBitField &= ~0x20u;
    dsp21_Call(DSP21_STOP_CNF);
    v_dsp_MelodyPaused = 0;
    return;
  }
  dsp0_Blocking(DSP21_CODE_INFO);
}
