// ADC conversions through the codec.
#include "basictypes.h"
#include "bai_priv.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dspif.h"
#include "l1if.h"

// Starts ADC conversions through the codec, or holds a request back until one can run.
// BAI2_0ReadADCLevel records who asked for which channel in v_bai_ADCState, then sends the
// conversion, queues the channel, or flags it for a burst. BAI2_1AdcConversionEnd hands the result
// on with the low five bits of v_bai_SciCode. The queue packs 3 bits per channel into one word
// with its count beside it, so the two must change together.
u8 v_bai_ADC_nb2send = 0, v_bai_ADC_nb2read = 0, v_bai_ADCasked_idle = 0, v_bai_SciCode = 0,
   v_bai_ADC_In_Burst_Asked = 0;
u32 v_bai_ADC_fifo2send = 0, v_bai_ADC_fifo2read = 0, v_bai_ADCState = 0;
t_bai_Drop_ADC_Current s_bai_Drop_ADC_Current = {0, 0};
void (*p_BAI_ADC_RESULT)(u16) = nullptr;  // no ADC value awaited

namespace {

constexpr u8 kBurstChannel = 4;
constexpr u32 kSleepAdcPending = 0x10;

void bai_FifoPush(u8 vp_Channel) {
  // A full queue keeps its oldest requests: the channel is asked again by its owner's next cycle.
  if (v_bai_ADC_nb2send >= BAI_ADC_FIFO_ENTRIES) return;
  v_bai_ADC_fifo2send |= static_cast<u32>(vp_Channel & 7u) << (3 * v_bai_ADC_nb2send);
  ++v_bai_ADC_nb2send;
}

// The caller must check that the queue is not empty, as the count would wrap from 0 to 255.
u8 bai_FifoPop() {
  const u8 v_Channel = static_cast<u8>(v_bai_ADC_fifo2send & 7u);
  v_bai_ADC_fifo2send >>= 3;
  --v_bai_ADC_nb2send;
  return v_Channel;
}

bool bai_Layer1AllowsAdc() {
  const u8 v_Mode = l1if_Mode();
  return v_Mode == 0 || v_Mode == 1 || v_Mode == 2 || v_Mode == 5;
}

}  // namespace

void BAI2_0ReadADCLevel(u8 vp_ADC_channel, u8 vp_Module) {
  if (vp_ADC_channel > kBurstChannel || vp_Module > 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_ADC_CHANNEL);
    return;
  }
  u32 v_Saved = mc_rtk_save_disable_int();
  // Tested before the new request is recorded, so it is true while channels 0 to 3 have no
  // request. The bits of channel 4 do not count.
  if ((v_bai_ADCState & ~((1u << 4) | (1u << 9))) == 0) v_dpw_SleepBitField |= kSleepAdcPending;
  const bool v_Converting = (v_bai_ADCState & (32u << vp_ADC_channel)) != 0;
  // Module 0 uses bits 0 to 4 and module 1 bits 5 to 9: module 1 with channel 2 sets bit 7.
  v_bai_ADCState |= 1u << (vp_Module * 5 + vp_ADC_channel);
  if (v_Converting) {
    mc_rtk_restore_int(v_Saved);
    return;
  }
  if (bai_Layer1AllowsAdc() && !v_bai_ADC_In_Burst_Asked && !v_dsp_waitframe && vp_ADC_channel != kBurstChannel &&
      v_dsp_Forbid_All_ADC == 0) {
    u8 v_Channel = vp_ADC_channel;
    if (v_bai_ADC_nb2send != 0) {
      // The oldest request goes first and the new one joins the end; popping first guarantees it a
      // place. With 2 and 3 queued (26), asking for 1 converts 2 and leaves 3 and 1 (11).
      v_Channel = bai_FifoPop();
      bai_FifoPush(vp_ADC_channel);
    }
    t_bai_SciCmd v_Cmd;
    bai_CmdInit(&v_Cmd);
    // Channel 2 gives 0x0CA08009 and job 3.
    bai_CmdAddWord(&v_Cmd, 0x0CA00009u | static_cast<u32>(v_Channel + 6) << 12);
    bai_CmdAddWord(&v_Cmd, 0x0EA00009u);
    bai_CmdAppend(&v_Cmd, static_cast<u16>(v_Channel + 1), 0x8002);
    v_bai_ADCasked_idle = 1;
  } else if (vp_ADC_channel == kBurstChannel) {
    // Channel 4 is never queued. While this flag is set, requests for other channels go to the
    // queue.
    v_bai_ADC_In_Burst_Asked = 1;
  } else {
    bai_FifoPush(vp_ADC_channel);
  }
  mc_rtk_restore_int(v_Saved);
}

// End of a conversion (DSP result interrupt): the value of the channel just
// converted goes to the ADC request handler.
void BAI2_1AdcConversionEnd(u16 vp_Value) { p_bai_AdcReadCnf(vp_Value, static_cast<u8>(v_bai_SciCode & 0x1F)); }
