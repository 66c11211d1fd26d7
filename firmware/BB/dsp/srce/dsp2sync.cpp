// Synchronisation bursts: frequency-burst search start, continuation and stop,
// frequency measurement, synchronisation-burst receive, and the reads of their
// results.
#include "basictypes.h"

#include "bai.h"
#include "dsp.h"
#include "dsp_int.h"
#include "rf.h"

namespace {
// Start of a receive job: band and gain, the job identity and the descriptor's write-back.
struct t_dsp_RxStart {
  u8 band;
  u16 gain;
  s16 pref;
  u16 job;
};
// Runs once per command, before the record is built: it takes the new job identity that the caller
// puts in the second word, and writes the process and queue back into the caller's descriptor. The
// gain goes from here to dsp5_RxRadio.
t_dsp_RxStart dsp2_Start(t_dsp_RxParam* p, u16 vp_Proc) {
  t_dsp_RxStart s{dsp5_Band(p->Freq), 0, 0, 0};
  dsp5_RxGain(p->Agc, p->Freq, s.gain, s.pref);
  s.job = dsp0_NextJob(0x00);
  p->ProcId = vp_Proc;
  p->QueueType = 0;
  return s;
}

// Sends a short window command without radio words. The start is shifted by 344 and wrapped to 14
// bits, so 100 becomes 444 and -400 becomes 16328; the descriptor's own Start is left as it was.
void dsp2_Window(t_dsp_RxParam* p, u16 vp_Proc, u16 vp_Count) {
  const u16 r[5] = {0x1105, dsp0_NextJob(0x00), vp_Proc, static_cast<u16>((p->Start + 344) & 0x3FFF), vp_Count};
  p->ProcId = vp_Proc;
  p->QueueType = 0;
  DSP0_0AppendCommand(r, 5);
}
}  // namespace

void DSP2_1CtrlStartSearchFch(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_RxStart s = dsp2_Start(pp_Param, HW_DSPJOB_FB_SEARCH);
  v_dsp_SearchFch = true;
  // Clearing rewrites the whole shared control structure, so it has to come before SCH_Immediate
  // is set, and both before dsp5_ControlWord() packs them below.
  dsp5_ClearControl();
  v_dsp_Control_Mode.SCH_Immediate = pp_Param->SchImmediate ? 1 : 0;
  t_dsp_Rec r;
  // The low byte of the first word equals the record's length: 14 words here, 8 from dsp5_RxRadio
  // and 2 from dsp5_Tail give 24, or 0x18. Adding or removing a word means changing it.
  for (u16 w :
       {u16{0x1118}, s.job, u16{HW_DSPJOB_FB_SEARCH}, static_cast<u16>(a_rf_DcOffsetCompensation[0]),
        static_cast<u16>(a_rf_DcOffsetCompensation[1]), u16{0x8000}, u16{0x0000}, dsp5_ControlWord(), u16{0x9894},
        u16{0x0000}, u16{0x0000}, u16{0x0000}, static_cast<u16>(pp_Param->Start & 0x3FFF), u16{0x002C}})
    r.add(w);
  dsp5_RxRadio(r, pp_Param->Freq, s.band, s.gain);
  dsp5_Tail(r, s.band);
  r.append();
}

void DSP2_2CtrlContSearchFch(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dsp2_Window(pp_Param, HW_DSPJOB_FB_SEARCH_GO_ON, 0x002E);
}

void DSP2_0CtrlStopSearchFch(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dsp2_Window(pp_Param, HW_DSPJOB_FB_SEARCH_STOP, 0x0030);
  v_dsp_SearchFch = false;
  v_bai_nb_wait_frame = 3;
}

void DSP2_4CtrlMeasureFreq(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_RxStart s = dsp2_Start(pp_Param, HW_DSPJOB_FREQ_MEASURE);
  t_dsp_Rec r;
  for (u16 w : {u16{0x1114}, s.job, u16{HW_DSPJOB_FREQ_MEASURE}, u16{0x0003},
                static_cast<u16>(a_rf_DcOffsetCompensation[0]), static_cast<u16>(a_rf_DcOffsetCompensation[1]),
                u16{0x9894}, u16{0x0138}, static_cast<u16>(pp_Param->Start & 0x3FFF), u16{0x0008}})
    r.add(w);
  dsp5_RxRadio(r, pp_Param->Freq, s.band, s.gain);
  dsp5_Tail(r, s.band);
  r.append();
}

void DSP2_6CtrlRxSch(t_dsp_RxParam* pp_Param) {
  if (pp_Param == nullptr) return;
  const t_dsp_RxStart s = dsp2_Start(pp_Param, HW_DSPJOB_SCH_RECEIVE);
  t_dsp_Rec r;
  // The window opens 34 units before Start, modulo 14 bits: a Start of 10 gives 16360.
  for (u16 w : {u16{0x1113}, s.job, u16{HW_DSPJOB_SCH_RECEIVE}, static_cast<u16>(a_rf_DcOffsetCompensation[0]),
                static_cast<u16>(a_rf_DcOffsetCompensation[1]), u16{0x9E94}, u16{0x014E},
                static_cast<u16>((pp_Param->Start - 34) & 0x3FFF), u16{0x0006}})
    r.add(w);
  dsp5_RxRadio(r, pp_Param->Freq, s.band, s.gain);
  dsp5_Tail(r, s.band);
  r.append();
}

// Converts the result in place, so it must run once per result: a raw fb_TDMA_toi of 25 becomes
// 100, and a second call would make it 400. Without bit 7 in Flag it raises the blocking error and
// leaves result and v_dsp_fchfound untouched.
void DSP2_3ReadSearchFch(t_dsp_SearchFch* pp_Result) {
  if (pp_Result == nullptr) return;
  if ((pp_Result->Flag & 0x80) == 0) {
    dsp0_Blocking(0x19020301);
    return;
  }
  pp_Result->fb_TDMA_toi = static_cast<u16>(pp_Result->fb_TDMA_toi * 4);
  v_dsp_fchfound = pp_Result->fb_found;
}

void DSP2_5ReadRxSchImmediate(t_dsp_RxSchImmediate* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_RxSchImmediate& r = *pp_Result;
  // Bit 15 of Snr marks a result that is not decoded; Toi and the cell fields then keep their raw
  // content.
  if (r.Snr & 0x8000) {
    dsp0_Blocking(0x19020502);
    return;
  }
  r.Toi = static_cast<s16>(r.Toi - 46);
  dsp5_DecodeSch(r.Data, r.Bsic, r.T1, r.T2, r.T3P);
}

// A FoiRe under 450 yields a Foi of 0, which also keeps zero out of the division. With FoiRe 1738
// and FoiIm 100, Foi is 50.
void DSP2_7ReadRxSch(t_dsp_RxSch* pp_Result) {
  if (pp_Result == nullptr) return;
  t_dsp_RxSch& r = *pp_Result;
  r.Toi = static_cast<s16>(r.Toi - 46);
  // The imaginary component is a signed offset: an unsigned product would turn
  // every negative frequency offset into a large positive one.
  r.Foi = r.FoiRe >= 450 ? static_cast<s16>(static_cast<s32>(static_cast<s16>(r.FoiIm)) * 869 / r.FoiRe) : 0;
  dsp5_DecodeSch(r.Data, r.Bsic, r.T1, r.T2, r.T3P);
}
