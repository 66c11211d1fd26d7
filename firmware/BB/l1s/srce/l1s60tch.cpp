// Traffic-channel results of the DSP: the transmit report of a block's first
// burst (uplink DTX) and the decode of a traffic frame with its FACCH, the
// quality and level accounting of the reporting period (FULL and SUB sets of
// GSM 05.08 8.4, adaptive multi-rate by frame type) and the end of the period.
#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "tra.h"

namespace {
constexpr u16 L1S_RXQUAL_MAX = 655;  // quality of a frame not decoded
constexpr u16 L1S_ERR_FACCH_NOT_DECODED = 12;

void l1s_Full(u16 q) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxqual_serv = static_cast<u16>(d.rxqual_serv + q);
  ++d.nr_rxqual;
}
void l1s_Sub(u16 q) {
  t_ded_local& d = s_l1s_Lo.ded;
  d.rxqual_sub = static_cast<u16>(d.rxqual_sub + q);
  ++d.nr_rxqual_sub;
}
void l1s_Facch(const t_dsp_DecodeTch& r) {
  if (r.Bfi != 0)
    l1s9_15SendErrorInd(L1S_ERR_FACCH_NOT_DECODED);
  else
    l1s9_10SendMpRxDcchInd(r.FacchData);
}

// Adaptive multi-rate: the level samples of the frame wait for its type.
void l1s_AmrAccounting(const t_dsp_DecodeTch& r) {
  t_ded_local& d = s_l1s_Lo.ded;
  const s16 lev = v_l1s_tmp_rxlev_undefined;
  const u8 n = v_l1s_tmp_nb_rxlev_undefined;
  bool full_close = true;
  auto sub_no_dtx = [&]() {
    d.rxqual_sub_no_dtx_dl = static_cast<u16>(d.rxqual_sub_no_dtx_dl + r.RxQual);
    ++d.nr_rxqual_sub_no_dtx_dl;
    d.rxlev_sub_no_dtx_dl = static_cast<s16>(d.rxlev_sub_no_dtx_dl + lev);
    d.nr_rxlev_sub_no_dtx_dl = static_cast<u8>(d.nr_rxlev_sub_no_dtx_dl + n);
  };
  if (r.RX_Flag == 0) {
    d.rxqual_serv = static_cast<u16>(d.rxqual_serv + L1S_RXQUAL_MAX);
  } else if (r.RX_Flag == 1) {
    switch (r.FrameType) {
      case 0:
      case 1:
      case 3:
        d.rxqual_serv = static_cast<u16>(d.rxqual_serv + r.RxQual);
        sub_no_dtx();
        break;
      case 2:
      case 4:
        full_close = false;
        break;
      case 5:
      case 6:
        d.rxqual_sub = static_cast<u16>(d.rxqual_sub + r.RxQual);
        ++d.nr_rxqual_sub;
        d.rxlev_sub = static_cast<s16>(d.rxlev_sub + lev);
        d.nr_rxlev_sub = static_cast<u8>(d.nr_rxlev_sub + n);
        sub_no_dtx();
        full_close = false;
        break;
      case 7:
        if (r.FacchFlag == 1) {
          d.rxqual_serv = static_cast<u16>(d.rxqual_serv + r.RxQual);
          l1s_Facch(r);
        } else if (r.RATSCCH_ReqType == 0) {
          d.rxqual_serv = static_cast<u16>(d.rxqual_serv + L1S_RXQUAL_MAX);
        }
        break;
      default:
        break;
    }
  } else {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x133C0025);
  }
  if (full_close) {
    ++d.nr_rxqual;
    d.rxlev_serv = static_cast<s16>(d.rxlev_serv + lev);
    d.nr_rxlev = static_cast<u8>(d.nr_rxlev + n);
  }
  v_l1s_tmp_rxlev_undefined = 0;
  v_l1s_tmp_nb_rxlev_undefined = 0;
}
}  // namespace

void l1s10_12TxBurst0Result() {
  if (dsp5_6ReadDtxUsed()) s_l1s_Lo.ded.dtx_used = 1;
}

void l1s10_13RxTchDecode() {
  t_seq_global& g = s_l1s_Gl;
  t_ded_local& d = s_l1s_Lo.ded;
  t_dsp_DecodeTch& r = a_Dsp_JobResult[g.QueueType < L1S_EXPECT_QUEUES ? g.QueueType : 0].tch;
  dsp6_5ReadDecodeTch(&r);
  if (r.RxQual > L1S_RXQUAL_MAX) r.RxQual = L1S_RXQUAL_MAX;
  tra1_2TraceApplOutput(0x55, 0, 0x49, nullptr, sizeof r, &r);
  // A frame of an earlier channel (or one decoded after the channel left) is dropped.
  if (g.mode < L1S_MODE_TCH_FR || g.mode > L1S_MODE_WAIT_HO_FR || r.DecodeTchId != d.DecodeTchId) return;

  const t_chan_desc& c = g.chan_desc;
  if (c.mode == 3) {
    l1s_AmrAccounting(r);
  } else {
    const bool data = (c.channel_type == 1 && c.mode >= 5) || ((c.channel_type & 2) != 0 && c.mode >= 4);
    if (r.FacchFlag == 0) {
      if (!data && r.Taf)
        l1s_Sub(r.RxQual);
      else
        l1s_Full(r.RxQual);
    } else if (r.FacchFlag == 1) {
      l1s_Facch(r);
      if (r.Taf && (data || c.channel_type == 1))
        l1s_Sub(r.RxQual);
      else
        l1s_Full(r.RxQual);
    }
  }
  if (r.FacchFlag == 1) {
    if (r.Bfi == 0)
      ++s_l1s_Dbg.Facch_OK;
    else
      ++s_l1s_Dbg.Facch_KO;
  } else if (r.RxQual == 0) {
    ++s_l1s_Dbg.Tch_OK;
  } else {
    ++s_l1s_Dbg.Tch_KO;
  }
  if (r.EndReportingPeriod) {
    l1s10_10ServCellMeas();
    ++d.decode_tch_end_rep_period;
    if (d.decode_tch_end_rep_period != 0 && d.pwr_meas_end_rep_period != 0) l1s9_6SendMpRxSacchInd();
  }
}
