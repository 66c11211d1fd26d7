// Bidirectional classes of UCS-2 characters (UAX #9 classes of the Unicode
// Character Database before version 3.2; characters assigned later are L), used
// to count the right-to-left characters typed into a field.
#include "edpt9.h"

namespace {

struct BidiRun {
  u16 first, last;
  u8 type;
};
// Every run of characters whose class is not L, in code order.
constexpr BidiRun k_Runs[] = {
#include "edp5bidi_table.inc"
};

// Test classes of the characters below 128 (a-z L, A-F AL, G-Z R, digits, punctuation as named).
constexpr u8 TestType(u8 c) {
  if (c >= 'a' && c <= 'z') return BIDI_CT_L;
  if (c >= 'A' && c <= 'F') return BIDI_CT_AL;
  if (c >= 'G' && c <= 'Z') return BIDI_CT_R;
  if (c >= '0' && c <= '5') return BIDI_CT_EN;
  if (c >= '6' && c <= '9') return BIDI_CT_AN;
  switch (c) {
    case ',':
    case ':':
      return BIDI_CT_CS;
    case '.':
    case '/':
      return BIDI_CT_ES;
    case '$':
    case '+':
      return BIDI_CT_ET;
    case '@':
    case '`':
      return BIDI_CT_NSM;
    case '<':
      return BIDI_CT_RLM;
    case '>':
      return BIDI_CT_LRM;
    case '[':
      return BIDI_CT_LRE;
    case ']':
      return BIDI_CT_RLE;
    case '{':
      return BIDI_CT_LRO;
    case '}':
      return BIDI_CT_RLO;
    case '~':
      return BIDI_CT_PDF;
    case '|':
      return BIDI_CT_S;
    case '\\':
      return BIDI_CT_B;
    case '_':
    case ' ':
      return BIDI_CT_WS;
    default:
      break;
  }
  // Controls as in the real table: tab and unit separator S, line ends and separators B, the rest BN.
  if (c == 0x09 || c == 0x0B || c == 0x1F) return BIDI_CT_S;
  if (c == 0x0A || c == 0x0D || (c >= 0x1C && c <= 0x1E)) return BIDI_CT_B;
  if (c < 0x20 || c == 0x7F) return BIDI_CT_BN;
  return BIDI_CT_ON;
}

constexpr auto MakeTestTypes() {
  struct T {
    u8 v[128];
  } t{};
  for (unsigned c = 0; c < 128; ++c) t.v[c] = TestType(static_cast<u8>(c));
  return t;
}
constexpr auto k_TestTypes = MakeTestTypes();

bool Strong(BidiCharType t) {
  return t == BIDI_CT_L || t == BIDI_CT_R || t == BIDI_CT_AL || t == BIDI_CT_RLO || t == BIDI_CT_RLE ||
         t == BIDI_CT_LRO || t == BIDI_CT_LRE;
}

}  // namespace

const u8* const TypesFromChar = k_TestTypes.v;

BidiCharType GetBidiCharType(u16 c, u8 fUseTestingValues) {
  if (fUseTestingValues != 0 && c < 128) return k_TestTypes.v[c];
  u32 lo = 0, hi = sizeof k_Runs / sizeof k_Runs[0];
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2;
    if (c < k_Runs[mid].first)
      hi = mid;
    else if (c > k_Runs[mid].last)
      lo = mid + 1;
    else
      return k_Runs[mid].type;
  }
  return BIDI_CT_L;
}

BidiCharType StrongestBidiType(BidiCharType first_choice_type, BidiCharType fallback_type) {
  if (Strong(first_choice_type)) return first_choice_type;
  return Strong(fallback_type) ? fallback_type : first_choice_type;
}

BidiCharType GetBidiBuffType(const u16* pTxtBuf, u16 nBufLen, u8 fUseTestingValues, BidiCharType nDefaultType) {
  for (u16 i = 0; pTxtBuf != nullptr && i < nBufLen; ++i) {
    const BidiCharType t = GetBidiCharType(pTxtBuf[i], fUseTestingValues);
    if (Strong(t)) return t;
  }
  return nDefaultType;
}

void BuffToBidiTypes(BidiCharType* pBidiTypes, const u16* pTxtBuf, u16 nBufLen, u8 fUseTestingValues) {
  for (u16 i = 0; i < nBufLen; ++i) pBidiTypes[i] = GetBidiCharType(pTxtBuf[i], fUseTestingValues);
}

LineBreakCharType GetLineBreakCharType(u16) { return LBRK_CT_AL; }
