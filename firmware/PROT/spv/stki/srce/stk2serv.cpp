// Toolkit services carried out by the supervisors: the short message of SEND SHORT MESSAGE
// and the terminal response's result for a supervisor's error (GSM 11.14 12.12).
#include <cstring>

#include "stk_priv.h"

u16 stk22_47PackSubmit(const u8* pp_Tpdu, u16 vp_Len, u8* pp_Out, u16 vp_Max) {
  auto copy = [pp_Tpdu, vp_Len, pp_Out, vp_Max]() -> u16 {
    if (vp_Len > vp_Max) return 0;
    std::memcpy(pp_Out, pp_Tpdu, vp_Len);
    return vp_Len;
  };
  if (vp_Len < 1) return 0;
  const u8 first = pp_Tpdu[0];
  if ((first & 3) != 1) return copy();  // not an SMS-SUBMIT: sent as the SIM gave it
  // SMS-SUBMIT (GSM 03.40 9.2.2.2): first octet, TP-MR, TP-DA (digit count, type, digits),
  // TP-PID, TP-DCS, TP-VP (none, 1 or 7 octets by TP-VPF), TP-UDL, TP-UD.
  if (vp_Len < 3) return 0;
  const u16 pid = static_cast<u16>(2 + 2 + (pp_Tpdu[2] + 1) / 2), dcs_at = static_cast<u16>(pid + 1);
  const u8 vpf = (first >> 3) & 3;
  const u16 udl_at = static_cast<u16>(dcs_at + 1 + (vpf == 0 ? 0 : vpf == 2 ? 1 : 7));
  if (udl_at >= vp_Len) return 0;
  const u8 dcs = pp_Tpdu[dcs_at], udl = pp_Tpdu[udl_at];
  const u16 ud = static_cast<u16>(udl_at + 1);
  if (udl > vp_Len - ud) return 0;
  // 8-bit data: the general coding group with alphabet 01, or the 0xF0 group with bit 2.
  const bool general = (dcs & 0xC0) == 0x00, eight = general ? ((dcs >> 2) & 3) == 1 : (dcs & 0xF4) == 0xF4;
  if (!eight || (first & 0x40) != 0) return copy();  // nothing to pack, or a header in the data
  if (udl > 160) return 0;                           // more than a message of septets holds
  const u16 packed = static_cast<u16>((udl * 7u + 7u) / 8u);
  if (ud + packed > vp_Max) return 0;
  std::memcpy(pp_Out, pp_Tpdu, ud);
  pp_Out[dcs_at] = static_cast<u8>(general ? dcs & ~0x0C : dcs & ~0x04);
  u8* o = pp_Out + ud;
  std::memset(o, 0, packed);
  for (u16 i = 0; i < udl; ++i) {
    const u32 bit = i * 7u;
    const u8 ch = pp_Tpdu[ud + i] & 0x7F;
    o[bit / 8] = static_cast<u8>(o[bit / 8] | ch << (bit % 8));
    if (bit % 8 > 1) o[bit / 8 + 1] = static_cast<u8>(ch >> (8 - bit % 8));
  }
  return static_cast<u16>(ud + packed);
}

void stk20_9FillResultAndAdditional(u8 vp_CommandType, u8 vp_CauseSelect, u8 vp_Cause, u8* pp_Result, u8* pp_Add) {
  u8 r = STK_RES_UNABLE, a = 0;
  const bool ss = vp_CommandType == STK_CMD_SEND_SS, ussd = vp_CommandType == STK_CMD_SEND_USSD;
  // A SIM cause 13 (no error message to give) counts as the card's unusable answer (9).
  const u8 s = vp_CauseSelect, c = s == 71 && vp_Cause == 13 ? 9 : vp_Cause;
  if (s == 71) {
    // The SIM's call control: not allowed (permanent), or its answer could not be used.
    r = c == 9 || c == 11 ? 0x39 : STK_RES_BEYOND;
    a = c == 11 ? 1 : 0;
  } else if (s >= 128 && s <= 131) {
    r = ss ? 0x34 : ussd ? 0x37 : 0x21;
  } else if (s == 163) {
    // The network's return error: its code.
    r = ss ? 0x34 : 0x37;
    a = c;
  } else if (s == 178) {
    r = 0x26;
    a = c;
  } else if (s > 71) {
    r = STK_RES_UNABLE;
  } else if (s == 66 || s == 67) {
    // The network's cause (GSM 11.14 12.12.2: with bit 8 set).
    r = 0x21;
    a = c == 29 ? 0 : static_cast<u8>(c | 0x80);
  } else if (s == 69) {
    r = 0x35;
    a = static_cast<u8>(c & 0x7F);
  } else if (s == 16) {
    r = c == 9 ? 0x21 : STK_RES_UNABLE;
    a = c == 33 ? 2 : 0;
  } else if (s == 18) {
    // The user's answers.
    // (The user's causes 16-18, 20, 32, 34, 35 are the results' own values.)
    if (c >= 1 && c <= 3) {
      r = STK_RES_UNABLE, a = c;
    } else if ((c >= 16 && c <= 18) || c == 20 || c == 32 || c == 34 || c == 35) {
      r = c;
    } else if (c == 21) {
      r = 0x14;
    } else {
      r = STK_RES_BEYOND;
    }
  } else if (s == 65) {
    a = c == 1 || c == 42 ? 2 : 0;
  }
  *pp_Result = r;
  *pp_Add = a;
}
