// DSP host port, per-frame command buffers and the exchange log.
#include "basictypes.h"
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "dpcpmu.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hfd2bb.h"
#include "hw.h"
#include "l1if.h"
#include "pa.h"
#include "rf.h"
#include "rtkgener.h"
#include "tra.h"

// ---- Driver state ----------------------------------------------------------------------------
alignas(4) u8 v_dsp_PhysicalTrace[DSP_PHYSICAL_TRACE_SIZE];
u16* const RAM_HWL_Base = reinterpret_cast<u16*>(v_dsp_PhysicalTrace);
u16* RAM_HWL_END = nullptr;
u16* p_TRA_BuffPtr = nullptr;
t_dsp_Time* p_TRA_CtxTimePtr = nullptr;
u8 v_dsp_hando_inprogress = 0;
u16 v_dsp_fwm_version = 0;

u8 v_dsp_DownBuffer = 0;
u16 v_dsp_CtrlxCounter = 0;
s8 v_dsp_CtxMod51 = 0;
u16 v_dsp_CtxDiv51 = 0, v_dsp_CtxMod42432 = 0;
u8 v_dsp_RFinit_frames = 0, v_dsp_NewRampSent = 0, v_dsp_NewGprsFrame = 0;
u8 v_dsp_CondRach = 0, v_dsp_Rachwaitframe = 0, v_dsp_Forbid_Other_ADC_Reading = 0;
bool v_dsp_download = false, v_dsp_First_Time = false, v_dsp_SearchFch = false, v_dsp_no_blocking_activated = false;
u16 v_dsp_Download_Type = 0;
u16 a_dsp_download_parameters[9];
u8 v_dsp_download_param_lenght = 0;
s8 v_dsp_LlcTiming = 0;
u16 v_dsp_LlcSemProduce = 0;
u32 v_dsp_DSPFeaturesConfig = 0;
t_dsp_PdchDesc v_dsp_PdchDes = {0, 0, 0};
u8 v_dsp_FlagRequest = 0;
u8 v_dsp_Tchloop_Mute = 0;
void (*p_dsp_downloaded_feature_called)(const st_dsp_DwlDSP*) = nullptr;
const st_dsp_DwlDSP* p_dsp_saved_downloaded_feature_params = nullptr;
u16 v_dsp_NextPdtchExecTime = 0xFFFF;
u8 v_dsp_PdtchExecTimer = 0;
u8 v_dsp_MwDelay = 0;
void (*pp_save_ReturnStopCnf_Fct)() = nullptr;

namespace {
constexpr u32 DSP_CODE_TX_FULL = 0x19000301, DSP_CODE_SCI_FULL = 0x19000302;
constexpr u32 DSP_CODE_SEND_NOT_READY = 0x19000330, DSP_CODE_SEND_MISSING = 0x190003F6;
constexpr u32 DSP_CODE_LLC_WATCHDOG = 0x19000309;
constexpr u8 DSP_LLC_SEMAPHORE = 64;
constexpr u8 DSP_LLC_TRACE_PROCESS = 2, DSP_LLC_TRACE_CODE = 0x67;
// Cipher-initialisation record: its key words are never copied into the log.
constexpr u16 DSP_CIPHER_HEAD = 0x010E, DSP_CIPHER_TABLE = 0xB44B;
constexpr std::size_t DSP_CIPHER_KEY_FIRST = 10, DSP_CIPHER_KEY_WORDS = 4;

u16* dsp0_LogEnd() { return RAM_HWL_Base + DSP_LOG_WORDS; }
}  // namespace

// ---- Exchange log ----------------------------------------------------------------------------------
t_dsp_Log::t_dsp_Log() : p(p_TRA_BuffPtr != nullptr ? p_TRA_BuffPtr : RAM_HWL_Base) {
  if (p < RAM_HWL_Base || p >= dsp0_LogEnd()) p = RAM_HWL_Base;
}

void t_dsp_Log::word(u16 w) {
  if (p < RAM_HWL_Base || p >= dsp0_LogEnd()) p = RAM_HWL_Base;
  *p++ = w;
}

void t_dsp_Log::words(const u16* w, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) word(w[i]);
}

void t_dsp_Log::stamp(u16 tag) {
  word(tag);
  word(dsp0_FrameTimer());
}

void t_dsp_Log::commit() { p_TRA_BuffPtr = p; }

void t_dsp_Log::frame_header() {
  u16 h[13] = {0x990D,
               static_cast<u16>(static_cast<s16>(v_dsp_CtxMod51)),
               v_dsp_CtxDiv51,
               0,
               0,
               0,
               0,
               0,
               0,
               static_cast<u16>(v_dpw_SleepBitField >> 16),
               static_cast<u16>(v_dpw_SleepBitField),
               static_cast<u16>(v_dsp_DSPFeaturesConfig >> 16),
               static_cast<u16>(v_dsp_DSPFeaturesConfig)};
  words(h, 13);
}

void t_dsp_Log::wrap_check() {
  if (p >= RAM_HWL_Base + DSP_LOG_LIMIT_WORDS && p < dsp0_LogEnd()) {
    *p = 0x8601;
    p = RAM_HWL_Base;
    frame_header();
  }
}

void t_dsp_Log::error_block() {
  u16* start = p_TRA_BuffPtr;
  if (start == nullptr || start < RAM_HWL_Base || start >= dsp0_LogEnd() || p < start) {
    commit();
    return;
  }
  std::size_t n = static_cast<std::size_t>(p - start);
  if (n == 0) return;
  // The length byte holds at most 254 words: older words stay as they are.
  if (n > 254) {
    start += n - 254;
    n = 254;
  }
  if (start + n + 1 > dsp0_LogEnd()) n = static_cast<std::size_t>(dsp0_LogEnd() - start) - 1;
  std::memmove(start + 1, start, n * sizeof(u16));
  *start = static_cast<u16>(0xBD00 | ((n + 1) & 0xFF));
  p = start + n + 1;
  commit();
}

u16 dsp0_FrameTimer() { return hw_read16(DSP_FRAME_TIMER); }

void dsp0_Blocking(u32 code) { din3_0GeneralDefense(DIN_BLOCKING_ERROR, code); }

u16 dsp0_NextJob(u16 low) {
  v_dsp_CtrlxCounter = static_cast<u16>(v_dsp_CtrlxCounter + 0x100);
  v_dsp_JobId = static_cast<u16>(v_dsp_CtrlxCounter | low);
  return v_dsp_JobId;
}

void dsp0_Address(const void* p, std::size_t bytes, u16& hi, u16& lo) {
  u32 a = hw_dsp_bind(p, static_cast<u32>(bytes));
  hi = static_cast<u16>(a >> 16);
  lo = static_cast<u16>(a);
}

// ---- Host-port words -------------------------------------------------------------------------------
bool dsp0_ReadWord(t_dsp_Log& log, u16& w, u32 missing) {
  for (unsigned i = 0; i < DSP_READ_POLLS; ++i) {
    if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) {
      w = hw_read16(DSP_PORT_FROM);
      log.word(w);
      return true;
    }
  }
  log.error_block();
  dsp0_Blocking(missing);
  return false;
}

bool dsp0_WriteWord(t_dsp_Log& log, u16 w, u32 not_ready, u32 missing) {
  u8 s = 0;
  for (unsigned i = 0; i < DSP_WRITE_POLLS; ++i) {
    s = hw_read8(DSP_PORT_STATUS);
    if (s & DSP_STATUS_CAN_TAKE) {
      log.word(w);
      hw_write16(DSP_PORT_TO, w);
      return true;
    }
  }
  // The DSP does not take words: what it still has to say goes into the log.
  log.word(s);
  unsigned done = 0;
  while (done < DSP_DRAIN_MAX && (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING)) {
    u16 d = 0;
    if (!dsp0_ReadWord(log, d, missing)) return false;
    log.word(hw_read8(DSP_PORT_STATUS));
    ++done;
  }
  log.word(static_cast<u16>(DSP_DRAIN_MAX - done));
  log.error_block();
  dsp0_Blocking(not_ready);
  return false;
}

bool dsp0_WriteWords(t_dsp_Log& log, const u16* w, std::size_t n, u32 not_ready, u32 missing) {
  for (std::size_t i = 0; i < n; ++i)
    if (!dsp0_WriteWord(log, w[i], not_ready, missing)) return false;
  return true;
}

// ---- Appending records ----------------------------------------------------------------------------
namespace {
u16* dsp0_TxHalfStart() { return a_dsp_TxBuffer + DSP_TX_HALF * v_dsp_DownBuffer; }
u16* dsp0_SciHalfStart() { return a_dsp_SciBuffer + DSP_SCI_HALF * v_dsp_DownBuffer; }

// Copies the words into the log; the key words of a cipher-initialisation
// record are logged as zeros (the record keeps its length).
void dsp0_LogRecords(t_dsp_Log& log, const u16* w, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t len = w[i] & 0xFF;
    if (len == 0 || i + len > n) {  // not a record boundary: the rest as it is
      log.words(w + i, n - i);
      return;
    }
    bool cipher = w[i] == DSP_CIPHER_HEAD && w[i + 3] == DSP_CIPHER_TABLE;
    for (std::size_t k = 0; k < len; ++k) {
      bool key = cipher && k >= DSP_CIPHER_KEY_FIRST && k < DSP_CIPHER_KEY_FIRST + DSP_CIPHER_KEY_WORDS;
      log.word(key ? 0 : w[i + k]);
    }
    i += len;
  }
}
}  // namespace

bool DSP0_0AppendCommand(const u16* pp_Words, std::size_t vp_Count) {
  u16* p = p_dsp_TxBuffPtr;
  u16* end = dsp0_TxHalfStart() + DSP_TX_HALF;
  // One word stays free for the end marker of the flush.
  if (p < dsp0_TxHalfStart() || p + vp_Count + 1 > end) {
    dsp0_Blocking(DSP_CODE_TX_FULL);
    return false;
  }
  std::memcpy(p, pp_Words, vp_Count * sizeof(u16));
  p_dsp_TxBuffPtr = p + vp_Count;
  return true;
}

bool DSP0_0AppendSerial(const u16* pp_Words, std::size_t vp_Count) {
  u16* p = p_dsp_SciBuffPtr;
  u16* end = dsp0_SciHalfStart() + DSP_SCI_HALF;
  if (p < dsp0_SciHalfStart() || p + vp_Count > end) {
    dsp0_Blocking(DSP_CODE_SCI_FULL);
    return false;
  }
  std::memcpy(p, pp_Words, vp_Count * sizeof(u16));
  p_dsp_SciBuffPtr = p + vp_Count;
  return true;
}

void DSP0_6LogWords(const u16* pp_Words, std::size_t vp_Count) {
  if (p_TRA_BuffPtr == nullptr) return;
  t_dsp_Log log;
  log.words(pp_Words, vp_Count);
  log.commit();
}

void dpc_AppendDspCommand(u16 vp_Word, u16 vp_Value) {
  const u16 r[2] = {vp_Word, vp_Value};
  DSP0_0AppendCommand(r, 2);
}

void DSP0_1CtxTime(t_dsp_Time* pp_time) {
  p_TRA_CtxTimePtr = pp_time;
  p_dsp_CtxTimeTraceAppliPtr = pp_time;
  if (pp_time == nullptr) return;
  v_dsp_CtxMod51 = pp_time->Mod51;
  v_dsp_CtxDiv51 = pp_time->Div51;
  v_dsp_CtxMod42432 = pp_time->fn_mod42432;
}

// ---- End-of-frame flush ---------------------------------------------------------------------------
void DSP0_3Send() {
  u16* const h = dsp0_TxHalfStart();
  u16* const s = dsp0_SciHalfStart();

  // The transceiver's registers are refreshed in the first frames after the start.
  if (v_dsp_RFinit_frames != 0) {
    RF0_0InitRfRegisters(v_dsp_RFinit_frames);
    --v_dsp_RFinit_frames;
  }

  // Deferred feature call: never within 3 frames of a packet data channel's start
  // (either side of the wrap at 42432); then 5 frames later, the codec words 7.
  if (v_dsp_FlagRequest != 0) {
    if (v_dsp_NextPdtchExecTime != 0xFFFF) {
      u16 d = v_dsp_NextPdtchExecTime > v_dsp_CtxMod42432
                  ? static_cast<u16>(v_dsp_NextPdtchExecTime - v_dsp_CtxMod42432)
                  : static_cast<u16>(v_dsp_CtxMod42432 - v_dsp_NextPdtchExecTime);
      if (d < 3 || d > 42429) {
        v_dsp_FlagRequest = 6;
        v_bai_nb_wait_frame = 7;
      }
      v_dsp_NextPdtchExecTime = 0xFFFF;
    }
    if (--v_dsp_FlagRequest == 0 && p_dsp_downloaded_feature_called != nullptr)
      p_dsp_downloaded_feature_called(p_dsp_saved_downloaded_feature_params);
  }
  if (v_dsp_PdtchExecTimer != 0 && --v_dsp_PdtchExecTimer == 0) v_dsp_NextPdtchExecTime = 0xFFFF;

  // Stand-alone ADC request in the modes without bursts of their own.
  u8 mode = v_l1a_Mode;
  if ((mode == 0 || mode == 1 || mode == 2 || mode == 5) && v_dsp_waitframe == 0 && v_bai_ADCasked_idle == 0 &&
      v_bai_ADC_nb2send != 0 && v_dsp_Forbid_All_ADC == 0) {
    --v_bai_ADC_nb2send;
    u16 c = static_cast<u16>(v_bai_ADC_fifo2send & 7);
    v_bai_ADC_fifo2send = (v_bai_ADC_fifo2send >> 3) & 0x3FFFF;
    const u16 r[8] = {
        0x0208, static_cast<u16>(c + 1), 6, 0x8002, 0x0CA0, static_cast<u16>(((c + 6) << 12) | 0x0009), 0x0EA0, 0x0009};
    DSP0_0AppendSerial(r, 8);
  }

  // Audio path switched off once its closing delay has run out.
  if (v_bai_AudioClosingRequest != 0 && --v_bai_AudioClosingRequest == 0)
    BAI1_2CtrlSetAudioOFFBis(v_bai_save_AudioRequested);
  DSP9_5CtrlActivateAudioFeatures();
  // MIDI start/stop transitions and the deferred MIDI stop.
  if (v_dsp_StopMwPending_StartMw != 0) --v_dsp_StopMwPending_StartMw;
  if (v_dsp_MwDelay != 0 && --v_dsp_MwDelay == 0) DSP21_1StopMidiPlaybackBis(pp_save_ReturnStopCnf_Fct);

  // Codec words left for this flush, unless a frequency-burst search runs.
  u8 later = v_bai_nb_sci_later;
  if (later > 10) later = 10;  // never more than the table holds
  if (later != 0 && !v_dsp_SearchFch) {
    if (v_bai_nb_wait_frame != 0) {
      --v_bai_nb_wait_frame;
    } else {
      u16 r[14] = {static_cast<u16>((later + 4) | 0x0200), v_dsp_JobId, static_cast<u16>(3 * (later / 2)),
                   static_cast<u16>(later / 2)};
      for (u8 i = 0; i < later; ++i) r[4 + i] = a_bai_later_tab[i];
      DSP0_0AppendSerial(r, static_cast<std::size_t>(later) + 4);
      v_bai_nb_sci_later = 0;
      for (u16& w : a_bai_later_tab) w = 0;
      v_bai_nb_wait_frame = 2;
    }
  }

  // End marker (the append keeps a word free for it).
  if (p_dsp_TxBuffPtr >= h && p_dsp_TxBuffPtr < h + DSP_TX_HALF) *p_dsp_TxBuffPtr++ = 0x2101;

  // GPRS PA ramp pair in the reserved head of the half.
  u16 g = 0;
  if (v_dsp_NewGprsFrame != 0) {
    if (v_dsp_NewGprsFrame == 4 || v_dsp_PdchDes.Mode == 0 || v_dsp_CondRach == 2) {
      --v_dsp_NewGprsFrame;
    } else {
      u16 job = dsp0_NextJob(0x07);
      u16 hi = 0, lo = 0;
      const s16* ramp = v_dsp_CurrentPowerArray == 0 ? a_pa_PowerRamp_Control2 : a_pa_PowerRamp_Control;
      dsp0_Address(ramp, PA_RAMP_WORDS * sizeof(s16), hi, lo);
      const u16 r[10] = {0x3106, job, 0x8004, hi, lo, 0x0200, 0x3104, job, 0x8008, 0xF8BA};
      std::memcpy(h, r, sizeof r);
      v_dsp_NewRampSent = 6;
      --v_dsp_NewGprsFrame;
      g = 4;
    }
  }

  // Frame time, frame header and the download record.
  if (p_TRA_CtxTimePtr != nullptr) {
    v_dsp_CtxMod51 = p_TRA_CtxTimePtr->Mod51;
    v_dsp_CtxDiv51 = p_TRA_CtxTimePtr->Div51;
  } else {
    v_dsp_CtxMod51 = 0;
    v_dsp_CtxDiv51 = 0;
  }
  // The result interrupt, which logs too, waits until the flush has committed
  // its records (the log has one write position).
  const t_RtkStatusWord v_Int = mc_rtk_save_disable_int();
  t_dsp_Log log;
  log.wrap_check();
  log.frame_header();
  if (v_dsp_download) {
    u8 n = v_dsp_download_param_lenght;
    if (n > 9) n = 9;
    log.word(static_cast<u16>(0xA800 | (n + 2)));
    log.word(v_dsp_Download_Type);
    log.words(a_dsp_download_parameters, n);
    v_dsp_download = false;
  }

  u16* const t = h + 10 - v_dsp_NewRampSent - g;
  std::size_t k = p_dsp_TxBuffPtr >= t ? static_cast<std::size_t>(p_dsp_TxBuffPtr - t) : 0;
  std::size_t m = p_dsp_SciBuffPtr >= s ? static_cast<std::size_t>(p_dsp_SciBuffPtr - s) : 0;
  // Overflow: the offending words (as far as the buffer holds them) go into the log first.
  if (p_dsp_TxBuffPtr < h || p_dsp_TxBuffPtr > h + DSP_TX_HALF) {
    u16* const end = a_dsp_TxBuffer + 2 * DSP_TX_HALF;
    u16* const last = p_dsp_TxBuffPtr > t && p_dsp_TxBuffPtr <= end ? p_dsp_TxBuffPtr : end;
    log.words(t, static_cast<std::size_t>(last - t));
    log.stamp(0xA602);
    log.commit();
    mc_rtk_restore_int(v_Int);
    dsp0_Blocking(DSP_CODE_TX_FULL);
    return;
  }
  if (m > DSP_SCI_HALF) {
    const std::size_t held = static_cast<std::size_t>(a_dsp_SciBuffer + 2 * DSP_SCI_HALF - s);
    log.words(s, m < held ? m : held);
    log.commit();
    mc_rtk_restore_int(v_Int);
    dsp0_Blocking(DSP_CODE_SCI_FULL);
    return;
  }

  // After a deep sleep that restarted the DSP: the transceiver's frames at once.
  if (v_dpw_StopSleepExit == 1) {
    dsp0_NextJob(0xA7);
    log.stamp(0xA602);
    const t_hee_TransceiverParam& tp = s_hee_EepromBaseBand.s_TransceiverParam;
    const u32 p05 = tp.v_rf_Config05h.get();
    const u32 f[4] = {0x04604004u, 0x04604003u | (static_cast<u32>(tp.v_rf_DcxoCdac) << 6),
                      0x04600005u | ((p05 & 0x7F) << 7) | ((p05 & 0x1F80) << 8),
                      0x04620008u | ((static_cast<u32>(tp.v_rf_Config08h) & 0xF) << 11)};
    for (u32 x : f) {
      const u16 w[4] = {0x0004, 0x0004, static_cast<u16>(x >> 16), static_cast<u16>(x)};
      if (!dsp0_WriteWords(log, w, 4, DSP_CODE_SEND_NOT_READY, DSP_CODE_SEND_MISSING)) {
        mc_rtk_restore_int(v_Int);
        return;
      }
    }
    log.stamp(0xA602);
    v_dpw_StopSleepExit = 0;
  }

  if (m != 0) {
    log.words(s, m);
    u16 hi = 0, lo = 0;
    dsp0_Address(a_dsp_SciBuffer, sizeof a_dsp_SciBuffer, hi, lo);
    u32 a = (static_cast<u32>(hi) << 16 | lo) + 2u * static_cast<u32>(s - a_dsp_SciBuffer);
    const u16 d[5] = {0x0005, 0x0006, static_cast<u16>((m << 3) | 1), static_cast<u16>(a >> 16), static_cast<u16>(a)};
    if (!dsp0_WriteWords(log, d, 5, DSP_CODE_SEND_NOT_READY, DSP_CODE_SEND_MISSING)) {
      mc_rtk_restore_int(v_Int);
      return;
    }
  }
  if (k != 0) {
    dsp0_LogRecords(log, t, k);
    log.stamp(0xA602);
    u16 hi = 0, lo = 0;
    dsp0_Address(a_dsp_TxBuffer, sizeof a_dsp_TxBuffer, hi, lo);
    u32 a = (static_cast<u32>(hi) << 16 | lo) + 2u * static_cast<u32>(t - a_dsp_TxBuffer);
    const u16 d[5] = {0x0005, 0x0006, static_cast<u16>(k << 3), static_cast<u16>(a >> 16), static_cast<u16>(a)};
    if (!dsp0_WriteWords(log, d, 5, DSP_CODE_SEND_NOT_READY, DSP_CODE_SEND_MISSING)) {
      mc_rtk_restore_int(v_Int);
      return;
    }
  }

  // The other half opens.
  if (v_dsp_DownBuffer == 1) {
    p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
    p_dsp_SciBuffPtr = a_dsp_SciBuffer;
    v_dsp_DownBuffer = 0;
  } else {
    p_dsp_TxBuffPtr = a_dsp_TxBuffer + DSP_TX_HALF + 10;
    p_dsp_SciBuffPtr = a_dsp_SciBuffer + DSP_SCI_HALF;
    v_dsp_DownBuffer = 1;
  }
  log.commit();
  mc_rtk_restore_int(v_Int);

  v_bai_ADCasked_idle = 0;
  if (v_dsp_waitframe != 0) --v_dsp_waitframe;
  if (v_dsp_CondRach != 0) {
    if (v_dsp_Rachwaitframe == 0) {
      v_dsp_Rachwaitframe = 3;
    } else if (--v_dsp_Rachwaitframe == 0) {
      v_dsp_CondRach = 0;
    }
  }
  v_dsp_NewRampSent = 0;
  if (v_dsp_LlcTiming != 0) {
    --v_dsp_LlcTiming;
    if (v_dsp_LlcTiming == 1) dsp0_Blocking(DSP_CODE_LLC_WATCHDOG);
  }
  // Delayed release of the LLC frame job's semaphore (traffic channel stopped).
  if (v_dsp_LlcSemProduce != 0 && --v_dsp_LlcSemProduce == 1) {
    const u8 datum[2] = {0x00, 0x19};
    tra1_2TraceApplOutput(DSP_LLC_TRACE_PROCESS, 0, DSP_LLC_TRACE_CODE, nullptr, sizeof datum, datum);
    RtkSemProduce(DSP_LLC_SEMAPHORE);
    v_dsp_LlcSemProduce = 0;
  }
}
