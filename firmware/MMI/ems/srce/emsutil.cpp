// The EMS engine's byte and string utilities. Strings are UCS-2 arrays ended by
// 0 unless a name says 8-bit; every string these functions create comes from
// the engine heap, and every one of them answers a failed allocation with null
// or false instead of stopping.
#include "emsheap.h"

namespace {

const char k_Hex[] = "0123456789ABCDEF";
const char k_Digits[] = "01234567890";

// The length excludes the end mark, whose room is added here. As chars is 32 bits wide, a length
// of 65535 plus one does not wrap to 0. The caller writes the final 0 itself.
u16* NewText(u32 chars) { return static_cast<u16*>(MemMgr_Allocate((chars + 1) * 2)); }

// The decimal digits of v (without sign) written at out; returns their count.
u16 Decimal(u32 v, u16* out) {
  // Ten places suffice: the largest 32-bit value, 4294967295, has ten digits.
  u16 tmp[10];
  u16 n = 0;
  // The body runs before the test, so 0 still yields one digit.
  do {
    tmp[n++] = static_cast<u16>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (u16 i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

// Replaces each '%' and the character after it by the next value; once the values are used up, a
// '%' is copied like any other character. "%d/%d" with 3 and -12 gives "3/-12" and returns 5. The
// area at out must hold k_FormatOutputChars + 1 characters, and a null format leaves an empty
// string.
u16 FormatOutput(u16* out, const u16* format, const s32* values, int count) {
  u16 o = 0;
  int next = 0;
  for (u16 i = 0; format != nullptr && format[i] != 0 && o < k_FormatOutputChars; ++i) {
    if (format[i] == '%' && next < count) {
      u16 digits[12];
      u16 n = 0;
      const s32 v = values[next++];
      if (v < 0) digits[n++] = '-';
      // Negating in unsigned arithmetic also handles the lowest value: -2147483648 becomes
      // 2147483648, which has no signed 32-bit form.
      n = static_cast<u16>(n + Decimal(v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v), digits + n));
      for (u16 k = 0; k < n && o < k_FormatOutputChars; ++k) out[o++] = digits[k];
      // A '%' that ends the format has no letter to skip; stepping on regardless would carry i
      // past the end mark.
      if (format[i + 1] != 0) ++i;  // the marker's letter
      continue;
    }
    out[o++] = format[i];
  }
  out[o] = 0;
  return o;
}

}  // namespace

void MEM_SET(void* area, u8 value, u32 n) {
  u8* a = static_cast<u8*>(area);
  for (u32 i = 0; i < n; ++i) a[i] = value;
}

void MEM_CPY(void* to, const void* from, u32 n) {
  u8* t = static_cast<u8*>(to);
  const u8* f = static_cast<const u8*>(from);
  for (u32 i = 0; i < n; ++i) t[i] = f[i];
}

void MEM_MOV(void* to, const void* from, u32 n) {
  u8* t = static_cast<u8*>(to);
  const u8* f = static_cast<const u8*>(from);
  // When the target starts inside the source, copying upwards would overwrite bytes not yet read,
  // so this case runs from the last byte down.
  if (t > f && t < f + n) {
    for (u32 i = n; i > 0; --i) t[i - 1] = f[i - 1];
  } else {
    for (u32 i = 0; i < n; ++i) t[i] = f[i];
  }
}

// Returns how many leading bytes agree, not an ordering: the areas are equal when the result is n.
u32 MEM_CMP(const void* a, const void* b, u32 n) {
  const u8* x = static_cast<const u8*>(a);
  const u8* y = static_cast<const u8*>(b);
  u32 i = 0;
  while (i < n && x[i] == y[i]) ++i;
  return i;
}

s16 FindChar(const u16* text, u16 character) {
  for (s16 i = 0; text != nullptr && text[i] != 0 && i < 32767; ++i) {
    if (text[i] == character) return i;
  }
  return -1;
}

bool IsADigit(u16 character) {
  for (const char* d = k_Digits; *d != 0; ++d) {
    if (character == static_cast<u16>(*d)) return true;
  }
  return false;
}

u16 GetStringChars(const u16* text) {
  u16 n = 0;
  while (text != nullptr && text[n] != 0 && n < 65535) ++n;
  return n;
}

// The text is counted to its end mark before the limit applies, so it must be terminated even when
// n is small.
u16 DetermineStringLength(const u16* text, u16 n) {
  const u16 len = GetStringChars(text);
  return len > n ? n : len;
}

u16 GetByteStringLength(const u8* bytes) {
  u16 n = 0;
  while (bytes != nullptr && bytes[n] != 0 && n < 65535) ++n;
  return n;
}

bool StringCompare(const u16* a, const u16* b) {
  // Two null pointers count as equal, but null and an empty string do not.
  if (a == nullptr || b == nullptr) return a == b;
  u16 i = 0;
  for (; a[i] != 0 && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

// All n characters must be digits, so an end mark among them fails and leaves 0 in *value. With n
// of 0 the result is true and 0. Values are kept modulo 65536: "65537" gives 1.
bool StringToUnsignedInteger(const u16* text, u16 n, u16* value) {
  u32 v = 0;
  *value = 0;
  for (u16 i = 0; i < n; ++i) {
    if (text == nullptr || !IsADigit(text[i])) return false;
    v = (v * 10 + (text[i] - '0')) & 0xFFFF;
  }
  *value = static_cast<u16>(v);
  return true;
}

// Unlike StringToUnsignedInteger, this takes a leading sign and accepts a text that ends before n
// characters; a sign alone gives 0 and true.
bool StringToSignedWord(const u16* text, u16 n, s16* value) {
  *value = 0;
  if (text == nullptr) return false;
  u16 i = 0;
  bool negative = false;
  if (n > 0 && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  s32 v = 0;
  for (; i < n; ++i) {
    if (text[i] == 0) break;  // the text ends early: what came so far counts
    if (!IsADigit(text[i])) return false;
    // The mask keeps v within 16 bits, so the next multiplication by ten cannot overflow.
    v = (v * 10 + (text[i] - '0')) & 0xFFFF;
  }
  *value = static_cast<s16>(static_cast<u16>(negative ? -v : v));
  return true;
}

// Six characters fit the longest result, "-32768". On success the caller owns the new string.
bool SignedWordToString(s16 value, u16** text) {
  *text = NewText(6);
  if (*text == nullptr) return false;
  u16 n = 0;
  if (value < 0) (*text)[n++] = '-';
  n = static_cast<u16>(
      n + Decimal(value < 0 ? static_cast<u32>(-static_cast<s32>(value)) : static_cast<u32>(value), *text + n));
  (*text)[n] = 0;
  return true;
}

bool StringToFloatingPoint(const u16* text, u16 n, double* value) {
  *value = 0;
  if (text == nullptr || n == 0) return false;
  u16 i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  double v = 0;
  bool digits = false;
  for (; i < n && IsADigit(text[i]); ++i) {
    v = v * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < n && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < n && IsADigit(text[i]); ++i) {
      v += (text[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // Every character must have been used and at least one digit seen: "5." and ".5" pass, while "."
  // and "1.2x" fail with *value still 0.
  if (i != n || !digits) return false;
  *value = negative ? -v : v;
  return true;
}

// The first byte is the most significant, and with more than two bytes only the last two count: 01
// 02 03 gives 0x0203.
u16 BinaryToUnsignedInteger(const u8* bytes, u16 n) {
  u16 v = 0;
  for (u16 i = 0; i < n; ++i) v = static_cast<u16>((v << 8) | bytes[i]);
  return v;
}

u32 BinaryToUnsignedDword(const u8* bytes, u16 n) {
  u32 v = 0;
  for (u16 i = 0; i < n; ++i) v = (v << 8) | bytes[i];
  return v;
}

u16 DetermineHexCharacter(u16 value) { return static_cast<u16>(k_Hex[value > 15 ? 15 : value]); }

// Copies exactly n characters without looking for an end mark, so text must have that many
// readable.
bool CreateNullTerminatedString(u16** out, const u16* text, u16 n) {
  *out = NewText(n);
  if (*out == nullptr) return false;
  for (u16 i = 0; i < n; ++i) (*out)[i] = text[i];
  (*out)[n] = 0;
  return true;
}

u16* CreateCopyString(const u16* text) {
  if (text == nullptr) return nullptr;
  u16* copy = nullptr;
  return CreateNullTerminatedString(&copy, text, GetStringChars(text)) ? copy : nullptr;
}

u16* AppendString(const u16* a, const u16* b) {
  if (a == nullptr && b == nullptr) return nullptr;
  const u32 la = GetStringChars(a), lb = GetStringChars(b);
  // Keeps the joined length within what GetStringChars can count.
  if (la + lb > 65535) return nullptr;
  u16* out = NewText(la + lb);
  if (out == nullptr) return nullptr;
  for (u32 i = 0; i < la; ++i) out[i] = a[i];
  for (u32 i = 0; i < lb; ++i) out[la + i] = b[i];
  out[la + lb] = 0;
  return out;
}

// Returns the size in bytes without the end mark. An empty input also returns 0, so only a null
// *out tells a failed allocation.
u16 ConvertStringTo16Bit(const u8* bytes, u16 n, u16** out) {
  *out = NewText(n);
  if (*out == nullptr) return 0;
  for (u16 i = 0; i < n; ++i) (*out)[i] = bytes[i];
  (*out)[n] = 0;
  return static_cast<u16>(n * 2);
}

// A buffer passed in must hold n + 1 characters; with null a new one is allocated, which the
// caller then has to release.
u16* Convert8BitStringToUcs2(const u8* bytes, u16 n, u16* out) {
  if (out == nullptr) out = NewText(n);
  if (out == nullptr) return nullptr;
  for (u16 i = 0; i < n; ++i) out[i] = bytes[i];
  out[n] = 0;
  return out;
}

u8* ConvertUcs2To8BitString(const u16* text, u16 n, u8* out) {
  if (out == nullptr) out = static_cast<u8*>(MemMgr_Allocate(static_cast<u32>(n) + 1));
  if (out == nullptr) return nullptr;
  // Only the low byte survives: 0x20AC becomes 0xAC.
  for (u16 i = 0; i < n; ++i) out[i] = static_cast<u8>(text[i]);
  out[n] = 0;
  return out;
}

// Packs two digits a byte, the first in the low half: "123" gives 0x21 0xF3. *length counts
// digits, not bytes. A refused character leaves *length at 0, though earlier bytes of out may
// already be written.
bool Convert8BitPhoneStrToSemiOctet(const u8* digits, u8* out, u8* length) {
  *length = 0;
  if (digits == nullptr || out == nullptr) return false;
  u8 count = 0;
  for (u16 i = 0; digits[i] != 0 && count < 255; ++i) {
    u8 nibble;
    switch (digits[i]) {
      case '*':
        nibble = 0xA;
        break;
      case '#':
        nibble = 0xB;
        break;
      default:
        if (digits[i] < '0' || digits[i] > '9') return false;
        nibble = static_cast<u8>(digits[i] - '0');
    }
    if ((count & 1) == 0) {
      // The high half starts as the filler 0xF, which stays when the number of digits is odd.
      out[count / 2] = static_cast<u8>(0xF0 | nibble);
    } else {
      out[count / 2] = static_cast<u8>((out[count / 2] & 0x0F) | (nibble << 4));
    }
    ++count;
  }
  *length = count;
  return true;
}

// "Inbox" and 3 give "Inbox(3)"; a null text counts as empty. Each AppendString makes a new
// string, so the intermediate ones are released here and only the last passes to the caller.
u16* AppendNumberInBrackets(const u16* text, s16 value) {
  u16* number = nullptr;
  if (!SignedWordToString(value, &number)) return nullptr;
  const u16 open[] = {'(', 0};
  const u16 close[] = {')', 0};
  u16* a = AppendString(text, open);
  u16* b = a != nullptr ? AppendString(a, number) : nullptr;
  u16* c = b != nullptr ? AppendString(b, close) : nullptr;
  MemMgr_Deallocate(number);
  MemMgr_Deallocate(a);
  MemMgr_Deallocate(b);
  return c;
}

u16 FormatOutputString1(u16* out, const u16* format, s32 value) { return FormatOutput(out, format, &value, 1); }

u16 FormatOutputString2(u16* out, const u16* format, s32 value1, s32 value2) {
  const s32 values[] = {value1, value2};
  return FormatOutput(out, format, values, 2);
}
