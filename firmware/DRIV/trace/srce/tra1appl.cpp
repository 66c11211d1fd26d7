// Trace service: application traces (printf-style texts and data) and assertions.
#include "basictypes.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "henif.h"
#include "kidtra.h"
#include "tra.h"

void (*p_tra1_AssertDisplay)(const char* pp_Text) = nullptr;

namespace {
constexpr u16 kTextMax = 1000;  // a text part never runs past this
}

u8 IsTraceEnable() { return kidTraceEnable; }

void tra1_2TraceApplOutput(u8 vp_Process, u8 vp_Instance, u8 vp_Code, const u8* pp_String, s16 vp_Size,
                           const void* pp_Data) {
  tra5_1PrepareProcTrace(static_cast<t_ProcessIdentity>(vp_Instance << 8 | vp_Process));
  if (vp_Process >= TRA_NB_TCT) return;
  const t_TCTEntry& t = a_tra0_TCTList[vp_Process];
  if (!(t.v_Flags & TRA_FLAG_APPL)) return;
  // Text part: up to and including the first 0x04 or NUL.
  u16 text = 0;
  if (vp_Code == 255 && pp_String) {
    while (text < kTextMax && pp_String[text] != 0x04 && pp_String[text] != 0) ++text;
    if (text < kTextMax) ++text;
  }
  u16 data = 0;
  if (pp_Data && vp_Size > 0) {
    data = static_cast<u16>(vp_Size);
    if (t.v_MaxOutputLengthAppl && data > t.v_MaxOutputLengthAppl * 4u)
      data = static_cast<u16>(t.v_MaxOutputLengthAppl * 4u);
  }
  u8* e = tra7_1StartRecord(TRA_APPL_SEND_TO_PC, static_cast<u16>(8 + text + data));
  if (!e) return;
  tra7_2Put32(e, kidTra07_GetTime());
  // The code, then the three fill bytes, which carry the tracing process and instance.
  const u8 code[4] = {vp_Code, vp_Process, vp_Instance, 0};
  kidTra01_FillBuffer(e, code, 4);
  if (text) kidTra01_FillBuffer(e, pp_String, text);
  if (data) kidTra01_FillBuffer(e, static_cast<const u8*>(pp_Data), data);
  kidTra01_ExecuteBuffer(e);
}

void tra1_3trace(u16 trace_level, const char* format, ...) {
  // Each caller formats on its own stack, so traces of several tasks and of
  // interrupts never share a half-written text.
  char text[sizeof tra1_trace_buffer];
  std::memset(text, 0, sizeof text);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  tra1_2TraceApplOutput(static_cast<u8>(trace_level), 0, 255, nullptr, static_cast<s16>(std::strlen(text)), text);
}

void tra1_assert(const char* aFile, int aLine, const char* p_exp, const char* format, ...) {
  std::memset(tra1_trace_buffer, 0, sizeof tra1_trace_buffer);
  int n = std::snprintf(tra1_trace_buffer, sizeof tra1_trace_buffer, "ASSERTION failed\n(%s)\n:File:%s[%lu]\n",
                        p_exp ? p_exp : "", aFile ? aFile : "", static_cast<unsigned long>(aLine));
  if (n > 0 && static_cast<std::size_t>(n) < sizeof tra1_trace_buffer) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(tra1_trace_buffer + n, sizeof tra1_trace_buffer - static_cast<std::size_t>(n), format, ap);
    va_end(ap);
  }
  if (p_tra1_AssertDisplay) p_tra1_AssertDisplay(tra1_trace_buffer);
}

// The data-cable bit of the environment manager's device status.
bool GetDT_Cable() { return henif_Device(ENV_DEVICE_DATA); }
