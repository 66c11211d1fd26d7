// Measurement jobs: received power on one carrier (and its fixed-gain variant
// of the test tool), interference on the timeslots of a packet channel, the
// dummy pattern of an uplink slot, and the reads of their results.
#include "basictypes.h"

#include "bai.h"
#include "dsp.h"
#include "dsp_int.h"
#include "rf.h"

namespace {
void dsp1_Power(t_dsp_RxParam* p, bool vp_Fixed, u16 vp_Dac) {
  const u8 band = dsp5_Band(p->Freq);
  u16 gain = vp_Dac;
  s16 pref = 0;
  if (!vp_Fixed) dsp5_RxGain(p->Agc, p->Freq, gain, pref);
  // The end of the reporting period rides in bit 4 of the job identity and comes back with the result.
  const u16 job = dsp0_NextJob(static_cast<u16>((p->EndReportingPeriod & 1) << 4));
  p->ProcId = HW_DSPJOB_POWER_MEASURE;
  p->QueueType = 0;
  t_dsp_Rec r;
  for (u16 w : {u16{0x1114}, job, u16{HW_DSPJOB_POWER_MEASURE}, static_cast<u16>(pref),
                static_cast<u16>(a_rf_DcOffsetCompensation[0]), static_cast<u16>(a_rf_DcOffsetCompensation[1]),
                u16{0x9094}, u16{0x0050}, static_cast<u16>(p->Start & 0x3FFF), u16{0x000E}})
    r.add(w);
  dsp5_RxRadio(r, p->Freq, band, gain);
  dsp5_Tail(r, band);
  r.append();
}
}  // namespace

void DSP1_0CtrlPowerMeasure(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dsp1_Power(pp_Param, false, 0);
}

void DSP1_2CtrlPowerMeasureBis(t_dsp_RxParam* pp_Param, u16 vp_Dac) {
  if (pp_Param == nullptr) return;
  dsp1_Power(pp_Param, true, vp_Dac);
}

// The optional measurement is not made in this handset.
void DSP1_3CtrlOptionalPowerMeasure(t_dsp_RxParam*) {}

void DSP1_4CtrlInterferenceMeasure(t_dsp_InterfParam* pp_Param) {
  if (pp_Param == nullptr) return;
  t_dsp_InterfParam& p = *pp_Param;
  const u8 band = dsp5_Band(p.Freq);
  u16 gain = 0;
  s16 pref = 0;
  dsp5_RxGain(p.Agc, p.Freq, gain, pref);
  // The number of timeslots is the job identity's high byte; the counter stays.
  const u16 job = static_cast<u16>(p.TS_Inter << 8);
  v_dsp_JobId = job;
  p.ProcId = HW_DSPJOB_INTERFERENCE;
  p.QueueType = 0;
  t_dsp_Rec r;
  for (u16 w :
       {u16{0x1119}, job, u16{HW_DSPJOB_INTERFERENCE}, static_cast<u16>(pref),
        static_cast<u16>(a_rf_DcOffsetCompensation[0]), static_cast<u16>(a_rf_DcOffsetCompensation[1]), u16{0x9094},
        u16{0x0138}, u16{p.TS_Inter}, static_cast<u16>(p.Start & 0x3FFF), static_cast<u16>(0x000E + 2 * p.TS_Inter)})
    r.add(w);
  dsp5_RxRadio(r, p.Freq, band, gain);
  // A waiting conversion of the codec's ADC rides in the two serial words.
  if (v_bai_ADC_nb2send != 0 && v_dsp_waitframe == 0 && v_dsp_Forbid_Other_ADC_Reading == 0 &&
      v_dsp_Forbid_All_ADC == 0) {
    const u8 c = dsp5_TakeAdc();
    r.add32((static_cast<u32>((c + 6) & 0xF) << 12) | 0x04A00009u);
    r.add32(0x06A00009u);
  } else {
    r.add32(0x04E00000u);
    r.add32(0x04E00000u);
  }
  dsp5_Tail(r, band);
  r.append();
}

void DSP1_6CtrlInsertDummyPattern(t_dsp_DummyParam* pp_Param) {
  if (pp_Param == nullptr) return;
  pp_Param->Start = static_cast<s16>(pp_Param->Start + 344);
  const u16 r[5] = {0x1105, dsp0_NextJob(0xA7), 0x80C8, static_cast<u16>(pp_Param->Start), 0x0002};
  DSP0_0AppendCommand(r, 5);
}

void DSP1_1ReadPowerMeasure(t_dsp_PwResult* pp_Result) {
  if (pp_Result == nullptr) return;
  const u8 q = v_dsp_QueueId < 10 ? v_dsp_QueueId : 0;
  pp_Result->EndReportingPeriod = static_cast<u8>((v_dsp_MsgId >> 4) & 1);
  pp_Result->PowerValue = dsp5_LevelCorrection(static_cast<s16>(a_Dsp_JobResult[q].words[0]));
}

void DSP1_5ReadInterferenceMeasure(t_dsp_InterfResult* pp_Result) {
  if (pp_Result == nullptr) return;
  const u8 q = v_dsp_QueueId < 10 ? v_dsp_QueueId : 0;
  unsigned n = v_dsp_MsgId >> 8;
  if (n > 8) n = 8;
  for (unsigned i = 0; i < 8; ++i)
    pp_Result->Interference_meas[i] = i < n ? static_cast<s16>(a_Dsp_JobResult[q].words[i]) : 0;
}
