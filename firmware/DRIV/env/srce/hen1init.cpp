// ENV: power-on modes and the start sequence, one confirmation at a time.
#include "din3def.h"
#include "basictypes.h"
#include <cstring>

#include "dinhw.h"
#include "hen_priv.h"

u8 v_env_InitType;
u8 v_env_PhaseSwitchoff;
u8 v_env_OnkeyInhibition;
u8 v_hen_PowerOn_OffPlugged;
u8 v_hen_LcdPresent;
u8 v_hen_CRTPActivated;
u8 v_hacd_BackchargingState;

static constexpr u32 HEN_SETTINGS_MASK = 0x00008000;
static constexpr u32 HEN_OTHER_SECTIONS_MASK = 0x1FFF7FFF;
static constexpr u32 HEN_ALL_SECTIONS_MASK = 0x1FFFFFFF;
static constexpr u8 PMU_REG_START = 0x2B;

static const u8* hen1_0Body(t_RtkObject* pp_Obj) { return reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1); }

static void hen1_31KickWatchdog() { din3_KickWatchdog(); }

// Common preamble of every start request; the steps listed are run.
static void hen1_32Preamble(bool v_InitMasks, bool v_InitRegisters) {
  din2_2EnableInterrupt(0x1700);
  hw_write8(DIN_I2C_CONTROL, static_cast<u8>(hw_read8(DIN_I2C_CONTROL) & ~DIN_I2C_RESET_LINE));
  hw_write8(DIN_I2C_CONTROL, static_cast<u8>(hw_read8(DIN_I2C_CONTROL) | DIN_I2C_RESET_LINE));
  if (v_InitMasks) heci0_0InitReq(HEN_SEM, HEN_PROC);
  if (v_InitRegisters) dpc_0InitQMB4418x(HEN_PROC, HEN_SEM);
}

static void hen1_33SetFlags(bool v_On, bool v_Plugged, bool v_Alarm) {
  hen_SetMobileFlag(ENV_MOBILE_ON, v_On);
  hen_SetMobileFlag(ENV_PLUGGED, v_Plugged);
  hen_SetMobileFlag(ENV_ALARM_WAKEUP, v_Alarm);
}

static void hen1_34AskParameters(u8 v_Mode, u32 v_Mask) {
  hen_SendByte(HEN_PROC, PROCESS_FMM, MOBI_FMM_INIT_START_MODE_IND, v_Mode);
  hen_SendU32(HEN_PROC, PROCESS_FMM, MOBI_FMM_INIT_PARAM_REQ, v_Mask);
}

static void hen1_35DspAndSupply() {
  hen1_31KickWatchdog();
  DSP7_0InitAll(0);
  // The PMU library asks the set-up record whether the analog supply goes off when
  // its last requester lets it go.
  dpc_InstallSupplyManagement(hen_SetupAvddssManagement);
  dpc_2AVDDSSON(HEN_PROC, HEN_SEM, 0x10);
  for (u8 v_Level = 0; v_Level < 4; ++v_Level) BAI2_0ReadADCLevel(v_Level);
  hen1_31KickWatchdog();
}

static void hen1_36PulseSimLine() {
  u16 v_Port = hw_read16(DIN_PORT_OUT);
  hw_write16(DIN_PORT_OUT, static_cast<u16>(v_Port & ~0x1000));
  hw_write16(DIN_PORT_OUT, static_cast<u16>(v_Port | 0x1000));
}

void hen1_30PowerSavingDefaults(bool v_KeepStartBit) {
  u32 v_Saved = mc_rtk_save_disable_int();
  v_dpw_FrameInterruptInSleep = 1;
  v_dpw_AskedSleepTime = 0xFFFF;
  v_dpw_DSPSleep = 1;
  v_dpw_SleepBitField = 1 | (v_KeepStartBit ? (v_dpw_SleepBitField & 0x1000) : 0);
  mc_rtk_restore_int(v_Saved);
}

// ---- Start requests -------------------------------------------------------------------

const t_OperationDescriptor* hen1_01InitOnReq(t_RtkObject*) {
  gv_MainContrastLevel = 3;
  hen1_32Preamble(false, true);
  (void)hw_read16(DIN_RESET_POWER_CTRL);
  u8 a_Status[2];
  heci1_5ReadRegister(HEN_SEM, HEN_PROC, HECI_REG_STATUS0, a_Status, 2);
  (void)hen_ReadPmu(HECI_REG_CONTROL);
  hen_WritePmu(PMU_REG_START, 1);
  switch (v_din_PowerOnCause) {
    case 1:
      v_env_InitType = HEN_INIT_ONKEY;
      hen1_33SetFlags(true, false, false);
      break;
    case 2:
      v_env_InitType = HEN_INIT_WAKEUP;
      v_MMI_InitCause = 2;
      hen1_33SetFlags(true, false, true);
      break;
    case 3:
      v_env_InitType = HEN_INIT_WATCHDOG;  // the mobile state is kept from before the reset
      break;
    case 4:
      v_env_InitType = HEN_INIT_CHARGER;
      v_MMI_InitCause = 4;
      hen1_33SetFlags(false, true, false);
      break;
    case 6:
      v_env_InitType = HEN_INIT_OTHER;
      hen1_33SetFlags(true, false, false);
      break;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING, HEN_ERR_UNKNOWN_CAUSE);
      heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_CONTROL, 0x01, 1);
      break;
  }
  hen1_34AskParameters(0, HEN_SETTINGS_MASK);
  return nullptr;
}

const t_OperationDescriptor* hen1_02InitErrorReq(t_RtkObject*) {
  hen1_32Preamble(true, true);
  hen_WritePmu(PMU_REG_START, 1);
  v_env_InitType = HEN_INIT_ERROR;
  hen1_34AskParameters(0, HEN_SETTINGS_MASK);
  return nullptr;
}

const t_OperationDescriptor* hen1_04InitTATReq(t_RtkObject*) {
  hen1_32Preamble(true, true);
  u8 a_Status[3];
  heci1_5ReadRegister(HEN_SEM, HEN_PROC, HECI_REG_STATUS0, a_Status, 3);
  hen_WritePmu(PMU_REG_START, 1);
  u8 v_Present = 0;
  hi2c3_2SendTestSlavePresenceReq(HEN_LCD_PRESENCE_SEM, HEN_PROC, 0x78, &v_Present);
  v_hen_LcdPresent = v_Present == 1 ? 1 : 0;
  v_MMI_InitCause = 7;
  lcd_MainInit();
  lcd_InitScreen();
  dpc_60MainlightOn(3, HEN_SEM, HEN_PROC);
  hw_write16(DIN_POWER_MODE, static_cast<u16>(hw_read16(DIN_POWER_MODE) | DIN_POWER_MODE_KEYLIGHT));
  dpc_53KeyBacklightOn(HEN_SEM, HEN_PROC);
  hen_StartTimer(HEN_PROC, HEN_TIM_TAT_GUARD, 3251, 109);
  v_env_InitType = HEN_INIT_ONKEY;
  hen1_33SetFlags(true, false, false);
  hw_write16(DIN_EMC_CS3, 0x0603);
  hen1_34AskParameters(1, HEN_ALL_SECTIONS_MASK);
  return nullptr;
}

const t_OperationDescriptor* hen1_05InitSSITTReq(t_RtkObject*) {
  hen1_32Preamble(true, false);
  hen_WritePmu(PMU_REG_START, 1);
  v_env_InitType = HEN_INIT_ONKEY;
  hen1_33SetFlags(true, false, false);
  hen1_34AskParameters(1, HEN_ALL_SECTIONS_MASK);
  return nullptr;
}

// ---- Start sequence of the normal and error starts --------------------------------------

// A confirmation of the sequence before any start request belongs to no
// start: it is refused like any unexpected message (it must not drive the
// sequence with an unknown init type, which would stop the handset).
static bool hen1_37NoStartYet(t_RtkObject* pp_Obj) {
  if (v_env_InitType != 0) return false;
  hen5_109SemError(pp_Obj);
  return true;
}

const t_OperationDescriptor* hen1_07InitParamSettingsCnf(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  u32 v_Mask = reinterpret_cast<const t_fmm_InitParamCnf*>(mc_rtk_Message(pp_Obj))->v_SectionTable;
  if (v_Mask == HEN_SETTINGS_MASK)
    hen_SendU32(HEN_PROC, PROCESS_FMM, MOBI_FMM_INIT_PARAM_REQ, HEN_OTHER_SECTIONS_MASK);
  else
    hen_Send(HEN_PROC, CYC_PROC, CYC_READ_PA_IDENT_REQ, nullptr, 0);
  v_E2pInitialised = 1;
  kidTraceEnable = hen_ReadBlockByte(0x0F71) == 0 ? 1 : 0;
  return nullptr;
}

const t_OperationDescriptor* hen1_09SemMobiPrmInitAllExceptStgCnf(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  dkb0_2ConfigKBD();
  switch (v_env_InitType) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
      hen1_30PowerSavingDefaults(false);
      break;
    case 3:
    case 15:
      hen1_30PowerSavingDefaults(true);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING, HEN_ERR_INIT_TYPE);
      return nullptr;
  }
  hen1_35DspAndSupply();
  bool v_PlainSend = v_env_InitType == HEN_INIT_WAKEUP || !hen_IsOn();
  din2_6SetFrameInt(v_PlainSend ? DSP0_3Send : l1s58_9TdmaInterrupt);
  din2_10SetDspResultInt(l1s60_0HandleResults);
  din2_2EnableInterrupt(0x6000);
  hen_Send(HEN_PROC, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen1_27AppServicesInit(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  hen_Send(HEN_PROC, PROCESS_MEA, MOBI_ENV_MEA_INIT_IND, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen1_13SemPrmReadBlockReq(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  hen_ReadBlockReq(HEN_PROC, 0x0E01);
  return nullptr;
}

const t_OperationDescriptor* hen1_11SemPrmReadBlockCnf(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  const t_fmm_ReadBlockNameCnf* p_Cnf = reinterpret_cast<const t_fmm_ReadBlockNameCnf*>(mc_rtk_Message(pp_Obj));
  u8 v_Number = p_Cnf->a_Data[0];
  u8 v_Index = p_Cnf->a_Data[1];
  v_hen_DBGNumberOfErrors = v_Number > 15 ? 15 : v_Number;
  v_hen_DBGLastErrorIndex = v_Index < 15 ? v_Index : 0;
  v_hen_DefenseSaveMode = 1;
  if (v_env_InitType != HEN_INIT_WATCHDOG && v_env_InitType != HEN_INIT_ERROR) {
    hen5_7SaveDefenses();
    u8 a_Req[2] = {0, v_env_InitType};
    hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_INIT_REQ, a_Req, 2);
    return nullptr;
  }
  hen5_5ErrorCodeSaving();
  hen5_7SaveDefenses();
  if (v_din_NbGeneralDefense < 3) {
    hen_StartTimer(HEN_PROC, HEN_TIM_DEFENSE_RECONF, HEN_TICKS_60S, 109);
    u8 a_Req[2] = {0x80, v_env_InitType};
    hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_INIT_REQ, a_Req, 2);
    return nullptr;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING, HEN_ERR_TOO_MANY_RESTARTS);
  hen_StartTimer(HEN_PROC, HEN_TIM_IMMEDIATE_SWOFF, 22, 2);
  return s_env_Switch_Off;
}

const t_OperationDescriptor* hen1_12SemHbatInitCnf(t_RtkObject* pp_Obj) {
  if (hen1_37NoStartYet(pp_Obj)) return nullptr;
  const u8* p_Body = hen1_0Body(pp_Obj);
  bool v_BatteryTest = p_Body[1] != 0;
  u8 v_Cause = 0;
  const t_OperationDescriptor* p_Next = nullptr;
  v_hacd_BackchargingState = 0;
  switch (v_env_InitType) {
    case HEN_INIT_CHARGER:
      v_Cause = 66;
      v_hacd_BackchargingState = 1;
      p_Next = s_env_OffPlugged;
      break;
    case HEN_INIT_ONKEY:
    case HEN_INIT_OTHER:
      v_env_OnkeyInhibition = 1;
      hen_StartTimer(HEN_PROC, HEN_TIM_ONKEY_INHIBIT, 217, 11);
      v_Cause = v_BatteryTest ? 0x20 : 0;
      if (hen_MatAccessState() == 2) hen_Send(HEN_PROC, CYC_PROC, CYC_DEBUG_REQ, nullptr, 0);
      p_Next = s_env_OnUnplugged;
      break;
    case HEN_INIT_WAKEUP:
      v_Cause = 65;
      p_Next = s_env_Wake_Up;
      break;
    case HEN_INIT_WATCHDOG:
    case HEN_INIT_ERROR:
      if (s_env_MobileState.v_Flags & ENV_ALARM_WAKEUP)
        v_Cause = 0xC1;
      else if (hen_IsOn())
        v_Cause = v_BatteryTest ? 0xA0 : 0x80;
      else
        v_Cause = 0xC2;
      p_Next = hen_IsOn() ? s_env_OnUnplugged : s_env_OffPlugged;
      if (hen_MatAccessState() == 2) hen_Send(HEN_PROC, CYC_PROC, CYC_DEBUG_ERROR_REQ, nullptr, 0);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING, HEN_ERR_TOO_MANY_RESTARTS);
      return nullptr;
  }
  hen_SendByte(HEN_PROC, PROCESS_CLK, CLK_INIT_REQ, 1);
  if (v_env_InitType == HEN_INIT_WAKEUP) {
    hen1_36PulseSimLine();
    dsmc1_14InitTaskNumber();
    dsl0_9ActivatedDriver();
  } else if (hen_IsOn()) {
    hsi1_50SendTDAInitReq();
    dsl0_9ActivatedDriver();
  } else {
    hen1_36PulseSimLine();
    dsmc1_14InitTaskNumber();
  }
  hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(hw_read16(DIN_RESET_POWER_CTRL) & ~0x004F));
  u8 a_Status[2];
  heci1_5ReadRegister(HEN_SEM, HEN_PROC, HECI_REG_STATUS0, a_Status, 2);
  din2_49SetExt2Int(hkbd1_16EarSW_Interrupt);
  din2_52SetExt3Int(hacd0_23EarJackInterruptDetect);
  Flip_On_Off_Flag = 1;
  dkb0_1InitKBD();
  din2_2EnableInterrupt(0x0819);
  heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_CONTROL, 0x02, 1);
  hen1_28InitPMUIntTreatment(v_Cause);
  hen_Send(HEN_PROC, PROCESS_HACD, MOBI_HACD_INIT_REQ, nullptr, 0);
  if (!hen_IsOn() && !hacd0_13ChargerState()) hen3_01EnvSwoffTim();
  heci0_1EnableInterrupt(HEN_SEM, HEN_PROC, 0x70);
  hen2_20InformSPPPlugin(HEN_ACC_VIBRATOR);
  hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_START_DISCHARGE_REQ, nullptr, 0);
  if (v_din_RamTestFailed == 1) {
    din3_0GeneralDefense(DIN_NON_BLOCKING, HEN_ERR_RAM_TEST);
    v_din_RamTestFailed = 0;
  }
  hen1_25SendStartInd(v_Cause);
  if (p_tatmain_BackgroundLoop) p_tatmain_BackgroundLoop();
  LM_Init();
  for (int i = 0; i < 3; ++i) {
    static constexpr u16 a_Blocks[3] = {0x0F02, 0x0F03, 0x0F04};
    u8* p_Levels = i == 0 ? MelodyLevel : i == 1 ? PowerMelodyLevel : EarMelodyVol;
    u32 v_Word = hen_ReadBlockWord(a_Blocks[i]);
    p_Levels[0] = 0;
    for (int k = 0; k < 5; ++k) p_Levels[k + 1] = static_cast<u8>((v_Word >> (26 - 6 * k)) & 0x3F);
  }
  v_din_RamDumpOn = hen_ReadBlockByte(0x0F73);
  return p_Next;
}

void hen1_28InitPMUIntTreatment(u8 v_Cause) {
  heci0_2DisableInterrupt(HEN_SEM, HEN_PROC, 0x71);
  if (v_Cause == 66) {
    heci0_30SetInterruptFunction(HEN_SEM, HEN_PROC, 0x40, hen0_3IndicateOnkeyPressed);
    heci0_1EnableInterrupt(HEN_SEM, HEN_PROC, 0x40);
    heci0_1EnableInterrupt(HEN_SEM, HEN_PROC, 0x30);
    return;
  }
  heci0_30SetInterruptFunction(HEN_SEM, HEN_PROC, 0x40, hen0_5Onkey_1s_Interrupt);
  heci0_30SetInterruptFunction(HEN_SEM, HEN_PROC, 0x01, hen0_8LowBat_Interrupt);
  heci0_1EnableInterrupt(HEN_SEM, HEN_PROC, 0x71);
}

void hen1_25SendStartInd(u8 v_Cause) {
  hen_SendByte(HEN_PROC, PROCESS_ACC, MOBI_ENV_START_IND, v_Cause);
  u8 v_State = hen_MatAccessState();
  if (v_State != 2 && v_State != 4) v_State = 2;
  hen_SendByte(PROCESS_MAT, PROCESS_EDP, MAT_ACCESS_STATE_IND, v_State);
}

// Power-on from charging: the on-key in s_env_OffPlugged.
const t_OperationDescriptor* hen1_21Init_Start_OnPlugged(t_RtkObject*) {
  heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_CONTROL, 0x02, 1);
  if (v_env_OnkeyInhibition) return nullptr;
  hen_SetMobileFlag(ENV_MOBILE_ON, true);
  hw_write8(DIN_KEYPAD_INT, 0);
  din2_2EnableInterrupt(1u << 3);
  v_hen_PowerOn_OffPlugged = 1;
  v_hacd_BackchargingState = 0;
  hen1_30PowerSavingDefaults(false);
  din2_8ResetFrameIntTo(l1s58_9TdmaInterrupt);
  v_env_OnkeyInhibition = 1;
  hen_StartTimer(HEN_PROC, HEN_TIM_ONKEY_INHIBIT, 867, 11);
  if (hen_ReadBlockByte(0x0F52) != 1) {
    u8 a_Req[2] = {1, hen_SetupCopyCat()};
    hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_START_CHARGE_REQ, a_Req, 2);
  } else {
    v_hen_CRTPActivated = 1;
    hen_ForbidSleep(0x2000, true);
  }
  hen1_28InitPMUIntTreatment(0);
  hen1_25SendStartInd(0);
  hsi1_50SendTDAInitReq();
  dsl0_9ActivatedDriver();
  return s_env_OnPlugged;
}

// ---- Test-tool start -------------------------------------------------------------------

const t_OperationDescriptor* hen1_14TatParamCnf(t_RtkObject*) {
  hen_Send(HEN_PROC, CYC_PROC, CYC_READ_PA_IDENT_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen1_15SemMobiPrmInitParam_MobileTAT(t_RtkObject*) {
  dkb0_2ConfigKBD();
  hen1_36PulseSimLine();
  dsmc1_14InitTaskNumber();
  hen_TestToolConfiguration();
  p_din_AddressFrameInt = hen_TestToolIdle;
  hen1_35DspAndSupply();
  hw_write16(DIN_RESET_POWER_CTRL, static_cast<u16>(hw_read16(DIN_RESET_POWER_CTRL) & ~0x004F));
  (void)hen_ReadPmu(HECI_REG_STATUS0);
  din2_2EnableInterrupt(0x77FC);
  din2_2EnableInterrupt(0x0800);
  hen_Send(HEN_PROC, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen1_26EndSemMobiPrmInitParam_MobileTAT(t_RtkObject*) {
  hen1_25SendStartInd(3);
  if (v_hen_LcdPresent) hen_TestToolModeDisplay();
  // u16 the answer expected, u8 1: in memory order, as every body of ENV.
  u8 a_Req[3];
  const u16 v_Answer = TAT_ENV_ACTIVATION_IND;
  std::memcpy(a_Req, &v_Answer, sizeof v_Answer);
  a_Req[2] = 1;
  hen_Send(HEN_PROC, PROCESS_TAT, TAT_ENV_ACTIVATION_REQ, a_Req, 3);
  hen_TestToolBackGroundLoop(10, 19);
  return nullptr;
}

const t_OperationDescriptor* hen1_17TatActivationInd(t_RtkObject*) {
  hen_StopTimer(HEN_PROC, HEN_TIM_TAT_GUARD);
  return nullptr;
}

const t_OperationDescriptor* hen1_16SemL1CInitTATCnf(t_RtkObject*) {
  din2_10SetDspResultInt(l1s60_0HandleResults);
  din2_6SetFrameInt(l1s58_9TdmaInterrupt);
  hw_write16(DIN_PORT_DATA, 0x3803);
  hw_write16(DIN_PORT_INT_ENABLE, 0x604E);
  hw_write16(DIN_PORT_OUT, DIN_PORT_LCD_ON);
  hw_write16(DIN_PORT2_DATA, 0);
  hw_write8(DIN_PORT2_INT, 0xFF);
  s_din_InitStatus |= DIN_TATCOM_IN_PROGRESS;
  hen_Send(HEN_PROC, PROCESS_ACC, MOBI_ENV_START_AUTO_HANG_ON_IND, nullptr, 0);
  return nullptr;
}

// ---- Serial test start -------------------------------------------------------------------

const t_OperationDescriptor* hen1_19SemMobiPrmInitParamCnf_MobileSSITT(t_RtkObject*) {
  hen1_35DspAndSupply();
  din2_6SetFrameInt(l1s58_9TdmaInterrupt);
  din2_10SetDspResultInt(l1s60_0HandleResults);
  (void)hen_ReadPmu(HECI_REG_STATUS0);
  din2_2EnableInterrupt(0x7FFB);
  hen_Send(HEN_PROC, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, nullptr, 0);
  return nullptr;
}
