// The browser's predictive text field: one static field of 32 characters on the
// predictive-text engine. The browser feeds ambiguous keys, reads the candidate
// words (UCS-2 or UTF-8) and inserts the chosen one into its own text.
#include <cstring>

#include "edpt9.h"

// Drives a single engine field that holds one word at a time and copies the chosen candidate out
// to the caller. T9Init has to come first: it wires the buffers, callbacks and user dictionary,
// and the key and word calls test Ready before they use the engine. Keys enter through T9AddKey or
// T9PresetWord, and candidates leave through T9GetFirstWord and T9GetNextWord in the encoding
// T9CharOutMode set. T9FlushWord empties the field between words. As the field is shared,
// T9PresetWord and T9AddWords discard a word still being composed.
T9FieldInfo T9_gsFieldInfo;
// 1 selects UCS-2 with lengths in characters, 2 selects UTF-8 with lengths in octets. T9AddWords
// reads its input in the same mode.
u8 T9_gCharOutMode = 2;

namespace {

u16 T9_gTxtWord[T9_WORD_MAX];
u16 T9_gKeyWord[T9_WORD_MAX];
alignas(4) u8 T9_gGlobals[T9PRIVATE_SIZE];
T9FieldInfo* const pFieldInfo = &T9_gsFieldInfo;
// Kept from the last T9Init so that T9SetDatabase can start again with the same user dictionary.
T9UdbInfo* v_Udb = nullptr;
u16 v_UdbSize = 0;

constexpr u16 k_Shift = 0x80;

u32 ReadLdb(T9FieldInfo* f, u32 off, u8* dst, u32 n) { return T9Res_ReadData(f->nLdbNum, off, n, dst); }

// Requests of the browser's field: no timers and no host letters (it works a word at a time); a word
// may always be added.
T9STATUS Request(T9FieldInfo*, T9Request* r) {
  if (r->mType == T9REQWORDCHECK) {
    r->data.check.nAnswer = 1;
    return T9STATNONE;
  }
  return r->mType == T9REQTIMER ? T9STATNONE : T9STATERROR;
}

// Ready once the engine marked its private block initialised.
bool Ready() {
  u16 w;
  std::memcpy(&w, T9_gGlobals, sizeof w);
  return w != 0;
}

// The engine gets a copy of the event, so a result written into it is lost here. T9GetAmbigKey
// needs such a result and therefore calls T9HandleEvent itself.
T9STATUS Event(T9Event e) { return T9HandleEvent(pFieldInfo, &e); }

T9STATUS Control(u16 id) {
  T9Event e{};
  e.mType = T9EVTCTRL;
  e.data.ctrl.mCtrlID = id;
  return Event(e);
}

// The word under composition into pDest as UCS-2 or UTF-8; its length in characters or octets.
u16 TransferResultingWord(u8* pDest) {
  // The word ends at the cursor: with nCursor 5 and nWordLen 3 it starts at index 2.
  const u16 start = static_cast<u16>(pFieldInfo->nCursor - pFieldInfo->nWordLen);
  const u16* w = pFieldInfo->psTxtBuf + start;
  const u16 n = pFieldInfo->nWordLen;
  if (pDest == nullptr) return 0;
  if (T9_gCharOutMode == 1) {
    std::memcpy(pDest, w, n * sizeof(u16));
    return n;
  }
  // No size is passed in, so pDest must have room for three octets per character, and no closing
  // zero is written.
  return ConvertUCS2toUTF8(w, n, pDest);
}

// Gives one word (n characters with their keys) to the dictionary as the field's text.
void LearnWord(const u16* text, u16 n) {
  if (n == 0) return;
  std::memcpy(T9_gTxtWord, text, n * sizeof(u16));
  pFieldInfo->nBufLen = n;
  pFieldInfo->nCursor = n;
  pFieldInfo->nWordLen = 0;
  Control(T9CTRLADDWORD);
  T9FlushWord();
}

}  // namespace

u8 T9Init(u16 nDefaultLdb, T9UdbInfo* pMemUdb, u16 wSize) {
  std::memset(pFieldInfo, 0, sizeof *pFieldInfo);
  std::memset(T9_gGlobals, 0, sizeof T9_gGlobals);
  pFieldInfo->psTxtBuf = T9_gTxtWord;
  pFieldInfo->psAuxBuf = T9_gKeyWord;
  pFieldInfo->pT9Private = T9_gGlobals;
  pFieldInfo->nBufLenMax = T9_WORD_MAX;
  pFieldInfo->dwStateBits = T9STATEPREDICT;
  pFieldInfo->nLdbNum = nDefaultLdb;
  pFieldInfo->nUdbFence = 1;
  pFieldInfo->wSymbolClass = T9SYMCLASS_UNICODE;
  pFieldInfo->T9HandleRequest = Request;
  pFieldInfo->T9ReadLdbData = ReadLdb;
  v_Udb = pMemUdb;
  v_UdbSize = wSize;
  if (pMemUdb != nullptr) pMemUdb->wDataSize = wSize;
  pFieldInfo->pUdbInfo = pMemUdb;
  T9_gCharOutMode = 2;
  // The private block is still zero here, so Ready is false and the flush resets the buffers
  // without sending a control to an engine that has not started.
  T9FlushWord();
  T9Event e{};
  e.mType = T9EVTINIT;
  const T9STATUS st = Event(e);
  if (st != T9STATNONE && st != T9STAT_LDB_FALLBACK) return 0;
  Control(33);
  return 1;
}

// This is a full start: the word under composition is lost and the output mode returns to 2.
u8 T9SetDatabase(u16 nDatabase) { return T9Init(nDatabase, v_Udb, v_UdbSize); }

u8 T9CharOutMode(u8 nCharOutputMode) {
  if (nCharOutputMode != 1 && nCharOutputMode != 2) return 0;
  T9_gCharOutMode = nCharOutputMode;
  return 1;
}

u16 T9AddKey(u16 sKey) {
  if (!Ready()) return T9W_NOT_READY;
  if (sKey == 127) {
    T9FlushWord();
    return T9W_DONE;
  }
  if (sKey == T9KEYCLEAR) {
    const T9STATUS st = HandleKeyEvent(pFieldInfo, T9KEYCLEAR);
    if (st == T9STAT_NOTHING) return T9W_NOTHING;
    if (st == T9STAT_NO_WORD) return T9W_NO_WORD;
    // T9GetFirstWord and T9GetNextWord give 0 while nWordLen is 0, so text left without a current
    // word gets a next key.
    if (pFieldInfo->nBufLen != 0 && pFieldInfo->nWordLen == 0) HandleKeyEvent(pFieldInfo, T9KEYNEXT);
    return T9W_DONE;
  }
  // Bit 0x80 asks for upper case and the low four bits carry the key. 0x185 is refused because
  // 0x100 lies outside both.
  const u16 k = sKey & ~k_Shift;
  if (k < T9KEYAMBIG1 || k > T9KEYAMBIG10 || (sKey & ~(k_Shift | 0x0F)) != 0) return T9W_REFUSED;
  if (sKey & k_Shift) HandleKeyEvent(pFieldInfo, T9KEYSHIFT);
  const T9STATUS st = HandleKeyEvent(pFieldInfo, k);
  if (st == T9STAT_NO_ROOM || st == T9STAT_NO_CAND) return T9W_WARNING;
  if (st == T9STAT_NO_WORD) return T9W_NO_WORD;
  return T9W_DONE;
}

u16 T9GetFirstWord(u8* pDest) {
  if (!Ready() || pFieldInfo->nWordLen == 0) return 0;
  // The bound stops the search if candidate 1 never comes up: with nTotObjCnt 3 at most four next
  // keys are sent.
  for (u16 i = 0; pFieldInfo->nObjNum != 1; ++i)
    if (i > pFieldInfo->nTotObjCnt || HandleKeyEvent(pFieldInfo, T9KEYNEXT) != T9STATNONE) return 0;
  return TransferResultingWord(pDest);
}

u16 T9GetNextWord(u8* pDest) {
  if (!Ready() || pFieldInfo->nWordLen == 0) return 0;
  const u16 before = pFieldInfo->nObjNum;
  // A number that did not grow means the list wrapped round. Going from 3 back to 1 returns 0,
  // which ends the caller's loop.
  if (HandleKeyEvent(pFieldInfo, T9KEYNEXT) != T9STATNONE || pFieldInfo->nObjNum <= before) return 0;
  return TransferResultingWord(pDest);
}

u16 T9GetAmbigKey(u16 sChar) {
  if (!Ready()) return 127;
  T9Event e{};
  e.mType = T9EVTKEYFORSYM;
  e.data.keyForSym.sSymbol = sChar;
  // 127 means that no key carries the character. T9AddWords takes it as a word separator,
  // T9PresetWord as a reason to refuse.
  return T9HandleEvent(pFieldInfo, &e) == T9STATNONE && e.data.keyForSym.sKey != 0 ? e.data.keyForSym.sKey : u16{127};
}

u8 T9AddWords(const u8* psBuffer, u16 nLength) {
  if (v_Udb == nullptr || nLength == 0 || psBuffer == nullptr || !Ready()) return 0;
  u16 word[T9_WORD_MAX];
  u16 n = 0;
  for (u16 i = 0; i < nLength;) {
    u16 c;
    if (T9_gCharOutMode == 1) {
      std::memcpy(&c, psBuffer + 2u * i, sizeof c);  // nLength counts UCS-2 units
      ++i;
    } else {
      // At least one octet is consumed even from malformed input, so the loop always advances.
      i = static_cast<u16>(i + Utf8CharToUcs2(psBuffer + i, static_cast<u16>(nLength - i), &c));
    }
    if (T9GetAmbigKey(c) == 127) {
      LearnWord(word, n);
      n = 0;
      continue;
    }
    word[n++] = c;
    T9_gKeyWord[n - 1] = T9GetAmbigKey(c);
    // A longer run is split: 40 letters are learned as 32 and 8.
    if (n == T9_WORD_MAX) {
      LearnWord(word, n);
      n = 0;
    }
  }
  // Text that ends without a separator still has its last word pending.
  LearnWord(word, n);
  T9FlushWord();
  return 1;
}

u8 T9Terminate() {
  pFieldInfo->nBufLen = pFieldInfo->nCursor = pFieldInfo->nWordLen = 0;
  T9Event e{};
  e.mType = T9EVTTERMINATE;
  Event(e);
  return 1;
}

void T9FlushWord() {
  pFieldInfo->nBufLen = pFieldInfo->nCursor = pFieldInfo->nWordLen = pFieldInfo->nObjNum = 0;
  for (u16 i = 0; i < T9_WORD_MAX; ++i) {
    T9_gTxtWord[i] = ' ';
    T9_gKeyWord[i] = 0;
  }
  if (Ready()) Control(T9CTRLCLEARKEYS);
}

u16 T9PresetWord(const u16* psBuffer, u16 nLength) {
  if (!Ready()) return T9W_NOT_READY;
  if (psBuffer == nullptr || nLength == 0) return T9W_NOTHING;
  if (nLength > T9_WORD_MAX) return T9W_WARNING;
  T9FlushWord();
  for (u16 i = 0; i < nLength; ++i) {
    const u16 k = T9GetAmbigKey(psBuffer[i]);
    if (k == 127) {
      T9FlushWord();
      return T9W_REFUSED;
    }
    HandleKeyEvent(pFieldInfo, k);
  }
  // Step through the candidates of the sequence to the word.
  for (u16 i = 0; i <= pFieldInfo->nTotObjCnt; ++i) {
    // Computed afresh on each pass because a next key may change the cursor and the word length.
    const u16* w = pFieldInfo->psTxtBuf + pFieldInfo->nCursor - pFieldInfo->nWordLen;
    if (pFieldInfo->nObjNum != 0 && pFieldInfo->nWordLen == nLength && std::memcmp(w, psBuffer, 2u * nLength) == 0)
      return T9W_DONE;
    if (HandleKeyEvent(pFieldInfo, T9KEYNEXT) != T9STATNONE) break;
  }
  // Without a match the field is left empty, not showing some other candidate.
  T9FlushWord();
  return T9W_NO_WORD;
}

u16 ConvertUCS2toUTF8(const u16* sourceStart, u16 len, u8* targetStart) {
  u16 n = 0;
  for (u16 i = 0; i < len; ++i) {
    const u16 c = sourceStart[i];
    if (c < 0x80) {
      targetStart[n++] = static_cast<u8>(c);
    } else if (c < 0x800) {
      targetStart[n++] = static_cast<u8>(0xC0 | (c >> 6));
      targetStart[n++] = static_cast<u8>(0x80 | (c & 0x3F));
    } else {
      targetStart[n++] = static_cast<u8>(0xE0 | (c >> 12));
      targetStart[n++] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
      targetStart[n++] = static_cast<u8>(0x80 | (c & 0x3F));
    }
  }
  return n;
}

// One character of UTF-8 (at most avail octets); the octets it took. A malformed sequence (a lead
// octet of four or more octets, a missing continuation, a cut end) gives '?' for its lead octet.
u16 Utf8CharToUcs2(const u8* s, u16 avail, u16* out) {
  const u8 c = s[0];
  // 0xC3 >> 5 is 6, so two octets; 0xE2 >> 4 is 14, so three. A stray continuation such as 0x82
  // gives 0 and is malformed.
  const u16 need = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
  bool ok = need != 0 && need <= avail;
  for (u16 k = 1; ok && k < need; ++k) ok = (s[k] & 0xC0) == 0x80;
  if (!ok) {
    *out = '?';
    return 1;
  }
  u16 v = need == 1 ? c : need == 2 ? (c & 0x1F) : (c & 0x0F);
  // E2 82 AC starts with v = 2, then becomes 0x82 and finally 0x20AC.
  for (u16 k = 1; k < need; ++k) v = static_cast<u16>((v << 6) | (s[k] & 0x3F));
  *out = v;
  return need;
}

// The target needs room for len characters, since plain ASCII or malformed input yields one per
// octet.
u16 ConvertUTF8toUCS2(const u8* sourceStart, u16 len, u16* targetStart) {
  u16 n = 0;
  for (u16 i = 0; i < len;)
    i = static_cast<u16>(i + Utf8CharToUcs2(sourceStart + i, static_cast<u16>(len - i), &targetStart[n++]));
  return n;
}
