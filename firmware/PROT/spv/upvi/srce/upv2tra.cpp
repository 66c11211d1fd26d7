// Supervisor traces: texts formatted on the caller's stack (so that tasks
// that pre-empt each other never share a buffer), cut at UPV_TRACE_MAX
// characters, and a RAM ring of the latest texts.
#include "basictypes.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rtkconf.h"
#include "rtkgener.h"
#include "tra.h"
#include "upv2tra.h"

u8 gv_upv_TraceModule = 0;
const char* gp_upv_TraceFile = "";
u16 gv_upv_TraceLine = 0;
u8 a_upv_RamDump[UPV_RAMDUMP_SIZE];
u32 v_upv_RamDumpIndex = 0;
u32 v_upv_RamDumpLastRecord = 0;

namespace {

constexpr u16 kBufferSize = UPV_TRACE_MAX + 1;
constexpr u16 kRecordMax = 512;
constexpr u8 kTextCode = 255;  // a text record of the trace

u32 v_upv_TraceCounter = 0;
// The latest text, kept for ramdump_Trace (copied with interrupts masked).
char a_upv_LastText[kBufferSize];
u16 v_upv_LastLength = 0;

const char* BaseName(const char* pp_File) {
  if (pp_File == nullptr) return "";
  const char* p = std::strrchr(pp_File, '/');
  return p != nullptr ? p + 1 : pp_File;
}

// The length vsnprintf wrote into a buffer of kBufferSize (cut at UPV_TRACE_MAX).
u16 Written(int vp_Result) {
  if (vp_Result < 0) return 0;
  return vp_Result > UPV_TRACE_MAX ? UPV_TRACE_MAX : static_cast<u16>(vp_Result);
}

void Output(u8 vp_Process, const char* pp_Text, u16 vp_Length) {
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  std::memcpy(a_upv_LastText, pp_Text, vp_Length);
  a_upv_LastText[vp_Length] = '\0';
  v_upv_LastLength = vp_Length;
  mc_rtk_restore_int(w);
  const u8 v_Process = vp_Process == PROCESS_MMS ? u8{PROCESS_MIS} : vp_Process;
  tra1_2TraceApplOutput(v_Process, 0, kTextCode, reinterpret_cast<const u8*>(pp_Text), static_cast<s16>(vp_Length),
                        nullptr);
}

// The prefix, then the text, in one buffer of the caller's stack.
void Format(u8 vp_Process, const char* pp_Prefix, const char* pp_Format, va_list ap) {
  char a_Line[kBufferSize];
  u16 n = Written(std::snprintf(a_Line, sizeof a_Line, "%s", pp_Prefix));
  if (n < UPV_TRACE_MAX)
    n = static_cast<u16>(n + Written(std::vsnprintf(a_Line + n, sizeof a_Line - n, pp_Format, ap)));
  if (n > UPV_TRACE_MAX) n = UPV_TRACE_MAX;
  Output(vp_Process, a_Line, n);
}

void TraceAt(u8 vp_Module, const char* pp_File, u16 vp_Line, u8 vp_Process, const char* pp_Format, va_list ap) {
  char a_Prefix[kBufferSize];
  const u32 v_Counter = ++v_upv_TraceCounter;
  std::snprintf(a_Prefix, sizeof a_Prefix, "<%d %lu> %s #%d ", vp_Module, static_cast<unsigned long>(v_Counter),
                BaseName(pp_File), vp_Line);
  Format(vp_Process, a_Prefix, pp_Format, ap);
}

}  // namespace

void upv2_1SpvTrace(u8 vp_Process, const char* pp_Format, ...) {
  va_list ap;
  va_start(ap, pp_Format);
  TraceAt(gv_upv_TraceModule, gp_upv_TraceFile, gv_upv_TraceLine, vp_Process, pp_Format, ap);
  va_end(ap);
}

void upv2_3SpvTraceAt(u8 vp_Module, const char* pp_File, u16 vp_Line, u8 vp_Process, const char* pp_Format, ...) {
  va_list ap;
  va_start(ap, pp_Format);
  TraceAt(vp_Module, pp_File, vp_Line, vp_Process, pp_Format, ap);
  va_end(ap);
}

void upv2_1SpvTrace2(u8 vp_Process, const char* pp_Format, ...) {
  if (!IsTraceEnable()) return;
  char a_Prefix[16];
  std::snprintf(a_Prefix, sizeof a_Prefix, "<0x%x> ", vp_Process);
  va_list ap;
  va_start(ap, pp_Format);
  Format(vp_Process, a_Prefix, pp_Format, ap);
  va_end(ap);
}

void DumpingBuffer(u8 vp_Process, const u8* pp_Buffer, u16 vp_Size) {
  UPV_TRACE(0x66, vp_Process, "UPV_DUMP_BUFFER(%s #%d) - gv_FirstBuffer=0x%x, bufSize=%d", BaseName(__FILE__), __LINE__,
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pp_Buffer) & 0xFFFFFFFFu), vp_Size);
  if (pp_Buffer == nullptr) return;
  for (u16 at = 0; at < vp_Size; at = static_cast<u16>(at + kRecordMax)) {
    const u16 n = static_cast<u16>(vp_Size - at < kRecordMax ? vp_Size - at : kRecordMax);
    tra1_2TraceApplOutput(vp_Process, 0, 0, nullptr, static_cast<s16>(n), pp_Buffer + at);
  }
}

void ramdump_Trace(u16 vp_Length) {
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  u16 n = vp_Length < v_upv_LastLength ? vp_Length : v_upv_LastLength;
  const char* p = a_upv_LastText + (v_upv_LastLength - n);
  if (v_upv_RamDumpIndex + n + 2 > UPV_RAMDUMP_SIZE) v_upv_RamDumpIndex = 0;
  v_upv_RamDumpLastRecord = v_upv_RamDumpIndex;
  std::memcpy(a_upv_RamDump + v_upv_RamDumpIndex, p, n);
  v_upv_RamDumpIndex += n;
  a_upv_RamDump[v_upv_RamDumpIndex++] = 10;
  a_upv_RamDump[v_upv_RamDumpIndex++] = 13;
  mc_rtk_restore_int(w);
}
