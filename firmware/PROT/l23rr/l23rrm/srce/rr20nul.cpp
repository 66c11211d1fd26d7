// RR not active: activation by MM.
#include <cstring>

#include "hkbd.h"
#include "l23lint.h"
#include "rrhdl.h"
#include "rtkconf.h"
#include "tra.h"

T_rrm_SaveBaList s_rrm_SaveBaList = {{}, RRM_NO_ARFCN, {RRM_NO_ARFCN}};
u8 v_rrm_FastPwr = 0;
u8 v_rrm_BaListNoService = 0;
u16 v_rrm_LastReqArfcn = RRM_NO_ARFCN;

t_RtkState rr20_01Null_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  T_rr_act_req req;
  std::memset(&req, 0, sizeof req);
  // A short request (outside input of MM's making) is read as far as it goes; the rest stays 0.
  const u16 total = p_rrm_InFsmMsgPtr->s_MsgHeader.v_Length;
  const u16 body = total > RRM_HEADER_LENGTH ? static_cast<u16>(total - RRM_HEADER_LENGTH) : 0;
  std::memcpy(&req, rrm_Body(p_rrm_InFsmMsgPtr), body < sizeof req ? body : sizeof req);

  // 1. Bands and data, MS mode, the requested PLMN.
  rrm60_52InitSupportedFreqBand();
  rrm60_22Init();
  v_rrm_MsMode = req.ms_mode;
  rrm54_18NewPlmn();
  // 2. The SIM's BCCH list with the last serving cell.
  std::memcpy(s_rrm_SaveBaList.ba, req.neighbor_cell, sizeof s_rrm_SaveBaList.ba);
  s_rrm_SaveBaList.camped_arfcn = lint02_05ReadLastServingCell();
  if (IsTraceEnable()) {
    tra1_2TraceApplOutput(PROCESS_RR, 0, 255, reinterpret_cast<const u8*>("RR_ACT_REQ BA list"),
                          static_cast<s16>(sizeof s_rrm_SaveBaList), &s_rrm_SaveBaList);
  }
  // 3. A fast scan over the stored list when it has carriers and a PLMN is requested.
  if (rrm54_01BaListFound() && !rrm54_19NoPlmnReq()) {
    v_rrm_FastPwr = 1;
    v_rrm_BaListNoService = 1;
  } else {
    v_rrm_FastPwr = 0;
    rrm_ClearIdleBaList();
  }
  // 4. No copies of key presses until a periodic search runs.
  rrm51_ClearKeypadFlag();
  // 5. The last serving cell first, else a power scan.
  if (req.reconf != 0 && s_rrm_SaveBaList.camped_arfcn != RRM_NO_ARFCN) {
    s_rrm_Flags.reconf = 1;
    rrm_SetOnlyCell(s_rrm_SaveBaList.camped_arfcn);
    v_rrm_LastReqArfcn = s_rrm_SaveBaList.camped_arfcn;
    rrm52_13CreIsBcchReq(3);
  } else {
    rrm52_18CrePowerReq(0);
  }
  return nullptr;
}
