// The SOS message token: 12 decimal digits (the date "yymmddhh", two digits of a pseudo-random
// draw and two check digits), each offset and placed by a fixed permutation, packed two per
// octet into 48 bits and written as 8 characters of a 64-character alphabet.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hcl.h"
#include "smssos.h"

namespace {

// The scheme's own constants, shared by every handset that makes or checks a token.
constexpr char k_Alphabet[] = "Qm7Kx2RbTz9LpW4cNv0HsJ6fYd3GkA8hUr5EnX1tMq-jBwCyFg+aSeDiVoZlIuOP";
constexpr u8 k_Offset = 3;                                                // added to each digit (a nibble 3..12)
constexpr u8 k_Permutation[12] = {7, 2, 10, 4, 0, 9, 5, 11, 1, 6, 3, 8};  // digit i goes to position k_Permutation[i]
constexpr char k_Check[2] = {'4', '7'};
constexpr int k_RandomOffset = 1379;
constexpr int k_WindowHours = 2;
constexpr int k_WindowExtension[10] = {0, 1, 2, 3, 4, 6, 8, 12, 18, 24};
constexpr int k_DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int k_DaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr u16 k_TokenChars = 8, k_Digits = 12, k_Search = 15;

constexpr bool AlphabetDistinct() {
  for (int i = 0; i < 64; ++i)
    for (int j = i + 1; j < 64; ++j)
      if (k_Alphabet[i] == k_Alphabet[j]) return false;
  return sizeof k_Alphabet == 65;
}
static_assert(AlphabetDistinct(), "64 distinct characters");

bool Digits(const char* p, u16 n) {
  for (u16 i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }
bool Leap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The 12 digits of the token in pp_Text (after a '(' among its last 15 characters), or false.
bool TokenDigits(const char* pp_Text, char (&pp_Out)[k_Digits], const char** pp_After) {
  if (pp_Text == nullptr) return false;
  const std::size_t len = std::strlen(pp_Text);
  const std::size_t from = len > k_Search ? len - k_Search : 0;
  const char* open = nullptr;
  for (std::size_t i = from; i < len; ++i)
    if (pp_Text[i] == '(') {
      open = pp_Text + i;
      break;
    }
  if (open == nullptr || static_cast<std::size_t>(pp_Text + len - open) < 1u + k_TokenChars) return false;
  u8 packed[6] = {};
  for (u16 i = 0; i < k_TokenChars; ++i) {
    const char* at = std::strchr(k_Alphabet, open[1 + i]);
    if (open[1 + i] == '\0' || at == nullptr) return false;
    const u32 v = static_cast<u32>(at - k_Alphabet);
    for (u16 b = 0; b < 6; ++b)
      if ((v >> (5 - b)) & 1u) {
        const u16 bit = static_cast<u16>(i * 6 + b);
        packed[bit / 8] = static_cast<u8>(packed[bit / 8] | (0x80 >> (bit % 8)));
      }
  }
  char placed[k_Digits];
  for (u16 i = 0; i < k_Digits; ++i) {
    const u8 nibble = static_cast<u8>(i % 2 == 0 ? packed[i / 2] >> 4 : packed[i / 2] & 0x0F);
    if (nibble < k_Offset || nibble > k_Offset + 9) return false;  // no digit there
    placed[i] = static_cast<char>('0' + nibble - k_Offset);
  }
  for (u16 i = 0; i < k_Digits; ++i) pp_Out[i] = placed[k_Permutation[i]];
  if (pp_Out[10] != k_Check[0] || pp_Out[11] != k_Check[1]) return false;
  *pp_After = open + 1 + k_TokenChars;
  return true;
}

}  // namespace

int totalDay(const char* pp_Date) {
  if (pp_Date == nullptr || std::strlen(pp_Date) < 6 || !Digits(pp_Date, 6)) return 0;
  const int y = 2000 + Two(pp_Date), m = Two(pp_Date + 2), d = Two(pp_Date + 4);
  if (m < 1 || m > 12 || d < 1 || d > k_DaysIn[m - 1] || (m == 2 && d == 29 && !Leap(y))) return 0;
  int days = 0;
  for (int year = 2000; year < y; ++year) days += Leap(year) ? 366 : 365;
  days += k_DaysBefore[m - 1] + (m > 2 && Leap(y) ? 1 : 0);
  return days + d;
}

int SOS_password(char* pp_DateOrToken, const char* pp_Text, int vp_Mode) {
  if (vp_Mode == SOS_MODE_GENERATE) {
    if (pp_DateOrToken == nullptr || std::strlen(pp_DateOrToken) != SOS_DATE_SIZE ||
        !Digits(pp_DateOrToken, SOS_DATE_SIZE))
      return 0;
    char digits[k_Digits + 1];
    std::memcpy(digits, pp_DateOrToken, SOS_DATE_SIZE);
    for (int i = pp_DateOrToken[7] & 7; i > 0; --i) (void)std::rand();
    char draw[16];
    std::snprintf(draw, sizeof draw, "%d", std::rand() % 100000 + k_RandomOffset);
    const std::size_t dn = std::strlen(draw);
    digits[8] = draw[dn - 2];
    digits[9] = draw[dn - 1];
    digits[10] = k_Check[0];
    digits[11] = k_Check[1];
    char placed[k_Digits];
    for (u16 i = 0; i < k_Digits; ++i) placed[k_Permutation[i]] = digits[i];
    u8 packed[6];
    for (u16 i = 0; i < 6; ++i)
      packed[i] = static_cast<u8>((placed[2 * i] - '0' + k_Offset) << 4 | (placed[2 * i + 1] - '0' + k_Offset));
    char* out = pp_DateOrToken;
    out[0] = ' ';
    out[1] = '(';
    for (u16 i = 0; i < k_TokenChars; ++i) {
      u32 v = 0;
      for (u16 b = 0; b < 6; ++b) {
        const u16 bit = static_cast<u16>(i * 6 + b);
        v = v << 1 | ((packed[bit / 8] >> (7 - bit % 8)) & 1u);
      }
      out[2 + i] = k_Alphabet[v];
    }
    out[10] = ')';
    out[11] = ' ';
    out[12] = '\0';
    return 1;
  }
  if (vp_Mode != SOS_MODE_CHECK_DATE && vp_Mode != SOS_MODE_CHECK_FORM) return 0;
  char d[k_Digits];
  const char* after = nullptr;
  if (!TokenDigits(pp_Text, d, &after)) return SOS_RESULT_NONE;
  if (vp_Mode == SOS_MODE_CHECK_FORM) return SOS_RESULT_FORMED;
  if (pp_DateOrToken == nullptr || std::strlen(pp_DateOrToken) < SOS_DATE_SIZE ||
      !Digits(pp_DateOrToken, SOS_DATE_SIZE))
    return SOS_RESULT_FORMED;
  char sent[SOS_DATE_SIZE + 1];
  std::memcpy(sent, d, SOS_DATE_SIZE);
  sent[SOS_DATE_SIZE] = '\0';
  const int ds = totalDay(sent), dr = totalDay(pp_DateOrToken);
  const int hs = Two(sent + 6), hr = Two(pp_DateOrToken + 6);
  if (ds == 0 || dr == 0 || hs > 23 || hr > 23) return SOS_RESULT_FORMED;
  int window = k_WindowHours;
  // A digit after the closing parenthesis (or after the space behind it) widens the window.
  if (after[0] == ')') {
    const char* x = after[1] == ' ' ? after + 2 : after + 1;
    if (*x >= '0' && *x <= '9') window += k_WindowExtension[*x - '0'];
  }
  int diff = 1000;
  if (ds == dr) diff = hr > hs ? hr - hs : hs - hr;
  if (dr == ds + 1) diff = hr + 24 - hs;
  if (ds == dr + 1) diff = hs + 24 - hr;
  return diff <= window ? SOS_RESULT_RECENT : SOS_RESULT_FORMED;
}

namespace {
// The SOS help text of the handset's languages (the English text; the others share its form).
constexpr const char* k_SosTexts[] = {"Help! Please call me. I am in an emergency."};
}  // namespace

bool sms_StartsWithSosText(const char* pp_Text, u16 vp_Len) {
  if (pp_Text == nullptr) return false;
  for (const char* t : k_SosTexts) {
    const std::size_t n = std::strlen(t);
    if (vp_Len >= n && std::memcmp(pp_Text, t, n) == 0) return true;
  }
  return false;
}

int lk_check_sospassword(const char* pp_Text, int vp_Mode) {
  if (pp_Text == nullptr || !sms_StartsWithSosText(pp_Text, static_cast<u16>(strnlen(pp_Text, 0xFFFF)))) return 0;
  char now[SOS_DATE_SIZE + 8] = "";
  if (vp_Mode == SOS_MODE_CHECK_DATE) {
    t_ClkDateTime c;
    std::memset(&c, 0, sizeof c);
    hcl_06GetCurrentTimeAndDate(&c);
    std::snprintf(now, sizeof now, "%02d%02d%02d%02d", c.v_Year % 100, c.v_Month % 100, c.v_Date % 100, c.v_Hour % 100);
  }
  return SOS_password(now, pp_Text, vp_Mode) / 10;
}
