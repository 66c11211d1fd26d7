// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// The settings the drivers read are kept by the drivers, and the settings write them there: the
// display contrasts and the low-battery switch-off mark by the environment manager (hen.h), the
// amplifier gains and the speaker volume by the audio path manager (hauif.h), the FM radio
// application's state by the FM radio handler (hfm.h).
#include "hauif.h"
#include "hen.h"
#include "hfm.h"

extern u8 Ringtone_volume;  // the ring volume, 1 to 5
// Light settings: display-light time (0 to 4: 10 s, 30 s, 1 min, 3 min, 10 min), dimming time
// (0 to 4: none, 5 s, 30 s, 1 min, 3 min) and the external light mode (the key light's loop).
extern u8 gv_backlight, gv_dim, gv_SetExtBacklightMode;
// Key tones: the mode (KEY_TONE_OFF 0, KEY_TONE_MEL1 1, KEY_TONE_BEEP 2, KEY_TONE_TONE 3) and the level.
enum : u8 { KEY_TONE_OFF = 0, KEY_TONE_MEL1 = 1, KEY_TONE_BEEP = 2, KEY_TONE_TONE = 3 };
extern u8 gv_keytone_alert, keytone_volume;
// The alerts during a call: bits 3 to 6 of the first word of block 0x0F06 (0: none).
extern u8 gv_AlertsOnCall;
// The incoming-call alert type and the quiet mode's choice (1 silent, 0 vibrate).
extern u8 gv_alert_type, gv_quiet_mode_vib_mute;
// The indicative tones setting (1 on) and the text format of the idle screen's soft-key labels.
extern u8 gv_indicative_tones;
extern u16 gv_text_style;
// Where the idle screen's text block stands: 0 minimal, 1 at the top, 2 at the bottom; other values: none.
extern u8 gv_idletext;
// The incoming-call melody level being set (1 silent or vibrate, 2 to 6 the volumes 1 to 5), the
// saved melody volume, the melody previewed and the stored quiet-mode mark.
extern u8 g_TempMelody_level, mmi_melody_level, g_melody, gv_eep_quiet_mode_onoff;
// 1 when any key answers an incoming call.
extern u8 gv_eep_anykey_answer;

// ---- The settings store (set1eep) -----------------------------------------------------------
// Every user setting by its id (0 to 42): one bit field or byte of a parameter block, read from
// the store's RAM image and saved as a whole block. The ids:
enum : u32 {
  SET_RING_VOLUME = 0,
  SET_SPEAKER_VOLUME = 1,
  SET_RING_MELODY = 2,  // of the selected line (gv_selected_line)
  SET_IDENTITY_TEXT = 3,
  SET_VERSION_TEXT_1 = 4,
  SET_VERSION_TEXT_2 = 5,
  SET_VERSION_TEXT_3 = 6,
  SET_KEY_TONE = 7,
  SET_KEY_TONE_VOLUME = 8,  // written only
  SET_ALERT_TYPE = 9,
  SET_BATTERY_LOW_ALERT = 12,
  SET_GPRS_INCOMING_CALL = 13,
  SET_DIM = 14,
  SET_DIAL_FONT_COLOUR = 15,
  SET_SHOW_CALLER_INFO = 16,
  SET_PRIVACY = 17,
  SET_INPUT_LANGUAGE = 18,
  SET_TEXT_LANGUAGE = 19,
  SET_VOICE_LANGUAGE = 20,
  SET_INPUT_MODE = 21,
  SET_BACKLIGHT = 22,
  SET_BACKLIGHT_COLOUR = 24,
  SET_AUTO_ANSWER = 25,
  SET_ANY_KEY_ANSWER = 26,
  SET_AUTO_REDIAL = 28,
  SET_POWER_ON_OFF_MELODY = 31,
  SET_CONNECTION_TONE = 32,
  SET_MINUTE_MINDER = 33,
  SET_INDICATIVE_TONES = 34,
  SET_QUIET_MODE_KIND = 35,
  SET_QUIET_MODE_ON = 36,
  SET_ACTIVE_FOLDER = 37,
  SET_SIDE_KEY = 38,
  SET_KEY_LOCK = 39,
  SET_NONE = 40,
  SET_IDLE_TEXT_POSITION = 41,  // written only
  SET_IDLE_TEXT_COLOUR = 42,    // written only
  SET_NB_SETTINGS = 43,
};
// Sizes of the identity text's buffer (22 characters and the terminator) and of a version text's.
inline constexpr unsigned SET_IDENTITY_TEXT_SIZE = 23, SET_VERSION_TEXT_SIZE = 105;
// Reports (non-blocking): a read or a write of an id that names no field, a write refused while
// the block's section is not loaded yet.
inline constexpr u32 SET_ERR_READ_UNKNOWN_ID = 0x8A010000, SET_ERR_WRITE_UNKNOWN_ID = 0x8A010100,
                     SET_ERR_WRITE_NOT_LOADED = 0x8A010200, SET_ERR_LANG_RESET = 0x8A010300;

// The value of a setting in a one-byte cell of this module (valid until the next call; 0 for an
// id without a readable field), or for ids 3 to 6 a zero-terminated text. Before the parameter
// store has loaded a block, its settings read as the factory values.
u8* set1_0read_eeprom(u32 vp_Setting);
// Puts the low bits of *pp_Value (masked to the field's width) into the setting's field and saves
// the block whole. Id 35 also sets gv_quiet_mode_vib_mute, id 36 gv_ExtraTone.
void set1_1write_eeprom(u32 vp_Setting, u8* pp_Value);
// The predictive-text input mode (id 21), for the predictive-text glue.
u8 set1_0read_eepromT9();
void set1_1write_eepromT9(u8* pp_Value);
// strtok with its own saved place: a null text goes on from there.
char* set1_2strtok(char* pp_Text, const char* pp_Delimiters);
// The language resets: to the language of a first or second language code (English when neither
// is a display language), by the SIM's country, by the dialling code the user entered. Each sets
// gv_TextLanguage, stores it as id 19 and asks the phone-parameter supervisor to save the code.
void set1_11LangDefault(u8 vp_SecondCode, u8 vp_FirstCode);
void set1_10AutomaticLanguageReset();
void set1_12ManualLanguageReset();
// APPI_PAP_SAVE_LANGUAGE_REQ to the phone-parameter supervisor with the code (1, English, when it
// is not one of the display languages' codes).
void set1_13SendSaveLpReq(u8 vp_Code);
// The line whose ring melody id 2 names (2: line 2, else line 1).
extern u8 gv_selected_line;
// 1 while the quiet mode is on (the extra tone of the quiet mode), set with id 36.
extern u8 gv_ExtraTone;
