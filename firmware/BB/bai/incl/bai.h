// Baseband audio codec interface (QMB4425, reached through the DSP): codec
// start-up values, audio paths per mode, gains, side tone, equaliser,
// compressor curves, closing of paths, audio channel, ADC conversions, AFC.
// Every codec register write is a 32-bit control word appended to the DSP's
// serial-control buffer; volumes go to the DSP as memory-write commands.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// Register banks (byte 0 of a control word).
inline constexpr u8 BAI_BANK_SWITCH = 0xA9;
inline constexpr u8 BAI_BANK_GAIN = 0xB9;
inline constexpr u8 BAI_BANK_PATH = 0xC9;
inline constexpr u8 BAI_BANK_EQUALISER = 0xD9;
inline constexpr u8 BAI_BANK_E9 = 0xE9;
inline constexpr u8 BAI_BANK_AFC = 0x29;
inline constexpr u8 BAI_BANK_RF = 0x39;
inline constexpr u8 BAI_BANK_ADC = 0x09;

// Control word: byte 3 0x0C, bits 23..8 0xA000 | register << 9 | data, byte 0 the bank.
constexpr u32 bai_ControlWord(u8 vp_Bank, u8 vp_Register, u16 vp_Data) {
  return 0x0C000000u | (static_cast<u32>(0xA000u | ((vp_Register & 15u) << 9) | (vp_Data & 0x1FFu)) << 8) | vp_Bank;
}

inline constexpr std::size_t BAI_MAX_WORDS = 20;        // control words in one serial-control command
inline constexpr std::size_t BAI_LATER_HALVES = 10;     // deferred halves sent one frame later
inline constexpr std::size_t BAI_COMP_TABLE_SIZE = 63;  // compressor table entries (Q11)
inline constexpr std::size_t BAI_RXVOL_LEVELS = 16;     // receive-volume table entries per accessory

// Blocking errors.
inline constexpr u32 BAI_ERR_UNKNOWN_MODE = 0x36010001;
inline constexpr u32 BAI_ERR_UNKNOWN_REQUEST = 0x36010002;
inline constexpr u32 BAI_ERR_COMMAND_FULL = 0x360100EE;
inline constexpr u32 BAI_ERR_LATER_FULL = 0x360100EF;
// Non-blocking: the DSP driver's buffer half is full (nothing handed it over): the write is dropped.
inline constexpr u32 BAI_ERR_BUFFER_FULL = 0x360100ED;
inline constexpr u32 BAI_ERR_FEATURE_MODE = 0x36010103;
inline constexpr u32 BAI_ERR_CLOSE_REQUEST = 0x36010201;
inline constexpr u32 BAI_ERR_ADC_CHANNEL = 0x36020001;
inline constexpr u32 BAI_ERR_ADJUST_AFC = 0x36030001;

// Manage-state bits (`v_bai_AudioManage_state`).
inline constexpr u16 BAI_MIC_SWITCH = 0x0001;
inline constexpr u16 BAI_TX_BOOST = 0x0002;
inline constexpr u16 BAI_OUT_SWITCH = 0x003C;
inline constexpr u16 BAI_CLOSING_DONE = 0x0080;
inline constexpr u16 BAI_SIDE_TONE = 0x0100;
inline constexpr u16 BAI_EQUALISER = 0x0600;
inline constexpr u16 BAI_DOWNLINK = 0x4000;
inline constexpr u16 BAI_UPLINK = 0x8000;

typedef struct st_bai_QMBReg {
  s32 DAC1;
  s32 DAC2;
} st_bai_QMBReg;

// Gains of one audio mode from the audio parameter section.
typedef struct st_bai_ModeGains {
  u8 v_TXPGA;
  u8 v_RXPGA;
  u8 v_Analog;  // low nibble for levels below 6, high nibble from 6 up
} t_bai_ModeGains;

// Test-tool audio parameters.
typedef struct st_bai_TATAudioParam {
  u8 v_in_switch;
  u8 v_out_switch;
  u8 v_out_mode;
  u8 v_TX_boost;
  u8 v_TXPGA_value;
  u8 v_RXPGA_value;
  u8 v_VBtune_value;
  u8 v_SidePGA_value;
  u8 v_RXVOL_value;
  u8 v_Equalizer_value;
} t_bai_TATAudioParam;

// Audio parameters (audio and baseband sections of the parameter store).
extern t_bai_ModeGains v_bai_Gains_normal, v_bai_Gains_headset, v_bai_Gains_carkit, v_bai_Gains_HDCK,
    v_bai_Gains_handsfree, v_bai_Gains_earcarkit, v_bai_Gains_loudspk, v_bai_Gains_melody;
extern u8 v_bai_TxBoost_normal, v_bai_TxBoost_headset, v_bai_TxBoost_carkit, v_bai_TxBoost_loudspk,
    v_bai_TxBoost_melody;
extern u8 v_bai_equaliser_normal, v_bai_equaliser_headset, v_bai_equaliser_carkit, v_bai_equaliser_earcarkit,
    v_bai_equaliser_loudspk, v_bai_equaliser_melody;
extern u8 v_bai_SIDEPGA;
// DTMF and tone levels per organ: indexes into the melody player's 25-entry tone gain table.
extern u8 a_bai_DTMF_normal, a_bai_DTMF_headset, a_bai_DTMF_carkit, a_bai_DTMF_earcarkit, a_bai_DTMF_loudspk;
extern u16 v_bai_FoiInit;
extern u16 v_pa_TxBIEN0_Default;
extern u8 a_bai_RXVOL_level_normal[BAI_RXVOL_LEVELS], a_bai_RXVOL_level_headset[BAI_RXVOL_LEVELS],
    a_bai_RXVOL_level_carkit[BAI_RXVOL_LEVELS], a_bai_RXVOL_level_earcarkit[BAI_RXVOL_LEVELS],
    a_bai_RXVOL_level_loudspk[BAI_RXVOL_LEVELS], a_bai_RXVOL_level_melodyspk[BAI_RXVOL_LEVELS];
// Receive-volume table of an audio mode (the normal one for a mode without its own).
const u8* bai_RxVolTable(u8 vp_Mode);
// Voice-clarity maximum linear gain per level modulo 5 (normal, headset, ear car kit).
extern u16 a_bai_VCGain_normal[5], a_bai_VCGain_headset[5], a_bai_VCGain_earcarkit[5];

// Compressor tables (Q11, 2,048 = unity gain).
extern const u16 a_bai_ac2_WN_55[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_ac2_WN_52[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_ac2_WN_49[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_ac2_WN_46[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_ac2_HS_01[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_comp_ac2_0606C[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_comp_ac2_LD_1[BAI_COMP_TABLE_SIZE];
extern const u16 a_bai_comp_ac2_LD_2[BAI_COMP_TABLE_SIZE];

// State.
extern u8 v_bai_AudioMode;  // 10 (none) after start-up
extern u8 v_bai_level;
extern u16 v_bai_AudioManage_state;
extern u8 v_bai_AudioTXPGA_gain, v_bai_AudioRXPGA_gain, v_bai_AudioAnalog_gain, v_bai_LastAnalog_gain;
extern u16 a_bai_later_tab[BAI_LATER_HALVES];
extern u8 v_bai_nb_sci_later;
extern u8 v_bai_nb_wait_frame;
extern u8 v_bai_AudioClosingRequest;
extern u8 v_bai_save_AudioRequested;
extern u8 v_bai_startup_by_reset;
extern st_bai_QMBReg s_bai_QMB4425Reg;
// ADC bookkeeping shared with the DSP driver: conversions to request (count and
// FIFO of 3-bit channels, first in the low bits), conversions requested by
// burst commands still to be read, the channel of the value being delivered,
// per-channel request bits (module x 5 + channel) and the callback the value goes to.
extern u8 v_bai_ADC_nb2send, v_bai_ADC_nb2read, v_bai_ADCasked_idle, v_bai_SciCode, v_bai_ADC_In_Burst_Asked;
extern u32 v_bai_ADC_fifo2send, v_bai_ADC_fifo2read, v_bai_ADCState;
extern void (*p_BAI_ADC_RESULT)(u16 vp_Value);
// Carrier and power control level of the transmit burst whose PA current the
// ADC reads (channel 4 in the burst's serial words).
typedef struct st_bai_Drop_ADC_Current {
  u16 Arfcn;
  u8 TxPower;
} t_bai_Drop_ADC_Current;
extern t_bai_Drop_ADC_Current s_bai_Drop_ADC_Current;
inline constexpr u8 BAI_ADC_FIFO_ENTRIES = 7;  // the DSP driver keeps 7 entries of 3 bits

void BAI0_0InitCodecRegisters();
void BAI0_1NullProcedure(u16, u8);
void BAI1_0CtrlSetAudioOnMode(u8 vp_mode, u8 vp_AudioRequested, u8 vp_level);
void BAI1_1CtrlSetAudioLevel(u8 vp_mode, u8 vp_level);
void BAI1_2CtrlSetAudioOFF(u8 vp_AudioRequested);
void BAI1_2CtrlSetAudioOFFBis(u8 vp_AudioRequested);
void BAI1_3CtrlDisableAudio();
void BAI1_4CtrlSetAudioChannel(u8 vp_AudioChannel);
void BAI1_6TATSetAudioON(const t_bai_TATAudioParam* pp_Param);
void BAI1_7TATSetAudioOFF();
void BAI1_8CtrlSetTxVOL(u8 vp_Mode, u8 vp_OnOff);
void BAI1_9CtrlSetTxPGA(u8 vp_AudioMode, u8 vp_OnOff);
void BAI1_10TATSwitchAmpCtrl(bool vp_polarity);
void BAI1_11TATAccessExperimentBits(u8 vp_value);
// One ADC conversion of a channel (0-4) for a module (0 or 1).
void BAI2_0ReadADCLevel(u8 vp_ADC_channel, u8 vp_Module = 0);
// End of a conversion: hands the value to the ADC request handler, which
// installs it as p_BAI_ADC_RESULT.
void BAI2_1AdcConversionEnd(u16 vp_Value);
// The ADC request handler's intake of a finished conversion (raw value, channel),
// which BAI2_1AdcConversionEnd calls: the ADC handler (ha2d, above the codec)
// defines this hook (ha2d1_20HwlAdcReadCnf), so the codec names no module above it.
typedef void (*t_bai_AdcReadCnf)(u16 vp_Raw, u8 vp_Channel);
extern const t_bai_AdcReadCnf p_bai_AdcReadCnf;
void BAI3_0CtrlAdjustAFC(s16 vp_DacValue);
void BAI3_2ResetAFC();
