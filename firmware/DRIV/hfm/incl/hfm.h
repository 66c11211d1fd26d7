// FM radio handler HFM (process 83, task 29) and the audio amplifier's write
// functions: the FM receiver on the I2C bus (device 0x20) driven through a
// 10-byte write image and a 4-byte read image, tuning, seeking and the full
// search for the FM radio application; the amplifier (device 0x20 is the tuner,
// 0xF8 the amplifier) written one control byte at a time for the audio path
// manager, the melody player and the environment manager.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// ---- The FM radio application's state, kept here: the handler, the audio path manager and the
// melody player read it, the radio application (in the user interface) and the AT commands write it.
// The status (0 off, 1 and 2 other states, 3 playing on the headset, 4 on the loudspeaker), the last
// saved frequency (10 kHz units), the current volume, the on/off setting (1 on), the volume control,
// the melody's temporary switch-off mark (3) and the radio-test mark. At start the radio is off at
// the band's start, volume 0, with no switch-off and no radio test.
extern u8 gv_FmRadioStatus;
extern u16 gv_FmLastSaveFreq;
extern u8 v_Current_Volume;
extern u8 gv_FmPower_onoff;
extern u8 gv_FmVolumeLevel_Cont;
extern u8 gv_FmTempOff;
extern u8 gv_AtRadioTest;

inline constexpr u8 PROCESS_HFM_NUMBER = 83;
inline constexpr u8 HFM_TASK = 29;
inline constexpr u8 DFM_TUNER_ADDRESS = 0x20, DFM_AMPLIFIER_ADDRESS = 0xF8;

// Frequencies in 10 kHz units; channels 50 kHz apart from the band start.
inline constexpr u16 DFM_BAND_LOW = 8750, DFM_BAND_HIGH = 10800;

// Messages to HFM.
inline constexpr u16 HFM_CONTROL_REQ = 0x5300;
inline constexpr u16 HFM_SEEK_TIMER = 0x5306;  // 4 ticks
inline constexpr u16 HFM_SETTING_REQ = 0x5308;
inline constexpr u16 HFM_FULLSEARCH_REQ = 0x5310;
// Answers to the user interface (process 51).
inline constexpr u16 HFM_FREQTUNNING_CNF = 0x5319;
inline constexpr u16 HFM_FULLSEARCH_CNF = 0x5321;
inline constexpr u32 HFM_SEEK_TICKS = 4;
inline constexpr u8 HFM_MAX_STATIONS = 30;

typedef struct st_hfm_Control_Req {
  t_MsgHeader s_Header;
  u8 v_OnOffMode;
  u16 v_TunnedFreq;
  u8 v_TunningMode;       // 1 search, else tune
  u8 v_TunningDirection;  // 1 up
} t_hfm_Control_Req;
typedef struct st_hfm_Setting_Req {
  t_MsgHeader s_Header;
  u8 v_VolumeLevel;
  u8 v_OutputPath;  // 0 headset, 1 loudspeaker
  u8 v_SoundMode;
} t_hfm_Setting_Req;
typedef struct st_hfm_FullSearch_Req {
  t_MsgHeader s_Header;
} t_hfm_FullSearch_Req;
typedef struct st_hfm_FreqTunning_Cnf {
  t_MsgHeader s_Header;
  u16 v_LockedFreq;
} t_hfm_FreqTunning_Cnf;
typedef struct st_hfm_FullSearch_Cnf {
  t_MsgHeader s_Header;
  u16 v_FreqListLength;
  u16 b_FullSearchFailed;
  u16 v_aFreqList[HFM_MAX_STATIONS];
} t_hfm_FullSearch_Cnf;

extern const t_OperationDescriptor s_hfm_IDLE[];  // initial state of PROCESS_FM (64): consumes what it gets
extern const t_OperationDescriptor s_hfm_Idle[];  // initial state of HFM (83)
void hfm0_0InitProcess();                         // creates HFM's instance

// ---- Requests from other tasks -------------------------------------------------------------------
void Hfm_FM_Radio_PowerOnOffReq(u8 v_FmPower_onoff);
void Hfm_SettingReq(u8 v_FmOutputPath);
void Hfm_MMI_FM_Radio_PowerOnOffReq();

// ---- Tuner ---------------------------------------------------------------------------------------
// Tunes vp_Freq; true when STC showed within 7 status reads after the tune
// start, or on the eighth (the tune completed: counted as found).
bool Dfm0_17SetTune(u16 vp_Freq);
u16 dfm1_01ConvertFreqToDec(u16 vp_Freq, u8 vp_Injection);
u16 dfm1_02ConvertDecToFreq(u16 vp_Dec, u8 vp_Injection);
bool dfm1_03CheckBandLimit(u16* pp_Freq);
u8 dfm1_04WriteParam(u8 ID);
u8 dfm1_05ReadParam(u8 ID);
u8 dfm2_00WriteRegister(u8* vp_pAddrData, u16 vp_length, u8 ID);
u8 dfm2_00ReadRegister(u8* vp_pAddrData, u16 vp_length, u8 ID);
void dfm0_15InitFmRadio();
void Dfm0_18DelayMilliseconds(u16 vp_delay_time);
extern u8 WriteRegs[10];
extern u8 ReadRegs[4];
extern u16 gv_LockedFreq;
extern u8 v_OnOffMode, v_SearchingStop;
extern u8 vg_hfm_FmPower_onoff, gv_dfm_SkipRadioOn;
extern u32 FMRadioMode;  // 0 off, 1 headset, 2 loudspeaker
extern u8 gv_radio_volume;

// ---- Amplifier -----------------------------------------------------------------------------------
// Writes one control byte with the semaphore and process of the calling task
// (in task 5 chosen by vp_Identity: 0 melody, 3 audio path manager, 4
// environment manager). Control bytes with high nibble 0 select the mode: 8
// off, 9 loudspeaker, 10 ear, 11 FM to the loudspeaker, 12 FM to the ear;
// 0x80 | gain sets the gain. Returns the I2C status (1 done).
u8 Dfm0_15CtrlLM4845(u8 vp_Identity, u8 vp_Control);
u8 Dfm0_16CtrlLM4946(u8 vp_Control, u8 vp_SemID, u8 vp_Process);
extern u8 v_LM4845_OnOff_State;  // 1 while the amplifier is on
extern u8 v_LM4946CtrlMode;      // last mode byte without bit 3: 0 off, 1 loudspeaker, 2 ear, 3 and 4 FM
