// Settings values to menu positions, list and status codes, and display text helpers.
#include "smshelp.h"

#include <cstring>

u8 sms_ValidityPosition(u8 vp_ParamIndicators, u8 vp_TpVp) {
  if (vp_ParamIndicators != 0) return SMS_VAL_PERIOD_MAX;
  switch (vp_TpVp) {
    case 11:  // (11 + 1) x 5 minutes
      return SMS_VAL_PERIOD_1H;
    case 71:  // (71 + 1) x 5 minutes
      return SMS_VAL_PERIOD_6H;
    case 167:  // 12 hours + (167 - 143) x 30 minutes
      return SMS_VAL_PERIOD_24H;
    case 173:  // (173 - 166) days
      return SMS_VAL_PERIOD_1W;
    default:
      return SMS_VAL_PERIOD_MAX;
  }
}

void sms2_3GetRelativeTime(u8 vp_Position, t_spm_RelativeTime* pp_Time) {
  if (pp_Time == nullptr) return;
  *pp_Time = {0, 0, 0, 0};
  switch (vp_Position) {
    case SMS_VAL_PERIOD_1H:
      pp_Time->v_NbHours = 1;
      break;
    case SMS_VAL_PERIOD_6H:
      pp_Time->v_NbHours = 6;
      break;
    case SMS_VAL_PERIOD_24H:
      pp_Time->v_NbHours = 24;
      break;
    case SMS_VAL_PERIOD_1W:
      pp_Time->v_NbWeeks = 1;
      break;
    default:
      pp_Time->v_NbWeeks = 63;
      break;
  }
}

u8 sms_MessageTypePosition(u8 vp_Pid) {
  switch (vp_Pid) {
    case 0x22:
      return 1;
    case 0x24:
      return 2;
    case 0x25:
      return 3;
    case 0x31:
      return 4;
    case 0x32:
      return 5;
    default:
      return 0;
  }
}

u8 sms2_2GetListStatus(u8 vp_List) {
  static const u8 k_Status[] = {3, 12, 1, 15};
  return vp_List < sizeof k_Status ? k_Status[vp_List] : 0;
}

u8 sms2_50ConvStatusSPMtoMMI(u8 vp_Status) {
  switch (vp_Status) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 25:
    case 27:
      return vp_Status;
    default:
      return 255;
  }
}

void sms2_1CopyAndDeleteSpace(const char* pp_Src, char* pp_Dst, u16 vp_N) {
  if (pp_Dst == nullptr) return;
  const std::size_t n = pp_Src != nullptr ? strnlen(pp_Src, vp_N) : 0;
  if (n != 0) std::memcpy(pp_Dst, pp_Src, n);
  std::size_t end = n;
  while (end > 0 && pp_Dst[end - 1] == ' ') --end;
  pp_Dst[end] = '\0';
}

void CopyFileNameExceptType(char* pp_Dst, const char* pp_Name) {
  if (pp_Dst == nullptr) return;
  pp_Dst[0] = '\0';
  if (pp_Name == nullptr) return;
  const char* dot = std::strrchr(pp_Name, '.');
  const std::size_t n =
      dot != nullptr && dot != pp_Name ? static_cast<std::size_t>(dot - pp_Name) : std::strlen(pp_Name);
  std::memcpy(pp_Dst, pp_Name, n);
  pp_Dst[n] = '\0';
}

void sms2_64ExtractTextUcs2Asc(const u8* pp_Src, char* pp_Dst, u16 vp_N) {
  if (pp_Dst == nullptr) return;
  u16 o = 0;
  for (u32 i = 0; pp_Src != nullptr && i + 1u < vp_N; i += 2) {  // both octets of a character given
    const u16 c = static_cast<u16>(pp_Src[i] << 8 | pp_Src[i + 1]);
    if (c == 0x0000 || c == 0xFFFF) break;
    pp_Dst[o++] = pp_Src[i] != 0 ? ',' : static_cast<char>(pp_Src[i + 1]);
  }
  pp_Dst[o] = '\0';
}
