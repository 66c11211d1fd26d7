// Field-test getters of layer 1 (the layer-1 information screen): the L1A
// mode, the last request of interest from RR, the serving carrier, its level
// and quality, ciphering, hopping, the channel in use, the ordered timing
// advance and transmit power, the radio-link counter and the AFC values.
#include "l1a_ftm.h"

#include <cstdio>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_task.h"
#include "l1s.h"

namespace {
constexpr u8 L1A_FTM_NONE8 = 255;
constexpr u16 L1A_FTM_NONE16 = 65535;
constexpr u8 L1A_FTM_DEDICATED = 4, L1A_FTM_TRANSFER = 7;
constexpr u8 L1A_FTM_TA_NONE = 127;
constexpr s16 L1A_FTM_NO_DELTAF = 30000;

constexpr const char* a_l1a_EventText[11] = {"AS ", "NSH", "PSH", "SH ", "SSH", "MSI",
                                             "MCH", "MA ", "REE", "TST", "PWC"};
constexpr const char* L1A_FTM_EVENT_NONE = "NA ";
constexpr const char* a_l1a_ModeText[8] = {" W", " S", " I", " F", " D", "PI", "PF", "PT"};
constexpr const char* L1A_FTM_MODE_NONE = "NA";
// Channel texts: speech on a full-rate channel (signalling only, FR, EFR, AMR),
// half rate, AMR half rate, data 2.4/4.8/9.6, the SDCCH kinds, none.
enum : u8 { CH_SIO, CH_FR, CH_EFR, CH_AMR, CH_HR, CH_AHR, CH_D24, CH_D48, CH_D96, CH_SD4, CH_SD8, CH_NA };
constexpr const char* a_l1a_ChannelText[12] = {"SIO", " FR", "EFR", "AMR", " HR", "AHR",
                                               "D24", "D48", "D96", "SD4", "SD8", " NA"};

bool l1a14_Dedicated() { return v_l1a_Mode == L1A_FTM_DEDICATED && p_l1a_MainCtx != nullptr; }

// Five characters of a number, or stars when it does not fit.
void l1a14_Field(char* pp_Out, long vp_Value) {
  char b[16];
  if (vp_Value < -9999 || vp_Value > 99999 || std::snprintf(b, sizeof b, "%5ld", vp_Value) != 5) {
    for (int i = 0; i < 5; ++i) pp_Out[i] = '*';
    return;
  }
  for (int i = 0; i < 5; ++i) pp_Out[i] = b[i];
}
}  // namespace

u8 l1a14_0State() { return v_l1a_Mode; }
u8 l1a14_1LastEvent() { return s_l1a_Dbg.LastEvent; }
u8 l1a14_2EventCounter() { return s_l1a_Dbg.EventCounter; }

u16 l1a14_3ServArfcn() {
  if (v_l1a_Mode == 0 || p_l1a_MainCell == nullptr) return L1A_FTM_NONE16;
  return p_l1a_MainCell->BcchFreq;
}

u8 l1a14_4ServRxlev() { return s_l1a_Dbg.RxLev; }
u8 l1a14_5ServRxqual() { return v_l1a_Mode == L1A_FTM_DEDICATED ? s_l1a_Dbg.RxQual : L1A_FTM_NONE8; }
u8 l1a14_6CipheringFlag() { return l1a14_Dedicated() ? p_l1a_MainCtx->CipheringFlag : L1A_FTM_NONE8; }

u8 l1a14_7HoppingFlag() {
  if (!l1a14_Dedicated()) return L1A_FTM_NONE8;
  return p_l1a_MainCtx->NbAlloc != 1 ? 1 : 0;
}

u16 l1a14_8MaLength() {
  if (!l1a14_Dedicated()) return L1A_FTM_NONE16;
  const t_l1a_CtxMain& c = *p_l1a_MainCtx;
  return c.NbAlloc == 1 ? c.Ma[0] : c.NbAlloc;
}

const char* l1a14_9State01() { return v_l1a_Mode < 8 ? a_l1a_ModeText[v_l1a_Mode] : L1A_FTM_MODE_NONE; }

const char* l1a14_10spchmode() {
  if (v_l1a_Mode != L1A_FTM_DEDICATED) return a_l1a_ChannelText[CH_NA];
  const u8 type = s_l1s_Ftm.ChannelType_DBG, mode = s_l1s_Ftm.ChannelMode_DBG;
  if (type >= 8 && type <= 15) return a_l1a_ChannelText[CH_SD8];
  if (type >= 4 && type <= 7) return a_l1a_ChannelText[CH_SD4];
  if (type < 1 || type > 3) return a_l1a_ChannelText[CH_NA];
  // Data on any traffic channel: by rate.
  if (mode >= 4 && mode <= 6) return a_l1a_ChannelText[CH_D24 + (mode - 4)];
  if (type == 1 && mode <= 3) return a_l1a_ChannelText[CH_SIO + mode];
  if (type == 2 && mode == 1) return a_l1a_ChannelText[CH_HR];
  if (type == 2 && mode == 3) return a_l1a_ChannelText[CH_AHR];
  return a_l1a_ChannelText[CH_NA];
}

u8 l1a14_11SdcchComb() { return s_l1s_Ftm.SdcchCombined_DBG; }

const char* l1a14_12LastEvent() {
  const u8 e = s_l1a_Dbg.LastEvent;
  return e < 11 ? a_l1a_EventText[e] : L1A_FTM_EVENT_NONE;
}

u8 l1s20_0TxPower() { return v_l1a_Mode == L1A_FTM_DEDICATED ? s_l1s_Ftm.TxPower_DBG : L1A_FTM_NONE8; }
u16 l1s20_1RLTC() { return v_l1a_Mode == L1A_FTM_TRANSFER ? L1A_FTM_NONE16 : s_l1s_Ftm.RLTC_DBG; }
u8 l1s20_2OrderedTa() { return s_l1s_Ftm.OrderedTa_DBG == L1A_FTM_TA_NONE ? L1A_FTM_NONE8 : s_l1s_Ftm.OrderedTa_DBG; }
u16 l1s20_3TCHFreq() { return v_l1a_Mode == L1A_FTM_DEDICATED ? s_l1s_Ftm.TchFreq_DBG : L1A_FTM_NONE16; }

void l1a2_30DisplayAFC(char (&pp_Text)[L1A_AFC_LINE_CHARS + 1]) {
  // Read once: the AFC loop may write while the line is built.
  const t_l1s_AfcDisplay a = s_l1s_AfcDisplay;
  char* p = pp_Text;
  if (a.DeltaF == L1A_FTM_NO_DELTAF) {
    const char stars[] = " ****  ****";
    for (int i = 0; i < 11; ++i) p[i] = stars[i];
  } else {
    l1a14_Field(p, a.DeltaF);
    p[5] = ' ';
    l1a14_Field(p + 6, a.AdjustFoi);
  }
  l1a14_Field(p + 11, a.CumFoi);
  p[16] = ' ';
  l1a14_Field(p + 17, a.NbAfcCorr);
  p[L1A_AFC_LINE_CHARS] = '\0';
}
