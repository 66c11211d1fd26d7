// FM radio handler and amplifier driver: what the source files share.
#pragma once

#include "basictypes.h"

#include "hfm.h"

inline constexpr u32 DFM_POWER_PORT = 0xFFFF840A;  // bit 1: the tuner's power line
inline constexpr u16 DFM_POWER_BIT = 0x0002;
inline constexpr u8 DFM_MAX_TUNE_READS = 8;
inline constexpr u16 DFM_MAX_SEARCH_READS = 244;
inline constexpr u32 HFM_MAX_SEEK_LOOPS = 400;
inline constexpr u8 HFM_IDENTITY = 5;  // identity of HFM's own amplifier and tuner calls

inline constexpr u32 DFM_ERR_AMP_CALLER = 0x7B000F00, DFM_ERR_TUNER_WRITE_CALLER = 0x7B020000,
                     DFM_ERR_TUNER_READ_CALLER = 0x7B020100, HFM_ERR_UNEXPECTED = 0x7A016363;

// Image bits.
inline constexpr u8 DFM_B0_AUDIO_ON = 0x40, DFM_B0_SEEK_STOP_AT_LIMIT = 0x04, DFM_B0_SEEK_UP = 0x02,
                    DFM_B0_SEEK_START = 0x01;
inline constexpr u8 DFM_B1_DISABLE = 0x40, DFM_B1_ENABLE = 0x01;
inline constexpr u8 DFM_B2_TUNE_START = 0x80;
inline constexpr u8 DFM_R0_STC = 0x40, DFM_R0_SF_BL = 0x20;

bool dfm0_PowerLineOn();
void dfm0_SetPowerLine(bool vp_On);
void dfm0_00InitVariable(bool vp_Tune);
// Forgets the register image and the output path: the next use fills them again.
void dfm0_ResetImage();
bool dfm0_01RadioOnOff(u8 vp_Mode, u8 ID);
void dfm0_SetChannel(u16 vp_Freq);
u16 dfm0_ReadChannelFreq();
u16 dfm0_ImageChannelFreq();
void dfm0_Mute(bool vp_Mute, u8 ID);
void dfm0_06Setaudio(u8 vp_Path, u8 vp_Volume);
void hfm_SendDefaultOrgan(u8 vp_Organ);

t_RtkState hfm1_00Control(t_RtkObject* pp_Obj);
t_RtkState hfm1_01Setting(t_RtkObject* pp_Obj);
t_RtkState hfm1_02FullSearch(t_RtkObject* pp_Obj);
t_RtkState hfm1_03ChannelSeekTim(t_RtkObject* pp_Obj);
t_RtkState hfm1_99ErrorMngt(t_RtkObject* pp_Obj);
t_RtkState dummy0_hfm(t_RtkObject* pp_Obj);
