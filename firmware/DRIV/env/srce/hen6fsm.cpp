// State tables of ENV and CYC.
#include "basictypes.h"
#include "hen_priv.h"

// A message the state takes without doing anything.
static const t_OperationDescriptor* hen6_0Ignore(t_RtkObject*) { return nullptr; }

// In s_env_Switch_Off every message ENV knows is ignored; others are reported.
static const t_OperationDescriptor* hen6_1IgnoreKnown(t_RtkObject* pp_Obj) {
  // The entries are types that have no row of their own in s_env_Switch_Off, because this function
  // serves the default row of that table. HACD_PLUG_IN_IND and 0x0A20 are absent for that reason.
  // A new type that may still reach ENV during switch-off has to be added here, or it ends in
  // hen5_109SemError.
  static constexpr u16 a_Known[] = {HARI_ENV_ONKEY_IND,
                                    HARI_ENV_LOWVOLT_IND,
                                    MOBI_ENV_SWITCHOFF_REQ,
                                    MOBI_ENV_COM_START_REQ,
                                    MOBI_ENV_COM_END_REQ,
                                    MOBI_ENV_RADIO_ON_REQ,
                                    MOBI_ENV_RADIO_OFF_REQ,
                                    MOBI_ENV_KEYLOCK_IND,
                                    HACD_PLUG_OUT_IND,
                                    HACD_REMOTE_HEADSET_IND,
                                    HACD_OFFPLUGGED_NO_CHARGER_IND,
                                    MOBI_HBAT_CHARGE_LEVEL_IND,
                                    MOBI_HBAT_WRONG_CHARGER_PLUGGED_IND,
                                    MOBI_HBAT_BATT_EXIST_IND,
                                    MOBI_HBAT_BATTERY_LOW_IND,
                                    APPI_ENV_EGSTO_SYNC_IND,
                                    ENV_HW_MODULE_TEST_REQ,
                                    PART_TEST_IN_LINE_IND,
                                    0x0A1E,
                                    0x0A1F,
                                    0x0A22,
                                    0x0A2D,
                                    0x0A2F};
  // Messages and timers are compared in one number range: a message gives its operation type, a
  // timer the low 16 bits of its id. Other objects become 0xFFFF, which is not an entry of the
  // list, so they are reported. An expired timer 0x0A1E, for example, is found in the list and
  // ignored.
  u16 v_Type = mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_MESSAGE ? mc_rtk_Message(pp_Obj)->v_OperationType
               : mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_TIMER ? static_cast<u16>(mc_rtk_TimerId(pp_Obj))
                                                            : 0xFFFF;
  // The first match ends the search, so the order of the entries has no effect.
  for (u16 v_Known : a_Known)
    if (v_Known == v_Type) return nullptr;
  // The result of the error handler is handed on unchanged, so an unknown event ends here just as
  // in the tables that name hen5_109SemError in their default row.
  return hen5_109SemError(pp_Obj);
}

// Plug changes that s_env_Wake_Up names in its save row instead of handling them. Without their
// entries here they would fall to that table's default row and be reported as errors. Both
// switched-on states have rows of their own for the two messages. 0xFFFF closes the list and has
// to stay last.
static const t_OperationType a_hen_SavedInWakeUp[] = {HACD_PLUG_IN_IND, HACD_PLUG_OUT_IND, 0xFFFF};

// HARI_ENV_INIT_ON_REQ carries on in this table, while the TAT and SSITT requests name another
// table as the following state. The same confirmations, such as MOBI_FMM_INIT_PARAM_CNF, therefore
// meet different handlers depending on the kind of start. CYC_READ_PA_IDENT_CNF comes from the CYC
// process, which sends it from hen7_21ReadBlockCnf. Only the block-read and battery-init
// confirmations leave the choice of the next state to their handlers.
const t_OperationDescriptor s_env_Init[] = {
    RTK_ROW(HARI_ENV_INIT_ON_REQ, hen1_01InitOnReq, nullptr),
    RTK_ROW(HARI_ENV_INIT_ERROR_REQ, hen1_02InitErrorReq, nullptr),
    RTK_ROW(HARI_ENV_INIT_TAT_REQ, hen1_04InitTATReq, s_env_MobileTAT),
    RTK_ROW(HARI_ENV_INIT_SSITT_REQ, hen1_05InitSSITTReq, s_env_MobileSSITT),
    RTK_ROW(MOBI_FMM_INIT_PARAM_CNF, hen1_07InitParamSettingsCnf, nullptr),
    RTK_ROW(CYC_READ_PA_IDENT_CNF, hen1_09SemMobiPrmInitAllExceptStgCnf, nullptr),
    RTK_ROW(MOBI_MIS_MEDIUM_MANAGER_INIT_CNF, hen1_27AppServicesInit, nullptr),
    RTK_ROW(MOBI_ENV_MEA_INIT_RSP, hen1_13SemPrmReadBlockReq, nullptr),
    RTK_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, hen1_11SemPrmReadBlockCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_HBAT_INIT_CNF, hen1_12SemHbatInitCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_HBAT_CHARGE_LEVEL_IND, hen2_10ChargeLevelInd, nullptr),
    RTK_ROW(0x0A20, hen3_06PowerCut, nullptr),
    RTK_ROW(0x0A1F, hen4_09DefenseReconfTim, nullptr),
    RTK_ROW(HARI_ENV_ONKEY_IND, hen6_0Ignore, nullptr),
    RTK_ROW(MOBI_HBAT_BATT_EXIST_IND, hen6_0Ignore, nullptr),
    RTK_ROW(HACD_OFFPLUGGED_NO_CHARGER_IND, hen6_0Ignore, nullptr),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// No row here names a following state, not even the one for MOBI_ENV_SWITCHOFF_REQ, which has its
// own handler instead of the hen3_05SemSwitchOffFMMReq used when the mobile is on. Communication
// start and end also have their own handlers, but the radio requests and 0x0A22 share theirs with
// the switched-on states, so a change to hen4_04RadioOnReq, hen4_05RadioOffReq or
// hen4_06RadioOffTim affects both modes.
const t_OperationDescriptor s_env_MobileTAT[] = {
    RTK_ROW(MOBI_FMM_INIT_PARAM_CNF, hen1_14TatParamCnf, nullptr),
    RTK_ROW(CYC_READ_PA_IDENT_CNF, hen1_15SemMobiPrmInitParam_MobileTAT, nullptr),
    RTK_ROW(MOBI_MIS_MEDIUM_MANAGER_INIT_CNF, hen1_27AppServicesInit, nullptr),
    RTK_ROW(MOBI_ENV_MEA_INIT_RSP, hen1_26EndSemMobiPrmInitParam_MobileTAT, nullptr),
    RTK_ROW(TAT_ENV_ACTIVATION_IND, hen1_17TatActivationInd, nullptr),
    RTK_ROW(L1C_INIT_TAT_CNF, hen1_16SemL1CInitTATCnf, nullptr),
    RTK_ROW(MOBI_ENV_START_AUTO_HANG_ON_RSP, hen4_11AutoHangOnRsp, nullptr),
    RTK_ROW(MOBI_ENV_SWITCHOFF_REQ, hen3_14SwitchOffAuthorizedInTAT, nullptr),
    RTK_ROW(MOBI_ENV_RADIO_ON_REQ, hen4_04RadioOnReq, nullptr),
    RTK_ROW(MOBI_ENV_RADIO_OFF_REQ, hen4_05RadioOffReq, nullptr),
    RTK_ROW(0x0A22, hen4_06RadioOffTim, nullptr),
    RTK_ROW(ENV_START_COM_TAT_REQ, hen4_07SemEnvStartComTATReq, nullptr),
    RTK_ROW(MOBI_ENV_COM_START_REQ, hen4_12TatComStartReq, nullptr),
    RTK_ROW(MOBI_ENV_COM_END_REQ, hen4_13TatComEndReq, nullptr),
    RTK_ROW(HACD_PLUG_IN_IND, hen6_0Ignore, nullptr),
    RTK_ROW(HACD_PLUG_OUT_IND, hen6_0Ignore, nullptr),
    RTK_ROW(HACD_REMOTE_HEADSET_IND, hen6_0Ignore, nullptr),
    RTK_ROW(HACD_OFFPLUGGED_NO_CHARGER_IND, hen6_0Ignore, nullptr),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// The start sequence ends here with MOBI_ENV_MEA_INIT_RSP, which is ignored, whereas s_env_Init
// goes on to read parameter blocks on the same message. Everything outside the three rows is
// reported, a CYC_READ_PA_IDENT_CNF included, so a handler used in this mode must not ask for the
// amplifier identity without a new row.
const t_OperationDescriptor s_env_MobileSSITT[] = {
    RTK_ROW(MOBI_FMM_INIT_PARAM_CNF, hen1_19SemMobiPrmInitParamCnf_MobileSSITT, nullptr),
    RTK_ROW(MOBI_MIS_MEDIUM_MANAGER_INIT_CNF, hen1_27AppServicesInit, nullptr),
    RTK_ROW(MOBI_ENV_MEA_INIT_RSP, hen6_0Ignore, nullptr),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// MOBI_ENV_SWITCHOFF_REQ is the only row that can lead to another state through its handler. The
// on-key is ignored here, although the switched-on states act on it, while low voltage is treated
// as it is there. The save row covers the two plug messages and stands before the default row,
// which takes whatever is left.
const t_OperationDescriptor s_env_Wake_Up[] = {
    RTK_ROW(MOBI_HBAT_CHARGE_LEVEL_IND, hen2_10ChargeLevelInd, nullptr),
    RTK_ROW(HARI_ENV_LOWVOLT_IND, hen3_03LowVoltage, nullptr),
    RTK_ROW(MOBI_HBAT_BATTERY_LOW_IND, hen3_03LowVoltage, nullptr),
    RTK_ROW(MOBI_ENV_SWITCHOFF_REQ, hen3_05SemSwitchOffFMMReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(0x0A1F, hen4_09DefenseReconfTim, nullptr),
    RTK_ROW(HARI_ENV_ONKEY_IND, hen6_0Ignore, nullptr),
    RTK_ROW(HACD_OFFPLUGGED_NO_CHARGER_IND, hen6_0Ignore, nullptr),
    RTK_SAVE_ROW(a_hen_SavedInWakeUp),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// Rows shared by both switched-on states.
static const t_OperationDescriptor s_env_OnCommon[] = {
    RTK_ROW(MOBI_HBAT_CHARGE_LEVEL_IND, hen2_10ChargeLevelInd, nullptr),
    RTK_ROW(HACD_REMOTE_HEADSET_IND, hen2_14RemoteHeadsetInd, nullptr),
    RTK_ROW(0x0A25, hen3_06PowerCut, nullptr),
    RTK_ROW(0x0A1E, hen3_02EnvOnkeyTim, nullptr),
    RTK_ROW(0x0A22, hen4_06RadioOffTim, nullptr),
    RTK_ROW(0x0A1F, hen4_09DefenseReconfTim, nullptr),
    RTK_ROW(0x0A2D, hen3_24DelaySwitchOff, nullptr),
    RTK_ROW(0x0A2F, hen4_10EnvAutoAnswer, nullptr),
    RTK_ROW(HARI_ENV_LOWVOLT_IND, hen3_03LowVoltage, nullptr),
    RTK_ROW(MOBI_HBAT_BATTERY_LOW_IND, hen3_03LowVoltage, nullptr),
    RTK_ROW(HARI_ENV_ONKEY_IND, hen3_04OnkeyInd_MobileOn, nullptr),
    RTK_ROW(APPI_ENV_EGSTO_SYNC_IND, hen3_25ForbidOnkeyInd, nullptr),
    RTK_ROW(MOBI_ENV_SWITCHOFF_REQ, hen3_05SemSwitchOffFMMReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_ENV_COM_START_REQ, hen4_02EnvComStartReq, nullptr),
    RTK_ROW(MOBI_ENV_COM_END_REQ, hen4_03EnvComEndReq, nullptr),
    RTK_ROW(MOBI_ENV_RADIO_ON_REQ, hen4_04RadioOnReq, nullptr),
    RTK_ROW(MOBI_ENV_RADIO_OFF_REQ, hen4_05RadioOffReq, nullptr),
    RTK_ROW(ENV_HW_MODULE_TEST_REQ, hen3_20ModuleTestReq, nullptr),
    RTK_ROW(PART_TEST_IN_LINE_IND, hen3_27ModuleTestStep, nullptr),
    RTK_ROW(MOBI_ENV_KEYLOCK_IND, hen4_08KeylockInd, nullptr),
    RTK_ROW(HACD_OFFPLUGGED_NO_CHARGER_IND, hen6_0Ignore, nullptr),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// The rows above the continue row are the ones that differ from s_env_OnPlugged; the rest comes
// from s_env_OnCommon. That shared table ends with its own default row, so none is needed here,
// and the continue row has to stay last. Wrong-charger and battery-exist messages have no row in
// either table and are therefore reported in this state.
const t_OperationDescriptor s_env_OnUnplugged[] = {
    RTK_ROW(HACD_PLUG_IN_IND, hen2_03PlugInOnUnplugged, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HACD_PLUG_OUT_IND, hen2_05PlugOut, nullptr),
    RTK_CONTINUE_ROW(s_env_OnCommon),
};

// This mirrors s_env_OnUnplugged: here the plug-out may change the state through its handler,
// while a further plug-in stays in it. Wrong-charger and battery-exist messages and 0x0A2B are
// handled only on this side, so a row meant for both switched-on states belongs in s_env_OnCommon
// instead.
const t_OperationDescriptor s_env_OnPlugged[] = {
    RTK_ROW(HACD_PLUG_IN_IND, hen2_04PlugIn, nullptr),
    RTK_ROW(HACD_PLUG_OUT_IND, hen2_06PlugOutOnPlugged, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_HBAT_WRONG_CHARGER_PLUGGED_IND, hen2_11WrongChargerInd, nullptr),
    RTK_ROW(MOBI_HBAT_BATT_EXIST_IND, hen2_12BattExistInd, nullptr),
    RTK_ROW(0x0A2B, hen3_06PowerCut, nullptr),
    RTK_CONTINUE_ROW(s_env_OnCommon),
};

// The on-key starts the mobile from here, and hen1_21Init_Start_OnPlugged picks the next state.
// Late traces of a switch-off, namely MOBI_ENV_SWITCHOFF_REQ, 0x0A24 and MOBI_FMM_SWITCH_OFF_CNF,
// are ignored. The last two would cut the power in s_env_Switch_Off, so their rows must not be
// copied from there. This table does not continue in s_env_OnCommon, so a row added there has no
// effect here.
const t_OperationDescriptor s_env_OffPlugged[] = {
    RTK_ROW(HACD_PLUG_IN_IND, hen2_04PlugIn, nullptr),
    RTK_ROW(HACD_PLUG_OUT_IND, hen2_07PlugOutMobileOffPlugged, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_HBAT_WRONG_CHARGER_PLUGGED_IND, hen2_11WrongChargerInd, nullptr),
    RTK_ROW(MOBI_HBAT_CHARGE_LEVEL_IND, hen2_10ChargeLevelInd, nullptr),
    RTK_ROW(0x0A1E, hen3_02EnvOnkeyTim, nullptr),
    RTK_ROW(HARI_ENV_ONKEY_IND, hen1_21Init_Start_OnPlugged, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(0x0A1F, hen4_09DefenseReconfTim, nullptr),
    RTK_ROW(0x0A2B, hen3_06PowerCut, nullptr),
    RTK_ROW(MOBI_HBAT_BATT_EXIST_IND, hen2_12BattExistInd, nullptr),
    RTK_ROW(HACD_OFFPLUGGED_NO_CHARGER_IND, hen2_13NoChargerOffPlugged, nullptr),
    RTK_ROW(HACD_REMOTE_HEADSET_IND, hen6_0Ignore, nullptr),
    RTK_ROW(MOBI_ENV_SWITCHOFF_REQ, hen6_0Ignore, nullptr),
    RTK_ROW(0x0A24, hen6_0Ignore, nullptr),
    RTK_ROW(MOBI_FMM_SWITCH_OFF_CNF, hen6_0Ignore, nullptr),
    RTK_DEFAULT_ROW(hen5_109SemError, nullptr),
};

// Whichever comes first, the store's MOBI_FMM_SWITCH_OFF_CNF or one of 0x0A20, 0x0A24 and 0x0A25,
// leads to hen3_06PowerCut, so the power cut does not depend on the confirmation alone. 0x0A2B
// goes to a plug-out handler here, although it cuts the power in both plugged states.
const t_OperationDescriptor s_env_Switch_Off[] = {
    RTK_ROW(0x0A20, hen3_06PowerCut, nullptr),
    RTK_ROW(0x0A24, hen3_06PowerCut, nullptr),
    RTK_ROW(0x0A25, hen3_06PowerCut, nullptr),
    RTK_ROW(MOBI_FMM_SWITCH_OFF_CNF, hen3_06PowerCut, nullptr),
    RTK_ROW(0x0A2B, hen2_071PlugOutMobileOffPlugged, nullptr),
    RTK_ROW(HACD_PLUG_IN_IND, hen2_08PlugInSwitchOff, nullptr),
    RTK_DEFAULT_ROW(hen6_1IgnoreKnown, nullptr),
};

// Each row passes nullptr as the following state and the CYC handlers return nullptr, so CYC works
// with this single table and keeps its condition in variables. Requests and timers may share a
// handler: 0x0956 runs hen7_50StartRadioTemp again, which makes the measurement periodic, and both
// 0x0926 and 0x0936 end in hen7_84MainlightTim. MOBI_FMM_READ_BLOCKNAME_CNF serves two blocks,
// which its handler tells apart by name.
const t_OperationDescriptor s_env_CycProc[] = {
    RTK_ROW(CYC_READ_PA_IDENT_REQ, hen7_20ReadPaIdentReq, nullptr),
    RTK_ROW(CYC_START_RADIO_TEMP_TIMER_REQ, hen7_50StartRadioTemp, nullptr),
    RTK_ROW(CYC_STOP_RADIO_TEMP_TIMER_REQ, hen7_51StopRadioTemp, nullptr),
    RTK_ROW(MOBI_HA2D_READ_CNF, hen7_52RadioTempCnf, nullptr),
    RTK_ROW(MOBI_HA2D_READ_ERR, hen7_53RadioTempErr, nullptr),
    RTK_ROW(HARI_CYC_SWITCH_OFF_AVDDSS_REQ, hen7_54SwitchOffAvddss, nullptr),
    RTK_ROW(MOBI_CYC_KEY_BACKLIGHT_REQ, hen7_15KeyBacklightReq, nullptr),
    RTK_ROW(MOBI_CYC_ACTIVE_BACKLIGHT_REQ, hen7_12SemMobiCycActiveBacklightReq, nullptr),
    RTK_ROW(MOBI_CYC_DEACTIVE_BACKLIGHT_REQ, hen7_14DeactiveBacklightReq, nullptr),
    RTK_ROW(MOBI_CYC_ACTIVE_MAINLIGHT_REQ, hen7_82SemMobiCycActiveMainlightReq, nullptr),
    RTK_ROW(MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, hen7_86DeactiveMainlightReq, nullptr),
    RTK_ROW(MOBI_CYC_ACTIVE_MAINDIMMING_REQ, hen7_87ActiveMainDimmingReq, nullptr),
    RTK_ROW(MOBI_ENV_LCDON_INCALL_REQ, hen7_88LcdOnIncallReq, nullptr),
    RTK_ROW(CYC_DEBUG_REQ, hen7_23DebugReq, nullptr),
    RTK_ROW(CYC_DEBUG_ERROR_REQ, hen7_24DebugErrorReq, nullptr),
    RTK_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, hen7_21ReadBlockCnf, nullptr),
    RTK_ROW(RTK_OP_EVENTS, hen7_61KeyLockExpired, nullptr),
    RTK_ROW(0x0916, hen7_13BacklightTim, nullptr),
    RTK_ROW(0x0926, hen7_84MainlightTim, nullptr),
    RTK_ROW(0x0936, hen7_84MainlightTim, nullptr),
    RTK_ROW(0x092E, hen7_83MainlightOnDelayTim, nullptr),
    RTK_ROW(0x093E, hen7_85DimTim, nullptr),
    RTK_ROW(0x0956, hen7_50StartRadioTemp, nullptr),
    RTK_ROW(0x095E, hen7_25DebugTim, nullptr),
    RTK_ROW(CYC_TIM_SLEEP_CALIB, hen7_55EndSleepCalibration, nullptr),
    RTK_DEFAULT_ROW(hen7_99SemCycError, nullptr),
};
