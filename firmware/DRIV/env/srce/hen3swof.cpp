// ENV: on-key, switch-off and the in-line module test.
#include "din3def.h"
#include "basictypes.h"
#include <initializer_list>

#include "dinhw.h"
#include "dsc0low.h"
#include "hbat.h"
#include "hen_priv.h"
#include "hmel.h"
#include "lcd.h"

u8 v_hen_TestSleep, v_hen_TestDiming, v_hen_TestVib, v_hen_TestMel;

void hen_AckOnkey() {
  u8 v_Control = hen_ReadPmu(HECI_REG_CONTROL);
  hen_WritePmu(HECI_REG_CONTROL, static_cast<u8>(v_Control | 0x02));
  hen_WritePmu(HECI_REG_CONTROL, static_cast<u8>(v_Control & ~0x02));
  hw_write8(DIN_PMU_LINE_ACK, DIN_PMU_LINE_ACK_VALUE);
}

// PMU sources the switch-off indication masked while they were enabled; a
// cancelled switch-off enables them again (the keypad too), so the handset
// does not stay on with a dead keypad and no accessory detection.
static u32 v_hen_SourcesMaskedForSwitchOff;
// 1 when the last switch-off was for a low battery (hen.h); the user interface reads it.
u8 gv_Lowbattery_off = 0;

void hen3_10SendSPPSwitchOffInd(u8 v_Reason) {
  v_env_PhaseSwitchoff = 1;
  v_hen_SourcesMaskedForSwitchOff = heci0_31GetInterruptStatus(0x3F30);
  gv_Lowbattery_off = v_Reason == 1 ? 1 : 0;
  heci0_2DisableInterrupt(HEN_SEM, HEN_PROC, 0x3F30);
  din2_11DisableInterrupt(1u << 3);
  hen_Trace2(" hen3_10 : MOBI_ENV_SWITCHOFF_IND -> SPP", 0, 0);
  hen_SendByte(HEN_PROC, PROCESS_SPP, MOBI_ENV_SWITCHOFF_IND, v_Reason);
}

const t_OperationDescriptor* hen3_03LowVoltage(t_RtkObject*) {
  hen3_10SendSPPSwitchOffInd(1);
  return nullptr;
}

const t_OperationDescriptor* hen3_04OnkeyInd_MobileOn(t_RtkObject*) {
  if (v_hen_KeypadLockInd) {
    heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_CONTROL, 0x02, 1);
    return nullptr;
  }
  hen_AckOnkey();
  if (v_env_OnkeyInhibition || v_env_PhaseSwitchoff) return nullptr;
  if (Flip_On_Off_Flag == 1 && !cmk_InCall()) {
    hen_StartTimer(HEN_PROC, HEN_TIM_ONKEY_GUARD, HEN_TICKS_60S, 109);
    v_env_OnkeyInhibition = 1;
    hen_StartTimer(HEN_PROC, HEN_TIM_ONKEY_INHIBIT, 326, 11);
    hen3_10SendSPPSwitchOffInd(0);
  }
  return nullptr;
}

const t_OperationDescriptor* hen3_02EnvOnkeyTim(t_RtkObject*) {
  v_env_OnkeyInhibition = 0;
  return nullptr;
}

const t_OperationDescriptor* hen3_25ForbidOnkeyInd(t_RtkObject*) {
  v_env_OnkeyInhibition = 1;
  hen_StartTimer(HEN_PROC, HEN_TIM_FORBID_ONKEY, 326, 2);
  return nullptr;
}

const t_OperationDescriptor* hen3_24DelaySwitchOff(t_RtkObject*) {
  v_env_OnkeyInhibition = 0;
  return nullptr;
}

const t_OperationDescriptor* hen3_05SemSwitchOffFMMReq(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  hen_Trace2(" hen3_05 : Switch Off (%d) ", p[0], 0);
  if (p[0] == 1) {
    hen_StartTimer(HEN_PROC, HEN_TIM_FLUSH_GUARD, HEN_TICKS_60S, 109);
    hen_Send(HEN_PROC, PROCESS_FMM, MOBI_FMM_SWITCH_OFF_REQ, nullptr, 0);
    dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
    return s_env_Switch_Off;
  }
  hen_AckOnkey();
  hen_StopTimer(HEN_PROC, HEN_TIM_ONKEY_GUARD);
  hen_StopTimer(HEN_PROC, HEN_TIM_ONKEY_INHIBIT);
  v_env_PhaseSwitchoff = 0;
  v_env_OnkeyInhibition = 0;
  if (v_hen_SourcesMaskedForSwitchOff) heci0_1EnableInterrupt(HEN_SEM, HEN_PROC, v_hen_SourcesMaskedForSwitchOff);
  v_hen_SourcesMaskedForSwitchOff = 0;
  din2_2EnableInterrupt(1u << 3);
  return nullptr;
}

// Power cut.
void hen3_01EnvSwoffTim() {
  hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) & ~DIN_PORT_LCD_ON));
  dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
  hw_write16(DIN_POWER_MODE, static_cast<u16>(hw_read16(DIN_POWER_MODE) & ~DIN_POWER_MODE_KEYLIGHT));
  dpc_54KeyBacklightOff(CYC_SEM, CYC_PROC);
  Dfm0_15CtrlLM4845(4, 8);
  if (v_din_NbGeneralDefense < 3) {
    if (hen_IsOn()) dsmc1_15ExternalSimDeactivation(HEN_SEM, HEN_PROC);
    heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_STATUS0, 0x10, 0);
    heci1_9ModifyBitRegister(HEN_SEM, HEN_PROC, HECI_REG_CONTROL, 0x01, 1);
  } else {
    hen3_17SwitchOffTooManyBlockingDefenses();
  }
}

const t_OperationDescriptor* hen3_06PowerCut(t_RtkObject*) {
  hen3_01EnvSwoffTim();
  return nullptr;
}

void hen3_17SwitchOffTooManyBlockingDefenses() {
  (void)mc_rtk_save_disable_all_int();
  // With interrupts masked the I2C handler cannot run: the power-off bit goes
  // out on the polled path.
  u8 v_Control = 0;
  (void)hi2c2_12ReadByPolling(HECI_PMU_SLAVE, HECI_REG_CONTROL, &v_Control);
  u8 a_Write[2] = {HECI_REG_CONTROL, static_cast<u8>(v_Control | 0x01)};
  (void)hi2c2_11WriteByPolling(HECI_PMU_SLAVE, 2, a_Write);
}

// ---- In-line module test -----------------------------------------------------------
//
// The production line steps through the lights, the screen colours, the
// melody, the vibrator and a sleep step, one PART_TEST_IN_LINE_IND per step.

// 1 while the sleep step (8) has put the display and the handset to sleep; the
// next step wakes everything first.
u8 v_hen_TestDisplayAsleep;
// Power-management sources of the sleep step's mask that were enabled before
// it: the wake-up enables them again, so that the on-key, the minute tick and
// the alarm do not stay dead after the test.
static u32 v_hen_TestPmuSourcesMasked;

inline constexpr u8 HEN_TEST_MELODY = 5;
// The test melody plays at level 4: level 5 follows the ring volume, which may be
// 0 on a handset fresh from the line.
inline constexpr u8 HEN_TEST_MELODY_LEVEL = 4, HEN_TEST_MELODY_PRIORITY = 3;
inline constexpr u16 HEN_TEST_VIBRATOR_LINE = 0x0008;  // bit 3 of the port 0xFFFF840A
inline constexpr u32 HEN_TEST_PMU_SOURCES = 0x0E;
inline constexpr u8 HEN_CLK_SEM = 47;
inline constexpr u16 HEN_MMI_TIM_A = 0x3303, HEN_MMI_TIM_B = 0x3309;
inline constexpr u16 HEN_LCD_STANDBY = 1, HEN_LCD_WAKE = 2;

// MM's radio stop and restart for the sleep step (installed at MM's birth).
static t_hen_TestRadio p_hen_TestRadio;
void hen3_31InstallTestRadio(t_hen_TestRadio pp_Radio) { p_hen_TestRadio = pp_Radio; }

// The test tool's functions (hen.h): none until the test-tool manager installs them.
static const t_hen_TestTool* p_hen_TestTool;
void hen3_32InstallTestTool(const t_hen_TestTool* pp_Tool) { p_hen_TestTool = pp_Tool; }
void hen_TestToolConfiguration() {
  if (p_hen_TestTool != nullptr && p_hen_TestTool->p_Configuration != nullptr) p_hen_TestTool->p_Configuration();
}
void hen_TestToolModeDisplay() {
  if (p_hen_TestTool != nullptr && p_hen_TestTool->p_ModeDisplay != nullptr) p_hen_TestTool->p_ModeDisplay();
}
void hen_TestToolBackGroundLoop(u8 vp_A, u8 vp_B) {
  if (p_hen_TestTool != nullptr && p_hen_TestTool->p_BackGroundLoop != nullptr)
    p_hen_TestTool->p_BackGroundLoop(vp_A, vp_B);
}
void hen_TestToolIdle() {
  if (p_hen_TestTool != nullptr && p_hen_TestTool->p_Idle != nullptr) p_hen_TestTool->p_Idle();
}
void hen_TestToolAbortDisplayTest(u16 vp_Text) {
  if (p_hen_TestTool != nullptr && p_hen_TestTool->p_AbortDisplayTest != nullptr)
    p_hen_TestTool->p_AbortDisplayTest(vp_Text);
}

void hen3_22InitPartTestProgramInLine() {
  v_hen_HW_ModuleTest = 1;
  v_hen_TestSleep = v_hen_TestVib = v_hen_TestMel = v_hen_TestDiming = 0;
  dpc_60MainlightOn(5, CYC_SEM, CYC_PROC);
  hen7_10SwitchOnBacklight();
}

void hen3_23PartTestProgramEnd() {
  v_hen_HW_ModuleTest = 0;
  dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
  hen7_11SwitchOffBacklight();
  hen_TestToolAbortDisplayTest(102);
}

static void hen3_26KeyLights(bool v_On) {
  u16 v_Port = hw_read16(DIN_POWER_MODE);
  hw_write16(DIN_POWER_MODE,
             static_cast<u16>(v_On ? (v_Port | DIN_POWER_MODE_KEYLIGHT) : (v_Port & ~DIN_POWER_MODE_KEYLIGHT)));
  if (v_On)
    dpc_53KeyBacklightOn(CYC_SEM, CYC_PROC);
  else
    dpc_54KeyBacklightOff(CYC_SEM, CYC_PROC);
}

// Display standby or wake-up while a colour of the test holds the panel: the
// panel's self-test lock drops every controller write, so it is lifted for the
// command sequence and put back afterwards (the colour stays on the panel).
static void hen3_30LcdCtrl(u16 v_Ctrl) {
  const u8 v_Locked = MainLcdDisp_sema1_test_sw;
  MainLcdDisp_sema1_test_sw = 0;
  dsc0_LcdCtrl(v_Ctrl, 0);
  MainLcdDisp_sema1_test_sw = v_Locked;
}

// Wake-up at the first step after the sleep step. Interrupts were never masked
// by the sleep step (see below), so they are on; the watchdog runs again, the
// radio-temperature measurement and radio resource management start again and
// the display leaves its standby.
static void hen3_28WakeFromSleepTest() {
  hw_write16(DIN_WATCHDOG_CTRL, 1);
  din3_KickWatchdog();
  hen_Send(HEN_PROC, CYC_PROC, CYC_START_RADIO_TEMP_TIMER_REQ, nullptr, 0);
  if (p_hen_TestRadio != nullptr) p_hen_TestRadio(1);
  hen3_30LcdCtrl(HEN_LCD_WAKE);
  v_hen_LcdSleepState = 1;
  if (v_hen_TestPmuSourcesMasked) heci0_1EnableInterrupt(HEN_CLK_SEM, PROCESS_CLK, v_hen_TestPmuSourcesMasked);
  v_hen_TestPmuSourcesMasked = 0;
  v_hen_TestDisplayAsleep = 0;
}

// The sleep step: everything that keeps the handset awake is stopped, the
// display goes to standby and the forbid word lets the background task put the
// handset into deep sleep at its next step. Interrupts stay enabled: with them
// masked nothing (not even the next test step coming in on the serial link)
// could wake the handset again. The power-management sources are disabled
// before the deep sleep, while the I2C transfer can still complete.
static void hen3_29SleepTest() {
  for (u32 v_Bit : {7u, 14u, 15u, 17u, 18u, 19u}) hen_ForbidSleep(1u << v_Bit, false);
  hw_write16(DIN_WATCHDOG_CTRL, 0);
  hen_Send(HEN_PROC, CYC_PROC, CYC_STOP_RADIO_TEMP_TIMER_REQ, nullptr, 0);
  if (p_hen_TestRadio != nullptr) p_hen_TestRadio(0);
  for (u16 v_Timer : {CYC_TIM_MAINLIGHT, CYC_TIM_MAINLIGHT_OFF, CYC_TIM_DIM}) hen_StopTimer(CYC_PROC, v_Timer);
  hen_StopTimer(PROCESS_HBAT, HBAT_TIM_VOLTAGE);
  hen_StopTimer(PROCESS_MMI, HEN_MMI_TIM_A);
  hen_StopTimer(PROCESS_MMI, HEN_MMI_TIM_B);
  dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
  hen3_26KeyLights(false);
  hen3_30LcdCtrl(HEN_LCD_STANDBY);
  v_hen_LcdSleepState = 0;
  v_hen_TestDisplayAsleep = 1;
  v_hen_TestPmuSourcesMasked |= heci0_31GetInterruptStatus(HEN_TEST_PMU_SOURCES);
  heci0_2DisableInterrupt(HEN_CLK_SEM, PROCESS_CLK, HEN_TEST_PMU_SOURCES);
}

void hen3_21PartTestProgramInLine(u8 v_Step) {
  if (v_hen_TestDisplayAsleep) hen3_28WakeFromSleepTest();
  if (v_hen_TestMel && v_Step != 4) {
    hmel1_21SendStopMessage(0, 0);
    v_hen_TestMel = 0;
  }
  if (v_hen_TestVib && v_Step != 10) {
    hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) & ~HEN_TEST_VIBRATOR_LINE));
    v_hen_TestVib = 0;
  }
  if (v_Step != 17 && v_Step != 8) {
    dpc_60MainlightOn(5, CYC_SEM, CYC_PROC);
    hen7_10SwitchOnBacklight();
    hen3_26KeyLights(true);
    for (u16 v_Timer : {CYC_TIM_BACKLIGHT, CYC_TIM_MAINLIGHT, CYC_TIM_MAINLIGHT_OFF, CYC_TIM_DIM, CYC_TIM_INCALL})
      hen_StopTimer(CYC_PROC, v_Timer);
  }
  const bool v_SleepLeft = !v_hen_TestSleep || v_Step == 17;
  const bool v_DimLeft = !v_hen_TestDiming || v_Step == 8;
  if (!(v_SleepLeft && v_DimLeft)) {
    hen3_30LcdCtrl(HEN_LCD_WAKE);
    dpc_60MainlightOn(5, CYC_SEM, CYC_PROC);
    v_hen_TestSleep = v_hen_TestDiming = 0;
  }
  switch (v_Step) {
    case 1:
      hen3_23PartTestProgramEnd();
      break;
    case 4:
      MainLcdDisplayTest_DispColor(DSC_WHITE);
      if (!v_hen_TestMel) {
        hmel1_20SendStartMessageExt(HEN_TEST_MELODY, HEN_TEST_MELODY_LEVEL, HEN_TEST_MELODY_PRIORITY, 0, 0, 1, nullptr);
        v_hen_TestMel = 1;
      }
      break;
    case 5:
      MainLcdDisplayTest_DispColor(DSC_RED);
      break;
    case 6:
      MainLcdDisplayTest_DispColor(DSC_BLUE);
      break;
    case 10:
      MainLcdDisplayTest_DispColor(0);
      if (!v_hen_TestVib) {
        hw_write16(DIN_PORT_OUT, static_cast<u16>(hw_read16(DIN_PORT_OUT) | HEN_TEST_VIBRATOR_LINE));
        v_hen_TestVib = 1;
      }
      break;
    case 11:
      MainLcdDisplayTest_DispColor(DSC_GREEN);
      break;
    case 17:
      MainLcdDisplayTest_DispColor(1);  // colour 1: the start picture
      if (v_hen_TestSleep) {
        dpc_60MainlightOn(1, CYC_SEM, CYC_PROC);
        hen3_26KeyLights(true);
        v_hen_TestSleep = 0;
      } else {
        dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
        hen3_26KeyLights(false);
        v_hen_TestSleep = 1;
      }
      break;
    case 8:
      hen3_29SleepTest();
      break;
    default:
      break;
  }
}

const t_OperationDescriptor* hen3_20ModuleTestReq(t_RtkObject*) {
  hen3_22InitPartTestProgramInLine();
  return nullptr;
}

// Every step, the end (1) too, goes through the step treatment, so that an end
// right after the sleep step wakes the handset before the test closes.
const t_OperationDescriptor* hen3_27ModuleTestStep(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  hen3_21PartTestProgramInLine(p[0]);
  return nullptr;
}

// Test-tool state: switch-off request.
const t_OperationDescriptor* hen3_14SwitchOffAuthorizedInTAT(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  if (p[0] != 1) {
    din3_0GeneralDefense(DIN_BLOCKING, HEN_ERR_TAT_SWITCHOFF);
    return nullptr;
  }
  v_env_PhaseSwitchoff = 0;
  u32 v_Saved = mc_rtk_save_disable_int();
  p_din_AddressFrameInt = hen_TestToolIdle;
  din3_KickWatchdog();
  mc_rtk_restore_int(v_Saved);
  dpc_0InitQMB4418x(HEN_PROC, HEN_SEM);
  v_Saved = mc_rtk_save_disable_int();
  DSP7_0InitAll(0);
  hw_write16(DIN_INTC_PIR_LOW, 0xBFFF);
  din3_KickWatchdog();
  v_dpw_SleepBitField &= ~((1u << 4) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10));
  mc_rtk_restore_int(v_Saved);
  hen_TestToolModeDisplay();
  hen_TestToolBackGroundLoop(10, 19);
  return nullptr;
}
