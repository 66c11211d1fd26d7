// Private helpers of the DSP driver: host-port registers, the bounded word
// exchange and the exchange-log writers shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include "basictypes.h"

#include "dsp.h"
#include "hw_dspjob.h"

inline constexpr u32 DSP_PORT_STATUS = 0xFFFF8303;
inline constexpr u32 DSP_PORT_FROM = 0xFFFF8306;
inline constexpr u32 DSP_PORT_TO = 0xFFFF830A;
inline constexpr u8 DSP_STATUS_CAN_TAKE = 0x01, DSP_STATUS_WAITING = 0x02;
inline constexpr u32 DSP_FRAME_TIMER = 0xFFFF9602;
inline constexpr u32 DSP_RESET_PORT = 0xFFFF840A;
inline constexpr u16 DSP_RESET_BIT = 0x0800;
inline constexpr u32 DSP_WATCHDOG = 0xFFFF940A;
inline constexpr u32 DSP_INTC_LEVEL = 0xFFFF8117;
inline constexpr u32 DSP_INTC_FRAME_LEVEL = 0xFFFF8112;
inline constexpr u32 DSP_INTC_PENDING = 0xFFFF8126;
inline constexpr unsigned DSP_WRITE_POLLS = 200, DSP_READ_POLLS = 250, DSP_DRAIN_MAX = 50;

// Exchange-log writer: a local position into the log; commit() stores it in
// p_TRA_BuffPtr. Every append checks room: at the end of the log area it
// continues at the start (the playback area behind it is never reached).
struct t_dsp_Log {
  u16* p;
  t_dsp_Log();
  void word(u16 w);
  void words(const u16* w, std::size_t n);
  void stamp(u16 tag);  // tag, frame timer
  void commit();
  // Frame-header point: at or past word 7942, 0x8601 there and a frame header at the start.
  void wrap_check();
  void frame_header();
  // Turns the words logged since the committed position into an 0xBDxx block and commits.
  void error_block();
};

// Bounded word write and read of the host port; false after the blocking
// report of the caller's code (a report that returns, as in tests, leaves the
// operation abandoned).
bool dsp0_WriteWord(t_dsp_Log& log, u16 w, u32 not_ready, u32 missing);
bool dsp0_ReadWord(t_dsp_Log& log, u16& w, u32 missing);
bool dsp0_WriteWords(t_dsp_Log& log, const u16* w, std::size_t n, u32 not_ready, u32 missing);
void dsp0_Blocking(u32 code);
u16 dsp0_NextJob(u16 low);  // counter += 0x100; job id = counter | low
u16 dsp0_FrameTimer();
// 32-bit DSP-visible address of a host buffer, as two words (high, low).
void dsp0_Address(const void* p, std::size_t bytes, u16& hi, u16& lo);

// Images of the DSP (its own firmware; framing only is the handset's).
extern const std::array<u16, 80> pmem_44252_down;
extern const std::array<u16, 3076> pmem_vbfirm;
extern const std::array<u16, 954> asi_array;
extern const std::array<u16, 213> smem_cv5patch_dma;
extern const std::array<u16, 773> smem_cv5patch;
extern const std::array<u16, 269> pmem_rom_rdump;
extern const std::array<u16, 14> a_DSP_Debug;

// Traffic-channel control words W1 and W2 of the current traffic-channel control.
u16 dsp6_TchW1();
u16 dsp6_TchW2();

// ---- Burst and measurement commands: common encodings -----------------------------------------
// A command record being built (at most 32 words plus room for the ADC words).
struct t_dsp_Rec {
  u16 w[40];
  std::size_t n = 0;
  void add(u16 v) { w[n++] = v; }
  void add32(u32 v) {  // a 32-bit serial word, high half first
    add(static_cast<u16>(v >> 16));
    add(static_cast<u16>(v));
  }
  bool append() const { return DSP0_0AppendCommand(w, n); }
};
// Band code of an ARFCN (8 PCS 1900, 4 DCS 1800, 16 GSM 850, 2 GSM 900).
u8 dsp5_Band(u16 vp_Arfcn);
// Gain word and reference level of the RF driver for a descriptor's Agc (halved,
// truncated toward zero, cut to 8 bits) on an ARFCN.
void dsp5_RxGain(s16 vp_Agc, u16 vp_Arfcn, u16& gain, s16& pref);
// Transceiver words: R05 (configuration), R21 (channel), R22 (AFC), R20 (gain), R23 (transmit burst).
u32 dsp5_R05();
u32 dsp5_R21(u16 vp_Arfcn, u8 vp_Band);
u32 dsp5_R22();
u32 dsp5_R20(u16 vp_Gain);
u32 dsp5_R23(u8 vp_Band);
// R05, R21, R22, R20 of a receive job.
void dsp5_RxRadio(t_dsp_Rec& r, u16 vp_Arfcn, u8 vp_Band, u16 vp_Gain);
// The two words that close a record: 0x0002, 0 for GSM 900 and 850; 0, 0 for DCS and PCS.
void dsp5_Tail(t_dsp_Rec& r, u8 vp_Band);
void dsp5_EndNormalBurstTx(t_dsp_Rec& r, u8 vp_Band, bool vp_Adc);
// Radio delay of a band (quarter bits, calibration of the baseband section).
s16 dsp5_RadioDelay(u8 vp_Band);
// Transmit time: (Start + the band's radio delay) & 0x3FFF | 0x4000.
u16 dsp5_TxTime(s16 vp_Start, u8 vp_Band);
// The seven PA words of a transmission with the BIEN1 value B.
void dsp5_PaWords(t_dsp_Rec& r, u16 vp_Bien1);
// Calibration values of the baseband section the transmit commands use.
u16 dsp5_Bien1Nb();
u16 dsp5_Bien1Ab();
u16 dsp5_Adc1aTiming();
// PA ramp record (0x3106, new K|07, 0x8004, table address, 0) at word vp_Pos of
// the current half of the command buffer.
void dsp5_RampRecord(const s16* pp_Table, std::size_t vp_Words, unsigned vp_Pos);
// Clears the twelve control fields and copies the traffic channel's DTX flag.
void dsp5_ClearControl();
// The CM word of v_dsp_Control_Mode, and the fields of a CM word.
u16 dsp5_ControlWord();
t_dsp_Control_Mode dsp5_ControlFields(u16 vp_Word);
// Channel mode of the traffic-channel control (access burst: codecs 3 and 4
// both give 4); false after the blocking report vp_Code for a bad codec.
bool dsp5_ChannelMode(bool vp_Access, u32 vp_Code, u8& mode);
// Takes the next ADC conversion of the codec driver's FIFO into the read FIFO;
// returns its channel.
u8 dsp5_TakeAdc();
// Appends a channel to the codec driver's read FIFO of conversions requested by bursts.
void dsp5_PushAdcRead(u8 vp_Channel);
// Level-range correction of a DSP power value.
s16 dsp5_LevelCorrection(s16 vp_Power);
// SCH information of the DSP's two data words.
void dsp5_DecodeSch(const u16* pp_Data, u8& bsic, u16& t1, u8& t2, u8& t3p);
