// What the short-message codec's tests share: hex, addresses, texts and message records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "osmo_numbers.h"
#include "spmcodec.h"

namespace spm_cases {

using Bytes = std::vector<std::uint8_t>;

// Hex digits, spaces ignored.
inline Bytes H(const std::string& hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  Bytes b;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}
inline std::string Hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}

inline t_upv_ShortPhoneNumber Number(u8 ton, const char* text, u8 config = 0) {
  t_upv_ShortPhoneNumber n = {};
  n.v_TonNpi = ton;
  n.v_Config = config;
  std::strncpy(n.a_PhoneNumber, text, sizeof n.a_PhoneNumber - 1);
  return n;
}
// The address of a temporary for the length of a call.
inline const t_upv_ShortPhoneNumber* P(const t_upv_ShortPhoneNumber& n) { return &n; }

// An alphanumeric TP address as GSM 03.40 9.1.2.5 builds it, the text packed by libosmogsm.
inline Bytes AlnumAddress(const std::string& text) {
  Bytes b{static_cast<std::uint8_t>((text.size() * 7 + 3) / 4), 0xD0};
  const Bytes packed = osmo_numbers::encode_7bit(text);
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

// A text in a 161-octet user-data field (the codec's text form).
struct TextField {
  u8 a[SPM_USER_DATA_SIZE] = {};
  operator const u8*() const { return a; }
};
inline TextField Text(const std::string& s) {
  TextField t;
  std::memcpy(t.a, s.data(), s.size() < SPM_USER_DATA_SIZE - 1 ? s.size() : SPM_USER_DATA_SIZE - 1);
  return t;
}
inline TextField Data(const Bytes& b) {  // 8-bit data form: length word, data
  TextField t;
  t.a[1] = static_cast<u8>(b.size());
  std::memcpy(t.a + 2, b.data(), b.size());
  return t;
}
inline TextField Ucs2(const Bytes& be) {  // application UCS-2 form: 0x80, characters, UCS-2
  TextField t;
  t.a[0] = 0x80;
  t.a[1] = static_cast<u8>(be.size() / 2);
  std::memcpy(t.a + 2, be.data(), be.size());
  return t;
}

inline void SetTime(t_spm_AsoluteTime* t) {  // 12/03/11 15:32:40 +01:00
  const char* f[7] = {"12", "03", "11", "15", "32", "40", "04"};
  char* o[7] = {t->a_Year, t->a_Month, t->a_Day, t->a_Hour, t->a_Minute, t->a_Second, t->a_TimeZone};
  for (int i = 0; i < 7; ++i) std::memcpy(o[i], f[i], 3);
  std::memcpy(t->a_DiffSign, "+", 2);
}

inline t_spm_Sms Deliver(const t_upv_ShortPhoneNumber& from, u8 alphabet, u8 klass = SPM_NO_CLASS) {
  t_spm_Sms m = {};
  m.v_Status = SPM_STATUS_TO_BE_READ;
  m.s_ServCentAdd = Number(0x91, "+123456");
  t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
  d.s_OriAdd = from;
  d.s_PID = {SPM_NONE, SPM_NONE};
  d.s_DCS = {alphabet, klass};
  SetTime(&d.u_SCTS.s_AbsTime);
  return m;
}
inline t_spm_Sms Submit(const t_upv_ShortPhoneNumber& to, u8 alphabet, u8 vpf, u8 klass = SPM_NO_CLASS) {
  t_spm_Sms m = {};
  m.v_Status = SPM_STATUS_TO_BE_SENT;
  m.s_ServCentAdd = Number(0x91, "+123456");
  t_spm_SubmitMessageTPDU& s = m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage;
  s.v_BitFieldByte1.v_Octet = static_cast<u8>(vpf << 3);
  s.v_MsgRef = 0x2A;
  s.s_DestAdd = to;
  s.s_PID = {SPM_NONE, SPM_NONE};
  s.s_DCS = {alphabet, klass};
  std::memset(&s.u_VP, 0xFF, sizeof s.u_VP);
  return m;
}

}  // namespace spm_cases
