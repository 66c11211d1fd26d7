// Standard MIDI Files: the bounds check every file from outside passes before
// the engine sees it, and the built-in files the melody generator makes.
#include "hmel_smf.h"

#include <cstdint>

#include "hmel.h"

namespace hmel_builtin {
#include "builtin_melodies.inc"
}  // namespace hmel_builtin

namespace {

// The first byte is widened to u32 before the shift: promoted to a signed int, a byte of 0x80 or
// more would be shifted into the sign bit. The caller must have checked that four bytes are
// readable.
u32 hmel_Be32(const u8* p) { return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3]; }
u16 hmel_Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }

// A variable-length quantity of at most four bytes inside [p, end).
bool hmel_Vlq(const u8*& p, const u8* end, u32* pp_Value) {
  // Each byte adds seven bits, the high group first, and a set top bit announces another byte:
  // 0x81 0x48 gives (1 << 7) | 0x48 = 200. Four groups are at most 28 bits, so v cannot overflow.
  u32 v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const u8 b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *pp_Value = v;
      return true;
    }
  }
  // Reached when the fourth byte still announces another. p has already moved and *pp_Value is not
  // written, so the caller has to give up on the file.
  return false;
}

// Walks one track body as pairs of delta time and event, testing the bytes left before each read.
// It succeeds only through an end-of-track event that closes the body exactly.
bool hmel_CheckTrack(const u8* p, const u8* end) {
  // 0 means that no status is in force; it cannot be mistaken for a real one, since status bytes
  // have the top bit set.
  u8 v_Running = 0;
  while (p < end) {
    u32 v_Delta = 0;
    if (!hmel_Vlq(p, end, &v_Delta) || p >= end) return false;
    u8 b = *p;
    if (b == 0xFF) {
      if (end - p < 2) return false;
      const u8 v_Type = p[1];
      p += 2;
      u32 n = 0;
      // The length is compared with the bytes left instead of being added to p first, so a huge n
      // cannot carry the pointer past the end.
      if (!hmel_Vlq(p, end, &n) || n > static_cast<u32>(end - p)) return false;
      p += n;
      if (v_Type == 0x2F) return p == end;  // end of track ends the track
      v_Running = 0;
    } else if (b == 0xF0 || b == 0xF7) {
      ++p;
      u32 n = 0;
      if (!hmel_Vlq(p, end, &n) || n > static_cast<u32>(end - p)) return false;
      p += n;
      v_Running = 0;
    } else if (b >= 0xF0) {
      return false;  // system common and real-time bytes have no place in a file
    } else {
      // A byte without the top bit is already data and reuses the last status, so p stays on it.
      // After 90 3C 40, the bytes 10 3E 40 are a delta of 16 and a second 0x90 event.
      if (b & 0x80) {
        v_Running = b;
        ++p;
      } else if (v_Running == 0) {
        return false;
      }
      const u8 v_Kind = v_Running & 0xF0;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // events two.
      const int v_Data = v_Kind == 0xC0 || v_Kind == 0xD0 ? 1 : 2;
      if (end - p < v_Data) return false;
      for (int i = 0; i < v_Data; ++i)
        if (p[i] & 0x80) return false;
      p += v_Data;
    }
  }
  return false;  // no end-of-track event
}

}  // namespace

bool hmel_CheckSmf(const u8* pp_File, u32 vp_Size) {
  // 22 is the 14-byte header plus one 8-byte chunk head. This minimum also keeps vp_Size - 8 below
  // from wrapping and the fixed header reads inside the data.
  if (pp_File == nullptr || vp_Size < 22 || vp_Size > MEL_DATA_SIZE) return false;
  const u8* end = pp_File + vp_Size;
  if (pp_File[0] != 'M' || pp_File[1] != 'T' || pp_File[2] != 'h' || pp_File[3] != 'd') return false;
  const u32 v_HeaderLength = hmel_Be32(pp_File + 4);
  if (v_HeaderLength < 6 || v_HeaderLength > vp_Size - 8) return false;
  const u16 v_Format = hmel_Be16(pp_File + 8), v_Tracks = hmel_Be16(pp_File + 10), v_Division = hmel_Be16(pp_File + 12);
  if (v_Format > 2 || v_Tracks == 0 || v_Division == 0 || (v_Format == 0 && v_Tracks != 1)) return false;
  // The first chunk is found from the stated header length, so a header longer than six bytes is
  // accepted and its extra bytes are skipped.
  const u8* p = pp_File + 8 + v_HeaderLength;
  u16 v_Found = 0;
  while (v_Found < v_Tracks) {
    if (end - p < 8) return false;
    const u32 n = hmel_Be32(p + 4);
    if (n > static_cast<u32>(end - p - 8)) return false;
    const bool v_Track = p[0] == 'M' && p[1] == 'T' && p[2] == 'r' && p[3] == 'k';
    // Chunks with another tag are stepped over and not counted; the loop ends only when all
    // announced tracks have been found and checked.
    if (v_Track) {
      if (!hmel_CheckTrack(p + 8, p + 8 + n)) return false;
      ++v_Found;
    }
    p += 8 + n;
  }
  return true;
}

u32 Sizeof_MID(const u8* pp_File, u32 vp_Available) {
  // 14 plus, per counted track, 8 and its length; 0 when the data does not hold that.
  if (pp_File == nullptr || vp_Available < 14) return 0;
  const u16 v_Tracks = hmel_Be16(pp_File + 10);
  // The sum is 64 bits wide so that a chunk length near 4 GB cannot wrap it. One track of 20 bytes
  // gives 14 + 8 + 20 = 42. The chunk tags are not looked at here.
  u64 v_Size = 14;
  for (u16 i = 0; i < v_Tracks; ++i) {
    if (v_Size + 8 > vp_Available) return 0;
    v_Size += 8 + u64{hmel_Be32(pp_File + v_Size + 4)};
  }
  return v_Size <= vp_Available ? static_cast<u32>(v_Size) : 0;
}

bool hmel_BuiltInSmf(u16 vp_FileId, const u8** pp_Data, u32* pp_Size) {
  using namespace hmel_builtin;
  struct Entry {
    const u8* data;
    u32 size;
  };
// Pairs an array with its size constant by pasting _size to the name, so each included array needs
// a constant named that way.
#define HMEL_E(n) \
  Entry { n, n##_size }
  static const Entry a_tblMelody1[8] = {HMEL_E(default_1), HMEL_E(default_2), HMEL_E(default_3), HMEL_E(default_4),
                                        HMEL_E(default_5), HMEL_E(default_6), HMEL_E(default_7), HMEL_E(default_8)};
  static const Entry a_sms[5] = {HMEL_E(Data_MEL_SMS1), HMEL_E(Data_MEL_SMS2), HMEL_E(Data_MEL_SMS3),
                                 HMEL_E(Data_MEL_SMS4), HMEL_E(Data_MEL_SOS)};
  static const Entry a_ems[10] = {HMEL_E(Data_MEL_EMS_CHIMES_HIGH), HMEL_E(Data_MEL_EMS_CHIMES_LOW),
                                  HMEL_E(Data_MEL_EMS_DING),        HMEL_E(Data_MEL_EMS_TADA),
                                  HMEL_E(Data_MEL_EMS_NOTIFY),      HMEL_E(Data_MEL_EMS_DRUM),
                                  HMEL_E(Data_MEL_EMS_CLAP),        HMEL_E(Data_MEL_EMS_FANFARE),
                                  HMEL_E(Data_MEL_EMS_CHORDS_HIGH), HMEL_E(Data_MEL_EMS_CHORDS_LOW)};
  static const Entry a_tblMelody2[9] = {
      HMEL_E(pwr_on_basic),      HMEL_E(pwr_off_basic),      HMEL_E(connectionTone),
      HMEL_E(disconnectionTone), HMEL_E(report_info_melody), HMEL_E(report_err_melody),
      HMEL_E(low_battery),       HMEL_E(QuietOffTone),       HMEL_E(MsgFullTone)};
  static const Entry a_keys[12] = {HMEL_E(gt_keytone1_0), HMEL_E(gt_keytone1_1),    HMEL_E(gt_keytone1_2),
                                   HMEL_E(gt_keytone1_3), HMEL_E(gt_keytone1_4),    HMEL_E(gt_keytone1_5),
                                   HMEL_E(gt_keytone1_6), HMEL_E(gt_keytone1_7),    HMEL_E(gt_keytone1_8),
                                   HMEL_E(gt_keytone1_9), HMEL_E(gt_keytone1_star), HMEL_E(gt_keytone1_hash)};
#undef HMEL_E
  // Stays null for identifiers in no range, such as 0 and 128, which then yield no data and size
  // 0. Identifier 143 gives a_keys[5], the tone of key 5.
  const Entry* e = nullptr;
  if (vp_FileId >= 1 && vp_FileId <= 8)
    e = &a_tblMelody1[vp_FileId - 1];
  else if (vp_FileId >= 112 && vp_FileId <= 116)
    e = &a_sms[vp_FileId - 112];
  else if (vp_FileId == 117)
    e = nullptr;
  else if (vp_FileId >= 118 && vp_FileId <= 127)
    e = &a_ems[vp_FileId - 118];
  else if (vp_FileId >= 129 && vp_FileId <= 137)
    e = &a_tblMelody2[vp_FileId - 129];
  else if (vp_FileId >= 138 && vp_FileId <= 149)
    e = &a_keys[vp_FileId - 138];
  static const Entry v_Alarm = {alarm1, alarm1_size};
  if (vp_FileId == 117) e = &v_Alarm;
  *pp_Data = e != nullptr ? e->data : nullptr;
  *pp_Size = e != nullptr ? e->size : 0;
  return e != nullptr;
}
