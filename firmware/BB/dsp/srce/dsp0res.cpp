// DSP result reading: the messages the DSP queues at the host port, read in
// its result interrupt into their owners' storage.
#include "basictypes.h"
#include "bai.h"
#include "din1exce.h"
#include "dsp.h"
#include "dpw0sleep.h"
#include "dsp_int.h"
#include "dsm.h"
#include "hau.h"
#include "henif.h"
#include "hmel.h"
#include "hw.h"
#include "tra.h"
#include "version.h"
#include "rtkgener.h"

// Drains the messages waiting at the DSP host port. DSP0_4ResultTreatment reads a two-word header,
// switches on the class in its high byte and lets a class reader consume the rest, looping while
// the port reports more. Job results gather in a_Dsp_JobResult through one write pointer per
// queue, and the handler in p_din_AddressDspResultInt is called once a record is complete. The
// class readers return false when reading must stop. Words must be consumed in order and in full,
// because the next header is found only by its position.
t_DspResult a_Dsp_JobResult[10];
u16* a_dsp_PtrJobResult[10];
u16 a_Dsp_ProcId[10];
u16 v_dsp_MsgId = 0, v_dsp_ProcId = 0, v_dsp_InfoId = 0, v_dsp_blocking = 0;
u8 v_dsp_MsgLen = 0, v_dsp_QueueId = 0;
u16 v_dsp_ADC = 0, v_dsp_BBIRegisterValue = 0;
u16 v_dsp_ReadRegisterValue = 0, v_dsp_ReadRegisterNumber = 0;
u8 v_dsp_ReadRegisterAck = 0;
u16 a_dsp_MIDIResult[2];
t_dsp_c_i_amr s_dsp_c_i_amr;
u16 v_dsp_AudioFeatureAckStatus = 0;
void (*p_dsp_AddressADCReturn)(u8) = DSP7_13NullProcedure;

namespace {
constexpr u32 DSP_CODE_RES_MISSING = 0x190004F6, DSP_CODE_RES_KIND = 0x190004FC;
constexpr u32 DSP_CODE_RES_VERSION = 0x190004FD, DSP_CODE_RES_QUEUE = 0x190004FE;
constexpr u32 DSP_CODE_RES_SCI = 0x190004FF, DSP_CODE_RES_FATAL = 0x19000400, DSP_CODE_RES_TONE = 0x190004F7;
constexpr u8 DSP_TRACE_L1S = 0x55, DSP_TRACE_AMR = 0x50;
constexpr u8 DSP_BLOCK_UNKNOWN = 0x94, DSP_BLOCK_Q6 = 0x9A, DSP_BLOCK_Q3 = 0x9B;

void dsp0_Ack() { hw_write16(DSP_INTC_PENDING, 0xDFFF); }

u8 dsp0_Level() { return hw_read8(DSP_INTC_LEVEL); }
void dsp0_SetLevel(u8 l) {
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  hw_write8(DSP_INTC_LEVEL, l);
  mc_rtk_restore_int(v);
}
// Raises the level just above the frame interrupt's; returns the previous one.
u8 dsp0_RaiseAboveFrame() {
  u8 l = dsp0_Level();
  // Bits 8 to 10 hold the frame level: a register value of 0x0300 gives 3, so a current level of 2
  // becomes 4, while 4 or more stays as it is.
  u8 f = static_cast<u8>((hw_read16(DSP_INTC_FRAME_LEVEL) >> 8) & 7);
  if (l <= f) dsp0_SetLevel(static_cast<u8>(f + 1));
  return l;
}

// Runs the result handler for queue q with the level raised, then gives the caller a fresh log
// record, since the one passed in is committed before the call. The caller must put its entry
// level back first: the level found here is the one restored at the end.
void dsp0_CallHandler(t_dsp_Log& log, u8 q) {
  u8 l2 = dsp0_RaiseAboveFrame();
  log.stamp(0xAC02);
  log.commit();
  if (p_din_AddressDspResultInt != nullptr) p_din_AddressDspResultInt(q);
  t_dsp_Log after;
  log = after;
  log.stamp(0xAD02);
  log.commit();
  dsp0_SetLevel(l2);
}

// Reads n words into dst (capacity cap words). A message longer than its
// destination is not copied: its words go into an error block and the DSP is
// asked for its fatal report (unknown message). False then, or after a missing word.
bool dsp0_ReadInto(t_dsp_Log& log, u16* dst, std::size_t n, std::size_t cap) {
  if (n > cap) {
    // The words are still taken off the port, so that the next read starts at a header: with n = 5
    // and cap = 3 all five are read and dst stays untouched.
    for (std::size_t i = 0; i < n; ++i) {
      u16 w = 0;
      if (!dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING)) return false;
    }
    log.error_block();
    DSP8_23MpFatal(1, DSP_BLOCK_UNKNOWN);
    return false;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!dsp0_ReadWord(log, dst[i], DSP_CODE_RES_MISSING)) return false;
  return true;
}

bool dsp0_Skip(t_dsp_Log& log, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    u16 w = 0;
    if (!dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING)) return false;
  }
  return true;
}

// Free words left in queue q's record. A pointer 5 words in leaves DSP_RESULT_WORDS - 5; one
// exactly at the end is valid and leaves 0, so a further non-empty part is refused by
// dsp0_ReadInto.
std::size_t dsp0_Room(u8 q) {
  u16* start = a_Dsp_JobResult[q].words;
  u16* p = a_dsp_PtrJobResult[q];
  if (p < start || p > start + DSP_RESULT_WORDS) {
    a_dsp_PtrJobResult[q] = start;
    return DSP_RESULT_WORDS;
  }
  return DSP_RESULT_WORDS - static_cast<std::size_t>(p - start);
}

// Job results (classes 0x81, 0x90). Returns false when reading must stop.
bool dsp0_JobResult(t_dsp_Log& log, u8 l, std::size_t n) {
  // Bits 0 to 3 of the id are the queue and bits 5 to 7 the kind: 0x0023 is kind 1 for queue 3,
  // 0x00A4 is kind 5 for queue 4.
  u8 q = static_cast<u8>(v_dsp_MsgId & 0x0F);
  u8 kind = static_cast<u8>((v_dsp_MsgId >> 5) & 7);
  v_dsp_QueueId = q;
  if (q >= 10) {
    log.commit();
    dsp0_Blocking(DSP_CODE_RES_QUEUE);
    return false;
  }
  // Kinds 1 and 2 carry parts of a record still being built; kind 0 closes it, and of these three
  // it alone stores the ProcId and calls the handler.
  if (kind == 0 || kind == 1 || kind == 2) {
    u16 w = 0;
    if (!dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING)) return false;
    if (kind == 0) {
      v_dsp_ProcId = w;
      a_Dsp_ProcId[q] = w;
    }
    // dsp0_Room puts a stray write pointer back to the queue's start: ask it first.
    const std::size_t room = dsp0_Room(q);
    if (!dsp0_ReadInto(log, a_dsp_PtrJobResult[q], n, room)) {
      a_dsp_PtrJobResult[q] = a_Dsp_JobResult[q].words;
      dsp0_Ack();
      dsp0_SetLevel(l);
      return true;
    }
    dsp0_Ack();
    dsp0_SetLevel(l);
    if (kind == 0) {
      dsp0_CallHandler(log, q);
      // The next part for this queue overwrites the record from its first word, so a handler that
      // needs the data later must copy it.
      a_dsp_PtrJobResult[q] = a_Dsp_JobResult[q].words;
    } else {
      // The next part is appended here: after parts of 4 and 6 words the closing part lands at
      // word 10.
      a_dsp_PtrJobResult[q] += n;
    }
    return true;
  }
  if (kind == 5) {
    if (!dsp0_ReadWord(log, v_dsp_ProcId, DSP_CODE_RES_MISSING)) return false;
    u16 last = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!dsp0_ReadWord(log, last, DSP_CODE_RES_MISSING)) return false;
    // While v_dsp_First_Time is set, a 0x00A8 answer gives the DSP code version in its last word.
    // A mismatch, or an answer without payload, blocks; later answers are read and dropped.
    if (v_dsp_ProcId == 0x00A8 && v_dsp_First_Time) {
      v_dsp_First_Time = false;
      v_dsp_fwm_version = last;
      if (n == 0 || last != a_dsp_version) {
        log.commit();
        dsp0_Blocking(DSP_CODE_RES_VERSION);
        return false;
      }
    }
    dsp0_Ack();
    dsp0_SetLevel(l);
    return true;
  }
  log.commit();
  dsp0_Blocking(DSP_CODE_RES_KIND);
  return false;
}

bool dsp0_SerialReply(t_dsp_Log& log, u8 l) {
  u16 id = v_dsp_MsgId;
  // Id 0 answers a conversion queued in v_bai_ADC_fifo2read, three bits per code with the next one
  // lowest: 0x0A yields code 2 and leaves 1. The mask keeps the 18 bits above the code taken.
  if (id == 0) {
    if (v_bai_ADC_nb2read != 0) --v_bai_ADC_nb2read;
    v_bai_SciCode = static_cast<u8>(v_bai_ADC_fifo2read & 7);
    v_bai_ADC_fifo2read = (v_bai_ADC_fifo2read >> 3) & 0x3FFFF;
  } else if (id == 5) {
    // End of the codec switching sequence.
    hau4_6SendHwlReadyInd();
    t_RtkStatusWord v = mc_rtk_save_disable_int();
    v_dpw_SleepBitField &= ~0x04000000u;
    mc_rtk_restore_int(v);
    if (v_dsp_Forbid_All_ADC != 0) --v_dsp_Forbid_All_ADC;
  } else {
    v_bai_SciCode = static_cast<u8>(id - 1);
  }
  u16 hi = 0, lo = 0;
  if (!dsp0_ReadWord(log, hi, DSP_CODE_RES_MISSING) || !dsp0_ReadWord(log, lo, DSP_CODE_RES_MISSING)) return false;
  // The low nibble must be 9, the next nibble is the selector and the value starts at bit 8:
  // 0x00012359 gives selector 5 and value 0x0123.
  u32 v = static_cast<u32>(hi) << 16 | lo;
  if ((v & 0xF) != 9) {
    log.commit();
    dsp0_Blocking(DSP_CODE_RES_SCI);
    return false;
  }
  if (id != 5) {
    u8 sel = static_cast<u8>((v >> 4) & 0xF);
    if (sel >= 5 && sel <= 9) {
      v_dsp_ADC = static_cast<u16>(v >> 8);
      u8 c = static_cast<u8>(v_bai_SciCode & 0x1F);
      // A reply that finds bit c set just clears it; only with bit c clear can bit c + 5 pass the
      // value to p_BAI_ADC_RESULT, so a code with both set takes two replies. The limit of 27
      // keeps the shift by c + 5 below 32.
      if (c < 27) {
        if (v_bai_ADCState & (1u << c)) {
          v_bai_ADCState &= ~(1u << c);
          if (c == 2) hen7_08SwitchOffAVDDSS();
        } else {
          if (c == 4) {
            v_dsp_Forbid_Other_ADC_Reading = 0;
            v_bai_ADC_In_Burst_Asked = 0;
          }
          if (v_bai_ADCState & (1u << (c + 5))) {
            if (p_BAI_ADC_RESULT != nullptr) p_BAI_ADC_RESULT(v_dsp_ADC);
            v_bai_ADCState &= ~(1u << (c + 5));
          }
        }
      }
      // No conversion left but the standing ones (bits 4 and 9): sleep allowed again.
      t_RtkStatusWord v = mc_rtk_save_disable_int();
      if ((v_bai_ADCState & ~((1u << 4) | (1u << 9))) == 0) v_dpw_SleepBitField &= ~0x10u;
      mc_rtk_restore_int(v);
    } else {
      v_dsp_BBIRegisterValue = static_cast<u16>((v >> 8) & 0x1FFF);
      if (p_dsp_AddressADCReturn != nullptr) p_dsp_AddressADCReturn(sel);
    }
  }
  dsp0_SetLevel(l);
  return true;
}

bool dsp0_Info(t_dsp_Log& log, u8 l, std::size_t n) {
  if (!dsp0_ReadWord(log, v_dsp_InfoId, DSP_CODE_RES_MISSING)) return false;
  u16 info = v_dsp_InfoId;
  if (info == 0x1003 || info == 0x1009 || info == 0x100E) {
    u8 q = info == 0x100E ? 6 : 3;
    u16 low = static_cast<u16>(v_dsp_MsgId & 0xF);
    // The id's low nibble must fit the report: 15 for 0x100E, 3 or 15 for the other two. A
    // mismatch is reported, and the record is still read so that its words leave the port.
    bool ok = info == 0x100E ? low == 15 : (low == 3 || low == 15);
    if (!ok) {
      log.error_block();
      DSP8_23MpFatal(1, info == 0x100E ? DSP_BLOCK_Q6 : DSP_BLOCK_Q3);
    }
    a_Dsp_ProcId[q] = info;
    const std::size_t room = dsp0_Room(q);  // first: it may put the write pointer back
    if (!dsp0_ReadInto(log, a_dsp_PtrJobResult[q], n, room)) {
      dsp0_Ack();
      dsp0_SetLevel(l);
      return true;
    }
    dsp0_Ack();
    dsp0_SetLevel(l);
    dsp0_CallHandler(log, q);
    return true;
  }
  if (info == 0x1001) {
    // A tone or melody has ended.
    if (--v_dsp_ToneCounter < 0) {
      log.commit();
      dsp0_Blocking(DSP_CODE_RES_TONE);
      return false;
    }
    if (!dsp0_Skip(log, 1)) return false;
    dsp0_Ack();
    dsp0_SetLevel(l);
    hmel1_38MelodyEndingTreatment(v_mel_buffer_audio, 1);
    v_dsp_ToneActive = 0;
    v_dsp_DSPFeaturesConfig &= ~(1u << 16);
    t_RtkStatusWord v = mc_rtk_save_disable_int();
    v_dpw_SleepBitField &= ~0x20u;
    mc_rtk_restore_int(v);
    return true;
  }
  if (info == 0x1002) {
    if (!dsp0_Skip(log, 1)) return false;
    dsp0_Ack();
    dsp0_SetLevel(l);
    hmel1_34AckNotePlayed(v_mel_buffer_audio);
    return true;
  }
  if (info == 0x1004) {
    u16 w = 0, v = 0;
    // Leaves the last but one word in w and the last in v. Written as i + 1 < n because n - 1
    // would wrap for an empty payload.
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (!dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING)) return false;
    if (n != 0 && !dsp0_ReadWord(log, v, DSP_CODE_RES_MISSING)) return false;
    if (n >= 2 && w == 0xF161 && (v_dsp_MsgId & 0xF) == 2) {
      v_dsp_ReadRegisterValue = v;
      v_dsp_ReadRegisterNumber = static_cast<u16>(v_dsp_MsgId >> 8);
      v_dsp_ReadRegisterAck = 1;
    }
  } else if (info == 0x100C) {
    // The LLC frame job has ended: its semaphore, the watchdog and the sleep bit.
    if (!dsp0_Skip(log, 1)) return false;
    dsp0_Ack();
    RtkSemProduce(63);
    v_dsp_LlcTiming = 0;
    v_dsp_DSPFeaturesConfig &= ~(1u << 17);
    t_RtkStatusWord v = mc_rtk_save_disable_int();
    v_dpw_SleepBitField &= ~0x800000u;
    mc_rtk_restore_int(v);
    dsp0_SetLevel(l);
    return true;
  } else if (info == 0x1015 || info == 0x1016) {
    if (!dsp0_ReadInto(log, a_dsp_MIDIResult, n, 2)) {
      dsp0_Ack();
      dsp0_SetLevel(l);
      return true;
    }
    DSP21_4MidiReturnInfoTreament(info);
  } else {
    if (!dsp0_Skip(log, n)) return false;
  }
  dsp0_Ack();
  dsp0_SetLevel(l);
  return true;
}
}  // namespace

void DSP7_13NullProcedure(u8) {}

// Each pass raises the level above the frame interrupt, and each way out of a pass puts l back. A
// new class reader must do the same or return false, which makes the loop do it.
void DSP0_4ResultTreatment() {
  t_dsp_Log log;
  log.stamp(0xBA02);
  log.commit();
  if (!(hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING)) {
    log.stamp(0xBC02);
    log.commit();
    return;
  }
  do {
    u8 l = dsp0_RaiseAboveFrame();
    u16 w0 = 0;
    if (!dsp0_ReadWord(log, w0, DSP_CODE_RES_MISSING) || !dsp0_ReadWord(log, v_dsp_MsgId, DSP_CODE_RES_MISSING)) {
      dsp0_SetLevel(l);
      return;
    }
    v_dsp_MsgLen = static_cast<u8>(w0 & 0xFF);
    u8 cls = static_cast<u8>(w0 >> 8);
    // The length counts the two header words and the one that follows, so 8 means 5 payload words;
    // lengths under 3 give 0 instead of wrapping.
    std::size_t n = v_dsp_MsgLen >= 3 ? v_dsp_MsgLen - 3u : 0;
    bool go_on = true;
    switch (cls) {
      case 0x81:
      case 0x90:
        go_on = dsp0_JobResult(log, l, n);
        break;
      case 0x82:
        go_on = dsp0_SerialReply(log, l);
        break;
      case 0x83: {
        u16 w = 0;
        go_on = dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING);
        const bool kept = go_on && dsp0_ReadInto(log, &s_dsp_c_i_amr.t2, n, sizeof s_dsp_c_i_amr / sizeof(u16));
        dsp0_Ack();
        // The report as it is kept (its 13 words, nothing behind them).
        if (kept) tra1_2TraceApplOutput(DSP_TRACE_L1S, 0, DSP_TRACE_AMR, nullptr, sizeof s_dsp_c_i_amr, &s_dsp_c_i_amr);
        dsp0_SetLevel(l);
        break;
      }
      case 0xA0: {
        // Bits 5 to 9 select the event: 0x03E2 is event 0x3E0 with low nibble 2, which sets 0x0800
        // in the status.
        u16 ev = static_cast<u16>(v_dsp_MsgId & 0x3E0);
        if (ev == 0x3E0) {
          u16 b = static_cast<u16>(v_dsp_MsgId & 0xF);
          if (b == 1) v_dsp_AudioFeatureAckStatus |= 0x0001;
          if (b == 2) v_dsp_AudioFeatureAckStatus |= 0x0800;
          if (b == 5) v_dsp_AudioFeatureAckStatus |= 0x0200;
        }
        if (ev == 0x120) a_Dsp_ProcId[4] = 0x0120;
        if (ev == 0x1C0) dsm4_02DownlinkData();
        if (ev == 0x1E0) dsm4_01UplinkData();
        dsp0_Ack();
        dsp0_SetLevel(l);
        if (ev == 0x120) dsp0_CallHandler(log, 4);
        break;
      }
      case 0xC0:
        go_on = dsp0_Info(log, l, n);
        break;
      case 0xFF:
        if (dsp0_ReadWord(log, v_dsp_blocking, DSP_CODE_RES_MISSING)) {
          log.word(0xA202);
          log.word(static_cast<u16>(GetSoftwareVersion()));
          log.commit();
          dsp0_Blocking(DSP_CODE_RES_FATAL | (v_dsp_blocking & 0xFF));
        }
        dsp0_SetLevel(l);
        return;
      default: {
        // Unknown class: everything waiting goes into one error block.
        unsigned left = 512;
        while (left-- != 0 && (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING)) {
          u16 w = 0;
          if (!dsp0_ReadWord(log, w, DSP_CODE_RES_MISSING)) break;
        }
        log.error_block();
        DSP8_23MpFatal(1, DSP_BLOCK_UNKNOWN);
        dsp0_Ack();
        dsp0_SetLevel(l);
        break;
      }
    }
    if (!go_on) {
      dsp0_SetLevel(l);
      return;
    }
    log.commit();
    log.wrap_check();
  } while (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING);
  log.stamp(0xBC02);
  log.commit();
}
