// Access burst.
#include "basictypes.h"

#include "dsp.h"
#include "dsp_int.h"
#include "pa.h"

u8 RachFlagCount = 0;

void DSP3_0CtrlTxRach(t_dsp_TxRachParam* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_TxRachParam& p = *pp_Param;
  RachFlagCount = 3;
  DSP7_15TxPowerCompensation(p.Freq, 8);
  const u8 band = dsp5_Band(p.Freq);
  const u16 t = dsp5_TxTime(p.Start, band);
  // Stays true while the burst is prepared; the early return below must clear it too, or it would
  // remain set with no burst sent.
  v_dsp_TxRamping = true;
  PA0_4CtrlFreqTuneVpeak(1, p.Freq, band);

  // With v_dsp_NewGprsFrame at 4 no ramp record is written, and the 0 left in v_dsp_NewRampSent
  // selects the job without ramp further down, unless v_dsp_CondRach is 2.
  if (v_dsp_NewGprsFrame != 4) {
    dsp5_RampRecord(a_pa_PowerRamp_Control_AB, PA_RAMP_AB_WORDS, 4);
    v_dsp_NewRampSent = 6;
  } else {
    v_dsp_NewRampSent = 0;
  }

  // Access on a traffic channel (handover): the traffic path gets the burst's control word first.
  if (p.ChannelMode == 1) {
    dsp5_ClearControl();
    t_dsp_Control_Mode& m = v_dsp_Control_Mode;
    m.Burst_Number = p.BurstNumber;
    u8 mode = 0;
    if (!dsp5_ChannelMode(true, 0x19030001, mode)) {
      v_dsp_TxRamping = false;
      return;
    }
    m.Channel_Mode = mode;
    if (mode == 3 && p.BurstNumber == 2) {
      const u16 x[4] = {0x4104, dsp0_NextJob(0x07), 0xB441, 0x0040};
      DSP0_0AppendCommand(x, 4);
    }
    m.Toggle_Mode = p.BurstNumber >= 1 && p.BurstNumber <= 3 ? 1 : 0;
    // Each burst has 8 words in the traffic buffer: burst 2 is at 0xAB0D.
    const u16 x[6] = {
        0x0106, dsp0_NextJob(0xA7), 0x007C, static_cast<u16>(0xAAFD + 8 * p.BurstNumber), dsp5_ControlWord(), 0xAAFA};
    DSP0_0AppendCommand(x, 6);
  }

  const bool ramp = v_dsp_NewRampSent == 6 || v_dsp_CondRach == 2;
  u16 a = ramp ? (p.AccessType != 0 ? HW_DSPJOB_TX_ACCESS_EXT_RAMP : HW_DSPJOB_TX_ACCESS_RAMP)
               : (p.AccessType != 0 ? HW_DSPJOB_TX_ACCESS_EXT : HW_DSPJOB_TX_ACCESS);
  if (v_dsp_CondRach != 0) a = static_cast<u16>(a + HW_DSPJOB_FLAG_USF);
  // Reverses all six bits of the BSIC by reversing each half and swapping them: 001011 becomes
  // 110100.
  const u16 b = static_cast<u16>((a_dsp_InvertBsic[p.Bsic & 7] << 3) + a_dsp_InvertBsic[(p.Bsic >> 3) & 7]);

  t_dsp_Rec r;
  // The low byte counts the words: 30 normally, 31 when the extra 0x0001 is added for a
  // conditional access.
  r.add(v_dsp_CondRach != 0 ? 0x111F : 0x111E);
  r.add(dsp0_NextJob(0x07));
  r.add(a);
  if (v_dsp_CondRach != 0) r.add(0x0001);
  r.add(b);
  r.add(p.RachData);
  r.add(0x2000);
  r.add(t);
  r.add(ramp ? 0x0026 : 0x0022);
  r.add32(dsp5_R21(p.Freq, band));
  r.add32(dsp5_R22());
  r.add32(dsp5_R23(band));
  dsp5_PaWords(r, dsp5_Bien1Ab());
  dsp5_Tail(r, band);
  r.append();
  v_dsp_TxRamping = false;
  v_dsp_LastTxMode = 3;
}
