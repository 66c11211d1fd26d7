// Private helpers of the DSP driver: host-port registers, the bounded word
// exchange and the exchange-log writers shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp.h"

inline constexpr std::uint32_t DSP_PORT_STATUS = 0xFFFF8303;
inline constexpr std::uint32_t DSP_PORT_FROM = 0xFFFF8306;
inline constexpr std::uint32_t DSP_PORT_TO = 0xFFFF830A;
inline constexpr std::uint8_t DSP_STATUS_CAN_TAKE = 0x01, DSP_STATUS_WAITING = 0x02;
inline constexpr std::uint32_t DSP_FRAME_TIMER = 0xFFFF9602;
inline constexpr std::uint32_t DSP_RESET_PORT = 0xFFFF840A;
inline constexpr std::uint16_t DSP_RESET_BIT = 0x0800;
inline constexpr std::uint32_t DSP_WATCHDOG = 0xFFFF940A;
inline constexpr std::uint32_t DSP_INTC_LEVEL = 0xFFFF8117;
inline constexpr std::uint32_t DSP_INTC_FRAME_LEVEL = 0xFFFF8112;
inline constexpr std::uint32_t DSP_INTC_PENDING = 0xFFFF8126;
inline constexpr unsigned DSP_WRITE_POLLS = 200, DSP_READ_POLLS = 250, DSP_DRAIN_MAX = 50;

// Exchange-log writer: a local position into the log; commit() stores it in
// p_TRA_BuffPtr. Every append checks room: at the end of the log area it
// continues at the start (the playback area behind it is never reached).
struct t_dsp_Log {
  std::uint16_t* p;
  t_dsp_Log();
  void word(std::uint16_t w);
  void words(const std::uint16_t* w, std::size_t n);
  void stamp(std::uint16_t tag);  // tag, frame timer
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
bool dsp0_WriteWord(t_dsp_Log& log, std::uint16_t w, std::uint32_t not_ready, std::uint32_t missing);
bool dsp0_ReadWord(t_dsp_Log& log, std::uint16_t& w, std::uint32_t missing);
bool dsp0_WriteWords(t_dsp_Log& log, const std::uint16_t* w, std::size_t n, std::uint32_t not_ready,
                     std::uint32_t missing);
void dsp0_Blocking(std::uint32_t code);
std::uint16_t dsp0_NextJob(std::uint16_t low);  // counter += 0x100; job id = counter | low
std::uint16_t dsp0_FrameTimer();
// 32-bit DSP-visible address of a host buffer, as two words (high, low).
void dsp0_Address(const void* p, std::size_t bytes, std::uint16_t& hi, std::uint16_t& lo);

// Images of the DSP (its own firmware; framing only is the handset's).
extern const std::array<std::uint16_t, 80> pmem_44252_down;
extern const std::array<std::uint16_t, 3076> pmem_vbfirm;
extern const std::array<std::uint16_t, 954> asi_array;
extern const std::array<std::uint16_t, 213> smem_cv5patch_dma;
extern const std::array<std::uint16_t, 773> smem_cv5patch;
extern const std::array<std::uint16_t, 269> pmem_rom_rdump;
extern const std::array<std::uint16_t, 14> a_DSP_Debug;
