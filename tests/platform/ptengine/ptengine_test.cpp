// The predictive-text engine stand-in through its single entry T9HandleEvent, on
// a field of the test's own with the English database of the word list: word
// prediction and candidates, words that are not in the list, multi-tap letters
// with their timer requests, case, user-dictionary words and malformed dictionaries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "english_ldb.h"

namespace {

// A host of the test: the field, its buffers, and the requests the engine made.
struct Host {
  static constexpr u16 kMax = 40;
  u16 text[kMax + 8] = {};
  u16 aux[kMax + 8] = {};
  alignas(4) u8 priv[T9PRIVATE_SIZE] = {};
  T9UdbInfo udb{};
  T9FieldInfo f{};
  std::vector<T9Request> requests;
  static Host* self;

  static T9STATUS Request(T9FieldInfo*, T9Request* r) {
    self->requests.push_back(*r);
    if (r->mType == T9REQWORDCHECK) r->data.check.nAnswer = 1;
    return T9STATNONE;
  }

  Host() {
    self = this;
    udb.wDataSize = T9UDB_SIZE;
    udb.wSymbolClass = T9SYMCLASS_UNICODE;
    f.psTxtBuf = text;
    f.psAuxBuf = aux;
    f.nBufLenMax = kMax;
    f.nLdbNum = 0x09;
    f.dwStateBits = T9STATEPREDICT;
    f.pT9Private = priv;
    f.pUdbInfo = &udb;
    f.T9HandleRequest = Request;
    f.T9ReadLdbData = ReadEnglishLdb;
  }
  T9STATUS init() {
    T9Event e{};
    e.mType = T9EVTINIT;
    return T9HandleEvent(&f, &e);
  }
  T9STATUS key(u16 k) { return HandleKeyEvent(&f, k); }
  T9STATUS ctrl(u16 id) {
    T9Event e{};
    e.mType = T9EVTCTRL;
    e.data.ctrl.mCtrlID = id;
    return T9HandleEvent(&f, &e);
  }
  T9STATUS symbol(u16 c) {
    T9Event e{};
    e.mType = T9EVTSYMBOL;
    e.data.symbol.sSymbol = c;
    return T9HandleEvent(&f, &e);
  }
  T9STATUS timeout(u16 id) {
    T9Event e{};
    e.mType = T9EVTTIMEOUT;
    e.data.timeout.nTimerID = id;
    return T9HandleEvent(&f, &e);
  }
  std::string str() const {
    std::string s;
    for (u16 i = 0; i < f.nBufLen; ++i) s += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return s;
  }
  std::string word() const { return str().substr(f.nCursor - f.nWordLen, f.nWordLen); }
  // Keys of a digit string ("0" is key 10), each result.
  std::vector<T9STATUS> type(const std::string& digits) {
    std::vector<T9STATUS> r;
    for (char d : digits) r.push_back(key(d == '0' ? u16{10} : static_cast<u16>(d - '0')));
    return r;
  }
};
Host* Host::self = nullptr;

TEST(PredictiveEngine, KeySequencesGiveTheListsWordsByFrequency) {
  struct Case {
    const char* what;
    std::string keys;
    unsigned nexts;    // next-candidate keys after the sequence
    std::string word;  // the word shown
    T9STATUS last;     // result of the last key
    u16 obj;           // candidate shown (0: no word)
  };
  const std::vector<Case> cases = {
      {"4663: the most frequent word", "4663", 0, "good", T9STATNONE, 1},
      {"4663 then next: the second", "4663", 1, "home", T9STATNONE, 2},
      {"843: the", "843", 0, "the", T9STATNONE, 1},
      {"a sequence of no word: 7 and the prefix's word with the first letters", "99999", 0, "wwwww", T9STAT_NO_WORD, 0},
      {"no word, then next: still none", "99999", 1, "wwwww", T9STAT_NO_WORD, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host h;
    ASSERT_EQ(h.init(), T9STATNONE);
    auto r = h.type(c.keys);
    T9STATUS last = r.back();
    for (unsigned i = 0; i < c.nexts; ++i) last = h.key(T9KEYNEXT);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(h.word(), c.word);
    EXPECT_EQ(h.f.nObjNum, c.obj);
    EXPECT_EQ(h.f.nWordLen, c.word.size());
    EXPECT_EQ(h.f.nCursor, c.word.size());
  }
}

TEST(PredictiveEngine, CandidatesWrapAndWordsEndAtSpace) {
  Host h;
  ASSERT_EQ(h.init(), T9STATNONE);
  h.type("4663");
  const u16 total = h.f.nTotObjCnt;
  ASSERT_GE(total, 2);
  for (u16 i = 0; i < total; ++i) EXPECT_EQ(h.key(T9KEYNEXT), T9STATNONE);
  EXPECT_EQ(h.f.nObjNum, 1);  // back to the first
  EXPECT_EQ(h.word(), "good");
  EXPECT_EQ(h.key(T9KEYPREV), T9STATNONE);
  EXPECT_EQ(h.f.nObjNum, total);
  EXPECT_EQ(h.key(T9KEYNEXT), T9STATNONE);
  EXPECT_EQ(h.key(T9KEYSPACE), T9STATNONE);
  EXPECT_EQ(h.f.nWordLen, 0);
  h.type("4663");
  EXPECT_EQ(h.str(), "good good");
  // Clear takes the last key back, then the word, then characters.
  EXPECT_EQ(h.key(T9KEYCLEAR), T9STAT_NO_WORD);  // 466 is no word of the list
  EXPECT_EQ(h.f.nWordLen, 3);
  h.key(T9KEYCLEAR);
  h.key(T9KEYCLEAR);
  EXPECT_EQ(h.key(T9KEYCLEAR), T9STATNONE);
  EXPECT_EQ(h.str(), "good ");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.key(T9KEYCLEAR), T9STATNONE);
  EXPECT_EQ(h.key(T9KEYCLEAR), T9STAT_NOTHING);
}

TEST(PredictiveEngine, ShiftAndCapsLock) {
  Host h;
  ASSERT_EQ(h.init(), T9STATNONE);
  h.key(T9KEYSHIFT);  // shift: the next word's first letter
  h.type("4663");
  h.key(T9KEYSPACE);
  h.type("4663");
  h.key(T9KEYSPACE);
  h.key(T9KEYSHIFT);
  h.key(T9KEYSHIFT);  // shift again: caps lock
  h.type("4663");
  EXPECT_EQ(h.str(), "Good good GOOD");
  EXPECT_EQ(h.key(T9KEYNEXT), T9STATNONE);
  EXPECT_EQ(h.word(), "HOME");
  EXPECT_EQ(h.f.dwStateBits & (T9STATESHIFT | T9STATECAPS), T9STATECAPS);
}

TEST(PredictiveEngine, MultiTapCyclesAKeysLettersUntilTheTimeout) {
  Host h;
  ASSERT_EQ(h.init(), T9STATNONE);
  ASSERT_EQ(h.ctrl(T9CTRLMULTITAP), T9STATNONE);
  EXPECT_EQ(h.f.dwStateBits & T9STATEPREDICT, 0u);
  EXPECT_EQ(h.key(2), T9STATNONE);
  ASSERT_EQ(h.requests.size(), 1u);
  EXPECT_EQ(h.requests[0].mType, T9REQTIMER);
  EXPECT_EQ(h.requests[0].data.timer.mTimerType, 1);  // a timer: the host answers after 1,000 ms
  EXPECT_EQ(h.str(), "a");
  h.key(2);
  h.key(2);
  EXPECT_EQ(h.str(), "c");
  EXPECT_EQ(h.f.nWordLen, 1);
  const u16 id = h.requests.back().data.timer.sTimerID;
  EXPECT_EQ(h.timeout(static_cast<u16>(id - 1)), T9STATNONE);  // a stale timer changes nothing
  EXPECT_EQ(h.f.nWordLen, 1);
  EXPECT_EQ(h.timeout(id), T9STATNONE);
  EXPECT_EQ(h.f.nWordLen, 0);
  h.key(2);
  EXPECT_EQ(h.str(), "ca");
  // Another key accepts the pending letter and stops its timer.
  h.requests.clear();
  h.key(3);
  EXPECT_EQ(h.str(), "cad");
  ASSERT_EQ(h.requests.size(), 2u);
  EXPECT_EQ(h.requests[0].data.timer.mTimerType, 0);
  EXPECT_EQ(h.requests[1].data.timer.mTimerType, 1);
}

TEST(PredictiveEngine, AddedWordIsFoundByItsKeys) {
  Host h;
  ASSERT_EQ(h.init(), T9STATNONE);
  EXPECT_EQ(h.type("46663").back(), T9STAT_NO_WORD);  // "gnome" is not in the list
  h.ctrl(T9CTRLCLEARTEXT);
  h.f.nBufLen = h.f.nCursor = 0;
  for (char c : std::string("gnome")) h.symbol(static_cast<u16>(c));
  ASSERT_EQ(h.ctrl(T9CTRLADDWORD), T9STATNONE);
  EXPECT_EQ(h.udb.wWordCount, 1);
  EXPECT_EQ(h.requests.back().mType, T9REQWORDCHECK);
  EXPECT_EQ(h.ctrl(T9CTRLADDWORD), T9STATNONE);  // known already: not twice
  EXPECT_EQ(h.udb.wWordCount, 1);
  h.f.nBufLen = h.f.nCursor = 0;
  EXPECT_EQ(h.type("46663").back(), T9STATNONE);
  EXPECT_EQ(h.word(), "gnome");
  // The dictionary survives a new field (the host keeps it).
  Host h2;
  h2.udb = h.udb;
  ASSERT_EQ(h2.init(), T9STATNONE);
  EXPECT_EQ(h2.type("46663").back(), T9STATNONE);
  EXPECT_EQ(h2.word(), "gnome");
}

TEST(PredictiveEngine, MalformedUserDictionaryIsReinitialisedEmpty) {
  struct Case {
    const char* what;
    void (*spoil)(T9UdbInfo&);
  };
  const std::vector<Case> cases = {
      {"word count beyond the records", [](T9UdbInfo& u) { u.wWordCount = 2; }},
      {"a record running past the block",
       [](T9UdbInfo& u) {
         u.aData[0] = 32;
         u.wWordCount = 60;
       }},
      {"a wrong check", [](T9UdbInfo& u) { u.wDataCheck ^= 1; }},
      {"a key outside 1-12", [](T9UdbInfo& u) { u.aData[1] = 13; }},
      {"a wrong size", [](T9UdbInfo& u) { u.wDataSize = 1000; }},
      {"all 0xFF", [](T9UdbInfo& u) { std::memset(&u, 0xFF, sizeof u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host h;
    ASSERT_EQ(h.init(), T9STATNONE);
    for (char ch : std::string("gnome")) h.symbol(static_cast<u16>(ch));
    ASSERT_EQ(h.ctrl(T9CTRLADDWORD), T9STATNONE);
    ASSERT_EQ(h.udb.wWordCount, 1);
    c.spoil(h.udb);
    Host h2;
    h2.udb = h.udb;
    ASSERT_EQ(h2.init(), T9STATNONE);
    EXPECT_EQ(h2.udb.wWordCount, 0);
    EXPECT_EQ(h2.udb.wDataSize, T9UDB_SIZE);
    EXPECT_EQ(h2.udb.wSymbolClass, T9SYMCLASS_UNICODE);
    EXPECT_EQ(h2.type("46663").back(), T9STAT_NO_WORD);
  }
}

TEST(PredictiveEngine, RefusesWhatItCannotDo) {
  Host h;
  T9Event e{};
  e.mType = T9EVTKEY;
  e.data.key.mKey = 2;
  EXPECT_EQ(T9HandleEvent(&h.f, &e), T9STAT_NOT_READY);  // before init
  h.f.T9ReadLdbData = [](T9FieldInfo*, u32, u8*, u32) -> u32 { return 0; };
  EXPECT_EQ(h.init(), T9STAT_NO_LDB);
  h.f.T9ReadLdbData = ReadEnglishLdb;
  h.f.nLdbNum = 0x21;  // Indonesian asked, English given
  EXPECT_EQ(h.init(), T9STAT_LDB_FALLBACK);
  EXPECT_EQ(h.key(30), T9STAT_BAD_KEY);
  EXPECT_EQ(h.key(T9KEYLEFT), T9STAT_NOTHING);
  // A full field: the word that no longer fits is refused, the text stays whole.
  for (u16 i = 0; i < Host::kMax; ++i) h.symbol('x');
  EXPECT_EQ(h.type("4663").back(), T9STAT_NO_ROOM);
  EXPECT_EQ(h.f.nBufLen, Host::kMax);
  EXPECT_EQ(h.str(), std::string(Host::kMax, 'x'));
}

}  // namespace
