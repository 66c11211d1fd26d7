// The messaging application's send, played until the application is built: the message of the
// kit packed as GSM 03.38 septets into one SMS-SUBMIT (GSM 03.40 9.2.2.2: no validity period,
// PID 0, the default alphabet with no class) handed to the SMS supervisor.
#include <cstring>

#include "mg4.h"
#include "mg4send.h"
#include "rap.h"
#include "rtkconf.h"
#include "spmcodec.h"
#include "spvmsgi.h"
#include "Unicode.h"

namespace {

// A dialled number into the supervisors' form; false when it does not fit.
bool Number(const char* pp_Text, t_upv_ShortPhoneNumber* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  if (pp_Text == nullptr || pp_Text[0] == 0) return false;
  const std::size_t n = std::strlen(pp_Text);
  if (n >= sizeof pp_Out->a_PhoneNumber) return false;
  pp_Out->v_TonNpi = pp_Text[0] == '+' ? 0x91 : 0x81;
  std::memcpy(pp_Out->a_PhoneNumber, pp_Text, n);
  return true;
}

}  // namespace

u8 mg4_SendMessage(const char* pp_To, const char* pp_Centre) {
  t_spm_AppiSendMsgReq r;
  std::memset(&r, 0, sizeof r);
  if (!Number(pp_To, &r.u_MsgTPDU.s_DestAdd) || !Number(pp_Centre, &r.s_ServCentAdd)) return 0;
  UCS2 text[SPM_USER_DATA_SIZE + 1];
  const u16 n = mg4_MessageText(text, SPM_USER_DATA_SIZE);
  if (n == 0 || n > 160) return 0;
  text[n] = 0;
  // One septet per character, two for an extension character (escape 0x1B first); the 8-bit
  // form of the strict test writes '@' as 128 and an extension character as 128 + its code.
  u8 septets[160];
  u16 count = 0;
  for (u16 i = 0; i < n; ++i) {
    const u16 c = UI_IsGsmChar_Dalcor(text[i]);
    if (c == UI_NO_GSM_CODE || c > 0xFF) return 0;
    const bool ext = c > 0x80;
    if (count + (ext ? 2u : 1u) > sizeof septets) return 0;
    if (ext) septets[count++] = 0x1B;
    septets[count++] = static_cast<u8>(c & 0x7F);
  }
  r.v_MessageStatus = SPM_STATUS_TO_BE_SENT;
  r.u_MsgTPDU.s_PID = {SPM_NONE, SPM_NONE};
  r.u_MsgTPDU.s_DCS = {SPM_ALPHABET_7_BIT, SPM_NO_CLASS};
  r.u_MsgTPDU.a_UserData[0] = static_cast<u8>(count);
  if (spm4_125Pack7Bit(septets, count, 0, r.u_MsgTPDU.a_UserData + 1, SPM_USER_DATA_SIZE - 1) == 0) return 0;
  return rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPM, 0, APPI_SMS_SEND_MSG_REQ, &r, sizeof r) != 0 ? 1 : 0;
}
