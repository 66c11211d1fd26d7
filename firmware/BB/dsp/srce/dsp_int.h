// Private helpers of the DSP driver: host-port registers, the bounded word
// exchange and the exchange-log writers shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include "basictypes.h"

#include "dsp.h"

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

// Tone generator results (information 0x1001 and 0x1002).
