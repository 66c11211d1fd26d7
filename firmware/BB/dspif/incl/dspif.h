// What the drivers below the DSP driver use of it: the codec interface, the PA
// and radio drivers, the audio path manager and the melody player read and set
// this state and call these functions. The DSP driver (dsp, above them)
// defines them; dsp.h includes this header.
#pragma once

#include <cstddef>

#include "basictypes.h"

// ---- Command buffers and job identifiers -----------------------------------------------------
inline constexpr std::size_t DSP_TX_HALF = 235, DSP_SCI_HALF = 47;
extern u16 a_dsp_TxBuffer[2 * DSP_TX_HALF];
extern u16 a_dsp_SciBuffer[2 * DSP_SCI_HALF];
extern u16* p_dsp_TxBuffPtr;
extern u16* p_dsp_SciBuffPtr;
extern u16 v_dsp_JobId;
extern u8 v_dsp_waitframe, v_dsp_Forbid_All_ADC;
extern s32 v_dsp_CAFC_value;
// Appends a command record (class << 8 | length in word 0) to the frame's
// command buffer, or a serial-control record to the serial-control buffer. A
// record that would run past the half is refused (blocking 0x19000301 /
// 0x19000302, nothing written); false then.
bool DSP0_0AppendCommand(const u16* pp_Words, std::size_t vp_Count);
bool DSP0_0AppendSerial(const u16* pp_Words, std::size_t vp_Count);

// ---- PA ramps and TX power compensation ----------------------------------------------------------
// PA ramp bookkeeping: which packet ramp table is current (0: the second) and
// which the next packet build fills.
extern u8 v_dsp_CurrentPowerArray, v_dsp_Power1;
// Set by a packet ramp build (the flush hands the packet ramp pair over), and
// the uplink timeslots of the packet transfer (bit n: timeslot n).
extern u8 v_dsp_GprsTxRamping;
extern u16 v_dsp_TxAlloc;
extern s16 v_dsp_CompensatePwr;
extern s16 a_dsp_NewCompensatePwr[8], a_dsp_OldCompensatePwr[8];

// ---- Audio: driver state the audio codec interface reads or writes ---------------------------
extern const u16* p_dsp_tab_compression;  // 63-word compressor table
extern u8 v_dsp_update_compression;
extern u8 v_dsp_stop_compression;
extern u8 v_dsp_compression_OnOff;
extern u8 v_dsp_DAI;                    // digital-audio test interface on
extern u16 v_dsp_AudioFeature_control;  // bit 8: feature level per volume step
extern u8 v_dsp_StopMwPending_StartMw;
// vp_Mute 1 mutes, 0 unmutes; vp_Direction 0 the uplink (microphone), 1 the downlink.
// The state is kept in v_dsp_AudioMuted (bit 0 uplink, bit 1 downlink muted).
void DSP9_2MutingAudio(u8 vp_Mute, u8 vp_Direction);
extern u8 v_dsp_AudioMuted;
inline constexpr u8 DSP_MUTED_UPLINK = 0x01, DSP_MUTED_DOWNLINK = 0x02;
// The DSP's equaliser value (kept in v_dsp_EqualizerValue) and voice clarity on (1) or off (0).
void DSP9_4CtrlChangeEqualizer(u16 vp_Value);
void DSP9_11ToggleSonoclearVoiceClarity(u8 vp_OnOff);
extern u16 v_dsp_EqualizerValue;
// Sleep-forbid bit the codec interface sets while a path closing waits for the DSP's frame.
inline constexpr u32 DSP_SLEEP_AUDIO_CLOSING = 0x04000000;
extern u8 v_dsp_VoiceClarity;
void DSP9_8CtrlSetAudioFeatures(u8 vp_Mode, u8 vp_Level);

// ---- Tone generator ------------------------------------------------------------------------------
// Starts the DSP tone generator on vp_Count 16-word slots (the melody player's
// tone buffer): the downlink speech is muted, deep sleep is forbidden (bit 0x20)
// and the melody player's start hook is called. A second start while one runs
// is a blocking error (0x19090001).
void DSP9_0CtrlStartTone(u8 vp_Count, u16* pp_Notes);
void DSP9_1CtrlStopTone();
extern u8 v_dsp_ToneActive;  // tones and melodies the DSP plays

// ---- The circuit-switched data path (the data service manager above fills them) ----------------
// Data configuration of a circuit-switched data call: bits 6..5 rate selector, bits 4..0 the configuration.
extern u16 v_dsp_Data_Config;
// Data buffers of the data service handed to the DSP by address.
inline constexpr std::size_t DSM_DATA_BUFFER_WORDS = 80;
extern u16 DSM_DATA_TX_BUFFER[DSM_DATA_BUFFER_WORDS];
extern u16 DSM_DATA_RX_BUFFER[DSM_DATA_BUFFER_WORDS];
