// DSP control: host port, per-frame command buffers, result reading, exchange
// log, start-up and the direct orders. What other modules call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

// Layer-1 time record: the frame number is 51 x Div51 + Mod51.
typedef struct st_dsp_Time {
  std::int8_t Mod51;
  std::uint16_t Div51;
  std::uint16_t fn_mod42432;
} t_dsp_Time;

// ---- Exchange log ------------------------------------------------------------------------
// v_dsp_PhysicalTrace: the exchange log RAM_HWL_Base (8,192 words, 16,384 bytes)
// followed by the layer-1 playback area (32,768 bytes). The post-mortem dump of
// the DSP's memory also lands here (18,432 words from the start).
inline constexpr std::size_t DSP_PHYSICAL_TRACE_SIZE = 49152;
inline constexpr std::size_t DSP_LOG_WORDS = 8192;
inline constexpr std::size_t DSP_LOG_LIMIT_WORDS = 7942;  // a frame header at or beyond wraps
inline constexpr std::size_t DSP_DUMP_WORDS = 18432;
extern std::uint8_t v_dsp_PhysicalTrace[DSP_PHYSICAL_TRACE_SIZE];
extern std::uint16_t* const RAM_HWL_Base;  // the exchange log: first word of v_dsp_PhysicalTrace
extern std::uint16_t* RAM_HWL_END;         // end of the exchange log
extern std::uint16_t* p_TRA_BuffPtr;       // committed write position in the exchange log
// Appends words at the committed position and commits them; at the end of the
// log area the words continue at its start (nothing is written before the DSP
// start has set the log up).
void DSP0_6LogWords(const std::uint16_t* pp_Words, std::size_t vp_Count);

extern t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr;  // none while layer 1 does not run
extern t_dsp_Time* p_TRA_CtxTimePtr;
extern std::uint16_t a_dsp_version;  // DSP firmware version of the build
extern std::uint16_t v_dsp_fwm_version;

// ---- Command buffers and job identifiers -----------------------------------------------------
inline constexpr std::size_t DSP_TX_HALF = 235, DSP_SCI_HALF = 47;
extern std::uint16_t a_dsp_TxBuffer[2 * DSP_TX_HALF];
extern std::uint16_t a_dsp_SciBuffer[2 * DSP_SCI_HALF];
extern std::uint16_t* p_dsp_TxBuffPtr;
extern std::uint16_t* p_dsp_SciBuffPtr;
extern std::uint8_t v_dsp_DownBuffer;
extern std::uint16_t v_dsp_CtrlxCounter, v_dsp_JobId;
extern std::int8_t v_dsp_CtxMod51;
extern std::uint16_t v_dsp_CtxDiv51, v_dsp_CtxMod42432;
extern std::uint8_t v_dsp_waitframe, v_dsp_RFinit_frames, v_dsp_NewRampSent, v_dsp_NewGprsFrame;
extern std::uint8_t v_dsp_CondRach, v_dsp_Rachwaitframe, v_dsp_Forbid_All_ADC, v_dsp_Forbid_Other_ADC_Reading;
extern bool v_dsp_download, v_dsp_First_Time, v_dsp_SearchFch, v_dsp_no_blocking_activated;
extern std::uint16_t v_dsp_Download_Type;
extern std::uint16_t a_dsp_download_parameters[9];
extern std::uint8_t v_dsp_download_param_lenght;
extern std::int8_t v_dsp_LlcTiming;
extern std::uint16_t v_dsp_LlcSemProduce;
extern std::uint32_t v_dsp_DSPFeaturesConfig;
extern std::int32_t v_dsp_CAFC_value;
typedef struct st_dsp_PdchDesc {
  std::uint16_t Mode, USF, TS_USFNb;
} t_dsp_PdchDesc;
extern t_dsp_PdchDesc v_dsp_PdchDes;

// Appends a command record (class << 8 | length in word 0) to the frame's
// command buffer, or a serial-control record to the serial-control buffer. A
// record that would run past the half is refused (blocking 0x19000301 /
// 0x19000302, nothing written); false then.
bool DSP0_0AppendCommand(const std::uint16_t* pp_Words, std::size_t vp_Count);
bool DSP0_0AppendSerial(const std::uint16_t* pp_Words, std::size_t vp_Count);

// ---- Result storage ---------------------------------------------------------------------------
inline constexpr std::size_t DSP_RESULT_WORDS = 44;
typedef union un_DspResult {
  std::uint16_t words[DSP_RESULT_WORDS];
} t_DspResult;
extern t_DspResult a_Dsp_JobResult[10];
extern std::uint16_t* a_dsp_PtrJobResult[10];
extern std::uint16_t a_Dsp_ProcId[10];
extern std::uint16_t v_dsp_MsgId, v_dsp_ProcId, v_dsp_InfoId, v_dsp_blocking;
extern std::uint8_t v_dsp_MsgLen, v_dsp_QueueId;
extern std::uint16_t v_dsp_ADC, v_dsp_BBIRegisterValue;
extern std::uint16_t v_dsp_ReadRegisterValue, v_dsp_ReadRegisterNumber;
extern std::uint8_t v_dsp_ReadRegisterAck;
extern std::uint16_t a_dsp_MIDIResult[2];
typedef struct st_dsp_c_i_amr {
  std::uint16_t t2, C0, I0, unused0, C1, I1, unused1, C2, I2, unused2, C3, I3, Unused3;
} t_dsp_c_i_amr;
extern t_dsp_c_i_amr s_dsp_c_i_amr;
extern std::uint16_t v_dsp_AudioFeatureAckStatus;
extern void (*p_dsp_AddressADCReturn)(std::uint8_t);
// Fatal-report requests made of the DSP (block names 0x94, 0x9A, 0x9B).
extern std::uint16_t v_dsp_MpFatalCount;
extern std::uint8_t v_dsp_MpFatalBlock;
void DSP8_23MpFatal(std::uint8_t vp_Send, std::uint8_t vp_BlockName);

// ---- Operations ---------------------------------------------------------------------------------
void DSP0_1CtxTime(t_dsp_Time* pp_time);
void DSP0_3Send();
void DSP0_4ResultTreatment();
void DSP0_5MakeReset();
void DSP4_0ReadRegister(std::uint8_t vp_register, std::uint8_t vp_requester);
void DSP4_1ConfigTBUC(std::uint8_t vp_action, std::uint8_t vp_value);
void DSP4_2SleepDSP();
void DSP4_3WriteSQBC_L(std::uint16_t vp_value);
void DSP7_0InitAll(std::uint8_t vp_Mode);
typedef struct st_dsp_DwlDSP {
  std::uint16_t* p_tab;
  const std::uint16_t* p_feature;
  const std::uint16_t* p_param_table;
  std::uint16_t v_tab_words;      // words of p_tab (the DSP fetches the list from it)
  std::uint16_t v_feature_words;  // words of p_feature
} t_dsp_DwlDSP;
void DSP7_7DwlDSPModule(const t_dsp_DwlDSP* pp_Dwl);
void DSP7_3CtrlAdjustToi(std::int16_t vp_Delta);
typedef struct st_dsp_CtrlAdjustFoi {
  std::int16_t Foi;  // frequency offset estimate
  std::uint8_t FreqBand;
} t_dsp_CtrlAdjustFoi;
// Frequency-control steps per band (GSM 900, DCS 1800, PCS 1900, GSM 850): the
// calibration values of the baseband section belong here; zero (no correction)
// until the calibration loader fills them.
typedef struct st_dsp_FoiSteps {
  std::uint16_t GSM, DCS, PCS, GSM850;
} t_dsp_FoiSteps;
extern t_dsp_FoiSteps s_dsp_FoiSteps;
// Adds the AFC correction for a frequency-offset estimate: magnitude
// ceil(|Foi| x step / 65536), the sign of Foi.
void DSP7_4CtrlAdjustFoi(const t_dsp_CtrlAdjustFoi* pp_Foi);
typedef struct st_dsp_CipherInit {
  std::uint8_t CipherKey[8];
  std::uint16_t T1;
  std::uint8_t T2, T3, CipheringFlag;
} t_dsp_CipherInit;
void DSP7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher);
void DSP7_11DumpFirmwareToRam();
void DSP7_13NullProcedure(std::uint8_t param);
void dpc_AppendDspCommand(std::uint16_t vp_Word, std::uint16_t vp_Value);

// The standard feature set downloaded at start (its table is patched at run time).
extern std::array<std::uint16_t, 114> smem_cv5tmtab;
extern std::uint16_t a_dsp_Temp_Store[16];
extern std::uint16_t smem_cv5_ld[64];

// ---- Audio: driver state the audio codec interface reads or writes ---------------------------
extern const std::uint16_t* p_dsp_tab_compression;  // 63-word compressor table
extern std::uint8_t v_dsp_update_compression;
extern std::uint8_t v_dsp_stop_compression;
extern std::uint8_t v_dsp_compression_OnOff;
extern std::uint8_t v_dsp_DAI;                    // digital-audio test interface on
extern std::uint16_t v_dsp_AudioFeature_control;  // bit 8: feature level per volume step
extern std::uint8_t v_dsp_StopMwPending_StartMw;
void DSP9_2MutingAudio(std::uint8_t vp_Mute, std::uint8_t vp_Direction);
void DSP9_8CtrlSetAudioFeatures(std::uint8_t vp_Mode, std::uint8_t vp_Level);
