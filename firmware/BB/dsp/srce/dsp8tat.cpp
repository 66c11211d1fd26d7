// Commands of the factory test tool: the per-frame radio programming of eight
// slots (bursts, measurements, packet frames), the audio loop, sine tones, the
// speech encoder without a call, chip register writes and reads, the DSP
// version read and the DSP's fatal report request. The tool's input comes
// from a PC: a slot, a data type or a tone it cannot have is refused with a
// non-blocking report and nothing is written.
#include "basictypes.h"
#include <initializer_list>

#include "bai.h"
#include "din3def.h"
#include "dsp.h"
#include "dsp_int.h"
#include "hw.h"
#include "pa.h"
#include "rtkgener.h"

void (*p_dsp_McTatExpect)(t_dsp_TatL1SExpect) = nullptr;
u8 v_dsp_tatrandom = 0;
u16 v_dsp_tat_Rx_TX_alloc = 0;
u16 a_dsp_RxAlloc[8] = {};
u16 v_dsp_NbRx_GPRSBlock = 0;
u16 v_dsp_MpFatalCount = 0;
u8 v_dsp_MpFatalBlock = 0;

t_tone s_dsp_tone = {0x4000, 0x2000, 0x4000, 0, 0, 0x4000, 0x2000, 0, 0, 0, 0, 0, 0, 0, 0, 0x0400};

const s_dsp_CosSinTG a_dsp_ToneTable[DSP_TONE_TABLE_SIZE] = {
    {0x7F9A, 0x0000},
    {0x7F9A, 0x0A0B},
    {0x7C76, 0x1DE1},
    {0x78EF, 0x29F0},
    {0x5DFE, 0x56E3},
    {0x3A1C, 0x720D},
    {0x1406, 0x7E6D},
    {static_cast<s16>(0xEBFA), 0x7E6D},
    {static_cast<s16>(0xC5E4), 0x720D},
    {static_cast<s16>(0xA57E), 0x5A82},
    {static_cast<s16>(0x8DF3), 0x3A1C},
    {static_cast<s16>(0x8000), 0x0000},
};

namespace {
constexpr u32 DSP8_CODE_VERSION_WORD1 = 0x19080201, DSP8_CODE_VERSION_WORD3 = 0x19080202,
              DSP8_CODE_VERSION_NOT_READY = 0x19080230, DSP8_CODE_VERSION_MISSING = 0x190802F6,
              DSP8_CODE_REGISTER_TYPE = 0x19080301, DSP8_CODE_FILL_TYPE = 0x19080401, DSP8_CODE_TONE_INDEX = 0x19080A01,
              DSP8_CODE_SLOT_TYPE = 0x19080B01, DSP8_CODE_DATA_TYPE = 0x19080E01, DSP8_CODE_NB_SLOT = 0x19080F01,
              DSP8_CODE_AB_SLOT = 0x19080F02, DSP8_CODE_FATAL_NOT_READY = 0x19081730,
              DSP8_CODE_FATAL_MISSING = 0x190817F6;
constexpr unsigned DSP8_VERSION_POLLS = 200;
constexpr u16 DSP8_VERSION_JOB = 0xEFA0;
constexpr u8 T_NONE = 0, T_DC = 1, T_POWER = 2, T_POWER_FIXED = 3, T_RX = 4, T_RX_MULTI = 5, T_TX_NB = 6, T_TX_FILL = 7,
             T_TX_AB = 8, T_INTERF = 9;

void dsp8_Refuse(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
bool dsp8_Append(std::initializer_list<u16> w) { return DSP0_0AppendCommand(w.begin(), w.size()); }
u16 dsp8_Type(const t_dsp_TatRadioProgramming& r, unsigned s) {
  return s < DSP_TAT_SLOTS ? r.a_dsp_TatTypeRadioResource[s].type_resource : T_NONE;
}
bool dsp8_IsTx(u16 t) { return t == T_TX_NB || t == T_TX_AB; }
void dsp8_Expect(u16 vp_ProcId, u16 vp_QueueType, u16 vp_Code) {
  if (p_dsp_McTatExpect == nullptr) return;
  p_dsp_McTatExpect({vp_ProcId, static_cast<u8>(vp_QueueType), vp_Code});
}
u8 dsp8_NextRandom() {
  const u8 r = v_dsp_tatrandom;
  v_dsp_tatrandom = static_cast<u8>(r + 1);
  return r;
}
// Receive descriptor of a test slot: its place and gain, burst 2 into the CMI buffer.
t_dsp_RxParam dsp8_RxDescriptor(const t_dsp_RxParam& s) {
  t_dsp_RxParam d{};
  d.Start = s.Start;
  d.Freq = s.Freq;
  d.Tsc = s.Tsc;
  d.Agc = s.Agc;
  d.FreqBand = s.FreqBand;
  d.BurstNumber = 2;
  d.CmiBuffId = 1;
  return d;
}
// A frame's programming the driver can carry out: known slot types, transmit
// slots of a packet frame from slot 3 on, data types the fills know.
bool dsp8_Check(const t_dsp_TatRadioProgramming& r) {
  for (unsigned s = 0; s < DSP_TAT_SLOTS; ++s) {
    const t_dsp_TatTypeRadioResource& x = r.a_dsp_TatTypeRadioResource[s];
    if (x.type_resource > T_INTERF) {
      dsp8_Refuse(DSP8_CODE_SLOT_TYPE);
      return false;
    }
    if (r.GPRSMode && s < 3 && x.type_resource == T_TX_NB) {
      dsp8_Refuse(DSP8_CODE_NB_SLOT);
      return false;
    }
    if (r.GPRSMode && s < 3 && x.type_resource == T_TX_AB) {
      dsp8_Refuse(DSP8_CODE_AB_SLOT);
      return false;
    }
    if (x.type_resource == T_TX_NB && x.u.tx.Type_data > 3) {
      dsp8_Refuse(DSP8_CODE_DATA_TYPE);
      return false;
    }
    if (x.type_resource == T_TX_FILL && x.u.tx_fill.Type_data > 1) {
      dsp8_Refuse(DSP8_CODE_FILL_TYPE);
      return false;
    }
  }
  return true;
}
bool dsp8_Alloc(const t_dsp_TatRadioProgramming& r, u16& a) {
  a = 0;
  for (unsigned s = 0; s < DSP_TAT_SLOTS; ++s) {
    const u16 t = dsp8_Type(r, s);
    if (t == T_RX_MULTI) a = static_cast<u16>(a | (1u << (s + 8)));
    if (dsp8_IsTx(t)) {
      if (s < 3) {
        dsp8_Refuse(t == T_TX_NB ? DSP8_CODE_NB_SLOT : DSP8_CODE_AB_SLOT);
        return false;
      }
      a = static_cast<u16>(a | (1u << (s - 3)));
    }
  }
  return true;
}
// Polled read of one answer word of a direct exchange.
bool dsp8_ReadWord(t_dsp_Log& log, u16& w) {
  for (unsigned i = 0; i < DSP8_VERSION_POLLS; ++i) {
    if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) {
      w = hw_read16(DSP_PORT_FROM);
      log.word(w);
      return true;
    }
  }
  log.error_block();
  dsp0_Blocking(DSP8_CODE_VERSION_MISSING);
  return false;
}
void dsp8_StartTone() { DSP9_0CtrlStartTone(1, reinterpret_cast<u16*>(&s_dsp_tone)); }
}  // namespace

// ---- Radio programming of a frame -----------------------------------------------------------------
void DSP8_11TATRadioResource(t_dsp_TatRadioProgramming* pp_Prog) {
  if (pp_Prog == nullptr) return;
  t_dsp_TatRadioProgramming& r = *pp_Prog;
  v_dsp_tat_Rx_TX_alloc = 0;
  const bool walk = !r.StartGPRSMode && !r.StopGPRSMode;
  if (walk && !dsp8_Check(r)) return;
  if (r.StartGPRSMode) {
    t_dsp_StartPacketTransfer p{};
    p.Ttb = 1;
    p.TransferMode = 1;
    DSP6_6CtrlStartPDTCH(&p);
  } else if (r.StopGPRSMode) {
    DSP6_7CtrlStopPDTCH(0);
  }
  if (!r.StopGPRSMode && r.ChangeOneTxPower) {
    t_dsp_CtrlSetPower pw{};
    DSP8_16TATGetTxParam(&r, &pw);
    if (pw.TS_nb != 0) DSP7_2CtrlSetTxPower(&pw);
  }
  if (!walk) return;
  if (r.GPRSMode) {
    u16 a = 0;
    if (!dsp8_Alloc(r, a)) return;
    v_dsp_tat_Rx_TX_alloc = a;
    DSP8_12TATCtrlUpdateTSAllocation(a);
    DSP8_13TATEachGPRSFrame();
  }
  u8 i = 0;
  while (i < DSP_TAT_SLOTS) {
    u8 next = static_cast<u8>(i + 1);
    switch (r.a_dsp_TatTypeRadioResource[i].type_resource) {
      case T_NONE:
        break;
      case T_DC:
        DSP8_17TATCtrlDcOffset(&r, &i, &next);
        break;
      case T_POWER:
        DSP8_19TATCtrlPower(&r, &i, &next);
        break;
      case T_POWER_FIXED:
        DSP8_20TATCtrlPowerFixedAgc(&r, &i, &next);
        break;
      case T_RX:
      case T_RX_MULTI:
        DSP8_18TATCtrlSingleRxMultiRx(&r, &i, &next);
        break;
      case T_TX_NB:
      case T_TX_AB:
        DSP8_21TATCtrlSingleTxMultiTx(&r, &i, &next);
        break;
      case T_TX_FILL:
        DSP8_4TATTxNBSinewave(&r, &i, &next);
        break;
      case T_INTERF:
        DSP8_22TATCtrlInterference(&r, &i, &next);
        break;
      default:
        dsp8_Refuse(DSP8_CODE_SLOT_TYPE);
        return;
    }
    i = next > i ? next : static_cast<u8>(i + 1);  // the walk always moves on
  }
}

void DSP8_17TATCtrlDcOffset(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatTypeRadioResource& x = pp_Prog->a_dsp_TatTypeRadioResource[*pp_Slot];
  DSP7_5CtrlDcOffsetMeasure(&x.u.dc);
  dsp8_Expect(x.u.dc.ProcId, x.u.dc.QueueType, x.return_id);
  *pp_Next = static_cast<u8>(*pp_Slot + 1);
}

void DSP8_19TATCtrlPower(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatTypeRadioResource& x = pp_Prog->a_dsp_TatTypeRadioResource[*pp_Slot];
  x.u.power.EndReportingPeriod = 0;
  DSP1_0CtrlPowerMeasure(&x.u.power);
  dsp8_Expect(x.u.power.ProcId, x.u.power.QueueType, x.return_id);
  *pp_Next = static_cast<u8>(*pp_Slot + 1);
}

void DSP8_20TATCtrlPowerFixedAgc(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatTypeRadioResource& x = pp_Prog->a_dsp_TatTypeRadioResource[*pp_Slot];
  t_dsp_RxParam d = dsp8_RxDescriptor(x.u.power_fixed);
  DSP1_2CtrlPowerMeasureBis(&d, x.u.power_fixed.vp_Dac);
  x.u.power_fixed.ProcId = d.ProcId;
  x.u.power_fixed.QueueType = d.QueueType;
  dsp8_Expect(d.ProcId, d.QueueType, x.return_id);
  *pp_Next = static_cast<u8>(*pp_Slot + 1);
}

void DSP8_18TATCtrlSingleRxMultiRx(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatRadioProgramming& r = *pp_Prog;
  const u8 i = *pp_Slot;
  t_dsp_TatTypeRadioResource& x = r.a_dsp_TatTypeRadioResource[i];
  if (r.GPRSMode) {
    t_dsp_RxGPRSParam d{};
    d.Freq = x.u.rx.Freq;
    d.FreqBand = x.u.rx.FreqBand;
    d.Agc = x.u.rx.Agc;
    d.BurstNumber = 2;
    d.EndReportingPeriod = 0;
    DSP13_3CtrlRxGPRSNormalBurst(&d);
    x.u.rx.ProcId = d.ProcId;
    x.u.rx.QueueType = d.QueueType;
    const unsigned end = i + 4u < DSP_TAT_SLOTS ? i + 4u : DSP_TAT_SLOTS;
    int last = -1;
    for (unsigned s = i; s < end; ++s) {
      if (dsp8_Type(r, s) != T_RX_MULTI) continue;
      dsp8_Expect(d.ProcId, 0, r.a_dsp_TatTypeRadioResource[s].return_id);
      last = static_cast<int>(s);
    }
    // A single receive slot with no multislot slot in its window ends the walk at slot 7.
    *pp_Next = last >= 0 ? static_cast<u8>(last + 1) : static_cast<u8>(i < 7 ? 7 : i + 1);
    return;
  }
  t_dsp_RxParam d = dsp8_RxDescriptor(x.u.rx);
  DSP5_1CtrlRxNormalBurst(&d);
  x.u.rx.ProcId = d.ProcId;
  x.u.rx.QueueType = d.QueueType;
  dsp8_Expect(d.ProcId, d.QueueType, x.return_id);
  *pp_Next = static_cast<u8>(i + 1);
}

void DSP8_22TATCtrlInterference(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatRadioProgramming& r = *pp_Prog;
  const u8 i = *pp_Slot;
  u8 n = 0;
  while (i + n < DSP_TAT_SLOTS && dsp8_Type(r, i + n) == T_INTERF) ++n;
  t_dsp_TatTypeRadioResource& x = r.a_dsp_TatTypeRadioResource[i];
  x.u.interf.EndReportingPeriod = 0;
  x.u.interf.TS_Inter = n;
  DSP1_4CtrlInterferenceMeasure(&x.u.interf);
  dsp8_Expect(x.u.interf.ProcId, x.u.interf.QueueType,
              static_cast<u16>(i | (x.return_id & 0x0FF0) | (static_cast<u16>(n) << 12)));
  *pp_Next = static_cast<u8>(i + n);
}

void DSP8_21TATCtrlSingleTxMultiTx(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatRadioProgramming& r = *pp_Prog;
  const u8 i = *pp_Slot;
  const unsigned end = i + 4u < DSP_TAT_SLOTS ? i + 4u : DSP_TAT_SLOTS;
  u8 k = 0, last = i, ta = 0;
  for (unsigned s = i; s < end; ++s) {
    const u16 t = dsp8_Type(r, s);
    if (!dsp8_IsTx(t)) continue;
    const t_dsp_TatTypeRadioResource& y = r.a_dsp_TatTypeRadioResource[s];
    const t_dsp_TatWriteDataTx w = {r.GPRSMode, t == T_TX_NB, static_cast<u8>(t == T_TX_NB ? y.u.tx.Type_data : 3),
                                    ++k};
    DSP8_14TATWriteDSPTxBuffer(&w);
    last = static_cast<u8>(s);
    if (t == T_TX_NB) ta = y.u.tx.TimingAdvance;
  }
  t_dsp_TatTypeRadioResource& x = r.a_dsp_TatTypeRadioResource[i];
  const bool nb = x.type_resource == T_TX_NB;
  if (r.GPRSMode) {
    t_dsp_TxGPRSParam d{};
    d.Freq = nb ? x.u.tx.Freq : x.u.rach.Freq;
    d.FreqBand = nb ? x.u.tx.FreqBand : x.u.rach.FreqBand;
    d.BurstNumber = 2;
    d.TimingAdvance = ta;
    DSP13_7CtrlTxGPRSNormalBurst(&d);
    *pp_Next = static_cast<u8>(last + 1);
    return;
  }
  if (nb) {
    t_dsp_TxParam d{};
    d.Start = static_cast<s16>(x.u.tx.Start - 4 * x.u.tx.TimingAdvance);
    d.Freq = x.u.tx.Freq;
    d.Tsc = 0;
    d.BurstNumber = 2;
    d.InfoBuffId = true;
    d.Taf = 0;
    d.FreqBand = x.u.tx.FreqBand;
    DSP5_2CtrlTxNormalBurst(&d);
    x.u.tx.ProcId = d.ProcId;
    x.u.tx.QueueType = d.QueueType;
  } else {
    t_dsp_TxRachParam d{};
    d.Start = x.u.rach.Start;
    d.Freq = x.u.rach.Freq;
    d.FreqBand = x.u.rach.FreqBand;
    d.Bsic = 0;
    d.BurstNumber = 2;
    d.ChannelMode = 0;
    d.AccessType = 0;
    d.RachData = dsp8_NextRandom();
    DSP3_0CtrlTxRach(&d);
  }
  *pp_Next = static_cast<u8>(i + 1);
}

void DSP8_14TATWriteDSPTxBuffer(const t_dsp_TatWriteDataTx* pp_Data) {
  if (pp_Data == nullptr) return;
  const t_dsp_TatWriteDataTx& w = *pp_Data;
  if (!w.Tx_NB && !w.GPRSMode) return;  // an access burst outside a packet frame carries its own bits
  if (w.type_data > 3) {
    dsp8_Refuse(DSP8_CODE_DATA_TYPE);
    return;
  }
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u16 pos = w.position_Tx_in_frame;
  const u16 a = w.Tx_NB && !w.GPRSMode ? 0xB579 : 0xA631;
  const u16 o = static_cast<u16>(w.Tx_NB ? 32 * pos - 16 : 32 * pos - 32);
  u16 d[8] = {};
  const u8 r = v_dsp_tatrandom;
  const u16 p = static_cast<u16>(((255 - r) << 8) | r), q = static_cast<u16>((r << 8) | (255 - r));
  if (w.Tx_NB) {
    switch (w.type_data) {
      case 0:
        break;
      case 1:
        for (u16& x : d) x = 0xAAAA;
        d[7] = 0x0002;
        break;
      case 2: {
        const u16 c[8] = {0x1234, 0x5678, 0x9012, 0x3456, 0x7890, 0x1234, 0x5678, 0x0002};
        for (unsigned k = 0; k < 8; ++k) d[k] = c[k];
        break;
      }
      default:
        for (unsigned k = 0; k < 7; ++k) d[k] = k % 2 == 0 ? p : q;
        d[7] = static_cast<u16>((255 - r) & 3);
        break;
    }
  } else {
    d[7] = 0x0020;
    switch (w.type_data) {
      case 0:
        break;
      case 1:
        d[0] = d[1] = 0xAAAA;
        d[2] = 0x000A;
        break;
      case 2:
        d[0] = 0x1234;
        d[1] = 0x5678;
        d[2] = 0x0002;
        break;
      default:
        d[0] = p;
        d[1] = q;
        d[2] = static_cast<u16>(r & 0x0F);
        break;
    }
  }
  if (w.type_data == 3) dsp8_NextRandom();
  dsp8_Append({0x010E, v_dsp_JobId, 0x60BC, a, o, 0x0008, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]});
  mc_rtk_restore_int(s);
}

void DSP8_4TATTxNBSinewave(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next) {
  t_dsp_TatTypeRadioResource& x = pp_Prog->a_dsp_TatTypeRadioResource[*pp_Slot];
  *pp_Next = static_cast<u8>(*pp_Slot + 1);
  const u8 type = x.u.tx_fill.Type_data;
  if (type > 1) {
    dsp8_Refuse(DSP8_CODE_FILL_TYPE);
    return;
  }
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_dsp_TxParam d{};
  d.Start = x.u.tx_fill.Start;
  d.Freq = x.u.tx_fill.Freq;
  d.Tsc = x.u.tx_fill.Tsc;
  d.FreqBand = x.u.tx_fill.FreqBand;
  d.BurstNumber = 2;
  d.InfoBuffId = true;
  d.Taf = 0;
  DSP8_5TATCtrlTxNoRfExecProc(&d);
  x.u.tx_fill.ProcId = d.ProcId;
  x.u.tx_fill.QueueType = d.QueueType;
  const u16 v = type == 0 ? 0x0000 : 0xAAAA;
  dsp8_Append({0x0111, v_dsp_JobId, 0x60BC, 0x0000, 0x0000, 0x000B, 0x0014, v, v, v, v, v, v, v, v, v, v});
  dsp8_Append({0x0106, v_dsp_JobId, 0x60A4, 0xF1C4, 0x0000, 0x0000});
  mc_rtk_restore_int(s);
}

void DSP8_5TATCtrlTxNoRfExecProc(t_dsp_TxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_TxParam& p = *pp_Param;
  const u16 arfcn = p.Freq;
  const u8 band = dsp5_Band(arfcn);
  const u16 t = dsp5_TxTime(p.Start, band);
  const bool ramp = v_dsp_LastTxMode == 3 || v_dsp_TxRamping;
  if (ramp) dsp5_RampRecord(a_pa_PowerRamp_Control, PA_RAMP_WORDS, 4);
  v_dsp_NewRampSent = ramp ? 6 : 0;
  dsp5_ClearControl();
  t_dsp_Control_Mode& m = v_dsp_Control_Mode;
  m.Burst_Number = p.BurstNumber;
  m.TAF = p.Taf;
  m.Toggle_Mode = 1;
  const u16 low = p.BurstNumber == 0 ? 0x01 : 0x07;
  const u16 job = dsp0_NextJob(low);
  const u16 proc = ramp ? 0x806C : 0x8060;
  p.ProcId = proc;
  p.QueueType = low;
  t_dsp_Rec r;
  r.add(0x1120);
  r.add(job);
  r.add(proc);
  r.add(static_cast<u16>((p.InfoBuffId ? 0xB579 : 0xAAFD) + 8 * p.BurstNumber));
  r.add(p.Tsc);
  r.add(dsp5_ControlWord());
  r.add(0x2000);
  r.add(p.InfoBuffId ? 0xF072 : 0xAAFA);
  r.add(t);
  r.add(ramp ? 0x0024 : 0x0020);
  r.add32(dsp5_R21(arfcn, band));
  r.add32(dsp5_R22());
  r.add32(dsp5_R23(band));
  dsp5_EndNormalBurstTx(r, band, v_dsp_Always_ADC1A_in_Tx != 0);
}

// ---- Packet frame set-up -----------------------------------------------------------------------------
void DSP8_15TATGetDspRfSetAlloc(const t_dsp_TatRadioProgramming* pp_Prog, u16* pp_Alloc) {
  if (pp_Prog == nullptr || pp_Alloc == nullptr) return;
  u16 a = 0;
  if (!dsp8_Alloc(*pp_Prog, a)) a = 0;
  *pp_Alloc = a;
}

void DSP8_12TATCtrlUpdateTSAllocation(u16 vp_Rx_TX_alloc) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  v_dsp_CondRach = 0;
  v_dsp_NbRx_GPRSBlock = 0;
  v_dsp_TxAlloc = 0;
  dsp8_Append({0x3104, v_dsp_JobId, 0x801C, vp_Rx_TX_alloc});
  for (unsigned t = 0; t < 8; ++t) {
    if (vp_Rx_TX_alloc & (1u << (t + 8))) a_dsp_RxAlloc[v_dsp_NbRx_GPRSBlock++] = static_cast<u16>(1u << t);
    if (vp_Rx_TX_alloc & (1u << t)) v_dsp_TxAlloc = static_cast<u16>(v_dsp_TxAlloc | (1u << t));
  }
  mc_rtk_restore_int(s);
}

void DSP8_13TATEachGPRSFrame() {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  if (v_dsp_GprsTxRamping != 0 || v_dsp_LastTxMode != 0) {
    v_dsp_GprsTxRamping = 0;
    const s16* table = a_pa_PowerRamp_Control2;
    if (v_dsp_Power1 != 0) {
      table = a_pa_PowerRamp_Control;
      v_dsp_CurrentPowerArray = 1;
    } else {
      v_dsp_CurrentPowerArray = 0;
    }
    u16 hi = 0, lo = 0;
    dsp0_Address(table, PA_RAMP_WORDS * sizeof(s16), hi, lo);
    dsp8_Append({0x3106, dsp0_NextJob(0x07), 0x8004, hi, lo, 0x0200});
  }
  dsp8_Append({0x3103, dsp0_NextJob(0xA7), 0x8014});
  v_dsp_NewGprsFrame = 0;
  mc_rtk_restore_int(s);
}

void DSP8_16TATGetTxParam(const t_dsp_TatRadioProgramming* pp_Prog, t_dsp_CtrlSetPower* pp_Power) {
  if (pp_Prog == nullptr || pp_Power == nullptr) return;
  const t_dsp_TatRadioProgramming& r = *pp_Prog;
  t_dsp_CtrlSetPower& p = *pp_Power;
  p = t_dsp_CtrlSetPower{};
  u8 n = 0;
  for (unsigned s = 0; s < DSP_TAT_SLOTS; ++s) {
    const t_dsp_TatTypeRadioResource& x = r.a_dsp_TatTypeRadioResource[s];
    u8 level = 0, band = 0;
    switch (x.type_resource) {
      case T_TX_NB:
        level = x.u.tx.PwrLevel;
        band = x.u.tx.FreqBand;
        break;
      case T_TX_FILL:
        level = x.u.tx_fill.PwrLevel;
        band = x.u.tx_fill.FreqBand;
        break;
      case T_TX_AB:
        level = x.u.rach.PwrLevel;
        band = x.u.rach.FreqBand;
        break;
      default:
        continue;
    }
    if (n >= 4) break;  // the order holds four pairs
    p.PwrInd[2 * n] = level;
    p.PwrInd[2 * n + 1] = static_cast<u8>(s - 3);
    ++n;
    p.FreqBand = band;
    if (x.type_resource == T_TX_AB && !r.GPRSMode) {
      p.TS_nb = 8;
      return;
    }
  }
  p.TS_nb = n;
}

// ---- Audio and hardware tests ----------------------------------------------------------------------
void DSP8_0CtrlStartAudioLoop(bool vp_ViaSideTone) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  dsp8_Append({0x4105, dsp0_NextJob(0xA7), 0xB43F, 0x0010, 0xFFF6});
  mc_rtk_restore_int(s);
  if (vp_ViaSideTone) DSP9_2MutingAudio(1, 1);
}

void DSP8_1CtrlStopAudioLoop() {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  dsp8_Append({0x4104, dsp0_NextJob(0xA7), 0xB43F, 0x0004});
  mc_rtk_restore_int(s);
}

void DSP8_6AudioChangeTimeSlot(u8 vp_DSP_timeslot, u8 vp_BBI_timeslot) {
  BAI1_4CtrlSetAudioChannel(vp_BBI_timeslot);
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  dsp8_Append({0x0108, dsp0_NextJob(0xA7), 0x00BC, 0xB44B, 0x0019, 0x0002,
               static_cast<u16>(1u << (vp_DSP_timeslot & 0x0F)), static_cast<u16>(1u << (vp_DSP_timeslot >> 4))});
  mc_rtk_restore_int(s);
}

void DSP8_7WorkSpeechEncoder() {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  v_dsp_tch_control.TCH_mode = 0;
  v_dsp_tch_control.Speech_codec = 0;
  const u16 w1 = dsp6_TchW1(), w2 = dsp6_TchW2();
  dsp8_Append(
      {0x0111, dsp0_NextJob(0xA7), 0x00A4, 0xF2CF, 0x9EBF, w1, w2, dsp9_TotalAttenuation(), 0, 0, 0, 0, 0, 0, 0, 0, 0});
  dsp8_Append({0x0107, dsp0_NextJob(0xA7), 0x00A0, 0x055A, 0x0000, 0x0000, 0x00A0});
  dsp8_Append({0x0108, dsp0_NextJob(0xA7), 0x00A4, 0xF2D2, 0x055A, 0xB140, w1, w2});
  mc_rtk_restore_int(s);
}

void DSP8_10TATGenerateTone(u8 vp_tone_vol, u8 vp_tone_freq) {
  if (vp_tone_freq >= DSP_TONE_TABLE_SIZE) {
    dsp8_Refuse(DSP8_CODE_TONE_INDEX);
    return;
  }
  constexpr u16 amplitude[4] = {0x1000, 0x2000, 0x3000, 0x4000};
  if (vp_tone_vol < 4) s_dsp_tone.ampl_1 = amplitude[vp_tone_vol];
  s_dsp_tone.cos_omega_1 = a_dsp_ToneTable[vp_tone_freq].cos_omega;
  s_dsp_tone.sin_omega_1 = a_dsp_ToneTable[vp_tone_freq].sin_omega;
  dsp8_StartTone();
}

void DSP8_24TATGenerateTone2(u16 vp_tone_vol, s_dsp_CosSinTG vp_tone_CosSin) {
  s_dsp_tone.ampl_1 = vp_tone_vol;
  s_dsp_tone.cos_omega_1 = vp_tone_CosSin.cos_omega;
  s_dsp_tone.sin_omega_1 = vp_tone_CosSin.sin_omega;
  dsp8_StartTone();
}

void DSP8_3WriteICRegisters(u8 vp_Type, u32 vp_Data, u8 vp_Adr) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  const u16 id = dsp0_NextJob(0xA7);
  u32 f = 0;
  if (vp_Type == 1) {
    f = (vp_Data << 6) | vp_Adr | 0x0C600000u;
  } else if (vp_Type == 2) {
    f = (vp_Data << 8) | (static_cast<u32>(vp_Adr) << 4) | 0x0CA00009u;
  } else {
    mc_rtk_restore_int(s);
    dsp8_Refuse(DSP8_CODE_REGISTER_TYPE);
    return;
  }
  const u16 r[6] = {0x0206, id, 0x0003, 0x0001, static_cast<u16>(f >> 16), static_cast<u16>(f)};
  DSP0_0AppendSerial(r, 6);
  mc_rtk_restore_int(s);
}

void DSP8_25ReadBBIRegister(u8 vp_BBI_Register, u8 vp_BBI_SubRegister) {
  const u32 f = 0x0CA00009u | (static_cast<u32>(vp_BBI_Register & 0x0F) << 12) |
                (static_cast<u32>(vp_BBI_SubRegister & 0x0F) << 8);
  const u16 r[8] = {0x0208, dsp0_NextJob(0xA7), 0x0006, 0x8002, static_cast<u16>(f >> 16), static_cast<u16>(f), 0x0EA0,
                    0x0009};
  DSP0_0AppendSerial(r, 8);
}

u16 DSP8_2ReadDSPVersion() {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_dsp_Log log;
  const u16 out[9] = {0x0009, 0x4108, DSP8_VERSION_JOB, 0xB443, 0x0002, 0xF158, DSP8_VERSION_JOB, 0x0000, 0x0001};
  u16 in[5] = {};
  bool ok = dsp0_WriteWords(log, out, 9, DSP8_CODE_VERSION_NOT_READY, DSP8_CODE_VERSION_MISSING);
  for (unsigned k = 0; ok && k < 5; ++k) ok = dsp8_ReadWord(log, in[k]);
  if (!ok) {
    mc_rtk_restore_int(s);
    return 0;
  }
  log.commit();
  mc_rtk_restore_int(s);
  if (in[0] != 0xC005) {
    dsp0_Blocking(DSP8_CODE_VERSION_WORD1);
    return 0;
  }
  if (in[2] != 0x1004) {
    dsp0_Blocking(DSP8_CODE_VERSION_WORD3);
    return 0;
  }
  return in[4];
}

void DSP8_23MpFatal(u8 vp_Send, u8 vp_BlockName) {
  ++v_dsp_MpFatalCount;
  v_dsp_MpFatalBlock = vp_BlockName;
  if (vp_Send == 0) {
    dsp8_Append({0x0104, dsp0_NextJob(0xA7), 0x00C4, vp_BlockName});
    return;
  }
  t_dsp_Log log;
  const u16 w[4] = {0x0004, 0x0003, 0x05BB, vp_BlockName};
  if (dsp0_WriteWords(log, w, 4, DSP8_CODE_FATAL_NOT_READY, DSP8_CODE_FATAL_MISSING)) log.commit();
}
