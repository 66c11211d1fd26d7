// The messaging library's dump trace.
#include "rtkgener.h"
#include "sms.h"
#include "tra.h"

namespace {
constexpr u8 k_TextCode = 255;  // an application trace with a text part
}

void sms2_61dump(const char* pp_Title, const u8* pp_Data, u16 vp_Length) {
  if (!IsTraceEnable()) return;
  t_ProcessIdentityFields id = {};
  Rtk05_12GetCurrentProcessIdentity(&id);
  const u16 n = pp_Data == nullptr ? 0 : vp_Length < SMS_DUMP_MAX ? vp_Length : SMS_DUMP_MAX;
  tra1_2TraceApplOutput(id.v_ProcessName, id.v_FsmInstance, k_TextCode, reinterpret_cast<const u8*>(pp_Title),
                        static_cast<s16>(n), pp_Data);
}
