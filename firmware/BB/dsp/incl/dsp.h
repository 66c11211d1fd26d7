// DSP control: host port, per-frame command buffers, result reading, exchange
// log, start-up and the direct orders. What other modules call.
#pragma once

#include <array>
#include <cstddef>
#include "basictypes.h"
#include "dsp_time.h"  // t_dsp_Time, p_dsp_CtxTimeTraceAppliPtr, a_dsp_version
#include "dspif.h"     // the state the codec, PA, radio, audio, melody and data drivers use

#include "rtkgener.h"

// ---- Exchange log ------------------------------------------------------------------------
// v_dsp_PhysicalTrace: the exchange log RAM_HWL_Base (8,192 words, 16,384 bytes)
// followed by the layer-1 playback area (32,768 bytes). The post-mortem dump of
// the DSP's memory also lands here (18,432 words from the start).
inline constexpr std::size_t DSP_PHYSICAL_TRACE_SIZE = 49152;
inline constexpr std::size_t DSP_LOG_WORDS = 8192;
inline constexpr std::size_t DSP_LOG_LIMIT_WORDS = 7942;  // a frame header at or beyond wraps
inline constexpr std::size_t DSP_DUMP_WORDS = 18432;
extern u8 v_dsp_PhysicalTrace[DSP_PHYSICAL_TRACE_SIZE];
extern u16* const RAM_HWL_Base;  // the exchange log: first word of v_dsp_PhysicalTrace
extern u16* RAM_HWL_END;         // end of the exchange log
extern u16* p_TRA_BuffPtr;       // committed write position in the exchange log
// Appends words at the committed position and commits them; at the end of the
// log area the words continue at its start (nothing is written before the DSP
// start has set the log up).
void DSP0_6LogWords(const u16* pp_Words, std::size_t vp_Count);

extern t_dsp_Time* p_TRA_CtxTimePtr;
extern u16 v_dsp_fwm_version;
// Handover marker of the DSP control, counted down around a channel change: RR sets 1 when it
// accepts a handover or cell change order; LAPDm writes 0 when SAPI 0 is established anew
// and 40 when the I frame carrying HANDOVER COMPLETE or FAILURE is acknowledged.
extern u8 v_dsp_hando_inprogress;
// 3 after an access burst (set here), counted down per frame by L1S.
extern u8 RachFlagCount;

// ---- Command buffers and job identifiers -----------------------------------------------------
extern u8 v_dsp_DownBuffer;
extern u16 v_dsp_CtrlxCounter;
extern s8 v_dsp_CtxMod51;
extern u16 v_dsp_CtxDiv51, v_dsp_CtxMod42432;
extern u8 v_dsp_RFinit_frames, v_dsp_NewRampSent, v_dsp_NewGprsFrame;
extern u8 v_dsp_CondRach, v_dsp_Rachwaitframe, v_dsp_Forbid_Other_ADC_Reading;
extern bool v_dsp_download, v_dsp_First_Time, v_dsp_SearchFch, v_dsp_no_blocking_activated;
extern u16 v_dsp_Download_Type;
extern u16 a_dsp_download_parameters[9];
extern u8 v_dsp_download_param_lenght;
extern s8 v_dsp_LlcTiming;
extern u16 v_dsp_LlcSemProduce;
extern u32 v_dsp_DSPFeaturesConfig;
// Deferred feature call of the flush (a DSP feature download and start, made
// v_dsp_FlagRequest flushes later; 5 more when a packet data channel starts
// within 3 frames of it).
struct st_dsp_DwlDSP;
extern u8 v_dsp_FlagRequest;
// The traffic loop's mute.
extern u8 v_dsp_Tchloop_Mute;
extern void (*p_dsp_downloaded_feature_called)(const st_dsp_DwlDSP*);
extern const st_dsp_DwlDSP* p_dsp_saved_downloaded_feature_params;
// Frame number (modulo 42432) at which a packet data channel starts (0xFFFF: none)
// and the flushes until it is forgotten.
extern u16 v_dsp_NextPdtchExecTime;
extern u8 v_dsp_PdtchExecTimer;
// Deferred MIDI stop: flushes until it is made, and its confirmation.
extern u8 v_dsp_MwDelay;
extern void (*pp_save_ReturnStopCnf_Fct)();
void DSP21_1StopMidiPlaybackBis(void (*pp_ReturnStopCnf)());
// Tones and melodies the DSP plays (its end reports count them down), and the
// speech codec in use (logged with the traffic-channel reports).
extern s16 v_dsp_ToneCounter;
extern u8 v_dsp_current_codec;
// The DSP's MIDI reports (information 0x1015, 0x1016), words in a_dsp_MIDIResult.
void DSP21_4MidiReturnInfoTreament(u16 vp_InfoId);
// Audio features switched on or off at the end of a frame (called by the flush).
void DSP9_5CtrlActivateAudioFeatures();
typedef struct st_dsp_PdchDesc {
  u16 Mode, USF, TS_USFNb;
} t_dsp_PdchDesc;
extern t_dsp_PdchDesc v_dsp_PdchDes;

// ---- Burst and measurement jobs: descriptors, results, commands ---------------------------------
// Job descriptor of a receive or measurement job; the command writes ProcId and
// QueueType back (what the caller hands to its expectation queue).
typedef struct st_dsp_RxParam {
  u16 ProcId, QueueType;
  s16 Start;  // start of the receive window in the frame, quarter bits
  u16 Freq;   // ARFCN; bit 15 marks a PCS 1900 channel
  u8 Tsc;     // training sequence code
  u8 BurstNumber;
  s16 Agc;       // expected level; halved and cut to 8 bits it is the antenna level of the RF driver
  u8 CmiBuffId;  // not 0: receive into the CMI buffer
  bool SchImmediate;
  u8 Taf;
  bool CCH_decoder, CCH_compare, Copy_CCH_CMI_BUFF;
  u8 EndReportingPeriod, Facch_dec_pos, FreqBand;
} t_dsp_RxParam;
typedef struct st_dsp_TxParam {
  u16 ProcId, QueueType;
  s16 Start;
  u16 Freq;
  u8 Tsc, BurstNumber;
  s16 UnUsed1;
  bool InfoBuffId, UnUsed2;
  u8 Taf, FreqBand;
} t_dsp_TxParam;
typedef struct st_dsp_TxRachParam {
  s16 Start;
  u16 Freq;
  u8 Bsic, BurstNumber;
  u8 ChannelMode;  // 1: access burst on a traffic channel
  u8 FreqBand;
  u16 RachData;  // the access burst's information bits
  u8 AccessType;
} t_dsp_TxRachParam;
typedef struct st_dsp_AllowDRX {
  u16 STC;
  u8 DRX_Mode;  // bit 0: DRX allowed; bit 1: sent at once by a direct exchange
} t_dsp_AllowDRX;
typedef struct st_dsp_InterfParam {
  u16 ProcId, QueueType;
  u8 FreqBand;
  u8 TS_Inter;  // number of timeslots to measure
  s16 Start;
  u16 Freq;
  s16 Agc;
  u8 EndReportingPeriod;
} t_dsp_InterfParam;
typedef struct st_dsp_DummyParam {
  s16 Start;
} t_dsp_DummyParam;

// Result records, laid out as the words the DSP sends (a view of t_DspResult).
// The DSP packs two byte fields into one word with the first-named byte high;
// on this little-endian host each such pair is declared low byte first.
typedef struct st_dsp_PwResult {
  s16 PowerValue;  // DSP level unit, after the level-range correction
  u8 Spare;
  u8 EndReportingPeriod;
} t_dsp_PwResult;
typedef struct st_dsp_InterfResult {
  s16 Interference_meas[8];
} t_dsp_InterfResult;
typedef struct st_dsp_SearchFch {
  bool fb_found;
  u8 Flag;  // bit 7: valid
  u16 fb_TDMA_toi;
} t_dsp_SearchFch;
typedef struct st_dsp_MeasureFreq {
  u16 FbQual;
  s16 Foi;
} t_dsp_MeasureFreq;
typedef struct st_dsp_RxSchImmediate {
  u16 Snr;  // bit 15: invalid
  s16 Toi;
  u8 Bfi, UnUsed2;
  u16 Data[2];
  u8 Spare, Bsic;
  u16 T1;
  u8 T3P, T2;
} t_dsp_RxSchImmediate;
typedef struct st_dsp_RxSch {
  u16 Reserved;
  u16 Snr;
  s16 Toi;
  u16 FoiRe, FoiIm;
  u8 Bfi, UnUsed1;
  u16 Data[2];
  u16 Metric;
  u8 Spare, Bsic;
  s16 Foi;
  u16 T1;
  u8 T3P, T2;
} t_dsp_RxSch;
typedef struct st_dsp_Rx_NB_Info {
  s16 PowerMeasure;
  u16 Snr;
  s16 Toi, Foi_Re, Foi_Im, Foi;
} t_dsp_Rx_NB_Info;
typedef struct st_dsp_Rx_NB_Decode {
  s16 PowerMeasure;
  u16 Snr;
  s16 Toi, Foi_Re, Foi_Im;
  u16 RxQual;
  u8 Bfi, CS_info;  // Bfi 0: block decoded
  u8 Data[24];      // the block's octets (after the read, in order)
  s16 Foi;
} t_dsp_Rx_NB_Decode;
static_assert(sizeof(t_dsp_PwResult) == 4 && sizeof(t_dsp_SearchFch) == 4 && sizeof(t_dsp_RxSchImmediate) == 16 &&
              sizeof(t_dsp_RxSch) == 26 && sizeof(t_dsp_Rx_NB_Info) == 12 && sizeof(t_dsp_Rx_NB_Decode) == 40 &&
              sizeof(t_dsp_InterfResult) == 16 && sizeof(t_dsp_MeasureFreq) == 4);

// Control word of a burst command (bit positions in the command's CM word).
typedef struct st_dsp_Control_Mode {
  u8 RW_Mode, Toggle_Mode, Burst_Number, CCH_Decoder, CCH_Compare, Copy_CCH_CMI_BUFF, DTX, TAF, Channel_Mode,
      SCH_Immediate, ERP, FACCH_dec_pos;
} t_dsp_Control_Mode;
extern t_dsp_Control_Mode v_dsp_Control_Mode;
extern bool v_dsp_fchfound, v_dsp_EndOfCCHBlock;
extern u8 v_dsp_txen, v_dsp_LastTxMode, v_dsp_Always_ADC1A_in_Tx;
extern const u8 a_dsp_InvertBsic[8];

// Synchronisation bursts.
void DSP2_0CtrlStopSearchFch(t_dsp_RxParam* pp_Param);
void DSP2_1CtrlStartSearchFch(t_dsp_RxParam* pp_Param);
void DSP2_2CtrlContSearchFch(t_dsp_RxParam* pp_Param);
void DSP2_3ReadSearchFch(t_dsp_SearchFch* pp_Result);
void DSP2_4CtrlMeasureFreq(t_dsp_RxParam* pp_Param);
void DSP2_5ReadRxSchImmediate(t_dsp_RxSchImmediate* pp_Result);
void DSP2_6CtrlRxSch(t_dsp_RxParam* pp_Param);
void DSP2_7ReadRxSch(t_dsp_RxSch* pp_Result);
// Access burst.
void DSP3_0CtrlTxRach(t_dsp_TxRachParam* pp_Param);
// Control-channel normal bursts.
inline constexpr std::size_t DSP_CCH_BLOCK_BYTES = 23;
void DSP5_0CtrlEncodeCch(const u8* pp_Block);  // 23 bytes
void DSP5_1CtrlRxNormalBurst(t_dsp_RxParam* pp_Param);
void DSP5_2CtrlTxNormalBurst(t_dsp_TxParam* pp_Param);
void DSP5_3CtrlAllowDRX(t_dsp_AllowDRX* pp_Param);
void DSP5_4ReadRx_NB_Info(t_dsp_Rx_NB_Info* pp_Result);
void DSP5_5ReadRx_NB_Decode(t_dsp_Rx_NB_Decode* pp_Result);
bool DSP5_6ReadDtxUsed();
void DSP5_7CtrlTrigDecodeRxBlock(u8 vp_SubChannelType);
void DSP5_9CtrlResetCchBuff();
void DSP5_10CtrlRxNormalBurstIdle52(t_dsp_RxParam* pp_Param);
// Measurements.
void DSP1_0CtrlPowerMeasure(t_dsp_RxParam* pp_Param);
void DSP1_1ReadPowerMeasure(t_dsp_PwResult* pp_Result);
void DSP1_2CtrlPowerMeasureBis(t_dsp_RxParam* pp_Param, u16 vp_Dac);
void DSP1_3CtrlOptionalPowerMeasure(t_dsp_RxParam* pp_Param);
void DSP1_4CtrlInterferenceMeasure(t_dsp_InterfParam* pp_Param);
void DSP1_5ReadInterferenceMeasure(t_dsp_InterfResult* pp_Result);
void DSP1_6CtrlInsertDummyPattern(t_dsp_DummyParam* pp_Param);

// Traffic-channel decode result (44 words, the whole result record): the
// DSP's header, the FACCH block when one was decoded, the codec and RATSCCH
// words, the channel's data words; the last three fields are the driver's.
typedef struct st_dsp_DecodeTch {
  u16 RxQual;  // bits 12..0 after the read (bit 15 TAF, bit 14 end of reporting period as delivered)
  u8 Bfi, UnUsed1;
  u8 FacchFlag;  // 1: the frame carried a FACCH block (the DSP's byte; other values carry none)
  u8 UnUsed2;
  u8 FacchData[24];  // the FACCH block's octets in order after the read; 0x2B without a FACCH
  u8 RX_Flag, FrameType;
  u16 DLCodecModeIndic, ULCodecModeCom, RATSCCH_ReqType;
  u16 RATSCCH_ReqMsg[3];
  u16 Data;
  u16 NextData[19];
  u16 DecodeTchId;  // the job id of the channel's start, & 0xF800
  u8 EndReportingPeriod, Taf;
} t_dsp_DecodeTch;
// The same result without a FACCH, as the DSP delivers it (the header before the data words).
typedef struct st_dsp_DecodeWithoutFA {
  u16 RxQual;
  u8 Bfi, UnUsed1;
  u8 FacchFlag;
  u8 UnUsed2;
  u8 RX_Flag, FrameType;
  u16 DLCodecModeIndic, ULCodecModeCom, RATSCCH_ReqType;
  u16 RATSCCH_ReqMsg[3];
  u16 Data;
  u16 NextData[19];
  u16 DecodeTchId;
  u8 EndReportingPeriod, Taf;
} t_dsp_DecodeWithoutFA;
static_assert(sizeof(t_dsp_DecodeTch) == 88 && sizeof(t_dsp_DecodeWithoutFA) == 64);

// ---- Result storage ---------------------------------------------------------------------------
inline constexpr std::size_t DSP_RESULT_WORDS = 44;
typedef union un_DspResult {
  u16 words[DSP_RESULT_WORDS];
  t_dsp_PwResult power;
  t_dsp_Rx_NB_Info rxnbinfo;
  t_dsp_SearchFch fch;
  t_dsp_RxSchImmediate schImm;
  t_dsp_RxSch sch;
  t_dsp_Rx_NB_Decode rxnbdecode;
  t_dsp_MeasureFreq freq;
  t_dsp_InterfResult inter;
  t_dsp_DecodeTch tch;
} t_DspResult;
extern t_DspResult a_Dsp_JobResult[10];
extern u16* a_dsp_PtrJobResult[10];
extern u16 a_Dsp_ProcId[10];
extern u16 v_dsp_MsgId, v_dsp_ProcId, v_dsp_InfoId, v_dsp_blocking;
extern u8 v_dsp_MsgLen, v_dsp_QueueId;
extern u16 v_dsp_ADC, v_dsp_BBIRegisterValue;
extern u16 v_dsp_ReadRegisterValue, v_dsp_ReadRegisterNumber;
extern u8 v_dsp_ReadRegisterAck;
extern u16 a_dsp_MIDIResult[2];
typedef struct st_dsp_c_i_amr {
  u16 t2, C0, I0, unused0, C1, I1, unused1, C2, I2, unused2, C3, I3, Unused3;
} t_dsp_c_i_amr;
extern t_dsp_c_i_amr s_dsp_c_i_amr;
extern u16 v_dsp_AudioFeatureAckStatus;
extern void (*p_dsp_AddressADCReturn)(u8);
// Fatal-report requests made of the DSP (block names 0x94, 0x9A, 0x9B).
extern u16 v_dsp_MpFatalCount;
extern u8 v_dsp_MpFatalBlock;
void DSP8_23MpFatal(u8 vp_Send, u8 vp_BlockName);

// ---- Operations ---------------------------------------------------------------------------------
void DSP0_1CtxTime(t_dsp_Time* pp_time);
void DSP0_3Send();
void DSP0_4ResultTreatment();
void DSP0_5MakeReset();
void DSP4_0ReadRegister(u8 vp_register, u8 vp_requester);
void DSP4_1ConfigTBUC(u8 vp_action, u8 vp_value);
void DSP4_2SleepDSP();
void DSP4_3WriteSQBC_L(u16 vp_value);
void DSP7_0InitAll(u8 vp_Mode);
typedef struct st_dsp_DwlDSP {
  u16* p_tab;
  const u16* p_feature;
  const u16* p_param_table;
  u16 v_tab_words;      // words of p_tab (the DSP fetches the list from it)
  u16 v_feature_words;  // words of p_feature
} t_dsp_DwlDSP;
void DSP7_7DwlDSPModule(const t_dsp_DwlDSP* pp_Dwl);
void DSP7_3CtrlAdjustToi(s16 vp_Delta);
typedef struct st_dsp_CtrlAdjustFoi {
  s16 Foi;  // frequency offset estimate
  u8 FreqBand;
} t_dsp_CtrlAdjustFoi;
// Frequency-control steps per band (GSM 900, DCS 1800, PCS 1900, GSM 850): the
// calibration values of the baseband section belong here; zero (no correction)
// until the calibration loader fills them.
typedef struct st_dsp_FoiSteps {
  u16 GSM, DCS, PCS, GSM850;
} t_dsp_FoiSteps;
extern t_dsp_FoiSteps s_dsp_FoiSteps;
// Adds the AFC correction for a frequency-offset estimate: magnitude
// ceil(|Foi| x step / 65536), the sign of Foi.
void DSP7_4CtrlAdjustFoi(const t_dsp_CtrlAdjustFoi* pp_Foi);
typedef struct st_dsp_CipherInit {
  u8 CipherKey[8];
  u16 T1;
  u8 T2, T3, CipheringFlag;
} t_dsp_CipherInit;
void DSP7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher);

// ---- Radio control ---------------------------------------------------------------------------------
typedef struct st_dsp_tch_control {
  u8 Speech_codec, TCH_mode, Volume_info, HF_mode, HF_active, Init_HF_only, Init_Decoder_only, DTX_Flag,
      Compress_EFR_HR;
} t_dsp_tch_control;
typedef struct st_dsp_tch_control_bis {
  u8 ConfigType, RateAdaptation, RATSCCH_Enable, HandoverBS_Flag, NoiseSupress;
} t_dsp_tch_control_bis;
extern t_dsp_tch_control v_dsp_tch_control;
extern t_dsp_tch_control_bis v_dsp_tch_control_bis;
// Traffic channel state (set by the traffic-channel start and stop).
extern u8 v_dsp_TchActive, v_dsp_TchData, v_dsp_SpeechCodecInit_HF_Flag;
extern u16 v_dsp_LastStartTchJobId;
// Traffic-channel start (also its channel-mode change) and stop orders.
typedef struct st_dsp_StartTch {
  u16 ProcId, QueueType;  // 0x1003 and 3 when a traffic channel starts
  u8 TchMode;             // 0 speech, 1 data, 2 signalling only
  u8 Speech_codec;
  u8 TestMode;  // 0 normal, 3 digital audio interface, 4 to 9 test loops
  u8 TchType;   // 7 and 8: the audio path is handed over from melodies
  u16 DecodeTchId;
  u16 AMRConfigParams[3];
  u8 ConfigType;
} t_dsp_StartTch;
typedef struct st_dsp_StopTch {
  u8 TchType, SaveConfig;
} t_dsp_StopTch;
// Packet data channel start: transmission time, transfer mode (bit 1: uplink
// USFs follow), test mode, up to four pairs (USF value, timeslot), the USF
// granularity and the number of pairs.
typedef struct st_dsp_StartPacketTransfer {
  u16 Ttb;
  u8 TransferMode, TestMode;
  u8 USF[8];
  u8 USF_granularity, TS_USFNb;
} t_dsp_StartPacketTransfer;

// ---- Traffic and packet channel commands ------------------------------------------------------------
// Starts speech, data, a test loop or the audio interface test; writes ProcId,
// QueueType and DecodeTchId back into the order.
void DSP6_0CtrlStartTch(t_dsp_StartTch* pp_Tch);
// Stops the traffic channel (types 0, 6, 7, 8) or a test (1, 2: loop; 3: audio interface).
void DSP6_1CtrlStopTch(const t_dsp_StopTch* pp_Tch);
// Reconfigures the running traffic channel for a new channel mode and codec.
void DSP6_2CtrlChangeChannelMode(t_dsp_StartTch* pp_Tch);
// Encodes a 24-octet FACCH block.
void DSP6_4CtrlEncodeFacch(const u8* pp_Block);
// Post-processes a traffic-channel decode result in place (the record as delivered).
void DSP6_5ReadDecodeTch(t_dsp_DecodeTch* pp_Result);
void DSP6_6CtrlStartPDTCH(const t_dsp_StartPacketTransfer* pp_Param);
void DSP6_7CtrlStopPDTCH(u8 vp_pdtch_type);
void DSP6_8CtrlStartFullPCCCH(const t_dsp_StartPacketTransfer* pp_Param);
// Driver state of the traffic and packet channels.
extern u16 v_dsp_TchIdCounter;
extern u8 v_dsp_TCH_TestMode, v_dsp_WaitForAECAudioInit;
extern bool v_dsp_StopMwPending, v_dsp_StopMelPending, v_dsp_AdvMute_hando_activated, v_dsp_Full_PCCCH_Download;
extern u16 a_dsp_PoolParameter[13];
// Feature images of the traffic and packet channels and their download tables.
extern const std::array<u16, 64> smem_ds_rlp_feature, smem_ds_fax_feature, smem_tchloop_feature, smem_start_pdtch;
extern std::array<u16, 22> smem_ds_rlp_tmtab, smem_ds_fax_tmtab, smem_tchloop_tmtab, smem_tchloop_bbb_tmtab,
    smem_start_pdtch_tmtab;
// Queues the traffic-channel control word while a speech channel runs.
void DSP7_10UpdateTchControlWord();
void DSP7_1CtrlUseDtx(bool vp_UseDtx);
typedef struct st_dsp_CtrlSetPower {
  u8 PwrInd[8];  // up to four pairs: power level, timeslot
  u8 TS_nb;      // number of pairs; bit 3: an access burst (one pair)
  u8 FreqBand;   // 1 or 2 GSM 900, 4 DCS 1800, 8 PCS 1900, 16 GSM 850
} t_dsp_CtrlSetPower;
extern u8 v_dsp_CtrlSetPwrInd[8];
extern bool v_dsp_TxRamping;
// Prepares TX power and PA ramps for the next transmission.
void DSP7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power);
// The ARFCN of the current packet data channel, which the TX power compensation
// of packet bursts asks for: L1S computes it and defines this hook
// (l1s8_20GprsTxFreq), so the DSP driver names no layer-1 module.
typedef u16 (*t_dsp_GprsTxFreq)();
extern const t_dsp_GprsTxFreq p_dsp_GprsTxFreq;
void DSP7_15TxPowerCompensation(u16 vl_Freq, u8 vl_nb);
bool DSP7_17GetCompensationTxPower(u16 vp_Freq);
bool DSP7_16TxPowerLevelCheck(u8 vp_TxPwrLevel, u8 vp_FreqBand);
typedef struct st_dsp_DcParam {
  u16 ProcId, QueueType;
  s16 Start;  // quarter bits
  u8 FreqBand, AgcOffset;
} t_dsp_DcParam;
typedef struct st_dsp_DcOffsetMeasure {
  s16 IOffset1, QOffset1, IOffset2, QOffset2;
} t_dsp_DcOffsetMeasure;
// Queues a DC-offset measurement job (result queue 0, procedure 0x4028).
void DSP7_5CtrlDcOffsetMeasure(t_dsp_DcParam* pp_Param);
void DSP7_6ReadDcOffsetMeasure(const t_dsp_DcOffsetMeasure* pp_Result);
void DSP7_9CtrlFifoRadioDsp();
// After a blocking error: loads the register-dump routine and reads the DSP's registers into the log area.
void DSP7_15DumpDSPRegisterToRam();
void DSP7_11DumpFirmwareToRam();
void DSP7_13NullProcedure(u8 param);
void dpc_AppendDspCommand(u16 vp_Word, u16 vp_Value);

// The standard feature set downloaded at start (its table is patched at run time).
extern std::array<u16, 114> smem_cv5tmtab;
extern u16 a_dsp_Temp_Store[16];
extern u16 smem_cv5_ld[64];

// ---- Tone generator ------------------------------------------------------------------------------
// The melody hand-over of a traffic channel (stop type 7) is given up without
// the type-7 start: the pending melody stop ends and a tone stop waiting on
// semaphore 73 goes on.
void DSP6_10AbandonMelodyHandover();
inline constexpr u8 DSP_SEM_MELODY_STOP = 73;

// ---- Audio commands, features and voice clarity ----------------------------------------------
typedef struct st_dsp_audio_ctrl {
  u8 TX_mute, RX_mute;
} t_dsp_audio_ctrl;
extern t_dsp_audio_ctrl v_dsp_audio_ctrl;
// Bits of v_dsp_AudioFeature_control: 0 echo canceller, 4 initialised, 8 voice
// clarity on, 9 voice clarity running, 10 receive volume programmed, 11
// compression, 12 the feature of audio mode 7.
extern u8 v_dsp_SendAudioInitEvent;
extern u8 v_dsp_hando_timer;
extern u8 v_dsp_VoiceClaritySwitch;  // the user's choice
extern const u16 a_dsp_BR_Filter[3][3];
extern const u16* const a_dsp_EqualizerTable[5];
// Layout of the voice-clarity data in the audio parameter record (offsets in
// its body, after the 8-byte record header): five 28-word parameter blocks
// (handset, headset, loudspeaker, audio mode 4, ear car kit; word 0 is the
// block's maximum gain), three 5-word gain tables (handset, headset, ear car
// kit), the band-rejection filter index, the total attenuation and the user's
// switch (byte 564 of the block).
inline constexpr std::size_t DSP_VC_BLOCK_WORDS = 28, DSP_VC_MAX_GAIN_WORD = 0;
inline constexpr u8 DSP_VC_HANDSET = 0, DSP_VC_HEADSET = 1, DSP_VC_LOUDSPEAKER = 2, DSP_VC_MODE4 = 3,
                    DSP_VC_EARCARKIT = 4;
inline constexpr std::size_t DSP_AUDIO_VC_BLOCKS = 200, DSP_AUDIO_VC_GAINS = 480, DSP_AUDIO_BR_FILTER = 510,
                             DSP_AUDIO_TOTAL_ATT = 512, DSP_AUDIO_VC_SWITCH_BYTE = 564,
                             DSP_AUDIO_VC_SWITCH = DSP_AUDIO_VC_SWITCH_BYTE - 8;
extern u16 a_dsp_SonoclearBlock[DSP_VC_BLOCK_WORDS];  // the block handed to the DSP
u8 dsp9_BRFilter();
// Audio modes with a voice-clarity parameter block: 0, 1, 4, 9, 11, 15.
bool dsp9_HasVoiceClarity(u8 vp_Mode);
u16 dsp9_TotalAttenuation();
void DSP9_3CtrlInitAudioFeatures();
// The audio controls, registered with dspif at the driver's initialisation (the drivers
// below call them through dspif_*). vp_Mute 1 mutes, 0 unmutes; vp_Direction 0 the uplink
// (microphone), 1 the downlink; the state is kept in v_dsp_AudioMuted (bit 0 uplink, bit 1
// downlink muted).
void DSP9_2MutingAudio(u8 vp_Mute, u8 vp_Direction);
// The DSP's equaliser value (kept in v_dsp_EqualizerValue) and voice clarity on (1) or off (0).
void DSP9_4CtrlChangeEqualizer(u16 vp_Value);
void DSP9_11ToggleSonoclearVoiceClarity(u8 vp_OnOff);
void DSP9_8CtrlSetAudioFeatures(u8 vp_Mode, u8 vp_Level);
// Starts the DSP tone generator on vp_Count 16-word slots (the melody player's
// tone buffer): the downlink speech is muted, deep sleep is forbidden (bit 0x20)
// and the melody player's start hook is called. A second start while one runs
// is a blocking error (0x19090001).
void DSP9_0CtrlStartTone(u8 vp_Count, u16* pp_Notes);
void DSP9_1CtrlStopTone();
void DSP9_7CtrlChangeDSPAudioTimeslot(u8 vp_Timeslot);
// Registers the audio controls with dspif and the command queue with the PMU library
// (the start routine calls it before any task runs).
void DSP9_13RegisterControls();
void DSP9_10DownloadSonoclearParameters(u8 vp_Mode, u8 vp_Level);
void DSP9_12ToggleSonoclearVoiceClarityRestore();

// ---- Factory test tool: radio programming, audio and hardware commands --------------------------
// Slot parameter forms; each begins with the job descriptor its command takes,
// so a slot's record goes to the command in place and gets ProcId and
// QueueType written back.
typedef struct st_dsp_TatRxParam : t_dsp_RxParam {
  u32 BLK_adr;
} t_dsp_TatRxParam;
typedef t_dsp_RxParam t_dsp_TatPowerParam;
typedef struct st_dsp_TatPowerFixedAGCParam : t_dsp_RxParam {
  u16 vp_Dac;
} t_dsp_TatPowerFixedAGCParam;
typedef struct st_dsp_TatTxParam : t_dsp_TxParam {
  u8 TimingAdvance, Type_data, PwrLevel;
} t_dsp_TatTxParam;
typedef struct st_dsp_TatTxFillBufferParam : t_dsp_TxParam {
  u8 Type_data, PwrLevel;
} t_dsp_TatTxFillBufferParam;
typedef struct st_dsp_TatTxRachParam : t_dsp_TxRachParam {
  u8 PwrLevel;
} t_dsp_TatTxRachParam;
typedef t_dsp_DcParam t_dsp_TatDcParam;
typedef t_dsp_InterfParam t_dsp_TatInterfParam;
typedef struct st_dsp_TatTypeRadioResource {
  u16 type_resource;  // 0 nothing, 1 DC offset, 2 power, 3 fixed-gain power, 4/5 receive, 6 normal burst,
                      // 7 fixed-data burst, 8 access burst, 9 interference
  u16 return_id;      // the result code the tool expects for the slot
  union {
    t_dsp_TatRxParam rx;
    t_dsp_TatPowerParam power;
    t_dsp_TatPowerFixedAGCParam power_fixed;
    t_dsp_TatTxParam tx;
    t_dsp_TatTxFillBufferParam tx_fill;
    t_dsp_TatTxRachParam rach;
    t_dsp_TatDcParam dc;
    t_dsp_TatInterfParam interf;
  } u;
} t_dsp_TatTypeRadioResource;
inline constexpr u8 DSP_TAT_SLOTS = 8;
typedef struct st_dsp_TatRadioProgramming {
  bool DynamicTxMode;
  u8 Modulo5TxBurstCounter;
  bool StartGPRSMode, StopGPRSMode, ChangeAllocation, ChangeOneTxPower, GPRSMode;
  t_dsp_TatTypeRadioResource a_dsp_TatTypeRadioResource[DSP_TAT_SLOTS];
} t_dsp_TatRadioProgramming;
typedef struct st_dsp_TatWriteDataTx {
  bool GPRSMode;
  bool Tx_NB;  // normal burst; false: access burst
  u8 type_data;
  u8 position_Tx_in_frame;  // 1-based rank among the frame's transmit slots
} t_dsp_TatWriteDataTx;
typedef struct st_dsp_TatL1SExpect {
  u16 ProcId;
  u8 QueueType;
  u16 Expected_Code;
} t_dsp_TatL1SExpect;
extern void (*p_dsp_McTatExpect)(t_dsp_TatL1SExpect);
extern u8 v_dsp_tatrandom;
extern u16 v_dsp_tat_Rx_TX_alloc;
extern u16 a_dsp_RxAlloc[8];
extern u16 v_dsp_NbRx_GPRSBlock;
// Tone descriptor of the test tool's sine tones (sixteen words as the DSP reads them).
typedef struct st_tone {
  u16 ampl_input, start_att, start_att_inc;
  s16 cos_omega_1, sin_omega_1;
  u16 decay_1, ampl_1;
  s16 cos_omega_2, sin_omega_2;
  u16 decay_2, ampl_2;
  s16 cos_omega_3, sin_omega_3;
  u16 decay_3, ampl_3;
  u16 tone_lenght;  // in 20-ms units
} t_tone;
static_assert(sizeof(t_tone) == 32);
extern t_tone s_dsp_tone;
typedef struct st_dsp_CosSinTG {
  s16 cos_omega, sin_omega;  // Q15 cos and sin of 2 pi f / 8000
} s_dsp_CosSinTG;
inline constexpr std::size_t DSP_TONE_TABLE_SIZE = 12;
extern const s_dsp_CosSinTG a_dsp_ToneTable[DSP_TONE_TABLE_SIZE];

void DSP8_11TATRadioResource(t_dsp_TatRadioProgramming* pp_Prog);
void DSP8_17TATCtrlDcOffset(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_18TATCtrlSingleRxMultiRx(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_19TATCtrlPower(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_20TATCtrlPowerFixedAgc(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_21TATCtrlSingleTxMultiTx(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_4TATTxNBSinewave(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_22TATCtrlInterference(t_dsp_TatRadioProgramming* pp_Prog, u8* pp_Slot, u8* pp_Next);
void DSP8_5TATCtrlTxNoRfExecProc(t_dsp_TxParam* pp_Param);
void DSP8_14TATWriteDSPTxBuffer(const t_dsp_TatWriteDataTx* pp_Data);
void DSP8_15TATGetDspRfSetAlloc(const t_dsp_TatRadioProgramming* pp_Prog, u16* pp_Alloc);
void DSP8_12TATCtrlUpdateTSAllocation(u16 vp_Rx_TX_alloc);
void DSP8_13TATEachGPRSFrame();
void DSP8_16TATGetTxParam(const t_dsp_TatRadioProgramming* pp_Prog, t_dsp_CtrlSetPower* pp_Power);
void DSP8_0CtrlStartAudioLoop(bool vp_ViaSideTone);
void DSP8_1CtrlStopAudioLoop();
void DSP8_6AudioChangeTimeSlot(u8 vp_DSP_timeslot, u8 vp_BBI_timeslot);
void DSP8_7WorkSpeechEncoder();
void DSP8_10TATGenerateTone(u8 vp_tone_vol, u8 vp_tone_freq);
void DSP8_24TATGenerateTone2(u16 vp_tone_vol, s_dsp_CosSinTG vp_tone_CosSin);
void DSP8_3WriteICRegisters(u8 vp_Type, u32 vp_Data, u8 vp_Adr);
void DSP8_25ReadBBIRegister(u8 vp_BBI_Register, u8 vp_BBI_SubRegister);
u16 DSP8_2ReadDSPVersion();

// ---- Packet burst jobs and LLC frame jobs ---------------------------------------------------------
// Timeslot allocation of a block period (indexed by timeslot 0 to 7).
// BitField_Rx: 0 not received, else received (bit 0 goes into the allocation's
// timeslot mask); 3 in BitField_Rx[1] marks a block period with transmissions
// only (the dummy pattern is inserted). BitField_Tx: 0 no transmission; bit 15
// access burst, bit 14 with 11 information bits; bits 11..1 go to the DSP.
// BlkAdr: DSP-visible address of the uplink block (normal burst) or the access
// burst's information bits.
typedef struct st_dsp_UpdateAllocation {
  u16 ProcId, QueueType;
  u8 Bsic, Tsc;
  u16 PaddingIns;
  u8 BitField_Rx[8];
  u16 BitField_Tx[8];
  u32 BlkAdr[8];
} t_dsp_UpdateAllocation;
static_assert(sizeof(t_dsp_UpdateAllocation) == 64);
typedef struct st_dsp_ReadAllocation {
  u8 RetTxBitField[8], RetRxBitField[8];
} t_dsp_ReadAllocation;
inline constexpr std::size_t DSP_GPRS_RX_SLOTS = 4;  // timeslots received in one block period at most
typedef struct st_dsp_RxGPRSParam {
  u16 ProcId, QueueType;
  u16 Freq;  // ARFCN; bit 15 marks a PCS 1900 channel
  u8 BurstNumber, FreqBand;
  s16 Agc;
  u8 EndReportingPeriod;
  u32 BLK_adr[DSP_GPRS_RX_SLOTS];  // DSP-visible address of each received timeslot's block buffer
} t_dsp_RxGPRSParam;
typedef struct st_dsp_TxGPRSParam {
  u16 ProcId, QueueType;
  u16 Freq;
  u8 BurstNumber, FreqBand;
  u8 TimingAdvance;  // 0 to 63
} t_dsp_TxGPRSParam;
typedef struct st_dsp_Rx_NB_Info_GPRS {
  s16 PowerMeasure;
  u16 Snr;
  s16 Toi, Foi_Re, Foi_Im;
  u16 USF_ret;
  s16 Foi;
} t_dsp_Rx_NB_Info_GPRS;
typedef struct st_dsp_Rx_NB_InfoBis_GPRS {
  u16 RxQual1;
  u8 UnUsed1, Bfi1;
  u16 RxQual2;
  u8 UnUsed2, Bfi2;
  u16 RxQual3;
  u8 UnUsed3, Bfi3;
  u16 RxQual4;
  u8 UnUsed4, Bfi4;
} t_dsp_Rx_NB_InfoBis_GPRS;
static_assert(sizeof(t_dsp_Rx_NB_InfoBis_GPRS) == 16);
typedef struct st_dsp_ReadTxGPRS {
  u16 RetTxData[4];
} t_dsp_ReadTxGPRS;
// LLC frame job (24 bytes, filled by the LLC).
typedef struct st_dsp_LLCParam {
  u32 v_LLCFrameAdr;        // DSP-visible address of the frame's first byte
  u16 v_NbFrameBytes;       // frame length, the 3 FCS bytes at its end included; at most 4,096
  u16 v_NbFCSBytes;         // bytes from the start the FCS covers; at most 4,096
  u16 v_CipherStartOffset;  // first ciphered byte (0: not ciphered)
  u8 v_CipherAlgo;          // 0 none; bit 0 on (GEA3)
  u8 v_Direction;           // bit 0: 0 uplink (frame to send), 1 downlink (received frame)
  u32 v_Input;              // ciphering input of 3GPP TS 44.064 (0 when not ciphered)
  u16 a_Kc[4];
} t_dsp_LLCParam;
static_assert(sizeof(t_dsp_LLCParam) == 24);
inline constexpr u16 DSP_LLC_MAX_BYTES = 4096;
inline constexpr u8 DSP_SEM_LLC_DONE = 63, DSP_SEM_LLC_CS = 64;

// Allocation records of the block period starting with the next burst (ProcId
// 0x8010, QueueType 5 written back). More than four received timeslots is a
// blocking error (0x190D0102), nothing written.
void DSP13_1CtrlUpdateTSAllocation(t_dsp_UpdateAllocation* pp_Param);
void DSP13_2ReadTSAllocation(t_dsp_ReadAllocation* pp_Result);
void DSP13_3CtrlRxGPRSNormalBurst(t_dsp_RxGPRSParam* pp_Param);
void DSP13_4ReadRx_NB_InfoGPRS(t_dsp_Rx_NB_Info_GPRS* pp_Result);
void DSP13_4bisReadRx_NB_InfoGPRS(t_dsp_Rx_NB_InfoBis_GPRS* pp_Result);
void DSP13_5ReadDMA();
void DSP13_6CtrlRxSignaling(t_dsp_RxParam* pp_Param);
void DSP13_7CtrlTxGPRSNormalBurst(t_dsp_TxGPRSParam* pp_Param);
void DSP13_8ReadTx(t_dsp_ReadTxGPRS* pp_Result);
// Runs an LLC frame job on the DSP (FCS of 3GPP TS 44.064 and GEA ciphering in
// place) and returns when the DSP has finished it; called by the LLC task. A
// downlink frame longer than 4,096 bytes is not given to the DSP: its last byte
// is set (FCS wrong) with a non-blocking report 0x190D0A01; an uplink one is a
// blocking error.
void DSP13_10CtrlLLCFrameRequest(t_dsp_LLCParam* pp_Param);
// Allocation state of the block period.
extern u16 v_dsp_USF_Mand_RxAlloc, v_dsp_NbTx_GPRSBlock, v_dsp_Tsc, v_dsp_CtrlxCter_GprsRx, v_dsp_LLCCounter;
extern u16 a_dsp_RachBlock[4];
extern u16 a_dsp_DummyBlock[29];
extern u8 v_dsp_NbTx, v_dsp_FirstAllocatedTS;

// ---- MIDI playback -------------------------------------------------------------------------------
typedef struct st_dsp_AudioMidi_Param {
  u32 DMA_uC_PreComp_Buffer_Adr;
  u32 DMA_uC_PreComp_Buffer_Length;
  u32 DMA_uC_SoundBank_Adr;
  u16 MIDI_Gain;
} t_dsp_AudioMidi_Param;
typedef void (*t_dsp_MidiStatusFct)(u16, u16);
typedef void (*t_dsp_MidiFct)();
typedef struct st_dsp_save_AudioMidi_Param {
  u32 DMA_uC_PreComp_Buffer_Adr;
  u32 DMA_uC_PreComp_Buffer_Length;
  u32 DMA_uC_SoundBank_Adr;
  u16 MIDI_Gain;
  t_dsp_MidiStatusFct p_ReturnStatusBuffer_Fct;
  t_dsp_MidiFct p_ReturnStartCnf_Fct;
  t_dsp_MidiFct p_ReturnStopInd_Fct;
} t_dsp_save_AudioMidi_Param;
extern t_dsp_save_AudioMidi_Param s_dsp_save_audioMidiParam;
// Slots: 0 status (held in p_dsp_CallBackStatus), 1 start confirmation, 2 stop
// indication, 3 stop confirmation, 4 pause, 5 resume, 6 gain confirmation.
extern t_dsp_MidiFct a_dsp_CallBackArray[7];
extern t_dsp_MidiStatusFct p_dsp_CallBackStatus;
extern t_dsp_MidiFct p_dsp_CallBackFunction;
extern u8 v_dsp_MIDIMelodyActive, v_dsp_MelodyPaused;
extern u16 v_dsp_NumberOfVoices, v_dsp_MidiFramesCounter;
// The MIDI feature image and its download table.
extern const std::array<u16, 64> smem_cv5_mw;
extern std::array<u16, 22> smem_cv5_mw_tmtab;
void DSP21_0StartMidiplayback(const t_dsp_AudioMidi_Param* pp_Param, t_dsp_MidiStatusFct pp_Status,
                              t_dsp_MidiFct pp_StartCnf, t_dsp_MidiFct pp_StopInd);
void DSP21_0StartMidiplaybackBis(const t_dsp_save_AudioMidi_Param* pp_Saved);
void DSP21_1StopMidiPlayback(t_dsp_MidiFct pp_ReturnStopCnf);
void DSP21_2PauseMidiPlayback(t_dsp_MidiFct pp_Cnf);
void DSP21_3ResumeMidiPlayback(t_dsp_MidiFct pp_Cnf);
void DSP21_5ConfigureNbOfVoices();
void DSP21_6AdjustGain(u16 vp_Gain, t_dsp_MidiFct pp_Cnf);
