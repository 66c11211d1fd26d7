// Predictive-text engine stand-in behind T9HandleEvent. How it predicts (its own
// way; the host relies only on results and field updates):
// - A word under composition is the nWordLen characters before the cursor with the
//   key sequence typed for it (kept in the private block). Each ambiguous key
//   extends the sequence; the candidates are the database words of exactly that
//   sequence by falling frequency, then the user dictionary's words of it. With no
//   candidate the word is the longest prefix's best candidate followed by the first
//   letters of the remaining keys, nObjNum 0, result 7.
// - Multi-tap (predictive bit off): a key shows its first letter and asks the host
//   for a timer; the same key again before the timeout shows the next letter; the
//   timeout or another key accepts it.
// - Case: shift (one word or letter) and caps lock, applied to a-z and Latin-1.
// - The language database is read only through T9ReadLdbData: its header, a key's
//   letters and the records a binary search over the sorted key sequences visits.
// - The user dictionary (1,024 octets, host's memory): records {length n, n keys,
//   n UCS-2 letters (big-endian)}; a dictionary whose header or records are wrong
//   is reinitialised empty, never read past its end.
#include <cstring>

#include "t9eng.h"

namespace {

constexpr u16 kMagic = 0x7439;
constexpr u32 kHeader = 16, kKeys = 12, kRow = 24, kRecord = 52, kMaxDbLen = 16;
constexpr u32 kKeyMap = 16, kRecords = kHeader + kKeys * kRow * 2;
constexpr u16 kMaxSeq = 32;

struct Private {
  u16 wMagic;  // nonzero once initialised
  u16 nKeys;
  u8 aKeys[kMaxSeq];
  u16 nDbFirst;  // the candidates: database records [first, first + count), then the dictionary's
  u16 nDbCount;
  u16 nUdbCount;
  u16 nPendKey;  // multi-tap letter shown and not yet accepted
  u16 nPendIdx;
  u16 nTimerSeq;
  u8 bWordCase;  // 0 as typed, 1 first letter upper, 2 all upper
  u8 bHostLetters;
  u16 nLdbNum;
  u32 nDbWords;
};
static_assert(sizeof(Private) <= T9PRIVATE_SIZE);

Private* priv(T9FieldInfo* f) { return static_cast<Private*>(f->pT9Private); }

bool ready(T9FieldInfo* f) {
  return f != nullptr && f->pT9Private != nullptr && priv(f)->wMagic == kMagic && f->psTxtBuf != nullptr &&
         f->nBufLen <= f->nBufLenMax && f->nCursor <= f->nBufLen && f->nWordLen <= f->nCursor;
}

u32 be(const u8* p, unsigned n) {
  u32 v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

bool read(T9FieldInfo* f, u32 off, u8* dst, u32 n) {
  return f->T9ReadLdbData != nullptr && f->T9ReadLdbData(f, off, dst, n) == n;
}

u16 upper(u16 c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<u16>(c - 0x20);
  return c;
}
u16 lower(u16 c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<u16>(c + 0x20);
  return c;
}

// The letters of key k (1-12) from the database, n of them.
u16 key_letters(T9FieldInfo* f, u16 k, u16* out) {
  u8 row[kRow * 2];
  if (k < 1 || k > kKeys || !read(f, kKeyMap + (k - 1u) * kRow * 2, row, sizeof row)) return 0;
  u16 n = 0;
  while (n < kRow && (out[n] = static_cast<u16>(be(row + 2 * n, 2))) != 0) ++n;
  return n;
}

u16 key_of(T9FieldInfo* f, u16 c) {
  const u16 l = lower(c);
  u16 letters[kRow];
  for (u16 k = 1; k <= kKeys; ++k) {
    const u16 n = key_letters(f, k, letters);
    for (u16 i = 0; i < n; ++i)
      if (letters[i] == l) return k;
  }
  return 0;
}

// ---- Language database: binary search over the key sequences -------------------------------------
// The records of exactly the sequence: [*first, *first + count), by a binary search for one of
// them and then for both ends inside the range left.
u32 equal_range(T9FieldInfo* f, const u8* keys, u16 n, u32* first) {
  u8 want[kMaxDbLen] = {};
  *first = 0;
  if (n > kMaxDbLen) return 0;
  std::memcpy(want, keys, n);
  u8 rk[kMaxDbLen];
  auto cmp = [&](u32 rec) {
    return read(f, kRecords + rec * kRecord + 4, rk, kMaxDbLen) ? std::memcmp(rk, want, kMaxDbLen) : 1;
  };
  u32 lo = 0, hi = priv(f)->nDbWords;
  while (lo < hi) {
    const u32 mid = lo + (hi - lo) / 2;
    const int c = cmp(mid);
    if (c < 0) {
      lo = mid + 1;
    } else if (c > 0) {
      hi = mid;
    } else {
      u32 a = lo, b = mid;  // first equal in [lo, mid]
      while (a < b) {
        const u32 m = a + (b - a) / 2;
        if (cmp(m) < 0)
          a = m + 1;
        else
          b = m;
      }
      u32 c2 = mid + 1, d = hi;  // first above in (mid, hi)
      while (c2 < d) {
        const u32 m = c2 + (d - c2) / 2;
        if (cmp(m) <= 0)
          c2 = m + 1;
        else
          d = m;
      }
      *first = a;
      return c2 - a;
    }
  }
  *first = lo;
  return 0;
}

u16 db_word(T9FieldInfo* f, u32 rec, u16* out) {
  u8 r[kRecord];
  if (!read(f, kRecords + rec * kRecord, r, kRecord)) return 0;
  const u16 n = r[0] <= kMaxDbLen ? r[0] : 0;
  for (u16 i = 0; i < n; ++i) out[i] = static_cast<u16>(be(r + 20 + 2 * i, 2));
  return n;
}

// ---- User dictionary ---------------------------------------------------------------------------
constexpr u32 kUdbData = T9UDB_SIZE - T9UDB_HEADER;

// Walks the dictionary's records; false when one overruns the block or is malformed.
template <class Fn>
bool udb_walk(const T9UdbInfo* u, Fn fn, u32* used = nullptr) {
  u32 pos = 0;
  for (u16 w = 0; w < u->wWordCount; ++w) {
    if (pos >= kUdbData) return false;
    const u16 n = u->aData[pos];
    if (n == 0 || n > kMaxSeq || pos + 1 + 3u * n > kUdbData) return false;
    for (u16 i = 0; i < n; ++i)
      if (u->aData[pos + 1 + i] < 1 || u->aData[pos + 1 + i] > kKeys) return false;
    fn(&u->aData[pos + 1], &u->aData[pos + 1 + n], n);
    pos += 1 + 3u * n;
  }
  if (used != nullptr) *used = pos;
  return true;
}

u16 udb_sum(const T9UdbInfo* u, u32 used) {
  u16 s = 0;
  for (u32 i = 0; i < used; ++i) s = static_cast<u16>(s + u->aData[i]);
  return s;
}

void udb_reset(T9UdbInfo* u) {
  std::memset(u, 0, sizeof *u);
  u->wDataSize = T9UDB_SIZE;
  u->wSymbolClass = T9SYMCLASS_UNICODE;
}

// The field's dictionary when it is sound; an unsound one is reinitialised empty.
T9UdbInfo* udb(T9FieldInfo* f) {
  T9UdbInfo* u = f->pUdbInfo;
  if (u == nullptr) return nullptr;
  u32 used = 0;
  if (u->wDataSize != T9UDB_SIZE || u->wSymbolClass != T9SYMCLASS_UNICODE ||
      !udb_walk(
          u, [](const u8*, const u8*, u16) {}, &used) ||
      udb_sum(u, used) != u->wDataCheck)
    udb_reset(u);
  return u;
}

// The i-th dictionary word of the sequence (0-based), its length; 0 when none.
u16 udb_word(T9FieldInfo* f, const u8* keys, u16 n, u16 index, u16* out) {
  T9UdbInfo* u = udb(f);
  if (u == nullptr) return 0;
  u16 seen = 0, len = 0;
  udb_walk(u, [&](const u8* k, const u8* t, u16 m) {
    if (len != 0 || m != n || std::memcmp(k, keys, n) != 0) return;
    if (seen++ == index) {
      for (u16 i = 0; i < m; ++i) out[i] = static_cast<u16>(be(t + 2 * i, 2));
      len = m;
    }
  });
  return len;
}

u16 udb_count(T9FieldInfo* f, const u8* keys, u16 n) {
  T9UdbInfo* u = udb(f);
  u16 c = 0;
  if (u != nullptr) udb_walk(u, [&](const u8* k, const u8*, u16 m) { c += (m == n && std::memcmp(k, keys, n) == 0); });
  return c;
}

// ---- Text edits --------------------------------------------------------------------------------
void apply_case(Private* p, u16* w, u16 n) {
  for (u16 i = 0; i < n; ++i) w[i] = (p->bWordCase == 2 || (p->bWordCase == 1 && i == 0)) ? upper(w[i]) : w[i];
}

// Replaces the word before the cursor by w; false when it does not fit.
bool replace_word(T9FieldInfo* f, const u16* w, u16 n) {
  const u16 start = static_cast<u16>(f->nCursor - f->nWordLen);
  if (f->nBufLen - f->nWordLen + n > f->nBufLenMax) return false;
  u16* b = f->psTxtBuf;
  std::memmove(b + start + n, b + f->nCursor, (f->nBufLen - f->nCursor) * sizeof(u16));
  if (n != 0) std::memcpy(b + start, w, n * sizeof(u16));  // an empty word may come as null
  f->nBufLen = static_cast<u16>(f->nBufLen - f->nWordLen + n);
  f->nCursor = static_cast<u16>(start + n);
  f->nWordLen = n;
  return true;
}

bool insert_char(T9FieldInfo* f, u16 c) {
  if (f->nBufLen >= f->nBufLenMax) return false;
  u16* b = f->psTxtBuf;
  std::memmove(b + f->nCursor + 1, b + f->nCursor, (f->nBufLen - f->nCursor) * sizeof(u16));
  b[f->nCursor++] = c;
  ++f->nBufLen;
  return true;
}

void end_word(T9FieldInfo* f) {
  Private* p = priv(f);
  f->nWordLen = 0;
  f->nObjNum = 0;
  f->nTotObjCnt = 0;
  p->nKeys = 0;
  p->nPendKey = 0;
}

void stop_timer(T9FieldInfo* f) {
  Private* p = priv(f);
  if (p->nPendKey == 0 || f->T9HandleRequest == nullptr) return;
  T9Request r{};
  r.mType = T9REQTIMER;
  r.data.timer = {0, p->nTimerSeq};
  f->T9HandleRequest(f, &r);
}

// Accepts the word or the multi-tap letter being composed.
void accept(T9FieldInfo* f) {
  stop_timer(f);
  end_word(f);
}

// Candidate nObjNum (1-based) of the sequence into w.
u16 candidate(T9FieldInfo* f, u16 index, u16* w) {
  Private* p = priv(f);
  if (index < 1) return 0;
  if (index <= p->nDbCount) return db_word(f, p->nDbFirst + index - 1u, w);
  return udb_word(f, p->aKeys, p->nKeys, static_cast<u16>(index - 1 - p->nDbCount), w);
}

// Finds the candidates of the sequence and shows the first (or the fallback word).
T9STATUS compose(T9FieldInfo* f) {
  Private* p = priv(f);
  u16 w[kMaxSeq];
  u16 n = 0;
  T9STATUS st = T9STATNONE;
  u32 lo = 0;
  p->nDbCount = static_cast<u16>(equal_range(f, p->aKeys, p->nKeys, &lo));
  p->nDbFirst = static_cast<u16>(lo);
  p->nUdbCount = udb_count(f, p->aKeys, p->nKeys);
  f->nTotObjCnt = static_cast<u16>(p->nDbCount + p->nUdbCount);
  if (f->nTotObjCnt != 0) {
    f->nObjNum = 1;
    n = candidate(f, 1, w);
  } else {
    // The longest prefix with a word, then the first letters of the other keys.
    f->nObjNum = 0;
    st = T9STAT_NO_WORD;
    for (u16 k = static_cast<u16>(p->nKeys - 1); k > 0 && n == 0; --k) {
      u32 a = 0;
      if (equal_range(f, p->aKeys, k, &a) != 0) n = db_word(f, a, w);
      if (n == 0 && udb_count(f, p->aKeys, k) != 0) n = udb_word(f, p->aKeys, k, 0, w);
    }
    for (u16 i = n; i < p->nKeys; ++i) {
      u16 letters[kRow];
      w[n++] = key_letters(f, p->aKeys[i], letters) != 0 ? letters[0] : u16{'?'};
    }
  }
  apply_case(p, w, n);
  if (!replace_word(f, w, n)) return T9STAT_NO_ROOM;
  return st;
}

// Puts the word before the cursor back under composition (its letters must all be on keys).
T9STATUS reopen(T9FieldInfo* f) {
  Private* p = priv(f);
  u16 start = f->nCursor;
  while (start > 0 && f->nCursor - start < kMaxSeq && key_of(f, f->psTxtBuf[start - 1]) != 0 &&
         f->psTxtBuf[start - 1] != ' ')
    --start;
  const u16 n = static_cast<u16>(f->nCursor - start);
  if (n == 0) return T9STAT_NO_WORD;
  u16 word[kMaxSeq];
  for (u16 i = 0; i < n; ++i) {
    word[i] = f->psTxtBuf[start + i];
    p->aKeys[i] = static_cast<u8>(key_of(f, word[i]));
  }
  p->nKeys = n;
  p->bWordCase = static_cast<u8>(upper(word[0]) == word[0] && lower(word[0]) != word[0] ? 1 : 0);
  f->nWordLen = n;
  const T9STATUS st = compose(f);
  // Stay on the word that was there when it is a candidate.
  for (u16 i = 1; st == T9STATNONE && i <= f->nTotObjCnt; ++i) {
    u16 w[kMaxSeq];
    const u16 m = candidate(f, i, w);
    bool same = m == n;
    for (u16 j = 0; same && j < n; ++j) same = lower(w[j]) == lower(word[j]);
    if (same) {
      apply_case(p, w, m);
      f->nObjNum = i;
      replace_word(f, w, m);
      break;
    }
  }
  return st;
}

T9STATUS step(T9FieldInfo* f, bool next) {
  if (f->nWordLen == 0 || priv(f)->nKeys == 0) return next ? reopen(f) : T9STAT_NOTHING;
  if (f->nTotObjCnt == 0) return T9STAT_NO_WORD;
  const u16 t = f->nTotObjCnt;
  f->nObjNum = next ? static_cast<u16>(f->nObjNum % t + 1) : static_cast<u16>((f->nObjNum + t - 2) % t + 1);
  u16 w[kMaxSeq];
  const u16 n = candidate(f, f->nObjNum, w);
  apply_case(priv(f), w, n);
  return replace_word(f, w, n) ? T9STATNONE : T9STAT_NO_ROOM;
}

void start_word_case(T9FieldInfo* f) {
  Private* p = priv(f);
  p->bWordCase = (f->dwStateBits & T9STATECAPS) ? 2 : (f->dwStateBits & T9STATESHIFT) ? 1 : 0;
  f->dwStateBits &= ~T9STATESHIFT;
}

T9STATUS multitap(T9FieldInfo* f, u16 k) {
  Private* p = priv(f);
  u16 letters[kRow];
  u16 n = key_letters(f, k, letters);
  u16 c = 0;
  const bool again = p->nPendKey == k && f->nWordLen == 1;
  if (!again) {
    accept(f);
    start_word_case(f);
    p->nPendIdx = 0;
  } else {
    p->nPendIdx = static_cast<u16>(p->nPendIdx + 1);
  }
  if (p->bHostLetters && f->T9HandleRequest != nullptr) {
    T9Request r{};
    r.mType = T9REQSYMBOL;
    r.data.symbol = {k, again ? f->psTxtBuf[f->nCursor - 1] : u16{0}};
    if (f->T9HandleRequest(f, &r) == T9STATNONE && r.data.symbol.sSymbol != 0) c = r.data.symbol.sSymbol;
  }
  if (c == 0) {
    if (n == 0) return T9STAT_BAD_KEY;
    c = letters[p->nPendIdx % n];
  }
  if (p->bWordCase != 0) c = upper(c);
  if (!again) {
    if (!insert_char(f, c)) return T9STAT_NO_ROOM;
  } else {
    f->psTxtBuf[f->nCursor - 1] = c;
  }
  f->nWordLen = 1;
  f->nObjNum = 0;
  f->nTotObjCnt = 0;
  p->nPendKey = k;
  p->nTimerSeq = static_cast<u16>(p->nTimerSeq + 1);
  if (f->T9HandleRequest != nullptr) {
    T9Request r{};
    r.mType = T9REQTIMER;
    r.data.timer = {1, p->nTimerSeq};
    f->T9HandleRequest(f, &r);
  }
  return T9STATNONE;
}

T9STATUS clear_key(T9FieldInfo* f) {
  Private* p = priv(f);
  if (p->nPendKey != 0) {
    stop_timer(f);
    p->nPendKey = 0;
  }
  if (f->nWordLen != 0 && p->nKeys > 1) {
    --p->nKeys;
    return compose(f);
  }
  if (f->nWordLen != 0) {
    replace_word(f, nullptr, 0);
    end_word(f);
    return T9STATNONE;
  }
  if (f->nCursor == 0) return T9STAT_NOTHING;
  u16* b = f->psTxtBuf;
  std::memmove(b + f->nCursor - 1, b + f->nCursor, (f->nBufLen - f->nCursor) * sizeof(u16));
  --f->nCursor;
  --f->nBufLen;
  return T9STATNONE;
}

T9STATUS key(T9FieldInfo* f, u16 k) {
  Private* p = priv(f);
  if (k >= T9KEYAMBIG1 && k <= T9KEYAMBIG12) {
    if (!(f->dwStateBits & T9STATEPREDICT)) return multitap(f, k);
    if (p->nPendKey != 0) accept(f);
    if (f->nWordLen == 0 || p->nKeys == 0) {
      f->nWordLen = 0;
      p->nKeys = 0;
      start_word_case(f);
    }
    if (p->nKeys >= kMaxSeq) return T9STAT_NO_ROOM;
    p->aKeys[p->nKeys++] = static_cast<u8>(k);
    const T9STATUS st = compose(f);
    if (st == T9STAT_NO_ROOM) --p->nKeys;
    return st;
  }
  switch (k) {
    case T9KEYSHIFT:
      // none → shift → caps lock → none
      if (f->dwStateBits & T9STATECAPS)
        f->dwStateBits &= ~(T9STATECAPS | T9STATESHIFT);
      else if (f->dwStateBits & T9STATESHIFT)
        f->dwStateBits = (f->dwStateBits & ~T9STATESHIFT) | T9STATECAPS;
      else
        f->dwStateBits |= T9STATESHIFT;
      return T9STATNONE;
    case T9KEYNEXT:
    case T9KEYPREV:
      if (p->nPendKey != 0) return T9STAT_NO_CAND;
      return step(f, k == T9KEYNEXT);
    case T9KEYSPACE:
      accept(f);
      return insert_char(f, ' ') ? T9STATNONE : T9STAT_NO_ROOM;
    case T9KEYCLEAR:
      return clear_key(f);
    case T9KEYLEFT:
      accept(f);
      if (f->nCursor == 0) return T9STAT_NOTHING;
      --f->nCursor;
      return T9STATNONE;
    case T9KEYRIGHT:
      accept(f);
      if (f->nCursor >= f->nBufLen) return T9STAT_NOTHING;
      ++f->nCursor;
      return T9STATNONE;
    default:
      return T9STAT_BAD_KEY;
  }
}

// Adds the word being composed (or, with none, the field's whole text) to the dictionary.
T9STATUS add_word(T9FieldInfo* f) {
  T9UdbInfo* u = udb(f);
  if (u == nullptr) return T9STAT_NO_UDB;
  const u16 start = f->nWordLen != 0 ? static_cast<u16>(f->nCursor - f->nWordLen) : 0;
  const u16 n = f->nWordLen != 0 ? f->nWordLen : f->nBufLen;
  if (n == 0 || n > kMaxSeq) return T9STATERROR;
  u8 keys[kMaxSeq];
  u16 text[kMaxSeq];
  for (u16 i = 0; i < n; ++i) {
    text[i] = lower(f->psTxtBuf[start + i]);
    keys[i] = static_cast<u8>(key_of(f, text[i]));
    if (keys[i] == 0) return T9STAT_NO_CHAR;
  }
  if (f->T9HandleRequest != nullptr) {
    T9Request r{};
    r.mType = T9REQWORDCHECK;
    if (f->T9HandleRequest(f, &r) != T9STATNONE || r.data.check.nAnswer == 0) return T9STATERROR;
  }
  // Already known: in the database or in the dictionary.
  u32 lo = 0;
  const u32 count = equal_range(f, keys, n, &lo);
  for (u32 r = lo; r < lo + count; ++r) {
    u16 w[kMaxSeq];
    if (db_word(f, r, w) == n && std::memcmp(w, text, n * sizeof(u16)) == 0) return T9STATNONE;
  }
  bool known = false;
  u32 used = 0;
  udb_walk(
      u,
      [&](const u8* k, const u8* t, u16 m) {
        if (m != n || std::memcmp(k, keys, n) != 0) return;
        bool same = true;
        for (u16 i = 0; same && i < n; ++i) same = be(t + 2 * i, 2) == text[i];
        known = known || same;
      },
      &used);
  if (known) return T9STATNONE;
  if (used + 1 + 3u * n > kUdbData) return T9STAT_UDB_FULL;
  u8* d = &u->aData[used];
  d[0] = static_cast<u8>(n);
  std::memcpy(d + 1, keys, n);
  for (u16 i = 0; i < n; ++i) {
    d[1 + n + 2 * i] = static_cast<u8>(text[i] >> 8);
    d[2 + n + 2 * i] = static_cast<u8>(text[i]);
  }
  ++u->wWordCount;
  ++u->wUpdateCounter;
  u->wDataCheck = udb_sum(u, used + 1 + 3u * n);
  return T9STATNONE;
}

T9STATUS load_language(T9FieldInfo* f) {
  Private* p = priv(f);
  u8 h[kHeader];
  if (!read(f, 0, h, kHeader) || std::memcmp(h, "PTWL", 4) != 0 || be(h + 4, 2) != 1 || be(h + 12, 2) != kRecord ||
      be(h + 14, 2) != kKeys)
    return T9STAT_NO_LDB;
  p->nDbWords = be(h + 8, 4);
  p->nLdbNum = f->nLdbNum;
  return (be(h + 6, 2) & 0xFF) == (f->nLdbNum & 0xFF) ? T9STATNONE : T9STAT_LDB_FALLBACK;
}

T9STATUS write_text(T9FieldInfo* f, const char* s) {
  accept(f);
  f->nBufLen = f->nCursor = 0;
  while (*s != 0 && insert_char(f, static_cast<u8>(*s))) ++s;
  return T9STATNONE;
}

T9STATUS control(T9FieldInfo* f, u16 id) {
  Private* p = priv(f);
  switch (id) {
    case T9CTRLPREDICTIVE:
      accept(f);
      f->dwStateBits |= T9STATEPREDICT;
      return T9STATNONE;
    case T9CTRLMULTITAP:
      accept(f);
      f->dwStateBits &= ~T9STATEPREDICT;
      return T9STATNONE;
    case T9CTRLSHIFTON:
      f->dwStateBits |= T9STATESHIFT;
      return T9STATNONE;
    case T9CTRLSHIFTOFF:
      f->dwStateBits &= ~T9STATESHIFT;
      return T9STATNONE;
    case T9CTRLCAPSON:
      f->dwStateBits |= T9STATECAPS;
      return T9STATNONE;
    case T9CTRLCAPSOFF:
      f->dwStateBits &= ~T9STATECAPS;
      return T9STATNONE;
    case T9CTRLCURSORPLACE:
    case T9CTRLCLEARTEXT:
    case T9CTRLCLEARKEYS:
      accept(f);
      return T9STATNONE;
    case T9CTRLDELETEWORD:
      stop_timer(f);
      replace_word(f, nullptr, 0);
      end_word(f);
      return T9STATNONE;
    case T9CTRLHOSTLETTERS:
    case T9CTRLENGINELETTERS:
      p->bHostLetters = id == T9CTRLHOSTLETTERS;
      return T9STATNONE;
    case T9CTRLCODEVERSION:
      return write_text(f, "PTE 1.0");
    case T9CTRLDBVERSION:
      return write_text(f, "PTWL 1");
    case T9CTRLADDWORD:
      return add_word(f);
    case T9CTRLUDBATTACH:
      return udb(f) != nullptr ? T9STATNONE : T9STAT_NO_UDB;
    case 4:
    case 6:
    case 33:
      return T9STATNONE;
    default:
      return T9STATERROR;
  }
}

}  // namespace

T9STATUS T9HandleEvent(T9FieldInfo* f, T9Event* e) {
  if (f == nullptr || e == nullptr) return T9STATERROR;
  if (e->mType == T9EVTINIT) {
    if (f->pT9Private == nullptr || f->psTxtBuf == nullptr || f->nBufLenMax == 0) return T9STATERROR;
    std::memset(f->pT9Private, 0, T9PRIVATE_SIZE);
    if (f->nBufLen > f->nBufLenMax) f->nBufLen = f->nBufLenMax;
    if (f->nCursor > f->nBufLen) f->nCursor = f->nBufLen;
    f->nWordLen = f->nObjNum = f->nTotObjCnt = f->nComplLen = 0;
    const T9STATUS st = load_language(f);
    if (st != T9STATNONE && st != T9STAT_LDB_FALLBACK) return st;
    priv(f)->wMagic = kMagic;
    udb(f);
    return st;
  }
  if (!ready(f)) return T9STAT_NOT_READY;
  switch (e->mType) {
    case T9EVTTERMINATE:
      accept(f);
      priv(f)->wMagic = 0;
      return T9STATNONE;
    case T9EVTKEY:
      return key(f, e->data.key.mKey);
    case T9EVTSYMBOL:
      accept(f);
      return insert_char(f, e->data.symbol.sSymbol) ? T9STATNONE : T9STAT_NO_ROOM;
    case T9EVTCTRL:
      return control(f, e->data.ctrl.mCtrlID);
    case T9EVTTIMEOUT:
      if (priv(f)->nPendKey != 0 && e->data.timeout.nTimerID == priv(f)->nTimerSeq) end_word(f);
      return T9STATNONE;
    case T9EVTKEYFORSYM:
      e->data.keyForSym.sKey = key_of(f, e->data.keyForSym.sSymbol);
      return e->data.keyForSym.sKey != 0 ? T9STATNONE : T9STAT_NO_CHAR;
    case T9EVTLANGUAGE: {
      accept(f);
      const T9STATUS st = load_language(f);
      return st;
    }
    case T9EVTCURSOR: {
      accept(f);
      const u16 c = e->data.cursor.nCount;
      if (e->data.cursor.mType == T9CURLEFT)
        f->nCursor = c >= f->nCursor ? 0 : static_cast<u16>(f->nCursor - c);
      else if (e->data.cursor.mType == T9CURRIGHT)
        f->nCursor = static_cast<u16>(c >= f->nBufLen - f->nCursor ? f->nBufLen : f->nCursor + c);
      else if (e->data.cursor.mType == T9CURSET)
        f->nCursor = c > f->nBufLen ? f->nBufLen : c;
      else
        return T9STATERROR;
      return T9STATNONE;
    }
    case T9EVTUDB:
      if (e->data.ctrl.mCtrlID == T9CTRLADDWORD || e->data.ctrl.mCtrlID == T9CTRLUDBATTACH)
        return control(f, e->data.ctrl.mCtrlID);
      return T9STATERROR;
    case T9EVTLDB: {
      if (e->data.ldb.mCtrlID != T9CTRLKEYLETTERS || e->data.ldb.psBuf == nullptr) return T9STATERROR;
      u16 letters[kRow];
      const u16 n = key_letters(f, e->data.ldb.sKey, letters);
      const u16 m = n < e->data.ldb.nBufLen ? n : e->data.ldb.nBufLen;
      std::memcpy(e->data.ldb.psBuf, letters, m * sizeof(u16));
      e->data.ldb.nBufLen = m;
      return n != 0 ? T9STATNONE : T9STAT_BAD_KEY;
    }
    default:
      // No manufacturer dictionary, no sequence changes, no key sequences for symbols.
      return T9STATERROR;
  }
}

T9STATUS HandleKeyEvent(T9FieldInfo* f, u16 k) {
  T9Event e{};
  e.mType = T9EVTKEY;
  e.data.key.mKey = k;
  return T9HandleEvent(f, &e);
}
