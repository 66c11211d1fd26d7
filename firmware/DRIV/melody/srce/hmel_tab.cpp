// Constant data of the melody process: the note table, the tone levels and
// durations, the built-in melody words and the built-in sound table.
#include <cmath>
#include <utility>

#include "hmel.h"

namespace {

// Frequencies of the note table (Hz, up to three partials) and their relative
// amplitudes in percent.
struct NoteSpec {
  // A frequency of 0 marks an unused partial; the shorter initialisers below rely on the missing
  // values being zero.
  float f[3];
  u8 a[3];
};

// Each key sounds one row and one column frequency together; the fourth column, 1633 Hz, serves
// only A to D.
constexpr float kDtmfLow[4] = {697, 770, 852, 941}, kDtmfHigh[4] = {1209, 1336, 1477, 1633};
// DTMF keys in the table's order 0, 1-9, A-D, *, #: (row, column) of ITU-T Q.23.
constexpr u8 kDtmfKeys[16][2] = {{3, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                 {2, 1}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 0}, {3, 2}};

// The position in this table is the note number that the melody words carry, for example 0 for 425
// Hz and 85 for 2081 Hz. Inserting or removing a line would shift the later numbers and change the
// melodies that use them, as well as the bound of 109 in NoteTable.
constexpr NoteSpec kBuiltIn[109] = {
    {{425}, {100}},
    {{526}, {100}},
    {{526}, {50}},
    {{526}, {70}},
    {{526}, {90}},
    {{554}, {60}},
    {{586}, {100}},
    {{586}, {90}},
    {{622}, {100}},
    {{622}, {80}},
    {{659}, {80}},
    {{662}, {100}},
    {{662}, {20}},
    {{662}, {70}},
    {{662}, {80}},
    {{662}, {90}},
    {{697, 1209}, {100, 100}},
    {{697, 1336}, {100, 100}},
    {{697, 1478}, {100, 100}},
    {{698}, {100}},
    {{698}, {70}},
    {{698}, {80}},
    {{698}, {90}},
    {{708}, {100}},
    {{739}, {100}},
    {{739}, {90}},
    {{770, 1209}, {100, 100}},
    {{770, 1336}, {100, 100}},
    {{770, 1478}, {100, 100}},
    {{784}, {100}},
    {{784}, {60}},
    {{784}, {70}},
    {{784}, {80}},
    {{836}, {100}},
    {{836}, {70}},
    {{852, 1209}, {100, 100}},
    {{852, 1336}, {100, 100}},
    {{852, 1478}, {100, 100}},
    {{879}, {100}},
    {{879}, {60}},
    {{879}, {70}},
    {{879}, {90}},
    {{927}, {100}},
    {{941, 1209}, {100, 100}},
    {{941, 1336}, {100, 100}},
    {{941, 1478}, {100, 100}},
    {{944}, {100}},
    {{950}, {100}},
    {{980}, {100}},
    {{980}, {60}},
    {{980}, {80}},
    {{988}, {80}},
    {{999}, {100}},
    {{1040}, {100}},
    {{1040}, {10}},
    {{1040}, {20}},
    {{1040}, {30}},
    {{1040}, {40}},
    {{1040}, {50}},
    {{1040}, {60}},
    {{1040}, {70}},
    {{1040}, {80}},
    {{1108}, {100}},
    {{1172}, {100}},
    {{1213}, {100}},
    {{1243}, {100}},
    {{1307}, {100}},
    {{1319}, {90}},
    {{1324}, {100}},
    {{1397}, {100}},
    {{1400}, {100}},
    {{1478}, {100}},
    {{1568}, {100}},
    {{1568, 659}, {100, 60}},
    {{1569}, {100}},
    {{1672}, {100}},
    {{1758}, {100}},
    {{1800}, {100}},
    {{1854}, {100}},
    {{1961}, {100}},
    {{1976}, {100}},
    {{1976}, {100}},
    {{1976}, {70}},
    {{1976, 988}, {100, 60}},
    {{1976, 988}, {80, 50}},
    {{2081}, {100}},
    {{2093}, {100}},
    {{2093}, {100}},
    {{2217}, {100}},
    {{2218}, {100}},
    {{2349}, {100}},
    {{2371}, {100}},
    {{2487}, {100}},
    {{2489}, {100}},
    {{2614}, {100}},
    {{2637}, {100}},
    {{2637}, {60}},
    {{2637, 1319}, {70, 50}},
    {{2637, 1319}, {90, 70}},
    {{2637, 1568}, {70, 60}},
    {{2637, 1568, 659}, {90, 80, 50}},
    {{2637, 659}, {60, 80}},
    {{2637, 988}, {60, 80}},
    {{2793}, {100}},
    {{2832}, {100}},
    {{2960}, {100}},
    {{2999}, {100}},
    {{3136}, {100}},
    {{3186}, {100}},
};

// Holds each note twice: d as scaled integers, and f as plain frequencies for
// hmel_NoteFrequency(). Both start zeroed, so unused partials read as 0. The index ranges in the
// constructor are the numbering that the melody words below depend on.
struct NoteTable {
  t_hmel_NoteDescription d[MEL_NB_NOTES]{};
  float f[MEL_NB_NOTES][3]{};
  NoteTable() {
    for (std::size_t i = 0; i < MEL_NB_NOTES; ++i) {
      NoteSpec s{};
      if (i < 109) {
        s = kBuiltIn[i];
      } else if (i <= 180) {
        // Equal-tempered chromatic scale from C at 65.41 Hz (A = 440 Hz).
        s.f[0] = static_cast<float>(440.0 * std::pow(2.0, (static_cast<double>(i) - 109 - 33) / 12.0));
        s.a[0] = 100;
      } else if (i <= 196) {
        // Entries 181-196 follow the key order of kDtmfKeys: 181 is key 0 with row 3 and column 1,
        // so 941 and 1336 Hz, and 196 is # with 941 and 1477 Hz.
        const u8* k = kDtmfKeys[i - 181];
        s.f[0] = kDtmfLow[k[0]];
        s.f[1] = kDtmfHigh[k[1]];
        s.a[0] = s.a[1] = 100;
      } else {
        // Two single tones close the numbering: 197 is used by a_hmel_KeyTone and 198 by
        // a_hmel_ErrorBeepKiss.
        s.f[0] = i == 197 ? 800.0f : 1200.0f;
        s.a[0] = 100;
      }
      for (int p = 0; p < 3; ++p) {
        f[i][p] = s.f[p];
        // Without this skip an unused partial would get the cosine of 0, which is 32767, instead
        // of staying all zero.
        if (s.f[p] <= 0) continue;
        // The angle that the tone advances per sample at 8000 samples a second. For 800 Hz it is
        // 36 degrees, which is stored as cosine 26509 and sine 19260.
        const double w = 2.0 * M_PI * s.f[p] / 8000.0;
        // Scaling by 32767 and not 32768 keeps a cosine of exactly 1 inside the s16 range.
        d[i].a_Cos[p] = static_cast<s16>(std::lround(std::cos(w) * 32767.0));
        d[i].a_Sin[p] = static_cast<s16>(std::lround(std::sin(w) * 32767.0));
        d[i].a_Ampl[p] = s.a[p];
      }
    }
  }
};

// The table is built on the first call and then kept for the life of the program. Both users below
// go through this function, so neither can see a half-filled table, whatever the order of static
// initialisation.
const NoteTable& notes() {
  static const NoteTable t;
  return t;
}

}  // namespace

// Set during static initialisation, so a static initialiser in another source file could still
// find it null. hmel_NoteFrequency() does not have that restriction, because it calls notes()
// itself.
const t_hmel_NoteDescription* const a_hmel_NotesAudioDescription = notes().d;
float hmel_NoteFrequency(u16 vp_Note, u8 vp_Partial) {
  // A note or partial out of range gives 0, the same answer as an unused partial of a valid note.
  return vp_Note < MEL_NB_NOTES && vp_Partial < 3 ? notes().f[vp_Note][vp_Partial] : 0.0f;
}

// The levels rise with the index, from silence at 0. The last two exceed 65535, so the entries
// must stay 32 bits wide.
const u32 tone_gain_table[25] = {0,     592,   1280,  4096,  4736,  5376,  6784,  8192,  8832,
                                 9472,  10880, 12288, 12928, 13568, 16384, 17664, 20480, 21760,
                                 24576, 25856, 28672, 36864, 38144, 77824, 131072};

// The entry 39720 fits u16 but would turn negative in a signed 16-bit type.
const u16 a_DTMF_Length_Table[43] = {165, 700, 1000, 3500, 60,  1000, 1000, 6000, 900, 0,   2100,  2900, 900, 400,  0,
                                     310, 360, 140,  660,  660, 150,  150,  30,   550, 165, 39720, 480,  250, 1300, 165,
                                     165, 165, 165,  165,  165, 165,  165,  165,  165, 165, 165,   2000, 2000};

namespace {

// These one-letter helpers keep the word lists readable. They are constant expressions, so the
// lists are ready before any static initialiser takes their addresses.
constexpr u32 R(u32 ms) { return mel_Rest(ms); }
constexpr u32 N(u32 n, u32 ms) { return mel_Note(n, ms); }
// The second argument counts words back from the repeat word itself: the X(15, 9) in
// a_hmel_KnownCall stands at index 9 and so leads back to word 0.
constexpr u32 X(u32 count, u32 back) { return mel_Repeat(count, back); }
// Here the distance 0 goes with the count 0xFF and means the start of the list. Lists that close
// with FOREVER carry no END, since nothing after it is reached.
constexpr u32 FOREVER = mel_Repeat(0xFF, 0);
constexpr u32 END = MEL_WORD_END;

// Ring melodies: a phrase of notes of the chromatic scale (entries 109-180),
// a rest and an endless repeat from the start.
constexpr u32 C5 = 145, D5 = 147, E5 = 149, F5 = 150, G5 = 152, A5 = 154, B5 = 156, C6 = 157, D6 = 159, E6 = 161,
              G6 = 164;
const u32 a_hmel_Melody1[] = {N(E6, 150), N(D6, 150), N(C6, 150), N(G5, 200), N(C6, 150), N(D6, 150), N(E6, 200),
                              N(C6, 100), N(E6, 100), N(G6, 200), N(E6, 150), N(D6, 150), N(C6, 200), N(G5, 100),
                              N(A5, 100), N(B5, 150), N(C6, 150), N(D6, 150), N(E6, 200), N(D6, 100), N(C6, 100),
                              N(B5, 150), N(C6, 200), R(800),     FOREVER};
// One pass takes 2600 ms: 1800 ms of notes and the 800 ms rest that separates it from the next
// pass.
const u32 a_hmel_Melody2[] = {N(C5, 200), N(E5, 200), N(G5, 200), N(C6, 400), N(G5, 200), N(C6, 600), R(800), FOREVER};
const u32 a_hmel_Melody3[] = {N(A5, 150), N(C6, 150), N(E6, 150), N(A5, 150), N(C6, 150), N(E6, 300), R(800), FOREVER};
const u32 a_hmel_Melody4[] = {N(G5, 100), N(G5, 100), N(D6, 200), N(B5, 200), N(G5, 400), R(800), FOREVER};
const u32 a_hmel_Melody5[] = {N(E5, 200), N(F5, 200), N(G5, 200), N(E5, 200), N(D5, 400), N(C5, 400), R(800), FOREVER};
const u32 a_hmel_Melody6[] = {N(C6, 120), N(E6, 120), N(C6, 120), N(E6, 120), N(G6, 240), R(800), FOREVER};
const u32 a_hmel_Melody7[] = {N(D5, 300), N(A5, 300), N(D6, 300), N(A5, 300), R(800), FOREVER};
const u32 a_hmel_Melody8[] = {N(B5, 150), N(G5, 150), N(D5, 150), N(G5, 150), N(B5, 300), R(800), FOREVER};
// Ring melodies 31-60: one rising phrase from a different root each.
template <u32 Root>
struct Phrase {
  // Root + 4, + 7 and + 12 are semitone steps, that is a major third, a fifth and an octave, so
  // the phrase climbs a major chord and comes back in 2150 ms including the rest. Root + 12 must
  // not pass 180, the last chromatic entry. Each Root has its own static array, so its address
  // stays valid for the describer table.
  static constexpr u32 words[] = {N(Root, 150),      N(Root + 4, 150), N(Root + 7, 150),
                                  N(Root + 12, 300), N(Root + 7, 150), N(Root + 4, 150),
                                  N(Root, 300),      R(800),           FOREVER};
};

// The opening 400 ms tone sounds once in a pass. X(15, 4) stands at index 7 and leads back to
// index 3, so the repeated part is the pair of 150 ms tones with its 8 second rest.
const u32 a_hmel_CallWaitingBuzzer[] = {R(100),    N(0, 400), R(8000),  N(0, 150), R(150),
                                        N(0, 150), R(8000),   X(15, 4), FOREVER};
const u32 a_hmel_RingingToneBuzzer[] = {R(100), N(0, 1000), R(4000), FOREVER};
const u32 a_hmel_SubscriberBusyToneBuzzer[] = {R(100), N(0, 500), R(500), X(2, 2), END};
const u32 a_hmel_CongestionBuzzer[] = {R(100), N(0, 200), R(200), X(7, 2), END};
const u32 a_hmel_RadioPathNotAvailableBuzzer[] = {R(100), N(0, 200), R(200), X(2, 2), END};
const u32 a_hmel_RadioPathAcknowledgedBuzzer[] = {R(100), N(0, 200), R(100), END};
const u32 a_hmel_DialToneBuzzer[] = {R(100), N(0, 5000), FOREVER};
// Three rising tones of 950, 1400 and 1800 Hz, followed by a second of silence.
const u32 a_hmel_NumberUnobtainableBuzzer[] = {R(100), N(47, 330), N(70, 330), N(77, 330), R(1000), END};
// Four beeps of 50 ms, 25 ms apart; the final rest of 325 ms fills the cycle to 600 ms.
const u32 a_hmel_AlarmClockSound[] = {N(85, 50), R(25), N(85, 50), R(25), N(85, 50), R(25), N(85, 50), R(325), FOREVER};
const u32 a_hmel_SwitchOn[] = {N(1, 100), N(6, 100), N(53, 100), N(63, 100), N(85, 100), N(91, 100), END};
// The notes of a_hmel_SwitchOn in reverse order, so a change to one list needs the same change in
// the other to keep them mirrored.
const u32 a_hmel_SwitchOff[] = {N(91, 100), N(85, 100), N(63, 100), N(53, 100), N(6, 100), N(1, 100), END};
const u32 a_hmel_PositiveSound[] = {N(85, 50), R(50), N(85, 50), END};
const u32 a_hmel_NegativeSound[] = {N(1, 50), R(50), N(1, 50), END};
const u32 a_hmel_BumperSound[] = {N(1, 50), END};
const u32 a_hmel_KeyTone[] = {N(197, 150), R(10), END};
const u32 a_hmel_NewOccurenceSound[] = {N(85, 50), R(50), X(2, 2),     N(104, 100), R(100),
                                        N(85, 50), R(50), N(104, 200), END};
const u32 a_hmel_AlarmSound[] = {N(1, 250), R(250), X(2, 2), END};
// The first repeat leads back to the start of the list, the second only to the N(9, 250) two words
// before it.
const u32 a_hmel_AlarmSoundContinuous[] = {N(1, 250), R(250), N(1, 250), R(1000), X(1, 4),
                                           N(9, 250), R(250), X(1, 2),   END};
const u32 a_hmel_Autoredialstart[] = {N(9, 250), R(250), X(1, 2), END};
const u32 a_hmel_Autoredialsucces[] = {N(1, 250), R(250), X(5, 2), END};
const u32 a_hmel_Silence[] = {R(1000), END};
const u32 a_hmel_SilenceForIncreasing[] = {R(6000), END};
const u32 a_hmel_CallWaiting[] = {R(100), N(0, 200), R(400), N(0, 200), END};
const u32 a_hmel_RingingTone[] = {R(100), N(0, 1000), R(4000), FOREVER};
const u32 a_hmel_SubscriberBusyTone[] = {R(100), N(0, 500), R(500), X(2, 2), END};
const u32 a_hmel_Congestion[] = {R(100), N(0, 200), R(200), X(7, 2), END};
const u32 a_hmel_RadioPathNotAvailable[] = {R(100), N(0, 200), R(200), X(2, 2), END};
const u32 a_hmel_RadioPathAcknowledged[] = {R(100), N(0, 200), R(100), END};
const u32 a_hmel_DialTone[] = {R(100), N(0, 5000), FOREVER};
// A rising step from G5 to C6; a_hmel_DevOutTone falls from E6 to the same C6.
const u32 a_hmel_DevInTone[] = {N(152, 200), N(157, 150), R(10), END};
const u32 a_hmel_DevOutTone[] = {N(161, 200), N(157, 150), R(10), END};
const u32 a_hmel_NumberUnobtainable[] = {R(10), N(154, 400), N(162, 400), N(166, 400), R(10), END};
// The C major chord downwards from C6 to C5. a_hmel_ConnectedTone plays the same four notes
// upwards.
const u32 a_hmel_DisconnectedTone[] = {R(10), N(157, 160), N(152, 160), N(149, 160), N(145, 160), R(10), END};
const u32 a_hmel_ConnectedTone[] = {R(10), N(145, 160), N(149, 160), N(152, 160), N(157, 160), R(10), END};
const u32 a_hmel_PositiveSoundKiss[] = {N(85, 50), R(50), N(85, 50), END};
const u32 a_hmel_NegativeSoundKiss[] = {N(1, 50), R(50), N(1, 50), END};
const u32 a_hmel_KeyToneKiss[] = {N(71, 20), R(10), END};
const u32 a_hmel_ConferenceTone[] = {R(100), N(47, 150), R(150), N(0, 150), END};
const u32 a_hmel_ErrorBeepKiss[] = {N(198, 150), R(10), END};
// Short bursts of two alternating 15 ms notes, 2487 and 2614 Hz. The inner repeats cover only the
// note pair; the last one takes in the whole list, with its 144 ms and 2000 ms rests.
const u32 a_hmel_KnownCall[] = {R(144),    N(92, 15), N(94, 15), X(4, 2),  R(144), N(92, 15),
                                N(94, 15), X(8, 2),   R(2000),   X(15, 9), END};
const u32 a_hmel_SmsIncall[] = {N(168, 160), R(80), N(168, 160), R(80), END};
const u32 a_hmel_MinuteReminder[] = {R(100), N(0, 150), END};
const u32 a_hmel_Warning[] = {R(10),       N(175, 160), N(172, 160), N(170, 160), N(169, 160), N(167, 160),
                              N(165, 160), N(163, 160), N(162, 160), R(10),       END};
template <u32 Note>
struct Dtmf {
  // Lasts 165 ms with its rests. The note is a template argument, so each key has its own static
  // list and dtmf_keys() can store a lasting pointer to it.
  static constexpr u32 words[] = {R(10), N(Note, 150), R(5), END};
};
const u32 a_hmel_VibratorNewOccurence[] = {N(0, 2000), END};
const u32 a_hmel_VibratorMelody[] = {N(0, 2000), R(1000), FOREVER};
const u32 a_hmel_MelodyPwrOn[] = {N(65, 220), N(71, 120), N(75, 120), N(78, 120),  N(87, 120),
                                  N(89, 120), N(93, 120), N(98, 120), N(105, 120), END};
// The exact reverse of a_hmel_MelodyPwrOn, including the longer 220 ms note, which moves from the
// start to the end.
const u32 a_hmel_MelodyPwrOff[] = {N(105, 120), N(98, 120), N(93, 120), N(89, 120), N(87, 120),
                                   N(78, 120),  N(75, 120), N(71, 120), N(65, 220), END};

// The class is set in the describer and not derived from the word list: a_hmel_CallWaiting closes
// with END but is entered as E.
constexpr u8 F = 1, E = 0;  // finite, endless
// Shorthands that keep the describer rows below on one line each.
constexpr u8 A = MEL_ORGAN_AUDIO, V = MEL_ORGAN_VIBRATOR;

template <std::size_t... I>
constexpr void ring_31_60(t_hmel_MelodyDescriber* d, std::index_sequence<I...>) {
  ((d[9 + I] = {Phrase<109 + 24 + static_cast<u32>(I)>::words, E, A}), ...);
}
template <std::size_t... I>
constexpr void dtmf_keys(t_hmel_MelodyDescriber* d, std::index_sequence<I...>) {
  // 91-99 keys 1-9 (entries 182-190), 100 key 0 (181), 101 * (195), 102 # (196).
  ((d[91 + I] = {Dtmf<(I < 9 ? 182 + I : I == 9 ? 181 : I == 10 ? 195 : 196)>::words, F, A}), ...);
}

// Builds the whole table in one pass, with the position in d as the melody identifier. Every
// stored pointer leads to a list with static storage, so an instance can be copied and then
// dropped.
struct Describer {
  t_hmel_MelodyDescriber d[MEL_NB_MELODIES];
  Describer() : d{} {
    // Must come first, because the later steps overwrite it. What they leave out keeps null words,
    // such as identifiers 0 and 43 to 47, among them MEL_ID_USER.
    for (auto& e : d) e = {nullptr, E, 5};
    const u32* ring[8] = {a_hmel_Melody1, a_hmel_Melody2, a_hmel_Melody3, a_hmel_Melody4,
                          a_hmel_Melody5, a_hmel_Melody6, a_hmel_Melody7, a_hmel_Melody8};
    for (int i = 0; i < 8; ++i) d[1 + i] = {ring[i], E, A};
    ring_31_60(d, std::make_index_sequence<30>());
    // These share the word list of identifier 1 but are classed as finite.
    for (int i = 39; i <= 41; ++i) d[i] = {a_hmel_Melody1, F, A};
    d[42] = {nullptr, F, A};
    // The order of the rows sets the identifiers, starting at 48: a_hmel_CallWaitingBuzzer is 48,
    // a_hmel_KeyTone 62 and a_hmel_Warning 90. A row inserted in the middle would renumber the
    // ones after it.
    const t_hmel_MelodyDescriber tones[] = {
        {a_hmel_CallWaitingBuzzer, E, A},
        {a_hmel_RingingToneBuzzer, E, A},
        {a_hmel_SubscriberBusyToneBuzzer, F, A},
        {a_hmel_CongestionBuzzer, F, A},
        {a_hmel_RadioPathNotAvailableBuzzer, F, A},
        {a_hmel_RadioPathAcknowledgedBuzzer, F, A},
        {a_hmel_DialToneBuzzer, E, A},
        {a_hmel_NumberUnobtainableBuzzer, F, A},
        {a_hmel_AlarmClockSound, E, A},
        {a_hmel_SwitchOn, F, A},
        {a_hmel_SwitchOff, F, A},
        {a_hmel_PositiveSound, F, A},
        {a_hmel_NegativeSound, F, A},
        {a_hmel_BumperSound, F, A},
        {a_hmel_KeyTone, F, A},
        {a_hmel_NewOccurenceSound, F, A},
        {a_hmel_AlarmSound, F, A},
        {a_hmel_AlarmSoundContinuous, E, A},
        {a_hmel_Autoredialstart, E, A},
        {a_hmel_Autoredialsucces, E, A},
        {a_hmel_Silence, E, A},
        {a_hmel_SilenceForIncreasing, F, A},
        {a_hmel_CallWaiting, E, A},
        {a_hmel_RingingTone, E, A},
        {a_hmel_SubscriberBusyTone, F, A},
        {a_hmel_Congestion, F, A},
        {a_hmel_RadioPathNotAvailable, F, A},
        {a_hmel_RadioPathAcknowledged, F, A},
        {a_hmel_DialTone, E, A},
        {a_hmel_DevInTone, F, A},
        {a_hmel_DevOutTone, F, A},
        {a_hmel_NumberUnobtainable, F, A},
        {a_hmel_DisconnectedTone, F, A},
        {a_hmel_ConnectedTone, F, A},
        {a_hmel_PositiveSoundKiss, F, A},
        {a_hmel_NegativeSoundKiss, F, A},
        {a_hmel_KeyToneKiss, F, A},
        {a_hmel_ConferenceTone, F, A},
        {a_hmel_ErrorBeepKiss, F, A},
        {a_hmel_KnownCall, F, A},
        {a_hmel_SmsIncall, F, A},
        {a_hmel_MinuteReminder, F, A},
        {a_hmel_Warning, F, A},
    };
    // The rows end at 90, directly before the DTMF keys. One more row would land on 91 and be
    // overwritten by dtmf_keys() in the next step.
    for (std::size_t i = 0; i < sizeof tones / sizeof tones[0]; ++i) d[48 + i] = tones[i];
    dtmf_keys(d, std::make_index_sequence<12>());
    // The only two entries for the vibrator organ, one finite and one endless.
    d[103] = {a_hmel_VibratorNewOccurence, F, V};
    d[104] = {a_hmel_VibratorMelody, E, V};
    for (int i = 105; i <= 108; ++i) d[i] = {nullptr, E, 4};
    // Second identifiers for sounds already entered: 109 has the same row as 62, and 110 the same
    // as 86.
    d[109] = {a_hmel_KeyTone, F, A};
    d[110] = {a_hmel_ErrorBeepKiss, F, A};
    d[111] = {nullptr, F, A};
    d[112] = {a_hmel_MelodyPwrOn, E, A};
    d[113] = {a_hmel_MelodyPwrOff, E, A};
  }
};

}  // namespace

// Starts out zeroed and is filled by the initialiser below. A static initialiser in another source
// file that runs earlier would read null words and zero fields.
t_hmel_MelodyDescriber a_hmel_MelodyDescriber[MEL_NB_MELODIES] = {};
// Filled before any process runs (static initialisation of this file).
static const bool v_hmel_TableFilled = [] {
  // The temporary table is copied entry by entry and then goes away; the copied pointers stay
  // valid because they refer to the static word lists.
  Describer t;
  for (std::size_t i = 0; i < MEL_NB_MELODIES; ++i) a_hmel_MelodyDescriber[i] = t.d[i];
  return true;
}();
