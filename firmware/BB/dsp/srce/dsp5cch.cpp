// Control-channel normal bursts: block encoding, receive and transmit, DRX
// permission, burst information and block decode reads, DTX-used read, decode
// trigger and CCH buffer reset; plus the encodings every burst command shares
// (band, transceiver words, control word, PA words and ramp record).
#include "basictypes.h"
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hfd2bb.h"
#include "l1if.h"
#include "pa.h"
#include "rf.h"
#include "rtkgener.h"
#include "tra.h"

// Shared by every burst command: dsp5_ClearControl() resets it, the command fills its fields, and
// dsp5_ControlWord() packs it. It keeps the last command's values, which
// DSP5_7CtrlTrigDecodeRxBlock sends again.
t_dsp_Control_Mode v_dsp_Control_Mode = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
bool v_dsp_fchfound = false, v_dsp_EndOfCCHBlock = false;
u8 v_dsp_txen = 0, v_dsp_LastTxMode = 0, v_dsp_Always_ADC1A_in_Tx = 0;
// Three-bit reversal: index 3 (011) gives 6 (110).
const u8 a_dsp_InvertBsic[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ---- Common encodings ---------------------------------------------------------------------------
u8 dsp5_Band(u16 vp_Arfcn) { return rf_BandOfArfcn(vp_Arfcn); }

// The halving truncates toward zero, so -5 gives -2. Only an Agc from -257 to 255 survives the
// narrowing to eight bits unchanged.
void dsp5_RxGain(s16 vp_Agc, u16 vp_Arfcn, u16& gain, s16& pref) {
  st_rf_RxParam p{0, 0};
  RF1_0CtrlRxGain(static_cast<s8>(vp_Agc / 2), vp_Arfcn, &p);
  gain = p.Agc;
  pref = p.Pref;
}

// DCS and PCS channel numbers overlap, so bit 16 tells band 8 (PCS) apart. Channel 62 in another
// band gives 0x600FA1.
u32 dsp5_R21(u16 vp_Arfcn, u8 vp_Band) {
  return (static_cast<u32>(vp_Arfcn & 0x3FF) << 6) | (vp_Band == 8 ? 0x10000u : 0u) | 0x600021u;
}
// Masking to 13 bits keeps a negative correction in two's complement without spilling into the
// fixed bits above.
u32 dsp5_R22() { return ((static_cast<u32>(v_dsp_CAFC_value) & 0x1FFF) << 6) | 0x600022u; }
u32 dsp5_R20(u16 vp_Gain) { return ((static_cast<u32>(vp_Gain) & 0x3FF) << 6) | 0x600020u; }

void dsp5_RxRadio(t_dsp_Rec& r, u16 vp_Arfcn, u8 vp_Band, u16 vp_Gain) {
  r.add32(dsp5_R05());
  r.add32(dsp5_R21(vp_Arfcn, vp_Band));
  r.add32(dsp5_R22());
  r.add32(dsp5_R20(vp_Gain));
}

void dsp5_Tail(t_dsp_Rec& r, u8 vp_Band) {
  r.add(vp_Band == 4 || vp_Band == 8 ? 0x0000 : 0x0002);
  r.add(0x0000);
}

// Adds 14 words. The low byte of vp_Bien1 goes into the second pair and its next four bits into
// the third: 0x0345 gives 0x04A84539 and 0x04A90339. dsp5_EndNormalBurstTx overwrites pairs by
// position, so their order and number must not change.
void dsp5_PaWords(t_dsp_Rec& r, u16 vp_Bien1) {
  r.add32(0x04E00000u);
  r.add32((((static_cast<u32>(vp_Bien1) & 0xFF) + 0x800) << 8) | 0x04A00039u);
  r.add32(((((static_cast<u32>(vp_Bien1) >> 8) & 0xF) | 0x900) << 8) | 0x04A00039u);
  r.add32(0x00A301C9u);
  r.add32(0x00A300C9u);
  r.add32(0x04E00000u);
  r.add32(0x04E00000u);
}

// Writes straight into the half of the transmit buffer chosen by v_dsp_DownBuffer, at a fixed word
// position, instead of appending. It replaces whatever six words stood there; the caller sets
// v_dsp_NewRampSent itself.
void dsp5_RampRecord(const s16* pp_Table, std::size_t vp_Words, unsigned vp_Pos) {
  u16 hi = 0, lo = 0;
  dsp0_Address(pp_Table, vp_Words * sizeof(s16), hi, lo);
  const u16 r[6] = {0x3106, dsp0_NextJob(0x07), 0x8004, hi, lo, 0x0000};
  std::memcpy(a_dsp_TxBuffer + DSP_TX_HALF * (v_dsp_DownBuffer & 1) + vp_Pos, r, sizeof r);
}

void dsp5_ClearControl() {
  v_dsp_Control_Mode = t_dsp_Control_Mode{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // DTX is the one field that does not restart from zero; it follows the traffic channel's
  // setting.
  v_dsp_Control_Mode.DTX = v_dsp_tch_control.DTX_Flag;
}

// Bit 2 is left at zero. Each field is masked to its width, so an oversized value cannot disturb
// its neighbours. RW_Mode 1, Toggle_Mode 1, burst 3 and Channel_Mode 4 give 0x101B, with the rest
// zero.
u16 dsp5_ControlWord() {
  const t_dsp_Control_Mode& m = v_dsp_Control_Mode;
  return static_cast<u16>((m.RW_Mode & 1) | (m.Toggle_Mode & 1) << 1 | (m.Burst_Number & 3) << 3 |
                          (m.CCH_Decoder & 1) << 5 | (m.CCH_Compare & 1) << 6 | (m.Copy_CCH_CMI_BUFF & 1) << 7 |
                          (m.DTX & 1) << 8 | (m.TAF & 1) << 9 | (m.Channel_Mode & 7) << 10 |
                          (m.SCH_Immediate & 1) << 13 | (m.ERP & 1) << 14 | (m.FACCH_dec_pos & 1) << 15);
}

// Inverse of dsp5_ControlWord(). The values are positional, so they must stay in the structure's
// field order, and both functions must change together.
t_dsp_Control_Mode dsp5_ControlFields(u16 vp_Word) {
  const auto bit = [vp_Word](unsigned b) { return static_cast<u8>((vp_Word >> b) & 1); };
  return t_dsp_Control_Mode{bit(0), bit(1), static_cast<u8>((vp_Word >> 3) & 3),  bit(5),  bit(6),  bit(7),
                            bit(8), bit(9), static_cast<u8>((vp_Word >> 10) & 7), bit(13), bit(14), bit(15)};
}

// A TCH_mode other than 0 and 2 gives mode 3 whatever the codec. On an unknown codec the blocking
// error is raised with the caller's code, false is returned and mode is not written, so the caller
// must drop the burst.
bool dsp5_ChannelMode(bool vp_Access, u32 vp_Code, u8& mode) {
  const t_dsp_tch_control& c = v_dsp_tch_control;
  if (c.TCH_mode != 0 && c.TCH_mode != 2) {
    mode = 3;
    return true;
  }
  switch (c.Speech_codec) {
    case 0:
    case 2:
      mode = 1;
      return true;
    case 3:
      mode = 4;
      return true;
    case 4:
      mode = vp_Access ? 4 : 5;
      return true;
    default:
      dsp0_Blocking(vp_Code);
      return false;
  }
}

// The oldest entry sits in the lowest three bits. With two entries already queued, channel 5 is
// shifted by 6 and adds 0x140.
void dsp5_PushAdcRead(u8 vp_Channel) {
  // The read FIFO holds ten 3-bit entries in its 32 bits; none is written past them.
  if (v_bai_ADC_nb2read < 10) v_bai_ADC_fifo2read |= static_cast<u32>(vp_Channel & 7) << (3 * v_bai_ADC_nb2read);
  ++v_bai_ADC_nb2read;
}

// The caller must have checked that v_bai_ADC_nb2send is not zero, as the decrement has no guard.
// The channel moves to the read FIFO at once, so results are expected in the order sent. A send
// FIFO of 101010 in binary returns 2 and leaves 5.
u8 dsp5_TakeAdc() {
  --v_bai_ADC_nb2send;
  const u8 c = static_cast<u8>(v_bai_ADC_fifo2send & 7);
  v_bai_ADC_fifo2send = (v_bai_ADC_fifo2send & 0x1FFFFF) >> 3;
  dsp5_PushAdcRead(c);
  return c;
}

// The weaker the level, the larger the correction. The tests run from the lowest limit upward and
// each limit is inclusive, so their order matters: -850 becomes -862, -848 becomes -860, and -799
// is unchanged.
s16 dsp5_LevelCorrection(s16 vp_Power) {
  const s32 p = vp_Power;
  if (p <= -880) return static_cast<s16>(p - 16);
  if (p <= -848) return static_cast<s16>(p - 12);
  if (p <= -816) return static_cast<s16>(p - 8);
  if (p <= -800) return static_cast<s16>(p - 4);
  return vp_Power;
}

// T1 is gathered from three places: two bits of d0, its high byte, then bit 7 of d1. T3' takes its
// lowest bit from bit 8 of d1. For d0 0x1205 and d1 0x0186 the results are BSIC 1, T1 549, T2 1
// and T3' 5.
void dsp5_DecodeSch(const u16* pp_Data, u8& bsic, u16& t1, u8& t2, u8& t3p) {
  const u16 d0 = pp_Data[0], d1 = pp_Data[1];
  bsic = static_cast<u8>((d0 >> 2) & 0x3F);
  t2 = static_cast<u8>((d1 >> 2) & 0x1F);
  t1 = static_cast<u16>(((d0 & 3) << 9) | (((d0 >> 8) & 0xFF) << 1) | ((d1 >> 7) & 1));
  t3p = static_cast<u8>(((d1 & 3) << 1) | ((d1 >> 8) & 1));
}

// ---- Commands -------------------------------------------------------------------------------------
void DSP5_0CtrlEncodeCch(const u8* pp_Block) {
  if (pp_Block == nullptr) return;
  t_dsp_Rec r;
  r.add(0x010F);
  r.add(dsp0_NextJob(0x07));
  r.add(0x005C);
  // The block is 23 bytes, which the caller must supply in full. Pairs are packed low byte first,
  // so 0x12, 0x34 becomes 0x3412, and the odd last byte gets a word of its own.
  for (unsigned i = 0; i < 11; ++i) r.add(static_cast<u16>(pp_Block[2 * i] | pp_Block[2 * i + 1] << 8));
  r.add(pp_Block[22]);
  r.append();
}

namespace {
// Normal-burst receive into the CMI buffer (vp_Idle52: the 52-multiframe
// variant) or the normal buffer.
void dsp5_RxBurst(t_dsp_RxParam* p, bool vp_Cmi, bool vp_Idle52) {
  const u16 arfcn = p->Freq;
  const u8 band = dsp5_Band(arfcn);
  u16 gain = 0;
  s16 pref = 0;
  dsp5_RxGain(p->Agc, arfcn, gain, pref);

  dsp5_ClearControl();
  t_dsp_Control_Mode& m = v_dsp_Control_Mode;
  m.ERP = p->EndReportingPeriod;
  m.Burst_Number = p->BurstNumber;
  m.TAF = p->Taf;
  m.FACCH_dec_pos = p->Facch_dec_pos;
  m.CCH_Decoder = p->CCH_decoder;
  m.CCH_Compare = p->CCH_compare;
  m.Copy_CCH_CMI_BUFF = p->Copy_CCH_CMI_BUFF;
  if (vp_Cmi) {
    m.RW_Mode = 1;
    m.Toggle_Mode = 1;
    // The 52-multiframe variant ends a block on each call, the ordinary CMI receive only on burst
    // 3.
    if (vp_Idle52 || p->BurstNumber == 3) v_dsp_EndOfCCHBlock = true;
  } else {
    u8 mode = 0;
    if (!dsp5_ChannelMode(false, 0x19050101, mode)) return;
    if (mode == 0 || mode > 5) {
      dsp0_Blocking(0x19050102);
      return;
    }
    m.Channel_Mode = mode;
    m.RW_Mode = 1;
    m.Toggle_Mode = 1;
    // The toggle is dropped on the last burst; mode 5 is not in this list and keeps it set on
    // burst 3 as well.
    if (((mode == 1 || mode == 3 || mode == 4) && p->BurstNumber == 3) || (mode == 2 && p->BurstNumber == 1))
      m.Toggle_Mode = 0;
  }

  // A conversion of the codec's ADC rides in the burst's serial words.
  const u8 l1a = v_l1a_Mode;
  // Outside the listed layer 1 modes any burst may carry a conversion; in modes 0, 1, 2 and 5 only
  // burst 0 may. Start must not exceed 3000.
  const bool adc = !vp_Idle52 && v_bai_ADC_nb2send != 0 && v_dsp_waitframe == 0 && p->Start <= 3000 &&
                   v_dsp_Forbid_Other_ADC_Reading == 0 && v_dsp_Forbid_All_ADC == 0 &&
                   (p->BurstNumber == 0 || (l1a != 0 && l1a != 1 && l1a != 2 && l1a != 5));
  u8 channel = 0;
  // Taken only after the mode checks have passed, because their early returns would otherwise lose
  // the queued conversion.
  if (adc) channel = dsp5_TakeAdc();

  const u16 job = dsp0_NextJob(0x00);
  p->ProcId = vp_Idle52 ? HW_DSPJOB_RX_IDLE52 : vp_Cmi ? HW_DSPJOB_RX_CMI : HW_DSPJOB_RX_NORMAL;
  p->QueueType = 0;
  t_dsp_Rec r;
  // The low byte is the word count: 25 for CMI, which has one address word more than the normal
  // buffer's 24, plus 4 for the two serial pairs of a conversion.
  r.add(static_cast<u16>((vp_Cmi ? 0x1119 : 0x1118) + (adc ? 4 : 0)));
  r.add(job);
  r.add(p->ProcId);
  if (vp_Idle52) {
    r.add(0xAEE4);
    r.add(0xAE8D);
    r.add(0x0000);
  } else if (vp_Cmi) {
    // Bursts lie 29 words apart, so burst 2 goes to 0xAEC7. The fixed 0xAEE4 of the 52-multiframe
    // variant is the place of burst 3.
    r.add(static_cast<u16>(0xAE8D + 29 * p->BurstNumber));
    r.add(0xAE8D);
    r.add(0x0000);
  } else {
    r.add(static_cast<u16>(0xAA86 + 29 * p->BurstNumber));
    r.add(static_cast<u16>(0xB0E6 + 3 * p->BurstNumber));
  }
  r.add(p->Tsc);
  r.add(static_cast<u16>(pref));
  r.add(static_cast<u16>(a_rf_DcOffsetCompensation[0]));
  r.add(static_cast<u16>(a_rf_DcOffsetCompensation[1]));
  r.add(dsp5_ControlWord());
  r.add(0x9E94);
  r.add(0x012A);
  r.add(static_cast<u16>(p->Start) & 0x3FFF);
  r.add(adc ? 0x000C : 0x0004);
  dsp5_RxRadio(r, arfcn, band, gain);
  if (adc) {
    r.add32((static_cast<u32>((channel + 6) & 0xF) << 12) | 0x04A00009u);
    r.add32(0x06A00009u);
  }
  dsp5_Tail(r, band);
  // When the receive record is not accepted, the copy below must not be sent for a burst that was
  // never requested.
  if (!r.append()) return;

  // Full PCCCH reception: the last burst also copies the block for the packet decoder.
  if (!vp_Idle52 && v_dsp_PdchDes.Mode == 0x10 && p->BurstNumber == 3) {
    const u16 x[6] = {0x0106, dsp0_NextJob(0xA7), 0x2058, 0xA620, 0xAE8D, 0x0001};
    DSP0_0AppendCommand(x, 6);
  }
}
}  // namespace

void DSP5_1CtrlRxNormalBurst(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dsp5_RxBurst(pp_Param, pp_Param->CmiBuffId != 0, false);
}

void DSP5_10CtrlRxNormalBurstIdle52(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dsp5_RxBurst(pp_Param, true, true);
}

void DSP5_2CtrlTxNormalBurst(t_dsp_TxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_TxParam* p = pp_Param;
  const u16 arfcn = p->Freq;
  DSP7_15TxPowerCompensation(arfcn, 1);
  const u8 band = dsp5_Band(arfcn);
  const u16 t = dsp5_TxTime(p->Start, band);
  v_dsp_TxRamping = true;
  PA0_4CtrlFreqTuneVpeak(2, arfcn, band);

  // The ramp goes to word 0 when the flush places no packet ramp pair of its own there.
  const bool head = v_dsp_NewGprsFrame != 0 && v_dsp_PdchDes.Mode != 0 && v_dsp_NewGprsFrame != 4;
  // dsp5_RampRecord does not append, so the position chosen here decides which words of the buffer
  // half are replaced.
  dsp5_RampRecord(a_pa_PowerRamp_Control, PA_RAMP_WORDS, head ? 0 : 4);
  v_dsp_NewRampSent = 6;

  dsp5_ClearControl();
  t_dsp_Control_Mode& m = v_dsp_Control_Mode;
  m.Burst_Number = p->BurstNumber;
  m.TAF = p->Taf;
  // An information block needs no traffic mode: Channel_Mode stays 0 from the clear and the toggle
  // is set on all bursts. The traffic path leaves the toggle at 0 on burst 0.
  if (p->InfoBuffId) {
    m.Toggle_Mode = 1;
  } else {
    u8 mode = 0;
    if (!dsp5_ChannelMode(false, 0x19050201, mode)) {
      v_dsp_TxRamping = false;
      return;
    }
    m.Channel_Mode = mode;
    m.Toggle_Mode = p->BurstNumber != 0 ? 1 : 0;
    m.RW_Mode = 0;
    if (mode == 3 && p->BurstNumber == 2) {
      const u16 x[4] = {0x4104, dsp0_NextJob(0x07), 0xB441, 0x0020};
      DSP0_0AppendCommand(x, 4);
    }
  }

  // A requested reading is made only in information bursts and yields to v_dsp_Forbid_All_ADC;
  // v_dsp_Always_ADC1A_in_Tx overrides both conditions.
  const bool adc =
      (v_bai_ADC_In_Burst_Asked != 0 && p->InfoBuffId && v_dsp_Forbid_All_ADC == 0) || v_dsp_Always_ADC1A_in_Tx != 0;
  if (adc) {
    // This reading does not come from the send FIFO, so it is entered in the read FIFO directly.
    // The flag set next keeps receive and interference jobs from adding a conversion of their own,
    // and the channel and power are kept for the reading.
    dsp5_PushAdcRead(4);
    v_dsp_Forbid_Other_ADC_Reading = 1;
    s_bai_Drop_ADC_Current.Arfcn = arfcn;
    s_bai_Drop_ADC_Current.TxPower = v_pa_TxPower;
  }

  // The same value goes into the job identity and into QueueType: 1 for the first burst of a
  // block, 7 for the others.
  const u16 low = p->BurstNumber == 0 ? 0x01 : 0x07;
  const u16 job = dsp0_NextJob(low);
  p->ProcId = HW_DSPJOB_TX_NORMAL;
  p->QueueType = low;
  t_dsp_Rec r;
  r.add(0x1120);
  r.add(job);
  r.add(HW_DSPJOB_TX_NORMAL);
  // Eight words per burst in either buffer: burst 3 of an information block is read from 0xB591.
  r.add(static_cast<u16>((p->InfoBuffId ? 0xB579 : 0xAAFD) + 8 * p->BurstNumber));
  r.add(p->Tsc);
  r.add(dsp5_ControlWord());
  r.add(0x2000);
  r.add(p->InfoBuffId ? 0xF072 : 0xAAFA);
  r.add(t);
  r.add(0x0024);
  r.add32(dsp5_R21(arfcn, band));
  r.add32(dsp5_R22());
  r.add32(dsp5_R23(band));
  dsp5_EndNormalBurstTx(r, band, adc);
}

// The end of a normal-burst transmit record: the PA words (their first pair and
// the ADC1A pairs programmed when the burst also reads the ADC), the tail, and
// the record sent; the ramp state starts again from the next burst.
void dsp5_EndNormalBurstTx(t_dsp_Rec& r, u8 vp_Band, bool vp_Adc) {
  // The position is noted before the PA words are added, because the ADC variant patches pairs 0,
  // 5 and 6 in place. The record keeps its 32 words, as its 0x1120 header requires.
  const std::size_t pa = r.n;
  dsp5_PaWords(r, dsp5_Bien1Nb());
  if (vp_Adc) {
    const u32 first = ((static_cast<u32>(dsp5_Adc1aTiming()) & 0x1FF) << 8) | 0x04A00049u;
    r.w[pa] = static_cast<u16>(first >> 16);
    r.w[pa + 1] = static_cast<u16>(first);
    r.w[pa + 10] = 0x04A0;
    r.w[pa + 11] = 0x5009;
    r.w[pa + 12] = 0x06A0;
    r.w[pa + 13] = 0x0009;
  }
  dsp5_Tail(r, vp_Band);
  r.append();
  // Clears the flag the caller raised before preparing the ramp. The 0 recorded next marks a
  // normal burst, where an access burst records 3.
  v_dsp_TxRamping = false;
  v_dsp_LastTxMode = 0;
}

void DSP5_3CtrlAllowDRX(t_dsp_AllowDRX* pp_Param) {
  if (pp_Param == nullptr) return;
  const u16 stc = pp_Param->STC;
  // If any of the top three bits is set, only bits 2 to 11 are kept: 0x4105 gives 0x0124.
  // Otherwise the value passes whole, 0x0015 giving 0x0035.
  const u16 s = static_cast<u16>(0x20 | ((stc & 0xE000) != 0 ? (stc & 0x0FFC) : stc));
  const u16 drx = pp_Param->DRX_Mode & 1;
  // Bit 1 of DRX_Mode chooses the route: clear, the order is queued with the other commands; set,
  // it is written immediately.
  if ((pp_Param->DRX_Mode & 2) == 0) {
    const u16 r[4] = {0x0104, dsp0_NextJob(0x07), s, drx};
    DSP0_0AppendCommand(r, 4);
    return;
  }
  // At once, word by word over the host port.
  const u16 w[4] = {0x0004, 0x0003, 0x0F34, drx};
  // Interrupts stay masked over the write and its log entry so nothing can come between the words;
  // they are restored even when the write fails.
  const t_RtkStatusWord v = mc_rtk_save_disable_int();
  t_dsp_Log log;
  if (dsp0_WriteWords(log, w, 4, 0x19050330, 0x190503F6)) {
    log.stamp(0xA602);
    log.commit();
  }
  mc_rtk_restore_int(v);
}

// Works in place, so it must run once per result. A raw level of -850 is corrected to -862, has
// remainder -6, goes down to -864 and ends as -216.
void DSP5_4ReadRx_NB_Info(t_dsp_Rx_NB_Info* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_Rx_NB_Info& r = *pp_Result;
  s32 p = dsp5_LevelCorrection(r.PowerMeasure);
  // Down to the next multiple of 8 when the remainder (sign of P) is -4 or less.
  const s32 rem = p % 8;
  if (rem <= -4) p -= rem + 8;
  r.PowerMeasure = static_cast<s16>(p / 4);
  r.Toi = static_cast<s16>(r.Toi - 12);
  // Avoids a division by zero; the replaced value also stays in the result.
  if (r.Foi_Re == 0) r.Foi_Re = 1;
  r.Foi = static_cast<s16>(static_cast<s32>(r.Foi_Im) * 869 / r.Foi_Re);
}

void DSP5_5ReadRx_NB_Decode(t_dsp_Rx_NB_Decode* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_Rx_NB_Decode& r = *pp_Result;
  // The conversion is shared with the information read through a temporary copy. Snr is not copied
  // back since the conversion leaves it alone.
  t_dsp_Rx_NB_Info info{r.PowerMeasure, r.Snr, r.Toi, r.Foi_Re, r.Foi_Im, r.Foi};
  DSP5_4ReadRx_NB_Info(&info);
  r.PowerMeasure = info.PowerMeasure;
  r.Toi = info.Toi;
  r.Foi_Re = info.Foi_Re;
  r.Foi = info.Foi;
  u8 q[2];
  std::memcpy(q, &r.RxQual, 2);
  tra1_2TraceApplOutput(0, 0, 0xF3, nullptr, 2, q);
  // Bytes are swapped within each of the 12 words only for a good block; a bad one keeps the DSP's
  // order.
  if (r.Bfi == 0)
    for (unsigned i = 0; i < 12; ++i) {
      const u8 b = r.Data[2 * i];
      r.Data[2 * i] = r.Data[2 * i + 1];
      r.Data[2 * i + 1] = b;
    }
}

// True only when this result and the previous one both have a zero low byte. Each call updates
// v_dsp_txen, so call it once per result: low bytes 0, 0, 5 from the initial state give false,
// true, false.
bool DSP5_6ReadDtxUsed() {
  const u8 q = v_dsp_QueueId < 10 ? v_dsp_QueueId : 0;
  const u8 now = (a_Dsp_JobResult[q].words[0] & 0xFF) == 0 ? 1 : 0;
  const bool used = now != 0 && v_dsp_txen != 0;
  v_dsp_txen = now;
  return used;
}

// The control word is not rebuilt here: it is the one left by the last command that filled
// v_dsp_Control_Mode. Subchannel type 1 makes the third word 0x207C.
void DSP5_7CtrlTrigDecodeRxBlock(u8 vp_SubChannelType) {
  const u16 r[6] = {0x0106, dsp0_NextJob(0xA7), static_cast<u16>(0x007C | (vp_SubChannelType << 13)),
                    0xAAA3, dsp5_ControlWord(), 0xAA83};
  DSP0_0AppendCommand(r, 6);
}

void DSP5_9CtrlResetCchBuff() {
  // Reuses the current job identity instead of drawing a new one. The length 0x74 is 116 words,
  // the four 29-word bursts of the CMI buffer.
  const u16 r[7] = {0x0107, v_dsp_JobId, 0x00A0, 0xAE8D, 0x0000, 0x0000, 0x0074};
  DSP0_0AppendCommand(r, 7);
}

// ---- Calibration values of the baseband section ------------------------------------------------------
namespace {
// Any band other than 4, 8 and 16 falls back to the GSM entry. The tables in dsp5_R23 and
// dsp5_RadioDelay must keep this order: GSM, DCS, PCS, GSM850.
u8 dsp5_CalIndex(u8 vp_Band) { return vp_Band == 4 ? 1 : vp_Band == 8 ? 2 : vp_Band == 16 ? 3 : 0; }
}  // namespace

u32 dsp5_R05() {
  const u32 p = s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.get();
  // The stored value is split around bit 14, which stays zero: its low seven bits go to bits 7 to
  // 13, the next six to bits 15 to 20. A stored 0x00FF gives 0x60BF85.
  return ((p & 0x7F) << 7) | ((p & 0x1F80) << 8) | 0x600005u;
}

u32 dsp5_R23(u8 vp_Band) {
  const t_hee_TransceiverParam& t = s_hee_EepromBaseBand.s_TransceiverParam;
  const hee_be16* const txb[4] = {&t.v_rf_TxBurstGsm, &t.v_rf_TxBurstDcs, &t.v_rf_TxBurstPcs, &t.v_rf_TxBurstGsm850};
  return ((static_cast<u32>(txb[dsp5_CalIndex(vp_Band)]->get()) & 0x1FF) << 6) | 0x600023u;
}

s16 dsp5_RadioDelay(u8 vp_Band) {
  const t_hee_RadioGeneric& g = s_hee_EepromBaseBand.s_Generic;
  const hee_bes16* const delay[4] = {&g.v_dsp_RadioDelay_GSM, &g.v_dsp_RadioDelay_DCS, &g.v_dsp_RadioDelay_PCS,
                                     &g.v_dsp_RadioDelay_GSM850};
  return delay[dsp5_CalIndex(vp_Band)]->get();
}

u16 dsp5_TxTime(s16 vp_Start, u8 vp_Band) {
  // The mask comes before bit 14 is set, so a negative sum wraps within 14 bits and cannot alter
  // the flag. Start 1000 with a delay of -20 gives 980, sent as 0x43D4.
  return static_cast<u16>(((vp_Start + dsp5_RadioDelay(vp_Band)) & 0x3FFF) | 0x4000);
}

u16 dsp5_Bien1Nb() { return s_hee_EepromBaseBand.s_Generic.v_pa_TxBIEN1_NB_Default.get(); }
// The baseband section keeps one BIEN1 value: the access burst takes it too.
u16 dsp5_Bien1Ab() { return s_hee_EepromBaseBand.s_Generic.v_pa_TxBIEN1_NB_Default.get(); }
u16 dsp5_Adc1aTiming() { return s_hee_EepromBaseBand.s_Generic.v_dsp_ADC1A_timing.get(); }
