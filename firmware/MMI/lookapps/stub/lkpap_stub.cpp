// The indications application's battery and field step, a stand-in until the module is built:
// the phone-parameter supervisor's status indication keeps the battery level, charging, the
// low-battery flag and the field strength, and its chain sets the battery and signal icons of the
// indicator bar by them.
#include <cstring>

#include "basictypes.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkpap.h"
#include "spvcomi.h"
#include "upv0fct.h"

namespace {

u8 v_Pre_Incharge = 0, v_newBatt_chk = 0;
constexpr u8 kCharging = 1, kLowDue = 99;

void Status(const void* pp_In) {
  const auto* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr || upv_BodyLen(m) < sizeof(t_spp_StatusInd)) return;
  t_spp_StatusInd s;
  std::memcpy(&s, upv_Body(m), sizeof s);
  const u8 was = gv_InCharge;
  gv_InCharge = s.v_InCharge;
  gv_LowBattery = s.v_LowBattery;
  gv_full_charge_reached = s.v_FullCharge;
  gv_FieldStrength = s.v_FieldStrength;
  if (s.v_BatLevel == PAP_LEVEL_UNKNOWN) return;
  if (s.v_BatLevel != gv_BatLevel || gv_InCharge != 0 || gv_full_charge_reached != 0) {
    gv_BatLevel = s.v_BatLevel;
    v_newBatt_chk = 1;
    if (gv_LowBattery != 0) v_lowAlert_chk = 0;
    if (was == 0 && gv_InCharge == kCharging) v_Pre_Incharge = 1;
  }
  if (gv_InCharge == 0 && v_Pre_Incharge != 0) {  // a charge has ended
    v_Pre_Incharge = 0;
    v_newBatt_chk = 1;
    if (gv_LowBattery == 1 && gv_BatLevel == 0) v_lowAlert_chk = 0;
  }
}

}  // namespace

void pap0_0init() {
  gv_BatLevel = PAP_LEVEL_UNKNOWN;
  gv_InCharge = v_Pre_Incharge = gv_LowBattery = gv_FieldStrength = gv_full_charge_reached = v_newBatt_chk = 0;
  v_lowAlert_chk = 0;
}

void pap0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == PAP_IP_STATUS) Status(v_inparam);
}

bool pap0_4if(void*, const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case PAP_IF_FIELD_BELOW:
      return a3 > gv_FieldStrength;
    case PAP_IF_LEVEL_IS:
      return gv_BatLevel == a3;
    case PAP_IF_LEVEL_BELOW:
      return a3 > gv_BatLevel;
    case PAP_IF_LOW_IS:
      return gv_LowBattery == a3;
    case PAP_IF_CHARGE_IS:
      return gv_InCharge == a3;
    case PAP_IF_FULL_CHARGE:
      return gv_full_charge_reached != 0;
    case PAP_IF_NEW_STATE_IS: {
      if (v_newBatt_chk != 0 && gv_LowBattery == 1) gv_LowBattery = kLowDue;
      const bool r = v_newBatt_chk == a3 && gv_InCharge == 0;
      v_newBatt_chk = 0;
      return r;
    }
    default:  // the charger start and a running registration are not the stand-in's: false
      return false;
  }
}

namespace {
constexpr u16 kCall = 1;
constexpr u8 kOn = 1, kFlash = 2;
// The icon events of the indicator bar: battery steps and signal bars.
constexpr u8 kBatEmptyEvent = 0, kBatLowEvent = 1, kBatHalfEvent = 2, kBatFullEvent = 3, kNoField = 5;
const t_mcc kNothing[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
#define PAP_ICON(name, event, state) \
  const t_mcc name[] = {{MCC_ICON, event, state, 0, 0, nullptr, 0}, {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
PAP_ICON(kBatFullOn, kBatFullEvent, kOn)
PAP_ICON(kBatFullFlash, kBatFullEvent, kFlash)
PAP_ICON(kBatEmptyFlash, kBatEmptyEvent, kFlash)
PAP_ICON(kBatLowOn, kBatLowEvent, kOn)
PAP_ICON(kBatHalfOn, kBatHalfEvent, kOn)
PAP_ICON(kField0, kNoField, kOn)
PAP_ICON(kField1, kNoField + 1, kOn)
PAP_ICON(kField2, kNoField + 2, kOn)
PAP_ICON(kField3, kNoField + 3, kOn)
PAP_ICON(kField4, kNoField + 4, kOn)
PAP_ICON(kField5, kNoField + 5, kOn)
PAP_ICON(kField6, kNoField + 6, kOn)
#undef PAP_ICON

// The battery icon: nothing without a new state unless charging; full, charging and suspended
// show the full picture (flashing while charging), a low battery due the empty one flashing,
// else the level's picture (the levels 0, 5, ..., 20 of the battery manager).
const t_mcc mcc_pap_battery_level[] = {
    {MCC_IF, SG_PAP, PAP_IF_NEW_STATE_IS, 0, kCall, kNothing, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FULL_CHARGE, 0, kCall, kBatFullOn, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_CHARGE_IS, 1, kCall, kBatFullFlash, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_CHARGE_IS, 2, kCall, kBatFullFlash, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_LOW_IS, kLowDue, kCall, kBatEmptyFlash, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_LEVEL_BELOW, 10, kCall, kBatLowOn, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_LEVEL_BELOW, 15, kCall, kBatHalfOn, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_LEVEL_BELOW, 20, kCall, kBatFullOn, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_LEVEL_IS, 20, kCall, kBatFullOn, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
// The signal bars by the field strength (RXLEV 0..63): none below 8, then one bar per step.
const t_mcc mcc_pap_field_strength[] = {
    {MCC_IF, SG_PAP, PAP_IF_CHARGER_START, 0, kCall, kNothing, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_REGISTERING, 0, kCall, kNothing, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 8, kCall, kField0, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 15, kCall, kField1, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 20, kCall, kField2, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 25, kCall, kField3, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 30, kCall, kField4, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 35, kCall, kField5, 0},
    {MCC_ELSEIF, SG_PAP, PAP_IF_FIELD_BELOW, 64, kCall, kField6, 0},
    {MCC_ELSE, 0, 0, 0, kCall, kField0, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};
}  // namespace

// The status indication's chain: the step, the battery icon, the signal bars, exit.
const t_mcc lkapp_pap_bat_field_status_ind[] = {
    {MCC_IP, SG_PAP, PAP_IP_STATUS, 0, 0, nullptr, 0},
    {MCC_CALL, 0, 0, 0, 0, mcc_pap_battery_level, 0},
    {MCC_CALL, 0, 0, 0, 0, mcc_pap_field_strength, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
