// User melody files: iMelody texts converted into melody words (identifier
// 111), and the multimedia sound files read into the melody buffer. Every file
// comes from outside: its sizes are checked before anything reads it.
#include <cstring>

#include "hmel_priv.h"
#include "hmel_smf.h"
#include "tfs.h"

// Turns iMelody text into melody words and reads multimedia sound files into one shared buffer.
// User melodies go from file to MelData, through a check of their header, into the converter and
// then out as a start message for MEL_ID_IMELODY. MIDI sounds skip the conversion and are started
// with the buffer itself. Each file read replaces the contents of MelData, and Sizeof_MIDI tells
// the polyphonic loader how many of its bytes are a MIDI file.
u8 MelData[MEL_DATA_SIZE];
u32 Sizeof_MIDI = 0;
u32 Sizeof_SMAP = 0;
u8 gv_UserMelodyLevel = 3;
// A name may fill all 28 bytes without a terminator, so readers copy it and add one.
char UserMelodyNames[10][28] = {};
char gv_MMSSoundFileName[64] = "";

namespace {

constexpr u16 MEL_DIR_USER_SOUNDS = 2;  // "/app/user/sounds"
constexpr u16 MEL_DIR_MMS_SOUND = 18;   // "/app/mms/mmssound"
constexpr std::size_t MEL_IMY_WORDS = 100;
constexpr std::size_t MEL_KRE_HEADER = 44;
// Static because the melody table keeps a pointer to it after the conversion returns; each new
// conversion overwrites it.
u32 a_hmel_ImelodyWords[MEL_IMY_WORDS];

// A bounded reader over the text.
struct Text {
  const u8* p;
  const u8* end;
  bool at_end() const { return p >= end; }
  // Gives 0 at the end of the text, which matches no note letter, so a truncated note is refused.
  u8 peek() const { return p < end ? *p : 0; }
  u8 lower() const {
    u8 c = peek();
    return c >= 'A' && c <= 'Z' ? static_cast<u8>(c + 32) : c;
  }
  bool take(char c) {
    if (p < end && *p == static_cast<u8>(c)) {
      ++p;
      return true;
    }
    return false;
  }
  // Case-insensitive prefix.
  bool take_word(const char* w) {
    // Works on a copy of the position, so a mismatch consumes nothing and the next word can be
    // tried from the same place.
    const u8* q = p;
    for (; *w != '\0'; ++w, ++q) {
      if (q >= end) return false;
      u8 c = *q >= 'A' && *q <= 'Z' ? static_cast<u8>(*q + 32) : *q;
      u8 d = *w >= 'A' && *w <= 'Z' ? static_cast<u8>(*w + 32) : static_cast<u8>(*w);
      if (c != d) return false;
    }
    p = q;
    return true;
  }
  // The limit is tested after each digit, so a long run of digits stops early and cannot wrap
  // around. On failure the target keeps its value, though digits may have been consumed.
  bool number(u32* v, u32 max) {
    if (p >= end || *p < '0' || *p > '9') return false;
    u32 n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
      n = n * 10 + (*p++ - '0');
      if (n > max) return false;
    }
    *v = n;
    return true;
  }
  void skip_line() {
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
  }
  // The line's content [b, e) without the line end.
  void line(const u8** b, const u8** e) {
    *b = p;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    *e = p;
    // Takes a carriage return and line feed as one line end, but stops after the line feed so that
    // a following blank line is seen as its own empty line.
    while (p < end && (*p == '\r' || *p == '\n')) {
      bool nl = *p == '\n';
      ++p;
      if (nl) break;
    }
  }
};

struct Builder {
  u32* words;
  std::size_t max;
  std::size_t n = 0;
  bool full = false;
  void put(u32 w) {
    // With 100 words, at most 99 are stored here and the last place is left.
    if (n + 1 < max)  // room is always kept for the end word
      words[n++] = w;
    else
      full = true;
  }
};

// Parses the MELODY value; false on any character the grammar does not allow.
bool hmel5_Melody(const u8* b, const u8* e, u32 vp_Beat, Builder& out) {
  Text t{b, e};
  u32 v_Octave = 4;
  std::size_t v_RepeatStart = 0;
  bool v_InRepeat = false;
  // Length of one beat in milliseconds: 500 at 120 beats per minute. The caller keeps the beat
  // between 25 and 900, so the division never meets zero.
  const u32 v_Beat = 60000 / vp_Beat;
  while (!t.at_end()) {
    if (t.take('(')) {
      if (v_InRepeat) return false;  // repeats do not nest
      v_InRepeat = true;
      v_RepeatStart = out.n;
      continue;
    }
    if (t.take('@')) {
      u32 v_Count = 0;
      if (!v_InRepeat || !t.number(&v_Count, 255)) return false;
      if (t.take('V') || t.take('v')) {
        if (!(t.take('+') || t.take('-'))) {
          u32 v = 0;
          if (!t.number(&v, 15)) return false;
        }
      }
      if (!t.take(')')) return false;
      v_InRepeat = false;
      const std::size_t v_Back = out.n - v_RepeatStart;
      // The group has already been written once, so the word carries one less than the count:
      // (c2d2@3) gives two notes and mel_Repeat(2, 2). Count 0 becomes 0xFF, which no finite count
      // reaches, since 255 gives 254. A count of 1 or an empty group needs no word.
      if (v_Back != 0 && v_Count != 1) out.put(mel_Repeat(v_Count == 0 ? 0xFF : v_Count - 1, v_Back));
      continue;
    }
    // Accepted without effect. These must be tried before volumes and notes, or vibeon would be
    // read as a volume and backon as the note b.
    if (t.take_word("vibeon") || t.take_word("vibeoff") || t.take_word("ledon") || t.take_word("ledoff") ||
        t.take_word("backon") || t.take_word("backoff"))
      continue;
    if (t.take('V') || t.take('v')) {
      // Volume changes are checked for form but produce no word.
      if (t.take('+') || t.take('-')) continue;
      u32 v = 0;
      if (!t.number(&v, 15)) return false;
      continue;
    }
    if (t.take('*')) {
      if (!t.number(&v_Octave, 8)) return false;
      continue;
    }
    int v_Semitone = -1;
    bool v_Rest = false;
    int v_Shift = 0;
    if (t.take('#'))
      v_Shift = 1;
    else if (t.take('&'))
      v_Shift = -1;
    const u8 c = t.lower();
    // Semitones above C. An accidental may step outside 0 to 11, which the pitch sum below
    // absorbs: a flat c in octave 4 and a b in octave 3 both give 71.
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (c == 'r' && v_Shift == 0) {
      v_Rest = true;
      ++t.p;
    } else if (c >= 'a' && c <= 'g') {
      v_Semitone = kSemitones[c - 'a'] + v_Shift;
      ++t.p;
    } else {
      return false;
    }
    u32 v_Code = 0;
    if (!t.number(&v_Code, 5)) return false;
    // Code 0 is a whole note of four beats and each step halves it. At 120 beats, code 2 gives 500
    // ms; a dot makes it 750, a colon 875 and a semicolon 333.
    u32 v_Ms = (4 * v_Beat) >> v_Code;
    if (t.take('.'))
      v_Ms = v_Ms * 3 / 2;
    else if (t.take(':'))
      v_Ms = v_Ms * 7 / 4;
    else if (t.take(';'))
      v_Ms = v_Ms * 2 / 3;
    // With beats from 25 to 900 the lengths lie between 5 and 16,800 ms, so these two limits act
    // only if that range is widened.
    if (v_Ms > 0xFFFF) v_Ms = 0xFFFF;
    if (v_Ms == 0) v_Ms = 1;
    if (v_Rest) {
      out.put(mel_Rest(v_Ms));
    } else {
      // *4 a is 880 Hz; the table's scale runs from C at 65.4 Hz (entry 109) to B at 3,951 Hz (180).
      int v_Midi = 12 * static_cast<int>(v_Octave) + v_Semitone + 24;
      while (v_Midi < 36) v_Midi += 12;
      while (v_Midi > 107) v_Midi -= 12;
      // Notes outside the table are moved by whole octaves, keeping their name. *4 a gives 81 and
      // entry 154; *8 b gives 131, is lowered to 107 and lands on entry 180.
      out.put(mel_Note(static_cast<u32>(109 + v_Midi - 36), v_Ms));
    }
  }
  // A repeat left open at the end refuses the melody.
  return !v_InRepeat;
}

}  // namespace

std::size_t hmel5_ConvertImelody(const u8* pp_Text, std::size_t vp_Length, u32* pp_Words, std::size_t vp_MaxWords,
                                 bool vp_Repeat) {
  // Two words are the least that can hold a note and the closing word. A result of 0 means
  // refused, and pp_Words may by then hold part of the melody.
  if (pp_Text == nullptr || pp_Words == nullptr || vp_MaxWords < 2) return 0;
  Text t{pp_Text, pp_Text + vp_Length};
  const u8 *b = nullptr, *e = nullptr;
  t.line(&b, &e);
  Text first{b, e};
  if (!first.take_word("BEGIN:IMELODY") || !first.at_end()) return 0;
  bool v_Version = false, v_Format = false, v_End = false;
  const u8 *mb = nullptr, *me = nullptr;
  u32 v_Beat = 120;
  while (!t.at_end() && !v_End) {
    t.line(&b, &e);
    Text l{b, e};
    if (l.take_word("VERSION:")) {
      v_Version = true;
    } else if (l.take_word("FORMAT:")) {
      v_Format = true;
    } else if (l.take_word("BEAT:")) {
      if (!l.number(&v_Beat, 900) || v_Beat < 25 || !l.at_end()) return 0;
    } else if (l.take_word("MELODY:")) {
      if (mb != nullptr) return 0;
      // Only the position is kept; parsing waits until all lines are read, so a BEAT line after
      // the melody still counts.
      mb = l.p;
      me = e;
    } else if (l.take_word("END:IMELODY")) {
      v_End = true;
    } else if (l.at_end()) {
      continue;
    } else {
      // Other properties (NAME, COMPOSER, STYLE, VOLUME...) need a name and a colon.
      bool v_Colon = false;
      for (const u8* q = b; q < e; ++q)
        if (*q == ':') v_Colon = true;
      if (!v_Colon) return 0;
    }
  }
  if (!v_Version || !v_Format || !v_End || mb == nullptr) return 0;
  Builder out{pp_Words, vp_MaxWords};
  if (!hmel5_Melody(mb, me, v_Beat, out)) return 0;
  bool v_Note = false;
  // Words with a top byte of 0 or 0xFE do not count as notes, so a text without a single note is
  // refused.
  for (std::size_t i = 0; i < out.n; ++i)
    if ((pp_Words[i] >> 24) != 0 && (pp_Words[i] >> 24) != 0xFE) v_Note = true;
  if (!v_Note) return 0;
  // Fits because Builder keeps one place back.
  pp_Words[out.n++] = vp_Repeat ? mel_Repeat(0xFF, 0) : MEL_WORD_END;
  return out.n;
}

void Mg4Mel_conv_kreMel(const u8* pp_Text, u16 vp_Length) {
  const std::size_t n = hmel5_ConvertImelody(pp_Text, vp_Length, a_hmel_ImelodyWords, MEL_IMY_WORDS, true);
  if (n == 0) return;
  // Set before the start message, so the identifier already leads to the new words when the
  // request is handled.
  a_hmel_MelodyDescriber[MEL_ID_IMELODY].p_Melody = a_hmel_ImelodyWords;
  hmel1_20SendStartMessageExt(MEL_ID_IMELODY, gv_UserMelodyLevel, 2, 0, 0, 1, nullptr);
}

bool hmel5_PlayKreMelody(const u8* pp_Data, u32 vp_Size) {
  if (pp_Data == nullptr || vp_Size < MEL_KRE_HEADER || vp_Size > MEL_DATA_SIZE) return false;
  u32 v_Size = 0;
  // Copied bytewise, as the data need not be aligned for a u32. Only the low 16 bits are used as
  // the text length.
  std::memcpy(&v_Size, pp_Data + 4, sizeof v_Size);
  const u32 v_Text = v_Size & 0xFFFF;
  // The subtraction cannot wrap, since a size below the header was refused above. A 200-byte file
  // may hold up to 156 bytes of text.
  if (v_Text == 0 || v_Text > vp_Size - MEL_KRE_HEADER) return false;
  const std::size_t n =
      hmel5_ConvertImelody(pp_Data + MEL_KRE_HEADER, v_Text, a_hmel_ImelodyWords, MEL_IMY_WORDS, true);
  if (n == 0) return false;
  a_hmel_MelodyDescriber[MEL_ID_IMELODY].p_Melody = a_hmel_ImelodyWords;
  hmel1_20SendStartMessageExt(MEL_ID_IMELODY, gv_UserMelodyLevel, 2, 0, 0, 1, nullptr);
  return true;
}

namespace {

// Reads a whole file of a directory of the table into the melody buffer; its size, or 0.
u32 hmel5_ReadFile(u16 vp_Dir, const char* pp_Name) {
  u32 v_Size = 0;
  if (pp_Name == nullptr || pp_Name[0] == '\0') return 0;
  // The size is known to fit before a byte is read. Up to this point a failure leaves the buffer
  // as it was.
  if (TFFS_07GetFileSize(vp_Dir, pp_Name, &v_Size) != 0 || v_Size == 0 || v_Size > MEL_DATA_SIZE) return 0;
  // Clears what an earlier, longer file left behind the new data.
  std::memset(MelData, 0xFF, sizeof MelData);
  if (TFFS_02ReadFile(vp_Dir, pp_Name, MelData, v_Size) != 0) return 0;
  return v_Size;
}

bool hmel5_Ends(const char* pp_Name, const char* pp_Ext) {
  const std::size_t n = std::strlen(pp_Name), m = std::strlen(pp_Ext);
  if (n < m) return false;
  for (std::size_t i = 0; i < m; ++i) {
    char c = pp_Name[n - m + i];
    // Only the name is folded, so the extension passed in must be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != pp_Ext[i]) return false;
  }
  return true;
}

}  // namespace

void Play_Imelody(u16 vp_CurrentIndex) {
  if (vp_CurrentIndex >= sizeof UserMelodyNames / sizeof UserMelodyNames[0]) return;
  char v_Name[29];
  std::memcpy(v_Name, UserMelodyNames[vp_CurrentIndex], 28);
  v_Name[28] = '\0';
  const u32 n = hmel5_ReadFile(MEL_DIR_USER_SOUNDS, v_Name);
  if (n != 0) hmel5_PlayKreMelody(MelData, n);
}

void Play_Imelody_for_Modify(u16 vp_CurrentIndex) {
  if (vp_CurrentIndex >= sizeof UserMelodyNames / sizeof UserMelodyNames[0]) return;
  char v_Name[40];
  std::memcpy(v_Name, UserMelodyNames[vp_CurrentIndex], 28);
  v_Name[28] = '\0';
  // At most 27 characters plus four and the terminator, or 33 bytes for a full 28-byte name, fit
  // in the 40.
  std::strcat(v_Name, ".imy");
  const u32 n = hmel5_ReadFile(MEL_DIR_MMS_SOUND, v_Name);
  if (n != 0) hmel5_PlayKreMelody(MelData, n);
}

u8 Get_MMSSound(const char* pp_FileName) {
  const char* v_Name = pp_FileName != nullptr ? pp_FileName : gv_MMSSoundFileName;
  // Cleared first, so after a failed read or another format the MIDI loader finds a size of 0
  // rather than that of an earlier file.
  Sizeof_MIDI = 0;
  const u32 n = hmel5_ReadFile(MEL_DIR_MMS_SOUND, v_Name);
  if (n == 0) return 0;
  if (hmel5_Ends(v_Name, ".mmf")) return 1;
  if (hmel5_Ends(v_Name, ".mid") || hmel5_Ends(v_Name, ".midi")) {
    Sizeof_MIDI = n;
    return 5;
  }
  if (hmel5_Ends(v_Name, ".mp3") || hmel5_Ends(v_Name, ".wav")) return 9;
  if (hmel5_Ends(v_Name, ".aac") || hmel5_Ends(v_Name, ".3gp")) return 13;
  return 0;  // an unrecognised extension has no format
}

void Play_MMSSound(const char* pp_FileName) {
  if (pp_FileName == nullptr || !(hmel5_Ends(pp_FileName, ".mid") || hmel5_Ends(pp_FileName, ".midi"))) return;
  const u32 n = hmel5_ReadFile(MEL_DIR_MMS_SOUND, pp_FileName);
  if (n == 0 || !hmel_CheckSmf(MelData, n)) return;
  // Set before the start message and only for a checked file, because the message carries the
  // buffer address but not its length. MelData must stay unchanged until the loader has copied it.
  Sizeof_MIDI = n;
  hmel1_20SendStartMessageExt(151, gv_UserMelodyLevel, 0x06, 0, 0, 1, MelData);
}
