// wordlist OUT.inc NAME=LIST...: compiles word lists of the predictive-text
// stand-in (platform/ptengine) into its language databases and writes them as C++
// constant arrays `a_NAME[]` with their size `v_NAMESize`.
//
// A list is UTF-8 text, one statement a line ('#' starts a comment):
//   %language 0x109         the language code of the database
//   %key N LETTERS          the letters of key N (1-12) in multi-tap order
//   WORD FREQUENCY          a word (lower case) and how often it is used
// Every letter of a word must be on a key. The database (big-endian):
//   0   "PTWL"   4   version 1 (u16)   6   language code (u16)
//   8   number of words (u32)   12  record size 52 (u16)   14  keys 12 (u16)
//   16  12 rows of 24 UCS-2 letters (0 after the last)
//   592 the words, sorted by key sequence, then by frequency (highest first):
//       length, 0, frequency (u16), 16 keys (0 after the last), 16 UCS-2 letters
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kKeys = 12, kRow = 24, kMaxLen = 16, kRecord = 52, kHeader = 16 + kKeys * kRow * 2;

struct Word {
  std::vector<std::uint8_t> keys;
  std::u16string text;
  unsigned freq = 0;
};

bool utf8_to_ucs2(const std::string& s, std::u16string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    unsigned n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
    if (n == 0 || i + n > s.size()) return false;
    unsigned v = n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F;
    for (unsigned k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      v = (v << 6) | (t & 0x3F);
    }
    out.push_back(static_cast<char16_t>(v));
    i += n;
  }
  return true;
}

void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

bool compile(const std::string& path, std::vector<std::uint8_t>& db) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  unsigned language = 0;
  std::u16string rows[kKeys];
  std::map<char16_t, std::uint8_t> key_of;
  std::vector<Word> words;
  std::string line;
  for (unsigned no = 1; std::getline(in, line); ++no) {
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream ls(line);
    std::string first;
    if (!(ls >> first)) continue;
    auto fail = [&](const char* why) {
      std::cerr << path << ":" << no << ": " << why << "\n";
      return false;
    };
    if (first == "%language") {
      std::string v;
      if (!(ls >> v)) return fail("language without a code");
      language = static_cast<unsigned>(std::stoul(v, nullptr, 0));
    } else if (first == "%key") {
      unsigned k = 0;
      std::string letters;
      if (!(ls >> k >> letters) || k < 1 || k > kKeys) return fail("bad key line");
      std::u16string u;
      if (!utf8_to_ucs2(letters, u) || u.size() >= kRow) return fail("bad letters");
      rows[k - 1] = u;
      for (char16_t c : u) key_of.emplace(c, static_cast<std::uint8_t>(k));
    } else {
      Word w;
      if (!utf8_to_ucs2(first, w.text) || w.text.empty() || w.text.size() > kMaxLen) return fail("bad word");
      if (!(ls >> w.freq) || w.freq > 0xFFFF) return fail("word without a frequency (0-65535)");
      for (char16_t c : w.text) {
        auto it = key_of.find(c);
        if (it == key_of.end()) return fail("a letter on no key");
        w.keys.push_back(it->second);
      }
      words.push_back(w);
    }
  }
  std::stable_sort(words.begin(), words.end(),
                   [](const Word& a, const Word& b) { return a.keys != b.keys ? a.keys < b.keys : a.freq > b.freq; });
  db = {'P', 'T', 'W', 'L'};
  put16(db, 1);
  put16(db, language);
  put16(db, static_cast<unsigned>(words.size() >> 16));
  put16(db, static_cast<unsigned>(words.size()));
  put16(db, kRecord);
  put16(db, kKeys);
  for (const auto& r : rows)
    for (unsigned i = 0; i < kRow; ++i) put16(db, i < r.size() ? r[i] : 0);
  for (const auto& w : words) {
    db.push_back(static_cast<std::uint8_t>(w.text.size()));
    db.push_back(0);
    put16(db, w.freq);
    for (unsigned i = 0; i < kMaxLen; ++i) db.push_back(i < w.keys.size() ? w.keys[i] : 0);
    for (unsigned i = 0; i < kMaxLen; ++i) put16(db, i < w.text.size() ? w.text[i] : 0);
  }
  return db.size() == kHeader + words.size() * kRecord;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: wordlist OUT.inc NAME=LIST...\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Made by tools/wordlist from the word lists; do not edit.\n";
  for (int a = 2; a < argc; ++a) {
    const std::string arg = argv[a];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
      std::cerr << arg << ": NAME=LIST expected\n";
      return 2;
    }
    std::vector<std::uint8_t> db;
    if (!compile(arg.substr(eq + 1), db)) return 1;
    const std::string name = arg.substr(0, eq);
    out << "const u8 a_" << name << "[] = {";
    for (std::size_t i = 0; i < db.size(); ++i) out << (i % 24 == 0 ? "\n    " : " ") << unsigned(db[i]) << ",";
    out << "\n};\nconst u32 v_" << name << "Size = sizeof a_" << name << ";\n";
  }
  std::ofstream f(argv[1]);
  f << out.str();
  return f ? 0 : 1;
}
