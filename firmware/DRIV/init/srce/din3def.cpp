// System error handler (minimal form): non-blocking reports are recorded and
// the caller continues; a blocking report stops the handset through the stop
// hook. The full handler (trace records, dump regions, restart) replaces this.
#include "din3def.h"

#include <cstdio>
#include <cstdlib>

#include "hw.h"

std::uint32_t din3ErrorCode = 0;
std::uint32_t v_din_ErrorCode = 0;
bool v_din3_Stopped = false;
t_din3_StopHook p_din3_BlockingStop = din3_DefaultBlockingStop;

void din3_DefaultBlockingStop(std::uint32_t vp_ErrorCode) {
  std::fprintf(stderr, "handset: blocking error 0x%08X\n", static_cast<unsigned>(vp_ErrorCode));
  v_din3_Stopped = true;
  if (hw_context_current() == nullptr) std::abort();  // not running on the processor
  // The handset is stopped: nothing of it runs again in this process.
  for (;;) hw_halt();
}

t_din3_ReportHook p_din3_ReportHook = nullptr;

void din3_0GeneralDefense(std::uint8_t vp_Type, std::uint32_t vp_ErrorCode) {
  if (p_din3_ReportHook) p_din3_ReportHook(vp_Type, vp_ErrorCode);
  din3ErrorCode = vp_ErrorCode;
  if (vp_Type != DIN_BLOCKING_ERROR) {
    if (std::getenv("HANDSET_VERBOSE")) {
      std::fprintf(stderr, "handset: non-blocking error 0x%08X\n", static_cast<unsigned>(vp_ErrorCode));
    }
    return;
  }
  v_din_ErrorCode = vp_ErrorCode;
  p_din3_BlockingStop(vp_ErrorCode);
}
