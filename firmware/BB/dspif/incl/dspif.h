// What the drivers below the DSP driver use of it: the codec interface, the PA
// and radio drivers, the audio path manager, the melody player and the data
// service manager read and set this state and call the audio controls. The
// state stands here (srce/dspif.cpp), below them; the DSP driver (dsp, above
// them) writes it and registers its audio controls at its initialisation.
// dsp.h includes this header.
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
// The DSP driver's (dsp0port.cpp), for the radio driver beside it on layer 1:
// appends a command record (class << 8 | length in word 0) to the frame's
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
// Bit 0 the uplink, bit 1 the downlink muted (the DSP driver's muting keeps it).
extern u8 v_dsp_AudioMuted;
inline constexpr u8 DSP_MUTED_UPLINK = 0x01, DSP_MUTED_DOWNLINK = 0x02;
// The DSP's equaliser value, and voice clarity on (1) or off (0).
extern u16 v_dsp_EqualizerValue;
// Sleep-forbid bit the codec interface sets while a path closing waits for the DSP's frame.
inline constexpr u32 DSP_SLEEP_AUDIO_CLOSING = 0x04000000;
extern u8 v_dsp_VoiceClarity;

extern u8 v_dsp_ToneActive;  // tones and melodies the DSP plays

// ---- The circuit-switched data path (the data service manager above fills them) ----------------
// Data configuration of a circuit-switched data call: bits 6..5 rate selector, bits 4..0 the configuration.
extern u16 v_dsp_Data_Config;
// Data buffers of the data service handed to the DSP by address.
inline constexpr std::size_t DSM_DATA_BUFFER_WORDS = 80;
extern u16 DSM_DATA_TX_BUFFER[DSM_DATA_BUFFER_WORDS];
extern u16 DSM_DATA_RX_BUFFER[DSM_DATA_BUFFER_WORDS];

// ---- The DSP driver's audio controls ------------------------------------------------------------
// The DSP driver registers them at its initialisation (DSP7_0InitAll); before, each
// control below changes nothing. What they do is the driver's (dsp.h, DSP9_*):
typedef struct st_dsp_AudioControls {
  // vp_Mute 1 mutes, 0 unmutes; vp_Direction 0 the uplink (microphone), 1 the downlink;
  // kept in v_dsp_AudioMuted.
  void (*p_MutingAudio)(u8 vp_Mute, u8 vp_Direction);
  // The equaliser's coefficient set (0 to 4), kept in v_dsp_EqualizerValue.
  void (*p_ChangeEqualizer)(u16 vp_Value);
  // Voice clarity on (1) or off (0), kept in v_dsp_VoiceClarity (and in the audio record
  // outside a call).
  void (*p_ToggleVoiceClarity)(u8 vp_OnOff);
  // The audio features of an audio mode and volume level.
  void (*p_SetAudioFeatures)(u8 vp_Mode, u8 vp_Level);
  // The tone generator on vp_Count 16-word slots (the melody player's tone buffer),
  // and its stop.
  void (*p_StartTone)(u8 vp_Count, u16* pp_Notes);
  void (*p_StopTone)();
} t_dsp_AudioControls;
void dspif_RegisterAudioControls(const t_dsp_AudioControls* pp_Controls);
void dspif_MutingAudio(u8 vp_Mute, u8 vp_Direction);
void dspif_ChangeEqualizer(u16 vp_Value);
void dspif_ToggleVoiceClarity(u8 vp_OnOff);
void dspif_SetAudioFeatures(u8 vp_Mode, u8 vp_Level);
void dspif_StartTone(u8 vp_Count, u16* pp_Notes);
void dspif_StopTone();
