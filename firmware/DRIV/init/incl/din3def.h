// The system error handler: the one place where every module reports an
// inconsistency, with an error type and a 32-bit code whose bytes are, from the
// most significant: module, source file, function, detail.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t DIN_BLOCKING_ERROR = 1;      // the handset stops and restarts
inline constexpr std::uint8_t DIN_NON_BLOCKING_ERROR = 2;  // recorded; the caller continues

typedef struct st_ErrorCode {
  std::uint8_t v_ModuleNumber;
  std::uint8_t v_FileNumber;
  std::uint8_t v_ProcedureNumber;
  std::uint8_t v_LocalErrorCode;
} t_ErrorCode;

// Reports an error. Returns only for non-blocking types (any type but 1).
void din3_0GeneralDefense(std::uint8_t vp_Type, std::uint32_t vp_ErrorCode);

extern std::uint32_t din3ErrorCode;    // the last code of any type
extern std::uint32_t v_din_ErrorCode;  // the last blocking code

// How a blocking error stops the handset on this board. The default prints the
// code and halts the processor (the host sees the run end); tests install their
// own to record the code and let the reporting call continue.
typedef void (*t_din3_StopHook)(std::uint32_t vp_ErrorCode);
extern t_din3_StopHook p_din3_BlockingStop;
void din3_DefaultBlockingStop(std::uint32_t vp_ErrorCode);
// Interim: sees every report (type, code) before it is handled; tests record them.
typedef void (*t_din3_ReportHook)(std::uint8_t vp_Type, std::uint32_t vp_ErrorCode);
extern t_din3_ReportHook p_din3_ReportHook;
// Set once a blocking error has stopped the handset through the default hook.
extern bool v_din3_Stopped;
