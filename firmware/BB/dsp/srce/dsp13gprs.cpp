// GPRS commands of the DSP driver: the timeslot allocation of a block period
// and its read-back, the GPRS normal-burst receive on every allocated timeslot,
// the packet signalling receive, the GPRS normal-burst transmit, the burst
// information reads; and the LLC frame job (FCS of 3GPP TS 44.064 and GEA
// ciphering made by the DSP in place), sent at once over the host port.
#include "basictypes.h"
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hw.h"
#include "l1if.h"
#include "pa.h"
#include "rf.h"
#include "rtkgener.h"
#include "tra.h"

// Turns packet-data requests into command records for the DSP and reads the answers back.
// DSP13_1CtrlUpdateTSAllocation must run first: it fills a_dsp_RxAlloc, v_dsp_NbRx_GPRSBlock,
// v_dsp_TxAlloc and v_dsp_Tsc, from which the normal-burst receive and transmit commands build
// their records. DSP13_2ReadTSAllocation then sets v_dsp_NbTx and v_dsp_FirstAllocatedTS, which
// the transmit command uses when it adds an ADC reading. Burst and allocation commands are
// collected in t_dsp_Rec and appended. The LLC frame job instead writes to the host port at once
// and makes its caller wait on a semaphore.
u16 v_dsp_USF_Mand_RxAlloc = 0, v_dsp_NbTx_GPRSBlock = 0, v_dsp_Tsc = 0, v_dsp_CtrlxCter_GprsRx = 0,
    v_dsp_LLCCounter = 0;
u16 a_dsp_RachBlock[4] = {};
u16 a_dsp_DummyBlock[29] = {};
u8 v_dsp_NbTx = 0, v_dsp_FirstAllocatedTS = 0;

namespace {
constexpr u32 DSP13_CODE_RX_OVER = 0x190D0102;  // a plan receiving more than four timeslots
constexpr u32 DSP13_CODE_LLC_LENGTH = 0x190D0A01;
constexpr u32 DSP13_CODE_LLC_NOT_READY = 0x190D0A30, DSP13_CODE_LLC_MISSING = 0x190D0AF6;
constexpr u8 DSP13_LLC_TRACE_PROCESS = 2, DSP13_LLC_TRACE_CODE = 0x68;
constexpr u32 DSP13_FEATURE_LLC = 0x20000, DSP13_SLEEP_LLC = 0x800000;
constexpr s8 DSP13_LLC_WATCHDOG_FRAMES = 20;

// 1 when the packet channel's uplink state flag is decoded (USF mode), else 0.
u16 dsp13_Usf() { return v_dsp_PdchDes.USF != 0 ? 1 : 0; }

// The current result record (the queue of the answer being treated).
const u16* dsp13_Result() { return a_Dsp_JobResult[v_dsp_QueueId < 10 ? v_dsp_QueueId : 0].words; }
}  // namespace

// ---- Timeslot allocation --------------------------------------------------------------------------
void DSP13_1CtrlUpdateTSAllocation(t_dsp_UpdateAllocation* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_UpdateAllocation& p = *pp_Param;
  // The receive allocation holds four timeslots: a plan asking more is refused before any state changes.
  if (v_dsp_PdchDes.Mode != 0x10 && p.BitField_Rx[1] != 3) {
    unsigned rx = 0;
    for (unsigned ts = 0; ts < 8; ++ts)
      if (p.BitField_Rx[ts] != 0) ++rx;
    if (rx > DSP_GPRS_RX_SLOTS) {
      dsp0_Blocking(DSP13_CODE_RX_OVER);
      return;
    }
  }
  v_dsp_USF_Mand_RxAlloc = 0;
  v_dsp_TxAlloc = 0;
  v_dsp_NbRx_GPRSBlock = 0;
  v_dsp_Tsc = p.Tsc;
  u16 entries[3 * 8] = {};
  unsigned n = 0, m = 0;
  u16 mask = 0;
  bool dummy = false;

  if (v_dsp_PdchDes.Mode == 0x10) {
    // Full PCCCH reception: one transmit entry on the dummy block, nothing received.
    u16 hi = 0, lo = 0;
    dsp0_Address(a_dsp_DummyBlock, sizeof a_dsp_DummyBlock, hi, lo);
    entries[0] = 0x0B01;
    entries[1] = hi;
    entries[2] = lo;
    n = 1;
    v_dsp_CondRach = 2;
    v_dsp_LastTxMode = 3;
    v_dsp_TxRamping = false;
  } else {
    for (unsigned ts = 0; ts < 8; ++ts) {
      if (p.BitField_Rx[ts] != 0) {
        // A value of 3 in slot 1 turns the whole plan into a dummy pattern: no slot enters the
        // receive allocation, whatever the others hold.
        if (p.BitField_Rx[1] == 3) {
          dummy = true;
        } else {
          // With receive values of 1 in slots 2 and 3, v_dsp_USF_Mand_RxAlloc and mask both become
          // 0x0C, a_dsp_RxAlloc holds 0x04 and 0x08 and the block count is 2. An even non-zero
          // value allocates the slot but leaves its mask bit clear.
          v_dsp_USF_Mand_RxAlloc = static_cast<u16>(v_dsp_USF_Mand_RxAlloc | (1u << ts));
          mask = static_cast<u16>(mask | ((p.BitField_Rx[ts] & 1u) << ts));
          a_dsp_RxAlloc[m] = static_cast<u16>(1u << ts);
          ++m;
          v_dsp_NbRx_GPRSBlock = static_cast<u16>(m);
        }
      }
      const u16 tx = p.BitField_Tx[ts];
      if (tx == 0) continue;
      v_dsp_TxAlloc = static_cast<u16>(v_dsp_TxAlloc | (1u << ts));
      u16* e = entries + 3 * n;
      e[0] = static_cast<u16>((1u << ts) | (tx & 0x0FFE));
      if (tx & 0x8000) {
        // Access burst: its information bits go in the one access-burst block.
        dsp0_Address(a_dsp_RachBlock, sizeof a_dsp_RachBlock, e[1], e[2]);
        const u8 b = p.Bsic;
        a_dsp_RachBlock[0] = 0xFFFF;
        a_dsp_RachBlock[1] = static_cast<u16>(tx & 0xC000);
        // The two 3-bit halves change places, each through the table: for 0x2B, entry 3 is shifted
        // up by three and entry 5 is added below it.
        a_dsp_RachBlock[2] = static_cast<u16>((a_dsp_InvertBsic[b & 7] << 3) + a_dsp_InvertBsic[(b >> 3) & 7]);
        a_dsp_RachBlock[3] = static_cast<u16>(p.BlkAdr[ts] & ((tx & 0x4000) ? 0x07FFu : 0x00FFu));
      } else {
        e[1] = static_cast<u16>((p.BlkAdr[ts] >> 16) & 0x1FFF);
        e[2] = static_cast<u16>(p.BlkAdr[ts] & 0xFFFF);
      }
      ++n;
    }
    v_dsp_CondRach = 0;
  }

  v_dsp_NbTx_GPRSBlock = static_cast<u16>(n);
  t_dsp_Rec r;
  // The low byte is the record's length in words: four fixed words and three per transmit entry,
  // so two entries give 0x310A.
  r.add(static_cast<u16>(0x3100 | (3 * n + 4)));
  r.add(dsp0_NextJob(0x05));
  r.add(HW_DSPJOB_PACKET_UPLINK);
  r.add(static_cast<u16>(n | (mask << 8)));
  for (unsigned i = 0; i < 3 * n; ++i) r.add(entries[i]);
  if (!r.append()) return;
  p.ProcId = HW_DSPJOB_PACKET_UPLINK;
  p.QueueType = 5;

  // PA ramp: the access-burst table while access bursts are conditional, else the packet table built last.
  const s16* table = a_pa_PowerRamp_Control_AB;
  std::size_t words = PA_RAMP_AB_WORDS;
  u16 x = 0x0000;
  if (v_dsp_CondRach == 0) {
    if (v_dsp_Power1 != 0) {
      table = a_pa_PowerRamp_Control;
      v_dsp_CurrentPowerArray = 1;
    } else {
      table = a_pa_PowerRamp_Control2;
      v_dsp_CurrentPowerArray = 0;
    }
    words = PA_RAMP_WORDS;
    v_dsp_GprsTxRamping = 0;
    x = 0x0200;
  }
  u16 hi = 0, lo = 0;
  dsp0_Address(table, words * sizeof(s16), hi, lo);
  const u16 ramp[6] = {0x3106, dsp0_NextJob(0x07), 0x8004, hi, lo, x};
  DSP0_0AppendCommand(ramp, 6);

  if (v_dsp_Full_PCCCH_Download) {
    const u16 c[3] = {0x3103, dsp0_NextJob(0xA7), 0x8014};
    DSP0_0AppendCommand(c, 3);
    v_dsp_Full_PCCCH_Download = false;
  } else {
    const u16 c[4] = {0x3104, dsp0_NextJob(0xA7), 0x8008, 0xF8BA};
    DSP0_0AppendCommand(c, 4);
  }
  v_dsp_NewGprsFrame = 4;
  if (dummy) {
    t_dsp_DummyParam d{670};
    DSP1_6CtrlInsertDummyPattern(&d);
  }
}

void DSP13_2ReadTSAllocation(t_dsp_ReadAllocation* pp_Result) {
  if (pp_Result == nullptr) return;
  const u16 w = dsp13_Result()[0];
  v_dsp_NbTx = 0;
  // Counting down leaves the lowest transmit slot in v_dsp_FirstAllocatedTS: 0x0C0C gives slots 2
  // and 3 in both directions, v_dsp_NbTx = 2 and first slot 2. Without a transmit slot the old
  // first slot stays.
  for (int i = 7; i >= 0; --i) {
    pp_Result->RetTxBitField[i] = static_cast<u8>((w >> i) & 1);
    if (pp_Result->RetTxBitField[i]) {
      v_dsp_FirstAllocatedTS = static_cast<u8>(i);
      ++v_dsp_NbTx;
    }
    pp_Result->RetRxBitField[i] = static_cast<u8>((w >> (8 + i)) & 1);
  }
}

// ---- Receive ------------------------------------------------------------------------------------------
void DSP13_3CtrlRxGPRSNormalBurst(t_dsp_RxGPRSParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_RxGPRSParam& p = *pp_Param;
  const u16 arfcn = p.Freq;
  const u8 band = dsp5_Band(arfcn);
  u16 gain = 0;
  s16 pref = 0;
  dsp5_RxGain(p.Agc, arfcn, gain, pref);
  const u16 u = dsp13_Usf();

  t_dsp_Rec r;
  r.add(static_cast<u16>(0x1100 | (0x12 + u)));
  r.add(dsp0_NextJob(0xA7));
  r.add(static_cast<u16>(HW_DSPJOB_PACKET_RX | (u << 12)));
  if (u != 0) r.add(static_cast<u16>(v_dsp_USF_Mand_RxAlloc << 8));
  r.add(0x8000);
  dsp5_RxRadio(r, arfcn, band, gain);
  r.add32(0x04E00000u);
  r.add32(0x04E00000u);
  dsp5_Tail(r, band);
  if (!r.append()) return;

  // Bursts count from 0, so 3 closes the block of four; only then are the block address and slot
  // sent, making the record 14 words long instead of 11.
  const bool last = p.BurstNumber == 3;
  const unsigned slots = v_dsp_NbRx_GPRSBlock < DSP_GPRS_RX_SLOTS ? v_dsp_NbRx_GPRSBlock : DSP_GPRS_RX_SLOTS;
  for (unsigned k = 0; k < slots; ++k) {
    // The counter moves on for each slot and wraps from 19 to 0. A new value of 5 on the last
    // burst gives job id 0x0510.
    v_dsp_CtrlxCter_GprsRx = static_cast<u16>((v_dsp_CtrlxCter_GprsRx + 1) % 20);
    v_dsp_JobId = static_cast<u16>((v_dsp_CtrlxCter_GprsRx << 8) | (last ? 0x10 : 0x00));
    p.ProcId = HW_DSPJOB_PACKET_RESULT;
    p.QueueType = 0x0430;
    t_dsp_Rec s;
    s.add(last ? 0x010E : 0x010B);
    s.add(v_dsp_JobId);
    s.add(0x5050);
    s.add(static_cast<u16>(a_dsp_RxAlloc[k] << 8));
    s.add(v_dsp_Tsc);
    s.add(static_cast<u16>(pref));
    s.add(static_cast<u16>(a_rf_DcOffsetCompensation[0]));
    s.add(static_cast<u16>(a_rf_DcOffsetCompensation[1]));
    s.add(0x9E94);
    s.add(0x012A);
    s.add(p.BurstNumber);
    if (last) {
      s.add(static_cast<u16>((p.BLK_adr[k] >> 16) & 0x07FF));
      s.add(static_cast<u16>(p.BLK_adr[k] & 0xFFFF));
      s.add(a_dsp_RxAlloc[k]);
    }
    if (!s.append()) return;
  }
}

void DSP13_6CtrlRxSignaling(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_RxParam& p = *pp_Param;
  const u16 arfcn = p.Freq;
  const u8 band = dsp5_Band(arfcn);
  u16 gain = 0;
  s16 pref = 0;
  dsp5_RxGain(p.Agc, arfcn, gain, pref);
  dsp5_ClearControl();
  t_dsp_Control_Mode& m = v_dsp_Control_Mode;
  m.RW_Mode = 1;
  m.Toggle_Mode = 1;
  m.Burst_Number = p.BurstNumber;
  m.CCH_Decoder = p.CCH_decoder;
  m.CCH_Compare = p.CCH_compare;
  m.Copy_CCH_CMI_BUFF = p.Copy_CCH_CMI_BUFF;
  const u16 base = p.CmiBuffId == 2 ? 0xAE8D : p.CmiBuffId == 3 ? 0xA6B1 : 0xA725;
  t_dsp_Rec r;
  r.add(0x1119);
  r.add(dsp0_NextJob(0x00));
  r.add(HW_DSPJOB_RX_CMI);
  // Each burst has its own 29 words of the buffer: buffer 2, burst 3 starts at 0xAE8D + 87 =
  // 0xAEE4.
  r.add(static_cast<u16>(base + 29 * p.BurstNumber));
  r.add(base);
  r.add(0x0000);
  r.add(p.Tsc);
  r.add(static_cast<u16>(pref));
  r.add(static_cast<u16>(a_rf_DcOffsetCompensation[0]));
  r.add(static_cast<u16>(a_rf_DcOffsetCompensation[1]));
  r.add(dsp5_ControlWord());
  r.add(0x9E94);
  r.add(0x012A);
  r.add(static_cast<u16>(p.Start) & 0x3FFF);
  r.add(0x0004);
  dsp5_RxRadio(r, arfcn, band, gain);
  dsp5_Tail(r, band);
  if (!r.append()) return;
  p.ProcId = HW_DSPJOB_RX_CMI;
  p.QueueType = 0;
}

// ---- Transmit -----------------------------------------------------------------------------------------
void DSP13_7CtrlTxGPRSNormalBurst(t_dsp_TxGPRSParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_TxGPRSParam& p = *pp_Param;
  const u16 arfcn = p.Freq;
  const u8 band = dsp5_Band(arfcn);
  const u16 u = dsp13_Usf();
  const s32 d = dsp5_RadioDelay(band);
  // Bits 6 to 13 hold the negated delay in 8 bits and bits 0 to 5 the timing advance: a delay of 2
  // with an advance of 5 gives 0xFF85.
  const u16 ta = static_cast<u16>(0xC000u | ((static_cast<u32>(-d) << 6) & 0x3FC0u) | (p.TimingAdvance & 0x3Fu));
  p.ProcId = static_cast<u16>(HW_DSPJOB_TX_PACKET | (u << 12));
  v_dsp_TxRamping = true;
  PA0_4CtrlFreqTuneVpeak(3, arfcn, band);
  const u16 low = p.BurstNumber == 0 ? 0x01 : 0x07;
  const u16 job = dsp0_NextJob(low);
  p.QueueType = low;

  // A requested ADC reading rides on the last burst only, and needs the read-back to have found a
  // transmit slot; v_dsp_Always_ADC1A_in_Tx overrides these conditions on any burst.
  const bool adc =
      (p.BurstNumber == 3 && v_dsp_NbTx != 0 && v_bai_ADC_In_Burst_Asked != 0 && v_dsp_Forbid_All_ADC == 0) ||
      v_dsp_Always_ADC1A_in_Tx != 0;
  if (adc) {
    dsp5_PushAdcRead(4);
    // dsp0_SerialReply clears this flag, with v_bai_ADC_In_Burst_Asked, when a reply for code 4
    // arrives and bit 4 of v_bai_ADCState is clear.
    v_dsp_Forbid_Other_ADC_Reading = 1;
    s_bai_Drop_ADC_Current.Arfcn = arfcn;
    const unsigned slot = v_dsp_NbTx > 1 ? v_dsp_FirstAllocatedTS + 1u : v_dsp_FirstAllocatedTS;
    s_bai_Drop_ADC_Current.TxPower = a_pa_OldRamp[slot < 8 ? slot : 7];
  }

  t_dsp_Rec r;
  r.add(static_cast<u16>(0x1100 | (0x19 + u)));
  r.add(job);
  r.add(p.ProcId);
  if (u != 0) r.add(v_dsp_TxAlloc);
  r.add(v_dsp_Tsc);
  r.add(0x2000);
  r.add(p.BurstNumber);
  r.add(ta);
  r.add32(dsp5_R21(arfcn, band));
  r.add32(dsp5_R22());
  r.add32(dsp5_R23(band));
  // Both variants add five 32-bit words, so the length given in the header holds for either.
  if (adc) {
    r.add32(((static_cast<u32>(dsp5_Adc1aTiming()) & 0x1FF) << 8) | 0x04A00049u);
    r.add32(0x00A301C9u);
    r.add32(0x00A300C9u);
    r.add32(0x04A05009u);
    r.add32(0x06A00009u);
  } else {
    r.add32(0x04E00000u);
    r.add32(0x00A301C9u);
    r.add32(0x00A300C9u);
    r.add32(0x04E00000u);
    r.add32(0x04E00000u);
  }
  dsp5_Tail(r, band);
  r.append();
  v_dsp_LastTxMode = 0;
}

// ---- Reads ----------------------------------------------------------------------------------------------
void DSP13_4ReadRx_NB_InfoGPRS(t_dsp_Rx_NB_Info_GPRS* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_Rx_NB_Info_GPRS& r = *pp_Result;
  if (r.Foi_Re == 0) r.Foi_Re = 1;
  r.Foi = static_cast<s16>(static_cast<s32>(r.Foi_Im) * 869 / r.Foi_Re);
  r.PowerMeasure = static_cast<s16>(r.PowerMeasure >> 2);
  r.Toi = static_cast<s16>(r.Toi - 12);
}

void DSP13_4bisReadRx_NB_InfoGPRS(t_dsp_Rx_NB_InfoBis_GPRS* pp_Result) {
  if (pp_Result == nullptr) return;
  u16 w[8] = {};
  const std::size_t n = v_dsp_MsgLen < 8 ? v_dsp_MsgLen : 8;
  std::memcpy(w, dsp13_Result(), n * sizeof(u16));
  std::memcpy(pp_Result, w, sizeof w);
}

void DSP13_5ReadDMA() {}

void DSP13_8ReadTx(t_dsp_ReadTxGPRS*) {}

// ---- LLC frame job --------------------------------------------------------------------------------------
void DSP13_10CtrlLLCFrameRequest(t_dsp_LLCParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_LLCParam& p = *pp_Param;
  const bool downlink = (p.v_Direction & 1) != 0;
  const bool too_long = p.v_NbFrameBytes > DSP_LLC_MAX_BYTES || p.v_NbFCSBytes > DSP_LLC_MAX_BYTES;
  if (too_long && downlink) {
    // The length of a received frame comes from the network: the frame is given back as bad at once.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSP13_CODE_LLC_LENGTH);
    // An LLC frame ends with its check sequence, so this overwrites a byte of it; a length of 0
    // would put the write before the frame.
    if (p.v_NbFrameBytes != 0) hw_dsp_write8(p.v_LLCFrameAdr + p.v_NbFrameBytes - 1u, 0xFF);
    return;
  }
  if (v_l1a_CsCallPending != 0) {
    const u8 datum[2] = {0x00, 0x19};
    tra1_2TraceApplOutput(DSP13_LLC_TRACE_PROCESS, 0, DSP13_LLC_TRACE_CODE, nullptr, sizeof datum, datum);
    // Waits before interrupts are held off, since a blocking call cannot be made inside the
    // section below.
    RtkSemConsume(DSP_SEM_LLC_CS);
  }

  // Held until both commands are written, so that nothing interleaves with them at the host port
  // and the job's end cannot be treated before its flags are set.
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  v_dsp_LlcTiming = DSP13_LLC_WATCHDOG_FRAMES;
  v_dsp_DSPFeaturesConfig |= DSP13_FEATURE_LLC;
  {
    // Nested: s records interrupts as already disabled, so this inner restore does not open the
    // outer section.
    const t_RtkStatusWord s = mc_rtk_save_disable_int();
    v_dpw_SleepBitField |= DSP13_SLEEP_LLC;
    mc_rtk_restore_int(s);
  }
  u16* w = a_dsp_PoolParameter;
  w[0] = v_dsp_LLCCounter;
  v_dsp_LLCCounter = static_cast<u16>(v_dsp_LLCCounter + 1);
  // The frame address goes high word first, the ciphering input further down low word first.
  w[1] = static_cast<u16>(p.v_LLCFrameAdr >> 16);
  w[2] = static_cast<u16>(p.v_LLCFrameAdr);
  w[3] = p.v_NbFrameBytes;
  w[4] = p.v_NbFCSBytes;
  w[5] = p.v_CipherStartOffset;
  w[6] = static_cast<u16>((p.v_Direction & 1) | ((p.v_CipherAlgo & 1) << 1));
  w[7] = static_cast<u16>(p.v_Input);
  w[8] = static_cast<u16>(p.v_Input >> 16);
  for (unsigned i = 0; i < 4; ++i) w[9 + i] = p.a_Kc[i];

  if (too_long) {
    // An uplink frame is made by the handset itself: a length beyond the job is an internal fault.
    v_dsp_LlcTiming = 0;
    v_dsp_DSPFeaturesConfig &= ~DSP13_FEATURE_LLC;
    v_dpw_SleepBitField &= ~DSP13_SLEEP_LLC;
    mc_rtk_restore_int(v);
    dsp0_Blocking(DSP13_CODE_LLC_LENGTH);
    return;
  }

  // The job in the exchange log, key and ciphering input left out.
  t_dsp_Log log;
  log.word(0xA70F);
  // Entries 7 and 8 hold the input and 9 to 12 the key, so zeros are logged from 7 on, which keeps
  // the entry's length.
  for (unsigned i = 0; i < 13; ++i) log.word(i >= 7 ? 0 : w[i]);
  log.word(dsp0_FrameTimer());

  bool ok = true;
  // The parameter address goes out only when the low nibble of the mode is 0, and then ahead of
  // the start command; if that write fails, the start is skipped.
  if ((v_dsp_PdchDes.Mode & 0x0F) == 0) {
    u16 hi = 0, lo = 0;
    dsp0_Address(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter, hi, lo);
    const u16 pool[10] = {0x000A, 0x4109, dsp0_NextJob(0xA7), 0xB445, 0x0040, hi, lo, 0x0000, 0x0000, 0x0032};
    ok = dsp0_WriteWords(log, pool, 10, DSP13_CODE_LLC_NOT_READY, DSP13_CODE_LLC_MISSING);
  }
  if (ok) {
    const u16 start[7] = {0x0007, 0x4106, dsp0_NextJob(0xA7), 0xB445, 0x0020, 0x0001, 0x0000};
    ok = dsp0_WriteWords(log, start, 7, DSP13_CODE_LLC_NOT_READY, DSP13_CODE_LLC_MISSING);
  }
  log.commit();
  mc_rtk_restore_int(v);
  // Without a complete start command no job end would come, and the wait below could last for
  // ever.
  if (!ok) return;
  // Comes after the restore, because the DSP's result interrupt must be able to run for the wait
  // to end.
  RtkSemConsume(DSP_SEM_LLC_DONE);
}
