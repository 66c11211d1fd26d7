// Random valid phonebook records for round-trip tests of the record file and of the exchange
// conversions: names of at most 20 characters (Latin, accented, Greek, Cyrillic, Hebrew, Thai,
// CJK), numbers of at most 40 digits with '*', '#' and '?', national or international, e-mail
// addresses of at most 50 ASCII characters, notes of at most 50 characters and every setting.
#pragma once

#include <cstring>
#include <random>

#include "smbrec.h"

namespace smpb_gen {

inline std::uint16_t Pick(std::mt19937& g, std::uint16_t lo, std::uint16_t hi) {
  return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(lo, hi)(g));
}

// A UCS-2 character of one of the scripts a handset name is written in.
inline std::uint16_t Char(std::mt19937& g) {
  static const std::uint16_t k_Ranges[][2] = {{'A', 'Z'},       {'a', 'z'},       {'0', '9'},       {' ', ' '},
                                              {0x00C0, 0x00FF}, {0x0391, 0x03C9}, {0x0410, 0x044F}, {0x05D0, 0x05EA},
                                              {0x0E01, 0x0E2E}, {0x4E00, 0x4E80}};
  const auto& r = k_Ranges[Pick(g, 0, sizeof k_Ranges / sizeof k_Ranges[0] - 1)];
  return Pick(g, r[0], r[1]);
}

inline void Text(std::mt19937& g, std::uint8_t* pp_Field, std::size_t vp_Size, std::uint8_t vp_Max) {
  std::memset(pp_Field, 0, vp_Size);
  const std::uint8_t n = static_cast<std::uint8_t>(Pick(g, 0, vp_Max));
  pp_Field[0] = n;
  for (std::uint8_t i = 0; i < n; ++i) {
    const std::uint16_t c = Char(g);
    pp_Field[1 + 2 * i] = static_cast<std::uint8_t>(c >> 8);
    pp_Field[2 + 2 * i] = static_cast<std::uint8_t>(c);
  }
}

inline void Number(std::mt19937& g, t_smb_SmartPhoneNumber* pp_Number) {
  std::memset(&pp_Number->s_PhoneNum, 0, sizeof pp_Number->s_PhoneNum);
  const std::uint16_t digits = Pick(g, 0, 3) == 0 ? 0 : Pick(g, 1, 40);
  if (digits == 0) {
    pp_Number->s_PhoneNum.v_TonNpi = 0xFF;
    pp_Number->s_PhoneNum.v_Config = 0xFF;
    pp_Number->v_TypeMain = 0xF, pp_Number->v_TypeSecond = 0xF;
    return;
  }
  static const char k_Digits[] = "0123456789*#?";
  const bool international = Pick(g, 0, 1) == 1;
  char* t = pp_Number->s_PhoneNum.a_PhoneNumber;
  std::size_t n = 0;
  if (international) t[n++] = '+';
  for (std::uint16_t i = 0; i < digits; ++i) t[n++] = k_Digits[Pick(g, 0, Pick(g, 0, 4) == 0 ? 12 : 9)];
  t[n] = '\0';
  pp_Number->s_PhoneNum.v_TonNpi = international ? 0x91 : 0x81;
  pp_Number->s_PhoneNum.v_Config = 1;  // the type given with the number
  pp_Number->v_TypeMain = static_cast<std::uint8_t>(Pick(g, 0, 14));
  pp_Number->v_TypeSecond = static_cast<std::uint8_t>(Pick(g, 0, 14));
}

inline void Email(std::mt19937& g, char* pp_Address) {
  std::memset(pp_Address, 0, SMPB_EMAIL_SIZE);
  const std::uint16_t n = Pick(g, 0, 2) == 0 ? 0 : Pick(g, 1, SMPB_EMAIL_SIZE - 1);
  for (std::uint16_t i = 0; i < n; ++i) pp_Address[i] = static_cast<char>(Pick(g, 0x21, 0x7E));
}

// A record the encoder accepts (names and note present, possibly empty).
inline t_smb_RecordSmartMapi Record(std::mt19937& g) {
  t_smb_RecordSmartMapi r;
  std::memset(&r, 0, sizeof r);
  for (t_smb_SmartPhoneNumber& n : r.a_Number) Number(g, &n);
  r.v_LUID = Pick(g, 0, 0xFFFF);
  Text(g, r.a_Name, sizeof r.a_Name, SMPB_NAME_CHARS);
  Text(g, r.a_FirstName, sizeof r.a_FirstName, SMPB_NAME_CHARS);
  Text(g, r.a_Note, sizeof r.a_Note, SMPB_NOTE_CHARS);
  Email(g, r.a_EmailAdress);
  Email(g, r.a_EmailAdress2);
  r.v_Defaultnumber = static_cast<std::uint8_t>(Pick(g, 1, 3));
  r.v_CallerGroupSetting = static_cast<std::uint8_t>(Pick(g, 0, 1) == 0 ? 0xFF : Pick(g, 0, 9));
  r.v_MelodySetting = static_cast<std::uint8_t>(Pick(g, 0, 1) == 0 ? 0xFF : Pick(g, 0, 0xEF));
  r.v_GraphicSetting = static_cast<std::uint8_t>(Pick(g, 0, 1) == 0 ? 0xFF : Pick(g, 0, 0xEF));
  r.v_MelodyApplicationId = SMPB_NO_APPLICATION;
  r.v_GraphicApplicationId = SMPB_NO_APPLICATION;
  return r;
}

}  // namespace smpb_gen
