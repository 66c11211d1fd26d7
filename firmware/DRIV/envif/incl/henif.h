// ENV's interface for the modules below it: its process numbers, the messages
// it exchanges with the drivers, and ENV's shared state with its queries. The
// state stands here (srce/henif.cpp), below the drivers: ENV (firmware/DRIV/env)
// writes it and so do the accessory detection and the battery manager; the
// drivers read it through the queries and name only this header (hen.h
// includes it).
#pragma once

#include "basictypes.h"

inline constexpr u8 PROCESS_CYC_NUMBER = 9;
inline constexpr u8 PROCESS_ENV_NUMBER = 10;

// ---- Messages received by ENV ------------------------------------------------
inline constexpr u16 HARI_ENV_ONKEY_IND = 0x0A00;
inline constexpr u16 HARI_ENV_LOWVOLT_IND = 0x0A01;
inline constexpr u16 HARI_ENV_INIT_ERROR_REQ = 0x0A03;
inline constexpr u16 HARI_ENV_INIT_RESTART_REQ = 0x0A04;
inline constexpr u16 ENV_START_COM_TAT_REQ = 0x0A0B;
inline constexpr u16 MOBI_ENV_SWITCHOFF_REQ = 0x0A11;
inline constexpr u16 MOBI_ENV_COM_START_REQ = 0x0A12;
inline constexpr u16 MOBI_ENV_COM_END_REQ = 0x0A13;
inline constexpr u16 MOBI_ENV_START_AUTO_HANG_ON_RSP = 0x0A15;
inline constexpr u16 MOBI_ENV_RADIO_ON_REQ = 0x0A16;
inline constexpr u16 MOBI_ENV_RADIO_OFF_REQ = 0x0A18;
inline constexpr u16 MOBI_ENV_KEYLOCK_IND = 0x0A29;
inline constexpr u16 ENV_HW_MODULE_TEST_REQ = 0x0A2C;
inline constexpr u16 CYC_READ_PA_IDENT_CNF = 0x0999;
inline constexpr u16 HACD_PLUG_IN_IND = 0x0B0B;
inline constexpr u16 HACD_PLUG_OUT_IND = 0x0B13;
inline constexpr u16 HACD_REMOTE_HEADSET_IND = 0x0B1B;
inline constexpr u16 HACD_OFFPLUGGED_NO_CHARGER_IND = 0x0BB3;
inline constexpr u16 PART_TEST_IN_LINE_IND = 0x1E23;
// The battery manager's level report and low-battery indication; the two others
// take the remaining battery indication codes.
inline constexpr u16 MOBI_HBAT_CHARGE_LEVEL_IND = 0x3A23;
inline constexpr u16 MOBI_HBAT_WRONG_CHARGER_PLUGGED_IND = 0x3A1B;
inline constexpr u16 MOBI_HBAT_BATT_EXIST_IND = 0x3A9B;
inline constexpr u16 MOBI_HBAT_BATTERY_LOW_IND = 0x3A2B;
inline constexpr u16 APPI_ENV_EGSTO_SYNC_IND = 0x7813;
// L1C_INIT_TAT_CNF (layer 1's answer to the factory-test start): l1a_prim.h.
inline constexpr u16 TAT_ENV_ACTIVATION_IND = 0x3C11;

// ---- Messages sent by ENV --------------------------------------------------------
inline constexpr u16 CYC_READ_PA_IDENT_REQ = 0x0998;
inline constexpr u16 CLK_INIT_REQ = 0x2140;
inline constexpr u16 MOBI_HACD_INIT_REQ = 0x0B80;
inline constexpr u16 MOBI_HBAT_START_DISCHARGE_REQ = 0x3A10;
inline constexpr u16 MOBI_HBAT_START_CHARGE_REQ = 0x3A08;
inline constexpr u16 CYC_DEBUG_REQ = 0x0978;
inline constexpr u16 CYC_DEBUG_ERROR_REQ = 0x0980;
inline constexpr u16 MOBI_ENV_START_IND = 0x0A0D;
inline constexpr u16 MAT_ACCESS_STATE_IND = 0x3D03;
inline constexpr u16 MOBI_ENV_START_AUTO_HANG_ON_IND = 0x0A14;
inline constexpr u16 ENV_START_COM_TAT_CNF = 0x0A0C;
inline constexpr u16 TAT_ENV_ACTIVATION_REQ = 0x3C07;
// L1C_INIT_TAT_REQ: l1a_prim.h.
inline constexpr u16 MOBI_ENV_PLUG_IN_IND = 0x0A0E;
inline constexpr u16 MOBI_ENV_PLUG_OUT_IND = 0x0A0F;
inline constexpr u16 MOBI_ENV_SWITCHOFF_IND = 0x0A10;
inline constexpr u16 MOBI_ENV_REMOTE_HEADSET_PRESSED_IND = 0x0A1A;
inline constexpr u16 MOBI_ENV_REMOTE_HEADSET_INFO_IND = 0x0A1B;
inline constexpr u16 MOBI_ENV_BAT_STATUS_IND = 0x0A1C;
inline constexpr u16 MOBI_ENV_RADIO_ON_CNF = 0x0A17;
inline constexpr u16 MOBI_ENV_RADIO_OFF_CNF = 0x0A19;
inline constexpr u16 ENV_COM_IN_PROGRESS_IND = 0x0A09;
inline constexpr u16 ENV_COM_RELEASED_IND = 0x0A0A;
inline constexpr u16 ENV_MEL_CALL_STATE_IND = 0x0C4B;
inline constexpr u16 MOBI_SAP_SIM_PRESENCE_DETECTION_REQ = 0x1470;

// ---- Cyclic process messages ---------------------------------------------------
inline constexpr u16 MOBI_CYC_ACTIVE_BACKLIGHT_REQ = 0x0900;
inline constexpr u16 MOBI_CYC_DEACTIVE_BACKLIGHT_REQ = 0x0908;
inline constexpr u16 MOBI_CYC_ACTIVE_MAINLIGHT_REQ = 0x0910;
inline constexpr u16 MOBI_CYC_DEACTIVE_MAINLIGHT_REQ = 0x0918;
inline constexpr u16 MOBI_ENV_LCDON_INCALL_REQ = 0x092A;
inline constexpr u16 CYC_START_RADIO_TEMP_TIMER_REQ = 0x0940;
inline constexpr u16 CYC_STOP_RADIO_TEMP_TIMER_REQ = 0x0948;
inline constexpr u16 HARI_CYC_SWITCH_OFF_AVDDSS_REQ = 0x0990;
inline constexpr u16 MOBI_CYC_KEY_BACKLIGHT_REQ = 0x09A0;
inline constexpr u16 MOBI_CYC_ACTIVE_MAINDIMMING_REQ = 0x09B0;
inline constexpr u16 MOBI_CYC_MAINLIGHT_STATUS_IND = 0x0AAB;

// ---- Error codes -------------------------------------------------------------
inline constexpr u32 HEN_ERR_UNKNOWN_CAUSE = 0x3C010100;
inline constexpr u32 HEN_ERR_TOO_MANY_RESTARTS = 0x3C010B00;
inline constexpr u32 HEN_ERR_RAM_TEST = 0x3C010B01;
inline constexpr u32 HEN_ERR_INIT_TYPE = 0x3C016300;
inline constexpr u32 HEN_ERR_TAT_SWITCHOFF = 0x3C030900;
inline constexpr u32 HEN_ERR_LOW_BATTERY = 0x3C000800;

// ---- Protected RAM records -----------------------------------------------------
typedef struct st_env_MobileState {
  u8 v_Flags;  // bit 7 MobileOnOff, bit 6 PluggedUnplugged, bit 5 AlarmWakeUp
  u8 v_dummy1;
  u16 v_dummy2;
} t_env_MobileState;

typedef struct st_env_DeviceStatus {
  u8 v_Flags;  // charger, ear jack, jig, data, car kit, hand strap, cradle, from bit 7 down
  u8 v_dummy1;
  u16 v_dummy2;
} t_env_DeviceStatus;

inline constexpr u8 ENV_MOBILE_ON = 0x80, ENV_PLUGGED = 0x40, ENV_ALARM_WAKEUP = 0x20;
// Device status bits (byte 0 of s_env_DeviceStatus).
inline constexpr u8 ENV_DEVICE_CHARGER = 0x80, ENV_DEVICE_EARJACK = 0x40, ENV_DEVICE_JIG = 0x20, ENV_DEVICE_DATA = 0x10,
                    ENV_DEVICE_CARKIT = 0x08, ENV_DEVICE_HANDSTRAP = 0x04, ENV_DEVICE_CRADLE = 0x02;

// ---- ENV's shared state (defined by envif) -----------------------------------------
extern t_env_MobileState s_env_MobileState;
extern t_env_DeviceStatus s_env_DeviceStatus;
extern u8 v_hen_KeypadLockInd;      // bit 0: the key lock is on (ENV sets it from the user interface's indication)
extern u8 v_hen_HW_ModuleTest;      // 1 during the hardware line test
extern u8 v_hen_LowBat_LcdControl;  // 1 while the battery is empty: the display light is limited
// The melody volume of each of the six user levels: ring tones, the power-on melodies, and
// the same levels on the ear piece (ENV reads them from the parameter store at its start).
extern u8 MelodyLevel[6];
extern u8 PowerMelodyLevel[6];
extern u8 EarMelodyVol[6];
extern u8 v_hen_PA_TypeSource2;  // power-amplifier type flag (second variant's calibration)

// ---- Queries and settings of the shared state ------------------------------------------
// The mobile is switched on (ENV_MOBILE_ON of s_env_MobileState).
bool henif_MobileOn();
// A device bit (ENV_DEVICE_*) of s_env_DeviceStatus is set; the accessory detection sets
// and clears them.
bool henif_Device(u8 vp_Bit);
void henif_SetDevice(u8 vp_Bit, bool vp_On);
// The key lock is on.
bool henif_KeypadLocked();
// The hardware line test runs.
bool henif_HwModuleTest();
// The battery manager's low-battery byte (1 empty, 0 not) with each level report.
void henif_SetLowBatLcdControl(u8 vp_Low);
// True while the low-battery state limits the display light.
bool hen7_73GetLowBattLevelState();
// The power amplifier is of the second type (its calibration defaults differ).
bool henif_PaTypeSource2();
// The melody volume of user level vp_Step (0 to 5, taken modulo 6): ring tones and
// melodies, the power-on melodies, and the ear piece's gain for the same level.
u8 henif_MelodyLevel(u8 vp_Step);
u8 henif_PowerMelodyLevel(u8 vp_Step);
u8 henif_EarMelodyVolume(u8 vp_Step);

// ---- ENV's function the DSP driver calls (beside it on layer 1) ----------------------------
// Switches the analog supply off again after the DSP's ADC reading that needed it.
void hen7_08SwitchOffAVDDSS();
