// The AT application's stand-in until the module is built: a voice call the PC dialled (ATD with
// a semicolon, or an emergency number) is placed by the call application, as the idle dialler's
// number is. The call screens and the PC's status display are the call and AT applications' and
// are not built.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkat.h"
#include "cal0if.h"
#include "upv0fct.h"
#include "upv3bcd.h"

namespace {
constexpr u8 k_TonInternational = 0x91, k_TonUnknown = 0x81;  // 3GPP TS 24.008 10.5.4.7
}  // namespace

bool lkat_CalledNumber(const char* pp_Text, std::size_t vp_Len, u8* pp_TonNpi, char* pp_Digits, std::size_t vp_Size) {
  if (pp_Text == nullptr || vp_Size == 0) return false;
  const std::size_t len = strnlen(pp_Text, vp_Len);
  const bool international = len > 0 && pp_Text[0] == '+';
  std::size_t n = 0;
  for (std::size_t i = international ? 1 : 0; i < len; ++i) {
    const char c = pp_Text[i];
    if (c == 'I' || c == 'i') continue;
    if ((c < '0' || c > '9') && c != '*' && c != '#') return false;
    if (n + 1 >= vp_Size) return false;
    pp_Digits[n++] = c;
  }
  if (n == 0) return false;
  pp_Digits[n] = '\0';
  *pp_TonNpi = international ? k_TonInternational : k_TonUnknown;
  return true;
}

namespace {

void SpeechOutcall(const void* pp_In) {
  const auto* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr) return;
  const u16 len = upv_BodyLen(m);
  char text[LK_AT_DIAL_TEXT_SIZE] = {};
  std::memcpy(text, upv_Body(m), len < sizeof text ? len : sizeof text);
  u8 ton_npi = 0;
  // The call supervisor's number field keeps a terminating zero: a longer number is not cut.
  char digits[UPV_PHONE_NUMBER_SIZE];
  // The call's record is prepared from the number as a dial string ('+' first when international);
  // the chain then sets the call up.
  cal4_8MoCheckSetup("");
  if (lkat_CalledNumber(text, len < sizeof text ? len : sizeof text, &ton_npi, digits, sizeof digits)) {
    char dial[UPV_PHONE_NUMBER_SIZE + 1];
    std::snprintf(dial, sizeof dial, "%s%s", ton_npi == UPV_TON_INTERNATIONAL ? "+" : "", digits);
    cal4_8MoCheckSetup(dial);
  }
}

}  // namespace

void at0_0init() {}

void at0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == AT_IP_SPEECH_OUTCALL) SpeechOutcall(v_inparam);
}

// The chain of the AT parser's voice call: the step, then the call application's set-up of a
// number to call.
const t_mcc lkapp_at_speech_outcall_ind[] = {{MCC_IP, SG_AT, AT_IP_SPEECH_OUTCALL, 0, 0, nullptr, 0},
                                             {MCC_IF, SG_CALL, IF_CAL_MO_READY, 1, 0, mcc_call_mo_setup, 0},
                                             {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
